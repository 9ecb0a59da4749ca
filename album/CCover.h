#pragma once
#include "CAccessories.h"
#include "CDisplaySides.h"
#include "CRefImages.h"

#include <QStringList>

#include <memory>
#include <vector>

using CDisplaySidesList = std::vector<std::shared_ptr<CDisplaySides>>;
using CDisplayRectList = std::vector<std::shared_ptr<CDisplayRect>>;
using CAccessoriesCategoryList = std::vector<std::shared_ptr<CAccessoriesCategory>>;

// A comma list ("Page_Quantity", "Price", "Tax_Name", …) is one text whose entries are
// separated by ",". An entry that itself holds a comma is written with the comma
// escaped as "\," (and a backslash as "\\"), so it comes back as one entry; texts
// without escapes read exactly as plain splitting would read them. No blanks are
// trimmed; an empty or null text gives an empty list.
QStringList FOLSplitCommaList(const QString& text);
QString FOLJoinCommaList(const QStringList& list);

// One page size of a configuration; parallel to the cover at the same position.
class CPage {
public:
    int getIndex() const { return m_nIndex; }
    void setIndex(const QString& numberText);
    float getPageWidth() const { return m_fPageWidth; }
    void setPageWidth(const QString& numberText);
    float getPageHeight() const { return m_fPageHeight; }
    void setPageHeight(const QString& numberText);
    int getUnit() const { return m_nUnit; }
    void setUnit(const QString& numberText);
    int getDPI() const { return m_nDPI; }
    void setDPI(const QString& numberText);
    // Both lists hold the given records themselves (shared, not copied).
    const CDisplayRectList& getDisplayRects() const { return m_listDisplayRect; }
    void setDisplayRects(CDisplayRectList list) { m_listDisplayRect = std::move(list); }
    const CDisplaySidesList& getDisplaySides() const { return m_listDisplaySides; }
    void setDisplaySides(CDisplaySidesList list) { m_listDisplaySides = std::move(list); }
    std::shared_ptr<CDisplaySides> getDisplaySideOfAlignment(int alignment) const;

    void retriveData(const CPage& source);

private:
    int m_nIndex = 0;
    float m_fPageWidth = 0;
    float m_fPageHeight = 0;
    int m_nUnit = 0;
    int m_nDPI = 0;
    CDisplayRectList m_listDisplayRect;
    CDisplaySidesList m_listDisplaySides;
};

// One cover variant of a configuration. The tier lists (page quantities, thickness,
// bleed, price, weight and the per-page values) hold one number text per page-count
// tier, in the order of the page quantities.
class CCover {
public:
    int getIndex() const { return m_nIndex; }
    void setIndex(const QString& numberText);
    float getPageWidth() const { return m_fcoverWidth; }  // without the spine
    void setPageWidth(const QString& numberText);
    float getPageHeight() const { return m_fcoverHeight; }
    void setPageHeight(const QString& numberText);
    int getUnit() const { return m_nunit; }
    void setUnit(const QString& numberText);
    int getDPI() const { return m_nDPI; }
    void setDPI(const QString& numberText);

    const QStringList& getPageQty() const { return m_listPageQty; }
    void setPageQty(const QStringList& list) { m_listPageQty = list; }
    const QStringList& getThickness() const { return m_fThicknessCover; }
    void setThickness(const QStringList& list) { m_fThicknessCover = list; }
    const QStringList& getBleedSize() const { return m_arrBleedSize; }
    void setBleedSize(const QStringList& list) { m_arrBleedSize = list; }
    QString getCurrency() const { return orEmpty(m_szCurrency); }
    void setCurrency(const QString& text);  // no text: kept
    const QStringList& getPrice() const { return m_listPrice; }
    void setPrice(const QStringList& list) { m_listPrice = list; }
    const QStringList& getTaxName() const { return m_listTaxName; }
    void setTaxName(const QStringList& list) { m_listTaxName = list; }
    const QStringList& getTaxAmt() const { return m_listTaxAmount; }
    void setTaxAmt(const QStringList& list) { m_listTaxAmount = list; }
    const QStringList& getPageWeight() const { return m_listWeight; }
    void setWeight(const QStringList& list) { m_listWeight = list; }
    QString getWeightUnit() const { return orEmpty(m_WeightUnit); }
    void setWeightUnit(const QString& text) { m_WeightUnit = text; }  // no text: cleared
    const QStringList& getPagePrice() const { return m_listOfPagePrice; }
    void setPagePrice(const QStringList& list) { m_listOfPagePrice = list; }
    const QStringList& getPageThickness() const { return m_listOfPageThickness; }
    void setPageThickness(const QStringList& list) { m_listOfPageThickness = list; }
    const QStringList& getPerPageWeight() const { return m_listOfPageWeight; }
    void setPageWeight(const QStringList& list) { m_listOfPageWeight = list; }

