/*
 * Manages one open album: its pages by index, the photo count for each page, the files and
 * favourites it uses, its template assignments and its grid lines. Pages enter through
 * addActiveDoc or setActiveAlbumPageAt, may lose and regain their documents through removeDocument
 * and setActiveAlbumPage, and leave through removePageEntry. Photo counts live in a second map
 * under the same keys, so adding or removing a page must touch both. Page names serve as file
 * names below the project folder. The coder methods store the version, settings and counters in a
 * fixed field order, and reading replaces them only when every field was read.
 */
#include "CAlbumManager.h"

#include "CApplicationContext.h"
#include "FOLArchiver.h"
#include "FOLStringTable.h"
#include "insertOperations.h"

#include <algorithm>

namespace {

void encodeText(FOLArchiveWriter& coder, const QString& text)
{
    // Null is written as nil and an empty string as text, so decodeText can give back the same
    // distinction.
    if (text.isNull())
        coder.encodeNil();
    else
        coder.encodeString(text.toStdString());
}

bool decodeText(FOLArchiveReader& coder, QString& text)
{
    // The next type must be checked first, because nil and text are read by different calls. On a
    // failed string read the caller's text stays unchanged.
    if (coder.nextType() == FOLArchiveType::Nil) {
        text = QString();
        return coder.decodeNil();
    }
    std::string value;
    if (!coder.decodeString(value))
        return false;
    text = QString::fromStdString(value);
    return true;
}

template <typename List>
std::shared_ptr<GridLine> lineAt(const List& lines, int index)
{
    if (index < 0 || index >= static_cast<int>(lines.size()))
        return nullptr;
    return lines[static_cast<size_t>(index)];
}

template <typename List>
std::shared_ptr<GridLine> lineFromPoint(const List& lines, FOLPoint point)
{
    // The first hit in list order wins where lines overlap. Entries are dereferenced unchecked,
    // which is why the add methods refuse null lines.
    for (const auto& line : lines) {
        if (line->hits(point))
            return line;
    }
    return nullptr;
}

} // namespace

// Path, name and flag must keep this order, since initWithCoder reads them by position.
void CProjectSettings::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    encodeText(coder, m_szProjPath);
    encodeText(coder, m_szProjName);
    coder.encodeBool(m_bFirstPgPos);
    coder.endObject();
}

bool CProjectSettings::initWithCoder(FOLArchiveReader& coder)
{
    if (!coder.beginObject())
        return false;
    // Read into locals first, so a damaged record leaves the current settings whole.
    QString path, name;
    bool right = false;
    const bool ok = decodeText(coder, path) && decodeText(coder, name) && coder.decodeBool(right);
    // endObject stands first so that it runs even after a failed field; with the tests swapped,
    // the short circuit would skip it.
    if (!coder.endObject() || !ok)
        return false;
    m_szProjPath = path;
    m_szProjName = name;
    m_bFirstPgPos = right;
    return true;
}

void CActiveAlbumPage::addActivePageGridLine(std::shared_ptr<GridLine> line)
{
    if (line)
        m_arrActivePageGridLines.push_back(std::move(line));
}

void CActiveAlbumPage::removePageGridLine(const GridLine* line)
{
    // Matches by address, not by content: an equal line held in another object is not removed.
    const auto it = std::find_if(m_arrActivePageGridLines.begin(), m_arrActivePageGridLines.end(),
                                 [line](const auto& entry) { return entry.get() == line; });
    if (it == m_arrActivePageGridLines.end())
        return;
    // The active line is a bare pointer that owns nothing. It has to be cleared before the erase,
    // which may destroy the line and leave it dangling.
    if (m_pCurrentActiveGridLine == it->get())
        m_pCurrentActiveGridLine = nullptr;
    m_arrActivePageGridLines.erase(it);
}

void CActiveAlbumPage::removePageGridLineIndex(int index)
{
    // The shared pointer keeps the line alive until the removal has finished.
    if (const auto line = getGridLineObject(index))
        removePageGridLine(line.get());
}

std::shared_ptr<GridLine> CActiveAlbumPage::getGridLineObject(int index) const
{
    return lineAt(m_arrActivePageGridLines, index);
}

std::shared_ptr<GridLine> CActiveAlbumPage::getGridLineFromPoint(FOLPoint point) const
{
    return lineFromPoint(m_arrActivePageGridLines, point);
}

void CActiveAlbumPage::drawPageGridLines(QPainter* painter, const FOLRect& bounds, float zoomScale, bool gridShown)
{
    // The last two arguments mark the active line and an album-wide line; drawAlbumGridLines
    // passes false and true instead.
    for (const auto& line : m_arrActivePageGridLines)
        line->Draw(painter, bounds, zoomScale, gridShown, line.get() == m_pCurrentActiveGridLine, false);
}

