#pragma once

class CAppInfo;
class CCategoryInfoGrp;

// The library kind the gallery shows (2 backgrounds, 3 photos, 4 clip-art, 6 textures,
// 7 masks, 8 borders, 11 projects, 12 slide shows). Main thread only.
extern int nThumbOpenMode;

namespace FOLLibraryKinds {

// The library kind of a category list's drawer mode (1 photos … 8 slide shows); 0 for
// any other mode.
int kindForDrawerMode(int drawerMode);
// Kinds that have a category group.
bool hasCategoryGroup(int kind);

// The application settings the category lists and the dialog edit: the running
// controller's, unless a test installed its own.
CAppInfo* categorySettings();
void setCategorySettings(CAppInfo* settings);  // null: back to the controller's
// The settings' group of a kind; null for a kind without one or without settings.
CCategoryInfoGrp* categoryGroup(int kind);
// The categories as the user left them written to the program's settings file at once, so
// that a category made, renamed or deleted outlives a run that never reaches Quit. Only the
// running program's own settings are written; false when writing failed (the log says why).
bool writeCategorySettings();

} // namespace FOLLibraryKinds
