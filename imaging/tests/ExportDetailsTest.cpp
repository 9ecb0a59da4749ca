#include "CExportDetails.h"

#include "CCommonInterface.h"
#include "CHeadlessApplicationContext.h"
#include "FOLErrorSink.h"
#include "FOLNearestReduce.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <cstdio>
#include <jpeglib.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The headless application, with one picture that its searches find somewhere else.
class TestApplication : public CHeadlessApplicationContext {
public:
    using CHeadlessApplicationContext::CHeadlessApplicationContext;
    std::string browseImageFile(const std::string& path, int flag, FOLSize size, const std::string& tempFileName,
                                bool isProjectLoading) override
    {
        ++locateCalls;
        if (onLocate)
            onLocate(path);
        if (path == movedFrom)
            return movedTo;
        return CHeadlessApplicationContext::browseImageFile(path, flag, size, tempFileName, isProjectLoading);
    }
    bool writeProfileInt(const std::string& section, const std::string& entry, int value) override
    {
        if (onCounterWrite && section == "WorkingBitmapFileName")
            onCounterWrite();
        return CHeadlessApplicationContext::writeProfileInt(section, entry, value);
    }
    std::string movedFrom, movedTo;
    std::atomic<int> locateCalls{0};
    // Called as the copies' running number is written to the profile (a slow disk).
    std::function<void()> onCounterWrite;
    // Called on the requesting thread as a picture is looked for, before it is decoded.
    std::function<void(const std::string&)> onLocate;
};

// Threads meeting at named points, each waiting (bounded) for the points it needs.
class Meeting {
public:
    void reach(const std::string& point)
    {
        {
            std::lock_guard lock(m_lock);
            m_reached.insert(point);
        }
        m_changed.notify_all();
    }
    bool await(const std::function<bool()>& done)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(20), done);
    }
    bool awaitPoint(const std::string& point)
    {
        return await([&] { return m_reached.count(point) > 0; });
    }
private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::set<std::string> m_reached;
};

// Holds the calling request (bounded, should none come) until another one waits for the cache.
void holdUntilARequestWaits(const CExportDetails& cache)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (cache.GetWaitingRequests() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

// Asks for `first`, and for `second` once the first request has reached `inside`; both
// answers.
std::pair<std::unique_ptr<FOLMacCMBitmap>, std::unique_ptr<FOLMacCMBitmap>>
askTwice(CExportDetails& cache, Meeting& meeting, const std::string& inside, const std::string& first,
         const std::string& second)
{
    std::unique_ptr<FOLMacCMBitmap> gotFirst, gotSecond;
    std::thread maker([&] { gotFirst = cache.GetBitmap(first); });
    EXPECT_TRUE(meeting.awaitPoint(inside));
    std::thread asker([&] { gotSecond = cache.GetBitmap(second); });
    maker.join();
    asker.join();
    return {std::move(gotFirst), std::move(gotSecond)};
}

// Pixel (x, y) holds bytes (7 x + 13 y + 50 s) mod 256 for sample s; alpha varies too.
std::unique_ptr<FOLMacCMBitmap> pattern(int w, int h, int samples)
{
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    EXPECT_TRUE(bitmap->createBitmapImageRep(nullptr, w, h, 8, samples, samples == 4, w * samples, samples * 8));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < samples; ++s)
                bitmap->bitmapData()[y * bitmap->bytesPerRow() + x * samples + s] =
                    static_cast<uint8_t>(7 * x + 13 * y + 50 * s);
    return bitmap;
}

void writePicture(const std::string& path, int w, int h, int samples, const char* extension)
{
    ASSERT_TRUE(pattern(w, h, samples)->saveImageToFile(path, FOLMacCMBitmap::getImageFormatForExt(extension), 100))
        << path;
}

bool sameRows(const FOLMacCMBitmap& a, const FOLMacCMBitmap& b)
{
    if (a.pixelsWide() != b.pixelsWide() || a.pixelsHigh() != b.pixelsHigh() ||
        a.samplesPerPixel() != b.samplesPerPixel())
        return false;
    const size_t row = static_cast<size_t>(a.pixelsWide() * a.samplesPerPixel());
    for (int y = 0; y < a.pixelsHigh(); ++y)
        if (std::memcmp(a.bitmapData() + y * a.bytesPerRow(), b.bitmapData() + y * b.bytesPerRow(), row) != 0)
            return false;
    return true;
}

