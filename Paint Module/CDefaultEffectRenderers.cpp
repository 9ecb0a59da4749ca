#include "CDefaultEffectRenderers.h"

#include "CAlphaMaskRenderer.h"
#include "CEffectRenderers.h"
#include "CPaintFrameRenderer.h"
#include "CSkewPerspectiveRenderer.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    set.mask = std::make_shared<CAlphaMaskRenderer>();
    set.frame = std::make_shared<CPaintFrameRenderer>();
    set.skew = std::make_shared<CSkewPerspectiveRenderer>();
    CEffectRenderers::install(std::move(set));
}
