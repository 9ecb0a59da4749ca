/*
 * Turns parsed TinyXML elements into numbers, colours, dates and rectangles, and builds the
 * product records of an album file from them. Control starts in one of two entry points, one for
 * the chosen product and one for its backup. Both let the same reader fill a fresh set of four
 * records, then hand these over one by one. The list readers get the first element of a run and
 * walk its same-named siblings, building a complete new list before the owner's list is replaced.
 * Missing elements are tolerated throughout because the lookups accept a null parent and pass null
 * on.
 */
#include "FOLXmlUnarchiver.h"

#include "CAlbumConfigData.h"
#include "FOLNumberText.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

namespace {

// Reads one numeric child element; the geometry and colour readers below get their numbers through
// here.
float component(const TiXmlElement* parent, const char* name)
{
    const float value = FOLFloatValue(FOLUnarchiver::childText(parent, name));
    // Infinity and NaN become 0. The clamp in unit() depends on this: NaN compares false with both
    // bounds and would pass straight through it.
    return std::isfinite(value) ? value : 0.0f;
}

// Limits a colour channel, so 1.5 becomes 1 and -0.2 becomes 0. QColor::fromRgbF does not clamp
// and rejects an alpha outside 0 to 1.
float unit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Null in gives null out, so lookups can be chained without a check at each level. When several
// children share the name, only the first is found.
const TiXmlElement* child(const TiXmlElement* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

// Sets a value from the named child's text when it has one.
template <typename Setter>
void ifText(const TiXmlElement* parent, const char* name, Setter set)
{
    // An element that is present but empty counts as missing, so the setter is not called and the
    // target keeps its initial value. The setter runs before this function returns, which is why
    // callers can pass lambdas that capture locals by reference.
    const QString text = FOLUnarchiver::childText(parent, name);
    if (!text.isEmpty())
        set(text);
}

// Builds a new fill description that the caller owns. Elements that are missing leave the initial
// values of CConfigFillPattern in place.
std::unique_ptr<CConfigFillPattern> readFill(const TiXmlElement* element)
{
    auto fill = std::make_unique<CConfigFillPattern>();
    ifText(element, "FillPatternType", [&](const QString& t) { fill->setFillPatternType(t); });
    ifText(element, "FileName", [&](const QString& t) { fill->setFillPattFileName(t); });
    ifText(element, "GradientType", [&](const QString& t) { fill->setFillPattGradType(t); });
    ifText(element, "Opacity", [&](const QString& t) { fill->setFillPattopacity(t); });
    // The first colour serves both as the start of a gradient and as the solid colour, so a fill
    // that stores only Color1 still gets a solid colour.
    if (const TiXmlElement* color1 = child(element, "Color1")) {
        const QColor color = FOLUnarchiver::getColorFromElement(color1);
        fill->setFillPattGradFirst(color);
        fill->setFillPattSolid(color);
    }
    if (const TiXmlElement* color2 = child(element, "Color2"))
        fill->setFillPattGradSec(FOLUnarchiver::getColorFromElement(color2));
    // Must stay after the Color1 step, because an explicit solid colour overrides the one taken
    // from there. With Color1 red and SolidColor blue, the gradient starts red and the solid
    // colour ends up blue.
    if (const TiXmlElement* solid = child(element, "SolidColor"))
        fill->setFillPattSolid(FOLUnarchiver::getColorFromElement(solid));
    return fill;
}

} // namespace

QString FOLUnarchiver::textOf(const TiXmlElement* element)
{
    // GetText returns text only when the element's first child is a text node. An element that
    // starts with a child element therefore also gives a null text.
    const char* text = element ? element->GetText() : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

QString FOLUnarchiver::childText(const TiXmlElement* parent, const char* name)
{
    return textOf(child(parent, name));
}

bool FOLUnarchiver::getBoolFromElement(const TiXmlElement* element)
{
    // The comparison is exact, so "True", "1" and a missing element all give false.
    return textOf(element) == QLatin1String("true");
}

QDateTime FOLUnarchiver::dateFromText(const QString& text)
{
    // Compiled once, on first use; the language makes that initialisation thread-safe. The pattern
    // checks only the shape, such as "2024-03-05 14:30:00 +0530", and leaves the ranges to the
    // checks below.
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2}):(\d{2}) ([+-])(\d{2})(\d{2})$)"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return QDateTime();
    // The groups hold at most four digits each, so the conversion can neither fail nor overflow.
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The offset in seconds east of UTC: "+0530" gives (5 * 60 + 30) * 60 = 19800 and "-0800"
    // gives -28800.
    const int offset = (number(8) * 60 + number(9)) * 60 * (match.captured(7) == QLatin1String("-") ? -1 : 1);
    // Refuses texts of the right shape with impossible values, such as month 13, 30 February, hour
    // 24 or offset minutes of 60. An offset of exactly 18 hours still passes; one minute more does
    // not.
    if (!date.isValid() || !time.isValid() || number(9) > 59 || std::abs(offset) > 18 * 3600)
        return QDateTime();
    // The result keeps the offset written in the file instead of being converted to local time or
    // UTC.
    return QDateTime(date, time, QTimeZone(offset));
}

