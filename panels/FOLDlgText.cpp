/*
 * Builds and drives the text panel: a text field, font, style and size controls, sliders for
 * outline, shadow depth and rotation, a shadow direction pad, and colour and fill buttons.
 * Selecting an object leads to setValue, which copies the text's state into the controls; a user
 * action goes the other way, from a control through a handler to FOLCommitToSelection, which edits
 * the selected objects. Handlers also store choices in the shared CLastTextInfo, from which
 * btnNewClk takes the family and style of a new text. New texts and next lines reach the page
 * through a CAddAction, after any unfinished action of the view is finished. While m_filling is
 * set, the size stepper is being filled by code and must not start an edit.
 */
#include "FOLDlgText.h"

#include "CAddAction.h"
#include "CAppInfo.h"
#include "CDrawTool.h"
#include "CFillPattern.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLFontLookup.h"
#include "FOLFormatters.h"
#include "FOLKeyFocus.h"
#include "FOLMacColorPicker.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr unsigned kAddCommand = 33009;
// The limit for both the size field and the clamp in onSpinFontSizeClk; the label of 500 holds in
// three digits, which is why the field accepts three characters.
constexpr int kMaxFontSize = 500;

// Outline thickness, shadow depth, rotation.
struct ValueRow {
    int code;
    PaintPropertyId property;
    int min, max;
    const char* key;
};
// The order of the rows is also the order of m_values: the constructor stores the channel of row i
// at index i, and valueChannel looks it up the same way. Rotation is the one row with a negative
// minimum, and the constructor uses that sign to tell it apart.
const ValueRow kRows[3] = {{FOLDlgText::kOutline, PROP_OUTER_OUTLINE_SIZE, 0, 100, "IDS_OUTLINE"},
                           {FOLDlgText::kShadowDepth, PROP_SHADOW_DEPTH, 0, 100, "IDS_SHADOW"},
                           {FOLDlgText::kRotation, PROP_ROTATION_ANGLE, -180, 180, "IDS_ROTATE"}};

// The pad, by tag: north, north-east, east, south-east, south, south-west, west, north-west,
// centre; each with the direction code it applies.
struct PadButton {
    const char* strip;
    const char* label;
    const char* key;
    // The value stored in PROP_SHADOW_DIRECTION. It is not the tag: the tag is the position in
    // kPad plus one, so south-east is tag 4 with code 3.
    int code;
    int row, column;
};
// Indexed by tag - 1, in step with m_pad. The row and column place the button in a 3 by 3 grid,
// with the centre at 1, 1. Reordering the entries changes the tags, and the ninth has to stay the
// centre, because setControls and enableControls treat it by its index.
const PadButton kPad[9] = {
    {"TextShadowN", "N", "IDS_SHADOW_N", 7, 0, 1},     {"TextShadowNE", "NE", "IDS_SHADOW_NE", 8, 0, 2},
    {"TextShadowE", "E", "IDS_SHADOW_E", 5, 1, 2},     {"TextShadowSE", "SE", "IDS_SHADOW_SE", 3, 2, 2},
    {"TextShadowS", "S", "IDS_SHADOW_S", 2, 2, 1},     {"TextShadowSW", "SW", "IDS_SHADOW_SW", 1, 2, 0},
    {"TextShadowW", "W", "IDS_SHADOW_W", 4, 1, 0},     {"TextShadowNW", "NW", "IDS_SHADOW_NW", 6, 0, 0},
    {"TextShadowCenter", "C", "IDS_CENTER", 0, 1, 1},
};

bool isText(const CPaintObj& o) { return o.objectKind() == PaintObjectKind::Text; }

CLastTextInfo* lastTextInfo()
{
    // Gives a pointer into the controller's own record, so what a handler writes there is seen by
    // later readers. It is null when there is no controller, and callers test for that.
    FOLController* controller = FOLController::sharedController();
    return controller ? &controller->appInfo().getLastTextInfo() : nullptr;
}

// One step for the objects, which are not selected again; the page window is left alone.
FOLCommitOptions textOptions(bool textsOnly)
{
    FOLCommitOptions options;
    options.changedFlag = FOLCommitOptions::Flag::AfterSnapshot;
    options.redraw = FOLCommitOptions::Redraw::None;
    options.select = FOLCommitOptions::Select::None;
    options.makeKey = false;
    // With the filter set, the commit callback may cast straight to CPaintText. Without it the
    // callback meets other kinds of object as well and has to test with dynamic_cast.
    if (textsOnly)
        options.applies = isText;
    return options;
}

void selectAll(const FOLPanelPage& page)
{
    // The list is copied so that the loop does not depend on the live selection while Select runs
    // on its members.
    const std::vector<CPaintObj*> selection = page.selection();
    for (CPaintObj* o : selection)
        o->Select(false);
}

// The colour buttons work on a selection of texts only.
bool allTexts(const FOLPanelPage& page)
{
    const std::vector<CPaintObj*>& selection = page.selection();
    // std::all_of is true for an empty range, so the test for a selection has to come first;
    // otherwise the colour buttons would go on to call back() on an empty list.
    return page.hasSelection() && std::all_of(selection.begin(), selection.end(), [](CPaintObj* o) { return isText(*o); });
}

QColor preferenceOr(const char* key, const QColor& fallback)
{
    // An invalid colour stands for a preference that gives none, and the fallback is used in its
    // place.
    const QColor c = FOLPreferenceColor(key);
    return c.isValid() ? c : fallback;
}

