/*
 * Shows a frameless grey window with a centred label, held as a single shared instance that is
 * made on first request. Showing it also lowers it behind other windows, and clicks go to an
 * optional handler.
 */
#include "FOLDummyWindowController.h"

#include "FOLScreenGeometry.h"
#include "NVX_ReadSysLib.h"

#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// Returns a reference, so creation and release change the same pointer.
FOLDummyWindowController*& shared()
{
    static FOLDummyWindowController* backdrop = nullptr;
    return backdrop;
}
} // namespace

FOLDummyWindowController* FOLDummyWindowController::sharedDummyWindowController()
{
    if (!shared())
        shared() = new FOLDummyWindowController();
    return shared();
}

void FOLDummyWindowController::releaseShared()
{
    delete shared();
    // Nulling the pointer lets a later request build a new backdrop instead of returning a deleted
    // one.
    shared() = nullptr;
}

FOLDummyWindowController::FOLDummyWindowController()
{
    setObjectName(QStringLiteral("FOLDummyWindow"));
    setWindowTitle(QStringLiteral("Folianto"));
    // A plain grey surface, without the decoration of a document window.
    setWindowFlag(Qt::FramelessWindowHint);
    auto* central = new QWidget(this);
    // Without this a plain child widget would not paint its palette's window colour.
    central->setAutoFillBackground(true);
    QPalette grey = central->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    central->setPalette(grey);
    auto* layout = new QVBoxLayout(central);
    m_labName = new QLabel(central);
    m_labName->setObjectName(QStringLiteral("otlDummyview"));
    m_labName->setAlignment(Qt::AlignCenter);
    QFont font = m_labName->font();
    font.setPointSize(28);
    font.setBold(true);
    m_labName->setFont(font);
    m_labName->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
    m_labName->setText(QString::fromStdU16String(G590099()));
    layout->addWidget(m_labName);
    setCentralWidget(central);
    // Keeps the menu bar inside this window on platforms that would otherwise move it to the
    // system's bar.
    menuBar()->setNativeMenuBar(false);
    setGeometry(FOLToQtRect(FOLMainScreenAvailableFrame()));
}

void FOLDummyWindowController::showWindow()
{
    show();
    lower();
}

void FOLDummyWindowController::showLabNameOnWindow(bool albumOpen)
{
    // The lab's name may have been read since the backdrop was made.
    m_labName->setText(QString::fromStdU16String(G590099()));
    m_labName->setVisible(!albumOpen);
}

// Asks for the label's own hidden state, since isVisible would also be false whenever the backdrop
// itself is not shown.
bool FOLDummyWindowController::isLabNameShown() const { return !m_labName->isHidden(); }

void FOLDummyWindowController::mousePressEvent(QMouseEvent* event)
{
    // Calling an empty std::function would throw, so a click without a handler only gets the
    // default handling.
    if (m_onClick)
        m_onClick();
    QMainWindow::mousePressEvent(event);
}
