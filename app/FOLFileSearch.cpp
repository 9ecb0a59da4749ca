// Locating the image files pages name: the memory of earlier finds, the folders that may
// hold a moved file, and the question to the user when none does.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CAlphaData.h"
#include "CExportDetails.h"
#include "CCanvasData.h"
#include "CDeleteAction.h"
#include "CFillPattern.h"
#include "CPaintFrameData.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStringTable.h"
#include "FOLXmlUnarchiver.h"
#include "PaintPropertyId.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QThread>

#include <set>

namespace fs = std::filesystem;

namespace {

bool exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(path), ec);
}

// The components of a path as text; the root "/" first for an absolute path.
std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    if (!path.empty() && path.front() == '/')
        parts.emplace_back("/");
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The line an export writes for a file that stays missing.
QString exportLogLine(int kind, const std::string& path)
{
    const char* label = kind == 2 ? "Photo :- %1"
                        : kind == 3 ? "Brushes :- %1"
                        : kind == 4 ? "Alphashapes :- %1"
                        : kind == 5 ? "Frame :- %1"
                                    : "Background :- %1";
    return QString::fromLatin1(label).arg(QString::fromStdString(path));
}

// The fill of a shape, a text or a line; null for other objects.
CFillPattern* fillOf(CPaintObj* object)
{
    if (auto* shape = dynamic_cast<CPaintShape*>(object))
        return shape->getFillPattern();
    if (auto* text = dynamic_cast<CPaintText*>(object))
        return text->getFillPattern();
    if (auto* line = dynamic_cast<CPaintLine*>(object))
        return line->getFillPattern();
    return nullptr;
}

bool usesTexture(CPaintObj* object, const std::string& file)
{
    auto* texture = dynamic_cast<CTextureFillPattern*>(fillOf(object));
    return texture && texture->m_strTextureFileName == file;
}

// An object's texture fill that names `from` takes `to`.
void relocateTexture(CPaintObj* object, const std::string& from, const std::string& to)
{
    if (usesTexture(object, from))
        static_cast<CTextureFillPattern*>(fillOf(object))->setTextureFileName(to);
}

// The kinds of file the search is asked about.
constexpr int kTextureKind = 1, kPhotoKind = 2, kClipArtKind = 3, kMaskKind = 4, kBorderKind = 5;

// A mask or border found elsewhere takes the old file's place in its record: its mirror and
// every other setting stay, as they do on a closed page whose file names the new path. No
// file at all leaves the object as the panels would.
void replaceEffectFile(CPaintObj& object, PaintPropertyId id, const std::string& file)
{
    if (file.empty()) {
        object.setProperty(id, file);
        return;
    }
    if (id == PROP_ALPHA_MASK_FILE && object.alphaData()) {
        object.alphaData()->setProperty(id, file);
        object.alphaData()->m_bAlphaDataChanged = true;
    } else if (id == PROP_FRAME_FILE && object.frameData()) {
        object.frameData()->setProperty(id, file);
    } else {
        object.setProperty(id, file);
        return;
    }
    object.notifyOutline();
    object.m_bValueChanged = true;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The file types the question offers, in this order.
const QStringList kImageTypes = {"tlb", "gif", "tga", "bmp", "tif", "tiff", "tga", "jpg",
                                 "jpeg", "JPG", "JPEG", "lmc", "png", "qvz", "prf"};

} // namespace

std::string FOLController::recordedFind(const std::string& path) const
{
    std::lock_guard guard(m_scanLock);
    for (const auto& record : m_ScanFileVector)
        if (record.first == path)
            return record.second;
    return {};
}

std::string FOLController::findInFileVector(const std::string& path) const
{
    // A file found again that went away in turn and was found once more: the latest find
    // answers for every path before it. The last find answers even when it went too.
    std::set<std::string> seen{path};
    std::string found = recordedFind(path);
    while (!found.empty() && !exists(found) && seen.insert(found).second) {
        std::string next = recordedFind(found);
        if (next.empty())
            break;
        found = std::move(next);
    }
    return found;
}

