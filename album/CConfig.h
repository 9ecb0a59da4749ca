/*
 * Holds the product catalogue in memory: categories, and products with their covers, pages and
 * parent indexes. Numeric fields take text in their setters, which convert it to int, while the
 * getters return the number. A product owns a private copy of its reference images but shares its
 * cover and page records with whoever supplied them.
 */
#pragma once
#include "CCover.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

using CCoverList = std::vector<std::shared_ptr<CCover>>;
using CPageList = std::vector<std::shared_ptr<CPage>>;

// One product category of the catalogue (photo books, gifts, posters, calendars …).
class ProductCategory {
public:
    int getProdCatProductMode() const { return m_nProductMode; }
    void setProdCatProductMode(const QString& numberText);
    QString getProdCatDescription() const { return m_szDescription; }
    void setProdCatDescription(const QString& text);  // no text: empty
    QString getProdCatImageName() const { return m_szImageName; }
    void setProdCatImageName(const QString& text);  // no text: empty

    void retriveData(const ProductCategory& source);

private:
    int m_nProductMode = 0;
    QString m_szDescription = QStringLiteral("");
    QString m_szImageName = QStringLiteral("");
};

// One orderable product: its covers and, position by position, their page sizes.
class CConfig {
public:
    int GetIndexConfig() const { return m_indexConfig; }
    void SetIndexConfig(const QString& numberText);
    QString GetDescription() const { return m_description; }
    // Null is kept as it comes, unlike in ProductCategory, so isEmpty() is the test that covers
    // both cases.
    void SetDescription(const QString& text) { m_description = text; }  // no text: cleared
    int GetAlbumReprestation() const { return m_nAlbumReprestation; }
    void SetAlbumReprestation(const QString& numberText);
    // A copy; none clears the field.
    const CRefImages* getrefImagelist() const { return m_objRefImages.get(); }
    // Replacing or clearing the images invalidates a pointer obtained earlier from
    // getrefImagelist.
    void setrefImagelist(const CRefImages* images);
    // The lists hold the given cover and page records themselves.
    const CCoverList& getListCover() const { return m_listCover; }
    void setListCover(CCoverList list) { m_listCover = std::move(list); }
    const CPageList& getListPage() const { return m_listPage; }
    void setListPage(CPageList list) { m_listPage = std::move(list); }
    const QStringList& getListParentCoverIndex() const { return m_listParentCoverIndex; }
    void setListParentCoverIndex(const QStringList& list) { m_listParentCoverIndex = list; }
    const QStringList& getListParentAlbumIndex() const { return m_listParentAlbumIndex; }
    void setListParentAlbumIndex(const QStringList& list) { m_listParentAlbumIndex = list; }
    bool getParentAlbumAvailable() const { return isParentAvailable; }
    // The flag is stored by itself: filling or emptying the parent lists does not change it.
    void SetParentAlbumAvailable(bool available) { isParentAvailable = available; }

    // The unique_ptr member rules out the implicit copy, so this is how one config takes over
    // another's contents. A new field has to be added there as well, or it is left behind.
    void retrieveData(const CConfig& source);

private:
    int m_indexConfig = 0;
    QString m_description = QStringLiteral("");
    int m_nAlbumReprestation = 0;
    // Null means that the product has no reference images.
    std::unique_ptr<CRefImages> m_objRefImages;
    CCoverList m_listCover;
    CPageList m_listPage;
    QStringList m_listParentCoverIndex;
    QStringList m_listParentAlbumIndex;
    bool isParentAvailable = false;
};
