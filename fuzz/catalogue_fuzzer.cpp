// Feeds arbitrary text to the product catalogue reader, builds the catalogue records and a
// product choice from what it accepts, and reads the same text as an album file's
// product configuration.
#include "CAlbumConfigData.h"
#include "CatalogueRecordBuilder.h"
#include "ConfigAlbumData.h"
#include "FOLErrorSink.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"
#include "UnarchiveXmlFile.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Swallows alerts, as damaged input is expected to raise them.
class QuietSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert&) override {}
};

void chooseEveryProduct(const ConfigAlbumData& holder)
{
    // Categories and configurations are matched by key; a configuration whose key has no category
    // gets one built from an empty map.
    const QVariantMap categories = holder.getProductCatDictionary();
    const QVariantMap configurations = holder.getConfigDictionary();
    for (auto it = configurations.begin(); it != configurations.end(); ++it) {
        const auto category = getProductCategoryFromDic(categories.value(it.key()).toMap());
        const QVariantMap configs = it.value().toMap();
        for (auto c = configs.begin(); c != configs.end(); ++c) {
            // Declared before chosen, like category, so the raw pointers handed to chosen outlive
            // it.
            const auto config = getConfigObjectFromDic(c.value().toMap());
            CAlbumConfigData chosen;
            chosen.SetConfigObj(config.get());
            // A configuration without covers skips the body, so nothing is priced for it.
            for (int cover = 0; cover < static_cast<int>(config->getListCover().size()); ++cover) {
                // The index goes in first, because setSelectedCover takes no argument and has to
                // work from what is already set.
                chosen.SetIndexOfCoverType(cover);
                chosen.setSelectedCover();
                chosen.setSelectedPage();
                // Runs one ahead of the cover: covers 0, 1 and 2 are tried with quantities 1, 2
                // and 3.
                chosen.SetIndexOfPageQty(cover + 1);
                chosen.setSelectedProductCat(category.get());
                chosen.SetNoOfPages(chosen.GetMinNoOfPages());
                // Page counts are tried at none, one, the product's own maximum and a fixed large
                // number, whether or not the product offers them.
                for (int pages : {0, 1, chosen.GetMaxNoOfPages(), 1000}) {
                    chosen.GetProductPrice(pages);
                    chosen.GetCoverWidth(pages);
                }
                chosen.GetBleedSize();
                chosen.GetTaxAmount();
                chosen.GetCoverDimension();
                chosen.GetPageDimension();
                chosen.GetActualCoverWidth();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static initialiser, so the sink is installed once per process and not for each input.
    static const bool quiet = [] {
        FOLSetErrorSink(std::make_shared<QuietSink>());
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    ConfigAlbumData holder;
    UnarchiveXmlFile reader;
    if (reader.unarchiveSoftwareConfigText(text, "fuzz.xml", holder))
        chooseEveryProduct(holder);

    TiXmlDocument document;
    // Parsed afresh and not tied to the catalogue reader's result, so text refused as a catalogue
    // is still tried as an album's configuration.
    if (FOLParseXmlText(document, text, "fuzz.xml", false)) {
        const TiXmlElement* root = document.RootElement();
        CAlbumConfigData chosen;
        // Passes null when the root or its ConfigData child is absent; the price and spine calls
        // below run in that case too.
        FOLUnarchiver().setConfigData(root ? root->FirstChildElement("ConfigData") : nullptr, chosen);
        chosen.GetProductPrice(chosen.GetNoOfPages());
        chosen.GetSpinewidth(chosen.GetNoOfPages() + 3);
    }
    return 0;
}
