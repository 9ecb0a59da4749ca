// The list's pure rules: extensions, acceptance, listing, sort keys, columns, page labels,
// captions and which storyboard items stay in place.
#include "FOLThumbTypes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

// The cases put the limit for a usable list between two and three characters: "ab" falls back to
// the default extensions, while "vls" is kept as given.
TEST(ThumbExtensions, SplittingAndDefaults)
{
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"jpg,png", "jpg png"},
        {"jpg, png|tif", "jpg  png tif"}, // the empty piece between "," and " " stays
        {"ab", kFOLDefaultExtensions},
        {"", kFOLDefaultExtensions},
        {"vls", "vls"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FOLThumbExtensionList(QString::fromUtf8(c.given)), QString::fromUtf8(c.kept)) << c.given;
    // Each separator character splits on its own, not runs of them: three separators give four
    // pieces, even where two of them touch.
    EXPECT_EQ(strTokWithNSString("jpg, png|tif", " ,|"), QStringList({"jpg", "", "png", "tif"}));
    // Empty text gives no pieces at all, not one empty piece.
    EXPECT_TRUE(strTokWithNSString("", " ,|").isEmpty());
    // Without separators the result is empty as well, not the whole text as a single piece.
    EXPECT_TRUE(strTokWithNSString("abc", "").isEmpty());
}

// Under the list "vls" the match depends on case, so clip.mov passes and clip.MOV does not; under
// the other lists case is ignored. A dot in a folder name must not count as an extension, and a
// bare ".jpg" does count as one.
TEST(ThumbExtensions, IsAllowed)
{
    const QString defaults = QString::fromLatin1(kFOLDefaultExtensions);
    const struct {
        QString list;
        const char* name;
        bool allowed;
    } cases[] = {
        {"vls", "/a/clip.mov", true},   {"vls", "/a/clip.MOV", false}, {defaults, "/a/PHOTO.JPG", true},
        {defaults, "/a/photo", false},  {defaults, "/a.jpg/photo", false}, {defaults, "/a/x.tiff", true},
        {defaults, "/a/notes.txt", false}, {"jpg png", "/a/b.Png", true}, {defaults, ".jpg", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FOLThumbIsAllowed(c.list, QString::fromUtf8(c.name)), c.allowed) << c.name;
        // The second overload takes the words already split and in lower case, so the test
        // prepares them as a caller must. Both overloads have to give the same answer for each
        // case.
        std::vector<std::string> lower;
        for (const QString& w : c.list.split(' '))
            lower.push_back(w.toLower().toStdString());
        // This overload does not get the list as text, so whether it was "vls" is passed as a
        // flag.
        EXPECT_EQ(FOLThumbIsAllowed(lower, c.list == "vls", c.name), c.allowed) << c.name;
    }
}

namespace {

// Creates or overwrites a file of the given length and gives it a fixed modification time, so that
// the listing's size and time can be compared exactly.
void touch(const fs::path& p, size_t bytes, time_t mtime)
{
    // The stream is a temporary and closes at the end of this statement. The bytes must be written
    // before utime() runs, or a later flush would replace the chosen time with the current one.
    std::ofstream(p) << std::string(bytes, 'x');
    utimbuf times{mtime, mtime};
    utime(p.c_str(), &times);
}

} // namespace

