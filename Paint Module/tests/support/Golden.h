#pragma once
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// How a picture may differ from its golden file: pixels with a channel further off than
// `level` count as different, and at most `share` of all pixels may be.
struct GoldenTolerance {
    int level = 3;
    double share = 0.0;
};

// What differs between two pictures of one size, compared premultiplied so that the colour
// of fully transparent pixels does not count.
struct GoldenDifference {
    int pixels = 0;   // beyond the tolerance's level
    int worst = 0;    // largest channel difference
    int x = -1, y = -1;  // the first pixel beyond the level

    std::string describe() const
    {
        return std::to_string(pixels) + " pixels differ, by up to " + std::to_string(worst)
            + (x >= 0 ? ", first at (" + std::to_string(x) + ", " + std::to_string(y) + ")" : std::string());
    }
};

inline GoldenDifference compareWithGolden(const QImage& actual, const QImage& golden, int level)
{
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage g = golden.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    GoldenDifference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = g.pixel(x, y);
            const int off = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            d.worst = std::max(d.worst, off);
            if (off > level && d.pixels++ == 0) {
                d.x = x;
                d.y = y;
            }
        }
    }
    return d;
}

// Compares the picture with tests/data/<name>. With FOL_UPDATE_GOLDEN=1 the file is
// refreshed, but only after comparing with the one it would replace: an unchanged picture
// leaves the file alone, and a changed or new one is written and reported as a failure
// saying what changed, so that a refresh never lets a different picture in unseen. Look
// at the new file before committing it.
inline void expectGolden(const QImage& actual, const char* name, GoldenTolerance tolerance = {})
{
    const QString path = QStringLiteral(FOL_TEST_SOURCE_DIR "/data/") + QString::fromUtf8(name);
    const QImage golden(path);
    const bool sameSize = !golden.isNull() && golden.size() == actual.size();
    const GoldenDifference d = sameSize ? compareWithGolden(actual, golden, tolerance.level) : GoldenDifference{};
    const bool matches = sameSize && d.pixels <= tolerance.share * actual.width() * actual.height();
    if (std::getenv("FOL_UPDATE_GOLDEN")) {
        if (matches)
            return;
        ASSERT_TRUE(actual.save(path, "PNG")) << name;
        ADD_FAILURE() << name << " rewritten: "
                      << (golden.isNull() ? std::string("there was none")
                          : !sameSize     ? std::string("the size changed")
                                          : d.describe())
                      << "; look at it before committing it";
        return;
    }
    ASSERT_FALSE(golden.isNull()) << name;
    ASSERT_EQ(golden.size(), actual.size()) << name;
    EXPECT_TRUE(matches) << name << ": " << d.describe();
}
