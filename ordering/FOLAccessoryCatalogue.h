#pragma once
#include "CAccessories.h"

#include <QString>

#include <filesystem>
#include <memory>
#include <vector>

// The accessory categories the lab's catalogue ("Config/software_config.xml" of the
// application folder) offers for a cover: under software_configuration/Lumio_Folianto, the
// product-mode group whose attribute "mode" is productMode, in its Cover_List the first Cover
// whose leading Index is coverIndex, and there every Accessories_Category after that Index.
// None when the catalogue cannot be read or names no such group or cover.
std::vector<std::shared_ptr<CAccessoriesCategory>> FOLReadAccessoryCategories(const std::filesystem::path& applicationFolder,
                                                                              const QString& productMode,
                                                                              const QString& coverIndex);
