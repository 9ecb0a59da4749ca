/*
 * Keeps copies of the chosen configuration, cover, page size and category, and works out sizes,
 * spine, price and page limits from them on request. SetConfigObj comes first; setSelectedCover
 * and setSelectedPage then copy the records at the cover index out of that configuration. The
 * cover and page getters read those copies through selectedCover and selectedPage, which answer
 * null while no configuration is set. Tier values are stored as text in parallel lists, so they
 * are parsed when asked for and an entry's position ties price, thickness and page count together.
 */
#include "CAlbumConfigData.h"

#include "FOLNumberText.h"
#include "FOLUnits.h"

#include <algorithm>

namespace {

// The record classes spell their copy method in two ways. The requires test picks the spelling
// that Record has at compile time, and the other branch is discarded, so one helper serves both
// kinds.
template <typename Record>
std::shared_ptr<Record> copyOf(const Record& source)
{
    auto copy = std::make_shared<Record>();
    if constexpr (requires { copy->retrieveData(source); })
        copy->retrieveData(source);
    else
        copy->retriveData(source);
    return copy;
}

// Entry index of a number-text list, or nullptr when the index is outside it.
const QString* entryAt(const QStringList& list, int index)
{
    // The result points into the list itself, so it holds only while that list lives and is not
    // changed.
    if (index < 0 || index >= list.size())
        return nullptr;
    return &list[index];
}

float floatAt(const QStringList& list, int index)
{
    const QString* entry = entryAt(list, index);
    return entry ? FOLFloatValue(*entry) : 0.0f;
}

// The entry for the tier, falling back to the first entry when the tier is outside the
// list; 0 for an empty list.
float floatAtOrFirst(const QStringList& list, int index)
{
    // With entries "3", "5", tier 1 gives 5, while tier 7 or -1 gives 3. An empty list fails both
    // lookups and ends at 0 through floatAt.
    return entryAt(list, index) ? floatAt(list, index) : floatAt(list, 0);
}

QString dimensionText(float width, float height, int unit)
{
    // The order must follow the unit numbers, since the unit is used directly as the index.
    static const char* const kUnits[] = {" pixels", " inches", " mm", " cms"};
    QString text = QString::fromStdString(FOLFormatReal(width, 2) + " x " + FOLFormatReal(height, 2));
    // A unit outside 0 to 3 leaves the bare numbers, for example "30.00 x 20.00", instead of
    // reading past the array.
    if (unit >= 0 && unit < 4)
        text += QLatin1String(kUnits[unit]);
    return text;
}

} // namespace

CAlbumConfigData::CAlbumConfigData() = default;

CAlbumConfigData& CAlbumConfigData::sharedInstance()
{
    // Built on the first call and kept until the program ends, so references to it stay valid
    // between calls.
    static CAlbumConfigData instance;
    return instance;
}

void CAlbumConfigData::SetConfigObj(const CConfig* config)
{
    // Only the configuration changes here. Cover and page copies taken from an earlier one stay,
    // so call setSelectedCover and setSelectedPage after switching.
    m_ObjConfig = config ? copyOf(*config) : nullptr;
}

void CAlbumConfigData::SetBackupConfigObj(const CConfig* config)
{
    m_ObjBackupConfig = config ? copyOf(*config) : nullptr;
}

// Takes a fresh copy, so a tier set on the previous copy by SetIndexOfPageQty is dropped with it.
// An index outside the list or a null entry leaves the earlier selection as it was.
void CAlbumConfigData::setSelectedCover()
{
    if (!m_ObjConfig)
        return;
    const auto& covers = m_ObjConfig->getListCover();
    if (m_nIndexCoverType < 0 || m_nIndexCoverType >= static_cast<int>(covers.size()) || !covers[m_nIndexCoverType])
        return;
    m_pSelectedCover = copyOf(*covers[m_nIndexCoverType]);
}

