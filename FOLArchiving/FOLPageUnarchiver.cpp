// The reader of page and template files: every child is looked up by name, elements it
// does not know are ignored, and a missing element leaves its field as it was.
#include "CAlbumManagerFiles.h"
#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLPageModel.h"
#include "FOLMacCMBitmap.h"
#include "FOLNumberText.h"
#include "FOLPageFileParts.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"

#include <QPainterPath>

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <strings.h>

namespace {

// A null parent gives null, so lookups can be nested, as with a record's FlipObjectFlag further
// down, and the readers then leave their field alone. Only the first child of the name is found,
// and the match is case-sensitive, unlike that of object names and path verbs.
const TiXmlElement* child(const TiXmlElement* parent, const char* name)
{
    return parent ? parent->FirstChildElement(name) : nullptr;
}

// The named child's text, when the child is there with text.
std::optional<QString> textIn(const TiXmlElement* parent, const char* name)
{
    const TiXmlElement* element = child(parent, name);
    // TinyXML's GetText looks only at the first child, so an empty element, or one that opens with
    // another element, counts as having no text.
    if (!element || !element->GetText())
        return std::nullopt;
    return QString::fromUtf8(element->GetText());
}

// A text value: present without text reads as the empty text.
template <typename Setter>
void readString(const TiXmlElement* parent, const char* name, Setter set)
{
    // The test is for the element and not for its text, so an empty element sets an empty string
    // here, where readInt and readReal would keep the earlier value.
    if (const TiXmlElement* element = child(parent, name))
        set(FOLUnarchiver::textOf(element).toStdString());
}

// The setter runs only when the child has text, so a missing element and an empty one both keep
// the default. No range is applied here; a caller that needs one adds it in its setter, as the
// glow values do.
template <typename Setter>
void readInt(const TiXmlElement* parent, const char* name, Setter set)
{
    if (const auto text = textIn(parent, name))
        set(FOLIntValue(*text));
}

template <typename Setter>
void readReal(const TiXmlElement* parent, const char* name, Setter set)
{
    if (const auto text = textIn(parent, name))
        set(FOLFloatValue(*text));
}

// The setter runs whenever the element is there, even without text; getBoolFromElement decides
// what an empty element means. The rectangle and colour readers follow the same rule.
template <typename Setter>
void readBool(const TiXmlElement* parent, const char* name, Setter set)
{
    if (const TiXmlElement* element = child(parent, name))
        set(FOLUnarchiver::getBoolFromElement(element));
}

template <typename Setter>
void readRect(const TiXmlElement* parent, const char* name, Setter set)
{
    if (const TiXmlElement* element = child(parent, name))
        set(FOLUnarchiver::getRectFromElem(element));
}

template <typename Setter>
void readColor(const TiXmlElement* parent, const char* name, Setter set)
{
    if (const TiXmlElement* element = child(parent, name))
        set(FOLUnarchiver::getColorFromElement(element));
}

// The setter receives an optional: an element that is present replaces the time even when
// FOLFileTimeFromDate yields none, while a missing element leaves the time alone.
template <typename Setter>
void readDate(const TiXmlElement* parent, const char* name, Setter set)
{
    if (const TiXmlElement* element = child(parent, name))
        set(FOLFileTimeFromDate(FOLUnarchiver::getDateFromElem(element)));
}

// The mode is asked for anew at each use, so it must not change while a page loads, or objects of
// one page would be read under different rules.
bool templateMode()
{
    return g_CommonInterface().IsTemplateMode();
}

// Where the application finds a file the page names now; the path itself without an
// application.
std::string locate(const std::string& path, int kind, FOLSize size)
{
    CApplicationContext* context = CApplicationContext::shared();
    if (!context)
        return path;
    return context->browseImageFile(path, kind, size, std::string(), true);
}

// A file name read from the page, located when it is not empty.
std::string locatedFileName(const TiXmlElement* parent, const char* name, int kind)
{
    // Callers test that the child exists before they come here. An empty name skips the search and
    // is returned as it is, so an empty element clears the file. The size passed to the search is
    // zero; photos, which have a frame size to give, call locate themselves.
    const std::string stored = FOLStoredFilePath(FOLUnarchiver::textOf(child(parent, name)).toStdString());
    return stored.empty() ? stored : locate(stored, kind, FOLSize{});
}

// The glow keeps opacity and spread in one byte each: larger values are held at the top
// instead of wrapping round to a faint glow.
// Glow spread and opacity are percentages.
int glowByte(int value)
{
    // So 250 gives 100 and -5 gives 0. Only opacity and spread pass through here; glow sizes are
    // taken as read.
    return std::clamp(value, 0, 100);
}

// The index of a path node named "Node:<i>", -1 for any other name.
long nodeIndex(const char* name)
{
    static constexpr char kPrefix[] = "Node:";
    // sizeof counts the closing zero, so the compared length is 5 and the digits start right after
    // the colon.
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return -1;
    const char* digits = name + sizeof kPrefix - 1;
    const size_t length = std::strlen(digits);
    // Nine digits at most keep the index within a 32-bit long, and the ban on leading zeros gives
    // each index a single spelling: "Node:7" counts and "Node:07" does not.
    if (length == 0 || length > 9 || (length > 1 && digits[0] == '0'))
        return -1;
    long index = 0;
    for (const char* d = digits; *d; ++d) {
        if (*d < '0' || *d > '9')
            return -1;
        index = index * 10 + (*d - '0');
    }
    return index;
}

// The nodes that follow Count, by index (the first of each name), below count.
std::map<long, const TiXmlElement*> pathNodes(const TiXmlElement* countElement, long count)
{
    // The map returns the nodes in index order whatever their order in the file, and emplace keeps
    // the first of a repeated name. Gaps are allowed: with a count of 5, the names Node:3, Node:0
    // and Node:9 give the nodes 0 and 3. Nodes placed before Count are not seen.
    std::map<long, const TiXmlElement*> nodes;
    for (const TiXmlElement* e = countElement->NextSiblingElement(); e; e = e->NextSiblingElement()) {
        const long index = nodeIndex(e->Value());
        if (index >= 0 && index < count)
            nodes.emplace(index, e);
    }
    return nodes;
}

// The node's verb: its leading text up to the first line break.
std::string nodeVerb(const TiXmlElement* node)
{
    // The verb shares its element with the coordinate children, so just the first child is taken.
    // As white space is kept in the parse, that text can run on into the line break and
    // indentation before the first coordinate; the cut leaves "MoveTo". Spaces before the line
    // break stay, and sameVerb would then find no match.
    const TiXmlNode* first = node->FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    if (!text)
        return std::string();
    const std::string value = text->Value();
    return value.substr(0, value.find('\n'));
}

bool sameVerb(const std::string& verb, const char* name)
{
    return strcasecmp(verb.c_str(), name) == 0;
}

// The positive Count of a Path element, 0 when there is none.
long pathCount(const TiXmlElement* element, const TiXmlElement** countElement)
{
    *countElement = child(element, "Count");
    // Whenever the result is positive, countElement is not null, which pathNodes relies on when it
    // starts from that element. Callers therefore check the count before using the pointer.
    const auto text = textIn(element, "Count");
    return text ? std::max(0, FOLIntValue(*text)) : 0;
}

// Appends a verb and its coordinates to a path read from a file.
void addPathVerb(FOLPathComponents& path, const char* verb, const float* v, int n)
{
    // A path is one flat run of entries, each verb as a string followed by its numbers as floats,
    // so a MoveTo to (10, 20) adds three entries. With n at 0, v is not read and may be null.
    path.emplace_back(std::string(verb));
    for (int i = 0; i < n; ++i)
        path.emplace_back(v[i]);
}

} // namespace

