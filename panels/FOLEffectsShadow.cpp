/*
 * Edits the drop shadow of the selected objects and shows the shadow of the object it is given.
 * Sliders, typed values and direction buttons commit one property through FOLCommitValue, while
 * the colour and the reset go through FOLCommitToSelection with a callback that writes the
 * properties. In the other direction, setValue copies an object's properties into the controls.
 * The kDirections table ties together the button tag, the stored direction code and the button's
 * place in the pad.
 */
#include "FOLEffectsShadow.h"

#include "CPaintObj.h"
#include "CPaintShape.h"
#include "FOLMacColorPicker.h"
#include "FOLSmallControls.h"
#include "FOLuBitmapButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const FOLChannelSpec kValues[] = {
    {PROP_SHADOW_DEPTH, 0, 100, 0, 0, 0, 100, FOLTypedRange::Clamp, false, 0, false, 3, "IDS_SHADOW_DISTANCE",
     "IDS_SHADOW_DISTANCE"},
    {PROP_SHADOW_SOFTNESS, 0, 200, 0, 0, 0, 200, FOLTypedRange::Clamp, false, 0, false, 3, "IDS_SHADOW_SOFTNESS",
     "IDS_SHADOW_SOFTNESS"},
    {PROP_SHADOW_OPACITY, 0, 100, 100, 100, 0, 100, FOLTypedRange::Clamp, false, 0, false, 3, "IDS_SHADOW_OPACITY",
     "IDS_SHADOW_OPACITY"},
};

// The array index is the tag minus one, while code is the value stored in PROP_SHADOW_DIRECTION,
// so reordering the rows would change what a tag means. Row and column place the button in a three
// by three grid with the centre at 1, 1.
struct Direction {
    int code;
    const char* strip;
    const char* label;
    const char* tooltip;
    int row;
    int column;
};
// By tag 1 … 9.
const Direction kDirections[] = {
    {7, "ShadowN", "N", "IDS_SHADOW_N", 0, 1},   {8, "ShadowNE", "NE", "IDS_SHADOW_NE", 0, 2},
    {5, "ShadowE", "E", "IDS_SHADOW_E", 1, 2},   {3, "ShadowSE", "SE", "IDS_SHADOW_SE", 2, 2},
    {2, "ShadowS", "S", "IDS_SHADOW_S", 2, 1},   {1, "ShadowSW", "SW", "IDS_SHADOW_SW", 2, 0},
    {4, "ShadowW", "W", "IDS_SHADOW_W", 1, 0},   {6, "ShadowNW", "NW", "IDS_SHADOW_NW", 0, 0},
    {0, "ShadowCenter", "C", "IDS_CENTER", 1, 1},
};

// Opaque black stands in when the preference holds no valid colour.
QColor defaultShadowColor()
{
    const QColor stored = FOLPreferenceColor("DefaultColorForShadow");
    return stored.isValid() ? stored.toRgb() : QColor::fromRgbF(0, 0, 0, 1);
}

// Depth, softness, opacity and direction are not written in crop mode.
FOLCommitOptions shadowOptions()
{
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::None;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    options.normalEditModeOnly = true;
    return options;
}
} // namespace

// Tag 4 reads row 3 and gives code 3, south-east; tags 0 and 10 fail the range check before the
// table is read and give -1.
int FOLShadowDirectionOfTag(int tag) { return tag >= 1 && tag <= 9 ? kDirections[tag - 1].code : -1; }

FOLEffectsShadow::FOLEffectsShadow(QWidget* parent)
    : FOLEffectPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (const FOLChannelSpec& spec : kValues) {
        FOLValueChannel* c = addChannel(grid, spec);
        c->onSliderCommit = c->onTypedCommit = [](FOLValueChannel& ch) {
            FOLCommitValue(shadowOptions(), ch.spec().property, ch.value());
        };
    }
    layout->addWidget(new QLabel(FOLPanelText("IDS_DIRECTION"), this));
    auto* pad = new QGridLayout;
    for (int tag = 1; tag <= 9; ++tag) {
        const Direction& d = kDirections[tag - 1];
        m_direction[tag - 1] = addButton(QString::fromLatin1(d.strip), QString::fromLatin1(d.label), d.tooltip,
                                         [this, tag] { pressFXShadowDlgBtn(tag); }, FOLuBitmapButton::Radio);
        pad->addWidget(m_direction[tag - 1], d.row, d.column);
    }
    auto* row = new QHBoxLayout;
    row->addLayout(pad);
    row->addStretch();
    otlColorSelect = addColorButton("IDS_COLOR", [this] { btnShadowClrClk(); });
    otlReset = addButton(QStringLiteral("ShadowReset"), FOLPanelText("IDS_RESET"), "IDS_RESET", [this] { onReset(); });
    row->addWidget(otlColorSelect);
    row->addWidget(otlReset);
    layout->addLayout(row);
    layout->addStretch();
    setInitialValues();
}

