#pragma once
#include <QString>

#include <cstdint>
#include <string>

// An exact decimal amount for money (prices, per-page prices, taxes, accessory
// prices): a whole number of millionths, so that sums and multiples of catalogue
// prices never pick up binary rounding.
class FOLDecimal {
public:
    constexpr FOLDecimal() = default;
    static constexpr int64_t kScale = 1000000;

    // The leading decimal number of a text (blanks, an optional sign, digits, an
    // optional fraction), as the catalogue and album files give it; digits beyond the
    // sixth decimal are rounded half away from zero; no number or an out-of-range one
    // gives 0.
    static FOLDecimal fromText(const QString& text);
    static constexpr FOLDecimal fromUnits(int64_t units) { return FOLDecimal(units); }

    int64_t units() const { return m_units; }
    double toDouble() const { return static_cast<double>(m_units) / kScale; }
    // Rounded half away from zero to the given number of decimals ("%0.2f" style).
    std::string toString(int decimals) const;

    // Saturating arithmetic: a hostile catalogue cannot overflow a price.
    FOLDecimal operator+(FOLDecimal other) const;
    FOLDecimal operator*(int64_t factor) const;
    bool operator==(const FOLDecimal&) const = default;
    auto operator<=>(const FOLDecimal&) const = default;

private:
    explicit constexpr FOLDecimal(int64_t units) : m_units(units) {}
    int64_t m_units = 0;
};
