/*
 * Converts between numbers and text without consulting the locale. Both readers strip blanks and
 * sign through afterSign and apply the sign at the end. The QString overloads convert to UTF-8 and
 * pass on to the string_view ones.
 */
#include "FOLNumberText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text after leading blanks and the sign; negative tells the sign.
std::string_view afterSign(std::string_view text, bool& negative)
{
    // Takes one sign at most: "  -12" leaves "12" with negative set, while "+-5" leaves "-5",
    // which both readers turn into 0.
    size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return text.substr(i);
}

} // namespace

int FOLIntValue(std::string_view text)
{
    bool negative = false;
    const std::string_view digits = afterSign(text, negative);
    long long value = 0;
    for (char c : digits) {
        if (!isDigit(c))
            break;
        value = value * 10 + (c - '0');
        // Stops one above INT_MAX, so value cannot overflow however many digits follow.
        // "-9999999999" stops at 2147483648 and negates to exactly INT_MIN; without the minus the
        // check below gives INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

int FOLIntValue(const QString& text)
{
    // Held in a named variable because the view only points into these bytes.
    const QByteArray bytes = text.toUtf8();
    return FOLIntValue(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

float FOLFloatValue(std::string_view text)
{
    bool negative = false;
    const std::string_view number = afterSign(text, negative);
    // Only a digit or a decimal point followed by a digit starts a number; this keeps
    // "inf", "nan" and hexadecimal forms out.
    if (number.empty() || !(isDigit(number[0]) || (number[0] == '.' && number.size() > 1 && isDigit(number[1]))))
        return 0;
    float value = 0;
    // Stops at the first character outside the number, so "12.5mm" gives 12.5.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                        std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

float FOLFloatValue(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return FOLFloatValue(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

std::string FOLFormatInt(long long value)
{
    // A long long needs at most 20 characters with its sign. to_chars adds no terminator, so
    // result.ptr marks the end.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FOLFormatReal(double value, int decimals)
{
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals. Text that does not fit gives "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}