CAlbumManager::CAlbumManager() = default;

std::shared_ptr<CActiveAlbumPage> CAlbumManager::getActiveAlbumPage(int index) const
{
    // Uses find because operator[] would add an empty entry for an unknown index. Callers must
    // expect null.
    const auto it = m_arrActiveAlbumPages.find(index);
    return it == m_arrActiveAlbumPages.end() ? nullptr : it->second;
}

CAlbumPageDoc* CAlbumManager::getDocPtr(int index) const
{
    const auto page = getActiveAlbumPage(index);
    // Null has two meanings here: no page at that index, or a page whose document isn't loaded.
    return page ? page->m_ptrDoc() : nullptr;
}

QString CAlbumManager::getPageNameFromLst(int index) const
{
    const auto page = getActiveAlbumPage(index);
    return page ? page->getAlbumPageName() : QString();
}

int CAlbumManager::getIndex(const CAlbumPageDoc* doc) const
{
    // Pages without a document hold null too, so a null argument would otherwise match the first
    // of them.
    if (!doc)
        return -1;
    for (const auto& [key, page] : m_arrActiveAlbumPages) {
        if (page->m_ptrDoc() == doc)
            return key;
    }
    return -1;
}

int CAlbumManager::getOpenDocumentCount() const
{
    return static_cast<int>(std::count_if(m_arrActiveAlbumPages.begin(), m_arrActiveAlbumPages.end(),
                                          [](const auto& entry) { return entry.second->m_ptrDoc() != nullptr; }));
}

// Inserts a new page at the index; an index equal to the page count appends. The document may be
// null, in which case the page is still created and named, with a photo count of 0.
void CAlbumManager::addActiveDoc(CAlbumPageDoc* doc, int index)
{
    if (index < 0 || index > getNoOfAlbumPages())
        return;
    auto page = std::make_shared<CActiveAlbumPage>();
    page->setIsNew(true);
    page->setDoc(doc);
    // The name comes from a running counter and not from the position: with the counter at 4, a
    // page inserted at index 0 is still numbered 005. As the name is also the file name, taking it
    // from the position could repeat one in use.
    page->setAlbumPageName(getPageName(m_iLastPageNo));
    insertAt(m_arrActiveAlbumPages, index, page);
    // The index is clamped because the count map may be shorter than the page map, and inserting
    // beyond its end would leave a gap in the keys.
    insertAt(m_nNoOfPhotosLst, std::min(index, static_cast<int>(m_nNoOfPhotosLst.size())), doc ? doc->getNoOfPhotos() : 0);
    if (doc)
        doc->setFileTitle(page->getAlbumPageName());
    ++m_iLastPageNo;
}

// Attaches a document to a page that already exists, keeps the page's name and marks it as not
// new. It never creates a page.
void CAlbumManager::setActiveAlbumPage(CAlbumPageDoc* doc, int index)
{
    const auto page = getActiveAlbumPage(index);
    if (!page)
        return;
    page->setIsNew(false);
    page->setDoc(doc);
    m_nNoOfPhotosLst[index] = doc ? doc->getNoOfPhotos() : 0;
    if (doc)
        doc->setFileTitle(page->getAlbumPageName());
}

void CAlbumManager::setActiveAlbumPageAt(int index, std::shared_ptr<CActiveAlbumPage> page, int photoCount)
{
    if (index < 0 || !page)
        return;
    // Overwrites or creates the entry without shifting others, unlike addActiveDoc, and sets the
    // count under the same key.
    m_arrActiveAlbumPages[index] = std::move(page);
    m_nNoOfPhotosLst[index] = photoCount;
}

void CAlbumManager::setNoOfPhotosAt(int index, int count)
{
    // Without this test operator[] would create a count that has no page.
    if (getActiveAlbumPage(index))
        m_nNoOfPhotosLst[index] = count;
}

bool CAlbumManager::removePageEntry(int index)
{
    // When there is no page to remove, the counts must stay untouched, hence the early return.
    if (!removeAt(m_arrActiveAlbumPages, index))
        return false;
    // The photo counts have the page map's keys; a missing count reads 0.
    if (static_cast<int>(m_nNoOfPhotosLst.size()) > index)
        removeAt(m_nNoOfPhotosLst, index);
    return true;
}