// A picture of a fill: its colour, its two colours side by side, or its texture.
QPixmap fillPicture(const CFillPattern* pattern, QSize size)
{
    QPixmap picture(size);
    // A new QPixmap has undefined contents. Clearing it first means that a null pattern, or one of
    // another type, gives an empty transparent picture.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect all(QPoint(), size);
    if (const auto* solid = dynamic_cast<const CSolidFillPattern*>(pattern)) {
        painter.fillRect(all, solid->m_clSolidColor);
    } else if (const auto* gradient = dynamic_cast<const CGradientFillPattern*>(pattern)) {
        QLinearGradient ramp(all.topLeft(), all.topRight());
        ramp.setColorAt(0, gradient->m_nscGradient1);
        ramp.setColorAt(1, gradient->m_nscGradient2);
        painter.fillRect(all, ramp);
    } else if (const auto* texture = dynamic_cast<const CTextureFillPattern*>(pattern)) {
        const QImage image(QString::fromStdString(texture->m_strTextureFileName));
        // A texture file that is gone or unreadable loads as a null image and is shown as plain
        // gray.
        if (image.isNull())
            painter.fillRect(all, Qt::gray);
        else
            painter.drawImage(all, image);
    }
    return picture;
}

// A style narrower or wider than its family's regular width, as its name says.
bool widthDiffers(const QString& style)
{
    // Matched anywhere in the name and without regard to case, so "SemiCondensed Bold" counts as
    // well.
    static const char* const widths[] = {"Condensed", "Narrow", "Compressed", "Expanded", "Extended", "Wide"};
    return std::any_of(std::begin(widths), std::end(widths),
                       [&style](const char* w) { return style.contains(QLatin1String(w), Qt::CaseInsensitive); });
}

} // namespace

QStringList FOLFontFamilies()
{
    QStringList families = QFontDatabase::families();
    // The font system may be able to supply Arial without listing it. It is added because
    // selectFamily falls back to it by this name.
    if (!families.contains(QStringLiteral("Arial")) && FOLFontFamilyExists("Arial"))
        families << QStringLiteral("Arial");
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Duplicates go after the sort; removeDuplicates keeps the first of each name and the order of
    // the rest.
    families.removeDuplicates();
    return families;
}

QStringList FOLFontStyles(const QString& family)
{
    // The name used for the database queries below. It differs from the family asked for when that
    // one is only reachable through font matching.
    QString known = family;
    QStringList styles = QFontDatabase::styles(family);
    if (styles.isEmpty() && FOLFontFamilyExists(family.toStdString())) {
        // The database has no styles under this name although the font exists, so Qt is asked
        // which family it really resolves to, and the styles are taken from there.
        known = QFontInfo(QFont(family)).family();
        styles = QFontDatabase::styles(known);
    }
    styles.removeDuplicates();
    // The order of a font manager: lighter before bolder, upright before italic; the
    // regular style first, so that a family chosen opens at it.
    const auto regularity = [&known](const QString& s) {
        // Oblique styles are slanted too, though not italic.
        const bool slanted = QFontDatabase::font(known, s, 12).style() != QFont::StyleNormal;
        // Compared from left to right: distance from normal weight, then slant, then width. With
        // normal at 400, "Regular" gives (0, false, false), "Condensed" (0, false, true), "Italic"
        // (0, true, false) and "Bold" at 700 (300, false, false), so "Regular" is the smallest.
        return std::tuple(std::abs(QFontDatabase::weight(known, s) - int(QFont::Normal)), slanted, widthDiffers(s));
    };
    const auto regular = std::min_element(styles.begin(), styles.end(), [&](const QString& a, const QString& b) {
        return regularity(a) < regularity(b);
    });
    // For an empty list min_element returns end(), which must not be dereferenced.
    const QString first = regular == styles.end() ? QString() : *regular;
    std::stable_sort(styles.begin(), styles.end(), [&](const QString& a, const QString& b) {
        const auto key = [&](const QString& s) {
            // False sorts before true, so the chosen regular style leads and the others follow by
            // weight and then slant. Light 300, Regular 400, Italic 400 and Bold 700 come out as
            // Regular, Light, Italic, Bold. The stable sort leaves styles with equal keys in the
            // order of the database.
            return std::tuple(s != first, QFontDatabase::weight(known, s), QFontDatabase::italic(known, s));
        };
        return key(a) < key(b);
    });
    return styles;
}

