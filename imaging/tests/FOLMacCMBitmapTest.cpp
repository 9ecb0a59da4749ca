/*
 * Exercises loading, saving, flipping and resolution of FOLMacCMBitmap against pictures whose
 * pixels are known in advance. The file tests share a fixture that gives each test its own
 * temporary folder and a sink that records alerts, so a test can check both the returned bitmap
 * and what the user would have been told. Pictures are built as a QImage or straight in the
 * bitmap's buffer, saved, then loaded back or compared byte for byte with a reference file. Load
 * errors are read from the class and save errors from the bitmap, in each case after the call that
 * set them. Encode option and password are held per thread and reset by constructing a bitmap, so
 * the order of those calls matters.
 */
#include "CxImage.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "FOLStringTable.h"

#include <gtest/gtest.h>
#include <png.h>

#include <QBuffer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Stands in for the user interface: alerts pile up in order until a test clears them, so a test
// with several cases must clear the list before each load it wants to judge.
class CaptureSink final : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
    std::vector<FOLAlert> alerts;
};

// Installs the folder, string table and sink before each test body, because loads that fail may
// build an alert from them. The sink is global state and is taken out again in TearDown.
class BitmapFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
        m_sink = std::make_shared<CaptureSink>();
        FOLSetErrorSink(m_sink);
        // Parameterised names hold "/"; one folder per test, not a nest left behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process id keeps test processes running side by side out of each other's folders;
        // the test name does the same within one process.
        m_dir = fs::temp_directory_path() / ("fol-bitmap-" + std::to_string(::getpid()) + "-" + name);
        // Process ids are reused, so a folder left by a run that never reached TearDown could hold
        // old files; it is emptied first.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        FOLSetErrorSink(nullptr);
        fs::remove_all(m_dir);
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    std::shared_ptr<CaptureSink> m_sink;
    fs::path m_dir;
};

// 13 × 7 (odd width, so kit rows carry padding), every pixel different, corners marked.
QImage asymmetricPicture(bool alpha)
{
    // Every channel stays within 0 to 255 over the 13 × 7 grid, as QColor requires: red reaches 12
    // * 19 = 228, green 6 * 35 = 210, blue runs from 90 to 180, and alpha falls no lower than 255
    // - 108 - 18 = 129. A larger picture would need other factors.
    QImage image(13, 7, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 19, y * 35, 120 + (x - y) * 5, alpha ? 255 - x * 9 - y * 3 : 255));
    // The formula alone gives (0, 0, 120) here. Pure red makes a mirrored picture or swapped red
    // and blue show up at once.
    image.setPixelColor(0, 0, QColor(255, 0, 0, alpha ? 200 : 255));
    return image;
}

std::vector<uint8_t> bytesOf(const BitmapImageRep& bitmap)
{
    // Two pointers cannot become byte elements, so the braces select the iterator-range
    // constructor. Row padding is copied too, which lets callers notice a write outside the
    // pixels.
    return {bitmap.bitmapData(), bitmap.bitmapData() + bitmap.dataSize()};
}

std::string readFile(const std::string& file)
{
    // A file that cannot be opened yields an empty string rather than an error, so a caller that
    // needs the file must check for that.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& file, const std::string& data)
{
    // The stream is a temporary, flushed and closed at the end of this statement, so the file is
    // complete before the caller loads it.
    std::ofstream(file, std::ios::binary) << data;
}

// Pixels only: Qt's own comparison also compares attached colour spaces.
bool samePixels(const QImage& a, const QImage& b)
{
    // One alpha channel is enough to compare all four channels. An opaque picture without alpha
    // converts to alpha 255, so it equals an RGBA picture only where that one is fully opaque.
    const QImage::Format format = a.hasAlphaChannel() || b.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                                             : QImage::Format_RGB888;
    const QImage x = a.convertToFormat(format), y = b.convertToFormat(format);
    if (x.size() != y.size())
        return false;
    // QImage aligns scan lines to four bytes, so a 13-pixel RGB row has 39 pixel bytes in a
    // 40-byte line. The last byte is left out because its content is not defined.
    const int bytes = x.width() * (format == QImage::Format_RGB888 ? 3 : 4);
    for (int r = 0; r < x.height(); ++r)
        if (std::memcmp(x.constScanLine(r), y.constScanLine(r), static_cast<size_t>(bytes)) != 0)
            return false;
    return true;
}

// Averages the absolute difference over all colour samples, on the 0 to 255 scale; alpha is
// dropped by the conversion. The loops run over the size of a, so b must be at least as large.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(x.constScanLine(r)[i] - y.constScanLine(r)[i]);
    // The 3.0 makes this a floating-point division; a 13 × 7 picture has 273 samples.
    return sum / (x.width() * x.height() * 3.0);
}

