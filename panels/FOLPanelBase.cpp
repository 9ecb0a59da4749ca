/*
 * Links the controls of an effect panel to the selected objects of the active page. A slider or
 * field changes its channel's value first; the channel's callback then lets the panel call
 * FOLCommitToSelection(), which looks up the page, builds one group edit, writes the objects and
 * selects them again. That selection can lead back into show() while the walk is still running, so
 * written values are captured beforehand and a pending gesture blocks the display. The panel body
 * owns the rows and buttons and enables them through two lists.
 */
#include "FOLPanelBase.h"

#include "CApplicationContext.h"
#include "CGroupEditAction.h"
#include "CPageAction.h"
#include "CPaintObj.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLFormatters.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLStringTable.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
#include <QPixmap>

namespace {
constexpr unsigned kEditCommand = 33021;
// selection() returns a reference, so the case without a view needs a list that outlives the call.
const std::vector<CPaintObj*> kNoSelection;
} // namespace

// --- the page -----------------------------------------------------------------------------------------------

FOLPanelPage FOLPanelPage::current()
{
    // Both pointers start null and each lookup depends on the one before, so a non-null view
    // implies a non-null document. FOLCommitToSelection() relies on this when it checks the view
    // alone.
    FOLPanelPage page;
    FOLController* controller = FOLController::sharedController();
    page.document = controller ? controller->getActiveDoc() : nullptr;
    page.view = page.document ? page.document->drawView() : nullptr;
    return page;
}

const std::vector<CPaintObj*>& FOLPanelPage::selection() const { return view ? view->selection() : kNoSelection; }

// Without a document the answer is 0, the same number that counts as normal editing below.
int FOLPanelPage::editMode() const { return document ? document->getEditMode() : 0; }

// --- the edit step ------------------------------------------------------------------------------------------

int FOLCommitToSelection(const FOLCommitOptions& options, const std::function<void(CPaintObj&)>& write)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return 0;
    using Flag = FOLCommitOptions::Flag;
    // Selecting an object again refreshes the palettes, which must not change the list walked.
    const std::vector<CPaintObj*> selection = page.selection();
    // When this is false, onPage stays empty, no edit is created, and the write step is skipped
    // for every object, while flagging and selecting still take place.
    const bool record = !options.normalEditModeOnly || page.editMode() == 0;
    std::vector<std::pair<CPaintObj*, bool>> walk;  // each object the command is for, and whether it is on the page
    std::vector<std::shared_ptr<CPaintObj>> onPage;
    const auto isFor = [&options](const CPaintObj& object) {
        // This test comes before the caller's, so `applies` is not asked about text blocks unless
        // textBlocks is set.
        if (!options.textBlocks && object.objectKind() == PaintObjectKind::MultiLineText)
            return false;
        return !options.applies || options.applies(object);
    };
    // Objects are filtered before the first write, so an `applies` that compares values judges
    // them all by their old state.
    for (CPaintObj* object : selection) {
        if (!isFor(*object))
            continue;
        // A negative position means the object is not in the page's list. It is still flagged and
        // selected again, but never written.
        const int at = GetObjectPosition(page.document->getObjects(), object);
        walk.emplace_back(object, at >= 0);
        if (options.changedFlag == Flag::BeforeSnapshot)
            object->m_bValueChanged = true;
        // The shared pointer is copied from the page's own list, so the edit shares ownership with
        // the page. Wrapping the raw selection pointer instead would create a second, independent
        // owner.
        if (record && at >= 0)
            onPage.push_back(page.document->getObjects()[size_t(at)]);
    }
    // The whole gesture is one undo step, whatever the number of objects it changes.
    std::unique_ptr<CGroupEditAction> edit;
    if (!onPage.empty()) {
        edit = std::make_unique<CGroupEditAction>(page.view, kEditCommand, std::move(onPage));
        page.view->setLastAction(edit.get());
    }
    int written = 0;
    for (const auto& [object, isOnPage] : walk) {
        // The edit was built above, so a flag set here comes after the "before" state was taken.
        if (options.changedFlag == Flag::AfterSnapshot)
            object->m_bValueChanged = true;
        if (edit && isOnPage) {
            write(*object);
            ++written;
            if (options.redraw == FOLCommitOptions::Redraw::Object)
                page.view->InvalObj(object);
            else if (options.redraw == FOLCommitOptions::Redraw::View)
                page.view->onUpdate(0, nullptr);
        }
        // Selecting comes after the write, so whatever refreshes on selection reads the new value.
        if (options.select == FOLCommitOptions::Select::Each)
            object->Select(false);
    }
    // release() gives up ownership before Do() runs and leaves `edit` null, so the reset that
    // follows only destroys an edit without changes.
    if (edit && edit->collectChanges())
        edit.release()->Do();  // the page's history owns it now
    edit.reset();  // nothing changed: no step, and the canvas forgets it
    // The filter runs a second time here, after the writes. An `applies` that depends on the
    // written property is therefore answered for the new value.
    if (options.select == FOLCommitOptions::Select::Last && !selection.empty() && isFor(*selection.back()))
        selection.back()->Select(false);
    if (options.redrawViewAtEnd)
        page.view->onUpdate(0, nullptr);
    if (options.makeKey)
        page.view->makeKeyWindow();
    // Counts calls of `write`, including those that left an object as it was.
    return written;
}