TEST(ThumbListing, FolderFilesSortedByPlainText)
{
    // The folder and its contents are removed when dir goes out of scope, also when an ASSERT
    // leaves the test early.
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    touch(root / "a2.jpg", 10, 1000);
    touch(root / "a10.jpg", 30, 3000);
    touch(root / "B.png", 20, 2000);
    touch(root / "notes.txt", 5, 5);
    // A folder whose name carries an accepted extension: neither it nor the picture inside it may
    // be listed, so the listing takes files only and does not descend.
    fs::create_directory(root / "sub.jpg");
    touch(root / "sub.jpg" / "inner.jpg", 5, 5);
    std::vector<_tag_FILESLIST> items;
    ASSERT_TRUE(FOLThumbListFolder(root.string(), kFOLDefaultExtensions, items));
    // The order in which a folder is read is not fixed, so the items are sorted before they are
    // checked by index.
    quickSort(items, SortParam{SORT_BY_NAME, 1});
    // Fatal on purpose: the lines below index three items. Of the files made above, notes.txt and
    // sub.jpg/inner.jpg must be absent.
    ASSERT_EQ(items.size(), 3u);
    // Names compare character by character: "B" comes before "a" because capitals have lower
    // codes, and "a10" before "a2" because "1" is below "2". Digits are not read as numbers.
    EXPECT_EQ(items[0].szPath, (root / "B.png").string());
    EXPECT_EQ(items[1].szPath, (root / "a10.jpg").string());
    EXPECT_EQ(items[2].szPath, (root / "a2.jpg").string());
    EXPECT_EQ(items[2].dwModTime, 1000u);
    EXPECT_EQ(items[2].dwFileSize, 10u);

    // The vector still holds the three items from the first listing, so this also checks that a
    // failed listing empties it.
    EXPECT_FALSE(FOLThumbListFolder((root / "missing").string(), kFOLDefaultExtensions, items));
    EXPECT_TRUE(items.empty());
}

TEST(ThumbSort, KeysOrdersAndStability)
{
    auto make = [](const char* path, uint32_t time, uint64_t size) {
        _tag_FILESLIST f;
        f.szPath = path;
        f.dwModTime = time;
        f.dwFileSize = size;
        return f;
    };
    // Sizes and times far apart: a 32-bit difference would flip their order.
    const std::vector<_tag_FILESLIST> files = {
        make("/f/c.png", 0xF0000000u, 5ull << 32), make("/f/a.jpg", 10, 1), make("/f/b.jpg", 0x7FFFFFFFu, 3),
        make("/f/d.gif", 10, 0x90000000ull),
    };
    // The input order is c, a, b, d, which decides ties: a.jpg stays before d.gif at time 10 in
    // both directions, so descending is not simply ascending reversed. The size 5 << 32 has only
    // zeros in its low 32 bits; a key cut to 32 bits would sort c.png first instead of last.
    const struct {
        SortParam param;
        std::vector<const char*> order;
    } cases[] = {
        {{SORT_BY_NAME, 1}, {"/f/a.jpg", "/f/b.jpg", "/f/c.png", "/f/d.gif"}},
        {{SORT_BY_NAME, 0}, {"/f/d.gif", "/f/c.png", "/f/b.jpg", "/f/a.jpg"}},
        {{SORT_BY_DATE, 1}, {"/f/a.jpg", "/f/d.gif", "/f/b.jpg", "/f/c.png"}}, // equal times keep their order
        {{SORT_BY_DATE, 0}, {"/f/c.png", "/f/b.jpg", "/f/a.jpg", "/f/d.gif"}},
        {{SORT_BY_TYPE, 1}, {"/f/d.gif", "/f/a.jpg", "/f/b.jpg", "/f/c.png"}},
        {{SORT_BY_SIZE, 1}, {"/f/a.jpg", "/f/b.jpg", "/f/d.gif", "/f/c.png"}},
        {{SORT_BY_SIZE, 0}, {"/f/c.png", "/f/d.gif", "/f/b.jpg", "/f/a.jpg"}},
        {{7, 1}, {"/f/c.png", "/f/a.jpg", "/f/b.jpg", "/f/d.gif"}}, // no key: nothing moves
    };
    for (const auto& c : cases) {
        // Each case sorts a fresh copy, because the expected order of ties depends on the original
        // order.
        std::vector<_tag_FILESLIST> v = files;
        quickSort(v, c.param);
        std::vector<std::string> got;
        for (const auto& f : v)
            got.push_back(f.szPath);
        // The expected names become strings first; comparing the const char* values would compare
        // addresses.
        EXPECT_EQ(got, std::vector<std::string>(c.order.begin(), c.order.end()))
            << "key " << c.param.nSortType << " ascending " << int(c.param.bAscending);
    }
}

