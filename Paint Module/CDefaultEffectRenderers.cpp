#include "CDefaultEffectRenderers.h"

#include "CBlurSharpEffectRenderer.h"
#include "CEffectRenderers.h"
#include "CRotationEffectRenderer.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    set.blurSharp = std::make_shared<CBlurSharpEffectRenderer>();
    set.rotation = std::make_shared<CRotationEffectRenderer>();
    CEffectRenderers::install(std::move(set));
}
