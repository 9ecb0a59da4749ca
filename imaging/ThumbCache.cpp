#include "ThumbCache.h"

#include "FOLApplicationFolder.h"
#include "FOLFileHelpers.h"
#include "FOLSafeFile.h"
#include "FOLStringTable.h"
#include "FOLTextHelpers.h"
#include "BitmapImageRep.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <dirent.h>
#include <fcntl.h>
#include <unordered_map>
#include <unordered_set>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>


namespace fs = std::filesystem;

std::map<std::string, std::map<std::string, uint32_t>> ThumbCache::m_gDelCacheIndx;
std::mutex ThumbCache::m_gDelLock;

namespace {

constexpr char kTag[4] = {'T', 'U', '0', '4'};
constexpr size_t kMaxIndexBytes = 64u << 20; // far beyond any real folder's index
constexpr int kMaxSquare = 16384;
constexpr uint8_t kStoryBoardGrey = 128;

uint32_t readLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

std::string lastComponent(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name part of a key. Categories never hold "|" in folder mode (they are empty), and
// a file name may, so the split is at the first bar.
std::string nameOfKey(const std::string& key)
{
    auto bar = key.find('|');
    return bar == std::string::npos ? key : key.substr(bar + 1);
}

// The names of a folder's entries as they are, and which name each upper-cased form
// stands for (empty when two names share it). The upper-cased forms are made only when a
// record is not found as it is, which for a cache this program wrote is never.
struct FolderNames {
    std::unordered_set<std::string> exact;
    mutable std::unordered_map<std::string, std::string> byUpper;
    mutable bool upperMade = false;

    // The live file an index record names: the file of that exact name, else (for a
    // record stored upper-cased, as older caches wrote them) the one file whose name is
    // that in upper case. Empty when there is none.
    std::string live(const std::string& recordName) const
    {
        if (exact.count(recordName))
            return recordName;
        if (!upperMade) {
            for (const std::string& name : exact) {
                auto [slot, fresh] = byUpper.emplace(ConvertToUpperCase(name), name);
                if (!fresh)
                    slot->second.clear();
            }
            upperMade = true;
        }
        auto it = byUpper.find(recordName);
        return it == byUpper.end() ? std::string() : it->second;
    }
};

FolderNames folderNames(const std::string& folder)
{
    FolderNames names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.exact.emplace(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

int64_t streamSize(FILE* file)
{
    struct stat st {};
    if (!file || fstat(fileno(file), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

void removeFile(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

bool isRemovableVolume(const std::string& path)
{
    struct statfs sfs {};
    if (statfs(path.c_str(), &sfs) == 0 && (sfs.f_type == 0x9660 || sfs.f_type == 0x15013346))
        return true; // ISO 9660, UDF: optical discs
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    std::error_code ec;
    fs::path dev = fs::canonical("/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                                     std::to_string(minor(st.st_dev)),
                                 ec);
    if (ec)
        return false;
    for (const fs::path& dir : {dev, dev.parent_path()}) {
        std::ifstream flag(dir / "removable");
        int value = 0;
        if (flag >> value)
            return value == 1;
    }
    return false;
}

uint64_t fnv1a64(const std::string& text)
{
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// --- bitmaps ------------------------------------------------------------------------

struct CropSize {
    int width;
    int height;
};

// The photo's size inside a square of side S that holds it centred.
CropSize photoSize(int side, int width, int height)
{
    double m = 1.0;
    if (side < width || side < height)
        m = double(width) / height >= 1.0 ? double(side) / width : double(side) / height;
    // The epsilon keeps W × (S / W) from truncating to S − 1.
    int w = int(width * m + 1e-9), h = int(height * m + 1e-9);
    return {std::clamp(w, 1, side), std::clamp(h, 1, side)};
}

std::unique_ptr<BitmapImageRep> newRGB(int width, int height)
{
    auto rep = std::make_unique<BitmapImageRep>();
    int stride = int(CxRowStride(uint32_t(width), 24));
    if (!rep->initWithGeometry(nullptr, width, height, 8, 3, false, stride, 24))
        return nullptr;
    return rep;
}

// Cuts the centred photo out of the square. Rows are stored bottom first; the cut starts
// (S − h) − (S − h) / 2 rows below the picture's top.
std::unique_ptr<BitmapImageRep> cropToPhoto(const BitmapImageRep& square, int side, int width, int height)
{
    CropSize size = photoSize(side, width, height);
    auto out = newRGB(size.width, size.height);
    if (!out)
        return nullptr;
    const int x0 = (side - size.width) / 2;
    const int top = (side - size.height) - (side - size.height) / 2;
    const int firstStored = side - top - size.height;
    for (int r = 0; r < size.height; ++r) {
        const uint8_t* src = square.bitmapData() + size_t(firstStored + r) * square.bytesPerRow() + x0 * 3;
        std::memcpy(out->bitmapData() + size_t(r) * out->bytesPerRow(), src, size_t(size.width) * 3);
    }
    return out;
}

// The story-board look of a spread's outer page: grey in one half, the page in the other
// (first page: grey left; last page: page left).
std::unique_ptr<BitmapImageRep> storyBoard(const BitmapImageRep& page, CropSize spread, bool firstPage)
{
    auto out = newRGB(spread.width, spread.height);
    if (!out)
        return nullptr;
    for (int y = 0; y < spread.height; ++y)
        std::memset(out->bitmapData() + size_t(y) * out->bytesPerRow(), kStoryBoardGrey, size_t(spread.width) * 3);
    const int half = spread.width / 2;
    const int pageX = firstPage ? half : 0;
    const int pageW = firstPage ? spread.width - half : half;
    for (int y = 0; y < spread.height && pageW > 0; ++y) {
        const int sy = int(int64_t(y) * page.pixelsHigh() / spread.height);
        const uint8_t* src = page.bitmapData() + size_t(sy) * page.bytesPerRow();
        uint8_t* dst = out->bitmapData() + size_t(y) * out->bytesPerRow() + pageX * 3;
        for (int x = 0; x < pageW; ++x) {
            const int sx = int(int64_t(x) * page.pixelsWide() / pageW);
            std::memcpy(dst + x * 3, src + sx * 3, 3);
        }
    }
    return out;
}

// 0 an ordinary page, 1 the first page of a panoramic album's spread, 2 the last.
int spreadPageKind(const QVariantMap* info, int pageIndex)
{
    if (!info || pageIndex < 0)
        return 0;
    if (!info->value("ISPANAROMIC").toBool() || info->value("ISTEMPLATE").toBool() ||
        !info->value("FIRSTPAGEPOSITION").toBool())
        return 0;
    const bool cover = info->value("HASCOVERPAGE").toBool();
    const int total = info->value("TOTALPAGES").toInt();
    if (cover && pageIndex > total - 1)
        return 0;
    if (pageIndex == (cover ? 1 : 0))
        return 1;
    return pageIndex == total - 1 ? 2 : 0;
}

// Open-file-description locks on a data file tell every cache that has it open, in this
// process or another, from the rest: each holds a read lock on byte 0 while it uses the
// file, so a cache deletes it only when it can write-lock that byte; slots are appended
// under a write lock on a byte far past any slot, so two caches never pick one end.
constexpr off_t kInUseByte = 0;
constexpr off_t kAppendByte = off_t(1) << 40;

bool ofdLock(int fd, short type, off_t at, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// Opens (creating when missing) the data file and marks it in use. A file another cache
// deleted between the open and the lock is let go and the path opened again.
FILE* openDataInUse(const std::string& path)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        FILE* file = openfile(path.c_str(), true);
        if (!file)
            return nullptr;
        struct stat held {}, named {};
        if (ofdLock(fileno(file), F_RDLCK, kInUseByte, true) && fstat(fileno(file), &held) == 0 &&
            ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return file;
        closefile(file);
    }
    return nullptr;
}

// Deletes a folder's cache files unless some cache, here or in another process, still has
// the data file open.
void removeUnusedCache(const std::string& idxPath, const std::string& dataPath)
{
    const int fd = ::open(dataPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            removeFile(idxPath);
        return;
    }
    if (ofdLock(fd, F_WRLCK, kInUseByte, false)) {
        removeFile(dataPath);
        removeFile(idxPath);
    }
    ::close(fd);
}

std::shared_mutex& stripeLock(const std::string& path)
{
    static std::shared_mutex stripes[64];
    return stripes[std::hash<std::string>{}(path) % 64];
}

} // namespace

// ---------------------------------------------------------------------------------------

ThumbCache::ThumbCache() : m_dwTag(readLE32(reinterpret_cast<const uint8_t*>(kTag))) {}

ThumbCache::~ThumbCache()
{
    WriteIndexFile(std::string(), std::string());
    CloseFiles();
}

std::shared_mutex& ThumbCache::FolderLock() const
{
    return stripeLock(m_szDataPath);
}

std::string ThumbCache::TempCacheName(const std::string& folder)
{
    // "/" becomes "_", and "_", "%" and "~" are escaped, so two folders never share a
    // name; a long result keeps its head and gets a hash after a "~", which no escaped
    // name holds.
    std::string name;
    for (char c : folder) {
        if (c == '/')
            name += '_';
        else if (c == '_')
            name += "%5F";
        else if (c == '%')
            name += "%25";
        else if (c == '~')
            name += "%7E";
        else
            name += c;
    }
    if (name.size() <= 200)
        return name;
    char hash[17];
    std::snprintf(hash, sizeof(hash), "%016llx", static_cast<unsigned long long>(fnv1a64(folder)));
    return name.substr(0, 180) + "~" + hash;
}

bool ThumbCache::MakeFixedType()
{
    std::string base;
    PathCombine(base, m_szFolder, m_szDBName);
    m_szIdxPath = base + ".idx";
    m_szDataPath = base + ".ctl";
    return true;
}

bool ThumbCache::MakeUNCType()
{
    // A network folder keeps the cache when a file can be made there.
    std::string probe = (fs::path(m_szFolder) / "write.tst.XXXXXX").string();
    int fd = mkstemp(probe.data());
    if (fd < 0)
        return MakeCDType();
    ::close(fd);
    ::unlink(probe.c_str());
    return MakeFixedType();
}

std::string ThumbCache::UserCacheBase(const std::string& folder, const std::string& dbName)
{
    return (FOLUserCacheFolder() / (TempCacheName(folder) + lastComponent(dbName))).string();
}

bool ThumbCache::MakeCDType()
{
    const std::string base = UserCacheBase(m_szFolder, m_szDBName);
    m_szIdxPath = base + ".idx";
    m_szDataPath = base + ".ctl";
    return true;
}

int ThumbCache::GetDriveType2(const std::string& path)
{
    if (isRemovableVolume(path))
        return 2;
    return PathIsUNC(path) ? 7 : 3;
}

bool ThumbCache::InitScan(const std::string& folder, const std::string& dbName, uint32_t mode,
                          const std::string& category)
{
    std::lock_guard guard(m_lock);
    m_nMode = mode;
    m_szCategory = ConvertToUpperCase(category);
    if (mode == 1 && m_szCategory.empty()) {
        Fail("a category cache needs a category");
        return false;
    }
    if (!m_pDataFile || mode == 0) {
        if (m_pDataFile)
            WriteIndexLocked(std::string(), std::string());
        SetDir(folder);
        m_szDBName = dbName;
        switch (GetDriveType2(folder)) {
        case 2: MakeCDType(); break;
        case 7: MakeUNCType(); break;
        default: MakeFixedType(); break;
        }
    }
    if (fs::path(m_szIdxPath).filename().string().size() > NAME_MAX || m_szIdxPath.size() >= PATH_MAX ||
        m_szDBName.empty() || folder.find('\0') != std::string::npos) {
        Fail("cache name too long or empty: " + m_szIdxPath);
        m_szIdxPath.clear();
        m_szDataPath.clear();
        return false;
    }
    std::lock_guard folderGuard(FolderLock());
    uint8_t tag[4] = {};
    size_t got = 0;
    FILE* idx = openfile(m_szIdxPath.c_str(), false);
    readfile(idx, tag, sizeof(tag), &got);
    closefile(idx);
    if (got != sizeof(tag) || std::memcmp(tag, kTag, sizeof(tag)) != 0) {
        // Another cache may be filling the data file with an index still to come: its
        // slots stay, and this cache appends after them.
        removeUnusedCache(m_szIdxPath, m_szDataPath);
    }
    if (m_pDataFile)
        closefile(m_pDataFile);
    m_pDataFile = openDataInUse(m_szDataPath);
    if (m_pDataFile)
        std::setvbuf(m_pDataFile, nullptr, _IONBF, 0); // slots are whole blocks; other caches see writes
    else
        Fail("cannot open the thumbnail data file " + m_szDataPath + ": " + std::strerror(errno));
    LoadIdxData();
    return true;
}

bool ThumbCache::ParseIndex(const uint8_t* data, size_t size, std::vector<IdxRecord>& records,
                            std::string& error)
{
    if (!data || size < sizeof(kTag) || std::memcmp(data, kTag, sizeof(kTag)) != 0) {
        error = "not a thumbnail index";
        return false;
    }
    size_t pos = sizeof(kTag);
    while (pos < size) {
        if (size - pos < 4) {
            error = "index record truncated";
            return false;
        }
        const uint32_t n = readLE32(data + pos);
        pos += 4;
        if (n == 0 || n > kMaxName + 1) {
            error = "index record name length out of range";
            return false;
        }
        if (size - pos < size_t(n) + 4) {
            error = "index record truncated";
            return false;
        }
        const char* name = reinterpret_cast<const char*>(data + pos);
        if (name[n - 1] != '\0' || std::strlen(name) != n - 1) {
            error = "index record name not terminated";
            return false;
        }
        records.push_back({std::string(name, n - 1), readLE32(data + pos + n)});
        pos += size_t(n) + 4;
    }
    return true;
}

bool ThumbCache::ReadIndexRecords(std::vector<IdxRecord>& records)
{
    FILE* idx = openfile(m_szIdxPath.c_str(), false);
    if (!idx)
        return false;
    const int64_t size = streamSize(idx);
    if (size <= 0 || size_t(size) > kMaxIndexBytes) {
        closefile(idx);
        if (size == 0)
            removeFile(m_szIdxPath);
        else
            Fail("thumbnail index too large");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t got = 0;
    readfile(idx, bytes.data(), bytes.size(), &got);
    closefile(idx);
    std::string error;
    if (!ParseIndex(bytes.data(), got, records, error))
        Fail(error + ": " + m_szIdxPath);
    return !records.empty();
}

// A slot offset the data file can hold: whole slots from the start, within 32 bits.
static bool slotOffsetValid(uint32_t offset)
{
    return offset != ThumbCache::kNoSlot && offset % ThumbCache::kSlotSize == 0 &&
           offset <= UINT32_MAX - ThumbCache::kSlotSize;
}

bool ThumbCache::LoadIdxData()
{
    std::vector<IdxRecord> records;
    if (!ReadIndexRecords(records) || m_nMode == 1)
        return !records.empty();
    const FolderNames names = folderNames(m_szFolder);
    std::lock_guard delGuard(m_gDelLock);
    for (const IdxRecord& rec : records) {
        if (!slotOffsetValid(rec.offset))
            continue;
        const std::string live = names.live(rec.name);
        if (!live.empty())
            m_IndexMap["|" + live] = rec.offset;
        else
            m_gDelCacheIndx[m_szFolder].emplace("|" + rec.name, rec.offset);
    }
    return true;
}

std::string ThumbCache::MakeKey(const _tag_FILESLIST& entry) const
{
    std::string name = m_nMode == 1 ? entry.szPath : lastComponent(entry.szPath);
    if (name.empty() || name.size() > kMaxName || name.find('\0') != std::string::npos)
        return std::string();
    return (m_nMode == 1 ? m_szCategory : std::string()) + "|" + name;
}

const char* ThumbCache::ReadSlot(uint32_t offset, uint8_t* slot, size_t length) const
{
    if (!m_pDataFile)
        return "the thumbnail data file is not open";
    const int64_t size = streamSize(m_pDataFile);
    if (!slotOffsetValid(offset) || size < 0 || int64_t(offset) + kSlotSize > size)
        return "thumbnail slot outside the data file";
    // The file is unbuffered, so a positioned read sees every write and moves no shared
    // position.
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fileno(m_pDataFile), slot + got, length - got, off_t(offset) + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return "cannot read a thumbnail slot";
        got += size_t(n);
    }
    return nullptr;
}

bool ThumbCache::ReadEntry(_tag_FILESLIST* entry, bool bCheck, std::vector<uint8_t>& slot, size_t length)
{
    if (!entry)
        return false;
    const uint32_t stamp = entry->dwModTime;
    const char* error = nullptr;
    {
        std::unique_lock guard(m_lock);
        const std::string key = MakeKey(*entry);
        auto it = m_IndexMap.find(key);
        if (key.empty() || it == m_IndexMap.end() || it->second == kNoSlot)
            return false;
        const uint32_t offset = it->second;
        slot.resize(length);
        // Readers share the folder and let the object go: threads sharing one cache read
        // side by side, and a reader kept from the processor holds up only a writer.
        std::shared_lock folderGuard(FolderLock());
        guard.unlock();
        error = ReadSlot(offset, slot.data(), length);
    }
    if (error) {
        std::lock_guard guard(m_lock);
        Fail(error);
        return false;
    }
    const int32_t width = int32_t(readLE32(&slot[8])), height = int32_t(readLE32(&slot[12]));
    if (width <= 0 || height <= 0) {
        std::lock_guard guard(m_lock);
        Fail("damaged thumbnail slot");
        return false;
    }
    entry->dwModTime = readLE32(&slot[0]);
    entry->dwImageType = readLE32(&slot[4]);
    entry->nImageWidth = width;
    entry->nImageHeight = height;
    entry->dwBpp = readLE32(&slot[16]);
    FillDesc(entry);
    std::string ext;
    const bool known = CxImage::FindType(FindExtensionThm(entry->szPath, ext)) != CXIMAGE_FORMAT_UNKNOWN;
    if ((known || bCheck) && entry->dwModTime != stamp) {
        entry->dwModTime = stamp;
        return false;
    }
    return true;
}

bool ThumbCache::GetWords(_tag_FILESLIST* entry, bool bCheck)
{
    std::vector<uint8_t> header;
    return ReadEntry(entry, bCheck, header, kSlotHeader);
}

std::unique_ptr<BitmapImageRep> ThumbCache::Get(_tag_FILESLIST* entry, const QSizeF& size, bool bCheck,
                                                const QVariantMap* pageInfo, int pageIndex)
{
    // Only the look-up and the read hold the object: threads sharing it make their
    // bitmaps side by side.
    std::vector<uint8_t> slot;
    if (!ReadEntry(entry, bCheck, slot, kSlotSize))
        return nullptr;
    CxImage thumb;
    if (!thumb.CreateFromArray(&slot[kSlotHeader], kThumbSide, kThumbSide, 24, kThumbSide * 3, false)) {
        std::lock_guard guard(m_lock);
        Fail(thumb.GetLastError());
        return nullptr;
    }
    return ShowThumb(thumb, *entry, size, pageInfo, pageIndex);
}

std::unique_ptr<BitmapImageRep> ThumbCache::ShowUserData(const _tag_FILESLIST& entry, const uint8_t* thumbBytes,
                                                         const QSizeF& size, const QVariantMap* pageInfo,
                                                         int pageIndex)
{
    if (!thumbBytes)
        return nullptr;
    CxImage thumb;
    if (!thumb.CreateFromArray(thumbBytes, kThumbSide, kThumbSide, 24, kThumbSide * 3, false)) {
        std::lock_guard guard(m_lock);
        Fail(thumb.GetLastError());
        return nullptr;
    }
    return ShowThumb(thumb, entry, size, pageInfo, pageIndex);
}

std::unique_ptr<BitmapImageRep> ThumbCache::ShowThumb(const CxImage& thumb, const _tag_FILESLIST& entry,
                                                      const QSizeF& size, const QVariantMap* pageInfo,
                                                      int pageIndex)
{
    const double larger = std::max(size.width(), size.height());
    if (!(larger >= 1.0) || larger > kMaxSquare || entry.nImageWidth <= 0 || entry.nImageHeight <= 0)
        return nullptr;
    const int side = int(larger);
    CxImage square;
    // The stored size itself needs no resampling (every gallery's thumbnails).
    if (side == int(kThumbSide) && thumb.GetWidth() == kThumbSide && thumb.GetHeight() == kThumbSide)
        square = thumb;
    else if (!const_cast<CxImage&>(thumb).Resample(side, side, 1, &square)) {
        std::lock_guard guard(m_lock);
        Fail(std::string("cannot resample the thumbnail: ") + thumb.GetLastError());
        return nullptr;
    }
    auto rep = square.GetImageRep();
    if (!rep || rep->pixelsWide() != side || rep->pixelsHigh() != side)
        return nullptr;
    const int kind = spreadPageKind(pageInfo, pageIndex);
    if (kind == 0)
        return cropToPhoto(*rep, side, entry.nImageWidth, entry.nImageHeight);
    auto page = cropToPhoto(*rep, side, std::max(1, entry.nImageWidth / 2), entry.nImageHeight);
    if (!page)
        return nullptr;
    return storyBoard(*page, photoSize(side, entry.nImageWidth, entry.nImageHeight), kind == 1);
}

bool ThumbCache::DecodeFile(const std::string& fileName, CxImage& image, std::string& error)
{
    std::string ext;
    const uint32_t type = CxImage::FindType(FindExtensionThm(fileName, ext));
    // JPEGs are read at a reduced scale that still leaves twice the thumbnail's pixels.
    image.SetCodecOption(kThumbSide, CXIMAGE_FORMAT_JPG);
    if (image.Load(fileName.c_str(), type, true))
        return true;
    error = image.GetLastError();
    return false;
}

std::unique_ptr<BitmapImageRep> ThumbCache::MakeThumb(const std::string& fileName, _tag_FILESLIST* entry,
                                                      const QSizeF& size, uint32_t, const QVariantMap* pageInfo,
                                                      int pageIndex)
{
    // The decode touches nothing of the object, so it runs outside its lock: several
    // threads sharing one cache decode side by side.
    CxImage img;
    std::string error;
    if (!DecodeFile(fileName, img, error)) {
        std::lock_guard guard(m_lock);
        Fail(error);
        return nullptr;
    }
    _tag_FILESLIST scratch;
    _tag_FILESLIST& item = entry ? *entry : scratch;
    item.thumbPixels.clear();
    int64_t width = img.GetImageWidth();
    if (spreadPageKind(pageInfo, pageIndex) != 0)
        width *= 2;
    item.dwImageType = img.GetType();
    item.nImageWidth = width == 0 ? int32_t(kThumbSide) : int32_t(std::min<int64_t>(width, INT32_MAX));
    item.nImageHeight = int32_t(img.GetImageHeight() ? img.GetImageHeight() : img.GetHeight());
    item.dwBpp = img.GetImageBpp() ? img.GetImageBpp() : img.GetBpp();

    CxImage fitted;
    RGBQUAD white;
    white.rgbBlue = white.rgbGreen = white.rgbRed = 255;
    if (!img.Thumbnail(kThumbSide, kThumbSide, white, &fitted) ||
        (fitted.GetBpp() < 24 && !fitted.IncreaseBpp(24)) || fitted.GetWidth() != kThumbSide ||
        fitted.GetHeight() != kThumbSide || fitted.GetBpp() != 24) {
        std::lock_guard guard(m_lock);
        Fail(std::string("cannot fit the thumbnail: ") + fitted.GetLastError() + img.GetLastError());
        return nullptr;
    }
    fitted.AlphaDelete();
    item.thumbPixels.resize(kThumbBytes);
    for (uint32_t y = 0; y < kThumbSide; ++y)
        std::memcpy(&item.thumbPixels[size_t(y) * kThumbSide * 3], fitted.GetBits(y), kThumbSide * 3);
    return ShowThumb(fitted, item, size, pageInfo, pageIndex);
}

uint32_t ThumbCache::ChooseSlot(const std::string& key)
{
    auto own = m_IndexMap.find(key);
    if (own != m_IndexMap.end() && slotOffsetValid(own->second))
        return own->second;
    {
        std::lock_guard delGuard(m_gDelLock);
        auto folder = m_gDelCacheIndx.find(m_szFolder);
        if (folder != m_gDelCacheIndx.end()) {
            for (auto& [deletedKey, offset] : folder->second) {
                if (!slotOffsetValid(offset))
                    continue;
                // A damaged index may name one slot twice; never hand out a live one.
                const uint32_t candidate = offset;
                bool live = std::any_of(m_IndexMap.begin(), m_IndexMap.end(),
                                        [&](const auto& kv) { return kv.second == candidate; });
                offset = kNoSlot;
                if (!live)
                    return candidate;
            }
        }
    }
    const int64_t size = streamSize(m_pDataFile);
    if (size < 0)
        return kNoSlot;
    // A torn slot at the end is not built on: the new one starts at the next whole slot.
    const int64_t end = (size + kSlotSize - 1) / kSlotSize * kSlotSize;
    return end <= int64_t(UINT32_MAX - kSlotSize) ? uint32_t(end) : kNoSlot;
}

bool ThumbCache::StoreSlot(const std::string& key, _tag_FILESLIST& entry, const uint8_t* pixels)
{
    std::lock_guard folderGuard(FolderLock());
    if (!m_pDataFile) {
        Fail("the thumbnail data file is not open");
        return false;
    }
    // Held until the slot is written: another cache appending to the file waits for it.
    struct AppendGuard {
        int fd;
        ~AppendGuard() { ofdLock(fd, F_UNLCK, kAppendByte, false); }
    };
    if (!ofdLock(fileno(m_pDataFile), F_WRLCK, kAppendByte, true)) {
        Fail(std::string("cannot lock the thumbnail data file: ") + std::strerror(errno));
        return false;
    }
    const AppendGuard appendGuard{fileno(m_pDataFile)};
    const uint32_t offset = ChooseSlot(key);
    if (offset == kNoSlot) {
        Fail("the thumbnail data file is full");
        return false;
    }
    m_IndexMap[key] = offset;
    std::vector<uint8_t> slot(kSlotSize);
    writeLE32(&slot[0], entry.dwModTime);
    writeLE32(&slot[4], entry.dwImageType);
    writeLE32(&slot[8], uint32_t(entry.nImageWidth));
    writeLE32(&slot[12], uint32_t(entry.nImageHeight));
    writeLE32(&slot[16], entry.dwBpp);
    std::memcpy(&slot[kSlotHeader], pixels, kThumbBytes);
    // The stamp goes last: a slot torn by a crash keeps a stamp that no longer matches.
    bool ok = fseeko(m_pDataFile, off_t(offset) + 4, SEEK_SET) == 0 &&
              writefile(m_pDataFile, &slot[4], kSlotSize - 4) && std::fflush(m_pDataFile) == 0 &&
              fseeko(m_pDataFile, off_t(offset), SEEK_SET) == 0 && writefile(m_pDataFile, &slot[0], 4) &&
              std::fflush(m_pDataFile) == 0;
    FillDesc(&entry);
    if (!ok)
        Fail(std::string("cannot write a thumbnail slot: ") + std::strerror(errno));
    return ok;
}

bool ThumbCache::Add(_tag_FILESLIST* entry, bool bWriteIndex)
{
    std::lock_guard guard(m_lock);
    if (!entry)
        return false;
    const std::string key = MakeKey(*entry);
    if (key.empty()) {
        Fail("file name empty or too long for the thumbnail index");
        return false;
    }
    if (entry->thumbPixels.size() != kThumbBytes) {
        Fail("no thumbnail to store");
        return false;
    }
    if (!StoreSlot(key, *entry, entry->thumbPixels.data()))
        return false;
    entry->thumbPixels = std::vector<uint8_t>();
    return !bWriteIndex || AppendIndexRecord(nameOfKey(key), m_IndexMap[key]);
}

bool ThumbCache::AddUserData(_tag_FILESLIST* entry, const uint8_t* thumbBytes)
{
    std::lock_guard guard(m_lock);
    if (!entry || !thumbBytes)
        return false;
    std::string name = lastComponent(entry->szPath);
    if (name.empty() || name.size() > kMaxName) {
        Fail("file name empty or too long for the thumbnail index");
        return false;
    }
    return StoreSlot("|" + name, *entry, thumbBytes);
}

bool ThumbCache::AppendIndexRecord(const std::string& name, uint32_t offset)
{
    std::lock_guard folderGuard(FolderLock());
    m_pIdxFile = openfile(m_szIdxPath.c_str(), true);
    if (!m_pIdxFile) {
        Fail("cannot open the thumbnail index " + m_szIdxPath);
        return false;
    }
    uint8_t tag[4] = {};
    size_t got = 0;
    readfile(m_pIdxFile, tag, sizeof(tag), &got);
    bool ok = true;
    if (got != sizeof(tag) || std::memcmp(tag, kTag, sizeof(tag)) != 0)
        ok = fseeko(m_pIdxFile, 0, SEEK_SET) == 0 && writefile(m_pIdxFile, kTag, sizeof(kTag));
    std::vector<uint8_t> record(4 + name.size() + 1 + 4, 0);
    writeLE32(record.data(), uint32_t(name.size() + 1));
    std::memcpy(record.data() + 4, name.data(), name.size());
    writeLE32(record.data() + 4 + name.size() + 1, offset);
    // The slot reaches the disk before the record that points at it.
    ok = ok && (!m_pDataFile || fsync(fileno(m_pDataFile)) == 0) && fseeko(m_pIdxFile, 0, SEEK_END) == 0 &&
         writefile(m_pIdxFile, record.data(), record.size()) && std::fflush(m_pIdxFile) == 0;
    ok = closefile(m_pIdxFile) == 0 && ok;
    m_pIdxFile = nullptr;
    if (!ok)
        Fail("cannot append to the thumbnail index " + m_szIdxPath);
    return ok;
}

void ThumbCache::DeleteCacheEntry(const std::string&, const std::string& fileName)
{
    std::lock_guard guard(m_lock);
    if (m_nMode != 1)
        return;
    const std::string key = m_szCategory + "|" + fileName;
    std::lock_guard delGuard(m_gDelLock);
    auto& deleted = m_gDelCacheIndx[m_szFolder];
    auto it = m_IndexMap.find(key);
    if (it != m_IndexMap.end()) {
        deleted[key + "ZOVIK"] = it->second;
        m_IndexMap.erase(it);
    } else if (auto old = deleted.find(key); old != deleted.end()) {
        uint32_t offset = old->second;
        deleted.erase(old);
        deleted[key + "ZOVIK"] = offset;
    }
}

bool ThumbCache::WriteIndexFile(const std::string& category, const std::string& removedName)
{
    std::lock_guard guard(m_lock);
    return WriteIndexLocked(category, removedName);
}

bool ThumbCache::Rewrite(const std::string& category, const std::string& removedName)
{
    std::lock_guard guard(m_lock);
    const bool written = WriteIndexLocked(category, removedName);
    const std::string folder = m_szFolder, dbName = m_szDBName, openCategory = m_szCategory;
    return InitScan(folder, dbName, m_nMode, openCategory) && written;
}

void ThumbCache::CloseFiles()
{
    if (m_pDataFile) {
        // An empty file goes only when no other cache has it open, and before the lock
        // that says so is let go.
        if (streamSize(m_pDataFile) == 0 && ofdLock(fileno(m_pDataFile), F_WRLCK, kInUseByte, false))
            removeFile(m_szDataPath);
        closefile(m_pDataFile);
        m_pDataFile = nullptr;
    }
    if (m_pIdxFile) {
        closefile(m_pIdxFile);
        m_pIdxFile = nullptr;
    }
}

bool ThumbCache::WriteIndexLocked(const std::string& category, const std::string& removedName)
{
    if (m_szIdxPath.empty())
        return false;
    std::lock_guard folderGuard(FolderLock());
    bool nothing;
    {
        std::lock_guard delGuard(m_gDelLock);
        nothing = m_IndexMap.empty() && m_gDelCacheIndx.empty();
    }
    if (nothing) {
        if (m_pDataFile) {
            closefile(m_pDataFile);
            m_pDataFile = nullptr;
        }
        return true;
    }
    std::vector<IdxRecord> old;
    ReadIndexRecords(old);
    const FolderNames names = folderNames(m_szFolder);
    const std::string removed = lastComponent(removedName);
    std::lock_guard delGuard(m_gDelLock);
    auto& deleted = m_gDelCacheIndx[m_szFolder];
    for (const IdxRecord& rec : old) {
        const std::string live = names.live(rec.name);
        if (category.empty() && !removedName.empty() &&
            (rec.name == removed || (!live.empty() && live == removed)))
            continue;
        if (!slotOffsetValid(rec.offset))
            continue;
        if (!live.empty()) {
            m_IndexMap.emplace("|" + live, rec.offset);
        } else {
            m_IndexMap.erase("|" + rec.name);
            deleted.emplace("|" + rec.name, rec.offset); // the slot of a file that has gone is reused
        }
    }
    std::vector<uint8_t> bytes(kTag, kTag + sizeof(kTag));
    auto append = [&bytes](std::string name, uint32_t offset) {
        if (name.size() > kMaxName || offset == kNoSlot)
            return;
        uint8_t word[4];
        writeLE32(word, uint32_t(name.size() + 1));
        bytes.insert(bytes.end(), word, word + 4);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
        writeLE32(word, offset);
        bytes.insert(bytes.end(), word, word + 4);
    };
    for (const auto& [key, offset] : m_IndexMap)
        append(nameOfKey(key), offset);
    // Deleted slots keep a name no file has, so the next load turns them into deleted
    // slots again; a name that is live again gets the "ZOVIK" mark as well.
    for (const auto& [key, offset] : deleted)
        append(nameOfKey(key) + (m_IndexMap.count(key) ? "ZOVIK" : ""), offset);
    if (deleted.empty())
        m_gDelCacheIndx.erase(m_szFolder);

    bool ok = !m_pDataFile || (std::fflush(m_pDataFile) == 0 && fsync(fileno(m_pDataFile)) == 0);
    FOLSafeFile target(m_szIdxPath);
    FILE* out = ok ? target.open() : nullptr;
    ok = out && writefile(out, bytes.data(), bytes.size()) && target.commit();
    if (!ok)
        Fail("cannot write the thumbnail index " + m_szIdxPath + ": " + target.error());
    m_IndexMap.clear();
    CloseFiles();
    return ok;
}

void ThumbCache::FillDesc(_tag_FILESLIST* entry)
{
    if (!entry)
        return;
    std::string type;
    if (entry->dwImageType == CXIMAGE_FORMAT_UNKNOWN) {
        std::string ext;
        type = ConvertToUpperCase(FindExtensionThm(entry->szPath, ext)) + " File ";
    } else {
        type = GetImgDescFromType(entry->dwImageType);
    }
    // Looked up once: every thumbnail of a folder asks for them.
    std::call_once(m_labelsOnce, [this] {
        m_labels[0] = FOLLocalizedString("TYPE");
        m_labels[1] = FOLLocalizedString("SIZE");
        m_labels[2] = FOLLocalizedString("WIDTH");
        m_labels[3] = FOLLocalizedString("HEIGHT");
    });
    std::string text = " " + m_labels[0] + type + "\r\n " + m_labels[1] + FormatFileSize(entry->dwFileSize) +
                       "\r\n " + m_labels[2] + std::to_string(entry->nImageWidth) + " px\r\n " + m_labels[3] +
                       std::to_string(entry->nImageHeight) + " px" + "\r Bpp : " + std::to_string(entry->dwBpp) + " ";
    if (!text.empty())
        entry->szDesc = text;
}

bool ThumbCache::GetKeyValues(const std::string& key, std::string& category, std::string& name)
{
    auto bar = key.rfind('|');
    if (bar == std::string::npos)
        return false;
    category = key.substr(0, bar);
    name = key.substr(bar + 1);
    return true;
}

bool ThumbCache::IsFileExistInCategory(const std::string& fileName)
{
    std::lock_guard guard(m_lock);
    return m_IndexMap.count(m_szCategory + "|" + fileName) != 0;
}

namespace {
struct FormatRow {
    const char* desc;
    const char* ext;
};
constexpr FormatRow kFormats[CMAX_IMAGE_FORMATS] = {
    {"Unsupported Format", "*"},
    {"Microsoft Windows Bitmap.", "bmp"},
    {"Graphics Interchange Format.", "gif"},
    {"JPEG File Interchange Format.", "jpg"},
    {"Portable Network Graphics.", "png"},
    {"Tagged Image File Format.", "tif"},
    {"Truevision Targa.", "tga"},
    {"Talbrook Graphic Format.", "tlb"},
    {"Quivaze Graphic Format.", "qvz"},
};
} // namespace

const char* ThumbCache::GetImgDescFromType(uint32_t type)
{
    return kFormats[type < CMAX_IMAGE_FORMATS ? type : 0].desc;
}

uint32_t ThumbCache::GetImageType(const std::string& extension)
{
    const std::string upper = ConvertToUpperCase(extension);
    for (uint32_t id = 1; id < CMAX_IMAGE_FORMATS; ++id)
        if (upper == ConvertToUpperCase(kFormats[id].ext))
            return id;
    return 0;
}

size_t ThumbCache::GetSelIndexEntryCount()
{
    std::lock_guard guard(m_lock);
    return m_IndexMap.size();
}

void ThumbCache::RenameCatInIDX(const std::string& oldCategory, const std::string& newCategory)
{
    std::lock_guard guard(m_lock);
    const std::string from = ConvertToUpperCase(oldCategory) + "|";
    const std::string to = ConvertToUpperCase(newCategory) + "|";
    std::map<std::string, uint32_t> renamed;
    for (auto it = m_IndexMap.begin(); it != m_IndexMap.end();) {
        if (it->first.compare(0, from.size(), from) == 0) {
            renamed[to + it->first.substr(from.size())] = it->second;
            it = m_IndexMap.erase(it);
        } else {
            ++it;
        }
    }
    m_IndexMap.insert(renamed.begin(), renamed.end());
}
