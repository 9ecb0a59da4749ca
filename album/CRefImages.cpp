/*
 * Copies the texts through their setters. Tooltip and normal image start non-null and refuse null,
 * so a copy always replaces them, while a null description is carried over as null.
 */
#include "CRefImages.h"

void CRefImages::setRefTolltip(const QString& text)
{
    if (!text.isNull())
        m_szTooltip = text;
}

void CRefImages::setRefNormalImage(const QString& text)
{
    if (!text.isNull())
        m_szNormalImage = text;
}

void CRefImages::retriveData(const CRefImages& source)
{
    setRefdescription(source.getRefdescription());
    setRefTolltip(source.getRefTolltip());
    setRefNormalImage(source.getRefNormalImage());
    setRefMouseOverImage(source.getRefMouseOverImage());
    setRefMouseclickImage(source.getRefMouseclickImage());
}
