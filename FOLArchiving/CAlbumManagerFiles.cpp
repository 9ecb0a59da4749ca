/*
 * Keeps an album's files on disk in step with the album in memory. Saving goes through the
 * archiver and leaves its outcome in the album's last-save error, while deleting a page and
 * checking the page list remove entries from the album. The image check reads a page file as XML,
 * turns stored texts into full paths, asks the application's search for the missing ones and
 * writes the answers back. Those rewrites are collected as moves, which are then applied to the
 * album's lists in memory and to the album file, so a page has to be rewritten before its moves
 * are passed on.
 */
#include "CAlbumManagerFiles.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CApplicationContext.h"
#include "CCommonInterface.h"
#include "FOLApplicationFolder.h"
#include "FOLNumberText.h"
#include "FOLStringTable.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"
#include "FOLPagePreviewBlocks.h"

#include <QDebug>
#include <QFile>

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

QString localized(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

// True only when the file is known to be missing; an error of the disk is not that.
bool isMissing(const QString& path)
{
    std::error_code ec;
    // This overload does not throw. A query that fails gives a type other than not_found, so a
    // page file that cannot be reached for lack of permission, for instance, is not taken for a
    // deleted one.
    const auto status = std::filesystem::status(fsPath(path), ec);
    return status.type() == std::filesystem::file_type::not_found;
}

void removeFile(const QString& path)
{
    std::error_code ec;
    // Best effort: removing a file that does not exist is no error, and other failures end in ec,
    // so the callers carry on either way.
    std::filesystem::remove(fsPath(path), ec);
}

// What the search answers for a file the user did not locate (the placeholder photos,
// the clip-art drop mark): the page keeps its own path, and the file counts as missing.
bool isStandIn(const std::string& found)
{
    const CCommonInterface& common = g_CommonInterface();
    const QString path = QString::fromStdString(found);
    const auto same = [&path](const std::string& other) {
        return path.compare(QString::fromStdString(other), Qt::CaseInsensitive) == 0;
    };
    // Letter case is ignored, so "xxx" counts as the drop mark just like "XXX".
    return same("XXX") || same(common.Get_H_Dummy_Path()) || same(common.Get_V_Dummy_Path());
}

// The first child element of each name in turn.
TiXmlElement* descend(TiXmlElement* element, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // Tested before each step, so a null start or a gap halfway gives null and callers need
        // not test the levels in between.
        if (!element)
            return nullptr;
        element = element->FirstChildElement(name);
    }
    return element;
}

// The entry's page file: P/N/S followed by the localized page-file extension.
QString pageFilePath(const CActiveAlbumPage& page, const CAlbumManager& album)
{
    return album.getPageFolder() + QLatin1Char('/') + page.getAlbumPageName() + localized("IDS_PAGEFILE_EXT");
}

} // namespace

bool insertDocument(CAlbumManager& album, int index, CAlbumPageDoc* doc, bool newDoc)
{
    // A page that is not new just takes its place in memory; nothing is written, so this branch
    // has no failure to report.
    if (!newDoc) {
        album.setActiveAlbumPage(doc, index);
        return true;
    }
    // The document has to be in the album first, because saveProject counts and archives what the
    // album holds at that moment.
    album.addActiveDoc(doc, index);
    return saveProject(album);
}

bool saveProject(CAlbumManager& album)
{
    // Loaded pages are recounted; the others keep the count stored for their place.
    int total = 0;
    // Example: a loaded page with 3 photos, an unloaded one with a stored count of 5 and an
    // unloaded one with no stored count give 3 + 5 + 0 = 8.
    for (int i = 0; i < album.getNoOfAlbumPages(); ++i) {
        if (const CAlbumPageDoc* doc = album.getDocPtr(i)) {
            const int count = doc->getNoOfPhotos();
            album.setNoOfPhotosAt(i, count);
            total += count;
        } else {
            const auto& counts = album.getNoOfPhotos();
            const auto it = counts.find(i);
            total += it == counts.end() ? 0 : it->second;
        }
    }
    // Set before the archiver receives the album, so that it sees the new counts.
    album.setNoOfPhotos(total);
    FOLArchiver writer;
    const bool saved = writer.archiveAlbum(album);
    // Success also clears the message left by an earlier failure.
    album.setLastSaveError(saved ? QString() : QString::fromStdString(writer.lastError()));
    // ValidateAlbumData raises this flag when the album file could not follow moved files. A
    // complete write settles that; a failed one leaves the flag as it was.
    if (saved)
        album.setAlbumFileBehind(false);
    return saved;
}

