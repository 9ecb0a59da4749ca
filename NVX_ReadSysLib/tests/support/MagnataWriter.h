#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Writes "Magnata.sys" files the way the lab's tooling does, for the reader's tests.
struct MagnataRecord {
    std::uint8_t firstByte = 0;
    std::uint8_t kind = 6;
    std::string value;          // UTF-8 bytes, scrambled on writing
    std::string name;
    std::int64_t lengthOverride = -1;  // a length field that lies about the value
};

// One record per slot from 0 to the highest given slot; slots not given are empty values.
std::vector<MagnataRecord> MagnataRecordsFor(const std::map<int, std::string>& values);

std::vector<std::uint8_t> MagnataBytes(const std::vector<MagnataRecord>& records);
bool WriteMagnataFile(const std::filesystem::path& file, const std::vector<MagnataRecord>& records);
bool WriteMagnataBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);
