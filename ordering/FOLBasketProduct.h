#pragma once
#include "FOLBasket.h"
#include "FOLDecimal.h"

#include <QString>
#include <QStringList>

class CAlbumConfigData;
class CAlbumManager;
class CAccessories;
struct FOLOrderPrices;

// The open album's price and how its pages split into the price tier's pages and the
// additional pages beyond it.
struct FOLAlbumTier {
    FOLDecimal price;         // GetProductPrice
    int totalPages = 0;       // GettotalPages: the pages the tier covers
    int additionalPages = 0;  // GetAdditionalPages: never negative
    bool operator==(const FOLAlbumTier&) const = default;
};

// pageCount: the album's page count from its project settings; userDefined: the album was
// made with a page size of the user's own (then albumPages, its number of pages, counts
// and there is no price). An album below every tier is priced and counted as the first
// tier, with no additional pages.
FOLAlbumTier FOLAlbumTierFor(CAlbumConfigData& chosen, int pageCount, bool userDefined, int albumPages);

// What a new basket line takes besides the catalogue and the album.
struct FOLNewBasketLine {
    QString entryName;         // "Mac_" and the date
    QString quantity = "1";
    QStringList pageFiles;     // the album's page files
    bool userDefinedSize = false;
    FOLBasketAddress bill;
    FOLBasketAddress ship;
};

// The basket line of the open album with the chosen product (a product of mode 5 is a
// user-defined one: no catalogue prices, indexes or accessories). prices: the service's
// values of the last price update and discount.
FOLBasketLine FOLBasketLineForAlbum(CAlbumConfigData& chosen, const CAlbumManager& album, const FOLNewBasketLine& input,
                                    const FOLOrderPrices& prices);

// A line's amount for a quantity: quantity times (album price + the accessories' prices
// when the line takes accessories), the same whether the quantity went up or down.
QString FOLBasketLineAmount(const FOLBasketLine& line, int quantity);

// An accessory as the accessory view records it for an album of pageCount pages: one
// per album when it goes with the cover, else one per page. Prices carry the currency.
FOLBasketAccessory FOLChosenAccessory(const QString& category, const CAccessories& accessory, const QString& currency,
                                      int pageCount);
