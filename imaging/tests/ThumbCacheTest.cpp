/*
 * Checks how thumbnails are made, stored and read back, by running ThumbCache against real files
 * in a temporary folder. Small helpers write two-coloured photos, build index files byte by byte
 * and read pixels back, so a test can tell by colour which picture a slot holds. The usual path is
 * InitScan on a folder, MakeThumb for an entry, Add to store that picture in the .ctl data file,
 * WriteIndexFile to record names and offsets, then Get through a cache opened afresh. The tests
 * also cover reused slots, damaged files, name limits, page spreads, and caches shared between
 * threads or open side by side on one folder.
 */
#include "ThumbCache.h"

#include "BitmapImageRep.h"
#include "FOLApplicationFolder.h"
#include "FOLStringTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Channels in red, green, blue order. Image rows made by the kit hold blue first, so writePhoto
// swaps them when it fills a row.
struct Colour {
    uint8_t r, g, b;
};

// A photo whose top-left quadrant is `mark` and the rest `fill`, saved in the format.
void writePhoto(const fs::path& path, int width, int height, Colour mark, Colour fill,
                uint32_t format = CXIMAGE_FORMAT_BMP)
{
    // The ASSERT macros need a function returning void, and a failure here leaves only this
    // helper, not the test that called it.
    CxImage img;
    ASSERT_NE(img.Create(width, height, 24, format), nullptr);
    for (int row = 0; row < height; ++row) {
        uint8_t* p = img.GetBits(row);
        // Row 0 is the bottom row, so the height is counted back from the top. With height 200,
        // row 199 gives 0 and row 100 gives 99, both inside the marked half (below 100), while row
        // 99 gives 100 and gets the fill colour.
        const int fromTop = height - 1 - row;
        for (int x = 0; x < width; ++x, p += 3) {
            Colour c = (x < width / 2 && fromTop < height / 2) ? mark : fill;
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    }
    ASSERT_TRUE(img.Save(path.string().c_str(), format)) << img.GetLastError();
}

// Bitmaps keep the kit's row order: row 0 is the bottom.
Colour pixelFromTop(const BitmapImageRep& rep, int x, int y)
{
    // Turns a top-based y into a stored row: in a picture 32 high, y = 0 reads row 31. Nothing
    // checks the range, so x and y must lie inside the picture, which must have three bytes per
    // pixel.
    const uint8_t* p = rep.bitmapData() + size_t(rep.pixelsHigh() - 1 - y) * rep.bytesPerRow() + x * 3;
    return {p[0], p[1], p[2]};
}

// Compares channel by channel. The default tolerance absorbs scaling and JPEG losses; 0 asks for
// an exact match, and tests whose colours lie close together pass 2. The channels are promoted to
// int before subtracting, so the difference can go below zero without wrapping.
bool near(Colour a, Colour b, int tol = 40)
{
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// A file that cannot be opened yields an empty vector, so comparing it with expected index bytes
// fails rather than throwing.
std::vector<uint8_t> readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends and a cache opened on the next line sees all the bytes.
void writeAll(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Builds the index a test expects or plants: the four-byte tag, then for each record a length that
// counts the terminating zero, the name, the zero and the slot offset. For "a.bmp" at 0 the length
// is 6 and the record takes 4 + 6 + 4 = 14 bytes. Records go out in the order given, so an
// expected index must list them in the order the cache writes them.
std::vector<uint8_t> indexBytes(const std::vector<std::pair<std::string, uint32_t>>& records)
{
    std::vector<uint8_t> out = {'T', 'U', '0', '4'};
    // Writes the low byte first whatever the machine's own byte order: 257 becomes 1, 1, 0, 0.
    auto word = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    for (const auto& [name, offset] : records) {
        word(uint32_t(name.size() + 1));
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        word(offset);
    }
    return out;
}

// Any two of these differ by 210 in at least one channel, far beyond the default tolerance of 40,
// so a picture read from the wrong slot cannot pass for the right one.
constexpr Colour kRed{230, 20, 20}, kBlue{20, 20, 230}, kGreen{20, 200, 20};
const QSizeF k64(64, 64);

// Gives each test an empty folder of its own. The entries it hands out carry invented stamps and
// sizes, so a test decides for itself whether a stored thumbnail counts as fresh or stale.
class ThumbCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FOLSetApplicationFolder(FOL_TEST_APP_DIR); }
    void SetUp() override
    {
        // The process id and test name keep test programs that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("folthumb-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left behind; old cache
        // files would upset the checks on file sizes and offsets.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The file need not exist, and its real time and size are not read. The default stamp of 1000
    // matches the one cacheFile stores, and 1024 bytes is what the description test expects to see
    // as 1.00 KB.
    _tag_FILESLIST entryFor(const std::string& name, uint32_t stamp = 1000)
    {
        _tag_FILESLIST e;
        e.szPath = (dir / name).string();
        e.dwModTime = stamp;
        e.dwFileSize = 1024;
        return e;
    }
    // Makes and stores the thumbnail of one file through a cache of its own.
    void cacheFile(const std::string& name, uint32_t stamp = 1000)
    {
        // The cache is local, so it is gone when the helper returns and later caches must work
        // from the files. The order matters: Add stores what MakeThumb prepared for the same
        // entry, and the index is written last because it records the offset of the stored slot.
        ThumbCache cache;
        ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
        auto e = entryFor(name, stamp);
        ASSERT_NE(cache.MakeThumb(e.szPath, &e, k64, 0, nullptr, -1), nullptr) << cache.GetLastError();
        ASSERT_TRUE(cache.Add(&e, false));
        ASSERT_TRUE(cache.WriteIndexFile("", ""));
    }

    fs::path dir;
};

TEST_F(ThumbCacheTest, FreshFolderGetsEmptyDataFileAndNoIndex)
{
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    EXPECT_EQ(cache.GetIndexPath(), (dir / "thumbs.idx").string());
    EXPECT_TRUE(fs::exists(dir / "thumbs.ctl"));
    // The data file is created at once, but stays empty until something is stored.
    EXPECT_EQ(fs::file_size(dir / "thumbs.ctl"), 0u);
    EXPECT_FALSE(fs::exists(dir / "thumbs.idx"));
    auto e = entryFor("none.bmp");
    EXPECT_EQ(cache.Get(&e, k64, true, nullptr, -1), nullptr);
    EXPECT_FALSE(cache.InitScan(dir.string(), "thumbs", 1, "")); // category mode needs one
}

TEST_F(ThumbCacheTest, WidePhotoAt64IsCutFromTheMiddleRowsAndSurvivesReopen)
{
    writePhoto(dir / "Photo.bmp", 400, 200, kRed, kBlue);
    // Declared outside the block so the picture outlives the cache that made it and can be
    // compared with the copy read back later.
    std::unique_ptr<BitmapImageRep> made;
    {
        ThumbCache cache;
        ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
        auto e = entryFor("Photo.bmp");
        made = cache.MakeThumb(e.szPath, &e, k64, 0, nullptr, -1);
        ASSERT_NE(made, nullptr) << cache.GetLastError();
        EXPECT_EQ(e.dwImageType, CXIMAGE_FORMAT_BMP);
        // The entry receives the size of the photo, not of the thumbnail.
        EXPECT_EQ(e.nImageWidth, 400);
        EXPECT_EQ(e.nImageHeight, 200);
        EXPECT_EQ(e.dwBpp, 24u);
        ASSERT_TRUE(cache.Add(&e, false));
        EXPECT_TRUE(cache.WriteIndexFile("", ""));
    }
    // The width sets the scale: 64 / 400 = 0.16, and 200 * 0.16 = 32 rows.
    ASSERT_EQ(made->pixelsWide(), 64);
    ASSERT_EQ(made->pixelsHigh(), 32);
    // Upright, not mirrored: the marked corner is top left.
    EXPECT_TRUE(near(pixelFromTop(*made, 2, 2), kRed));
    // The mark covers x below 32 and y below 16 in the thumbnail. Checking the bottom right and
    // top right corners as well catches a picture whose mark spreads too far or sits on the wrong
    // side.
    EXPECT_TRUE(near(pixelFromTop(*made, 61, 29), kBlue));
    EXPECT_TRUE(near(pixelFromTop(*made, 61, 2), kBlue));

    EXPECT_EQ(readAll(dir / "thumbs.idx"), indexBytes({{"Photo.bmp", 0}}));
    // One stored thumbnail takes exactly one slot, which is what lets offsets be plain multiples
    // of kSlotSize.
    EXPECT_EQ(fs::file_size(dir / "thumbs.ctl"), ThumbCache::kSlotSize);

    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    auto other = entryFor("photo.BMP"); // another name: no file of this folder
    EXPECT_EQ(cache.Get(&other, k64, true, nullptr, -1), nullptr);
    auto e = entryFor("Photo.bmp");
    auto got = cache.Get(&e, k64, true, nullptr, -1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(e.nImageWidth, 400);
    ASSERT_EQ(got->pixelsWide(), 64);
    ASSERT_EQ(got->pixelsHigh(), 32);
    // Compares the whole picture, with a tolerance of only 2, so that storing and reading back may
    // barely change it.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_TRUE(near(pixelFromTop(*got, x, y), pixelFromTop(*made, x, y), 2)) << x << "," << y;
}

TEST_F(ThumbCacheTest, StaleStampGivesNoThumbnailAndKeepsTheEntryStamp)
{
    writePhoto(dir / "a.bmp", 120, 80, kRed, kBlue);
    cacheFile("a.bmp", 1000);
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    auto e = entryFor("a.bmp", 2000);
    // For a .bmp the stamps are compared even though the check flag is false: 2000 against the
    // stored 1000 gives nothing. The entry must keep 2000, since the rebuild below stores the new
    // thumbnail with it.
    EXPECT_EQ(cache.Get(&e, k64, false, nullptr, -1), nullptr);
    EXPECT_EQ(e.dwModTime, 2000u);
    // The words alone follow the same rules.
    EXPECT_FALSE(cache.GetWords(&e, true));
    EXPECT_EQ(e.dwModTime, 2000u);
    auto fresh = entryFor("a.bmp", 1000);
    ASSERT_TRUE(cache.GetWords(&fresh, true));
    EXPECT_EQ(fresh.nImageWidth, 120);
    EXPECT_EQ(fresh.nImageHeight, 80);
    EXPECT_FALSE(fresh.szDesc.empty());
    auto missing = entryFor("b.bmp", 1000);
    EXPECT_FALSE(cache.GetWords(&missing, true));

    // A rebuilt entry replaces the slot in place.
    ASSERT_NE(cache.MakeThumb(e.szPath, &e, k64, 0, nullptr, -1), nullptr);
    ASSERT_TRUE(cache.Add(&e, false));
    EXPECT_NE(cache.Get(&e, k64, true, nullptr, -1), nullptr);
    EXPECT_EQ(fs::file_size(dir / "thumbs.ctl"), ThumbCache::kSlotSize);

    // An extension the kit does not know is compared only with the check flag.
    std::ofstream(dir / "page.dat") << "x";
    std::vector<uint8_t> bytes(ThumbCache::kThumbBytes, 200);
    auto d = entryFor("page.dat", 5);
    // A size is needed because Get gives no thumbnail for a slot whose width and height are zero.
    d.nImageWidth = 100;
    d.nImageHeight = 100;
    ASSERT_TRUE(cache.AddUserData(&d, bytes.data()));
    d.dwModTime = 6;
    EXPECT_NE(cache.Get(&d, k64, false, nullptr, -1), nullptr);
    // Set again so that this call asks with 6, whatever the previous Get left in the entry. Only
    // the check flag then differs between the two calls.
    d.dwModTime = 6;
    EXPECT_EQ(cache.Get(&d, k64, true, nullptr, -1), nullptr);
}

TEST_F(ThumbCacheTest, SlotOfARemovedFileIsReused)
{
    writePhoto(dir / "a.bmp", 50, 50, kRed, kRed);
    writePhoto(dir / "b.bmp", 50, 50, kBlue, kBlue);
    writePhoto(dir / "c.bmp", 50, 50, kGreen, kGreen);
    cacheFile("a.bmp");
    cacheFile("b.bmp");
    // Two files, two slots: a at offset 0 and b one slot further. Removing a.bmp next leaves the
    // first slot without a file.
    ASSERT_EQ(readAll(dir / "thumbs.idx"), indexBytes({{"a.bmp", 0}, {"b.bmp", ThumbCache::kSlotSize}}));
    fs::remove(dir / "a.bmp");
    cacheFile("c.bmp");
    // Three files have been cached, but c went into a's old slot, so the data file did not grow.
    EXPECT_EQ(fs::file_size(dir / "thumbs.ctl"), 2 * ThumbCache::kSlotSize);
    // Records are ordered by name, not by offset, so b comes first although its slot lies second.
    EXPECT_EQ(readAll(dir / "thumbs.idx"), indexBytes({{"b.bmp", ThumbCache::kSlotSize}, {"c.bmp", 0}}));

    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    auto e = entryFor("c.bmp");
    auto got = cache.Get(&e, k64, true, nullptr, -1);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(near(pixelFromTop(*got, 10, 10), kGreen));
}

// Names keep their case: "a.bmp" and "A.BMP" are two files with two thumbnails. A record
// that an older cache stored upper-cased still finds the one file whose name it is.
TEST_F(ThumbCacheTest, NamesKeepTheirCaseAndUpperCasedRecordsStillMatch)
{
    // Needs a file system that tells the two names apart; otherwise the second photo would
    // overwrite the first.
    writePhoto(dir / "a.bmp", 50, 50, kRed, kRed);
    writePhoto(dir / "A.BMP", 50, 50, kBlue, kBlue);
    cacheFile("a.bmp");
    cacheFile("A.BMP");
    // Capitals sort before small letters, so "A.BMP" leads the index although it was stored second
    // and holds the second slot.
    EXPECT_EQ(readAll(dir / "thumbs.idx"), indexBytes({{"A.BMP", ThumbCache::kSlotSize}, {"a.bmp", 0}}));
    {
        ThumbCache cache;
        ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
        for (auto [name, colour] : {std::pair{"a.bmp", kRed}, std::pair{"A.BMP", kBlue}}) {
            auto e = entryFor(name);
            auto got = cache.Get(&e, k64, true, nullptr, -1);
            ASSERT_NE(got, nullptr) << name;
            EXPECT_TRUE(near(pixelFromTop(*got, 10, 10), colour)) << name;
        }
    }

    fs::remove(dir / "A.BMP");
    // Slot 0 holds the red picture of "a.bmp", which was stored first. Pointing an upper-cased
    // record at it imitates an old index, and reading red below shows that the record was matched
    // to the remaining file.
    writeAll(dir / "thumbs.idx", indexBytes({{"A.BMP", 0}}));
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    auto e = entryFor("a.bmp");
    auto got = cache.Get(&e, k64, true, nullptr, -1);
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(near(pixelFromTop(*got, 10, 10), kRed));
    ASSERT_TRUE(cache.WriteIndexFile("", ""));
    // Writing the index replaces the upper-cased name with the file's real one, while the offset
    // stays.
    EXPECT_EQ(readAll(dir / "thumbs.idx"), indexBytes({{"a.bmp", 0}}));
}

// Threads sharing one cache interleave their calls: each Add stores the picture its own
// MakeThumb made.
TEST_F(ThumbCacheTest, EachAddStoresItsOwnEntrysPicture)
{
    writePhoto(dir / "red.bmp", 50, 50, kRed, kRed);
    writePhoto(dir / "blue.bmp", 50, 50, kBlue, kBlue);
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    auto red = entryFor("red.bmp"), blue = entryFor("blue.bmp");
    ASSERT_NE(cache.MakeThumb(red.szPath, &red, k64, 0, nullptr, -1), nullptr);
    // Both pictures are made before either is added. If the cache kept just the last one made,
    // adding red would store the blue picture.
    ASSERT_NE(cache.MakeThumb(blue.szPath, &blue, k64, 0, nullptr, -1), nullptr);
    ASSERT_TRUE(cache.Add(&red, false));
    ASSERT_TRUE(cache.Add(&blue, false));
    EXPECT_FALSE(cache.Add(&red, false)) << "stored once: nothing left to store";
    for (auto* e : {&red, &blue}) {
        auto got = cache.Get(e, k64, true, nullptr, -1);
        ASSERT_NE(got, nullptr) << e->szPath;
        EXPECT_TRUE(near(pixelFromTop(*got, 10, 10), e == &red ? kRed : kBlue)) << e->szPath;
    }
}

// Threads sharing one cache decode side by side; each stores and reads back its own picture.
TEST_F(ThumbCacheTest, OneCacheSharedByDecodingThreads)
{
    const Colour colours[] = {kRed, kBlue, kGreen};
    for (int i = 0; i < 12; ++i)
        writePhoto(dir / ("p" + std::to_string(i) + ".bmp"), 120, 90, colours[i % 3], colours[i % 3]);
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread takes every fourth file, so thread 1 handles 1, 5 and 9, and no two
            // threads work on the same name in this first round.
            for (int i = t; i < 12; i += 4) {
                auto e = entryFor("p" + std::to_string(i) + ".bmp");
                if (!cache.MakeThumb(e.szPath, &e, k64, 0, nullptr, -1) || !cache.Add(&e, false))
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    // Threads count failures in an atomic because an ASSERT inside the lambda would end only that
    // lambda. The test itself judges the sum after the joins.
    EXPECT_EQ(failures.load(), 0);
    for (int i = 0; i < 12; ++i) {
        auto e = entryFor("p" + std::to_string(i) + ".bmp");
        auto got = cache.Get(&e, k64, true, nullptr, -1);
        ASSERT_NE(got, nullptr) << i;
        EXPECT_TRUE(near(pixelFromTop(*got, 32, 32), colours[i % 3])) << i;
    }
    // Readers side by side with threads storing again: every read gives its own picture.
    threads.clear();
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int i = 0; i < 12; ++i) {
                    auto e = entryFor("p" + std::to_string(i) + ".bmp");
                    // Threads 0 and 1 store all twelve pictures again, five times over, so they
                    // also compete for the same names; threads 2 to 5 read meanwhile. A file's
                    // colour is the same each time, so a different colour means a torn read or a
                    // wrong slot.
                    if (t < 2) {
                        if (!cache.MakeThumb(e.szPath, &e, k64, 0, nullptr, -1) || !cache.Add(&e, false))
                            ++failures;
                    } else if (auto got = cache.Get(&e, k64, true, nullptr, -1);
                               !got || !near(pixelFromTop(*got, 32, 32), colours[i % 3])) {
                        ++failures;
                    }
                }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

// A cache the folder cannot hold lives in the per-user cache folder, never in the work
// folder "Temp" that the program empties at start.
TEST_F(ThumbCacheTest, CachesOfOtherFoldersLiveInTheUserCache)
{
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied because setenv may invalidate the pointer getenv returned. Afterwards the pointer
    // serves only to tell whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    const std::string base = ThumbCache::UserCacheBase("/media/disc/Photos", "thumbs");
    // The environment belongs to the whole process, so it is put back before the checks. A
    // variable that was unset must be removed again, since an empty value is not the same.
    if (old)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(fs::path(base).parent_path(), dir / "cache" / "Folianto");
    EXPECT_TRUE(fs::is_directory(dir / "cache" / "Folianto"));
    EXPECT_EQ(fs::path(base).filename().string(), ThumbCache::TempCacheName("/media/disc/Photos") + "thumbs");
}

TEST_F(ThumbCacheTest, SpreadPagesShowGreyBesideThePage)
{
    writePhoto(dir / "page.bmp", 200, 100, kRed, kRed);
    QVariantMap album{{"ISPANAROMIC", true}, {"ISTEMPLATE", false}, {"FIRSTPAGEPOSITION", true},
                      {"HASCOVERPAGE", true}, {"TOTALPAGES", 5}};
    const Colour grey{128, 128, 128};
    struct Case {
        int index;
        int width;
        int height;
        bool greyLeft, greyRight;
    } cases[] = {{1, 64, 16, true, false}, {4, 64, 16, false, true}, {2, 64, 32, false, false}};
    // A page 200 wide shown beside an equal blank makes a spread of 400 by 100, which at 64 wide
    // becomes 16 high. With five pages, index 1 has its blank on the left and index 4 on the
    // right, while index 2 stands alone at 64 by 32.
    for (const auto& c : cases) {
        ThumbCache cache;
        ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
        auto e = entryFor("page.bmp");
        auto made = cache.MakeThumb(e.szPath, &e, k64, 0, &album, c.index);
        ASSERT_NE(made, nullptr);
        // For a spread the entry reports the width of both halves, 2 * 200 = 400.
        EXPECT_EQ(e.nImageWidth, c.height == 16 ? 400 : 200) << c.index;
        ASSERT_TRUE(cache.Add(&e, false));
        // Puts the fresh picture and the stored one through the same checks. The loop takes
        // references because the elements of an initializer list are const and a unique_ptr cannot
        // be copied.
        for (const auto& rep : {std::move(made), cache.Get(&e, k64, true, &album, c.index)}) {
            ASSERT_NE(rep, nullptr);
            ASSERT_EQ(rep->pixelsWide(), c.width) << c.index;
            ASSERT_EQ(rep->pixelsHigh(), c.height) << c.index;
            // Samples the middle row four pixels in from each edge. Tolerance 0 demands the exact
            // grey, so nothing may blend into the blank half there.
            EXPECT_EQ(near(pixelFromTop(*rep, 4, c.height / 2), grey, 0), c.greyLeft) << c.index;
            EXPECT_EQ(near(pixelFromTop(*rep, c.width - 4, c.height / 2), grey, 0), c.greyRight) << c.index;
        }
    }
    // A template's pages are never spreads.
    album["ISTEMPLATE"] = true;
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    auto e = entryFor("page.bmp");
    ASSERT_NE(cache.MakeThumb(e.szPath, &e, k64, 0, &album, 1), nullptr);
    EXPECT_EQ(e.nImageWidth, 200);
}

TEST_F(ThumbCacheTest, DescriptionNamesTypeSizeAndDimensions)
{
    FOLStringTable::resetShared();
    ThumbCache cache;
    // No such file is on disk and InitScan has not been called: FillDesc works from the entry's
    // fields alone. With image type 0 the type text comes from the extension, as "DAT File".
    auto e = entryFor("scan.dat");
    e.dwImageType = 0;
    e.nImageWidth = 400;
    e.nImageHeight = 200;
    e.dwBpp = 24;
    cache.FillDesc(&e);
    const std::string type = FOLLocalizedString("TYPE");
    // Finding the text at position 0 with rfind tests that the description starts with it.
    EXPECT_EQ(e.szDesc.rfind(" " + type + "DAT File ", 0), 0u) << e.szDesc;
    EXPECT_NE(e.szDesc.find("1.00 KB\r\n"), std::string::npos);
    EXPECT_NE(e.szDesc.find("400 px\r\n"), std::string::npos);
    EXPECT_NE(e.szDesc.find("200 px\r Bpp : 24 "), std::string::npos);
    e.dwImageType = 3;
    cache.FillDesc(&e);
    EXPECT_NE(e.szDesc.find("JPEG File Interchange Format."), std::string::npos);
    // Sizes past 4 GiB keep their high bits.
    e.dwFileSize = 5ull << 30;
    cache.FillDesc(&e);
    EXPECT_NE(e.szDesc.find("5120.00 MB\r\n"), std::string::npos) << e.szDesc;
    EXPECT_STREQ(ThumbCache::GetImgDescFromType(42), "Unsupported Format");
    EXPECT_EQ(ThumbCache::GetImageType("TGA"), 6u);
    EXPECT_EQ(ThumbCache::GetImageType("xyz"), 0u);
}

TEST_F(ThumbCacheTest, DamagedIndexRecordsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // How many records must remain in the list although parsing fails: those read before the
        // damage.
        size_t kept;
    };
    auto good = indexBytes({{"A.BMP", 0}});
    auto truncated = good;
    truncated.pop_back();
    // 255 characters is the longest name accepted, so 256 is the first length refused. The last
    // check of this test covers 255 itself.
    auto longName = indexBytes({{std::string(256, 'N'), 0}});
    auto unterminated = good;
    // Skips the tag (4), the length (4) and the name (5) to reach byte 13, the terminating zero.
    unterminated[4 + 4 + 5] = 'X';
    auto zeroLength = indexBytes({{"A.BMP", 0}});
    // Adds a second record whose length is 0. A valid length is at least 1, for the terminator;
    // the good record before it is kept, hence the count of 1.
    zeroLength.insert(zeroLength.end(), {0, 0, 0, 0});
    std::vector<Case> cases = {
        {"wrong tag", {'T', 'U', '0', '3'}, 0}, {"short", {'T', 'U'}, 0},       {"truncated", truncated, 0},
        {"long name", longName, 0},             {"unterminated", unterminated, 0}, {"zero length", zeroLength, 1},
    };
    for (const auto& c : cases) {
        std::vector<ThumbCache::IdxRecord> records;
        std::string error;
        EXPECT_FALSE(ThumbCache::ParseIndex(c.bytes.data(), c.bytes.size(), records, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(records.size(), c.kept) << c.what;
    }
    std::vector<ThumbCache::IdxRecord> records;
    std::string error;
    auto max = indexBytes({{std::string(255, 'N'), 7}});
    EXPECT_TRUE(ThumbCache::ParseIndex(max.data(), max.size(), records, error));
}

TEST_F(ThumbCacheTest, DamagedCacheFilesGiveNoThumbnailAndNoCrash)
{
    for (auto name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        std::ofstream(dir / name) << "x";
    // a: slot beyond the data file; b: a slot whose size is zero; c: offset inside a slot;
    // d: a torn last slot.
    writeAll(dir / "thumbs.idx", indexBytes({{"A.BMP", 5 * ThumbCache::kSlotSize},
                                             {"B.BMP", 0},
                                             {"C.BMP", 7},
                                             {"D.BMP", ThumbCache::kSlotSize}}));
    // One whole slot plus 100 bytes, so the record for d points at a slot that starts inside the
    // file but runs past its end.
    std::vector<uint8_t> data(ThumbCache::kSlotSize + 100, 0);
    // 0xE8, 0x03 is 1000 with the low byte first, the stamp entryFor gives. The stamp therefore
    // matches, and b has to be refused for its zero size.
    data[0] = 0xE8; // stamp 1000, width and height 0
    data[1] = 0x03;
    writeAll(dir / "thumbs.ctl", data);
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    for (auto name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) {
        auto e = entryFor(name);
        EXPECT_EQ(cache.Get(&e, k64, false, nullptr, -1), nullptr) << name;
        EXPECT_EQ(e.nImageWidth, 0) << name;
    }
    // A new slot starts after the torn one, on a whole-slot boundary.
    std::vector<uint8_t> bytes(ThumbCache::kThumbBytes, 1);
    auto e = entryFor("e.bmp");
    e.nImageWidth = e.nImageHeight = 10;
    ASSERT_TRUE(cache.AddUserData(&e, bytes.data()));
    // The data ended 100 bytes into the second slot, so the new one starts at 2 * kSlotSize and
    // the file ends at 3. Starting right after the torn bytes would give an offset that is not a
    // multiple of the slot size, like c's.
    EXPECT_EQ(fs::file_size(dir / "thumbs.ctl"), 3 * ThumbCache::kSlotSize);

    // An index with another tag is dropped with its data file.
    cache.WriteIndexFile("", "");
    writeAll(dir / "thumbs.idx", {'X', 'X', 'X', 'X', 1, 2, 3});
    ThumbCache again;
    ASSERT_TRUE(again.InitScan(dir.string(), "thumbs", 0, ""));
    EXPECT_EQ(fs::file_size(dir / "thumbs.ctl"), 0u);
}

TEST_F(ThumbCacheTest, OverlongNamesAreRefused)
{
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    std::vector<uint8_t> bytes(ThumbCache::kThumbBytes, 1);
    // The same limit as in the index parser, applied when storing, so a name that could not be
    // read back is not written.
    auto e = entryFor(std::string(256, 'n'));
    EXPECT_FALSE(cache.AddUserData(&e, bytes.data()));
    e = entryFor(std::string(255, 'n'));
    EXPECT_TRUE(cache.AddUserData(&e, bytes.data()));
    ThumbCache named;
    EXPECT_FALSE(named.InitScan(dir.string(), std::string(300, 'd'), 0, ""));
}

TEST(ThumbCacheNames, TemporaryNamesNeverCollide)
{
    // Each pair would collide under a simpler scheme. Turning slashes into underscores gives
    // "_a_b_c" for both paths here; doubling real underscores as well still gives "_a___" for both
    // in the next pair; and writing an underscore as %5F without escaping the percent sign
    // confuses the third.
    EXPECT_NE(ThumbCache::TempCacheName("/a_b/c"), ThumbCache::TempCacheName("/a/b_c"));
    EXPECT_NE(ThumbCache::TempCacheName("/a/_"), ThumbCache::TempCacheName("/a_/"));
    EXPECT_NE(ThumbCache::TempCacheName("/a%5F"), ThumbCache::TempCacheName("/a_"));
    // These paths differ only in their last character, so merely cutting them to the 200 allowed
    // would make them equal.
    const std::string longA = "/" + std::string(300, 'x') + "/a", longB = "/" + std::string(300, 'x') + "/b";
    EXPECT_NE(ThumbCache::TempCacheName(longA), ThumbCache::TempCacheName(longB));
    EXPECT_LE(ThumbCache::TempCacheName(longA).size(), 200u);
    EXPECT_EQ(ThumbCache::TempCacheName("/Volumes/Pics").find('/'), std::string::npos);
    EXPECT_EQ(ThumbCache::GetDriveType2(fs::temp_directory_path().string()), 3);
}

TEST_F(ThumbCacheTest, JpegPhotosAreReadReducedWithTheirFullSize)
{
    writePhoto(dir / "big.jpeg", 1600, 1000, kRed, kBlue, CXIMAGE_FORMAT_JPG);
    ThumbCache cache;
    ASSERT_TRUE(cache.InitScan(dir.string(), "thumbs", 0, ""));
    auto e = entryFor("big.jpeg");
    auto made = cache.MakeThumb(e.szPath, &e, QSizeF(100, 60), 0, nullptr, -1);
    ASSERT_NE(made, nullptr) << cache.GetLastError();
    EXPECT_EQ(e.dwImageType, CXIMAGE_FORMAT_JPG);
    EXPECT_EQ(e.nImageWidth, 1600);
    EXPECT_EQ(e.nImageHeight, 1000);
    EXPECT_EQ(made->pixelsWide(), 100);
    // The width sets the scale again: 100 / 1600 = 0.0625, and 1000 * 0.0625 = 62.5, cut to 62.
    // The height may thus exceed the 60 asked for.
    EXPECT_EQ(made->pixelsHigh(), 62);
    EXPECT_TRUE(near(pixelFromTop(*made, 5, 5), kRed));
    EXPECT_TRUE(near(pixelFromTop(*made, 95, 55), kBlue));
}

// Several lists at once: each thread its own folder, and two threads sharing one folder
// whose deleted slots they both reuse. Every thumbnail must come back with its own colour
// and no two names may share a slot.
TEST_F(ThumbCacheTest, ConcurrentCachesStayConsistent)
{
    constexpr int kFiles = 6;
    // The largest values are 40 * 3 = 120 and 30 * 5 = 150, which fit a byte. Neighbouring colours
    // are only 30 or 40 apart, within the default tolerance, so the check at the end has to use 2.
    auto colourOf = [](int folder, int i) { return Colour{uint8_t(40 * folder), uint8_t(30 * i), 200}; };
    const fs::path shared = dir / "shared";
    fs::create_directories(shared);
    for (int i = 0; i < 4; ++i)
        std::ofstream(shared / ("gone" + std::to_string(i) + ".bmp")) << "x";
    writeAll(shared / "thumbs.idx", indexBytes({{"GONE0.BMP", 0}, {"GONE1.BMP", ThumbCache::kSlotSize},
                                               {"GONE2.BMP", 2 * ThumbCache::kSlotSize},
                                               {"GONE3.BMP", 3 * ThumbCache::kSlotSize}}));
    // Four blank slots back the four records. With their files removed before any cache opens the
    // folder, all four are free, and threads 0 and 1 compete for them.
    writeAll(shared / "thumbs.ctl", std::vector<uint8_t>(4 * ThumbCache::kSlotSize, 0));
    for (int i = 0; i < 4; ++i)
        fs::remove(shared / ("gone" + std::to_string(i) + ".bmp"));

    std::vector<fs::path> folders;
    for (int t = 0; t < 4; ++t) {
        folders.push_back(t < 2 ? shared : dir / ("f" + std::to_string(t)));
        fs::create_directories(folders.back());
    }
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < kFiles; ++i) {
            Colour c = colourOf(t, i);
            // The thread number is part of the name, so the two threads in the shared folder store
            // different files and differ only over slots.
            writePhoto(folders[t] / ("t" + std::to_string(t) + "_" + std::to_string(i) + ".bmp"), 40, 30, c, c);
        }
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // A cache per thread: the two in the shared folder have no object in common and must
            // agree through the files on disk.
            ThumbCache cache;
            if (!cache.InitScan(folders[t].string(), "thumbs", 0, ""))
                ++failures;
            for (int i = 0; i < kFiles; ++i) {
                _tag_FILESLIST e;
                e.szPath = (folders[t] / ("t" + std::to_string(t) + "_" + std::to_string(i) + ".bmp")).string();
                e.dwModTime = 77;
                if (!cache.MakeThumb(e.szPath, &e, k64, 0, nullptr, -1) || !cache.Add(&e, false))
                    ++failures;
            }
            if (!cache.WriteIndexFile("", ""))
                ++failures;
        });
    for (auto& th : threads)
        th.join();
    ASSERT_EQ(failures.load(), 0);

    // Rounds 0 and 1 read the same shared index, so the thread that wrote it last must have kept
    // the other's records.
    for (int t = 0; t < 4; ++t) {
        std::vector<ThumbCache::IdxRecord> records;
        std::string error;
        auto bytes = readAll(folders[t] / "thumbs.idx");
        ASSERT_TRUE(ThumbCache::ParseIndex(bytes.data(), bytes.size(), records, error)) << error;
        std::set<uint32_t> offsets;
        // insert reports false when the offset is already in the set, meaning two names point at
        // one slot.
        for (const auto& r : records)
            EXPECT_TRUE(offsets.insert(r.offset).second) << "slot shared: " << r.name;
        ThumbCache cache;
        ASSERT_TRUE(cache.InitScan(folders[t].string(), "thumbs", 0, ""));
        for (int i = 0; i < kFiles; ++i) {
            _tag_FILESLIST e;
            e.szPath = (folders[t] / ("t" + std::to_string(t) + "_" + std::to_string(i) + ".bmp")).string();
            e.dwModTime = 77;
            auto rep = cache.Get(&e, k64, true, nullptr, -1);
            ASSERT_NE(rep, nullptr) << t << "/" << i;
            EXPECT_TRUE(near(pixelFromTop(*rep, 10, 10), colourOf(t, i), 2)) << t << "/" << i;
        }
    }
    // The shared folder's four free slots were reused before the file grew.
    EXPECT_EQ(fs::file_size(shared / "thumbs.ctl"), (2 * kFiles) * ThumbCache::kSlotSize);
}

// A second cache opening a folder whose first cache has written no index yet (as in
// another process, or before it lets go) keeps the first one's data file: both append
// to it, and every record ends up naming its own picture.
TEST_F(ThumbCacheTest, SecondCacheKeepsTheDataFileTheFirstIsFilling)
{
    constexpr int kFiles = 4;
    // The tolerance of 2 used below is needed here too: neighbouring colours differ by only 50 or
    // 60 in one channel.
    auto colourOf = [](int owner, int i) { return Colour{uint8_t(60 * owner + 20), uint8_t(50 * i), 90}; };
    auto name = [](int owner, int i) { return "c" + std::to_string(owner) + "_" + std::to_string(i) + ".bmp"; };
    for (int owner = 0; owner < 2; ++owner)
        for (int i = 0; i < kFiles; ++i)
            writePhoto(dir / name(owner, i), 30, 30, colourOf(owner, i), colourOf(owner, i));
    auto fill = [&](ThumbCache& cache, int owner) {
        for (int i = 0; i < kFiles; ++i) {
            // With equal stamps a record naming the wrong slot would still pass the stamp check,
            // leaving the colour as the only evidence.
            auto e = entryFor(name(owner, i), 55); // copied files share one stamp
            ASSERT_NE(cache.MakeThumb(e.szPath, &e, k64, 0, nullptr, -1), nullptr);
            ASSERT_TRUE(cache.Add(&e, false)) << cache.GetLastError();
        }
    };
    {
        ThumbCache first, second;
        ASSERT_TRUE(first.InitScan(dir.string(), "thumbs", 0, ""));
        fill(first, 0);
        // Add has written slots but no index, so the second cache meets a data file that nothing
        // describes yet. Emptying it as a leftover would destroy the first cache's pictures.
        ASSERT_FALSE(fs::exists(dir / "thumbs.idx"));
        ASSERT_TRUE(second.InitScan(dir.string(), "thumbs", 0, ""));
        fill(second, 1);
        fill(first, 0); // kept: nothing new to store
        EXPECT_TRUE(first.WriteIndexFile("", ""));
        // The second write must keep the records the first one has just written, or the reopened
        // cache would lose four pictures.
        EXPECT_TRUE(second.WriteIndexFile("", ""));
    }
    ThumbCache reopened;
    ASSERT_TRUE(reopened.InitScan(dir.string(), "thumbs", 0, ""));
    for (int owner = 0; owner < 2; ++owner)
        for (int i = 0; i < kFiles; ++i) {
            auto e = entryFor(name(owner, i), 55);
            auto rep = reopened.Get(&e, k64, true, nullptr, -1);
            ASSERT_NE(rep, nullptr) << name(owner, i);
            EXPECT_TRUE(near(pixelFromTop(*rep, 10, 10), colourOf(owner, i), 2)) << name(owner, i);
        }
    // Two owners with four files each fill eight slots. Adding the first owner's pictures again
    // took no further ones.
    EXPECT_EQ(fs::file_size(dir / "thumbs.ctl"), 2u * kFiles * ThumbCache::kSlotSize);
}

} // namespace
