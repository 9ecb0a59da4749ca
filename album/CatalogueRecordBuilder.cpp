/*
 * Turns nested dictionaries into product records, from a whole configuration down to the fill of a
 * single band. Each builder creates a default record, reads its keys and passes the values to the
 * record's setters, so a missing key ends as whatever the setter makes of a null text: 0, an empty
 * text or the old value. Child records come from nested dictionaries whose numbered keys give
 * their order. No builder reports an error; absent or mistyped data just yields defaults.
 */
#include "CatalogueRecordBuilder.h"

#include "FOLNumberText.h"
#include "FOLUnits.h"

#include <QColor>

#include <algorithm>
#include <optional>

namespace {

// The text under the key; a null text when it is missing or not a text.
QString text(const QVariantMap& dict, const char* key)
{
    const QVariant value = dict.value(QLatin1String(key));
    // The type is tested first because toString() would also convert other types. A value stored
    // as the integer 3 therefore counts as no text, and a number setter stores 0 for it.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QVariantMap dictionary(const QVariantMap& dict, const char* key)
{
    // A missing key or a value that is not a dictionary gives an empty map, so the builders can
    // read on and find nothing.
    return dict.value(QLatin1String(key)).toMap();
}

std::optional<QColor> color(const QVariantMap& dict, const char* key)
{
    const QVariant value = dict.value(QLatin1String(key));
    // Only a real QColor counts; a colour name stored as a text is treated as no colour.
    if (value.typeId() != QMetaType::QColor)
        return std::nullopt;
    return value.value<QColor>();
}

// Entries prefix0 .. prefix(n-1) of a numbered list, in number order, missing ones skipped.
template <typename Make>
auto numbered(const QVariantMap& list, const char* prefix, Make make)
{
    // The record type is taken from what the builder returns, so one template serves all the
    // lists.
    std::vector<decltype(make(QVariantMap()))> records;
    // The size of the dictionary bounds the numbers tried, so keys have to run from 0 without gaps
    // to be sure of being read. With just Cover0 and Cover2 the count is 2, the loop tries 0 and
    // 1, and only Cover0 is found.
    const qsizetype count = list.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Looking keys up by number gives numeric order; walking the map would follow text order
        // and put "Cover10" before "Cover2".
        const QString key = QLatin1String(prefix) + QString::number(i);
        if (list.contains(key))
            records.push_back(make(list.value(key).toMap()));
    }
    return records;
}

std::unique_ptr<CConfigFillPattern> fillFromDic(const QVariantMap& dict)
{
    auto fill = std::make_unique<CConfigFillPattern>();
    fill->setFillPatternType(text(dict, "FillPatternType"));
    fill->setFillPattFileName(text(dict, "FileName"));
    fill->setFillPattGradType(text(dict, "GradientType"));
    fill->setFillPattopacity(text(dict, "Opacity"));
    // The same key feeds the solid colour and the first gradient colour, whatever the fill type.
    // When a colour is missing, the setter keeps the opaque black of the new record.
    fill->setFillPattSolid(color(dict, "color1"));
    fill->setFillPattGradFirst(color(dict, "color1"));
    fill->setFillPattGradSec(color(dict, "color2"));
    return fill;
}

std::unique_ptr<COutline> outlineFromDic(const QVariantMap& dict)
{
    auto outline = std::make_unique<COutline>();
    outline->setOutlineType(text(dict, "OutLineType"));
    outline->setOutlineThickness(text(dict, "Thickness"));
    outline->setOutlineOpacity(text(dict, "Opacity"));
    // The red component alone decides whether there is a colour. Once it is present, a missing
    // component reads as 0, so leaving out alpha gives a fully transparent outline colour.
    if (dict.contains(QStringLiteral("colorRedComponent"))) {
        const auto component = [&dict](const char* key) {
            // Components are read with toFloat(), which takes numbers as well as numeric texts,
            // and are limited to 0 to 1, so 1.2 becomes 1.
            return std::clamp(dict.value(QLatin1String(key)).toFloat(), 0.0f, 1.0f);
        };
        outline->setOutlinecolor(QColor::fromRgbF(component("colorRedComponent"), component("colorGreenComponent"),
                                                  component("colorBlueComponent"), component("colorAlphaComponent")));
    } else {
        // The colour has to be cleared explicitly because a new COutline starts with opaque black.
        outline->setOutlinecolor(std::nullopt);
    }
    return outline;
}

std::unique_ptr<CRefImages> refImagesFromDic(const QVariantMap& dict)
{
    auto images = std::make_unique<CRefImages>();
    images->setRefdescription(text(dict, "Description"));
    images->setRefTolltip(text(dict, "Tooltip"));
    images->setRefNormalImage(text(dict, "Normal_Image"));
    images->setRefMouseOverImage(text(dict, "MouseOver_Image"));
    images->setRefMouseclickImage(text(dict, "Clicked_Image"));
    return images;
}

// A cameo margin in pixels at the cover's DPI, as a number text for the setter.
QString marginPixels(const QString& value, int unit, int dpi)
{
    const float margin = FOLFloatValue(value);
    // A margin of 0 is replaced by 0.1 centimetre, whatever the cover's unit. A missing margin
    // also reads as 0 and takes this path, so a cover built here cannot ask for no margin at all.
    // Other values are converted from the cover's own unit.
    const float pixels = margin == 0 ? convert_Units(PAGE_UNIT_CENTIMETRES, PAGE_UNIT_PIXELS, 0.1f, static_cast<float>(dpi), true)
                                     : convert_Units(unit, PAGE_UNIT_PIXELS, margin, static_cast<float>(dpi), true);
    return QString::fromStdString(FOLFormatReal(pixels, 6));
}

std::shared_ptr<CAccessories> accessoryFromDic(const QVariantMap& dict)
{
    auto accessory = std::make_shared<CAccessories>();
    accessory->setAccIndex(text(dict, "Index"));
    accessory->setAccDescription(text(dict, "Description"));
    accessory->setAccTooltip(text(dict, "ToolTip"));
    accessory->setAccImage(text(dict, "Image"));
    accessory->setAccPrice(text(dict, "Price"));
    accessory->setAccWeiht(text(dict, "Weight"));
    // This setter takes an int, so the text is converted here instead of in the setter; a missing
    // key gives 0.
    accessory->setAccCoverWise(FOLIntValue(text(dict, "CoverWise")));
    return accessory;
}

} // namespace

