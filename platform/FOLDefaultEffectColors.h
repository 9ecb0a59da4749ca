#pragma once
#include <QColor>

#include <vector>

// The default effect colours every application context's preference map holds when nothing
// else was stored, in the order they are added: outlines inside, centre and outside, glows
// inner and outer, shadow.
struct FOLDefaultEffectColor {
    const char* key;
    QColor color;
};
const std::vector<FOLDefaultEffectColor>& FOLDefaultEffectColors();