void deletePage(CAlbumManager& album, int index)
{
    const auto page = album.getActiveAlbumPage(index);
    if (!page)
        return;
    if (CAlbumPageDoc* doc = page->m_ptrDoc())
        doc->closeForDeletedPage();
    const CApplicationContext* app = CApplicationContext::shared();
    // The path is worked out while the entry still exists, since the index no longer stands for
    // this page once the entry is removed. Without an application context the localized extension
    // is used.
    const QString path = album.getPagePath(index, app ? QString::fromStdString(app->getPageExt()) : localized("IDS_PAGEFILE_EXT"));
    removeFile(path);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The extension is cut only when the last dot lies in the file name. In "/album.v2/P1" the dot
    // is at 6 and the last slash at 9, so ".jpg" is added to the whole path instead of cutting the
    // folder name.
    removeFile((dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path) + QStringLiteral(".jpg"));
    // No saveProject follows here, so writing the shorter page list to the album file is up to the
    // caller.
    album.removePageEntry(index);
}

QStringList validatePageFileList(CAlbumManager& album)
{
    QStringList report;
    // A page folder that is not there (a disk that is not mounted, a folder moved away)
    // loses no page: only a file missing from its folder is one that was deleted.
    const bool folderMissing = isMissing(album.getPageFolder());
    const QString extension = localized("IDS_PAGEFILE_EXT");
    bool dropped = false;
    // The index advances for kept pages only. After a removal the same index is tested again, as
    // the next entry has moved into it: with A, B, C and B's file deleted, C is checked at index
    // 1.
    for (int i = 0; i < album.getNoOfAlbumPages();) {
        const QString path = album.getPagePath(i, extension);
        if (!isMissing(path)) {
            ++i;
            continue;
        }
        if (folderMissing) {
            report << QStringLiteral("%1: the page file cannot be found; the page is kept.").arg(path);
            ++i;
            continue;
        }
        report << QStringLiteral("%1: the page file was deleted; the page is removed from the album.").arg(path);
        album.removePageEntry(i);
        dropped = true;
    }
    const QString albumFile = album.getPageFolder() + localized("IDS_ALBUM_EXT");
    // Without a dropped entry the album file stays untouched, and one known to be absent is not
    // created by this check.
    if (dropped && !isMissing(albumFile)) {
        // This may be another album than the open one (the open-album dialog shows it):
        // its file keeps its own product, never the one chosen for the open album.
        CAlbumConfigData product;
        TiXmlDocument document;
        if (FOLLoadXmlFile(document, fsPath(albumFile), false) && document.RootElement())
            FOLUnarchiver().setConfigData(document.RootElement()->FirstChildElement("ConfigData"), product);
        FOLArchiver writer;
        if (!writer.archiveAlbum(album, product, albumFile)) {
            // A failed write does not bring the dropped entries back into memory; it is told both
            // in the album's error and as the last line of the report.
            album.setLastSaveError(QString::fromStdString(writer.lastError()));
            report << album.lastSaveError();
        }
    }
    return report;
}

// An entry without a loaded document, or with an unchanged one, counts as success. Unlike
// saveAlbumPage2, this does not clear the change count itself after saving.
bool saveAlbumPage(CActiveAlbumPage& page, const CAlbumManager& album)
{
    CAlbumPageDoc* doc = page.m_ptrDoc();
    if (!doc || !doc->isDocumentEdited())
        return true;
    return doc->onSaveDocument(pageFilePath(page, album), false);
}

bool saveAlbumPage2(CActiveAlbumPage& page, const CAlbumManager& album)
{
    CAlbumPageDoc* doc = page.m_ptrDoc();
    if (!doc || !doc->isDocumentEdited())
        return true;
    // Clean only once the file is safely written.
    if (!doc->onSaveDocument(pageFilePath(page, album), true))
        return false;
    doc->clearChangeCount();
    return true;
}

namespace {

// The application folder the running program uses, as the placeholder photos name it.
std::filesystem::path applicationFolder()
{
    const CApplicationContext* context = CApplicationContext::shared();
    // With no context, or one without a path, FOLApplicationFolder answers instead, so relative
    // names can still be resolved.
    std::filesystem::path folder = context ? context->getApplicationPath() : std::filesystem::path();
    return folder.empty() ? FOLApplicationFolder() : folder;
}

} // namespace

