#pragma once
#include "FOLSlideShowInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One slideshow of a folder, as the slideshow library lists it.
struct FOLSlideShowItem {
    std::filesystem::path itemPath;   // a movie itself, or a bundle's "SS_Thumb.vls"
    std::filesystem::path slideshow;  // the movie, or the bundle folder
    bool isMovie = false;
};

// The folder's slideshows, in the folder's name order: player bundles (".app" folders)
// that hold a thumbnail file, and movies (".mov"). Nothing for a missing folder.
std::vector<FOLSlideShowItem> FOLListSlideShows(const std::filesystem::path& folder);

// The album information a slideshow carries; nothing, with error, when the movie's items
// or the bundle's resources are missing, damaged or not a slideshow's.
std::optional<AlbumInfo> FOLReadSlideShowItemInfo(const FOLSlideShowItem& item, std::string& error);

// A movie's size, or the sum of the files below a bundle folder.
uint64_t FOLSlideShowSize(const FOLSlideShowItem& item);
// The size as the library shows it: megabytes with two decimals ("2.86 MB").
std::string FOLSlideShowSizeText(uint64_t bytes);
