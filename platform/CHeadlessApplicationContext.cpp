/*
 * Answers the application's questions from plain state held in memory, and records what it is
 * asked to redraw or refresh instead of showing it. Construction sets up the profile store first
 * and then fills the preference map with default colours. Profile calls go straight to that store,
 * while the password, preferences, selection, outline colour and records share one mutex. The
 * getters return copies made under that mutex, so a caller can go through a result while other
 * threads add to the record.
 */
#include "CHeadlessApplicationContext.h"

#include "FOLDefaultEffectColors.h"

#include <QColor>

#include <system_error>

namespace {

// Runs inside the constructor's initializer list, so it is a free function that reads only the
// options and no member.
std::filesystem::path profileFolderFor(const CHeadlessApplicationContext::Options& options)
{
    if (!options.profileFolder.empty())
        return options.profileFolder;
    return FOLProfileStore::defaultFolder();
}

} // namespace

CHeadlessApplicationContext::CHeadlessApplicationContext()
    : CHeadlessApplicationContext(Options{})
{
}

// Members are initialized in their declared order, so the profile store exists before the password
// is moved out of the by-value options. The default colours come last because they need the
// finished map and mutex.
CHeadlessApplicationContext::CHeadlessApplicationContext(Options options)
    : m_applicationFolder(options.applicationFolder),
      m_profile(options.profileKey, profileFolderFor(options)),
      m_imagePassword(std::move(options.imagePassword))
{
    storeDefaultColors();
}

// The default effect colours the settings hold from the start when nothing was stored.
void CHeadlessApplicationContext::storeDefaultColors()
{
    std::lock_guard guard(m_lock);
    for (const auto& [key, color] : FOLDefaultEffectColors()) {
        // Inserts only missing keys, so a value already in the map survives, and of two equal keys
        // in the table the first wins. Keys are read as Latin-1 here but as UTF-8 in
        // getPrefrenceInfo; the two agree for ASCII keys.
        if (!m_preferences.contains(QLatin1String(key)))
            m_preferences.insert(QLatin1String(key), color);
    }
}

std::filesystem::path CHeadlessApplicationContext::getApplicationPath() const
{
    return m_applicationFolder;
}

std::string CHeadlessApplicationContext::GetLMCPassword() const
{
    std::lock_guard guard(m_lock);
    return m_imagePassword;
}

void CHeadlessApplicationContext::setImagePassword(const std::string& password)
{
    std::lock_guard guard(m_lock);
    m_imagePassword = password;
}

// The four profile calls do not take m_lock, which does not cover m_profile.
int CHeadlessApplicationContext::getProfileInt(const std::string& section, const std::string& entry,
                                               int defaultVal)
{
    return m_profile.getProfileInt(section, entry, defaultVal);
}

bool CHeadlessApplicationContext::writeProfileInt(const std::string& section, const std::string& entry,
                                                  int value)
{
    return m_profile.writeProfileInt(section, entry, value);
}

std::string CHeadlessApplicationContext::getProfileString(const std::string& section, const std::string& entry,
                                                          const std::string& defaultString)
{
    return m_profile.getProfileString(section, entry, defaultString);
}

bool CHeadlessApplicationContext::writeProfileString(const std::string& section, const std::string& entry,
                                                     const std::string& value)
{
    return m_profile.writeProfileString(section, entry, value);
}

// An unknown key gives an invalid QVariant, not an error.
QVariant CHeadlessApplicationContext::getPrefrenceInfo(const std::string& key) const
{
    std::lock_guard guard(m_lock);
    return m_preferences.value(QString::fromStdString(key));
}

// Replaces an existing value, including a default colour put there by the constructor.
void CHeadlessApplicationContext::setPrefrenceInfo(const std::string& key, const QVariant& value)
{
    std::lock_guard guard(m_lock);
    m_preferences.insert(QString::fromStdString(key), value);
}