QDateTime FOLUnarchiver::getDateFromElem(const TiXmlElement* element)
{
    const QString text = textOf(element);
    return text.isEmpty() ? QDateTime() : dateFromText(text);
}

FOLPoint FOLUnarchiver::getPointFromElement(const TiXmlElement* element)
{
    return {component(element, "X"), component(element, "Y")};
}

FOLSize FOLUnarchiver::getSizeFromElem(const TiXmlElement* element)
{
    return {component(element, "Width"), component(element, "Height")};
}

FOLRect FOLUnarchiver::getRectFromElem(const TiXmlElement* element)
{
    return FOLMakeRect(component(element, "X"), component(element, "Y"), component(element, "Width"),
                       component(element, "Height"));
}

QColor FOLUnarchiver::getColorFromElement(const TiXmlElement* element)
{
    return QColor::fromRgbF(unit(component(element, "Red")), unit(component(element, "Green")),
                            unit(component(element, "Blue")), unit(component(element, "Alpha")));
}

QColor FOLUnarchiver::getColorLikeWinFromElement(const TiXmlElement* element, int opacity)
{
    // A stored alpha of 0 and a missing one look the same here, and both take the opacity. Alpha
    // is not divided by 255 as the other channels are: Red 51 with no Alpha and opacity 40 gives
    // red 0.2 and alpha 0.4.
    float alpha = component(element, "Alpha");
    if (alpha == 0)
        alpha = static_cast<float>(opacity) / 100.0f;
    return QColor::fromRgbF(unit(component(element, "Red") / 255.0f), unit(component(element, "Green") / 255.0f),
                            unit(component(element, "Blue") / 255.0f), unit(alpha));
}

CDisplaySidesList FOLUnarchiver::readDisplaySides(const TiXmlElement* first, bool withOutline) const
{
    CDisplaySidesList list;
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement("DisplaySide")) {
        // Matters only for the element passed in, which may have another name; the loop step finds
        // only DisplaySide siblings. Other elements between two sides are stepped over and do not
        // end the run.
        if (e->ValueStr() != "DisplaySide")
            continue;
        auto side = std::make_shared<CDisplaySides>();
        ifText(e, "Unit", [&](const QString& t) { side->setDispSidesUnit(t); });
        ifText(e, "Width", [&](const QString& t) { side->setDispSidesWidth(t); });
        ifText(e, "Alignment", [&](const QString& t) { side->setDispSidesAlignment(t); });
        ifText(e, "Tooltip", [&](const QString& t) { side->setDispSidesTooltip(t); });
        ifText(e, "Print_Flag", [&](const QString& t) { side->setDispSidesflagPrint(t); });
        // The fill belongs to a temporary that is destroyed at the end of this statement, so the
        // pointer passed is valid only during the call.
        if (const TiXmlElement* fill = child(e, "FillPattern"))
            side->setfillPattern(readFill(fill).get());
        if (withOutline) {
            if (const TiXmlElement* o = child(e, "OutLine")) {
                COutline outline;
                ifText(o, "OutLineType", [&](const QString& t) { outline.setOutlineType(t); });
                if (const TiXmlElement* color = child(o, "Color"))
                    outline.setOutlinecolor(getColorFromElement(color));
                ifText(o, "Thickness", [&](const QString& t) { outline.setOutlineThickness(t); });
                ifText(o, "Opacity", [&](const QString& t) { outline.setOutlineOpacity(t); });
                // The outline is a local of this block, so its address is valid only for the
                // duration of this call.
                side->setOutline(&outline);
            }
        }
        list.push_back(std::move(side));
    }
    return list;
}