std::vector<std::string> FOLController::earlierFinds(const std::string& path, const std::string& found) const
{
    std::vector<std::string> steps;
    std::set<std::string> seen{path, found};
    for (std::string step = recordedFind(path); !step.empty() && seen.insert(step).second; step = recordedFind(step))
        steps.push_back(step);
    return steps;
}

void FOLController::addSearchRecord(const std::string& recorded, const std::string& found)
{
    // Lookups take a path's first record: where that find went away in turn, the new find
    // answers through it.
    const std::string gone = findInFileVector(recorded);
    {
        std::lock_guard guard(m_scanLock);
        m_ScanFileVector.emplace_back(recorded, found);
        if (!gone.empty() && gone != found && !exists(gone))
            m_ScanFileVector.emplace_back(gone, found);
    }
    // A favourite of the file follows it, whoever found it; one that followed the earlier
    // find too.
    QStringList was{QString::fromStdString(recorded)};
    if (!gone.empty() && gone != found)
        was << QString::fromStdString(gone);
    const QString now = QString::fromStdString(found);
    if (onMainThread()) {
        if (CAlbumManager* album = albumOfSearch())
            for (const QString& from : was)
                relocateFavourite(*album, from, now);
        return;
    }
    QMetaObject::invokeMethod(this, [this, was, now] {
        if (m_ptrAlbumData)
            for (const QString& from : was)
                relocateFavourite(*m_ptrAlbumData, from, now);
    }, Qt::QueuedConnection);
}

std::string FOLController::searchFolder(const std::string& path)
{
    const std::vector<std::string> parts = components(path);
    if (parts.size() < 2)
        return {};
    std::string current = parts.front();
    bool hit = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string next = join(current, parts[i]);
        // Only a folder leads on: a file of a folder's name on the way (the program
        // "Folianto" beside the album folders of a copied application folder) is jumped over.
        std::error_code ec;
        hit = i + 1 < parts.size() ? fs::is_directory(fs::path(next), ec) : exists(next);
        if (hit)
            current = next;
    }
    return hit ? current : std::string();
}

std::vector<std::string> FOLController::extraContentFolders()
{
    std::vector<std::string> folders;
    const int count = getProfileInt("Talbrook", "UpdateCount", 0);
    if (count == 0) {
        writeProfileInt("Talbrook", "UpdateCount", 0);
        return folders;
    }
    for (int i = 1; i <= count; ++i) {
        const std::string folder = getProfileString("Talbrook", "Update" + std::to_string(i), "");
        if (folder.empty())
            break;
        folders.push_back(folder);
    }
    return folders;
}

namespace {

// Depth first below `folder`, leaving out the folder `skip`; a folder reached twice
// (through a link) is not entered again.
std::string findBelow(const fs::path& folder, const std::string& fileName, const fs::path& skip)
{
    std::error_code skipError;
    const fs::path skipped = skip.empty() ? fs::path() : fs::weakly_canonical(skip, skipError);
    // Folders already entered, by their real path: a link back up the tree ends there.
    std::set<fs::path> entered;
    std::function<std::string(const fs::path&)> walk = [&](const fs::path& current) -> std::string {
        std::error_code ec;
        const fs::path real = fs::canonical(current, ec);
        if (ec || (!skipped.empty() && real == skipped) || !entered.insert(real).second)
            return {};
        const fs::path candidate = current / fileName;
        if (fs::exists(candidate, ec))
            return candidate.string();
        for (const auto& entry : fs::directory_iterator(current, fs::directory_options::skip_permission_denied, ec)) {
            std::error_code typeError;
            if (!entry.is_directory(typeError))
                continue;
            std::string found = walk(entry.path());
            if (!found.empty())
                return found;
        }
        return {};
    };
    return walk(folder);
}

} // namespace

std::string FOLController::recurseSearch(const fs::path& folder, const std::string& fileName)
{
    return findBelow(folder, fileName, {});
}