// --- the file --------------------------------------------------------------------------------------

bool FOLUnarchiver::unarchivePage(const char* path, FOLPageModel* document, std::string* error) const
{
    // A std::string must not be built from a null pointer, so a null path becomes an empty name
    // before the error messages use it.
    const std::string name = path ? path : "";
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = name + ": " + why;
        return false;
    };
    if (!path || !*path)
        return fail("no page file named");
    // The error_code form keeps file_size from throwing on a missing file, so that this failure is
    // reported through error like the others.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(name), sizeError);
    std::ifstream in(std::filesystem::path(name), std::ios::binary);
    if (sizeError || !in)
        return fail("cannot be read");
    // The XML comes first, so the parser never needs more than its limit of the file;
    // what follows is the preview trailer.
    std::string text(static_cast<size_t>(std::min<std::uintmax_t>(size, kFOLXmlMaxFileSize)), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad())
        return fail("cannot be read");
    // The buffer was sized before reading, so it is cut to the bytes that arrived. A file that
    // became shorter in between is not an error here; whether the remaining text is a page is left
    // to the parser.
    text.resize(static_cast<size_t>(in.gcount()));
    return unarchivePageText(text, name, document, error);
}

// Reads a page from text already in memory; name serves the parser and the messages. The model is
// touched only after the parse and the check for Document have succeeded, so a call that returns
// false leaves the caller's page as it was.
bool FOLUnarchiver::unarchivePageText(const std::string& text, const std::string& name, FOLPageModel* document,
                                      std::string* error) const
{
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = name + ": " + why;
        return false;
    };
    if (!document)
        return fail("no page document to fill");
    TiXmlDocument xml;
    // White space is kept exactly, for this parse only (the setting is never left changed).
    // The parse ends at the first zero byte, which is where the preview trailer's first
    // header begins; the parser stops at the byte before it, which is no markup.
    std::string parseError;
    if (!FOLParseXmlText(xml, text, name, false, &parseError)) {
        // The parser's message is handed on whole, without the name that fail puts in front of its
        // own messages.
        if (error)
            *error = parseError;
        return false;
    }
    // child accepts a null root, so a text without a root element ends in the same error as one
    // without Document. The root's own name is not looked at.
    const TiXmlElement* root = xml.RootElement();
    const TiXmlElement* documentElement = child(root, "Document");
    if (!documentElement)
        return fail("not a page file (no Document element)");
    loadDocument(*document, documentElement);
    return true;
}

// From here on nothing reports failure: a file with missing parts gives a page that keeps its
// earlier values in those places. For that reason the state of the model passed in matters, since
// loading does not clear it first.
void FOLUnarchiver::loadDocument(FOLPageModel& document, const TiXmlElement* element) const
{
    readInt(element, "DocVersion", [&](int v) { document.setDocVersion(v); });
    readColor(element, "PaperColor", [&](const QColor& c) { document.setPaperColor(c); });
    readInt(element, "CurrentPage", [&](int v) { document.setCurrentPage(v); });
    if (const TiXmlElement* canvas = child(element, "CanvasData"))
        loadCanvasDataTo(document, canvas);
    if (const TiXmlElement* objects = child(element, "Objects"))
        loadObjectsTo(document, objects);
    // Unlike the canvas and the objects, these two are called even when their element is missing,
    // so both must accept a null element.
    loadDispSidesTo(document.displaySides(), child(element, "DisplaySide"));
    loadDispRectsTo(document.displayRects(), child(element, "DisplayRectangle"));
}

