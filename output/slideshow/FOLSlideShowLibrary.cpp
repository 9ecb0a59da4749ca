/*
 * Finds the slideshows in a folder and answers questions about one of them: its album information
 * and its size. Listing looks only at names and file types and opens nothing, so a listed item can
 * still fail when its information is read. The item's isMovie flag then picks the route, through
 * the movie's metadata or through the bundle's resource archive, and both routes end in the same
 * decoder.
 */
#include "FOLSlideShowLibrary.h"

#include "FOLMovieMetadata.h"
#include "FOLSlideShowBundle.h"

#include "FOLArchiver.h"

#include <algorithm>
#include <cstdio>

namespace fs = std::filesystem;

std::vector<FOLSlideShowItem> FOLListSlideShows(const fs::path& folder)
{
    std::vector<FOLSlideShowItem> items;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return items;
    std::vector<fs::path> entries;
    // A failure part way ends the walk but keeps the entries already found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string ext = entry.extension().string();
        if (ext == ".app") {
            const fs::path thumb = entry / "Contents" / "Resources" / kSlideShowThumbFile;
            if (fs::is_regular_file(thumb, ec))
                items.push_back({thumb, entry, false});
        } else if (ext == ".mov" && fs::is_regular_file(entry, ec)) {
            items.push_back({entry, entry, true});
        }
    }
    return items;
}

std::optional<AlbumInfo> FOLReadSlideShowItemInfo(const FOLSlideShowItem& item, std::string& error)
{
    std::vector<uint8_t> archive;
    if (item.isMovie) {
        std::optional<std::vector<uint8_t>> found = FOLReadMovieInfoArchive(item.slideshow, error);
        if (!found)
            return std::nullopt;
        archive = std::move(*found);
    }
    FOLArchiveReader reader;
    // A bundle's itemPath is its thumbnail, so the resource archive is looked up beside it in the
    // same folder.
    const bool read = item.isMovie ? reader.fromBytes(archive)
                                   : reader.readFile(item.itemPath.parent_path() / kSlideShowResourceFile);
    if (!read) {
        error = reader.error();
        return std::nullopt;
    }
    std::optional<AlbumInfo> info = FOLDecodeSlideShowInfo(reader);
    if (!info)
        error = "not a slideshow";
    return info;
}

uint64_t FOLSlideShowSize(const FOLSlideShowItem& item)
{
    std::error_code ec;
    if (item.isMovie) {
        const uintmax_t size = fs::file_size(item.slideshow, ec);
        return ec ? 0 : size;
    }
    uint64_t total = 0;
    for (fs::recursive_directory_iterator it(item.slideshow, ec), end; !ec && it != end; it.increment(ec)) {
        // is_regular_file follows links, so links are excluded separately; a file whose size
        // cannot be read adds nothing.
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            const uintmax_t size = it->file_size(ec);
            if (!ec)
                total += size;
        }
    }
    return total;
}

std::string FOLSlideShowSizeText(uint64_t bytes)
{
    char text[64];
    // A megabyte here is 1048576 bytes: 3000000 bytes give 2.861 and so "2.86 MB".
    std::snprintf(text, sizeof text, "%1.2f %s", double(float(bytes) / 1048576.0f), "MB");
    return text;
}
