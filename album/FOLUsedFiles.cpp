/*
 * Tells the album which files enter and leave its used-file list when an object is added, deleted
 * or replaced. The object's kind decides whether a photo file, a frame and a mask are involved,
 * and small helpers pass the paths on, dropping empty ones. Photo files are entered and removed
 * with the photo flag set, frames and masks without it, so both sides of a change must use the
 * same flag.
 */
#include "FOLUsedFiles.h"

#include "CAlbumManager.h"
#include "CPaintObj.h"
#include "CPaintPhoto.h"

#include <QString>

namespace {

bool isPhoto(const CPaintObj* object)
{
    return object && object->objectKind() == PaintObjectKind::Photo;
}

// Photos, single-line texts and shapes carry a frame and a mask that count as used files.
bool hasFrameAndMask(const CPaintObj* object)
{
    if (!object)
        return false;
    const PaintObjectKind kind = object->objectKind();
    return kind == PaintObjectKind::Photo || kind == PaintObjectKind::Text || kind == PaintObjectKind::Shape;
}

void addPath(CAlbumManager& album, const std::string& path, bool asPhoto)
{
    if (!path.empty())
        album.addToFileList(QString::fromStdString(path), asPhoto);
}

void removePath(CAlbumManager& album, const std::string& path, bool asPhoto)
{
    if (!path.empty())
        album.removeFromFileList(QString::fromStdString(path), asPhoto);
}

// The cast is unchecked, so callers must have tested isPhoto first.
std::string photoFile(const CPaintObj* object)
{
    return static_cast<const CPaintPhoto*>(object)->getPhotoFileName();
}

// The object must not be null; its kind is not tested here.
void addFrameAndMask(CAlbumManager& album, const CPaintObj* object)
{
    addPath(album, object->getStringPropertyValue(PROP_FRAME_FILE), false);
    addPath(album, object->getStringPropertyValue(PROP_ALPHA_MASK_FILE), false);
}

void removeFrameAndMask(CAlbumManager& album, const CPaintObj* object)
{
    removePath(album, object->getStringPropertyValue(PROP_FRAME_FILE), false);
    removePath(album, object->getStringPropertyValue(PROP_ALPHA_MASK_FILE), false);
}

} // namespace

void updateUsedFiles(CAlbumManager& album, const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete)
{
    // On deletion newObj is ignored, and a null oldObj changes nothing.
    if (blDelete) {
        if (isPhoto(oldObj))
            removePath(album, photoFile(oldObj), true);
        if (hasFrameAndMask(oldObj))
            removeFrameAndMask(album, oldObj);
        return;
    }
    // One photo among the two is enough for this branch. Replacing a photo by a text takes out the
    // photo file, frame and mask, then enters the text's frame and mask.
    if (isPhoto(oldObj) || isPhoto(newObj)) {
        if (isPhoto(oldObj))
            removePath(album, photoFile(oldObj), true);
        // The steps below read newObj without a further null test.
        if (!newObj)
            return;
        if (isPhoto(newObj))
            addPath(album, photoFile(newObj), true);
        // The old files go out before the new ones come in, so a frame used by both objects is
        // removed and then entered again.
        if (oldObj)
            removeFrameAndMask(album, oldObj);
        addFrameAndMask(album, newObj);
        return;
    }
    // Neither object is a photo here. A text with no predecessor only enters its own frame and
    // mask.
    if (hasFrameAndMask(newObj) && newObj->objectKind() != PaintObjectKind::Photo) {
        if (oldObj)
            removeFrameAndMask(album, oldObj);
        addFrameAndMask(album, newObj);
    }
}

void updateUsedFiles(CAlbumManager& album, const std::string& strAdd, const std::string& strRemove)
{
    // The addition comes first here, the reverse of the order used for objects.
    addPath(album, strAdd, false);
    removePath(album, strRemove, false);
}
