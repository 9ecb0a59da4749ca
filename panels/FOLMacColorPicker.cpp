/*
 * Lets the user pick a solid colour, a gradient or a texture, and carries the choice in a
 * ClrPicker record, m_dlgPickerData. The caller fills the record and the options after
 * constructing the dialog, then calls runModal, which builds the widgets on first use and opens
 * the page matching the brush type. Edits go into the record at once, Apply also saves it as the
 * last-used fill, and a result of 1 tells the caller to read it. The free functions convert the
 * record to and from fill patterns and gradient modes, and FOLChoosePlainColor wraps the dialog
 * for a single colour.
 */
#include "FOLMacColorPicker.h"

#include "CAppInfo.h"
#include "CApplicationContext.h"
#include "CCategoryInfo.h"
#include "CFillPattern.h"
#include "CPaintLine.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CuFolderListBox.h"
#include "FOLController.h"
#include "FOLFormatters.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLPanelBase.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLThumbListCtrl.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLuBitmapButton.h"
#include "TEDrawGradient.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These are page numbers for onTypeOfBG, not indexes into m_pages: solid and gradient share index
// 0 there, and texture is index 1.
constexpr int kSolidPage = 1;
constexpr int kGradientPage = 2;
constexpr int kTexturePage = 3;
// The kind selects the category group and the gallery's open mode, while the drawer number goes to
// the category list; the two are not interchangeable.
constexpr int kTextureKind = 6;
constexpr int kTextureDrawer = 7;

// The gradient list's items, in list order.
const char* const kGradientItems[] = {"Vertical", "Horizontal", "Forward Diagonal", "Backward Diagonal",
                                      "From Corners", "From Center"};
// The preview's angle of the four linear items.
const float kPreviewAngles[] = {0.0f, 90.0f, 54.0f, 134.0f};

// The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127.
int component255(float c) { return int(c * 255.0f); }

CApplicationContext* context() { return CApplicationContext::shared(); }

void putInt(const char* key, int value)
{
    if (CApplicationContext* c = context())
        c->setPrefrenceInfo(key, value);
}

void putText(const char* key, const QString& value)
{
    if (CApplicationContext* c = context())
        c->setPrefrenceInfo(key, value);
}

// The entries of one kind of fill, last-used or default.
struct FillKeys {
    const char* mode;
    const char* solid;
    const char* gradientType;
    const char* start;
    const char* end;
    const char* texture;  // null: the kind keeps no texture
};

// Indexed by m_nObjectType: 0 background, 1 text, 2 shapes, the same order as kDefaults and
// kProfile. The spelling of each key is part of the stored preferences, so changing one would lose
// the values saved under it.
const FillKeys kPrevious[] = {
    {"PrevFillModeForBG", "PrevSoildColorForBG", "PrevGradientFillTypeForBG", "PrevStartColorForBG", "PrevEndColorForBG",
     nullptr},
    {"PrevFillModeForTEXT", "PrevSoildColorForTEXT", "PrevGradientFillTypeForTEXT", "PrevStartColorForTEXT",
     "PrevEndColorForTEXT", "PrevTextureFileNameInText"},
    {"PrevFillModeForSHAPES", "PrevSoildColorForSHAPES", "PrevGradientFillTypeForSHAPES", "PrevStartColorForSHAPES",
     "PrevEndColorForSHAPES", "PrevTextureFileNameInShapes"},
};
const FillKeys kDefaults[] = {
    {"DefaultFillModeForBG", "DefaultSoildColorForBG", "DefaultGradientFillTypeForBG", "DefaultStartColorForBG",
     "DefaultEndColorForBG", nullptr},
    {"DefaultFillModeForTEXT", "DefaultSoildColorForTEXT", "DefaultGradientFillTypeForTEXT", "DefaultStartColorForTEXT",
     "DefaultEndColorForTEXT", "DefaultTextureFileNameInText"},
    {"DefaultFillModeForSHAPES", "DefaultSoildColorForSHAPES", "DefaultGradientFillTypeForSHAPES",
     "DefaultStartColorForSHAPES", "DefaultEndColorForSHAPES", "DefaultTextureFileNameInShapes"},
};

// The profile store's default entries of one kind.
struct ProfileKeys {
    const char* section;
    const char* prefix;
};
const ProfileKeys kProfile[] = {{"DefaultFillStyle", "Bg"}, {"DefaultPageFillStyle", "Text"}, {"DefaultPageFillStyle", "Shape"}};

// m_iDefaultColor counts from 1, so slot 4 reads index 3, DefaultColorForShadow. Callers pass the
// position as a number, which is why the order must stay.
const char* const kDefaultColorKeys[] = {
    "DefaultCenterOutlineColor",       "DefaultInsideOutlineColor",     "DefaultOutsideOutlineColor",
    "DefaultColorForShadow",           "DefaultColorInnerGlow",         "DefaultColorOuterGlow",
    "DefaultHighlightColorInnerBevel", "DefaultShadowColorInnerBevel",  "DefaultHighlightColorOuterBevel",
    "DefaultShadowColorOuterBevel",
};

