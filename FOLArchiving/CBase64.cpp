/*
 * Turns bytes into Base64 text and back, with a size calculation for each direction that the
 * buffer helpers and the coding loops share. Encoding handles three bytes at a time and breaks the
 * line after 19 quartets; decoding gathers four symbols, skips other characters and stops at a
 * capacity. A caller first obtains a buffer of the matching size, then encodes or decodes into it.
 */
#include "CBase64.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of the alphabet for character codes below 128; 0 for other characters.
struct Dealphabet {
    unsigned char values[128] = {};
    constexpr Dealphabet()
    {
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(BASE64_ALPHABET[i])] = static_cast<unsigned char>(i);
    }
};
// Built at compile time. Since "=" also yields 0 here, padding has to be recognised by the
// character, not by its value.
constexpr Dealphabet BASE64_DEALPHABET;

unsigned valueOf(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code < 128 ? BASE64_DEALPHABET.values[code] : 0;
}

bool isSymbol(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'
        || c == '=';
}

} // namespace

void CBase64::FreeDeleter::operator()(char* p) const
{
    std::free(p);
}

int CBase64::CalculateRecquiredEncodeOutputBufferSize(unsigned n) const
{
    // Widened before adding 2, so a count near the top of unsigned does not wrap. For n = 57 there
    // are 76 symbols, one line break and the zero byte: 76 + 2 + 1 = 79.
    const unsigned long long symbols = 4ull * ((static_cast<unsigned long long>(n) + 2) / 3);
    return static_cast<int>(symbols + 2 * (symbols / 76) + 1);
}

int CBase64::CreateMatchingEncodingBuffer(unsigned n, Buffer& out) const
{
    const int size = CalculateRecquiredEncodeOutputBufferSize(n);
    out.reset(static_cast<char*>(std::calloc(static_cast<size_t>(size), 1)));
    return out ? size : 0;
}

void CBase64::EncodeByteTriple(const unsigned char* input, unsigned count, char* out) const
{
    if (count < 1 || count > 3)
        return;
    // Absent bytes count as zero bits and are not read. The single byte "M" (0x4D) gives 0x4D0000,
    // whose top six-bit groups are 19 and 16, so the text is "TQ==".
    const unsigned value = (static_cast<unsigned>(input[0]) << 16) | (count > 1 ? input[1] << 8 : 0)
        | (count > 2 ? input[2] : 0);
    out[0] = BASE64_ALPHABET[(value >> 18) & 63];
    out[1] = BASE64_ALPHABET[(value >> 12) & 63];
    out[2] = count > 1 ? BASE64_ALPHABET[(value >> 6) & 63] : '=';
    out[3] = count > 2 ? BASE64_ALPHABET[value & 63] : '=';
}

void CBase64::EncodeBuffer(const unsigned char* input, unsigned n, char* out) const
{
    // Clearing the whole buffer supplies the closing zero byte, which the loop does not write.
    std::memset(out, 0, static_cast<size_t>(CalculateRecquiredEncodeOutputBufferSize(n)));
    unsigned quartets = 0;
    unsigned at = 0;
    // Written as a subtraction because at + 3 could wrap for a very large n; at does not pass n.
    for (; n - at >= 3; at += 3) {
        EncodeByteTriple(input + at, 3, out);
        out += 4;
        if (++quartets == 19) {
            *out++ = '\r';
            *out++ = '\n';
            quartets = 0;
        }
    }
    if (n > at)
        EncodeByteTriple(input + at, n - at, out);
}

int CBase64::CalculateRecquiredDecodeOutputBufferSize(const char* text) const
{
    const size_t length = std::strlen(text);
    // Line breaks count towards the length, so this is an upper bound for wrapped text. "TQ=="
    // gives 3 - 2 = 1; a lone "=" would give -1 and is raised to 0.
    int size = static_cast<int>(3 * (length / 4));
    if (length >= 1 && text[length - 1] == '=') {
        --size;
        if (length >= 2 && text[length - 2] == '=')
            --size;
    }
    return size < 0 ? 0 : size;
}

int CBase64::CreateMatchingDecodingBuffer(const char* text, Buffer& out) const
{
    const int size = CalculateRecquiredDecodeOutputBufferSize(text);
    // At least one byte is allocated, so empty text still yields a buffer. A result of 0 can mean
    // empty text or failed allocation; out tells which.
    out.reset(static_cast<char*>(std::calloc(static_cast<size_t>(size > 0 ? size : 1), 1)));
    return out ? size : 0;
}

int CBase64::DecodeByteQuartet(const char* quartet, unsigned char* out) const
{
    const unsigned value = (valueOf(quartet[0]) << 18) | (valueOf(quartet[1]) << 12)
        | (quartet[2] == '=' ? 0 : valueOf(quartet[2]) << 6) | (quartet[3] == '=' ? 0 : valueOf(quartet[3]));
    out[0] = static_cast<unsigned char>(value >> 16);
    // "TWFu" gives three bytes, "TWE=" two and "TQ==" one. Bytes beyond the returned count are
    // left unwritten.
    if (quartet[3] != '=') {
        out[1] = static_cast<unsigned char>(value >> 8);
        out[2] = static_cast<unsigned char>(value);
        return 3;
    }
    if (quartet[2] == '=')
        return 1;
    out[1] = static_cast<unsigned char>(value >> 8);
    return 2;
}

int CBase64::DecodeBuffer(const char* text, unsigned char* out) const
{
    return DecodeBuffer(text, out, CalculateRecquiredDecodeOutputBufferSize(text));
}

int CBase64::DecodeBuffer(const char* text, unsigned char* out, int capacity) const
{
    int written = 0;
    char quartet[4];
    int have = 0;
    for (const char* p = text; *p && written < capacity; ++p) {
        if (!isSymbol(*p))
            continue;
        quartet[have++] = *p;
        if (have == 4) {
            unsigned char bytes[3];
            const int count = DecodeByteQuartet(quartet, bytes);
            // The quartet is decoded into a local array first, so its end can be cut: with
            // capacity 4 and 3 bytes written, one more is copied.
            const int kept = count < capacity - written ? count : capacity - written;
            std::memcpy(out + written, bytes, static_cast<size_t>(kept));
            written += kept;
            have = 0;
        }
    }
    return written;
}
