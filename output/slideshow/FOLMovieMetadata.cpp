/*
 * Stores a byte archive in a movie's metadata and reads it back. Writing builds a metadata box
 * with one key and two items, the archive's length and then its bytes, appends it to the movie box
 * and enlarges that box's size. Reading walks down the same boxes through a Source, a file or a
 * buffer, and checks every box size against its parent before following it. BoxReader keeps the
 * first error of a run, and its absence tells metadata that is not ours from metadata that is
 * broken.
 */
#include "FOLMovieMetadata.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

namespace {

// Packs the characters highest byte first, so a code compares directly with what be32() reads:
// "moov" is 0x6D6F6F76. The length 5 counts the closing zero, so a literal of another length does
// not compile.
constexpr uint32_t fourcc(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

constexpr uint32_t kMoov = fourcc("moov");
constexpr uint32_t kMeta = fourcc("meta");
constexpr uint32_t kHdlr = fourcc("hdlr");
constexpr uint32_t kKeys = fourcc("keys");
constexpr uint32_t kIlst = fourcc("ilst");
constexpr uint32_t kData = fourcc("data");
constexpr uint32_t kMdta = fourcc("mdta");
constexpr uint32_t kComn = fourcc("comn");
constexpr uint32_t kArtw = fourcc("artw");
// Boxes nest only a few levels here; deeper input is refused rather than followed.
constexpr int kMaxBoxes = 100000;

// Highest byte first, as boxes store their numbers, whatever the machine's own order.
void putBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// Appends a box: its size, its type and what body() appends.
void putBox(std::vector<uint8_t>& out, uint32_t type, const std::function<void(std::vector<uint8_t>&)>& body)
{
    // The size is known only after body() has run, so zeros hold its place until then. The place
    // is kept as an index because body() may make the vector move its storage. Nested boxes each
    // measure from their own start, and an empty body gives a size of 8.
    const size_t start = out.size();
    putBE32(out, 0);
    putBE32(out, type);
    body(out);
    const uint32_t size = uint32_t(out.size() - start);
    for (int i = 0; i < 4; ++i)
        out[start + i] = uint8_t(size >> (24 - 8 * i));
}

// An item's type is the number of its key, counted from 1, not four letters. Two headers, type and
// locale add 24 bytes to the value, so the 4-byte length item takes 28.
void putDataItem(std::vector<uint8_t>& out, const uint8_t* value, size_t size)
{
    putBox(out, 1 /* key index */, [&](std::vector<uint8_t>& item) {
        putBox(item, kData, [&](std::vector<uint8_t>& data) {
            putBE32(data, 0);  // type: binary
            putBE32(data, 0);  // locale: any
            data.insert(data.end(), value, value + size);
        });
    });
}

// Random access to the bytes being read: a file or a buffer.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Gives all n bytes or answers false; after a failure out may be partly filled.
    virtual bool read(uint64_t offset, void* out, size_t n) = 0;
};

// Keeps only the pointer, so the buffer must outlive it.
class MemorySource : public Source {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, void* out, size_t n) override
    {
        // Subtracted rather than added, because offset + n could wrap around; the first test keeps
        // the difference from going below zero. With 10 bytes, offset 8 and n 4, 4 > 2 refuses the
        // read.
        if (offset > m_size || n > m_size - offset)
            return false;
        if (n == 0)  // an empty item's buffer may have no storage at all
            return true;
        std::memcpy(out, m_data + offset, n);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

class FileSource : public Source {
public:
    explicit FileSource(const std::filesystem::path& path) : m_file(path, std::ios::binary)
    {
        std::error_code ec;
        // Taken once, at opening. A size that cannot be read counts as 0, which refuses every read
        // of a byte or more.
        m_size = std::filesystem::file_size(path, ec);
        if (ec)
            m_size = 0;
    }
    bool isOpen() const { return bool(m_file); }
    uint64_t size() const override { return m_size; }
    bool read(uint64_t offset, void* out, size_t n) override
    {
        if (offset > m_size || n > m_size - offset)
            return false;
        // An earlier read that met the end leaves the stream failed, and seekg() would then not
        // move it.
        m_file.clear();
        m_file.seekg(std::streamoff(offset));
        m_file.read(static_cast<char*>(out), std::streamsize(n));
        return m_file.gcount() == std::streamsize(n);
    }

private:
    std::ifstream m_file;
    uint64_t m_size = 0;
};

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// Offsets count from the start of the source. children() gives only boxes with start < body <=
// end, so callers may subtract these without wrapping.
struct Box {
    uint32_t type = 0;
    uint64_t start = 0;  // first byte of the header
    uint64_t body = 0;   // first byte after the header
    uint64_t end = 0;    // one past the last byte
};

// One reader serves a whole run: the box count and the first error span all calls of children(),
// so many small containers share one bound.
class BoxReader {
public:
    explicit BoxReader(Source& source) : m_source(source) {}

