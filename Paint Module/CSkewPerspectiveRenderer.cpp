#include "CSkewPerspectiveRenderer.h"

#include "CSkewPerspective.h"
#include "CTransformMapper.h"
#include "FOLMacCMBitmap.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr double kViewLength = 3750;  // camera distance from the object's centre
constexpr double kViewDistance = 25;  // distance of the projection plane
constexpr double kPi = 3.14159265358979323846;

// A float truncated toward zero into an int32, 0 for what does not fit (a size that is not
// a number or beyond any bitmap).
int32_t truncatedSize(float value)
{
    return value >= 0 && value < 2147483520.0f ? static_cast<int32_t>(value) : 0;
}

// Four planes of one raster, byte i of every pixel in plane i, rows in the bitmap's order
// (the bottom row of the picture first), so that row 0 of a view is the bottom row.
struct Planes {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> plane[4];

    bool allocate(int w, int h)
    {
        width = w;
        height = h;
        const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h);
        try {
            for (auto& p : plane)
                p.assign(size, 0);
        } catch (const std::bad_alloc&) {
            for (auto& p : plane)
                std::vector<uint8_t>().swap(p);
            return false;
        }
        return true;
    }

    dib_info view()
    {
        dib_info info;
        info.pRArray = plane[0].data();
        info.pGArray = plane[1].data();
        info.pBArray = plane[2].data();
        info.pAArray = plane[3].data();
        info.Width = width;
        info.Height = height;
        info.DeltaScan = width;
        return info;
    }
};

// Splits a 24- or 32-bit bitmap into planes; a picture without alpha is opaque.
void constructPlanesFromBitmap(const BitmapImageRep& bitmap, Planes& planes)
{
    const int samples = bitmap.samplesPerPixel();
    const uint8_t* data = bitmap.bitmapData();
    for (int y = 0; y < planes.height; ++y) {
        const uint8_t* pixel = data + static_cast<size_t>(y) * bitmap.bytesPerRow();
        const size_t row = static_cast<size_t>(y) * planes.width;
        for (int x = 0; x < planes.width; ++x, pixel += samples) {
            for (int i = 0; i < 3; ++i)
                planes.plane[i][row + x] = pixel[i];
            planes.plane[3][row + x] = samples > 3 ? pixel[3] : 255;
        }
    }
}

// Writes the planes into a 32-bit bitmap at (ox, oy) counted in its rows' order, clipped.
void constructBitmapFromPlanes(const Planes& planes, BitmapImageRep& bitmap, int ox, int oy)
{
    uint8_t* data = bitmap.bitmapData();
    for (int y = 0; y < planes.height; ++y) {
        const int ty = y + oy;
        if (ty < 0 || ty >= bitmap.pixelsHigh())
            continue;
        uint8_t* out = data + static_cast<size_t>(ty) * bitmap.bytesPerRow();
        const size_t row = static_cast<size_t>(y) * planes.width;
        for (int x = 0; x < planes.width; ++x) {
            const int tx = x + ox;
            if (tx < 0 || tx >= bitmap.pixelsWide())
                continue;
            for (int i = 0; i < 4; ++i)
                out[tx * 4 + i] = planes.plane[i][row + x];
        }
    }
}

// A W x H 32-bit bitmap of transparent white (nothing, when the source's colours carry its
// alpha) with the source's resolution and form.
std::shared_ptr<FOLMacCMBitmap> transparentCanvas(const FOLMacCMBitmap& source, uint8_t white)
{
    auto canvas = std::make_shared<FOLMacCMBitmap>();
    const int w = source.pixelsWide(), h = source.pixelsHigh();
    if (!canvas->createBitmapImageRep(nullptr, w, h, 8, 4, true, w * 4, 32))
        return nullptr;
    uint8_t* data = canvas->bitmapData();
    for (int y = 0; y < h; ++y) {
        uint8_t* pixel = data + static_cast<size_t>(y) * canvas->bytesPerRow();
        for (int x = 0; x < w; ++x, pixel += 4) {
            pixel[0] = pixel[1] = pixel[2] = white;
            pixel[3] = 0;
        }
    }
    canvas->setPremultiplied(source.isPremultiplied());
    canvas->setXDpi(source.getXDpi());
    canvas->setYDpi(source.getYDpi());
    canvas->setSize(source.sizeWidth(), source.sizeHeight());
    return canvas;
}

} // namespace

int CSkewPerspectiveRenderer::renderedDeltaX(int iDeltaX)
{
    return iDeltaX == 45 ? 44 : iDeltaX == -45 ? -44 : iDeltaX;
}

