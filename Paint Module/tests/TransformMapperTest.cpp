// The camera arithmetic and the perspective texture mapper: the rotation and frame
// matrices, which pixels a triangle owns, and that no write or read leaves its raster.
#include "CTransformMapper.h"
#include "matrix_4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Matrix4x4, RotationAndCameraOperations)
{
    matrix_4x4 quarter;
    quarter.InitWith(vector_4(0, 1, 0, 0), kPi / 2);
    const vector_4 turned = quarter * vector_4(1, 0, 0, 0);
    EXPECT_NEAR(turned.GetX(), 0, 1e-12);
    EXPECT_NEAR(turned.GetY(), 0, 1e-12);
    EXPECT_NEAR(turned.GetZ(), -1, 1e-12);
    EXPECT_EQ(turned.GetW(), 0);

    // About the z axis by a quarter: x goes to y, y to -x.
    quarter.InitWith(vector_4(0, 0, 1, 0), kPi / 2);
    const point_4 p = quarter * point_4(1, 2, 3, 1);
    EXPECT_NEAR(p.GetX(), -2, 1e-12);
    EXPECT_NEAR(p.GetY(), 1, 1e-12);
    EXPECT_NEAR(p.GetZ(), 3, 1e-12);
    EXPECT_EQ(p.GetW(), 1);

    // A frame with the translation column of dot products over x, y, z, then the view
    // distance, scales and translations as the camera uses them.
    matrix_4x4 frame;
    frame.InitWith(point_4(1, 2, 3, 7), vector_4(1, 0, 0, 0), vector_4(0, 1, 0, 0), vector_4(0, 0, -1, 0));
    EXPECT_EQ(frame.GetElement(0, 3), 1);
    EXPECT_EQ(frame.GetElement(1, 3), 2);
    EXPECT_EQ(frame.GetElement(2, 3), -3);
    EXPECT_EQ(frame.GetElement(3, 3), 1);
    SetViewDistance(frame, 2);
    EXPECT_EQ(frame.GetElement(3, 2), -0.5);
    EXPECT_EQ(frame.GetElement(3, 3), -1.5);
    frame.ConcatenateXScale(10).ConcatenateYScale(-3).ConcatenateXTranslation(4).ConcatenateYTranslation(1);
    // Row 0 was (1, 0, 0, 1): times 10, plus 4 times the last row (0, 0, -0.5, -1.5).
    EXPECT_EQ(frame.GetElement(0, 0), 10);
    EXPECT_EQ(frame.GetElement(0, 2), -2);
    EXPECT_EQ(frame.GetElement(0, 3), 4);
    EXPECT_EQ(frame.GetElement(1, 1), -3);
    EXPECT_EQ(frame.GetElement(1, 3), -7.5);

    vector_4 v(3, 0, 4, 9);
    EXPECT_EQ(v.Length(), 5);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v.GetX(), 0.6);
    EXPECT_DOUBLE_EQ(v.GetZ(), 0.8);
    EXPECT_EQ(v.GetW(), 9);
    vector_4 zero;
    zero.Normalize();
    EXPECT_EQ(zero.GetX(), 0);  // no direction, left alone rather than divided by zero
}

// Four planes with a margin of guard bytes all round, so that a write outside the view
// shows even without the sanitizers.
struct Raster {
    static constexpr int kMargin = 64;
    static constexpr uint8_t kGuard = 0xA5;
    int width, height;
    bool bottomUp;
    std::vector<uint8_t> planes[4];

    Raster(int w, int h, uint8_t fill, bool negativeScan = false) : width(w), height(h), bottomUp(negativeScan)
    {
        for (auto& p : planes) {
            p.assign(static_cast<size_t>(w + 2 * kMargin) * (h + 2 * kMargin), kGuard);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    p[index(x, y)] = fill;
        }
    }
    size_t index(int x, int y) const { return static_cast<size_t>(y + kMargin) * (width + 2 * kMargin) + x + kMargin; }
    // The view; with negativeScan, row 0 is the last row of memory.
    dib_info view()
    {
        dib_info d;
        const int row = bottomUp ? height - 1 : 0;
        d.pRArray = planes[0].data() + index(0, row);
        d.pGArray = planes[1].data() + index(0, row);
        d.pBArray = planes[2].data() + index(0, row);
        d.pAArray = planes[3].data() + index(0, row);
        d.Width = width;
        d.Height = height;
        d.DeltaScan = (bottomUp ? -1 : 1) * (width + 2 * kMargin);
        return d;
    }
    // A pixel of the view (x, y) in plane p.
    uint8_t at(int x, int y, int p = 3) const { return planes[p][index(x, bottomUp ? height - 1 - y : y)]; }
    bool guardsIntact() const
    {
        for (const auto& p : planes)
            for (size_t i = 0; i < p.size(); ++i) {
                const int x = static_cast<int>(i % (width + 2 * kMargin)) - kMargin;
                const int y = static_cast<int>(i / (width + 2 * kMargin)) - kMargin;
                if ((x < 0 || y < 0 || x >= width || y >= height) && p[i] != kGuard)
                    return false;
            }
        return true;
    }
};

