/*
 * Keeps blocks of bytes under numeric ids in a tree and moves that tree to and from a file. A
 * CSection is a leaf with its own data; a CCustomFileStructure holds clones of other sections,
 * structures among them. In the file each section starts with a tagSectionDataInfo record, whose
 * position counts from the start of the enclosing structure. Add and GetTotalSizeInBytes work out
 * sizes and positions, and WriteToFile uses them as stored, so the layout must be settled before
 * writing. Reading checks each record against its block and keeps the sections found before any
 * damage.
 */
#include "CCustomFileStructure.h"
#include "CxFile.h"

#include <algorithm>
#include <cstring>

namespace {
// Nesting deeper than this is damage; it also keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 32;
// Records are written and read as the struct lies in memory, so its field order, padding and size
// are part of the file format.
constexpr uint32_t kRecord = sizeof(tagSectionDataInfo);
} // namespace

CSection::CSection(int32_t id, char value)
{
    // The added zero lets the data be read as a C string; the stored size is 2.
    const char bytes[2] = {value, 0};
    SetData(id, bytes, 2);
}

CSection::CSection(int32_t id, int32_t value)
{
    // Lowest byte first, then a closing zero: 258 is stored as 2, 1, 0, 0, 0.
    uint8_t bytes[5] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24), 0};
    SetData(id, bytes, 5);
}

bool CSection::Deallocate()
{
    m_info = tagSectionDataInfo{0, 0, 0, 0};
    m_data.clear();
    return true;
}

// A leaf has no children: Add replaces its own content, Remove clears it whatever the id, and
// Extract returns the leaf itself for any id.
bool CSection::Add(const CSection& section)
{
    return Copy(section);
}

bool CSection::Remove(int32_t)
{
    return Deallocate();
}

CSection* CSection::Extract(int32_t)
{
    return this;
}

std::unique_ptr<CSection> CSection::Clone() const
{
    return std::make_unique<CSection>(*this);
}

bool CSection::Copy(const CSection& other)
{
    if (&other != this) {
        m_info = other.m_info;
        m_data = other.m_data;
    }
    return true;
}

bool CSection::SetData(int32_t id, const void* data, uint32_t size, int)
{
    // Position and type stay as they were. Null data with a size is accepted: the size is recorded
    // and WriteToFile supplies zeros.
    m_info.m_iID = id;
    m_info.m_uiSize = size;
    m_data.clear();
    if (data && size)
        m_data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return true;
}

bool CSection::GetData(int32_t& id, void*, uint32_t& size, uint32_t& position) const
{
    // The caller's buffer comes without its size, so it is not filled; Data() gives the bytes.
    id = m_info.m_iID;
    size = m_info.m_uiSize;
    position = m_info.m_uiPosition;
    return true;
}

uint32_t CSection::GetTotalSizeInBytes()
{
    // A leaf's m_uiSize leaves out the record, while a structure's includes it. The reader depends
    // on this difference.
    return m_info.m_uiSize + kRecord;
}

uint32_t CSection::WriteToFile(CxFile* file, uint32_t, uint32_t base) const
{
    if (!file || !file->Seek(static_cast<int64_t>(base) + m_info.m_uiPosition, SEEK_SET))
        return 0;
    if (!file->WriteExact(&m_info, kRecord))
        return 0;
    uint32_t written = kRecord;
    // A section given a size without data is written as zeros rather than read past its buffer.
    std::vector<uint8_t> padding;
    const uint8_t* bytes = m_data.data();
    if (m_data.size() < m_info.m_uiSize) {
        padding = m_data;
        padding.resize(m_info.m_uiSize, 0);
        bytes = padding.data();
    }
    if (!file->WriteExact(bytes, m_info.m_uiSize))
        return written;
    return written + m_info.m_uiSize;
}

