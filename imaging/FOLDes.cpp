#include "FOLDes.h"

#include "FOLThreadPool.h"

#include <algorithm>
#include <cstring>

namespace {

// The standard's tables; bit numbers count from 1 at the most significant bit.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6,  64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Output bit i (of outBits) takes input bit table[i] (of inBits), both counted from 1 at
// the most significant end.
uint64_t permute(uint64_t in, const uint8_t* table, int outBits, int inBits)
{
    uint64_t out = 0;
    for (int i = 0; i < outBits; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

// Lookup tables derived once from the standard's: the S-boxes combined with P, and the
// initial and final permutations split by input byte. Immutable after construction.
struct Tables {
    uint32_t sp[8][64];
    uint64_t ip[8][256];
    uint64_t fp[8][256];

    Tables()
    {
        for (int box = 0; box < 8; ++box)
            for (int v = 0; v < 64; ++v) {
                int row = ((v >> 4) & 2) | (v & 1);
                int col = (v >> 1) & 15;
                uint64_t s = static_cast<uint64_t>(kS[box][row][col]) << (28 - 4 * box);
                sp[box][v] = static_cast<uint32_t>(permute(s, kP, 32, 32));
            }
        uint8_t inverse[64];
        for (int i = 0; i < 64; ++i)
            inverse[kIP[i] - 1] = static_cast<uint8_t>(i + 1);
        for (int byte = 0; byte < 8; ++byte)
            for (int v = 0; v < 256; ++v) {
                uint64_t in = static_cast<uint64_t>(v) << (56 - 8 * byte);
                ip[byte][v] = permute(in, kIP, 64, 64);
                fp[byte][v] = permute(in, inverse, 64, 64);
            }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

uint64_t applyByteTable(const uint64_t (&table)[8][256], uint64_t x)
{
    uint64_t out = 0;
    for (int byte = 0; byte < 8; ++byte)
        out |= table[byte][(x >> (56 - 8 * byte)) & 0xFF];
    return out;
}

uint32_t rotl(uint32_t x, unsigned n)
{
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

} // namespace

FOLDes::~FOLDes()
{
    clear();
}

void FOLDes::clear()
{
    volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(m_subkeys.data());
    for (size_t i = 0; i < sizeof(m_subkeys); ++i)
        p[i] = 0;
}

void FOLDes::initkey(const uint8_t key[8])
{
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | key[i];
    uint64_t cd = permute(k, kPC1, 56, 64);
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        uint64_t sub = permute((static_cast<uint64_t>(c) << 28) | d, kPC2, 48, 56);
        m_subkeys[round] = {0, 0};
        for (int g = 0; g < 8; ++g)
            m_subkeys[round][g & 1] |= static_cast<uint32_t>((sub >> (42 - 6 * g)) & 0x3F) << (26 - 8 * (g / 2));
    }
}

void FOLDes::crypt(uint8_t block[8], bool decipher) const
{
    const Tables& t = tables();
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i)
        x = (x << 8) | block[i];
    x = applyByteTable(t.ip, x);
    uint32_t l = static_cast<uint32_t>(x >> 32);
    uint32_t r = static_cast<uint32_t>(x);
    for (int round = 0; round < 16; ++round) {
        const auto& k = m_subkeys[decipher ? 15 - round : round];
        // The expansion's g-th 6-bit group is R's bits 4g .. 4g+5 (cyclic, from 1): with R
        // turned right by one, the groups of the odd-numbered boxes lie 8 bits apart at
        // 26, 18, 10 and 2, and those of the even-numbered ones too once it is turned
        // left by four more, so each half of the round key is applied with one XOR.
        const uint32_t a = rotl(r, 31) ^ k[0];
        const uint32_t b = rotl(r, 3) ^ k[1];
        const uint32_t f = t.sp[0][(a >> 26) & 0x3F] | t.sp[2][(a >> 18) & 0x3F] | t.sp[4][(a >> 10) & 0x3F] |
                           t.sp[6][(a >> 2) & 0x3F] | t.sp[1][(b >> 26) & 0x3F] | t.sp[3][(b >> 18) & 0x3F] |
                           t.sp[5][(b >> 10) & 0x3F] | t.sp[7][(b >> 2) & 0x3F];
        uint32_t next = l ^ f;
        l = r;
        r = next;
    }
    x = applyByteTable(t.fp, (static_cast<uint64_t>(r) << 32) | l);
    for (int i = 7; i >= 0; --i) {
        block[i] = static_cast<uint8_t>(x);
        x >>= 8;
    }
}

void FOLDes::encryptBlock(uint8_t block[8]) const
{
    crypt(block, false);
}

void FOLDes::decryptBlock(uint8_t block[8]) const
{
    crypt(block, true);
}

// Every 8-byte block is ciphered on its own, so a long buffer is split into stretches
// that the thread pool works on side by side.
void FOLDes::cryptBuffer(uint8_t* buffer, size_t len, bool decipher) const
{
    if (!buffer)
        return;
    constexpr size_t kStretch = size_t(64) << 10;
    const size_t blocks = len / 8;
    const size_t stretches = (blocks * 8 + kStretch - 1) / kStretch;
    auto run = [&](size_t stretch) {
        const size_t end = std::min(blocks * 8, (stretch + 1) * kStretch);
        for (size_t i = stretch * kStretch; i < end; i += 8)
            crypt(buffer + i, decipher);
    };
    if (stretches <= 1) {
        for (size_t i = 0; i < stretches; ++i)
            run(i);
        return;
    }
    FOLThreadPool::shared().parallelFor(stretches, run);
}

void FOLDes::encryptMac(uint8_t* buffer, size_t len) const
{
    cryptBuffer(buffer, len, false);
}

void FOLDes::decrypt(uint8_t* buffer, size_t len) const
{
    cryptBuffer(buffer, len, true);
}
