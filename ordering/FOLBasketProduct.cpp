/*
 * Turns the open album and the chosen catalogue product into a basket line, and works out what a
 * line and its accessories cost. FOLBasketLineForAlbum first has FOLAlbumTierFor split the album's
 * pages and fetch a price, then fills the line from the catalogue, the album, the caller's input
 * and the service's last values. The accessory list stays empty here. FOLChosenAccessory makes
 * single entries for it, and FOLBasketLineAmount later reads the stored price texts back to get a
 * total. Nothing is written to the basket file.
 */
#include "FOLBasketProduct.h"

#include "CAccessories.h"
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CCover.h"
#include "CRefImages.h"
#include "FOLOrderPrices.h"

#include <algorithm>

namespace {

constexpr int kUserDefinedMode = 5;

QString twoDecimals(float value)
{
    return QString::asprintf("%0.2f", static_cast<double>(value));
}

} // namespace

FOLAlbumTier FOLAlbumTierFor(CAlbumConfigData& chosen, int pageCount, bool userDefined, int albumPages)
{
    // The user's own size returns before the cover is looked at, so the price stays a default
    // FOLDecimal whatever the catalogue holds.
    if (userDefined)
        return {FOLDecimal(), albumPages, std::max(0, pageCount - albumPages)};
    const std::shared_ptr<CCover> cover = chosen.getSelectedCoverObject();
    const QStringList tiers = cover ? cover->getPageQty() : QStringList();
    // Without a cover or tiers there is nothing to price by: every page counts as additional.
    if (tiers.isEmpty())
        return {FOLDecimal(), 0, pageCount};
    // The largest tier not above the page count; the first one below every tier.
    int tierPages = FOLWholeNumberText(tiers.first()).toInt();
    // Each tier that fits replaces the one before, so the list must be ascending for the largest
    // to win. With tiers 20, 30 and 40, 34 pages give tier 30 and 4 additional pages; 10 pages
    // keep tier 20, and the negative difference becomes 0.
    for (const QString& t : tiers) {
        const int pages = FOLWholeNumberText(t).toInt();
        if (pages <= pageCount)
            tierPages = pages;
    }
    return {chosen.GetProductPrice(pageCount), tierPages, std::max(0, pageCount - tierPages)};
}

FOLBasketLine FOLBasketLineForAlbum(CAlbumConfigData& chosen, const CAlbumManager& album, const FOLNewBasketLine& input,
                                    const FOLOrderPrices& prices)
{
    // Separate from input.userDefinedSize: the mode decides which fields get fixed texts, while
    // the size flag only steers the tier split.
    const bool user = chosen.GetProductMode() == kUserDefinedMode;
    const std::shared_ptr<CCover> cover = chosen.getSelectedCoverObject();
    const std::shared_ptr<CPage> page = chosen.getSelectedPageObject();
    const int pageCount = album.getProjectSettings().noOfPages();
    const FOLAlbumTier tier = FOLAlbumTierFor(chosen, pageCount, input.userDefinedSize, album.getNoOfAlbumPages());
    const QString zero = QStringLiteral("0");
    const QString none = QStringLiteral("0.00");

    FOLBasketLine l;
    l.entryName = input.entryName;
    l.name = album.getProjectName();
    l.path = album.get_LBM_FilePath();
    l.category = chosen.GetProductCategory();
    l.product = chosen.GetProduct();
    l.productMode = QString::number(user ? kUserDefinedMode : chosen.GetProductMode());
    if (user) {
        // Drops the last 16 characters of the dimension text, or all of it when it is shorter.
        l.productType = l.product + album.getAlbumDimension().chopped(std::min<qsizetype>(16, album.getAlbumDimension().size()));
    } else {
        const CRefImages* images = cover ? cover->getRefImages() : nullptr;
        l.productType = images ? images->getRefdescription() : QString();
    }
    l.configIndex = QString::number(chosen.getConfigIndex());
    l.coverIndex = user ? zero : QString::number(cover ? cover->getIndex() : 0);
    l.pageIndex = user ? zero : QString::number(page ? page->getIndex() : 0);
    l.albumRepresentation = user ? zero : QString::number(chosen.GetAlbumReprestation());
    l.hasParentAlbum = album.hasParentAlbum();
    l.tax = user ? none : FOLMoneyText(chosen.GetTaxAmount());
    l.taxName = chosen.GetTaxName();
    l.unit = QString::number(user ? album.getAlbumUnit() : chosen.GetPageUnit());
    l.dpi = user ? QStringLiteral("300") : QString::number(chosen.GetPageDPI());
    l.additionalPages = user ? zero : QString::number(tier.additionalPages);
    l.totalPages = QString::number(user ? album.getNoOfAlbumPages() : pageCount);
    l.quantity = FOLWholeNumberText(input.quantity);
    l.coverWidth = user ? none : twoDecimals(chosen.GetCoverWidth(pageCount));
    l.coverHeight = user ? none : twoDecimals(chosen.GetCoverHeight());
    l.pageHeight = user ? twoDecimals(album.getOriginalAlbumHeight()) : twoDecimals(page ? page->getPageHeight() : 0);
    l.pageWidth = user ? twoDecimals(album.getOriginalAlbumWidth()) : twoDecimals(page ? page->getPageWidth() : 0);
    l.bleed = FOLBasketBleedText(chosen.GetBleedSize());
    l.basePrice = user ? none : FOLMoneyText(tier.price);
    l.amount = l.basePrice;
    l.currency = user ? QString() : chosen.GetCurrency();
    l.activePages = QString::number(album.getNoOfAlbumPages());
    l.pageFiles = input.pageFiles;
    l.bill = input.bill;
    l.ship = input.ship;
    l.productId = prices.sproduct_id;
    l.pageSizeId = prices.spage_size_id;
    // The pages the tier covers, unlike totalPages above: 34 pages on a 30-page tier store 30 here
    // and 34 there.
    l.pages = QString::number(tier.totalPages);
    l.updPrice = prices.supdprice;
    l.shippingCharge = prices.sshpingcharge;
    l.discountAmount = prices.sdiscount;
    l.accessoriesAvailable = cover && !cover->getListAccessoriesCategory().empty();
    l.hasAccessoriesElement = !user;
    return l;
}

// Adds up one album first and multiplies last: a base price of 20.00 with accessories at 1.50 and
// 2.00 gives 23.50, so quantity 3 gives 70.50. The stored amount is not used, so repeated changes
// of quantity do not build on each other.
QString FOLBasketLineAmount(const FOLBasketLine& line, int quantity)
{
    FOLDecimal unit = FOLDecimal::fromText(line.basePrice);
    if (line.accessoriesAvailable)
        for (const QString& p : line.accessoryPrices())
            unit = unit + FOLDecimal::fromText(p);
    return FOLMoneyText(unit * quantity);
}

FOLBasketAccessory FOLChosenAccessory(const QString& category, const CAccessories& accessory, const QString& currency,
                                      int pageCount)
{
    // Decides both quantity and amount: at 0.50 for 20 pages, a cover-wise accessory gives 1 and
    // 0.50, any other 20 and 10.00.
    const bool perAlbum = accessory.getISCoverWise() == 1;
    const FOLDecimal price = accessory.getAccPrice();
    // The "(" is where FOLBasketAccessory::category() cuts the name, so the two must stay in step.
    return {category + "(" + accessory.getAccDescription() + ")", QString::number(accessory.getAccIndex()),
            currency + FOLMoneyText(price), perAlbum ? QStringLiteral("1") : QString::number(pageCount),
            currency + FOLMoneyText(perAlbum ? price : price * pageCount)};
}