CDisplayRectList FOLUnarchiver::readDisplayRects(const TiXmlElement* first) const
{
    CDisplayRectList list;
    // Only DisplayRectangle siblings count: another element after the run is not one.
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement("DisplayRectangle")) {
        if (e->ValueStr() != "DisplayRectangle")
            continue;
        auto rect = std::make_shared<CDisplayRect>();
        ifText(e, "Unit", [&](const QString& t) { rect->setUnit(t); });
        ifText(e, "Print_Flag", [&](const QString& t) { rect->setPrint(t); });
        ifText(e, "Tooltip", [&](const QString& t) { rect->setTooltip(t); });
        // Without a Rectangle element the record keeps its initial rectangle; calling the reader
        // with null would set one made of zeros instead.
        if (const TiXmlElement* r = child(e, "Rectangle"))
            rect->SetRect(getRectFromElem(r));
        if (const TiXmlElement* fill = child(e, "FillPattern"))
            rect->setfillPattern(readFill(fill).get());
        list.push_back(std::move(rect));
    }
    return list;
}

void FOLUnarchiver::loadDispSidesToCover(CPage& page, const TiXmlElement* first) const
{
    page.setDisplaySides(readDisplaySides(first, true));
}

void FOLUnarchiver::loadDispSidesToCover(CCover& cover, const TiXmlElement* first) const
{
    cover.setDisplaySides(readDisplaySides(first, true));
}

void FOLUnarchiver::loadDispRectsToCover(CPage& page, const TiXmlElement* first) const
{
    page.setDisplayRects(readDisplayRects(first));
}

void FOLUnarchiver::loadDispRectsToCover(CCover& cover, const TiXmlElement* first) const
{
    cover.setDisplayRects(readDisplayRects(first));
}

void FOLUnarchiver::loadDispSidesTo(CDisplaySidesList& list, const TiXmlElement* first) const
{
    // Plain assignment, so the former entries are dropped, and a null first element leaves the
    // list empty.
    list = readDisplaySides(first, false);
}

void FOLUnarchiver::loadDispRectsTo(CDisplayRectList& list, const TiXmlElement* first) const
{
    list = readDisplayRects(first);
}

// Hands the category a complete new list, which is empty when there is no first element.
void FOLUnarchiver::loadAccessoriesTo(CAccessoriesCategory& category, const TiXmlElement* first) const
{
    std::vector<std::shared_ptr<CAccessories>> list;
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement("Accessories")) {
        if (e->ValueStr() != "Accessories")
            continue;
        auto accessory = std::make_shared<CAccessories>();
        ifText(e, "Index", [&](const QString& t) { accessory->setAccIndex(t); });
        ifText(e, "Description", [&](const QString& t) { accessory->setAccDescription(t); });
        ifText(e, "ToolTip", [&](const QString& t) { accessory->setAccTooltip(t); });
        ifText(e, "AccImage", [&](const QString& t) { accessory->setAccImage(t); });
        ifText(e, "Price", [&](const QString& t) { accessory->setAccPrice(t); });
        ifText(e, "Weight", [&](const QString& t) { accessory->setAccWeiht(t); });
        ifText(e, "CoverWise", [&](const QString& t) { accessory->setAccCoverWise(FOLIntValue(t)); });
        list.push_back(std::move(accessory));
    }
    category.setAccCatListofAccessories(std::move(list));
}