// Uses the cover index for the page list too: page sizes and covers are paired by position, so
// cover 2 goes with page size 2.
void CAlbumConfigData::setSelectedPage()
{
    if (!m_ObjConfig)
        return;
    const auto& pages = m_ObjConfig->getListPage();
    if (m_nIndexCoverType < 0 || m_nIndexCoverType >= static_cast<int>(pages.size()) || !pages[m_nIndexCoverType])
        return;
    m_pSelectedPage = copyOf(*pages[m_nIndexCoverType]);
}

std::shared_ptr<CCover> CAlbumConfigData::getSelectedCoverObject()
{
    // Selects only when nothing is selected yet. A changed index or configuration does not renew
    // an existing copy; that takes a call to setSelectedCover. The caller shares the object, so
    // its edits show in the getters.
    if (!m_pSelectedCover)
        setSelectedCover();
    return m_pSelectedCover;
}

std::shared_ptr<CPage> CAlbumConfigData::getSelectedPageObject()
{
    if (!m_pSelectedPage)
        setSelectedPage();
    return m_pSelectedPage;
}

// Works without a configuration, but the cover getters stay neutral until one is set, because
// selectedCover tests for it.
void CAlbumConfigData::setSelectedCoverObj(const CCover* cover)
{
    if (cover)
        m_pSelectedCover = copyOf(*cover);
}

void CAlbumConfigData::setSelectedPageObj(const CPage* page)
{
    if (page)
        m_pSelectedPage = copyOf(*page);
}

void CAlbumConfigData::setBackupCoverObj(const CCover* cover)
{
    if (cover)
        m_pBackupSelectedCover = copyOf(*cover);
}

void CAlbumConfigData::setBackupPageObj(const CPage* page)
{
    if (page)
        m_pBackupSelectedPage = copyOf(*page);
}

void CAlbumConfigData::setSelectedProductCat(const ProductCategory* category)
{
    // After a null argument a category object exists, so GetProductMode answers that object's own
    // mode and not -1.
    m_pSelectedProductCat = category ? copyOf(*category) : std::make_shared<ProductCategory>();
}

void CAlbumConfigData::setBackupProductCat(const ProductCategory* category)
{
    m_pBackupSelectedProductCat = category ? copyOf(*category) : std::make_shared<ProductCategory>();
}

void CAlbumConfigData::SetIndexOfPageQty(int index)
{
    // Written to the copy held here. The tier then steers GetSpinewidth and GetBleedSize, whereas
    // GetProductPrice finds its tier from the page count.
    if (m_ObjConfig && m_pSelectedCover)
        m_pSelectedCover->setIndexOfPgQty(index);
}

int CAlbumConfigData::GetIndexOfPageQty() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getIndexOfPgQty() : 0;
}

// Gate for the cover getters: clearing the configuration silences them even though the cover copy
// is still held.
const CCover* CAlbumConfigData::selectedCover() const
{
    return m_ObjConfig ? m_pSelectedCover.get() : nullptr;
}

const CPage* CAlbumConfigData::selectedPage() const
{
    return m_ObjConfig ? m_pSelectedPage.get() : nullptr;
}

int CAlbumConfigData::GetProductMode() const
{
    return m_pSelectedProductCat ? m_pSelectedProductCat->getProdCatProductMode() : -1;
}

QString CAlbumConfigData::GetProductCategory() const
{
    // Without a category the string is empty but not null, unlike GetProduct, so a test with
    // isNull tells them apart.
    return m_pSelectedProductCat ? m_pSelectedProductCat->getProdCatDescription() : QStringLiteral("");
}

QString CAlbumConfigData::GetProduct() const
{
    return m_ObjConfig ? m_ObjConfig->GetDescription() : QString();
}

int CAlbumConfigData::getConfigIndex() const
{
    return m_ObjConfig ? m_ObjConfig->GetIndexConfig() : -1;
}

int CAlbumConfigData::GetAlbumReprestation() const
{
    return m_ObjConfig ? m_ObjConfig->GetAlbumReprestation() : 0;
}

int CAlbumConfigData::GetCoverType() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getCoverType() : 0;
}

float CAlbumConfigData::GetPageWidth() const
{
    const CPage* page = selectedPage();
    return page ? page->getPageWidth() : 0;
}

float CAlbumConfigData::GetPageHeight() const
{
    const CPage* page = selectedPage();
    return page ? page->getPageHeight() : 0;
}

