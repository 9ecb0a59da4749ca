// Thumbnail cache files: the index parser, then a cache opened over the index and data
// file made from the input, asked for every name it may hold.
//
// Input: byte 0 = whole slots of zeros appended to the data part (0..3), bytes 1-2 =
// length of the index part (little-endian), then the index part, then the data part.
#include "ThumbCache.h"

#include "BitmapImageRep.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& folder()
{
    // Kept on the heap, never destroyed: the exit handler that removes the folder runs
    // after the function's statics are gone.
    static const fs::path* dir = [] {
        std::string pattern = (fs::temp_directory_path() / "thumbcache-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort(); // never fall back on a shared folder that exit would empty
        auto* made = new fs::path(pattern);
        for (const char* name : {"A.BMP", "b.jpg", "c.dat"})
            if (FILE* f = std::fopen((*made / name).c_str(), "wb"))
                std::fclose(f);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder(), ec);
        });
        return made;
    }();
    return *dir;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size, size_t zeros)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::vector<uint8_t> pad(zeros, 0);
    if (zeros)
        std::fwrite(pad.data(), 1, zeros, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const size_t padSlots = data[0] % 4;
    const size_t idxLen = std::min<size_t>(size - 3, size_t(data[1]) | size_t(data[2]) << 8);
    const uint8_t* idx = data + 3;
    const uint8_t* ctl = idx + idxLen;
    const size_t ctlLen = size - 3 - idxLen;

    std::vector<ThumbCache::IdxRecord> records;
    std::string error;
    ThumbCache::ParseIndex(idx, idxLen, records, error);

    writeFile(folder() / "thumbs.idx", idx, idxLen, 0);
    writeFile(folder() / "thumbs.ctl", ctl, ctlLen, padSlots * ThumbCache::kSlotSize);
    {
        ThumbCache cache;
        cache.InitScan(folder().string(), "thumbs", 0, "");
        for (const char* name : {"A.BMP", "b.jpg", "c.dat"}) {
            _tag_FILESLIST e;
            e.szPath = (folder() / name).string();
            e.dwModTime = 1000;
            cache.Get(&e, QSizeF(48, 48), false, nullptr, -1);
        }
        std::vector<uint8_t> thumb(ThumbCache::kThumbBytes, 7);
        _tag_FILESLIST added;
        added.szPath = (folder() / "c.dat").string();
        added.nImageWidth = added.nImageHeight = 10;
        cache.AddUserData(&added, thumb.data());
    } // the destructor rewrites the index
    return 0;
}
