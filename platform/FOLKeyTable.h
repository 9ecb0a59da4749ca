#pragma once
#include <Qt>

// The virtual key codes and modifier flags the programs' key handling is written in, and
// their Qt counterparts. Command is Ctrl, Option is Alt; a Control-click is a right-button
// press, so the Control flag has no key of its own (it maps to Meta).

// Virtual key codes.
enum FOLMacKeyCode : int {
    kFOLKeyS = 1,
    kFOLKeyF = 3,
    kFOLKeyC = 8,
    kFOLKeyQ = 12,
    kFOLKeyE = 14,
    kFOLKeyT = 17,
    kFOLKey1 = 18,
    kFOLKeyEqual = 24,
    kFOLKeyRightBracket = 30,
    kFOLKeyU = 32,
    kFOLKeyLeftBracket = 33,
    kFOLKeyReturn = 36,
    kFOLKeyTab = 48,
    kFOLKeySpace = 49,
    kFOLKeyDelete = 51,        // backspace
    kFOLKeyEscape = 53,
    kFOLKeyEnter = 76,         // keypad enter
    kFOLKeyF5 = 96,
    kFOLKeyF6 = 97,
    kFOLKeyF7 = 98,
    kFOLKeyF3 = 99,
    kFOLKeyHome = 115,
    kFOLKeyPageUp = 116,
    kFOLKeyForwardDelete = 117,
    kFOLKeyF4 = 118,
    kFOLKeyEnd = 119,
    kFOLKeyF2 = 120,
    kFOLKeyPageDown = 121,
    kFOLKeyLeftArrow = 123,
    kFOLKeyRightArrow = 124,
    kFOLKeyDownArrow = 125,
    kFOLKeyUpArrow = 126,
};

// Modifier flags as the key handling tests them.
enum FOLMacModifierFlag : unsigned long {
    kFOLShiftKeyMask = 0x20000,
    kFOLControlKeyMask = 0x40000,
    kFOLAlternateKeyMask = 0x80000, // Option
    kFOLCommandKeyMask = 0x100000,
};

// The Qt key of a virtual key code; 0 for a code the table does not hold.
int FOLQtKeyFromMacKeyCode(int macKeyCode);
// The virtual key code of a Qt key; -1 for a key the table does not hold.
int FOLMacKeyCodeFromQtKey(int qtKey);

// Qt's modifiers as modifier flags, and back.
unsigned long FOLMacFlagsFromQtModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers FOLQtModifiersFromMacFlags(unsigned long flags);

// A press that the tools take as a right-button press: the right button itself.
bool FOLIsRightButtonPress(Qt::MouseButton button);
