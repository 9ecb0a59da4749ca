#pragma once
#include "FOLPanelBase.h"

class CMAction;
class QComboBox;
class QPlainTextEdit;
class QSpinBox;

// The text-block panel of the gallery palette: the text of the selected text blocks,
// typed straight into them, a new block from the first character typed when none is
// selected, family, style, size, alignment and colour. Every change of a block is one
// undoable step for all selected blocks; a run of typing is one step (a new block and the
// text typed into it are one undoable add); emptying blocks deletes them in one undoable
// step.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An editing run: the keystrokes typed into the same blocks while the text view keeps
    // the keyboard make one undo step, the one its first keystroke recorded.
    void startTypingRun(CMAction* step, const std::vector<CPaintObj*>& blocks);
    void endTypingRun();
    bool continuesTypingRun(FOLDocumentView* view, const std::vector<CPaintObj*>& blocks) const;

    CMAction* m_typingStep = nullptr;  // not owned: compared with the canvas's newest action
    std::vector<CPaintObj*> m_typingBlocks;
};
