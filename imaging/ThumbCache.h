#pragma once
#include "CxImage.h"
#include "FOLFilesList.h"

#include <QSizeF>
#include <QVariantMap>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "BitmapImageRep.h"

// The thumbnail cache of one folder: an index file (D + ".idx", tag "TU04", records of a
// file name and a slot offset) and a data file (D + ".ctl") of 30,020-byte slots,
// each five little-endian 32-bit numbers (stamp, format id, width, height, bits per pixel)
// and a 100 × 100 24-bit thumbnail in the kit's row order. Slots of deleted entries are
// reused through one process-wide table.
//
// Bitmaps handed out are 24-bit R, G, B with the kit's row order (bottom row first), like
// CxImage::GetImageRep. Page information (the thumbnail list's album dictionary) uses the
// keys "ISPANAROMIC", "ISTEMPLATE", "FIRSTPAGEPOSITION", "HASCOVERPAGE", "TOTALPAGES".
//
// Names keep their case, as the files do; an index record stored upper-cased (as older
// caches wrote them) still stands for the one file whose name it is in upper case.
//
// Caches of folders that cannot hold their own (removable volumes, network folders that
// cannot be written) live in the per-user cache folder, not in the work folder that the
// program empties at start.
//
// An object is safe to share between threads: MakeThumb leaves the thumbnail in the list
// entry, and Add stores the entry's own; MakeThumb decodes without holding the object's
// lock, so threads sharing one cache decode in parallel. Several objects on one folder serialise their
// file work on a per-folder lock.
class ThumbCache {
public:
    static constexpr uint32_t kThumbSide = 100;
    static constexpr uint32_t kThumbBytes = kThumbSide * kThumbSide * 3;
    static constexpr uint32_t kSlotHeader = 20;
    static constexpr uint32_t kSlotSize = kSlotHeader + kThumbBytes;
    static constexpr uint32_t kNoSlot = 0xFFFFFFFF;
    static constexpr size_t kMaxName = 255; // bytes of a name before its zero

    ThumbCache();
    ~ThumbCache();
    ThumbCache(const ThumbCache&) = delete;
    ThumbCache& operator=(const ThumbCache&) = delete;

    // Opens the cache of a folder; mode 1 category mode, 0 folder mode. False only in
    // category mode with an empty category, or for a path the cache cannot name.
    bool InitScan(const std::string& folder, const std::string& dbName, uint32_t mode,
                  const std::string& category);
    // The cached thumbnail as a square of the larger requested side cut to the photo, or
    // null when not cached, stale or unreadable.
    std::unique_ptr<BitmapImageRep> Get(_tag_FILESLIST* entry, const QSizeF& size, bool bCheck,
                                        const QVariantMap* pageInfo, int pageIndex);
    // Get without the pixels: the entry's stored numbers and description; false when not
    // cached, stale or unreadable.
    bool GetWords(_tag_FILESLIST* entry, bool bCheck);
    // Decodes the file, fills the entry and leaves the 100 × 100 thumbnail in it for Add.
    std::unique_ptr<BitmapImageRep> MakeThumb(const std::string& fileName, _tag_FILESLIST* entry,
                                              const QSizeF& size, uint32_t flags,
                                              const QVariantMap* pageInfo, int pageIndex);
    // Stores the entry's numbers and the thumbnail MakeThumb left in it; with bWriteIndex
    // also appends an index record at once.
    bool Add(_tag_FILESLIST* entry, bool bWriteIndex);
    // The same with caller-made 100 × 100 24-bit thumbnail bytes, without an index record.
    bool AddUserData(_tag_FILESLIST* entry, const uint8_t* thumbBytes);
    // What Get would show of such bytes stored for the entry, without storing them; null
    // when they cannot be shown.
    std::unique_ptr<BitmapImageRep> ShowUserData(const _tag_FILESLIST& entry, const uint8_t* thumbBytes,
                                                 const QSizeF& size, const QVariantMap* pageInfo, int pageIndex);
    // Category mode: turns the entry's slot into a deleted slot.
    void DeleteCacheEntry(const std::string& category, const std::string& fileName);
    // Rewrites the index file whole, empties the index map and closes the cache files.
    bool WriteIndexFile(const std::string& category, const std::string& removedName);
    // WriteIndexFile, then the cache opened again, as one step: for a cache others share.
    bool Rewrite(const std::string& category, const std::string& removedName);
    void FillDesc(_tag_FILESLIST* entry);