// Fills the canvas in three layers: the background shapes, then the page settings from the file,
// then, for a template, the border of the open album. A later layer overrides an earlier one, so
// the order must stay.
void FOLUnarchiver::loadCanvasDataTo(FOLPageModel& document, const TiXmlElement* element) const
{
    CCanvasData* canvas = document.getCanvasData();
    if (!canvas || !element)
        return;
    readInt(element, "DocVersion", [&](int v) { canvas->setCanvasDocVersion(v); });
    // The flag marks the shape as a canvas background. The same function reads the ordinary shapes
    // in loadObjectsTo, which pass false.
    if (const TiXmlElement* shape = child(element, "PaintShape"))
        canvas->setShapeObj(getShapeObjectFromElem(shape, true));
    if (const TiXmlElement* shape = child(element, "PaintShapeRight"))
        canvas->setShapeObjRight(getShapeObjectFromElem(shape, true));

    // After the backgrounds: the border width and colour are handed on to them.
    const TiXmlElement* settings = child(element, "PageSetting");
    // Without PageSetting the backgrounds already read stay and the measures keep their values.
    // The album's border is not applied either, as that step lies below this return.
    if (!settings)
        return;
    readInt(settings, "DPI", [&](int v) { canvas->setDPI(v); });
    readInt(settings, "Unit", [&](int v) { canvas->setCanvasUnit(v); });
    readInt(settings, "Height", [&](int v) { canvas->setHeight(v); });
    readInt(settings, "Width", [&](int v) { canvas->setWidth(v); });
    readInt(settings, "LeftMargin", [&](int v) { canvas->setCanvasLeftMargin(v); });
    readInt(settings, "TopMargin", [&](int v) { canvas->setCanvasTopMargin(v); });
    readInt(settings, "OutlineSize", [&](int v) { canvas->setCanvasOutlineWidth(v); });
    readString(settings, "PageDesc", [&](const std::string& t) { canvas->setDescription(QString::fromStdString(t)); });
    readColor(settings, "OutlineColor", [&](const QColor& c) { canvas->setCanvasOutlineColor(c); });

    // A template takes the open album's page border.
    CApplicationContext* context = CApplicationContext::shared();
    // This runs after the file's own outline values so that the album's replace them. The width is
    // taken in every case, the colour only when the album has a valid one; otherwise the colour
    // from the file stays.
    if (templateMode() && context && context->isAlbumOpen()) {
        canvas->setCanvasOutlineWidth(context->albumOutlineWidth());
        if (context->albumOutlineColor().isValid())
            canvas->setCanvasOutlineColor(context->albumOutlineColor());
    }
}

// --- objects ---------------------------------------------------------------------------------------

void FOLUnarchiver::loadObjectsTo(FOLPageModel& document, const TiXmlElement* element) const
{
    if (!element)
        return;
    // Objects are handed to the model in the order of the file. Their element names match without
    // regard to case, and a name that fits no branch leaves object null, so the element is passed
    // over and loading goes on with the next.
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Value();
        std::shared_ptr<CPaintObj> object;
        if (strcasecmp(name, "PaintText") == 0)
            object = getTextObjectFromElem(e);
        else if (strcasecmp(name, "PaintPhoto") == 0)
            object = getPhotoObjectFromElem(e);
        else if (strcasecmp(name, "PaintLine") == 0)
            object = getLineObjectFromElem(e);
        else if (strcasecmp(name, "PaintShape") == 0)
            object = getShapeObjectFromElem(e, false);
        else if (strcasecmp(name, "PaintTextBlock") == 0)
            object = getTextBlockObjectFromElem(e);
        if (object)
            document.Add(std::move(object), false);
    }
}

// Reads the part that every kind of object shares. Each getter calls it before its own fields,
// because later steps build on it: a photo's search and placeholder use the position, and its
// template crop uses the base rectangle and the rotation. Without a BaseObj element nothing
// changes, not even the records the object was created with.
void FOLUnarchiver::setBaseMembersForObj(CPaintObj& obj, const TiXmlElement* element)
{
    if (!element)
        return;
    readRect(element, "Position", [&](const FOLRect& r) { obj.m_rcPosition = r; });
    readRect(element, "BaseRect", [&](const FOLRect& r) { obj.setBaseRect(r); });
    // A template's objects are locked in place.
    readBool(element, "Lock", [&](bool b) { obj.m_bLock = b || templateMode(); });
    readBool(element, "FlipH", [&](bool b) { obj.m_iFlipH = b; });
    readBool(element, "FlipV", [&](bool b) { obj.m_iFlipV = b; });
    readInt(element, "BmpHeightB4Rotation", [&](int v) { obj.setBmpHtB4Rotation(v); });
    readInt(element, "BmpWidthB4Rotation", [&](int v) { obj.setBmpWdB4Rotation(v); });
    readDate(element, "AlphaModifiedTime", [&](std::optional<FOLFileTime> t) { obj.setAlphaModifiedTime(t); });
    readDate(element, "FrameModifiedTime", [&](std::optional<FOLFileTime> t) { obj.setFrameModifiedTime(t); });
    // An ObjectProperties element, even an empty one, removes the object's starting records before
    // adding its own; when the element is missing, the starting records stay.
    if (const TiXmlElement* properties = child(element, "ObjectProperties"))
        setPropertiesForObj(obj, properties);
    // After the records: a mirrored object's mask and frame are mirrored with it, unless the
    // record keeps a mirror of its own (a mask or frame set after the flip). Files without
    // the records' own flags read as they always did.
    readBool(element, "FlipObjectFlag", [&](bool b) { obj.setFlipObjectFlag(b); });
    // With the object's flag on and AlphaData's own flag off, the mask ends unmirrored while a
    // frame without a flag follows the object. Setting the object's flag after these would
    // overwrite the records' choice. The null tests are needed because an object may have no mask
    // or frame record.
    if (const TiXmlElement* properties = child(element, "ObjectProperties")) {
        if (obj.alphaData())
            readBool(child(properties, "AlphaData"), "FlipObjectFlag",
                     [&](bool b) { obj.alphaData()->m_bFlipObjectFlag = b; });
        if (obj.frameData())
            readBool(child(properties, "FrameData"), "FlipObjectFlag",
                     [&](bool b) { obj.frameData()->m_bFlipObjectFlag = b; });
    }
    // Taken verb by verb, so that the path keeps its own closing.
    if (const TiXmlElement* path = child(element, "Path"))
        obj.extractPathComponents(getPathComponents(path));
}

