/*
 * Setters that turn the text given for an accessory or its group into stored numbers and strings,
 * with a null string handled apart from an empty one.
 */
#include "CAccessories.h"

#include "FOLNumberText.h"

void CAccessories::setAccIndex(const QString& numberText)
{
    m_nIndex = FOLIntValue(numberText);
}

void CAccessories::setAccDescription(const QString& text)
{
    // An empty string that is not null still replaces the description.
    if (!text.isNull())
        m_szDescription = text;
}

void CAccessories::setAccTooltip(const QString& text)
{
    m_szToolTip = text.isNull() ? QStringLiteral("") : text;
}

void CAccessories::setAccImage(const QString& text)
{
    m_szImage = text.isNull() ? QStringLiteral("") : text;
}

void CAccessories::setAccWeiht(const QString& numberText)
{
    m_fWeight = FOLFloatValue(numberText);
}

void CAccessoriesCategory::setAccCatIndex(const QString& numberText)
{
    m_nIndex = FOLIntValue(numberText);
}

void CAccessoriesCategory::setAccCatdescription(const QString& text)
{
    m_szDescription = text.isNull() ? QStringLiteral("") : text;
}
