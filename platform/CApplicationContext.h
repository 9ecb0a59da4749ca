#pragma once
#include "FOLGeometry.h"

#include <QColor>
#include <QVariant>
#include <QVariantMap>

#include <filesystem>
#include <memory>
#include <string>

class BitmapImageRep;
class CPaintObj;
class CCanvasData;
class I_UI_Object_Info_Updater;
struct _tag_FILESLIST;

// The thumbnail lists of the main program that show page files.
enum class CPageThumbList {
    AlbumPages,  // the page strip's album-pages list
    Templates,   // the template palette's list
};

// A saved page's thumbnail as the page document hands it to the list that shows the page.
// The entry and the thumbnail are shared, so a receiver may keep them past the call.
struct catalogdata_type {
    std::shared_ptr<const _tag_FILESLIST> pFileList;  // the page file: path, time, size in pixels, 24 bits
    std::shared_ptr<const BitmapImageRep> pThmBmp;    // 100 x 100, 24 bits, bytes in the stored order B, G, R
    CPageThumbList list = CPageThumbList::AlbumPages;
    int nPageIndex = -1;  // the page's index in its album; -1 when the album does not list it
    int nReserved = 0;
    // What the list is told about the album ("ISPANAROMIC", "HASCOVERPAGE", "TOTALPAGES",
    // "ISTEMPLATE", "FIRSTPAGEPOSITION"), given to it before the thumbnail.
    QVariantMap albDict;
};

// The one interface through which model code (image layer, page objects, effects, the
// compositor) asks the application for what it owns. The main program, the export
// renderer and the tests each provide one; model code never includes a widget header.
//
// Exactly one context is current for the process (set at start-up). Calls that concern
// the page view (current canvas, zoom, redraw) are main-thread calls; the others are
// safe from any thread.
class CApplicationContext {
public:
    virtual ~CApplicationContext() = default;

    // The folder that holds the programs, Resources and every configuration file.
    virtual std::filesystem::path getApplicationPath() const = 0;
    // The password of protected image files (QVZ files, masks, frames, textures).
    virtual std::string GetLMCPassword() const = 0;

    // The profile store: sections of named integer and text entries.
    virtual int getProfileInt(const std::string& section, const std::string& entry, int defaultVal) = 0;
    virtual bool writeProfileInt(const std::string& section, const std::string& entry, int value) = 0;
    virtual std::string getProfileString(const std::string& section, const std::string& entry,
                                         const std::string& defaultString) = 0;
    virtual bool writeProfileString(const std::string& section, const std::string& entry,
                                    const std::string& value) = 0;

    // The application settings' preference map (colours as QColor, numbers, texts); an
    // invalid QVariant when the key is absent.
    virtual QVariant getPrefrenceInfo(const std::string& key) const = 0;
    virtual void setPrefrenceInfo(const std::string& key, const QVariant& value) = 0;

    // Where an image is to be read: the path itself when it exists, else what the
    // application's searches find (kind 2 = photo).
    virtual std::string browseImageFile(const std::string& path, int flag, FOLSize size,
                                        const std::string& tempFileName, bool isProjectLoading) = 0;

    // Application state.
    virtual bool isExportRunning() const = 0;     // an export worker is rendering (m_blExportOn)
    virtual bool isPageSizeExport() const = 0;    // the canvas uses the page, not the cover size (bExportIsOn)
    virtual bool isTemplateMode() const = 0;      // a template, not an album page, is edited
    virtual bool isChangeModeForFlip() const = 0; // the page editor is updating flipped photos
    virtual bool isAlbumOpen() const = 0;
    virtual int currentAlbumIndex() const = 0;    // page being opened or shown; 0 is the cover when there is one
    virtual bool hasCoverPage() const = 0;
    virtual bool isProportionChecked() const = 0; // the information panel's proportion switch
    // The album-wide page settings' cover page size in pixels and page border width;
    // 0 without an album.
    virtual int coverPageWidth() const { return 0; }
    virtual int coverPageHeight() const { return 0; }
    virtual int albumOutlineWidth() const { return 0; }
    // The open album's page border colour; invalid without an album.
    virtual QColor albumOutlineColor() const { return QColor(); }
    // The running program's version text; empty when it cannot be read.
    virtual std::string applicationVersion() const { return {}; }
    // The template library's page position for content on a spread: -1 left page,
    // 0 both pages, 1 right page.
    virtual int templatePagePosition() const { return 0; }
    // Album files: a parent album is being shown (its product goes to the backup
    // records), pages are being imported from another album, the page size album setup
    // holds (written to and read from album files), the export dialog's mode (1 while
    // pages are prepared for export, which also reads their image-data side files).
    virtual bool isParentAlbumMode() const { return false; }
    virtual bool isImportingPages() const { return false; }
    virtual int albumSetupPageWidth() const { return 0; }
    virtual int albumSetupPageHeight() const { return 0; }
    virtual void setAlbumSetupPageSize(int width, int height) {}
    virtual int exportDialogMode() const { return 0; }
    // Opening pages: the next page is made from a template (bFromTemplate), gets a new
    // album page entry (m_blIsNew), and the page settings were changed (m_blModifyPageInfo).
    virtual bool isPageFromTemplate() const { return false; }
    virtual bool isNewPage() const { return false; }
    virtual bool isPageInfoModified() const { return false; }
    // The page file extension of the current mode, with its dot (localised
    // IDS_TEMPLATEFILE_EXT in template mode, else IDS_PAGEFILE_EXT).
    virtual std::string getPageExt() const;

    // The current page document; null / neutral values when there is none.
    virtual CCanvasData* currentCanvas() = 0;
    virtual float zoomScale() const = 0;
    virtual int editMode() const = 0;             // 0 normal, 1 crop mode, 2 the second special mode
    virtual bool isViewActive() const = 0;
    virtual bool isSelected(const CPaintObj* object) const = 0;
    // Asks the current page view to redraw a page rectangle.
    virtual void setNeedsDisplayInRect(const FOLRect& rect) = 0;

    // The panels' side of selecting an object: the object's effect flags arrive in the
    // updater; the effects box can be reset and disabled. Nothing without panels.
    virtual void objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) {}
    virtual void objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) {}
    virtual void effectsBoxDeselect() {}
    // The modifier keys held in the event being handled, as the key table's flags
    // (kFOLShiftKeyMask, …); none where no events come.
    virtual unsigned long currentModifierFlags() const { return 0; }
    // The Shift key is held in the current event (a handle drag is then symmetric).
    bool isShiftKeyDown() const;

    // A page was saved: its thumbnail goes to the list the record names (stored in the
    // thumbnail cache of the page's folder). Nothing without those lists.
    virtual void onUpdateprjCatalog(const catalogdata_type& record) {}
    // The page strip shows the page file at index again (its thumbnail made anew from the
    // file when bMakeNewThumb, else taken from the cache), redraws, and marks the page's
    // cell with a red border of width 1. Nothing without a page strip.
    virtual void refreshStoryBoardPage(const std::string& path, int index, bool bMakeNewThumb) {}

    // The album's used-file list follows the page's objects (a thumbnail of a used file
    // is marked red). An object leaves the page (blDelete), or an object enters or is
    // replaced: oldObj leaves, newObj enters; either may be null. Nothing without an album.
    virtual void updateFilListFromUndoManager(const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete) {}
    // A file enters and another leaves the used-file list (the page background's
    // texture); an empty path stands for none.
    virtual void updateFilListFromUndoManager(const std::string& strAdd, const std::string& strRemove) {}

    // The process's context; null until one is installed.
    static CApplicationContext* shared();
    static void setShared(CApplicationContext* context);
};
