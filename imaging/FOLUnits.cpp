/*
 * Converts lengths between page units and normalises rectangles. A conversion rejects unknown
 * units, returns equal units untouched, and otherwise selects one formula by the pair of units,
 * with optional rounding through a shared helper. The two jobs share no state.
 */
#include "FOLUnits.h"

#include <cmath>

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kInchPerCm = 0.3937008;

// Raised to the ceiling only when that is less than 0.5 above; in the caller's precision.
template <typename T>
T roundUp(T value, bool bRound)
{
    // 2.6 becomes 3, but 2.5 and 2.3 are returned unchanged, fraction included.
    if (bRound) {
        T ceiling = std::ceil(value);
        if (ceiling - value < T(0.5))
            return ceiling;
    }
    return value;
}

} // namespace

float convert_Units(int from, int to, float v, float dpi, bool bRound)
{
    auto known = [](int unit) { return unit >= PAGE_UNIT_PIXELS && unit <= PAGE_UNIT_CENTIMETRES; };
    if (!known(from) || !known(to))
        return 0.0f;
    if (from == to)
        return v;
    const double dv = v;
    const double ddpi = dpi;
    // Units run from 0 to 3, so from * 4 + to is different for each pair: inches to centimetres is
    // 1 * 4 + 3 = 7.
    switch (from * 4 + to) {
    case PAGE_UNIT_PIXELS * 4 + PAGE_UNIT_INCHES:
        return roundUp(v / dpi, bRound);
    case PAGE_UNIT_INCHES * 4 + PAGE_UNIT_PIXELS:
        return roundUp(v * dpi, bRound);
    case PAGE_UNIT_PIXELS * 4 + PAGE_UNIT_CENTIMETRES:
        return static_cast<float>(roundUp(dv / (ddpi / kCmPerInch), bRound));
    case PAGE_UNIT_CENTIMETRES * 4 + PAGE_UNIT_PIXELS:
        return static_cast<float>(roundUp(dv * (ddpi / kCmPerInch), bRound));
    case PAGE_UNIT_INCHES * 4 + PAGE_UNIT_CENTIMETRES:
        return static_cast<float>(roundUp(dv * kCmPerInch, bRound));
    case PAGE_UNIT_CENTIMETRES * 4 + PAGE_UNIT_INCHES:
        return static_cast<float>(roundUp(dv * kInchPerCm, bRound));
    case PAGE_UNIT_PIXELS * 4 + PAGE_UNIT_MILLIMETRES:
        // Rounding acts on the centimetre value, before the factor of ten: 100 pixels at 96 dpi
        // are about 2.65 cm, raised to 3, which gives 30.
        return static_cast<float>(roundUp(dv / (ddpi / kCmPerInch), bRound)) * 10.0f;
    case PAGE_UNIT_MILLIMETRES * 4 + PAGE_UNIT_PIXELS:
        return static_cast<float>(roundUp(dv * (ddpi / kCmPerInch), bRound)) / 10.0f;
    case PAGE_UNIT_INCHES * 4 + PAGE_UNIT_MILLIMETRES:
        return static_cast<float>(roundUp(dv * kCmPerInch, bRound)) * 10.0f;
    case PAGE_UNIT_MILLIMETRES * 4 + PAGE_UNIT_INCHES:
        return static_cast<float>(roundUp(dv * kInchPerCm, bRound)) / 10.0f;
    // Between the two metric units bRound has no effect.
    case PAGE_UNIT_MILLIMETRES * 4 + PAGE_UNIT_CENTIMETRES:
        return static_cast<float>(dv / 10.0);
    case PAGE_UNIT_CENTIMETRES * 4 + PAGE_UNIT_MILLIMETRES:
        return static_cast<float>(dv * 10.0);
    default:
        return 0.0f;
    }
}

FOLRect& Normalize(FOLRect& rect)
{
    if (rect.size.width < 0) {
        // The origin moves while the width is still negative: x 10 with width -4 becomes x 6 with
        // width 4.
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}
