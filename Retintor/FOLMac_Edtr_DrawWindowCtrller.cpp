#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_Geometry.h"
#include "FOLMac_Edtr_Histogramdata.h"
#include "FOLMac_Edtr_ImageView.h"
#include "FOLMac_Edtr_Reduce.h"
#include "FOLuBitmapButton.h"

#include "CxImage.h"
#include "FOLQImageBridge.h"
#include "FOLXAtom.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWindow>
#include <QScreen>
#include <QMoveEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
constexpr int kBeforeSide = 3000;

FOLuBitmapButton* toolButton(const char* name, const char* tip, QWidget* parent)
{
    auto* button = new FOLuBitmapButton(QString::fromLatin1(name), parent);
    button->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(tip)));
    button->setFixedSize(button->sizeHint());
    return button;
}

QScrollArea* scrollFor(FOLMac_Edtr_ImageView* view)
{
    auto* area = new QScrollArea;
    area->setWidget(view);
    area->setAlignment(Qt::AlignCenter);
    area->setBackgroundRole(QPalette::Dark);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Dark, QColor::fromRgbF(0.745f, 0.745f, 0.745f));
    area->setPalette(palette);
    return area;
}
} // namespace

FOLMac_Edtr_DrawWindowCtrller::FOLMac_Edtr_DrawWindowCtrller(FOLMac_Edtr_Document* document,
                                                             FOLMac_Edtr_Controller* controller)
    : m_document(document)
    , m_controller(controller)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // A document window of its own, owned by its document alone. It is not transient for the
    // background window: a window manager minimises a window's transients with it, and
    // minimising one photo would take the menus, the pages and every other photo away. The
    // controller keeps the photos above the background instead (raisePhotos).
    setWindowTitle(QFileInfo(document->fileName()).fileName());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.745f, 0.745f, 0.745f));
    setPalette(palette);
    setAutoFillBackground(true);

    m_before = new FOLMac_Edtr_ImageView(false);
    m_after = new FOLMac_Edtr_ImageView(true);
    // Both sides show the same picture at the same size until the first change.
    m_before->shareCopiesWith(m_after);
    m_after->shareCopiesWith(m_before);
    m_beforeArea = scrollFor(m_before);
    m_afterArea = scrollFor(m_after);

    auto side = [&](QScrollArea* area, bool left) {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(2, 2, 2, 2);
        auto* title = new QLabel(FOLMac_Edtr_Alert::text(left ? "Before" : "After"));
        v->addWidget(title);
        v->addWidget(area, 1);
        auto* row = new QHBoxLayout;
        const char* prefix = left ? "Before_" : "After_";
        const char* names[] = {"ZoomIn", left ? "Zoomout" : "ZoomOut", "Fit2Screen", "Actual Size"};
        for (int i = 0; i < 4; ++i) {
            const QString tip = QString::fromLatin1(prefix) + QString::fromLatin1(names[i]);
            auto* b = toolButton(i == 0 ? "ZoomIn" : i == 1 ? "ZoomOut" : i == 2 ? "Fit2Screen" : "ActualSize",
                                 tip.toLatin1().constData(), box);
            row->addWidget(b);
            connect(b, &QAbstractButton::clicked, this, [this, left, i] {
                if (i == 0) left ? onZoomInLeftImage() : onZoomInRightImage();
                if (i == 1) left ? onZoomOutLeftImage() : onZoomOutRightImage();
                if (i == 2) left ? onFitToScreenLeftImage() : onFitToScreenRightImage();
                if (i == 3) left ? onActualSizeLeftImage() : onActualSizeRightImage();
            });
        }
        row->addStretch();
        v->addLayout(row);
        return box;
    };

    auto* top = new QHBoxLayout;
    const struct {
        const char* strip;
        const char* tip;
        void (FOLMac_Edtr_DrawWindowCtrller::*slot)();
    } autos[] = {{"AutoColor", "Auto-Color", &FOLMac_Edtr_DrawWindowCtrller::onAutoColor},
                 {"AutoContrast", "Auto-Contrast", &FOLMac_Edtr_DrawWindowCtrller::onAutoContrast},
                 {"AutoLevels", "Auto-Levels", &FOLMac_Edtr_DrawWindowCtrller::onAutoLevels},
                 {"ResetImage", "Reset_Image", &FOLMac_Edtr_DrawWindowCtrller::onResetAll}};
    for (const auto& a : autos) {
        auto* b = toolButton(a.strip, a.tip, this);
        connect(b, &QAbstractButton::clicked, this, a.slot);
        top->addWidget(b);
    }
    top->addStretch();
    m_fileName = new QLabel(QFileInfo(document->fileName()).fileName());
    top->addWidget(m_fileName);

    // The arrows, Home and End step through the photos from wherever in the window the keys
    // are: the scroll areas would take the arrows to scroll.
    m_beforeArea->installEventFilter(this);
    m_afterArea->installEventFilter(this);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(side(m_beforeArea, true));
    splitter->addWidget(side(m_afterArea, false));

    m_status = new QWidget;
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(4, 0, 4, 0);
    for (QLabel*& text : m_texts) {
        text = new QLabel;
        status->addWidget(text);
    }
    status->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    connect(document, &FOLMac_Edtr_Document::activeImageWillChange, this,
            &FOLMac_Edtr_DrawWindowCtrller::keepBeforePicture);
    connect(document, &FOLMac_Edtr_Document::activeImageChanged, this, &FOLMac_Edtr_DrawWindowCtrller::setImageToDraw);
    // The photo is already loaded when its window is made: show it at once, not only after
    // its first change.
    setImageToDraw();
    connect(document, &FOLMac_Edtr_Document::editedChanged, this, [this](bool edited) { setWindowModified(edited); });
    setWindowTitle(QFileInfo(document->fileName()).fileName() + QStringLiteral("[*]"));
    // Tiled three or more across a small screen, the window is narrower than its rows of
    // buttons: it takes the place it is given, and the rows are cut rather than the frame
    // pushed off the screen.
    setMinimumSize(200, 150);
    m_fileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

