#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A file size as a short text: "1023 Bytes", "1.00 KB", "1.00 MB".
std::string FormatFileSize(uint64_t size);
// The same into a caller's buffer of outSize bytes (always terminated).
void FormatFileSize(uint64_t size, char* out, size_t outSize);

// Replaces the first occurrence of search; an empty text or a missing search text leaves
// the text as it is.
void Replace(std::string& text, const std::string& search, const std::string& replacement);

// The localised message of key with "%1" (and "%2") filled in. Both placeholders are
// filled in one pass, so a value that itself contains "%2" is never substituted again.
void NVXFormatString1(std::string& out, const std::string& key, const std::string& value);
void NVXFormatString1(std::string& out, const std::string& key, int value);
void NVXFormatString2(std::string& out, const std::string& key, const std::string& value1,
                      const std::string& value2);
void NVXFormatString2(std::string& out, const std::string& key, int value1, int value2);
