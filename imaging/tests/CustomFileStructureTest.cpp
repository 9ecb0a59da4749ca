/*
 * Checks how a tree of numbered sections is laid out in bytes, written, read back and copied.
 * Every section and structure starts with a 16-byte record of id, size, position and type, and
 * positions count from the start of the parent structure. Most tests build a structure with Add,
 * write it to a memory file and compare the bytes with records put together by hand. The later
 * ones feed damaged or cut blocks to the reader and check how much of the tree it keeps.
 */
#include "CCustomFileStructure.h"
#include "CxFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Appends one record as four 32-bit values, lowest byte first whatever the machine's own byte
// order, so the expected bytes do not depend on the code under test.
void putRecord(std::vector<uint8_t>& out, int32_t id, uint32_t size, uint32_t position, int32_t type)
{
    for (uint32_t v : {uint32_t(id), size, position, uint32_t(type)})
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> written(CCustomFileStructure& cfs, uint32_t base = 0)
{
    uint32_t size = cfs.GetTotalSizeInBytes();
    CxMemFile file;
    EXPECT_EQ(cfs.WriteToFile(&file, size, base), size);
    std::vector<uint8_t> bytes = file.TakeBuffer();
    return bytes;
}

// The lab structure: id 999, "M" and the lab id as a 32-bit integer.
CCustomFileStructure labStructure(int32_t labId)
{
    CCustomFileStructure cfs(999);
    CSection m(1, 'M');
    CSection lab(2, labId);
    cfs.Add(m);
    cfs.Add(lab);
    return cfs;
}

// A structure's size counts its own record, a section's size only its data. The structure's record
// fills bytes 0 to 15; section 1 starts at 16 and takes 16 + 2, so section 2 starts at 34 and ends
// at 34 + 16 + 5 = 55. Both the character and the integer are followed by a zero byte.
TEST(CustomFileStructureTest, LabStructureIsTheExact55Bytes)
{
    CCustomFileStructure cfs = labStructure(0x01020304);
    std::vector<uint8_t> expected;
    putRecord(expected, 999, 55, 0, 2);
    putRecord(expected, 1, 2, 16, 1);
    expected.insert(expected.end(), {'M', 0});
    putRecord(expected, 2, 5, 34, 1);
    expected.insert(expected.end(), {0x04, 0x03, 0x02, 0x01, 0x00});
    ASSERT_EQ(expected.size(), 55u);
    EXPECT_EQ(written(cfs), expected);
}

TEST(CustomFileStructureTest, EmptyStructureIsItsRecord)
{
    CCustomFileStructure cfs;
    std::vector<uint8_t> expected;
    putRecord(expected, 0, 16, 0, 2);
    EXPECT_EQ(written(cfs), expected);
    EXPECT_EQ(cfs.GetComponents(), 0u);
}

TEST(CustomFileStructureTest, AddPlacesSectionsAndKeepsTheFirstOfAnId)
{
    CCustomFileStructure cfs(7);
    CSection a(1, 'A');
    CSection b(2, 99);
    cfs.Add(a);
    cfs.Add(b);
    EXPECT_EQ(a.GetDataInfo().m_uiPosition, 16u); // the caller's section learns its place
    EXPECT_EQ(b.GetDataInfo().m_uiPosition, 34u);
    // A second section with id 1 is dropped: the size stays 55 and the data stays 'A'.
    CSection again(1, 'Z');
    cfs.Add(again);
    EXPECT_EQ(cfs.GetDataInfo().m_uiSize, 55u);
    EXPECT_EQ(cfs.GetTotalSizeInBytes(), 55u);
    ASSERT_NE(cfs.Extract(1), nullptr);
    EXPECT_EQ(cfs.Extract(1)->Data()[0], 'A');
    EXPECT_EQ(cfs.Extract(3), nullptr);
}

// The inner structure takes 16 + 16 + 5 = 37 bytes and the outer one 16 + 18 + 37 = 71. The base
// shifts only the place in the file, so the 100 leading bytes leave the stored positions
// unchanged.
TEST(CustomFileStructureTest, NestedStructureRoundTripsAtAnyBase)
{
    CCustomFileStructure inner(5);
    CSection leaf(10, 12345);
    inner.Add(leaf);
    CCustomFileStructure outer(999);
    CSection m(1, 'M');
    outer.Add(m);
    outer.Add(inner);

    const uint32_t base = 100;
    std::vector<uint8_t> bytes = written(outer, base);
    ASSERT_EQ(bytes.size(), base + outer.GetTotalSizeInBytes());

    CxMemFile file(bytes.data(), bytes.size());
    CCustomFileStructure read;
    EXPECT_EQ(read.ReadFromFile(&file, outer.GetTotalSizeInBytes(), base), outer.GetTotalSizeInBytes());
    EXPECT_EQ(read.GetDataInfo().m_iID, 999);
    ASSERT_EQ(read.GetComponents(), 2u);
    auto* nested = dynamic_cast<CCustomFileStructure*>(read.Extract(5));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->GetDataInfo().m_uiPosition, 34u); // relative to its parent
    ASSERT_NE(nested->Extract(10), nullptr);
    const std::vector<uint8_t> value = {0x39, 0x30, 0, 0, 0};
    EXPECT_EQ(nested->Extract(10)->Data(), value);
    // Written in id order, the file position ends at the end of the structure.
    CxMemFile again;
    outer.WriteToFile(&again, outer.GetTotalSizeInBytes(), 0);
    EXPECT_EQ(again.Tell(), outer.GetTotalSizeInBytes());
}