std::string CHeadlessApplicationContext::browseImageFile(const std::string& path, int flag, FOLSize size,
                                                         const std::string& tempFileName, bool isProjectLoading)
{
    // The error_code overload turns a failed lookup, such as an unreadable parent folder, into
    // "does not exist" instead of an exception. The remaining parameters have no influence on the
    // answer.
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec))
        return path;
    return {};
}

// Locked, unlike the atomic settings beside it, because a QColor has several fields that must be
// read together. Until one is set the colour is invalid.
QColor CHeadlessApplicationContext::albumOutlineColor() const
{
    std::lock_guard guard(m_lock);
    return m_albumOutlineColor;
}

void CHeadlessApplicationContext::setAlbumOutlineColor(const QColor& color)
{
    std::lock_guard guard(m_lock);
    m_albumOutlineColor = color;
}

// Compares addresses only and never dereferences the object, so null or an already destroyed
// object can be asked about.
bool CHeadlessApplicationContext::isSelected(const CPaintObj* object) const
{
    std::lock_guard guard(m_lock);
    return m_selected.count(object) != 0;
}

// Selecting twice or deselecting an unselected object changes nothing, since the set holds each
// address once.
void CHeadlessApplicationContext::setSelected(const CPaintObj* object, bool selected)
{
    std::lock_guard guard(m_lock);
    if (selected)
        m_selected.insert(object);
    else
        m_selected.erase(object);
}

// Rectangles are neither merged nor deduplicated, so the list grows until clearInvalidatedRects is
// called.
void CHeadlessApplicationContext::setNeedsDisplayInRect(const FOLRect& rect)
{
    std::lock_guard guard(m_lock);
    m_invalidated.push_back(rect);
}

std::vector<FOLRect> CHeadlessApplicationContext::invalidatedRects() const
{
    std::lock_guard guard(m_lock);
    return m_invalidated;
}

void CHeadlessApplicationContext::clearInvalidatedRects()
{
    std::lock_guard guard(m_lock);
    m_invalidated.clear();
}

void CHeadlessApplicationContext::onUpdateprjCatalog(const catalogdata_type& record)
{
    std::lock_guard guard(m_lock);
    m_catalogs.push_back(record);
}

// The index and path are recorded as given, without a check that such a page exists.
void CHeadlessApplicationContext::refreshStoryBoardPage(const std::string& path, int index, bool bMakeNewThumb)
{
    std::lock_guard guard(m_lock);
    m_storyBoardRefreshes.push_back({path, index, bMakeNewThumb});
}

std::vector<catalogdata_type> CHeadlessApplicationContext::updatedCatalogs() const
{
    std::lock_guard guard(m_lock);
    return m_catalogs;
}

std::vector<CHeadlessApplicationContext::StoryBoardRefresh> CHeadlessApplicationContext::storyBoardRefreshes() const
{
    std::lock_guard guard(m_lock);
    return m_storyBoardRefreshes;
}

// The last field is false here and true in the overload below; it tells a report with two null
// objects from a path report. The pointers are kept for identification and not owned.
void CHeadlessApplicationContext::updateFilListFromUndoManager(const CPaintObj* oldObj, const CPaintObj* newObj,
                                                               bool blDelete)
{
    std::lock_guard guard(m_lock);
    m_usedFileReports.push_back({oldObj, newObj, blDelete, {}, {}, false});
}

void CHeadlessApplicationContext::updateFilListFromUndoManager(const std::string& strAdd, const std::string& strRemove)
{
    std::lock_guard guard(m_lock);
    m_usedFileReports.push_back({nullptr, nullptr, false, strAdd, strRemove, true});
}

// The copied reports still hold the raw object pointers, so a caller may compare them but must
// know the object is alive before using it.
std::vector<CHeadlessApplicationContext::UsedFileReport> CHeadlessApplicationContext::usedFileReports() const
{
    std::lock_guard guard(m_lock);
    return m_usedFileReports;
}

void CHeadlessApplicationContext::clearUsedFileReports()
{
    std::lock_guard guard(m_lock);
    m_usedFileReports.clear();
}