int FOLCommitValue(const FOLCommitOptions& options, PaintPropertyId property, int value)
{
    return FOLCommitToSelection(options, [property, value](CPaintObj& object) { object.setProperty(property, value); });
}

// --- a value channel ----------------------------------------------------------------------------------------

FOLValueChannel::FOLValueChannel(const FOLChannelSpec& spec, QWidget* parent)
    : QObject(parent)
    , m_spec(spec)
    , m_slider(new TECustomSlider(parent))
    , m_field(new TextField(parent))
{
    // The range is in slider units, which differ from the value when the channel is mirrored: with
    // a mirror of 360, the value 90 sits at slider position 270.
    m_slider->setRange(spec.sliderMin, spec.sliderMax);
    const QColor red(255, 0, 0);
    m_slider->setSliderAttributes(red, red, float(spec.cutoff));
    m_slider->setToolTip(FOLPanelText(spec.tooltipKey));
    m_slider->setMinimumWidth(110);

    // A value that is clamped may be typed beyond its range; the others are held to it.
    if (spec.typed == FOLTypedRange::Clamp) {
        auto* formatter = new FOLMac_IntFormatter(m_field);
        formatter->hasNegative(spec.negativeAllowed);
        formatter->setMaxCharsAllowed(spec.maxChars);
        m_field->setValidator(formatter);
    } else {
        auto* formatter = new FOL_Mac_TextFieldFormatter(m_field);
        formatter->hasNegative(spec.negativeAllowed);
        formatter->setMaxCharsAllowed(spec.maxChars);
        formatter->setMinAndMaxVal(spec.valueMin, spec.valueMax);
        m_field->setValidator(formatter);
    }
    // The maximum goes first here, whereas the formatter above takes the minimum first.
    m_field->setMaxMinVal(spec.valueMax, spec.valueMin);
    // A wheel gesture reaches the objects once, as a typed value does.
    m_field->setWheelGestures(true);
    m_field->setFixedWidth(44);
    m_field->setAlignment(Qt::AlignRight);

    // Connected before a panel can add its own slot to the same signal. Qt calls slots in
    // connection order, so value() is already up to date when the panel's slot reads it.
    connect(m_slider, &TECustomSlider::sliderAction, this, &FOLValueChannel::onSliderMoved);
    connect(m_slider, &TECustomSlider::mouseUpOnSlider, this, &FOLValueChannel::onSliderReleased);
    connect(m_field, &TextField::action, this, &FOLValueChannel::onFieldAction);
    show(spec.neutral);
}

// A call can be dropped, so value() need not equal the argument afterwards.
void FOLValueChannel::show(int value)
{
    // A page repaint selects the objects again in the middle of a drag, or while the wheel
    // pauses within a gesture of the slider or the field: the gesture's value is kept for
    // its commit. What ends a
    // gesture (a release, a press elsewhere, a key) commits it before other values show.
    if (m_slider->gesturePending() || m_field->wheelGesturePending())
        return;
    m_value = value;
    m_slider->setIntValue(valueToSlider(value));
    m_field->setText(QString::number(value));
}

void FOLValueChannel::setEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    m_field->setEnabled(enabled);
}

void FOLValueChannel::onSliderMoved()
{
    m_value = sliderToValue(m_slider->value());
    m_field->setText(QString::number(m_value));
}

void FOLValueChannel::onSliderReleased()
{
    // Reads the slider once more, so the callback gets the final position even if no move was
    // reported before the release.
    onSliderMoved();
    if (onSliderCommit)
        onSliderCommit(*this);
}

void FOLValueChannel::onFieldAction()
{
    bool ok = false;
    // Text that is not a whole number, such as an empty field or a lone minus sign, ends here
    // without a commit.
    int typed = m_field->text().toInt(&ok);
    if (!ok)
        return;
    if (typed < m_spec.valueMin || typed > m_spec.valueMax) {
        if (m_spec.typed == FOLTypedRange::Ignore)
            return;  // the field keeps the typed text; value, slider and objects keep theirs
        // With a range of 0 to 100, a typed 150 becomes 100, and show() then replaces the text in
        // the field.
        typed = qBound(m_spec.valueMin, typed, m_spec.valueMax);
    }
    // Must precede the callback, which reads the new number through value().
    show(typed);
    if (onTypedCommit)
        onTypedCommit(*this);
}

