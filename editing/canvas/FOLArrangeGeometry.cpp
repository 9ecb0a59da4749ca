/*
 * Computes new positions and sizes for groups of rectangles; the functions take copies or
 * constants and return results, so the caller applies them. Group commands first reduce the
 * rectangles to their outer bounds and derive one shared offset, while reference commands measure
 * against the last rectangle. The two spacing functions share a placing order and a truncated
 * total, then walk from the far edge back towards the origin. Results come back in the order of
 * the input, so they can be matched to the objects by index.
 */
#include "FOLArrangeGeometry.h"

#include "FOLUnits.h"

#include <algorithm>
#include <numeric>

namespace {

// Truncation towards zero, as the commands take whole page pixels.
int whole(float v) { return static_cast<int>(v); }

float along(const FOLRect& r, bool vertical) { return vertical ? r.origin.y : r.origin.x; }
float extent(const FOLRect& r, bool vertical) { return vertical ? r.size.height : r.size.width; }

// The objects from the largest truncated edge down; equal edges in the order given.
std::vector<size_t> placingOrder(const std::vector<FOLRect>& rects, bool vertical)
{
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Edges are compared truncated, so 10.9 and 10.2 are a tie; the stable sort then keeps the
    // order given, which a plain sort would not promise.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return whole(along(rects[a], vertical)) > whole(along(rects[b], vertical));
    });
    return order;
}

// Truncates after each addition, so fractions never build up: three extents of 10.6 give 10, 20,
// 30, where a plain sum would end at 31.
int totalExtent(const std::vector<FOLRect>& rects, bool vertical)
{
    float sum = 0;
    for (const FOLRect& r : rects)
        sum = float(whole(sum + extent(r, vertical)));
    return whole(sum);
}

} // namespace

std::optional<FOLPageBounds> FOLGroupBounds(const std::vector<FOLRect>& rects)
{
    if (rects.empty())
        return std::nullopt;
    // Starts from the first rectangle, not from zeros, which would stretch the bounds of a distant
    // group to the page's corner.
    FOLPageBounds b{rects[0].origin.x, rects[0].origin.y, rects[0].origin.x + rects[0].size.width,
                    rects[0].origin.y + rects[0].size.height};
    for (const FOLRect& r : rects) {
        b.left = std::min(b.left, r.origin.x);
        b.top = std::min(b.top, r.origin.y);
        b.right = std::max(b.right, r.origin.x + r.size.width);
        b.bottom = std::max(b.bottom, r.origin.y + r.size.height);
    }
    return b;
}

std::vector<FOLRect> FOLRightClickPasteRects(const std::vector<FOLRect>& given, const FOLPoint& click)
{
    std::vector<FOLRect> rects;
    for (const FOLRect& r : given)
        rects.push_back(Normalized(r));
    if (rects.empty())
        return rects;
    // The union of the objects that have a size; an object of no size adds nothing to it.
    std::optional<FOLRect> united;
    for (const FOLRect& r : rects) {
        // Both sides must be empty to be left out; a flat line with a width but no height still
        // counts.
        if (r.size.width <= 0 && r.size.height <= 0)
            continue;
        if (!united) {
            united = r;
            continue;
        }
        const float left = std::min(united->origin.x, r.origin.x);
        const float top = std::min(united->origin.y, r.origin.y);
        const float right = std::max(united->origin.x + united->size.width, r.origin.x + r.size.width);
        const float bottom = std::max(united->origin.y + united->size.height, r.origin.y + r.size.height);
        united = FOLMakeRect(left, top, right - left, bottom - top);
    }
    const FOLRect U = united.value_or(rects.front());
    // One whole-pixel shift serves the whole group, so the distances between its objects do not
    // change in x.
    const int dx = whole(click.x - U.origin.x);
    const int dy = whole(click.y - (U.origin.y + U.size.height));
    for (FOLRect& r : rects) {
        // The new top is the object's old bottom edge plus dy: at y = 20 with height 30 and a
        // click at 200, dy is 150 and the new y is 200.
        r = Normalized(FOLMakeRect(r.origin.x + float(dx), r.origin.y + r.size.height + float(dy), r.size.width,
                                   r.size.height));
    }
    return rects;
}

std::vector<FOLRect> FOLAlignToReference(const std::vector<FOLRect>& given, int code)
{
    std::vector<FOLRect> rects = given;
    if (rects.empty())
        return rects;
    // A copy, because the loop also writes the last rectangle and the others must not measure
    // against a changed one.
    const FOLRect L = rects.back();
    for (size_t i = 0; i < rects.size(); ++i) {
        FOLRect& r = rects[i];
        const float w = float(whole(r.size.width));
        const float h = float(whole(r.size.height));
        switch (code) {
        case 0:
            r.origin.x = L.origin.x;
            break;
        case 1:
            r.origin.y = L.origin.y;
            break;
        case 2:
            r.origin.x = L.origin.x + L.size.width - w;
            break;
        case 3:
            r.origin.y = L.origin.y + L.size.height - h;
            break;
        case 17:
            if (i + 1 < rects.size()) {
                // The half is a whole-number division: a width of 25 counts as 12, so a centre at
                // 100 gives x = 88.
                r.origin.x = L.origin.x + L.size.width * 0.5f - float(whole(r.size.width) / 2);
                r.origin.y = L.origin.y + L.size.height * 0.5f - float(whole(r.size.height) / 2);
            }
            continue;
        default:
            // Reached on the first pass, before anything has been written, so an unknown code
            // returns the input as it came.
            return rects;
        }
        Normalize(r);
    }
    return rects;
}