// With the application in "/opt/app", "Demo/a.jpg" becomes "/opt/app/Demo/a.jpg", while
// "/home/a.jpg" comes back unchanged. Whether the file exists is not tested.
std::string FOLStoredFilePath(const std::string& stored)
{
    if (stored.empty() || stored.front() == '/' || QString::fromStdString(stored).compare(QLatin1String("XXX"), Qt::CaseInsensitive) == 0)
        return stored;
    return (applicationFolder() / stored).string();
}

QString FOLStoredFilePath(const QString& stored)
{
    return QString::fromStdString(FOLStoredFilePath(stored.toStdString()));
}

// The comparison works on the text of the paths alone, so the file need not exist and symbolic
// links are not followed. With the application in "/opt/app", "/opt/app/Demo/../Pics/a.jpg"
// becomes "Pics/a.jpg".
std::string FOLFileNameRelativeToApplication(const std::string& path)
{
    const std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    if (!file.is_absolute())
        return path;
    const std::filesystem::path relative = file.lexically_relative(applicationFolder().lexically_normal());
    // A result starting with ".." lies outside the folder, as "../other/a.jpg" does for
    // "/opt/other/a.jpg"; "." is the folder itself. Both keep their full path.
    if (relative.empty() || *relative.begin() == ".." || relative == ".")
        return path;
    return relative.string();
}

// The narrower of the two collectors: it takes the texture of the PaintShape background and the
// files of PaintPhoto objects, but no second background, outline or fill of an object. The
// pointers lead into the caller's XML document, which has to outlive the result.
std::vector<FOLPageFileReference> FOLPageFileReferences(TiXmlElement* document)
{
    std::vector<FOLPageFileReference> references;
    const auto add = [&references](TiXmlElement* element, int kind, TiXmlElement* object) {
        if (element)
            references.push_back({element, kind, object});
    };
    if (!document)
        return references;
    add(descend(document, {"CanvasData", "PaintShape", "ShFillPattern", "TextureFill", "TextureFileName"}), 1, nullptr);
    if (TiXmlElement* objects = document->FirstChildElement("Objects")) {
        for (TiXmlElement* photo = objects->FirstChildElement("PaintPhoto"); photo;
             photo = photo->NextSiblingElement("PaintPhoto")) {
            add(descend(photo, {"BaseObj", "ObjectProperties", "AlphaData", "FileName"}), 4, photo);
            add(descend(photo, {"BaseObj", "ObjectProperties", "FrameData", "FileName"}), 5, photo);
            // Clip-art is given kind 2 here as well. The object goes along so that
            // readxmlforvalidation can tell the two apart with holdsClipArt.
            add(photo->FirstChildElement("FileName"), 2, photo);
        }
    }
    return references;
}

namespace {

// A photo object that shows clip-art rather than a photo.
bool holdsClipArt(const TiXmlElement* object)
{
    // A number other than 0 means clip-art; a missing object, element or text counts as a photo.
    const TiXmlElement* type = object ? object->FirstChildElement("PaintImgType") : nullptr;
    return type && type->GetText() && FOLIntValue(std::string_view(type->GetText())) != 0;
}

} // namespace

