/*
 * Builds a TinyXML element tree from album configuration objects. addConfigData starts from the
 * chosen configuration and passes each page, cover, side, rectangle and accessory to a method that
 * fills an element its caller has just created. Numbers and strings end up in addText, which turns
 * them into UTF-8 text nodes, and every new element is created by addElement. The methods share no
 * state except the tree itself, and children appear in the order of the calls. A null element is
 * passed down without effect, so a missing parent drops its whole branch.
 */
#include "FOLXmlArchiver.h"

#include "CAlbumConfigData.h"
#include "FOLNumberText.h"

#include <tinyxml.h>

// LinkEndChild takes ownership of the new node without cloning it, so the returned pointer belongs
// to the tree and must not be deleted by callers. It stays usable only while the parent lives. A
// null parent yields null before anything is allocated, which lets calls be nested without checks
// in between.
TiXmlElement* FOLArchiver::addElement(TiXmlElement* parent, const char* name)
{
    if (!parent)
        return nullptr;
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// The element is created even when the text is empty, so a reader finds the tag with no content
// rather than no tag. Pass raw text: TinyXML escapes characters such as & when it prints the tree.
TiXmlElement* FOLArchiver::addText(TiXmlElement* parent, const char* name, const QString& text)
{
    TiXmlElement* element = addElement(parent, name);
    // The temporary UTF-8 buffer lives until the end of this statement, which is long enough
    // because TiXmlText copies the characters.
    if (element && !text.isEmpty())
        element->LinkEndChild(new TiXmlText(text.toUtf8().constData()));
    return element;
}

TiXmlElement* FOLArchiver::addInt(TiXmlElement* parent, const char* name, long long value)
{
    return addText(parent, name, QString::fromStdString(FOLFormatInt(value)));
}

// Calls that leave out decimals, such as those for colours and rectangles, use the default from
// the class declaration, so changing that default changes their output too.
TiXmlElement* FOLArchiver::addReal(TiXmlElement* parent, const char* name, double value, int decimals)
{
    return addText(parent, name, QString::fromStdString(FOLFormatReal(value, decimals)));
}

// Fills an element the caller has already made. With no colour set, that element stays in the tree
// without children, which keeps "no colour" distinct from black, whose four components are all
// written. Components are fractions, so opaque red gives Alpha 1, Red 1, Green 0, Blue 0.
void FOLArchiver::addColor(TiXmlElement* element, const std::optional<QColor>& color) const
{
    if (!element || !color)
        return;
    addReal(element, "Alpha", color->alphaF());
    addReal(element, "Red", color->redF());
    addReal(element, "Green", color->greenF());
    addReal(element, "Blue", color->blueF());
}

void FOLArchiver::addRectangle(TiXmlElement* element, const FOLRect& rect) const
{
    if (!element)
        return;
    addReal(element, "X", rect.origin.x);
    addReal(element, "Y", rect.origin.y);
    addReal(element, "Width", rect.size.width);
    addReal(element, "Height", rect.size.height);
}

// Uses the same tags as addRectangle; addPoint followed by addSize on one element gives the same
// four children in the same order.
void FOLArchiver::addPoint(TiXmlElement* element, FOLPoint point) const
{
    if (!element)
        return;
    addReal(element, "X", point.x);
    addReal(element, "Y", point.y);
}

void FOLArchiver::addSize(TiXmlElement* element, FOLSize size) const
{
    if (!element)
        return;
    addReal(element, "Width", size.width);
    addReal(element, "Height", size.height);
}

// Puts the text directly into the given element, whereas addInt and addText create a named child.
// A second call on the same element would append another text node, not replace the first.
void FOLArchiver::addBoolean(TiXmlElement* element, bool value)
{
    if (element)
        element->LinkEndChild(new TiXmlText(value ? "true" : "false"));
}

// Gives local time followed by its UTC offset, so the instant can be recovered in another time
// zone. An invalid date gives an empty string.
QString FOLArchiver::dateText(const QDateTime& date)
{
    if (!date.isValid())
        return QString();
    const QDateTime local = date.toLocalTime();
    // offsetFromUtc returns seconds for this particular date, daylight saving included; dividing
    // by 60 gives minutes.
    const int offset = local.offsetFromUtc() / 60;
    // The sign is split off first because / and % on a negative offset would both give negative
    // parts. For -12600 seconds, offset is -210 and magnitude 210, so the parts are 3 and 30 and
    // the suffix becomes -0330.
    const int magnitude = offset < 0 ? -offset : offset;
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss "))
        + QStringLiteral("%1%2%3")
              .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
              .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
              .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

void FOLArchiver::addDate(TiXmlElement* element, const QDateTime& date)
{
    if (element && date.isValid())
        element->LinkEndChild(new TiXmlText(dateText(date).toUtf8().constData()));
}

// Needs no null check of its own, since each helper it calls ignores a null element. The colour
// elements are always created, even when the colour inside is unset.
void FOLArchiver::addFillPattern(TiXmlElement* element, const CConfigFillPattern& fill) const
{
    addInt(element, "FillPatternType", fill.getFillPatternType());
    addColor(addElement(element, "Color1"), fill.getFillPattGradFirst());
    addColor(addElement(element, "Color2"), fill.getFillPattGradSec());
    addText(element, "FileName", fill.getFillPattFileName());
    addInt(element, "GradientType", fill.getFillPattGradType());
    addInt(element, "Opacity", fill.getFillPattopacity());
    // Kept beside Color1 so that a solid colour differing from it survives; readers that
    // do not know the element take Color1, as before.
    addColor(addElement(element, "SolidColor"), fill.getFillPattSolid());
}

void FOLArchiver::addDisplaySides(TiXmlElement* element, const CDisplaySides& side) const
{
    if (!element)
        return;
    addInt(element, "Unit", side.getDispSidesUnit());
    addReal(element, "Width", side.getDispSidesWidth(), 2);
    addInt(element, "Alignment", side.getDispSidesAlignment());
    addText(element, "Tooltip", side.getDispSidesTooltip());
    addInt(element, "Print_Flag", side.getDispSidesflagPrint());
    // Fill and outline are optional: a null pointer leaves out the whole element, unlike an empty
    // tooltip, which still leaves its tag.
    if (const CConfigFillPattern* fill = side.getfillPattern())
        addFillPattern(addElement(element, "FillPattern"), *fill);
    if (const COutline* outline = side.getOutlin()) {
        TiXmlElement* out = addElement(element, "OutLine");
        addInt(out, "OutLineType", outline->getOutlineType());
        addColor(addElement(out, "Color"), outline->getOutlinecolor());
        addInt(out, "Thickness", outline->getOutlineThickness());
        addInt(out, "Opacity", outline->getOutlineOpacity());
    }
}

void FOLArchiver::addDisplayRects(TiXmlElement* element, const CDisplayRect& rect) const
{
    if (!element)
        return;
    addInt(element, "Unit", rect.getUnit());
    addRectangle(addElement(element, "Rectangle"), rect.getRect());
    addText(element, "Tooltip", rect.getTooltip());
    addInt(element, "Print_Flag", rect.getetPrint());
    if (const CConfigFillPattern* fill = rect.getfillPattern())
        addFillPattern(addElement(element, "FillPattern"), *fill);
}

void FOLArchiver::addAccessories(TiXmlElement* element, const CAccessories& accessory) const
{
    if (!element)
        return;
    addInt(element, "Index", accessory.getAccIndex());
    addText(element, "Description", accessory.getAccDescription());
    addText(element, "ToolTip", accessory.getAccTooltip());
    addText(element, "AccImage", accessory.getAccImage());
    // The price is formatted by its own toString, not through addReal, so it is not converted to
    // double here.
    addText(element, "Price", QString::fromStdString(accessory.getAccPrice().toString(2)));
    addReal(element, "Weight", accessory.getAccWeight(), 2);
    addInt(element, "CoverWise", accessory.getISCoverWise());
}

void FOLArchiver::addAccessoriesCat(TiXmlElement* element, const CAccessoriesCategory& category) const
{
    if (!element)
        return;
    addInt(element, "Index", category.getAccCatIndex());
    addText(element, "Description", category.getAccCatdescription());
    const auto accessories = category.getAccCatListofAccessories();
    for (const auto& accessory : accessories) {
        // The check comes before addElement, so a null entry leaves no empty Accessories element
        // behind.
        if (accessory)
            addAccessories(addElement(element, "Accessories"), *accessory);
    }
}

// ProductCategory, SelectedConfig and NoOfPages are written whenever configData is not null; the
// page and cover elements depend on the selection.
void FOLArchiver::addConfigData(TiXmlElement* configData, CAlbumConfigData& chosen) const
{
    if (!configData)
        return;
    // Without a selected category the element is still written, with Mode 0 and an empty
    // Description, so a reader cannot tell that case from a real category holding those values.
    const auto category = chosen.getSelectedProductCat();
    TiXmlElement* cat = addElement(configData, "ProductCategory");
    addInt(cat, "Mode", category ? category->getProdCatProductMode() : 0);
    addText(cat, "Description", category ? category->getProdCatDescription() : QString());

    const auto config = chosen.getSelectedConfigObj();
    TiXmlElement* selected = addElement(configData, "SelectedConfig");
    addInt(selected, "Index", config ? config->GetIndexConfig() : 0);
    addText(selected, "Description", config ? config->GetDescription() : QString());
    // A missing configuration counts as representation 0, so it also skips the page and cover
    // block below. AlbumRep 0 in the output therefore means that neither SelectedPage nor
    // SelectedProductType follows; a nonzero value does not promise them, as either object may
    // still be null.
    const int representation = config ? config->GetAlbumReprestation() : 0;
    addInt(selected, "AlbumRep", representation);

    if (representation != 0) {
        if (const auto page = chosen.getSelectedPageObject()) {
            TiXmlElement* p = addElement(configData, "SelectedPage");
            addInt(p, "Index", page->getIndex());
            addReal(p, "Width", page->getPageWidth(), 2);
            addReal(p, "Height", page->getPageHeight(), 2);
            addInt(p, "Unit", page->getUnit());
            addInt(p, "DPI", page->getDPI());
            // Each side becomes its own DisplaySide sibling directly under the page, with no
            // wrapping list element, so the order of the siblings is the order of the list.
            for (const auto& side : page->getDisplaySides())
                addDisplaySides(addElement(p, "DisplaySide"), *side);
            for (const auto& rect : page->getDisplayRects())
                addDisplayRects(addElement(p, "DisplayRectangle"), *rect);
        }
        if (const auto cover = chosen.getSelectedCoverObject()) {
            TiXmlElement* c = addElement(configData, "SelectedProductType");
            addInt(c, "Index", cover->getIndex());
            addReal(c, "Width", cover->getPageWidth(), 2);
            addReal(c, "Height", cover->getPageHeight(), 2);
            addInt(c, "Unit", cover->getUnit());
            addInt(c, "DPI", cover->getDPI());
            addInt(c, "CoverType", cover->getCoverType());
            // List values go through FOLJoinCommaList and become the text of one element, unlike
            // the sides and rectangles below, which repeat an element per entry.
            addText(c, "PageQuantity", FOLJoinCommaList(cover->getPageQty()));
            addText(c, "Thickness", FOLJoinCommaList(cover->getThickness()));
            addText(c, "Bleed", FOLJoinCommaList(cover->getBleedSize()));
            addText(c, "Price", FOLJoinCommaList(cover->getPrice()));
            addText(c, "Currency", cover->getCurrency());
            addText(c, "CameoImage", cover->getCameoImage());
            addText(c, "TaxName", FOLJoinCommaList(cover->getTaxName()));
            addText(c, "TaxAmount", FOLJoinCommaList(cover->getTaxAmt()));
            addText(c, "Weight", FOLJoinCommaList(cover->getPageWeight()));
            addText(c, "WeightUnit", cover->getWeightUnit());
            addText(c, "PPPrice", FOLJoinCommaList(cover->getPagePrice()));
            addText(c, "PPSpine", FOLJoinCommaList(cover->getPageThickness()));
            addText(c, "PPWeight", FOLJoinCommaList(cover->getPerPageWeight()));
            addReal(c, "MarginLeft", cover->getLeftMargin(), 2);
            addReal(c, "MarginRight", cover->getRightMargin(), 2);
            addReal(c, "MarginTop", cover->getTopMargin(), 2);
            addReal(c, "MarginBottom", cover->getBottomMargin(), 2);
            addInt(c, "IndexOfPageQty", cover->getIndexOfPgQty());
            // The description comes from the cover's reference images object; without one the tag
            // is written empty.
            addText(c, "Description", cover->getRefImages() ? cover->getRefImages()->getRefdescription() : QString());
            for (const auto& category : cover->getListAccessoriesCategory())
                addAccessoriesCat(addElement(c, "AccessoriesCategory"), *category);
            for (const auto& side : cover->getDisplaySides())
                addDisplaySides(addElement(c, "DisplaySide"), *side);
            for (const auto& rect : cover->getDisplayRects())
                addDisplayRects(addElement(c, "DisplayRectangle"), *rect);
        }
    }
    // Stays outside the representation check, so the page count is written even when no
    // configuration is selected.
    addInt(configData, "NoOfPages", chosen.GetNoOfPages());
}