void writeProfileColor(const ProfileKeys& keys, const char* which, const QColor& color)
{
    CApplicationContext* c = context();
    if (!c)
        return;
    const std::string base = std::string(keys.prefix) + "Default" + which + "Color";
    c->writeProfileInt(keys.section, base + "R", component255(color.redF()));
    c->writeProfileInt(keys.section, base + "G", component255(color.greenF()));
    c->writeProfileInt(keys.section, base + "B", component255(color.blueF()));
}

void writeProfileFillType(const ProfileKeys& keys, int type)
{
    if (CApplicationContext* c = context())
        c->writeProfileInt(keys.section, std::string(keys.prefix) + "DefaultFillType", type);
}

} // namespace

// --- the record ---------------------------------------------------------------------------------------------

int FOLGradientFillMode(const ClrPicker& r)
{
    // Brush type 3 is the rectangular gradient: linear mode 5 gives 9006 and any other mode 9005.
    // For the linear gradients the two numberings do not run in step: 0 gives 9002, 1 gives 9001,
    // 2 gives 9003 and 3 gives 9004, with unknown modes also taken as 9002.
    if (r.m_BrushType == 3)
        return r.m_linearFillMode == 5 ? 9006 : 9005;
    switch (r.m_linearFillMode) {
    case 1: return 9001;
    case 2: return 9003;
    case 3: return 9004;
    default: return 9002;
    }
}

// The inverse of FOLGradientFillMode: 9006 becomes type 3 with linear mode 5, and 9001 becomes
// type 4 with linear mode 1. A mode not listed is taken as 9002, type 4 with linear mode 0.
void FOLSetGradientFillMode(ClrPicker& r, int mode)
{
    r.m_BrushType = mode == 9005 || mode == 9006 ? 3 : 4;
    switch (mode) {
    case 9001: r.m_linearFillMode = 1; break;
    case 9003: r.m_linearFillMode = 2; break;
    case 9004: r.m_linearFillMode = 3; break;
    case 9005: r.m_linearFillMode = 4; break;
    case 9006: r.m_linearFillMode = 5; break;
    default: r.m_linearFillMode = 0; break;
    }
    r.m_bToCenter = mode == 9006 ? 1 : 0;
}

// Only the fields that the pattern's class defines are written, so the others keep what the record
// held, and a null or unknown pattern changes nothing. An invalid start colour becomes red, and an
// invalid end colour becomes noEnd.
void FOLFillRecordFromPattern(ClrPicker& r, const CFillPattern* pattern, const QColor& noEnd)
{
    const QColor red = QColor::fromRgbF(1, 0, 0, 1);
    const auto orElse = [](const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; };
    if (auto* solid = dynamic_cast<const CSolidFillPattern*>(pattern)) {
        r.m_StartColor = orElse(solid->m_clSolidColor, red);
        r.m_BrushType = 1;
    } else if (auto* gradient = dynamic_cast<const CGradientFillPattern*>(pattern)) {
        r.m_StartColor = orElse(gradient->m_nscGradient1, red);
        r.m_EndColor = orElse(gradient->m_nscGradient2, noEnd);
        // A mode outside 9001 to 9006 leaves the brush type and linear mode alone, though the
        // colours above have been taken.
        if (gradient->m_iFillMode >= 9001 && gradient->m_iFillMode <= 9006)
            FOLSetGradientFillMode(r, gradient->m_iFillMode);
    } else if (auto* texture = dynamic_cast<const CTextureFillPattern*>(pattern)) {
        r.m_BrushType = 2;
        r.m_fileName = QString::fromStdString(texture->m_strTextureFileName);
    }
}

// Returns false, with the object untouched, only for a texture without a file name. In the other
// cases the type is set first, then the arguments that belong to it, and notifyOutline follows
// once both are in place.
bool FOLApplyFillRecord(CPaintObj& o, const ClrPicker& r)
{
    const int type = FOLFillTypeOf(r);
    if (type == FILL_TYPE_TEXTURE && r.m_fileName.isEmpty())
        return false;
    o.setPatternTypeForFill(type);
    if (type == FILL_TYPE_SOLID) {
        o.setPatternArgumentForFill(r.m_StartColor);
    } else if (type == FILL_TYPE_TEXTURE) {
        o.setPatternArgumentForFill(r.m_fileName.toStdString(), BRUSH_MODE_NORMAL, 0, 0);
    } else {
        const int mode = FOLGradientFillMode(r);
        if (auto* shape = dynamic_cast<CPaintShape*>(&o))
            shape->setPatternArgumentForFill(mode, r.m_StartColor, r.m_EndColor, BRUSH_MODE_NORMAL, 0, 0);
        else if (auto* text = dynamic_cast<CPaintText*>(&o))
            text->setPatternArgumentForFill(mode, r.m_StartColor, r.m_EndColor, BRUSH_MODE_NORMAL, 0, 0);
        else if (auto* line = dynamic_cast<CPaintLine*>(&o))
            line->setPatternArgumentForFill(mode, r.m_StartColor, r.m_EndColor, BRUSH_MODE_NORMAL, 0, 0);
    }
    o.notifyOutline();
    return true;
}

