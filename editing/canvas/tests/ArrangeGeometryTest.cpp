// The geometry of right-click paste, alignment, page anchors, equal spacing and same size.
#include "FOLArrangeGeometry.h"

#include <gtest/gtest.h>

namespace {

FOLRect R(float x, float y, float w, float h) { return FOLMakeRect(x, y, w, h); }

void expectRects(const std::vector<FOLRect>& got, const std::vector<FOLRect>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].origin.x, want[i].origin.x) << i;
        EXPECT_FLOAT_EQ(got[i].origin.y, want[i].origin.y) << i;
        EXPECT_FLOAT_EQ(got[i].size.width, want[i].size.width) << i;
        EXPECT_FLOAT_EQ(got[i].size.height, want[i].size.height) << i;
    }
}

TEST(ArrangeGeometry, RightClickPastePlacesTheUnionAtTheClick)
{
    const struct {
        const char* name;
        std::vector<FOLRect> rects;
        FOLPoint click;
        std::vector<FOLRect> want;
    } cases[] = {
        // One object: its origin lands on the click, whole pixels.
        {"single", {R(10, 20, 30, 40)}, {100.7f, -50.2f}, {R(100, -50, 30, 40)}},
        // Side by side: the union's left edge goes to the click's x.
        {"pair", {R(0, 0, 20, 10), R(30, 0, 20, 10)}, {200, 100}, {R(200, 100, 20, 10), R(230, 100, 20, 10)}},
        // A union that starts at x = 0 is still the union, not the first object.
        {"union at zero", {R(50, 0, 10, 10), R(0, 0, 10, 10)}, {100, 0}, {R(150, 0, 10, 10), R(100, 0, 10, 10)}},
        // Only objects without a size: the first one places the group.
        {"no union", {R(5, 5, 0, 0), R(9, 9, 0, 0)}, {100, 100}, {R(100, 100, 0, 0), R(104, 104, 0, 0)}},
        // A rectangle of negative extent is normalised first.
        {"negative", {R(40, 40, -20, -20)}, {0, 0}, {R(0, 0, 20, 20)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRects(FOLRightClickPasteRects(c.rects, c.click), c.want);
    }
    EXPECT_TRUE(FOLRightClickPasteRects({}, {1, 1}).empty());
}

TEST(ArrangeGeometry, AlignmentToTheReference)
{
    // The reference (last) at x = 100, width 50; the other 20.7 wide.
    const std::vector<FOLRect> rects = {R(10, 5, 20.7f, 11.5f), R(100, 40, 50, 30)};
    const struct {
        int code;
        std::vector<FOLRect> want;
    } cases[] = {
        {0, {R(100, 5, 20.7f, 11.5f), R(100, 40, 50, 30)}},
        {1, {R(10, 40, 20.7f, 11.5f), R(100, 40, 50, 30)}},
        {2, {R(130, 5, 20.7f, 11.5f), R(100, 40, 50, 30)}},
        {3, {R(10, 59, 20.7f, 11.5f), R(100, 40, 50, 30)}},
        // Code 17 centres the others with whole-number halves and leaves the reference.
        {17, {R(115, 50, 20.7f, 11.5f), R(100, 40, 50, 30)}},
        {9, rects},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        expectRects(FOLAlignToReference(rects, c.code), c.want);
    }
    // The controller's vectors: left align to the last selected; right align with 80 wide.
    expectRects(FOLAlignToReference({R(10, 0, 5, 5), R(50, 0, 5, 5), R(30, 0, 5, 5)}, 0),
                {R(30, 0, 5, 5), R(30, 0, 5, 5), R(30, 0, 5, 5)});
    expectRects(FOLAlignToReference({R(0, 0, 40.7f, 5), R(100, 0, 80, 5)}, 2), {R(140, 0, 40.7f, 5), R(100, 0, 80, 5)});
}

TEST(ArrangeGeometry, CentringOnThePageAndOnTheReferenceLine)
{
    const FOLRect page = R(-100, -50, 200, 100);
    const std::vector<FOLRect> group = {R(0, 0, 10, 10), R(30, 20, 10.5f, 10)};
    // Group bounds 0..40.5 wide: the whole width 40 is centred.
    EXPECT_FLOAT_EQ(FOLCentreOnPageOffset(group, page, 5).x, -100 + (200 - 40) * 0.5f);
    EXPECT_FLOAT_EQ(FOLCentreOnPageOffset(group, page, 5).y, 0);
    EXPECT_FLOAT_EQ(FOLCentreOnPageOffset(group, page, 4).y, -50 + (100 - 30) * 0.5f);
    EXPECT_FLOAT_EQ(FOLCentreOnPageOffset(group, page, 3).x, 0);
    // An object 101 wide becomes 100 wide, centred on the reference's centre line.
    const std::vector<FOLRect> got = FOLCentreOnReference({R(0, 10, 101, 31), R(200, 0, 40, 40)}, true);
    expectRects(got, {R(170, 10.5f, 100, 30), R(200, 0, 40, 40)});
    expectRects(FOLCentreOnReference({R(0, 0, 10, 10), R(200, 100, 40, 40)}, false),
                {R(0, 115, 10, 10), R(200, 100, 40, 40)});
}

TEST(ArrangeGeometry, PageAnchorsWithAndWithoutTheSafeArea)
{
    const FOLRect page = R(-300, -200, 600, 400);
    const std::vector<FOLRect> group = {R(0, 0, 50, 50), R(100, 20, 50, 60)};
    const struct {
        const char* edges;
        FOLPoint d;
    } cases[] = {{"l", {-300, 0}}, {"r", {150, 0}}, {"t", {0, -200}}, {"b", {0, 120}}, {"tl", {-300, -200}},
                 {"br", {150, 120}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edges);
        const FOLPoint d = FOLAnchorOffset(group, page, c.edges);
        EXPECT_FLOAT_EQ(d.x, c.d.x);
        EXPECT_FLOAT_EQ(d.y, c.d.y);
    }
    // A left margin of 20: the group's left edge goes to the page's x + 20.
    const FOLRect safe = FOLSafeAreaRect(page, 20, 10);
    EXPECT_FLOAT_EQ(0 + FOLAnchorOffset(group, safe, "l").x, -280);
    EXPECT_FLOAT_EQ(150 + FOLAnchorOffset(group, safe, "r").x, 280);
    EXPECT_FLOAT_EQ(0 + FOLAnchorOffset(group, safe, "t").y, -190);
}

TEST(ArrangeGeometry, EqualSpacing)
{
    // Widths 10, 20 and 30 within 0..100: gap 20, the right-most stays.
    const std::vector<FOLRect> three = {R(40, 0, 20, 5), R(0, 0, 10, 5), R(70, 0, 30, 5)};
    EXPECT_EQ(FOLEqualSpacingWithin(three, false), (std::vector<float>{30, 0, 70}));
    // Across a 200-wide page from 0: gap 35, right-most ends at 165, left-most starts at 35.
    EXPECT_EQ(FOLEqualSpacingAcross(three, false, R(0, 0, 200, 50)), (std::vector<float>{80, 35, 135}));
    // Vertically the bottom-most stays and the others stack upwards.
    const std::vector<FOLRect> column = {R(0, 0, 5, 10), R(0, 90, 5, 10), R(0, 30, 5, 20)};
    EXPECT_EQ(FOLEqualSpacingWithin(column, true), (std::vector<float>{0, 90, 40}));
    // Equal truncated edges: every object is placed once, in the order given.
    const std::vector<FOLRect> same = {R(10.2f, 0, 10, 5), R(10.7f, 0, 10, 5), R(60, 0, 10, 5)};
    const std::vector<float> placed = FOLEqualSpacingWithin(same, false);
    // Bounds 10.2..70, three widths of 10: gap (59 - 30) / 2 = 14.
    EXPECT_EQ(placed, (std::vector<float>{36, 12, 60}));
    // No object moved onto another one's new edge is placed twice: the result only depends
    // on the order of the edges.
    const std::vector<FOLRect> chain = {R(36, 0, 10, 5), R(12, 0, 10, 5), R(60, 0, 10, 5)};
    EXPECT_EQ(FOLEqualSpacingWithin(chain, false), (std::vector<float>{36, 12, 60}));
}

TEST(ArrangeGeometry, SameSizeKeepsThePictureProportions)
{
    const FOLSize base{400, 260};
    const FOLSize reference{150, 90};
    const struct {
        int mode, iw, ih;
        FOLSize want;
    } cases[] = {
        {0, 300, 200, {150, 100}},
        {1, 300, 200, {135, 90}},
        {0, 0, 200, {150, 260}},  // no picture width: the height stays
        {1, 300, 0, {400, 90}},
        {2, 300, 200, {400, 260}},
    };
    for (const auto& c : cases) {
        const FOLSize got = FOLSameSizeForPicture(base, reference, c.mode, c.iw, c.ih);
        EXPECT_FLOAT_EQ(got.width, c.want.width) << c.mode << " " << c.iw << "x" << c.ih;
        EXPECT_FLOAT_EQ(got.height, c.want.height) << c.mode << " " << c.iw << "x" << c.ih;
    }
}

} // namespace