FOLPoint FOLCentreOnPageOffset(const std::vector<FOLRect>& rects, const FOLRect& P, int code)
{
    const std::optional<FOLPageBounds> B = FOLGroupBounds(rects);
    if (!B)
        return {};
    // The group's width is truncated before centring: a page 1000 wide from 0 and a group from 200
    // to 500.5 give 350 - 200 = 150.
    if (code == 5)
        return {(P.origin.x + float(P.size.width - float(whole(B->right - B->left))) * 0.5f) - B->left, 0};
    if (code == 4)
        return {0, (P.origin.y + float(P.size.height - float(whole(B->bottom - B->top))) * 0.5f) - B->top};
    return {};
}

std::vector<FOLRect> FOLCentreOnReference(const std::vector<FOLRect>& given, bool onVerticalLine)
{
    std::vector<FOLRect> rects = given;
    if (rects.size() < 2)
        return rects;
    const FOLRect L = rects.back();
    const float c = onVerticalLine ? L.origin.x + L.size.width * 0.5f : L.origin.y + L.size.height * 0.5f;
    // The index drops before the body runs, so the first one handled is the last but one and the
    // reference stays untouched.
    for (size_t i = rects.size() - 1; i-- > 0;) {
        FOLRect& r = rects[i];
        // Halving and doubling drops the fraction and an odd pixel, 25.7 becoming 24, so that half
        // the size is a whole number.
        const float w = float(2 * (whole(r.size.width) / 2));
        const float h = float(2 * (whole(r.size.height) / 2));
        const float cx = onVerticalLine ? c : r.origin.x + r.size.width * 0.5f;
        const float cy = onVerticalLine ? r.origin.y + r.size.height * 0.5f : c;
        r = FOLMakeRect(cx - w * 0.5f, cy - h * 0.5f, w, h);
    }
    return rects;
}

FOLPoint FOLAnchorOffset(const std::vector<FOLRect>& rects, const FOLRect& R, const char* edges)
{
    const std::optional<FOLPageBounds> B = FOLGroupBounds(rects);
    FOLPoint d;
    if (!B || !edges)
        return d;
    // Letters on different axes combine, as in "tl"; of two on the same axis the later one wins.
    for (const char* e = edges; *e; ++e) {
        switch (*e) {
        case 'l':
            d.x = -(B->left - R.origin.x);
            break;
        case 'r':
            d.x = (R.origin.x + R.size.width) - B->right;
            break;
        case 't':
            d.y = -(B->top - R.origin.y);
            break;
        case 'b':
            d.y = (R.origin.y + R.size.height) - B->bottom;
            break;
        default:
            break;
        }
    }
    return d;
}

std::vector<FOLRect> FOLTranslated(const std::vector<FOLRect>& given, const FOLPoint& d)
{
    std::vector<FOLRect> rects;
    for (const FOLRect& r : given)
        rects.push_back(Normalized(FOLMakeRect(r.origin.x + d.x, r.origin.y + d.y, r.size.width, r.size.height)));
    return rects;
}

FOLRect FOLSafeAreaRect(const FOLRect& page, float leftMargin, float topMargin)
{
    return FOLMakeRect(page.origin.x + leftMargin, page.origin.y + topMargin, page.size.width - 2 * leftMargin,
                       page.size.height - 2 * topMargin);
}

std::vector<float> FOLEqualSpacingWithin(const std::vector<FOLRect>& rects, bool vertical)
{
    std::vector<float> placed;
    for (const FOLRect& r : rects)
        placed.push_back(along(r, vertical));
    const std::optional<FOLPageBounds> B = FOLGroupBounds(rects);
    if (!B || rects.size() < 2)
        return placed;
    const float span = vertical ? B->bottom - B->top : B->right - B->left;
    // Three objects of 100 in a span of 400 get gaps of 50. Overlapping objects give a negative
    // gap. The check for two objects above keeps the divisor from being 0.
    const int gap = whole(span - float(totalExtent(rects, vertical))) / int(rects.size() - 1);
    int p = 0;
    bool first = true;
    for (size_t i : placingOrder(rects, vertical)) {
        if (first) {
            // The walk starts from the truncated edge, but this object's own entry in placed keeps
            // its exact value.
            p = whole(along(rects[i], vertical));
            first = false;
            continue;
        }
        p = p - gap - whole(extent(rects[i], vertical));
        placed[i] = float(p);
    }
    return placed;
}

std::vector<float> FOLEqualSpacingAcross(const std::vector<FOLRect>& rects, bool vertical, const FOLRect& R)
{
    std::vector<float> placed;
    for (const FOLRect& r : rects)
        placed.push_back(along(r, vertical));
    if (rects.empty())
        return placed;
    // n objects have n + 1 gaps: three of 100 across 1000 get 175 each and land at 725, 450 and
    // 175. A remainder of the division ends up before the first object.
    const int gap = whole(extent(R, vertical) - float(totalExtent(rects, vertical))) / int(rects.size() + 1);
    int p = whole(along(R, vertical) + extent(R, vertical));
    for (size_t i : placingOrder(rects, vertical)) {
        p = p - gap - whole(extent(rects[i], vertical));
        placed[i] = float(p);
    }
    return placed;
}

FOLSize FOLSameSizeForPicture(const FOLSize& base, const FOLSize& reference, int mode, int iw, int ih)
{
    FOLSize size = base;
    if (mode == 0) {
        size.width = reference.width;
        // Multiplied before dividing, so the ratio is not truncated first: width 300 for a 400 x
        // 300 picture gives 225. Other modes return base as it is.
        if (iw > 0 && ih > 0)
            size.height = float(whole(size.width) * ih / iw);
    } else if (mode == 1) {
        size.height = reference.height;
        if (iw > 0 && ih > 0)
            size.width = float(whole(size.height) * iw / ih);
    }
    return size;
}
