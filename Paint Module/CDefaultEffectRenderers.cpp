#include "CDefaultEffectRenderers.h"

#include "CEffectRenderers.h"
#include "COutlinePathRenderer.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    set.outline = std::make_shared<COutlinePathRenderer>();
    CEffectRenderers::install(std::move(set));
}