FOLDlgText::FOLDlgText(QWidget* host)
    : FOLEffectPanel(host, InHost{})
{
    auto* layout = new QVBoxLayout(this);

    auto* textRow = new QHBoxLayout;
    m_editText = new QLineEdit(this);
    // A single line: line feeds never reach the field.
    m_editText->setValidator(new FOL_Mac_TextFormatter(m_editText));
    // textEdited is sent for the user's typing only, not for setText or clear. Code that fills the
    // field has to switch the buttons itself, as setValue does.
    connect(m_editText, &QLineEdit::textEdited, this, [this](const QString& text) { setButtonsForText(!text.isEmpty()); });
    connect(m_editText, &QLineEdit::returnPressed, this, [this] { btnNewLineClk(); });
    textRow->addWidget(m_editText, 1);
    otlNewTextBtn = addButton(QStringLiteral("TextNew"), FOLPanelText("IDS_TEXT_BTN_NEW"), "IDS_TEXT_BTN_NEW", [this] {
        const FOLPanelPage page = FOLPanelPage::current();
        if (!page.view)
            return;
        // btnNewClk reads m_szText and not the field, so the text has to be taken over before the
        // call.
        m_szText = m_editText->text();
        btnNewClk(page.document, page.view);
    });
    otlApplyTextBtn = addButton(QStringLiteral("TextApply"), FOLPanelText("IDS_TEXT_BTN_APPLY"), "IDS_TEXT_BTN_APPLY",
                                [this] { applyText(); });
    otlNewLine = addButton(QStringLiteral("TextNewLine"), FOLPanelText("IDS_TEXT_BTN_NEWLINE"), "IDS_TEXT_BTN_NEWLINE",
                           [this] { btnNewLineClk(); });
    for (QWidget* b : {static_cast<QWidget*>(otlNewTextBtn), static_cast<QWidget*>(otlApplyTextBtn),
                       static_cast<QWidget*>(otlNewLine)})
        textRow->addWidget(b);
    layout->addLayout(textRow);

    auto* fontRow = new QHBoxLayout;
    m_FontName = new QComboBox(this);
    m_FontName->setToolTip(FOLPanelText("IDS_FONT_TYPE"));
    m_FontName->addItems(FOLFontFamilies());
    m_FontStyle = new QComboBox(this);
    m_FontStyle->setToolTip(FOLPanelText("IDS_FONT_STYLE"));
    m_editFontSize = new TextField(this);
    m_editFontSize->setToolTip(FOLPanelText("IDS_FONT_SIZE"));
    auto* sizeFormatter = new FOL_Mac_TextFieldFormatter(m_editFontSize);
    sizeFormatter->hasNegative(false);
    sizeFormatter->setMaxCharsAllowed(3);
    sizeFormatter->setMinAndMaxVal(1, kMaxFontSize);
    m_editFontSize->setValidator(sizeFormatter);
    m_editFontSize->setMaxMinVal(kMaxFontSize, 1);
    m_editFontSize->setNeedsToSendAction(true);
    m_editFontSize->setFixedWidth(44);
    m_stepperFontSize = new QSpinBox(this);
    m_stepperFontSize->setRange(1, kMaxFontSize + 100);  // a step beyond 500 is clipped by the action
    m_stepperFontSize->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    m_stepperFontSize->setFixedWidth(18);
    // A turn of the wheel resizes the texts once, when it ends.
    m_editFontSize->setWheelGestures(true);
    m_editFontSize->takeWheelOf(m_stepperFontSize);
    // activated is sent only when the user picks an entry. selectFamily and fillStyles can
    // therefore change the menus without writing a font into the selected objects.
    connect(m_FontName, &QComboBox::activated, this, [this] { onSelchangeTextCmbFName(); });
    connect(m_FontStyle, &QComboBox::activated, this, [this] { onSelchangeTextCmbFStyle(); });
    connect(m_editFontSize, &TextField::action, this, [this] { onSpinFontSizeClk(m_editFontSize->text().toInt()); });
    // Unlike activated, valueChanged is also sent when code calls setValue. The m_filling test
    // keeps showing a size from becoming an edit, and keeps onSpinFontSizeClk from calling itself.
    connect(m_stepperFontSize, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            onSpinFontSizeClk(v);
    });
    fontRow->addWidget(m_FontName, 1);
    fontRow->addWidget(m_FontStyle);
    fontRow->addWidget(m_editFontSize);
    fontRow->addWidget(m_stepperFontSize);
    layout->addLayout(fontRow);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    for (int i = 0; i < 3; ++i) {
        const ValueRow& r = kRows[i];
        // The values that depend on the sign differ for rotation alone: it gets 4, the length of
        // "-180", where the other two get 3, the length of "100".
        FOLChannelSpec spec{r.property, r.min, r.max, 0, 0, r.min, r.max, FOLTypedRange::Clamp, false, 0, r.min < 0,
                            r.min < 0 ? 4 : 3, r.key, r.key};
        FOLValueChannel* c = addChannel(grid, spec);
        const int code = r.code;
        // Slider and typed entry end in the same handler. It is given only the row's code and
        // reads the value back from the channel, so both ways of entry give the same edit.
        c->onSliderCommit = c->onTypedCommit = [this, code](FOLValueChannel&) {
            commonFunctionForSliders(code);
            refocus();
        };
        m_values[i] = c;
    }

    auto* effects = new QHBoxLayout;
    auto* pad = new QGridLayout;
    pad->setSpacing(1);
    for (int tag = 1; tag <= 9; ++tag) {
        const PadButton& p = kPad[tag - 1];
        FOLuBitmapButton* b = addButton(QString::fromLatin1(p.strip), QString::fromLatin1(p.label), p.key,
                                        [this, tag] { pressShadowButtons(tag); }, FOLuBitmapButton::Radio);
        pad->addWidget(b, p.row, p.column);
        m_pad[tag - 1] = b;
    }
    effects->addLayout(pad);
    auto* colours = new QVBoxLayout;
    m_btnOutLineColor = addColorButton("Outline Color", [this] { btnOutlineClrClk(); });
    m_btnShadowColor = addColorButton("Shadow Color", [this] { btnShadowClrClk(); });
    // The Fill button changes its title with the kind of fill, so the captions for these titles
    // are registered before the button is made.
    for (const char* title : {"Fill_BG1", "Fill_Gradient1", "Fill_Texture1"})
        FOLuBitmapButton::registerTextStrip(QString::fromLatin1(title), FOLPanelText(title), 22);
    otlFillColorBtn = addButton(QStringLiteral("Fill_BG1"), FOLPanelText("Fill_BG1"), "IDS_FILL_TEXT",
                                [this] { doClickFillText(); });
    otlReset = addButton(QStringLiteral("TextReset"), FOLPanelText("IDS_RESET"), "IDS_RESET", [this] { resetAll(); });
    for (QWidget* w : {static_cast<QWidget*>(m_btnOutLineColor), static_cast<QWidget*>(m_btnShadowColor)})
        colours->addWidget(w);
    // The text's colour, under its own caption, beside the Fill button that also opens it.
    auto* fillRow = new QHBoxLayout;
    auto* fillCaption = new QLabel(FOLPanelText("IDS_COLOR"), this);
    m_btnFillColor = addColorButton("IDS_FILL_TEXT", [this] { doClickFillText(); });
    fillCaption->setBuddy(m_btnFillColor);
    fillRow->addWidget(fillCaption);
    fillRow->addWidget(m_btnFillColor);
    fillRow->addWidget(otlFillColorBtn);
    colours->addLayout(fillRow);
    colours->addWidget(otlReset);
    effects->addLayout(colours);
    effects->addStretch();
    layout->addLayout(effects);
    layout->addStretch();

    // onInitDialog: the last style, the initial values, and nothing to apply yet.
    if (CLastTextInfo* last = lastTextInfo())
        m_strFontStyle = last->m_strFontStyle;
    selectFamily(m_szCurrntFontName);
    // Uses the family the menu really shows, since selectFamily may have fallen back to another.
    // The styles must be in place before setInitialValues picks the first of them.
    fillStyles(m_FontName->currentText());
    setInitialValues();
    setButtonsForText(false);
}

