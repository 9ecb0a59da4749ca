/*
 * Fixes the numbers that name a page object's values and its effect records, and tells record keys
 * apart from other ids at compile time. Value ids and record keys lie in separate number ranges,
 * so one PaintPropertyId variable can carry either kind without a clash. The value range has
 * holes, such as 9727 and 9748 to 9760, so being inside the range does not prove that an id is
 * named. Code that needs to recognise a record key asks isPaintRecordKey, which searches
 * kPaintRecordKeys.
 */
#pragma once
#include <cstdint>

// Ids of the values of a page object (9717 to 9882) and the keys of its effect
// records in the property dictionary (9917 to 9928). The values are stored in page
// files and archives, so they never change.
using PaintPropertyId = uint32_t;

// Single values.
inline constexpr PaintPropertyId PROP_ALPHA_SOFTNESS = 9717;
inline constexpr PaintPropertyId PROP_ALPHA_FEATHER = 9718;
inline constexpr PaintPropertyId PROP_ALPHA_OPACITY = 9719;
inline constexpr PaintPropertyId PROP_BLUR_SHARP_AMOUNT = 9720;
inline constexpr PaintPropertyId PROP_COLOR_RED = 9721;
inline constexpr PaintPropertyId PROP_COLOR_GREEN = 9722;
inline constexpr PaintPropertyId PROP_COLOR_BLUE = 9723;
inline constexpr PaintPropertyId PROP_COLOR_BRIGHTNESS = 9724;
inline constexpr PaintPropertyId PROP_COLOR_CONTRAST = 9725;
inline constexpr PaintPropertyId PROP_COLOR_GAMMA = 9726;
// The ids of the inner, centre and outer outlines are interleaved from here to 9747, so neither
// the outline nor the kind of value can be worked out from an offset; compare with the named
// constants.
inline constexpr PaintPropertyId PROP_INNER_OUTLINE_SIZE = 9728;
inline constexpr PaintPropertyId PROP_ROTATION_ANGLE = 9729;
inline constexpr PaintPropertyId PROP_SHADOW_DEPTH = 9730;
inline constexpr PaintPropertyId PROP_SHADOW_SOFTNESS = 9731;
inline constexpr PaintPropertyId PROP_SHADOW_OPACITY = 9732;
inline constexpr PaintPropertyId PROP_COLOR_GRAYSCALE = 9733;
inline constexpr PaintPropertyId PROP_SHADOW_DIRECTION = 9734;
inline constexpr PaintPropertyId PROP_SHADOW_COLOR = 9735;
inline constexpr PaintPropertyId PROP_FRAME_FILE = 9736;
inline constexpr PaintPropertyId PROP_FRAME_ROTATE = 9737;
inline constexpr PaintPropertyId PROP_ALPHA_MASK_FILE = 9738;
inline constexpr PaintPropertyId PROP_CENTER_OUTLINE_COLOR = 9739;
inline constexpr PaintPropertyId PROP_BLUR_TYPE = 9740;
inline constexpr PaintPropertyId PROP_INNER_OUTLINE_OPACITY = 9741;
inline constexpr PaintPropertyId PROP_OUTER_OUTLINE_OPACITY = 9742;
inline constexpr PaintPropertyId PROP_CENTER_OUTLINE_OPACITY = 9743;
inline constexpr PaintPropertyId PROP_OUTER_OUTLINE_SIZE = 9744;
inline constexpr PaintPropertyId PROP_CENTER_OUTLINE_SIZE = 9745;
inline constexpr PaintPropertyId PROP_INNER_OUTLINE_COLOR = 9746;
inline constexpr PaintPropertyId PROP_OUTER_OUTLINE_COLOR = 9747;
// Unlike the outlines, the two glows run in parallel: size, spread, opacity and colour of the
// outer glow are each 4 above those of the inner one.
inline constexpr PaintPropertyId PROP_INNER_GLOW_SIZE = 9761;
inline constexpr PaintPropertyId PROP_INNER_GLOW_SPREAD = 9762;
inline constexpr PaintPropertyId PROP_INNER_GLOW_OPACITY = 9763;
inline constexpr PaintPropertyId PROP_INNER_GLOW_COLOR = 9764;
inline constexpr PaintPropertyId PROP_OUTER_GLOW_SIZE = 9765;
inline constexpr PaintPropertyId PROP_OUTER_GLOW_SPREAD = 9766;
inline constexpr PaintPropertyId PROP_OUTER_GLOW_OPACITY = 9767;
inline constexpr PaintPropertyId PROP_OUTER_GLOW_COLOR = 9768;
inline constexpr PaintPropertyId PROP_GLOW_RESET = 9769;
inline constexpr PaintPropertyId PROP_TEXTURE_FILE = 9801;
inline constexpr PaintPropertyId PROP_LINE_OPACITY = 9821;
inline constexpr PaintPropertyId PROP_LINE_SIZE = 9822;
inline constexpr PaintPropertyId PROP_SKEW_DELTA_X = 9881;
inline constexpr PaintPropertyId PROP_SKEW_DELTA_Y = 9882;

// The range of single-value ids; any id in it not named above is no property.
inline constexpr PaintPropertyId PROP_FIRST_VALUE = 9717;
inline constexpr PaintPropertyId PROP_LAST_VALUE = 9882;

// Keys of the effect records in the property dictionary (9924 is never used).
inline constexpr PaintPropertyId PROP_CENTER_OUTLINE = 9917;
inline constexpr PaintPropertyId PROP_SHADOW = 9918;
inline constexpr PaintPropertyId PROP_ROTATION = 9919;
inline constexpr PaintPropertyId PROP_ALPHA = 9920;
inline constexpr PaintPropertyId PROP_FRAME = 9921;
inline constexpr PaintPropertyId PROP_COLOR = 9922;
inline constexpr PaintPropertyId PROP_BLUR_SHARP = 9923;
inline constexpr PaintPropertyId PROP_SKEW_PERSPECTIVE = 9925;
inline constexpr PaintPropertyId PROP_GLOW = 9926;
inline constexpr PaintPropertyId PROP_INNER_OUTLINE = 9927;
inline constexpr PaintPropertyId PROP_OUTER_OUTLINE = 9928;

// A new record key must be entered here as well as defined above, or isPaintRecordKey will not
// recognise it.
inline constexpr PaintPropertyId kPaintRecordKeys[] = {
    PROP_CENTER_OUTLINE, PROP_SHADOW, PROP_ROTATION, PROP_ALPHA, PROP_FRAME, PROP_COLOR,
    PROP_BLUR_SHARP, PROP_SKEW_PERSPECTIVE, PROP_GLOW, PROP_INNER_OUTLINE, PROP_OUTER_OUTLINE,
};

// Searches the list instead of testing the range 9917 to 9928, because a range test would accept
// 9924. That id matches none of the entries and gives false, as does a value id such as 9720.
constexpr bool isPaintRecordKey(PaintPropertyId id)
{
    for (PaintPropertyId key : kPaintRecordKeys)
        if (key == id)
            return true;
    return false;
}