POINT3D vertex(double x, double y, double z = 1, double u = 0, double v = 0)
{
    POINT3D p;
    p.P3D_fl_fl = {x, y, z, u, v};
    return p;
}

// Which destination pixels a triangle touches: its alpha plane is 0 before and 255 after.
std::vector<bool> coverage(const POINT3D* tri, int w, int h)
{
    Raster dest(w, h, 0);
    Raster source(4, 4, 255);
    CTransformMapper::TextureMapTriangle_div_fl_fl(dest.view(), tri, source.view());
    EXPECT_TRUE(dest.guardsIntact());
    std::vector<bool> covered(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            covered[static_cast<size_t>(y) * w + x] = dest.at(x, y) != 0;
    return covered;
}

TEST(TransformMapper, IntegerCornersDrawTheTopRowAndLeftColumnOnly)
{
    // The renderer's order: a square (0,0)-(4,4) as triangles (0, 1, 2) and (2, 3, 4).
    const POINT3D quad[5] = {vertex(5, 5), vertex(1, 5), vertex(1, 1), vertex(5, 1), vertex(5, 5)};
    const std::vector<bool> a = coverage(&quad[0], 8, 8);
    const std::vector<bool> b = coverage(&quad[2], 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const size_t i = static_cast<size_t>(y) * 8 + x;
            const bool inside = x >= 1 && x < 5 && y >= 1 && y < 5;
            EXPECT_EQ(a[i] || b[i], inside) << x << "," << y;
            EXPECT_FALSE(a[i] && b[i]) << "diagonal drawn twice at " << x << "," << y;
        }
}

TEST(TransformMapper, TwoTrianglesOfAQuadDrawItsPixelsOnce)
{
    // Turned and skewed quadrilaterals in the renderer's vertex order, with perspective
    // depths; the two halves meet on the diagonal 0-2 without gap or overlap.
    struct Case {
        double x[4], y[4], z[4];
    };
    const Case cases[] = {
        {{40, 0, 0, 40}, {30, 30, 0, 0}, {-150, -150, -150, -150}},
        {{57, 3, 1, 60}, {44, 38, 2, 9}, {-140, -160, -160, -140}},
        {{33.5, 0.25, 7.75, 39}, {41, 28.5, 0.5, 3.25}, {-120, -170, -170, -120}},
        {{50, 10, 0, 47}, {50, 40, 7, 0}, {-150, -149, -151, -150}},
    };
    for (const Case& c : cases) {
        POINT3D quad[5];
        for (int i = 0; i < 5; ++i)
            quad[i] = vertex(c.x[i % 4], c.y[i % 4], c.z[i % 4], i % 4 == 0 || i % 4 == 3 ? 3 : 0, i % 4 < 2 ? 3 : 0);
        const std::vector<bool> a = coverage(&quad[0], 64, 64);
        const std::vector<bool> b = coverage(&quad[2], 64, 64);
        int drawn = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_FALSE(a[i] && b[i]) << "pixel " << i % 64 << "," << i / 64 << " drawn by both halves";
            drawn += a[i] || b[i];
        }
        // Both halves draw, and together they cover about the quadrilateral's area.
        EXPECT_GT(std::count(a.begin(), a.end(), true), 0);
        EXPECT_GT(std::count(b.begin(), b.end(), true), 0);
        double area = 0;
        for (int i = 0; i < 4; ++i)
            area += c.x[i] * c.y[(i + 1) % 4] - c.x[(i + 1) % 4] * c.y[i];
        EXPECT_NEAR(drawn, std::abs(area) / 2, std::abs(area) * 0.06);
    }
}

TEST(TransformMapper, FlatOrReversedTrianglesDrawNothing)
{
    const POINT3D flat[3] = {vertex(1, 3), vertex(9, 3), vertex(5, 3)};
    const POINT3D reversed[3] = {vertex(1, 1), vertex(1, 6), vertex(6, 6)};
    const POINT3D line[3] = {vertex(0, 0), vertex(3, 3), vertex(6, 6)};
    for (const POINT3D* tri : {flat, reversed, line}) {
        const std::vector<bool> c = coverage(tri, 10, 10);
        EXPECT_EQ(std::count(c.begin(), c.end(), true), 0);
    }
}