// A single-colour RGB PNG of any size in a few kilobytes, written a row at a time.
void writeFlatPng(const std::string& file, uint32_t width, uint32_t height)
{
    // Returns void because the ASSERT macros need it. A failed assertion leaves only this helper,
    // and the calling test goes on.
    FILE* fp = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(fp);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, fp);
    // The lowest real compression level is enough for a flat colour and keeps the time down: 8000
    // × 5335 pixels are about 128 MB before compression.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row serves for the whole height, so 8000 pixels need 24,000 bytes of memory. The limit
    // test looks for this 0x80 in the loaded pixels.
    std::vector<uint8_t> row(width * 3, 0x80);
    for (uint32_t y = 0; y < height; ++y)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(fp);
}

QByteArray encodedWithQt(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT is used because ASSERT cannot return from a function with a result; after a failed
    // save the caller gets whatever was written.
    EXPECT_TRUE(image.save(&buffer, format));
    return data;
}

// --- the pixel-count limit ---------------------------------------------------------------

TEST_F(BitmapFileTest, PixelCountLimitAndItsAlert)
{
    // 8000 × 5335 is 42,680,000 pixels and loads; one more column gives 42,685,335 and one more
    // row 42,688,000, and both are refused. sizeText is the size the alert names, which is the
    // largest allowed and not the file's own. The first text ends in a space, so two spaces are
    // expected before "pixels" there.
    struct Case {
        uint32_t width, height;
        bool loads;
        const char* sizeText;
    } cases[] = {
        {8000, 5335, true, nullptr},
        {8001, 5335, false, "8000 x 5335 "},
        {8000, 5336, false, "5335 x 8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string file = path("big.png");
        writeFlatPng(file, c.width, c.height);
        m_sink->alerts.clear();
        // The second argument is the password, null for none. The cast gives the null a definite
        // pointer type.
        auto bitmap = FOLMacCMBitmap::fromFile(file, static_cast<const char*>(nullptr));
        EXPECT_EQ(bool(bitmap), c.loads) << FOLMacCMBitmap::lastLoadError();
        // The accepted case must end with the continue below: its sizeText is null and may not
        // reach the std::string built further down.
        if (c.loads) {
            EXPECT_TRUE(m_sink->alerts.empty());
            ASSERT_TRUE(bitmap);
            EXPECT_EQ(bitmap->pixelsWide(), 8000);
            EXPECT_EQ(bitmap->bitmapData()[0], 0x80);
            continue;
        }
        ASSERT_EQ(m_sink->alerts.size(), 1u);
        const FOLAlert& alert = m_sink->alerts[0];
        EXPECT_EQ(alert.style, FOLAlertStyle::Critical);
        EXPECT_EQ(alert.messageText, "Error");
        EXPECT_EQ(alert.defaultButton, "OK");
        EXPECT_NE(alert.informativeText.find(std::string(c.sizeText) + " pixels"), std::string::npos)
            << alert.informativeText;
    }
    // The compressed-file loader has no limit.
    writeFlatPng(path("wide.png"), 8001, 5335);
    m_sink->alerts.clear();
    // The same dimensions were refused by fromFile above, so this shows that the check belongs to
    // that loader alone.
    EXPECT_TRUE(FOLMacCMBitmap::fromCompressedFile(path("wide.png"), nullptr));
    EXPECT_TRUE(m_sink->alerts.empty());
}

// --- loading -----------------------------------------------------------------------------

TEST_F(BitmapFileTest, PreviewFileInCapitalsIsReadBetweenLeadAndTail)
{
    const QImage picture = asymmetricPicture(false);
    const QByteArray png = encodedWithQt(picture, "PNG");
    // The loader has to skip exactly 30080 bytes in front and 19 behind. The filler values differ
    // from each other and from the first byte of a PNG signature, so a wrong offset cannot pass by
    // chance.
    writeFile(path("page.PRF"), std::string(30080, '\xAB') + png.toStdString() + std::string(19, '\xCD'));

    auto bitmap = FOLMacCMBitmap::fromFile(path("page.PRF"), static_cast<const char*>(nullptr));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getXDpi(), 96);
    EXPECT_TRUE(samePixels(FOLImageFromBitmap(*bitmap), picture));

    // A file that holds no image between the two blocks, and one whose image is damaged.
    writeFile(path("short.prf"), std::string(30099, '\0'));
    // 30099 is 30080 + 19, which leaves zero bytes for the image.
    EXPECT_FALSE(FOLMacCMBitmap::FromFilePVF(path("short.prf")));
    // A PNG signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep the header intact
    // and cut the file off inside the next chunk, before any pixel data.
    writeFile(path("damaged.prf"), std::string(30080, '\0') + png.left(40).toStdString() + std::string(19, '\0'));
    EXPECT_FALSE(FOLMacCMBitmap::FromFilePVF(path("damaged.prf")));
    EXPECT_FALSE(FOLMacCMBitmap::FromFilePVF(path("missing.prf")));
}

