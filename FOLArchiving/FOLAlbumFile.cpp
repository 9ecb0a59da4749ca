// The album file (".xlb"): the album model under AlbumManager and the chosen product
// under ConfigData.
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CApplicationContext.h"
#include "FOLNumberText.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"

#include <QDir>
#include <QFileInfo>

#include <tinyxml.h>

#include <climits>
#include <cmath>
#include <set>

namespace {

const char* const kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
const char* const kAlbumSchema = "file:///Library/Application%20Support/Folianto/Album.xsd";

// The result may be null: the album writer and readers below test it before use, and then write
// zeros or leave the application's state alone.
CApplicationContext* context()
{
    return CApplicationContext::shared();
}

TiXmlElement* addBool(TiXmlElement* parent, const char* name, bool value)
{
    TiXmlElement* element = FOLArchiver::addElement(parent, name);
    FOLArchiver::addBoolean(element, value);
    return element;
}

// A real read from a file, truncated toward zero into the int range.
int truncated(float value)
{
    // NaN must be caught here: it fails both comparisons below and would reach the cast, where
    // converting a value an int cannot hold is undefined. Infinities also become 0, not a limit of
    // the range.
    if (!std::isfinite(value))
        return 0;
    // INT_MAX has no exact float and rounds up to 2147483648, one more than an int holds, so the
    // test has to be >=. The next smaller float, 2147483520, still fits.
    if (value >= static_cast<float>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<float>(INT_MIN))
        return INT_MIN;
    // The cast drops the fraction, so 12.9 gives 12 and -3.7 gives -3.
    return static_cast<int>(value);
}

// The first element named name among the siblings after first (first itself excluded).
const TiXmlElement* after(const TiXmlElement* first, const char* name)
{
    return first ? first->NextSiblingElement(name) : nullptr;
}

// Calls set only when the element has text, so a missing or empty element leaves the album's
// present value as it is instead of turning it into 0 or an empty string.
template <typename Setter>
void ifTextAfter(const TiXmlElement* first, const char* name, Setter set)
{
    const QString text = FOLUnarchiver::textOf(after(first, name));
    if (!text.isEmpty())
        set(text);
}

// Where a favourite is: the path itself when it exists, else, for a path stored upper-cased
// (as albums used to keep favourites), the file whose path matches it ignoring case; the
// path unchanged otherwise, so that a file on a disk not mounted keeps its name and a file
// gone is not taken for another one that differs only in case.
QString favouriteOnDisk(const QString& stored)
{
    // One lower-case letter anywhere is enough to return the path unchanged: "/Photos/A.JPG"
    // differs from its upper-cased form, so it is not one of the old entries. Relative paths are
    // left alone too, because the walk below starts at the root.
    if (stored.isEmpty() || QFileInfo::exists(stored) || !QDir::isAbsolutePath(stored) || stored != stored.toUpper())
        return stored;
    // Rebuilds the path one component at a time from the root. With "Photos" and "a.jpg" on disk,
    // "/PHOTOS/A.JPG" becomes "/Photos" after the first pass and "/Photos/a.jpg" after the second.
    QString current = QStringLiteral("/");
    for (const QString& part : stored.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QDir folder(current);
        // An exact match wins, and the folder is listed only without one. This matters on a
        // case-sensitive disk where "PHOTOS" and "Photos" can both exist.
        QString name = folder.exists(part) ? part : QString();
        if (name.isEmpty()) {
            // Sorting by name makes the choice repeatable when several entries differ only in
            // case, since the first match is taken. Hidden and system entries are listed as well,
            // so a path that runs through one can still be matched.
            const QStringList entries = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                         QDir::Name);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    name = entry;
                    break;
                }
            }
        }
        // One component without a match gives back the whole stored path, never a half-corrected
        // one.
        if (name.isEmpty())
            return stored;
        current = folder.filePath(name);
    }
    return current;
}

} // namespace

// --- writing ------------------------------------------------------------------------------