int CAlbumConfigData::GetPageUnit() const
{
    const CPage* page = selectedPage();
    return page ? page->getUnit() : 0;
}

int CAlbumConfigData::GetPageDPI() const
{
    const CPage* page = selectedPage();
    return page ? page->getDPI() : 0;
}

float CAlbumConfigData::GetCoverHeight() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getPageHeight() : 0;
}

int CAlbumConfigData::GetCoverUnit() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getUnit() : 0;
}

int CAlbumConfigData::GetCoverDPI() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getDPI() : 0;
}

float CAlbumConfigData::GetCoverWidth(int pageCount) const
{
    const CCover* cover = selectedCover();
    // The plain sum requires the thickness entries to be in the same unit as the cover width.
    return cover ? cover->getPageWidth() + GetSpinewidth(pageCount) : 0;
}

float CAlbumConfigData::GetSpinewidth(int pageCount) const
{
    const CCover* cover = selectedCover();
    if (!cover)
        return 0;
    const QStringList& thickness = cover->getThickness();
    // Per-page growth applies only if there is one page thickness for each page tier. Two empty
    // lists also match; the per-page part is then 0 and the base alone counts.
    if (cover->getPageThickness().size() == cover->getPageQty().size()) {
        const int tier = cover->getIndexOfPgQty();
        const float base = floatAtOrFirst(thickness, tier);
        // A count of 0 asks for the base spine; without this exit the configured pages would be
        // subtracted from it.
        if (pageCount == 0)
            return std::max(0.0f, base);
        const float perPage = floatAtOrFirst(cover->getPageThickness(), tier);
        // Widened before subtracting so that extreme counts can't overflow int. With 20 configured
        // pages, base 1.5 and 0.1 per page, 24 pages give 1.5 + 4 * 0.1 = 1.9, and 4 pages give
        // -0.1, which is raised to 0.
        const float pages = static_cast<float>(static_cast<long long>(pageCount) - m_iNoOfPages);
        return std::max(0.0f, base + pages * perPage);
    }
    // A single thickness holds for every page count. Several without matching page thicknesses
    // can't be assigned, so the result is 0.
    if (thickness.size() == 1)
        return std::max(0.0f, floatAt(thickness, 0));
    return 0;
}

float CAlbumConfigData::GetBleedSize() const
{
    const CCover* cover = selectedCover();
    return cover ? floatAtOrFirst(cover->getBleedSize(), cover->getIndexOfPgQty()) : 0;
}

FOLDecimal CAlbumConfigData::GetProductPrice(int pageCount) const
{
    const CCover* cover = selectedCover();
    if (!cover || cover->getPageQty().isEmpty())
        return FOLDecimal();
    const QStringList& tiers = cover->getPageQty();
    int tier = 0;
    // Stops at the first tier above the count, so the tiers must ascend. With tiers 20, 40, 60, a
    // count of 45 stops at 40 with 5 extra pages; a count of 10 stays on tier 20.
    while (tier + 1 < tiers.size() && FOLIntValue(tiers[tier + 1]) <= pageCount)
        ++tier;
    const int tierPages = FOLIntValue(tiers[tier]);
    const QString* price = entryAt(cover->getPrice(), tier);
    const QString* perPage = entryAt(cover->getPagePrice(), tier);
    const FOLDecimal base = price ? FOLDecimal::fromText(*price) : FOLDecimal();
    const long long extra = static_cast<long long>(pageCount) - tierPages;
    // At or below the tier's count nothing is deducted: 10 pages on tier 20 cost the full tier
    // price.
    if (extra < 1)
        return base;
    return base + (perPage ? FOLDecimal::fromText(*perPage) : FOLDecimal()) * extra;
}

FOLDecimal CAlbumConfigData::GetTaxAmount() const
{
    const CCover* cover = selectedCover();
    if (!cover || cover->getTaxAmt().isEmpty())
        return FOLDecimal();
    // Only the first tax entry counts, as in GetTaxName, so amount and name belong together.
    return FOLDecimal::fromText(cover->getTaxAmt().first());
}

