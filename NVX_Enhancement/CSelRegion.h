#pragma once
#include "FOLGeometry.h"

#include <cstddef>
#include <vector>

class BitmapImageRep;

// One traced boundary of the selection image: consecutive pairs of points (segment start,
// segment end) in tracing order, in canvas coordinates (picture pixels from the top-left
// corner, on the pixel corners).
class CSelRegion {
public:
    CSelRegion() = default;
    explicit CSelRegion(std::vector<FOLPoint> points) : m_points(std::move(points)) {}

    const std::vector<FOLPoint>& points() const { return m_points; }
    // Twice the number of segments.
    int count() const { return static_cast<int>(m_points.size()); }
    bool empty() const { return m_points.empty(); }

private:
    std::vector<FOLPoint> m_points;
};

// An ordered list of selection regions (the document's traced outlines, and the canvas's
// own copy that its marching ants walk).
class CSelRegionManager {
public:
    void addRegion(CSelRegion region) { m_regions.push_back(std::move(region)); }
    void eraseAll() { m_regions.clear(); }
    size_t count() const { return m_regions.size(); }
    bool empty() const { return m_regions.empty(); }
    const CSelRegion& regionAt(size_t index) const { return m_regions[index]; }
    const std::vector<CSelRegion>& regions() const { return m_regions; }

    // Replaces the regions by the outlines of the selection image (a pixel is selected when
    // its first byte is 128 or more), one region per closed chain of boundary edges. Answers
    // the number of regions.
    size_t traceSelectionImage(const BitmapImageRep& selection);

private:
    std::vector<CSelRegion> m_regions;
};