void FOLArchiver::addGridline(TiXmlElement* element, const GridLine* line) const
{
    // Callers create the element before this check, so a null line still leaves an empty element.
    // The reader turns that into a default GridLine, which keeps the number and order of the
    // lines.
    if (!element || !line)
        return;
    addBool(element, "GridLock", line->getGridLineLock());
    addInt(element, "GridDirection", line->getGirddLine_Direction());
    addPoint(addElement(element, "StartPoint"), line->getGirddLine_Start_Point());
    addPoint(addElement(element, "EndPoint"), line->getGirddLine_End_Point());
    addRectangle(addElement(element, "GridRect"), line->getGirddLineRect());
}

void FOLArchiver::addActiveAlbumPage(TiXmlElement* pgDtls, const CActiveAlbumPage* page) const
{
    if (!pgDtls || !page)
        return;
    // The name has to come before ApplyAlbumMngrStngs: when a name element exists,
    // setActiveAlbumPage looks for that flag only among the siblings after it.
    addText(pgDtls, "AlbumPageName", page->getAlbumPageName());
    addBool(pgDtls, "ApplyAlbumMngrStngs", page->applyAlbumManagerSettings());
    TiXmlElement* lines = addElement(pgDtls, "ActivePageGridLines");
    for (int i = 0; i < page->getPageGridLinesCount(); ++i)
        addGridline(addElement(lines, "ActivePageGridLine"), page->getGridLineObject(i).get());
}

// Saves the album to its own file path together with the shared product choice; the overload below
// does the work for any product and path.
bool FOLArchiver::archiveAlbum(CAlbumManager& album)
{
    return archiveAlbum(album, CAlbumConfigData::sharedInstance(), album.get_LBM_FilePath());
}

