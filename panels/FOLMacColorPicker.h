#pragma once
#include <QColor>
#include <QDialog>
#include <QString>
#include <QWidget>

#include <optional>

class ColorWell;
class CuFolderListBox;
class FOLThumbListCtrl;
class FOLuBitmapButton;
class QColorDialog;
class QComboBox;
class QSpinBox;
class QStackedWidget;
class TextField;

// The fill or colour the dialog answers.
struct ClrPicker {
    QColor m_StartColor = QColor::fromRgbF(1, 1, 1, 1);
    QColor m_EndColor = QColor::fromRgbF(1, 0, 0, 1);
    int m_linearFillMode = 0;   // 0 vertical … 3 backward diagonal, 4 from the centre, 5 from the corners
    int m_BrushType = 1;        // 1 solid, 2 texture, 3 centre or corner gradient, 4 linear gradient
    QString m_fileName;         // the texture picture; empty for solid and gradient fills
    unsigned char m_bToCenter = 0;
    unsigned char m_nStretch = 0;
    char m_blColorPallate = 0;
};

// The record's gradient as the page model's fill mode (9001 … 9006), and back.
int FOLGradientFillMode(const ClrPicker& record);
void FOLSetGradientFillMode(ClrPicker& record, int gradientFillMode);
// The record's kind of fill: 0 solid, 1 gradient, 2 texture.
int FOLFillTypeOf(const ClrPicker& record);

class CFillPattern;
class CPaintObj;
// The record opened on an object's own fill: a solid colour (red when it has none), a
// gradient of modes 9001 to 9006 with its colours (red and `noEnd` when missing; other
// modes leave a solid record), or a texture with its file.
void FOLFillRecordFromPattern(ClrPicker& record, const CFillPattern* pattern, const QColor& noEnd);
// A shape, line or text takes the record's fill (brush mode 9022, no tile size). A
// texture record without a picture changes nothing and answers false.
bool FOLApplyFillRecord(CPaintObj& object, const ClrPicker& record);
// The fill button's title for a record's brush type, or for an object's fill type.
const char* FOLFillTitleForBrush(int brushType);
const char* FOLFillTitleForFillType(int fillType);

// Draws the solid colour or the gradient the dialog shows.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);
    void updatecolor(const QColor& color1, const QColor& color2, unsigned char solid);
    void gradPopDownSelection(int item) { selection = item; update(); }
    // The preview drawn into a rectangle of a painter (what the view shows).
    void drawPreview(QPainter& painter, const QRectF& r) const;

    unsigned char flag = 1;
    QColor colorOfPanelGrad1 = Qt::white;
    QColor colorOfPanelGrad2 = Qt::black;
    QColor colorOfPanelSolid = Qt::white;
    int selection = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The modal fill and colour dialog: a solid colour, a two-colour gradient of six kinds,
// or a texture picture of the lab's texture library. The caller fills the record and the
// fields below, runs it, and applies the record when iResult is 1.
class FOLMacColorPicker : public QDialog {
    Q_OBJECT
public:
    explicit FOLMacColorPicker(QWidget* parent = nullptr);
    ~FOLMacColorPicker() override;

    // Shows the dialog modally; answers iResult.
    int runModal();
    // Back to the initial record (white, red, solid).
    void reset();

    ClrPicker m_dlgPickerData;
    QString m_szColorPickerTitle;
    unsigned m_nObjectType = 0;  // 0 page background, 1 text, 2 shapes, 4 a plain colour
    int m_blHide = 0;            // 0 every page, 1 solid only, 2 solid and gradient
    int m_iDefaultColor = 0;     // the effect colour Set default stores (1 … 10); 0 for fills
    int iResult = 0;             // 0 closed by the close box, 1 accepted, 2 cancelled
    unsigned char solidGradFlag = 1;

    // The pages and controls (reached by the tests).
    void onTypeOfBG(int page);
    void solidColorUpdate(const QColor& color);
    void gradColor1Update(const QColor& color);
    void gradColor2Update(const QColor& color);
    void componentEdited(int component, int value);  // 0 red, 1 green, 2 blue
    void OnSelchangeCmbOptions(int item);
    void OnThumbClicked(int index, const QString& path);
    // The category chosen in the texture page's list: its textures are listed.
    void OnSelchangeLstcategory();
    void applyButtonclick();
    void cancelButtonClick();
    void setDefaultButtonClick();
    void SetPreviousSettings();

    QColorDialog* colorPanel() const { return solidColorPanel; }
    ColorWell* solidWell() const { return hiddenColorWell; }
    ColorWell* gradientWell(int n) const { return n == 1 ? gradColor1 : gradColor2; }
    QComboBox* gradientList() const { return m_CmbTypeOfGradient; }
    FOLThumbListCtrl* textureList() const { return m_ListCtrl; }
    CuFolderListBox* textureCategories() const { return TextureCategoryView; }
    FOLuBitmapButton* pageButton(int page) const;
    QStackedWidget* pages() const { return m_pages; }
    TextField* componentField(int component) const;
    PreviewView* preview() const { return solidGradPreviewView; }
    QString texturePath() const { return szPathName; }
    int textureCount() const { return nListCount; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildLayout();
    void activateWell(ColorWell* well);
    void showComponents(const QColor& color);
    // The colour of a well becomes the record's colour and the fields show it.
    bool takeColor(QColor& slot, const QColor& color);
    void showGradientPreview();
    void PopulateThumbnails(const QString& folder, const QString& filter);
    void listTextures();
    void closePanel();

    FOLuBitmapButton* solidButton = nullptr;
    FOLuBitmapButton* gradientButton = nullptr;
    FOLuBitmapButton* textureButton = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* grad2ColorView = nullptr;
    QWidget* solidView = nullptr;
    QWidget* gradientView = nullptr;
    ColorWell* hiddenColorWell = nullptr;
    ColorWell* gradColor1 = nullptr;
    ColorWell* gradColor2 = nullptr;
    ColorWell* m_activeWell = nullptr;
    QComboBox* m_CmbTypeOfGradient = nullptr;
    TextField* m_fields[3] = {};
    QSpinBox* m_steppers[3] = {};
    PreviewView* solidGradPreviewView = nullptr;
    QColorDialog* solidColorPanel = nullptr;
    CuFolderListBox* TextureCategoryView = nullptr;
    QWidget* TextureThumbNailView = nullptr;
    FOLThumbListCtrl* m_ListCtrl = nullptr;
    QString szPathName;
    QString m_szFileName;
    int nListCount = 0;
    int m_savedThumbOpenMode = 0;
    bool m_blInitDialog = false;
    bool m_closing = false;
};

// The dialog for one plain colour (outlines, glows, shadows): the chosen colour, or none
// when the dialog was not accepted. `defaultSlot` is what its Set default button stores.
std::optional<QColor> FOLChoosePlainColor(const char* titleKey, int defaultSlot, const QColor& start);
