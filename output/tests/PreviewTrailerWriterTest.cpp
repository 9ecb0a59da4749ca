// The page preview block written after a page's XML: its bytes, its page header, and the
// image layer's trailer reader accepting what is written.
#include "support/OutputFixtures.h"

#include "CxImage.h"
#include "FOLPagePreviewTrailer.h"

#include <QFile>

#include <cstring>

namespace {

// Builds the value from the highest byte down, so it doesn't depend on the host's byte order: 2C
// 01 00 00 gives 0, 0, 1, then 1 * 256 + 44 = 300. The caller must make sure that four bytes exist
// from `at`.
uint32_t le32(const QByteArray& b, qsizetype at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + i]);
    return v;
}

uint16_t le16(const QByteArray& b, qsizetype at)
{
    // Both bytes go through uint8_t first, since a signed char of 0x80 or more would spread its
    // sign bits over the other byte. The shift binds tighter than the `|`.
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// 100 x 100 with a red top-left corner and a blue right edge: a turn, a mirror or a
// colour swap shows.
QImage markedThumbnail()
{
    QImage image(100, 100, QImage::Format_RGB888);
    image.fill(QColor(200, 200, 200));
    // The red patch is 30 wide and 20 high, the blue edge covers columns 90 to 99 over the full
    // height, and column 50 stays grey from top to bottom.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (x < 30 && y < 20)
                image.setPixelColor(x, y, Qt::red);
            else if (x >= 90)
                image.setPixelColor(x, y, Qt::blue);
    return image;
}

// What a thumbnail list shows for a page file: the image layer's trailer reader.
QImage readPreview(const std::string& file)
{
    CxImage image(file.c_str(), CXIMAGE_FORMAT_UNKNOWN, true, false);
    std::unique_ptr<BitmapImageRep> rep = FOLMacCMBitmap::createBitmapImageRepFromCxImage(image);
    // A null picture stands for a failed read, so callers check its size or isNull before looking
    // at pixels. Converting to RGB888 lets the result be compared with markedThumbnail() by ==.
    return rep ? FOLImageFromBitmap(*rep).convertToFormat(QImage::Format_RGB888) : QImage();
}

class PreviewTrailer : public OutputTest {
protected:
    std::string xmlFile(const std::string& name, const QByteArray& xml)
    {
        const std::string file = path(name);
        QFile f(QString::fromStdString(file));
        // EXPECT rather than ASSERT, because ASSERT_TRUE returns without a value and can't be used
        // in a function that returns a string.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        // The QFile closes as it goes out of scope here, so the XML is on disk before the writer
        // opens the same path.
        return file;
    }
    static QByteArray contents(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        // A file that can't be opened reads as empty, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PreviewTrailer, BlockHasTheLayoutTheReaderExpects)
{
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<Page/>\n";
    const std::string file = xmlFile("page.xpg", xml);
    auto thumb = FOLBitmapFromImage(markedThumbnail());
    // A copy of the pixels, not a pointer to them, so that a change the writer makes in place
    // would show.
    const std::vector<uint8_t> before(thumb->bitmapData(), thumb->bitmapData() + thumb->dataSize());
    std::string error;
    ASSERT_TRUE(FOLAppendPagePreviewTrailer(file, *thumb, {850.7f, 600.2f}, 300, error)) << error;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), thumb->bitmapData()))
        << "the thumbnail itself keeps its colours";

    const QByteArray b = contents(file);
    // `o` is where the block starts and `R` the bytes in a thumbnail row: 100 pixels * 3 = 300,
    // already a multiple of four, so no padding.
    const qsizetype o = xml.size(), R = 300;
    // Header, pixels, page header, 8-byte block offset and 11-byte tag: 40 + 30000 + 40 + 8 + 11 =
    // 30099 bytes after the XML. It must stop the test on failure, as the reads below index by
    // these offsets.
    ASSERT_EQ(b.size(), o + 40 + 100 * R + 40 + 8 + 11);
    EXPECT_EQ(b.left(o), xml) << "the XML stays as it was";
    // `at` counts from the start of the block, not of the file, and `size` picks le32 or le16. The
    // page size 850.7 x 600.2 is expected cut to 850 x 600, and its rows padded: 850 * 3 = 2550,
    // rounded up to 2552.
    struct Field {
        const char* what;
        qsizetype at;
        int size;
        uint32_t value;
    } fields[] = {
        {"header size", 0, 4, 40},   {"width", 4, 4, 100},        {"height", 8, 4, 100},
        {"planes", 12, 2, 1},        {"bits", 14, 2, 24},         {"compression", 16, 4, 0},
        {"image size", 20, 4, 30000}, {"x resolution", 24, 4, 0}, {"y resolution", 28, 4, 0},
        {"colours", 32, 4, 0},       {"important", 36, 4, 0},
        {"page header size", 40 + 100 * R, 4, 40},
        {"page width", 44 + 100 * R, 4, 850},
        {"page height", 48 + 100 * R, 4, 600},
        {"page planes", 52 + 100 * R, 2, 1},
        {"page bits", 54 + 100 * R, 2, 24},
        {"page image size", 60 + 100 * R, 4, 2552 * 600},
        {"page x dpi", 64 + 100 * R, 4, 300},
        {"page y dpi", 68 + 100 * R, 4, 300},
        {"block offset, low", 80 + 100 * R, 4, uint32_t(o)},
        {"block offset, high", 84 + 100 * R, 4, 0},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.size == 4 ? le32(b, o + f.at) : le16(b, o + f.at), f.value) << f.what;
    // Ten characters and the written-out zero make 11 bytes; memcmp checks that zero too, where a
    // string comparison would stop at it.
    EXPECT_EQ(std::memcmp(b.constData() + b.size() - 11, "TAL_PRJ_13\0", 11), 0);
    // The first stored pixel is the bitmap's first: blue, green, red.
    const QRgb first = markedThumbnail().pixel(0, 99);  // the bitmap holds the bottom row first
    EXPECT_EQ(uint8_t(b[o + 40]), qBlue(first));
    EXPECT_EQ(uint8_t(b[o + 42]), qRed(first));

    const QImage shown = readPreview(file);
    ASSERT_EQ(shown.size(), QSize(100, 100));
    EXPECT_EQ(shown, markedThumbnail()) << "the reader shows the thumbnail as it was, upright";
}