const char* FOLFillTitleForBrush(int brushType)
{
    switch (brushType) {
    case 1: return "Fill_BG1";
    case 2: return "Fill_Texture1";
    case 3:
    case 4: return "Fill_Gradient1";
    default: return nullptr;
    }
}

const char* FOLFillTitleForFillType(int fillType)
{
    // Fill types and brush types are numbered differently: fill type 1 is a gradient and maps to
    // brush 3, 2 is a texture and stays 2, and 0 becomes brush 1. Other values become 0, for which
    // there is no title.
    return FOLFillTitleForBrush(fillType == 0 ? 1 : fillType == 1 ? 3 : fillType == 2 ? 2 : 0);
}

// Brush types 3 and 4 both count as a gradient, and any value not listed, including 1, as solid.
// The results have to equal the FILL_TYPE constants that FOLApplyFillRecord compares them with.
int FOLFillTypeOf(const ClrPicker& r)
{
    switch (r.m_BrushType) {
    case 2: return 2;
    case 3:
    case 4: return 1;
    default: return 0;
    }
}

// --- the preview --------------------------------------------------------------------------------------------

PreviewView::PreviewView(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(120, 80);
}

// Only the colours of the mode being shown are replaced, so the other mode's stay stored. For a
// solid, color2 is ignored.
void PreviewView::updatecolor(const QColor& color1, const QColor& color2, unsigned char solid)
{
    flag = solid;
    if (solid) {
        colorOfPanelSolid = color1;
    } else {
        colorOfPanelGrad1 = color1;
        colorOfPanelGrad2 = color2;
    }
    update();
}

// A selection outside 0 to 5 paints nothing, and neither does an invalid solid colour.
void PreviewView::drawPreview(QPainter& painter, const QRectF& r) const
{
    if (flag) {
        if (colorOfPanelSolid.isValid())
            painter.fillRect(r, colorOfPanelSolid);
        return;
    }
    if (selection >= 0 && selection <= 3) {
        TEDrawGradient::gradientWithBeginningColor(colorOfPanelGrad1, colorOfPanelGrad2)
            .fillRect(painter, r, kPreviewAngles[selection]);
    } else if (selection == 4) {
        // Items 4 and 5 use the same rectangular fill; swapping the two colours is what turns one
        // into the other.
        TEDrawGradient::gradientWithBeginningColor(colorOfPanelGrad2, colorOfPanelGrad1).rectanglGradientFillRect(painter, r);
    } else if (selection == 5) {
        TEDrawGradient::gradientWithBeginningColor(colorOfPanelGrad1, colorOfPanelGrad2).rectanglGradientFillRect(painter, r);
    }
}

void PreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawPreview(painter, QRectF(rect()));
}

// --- the dialog ---------------------------------------------------------------------------------------------

FOLMacColorPicker::FOLMacColorPicker(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FOLMacColorPicker"));
    setModal(true);
    // No widgets exist yet: buildLayout waits for runModal or onTypeOfBG, because it reads
    // m_blHide, which the caller sets after construction.
    reset();
}

FOLMacColorPicker::~FOLMacColorPicker() = default;

void FOLMacColorPicker::reset()
{
    m_dlgPickerData = ClrPicker();
    m_blHide = 0;
    m_iDefaultColor = 0;
}

FOLuBitmapButton* FOLMacColorPicker::pageButton(int page) const
{
    return page == kSolidPage ? solidButton : page == kGradientPage ? gradientButton : textureButton;
}

TextField* FOLMacColorPicker::componentField(int component) const { return m_fields[component]; }

