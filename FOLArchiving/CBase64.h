#pragma once
#include <cstddef>
#include <memory>

// Base64 with the standard alphabet and "=" padding, as page files embed their
// thumbnails: a CR LF after every 76 symbols (19 quartets), none after the last
// quartet, and a closing zero byte. Stateless.
class CBase64 {
public:
    struct FreeDeleter {
        void operator()(char* p) const;
    };
    using Buffer = std::unique_ptr<char[], FreeDeleter>;

    // E(n) = L + 2 * (L / 76) + 1 with L = 4 * ceil(n / 3).
    int CalculateRecquiredEncodeOutputBufferSize(unsigned n) const;
    // A zeroed buffer of E(n) bytes; its size is returned.
    int CreateMatchingEncodingBuffer(unsigned n, Buffer& out) const;
    // Writes the text into out, which holds at least E(n) bytes.
    void EncodeBuffer(const unsigned char* input, unsigned n, char* out) const;
    // One quartet from 1 to 3 bytes (padded); any other count writes nothing.
    void EncodeByteTriple(const unsigned char* input, unsigned count, char* out) const;

    // D(s) = 3 * (strlen(s) / 4), less one for each of up to two closing "=".
    int CalculateRecquiredDecodeOutputBufferSize(const char* text) const;
    int CreateMatchingDecodingBuffer(const char* text, Buffer& out) const;
    // Decodes the zero-terminated text into out (at least D(text) bytes), skipping
    // every character outside the alphabet and "=" (line breaks, blanks); an incomplete
    // last quartet is dropped. Returns the number of bytes written.
    // Never writes more than D(text) bytes: text that was not made by the encoder (padding
    // inside, symbols after it) could otherwise decode to more than D promises.
    int DecodeBuffer(const char* text, unsigned char* out) const;
    int DecodeBuffer(const char* text, unsigned char* out, int capacity) const;
    // 3 bytes, or 2 when the fourth symbol is "=", or 1 when the third is too.
    int DecodeByteQuartet(const char* quartet, unsigned char* out) const;
};
