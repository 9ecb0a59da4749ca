/*
 * Writes and reads a tagged binary archive held in one byte buffer. Each value is a type tag and a
 * little-endian payload, preceded by its key in a keyed object, and both classes keep a stack of
 * frames whose top is the object being worked on. The writer reserves a length when an object
 * begins and fills it in when the object ends. The reader bounds each value by its enclosing
 * object and indexes a keyed object as it opens it. The first error is kept and stops later calls,
 * so a caller can make a series of calls and test once at the end.
 */
#include "FOLArchiver.h"

#include "FOLSafeFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// Covers the magic and the version. The root object's kind byte follows, so the smallest archive
// is one byte longer.
constexpr size_t kHeaderSize = sizeof(kFOLArchiveMagic) + sizeof(uint16_t);

// Wording for the reader's messages about a missing or mismatched value.
const char* typeName(FOLArchiveType type)
{
    switch (type) {
    case FOLArchiveType::None: return "nothing";
    case FOLArchiveType::Int32: return "a 32-bit integer";
    case FOLArchiveType::Int64: return "a 64-bit integer";
    case FOLArchiveType::Float: return "a float";
    case FOLArchiveType::Double: return "a double";
    case FOLArchiveType::Bool: return "a boolean";
    case FOLArchiveType::String: return "a text";
    case FOLArchiveType::Bytes: return "a byte block";
    case FOLArchiveType::ColorF: return "a float colour";
    case FOLArchiveType::ColorD: return "a double colour";
    case FOLArchiveType::Rect: return "a rectangle";
    case FOLArchiveType::Object: return "an object";
    case FOLArchiveType::Nil: return "nil";
    }
    return "an unknown value";
}

// Payload size of the fixed-size types; 0 for the length-prefixed ones and Nil.
size_t fixedSize(FOLArchiveType type)
{
    // These sizes must equal what the encoders write: ColorD is four doubles, 4 * 8 = 32. A wrong
    // number here would shift every later value in the same object.
    switch (type) {
    case FOLArchiveType::Int32:
    case FOLArchiveType::Float: return 4;
    case FOLArchiveType::Int64:
    case FOLArchiveType::Double: return 8;
    case FOLArchiveType::Bool: return 1;
    case FOLArchiveType::ColorF:
    case FOLArchiveType::Rect: return 16;
    case FOLArchiveType::ColorD: return 32;
    default: return 0;
    }
}

// Types whose payload is preceded by a 4-byte length.
bool hasLength(FOLArchiveType type)
{
    return type == FOLArchiveType::String || type == FOLArchiveType::Bytes ||
           type == FOLArchiveType::Object;
}

// A range test, so it relies on Int32 being the lowest tag, Nil the highest and the values between
// them having no gaps. None is not a valid tag in an archive.
bool knownTag(uint8_t tag)
{
    return tag >= uint8_t(FOLArchiveType::Int32) && tag <= uint8_t(FOLArchiveType::Nil);
}

// Gives the unsigned integer with the same bits, so that one pair of routines can store numbers of
// every type. Floats are copied bitwise because a cast would convert the value: 1.5f must become
// 0x3FC00000, not 1.
template <typename T>
auto toBits(T v)
{
    if constexpr (std::is_same_v<T, float>) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    } else if constexpr (std::is_same_v<T, double>) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    } else {
        return std::make_unsigned_t<T>(v);
    }
}

} // namespace

// ---------------------------------------------------------------- writer

FOLArchiveWriter::FOLArchiveWriter(FOLArchiveKind kind)
{
    put(kFOLArchiveMagic, sizeof kFOLArchiveMagic);
    putLE(kFOLArchiveVersion);
    m_data.push_back(uint8_t(kind));
    // The root frame has no length field, so its 0 is never used; the root extends to the end of
    // the data.
    m_frames.push_back(Frame{kind, 0, {}});
}