QString CAlbumManager::get_LBM_FilePath() const
{
    // The album file lies beside the page folder: parent "/a" and project "Trip" give
    // "/a/Trip.xlb" and the folder "/a/Trip". Passing the parts in one arg call keeps a "%1"
    // inside a name from being replaced.
    return QStringLiteral("%1/%2%3").arg(get_LBM_ParentPath(), getProjectName(), QStringLiteral(".xlb"));
}

QString CAlbumManager::getPageFolder() const
{
    return QStringLiteral("%1/%2").arg(get_LBM_ParentPath(), getProjectName());
}

QString CAlbumManager::getPagePath(int index, const QString& extension) const
{
    const auto page = getActiveAlbumPage(index);
    if (!page)
        return QString();
    return getPageFolder() + QLatin1Char('/') + page->getAlbumPageName() + extension;
}

QString CAlbumManager::getAbsolutePathOfPage(int index) const
{
    return getPagePath(index, QStringLiteral(".xpg"));
}

bool CAlbumManager::isSafeFileName(const QString& name)
{
    // Both separators are refused on every platform, and ".." anywhere in the name, so "a..b" is
    // turned down as well.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."))
        && !name.contains(QChar(0));
}

void CAlbumManager::removeDocument(int index)
{
    const auto page = getActiveAlbumPage(index);
    if (!page || !page->m_ptrDoc())
        return;
    // The contents are cleared while the page still points at the document. The page entry, its
    // name and its count remain, so setActiveAlbumPage can attach a document again later.
    page->m_ptrDoc()->clearDocData();
    page->setDoc(nullptr);
}

void CAlbumManager::swapDocument(int source, int destination, bool swap)
{
    // Both indexes are checked first because operator[] below would add empty pages for unknown
    // keys.
    if (!isValidIdx(source) || !isValidIdx(destination))
        return;
    if (swap)
        std::swap(m_arrActiveAlbumPages[source], m_arrActiveAlbumPages[destination]);
    else
        insertAtChangeKeyTillIndex(m_arrActiveAlbumPages, destination, source);
}

void CAlbumManager::setActivePg(int index, bool isNew)
{
    if (const auto page = getActiveAlbumPage(index))
        page->setIsNew(isNew);
}

QString CAlbumManager::getPageIndex(int k)
{
    // Turns a zero-based index into a number of at least three digits: 0 gives "001" and 999 gives
    // "1000". Widening before the addition keeps the largest int from overflowing.
    return QStringLiteral("%1").arg(static_cast<long long>(k) + 1, 3, 10, QLatin1Char('0'));
}

QString CAlbumManager::getPageName(int k)
{
    return QString::fromStdString(FOLLocalizedString("IDS_PAGE")) + getPageIndex(k);
}

// Names what is shown at position n. Single-page albums show one page per position, shifted by one
// after a cover. Panoramic albums show two pages per position, except for a cover and pages
// standing alone.
QString CAlbumManager::getPageNameForDisplay(int n) const
{
    const auto L = [](int k) { return getPageName(k); };
    const auto pair = [&L](int a, int b) { return QStringLiteral("%1 - %2").arg(L(a), L(b)); };
    const bool cover = hasCoverPage();
    // The album's own layout, whichever album is current in the application.
    const bool right = isFirstPagePosInRight();
    if (n < 0)
        return QString();
    if (!isPanaromic()) {
        if (cover)
            return n == 0 ? QStringLiteral("Cover") : L(n - 1);
        return L(n);
    }
    // With 6 pages, a cover and the first page on the right, total is 3 + 1 + 1 = 5: the cover,
    // 001, 002 - 003, 004 - 005 and 006.
    const int total = noOfPages() / 2 + (right ? 1 : 0) + (cover ? 1 : 0);
    if (n >= total)
        return QString();
    if (cover) {
        if (n == 0)
            return QStringLiteral("Cover");
        if (right) {
            if (n == 1)
                return L(0);
            // The last position holds a single page: for n = 4 of 5, index 2 * 4 - 3 = 5 is page
            // 006.
            if (n == total - 1)
                return L(2 * n - 3);
            return pair(2 * n - 3, 2 * n - 2);
        }
        // With a cover and no lone first page, pairs start at once: n = 1 gives indexes 0 and 1,
        // shown as 001 - 002.
        return pair(2 * n - 2, 2 * n - 1);
    }
    // Without a cover, a right-hand start and 6 pages give 4 positions: 001, 002 - 003, 004 - 005
    // and 006.
    if (n == 0)
        return L(0);
    if (n == total - 1)
        return L(2 * n - 1);
    return pair(2 * n - 1, 2 * n);
}