bool FOLArchiver::archiveAlbum(CAlbumManager& album, CAlbumConfigData& chosen, const QString& file)
{
    // Every real of the album file has two decimals.
    const FOLArchiver w(2);
    // Nothing owns this tree until it is linked into the document near the end, so a return added
    // in between would have to delete root.
    auto* root = new TiXmlElement("Album");
    root->SetAttribute("xmlns:xsi", kSchemaInstance);
    root->SetAttribute("xsi:noNamespaceSchemaLocation", kAlbumSchema);
    // This must stay the first child of the root, ahead of ConfigData: unarchiveAlbum takes the
    // first child as the album manager without looking at its name.
    TiXmlElement* manager = addElement(root, "AlbumManager");

    addInt(manager, "UNICODE", 1);
    addText(manager, "Version", album.getVersion());

    // The page margins, never the cover's: the reader puts these back into the pages'.
    const CPageSettings& settings = album.getPageSettings();
    TiXmlElement* page = addElement(manager, "PageSetting");
    // DPI must be written first. The reader takes the first child of PageSetting as the DPI and
    // looks for the other values only among the elements after it, so anything put in front would
    // be read as the DPI.
    addInt(page, "DPI", album.getDPI());
    addInt(page, "Unit", album.getAlbumUnit());
    addInt(page, "Height", album.getAlbumHeight());
    addInt(page, "Width", album.getAlbumWidth());
    // Only the whole part of the original size is stored: 2480.9 is written as 2480, and NaN as 0.
    addInt(page, "OriginalWidth", truncated(album.getOriginalAlbumWidth()));
    addInt(page, "OriginalHeight", truncated(album.getOriginalAlbumHeight()));
    addInt(page, "LeftMargin", settings.getLeftMargin());
    addInt(page, "TopMargin", settings.getTopMargin());
    addInt(page, "OutlineSize", album.getAlbumOutlineWidth());
    addText(page, "PageDesc", album.getDescription());
    // Colours, page entries, grid lines and the product go through w, not through this object, so
    // that its two decimals apply to them.
    w.addColor(addElement(page, "OutlineColor"), album.getAlbumOutlineColor());

    TiXmlElement* project = addElement(manager, "ProjectSetting");
    // Name has to lead this element for the same reason as DPI above: the reader takes the first
    // child as the project name and finds the rest behind it.
    addText(project, "Name", album.getProjectName());
    addText(project, "Path", album.get_LBM_ParentPath());
    addBool(project, "FirstPagePos", album.getAlbumFirstPgPosition());
    addBool(project, "IsPanaromic", album.isPanaromic());
    addInt(project, "NoOfPages", album.noOfPages());
    addInt(project, "NoOfCopies", album.noOfCopies());
    addReal(project, "SpineWidth", album.spineWidth(), 2);
    addReal(project, "BindWidth", album.bindWidth(), 2);
    addBool(project, "HasCoverPage", album.hasCoverPage());
    addBool(project, "HasParentAlbums", album.hasParentAlbum());
    addInt(project, "CoverPageWidth", album.coverPageWidth());
    addInt(project, "CoverPageHeight", album.coverPageHeight());

    TiXmlElement* pages = addElement(manager, "ActiveAlbumPages");
    // The map key is written as Index. NoOfPhotoList below uses keys of the same kind, and the
    // reader joins the two lists through that number.
    for (const auto& [key, entry] : album.getActiveAlbumPages()) {
        TiXmlElement* albumPage = addElement(pages, "AlbumPage");
        addInt(albumPage, "Index", key);
        w.addActiveAlbumPage(addElement(albumPage, "PgDtls"), entry.get());
    }

    TiXmlElement* favourites = addElement(manager, "FavoritePhotoList");
    for (int i = 0; i < album.getNoFavPhotosInAlbum(); ++i)
        addText(favourites, "FavPhFileName", album.getAtOfFavFileName(i));
    TiXmlElement* files = addElement(manager, "FileList");
    for (const QString& path : album.getFileList())
        addText(files, "FileName", path);
    TiXmlElement* unique = addElement(manager, "UniquePhotoList");
    for (const QString& path : album.getUniquePhotoList())
        addText(unique, "UnqPhFileName", path);
    TiXmlElement* counts = addElement(manager, "NoOfPhotoList");
    for (const auto& [key, count] : album.getNoOfPhotos()) {
        TiXmlElement* entry = addElement(counts, "NoOfPhotos");
        addInt(entry, "Index", key);
        addInt(entry, "Count", count);
    }
    TiXmlElement* lines = addElement(manager, "AlbumGridLines");
    for (int i = 0; i < album.getAlbumGridLinesCount(); ++i)
        w.addGridline(addElement(lines, "AlbumGridLine"), album.getGridLineObject(i).get());
    // The flag picks the list: true stands for the templates here, false for the pages in the next
    // block. readAlbumLists passes the same values when it fills them.
    TiXmlElement* templates = addElement(manager, "TemplateList");
    for (int i = 0; i < album.getSizeForTemplateIndication(true); ++i)
        addText(templates, "TemplateFileName", album.getAtForTemplateIndication(true, i));
    TiXmlElement* pageList = addElement(manager, "PageList");
    for (int i = 0; i < album.getSizeForTemplateIndication(false); ++i)
        addText(pageList, "PageFileName", album.getAtForTemplateIndication(false, i));
    addInt(manager, "NoOfPhotosInAlbum", album.getNoOfPhotosUsedInAlbum());
    addInt(manager, "LastPageNo", album.getLastPageNo());
    // The page size belongs to the application and not to the album; without a context both
    // numbers are written as 0.
    const CApplicationContext* app = context();
    addInt(manager, "PageWidth", app ? app->albumSetupPageWidth() : 0);
    addInt(manager, "PageHeight", app ? app->albumSetupPageHeight() : 0);

    w.addConfigData(addElement(root, "ConfigData"), chosen);

    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    // LinkEndChild hands root to the document, which deletes the whole tree when it goes out of
    // scope. The declaration is linked before it because XML allows one only at the very start.
    document.LinkEndChild(root);
    m_lastError.clear();
    return FOLSaveXmlFile(document, file.toStdString(), {}, &m_lastError);
}

// --- reading ------------------------------------------------------------------------------

