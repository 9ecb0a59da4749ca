#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CAlbumManager;
class FOLController;
class FOLDocument;
class QWidget;

// The program's open page documents. It creates them for the controller (the page named
// by the controller's document name, or a new page), owns them until they are closed, and
// knows the current one: the document whose page window is active, which the page
// window reports (none before a page window exists).
class FOLDocumentController {
public:
    explicit FOLDocumentController(FOLController& controller);
    ~FOLDocumentController();

    // Opens a page document as the controller asks: the memory guard runs first; a new
    // page (m_blIsNew) is set up empty, else the page file of the controller's document
    // name is read. An earlier page document of that index with unsaved changes is saved
    // first. The document enters the album at the current index and gets its page window
    // (which becomes the current one). Null, with the page reader's alert, when it cannot
    // be opened.
    FOLDocument* newDocument();
    // While set, pages open with their windows unshown and the current page stays: pages
    // opened only to be rewritten and closed again.
    void setOpeningUnseen(bool unseen) { m_unseen = unseen; }

    const std::vector<std::unique_ptr<FOLDocument>>& documents() const { return m_documents; }
    int documentCount() const { return static_cast<int>(m_documents.size()); }

    // The page window of a document (made by the program's page-window factory), or null.
    QWidget* windowOf(const FOLDocument* document) const;

    FOLDocument* currentDocument() const { return m_current; }
    // The page window that became active reports its document (null: none is active).
    void setCurrentDocument(FOLDocument* document);

    // Closes one document: it leaves the album's loaded pages and is destroyed. Unsaved
    // changes are not asked about; the callers decide that before.
    void closeDocument(FOLDocument* document);
    // Closes every document, then calls back with whether all of them closed.
    void closeAllDocumentsWithDelegate(const std::function<void(bool allClosed)>& didCloseAll);

private:
    void saveEarlierPage(CAlbumManager& album, int index);

    FOLController& m_controller;
    std::vector<std::unique_ptr<FOLDocument>> m_documents;
    // Each page window goes before its document: it shows the document until then.
    std::vector<std::pair<const FOLDocument*, std::unique_ptr<QWidget>>> m_windows;
    FOLDocument* m_current = nullptr;
    bool m_unseen = false;
};
