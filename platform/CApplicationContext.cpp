/*
 * Holds the process-wide context pointer and answers two questions through the virtual methods of
 * whichever context is asked.
 */
#include "CApplicationContext.h"

#include "FOLKeyTable.h"
#include "FOLStringTable.h"

#include <atomic>

namespace {
// Not owned: replacing it deletes nothing, so the installer manages the context's lifetime.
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

bool CApplicationContext::isShiftKeyDown() const
{
    return (currentModifierFlags() & kFOLShiftKeyMask) != 0;
}