void FOLMacColorPicker::buildLayout()
{
    auto* outer = new QVBoxLayout(this);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    setAutoFillBackground(true);

    // The three page buttons, a radio set.
    auto* pagesRow = new QHBoxLayout;
    auto pageButtonOf = [&](const char* strip, const char* key, int page) {
        FOLuBitmapButton::registerTextStrip(QString::fromLatin1(strip), FOLPanelText(key), 24);
        auto* b = new FOLuBitmapButton(QString::fromLatin1(strip), this);
        b->setButtonType(FOLuBitmapButton::Toggle);
        b->setToolTip(FOLPanelText(key));
        connect(b, &QAbstractButton::clicked, this, [this, page] { onTypeOfBG(page); });
        pagesRow->addWidget(b);
        return b;
    };
    solidButton = pageButtonOf("FillSolidPage", "ID_TOTEMPLATE_FillBakground", kSolidPage);
    gradientButton = pageButtonOf("FillGradientPage", "IDS_COLORPICK_GRADIENT", kGradientPage);
    textureButton = pageButtonOf("FillTexturePage", "IDS_COLORPICK_TEXTURE", kTexturePage);
    pagesRow->addStretch();
    outer->addLayout(pagesRow);

    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    // Solid and gradient share one page: the live colour panel, the wells, the preview.
    auto* colourPage = new QWidget(m_pages);
    auto* colourGrid = new QGridLayout(colourPage);
    solidColorPanel = new QColorDialog(colourPage);
    // A QColorDialog is a window by default; the plain widget flag lets it sit in the layout. The
    // native dialog is switched off because it could not be embedded, and the buttons because the
    // picker has its own.
    solidColorPanel->setWindowFlags(Qt::Widget);
    solidColorPanel->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    colourGrid->addWidget(solidColorPanel, 0, 0, 5, 1);
    connect(solidColorPanel, &QColorDialog::currentColorChanged, this, [this](const QColor& c) {
        // A change with no active well is ignored. Otherwise the well decides which field is
        // written: hiddenColorWell and gradColor1 both lead to m_StartColor, gradColor2 to
        // m_EndColor.
        if (!m_activeWell)
            return;
        m_activeWell->setColor(c);
        if (m_activeWell == hiddenColorWell)
            solidColorUpdate(c);
        else if (m_activeWell == gradColor1)
            gradColor1Update(c);
        else
            gradColor2Update(c);
    });

    solidView = new QWidget(colourPage);
    auto* solidRow = new QHBoxLayout(solidView);
    hiddenColorWell = new ColorWell(solidView);
    solidRow->addWidget(new QLabel(FOLPanelText("IDS_COLOR"), solidView));
    solidRow->addWidget(hiddenColorWell);
    colourGrid->addWidget(solidView, 0, 1);

    gradientView = new QWidget(colourPage);
    auto* gradRow = new QHBoxLayout(gradientView);
    gradColor1 = new ColorWell(gradientView);
    m_CmbTypeOfGradient = new QComboBox(gradientView);
    for (const char* item : kGradientItems)
        m_CmbTypeOfGradient->addItem(FOLPanelText(item));
    gradRow->addWidget(gradColor1);
    grad2ColorView = new QWidget(gradientView);
    auto* grad2Row = new QHBoxLayout(grad2ColorView);
    grad2Row->setContentsMargins(0, 0, 0, 0);
    gradColor2 = new ColorWell(grad2ColorView);
    grad2Row->addWidget(gradColor2);
    gradRow->addWidget(grad2ColorView);
    gradRow->addWidget(m_CmbTypeOfGradient);
    colourGrid->addWidget(gradientView, 1, 1);
    // QComboBox::activated fires for a user's choice and not for setCurrentIndex, so onTypeOfBG
    // and the slot itself can set the index without triggering it again.
    connect(m_CmbTypeOfGradient, &QComboBox::activated, this, &FOLMacColorPicker::OnSelchangeCmbOptions);

    // A well chosen makes the colour panel edit it (instead of a panel of its own).
    for (ColorWell* well : {hiddenColorWell, gradColor1, gradColor2}) {
        disconnect(well, &QPushButton::clicked, well, nullptr);
        connect(well, &QPushButton::clicked, this, [this, well] { activateWell(well); });
    }

    auto* rgb = new QGridLayout;
    const char* const names[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        m_fields[i] = new TextField(colourPage);
        auto* formatter = new FOL_Mac_TextFieldFormatter(m_fields[i]);
        formatter->hasNegative(false);
        formatter->setMaxCharsAllowed(3);
        formatter->setMinAndMaxVal(0, 255);
        m_fields[i]->setValidator(formatter);
        m_fields[i]->setMaxMinVal(255, 0);
        m_fields[i]->setNeedsToSendAction(true);
        m_fields[i]->setFixedWidth(44);
        m_steppers[i] = new QSpinBox(colourPage);
        m_steppers[i]->setRange(0, 255);
        m_steppers[i]->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        // Only its arrows show: the field beside it holds the number.
        m_steppers[i]->setFixedWidth(20);
        m_steppers[i]->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
        rgb->addWidget(new QLabel(FOLPanelText(names[i]), colourPage), i, 0);
        rgb->addWidget(m_fields[i], i, 1);
        rgb->addWidget(m_steppers[i], i, 2);
        connect(m_fields[i], &TextField::action, this, [this, i] { componentEdited(i, m_fields[i]->text().toInt()); });
        connect(m_steppers[i], &QSpinBox::valueChanged, this, [this, i](int v) {
            if (m_fields[i]->text().toInt() == v)
                return;
            m_fields[i]->setText(QString::number(v));
            componentEdited(i, v);
            m_fields[i]->selectAll();
        });
    }
    colourGrid->addLayout(rgb, 2, 1);
    solidGradPreviewView = new PreviewView(colourPage);
    colourGrid->addWidget(solidGradPreviewView, 3, 1);
    m_pages->addWidget(colourPage);

    // The texture page: the thumbnails of the lab's texture library.
    auto* texturePage = new QWidget(m_pages);
    auto* textureLayout = new QHBoxLayout(texturePage);
    TextureCategoryView = new CuFolderListBox(texturePage);
    TextureCategoryView->setFixedWidth(150);
    textureLayout->addWidget(TextureCategoryView);
    connect(TextureCategoryView, &CFOLListBox::FOLListBoxSelectionChangeNotification, this,
            [this] { OnSelchangeLstcategory(); });
    TextureThumbNailView = new QWidget(texturePage);
    TextureThumbNailView->setMinimumSize(460, 300);
    textureLayout->addWidget(TextureThumbNailView);
    m_ListCtrl = new FOLThumbListCtrl(TextureThumbNailView);
    _tThumbinfo info;
    info.nThumbWidth = 100;
    info.nThumbHeight = 100;
    info.dwStyle = 26;
    info.clrBack = QColor::fromRgbF(0.745f, 0.745f, 0.745f);
    info.clrImageBack = Qt::darkGray;
    info.clrText = Qt::white;
    info.clrSelection = QColor::fromRgbF(0.22f, 0.46f, 0.84f);
    info.bAppIcon = 1;
    info.szIconName = QStringLiteral("NORVANE_LOGO.ico");
    info.nBmpId = unsigned(-1);
    m_ListCtrl->createThumbsCtrl(TextureThumbNailView, &info, QStringLiteral("_thumbs"), 0);
    m_ListCtrl->setBorderColor(Qt::gray, 1);
    if (FOLMacThumbnailMatrix* grid = m_ListCtrl->getThumbnailMatrix()) {
        connect(grid, &FOLMacThumbnailMatrix::ThumbClickedNotification, this,
                [this](int index, const QString& path, int) { OnThumbClicked(index, path); });
        connect(grid, &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification, this, [this](int index, const QString& path) {
            // A negative index is stopped here because OnThumbClicked would ignore it and
            // applyButtonclick would still close the dialog. The file has to be recorded first,
            // since applying saves the record.
            if (index < 0)
                return;
            OnThumbClicked(index, path);
            applyButtonclick();
        });
    }
    m_pages->addWidget(texturePage);

    // Set default, Cancel, Apply.
    auto* buttons = new QHBoxLayout;
    auto* setDefault = new QPushButton(FOLPanelText("IDS_DLGCLR_BTN_SETDEFAULT"), this);
    setDefault->setObjectName(QStringLiteral("setDefaultButton"));
    auto* cancel = new QPushButton(FOLPanelText("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelbutton"));
    auto* apply = new QPushButton(FOLPanelText("Apply"), this);
    apply->setObjectName(QStringLiteral("applyButton"));
    apply->setDefault(true);
    buttons->addWidget(setDefault);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    outer->addLayout(buttons);
    connect(setDefault, &QPushButton::clicked, this, &FOLMacColorPicker::setDefaultButtonClick);
    connect(cancel, &QPushButton::clicked, this, &FOLMacColorPicker::cancelButtonClick);
    connect(apply, &QPushButton::clicked, this, &FOLMacColorPicker::applyButtonclick);

    // Read once, while the layout is built: 1 leaves only the solid page, 2 leaves solid and
    // gradient. Changing m_blHide after that does not bring a button back or hide one.
    if (m_blHide == 1) {
        gradientButton->setHidden(true);
        textureButton->setHidden(true);
    } else if (m_blHide == 2) {
        textureButton->setHidden(true);
    }
}

