/*
 * Edits the colour balance of the selected objects through six value channels, a grayscale switch,
 * six ready tones, two resets and tone files. The buttons all go through pressColorDlgBtn, which
 * turns a command number into the method that does the work, while the sliders commit directly.
 * Those methods write the objects inside a FOLCommitToSelection callback and set the sliders to
 * the same values there. m_bIsGreyScale remembers the state of the switch: the toggle inverts it
 * and saveTone writes it to the file, so code that changes grayscale has to keep it in step.
 */
#include "FOLColorBalanceBoxController.h"

#include "CPaintObj.h"
#include "FOLApplicationFolder.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"
#include "FOLToneFile.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The range is symmetric around a neutral 0: -10 to 10 for gamma, -100 to 100 for the other five.
// Reset writes a literal 0 and so depends on that neutral value.
FOLChannelSpec colourSpec(PaintPropertyId id, int range, const char* key)
{
    return FOLChannelSpec{id, -range, range, 0, 0, -range, range, FOLTypedRange::Clamp, false, 0, true,
                          range == 10 ? 3 : 4, key, key};
}
// Brightness, contrast, gamma, then the colour axes.
const FOLChannelSpec kSpecs[6] = {
    colourSpec(PROP_COLOR_BRIGHTNESS, 100, "IDS_BRIGHTNESS"), colourSpec(PROP_COLOR_CONTRAST, 100, "IDS_CONTRAST"),
    colourSpec(PROP_COLOR_GAMMA, 10, "IDS_GAMMA"),            colourSpec(PROP_COLOR_RED, 100, "IDS_CYAN_RED"),
    colourSpec(PROP_COLOR_GREEN, 100, "IDS_MAGENTA_GREEN"),   colourSpec(PROP_COLOR_BLUE, 100, "IDS_YELLOW_BLUE"),
};
// The order must match the columns of kReadyTones, because applyTone pairs the two by index.
const PaintPropertyId kColourAxes[3] = {PROP_COLOR_RED, PROP_COLOR_GREEN, PROP_COLOR_BLUE};
// With kColourAxes this splits the six channels between the two reset buttons.
const PaintPropertyId kAdjustments[3] = {PROP_COLOR_BRIGHTNESS, PROP_COLOR_CONTRAST, PROP_COLOR_GAMMA};
// Row t - 1 belongs to tone t, as red, green, blue. Tones t and 7 - t are opposites: tone 2 is
// green 36, tone 5 is green -36.
constexpr int kReadyTones[6][3] = {{36, 0, 0}, {0, 36, 0}, {0, 0, 36}, {0, 0, -36}, {0, -36, 0}, {-36, 0, 0}};

// The edit step of this panel: the changed flag after the snapshot, the object redrawn,
// the page window left as it is.
FOLCommitOptions balanceOptions()
{
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::AfterSnapshot;
    options.redraw = FOLCommitOptions::Redraw::Object;
    options.makeKey = false;
    return options;
}

void alert(QWidget* parent, const QString& message)
{
    FOLMac_Edtr_Alert::run(parent, message, {QStringLiteral("OK")}, QStringLiteral("Error"));
}

} // namespace

FOLColorBalanceBoxController::FOLColorBalanceBoxController(QWidget* host)
    : FOLEffectPanel(host, InHost{})
{

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (const FOLChannelSpec& spec : kSpecs) {
        FOLValueChannel* c = addChannel(grid, spec);
        // One handler serves the slider and the typed value. It captures nothing, since the
        // channel passed in carries both its property and its value.
        c->onSliderCommit = c->onTypedCommit = [](FOLValueChannel& ch) {
            FOLCommitValue(balanceOptions(), ch.spec().property, ch.value());
        };
    }

    auto* tones = new QHBoxLayout;
    for (int t = 1; t <= 6; ++t) {
        const QString tip = FOLPanelText("IDS_CLBAL_BTN_TONES") + QStringLiteral("-%1").arg(t);
        // t counts from 1 and the commands from kReadyTone1, so button 3 sends kReadyTone1 + 2,
        // which pressColorDlgBtn turns back into tone 3.
        otlRT[t - 1] = addButton(QStringLiteral("ClBalTone%1").arg(t), QString::number(t), "",
                                 [this, t] { pressColorDlgBtn(kReadyTone1 + t - 1); });
        otlRT[t - 1]->setToolTip(tip);
        tones->addWidget(otlRT[t - 1]);
    }
    tones->addStretch();
    layout->addLayout(tones);

    auto* row = new QHBoxLayout;
    m_otlGrayscale = addButton(QStringLiteral("ClBalGray"), FOLPanelText("IDS_CLBAL_BTN_BW"), "IDS_CLBAL_BTN_BW",
                               [this] { pressColorDlgBtn(kGrayscale); }, FOLuBitmapButton::Radio);
    m_otlGrayscale->setRespondFlag(true);
    otlAdjustmentsReset = addButton(QStringLiteral("ClBalResetAdj"), FOLPanelText("IDS_RESET"), "IDS_RESET",
                                    [this] { pressColorDlgBtn(kResetAdjustments); });
    otlColourReset = addButton(QStringLiteral("ClBalResetColour"), FOLPanelText("IDS_RESET"), "IDS_RESET",
                               [this] { pressColorDlgBtn(kResetColour); });
    otlLoadTone = addButton(QStringLiteral("ClBalLoad"), FOLPanelText("Load Tone"), "IDS_CLBAL_BTN_LOADTONE",
                            [this] { pressColorDlgBtn(kLoadTone); });
    otlSaveTone = addButton(QStringLiteral("ClBalSave"), FOLPanelText("Save Tone"), "IDS_CLBAL_BTN_SAVETONE",
                            [this] { pressColorDlgBtn(kSaveTone); });
    for (FOLuBitmapButton* b : {m_otlGrayscale, otlAdjustmentsReset, otlColourReset, otlLoadTone, otlSaveTone})
        row->addWidget(b);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    // Comes last because the channels must have been added before their neutral values can be
    // shown.
    setInitialValues();
}

