/*
 * Edits the opacity, blur or sharpening, and mask softness and feather of the selection. Each
 * channel sends its slider and typed values through commit, where the two differ only in how the
 * result is redrawn, while reset writes all four properties in one callback. setValue runs the
 * other way: it shows an object's values and disables channels that do not apply to it.
 */
#include "FOLFilterPhoto.h"

#include "CPaintObj.h"
#include "CPaintShape.h"
#include "FOLuBitmapButton.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {
const FOLChannelSpec kOpacity{PROP_ALPHA_OPACITY, 0, 100, 100, 100, 0, 100, FOLTypedRange::Ignore, false, 0, false, 3,
                              "IDS_OPACITY", "IDS_OPACITY"};
const FOLChannelSpec kBlurSharp{PROP_BLUR_SHARP_AMOUNT, -100, 100, 0, 0, -100, 100, FOLTypedRange::Ignore, false, 0, true, 4,
                                "IDS_BLUR_SHARP", "IDS_BLUR_SHARP"};
// A softness above 100 is taken as 100.
const FOLChannelSpec kSoftness{PROP_ALPHA_SOFTNESS, 0, 100, 0, 0, 0, 100, FOLTypedRange::Clamp, false, 0, false, 3,
                               "IDS_SOFTNESS", "IDS_SOFTNESS"};
const FOLChannelSpec kFeather{PROP_ALPHA_FEATHER, 0, 100, 0, 0, 0, 100, FOLTypedRange::Ignore, false, 0, true, 3,
                              "IDS_FEATHER", "IDS_FEATHER"};
} // namespace

FOLFilterPhoto::FOLFilterPhoto(QWidget* parent)
    : FOLEffectPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_softness = addChannel(grid, kSoftness);
    m_opacity = addChannel(grid, kOpacity);
    m_blurSharp = addChannel(grid, kBlurSharp);
    m_feather = addChannel(grid, kFeather);
    // Runs after the four addChannel calls, because only channels already in m_channels get their
    // handlers.
    for (FOLValueChannel* c : m_channels) {
        c->onSliderCommit = [this](FOLValueChannel& ch) { commit(ch, false); };
        c->onTypedCommit = [this](FOLValueChannel& ch) { commit(ch, true); };
    }
    otlReset = addButton(QStringLiteral("FilterReset"), FOLPanelText("IDS_RESET"), "IDS_RESET", [this] { reset(); });
    layout->addWidget(otlReset, 0, Qt::AlignRight);
    layout->addStretch();
    setInitialValues();
}

void FOLFilterPhoto::setInitialValues() { showNeutralValues(); }

void FOLFilterPhoto::commit(FOLValueChannel& channel, bool typed)
{
    // A slider redraws each object; a typed value redraws the page once at the end.
    FOLCommitOptions options;
    options.redraw = typed ? FOLCommitOptions::Redraw::None : FOLCommitOptions::Redraw::Object;
    options.redrawViewAtEnd = typed;
    FOLCommitValue(options, channel.spec().property, channel.value());
}

void FOLFilterPhoto::setValue(CPaintObj* object)
{
    if (!object)
        return;
    // A shape without opacity has nothing to blur or mask.
    const bool transparentShape =
        dynamic_cast<CPaintShape*>(object) && object->getIntPropertyValue(PROP_ALPHA_OPACITY) == 0;
    // Opacity is left out of this list, so a shape at opacity 0 can still be made visible from the
    // panel.
    for (FOLValueChannel* c : {m_blurSharp, m_softness, m_feather})
        c->setEnabled(!transparentShape);
    showObjectValues(*object);
    // An image that is not 32-bit has feather disabled here, whatever the loop above decided.
    m_feather->setEnabled(object->m_bIsImage32Bit);
}

void FOLFilterPhoto::reset()
{
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::BeforeSnapshot;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    options.makeKey = false;
    // The numbers written here repeat the neutral values the panel shows. If one side changes
    // without the other, the controls and the objects disagree after a reset.
    FOLCommitToSelection(options, [this](CPaintObj& object) {
        showNeutralValues();
        object.setProperty(PROP_ALPHA_OPACITY, 100);
        object.setProperty(PROP_ALPHA_SOFTNESS, 0);
        object.setProperty(PROP_ALPHA_FEATHER, 0);
        object.setProperty(PROP_BLUR_SHARP_AMOUNT, 0);
    });
}
