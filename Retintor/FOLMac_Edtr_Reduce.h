#pragma once
#include "CxImage.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

// A reduced, upright copy of a picture for showing it, made in one pass: each factor x
// factor block of pixels is averaged into one (the last incomplete blocks are left out),
// as Format_RGB32. `upsideDown`: the picture's rows run from its bottom (a view of a
// bitmap's rows). Pictures of formats other than RGB888 and the 32-bit RGBA and RGB ones
// are scaled by Qt. Null for a factor below 2 or a null picture.
QImage FOLEdtrReducedPicture(const QImage& picture, int factor, bool upsideDown);

// The largest whole factor that keeps a reduced copy of `picture` at least `shown` large.
int FOLEdtrReductionFor(QSize picture, QSize shown);

// The same reduced copy made from a photo's rows while they are decoded, at the largest
// factor that keeps it at least as large as the photo fitted into `box`: the rows are read
// while they are still in the cache, instead of in a pass of their own afterwards.
class FOLEdtrReducingRows : public CxRowWatcher {
public:
    explicit FOLEdtrReducingRows(QSize box);
    bool begin(uint32_t width, uint32_t height, bool rgbOrder) override;
    void row(const uint8_t* pixels, uint32_t y) override;
    // The copy, and its factor; null unless every row it needs came.
    QImage take(int* factor = nullptr);

private:
    QSize m_box;
    QImage m_copy;
    std::vector<uint16_t> m_sums;
    int m_factor = 0;
    int m_red = 0, m_blue = 2;
    int m_rowsDone = 0;
};
