#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// DES (FIPS 46) in ECB mode on 8-byte blocks. Each object keeps its own key schedule, so
// several encodes and decodes can run side by side.
class FOLDes {
public:
    FOLDes() = default;
    ~FOLDes();
    FOLDes(const FOLDes&) = delete;
    FOLDes& operator=(const FOLDes&) = delete;

    // Sets up the key schedule from 8 key bytes (the low bit of each byte is ignored, as
    // the standard says).
    void initkey(const uint8_t key[8]);
    // Enciphers / deciphers len bytes in place, block by block. A length that is not a
    // multiple of 8 leaves its last len mod 8 bytes as they are: there is no padding.
    void encryptMac(uint8_t* buffer, size_t len) const;
    void decrypt(uint8_t* buffer, size_t len) const;

    void encryptBlock(uint8_t block[8]) const;
    void decryptBlock(uint8_t block[8]) const;

    // Forgets the key schedule.
    void clear();

private:
    friend struct FOLDesPaths;

    // 16 round keys, two words each: the 6-bit groups of S-boxes 8, 6, 4, 2 and of 7, 5,
    // 3, 1 in bytes 0 to 3, laid out as the rounds expand the right half.
    std::array<uint32_t, 32> m_keys{};

    void crypt(uint8_t block[8], bool decipher) const;
    void cryptBuffer(uint8_t* buffer, size_t len, bool decipher) const;
};
