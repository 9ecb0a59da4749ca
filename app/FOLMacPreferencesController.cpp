/*
 * Builds the preferences dialog, fills it from the profile and writes accepted values back. The
 * margins, undo depth, safe-area alignment and image size move through three sets of members: Disp
 * holds what was last read from the controls, Ch what was last accepted, Cur what is in force.
 * Beside them, siImgSz holds the size to store, where 1 means the full image. The controls must
 * exist before the profile is read into them. Handlers check one field each; OK runs them all
 * again and commits these settings only if every value passes, while Cancel refills the controls
 * from the accepted values.
 */
#include "FOLMacPreferencesController.h"

#include "FOLFormatters.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMenuTitles.h"
#include "FOLProfileStore.h"
#include "FOLSteppedFields.h"
#include "FOLStringTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace {

QString localized(const std::string& key) { return QString::fromStdString(FOLLocalizedString(key)); }
// The text of a control the title table names.
QString titled(const char* outlet) { return localized(FOLMenuTitleKey(outlet)); }

constexpr const char* kTalbrook = "Talbrook";
constexpr const char* kPreferences = "Preferences";

// Ignores case, so a section stored as "talbrook" still counts as "Talbrook".
bool sameName(const std::string& a, const char* b) { return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Goes through the text form, so a stored number 5 and a stored string " 5 " both give 5. Text
// such as "5.0", or a number too large for int, gives nullopt, and the callers then use their
// built-in value.
std::optional<int> wholeNumber(const QVariant& value)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The decimal value of a text, as far as it reads as one (0 when it does not start with one).
double decimalOf(const QString& text)
{
    // sscanf leaves the variable untouched when nothing matches, so this start value is the result
    // for unreadable text.
    double value = 0;
    std::sscanf(text.toLatin1().constData(), "%lf", &value);
    return value;
}

// Gives the form in which margins are stored, with six decimals: 0.25 becomes "0.250000". The
// largest accepted margin, "99999.000000", fits the buffer easily.
QString marginText(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return QString::fromLatin1(buffer);
}

QSpinBox* makeStepper(QWidget* parent, int min, int max)
{
    // Only the arrows of the box show: it stands beside its field as a stepper.
    auto* stepper = new QSpinBox(parent);
    stepper->setRange(min, max);
    stepper->setFixedWidth(18);
    stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    stepper->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; }"));
    return stepper;
}

// QLineEdit::setText does not run the validator, so the formatter is told separately which text
// now stands. Use this instead of a bare setText for the fields that carry a formatter. The cast
// is needed because validator() returns a const pointer.
void setFieldText(QLineEdit* field, const QString& text)
{
    field->setText(text);
    if (auto* formatter = qobject_cast<const FOLFormatter*>(field->validator()))
        const_cast<FOLFormatter*>(formatter)->setAcceptedText(text);
}

} // namespace

// The order matters: buildWindow creates the controls, setPreferencesDialog fills them, and only
// then can the stored page be selected.
FOLMacPreferencesController::FOLMacPreferencesController(FOLProfileStore& profile, std::filesystem::path applicationFolder,
                                                         QWidget* parent)
    : QDialog(parent), m_profile(profile), m_applicationFolder(std::move(applicationFolder))
{
    // The default chooser is the system folder dialog; setFolderChooser replaces it.
    m_chooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    buildWindow();
    // awakeFromNib
    setPreferencesDialog();
    nCurSel = m_profile.getProfileInt(kPreferences, "LastPreferences", 0);
    // Setting the index from code does not emit activated, so onSelPrefsCombobox does not run and
    // the page has to be applied by hand below. A stored value other than 1 selects the first
    // entry.
    otlSelPrefs->setCurrentIndex(nCurSel == 1 ? 1 : 0);
    applyPageSwitching();
}

