/*
 * Turns a tone into its 28 bytes and back, and moves those bytes to and from disk. The two integer
 * helpers mirror each other and work by shifts, so the layout does not depend on the machine's
 * byte order. Reading fills a buffer and leaves the length check and the clamping to
 * FOLDecodeTone; writing encodes the tone and ends with a commit of the FOLSafeFile.
 */
#include "FOLToneFile.h"

#include "FOLSafeFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

void putInt32(uint8_t* at, int32_t v)
{
    // Shifting the unsigned form gives the two's complement bytes: -2 is stored as FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t getInt32(const uint8_t* at)
{
    uint32_t u = 0;
    // Each byte is widened to unsigned before the shift; as a plain int, a high byte of 128 or
    // more would reach the sign bit.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

bool operator==(const image_tone_type& a, const image_tone_type& b)
{
    return a.brightness == b.brightness && a.contrast == b.contrast && a.gama == b.gama && a.red == b.red &&
           a.green == b.green && a.blue == b.blue && a.IsGrayscale == b.IsGrayscale;
}

std::array<uint8_t, kToneFileSize> FOLEncodeTone(const image_tone_type& tone)
{
    std::array<uint8_t, kToneFileSize> bytes{};
    putInt32(&bytes[0], tone.brightness);
    putInt32(&bytes[4], tone.contrast);
    putInt32(&bytes[8], tone.gama);
    putInt32(&bytes[12], tone.red);
    putInt32(&bytes[16], tone.green);
    putInt32(&bytes[20], tone.blue);
    // Bytes 25 to 27 keep the zeros the array started with.
    bytes[24] = tone.IsGrayscale ? 1 : 0;
    return bytes;
}

bool FOLDecodeTone(const uint8_t* data, size_t size, image_tone_type& tone)
{
    if (!data || size < kToneFileSize)
        return false;
    // A stored 250 becomes 100, so a tone comes back equal from its bytes only if its values were
    // in range.
    tone.brightness = std::clamp(getInt32(data + 0), -100, 100);
    tone.contrast = std::clamp(getInt32(data + 4), -100, 100);
    tone.gama = std::clamp(getInt32(data + 8), -10, 10);
    tone.red = std::clamp(getInt32(data + 12), -100, 100);
    tone.green = std::clamp(getInt32(data + 16), -100, 100);
    tone.blue = std::clamp(getInt32(data + 20), -100, 100);
    tone.IsGrayscale = data[24] != 0;
    return true;
}

bool FOLReadToneFile(const std::filesystem::path& file, image_tone_type& tone, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        setError(error, "cannot open " + file.string());
        return false;
    }
    std::array<uint8_t, kToneFileSize> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The count decides, not the stream's state: a short file sets the fail flag but still tells
    // how many bytes came. Bytes past the 28th are not read.
    const auto got = static_cast<size_t>(in.gcount());
    if (!FOLDecodeTone(bytes.data(), got, tone)) {
        setError(error, file.string() + " holds " + std::to_string(got) + " bytes, a tone needs 28");
        return false;
    }
    return true;
}

bool FOLWriteToneFile(const std::filesystem::path& file, const image_tone_type& tone, std::string* error)
{
    FOLSafeFile safe(file);
    FILE* out = safe.open();
    if (!out) {
        setError(error, safe.error());
        return false;
    }
    const auto bytes = FOLEncodeTone(tone);
    // The commit is reached only when every byte was written.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || !safe.commit()) {
        setError(error, safe.error().empty() ? "cannot write " + file.string() : safe.error());
        return false;
    }
    return true;
}
