#pragma once
#include "CPageAction.h"

#include "GridLine.h"

#include <optional>

// Guide line actions. Each removes and re-adds its own line (not whichever line is current
// meanwhile), and a line of the whole album stays the album's through delete and undo.

// A new line joins the page's lines and becomes the current line (11). The caller finishes it.
class CGuideAddAction : public CPageAction {
public:
    CGuideAddAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<GridLine> guide);
    void Do() override;
    void Undo() override;
    void Redo() override;
    virtual void PerformOperation();

    bool isApplied() const { return m_applied; }

private:
    std::shared_ptr<GridLine> m_guide;
    bool m_applied = false;
};

// The line leaves the page's or the album's lines (33032). Made while the line is still
// on its list (that tells an album line from a page line); Do takes it off.
class CGuideDeleteAction : public CPageAction {
public:
    CGuideDeleteAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<GridLine> guide);
    void Do() override;
    void Undo() override;
    void Redo() override;

    bool isApplied() const { return m_applied; }
    bool isAlbumWide() const { return m_albumWide; }

private:
    void remove();

    std::shared_ptr<GridLine> m_guide;
    bool m_albumWide = false;
    bool m_applied = false;
};

// The line moved (33021): its state before is kept at construction, after at Do; the
// caller moves it between the two.
class CGuideEditAction : public CPageAction {
public:
    CGuideEditAction(FOLDocumentView* view, unsigned int commandId, std::shared_ptr<GridLine> guide);
    void Do() override;
    void Undo() override;
    void Redo() override;

    GridLine* guide() const { return m_guide.get(); }

private:
    std::shared_ptr<GridLine> m_guide;
    GridLine m_before;
    std::optional<GridLine> m_after;
};