    // The boxes from begin to end, in order. False when one does not fit.
    bool children(uint64_t begin, uint64_t end, std::vector<Box>& out)
    {
        out.clear();
        uint64_t pos = begin;
        while (pos < end) {
            if (++m_boxes > kMaxBoxes)
                return fail("too many boxes");
            if (end - pos < 8)
                return fail("truncated box header");
            uint8_t head[8];
            if (!m_source.read(pos, head, 8))
                return fail("cannot read a box header");
            Box box;
            box.start = pos;
            box.type = be32(head + 4);
            uint64_t size = be32(head);
            box.body = pos + 8;
            // A size of 1 says that the real size follows the type as 64 bits, which makes the
            // header 16 bytes long. A size of 0 says that the box reaches to the end of its
            // parent.
            if (size == 1) {
                uint8_t large[8];
                if (end - pos < 16 || !m_source.read(pos + 8, large, 8))
                    return fail("truncated box header");
                size = (uint64_t(be32(large)) << 32) | be32(large + 4);
                box.body = pos + 16;
            } else if (size == 0) {
                size = end - pos;
            }
            // The size includes the header, so 8 means an empty body. Anything smaller would put
            // body behind end and could keep pos from moving on; anything larger would leave the
            // parent.
            if (size < box.body - pos || size > end - pos)
                return fail("box size out of bounds");
            box.end = pos + size;
            out.push_back(box);
            pos = box.end;
        }
        return true;
    }

    bool read(uint64_t offset, void* out, size_t n)
    {
        return m_source.read(offset, out, n) || fail("cannot read box contents");
    }

