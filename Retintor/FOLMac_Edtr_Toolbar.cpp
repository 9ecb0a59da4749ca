#include "FOLMac_Edtr_Toolbar.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLIconStrips.h"
#include "FOLuBitmapButton.h"

#include "FOLApplicationFolder.h"
#include "FOLXAtom.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

void FOLMac_Edtr_RegisterStrips()
{
    static const FOLIconStrip strips[] = {
        {"Save", "Save"}, {"SaveAs", "Save As"}, {"AutoColor", "A-Color"}, {"AutoContrast", "A-Contr."},
        {"AutoLevels", "A-Levels"}, {"Levels", "Levels"}, {"Curve", "Curve"}, {"RGB", "Color"},
        {"ZoomIn", "+"}, {"ZoomOut", "-"}, {"ActualSize", "1:1"}, {"Fit2Screen", "Fit"},
        {"First", "|<"}, {"Previous", "<"}, {"Next", ">"}, {"Last", ">|"}, {"FOL", "Back"},
        {"Viewer", "Viewer"}, {"Help", "?"}, {"Close", "Close"}, {"Reset", "Reset"}, {"ResetAll", "Reset All"},
        {"GetOriginal", "Original"}, {"ResetImage", "Reset"},
    };
    FOLRegisterIconStrips(QString::fromStdString((FOLApplicationFolder() / "Resources" / "RetintorIcons").string()),
                          strips);
}

namespace {
// Tells an X window manager that the window is a toolbar: window managers offer neither
// minimise nor maximise on a toolbar, which here holds the zoom, the navigation and the
// Cancel of a running preset, and task bars leave it out. Written before the window is
// shown, each time, so that the window manager frames it as one from the start: the window
// system writes its own type again when it maps a window closed before.
void markAsToolbar(QWidget* w)
{
    xcb_connection_t* c = FOLXConnection();
    if (!c)
        return;
    const xcb_atom_t type = FOLXAtom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t types[] = {FOLXAtom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"), FOLXAtom(c, "_NET_WM_WINDOW_TYPE_UTILITY")};
    if (type == XCB_ATOM_NONE || types[0] == XCB_ATOM_NONE)
        return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w->winId()), type, XCB_ATOM_ATOM, 32, 2, types);
    xcb_flush(c);
}

FOLMac_Edtr_DrawWindowCtrller* currentWindow(FOLMac_Edtr_Controller* c)
{
    FOLMac_Edtr_Document* d = c->currentDocument();
    return d ? d->windowController() : nullptr;
}
} // namespace