void CAlbumManager::addToFileList(const QString& path, bool isPhoto)
{
    // Paths are upper-cased so that later lookups ignore case; removal and isFileUsedInAlbum must
    // do the same.
    const QString upper = path.toUpper();
    if (isPhoto && !m_arrUniquePhotoList.contains(upper))
        m_arrUniquePhotoList.append(upper);
    // Added once per use, so repeats act as a use count, while the unique list holds a photo once.
    m_arrFileList.append(upper);
}

void CAlbumManager::removeFromFileList(const QString& path, bool isPhoto)
{
    const QString upper = path.toUpper();
    // Drops one use only. A photo placed twice is still listed after the first removal and leaves
    // the unique list after the second.
    m_arrFileList.removeOne(upper);
    if (isPhoto && !m_arrFileList.contains(upper))
        m_arrUniquePhotoList.removeAll(upper);
}

bool CAlbumManager::isFileUsedInAlbum(const QString& path) const
{
    return m_arrFileList.contains(path.toUpper());
}

// Favourites are handed out as paths to place, so they keep their case and compare as
// the file system does: exactly.
void CAlbumManager::addFileToFavPhotoList(const QString& path)
{
    if (m_arrFavPhotoList.contains(path))
        return;
    // The newest favourite goes to the front; adding one that is already listed neither moves it
    // nor marks the album file as behind.
    m_arrFavPhotoList.prepend(path);
    m_bAlbumFileBehind = true;
}

void CAlbumManager::removeFileFromFavPhotoList(const QString& path)
{
    if (m_arrFavPhotoList.removeAll(path) > 0)
        m_bAlbumFileBehind = true;
}

bool CAlbumManager::replaceFavourite(const QString& from, const QString& to)
{
    qsizetype at = m_arrFavPhotoList.indexOf(from);
    // An album written upper-cased favourites: such a one stands for the file it names
    // ignoring case.
    if (at < 0)
        at = m_arrFavPhotoList.indexOf(from.toUpper());
    if (at < 0 || from == to)
        return false;
    m_bAlbumFileBehind = true;
    // If the new path is already listed, the old entry is dropped to avoid a duplicate; otherwise
    // the new path takes over its position.
    if (m_arrFavPhotoList.contains(to))
        m_arrFavPhotoList.removeAt(at);
    else
        m_arrFavPhotoList[at] = to;
    return true;
}

bool CAlbumManager::isFileUsedInFavorites(const QString& path) const
{
    // Compares with exact case, unlike isFileUsedInAlbum.
    return m_arrFavPhotoList.contains(path);
}

QString CAlbumManager::getAtOfFavFileName(int index) const
{
    return index >= 0 && index < m_arrFavPhotoList.size() ? m_arrFavPhotoList[index] : QString();
}

// Fills one list per call. Template and page entries are paired by position, so a caller must add
// to both.
void CAlbumManager::addTailForTemplateIndication(bool isTemplate, const QString& name)
{
    (isTemplate ? m_arrTemplateList : m_arrPageList).append(name);
}

QString CAlbumManager::getAtForTemplateIndication(bool isTemplate, int position) const
{
    const QStringList& list = isTemplate ? m_arrTemplateList : m_arrPageList;
    return position >= 0 && position < list.size() ? list[position] : QStringLiteral("");
}

int CAlbumManager::getSizeForTemplateIndication(bool isTemplate) const
{
    return static_cast<int>((isTemplate ? m_arrTemplateList : m_arrPageList).size());
}

// Flag 0 appends a pair unless the template name is empty, 1 sets the template of a page, and 2
// removes a page's pair. Other flags do nothing. Page paths are compared ignoring case.
void CAlbumManager::appendOrReplaceTemplate(const QString& templateName, const QString& pagePath, int flag)
{
    const auto append = [&] {
        m_arrTemplateList.append(templateName);
        m_arrPageList.append(pagePath);
    };
    const auto matches = [&](const QString& entry) { return entry.compare(pagePath, Qt::CaseInsensitive) == 0; };
    switch (flag) {
    case 0:
        if (!templateName.isEmpty())
            append();
        break;
    case 1: {
        // Searches from the end, so the latest pair for a page is the one replaced. The size test
        // skips a path that has no template partner.
        for (qsizetype i = m_arrPageList.size() - 1; i >= 0; --i) {
            if (matches(m_arrPageList[i]) && i < m_arrTemplateList.size()) {
                m_arrTemplateList[i] = templateName;
                return;
            }
        }
        append();
        break;
    }
    case 2:
        for (qsizetype i = 0; i < m_arrPageList.size(); ++i) {
            if (matches(m_arrPageList[i])) {
                // Both lists lose the same position, or the later pairs would shift against each
                // other. Only the first match goes.
                m_arrPageList.removeAt(i);
                if (i < m_arrTemplateList.size())
                    m_arrTemplateList.removeAt(i);
                return;
            }
        }
        break;
    default:
        break;
    }
}

