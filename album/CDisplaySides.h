#pragma once
#include "CConfigFillPattern.h"
#include "FOLGeometry.h"

#include <memory>

// One band or mark that the catalogue gives a product's page or cover (safe-area bands,
// the fold of a spread, spine edges, the cameo overlay); its alignment code says which.
class CDisplaySides {
public:
    int getDispSidesUnit() const { return m_nUnit; }
    void setDispSidesUnit(const QString& numberText);
    float getDispSidesWidth() const { return m_fSideWidth; }
    void setDispSidesWidth(const QString& numberText);
    CDisplaySides& setDispSidesWidthF(float width);
    int getDispSidesAlignment() const { return m_nAlignment; }
    void setDispSidesAlignment(const QString& numberText);
    QString getDispSidesTooltip() const { return m_szTooltip; }
    void setDispSidesTooltip(const QString& tooltip);  // no text: kept
    signed char getDispSidesflagPrint() const { return m_blFlagPrint; }
    void setDispSidesflagPrint(const QString& numberText);
    // Copies: the side keeps its own fill and outline; none clears the field.
    const CConfigFillPattern* getfillPattern() const { return m_objFillPattern.get(); }
    void setfillPattern(const CConfigFillPattern* fill);
    const COutline* getOutlin() const { return m_objOutline.get(); }
    void setOutline(const COutline* outline);

    void retriveData(const CDisplaySides& source);

private:
    int m_nUnit = 0;
    float m_fSideWidth = 0;
    int m_nAlignment = 0;
    QString m_szTooltip = QStringLiteral("");
    signed char m_blFlagPrint = 1;
    std::unique_ptr<CConfigFillPattern> m_objFillPattern;
    std::unique_ptr<COutline> m_objOutline;
};

// One marked rectangle of a product's page or cover.
class CDisplayRect {
public:
    int getUnit() const { return m_Unit; }
    void setUnit(const QString& numberText);
    FOLRect getRect() const { return m_RectDisplay; }
    void SetRect(const FOLRect& rect) { m_RectDisplay = rect; }
    QString getTooltip() const { return m_szTooltip; }
    void setTooltip(const QString& tooltip);  // no text: empty
    int getetPrint() const { return m_blPrint; }
    void setPrint(const QString& numberText);
    void setPrint(int flag) { m_blPrint = flag; }
    // Always a fresh copy: no fill (outline) given yields a default one.
    const CConfigFillPattern* getfillPattern() const { return m_objFillPattern.get(); }
    void setfillPattern(const CConfigFillPattern* fill);
    const COutline* getOutlin() const { return m_objOutline.get(); }
    void setOutline(const COutline* outline);

    // Nothing when there is no source.
    void retrieveData(const CDisplayRect* source);

private:
    int m_Unit = 0;
    FOLRect m_RectDisplay;
    QString m_szTooltip = QStringLiteral("");
    int m_blPrint = 0;
    std::unique_ptr<CConfigFillPattern> m_objFillPattern;
    std::unique_ptr<COutline> m_objOutline;
};

// The first side in list order with the alignment; null when none matches.
template <typename List>
std::shared_ptr<CDisplaySides> FOLDisplaySideOfAlignment(const List& sides, int alignment)
{
    for (const auto& side : sides) {
        if (side && side->getDispSidesAlignment() == alignment)
            return side;
    }
    return nullptr;
}
