// Feeds arbitrary bytes to the album file reader, checks that the album it builds keeps
// its page entries and photo counts keyed 0..n-1, writes the album again and reads that
// back; the same bytes go through the check of a page file's image paths.
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "FOLErrorSink.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class QuietSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert&) override {}
};

// A folder of its own for the run, removed with everything in it at exit.
struct Scratch {
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "album_fuzzer.XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

void checkKeys(const CAlbumManager& album)
{
    int key = 0;
    for (const auto& [index, page] : album.getActiveAlbumPages()) {
        if (index != key++ || !page || !CAlbumManager::isSafeFileName(page->getAlbumPageName()))
            __builtin_trap();
    }
    key = 0;
    for (const auto& [index, count] : album.getNoOfPhotos()) {
        if (index != key++)
            __builtin_trap();
    }
    if (key != album.getNoOfAlbumPages() || !CAlbumManager::isSafeFileName(album.getProjectName()))
        __builtin_trap();
    for (int i = -1; i <= album.getNoOfAlbumPages(); ++i)
        album.getPageNameForDisplay(i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    static const bool quiet = [] {
        FOLSetErrorSink(std::make_shared<QuietSink>());
        return true;
    }();
    (void)quiet;
    const auto input = scratch.folder / "input.xlb";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const QString path = QString::fromStdString(input.string());
    CAlbumConfigData chosen;
    FOLUnarchiver reader;
    const auto album = reader.unarchiveAlbum(path, &chosen);
    if (album) {
        checkKeys(*album);
        // Written next to the input, whatever the file named as its folder and project.
        const QString copy = QString::fromStdString((scratch.folder / "copy.xlb").string());
        FOLArchiver writer;
        if (!writer.archiveAlbum(*album, chosen, copy))
            __builtin_trap();
        CAlbumConfigData again;
        const auto reread = FOLUnarchiver().unarchiveAlbum(copy, &again);
        if (!reread || reread->getNoOfAlbumPages() != album->getNoOfAlbumPages())
            __builtin_trap();
        checkKeys(*reread);
    }
    CAlbumManager pages;
    readxmlforvalidation(pages, path);
    return 0;
}
