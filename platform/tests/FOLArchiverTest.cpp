/*
 * Checks the archive writer and reader against each other and against bytes built by hand. Values
 * in a sequential archive are read back in the order they were written, those in a keyed one by
 * name, and objects nest either kind in the other. everyKind and readsEveryKind form a pair: a
 * change to the sequence in one must be made in the other, and in the round-trip test. The damage
 * tests start from valid bytes or from a bare header and spoil one thing at a time.
 */
#include "FOLArchiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Seven bytes: the four magic letters, then the version at index 4 and the kind at index 6, 0 for
// sequential and 1 for keyed. The damage tests patch indexes 0, 4 and 6 of a valid archive, so
// they depend on this layout.
std::vector<uint8_t> header(uint8_t kind)
{
    return {'F', 'O', 'L', 'A', 1, 0, kind};
}

void append32(std::vector<uint8_t>& out, uint32_t v)
{
    // The lowest byte goes first, so 100 becomes 64 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// One of every value kind, in a fixed order; the pasteboard form of a paint object looks like this.
std::vector<uint8_t> everyKind()
{
    FOLArchiveWriter w;
    // A negative number comes first so that the round-trip test can check sign and byte order
    // right behind the header.
    w.encodeInt32(-7);
    w.encodeInt64(std::numeric_limits<int64_t>::min());
    w.encodeFloat(1.5f);
    w.encodeDouble(-0.1);
    w.encodeBool(true);
    w.encodeString("Photo \xc3\xa9t\xc3\xa9");
    w.encodeBytes(std::vector<uint8_t>{0, 255, 7});
    w.encodeColor(FOLArchiveColorF{0.1f, 0.2f, 0.3f, 1});
    w.encodeColor(FOLArchiveColorD{0.25, 0.5, 0.75, 0.125});
    w.encodeRect(FOLMakeRect(-10.5f, 20, 300, 400.25f));
    w.encodeNil();
    w.encodeString("");
    EXPECT_TRUE(w.ok()) << w.error();
    return w.toBytes();
}

bool readsEveryKind(const uint8_t* data, size_t size)
{
    FOLArchiveReader r;
    int32_t i;
    int64_t l;
    float f;
    double d;
    bool b;
    std::string s;
    std::vector<uint8_t> blob;
    FOLArchiveColorF cf;
    FOLArchiveColorD cd;
    FOLRect rect;
    // The chain stops at the first decode that fails, so the locals need no starting values. The
    // closing atEnd also refuses an archive with bytes left over.
    return r.fromBytes(data, size) && r.decodeInt32(i) && r.decodeInt64(l) && r.decodeFloat(f) &&
           r.decodeDouble(d) && r.decodeBool(b) && r.decodeString(s) && r.decodeBytes(blob) &&
           r.decodeColor(cf) && r.decodeColor(cd) && r.decodeRect(rect) && r.decodeNil() &&
           r.decodeString(s) && r.atEnd();
}

} // namespace

