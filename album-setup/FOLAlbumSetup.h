#pragma once

class FOLController;
class FOLMainWindows;

// Gives the program the album setup: File > New ("newDocument:") and the end of start-up
// run the new-album wizard.
void FOLInstallAlbumSetup(FOLMainWindows& windows);

// The New album command: closes the open album (asking what must be asked), runs the
// wizard, and opens the new album's first page, or makes the first page of an album of a
// size the user defined.
void FOLNewAlbumCommand(FOLController& controller);
