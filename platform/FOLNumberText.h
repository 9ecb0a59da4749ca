#pragma once
#include <QString>

#include <string>
#include <string_view>

// Numbers in files and requests, always in the C locale whatever the user's locale.
//
// Reading takes the leading number of a text the way the original platform's
// intValue / floatValue did: leading blanks are skipped, an optional sign, then the
// digits (for reals also a fraction and an exponent); reading stops at the first
// character that does not belong to the number, and a text without one gives 0.
// Integers that do not fit are clamped to the int range; reals that are out of range
// give 0.
int FOLIntValue(std::string_view text);
int FOLIntValue(const QString& text);
float FOLFloatValue(std::string_view text);
float FOLFloatValue(const QString& text);

// "%d".
std::string FOLFormatInt(long long value);
// "%.<decimals>f", e.g. 12.5 with 6 decimals is "12.500000", with 2 "12.50".
std::string FOLFormatReal(double value, int decimals);
