#pragma once
#include <QColor>
#include <QString>

#include <optional>

// The catalogue records share these conventions (the product catalogue, the album
// file's product configuration and the chosen product build and copy them):
// - a null QString is "no text"; each text setter says whether no text keeps the old
//   value, clears the field (the getter then answers a null text) or empties it;
// - setters taking a "number text" store the text's leading number (FOLIntValue /
//   FOLFloatValue), a null text giving 0;
// - colours are values; std::nullopt is "no colour".

// The fill of a display band or rectangle.
class CConfigFillPattern {
public:
    int getFillPatternType() const { return m_nFillPatternType; }  // 1 colour, 3 image, 4 dashed line
    void setFillPatternType(const QString& numberText);
    QColor getFillPattSolid() const { return m_clrSolid; }
    void setFillPattSolid(const std::optional<QColor>& color);  // no colour: kept
    QColor getFillPattGradFirst() const { return m_clrGradientFirst; }
    void setFillPattGradFirst(const std::optional<QColor>& color);  // no colour: kept
    QColor getFillPattGradSec() const { return m_clrGradientSecond; }
    void setFillPattGradSec(const std::optional<QColor>& color);  // no colour: kept
    QString getFillPattFileName() const { return m_szFileName; }
    void setFillPattFileName(const QString& name);  // no text: empty
    int getFillPattGradType() const { return m_nGradientType; }
    void setFillPattGradType(const QString& numberText);
    int getFillPattopacity() const { return m_nOpacity; }
    void setFillPattopacity(const QString& numberText);

    // Fills this record from another; nothing when there is none.
    void retriveData(const CConfigFillPattern* source);

private:
    int m_nFillPatternType = 0;
    QColor m_clrSolid = QColor::fromRgbF(0, 0, 0, 1);
    QColor m_clrGradientFirst = QColor::fromRgbF(0, 0, 0, 1);
    QColor m_clrGradientSecond = QColor::fromRgbF(0, 0, 0, 1);
    QString m_szFileName = QStringLiteral("");
    int m_nGradientType = 0;
    int m_nOpacity = 0;
};

// The outline of a display band or rectangle.
class COutline {
public:
    int getOutlineType() const { return m_nOutlineType; }  // 2 short dashes, 3 long dashes
    void setOutlineType(const QString& numberText);
    std::optional<QColor> getOutlinecolor() const { return m_clrOutline; }
    void setOutlinecolor(const std::optional<QColor>& color);  // no colour: cleared
    int getOutlineThickness() const { return m_nThicknessInPixel; }
    void setOutlineThickness(const QString& numberText);
    int getOutlineOpacity() const { return m_nOpacity; }
    void setOutlineOpacity(const QString& numberText);

    // Fills this record from another; from none it becomes type, thickness and opacity
    // 0 without a colour.
    void retrieveData(const COutline* source);

private:
    int m_nOutlineType = 0;
    std::optional<QColor> m_clrOutline = QColor::fromRgbF(0, 0, 0, 1);
    int m_nThicknessInPixel = 0;
    int m_nOpacity = 0;
};
