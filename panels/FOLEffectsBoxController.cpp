#include "FOLEffectsBoxController.h"
#include "FOLApplicationOwned.h"

#include <QWindow>

#include "CDlgFXGlow.h"
#include "CDlgFXOutline.h"
#include "CPaintLine.h"
#include "CPaintObj.h"
#include "FOLController.h"
#include "FOLEditPhotoController.h"
#include "FOLEffectsShadow.h"
#include "FOLFilterPhoto.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLPanelBase.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "I_UI_Object_Info_Updater.h"
#include "TECustomSlider.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct EffectSpec {
    const char* strip;
    const char* titleKey;
    const char* tooltipKey;  // none for the bevel
};
const EffectSpec kEffects[] = {
    {"EffectOutline", "Outline", "IDS_OUTLINE"}, {"EffectGlow", "Glow", "IDS_GLOW"},
    {"EffectFilter", "Filter", "IDS_FILTER"},    {"EffectShadow", "Shadow", "IDS_SHADOW"},
    {"EffectBevel", "Bevel", ""},                {"EffectRotate", "Rotate", "IDS_ROTATE"},
};

// The neutral values of every effect the box resets, written as one edit.
void resetEffects(CPaintObj& object)
{
    object.m_bRotation = false;
    object.setProperty(PROP_ROTATION_ANGLE, 0);
    object.setProperty(PROP_SKEW_DELTA_X, 0);
    object.setProperty(PROP_SKEW_DELTA_Y, 0);
    if (object.m_iFlipH || object.m_iFlipV) {
        object.m_iFlipH = false;
        object.m_iFlipV = false;
        object.notifyOutline();
    }
    object.setProperty(PROP_ALPHA_OPACITY, 100);
    object.setProperty(PROP_ALPHA_SOFTNESS, 0);
    object.setProperty(PROP_ALPHA_FEATHER, 0);
    object.setProperty(PROP_BLUR_SHARP_AMOUNT, 0);
    object.removeAllPropertiesOfObject(false);
}

// Holds the effect panels: as large as they are, and scrolling them when the box is given
// less room (on a low screen, where the box lies over the storyboard's end, or stands narrowed
// beside the page).
class PanelScroller : public QScrollArea {
public:
    explicit PanelScroller(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
};

// Holds the row of effect buttons: it scrolls sideways in a box narrower than the row, taking
// the scroll bar's height only then, and never scrolls up or down.
class RowScroller : public QScrollArea {
public:
    explicit RowScroller(QWidget* parent)
        : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
    // As narrow as a box may be; as high as the row needs at the width it has.
    QSize minimumSizeHint() const override { return {0, heightFor(width())}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        if (const int h = heightFor(width()); h != height())
            setFixedHeight(h);
    }

private:
    int heightFor(int w) const
    {
        if (!widget())
            return 0;
        const QSize least = widget()->minimumSizeHint().expandedTo(widget()->minimumSize());
        const int rowHeight = std::max(least.height(), widget()->sizeHint().height());
        return rowHeight + (w < least.width() ? horizontalScrollBar()->sizeHint().height() : 0);
    }
};

} // namespace

FOLEffectsBoxController* FOLEffectsBoxController::sharedEffectsBoxController()
{
    static QPointer<FOLEffectsBoxController> box;
    if (!box) {
        box = new FOLEffectsBoxController;
        FOLDeleteWithApplication(box);
    }
    return box;
}

void FOLEffectsBoxController::install(FOLMainWindows& windows)
{
    FOLEffectsBoxController* box = sharedEffectsBoxController();
    windows.setEffectsBox(box, box);
    // Until an object is selected the effects, their panels' controls and the reset are out
    // of reach.
    box->enableChildWindows(false);
    box->otlResetAll->setEnabled(false);
    // Placed over the backdrop when it first shows, once the backdrop has its frame.
    box->m_backdrop = windows.roles().window(FOLPanel::Backdrop);
    box->m_gallery = windows.roles().window(FOLPanel::Gallery);
    box->m_placed = false;
    // A palette of the backdrop's: a window manager keeps it above the backdrop, so that a
    // click on the backdrop never buries it.
    if (QWidget* backdrop = box->m_backdrop) {
        box->winId();
        backdrop->winId();
        box->windowHandle()->setTransientParent(backdrop->windowHandle());
    }
}