void FOLUnarchiver::loadAccessoriesCategoryTo(CCover& cover, const TiXmlElement* first) const
{
    CAccessoriesCategoryList list;
    for (const TiXmlElement* e = first; e; e = e->NextSiblingElement("AccessoriesCategory")) {
        if (e->ValueStr() != "AccessoriesCategory")
            continue;
        auto category = std::make_shared<CAccessoriesCategory>();
        ifText(e, "Index", [&](const QString& t) { category->setAccCatIndex(t); });
        ifText(e, "Description", [&](const QString& t) { category->setAccCatdescription(t); });
        // A category without accessories is kept: the lookup gives null and the category receives
        // an empty list.
        loadAccessoriesTo(*category, child(e, "Accessories"));
        list.push_back(std::move(category));
    }
    cover.setListAccessoriesCategory(std::move(list));
}

// The records of one ConfigData element, held by value. Each starts default-constructed, so
// whatever the file lacks stays at its default and nothing carries over from an earlier read.
struct FOLUnarchiver::Records {
    ProductCategory category;
    CConfig config;
    CPage page;
    CCover cover;
};

// Fills the four records section by section without touching the chosen product. A null element
// needs no special case: each lookup gives null, no setter runs, and the records come back with
// their defaults.
FOLUnarchiver::Records FOLUnarchiver::readConfigData(const TiXmlElement* configData) const
{
    Records r;
    const TiXmlElement* cat = child(configData, "ProductCategory");
    ifText(cat, "Mode", [&](const QString& t) { r.category.setProdCatProductMode(t); });
    ifText(cat, "Description", [&](const QString& t) { r.category.setProdCatDescription(t); });

    const TiXmlElement* config = child(configData, "SelectedConfig");
    ifText(config, "Index", [&](const QString& t) { r.config.SetIndexConfig(t); });
    ifText(config, "Description", [&](const QString& t) { r.config.SetDescription(t); });
    ifText(config, "AlbumRep", [&](const QString& t) { r.config.SetAlbumReprestation(t); });

    if (const TiXmlElement* page = child(configData, "SelectedPage")) {
        ifText(page, "Index", [&](const QString& t) { r.page.setIndex(t); });
        ifText(page, "Width", [&](const QString& t) { r.page.setPageWidth(t); });
        ifText(page, "Height", [&](const QString& t) { r.page.setPageHeight(t); });
        ifText(page, "Unit", [&](const QString& t) { r.page.setUnit(t); });
        ifText(page, "DPI", [&](const QString& t) { r.page.setDPI(t); });
        // Checked first because the loader would otherwise hand the page an empty list; a page
        // without sides keeps the list it was constructed with.
        if (const TiXmlElement* side = child(page, "DisplaySide"))
            loadDispSidesToCover(r.page, side);
        if (const TiXmlElement* rect = child(page, "DisplayRectangle"))
            loadDispRectsToCover(r.page, rect);
    }

    if (const TiXmlElement* c = child(configData, "SelectedProductType")) {
        CCover& cover = r.cover;
        ifText(c, "Index", [&](const QString& t) { cover.setIndex(t); });
        ifText(c, "Width", [&](const QString& t) { cover.setPageWidth(t); });
        ifText(c, "Height", [&](const QString& t) { cover.setPageHeight(t); });
        ifText(c, "Unit", [&](const QString& t) { cover.setUnit(t); });
        ifText(c, "DPI", [&](const QString& t) { cover.setDPI(t); });
        ifText(c, "CoverType", [&](const QString& t) { cover.setCoverType(t); });
        // Elements read through FOLSplitCommaList carry a whole list in a single text; the others
        // carry one value and are passed on as they are.
        ifText(c, "PageQuantity", [&](const QString& t) { cover.setPageQty(FOLSplitCommaList(t)); });
        ifText(c, "Thickness", [&](const QString& t) { cover.setThickness(FOLSplitCommaList(t)); });
        ifText(c, "Bleed", [&](const QString& t) { cover.setBleedSize(FOLSplitCommaList(t)); });
        ifText(c, "Price", [&](const QString& t) { cover.setPrice(FOLSplitCommaList(t)); });
        ifText(c, "Currency", [&](const QString& t) { cover.setCurrency(t); });
        ifText(c, "CameoImage", [&](const QString& t) { cover.setCameoImage(t); });
        ifText(c, "TaxName", [&](const QString& t) { cover.setTaxName(FOLSplitCommaList(t)); });
        ifText(c, "TaxAmount", [&](const QString& t) { cover.setTaxAmt(FOLSplitCommaList(t)); });
        ifText(c, "Weight", [&](const QString& t) { cover.setWeight(FOLSplitCommaList(t)); });
        ifText(c, "WeightUnit", [&](const QString& t) { cover.setWeightUnit(t); });
        ifText(c, "PPPrice", [&](const QString& t) { cover.setPagePrice(FOLSplitCommaList(t)); });
        ifText(c, "PPSpine", [&](const QString& t) { cover.setPageThickness(FOLSplitCommaList(t)); });
        ifText(c, "PPWeight", [&](const QString& t) { cover.setPageWeight(FOLSplitCommaList(t)); });
        ifText(c, "MarginLeft", [&](const QString& t) { cover.setLeftMargin(t); });
        ifText(c, "MarginRight", [&](const QString& t) { cover.setRightMargin(t); });
        ifText(c, "MarginTop", [&](const QString& t) { cover.setTopMargin(t); });
        ifText(c, "MarginBottom", [&](const QString& t) { cover.setBottomMargin(t); });
        ifText(c, "IndexOfPageQty", [&](const QString& t) { cover.setIndexOfPgQty(FOLIntValue(t)); });
        // The description reaches the cover inside a new CRefImages that has only this text set.
        // That object is local to the lambda, so its address is valid only during the setRefImages
        // call.
        ifText(c, "Description", [&](const QString& t) {
            CRefImages images;
            images.setRefdescription(t);
            cover.setRefImages(&images);
        });
        if (const TiXmlElement* category = child(c, "AccessoriesCategory"))
            loadAccessoriesCategoryTo(cover, category);
        if (const TiXmlElement* side = child(c, "DisplaySide"))
            loadDispSidesToCover(cover, side);
        if (const TiXmlElement* rect = child(c, "DisplayRectangle"))
            loadDispRectsToCover(cover, rect);
    }
    return r;
}

