#pragma once
// The fill dialog's six gradients as every picture of them must show them: where a point of
// a w x h picture lies between the first colour (0) and the second (1), with y downward as
// the page shows it. "Vertical" runs along the 0 degree axis, left to right; "Horizontal"
// along 90 degrees, from the top edge (least y) to the bottom; the diagonals at 54 and 134
// degrees; "From Corners" has the second colour in the middle, "From Center" the first.
#include <QColor>
#include <QImage>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <string>

struct GradientDirection {
    const char* item;  // the list item
    int listIndex;
    int fillMode;  // GradientFillMode
    double angle;  // degrees, for the axial ones; negative for the rectangle ones
    bool secondInTheMiddle;

    // 0 at the first colour, 1 at the second, at (x, y) of the rectangle.
    double share(const QRectF& r, double x, double y) const
    {
        const double cx = r.center().x(), cy = r.center().y();
        if (angle < 0) {
            const double edge = std::max(std::abs(x - cx) / (r.width() / 2), std::abs(y - cy) / (r.height() / 2));
            return std::clamp(secondInTheMiddle ? 1 - edge : edge, 0.0, 1.0);
        }
        const double a = angle * M_PI / 180, u = std::cos(a), v = std::sin(a);
        const double length = r.width() * std::abs(u) + r.height() * std::abs(v);
        return std::clamp(((x - cx) * u + (y - cy) * v) / length + 0.5, 0.0, 1.0);
    }
};

inline const GradientDirection kGradientDirections[] = {
    {"Vertical", 0, 9002, 0, false},           {"Horizontal", 1, 9001, 90, false},
    {"Forward Diagonal", 2, 9003, 54, false},  {"Backward Diagonal", 3, 9004, 134, false},
    {"From Corners", 4, 9006, -1, true},       {"From Center", 5, 9005, -1, false},
};

// Where a red-to-blue pixel lies between red (0) and blue (1).
inline double redToBlueShare(QRgb pixel)
{
    const int red = qRed(pixel), blue = qBlue(pixel);
    return red + blue > 0 ? double(blue) / (red + blue) : 0.5;
}

// The largest difference between what the picture shows in the rectangle (in its pixels)
// and what the direction calls for, over a 7 x 7 grid kept off the edges; where it is, in
// `at`.
inline double worstGradientShare(const QImage& picture, const QRectF& r, const GradientDirection& d,
                                 std::string& at)
{
    double worst = 0;
    for (int j = 1; j <= 7; ++j)
        for (int i = 1; i <= 7; ++i) {
            const double x = r.left() + r.width() * (0.05 + 0.9 * (i - 1) / 6.0);
            const double y = r.top() + r.height() * (0.05 + 0.9 * (j - 1) / 6.0);
            const double shown = redToBlueShare(picture.pixel(int(x), int(y)));
            const double wanted = d.share(r, x, y);
            if (std::abs(shown - wanted) > worst) {
                worst = std::abs(shown - wanted);
                at = "(" + std::to_string(i) + ", " + std::to_string(j) + ") shows " + std::to_string(shown) +
                     ", wants " + std::to_string(wanted);
            }
        }
    return worst;
}
