#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>

// Compares a picture with the golden one kept in tests/data: at most maxOffShare of the
// pixels may differ by more than tolerance in a channel (text is rendered by the system's
// font engine, so a few edge pixels may move). FOL_UPDATE_GOLDEN=1 writes the picture
// instead, after printing how far it is from the previous one.
inline void ExpectNearGolden(const QImage& actual, const char* name, int tolerance = 24, double maxOffShare = 0.01)
{
    const QString path = QString(FOL_TEST_SOURCE_DIR "/data/") + name;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage golden(path);
    const bool update = std::getenv("FOL_UPDATE_GOLDEN") != nullptr;
    if (!update)
        ASSERT_FALSE(golden.isNull()) << name;
    long off = 0;
    if (!golden.isNull() && golden.size() == a.size()) {
        const QImage g = golden.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = g.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                    std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                    ++off;
            }
    } else {
        off = static_cast<long>(a.width()) * a.height();
    }
    if (update) {
        std::fprintf(stderr, "%s: %ld pixels differ from the previous picture\n", name, off);
        ASSERT_TRUE(actual.save(path, "PNG"));
        return;
    }
    ASSERT_EQ(golden.size(), a.size()) << name;
    EXPECT_LE(off, static_cast<long>(a.width() * a.height() * maxOffShare)) << name << ": " << off << " pixels differ";
}