QString CAlbumConfigData::GetTaxName() const
{
    const CCover* cover = selectedCover();
    if (!cover || cover->getTaxName().isEmpty())
        return QStringLiteral("");
    return cover->getTaxName().first();
}

QString CAlbumConfigData::GetCurrency() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getCurrency() : QString();
}

float CAlbumConfigData::GetCameoLeftMargin() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getLeftMargin() : 0;
}

float CAlbumConfigData::GetCameoTopMargin() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getTopMargin() : 0;
}

float CAlbumConfigData::GetCameoRightMargin() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getRightMargin() : 0;
}

float CAlbumConfigData::GetCameoBottomMargin() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getBottomMargin() : 0;
}

QString CAlbumConfigData::GetCameoImage() const
{
    const CCover* cover = selectedCover();
    return cover ? cover->getCameoImage() : QString();
}

int CAlbumConfigData::coverPixels(int value) const
{
    const CCover* cover = selectedCover();
    if (!cover)
        return 0;
    // Converts from the cover's unit at its own DPI; the cast then cuts the fraction instead of
    // rounding.
    return static_cast<int>(convert_Units(cover->getUnit(), PAGE_UNIT_PIXELS, static_cast<float>(value),
                                          static_cast<float>(cover->getDPI()), true));
}

int CAlbumConfigData::GetLeftPoint() const
{
    const CCover* cover = selectedCover();
    return cover ? coverPixels(cover->getLeftPoint()) : 0;
}

int CAlbumConfigData::GetTopPoint() const
{
    const CCover* cover = selectedCover();
    return cover ? coverPixels(cover->getTopPoint()) : 0;
}

int CAlbumConfigData::GetActualCoverWidth() const
{
    const CCover* cover = selectedCover();
    return cover ? coverPixels(cover->getActWidth()) : 0;
}

int CAlbumConfigData::GetActualCoverHeight() const
{
    const CCover* cover = selectedCover();
    return cover ? coverPixels(cover->getActHeight()) : 0;
}

int CAlbumConfigData::GetMinNoOfPages() const
{
    const CCover* cover = selectedCover();
    int running = 0;
    if (cover) {
        for (const QString& tier : cover->getPageQty()) {
            const int pages = FOLIntValue(tier);
            // 0 also means that nothing has been read yet, so a leading tier of 0 gives way to the
            // next one. Tiers 40, 20, 60 give 20, and an empty list gives 0.
            if (running == 0 || pages < running)
                running = pages;
        }
    }
    return running;
}

int CAlbumConfigData::GetMaxNoOfPages() const
{
    const CCover* cover = selectedCover();
    int running = 0;
    if (cover) {
        for (const QString& tier : cover->getPageQty()) {
            const int pages = FOLIntValue(tier);
            if (running == 0 || pages > running)
                running = pages;
        }
    }
    return running;
}

bool CAlbumConfigData::isAccessoriesAvailable() const
{
    const CCover* cover = selectedCover();
    return cover && !cover->getListAccessoriesCategory().empty();
}

QString CAlbumConfigData::GetPageDimension() const
{
    const CPage* page = selectedPage();
    return page ? dimensionText(page->getPageWidth(), page->getPageHeight(), page->getUnit()) : QString();
}

QString CAlbumConfigData::GetCoverDimension() const
{
    const CCover* cover = selectedCover();
    // Shows the cover width without the spine; GetCoverWidth is the one that adds it.
    return cover ? dimensionText(cover->getPageWidth(), cover->getPageHeight(), cover->getUnit()) : QString();
}

QString CAlbumConfigData::GetProductModeFolderStr(int productMode)
{
    switch (productMode) {
    case 2: return QStringLiteral("Photo Print");
    case 3: return QStringLiteral("Calender");
    case 5: return QStringLiteral("User Defined");
    case 6: return QStringLiteral("Greetings");
    case 7: return QStringLiteral("Parent_Album");
    case 8: return QStringLiteral("Print Media");
    // Modes 1 and 4 land here too, as does the -1 that GetProductMode gives without a category.
    default: return QStringLiteral("Photobook");
    }
}
