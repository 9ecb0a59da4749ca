#pragma once
#include "CMAction.h"
#include "FOLDocument.h"

#include <memory>
#include <vector>

class CPaintObj;

// The index of the object in the page's list; -1 when it is not on the page (an absent
// object has no position, rather than the backmost one).
int GetObjectPosition(const FOLObjectList& list, const CPaintObj* object);

// An undoable change of one page, made on the page's canvas: the canvas's page document is
// its undo target. The canvas and its page outlive the action (a page takes its history
// with it when it goes).
class CPageAction : public CMAction {
public:
    CPageAction(FOLDocumentView* view, unsigned int commandId);

protected:
    FOLDocumentView* pageView() const { return m_pPageView; }
    // The canvas's page; null when the canvas shows none.
    FOLDocument* page() const;
    // The page's own reference to an object it holds; null when it is not on the page.
    std::shared_ptr<CPaintObj> pageObject(const CPaintObj* object) const;
    // Puts the object back at index (appended when index is past the top).
    void insertAt(std::shared_ptr<CPaintObj> object, int index) const;
    // The whole view is redrawn.
    void redraw() const;

    // Reports to the album's used-file list (through the application).
    static void reportObjects(const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete);
    static void reportPaths(const std::string& strAdd, const std::string& strRemove);

private:
    FOLDocumentView* m_pPageView;
};
