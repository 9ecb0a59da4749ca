// Mask boundary tracing and Bezier fitting: the segments a mask gives, how they chain, and
// the curves a run of points gives.
#include "BitmapImageRep.h"
#include "CBezierPath.h"
#include "CBoundryMaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A mask from rows of '#' (255), '+' (13), '-' (12) and '.' (0); the first string is the
// mask's first row. bpp 8, 24 or 32; padding bytes at each row's end are filled with 255
// so that a reader that ignores the stride sees them.
BitmapImageRep makeMask(const std::vector<std::string>& rows, int bpp = 24, int padding = 0)
{
    // The first string sets the width, so there must be at least one row and none may be shorter
    // than the first.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size()), bytes = bpp / 8;
    BitmapImageRep mask;
    EXPECT_TRUE(mask.initWithGeometry(nullptr, w, h, 8, bytes, bytes == 4, w * bytes + padding, bpp));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = mask.bitmapData() + static_cast<size_t>(y) * mask.bytesPerRow();
        // The whole stride is filled first, and the pixels then overwrite their part, which leaves
        // 255 in the padding alone.
        std::fill(row, row + mask.bytesPerRow(), 255);
        for (int x = 0; x < w; ++x) {
            const char c = rows[y][x];
            // 12 and 13 lie on either side of the tracer's threshold. Every byte of a pixel gets
            // the same value, so it does not matter which sample the tracer reads.
            std::fill(row + x * bytes, row + (x + 1) * bytes, c == '#' ? 255 : c == '+' ? 13 : c == '-' ? 12 : 0);
        }
    }
    return mask;
}

std::vector<_BoundSeg> trace(const BitmapImageRep& mask)
{
    CBoundryMaker maker;
    return maker.find_mask_boundary(&mask, BoundarySeg_Rect, 0, 0, mask.pixelsWide(), mask.pixelsHigh());
}

_BoundSeg seg(int x1, int y1, int x2, int y2, int open)
{
    return _BoundSeg{x1, y1, x2, y2, open, 0};
}

using UnitEdge = std::tuple<int, int, int, int>;  // from (x, y) to (x + dx, y + dy)

// The unit edges between inside and outside pixels, found pixel by pixel.
std::multiset<UnitEdge> expectedEdges(const std::vector<std::string>& rows)
{
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    // Coordinates beyond the mask count as outside, so an inside pixel at the mask's rim has an
    // edge there too.
    auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && rows[y][x] == '#'; };
    std::multiset<UnitEdge> edges;
    // Both loops run one past the last pixel to reach the bottom and right borders: a mask 4 wide
    // has vertical edges at x = 4.
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) {
            // A horizontal edge lies between a pixel and the one above it, a vertical edge between
            // a pixel and the one to its left, so each edge is met once.
            if (x < w && in(x, y) != in(x, y - 1))
                edges.insert({x, y, 1, 0});
            if (y < h && in(x, y) != in(x - 1, y))
                edges.insert({x, y, 0, 1});
        }
    return edges;
}

// Cuts segments into unit edges without regard to direction, so a comparison does not depend on
// how runs are split or which way they point. The multiset keeps duplicates, so an edge traced
// twice shows up as a difference.
std::multiset<UnitEdge> unitEdgesOf(const std::vector<_BoundSeg>& segments)
{
    std::multiset<UnitEdge> edges;
    for (const _BoundSeg& s : segments) {
        EXPECT_TRUE(s.x1 == s.x2 || s.y1 == s.y2);
        // A sorted segment may run backwards: (4, 3) to (0, 3) becomes the unit edges starting at
        // x = 0, 1, 2 and 3 on y = 3. For a horizontal segment y0 equals y1 and the second loop
        // adds nothing.
        const int x0 = std::min(s.x1, s.x2), x1 = std::max(s.x1, s.x2);
        const int y0 = std::min(s.y1, s.y2), y1 = std::max(s.y1, s.y2);
        for (int x = x0; x < x1; ++x)
            edges.insert({x, y0, 1, 0});
        for (int y = y0; y < y1; ++y)
            edges.insert({x0, y, 0, 1});
    }
    return edges;
}

