#pragma once
#include "FOLGeometry.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The one archive format shared by every program for archived objects (settings, the
// editor's temporary file, the pasteboard, presets, selection files).
//
// Byte layout, all numbers little-endian, floats as IEEE-754 bit patterns:
//
//   archive  := "FOLA" (4 bytes) | version u16 (= 1) | frame
//   frame    := kind u8 (0 sequential, 1 keyed) | entry* (up to the frame's end)
//   entry    := value                               in a sequential frame
//             | keyLength u32 | key (UTF-8) | value  in a keyed frame (keys unique)
//   value    := tag u8 | payload
//     tag  1 Int32   i32            tag  7 Bytes   length u32 | bytes
//     tag  2 Int64   i64            tag  8 ColorF  4 x f32 (red, green, blue, alpha)
//     tag  3 Float   f32            tag  9 ColorD  4 x f64 (red, green, blue, alpha)
//     tag  4 Double  f64            tag 10 Rect    4 x f32 (x, y, width, height)
//     tag  5 Bool    u8 (0 or 1)    tag 11 Object  length u32 | frame (nested archive)
//     tag  6 String  length u32 | UTF-8 bytes   tag 12 Nil (no payload)
//
// The top frame runs to the end of the data; an object's frame runs for its length.
// Every tag carries its type so that a read out of order fails instead of
// reinterpreting bytes; every length is checked against what is left of its frame.

enum class FOLArchiveKind : uint8_t { Sequential = 0, Keyed = 1 };

enum class FOLArchiveType : uint8_t {
    None = 0,  // no further value (end of a frame or a damaged archive)
    Int32 = 1,
    Int64 = 2,
    Float = 3,
    Double = 4,
    Bool = 5,
    String = 6,
    Bytes = 7,
    ColorF = 8,
    ColorD = 9,
    Rect = 10,
    Object = 11,
    Nil = 12,
};

template <typename T>
struct FOLArchiveColor {
    T red = 0;
    T green = 0;
    T blue = 0;
    T alpha = 0;
};
using FOLArchiveColorF = FOLArchiveColor<float>;
using FOLArchiveColorD = FOLArchiveColor<double>;

