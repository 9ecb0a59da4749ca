#pragma once
#include <QFont>

#include <string>

// The font of a family and a style name, as the text objects look it up: the first
// member of the family whose style name equals the given one exactly (with case) gives
// the face; without such a member the family name alone names the font. The font has the
// given size in pixels. *exactStyle (when given) tells whether a member matched.
QFont FOLFontForFamilyAndStyle(const std::string& family, const std::string& style, float pixelSize,
                               bool* exactStyle = nullptr);

// True when the font database knows the family (directly or through a substitute that
// the system's font configuration names).
bool FOLFontFamilyExists(const std::string& family);
