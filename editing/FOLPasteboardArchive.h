#pragma once
#include "FOLPageModel.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPaintObj;

// The canvas's own objects on the general pasteboard: the selection archived in selection
// order, each object as its class name followed by its own coding. Only this program
// reads it back, and it may come from anywhere (another copy of the program, or anything
// that puts bytes under the type), so reading refuses the whole paste at the first fault.

// The canvas's name for its private type, and the clipboard format that carries it.
inline constexpr const char* kFOLPasteBoardType = "FOL Paste Board Type";
inline constexpr const char* kFOLPasteBoardMimeType = "application/x-folianto-paste-board";

// Larger pasteboard data is refused unread; more objects than this are refused too.
inline constexpr size_t kFOLPasteBoardMaxBytes = 64u * 1024 * 1024;
inline constexpr size_t kFOLPasteBoardMaxObjects = 10000;

// The archive of the objects; empty when one of them cannot be archived.
std::vector<uint8_t> FOLArchivePaintObjects(const std::vector<CPaintObj*>& objects);

// New objects from an archive made by FOLArchivePaintObjects. False, with error and out
// left empty, for data that is cut, oversized, damaged, empty, or names a class that is
// not one of the page's object classes.
bool FOLUnarchivePaintObjects(const uint8_t* data, size_t size, FOLObjectList& out, std::string& error);