TEST_F(BitmapFileTest, ContentDecidesWhenTheExtensionLies)
{
    const QImage picture = asymmetricPicture(false);
    // PNG data under a JPEG name: a loader that trusted the extension would fail here.
    writeFile(path("photo.JPG"), encodedWithQt(picture, "PNG").toStdString());
    auto bitmap = FOLMacCMBitmap::fromFile(path("photo.JPG"), static_cast<const char*>(nullptr));
    ASSERT_TRUE(bitmap) << FOLMacCMBitmap::lastLoadError();
    EXPECT_TRUE(samePixels(FOLImageFromBitmap(*bitmap), picture));
}

TEST_F(BitmapFileTest, PalettedAndGreyFilesLoadAs24Bits)
{
    const std::string dir = std::string(FOL_TESTDATA_DIR) + "/images/pngsuite/";
    auto paletted = FOLMacCMBitmap::fromFile(dir + "basn3p08.png", static_cast<const char*>(nullptr));
    ASSERT_TRUE(paletted) << FOLMacCMBitmap::lastLoadError();
    EXPECT_EQ(paletted->getBitsPerPixel(), 24);
    EXPECT_EQ(paletted->pixelsWide(), 32);
    // Same picture through Qt's own decoder, to check colours and orientation.
    EXPECT_TRUE(samePixels(FOLImageFromBitmap(*paletted), QImage(QString::fromStdString(dir + "basn3p08.png"))));

    // With false as the third argument the result is 24 bits even for a file with alpha. The
    // round-trip tests leave the argument out and get 32 bits for such files.
    auto grey = FOLMacCMBitmap::fromFile(dir + "basn0g08.png", static_cast<const char*>(nullptr), false);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->getBitsPerPixel(), 24);
    // Grey is expanded to three samples, so the pixel depth no longer tells it from colour. The
    // colour space still does: 1 here, 2 for the colour file below.
    EXPECT_EQ(grey->getColorSpace(), 1);
    EXPECT_EQ(FOLMacCMBitmap::getCompressionType(), 0);
    auto colour = FOLMacCMBitmap::fromFile(dir + "basn6a08.png", static_cast<const char*>(nullptr), false);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->getBitsPerPixel(), 24) << "the 24-bit loader drops alpha";
    EXPECT_EQ(colour->getColorSpace(), 2);
}