// Builds a single text object: the shared part first, then the font, then the fill. The texture's
// date is tied to the fill type, so the type must be read before the date.
std::unique_ptr<CPaintText> FOLUnarchiver::getTextObjectFromElem(const TiXmlElement* element)
{
    auto text = std::make_unique<CPaintText>();
    setBaseMembersForObj(*text, child(element, "BaseObj"));
    readString(element, "Text", [&](const std::string& t) { text->setTextString(t); });
    readString(element, "FontName", [&](const std::string& t) { text->setFontName(t); });
    readReal(element, "FontSize", [&](float v) { text->m_fFontSize = v; });
    readString(element, "FontStyle", [&](const std::string& t) { text->setFontStyle(t); });
    readInt(element, "TxtFillType", [&](int v) { text->m_enumFillType = v; });
    if (const TiXmlElement* fill = child(element, "TxtFillPattern"))
        text->setFillPattern(getFillPatternFromElem(fill));
    // For any other fill type a date in the file is passed over, and the text keeps the date it
    // started with.
    if (text->m_enumFillType == FILL_TYPE_TEXTURE)
        readDate(element, "TxtTextureModDate", [&](std::optional<FOLFileTime> t) { text->setTextureModifiedDate(t); });
    return text;
}

// A text block has one plain colour where a text object has a fill type and a pattern, so no
// texture date is read for it.
std::unique_ptr<CPaintMultiLineText> FOLUnarchiver::getTextBlockObjectFromElem(const TiXmlElement* element)
{
    auto block = std::make_unique<CPaintMultiLineText>();
    setBaseMembersForObj(*block, child(element, "BaseObj"));
    readString(element, "Text", [&](const std::string& t) { block->setTextString(t); });
    readReal(element, "FontSize", [&](float v) { block->setFontSize(v); });
    readString(element, "FontName", [&](const std::string& t) { block->setFontName(t); });
    readString(element, "FontStyle", [&](const std::string& t) { block->setFontStyle(t); });
    // The value is read as signed and handed on with the same 32 bits as unsigned, so -1 would
    // arrive as 4294967295. No check against known alignments is made here.
    readInt(element, "TextAlignment", [&](int v) { block->setTextAllignment(static_cast<uint32_t>(v)); });
    readColor(element, "TextColor", [&](const QColor& c) { block->setTextColor(c); });
    return block;
}

// Size and opacity go through the line's property ids, while the fill type, the pattern and the
// flip have setters of their own.
std::unique_ptr<CPaintLine> FOLUnarchiver::getLineObjectFromElem(const TiXmlElement* element)
{
    auto line = std::make_unique<CPaintLine>();
    setBaseMembersForObj(*line, child(element, "BaseObj"));
    readInt(element, "LnFillType", [&](int v) { line->setFillType(v); });
    readInt(element, "Size", [&](int v) { line->setLineProperty(PROP_LINE_SIZE, v); });
    readInt(element, "Opacity", [&](int v) { line->setLineProperty(PROP_LINE_OPACITY, v); });
    if (const TiXmlElement* fill = child(element, "LnFillPattern"))
        line->setFillPattern(getFillPatternFromElem(fill));
    // This flip belongs to the line itself and is read in addition to the FlipH and FlipV that
    // BaseObj carries.
    readBool(element, "Flip", [&](bool b) { line->setFlip(b); });
    return line;
}

// Serves both ordinary shapes and page backgrounds; isForCanvas goes into the constructor and so
// must be known before anything is read. The shape starts with an empty rectangle, and its real
// position arrives with BaseObj.
std::unique_ptr<CPaintShape> FOLUnarchiver::getShapeObjectFromElem(const TiXmlElement* element, bool isForCanvas)
{
    auto shape = std::make_unique<CPaintShape>(FOLRect{}, isForCanvas);
    setBaseMembersForObj(*shape, child(element, "BaseObj"));
    if (const TiXmlElement* roundness = child(element, "Roundness")) {
        const FOLPoint p = getPointFromElement(roundness);
        shape->setRoundness(QPointF(p.x, p.y));
    }
    readInt(element, "ShFillType", [&](int v) { shape->setFillType(v); });
    readInt(element, "Transparency", [&](int v) { shape->setTransparency(v); });
    readInt(element, "Shape", [&](int v) { shape->setEnumShape(v); });
    if (const TiXmlElement* fill = child(element, "ShFillPattern"))
        shape->setFillPattern(getFillPatternFromElem(fill));
    // ShFillType has to be read before this test, since the type decides whether the texture's
    // date is taken.
    if (shape->recordedFillType() == FILL_TYPE_TEXTURE)
        readDate(element, "ShTextureModDate", [&](std::optional<FOLFileTime> t) { shape->setTextureModifiedDate(t); });
    // The path is held while notifyOutline runs and then put back, so the shape ends with the path
    // it had before the call, whatever the call does to it. A shape without a path gets its empty
    // optional back.
    const std::optional<QPainterPath> path = shape->getPath();
    shape->notifyOutline();
    shape->setPath(path);
    shape->m_bValueChanged = true;
    return shape;
}

