#include "CDefaultEffectRenderers.h"

#include "CEffectRenderers.h"
#include "CGlowEffectRenderer.h"
#include "CShadowEffectRenderer.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    set.glow = std::make_shared<CGlowEffectRenderer>();
    set.shadow = std::make_shared<CShadowEffectRenderer>();
    CEffectRenderers::install(std::move(set));
}