void FOLEffectsShadow::setInitialValues()
{
    showNeutralValues();
    // Code 3 is the south-east button, the same direction that onReset writes.
    m_nShadowDirection = 3;
    setShadowDirection(3);
    showColor(otlColorSelect, defaultShadowColor());
}

// The nine codes differ, so at most one button goes on; -1 matches none and turns all nine off.
void FOLEffectsShadow::setShadowDirection(int direction)
{
    for (int tag = 1; tag <= 9; ++tag)
        m_direction[tag - 1]->setState(kDirections[tag - 1].code == direction ? 1 : 0);
}

void FOLEffectsShadow::setValue(CPaintObj* object)
{
    if (!object)
        return;
    // A fully transparent shape disables the controls and returns early, so they keep the values
    // shown before.
    if (dynamic_cast<CPaintShape*>(object) && object->getIntPropertyValue(PROP_ALPHA_OPACITY) == 0) {
        enableControls(false);
        return;
    }
    enableControls(true);
    showObjectValues(*object);
    m_nShadowDirection = object->getIntPropertyValue(PROP_SHADOW_DIRECTION);
    setShadowDirection(m_nShadowDirection);
    showColor(otlColorSelect, object->getColorPropertyValue(PROP_SHADOW_COLOR));
}

void FOLEffectsShadow::pressFXShadowDlgBtn(int tag)
{
    if (!FOLPanelPage::current().view)
        return;
    const int direction = FOLShadowDirectionOfTag(tag);
    setShadowDirection(direction);
    if (direction < 0)
        return;
    FOLCommitValue(shadowOptions(), PROP_SHADOW_DIRECTION, direction);
}

void FOLEffectsShadow::btnShadowClrClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document)
        return;
    const QColor start = page.hasSelection() ? page.selection().back()->getColorPropertyValue(PROP_SHADOW_COLOR)
                                             : defaultShadowColor();
    // Slot 4 is the fourth entry of the picker's default colour keys, DefaultColorForShadow, so
    // the picker's set-default button changes the colour that defaultShadowColor returns.
    const std::optional<QColor> chosen = FOLChoosePlainColor("Shadow Color", 4, start);
    if (!chosen)
        return;
    const QColor colour = *chosen;
    // Shadows made later start in the colour last chosen.
    FOLSetPreferenceColor("PreviousColorForShadow", colour);
    FOLCommitOptions options = shadowOptions();
    // The colour, unlike depth, softness, opacity and direction, may also be written in crop mode.
    options.normalEditModeOnly = false;
    FOLCommitToSelection(options, [colour](CPaintObj& object) { object.setProperty(PROP_SHADOW_COLOR, colour); });
    showColor(otlColorSelect, colour);
}

void FOLEffectsShadow::onReset()
{
    if (!FOLPanelPage::current().view)
        return;
    FOLCommitOptions options = shadowOptions();
    options.normalEditModeOnly = false;
    options.redraw = FOLCommitOptions::Redraw::Object;
    options.redrawViewAtEnd = false;
    // The panel is made neutral inside the callback, so it stays as it is if the callback does not
    // run. PROP_SHADOW_COLOR is not among the properties written, so a reset shadow keeps its
    // colour.
    FOLCommitToSelection(options, [this](CPaintObj& object) {
        showNeutralValues();
        m_nShadowDirection = 3;
        object.setProperty(PROP_SHADOW_DEPTH, 0);
        object.setProperty(PROP_SHADOW_SOFTNESS, 0);
        object.setProperty(PROP_SHADOW_OPACITY, 100);
        object.setProperty(PROP_SHADOW_DIRECTION, 3);
    });
}
