#pragma once
#include "FOLMac_Edtr_Tables.h"

class BSPCurveModel;
class FOLMac_Edtr_ColorBalance;
class FOLMac_Edtr_Histogramdata;

// Levels, then the curves (master, then each colour), then colour balance, folded into one
// table per colour, so the three adjustments cost one pass over the photo.
struct FOLEdtrCombinedTables {
    FOLEdtrTable red, green, blue;
};
FOLEdtrCombinedTables FOLEdtrCombine(const FOLMac_Edtr_Histogramdata& levels, const BSPCurveModel curves[4],
                                     const FOLMac_Edtr_ColorBalance& balance);
bool FOLEdtrApplyCombined(BitmapImageRep& bitmap, const FOLEdtrCombinedTables& tables);
// From the untouched `from` into `to` of the same layout, in the one pass.
bool FOLEdtrApplyCombined(const BitmapImageRep& from, BitmapImageRep& to, const FOLEdtrCombinedTables& tables);