FOLMac_Edtr_ToolbarController::FOLMac_Edtr_ToolbarController(FOLMac_Edtr_Controller* controller)
    // Above the editor's own windows only (the controller keeps it there), never over another
    // program's. Closed by its frame, it is put away until the editor next comes forward.
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_controller(controller)
{
    setWindowTitle(QStringLiteral("Retintor"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.745f, 0.745f, 0.745f));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);

    m_save << add("Save", "Save", [](FOLMac_Edtr_Controller* c) { if (auto* d = c->currentDocument()) d->onSave(); });
    m_save << add("SaveAs", "Save As", [](FOLMac_Edtr_Controller* c) { if (auto* d = c->currentDocument()) d->onSaveAs(); });
    layout->addSpacing(10);
    m_editing << add("AutoColor", "Auto-Color", [](FOLMac_Edtr_Controller* c) { if (auto* w = currentWindow(c)) w->onAutoColor(); });
    m_editing << add("AutoContrast", "Auto-Contrast", [](FOLMac_Edtr_Controller* c) { if (auto* w = currentWindow(c)) w->onAutoContrast(); });
    m_editing << add("AutoLevels", "Auto-Levels", [](FOLMac_Edtr_Controller* c) { if (auto* w = currentWindow(c)) w->onAutoLevels(); });
    m_editing << add("Levels", "Levels", [](FOLMac_Edtr_Controller* c) { c->onClickLevel(); });
    m_editing << add("Curve", "Curve", [](FOLMac_Edtr_Controller* c) { c->onClickCurve(); });
    m_editing << add("RGB", "Color", [](FOLMac_Edtr_Controller* c) { c->onClickColor(); });
    layout->addSpacing(10);
    m_zooming << add("ZoomIn", "ZoomIn", [](FOLMac_Edtr_Controller* c) { c->zoomPhoto(FOLMac_Edtr_Controller::Zoom::In); });
    m_zooming << add("ZoomOut", "ZoomOut", [](FOLMac_Edtr_Controller* c) { c->zoomPhoto(FOLMac_Edtr_Controller::Zoom::Out); });
    m_zooming << add("ActualSize", "Actual Size", [](FOLMac_Edtr_Controller* c) { c->zoomPhoto(FOLMac_Edtr_Controller::Zoom::ActualSize); });
    m_zooming << add("Fit2Screen", "Fit2Screen", [](FOLMac_Edtr_Controller* c) { c->zoomPhoto(FOLMac_Edtr_Controller::Zoom::Fit); });
    layout->addSpacing(10);
    m_navigation << add("First", "First", [](FOLMac_Edtr_Controller* c) { c->onFirst(); });
    m_navigation << add("Previous", "Previous", [](FOLMac_Edtr_Controller* c) { c->onPrevious(); });
    m_navigation << add("Next", "Next", [](FOLMac_Edtr_Controller* c) { c->onNext(); });
    m_navigation << add("Last", "Last", [](FOLMac_Edtr_Controller* c) { c->onLast(); });
    layout->addSpacing(10);
    add("FOL", "Folianto", [](FOLMac_Edtr_Controller* c) { c->onFOL(); });
    add("Viewer", "Viewer", [](FOLMac_Edtr_Controller* c) { c->onViewer(); });
    add("Help", "Help", [](FOLMac_Edtr_Controller* c) { c->onShowHelp(); });
    m_close = add("Close", "Close", [](FOLMac_Edtr_Controller* c) { c->onClose(); });
    layout->addStretch();
    m_progress = new QProgressBar;
    m_progress->setRange(0, 0);
    m_progress->setFixedWidth(80);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    m_cancel = new QPushButton(FOLMac_Edtr_Alert::text("Cancel"));
    m_cancel->setVisible(false);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_controller->cancelPreset(); });

    m_close->setEnabled(false);
    setSaveEnabled(false);
    setEditingEnabled(false);
    // Nothing to step through before a photo is open.
    setNavigationEnabled(false);
    markAsToolbar(this);
}

FOLuBitmapButton* FOLMac_Edtr_ToolbarController::add(const char* strip, const char* tip,
                                                     void (*action)(FOLMac_Edtr_Controller*))
{
    auto* b = new FOLuBitmapButton(QString::fromLatin1(strip), this);
    b->setObjectName(QString::fromLatin1(strip));
    b->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(tip)));
    b->setFixedSize(b->sizeHint());
    // The keys stay with the toolbar itself, which takes the photo window's.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QAbstractButton::clicked, this, [this, action] { action(m_controller); });
    layout()->addWidget(b);
    return b;
}

FOLuBitmapButton* FOLMac_Edtr_ToolbarController::button(const QString& name) const
{
    return findChild<FOLuBitmapButton*>(name);
}

void FOLMac_Edtr_ToolbarController::setSaveEnabled(bool e) { for (auto* b : m_save) b->setEnabled(e); }
void FOLMac_Edtr_ToolbarController::setEditingEnabled(bool e) { for (auto* b : m_editing) b->setEnabled(e); }
void FOLMac_Edtr_ToolbarController::setZoomingEnabled(bool e) { for (auto* b : m_zooming) b->setEnabled(e); }
void FOLMac_Edtr_ToolbarController::setNavigationEnabled(bool e) { for (auto* b : m_navigation) b->setEnabled(e); }

void FOLMac_Edtr_ToolbarController::setWorking(bool working)
{
    m_progress->setVisible(working);
    m_cancel->setVisible(working);
}

void FOLMac_Edtr_ToolbarController::setBusy(bool busy)
{
    m_progress->setVisible(busy);
    if (busy)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FOLMac_Edtr_ToolbarController::showEvent(QShowEvent* event)
{
    // Sent before the window is mapped.
    markAsToolbar(this);
    QWidget::showEvent(event);
}

void FOLMac_Edtr_ToolbarController::keyPressEvent(QKeyEvent* event)
{
    // A click on the toolbar gives it the keys: they step through the photos as in the
    // photo window.
    if (!m_controller->stepThroughPhotos(event->key()))
        QWidget::keyPressEvent(event);
}