std::string FOLController::scanForFile(const std::string& path, int flag)
{
    const std::string name = fs::path(path).filename().string();
    if (name.empty())
        return {};
    const std::string direct = (m_applicationFolder / name).string();
    if (exists(direct))
        return direct;
    // The work folder holds the program's numbered working copies ("7.tlb"): reduced copies
    // of other pictures, never the file a page names.
    const fs::path work = workFolder();
    std::string found = findBelow(m_applicationFolder, name, work);
    if (!found.empty())
        return found;
    for (const std::string& folder : extraContentFolders()) {
        found = findBelow(folder, name, work);
        if (!found.empty())
            return found;
    }
    return {};
}

std::string FOLController::searchFolders(const std::string& path, bool& remember)
{
    remember = true;
    std::string found = searchFolder(path);
    if (!found.empty())
        return found;
    // Below this application folder: not remembered, the folder may move again.
    if (!m_applicationFolder.empty()) {
        found = searchFolder(join(m_applicationFolder.string(), path));
        if (!found.empty()) {
            remember = false;
            return found;
        }
    }
    for (const std::string& folder : extraContentFolders()) {
        found = searchFolder(join(folder, path));
        if (!found.empty())
            return found;
    }
    return {};
}

std::string FOLController::searchImageFile(const std::string& path, int flag, bool* twin)
{
    if (twin)
        *twin = false;
    std::string found = findInFileVector(path);
    if (!found.empty()) {
        notifyFileSearch(found, true);
        return found;
    }
    const auto remembered = [&](const std::string& find) {
        addSearchRecord(path, find);
        notifyFileSearch(find, true);
        return find;
    };
    bool remember = false;
    found = searchFolders(path, remember);
    if (!found.empty())
        return remember ? remembered(found) : found;
    found = scanForFile(path, flag);
    if (!found.empty())
        return remembered(found);
    // The working-format copy of the picture.
    found = scanForFile(fs::path(path).replace_extension("tlb").string(), flag);
    if (twin)
        *twin = !found.empty();
    if (!found.empty()) {
        std::lock_guard guard(m_scanLock);
        m_drawnTwins[path] = found;
    }
    return found;
}

QString FOLController::askForMissingFile(const std::string& path, bool& unlisted)
{
    CAlbumManager* album = albumOfSearch();
    // An album without a name still fills the text's place for it.
    const QString project = album ? album->getProjectName() : QString();
    QString current = QString::fromStdString(path);
    for (;;) {
        FOLMac_Edtr_Alert::run(nullptr,
                               FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FILE_X_FOUND_MSG"), current,
                                                       project.isNull() ? QStringLiteral("") : project),
                               {QStringLiteral("OK")}, QStringLiteral("Error"));
        if (album) {
            const bool listed = album->isFileUsedInAlbum(current);
            album->removeFromFileList(current, true);
            unlisted = unlisted || (listed && current.toStdString() == path);
        }
        const QString chosen = m_locatePanel(current, kImageTypes);
        if (chosen.isEmpty()) {
            m_declinedFiles.insert(path);
            return {};
        }
        if (exists(chosen.toStdString())) {
            // Found once, found for every later page that names the same file, and for the
            // favourites.
            addSearchRecord(path, chosen.toStdString());
            return chosen;
        }
        current = chosen;
    }
}

