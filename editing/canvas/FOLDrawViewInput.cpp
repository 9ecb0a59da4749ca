// The canvas's mouse and keys, Tab through guide lines and objects, and guide lines
// pulled from the strips along the visible area.
#include "FOLDrawView.h"

#include "CAlbumManager.h"
#include "CPaintMultiLineText.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLKeyTable.h"
#include "FOLRuler.h"
#include "GridLine.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {
FOLController* appController() { return FOLController::sharedController(); }

constexpr float kStrip = 40;  // the strips along the top and left of the visible area

// Brings an open page's window forward, or opens the page.
void showPage(FOLController& c, CAlbumManager& album, int index)
{
    if (auto* loaded = dynamic_cast<FOLDocument*>(album.getDocPtr(index))) {
        if (QWidget* w = c.documentController().windowOf(loaded)) {
            w->raise();
            w->activateWindow();
        }
        c.documentController().setCurrentDocument(loaded);
        c.m_nCurrentAlbIdx = index;
        return;
    }
    c.openPage(index);
}

bool gridShown()
{
    FOLController* c = appController();
    return c && c->appInfo().blGridShow;
}
} // namespace

// --- mouse ----------------------------------------------------------------------------------------------

void FOLDrawView::mousePressEvent(QMouseEvent* event)
{
    if (bIsSpaceBarPressed) {
        startPt = event->globalPosition().toPoint();
        if (QScrollArea* area = scrollArea())
            startOrigin = QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        return;
    }
    mc_NetSelection = FOLRect{};
    if (event->button() != Qt::LeftButton)
        return;  // the context menus are the canvas menus' own
    onLButtonDown(toPage(event->position()));
}

void FOLDrawView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press too.
    mousePressEvent(event);
    if (!bIsSpaceBarPressed && event->button() == Qt::LeftButton)
        m_bActive = true;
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
}

void FOLDrawView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !bIsSpaceBarPressed)
        onLButtonUp(toPage(event->position()));
}

void FOLDrawView::onLButtonDown(const FOLPoint& p)
{
    m_bActive = true;
    FOLDocument* document = folDocument();
    if (!document)
        return;
    if (gridShown() && document->getEditMode() == FOLDocument::kEditModeNormal) {
        if (guidePress(p))
            return;
    }
    if (!pageEntry())
        return;
}

void FOLDrawView::onLButtonUp(const FOLPoint& p)
{
    guideRelease(p);
    unsetCursor();
    if (FOLDocument* document = folDocument()) {
        for (const auto& object : document->getObjects())
            object->m_bFromMoveHandleTo = false;
    }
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
        document->addGridLine(line);
    }
    if (!entry)
        return true;
    std::shared_ptr<GridLine> found = entry->getGridLineFromPoint(p);
    if (!found && document->getAlbum())
        found = document->getAlbum()->getGridLineFromPoint(p);
    if (found) {
        entry->setCurrentActiveGridLine(found.get());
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
    if (inDeleteZone(visiblePageRect(), p))
        onDeleteGrid();
}

void FOLDrawView::onDeleteGrid()
{
    m_guidePressed = false;
    FOLDocument* document = folDocument();
    CActiveAlbumPage* entry = pageEntry();
    GridLine* line = entry ? entry->currentActiveGridLine() : nullptr;
    if (!line)
        return;
    setNeedsDisplayInRect(line->getGirddLineRect());
    if (CAlbumManager* album = document->getAlbum())
        album->removeAlbumGridLine(line);
    document->removeGridLine();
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
    switch (code) {
    case kFOLKeySpace:
        bIsSpaceBarPressed = true;
        QWidget::setCursor(Qt::OpenHandCursor);
        return true;
    case kFOLKeyTab:
        if (document && document->getEditMode() != FOLDocument::kEditModeCrop)
            onTab(flags & kFOLShiftKeyMask);
        return true;
    case kFOLKeyForwardDelete:
    case kFOLKeyDelete:
        if (m_selection.empty())
            onDeleteGrid();
        return true;
    case kFOLKeyPageUp:
    case kFOLKeyPageDown:
        if (c && document && document->getAlbum()) {
            const int count = document->getAlbum()->getNoOfAlbumPages();
            const int index = document->getAlbum()->getIndex(document);
            const int next = code == kFOLKeyPageUp ? index - 1 : index + 1;
            if (count > 0 && next >= 0 && next < count && next != index)
                showPage(*c, *document->getAlbum(), next);
        }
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
