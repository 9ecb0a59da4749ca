#include "FOLDrawView.h"

#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CGuideActions.h"
#include "CRotateTracker.h"
#include "CUndoManager.h"
#include "FOLController.h"
#include "FOLKeyFocus.h"
#include "FOLDocumentController.h"
#include "FOLDrawWindowController.h"
#include "FOLMainWindows.h"
#include "FOLWindowRoles.h"
#include "GridLine.h"

#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {
FOLController* appController() { return FOLController::sharedController(); }
// The canvas made active last (main thread only): when another one is, its page has left
// the front.
QPointer<FOLDrawView> g_frontView;
} // namespace

FOLDrawView::FOLDrawView(QWidget* parent) : FOLZoomView(parent), m_RotateTracker(std::make_unique<CRotateTracker>())
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (FOLController* c = appController()) {
        const auto atLeastTwo = [c](const char* key) { return c->getPrefrenceInfo(key).toInt() >= 2; };
        c->m_blShowGridLine = atLeastTwo("Show GridLine");
        c->m_blShowTracker = atLeastTwo("Show Tracker");
        // The margin rectangle is shown as the user left it, for a user-defined page size only.
        c->m_blShowSafeArea = atLeastTwo("Show SafeArea") && CAlbumSetupState::sharedInstance().m_blUserDefined;
    }
}

FOLDrawView::~FOLDrawView()
{
    // An edit still pending (a turn begun at the handle and never released) is this
    // canvas's own until it is done.
    if (m_lastAction && m_lastAction != m_guideEdit && !m_lastAction->IsDone())
        delete m_lastAction;
    // A picked line's edit that another command completed is in the history already.
    if (m_guideEdit && !m_guideEdit->IsDone())
        delete m_guideEdit;
    // The page's actions point at this canvas: its history goes with it.
    if (gUndoManager && actionTarget)
        gUndoManager->ClearTarget(actionTarget);
    m_lastAction = nullptr;
    if (FOLDocument* document = folDocument(); document && document->drawView() == this)
        document->setDrawView(nullptr);
}

void FOLDrawView::setFOLWindowController(FOLDrawWindowController* controller) { m_WindowController = controller; }

FOLDocument* FOLDrawView::folDocument() const { return m_WindowController ? m_WindowController->document() : nullptr; }

CActiveAlbumPage* FOLDrawView::pageEntry() const
{
    FOLDocument* document = folDocument();
    CAlbumManager* album = document ? document->getAlbum() : nullptr;
    if (!album)
        return nullptr;
    const std::shared_ptr<CActiveAlbumPage> entry = album->getActiveAlbumPage(album->getIndex(document));
    return entry.get();
}

// --- selection -------------------------------------------------------------------------------------

