#include "CxImageQVZ.h"
#include "FOLDes.h"
#include "FOLDesPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::array<uint8_t, 8> hex8(const char* text)
{
    std::array<uint8_t, 8> out{};
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(std::stoul(std::string(text + 2 * i, 2), nullptr, 16));
    return out;
}

struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published vectors: the classic FIPS 46 walk-through, the FIPS 81 sample, and the first
// entries of the NIST SP 800-17 variable-plaintext and variable-key tables.
const KnownAnswer kVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"0000000000000000", "0000000000000000", "8CA64DE9C1B123A7"},
};

TEST(DesTest, KnownAnswerVectorsBothWays)
{
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.key);
        FOLDes des;
        auto key = hex8(v.key);
        des.initkey(key.data());
        auto block = hex8(v.plain);
        des.encryptBlock(block.data());
        EXPECT_EQ(block, hex8(v.cipher));
        des.decryptBlock(block.data());
        EXPECT_EQ(block, hex8(v.plain));
    }
}

TEST(DesTest, EcbBufferLeavesTheTailAsItIs)
{
    FOLDes des;
    auto key = hex8("133457799BBCDFF1");
    des.initkey(key.data());
    std::vector<uint8_t> buffer(19);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 17 + 3);
    const auto original = buffer;
    // The first block is the published vector, laid out as a buffer.
    auto first = hex8("0123456789ABCDEF");
    std::copy(first.begin(), first.end(), buffer.begin());
    auto plain = buffer;

    des.encryptMac(buffer.data(), buffer.size());
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 8, hex8("85E813540F0AB405").begin()));
    EXPECT_NE(0, std::memcmp(buffer.data() + 8, plain.data() + 8, 8));
    EXPECT_TRUE(std::equal(buffer.begin() + 16, buffer.end(), original.begin() + 16));

    des.decrypt(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, plain);
}

// Buffers are ciphered several blocks side by side, and a long one is split among threads:
// whatever the length (one group of four blocks, a group and a block, a tail that is no
// whole block, a buffer of several stretches), every block comes out as the block cipher
// gives it and the tail is untouched, in both directions.
TEST(DesTest, BuffersAreCipheredBlockByBlock)
{
    FOLDes des;
    auto key = hex8("0123456789ABCDEF");
    des.initkey(key.data());
    for (size_t length : {size_t(32), size_t(40), size_t(93), size_t(256), size_t(300) << 10 | 5}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> buffer(length);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
        auto expected = buffer;
        for (size_t i = 0; i + 8 <= expected.size(); i += 8)
            des.encryptBlock(expected.data() + i);
        const auto plain = buffer;
        des.encryptMac(buffer.data(), buffer.size());
        EXPECT_EQ(buffer, expected);
        des.decrypt(buffer.data(), buffer.size());
        EXPECT_EQ(buffer, plain);
    }
}

// The buffer paths, each held against the block cipher: the vector ones work on batches of
// 256 (AVX2) and 512 blocks (AVX-512), so the lengths sit around batch boundaries, with and
// without a tail that is no whole block.
using Path = FOLDesPaths::Path;
constexpr size_t kBatch = 4096; // the larger batch; the smaller is half of it

struct PathCase {
    Path path;
    const char* name;
};

const PathCase kPaths[] = {{Path::Table, "table"}, {Path::Avx2, "AVX2"}, {Path::Avx512, "AVX-512"}};

bool runs(Path path)
{
    return FOLDesPaths::available(path);
}

bool allRun()
{
    return runs(Path::Avx2) && runs(Path::Avx512);
}

TEST(DesTest, EveryPathMatchesTheBlockCipherAroundBatchBoundaries)
{
    const size_t lengths[] = {0,          5,          8,          kBatch / 2 - 8, kBatch / 2, kBatch / 2 + 8,
                              kBatch - 8, kBatch,     kBatch + 8, kBatch + 13,    3 * kBatch / 2 + 5,
                              3 * kBatch + 1,         3 * kBatch + 7,             2 * kBatch + 8 * 37 + 3};
    const char* keys[] = {"133457799BBCDFF1", "0123456789ABCDEF", "FEDCBA9876543210", "0000000000000000",
                          "FFFFFFFFFFFFFFFF"};
    for (const PathCase& p : kPaths) {
        if (!runs(p.path))
            continue;
        for (const char* k : keys)
            for (size_t length : lengths) {
                SCOPED_TRACE(std::string(p.name) + " key " + k + " length " + std::to_string(length));
                FOLDes des;
                auto key = hex8(k);
                des.initkey(key.data());
                std::vector<uint8_t> plain(length);
                uint32_t noise = 0x9E3779B9u ^ static_cast<uint32_t>(length);
                for (auto& byte : plain) {
                    noise = noise * 1664525u + 1013904223u;
                    byte = static_cast<uint8_t>(noise >> 24);
                }
                auto expected = plain;
                for (size_t i = 0; i + 8 <= expected.size(); i += 8)
                    des.encryptBlock(expected.data() + i);
                auto buffer = plain;
                FOLDesPaths::crypt(des, buffer.data(), buffer.size(), false, p.path);
                ASSERT_EQ(buffer, expected);
                FOLDesPaths::crypt(des, buffer.data(), buffer.size(), true, p.path);
                ASSERT_EQ(buffer, plain);
                // Deciphering what was never enciphered matches the block cipher too.
                auto back = plain;
                for (size_t i = 0; i + 8 <= back.size(); i += 8)
                    des.decryptBlock(back.data() + i);
                FOLDesPaths::crypt(des, buffer.data(), buffer.size(), true, p.path);
                ASSERT_EQ(buffer, back);
            }
    }
    if (!allRun())
        GTEST_SKIP() << "this processor lacks a vector path; the others were checked";
}

