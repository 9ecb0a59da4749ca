#pragma once
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A postal address as the basket and the ordering service keep it. The bill-to address
// leaves contactName unused.
struct FOLBasketAddress {
    QString contactName;
    QString add1;
    QString add2;
    QString city;
    QString state;
    QString country;
    QString isoCode;
    QString zip;
    QString phone;
    QString fax;
    QString mobile;
    bool operator==(const FOLBasketAddress&) const = default;
};

// One accessory chosen for a basket line, as stored: name is the category's description
// followed by the accessory's in parentheses; price without the currency text.
struct FOLBasketAccessory {
    QString name;
    QString accId;
    QString price;
    QString qty;
    QString amount;
    // The category's description: the name up to its first "(".
    QString category() const;
    bool operator==(const FOLBasketAccessory&) const = default;
};

// One basket line: one album with its product, sizes, prices, page files, addresses,
// the service's identifiers and its accessories. Values are the texts the file holds.
struct FOLBasketLine {
    QString entryName;          // "Mac_" and the date the line was added
    QString name;
    QString path;               // the album file: the key of the line
    QString category;
    QString product;            // "UserDefined": sent without a price
    QString productMode;
    QString productType;
    QString configIndex;
    QString coverIndex;
    QString pageIndex;
    QString albumRepresentation;
    bool hasParentAlbum = false;
    QString tax;
    QString taxName;
    QString unit;
    QString dpi;
    QString additionalPages;
    QString totalPages;
    QString quantity;
    QString coverWidth;
    QString coverHeight;
    QString pageHeight;
    QString pageWidth;
    QString bleed;
    QString basePrice;          // AlbumPrice: the catalogue price of one album
    QString amount;             // TotalAmount
    QString currency;
    QString activePages;
    QStringList pageFiles;
    FOLBasketAddress bill;
    FOLBasketAddress ship;
    QString productId;
    QString pageSizeId;
    QString pages;
    QString updPrice;
    QString shippingCharge;
    QString discountAmount;
    bool accessoriesAvailable = false;
    bool hasAccessoriesElement = true;  // user-defined products carry none
    std::vector<FOLBasketAccessory> accessories;

    QStringList accessoryPrices() const;
    // "Name,ProductType, N Pages": the basket view's description.
    QString description() const;
    bool operator==(const FOLBasketLine&) const = default;
};

// The service's values the user information writes into every line.
struct FOLBasketServiceIds {
    QString productId;          // the last price update's product id
    QString shippingCharge;
    QStringList updatedPrices;  // one per line; none: "0.00"
};

// "MyBasket.xml": the albums of the current order. Every operation loads the whole file,
// changes the document and writes it back through a temporary file before it returns.
// A file that cannot be loaded makes an operation change nothing.
class FOLBasketFile {
public:
    enum class Result {
        Done,
        NotLoaded,    // missing, empty, unreadable or not well-formed: nothing changed
        NoSuchLine,   // the line or the element it needs is missing: nothing changed
        WriteFailed,  // the file could not be written: the previous file is kept
        Refused,      // the line's name cannot name an element: nothing changed
    };

    explicit FOLBasketFile(std::filesystem::path file) : m_file(std::move(file)) {}
    const std::filesystem::path& file() const { return m_file; }
    bool exists() const;

    // Adds the line at the end; a line of the same album path is removed first (the count
    // stays). A missing file is created.
    Result createBasketXml(const FOLBasketLine& line, std::string* error = nullptr);
    // Every line in file order; none when the file cannot be loaded.
    std::optional<std::vector<FOLBasketLine>> readBasketXML(std::string* error = nullptr) const;
    // The same for a basket document in memory.
    static std::optional<std::vector<FOLBasketLine>> readBasketText(const std::string& text,
                                                                    std::string* error = nullptr);
    // Puts the addresses and the service's values into every line.
    Result writeuserinfotobasketxml(const FOLBasketAddress& bill, const FOLBasketAddress& ship,
                                    const FOLBasketServiceIds& ids, std::string* error = nullptr);
    Result deleteAddProduct(int line, std::string* error = nullptr);
    // Stores a new quantity and amount; the line's accessories follow the new quantity.
    Result writetobasketxml(int line, const QString& quantity, const QString& amount, std::string* error = nullptr);
    // The accessories of the line in file order (two of one category stay two).
    std::vector<FOLBasketAccessory> readAccessoryFromMybasket(int line) const;
    // Replaces the line's accessories; each takes the line's quantity and its amount is
    // price times quantity, in cents. currency is stripped from both ends of each price.
    Result writeAccessorytoBasketxml(int line, const std::vector<FOLBasketAccessory>& accessories,
                                     const QString& currency, std::string* error = nullptr);
    // Whether the line's album has parent albums; none when the file or line is missing.
    std::optional<bool> hasParentAlbum(int line) const;

private:
    std::filesystem::path m_file;
};

// The profile's customer contact (section "CustomerContact").
struct FOLCustomerContact {
    QString name;
    QString address;
    QString city;
    QString state;
    QString country;
    QString zip;
    QString mobile;
    QString tel;
};

// Where a line's addresses come from: right after a sign-up, the contact the customer
// just entered (the profile's for the bill-to address, the form's for the ship-to);
// otherwise the signed-in customer's own addresses from the service. The form's country
// and code are the ones chosen in it; address line 2 and fax always come from the
// customer.
FOLBasketAddress FOLBasketBillAddress(bool registered, const FOLCustomerContact& profile,
                                      const FOLBasketAddress& customer);
FOLBasketAddress FOLBasketShipAddress(bool registered, const FOLBasketAddress& signUpForm,
                                      const FOLBasketAddress& customer);

// The bleed as the basket stores it: the whole part of the bleed rounded to one decimal.
QString FOLBasketBleedText(float bleed);
// A price with every leading and trailing character that occurs in the currency removed.
QString FOLStripCurrency(const QString& price, const QString& currency);
// Joins two parts with "," when both are non-empty (the summary's city-and-state label).
QString FOLJoinComma(const QString& a, const QString& b);

// An address block of the order summary.
struct FOLAddressLabels {
    QString name;
    QString street;
    QString city;
    QString state;
    QString cityState;   // "City,State"; no comma when either is empty
    QString country;
    QString zip;
    QString zipCountry;  // "Zip,Country"
    QString phone;
    QString mobile;
    bool operator==(const FOLAddressLabels&) const = default;
};
// The block for an address; a ship-to address without a contact name shows fallbackName
// (the profile's contact name).
FOLAddressLabels FOLAddressLabelsOf(const FOLBasketAddress& address, const QString& fallbackName);
