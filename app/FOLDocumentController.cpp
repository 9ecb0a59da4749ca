#include "FOLDocumentController.h"

#include "CAlbumManager.h"
#include "FOLController.h"
#include "FOLDocument.h"

#include <QDebug>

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
    auto document = std::make_unique<FOLDocument>();
    document->setAlbum(album);
    std::string error;
    const bool ok = m_controller.m_blIsNew ? document->onNewDocument()
                                           : document->onOpenDocument(m_controller.getDocName(), &error);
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
    return m_documents.back().get();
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