std::shared_ptr<ProductCategory> getProductCategoryFromDic(const QVariantMap& dict)
{
    auto category = std::make_shared<ProductCategory>();
    category->setProdCatProductMode(text(dict, "mode"));
    category->setProdCatDescription(text(dict, "Description"));
    category->setProdCatImageName(text(dict, "image"));
    return category;
}

std::shared_ptr<CDisplaySides> getDisplaySidesFromDic(const QVariantMap& dict)
{
    auto side = std::make_shared<CDisplaySides>();
    side->setDispSidesUnit(text(dict, "Unit"));
    side->setDispSidesWidth(text(dict, "Width"));
    side->setDispSidesAlignment(text(dict, "Alignment"));
    side->setDispSidesTooltip(text(dict, "Tooltip"));
    // Without the key the setter is not called and the side's fill stays null. With it, the
    // temporary fill lives until the end of the statement, long enough for the setter to copy it.
    // The outline below works the same way.
    if (dict.contains(QStringLiteral("FillPattern")))
        side->setfillPattern(fillFromDic(dictionary(dict, "FillPattern")).get());
    if (dict.contains(QStringLiteral("Outline")))
        side->setOutline(outlineFromDic(dictionary(dict, "Outline")).get());
    return side;
}

std::shared_ptr<CDisplayRect> getDisplayRectFromDic(const QVariantMap& dict)
{
    auto rect = std::make_shared<CDisplayRect>();
    rect->setUnit(text(dict, "Unit"));
    const QVariantMap r = dictionary(dict, "Rectangle");
    rect->SetRect(FOLMakeRect(FOLFloatValue(text(r, "X")), FOLFloatValue(text(r, "Y")), FOLFloatValue(text(r, "Width")),
                              FOLFloatValue(text(r, "Height"))));
    rect->setTooltip(text(dict, "Tooltip"));
    // A missing flag gives 0 here, whereas a side built above keeps its initial print flag of 1.
    rect->setPrint(text(dict, "Print_Flag"));
    // The setter is called even without the key, because it answers null with a default fill;
    // skipping the call would leave the pointer null. The outline on the next line follows the
    // same rule.
    rect->setfillPattern(dict.contains(QStringLiteral("FillPattern")) ? fillFromDic(dictionary(dict, "FillPattern")).get() : nullptr);
    rect->setOutline(dict.contains(QStringLiteral("Outline")) ? outlineFromDic(dictionary(dict, "Outline")).get() : nullptr);
    return rect;
}

std::shared_ptr<CAccessoriesCategory> getAccessoriesCategoryFromDic(const QVariantMap& dict)
{
    auto category = std::make_shared<CAccessoriesCategory>();
    category->setAccCatIndex(text(dict, "Index"));
    category->setAccCatdescription(text(dict, "Description"));
    // The list and its entries use the same word: "Accessories" holds "Accessories0",
    // "Accessories1" and so on.
    category->setAccCatListofAccessories(numbered(dictionary(dict, "Accessories"), "Accessories", accessoryFromDic));
    return category;
}