void FOLUnarchiver::setConfigData(const TiXmlElement* configData, CAlbumConfigData& chosen) const
{
    // The records live until this function returns, and the setters below receive addresses into
    // them. All four are handed over even when their section is missing, so a file without
    // SelectedPage passes on a default page.
    const Records r = readConfigData(configData);
    chosen.setSelectedProductCat(&r.category);
    chosen.SetConfigObj(&r.config);
    chosen.setSelectedPageObj(&r.page);
    chosen.setSelectedCoverObj(&r.cover);
    // Unlike the records, the page count is left as it was when the element is missing or empty.
    ifText(configData, "NoOfPages", [&](const QString& t) { chosen.SetNoOfPages(FOLIntValue(t)); });
}

// Reads exactly as setConfigData does but hands the records to the backup setters, without calling
// those for the selected product.
void FOLUnarchiver::setBackUpConfigData(const TiXmlElement* configData, CAlbumConfigData& chosen) const
{
    const Records r = readConfigData(configData);
    chosen.setBackupProductCat(&r.category);
    chosen.SetBackupConfigObj(&r.config);
    chosen.setBackupPageObj(&r.page);
    chosen.setBackupCoverObj(&r.cover);
    // Both forms set the same count, so when two files are read in turn, the last one with a
    // NoOfPages text decides it.
    ifText(configData, "NoOfPages", [&](const QString& t) { chosen.SetNoOfPages(FOLIntValue(t)); });
}
