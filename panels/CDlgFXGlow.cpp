/*
 * Builds two matching sets of controls, inner glow then outer glow, and writes what the user picks
 * to the selected objects. Each slider is tied to one property, and its commit handler works out
 * the side from the property id, because the side decides what is redrawn. The two colours live in
 * members: a choice or setValue replaces them, and both a colour commit and a reset read them. A
 * reset therefore puts size, spread and opacity at their neutral values but writes the panel's
 * current colour to the objects.
 */
#include "CDlgFXGlow.h"

#include "CPaintObj.h"
#include "FOLMacColorPicker.h"
#include "FOLSmallControls.h"
#include "FOLuBitmapButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
FOLChannelSpec glowSpec(PaintPropertyId id, int max, int neutral, const char* key)
{
    return FOLChannelSpec{id, 0, max, neutral, neutral, 0, max, FOLTypedRange::Ignore, false, 0, false, 3, key, key};
}
// The neutral values are size 0, spread 100 and opacity 100. onResetBtnClicked walks exactly three
// entries of either table, so a row added here needs that loop changed too.
const FOLChannelSpec kInner[] = {glowSpec(PROP_INNER_GLOW_SIZE, 250, 0, "IDS_FX_GLOW_SL_SIZE"),
                                 glowSpec(PROP_INNER_GLOW_SPREAD, 100, 100, "IDS_FX_GLOW_SL_SPREAD"),
                                 glowSpec(PROP_INNER_GLOW_OPACITY, 100, 100, "IDS_FX_GLOW_SL_OPACITY")};
const FOLChannelSpec kOuter[] = {glowSpec(PROP_OUTER_GLOW_SIZE, 250, 0, "IDS_FX_GLOW_SL_SIZE"),
                                 glowSpec(PROP_OUTER_GLOW_SPREAD, 100, 100, "IDS_FX_GLOW_SL_SPREAD"),
                                 glowSpec(PROP_OUTER_GLOW_OPACITY, 100, 100, "IDS_FX_GLOW_SL_OPACITY")};

QColor preferenceOr(const char* key, const QColor& fallback)
{
    // An invalid stored colour counts as not set and gives the fallback: blue for the inner glow,
    // red for the outer one.
    const QColor stored = FOLPreferenceColor(key);
    return stored.isValid() ? stored.toRgb() : fallback;
}
} // namespace

CDlgFXGlow::CDlgFXGlow(QWidget* parent)
    : FOLEffectPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    for (bool inner : {true, false}) {
        layout->addWidget(new QLabel(FOLPanelText(inner ? "IDS_FX_INSIDE" : "IDS_FX_OUTSIDE"), this));
        auto* grid = new QGridLayout;
        layout->addLayout(grid);
        // Both tables need the same length: only then does the conditional yield an array the loop
        // can walk, instead of a pointer.
        for (const FOLChannelSpec& spec : inner ? kInner : kOuter) {
            FOLValueChannel* c = addChannel(grid, spec);
            c->onSliderCommit = c->onTypedCommit = [this](FOLValueChannel& ch) {
                commit(ch.spec().property, ch.value(), isInner(ch.spec().property));
            };
        }
        auto* row = new QHBoxLayout;
        FOLButton* colour = addColorButton("IDS_FX_GLOW_BTN_CLR", [this, inner] { onColorBtnClicked(inner); });
        FOLuBitmapButton* reset = addButton(inner ? QStringLiteral("GlowResetInner") : QStringLiteral("GlowResetOuter"),
                                            FOLPanelText("IDS_RESET"), "IDS_RESET", [this, inner] { onResetBtnClicked(inner); });
        row->addWidget(colour);
        row->addStretch();
        row->addWidget(reset);
        layout->addLayout(row);
        (inner ? gloInsideColorBtn : gloOutsideColorBtn) = colour;
        (inner ? gloInsideResetBtn : gloOutsideResetBtn) = reset;
    }
    layout->addStretch();
    // Has to follow the loop, since it paints the colour buttons and their pointers hold nothing
    // usable before the loop assigns them.
    setInitialValues();
    enableControls(false);
}