int tlbFilesIn(const fs::path& folder)
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        count += entry.path().extension() == ".tlb";
    return count;
}

class ExportDetailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = fs::path(m_dir.path().toStdString()) / "app";
        m_pictures = fs::path(m_dir.path().toStdString()) / "pictures";
        fs::create_directories(m_app);
        fs::create_directories(m_pictures);
        CHeadlessApplicationContext::Options options;
        options.applicationFolder = m_app;
        options.profileFolder = fs::path(m_dir.path().toStdString()) / "profile";
        m_context = std::make_unique<TestApplication>(options);
        CApplicationContext::setShared(m_context.get());
    }
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    std::string picture(const std::string& name) const { return (m_pictures / name).string(); }
    int counter() { return m_context->getProfileInt("WorkingBitmapFileName", "LastWorkingBitmapNo", 0); }
    void setCounter(int n) { m_context->writeProfileInt("WorkingBitmapFileName", "LastWorkingBitmapNo", n); }

    QTemporaryDir m_dir;
    fs::path m_app, m_pictures;
    std::unique_ptr<TestApplication> m_context;
};

} // namespace

TEST_F(ExportDetailsTest, MakesOneNumberedCopyPerSourceAndReadsItBack)
{
    const std::string source = picture("photo.png");
    writePicture(source, 90, 60, 3, "png");
    setCounter(41);
    CExportDetails cache;

    auto first = cache.GetBitmap(source);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelsWide(), 30);
    EXPECT_EQ(first->pixelsHigh(), 20);
    EXPECT_EQ(cache.GetWorkingCopyPath(source), (m_app / "Temp" / "42.tlb").string());
    EXPECT_TRUE(fs::is_regular_file(m_app / "Temp" / "42.tlb"));
    EXPECT_EQ(counter(), 42);

    std::unique_ptr<FOLMacCMBitmap> slot = pattern(2, 2, 3);
    ASSERT_TRUE(cache.GetBitmap(slot, source));
    EXPECT_TRUE(sameRows(*first, *slot)) << "the copy read back is not the copy made";
    EXPECT_EQ(counter(), 42);
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), 1);
}

TEST_F(ExportDetailsTest, ANewerSourceGetsANewCopy)
{
    const std::string source = picture("photo.png");
    writePicture(source, 30, 30, 3, "png");
    CExportDetails cache;
    ASSERT_TRUE(cache.GetBitmap(source));
    const std::string oldCopy = cache.GetWorkingCopyPath(source);

    fs::last_write_time(source, fs::last_write_time(oldCopy) + std::chrono::seconds(5));
    ASSERT_TRUE(cache.GetBitmap(source));
    EXPECT_EQ(cache.GetWorkingCopyPath(source), (m_app / "Temp" / "2.tlb").string());
    EXPECT_EQ(counter(), 2);
    EXPECT_FALSE(fs::exists(oldCopy)) << "the stale copy is left behind";
}

TEST_F(ExportDetailsTest, LargeSourceIsReducedByAThird)
{
    const std::string source = picture("large.bmp");
    writePicture(source, 3000, 2000, 3, "bmp");
    CExportDetails cache;
    auto copy = cache.GetBitmap(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixelsWide(), 1000);
    EXPECT_EQ(copy->pixelsHigh(), 666);
}

TEST_F(ExportDetailsTest, TinySourceGivesAtLeastOnePixel)
{
    const std::string source = picture("tiny.png");
    writePicture(source, 2, 2, 3, "png");
    CExportDetails cache;
    auto copy = cache.GetBitmap(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixelsWide(), 1);
    EXPECT_EQ(copy->pixelsHigh(), 1);
}

TEST_F(ExportDetailsTest, AlphaSurvivesTheWorkingCopyFile)
{
    const std::string source = picture("cutout.png");
    writePicture(source, 9, 6, 4, "png");
    CExportDetails cache;
    auto made = cache.GetBitmap(source);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->samplesPerPixel(), 4);
    EXPECT_TRUE(made->hasAlpha());

    auto readBack = cache.GetBitmap(source); // from the TLB file this time
    ASSERT_TRUE(readBack);
    EXPECT_TRUE(readBack->hasAlpha());
    EXPECT_TRUE(sameRows(*made, *readBack));
    EXPECT_NE(readBack->bitmapData()[3], readBack->bitmapData()[readBack->bytesPerRow() + 3]) << "alpha is flat";
}