FOLuBitmapButton* FOLColorBalanceBoxController::button(int command) const
{
    switch (command) {
    case kLoadTone: return otlLoadTone;
    case kSaveTone: return otlSaveTone;
    case kResetAdjustments: return otlAdjustmentsReset;
    case kResetColour: return otlColourReset;
    case kGrayscale: return m_otlGrayscale;
    // The range is tested before the array is indexed; a command with no button gives null.
    default: return command >= kReadyTone1 && command < kReadyTone1 + 6 ? otlRT[command - kReadyTone1] : nullptr;
    }
}

void FOLColorBalanceBoxController::setInitialValues() { showNeutralValues(); }

void FOLColorBalanceBoxController::setValue(CPaintObj* object)
{
    if (!object)
        return;
    showObjectValues(*object);
    // A non-zero value counts as grey here, whereas btnGrayScaleClk looks for exactly 1.
    m_bIsGreyScale = object->getIntPropertyValue(PROP_COLOR_GRAYSCALE) != 0;
    showGrayscale(m_bIsGreyScale);
}

void FOLColorBalanceBoxController::showGrayscale(bool on)
{
    m_otlGrayscale->setEnabled(true);
    m_otlGrayscale->setButtonType(FOLuBitmapButton::Radio);
    m_otlGrayscale->setRespondFlag(true);
    m_otlGrayscale->setState(on ? 1 : 0);
}

void FOLColorBalanceBoxController::showColourValues(int red, int green, int blue)
{
    channel(PROP_COLOR_RED)->show(red);
    channel(PROP_COLOR_GREEN)->show(green);
    channel(PROP_COLOR_BLUE)->show(blue);
}

void FOLColorBalanceBoxController::pressColorDlgBtn(int command)
{
    switch (command) {
    case kLoadTone: loadTone(); break;
    case kSaveTone: saveTone(); break;
    case kResetAdjustments: Reset(true); break;
    case kResetColour: Reset(false); break;
    case kGrayscale: btnGrayScaleClk(); break;
    default:
        if (command >= kReadyTone1 && command < kReadyTone1 + 6)
            applyTone(command - kReadyTone1 + 1);
        break;
    }
}

// Turns grayscale on and tints the result through the three colour axes. Tone 4, for example, sets
// red 0, green 0 and blue -36; brightness, contrast and gamma keep their values.
void FOLColorBalanceBoxController::applyTone(int tone)
{
    // A number outside 1 to 6 gives no axes: the objects still become grey, but their colour axes
    // stay as they are.
    const int* axes = tone >= 1 && tone <= 6 ? kReadyTones[tone - 1] : nullptr;
    const int edits = FOLCommitToSelection(balanceOptions(), [this, axes](CPaintObj& o) {
        o.setProperty(PROP_COLOR_GRAYSCALE, 1);
        if (!axes)
            return;
        for (int a = 0; a < 3; ++a)
            o.setProperty(kColourAxes[a], axes[a]);
        showColourValues(axes[0], axes[1], axes[2]);
    });
    // A tone is grey: the next press of the switch turns grayscale off.
    if (edits > 0)
        m_bIsGreyScale = true;
    showGrayscale(true);
}

void FOLColorBalanceBoxController::btnGrayScaleClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    // The panel's flag decides the direction, not the objects, so a selection of grey and coloured
    // objects ends up all alike.
    m_bIsGreyScale = !m_bIsGreyScale;
    const bool grey = m_bIsGreyScale;
    showGrayscale(grey);
    FOLCommitToSelection(balanceOptions(), [this, grey](CPaintObj& o) {
        o.setProperty(PROP_COLOR_GRAYSCALE, grey ? 1 : 0);
        // The value is read back, so the axes are cleared only on an object that really holds 1.
        // Switching grayscale off leaves the axes alone.
        if (o.getIntPropertyValue(PROP_COLOR_GRAYSCALE) != 1)
            return;
        for (PaintPropertyId axis : kColourAxes)
            o.setProperty(axis, 0);
        showColourValues(0, 0, 0);
    });
}

