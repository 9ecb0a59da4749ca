#include "CExportDetails.h"

#include "CApplicationContext.h"
#include "CCommonInterface.h"
#include "FOLApplicationFolder.h"
#include "FOLNearestReduce.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <optional>
#include <system_error>

namespace {

constexpr int kDefaultDivisor = 3;
constexpr int kPhotoKind = 2;
const char* const kLocateTempName = "Lumio Art";

thread_local bool t_locatingForDrawing = false;

const char* const kCounterSection = "WorkingBitmapFileName";
const char* const kCounterEntry = "LastWorkingBitmapNo";

bool fileExists(const std::filesystem::path& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

} // namespace

CExportDetails::CExportDetails()
    : m_fFactor(readReductionFactor())
{
}

CExportDetails::~CExportDetails() = default;

float CExportDetails::readReductionFactor()
{
    CApplicationContext* context = CApplicationContext::shared();
    const int divisor = context ? context->getProfileInt("Preferences", "WorkingBitmapSize", kDefaultDivisor)
                                : kDefaultDivisor;
    // Zero (or a negative value) would divide by zero or enlarge; use the default divisor.
    return 1.0f / static_cast<float>(divisor > 0 ? divisor : kDefaultDivisor);
}

std::filesystem::path CExportDetails::workFolder()
{
    CApplicationContext* context = CApplicationContext::shared();
    std::filesystem::path folder = context ? context->getProfileString("Talbrook", "ConfigPath", "") : std::string();
    if (folder.empty())
        folder = context ? context->getApplicationPath() : FOLApplicationFolder();
    return folder / "Temp";
}

void CExportDetails::SetKeepsWorkingCopies(bool keep)
{
    std::lock_guard lock(m_lock);
    m_bKeepsWorkingCopies = keep;
}

float CExportDetails::GetReductionFactor() const
{
    std::lock_guard lock(m_lock);
    return m_fFactor;
}

long CExportDetails::GetWorkingSide(int side) const
{
    return FOLReducedSide(side, GetReductionFactor());
}

std::string CExportDetails::GetWorkingCopyPath(const std::string& path) const
{
    std::lock_guard lock(m_lock);
    auto entry = m_workingCopies.find(path);
    return entry == m_workingCopies.end() ? std::string() : entry->second.copyPath;
}

// ---------------------------------------------------------------------------------------
// requests
//
// The lock guards the table only: locating, decoding, reducing and writing a copy run
// outside it, so different pictures are made side by side and nothing waits on a slow disk
// (or anything else) while holding it. A picture already being made is waited for, so it is
// decoded once.

std::unique_ptr<FOLMacCMBitmap> CExportDetails::GetBitmap(const std::string& path)
{
    std::unique_lock lock(m_lock);
    ++m_waiting;
    m_madeOne.wait(lock, [&] { return !m_inMaking.count(path); });
    --m_waiting;
    std::optional<WorkingCopy> known;
    if (auto entry = m_workingCopies.find(path); entry != m_workingCopies.end())
        known = entry->second;
    m_inMaking.insert(path);
    lock.unlock();

    Marks marks{*this, {path}};
    if (known) {
        if (auto copy = loadKnownCopy(path, *known))
            return copy;
        // Stale, vanished or unreadable: made again below.
        forget(path, known->copyPath);
    }
    return makeCopy(path, marks);
}

CExportDetails::Marks::~Marks()
{
    {
        std::lock_guard guard(cache.m_lock);
        for (const std::string& path : held)
            cache.m_inMaking.erase(path);
    }
    cache.m_madeOne.notify_all();
}

bool CExportDetails::GetBitmap(std::unique_ptr<FOLMacCMBitmap>& slot, const std::string& path)
{
    slot.reset();
    slot = GetBitmap(path);
    return slot != nullptr;
}

bool CExportDetails::IsLocatingForDrawing()
{
    return t_locatingForDrawing;
}

size_t CExportDetails::GetWaitingRequests() const
{
    std::lock_guard lock(m_lock);
    return m_waiting;
}

std::unique_ptr<FOLMacCMBitmap> CExportDetails::loadKnownCopy(const std::string& path, const WorkingCopy& copy) const
{
    if (isStale(path, copy))
        return nullptr;
    const std::string password = g_CommonInterface().GetLMCPassword();
    return FOLMacCMBitmap::fromFile(copy.copyPath, password.c_str());
}

bool CExportDetails::isStale(const std::string& path, const WorkingCopy& copy) const
{
    if (!fileExists(copy.copyPath))
        return true;
    // The source as asked for, else where it was found; a source gone from both keeps the copy.
    const std::string source = fileExists(path) ? path : copy.sourcePath;
    if (!fileExists(source))
        return false;
    std::error_code sourceError, copyError;
    const auto sourceTime = std::filesystem::last_write_time(source, sourceError);
    const auto copyTime = std::filesystem::last_write_time(copy.copyPath, copyError);
    return !sourceError && !copyError && sourceTime > copyTime;
}

std::unique_ptr<FOLMacCMBitmap> CExportDetails::makeCopy(const std::string& path, Marks& marks)
{
    CApplicationContext* context = CApplicationContext::shared();
    // Drawing never waits for a user: a picture that is not found is drawn as missing, and
    // the application asks about it once the drawing is over.
    std::string located = path;
    if (context) {
        t_locatingForDrawing = true;
        located = context->browseImageFile(path, kPhotoKind, FOLSize{}, kLocateTempName, true);
        t_locatingForDrawing = false;
    }
    if (located.empty())
        return nullptr;
    // Found elsewhere: the copy is the found file's, made under that file's mark, so that a
    // request for the found file meanwhile waits for this one and the other way round; a copy
    // of it already made serves.
    if (located != path) {
        std::optional<WorkingCopy> known;
        {
            std::unique_lock lock(m_lock);
            if (m_inMaking.count(located)) {
                // Never wait holding a mark (two requests could wait for each other): the
                // asked path's mark is let go, its copy being the found file's anyway.
                m_inMaking.erase(path);
                marks.held.clear();
                m_madeOne.notify_all();
                ++m_waiting;
                m_madeOne.wait(lock, [&] { return !m_inMaking.count(located); });
                --m_waiting;
            }
            m_inMaking.insert(located);
            marks.held.push_back(located);
            if (auto entry = m_workingCopies.find(located); entry != m_workingCopies.end())
                known = entry->second;
        }
        if (known)
            if (auto copy = loadKnownCopy(located, *known))
                return copy;
    }
    // A picture over the size limit is told about once and not read again until it changes:
    // a page is drawn many times.
    if (!FOLPictureFileWithinSizeLimit(located))
        return nullptr;
    const std::string password = g_CommonInterface().GetLMCPassword();
    float factor;
    bool keep;
    {
        std::lock_guard lock(m_lock);
        factor = m_fFactor;
        keep = m_bKeepsWorkingCopies;
    }
    // A JPEG photo is reduced while it is decoded, holding one row of it instead of the
    // whole picture; anything else (and a JPEG that reduction cannot read whole) is loaded
    // and then reduced, which gives the same pixels where both can read it.
    std::unique_ptr<FOLMacCMBitmap> reduced = FOLReduceJpegFile(located, factor);
    if (!reduced) {
        auto full = FOLMacCMBitmap::fromFile(located, password.c_str());
        if (!full)
            return nullptr;
        reduced = CCommonInterface::GetThumbnailImage(FOLReducedSide(full->pixelsWide(), factor),
                                                      FOLReducedSide(full->pixelsHigh(), factor), full.get());
    }
    if (!reduced || !keep)
        return reduced;

    const std::filesystem::path folder = workFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto [number, copyPath] = reserveNumber(folder);

    const bool saved = reduced->saveImageToFile(copyPath, "image/tlb", 100, false);
    bool kept = false;
    {
        std::lock_guard lock(m_lock);
        // Copies made at another size since this one began are not kept.
        kept = saved && factor == m_fFactor;
        // Filed under the file it was made from: the path asked for may come back later as
        // another picture, which then gets its own copy.
        if (kept)
            m_workingCopies[located] = WorkingCopy{copyPath, located};
        if (kept || !saved)
            m_reservedCopies.erase(copyPath);
    }
    if (!saved) {
        // Not recorded, so the next request tries again; this drawing still gets its copy.
        qWarning("Working copy of %s could not be written to %s: %s", path.c_str(), copyPath.c_str(),
                 reduced->lastError().c_str());
        return reduced;
    }
    if (!kept) {
        deleteReserved(copyPath);
        return reduced;
    }
    // Copies made side by side may finish in any order: the counter keeps the highest.
    if (context) {
        std::lock_guard counter(m_counterLock);
        if (number > context->getProfileInt(kCounterSection, kCounterEntry, 0))
            context->writeProfileInt(kCounterSection, kCounterEntry, number);
    }
    return reduced;
}

std::pair<int, std::string> CExportDetails::reserveNumber(const std::filesystem::path& folder)
{
    CApplicationContext* context = CApplicationContext::shared();
    int last = 0;
    if (context) {
        std::lock_guard counter(m_counterLock);
        last = context->getProfileInt(kCounterSection, kCounterEntry, 0);
    }
    std::lock_guard lock(m_lock);
    int number = last < INT_MAX ? last + 1 : 1;
    std::string copyPath = (folder / (std::to_string(number) + ".tlb")).string();
    // A counter that went back (or no profile store at all), or a copy being written beside
    // this one, must not be overwritten.
    const auto inUse = [&](const std::string& candidate) {
        return m_reservedCopies.count(candidate) ||
               std::any_of(m_workingCopies.begin(), m_workingCopies.end(),
                           [&](const auto& known) { return known.second.copyPath == candidate; });
    };
    while (inUse(copyPath)) {
        number = number < INT_MAX ? number + 1 : 1;
        copyPath = (folder / (std::to_string(number) + ".tlb")).string();
    }
    m_reservedCopies.insert(copyPath);
    return {number, copyPath};
}

// ---------------------------------------------------------------------------------------
// removal and size

// A copy leaves the table under the lock, its file name stays reserved while the file is
// deleted outside it (no new copy may take that name meanwhile), then the name is free.
bool CExportDetails::deleteReserved(const std::string& copyPath)
{
    const bool deleted = std::remove(copyPath.c_str()) == 0;
    std::lock_guard lock(m_lock);
    m_reservedCopies.erase(copyPath);
    return deleted;
}

void CExportDetails::forget(const std::string& path, const std::string& copyPath)
{
    {
        std::lock_guard lock(m_lock);
        auto entry = m_workingCopies.find(path);
        // Only the copy this request found: another may have replaced it meanwhile.
        if (entry == m_workingCopies.end() || entry->second.copyPath != copyPath)
            return;
        m_workingCopies.erase(entry);
        m_reservedCopies.insert(copyPath);
    }
    deleteReserved(copyPath);
}

bool CExportDetails::RemoveWorkingBitmapEntries(const CWorkingBitmapSource* object)
{
    const std::string path = object ? object->workingBitmapSourcePath() : std::string();
    return !path.empty() && RemoveWorkingBitmapEntries(path);
}

bool CExportDetails::RemoveWorkingBitmapEntries(const std::string& path)
{
    WorkingCopy copy;
    {
        std::lock_guard lock(m_lock);
        auto entry = m_workingCopies.find(path);
        if (entry == m_workingCopies.end())
            return false;
        copy = entry->second;
        m_workingCopies.erase(entry);
        m_reservedCopies.insert(copy.copyPath);
    }
    if (deleteReserved(copy.copyPath))
        return true;
    // An entry whose file could not be deleted stays known, so a later removal can retry.
    std::lock_guard lock(m_lock);
    m_workingCopies.emplace(path, copy);
    return false;
}

void CExportDetails::SetWorkingImageSize()
{
    const float factor = readReductionFactor();
    Map dropped;
    {
        std::lock_guard lock(m_lock);
        if (factor == m_fFactor)
            return;
        m_fFactor = factor;
        dropped.swap(m_workingCopies);
        for (const auto& [path, copy] : dropped)
            m_reservedCopies.insert(copy.copyPath);
    }
    for (const auto& [path, copy] : dropped)
        deleteReserved(copy.copyPath);
}

CExportDetails& g_ExportDetails()
{
    static CExportDetails instance;
    return instance;
}