// Finds the channel for one of the codes in kRows; null for a code that has no row, which
// commonFunctionForSliders checks.
FOLValueChannel* FOLDlgText::valueChannel(int code) const
{
    for (int i = 0; i < 3; ++i)
        if (kRows[i].code == code)
            return m_values[i];
    return nullptr;
}

// --- showing ---------------------------------------------------------------------------------------------------

void FOLDlgText::selectFamily(const QString& family)
{
    // A family the menu does not hold falls back to "Arial", else to the first family.
    int at = m_FontName->findText(family);
    if (at < 0)
        at = m_FontName->findText(QStringLiteral("Arial"));
    m_FontName->setCurrentIndex(at < 0 ? 0 : at);
}

void FOLDlgText::fillStyles(const QString& family)
{
    // Cleared first because addItems appends. The callers choose the entry afterwards: the first
    // one for a newly picked family, or the text's own style in setValue.
    m_FontStyle->clear();
    m_FontStyle->addItems(FOLFontStyles(family));
}

void FOLDlgText::setButtonsForText(bool enable)
{
    otlNewTextBtn->setEnabled(enable);
    otlApplyTextBtn->setEnabled(enable);
    otlFillColorBtn->setEnabled(enable);
    otlNewLine->setEnabled(enable);
}

// Resets what the panel shows and edits no object. The family and size are kept from their
// members, the three channels go to 0, the pad to code 3, which is south-east, and the two effect
// colours to their preferences or black.
void FOLDlgText::setInitialValues()
{
    selectFamily(m_szCurrntFontName);
    m_FontStyle->setCurrentIndex(0);
    // Needed around setValue on the stepper: its signal would otherwise run onSpinFontSizeClk and
    // resize the selected texts.
    m_filling = true;
    m_editFontSize->setText(QString::number(m_nFontSize));
    m_stepperFontSize->setValue(int(m_nFontSize));
    m_filling = false;
    for (FOLValueChannel* c : m_values)
        c->show(0);
    setShadowDirection(3);
    showColor(m_btnShadowColor, preferenceOr("DefaultColorForShadow", Qt::black));
    showColor(m_btnOutLineColor, preferenceOr("DefaultOutsideOutlineColor", Qt::black));
    showFill(nullptr);
}

void FOLDlgText::showFill(const CPaintText* text)
{
    // A new text takes its fill from the last one chosen: one made now shows it.
    const std::unique_ptr<CPaintText> fresh = text ? nullptr : std::make_unique<CPaintText>();
    // The pattern is reached through the text that holds it, so the temporary text has to live
    // until the end of the method, where the pattern is last read.
    const CFillPattern* fill = (text ? text : fresh.get())->getFillPattern();
    m_btnFillColor->setIcon(QIcon(fillPicture(fill, m_btnFillColor->iconSize())));
    const auto* solid = dynamic_cast<const CSolidFillPattern*>(fill);
    const auto* gradient = dynamic_cast<const CGradientFillPattern*>(fill);
    // Publishes one colour for the fill: the solid colour, the first gradient colour, or an
    // invalid colour for a texture or no pattern.
    m_btnFillColor->setProperty("swatch", solid      ? solid->m_clSolidColor
                                          : gradient ? gradient->m_nscGradient1
                                                     : QColor());
}

void FOLDlgText::setControls(bool enable)
{
    // The text is cleared whichever way the controls are switched. As clear sends no textEdited,
    // the four text buttons keep their state.
    m_editText->clear();
    for (FOLValueChannel* c : m_values)
        c->setEnabled(enable);
    m_btnOutLineColor->setEnabled(enable);
    m_btnShadowColor->setEnabled(enable);
    m_btnFillColor->setEnabled(enable);
    // Stops at 8 on purpose: tag 9 is the centre, which enableControls keeps usable.
    for (int tag = 1; tag <= 8; ++tag)
        m_pad[tag - 1]->setEnabled(enable);
    otlReset->setEnabled(enable);
}

void FOLDlgText::enableControls(bool enable)
{
    // The base class goes first, so that its result for the centre button can be overruled by the
    // next line.
    FOLEffectPanel::enableControls(enable);
    m_pad[8]->setEnabled(true);  // the centre of the pad stays usable
    for (QWidget* w : {static_cast<QWidget*>(m_stepperFontSize), static_cast<QWidget*>(m_editText),
                       static_cast<QWidget*>(m_editFontSize), static_cast<QWidget*>(m_FontName),
                       static_cast<QWidget*>(m_FontStyle)})
        w->setEnabled(enable);
}