std::array<point_4, 5> CSkewPerspectiveRenderer::projectCorners(int iDeltaX, int iDeltaY, int w0, int h0)
{
    const int w2 = w0 / 2, h2 = h0 / 2;
    const point_4 corners[5] = {{-1.0 * w2, 1.0 * h2, 0, 1},
                                {1.0 * w2, 1.0 * h2, 0, 1},
                                {1.0 * w2, -1.0 * h2, 0, 1},
                                {-1.0 * w2, -1.0 * h2, 0, 1},
                                {-1.0 * w2, 1.0 * h2, 0, 1}};
    const double ax = iDeltaX / 360.0 * kPi * 2;
    const double ay = iDeltaY / 360.0 * kPi * 2;

    // The camera starts at rest and turns about its up axis, then about its right axis.
    vector_4 view(0, 0, -1, 0), up(0, 1, 0, 0), right(1, 0, 0, 0);
    up.Normalize();
    matrix_4x4 turn;
    turn.InitWith(up, ax);
    right = turn * right;
    view = turn * view;
    right.Normalize();
    turn.InitWith(right, -ay);
    up = turn * up;
    view = turn * view;

    const point_4 eye(-view.GetX() * kViewLength, -view.GetY() * kViewLength, -view.GetZ() * kViewLength, 1);
    matrix_4x4 camera;
    camera.InitWith(eye, right, up, view);
    SetViewDistance(camera, kViewDistance);
    // At the object's plane the perspective divides by 3750 / 25 = 150; the scale undoes it.
    camera.ConcatenateXScale(150);
    camera.ConcatenateYScale(-150);
    camera.ConcatenateXTranslation(w0 * 0.5);
    camera.ConcatenateYTranslation(h0 * 0.5);

    std::array<point_4, 5> projected;
    for (int i = 0; i < 5; ++i) {
        const point_4 s = camera * corners[i];
        projected[i] = point_4(s.GetX() / s.GetW(), s.GetY() / s.GetW(), s.GetZ() / s.GetW(), s.GetW());
    }
    return projected;
}