// Returns 1 after Apply, 2 after the Cancel button and 0 when the dialog was closed with Escape or
// its close box.
int FOLMacColorPicker::runModal()
{
    if (!m_blInitDialog) {
        buildLayout();
        m_blInitDialog = true;
    }
    setWindowTitle(m_szColorPickerTitle);
    // While the dialog is open the gallery's library kind is the textures'.
    m_savedThumbOpenMode = nThumbOpenMode;
    // The old mode has to be saved before a page opens, because the texture page sets
    // nThumbOpenMode again; closePanel puts the saved value back.
    nThumbOpenMode = 2;
    iResult = 0;
    // Lets closePanel do its work again when the same dialog is run a second time.
    m_closing = false;
    switch (m_dlgPickerData.m_BrushType) {
    case 1: onTypeOfBG(kSolidPage); break;
    case 3:
    case 4: onTypeOfBG(kGradientPage); break;
    case 2: onTypeOfBG(kTexturePage); break;
    default: break;
    }
    exec();
    return iResult;
}

void FOLMacColorPicker::activateWell(ColorWell* well)
{
    m_activeWell = well;
    // Without the blocker, setCurrentColor would emit currentColorChanged, and the colour just
    // loaded would be written back as though the user had edited it.
    const QSignalBlocker quiet(solidColorPanel);
    solidColorPanel->setCurrentColor(well->color());
    showComponents(well->color());
}

void FOLMacColorPicker::showComponents(const QColor& color)
{
    const float c[3] = {color.redF(), color.greenF(), color.blueF()};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker quiet(m_steppers[i]);
        m_fields[i]->setText(QString::number(component255(c[i])));
        m_steppers[i]->setValue(component255(c[i]));
    }
}

void FOLMacColorPicker::showGradientPreview()
{
    const int item = m_CmbTypeOfGradient->currentIndex();
    solidGradPreviewView->gradPopDownSelection(item < 0 ? 0 : item);
    solidGradPreviewView->updatecolor(m_dlgPickerData.m_StartColor, m_dlgPickerData.m_EndColor, 0);
}

