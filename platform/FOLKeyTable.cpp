#include "FOLKeyTable.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, int>, 32> kKeys{{
    {kFOLKeyS, Qt::Key_S},
    {kFOLKeyF, Qt::Key_F},
    {kFOLKeyC, Qt::Key_C},
    {kFOLKeyQ, Qt::Key_Q},
    {kFOLKeyE, Qt::Key_E},
    {kFOLKeyT, Qt::Key_T},
    {kFOLKey1, Qt::Key_1},
    {kFOLKeyEqual, Qt::Key_Equal},
    {kFOLKeyRightBracket, Qt::Key_BracketRight},
    {kFOLKeyU, Qt::Key_U},
    {kFOLKeyLeftBracket, Qt::Key_BracketLeft},
    {kFOLKeyReturn, Qt::Key_Return},
    {kFOLKeyTab, Qt::Key_Tab},
    {kFOLKeySpace, Qt::Key_Space},
    {kFOLKeyDelete, Qt::Key_Backspace},
    {kFOLKeyEscape, Qt::Key_Escape},
    {kFOLKeyEnter, Qt::Key_Enter},
    {kFOLKeyHome, Qt::Key_Home},
    {kFOLKeyPageUp, Qt::Key_PageUp},
    {kFOLKeyForwardDelete, Qt::Key_Delete},
    {kFOLKeyEnd, Qt::Key_End},
    {kFOLKeyPageDown, Qt::Key_PageDown},
    {kFOLKeyLeftArrow, Qt::Key_Left},
    {kFOLKeyRightArrow, Qt::Key_Right},
    {kFOLKeyDownArrow, Qt::Key_Down},
    {kFOLKeyUpArrow, Qt::Key_Up},
    {kFOLKeyF2, Qt::Key_F2},
    {kFOLKeyF3, Qt::Key_F3},
    {kFOLKeyF4, Qt::Key_F4},
    {kFOLKeyF5, Qt::Key_F5},
    {kFOLKeyF6, Qt::Key_F6},
    {kFOLKeyF7, Qt::Key_F7},
}};

constexpr std::array<std::pair<unsigned long, Qt::KeyboardModifier>, 4> kModifiers{{
    {kFOLShiftKeyMask, Qt::ShiftModifier},
    {kFOLControlKeyMask, Qt::MetaModifier},
    {kFOLAlternateKeyMask, Qt::AltModifier},
    {kFOLCommandKeyMask, Qt::ControlModifier},
}};

} // namespace

int FOLQtKeyFromMacKeyCode(int macKeyCode)
{
    for (const auto& [mac, qt] : kKeys)
        if (mac == macKeyCode)
            return qt;
    return 0;
}

int FOLMacKeyCodeFromQtKey(int qtKey)
{
    for (const auto& [mac, qt] : kKeys)
        if (qt == qtKey)
            return mac;
    return -1;
}

unsigned long FOLMacFlagsFromQtModifiers(Qt::KeyboardModifiers modifiers)
{
    // Option's second chord. Stock window managers take Alt with the pointer for themselves
    // (openbox, Xfce and older KDE move a window on Alt with the left button and resize it on
    // Alt with the right), so an Option-click or Option-drag made with Alt alone never reaches
    // the program there. None of them binds Ctrl+Alt with a pointer button (openbox binds it
    // to the wheel only; GNOME and newer KDE take Super, which is Control here), so Ctrl+Alt
    // is Option too. It stands for Option alone, not for Command and Option: no tool gives
    // that pair a meaning, and the select tool's Command (toggle the clicked object) would
    // otherwise turn the Option press into a deselection. Shift stays free for "add".
    if (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier))
        modifiers.setFlag(Qt::ControlModifier, false);
    unsigned long flags = 0;
    for (const auto& [flag, qt] : kModifiers)
        if (modifiers.testFlag(qt))
            flags |= flag;
    return flags;
}

Qt::KeyboardModifiers FOLQtModifiersFromMacFlags(unsigned long flags)
{
    Qt::KeyboardModifiers modifiers;
    for (const auto& [flag, qt] : kModifiers)
        if (flags & flag)
            modifiers |= qt;
    return modifiers;
}

bool FOLIsRightButtonPress(Qt::MouseButton button)
{
    return button == Qt::RightButton;
}
