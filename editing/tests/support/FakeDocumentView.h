/*
 * Lets tools and actions run against plain public fields in place of a real canvas. A test presets
 * fields such as zoom, settings or bounds, calls a tool, and then reads the selection, the
 * counters and the logs. Setters and getters share the same field, so what a tool stores in one
 * call it meets again in the next. Objects, actions and the document are held as raw pointers and
 * are not owned here; the pasteboard is the exception.
 */
#pragma once
#include "CPaintObj.h"
#include "FOLDocument.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// A page canvas without a window: keeps the selection, the pending action, the rotation
// state and the paste counter as the canvas does, and records what it was asked to show.
// Undo-target and selection behaviour follow the canvas; drawing requests are only counted.
class FakeDocumentView : public FOLDocumentView {
public:
    // The document may be null; selectWithInRect() then adds nothing and removeLastAction() does
    // nothing.
    explicit FakeDocumentView(FOLDocument* document = nullptr) : document(document) {}

    // CMActionView
    void* getActionTarget() const override { return document; }
    CMAction* lastAction() const override { return pending; }
    // Replaces the pointer without deleting the former action; its lifetime is the business of the
    // caller or the document.
    void setLastAction(CMAction* action) override { pending = action; }
    void makeKeyWindow() override { ++keyWindowRequests; }

    FOLDocument* folDocument() const override { return document; }
    // A fixed page rectangle, independent of both pageSize and bounds.
    FOLRect getBgRect() const override { return FOLMakeRect(-50, -25, 100, 50); }
    void setPageSize(const FOLSize& size) override { pageSize = size; }
    FOLRect viewBounds() const override { return bounds; }
    float zoomScale() const override { return zoom; }
    // Deactivations are not counted.
    void onActivateView(bool activate) override { activations += activate ? 1 : 0; }

    const std::vector<CPaintObj*>& selection() const override { return selected; }
    // Select(nullptr, false) is the way to clear the selection. An object already in it is not
    // added twice, and back() is the one added last.
    void select(CPaintObj* object, bool bAdd) override
    {
        if (!bAdd)
            selected.clear();
        if (object && !isSelected(object))
            selected.push_back(object);
    }
    // Logged even when the object was not selected.
    void Deselect(CPaintObj* object) override
    {
        deselected.push_back(object);
        std::erase(selected, object);
    }
    // Takes the object out of the selection and logs it; the document's own list is not touched.
    void Remove(CPaintObj* object) override
    {
        removed.push_back(object);
        std::erase(selected, object);
    }
    bool isSelected(const CPaintObj* object) const override
    {
        return std::find(selected.begin(), selected.end(), object) != selected.end();
    }
    void selectWithInRect(const FOLRect& rect, bool bAdd) override
    {
        // Clearing comes before the crop check, so in crop mode a call that does not add still
        // empties the selection.
        if (!bAdd)
            selected.clear();
        if (!document || document->getEditMode() == FOLDocument::kEditModeCrop)
            return;
        for (const auto& object : document->getObjects())
            if (object->inRect(rect) && !isSelected(object.get()))
                selected.push_back(object.get());
    }
    FOLRect netSelection() const override { return net; }
    void setNetSelection(const FOLRect& rect) override { net = rect; }

    void InvalObj(CPaintObj* object) override { invalidated.push_back(object); }
    void onUpdate(int hint, const std::vector<CPaintObj*>* objects) override { ++updates; }
    void setNeedsDisplayInRect(const FOLRect& rect) override { redrawnRects.push_back(rect); }
    void redrawRulerMarkers() override { ++rulerMarkerRedraws; }

    // An unfinished action blocks a new one, which is how the tools keep a whole drag in a single
    // action.
    bool canAddNewAction() const override { return !pending || pending->IsFinished(); }
    void removeLastAction() override;
    bool isUndoRecording() const override { return undoRecording; }

    int rotateMode() const override { return rotate; }
    void setRotateMode(int mode) override { rotate = mode; }
    CRotateTracker* rotateTracker() override { return tracker; }
    bool rotateFlag() const override { return inRotationZone; }
    void setRotateFlag(bool inZone) override { inRotationZone = inZone; }

    int pasteCount() const override { return copies; }
    void setPasteCount(int count) override { copies = count; }
    // The copies become the new selection as raw pointers, while the returned shared pointers own
    // them. The caller has to keep those, or the selection dangles. An empty pasteboard leaves the
    // selection as it was.
    std::vector<std::shared_ptr<CPaintObj>> pasteNative() override
    {
        if (pasteboard.empty())
            return {};
        selected.clear();
        std::vector<std::shared_ptr<CPaintObj>> objects;
        for (const auto& original : pasteboard) {
            std::shared_ptr<CPaintObj> copy = original->Clone1();
            // Taken before the move on the next line empties the pointer.
            selected.push_back(copy.get());
            objects.push_back(std::move(copy));
        }
        return objects;
    }

    void setCursor(const std::string& name) override { cursors.push_back(name); }
    // Number 3 is logged as "#3", so numbers and names can share one list.
    void setCursorNumber(int number) override { cursors.push_back("#" + std::to_string(number)); }
    bool isMouseInVisibleEffectsBox() const override { return mouseInEffectsBox; }
    void showSelectToolInShapesBox() override { ++shapesBoxArrowPresses; }
    FOLCanvasToolSettings toolSettings() const override { return settings; }
    bool isGuideDragging() const override { return guideDragging; }
    void setShapeArrowFlags(bool shape, bool arrow) override
    {
        flagShape = shape;
        flagArrow = arrow;
    }
    bool isInfoPanelOpen() const override { return infoPanelOpen; }
    void showPointInInfoPanel(const FOLPoint& point) override { infoPanelPoints.push_back(point); }
    void refreshInfoPanel() override { ++infoPanelRefreshes; }

    // The last cursor asked for; empty when none.
    std::string lastCursor() const { return cursors.empty() ? std::string() : cursors.back(); }

    FOLDocument* document = nullptr;
    CMAction* pending = nullptr;
    CRotateTracker* tracker = nullptr;
    std::vector<CPaintObj*> selected;
    // These logs keep call order and repeats, and nothing in the class clears them.
    std::vector<CPaintObj*> removed;
    std::vector<CPaintObj*> deselected;
    std::vector<CPaintObj*> invalidated;
    std::vector<FOLRect> redrawnRects;
    std::vector<std::string> cursors;
    std::vector<FOLPoint> infoPanelPoints;
    // What pasteNative unarchives: copies of these (Clone1).
    std::vector<std::shared_ptr<CPaintObj>> pasteboard;
    FOLCanvasToolSettings settings;
    FOLRect bounds = FOLMakeRect(-500, -400, 1000, 800);
    FOLRect net{};
    FOLSize pageSize{};
    float zoom = 1.0f;
    int rotate = 0;
    bool inRotationZone = false;
    bool undoRecording = true;
    bool mouseInEffectsBox = false;
    bool guideDragging = false;
    bool infoPanelOpen = false;
    // The start values are the opposite of what the select tool sets first at a release, so a test
    // can tell that the call came.
    bool flagShape = true;
    bool flagArrow = false;
    int copies = 0;
    int keyWindowRequests = 0;
    int activations = 0;
    int updates = 0;
    int rulerMarkerRedraws = 0;
    int shapesBoxArrowPresses = 0;
    int infoPanelRefreshes = 0;
};

// The pending pointer is not cleared here, so a caller that drops the action also calls
// setLastAction(nullptr), as CRectTool does.
inline void FakeDocumentView::removeLastAction()
{
    if (document)
        document->removeLastAction();
}