void FOLArchiveWriter::fail(std::string message)
{
    // Later errors are usually consequences of the first, so only the first is kept.
    if (m_error.empty())
        m_error = std::move(message);
}

void FOLArchiveWriter::put(const void* data, size_t size)
{
    auto* bytes = static_cast<const uint8_t*>(data);
    m_data.insert(m_data.end(), bytes, bytes + size);
}

// Shifting makes the byte order independent of the machine: the int32_t -2 has the bits 0xFFFFFFFE
// and is written as FE FF FF FF.
template <typename T>
void FOLArchiveWriter::putLE(T v)
{
    auto bits = toBits(v);
    for (size_t i = 0; i < sizeof bits; ++i)
        m_data.push_back(uint8_t(bits >> (8 * i)));
}

void FOLArchiveWriter::putLength(size_t size)
{
    // The caller still appends its payload after this failure, but the recorded error keeps
    // toBytes and writeFile from handing the buffer out.
    if (size > std::numeric_limits<uint32_t>::max()) {
        fail("a value is too long for an archive");
        size = 0;
    }
    putLE(uint32_t(size));
}

// Writes the tag alone; the caller must add the payload when this returns true and nothing when it
// returns false.
bool FOLArchiveWriter::startValue(FOLArchiveType type)
{
    if (!ok())
        return false;
    if (m_frames.back().kind != FOLArchiveKind::Sequential) {
        fail("a value without a key was given to a keyed archive");
        return false;
    }
    m_data.push_back(uint8_t(type));
    return true;
}

// Writes key length, key and tag. The key "id" with an Int32 takes 4 + 2 + 1 bytes here and 4 more
// for the payload, 11 in all.
bool FOLArchiveWriter::startValue(std::string_view key, FOLArchiveType type)
{
    if (!ok())
        return false;
    Frame& frame = m_frames.back();
    if (frame.kind != FOLArchiveKind::Keyed) {
        fail("a keyed value was given to a sequential archive");
        return false;
    }
    // Keys are remembered per frame, so a nested object may reuse a key of its parent. The reader
    // refuses duplicates as well.
    if (std::find(frame.keys.begin(), frame.keys.end(), key) != frame.keys.end()) {
        fail("the key \"" + std::string(key) + "\" is used twice");
        return false;
    }
    frame.keys.emplace_back(key);
    putLength(key.size());
    put(key.data(), key.size());
    m_data.push_back(uint8_t(type));
    return true;
}

// Each public encode is "start the value (with or without key), then its payload".
#define FOL_ENCODE(Name, Param, Type, Body)                                                  \
    void FOLArchiveWriter::Name(Param)                                                       \
    {                                                                                        \
        if (startValue(FOLArchiveType::Type))                                                \
            Body;                                                                            \
    }                                                                                        \
    void FOLArchiveWriter::Name(std::string_view key, Param)                                 \
    {                                                                                        \
        if (startValue(key, FOLArchiveType::Type))                                           \
            Body;                                                                            \
    }

// A body of several steps stands in parentheses: they keep its commas from splitting the macro
// arguments, and the comma operator runs the steps from left to right, which fixes the order of
// the bytes.
FOL_ENCODE(encodeInt32, int32_t v, Int32, putLE(v))
FOL_ENCODE(encodeInt64, int64_t v, Int64, putLE(v))
FOL_ENCODE(encodeFloat, float v, Float, putLE(v))
FOL_ENCODE(encodeDouble, double v, Double, putLE(v))
FOL_ENCODE(encodeBool, bool v, Bool, m_data.push_back(v ? 1 : 0))
FOL_ENCODE(encodeString, std::string_view v, String, (putLength(v.size()), put(v.data(), v.size())))
FOL_ENCODE(encodeColor, const FOLArchiveColorF& v, ColorF,
           (putLE(v.red), putLE(v.green), putLE(v.blue), putLE(v.alpha)))