template <typename T>
bool operator==(const FOLArchiveColor<T>& a, const FOLArchiveColor<T>& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

inline constexpr char kFOLArchiveMagic[4] = {'F', 'O', 'L', 'A'};
inline constexpr uint16_t kFOLArchiveVersion = 1;
// Deeper nesting than any object graph of ours needs; bounds recursion on hostile input.
inline constexpr int kFOLArchiveMaxDepth = 64;
// Archive files larger than this are refused before reading.
inline constexpr uint64_t kFOLArchiveMaxFileSize = 256u * 1024 * 1024;

// Builds an archive. The calls without a key append to a sequential frame, the calls
// with a key add a named value to a keyed frame. A call that does not fit (a key in a
// sequential frame, a repeated key, endObject without beginObject, nesting too deep)
// puts the writer in error: toBytes() then returns nothing.
class FOLArchiveWriter {
public:
    explicit FOLArchiveWriter(FOLArchiveKind kind = FOLArchiveKind::Sequential);

    void encodeInt32(int32_t v);
    void encodeInt64(int64_t v);
    void encodeFloat(float v);
    void encodeDouble(double v);
    void encodeBool(bool v);
    void encodeString(std::string_view v);
    void encodeBytes(const uint8_t* data, size_t size);
    void encodeBytes(const std::vector<uint8_t>& v) { encodeBytes(v.data(), v.size()); }
    void encodeColor(const FOLArchiveColorF& v);
    void encodeColor(const FOLArchiveColorD& v);
    void encodeRect(const FOLRect& v);
    void encodeNil();
    // Opens a nested object; the values up to the matching endObject() belong to it.
    void beginObject(FOLArchiveKind kind = FOLArchiveKind::Sequential);

    void encodeInt32(std::string_view key, int32_t v);
    void encodeInt64(std::string_view key, int64_t v);
    void encodeFloat(std::string_view key, float v);
    void encodeDouble(std::string_view key, double v);
    void encodeBool(std::string_view key, bool v);
    void encodeString(std::string_view key, std::string_view v);
    void encodeBytes(std::string_view key, const uint8_t* data, size_t size);
    void encodeBytes(std::string_view key, const std::vector<uint8_t>& v) { encodeBytes(key, v.data(), v.size()); }
    void encodeColor(std::string_view key, const FOLArchiveColorF& v);
    void encodeColor(std::string_view key, const FOLArchiveColorD& v);
    void encodeRect(std::string_view key, const FOLRect& v);
    void beginObject(std::string_view key, FOLArchiveKind kind = FOLArchiveKind::Sequential);

    void endObject();

    // The finished archive; empty when the writer is in error or an object is still open.
    std::vector<uint8_t> toBytes() const;
    // Writes the archive through a safe file (the old file survives a failure).
    bool writeFile(const std::filesystem::path& file);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    struct Frame {
        FOLArchiveKind kind;
        size_t lengthAt;  // where the object's length goes; unused for the top frame
        std::vector<std::string> keys;
    };
    bool startValue(FOLArchiveType type);
    bool startValue(std::string_view key, FOLArchiveType type);
    void openObject(FOLArchiveKind kind);
    void fail(std::string message);
    void put(const void* data, size_t size);
    template <typename T> void putLE(T v);
    void putLength(size_t size);

    std::vector<uint8_t> m_data;
    std::vector<Frame> m_frames;
    std::string m_error;
};

// Reads an archive. Every decode returns false when the value is absent or does not
// fit; a damaged archive or a read of the wrong type also sets error(), after which
// every decode fails. A keyed lookup of a missing key returns false and leaves the
// output (the caller's default) untouched without setting an error.
class FOLArchiveReader {
public:
    // Checks the magic, version and top frame; false with error() on refusal.
    bool fromBytes(const uint8_t* data, size_t size);
    bool fromBytes(const std::vector<uint8_t>& data) { return fromBytes(data.data(), data.size()); }
    bool readFile(const std::filesystem::path& file);

    // The kind of the frame being read (the innermost open object).
    FOLArchiveKind kind() const;
    // The type of the next value of a sequential frame; None at its end.
    FOLArchiveType nextType() const;
    bool atEnd() const { return nextType() == FOLArchiveType::None; }

    bool decodeInt32(int32_t& v);
    bool decodeInt64(int64_t& v);
    bool decodeFloat(float& v);
    bool decodeDouble(double& v);
    bool decodeBool(bool& v);
    bool decodeString(std::string& v);
    bool decodeBytes(std::vector<uint8_t>& v);
    bool decodeColor(FOLArchiveColorF& v);
    bool decodeColor(FOLArchiveColorD& v);
    bool decodeRect(FOLRect& v);
    bool decodeNil();
    // Enters a nested object; endObject() leaves it, skipping values not read (so a
    // newer writer may append fields).
    bool beginObject();

    bool hasKey(std::string_view key) const;
    bool decodeInt32(std::string_view key, int32_t& v);
    bool decodeInt64(std::string_view key, int64_t& v);
    bool decodeFloat(std::string_view key, float& v);
    bool decodeDouble(std::string_view key, double& v);
    bool decodeBool(std::string_view key, bool& v);
    bool decodeString(std::string_view key, std::string& v);
    bool decodeBytes(std::string_view key, std::vector<uint8_t>& v);
    bool decodeColor(std::string_view key, FOLArchiveColorF& v);
    bool decodeColor(std::string_view key, FOLArchiveColorD& v);
    bool decodeRect(std::string_view key, FOLRect& v);
    bool beginObject(std::string_view key);

    bool endObject();

    bool ok() const { return m_error.empty() && !m_frames.empty(); }
    const std::string& error() const { return m_error; }

private:
    struct Frame {
        FOLArchiveKind kind;
        size_t pos;  // next entry (sequential) or unused (keyed)
        size_t end;
        std::map<std::string, size_t, std::less<>> keys;  // key -> offset of its value tag
    };
    struct Value {
        FOLArchiveType type = FOLArchiveType::None;
        size_t at = 0;    // first byte of the content (after tag and length)
        size_t size = 0;  // content size
    };
    bool openFrame(size_t begin, size_t end);
    bool indexKeys(Frame& frame);
    bool valueBounds(size_t pos, size_t end, Value& value) const;
    bool check(const Value& value, FOLArchiveType type);
    bool take(FOLArchiveType type, Value& value);
    bool take(std::string_view key, FOLArchiveType type, Value& value);
    bool fail(std::string message);
    template <typename T> T getLE(size_t at) const;
    void read(const Value& v, int32_t& out) const;
    void read(const Value& v, int64_t& out) const;
    void read(const Value& v, float& out) const;
    void read(const Value& v, double& out) const;
    void read(const Value& v, bool& out) const;
    void read(const Value& v, std::string& out) const;
    void read(const Value& v, std::vector<uint8_t>& out) const;
    template <typename T> void read(const Value& v, FOLArchiveColor<T>& out) const;
    void read(const Value& v, FOLRect& out) const;

    std::vector<uint8_t> m_data;
    std::vector<Frame> m_frames;
    std::string m_error;
};

