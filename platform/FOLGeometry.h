/*
 * Plain float value types for points, sizes and rectangles, zero by default; equality is exact,
 * without tolerance, so results that differ only by rounding compare unequal.
 */
#pragma once

// Float geometry of page coordinates (page pixels, origin at the page centre).
struct FOLPoint {
    float x = 0;
    float y = 0;
};

struct FOLSize {
    float width = 0;
    float height = 0;
};

struct FOLRect {
    FOLPoint origin;
    FOLSize size;
};

inline FOLRect FOLMakeRect(float x, float y, float w, float h)
{
    return FOLRect{FOLPoint{x, y}, FOLSize{w, h}};
}

inline bool operator==(const FOLPoint& a, const FOLPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const FOLSize& a, const FOLSize& b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const FOLRect& a, const FOLRect& b) { return a.origin == b.origin && a.size == b.size; }
