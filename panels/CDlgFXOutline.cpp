/*
 * Runs three outlines from one table. kSides holds the property ids, preference keys, caption and
 * fallback colour of each side, so the methods take a side index and look the rest up. Slider and
 * typed values pass through commit, a chosen colour is written as a pattern of the outline's
 * record property, and a reset touches thickness and opacity but not the colour. m_colors is
 * filled from the preferences at the start and from the object handed to setValueOutline.
 */
#include "CDlgFXOutline.h"

#include "CPaintObj.h"
#include "FOLDocument.h"
#include "FOLMacColorPicker.h"
#include "FOLSmallControls.h"
#include "FOLuBitmapButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// What each outline is made of, in the panel's order inner, outer, centre.
struct OutlineSide {
    PaintPropertyId thickness;
    PaintPropertyId opacity;
    // The id under which the pattern type and its argument are set; the colour is read through the
    // separate color id.
    PaintPropertyId record;
    PaintPropertyId color;
    const char* caption;
    const char* defaultKey;
    // Takes each accepted choice, while defaultKey supplies the colour the panel starts with.
    const char* previousKey;
    QColor fallback;
    int defaultSlot;  // the fill dialog's Set default entry
};
// Indexed by Side, so the rows must stay in the order Inside 0, Outside 1, Center 2.
const OutlineSide kSides[] = {
    {PROP_INNER_OUTLINE_SIZE, PROP_INNER_OUTLINE_OPACITY, PROP_INNER_OUTLINE, PROP_INNER_OUTLINE_COLOR, "IDS_FX_INSIDE",
     "DefaultInsideOutlineColor", "PrevInnerOutLineColor", QColor::fromRgbF(1, 0, 0, 1), 2},
    {PROP_OUTER_OUTLINE_SIZE, PROP_OUTER_OUTLINE_OPACITY, PROP_OUTER_OUTLINE, PROP_OUTER_OUTLINE_COLOR, "IDS_FX_OUTSIDE",
     "DefaultOutsideOutlineColor", "PrevOuterOutLineColor", QColor::fromRgbF(0, 0, 0, 1), 3},
    {PROP_CENTER_OUTLINE_SIZE, PROP_CENTER_OUTLINE_OPACITY, PROP_CENTER_OUTLINE, PROP_CENTER_OUTLINE_COLOR,
     "IDS_SHADOW_CENTER", "DefaultCenterOutlineColor", "PrevCenterOutLineColor", QColor::fromRgbF(0, 0, 1, 1), 1},
};

FOLChannelSpec outlineSpec(PaintPropertyId id, int neutral, const char* key)
{
    return FOLChannelSpec{id, 0, 100, neutral, neutral, 0, 100, FOLTypedRange::Ignore, false, 0, false, 3, key, key};
}

bool isThickness(PaintPropertyId id)
{
    return id == PROP_INNER_OUTLINE_SIZE || id == PROP_OUTER_OUTLINE_SIZE || id == PROP_CENTER_OUTLINE_SIZE;
}

} // namespace

CDlgFXOutline::CDlgFXOutline(QWidget* parent)
    : FOLEffectPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The centre is shown first although it is the table's last row. The value of s still picks
    // the row and the array slot, so the order on screen can change without touching the table.
    for (int s : {Center, Inside, Outside}) {
        const OutlineSide& side = kSides[s];
        layout->addWidget(new QLabel(FOLPanelText(side.caption), this));
        auto* grid = new QGridLayout;
        layout->addLayout(grid);
        // A braced list is evaluated from left to right, so the thickness channel is added to the
        // grid before the opacity one.
        for (FOLValueChannel* c : {addChannel(grid, outlineSpec(side.thickness, 0, "Thickness")),
                                   addChannel(grid, outlineSpec(side.opacity, 100, "IDS_OPACITY"))}) {
            c->onSliderCommit = [this](FOLValueChannel& ch) { commit(ch, false); };
            c->onTypedCommit = [this](FOLValueChannel& ch) { commit(ch, true); };
        }
        auto* row = new QHBoxLayout;
        m_colorButtons[s] = addColorButton("Outline Color", [this, s] { onColorBtnClicked(Side(s)); });
        // The name follows the index and not the place on screen: the first group, the centre,
        // gets OutlineReset2.
        m_resetButtons[s] = addButton(QStringLiteral("OutlineReset%1").arg(s), FOLPanelText("Reset"), "Reset",
                                      [this, s] { onReset(Side(s)); });
        row->addWidget(m_colorButtons[s]);
        row->addStretch();
        row->addWidget(m_resetButtons[s]);
        layout->addLayout(row);
    }
    layout->addStretch();
    enableControls(false);
    // The colour buttons must exist by now, as this paints all three of them.
    setInitialValues();
}

