#pragma once
#include "FOLPanelBase.h"

class QComboBox;
class QPlainTextEdit;
class QSpinBox;

// The text-block panel of the gallery palette: the text of the selected text blocks,
// typed straight into them, a new block from the first character typed when none is
// selected, family, style, size, alignment and colour. Every change of a block is one
// undoable edit per block; a new block is one undoable add; emptying blocks deletes them
// in one undoable step.
class NVXMultiLineTextController : public FOLEffectPanel {
    Q_OBJECT
public:
    // The panel puts itself into the host's layout (one is made when the host has none).
    explicit NVXMultiLineTextController(QWidget* host);

    enum Alignment { kLeft = 0, kRight = 1, kCentre = 2 };

    void setValue(CPaintObj* object) override;
    void setControls(bool enable);
    void setInitialValues() override;
    void EnableControls(bool enable);

    void applyText();
    void btnApplyClk(FOLDocument* document, FOLDocumentView* view, const std::vector<CPaintObj*>& list);
    void btnNewClk(FOLDocument* document, FOLDocumentView* view);
    void onBtnNewClk();
    void onSelchangeTextCmbFName();
    void onChangeFontStyle();
    void onChangeFontSizeClk(int size);
    void setAlignment(int alignment);
    void onApplyTextColorClk();

    QPlainTextEdit* otlMultiLineTextView() const { return m_otlMultiLineTextView; }
    FOLuBitmapButton* alignmentButton(int alignment) const { return m_align[alignment]; }
    FOLuBitmapButton* otlNewText() const { return otlNewTextBtn; }
    FOLuBitmapButton* otlFillText() const { return otlFillTextBtn; }
    QComboBox* familyMenu() const { return m_otlFontName; }
    QComboBox* styleMenu() const { return m_otlFontStyle; }
    TextField* fontSizeField() const { return m_otlEditFontSize; }
    QSpinBox* fontSizeStepper() const { return m_otlStepperFontSize; }
    float fontSize() const { return m_fFontSize; }
    bool createsNewBlock() const { return m_bShCrtNewObj; }

private:
    void showText(const QString& text);
    void showAlignment(int alignment);
    void showSize(float size);
    void fillStyles(const QString& family);

    QString m_strCurrentFontStyle = QStringLiteral("Regular");
    QString m_strCurrentFontName = QStringLiteral("Arial");
    float m_fFontSize = 24;
    QString m_strText = QStringLiteral("");
    bool m_bShCrtNewObj = false;

    QPlainTextEdit* m_otlMultiLineTextView = nullptr;
    TextField* m_otlEditFontSize = nullptr;
    QSpinBox* m_otlStepperFontSize = nullptr;
    QComboBox* m_otlFontName = nullptr;
    QComboBox* m_otlFontStyle = nullptr;
    FOLuBitmapButton* m_align[3] = {};
    FOLuBitmapButton* otlNewTextBtn = nullptr;
    FOLuBitmapButton* otlFillTextBtn = nullptr;
    bool m_showing = false;
};
