#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FOLArchiveWriter;
class FOLArchiveReader;

// The album information a slideshow carries (in a movie's metadata and in a player
// bundle's resource archive), read back by the slideshow library.
struct AlbumInfo {
    std::string Name;
    std::string Size;
    int32_t NoOfPages = 0;
    int32_t NoOfPhotos = 0;
    int32_t NoOfUnqPhotos = 0;
};

inline constexpr const char* kSlideShowFileType = "VLSX";

// Encodes "FileInfo" and then "AlbumInfo" into a keyed archive being written.
void FOLEncodeSlideShowInfo(FOLArchiveWriter& writer, const AlbumInfo& info);
// The information archive of a movie: a keyed archive holding only the two dictionaries.
std::vector<uint8_t> FOLSlideShowInfoArchive(const AlbumInfo& info);

// Reads "FileInfo" and "AlbumInfo" from a keyed archive. Nothing when "FileInfo" is
// missing or its "FileType" is not "VLSX"; a missing "AlbumInfo" or field keeps the
// defaults.
std::optional<AlbumInfo> FOLDecodeSlideShowInfo(FOLArchiveReader& reader);
std::optional<AlbumInfo> FOLDecodeSlideShowInfo(const std::vector<uint8_t>& archive);