FOL_ENCODE(encodeColor, const FOLArchiveColorD& v, ColorD,
           (putLE(v.red), putLE(v.green), putLE(v.blue), putLE(v.alpha)))
FOL_ENCODE(encodeRect, const FOLRect& v, Rect,
           (putLE(v.origin.x), putLE(v.origin.y), putLE(v.size.width), putLE(v.size.height)))
FOL_ENCODE(beginObject, FOLArchiveKind kind, Object, openObject(kind))
#undef FOL_ENCODE

void FOLArchiveWriter::encodeBytes(const uint8_t* data, size_t size)
{
    // Written out by hand because the macro takes a single value parameter.
    if (startValue(FOLArchiveType::Bytes)) {
        putLength(size);
        put(data, size);
    }
}

void FOLArchiveWriter::encodeBytes(std::string_view key, const uint8_t* data, size_t size)
{
    if (startValue(key, FOLArchiveType::Bytes)) {
        putLength(size);
        put(data, size);
    }
}

// Called once the Object tag is in the buffer. The depth includes the root frame, and the reader
// applies the same limit.
void FOLArchiveWriter::openObject(FOLArchiveKind kind)
{
    if (m_frames.size() >= size_t(kFOLArchiveMaxDepth)) {
        fail("objects are nested too deeply");
        return;
    }
    // Pushed before the placeholder is written, so that the buffer size is still the placeholder's
    // position.
    m_frames.push_back(Frame{kind, m_data.size(), {}});
    putLE(uint32_t(0));  // patched by endObject
    m_data.push_back(uint8_t(kind));
}

void FOLArchiveWriter::encodeNil()
{
    // Nil consists of its tag, so there is no payload to add and the result is not needed.
    startValue(FOLArchiveType::Nil);
}

void FOLArchiveWriter::endObject()
{
    if (!ok())
        return;
    // The root frame has to stay: it has no length to patch, and the encoders rely on a top frame.
    if (m_frames.size() < 2) {
        fail("endObject without beginObject");
        return;
    }
    size_t at = m_frames.back().lengthAt;
    m_frames.pop_back();
    // Counts the kind byte and the content but not the length field. With the field at 20 and one
    // Int32 inside, the buffer ends at 30 and the length is 30 - 20 - 4 = 6: kind 1, tag 1,
    // payload 4.
    size_t length = m_data.size() - at - sizeof(uint32_t);
    if (length > std::numeric_limits<uint32_t>::max()) {
        fail("an object is too long for an archive");
        return;
    }
    for (size_t i = 0; i < 4; ++i)
        m_data[at + i] = uint8_t(length >> (8 * i));
}

// Empty after an error or while an object is open, since its length would still be the 0
// placeholder.
std::vector<uint8_t> FOLArchiveWriter::toBytes() const
{
    if (!ok() || m_frames.size() != 1)
        return {};
    return m_data;
}

