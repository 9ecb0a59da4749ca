// The canvas's mouse and keys, Tab through guide lines and objects, and guide lines
// pulled from the strips along the visible area.
#include "FOLDrawView.h"

#include "CAlbumManager.h"
#include "CDeleteAction.h"
#include "CDrawTool.h"
#include "CGuideActions.h"
#include "CRotateTracker.h"
#include "CSelectTool.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLCanvasDrawing.h"
#include "FOLController.h"
#include "FOLKeyTable.h"
#include "FOLRuler.h"
#include "FOLWindowRoles.h"
#include "GridLine.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

namespace {
FOLController* appController() { return FOLController::sharedController(); }

constexpr float kStrip = 40;  // the strips along the top and left of the visible area

bool gridShown()
{
    FOLController* c = appController();
    return c && c->appInfo().blGridShow;
}
} // namespace

// --- mouse ----------------------------------------------------------------------------------------------

namespace {
FOLToolEvent toolEvent(Qt::KeyboardModifiers modifiers) { return FOLToolEvent{FOLMacFlagsFromQtModifiers(modifiers), -1}; }
CDrawTool* currentTool() { return CDrawTool::findTool(CDrawTool::c_drawShape()); }
} // namespace

void FOLDrawView::mousePressEvent(QMouseEvent* event)
{
    if (bIsSpaceBarPressed) {
        startPt = event->globalPosition().toPoint();
        if (QScrollArea* area = scrollArea())
            startOrigin = QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        return;
    }
    mc_NetSelection = FOLRect{};
    endObjectDrag();
    m_contextClick = false;
    if (event->button() != Qt::LeftButton)
        return;  // the context menus are the canvas menus' own
    // A Control-click is the right button's: the context menu, and nothing for the tool
    // until the button is up again.
    if (FOLMacFlagsFromQtModifiers(event->modifiers()) & kFOLControlKeyMask) {
        m_contextClick = true;
        onContextMenu(toPage(event->position()), event->globalPosition().toPoint());
        return;
    }
    onLButtonDown(toPage(event->position()), toolEvent(event->modifiers()));
}

void FOLDrawView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press and a double click.
    mousePressEvent(event);
    if (!bIsSpaceBarPressed && !m_contextClick && event->button() == Qt::LeftButton)
        onLButtonDblClk(toPage(event->position()), toolEvent(event->modifiers()));
}

void FOLDrawView::mouseMoveEvent(QMouseEvent* event)
{
    if (bIsSpaceBarPressed) {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // The page follows the hand.
        if (QScrollArea* area = scrollArea()) {
            const QPoint now = event->globalPosition().toPoint();
            area->horizontalScrollBar()->setValue(startOrigin.x() - (now.x() - startPt.x()));
            area->verticalScrollBar()->setValue(startOrigin.y() - (now.y() - startPt.y()));
        }
        return;
    }
    CDrawTool* tool = currentTool();
    if (!tool || (m_contextClick && (event->buttons() & Qt::LeftButton)))
        return;
    const FOLPoint p = toPage(event->position());
    if (event->buttons() & Qt::LeftButton) {
        tool->onMouseDrag(*this, toolEvent(event->modifiers()), p);
        m_objectsDragged = FOLSelectToolState().selectMode == 2 && !m_rotate && CDrawTool::c_drawShape() == kShapeSelect;
    }
    else if (m_bActive)
        tool->onMouseMove(*this, toolEvent(event->modifiers()), p);
}

void FOLDrawView::endObjectDrag()
{
    m_objectsDragged = false;
    m_dragBackdrop = {};
}

void FOLDrawView::mouseReleaseEvent(QMouseEvent* event)
{
    endObjectDrag();
    if (event->button() == Qt::LeftButton && std::exchange(m_contextClick, false))
        return;
    if (event->button() == Qt::LeftButton && !bIsSpaceBarPressed)
        onLButtonUp(toPage(event->position()), toolEvent(event->modifiers()));
}