// Relies on the order of the property ids: those of the inner glow must lie together, from size to
// colour, with no outer id among them.
bool CDlgFXGlow::isInner(PaintPropertyId id) { return id >= PROP_INNER_GLOW_SIZE && id <= PROP_INNER_GLOW_COLOR; }

void CDlgFXGlow::setInitialValues()
{
    showNeutralValues();
    m_oInsideGlowColor = preferenceOr("DefaultColorInnerGlow", QColor::fromRgbF(0, 0, 1, 1));
    m_oOutsideGlowColor = preferenceOr("DefaultColorOuterGlow", QColor::fromRgbF(1, 0, 0, 1));
    showColor(gloInsideColorBtn, m_oInsideGlowColor);
    showColor(gloOutsideColorBtn, m_oOutsideGlowColor);
}

void CDlgFXGlow::setValue(CPaintObj* object)
{
    // Without an object the panel keeps the values and colours it shows.
    if (!object)
        return;
    showObjectValues(*object);
    m_oInsideGlowColor = object->getColorPropertyValue(PROP_INNER_GLOW_COLOR);
    m_oOutsideGlowColor = object->getColorPropertyValue(PROP_OUTER_GLOW_COLOR);
    showColor(gloInsideColorBtn, m_oInsideGlowColor);
    showColor(gloOutsideColorBtn, m_oOutsideGlowColor);
}

namespace {
// A slider or a colour: in crop mode the objects are only flagged; an inner glow redraws
// the object, an outer one the page.
FOLCommitOptions glowOptions(bool inner)
{
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::BeforeSnapshot;
    options.normalEditModeOnly = true;
    options.redraw = inner ? FOLCommitOptions::Redraw::Object : FOLCommitOptions::Redraw::View;
    return options;
}
} // namespace

void CDlgFXGlow::commit(PaintPropertyId property, int value, bool inner)
{
    FOLCommitValue(glowOptions(inner), property, value);
}

void CDlgFXGlow::commitColor(bool inner)
{
    const QColor colour = color(inner);
    const PaintPropertyId id = inner ? PROP_INNER_GLOW_COLOR : PROP_OUTER_GLOW_COLOR;
    FOLCommitToSelection(glowOptions(inner), [id, colour](CPaintObj& object) { object.setProperty(id, colour); });
}

void CDlgFXGlow::onColorBtnClicked(bool inner)
{
    const FOLPanelPage page = FOLPanelPage::current();
    // The inner colour can be chosen in edit mode 0 only, the outer one in other modes as well.
    if (!page.hasSelection() || (inner && page.editMode() != 0))
        return;
    const std::optional<QColor> chosen = FOLChoosePlainColor("Glow Color", inner ? 5 : 6, color(inner));
    // A dialog that was not accepted changes nothing.
    if (!chosen)
        return;
    (inner ? m_oInsideGlowColor : m_oOutsideGlowColor) = *chosen;
    // The choice is stored under the Previous key, while setInitialValues reads the Default key,
    // so this line does not change the colour the panel starts with.
    FOLSetPreferenceColor(inner ? "PreviousColorInnerGlow" : "PreviousColorOuterGlow", *chosen);
    showColor(colorButton(inner), *chosen);
    // commitColor reads the colour through color(inner), so the member must hold the new choice
    // before this call.
    commitColor(inner);
}

void CDlgFXGlow::onResetBtnClicked(bool inner)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    const FOLChannelSpec* specs = inner ? kInner : kOuter;
    const PaintPropertyId colourId = inner ? PROP_INNER_GLOW_COLOR : PROP_OUTER_GLOW_COLOR;
    const QColor colour = color(inner);
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::None;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    FOLCommitToSelection(options, [this, specs, colourId, colour](CPaintObj& object) {
        for (int i = 0; i < 3; ++i) {
            // The slider moves inside the callback, together with the object's property, so it is
            // set back only when an object is being reset.
            channel(specs[i].property)->show(specs[i].neutral);
            object.setProperty(specs[i].property, specs[i].neutral);
        }
        object.setProperty(colourId, colour);
        // Written last, when the object already holds the neutral values and the colour.
        object.setProperty(PROP_GLOW_RESET, 1);
    });
}

void CDlgFXGlow::resetAll()
{
    onResetBtnClicked(true);
    onResetBtnClicked(false);
}