bool FOLArchiveWriter::writeFile(const std::filesystem::path& file)
{
    // Unlike toBytes, this records the unclosed object as an error, so the caller learns why
    // nothing was written.
    if (ok() && m_frames.size() != 1)
        fail("an object is still open");
    if (!ok())
        return false;
    FOLSafeFile out(file);
    FILE* f = out.open();
    // The order matters: commit is reached only when every byte was accepted by fwrite.
    if (!f || std::fwrite(m_data.data(), 1, m_data.size(), f) != m_data.size() || !out.commit()) {
        m_error = "cannot write " + file.string() + ": " + out.error();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- reader

bool FOLArchiveReader::fail(std::string message)
{
    // Keeps the first message and returns false, so that callers can report and leave in one
    // statement.
    if (m_error.empty())
        m_error = std::move(message);
    return false;
}

// Does not check bounds; the range must have been verified before. The last copy restores sign or
// floating point from the bits, so FE FF FF FF read as int32_t gives -2.
template <typename T>
T FOLArchiveReader::getLE(size_t at) const
{
    using Bits = decltype(toBits(T{}));
    Bits bits = 0;
    for (size_t i = 0; i < sizeof bits; ++i)
        bits |= Bits(m_data[at + i]) << (8 * i);
    T v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool FOLArchiveReader::fromBytes(const uint8_t* data, size_t size)
{
    // Clearing all three lets one reader be used for several archives in turn.
    m_data.clear();
    m_frames.clear();
    m_error.clear();
    // The size is tested first, so memcmp does not read past short input.
    if (size < kHeaderSize + 1 || std::memcmp(data, kFOLArchiveMagic, sizeof kFOLArchiveMagic) != 0)
        return fail("not an archive");
    // The reader works on its own copy; the caller's buffer may go once this returns.
    m_data.assign(data, data + size);
    uint16_t version = getLE<uint16_t>(sizeof kFOLArchiveMagic);
    if (version != kFOLArchiveVersion)
        return fail("unsupported archive version " + std::to_string(version));
    // The root has no stored length, so its frame takes everything after the header.
    return openFrame(kHeaderSize, size);
}

bool FOLArchiveReader::readFile(const std::filesystem::path& file)
{
    // Cleared here too, because the failures below return before fromBytes would do it.
    m_data.clear();
    m_frames.clear();
    m_error.clear();
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec)
        return fail("cannot read " + file.string() + ": " + ec.message());
    // Limits the allocation that follows.
    if (size > kFOLArchiveMaxFileSize)
        return fail(file.string() + " is too large for an archive");
    std::vector<uint8_t> bytes(size);
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return fail("cannot open " + file.string());
    // A file that shrank after its size was taken gives a short read and is refused. An empty file
    // passes this test and is then turned down by fromBytes.
    bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!read)
        return fail("cannot read " + file.string());
    return fromBytes(bytes);
}

// Finds the extent of the value whose tag is at `pos`; the content starts at `at`.
bool FOLArchiveReader::valueBounds(size_t pos, size_t end, Value& value) const
{
    // Both length tests below subtract from `end` instead of adding to the position. The position
    // cannot exceed `end` at those points, so nothing wraps, whatever length the archive claims:
    // with end 100, content at 60 and a length of 50, the test 40 < 50 refuses it.
    if (pos >= end || !knownTag(m_data[pos]))
        return false;
    value.type = FOLArchiveType(m_data[pos]);
    value.at = pos + 1;
    if (hasLength(value.type)) {
        if (end - value.at < 4)
            return false;
        value.size = getLE<uint32_t>(value.at);
        value.at += 4;
    } else {
        value.size = fixedSize(value.type);
    }
    if (end - value.at < value.size)
        return false;
    // A boolean must be stored as 0 or 1. The size test above ensures that the byte exists.
    return value.type != FOLArchiveType::Bool || m_data[value.at] <= 1;
}

// Makes the object between `begin` and `end` the current one. Its first byte is the kind, so even
// an object without values is one byte long and an empty range counts as damage.
bool FOLArchiveReader::openFrame(size_t begin, size_t end)
{
    if (m_frames.size() >= size_t(kFOLArchiveMaxDepth))
        return fail("objects are nested too deeply");
    if (begin >= end || m_data[begin] > uint8_t(FOLArchiveKind::Keyed))
        return fail("damaged archive: bad object kind");
    Frame frame{FOLArchiveKind(m_data[begin]), begin + 1, end, {}};
    // The frame is pushed only after its index is complete, so a damaged object never becomes the
    // current one.
    if (frame.kind == FOLArchiveKind::Keyed && !indexKeys(frame))
        return false;
    m_frames.push_back(std::move(frame));
    return true;
}

// Records where each key's tag lies, which makes lookups independent of the order of writing. Only
// the extent of a nested object is tested here; its content is examined when it is opened.
bool FOLArchiveReader::indexKeys(Frame& frame)
{
    for (size_t pos = frame.pos; pos < frame.end;) {
        if (frame.end - pos < 4)
            return fail("damaged archive: truncated key");
        uint32_t length = getLE<uint32_t>(pos);
        pos += 4;
        if (frame.end - pos < length)
            return fail("damaged archive: key longer than its object");
        std::string key(reinterpret_cast<const char*>(&m_data[pos]), length);
        pos += length;
        Value value;
        if (!valueBounds(pos, frame.end, value))
            return fail("damaged archive: bad value for key \"" + key + "\"");
        // The key may have been moved from by now, which is why this message cannot quote it.
        if (!frame.keys.emplace(std::move(key), pos).second)
            return fail("damaged archive: repeated key");
        pos = value.at + value.size;
    }
    return true;
}

FOLArchiveKind FOLArchiveReader::kind() const
{
    return m_frames.empty() ? FOLArchiveKind::Sequential : m_frames.back().kind;
}

// Peeks without moving on. None stands for the end of the object as well as for damage, an earlier
// error or a keyed object.
FOLArchiveType FOLArchiveReader::nextType() const
{
    if (!ok() || kind() != FOLArchiveKind::Sequential)
        return FOLArchiveType::None;
    const Frame& frame = m_frames.back();
    Value value;
    return valueBounds(frame.pos, frame.end, value) ? value.type : FOLArchiveType::None;
}

// Types must match exactly; an Int32 is not widened for a caller that asks for an Int64. A
// mismatch is a lasting error, so a caller unsure of the type should ask nextType first.
bool FOLArchiveReader::check(const Value& value, FOLArchiveType type)
{
    if (value.type != type)
        return fail(std::string("archive holds ") + typeName(value.type) + " where " +
                    typeName(type) + " was expected");
    return true;
}

bool FOLArchiveReader::take(FOLArchiveType type, Value& value)
{
    if (!ok())
        return false;
    Frame& frame = m_frames.back();
    if (frame.kind != FOLArchiveKind::Sequential)
        return fail("a value without a key was read from a keyed archive");
    if (frame.pos >= frame.end)
        return fail(std::string("archive ends where ") + typeName(type) + " was expected");
    if (!valueBounds(frame.pos, frame.end, value))
        return fail("damaged archive: bad value");
    if (!check(value, type))
        return false;
    // Moves past the value only after all tests have succeeded.
    frame.pos = value.at + value.size;
    return true;
}

bool FOLArchiveReader::take(std::string_view key, FOLArchiveType type, Value& value)
{
    if (!ok())
        return false;
    const Frame& frame = m_frames.back();
    if (frame.kind != FOLArchiveKind::Keyed)
        return fail("a keyed value was read from a sequential archive");
    auto found = frame.keys.find(key);
    // An absent key is no error: the call returns false, records nothing, and later reads still
    // work. Callers can thus keep a default, and must look at the error state to tell absence from
    // damage.
    if (found == frame.keys.end())
        return false;
    valueBounds(found->second, frame.end, value);  // checked by indexKeys
    // A keyed read consumes nothing, so a key can be read again and in any order.
    return check(value, type);
}

// A key that holds Nil counts as present.
bool FOLArchiveReader::hasKey(std::string_view key) const
{
    return ok() && kind() == FOLArchiveKind::Keyed && m_frames.back().keys.count(key) > 0;
}

// The read overloads only convert. They depend on take() having placed the value inside the data
// and matched its type.
void FOLArchiveReader::read(const Value& v, int32_t& out) const { out = getLE<int32_t>(v.at); }
void FOLArchiveReader::read(const Value& v, int64_t& out) const { out = getLE<int64_t>(v.at); }
void FOLArchiveReader::read(const Value& v, float& out) const { out = getLE<float>(v.at); }
void FOLArchiveReader::read(const Value& v, double& out) const { out = getLE<double>(v.at); }
void FOLArchiveReader::read(const Value& v, bool& out) const { out = m_data[v.at] != 0; }

void FOLArchiveReader::read(const Value& v, std::string& out) const
{
    // Built from pointer and length, so zero bytes inside the text survive.
    out.assign(reinterpret_cast<const char*>(m_data.data() + v.at), v.size);
}

void FOLArchiveReader::read(const Value& v, std::vector<uint8_t>& out) const
{
    out.assign(m_data.begin() + v.at, m_data.begin() + v.at + v.size);
}

template <typename T>
void FOLArchiveReader::read(const Value& v, FOLArchiveColor<T>& out) const
{
    // Red, green, blue and alpha in the writer's order; for doubles they lie at offsets 0, 8, 16
    // and 24.
    out = {getLE<T>(v.at), getLE<T>(v.at + sizeof(T)), getLE<T>(v.at + 2 * sizeof(T)),
           getLE<T>(v.at + 3 * sizeof(T))};
}

void FOLArchiveReader::read(const Value& v, FOLRect& out) const
{
    // The offsets follow encodeRect: x, y, width, height.
    out = FOLMakeRect(getLE<float>(v.at), getLE<float>(v.at + 4), getLE<float>(v.at + 8),
                      getLE<float>(v.at + 12));
}

// Defines the sequential and the keyed form of each decoder. `out` is assigned only after take()
// succeeded, so it keeps its earlier value on failure.
#define FOL_DECODE(Name, OutType, Type)                                                      \
    bool FOLArchiveReader::Name(OutType& out)                                                \
    {                                                                                        \
        Value value;                                                                         \
        if (!take(FOLArchiveType::Type, value))                                              \
            return false;                                                                    \
        read(value, out);                                                                    \
        return true;                                                                         \
    }                                                                                        \
    bool FOLArchiveReader::Name(std::string_view key, OutType& out)                          \
    {                                                                                        \
        Value value;                                                                         \
        if (!take(key, FOLArchiveType::Type, value))                                         \
            return false;                                                                    \
        read(value, out);                                                                    \
        return true;                                                                         \
    }

FOL_DECODE(decodeInt32, int32_t, Int32)
FOL_DECODE(decodeInt64, int64_t, Int64)
FOL_DECODE(decodeFloat, float, Float)
FOL_DECODE(decodeDouble, double, Double)
FOL_DECODE(decodeBool, bool, Bool)
FOL_DECODE(decodeString, std::string, String)
FOL_DECODE(decodeBytes, std::vector<uint8_t>, Bytes)
FOL_DECODE(decodeColor, FOLArchiveColorF, ColorF)
FOL_DECODE(decodeColor, FOLArchiveColorD, ColorD)
FOL_DECODE(decodeRect, FOLRect, Rect)
#undef FOL_DECODE

bool FOLArchiveReader::decodeNil()
{
    Value value;
    // Succeeds only if the next value is Nil, and then steps over its single byte. Any other type
    // is recorded as an error.
    return take(FOLArchiveType::Nil, value);
}

// take() moves the parent past the whole object before the object's own frame is pushed. endObject
// therefore only has to pop, and whatever the caller left unread inside is skipped.
bool FOLArchiveReader::beginObject()
{
    Value value;
    return take(FOLArchiveType::Object, value) && openFrame(value.at, value.at + value.size);
}

bool FOLArchiveReader::beginObject(std::string_view key)
{
    Value value;
    // The parent's index is unchanged, so the same object can be opened again after endObject.
    return take(key, FOLArchiveType::Object, value) && openFrame(value.at, value.at + value.size);
}

bool FOLArchiveReader::endObject()
{
    if (!ok())
        return false;
    // The root frame stays, because the reading methods use the top frame without testing for an
    // empty stack.
    if (m_frames.size() < 2)
        return fail("endObject without beginObject");
    m_frames.pop_back();
    return true;
}