uint32_t CSection::ReadFromFile(CxFile* file, uint32_t size, uint32_t position)
{
    // Cleared first, so a failure below leaves an empty section and returns 0.
    Deallocate();
    if (!file || !file->Seek(position, SEEK_SET))
        return 0;
    tagSectionDataInfo record;
    if (!file->ReadExact(&record, kRecord))
        return 0;
    // The section must lie inside the block the caller knows about and inside the file.
    if (uint64_t(kRecord) + record.m_uiSize > size || record.m_uiSize > static_cast<uint64_t>(file->Remaining()))
        return 0;
    m_info = record;
    // Allocated only after the bounds checks, so a false size cannot claim more memory than the
    // file has bytes left.
    m_data.assign(record.m_uiSize, 0);
    if (!file->ReadExact(m_data.data(), record.m_uiSize)) {
        Deallocate();
        return 0;
    }
    return kRecord + record.m_uiSize;
}

CCustomFileStructure::CCustomFileStructure(int32_t id)
{
    // The size stays 0 until Add or GetTotalSizeInBytes works it out.
    m_info = tagSectionDataInfo{id, 0, 0, SECTION_TYPE_STRUCTURE};
}

bool CCustomFileStructure::Deallocate()
{
    m_info = tagSectionDataInfo{0, 0, 0, 0};
    m_data.clear();
    m_sections.clear();
    return true;
}

bool CCustomFileStructure::Add(CSection& section)
{
    // The caller's own section learns its position too, even when its id is already taken and
    // nothing is added.
    tagSectionDataInfo placed = section.GetDataInfo();
    placed.m_uiPosition = GetTotalSizeInBytes();
    section.SetDataInfo(placed);
    // The cast selects the const overload; without it this call would come back here without end.
    return Add(static_cast<const CSection&>(section));
}

bool CCustomFileStructure::Add(const CSection& section)
{
    const int32_t id = section.GetDataInfo().m_iID;
    // This is the first free offset. A 5-byte leaf added first lands at kRecord, and the next
    // section at 2 * kRecord + 5.
    const uint32_t position = GetTotalSizeInBytes();
    if (m_sections.count(id))
        return true; // the first section of an id stays; the size stays as it was
    auto clone = section.Clone();
    tagSectionDataInfo placed = clone->GetDataInfo();
    placed.m_uiPosition = position;
    clone->SetDataInfo(placed);
    m_info.m_uiSize = position + clone->GetTotalSizeInBytes();
    m_sections.emplace(id, std::move(clone));
    return true;
}

bool CCustomFileStructure::Remove(int32_t id)
{
    m_sections.erase(id);
    GetTotalSizeInBytes(); // close the gap the section leaves
    return true;
}

CSection* CCustomFileStructure::Extract(int32_t id)
{
    // The structure still owns the section, so the pointer ends with its removal. After changing a
    // size through it, call GetTotalSizeInBytes on the outermost structure before writing.
    auto it = m_sections.find(id);
    return it == m_sections.end() ? nullptr : it->second.get();
}

std::unique_ptr<CSection> CCustomFileStructure::Clone() const
{
    return std::make_unique<CCustomFileStructure>(*this);
}

bool CCustomFileStructure::Copy(const CCustomFileStructure& other)
{
    if (&other == this)
        return true;
    m_sections.clear();
    m_data.clear();
    m_info = other.m_info;
    for (const auto& [id, section] : other.m_sections)
        m_sections.emplace(id, section->Clone());
    return true;
}

uint32_t CCustomFileStructure::GetTotalSizeInBytes()
{
    // Lays the sections out again one after another, keeping their order, so that sizes
    // and positions agree after a section was removed or a nested structure grew.
    std::vector<CSection*> order;
    order.reserve(m_sections.size());
    for (auto& [id, section] : m_sections)
        order.push_back(section.get());
    std::stable_sort(order.begin(), order.end(), [](const CSection* a, const CSection* b) {
        return a->GetDataInfo().m_uiPosition < b->GetDataInfo().m_uiPosition;
    });
    // If a 5-byte leaf ahead of a 2-byte one is removed, the second moves to kRecord and the total
    // becomes 2 * kRecord + 2.
    uint32_t total = kRecord;
    for (CSection* section : order) {
        tagSectionDataInfo placed = section->GetDataInfo();
        placed.m_uiPosition = total;
        // Stored before the size is asked for: a nested structure then puts its new size into this
        // record, which the older copy would otherwise overwrite.
        section->SetDataInfo(placed);
        total += section->GetTotalSizeInBytes();
    }
    m_info.m_uiSize = total;
    return total;
}