TEST_F(BitmapFileTest, QvzNeedsAPasswordToLoad)
{
    // The content is junk on purpose. The error has to speak of the password, so the missing
    // password must be noticed before a decoding failure is reported.
    writeFile(path("secret.qvz"), "not really a qvz file");
    EXPECT_FALSE(FOLMacCMBitmap::fromFile(path("secret.qvz"), static_cast<const char*>(nullptr)));
    // The message is kept by the class and not by a bitmap, since a failed load returns none; read
    // it before the next load.
    EXPECT_NE(FOLMacCMBitmap::lastLoadError().find("password"), std::string::npos);
    EXPECT_FALSE(FOLMacCMBitmap::fromFile(path("secret.qvz"), static_cast<const char*>(nullptr), true));
    EXPECT_FALSE(FOLMacCMBitmap::fromFile(path("missing.png"), static_cast<const char*>(nullptr)));
}

// --- saving ------------------------------------------------------------------------------

struct RoundTrip {
    // Serves as file extension and as the test's name suffix, so it may hold only letters, digits
    // and underscores.
    const char* ext;
    uint32_t format;
    bool lossless;
    // False only skips the resolution check for that format; it does not assert that the
    // resolution is lost.
    bool keepsDpi;
    // Decides the depth expected when a picture with alpha is loaded back: 32 bits if true, 24 if
    // false.
    bool keepsAlpha;
    double tolerance; // mean difference a channel allowed for lossy formats
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of RoundTrip. Without
// it a failing parameter would be printed as raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.ext;
}

const RoundTrip kRoundTrips[] = {
    // GIF is reduced to a fixed 256-colour palette, so its colours move most.
    {"bmp", 1, true, true, true, 0},  {"gif", 2, false, false, false, 20}, {"jpg", 3, false, true, false, 12},
    {"png", 4, true, true, true, 0},  {"tif", 5, true, true, true, 0},     {"tga", 6, true, false, true, 0},
    {"tlb", 7, true, false, true, 0},
};

// Saves, checks that the source is untouched, loads the file and compares. A PNG with alpha must
// come back with 32 bits and equal pixels; a JPEG from the same picture must have 24 bits and an
// average difference below 12.
void checkRoundTrip(const RoundTrip& c, const std::string& file, bool alpha)
{
    const QImage picture = asymmetricPicture(alpha);
    auto bitmap = FOLBitmapFromImage(picture);
    ASSERT_TRUE(bitmap);
    // The two values differ from each other and from the 96 a new bitmap reports, so swapped axes
    // and a resolution that was never stored both fail.
    bitmap->setXDpi(150);
    bitmap->setYDpi(200);
    const std::vector<uint8_t> before = bytesOf(*bitmap);
    ASSERT_TRUE(bitmap->saveImageToFile(file, c.format, 100)) << bitmap->lastError();
    EXPECT_EQ(bytesOf(*bitmap), before) << "saving must leave the bitmap's bytes as they were";

    auto loaded = FOLMacCMBitmap::fromFile(file, static_cast<const char*>(nullptr));
    ASSERT_TRUE(loaded) << FOLMacCMBitmap::lastLoadError();
    EXPECT_EQ(loaded->pixelsWide(), 13);
    EXPECT_EQ(loaded->pixelsHigh(), 7);
    if (c.keepsDpi) {
        EXPECT_EQ(loaded->getXDpi(), 150);
        EXPECT_EQ(loaded->getYDpi(), 200);
    }
    const bool expectAlpha = alpha && c.keepsAlpha;
    EXPECT_EQ(loaded->getBitsPerPixel(), expectAlpha ? 32 : 24);
    const QImage back = FOLImageFromBitmap(*loaded);
    if (c.lossless && (expectAlpha || !alpha))
        EXPECT_TRUE(samePixels(back, picture));
    else if (c.lossless)
        EXPECT_TRUE(samePixels(back, picture.convertToFormat(QImage::Format_RGB888)));
    else
        EXPECT_LT(meanDifference(back, picture), c.tolerance);
}

class BitmapRoundTrip : public BitmapFileTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(BitmapRoundTrip, KeepsSizeResolutionPixelsAndTheBitmapsBytes)
{
    checkRoundTrip(GetParam(), path(std::string("picture.") + GetParam().ext), false);
}

TEST_P(BitmapRoundTrip, KeepsAlphaWhereTheFormatHasIt)
{
    checkRoundTrip(GetParam(), path(std::string("alpha.") + GetParam().ext), true);
}

