// The player bundle: its copy of the player, its resource archive and its thumbnail.
#include "FOLSlideShowBundle.h"

#include "CxImage.h"
#include "FOLMacCMBitmap.h"
#include "FOLPagePreviewTrailer.h"
#include "FOLQImageBridge.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, since an ofstream creates none; binary mode keeps the \r line
// ends as given.
void writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that does not exist reads as an empty string, so comparing with a non-empty text also
// checks that the file is there.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets its own temporary folder, with a stand-alone player under app and a save folder
// beside it for the bundle.
struct SlideShowBundle : ::testing::Test {
    QTemporaryDir temp;
    fs::path dir() const { return temp.path().toStdString(); }
    fs::path player() const { return dir() / "app" / "Lanternia.app"; }

    void SetUp() override
    {
        writeText(player() / "Contents" / "Lanternia", "#!/bin/sh\n");
        writeText(player() / "Contents" / "Resources" / "player.txt", "player data");
        // Made here because the writer does not create it: the "no save folder" case below expects
        // a refusal.
        fs::create_directories(dir() / "save");
    }

    // Frames and information files of pages 1 and 3 of a three-page album.
    FOLSlideShowBundleJob job()
    {
        FOLSlideShowBundleJob j;
        j.player = player();
        j.bundle = dir() / "save" / "Trip.app";
        // The third value is NoOfPages, the 2 chosen pages and not the album's 3.
        j.info = {"Trip", "A4", 2, 6, 4};
        j.clientURL = "https://lab.example";
        // One flag for each album page, counted from 0, while the entries of pages carry numbers
        // counted from 1. A test that changes the selection has to change pages to match.
        j.selection = {1, 0, 1};
        for (int n : {1, 3}) {
            const fs::path frame = dir() / "frames" / ("Page00" + std::to_string(n) + ".jpg");
            QImage image(32, 24, QImage::Format_RGB888);
            // Different colours let a test tell from a decoded preview which page it came from.
            image.fill(n == 1 ? Qt::red : Qt::blue);
            fs::create_directories(frame.parent_path());
            EXPECT_TRUE(image.save(QString::fromStdString(frame.string()), "JPG"));
            // The job names only the frame; the information file is found by its place beside the
            // frame, under the same name with another extension.
            writeText(fs::path(frame).replace_extension(".inf"), "Page00" + std::to_string(n) + "\r1 : beach\r");
            j.pages.push_back({n, frame});
        }
        return j;
    }
};

}  // namespace

TEST_F(SlideShowBundle, HoldsThePlayerAndTheSelectedPages)
{
    FOLSlideShowBundleJob j = job();
    // Four bytes are enough, because the archive carries the audio file's bytes as they are and
    // nothing here plays them.
    writeText(dir() / "tune.mid", "MThd");
    j.audio = dir() / "tune.mid";
    const FOLSlideShowBundleResult result = FOLWriteSlideShowBundle(j);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(readText(j.bundle / "Contents" / "Resources" / "player.txt"), "player data");
    // The mask leaves out the set-id and sticky bits, so only the read, write and enter rights are
    // compared.
    for (const fs::path& folder : {j.bundle, j.bundle / "Contents", j.bundle / "Contents" / "Resources"})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0755)) << folder;

    std::string error;
    const auto resource = FOLReadSlideShowResource(j.bundle / "Contents" / "Resources" / kSlideShowResourceFile, error);
    ASSERT_TRUE(resource) << error;
    EXPECT_EQ(resource->info.Name, "Trip");
    EXPECT_EQ(resource->info.NoOfPages, 2);
    EXPECT_EQ(resource->clientURL, "https://lab.example");
    EXPECT_EQ(resource->selection, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(std::string(resource->audio.begin(), resource->audio.end()), "MThd");
    EXPECT_TRUE(resource->cover.empty());
    ASSERT_EQ(resource->pages.size(), 2u);
    // Selection 1, 0, 1: Page001 and Page003, nothing for page 2.
    EXPECT_EQ(resource->pages[0].number, 1);
    EXPECT_EQ(resource->pages[1].number, 3);
    EXPECT_EQ(resource->pages[1].info, "Page003\r1 : beach\r");
    QImage third;
    ASSERT_TRUE(third.loadFromData(resource->pages[1].preview.data(), int(resource->pages[1].preview.size())));
    // JPEG does not keep colours exactly, so a threshold is used; page 1's red would give a blue
    // value near 0.
    EXPECT_GT(qBlue(third.pixel(10, 10)), 200);
    // Nothing is left beside the bundle.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir() / "save"), fs::directory_iterator()), 1);
}