TEST(FOLArchiver, EveryKindRoundTripsInOrder)
{
    auto bytes = everyKind();
    // Little-endian on disk: the first value's tag and bytes follow the 7-byte header.
    ASSERT_GT(bytes.size(), 12u);
    // memcmp with a length is needed because the header holds zero bytes, at which a C string
    // comparison would stop.
    EXPECT_EQ(0, std::memcmp(bytes.data(), "FOLA\x01\x00\x00", 7));
    // Tag 1 and then -7 in two's complement, 0xfffffff9, which is f9 ff ff ff with the low byte
    // first.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 7, bytes.begin() + 12),
              (std::vector<uint8_t>{1, 0xf9, 0xff, 0xff, 0xff}));

    FOLArchiveReader r;
    ASSERT_TRUE(r.fromBytes(bytes)) << r.error();
    int32_t i = 0;
    int64_t l = 0;
    float f = 0;
    double d = 0;
    bool b = false;
    // Both strings start as "x", so the empty string at the end of the archive is seen to
    // overwrite its target and not merely to leave it alone.
    std::string s = "x", empty = "x";
    std::vector<uint8_t> blob;
    FOLArchiveColorF cf;
    FOLArchiveColorD cd;
    FOLRect rect;
    // nextType only looks ahead: the decodeInt32 that follows still gets this value.
    EXPECT_EQ(r.nextType(), FOLArchiveType::Int32);
    ASSERT_TRUE(r.decodeInt32(i) && r.decodeInt64(l) && r.decodeFloat(f) && r.decodeDouble(d) &&
                r.decodeBool(b) && r.decodeString(s) && r.decodeBytes(blob) && r.decodeColor(cf) &&
                r.decodeColor(cd) && r.decodeRect(rect))
        << r.error();
    EXPECT_EQ(r.nextType(), FOLArchiveType::Nil);
    EXPECT_TRUE(r.decodeNil());
    EXPECT_TRUE(r.decodeString(empty));
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(i, -7);
    EXPECT_EQ(l, std::numeric_limits<int64_t>::min());
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -0.1);
    EXPECT_TRUE(b);
    EXPECT_EQ(s, "Photo \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(blob, (std::vector<uint8_t>{0, 255, 7}));
    EXPECT_EQ(cf, (FOLArchiveColorF{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(cd, (FOLArchiveColorD{0.25, 0.5, 0.75, 0.125}));
    EXPECT_EQ(rect, FOLMakeRect(-10.5f, 20, 300, 400.25f));
    EXPECT_EQ(empty, "");
    // Reading past the end is an error, not a zero.
    EXPECT_FALSE(r.decodeInt32(i));
    EXPECT_FALSE(r.error().empty());
}

TEST(FOLArchiver, MisorderedReadIsRefusedAndSticks)
{
    auto bytes = everyKind();
    FOLArchiveReader r;
    ASSERT_TRUE(r.fromBytes(bytes));
    float f = 3;
    // The refused read leaves f at 3. The message names the 32-bit integer, and the failure holds
    // even for the decodeInt32 that would have matched at first.
    EXPECT_FALSE(r.decodeFloat(f));  // the first value is an int
    EXPECT_EQ(f, 3);
    EXPECT_NE(r.error().find("32-bit integer"), std::string::npos) << r.error();
    int32_t i = 0;
    EXPECT_FALSE(r.decodeInt32(i));  // the reader stays failed
    EXPECT_FALSE(r.ok());
}

TEST(FOLArchiver, NestedObjectsSkipUnreadValues)
{
    FOLArchiveWriter w;
    w.encodeInt32(1);
    w.beginObject();
    w.encodeString("inner");
    // An object has its own kind, independent of its parent: this keyed one sits inside a
    // sequential one.
    w.beginObject(FOLArchiveKind::Keyed);
    w.encodeFloat("size", 12.5f);
    w.endObject();
    w.encodeInt32(99);  // a field a newer writer added, not read below
    w.endObject();
    w.encodeInt32(2);
    auto bytes = w.toBytes();
    ASSERT_FALSE(bytes.empty()) << w.error();

    FOLArchiveReader r;
    ASSERT_TRUE(r.fromBytes(bytes));
    int32_t a = 0, b = 0;
    std::string s;
    float size = 0;
    ASSERT_TRUE(r.decodeInt32(a));
    ASSERT_TRUE(r.beginObject());
    ASSERT_TRUE(r.decodeString(s));
    ASSERT_TRUE(r.beginObject());
    EXPECT_EQ(r.kind(), FOLArchiveKind::Keyed);
    EXPECT_TRUE(r.decodeFloat("size", size));
    EXPECT_TRUE(r.endObject());
    // Closing the outer object moves past the unread 99, so the next decodeInt32 gives 2. Without
    // that skip b would be 99.
    EXPECT_TRUE(r.endObject());
    ASSERT_TRUE(r.decodeInt32(b)) << r.error();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(s, "inner");
    EXPECT_EQ(size, 12.5f);
    EXPECT_EQ(b, 2);
    EXPECT_FALSE(r.endObject());  // nothing open
}

TEST(FOLArchiver, KeyedLookups)
{
    FOLArchiveWriter w(FOLArchiveKind::Keyed);
    w.encodeInt32("CTGradientElementCount", 2);
    w.encodeColor("colour", FOLArchiveColorF{1, 0, 0, 1});
    // The object is found by its key in the outer frame, but its content is sequential by default,
    // so the float inside takes no key.
    w.beginObject("stops");
    w.encodeFloat(0.5f);
    w.endObject();
    w.encodeString("name", "sky");
    auto bytes = w.toBytes();
    ASSERT_FALSE(bytes.empty()) << w.error();

    FOLArchiveReader r;
    ASSERT_TRUE(r.fromBytes(bytes));
    EXPECT_EQ(r.kind(), FOLArchiveKind::Keyed);
    std::string name;
    int32_t count = 0, missing = 42;
    float stop = 0;
    EXPECT_TRUE(r.decodeString("name", name));  // any order
    EXPECT_TRUE(r.decodeInt32("CTGradientElementCount", count));
    ASSERT_TRUE(r.beginObject("stops"));
    EXPECT_TRUE(r.decodeFloat(stop));
    EXPECT_TRUE(r.endObject());
    EXPECT_EQ(name, "sky");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(stop, 0.5f);
    // A missing key keeps the caller's default and is no error.
    EXPECT_FALSE(r.hasKey("absent"));
    // A false return alone does not tell a missing key from a damaged one; ok() does. It stays
    // true here and turns false below, where "name" holds a string.
    EXPECT_FALSE(r.decodeInt32("absent", missing));
    EXPECT_EQ(missing, 42);
    EXPECT_TRUE(r.ok());
    // A present key of another type is an error.
    EXPECT_FALSE(r.decodeInt32("name", missing));
    EXPECT_FALSE(r.ok());
}

TEST(FOLArchiver, WriterRefusesMisuse)
{
    struct Case {
        const char* what;
        void (*misuse)(FOLArchiveWriter&);
        FOLArchiveKind kind;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case.
    const Case cases[] = {
        {"key in sequential", [](FOLArchiveWriter& w) { w.encodeInt32("k", 1); }, FOLArchiveKind::Sequential},
        {"no key in keyed", [](FOLArchiveWriter& w) { w.encodeInt32(1); }, FOLArchiveKind::Keyed},
        {"repeated key", [](FOLArchiveWriter& w) { w.encodeInt32("k", 1), w.encodeFloat("k", 1); },
         FOLArchiveKind::Keyed},
        {"unbalanced end", [](FOLArchiveWriter& w) { w.endObject(); }, FOLArchiveKind::Sequential},
        {"object left open", [](FOLArchiveWriter& w) { w.beginObject(); }, FOLArchiveKind::Sequential},
        {"too deep",
         [](FOLArchiveWriter& w) {
             for (int i = 0; i < kFOLArchiveMaxDepth + 1; ++i)
                 w.beginObject();
         },
         FOLArchiveKind::Sequential},
    };
    for (const Case& c : cases) {
        FOLArchiveWriter w(c.kind);
        c.misuse(w);
        // Misuse is not reported by the encode calls themselves in this test: it shows as an empty
        // result from toBytes, which makes one check fit all rows.
        EXPECT_TRUE(w.toBytes().empty()) << c.what;
    }
}

TEST(FOLArchiver, DamagedInputIsRefused)
{
    auto valid = everyKind();
    std::vector<uint8_t> badMagic = valid;
    badMagic[0] = 'X';
    std::vector<uint8_t> badVersion = valid;
    badVersion[4] = 2;
    std::vector<uint8_t> badKind = valid;
    badKind[6] = 2;
    auto hugeString = header(0);
    hugeString.push_back(6);
    // The claimed length is about 4 GiB and one byte follows, so the reader has to compare the
    // length with what is left before it uses it.
    append32(hugeString, 0xffffffffu);
    hugeString.push_back('a');
    auto badBool = header(0);
    badBool.insert(badBool.end(), {5, 2});
    auto unknownTag = header(0);
    unknownTag.insert(unknownTag.end(), {13, 0, 0, 0, 0});
    // The keyed cases have opens set to false: fromBytes itself refuses a bad or repeated key,
    // while damage to a sequential value shows only when that value is read.
    auto hugeKey = header(1);
    append32(hugeKey, 0x7fffffffu);
    auto repeatedKey = header(1);
    for (int i = 0; i < 2; ++i) {
        append32(repeatedKey, 1);
        repeatedKey.insert(repeatedKey.end(), {'k', 12});
    }
    // An object claiming more bytes than its parent holds.
    auto objectOverrun = header(0);
    objectOverrun.push_back(11);
    // The length says 100, but a single byte follows it.
    append32(objectOverrun, 100);
    objectOverrun.push_back(0);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool opens;  // the header is sound; the damage shows on reading
    } cases[] = {
        {"empty", {}, false},
        {"magic", badMagic, false},
        {"version", badVersion, false},
        {"kind", badKind, false},
        {"huge string", hugeString, true},
        {"bool not 0/1", badBool, true},
        {"unknown tag", unknownTag, true},
        {"huge key", hugeKey, false},
        {"repeated key", repeatedKey, false},
        {"object overrun", objectOverrun, true},
    };
    for (const auto& c : cases) {
        FOLArchiveReader r;
        bool opened = r.fromBytes(c.bytes);
        EXPECT_EQ(opened, c.opens) << c.what;
        if (opened) {
            std::string s;
            bool b;
            // Each attempt after the first runs only because the one before it failed, so a false
            // result means that all three were refused.
            EXPECT_FALSE(r.decodeString(s) || r.decodeBool(b) || r.beginObject()) << c.what;
        }
        EXPECT_FALSE(r.error().empty()) << c.what;
    }

    // Every cut of a valid archive fails somewhere along the reads, never out of bounds.
    for (size_t n = 0; n < valid.size(); ++n)
        EXPECT_FALSE(readsEveryKind(valid.data(), n)) << n;
    // The uncut archive must pass, or the failures of the cuts above would prove nothing.
    EXPECT_TRUE(readsEveryKind(valid.data(), valid.size()));
}

TEST(FOLArchiver, DeepNestingIsRefused)
{
    // Build the nesting by hand: a writer would refuse it.
    const int depth = kFOLArchiveMaxDepth + 4;
    std::vector<uint8_t> body = {0};  // innermost frame: empty, sequential
    for (int i = 0; i < depth; ++i) {
        // Each round puts a kind byte, an object tag and a length before the body. The first turns
        // {0} into 0, 11, 1 0 0 0, 0, which is seven bytes, so the second round writes length 7.
        std::vector<uint8_t> outer = {0, 11};
        append32(outer, uint32_t(body.size()));
        outer.insert(outer.end(), body.begin(), body.end());
        body = std::move(outer);
    }
    auto bytes = header(0);
    // The outermost kind byte is dropped because the header already ends with it.
    bytes.insert(bytes.end(), body.begin() + 1, body.end());
    FOLArchiveReader r;
    ASSERT_TRUE(r.fromBytes(bytes));
    int opened = 0;
    while (r.beginObject())
        ++opened;
    // The body holds four more objects than the limit, so the loop ends by refusal and not for
    // lack of data.
    EXPECT_EQ(opened, kFOLArchiveMaxDepth - 1);
    EXPECT_NE(r.error().find("deeply"), std::string::npos) << r.error();
}

TEST(FOLArchiver, FileRoundTripKeepsOldFileOnFailure)
{
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("fol-archive-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "settings.cfg";
    FOLArchiveWriter w(FOLArchiveKind::Keyed);
    w.encodeDouble("zoom", 1.25);
    ASSERT_TRUE(w.writeFile(file)) << w.error();

    FOLArchiveReader r;
    double zoom = 0;
    ASSERT_TRUE(r.readFile(file)) << r.error();
    EXPECT_TRUE(r.decodeDouble("zoom", zoom));
    EXPECT_EQ(zoom, 1.25);

    FOLArchiveWriter open;
    open.beginObject();
    // An object is still open, so the write is refused, and it must leave the file from the first
    // writer in place.
    EXPECT_FALSE(open.writeFile(file));
    EXPECT_TRUE(r.readFile(file));  // still the first archive
    EXPECT_FALSE(r.readFile(dir / "missing.cfg"));
    EXPECT_FALSE(r.error().empty());
    fs::remove_all(dir);
}