// Creates the controls and connects them, but reads nothing from the profile. The limits given to
// the formatters and steppers here are repeated as numbers in the handlers and in onPrefsOK, so a
// changed range must be changed in all of them.
void FOLMacPreferencesController::buildWindow()
{
    setObjectName(QStringLiteral("FOLMacPreferencesDlg"));
    setWindowTitle(localized("Preferences"));
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f, 1));
    setPalette(grey);

    auto* outer = new QVBoxLayout(this);
    auto* otlGBPrfs = new QGroupBox(titled("otlCpreference"), this);
    auto* box = new QVBoxLayout(otlGBPrfs);
    otlSelPrefs = new QComboBox(otlGBPrfs);
    otlSelPrefs->addItem(localized("Undo"));
    otlSelPrefs->addItem(localized("Alignment Options"));
    box->addWidget(otlSelPrefs);

    otlGBUndolevel = new QGroupBox(titled("otlCundo"), otlGBPrfs);
    auto* undoRow = new QHBoxLayout(otlGBUndolevel);
    auto* otlUndo = new QLabel(titled("otlCundolab"), otlGBUndolevel);
    otlTextUndolevel = new TextField(otlGBUndolevel);
    // The larger bound goes first here, while setMinAndMaxVal below takes the smaller one first.
    otlTextUndolevel->setMaxMinVal(10, 1);
    otlTextUndolevel->setFixedWidth(40);
    m_undoFormatter = new FOL_Mac_TextFieldFormatter(this);
    m_undoFormatter->hasNegative(false);
    m_undoFormatter->setMaxCharsAllowed(2);
    m_undoFormatter->setMinAndMaxVal(1, 10);
    otlTextUndolevel->setValidator(m_undoFormatter);
    otlStepperUndolevel = makeStepper(otlGBUndolevel, 1, 10);
    undoRow->addWidget(otlUndo);
    undoRow->addWidget(otlTextUndolevel);
    undoRow->addWidget(otlStepperUndolevel);
    undoRow->addStretch();
    box->addWidget(otlGBUndolevel);

    otlGBChoLang = new QGroupBox(localized("Language Box"), otlGBPrfs);
    auto* langRow = new QHBoxLayout(otlGBChoLang);
    auto* otlRadioChoLang = new QRadioButton(localized("Language"), otlGBChoLang);
    otlRadioChoLang->setChecked(true);
    langRow->addWidget(otlRadioChoLang);
    box->addWidget(otlGBChoLang);

    auto* otlCallign = new QGroupBox(titled("otlCallign"), otlGBPrfs);
    auto* alignRow = new QVBoxLayout(otlCallign);
    otlSafeAlign = new QCheckBox(titled("otlTwithinsafrarea"), otlCallign);
    alignRow->addWidget(otlSafeAlign);
    box->addWidget(otlCallign);

    otlGBWrkImgSz = new QGroupBox(localized("Working Image Size"), otlGBPrfs);
    auto* sizeRow = new QHBoxLayout(otlGBWrkImgSz);
    otlFullImage = new QRadioButton(localized("Full Image Size"), otlGBWrkImgSz);
    otlCustomImage = new QRadioButton(localized("Custom Size"), otlGBWrkImgSz);
    // The group gives both radio buttons one signal. idClicked comes from user clicks only, so the
    // setChecked calls elsewhere in the class do not start onRadioWrkImgSize.
    auto* otlRadioWrkImgSize = new QButtonGroup(this);
    otlRadioWrkImgSize->addButton(otlFullImage, 0);
    otlRadioWrkImgSize->addButton(otlCustomImage, 1);
    otlTextWrkSize = new QLineEdit(otlGBWrkImgSz);
    otlTextWrkSize->setFixedWidth(40);
    m_sizeFormatter = new FOL_Mac_TextFieldFormatter(this);
    m_sizeFormatter->hasNegative(false);
    m_sizeFormatter->setMaxCharsAllowed(2);
    m_sizeFormatter->setMinAndMaxVal(2, 10);
    otlTextWrkSize->setValidator(m_sizeFormatter);
    otlStepperWrkSize = makeStepper(otlGBWrkImgSz, 2, 10);
    sizeRow->addWidget(otlFullImage);
    sizeRow->addWidget(otlCustomImage);
    sizeRow->addWidget(otlTextWrkSize);
    sizeRow->addWidget(otlStepperWrkSize);
    box->addWidget(otlGBWrkImgSz);

    otlGBPrnMar = new QGroupBox(localized("Print Margins"), otlGBPrfs);
    auto* marginRow = new QHBoxLayout(otlGBPrnMar);
    m_marginFormatter = new FOLMac_DecFormatter(this);
    m_marginFormatter->hasNegative(false);
    m_marginFormatter->setMaxCharsAllowed(5);
    // The number check reads "." as the separator, whatever the user's locale.
    m_marginFormatter->setSeparator(QStringLiteral("."));
    otlPrnMarLeft = new QLineEdit(otlGBPrnMar);
    otlPrnMarTop = new QLineEdit(otlGBPrnMar);
    for (QLineEdit* field : {otlPrnMarLeft, otlPrnMarTop}) {
        field->setValidator(m_marginFormatter);
        field->setFixedWidth(60);
    }
    marginRow->addWidget(new QLabel(localized("Left"), otlGBPrnMar));
    marginRow->addWidget(otlPrnMarLeft);
    marginRow->addWidget(new QLabel(localized("Top"), otlGBPrnMar));
    marginRow->addWidget(otlPrnMarTop);
    box->addWidget(otlGBPrnMar);
    outer->addWidget(otlGBPrfs);

    auto* otlCinfobar = new QGroupBox(titled("otlCinfobar"), this);
    auto* infoRow = new QVBoxLayout(otlCinfobar);
    otlInfobar = new QCheckBox(titled("otlTSoinfobar"), otlCinfobar);
    infoRow->addWidget(otlInfobar);
    outer->addWidget(otlCinfobar);

    auto* folderRow = new QHBoxLayout();
    folderRow->addWidget(new QLabel(titled("otlCdefaultprojpath"), this));
    otlBrowseField = new QLineEdit(this);
    otlBrowseField->setMinimumWidth(260);
    folderRow->addWidget(otlBrowseField);
    auto* browse = new QPushButton(localized("Browse"), this);
    folderRow->addWidget(browse);
    outer->addLayout(folderRow);

    auto* buttons = new QHBoxLayout();
    otlSystemReport = new QPushButton(localized("IDS_TOTIL_SYSTEMREPORT"), this);
    otlSystemReport->setToolTip(titled("otlTSystemReport"));
    // Stays disabled until setSystemReportHandler supplies something to run.
    otlSystemReport->setEnabled(false);
    buttons->addWidget(otlSystemReport);
    buttons->addStretch();
    otlCancel = new QPushButton(localized("Close"), this);
    otlCancel->setToolTip(titled("otlTclose"));
    otlOk = new QPushButton(localized("OK"), this);
    otlOk->setToolTip(titled("otlTOK"));
    otlOk->setDefault(true);
    buttons->addWidget(otlCancel);
    buttons->addWidget(otlOk);
    outer->addLayout(buttons);

    connect(otlSelPrefs, &QComboBox::activated, this, [this] { onSelPrefsCombobox(); });
    connect(otlTextUndolevel, &QLineEdit::editingFinished, this, [this] { onEnterUndolevel(); });
    // An arrow click changes only the text of the field. siDispUndoLevel catches up when
    // onEnterUndolevel next reads that text, at the latest on OK.
    connect(otlStepperUndolevel, &QSpinBox::valueChanged, this, [this](int v) {
        setFieldText(otlTextUndolevel, QString::number(v));
    });
    connect(otlSafeAlign, &QCheckBox::clicked, this, [this] { onChangeSafeAlign(); });
    connect(otlRadioWrkImgSize, &QButtonGroup::idClicked, this, [this] { onRadioWrkImgSize(); });
    connect(otlTextWrkSize, &QLineEdit::editingFinished, this, [this] { onEnWrkImgCustSize(); });
    connect(otlStepperWrkSize, &QSpinBox::valueChanged, this, [this](int v) {
        setFieldText(otlTextWrkSize, QString::number(v));
    });
    connect(otlPrnMarLeft, &QLineEdit::editingFinished, this, [this] { onPrnMarLeft(); });
    connect(otlPrnMarTop, &QLineEdit::editingFinished, this, [this] { onPrnMarTop(); });
    connect(browse, &QPushButton::clicked, this, [this] { onBtnBrowseClicked(); });
    connect(otlOk, &QPushButton::clicked, this, [this] { onPrefsOK(); });
    connect(otlCancel, &QPushButton::clicked, this, [this] { onPrefsCancel(); });
    connect(otlSystemReport, &QPushButton::clicked, this, [this] {
        if (m_systemReport)
            m_systemReport();
    });
}