std::shared_ptr<GridLine> FOLUnarchiver::getGridLineFromElem(const TiXmlElement* element)
{
    if (!element)
        return nullptr;
    // Starts from a default GridLine and overwrites only the parts the element holds, so an
    // incomplete element still gives a usable line.
    auto line = std::make_shared<GridLine>();
    if (const TiXmlElement* lock = element->FirstChildElement("GridLock"))
        line->setGridLineLock(getBoolFromElement(lock));
    const QString direction = childText(element, "GridDirection");
    if (!direction.isEmpty())
        line->setGirddLine_Direction(FOLIntValue(direction));
    if (const TiXmlElement* start = element->FirstChildElement("StartPoint"))
        line->setGirddLine_Start_Point(getPointFromElement(start));
    if (const TiXmlElement* end = element->FirstChildElement("EndPoint"))
        line->setGirddLine_End_Point(getPointFromElement(end));
    if (const TiXmlElement* rect = element->FirstChildElement("GridRect"))
        line->setGirddLineRect(getRectFromElem(rect));
    return line;
}

// Works in two passes: the entries are collected and sorted by stored index, then handed to the
// album under consecutive keys. It also fills m_pageKeys, from stored index to new key, which
// readAlbumLists needs to place the photo counts.
void FOLUnarchiver::setActiveAlbumPage(const TiXmlElement* activeAlbumPages, CAlbumManager& album)
{
    // Cleared before the null check, so that a file without page entries does not leave the keys
    // of an earlier read behind.
    m_pageKeys.clear();
    m_refusedPageNames.clear();
    if (!activeAlbumPages)
        return;
    struct Entry {
        int index;
        std::shared_ptr<CActiveAlbumPage> page;
    };
    std::map<int, std::shared_ptr<CActiveAlbumPage>> byIndex;
    std::vector<Entry> duplicates;
    for (const TiXmlElement* e = activeAlbumPages->FirstChildElement("AlbumPage"); e;
         e = e->NextSiblingElement("AlbumPage")) {
        const QString indexText = childText(e, "Index");
        const TiXmlElement* details = e->FirstChildElement("PgDtls");
        // An entry without an index or details is skipped, and no problem is recorded for it.
        if (indexText.isEmpty() || !details)
            continue;
        const int index = FOLIntValue(indexText);
        auto page = std::make_shared<CActiveAlbumPage>();
        const TiXmlElement* name = details->FirstChildElement("AlbumPageName");
        const QString pageName = textOf(name);
        if (!pageName.isEmpty()) {
            // A refused page is dropped whole and leaves a gap in the indices. If page 1 of 0, 1
            // and 2 is refused, the page stored as 2 gets key 1 in an album that had no pages.
            if (!CAlbumManager::isSafeFileName(pageName)) {
                m_problems << QStringLiteral("The page name \"%1\" names a file outside the album's folder; "
                                             "the page entry %2 was not read.")
                                  .arg(pageName)
                                  .arg(index);
                m_refusedPageNames << pageName;
                continue;
            }
            page->setAlbumPageName(pageName);
        }
        const TiXmlElement* apply =
            name ? name->NextSiblingElement("ApplyAlbumMngrStngs") : details->FirstChildElement("ApplyAlbumMngrStngs");
        if (apply)
            page->setApplyAlbumManagerSettings(getBoolFromElement(apply));
        if (const TiXmlElement* lines = details->FirstChildElement("ActivePageGridLines")) {
            for (const TiXmlElement* l = lines->FirstChildElement("ActivePageGridLine"); l;
                 l = l->NextSiblingElement("ActivePageGridLine"))
                page->addActivePageGridLine(getGridLineFromElem(l));
        }
        // emplace does not replace: the first page with an index keeps it, and for a later one the
        // iterator points at that first page, whose name the message needs.
        const auto [it, inserted] = byIndex.emplace(index, page);
        if (!inserted) {
            m_problems << QStringLiteral("The page entries \"%1\" and \"%2\" share the index %3; "
                                         "\"%2\" was kept as the last page.")
                              .arg(it->second->getAlbumPageName(), page->getAlbumPageName())
                              .arg(index);
            // Duplicates wait here and go behind all other pages. They get no entry in m_pageKeys,
            // so a photo count stored under the shared index goes to the first page that had it.
            duplicates.push_back({index, page});
        }
    }
    // The album model keys its pages 0..n-1; stored indices keep their order.
    int key = album.getNoOfAlbumPages();
    bool renumbered = false;
    // For an album without pages and stored indices 2, 5 and 5, the loop gives keys 0 and 1 and
    // maps 2 to 0 and 5 to 1; the second 5 then gets key 2. A duplicate alone does not count as
    // renumbering: 0, 1 and 1 report only the shared index.
    for (const auto& [index, page] : byIndex) {
        renumbered = renumbered || index != key;
        m_pageKeys[index] = key;
        album.setActiveAlbumPageAt(key++, page, 0);
    }
    for (const Entry& entry : duplicates)
        album.setActiveAlbumPageAt(key++, entry.page, 0);
    if (renumbered)
        m_problems << QStringLiteral("The page entries were renumbered: their indices were not 0 to %1.")
                          .arg(static_cast<int>(byIndex.size()) - 1);
}

