#pragma once
#include "CConfig.h"
#include "FOLDecimal.h"

#include <QString>

#include <memory>

// The product chosen for the current album: copies of one category, one configuration,
// one cover and its page size, the configured page count and the values derived from
// them (sizes, spine, bleed, prices, taxes, cameo margins, page limits). A second set of
// the four records, the backup set, holds a parent album's product while one is made.
//
// One instance serves the program (sharedInstance); tests make their own. Main thread
// only. Every derived getter answers a neutral value when the selection it needs
// (a configuration and the cover or page size) is missing, and every index into a tier
// or comma list is checked, an index outside the list giving the neutral value.
class CAlbumConfigData {
public:
    CAlbumConfigData();
    static CAlbumConfigData& sharedInstance();

    // Choice.
    void SetConfigObj(const CConfig* config);  // a copy; none clears it
    void SetBackupConfigObj(const CConfig* config);
    void SetIndexOfCoverType(int index) { m_nIndexCoverType = index; }
    int GetIndexOfCoverType() const { return m_nIndexCoverType; }
    void setSelectedCover();  // a copy of the configuration's cover at the chosen index
    void setSelectedPage();
    std::shared_ptr<CCover> getSelectedCoverObject();
    std::shared_ptr<CPage> getSelectedPageObject();
    void setSelectedCoverObj(const CCover* cover);  // a copy; none changes nothing
    void setSelectedPageObj(const CPage* page);
    void setBackupCoverObj(const CCover* cover);
    void setBackupPageObj(const CPage* page);
    void setSelectedProductCat(const ProductCategory* category);  // a copy; none: an empty one
    void setBackupProductCat(const ProductCategory* category);
    std::shared_ptr<CConfig> getSelectedConfigObj() const { return m_ObjConfig; }
    std::shared_ptr<CConfig> getBackUpConfigObj() const { return m_ObjBackupConfig; }
    std::shared_ptr<CCover> getBackupCoverObject() const { return m_pBackupSelectedCover; }
    std::shared_ptr<CPage> getBackupPageObject() const { return m_pBackupSelectedPage; }
    std::shared_ptr<ProductCategory> getSelectedProductCat() const { return m_pSelectedProductCat; }
    std::shared_ptr<ProductCategory> getBackupProductCat() const { return m_pBackupSelectedProductCat; }
    void SetNoOfPages(int pages) { m_iNoOfPages = pages; }
    int GetNoOfPages() const { return m_iNoOfPages; }
    void SetIndexOfPageQty(int index);  // on the selected cover
    int GetIndexOfPageQty() const;
    void SetAdditionalPages(int pages) { m_nAdditionalPage = pages; }
    int GetAdditionalPages() const { return m_nAdditionalPage; }

    // Derived values.
    int GetProductMode() const;         // -1 without category
    QString GetProductCategory() const; // "" without category
    QString GetProduct() const;         // null without configuration
    int getConfigIndex() const;         // -1 without configuration
    int GetAlbumReprestation() const;
    int GetCoverType() const;
    int GetProductType() const { return GetCoverType(); }
    float GetPageWidth() const;
    float GetPageHeight() const;
    int GetPageUnit() const;
    int GetPageDPI() const;
    float GetCoverHeight() const;
    int GetCoverUnit() const;
    int GetCoverDPI() const;
    // Cover width plus the spine for the page count, in the cover's unit.
    float GetCoverWidth(int pageCount) const;
    // The chosen tier's spine, grown or shrunk by the per-page spine for every page
    // above or below the configured count; never below 0.
    float GetSpinewidth(int pageCount) const;
    float GetBleedSize() const;
    // The price of the tier whose page count is the largest not above n (the first tier
    // below it), plus the tier's per-page price for every page above its count.
    FOLDecimal GetProductPrice(int pageCount) const;
    FOLDecimal GetTaxAmount() const;
    QString GetTaxName() const;
    QString GetCurrency() const;
    float GetCameoLeftMargin() const;
    float GetCameoTopMargin() const;
    float GetCameoRightMargin() const;
    float GetCameoBottomMargin() const;
    QString GetCameoImage() const;
    int GetLeftPoint() const;
    int GetTopPoint() const;
    int GetActualCoverWidth() const;
    int GetActualCoverHeight() const;
    int GetMinNoOfPages() const;
    int GetMaxNoOfPages() const;
    bool isAccessoriesAvailable() const;
    QString GetPageDimension() const;   // "30.00 x 20.00 mm"; null without selection
    QString GetCoverDimension() const;
    static QString GetProductModeFolderStr(int productMode);

private:
    const CCover* selectedCover() const;  // null without configuration or cover
    const CPage* selectedPage() const;
    int coverPixels(int value) const;

    int m_iNoOfPages = 0;
    int m_nIndexCoverType = 0;
    int m_nAdditionalPage = 0;
    std::shared_ptr<CConfig> m_ObjConfig;
    std::shared_ptr<CCover> m_pSelectedCover;
    std::shared_ptr<CPage> m_pSelectedPage;
    std::shared_ptr<ProductCategory> m_pSelectedProductCat;
    std::shared_ptr<CConfig> m_ObjBackupConfig;
    std::shared_ptr<CCover> m_pBackupSelectedCover;
    std::shared_ptr<CPage> m_pBackupSelectedPage;
    std::shared_ptr<ProductCategory> m_pBackupSelectedProductCat;
};
