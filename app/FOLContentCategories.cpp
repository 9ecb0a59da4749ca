#include "FOLContentCategories.h"

#include "CAppInfo.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace FOLContentCategories {

namespace {

struct ContentFolder {
    const char* name;
    int kind;
    bool createSelf;
};

const ContentFolder kContentFolders[] = {
    {"Projects", CAppInfo::kProjects, false}, {"Backgrounds", CAppInfo::kBackgrounds, false},
    {"Photos", CAppInfo::kPhotos, true},       {"Masks", CAppInfo::kMasks, false},
    {"Borders", CAppInfo::kBorders, false},    {"Brushes", CAppInfo::kClipArt, false},
    {"Texture", CAppInfo::kTextures, true},    {"SlideShow", CAppInfo::kSlideShows, false},
};

struct Entry {
    std::string name;
    bool isFolder;
};

// A folder's identity, so that a folder met twice (through a link) is entered once.
using FolderId = std::pair<dev_t, ino_t>;

// The folder's entries sorted by name, so that categories come in the same order on every
// machine, and the folder's identity. False when it cannot be listed. The folder is read
// through one descriptor: its identity and the type of a linked entry come from it
// without looking the path up again.
bool listFolder(const std::string& folder, std::vector<Entry>& entries, FolderId* id = nullptr)
{
    entries.clear();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (id)
        *id = {st.st_dev, st.st_ino};
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat target {};
            isFolder = ::fstatat(::dirfd(dir), name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        }
        entries.push_back({name, isFolder});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
}

// One content folder's walk: the group it fills, the names the group holds with their
// folders (so that a new name is appended without walking the whole group), and the
// folders entered so far.
class Scan {
public:
    Scan(CCategoryInfoGrp* group) : m_group(group)
    {
        if (m_group)
            for (const auto& info : m_group->list())
                m_names[key(info->m_szName)].push_back(info->m_szPath);
    }

    // Enters a folder once: false for a folder met before (a link loop or a second link).
    bool enter(const FolderId& id) { return m_entered.insert(id).second; }

    // The group's validated insertion; a name the group does not hold yet is appended
    // directly, which is what the validation would decide for a folder just listed.
    void insert(const QString& name, const QString& path, const QString& filter)
    {
        if (!m_group)
            return;
        const QString k = key(name);
        auto found = m_names.find(k);
        if (found == m_names.end()) {
            m_group->insertCatInfo(std::make_shared<CCategoryInfo>(name, path, filter));
            m_names[k].push_back(path);
            return;
        }
        if (found->front() == path)
            return;  // the first category of this name already holds this folder
        const int before = m_group->count();
        m_group->insertCatInfo(name, path, filter, true, false);
        if (m_group->count() > before) {
            const auto& added = m_group->list().back();
            m_names[key(added->m_szName)].push_back(added->m_szPath);
        }
    }

private:
    static QString key(const QString& name) { return name.toCaseFolded(); }

    CCategoryInfoGrp* m_group;
    QHash<QString, QStringList> m_names;
    std::set<FolderId> m_entered;
};

void walk(Scan& scan, const std::string& folder)
{
    std::vector<Entry> entries;
    FolderId id;
    if (!listFolder(folder, entries, &id) || !scan.enter(id))
        return;
    for (const Entry& entry : entries) {
        if (!entry.isFolder)
            continue;
        const std::string child = folder + "/" + entry.name;
        // An empty sub-folder is still a category; only its own walk adds nothing.
        scan.insert(QString::fromStdString(entry.name), QString::fromStdString(child), QStringLiteral("*.*"));
        walk(scan, child);
    }
}

} // namespace

void updateAllCategoriesForPath(CAppInfo& settings, const QString& path)
{
    if (path.isEmpty())
        return;
    const std::string folder = path.toStdString();
    std::vector<Entry> entries;
    if (!listFolder(folder, entries))
        return;
    for (const Entry& entry : entries) {
        if (!entry.isFolder)
            continue;
        const QString name = QString::fromStdString(entry.name);
        for (const ContentFolder& content : kContentFolders) {
            if (name.compare(QLatin1String(content.name), Qt::CaseInsensitive) == 0) {
                createEntries(settings, QString::fromStdString(folder + "/" + entry.name),
                              QLatin1String(content.name), content.kind, content.createSelf);
                break;
            }
        }
    }
}

void createEntries(CAppInfo& settings, const QString& path, const QString& type, int kind, bool createSelf)
{
    const std::string folder = path.toStdString();
    std::vector<Entry> entries;
    if (!listFolder(folder, entries) || entries.empty())
        return;  // an empty content folder adds nothing
    CCategoryInfoGrp* group = settings.getCategoryGrp(kind);
    const bool projects = type.compare(QLatin1String("Projects"), Qt::CaseInsensitive) == 0;
    if (group && (createSelf || projects))
        group->insertCatInfo(type, path, kind == CAppInfo::kProjects ? QStringLiteral(".xlb") : QStringLiteral("*.*"),
                             true, false);
    if (kind == CAppInfo::kSlideShows) {
        if (group)
            group->insertCatInfo(type, path, QStringLiteral("*.app"), false, true);
        return;
    }
    if (projects)
        return;
    Scan scan(group);
    walk(scan, folder);
}

void updatePresets(CAppInfo& settings, int n)
{
    if (n != 1)
        return;
    struct Preset {
        const char* description;
        long width;
        long height;
    };
    const Preset presets[] = {
        {"10.00 X 10.00 (300) - Inches", 3000, 3000},
        {"10.00 X 12.00 (300) - Inches", 3000, 3600},
        {"10.00 X 13.00 (300) - Inches", 3000, 3900},
        {"18.00 X 12.00 (300) - Inches", 5400, 3600},
    };
    CAlbumPgInfoGrp& list = settings.albumPgsGrp();
    for (const Preset& p : presets) {
        const QString description = QLatin1String(p.description);
        if (!list.isDuplicatePgInfo(description, -1))
            list.insertPgInfo(std::make_shared<CAlbumPgInfo>(description, p.width, p.height, 300, 1, 90, 90));
    }
}

} // namespace FOLContentCategories
