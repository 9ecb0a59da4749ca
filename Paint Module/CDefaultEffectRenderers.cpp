#include "CDefaultEffectRenderers.h"

#include "CAlphaMaskRenderer.h"
#include "CEffectRenderers.h"
#include "CPaintFrameRenderer.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    set.mask = std::make_shared<CAlphaMaskRenderer>();
    set.frame = std::make_shared<CPaintFrameRenderer>();
    CEffectRenderers::install(std::move(set));
}
