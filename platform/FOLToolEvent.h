#pragma once

// What a canvas tool learns of an event: the modifier flags (FOLKeyTable.h's kFOL…KeyMask)
// and, for keys, the virtual key code.
struct FOLToolEvent {
    unsigned long modifierFlags = 0;
    int keyCode = -1;
};