    int getCoverType() const { return m_nCoverType; }  // 3, 4 and 5 are cameo covers
    void setCoverType(const QString& numberText);
    QString getCameoImage() const { return orEmpty(m_szCameoImage); }
    void setCameoImage(const QString& text) { m_szCameoImage = text; }  // no text: cleared

    // Cameo window margins in pixels at the cover's DPI.
    float getLeftMargin() const { return m_fMargin_Left; }
    void setLeftMargin(const QString& numberText);
    float getRightMargin() const { return m_fMargin_Right; }
    void setRightMargin(const QString& numberText);
    float getTopMargin() const { return m_fMargin_Top; }
    void setTopMargin(const QString& numberText);
    float getBottomMargin() const { return m_fMargin_Bottom; }
    void setBottomMargin(const QString& numberText);

    // Placement of the printed cover within the sheet, in the unit; no reader fills them.
    int getLeftPoint() const { return m_nLeftPoint; }
    void setLeftPoint(int value) { m_nLeftPoint = value; }
    int getTopPoint() const { return m_nTopPoint; }
    void setTopPoint(int value) { m_nTopPoint = value; }
    int getActWidth() const { return m_nActualWidth; }
    void setActWidth(int value) { m_nActualWidth = value; }
    int getActHeight() const { return m_nActualHeight; }
    void setActHeight(int value) { m_nActualHeight = value; }

    QString getRefImage() const { return orEmpty(m_szRefImage); }
    void setRefImage(const QString& text) { m_szRefImage = text.isNull() ? QStringLiteral("") : text; }
    // A copy; none clears the field.
    const CRefImages* getRefImages() const { return m_objCoverType.get(); }
    void setRefImages(const CRefImages* images);

    // Display rectangles and accessory categories are shared with whoever gave them;
    // display sides are copied one by one into the cover's own list.
    const CDisplayRectList& getDisplayRects() const { return m_listDisplayRects; }
    void setDisplayRects(CDisplayRectList list) { m_listDisplayRects = std::move(list); }
    const CDisplaySidesList& getDisplaySides() const { return m_listDisplaySides; }
    void setDisplaySides(const CDisplaySidesList& list);
    std::shared_ptr<CDisplaySides> getDisplaySideOfAlignment(int alignment) const;
    const CAccessoriesCategoryList& getListAccessoriesCategory() const { return m_listAccessoriesCategory; }
    void setListAccessoriesCategory(CAccessoriesCategoryList list) { m_listAccessoriesCategory = std::move(list); }

    // The chosen tier: an index into the tier lists.
    int getIndexOfPgQty() const { return m_nIndexOfPageQty; }
    void setIndexOfPgQty(int index) { m_nIndexOfPageQty = index; }

    QString getDesc() const { return m_strDecr; }
    void setDesc(const QString& text) { m_strDecr = text.isNull() ? QStringLiteral("") : text; }

    void retrieveData(const CCover& source);

private:
    static QString orEmpty(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

    int m_nIndex = 0;
    float m_fcoverWidth = 0;
    float m_fcoverHeight = 0;
    int m_nunit = 0;
    int m_nDPI = 0;
    QStringList m_listPageQty;
    QStringList m_fThicknessCover;
    QStringList m_arrBleedSize;
    QString m_szCurrency = QStringLiteral("");
    QStringList m_listPrice;
    QStringList m_listTaxName;
    QStringList m_listTaxAmount;
    QStringList m_listWeight;
    QString m_WeightUnit = QStringLiteral("");
    QStringList m_listOfPagePrice;
    QStringList m_listOfPageThickness;
    QStringList m_listOfPageWeight;
    int m_nCoverType = 0;
    QString m_szCameoImage = QStringLiteral("");
    float m_fMargin_Left = 0;
    float m_fMargin_Right = 0;
    float m_fMargin_Top = 0;
    float m_fMargin_Bottom = 0;
    int m_nLeftPoint = 0;
    int m_nTopPoint = 0;
    int m_nActualWidth = 0;
    int m_nActualHeight = 0;
    QString m_szRefImage = QStringLiteral("");
    std::unique_ptr<CRefImages> m_objCoverType;
    CDisplayRectList m_listDisplayRects;
    CDisplaySidesList m_listDisplaySides;
    CAccessoriesCategoryList m_listAccessoriesCategory;
    int m_nIndexOfPageQty = 0;
    QString m_strDecr;
};
