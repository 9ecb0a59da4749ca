#pragma once

// Installs the effect renderers this program ships with (CEffectRenderers::install).
// Every program that draws page objects calls it once at start, before its first drawing;
// tests call it to draw with the real renderers.
void FOLInstallDefaultEffectRenderers();
