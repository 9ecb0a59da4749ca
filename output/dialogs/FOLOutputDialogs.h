#pragma once

class FOLMainWindows;

// The output dialogs the album designer's commands open: the e-mail dialog for pages and
// the export and order dialog. The program installs them with its other windows.
namespace FOLOutputDialogs {
void install(FOLMainWindows& windows);
}
