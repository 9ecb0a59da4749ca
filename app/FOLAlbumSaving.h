#pragma once
#include <QString>

#include <filesystem>
#include <functional>

class CAlbumManager;
class FOLController;
class FOLDocument;

// The album's Save and Save As and a page window's close question, on the application
// controller. Every question and failure goes through the alert helper (tests answer it).

// The album has no file of its own yet: never saved, or still "$Untitled_Album". Save
// and export both send such an album to Save As first.
bool FOLAlbumNeedsSaveAs(const CAlbumManager& album);

// File > Save (the toolbar's save): an album never saved, or still "$Untitled_Album", goes
// to Save As; otherwise the album file and then every page with unsaved changes are
// written, each through a temporary file. False when the user cancelled or a file could
// not be written: the alert names it, and what was not written stays edited, so the
// album stays open with its changes.
bool FOLSaveAlbumCommand(FOLController& controller);

// File > Save As (the toolbar's Save As): the controller's save panel, which saves the
// album under the name chosen (FOLAlbumSaveAs). False when the user cancelled (m_bSaveAs
// then NO), the name was refused or the album could not be saved there.
bool FOLSaveAsCommand(FOLController& controller);

// Keeps the open album's unsaved work where it is, without asking: the album file and every
// changed page are written in place (an unnamed album in its working folder, where the next
// start finds it), as the memory guard writes a page it lets go. A page in crop mode drops
// its crop first. False, with the reason logged, when something could not be written.
bool FOLKeepAlbumSafe(FOLController& controller);

// The basket check of Save As: true when the album file path may be used (no basket
// "MyBasket.xml" at basketPath, or it does not list the path); false when the basket lists
// it or cannot be read.
bool FOLReadBasketXML(const std::filesystem::path& basketPath, const QString& albumPath);

// Save As to the album file path chosen in the save panel (".xlb"; the page folder is the
// path without extension). Refused with an alert: the album's own file, a name the order
// basket lists. The page folder is copied (files only, not sub-folders) into a new folder
// beside the target; an album already there is replaced only once that copy is whole.
// Then the album is renamed, the page strip shows the pages in the new place, and the album
// is saved there with its pages; later edits go there only. A failed copy is reported and
// leaves the album, its name and the files at the target as they were. The untitled album,
// once saved whole under a name, leaves its folder and file behind only when they hold
// something Save As did not take (then the next New asks about them).
bool FOLAlbumSaveAs(FOLController& controller, const QString& chosenPath);

// The album file of an album whose page folder moved from `fromFolder` to `toFolder` (the
// file moved beside it): its project name and the pages its page list names in the old
// folder follow, as Save As does for the album it saves; everything else in the file stays.
// False, with error set, when the file is no album or cannot be written.
bool FOLMoveAlbumFileToFolder(const QString& albumFile, const QString& fromFolder, const QString& toFolder,
                              QString* error);

// How the page window leaves crop mode when it is closed in it: applyCrop takes the crop
// (false when it cannot), cancelCrop drops it.
struct FOLCropCloseSteps {
    std::function<bool()> applyCrop;
    std::function<void()> cancelCrop;
};

// The page window's close question (canCloseDocument): true when the window may close,
// and then the page document has been closed (onCloseDocument). In crop mode the user is
// asked "Save" / "Don't Save" / "Cancel": "Save" applies the crop and saves the page
// before closing, "Cancel" keeps the window in crop mode, "Don't Save" drops the crop.
// Outside crop mode a page with unsaved changes closes only when the album is closed
// (the album's close question); an unchanged page closes unless an album close was
// refused.
bool FOLCanCloseDocument(FOLController& controller, FOLDocument& document, const FOLCropCloseSteps& crop);

// onCloseDocument: the page document leaves the album's loaded pages and is destroyed.
void FOLCloseDocument(FOLController& controller, FOLDocument& document);
