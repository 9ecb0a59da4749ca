#pragma once
#include "CCanvasData.h"
#include "CCover.h"
#include "CPaintObj.h"

#include <QColor>

#include <memory>
#include <vector>

// The page's objects in drawing order: index 0 is drawn first (backmost), the last index
// is frontmost. The page owns them; an undo step that takes one out keeps it alive.
using FOLObjectList = std::vector<std::shared_ptr<CPaintObj>>;

// What a page file holds: its version, paper colour and current page, its canvas data
// with the background, its objects in drawing order and the display sides and rectangles
// of the chosen product. The page reader fills it, the page writer and the compositor take
// it; the page document that edits it is built on it.
class FOLPageModel {
public:
    FOLPageModel() = default;
    virtual ~FOLPageModel() = default;
    FOLPageModel(const FOLPageModel&) = delete;
    FOLPageModel& operator=(const FOLPageModel&) = delete;

    const FOLObjectList& getObjects() const { return m_objects; }
    FOLObjectList& getObjects() { return m_objects; }
    // Replaces the whole list.
    void setObjects(FOLObjectList objects);
    // Every text takes the page's resolution again, after the canvas data's has changed.
    void takePageResolution();
    // Head: index 0 (backmost); else appended (frontmost).
    void Add(std::shared_ptr<CPaintObj> object, bool p_blShouldAddHead);
    // Directly behind the reference (at its index); appended when the reference is null or
    // not on this page.
    void Add(std::shared_ptr<CPaintObj> object, const CPaintObj* pAfter);
    // The index of the object, -1 when it is not on the page.
    int indexOf(const CPaintObj* object) const;

    CCanvasData* getCanvasData() const { return m_pCanvasData.get(); }
    void setCanvasData(std::unique_ptr<CCanvasData> canvas) { m_pCanvasData = std::move(canvas); }
    const QColor& getPaperColor() const { return m_paperColor; }
    void setPaperColor(const QColor& color) { m_paperColor = color; }
    int getCurrentPage() const { return m_nCurrentPage; }
    void setCurrentPage(int page) { m_nCurrentPage = page; }
    int getDocVersion() const { return m_nDocVersion; }
    void setDocVersion(int version) { m_nDocVersion = version; }

    // Display sides and rectangles of the page (copies of the chosen product's).
    CDisplaySidesList& displaySides() { return m_listDisplaySidesDoc; }
    const CDisplaySidesList& displaySides() const { return m_listDisplaySidesDoc; }
    CDisplayRectList& displayRects() { return m_listDisplayRectsDoc; }
    const CDisplayRectList& displayRects() const { return m_listDisplayRectsDoc; }

protected:
    FOLObjectList m_objects;
    std::unique_ptr<CCanvasData> m_pCanvasData;
    QColor m_paperColor = QColor::fromRgbF(0, 0, 0, 0);
    int m_nCurrentPage = 1;
    int m_nDocVersion = 0;
    CDisplaySidesList m_listDisplaySidesDoc;
    CDisplayRectList m_listDisplayRectsDoc;
};
