#include "FOLAlbumSaving.h"

#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CAlbumManagerFiles.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLWindowRoles.h"
#include "FOLXmlFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <tinyxml.h>

#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const QString kUntitledAlbum = QStringLiteral("$Untitled_Album");

void alert(const QString& informative)
{
    FOLMac_Edtr_Alert::run(nullptr, informative, {QStringLiteral("OK")}, QStringLiteral("Error"));
}

void alertKey(const char* key, const QString& detail = QString())
{
    const QString text = FOLMac_Edtr_Alert::text(QLatin1String(key));
    alert(detail.isEmpty() ? text : text + QLatin1Char(' ') + detail);
}

fs::path toPath(const QString& path)
{
    return fs::path(path.toStdString());
}

QString fromPath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// A box of Save As: the text names what it is about as the user knows it (the key's "%1"),
// and where that is on the machine goes under Show Details, with the system's reason when
// there is one.
void alertSaveAs(const char* key, const QString& name, const fs::path& where, const QString& why = QString())
{
    QString details = QDir::toNativeSeparators(fromPath(where));
    if (!why.isEmpty())
        details += QLatin1Char('\n') + why;
    FOLMac_Edtr_Alert::runWithDetails(nullptr, FOLMac_Edtr_Alert::text(QLatin1String(key), name), details,
                                      {QStringLiteral("OK")}, QStringLiteral("Error"),
                                      FOLMac_Edtr_Alert::Style::Critical);
}

// A failed Save As to `target` names the album as the user called it.
void alertSaveAs(const char* key, const fs::path& target, const QString& why)
{
    alertSaveAs(key, fromPath(fs::path(target).replace_extension().filename()), target, why);
}

// Whether `inner` is `outer` or lies inside it.
bool isWithin(const fs::path& inner, const fs::path& outer)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec), b = fs::weakly_canonical(outer, ec);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty() && std::next(bi) == b.end())
            break;  // a trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