std::shared_ptr<CPage> getPageObjectFromDic(const QVariantMap& dict)
{
    auto page = std::make_shared<CPage>();
    page->setIndex(text(dict, "Index"));
    page->setPageWidth(text(dict, "Width"));
    page->setPageHeight(text(dict, "Height"));
    page->setUnit(text(dict, "Unit"));
    page->setDPI(text(dict, "DPI"));
    page->setDisplayRects(numbered(dictionary(dict, "Display_Rectangle"), "Display_Rectangle", getDisplayRectFromDic));
    // The list key has an underscore but its entries do not: "Display_Sides" holds
    // "DisplaySides0".
    page->setDisplaySides(numbered(dictionary(dict, "Display_Sides"), "DisplaySides", getDisplaySidesFromDic));
    return page;
}

std::shared_ptr<CCover> getCoverObjectFromDic(const QVariantMap& dict)
{
    auto cover = std::make_shared<CCover>();
    cover->setIndex(text(dict, "Index"));
    cover->setPageWidth(text(dict, "Width"));
    cover->setPageHeight(text(dict, "Height"));
    cover->setUnit(text(dict, "Unit"));
    cover->setDPI(text(dict, "DPI"));
    // Each list is split on its own and the lengths are not compared. Position ties them together:
    // with quantities "20,40" and prices "5,8", tier 1 is 40 pages at 8. A missing key gives an
    // empty list, so check a list's size before indexing it with a tier.
    cover->setPageQty(FOLSplitCommaList(text(dict, "Page_Quantity")));
    cover->setThickness(FOLSplitCommaList(text(dict, "Thickness")));
    cover->setBleedSize(FOLSplitCommaList(text(dict, "Bleed")));
    cover->setCurrency(text(dict, "Currency"));
    cover->setPrice(FOLSplitCommaList(text(dict, "Price")));
    cover->setTaxName(FOLSplitCommaList(text(dict, "Tax_Name")));
    cover->setTaxAmt(FOLSplitCommaList(text(dict, "Tax_Amount")));
    // Mind the names: setWeight fills the list that getPageWeight returns, while setPageWeight
    // below fills the one behind getPerPageWeight.
    cover->setWeight(FOLSplitCommaList(text(dict, "Weight")));
    cover->setPagePrice(FOLSplitCommaList(text(dict, "Per_Page_Price")));
    cover->setPageThickness(FOLSplitCommaList(text(dict, "Per_Page_Spine")));
    cover->setPageWeight(FOLSplitCommaList(text(dict, "Per_Page_Weight")));
    cover->setCoverType(text(dict, "Cover_Type"));
    cover->setCameoImage(text(dict, "Cameo_Image"));
    // Unit and DPI are read back from the cover, so this must come after setUnit and setDPI;
    // earlier, both would be 0 and the margins would be converted with them.
    const int unit = cover->getUnit();
    const int dpi = cover->getDPI();
    cover->setLeftMargin(marginPixels(text(dict, "Margin_Left"), unit, dpi));
    cover->setRightMargin(marginPixels(text(dict, "Margin_Right"), unit, dpi));
    cover->setTopMargin(marginPixels(text(dict, "Margin_Top"), unit, dpi));
    cover->setBottomMargin(marginPixels(text(dict, "Margin_Bottom"), unit, dpi));
    cover->setRefImages(dict.contains(QStringLiteral("Reference_Image")) ? refImagesFromDic(dictionary(dict, "Reference_Image")).get() : nullptr);
    cover->setDisplayRects(numbered(dictionary(dict, "Display_Rectangle"), "Display_Rectangle", getDisplayRectFromDic));
    cover->setDisplaySides(numbered(dictionary(dict, "Display_Sides"), "DisplaySides", getDisplaySidesFromDic));
    cover->setListAccessoriesCategory(
        numbered(dictionary(dict, "Accessories_Category"), "Accessories_Category", getAccessoriesCategoryFromDic));
    return cover;
}

std::shared_ptr<CConfig> getConfigObjectFromDic(const QVariantMap& dict)
{
    auto config = std::make_shared<CConfig>();
    config->SetIndexConfig(text(dict, "Index"));
    config->SetDescription(text(dict, "Description"));
    config->SetAlbumReprestation(text(dict, "Album_Representation"));
    // The key here is "ReferenceImage", while a cover uses "Reference_Image". Without it a null
    // pointer is passed.
    config->setrefImagelist(dict.contains(QStringLiteral("ReferenceImage")) ? refImagesFromDic(dictionary(dict, "ReferenceImage")).get() : nullptr);
    // Covers and pages belong together by position, but each list is numbered and read separately.
    // If the covers are Cover0, Cover2 and Cover3, Cover2 lands at position 1 and is paired with
    // the second page.
    config->setListCover(numbered(dictionary(dict, "Config-Cover-list"), "Cover", getCoverObjectFromDic));
    config->setListPage(numbered(dictionary(dict, "Config-Page-list"), "Page", getPageObjectFromDic));
    return config;
}
