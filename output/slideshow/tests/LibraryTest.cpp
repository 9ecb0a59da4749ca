// The slideshow library's listing, sizes and information.
#include "FOLSlideShowLibrary.h"

#include "FOLArchiver.h"
#include "FOLMovieMetadata.h"
#include "FOLSlideShowBundle.h"
#include "FOLSlideShowMovie.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, so a test can name a file deep inside a bundle that does not
// exist yet.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

void writeText(const fs::path& path, const std::string& text) { writeBytes(path, {text.begin(), text.end()}); }

struct SlideShowLibrary : ::testing::Test {
    QTemporaryDir temp;
    fs::path dir() const { return temp.path().toStdString(); }

    // A real movie of one small page carrying the information archive given.
    fs::path movie(const std::string& name)
    {
        const fs::path frame = dir() / "frame.jpg";
        QImage image(64, 48, QImage::Format_RGB888);
        image.fill(Qt::darkRed);
        EXPECT_TRUE(image.save(QString::fromStdString(frame.string()), "JPG"));
        FOLSlideShowMovieJob job;
        job.frames = {frame};
        job.output = dir() / name;
        job.info = {"Movie album", "A4", 1, 3, 2};
        EXPECT_TRUE(FOLWriteSlideShowMovie(job).ok);
        // Only the finished movie is to stay in the folder that the tests list.
        fs::remove(frame);
        return job.output;
    }

    // Builds just the parts the library looks at. The resource bytes are written unchecked, so a
    // test can pass a damaged archive, and withThumb decides whether the bundle is listed.
    void bundle(const std::string& name, bool withThumb, const std::vector<uint8_t>& resources)
    {
        const fs::path r = dir() / name / "Contents" / "Resources";
        writeText(dir() / name / "Contents" / "Lanternia", "player");
        writeBytes(r / kSlideShowResourceFile, resources);
        if (withThumb)
            writeText(r / kSlideShowThumbFile, "thumb");
    }
};

// A small archive that still yields album information: FileInfo names the file type and AlbumInfo
// holds two fields. The tests expect "VLSX" to be accepted and "VLSY" to be refused.
std::vector<uint8_t> resources(const char* fileType)
{
    FOLArchiveWriter writer(FOLArchiveKind::Keyed);
    writer.beginObject("FileInfo", FOLArchiveKind::Keyed);
    writer.encodeString("FileType", fileType);
    writer.endObject();
    writer.beginObject("AlbumInfo", FOLArchiveKind::Keyed);
    writer.encodeString("Name", "Bundle album");
    writer.encodeInt32("NoOfPages", 4);
    writer.endObject();
    return writer.toBytes();
}

}  // namespace

TEST_F(SlideShowLibrary, ListsBundlesWithThumbnailsAndMovies)
{
    bundle("A.app", true, resources("VLSX"));
    // Its archive is good, but without a thumbnail there is nothing to show for it, so it is left
    // out of the list.
    bundle("B.app", false, resources("VLSX"));
    movie("C.mov");
    writeText(dir() / "D.txt", "text");
    fs::create_directories(dir() / "E.mov");  // a folder is no movie
    const std::vector<FOLSlideShowItem> items = FOLListSlideShows(dir());
    // Five entries lie in the folder and two count: A.app and C.mov. The indexes below rely on the
    // list being in that order.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].slideshow, dir() / "A.app");
    // A bundle is shown by its thumbnail file, a movie by the movie file itself.
    EXPECT_EQ(items[0].itemPath, dir() / "A.app" / "Contents" / "Resources" / "SS_Thumb.vls");
    EXPECT_FALSE(items[0].isMovie);
    EXPECT_EQ(items[1].slideshow, dir() / "C.mov");
    EXPECT_EQ(items[1].itemPath, items[1].slideshow);
    EXPECT_TRUE(items[1].isMovie);
    // A folder that does not exist gives an empty list and no exception.
    EXPECT_TRUE(FOLListSlideShows(dir() / "gone").empty());

    std::string error;
    const auto bundleInfo = FOLReadSlideShowItemInfo(items[0], error);
    ASSERT_TRUE(bundleInfo) << error;
    EXPECT_EQ(bundleInfo->Name, "Bundle album");
    EXPECT_EQ(bundleInfo->NoOfPages, 4);
    const auto movieInfo = FOLReadSlideShowItemInfo(items[1], error);
    ASSERT_TRUE(movieInfo) << error;
    EXPECT_EQ(movieInfo->Name, "Movie album");
    EXPECT_EQ(movieInfo->NoOfUnqPhotos, 2);
}

TEST_F(SlideShowLibrary, SizesInMegabytes)
{
    for (int i = 0; i < 3; ++i)
        writeBytes(dir() / "S.app" / "Contents" / ("f" + std::to_string(i)), std::vector<uint8_t>(1000000, 1));
    // The item path "x" does not exist, so the size has to come from the slideshow folder, whose
    // files are counted below its subfolders too.
    EXPECT_EQ(FOLSlideShowSize({dir() / "S.app" / "x", dir() / "S.app", false}), 3000000u);
    // A megabyte is 1048576 bytes here: 3000000 / 1048576 = 2.861. Half of the last digit shown,
    // 0.005 MB, is 5242.88 bytes, so 5242 rounds down and 5243 rounds up.
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{3000000, "2.86 MB"}, {1048576, "1.00 MB"}, {0, "0.00 MB"}, {5242, "0.00 MB"}, {5243, "0.01 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(FOLSlideShowSizeText(c.bytes), c.text) << c.bytes;
}

TEST_F(SlideShowLibrary, ForeignOrDamagedSlideshowsHaveNoInformation)
{
    bundle("Foreign.app", true, resources("VLSY"));
    bundle("Junk.app", true, {1, 2, 3, 4});
    bundle("Empty.app", true, {});
    const fs::path good = movie("Good.mov");
    // A movie whose archive names another file type, and a movie cut short.
    std::ifstream in(good, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> foreign = bytes;
    const std::string vlsx = "VLSX";
    // Relies on the file type standing in the movie as plain bytes; the assertion after it stops
    // the test if that changes.
    auto at = std::search(foreign.begin(), foreign.end(), vlsx.begin(), vlsx.end());
    ASSERT_NE(at, foreign.end());
    // One byte for another keeps the file's length and its box sizes, so only the file type can be
    // the reason for the refusal.
    at[3] = 'Y';
    writeBytes(dir() / "Foreign.mov", foreign);
    // The metadata stands at the end of the movie, so losing 40 bytes cuts into it while the box
    // sizes still promise the whole.
    writeBytes(dir() / "Short.mov", std::vector<uint8_t>(bytes.begin(), bytes.end() - 40));
    writeText(dir() / "Text.mov", "not a movie");
    for (const std::string& name : {"Foreign.app", "Junk.app", "Empty.app"}) {
        // A new string for each name, so that a message from one case cannot pass for that of the
        // next.
        std::string error;
        EXPECT_FALSE(FOLReadSlideShowItemInfo({dir() / name / "Contents" / "Resources" / "SS_Thumb.vls", dir() / name, false}, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    for (const std::string& name : {"Foreign.mov", "Short.mov", "Text.mov"}) {
        std::string error;
        EXPECT_FALSE(FOLReadSlideShowItemInfo({dir() / name, dir() / name, true}, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}
