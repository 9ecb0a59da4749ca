/*
 * Maps drawer modes to library kinds, tells which kinds have a category group, and finds the
 * settings that hold those groups. Group lookups and writing both reach the settings through
 * categorySettings(), so settings installed by setCategorySettings() take effect for both at once.
 */
#include "FOLLibraryKinds.h"

#include "CAppInfo.h"
#include "FOLController.h"

int nThumbOpenMode = CAppInfo::kPhotos;

namespace {
CAppInfo* g_settings = nullptr;
}

namespace FOLLibraryKinds {

int kindForDrawerMode(int drawerMode)
{
    switch (drawerMode) {
    case 1: return CAppInfo::kPhotos;
    case 2: return CAppInfo::kClipArt;
    case 3: return CAppInfo::kBorders;
    case 4: return CAppInfo::kMasks;
    case 5: return CAppInfo::kProjects;
    case 6: return CAppInfo::kBackgrounds;
    case 7: return CAppInfo::kTextures;
    case 8: return CAppInfo::kSlideShows;
    default: return 0;
    }
}

bool hasCategoryGroup(int kind)
{
    switch (kind) {
    case CAppInfo::kBackgrounds:
    case CAppInfo::kPhotos:
    case CAppInfo::kClipArt:
    case CAppInfo::kTextures:
    case CAppInfo::kMasks:
    case CAppInfo::kBorders:
    case CAppInfo::kProjects:
    case CAppInfo::kSlideShows:
        return true;
    default:
        return false;
    }
}

CAppInfo* categorySettings()
{
    // Installed settings win over the controller's. The pointer is borrowed and never deleted
    // here, so set it back to null before that object goes.
    if (g_settings)
        return g_settings;
    FOLController* controller = FOLController::sharedController();
    return controller ? &controller->appInfo() : nullptr;
}

void setCategorySettings(CAppInfo* settings)
{
    g_settings = settings;
}

CCategoryInfoGrp* categoryGroup(int kind)
{
    CAppInfo* settings = categorySettings();
    return settings && hasCategoryGroup(kind) ? settings->getCategoryGrp(kind) : nullptr;
}

bool writeCategorySettings()
{
    FOLController* controller = FOLController::sharedController();
    CAppInfo* settings = categorySettings();
    // The addresses are compared: installed settings, or a run without a controller, count as
    // success and write nothing.
    if (!controller || settings != &controller->appInfo())
        return true;
    return settings->writeAppSettings(controller->getApplicationPath());
}

} // namespace FOLLibraryKinds
