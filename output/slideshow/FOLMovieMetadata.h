#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The slideshow information inside a movie file: a QuickTime metadata box ("meta" with a
// "mdta" handler) appended to the movie box, whose key table has one key, namespace
// 'comn' and value 'artw', and whose item list has two items under that key: the first
// holds the archive's length as 4 little-endian bytes, the second the archive itself.
// Both items' data boxes carry type 0 and locale 0.

inline constexpr uint32_t kMovieInfoMaxArchive = 16u * 1024 * 1024;

// The metadata box for an archive, as it is appended to the movie box.
std::vector<uint8_t> FOLMovieInfoMetaBox(const std::vector<uint8_t>& archive);

// Adds the box to a finished movie file in place. The movie box must be the file's last
// top-level box (as the muxer writes it without "faststart"), so that no media offset
// moves. False, with error, when the file is not such a movie or cannot be written; the
// file is then unchanged or, after a failed write, to be thrown away by the caller.
bool FOLAddMovieInfoItems(const std::filesystem::path& movie, const std::vector<uint8_t>& archive, std::string& error);

// Reads the archive back, checking every box size against its parent and the file, the
// first item's length against the second item's real size, and the archive against
// kMovieInfoMaxArchive. Nothing, with error, for a damaged or foreign file.
std::optional<std::vector<uint8_t>> FOLReadMovieInfoArchive(const std::filesystem::path& movie, std::string& error);
std::optional<std::vector<uint8_t>> FOLReadMovieInfoArchive(const uint8_t* data, size_t size, std::string& error);
