#pragma once
#include "FOLDocument.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class CAlbumManager;
class FOLDocumentView;

// Laying a page out from a template without any window: which objects a replacement
// takes, reading the template, putting its objects and background on the page, and
// carrying the page's photos into the template's photo places. The template windows call
// these; the page's canvas (when it has one) records each replacement as one undo step.
namespace FOLTemplatePages {

// Where an object lies on a spread, by the horizontal centre of its position: -1 the left
// page, 1 the right page, 0 exactly on the spine (neither page).
int pageSideOf(const CPaintObj& object);

// What a replacement on the page position (-1 left, 0 both, 1 right) takes away.
struct Plan {
    bool whole = true;    // every object leaves
    bool ask = false;     // the page has objects the user is asked about first
    FOLObjectList taken;  // the objects that leave, in drawing order
};
Plan planReplacement(const FOLDocument& page, int position);

// A template read into a page model of its own, whose canvas starts as a copy of the
// given one (so a spread's right half survives a template with one background). Null, with
// error naming the file, when the file cannot be read as a page; nothing of the page is
// touched by reading.
std::unique_ptr<FOLPageModel> readTemplate(const QString& path, const CCanvasData& startCanvas, std::string* error);

// The photos (photo objects of image kind 0) of the former objects go, in drawing order,
// into the page's photo objects, back to front. Only the file is carried: the template's
// object keeps its place and effects. Answers how many were carried.
int carryPhotos(const FOLObjectList& former, FOLDocument& page);

// Where a template read into templateCanvas goes on the page on the position asked for
// (-1 left, 0 both, 1 right): a template shaped like the whole page, as a spread's template
// is on a spread, covers both pages whatever was asked; a one-page template goes where asked.
int placement(const CCanvasData& templateCanvas, const CCanvasData& pageCanvas, int position);

enum class Outcome { Replaced, Declined, Failed };

// Replaces the page's layout by the template on the page position (as placement decides
// it for the template's shape): the template is read and checked first (Failed, with
// error, leaves the page as it was); the objects of the replaced part leave, the
// template's objects (placeholders "XXX" dropped, all locked) and background come in, the
// former photos are carried, the objects of the other page go back on top, and on a
// left-page replacement the right page keeps its background.
// confirm is asked when the plan says so (false: Declined, nothing changed). With a view
// the change is one undo step of the page. albumFlag receives the template-list flag
// (1 after a question, else 0).
Outcome replaceLayout(FOLDocument& page, const QString& templatePath, int position,
                      const std::function<bool()>& confirm, int* albumFlag = nullptr, std::string* error = nullptr);

// Loads the template over the whole page without carrying anything (a double click on an
// album's only, empty page): one undo step as above. False, with error and the page
// unchanged, when the template cannot be read.
bool loadIntoPage(FOLDocument& page, const QString& templatePath, std::string* error = nullptr);

// Copies of the guide lines of one page entry onto another (new line objects, so moving
// one never moves the other). Answers how many were copied.
int copyGuideLines(const CActiveAlbumPage& from, CActiveAlbumPage& to);

// Writes the page as a template file at path (the page's template flag set around the
// write), replacing an existing file only once the new one is whole; the page still
// counts as changed afterwards, so that its own page file is written later.
bool saveTemplate(FOLDocument& page, const QString& path, std::string* error);

} // namespace FOLTemplatePages