// Every chain is continuous and ends where it began; answers the number of chains.
int expectClosedChains(const std::vector<_BoundSeg>& ordered)
{
    int chains = 0;
    // Index of the current chain's first segment; it moves to just behind each separator.
    size_t first = 0;
    for (size_t i = 0; i < ordered.size(); ++i) {
        if (ordered[i].isSeparator()) {
            EXPECT_LT(first, i) << "empty chain";
            // An empty chain has no last segment to look at, and at i = 0 the index i - 1 would
            // wrap around.
            if (first < i) {
                EXPECT_EQ(ordered[i - 1].x2, ordered[first].x1) << "chain " << chains << " not closed";
                EXPECT_EQ(ordered[i - 1].y2, ordered[first].y1) << "chain " << chains << " not closed";
            }
            ++chains;
            first = i + 1;
            continue;
        }
        if (i > first) {
            EXPECT_EQ(ordered[i].x1, ordered[i - 1].x2) << "gap at " << i;
            EXPECT_EQ(ordered[i].y1, ordered[i - 1].y2) << "gap at " << i;
        }
    }
    // This holds when the last element is a separator, and also for an empty list, where both
    // sides are 0.
    EXPECT_EQ(first, ordered.size()) << "the list ends with a separator";
    return chains;
}

} // namespace

TEST(BoundaryTracing, AFullFourByThreeMaskGivesItsBorderAsOneChain)
{
    for (int bpp : {8, 24, 32}) {
        SCOPED_TRACE(bpp);
        const BitmapImageRep mask = makeMask({"####", "####", "####"}, bpp);
        const std::vector<_BoundSeg> segments = trace(mask);
        // The trace gives horizontal segments left to right and vertical ones top to bottom, not
        // yet in walking order. The fifth value is 1 on the top and left sides and 0 on the right
        // and bottom.
        const std::vector<_BoundSeg> expected = {seg(0, 0, 4, 0, 1), seg(0, 0, 0, 3, 1), seg(4, 0, 4, 3, 0),
                                                 seg(0, 3, 4, 3, 0)};
        EXPECT_EQ(segments, expected);

        int groups = 0;
        const std::vector<_BoundSeg> chain = CBoundryMaker().sort_boundary(segments, groups);
        // Sorting walks round the border, so the bottom and left segments have their ends swapped
        // to start where the one before stopped. The fifth value stays with its segment through
        // the swap, and a separator of -1 coordinates closes the chain.
        const std::vector<_BoundSeg> expectedChain = {seg(0, 0, 4, 0, 1), seg(4, 0, 4, 3, 0), seg(4, 3, 0, 3, 0),
                                                      seg(0, 3, 0, 0, 1), seg(-1, -1, -1, -1, 0)};
        EXPECT_EQ(chain, expectedChain);
        EXPECT_EQ(groups, 1);
    }
}

TEST(BoundaryTracing, SegmentsFollowEveryEdgeBetweenInsideAndOutside)
{
    const struct {
        const char* name;
        std::vector<std::string> rows;
        int groups;
    } cases[] = {
        {"nothing inside", {"....", "....", "...."}, 0},
        {"all 12 is outside", {"----", "----"}, 0},
        {"a hole", {"#####", "#...#", "#...#", "#####"}, 2},
        {"two blobs", {"##...", "##...", "...##"}, 2},
        {"first column only", {"#..", "#..", "..."}, 1},
        {"touching corners", {"#.#", ".#.", "#.#"}, 5},
        {"staircase", {"#...", "##..", "###.", "####"}, 1},
        {"comb", {"#.#.#", "#####", "#.#.#"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<_BoundSeg> segments = trace(makeMask(c.rows));
        EXPECT_EQ(unitEdgesOf(segments), expectedEdges(c.rows));
        int groups = -1;
        const std::vector<_BoundSeg> ordered = CBoundryMaker().sort_boundary(segments, groups);
        // Sorting adds one separator per chain and loses nothing: the full mask's four segments
        // become five elements.
        EXPECT_EQ(ordered.size(), segments.size() + static_cast<size_t>(groups));
        EXPECT_EQ(expectClosedChains(ordered), groups);
        // The 5 marks the corner-touching case rather than an expected count. Its five pixels
        // could give five separate chains, or fewer where a walk passes through a shared corner.
        if (c.groups != 5)  // how corner-touching pixels split into chains is the walk's choice
            EXPECT_EQ(groups, c.groups);
        else
            EXPECT_GE(groups, 1);
    }
}

TEST(BoundaryTracing, ThirteenIsInsideAndAnInsideFirstColumnStartsAtZero)
{
    // Together with the case of all 12 above, this fixes the threshold between 12 and 13.
    EXPECT_EQ(trace(makeMask({"++", "++"})), trace(makeMask({"##", "##"})));
    const std::vector<_BoundSeg> segments = trace(makeMask({"#..", "..."}));
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front(), seg(0, 0, 1, 0, 1));
}

TEST(BoundaryTracing, RandomMasksTraceExactlyTheirBoundary)
{
    // The fixed seed gives the same forty masks on every run, so a failure can be repeated; the
    // trace message prints the rows.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Widths run from 1 to 12 and heights from 1 to 9, which allows masks of a single row,
        // column or pixel.
        const int w = 1 + static_cast<int>(random() % 12), h = 1 + static_cast<int>(random() % 9);
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (auto& row : rows)
            for (char& c : row)
                c = random() % 2 ? '#' : '.';
        SCOPED_TRACE(::testing::PrintToString(rows));
        const std::vector<_BoundSeg> segments = trace(makeMask(rows, 32, 4));
        EXPECT_EQ(unitEdgesOf(segments), expectedEdges(rows));
        int groups = 0;
        expectClosedChains(CBoundryMaker().sort_boundary(segments, groups));
    }
}