TEST_F(SlideShowBundle, ThumbnailIsAPreviewTrailerReadByTheImageLayer)
{
    QImage square(100, 100, QImage::Format_RGB888);
    square.fill(Qt::magenta);
    square.setPixel(0, 0, qRgb(0, 255, 0));  // the top left corner marks the orientation
    const auto bitmap = FOLBitmapFromImage(square, true);
    FOLSlideShowBundleJob j = job();
    j.thumbnail = FOLPagePreviewTrailerBlock(*bitmap, {2400, 1800}, 72, 0);
    ASSERT_TRUE(FOLWriteSlideShowBundle(j).ok);
    const fs::path thumb = j.bundle / "Contents" / "Resources" / kSlideShowThumbFile;
    // Three bytes for each of the 10000 pixels make 30000, which leaves 99 bytes for the rest of
    // the block.
    ASSERT_EQ(fs::file_size(thumb), 30099u);
    const std::string bytes = readText(thumb);
    // The length is given so that the zero byte after the 10 characters is compared too; without
    // it the string would stop before that byte.
    EXPECT_EQ(bytes.substr(bytes.size() - 11), std::string("TAL_PRJ_13\0", 11));
    EXPECT_EQ(bytes.substr(bytes.size() - 19, 8), std::string(8, '\0'));

    CxImage image(thumb.c_str(), CXIMAGE_FORMAT_UNKNOWN, true, false);
    ASSERT_TRUE(image.IsValid()) << image.GetLastError();
    const auto rep = FOLMacCMBitmap::createBitmapImageRepFromCxImage(image);
    ASSERT_TRUE(rep);
    const QImage read = FOLImageFromBitmap(*rep).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(read.size(), QSize(100, 100));
    // A picture flipped or turned on the way would have its green corner elsewhere; the exact
    // colours also show that the thumbnail is stored without loss.
    EXPECT_EQ(read.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(read.pixel(99, 99), qRgb(255, 0, 255));
}

TEST_F(SlideShowBundle, ReplacesAnEarlierBundleWhole)
{
    FOLSlideShowBundleJob j = job();
    ASSERT_TRUE(FOLWriteSlideShowBundle(j).ok);
    // A file the writer knows nothing of: it would survive if the new bundle were merged into the
    // old one.
    writeText(j.bundle / "stray.txt", "from before");
    j.selection = {0, 0, 1};
    j.pages.erase(j.pages.begin());
    ASSERT_TRUE(FOLWriteSlideShowBundle(j).ok);
    EXPECT_FALSE(fs::exists(j.bundle / "stray.txt"));
    std::string error;
    const auto resource = FOLReadSlideShowResource(j.bundle / "Contents" / "Resources" / kSlideShowResourceFile, error);
    ASSERT_TRUE(resource) << error;
    ASSERT_EQ(resource->pages.size(), 1u);
    EXPECT_EQ(resource->pages[0].number, 3);
}

TEST_F(SlideShowBundle, RefusesWhatWouldHarmThePlayerOrTheUser)
{
    struct Case {
        const char* what;
        std::function<void(FOLSlideShowBundleJob&)> change;
    };
    // The second path goes through ".." but ends at Contents/Trip.app inside the player, which is
    // why that place is checked below as well.
    const Case cases[] = {
        {"save folder inside the player", [&](FOLSlideShowBundleJob& j) { j.bundle = player() / "Trip.app"; }},
        {"save folder deep inside the player",
         [&](FOLSlideShowBundleJob& j) { j.bundle = player() / "Contents" / ".." / "Contents" / "Trip.app"; }},
        {"no player", [&](FOLSlideShowBundleJob& j) { j.player = dir() / "absent.app"; }},
        {"no save folder", [&](FOLSlideShowBundleJob& j) { j.bundle = dir() / "absent" / "Trip.app"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FOLSlideShowBundleJob j = job();
        // Written before the change is applied, so it lies in save/Trip.app whatever path the case
        // then puts into the job. That earlier bundle must outlive the refusal.
        writeText(j.bundle / "Contents" / "keep.txt", "earlier bundle");
        c.change(j);
        const FOLSlideShowBundleResult result = FOLWriteSlideShowBundle(j);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
        EXPECT_EQ(readText(dir() / "save" / "Trip.app" / "Contents" / "keep.txt"), "earlier bundle");
        EXPECT_FALSE(fs::exists(player() / "Trip.app"));
        EXPECT_FALSE(fs::exists(player() / "Contents" / "Trip.app"));
    }
}

TEST_F(SlideShowBundle, DamagedResourcesAreRefused)
{
    FOLSlideShowBundleJob j = job();
    ASSERT_TRUE(FOLWriteSlideShowBundle(j).ok);
    const std::string whole = readText(j.bundle / "Contents" / "Resources" / kSlideShowResourceFile);
    // Nothing at all, a cut near the start, one in the middle, and the loss of just the last byte:
    // even one absent byte has to be noticed.
    for (size_t cut : {size_t(0), size_t(6), whole.size() / 2, whole.size() - 1}) {
        std::string error;
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        EXPECT_FALSE(FOLReadSlideShowResource(part, error)) << cut;
        EXPECT_FALSE(error.empty());
    }
}