bool samePath(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// A name beside `path` for work in progress, unique to this process.
fs::path besideWith(const fs::path& path, const char* what)
{
    std::string name = ".";
    name.append(path.filename().string()).append(what).append(std::to_string(::getpid()));
    return path.parent_path() / name;
}

// Copies the regular files of `from` (not its folders) into the new folder `to`.
bool copyPageFolder(const fs::path& from, const fs::path& to, std::string& error)
{
    std::error_code ec;
    fs::create_directories(to, ec);
    if (ec) {
        // `to` is a working name of the copy's own: the target it stands for says where.
        error = ec.message();
        return false;
    }
    if (!fs::is_directory(from, ec))
        return true;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) || !it->is_regular_file(ec))
            continue;
        fs::copy_file(it->path(), to / it->path().filename(), fs::copy_options::overwrite_existing, ec);
        if (ec == std::errc::no_such_file_or_directory && !fs::exists(it->path())) {
            // Gone since it was listed: another writer's temporary file (the page strip's
            // thumbnail cache is written beside the pages and renamed), never the album's.
            ec.clear();
            continue;
        }
        if (ec) {
            error = it->path().string() + ": " + ec.message();
            return false;
        }
    }
    if (ec) {
        error = from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// A page of the folder `from` as it is named once the folder is `to`.
QString pageInMovedFolder(const QString& page, const QString& from, const QString& to)
{
    const QString prefix = from + QLatin1Char('/');
    return page.startsWith(prefix) ? to + QLatin1Char('/') + page.mid(prefix.size()) : page;
}

// The pages made from templates are listed by their path (the template lists mark those
// templates by it): entries in the page folder `from` are named in `to`. Gives back the
// list as it was.
QStringList movePageList(CAlbumManager& album, const QString& from, const QString& to)
{
    QStringList before;
    for (int i = 0; i < album.getSizeForTemplateIndication(false); ++i)
        before << album.getAtForTemplateIndication(false, i);
    album.clearPageList();
    for (const QString& page : before)
        album.addTailForTemplateIndication(false, pageInMovedFolder(page, from, to));
    return before;
}

void setText(TiXmlElement& element, const QString& text)
{
    element.Clear();
    element.LinkEndChild(new TiXmlText(text.toUtf8().constData()));
}

void restorePageList(CAlbumManager& album, const QStringList& pages)
{
    album.clearPageList();
    for (const QString& page : pages)
        album.addTailForTemplateIndication(false, page);
}

// Writes every loaded page with unsaved changes into the album's page folder. The names
// of the pages that could not be written go to failed; they stay edited.
void savePages(CAlbumManager& album, QStringList& failed)
{
    for (const auto& [index, page] : album.getActiveAlbumPages()) {
        auto* document = dynamic_cast<FOLDocument*>(page->m_ptrDoc());
        std::string error;
        if (document && !document->customSave(album.getAbsolutePathOfPage(index), error))
            failed << QString::fromStdString(error);
    }
}

// The thumbnail caches the program's file lists keep in a folder they show ("_thumbs" with
// ".idx" and ".ctl", and the temporary files they are written through): made again from
// the pages whenever they are missing.
bool isThumbnailCache(std::string_view name)
{
    const auto cacheFile = [](std::string_view file) { return file == "_thumbs.idx" || file == "_thumbs.ctl"; };
    if (cacheFile(name))
        return true;
    // A temporary one: "." + the cache file's name + "." + six characters.
    return name.size() == 19 && name[0] == '.' && cacheFile(name.substr(1, 11)) && name[12] == '.';
}

// The untitled album once Save As has taken it whole into the album saved at `saved`: its
// folder and file go, so that no later New, in this run or after a restart, takes them for
// work a crash left. Only a folder that holds nothing but files Save As copied (by name in
// the saved folder) and thumbnail caches goes; anything else there keeps it all, and the
// next New asks as it does for any untitled album left behind. True when it was done with
// (even if a file could not be removed).
bool removeSavedUntitled(const fs::path& folder, const fs::path& file, const fs::path& saved)
{
    std::error_code ec;
    std::vector<fs::path> remove;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        std::error_code statusError;
        const bool plainFile = fs::is_regular_file(it->symlink_status(statusError));
        const bool taken = fs::exists(fs::symlink_status(saved / name, statusError));
        if (!plainFile || !(taken || isThumbnailCache(name.string())))
            return false;
        remove.push_back(it->path());
    }
    if (ec && ec != std::errc::no_such_file_or_directory)
        return false;
    for (const fs::path& entry : remove)
        fs::remove(entry, ec);
    if (fs::exists(folder, ec) && !fs::remove(folder, ec)) {
        qWarning().noquote() << "Folianto: the untitled album's folder stays:" << fromPath(folder)
                             << QString::fromStdString(ec.message());
        return true;
    }
    fs::remove(file, ec);
    return true;
}

// Whether `file` is an album file: the album writer's root with its album element.
bool isAlbumFile(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(file, ec)))
        return false;
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, file, true, nullptr))
        return false;
    const TiXmlElement* root = document.RootElement();
    return root && std::string_view(root->Value()) == "Album" && root->FirstChildElement("AlbumManager");
}

// Whether `folder` can be an album's page folder: a folder (not a link to one) that holds
// files only. The program never makes a folder inside one, so one found there is the user's.
bool holdsFilesOnly(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        if (!fs::is_regular_file(it->symlink_status(statusError)))
            return false;
    }
    return !ec;
}

// Saving as `file` replaces what lies at it and at its page folder `folder`. Only an album
// of that name may be replaced, and only when the user says so; anything else there (the
// user's photo folder of that name, a file that is no album) is left as it is and the user
// is told to choose another name. False when the name is not to be used.
bool mayReplace(const fs::path& file, const fs::path& folder)
{
    std::error_code ec;
    const bool fileThere = fs::exists(fs::symlink_status(file, ec));
    const bool folderThere = fs::exists(fs::symlink_status(folder, ec));
    if (!fileThere && !folderThere)
        return true;
    const fs::path* inTheWay = nullptr;
    if (!fileThere || !isAlbumFile(file))
        inTheWay = fileThere ? &file : &folder;
    else if (folderThere && !holdsFilesOnly(folder))
        inTheWay = &folder;
    if (inTheWay) {
        alertSaveAs("IDS_SAVEAS_NAME_TAKEN", fromPath(inTheWay->filename()), *inTheWay);
        return false;
    }
    const int answer = FOLMac_Edtr_Alert::ask(
        nullptr,
        FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVEAS_REPLACE"), fromPath(folder.filename()),
                                fromPath(folder.parent_path())),
        {QStringLiteral("Replace"), QStringLiteral("Cancel")});
    return answer == 0;
}

} // namespace

