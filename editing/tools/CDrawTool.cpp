/*
 * Holds the canvas tools, the current shape number and the press and last points in one registry
 * shared by the whole program, and supplies the basic mouse handlers. Looking up a tool fills the
 * registry when it is empty. Derived tools pass their events on to the handlers here, which keep
 * the shared points current.
 */
#include "CDrawTool.h"

#include "CRectTool.h"
#include "CSelectTool.h"

namespace {

struct ToolRegistry {
    std::vector<std::unique_ptr<CDrawTool>> tools;
    CDrawTool* select = nullptr;
    int drawShape = kShapeSelect;
    FOLPoint down{};
    FOLPoint last{};
};

ToolRegistry& registry()
{
    static ToolRegistry r;
    return r;
}

} // namespace

CDrawTool::CDrawTool(int shape)
    : m_drawShape(shape)
{
}

void CDrawTool::initialize()
{
    ToolRegistry& r = registry();
    // A repeated call changes nothing, so tool pointers already handed out stay valid.
    if (!r.tools.empty())
        return;
    r.tools.push_back(std::make_unique<CRectTool>(kShapeLine));
    auto select = std::make_unique<CSelectTool>();
    // The raw pointer is taken before ownership moves into the list.
    r.select = select.get();
    r.tools.push_back(std::move(select));
    for (int shape : {kShapeRect, kShapeRoundRect, kShapeEllipse, kShapeArrow})
        r.tools.push_back(std::make_unique<CRectTool>(shape));
}

// Pointers from findTool() and selectTool() dangle after this; the next lookup builds new tools.
void CDrawTool::deallocate()
{
    ToolRegistry& r = registry();
    r.tools.clear();
    r.select = nullptr;
    r.drawShape = kShapeSelect;
    r.down = r.last = FOLPoint{};
}

CDrawTool* CDrawTool::findTool(int shape)
{
    initialize();
    const auto& tools = registry().tools;
    for (auto it = tools.rbegin(); it != tools.rend(); ++it)
        if ((*it)->drawShape() == shape)
            return it->get();
    return nullptr;
}

CDrawTool* CDrawTool::selectTool()
{
    initialize();
    return registry().select;
}

int CDrawTool::c_drawShape()
{
    return registry().drawShape;
}

void CDrawTool::setDrawShape(int shape)
{
    registry().drawShape = shape;
}

FOLPoint CDrawTool::c_down()
{
    return registry().down;
}

FOLPoint CDrawTool::c_last()
{
    return registry().last;
}

void CDrawTool::setLast(const FOLPoint& point)
{
    registry().last = point;
}

void CDrawTool::onLButtonDown(FOLDocumentView&, const FOLToolEvent&, const FOLPoint& point)
{
    registry().down = point;
    registry().last = point;
}

void CDrawTool::onMouseMove(FOLDocumentView&, const FOLToolEvent&, const FOLPoint& point)
{
    registry().last = point;
}

void CDrawTool::onMouseDrag(FOLDocumentView&, const FOLToolEvent&, const FOLPoint& point)
{
    registry().last = point;
}

void CDrawTool::onLButtonUp(FOLDocumentView& view, const FOLToolEvent&, const FOLPoint& point)
{
    // The comparison is exact: a press at (10, 20) released at (10, 20.5) is no click.
    if (point.x == registry().down.x && point.y == registry().down.y) {
        registry().drawShape = kShapeSelect;
        view.showSelectToolInShapesBox();
    }
}
