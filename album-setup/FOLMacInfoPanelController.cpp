/*
 * Shows the position and size of what is selected on the page and carries typed numbers back to
 * it. A refresh runs from setInitialValues through displayObjPosition to convertUnits, from page
 * pixels to the ruler's unit. An edit runs from the onChange methods through onOK to
 * convertForPhoto, which stores pixels in the controller and then has the view update. The old
 * values kept between the two serve Reset and the kept proportion. Whether the panel counts as
 * open is held in the controller's oFlagOpen, not in the widget's visibility.
 */
#include "FOLMacInfoPanelController.h"
#include "FOLApplicationOwned.h"

#include "FOLScreenGeometry.h"

#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCanvasData.h"
#include "CPaintLine.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLOpenAlbumRules.h"
#include "FOLScreenGeometry.h"
#include "FOLStoryBoardController.h"
#include "FOLUnits.h"
#include "GridLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace {

QString tr_(const char* key)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key));
}

QLineEdit* numberField(QWidget* parent, bool negative, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    // Room for the clamped values themselves (-1000.99, 999.99).
    field->setMaxLength(negative ? 8 : 6);
    auto* validator = new QDoubleValidator(negative ? -9999.99 : 0, 9999.99, 2, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the point the decimal sign, which is also what toFloat in value() reads
    // and asprintf in write() prints. Under a locale with a decimal comma, "1,5" would pass the
    // validator and then be read as 0.
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    field->setFixedWidth(70);
    return field;
}

// Empty or unreadable text gives 0, because toFloat returns 0 on failure. The W and H fields
// cleared for a text object or a guide line are therefore read as 0.
float value(const QLineEdit* field)
{
    return field->text().trimmed().toFloat();
}

} // namespace

// The QPointer turns null when the widget is destroyed, so a later call makes a new panel instead
// of returning a dangling pointer.
FOLMacInfoPanelController* FOLMacInfoPanelController::sharedInfoPanelController()
{
    static QPointer<FOLMacInfoPanelController> instance;
    if (!instance) {
        instance = new FOLMacInfoPanelController;
        FOLDeleteWithApplication(instance);
    }
    return instance;
}

FOLMacInfoPanelController::FOLMacInfoPanelController()
    // A floating panel, kept above the program's other panels and its page windows (see
    // keepOnTop), with a close button and no minimise or maximise: it keeps its own small size.
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FOLMacInfoPanelController"));
    setWindowTitle(tr_("IDS_SIZE_POSITION"));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    auto* grid = new QGridLayout(this);
    otlCposition = new QLabel(tr_("IDS_LBL_POSITION"), this);
    otlCsize = new QLabel(tr_("SIZE"), this);
    otlXField = numberField(this, true, "otlXField");
    otlYField = numberField(this, true, "otlYField");
    otlWField = numberField(this, false, "otlWField");
    otlHField = numberField(this, false, "otlHField");
    otlProportionSwitch = new QCheckBox(tr_("IDS_LBL_PROPORTION"), this);
    otlProportionSwitch->setToolTip(tr_("IDS_LBL_PROPORTION"));
    otlSwap = new QPushButton(tr_("IDS_SWAP"), this);
    otlSwap->setToolTip(tr_("IDS_SWAP"));
    otlReset = new QPushButton(tr_("IDS_RESET"), this);
    otlReset->setToolTip(tr_("IDS_RESET"));
    otlCancel = new QPushButton(tr_("IDS_IG_Close"), this);
    otlCancel->setToolTip(tr_("Cancel"));
    // Each caption beside its row of fields: low enough to lie on the storyboard's corner, clear
    // of the page window's title bar below it, whose buttons it would cover on a low screen.
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(otlCposition, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("X"), this), 0, 1);
    grid->addWidget(otlXField, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Y"), this), 0, 3);
    grid->addWidget(otlYField, 0, 4);
    grid->addWidget(otlCsize, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("W"), this), 1, 1);
    grid->addWidget(otlWField, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("H"), this), 1, 3);
    grid->addWidget(otlHField, 1, 4);
    grid->addWidget(otlProportionSwitch, 2, 0, 1, 5);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {otlSwap, otlReset, otlCancel})
        buttons->addWidget(b);
    grid->addLayout(buttons, 3, 0, 1, 5);
    // The size its controls take, and no other: a window manager offers no maximise for it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // editingFinished comes when Return is pressed or the field loses focus, and not from setText,
    // so the panel's own writes do not start an edit of the page.
    connect(otlWField, &QLineEdit::editingFinished, this, [this] { onChangeWidth(true); });
    connect(otlHField, &QLineEdit::editingFinished, this, [this] { onChangeHeight(true); });
    connect(otlXField, &QLineEdit::editingFinished, this, [this] { onChangeXPos(); });
    connect(otlYField, &QLineEdit::editingFinished, this, [this] { onChangeYPos(); });
    connect(otlSwap, &QPushButton::clicked, this, [this] { onSwap(); });
    connect(otlReset, &QPushButton::clicked, this, [this] { onReset(); });
    connect(otlCancel, &QPushButton::clicked, this, [this] { onCancel(); });
    // No controller has been set on the panel yet, so this first refresh goes through the shared
    // one.
    setInitialValues(0, 0);
    // Raised again whenever the window manager puts another of the program's windows above it.
    qApp->installNativeEventFilter(this);
}