// --- the panel body -----------------------------------------------------------------------------------------

FOLEffectPanel::FOLEffectPanel(QWidget* parent)
    : QWidget(parent)
{
    // Without this a child widget does not paint the palette's window colour, and the grey set
    // below would not appear.
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
}

FOLEffectPanel::FOLEffectPanel(QWidget* host, InHost)
    : FOLEffectPanel(host)
{
    // A QVBoxLayout constructed with the host installs itself there, so host->layout() is non-null
    // below. The host itself must not be null.
    if (!host->layout())
        new QVBoxLayout(host);
    host->layout()->addWidget(this);
}

void FOLEffectPanel::enableControls(bool enable)
{
    for (FOLValueChannel* c : m_channels)
        c->setEnabled(enable);
    for (QWidget* b : m_buttons) {
        // QWidget::setEnabled is not virtual, so the call goes through the button's own type to
        // reach any version declared there.
        if (auto* bitmap = qobject_cast<FOLuBitmapButton*>(b))
            bitmap->setEnabled(enable);
        else
            b->setEnabled(enable);
    }
}

FOLValueChannel* FOLEffectPanel::channel(PaintPropertyId property) const
{
    for (FOLValueChannel* c : m_channels)
        if (c->spec().property == property)
            return c;
    return nullptr;
}

FOLValueChannel* FOLEffectPanel::addChannel(QGridLayout* grid, const FOLChannelSpec& spec)
{
    auto* c = new FOLValueChannel(spec, this);
    // An empty QGridLayout already reports one row. Without the test the first channel would land
    // in row 1 and leave row 0 empty.
    const int row = grid->count() == 0 ? 0 : grid->rowCount();
    grid->addWidget(new QLabel(FOLPanelText(spec.captionKey), this), row, 0);
    grid->addWidget(c->slider(), row, 1);
    grid->addWidget(c->field(), row, 2);
    m_channels.push_back(c);
    return c;
}

FOLuBitmapButton* FOLEffectPanel::addButton(const QString& strip, const QString& label, const char* tooltipKey,
                                            std::function<void()> action, unsigned short type)
{
    FOLuBitmapButton::registerTextStrip(strip, label, 22);
    auto* b = new FOLuBitmapButton(strip, this);
    b->setButtonType(type);
    b->setMinimumSize(b->sizeHint());
    b->setToolTip(FOLPanelText(tooltipKey));
    connect(b, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    // enableControls() reaches only the buttons in this list.
    m_buttons.push_back(b);
    return b;
}

FOLButton* FOLEffectPanel::addColorButton(const char* tooltipKey, std::function<void()> action)
{
    auto* b = new FOLButton(QString(), this);
    b->setFixedSize(40, 20);
    b->setIconSize(QSize(36, 16));
    b->setToolTip(FOLPanelText(tooltipKey));
    connect(b, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    m_buttons.push_back(b);
    return b;
}

void FOLEffectPanel::showColor(FOLButton* colorButton, const QColor& color)
{
    // The swatch: a picture of the button's size filled with the colour.
    QPixmap swatch(colorButton->iconSize());
    swatch.fill(color);
    colorButton->setIcon(QIcon(swatch));
    // Keeps the exact colour readable from the button, without sampling its picture.
    colorButton->setProperty("swatch", color);
}

void FOLEffectPanel::showNeutralValues()
{
    for (FOLValueChannel* c : m_channels)
        c->show(c->spec().neutral);
}

void FOLEffectPanel::showObjectValues(const CPaintObj& object)
{
    for (FOLValueChannel* c : m_channels)
        c->show(object.getIntPropertyValue(c->spec().property));
}


// --- settings and texts -------------------------------------------------------------------------------------

QColor FOLPreferenceColor(const char* key)
{
    CApplicationContext* context = CApplicationContext::shared();
    // A missing context, a missing entry and an entry that is no colour all end as an invalid
    // QColor, so callers test isValid().
    const QVariant v = context ? context->getPrefrenceInfo(key) : QVariant();
    return v.canConvert<QColor>() ? v.value<QColor>() : QColor();
}

void FOLSetPreferenceColor(const char* key, const QColor& color)
{
    if (CApplicationContext* context = CApplicationContext::shared())
        context->setPrefrenceInfo(key, color);
}

QString FOLPanelText(const char* key)
{
    // A null or empty key gives an empty text without a lookup, which covers the empty default
    // keys of FOLChannelSpec.
    return key && *key ? QString::fromStdString(FOLLocalizedString(key)) : QString();
}