// Solid and gradient change the record as soon as the page opens: the brush type is set and the
// texture file name cleared. The texture page changes neither; the brush type becomes 2 only when
// OnThumbClicked records a picture, so applying from that page without a choice keeps the earlier
// fill.
void FOLMacColorPicker::onTypeOfBG(int page)
{
    if (!m_blInitDialog) {
        buildLayout();
        m_blInitDialog = true;
    }
    ClrPicker& r = m_dlgPickerData;
    for (int p : {kSolidPage, kGradientPage, kTexturePage})
        pageButton(p)->setState(p == page ? 1 : 0);
    if (page == kSolidPage) {
        solidGradFlag = 1;
        m_pages->setCurrentIndex(0);
        hiddenColorWell->setColor(r.m_StartColor);
        solidView->show();
        gradientView->hide();
        r.m_fileName.clear();
        r.m_BrushType = 1;
        m_CmbTypeOfGradient->setCurrentIndex(-1);
        solidGradPreviewView->updatecolor(r.m_StartColor, r.m_EndColor, 1);
        activateWell(hiddenColorWell);
    } else if (page == kGradientPage) {
        solidGradFlag = 0;
        m_pages->setCurrentIndex(0);
        gradColor1->setColor(r.m_StartColor);
        gradColor2->setColor(r.m_EndColor);
        solidView->hide();
        gradientView->show();
        r.m_fileName.clear();
        // Linear modes 0 to 3 equal the list positions, but the last two are crossed: mode 5 is
        // item 4, From Corners, and mode 4 is item 5, From Center. OnSelchangeCmbOptions holds the
        // same mapping in reverse, so both must change together.
        if (r.m_linearFillMode >= 0 && r.m_linearFillMode <= 3) {
            m_CmbTypeOfGradient->setCurrentIndex(r.m_linearFillMode);
            r.m_BrushType = 4;
        } else if (r.m_linearFillMode == 5) {
            m_CmbTypeOfGradient->setCurrentIndex(4);
            r.m_bToCenter = 1;
            r.m_BrushType = 3;
        } else {
            m_CmbTypeOfGradient->setCurrentIndex(5);
            r.m_BrushType = 3;
        }
        showGradientPreview();
        activateWell(gradColor1);
    } else if (page == kTexturePage) {
        m_pages->setCurrentIndex(1);
        listTextures();
    }
}

// Stores the RGB form in the given slot, which is a field of the record, and refreshes the number
// fields. The result tells the caller whether the preview needs redrawing.
bool FOLMacColorPicker::takeColor(QColor& slot, const QColor& color)
{
    // A colour that has no RGB form is ignored.
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return false;
    slot = rgb;
    showComponents(rgb);
    return true;
}

void FOLMacColorPicker::solidColorUpdate(const QColor& color)
{
    if (takeColor(m_dlgPickerData.m_StartColor, color))
        solidGradPreviewView->updatecolor(m_dlgPickerData.m_StartColor, m_dlgPickerData.m_EndColor, 1);
}

void FOLMacColorPicker::gradColor1Update(const QColor& color)
{
    if (takeColor(m_dlgPickerData.m_StartColor, color))
        showGradientPreview();
}

void FOLMacColorPicker::gradColor2Update(const QColor& color)
{
    if (takeColor(m_dlgPickerData.m_EndColor, color))
        showGradientPreview();
}

// Carries a typed or stepped component into the active well, the colour panel, the record and the
// preview. The value is clamped first, so 300 counts as 255 and gives 1.0.
void FOLMacColorPicker::componentEdited(int component, int value)
{
    const float v = float(qBound(0, value, 255)) / 255.0f;
    {
        const QSignalBlocker quiet(m_steppers[component]);
        m_steppers[component]->setValue(int(v * 255.0f));
    }
    ColorWell* well = m_activeWell;
    // The active well must belong to the page that is open: hiddenColorWell with solidGradFlag 1,
    // a gradient well with 0. Otherwise the edit is dropped.
    if (!well || (well == hiddenColorWell) != (solidGradFlag == 1))
        return;
    QColor c = well->color().toRgb();
    const float now[3] = {c.redF(), c.greenF(), c.blueF()};
    if (now[component] == v)
        return;
    if (component == 0)
        c.setRedF(v);
    else if (component == 1)
        c.setGreenF(v);
    else
        c.setBlueF(v);
    well->setColor(c);
    {
        // Blocked so that the panel does not send the colour back through currentColorChanged; the
        // well and the record are updated here directly.
        const QSignalBlocker quiet(solidColorPanel);
        solidColorPanel->setCurrentColor(c);
    }
    if (well == gradColor2)
        m_dlgPickerData.m_EndColor = c;
    else
        m_dlgPickerData.m_StartColor = c;
    if (solidGradFlag)
        solidGradPreviewView->updatecolor(c, m_dlgPickerData.m_EndColor, 1);
    else
        showGradientPreview();
}