TEST_F(ExportDetailsTest, ConfigPathChoosesTheFolderOfTemp)
{
    const std::string source = picture("photo.png");
    writePicture(source, 30, 30, 3, "png");
    const fs::path config = fs::path(m_dir.path().toStdString()) / "config";
    m_context->writeProfileString("Talbrook", "ConfigPath", config.string());
    CExportDetails cache;
    ASSERT_TRUE(cache.GetBitmap(source));
    EXPECT_EQ(cache.GetWorkingCopyPath(source), (config / "Temp" / "1.tlb").string());
    EXPECT_TRUE(fs::is_regular_file(config / "Temp" / "1.tlb"));
}

TEST_F(ExportDetailsTest, KnownCopyOutlivesItsDeletedSource)
{
    const std::string source = picture("photo.png");
    writePicture(source, 30, 30, 3, "png");
    CExportDetails cache;
    ASSERT_TRUE(cache.GetBitmap(source));
    fs::remove(source);
    auto copy = cache.GetBitmap(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixelsWide(), 10);
    EXPECT_EQ(counter(), 1);
}

TEST_F(ExportDetailsTest, RelocatedSourceIsCachedUnderTheFileFound)
{
    const std::string asked = picture("old/photo.png");
    const std::string found = picture("photo.png");
    writePicture(found, 30, 30, 3, "png");
    m_context->movedFrom = asked;
    m_context->movedTo = found;
    CExportDetails cache;

    // Each request for the missing path looks for it again, and takes the copy of the file found.
    ASSERT_TRUE(cache.GetBitmap(asked));
    ASSERT_TRUE(cache.GetBitmap(asked));
    EXPECT_EQ(m_context->locateCalls, 2);
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), 1);
    EXPECT_TRUE(cache.GetWorkingCopyPath(asked).empty());
    ASSERT_FALSE(cache.GetWorkingCopyPath(found).empty());

    // The file where it was found is what decides whether its copy is stale.
    fs::last_write_time(found, fs::last_write_time(cache.GetWorkingCopyPath(found)) + std::chrono::seconds(5));
    ASSERT_TRUE(cache.GetBitmap(found));
    EXPECT_EQ(counter(), 2);

    // The old file back, older than every copy: it is drawn as itself, not as the file found.
    m_context->movedFrom.clear();
    fs::create_directories(fs::path(asked).parent_path());
    writePicture(asked, 60, 60, 3, "png");
    fs::last_write_time(asked, fs::last_write_time(cache.GetWorkingCopyPath(found)) - std::chrono::seconds(60));
    auto back = cache.GetBitmap(asked);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelsWide(), 20);
    EXPECT_EQ(cache.GetBitmap(found)->pixelsWide(), 10);
}

TEST_F(ExportDetailsTest, UnreadableSourceChangesNothing)
{
    CExportDetails cache;
    EXPECT_FALSE(cache.GetBitmap(picture("missing.png")));
    const std::string broken = picture("broken.png");
    std::ofstream(broken) << "not a picture";
    std::unique_ptr<FOLMacCMBitmap> slot = pattern(2, 2, 3);
    EXPECT_FALSE(cache.GetBitmap(slot, broken));
    EXPECT_FALSE(slot);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), 0);
}

TEST_F(ExportDetailsTest, FailedSaveIsNotRecordedAndIsMadeAgain)
{
    const std::string source = picture("photo.png");
    writePicture(source, 30, 30, 3, "png");
    // A file where the configuration folder should be: "Temp" cannot be made inside it.
    const fs::path blocker = fs::path(m_dir.path().toStdString()) / "blocker";
    std::ofstream(blocker) << "x";
    m_context->writeProfileString("Talbrook", "ConfigPath", blocker.string());
    CExportDetails cache;

    auto unsaved = cache.GetBitmap(source);
    ASSERT_TRUE(unsaved) << "the drawing still gets its reduced picture";
    EXPECT_EQ(unsaved->pixelsWide(), 10);
    EXPECT_EQ(cache.GetWorkingCopyPath(source), "");
    EXPECT_EQ(counter(), 0);

    m_context->writeProfileString("Talbrook", "ConfigPath", "");
    ASSERT_TRUE(cache.GetBitmap(source));
    EXPECT_EQ(cache.GetWorkingCopyPath(source), (m_app / "Temp" / "1.tlb").string());
}