bool FOLAlbumNeedsSaveAs(const CAlbumManager& album)
{
    return !album.isSavedFile() || album.getProjectName() == kUntitledAlbum || album.get_LBM_ParentPath().isEmpty();
}

bool FOLSaveAlbumCommand(FOLController& controller)
{
    CAlbumManager* album = controller.albumData();
    if (!album)
        return true;
    if (FOLAlbumNeedsSaveAs(*album)) {
        // The save panel saves the album under its new name, or the user cancels it.
        if (FOLSaveAsCommand(controller))
            return true;
        controller.m_bSaveAs = false;
        return false;
    }
    // The album file first: when it cannot be written, no page is marked saved and the
    // album keeps every change.
    if (!saveProject(*album)) {
        qWarning().noquote() << "Folianto: the album cannot be saved:" << album->lastSaveError();
        alertKey("IDS_ALBUM_SAVE_FAILED", album->lastSaveError());
        return false;
    }
    QStringList failed;
    savePages(*album, failed);
    if (failed.isEmpty())
        return true;
    qWarning().noquote() << "Folianto: pages cannot be saved:" << failed.join(QStringLiteral(", "));
    alertKey("IDS_ALBUM_SAVE_FAILED", failed.join(QStringLiteral(", ")));
    return false;
}

bool FOLSaveAsCommand(FOLController& controller)
{
    CAlbumManager* album = controller.albumData();
    const FOLSaveAsPanel& panel = controller.saveAsPanel();
    if (!album || !panel)
        return false;
    if (panel(*album))
        return true;
    controller.m_bSaveAs = false;
    return false;
}

bool FOLKeepAlbumSafe(FOLController& controller)
{
    CAlbumManager* album = controller.albumData();
    if (!album || !controller.isAlbumSaveRequired())
        return true;
    if (!saveProject(*album)) {
        qWarning().noquote() << "Folianto: the album cannot be kept:" << album->lastSaveError();
        return false;
    }
    bool kept = true;
    for (const auto& [index, page] : album->getActiveAlbumPages()) {
        auto* document = dynamic_cast<FOLDocument*>(page->m_ptrDoc());
        if (!document)
            continue;
        document->cancelCropMode();
        std::string error;
        if (document->isDocumentEdited() && !document->customSave(album->getAbsolutePathOfPage(index), error)) {
            qWarning().noquote() << "Folianto: page" << index << "cannot be kept:" << QString::fromStdString(error);
            kept = false;
        }
    }
    return kept;
}

bool FOLReadBasketXML(const fs::path& basketPath, const QString& albumPath)
{
    std::error_code ec;
    if (!fs::exists(basketPath, ec))
        return true;
    TiXmlDocument basket;
    std::string error;
    if (!FOLLoadXmlFile(basket, basketPath, true, &error)) {
        qWarning().noquote() << "Folianto: the basket cannot be read:" << QString::fromStdString(error);
        return false;
    }
    const TiXmlElement* root = basket.FirstChildElement();
    const TiXmlElement* list = root ? root->FirstChildElement() : nullptr;
    if (!list)
        return true;
    const TiXmlElement* entry = list->FirstChildElement();
    const int count = entry && entry->GetText() ? std::atoi(entry->GetText()) : 0;
    for (int i = 1; i <= count && entry; ++i) {
        entry = entry->NextSiblingElement();
        if (!entry)
            break;
        const TiXmlElement* first = entry->FirstChildElement();
        const TiXmlElement* path = first ? first->NextSiblingElement("Path") : nullptr;
        if (path && path->GetText() && albumPath == QString::fromUtf8(path->GetText()))
            return false;
    }
    return true;
}