void FOLDrawView::onLButtonDown(const FOLPoint& p, const FOLToolEvent& event)
{
    m_bActive = true;
    FOLDocument* document = folDocument();
    if (!document)
        return;
    if (gridShown() && document->getEditMode() == FOLDocument::kEditModeNormal) {
        if (guidePress(p))
            return;
    }
    if (!pageEntry() || !m_bActive)
        return;
    if (m_rotate)
        m_RotateTracker->OnLButtonDown(event.modifierFlags, p);
    dropEmptyTexts();
    if (document->getEditMode() == FOLDocument::kEditModeCrop && !m_rotate)
        takeCropFrameAtItsCorner(p);
    if (CDrawTool* tool = currentTool())
        tool->onLButtonDown(*this, event, p);
    // The page is marked changed by the steps its history records, not by the press.
}

void FOLDrawView::onLButtonUp(const FOLPoint& p, const FOLToolEvent& event)
{
    guideRelease(p);
    unsetCursor();
    if (m_rotate) {
        FOLEndRotationMode(*this, event, p);
        m_bOnlineRot = true;
    }
    if (CDrawTool* tool = currentTool())
        tool->onLButtonUp(*this, event, p);
    if (FOLDocument* document = folDocument()) {
        for (const auto& object : document->getObjects())
            object->m_bFromMoveHandleTo = false;
    }
}

void FOLDrawView::onLButtonDblClk(const FOLPoint& p, const FOLToolEvent& event)
{
    m_bActive = true;
    CDrawTool* tool = currentTool();
    if (!tool)
        return;
    FOLDocument* document = folDocument();
    if (document && document->getEditMode() == FOLDocument::kEditModeCrop) {
        if (dynamic_cast<CPaintShape*>(document->objectAt(p))) {
            // The crop rectangle being edited starts again from the photo's whole frame.
            CPaintShape* crop = document->m_CropRect.get();
            CPaintPhoto* photo = document->m_CropPhoto.get();
            if (crop && photo && document->objectAt(p) == crop && !crop->m_bLock) {
                InvalObj(crop);
                crop->m_rcPosition = photo->m_rcPosition;
                crop->updateBaseRect();
                crop->m_bValueChanged = true;
                photo->m_bLock = true;
                crop->setTransparency(75);
                select(crop, false);
                InvalObj(crop);
            }
            return;
        }
    }
    tool->onLButtonDblClk(*this, event, p);
    // The photos double-clicked join the album's favourites; a template's placeholder
    // picture is the program's own, no photo of the user's.
    if (FOLController* c = appController())
        for (CPaintObj* object : std::vector<CPaintObj*>(m_selection))
            if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object);
                photo && !photo->getPhotoFileName().empty() && !FOLCanvasDrawing::isPlaceholder(*photo))
                c->onUpdateFavourites(QString::fromStdString(photo->getPhotoFileName()), true);
    onUpdate(0, nullptr);
}

bool FOLDrawView::isEmptyText(const CPaintObj& object)
{
    // Spaces alone show nothing either.
    if (const auto* text = dynamic_cast<const CPaintText*>(&object))
        return !text->getTextString() || QString::fromStdString(*text->getTextString()).trimmed().isEmpty();
    if (const auto* block = dynamic_cast<const CPaintMultiLineText*>(&object))
        return block->getTextString().empty();
    return false;
}

void FOLDrawView::dropEmptyTexts(bool keepSelected)
{
    FOLDocument* document = folDocument();
    if (!document)
        return;
    std::vector<CPaintObj*> empty;
    for (const auto& object : document->getObjects())
        if (isEmptyText(*object) && !(keepSelected && isSelected(object.get())))
            empty.push_back(object.get());
    if (empty.empty())
        return;
    if (CMAction* pending = lastAction(); pending && !pending->IsFinished())
        pending->Finish();
    auto* action = new CDeleteAction(this, 33032, empty);
    action->Do();
    setLastAction(action);
    action->Finish();
}

void FOLDrawView::dropEmptyTextsLeftBehind()
{
    if (m_emptyTextDropQueued)
        return;
    m_emptyTextDropQueued = true;
    // Not within the step that changed the selection: it may still be making its own
    // undo step.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_emptyTextDropQueued = false;
            FOLDocument* document = folDocument();
            if (document && document->getEditMode() == FOLDocument::kEditModeNormal)
                dropEmptyTexts(true);
        },
        Qt::QueuedConnection);
}