// The order of the steps carries the meaning here: the shared part gives the frame, the image type
// picks the kind of file, the located file is what a template's crop is measured on, and the crop
// has to come after Shape because it sets that field too.
std::unique_ptr<CPaintPhoto> FOLUnarchiver::getPhotoObjectFromElem(const TiXmlElement* element)
{
    auto photo = std::make_unique<CPaintPhoto>();
    setBaseMembersForObj(*photo, child(element, "BaseObj"));
    // Must come before the file name. Type 0 is searched for as a photo and gets the placeholder
    // when nothing is found; every other type is searched for as clip art and may end with an
    // empty name.
    readInt(element, "PaintImgType", [&](int v) { photo->m_nPaintImg = v; });

    // An empty name skips the search, which for type 0 leads to the placeholder as well. When the
    // element is missing altogether, the photo keeps the name it started with and no placeholder
    // is set.
    if (const TiXmlElement* fileName = child(element, "FileName")) {
        const std::string stored = FOLStoredFilePath(textOf(fileName).toStdString());
        std::string located;
        // "XXX" marks a template's bare place, which no file stands behind: it is kept as it
        // is (the template's loading drops it) and never searched for.
        if (QString::fromStdString(stored).compare(QLatin1String("XXX"), Qt::CaseInsensitive) == 0)
            located = stored;
        else if (!stored.empty())
            located = locate(stored, photo->m_nPaintImg == 0 ? kFOLFileKindPhoto : kFOLFileKindClipArt,
                             photo->m_rcPosition.size);
        // A photo that cannot be found shows the placeholder the writer uses for templates.
        if (located.empty() && photo->m_nPaintImg == 0)
            located = FOLPlaceholderPhotoPath(photo->m_rcPosition);
        // A new file name asks for a new outline; the stored path stays until it is made,
        // so that a page read and saved again keeps it.
        const std::optional<QPainterPath> path = photo->getPath();
        photo->setPhotoFileName(located);
        photo->setPath(path);
    }
    readBool(element, "IsClipArt", [&](bool b) { photo->m_bIsClipArt = b; });
    readBool(element, "SetAsBG", [&](bool b) { photo->m_bSetAsBG = b; });
    readDate(element, "ModifiedTime", [&](std::optional<FOLFileTime> t) { photo->setPhotoModifiedDate(t); });
    // These figures are taken as the file records them. They are not compared with the located
    // picture, which may be another file or the placeholder.
    if (const TiXmlElement* info = child(element, "ImgInfo")) {
        readInt(info, "Depth", [&](int v) { photo->m_structImgInfo.m_ndepth = v; });
        if (const TiXmlElement* size = child(info, "Size"))
            photo->m_structImgInfo.m_nImageSize = getSizeFromElem(size);
        readReal(info, "HDPI", [&](float v) { photo->m_structImgInfo.nHDPI = v; });
        readReal(info, "VDPI", [&](float v) { photo->m_structImgInfo.nVDPI = v; });
    }
    // Read before ShapeRect, because applyTemplateCrop sets the same field and its value has to
    // stand for a template's photo.
    readInt(element, "Shape", [&](int v) { photo->m_iShape = v; });

    if (const TiXmlElement* shapeRect = child(element, "ShapeRect")) {
        // For a template's photo only the presence of ShapeRect counts: its numbers are not used,
        // and the crop is worked out from the picture that was located. Clip art and ordinary
        // pages take the stored rectangle.
        if (templateMode() && photo->m_nPaintImg == 0)
            applyTemplateCrop(*photo);
        else
            photo->m_rcShapeRect = getRectFromElem(shapeRect);
    }
    readInt(element, "RotateAngleBeforeCrop", [&](int v) { photo->m_iRotateAngelB4Crop = v; });
    readRect(element, "BaseRectB4Crop", [&](const FOLRect& r) { photo->m_rcBaseRectB4Crop = r; });
    readRect(element, "BackUpBaseRect", [&](const FOLRect& r) { photo->m_rcBackupBaseRect = r; });
    return photo;
}

// Needs the photo's file name, base rectangle and rotation to be set already. When the picture
// cannot be opened, the crop stays an empty rectangle and the remaining fields are set all the
// same.
void FOLUnarchiver::applyTemplateCrop(CPaintPhoto& photo)
{
    // The largest centred part of the picture with the frame's aspect ratio, all in the
    // picture's pixels whatever its resolution.
    FOLRect crop{};
    const std::unique_ptr<FOLMacCMBitmap> bitmap =
        FOLMacCMBitmap::fromFile(photo.getPhotoFileName(), g_CommonInterface().GetLMCPassword().c_str());
    if (bitmap) {
        const FOLSize picture{static_cast<float>(bitmap->pixelsWide()), static_cast<float>(bitmap->pixelsHigh())};
        FOLSize size = picture;
        FOLPoint cut;
        // For a turned photo the box is the base rectangle when m_bRotation is set, else the
        // position. setPropertiesForObj sets that flag with every RotationData record, so a
        // rotation that came from the file leads to the base rectangle, the same box an unturned
        // photo uses.
        if (photo.getIntPropertyValue(PROP_ROTATION_ANGLE) != 0) {
            const FOLSize box = photo.m_bRotation ? photo.getBaseRect().size : photo.m_rcPosition.size;
            persistRatio(&box, &size, &cut);
        } else {
            const FOLSize box = photo.getBaseRect().size;
            persistRatio(&box, &size, &cut);
        }
        // Half of what was cut off lies on each side. If persistRatio leaves 3000 by 3000 of a
        // 4000 by 3000 picture, the crop starts at x = (4000 - 3000) * 0.5 = 500 and y = 0. The
        // margins come from the two sizes; the value in cut is not used.
        crop = FOLMakeRect((picture.width - size.width) * 0.5f, (picture.height - size.height) * 0.5f, size.width,
                           size.height);
    }
    photo.m_iShape = 1;
    photo.m_rcShapeRect = crop;
    photo.m_iRotateAngelB4Crop = 0;
    photo.m_rcBackupBaseRect = FOLRect{};
    photo.m_bDragOnPhoto = false;
    photo.m_bValueChanged = true;
}

// Puts pointers in front of CCommonInterface::PersistRatio, which takes its arguments directly.
// dest is both input and result: it holds the full size before the call and the fitted size after
// it. With src or dest null nothing happens; with remainder null the cut goes to a local and is
// dropped.
void FOLUnarchiver::persistRatio(const FOLSize* src, FOLSize* dest, FOLPoint* remainder)
{
    if (!src || !dest)
        return;
    FOLPoint cut = remainder ? *remainder : FOLPoint{};
    CCommonInterface::PersistRatio(*src, *dest, cut);
    if (remainder)
        *remainder = cut;
}

// --- paths -----------------------------------------------------------------------------------------

QPainterPath FOLUnarchiver::getPath(const TiXmlElement* element)
{
    // For callers that want a finished painter path. setBaseMembersForObj passes the components on
    // instead of using this, so that the verbs from the file, ClosePath among them, reach the
    // object.
    QPainterPath path;
    FOLPathFromComponents(getPathComponents(element), path, false);
    return path;
}

