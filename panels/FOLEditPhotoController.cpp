/*
 * Turns, tilts and mirrors the selected objects from three value channels and a set of buttons.
 * The channels hold the panel's numbers: a knob, a typed value or a turn button first changes what
 * a channel shows, and commonFunctionforSliders then writes that number to the selection. Tilt
 * resets and mirrors bypass that path and commit their own edits. In the other direction, setValue
 * loads the controls from an object without committing anything.
 */
#include "FOLEditPhotoController.h"

#include "CPaintObj.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLuBitmapButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kFlipHorizontal = 412;
constexpr int kFlipVertical = 683;

// In the order of the Axis enum, since axis() looks up a - 1: Z is entry 0, X entry 1, Y entry 2.
// For X, the object's -90 … 90 appears on the slider as 180 … 0.
const FOLChannelSpec kAxes[] = {
    {PROP_ROTATION_ANGLE, -180, 180, 0, 0, -180, 180, FOLTypedRange::Clamp, false, 0, true, 4, "IDS_ROTATE", "IDS_ROTATE"},
    // The X slider runs the other way and shifted: it shows 90 - X.
    {PROP_SKEW_DELTA_X, 0, 180, 90, 0, -90, 90, FOLTypedRange::Clamp, true, 90, true, 4, "IDS_LBL_X_ROTATION",
     "IDS_LBL_X_ROTATION"},
    {PROP_SKEW_DELTA_Y, -90, 90, 0, 0, -90, 90, FOLTypedRange::Clamp, false, 0, true, 4, "IDS_LBL_Y_ROTATION",
     "IDS_LBL_Y_ROTATION"},
};

struct ButtonSpec {
    const char* strip;
    const char* label;
    const char* tooltip;
};
// In the order of the Button enum, whose values index both this table and m_buttons7; reordering
// one without the other would give buttons the wrong action.
const ButtonSpec kButtons[] = {
    {"RotateRight90", "+90", "IDS_TOOLTIP_ROTATE_RIGHT90"}, {"RotateLeft90", "-90", "IDS_TOOLTIP_ROTATE_LEFT90"},
    {"Rotate180", "180", "IDS_TOOLTIP_ROTATE_180"},         {"RotateResetZ", "Reset", "IDS_RESET"},
    {"RotateResetX", "Reset", "IDS_RESET"},                 {"RotateResetY", "Reset", "IDS_RESET"},
    {"FlipReset", "Reset", "IDS_RESET"},
};

// A turn stays within -180 … 180.
int turned(int z, int by)
{
    // One correction is enough while both z and by lie within -180 … 180. For example, 170 + 90 =
    // 260 becomes -100, and -180 - 90 = -270 becomes 90; 180 and -180 themselves are left as they
    // are.
    int r = z + by;
    if (r >= 181)
        r -= 360;
    if (r <= -181)
        r += 360;
    return r;
}
} // namespace