std::string FOLController::browseImageFile(const std::string& path, int flag, FOLSize size,
                                           const std::string& tempFileName, bool isProjectLoading)
{
    if (path.empty() || exists(path))
        return path;
    if (onMainThread() && (m_readingAsStored || (m_importingWithoutPhotos && flag == kPhotoKind)))
        return path;
    if (CExportDetails::IsLocatingForDrawing())
        return locateImageFileForDrawing(path, flag);
    bool twin = false;
    std::string found = searchImageFile(path, flag, &twin);
    // A remembered find that went away in turn is no answer: the file is asked about as
    // missing, and what is located then answers for that find too.
    if (!found.empty() && !twin && !exists(found))
        found.clear();
    // The working-format twin is a reduced copy: the drawing shows it in the picture's place,
    // but the pages keep the picture's own path, and the export asks for the picture.
    if (twin && !m_checkingForExport)
        return path;
    if (twin)
        found.clear();
    if (!found.empty()) {
        noteFind({path, found, int(flag), false, false});
        return found;
    }

    m_blIsFilemissing = true;
    notifyFileSearch({}, false);
    // An export, and any search off the main thread, asks nobody and goes on with the path.
    if (m_blExportOn || !onMainThread()) {
        if (m_blExportOn) {
            const QString line = exportLogLine(flag, path);
            if (m_searchExportLog)
                m_searchExportLog(line, false);
            else
                m_exportLog.notifyExportLog(line, false);
        }
        return path;
    }

    bool unlisted = false;  // the path left the album's file list for the question
    if (m_locatePanel && !m_declinedFiles.count(path)) {
        const QString chosen = askForMissingFile(path, unlisted);
        // The question moved one use of the file; where the lists follow otherwise, that
        // move is taken back.
        if (usesCountedElsewhere() && unlisted) {
            if (CAlbumManager* album = albumOfSearch())
                album->addToFileList(QString::fromStdString(path), flag == kPhotoKind);
            unlisted = false;
        }
        if (!chosen.isEmpty()) {
            if (CAlbumManager* album = albumOfSearch(); album && unlisted)
                album->addToFileList(chosen, flag == kPhotoKind);
            noteFind({path, chosen.toStdString(), int(flag), true, unlisted});
            return chosen.toStdString();
        }
    }
    const std::string standIn = notLocated(path, flag, size);
    if (standIn == path) {
        if (CAlbumManager* album = albumOfSearch(); album && unlisted)
            album->addToFileList(QString::fromStdString(path), flag == kPhotoKind);
        return path;
    }
    // What the page shows instead is the page's now, as a file the user located would be:
    // the next save writes it, whichever way the question came.
    noteFind({path, standIn, int(flag), false, unlisted});
    return standIn;
}

std::string FOLController::notLocated(const std::string& path, int flag, FOLSize size) const
{
    // A picture whose folder is gone as a whole (a disk not mounted) keeps its path: it
    // shows as missing and is back with its disk, instead of being replaced for good by
    // the next save.
    std::error_code ec;
    if ((flag == 2 || flag == 3) && fs::path(path).is_absolute() && !fs::exists(fs::path(path).parent_path(), ec))
        return path;
    // Not located: clip-art is dropped from its page, a photo shows the placeholder.
    if (flag == 3)
        return "XXX";
    if (flag == 2)
        return placeholderPhoto(size.width >= size.height);
    return {};
}

std::string FOLController::placeholderPhoto(bool wide) const
{
    return join(m_applicationFolder.string(), FOLLocalizedString(wide ? "IDS_DUMMY_PHOTO1" : "IDS_DUMMY_PHOTO2"));
}

bool FOLController::isStandIn(const std::string& file) const
{
    return file.empty() || file == "XXX" || file == placeholderPhoto(true) || file == placeholderPhoto(false);
}

void FOLController::noteFind(const NotedFind& find)
{
    if (m_notingFinds && onMainThread() && find.found != find.recorded)
        m_notedFinds.push_back(find);
}

bool FOLController::usesCountedElsewhere() const
{
    return m_openingAlbum || m_checkingForExport || isPageFromTemplate() || isImportingPages();
}

void FOLController::beginNotingFinds()
{
    m_notingFinds = true;
    m_notedFinds.clear();
}

void FOLController::takeNotedFinds(FOLDocument* page)
{
    m_notingFinds = false;
    const std::vector<NotedFind> finds = std::exchange(m_notedFinds, {});
    if (finds.empty() || !page)
        return;
    // What the search found, or the user located, while the page was read is the page's
    // now: the page is changed, so that the next save writes it.
    if (m_ptrAlbumData) {
        // A page entering the album is counted from its objects once it is read.
        const bool entering = isPageFromTemplate() || isImportingPages();
        for (const NotedFind& find : finds) {
            // Located by the user: the pages not open take it too.
            if (find.located && !isStandIn(find.found))
                relocateOnClosedPages(find.recorded, find.found);
            if (find.listed || entering)
                continue;
            // The page's use moves, counted as placing the file would count it; a stand-in
            // is not counted.
            const QString found = isStandIn(find.found) ? QString() : QString::fromStdString(find.found);
            FOLMoveFileUses(*m_ptrAlbumData, {{QString::fromStdString(find.recorded), found, find.kind}});
        }
    }
    page->setModifiedFlag(true);
}

