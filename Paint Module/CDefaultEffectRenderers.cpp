#include "CDefaultEffectRenderers.h"

#include "CAlphaMaskRenderer.h"
#include "CEffectRenderers.h"
<<<<<<< HEAD
#include "CPaintFrameRenderer.h"
#include "CSkewPerspectiveRenderer.h"
=======
#include "COutlinePathRenderer.h"
>>>>>>> outline

void FOLInstallDefaultEffectRenderers()
{
    CEffectRenderers set;
    // One line per renderer, each in a file of its own.
<<<<<<< HEAD
    set.mask = std::make_shared<CAlphaMaskRenderer>();
    set.frame = std::make_shared<CPaintFrameRenderer>();
    set.skew = std::make_shared<CSkewPerspectiveRenderer>();
=======
    set.outline = std::make_shared<COutlinePathRenderer>();
>>>>>>> outline
    CEffectRenderers::install(std::move(set));
}