FOLMacInfoPanelController::~FOLMacInfoPanelController()
{
    // qApp is null once the application object is gone, and then there is nothing to take the
    // filter out of.
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

// Returning false lets the event go on to Qt. The pending flag folds a burst of stacking events
// into one keepOnTop() call. That call's own raise() changes the stacking again, but once the
// panel is on top the next pass finds nothing above it and the exchange ends.
bool FOLMacInfoPanelController::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_keepOnTopPending && isVisible() && FOLIsStackingChange(eventType, message)) {
        // After the event at hand, once the window manager has stacked what it raised.
        m_keepOnTopPending = true;
        QTimer::singleShot(0, this, [this] {
            m_keepOnTopPending = false;
            keepOnTop();
        });
    }
    return false;
}

void FOLMacInfoPanelController::keepOnTop()
{
    // Not over a dialog that asks, an open menu or list, or another program's windows.
    if (!isVisible() || !windowHandle() || QGuiApplication::applicationState() != Qt::ApplicationActive ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    // A higher index counts as nearer the top. With the panel at 3 and a visible page window at 5
    // the panel is raised; with that window at 1 nothing happens. A window missing from the list
    // gives -1, which is never above the panel, and a panel missing from it ends the check.
    const QList<quint64> order = FOLClientStacking();
    const qsizetype own = order.indexOf(windowHandle()->winId());
    if (own < 0)
        return;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->windowHandle() && order.indexOf(w->windowHandle()->winId()) > own) {
            raise();
            return;
        }
}

