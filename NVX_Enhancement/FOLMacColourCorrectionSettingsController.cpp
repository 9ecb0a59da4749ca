/*
 * Runs the panel that changes the colour and effect settings of the selected photos. Sliders,
 * fields, resets, ready tones and loaded tones all end in applyToSelection, which walks the
 * canvas's selection and passes the photos concerned to setPropertyOfPhoto, where an edit action
 * is made around the change. In the other direction, setValue and showSetting move the controls
 * and leave the photos alone. An index from 0 to 8 ties a row of kTable to its slider and field,
 * and several methods use such indices outright, so the order of the table must not change on its
 * own.
 */
#include "FOLMacColourCorrectionSettingsController.h"

#include "CDrawObj.h"
#include "CDrawPhoto.h"
#include "CEnhancementActions.h"
#include "FOLDrawView.h"
#include "FOLMacEnhancementController.h"
#include "FOLPaletteKeys.h"

#include "FOLApplicationFolder.h"
#include "FOLFormatters.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLToneFile.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
// The cutoff is the value a control starts at; it is also handed to the slider as one of its
// attributes.
struct Setting {
    int proptype;
    int min, max, cutoff;
    const char* tipKey;
    const char* label;
};
// The row number is the control index: 0 to 2 are effects, 3 to 5 adjustments, 6 to 8 colour. The
// resets, the tone file methods, setValue and the grid layout rely on these groups of three.
constexpr Setting kTable[FOLMacColourCorrectionSettingsController::kSettings] = {
    {FOLMacColourCorrectionSettingsController::kSharp, -100, 100, 0, "Blur <-----> Sharp", "Blur / Sharpen"},
    {FOLMacColourCorrectionSettingsController::kFeather, 0, 100, 0, "Feather", "Feather"},
    {FOLMacColourCorrectionSettingsController::kOpacity, 0, 100, 100, "Opacity", "Opacity"},
    {FOLMacColourCorrectionSettingsController::kBrightness, -100, 100, 0, "Brightness", "Brightness"},
    {FOLMacColourCorrectionSettingsController::kContrast, -100, 100, 0, "Contrast", "Contrast"},
    {FOLMacColourCorrectionSettingsController::kGamma, -10, 10, 0, "Gamma", "Gamma"},
    {FOLMacColourCorrectionSettingsController::kRed, -100, 100, 0, "Cyan <-----> Red", "Cyan / Red"},
    {FOLMacColourCorrectionSettingsController::kGreen, -100, 100, 0, "Magenta <-----> Green", "Magenta / Green"},
    {FOLMacColourCorrectionSettingsController::kBlue, -100, 100, 0, "Yellow <-----> Blue", "Yellow / Blue"},
};
// Ready tones: cyan-red, magenta-green, yellow-blue.
constexpr int kReadyTones[6][3] = {{36, 0, 0}, {0, 36, 0}, {0, 0, 36}, {0, 0, -36}, {0, -36, 0}, {-36, 0, 0}};

// Returns a reference, so the same lookup serves the comparison in applyToSelection and the write
// in setPropertyOfPhoto. A number without a case of its own falls to m_nBlue, so ready tone
// numbers must be handled before coming here.
int& photoField(CDrawPhoto& photo, int proptype)
{
    switch (proptype) {
    case FOLMacColourCorrectionSettingsController::kGrayscale: return photo.m_nGrayscale;
    case FOLMacColourCorrectionSettingsController::kSharp: return photo.m_nSharp;
    case FOLMacColourCorrectionSettingsController::kFeather: return photo.m_nFeather;
    case FOLMacColourCorrectionSettingsController::kOpacity: return photo.m_nOpacity;
    case FOLMacColourCorrectionSettingsController::kBrightness: return photo.m_nBrightness;
    case FOLMacColourCorrectionSettingsController::kContrast: return photo.m_nContrast;
    case FOLMacColourCorrectionSettingsController::kGamma: return photo.m_nGamma;
    case FOLMacColourCorrectionSettingsController::kRed: return photo.m_nRed;
    case FOLMacColourCorrectionSettingsController::kGreen: return photo.m_nGreen;
    default: return photo.m_nBlue;
    }
}

