/*
 * Builds lab files for the reader's tests and the demo tool. Slot values become a gapless list of
 * records, the records become bytes with scrambled values, and the bytes go to disk. Tests can
 * step in between these stages to alter a record or cut the bytes.
 */
#include "MagnataWriter.h"

#include "FileData.h"
#include "MagnataScrambling.h"

#include <fstream>

std::vector<MagnataRecord> MagnataRecordsFor(const std::map<int, std::string>& values)
{
    std::vector<MagnataRecord> records;
    // A record's position decides its slot, so gaps must be filled: a map with only key 4 yields
    // five records.
    int count = values.empty() ? 0 : values.rbegin()->first + 1;
    for (int i = 0; i < count; ++i) {
        MagnataRecord record;
        record.name = "value" + std::to_string(i);
        if (auto it = values.find(i); it != values.end())
            record.value = it->second;
        records.push_back(record);
    }
    return records;
}

std::vector<std::uint8_t> MagnataBytes(const std::vector<MagnataRecord>& records)
{
    std::vector<std::uint8_t> bytes;
    for (const MagnataRecord& record : records) {
        bytes.push_back(record.firstByte);
        bytes.push_back(record.kind);
        auto length = static_cast<std::uint32_t>(record.lengthOverride >= 0 ? record.lengthOverride : record.value.size());
        // The length goes out low byte first: 400, or 0x190, becomes 90 01 00 00.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<std::uint8_t>(length >> shift));
        std::string name = record.name;
        // Pads or cuts the name to its fixed field width.
        name.resize(FileData::kNameSize, '\0');
        bytes.insert(bytes.end(), name.begin(), name.end());
        for (char c : record.value)
            bytes.push_back(MagnataScrambleByte(static_cast<std::uint8_t>(c)));
    }
    return bytes;
}

bool WriteMagnataBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteMagnataFile(const std::filesystem::path& file, const std::vector<MagnataRecord>& records)
{
    return WriteMagnataBytes(file, MagnataBytes(records));
}