TEST(BoundaryTracing, RowsAreReadByTheStride)
{
    // At 8 bits a row takes 3 + 5 = 8 bytes. A reader stepping by 3 would take the 255 padding of
    // the first row for inside pixels of the second.
    const std::vector<std::string> rows = {"...", ".#.", "#.."};
    for (int bpp : {8, 24, 32})
        EXPECT_EQ(trace(makeMask(rows, bpp, 5)), trace(makeMask(rows, bpp))) << bpp;
}

TEST(BoundaryTracing, TheRectangleAndKindLimitTheTrace)
{
    const BitmapImageRep mask = makeMask({"####", "####", "####"});
    CBoundryMaker maker;
    // The middle two columns only: their own border.
    const std::vector<_BoundSeg> middle = maker.find_mask_boundary(&mask, BoundarySeg_Rect, 1, 0, 3, 3);
    // The right and bottom limits are exclusive, so 1 to 3 means columns 1 and 2. The cut sides at
    // x = 1 and x = 3 count as boundary although the pixels beyond are inside, and coordinates
    // stay those of the whole mask.
    EXPECT_EQ(unitEdgesOf(middle), expectedEdges({".##.", ".##.", ".##."}));
    // A rectangle past the mask is clipped to it.
    EXPECT_EQ(maker.find_mask_boundary(&mask, BoundarySeg_Rect, -5, -5, 50, 50), trace(mask));
    // Any kind but the rectangle used here must be a value the tracer answers with an empty list,
    // as it does for a null mask.
    EXPECT_TRUE(maker.find_mask_boundary(&mask, static_cast<BoundarySeg_Type>(1), 0, 0, 4, 3).empty());
    EXPECT_TRUE(maker.find_mask_boundary(nullptr, BoundarySeg_Rect, 0, 0, 4, 3).empty());
    // Starting from 3 shows that sorting an empty list sets the count to 0 instead of leaving it.
    int groups = 3;
    EXPECT_TRUE(maker.sort_boundary({}, groups).empty());
    EXPECT_EQ(groups, 0);
}

// A checkerboard has a boundary of some hundred thousand segments: far past what searching
// the whole list for each next segment could order, and every segment stays.
TEST(BoundaryTracing, LargeBoundariesAreOrderedWhole)
{
    // Half of the 90,000 pixels are inside and no two of them share a side, so there are 45,000 ×
    // 4 = 180,000 unit edges.
    const int side = 300;
    std::vector<std::string> rows(side, std::string(side, '.'));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            rows[y][x] = (x + y) % 2 ? '#' : '.';
    const std::vector<_BoundSeg> segments = trace(makeMask(rows, 8));
    ASSERT_GT(segments.size(), 100000u);
    int groups = 0;
    const std::vector<_BoundSeg> ordered = CBoundryMaker().sort_boundary(segments, groups);
    EXPECT_EQ(ordered.size(), segments.size() + static_cast<size_t>(groups));
    EXPECT_EQ(expectClosedChains(ordered), groups);
    std::vector<_BoundSeg> kept;
    for (const _BoundSeg& s : ordered)
        if (!s.isSeparator())
            kept.push_back(s);
    // Equal sizes could hide one segment lost and another doubled; comparing the edges rules that
    // out.
    EXPECT_EQ(unitEdgesOf(kept), unitEdgesOf(segments));
}

