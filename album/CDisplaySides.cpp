/*
 * Fills the side and rectangle records, each of which owns its fill and outline through a
 * unique_ptr. Their setters copy what they are given, so the caller keeps its object. The classes
 * differ when nothing is given: a side then has a null fill or outline, while a rectangle gets a
 * new one. Code that reads a side must therefore check for null.
 */
#include "CDisplaySides.h"

#include "FOLNumberText.h"

void CDisplaySides::setDispSidesUnit(const QString& numberText)
{
    m_nUnit = FOLIntValue(numberText);
}

void CDisplaySides::setDispSidesWidth(const QString& numberText)
{
    m_fSideWidth = FOLFloatValue(numberText);
}

CDisplaySides& CDisplaySides::setDispSidesWidthF(float width)
{
    m_fSideWidth = width;
    return *this;
}

void CDisplaySides::setDispSidesAlignment(const QString& numberText)
{
    m_nAlignment = FOLIntValue(numberText);
}

void CDisplaySides::setDispSidesTooltip(const QString& tooltip)
{
    if (!tooltip.isNull())
        m_szTooltip = tooltip;
}

void CDisplaySides::setDispSidesflagPrint(const QString& numberText)
{
    // Only the low byte is kept, as a signed value: 1 stays 1, while 256 becomes 0.
    m_blFlagPrint = static_cast<signed char>(FOLIntValue(numberText));
}

void CDisplaySides::setfillPattern(const CConfigFillPattern* fill)
{
    if (!fill) {
        m_objFillPattern.reset();
        return;
    }
    auto copy = std::make_unique<CConfigFillPattern>();
    copy->retriveData(fill);
    // The old fill is released only after the copy is made, so a side may be given its own fill.
    m_objFillPattern = std::move(copy);
}

void CDisplaySides::setOutline(const COutline* outline)
{
    if (!outline) {
        m_objOutline.reset();
        return;
    }
    auto copy = std::make_unique<COutline>();
    copy->retrieveData(outline);
    m_objOutline = std::move(copy);
}

void CDisplaySides::retriveData(const CDisplaySides& source)
{
    if (&source == this)
        return;
    m_nUnit = source.m_nUnit;
    m_fSideWidth = source.m_fSideWidth;
    m_nAlignment = source.m_nAlignment;
    setDispSidesTooltip(source.m_szTooltip);
    m_blFlagPrint = source.m_blFlagPrint;
    setfillPattern(source.getfillPattern());
    setOutline(source.getOutlin());
}

void CDisplayRect::setUnit(const QString& numberText)
{
    m_Unit = FOLIntValue(numberText);
}

void CDisplayRect::setTooltip(const QString& tooltip)
{
    m_szTooltip = tooltip.isNull() ? QStringLiteral("") : tooltip;
}

void CDisplayRect::setPrint(const QString& numberText)
{
    m_blPrint = FOLIntValue(numberText);
}

void CDisplayRect::setfillPattern(const CConfigFillPattern* fill)
{
    auto copy = std::make_unique<CConfigFillPattern>();
    // With a null fill this call does nothing, so the new record keeps its defaults: type 0,
    // opacity 0 and opaque black.
    copy->retriveData(fill);
    m_objFillPattern = std::move(copy);
}

void CDisplayRect::setOutline(const COutline* outline)
{
    auto copy = std::make_unique<COutline>();
    // A null outline is passed on deliberately: the copy then has zeros and no colour, not the
    // opaque black of a new COutline.
    copy->retrieveData(outline);
    m_objOutline = std::move(copy);
}

void CDisplayRect::retrieveData(const CDisplayRect* source)
{
    if (!source || source == this)
        return;
    m_Unit = source->m_Unit;
    m_RectDisplay = source->m_RectDisplay;
    // The flag is cut to its low byte and read as signed, so 0 and 1 pass unchanged but 255
    // arrives as -1.
    m_blPrint = static_cast<signed char>(source->m_blPrint & 0xFF);
    setTooltip(source->m_szTooltip);
    setfillPattern(source->getfillPattern());
    setOutline(source->getOutlin());
}