// Gives names such as "KeepsAlphaWhereTheFormatHasIt/png"; the slash in them is what SetUp
// replaces.
INSTANTIATE_TEST_SUITE_P(Formats, BitmapRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.ext); });

TEST_F(BitmapFileTest, FailedSaveLeavesTheOldFileAlone)
{
    auto bitmap = FOLBitmapFromImage(asymmetricPicture(false));
    ASSERT_TRUE(bitmap);
    const std::string file = path("keep.png");
    writeFile(file, "old content");
    // 9 lies outside the ids 1 to 8 that the other tests save with. Besides returning false, the
    // save must set an error text and must not have truncated the target first.
    EXPECT_FALSE(bitmap->saveImageToFile(file, 9u, 80));
    EXPECT_FALSE(bitmap->lastError().empty());
    EXPECT_EQ(readFile(file), "old content");
}

// The bitmap writes key version 1, whose built-in key never reads the password: a save
// right after a load (empty password) is not refused, and every password gives the same
// file, which loads with the image password.
TEST_F(BitmapFileTest, QvzSaveDoesNotDependOnThePassword)
{
    auto bitmap = FOLBitmapFromImage(asymmetricPicture(false));
    ASSERT_TRUE(bitmap);
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        // Declared inside the option loop because files are compared between passwords only; the
        // two options may write different bytes.
        std::string first;
        for (const char* password : {"", "secret12", "other"}) {
            SCOPED_TRACE(password);
            const std::string file = path("saved.qvz");
            ASSERT_TRUE(bitmap->saveImageToFile(file, 8u, 90, FOLSaveOptions{option, password}))
                << bitmap->lastError();
            const std::string bytes = readFile(file);
            if (first.empty())
                first = bytes;
            EXPECT_EQ(bytes, first);
            // The password used for saving is deliberately not the one used for loading: the file
            // saved with "other" also has to open with the image password.
            auto loaded = FOLMacCMBitmap::fromFile(file, FOLImagePassword().c_str());
            ASSERT_TRUE(loaded) << FOLMacCMBitmap::lastLoadError();
            EXPECT_EQ(loaded->pixelsWide(), 13);
        }
    }
    // The thread's save state after a fresh bitmap: option 0, empty password.
    ASSERT_TRUE(bitmap->saveImageToFile(path("state.qvz"), 8u, 90)) << bitmap->lastError();
    EXPECT_TRUE(FOLMacCMBitmap::fromFile(path("state.qvz"), "anything"));
}

TEST_F(BitmapFileTest, FilterTextChoosesTheFormat)
{
    auto bitmap = FOLBitmapFromImage(asymmetricPicture(false));
    ASSERT_TRUE(bitmap);
    // The extension .x names no format, so only the text can have chosen PNG. Its capitals show
    // that case does not matter.
    ASSERT_TRUE(bitmap->saveImageToFile(path("by-filter.x"), std::string("image/PNG"), 90, false));
    // Type 0 leaves the kit to recognise the format from the content, so the check does not rely
    // on what the save reported.
    CxImage probe(path("by-filter.x").c_str(), 0, false, false);
    EXPECT_EQ(probe.GetType(), CXIMAGE_FORMAT_PNG);
    ASSERT_TRUE(bitmap->saveImageToFile(path("by-flag.x"), std::string(), 90, true));
    CxImage tlb(path("by-flag.x").c_str(), 0, false, false);
    EXPECT_EQ(tlb.GetType(), CXIMAGE_FORMAT_TLB);
}

// --- the bytes a save writes ----------------------------------------------------------------

