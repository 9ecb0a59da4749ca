#pragma once
#include "CPageAction.h"

// The program's own objects on the pasteboard join the page at the top (33033), in the
// order they were copied. Every paste counts one more in the canvas's paste counter (which
// places the next paste), even when the pasteboard held nothing to paste. Do finishes it.
class CPasteAction : public CPageAction {
public:
    CPasteAction(FOLDocumentView* view, unsigned int commandId);
    void Do() override;
    void Undo() override;
    void Redo() override;

    const FOLObjectList& objects() const { return m_objects; }
    bool isApplied() const { return m_applied; }

private:
    FOLObjectList m_objects;
    bool m_applied = false;
};