void FOLDlgText::setValue(CPaintObj* object)
{
    // The cast gives null for a null pointer and for an object of another kind; the panel then
    // keeps what it shows.
    auto* text = dynamic_cast<CPaintText*>(object);
    if (!text)
        return;
    showObjectValues(*text);
    m_nFontSize = text->getFontSize();
    m_filling = true;
    m_editFontSize->setText(QString::number(m_nFontSize));
    // The stepper holds whole numbers, so a size of 12.5 reads "12.5" in the field and 12 in the
    // stepper.
    m_stepperFontSize->setValue(int(m_nFontSize));
    m_filling = false;
    // The member keeps the text's own family even when the menu lacks it and shows a fallback. The
    // styles below are those of the family shown.
    m_szCurrntFontName = QString::fromStdString(text->getFontName());
    selectFamily(m_szCurrntFontName);
    fillStyles(m_FontName->currentText());
    m_strFontStyle = QString::fromStdString(text->getFontStyle());
    // findText gives -1 for a style the list lacks; max turns that into 0, the regular style, so
    // the menu is not left blank.
    m_FontStyle->setCurrentIndex(std::max(0, m_FontStyle->findText(m_strFontStyle)));
    setShadowDirection(text->getIntPropertyValue(PROP_SHADOW_DIRECTION));
    m_szText = QString::fromStdString(text->getTextString().value_or(std::string()));
    // setText does not send textEdited, so the buttons are enabled by hand afterwards. An empty
    // text leaves them as they were.
    m_editText->setText(m_szText);
    if (!m_szText.isEmpty())
        setButtonsForText(true);
    showColor(m_btnOutLineColor, text->getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR));
    showColor(m_btnShadowColor, text->getColorPropertyValue(PROP_SHADOW_COLOR));
    if (const char* title = FOLFillTitleForFillType(text->getFillType()))
        otlFillColorBtn->setTitle(QString::fromLatin1(title));
    showFill(text);
}

// The reverse of the table lookup: code 3 gives tag 4, and code 0 gives tag 9, the centre. The
// result 0 means no button has the code, which works because tags start at 1.
int FOLDlgText::padTagOf(int code) const
{
    for (int tag = 1; tag <= 9; ++tag)
        if (kPad[tag - 1].code == code)
            return tag;
    return 0;
}

// Changes the pad only, not the objects. The buttons are released first, so at most one ends up
// pressed, and a code with no button, such as -1, leaves none pressed.
void FOLDlgText::setShadowDirection(int code)
{
    for (FOLuBitmapButton* b : m_pad)
        b->setState(0);
    if (const int tag = padTagOf(code))
        m_pad[tag - 1]->setState(1);
}

void FOLDlgText::refocus()
{
    FOLEditPaletteField(m_editText);
    // Puts the caret at the end without selecting, so further typing adds to the text. Whoever
    // needs the caret position must read it before this call.
    m_editText->end(false);
}

// --- text and font ------------------------------------------------------------------------------------------------

void FOLDlgText::onSelchangeTextCmbFName()
{
    const QString family = m_FontName->currentText();
    fillStyles(family);
    // FOLFontStyles puts the regular style first, so index 0 opens a new family at it.
    m_FontStyle->setCurrentIndex(0);
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document)
        return;
    m_szCurrntFontName = family;
    const QString style = m_FontStyle->currentText();
    if (CLastTextInfo* last = lastTextInfo()) {
        // Stored even when nothing is selected, so the choice still reaches the next text made by
        // btnNewClk.
        last->setFontName(family);
        last->setFontStyle(style);
        last->m_nFontSize = m_nFontSize;
    }
    // The commit is not limited to texts here, so the callback sorts out the others with its cast.
    FOLCommitToSelection(textOptions(false), [&](CPaintObj& o) {
        if (auto* text = dynamic_cast<CPaintText*>(&o)) {
            text->setFontName(family.toStdString());
            text->notifyOutline();
            text->setFontStyle(style.toStdString());
        }
    });
    if (page.view)
        page.view->onUpdate(0, nullptr);
}

void FOLDlgText::onSelchangeTextCmbFStyle()
{
    // Taken before the check for a document, so the panel remembers the style even when there is
    // nothing to edit.
    m_strFontStyle = m_FontStyle->currentText();
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document)
        return;
    m_szCurrntFontName = m_FontName->currentText();
    if (CLastTextInfo* last = lastTextInfo()) {
        last->setFontName(m_szCurrntFontName);
        last->m_nFontSize = m_nFontSize;
        last->setFontStyle(m_strFontStyle);
    }
    FOLCommitOptions options = textOptions(false);
    options.redraw = FOLCommitOptions::Redraw::Object;
    FOLCommitToSelection(options, [&](CPaintObj& o) {
        if (auto* text = dynamic_cast<CPaintText*>(&o)) {
            text->setFontStyle(m_strFontStyle.toStdString());
            text->notifyOutline();
            text->setFontName(m_szCurrntFontName.toStdString());
        }
    });
    if (page.view)
        page.view->onUpdate(0, nullptr);
}

