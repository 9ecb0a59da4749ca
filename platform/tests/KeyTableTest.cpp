/*
 * Checks the translation between Mac key codes and modifier flags and their Qt counterparts. Key
 * codes must survive the way there and back, while modifiers do not: two Qt chords lead to the
 * same Option flag.
 */
#include "FOLKeyTable.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTable, KeyCodesMapBothWays)
{
    // Each pair is a Mac key code and its Qt key. Both directions are checked, so a code or key
    // may stand in one pair only.
    const std::pair<int, int> keys[] = {
        {53, Qt::Key_Escape},       {49, Qt::Key_Space}, {51, Qt::Key_Backspace}, {117, Qt::Key_Delete},
        {24, Qt::Key_Equal},        {33, Qt::Key_BracketLeft}, {30, Qt::Key_BracketRight}, {36, Qt::Key_Return},
        {48, Qt::Key_Tab},          {123, Qt::Key_Left}, {126, Qt::Key_Up},     {115, Qt::Key_Home},
        {1, Qt::Key_S},             {14, Qt::Key_E},     {17, Qt::Key_T},       {8, Qt::Key_C},
        {3, Qt::Key_F},             {12, Qt::Key_Q},
        // The gallery pane's Command keys.
        {120, Qt::Key_F2},          {99, Qt::Key_F3},    {118, Qt::Key_F4},     {96, Qt::Key_F5},
        {97, Qt::Key_F6},           {98, Qt::Key_F7},
    };
    for (const auto& [mac, qt] : keys) {
        EXPECT_EQ(FOLQtKeyFromMacKeyCode(mac), qt) << mac;
        EXPECT_EQ(FOLMacKeyCodeFromQtKey(qt), mac) << mac;
    }
    // The two directions report an unknown key differently: 0 for a missing Qt key, -1 for a
    // missing Mac code.
    EXPECT_EQ(FOLQtKeyFromMacKeyCode(999), 0);
    EXPECT_EQ(FOLMacKeyCodeFromQtKey(Qt::Key_F35), -1);
}

TEST(KeyTable, CommandIsCtrlOptionIsAltControlClickIsTheRightButton)
{
    EXPECT_EQ(FOLMacFlagsFromQtModifiers(Qt::ControlModifier), kFOLCommandKeyMask);
    EXPECT_EQ(FOLMacFlagsFromQtModifiers(Qt::AltModifier | Qt::ShiftModifier),
              kFOLAlternateKeyMask | kFOLShiftKeyMask);
    EXPECT_EQ(FOLQtModifiersFromMacFlags(kFOLCommandKeyMask | kFOLShiftKeyMask),
              Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(FOLMacFlagsFromQtModifiers(Qt::NoModifier), 0ul);
    EXPECT_TRUE(FOLIsRightButtonPress(Qt::RightButton));
    EXPECT_FALSE(FOLIsRightButtonPress(Qt::LeftButton));
}

// Where the window manager takes Alt with the pointer, Option's gestures are made with
// Ctrl+Alt: the program reads that chord as Option alone, beside Alt. Control is Meta.
TEST(KeyTable, OptionHasASecondChordBesideAlt)
{
    struct Case {
        Qt::KeyboardModifiers qt;
        unsigned long flags;
    };
    // Ctrl alone gives Command, but with Alt beside it the Command flag must vanish. Translating
    // each modifier by itself would turn Ctrl+Alt into Command and Option together.
    const Case cases[] = {
        {Qt::AltModifier, kFOLAlternateKeyMask},
        {Qt::ControlModifier | Qt::AltModifier, kFOLAlternateKeyMask},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, kFOLAlternateKeyMask | kFOLShiftKeyMask},
        {Qt::ControlModifier, kFOLCommandKeyMask},
        {Qt::ControlModifier | Qt::ShiftModifier, kFOLCommandKeyMask | kFOLShiftKeyMask},
        {Qt::MetaModifier, kFOLControlKeyMask},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLMacFlagsFromQtModifiers(c.qt), c.flags) << c.qt.toInt();
}

} // namespace