// Every block position of a batch (and the blocks after it) carries the known answers, so a
// position whose bits the transposes or the rounds send astray shows by its number. (Blocks
// swapped between positions show in the test above, where every block differs.)
TEST(DesTest, EveryPathGivesTheKnownAnswersInEveryBlockOfABatch)
{
    for (const PathCase& p : kPaths) {
        if (!runs(p.path))
            continue;
        for (const auto& v : kVectors) {
            SCOPED_TRACE(std::string(p.name) + " key " + v.key);
            FOLDes des;
            auto key = hex8(v.key);
            des.initkey(key.data());
            const auto plain = hex8(v.plain), cipher = hex8(v.cipher);
            std::vector<uint8_t> buffer(kBatch + 24);
            for (size_t i = 0; i < buffer.size(); i += 8)
                std::copy(plain.begin(), plain.end(), buffer.begin() + static_cast<std::ptrdiff_t>(i));
            FOLDesPaths::crypt(des, buffer.data(), buffer.size(), false, p.path);
            for (size_t i = 0; i < buffer.size(); i += 8)
                ASSERT_TRUE(std::equal(cipher.begin(), cipher.end(), buffer.begin() + static_cast<std::ptrdiff_t>(i)))
                    << "block " << i / 8;
            FOLDesPaths::crypt(des, buffer.data(), buffer.size(), true, p.path);
            for (size_t i = 0; i < buffer.size(); i += 8)
                ASSERT_TRUE(std::equal(plain.begin(), plain.end(), buffer.begin() + static_cast<std::ptrdiff_t>(i)))
                    << "block " << i / 8;
        }
    }
    if (!allRun())
        GTEST_SKIP() << "this processor lacks a vector path; the others were checked";
}

TEST(DesTest, KeySchedulesArePerObject)
{
    FOLDes a, b;
    auto ka = hex8("133457799BBCDFF1");
    auto kb = hex8("0123456789ABCDEF");
    a.initkey(ka.data());
    b.initkey(kb.data()); // must not disturb a
    auto block = hex8("0123456789ABCDEF");
    a.encryptBlock(block.data());
    EXPECT_EQ(block, hex8("85E813540F0AB405"));
    auto now = hex8("4E6F772069732074");
    b.encryptBlock(now.data());
    EXPECT_EQ(now, hex8("3FA40E8A984D4815"));
}

TEST(DesTest, KeyFormingByVersion)
{
    const char text[9] = {'A', 'b', '7', '#', 'z', 'Q', 0x7F, char(0xC3), 0};
    auto v1 = CxImageQVZ::FormKey(text, 1);
    auto v2 = CxImageQVZ::FormKey(text, 2);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Low seven bits from the text, top bit making the count of one bits odd.
        EXPECT_EQ(v1[i] & 0x7F, static_cast<uint8_t>(text[i]) & 0x7F);
        EXPECT_EQ(v2[i] & 0x7F, static_cast<uint8_t>(text[i + 1]) & 0x7F);
        EXPECT_EQ(std::popcount(static_cast<unsigned>(v1[i])) % 2, 1);
        EXPECT_EQ(std::popcount(static_cast<unsigned>(v2[i])) % 2, 1);
    }
    EXPECT_EQ(v1[0], 0xC1); // 'A' = 0x41 has two one bits
    EXPECT_EQ(v2[7], 0x80); // version 2 reaches the terminator
    // Forming an already formed version-1 key changes nothing.
    char formed[9] = {};
    std::memcpy(formed, v1.data(), 8);
    EXPECT_EQ(CxImageQVZ::FormKey(formed, 1), v1);
}

} // namespace
