#pragma once
#include "CConfig.h"

#include <QVariantMap>

#include <memory>

// Builds the catalogue records from the catalogue holder's dictionaries, as the
// new-album wizard does: each field from its catalogue key, a missing key handing the
// setter nothing. Numbered lists ("DisplaySides%d", "Cover%d", …) are read for the
// numbers 0 to n-1 (n the number of entries), a missing number being skipped. The
// cover's cameo margins are converted from the cover's unit to pixels at its DPI with
// rounding, a margin of 0 standing for 0.1 centimetre.
std::shared_ptr<ProductCategory> getProductCategoryFromDic(const QVariantMap& dict);
std::shared_ptr<CConfig> getConfigObjectFromDic(const QVariantMap& dict);
std::shared_ptr<CCover> getCoverObjectFromDic(const QVariantMap& dict);
std::shared_ptr<CPage> getPageObjectFromDic(const QVariantMap& dict);
std::shared_ptr<CDisplaySides> getDisplaySidesFromDic(const QVariantMap& dict);
std::shared_ptr<CDisplayRect> getDisplayRectFromDic(const QVariantMap& dict);
std::shared_ptr<CAccessoriesCategory> getAccessoriesCategoryFromDic(const QVariantMap& dict);
