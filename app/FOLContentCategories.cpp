#include "FOLContentCategories.h"

#include "CAppInfo.h"

#include <QHash>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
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

// The folder's entries sorted by name, so that categories come in the same order on every
// machine; empty when it cannot be listed.
std::vector<Entry> listFolder(const std::string& folder)
{
    std::vector<Entry> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        entries.push_back({it->path().filename().string(), it->is_directory(typeError)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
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
    bool enter(const std::string& folder)
    {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        return m_entered.emplace(st.st_dev, st.st_ino).second;
    }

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
    std::set<std::pair<dev_t, ino_t>> m_entered;
};

void walk(Scan& scan, const std::string& folder, int kind)
{
    if (!scan.enter(folder))
        return;
    const std::vector<Entry> entries = listFolder(folder);
    for (const Entry& entry : entries) {
        if (!entry.isFolder || entry.name == "." || entry.name == "..")
            continue;
        const std::string child = folder + "/" + entry.name;
        // An empty sub-folder is still a category; only its own walk adds nothing.
        scan.insert(QString::fromStdString(entry.name), QString::fromStdString(child), QStringLiteral("*.*"));
        walk(scan, child, kind);
    }
}

} // namespace

void updateAllCategoriesForPath(CAppInfo& settings, const QString& path)
{
    if (path.isEmpty())
        return;
    const std::string folder = path.toStdString();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return;
    for (const Entry& entry : listFolder(folder)) {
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
    if (listFolder(folder).empty())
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
    walk(scan, folder, kind);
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