bool FOLDrawView::isSelected(const CPaintObj* object) const
{
    return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

void FOLDrawView::select(CPaintObj* object, bool bAdd)
{
    FOLDocument* document = folDocument();
    if (!m_selection.empty())
        m_selection.back()->deSelect();
    const bool crop = document && document->getEditMode() == FOLDocument::kEditModeCrop;
    if (crop) {
        // Only the photo being cropped and its frame are shown, so only they are chosen.
        if (!object)
            return;
        if (object == document->m_CropPhoto.get()) {
            if (object->m_bLock) {
                if (!isSelected(object))
                    m_selection.push_back(object);
                return;
            }
        } else if (object != document->m_CropRect.get() || object->m_bLock) {
            return;
        }
    }
    if (!bAdd) {
        // A text left without wording ends its editing here.
        if (std::any_of(m_selection.begin(), m_selection.end(),
                        [object](const CPaintObj* o) { return o != object && isEmptyText(*o); }))
            dropEmptyTextsLeftBehind();
        onUpdate(2, nullptr);
        m_selection.clear();
    }
    if (object && !isSelected(object)) {
        m_selection.push_back(object);
        CActiveAlbumPage* entry = pageEntry();
        if (!entry)
            return;
        FOLRect band;
        if (GridLine* line = entry->currentActiveGridLine()) {
            band = line->getGirddLineRect();
            entry->setCurrentActiveGridLine(nullptr);
        }
        InvalObj(object);
        if (!crop)
            object->Select(false);
        setNeedsDisplayInRect(band);
        return;
    }
    if (object)
        return;
    // Nothing is selected now: the toolbar's lock button goes off (the toolbar reads the
    // selection when it exists).
}

void FOLDrawView::selectWithInRect(const FOLRect& rect, bool bAdd)
{
    if (!bAdd)
        select(nullptr, false);
    FOLDocument* document = folDocument();
    if (!document || document->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    for (const auto& object : document->getObjects()) {
        // An object already selected is not listed twice, whatever the band adds.
        if (object->inRect(rect) && !isSelected(object.get()))
            m_selection.push_back(object.get());
    }
    if (!m_selection.empty())
        m_selection.back()->Select(false);
    update();
}

void FOLDrawView::Remove(CPaintObj* object)
{
    if (object)
        object->deSelect();
    std::erase(m_selection, object);
}

void FOLDrawView::Deselect(CPaintObj* object)
{
    if (!isSelected(object))
        return;
    InvalObj(object);
    std::erase(m_selection, object);
    if (isEmptyText(*object))
        dropEmptyTextsLeftBehind();
}

bool FOLDrawView::onUpdateEditSelectAll() const
{
    FOLDocument* document = folDocument();
    return document && document->getEditMode() != FOLDocument::kEditModeCrop && !document->getObjects().empty();
}

void FOLDrawView::onEditSelectAll()
{
    FOLDocument* document = folDocument();
    if (!document)
        return;
    m_selection.clear();
    for (const auto& object : document->getObjects()) {
        const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get());
        if (!(photo && photo->m_bSetAsBG))
            m_selection.push_back(object.get());
    }
    CPaintObj* front = document->getObjects().empty() ? nullptr : document->getObjects().back().get();
    if (front) {
        Deselect(front);
        select(front, true);
    }
    onUpdate(0, nullptr);
}

// --- redraw hints ------------------------------------------------------------------------------------

void FOLDrawView::InvalObj(CPaintObj* object)
{
    if (!object)
        return;
    const FOLRect area = CCommonInterface::InvalArea(object->getObjPaintRect(), m_zoomScale, m_bActive && isSelected(object));
    setNeedsDisplayInRect(area);
    if (const auto sign = m_signsDrawn.find(object); sign != m_signsDrawn.end()) {
        setNeedsDisplayInRect(sign->second);
        m_signsDrawn.erase(sign);
    }
}

void FOLDrawView::setNeedsDisplayInRect(const FOLRect& rect)
{
    // Objects that build their pictures while being drawn ask for a redraw of what is
    // being drawn right now: that would paint for ever.
    if (m_painting)
        return;
    if (rect.size.width == 0 && rect.size.height == 0)
        return;
    const QRect area = toView(rect).toAlignedRect().adjusted(-2, -2, 2, 2);
    // The old and the new place of a moved object make a region of several rectangles, and
    // Qt then clips every fill of the repaint span by span and hands the large ones to its
    // worker threads, waiting for them. Their bounding rectangle is painted instead while it
    // adds little.
    const QRect around = m_pendingUpdate | area;
    m_pendingArea += qint64(area.width()) * area.height();
    m_pendingUpdate = around;
    update(qint64(around.width()) * around.height() <= 2 * m_pendingArea ? around : area);
}

void FOLDrawView::onUpdate(int hint, const std::vector<CPaintObj*>* objects)
{
    switch (hint) {
    case 0:
        update();
        break;
    case 1:
        if (objects && !objects->empty())
            InvalObj(objects->front());
        break;
    case 2:
        for (CPaintObj* object : objects ? *objects : m_selection)
            InvalObj(object);
        break;
    case 3:
        if (objects && *objects != m_selection) {
            for (CPaintObj* object : std::vector<CPaintObj*>(*objects)) {
                InvalObj(object);
                Remove(object);
            }
        }
        break;
    default:
        break;
    }
}

FOLRect FOLDrawView::getBgRect() const
{
    FOLDocument* document = folDocument();
    CCanvasData* canvas = document ? document->getCanvasData() : nullptr;
    return canvas ? canvas->getCanvasRect() : FOLRect{};
}

// --- undo -------------------------------------------------------------------------------------------------

void FOLDrawView::setActionTarget(void* target)
{
    if (target)
        actionTarget = target;
}

bool FOLDrawView::canAddNewAction() const { return !m_lastAction || m_lastAction->IsFinished(); }

void FOLDrawView::removeLastAction()
{
    if (gUndoManager && actionTarget)
        gUndoManager->RemoveLastAction(actionTarget);
}

bool FOLDrawView::canUndoStep() const { return gUndoManager && actionTarget && gUndoManager->CanUndo(actionTarget, 1); }
bool FOLDrawView::canRedoStep() const { return gUndoManager && actionTarget && gUndoManager->CanRedo(actionTarget, 1); }

void FOLDrawView::onEditUndo()
{
    if (canUndoStep())
        gUndoManager->Undo(actionTarget, 1);
    onUpdate(0, nullptr);
    unsavedLookChanged();
}

void FOLDrawView::onEditRedo()
{
    if (canRedoStep())
        gUndoManager->Redo(actionTarget, 1);
    onUpdate(0, nullptr);
    unsavedLookChanged();
}

void FOLDrawView::unsavedLookChanged()
{
    // A strip cell showing this page's unsaved look follows the page.
    FOLController* c = appController();
    FOLDocument* document = folDocument();
    FOLControllerWindows* windows = c ? c->windows() : nullptr;
    FOLWindowRoles* roles = windows ? windows->windowRoles() : nullptr;
    if (FOLStoryBoardRole* strip = roles && document ? roles->storyBoard() : nullptr)
        strip->unsavedPageChanged(*document);
}

void FOLDrawView::makeKeyWindow()
{
    FOLMakePageKey(this);
}

// --- activation and full screen ----------------------------------------------------------------------

void FOLDrawView::onInitialUpdate()
{
    if (FOLDocument* document = folDocument())
        document->computePageSize();
    m_bFirstInstance = true;
    m_bSelPhotoA = true;
}

void FOLDrawView::onActivateView(bool active)
{
    m_bActive = active;
    FOLDocument* document = folDocument();
    FOLController* c = appController();
    int index = 0;
    if (active && document && c) {
        // The page that was in front ends its editing: a text left there without wording goes.
        if (g_frontView && g_frontView != this)
            g_frontView->dropEmptyTexts();
        g_frontView = this;
        c->documentController().setCurrentDocument(document);
        // The template panel's indicator shows this page's selection now.
        publishQualityLevel();
        if (CAlbumManager* album = document->getAlbum()) {
            index = album->getIndex(document);
            c->m_nCurrentAlbIdx = index;
            if (index != -1)
                update();
        }
    }
    // The gallery's remove buttons follow the page that is active now.
    setButtonStates();
    if (!active)
        return;
    if (c) {
        // The page strip marks the active page (of the two of a dual view).
        c->refreshStoryBoard();
        FOLControllerWindows* windows = c->windows();
        FOLWindowRoles* roles = windows ? windows->windowRoles() : nullptr;
        if (FOLStoryBoardRole* strip = roles ? roles->storyBoard() : nullptr; strip && index >= 0)
            strip->setPageBorder(index, QColor(Qt::red), 3);
    }
    emit activated(document);
}

void FOLDrawView::processCommand(unsigned code)
{
    if (code == 17)
        processFullScreen();
}

void FOLDrawView::processFullScreen()
{
    FOLController* c = appController();
    if (!c)
        return;
    FOLControllerWindows* windows = c->windows();
    FOLWindowRoles* roles = windows ? windows->windowRoles() : nullptr;
    const FOLLibraryPanelsRole* libraries = roles ? roles->libraryPanels() : nullptr;
    const int viewMode = libraries ? libraries->viewMode() : 0;
    if (viewMode != 0 && viewMode != 1)
        return;
    if (c->m_layoutFlags.m_bFullScreenMode) {
        // The one way out, which every other road takes too.
        if (windows)
            windows->fullScreenModeOff();
        c->m_layoutFlags.m_bFullScreenMode = false;
        return;
    }
    // A photo being cropped keeps the arrangement it has.
    if (c->editMode() != 0)
        return;
    if (windows) {
        windows->fullScreenModeOn();
        // The panels go away while full screen lasts; the layout remembers which were shown
        // and brings exactly those back when it ends.
        static constexpr FOLPanel kSmallPanelsView[] = {FOLPanel::Template,   FOLPanel::Gallery,    FOLPanel::Storyboard,
                                                        FOLPanel::EffectsBox, FOLPanel::SizePanel,  FOLPanel::BigGallery,
                                                        FOLPanel::BigTemplate};
        static constexpr FOLPanel kBigGalleryView[] = {FOLPanel::Storyboard, FOLPanel::EffectsBox, FOLPanel::BigGallery,
                                                       FOLPanel::SizePanel};
        const auto orderOut = [roles](const auto& panels) {
            for (FOLPanel panel : panels)
                if (QWidget* w = roles->window(panel); w && w->isVisible())
                    w->hide();
        };
        if (roles)
            viewMode == 0 ? orderOut(kSmallPanelsView) : orderOut(kBigGalleryView);
    }
    c->m_layoutFlags.m_bFullScreenMode = true;
    // While full screen lasts the album commands of the toolbar (close, new, open, Save As,
    // export, e-mail, print and the slideshow) are disabled. The full-screen switch lights up
    // in the small panels' view only: beside the big gallery it stays off.
    if (FOLToolbarRole* toolbar = roles ? roles->toolbar() : nullptr) {
        toolbar->setCropMode(false, viewMode == 1, true);
        toolbar->setButtonState(FOLToolbarButton::FullScreen, viewMode == 0);
    }
}

// --- the windows around the canvas ------------------------------------------------------------------------

void FOLDrawView::setNetSelection(const FOLRect& rect)
{
    setNeedsDisplayInRect(mc_NetSelection);
    mc_NetSelection = rect;
    setNeedsDisplayInRect(rect);
}

void FOLDrawView::redrawRulerMarkers()
{
    setNeedsDisplayInRect(m_rcHorPosRect);
    setNeedsDisplayInRect(m_rcVerPosRect);
    if (m_WindowController)
        m_WindowController->updateRulers();
}

void FOLDrawView::setCursor(const std::string& name)
{
    if (name == "ARROW") {
        unsetCursor();
        return;
    }
    if (name == "CLOSEDHAND") {
        QWidget::setCursor(Qt::ClosedHandCursor);
        return;
    }
    FOLController* c = appController();
    const std::filesystem::path folder = c ? c->getApplicationPath() : std::filesystem::path();
    const QPixmap picture(QString::fromStdString((folder / "Resources" / name).string()));
    if (picture.isNull()) {
        unsetCursor();
        return;
    }
    QWidget::setCursor(QCursor(picture, picture.width() / 2, picture.height() / 2));
    makeKeyWindow();
}

void FOLDrawView::setCursorNumber(int number)
{
    FOLController* c = appController();
    auto* windows = c ? dynamic_cast<FOLMainWindows*>(c->windows()) : nullptr;
    const std::optional<QCursor> cursor = windows ? windows->getCursor(number) : std::nullopt;
    if (cursor)
        QWidget::setCursor(*cursor);
    else
        unsetCursor();
}

bool FOLDrawView::isMouseInVisibleEffectsBox() const
{
    FOLController* c = appController();
    auto* windows = c ? dynamic_cast<FOLMainWindows*>(c->windows()) : nullptr;
    QWidget* box = windows ? windows->roles().window(FOLPanel::EffectsBox) : nullptr;
    return box && box->isVisible() && box->frameGeometry().contains(QCursor::pos());
}

FOLCanvasToolSettings FOLDrawView::toolSettings() const
{
    FOLCanvasToolSettings s;
    FOLController* c = appController();
    if (!c)
        return s;
    const CAppInfo& settings = c->appInfo();
    s.gridShown = settings.blGridShow;
    s.snapToGrid = settings.blSnapToGrid;
    s.toleranceLevel = settings.iToleranceLevel;
    s.rulerVisible = c->appInfo().lastRuler().blVisible;
    s.cutCurrentPos = c->appInfo().lastRuler().m_bCutCurrentPos;
    return s;
}

void FOLDrawView::setShapeArrowFlags(bool shape, bool arrow)
{
    oFlagShape = shape;
    oFlagArrow = arrow;
}
