// The editors beside the album designer: the page's photos handed to them, and the
// enhancement editor's result taken back into the page.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLEditorHandOver.h"
#include "FOLErrorSink.h"
#include "FOLMacCMBitmap.h"
#include "FOLWindowRoles.h"

#include <QDebug>

#include <utility>

namespace {

// The photo object the page still holds at that address, or null.
CPaintPhoto* photoOnPage(const FOLDocument& page, const CPaintObj* wanted)
{
    for (const auto& object : page.getObjects())
        if (object.get() == wanted)
            return dynamic_cast<CPaintPhoto*>(object.get());
    return nullptr;
}

} // namespace

void FOLController::onLassoMode(FOLDocumentView& view)
{
    if (view.selection().empty())
        return;
    CPaintObj* last = view.selection().back();
    if (FOLDocument* page = view.folDocument()) {
        std::string error;
        if (!page->onFileSave(error))
            FOLReportError(error);
    }
    auto* photo = dynamic_cast<CPaintPhoto*>(last);
    if (!photo)
        return;
    setViewEnh(&view, dynamic_cast<QObject*>(&view));
    const QString path = QString::fromStdString(photo->getPhotoFileName());
    qint64 pid = 0;
    if (FOLEditorHandOver::openInDeduzizivuz(m_applicationFolder, path, &pid) != FOLEditorHandOver::Outcome::Started)
        return;
    m_enhancementPid = pid;
    m_enhancementPage = view.folDocument();
    m_enhancementPhoto = photo;
    m_enhancementPath = photo->getPhotoFileName();
    m_bIsEnhancementRunning = true;
}

void FOLController::onOpenWithRetintor(FOLDocumentView& view)
{
    QStringList photos;
    for (const CPaintObj* object : view.selection())
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object); photo && photo->m_nPaintImg == 0)
            photos << QString::fromStdString(photo->getPhotoFileName());
    if (FOLEditorHandOver::openInRetintor(m_applicationFolder, photos) == FOLEditorHandOver::Outcome::Started)
        setViewEnh(&view, dynamic_cast<QObject*>(&view));
}

void FOLController::launchNVXEditor()
{
    if (FOLDocumentView* view = activeView())
        onOpenWithRetintor(*view);
}

void FOLController::launchNVXEnhancement()
{
    // The gallery's edit button hands the current page's photo on; the same, from the menu.
    if (FOLDocumentView* view = activeView())
        onLassoMode(*view);
}

bool FOLController::isEnhancementEditorRunning()
{
    if (!m_bIsEnhancementRunning)
        return false;
    // The editor's notice never comes when it crashed or was killed: then it is neither on
    // the bus nor among the processes, and nothing waits for it any more.
    if (FOLEditorHandOver::enhancementEditorRunning(m_applicationFolder)
        || (m_enhancementPid > 0 && FOLEditorHandOver::processRunning(m_enhancementPid)))
        return true;
    qWarning() << "Folianto: the enhancement editor ended without a word; its photo is no longer awaited";
    m_bIsEnhancementRunning = false;
    m_enhancementPage = nullptr;
    m_enhancementPhoto = nullptr;
    m_enhancementPath.clear();
    m_enhancementPid = 0;
    return false;
}

void FOLController::onEnhancementTermination()
{
    // A notice of an editor this program did not start changes nothing.
    if (!m_bIsEnhancementRunning)
        return;
    m_bIsEnhancementRunning = false;
    const FOLDocument* handedPage = std::exchange(m_enhancementPage, nullptr);
    const CPaintObj* handedPhoto = std::exchange(m_enhancementPhoto, nullptr);
    const std::string handedPath = std::exchange(m_enhancementPath, std::string());

    // The photo must still be on its page, with the picture it was handed over with.
    FOLDocument* page = nullptr;
    for (const auto& document : m_documents->documents())
        if (document.get() == handedPage)
            page = document.get();
    CPaintPhoto* photo = page ? photoOnPage(*page, handedPhoto) : nullptr;
    if (!photo || photo->getPhotoFileName() != handedPath) {
        qWarning() << "Folianto: the enhanced photo is no longer on its page; nothing is replaced";
        return;
    }
    const QString result = FOLEditorHandOver::readEnhancementFile(FOLEditorHandOver::enhancementFilePath(m_applicationFolder));
    const std::string resultPath = result.toStdString();
    if (result.isEmpty() || !FOLMacCMBitmap::fromFile(resultPath, GetLMCPassword().c_str())) {
        qWarning().noquote() << "Folianto: the enhancement editor's picture cannot be read:" << result;
        return;
    }
    const QString oldPath = QString::fromStdString(photo->getPhotoFileName());
    if (resultPath != photo->getPhotoFileName()) {
        if (m_ptrAlbumData)
            m_ptrAlbumData->removeFromFileList(oldPath, true);
        photo->setPhotoFileName(resultPath);
        if (m_ptrAlbumData)
            m_ptrAlbumData->addToFileList(result, true);
    }
    photo->m_bValueChanged = true;
    replacePhotosWithLassoPhoto(oldPath, result);
    page->updateChangeCount(FOLDocument::kChangeDone);
    // The favourites: the album's list (the storyboard's strip is the storyboard's).
    if (m_ptrAlbumData && !m_ptrAlbumData->isFileUsedInFavorites(result))
        m_ptrAlbumData->addFileToFavPhotoList(result);
    if (FOLDocumentView* view = page->drawView())
        view->InvalObj(photo);
    // The editor may have saved the picture beside the gallery's others.
    if (FOLGalleryRole* gallery = galleryRole())
        gallery->reloadCategoryFolder();
    refreshRedIndicatorsCtrl();
}

FOLGalleryRole* FOLController::galleryRole() const
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    return roles ? roles->gallery() : nullptr;
}

int FOLController::templatePagePosition() const
{
    FOLWindowRoles* roles = m_windows ? m_windows->windowRoles() : nullptr;
    FOLTemplatePanelRole* panel = roles ? roles->templatePanel() : nullptr;
    return panel ? panel->pagePosition() : 0;
}

void FOLController::restoreLastLibrary()
{
    if (FOLGalleryRole* gallery = galleryRole())
        gallery->restoreLastLibrary();
}

void FOLController::onSwitchToFOLFromEditor()
{
    if (m_windows)
        m_windows->bringGalleryForward();
    if (FOLGalleryRole* gallery = galleryRole())
        gallery->refreshSelectedItems();
}

void FOLController::onSwitchToFOLFromViewer()
{
    if (m_windows)
        m_windows->bringGalleryForward();
    FOLGalleryRole* gallery = galleryRole();
    if (gallery && gallery->reloadCategoryFolder())
        refreshRedIndicatorsCtrl();
}

void FOLController::replacePhotosWithLassoPhoto(const QString& oldPath, const QString& newPath)
{
    if (!m_ptrAlbumData)
        return;
    for (int i = 0; i < m_ptrAlbumData->getNoOfAlbumPages(); ++i) {
        auto* page = dynamic_cast<FOLDocument*>(m_ptrAlbumData->getDocPtr(i));
        if (!page)
            continue;
        for (const auto& object : page->getObjects())
            if (dynamic_cast<CPaintPhoto*>(object.get()))
                object->m_bValueChanged = true;
    }
}
