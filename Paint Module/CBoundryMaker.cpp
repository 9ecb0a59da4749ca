/*
 * Traces the outline of a mask's inside pixels as horizontal and vertical segments on the pixel
 * grid, then links them into chains. find_mask_boundary turns each scanline into a list of runs
 * and compares it with the lines above and below; the horizontal edges found there also open and
 * close the vertical ones through m_pending. sort_boundary works only on the segment array it is
 * given, so it can run at any time after the tracing.
 */
#include "CBoundryMaker.h"

#include "BitmapImageRep.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

namespace {

// The cast through uint32_t keeps a negative y from spreading its sign bits into the half that
// holds x.
uint64_t pointKey(int32_t x, int32_t y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

} // namespace

bool CBoundryMaker::inside(int x, int y) const
{
    // Only the first byte of a pixel decides, whatever the pixel's size.
    return m_pixels[static_cast<ptrdiff_t>(y) * m_bytesPerRow + static_cast<ptrdiff_t>(x) * m_bytesPerPixel] >=
           m_insideLevel;
}

// The list alternates: even positions start an empty run, odd ones an inside run. With x1 = 0, x2
// = 6 and pixels 2 and 3 inside it is 0, 2, 4, INT_MAX: empty 0 to 2, inside 2 to 4, empty from 4
// on.
void CBoundryMaker::emptyRuns(int y, std::vector<int32_t>& runs) const
{
    runs.clear();
    runs.push_back(0);
    // A row outside the clip rectangle becomes one endless empty run and no pixel is read, so
    // callers may ask for the rows just above and below it.
    if (y >= m_y1 && y < m_y2) {
        bool state = false;  // outside before x1
        for (int x = m_x1; x < m_x2; ++x) {
            if (inside(x, y) != state) {
                runs.push_back(x);
                state = !state;
            }
        }
        // A run still inside at the clip's right side ends there, so the clip edge becomes part of
        // the outline.
        if (state)
            runs.push_back(m_x2);
    }
    runs.push_back(INT_MAX);
}

// Every inside run of the current scanline against every empty run of the neighbour: the
// part they share, when it is longer than nothing, is an edge. Both lists run left to
// right, so one pass over each finds the same edges in the same order as comparing every
// pair would.
void CBoundryMaker::horizontalEdges(const std::vector<int32_t>& current, const std::vector<int32_t>& neighbour,
                                    int y, int32_t open)
{
    size_t first = 0;  // the first empty run that can still reach the current inside run
    for (size_t i = 1; i + 1 < current.size(); i += 2) {
        const int32_t s = current[i], e = current[i + 1];
        // Empty runs that end at or before s cannot touch this inside run or a later one. The scan
        // below uses its own index, because one wide empty run may border several inside runs.
        while (first + 1 < neighbour.size() && neighbour[first + 1] <= s)
            first += 2;
        for (size_t j = first; j + 1 < neighbour.size() && neighbour[j] < e; j += 2) {
            // Inside 2 to 8 against empty runs 0 to 3 and 5 to INT_MAX gives the edges 2 to 3 and
            // 5 to 8. As b never exceeds e, INT_MAX does not reach a segment.
            const int32_t a = std::max(neighbour[j], s), b = std::min(neighbour[j + 1], e);
            if (a < b)
                process_horiz_seg(a, b, y, open);
        }
    }
}

void CBoundryMaker::process_horiz_seg(int32_t a, int32_t b, int32_t y, int32_t open)
{
    // The first horizontal edge ending at column x stores its y as the start of a vertical edge;
    // the next one ending there completes the edge and frees the column.
    auto completeAt = [&](int32_t x, int32_t verticalOpen) {
        int32_t& pending = m_pending[static_cast<size_t>(x)];
        if (pending != -1) {
            m_segments.push_back(_BoundSeg{x, pending, x, y, verticalOpen, 0});
            pending = -1;
        } else {
            pending = y;
        }
    };
    // A vertical segment gets 1 when the inside lies to its right and 0 when it lies to its left.
    // A bottom edge closes a left side at a and a right side at b; a top edge closes them the
    // other way round.
    completeAt(a, open ? 0 : 1);
    completeAt(b, open);
    m_segments.push_back(_BoundSeg{a, y, b, y, open, 0});
}

std::vector<_BoundSeg> CBoundryMaker::find_mask_boundary(const BitmapImageRep* mask, BoundarySeg_Type kind, int x1,
                                                         int y1, int x2, int y2)
{
    m_segments.clear();
    if (!mask || !mask->bitmapData() || mask->bitsPerSample() != 8 || mask->bitsPerPixel() < 8 ||
        mask->bitsPerPixel() % 8 != 0)
        return {};
    return find_mask_boundary(mask->bitmapData(), mask->pixelsWide(), mask->pixelsHigh(), mask->bytesPerRow(),
                              mask->bitsPerPixel() / 8, kind, x1, y1, x2, y2);
}

std::vector<_BoundSeg> CBoundryMaker::find_mask_boundary(const uint8_t* firstRow, int width, int height,
                                                         ptrdiff_t bytesPerRow, int bytesPerPixel,
                                                         BoundarySeg_Type kind, int x1, int y1, int x2, int y2)
{
    m_segments.clear();
    if (!firstRow || kind != BoundarySeg_Rect || width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return {};
    m_pixels = firstRow;
    m_bytesPerRow = bytesPerRow;
    m_bytesPerPixel = bytesPerPixel;
    m_width = width;
    m_height = height;
    m_x1 = std::max(x1, 0);
    m_y1 = std::max(y1, 0);
    m_x2 = std::min(x2, m_width);
    m_y2 = std::min(y2, m_height);
    if (m_x1 >= m_x2 || m_y1 >= m_y2) {
        m_pixels = nullptr;
        return {};
    }
    // One column more than the width, because an edge can end at x = width.
    m_pending.assign(static_cast<size_t>(m_width) + 1, -1);

    std::vector<int32_t> previous, current, next;
    emptyRuns(m_y1 - 1, previous);
    emptyRuns(m_y1, current);
    for (int y = m_y1; y < m_y2; ++y) {
        emptyRuns(y + 1, next);
        // The top edges of row y must come before its bottom edges at y + 1. That keeps the y
        // values in m_pending rising, and where two pixels touch only at a corner the upper one's
        // sides close before the lower one's open.
        horizontalEdges(current, previous, y, 1);
        horizontalEdges(current, next, y + 1, 0);
        // The three lists slide down one row, so each row is scanned once; the stale list left in
        // next is cleared by emptyRuns.
        std::swap(previous, current);
        std::swap(current, next);
    }
    m_pixels = nullptr;
    m_pending.clear();
    return std::move(m_segments);
}

std::vector<_BoundSeg> CBoundryMaker::sort_boundary(const std::vector<_BoundSeg>& segments, int& groups)
{
    groups = 0;
    if (segments.empty())
        return {};
    // Every corner lists the segments that start or end there, in array order, so the
    // chain's next segment is found without searching the whole array.
    const size_t n = segments.size();
    std::unordered_map<uint64_t, uint32_t> corners;
    corners.reserve(2 * n);
    std::vector<uint32_t> cornerOf(2 * n);
    std::vector<uint32_t> count;
    for (size_t i = 0; i < n; ++i) {
        for (int end = 0; end < 2; ++end) {
            const _BoundSeg& s = segments[i];
            const uint64_t key = end == 0 ? pointKey(s.x1, s.y1) : pointKey(s.x2, s.y2);
            auto [it, added] = corners.try_emplace(key, static_cast<uint32_t>(count.size()));
            if (added)
                count.push_back(0);
            cornerOf[2 * i + end] = it->second;
            ++count[it->second];
        }
    }
    // Prefix sums give each corner its slice of incident: counts 2, 1, 3 become starts 0, 2, 3, 6.
    std::vector<uint32_t> start(count.size() + 1, 0);
    for (size_t c = 0; c < count.size(); ++c)
        start[c + 1] = start[c] + count[c];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<uint32_t> incident(2 * n);
    for (size_t i = 0; i < n; ++i)
        for (int end = 0; end < 2; ++end)
            incident[fill[cornerOf[2 * i + end]]++] = static_cast<uint32_t>(i);

    std::vector<char> visited(n, 0);
    std::vector<_BoundSeg> ordered;
    // A closed outline on the grid has at least four segments, so n / 4 leaves room for the
    // separators.
    ordered.reserve(n + n / 4 + 1);
    size_t nextFree = 0;
    for (;;) {
        // nextFree only moves forward, since a visited segment is never released.
        while (nextFree < n && visited[nextFree])
            ++nextFree;
        if (nextFree == n)
            break;
        _BoundSeg seg = segments[nextFree];
        visited[nextFree] = 1;
        seg.visited = 1;
        ordered.push_back(seg);
        uint32_t corner = cornerOf[2 * nextFree + 1];
        int32_t x = seg.x2, y = seg.y2;
        for (;;) {
            size_t found = n;
            // Where more than two segments meet, the earliest unvisited one in the array is taken,
            // so the input order decides the path.
            for (uint32_t k = start[corner]; k < start[corner + 1]; ++k)
                if (!visited[incident[k]]) {
                    found = incident[k];
                    break;
                }
            if (found == n)
                break;
            visited[found] = 1;
            _BoundSeg s = segments[found];
            s.visited = 1;
            if (s.x1 == x && s.y1 == y) {
                corner = cornerOf[2 * found + 1];
            } else {
                // The segment was stored against the direction of travel; turning the copy round
                // makes each one start where the previous one ended.
                std::swap(s.x1, s.x2);
                std::swap(s.y1, s.y2);
                corner = cornerOf[2 * found];
            }
            x = s.x2;
            y = s.y2;
            ordered.push_back(s);
        }
        // A segment of -1 coordinates closes each chain, so the four sides of a single pixel come
        // back as five entries and one group.
        ordered.push_back(_BoundSeg{-1, -1, -1, -1, 0, 0});
        ++groups;
    }
    return ordered;
}
