/*
 * Keeps the installed context in one unowned pointer and supplies the base behaviour where nothing
 * overrides it: work folder, tool activation and logged errors.
 */
#include "CEnhancementContext.h"

#include "CDrawTool.h"
#include "FOLApplicationFolder.h"

#include <QDebug>

namespace {
CEnhancementContext* g_context = nullptr;
} // namespace

std::filesystem::path CEnhancementContext::workFolder() const
{
    return FOLApplicationFolder() / "Temp1";
}

void CEnhancementContext::selectTool(int drawAction)
{
    GetTheTools().SetActiveTool(drawAction);
}

void CEnhancementContext::reportError(const std::string& message)
{
    // The message goes in as an argument, so a percent sign in it is not read as a format.
    qWarning("%s", message.c_str());
}

CEnhancementContext& FOLEnhancementContext()
{
    static CEnhancementContext fallback;
    return g_context ? *g_context : fallback;
}

void FOLSetEnhancementContext(CEnhancementContext* context)
{
    g_context = context;
}
