#include "CDefaultEffectRenderers.h"

#include "CEffectRenderers.h"
#include "CSkewPerspectiveRenderer.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    set.skew = std::make_shared<CSkewPerspectiveRenderer>();
    CEffectRenderers::install(std::move(set));
}
