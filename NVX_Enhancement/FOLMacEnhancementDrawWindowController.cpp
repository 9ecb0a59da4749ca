/*
 * Builds the editor window around a draw view and ties that view and the document together in both
 * directions. The document receives the view as its canvas and a callback that drives the window's
 * modified mark, and the destructor takes both back. The document must therefore outlive the
 * window.
 */
#include "FOLMacEnhancementDrawWindowController.h"

#include "FOLDrawView.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

FOLMacEnhancementDrawWindowController::FOLMacEnhancementDrawWindowController(FOLMacEnhancementController& app,
                                                                             FOLMacEnhancementDocument& document)
    : m_app(app)
    , m_document(document)
{
    setObjectName(QStringLiteral("FOLMacEnhancementDocument"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(5, 5, 5, 5);
    m_capture = new QLineEdit(central);
    m_capture->setText(QStringLiteral("0"));
    m_capture->hide();
    m_view = new CenteringClipView(central);
    m_drawView = new FOLDrawView;
    m_view->setWidget(m_drawView);
    layout->addWidget(m_view);
    setCentralWidget(central);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(dark);
    setAutoFillBackground(true);
    m_view->setPalette(dark);
    m_view->viewport()->setPalette(dark);
    m_view->viewport()->setAutoFillBackground(true);

    m_drawView->setEnhancementWindowController(this);
    m_drawView->setEnhancementDocument(&document);
    // A view that already has an action target keeps it.
    if (!m_drawView->getActionTarget())
        m_drawView->setActionTarget(&document);
    document.setCanvas(m_drawView);
    m_drawView->zoomToActualSizeFromPoint(m_view->centerPoint());
    showDocName();
    // The callback captures this window, so it must not outlive it; the destructor resets it.
    document.onEditedChanged = [this](bool edited) { setWindowModified(edited); };
    m_drawView->setFocus();
}

FOLMacEnhancementDrawWindowController::~FOLMacEnhancementDrawWindowController()
{
    m_document.onEditedChanged = nullptr;
    // The canvas is cleared only if it is still this window's view, so one set by another owner is
    // kept.
    if (m_document.canvas() == m_drawView)
        m_document.setCanvas(nullptr);
}

void FOLMacEnhancementDrawWindowController::showDocName()
{
    // Qt replaces the [*] marker with the modified sign when setWindowModified is true.
    setWindowTitle(QFileInfo(QString::fromStdString(m_document.docName())).fileName() + QStringLiteral("[*]"));
}

// The number lives as text in the hidden field, and text that is not a number reads as 0.
int FOLMacEnhancementDrawWindowController::capture() const { return m_capture->text().toInt(); }

void FOLMacEnhancementDrawWindowController::setCapture(int capture) { m_capture->setText(QString::number(capture)); }

// Once the program has terminated, the first test accepts the close without asking again.
// Otherwise a false answer from onBackToFOL keeps the window open.
void FOLMacEnhancementDrawWindowController::closeEvent(QCloseEvent* event)
{
    // Leaving by the window asks as Back does, so a saved result reaches the album designer.
    if (m_app.hasTerminated() || m_app.onBackToFOL())
        event->accept();
    else
        event->ignore();
}
