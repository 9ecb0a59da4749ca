/*
 * Converts comma lists to and from text and fills page and cover records field by field. Numbers
 * arrive as texts and are stored without a range check. Nested records are held in two ways:
 * rectangles and accessory categories are shared pointers, so an edit shows in each holder, while
 * a cover keeps its own copies of its display sides and reference images. A page shares its
 * display sides too. Copying one page or cover into another follows the same split.
 */
#include "CCover.h"

#include "FOLNumberText.h"

QStringList FOLSplitCommaList(const QString& text)
{
    QStringList list;
    if (text.isEmpty())
        return list;
    QString entry;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only a backslash before a comma or another backslash is an escape; ++i then steps over
        // the escaped character so that it cannot act as a separator. Other backslashes, including
        // one at the very end, stay in the entry as they are.
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u',' || text[i + 1] == u'\\')) {
            entry += text[++i];
        } else if (c == u',') {
            list.append(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    // No comma follows the last entry, so it is added here. Empty entries count: "1,,3" gives
    // three entries and "5," gives two, which keeps positions in step between lists.
    list.append(entry);
    return list;
}

QString FOLJoinCommaList(const QStringList& list)
{
    QStringList escaped;
    escaped.reserve(list.size());
    for (QString entry : list) {
        // Backslashes must be doubled before commas are escaped. In the other order "a,b" would
        // become "a\,b" and then "a\\,b", which splits into "a\" and "b".
        entry.replace(u'\\', QStringLiteral("\\\\"));
        entry.replace(u',', QStringLiteral("\\,"));
        escaped.append(entry);
    }
    return escaped.join(u',');
}

void CPage::setIndex(const QString& numberText)
{
    m_nIndex = FOLIntValue(numberText);
}

void CPage::setPageWidth(const QString& numberText)
{
    m_fPageWidth = FOLFloatValue(numberText);
}

void CPage::setPageHeight(const QString& numberText)
{
    m_fPageHeight = FOLFloatValue(numberText);
}

void CPage::setUnit(const QString& numberText)
{
    m_nUnit = FOLIntValue(numberText);
}

void CPage::setDPI(const QString& numberText)
{
    m_nDPI = FOLIntValue(numberText);
}

std::shared_ptr<CDisplaySides> CPage::getDisplaySideOfAlignment(int alignment) const
{
    return FOLDisplaySideOfAlignment(m_listDisplaySides, alignment);
}

void CPage::retriveData(const CPage& source)
{
    if (&source == this)
        return;
    m_nIndex = source.m_nIndex;
    m_fPageWidth = source.m_fPageWidth;
    m_fPageHeight = source.m_fPageHeight;
    m_nUnit = source.m_nUnit;
    m_nDPI = source.m_nDPI;
    // Copies only the pointers, so both pages refer to the same rectangles and sides afterwards.
    m_listDisplayRect = source.m_listDisplayRect;
    m_listDisplaySides = source.m_listDisplaySides;
}

void CCover::setIndex(const QString& numberText)
{
    m_nIndex = FOLIntValue(numberText);
}

void CCover::setPageWidth(const QString& numberText)
{
    m_fcoverWidth = FOLFloatValue(numberText);
}

void CCover::setPageHeight(const QString& numberText)
{
    m_fcoverHeight = FOLFloatValue(numberText);
}

void CCover::setUnit(const QString& numberText)
{
    m_nunit = FOLIntValue(numberText);
}

void CCover::setDPI(const QString& numberText)
{
    m_nDPI = FOLIntValue(numberText);
}

void CCover::setCurrency(const QString& text)
{
    if (!text.isNull())
        m_szCurrency = text;
}

void CCover::setCoverType(const QString& numberText)
{
    m_nCoverType = FOLIntValue(numberText);
}

void CCover::setLeftMargin(const QString& numberText)
{
    m_fMargin_Left = FOLFloatValue(numberText);
}

void CCover::setRightMargin(const QString& numberText)
{
    m_fMargin_Right = FOLFloatValue(numberText);
}

void CCover::setTopMargin(const QString& numberText)
{
    m_fMargin_Top = FOLFloatValue(numberText);
}

void CCover::setBottomMargin(const QString& numberText)
{
    m_fMargin_Bottom = FOLFloatValue(numberText);
}

void CCover::setRefImages(const CRefImages* images)
{
    if (!images) {
        m_objCoverType.reset();
        return;
    }
    // The copy is finished before the old images are released, so passing the cover's own
    // getRefImages() works.
    auto copy = std::make_unique<CRefImages>();
    copy->retriveData(*images);
    m_objCoverType = std::move(copy);
}

void CCover::setDisplaySides(const CDisplaySidesList& list)
{
    CDisplaySidesList copies;
    copies.reserve(list.size());
    for (const auto& side : list) {
        // Null entries are dropped, so a later side can end up at a lower position than in the
        // given list.
        if (!side)
            continue;
        auto copy = std::make_shared<CDisplaySides>();
        copy->retriveData(*side);
        copies.push_back(std::move(copy));
    }
    // The own list is replaced last because the argument may be that very list.
    m_listDisplaySides = std::move(copies);
}

std::shared_ptr<CDisplaySides> CCover::getDisplaySideOfAlignment(int alignment) const
{
    // Hands out the stored record, not a copy, so changing it changes the cover.
    return FOLDisplaySideOfAlignment(m_listDisplaySides, alignment);
}

// Copies field by field, since the unique_ptr member rules out plain assignment. Lists of texts
// are copied by value, and the reference images and display sides go through their setters to get
// records of their own.
void CCover::retrieveData(const CCover& source)
{
    if (&source == this)
        return;
    m_nIndex = source.m_nIndex;
    m_fcoverWidth = source.m_fcoverWidth;
    m_fcoverHeight = source.m_fcoverHeight;
    m_nunit = source.m_nunit;
    m_nDPI = source.m_nDPI;
    m_listPageQty = source.m_listPageQty;
    m_fThicknessCover = source.m_fThicknessCover;
    m_arrBleedSize = source.m_arrBleedSize;
    setCurrency(source.m_szCurrency);
    m_listPrice = source.m_listPrice;
    m_listTaxName = source.m_listTaxName;
    m_listTaxAmount = source.m_listTaxAmount;
    m_listWeight = source.m_listWeight;
    setWeightUnit(source.m_WeightUnit);
    m_listOfPagePrice = source.m_listOfPagePrice;
    m_listOfPageThickness = source.m_listOfPageThickness;
    m_listOfPageWeight = source.m_listOfPageWeight;
    m_nCoverType = source.m_nCoverType;
    setCameoImage(source.m_szCameoImage);
    m_fMargin_Left = source.m_fMargin_Left;
    m_fMargin_Right = source.m_fMargin_Right;
    m_fMargin_Top = source.m_fMargin_Top;
    m_fMargin_Bottom = source.m_fMargin_Bottom;
    m_nLeftPoint = source.m_nLeftPoint;
    m_nTopPoint = source.m_nTopPoint;
    m_nActualWidth = source.m_nActualWidth;
    m_nActualHeight = source.m_nActualHeight;
    setRefImage(source.m_szRefImage);
    setRefImages(source.getRefImages());
    // Rectangles, and the accessory categories below, stay shared with the source, unlike the
    // display sides.
    m_listDisplayRects = source.m_listDisplayRects;
    setDisplaySides(source.m_listDisplaySides);
    m_listAccessoriesCategory = source.m_listAccessoriesCategory;
    m_nIndexOfPageQty = source.m_nIndexOfPageQty;
}