FOLMac_Edtr_DrawWindowCtrller::~FOLMac_Edtr_DrawWindowCtrller() = default;

void FOLMac_Edtr_DrawWindowCtrller::setImageToDraw()
{
    // The after side draws the photo's own pixels: no third full-size copy.
    if (const FOLMacCMBitmap* image = m_document->activeImage()) {
        m_after->setImage(FOLImageViewOfBitmap(*image), true);
        m_after->setReducedCopy(m_document->takeScreenCopy());
        m_after->update();
    }
    if (m_bShouldArrangeWindow) {
        m_bShouldArrangeWindow = false;
        setImageInfo();
    }
}

void FOLMac_Edtr_DrawWindowCtrller::keepBeforePicture()
{
    const FOLMacCMBitmap* image = m_document->activeImage();
    if (!image || m_before->image().constBits() != image->bitmapData())
        return;
    // A copy of the photo as opened, at most twice a large screen's size (the photo's two
    // full-size copies are the shown one and the reference), reduced by whole pixel blocks
    // in one pass over the photo's own rows.
    const QSize photo(image->pixelsWide(), image->pixelsHigh());
    const int factor = (std::max(photo.width(), photo.height()) + kBeforeSide - 1) / kBeforeSide;
    const QImage reduced = FOLEdtrReducedPicture(FOLImageViewOfBitmap(*image), factor, true);
    m_before->keepPictureIn(reduced.isNull() ? FOLImageFromBitmap(*image) : reduced);
}

void FOLMac_Edtr_DrawWindowCtrller::setImageInfo()
{
    const FOLMacCMBitmap* image = m_document->activeImage();
    if (!image)
        return;
    // The before side shows the photo's own pixels until they first change; it takes its
    // copy then (keepBeforePicture).
    m_before->setImage(FOLImageViewOfBitmap(*image), true);
    m_texts[0]->setText(FOLMac_Edtr_Alert::text("Dimensions", QString::number(image->pixelsWide()), QString::number(image->pixelsHigh())));
    m_texts[1]->setText(FOLMac_Edtr_Alert::text("Bpp", QString::number(m_document->bpp())));
    // The resolution as the photo's file states it, from its header (links followed); the
    // decoded picture's would be the decoder's 96 for a file that states none. A file
    // that cannot be read keeps the text as it was.
    const QString file = QFileInfo(m_document->fileName()).canonicalFilePath();
    tagCxImageHeader header;
    const CxImage probe(file.toStdString().c_str(), header);
    if (!file.isEmpty() && (header.width > 0 || header.height > 0))
        m_texts[2]->setText(QStringLiteral("dpi:- ")
                            + (header.ydpi > 0 ? QString::number(header.ydpi) : QStringLiteral(" --")));
    writeZoomText(m_after->getZoomRatio());
}

QString FOLMac_Edtr_DrawWindowCtrller::zoomText() const { return m_texts[3]->text(); }
QString FOLMac_Edtr_DrawWindowCtrller::statusText(int index) const { return m_texts[index]->text(); }

void FOLMac_Edtr_DrawWindowCtrller::writeZoomText(float factor)
{
    m_texts[3]->setText(FOLMac_Edtr_Alert::text("Zoom Scale", QString::number(FOLMac_Edtr_Geometry::zoomPercent(factor))));
}