void FOLController::relocateOnClosedPages(const std::string& from, const std::string& to)
{
    CAlbumManager* album = m_ptrAlbumData.get();
    if (!album || from == to || isStandIn(to))
        return;
    const QString now = QString::fromStdString(to);
    // Pages saved naming an earlier find of the file, gone in turn, take it too.
    QStringList named{QString::fromStdString(from)};
    for (const std::string& step : earlierFinds(from, to))
        named << QString::fromStdString(step);
    std::vector<FOLMovedFile> moved;
    for (int i = 0; i < album->getNoOfAlbumPages(); ++i) {
        // An open page (also the one being read) takes the file in memory and is saved with it.
        if (album->getDocPtr(i))
            continue;
        const QString path = album->getAbsolutePathOfPage(i);
        FOLLoadedPageFile page;
        if (!FOLLoadPageFileXml(path, page))
            continue;
        std::vector<FOLMovedFile> movedHere;
        for (const FOLPageFileReference& reference : FOLPageFileLocatedReferences(page.document)) {
            const QString stored = FOLStoredFilePath(FOLUnarchiver::textOf(reference.element));
            if (!named.contains(stored))
                continue;
            FOLSetElementText(reference.element, to);
            movedHere.push_back({stored, now, reference.kind, reference.listed});
        }
        if (movedHere.empty())
            continue;
        QString error;
        if (!FOLSavePageFileXml(page, path, &error)) {
            qWarning().noquote() << "Folianto: the file located cannot be written into" << path << error;
            continue;
        }
        moved.insert(moved.end(), movedHere.begin(), movedHere.end());
    }
    // One use moves for each reference, as when the album is checked on opening; the album
    // file follows the page files written, so that they agree whether or not the album is
    // saved later.
    FOLMoveFileUses(*album, moved);
    QString error;
    if (!FOLMoveFileUsesInAlbumFile(album->get_LBM_FilePath(), moved, &error)) {
        qWarning().noquote() << "Folianto: the album file does not follow the files found:" << error;
        album->setAlbumFileBehind(true);
    }
}

void FOLController::takeFindsForOpenPages()
{
    m_notingFinds = false;
    const std::vector<NotedFind> finds = std::exchange(m_notedFinds, {});
    // The closed pages' uses moved with their files; the open pages move the uses they hold.
    // A file not located keeps its path: the validation window lists it, and the next
    // File > Export asks again.
    for (const NotedFind& find : finds) {
        if (isStandIn(find.found))
            continue;
        relocateOnOpenPages(find.recorded, find.found);
        // An open page may still name an earlier find of the path, gone in turn.
        for (const std::string& step : earlierFinds(find.recorded, find.found))
            relocateOnOpenPages(step, find.found);
    }
}

std::string FOLController::locateImageFileForDrawing(const std::string& path, int flag)
{
    if (path.empty() || exists(path))
        return path;
    // The working-format twin found before stands in again, unless the picture itself has
    // been found since; it is drawn also once the user declined to locate the picture.
    std::string twinFound;
    {
        std::lock_guard guard(m_scanLock);
        if (auto known = m_drawnTwins.find(path); known != m_drawnTwins.end())
            twinFound = known->second;
    }
    if (!exists(twinFound))
        twinFound.clear();
    // A file the user declined is drawn as missing without searching the folders again,
    // and so is one whose question is waiting: every repaint while the user is asked would
    // walk the folders again.
    if (onMainThread() && m_declinedFiles.count(path))
        return twinFound;
    {
        std::lock_guard guard(m_scanLock);
        if (m_pendingQuestions.count(path))
            return twinFound;
    }
    if (!twinFound.empty() && !exists(findInFileVector(path)))
        return twinFound;
    bool twin = false;
    std::string found = searchImageFile(path, flag, &twin);
    // A remembered find that went away in turn is no answer, as for a page read.
    if (!found.empty() && !exists(found))
        found.clear();
    if (!found.empty()) {
        if (!twin)
            relocateLater(path, found);
        return found;
    }
    // Drawn as missing now; the question comes once the drawing is over, and never while
    // the picture cache or a paint waits on the answer.
    if (!m_blExportOn)
        askLater(path);
    return {};
}