void FOLMacPreferencesController::setSystemReportHandler(std::function<void()> handler)
{
    m_systemReport = std::move(handler);
    // Passing an empty handler disables the button again.
    otlSystemReport->setEnabled(bool(m_systemReport));
}

// Resets the members to the built-in values, lets getCurrentPreferences replace those the profile
// holds, then shows the result. The reset must come first, because getCurrentPreferences also
// writes the members into the profile for entries it did not find.
void FOLMacPreferencesController::setPreferencesDialog()
{
    dCurPrntLeft = dCurPrntTop = dDispPrntLeft = dDispPrntTop = dChPrntLeft = dChPrntTop = 0.25;
    siCurUndoLevel = siDispUndoLevel = siChUndoLevel = 10;
    siCurSafeAlign = siDispSafeAlign = siChSafeAlign = 0;
    siCurImgSz = siDispImgSz = siChImgSz = siImgSz = 2;
    siDispInfobar = 1;
    getCurrentPreferences();
    // The album folder falls back to "Projects" inside the application folder when the profile
    // names none.
    const QString projects = QString::fromStdString((m_applicationFolder / "Projects").string());
    otlBrowseField->setText(QString::fromStdString(m_profile.getProfileString(kTalbrook, "PrefAlbumPath", projects.toStdString())));
    setUndoField(siDispUndoLevel);
    // QString::number drops trailing zeros, so a stored "0.250000" appears as 0.25.
    setFieldText(otlPrnMarLeft, QString::number(dDispPrntLeft));
    setFieldText(otlPrnMarTop, QString::number(dDispPrntTop));
    otlSafeAlign->setChecked(siDispSafeAlign != 0);
    // As the window shows it once it becomes key.
    otlInfobar->setChecked(m_profile.getProfileInt(kPreferences, "Showinfobar", 1) != 0);
    setWorkSizeField(siDispImgSz);
    // The radio choice depends on siImgSz, not siDispImgSz, because the latter never comes out of
    // getCurrentPreferences below 2 and so cannot express the full image size.
    const bool custom = siImgSz != 1;
    (custom ? otlCustomImage : otlFullImage)->setChecked(true);
    enableWorkSize(custom);
}