void FOLDlgText::onSpinFontSizeClk(int size)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    // Covers both sources: an empty field converts to 0 and becomes 1, and a stepper value of 501
    // becomes 500. The corrected number is then written back to both controls.
    size = std::clamp(size, 1, kMaxFontSize);
    m_nFontSize = float(size);
    // Writing the stepper sends valueChanged, which would enter this method again without the
    // flag.
    m_filling = true;
    m_stepperFontSize->setValue(size);
    m_editFontSize->setText(QString::number(size));
    m_filling = false;
    const float points = m_nFontSize;
    FOLCommitToSelection(textOptions(false), [points](CPaintObj& o) {
        auto* text = dynamic_cast<CPaintText*>(&o);
        if (!text)
            return;
        // The text grows about the centre of its rectangle (before rotation when rotated).
        const FOLRect reference = text->m_bRotation ? text->getBaseRect() : text->getPosition();
        // The centre is taken from the old rectangle, before the new size is set. A text at x 100
        // with width 80 has its centre at 140; if it grows to width 120 its new origin is 140 - 60
        // = 80.
        const float cx = reference.origin.x + reference.size.width / 2;
        const float cy = reference.origin.y + reference.size.height / 2;
        text->setFontSize(points);
        // The path has to be laid out again at the new size before the text's length and height
        // are measured.
        text->calculatePathForText();
        const float w = text->textLen();
        const float h = text->maxHeight();
        const FOLRect resized = FOLMakeRect(cx - w / 2, cy - h / 2, w, h);
        // The outline and the shadow are drawn from the rectangle before rotation: an
        // unrotated text moves it with its position, or they stay where the letters were.
        if (!text->m_bRotation)
            text->setPosition(resized);
        text->setBaseRect(resized);
        text->notifyOutline();
    });
    if (CLastTextInfo* last = lastTextInfo()) {
        // The size is remembered in any case, but the family and style only when something is
        // selected.
        last->m_nFontSize = m_nFontSize;
        if (!page.selection().empty()) {
            last->setFontName(m_szCurrntFontName);
            last->setFontStyle(m_strFontStyle);
        }
    }
    if (!page.selection().empty())
        page.view->onUpdate(0, nullptr);
}

void FOLDlgText::applyText()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document)
        return;
    btnApplyClk(page.document, page.view, page.selection());
    refocus();
    if (page.view)
        page.view->onUpdate(0, nullptr);
    otlFillColorBtn->setTitle(QStringLiteral("Fill_BG1"));
}

void FOLDlgText::btnApplyClk(FOLDocument* document, FOLDocumentView* view, const std::vector<CPaintObj*>& list)
{
    if (!view)
        return;
    // The list passed in may be the page's own selection. A copy keeps the last object at hand
    // whatever the commit does to that selection.
    const std::vector<CPaintObj*> objects = list;
    const bool anyText = std::any_of(objects.begin(), objects.end(), [](CPaintObj* o) { return isText(*o); });
    // With no text among the objects, Apply makes a new one. An empty list ends here too, so
    // back() further down has an element.
    if (!anyText) {
        m_szText = m_editText->text();
        btnNewClk(document, view);
        return;
    }
    m_szText = m_editText->text();
    const std::string text = m_szText.toStdString();
    const float size = m_nFontSize;
    // The first text takes the panel's size within its own edit, so undo gives it back.
    bool first = !m_blNextLineText;
    FOLCommitToSelection(textOptions(true), [&](CPaintObj& o) {
        // The cast relies on textOptions(true), which admits objects of the text kind only.
        auto& t = static_cast<CPaintText&>(o);
        // When btnNewLineClk calls, m_blNextLineText makes this false from the start, and the line
        // keeps its own size.
        if (first) {
            t.setFontSize(size);
            t.notifyOutline();
            first = false;
        }
        t.notifyChange(text, 0);
    });
    CPaintObj* last = objects.back();
    // Switches rotated drawing on for a turned object but does not switch it off;
    // commonFunctionForSliders and resetAll do that.
    if (last->getIntPropertyValue(PROP_ROTATION_ANGLE) != 0)
        last->m_bRotation = true;
    last->updateBaseRect();
    last->notifyOutline();
    last->Select(false);
    view->makeKeyWindow();
}

void FOLDlgText::btnNewClk(FOLDocument* document, FOLDocumentView* view)
{
    if (!document || !view)
        return;
    CDrawTool::setDrawShape(kShapeTextPlacing);
    // The shape is read back to see whether the tool took the change; if it did not, no text is
    // made.
    if (CDrawTool::c_drawShape() != kShapeTextPlacing)
        return;
    auto text = std::make_shared<CPaintText>(FOLMakeRect(0, 0, 0, 0));
    if (CLastTextInfo* last = lastTextInfo()) {
        // Family and style come from the last choice, while the size is the one the panel holds.
        text->setFontName(last->m_szFontName.toStdString());
        text->setFontSize(m_nFontSize);
        text->setTextString(m_szText.toStdString());
        text->setFontStyle(last->m_strFontStyle.toStdString());
    }
    // Must come before the measurements, which depend on the laid out path.
    text->calculatePathForText();
    const float h = text->maxHeight();
    const float w = text->textLen();
    // A text without width has no centre to place, so it gets a default position.
    if (w == 0) {
        text->defaultPosition();
    } else {
        // The former origin becomes the centre.
        const FOLRect r = text->getPosition();
        // For a width of 80 and a height of 20, an origin of 300, 200 becomes 260, 190, which puts
        // the centre where the origin was.
        text->setPosition(FOLMakeRect(r.origin.x - w / 2, r.origin.y - h / 2, w, h));
    }
    text->setBaseRect(text->getPosition());
    // The new action takes the place of the view's last one, so an action still open is finished
    // first.
    if (CMAction* pending = view->lastAction(); pending && !pending->IsFinished())
        pending->Finish();
    auto* add = new CAddAction(view, kAddCommand, text);
    view->setLastAction(add);
    add->Do();
    add->Finish();
    view->select(text.get(), false);
    view->InvalObj(text.get());
    refocus();
    // Returns to the selection tool, so that placing does not stay on after this one text.
    CDrawTool::setDrawShape(kShapeSelect);
}