bool FOLMacInfoPanelController::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // A window manager that maximises it all the same: back to its own size and place.
        if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            QTimer::singleShot(0, this, [this] {
                setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
                setControlPosition();
            });
        break;
    // onCancel() hides the panel and clears the open flag, so the default close handling is not
    // needed. When the panel is not marked open the event takes the normal road instead.
    case QEvent::Close:
        // Its frame's close button closes it as its own button does: the menu's check goes too.
        if (isVisible() && isInfoPanelOpen()) {
            onCancel();
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

FOLController* FOLMacInfoPanelController::controller() const
{
    return m_controller ? m_controller : FOLController::sharedController();
}

FOLDocumentView* FOLMacInfoPanelController::pageView() const
{
    FOLController* c = controller();
    FOLDocument* document = c ? c->getActiveDoc() : nullptr;
    return document ? document->drawView() : nullptr;
}

// Without a unit toPanel() and toPixels() return their input unchanged, and convertForPhoto()
// leaves the controller's stored numbers as they were.
std::optional<int> FOLMacInfoPanelController::unit() const
{
    FOLController* c = controller();
    return c ? FOLPanelUnit(c->appInfo().lastRuler().nMode) : std::nullopt;
}

bool FOLMacInfoPanelController::zeroAtCentre() const
{
    FOLController* c = controller();
    return c && c->appInfo().lastRuler().bl0FromCenter;
}

// Needs the active document's resolution: with inches as the unit and 300 DPI, 600 page pixels
// become 2. Without a document or canvas the pixels come back as they are.
float FOLMacInfoPanelController::toPanel(float pixels) const
{
    FOLDocument* document = controller() ? controller()->getActiveDoc() : nullptr;
    const std::optional<int> u = unit();
    if (!u || !document || !document->getCanvasData())
        return pixels;
    return convert_Units(PAGE_UNIT_PIXELS, *u, pixels, float(document->getCanvasData()->getDPI()), false);
}

float FOLMacInfoPanelController::toPixels(float value) const
{
    FOLDocument* document = controller() ? controller()->getActiveDoc() : nullptr;
    const std::optional<int> u = unit();
    if (!u || !document || !document->getCanvasData())
        return value;
    return convert_Units(*u, PAGE_UNIT_PIXELS, value, float(document->getCanvasData()->getDPI()), false);
}

// m_blValidate is raised while the text changes, so onChangeWidth() and onChangeHeight() return at
// once if they are reached from here. The field keeps two decimals only: 2.346 is shown, and later
// read back, as 2.35.
void FOLMacInfoPanelController::write(QLineEdit* field, float v)
{
    m_blValidate = true;
    field->setText(QString::asprintf("%.2f", double(v)));
    m_blValidate = false;
}

// --- refresh -----------------------------------------------------------------------------

void FOLMacInfoPanelController::setInitialValues(float x, float y)
{
    // The loop goes over the whole selection, so with several objects the size left in the fields
    // is that of the last one. With nothing selected the fields keep their text unless the page
    // has an active guide line.
    FOLController* c = controller();
    if (!c || !c->getActiveDoc())
        return;
    FOLDocumentView* view = pageView();
    if (!view)
        return;
    for (CPaintObj* object : view->selection()) {
        // A rotated object is measured by its base rectangle instead of m_rcPosition. fabs keeps
        // the size positive whatever sign the rectangle's sides have.
        const FOLRect& frame = object->m_bRotation ? object->getBaseRect() : object->m_rcPosition;
        const float width = std::fabs(toPanel(frame.size.width)), height = std::fabs(toPanel(frame.size.height));
        if (FOLPanelSizeMoved(width, oldWidth))
            oldWidth = width;
        if (FOLPanelSizeMoved(height, oldHeight))
            oldHeight = height;
        // The old size is shown, not the one just measured: where FOLPanelSizeMoved() reports no
        // move, the earlier number stays in view. Proportion and Reset work from the same old
        // size, so they agree with what the user sees.
        write(otlWField, oldWidth);
        write(otlHField, oldHeight);
        initWidth = width;
        initHeight = height;
        displayObjPosition();
    }
    CAlbumManager* album = c->albumData();
    const auto entry = album ? album->getActiveAlbumPage(c->m_nCurrentAlbIdx) : nullptr;
    if (entry && entry->currentActiveGridLine())
        getMarkerPosition(x, y);
}

void FOLMacInfoPanelController::displayObjPosition()
{
    FOLDocumentView* view = pageView();
    CPaintObj* last = view ? view->lastSelectedObject() : nullptr;
    if (!last && view && !view->selection().empty())
        last = view->selection().back();
    if (!last)
        return;
    if (!last->m_bLock) {
        // Everything is switched on first and then narrowed by the object's kind, so a photo
        // selected after a text object gets its size fields back. A text object loses size, swap,
        // reset and proportion; a line loses all the controls.
        enableControls(true);
        if (dynamic_cast<CPaintText*>(last)) {
            otlWField->clear();
            otlHField->clear();
            for (QWidget* w : std::initializer_list<QWidget*>{otlWField, otlHField, otlSwap, otlReset, otlProportionSwitch})
                w->setEnabled(false);
        } else if (dynamic_cast<CPaintLine*>(last)) {
            enableControls(false);
        }
    }
    // With more than one object selected the position is still shown but cannot be typed.
    if (view->selection().size() > 1) {
        otlXField->setEnabled(false);
        otlYField->setEnabled(false);
    }
    convertUnits(last->m_rcPosition.origin.x, last->m_rcPosition.origin.y);
}

void FOLMacInfoPanelController::convertUnits(float x, float y)
{
    FOLController* c = controller();
    FOLDocument* document = c ? c->getActiveDoc() : nullptr;
    FOLDocumentView* view = pageView();
    if (!document || !view || !document->getCanvasData())
        return;
    const CCanvasData& canvas = *document->getCanvasData();
    // Page coordinates have their zero in the middle of the canvas. When the ruler's zero is not
    // at the centre, half the canvas is added: on a canvas 3000 pixels wide, an x of -1500 becomes
    // 0 and an x of 0 becomes 1500. convertForPhoto() takes the same half off again, so the two
    // must change together.
    const float dx = zeroAtCentre() ? 0 : float(canvas.getWidth()) / 2;
    const float dy = zeroAtCentre() ? 0 : float(canvas.getHeight()) / 2;
    oldX = toPanel(x + dx);
    oldY = toPanel(y + dy);
    CAlbumManager* album = c->albumData();
    if (!album)
        return;
    // A refresh also moves the controller's current album index to the active document. A negative
    // index, for a document the album does not hold, becomes 0.
    c->m_nCurrentAlbIdx = std::max(0, album->getIndex(document));
    const auto entry = album->getActiveAlbumPage(c->m_nCurrentAlbIdx);
    if (!entry)
        return;
    // A guide line is shown only when nothing is selected. It has one coordinate that matters: a
    // vertical line (direction not 0) leaves X open for typing, any other leaves Y, and the
    // remaining fields are emptied and disabled.
    if (GridLine* line = entry->currentActiveGridLine(); line && view->selection().empty()) {
        const bool vertical = line->getGirddLine_Direction() != 0;
        otlXField->setEnabled(vertical);
        otlYField->setEnabled(!vertical);
        if (vertical) {
            write(otlXField, oldX);
            otlYField->clear();
        } else {
            write(otlYField, oldY);
            otlXField->clear();
        }
        for (QLineEdit* f : {otlWField, otlHField}) {
            f->setText(QStringLiteral(" "));
            f->setEnabled(false);
        }
        return;
    }
    if (!view->selection().empty()) {
        write(otlXField, oldX);
        write(otlYField, oldY);
    }
}

void FOLMacInfoPanelController::getMarkerPosition(float x, float y)
{
    FOLController* c = controller();
    CAlbumManager* album = c ? c->albumData() : nullptr;
    const auto entry = album ? album->getActiveAlbumPage(c->m_nCurrentAlbIdx) : nullptr;
    GridLine* line = entry ? entry->currentActiveGridLine() : nullptr;
    if (!line || !pageView())
        return;
    // The pair 0, 0 means that no point was given, so the line's stored start point is used. A
    // point that really lies at 0, 0 takes the same road.
    if (x != 0 || y != 0)
        convertUnits(x, y);
    else
        convertUnits(line->getGirddLine_Start_Point().x, line->getGirddLine_Start_Point().y);
}

// --- applying ----------------------------------------------------------------------------

void FOLMacInfoPanelController::onOK()
{
    convertForPhoto(value(otlWField), value(otlHField), value(otlXField), value(otlYField));
}

// The way back from convertUnits(). The calls to the view carry none of the numbers, so the pixels
// must stand in the controller's fields before the view is told to update.
void FOLMacInfoPanelController::convertForPhoto(float width, float height, float x, float y)
{
    FOLController* c = controller();
    FOLDocument* document = c ? c->getActiveDoc() : nullptr;
    FOLDocumentView* view = pageView();
    if (!document || !view || !document->getCanvasData())
        return;
    if (unit()) {
        const CCanvasData& canvas = *document->getCanvasData();
        c->fWidth = std::fabs(toPixels(width));
        c->fHeight = std::fabs(toPixels(height));
        c->fX = toPixels(x);
        c->fY = toPixels(y);
        // With the zero at the corner and a canvas 3000 pixels wide, an X that converts to 300
        // pixels is stored as 300 - 1500 = -1200, measured from the middle.
        if (!zeroAtCentre()) {
            c->fX -= float(canvas.getWidth()) / 2;
            c->fY -= float(canvas.getHeight()) / 2;
        }
    }
    c->oFlagOk = true;
    if (auto* canvas = dynamic_cast<FOLDrawView*>(view))
        canvas->onUpdatePhoto(0, 0);
    view->onUpdate(0, nullptr);
}

// The limits are the shared m_Min and m_Max, which the caller must set first. The field is
// rewritten even when its value was in range, so a typed "5" turns into "5.00".
void FOLMacInfoPanelController::validateForRange(QLineEdit* field)
{
    write(field, FOLValidateForRange(value(field), m_Min, m_Max));
}

// Both size fields are put in range first, because onOK() sends all four fields and not just the
// edited one. With proportion on, the width follows from the old size: from 4 wide by 3 high, a
// typed height of 6 gives a width of 8. When no side can be worked out, the width stays. Without
// fromUser just the fields change and the page is left alone.
void FOLMacInfoPanelController::onChangeHeight(bool fromUser)
{
    if (m_blValidate)
        return;
    m_Min = -999.99f;
    m_Max = 999.99f;
    validateForRange(otlHField);
    validateForRange(otlWField);
    if (getProportionCheck())
        if (const auto side = FOLProportionalSide(value(otlHField), oldHeight, oldWidth))
            write(otlWField, *side);
    if (fromUser)
        onOK();
}

// The mirror of onChangeHeight(): from an old size of 4 by 3, a typed width of 2 gives a height of
// 1.5.
void FOLMacInfoPanelController::onChangeWidth(bool fromUser)
{
    if (m_blValidate)
        return;
    m_Min = -999.99f;
    m_Max = 999.99f;
    validateForRange(otlWField);
    validateForRange(otlHField);
    if (getProportionCheck())
        if (const auto side = FOLProportionalSide(value(otlWField), oldWidth, oldHeight))
            write(otlHField, *side);
    if (fromUser)
        onOK();
}

// Positions have a slightly wider range than sizes. The limits set here stay in m_Min and m_Max
// afterwards, which is why each size handler sets its own again before validating.
void FOLMacInfoPanelController::onChangeXPos()
{
    m_Min = -1000.99f;
    m_Max = 1000.99f;
    validateForRange(otlXField);
    validateForRange(otlYField);
    onOK();
}

// X and Y are validated and sent together, so an edit of either needs the same steps.
void FOLMacInfoPanelController::onChangeYPos()
{
    onChangeXPos();
}

void FOLMacInfoPanelController::onSwap()
{
    // Without a page there is nothing to swap: no question either.
    if (!pageView())
        return;
    // The answer is the index of the button: 0 is Yes, and anything else leaves the page as it is.
    if (FOLMac_Edtr_Alert::ask(this, tr_("IDS_SWAP_VAL_MSG"), {QStringLiteral("Yes"), QStringLiteral("No")}) != 0)
        return;
    // Both numbers are read before either field is written; otherwise the first write would
    // destroy the second value. The old size is turned as well, so a kept proportion goes on from
    // the new shape: 4 by 3 becomes 3 by 4, and a Reset returns to that.
    const float width = value(otlWField), height = value(otlHField);
    write(otlWField, height);
    write(otlHField, width);
    oldWidth = height;
    oldHeight = width;
    m_Min = -999.99f;
    m_Max = 999.99f;
    validateForRange(otlHField);
    validateForRange(otlWField);
    onOK();
}

void FOLMacInfoPanelController::onReset()
{
    if (!pageView())
        return;
    // The values come from the old members and not from the text, so this step adds no rounding to
    // two decimals. The fields are written after the page has been updated.
    convertForPhoto(oldWidth, oldHeight, oldX, oldY);
    write(otlWField, oldWidth);
    write(otlHField, oldHeight);
    write(otlXField, oldX);
    write(otlYField, oldY);
}

// Nothing typed is taken back, since edits went to the page as they were made. Clearing oFlagOpen
// makes the next toggle() open the panel instead of hiding it.
void FOLMacInfoPanelController::onCancel()
{
    hide();
    if (FOLController* c = controller()) {
        c->oFlagOpen = false;
        c->oFlagOk = true;
    }
}

void FOLMacInfoPanelController::enableControls(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{otlXField, otlYField, otlWField, otlHField, otlSwap, otlReset,
                                                      otlProportionSwitch})
        w->setEnabled(enable);
}