// Reads every entry the window keeps, then writes back those the profile lacks, with the
// values held at that moment.
void FOLMacPreferencesController::getCurrentPreferences()
{
    const std::vector<FOLProfileStore::Section> sections = m_profile.sections();
    // Each flag records that some section of the right name held the entry. They are only ever
    // set, so with duplicate sections one hit is enough to prevent the write below, and the last
    // section's value wins.
    bool left = false, top = false, undo = false, safe = false, size = false, infobar = false;
    for (const FOLProfileStore::Section& section : sections) {
        if (sameName(section.name, kTalbrook)) {
            // The tuples carry pointers to the flags and members, so the copies made by the loop
            // still write to the originals.
            for (auto [entry, found, current, display, change] :
                 {std::tuple{"PrintLeftMargin", &left, &dCurPrntLeft, &dDispPrntLeft, &dChPrntLeft},
                  std::tuple{"PrintTopMargin", &top, &dCurPrntTop, &dDispPrntTop, &dChPrntTop}}) {
                const QVariant* value = section.find(entry);
                if (!value)
                    continue;
                *found = true;
                *current = decimalOf(value->toString());
                // An out-of-range margin counts as found and stays in the profile for now: a
                // stored -3 leaves Cur at -3 while the field shows 0.25.
                const bool outside = *current < 0 || *current > 99999;
                *display = *change = outside ? 0.25 : *current;
            }
        } else if (sameName(section.name, kPreferences)) {
            if (const QVariant* value = section.find("UndoLevel")) {
                undo = true;
                const std::optional<int> n = wholeNumber(*value);
                // Text that is no whole number and numbers outside 1 to 10 both give 10; a stored
                // 12 therefore reads as 10.
                siCurUndoLevel = siDispUndoLevel = siChUndoLevel = (n && *n >= 1 && *n <= 10) ? *n : 10;
            }
            if (const QVariant* value = section.find("SafeAreaBasedAlignment")) {
                safe = true;
                const std::optional<int> n = wholeNumber(*value);
                siCurSafeAlign = siDispSafeAlign = siChSafeAlign = (n && (*n == 0 || *n == 1)) ? *n : 0;
            }
            if (const QVariant* value = section.find("WorkingBitmapSize")) {
                size = true;
                const std::optional<int> n = wholeNumber(*value);
                siCurImgSz = siImgSz = (n && *n >= 1 && *n <= 10) ? *n : 2;
                // 1 stands for the full image and is no valid custom size, so the field gets at
                // least 2. A stored 1 gives siCurImgSz and siImgSz 1 but siDispImgSz and siChImgSz
                // 2; a stored 7 gives 7 in all four.
                siDispImgSz = siChImgSz = std::max(siCurImgSz, 2);
            }
            // Only the presence matters here; the check box takes its value from getProfileInt in
            // setPreferencesDialog and windowDidBecomeKey.
            if (section.find("Showinfobar"))
                infobar = true;
        }
    }
    // Writing waits until all sections have been read, so that no entry is judged missing while a
    // later section may still hold it.
    if (!left)
        m_profile.writeProfileString(kTalbrook, "PrintLeftMargin", marginText(dChPrntLeft).toStdString());
    if (!top)
        m_profile.writeProfileString(kTalbrook, "PrintTopMargin", marginText(dChPrntTop).toStdString());
    if (!undo)
        m_profile.writeProfileInt(kPreferences, "UndoLevel", siChUndoLevel);
    if (!safe)
        m_profile.writeProfileInt(kPreferences, "SafeAreaBasedAlignment", siChSafeAlign);
    if (!infobar)
        m_profile.writeProfileInt(kPreferences, "Showinfobar", siDispInfobar);
    if (!size)
        m_profile.writeProfileInt(kPreferences, "WorkingBitmapSize", siChImgSz);
}

