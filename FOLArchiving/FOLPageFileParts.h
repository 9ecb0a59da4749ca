#pragma once
// What the page file's writer and reader share, so that the two agree by construction.
#include "CPaintObj.h"

#include <QDateTime>

#include <optional>
#include <string>

// File times as the page file stores them (whole seconds) and back.
QDateTime FOLDateFromFileTime(const std::optional<FOLFileTime>& time);
std::optional<FOLFileTime> FOLFileTimeFromDate(const QDateTime& date);
// The modification time of a file; followLinks picks the link's target's time (photos and
// textures) or the link's own (masks and frames). None when the file does not exist.
std::optional<FOLFileTime> FOLFileModificationTime(const std::string& path, bool followLinks);

// The placeholder picture a template keeps in place of a user's photo: the horizontal one
// for a landscape or square frame, else the vertical one. The writer stores it and the
// reader falls back to it, so both name the same file.
std::string FOLPlaceholderPhotoPath(const FOLRect& position);

// Image-file kinds handed to the application's file search.
inline constexpr int kFOLFileKindTexture = 1;
inline constexpr int kFOLFileKindPhoto = 2;
inline constexpr int kFOLFileKindClipArt = 3;
inline constexpr int kFOLFileKindMask = 4;
inline constexpr int kFOLFileKindFrame = 5;

// The schema location the root carries (no schema file exists; nothing reads it).
inline constexpr const char* kFOLPageSchemaLocation = "file:///PageOrTemplate.xsd";
inline constexpr const char* kFOLXmlSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";
// The fill pattern's mirror flag: an element older readers skip.
inline constexpr const char* kFOLFlipFillingElement = "FlipFilling";
