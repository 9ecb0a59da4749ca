#pragma once
// The album's files on disk: saving the album file, adding, deleting and dropping pages,
// saving one page entry's document, and the check of the images the page files name.
// They work on the album model and write through the album and page writers.
#include <QString>
#include <QStringList>

#include <tinyxml.h>

#include <optional>
#include <string>
#include <vector>

class CActiveAlbumPage;
class CAlbumManager;
class CAlbumPageDoc;

// new: addActiveDoc, then saveProject; else setActiveAlbumPage. False when the album
// file could not be saved (see the album's lastSaveError).
bool insertDocument(CAlbumManager& album, int index, CAlbumPageDoc* doc, bool newDoc);
// Recounts the photos of the loaded pages and writes the album file. False, with the
// album's lastSaveError, when it could not be written; the previous file is then whole.
bool saveProject(CAlbumManager& album);
// Closes the entry's document without asking, removes its page file and page image and
// the entry itself.
void deletePage(CAlbumManager& album, int index);
// Drops the entries whose page file is gone and saves the album. An entry whose page
// folder is missing too (a disk that is not mounted) is kept; its name is listed in the
// answer with every entry that was dropped.
QStringList validatePageFileList(CAlbumManager& album);
// Saves the entry's page document to its page file in the album's page folder when it
// has unsaved changes (saveAlbumPage2 also clears the change count). False only when a
// save was tried and failed.
bool saveAlbumPage(CActiveAlbumPage& page, const CAlbumManager& album);
bool saveAlbumPage2(CActiveAlbumPage& page, const CAlbumManager& album);
// One file reference of a page file that now names another file.
struct FOLMovedFile {
    QString from, to;
    int kind = 0;         // the search's kind: 2 is a photo (not clip-art), counted in the unique-photo list
    bool listed = true;   // counted in the album's file list
};
// The album's file lists follow references rewritten in page files that are not open: one
// use of each moved file goes to the file that took its place (none when `to` is empty).
void FOLMoveFileUses(CAlbumManager& album, const std::vector<FOLMovedFile>& moves);
// The album file on disk follows the same moves (its file, unique-photo and favourite
// lists), so that it agrees with page files rewritten on disk whether or not the album is
// saved later. Entries not moved keep their text. False, with error, when it cannot be
// read or written; an album file not written yet is left alone.
bool FOLMoveFileUsesInAlbumFile(const QString& albumFile, const std::vector<FOLMovedFile>& moves,
                                QString* error = nullptr);
// Checks every page file's images, repairs the paths the application's search finds and
// writes the album's missingFilesLogName in the page folder when files stay missing (or
// a page cannot be read). The album's lists follow the repairs: in memory those of pages
// not open (an open page moves its own uses when it takes the file), on disk all of them.
// True when nothing is missing.
bool ValidateAlbumData(CAlbumManager& album);
// One page file's check: the paths still missing, each preceded by "\n"; nullopt when
// the file cannot be read or has no Document element (error tells why). The references
// rewritten in the file are added to moved.
std::optional<QStringList> readxmlforvalidation(const CAlbumManager& album, const QString& path,
                                                QString* error = nullptr,
                                                std::vector<FOLMovedFile>* moved = nullptr);

// Files inside the application folder may be named relative to it (the demo album names its
// pictures so, and travels with a copied or moved application folder). The path a stored
// text names: a relative text below the application folder; an absolute text, the empty
// text and the clip-art drop mark "XXX" as they stand.
std::string FOLStoredFilePath(const std::string& stored);
QString FOLStoredFilePath(const QString& stored);
// The text that names a file relative to the application folder when it lies inside it;
// any other path as it stands.
std::string FOLFileNameRelativeToApplication(const std::string& path);

// A page file's image references, in the order the check and the backup take them: the
// background texture, then for each photo object its mask, its frame and its picture.
struct FOLPageFileReference {
    TiXmlElement* element = nullptr;  // holds the path as its text
    int kind = 0;                     // the search's kind: 1 texture, 4 mask, 5 frame, 2 picture, 3 clip-art
    TiXmlElement* object = nullptr;   // the object's element; null for a page's background
    bool listed = true;               // the album's file list counts the file
};
// Only references whose element exists are listed.
std::vector<FOLPageFileReference> FOLPageFileReferences(TiXmlElement* document);
// Every image file the page reader looks for, for a file found again to be written into
// the page: the backgrounds of both pages of a spread; for each object its mask, its frame,
// the textures of its outlines and of its fill, and a photo's or clip-art's picture. The
// texture of a shape, a text or a line is not counted by the album's file list.
std::vector<FOLPageFileReference> FOLPageFileLocatedReferences(TiXmlElement* document);

// A page file read for its references: its bytes (with the preview blocks after the XML)
// and its XML with white space as it stands.
struct FOLLoadedPageFile {
    std::string bytes;
    TiXmlDocument xml;
    TiXmlElement* document = nullptr;  // the root's Document element
};
// False, with error, when the file cannot be read or has no Document element.
bool FOLLoadPageFileXml(const QString& path, FOLLoadedPageFile& page, QString* error = nullptr);
// Writes the XML back in place of the file's (through a temporary file), keeping its
// preview blocks. False, with error, on failure.
bool FOLSavePageFileXml(const FOLLoadedPageFile& page, const QString& path, QString* error = nullptr);
// Replaces the element's content by one text.
void FOLSetElementText(TiXmlElement* element, const std::string& text);