bool FOLAlbumSaveAs(FOLController& controller, const QString& chosenPath)
{
    CAlbumManager* album = controller.albumData();
    if (!album || chosenPath.isEmpty())
        return false;
    QString chosen = chosenPath;
    if (QFileInfo(chosen).suffix().compare(QLatin1String("xlb"), Qt::CaseInsensitive) != 0)
        chosen += QStringLiteral(".xlb");
    const fs::path target = toPath(chosen);
    const fs::path newFolder = fs::path(target).replace_extension();
    const fs::path oldFile = toPath(album->get_LBM_FilePath());
    const fs::path oldFolder = fs::path(oldFile).replace_extension();
    const auto refuse = [&](const char* key) {
        controller.m_bSaveAs = false;
        alertKey(key);
        return false;
    };
    if (samePath(target, oldFile))
        return refuse("IDS_SAVEAS_OWN_NAME");
    // Replacing a folder that holds this album's pages would delete them.
    if (isWithin(oldFolder, newFolder))
        return refuse("IDS_SAVEAS_OWN_NAME");
    if (!FOLReadBasketXML(controller.getApplicationPath() / "MyBasket.xml", chosen))
        return refuse("IDS_FILE_EXISTS1");
    if (!mayReplace(target, newFolder)) {
        controller.m_bSaveAs = false;
        return false;
    }

    // The copy is made beside the target and takes the place of an album there only once
    // it is whole; until the album file is written there, the old one can come back.
    std::error_code ec;
    const fs::path staging = besideWith(newFolder, ".saving-");
    const fs::path replaced = besideWith(newFolder, ".replaced-");
    fs::remove_all(staging, ec);
    std::string error;
    if (!copyPageFolder(oldFolder, staging, error)) {
        fs::remove_all(staging, ec);
        controller.m_bSaveAs = false;
        qWarning().noquote() << "Folianto: Save As cannot copy the album to" << fromPath(target)
                             << QString::fromStdString(error);
        alertSaveAs("IDS_SAVEAS_COPY_FAILED", target, QString::fromStdString(error));
        return false;
    }
    std::error_code statusError;
    const bool hadFolder = fs::exists(fs::symlink_status(newFolder, statusError));
    ec.clear();
    if (hadFolder)
        fs::rename(newFolder, replaced, ec);
    if (!ec)
        fs::rename(staging, newFolder, ec);
    const auto undoFolders = [&] {
        std::error_code ignored;
        if (!fs::exists(staging, ignored) && fs::exists(newFolder, ignored))
            fs::remove_all(newFolder, ignored);
        fs::remove_all(staging, ignored);
        if (hadFolder)
            fs::rename(replaced, newFolder, ignored);
    };
    if (ec) {
        error = newFolder.string() + ": " + ec.message();
        undoFolders();
        controller.m_bSaveAs = false;
        alertSaveAs("IDS_SAVEAS_COPY_FAILED", target, QString::fromStdString(error));
        return false;
    }

    const QString oldPath = album->get_LBM_ParentPath(), oldName = album->getProjectName();
    const QString oldPageFolder = album->getPageFolder();
    const bool wasSaved = album->isSavedFile();
    album->setProjPath(fromPath(newFolder.parent_path()));
    album->setProjName(fromPath(newFolder.filename()));
    const QStringList oldPageList = movePageList(*album, oldPageFolder, album->getPageFolder());
    album->setSavedFile(true);
    controller.m_bSaveAs = true;
    if (!saveProject(*album)) {
        const QString why = album->lastSaveError();
        album->setProjPath(oldPath);
        album->setProjName(oldName);
        restorePageList(*album, oldPageList);
        album->setSavedFile(wasSaved);
        undoFolders();
        controller.m_bSaveAs = false;
        alertSaveAs("IDS_SAVEAS_SAVE_FAILED", target, why);
        return false;
    }
    fs::remove_all(replaced, ec);
    // The album now lives in the new place: the page strip shows the pages there, and its
    // changed pages are written there.
    FOLControllerWindows* windows = controller.windows();
    if (FOLStoryBoardRole* strip = windows && windows->windowRoles() ? windows->windowRoles()->storyBoard() : nullptr)
        strip->albumFolderChanged();
    // Open page windows still name the album by its old name.
    FOLRetitleAlbumWindows();
    QStringList failed;
    savePages(*album, failed);
    if (!failed.isEmpty()) {
        alertSaveAs("IDS_SAVEAS_SAVE_FAILED", target, failed.join(QLatin1Char('\n')));
        return false;
    }
    // The untitled album saved whole under a name is done with; the next New replaces
    // whatever of it stays without asking, as it does for one the user discarded.
    if (oldName == kUntitledAlbum && removeSavedUntitled(oldFolder, oldFile, newFolder))
        CAlbumSetupState::sharedInstance().letUntitledGo(fromPath(oldFolder));
    return true;
}