TEST_F(PreviewTrailer, ASecondBlockIsTheOneReadAndPointsAtTheFirstsEnd)
{
    const std::string file = xmlFile("twice.xpg", "<Page/>");
    auto first = FOLBitmapFromImage(markedThumbnail());
    QImage green(100, 100, QImage::Format_RGB888);
    green.fill(Qt::green);
    auto second = FOLBitmapFromImage(green);
    std::string error;
    ASSERT_TRUE(FOLAppendPagePreviewTrailer(file, *first, {100, 100}, 72, error)) << error;
    // Measured between the two calls, as this length is where the second block begins.
    const qsizetype firstEnd = contents(file).size();
    ASSERT_TRUE(FOLAppendPagePreviewTrailer(file, *second, {100, 100}, 72, error)) << error;
    const QByteArray b = contents(file);
    // The last 19 bytes are the 8-byte offset and the 11-byte tag, so this reads the offset's low
    // half.
    EXPECT_EQ(le32(b, b.size() - 19), uint32_t(firstEnd));
    const QImage shown = readPreview(file);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(nearColour(shown.pixel(5, 5), Qt::green, 0));
}

TEST_F(PreviewTrailer, RefusesWhatItCannotWriteAndLeavesTheFileWhole)
{
    const std::string file = xmlFile("keep.xpg", "<Page/>");
    QImage small(50, 50, QImage::Format_RGB888);
    small.fill(Qt::red);
    QImage deep(100, 100, QImage::Format_RGBA8888);
    deep.fill(Qt::red);
    std::string error;
    // This one has the wrong size; the next is 100 x 100 but has an alpha channel, so each call
    // tests one reason to refuse.
    EXPECT_FALSE(FOLAppendPagePreviewTrailer(file, *FOLBitmapFromImage(small), {10, 10}, 72, error));
    EXPECT_FALSE(FOLAppendPagePreviewTrailer(file, *FOLBitmapFromImage(deep), {10, 10}, 72, error));
    EXPECT_EQ(contents(file), QByteArray("<Page/>"));
    auto thumb = FOLBitmapFromImage(markedThumbnail());
    // The thumbnail is valid here, which leaves the file that was never created as the cause, and
    // the error must name it.
    EXPECT_FALSE(FOLAppendPagePreviewTrailer(path("none.xpg"), *thumb, {10, 10}, 72, error));
    EXPECT_NE(error.find("none.xpg"), std::string::npos) << error;
}

TEST_F(PreviewTrailer, FoldLineCopyLeavesTheThumbnailAlone)
{
    // Both cases share this one bitmap, so a change made by either would show in the comparison at
    // the end.
    auto thumb = FOLBitmapFromImage(markedThumbnail());
    struct Case {
        bool cover;
        // The row where the line starts: 14 on a cover, 0 otherwise. The samples are taken in
        // column 50, clear of the red and blue marks, so the untouched colour there is grey 200.
        int top;
    } cases[] = {{true, 14}, {false, 0}};
    for (const Case& c : cases) {
        auto folded = FOLThumbnailWithFoldLine(*thumb, c.cover);
        ASSERT_TRUE(folded);
        EXPECT_EQ(folded->getBitsPerPixel(), 24);
        const QImage image = FOLImageFromBitmap(*folded);
        EXPECT_TRUE(nearColour(image.pixel(50, 50), QColor(85, 85, 85), 30)) << c.cover;
        EXPECT_TRUE(nearColour(image.pixel(50, c.top + 1), QColor(85, 85, 85), 30)) << c.cover;
        // With the line starting at row 0 there is nothing above it to sample.
        if (c.top > 0)
            EXPECT_TRUE(nearColour(image.pixel(50, 5), QColor(200, 200, 200), 0)) << "above the line";
        EXPECT_TRUE(nearColour(image.pixel(50, 95), QColor(200, 200, 200), 0)) << "below the line";
    }
    EXPECT_EQ(FOLImageFromBitmap(*thumb).convertToFormat(QImage::Format_RGB888), markedThumbnail());
}

} // namespace
