#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the central directory of a zip package says about its entries.
struct CZipListing {
    bool ok = false;
    std::string error;
    std::vector<std::string> names;
};

// Reads the central directory and refuses a package that could write outside the folder
// it is unpacked into or that the unpacker cannot handle unattended: names that are
// absolute, contain "..", "\" or a zero byte; links and other special files; encrypted
// entries; multi-part and zip64 archives.
CZipListing CCheckZipEntries(const std::uint8_t* data, std::size_t size);
CZipListing CCheckZipFile(const std::filesystem::path& package);

// Unpacks a checked package into `destination` (created) with the unzip program, waiting
// at most `timeoutMs`; then refuses the result if any link turned up in it.
bool CUnpackZip(const std::filesystem::path& package, const std::filesystem::path& destination, int timeoutMs,
                std::string& error);