std::vector<FOLPageFileReference> FOLPageFileLocatedReferences(TiXmlElement* document)
{
    std::vector<FOLPageFileReference> references;
    if (!document)
        return references;
    const auto add = [&references](TiXmlElement* element, int kind, TiXmlElement* object, bool listed) {
        if (element)
            references.push_back({element, kind, object, listed});
    };
    const auto texture = [](TiXmlElement* fill) { return descend(fill, {"TextureFill", "TextureFileName"}); };
    // What every object holds below its base: mask, frame and up to three outlines.
    const auto addBase = [&](TiXmlElement* element, TiXmlElement* object) {
        // descend passes a null element through, so an absent background or object without
        // properties simply adds nothing.
        TiXmlElement* properties = descend(element, {"BaseObj", "ObjectProperties"});
        add(descend(properties, {"AlphaData", "FileName"}), 4, object, true);
        add(descend(properties, {"FrameData", "FileName"}), 5, object, true);
        // Outlines are counted, not textures: one without a texture still uses up a place, and a
        // fourth outline is not looked at.
        int outlines = 0;
        for (TiXmlElement* outline = properties ? properties->FirstChildElement("OutlineData") : nullptr;
             outline && outlines < 3; outline = outline->NextSiblingElement("OutlineData"), ++outlines)
            add(texture(outline->FirstChildElement("OutLnFillPattern")), 1, object, false);
    };
    // The backgrounds, whose textures the file list counts.
    if (TiXmlElement* canvas = document->FirstChildElement("CanvasData")) {
        for (const char* side : {"PaintShape", "PaintShapeRight"}) {
            TiXmlElement* shape = canvas->FirstChildElement(side);
            // The null object marks these references as belonging to the page's background.
            addBase(shape, nullptr);
            add(texture(descend(shape, {"ShFillPattern"})), 1, nullptr, true);
        }
    }
    TiXmlElement* objects = document->FirstChildElement("Objects");
    for (TiXmlElement* object = objects ? objects->FirstChildElement() : nullptr; object;
         object = object->NextSiblingElement()) {
        // Object names are matched ignoring case, whereas the child names looked up below them
        // must match exactly.
        const QString name = QString::fromUtf8(object->Value());
        const auto is = [&name](const char* kind) { return name.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0; };
        // The child holding the fill is named differently for each kind of object. Photos and text
        // blocks get no fill here but still go through addBase; elements of other names are
        // skipped.
        const char* fill = is("PaintShape") ? "ShFillPattern" : is("PaintText") ? "TxtFillPattern" : is("PaintLine") ? "LnFillPattern" : nullptr;
        if (!fill && !is("PaintPhoto") && !is("PaintTextBlock"))
            continue;
        addBase(object, object);
        if (fill)
            add(texture(object->FirstChildElement(fill)), 1, object, false);
        // Here the kind is settled at once, 3 for clip-art and 2 for a photo, unlike in
        // FOLPageFileReferences.
        if (is("PaintPhoto"))
            add(object->FirstChildElement("FileName"), holdsClipArt(object) ? 3 : 2, object, true);
    }
    return references;
}

bool FOLLoadPageFileXml(const QString& path, FOLLoadedPageFile& page, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    {
        // Binary mode keeps the bytes exactly, which matters because the preview blocks after the
        // XML are taken from them again on saving.
        std::ifstream in(fsPath(path), std::ios::binary);
        if (!in)
            return fail(path + QStringLiteral(": the page file cannot be read"));
        page.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad())
            return fail(path + QStringLiteral(": the page file cannot be read"));
    }
    std::string parseError;
    // Text and white space are read, and written back, as they stand.
    if (!FOLParseXmlText(page.xml, page.bytes, path.toStdString(), false, &parseError))
        return fail(QString::fromStdString(parseError));
    TiXmlElement* root = page.xml.RootElement();
    page.document = root ? root->FirstChildElement("Document") : nullptr;
    if (!page.document)
        return fail(path + QStringLiteral(": not a page file (no Document element)"));
    return true;
}

bool FOLSavePageFileXml(const FOLLoadedPageFile& page, const QString& path, QString* error)
{
    // The page keeps its preview block, which must still find itself from the end.
    const std::string text = FOLXmlDocumentText(page.xml);
    std::string writeError;
    // The blocks are asked for with the length of the new XML, because a changed path shifts where
    // they begin: XML grown by 5 bytes puts them 5 bytes later. Empty text stops before the write,
    // so the existing file is not replaced by previews alone.
    if (!text.empty() && FOLWriteFileSafely(fsPath(path), text + FOLPagePreviewBlocksAt(page.bytes, text.size()), &writeError))
        return true;
    // When the XML gave no text, no write was tried and writeError is still empty, hence the
    // general message.
    if (error)
        *error = writeError.empty() ? path + QStringLiteral(": cannot be written") : QString::fromStdString(writeError);
    return false;
}

void FOLSetElementText(TiXmlElement* element, const std::string& text)
{
    // Clear deletes the children but leaves the attributes. The new text node then belongs to the
    // element, which frees it.
    element->Clear();
    element->LinkEndChild(new TiXmlText(text.c_str()));
}