TEST_F(ExportDetailsTest, VanishedCopyIsMadeAgain)
{
    const std::string source = picture("photo.png");
    writePicture(source, 30, 30, 3, "png");
    CExportDetails cache;
    ASSERT_TRUE(cache.GetBitmap(source));
    fs::remove(cache.GetWorkingCopyPath(source));
    ASSERT_TRUE(cache.GetBitmap(source));
    EXPECT_EQ(cache.GetWorkingCopyPath(source), (m_app / "Temp" / "2.tlb").string());
}

TEST_F(ExportDetailsTest, RemovalDeletesTheFileAndForgetsTheEntry)
{
    const std::string source = picture("photo.png");
    writePicture(source, 30, 30, 3, "png");
    CExportDetails cache;
    EXPECT_FALSE(cache.RemoveWorkingBitmapEntries(source));
    ASSERT_TRUE(cache.GetBitmap(source));
    const std::string copy = cache.GetWorkingCopyPath(source);

    EXPECT_TRUE(cache.RemoveWorkingBitmapEntries(source));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(cache.GetWorkingCopyPath(source), "");
    EXPECT_FALSE(cache.RemoveWorkingBitmapEntries(source));
}

TEST_F(ExportDetailsTest, WorkingBitmapSizePreference)
{
    const std::string source = picture("photo.png");
    writePicture(source, 60, 40, 3, "png");
    m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 0);
    CExportDetails cache;
    EXPECT_FLOAT_EQ(cache.GetReductionFactor(), 1.0f / 3);
    ASSERT_EQ(cache.GetBitmap(source)->pixelsWide(), 20);

    // The application's settings arrive later; copies of the old size are made again.
    m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 2);
    cache.SetWorkingImageSize();
    EXPECT_FLOAT_EQ(cache.GetReductionFactor(), 0.5f);
    auto copy = cache.GetBitmap(source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->pixelsWide(), 30);
    EXPECT_EQ(copy->pixelsHigh(), 20);
    EXPECT_EQ(counter(), 2);
}

// A copy already known is drawn while another copy's running number is being written to
// the profile: no draw waits for the profile's file.
TEST_F(ExportDetailsTest, AKnownCopyIsDrawnWhileTheProfileIsWritten)
{
    const std::string a = picture("a.png"), b = picture("b.png");
    writePicture(a, 30, 30, 3, "png");
    writePicture(b, 60, 30, 3, "png");
    CExportDetails cache;
    ASSERT_TRUE(cache.GetBitmap(a));
    Meeting meeting;
    std::atomic<bool> drawnMeanwhile{false};
    m_context->onCounterWrite = [&] {
        meeting.reach("writing");
        // Held until the draw is done (bounded, should it wait for this write).
        drawnMeanwhile = meeting.awaitPoint("drawn");
    };
    std::unique_ptr<FOLMacCMBitmap> gotB;
    std::thread maker([&] { gotB = cache.GetBitmap(b); });
    EXPECT_TRUE(meeting.awaitPoint("writing"));
    const auto gotA = cache.GetBitmap(a);
    meeting.reach("drawn");
    maker.join();
    m_context->onCounterWrite = nullptr;
    EXPECT_TRUE(drawnMeanwhile) << "the draw waited for the profile's write";
    ASSERT_TRUE(gotA && gotB);
    EXPECT_EQ(gotA->pixelsWide(), 10);
    EXPECT_EQ(counter(), 2);
}

// The lock guards the table, not the decode: two pictures are looked for and decoded at
// the same time, and a picture asked for again while it is being made is made once.
TEST_F(ExportDetailsTest, PicturesAreMadeSideBySideAndEachOnce)
{
    const std::string a = picture("a.png"), b = picture("b.png");
    writePicture(a, 30, 30, 3, "png");
    writePicture(b, 60, 30, 3, "png");
    CExportDetails cache;
    Meeting meeting;
    std::atomic<bool> bothInside{true};
    m_context->onLocate = [&](const std::string& path) {
        meeting.reach(path);
        // Each waits inside until the other is inside too.
        if (!meeting.awaitPoint(path == a ? b : a))
            bothInside = false;
    };
    std::unique_ptr<FOLMacCMBitmap> gotA, gotB;
    std::thread first([&] { gotA = cache.GetBitmap(a); });
    std::thread second([&] { gotB = cache.GetBitmap(b); });
    first.join();
    second.join();
    EXPECT_TRUE(bothInside) << "one picture waited for the other's decode";
    ASSERT_TRUE(gotA && gotB);
    EXPECT_EQ(gotB->pixelsWide(), 20);
    EXPECT_NE(cache.GetWorkingCopyPath(a), cache.GetWorkingCopyPath(b));
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), 2);
    EXPECT_EQ(counter(), 2);

    // The same picture twice at once: the second request waits for the first's copy.
    const std::string c = picture("c.png");
    writePicture(c, 30, 60, 3, "png");
    const int before = m_context->locateCalls;
    m_context->onLocate = [&](const std::string&) {
        meeting.reach("c inside");
        holdUntilARequestWaits(cache); // the second request
    };
    const auto [gotC1, gotC2] = askTwice(cache, meeting, "c inside", c, c);
    ASSERT_TRUE(gotC1 && gotC2);
    EXPECT_EQ(m_context->locateCalls - before, 1) << "decoded once";
    EXPECT_EQ(gotC2->pixelsHigh(), 20);
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), 3);
}

