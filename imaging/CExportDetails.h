#pragma once
#include "FOLMacCMBitmap.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <condition_variable>
#include <string>
#include <vector>


// A page object that may draw from a working copy names the image it is made from; an
// empty path means it has none. Page objects live above this library, so the cache knows
// them only through this.
class CWorkingBitmapSource {
public:
    virtual std::string workingBitmapSourcePath() const { return {}; }

protected:
    ~CWorkingBitmapSource() = default;
};

// The working-bitmap cache: while pages are edited, photos, masks, frames and textures are
// drawn from reduced copies instead of the full-size files. Each source image is reduced
// once (nearest neighbour, by the "WorkingBitmapSize" divisor) and kept as a numbered TLB
// file in the work folder "Temp"; later requests read that file back as long as the source
// is not newer. A JPEG photo is reduced while it is decoded, without holding the whole
// picture. Export and print read the full-size files and do not come here.
//
// The map lives for the run; the numbered files and the counter "LastWorkingBitmapNo"
// outlive it. The cache may be asked from any thread: its lock guards the table only, so
// different images are decoded side by side, and an image asked for while it is being made
// is waited for and decoded once.
class CExportDetails {
public:
    CExportDetails();
    virtual ~CExportDetails();
    CExportDetails(const CExportDetails&) = delete;
    CExportDetails& operator=(const CExportDetails&) = delete;

    // The working copy of the image at path, made when needed; null when the image cannot
    // be located or read.
    std::unique_ptr<FOLMacCMBitmap> GetBitmap(const std::string& path);
    // The same into a caller's slot, which is emptied first; true when it holds the copy.
    bool GetBitmap(std::unique_ptr<FOLMacCMBitmap>& slot, const std::string& path);

    // Deletes the working-copy file of path and, when that succeeded, forgets the entry.
    bool RemoveWorkingBitmapEntries(const std::string& path);
    // The same for a page object's image (a photo's file); objects without one are left
    // alone and answer false.
    bool RemoveWorkingBitmapEntries(const CWorkingBitmapSource* object);

    // Reads the reduction divisor again (the application calls it once its settings are
    // loaded). Copies made at another size are dropped, to be made again on request.
    void SetWorkingImageSize();
    // Nothing to do: the work folder keeps its numbered files.
    bool DeleteFileFromTempFolder(const std::string& path) { return true; }

    float GetReductionFactor() const;
    // The length a side of this many pixels has in a working copy.
    long GetWorkingSide(int side) const;
    // The working-copy file known for path; empty when there is none.
    std::string GetWorkingCopyPath(const std::string& path) const;

    // Whether the copies are kept as files in "Temp" under the profile's running number (the
    // main program). Off, every request reduces the image afresh and nothing is written: a
    // helper program must neither fill the main program's work folder nor race it for the
    // number, whose read, increment and write is not atomic across processes.
    void SetKeepsWorkingCopies(bool keep);

    // How many requests wait for a copy another request is making.
    size_t GetWaitingRequests() const;

    // Whether the calling thread is looking for a picture to draw (inside GetBitmap). A
    // drawing cannot wait for a user: the application then answers what its searches find,
    // or an empty path for a picture that is missing, and asks about it once the drawing
    // is over.
    static bool IsLocatingForDrawing();

private:
    struct WorkingCopy {
        std::string copyPath;
        std::string sourcePath; // the file the copy was made from (the key)
    };
    using Map = std::map<std::string, WorkingCopy>;

    std::unique_ptr<FOLMacCMBitmap> loadKnownCopy(const std::string& path, const WorkingCopy& copy) const;
    // The paths a request has marked as being made; let go when it is done.
    struct Marks {
        CExportDetails& cache;
        std::vector<std::string> held;
        ~Marks();
    };
    std::unique_ptr<FOLMacCMBitmap> makeCopy(const std::string& path, Marks& marks);
    // The next free copy number and its file, reserved under the lock.
    std::pair<int, std::string> reserveNumber(const std::filesystem::path& folder);
    bool isStale(const std::string& path, const WorkingCopy& copy) const;
    void forget(const std::string& path, const std::string& copyPath); // also deletes the file
    bool deleteReserved(const std::string& copyPath);

    static float readReductionFactor();
    static std::filesystem::path workFolder();

    mutable std::mutex m_lock;
    // The profile's running number is read and raised under this one, not under m_lock:
    // a draw never waits for the profile's file, and two copies finishing together keep
    // the higher number.
    std::mutex m_counterLock;
    std::condition_variable m_madeOne;
    std::set<std::string> m_inMaking;      // paths a request is making or reading now
    std::set<std::string> m_reservedCopies; // copy files being written
    size_t m_waiting = 0;
    Map m_workingCopies; // keyed by the file each copy was made from
    float m_fFactor;
    bool m_bKeepsWorkingCopies = true;
};

// The one process-wide instance.
CExportDetails& g_ExportDetails();