QPushButton* pushButton(const char* label, const char* tipKey, QWidget* parent)
{
    auto* b = new QPushButton(FOLMac_Edtr_Alert::text(QString::fromLatin1(label)), parent);
    b->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(tipKey)));
    // A click on the button leaves the keyboard focus where it was, so a field being edited is not
    // left by it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

FOLMacColourCorrectionSettingsController::FOLMacColourCorrectionSettingsController(FOLMacEnhancementController& app)
    : QWidget(nullptr, Qt::Tool)
    , m_app(app)
{
    setObjectName(QStringLiteral("FOLMacColourCorrectionSettings"));
    setWindowTitle(FOLMac_Edtr_Alert::text("IDS_COLOUR_CORRECTION"));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    setAutoFillBackground(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    m_otlColorDlg = new QWidget(this);
    outer->addWidget(m_otlColorDlg);
    auto* grid = new QGridLayout(m_otlColorDlg);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);

    // The two formatters are shared by the nine fields and belong to the panel. Three characters
    // hold "100", four hold "-100".
    auto* noMinus = new FOLMac_Edtr_IntFormatter(this);
    noMinus->hasNegative(false);
    noMinus->setMaxCharsAllowed(3);
    auto* withMinus = new FOLMac_Edtr_IntFormatter(this);
    withMinus->hasNegative(true);
    withMinus->setMaxCharsAllowed(4);
    // Three columns of three settings: effects, adjustments, colour.
    for (int i = 0; i < kSettings; ++i) {
        const Setting& s = kTable[i];
        // Each setting takes three grid columns: label, slider, field. Contrast, i = 4, gets col 3
        // and row 1, so its slider is in column 4 and its field in column 5.
        const int col = (i / 3) * 3;
        const int row = i % 3;
        auto* label = new QLabel(FOLMac_Edtr_Alert::text(QString::fromLatin1(s.label)), m_otlColorDlg);
        auto* slider = new TECustomSlider(m_otlColorDlg);
        slider->setOrientation(Qt::Horizontal);
        slider->setRange(s.min, s.max);
        slider->setIntValue(s.cutoff);
        slider->setSliderAttributes(QColor(255, 0, 0), QColor(255, 0, 0), float(s.cutoff));
        slider->setToolTip(FOLMac_Edtr_Alert::text(QString::fromLatin1(s.tipKey)));
        // Narrow enough for the three columns to fit beside the sidebar on a 1024 wide screen.
        slider->setMinimumWidth(90);
        auto* field = new FOLMac_Edtr_TextField(m_otlColorDlg);
        // Feather and Opacity are the two settings whose range starts at 0, so their fields refuse
        // a minus sign.
        field->setValidator(s.proptype == kFeather || s.proptype == kOpacity ? noMinus : withMinus);
        field->setMyState(float(s.min), float(s.max), 1, false);
        field->setIntValue(s.cutoff);
        field->setFixedWidth(44);
        m_sliders[i] = slider;
        m_fields[i] = field;
        grid->addWidget(label, row, col);
        grid->addWidget(slider, row, col + 1);
        grid->addWidget(field, row, col + 2);
        // While the knob moves, just the field follows; the photo is changed on mouse up, so one
        // drag makes one edit and not a long row of them. The index is captured by value because
        // the loop variable is gone when the signal comes.
        connect(slider, &TECustomSlider::sliderAction, this, [this, i] { m_fields[i]->setIntValue(m_sliders[i]->value()); });
        connect(slider, &TECustomSlider::mouseUpOnSlider, this, [this, i] { onSliderMouseUp(i); });
        connect(field, &FOLMac_Edtr_TextField::action, this, [this, i] { onFieldEntered(i); });
    }

    auto* tones = new QHBoxLayout;
    const QColor tints[6] = {QColor(200, 120, 120), QColor(120, 190, 120), QColor(120, 140, 210),
                             QColor(210, 200, 110), QColor(200, 120, 200), QColor(110, 200, 200)};
    for (int t = 0; t < 6; ++t) {
        const QString name = QStringLiteral("EnhReadyTone%1").arg(t + 1);
        // Five frames of 22 pixels are stacked in one picture, which has to be registered under
        // the name before the button is made from that name.
        QPixmap strip(28, 5 * 22);
        strip.fill(Qt::transparent);
        {
            // The inner block ends the painter before the strip is handed on, as a pixmap should
            // not be copied while it is still being painted.
            QPainter painter(&strip);
            for (int frame = 0; frame < 5; ++frame) {
                QColor c = tints[t];
                if (frame == 1)
                    c = QColor(200, 200, 200);
                else if (frame == 2 || frame == 3)
                    c = c.darker(130);
                // Frames count from the bottom: frame 0 is painted at y = 89 and frame 4 at y = 1,
                // each one pixel in from the edges of its 28 x 22 cell.
                painter.fillRect(QRect(1, (4 - frame) * 22 + 1, 26, 20), c);
            }
        }
        FOLuBitmapButton::registerStrip(name, strip);
        auto* b = new FOLuBitmapButton(name, m_otlColorDlg);
        b->setFixedSize(28, 22);
        b->setToolTip(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_TOOLTIPS_EHN_READYTONE%1").arg(t + 1)));
        // Tones are numbered from 1 in the handlers, while the arrays count from 0.
        connect(b, &QAbstractButton::clicked, this, [this, t] { onSelectingReadyTone(t + 1); });
        m_readyTones[t] = b;
        tones->addWidget(b);
    }
    tones->addSpacing(12);
    m_otlGrayscale = pushButton("Grayscale", "IDS_TOOLTIPS_EHN_GRAYSCALE", m_otlColorDlg);
    m_otlGrayscale->setCheckable(true);
    connect(m_otlGrayscale, &QPushButton::clicked, this, [this] { onSelectingGrayscale(); });
    tones->addWidget(m_otlGrayscale);
    m_otlLoadTone = pushButton("Load Tone", "IDS_TOOLTIPS_EHN_LOADTONE", m_otlColorDlg);
    m_otlSaveTone = pushButton("Save Tone", "IDS_TOOLTIPS_EHN_SAVETONE", m_otlColorDlg);
    connect(m_otlLoadTone, &QPushButton::clicked, this, [this] { onSelectingLoadTone(); });
    connect(m_otlSaveTone, &QPushButton::clicked, this, [this] { onSelectingSaveTone(); });
    tones->addWidget(m_otlLoadTone);
    tones->addWidget(m_otlSaveTone);
    tones->addStretch();
    // The row spans all nine columns, three groups of three; each reset button below spans the
    // group it resets.
    grid->addLayout(tones, 3, 0, 1, 9);
    const char* resetLabels[3] = {"Reset Effects", "Reset Adjustments", "Reset Colour"};
    for (int r = 0; r < 3; ++r) {
        m_resets[r] = pushButton(resetLabels[r], "IDS_RESET", m_otlColorDlg);
        grid->addWidget(m_resets[r], 4, r * 3, 1, 3);
    }
    connect(m_resets[0], &QPushButton::clicked, this, [this] { onSelectingResetEffects(); });
    connect(m_resets[1], &QPushButton::clicked, this, [this] { onSelectingResetAdjustments(); });
    connect(m_resets[2], &QPushButton::clicked, this, [this] { onSelectingResetColour(); });
    FOLKeepPaletteKeysForTheDocument(this, {m_fields[0], m_fields[1], m_fields[2], m_fields[3], m_fields[4], m_fields[5],
                                            m_fields[6], m_fields[7], m_fields[8]});
    // The panel starts disabled, showing the cutoff values, until enableControls(true) is called.
    enableControls(false);
}

FOLMacColourCorrectionSettingsController::~FOLMacColourCorrectionSettingsController()
{
    // The controls go after the panel's own part: a field that had the keys reports itself
    // entered as the closing window takes them, and must not reach the panel then.
    for (int i = 0; i < kSettings; ++i) {
        // The panel is the context object of the lambdas, so disconnecting it as receiver drops
        // them all. Without this they would stay connected until the QObject base is destroyed,
        // when the members they use are already gone.
        m_sliders[i]->disconnect(this);
        m_fields[i]->disconnect(this);
    }
}

// Gives null when there is no shared enhancement controller, so callers have to test the result.
FOLMacColourCorrectionSettingsController* FOLMacColourCorrectionSettingsController::sharedEnhancementColourCorrectionController()
{
    FOLMacEnhancementController* app = FOLMacEnhancementController::shared();
    return app ? app->colourPanel() : nullptr;
}

void FOLMacColourCorrectionSettingsController::enableControls(bool enable)
{
    for (int i = 0; i < kSettings; ++i) {
        m_sliders[i]->setEnabled(enable);
        m_fields[i]->setEnabled(enable);
    }
    for (FOLuBitmapButton* b : m_readyTones)
        b->setEnabled(enable);
    for (QPushButton* b : {m_otlGrayscale, m_otlLoadTone, m_otlSaveTone, m_resets[0], m_resets[1], m_resets[2]})
        b->setEnabled(enable);
}

// Sets the slider and its field together so the two cannot disagree. No photo is touched, which
// lets callers use it with nothing selected.
void FOLMacColourCorrectionSettingsController::showSetting(int i, int value)
{
    m_sliders[i]->setIntValue(value);
    m_fields[i]->setIntValue(value);
}

void FOLMacColourCorrectionSettingsController::setValue(const CDrawPhoto& photo)
{
    // The values must stand in the order of kTable, since the position alone decides which control
    // shows them.
    const int values[kSettings] = {photo.m_nSharp,    photo.m_nFeather, photo.m_nOpacity, photo.m_nBrightness, photo.m_nContrast,
                                   photo.m_nGamma,    photo.m_nRed,     photo.m_nGreen,   photo.m_nBlue};
    for (int i = 0; i < kSettings; ++i)
        showSetting(i, values[i]);
}

// Applies without comparing, so every selected photo gets an edit even if it already has the
// value. Ready tones need this way in, because their numbers name no single field to compare.
void FOLMacColourCorrectionSettingsController::applyObjProperties(int proptype, int value)
{
    applyToSelection(proptype, value, false);
}

// Skips photos already at the value, so repeated confirmations and resets leave no empty undo
// steps.
void FOLMacColourCorrectionSettingsController::applyChangedObjProperties(int proptype, int value)
{
    applyToSelection(proptype, value, true);
}

// Each photo gets an edit action of its own: a change to three selected photos makes three
// actions. Without a canvas nothing happens.
void FOLMacColourCorrectionSettingsController::applyToSelection(int proptype, int value, bool onlyChanged)
{
    FOLDrawView* canvas = m_app.canvas();
    if (!canvas)
        return;
    // A copy: an edit selects its object, which may change the selection.
    const std::vector<CDrawObj*> selection = canvas->m_selection();
    for (CDrawObj* object : selection) {
        CDrawPhoto* photo = object->correctionPhoto();
        // Selected objects that give no correction photo are passed over. onlyChanged is tested
        // before photoField, which keeps ready tone numbers out of that lookup.
        if (!photo || (onlyChanged && photoField(*photo, proptype) == value))
            continue;
        setPropertyOfPhoto(photo, proptype, value);
        canvas->update();
    }
}

// The order matters: the action is created while the photo still holds its old values, then the
// fields change, and Do() runs once the new values are in place. The action is handed to the
// canvas by setLastAction and is not deleted here.
void FOLMacColourCorrectionSettingsController::setPropertyOfPhoto(CDrawPhoto* photo, int proptype, int value)
{
    FOLDrawView* canvas = m_app.canvas();
    if (!photo || !canvas)
        return;
    auto* action = new CEditAction(canvas, kActionEdit, photo);
    canvas->setLastAction(action);
    // The six ready tones have consecutive numbers from kReadyTone1, so kReadyTone1 + 3 becomes
    // tone 4. Their value argument is not used.
    if (proptype >= kReadyTone1 && proptype < kReadyTone1 + 6)
        applyReadyTones(photo, proptype - kReadyTone1 + 1);
    else
        photoField(*photo, proptype) = value;
    action->Do();
    photo->m_blValueChanged = true;
}

// Changes four fields of the photo inside the single action opened by setPropertyOfPhoto, so a
// ready tone is one edit. The tone must be 1 to 6, as it indexes the table unchecked; tone 4 sets
// red 0, green 0 and blue -36.
void FOLMacColourCorrectionSettingsController::applyReadyTones(CDrawPhoto* photo, int tone)
{
    const int* axes = kReadyTones[tone - 1];
    photo->m_nRed = axes[0];
    photo->m_nGreen = axes[1];
    photo->m_nBlue = axes[2];
    // Indices 6, 7 and 8 are the red, green and blue controls, in the same order as the axes.
    for (int a = 0; a < 3; ++a)
        showSetting(6 + a, axes[a]);
    photo->m_nGrayscale = 1;
}

void FOLMacColourCorrectionSettingsController::onSelectingReadyTone(int tone)
{
    applyObjProperties(kReadyTone1 + tone - 1, 0);
    // Without a selected photo the sliders still show the tone.
    for (int a = 0; a < 3; ++a)
        showSetting(6 + a, kReadyTones[tone - 1][a]);
}

void FOLMacColourCorrectionSettingsController::onSelectingGrayscale()
{
    // The checkable button has already toggled itself on the click; setChecked brings it in line
    // with the member, which is what decides the value applied. It does not emit clicked, so this
    // handler is not entered again.
    m_bIsGreyScale = !m_bIsGreyScale;
    m_otlGrayscale->setChecked(m_bIsGreyScale);
    applyObjProperties(kGrayscale, m_bIsGreyScale ? 1 : 0);
}

// The resets and a loaded tone change only the settings that differ: a setting already at the
// value is no step to undo.
void FOLMacColourCorrectionSettingsController::onSelectingResetEffects()
{
    applyChangedObjProperties(kSharp, 0);
    applyChangedObjProperties(kFeather, 0);
    // Opacity goes back to 100, its cutoff in kTable, while the other two effects go back to 0.
    applyChangedObjProperties(kOpacity, 100);
    showSetting(0, 0);
    showSetting(1, 0);
    showSetting(2, 100);
}

void FOLMacColourCorrectionSettingsController::onSelectingResetAdjustments()
{
    // The controls are set to 0 even when no photo changed, so the panel shows the reset without a
    // selection too.
    for (int i = 3; i < 6; ++i) {
        applyChangedObjProperties(kTable[i].proptype, 0);
        showSetting(i, 0);
    }
}

void FOLMacColourCorrectionSettingsController::onSelectingResetColour()
{
    for (int i = 6; i < 9; ++i) {
        applyChangedObjProperties(kTable[i].proptype, 0);
        showSetting(i, 0);
    }
}

void FOLMacColourCorrectionSettingsController::onFieldEntered(int i)
{
    const Setting& s = kTable[i];
    // Typed values are held to the setting's range, and the bounded number is written back to both
    // controls: 150 entered for Contrast shows and applies 100.
    const int value = qBound(s.min, m_fields[i]->intValue(), s.max);
    showSetting(i, value);
    // A field left as it was (or confirmed twice, by Return and then by leaving it) is no
    // change of the photo and no step to undo.
    applyChangedObjProperties(s.proptype, value);
}

void FOLMacColourCorrectionSettingsController::onSliderMouseUp(int i)
{
    const int value = m_sliders[i]->value();
    // A knob let go where it was changes nothing.
    applyChangedObjProperties(kTable[i].proptype, value);
    m_fields[i]->setIntValue(value);
}

// Creates the folder on first use. The path is returned whether or not mkpath succeeded.
QString FOLMacColourCorrectionSettingsController::toneFolder()
{
    const QString folder = QString::fromStdString((FOLApplicationFolder() / "Tone").string());
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    return folder;
}

// Returns an empty string when no file was chosen, which both callers take as a cancel.
QString FOLMacColourCorrectionSettingsController::chooseToneFile(bool save)
{
    const QString folder = toneFolder();
    // A function set in m_filePanel stands in for the panels. Its answer for saving still goes
    // through settledPath with the extension, its answer for loading is used as it is.
    if (m_filePanel)
        return save ? FOL_Mac_SavePanel::settledPath(this, m_filePanel(save, folder), QStringLiteral("ton"))
                    : m_filePanel(save, folder);
    if (save)
        return FOLMacEnhancementController::runSavePanel(folder, QStringLiteral("ton"));
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    // The open panel is a shared object, so both options are set before each run and not assumed
    // from an earlier one.
    panel->setCanChooseDirectories(false);
    panel->setCanChooseFiles(true);
    return panel->runModalForDirectory(folder, QString(), {QStringLiteral("ton")}) == 1 ? panel->filename() : QString();
}

void FOLMacColourCorrectionSettingsController::onSelectingSaveTone()
{
    const QString path = chooseToneFile(true);
    if (path.isEmpty())
        return;
    // The tone is taken from the controls and not from a photo, so it saves what the panel shows.
    // Sharp, feather and opacity are not put into it.
    image_tone_type tone;
    tone.brightness = m_sliders[3]->value();
    tone.contrast = m_sliders[4]->value();
    tone.gama = m_sliders[5]->value();
    tone.red = m_sliders[6]->value();
    tone.green = m_sliders[7]->value();
    tone.blue = m_sliders[8]->value();
    tone.IsGrayscale = m_otlGrayscale->isChecked();
    std::string error;
    if (!FOLWriteToneFile(path.toStdString(), tone, &error))
        FOLMac_Edtr_Alert::run(this, QString::fromStdString(error), {"OK"}, QStringLiteral("Error"));
}

void FOLMacColourCorrectionSettingsController::onSelectingLoadTone()
{
    const QString path = chooseToneFile(false);
    if (path.isEmpty())
        return;
    image_tone_type tone;
    std::string error;
    // The file is read completely before anything is applied, so a failed read leaves photos and
    // controls as they were.
    if (!FOLReadToneFile(path.toStdString(), tone, &error)) {
        FOLMac_Edtr_Alert::run(this, QString::fromStdString(error), {"OK"}, QStringLiteral("Error"));
        return;
    }
    // Pairs each value with its control index, colour first and then adjustments. With the
    // grayscale setting at the end, a tone can make up to seven edits on each selected photo, one
    // for each setting that differs.
    const std::pair<int, int> order[] = {{6, tone.red}, {7, tone.green}, {8, tone.blue},
                                         {3, tone.brightness}, {4, tone.contrast}, {5, tone.gama}};
    for (const auto& [i, value] : order) {
        applyChangedObjProperties(kTable[i].proptype, value);
        showSetting(i, value);
    }
    applyChangedObjProperties(kGrayscale, tone.IsGrayscale ? 1 : 0);
}
