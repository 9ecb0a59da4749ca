#include "CApplicationContext.h"

#include "FOLStringTable.h"

#include <atomic>

namespace {
std::atomic<CApplicationContext*> g_context{nullptr};
}

CApplicationContext* CApplicationContext::shared()
{
    return g_context.load();
}

void CApplicationContext::setShared(CApplicationContext* context)
{
    g_context.store(context);
}

std::string CApplicationContext::getPageExt() const
{
    return FOLLocalizedString(isTemplateMode() ? "IDS_TEMPLATEFILE_EXT" : "IDS_PAGEFILE_EXT");
}

const std::vector<CApplicationContext::DefaultColor>& CApplicationContext::defaultEffectColors()
{
    static const std::vector<DefaultColor> colors = {
        {"DefaultInsideOutlineColor", QColor::fromRgbF(1, 0, 0, 1)},
        {"DefaultCenterOutlineColor", QColor::fromRgbF(0, 0, 1, 1)},
        {"DefaultOutsideOutlineColor", QColor::fromRgbF(0, 0, 0, 1)},
        {"DefaultColorInnerGlow", QColor::fromRgbF(0, 0, 1, 1)},
        {"DefaultColorOuterGlow", QColor::fromRgbF(1, 0, 0, 1)},
        {"DefaultColorForShadow", QColor::fromRgbF(0, 0, 0, 1)},
    };
    return colors;
}
