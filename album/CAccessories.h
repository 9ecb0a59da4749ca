/*
 * Holds the data of a cover's orderable accessories, with each group keeping its accessories
 * through shared pointers. Index, price and weight come in as text and are converted by their
 * setters, the price to a FOLDecimal and the weight to a float. The strings start out empty and no
 * setter stores a null one, so the getters return non-null strings.
 */
#pragma once
#include "FOLDecimal.h"

#include <QString>

#include <memory>
#include <vector>

// One orderable accessory of a cover.
class CAccessories {
public:
    int getAccIndex() const { return m_nIndex; }
    void setAccIndex(const QString& numberText);
    QString getAccDescription() const { return m_szDescription; }
    void setAccDescription(const QString& text);  // no text: kept
    QString getAccTooltip() const { return m_szToolTip; }
    void setAccTooltip(const QString& text);  // no text: empty
    QString getAccImage() const { return m_szImage; }
    void setAccImage(const QString& text);  // no text: empty
    FOLDecimal getAccPrice() const { return m_fPrice; }
    void setAccPrice(const QString& numberText) { m_fPrice = FOLDecimal::fromText(numberText); }
    float getAccWeight() const { return m_fWeight; }
    void setAccWeiht(const QString& numberText);
    int getISCoverWise() const { return m_blIsOnCover; }
    void setAccCoverWise(int coverWise) { m_blIsOnCover = coverWise; }

private:
    int m_nIndex = 0;
    QString m_szDescription = QStringLiteral("");
    QString m_szToolTip = QStringLiteral("");
    QString m_szImage = QStringLiteral("");
    FOLDecimal m_fPrice;
    float m_fWeight = 0;
    // Stays 1 until setAccCoverWise is called, which stores the int as given.
    int m_blIsOnCover = 1;
};

// A group of accessories of a cover.
class CAccessoriesCategory {
public:
    int getAccCatIndex() const { return m_nIndex; }
    void setAccCatIndex(const QString& numberText);
    QString getAccCatdescription() const { return m_szDescription; }
    void setAccCatdescription(const QString& text);  // no text: empty
    // Refers to the group's own vector, so a reference kept by a caller shows a list set later.
    const std::vector<std::shared_ptr<CAccessories>>& getAccCatListofAccessories() const { return m_listAccessories; }
    // Replaces the whole list rather than adding to it.
    void setAccCatListofAccessories(std::vector<std::shared_ptr<CAccessories>> list) { m_listAccessories = std::move(list); }

private:
    int m_nIndex = 0;
    QString m_szDescription = QStringLiteral("");
    std::vector<std::shared_ptr<CAccessories>> m_listAccessories;
};
