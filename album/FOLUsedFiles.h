#pragma once
#include <string>

class CAlbumManager;
class CPaintObj;

// Keeps the album's used-file list in step with the objects entering and leaving its
// pages (the thumbnails of used files are marked red). Paths are entered as the objects
// name them; the album upper-cases them.

// blDelete: oldObj leaves the page (its photo file, and the frame and mask files of a
// photo, text or shape). Otherwise oldObj is replaced by newObj (either may be null):
// photo files move from one to the other, and so do the frame and mask files of photos,
// texts and shapes.
void updateUsedFiles(CAlbumManager& album, const CPaintObj* oldObj, const CPaintObj* newObj, bool blDelete);
// A file enters and another leaves the list (not as photos); an empty path stands for none.
void updateUsedFiles(CAlbumManager& album, const std::string& strAdd, const std::string& strRemove);
