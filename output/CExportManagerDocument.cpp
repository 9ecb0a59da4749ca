// The compositions of a page: its object list and canvas data.
#include "CExportManager.h"

#include "FOLPageModel.h"

// The pointers are borrowed from the document's shared pointers, so the list is valid only while
// the document keeps these objects. The document's own order is kept, and a page without objects
// gives an empty list.
CPageObjects CExportManager::pageObjectsOf(const FOLPageModel& document)
{
    CPageObjects objects;
    objects.reserve(document.getObjects().size());
    for (const std::shared_ptr<CPaintObj>& object : document.getObjects())
        objects.push_back(object.get());
    return objects;
}

std::unique_ptr<FOLMacCMBitmap> CExportManager::composeFinalPage(const FOLPageModel& document, bool bWaterMark,
                                                                 bool bForPrint, const CExportJob& job,
                                                                 std::string& error)
{
    // Checked before the canvas data is dereferenced below. The error text also tells this failure
    // from a cancelled export, which returns null with an empty error.
    if (!document.getCanvasData()) {
        error = "The page has no canvas to compose.";
        return nullptr;
    }
    return composeFinalPage(pageObjectsOf(document), *document.getCanvasData(), bWaterMark, bForPrint, job, error);
}

bool CExportManager::exportPage(const FOLPageModel& document, const std::string& strFinalPath,
                                const std::string& strFileType, bool bWaterMark, bool bCenterFoldMark, bool bSplit,
                                bool bForPrint, const CExportJob& job, std::string& error)
{
    if (!document.getCanvasData()) {
        error = "The page has no canvas to compose.";
        return false;
    }
    // The temporary object list lives until this call returns, so the whole export can read it.
    return exportPage(pageObjectsOf(document), *document.getCanvasData(), strFinalPath, strFileType, bWaterMark,
                      bCenterFoldMark, bSplit, bForPrint, job, error);
}