// A missing picture found as another file is that file's copy: a request for the found
// file that is being made meanwhile is waited for, not decoded a second time.
TEST_F(ExportDetailsTest, APictureFoundElsewhereWaitsForThatFilesCopy)
{
    const std::string asked = picture("old/photo.png"), found = picture("photo.png");
    writePicture(found, 60, 30, 3, "png");
    m_context->movedFrom = asked;
    m_context->movedTo = found;
    CExportDetails cache;
    Meeting meeting;
    m_context->onLocate = [&](const std::string& path) {
        if (path != found)
            return;
        meeting.reach("found inside");
        holdUntilARequestWaits(cache); // the request for the missing path
    };
    const auto [gotFound, gotAsked] = askTwice(cache, meeting, "found inside", found, asked);
    m_context->onLocate = nullptr;
    ASSERT_TRUE(gotFound && gotAsked);
    EXPECT_TRUE(sameRows(*gotFound, *gotAsked));
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), 1) << "decoded twice";
    EXPECT_EQ(counter(), 1);

    // Asked for again, the missing path takes the found file's copy; its own mark is free.
    ASSERT_TRUE(cache.GetBitmap(asked));
    EXPECT_EQ(counter(), 1);
}

// ---------------------------------------------------------------------------------------
// JPEG photos reduced while they are decoded

namespace {

// How a synthetic JPEG is written: components 1 (grey), 3 (colour) or 4 (CMYK, with or
// without Adobe's marker, or YCCK); the colour planes' sampling; progressive or not; a
// restart interval in MCU rows.
struct JpegForm {
    int components = 3;
    int hSample = 2, vSample = 2; // of the first component; the others take 1 × 1
    bool progressive = false;
    int restartRows = 0;
    bool adobe = true;
    bool ycck = false;
};

// Every pixel differs from its neighbours, so a row or column sampled one off shows.
bool writeJpeg(const std::string& path, int w, int h, const JpegForm& form)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = form.components;
    c.in_color_space = form.components == 1 ? JCS_GRAYSCALE : form.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (form.ycck)
        jpeg_set_colorspace(&c, JCS_YCCK);
    if (form.components == 4)
        c.write_Adobe_marker = form.adobe;
    jpeg_set_quality(&c, 95, TRUE);
    c.comp_info[0].h_samp_factor = form.hSample;
    c.comp_info[0].v_samp_factor = form.vSample;
    for (int i = 1; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.restart_in_rows = form.restartRows;
    if (form.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * static_cast<size_t>(form.components));
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < form.components; ++s)
                row[static_cast<size_t>(x * form.components + s)] =
                    static_cast<uint8_t>((x * 37 + y * 91 + s * 71 + (x * y) % 23) * 5);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(file) == 0;
}

std::vector<char> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What the copy was before photos were reduced while decoding: the picture loaded whole,
// then reduced.
std::unique_ptr<FOLMacCMBitmap> twoStepCopy(const std::string& path, float factor)
{
    auto full = FOLMacCMBitmap::fromFile(path, FOLImagePassword().c_str());
    if (!full)
        return nullptr;
    return CCommonInterface::GetThumbnailImage(FOLReducedSide(full->pixelsWide(), factor),
                                               FOLReducedSide(full->pixelsHigh(), factor), full.get());
}