// Reads a path as a flat list of verbs and coordinates, in the order of the node numbers. A node
// with an unknown verb or a missing coordinate is left out whole, and the nodes after it are still
// read; a null element or a Count of zero or less gives an empty list.
FOLPathComponents FOLUnarchiver::getPathComponents(const TiXmlElement* element)
{
    FOLPathComponents path;
    if (!element)
        return path;
    // This must be settled before Count is used, because Count has a different meaning in the two
    // layouts.
    if (const auto win = textIn(element, "WinPath"); win && FOLIntValue(*win) == 1)
        return getPathWinComponents(element);
    const TiXmlElement* countElement = nullptr;
    const long count = pathCount(element, &countElement);
    if (count <= 0)
        return path;
    static const char* const kCurve[] = {"X1", "Y1", "X2", "Y2", "X3", "Y3"};
    // Count is a number of nodes here: MoveTo, LineTo and ClosePath need a Count of 3 and give 3 +
    // 3 + 1 = 7 entries in the list.
    for (const auto& entry : pathNodes(countElement, count)) {
        const TiXmlElement* node = entry.second;
        const std::string verb = nodeVerb(node);
        std::array<float, 6> v{};
        // Fills v in the order of the names and stops at the first missing coordinate; the false
        // result then keeps the branch from adding a half-read node. v is new for each node, so
        // nothing carries over from the one before.
        const auto take = [&](const char* const* names, int n) {
            for (int i = 0; i < n; ++i) {
                const auto text = textIn(node, names[i]);
                if (!text)
                    return false;
                v[static_cast<size_t>(i)] = FOLFloatValue(*text);
            }
            return true;
        };
        // Verbs match without regard to case but are stored in the fixed spelling given here, so
        // users of the list meet one form of each.
        static const char* const kPoint[] = {"X", "Y"};
        if (sameVerb(verb, "MoveTo") && take(kPoint, 2))
            addPathVerb(path, "MoveTo", v.data(), 2);
        else if (sameVerb(verb, "LineTo") && take(kPoint, 2))
            addPathVerb(path, "LineTo", v.data(), 2);
        else if (sameVerb(verb, "CurveTo") && take(kCurve, 6))
            addPathVerb(path, "CurveTo", v.data(), 6);
        else if (sameVerb(verb, "ClosePath"))
            addPathVerb(path, "ClosePath", v.data(), 0);
    }
    return path;
}

// Differs from getPath in taking one layout only: an element whose WinPath is not 1 gives no
// components here, while getPath reads both layouts.
QPainterPath FOLUnarchiver::getPathWin(const TiXmlElement* element)
{
    QPainterPath path;
    FOLPathFromComponents(getPathWinComponents(element), path, false);
    return path;
}

// WinPath is tested here again although getPathComponents has done so, because getPathWin calls
// this directly. The difference from the other layout lies in total, which runs up to Count over
// verbs and coordinates together.
FOLPathComponents FOLUnarchiver::getPathWinComponents(const TiXmlElement* element)
{
    FOLPathComponents path;
    const auto win = textIn(element, "WinPath");
    if (!win || FOLIntValue(*win) != 1)
        return path;
    const TiXmlElement* countElement = nullptr;
    const long count = pathCount(element, &countElement);
    if (count <= 0)
        return path;
    // Count here counts every entry: one for each node and one for each coordinate.
    long total = 0;
    static const char* const kPoint[] = {"X", "Y"};
    static const char* const kCurve[] = {"X1", "Y1", "X2", "Y2", "X3", "Y3"};
    // Count is a loose bound for the node numbers here, since it includes the coordinates; it is
    // total that ends the walk.
    for (const auto& entry : pathNodes(countElement, count)) {
        const TiXmlElement* node = entry.second;
        if (total >= count)
            break;
        // MoveTo, LineTo, CurveTo and ClosePath come to 3 + 3 + 7 + 1 = 14. With a Count of 12,
        // total is 7 after the curve's verb, five coordinates bring it to 12, the curve is dropped
        // for want of its sixth, and the walk ends before ClosePath.
        ++total;
        const std::string verb = nodeVerb(node);
        // StartPoint is accepted in this layout only, and it is stored as MoveTo.
        const bool move = sameVerb(verb, "MoveTo") || sameVerb(verb, "StartPoint");
        const bool line = sameVerb(verb, "LineTo");
        const bool curve = sameVerb(verb, "CurveTo");
        if (sameVerb(verb, "ClosePath")) {
            addPathVerb(path, "ClosePath", nullptr, 0);
            continue;
        }
        // An unknown verb has already used one entry of Count, but its coordinates are not
        // counted.
        if (!move && !line && !curve)
            continue;
        const char* const* names = curve ? kCurve : kPoint;
        const int n = curve ? 6 : 2;
        std::array<float, 6> v{};
        int read = 0;
        for (; read < n && total < count; ++read) {
            const auto text = textIn(node, names[read]);
            if (!text)
                break;
            v[static_cast<size_t>(read)] = FOLFloatValue(*text);
            ++total;
        }
        // Either a coordinate was missing or Count ran out. The node is left out, while the
        // coordinates it did read stay counted in total.
        if (read < n)
            continue;
        addPathVerb(path, move ? "MoveTo" : line ? "LineTo" : "CurveTo", v.data(), n);
    }
    return path;
}

// --- effect records ----------------------------------------------------------------------------------