// The file is written at most once, after the loop, so several repairs go in together. If that
// write fails the answer is nullopt even though files were found, since the page on disk still
// names the old paths.
std::optional<QStringList> readxmlforvalidation(const CAlbumManager&, const QString& path, QString* error,
                                                std::vector<FOLMovedFile>* moved)
{
    std::vector<FOLMovedFile> rewritten;
    FOLLoadedPageFile page;
    if (!FOLLoadPageFileXml(path, page, error))
        return std::nullopt;
    CApplicationContext* app = CApplicationContext::shared();
    QStringList missing;
    bool changed = false;
    for (const FOLPageFileReference& reference : FOLPageFileReferences(page.document)) {
        // Resolved first, so a relative name is looked for in the application folder and not in
        // the working directory.
        const QString file = FOLStoredFilePath(FOLUnarchiver::textOf(reference.element));
        if (file.isEmpty() || !isMissing(file))
            continue;
        // Without an application context there is no search, and the file goes straight to the
        // missing ones.
        const std::string found =
            app ? app->browseImageFile(file.toStdString(), reference.kind, FOLSize{}, std::string(), true) : std::string();
        // A search may answer with the path itself (a picture on a disk not mounted keeps
        // its path): that picture is still missing and stops the export all the same.
        if (!found.empty() && !isStandIn(found) && !isMissing(QString::fromStdString(found))) {
            // If the search gives the same path and the file is there by now, the reference is
            // neither rewritten nor reported.
            if (QString::fromStdString(found) != file) {
                FOLSetElementText(reference.element, found);
                // The validation asks about clip-art as about a photo; the album counts it apart.
                const int kind = reference.kind == 2 && holdsClipArt(reference.object) ? 3 : reference.kind;
                // One move is recorded for each rewritten reference, so a picture placed twice
                // gives two moves, each taking one use along. The old name is the resolved path,
                // which is what the album's lists are compared with.
                rewritten.push_back({file, QString::fromStdString(found), kind});
                changed = true;
            }
        } else if (!missing.contains(QLatin1Char('\n') + file)) {
            // The line break is part of the entry and therefore of the text searched for above; a
            // file named by several objects is listed once.
            missing << QLatin1Char('\n') + file;
        }
    }
    if (changed && !FOLSavePageFileXml(page, path, error))
        return std::nullopt;
    // Handed over only after the save has worked; otherwise the album's lists would follow a
    // change that did not reach the page file.
    if (moved)
        moved->insert(moved->end(), rewritten.begin(), rewritten.end());
    return missing;
}

void FOLMoveFileUses(CAlbumManager& album, const std::vector<FOLMovedFile>& moves)
{
    for (const FOLMovedFile& move : moves) {
        // Without the second test, a file the album does not count would gain an entry under its
        // new name.
        if (!move.listed || !album.isFileUsedInAlbum(move.from))
            continue;
        // The flag is true for photos alone, so moved clip-art, masks, frames and textures are not
        // treated as photos. A photo placed three times needs three moves before its old name is
        // used up.
        album.removeFromFileList(move.from, move.kind == 2);
        if (!move.to.isEmpty())
            album.addToFileList(move.to, move.kind == 2);
    }
}

namespace {

// The list's items whose stored text names `path`, compared as the album compares them: the
// file lists ignoring case, favourites exactly unless stored upper-cased.
std::vector<TiXmlElement*> itemsNaming(TiXmlElement* list, const char* item, const QString& path, bool upperCased)
{
    // The matches are gathered before anything changes, so callers can remove elements while
    // walking the result.
    std::vector<TiXmlElement*> items;
    if (!list)
        return items;
    for (TiXmlElement* e = list->FirstChildElement(item); e; e = e->NextSiblingElement(item)) {
        const QString stored = FOLStoredFilePath(FOLUnarchiver::textOf(e));
        // For favourites, a stored "/P/A.JPG" matches "/p/a.jpg" because it is wholly upper-case,
        // but a stored "/p/a.jpg" does not match "/p/A.jpg".
        const bool names = upperCased ? stored.toUpper() == path.toUpper()
                                      : stored == path || (stored == stored.toUpper() && stored == path.toUpper());
        if (names)
            items.push_back(e);
    }
    return items;
}

void appendItem(TiXmlElement* list, const char* item, const QString& text)
{
    auto* e = new TiXmlElement(item);
    e->LinkEndChild(new TiXmlText(text.toStdString().c_str()));
    list->LinkEndChild(e);
}

} // namespace