void FOLMacInfoPanelController::setEditToZero()
{
    for (QLineEdit* f : {otlXField, otlYField, otlWField, otlHField})
        write(f, 0);
}

bool FOLMacInfoPanelController::getProportionCheck() const
{
    return otlProportionSwitch->isChecked();
}

void FOLMacInfoPanelController::setControlPosition()
{
    // The size must be settled first, because the frame worked out below is built from width() and
    // height().
    adjustSize();
    const QWidget* storyBoard = FOLStoryBoardController::sharedStoryBoardController();
    // The storyboard's frame as the layout has just set it (Qt measures its own frame again
    // only once the window manager answers).
    const QRect board = storyBoard->geometry().marginsAdded(FOLWindowDecorations(storyBoard));
    // Measured with the frame the window manager gives it, also before it is first framed.
    const QMargins d = FOLWindowDecorations(this);
    // Below the storyboard's title bar where the storyboard is high enough, so that the panel,
    // which floats above it, leaves the storyboard's own frame buttons in reach.
    const int belowTitle = storyBoard->geometry().top();
    // The + 1 is there because QRect::bottom() is the last row inside the rectangle. Take a
    // storyboard frame covering rows 0 to 149 with its content starting at 30. A panel of 115 rows
    // with its frame ends at 145 and goes below the title bar; one of 130 would end at 160, so it
    // starts at row 0.
    const int top = belowTitle + d.top() + height() + d.bottom() <= board.bottom() + 1 ? belowTitle : board.top();
    // The panel's right edge, frame included, lies on the storyboard's right edge: with that edge
    // at 1000 and a framed width of 300, the panel starts at 700.
    QRect frame(board.right() + 1 - d.left() - d.right() - width(), top, width() + d.left() + d.right(),
                height() + d.top() + d.bottom());
    // Kept above the other windows, it would hide the effects box's tabs and fields where the
    // box lies over the same corner: it stands left of the box instead.
    const FOLController* c = controller();
    FOLControllerWindows* windows = c ? c->windows() : nullptr;
    const FOLWindowRoles* roles = windows ? windows->windowRoles() : nullptr;
    if (const QWidget* box = roles ? roles->window(FOLPanel::EffectsBox) : nullptr; box && box->isVisible()) {
        // The boxes are compared with their frames. A box starting at column 700 moves the panel
        // so that its last column is 699, with its size unchanged.
        const QRect boxFrame = box->geometry().marginsAdded(FOLWindowDecorations(box));
        if (boxFrame.intersects(frame))
            frame.moveRight(boxFrame.left() - 1);
    }
    // setGeometry() takes the area inside the window frame, so the frame's left and top margins
    // are added back.
    setGeometry(frame.left() + d.left(), frame.top() + d.top(), width(), height());
    raise();
}