void CAlbumManager::addAlbumGridLine(std::shared_ptr<GridLine> line)
{
    if (!line)
        return;
    // Refuses the same line object twice; equal lines in separate objects are both kept.
    if (std::find(m_arrAlbumGridLines.begin(), m_arrAlbumGridLines.end(), line) == m_arrAlbumGridLines.end())
        m_arrAlbumGridLines.push_back(std::move(line));
}

void CAlbumManager::removeAlbumGridLine(const GridLine* line)
{
    std::erase_if(m_arrAlbumGridLines, [line](const auto& entry) { return entry.get() == line; });
}

std::shared_ptr<GridLine> CAlbumManager::getGridLineObject(int index) const
{
    return lineAt(m_arrAlbumGridLines, index);
}

std::shared_ptr<GridLine> CAlbumManager::getGridLineFromPoint(FOLPoint point) const
{
    return lineFromPoint(m_arrAlbumGridLines, point);
}

void CAlbumManager::drawAlbumGridLines(QPainter* painter, const FOLRect& bounds, float zoomScale, bool gridShown)
{
    for (const auto& line : m_arrAlbumGridLines)
        line->Draw(painter, bounds, zoomScale, gridShown, false, true);
}

// Depends on the page currently open in the application, so margins and size change when the user
// moves to or from page 0. Without a context the inner page values apply.
bool CAlbumManager::isCoverCase() const
{
    const CApplicationContext* context = CApplicationContext::shared();
    return hasCoverPage() && context && context->currentAlbumIndex() == 0;
}

int CAlbumManager::getAlbumLeftMargin() const
{
    return isCoverCase() ? m_PageSettings.coverPageLeftMargin() : m_PageSettings.getLeftMargin();
}

int CAlbumManager::getAlbumTopMargin() const
{
    return isCoverCase() ? m_PageSettings.coverPageTopMargin() : m_PageSettings.getTopMargin();
}

FOLSize CAlbumManager::getAlbumSize() const
{
    if (isCoverCase())
        return {static_cast<float>(m_PageSettings.coverPageWidth()), static_cast<float>(m_PageSettings.coverPageHeight())};
    return {static_cast<float>(m_PageSettings.getWidth()), static_cast<float>(m_PageSettings.getHeight())};
}

// Writes the inner page size with fractions cut off, even while the cover is current; getAlbumSize
// then still answers the cover's size.
void CAlbumManager::setAlbumSize(FOLSize size)
{
    m_PageSettings.setWidth(static_cast<int>(size.width));
    m_PageSettings.setHeight(static_cast<int>(size.height));
}

QString CAlbumManager::getVersion()
{
    const CApplicationContext* context = CApplicationContext::shared();
    const std::string version = context ? context->applicationVersion() : std::string();
    // Stores the running application's version over the one read from the album. encodeWithCoder
    // writes whatever is stored, so call this before saving to record the current version.
    m_nVersion = version.empty() ? QString() : QString::fromStdString(version);
    return m_nVersion;
}

void CAlbumManager::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    encodeText(coder, m_nVersion);
    m_PageSettings.encodeWithCoder(coder);
    m_ProjectSettings.encodeWithCoder(coder);
    coder.encodeInt32(m_iLastPageNo);
    coder.encodeInt32(m_nNoOfPhotos);
    coder.endObject();
}

bool CAlbumManager::initWithCoder(FOLArchiveReader& coder)
{
    if (!coder.beginObject())
        return false;
    QString version;
    CPageSettings pageSettings;
    CProjectSettings projectSettings;
    int32_t lastPage = 0, photos = 0;
    // Same order as encodeWithCoder. The chain stops at the first field that fails, and the
    // members are assigned only after endObject has succeeded too.
    const bool ok = decodeText(coder, version) && pageSettings.initWithCoder(coder)
        && projectSettings.initWithCoder(coder) && coder.decodeInt32(lastPage) && coder.decodeInt32(photos);
    if (!coder.endObject() || !ok)
        return false;
    m_nVersion = version;
    m_PageSettings = pageSettings;
    m_ProjectSettings = projectSettings;
    // Restoring the counter lets addActiveDoc continue the numbering after the pages named
    // earlier.
    m_iLastPageNo = lastPage;
    m_nNoOfPhotos = photos;
    return true;
}