FOLEditPhotoController::FOLEditPhotoController(QWidget* parent)
    : FOLEffectPanel(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int i = 0; i < 3; ++i) {
        m_axes[i] = addChannel(grid, kAxes[i]);
        const Axis a = Axis(i + 1);
        // Slider and typed entry share one handler, which reads the number back from the channel.
        // The axis is captured by value because it is local to the loop.
        m_axes[i]->onSliderCommit = m_axes[i]->onTypedCommit = [this, a](FOLValueChannel&) { commonFunctionforSliders(a); };
    }
    for (int b = 0; b < 7; ++b)
        m_buttons7[b] = addButton(QString::fromLatin1(kButtons[b].strip), FOLPanelText(kButtons[b].label),
                                  kButtons[b].tooltip, [this, b] { pressEditPhDlgBtn(Button(b)); });
    grid->addWidget(m_buttons7[ResetZ], 0, 3);
    grid->addWidget(m_buttons7[ResetX], 1, 3);
    grid->addWidget(m_buttons7[ResetY], 2, 3);
    auto* turns = new QHBoxLayout;
    for (Button b : {CCW, CW, Flip180})
        turns->addWidget(m_buttons7[b]);
    turns->addStretch();
    layout->addLayout(turns);
    auto* flips = new QHBoxLayout;
    m_btnFlipH = addButton(QStringLiteral("FlipHorizontal"), FOLPanelText("IDS_TOOLTIP_FLIP_HORIZANTAL"),
                           "IDS_TOOLTIP_FLIP_HORIZANTAL", [this] { onFlipBtnClk(kFlipHorizontal); },
                           FOLuBitmapButton::Toggle);
    m_btnFlipV = addButton(QStringLiteral("FlipVertical"), FOLPanelText("IDS_TOOLTIP_FLIP_VERTICAL"),
                           "IDS_TOOLTIP_FLIP_VERTICAL", [this] { onFlipBtnClk(kFlipVertical); }, FOLuBitmapButton::Toggle);
    flips->addWidget(m_btnFlipH);
    flips->addWidget(m_btnFlipV);
    flips->addWidget(m_buttons7[ResetFlip]);
    flips->addStretch();
    layout->addLayout(flips);
    layout->addStretch();
    // Comes last because it needs the channels and both mirror buttons to exist.
    setInitialValues();
}

void FOLEditPhotoController::setInitialValues()
{
    showNeutralValues();
    m_btnFlipH->setState(0);
    m_btnFlipV->setState(0);
}

// Only the tilts and their resets are switched; the turn within the page and the mirrors stay
// usable for objects that cannot be tilted.
void FOLEditPhotoController::setTiltEnabled(bool enable)
{
    axis(X)->setEnabled(enable);
    axis(Y)->setEnabled(enable);
    m_buttons7[ResetX]->setEnabled(enable);
    m_buttons7[ResetY]->setEnabled(enable);
}

void FOLEditPhotoController::setValue(CPaintObj* object)
{
    FOLController* controller = FOLController::sharedController();
    if (!object || !controller || !controller->getActiveDoc())
        return;
    // Shapes and single-line texts cannot be tilted in perspective.
    auto untiltable = [](const CPaintObj* o) { return dynamic_cast<const CPaintShape*>(o) || dynamic_cast<const CPaintText*>(o); };
    const std::vector<CPaintObj*>& selection = FOLPanelPage::current().selection();
    bool disable = untiltable(object);
    if (selection.size() >= 2) {
        // With two or more objects the whole selection decides, not the object passed in: two
        // photos leave the tilts on, a photo and a text turn them off.
        disable = false;
        for (const CPaintObj* o : selection)
            disable = disable || untiltable(o);
    }
    setTiltEnabled(!disable);
    showObjectValues(*object);
    m_btnFlipH->setState(object->m_iFlipH ? 1 : 0);
    m_btnFlipV->setState(object->m_iFlipV ? 1 : 0);
}

// Compares all three axes, not just the one being committed, so a difference on any of them lets
// the commit go ahead. An empty selection gives false.
bool FOLEditPhotoController::updatedDataOfSlider(const std::vector<CPaintObj*>& selection) const
{
    for (const CPaintObj* o : selection)
        for (Axis a : {Z, X, Y})
            if (o->getIntPropertyValue(axis(a)->spec().property) != value(a))
                return true;
    return false;
}

void FOLEditPhotoController::commonFunctionforSliders(Axis a)
{
    const FOLPanelPage page = FOLPanelPage::current();
    // Releasing a knob where every object already is records nothing.
    if (!page.view || !updatedDataOfSlider(page.selection()))
        return;
    // Read once before the commit, so that every object gets the same number.
    const int v = value(a);
    const PaintPropertyId id = axis(a)->spec().property;
    FOLCommitOptions options;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.redrawViewAtEnd = true;
    FOLCommitToSelection(options, [a, v, id](CPaintObj& object) {
        // The rotation flag goes with the angle: off at 0, on for anything else.
        if (a == Z)
            object.m_bRotation = v != 0;
        object.setProperty(id, v);
        if (a == Z)
            object.notifyOutline();
    });
}

