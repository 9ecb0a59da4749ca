#pragma once
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <filesystem>
#include <optional>
#include <vector>

// The new-album wizard's choices as plain rules over the catalogue dictionaries
// (ConfigAlbumData): which categories and configurations are offered, how their buttons
// are laid out, the page limit, and the texts of the product information and price.

// A catalogue number as the wizard reads it: the leading integer of the text, 0 without.
int FOLCatalogueInt(const QVariant& value);

// One item of the category pop-up: the category's "Description", its position i of
// "Product_Category%d" (the item's tag) and its product mode.
struct FOLListedCategory {
    QString title;
    int tag = 0;
    int mode = 0;
};
// Categories without "Description" are skipped; in parent-album mode only mode-7
// categories are listed, otherwise every category but those.
std::vector<FOLListedCategory> FOLListedCategories(const QVariantMap& productDict, bool parentAlbumMode);
// The first category entry whose "Description" is the title, with its position; none
// when no entry has that title.
std::optional<FOLListedCategory> FOLFindCategory(const QVariantMap& productDict, const QString& title);

// The configuration keys ("Config%d") offered for a category's configuration dictionary.
// Mode 5 offers none (the user-defined view). Mode 7 offers those whose
// "Parent_album_index" and "Parent_album_cover" are the parent album's configuration and
// cover indexes; every other mode offers every configuration present, in order.
QStringList FOLOfferedConfigs(const QVariantMap& categoryConfigs, int mode, int parentConfigIndex = 0,
                              int parentCoverIndex = 0);

// The configuration list's height and its buttons (y down, the first at the top), for a
// list of height H and width W showing n configurations: from eleven on the list grows by
// a tenth of its height per configuration above ten and every button keeps H/10; from
// ten on the buttons are 187 wide.
struct FOLButtonLayout {
    double listHeight = 0;
    std::vector<QRectF> buttons;
};
FOLButtonLayout FOLConfigButtonLayout(double H, double W, int n);

// The number of pages the open album may reach: 150 for a user-defined size, 0 for
// mode 6 and for a cover whose last page quantity is not above 0, else that last page
// quantity, or 500 when the default settings' MaxPageLimit switch is on.
int FOLPageLimit(bool userDefined, int mode, const QStringList& pageQuantities, bool maxPageLimitOn);
// defaultsettings > MaxPageLimit of "Settings/Default_Settings.xml" holds a non-zero
// integer; false when the file cannot be read or has no such text.
bool FOLMaxPageLimitOn(const std::filesystem::path& applicationFolder);

// The entry at a position of a catalogue comma list, as a number; none outside the list.
std::optional<double> FOLListNumber(const QStringList& list, int position);

// The price of a parent album of N pages on a cover with the page quantities Q: k is the
// last quantity not above N before the first above it (0 when the first is above N); the
// price is Price[k] plus (N - Q[k]) times Per_Page_Price[k] when that is at least one page.
// None when a list is too short for k.
std::optional<double> FOLParentAlbumPrice(int N, const QStringList& quantities, const QStringList& prices,
                                          const QStringList& perPagePrices);

// The price text: P before tax, T the tax rate in percent, C the currency. Lab "0007"
// shows the price with the tax included, every other lab the price without it; a non-zero
// rate adds "Inclusive of"/"Exclusive of" and the tax name.
struct FOLPriceInputs {
    double price = 0;
    double tax = 0;
    QString currency;
    QString taxName;
    QString labId;       // the first four characters decide
    bool currencyBehind = false;
};
QString FOLPriceText(const FOLPriceInputs& in);

// The first page and spread facts of an album representation code.
struct FOLRepresentation {
    bool known = false;          // 1 to 6; other codes change nothing
    QString firstPageText;       // "Left" or "Right"
    bool firstPage = false;      // the album starts on a right-hand page
    bool panoramic = false;      // the pages are spreads
};
FOLRepresentation FOLAlbumRepresentation(int code);

// Cover types 1 to 5 by name ("Digital", "Standard", "Cameo raised", "Cameo Insert",
// "Cameo Cutouts"); any other text as written, none as "Standard".
QString FOLCoverTypeText(const QString& coverType);
// Unit numbers 0 to 3 as "pixels", "inches", "mm", "cms"; others have no name.
QString FOLUnitName(int unit);

// Whether some parent-album configuration (of the first mode-7 category's description)
// binds albums of this configuration index and cover index.
bool FOLHasParentAlbum(const QVariantMap& productDict, const QVariantMap& configDict, int configIndex, int coverIndex);