bool FOLMoveFileUsesInAlbumFile(const QString& albumFile, const std::vector<FOLMovedFile>& moves, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (moves.empty() || isMissing(albumFile))
        return true;
    TiXmlDocument xml;
    std::string readError;
    if (!FOLLoadXmlFile(xml, fsPath(albumFile), false, &readError))
        return fail(QString::fromStdString(readError));
    TiXmlElement* root = xml.RootElement();
    TiXmlElement* manager = root ? root->FirstChildElement("AlbumManager") : nullptr;
    if (!manager)
        return fail(albumFile + QStringLiteral(": not an album file (no AlbumManager element)"));
    // These lists may be absent: the first two are tested before use, and itemsNaming finds
    // nothing in a null list, so favourites is not touched then.
    TiXmlElement* files = manager->FirstChildElement("FileList");
    TiXmlElement* unique = manager->FirstChildElement("UniquePhotoList");
    TiXmlElement* favourites = manager->FirstChildElement("FavoritePhotoList");
    bool changed = false;
    for (const FOLMovedFile& move : moves) {
        if (move.listed && files) {
            // One use moves: the first entry naming the file names the other now.
            const std::vector<TiXmlElement*> uses = itemsNaming(files, "FileName", move.from, true);
            if (!uses.empty()) {
                // Written in upper case, the form in which this list and the unique-photo list are
                // compared.
                FOLSetElementText(uses.front(), move.to.toUpper().toStdString());
                changed = true;
                if (move.kind == 2 && unique) {
                    // uses was counted before the rewrite, so 1 means the last use has just gone.
                    // With two uses, the first move keeps the old unique entry and adds the new
                    // one; the second removes the old and finds the new already there.
                    if (uses.size() == 1)
                        for (TiXmlElement* e : itemsNaming(unique, "UnqPhFileName", move.from, true))
                            unique->RemoveChild(e);
                    if (itemsNaming(unique, "UnqPhFileName", move.to, true).empty())
                        appendItem(unique, "UnqPhFileName", move.to.toUpper());
                }
            }
        }
        // A favourite follows its file; one the list holds already is not listed twice.
        for (TiXmlElement* e : itemsNaming(favourites, "FavPhFileName", move.from, false)) {
            // This runs for moves that are not listed too, since a favourite is independent of the
            // file list's count.
            if (itemsNaming(favourites, "FavPhFileName", move.to, false).empty())
                FOLSetElementText(e, move.to.toStdString());
            else
                favourites->RemoveChild(e);
            changed = true;
        }
    }
    std::string writeError;
    // One write covers the whole set of moves, and a file in which nothing matched is not
    // rewritten.
    if (changed && !FOLWriteFileSafely(fsPath(albumFile), FOLXmlDocumentText(xml), &writeError))
        return fail(writeError.empty() ? albumFile + QStringLiteral(": cannot be written") : QString::fromStdString(writeError));
    return true;
}

bool ValidateAlbumData(CAlbumManager& album)
{
    const QString logPath = album.getPageFolder() + QLatin1Char('/') + CAlbumManager::missingFilesLogName();
    // An earlier log goes first, so that after a check without findings none is left to mislead
    // the user.
    removeFile(logPath);
    QString log;
    std::vector<FOLMovedFile> moved;
    for (int i = 0; i < album.getNoOfAlbumPages(); ++i) {
        QString error;
        std::vector<FOLMovedFile> movedHere;
        const auto missing = readxmlforvalidation(album, album.getAbsolutePathOfPage(i), &error, &movedHere);
        // Moving the uses of a loaded page here as well would count its moves twice, because the
        // open page moves them itself.
        if (!album.getDocPtr(i))
            FOLMoveFileUses(album, movedHere);
        moved.insert(moved.end(), movedHere.begin(), movedHere.end());
        // A page that cannot be read cannot be exported either.
        const QStringList lines = missing ? *missing : QStringList{QLatin1Char('\n') + error};
        if (lines.isEmpty())
            continue;
        log += QStringLiteral("\n%1 \nAlbum page : %2 \nFile Name:").arg(QString(63, QLatin1Char('_')), album.getPageNameFromLst(i));
        // Joined without a separator, as the lines bring their own leading line break.
        log += lines.join(QString());
    }
    QString albumError;
    if (!FOLMoveFileUsesInAlbumFile(album.get_LBM_FilePath(), moved, &albumError)) {
        qWarning().noquote() << "Folianto: the album file does not follow the files found:" << albumError;
        // This does not change the result: the pages may still be complete. The flag records that
        // the album file lags behind until saveProject succeeds.
        album.setAlbumFileBehind(true);
    }
    if (log.isEmpty())
        return true;
    std::string error;
    // The answer stays false even if the log cannot be written; the album's error then tells of
    // the failed log.
    if (!FOLWriteFileSafely(fsPath(logPath), log.toUtf8().toStdString(), &error))
        album.setLastSaveError(QString::fromStdString(error));
    return false;
}
