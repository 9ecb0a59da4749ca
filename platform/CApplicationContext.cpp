#include "CApplicationContext.h"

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
