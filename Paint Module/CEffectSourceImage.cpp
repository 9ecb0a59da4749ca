#include "CEffectSourceImage.h"

#include "CCommonInterface.h"
#include "CExportDetails.h"

#include <QtGlobal>

std::unique_ptr<FOLMacCMBitmap> FOLLoadEffectSource(const std::string& path, bool bExport)
{
    if (path.empty())
        return nullptr;
    std::unique_ptr<FOLMacCMBitmap> bitmap =
        bExport ? FOLMacCMBitmap::fromFile(path, g_CommonInterface().GetLMCPassword().c_str())
                : g_ExportDetails().GetBitmap(path);
    if (!bitmap || bitmap->isEmpty() || bitmap->pixelsWide() < 1 || bitmap->pixelsHigh() < 1)
        return nullptr;
    return bitmap;
}

void FOLNoteUnreadableSource(std::string& unreadableFile, const std::string& path)
{
    if (unreadableFile == path)
        return;
    unreadableFile = path;
    if (!path.empty())
        qWarning("The image file %s cannot be read; the object is drawn without it.", path.c_str());
}