// With adjustments true it clears brightness, contrast and gamma and leaves grayscale untouched;
// with false it clears the colour axes and turns grayscale off as well.
void FOLColorBalanceBoxController::Reset(bool adjustments)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    FOLCommitToSelection(balanceOptions(), [this, adjustments](CPaintObj& o) {
        for (PaintPropertyId id : adjustments ? kAdjustments : kColourAxes) {
            o.setProperty(id, 0);
            channel(id)->show(0);
        }
        if (adjustments)
            return;
        o.setProperty(PROP_COLOR_GRAYSCALE, 0);
        // Read back from the object so that the next press of the switch starts from what the
        // object holds.
        m_bIsGreyScale = o.getIntPropertyValue(PROP_COLOR_GRAYSCALE) != 0;
        m_otlGrayscale->setState(0);
    });
}

// *created tells whether the folder is there afterwards, be it an old one or one just made, and
// the pointer must not be null. The path is answered even on failure, so that the message in
// saveTone can name it.
QString FOLColorBalanceBoxController::toneFolder(bool* created)
{
    const QString folder = QString::fromStdString((FOLApplicationFolder() / "Tone").string());
    *created = QFileInfo(folder).isDir() || QDir().mkpath(folder);
    return folder;
}

void FOLColorBalanceBoxController::saveTone()
{
    bool haveFolder = false;
    const QString folder = toneFolder(&haveFolder);
    if (!haveFolder) {
        alert(this, FOLPanelText("IDS_TONE_FOLDER_FAILED").arg(folder));
        return;
    }
    FOL_Mac_SavePanel* panel = FOL_Mac_SavePanel::sharedSavePanel();
    // A result other than 1 ends the save without a message.
    if (panel->runModalForDirectory(folder, QString(), QStringLiteral("ton")) != 1)
        return;
    image_tone_type tone;
    // The tone is taken from the panel's channels and not from an object, so it can be saved with
    // nothing selected.
    tone.brightness = channel(PROP_COLOR_BRIGHTNESS)->value();
    tone.contrast = channel(PROP_COLOR_CONTRAST)->value();
    tone.gama = channel(PROP_COLOR_GAMMA)->value();
    tone.red = channel(PROP_COLOR_RED)->value();
    tone.green = channel(PROP_COLOR_GREEN)->value();
    tone.blue = channel(PROP_COLOR_BLUE)->value();
    tone.IsGrayscale = m_bIsGreyScale;
    std::string error;
    if (!FOLWriteToneFile(panel->filename().toStdString(), tone, &error))
        alert(this, FOLPanelText("IDS_TONE_SAVE_FAILED").arg(QString::fromStdString(error)));
}

void FOLColorBalanceBoxController::loadTone()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    bool haveFolder = false;
    const QString folder = toneFolder(&haveFolder);
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    // A missing folder does not stop loading, as it does saving: the panel is then opened with an
    // empty starting folder.
    if (panel->runModalForDirectory(haveFolder ? folder : QString(), QString(), {QStringLiteral("ton")}) != 1)
        return;
    // A file is outside input: one too short is refused, its values held to their ranges.
    image_tone_type tone;
    std::string error;
    if (!FOLReadToneFile(panel->filename().toStdString(), tone, &error)) {
        alert(this, FOLPanelText("IDS_TONE_LOAD_FAILED").arg(QString::fromStdString(error)));
        return;
    }
    // Tested only after the file was read, so an unreadable file is reported even when nothing is
    // selected. A good one then changes neither objects nor sliders.
    if (page.selection().empty())
        return;
    const std::pair<PaintPropertyId, int> values[] = {
        {PROP_COLOR_RED, tone.red},          {PROP_COLOR_GREEN, tone.green},       {PROP_COLOR_BLUE, tone.blue},
        {PROP_COLOR_BRIGHTNESS, tone.brightness}, {PROP_COLOR_CONTRAST, tone.contrast}, {PROP_COLOR_GAMMA, tone.gama}};
    FOLCommitOptions options = balanceOptions();
    // Loading differs from the panel's other edits in this one option.
    options.changedFlag = FOLCommitOptions::Flag::None;
    const bool grey = tone.IsGrayscale;
    FOLCommitToSelection(options, [this, &values, grey](CPaintObj& o) {
        // Each pair feeds both the object and its slider, which keeps the two equal.
        for (const auto& [id, value] : values) {
            o.setProperty(id, value);
            channel(id)->show(value);
        }
        o.setProperty(PROP_COLOR_GRAYSCALE, grey ? 1 : 0);
    });
    // Updated after the commit so that the next press inverts the loaded state: after a grey tone
    // it turns grayscale off.
    m_bIsGreyScale = grey;
    showGrayscale(grey);
}