void FOLController::askLater(const std::string& path)
{
    {
        std::lock_guard guard(m_scanLock);
        if (!m_pendingQuestions.insert(path).second)
            return;
        m_questionQueue.push_back(path);
    }
    QMetaObject::invokeMethod(this, [this] { askWaitingQuestions(); }, Qt::QueuedConnection);
}

void FOLController::askWaitingQuestions()
{
    // The alert and the panel run event loops of their own: a question queued meanwhile
    // (another page drawn) waits here for its turn instead of taking over the panel in use.
    if (m_askingQuestion)
        return;
    m_askingQuestion = true;
    for (;;) {
        std::string path;
        {
            std::lock_guard guard(m_scanLock);
            if (m_questionQueue.empty())
                break;
            path = std::move(m_questionQueue.front());
            m_questionQueue.pop_front();
        }
        askAboutDrawnFile(path);
    }
    m_askingQuestion = false;
}

void FOLController::askAboutDrawnFile(const std::string& path)
{
    // The path stays pending until the user has answered: a page drawn while the question
    // is up asks nothing more, and later drawings take the answer kept.
    struct Answered {
        FOLController& controller;
        const std::string& path;
        ~Answered()
        {
            std::lock_guard guard(controller.m_scanLock);
            controller.m_pendingQuestions.erase(path);
        }
    } answered{*this, path};
    if (exists(path)) {
        relocateOnOpenPages(path, path);
        return;
    }
    if (const std::string known = findInFileVector(path); !known.empty() && exists(known)) {
        relocateOnOpenPages(path, known);
        return;
    }
    if (!m_locatePanel || m_declinedFiles.count(path) || m_blExportOn)
        return;
    bool unlisted = false;
    const QString chosen = askForMissingFile(path, unlisted);
    // The question took one use of the file from the album's list: it is given back as the
    // use of the object that asked (a mask or border is no photo), and the pages' objects
    // say how many uses move to the file that takes its place.
    if (m_ptrAlbumData && unlisted)
        m_ptrAlbumData->addToFileList(QString::fromStdString(path), namedAsPhotoOnOpenPages(path));
    if (!chosen.isEmpty()) {
        relocateOnOpenPages(path, chosen.toStdString());
        relocateOnClosedPages(path, chosen.toStdString());
        return;
    }
    // Not located: the pages take what a page read now would get, so that the answer has
    // one effect whenever the file went away.
    replaceOnOpenPages(path, [&](int kind, FOLSize size) { return notLocated(path, kind, size); });
}

void FOLController::relocateLater(const std::string& path, const std::string& found)
{
    {
        std::lock_guard guard(m_scanLock);
        if (!m_pendingRelocations.insert(path).second)
            return;
    }
    QMetaObject::invokeMethod(this, [this, path, found] {
        {
            std::lock_guard guard(m_scanLock);
            m_pendingRelocations.erase(path);
        }
        relocateOnOpenPages(path, found);
    }, Qt::QueuedConnection);
}

bool FOLController::namedAsPhotoOnOpenPages(const std::string& path) const
{
    bool named = false;
    for (const auto& document : m_documents->documents()) {
        for (const auto& object : document->getObjects()) {
            if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get());
                photo && photo->getPhotoFileName() == path) {
                if (photo->m_nPaintImg == 0)
                    return true;
                named = true;
            }
            if (object->getStringPropertyValue(PROP_ALPHA_MASK_FILE) == path
                || object->getStringPropertyValue(PROP_FRAME_FILE) == path)
                named = true;
        }
    }
    // A file no open page names is counted as the pictures drawn most often are.
    return !named;
}

int FOLController::relocateOnOpenPages(const std::string& from, const std::string& to)
{
    return replaceOnOpenPages(from, [&](int, FOLSize) { return to; });
}