FOLEffectsBoxController::FOLEffectsBoxController()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("FOLEffectsBoxController"));
    setWindowTitle(FOLPanelText("ID_MENU_EImgCtlOption_Effects"));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);

    auto* layout = new QVBoxLayout(this);
    // The panels' scroller is the box's first scroll area, the one that scrolls up and down.
    auto* scroller = new PanelScroller(this);
    auto* rowScroller = new RowScroller(this);
    auto* buttons = new QWidget(rowScroller);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    for (int e = 0; e < EffectCount; ++e) {
        const EffectSpec& spec = kEffects[e];
        const QString title = FOLPanelText(spec.titleKey);
        const QString strip = QString::fromLatin1(spec.strip);
        FOLuBitmapButton::registerTextStrip(strip, title, 24);
        // The marked look shows that the selected object carries the effect.
        const QString marked = strip + QStringLiteral("Marked");
        FOLuBitmapButton::registerTextStrip(marked, title, 24, FOLuBitmapButton::Look::Marked);
        m_buttons[e] = new FOLuBitmapButton(strip, buttons);
        m_buttons[e]->setAlternateTitle(marked);
        m_buttons[e]->setButtonType(FOLuBitmapButton::Radio);
        m_buttons[e]->setMinimumSize(m_buttons[e]->sizeHint());
        m_buttons[e]->setToolTip(FOLPanelText(spec.tooltipKey));
        connect(m_buttons[e], &QAbstractButton::clicked, this, [this, e] { onEffectClicked(Effect(e)); });
        row->addWidget(m_buttons[e], 0, Qt::AlignTop);
    }
    FOLuBitmapButton::registerTextStrip(QStringLiteral("EffectsResetAll"), FOLPanelText("IDS_RESET"), 24);
    otlResetAll = new FOLuBitmapButton(QStringLiteral("EffectsResetAll"), buttons);
    otlResetAll->setMinimumSize(otlResetAll->sizeHint());
    otlResetAll->setToolTip(FOLPanelText("IDS_TOOLTIP_ROTATE_RESETALL"));
    connect(otlResetAll, &QAbstractButton::clicked, this, &FOLEffectsBoxController::onBnClickedButReset);
    row->addStretch();
    row->addWidget(otlResetAll, 0, Qt::AlignTop);
    rowScroller->setWidget(buttons);
    layout->addWidget(rowScroller);

    m_stack = new QStackedWidget(scroller);
    m_dlgOutline = new CDlgFXOutline(m_stack);
    m_dlgGlow = new CDlgFXGlow(m_stack);
    m_dlgFilterPhoto = new FOLFilterPhoto(m_stack);
    m_dlgShadow = new FOLEffectsShadow(m_stack);
    m_dlgEditPhoto = new FOLEditPhotoController(m_stack);
    // The bevel has a button but no panel.
    auto* bevel = new QWidget(m_stack);
    for (QWidget* page : std::initializer_list<QWidget*>{m_dlgOutline, m_dlgGlow, m_dlgFilterPhoto, m_dlgShadow, bevel,
                                                         m_dlgEditPhoto})
        m_stack->addWidget(page);
    scroller->setWidget(m_stack);
    layout->addWidget(scroller);
    onEffectClicked(Outline);
    qApp->installEventFilter(this);
}