bool FOLMoveAlbumFileToFolder(const QString& albumFile, const QString& fromFolder, const QString& toFolder,
                              QString* error)
{
    // Only what names the folder changes: the file keeps its product and everything else
    // it holds, which the album model of this run (the wizard's choice) would overwrite.
    const fs::path file = toPath(albumFile);
    TiXmlDocument document;
    std::string why;
    TiXmlElement* root = FOLLoadXmlFile(document, file, false, &why) ? document.RootElement() : nullptr;
    TiXmlElement* manager = root ? root->FirstChildElement("AlbumManager") : nullptr;
    if (!manager) {
        if (error)
            *error = why.empty() ? albumFile + QStringLiteral(": no album") : QString::fromStdString(why);
        return false;
    }
    // The reader takes the project name from the first child, whatever its name.
    if (TiXmlElement* project = manager->FirstChildElement("ProjectSetting"))
        if (TiXmlElement* name = project->FirstChildElement())
            setText(*name, QFileInfo(toFolder).fileName());
    if (TiXmlElement* list = manager->FirstChildElement("PageList"))
        for (TiXmlElement* page = list->FirstChildElement("PageFileName"); page;
             page = page->NextSiblingElement("PageFileName"))
            if (page->GetText())
                setText(*page, pageInMovedFolder(QString::fromUtf8(page->GetText()), fromFolder, toFolder));
    if (FOLSaveXmlFile(document, file, {}, &why))
        return true;
    if (error)
        *error = QString::fromStdString(why);
    return false;
}

void FOLCloseDocument(FOLController& controller, FOLDocument& document)
{
    if (document.m_blIsImport)
        document.updateChangeCount(FOLDocument::kChangeCleared);
    FOLDocumentController& documents = controller.documentController();
    documents.closeDocument(&document);
    // The other loaded pages' windows are out of sight while one page is in front: when
    // the page in front closes, the one opened last comes back in its place.
    if (!documents.currentDocument() && !documents.documents().empty())
        controller.bringPageToFront(*documents.documents().back());
    // The last one closed, the counter shows that no page is in front.
    else if (documents.documents().empty())
        controller.showPageCounter();
    // Full screen shows pages: with the last one closed it ends, or its way out (a page's
    // command) and the menu bar would be gone with nothing to bring them back.
    if (documents.documents().empty() && controller.m_layoutFlags.m_bFullScreenMode) {
        if (FOLControllerWindows* windows = controller.windows())
            windows->fullScreenModeOff();
        controller.m_layoutFlags.m_bFullScreenMode = false;
    }
}

bool FOLCanCloseDocument(FOLController& controller, FOLDocument& document, const FOLCropCloseSteps& crop)
{
    // The enhancement editor's result comes back to the page its photo came from: that
    // page stays open until the editor has gone Back, as the album does, whatever was handed
    // to the editors since.
    if (controller.isAwaitingEnhancement(document)) {
        FOLMac_Edtr_Alert::note(nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_STILL_OPEN_PAGE")));
        return false;
    }
    if (document.getEditMode() == FOLDocument::kEditModeCrop) {
        const QString name = QFileInfo(document.fileURL()).fileName();
        const int answer = FOLMac_Edtr_Alert::ask(
            nullptr, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SAVE_MSG"), name),
            {QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")});
        if (answer == 0) {
            // The crop is taken and the page saved; a crop or save that fails keeps the
            // window open, in crop mode when the crop was not taken.
            if (!crop.applyCrop || !crop.applyCrop())
                return false;
            std::string error;
            if (!document.onFileSave(error)) {
                alertKey("IDS_ALBUM_SAVE_FAILED", QString::fromStdString(error));
                return false;
            }
        } else if (answer == 1) {
            if (crop.cancelCrop)
                crop.cancelCrop();
            else
                document.setEditMode(FOLDocument::kEditModeNormal);
        } else {
            return false;
        }
    }
    if (document.isDocumentEdited()) {
        // The album's close question decides; closing the album closes this page too.
        const CAlbumManager* before = controller.albumData();
        controller.closeAlbum();
        return controller.m_blShouldClosealbum && controller.albumData() != before;
    }
    // An unchanged page closes on its own; the answer of an earlier album close (one refused
    // while the editor ran, or declined) is no answer about this page.
    FOLCloseDocument(controller, document);
    return true;
}
