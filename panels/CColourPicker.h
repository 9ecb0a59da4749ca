#pragma once
#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QString>

// The shapes box's fill button: a push button that carries a copy of a fill (colours,
// brush type, gradient mode, texture and its flags) and the kind of object the fill is
// for. Its title is a string-table key naming the fill type ("Fill_BG1",
// "Fill_Gradient1", "Fill_Texture1"); the button shows that key's text.
class CColourPicker : public QPushButton {
    Q_OBJECT
public:
    explicit CColourPicker(QWidget* parent = nullptr);

    // The colour the selection mode addresses: 1 the text colour, otherwise the background.
    void setColour(const QColor& colour);
    QColor getColour() const;
    void setTextColour(const QColor& colour) { m_crColourText = colour; }
    QColor getTextColour() const { return m_crColourText; }
    void setBkColour(const QColor& colour) { m_crColourBk = colour; }
    QColor getBkColour() const { return m_crColourBk; }

    // The end of a colour choice: accepted (the colour becomes opaque white) or cancelled.
    void OnSelEndOK();
    void OnSelEndCancel() { m_bActive = false; }
    void OnSelChange() {}

    // A null text stores "".
    void setDefaultText(const QString& text) { m_strDefaultText = text.isNull() ? QString("") : text; }
    void setCustomText(const QString& text) { m_strCustomText = text.isNull() ? QString("") : text; }
    bool setBitmap(const QString&) { return true; }
    void updateButtonStatus() {}
    void setWindowSize() {}

    // The title is a key; the button shows its text.
    void setTitle(const QString& key);
    QString title() const { return m_title; }

    bool m_bActive = false;
    bool m_bTrackSelection = false;
    QColor m_crColourBk;
    QColor m_crColourText;
    int m_nSelectionMode = 2;
    QRect m_ArrowRect;
    QString m_strDefaultText = QStringLiteral("Automatic");
    QString m_strCustomText = QStringLiteral("More Colours...");
    QString m_strEffectText = QStringLiteral("Fill Effect...");
    QString m_strNoText = QStringLiteral("No Fill");
    bool m_boolOutside = false;
    bool m_changeStatus = true;
    bool m_blTransparentPage = false;
    bool m_noColor = false;
    int m_effectpage = 0;
    QColor m_StartColor;
    QColor m_EndColor;
    int m_BrushType = 1;
    int m_linearFillMode = 0;
    QString m_fileName;
    unsigned char m_bToCenter = 0;
    unsigned char m_nStretch = 0;
    int m_nThumbOpenMode = 0;
    int m_nTypeOfProject = 0;
    int m_nObjectType = 0;

private:
    QString m_title;
};
