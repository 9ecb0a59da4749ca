/*
 * Turns a selection mask into closed Bezier cut-out paths. FOLByteMaskOf describes a bitmap's
 * bytes from the top row down, FOLTraceSelection has CBoundryMaker find and sort the border pieces
 * and splits them into outlines, and FOLPathFromOutline walks an outline in pixel steps and fits
 * curves to them. The mask only points into the bitmap, which has to outlive it.
 */
#include "FOLSelectionOutlines.h"

#include "BitmapImageRep.h"
#include "CBezierPath.h"
#include "CBoundryMaker.h"
#include "CDrawBezier.h"
#include "FOLPictureRows.h"

#include <cmath>

namespace {
// Longer than any line between two corners of a photo's outline.
constexpr long kMaxLineSteps = 1L << 24;
} // namespace

FOLByteMask FOLByteMaskOf(const BitmapImageRep& bitmap)
{
    FOLByteMask mask;
    // Less than one byte per pixel cannot be described by bytesPerPixel; such a bitmap, like an
    // empty one, yields a mask with a null topRow, which FOLTraceSelection answers with no
    // outlines.
    if (!bitmap.bitmapData() || bitmap.pixelsWide() <= 0 || bitmap.pixelsHigh() <= 0 || bitmap.bitsPerPixel() < 8)
        return mask;
    mask.width = bitmap.pixelsWide();
    mask.height = bitmap.pixelsHigh();
    mask.bytesPerPixel = bitmap.bitsPerPixel() / 8;
    // The next picture row is the storage row before.
    mask.topRow = FOLPictureRow(bitmap, 0);
    // With 3 rows of 12 bytes, row 0 starts at byte 24 and row 1 at 12, so the stride is -12. For
    // a single row, 1 % 1 is 0: the stride is 0 and no row outside the bitmap is addressed.
    mask.stride = FOLPictureRow(bitmap, 1 % mask.height) - mask.topRow;
    return mask;
}

std::vector<FOLOutline> FOLOutlinesFromRecords(const std::vector<_BoundSeg>& records)
{
    std::vector<FOLOutline> outlines;
    FOLOutline current;
    for (const _BoundSeg& r : records) {
        // A -1 in any coordinate marks a separator; several in a row add no empty outline.
        if (r.x1 != -1 && r.y1 != -1 && r.x2 != -1 && r.y2 != -1) {
            current.push_back(FOLPoint{static_cast<float>(r.x1), static_cast<float>(r.y1)});
            current.push_back(FOLPoint{static_cast<float>(r.x2), static_cast<float>(r.y2)});
        } else if (!current.empty()) {
            outlines.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty())
        outlines.push_back(std::move(current));
    return outlines;
}

std::vector<FOLOutline> FOLTraceSelection(const FOLByteMask& mask)
{
    if (!mask.topRow)
        return {};
    CBoundryMaker maker(CBoundryMaker::kSelectionInsideLevel);
    const std::vector<_BoundSeg> pieces = maker.find_mask_boundary(
        mask.topRow, mask.width, mask.height, mask.stride, mask.bytesPerPixel, BoundarySeg_Rect, 0, 0, mask.width,
        mask.height);
    int runs = 0;
    return FOLOutlinesFromRecords(maker.sort_boundary(pieces, runs));
}

void LineDDA(float x0, float y0, float x1, float y1, std::vector<FOLPoint>& selptr)
{
    const float dx = x1 - x0, dy = y1 - y0;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return;
    const bool alongX = std::fabs(dx) > std::fabs(dy);
    // Equal lengths include a zero-length line, so major is above 0 when it divides below.
    if (!alongX && !(std::fabs(dy) > std::fabs(dx)))
        return;
    const float major = alongX ? std::fabs(dx) : std::fabs(dy);
    const long steps = std::min(std::lround(major), kMaxLineSteps);
    const float step = (alongX ? dx : dy) >= 0 ? 1.0f : -1.0f;
    const float slope = (alongX ? dy : dx) / major;
    float a = alongX ? x0 : y0;
    float b = (alongX ? y0 : x0) + 0.5f;
    // From (0, 0) to (4, 2) the slope is 0.5 and the points are (1, 1), (2, 1.5), (3, 2) and (4,
    // 2.5).
    for (long i = 0; i < steps; ++i) {
        a += step;
        b += slope;
        selptr.push_back(alongX ? FOLPoint{a, b} : FOLPoint{b, a});
    }
}

std::unique_ptr<CDrawBezier> FOLPathFromOutline(const FOLOutline& outline)
{
    std::vector<FOLPoint> steps;
    // Starting at 1 keeps an empty outline from underflowing the index. Where one piece ends on
    // the next one's start, the zero-length line between them adds nothing.
    for (size_t i = 1; i < outline.size(); ++i)
        LineDDA(outline[i - 1].x, outline[i - 1].y, outline[i].x, outline[i].y, steps);
    CBezierPath fitter;
    fitter.SetBoundryPointsArray(steps.data(), static_cast<uint32_t>(steps.size()), 3);
    const std::vector<FOLPoint> fitted = fitter.GetDrawBeziersPoints();
    const size_t n = fitted.size();
    if (n < 4)
        return nullptr;
    // The last fitted curve gives way to a straight one from the last node back to node 0.
    std::vector<FOLPoint> points(fitted.begin(), fitted.begin() + static_cast<long>(n - 3));
    points.push_back(fitted[n - 4]);
    points.push_back(fitted[0]);
    points.push_back(fitted[0]);
    auto path = std::make_unique<CDrawBezier>();
    path->m_blColorCorrection = false;
    path->m_blIsInvert = false;
    path->m_blLock = true;
    // The closing node is counted, as on a path closed with the pen.
    path->setPoints(std::move(points), static_cast<int>((n + 2) / 3), true);
    return path;
}
