#include "CDefaultEffectRenderers.h"

#include "CAlphaMaskRenderer.h"
#include "CEffectRenderers.h"
<<<<<<< HEAD
<<<<<<< HEAD
#include "CPaintFrameRenderer.h"
#include "CSkewPerspectiveRenderer.h"
=======
#include "COutlinePathRenderer.h"
>>>>>>> outline
=======
#include "CGlowEffectRenderer.h"
#include "CShadowEffectRenderer.h"
>>>>>>> glow

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
<<<<<<< HEAD
<<<<<<< HEAD
    set.mask = std::make_shared<CAlphaMaskRenderer>();
    set.frame = std::make_shared<CPaintFrameRenderer>();
    set.skew = std::make_shared<CSkewPerspectiveRenderer>();
=======
    set.outline = std::make_shared<COutlinePathRenderer>();
>>>>>>> outline
=======
    set.glow = std::make_shared<CGlowEffectRenderer>();
    set.shadow = std::make_shared<CShadowEffectRenderer>();
>>>>>>> glow
    CEffectRenderers::install(std::move(set));
}