void FOLMacInfoPanelController::placeOnTheStoryboard()
{
    if (isVisible())
        setControlPosition();
}

void FOLMacInfoPanelController::albumClosed()
{
    // Nothing left to show or change: no values of the last object, no Swap or Reset.
    setEditToZero();
    enableControls(false);
    // Either sign is enough: a hidden panel whose flag stayed set would use up the next toggle()
    // just to clear it.
    if (isVisible() || isInfoPanelOpen())
        onCancel();
}

bool FOLMacInfoPanelController::isInfoPanelOpen() const
{
    const FOLController* c = controller();
    return c && c->oFlagOpen;
}

// The open flag decides here, not the visibility. Closing works without a page, opening needs an
// active document.
void FOLMacInfoPanelController::toggle()
{
    FOLController* c = controller();
    if (!c)
        return;
    if (c->oFlagOpen) {
        hide();
        c->oFlagOpen = false;
        return;
    }
    if (!c->getActiveDoc())
        return;
    // The panel is placed and its fields are zeroed before it is shown, so it does not appear with
    // the values of an earlier object. The zeros stay if nothing is selected and no guide line is
    // active.
    setControlPosition();
    setEditToZero();
    show();
    raise();
    c->oFlagOpen = true;
    setInitialValues(0, 0);
}