TEST(TransformMapper, PerspectiveCorrectTexels)
{
    // A 4 x 1 source of four values stretched over 8 pixels, sampled at each pixel's left
    // edge: with equal depths the texels follow evenly; with the right side four times as
    // far the near texels spread and the far ones crowd, as perspective demands.
    Raster source(4, 1, 0);
    for (int x = 0; x < 4; ++x)
        source.planes[0][source.index(x, 0)] = static_cast<uint8_t>(10 * (x + 1));
    auto row = [&](double zRight) {
        Raster dest(8, 1, 0);
        const POINT3D quad[5] = {vertex(8, 1, zRight, 3.999, 0), vertex(0, 1, 1, 0, 0), vertex(0, 0, 1, 0, 0),
                                 vertex(8, 0, zRight, 3.999, 0), vertex(8, 1, zRight, 3.999, 0)};
        CTransformMapper::TextureMapTriangle_div_fl_fl(dest.view(), &quad[0], source.view());
        CTransformMapper::TextureMapTriangle_div_fl_fl(dest.view(), &quad[2], source.view());
        EXPECT_TRUE(dest.guardsIntact());
        std::vector<int> values;
        for (int x = 0; x < 8; ++x)
            values.push_back(dest.at(x, 0, 0));
        return values;
    };
    EXPECT_EQ(row(1), (std::vector<int>{10, 10, 10, 20, 20, 30, 30, 40}));
    EXPECT_EQ(row(4), (std::vector<int>{10, 10, 10, 10, 10, 20, 20, 30}));
}

TEST(TransformMapper, CornersOutsideTheDestinationAreClippedAndReadsHeldInTheSource)
{
    // Views in both scan directions; the quadrilateral overhangs every side, and its
    // texture coordinates run past the source's last column and row.
    for (bool bottomUp : {false, true}) {
        Raster dest(16, 12, 0, bottomUp);
        Raster source(5, 5, 200, bottomUp);
        const POINT3D quad[5] = {vertex(30, 25, -150, 9, 9), vertex(-9, 20, -150, -3, 9), vertex(-6, -8, -150, -3, -3),
                                 vertex(24, -5, -150, 9, -3), vertex(30, 25, -150, 9, 9)};
        CTransformMapper::TextureMapTriangle_div_fl_fl(dest.view(), &quad[0], source.view());
        CTransformMapper::TextureMapTriangle_div_fl_fl(dest.view(), &quad[2], source.view());
        EXPECT_TRUE(dest.guardsIntact()) << "wrote outside the destination";
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(dest.at(x, y), 200) << x << "," << y << " bottomUp " << bottomUp;
    }
}

TEST(TransformMapper, DegenerateAndHostileTrianglesStayInside)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const POINT3D table[][3] = {
        {vertex(0, 0, 0), vertex(10, 0, 1), vertex(0, 10, 1)},               // depth 0
        {vertex(0, 0, 1e-300), vertex(10, 0, 1), vertex(0, 10, 1)},          // all but 0
        {vertex(nan, 0), vertex(10, 0), vertex(0, 10)},                      // not a number
        {vertex(0, 0), vertex(inf, 5), vertex(0, 10)},                       // infinite
        {vertex(0, 0, 1, nan, nan), vertex(10, 0), vertex(0, 10, 1, inf, 0)}, // texture junk
        {vertex(-1e9, -1e9), vertex(1e9, 4), vertex(3, 1e9)},                // huge
        {vertex(-1e6, -1e6), vertex(1e6, 4), vertex(3, 1e6)},                // large, covering
        {vertex(0, 0.4), vertex(10, 0.6), vertex(5, 0.5)},                   // thinner than a row
        {vertex(2, 2), vertex(2, 2), vertex(2, 2)},                          // a point
        {vertex(0, 0, 1, 1e30, -1e30), vertex(8, 1e-7, 1), vertex(0, 8, 1)}, // steep and far
    };
    for (const auto& tri : table) {
        Raster dest(12, 12, 0);
        Raster source(3, 3, 99);
        CTransformMapper::TextureMapTriangle_div_fl_fl(dest.view(), tri, source.view());
        EXPECT_TRUE(dest.guardsIntact());
    }

    // Random triangles around a small raster, depths of either sign, texture coordinates
    // anywhere.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> position(-40, 60), depth(-3, 3), texture(-20, 30);
    Raster dest(20, 20, 0, true);
    Raster source(7, 5, 1);
    for (int i = 0; i < 3000; ++i) {
        POINT3D tri[3];
        for (auto& p : tri)
            p = vertex(i % 3 ? std::round(position(random)) : position(random), position(random), depth(random),
                       texture(random), texture(random));
        CTransformMapper::TextureMapTriangle_div_fl_fl(dest.view(), tri, source.view());
    }
    EXPECT_TRUE(dest.guardsIntact());

    // Views with nothing in them draw nothing.
    const POINT3D tri[3] = {vertex(0, 0), vertex(10, 0), vertex(0, 10)};
    Raster source2(3, 3, 9);
    dib_info empty;
    CTransformMapper::TextureMapTriangle_div_fl_fl(empty, tri, source2.view());
    Raster dest2(4, 4, 0);
    CTransformMapper::TextureMapTriangle_div_fl_fl(dest2.view(), tri, empty);
    EXPECT_EQ(dest2.at(0, 0), 0);
}

} // namespace