    // Keeps the first message, since later ones tend to be its consequences. The false it returns
    // lets callers report and leave in one statement.
    bool fail(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }
    const std::string& error() const { return m_error; }

private:
    Source& m_source;
    std::string m_error;
    int m_boxes = 0;
};

// The first box of the type. The pointer leads into the vector, so it holds only while that lives
// unchanged.
const Box* findBox(const std::vector<Box>& boxes, uint32_t type)
{
    for (const Box& box : boxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

// The value of an item: the body of its data box after type and locale.
bool itemValue(BoxReader& reader, const Box& item, Box& value)
{
    std::vector<Box> inner;
    if (!reader.children(item.body, item.end, inner))
        return false;
    const Box* data = findBox(inner, kData);
    // Type and locale take 8 bytes; a data box of exactly that many has an empty value.
    if (!data || data->end - data->body < 8)
        return reader.fail("item without data");
    value = *data;
    value.body += 8;
    return true;
}

// Reads the archive from one metadata box; nothing (and no error) when it is not ours.
std::optional<std::vector<uint8_t>> readMeta(BoxReader& reader, const Box& meta)
{
    // QuickTime's metadata box has no version field, the ISO one has; tell them apart by
    // where the handler box sits.
    uint64_t begin = meta.body;
    // Without a version field the handler box starts at once and its type is in bytes 4 to 7. When
    // something else is there, 4 bytes of version and flags are taken to come first and are
    // skipped.
    uint8_t probe[8];
    if (meta.end - meta.body >= 12 && reader.read(meta.body, probe, 8) && be32(probe + 4) != kHdlr)
        begin += 4;
    std::vector<Box> boxes;
    if (!reader.children(begin, meta.end, boxes))
        return std::nullopt;
    const Box* hdlr = findBox(boxes, kHdlr);
    const Box* keys = findBox(boxes, kKeys);
    const Box* ilst = findBox(boxes, kIlst);
    uint8_t handler[12];
    // The handler's type is in bytes 8 to 11 of its body. Metadata of another kind, or without
    // keys or items, sets no error here, so readArchive() goes on to the next box.
    if (!hdlr || hdlr->end - hdlr->body < 12 || !reader.read(hdlr->body, handler, 12) || be32(handler + 8) != kMdta ||
        !keys || !ilst)
        return std::nullopt;

    uint8_t keysHead[8];
    if (keys->end - keys->body < 8 || !reader.read(keys->body, keysHead, 8)) {
        reader.fail("truncated key table");
        return std::nullopt;
    }
    // The count comes from the input and reserves no memory; the loop ends with an error at the
    // first entry that does not fit the key box.
    const uint32_t count = be32(keysHead + 4);
    // The numbers of our keys, from 1, to which the items' types refer.
    std::set<uint32_t> ourKeys;
    uint64_t pos = keys->body + 8;
    for (uint32_t i = 1; i <= count; ++i) {
        uint8_t entry[12];
        if (keys->end - pos < 8 || !reader.read(pos, entry, 8)) {
            reader.fail("truncated key table");
            return std::nullopt;
        }
        const uint32_t keySize = be32(entry);
        // An entry's size includes its own first 8 bytes, so a smaller one is refused and pos
        // always moves on.
        if (keySize < 8 || keySize > keys->end - pos) {
            reader.fail("key size out of bounds");
            return std::nullopt;
        }
        // Our entry is 4 bytes of size and two codes of 4, as FOLMovieInfoMetaBox writes it. The
        // second code is read only when the size shows that it is there.
        if (keySize == 12 && be32(entry + 4) == kComn && reader.read(pos + 8, entry + 8, 4) && be32(entry + 8) == kArtw)
            ourKeys.insert(i);
        pos += keySize;
    }
    if (ourKeys.empty())
        return std::nullopt;

    std::vector<Box> items;
    if (!reader.children(ilst->body, ilst->end, items))
        return std::nullopt;
    // Empty until the first of our items is read: that one is the length, the next one the
    // archive. Items of other keys are passed over.
    std::optional<uint32_t> length;
    for (const Box& item : items) {
        if (!ourKeys.count(item.type))
            continue;
        Box value;
        if (!itemValue(reader, item, value))
            return std::nullopt;
        const uint64_t valueSize = value.end - value.body;
        if (!length) {
            uint8_t bytes[4];
            if (valueSize != 4 || !reader.read(value.body, bytes, 4)) {
                reader.fail("the length item is not 4 bytes");
                return std::nullopt;
            }
            // Lowest byte first, unlike the box fields: the bytes 0, 1, 0, 0 mean 256.
            length = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
                     (uint32_t(bytes[3]) << 24);
            continue;
        }
        // Checked before the vector is made, so a wrong length cannot claim the memory. An item
        // longer than the length is accepted, and only its first bytes are taken.
        if (*length > valueSize || *length > kMovieInfoMaxArchive) {
            reader.fail("archive length beyond its item");
            return std::nullopt;
        }
        std::vector<uint8_t> archive(*length);
        if (!reader.read(value.body, archive.data(), archive.size()))
            return std::nullopt;
        return archive;
    }
    reader.fail(length ? "no archive item" : "no length item");
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> readArchive(Source& source, std::string& error)
{
    BoxReader reader(source);
    std::vector<Box> top;
    std::vector<Box> inMovie;
    const Box* moov = nullptr;
    if (reader.children(0, source.size(), top)) {
        moov = findBox(top, kMoov);
        if (!moov)
            reader.fail("no movie box");
        else if (reader.children(moov->body, moov->end, inMovie)) {
            for (const Box& box : inMovie) {
                if (box.type != kMeta)
                    continue;
                if (auto archive = readMeta(reader, box))
                    return archive;
                // Nothing without an error means that the box is not ours, and the next one is
                // tried; an error ends the search.
                if (!reader.error().empty())
                    break;
            }
            // Takes effect only when no error is noted yet, so a broken box keeps its own message.
            reader.fail("no slideshow information");
        }
    }
    error = reader.error();
    return std::nullopt;
}

}  // namespace

// The handler box follows the header at once, the form without a version field that readMeta()
// recognises. Everything around the archive takes 129 bytes, so 100 bytes of archive give a box of
// 229.
std::vector<uint8_t> FOLMovieInfoMetaBox(const std::vector<uint8_t>& archive)
{
    std::vector<uint8_t> out;
    putBox(out, kMeta, [&](std::vector<uint8_t>& meta) {
        putBox(meta, kHdlr, [](std::vector<uint8_t>& hdlr) {
            putBE32(hdlr, 0);  // version and flags
            putBE32(hdlr, 0);  // pre-defined
            putBE32(hdlr, kMdta);
            for (int i = 0; i < 3; ++i)
                putBE32(hdlr, 0);
            hdlr.push_back(0);  // empty name
        });
        putBox(meta, kKeys, [](std::vector<uint8_t>& keys) {
            putBE32(keys, 0);  // version and flags
            putBE32(keys, 1);  // one key
            putBE32(keys, 12);
            putBE32(keys, kComn);
            putBE32(keys, kArtw);
        });
        putBox(meta, kIlst, [&](std::vector<uint8_t>& ilst) {
            // The length goes first and lowest byte first, because readMeta() takes the first item
            // of our key for the length. Both items use key 1.
            const uint32_t n = uint32_t(archive.size());
            const uint8_t length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
            putDataItem(ilst, length, 4);
            putDataItem(ilst, archive.data(), archive.size());
        });
    });
    return out;
}

// Changes the movie in place: apart from the movie box's size, no existing byte is moved or
// rewritten, so offsets into the media data stay right. The size and layout checks all come before
// the file is opened for writing.
bool FOLAddMovieInfoItems(const std::filesystem::path& movie, const std::vector<uint8_t>& archive, std::string& error)
{
    if (archive.empty() || archive.size() > kMovieInfoMaxArchive) {
        error = "slideshow information of a bad size";
        return false;
    }
    // Copied out of the block below, where the found pointer ends with its vector; the block also
    // closes the reading stream before the file is opened again.
    Box moov;
    {
        FileSource source(movie);
        if (!source.isOpen()) {
            error = "cannot open the movie";
            return false;
        }
        BoxReader reader(source);
        std::vector<Box> top;
        if (!reader.children(0, source.size(), top)) {
            error = reader.error();
            return false;
        }
        const Box* found = findBox(top, kMoov);
        // It must be last because the new bytes go right behind it, over whatever would follow. It
        // must have the 8-byte header because the new size is written as 4 bytes at its start.
        if (!found || found != &top.back() || found->body - found->start != 8) {
            error = "the movie box is not the file's last box";
            return false;
        }
        moov = *found;
    }
    const std::vector<uint8_t> meta = FOLMovieInfoMetaBox(archive);
    // A movie box of 1000 bytes and an archive of 100 give 1000 + 229 = 1229, which must fit the
    // header's 32 bits.
    const uint64_t newSize = moov.end - moov.start + meta.size();
    if (newSize > UINT32_MAX) {
        error = "movie box too large";
        return false;
    }
    // "r+b" keeps the existing contents; a "w" mode would empty the movie.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(movie.c_str(), "r+b"), &std::fclose);
    std::vector<uint8_t> header;
    putBE32(header, uint32_t(newSize));
    // The new box goes in before the size that takes it in, so when its writing fails, the old
    // size still describes the old movie box.
    const bool written = file && std::fseek(file.get(), long(moov.end), SEEK_SET) == 0 &&
                         std::fwrite(meta.data(), 1, meta.size(), file.get()) == meta.size() &&
                         std::fseek(file.get(), long(moov.start), SEEK_SET) == 0 &&
                         std::fwrite(header.data(), 1, 4, file.get()) == 4 && std::fflush(file.get()) == 0;
    // fclose() can report a late write error, so it is called by hand; release() keeps the pointer
    // from closing the file a second time. After a failed write the pointer closes it.
    if (!written || std::fclose(file.release()) != 0) {
        error = "cannot write the slideshow information";
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> FOLReadMovieInfoArchive(const std::filesystem::path& movie, std::string& error)
{
    FileSource source(movie);
    if (!source.isOpen()) {
        error = "cannot open the movie";
        return std::nullopt;
    }
    return readArchive(source, error);
}

// The buffer is needed only during the call, since the archive returned is a copy.
std::optional<std::vector<uint8_t>> FOLReadMovieInfoArchive(const uint8_t* data, size_t size, std::string& error)
{
    MemorySource source(data, size);
    return readArchive(source, error);
}