FOLBitmapPtr CSkewPerspectiveRenderer::applySkewPerspective(CSkewPerspective& record, const FOLBitmapPtr& bitmap,
                                                            const FOLRect& position, const FOLRect& /*baseRect*/,
                                                            std::optional<QPainterPath>& path,
                                                            bool /*textOutline*/, bool photoOutline) const
{
    if (record.checkForNullity() || !bitmap || bitmap->isEmpty() || bitmap->bitsPerSample() != 8 ||
        (bitmap->samplesPerPixel() != 3 && bitmap->samplesPerPixel() != 4))
        return nullptr;
    const int W = bitmap->pixelsWide(), H = bitmap->pixelsHigh();

    // The reference size is the object's size now, at every render: a size kept from an
    // earlier one would warp a resized object otherwise than its copies (the export's, a
    // reopened page's) warp it. An object less than a pixel wide or high has no picture to
    // turn, and keeps its bitmap.
    record.m_OldMPosWidth = truncatedSize(position.size.width);
    record.m_OldMPosHeight = truncatedSize(position.size.height);
    // The corners sit at the integer halves of the reference size, so an object less
    // than two pixels wide or high would collapse to a line: it keeps its bitmap.
    const int w0 = record.m_OldMPosWidth, h0 = record.m_OldMPosHeight;
    if (w0 / 2 <= 0 || h0 / 2 <= 0)
        return nullptr;

    const std::array<point_4, 5> screen =
        projectCorners(renderedDeltaX(record.getDeltaX()), record.getDeltaY(), w0, h0);
    // A corner at or behind the eye has no picture (the object is larger than the camera's
    // distance); the object keeps its bitmap rather than draw garbage.
    for (const point_4& p : screen)
        if (!(p.GetW() < 0) || !std::isfinite(p.GetX()) || !std::isfinite(p.GetY()))
            return nullptr;

    // setup_fl_fl: the projected corners become the mapper's vertices.
    mapper_entry map;
    for (int i = 0; i < 5; ++i) {
        auto& v = map.aVertices[i].P3D_fl_fl;
        v.X = screen[i].GetX();
        v.Y = screen[i].GetY();
        v.Z = screen[i].GetW();
    }

    const uint8_t white = bitmap->isPremultiplied() ? 0 : 255;
    auto canvas = transparentCanvas(*bitmap, white);
    if (!canvas)
        return nullptr;
    // An object seen edge-on or from behind covers no pixel: it shows nothing, and has
    // no outline.
    auto nothingToSee = [&]() {
        if (photoOutline)
            path.reset();
        return canvas;
    };
    double area = 0;
    for (int i = 0; i < 4; ++i)
        area += screen[i].GetX() * screen[i + 1].GetY() - screen[i + 1].GetX() * screen[i].GetY();
    if (!(area > 0))
        return nothingToSee();

    // Bounds of the quadrilateral, moved to the origin.
    float minX = static_cast<float>(map.aVertices[0].P3D_fl_fl.X), maxX = minX;
    float minY = static_cast<float>(map.aVertices[0].P3D_fl_fl.Y), maxY = minY;
    for (int i = 1; i < 4; ++i) {
        const float x = static_cast<float>(map.aVertices[i].P3D_fl_fl.X);
        const float y = static_cast<float>(map.aVertices[i].P3D_fl_fl.Y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    for (auto& vertex : map.aVertices) {
        vertex.P3D_fl_fl.X -= minX;
        vertex.P3D_fl_fl.Y -= minY;
    }

    uint64_t SX = static_cast<uint64_t>(truncatedSize(maxX - minX));
    uint64_t SY = static_cast<uint64_t>(truncatedSize(maxY - minY));
    if (SX == 0 || SY == 0)
        return nothingToSee();
    // The quadrilateral at the bitmap's scale (64 bits: the product may pass 32).
    const uint64_t RX = SX * static_cast<uint64_t>(W) / static_cast<uint64_t>(w0);
    const uint64_t RY = SY * static_cast<uint64_t>(H) / static_cast<uint64_t>(h0);
    if (RX == 0 || RY == 0)
        return nothingToSee();
    for (auto& vertex : map.aVertices) {
        vertex.P3D_fl_fl.X = static_cast<double>(RX) * vertex.P3D_fl_fl.X / static_cast<double>(SX);
        vertex.P3D_fl_fl.Y = static_cast<double>(RY) * vertex.P3D_fl_fl.Y / static_cast<double>(SY);
    }

    // The largest box of the warped picture's proportions inside the bitmap.
    FOLSize fitted{static_cast<float>(W), static_cast<float>(H)};
    FOLPoint remainder;
    CSkewPerspective::persistRatio(FOLSize{static_cast<float>(RX), static_cast<float>(RY)}, fitted, remainder);
    SX = static_cast<uint64_t>(truncatedSize(fitted.width));
    SY = static_cast<uint64_t>(truncatedSize(fitted.height));
    if (SX == 0 || SY == 0)
        return nothingToSee();
    for (auto& vertex : map.aVertices) {
        vertex.P3D_fl_fl.X = std::abs(static_cast<int>(std::floor(static_cast<double>(SX) * vertex.P3D_fl_fl.X /
                                                                  static_cast<double>(RX))));
        vertex.P3D_fl_fl.Y = std::abs(static_cast<int>(std::floor(static_cast<double>(SY) * vertex.P3D_fl_fl.Y /
                                                                  static_cast<double>(RY))));
    }

    Planes destination, source;
    if (!destination.allocate(static_cast<int>(SX), static_cast<int>(SY)) || !source.allocate(W, H))
        return nullptr;
    constructPlanesFromBitmap(*bitmap, source);
    for (int i = 0; i < 3; ++i)
        std::memset(destination.plane[i].data(), white, destination.plane[i].size());

    // init_fl_fl: the picture's corners, in the order of the scene's corners.
    const double u[5] = {W - 1.0, 0, 0, W - 1.0, W - 1.0};
    const double v[5] = {H - 1.0, H - 1.0, 0, 0, H - 1.0};
    for (int i = 0; i < 5; ++i) {
        map.aVertices[i].P3D_fl_fl.U = u[i];
        map.aVertices[i].P3D_fl_fl.V = v[i];
    }

    // textureMap: the two triangles share the diagonal from corner 0 to corner 2.
    const dib_info texture = source.view();
    const dib_info buffer = destination.view();
    CTransformMapper::TextureMapTriangle_div_fl_fl(buffer, &map.aVertices[0], texture);
    CTransformMapper::TextureMapTriangle_div_fl_fl(buffer, &map.aVertices[2], texture);

    // Centred in the bitmap, on whole pixels so that the warped picture is copied as is.
    FOLSize placed{static_cast<float>(W), static_cast<float>(H)};
    CSkewPerspective::persistRatio(FOLSize{static_cast<float>(SX), static_cast<float>(SY)}, placed, remainder);
    const float ox = (static_cast<float>(W) - placed.width) * 0.5f;
    const float oy = (static_cast<float>(H) - placed.height) * 0.5f;
    const int oxPixels = static_cast<int>(std::lround(ox));
    const int oyPixels = static_cast<int>(std::lround(oy));
    constructBitmapFromPlanes(destination, *canvas, oxPixels, oyPixels);

    // The outline of a photo follows the turned picture: the corners counted from the
    // canvas's top-left corner, as the page view shows it (the planes count from its
    // bottom row).
    if (photoOutline) {
        QPainterPath quad;
        auto corner = [&](int i) {
            const auto& p = map.aVertices[i].P3D_fl_fl;
            return QPointF(p.X + oxPixels, H - (p.Y + oyPixels));
        };
        quad.moveTo(corner(0));
        for (int i = 1; i < 4; ++i)
            quad.lineTo(corner(i));
        quad.closeSubpath();
        path = quad;
    }
    return canvas;
}
