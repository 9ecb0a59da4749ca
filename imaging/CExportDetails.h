#pragma once
#include "FOLMacCMBitmap.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>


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
// is not newer. Export and print read the full-size files and do not come here.
//
// The map lives for the run; the numbered files and the counter "LastWorkingBitmapNo"
// outlive it. One lock guards each request, so the cache may be asked from any thread.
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

private:
    struct WorkingCopy {
        std::string copyPath;
        std::string sourcePath; // where the image was found; may differ from the path asked
    };
    using Map = std::map<std::string, WorkingCopy>;

    std::unique_ptr<FOLMacCMBitmap> loadKnownCopy(const std::string& path);
    std::unique_ptr<FOLMacCMBitmap> makeCopy(const std::string& path);
    bool isStale(const std::string& path, const WorkingCopy& copy) const;
    void forget(Map::iterator entry); // also deletes the file

    static float readReductionFactor();
    static std::filesystem::path workFolder();

    mutable std::mutex m_lock;
    Map m_workingCopies; // keyed by the path asked for
    float m_fFactor;
    bool m_bKeepsWorkingCopies = true;
};

// The one process-wide instance.
CExportDetails& g_ExportDetails();
