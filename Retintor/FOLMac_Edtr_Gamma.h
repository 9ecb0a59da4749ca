#pragma once

// The gamma slider's map: positions −1000..0, −500 for gamma 1.0; the gamma falls towards
// 0.1 at the right end and grows to 9.99 at the left end, never turning back on the way.
float FOLEdtrCalculateGamma(int position);
// The slider position for a gamma typed into the field; *applied gets the gamma the
// position stands for (the typed one limited to 0.1..9.99).
int FOLEdtrGammaPosition(float gamma, float* applied = nullptr);