void FOLDrawView::onEditClear()
{
    FOLDocument* document = folDocument();
    if (m_selection.empty() || !document || document->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    auto* action = new CDeleteAction(this, 33032, std::vector<CPaintObj*>(m_selection));
    action->Do();
    setLastAction(action);
    action->Finish();
    if (m_selection.empty())
        DisbleQualityIndicator();
    setButtonStates();
    onUpdate(0, nullptr);
}

// --- guide lines ------------------------------------------------------------------------------------------

bool FOLDrawView::inTopStrip(const FOLRect& V, const FOLPoint& p)
{
    return p.x >= V.origin.x && p.x <= V.origin.x + V.size.width && p.y >= V.origin.y && p.y <= V.origin.y + kStrip;
}

bool FOLDrawView::inLeftStrip(const FOLRect& V, const FOLPoint& p)
{
    return p.y >= V.origin.y && p.y <= V.origin.y + V.size.height && p.x >= V.origin.x && p.x <= V.origin.x + kStrip;
}

bool FOLDrawView::inDeleteZone(const FOLRect& V, const FOLPoint& p)
{
    // The strip the user sees, or beyond it towards the rulers.
    return p.x <= V.origin.x + kStrip || p.y <= V.origin.y + kStrip;
}

bool FOLDrawView::guidePress(const FOLPoint& p)
{
    FOLDocument* document = folDocument();
    CActiveAlbumPage* entry = pageEntry();
    const CLastRulerInfo& ruler = FOLRulerSettings();
    const FOLRect V = visiblePageRect();
    // A drag whose release never came is kept where it ended.
    if (m_guideEdit || m_guidePulled)
        finishGuideEdit(true);
    if (ruler.blGridOnOff && ruler.blVisible && (inTopStrip(V, p) || inLeftStrip(V, p))) {
        m_guidePressed = true;
        if (entry && entry->currentActiveGridLine())
            setNeedsDisplayInRect(entry->currentActiveGridLine()->getGirddLineRect());
        auto line = std::make_shared<GridLine>();
        if (inTopStrip(V, p)) {
            line->setGirddLine_Direction(0);
            line->setGirddLine_Start_Point({V.origin.x, p.y});
            line->setGirddLine_End_Point({V.origin.x + V.size.width, p.y});
            line->setGirddLineRect(FOLMakeRect(V.origin.x, p.y - 5, V.size.width, 10));
        } else {
            line->setGirddLine_Direction(1);
            line->setGirddLine_Start_Point({p.x, V.origin.y});
            line->setGirddLine_End_Point({p.x, V.origin.y + V.size.height});
            line->setGirddLineRect(FOLMakeRect(p.x - 5, V.origin.y, 10, V.size.height));
        }
        // Recorded at the release, where it is dropped.
        if (document->addGridLine(line))
            m_guidePulled = line;
    }
    if (!entry)
        return true;
    std::shared_ptr<GridLine> found = entry->getGridLineFromPoint(p);
    if (!found && document->getAlbum())
        found = document->getAlbum()->getGridLineFromPoint(p);
    if (found) {
        entry->setCurrentActiveGridLine(found.get());
        // The move the select tool makes of it is recorded at the release.
        delete m_guideEdit;
        m_guideEdit = new CGuideEditAction(this, 33021, found);
        m_guideBefore = *found;
        setLastAction(m_guideEdit);
        // Picking a line empties the selection; the panels keep what they show.
        m_selection.clear();
        m_guidePressed = true;
        update();
        return true;
    }
    if (m_selection.empty())
        entry->setCurrentActiveGridLine(nullptr);
    update();
    return false;
}

void FOLDrawView::guideRelease(const FOLPoint& p)
{
    if (!m_guidePressed)
        return;
    m_guidePressed = false;
    const bool drop = inDeleteZone(visiblePageRect(), p);
    const bool pulled = m_guidePulled != nullptr;
    finishGuideEdit(!drop);
    // A line pulled now and dropped back was never there; an older line goes as one step.
    if (drop && !pulled)
        onDeleteGrid();
}

void FOLDrawView::finishGuideEdit(bool keep)
{
    std::unique_ptr<CGuideEditAction> edit(std::exchange(m_guideEdit, nullptr));
    std::shared_ptr<GridLine> pulled = std::exchange(m_guidePulled, nullptr);
    std::optional<GridLine> before = std::exchange(m_guideBefore, std::nullopt);
    if (edit && lastAction() == edit.get())
        setLastAction(nullptr);
    // Another command completed the picked line's edit on its way: the history owns it.
    if (edit && edit->IsDone()) {
        static_cast<void>(edit.release());
        before.reset();
    }
    FOLDocument* document = folDocument();
    if (pulled && document) {
        setNeedsDisplayInRect(pulled->getGirddLineRect());
        document->removeGridLine(pulled.get());
        if (keep) {
            auto* add = new CGuideAddAction(this, 11, pulled);
            add->Do();
            setLastAction(add);
            add->Finish();
        }
        update();
        return;
    }
    GridLine* line = edit ? edit->guide() : nullptr;
    if (!line || !before)
        return;
    if (!keep) {
        // Deleted from where it was picked, so that undo puts it back there.
        setNeedsDisplayInRect(line->getGirddLineRect());
        *line = *before;
        return;
    }
    const bool moved = !(line->getGirddLine_Start_Point() == before->getGirddLine_Start_Point()) ||
                       !(line->getGirddLine_End_Point() == before->getGirddLine_End_Point());
    if (moved) {
        CGuideEditAction* done = edit.release();
        done->Do();
        setLastAction(done);
        done->Finish();
    }
}

void FOLDrawView::onDeleteGrid()
{
    m_guidePressed = false;
    FOLDocument* document = folDocument();
    CActiveAlbumPage* entry = pageEntry();
    // Crop mode shows no guide lines, so none is deleted while it lasts.
    GridLine* line = entry && document && document->getEditMode() != FOLDocument::kEditModeCrop
        ? entry->currentActiveGridLine()
        : nullptr;
    if (!line)
        return;
    setNeedsDisplayInRect(line->getGirddLineRect());
    std::shared_ptr<GridLine> shared;
    for (int i = 0; i < entry->getPageGridLinesCount() && !shared; ++i)
        if (entry->getGridLineObject(i).get() == line)
            shared = entry->getGridLineObject(i);
    CAlbumManager* album = document->getAlbum();
    for (int i = 0; album && i < album->getAlbumGridLinesCount() && !shared; ++i)
        if (album->getGridLineObject(i).get() == line)
            shared = album->getGridLineObject(i);
    if (!shared)
        return;
    // The action removes this very line, from the album's lines when it is album-wide.
    auto* remove = new CGuideDeleteAction(this, 33032, shared);
    remove->Do();
    setLastAction(remove);
    remove->Finish();
    update();
}

void FOLDrawView::onGridUniversal()
{
    m_guidePressed = false;
    CActiveAlbumPage* entry = pageEntry();
    FOLDocument* document = folDocument();
    GridLine* line = entry ? entry->currentActiveGridLine() : nullptr;
    CAlbumManager* album = document ? document->getAlbum() : nullptr;
    if (!line || !album)
        return;
    for (int i = 0; i < entry->getPageGridLinesCount(); ++i) {
        std::shared_ptr<GridLine> held = entry->getGridLineObject(i);
        if (held.get() == line) {
            album->addAlbumGridLine(held);
            entry->removePageGridLineIndex(i);
            entry->setCurrentActiveGridLine(line);
            // Not undoable, but a change to save: the album's and the page's lists differ now.
            document->setModifiedFlag(true);
            break;
        }
    }
    update();
}

// --- keys ---------------------------------------------------------------------------------------------------

void FOLDrawView::keyPressEvent(QKeyEvent* event)
{
    const int code = FOLMacKeyCodeFromQtKey(event->key() == Qt::Key_Backtab ? Qt::Key_Tab : event->key());
    unsigned long flags = FOLMacFlagsFromQtModifiers(event->modifiers());
    if (event->key() == Qt::Key_Backtab)
        flags |= kFOLShiftKeyMask;
    if (event->isAutoRepeat() && code == kFOLKeySpace)
        return;
    if (performKeyEquivalent(code, flags))
        return;
    if (!handleKey(code, flags))
        event->ignore();
}

void FOLDrawView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    handleKeyUp(FOLMacKeyCodeFromQtKey(event->key()));
}