TEST(CustomFileStructureTest, CopiesOwnTheirSections)
{
    auto original = std::make_unique<CCustomFileStructure>(labStructure(42));
    CCustomFileStructure copy(*original);
    CCustomFileStructure assigned;
    assigned = *original;
    // The original is changed and then destroyed, so a section shared with either copy would show
    // the two-byte data or be read after its release.
    original->Remove(1);
    static_cast<CSection*>(original->Extract(2))->SetData(2, "xy", 2);
    original.reset();
    for (CCustomFileStructure* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetComponents(), 2u);
        EXPECT_EQ(c->Extract(2)->Data().size(), 5u);
        EXPECT_EQ(c->GetTotalSizeInBytes(), 55u);
    }
}

TEST(CustomFileStructureTest, RemoveLaysTheRestOutAgain)
{
    CCustomFileStructure cfs = labStructure(3);
    cfs.Remove(1);
    std::vector<uint8_t> expected;
    putRecord(expected, 999, 37, 0, 2);
    putRecord(expected, 2, 5, 16, 1);
    expected.insert(expected.end(), {3, 0, 0, 0, 0});
    EXPECT_EQ(written(cfs), expected);
}

// Three bytes are announced without a source for them. The section still takes 16 + 3 bytes, so
// the total is 35 and the data lies at bytes 32 to 34.
TEST(CustomFileStructureTest, SizeWithoutDataIsWrittenAsZeros)
{
    CCustomFileStructure cfs(1);
    CSection empty;
    empty.SetData(4, nullptr, 3);
    cfs.Add(empty);
    std::vector<uint8_t> bytes = written(cfs);
    ASSERT_EQ(bytes.size(), 35u);
    EXPECT_EQ(bytes[32], 0);
    EXPECT_EQ(bytes[34], 0);
}

// Damaged blocks: reading stops at the damage and never reads outside the block or file.
TEST(CustomFileStructureTest, DamagedRecordsStopTheReader)
{
    struct Case {
        const char* name;
        uint32_t sectionSize;
        uint32_t sectionPosition;
        int32_t sectionType;
        uint32_t blockSize;
    };
    // Each block really holds 34 bytes. In the first case 16 + 16 + 0xFFFFFFF0 wraps to 16 in 32
    // bits, so an end computed by plain addition would seem to fit. In the second, the section
    // ends at 132, inside the claimed 200 but past the end of the file.
    const Case cases[] = {
        {"size beyond the block", 0xFFFFFFF0u, 16, 1, 40},
        {"size beyond the file", 100, 16, 1, 200},
        {"unknown type", 2, 16, 9, 34},
        {"position outside the block", 2, 0x7FFFFFF0u, 1, 34},
        {"position inside the record", 2, 4, 1, 34},
        {"nested size beyond the block", 0xFFFF, 16, 2, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        putRecord(bytes, 999, c.blockSize, 0, 2);
        putRecord(bytes, 1, c.sectionSize, c.sectionPosition, c.sectionType);
        bytes.insert(bytes.end(), {'M', 0});
        CxMemFile file(bytes.data(), bytes.size());
        CCustomFileStructure cfs;
        uint32_t consumed = cfs.ReadFromFile(&file, c.blockSize, 0);
        EXPECT_EQ(cfs.GetComponents(), 0u);
        EXPECT_LT(consumed, c.blockSize);
    }
}

TEST(CustomFileStructureTest, DeepNestingStops)
{
    // 64 structures each claiming to hold the next: the reader gives up at a fixed depth.
    const int levels = 64;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < levels; ++i)
        putRecord(bytes, i, uint32_t(16 * (levels - i)), i == 0 ? 0 : 16, 2);
    CxMemFile file(bytes.data(), bytes.size());
    CCustomFileStructure cfs;
    cfs.ReadFromFile(&file, static_cast<uint32_t>(bytes.size()), 0);
    int depth = 0;
    // Follows the first child downwards and counts the steps. Reading all 64 levels would give 63,
    // since the innermost structure has no child, so a smaller count proves that the reader
    // stopped early.
    for (CCustomFileStructure* s = &cfs; s && s->GetComponents(); ++depth)
        s = dynamic_cast<CCustomFileStructure*>(s->Sections().begin()->second.get());
    EXPECT_LT(depth, levels - 1);
}

TEST(CustomFileStructureTest, TruncatedBlockKeepsWhatWasWhole)
{
    CCustomFileStructure cfs = labStructure(8);
    std::vector<uint8_t> bytes = written(cfs);
    // Fifty bytes end exactly after the record of section 2 (34 + 16), so its header is readable
    // but its five data bytes are gone. Section 1 ends at 34 and survives.
    bytes.resize(50); // section 2 loses its last bytes
    CxMemFile file(bytes.data(), bytes.size());
    CCustomFileStructure read;
    read.ReadFromFile(&file, 55, 0);
    EXPECT_EQ(read.GetComponents(), 1u);
    EXPECT_NE(read.Extract(1), nullptr);
}

} // namespace