// Does nothing while the record is solid or a texture. Item 2 gives type 4 with linear mode 2,
// item 4 gives type 3 with linear mode 5 and m_bToCenter 1, and item 5 gives type 3 with linear
// mode 4 and m_bToCenter 0.
void FOLMacColorPicker::OnSelchangeCmbOptions(int item)
{
    ClrPicker& r = m_dlgPickerData;
    if (r.m_BrushType == 1 || r.m_BrushType == 2)
        return;
    if (item < 0)
        item = 0;
    if (item <= 3) {
        r.m_BrushType = 4;
        r.m_linearFillMode = item;
    } else if (item == 4) {
        r.m_BrushType = 3;
        r.m_bToCenter = 1;
        r.m_linearFillMode = 5;
    } else {
        r.m_BrushType = 3;
        r.m_bToCenter = 0;
        r.m_linearFillMode = 4;
    }
    m_CmbTypeOfGradient->setCurrentIndex(item);
    showGradientPreview();
}

void FOLMacColorPicker::listTextures()
{
    // The texture categories, the one shown last selected.
    TextureCategoryView->set_nThumbMode(kTextureDrawer);
    TextureCategoryView->populateDrawerFromSerialize();
    int index = 0;
    if (CApplicationContext* c = context()) {
        const QVariant last = c->getPrefrenceInfo("PrevDrawerForTexture");
        index = last.isValid() ? last.toInt() : 0;
    }
    TextureCategoryView->setSelectedByIndex(index);
    OnSelchangeLstcategory();
}

void FOLMacColorPicker::OnSelchangeLstcategory()
{
    const int index = TextureCategoryView->selectedItemIndex();
    if (index < 0)
        return;
    nThumbOpenMode = kTextureKind;
    CCategoryInfoGrp* group = FOLLibraryKinds::categoryGroup(kTextureKind);
    std::shared_ptr<CCategoryInfo> category =
        group ? group->getCatInfoFromName(TextureCategoryView->selectedItemText()) : nullptr;
    // A name the set no longer holds keeps the folder shown, with the list's own extensions.
    QString folder = szPathName;
    QString filter;
    if (category) {
        folder = category->m_szPath;
        // Dropping the first two characters turns a pattern such as *.jpg into the bare extension
        // jpg, the form setExtensions is given. "All format" is passed on as *.*, which
        // PopulateThumbnails replaces with its full list of extensions.
        filter = category->m_szFilter == QLatin1String("All format") ? QStringLiteral("*.*") : category->m_szFilter.mid(2);
    }
    if (group) {
        group->setLastSelIdx(index);
        group->setLastSelFile(folder);
    }
    PopulateThumbnails(folder, filter);
}

void FOLMacColorPicker::PopulateThumbnails(const QString& folder, const QString& filter)
{
    szPathName = folder;
    m_ListCtrl->clear();
    // "*.*" is every picture kind the library takes; an empty filter keeps the list's own.
    m_ListCtrl->setExtensions(filter == QLatin1String("*.*") ? QStringLiteral("jpg bmp tif tiff tga tlb gif png lmc qvz")
                                                              : filter,
                              false);
    nListCount = 0;
    if (!folder.isEmpty()) {
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            nListCount += m_ListCtrl->isAllowed(name) ? 1 : 0;
    }
    // The count decides whether the folder is shown: with no accepted file the list gets an empty
    // folder name instead.
    m_ListCtrl->setFolder(nListCount > 0 ? folder : QString(), false, 0);
}

// A negative index is ignored. Otherwise brush type and file name are set together, so the record
// becomes a texture fill with the path of the clicked picture; its colours are left alone.
void FOLMacColorPicker::OnThumbClicked(int index, const QString& path)
{
    if (index < 0)
        return;
    ClrPicker& r = m_dlgPickerData;
    r.m_BrushType = 2;
    r.m_fileName = path;
    m_szFileName = path;
    r.m_bToCenter = 0;
    r.m_nStretch = 0;
}

// Stores the record as the last-used fill for its object type. Types above 2 have no row in
// kPrevious and are skipped; FOLChoosePlainColor uses 4, so picking a single colour never alters
// the last-used fill.
void FOLMacColorPicker::SetPreviousSettings()
{
    if (m_nObjectType > 2)
        return;
    const FillKeys& keys = kPrevious[m_nObjectType];
    const ClrPicker& r = m_dlgPickerData;
    switch (FOLFillTypeOf(r)) {
    case 0:
        putInt(keys.mode, 0);
        FOLSetPreferenceColor(keys.solid, r.m_StartColor);
        break;
    case 1:
        putInt(keys.mode, 1);
        putInt(keys.gradientType, FOLGradientFillMode(r));
        FOLSetPreferenceColor(keys.start, r.m_StartColor);
        FOLSetPreferenceColor(keys.end, r.m_EndColor);
        break;
    case 2:
        // The background row has no texture key, so for a background texture neither the mode nor
        // the name is written.
        if (!keys.texture)
            break;
        putInt(keys.mode, 2);
        if (m_nObjectType == 1 || !r.m_fileName.isEmpty())
            putText(keys.texture, r.m_fileName);
        break;
    }
}

