/*
 * Builds the colour table once, on the first call, and hands out a reference to that same vector
 * each time, so repeated calls copy nothing and keep the order.
 */
#include "FOLDefaultEffectColors.h"

const std::vector<FOLDefaultEffectColor>& FOLDefaultEffectColors()
{
    static const std::vector<FOLDefaultEffectColor> colors = {
        {"DefaultInsideOutlineColor", QColor::fromRgbF(1, 0, 0, 1)},
        {"DefaultCenterOutlineColor", QColor::fromRgbF(0, 0, 1, 1)},
        {"DefaultOutsideOutlineColor", QColor::fromRgbF(0, 0, 0, 1)},
        {"DefaultColorInnerGlow", QColor::fromRgbF(0, 0, 1, 1)},
        {"DefaultColorOuterGlow", QColor::fromRgbF(1, 0, 0, 1)},
        {"DefaultColorForShadow", QColor::fromRgbF(0, 0, 0, 1)},
    };
    return colors;
}
