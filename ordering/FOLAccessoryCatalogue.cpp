/*
 * Reads the accessory categories for one product mode and cover from the lab's XML catalogue into
 * shared category objects. The reader loads the document at each call, narrows it from group to
 * cover and hands the matching elements to categoryOf, which copies their texts into the objects.
 */
#include "FOLAccessoryCatalogue.h"

#include "FOLOrderReply.h"
#include "FOLXmlFile.h"

#include <tinyxml.h>

namespace {

// A missing child and one without text both give an empty string, so an incomplete accessory is
// still listed, with blanks.
QString childText(const TiXmlElement* parent, const char* name)
{
    const TiXmlElement* e = parent->FirstChildElement(name);
    return FOLHasText(e) ? FOLElementText(e) : QString();
}

std::shared_ptr<CAccessoriesCategory> categoryOf(const TiXmlElement* c)
{
    auto category = std::make_shared<CAccessoriesCategory>();
    category->setAccCatIndex(childText(c, "Index"));
    category->setAccCatdescription(childText(c, "Description"));
    std::vector<std::shared_ptr<CAccessories>> list;
    for (const TiXmlElement* a = c->FirstChildElement("Accessories"); a; a = a->NextSiblingElement("Accessories")) {
        auto accessory = std::make_shared<CAccessories>();
        accessory->setAccIndex(childText(a, "Index"));
        accessory->setAccDescription(childText(a, "Description"));
        accessory->setAccTooltip(childText(a, "ToolTip"));
        accessory->setAccImage(childText(a, "Image"));
        accessory->setAccPrice(childText(a, "Price"));
        accessory->setAccWeiht(childText(a, "Weight"));
        // toInt gives 0 for text that is no number, so a missing CoverWise reads as 0.
        accessory->setAccCoverWise(childText(a, "CoverWise").toInt());
        list.push_back(accessory);
    }
    category->setAccCatListofAccessories(std::move(list));
    return category;
}

} // namespace

std::vector<std::shared_ptr<CAccessoriesCategory>> FOLReadAccessoryCategories(const std::filesystem::path& applicationFolder,
                                                                              const QString& productMode,
                                                                              const QString& coverIndex)
{
    std::vector<std::shared_ptr<CAccessoriesCategory>> out;
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, applicationFolder / "Config" / "software_config.xml", false))
        return out;
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* lab = root ? root->FirstChildElement("Lumio_Folianto") : nullptr;
    // lab can be non-null only under a root, so root->Value() is not reached without one.
    if (!lab || std::string(root->Value()) != "software_configuration")
        return out;
    for (const TiXmlElement* group = lab->FirstChildElement(); group; group = group->NextSiblingElement()) {
        const char* mode = group->Attribute("mode");
        // A group without a mode is passed over, so an empty productMode does not pick it by
        // accident.
        if (std::string(group->Value()) == "Language" || !mode || QString::fromUtf8(mode) != productMode)
            continue;
        const TiXmlElement* covers = group->FirstChildElement("Cover_List");
        for (const TiXmlElement* cover = covers ? covers->FirstChildElement("Cover") : nullptr; cover;
             cover = cover->NextSiblingElement("Cover")) {
            const TiXmlElement* index = cover->FirstChildElement();
            // A cover whose first child element is not Index is skipped, even if an Index follows
            // later.
            if (!index || std::string(index->Value()) != "Index" || FOLElementText(index) != coverIndex)
                continue;
            for (const TiXmlElement* c = index->NextSiblingElement("Accessories_Category"); c;
                 c = c->NextSiblingElement("Accessories_Category"))
                out.push_back(categoryOf(c));
            // The first matching cover ends the search, even with no categories in it. A group of
            // the right mode that lacks the cover does not: later groups are still tried.
            return out;
        }
    }
    return out;
}
