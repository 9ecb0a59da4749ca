#pragma once
// How a bitmap button is drawn, as the user sees it: its picture against the plain look of a
// twin button of the same title, type, enabled flag and state, so that a highlighted look
// (the alternate strip) shows as a plain difference.
#include "FOLuBitmapButton.h"

#include <QColor>
#include <QImage>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

namespace DrawnLook {

// The share of pixels (0 to 1) in which two pictures of one size differ plainly; 1 when
// their sizes differ.
inline double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage p = a.convertToFormat(QImage::Format_RGB32), q = b.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb u = p.pixel(x, y), v = q.pixel(x, y);
            const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)), std::abs(qBlue(u) - qBlue(v))});
            differing += d > 40 ? 1 : 0;
        }
    return double(differing) / (p.width() * p.height());
}

// The button's plain look: a twin with its title, type, palette, enabled flag and state.
inline QImage plainLook(const FOLuBitmapButton& button)
{
    FOLuBitmapButton twin(button.title());
    // The background the button shows through its rounded corners: its window's colour,
    // which the twin, a window of its own, takes as its own.
    QPalette palette = twin.palette();
    palette.setColor(QPalette::Window, button.palette().color(QPalette::Window));
    twin.setPalette(palette);
    twin.setButtonType(button.buttonType());
    twin.setState(button.state());
    twin.setEnabled(button.isEnabled());
    twin.resize(button.size());
    return twin.grab().toImage();
}

// Marked: a good part of the face differs from the plain look; plain: next to nothing does.
inline bool marked(const QImage& drawn, const FOLuBitmapButton& button) { return differingShare(drawn, plainLook(button)) > 0.15; }
inline bool plain(const QImage& drawn, const FOLuBitmapButton& button) { return differingShare(drawn, plainLook(button)) < 0.03; }

} // namespace DrawnLook
