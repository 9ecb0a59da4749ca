#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CxFile;

// Section information: stored in files exactly like this, 16 bytes, little-endian.
#pragma pack(push, 1)
struct tagSectionDataInfo {
    int32_t m_iID = 0;
    uint32_t m_uiSize = 0;     // leaf: data bytes; structure: total bytes, its record included
    uint32_t m_uiPosition = 0; // from the start of the parent structure's record
    int32_t m_iTypeName = 1;   // 1 data section, 2 nested structure
};
#pragma pack(pop)
static_assert(sizeof(tagSectionDataInfo) == 16, "section record is 16 bytes");

constexpr int32_t SECTION_TYPE_DATA = 1;
constexpr int32_t SECTION_TYPE_STRUCTURE = 2;

// One numbered buffer of bytes. Value semantics: copies copy the buffer.
class CSection {
public:
    CSection() = default;
    // A value section: one character (2 bytes, the character and a zero) or one integer
    // (5 bytes, little-endian, and a zero).
    CSection(int32_t id, char value);
    CSection(int32_t id, int32_t value);
    CSection(const CSection& other) { Copy(other); }
    CSection& operator=(const CSection& other)
    {
        Copy(other);
        return *this;
    }
    virtual ~CSection() = default;

    virtual bool Deallocate();
    virtual bool Add(const CSection& section);
    virtual bool Remove(int32_t id);
    virtual CSection* Extract(int32_t id);
    virtual std::unique_ptr<CSection> Clone() const;
    // Writes at base + position; returns the bytes written.
    virtual uint32_t WriteToFile(CxFile* file, uint32_t size, uint32_t base) const;
    // Reads the record at position and its data; size bounds record and data together.
    // Returns the bytes read (0 on damage).
    virtual uint32_t ReadFromFile(CxFile* file, uint32_t size, uint32_t position);
    virtual uint32_t GetTotalSizeInBytes();
    virtual uint32_t SetTotalSizeInBytes() { return 0; }
    virtual uint32_t GetComponents() const { return 1; }
    virtual tagSectionDataInfo GetDataInfo() const { return m_info; }
    virtual bool SetDataInfo(const tagSectionDataInfo& info)
    {
        m_info = info;
        return true;
    }

    bool SetData(int32_t id, const void* data, uint32_t size, int unused = 0);
    // Id, size and position; the buffer comes without its size and is not filled (Data()).
    bool GetData(int32_t& id, void* data, uint32_t& size, uint32_t& position) const;
    bool Copy(const CSection& other);
    const std::vector<uint8_t>& Data() const { return m_data; }

protected:
    tagSectionDataInfo m_info;
    std::vector<uint8_t> m_data; // empty when the section has no buffer
};

// A tree of sections keyed by id, written in id order at the positions Add gave them.
class CCustomFileStructure : public CSection {
public:
    CCustomFileStructure() : CCustomFileStructure(0) {}
    explicit CCustomFileStructure(int32_t id);
    CCustomFileStructure(const CCustomFileStructure& other) : CSection() { Copy(other); }
    CCustomFileStructure& operator=(const CCustomFileStructure& other)
    {
        Copy(other);
        return *this;
    }

    bool Deallocate() override;
    // Stores a clone after the current content; an id already present keeps its section
    // and the size stays as it was.
    bool Add(const CSection& section) override;
    bool Add(CSection& section); // also sets the caller's section position, as the file format does
    // Forgets the section and closes the gap it leaves.
    bool Remove(int32_t id) override;
    CSection* Extract(int32_t id) override;
    std::unique_ptr<CSection> Clone() const override;
    uint32_t WriteToFile(CxFile* file, uint32_t size, uint32_t base) const override;
    uint32_t ReadFromFile(CxFile* file, uint32_t size, uint32_t position) override;
    // Lays the sections out again one after another (keeping their order) and returns
    // 16 + the sum of their total sizes.
    uint32_t GetTotalSizeInBytes() override;
    using CSection::SetTotalSizeInBytes;
    uint32_t SetTotalSizeInBytes(uint32_t size)
    {
        m_info.m_uiSize = size;
        return size;
    }
    uint32_t GetComponents() const override { return static_cast<uint32_t>(m_sections.size()); }

    bool Copy(const CCustomFileStructure& other);
    const std::map<int32_t, std::unique_ptr<CSection>>& Sections() const { return m_sections; }

private:
    uint32_t ReadLevel(CxFile* file, uint32_t size, uint32_t position, int depth);

    std::map<int32_t, std::unique_ptr<CSection>> m_sections;
};