// The listing's own sort (names over one block) orders a folder exactly as the items' sort
// orders their paths, ties and names without an extension included.
TEST(ThumbSort, ListingSortMatchesItemSort)
{
    const struct {
        const char* name;
        uint32_t time;
        uint64_t size;
    } files[] = {
        {"c.png", 7, 5ull << 32}, {"a.jpg", 10, 1}, {"noext", 10, 3}, {"b.tar.jpg", 0xF0000000u, 3},
        {"B.JPG", 2, 0x90000000ull}, {"a.jpg.png", 7, 1}, {".gif", 10, 0}, {"d.", 1, 4},
    };
    FOLFolderListing listing;
    std::vector<_tag_FILESLIST> items;
    for (const auto& f : files) {
        FOLFolderListing::File file;
        // The offset is taken before the name is appended below. Names follow each other without a
        // separator, so offset and length together mark one: "c.png" is 0 and 5, "a.jpg" 5 and 5,
        // "noext" 10 and 5.
        file.nameAt = uint32_t(listing.names.size());
        file.nameLength = uint32_t(std::strlen(f.name));
        const char* dot = std::strrchr(f.name, '.');
        // The extension's position counts from the start of the name, not of the block: 6 for
        // "b.tar.jpg", after its last dot. "noext" gets 5 and "d." gets 2, both equal to the
        // name's length, which means an empty extension.
        file.extensionAt = dot ? uint32_t(dot + 1 - f.name) : file.nameLength;
        file.modTime = f.time;
        file.size = f.size;
        listing.names += f.name;
        listing.files.push_back(file);
        _tag_FILESLIST item;
        // All paths share one folder, so comparing whole paths orders them as comparing names
        // does.
        item.szPath = std::string("/f/") + f.name;
        item.dwModTime = f.time;
        item.dwFileSize = f.size;
        items.push_back(item);
    }
    for (int key : {int(SORT_BY_NAME), int(SORT_BY_DATE), int(SORT_BY_TYPE), int(SORT_BY_SIZE), 9})
        for (char ascending : {char(1), char(0)}) {
            // Both sorts start from the same unsorted order for each key and direction, so ties
            // must also come out alike.
            FOLFolderListing sorted = listing;
            FOLThumbSortListing(sorted, SortParam{key, ascending});
            std::vector<_tag_FILESLIST> expected = items;
            quickSort(expected, SortParam{key, ascending});
            std::vector<std::string> got, want;
            // Names are read through the sorted listing's own offsets, which shows that the
            // entries still point at their names after moving.
            for (const auto& f : sorted.files)
                got.push_back("/f/" + std::string(sorted.name(f)));
            for (const auto& item : expected)
                want.push_back(item.szPath);
            EXPECT_EQ(got, want) << "key " << key << " ascending " << int(ascending);
        }
}

// The cases fit cells of the side plus 4: 336 / 112 is exactly 3, 335 gives 2, and 800 / 72 gives
// 11. A width too small for one cell, even 0, still gives one column.
TEST(ThumbLayout, Columns)
{
    const struct {
        int width, side, columns;
    } cases[] = {{250, 108, 2}, {336, 108, 3}, {335, 108, 2}, {50, 108, 1}, {0, 68, 1}, {800, 68, 11}};
    for (const auto& c : cases)
        EXPECT_EQ(FOLThumbColumnCount(c.width, c.side), c.columns) << c.width << " " << c.side;
}

namespace {

// Joins a thumbnail's labels into one string such as "L1,R2", in the order returned; no labels
// give an empty string. The thumbnail starts at x = 0, which the test for the left side relies on.
std::string labelsOf(const QVariantMap& dict, int i)
{
    std::string out;
    for (const FOLPageLabel& l : FOLThumbPageLabels(dict, i, QRectF(0, 0, 108, 108))) {
        if (!out.empty())
            out += ",";
        // L or R for a number's side, by where its rectangle starts.
        out += (l.text == "Cover" ? "" : (l.rect.x() == 0 ? "L" : "R")) + l.text.toStdString();
    }
    return out;
}

QVariantMap album(int total, bool cover, bool spread, bool first, bool templ = false)
{
    return {{"TOTALPAGES", total}, {"HASCOVERPAGE", cover}, {"ISPANAROMIC", spread},
            {"FIRSTPAGEPOSITION", first ? 1 : 0}, {"ISTEMPLATE", templ}};
}

} // namespace