// Geometry, depth, resolution and every byte of every row, the padding included unless
// the copy was read back from its file (whose loader pads rows to four bytes).
::testing::AssertionResult sameCopy(const FOLMacCMBitmap* made, const FOLMacCMBitmap* expected,
                                    bool readBack = false)
{
    if (!made || !expected)
        return made == expected ? ::testing::AssertionSuccess()
                                : ::testing::AssertionFailure() << (made ? "made a copy" : "made none")
                                                                << " where the two steps made "
                                                                << (expected ? "one" : "none");
    if (made->pixelsWide() != expected->pixelsWide() || made->pixelsHigh() != expected->pixelsHigh() ||
        made->bitsPerPixel() != expected->bitsPerPixel() || made->samplesPerPixel() != expected->samplesPerPixel() ||
        made->hasAlpha() != expected->hasAlpha() || (!readBack && made->bytesPerRow() != expected->bytesPerRow()) ||
        made->getXDpi() != expected->getXDpi() || made->getYDpi() != expected->getYDpi())
        return ::testing::AssertionFailure()
               << made->pixelsWide() << "x" << made->pixelsHigh() << "x" << made->bitsPerPixel() << " stride "
               << made->bytesPerRow() << " dpi " << made->getXDpi() << " against " << expected->pixelsWide() << "x"
               << expected->pixelsHigh() << "x" << expected->bitsPerPixel() << " stride " << expected->bytesPerRow()
               << " dpi " << expected->getXDpi();
    const size_t span = readBack ? static_cast<size_t>(made->pixelsWide() * made->samplesPerPixel())
                                 : static_cast<size_t>(made->bytesPerRow());
    for (int y = 0; y < made->pixelsHigh(); ++y) {
        if (std::memcmp(made->bitmapData() + static_cast<size_t>(y) * static_cast<size_t>(made->bytesPerRow()),
                        expected->bitmapData() + static_cast<size_t>(y) * static_cast<size_t>(expected->bytesPerRow()),
                        span) != 0)
            return ::testing::AssertionFailure() << "row " << y << " (bottom first) differs";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The copy of a JPEG is reduced while the photo is decoded, and is byte for byte the copy
// that loading the photo whole and reducing it gives, at every size, form and divisor.
TEST_F(ExportDetailsTest, JpegCopiesAreTheTwoStepCopiesByteForByte)
{
    struct Case {
        const char* name;
        int w, h;
        JpegForm form;
    };
    JpegForm grey, cmyk, plainCmyk, ycck, h444, h422, h440, h411, progressive, restarts;
    grey.components = 1;
    cmyk.components = plainCmyk.components = ycck.components = 4;
    cmyk.hSample = cmyk.vSample = plainCmyk.hSample = plainCmyk.vSample = 1;
    plainCmyk.adobe = false;
    ycck.ycck = true;
    h444.hSample = h444.vSample = 1;
    h422.vSample = 1;
    h440.hSample = 1;
    h411.hSample = 4;
    h411.vSample = 1;
    progressive.progressive = true;
    restarts.restartRows = 1;
    const Case synthetic[] = {
        {"1x1", 1, 1, {}},        {"2x3", 2, 3, {}},         {"3x2", 3, 2, h444},      {"4x5", 4, 5, {}},
        {"5x4", 5, 4, h422},      {"5x5", 5, 5, grey},       {"7x11", 7, 11, {}},      {"100x31", 100, 31, h440},
        {"301x199", 301, 199, {}}, {"302x200", 302, 200, grey}, {"161x97", 161, 97, cmyk},
        {"97x161", 97, 161, plainCmyk}, {"130x67", 130, 67, ycck}, {"257x129", 257, 129, h411},
        {"243x170", 243, 170, progressive}, {"333x222", 333, 222, restarts},
    };
    std::vector<std::pair<std::string, std::string>> files; // name, path
    for (const Case& c : synthetic) {
        const std::string path = picture(std::string(c.name) + "-" + std::to_string(c.form.components) + ".jpg");
        ASSERT_TRUE(writeJpeg(path, c.w, c.h, c.form)) << c.name;
        files.emplace_back(c.name, path);
    }
    // Files made elsewhere: baseline, progressive and arithmetic-coded ones (227 × 149).
    for (const char* name : {"testorig.jpg", "testimgint.jpg", "testimgari.jpg"}) {
        const fs::path real = fs::path(FOL_TESTDATA_DIR) / "images" / "jpeg" / name;
        ASSERT_TRUE(fs::is_regular_file(real)) << real;
        fs::copy_file(real, picture(name), fs::copy_options::overwrite_existing);
        files.emplace_back(name, picture(name));
    }
    // A name in capitals is a JPEG name too.
    fs::copy_file(picture("testorig.jpg"), picture("CAPITALS.JPEG"));
    files.emplace_back("CAPITALS.JPEG", picture("CAPITALS.JPEG"));

    int made = 0;
    for (int divisor : {3, 2, 1, 4, 7}) {
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", divisor);
        CExportDetails cache;
        const float factor = cache.GetReductionFactor();
        for (const auto& [name, path] : files) {
            SCOPED_TRACE(name + " at 1/" + std::to_string(divisor));
            const auto expected = twoStepCopy(path, factor);
            ASSERT_TRUE(expected);
            // The reduction while decoding reads each of these itself…
            const auto streamed = FOLReduceJpegFile(path, factor);
            ASSERT_TRUE(streamed) << "left to the full load";
            EXPECT_TRUE(sameCopy(streamed.get(), expected.get()));
            // …and the cache hands out the same copy, as made and as read back from its file.
            EXPECT_TRUE(sameCopy(cache.GetBitmap(path).get(), expected.get()));
            ++made;
            EXPECT_TRUE(sameCopy(cache.GetBitmap(path).get(), expected.get(), true));
        }
    }
    EXPECT_EQ(counter(), made) << "one copy per picture and divisor";
}

namespace {
// The alerts the user is told, caught instead of shown.
struct CaptureSink final : FOLErrorSink {
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
    bool needsMainThread() const override { return false; }
    std::vector<FOLAlert> alerts;
};

// A JPEG's bytes with its frame header made to say 8001 x 5335, one pixel over the loader's
// limit (the library finishes the rest when it decodes); unchanged without a frame header.
std::vector<char> oversized(std::vector<char> bytes)
{
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        if (static_cast<uint8_t>(bytes[i]) == 0xFF && static_cast<uint8_t>(bytes[i + 1]) == 0xC0) {
            const uint8_t frame[4] = {5335 >> 8, 5335 & 0xFF, 8001 >> 8, 8001 & 0xFF};
            std::memcpy(&bytes[i + 5], frame, sizeof(frame));
            break;
        }
    return bytes;
}
} // namespace

// A JPEG that the reduction cannot read whole goes the loader's way and ends as it always
// has: a truncated or damaged stream the library finishes gives the same picture; one it
// refuses gives nothing (no entry, no number, no file); a PNG under a JPEG name is read as
// a PNG; one over the size limit is refused once, with the loader's alert.
TEST_F(ExportDetailsTest, BrokenJpegsEndAsTheyDidBefore)
{
    const std::string whole = picture("whole.jpg");
    ASSERT_TRUE(writeJpeg(whole, 211, 157, JpegForm{}));
    const std::vector<char> bytes = fileBytes(whole);
    ASSERT_GT(bytes.size(), 1000u);
    const auto sofAt = [&] {
        for (size_t i = 0; i + 1 < bytes.size(); ++i)
            if (static_cast<uint8_t>(bytes[i]) == 0xFF && static_cast<uint8_t>(bytes[i + 1]) == 0xC0)
                return i;
        return size_t(0);
    }();
    ASSERT_GT(sofAt, 0u);

    struct Case {
        const char* name;
        std::vector<char> bytes;
        bool streams; // read whole by the reduction
        bool copy;    // what the two steps give
    };
    std::vector<char> half(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    std::vector<char> headerOnly(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sofAt + 6));
    std::vector<char> zeroedScan = bytes, strayMarkers = bytes;
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 40; ++i) {
        zeroedScan[i] = 0;
        strayMarkers[i] = static_cast<char>(strayMarkers[i] ^ 0x5A);
    }
    std::vector<char> badPrecision = bytes;
    badPrecision[sofAt + 4] = 9; // a sample precision the library does not decode
    const std::string png = picture("real.png");
    writePicture(png, 40, 30, 3, "png");
    const std::vector<Case> cases = {
        {"truncated", half, true, true},
        {"zeroed scan", zeroedScan, true, true},
        {"stray markers", strayMarkers, false, false},
        {"header only", headerOnly, false, false},
        {"bad precision", badPrecision, false, false},
        {"empty", {}, false, false},
        {"png named jpg", fileBytes(png), false, true},
        // 12-bit samples: read as the loader reads them, or refused by both.
        {"12-bit", fileBytes((fs::path(FOL_TESTDATA_DIR) / "images" / "jpeg" / "monkey12.jpg").string()), false, false},
    };
    CExportDetails cache;
    const float factor = cache.GetReductionFactor();
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = picture(std::string(c.name) + ".jpg");
        writeBytes(path, c.bytes);
        const auto expected = twoStepCopy(path, factor);
        const bool twelveBit = std::string(c.name) == "12-bit";
        if (!twelveBit)
            ASSERT_EQ(bool(expected), c.copy) << FOLMacCMBitmap::lastLoadError();
        const auto streamed = FOLReduceJpegFile(path, factor);
        EXPECT_EQ(bool(streamed), twelveBit ? bool(expected) : c.streams);
        if (streamed)
            EXPECT_TRUE(sameCopy(streamed.get(), expected.get()));
        copies += bool(expected);
        EXPECT_TRUE(sameCopy(cache.GetBitmap(path).get(), expected.get()));
        EXPECT_EQ(cache.GetWorkingCopyPath(path).empty(), !expected);
        EXPECT_EQ(counter(), copies);
        EXPECT_EQ(tlbFilesIn(m_app / "Temp"), copies);
    }

    // Over the loader's pixel limit: the loader's answer, with its one alert.
    auto sink = std::make_shared<CaptureSink>();
    FOLSetErrorSink(sink);
    const std::string huge = picture("huge.jpg");
    writeBytes(huge, oversized(bytes));
    EXPECT_FALSE(FOLReduceJpegFile(huge, factor));
    EXPECT_TRUE(sink->alerts.empty()) << "the reduction tells nobody";
    EXPECT_FALSE(cache.GetBitmap(huge));
    FOLSetErrorSink(nullptr);
    EXPECT_EQ(sink->alerts.size(), 1u);
    EXPECT_EQ(counter(), copies);
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), copies);
}