// Every row of the bitmap ends in padding bytes (0xEE) beyond its pixels. With noise, so
// that the JPEG stream of a large one spans several of the QVZ writer's chunks.
std::unique_ptr<FOLMacCMBitmap> paddedBitmap(int w, int h, bool alpha, bool noisy)
{
    // Each row gets three bytes beyond its pixels: a 203-pixel RGB row takes 609 + 3 = 612 bytes.
    // Code that assumes tightly packed rows, or the kit's own row length, reads the wrong bytes.
    const int spp = alpha ? 4 : 3, stride = w * spp + 3;
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    if (!bitmap->createBitmapImageRep(nullptr, w, h, 8, spp, alpha, stride, spp * 8))
        return nullptr;
    // A fixed seed gives the same noise on each run. It must not be zero, because a xorshift
    // generator never leaves zero.
    uint32_t noise = 2463534242u;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bitmap->bitmapData() + size_t(y) * stride;
        for (int i = 0; i < stride; ++i) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int x = i / spp, c = i % spp;
            const int grain = noisy ? int(noise & 63) : 0;
            // The sum is cut to eight bits: x = 10, y = 5, c = 2 without noise gives 931 ^ 50 =
            // 913, stored as 145. The strip files under testdata depend on this formula and on the
            // resolution set below, so changing either means those files no longer match.
            row[i] = i < w * spp ? uint8_t(((x * 37 + y * 91 + c * 53) ^ (x * y)) + grain) : 0xEE;
        }
    }
    bitmap->setXDpi(300);
    bitmap->setYDpi(150);
    return bitmap;
}

