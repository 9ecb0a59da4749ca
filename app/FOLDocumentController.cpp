#include "FOLDocumentController.h"

#include "CAlbumManager.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLWindowRoles.h"

#include <QDebug>
#include <QWidget>

#include <algorithm>

FOLDocumentController::FOLDocumentController(FOLController& controller)
    : m_controller(controller)
{
}

FOLDocumentController::~FOLDocumentController()
{
    m_current = nullptr;
    // Each page leaves its album entry before it goes.
    while (!m_documents.empty())
        closeDocument(m_documents.back().get());
}

FOLDocument* FOLDocumentController::newDocument()
{
    CAlbumManager* album = m_controller.albumData();
    if (!album)
        return nullptr;
    m_controller.closeDocWhenVirtualMemoryIsLow();
    saveEarlierPage(*album, m_controller.m_nCurrentAlbIdx);
    auto document = std::make_unique<FOLDocument>();
    document->setAlbum(album);
    std::string error;
    if (!m_controller.m_blIsNew)
        m_controller.beginNotingFinds();
    const bool ok = m_controller.m_blIsNew ? document->onNewDocument()
                                           : document->onOpenDocument(m_controller.getDocName(), &error);
    if (!m_controller.m_blIsNew)
        m_controller.takeNotedFinds(ok ? document.get() : nullptr);
    if (!ok) {
        // The page reader has told the user; the half-made page leaves the album again.
        const int index = album->getIndex(document.get());
        if (index >= 0)
            album->removeDocument(index);
        if (!error.empty())
            qWarning().noquote() << "Folianto: page cannot be opened:" << QString::fromStdString(error);
        return nullptr;
    }
    m_documents.push_back(std::move(document));
    FOLDocument* opened = m_documents.back().get();
    // The cover's spine follows the pages added or deleted since it was saved.
    if (!m_controller.m_blIsNew)
        m_controller.updateCoverPageIfSpineFollows(*opened);
    // A page added (blank, from a template or imported) widens the spine at once.
    m_controller.coverFollowsPageCount();
    if (const FOLPageWindowFactory& factory = FOLController::pageWindowFactory()) {
        if (std::unique_ptr<QWidget> window = factory(*opened); window && m_unseen) {
            m_windows.emplace_back(opened, std::move(window));
        } else if (window) {
            // The page's window is the current one as it shows, so that the layout can give it
            // its place before the window manager maps it.
            QWidget* page = window.get();
            m_windows.emplace_back(opened, std::move(window));
            m_current = opened;
            page->show();
            // The layout places the new page's window.
            if (FOLControllerWindows* windows = m_controller.windows())
                windows->reArrangeWindows();
            m_controller.hideOtherPageWindows(*opened);
            m_controller.pageInFront(*opened);
        }
    }
    if (FOLControllerWindows* windows = m_controller.windows())
        if (FOLWindowRoles* roles = windows->windowRoles(); roles && roles->templatePanel())
            roles->templatePanel()->pageOpened(*opened);
    m_controller.refreshRedIndicatorsCtrlForTemplate();
    return opened;
}

void FOLDocumentController::saveEarlierPage(CAlbumManager& album, int index)
{
    // Only a page that was read and changed is written: a page that could not be read
    // never becomes a document, so it is never written over.
    auto* earlier = dynamic_cast<FOLDocument*>(album.getDocPtr(index));
    if (!earlier || !earlier->isDocumentEdited())
        return;
    std::string error;
    if (!earlier->customSave(album.getAbsolutePathOfPage(index), error))
        qWarning().noquote() << "Folianto: page" << index << "cannot be saved:" << QString::fromStdString(error);
}

QWidget* FOLDocumentController::windowOf(const FOLDocument* document) const
{
    for (const auto& [owner, window] : m_windows) {
        if (owner == document)
            return window.get();
    }
    return nullptr;
}

void FOLDocumentController::setCurrentDocument(FOLDocument* document)
{
    m_current = document;
}

void FOLDocumentController::closeDocument(FOLDocument* document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [&](const auto& owned) { return owned.get() == document; });
    if (it == m_documents.end())
        return;
    if (m_current == document)
        m_current = nullptr;
    std::erase_if(m_windows, [&](const auto& entry) { return entry.first == document; });
    if (CAlbumManager* album = document->getAlbum()) {
        const int index = album->getIndex(document);
        if (index >= 0)
            album->removeDocument(index);
    }
    m_documents.erase(it);
}

void FOLDocumentController::closeAllDocumentsWithDelegate(const std::function<void(bool allClosed)>& didCloseAll)
{
    while (!m_documents.empty())
        closeDocument(m_documents.back().get());
    if (didCloseAll)
        didCloseAll(true);
}