// Fills the album from the manager element; folder is where the opened file lies. Values the file
// lacks keep what the album already has.
void FOLUnarchiver::readAlbumManager(const TiXmlElement* manager, CAlbumManager& album, const QString& folder)
{
    const QString version = childText(manager, "Version");
    if (!version.isEmpty())
        album.setVersion(version);

    // The first child is the DPI whatever its name; the rest are found after it by name.
    const TiXmlElement* pageSetting = manager->FirstChildElement("PageSetting");
    if (const TiXmlElement* first = pageSetting ? pageSetting->FirstChildElement() : nullptr) {
        const QString dpi = textOf(first);
        if (!dpi.isEmpty())
            album.setDPI(FOLIntValue(dpi));
        ifTextAfter(first, "Unit", [&](const QString& t) { album.setAlbumUnit(FOLIntValue(t)); });
        ifTextAfter(first, "Height", [&](const QString& t) { album.setAlbumHeight(FOLIntValue(t)); });
        ifTextAfter(first, "Width", [&](const QString& t) { album.setAlbumWidth(FOLIntValue(t)); });
        ifTextAfter(first, "OriginalWidth", [&](const QString& t) { album.setOriginalAlbumWidth(FOLFloatValue(t)); });
        ifTextAfter(first, "OriginalHeight", [&](const QString& t) { album.setOriginalAlbumHeight(FOLFloatValue(t)); });
        // Read as a real and then cut, so a margin stored as "12.7" gives 12.
        ifTextAfter(first, "LeftMargin", [&](const QString& t) { album.setAlbumLeftMargin(truncated(FOLFloatValue(t))); });
        ifTextAfter(first, "TopMargin", [&](const QString& t) { album.setAlbumTopMargin(FOLIntValue(t)); });
        ifTextAfter(first, "OutlineSize", [&](const QString& t) { album.setAlbumOutlineWidth(FOLIntValue(t)); });
        ifTextAfter(first, "PageDesc", [&](const QString& t) { album.setDescription(t); });
        if (const TiXmlElement* color = after(first, "OutlineColor"))
            album.setAlbumOutlineColor(getColorFromElement(color));
    }

    const TiXmlElement* projectSetting = manager->FirstChildElement("ProjectSetting");
    if (const TiXmlElement* first = projectSetting ? projectSetting->FirstChildElement() : nullptr) {
        const QString name = textOf(first);
        if (!name.isEmpty()) {
            // The project name names the page folder and the album file.
            if (CAlbumManager::isSafeFileName(name))
                album.setProjName(name);
            else
                m_problems << QStringLiteral("The project name \"%1\" names a file outside the album's folder; "
                                             "it was not read.")
                                  .arg(name);
        }
        const QString path = textOf(after(first, "Path"));
        // The stored path is kept only when it names the folder the file was opened from, apart
        // from case. An album moved from "/Old/Trip" to "/New/Trip" therefore works in
        // "/New/Trip", whatever its file says.
        if (!path.isEmpty())
            album.setProjPath(path.compare(folder, Qt::CaseInsensitive) == 0 ? path : folder);
        if (const TiXmlElement* e = after(first, "FirstPagePos"))
            album.setAlbumFirstPgPosition(getBoolFromElement(e));
        if (const TiXmlElement* e = after(first, "IsPanaromic"))
            album.setIsPanaromic(getBoolFromElement(e));
        ifTextAfter(first, "NoOfPages", [&](const QString& t) { album.setNoOfPages(FOLIntValue(t)); });
        ifTextAfter(first, "NoOfCopies", [&](const QString& t) { album.setNoOfCopies(FOLIntValue(t)); });
        ifTextAfter(first, "SpineWidth", [&](const QString& t) { album.setSpineWidth(FOLFloatValue(t)); });
        ifTextAfter(first, "BindWidth", [&](const QString& t) { album.setBindWidth(FOLFloatValue(t)); });
        if (const TiXmlElement* e = after(first, "HasCoverPage"))
            album.setHasCoverPage(getBoolFromElement(e));
        if (const TiXmlElement* e = after(first, "HasParentAlbums"))
            album.setHasParentAlbums(getBoolFromElement(e));
        ifTextAfter(first, "CoverPageWidth", [&](const QString& t) { album.setCoverPageWidth(FOLIntValue(t)); });
        ifTextAfter(first, "CoverPageHeight", [&](const QString& t) { album.setCoverPageHeight(FOLIntValue(t)); });
    }

    // An album without a folder of its own would put its pages at the root.
    if (album.get_LBM_ParentPath().isEmpty())
        album.setProjPath(folder);

    // The pages must be read before the lists, because the photo counts are placed through the
    // keys this call records.
    setActiveAlbumPage(manager->FirstChildElement("ActiveAlbumPages"), album);
    readAlbumLists(manager, album);

    const QString photos = childText(manager, "NoOfPhotosInAlbum");
    if (!photos.isEmpty())
        album.setNoOfPhotos(FOLIntValue(photos));
    const QString last = childText(manager, "LastPageNo");
    if (!last.isEmpty())
        album.setLastPageNo(FOLIntValue(last));

    CApplicationContext* app = context();
    // While pages are being imported, the application keeps its page size and the one in this file
    // is ignored.
    if (app && !app->isImportingPages()) {
        const QString width = childText(manager, "PageWidth");
        const QString height = childText(manager, "PageHeight");
        // One call sets both sizes, so a size missing from the file is filled in with the current
        // one.
        app->setAlbumSetupPageSize(width.isEmpty() ? app->albumSetupPageWidth() : FOLIntValue(width),
                                   height.isEmpty() ? app->albumSetupPageHeight() : FOLIntValue(height));
    }
}