int FOLController::replaceOnOpenPages(const std::string& from, const std::function<std::string(int kind, FOLSize size)>& to)
{
    int moved = 0;
    bool changedFiles = false;
    for (const auto& document : m_documents->documents()) {
        FOLDocument& page = *document;
        FOLDocumentView* view = page.drawView();
        std::vector<CPaintObj*> changed;
        std::vector<CPaintObj*> dropped;
        // The album's file list counts the photos, masks and borders: the uses that leave
        // `from`, and the files that take their place.
        std::vector<std::pair<std::string, bool>> listed;  // each file, and whether it is a photo
        bool differs = false;  // some object now names another file, or none
        const auto take = [&](int kind, FOLSize size) {
            std::string file = to(kind, size);
            differs = differs || file != from;
            return file;
        };
        // The page's background takes it too, and is drawn again as a whole.
        bool background = false;
        std::string backgroundFile;
        if (CCanvasData* canvas = page.getCanvasData())
            for (CPaintShape* shape : {canvas->getShapeObj(), canvas->getShapeObjRight()})
                if (shape && usesTexture(shape, from)) {
                    backgroundFile = take(kTextureKind, shape->getPosition().size);
                    relocateTexture(shape, from, backgroundFile);
                    background = shape->m_bValueChanged = true;
                }
        for (const auto& object : page.getObjects()) {
            bool uses = false;
            const FOLSize size = object->getPosition().size;
            if (usesTexture(object.get(), from)) {
                relocateTexture(object.get(), from, take(kTextureKind, size));
                uses = true;
            }
            if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->getPhotoFileName() == from) {
                const bool isPhoto = photo->m_nPaintImg == 0;
                const std::string file = take(isPhoto ? kPhotoKind : kClipArtKind, size);
                if (file == "XXX") {
                    dropped.push_back(object.get());
                    // A page window drops it as a step of its history, which takes the use
                    // from the file list.
                    if (!view)
                        listed.emplace_back(file, isPhoto);
                } else {
                    photo->setPhotoFileName(file);
                    listed.emplace_back(file, isPhoto);
                }
                uses = true;
            }
            for (const auto& [id, kind] : {std::pair{PROP_ALPHA_MASK_FILE, kMaskKind}, std::pair{PROP_FRAME_FILE, kBorderKind}}) {
                if (object->getStringPropertyValue(id) == from) {
                    const std::string file = take(kind, size);
                    replaceEffectFile(*object, id, file);
                    listed.emplace_back(file, false);
                    uses = true;
                }
            }
            if (uses) {
                object->m_bValueChanged = true;
                changed.push_back(object.get());
            }
        }
        if (changed.empty() && !background)
            continue;
        moved += static_cast<int>(changed.size()) + (background ? 1 : 0);
        if (differs) {
            changedFiles = true;
            if (m_ptrAlbumData) {
                const QString was = QString::fromStdString(from);
                for (const auto& [now, isPhoto] : listed) {
                    if (now == from)
                        continue;
                    m_ptrAlbumData->removeFromFileList(was, isPhoto);
                    if (!isStandIn(now))
                        m_ptrAlbumData->addToFileList(QString::fromStdString(now), isPhoto);
                }
                // A background texture where it was listed (the texture of a shape or text
                // is not).
                if (background && backgroundFile != from && m_ptrAlbumData->isFileUsedInAlbum(was)) {
                    m_ptrAlbumData->removeFromFileList(was, false);
                    if (!isStandIn(backgroundFile))
                        m_ptrAlbumData->addToFileList(QString::fromStdString(backgroundFile), false);
                }
            }
            page.setModifiedFlag(true);
        }
        if (view) {
            for (CPaintObj* object : changed)
                view->InvalObj(object);
            if (background)
                view->onUpdate(0, nullptr);
        }
        if (dropped.empty())
            continue;
        if (!view) {
            for (CPaintObj* object : dropped)
                page.Remove(object);
            continue;
        }
        // Dropped as a step of the page's history, as the user's deletion would be: Edit >
        // Undo and Edit > Redo then move the page and the album's file list together, instead
        // of replaying the placing onto a page that no longer holds the clip-art.
        auto* drop = new CDeleteAction(view, 33032, dropped);
        drop->Do();
        view->setLastAction(drop);
        drop->Finish();
    }
    if (changedFiles)
        refreshRedIndicatorsCtrl();
    return moved;
}
