#include "CDefaultEffectRenderers.h"

#include "CEffectRenderers.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    CEffectRenderers::install(std::move(set));
}
