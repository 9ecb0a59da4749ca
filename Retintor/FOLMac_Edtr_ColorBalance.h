#pragma once
#include "FOLMac_Edtr_Tables.h"

// The colour balance tables: three axes (cyan–red, magenta–green, yellow–blue) shifted by
// amounts −100..100 in each of three tone ranges (0 shadows, 1 midtones, 2 highlights),
// weighted by fixed tables. Each channel is mapped on its own.
class FOLMac_Edtr_ColorBalance {
public:
    FOLMac_Edtr_ColorBalance() { InitSMH(); }

    void InitSMH();
    // Builds r_lookup, g_lookup, b_lookup from the nine amounts.
    void CreateRGBLUT();

    int crsval[3] = {0, 0, 0};
    int mgsval[3] = {0, 0, 0};
    int ysbval[3] = {0, 0, 0};

    double shadows_add[256], midtones_add[256], highlights_add[256];
    double shadows_sub[256], midtones_sub[256], highlights_sub[256];
    FOLEdtrTable r_lookup{}, g_lookup{}, b_lookup{};

private:
    FOLEdtrTable axisTable(const int amounts[3]) const;
};
