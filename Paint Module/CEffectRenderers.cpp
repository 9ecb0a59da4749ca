#include "CEffectRenderers.h"

#include <mutex>

namespace {
// Guards only the swap of the installed set; the sets themselves are immutable.
std::mutex& rendererLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const CEffectRenderers>& installedSet()
{
    static std::shared_ptr<const CEffectRenderers> set = std::make_shared<const CEffectRenderers>();
    return set;
}
} // namespace

std::shared_ptr<const CEffectRenderers> CEffectRenderers::current()
{
    std::lock_guard<std::mutex> guard(rendererLock());
    return installedSet();
}

void CEffectRenderers::install(CEffectRenderers renderers)
{
    auto set = std::make_shared<const CEffectRenderers>(std::move(renderers));
    std::lock_guard<std::mutex> guard(rendererLock());
    installedSet() = std::move(set);
}
