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

std::vector<QRect> tileFrames(int n, const QRect& v, int t)
{
    std::vector<QRect> frames;
    if (n <= 0)
        return frames;
    const int c = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
    const int k = n / c;
    const int left = v.x() + kColumn;
    const int columnWidth = (v.width() - kColumn) / k;
    const int h = v.height() - t;
    const int r = n % c;
    for (int column = 0; column < k; ++column) {
        const int m = column < k - r ? c : c + 1;
        const int height = h / m;
        for (int i = 0; i < m; ++i)
            frames.emplace_back(left + column * columnWidth, v.y() + t + i * height, columnWidth, height);
    }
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
