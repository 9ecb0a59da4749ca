// The movie's information items on hand-made files: what the reader refuses.
#include "FOLMovieMetadata.h"
#include "FOLSlideShowInfo.h"

#include "FOLArchiver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <functional>

namespace {

// Most significant byte first, as QuickTime stores its box sizes: 0x0102 becomes 0, 0, 1, 2.
void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(uint8_t(x >> s));
}

// The size counts its own 4 bytes and the 4 of the type: a body of 3 bytes gives a box of 11.
// Exactly four bytes are taken from type, with no search for a terminator, so a type such as
// "\0\0\0\1" works.
std::vector<uint8_t> box(const char* type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    put32(out, uint32_t(body.size() + 8));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Joins byte runs, so that the boxes in an expression stand in the order they have in the file.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<uint8_t> kArchive = FOLSlideShowInfoArchive({"Trip", "A4", 3, 7, 5});

// A movie as the writer leaves it: file type, media data, then the movie box with the
// metadata box at its end.
std::vector<uint8_t> movie(const std::vector<uint8_t>& meta)
{
    // The bodies of mdat and mvhd are filler, as these tests need only the box structure. An empty
    // meta leaves a movie box without metadata.
    return box("ftyp", {'q', 't', ' ', ' ', 0, 0, 2, 0}) + box("mdat", std::vector<uint8_t>(64, 7)) +
           box("moov", box("mvhd", std::vector<uint8_t>(100, 0)) + meta);
}

// Replaces the first occurrence of a byte pattern.
std::vector<uint8_t> patched(std::vector<uint8_t> data, const std::vector<uint8_t>& from, const std::vector<uint8_t>& to)
{
    // The bytes are overwritten in place, so the replacement has to be as long as the pattern; the
    // box sizes around it then still hold.
    auto at = std::search(data.begin(), data.end(), from.begin(), from.end());
    EXPECT_NE(at, data.end());
    std::copy(to.begin(), to.end(), at);
    return data;
}

}  // namespace

TEST(MovieMetadata, TheWrittenBoxReadsBack)
{
    const auto file = movie(FOLMovieInfoMetaBox(kArchive));
    std::string error;
    const auto archive = FOLReadMovieInfoArchive(file.data(), file.size(), error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(*archive, kArchive);
    const auto info = FOLDecodeSlideShowInfo(*archive);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name, "Trip");
    EXPECT_EQ(info->NoOfUnqPhotos, 5);
}

TEST(MovieMetadata, DamagedOrForeignFilesAreRefused)
{
    const std::vector<uint8_t> good = movie(FOLMovieInfoMetaBox(kArchive));
    const uint32_t n = uint32_t(kArchive.size());
    // The length item holds its number least significant byte first, unlike the box sizes. Because
    // patched changes the first match, these four bytes must not occur earlier in the file.
    const std::vector<uint8_t> lengthBytes = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    auto withLength = [&](uint32_t length) {
        return patched(good, lengthBytes,
                       {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)});
    };
    // The movie box claims more than the file holds.
    std::vector<uint8_t> tooLarge = good;
    const std::vector<uint8_t> moovType = {'m', 'o', 'o', 'v'};
    // The size stands in the 4 bytes before the type. Setting its top byte to 0x7F makes the box
    // claim at least 0x7F000000 bytes, about 2 GB.
    tooLarge[size_t(std::search(tooLarge.begin(), tooLarge.end(), moovType.begin(), moovType.end()) -
                    tooLarge.begin()) - 4] = 0x7F;
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // n + 1 is the smallest length that is too long, and 0xFFFFFFF0 would wrap round if it were
    // added to an offset in 32 bits. In the hand-built last case item 1 of ilst refers to the
    // first key, and its data box has 8 bytes of type and locale, then only 3 bytes where a length
    // takes 4.
    const Case cases[] = {
        {"empty", {}},
        {"no movie box", box("ftyp", {}) + box("mdat", {1, 2, 3})},
        {"movie without metadata", movie({})},
        {"cut in the archive", std::vector<uint8_t>(good.begin(), good.end() - 10)},
        {"length beyond the item", withLength(n + 1)},
        {"huge length", withLength(0xFFFFFFF0u)},
        {"box larger than the file", tooLarge},
        {"other key", patched(good, {'a', 'r', 't', 'w'}, {'c', 'o', 'v', 'r'})},
        {"other handler", patched(good, {'m', 'd', 't', 'a'}, {'m', 'd', 'i', 'r'})},
        {"length item of 3 bytes", movie(box("meta", box("hdlr", std::vector<uint8_t>(8, 0) + std::vector<uint8_t>{'m', 'd', 't', 'a'} +
                                                                      std::vector<uint8_t>(13, 0)) +
                                                    box("keys", {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 12, 'c', 'o', 'm', 'n',
                                                                 'a', 'r', 't', 'w'}) +
                                                    box("ilst", box("\0\0\0\1", box("data", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3})))))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(FOLReadMovieInfoArchive(c.file.data(), c.file.size(), error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(MovieMetadata, ForeignArchivesAreNotSlideshows)
{
    FOLArchiveWriter other(FOLArchiveKind::Keyed);
    other.beginObject("FileInfo", FOLArchiveKind::Keyed);
    other.encodeString("FileType", "VLSY");
    other.endObject();
    FOLArchiveWriter wrongType(FOLArchiveKind::Keyed);
    // Here FileInfo is a number where an object is expected, so the name alone must not be enough.
    wrongType.encodeInt32("FileInfo", 1);
    const std::vector<std::vector<uint8_t>> archives = {other.toBytes(), wrongType.toBytes(), {1, 2, 3}, {}};
    for (const auto& archive : archives)
        EXPECT_FALSE(FOLDecodeSlideShowInfo(archive));
}

TEST(MovieMetadata, ItemsAreAddedOnlyBehindALastMovieBox)
{
    QTemporaryDir temp;
    const std::filesystem::path path = temp.filePath("m.mov").toStdString();
    auto write = [&](const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    };
    std::string error;
    // Media data follows the movie box here. A movie finds its samples by their offsets in the
    // file, so a movie box that grew in front of them would push them away from those offsets.
    const std::vector<uint8_t> moovFirst = box("ftyp", {}) + box("moov", {}) + box("mdat", {1, 2});
    write(moovFirst);
    EXPECT_FALSE(FOLAddMovieInfoItems(path, kArchive, error));
    // The refusal has to come before anything is written: the file keeps its length.
    EXPECT_EQ(std::filesystem::file_size(path), moovFirst.size());

    // Opening the stream again empties the file, so nothing of the first layout is left.
    write(movie({}));
    ASSERT_TRUE(FOLAddMovieInfoItems(path, kArchive, error)) << error;
    const auto archive = FOLReadMovieInfoArchive(path, error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(*archive, kArchive);
}
