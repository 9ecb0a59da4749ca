#pragma once

// The program's windows: every page in a page window with its canvas and rulers, and the
// palettes, panels and dialogs the backdrop installs. Set before the run starts.
void FOLInstallProgramWindows();

class FOLMainWindows;
// The palettes, panels and dialogs alone, as the backdrop installs them.
void FOLInstallProgramPanels(FOLMainWindows& windows);