void FOLEditPhotoController::pressEditPhDlgBtn(Button b)
{
    if (!FOLPanelPage::current().view)
        return;
    // The turn starts from the panel's angle, not from each object's own. With the panel at 170
    // and objects at 170 and 20, +90 brings both to -100.
    const int z = value(Z);
    switch (b) {
    case CW: axis(Z)->show(turned(z, 90)); break;
    case CCW: axis(Z)->show(turned(z, -90)); break;
    case Flip180: axis(Z)->show(turned(z, 180)); break;
    case ResetZ: axis(Z)->show(0); break;
    // These three commit for themselves and return; going on to the end would commit Z as well.
    case ResetX: onResetX(); return;
    case ResetY: onResetY(); return;
    case ResetFlip: onBnClickedBtnFlipReset(); return;
    }
    commonFunctionforSliders(Z);
}

// Unlike the slider path, this doesn't first check whether a value differs. The channel is set to
// 0 inside the edit, together with the object.
void FOLEditPhotoController::resetTilt(Axis a)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document)
        return;
    const PaintPropertyId id = axis(a)->spec().property;
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::BeforeSnapshot;
    FOLCommitToSelection(options, [this, a, id](CPaintObj& object) {
        axis(a)->show(0);
        object.setProperty(id, 0);
    });
}

void FOLEditPhotoController::onFlipBtnClk(int command)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view || (command != kFlipHorizontal && command != kFlipVertical))
        return;
    const bool horizontal = command == kFlipHorizontal;
    // Each object's mirror is toggled on its own, so in a mixed selection the mirrored and
    // unmirrored objects change places, and the button ends up showing the state of the last
    // object edited.
    FOLCommitToSelection(FOLCommitOptions{}, [this, horizontal](CPaintObj& object) {
        auto* photo = dynamic_cast<CPaintPhoto*>(&object);
        if (horizontal) {
            // The photo's own flag is set on every press, also on the one that switches the mirror
            // off, while m_iFlipH toggles.
            if (photo)
                photo->m_bHorFlip = true;
            object.m_iFlipH = !object.m_iFlipH;
        } else {
            if (photo)
                photo->m_bVerFlip = true;
            object.m_iFlipV = !object.m_iFlipV;
        }
        object.notifyOutline();
        // A photo turned before it was cropped turns the other way once mirrored; taken
        // into the same edit, so that undo and redo keep it.
        if (photo && photo->m_iRotateAngelB4Crop != 0) {
            // An angle of 90 becomes -90, and a second mirror brings it back to 90. Both photo
            // flags are cleared here, whichever direction was pressed, so this must come after
            // they are set above.
            photo->m_iRotateAngelB4Crop = -photo->m_iRotateAngelB4Crop;
            photo->m_bHorFlip = false;
            photo->m_bVerFlip = false;
        }
        flipButton(horizontal)->setState((horizontal ? object.m_iFlipH : object.m_iFlipV) ? 1 : 0);
    });
}

void FOLEditPhotoController::onBnClickedBtnFlipReset()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    FOLCommitToSelection(FOLCommitOptions{}, [this](CPaintObj& object) {
        // Only a mirror that is on is cleared, so an unmirrored object gets no outline notice.
        if (object.m_iFlipH) {
            object.m_iFlipH = false;
            object.notifyOutline();
            m_btnFlipH->setState(0);
        }
        if (object.m_iFlipV) {
            object.m_iFlipV = false;
            object.notifyOutline();
            m_btnFlipV->setState(0);
        }
    });
}

void FOLEditPhotoController::resetAll()
{
    // Each part is a commit of its own. Z must show 0 before the last call, which writes whatever
    // the channel shows and does nothing when every object already matches the panel.
    onResetX();
    onResetY();
    onBnClickedBtnFlipReset();
    axis(Z)->show(0);
    commonFunctionforSliders(Z);
}