void FOLDlgText::btnNewLineClk()
{
    m_szText = m_editText->text();
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view || m_szText.isEmpty())
        return;
    // Read first, because btnNewClk ends in refocus, which moves the caret to the end.
    const int caret = m_editText->cursorPosition();
    if (!page.selection().empty()) {
        // Raised only around this call; it tells btnApplyClk to leave the size of the first text
        // alone.
        m_blNextLineText = true;
        btnApplyClk(page.document, page.view, page.selection());
        m_blNextLineText = false;
    } else {
        btnNewClk(page.document, page.view);
    }
    // Runs last because it copies the last selected object, which must already hold the text just
    // applied or created.
    newTextObject(page.view, page.selection(), caret);
    page.view->onUpdate(0, nullptr);
    refocus();
}

void FOLDlgText::newTextObject(FOLDocumentView* view, const std::vector<CPaintObj*>& list, int caret)
{
    // Only a text can be continued on a next line, so nothing happens when the last object is of
    // another kind.
    if (list.empty() || !isText(*list.back()))
        return;
    auto& line = static_cast<CPaintText&>(*list.back());
    line.setTextString(line.getTextString().value_or(std::string()));
    line.m_bValueChanged = true;
    const float h = line.maxHeight();
    // The next line: a copy with the line's font, size, fill and effects, one text height
    // further on, empty. It joins the page through an add, so undo takes it away again.
    std::shared_ptr<CPaintObj> copy(line.Clone1());
    auto& next = static_cast<CPaintText&>(*copy);
    const FOLRect r = line.getPosition();
    // Position and height are cut to whole numbers separately: a y of 120.7 and a height of 24.9
    // give 120 + 24 = 144, not 145.
    next.setPosition(FOLMakeRect(std::trunc(r.origin.x), std::trunc(r.origin.y) + std::trunc(h), r.size.width,
                                 r.size.height));
    next.notifyChange(std::string(), caret);
    next.m_bValueChanged = true;
    next.updateBaseRect();
    next.notifyOutline();
    if (CMAction* pending = view->lastAction(); pending && !pending->IsFinished())
        pending->Finish();
    auto* add = new CAddAction(view, kAddCommand, copy);
    view->setLastAction(add);
    add->Do();
    add->Finish();
    view->select(copy.get(), false);
    view->InvalObj(copy.get());
    // The field now stands for the new empty line. Clearing it sends no textEdited, so the buttons
    // stay enabled for the next entry.
    m_editText->clear();
    m_szText.clear();
}

// --- effects ----------------------------------------------------------------------------------------------------

void FOLDlgText::commonFunctionForSliders(int code)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.document || !page.view)
        return;
    FOLValueChannel* channel = valueChannel(code);
    if (!channel)
        return;
    // Read once before the commit, so the same value goes to every text in the step.
    const int value = channel->value();
    CLastTextInfo* last = lastTextInfo();
    FOLCommitToSelection(textOptions(true), [&](CPaintObj& o) {
        switch (code) {
        case kOutline:
            o.setProperty(PROP_OUTER_OUTLINE_SIZE, value);
            // At 0 only the size is written. Any other value also sets the outline's colour from
            // the preference that btnOutlineClrClk saves, which is how a colour chosen without an
            // outline takes effect later.
            if (value != 0) {
                o.setPatternTypeForOutline(PROP_OUTER_OUTLINE, 0);
                o.setPatternArgumentForOutline(PROP_OUTER_OUTLINE, preferenceOr("PrevOuterOutLineColor", Qt::black));
                o.setProperty(PROP_OUTER_OUTLINE_SIZE, value);
            }
            // Inside the callback, so the value is remembered only when the commit reaches a text.
            if (last)
                last->m_nOutline = value;
            break;
        case kShadowDepth:
            o.setProperty(PROP_SHADOW_DEPTH, value);
            if (last)
                last->m_nShadowDepth = value;
            break;
        case kRotation:
            // Drawn rotated exactly when the angle is not 0.
            o.m_bRotation = value != 0;
            o.setProperty(PROP_ROTATION_ANGLE, value);
            break;
        }
    });
    selectAll(page);
    page.view->makeKeyWindow();
    page.view->onUpdate(0, nullptr);
}

void FOLDlgText::pressShadowButtons(int tag)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    if (tag < 1 || tag > 9) {
        // No button carries the code -1, so this releases the whole pad.
        setShadowDirection(-1);
        return;
    }
    m_pad[tag - 1]->setButtonType(FOLuBitmapButton::Radio);
    setShadowDirection(kPad[tag - 1].code);
    const int code = kPad[tag - 1].code;
    // One step for the texts; other kinds keep their shadow. In crop mode only the pad changes.
    FOLCommitOptions options = textOptions(true);
    options.normalEditModeOnly = true;
    FOLCommitToSelection(options, [code](CPaintObj& o) { o.setProperty(PROP_SHADOW_DIRECTION, code); });
    // The direction is remembered for later only in the normal edit mode and with a selection, in
    // line with the limit set on the commit.
    if (page.editMode() == 0 && !page.selection().empty())
        if (CLastTextInfo* last = lastTextInfo())
            last->m_nShadowDirection = code;
    page.view->onUpdate(0, nullptr);
    page.view->makeKeyWindow();
}

