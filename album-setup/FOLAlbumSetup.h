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

// The parent album of the album file m_sBackupProjectPath (the controller in parent-album
// mode): the open album closes, that album is read as the source, the wizard offers the
// products that bind it, and the new album it makes opens at its first page. The mode
// ends however the wizard ends.
void FOLShowParentAlbumCommand(FOLController& controller);

// The import of pages of another album into the open one (the template panel's import
// button): the page in front is saved first unless Shift is held, then the open-album
// window runs in page-import mode.
void FOLImportPagesCommand(FOLController& controller);

// Page > Page Properties: the wizard runs as "Change Page Properties" on the open album and
// the page in front.
void FOLPageChangePropertiesCommand(FOLController& controller);