void CDlgFXOutline::setInitialValues()
{
    showNeutralValues();
    for (int s : {Inside, Outside, Center}) {
        const OutlineSide& side = kSides[s];
        QColor colour = FOLPreferenceColor(side.defaultKey);
        if (!colour.isValid()) {
            colour = side.fallback;
            // The fallback is also stored, so the preference holds a colour from then on.
            FOLSetPreferenceColor(side.defaultKey, colour);
        }
        m_colors[s] = colour.toRgb();
        showColor(m_colorButtons[s], m_colors[s]);
    }
}

void CDlgFXOutline::setValueOutline(CPaintObj* object)
{
    if (!object)
        return;
    showObjectValues(*object);
    for (int s : {Inside, Outside, Center}) {
        QColor colour = object->getColorPropertyValue(kSides[s].color).toRgb();
        // Copied before the alpha is changed, so color() still answers the object's own alpha
        // while the button shows an opaque colour.
        m_colors[s] = colour;
        colour.setAlphaF(1);  // the swatch is shown opaque
        showColor(m_colorButtons[s], colour);
    }
}

void CDlgFXOutline::commit(const FOLValueChannel& channel, bool typed)
{
    // A thickness selects the last object again once at the end; an opacity or a typed
    // value each object.
    FOLCommitOptions options;
    options.select = isThickness(channel.spec().property) && !typed ? FOLCommitOptions::Select::Last
                                                                    : FOLCommitOptions::Select::Each;
    FOLCommitValue(options, channel.spec().property, channel.value());
}

void CDlgFXOutline::onColorBtnClicked(Side s)
{
    const FOLPanelPage page = FOLPanelPage::current();
    // Must come before back() below, which needs at least one selected object.
    if (!page.hasSelection())
        return;
    const OutlineSide& side = kSides[s];
    // The dialog opens on the last selected object's colour.
    const QColor start = page.selection().back()->getColorPropertyValue(side.color);
    const std::optional<QColor> chosen = FOLChoosePlainColor("Outline Color", side.defaultSlot, start);
    if (chosen) {
        const QColor colour = *chosen;
        FOLCommitOptions options;
        options.changedFlag = FOLCommitOptions::Flag::None;
        options.redraw = FOLCommitOptions::Redraw::None;
        options.select = FOLCommitOptions::Select::Last;
        options.makeKey = false;
        FOLSetPreferenceColor(side.previousKey, colour);
        m_StartColor = colour;
        showColor(m_colorButtons[s], colour);
        // side refers to a row of the constant table, which outlives the callback, so capturing it
        // by reference is enough.
        FOLCommitToSelection(options, [&side, colour](CPaintObj& object) {
            // Type 0 takes a plain colour as its argument; whatever pattern type the outline had
            // before is replaced.
            object.setPatternTypeForOutline(side.record, 0);
            object.setPatternArgumentForOutline(side.record, colour);
        });
    }
    // Reached after a cancelled dialog too. The commit above asks for no redraw of its own, so an
    // accepted colour relies on this update.
    if (page.view)
        page.view->onUpdate(0, nullptr);
}

void CDlgFXOutline::onReset(Side s)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.hasSelection())
        return;
    const OutlineSide& side = kSides[s];
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::None;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    options.makeKey = false;
    FOLCommitToSelection(options, [this, &side](CPaintObj& object) {
        // 100 and 0 repeat the neutral values the constructor gives to outlineSpec, so the two
        // places have to change together.
        channel(side.opacity)->show(100);
        channel(side.thickness)->show(0);
        object.setProperty(side.opacity, 100);
        object.setProperty(side.thickness, 0);
    });
}

void CDlgFXOutline::resetAll()
{
    onReset(Inside);
    onReset(Outside);
    onReset(Center);
}
