#pragma once
#include <cstddef>

// The scrambler of the package entries' header fields. Texts are NUL-terminated UTF-16
// units changed in place; the key is the package's key text (NUL-terminated, may be null
// or empty).
class CEncryptDecryptKey {
public:
    // The stored number less the key's offset; the caller cuts the result to its field.
    unsigned long DecryptNumberUsingKey(unsigned long stored, const unsigned short* key) const;
    // The inverse, for writers.
    unsigned long EncryptNumberUsingKey(unsigned long number, const unsigned short* key) const;

    void DecryptUsingKey(unsigned short* text, const unsigned short* key) const;
    // The inverse of DecryptUsingKey, for writers.
    void EncryptNameUsingKey(unsigned short* text, const unsigned short* key) const;

    // Unit i combined with key unit i modulo the key's length; a unit equal to its key
    // unit stays, so no NUL can arise. Its own inverse.
    void XOR(unsigned short* text, const unsigned short* key) const;
    void Rotate(unsigned short* text, bool towardsStart) const;
    void Swap(unsigned short* text) const;
    static std::size_t StringLength(const unsigned short* text);

    static unsigned numberOffset(const unsigned short* key);

private:
    void rearrange(unsigned short* text, bool inverse) const;
};