namespace {
// Counts the opens of one file as the kernel reports them, so a test sees whether it was read.
class FileOpens {
public:
    explicit FileOpens(const std::string& path)
        : m_fd(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(inotify_add_watch(m_fd, path.c_str(), IN_OPEN), 0);
    }
    ~FileOpens() { ::close(m_fd); }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;
    int count()
    {
        alignas(inotify_event) char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                m_count += (event->mask & IN_OPEN) != 0;
                p += sizeof(inotify_event) + event->len;
            }
        return m_count;
    }

private:
    int m_fd;
    int m_count = 0;
};
} // namespace

// A page is drawn again and again: a picture over the size limit is told about once and not
// read again, until its file changes.
TEST_F(ExportDetailsTest, ARefusedPictureIsToldOnceAndNotReadAgainUntilItChanges)
{
    auto sink = std::make_shared<CaptureSink>();
    FOLSetErrorSink(sink);
    const std::string huge = picture("huge.jpg");
    ASSERT_TRUE(writeJpeg(huge, 211, 157, JpegForm{}));
    const std::vector<char> bytes = oversized(fileBytes(huge));
    ASSERT_NE(bytes, fileBytes(huge));
    writeBytes(huge, bytes);

    CExportDetails cache;
    FileOpens opens(huge);
    EXPECT_FALSE(cache.GetBitmap(huge));
    EXPECT_EQ(sink->alerts.size(), 1u);
    // Counted after each request: the kernel folds like events that follow each other unread.
    const int firstOpens = opens.count();
    for (int draw = 0; draw < 5; ++draw) {
        EXPECT_FALSE(cache.GetBitmap(huge));
        EXPECT_EQ(opens.count(), firstOpens) << "the refused picture was read again at draw " << draw;
    }
    EXPECT_EQ(sink->alerts.size(), 1u);
    EXPECT_EQ(tlbFilesIn(m_app / "Temp"), 0);

    // Written again (still too large): told once more.
    writeBytes(huge, bytes);
    fs::last_write_time(huge, fs::last_write_time(huge) + std::chrono::seconds(2));
    EXPECT_FALSE(cache.GetBitmap(huge));
    EXPECT_FALSE(cache.GetBitmap(huge));
    FOLSetErrorSink(nullptr);
    EXPECT_EQ(sink->alerts.size(), 2u);
}

TEST(ExportDetailsInstance, IsOneForTheProcess)
{
    EXPECT_EQ(&g_ExportDetails(), &g_ExportDetails());
}
