/*
 * Fills each of the eight renderer slots with its concrete class and publishes them together as
 * the process's current set.
 */
#include "CDefaultEffectRenderers.h"

#include "CAlphaMaskRenderer.h"
#include "CBlurSharpEffectRenderer.h"
#include "CEffectRenderers.h"
#include "CGlowEffectRenderer.h"
#include "COutlinePathRenderer.h"
#include "CPaintFrameRenderer.h"
#include "CRotationEffectRenderer.h"
#include "CShadowEffectRenderer.h"
#include "CSkewPerspectiveRenderer.h"

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
    set.mask = std::make_shared<CAlphaMaskRenderer>();
    set.blurSharp = std::make_shared<CBlurSharpEffectRenderer>();
    set.frame = std::make_shared<CPaintFrameRenderer>();
    set.skew = std::make_shared<CSkewPerspectiveRenderer>();
    set.rotation = std::make_shared<CRotationEffectRenderer>();
    set.outline = std::make_shared<COutlinePathRenderer>();
    set.glow = std::make_shared<CGlowEffectRenderer>();
    set.shadow = std::make_shared<CShadowEffectRenderer>();
    // Installing comes last because the set is const once published: a slot left empty here would
    // stay null for the drawing code until another install.
    CEffectRenderers::install(std::move(set));
}