// A list element that is present replaces the album's list, even when it is empty; one that is
// absent leaves the list untouched. The photo counts differ: they are set one by one and nothing
// is cleared first.
void FOLUnarchiver::readAlbumLists(const TiXmlElement* manager, CAlbumManager& album)
{
    const auto eachText = [](const TiXmlElement* list, const char* item, auto take) {
        for (const TiXmlElement* e = list->FirstChildElement(item); e; e = e->NextSiblingElement(item)) {
            const QString text = textOf(e);
            if (!text.isEmpty())
                take(text);
        }
    };
    if (const TiXmlElement* list = manager->FirstChildElement("FileList")) {
        album.clearFileList();
        QStringList files;
        // Paths in the file list are upper-cased on the way in; the favourites and unique photos
        // below are handed over without that step.
        eachText(list, "FileName", [&](const QString& t) { files << FOLStoredFilePath(t).toUpper(); });
        for (const QString& file : files)
            album.addToFileList(file, false);
    }
    if (const TiXmlElement* list = manager->FirstChildElement("FavoritePhotoList")) {
        // The model puts a new favourite in front; handing them over last first keeps
        // the file's order, which a save and a load must not reverse.
        album.clearFavPhotoList();
        QStringList favourites;
        eachText(list, "FavPhFileName", [&](const QString& t) {
            const QString favourite = favouriteOnDisk(FOLStoredFilePath(t));
            // Compared after the lookup on disk, because "/PHOTOS/A.JPG" and "/Photos/a.jpg" can
            // turn out to be the same file. The first one keeps its place in the order.
            if (!favourites.contains(favourite))
                favourites << favourite;
        });
        for (auto it = favourites.crbegin(); it != favourites.crend(); ++it)
            album.addFileToFavPhotoList(*it);
    }
    if (const TiXmlElement* list = manager->FirstChildElement("UniquePhotoList")) {
        album.clearUniquePhotoList();
        eachText(list, "UnqPhFileName", [&](const QString& t) { album.appendUniquePhoto(FOLStoredFilePath(t)); });
    }
    if (const TiXmlElement* list = manager->FirstChildElement("NoOfPhotoList")) {
        // Every page entry keeps a count (0 unless the file has one under its index).
        for (const TiXmlElement* e = list->FirstChildElement("NoOfPhotos"); e; e = e->NextSiblingElement("NoOfPhotos")) {
            const QString index = childText(e, "Index");
            const QString count = childText(e, "Count");
            if (index.isEmpty() || count.isEmpty())
                continue;
            // The count's index is the stored one, so it is translated to the page's new key. A
            // count for a page that was refused or never listed finds no key and is dropped.
            const auto key = m_pageKeys.find(FOLIntValue(index));
            if (key != m_pageKeys.end())
                album.setNoOfPhotosAt(key->second, FOLIntValue(count));
        }
    }
    if (const TiXmlElement* list = manager->FirstChildElement("AlbumGridLines")) {
        album.clearAlbumGridLines();
        for (const TiXmlElement* e = list->FirstChildElement("AlbumGridLine"); e; e = e->NextSiblingElement("AlbumGridLine"))
            album.addAlbumGridLine(getGridLineFromElem(e));
    }
    if (const TiXmlElement* list = manager->FirstChildElement("TemplateList")) {
        album.clearTemplateList();
        eachText(list, "TemplateFileName", [&](const QString& t) { album.addTailForTemplateIndication(true, t); });
    }
    if (const TiXmlElement* list = manager->FirstChildElement("PageList")) {
        album.clearPageList();
        eachText(list, "PageFileName", [&](const QString& t) { album.addTailForTemplateIndication(false, t); });
    }
}