size_t firstDifference(const std::string& a, const std::string& b)
{
    // Bounded by both strings. If one is the beginning of the other, the result is the length of
    // the shorter one.
    return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// The QVZ files kept under testdata were written by the save as it was before it read the
// bitmap's rows in place: a 203 × 6 strip (its thumbnail a reduction), no noise.
TEST_F(BitmapFileTest, QvzSavesWriteTheKeptFilesByteForByte)
{
    struct Case {
        bool alpha;
        int option;
        const char* file;
    };
    for (const Case& c : {Case{false, 0, "strip24-raw.qvz"}, Case{false, 1, "strip24-jpeg.qvz"},
                          Case{true, 0, "strip32-raw.qvz"}, Case{true, 1, "strip32-jpeg.qvz"}}) {
        SCOPED_TRACE(c.file);
        auto bitmap = paddedBitmap(203, 6, c.alpha, false);
        ASSERT_TRUE(bitmap);
        const std::string file = path(c.file);
        ASSERT_TRUE(bitmap->saveImageToFile(file, 8u, 100, FOLSaveOptions{c.option, ""})) << bitmap->lastError();
        const std::string kept = readFile(std::string(FOL_TEST_SOURCE_DIR) + "/testdata/" + c.file);
        // An unreadable reference reads as empty; stopping here keeps that apart from a real
        // difference in the bytes.
        ASSERT_FALSE(kept.empty());
        const std::string written = readFile(file);
        // Comparing inside EXPECT_TRUE keeps whole binary files out of the failure message; the
        // offset is more useful.
        EXPECT_TRUE(written == kept) << "first difference at byte " << firstDifference(written, kept) << " of "
                                     << kept.size();
    }
}

// What every save wrote before: the kit's own copy of the rows, swapped to B, G, R in a
// second pass, saved with the bitmap's settings.
bool saveThroughKitCopy(const FOLMacCMBitmap& bitmap, const std::string& file, uint32_t format, int quality,
                        int option)
{
    const auto w = static_cast<uint32_t>(bitmap.pixelsWide()), h = static_cast<uint32_t>(bitmap.pixelsHigh());
    CxImage image;
    if (!image.CreateFromArray(bitmap.bitmapData(), w, h, static_cast<uint32_t>(bitmap.getBitsPerPixel()),
                               static_cast<uint32_t>(bitmap.bytesPerRow()), false))
        return false;
    // Works on the kit's copy, so it needs the kit's row length: 61 RGB pixels take 184 bytes
    // there but 186 in the padded bitmap. It has to come after the copy is made and before the
    // save.
    FOLMacCMBitmap::swapRAndBComponents(image.GetBits(), w, h, image.GetEffWidth(), false);
    image.SetXDPI(static_cast<int32_t>(bitmap.getXDpi()));
    image.SetYDPI(static_cast<int32_t>(bitmap.getYDpi()));
    image.SetJpegQuality(static_cast<uint8_t>(quality));
    image.SetNvxSaveOption(static_cast<uint16_t>(option));
    // These settings, like the resolution, quality and option above, must match what
    // saveImageToFile uses, since any difference can change the bytes and fail the comparison.
    if (format == CXIMAGE_FORMAT_TIF)
        image.SetCodecOption(5, CXIMAGE_FORMAT_TIF);
    else if (format == CXIMAGE_FORMAT_BMP)
        image.SetCodecOption(0, CXIMAGE_FORMAT_BMP);
    image.SetEncryptOnSave(1);
    if (format == CXIMAGE_FORMAT_QVZ)
        return image.Save(file.c_str(), "", 1u, CXIMAGE_FORMAT_QVZ);
    return image.Save(file.c_str(), format);
}

TEST_F(BitmapFileTest, EverySaveWritesWhatTheKitsOwnCopyWrote)
{
    struct Case {
        uint32_t format;
        int option;
        int w, h;
    };
    // Formats 1 to 7 run once and format 8 with both options. The 480 × 360 case is there for a
    // JPEG stream longer than one chunk of the writer.
    const Case cases[] = {{1, 0, 61, 37}, {2, 0, 61, 37}, {3, 0, 61, 37}, {4, 0, 61, 37},  {5, 0, 61, 37},
                          {6, 0, 61, 37}, {7, 0, 61, 37}, {8, 0, 61, 37}, {8, 1, 61, 37}, {8, 1, 480, 360}};
    for (const Case& c : cases)
        for (bool alpha : {false, true}) {
            SCOPED_TRACE("format " + std::to_string(c.format) + " option " + std::to_string(c.option) + " " +
                         std::to_string(c.w) + " wide" + (alpha ? " with alpha" : ""));
            auto bitmap = paddedBitmap(c.w, c.h, alpha, true);
            ASSERT_TRUE(bitmap);
            const std::vector<uint8_t> before = bytesOf(*bitmap);
            const std::string ours = path("ours"), theirs = path("theirs");
            ASSERT_TRUE(bitmap->saveImageToFile(ours, c.format, 90, FOLSaveOptions{c.option, ""}))
                << bitmap->lastError();
            // Checked before the reference is made from the same bitmap; if the first save had
            // altered the pixels, both files could agree on wrong data.
            EXPECT_EQ(bytesOf(*bitmap), before);
            ASSERT_TRUE(saveThroughKitCopy(*bitmap, theirs, c.format, 90, c.option));
            const std::string a = readFile(ours), b = readFile(theirs);
            EXPECT_TRUE(a == b) << "first difference at byte " << firstDifference(a, b) << " of " << b.size();
        }
}

// --- the save state ----------------------------------------------------------------------

TEST(BitmapSaveState, CreatingABitmapResetsOnlyThisThreadsState)
{
    FOLMacCMBitmap::setEncodeOption(1);
    FOLMacCMBitmap::setEncrptPassword("a-long-password");
    EXPECT_EQ(FOLMacCMBitmap::getEncrptPassword(), "a-long-pass") << "11 characters are kept";

    // A value the worker must overwrite, so that a worker which never ran cannot pass as one that
    // saw an empty password.
    std::string seenByWorker = "unset";
    std::thread worker([&] {
        seenByWorker = FOLMacCMBitmap::getEncrptPassword();
        FOLMacCMBitmap other; // resets the worker's state only
    });
    // The worker writes seenByWorker through a reference, so it may be read only after the join.
    worker.join();
    EXPECT_EQ(seenByWorker, "");
    EXPECT_EQ(FOLMacCMBitmap::getEncodeOption(), 1);

    // Construction on this thread clears what was set above. Code that sets the option or password
    // for a save must therefore do so after creating the bitmap.
    FOLMacCMBitmap fresh;
    EXPECT_EQ(FOLMacCMBitmap::getEncodeOption(), 0);
    EXPECT_EQ(FOLMacCMBitmap::getEncrptPassword(), "");
    EXPECT_EQ(fresh.getXDpi(), 96);
}

TEST(BitmapSaveState, ImagePasswordHasAConfiguredDefaultAndASetter)
{
    // The setter outlasts this test and the QVZ test loads with this password, so the original is
    // copied here and put back at the end. The checks between are EXPECTs, which do not return
    // early.
    const std::string original = FOLImagePassword();
    EXPECT_FALSE(original.empty());
    FOLSetImagePassword("other");
    EXPECT_EQ(FOLImagePassword(), "other");
    FOLSetImagePassword(original);
}

// --- formats, flips, resolution -------------------------------------------------------------

TEST(BitmapFormats, FormatIdsByExtensionAndMimeText)
{
    // Covers the edges of the lookup: a dot in a folder name is not an extension, capitals are
    // accepted, the "image/" prefix is optional, and text that merely contains known names gives
    // 0, the result for no known format.
    struct Case {
        const char* text;
        bool mime;
        uint32_t format;
    } cases[] = {
        {"/a.b/photo.JPEG", false, 3}, {"scan.TIFF", false, 5}, {"page.prf", false, 0}, {"noext", false, 0},
        {"x.jpe", false, 0},           {"image/TIFF", true, 5}, {"image/targa", true, 6}, {"png", true, 4},
        {"image/qvz", true, 8},        {"image/pngimage/tlb", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLMacCMBitmap::getImageFormat(c.text, c.mime), c.format) << c.text;
    EXPECT_EQ(FOLMacCMBitmap::getImageFormatForExt("Tlb"), 7u);
}

TEST(BitmapFlip, RowsAndColumnsReverseInPlaceLeavingPadding)
{
    for (int samples : {3, 4}) {
        SCOPED_TRACE(samples);
        FOLMacCMBitmap bitmap;
        // Gives 11 bytes a row for three samples and 14 for four. Two rows stay below 256 bytes,
        // so the numbering that follows makes each byte unique and shows where it came from.
        const int stride = 3 * samples + 2;
        ASSERT_TRUE(bitmap.createBitmapImageRep(nullptr, 3, 2, 8, samples, samples == 4, stride, samples * 8));
        for (int i = 0; i < stride * 2; ++i)
            bitmap.bitmapData()[i] = static_cast<uint8_t>(i);
        const std::vector<uint8_t> original = bytesOf(bitmap);

        // Mode 6 swaps the rows: with three samples, byte 0 becomes 11, the start of the second
        // row. Doing it twice must restore the buffer, which the mode 4 checks below also start
        // from.
        ASSERT_TRUE(bitmap.rotateFlip(6));
        EXPECT_EQ(bitmap.bitmapData()[0], original[stride]);
        ASSERT_TRUE(bitmap.rotateFlip(6));
        EXPECT_EQ(bytesOf(bitmap), original);

        // Mode 4 reverses the pixels of a row but keeps the sample order inside each one: with
        // three samples the row starts 6, 7, 8, and the middle pixel stays 3, 4, 5.
        ASSERT_TRUE(bitmap.rotateFlip(4));
        for (int b = 0; b < samples; ++b) {
            EXPECT_EQ(bitmap.bitmapData()[b], original[2 * samples + b]);
            EXPECT_EQ(bitmap.bitmapData()[samples + b], original[samples + b]);
        }
        EXPECT_EQ(bitmap.bitmapData()[stride - 1], original[stride - 1]) << "padding stays";
    }
}

TEST(BitmapResolution, PointSizeFollowsTheResolution)
{
    FOLMacCMBitmap bitmap;
    ASSERT_TRUE(bitmap.createBitmapImageRep(nullptr, 100, 50, 8, 3, false, 300, 24));
    // This starts at 72 although getXDpi() reports 96 for a new bitmap, so the two getters cannot
    // stand in for each other.
    EXPECT_FLOAT_EQ(bitmap.dpiX(), 72.0f);
    bitmap.setdpiX(144);
    bitmap.setdpiY(36);
    // Size in points is pixels * 72 / dpi: 100 * 72 / 144 = 50 wide and 50 * 72 / 36 = 100 high.
    // Each axis follows its own resolution, and the pixel counts are not changed.
    EXPECT_DOUBLE_EQ(bitmap.sizeWidth(), 50.0);
    EXPECT_DOUBLE_EQ(bitmap.sizeHeight(), 100.0);
    EXPECT_FLOAT_EQ(bitmap.dpiX(), 144.0f);
    EXPECT_FLOAT_EQ(bitmap.dpiY(), 36.0f);
}

} // namespace
