#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>

// One selected page of a slideshow or e-mail export, taken from the album on the main
// thread when the export is asked for, so that the worker never reads the album or an
// open page while the user edits them.
struct FOLExportPlanPage {
    int index = 0;
    QString displayName;   // "Page 001"
    QString storedName;    // the page file's name without extension
    QString pageFile;      // the page file
    bool loaded = false;   // the page was open: snapshot holds it as a page file's text
    std::string snapshot;
};

// The requesting dialog's watermark choices, taken with the request.
struct FOLExportFlags {
    bool waterMarkOn = false;     // the page information files number the photos
    bool emailWaterMark = false;  // e-mail pages are composed with the watermark
};

// One page of an order export: the renderer's page file and output file.
struct FOLOrderPage {
    QString albumName;  // the album file's name without folder and extension
    int number = 0;     // 1 … count within its album
    int count = 0;
    QString storedName;
    QString pageFile;
    QString outputFile;
};

// The worker's estimate of one page's output: width × height × 3 + 100 KB in single
// precision, clamped to 0 … 2^32 − 1, a fifth of it for "jpg" (exactly that extension).
std::uint64_t FOLExportPageEstimate(float width, float height, const QString& extension);
// The volume is full when its free bytes do not exceed the estimate.
inline bool FOLDiskIsFull(std::uint64_t freeBytes, std::uint64_t estimate) { return freeBytes <= estimate; }
// The output file of a page: folder/prefix+name.ext, or, when that exists, the first of
// folder/prefix+name_0.ext, _1, _2 … that does not: an export never overwrites a file.
QString FOLExportOutputPath(const QString& folder, const QString& prefix, const QString& name, const QString& ext);
// The free bytes of the volume that holds the folder; none when the folder is not a
// writable folder.
std::optional<std::uint64_t> FOLFreeSpaceOfFolder(const std::filesystem::path& folder);