bool FOLDrawView::handleKeyUp(int code)
{
    if (code != kFOLKeySpace)
        return false;
    unsetCursor();
    bIsSpaceBarPressed = false;
    return true;
}

bool FOLDrawView::handleKey(int code, unsigned long flags)
{
    FOLDocument* document = folDocument();
    FOLController* c = appController();
    const bool cropping = document && document->getEditMode() == FOLDocument::kEditModeCrop;
    switch (code) {
    case kFOLKeySpace:
        bIsSpaceBarPressed = true;
        QWidget::setCursor(Qt::OpenHandCursor);
        return true;
    case kFOLKeyReturn:
        if (!cropping)
            return false;
        applyCrop();
        return true;
    case kFOLKeyEscape:
        onCancelEdit();
        return true;
    case kFOLKeyTab:
        if (document && !cropping)
            onTab(flags & kFOLShiftKeyMask);
        return true;
    case kFOLKeyForwardDelete:
    case kFOLKeyDelete:
        if (!m_selection.empty())
            onEditClear();
        else
            onDeleteGrid();
        return true;
    case kFOLKeyS:
    case kFOLKeyE:
    case kFOLKeyT:
    case kFOLKeyC:
    case kFOLKeyF:
    case kFOLKeyQ:
        // Crop mode keeps the panels off: their keys wait until the crop is done.
        if (!cropping)
            forwardKeyToPanel(code, flags);
        return true;
    case kFOLKeyF2:
    case kFOLKeyF3:
    case kFOLKeyF4:
    case kFOLKeyF5:
    case kFOLKeyF6:
    case kFOLKeyF7:
        // The gallery pane's own keys, which it takes with Command alone; the page has none
        // of its own on these keys, so without Command they do nothing.
        if (!cropping && (flags & kFOLCommandKeyMask))
            forwardKeyToPanel(code, flags);
        return true;
    case kFOLKeyLeftArrow:
    case kFOLKeyRightArrow:
    case kFOLKeyDownArrow:
    case kFOLKeyUpArrow:
        FOLCanvasArrowKey(*this, FOLToolEvent{flags, code});
        return true;
    case kFOLKeyPageUp:
    case kFOLKeyPageDown:
        // The previous and next page commands, as the gallery's "<" and ">" go them: by
        // spread in the dual view, round the album's ends. The page being cropped stays in
        // front until its crop is applied or cancelled.
        if (FOLWindowRoles* roles = c && c->windows() ? c->windows()->windowRoles() : nullptr;
            roles && roles->gallery() && !cropping)
            roles->gallery()->navigatePages(code == kFOLKeyPageUp ? -1 : 1);
        return true;
    default:
        return false;
    }
}

