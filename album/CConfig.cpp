/*
 * Fills the catalogue records from number text or from another record of the same type. Copying a
 * config duplicates its reference images but shares its covers and pages.
 */
#include "CConfig.h"

#include "FOLNumberText.h"

void ProductCategory::setProdCatProductMode(const QString& numberText)
{
    m_nProductMode = FOLIntValue(numberText);
}

void ProductCategory::setProdCatDescription(const QString& text)
{
    // A null string is stored as an empty one, so the getter does not hand out null.
    m_szDescription = text.isNull() ? QStringLiteral("") : text;
}

void ProductCategory::setProdCatImageName(const QString& text)
{
    m_szImageName = text.isNull() ? QStringLiteral("") : text;
}

void ProductCategory::retriveData(const ProductCategory& source)
{
    m_nProductMode = source.m_nProductMode;
    setProdCatDescription(source.m_szDescription);
    setProdCatImageName(source.m_szImageName);
}

void CConfig::SetIndexConfig(const QString& numberText)
{
    m_indexConfig = FOLIntValue(numberText);
}

void CConfig::SetAlbumReprestation(const QString& numberText)
{
    m_nAlbumReprestation = FOLIntValue(numberText);
}

void CConfig::setrefImagelist(const CRefImages* images)
{
    if (!images) {
        m_objRefImages.reset();
        return;
    }
    // The copy is complete before the old object is released, so images may point at the one
    // already held here.
    auto copy = std::make_unique<CRefImages>();
    copy->retriveData(*images);
    m_objRefImages = std::move(copy);
}

void CConfig::retrieveData(const CConfig& source)
{
    if (&source == this)
        return;
    m_indexConfig = source.m_indexConfig;
    SetDescription(source.m_description);
    m_nAlbumReprestation = source.m_nAlbumReprestation;
    setrefImagelist(source.getrefImagelist());
    // These lists copy shared pointers, so a cover changed through one config changes in the other
    // too.
    m_listCover = source.m_listCover;
    m_listPage = source.m_listPage;
    isParentAvailable = source.isParentAvailable;
    m_listParentAlbumIndex = source.m_listParentAlbumIndex;
    m_listParentCoverIndex = source.m_listParentCoverIndex;
}