namespace {

// The cubic Bezier through its four control points c[0] to c[3]: t = 0 gives c[0] and t = 1 gives
// c[3], while the middle two merely pull the curve.
FOLPoint bezierAt(const FOLPoint* c, float t)
{
    const float u = 1 - t;
    return {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
            u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
}

} // namespace

TEST(BezierFitting, PointCountsAndSharedEnds)
{
    // A curve takes four times the factor in points, and a started group gets a curve of its own,
    // but fewer points than one group give nothing. Neighbouring curves share an end, so n curves
    // have 3n + 1 points: 25 points at factor 3 make three groups of 12, 12 and 1, hence 10.
    const struct { uint32_t points; uint32_t factor; uint32_t fitted; } cases[] = {
        {12, 3, 4}, {13, 3, 7}, {11, 3, 0}, {24, 3, 7}, {25, 3, 10}, {4, 1, 4}, {9, 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points, factor " + std::to_string(c.factor));
        std::vector<FOLPoint> points;
        for (uint32_t i = 0; i < c.points; ++i)
            points.push_back({static_cast<float>(i), static_cast<float>(i * i % 7)});
        CBezierPath fitter;
        fitter.SetBoundryPointsArray(points.data(), c.points, c.factor);
        const std::vector<FOLPoint> fitted = fitter.GetDrawBeziersPoints();
        EXPECT_EQ(fitted.size(), c.fitted);
        EXPECT_EQ(fitter.GetDrawBeziersTotalPoints(), c.fitted);
        // The checks below need a first and a last point, which the case of 11 points does not
        // have.
        if (fitted.empty())
            continue;
        EXPECT_EQ(fitted.front(), points.front());
        EXPECT_EQ(fitted.back(), points.back());
    }
}

TEST(BezierFitting, EachCurvePassesThroughItsSamples)
{
    std::vector<FOLPoint> points;
    // Thirteen points on a circle of radius 10, 0.4 radians apart: one full group of 12 and a
    // single point left over.
    for (int i = 0; i < 13; ++i)
        points.push_back({static_cast<float>(10 * std::cos(i * 0.4)), static_cast<float>(10 * std::sin(i * 0.4))});
    CBezierPath fitter;
    fitter.SetBoundryPointsArray(points.data(), 13, 3);
    const std::vector<FOLPoint> fitted = fitter.GetDrawBeziersPoints();
    ASSERT_EQ(fitted.size(), 7u);
    // The first curve runs through points 0, 4, 8 and 12 at t = 0, 1/3, 2/3 and 1.
    const FOLPoint at[] = {points[0], points[4], points[8], points[12]};
    // Point 12 belongs to the next group, yet the first curve must end on it, which is what joins
    // the two curves without a gap.
    for (int k = 0; k < 4; ++k) {
        const FOLPoint p = bezierAt(fitted.data(), k / 3.0f);
        EXPECT_NEAR(p.x, at[k].x, 1e-4) << k;
        EXPECT_NEAR(p.y, at[k].y, 1e-4) << k;
    }
    // The second is made from point 12 alone: it starts and ends there.
    for (int k = 3; k < 7; ++k) {
        EXPECT_NEAR(fitted[k].x, points[12].x, 1e-5) << k;
        EXPECT_NEAR(fitted[k].y, points[12].y, 1e-5) << k;
    }
    // A second call multiplies the points per curve again: 48 a curve is more than 13.
    fitter.SetBoundryPointsArray(points.data(), 13, 4);
    // The seven points of the first call must be gone, not left over as the result of the second.
    EXPECT_TRUE(fitter.GetDrawBeziersPoints().empty());
    EXPECT_EQ(fitter.GetDrawBeziersTotalPoints(), 0u);
}