void FOLUnarchiver::setPropertiesForObj(CPaintObj& obj, const TiXmlElement* element)
{
    // What the file holds replaces every record the new object started with.
    obj.removeAllPropertiesOfObject(true);
    // The removal above comes before this test, so a null element leaves the object without
    // records instead of leaving it unchanged.
    if (!element)
        return;
    if (const TiXmlElement* e = child(element, "ShadowData"))
        obj.setShadowData(getShadowDataFromElem(e));
    // m_bRotation follows the presence of the record and not its angle, so a stored angle of 0
    // sets it too. applyTemplateCrop reads the flag later to choose its box.
    if (const TiXmlElement* e = child(element, "RotationData")) {
        obj.setRotationData(getRotationDataFromElem(e));
        obj.m_bRotation = true;
    }
    if (const TiXmlElement* e = child(element, "ColorData"))
        obj.setColorData(getColorDataFromElem(e));
    if (const TiXmlElement* e = child(element, "AlphaData"))
        obj.setAlphaData(getAlphaDataFromElem(e));
    if (const TiXmlElement* e = child(element, "SkewPerspective"))
        obj.setSkewPerspective(getSkewPerspectiveFromElem(e));
    if (const TiXmlElement* e = child(element, "FrameData"))
        obj.setPaintFrameData(getPaintFrameDataFromElem(e));
    if (const TiXmlElement* e = child(element, "GlowData"))
        obj.setGlowData(getGlowDataFromElem(e));
    // Up to three outlines, each placed by its type; any other type is dropped.
    int outlines = 0;
    // The count is of elements read, not of outlines kept, so an element of an unknown type uses
    // up one of the three places and a fourth element is never looked at. Two elements of the same
    // type go to the same setter in the order of the file.
    for (const TiXmlElement* e = child(element, "OutlineData"); e && outlines < 3;
         e = e->NextSiblingElement("OutlineData"), ++outlines) {
        std::shared_ptr<COutLineData> outline = getOutLineDataFromElem(e);
        switch (outline->getOutLineType()) {
        case 1:
            obj.setCenterOutLineData(std::move(outline));
            break;
        case 2:
            obj.setInnerOutLineData(std::move(outline));
            break;
        case 3:
            obj.setOuterOutLineData(std::move(outline));
            break;
        default:
            break;
        }
    }
    if (const TiXmlElement* e = child(element, "BlurSharpData"))
        obj.setBlurSharpData(getBlurSharpDataFromElem(e));
}

// Starts from a new record, so a value missing from the element keeps the record's own default;
// the other record readers below work the same way. Values are passed on as the file has them,
// with no range applied here.
std::shared_ptr<CShadowData> FOLUnarchiver::getShadowDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CShadowData>();
    readInt(element, "Direction", [&](int v) { record->setProperty(PROP_SHADOW_DIRECTION, v); });
    readInt(element, "Depth", [&](int v) { record->setProperty(PROP_SHADOW_DEPTH, v); });
    readInt(element, "Opacity", [&](int v) { record->setProperty(PROP_SHADOW_OPACITY, v); });
    readInt(element, "Softness", [&](int v) { record->setProperty(PROP_SHADOW_SOFTNESS, v); });
    readColor(element, "ShadowColor", [&](const QColor& c) { record->setProperty(PROP_SHADOW_COLOR, c); });
    return record;
}

// Only the angle is read here; marking the object as rotated is left to setPropertiesForObj.
std::shared_ptr<CRotationData> FOLUnarchiver::getRotationDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CRotationData>();
    readInt(element, "RotationAngle", [&](int v) { record->setProperty(PROP_ROTATION_ANGLE, v); });
    return record;
}

std::shared_ptr<CColorData> FOLUnarchiver::getColorDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CColorData>();
    // Each name in the file stands beside the property it sets, so a further integer value needs
    // only one more pair here.
    static const std::pair<const char*, PaintPropertyId> kValues[] = {
        {"Red", PROP_COLOR_RED},           {"Green", PROP_COLOR_GREEN},       {"Blue", PROP_COLOR_BLUE},
        {"Brightness", PROP_COLOR_BRIGHTNESS}, {"Contrast", PROP_COLOR_CONTRAST}, {"Gamma", PROP_COLOR_GAMMA},
        {"Grayscale", PROP_COLOR_GRAYSCALE},
    };
    // id is copied into the lambda by name because C++17 does not let a lambda capture a
    // structured binding itself.
    for (const auto& [name, id] : kValues)
        readInt(element, name, [&, id = id](int v) { record->SetProperty(id, v); });
    return record;
}

std::shared_ptr<CAlphaData> FOLUnarchiver::getAlphaDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CAlphaData>();
    // Tested first so that an element without FileName keeps the record's default mask. A FileName
    // without text sets an empty mask name, and no search is made for it.
    if (child(element, "FileName"))
        record->setProperty(PROP_ALPHA_MASK_FILE, locatedFileName(element, "FileName", kFOLFileKindMask));
    readInt(element, "Opacity", [&](int v) { record->setProperty(PROP_ALPHA_OPACITY, v); });
    readInt(element, "Softness", [&](int v) { record->setProperty(PROP_ALPHA_SOFTNESS, v); });
    readInt(element, "Feather", [&](int v) { record->setProperty(PROP_ALPHA_FEATHER, v); });
    return record;
}

// The two offsets are read independently, so a file may give one and leave the other at its
// default.
std::shared_ptr<CSkewPerspective> FOLUnarchiver::getSkewPerspectiveFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CSkewPerspective>();
    readInt(element, "DeltaX", [&](int v) { record->setDeltaX(v); });
    readInt(element, "DeltaY", [&](int v) { record->setDeltaY(v); });
    return record;
}

std::shared_ptr<CPaintFrameData> FOLUnarchiver::getPaintFrameDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CPaintFrameData>();
    // The record receives the path where the frame was found, which may differ from the one stored
    // in the page.
    if (child(element, "FileName"))
        record->setProperty(PROP_FRAME_FILE, locatedFileName(element, "FileName", kFOLFileKindFrame));
    readInt(element, "Rotate", [&](int v) { record->setProperty(PROP_FRAME_ROTATE, v); });
    return record;
}