void FOLDrawView::onTab(bool shift)
{
    if (tabGuideLine())
        return;
    FOLDocument* document = folDocument();
    const FOLObjectList& objects = document->getObjects();
    if (objects.empty())
        return;
    if (m_selection.size() != 1) {
        m_selection.clear();
        select(objects.front().get(), false);
    }
    const auto current = std::vector<CPaintObj*>(m_selection);
    const int n = int(objects.size());
    for (CPaintObj* g : current) {
        const int i = document->indexOf(g);
        if (i < 0)
            continue;
        CPaintObj* next = objects[size_t(shift ? (i + n - 1) % n : (i + 1) % n)].get();
        if (next == g)
            continue;
        m_selection.push_back(next);
        next->Select(false);
        Deselect(g);
    }
    onUpdate(0, nullptr);
}

bool FOLDrawView::tabGuideLine()
{
    CActiveAlbumPage* entry = pageEntry();
    CAlbumManager* album = folDocument()->getAlbum();
    GridLine* current = entry ? entry->currentActiveGridLine() : nullptr;
    if (!current || entry->getPageGridLinesCount() == 0)
        return false;
    const int pageCount = entry->getPageGridLinesCount();
    const int albumCount = album ? album->getAlbumGridLinesCount() : 0;
    std::shared_ptr<GridLine> next = entry->getGridLineObject(0);
    for (int i = 0; i < pageCount; ++i) {
        if (entry->getGridLineObject(i).get() == current) {
            if (i + 1 < pageCount)
                next = entry->getGridLineObject(i + 1);
            else if (albumCount > 0)
                next = album->getGridLineObject(0);
        }
    }
    for (int i = 0; i < albumCount; ++i) {
        if (album->getGridLineObject(i).get() == current && i + 1 < albumCount)
            next = album->getGridLineObject(i + 1);
    }
    entry->setCurrentActiveGridLine(next.get());
    onUpdate(0, nullptr);
    return true;
}