// Rewrites the two sections as one each, at the end of the profile, keeping their other
// entries (those of the last of each name).
void FOLMacPreferencesController::setChangedPreferences()
{
    // The sections are moved out of a local vector, so the profile keeps its contents until
    // writeSections is called.
    std::vector<FOLProfileStore::Section> sections = m_profile.sections();
    std::optional<FOLProfileStore::Section> talbrook, preferences;
    std::vector<FOLProfileStore::Section> kept;
    for (FOLProfileStore::Section& section : sections) {
        if (sameName(section.name, kTalbrook))
            talbrook = std::move(section);
        else if (sameName(section.name, kPreferences))
            preferences = std::move(section);
        else
            kept.push_back(std::move(section));
    }
    if (!talbrook)
        talbrook = FOLProfileStore::Section{kTalbrook, {}};
    if (!preferences)
        preferences = FOLProfileStore::Section{kPreferences, {}};
    // Replaces the first entry whose name matches exactly, including case, and appends a new one
    // when there is none. Other entries, such as LastPreferences, stay as they were.
    auto set = [](FOLProfileStore::Section& section, const char* entry, const QVariant& value) {
        for (auto& [name, stored] : section.entries) {
            if (name == entry) {
                stored = value;
                return;
            }
        }
        section.entries.emplace_back(entry, value);
    };
    set(*preferences, "UndoLevel", siChUndoLevel);
    set(*preferences, "SafeAreaBasedAlignment", siChSafeAlign);
    set(*preferences, "Showinfobar", siDispInfobar);
    set(*preferences, "WorkingBitmapSize", siChImgSz);
    set(*talbrook, "PrintLeftMargin", marginText(dChPrntLeft));
    set(*talbrook, "PrintTopMargin", marginText(dChPrntTop));
    kept.push_back(std::move(*talbrook));
    kept.push_back(std::move(*preferences));
    // The list includes the unrelated sections in their old order, not just the two that changed.
    m_profile.writeSections(kept);
}