void FOLDlgText::btnOutlineClrClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!allTexts(page))
        return;
    const std::vector<CPaintObj*> selection = page.selection();
    // The dialog starts from the colour of the last selected text; an empty result leaves colours
    // and preferences unchanged.
    const std::optional<QColor> chosen =
        FOLChoosePlainColor("Outline Color", 3, selection.back()->getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR));
    if (chosen) {
        const QColor colour = *chosen;
        // This is the thickness the panel shows, not that of each text, and it is written to all
        // the selected texts along with the colour.
        const int size = valueChannel(kOutline)->value();
        // Saved even when the thickness is 0, since commonFunctionForSliders reads it when an
        // outline is next turned on.
        FOLSetPreferenceColor("PrevOuterOutLineColor", colour);
        m_StartColor = colour;
        showColor(m_btnOutLineColor, colour);
        // Without an outline nothing is drawn: the colour waits for the next thickness.
        if (size != 0) {
            FOLCommitOptions options = textOptions(true);
            options.redraw = FOLCommitOptions::Redraw::Object;
            FOLCommitToSelection(options, [colour, size](CPaintObj& o) {
                o.setPatternTypeForOutline(PROP_OUTER_OUTLINE, 0);
                o.setPatternArgumentForOutline(PROP_OUTER_OUTLINE, colour);
                o.setProperty(PROP_OUTER_OUTLINE_SIZE, size);
            });
        }
        selectAll(page);
    }
    refocus();
}

void FOLDlgText::btnShadowClrClk()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!allTexts(page))
        return;
    const std::vector<CPaintObj*> selection = page.selection();
    const std::optional<QColor> chosen =
        FOLChoosePlainColor("Shadow Color", 4, selection.back()->getColorPropertyValue(PROP_SHADOW_COLOR));
    if (chosen) {
        const QColor colour = *chosen;
        FOLSetPreferenceColor("PreviousColorForShadow", colour);
        if (CLastTextInfo* last = lastTextInfo())
            last->setShadowColor(colour);
        showColor(m_btnShadowColor, colour);
        FOLCommitOptions options = textOptions(true);
        options.redraw = FOLCommitOptions::Redraw::Object;
        // Applied at once whatever the shadow's depth, unlike the outline colour, which waits for
        // a thickness.
        FOLCommitToSelection(options, [colour](CPaintObj& o) { o.setProperty(PROP_SHADOW_COLOR, colour); });
        selectAll(page);
    }
    refocus();
}

void FOLDlgText::doClickFillText()
{
    const FOLPanelPage page = FOLPanelPage::current();
    // The first object must be a text because its fill opens the dialog. The others may be of any
    // kind; the commit in onSelEndOk passes over them.
    if (!page.hasSelection() || !isText(*page.selection().front()))
        return;
    FOLMacColorPicker picker;
    picker.m_nObjectType = 1;
    picker.m_szColorPickerTitle = FOLPanelText("Fill Text");
    picker.m_dlgPickerData.m_BrushType = 1;
    picker.m_dlgPickerData.m_linearFillMode = 0;
    // The dialog opens on the first text's own fill.
    FOLFillRecordFromPattern(picker.m_dlgPickerData,
                             static_cast<const CPaintText&>(*page.selection().front()).getFillPattern(),
                             QColor::fromRgbF(1, 1, 1, 1));
    // Only a result of 1 accepts the dialog; anything else leaves the title and the texts
    // unchanged.
    if (picker.runModal() != 1)
        return;
    if (const char* title = FOLFillTitleForBrush(picker.m_dlgPickerData.m_BrushType))
        otlFillColorBtn->setTitle(QString::fromLatin1(title));
    onSelEndOk(kFillCode, picker);
}

bool FOLDlgText::onSelEndOk(int code, const FOLMacColorPicker& picker)
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (code != kFillCode || !page.view)
        return true;
    // The dialog's own answer is applied; a texture page left without a picture changes nothing.
    const ClrPicker r = picker.m_dlgPickerData;
    if (FOLFillTypeOf(r) == 2 && r.m_fileName.isEmpty())
        return true;
    FOLCommitToSelection(textOptions(true), [&r](CPaintObj& o) { FOLApplyFillRecord(o, r); });
    // Looked up after the commit, so the swatch shows the fill the first text now has and not
    // merely the dialog's answer.
    const std::vector<CPaintObj*>& chosen = page.selection();
    const auto first = std::find_if(chosen.begin(), chosen.end(), [](CPaintObj* o) { return isText(*o); });
    if (first != chosen.end())
        showFill(static_cast<const CPaintText*>(*first));
    if (CLastTextInfo* last = lastTextInfo()) {
        last->setStartColor(r.m_StartColor);
        last->setEndColor(r.m_EndColor);
        last->m_GradientInfo.m_nLinearMode = r.m_linearFillMode;
        last->m_nBrushType = r.m_BrushType;
        last->setTextureFileName(r.m_fileName);
        last->m_nToCenter = r.m_bToCenter;
        last->m_nStretchmode = r.m_nStretch;
    }
    selectAll(page);
    page.view->onUpdate(0, nullptr);
    return true;
}

void FOLDlgText::resetAll()
{
    const FOLPanelPage page = FOLPanelPage::current();
    if (!page.view)
        return;
    FOLCommitOptions options = textOptions(true);
    options.redraw = FOLCommitOptions::Redraw::Object;
    options.select = FOLCommitOptions::Select::Each;
    FOLCommitToSelection(options, [this](CPaintObj& o) {
        for (const ValueRow& r : kRows) {
            // Inside the callback, so the sliders return to 0 only when the commit reaches a text.
            valueChannel(r.code)->show(0);
            o.setProperty(r.property, 0);
        }
        // Goes together with the angle of 0 set above, keeping the rule that a text is drawn
        // rotated only for another angle. Colours, shadow direction, font and fill are not reset.
        o.m_bRotation = false;
    });
    refocus();
}
