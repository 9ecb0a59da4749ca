// The editors beside the album designer: the page's photos handed to them, and the
// enhancement editor's result taken back into the page.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLEditorHandOver.h"
#include "FOLErrorSink.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLWindowRoles.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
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

// Tells the user about a result of the running enhancement editor. The alert brings the
// album designer's windows up with it; the editor, where the work goes on, is asked to come
// forward again once the alert is answered, over windows the user did not ask for.
void alertAboutAResult(const std::filesystem::path& appFolder, const QString& text, bool editorRuns)
{
    FOLMac_Edtr_Alert::run(nullptr, text, {QStringLiteral("OK")}, QStringLiteral("Error"));
    if (editorRuns)
        FOLEditorHandOver::raiseRunningEnhancementEditor(appFolder);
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
    // The photo is the editor's only once it has taken it: a running editor may keep its
    // own (a cancelled save question, a photo it cannot read).
    EnhancementHandOver handOver{view.folDocument(), photo, photo->getPhotoFileName(), photo->getPhotoFileName(), {}};
    QPointer<FOLController> self(this);
    qint64 pid = 0;
    FOLEditorHandOver::openInDeduzizivuz(m_applicationFolder, path, &pid, [self, handOver](bool taken) {
        if (!self || !taken)
            return;
        self->m_enhancementHandOvers.push_back(handOver);
        self->m_bIsEnhancementRunning = true;
    });
    if (pid > 0)
        m_enhancementPid = pid;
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
    m_enhancementHandOvers.clear();
    m_enhancementPid = 0;
    return false;
}

bool FOLController::isAwaitingEnhancement(const FOLDocument& page)
{
    const bool handed = std::any_of(m_enhancementHandOvers.begin(), m_enhancementHandOvers.end(),
                                    [&](const EnhancementHandOver& h) { return h.page == &page; });
    return handed && isEnhancementEditorRunning();
}

FOLController::EnhancementHandOver* FOLController::enhancementHandOver(const QString& handedPath)
{
    const std::string wanted = handedPath.toStdString();
    for (auto it = m_enhancementHandOvers.rbegin(); it != m_enhancementHandOvers.rend(); ++it)
        if (it->handedPath == wanted)
            return &*it;
    return nullptr;
}

void FOLController::onEnhancementSaved(const QVariantMap& userInfo)
{
    if (!m_bIsEnhancementRunning)
        return;
    EnhancementHandOver* handOver = enhancementHandOver(userInfo.value(QStringLiteral("photo")).toString());
    const QString result = userInfo.value(QStringLiteral("result")).toString();
    if (!handOver || result.isEmpty()) {
        qWarning() << "Folianto: a result of the enhancement editor for no photo handed over is passed over";
        return;
    }
    takeEnhancementResult(*handOver, result, true);
}

void FOLController::onEnhancementTermination(const QVariantMap& userInfo)
{
    // A notice of an editor this program did not start changes nothing.
    if (!m_bIsEnhancementRunning)
        return;
    m_bIsEnhancementRunning = false;
    // Back from the editor: the program comes forward, with whatever the user minimised of it
    // meanwhile.
    if (m_windows)
        m_windows->bringForward();
    // The photo the editor ended on: the one it names, else the last it took.
    EnhancementHandOver* handOver = nullptr;
    if (userInfo.contains(QStringLiteral("photo")))
        handOver = enhancementHandOver(userInfo.value(QStringLiteral("photo")).toString());
    else if (!m_enhancementHandOvers.empty())
        handOver = &m_enhancementHandOvers.back();
    if (handOver)
        takeEnhancementResult(*handOver, FOLEditorHandOver::readEnhancementFile(FOLEditorHandOver::enhancementFilePath(m_applicationFolder)),
                              false);
    else
        qWarning() << "Folianto: the enhancement editor ended on no photo handed over; nothing is replaced";
    m_enhancementHandOvers.clear();
}

void FOLController::takeEnhancementResult(EnhancementHandOver& handOver, const QString& result, bool saved)
{
    // Back hands back the photo's own file when nothing was saved, or the file a save notice
    // has brought already: nothing on the pages changed since. A save is new pixels, also
    // over the file the page shows.
    const std::string resultPath = result.toStdString();
    if (!saved && (resultPath == handOver.currentPath || resultPath == handOver.refusedPath))
        return;
    // The photo must still be on its page, with the picture it was handed over with.
    FOLDocument* page = nullptr;
    for (const auto& document : m_documents->documents())
        if (document.get() == handOver.page)
            page = document.get();
    CPaintPhoto* photo = page ? photoOnPage(*page, handOver.photo) : nullptr;
    // A picture the user saved is never passed over in silence.
    if (!photo || photo->getPhotoFileName() != handOver.currentPath) {
        qWarning() << "Folianto: the enhanced photo is no longer on its page; nothing is replaced";
        handOver.refusedPath = resultPath;
        alertAboutAResult(m_applicationFolder, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_RESULT_NOT_PLACED"), result),
                          saved);
        return;
    }
    if (result.isEmpty() || !FOLMacCMBitmap::fromFile(resultPath, GetLMCPassword().c_str())) {
        qWarning().noquote() << "Folianto: the enhancement editor's picture cannot be read:" << result;
        handOver.refusedPath = resultPath;
        alertAboutAResult(m_applicationFolder, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ENH_RESULT_UNREADABLE"), result),
                          saved);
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
    handOver.currentPath = resultPath;
    // The picture is read again from its file, not from the reduced copy of an earlier save.
    g_ExportDetails().RemoveWorkingBitmapEntries(resultPath);
    photo->setBmpImage(nullptr);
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
    // The photo editor quit: the other editor, when it holds work not yet saved, comes in front
    // of the gallery so that the work is not buried. Back from a photo editor that goes on
    // running is a wish for the album designer, which stays in front.
    if (!FOLEditorHandOver::retintorRunning(m_applicationFolder))
        FOLEditorHandOver::raiseEnhancementEditorWithUnsavedWork(m_applicationFolder);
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