// Can be called again while the window is open; it then comes forward, returns to the stored page
// and is centred again.
void FOLMacPreferencesController::showPreferences()
{
    show();
    raise();
    activateWindow();
    setPrefSelection(m_profile.getProfileInt(kPreferences, "LastPreferences", 0));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing a window flag hides the widget in Qt, so a second show() is required.
    show();
    // Subtracts half the window size from the screen's centre. On a 1920 by 1080 screen at the
    // origin, a 400 by 300 window gets 959 - 199 = 760 and 539 - 149 = 390 as its position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

// An index other than 0 or 1 keeps the current entry, but the layout is still applied.
void FOLMacPreferencesController::setPrefSelection(int index)
{
    if (index == 0 || index == 1)
        otlSelPrefs->setCurrentIndex(index);
    applyPageSwitching();
}

// The groups shown do not depend on the selected entry. The size and margin groups are hidden
// here, yet their fields keep their values and onPrefsOK still checks and stores them.
void FOLMacPreferencesController::applyPageSwitching()
{
    otlGBUndolevel->show();
    otlGBChoLang->show();
    // The alignment group box has no member of its own and is reached through its check box.
    otlSafeAlign->parentWidget()->show();
    otlGBWrkImgSz->hide();
    otlGBPrnMar->hide();
    adjustSize();
    // The size is fixed after showing and hiding, because the hint depends on which groups are
    // visible.
    setFixedSize(sizeHint());
}

void FOLMacPreferencesController::alert(const char* key)
{
    FOLMac_Edtr_Alert::run(this, localized(key), {QStringLiteral("OK"), QString(), QString()}, QStringLiteral("Error"));
}

void FOLMacPreferencesController::setUndoField(int value)
{
    setFieldText(otlTextUndolevel, QString::number(value));
    // Without the blocker, the stepper's valueChanged would write the field a second time.
    const QSignalBlocker block(otlStepperUndolevel);
    otlStepperUndolevel->setValue(value);
}

void FOLMacPreferencesController::setWorkSizeField(int value)
{
    setFieldText(otlTextWrkSize, QString::number(value));
    const QSignalBlocker block(otlStepperWrkSize);
    otlStepperWrkSize->setValue(value);
}

void FOLMacPreferencesController::enableWorkSize(bool enabled)
{
    otlTextWrkSize->setEnabled(enabled);
    otlStepperWrkSize->setEnabled(enabled);
}

double FOLMacPreferencesController::marginOf(QLineEdit* field) const { return decimalOf(field->text()); }

// One dot is allowed because the margin fields share this check. For the whole-number fields,
// "2.5" passes here, but toInt turns it into 0 and the range check then rejects it.
bool FOLMacPreferencesController::isInteger(const QString& text)
{
    if (text.isEmpty())
        return false;
    int dots = 0;
    for (QChar c : text) {
        if (c == u'.')
            ++dots;
        else if (c < u'0' || c > u'9')
            return false;
    }
    return dots <= 1;
}

void FOLMacPreferencesController::onSelPrefsCombobox()
{
    const int index = otlSelPrefs->currentIndex();
    if (index != 0 && index != 1)
        return;
    // Remembered here and stored as LastPreferences by onPrefsOK.
    nCurSel = index;
    applyPageSwitching();
}

// Reads the field into siDispUndoLevel and corrects the field, but not the member, when the number
// is out of range. Entering 12 shows 10 in the field and leaves 12 in the member, so an OK in
// progress is refused and the user sees the corrected value before pressing OK again.
void FOLMacPreferencesController::onEnterUndolevel()
{
    const QString text = otlTextUndolevel->text();
    siDispUndoLevel = text.toInt();
    if (isInteger(text)) {
        if (siDispUndoLevel > 10) {
            alert("Please enter an integer between 1 and 10");
            setUndoField(10);
        } else if (siDispUndoLevel <= 0) {
            alert("Please enter an integer between 1 and 10");
            setUndoField(1);
        }
    } else {
        // Zero lies outside 1 to 10 and so makes onPrefsOK refuse. It is set explicitly because
        // toInt can succeed where isInteger fails, as for "+5".
        siDispUndoLevel = 0;
        alert("Please enter an integer");
        // The text the user entered stays in the field; an unblocked stepper would overwrite it
        // with 1.
        const QSignalBlocker block(otlStepperUndolevel);
        otlStepperUndolevel->setValue(1);
    }
}

void FOLMacPreferencesController::onChangeSafeAlign()
{
    siDispSafeAlign = otlSafeAlign->isChecked() ? 1 : 0;
    otlSafeAlign->setChecked(siDispSafeAlign == 1);
}

void FOLMacPreferencesController::onRadioWrkImgSize()
{
    if (otlCustomImage->isChecked()) {
        siImgSz = siDispImgSz;
        // Reads the field again and sets both siDispImgSz and siImgSz from it, so the field
        // decides the custom size.
        onEnWrkImgCustSize();
        enableWorkSize(true);
    } else {
        siDispImgSz = otlTextWrkSize->text().toInt();
        if (siDispImgSz == 0)
            siDispImgSz = 2;
        onEnWrkImgCustSize();
        setWorkSizeField(2);
        // Must follow onEnWrkImgCustSize, which sets siImgSz from the field and would replace the
        // 1 that stands for the full image.
        siImgSz = 1;
        enableWorkSize(false);
    }
}

// Works like onEnterUndolevel, with the range 2 to 10: the field is corrected while siDispImgSz
// keeps the rejected number, which blocks the current OK.
void FOLMacPreferencesController::onEnWrkImgCustSize()
{
    const QString text = otlTextWrkSize->text();
    siDispImgSz = siImgSz = text.toInt();
    if (!isInteger(text)) {
        siDispImgSz = 0;
        const QSignalBlocker block(otlStepperWrkSize);
        otlStepperWrkSize->setValue(2);
        alert("Please enter an integer");
    } else if (siDispImgSz < 2) {
        alert("Please enter an integer between 2 and 10");
        setWorkSizeField(2);
    } else if (siDispImgSz > 10) {
        alert("Please enter an integer between 2 and 10");
        setWorkSizeField(10);
    }
}

// Zero is a valid margin, so it cannot mark unreadable text as it does for the undo depth;
// bPrnMarLeft carries that result to onPrefsOK. An entry of 100000 is changed to 99999 in the
// field only, so the running OK is still refused.
void FOLMacPreferencesController::onPrnMarLeft()
{
    bPrnMarLeft = isInteger(otlPrnMarLeft->text());
    dDispPrntLeft = marginOf(otlPrnMarLeft);
    if (!bPrnMarLeft) {
        alert("Please enter an integer");
    } else if (dDispPrntLeft > 99999) {
        alert("Please enter an integer between 0 and 99999");
        setFieldText(otlPrnMarLeft, QStringLiteral("99999"));
    } else if (dDispPrntLeft < 0) {
        alert("Please enter an integer between 0 and 99999");
        setFieldText(otlPrnMarLeft, QStringLiteral("0"));
    }
}

// Follows the same rules as onPrnMarLeft, with bPrnMarTop as its flag.
void FOLMacPreferencesController::onPrnMarTop()
{
    bPrnMarTop = isInteger(otlPrnMarTop->text());
    dDispPrntTop = marginOf(otlPrnMarTop);
    if (!bPrnMarTop) {
        alert("Please enter an integer");
    } else if (dDispPrntTop > 99999) {
        alert("Please enter an integer between 0 and 99999");
        setFieldText(otlPrnMarTop, QStringLiteral("99999"));
    } else if (dDispPrntTop < 0) {
        alert("Please enter an integer between 0 and 99999");
        setFieldText(otlPrnMarTop, QStringLiteral("0"));
    }
}

// The last chosen folder is where the next search starts. Cancelling changes nothing, and the path
// reaches the profile only through onPrefsOK.
void FOLMacPreferencesController::onBtnBrowseClicked()
{
    const QString chosen = m_chooseFolder(localized("Select Project Path"), m_szFilePath);
    if (chosen.isEmpty())
        return;
    m_szFilePath = chosen;
    otlBrowseField->setText(chosen);
}

// Runs the field handlers itself, so the check uses the present contents of the controls and not
// what an earlier edit left in the members.
void FOLMacPreferencesController::onPrefsOK()
{
    onEnterUndolevel();
    onChangeSafeAlign();
    onRadioWrkImgSize();
    onPrnMarLeft();
    onPrnMarTop();
    // The page and the album folder are stored even when the check below refuses the rest. They
    // are written before setChangedPreferences reads the sections, so its rewrite carries them
    // along.
    m_profile.writeProfileInt(kPreferences, "LastPreferences", nCurSel);
    m_profile.writeProfileString(kTalbrook, "PrefAlbumPath", otlBrowseField->text().toStdString());
    const bool marginBad = dDispPrntLeft < 0 || dDispPrntLeft > 99999 || dDispPrntTop < 0 || dDispPrntTop > 99999 ||
                           !bPrnMarLeft || !bPrnMarTop;
    // Returning here leaves the window open with the accepted and current values unchanged.
    if (siDispUndoLevel < 1 || siDispUndoLevel > 10 || siDispImgSz < 2 || siDispImgSz > 10 || marginBad)
        return;
    dChPrntLeft = dDispPrntLeft;
    dChPrntTop = dDispPrntTop;
    siChUndoLevel = siDispUndoLevel;
    siChSafeAlign = siDispSafeAlign;
    // Takes siImgSz because it can be 1 for the full image; siDispImgSz would give 2 in that case.
    siChImgSz = siImgSz;
    siDispInfobar = otlInfobar->isChecked() ? 1 : 0;
    setChangedPreferences();
    if (m_infobarChanged)
        m_infobarChanged(siDispInfobar != 0);
    dCurPrntLeft = dChPrntLeft;
    dCurPrntTop = dChPrntTop;
    siCurUndoLevel = siChUndoLevel;
    siCurSafeAlign = siChSafeAlign;
    siCurImgSz = siChImgSz;
    close();
}

void FOLMacPreferencesController::setAtClose()
{
    setUndoField(siChUndoLevel);
    setFieldText(otlPrnMarLeft, QString::number(dChPrntLeft));
    setFieldText(otlPrnMarTop, QString::number(dChPrntTop));
    otlSafeAlign->setChecked(siChSafeAlign != 0);
    // Tests siCurImgSz, since siChImgSz is raised to 2 on loading and would hide a stored 1. After
    // a successful OK the two are equal.
    if (siCurImgSz == 1) {
        otlFullImage->setChecked(true);
        setWorkSizeField(2);
        enableWorkSize(false);
    } else {
        otlCustomImage->setChecked(true);
        setWorkSizeField(siCurImgSz);
        enableWorkSize(true);
    }
}

void FOLMacPreferencesController::onPrefsCancel()
{
    setAtClose();
    close();
}

// Sets the boxes only; siDispSafeAlign and siDispInfobar are taken from them again on OK.
void FOLMacPreferencesController::windowDidBecomeKey()
{
    otlSafeAlign->setChecked(m_profile.getProfileInt(kPreferences, "SafeAreaBasedAlignment", 0) != 0);
    otlInfobar->setChecked(m_profile.getProfileInt(kPreferences, "Showinfobar", 1) != 0);
}

void FOLMacPreferencesController::changeEvent(QEvent* event)
{
    // The event arrives both when the window gains and when it loses activation, so isActiveWindow
    // picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        windowDidBecomeKey();
    QDialog::changeEvent(event);
}