// The total counts thumbnails, not printed page numbers: four spreads run up to "L7,R8". With the
// first-page flag set, page 1 stands alone on the right and the last thumbnail keeps only its left
// page.
TEST(ThumbPageLabels, FromTheAlbumDescription)
{
    const struct {
        QVariantMap dict;
        std::vector<std::string> labels; // thumbnails 0, 1, 2, 3
    } cases[] = {
        {album(4, true, false, false), {"Cover", "R1", "R2", "R3"}},
        {album(4, false, false, false), {"R1", "R2", "R3", "R4"}},
        {album(4, false, true, false), {"L1,R2", "L3,R4", "L5,R6", "L7,R8"}},
        {album(4, true, true, true), {"Cover", "R1", "L2,R3", "L4"}},
        {album(4, true, true, false), {"Cover", "L1,R2", "L3,R4", "L5,R6"}},
        {album(4, false, true, true), {"R1", "L2,R3", "L4,R5", "L6"}},
        {album(4, true, true, false, true), {"Cover", "R1", "R2", "R3"}}, // a template is single pages
    };
    for (const auto& c : cases)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(labelsOf(c.dict, i), c.labels[size_t(i)]) << "thumbnail " << i;
    // Past the pages of a spread album with a cover: nothing.
    EXPECT_EQ(labelsOf(album(4, true, true, false), 4), "");
    // Rectangles: a right label of n characters at x + w - n - 18, n + 15 wide, 3 below the top.
    const auto r = FOLThumbPageLabels(album(20, false, false, false), 11, QRectF(10, 20, 108, 108));
    // Thumbnail 11 without a cover is page 12, so n is 2. The label starts at x = 98 and ends at
    // 115, and the origin of 10, 20 shows that positions follow the thumbnail.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].rect, QRectF(10 + 108 - 2 - 18, 23, 17, 108));
}

// Outside a storyboard everything moves. Inside one, a cover fixes item 0; a spread album without
// a cover fixes its first and last items; cover, spread and first-page flag together fix items 0,
// 1 and 4.
TEST(ThumbDragging, FixedStoryboardItems)
{
    const struct {
        bool storyBoard;
        QVariantMap dict;
        std::vector<bool> allowed; // items 0..4 of 5
    } cases[] = {
        {false, album(5, true, true, true), {true, true, true, true, true}},
        {true, album(5, false, false, false), {true, true, true, true, true}},
        {true, album(5, true, false, false), {false, true, true, true, true}},
        {true, album(5, false, true, false), {false, true, true, true, false}},
        {true, album(5, true, true, false), {false, true, true, true, true}},
        {true, album(5, true, true, true), {false, false, true, true, false}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(FOLThumbDraggingAllowed(c.storyBoard, c.dict, i), c.allowed[size_t(i)]) << "item " << i;
}

TEST(ThumbCaption, NamesAndShortNames)
{
    // The last argument asks for the short form: this 23-character name is cut to its first 12
    // characters, losing its extension, with no mark for the cut.
    EXPECT_EQ(FOLThumbCaption("/p/abcdefghijklmnopqrs.jpg", false, true), "abcdefghijkl");
    EXPECT_EQ(FOLThumbCaption("/p/abcdefghi.jpg", false, true), "abcdefghi.jpg"); // 13 characters stay
    EXPECT_EQ(FOLThumbCaption("/p/abcdefghijklmnopqrs.jpg", false, false), "abcdefghijklmnopqrs.jpg");
    // With the second argument set, slide.jpg is captioned by the folder three levels above it,
    // while clip.mov in the same place keeps its file name.
    EXPECT_EQ(FOLThumbCaption("/show/Holiday/2/3/slide.jpg", true, false), "Holiday");
    EXPECT_EQ(FOLThumbCaption("/show/Holiday/2/3/clip.mov", true, false), "clip.mov");
}