// The last-used values are put in place before writeAppSettings is called. A failed save is
// reported but does not stop the choice: the result is still 1 and the dialog closes.
void FOLMacColorPicker::applyButtonclick()
{
    SetPreviousSettings();
    if (FOLController* controller = FOLController::sharedController()) {
        if (!controller->appInfo().writeAppSettings(controller->getApplicationPath()))
            FOLMac_Edtr_Alert::runError(this, QStringLiteral("IDS_SETTINGS_SAVE_FAILED"));
    }
    iResult = 1;
    closePanel();
    done(QDialog::Accepted);
}

// Sets 2 so that the caller can tell the button from a plain close, which leaves iResult at the 0
// that runModal set.
void FOLMacColorPicker::cancelButtonClick()
{
    iResult = 2;
    closePanel();
    done(QDialog::Rejected);
}

void FOLMacColorPicker::reject()
{
    // Escape and the close box answer "closed": the caller applies nothing.
    closePanel();
    QDialog::reject();
}

void FOLMacColorPicker::closeEvent(QCloseEvent* event)
{
    // QDialog::closeEvent may itself call reject, which calls closePanel again; m_closing makes
    // the second call do nothing.
    closePanel();
    QDialog::closeEvent(event);
}

// Does its work once per runModal, whichever way the dialog ends. Clearing m_activeWell makes the
// colour panel's handler return at once, and restoring the library kind a single time keeps a
// second call from overwriting a value set since.
void FOLMacColorPicker::closePanel()
{
    if (m_closing)
        return;
    m_closing = true;
    m_activeWell = nullptr;
    nThumbOpenMode = m_savedThumbOpenMode;
}

void FOLMacColorPicker::setDefaultButtonClick()
{
    const int answer = FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_SaveDefault")),
                                              {QStringLiteral("Yes"), QStringLiteral("No")});
    // The answer is the index in the button list, so 0 is Yes; any other result changes nothing.
    if (answer != 0)
        return;
    const ClrPicker& r = m_dlgPickerData;
    // Slots 1 to 10 store one colour preference and leave the fill defaults alone; m_iDefaultColor
    // 0 means no slot and goes on to the fill settings.
    if (m_iDefaultColor >= 1 && m_iDefaultColor <= 10) {
        FOLSetPreferenceColor(kDefaultColorKeys[m_iDefaultColor - 1], r.m_StartColor);
        return;
    }
    if (m_nObjectType <= 2) {
        const FillKeys& keys = kDefaults[m_nObjectType];
        const ProfileKeys& profile = kProfile[m_nObjectType];
        const int type = FOLFillTypeOf(r);
        if (type == 0) {
            writeProfileFillType(profile, 0);
            putInt(keys.mode, 0);
            FOLSetPreferenceColor(keys.solid, r.m_StartColor);
        }
        // The profile's start colour is written for each fill type, even a texture, while the end
        // colour follows only for a gradient.
        writeProfileColor(profile, "Start", r.m_StartColor);
        if (type == 1) {
            writeProfileFillType(profile, 1);
            writeProfileColor(profile, "End", r.m_EndColor);
            putInt(keys.mode, 1);
            putInt(keys.gradientType, FOLGradientFillMode(r));
            FOLSetPreferenceColor(keys.start, r.m_StartColor);
            FOLSetPreferenceColor(keys.end, r.m_EndColor);
        }
        if (type == 2 && keys.texture) {
            putInt(keys.mode, 2);
            putText(keys.texture, r.m_fileName);
        }
    }
    // Only the page background's default is the last background fill.
    if (m_nObjectType != 0)
        return;
    if (FOLController* controller = FOLController::sharedController()) {
        // Copies the record's fields as they stand, so a background texture, which has no key in
        // kDefaults, has its file name kept here.
        CLastBgInfo& bg = controller->appInfo().getLastBgInfo();
        bg.m_nBrushType = r.m_BrushType;
        bg.m_nStretchmode = r.m_nStretch;
        bg.m_nToCenter = r.m_bToCenter;
        bg.m_szTextureFile = r.m_fileName;
        bg.m_GradientInfo.m_EndColor = r.m_EndColor;
        bg.m_GradientInfo.m_StartColor = r.m_StartColor;
        bg.m_GradientInfo.m_nLinearMode = r.m_linearFillMode;
    }
}

// Offers only the solid page and returns no colour unless the choice was applied. The options must
// be set before runModal, because building the layout reads m_blHide and the brush type picks the
// opening page.
std::optional<QColor> FOLChoosePlainColor(const char* titleKey, int defaultSlot, const QColor& start)
{
    FOLMacColorPicker picker;
    picker.m_nObjectType = 4;
    picker.m_blHide = 1;
    picker.m_iDefaultColor = defaultSlot;
    picker.m_dlgPickerData.m_BrushType = 1;
    picker.m_dlgPickerData.m_linearFillMode = 0;
    picker.m_dlgPickerData.m_StartColor = start.toRgb();
    picker.m_szColorPickerTitle = FOLPanelText(titleKey);
    if (picker.runModal() != 1)
        return std::nullopt;
    return picker.m_dlgPickerData.m_StartColor.toRgb();
}