void FOLMac_Edtr_DrawWindowCtrller::updateZoomScale() { writeZoomText(m_after->getZoomRatio()); }

void FOLMac_Edtr_DrawWindowCtrller::setStatusBarVisible()
{
    m_status->setVisible(m_status->isHidden());
    if (QAction* item = m_controller->getStatusBar())
        item->setChecked(isStatusBarVisible());
}

// Asked of windows not yet on screen too, so it is the bar's own state.
bool FOLMac_Edtr_DrawWindowCtrller::isStatusBarVisible() const { return !m_status->isHidden(); }

float FOLMac_Edtr_DrawWindowCtrller::rightZoom() const { return m_after->getZoomRatio(); }

void FOLMac_Edtr_DrawWindowCtrller::sideZoom(bool left, float factor)
{
    if (left)
        m_scaleZoomLeftImage = factor;
    (left ? m_before : m_after)->setZoomRatio(factor);
    writeZoomText(factor);
}

void FOLMac_Edtr_DrawWindowCtrller::onZoomInLeftImage()
{
    ++m_leftImageZoomCounter;
    sideZoom(true, FOLMac_Edtr_Geometry::sideZoomIn(m_scaleZoomLeftImage));
}

void FOLMac_Edtr_DrawWindowCtrller::onZoomOutLeftImage()
{
    --m_leftImageZoomCounter;
    sideZoom(true, FOLMac_Edtr_Geometry::sideZoomOut(m_scaleZoomLeftImage));
}

void FOLMac_Edtr_DrawWindowCtrller::onFitToScreenLeftImage()
{
    m_leftImageZoomCounter = 0;
    sideZoom(true, FOLMac_Edtr_Geometry::fitFactor(m_before->photoSize(), m_beforeArea->viewport()->size()));
}

void FOLMac_Edtr_DrawWindowCtrller::onActualSizeLeftImage()
{
    m_leftImageZoomCounter = 0;
    sideZoom(true, 1.001f);
}

void FOLMac_Edtr_DrawWindowCtrller::onZoomInRightImage()
{
    sideZoom(false, FOLMac_Edtr_Geometry::sideZoomIn(rightZoom()));
}

void FOLMac_Edtr_DrawWindowCtrller::onZoomOutRightImage()
{
    sideZoom(false, FOLMac_Edtr_Geometry::sideZoomOut(rightZoom()));
}

void FOLMac_Edtr_DrawWindowCtrller::onFitToScreenRightImage()
{
    sideZoom(false, FOLMac_Edtr_Geometry::fitFactor(m_after->photoSize(), m_afterArea->viewport()->size()));
}

void FOLMac_Edtr_DrawWindowCtrller::onActualSizeRightImage() { sideZoom(false, 1.001f); }

void FOLMac_Edtr_DrawWindowCtrller::runAutomatic(Auto which)
{
    bool& flag = which == Auto::Color ? m_bAutoColor : which == Auto::Contrast ? m_bAutoContrast : m_bAutoLevel;
    if (!m_document->isDocumentEdited())
        flag = true;
    if (!flag || !m_document->activeImage())
        return;
    // The manual pages' result is what the correction works on; their values go back to neutral.
    m_document->setRefereceImage();
    if (m_controller->currentDocument() == m_document)
        m_controller->resetControls();
    FOLMac_Edtr_Histogramdata record;
    record.calculateFreq(*m_document->activeImage());
    if (which == Auto::Color)
        record.AutoColor();
    else if (which == Auto::Contrast)
        record.AutoContrast();
    else
        record.AutoLevel();
    record.CalculateLUT();
    auto image = std::make_unique<FOLMacCMBitmap>(*m_document->activeImage());
    record.Update_RGBImage(*image);
    m_document->updateChangeCount(0);
    m_document->setActiveImage(std::move(image));
    m_bAutoColor = m_bAutoContrast = m_bAutoLevel = true;
    flag = false;
}

void FOLMac_Edtr_DrawWindowCtrller::onAutoColor() { runAutomatic(Auto::Color); }
void FOLMac_Edtr_DrawWindowCtrller::onAutoContrast() { runAutomatic(Auto::Contrast); }
void FOLMac_Edtr_DrawWindowCtrller::onAutoLevels() { runAutomatic(Auto::Levels); }

void FOLMac_Edtr_DrawWindowCtrller::onResetAll()
{
    if (FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text("GetOriginalImagemsg"), {"Yes", "No"}) != 0)
        return;
    m_controller->cancelPresetOf(m_document);
    m_controller->resetControls();
    if (m_document->LoadBackgroundImage()) {
        m_document->setconfig(0);
        m_document->updateChangeCount(2);
        m_bAutoColor = m_bAutoContrast = m_bAutoLevel = true;
    }
}