std::unique_ptr<CAlbumManager> FOLUnarchiver::unarchiveAlbum(const QString& file)
{
    return unarchiveAlbum(file, &CAlbumConfigData::sharedInstance());
}

// Returns null only when the file cannot be loaded or has no root element, with the reason in
// m_lastError. Lesser troubles go to m_problems and the album is still returned. A null chosen
// skips the product.
std::unique_ptr<CAlbumManager> FOLUnarchiver::unarchiveAlbum(const QString& file, CAlbumConfigData* chosen)
{
    // The results of the last read are dropped first, so one unarchiver can read several files
    // without mixing their messages or page keys.
    m_lastError.clear();
    m_problems.clear();
    m_refusedPageNames.clear();
    m_pageKeys.clear();
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, file.toStdString(), false, &m_lastError))
        return nullptr;
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        m_lastError = file.toStdString() + ": no root element";
        return nullptr;
    }
    // The product first, before the album exists, as album setup expects.
    if (chosen) {
        const TiXmlElement* configData = root->FirstChildElement("ConfigData");
        const CApplicationContext* app = context();
        // In parent album mode the product goes through setBackUpConfigData instead of the usual
        // setter; both fill the same chosen object.
        if (app && app->isParentAlbumMode())
            setBackUpConfigData(configData, *chosen);
        else
            setConfigData(configData, *chosen);
    }
    auto album = std::make_unique<CAlbumManager>();
    if (const TiXmlElement* manager = root->FirstChildElement())
        readAlbumManager(manager, *album, QFileInfo(file).path());
    // Set last, so that the flag ends up false whatever the setters called during reading did to
    // it.
    album->setAlbumFileBehind(false);
    return album;
}