    static bool GetKeyValues(const std::string& key, std::string& category, std::string& name);
    bool IsFileExistInCategory(const std::string& fileName);
    static const char* GetImgDescFromType(uint32_t type);
    static uint32_t GetImageType(const std::string& extension);
    // 2 removable volume, 7 network volume, 3 otherwise.
    static int GetDriveType2(const std::string& path);
    size_t GetSelIndexEntryCount();
    void RenameCatInIDX(const std::string& oldCategory, const std::string& newCategory);
    void GetVideoType() {}

    // One index record as read from a file.
    struct IdxRecord {
        std::string name;
        uint32_t offset = 0;
    };
    // Parses an index file's bytes (tag included). Records up to the first damaged one
    // are kept; false with an error text when the tag is wrong or a record is damaged.
    static bool ParseIndex(const uint8_t* data, size_t size, std::vector<IdxRecord>& records,
                           std::string& error);
    // A collision-free flat file name for the cache of a folder kept in the user's cache.
    static std::string TempCacheName(const std::string& folder);
    // Where the cache files (base + ".idx", ".ctl") of a folder that cannot hold its own
    // lie: the per-user cache folder.
    static std::string UserCacheBase(const std::string& folder, const std::string& dbName);

    const std::string& GetLastError() const { return m_lastError; }
    const std::string& GetIndexPath() const { return m_szIdxPath; }
    const std::string& GetDataPath() const { return m_szDataPath; }

    // Storage of the owning thumbnail list; the cache itself leaves them alone.
    std::vector<_tag_FILESLIST*> m_FileList;
    std::map<long, long> m_PendingIndex;

private:
    void SetDir(const std::string& folder) { m_szFolder = folder; }
    bool MakeFixedType();
    bool MakeUNCType();
    bool MakeCDType();
    bool LoadIdxData();
    bool ReadIndexRecords(std::vector<IdxRecord>& records);
    std::string MakeKey(const _tag_FILESLIST& entry) const;
    // Reads the first length bytes of a slot; null, else what went wrong. The caller holds
    // the folder lock (shared is enough).
    const char* ReadSlot(uint32_t offset, uint8_t* slot, size_t length) const;
    // Looks the entry up and reads the first length bytes of its slot into slot; fills the
    // entry's numbers and description; false when not cached, damaged or stale.
    bool ReadEntry(_tag_FILESLIST* entry, bool bCheck, std::vector<uint8_t>& slot, size_t length);
    bool StoreSlot(const std::string& key, _tag_FILESLIST& entry, const uint8_t* pixels);
    uint32_t ChooseSlot(const std::string& key);
    bool AppendIndexRecord(const std::string& name, uint32_t offset);
    bool WriteIndexLocked(const std::string& category, const std::string& removedName);
    void CloseFiles();
    std::unique_ptr<BitmapImageRep> ShowThumb(const CxImage& thumb, const _tag_FILESLIST& entry,
                                              const QSizeF& size, const QVariantMap* pageInfo,
                                              int pageIndex);
    static bool DecodeFile(const std::string& fileName, CxImage& image, std::string& error);
    // Writers of a folder's cache files hold it alone; readers of slots share it.
    std::shared_mutex& FolderLock() const;
    void Fail(const std::string& text) { m_lastError = text; }

    std::string m_szFolder;
    std::string m_szDBName;
    std::string m_szIdxPath;
    std::string m_szDataPath;
    std::string m_szCategory;
    uint32_t m_nMode = 0;
    FILE* m_pIdxFile = nullptr;
    FILE* m_pDataFile = nullptr;
    uint32_t m_dwTag;
    std::map<std::string, uint32_t> m_IndexMap;
    std::map<uint32_t, uint32_t> m_Unused;
    std::string m_lastError;
    std::recursive_mutex m_lock;
    std::once_flag m_labelsOnce;
    std::string m_labels[4]; // the description's labels from the string table

    // Folder path → key → slot offset of deleted entries, kNoSlot once reused.
    static std::map<std::string, std::map<std::string, uint32_t>> m_gDelCacheIndx;
    static std::mutex m_gDelLock;
};
