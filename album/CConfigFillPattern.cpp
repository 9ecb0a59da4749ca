/*
 * Stores fill and outline settings, taking numbers as texts that pass through FOLIntValue without
 * a range check. The two classes treat a missing colour differently: a fill keeps the colour it
 * has, while an outline drops its own. Each can be filled from another record of its kind, which
 * is how display sides and rectangles get copies of their own.
 */
#include "CConfigFillPattern.h"

#include "FOLNumberText.h"

void CConfigFillPattern::setFillPatternType(const QString& numberText)
{
    m_nFillPatternType = FOLIntValue(numberText);
}

void CConfigFillPattern::setFillPattSolid(const std::optional<QColor>& color)
{
    if (color)
        m_clrSolid = *color;
}

void CConfigFillPattern::setFillPattGradFirst(const std::optional<QColor>& color)
{
    if (color)
        m_clrGradientFirst = *color;
}

void CConfigFillPattern::setFillPattGradSec(const std::optional<QColor>& color)
{
    if (color)
        m_clrGradientSecond = *color;
}

void CConfigFillPattern::setFillPattFileName(const QString& name)
{
    m_szFileName = name.isNull() ? QStringLiteral("") : name;
}

void CConfigFillPattern::setFillPattGradType(const QString& numberText)
{
    m_nGradientType = FOLIntValue(numberText);
}

void CConfigFillPattern::setFillPattopacity(const QString& numberText)
{
    m_nOpacity = FOLIntValue(numberText);
}

void CConfigFillPattern::retriveData(const CConfigFillPattern* source)
{
    if (!source || source == this)
        return;
    // The numbers make a round trip through text, so 3 becomes "3" and then 3 again. The source's
    // colour getters return plain QColor values, so the setters' case of keeping the old colour
    // does not arise here.
    setFillPatternType(QString::number(source->getFillPatternType()));
    setFillPattFileName(source->getFillPattFileName());
    setFillPattGradType(QString::number(source->getFillPattGradType()));
    setFillPattopacity(QString::number(source->getFillPattopacity()));
    setFillPattSolid(source->getFillPattSolid());
    setFillPattGradFirst(source->getFillPattGradFirst());
    setFillPattGradSec(source->getFillPattGradSec());
}

void COutline::setOutlineType(const QString& numberText)
{
    m_nOutlineType = FOLIntValue(numberText);
}

void COutline::setOutlinecolor(const std::optional<QColor>& color)
{
    m_clrOutline = color;
}

void COutline::setOutlineThickness(const QString& numberText)
{
    m_nThicknessInPixel = FOLIntValue(numberText);
}

void COutline::setOutlineOpacity(const QString& numberText)
{
    m_nOpacity = FOLIntValue(numberText);
}

void COutline::retrieveData(const COutline* source)
{
    if (source == this)
        return;
    if (!source) {
        // Copying from no outline reads zeros and no colour.
        *this = COutline();
        // A default COutline starts with opaque black, so the assignment alone would leave a
        // colour behind.
        m_clrOutline.reset();
        return;
    }
    m_nOutlineType = source->m_nOutlineType;
    m_nThicknessInPixel = source->m_nThicknessInPixel;
    m_nOpacity = source->m_nOpacity;
    setOutlinecolor(source->getOutlinecolor());
}
