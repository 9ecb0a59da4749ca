/*
 * Turns text into a whole number of millionths, adds and multiplies such amounts, and writes them
 * back as rounded decimal text. Intermediate results are computed in 128 bits, so they can be
 * checked before they are narrowed to 64. An oversized whole part makes parsing give 0, whereas
 * sums and products stop at the limit.
 */
#include "FOLDecimal.h"

#include <limits>

namespace {

// Half the 64-bit range, so two clamped amounts can still be added without overflow.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 2;

int64_t saturate(__int128 value)
{
    if (value > kMax)
        return kMax;
    if (value < -kMax)
        return -kMax;
    return static_cast<int64_t>(value);
}

} // namespace

FOLDecimal FOLDecimal::fromText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    __int128 whole = 0;
    bool any = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        whole = whole * 10 + (*p - '0');
        any = true;
        // Tested after each digit, which keeps the next multiplication by ten small; a whole part
        // above 4611686018427 gives 0.
        if (whole > kMax / kScale)
            return FOLDecimal();
    }
    __int128 fraction = 0;
    int64_t place = kScale;
    bool roundUp = false;
    if (*p == '.') {
        ++p;
        for (; *p >= '0' && *p <= '9'; ++p) {
            any = true;
            // Each digit is worth a tenth of the one before. For "1.2345675" six digits make
            // 234567 and place reaches 1; the 5 then sets roundUp, giving 1234568 units.
            if (place > 1) {
                place /= 10;
                fraction += static_cast<__int128>(*p - '0') * place;
            } else if (place == 1) {
                roundUp = *p >= '5';
                place = 0;  // only the first dropped digit decides
            }
        }
    }
    if (!any)
        return FOLDecimal();
    // Rounding is added before the sign, so -0.0000005 becomes -1 unit, away from zero.
    const __int128 units = whole * kScale + fraction + (roundUp ? 1 : 0);
    return FOLDecimal(saturate(negative ? -units : units));
}

std::string FOLDecimal::toString(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 6)
        decimals = 6;
    int64_t step = 1;
    for (int i = decimals; i < 6; ++i)
        step *= 10;
    const bool negative = m_units < 0;
    const uint64_t magnitude = negative ? static_cast<uint64_t>(-m_units) : static_cast<uint64_t>(m_units);
    // Adding half a step before dividing rounds the magnitude half up. 1.005 at two decimals is
    // (1005000 + 5000) / 10000 = 101, and the padded remainder makes it "1.01".
    const uint64_t rounded = (magnitude + static_cast<uint64_t>(step) / 2) / static_cast<uint64_t>(step);
    uint64_t divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    std::string text = std::to_string(rounded / divisor);
    if (decimals > 0) {
        std::string fraction = std::to_string(rounded % divisor);
        text += '.' + std::string(static_cast<size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    // An amount that rounds to nothing loses its sign: -0.004 at two decimals gives "0.00".
    return negative && rounded != 0 ? "-" + text : text;
}

FOLDecimal FOLDecimal::operator+(FOLDecimal other) const
{
    return FOLDecimal(saturate(static_cast<__int128>(m_units) + other.m_units));
}

FOLDecimal FOLDecimal::operator*(int64_t factor) const
{
    return FOLDecimal(saturate(static_cast<__int128>(m_units) * factor));
}
