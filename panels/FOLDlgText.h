#pragma once
#include "FOLPanelBase.h"

class CPaintText;
class FOLMacColorPicker;
class QComboBox;
class QLineEdit;
class QSpinBox;

// The text panel of the gallery palette: the text of the selected single-line texts, new
// texts and new lines, family, style and size, and their outline, shadow, rotation,
// shadow direction, colours and fill. Every change of the existing texts is one undoable
// step for them all; a new text or line is one undoable add.
class FOLDlgText : public FOLEffectPanel {
    Q_OBJECT
public:
    // The panel puts itself into the host's layout (one is made when the host has none).
    explicit FOLDlgText(QWidget* host);

    enum { kOutline = 665, kShadowDepth = 666, kRotation = 632, kFillCode = 671 };

    void setValue(CPaintObj* object) override;
    void setControls(bool enable);
    void setInitialValues() override;
    void enableControls(bool enable) override;

    // Text and font.
    void onSelchangeTextCmbFName();
    void onSelchangeTextCmbFStyle();
    void onSpinFontSizeClk(int size);
    void applyText();
    void btnApplyClk(FOLDocument* document, FOLDocumentView* view, const std::vector<CPaintObj*>& list);
    void btnNewClk(FOLDocument* document, FOLDocumentView* view);
    void btnNewLineClk();
    void newTextObject(FOLDocumentView* view, const std::vector<CPaintObj*>& list, int caret);

    // Effects and fill.
    void commonFunctionForSliders(int code);
    void pressShadowButtons(int tag);
    void setShadowDirection(int code);
    void btnOutlineClrClk();
    void btnShadowClrClk();
    void doClickFillText();
    bool onSelEndOk(int code, const FOLMacColorPicker& picker);
    void resetAll();

    QLineEdit* otlEditText() const { return m_editText; }
    FOLuBitmapButton* otlApplyText() const { return otlApplyTextBtn; }
    FOLuBitmapButton* otlNewText() const { return otlNewTextBtn; }
    FOLuBitmapButton* otlFillColor() const { return otlFillColorBtn; }
    FOLuBitmapButton* newLineButton() const { return otlNewLine; }
    FOLuBitmapButton* padButton(int tag) const { return m_pad[tag - 1]; }
    FOLuBitmapButton* resetButton() const { return otlReset; }
    FOLButton* outlineColorButton() const { return m_btnOutLineColor; }
    FOLButton* shadowColorButton() const { return m_btnShadowColor; }
    FOLButton* fillSwatch() const { return m_btnFillColor; }
    QComboBox* familyMenu() const { return m_FontName; }
    QComboBox* styleMenu() const { return m_FontStyle; }
    TextField* fontSizeField() const { return m_editFontSize; }
    QSpinBox* fontSizeStepper() const { return m_stepperFontSize; }
    FOLValueChannel* valueChannel(int code) const;
    QString currentFontName() const { return m_szCurrntFontName; }
    float fontSize() const { return m_nFontSize; }

private:
    void fillStyles(const QString& family);
    void selectFamily(const QString& family);
    void refocus();
    void setButtonsForText(bool enable);
    int padTagOf(int code) const;
    // The fill swatch shows the fill of the text, or the one a new text gets.
    void showFill(const CPaintText* text);

    QString m_strFontStyle;
    float m_nFontSize = 72;
    QString m_szText = QStringLiteral("");
    QString m_szCurrntFontName = QStringLiteral("Arial");
    bool m_blNextLineText = false;
    QColor m_StartColor;

    QLineEdit* m_editText = nullptr;
    TextField* m_editFontSize = nullptr;
    QSpinBox* m_stepperFontSize = nullptr;
    QComboBox* m_FontName = nullptr;
    QComboBox* m_FontStyle = nullptr;
    FOLButton* m_btnOutLineColor = nullptr;
    FOLButton* m_btnShadowColor = nullptr;
    FOLButton* m_btnFillColor = nullptr;
    FOLuBitmapButton* otlReset = nullptr;
    FOLuBitmapButton* m_pad[9] = {};
    FOLuBitmapButton* otlNewTextBtn = nullptr;
    FOLuBitmapButton* otlApplyTextBtn = nullptr;
    FOLuBitmapButton* otlFillColorBtn = nullptr;
    FOLuBitmapButton* otlNewLine = nullptr;
    FOLValueChannel* m_values[3] = {};
    bool m_filling = false;
};

// The font families of the menus, sorted without regard to case. "Arial", which the page
// files name, is offered where the font configuration stands in for it.
QStringList FOLFontFamilies();
// The styles of a family, each once, its regular style (upright, of normal weight and
// width) first, then lighter before bolder and upright before italic; a family the
// database only knows through a substitute gives the substitute's styles.
QStringList FOLFontStyles(const QString& family);
