#pragma once
#include <tinyxml.h>

#include <filesystem>
#include <string>

// The updater's XML files are small; anything larger than this is refused unread.
inline constexpr std::uintmax_t kCMaxXmlFileSize = 4 * 1024 * 1024;

// Reads a whole file of at most kCMaxXmlFileSize bytes.
bool CReadSmallFile(const std::filesystem::path& file, std::string& text);

// Parses well-formed UTF-8 text with white-space condensing on or off, through the
// suite's one XML entry.
bool CParseXml(TiXmlDocument& doc, const std::string& text, bool condenseWhiteSpace);
bool CLoadXmlFile(TiXmlDocument& doc, const std::filesystem::path& file, bool condenseWhiteSpace);

// Writes the document (with its declaration) through a temporary file that replaces
// the target only when the write succeeded.
bool CSaveXmlFile(const TiXmlDocument& doc, const std::filesystem::path& file);
