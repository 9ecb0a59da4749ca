#include "FOLDrawWindowController.h"

#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CPaintPhoto.h"
#include "FOLAlbumSaving.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLEditorHandOver.h"
#include "FOLRuler.h"
#include "FOLWindowRoles.h"

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
std::filesystem::path applicationFolder()
{
    FOLController* c = FOLController::sharedController();
    return c ? c->getApplicationPath() : std::filesystem::path();
}
} // namespace

void FOLDrawWindowController::setEnhancementEditorHooks(EditorProbe running, EditorOpen open)
{
    FOLEditorHandOver::setEnhancementEditorHooks(std::move(running), std::move(open));
}

bool FOLDrawWindowController::enhancementEditorRunning()
{
    return FOLEditorHandOver::enhancementEditorRunning(applicationFolder());
}

FOLDrawWindowController::FOLDrawWindowController(FOLDocument& document, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      m_document(&document)
{
    setObjectName(QStringLiteral("FOLDocument"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The window is black around the rulers; the scroll area is dark grey.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    otlScrollView = new QScrollArea(this);
    otlScrollView->setFrameShape(QFrame::NoFrame);
    otlScrollView->setWidgetResizable(false);
    otlScrollView->setAlignment(Qt::AlignCenter);
    QPalette grey = otlScrollView->palette();
    grey.setColor(QPalette::Window, QColor(64, 64, 64));
    otlScrollView->setPalette(grey);
    otlScrollView->viewport()->setAutoFillBackground(false);
    m_pDrawView = new FOLDrawView;
    otlScrollView->setWidget(m_pDrawView);

    m_hRuler = new FOLRuler(Qt::Horizontal, m_pDrawView, this);
    m_vRuler = new FOLRuler(Qt::Vertical, m_pDrawView, this);
    m_corner = new QWidget(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_corner, 0, 0);
    grid->addWidget(m_hRuler, 0, 1);
    grid->addWidget(m_vRuler, 1, 0);
    grid->addWidget(otlScrollView, 1, 1);
    auto repaintRulers = [this] { updateRulers(); };
    connect(m_pDrawView, &FOLZoomView::geometryChanged, this, repaintRulers);
    // The page view draws its caption and its centre lines along the edges of what it shows:
    // the scrolled picture Qt moves along would carry copies of them, so what shows is drawn anew.
    auto scrolled = [this] {
        updateRulers();
        m_pDrawView->update();
    };
    connect(otlScrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(otlScrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    resize(900, 700);
    windowDidLoad();
}

FOLDrawWindowController::~FOLDrawWindowController()
{
    // The page outlives its window: it no longer has a view, and the canvas no longer a page.
    if (m_document->drawView() == m_pDrawView)
        m_document->setDrawView(nullptr);
    m_pDrawView->setFOLWindowController(nullptr);
}

FOLDrawWindowController* FOLDrawWindowController::create(FOLDocument& document)
{
    return new FOLDrawWindowController(document);
}

void FOLDrawWindowController::windowDidLoad()
{
    m_pDrawView->setFOLWindowController(this);
    m_document->setDrawView(m_pDrawView);
    if (!m_pDrawView->getActionTarget())
        m_pDrawView->setActionTarget(m_document);
    m_pDrawView->setFocus();
    // The page was read (or set up empty) by its document before the window was made; a
    // page that could not be read gets no window.
    m_pDrawView->onInitialUpdate();
    initializeRulers();
    setWindowTitle(windowTitleForDocumentDisplayName());
}

void FOLDrawWindowController::initializeRulers()
{
    const CLastRulerInfo& settings = FOLRulerSettings();
    m_vRuler->updateThickness();
    m_hRuler->setVisible(settings.blVisible);
    m_vRuler->setVisible(settings.blVisible);
    m_corner->setVisible(settings.blVisible);
    m_corner->setFixedSize(m_vRuler->width(), FOLRuler::kThickness);
}

void FOLDrawWindowController::updateRulers()
{
    // View > Ruler shows or hides them.
    const bool visible = FOLRulerSettings().blVisible;
    // Millimetres take a wider vertical ruler.
    m_vRuler->updateThickness();
    m_corner->setFixedSize(m_vRuler->width(), FOLRuler::kThickness);
    if (m_hRuler->isVisibleTo(this) != visible) {
        m_hRuler->setVisible(visible);
        m_vRuler->setVisible(visible);
        m_corner->setVisible(visible);
    }
    m_hRuler->update();
    m_vRuler->update();
}

void FOLDrawWindowController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sizes given before the window is on screen are not the ones it is shown with.
    if (isVisible())
        windowDidResize();
}

void FOLDrawWindowController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    floatAboveBackdrop();
    // The scroll area has its size once the show is laid out.
    if (m_bFirstResize)
        QTimer::singleShot(0, this, [this] {
            if (m_bFirstResize)
                windowDidResize();
        });
}

void FOLDrawWindowController::floatAboveBackdrop()
{
    // The window manager holds a window transient for the backdrop above it: a click on the
    // backdrop, or a panel of the backdrop coming up, never buries the page.
    FOLController* c = FOLController::sharedController();
    FOLControllerWindows* windows = c ? c->windows() : nullptr;
    FOLWindowRoles* roles = windows ? windows->windowRoles() : nullptr;
    QWidget* backdrop = roles ? roles->window(FOLPanel::Backdrop) : nullptr;
    if (!backdrop || !windowHandle())
        return;
    backdrop->winId();
    windowHandle()->setTransientParent(backdrop->windowHandle());
}

void FOLDrawWindowController::windowDidResize()
{
    // The layout has given the scroll area its size before the canvas measures it.
    if (layout())
        layout()->activate();
    if (m_bFirstResize) {
        if (otlScrollView->viewport()->width() <= 1 || otlScrollView->viewport()->height() <= 1)
            return;  // not laid out yet: the fit waits for a real size
        m_pDrawView->doZoomFitToScreen();
        m_bFirstResize = false;
        return;
    }
    m_pDrawView->updateFrame();
}

void FOLDrawWindowController::closeEvent(QCloseEvent* event)
{
    // The window stays until the page's close question is answered; closing the page
    // then takes its window with it, after this event.
    event->ignore();
    FOLController* c = FOLController::sharedController();
    if (!c)
        return;
    QTimer::singleShot(0, c, [c, document = m_document, view = QPointer<FOLDrawView>(m_pDrawView)] {
        // Only while the page is still open.
        const auto& open = c->documentController().documents();
        if (std::none_of(open.begin(), open.end(), [&](const auto& d) { return d.get() == document; }))
            return;
        FOLCropCloseSteps crop;
        crop.applyCrop = [view] { return view && view->applyCrop(); };
        crop.cancelCrop = [document, view] { view ? view->cancelCropMode() : document->cancelCropMode(); };
        FOLCanCloseDocument(*c, *document, crop);
    });
}

void FOLDrawWindowController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        windowDidBecomeKey();
}

void FOLDrawWindowController::windowDidBecomeKey()
{
    // A running enhancement editor stays where it is: the click that activated this window
    // is the page's. The Enhancement command brings the editor forward.
    // An activation still on its way when the window was ordered out (another page came to
    // the front meanwhile) is not the user's choice of this page.
    if (isHidden())
        return;
    FOLController* c = FOLController::sharedController();
    // Becoming the main page window lays the windows out again; the layout itself brings
    // this window forward, which must not lay them out once more.
    const bool becomesMain = c && c->getActiveDoc() != m_document;
    m_pDrawView->setActive(true);
    m_pDrawView->onActivateView(true);
    // A click on a page that was not in front (the other page of the dual-page view) brings
    // it forward as every other road does: the strip's chosen cell, which Delete Page acts
    // on, follows it.
    if (becomesMain)
        c->bringPageToFront(*m_document);
}

void FOLDrawWindowController::albumTitleChanged()
{
    setWindowTitle(windowTitleForDocumentDisplayName());
    m_pDrawView->update();
}

QString FOLDrawWindowController::windowTitleForDocumentDisplayName() const
{
    const CAlbumManager* album = m_document->getAlbum();
    if (!album)
        return QString();
    const int index = album->getIndex(m_document);
    return QStringLiteral("%1 : %2 -- %3")
        .arg(album->getProjectName(), album->getPageNameForDisplay(index), album->getDescription());
}