uint32_t CCustomFileStructure::WriteToFile(CxFile* file, uint32_t size, uint32_t base) const
{
    if (!file || !file->Seek(static_cast<int64_t>(base) + m_info.m_uiPosition, SEEK_SET))
        return 0;
    if (!file->WriteExact(&m_info, kRecord))
        return 0;
    uint32_t written = kRecord;
    // Each section seeks to its own place, so the order of this loop does not matter to the
    // layout. The base moves to this structure's start because positions are relative to it.
    for (const auto& [id, section] : m_sections)
        written += section->WriteToFile(file, size, base + m_info.m_uiPosition);
    return written;
}

uint32_t CCustomFileStructure::ReadFromFile(CxFile* file, uint32_t size, uint32_t position)
{
    return ReadLevel(file, size, position, 0);
}

// The position is absolute in the file and size is the whole block, record included. Returns the
// bytes used: 0 when not even the record could be read, less than size when reading stopped early.
uint32_t CCustomFileStructure::ReadLevel(CxFile* file, uint32_t size, uint32_t position, int depth)
{
    Deallocate();
    if (!file || depth > kMaxDepth || size < kRecord || !file->Seek(position, SEEK_SET))
        return 0;
    if (!file->ReadExact(&m_info, kRecord)) {
        Deallocate();
        return 0;
    }
    const uint64_t blockEnd = uint64_t(position) + size;
    int64_t remaining = static_cast<int64_t>(size) - kRecord;
    while (remaining > 0) {
        // Read here only for the place, size and type; the section's own reader seeks back and
        // reads the record again.
        tagSectionDataInfo record;
        if (!file->ReadExact(&record, kRecord))
            break;
        // A section placed outside this structure's block is damage: stop there.
        const uint64_t at = uint64_t(position) + record.m_uiPosition;
        // A position below kRecord would fall on this structure's own record, and 0 would make the
        // structure its own child.
        if (record.m_uiPosition < kRecord || at + kRecord > blockEnd)
            break;
        const uint32_t room = static_cast<uint32_t>(blockEnd - at);
        uint32_t consumed = 0;
        if (record.m_iTypeName == SECTION_TYPE_DATA) {
            CSection leaf;
            consumed = leaf.ReadFromFile(file, room, static_cast<uint32_t>(at));
            if (consumed == 0)
                break;
            // As in Add, the first section of an id stays and a later one is ignored.
            m_sections.emplace(leaf.GetDataInfo().m_iID, leaf.Clone());
        } else if (record.m_iTypeName == SECTION_TYPE_STRUCTURE) {
            if (record.m_uiSize > room)
                break;
            CCustomFileStructure nested;
            consumed = nested.ReadLevel(file, record.m_uiSize, static_cast<uint32_t>(at), depth + 1);
            if (consumed == 0)
                break;
            m_sections.emplace(nested.GetDataInfo().m_iID, nested.Clone());
        } else {
            break; // unknown record type: stop rather than read on
        }
        // A successful read uses at least kRecord bytes, so the loop must end.
        remaining -= consumed;
        // Sections lie one after another; continue where this one ended.
        if (!file->Seek(static_cast<int64_t>(at) + consumed, SEEK_SET))
            break;
    }
    // Records may point at overlapping places and push remaining below zero; counting that as 0
    // keeps the result within size. A block of 100 bytes with 40 left unread returns 60.
    return static_cast<uint32_t>(static_cast<int64_t>(size) - (remaining < 0 ? 0 : remaining));
}
