#pragma once
#include <QString>

class CAppInfo;

// The content folders shipped in the application folder become library categories at
// every start ("Projects", "Backgrounds", "Photos", "Masks", "Borders", "Brushes",
// "Texture", "SlideShow", names compared ignoring case), and the page-size presets get
// the four standard ones. Links to folders are followed, but a folder already met on the
// way down (a link loop) is not entered again.
namespace FOLContentCategories {

// Scans the sub-folders of path for content folders and adds their categories.
void updateAllCategoriesForPath(CAppInfo& settings, const QString& path);
// The categories of one content folder and, depth first, of its sub-folders.
void createEntries(CAppInfo& settings, const QString& path, const QString& type, int kind, bool createSelf);
// With 1, appends the standard presets whose descriptions the list lacks (ignoring case).
void updatePresets(CAppInfo& settings, int n);

} // namespace FOLContentCategories
