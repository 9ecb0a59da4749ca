#pragma once
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// Writes a file so that the previous content survives a failed write: the data goes to
// a temporary file in the target's folder, which replaces the target only on commit().
// Destroying an uncommitted FOLSafeFile removes the temporary file.
class FOLSafeFile {
public:
    explicit FOLSafeFile(std::filesystem::path target);
    ~FOLSafeFile();
    FOLSafeFile(const FOLSafeFile&) = delete;
    FOLSafeFile& operator=(const FOLSafeFile&) = delete;

    // Opens the temporary file for reading and writing; null on failure (see error()).
    FILE* open();
    // Flushes, closes and renames over the target; false (target untouched) on any failure.
    bool commit();
    // Closes and removes the temporary file.
    void abort();

    const std::string& error() const { return m_error; }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer; // the file's own; outlives it
    std::string m_error;
};
