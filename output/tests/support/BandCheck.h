#pragma once
// Whether a thick outline's band is whole in a printed page: every pixel whose distance to
// the outlined shape lies within the band's width is the band's colour. The shape is where
// the photo is more than half seen, read from a picture of it.
#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace BandCheck {

// The squared distance of every pixel (row by row) to the nearest pixel where `in` holds,
// exact, as two passes of the lower envelope of parabolas.
inline std::vector<double> squaredDistances(int width, int height, const std::function<bool(int, int)>& in)
{
    const double far = double(width) * width + double(height) * height + 1;
    std::vector<double> d(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            d[size_t(y) * size_t(width) + size_t(x)] = in(x, y) ? 0 : far;
    const int n = std::max(width, height);
    std::vector<double> f(size_t(n) + 1), z(size_t(n) + 1), out(size_t(n) + 1);
    std::vector<int> v(size_t(n) + 1);
    // One line of the picture: f sampled at 0..count-1 into out.
    auto line = [&](int count) {
        int k = 0;
        v[0] = 0;
        z[0] = -std::numeric_limits<double>::infinity();
        z[1] = std::numeric_limits<double>::infinity();
        for (int q = 1; q < count; ++q) {
            auto meet = [&](int p) {
                return ((f[size_t(q)] + double(q) * q) - (f[size_t(p)] + double(p) * p)) / (2.0 * (q - p));
            };
            double s = meet(v[size_t(k)]);
            while (s <= z[size_t(k)])
                s = meet(v[size_t(--k)]);
            ++k;
            v[size_t(k)] = q;
            z[size_t(k)] = s;
            z[size_t(k) + 1] = std::numeric_limits<double>::infinity();
        }
        k = 0;
        for (int q = 0; q < count; ++q) {
            while (z[size_t(k) + 1] < q)
                ++k;
            const double t = q - v[size_t(k)];
            out[size_t(q)] = t * t + f[size_t(v[size_t(k)])];
        }
    };
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            f[size_t(y)] = d[size_t(y) * size_t(width) + size_t(x)];
        line(height);
        for (int y = 0; y < height; ++y)
            d[size_t(y) * size_t(width) + size_t(x)] = out[size_t(y)];
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            f[size_t(x)] = d[size_t(y) * size_t(width) + size_t(x)];
        line(width);
        for (int x = 0; x < width; ++x)
            d[size_t(y) * size_t(width) + size_t(x)] = out[size_t(x)];
    }
    return d;
}

// The shape `in` answers, with what it encloses (a mark printed over the photo): every pixel
// that cannot be reached from the picture's edge without crossing it. Row by row, 1 inside.
inline std::vector<char> withWhatItEncloses(int width, int height, const std::function<bool(int, int)>& in)
{
    std::vector<char> outside(size_t(width) * size_t(height), 0);
    std::vector<QPoint> stack;
    auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        char& seen = outside[size_t(y) * size_t(width) + size_t(x)];
        if (seen || in(x, y))
            return;
        seen = 1;
        stack.push_back(QPoint(x, y));
    };
    for (int x = 0; x < width; ++x)
        reach(x, 0), reach(x, height - 1);
    for (int y = 0; y < height; ++y)
        reach(0, y), reach(width - 1, y);
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        reach(p.x() + 1, p.y()), reach(p.x() - 1, p.y()), reach(p.x(), p.y() + 1), reach(p.x(), p.y() - 1);
    }
    for (char& c : outside)
        c = !c;
    return outside;
}

enum class Band { Outside, Inside, Centre };

// A pixel of a black band, a little lighter or bluer where it meets the photo.
inline bool isBlack(QRgb pixel) { return qGray(pixel) < 64 && qBlue(pixel) < 128; }

struct Gaps {
    long required = 0;  // pixels that must be the band's
    long missing = 0;   // of those, pixels of another colour
    QPoint first{-1, -1};
    // The band's colour farthest outside the shape, and where: a nick standing out of the
    // band's outer edge lies further than the band's width.
    double farthest = 0;
    QPoint farthestAt{-1, -1};
};

// Checks the band of `thickness` pixels that `band` lays along the edge of `shape` (the
// photo more than half seen), `slack` pixels kept off either edge of it: there a soft edge,
// the smoothing of the edge and the tracing of the mask may differ by a pixel or two.
inline Gaps gapsInBand(const QImage& image, const std::function<bool(int, int)>& shape, Band band, int thickness,
                       double slack, const std::function<bool(QRgb)>& bandColoured)
{
    const int w = image.width(), h = image.height();
    const std::vector<double> toShape = squaredDistances(w, h, shape);
    const std::vector<double> toOutside = squaredDistances(w, h, [&](int x, int y) { return !shape(x, y); });
    // The pixel's distance from the edge, positive outside the shape and negative inside;
    // between pixel centres, half a pixel either side of the edge.
    auto edgeDistance = [&](size_t i) {
        return toShape[i] > 0 ? std::sqrt(toShape[i]) - 0.5 : 0.5 - std::sqrt(toOutside[i]);
    };
    double from = 0, to = 0;
    switch (band) {
    case Band::Outside:
        from = 0, to = thickness;
        break;
    case Band::Inside:
        from = -thickness, to = 0;
        break;
    case Band::Centre:
        from = -thickness / 2.0, to = thickness / 2.0;
        break;
    }
    Gaps gaps;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = edgeDistance(size_t(y) * size_t(w) + size_t(x));
            if (d > gaps.farthest && bandColoured(image.pixel(x, y))) {
                gaps.farthest = d;
                gaps.farthestAt = QPoint(x, y);
            }
            if (d < from + slack || d > to - slack)
                continue;
            ++gaps.required;
            if (!bandColoured(image.pixel(x, y)) && gaps.missing++ == 0)
                gaps.first = QPoint(x, y);
        }
    return gaps;
}

} // namespace BandCheck