bool FOLEffectsBoxController::eventFilter(QObject* watched, QEvent* event)
{
    // Looked at once the event at hand is done: a repaint may come in the middle of a change.
    if (event->type() == QEvent::UpdateRequest && !m_resetRefreshPosted) {
        m_resetRefreshPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_resetRefreshPosted = false;
                onUpdateReset();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void FOLEffectsBoxController::placeOnBackdrop(const QRect& backdrop, int galleryHeight)
{
    adjustSize();
    const QSize size = frameGeometry().size();
    move(backdrop.right() + 1 - size.width(), backdrop.bottom() + 1 - (galleryHeight - 3) - size.height());
    m_placed = true;
}

void FOLEffectsBoxController::showEvent(QShowEvent* event)
{
    if (!m_placed && m_backdrop)
        placeOnBackdrop(m_backdrop->geometry(), m_gallery ? m_gallery->height() : 0);
    QWidget::showEvent(event);
    onUpdateReset();
}

void FOLEffectsBoxController::closeEvent(QCloseEvent* event)
{
    if (FOLController* controller = FOLController::sharedController())
        controller->m_layoutFlags.m_bIsEffectsBoxVisible = false;
    QWidget::closeEvent(event);
}

bool FOLEffectsBoxController::toggleEffectsWindow()
{
    if (isVisible()) {
        hide();
    } else {
        show();
        raise();
    }
    return isVisible();
}

void FOLEffectsBoxController::onEffectClicked(Effect effect)
{
    // A panel's field being edited gives its text up first.
    if (effect != Bevel)
        setFocus();
    for (int e = 0; e < EffectCount; ++e) {
        if (effect == Shadow && e == Bevel)
            continue;
        m_buttons[e]->setState(e == effect ? 1 : 0);
    }
    // Only the panel shown counts for the stack's height: the box scrolls as far as that panel
    // reaches, not as far as the tallest one.
    for (int i = 0; i < m_stack->count(); ++i) {
        const QSizePolicy::Policy p = i == int(effect) ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_stack->widget(i)->setSizePolicy(QSizePolicy::Preferred, p);
    }
    m_stack->setCurrentIndex(effect);
    m_stack->updateGeometry();
}

void FOLEffectsBoxController::setValue(CPaintObj* object)
{
    enableChildWindows(true);
    m_dlgOutline->setValueOutline(object);
    m_dlgGlow->setValue(object);
    m_dlgShadow->setValue(object);
    m_dlgFilterPhoto->setValue(object);
    m_dlgEditPhoto->setValue(object);
}

void FOLEffectsBoxController::resetAllDlgValues()
{
    m_dlgOutline->setInitialValues();
    m_dlgGlow->setInitialValues();
    m_dlgFilterPhoto->setInitialValues();
    m_dlgShadow->setInitialValues();
    m_dlgEditPhoto->setInitialValues();
}

void FOLEffectsBoxController::deselect()
{
    // Nothing is selected, whichever way the selection went (another page in front, the
    // album or the page window closed): no effect stays marked. Disabled buttons keep
    // their strip, so this comes first.
    for (FOLuBitmapButton* b : m_buttons)
        b->setBorder(false);
    resetAllDlgValues();
    enableChildWindows(false);
}

void FOLEffectsBoxController::enableButtons(bool enable)
{
    for (FOLuBitmapButton* b : m_buttons)
        b->setEnabled(enable);
}

void FOLEffectsBoxController::enableChildWindows(bool enable)
{
    enableButtons(enable);
    // Every control of the panels, also those no panel lists among its own, goes with them.
    m_stack->setEnabled(enable);
    for (FOLEffectPanel* panel : std::initializer_list<FOLEffectPanel*>{m_dlgOutline, m_dlgGlow, m_dlgFilterPhoto,
                                                                        m_dlgEditPhoto, m_dlgShadow})
        panel->enableControls(enable);
}

void FOLEffectsBoxController::onUpdateReset()
{
    const FOLPanelPage page = FOLPanelPage::current();
    const bool enable = page.hasSelection() && page.editMode() != 1 && page.selection().back()->m_bPropertyApplied;
    otlResetAll->setEnabled(enable);
}

void FOLEffectsBoxController::On_Object_Enter(const I_UI_Object_Info_Updater& updater, CPaintObj* object)
{
    // Lines have no effects.
    if (!object || dynamic_cast<CPaintLine*>(object))
        return;
    setValue(object);
    m_buttons[Outline]->setBorder(updater.m_bOutline);
    m_buttons[Glow]->setBorder(updater.m_bGlow);
    m_buttons[Filter]->setBorder(updater.m_bFilter);
    m_buttons[Shadow]->setBorder(updater.m_bShadow);
    m_buttons[Rotate]->setBorder(updater.m_bRotate);
    onUpdateReset();
}

void FOLEffectsBoxController::On_Object_Leave(const I_UI_Object_Info_Updater& updater, CPaintObj* object)
{
    bool anyOn = false;
    for (Effect e : {Glow, Filter, Shadow, Rotate})
        anyOn = anyOn || m_buttons[e]->state() != 0;
    if (!anyOn)
        m_buttons[Outline]->setState(1);
    const std::pair<Effect, bool> flags[] = {{Outline, updater.m_bOutline}, {Filter, updater.m_bFilter},
                                             {Shadow, updater.m_bShadow},   {Glow, updater.m_bGlow},
                                             {Rotate, updater.m_bRotate}};
    for (const auto& [e, flag] : flags)
        if (!flag)
            m_buttons[e]->setBorder(false);
    deselect();
    if (object)
        m_dlgFilterPhoto->enableFeather(object->m_bIsImage32Bit);
    onUpdateReset();
}

void FOLEffectsBoxController::onBnClickedButReset()
{
    const int answer = FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FX_RESET_PROPERTIES")),
                                              {QStringLiteral("Yes"), QStringLiteral("No")});
    if (answer != 0)
        return;
    if (!FOLPanelPage::current().view)
        return;
    resetAllDlgValues();
    // One undo step for the selection, whatever the number of panels it concerns.
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::BeforeSnapshot;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    options.makeKey = false;
    FOLCommitToSelection(options, resetEffects);
}
