#include "CxImageQVZ.h"
#include "FOLDes.h"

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

// A buffer long enough to be split among threads, with a tail that is no whole block:
// every block as the block cipher gives it, the tail untouched.
TEST(DesTest, LongBufferIsCipheredBlockByBlock)
{
    FOLDes des;
    auto key = hex8("0123456789ABCDEF");
    des.initkey(key.data());
    std::vector<uint8_t> buffer(size_t(300) << 10 | 5);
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
