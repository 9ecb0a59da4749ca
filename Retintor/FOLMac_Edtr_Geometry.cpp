#include "FOLMac_Edtr_Geometry.h"

#include <algorithm>
#include <cmath>

namespace FOLMac_Edtr_Geometry {

namespace {
// The background window's column of pages and navigation buttons, below its menu bar: the
// photo windows lie right of it, so the menus and the pages stay within reach.
constexpr int kColumn = 310;
} // namespace

float graphicZoomIn(float f) { return f * 100 < 1600 ? f * kZoomStep : f; }
float graphicZoomOut(float f) { return f * 100 > 10 ? f / kZoomStep : f; }
float sideZoomIn(float f) { return f * 100 < 300 ? f * kZoomStep : f; }
float sideZoomOut(float f) { return f * 100 > 10 ? f / kZoomStep : f; }

int zoomPercent(float factor) { return std::clamp(static_cast<int>(std::lround(factor * 100.0)), 10, 1600); }

float fitFactor(QSizeF image, QSizeF area)
{
    if (image.width() <= 0 || image.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return 1.0f;
    const double ratio = image.height() / image.width();
    const double areaRatio = area.height() / area.width();
    double width = area.width();
    if (ratio > areaRatio)
        width = std::trunc(area.height() / ratio) - 10;
    return static_cast<float>(std::max(1.0, width) / image.width());
}

QRect toolbarFrame(const QRect& v, int t) { return {v.x(), v.y(), v.width(), t}; }
QRect backgroundFrame(const QRect& v, int t) { return {v.x(), v.y() + t, v.width(), v.height() - t}; }
QRect photoWindowFrame(const QRect& v, int t) { return {v.x() + kColumn, v.y() + t, v.width() - kColumn, v.height() - t - 40}; }
QRect zoomedFrame(const QRect& v, int t) { return {v.x() + kColumn, v.y() + t, v.width() - kColumn, v.height() - t}; }

std::vector<QRect> tileFrames(int n, const QRect& v, int t, QSize least)
{
    std::vector<QRect> frames;
    if (n <= 0)
        return frames;
    const int left = v.x() + kColumn;
    const int width = v.width() - kColumn;
    const int h = v.height() - t;
    // k columns of `base` windows, the last `taller` columns one window more.
    int base = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
    int k = n / base;
    int taller = n % base;
    int tiled = n;
    if (!least.isEmpty() && (width / k < least.width() || h / (taller > 0 ? base + 1 : base) < least.height())) {
        // Too many for the screen: as many columns and rows as keep each window at its least
        // frame, filled as evenly as they go; the windows beyond them cascade.
        const int columnsFit = std::max(1, width / least.width());
        const int rowsFit = std::max(1, h / least.height());
        tiled = std::min(n, columnsFit * rowsFit);
        k = std::min({columnsFit, tiled, std::max(k, (tiled + rowsFit - 1) / rowsFit)});
        base = tiled / k;
        taller = tiled % k;
    }
    const int columnWidth = width / k;
    for (int column = 0; column < k; ++column) {
        const int m = column < k - taller ? base : base + 1;
        const int height = h / m;
        // Each column fills from the bottom up.
        for (int i = 0; i < m; ++i)
            frames.emplace_back(left + column * columnWidth, v.y() + t + (m - 1 - i) * height, columnWidth, height);
    }
    for (const QRect& f : cascadeFrames(n - tiled, v, t))
        frames.push_back(f);
    return frames;
}

std::vector<QRect> cascadeFrames(int n, const QRect& v, int t)
{
    std::vector<QRect> frames;
    const int width = v.width() - kColumn - 176;
    const int height = v.height() - t - 154;
    for (int i = 0; i < n; ++i) {
        const int g = i % 8;
        frames.emplace_back(v.x() + kColumn + 22 * g, v.y() + t + 22 * g, width, height);
    }
    return frames;
}

} // namespace FOLMac_Edtr_Geometry