// The inner and outer glow are independent sets of four values in one record, so a file may hold
// either half alone.
std::shared_ptr<CGlowData> FOLUnarchiver::getGlowDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CGlowData>();
    readColor(element, "InnerColor", [&](const QColor& c) { record->setProperty(PROP_INNER_GLOW_COLOR, c); });
    readInt(element, "InnerOpacity", [&](int v) { record->setProperty(PROP_INNER_GLOW_OPACITY, glowByte(v)); });
    readInt(element, "InnerSize", [&](int v) { record->setProperty(PROP_INNER_GLOW_SIZE, v); });
    readInt(element, "InnerSpread", [&](int v) { record->setProperty(PROP_INNER_GLOW_SPREAD, glowByte(v)); });
    readColor(element, "OuterColor", [&](const QColor& c) { record->setProperty(PROP_OUTER_GLOW_COLOR, c); });
    readInt(element, "OuterOpacity", [&](int v) { record->setProperty(PROP_OUTER_GLOW_OPACITY, glowByte(v)); });
    readInt(element, "OuterSize", [&](int v) { record->setProperty(PROP_OUTER_GLOW_SIZE, v); });
    readInt(element, "OuterSpread", [&](int v) { record->setProperty(PROP_OUTER_GLOW_SPREAD, glowByte(v)); });
    return record;
}

// The type has to be read here because setPropertiesForObj asks the finished record for it to
// decide where the outline goes. An element without Type is placed by the type a new record starts
// with.
std::shared_ptr<COutLineData> FOLUnarchiver::getOutLineDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<COutLineData>();
    readInt(element, "Outline", [&](int v) { record->m_iOutline = v; });
    readInt(element, "Opacity", [&](int v) { record->m_iOutlineOpacity = v; });
    readInt(element, "Type", [&](int v) { record->setOutLineType(v); });
    readInt(element, "OutLnFillType", [&](int v) { record->m_enumFillType = v; });
    if (const TiXmlElement* fill = child(element, "OutLnFillPattern"))
        record->setFillPattern(getFillPatternFromElem(fill));
    return record;
}

// BlurType takes its own way in, since a value above the int range must survive: 4294967295 is
// read in 64 bits, cut to 32 and reinterpreted as -1. Text that Qt cannot convert gives 0, and an
// element without text keeps the default.
std::shared_ptr<CBlurSharpData> FOLUnarchiver::getBlurSharpDataFromElem(const TiXmlElement* element)
{
    auto record = std::make_shared<CBlurSharpData>();
    // Written unsigned; the bits are the record's type.
    if (const auto text = textIn(element, "BlurType"))
        record->setProperty(PROP_BLUR_TYPE, static_cast<int32_t>(static_cast<uint32_t>(text->trimmed().toULongLong())));
    readInt(element, "BlurSharp", [&](int v) { record->setProperty(PROP_BLUR_SHARP_AMOUNT, v); });
    return record;
}

// --- fill patterns -----------------------------------------------------------------------------------

std::unique_ptr<CFillPattern> FOLUnarchiver::getFillPatternFromElem(const TiXmlElement* element)
{
    // The three kinds are tried in turn and not as alternatives, so if an element holds several,
    // the last in the order solid, gradient, texture is returned. With none of them the result is
    // null, and the callers hand that null to their setFillPattern.
    std::unique_ptr<CFillPattern> result;
    if (const TiXmlElement* fill = child(element, "SolidFill")) {
        auto solid = std::make_unique<CSolidFillPattern>();
        const TiXmlElement* base = child(fill, "FillPatternBase");
        getBaseMembersForFillPattern(*solid, base);
        // The colour follows the base; without a base, the pattern keeps its first colour.
        if (base)
            if (const TiXmlElement* color = base->NextSiblingElement("SolidColor"))
                solid->setSolidColor(getColorFromElement(color));
        result = std::move(solid);
    }
    if (const TiXmlElement* fill = child(element, "GradientFill")) {
        auto gradient = std::make_unique<CGradientFillPattern>();
        getBaseMembersForFillPattern(*gradient, child(fill, "FillPatternBase"));
        readInt(fill, "FillMode", [&](int v) { gradient->m_iFillMode = v; });
        // Stays 0 when NoOfColors is missing, so no colours are collected and the pattern keeps
        // its own pair. With NoOfColors at 3, five GradientColor elements give the first three,
        // and two elements give both.
        int wanted = 0;
        readInt(fill, "NoOfColors", [&](int v) { wanted = v; });
        std::vector<QColor> colors;
        // The size is cast to int so that a negative NoOfColors takes no colours; compared as
        // unsigned, it would count as a huge number and take them all.
        for (const TiXmlElement* c = child(fill, "GradientColor"); c && static_cast<int>(colors.size()) < wanted;
             c = c->NextSiblingElement("GradientColor"))
            colors.push_back(getColorFromElement(c));
        // Fewer than two colours keep the pattern's own pair.
        if (colors.size() >= 2)
            gradient->setGradientColors(colors);
        result = std::move(gradient);
    }
    if (const TiXmlElement* fill = child(element, "TextureFill")) {
        auto texture = std::make_unique<CTextureFillPattern>();
        getBaseMembersForFillPattern(*texture, child(fill, "FillPatternBase"));
        if (child(fill, "TextureFileName"))
            texture->setTextureFileName(locatedFileName(fill, "TextureFileName", kFOLFileKindTexture));
        result = std::move(texture);
    }
    return result;
}

// Shared by the three kinds of pattern. A fill without its base element leaves all four fields at
// the pattern's defaults. The flip is looked up by the constant from FOLPageFileParts.h, so that
// its name has one definition.
void FOLUnarchiver::getBaseMembersForFillPattern(CFillPattern& pattern, const TiXmlElement* element)
{
    if (!element)
        return;
    readInt(element, "BrushMode", [&](int v) { pattern.m_iBrushMode = v; });
    readInt(element, "TiledHeight", [&](int v) { pattern.m_iTiledHeight = v; });
    readInt(element, "TiledWidth", [&](int v) { pattern.m_iTiledWidth = v; });
    readBool(element, kFOLFlipFillingElement, [&](bool b) { pattern.m_bFlipFillingFlag = b; });
}