void FOLMac_Edtr_DrawWindowCtrller::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    if (!m_document->canCloseDocument()) {
        event->ignore();
        return;
    }
    event->ignore(); // the controller closes and destroys the document
    m_closing = true;
    m_controller->documentWillClose(m_document);
}

void FOLMac_Edtr_DrawWindowCtrller::keyPressEvent(QKeyEvent* event)
{
    if (!m_controller->stepThroughPhotos(event->key()))
        QWidget::keyPressEvent(event);
}

bool FOLMac_Edtr_DrawWindowCtrller::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (m_controller->stepThroughPhotos(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FOLMac_Edtr_DrawWindowCtrller::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_controller->photoActivated(m_document);
    // The window manager's maximise (its button, a double click on the title bar) would lay
    // the window over the menus and the pages and its title bar under the toolbar: the
    // window zooms instead, once the window manager has said so.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        QMetaObject::invokeMethod(this, [this] { windowShouldZoom(); }, Qt::QueuedConnection);
    QWidget::changeEvent(event);
}

bool FOLMac_Edtr_DrawWindowCtrller::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // A maximise in one direction changes only the window manager's state property.
    if (FOLMac_Edtr_Controller::isWindowStateNotify(eventType, message))
        QMetaObject::invokeMethod(this, [this] { windowShouldZoom(); }, Qt::QueuedConnection);
    if (eventType == "xcb_generic_event_t" && FOLXIsPropertyChange(FOLXConnection(), message, "_NET_FRAME_EXTENTS"))
        m_controller->windowDecorationsChanged(this);
    return QWidget::nativeEvent(eventType, message, result);
}

void FOLMac_Edtr_DrawWindowCtrller::rememberFrame()
{
    // Every frame while the window system holds the window in its normal state: the frames
    // of a maximise in one direction too, which it does not report, and the whole screen's
    // width or height the user gave it. Which was the frame before a maximise is told once
    // the window manager has said in which directions it maximised (windowShouldZoom).
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen) || !isVisible())
        return;
    const QRect frame = frameGeometry();
    if (frame != m_frames[0]) {
        std::copy_backward(std::begin(m_frames), std::end(m_frames) - 1, std::end(m_frames));
        m_frames[0] = frame;
    }
}

void FOLMac_Edtr_DrawWindowCtrller::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    rememberFrame();
}

void FOLMac_Edtr_DrawWindowCtrller::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    rememberFrame();
}

void FOLMac_Edtr_DrawWindowCtrller::windowShouldZoom()
{
    // Asked for before the photo was closed: a closed photo is not shown again.
    if (!isVisible() || m_closing)
        return;
    // Both the window system's state change and the window manager's property announce one
    // maximise: it is answered once, until the window manager has taken it back.
    const Qt::Orientations maximised = FOLMac_Edtr_Controller::maximisedDirections(this);
    if (!maximised) {
        m_maximiseAnswered = false;
        return;
    }
    if (m_maximiseAnswered)
        return;
    m_maximiseAnswered = true;
    // The frame the window had before the window manager maximised it: the latest that does
    // not fill the screen's free area the way the window was maximised. The window manager
    // may tell the maximised size before the maximised state, and the place after the size.
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const QRect* last = std::find_if_not(std::begin(m_frames), std::end(m_frames), [&](const QRect& frame) {
        return (!(maximised & Qt::Horizontal) || frame.width() >= area.width() - 2)
            && (!(maximised & Qt::Vertical) || frame.height() >= area.height() - 2);
    });
    const QRect before = last != std::end(m_frames) ? *last : QRect();
    const QRect zoomed = m_controller->zoomedPhotoFrame();
    auto near = [](const QRect& a, const QRect& b) {
        return std::abs(a.left() - b.left()) <= 4 && std::abs(a.top() - b.top()) <= 4
            && std::abs(a.right() - b.right()) <= 4 && std::abs(a.bottom() - b.bottom()) <= 4;
    };
    FOLMac_Edtr_Controller::showNormally(this);
    // A zoomed window zoomed again goes back to where it was.
    if (m_unzoomedFrame && near(before, m_zoomedFrame)) {
        const QRect back = *m_unzoomedFrame;
        m_unzoomedFrame.reset();
        m_controller->placeWindowFrame(this, back);
    } else {
        m_unzoomedFrame = before.isNull() ? zoomed : before;
        m_zoomedFrame = zoomed;
        m_controller->placeWindowFrame(this, zoomed);
    }
}
