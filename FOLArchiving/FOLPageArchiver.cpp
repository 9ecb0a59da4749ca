// The writer of page and template files: the document, its canvas data, one element per
// page object with its effect records and fill patterns.
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLPageModel.h"
#include "FOLPageFileParts.h"
#include "FOLXmlFile.h"
#include "FOLXmlArchiver.h"

#include <tinyxml.h>

#include <QTimeZone>

#include <sys/stat.h>

#include <chrono>

// --- what writer and reader share ------------------------------------------------------------------

QDateTime FOLDateFromFileTime(const std::optional<FOLFileTime>& time)
{
    // No time becomes an invalid date, and FOLFileTimeFromDate turns that back into no time, so a
    // missing file survives the round trip.
    if (!time)
        return QDateTime();
    const auto system = std::chrono::file_clock::to_sys(*time);
    // Whole seconds only, and floor rounds towards the past on both sides of 1970: half a second
    // before the epoch gives -1, where a plain cast would give 0. A file time that went through a
    // date has therefore lost its fraction.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(system).time_since_epoch().count();
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds));
}

std::optional<FOLFileTime> FOLFileTimeFromDate(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    const std::chrono::sys_seconds system{std::chrono::seconds(date.toSecsSinceEpoch())};
    // A date the file clock cannot hold (centuries away) is no file's date.
    const auto inFileClock = std::chrono::file_clock::from_sys(system).time_since_epoch();
    using Seconds = std::chrono::seconds;
    // The limits are compared in seconds, before the cast to the finer file clock unit could
    // overflow. The cast of the limits cuts their fractions off, and the extra second at each end
    // keeps the range on the inner side.
    if (inFileClock < std::chrono::duration_cast<Seconds>(FOLFileTime::duration::min()) + Seconds(1)
        || inFileClock > std::chrono::duration_cast<Seconds>(FOLFileTime::duration::max()) - Seconds(1))
        return std::nullopt;
    return FOLFileTime(std::chrono::duration_cast<FOLFileTime::duration>(inFileClock));
}

// With followLinks the time is that of the file a symbolic link points to, without it that of the
// link itself. Photos and textures are asked for with it, alpha masks and frames without.
std::optional<FOLFileTime> FOLFileModificationTime(const std::string& path, bool followLinks)
{
    if (path.empty())
        return std::nullopt;
    struct stat info {};
    // Every failure ends here as no time, so a missing file and one in a folder that may not be
    // searched look the same to the caller.
    if ((followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are added first and then cut to the resolution of the system clock,
    // which can be coarser than a nanosecond.
    const auto system = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    return std::chrono::time_point_cast<FOLFileTime::duration>(std::chrono::file_clock::from_sys(system));
}

std::string FOLPlaceholderPhotoPath(const FOLRect& position)
{
    // A square counts as horizontal because of the >=: 300 by 300 gets the H path, 299 by 300 the
    // V path.
    return position.size.width >= position.size.height ? g_CommonInterface().Get_H_Dummy_Path()
                                                        : g_CommonInterface().Get_V_Dummy_Path();
}

namespace {

bool templateMode()
{
    return g_CommonInterface().IsTemplateMode();
}

QString utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Appends a date element: the file's time, or no text when the file does not exist.
std::optional<FOLFileTime> addFileDate(TiXmlElement* parent, const char* name, const std::string& path,
                                       bool followLinks)
{
    // The time is returned as well as written so that the caller can store it in the object; the
    // page in memory and the file then agree on which state of the image was saved.
    const std::optional<FOLFileTime> time = FOLFileModificationTime(path, followLinks);
    FOLArchiver::addDate(FOLArchiver::addElement(parent, name), FOLDateFromFileTime(time));
    return time;
}

std::string texturePathOf(const CFillPattern* pattern)
{
    // Gives an empty path for a null pattern or one that is not a texture. FOLFileModificationTime
    // answers that with no time, so the date element stays without text.
    const auto* texture = dynamic_cast<const CTextureFillPattern*>(pattern);
    return texture ? texture->m_strTextureFileName : std::string();
}

} // namespace

// --- the file --------------------------------------------------------------------------------------

std::string FOLArchiver::archivePageText(const FOLPageModel& document) const
{
    TiXmlDocument xml;
    xml.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    auto* root = new TiXmlElement("PageOrTemplate");
    root->SetAttribute("xmlns:xsi", kFOLXmlSchemaInstance);
    root->SetAttribute("xsi:noNamespaceSchemaLocation", kFOLPageSchemaLocation);
    // Linked before it is filled, so the document owns the root and everything below it from here
    // on.
    xml.LinkEndChild(root);
    addDocument(addElement(root, "Document"), document);

    // The library's own file printing: its string printer would put a path node's verb on
    // a line of its own, which the reader does not take for the verb.
    return FOLXmlDocumentText(xml);
}

// The page is turned into text completely before the disk is touched, so a missing or unprintable
// page returns false without the file being opened for writing.
bool FOLArchiver::archivePage(const std::filesystem::path& path, const FOLPageModel* document,
                              std::string* error) const
{
    // Callers may pass no error string. The failures found here put the path in front of the
    // reason, while FOLWriteFileSafely gets the pointer and reports its own.
    const auto fail = [&](const std::string& why) {
        if (error)
            *error = path.string() + ": " + why;
        return false;
    };
    if (!document)
        return fail("no page to write");
    const std::string text = archivePageText(*document);
    if (text.empty())
        return fail("the page could not be printed");
    return FOLWriteFileSafely(path, text, error);
}

void FOLArchiver::addDocument(TiXmlElement* element, const FOLPageModel& document) const
{
    if (!element)
        return;
    addInt(element, "UNICODE", 1);
    addInt(element, "DocVersion", document.getDocVersion());
    addColor(addElement(element, "PaperColor"), document.getPaperColor());
    addInt(element, "CurrentPage", document.getCurrentPage());
    // Canvas data is optional and its element is left out without it, whereas Objects is written
    // even for a page with no objects.
    if (document.getCanvasData())
        addCanvasData(addElement(element, "CanvasData"), document.getCanvasData());
    addCanvasObjects(addElement(element, "Objects"), document.getObjects());
    // Empty slots are skipped and no position is written, so the file holds only the sides that
    // are set, in their order. The rectangles below are treated the same way.
    for (const auto& side : document.displaySides())
        if (side)
            addDisplaySides(addElement(element, "DisplaySide"), *side);
    for (const auto& rect : document.displayRects())
        if (rect)
            addDisplayRects(addElement(element, "DisplayRectangle"), *rect);
}

void FOLArchiver::addCanvasData(TiXmlElement* element, const CCanvasData* cnvsData) const
{
    if (!element || !cnvsData)
        return;
    addInt(element, "UNICODE", 1);
    addInt(element, "DocVersion", cnvsData->getCanvasDocVersion());
    TiXmlElement* settings = addElement(element, "PageSetting");
    addInt(settings, "DPI", cnvsData->getDPI());
    addInt(settings, "Unit", cnvsData->getUnits());
    addInt(settings, "Height", cnvsData->getHeight());
    addInt(settings, "Width", cnvsData->getWidth());
    addInt(settings, "LeftMargin", cnvsData->getCanvasLeftMargin());
    addInt(settings, "TopMargin", cnvsData->getCanvasTopMargin());
    addInt(settings, "OutlineSize", cnvsData->getCanvasOutlineWidth());
    addText(settings, "PageDesc", cnvsData->getDescription());
    addColor(addElement(settings, "OutlineColor"), cnvsData->getCanvasOutlineColor());
    // This element is written even when there is no shape, and addShape then leaves it empty. The
    // right-hand shape gets an element only when it exists.
    addShape(addElement(element, "PaintShape"), cnvsData->getShapeObj());
    if (cnvsData->getShapeObjRight())
        addShape(addElement(element, "PaintShapeRight"), cnvsData->getShapeObjRight());
}

// --- objects ---------------------------------------------------------------------------------------

void FOLArchiver::addCanvasObjects(TiXmlElement* element, const std::vector<std::shared_ptr<CPaintObj>>& objects) const
{
    if (!element)
        return;
    // Elements are written in the order of the vector, with all kinds mixed, so the order of the
    // objects on the page is kept.
    for (const auto& object : objects) {
        if (!object)
            continue;
        // The static casts below rely on objectKind matching the real class. A new kind needs its
        // own case here, or its objects will be missing from the saved page.
        switch (object->objectKind()) {
        case PaintObjectKind::Text: {
            auto* text = static_cast<CPaintText*>(object.get());
            // A text object with no string or an empty one is left out of the file altogether. A
            // text block is written even when it is empty.
            if (text->getTextString() && !text->getTextString()->empty())
                addText(addElement(element, "PaintText"), text);
            break;
        }
        case PaintObjectKind::Photo:
            addPhoto(addElement(element, "PaintPhoto"), static_cast<CPaintPhoto*>(object.get()));
            break;
        case PaintObjectKind::Line:
            addLine(addElement(element, "PaintLine"), static_cast<CPaintLine*>(object.get()));
            break;
        case PaintObjectKind::Shape:
            addShape(addElement(element, "PaintShape"), static_cast<CPaintShape*>(object.get()));
            break;
        case PaintObjectKind::MultiLineText:
            addTextBlock(addElement(element, "PaintTextBlock"), static_cast<CPaintMultiLineText*>(object.get()));
            break;
        case PaintObjectKind::PaintObj:
            break;
        }
    }
}

// Writes what all page objects have in common, into the BaseObj element of each kind. The object
// is not const because saving also stores the mask and frame times in it.
void FOLArchiver::addObject(TiXmlElement* element, CPaintObj* obj) const
{
    if (!element || !obj)
        return;
    addRectangle(addElement(element, "Position"), obj->m_rcPosition);
    addRectangle(addElement(element, "BaseRect"), obj->getBaseRect());
    addBoolean(addElement(element, "Lock"), obj->m_bLock);
    addBoolean(addElement(element, "FlipH"), obj->m_iFlipH);
    addBoolean(addElement(element, "FlipV"), obj->m_iFlipV);
    addInt(element, "BmpHeightB4Rotation", obj->getBmpHtB4Rotation());
    addInt(element, "BmpWidthB4Rotation", obj->getBmpWdB4Rotation());
    addBoolean(addElement(element, "FlipObjectFlag"), obj->getFlipObjectFlag());
    // A template gets no mask or frame dates, and the times held by the object are left as they
    // are.
    if (!templateMode()) {
        if (obj->alphaData())
            obj->setAlphaModifiedTime(addFileDate(element, "AlphaModifiedTime",
                                                  obj->getStringPropertyValue(PROP_ALPHA_MASK_FILE), false));
        if (obj->frameData())
            obj->setFrameModifiedTime(addFileDate(element, "FrameModifiedTime",
                                                  obj->getStringPropertyValue(PROP_FRAME_FILE), false));
    }
    addObjectProperties(addElement(element, "ObjectProperties"), obj->getObjectProperties());
    if (obj->getPath())
        addPath(addElement(element, "Path"), obj);
}

// pathComponents is a flat list in which each verb is followed by its coordinates. This turns it
// into one numbered element per verb, with the verb as text and the coordinates as children.
void FOLArchiver::addPath(TiXmlElement* element, const CPaintObj* obj) const
{
    if (!element || !obj)
        return;
    const FOLPathComponents components = obj->pathComponents();
    // Verbs and the number of coordinates each carries.
    const auto coordinates = [](const std::string& verb) { return verb == "CurveTo" ? 6 : verb == "ClosePath" ? 0 : 2; };
    static const char* const kCurveNames[] = {"X1", "Y1", "X2", "Y2", "X3", "Y3"};
    static const char* const kPointNames[] = {"X", "Y"};
    int count = 0;
    for (const FOLPathComponent& c : components)
        count += std::holds_alternative<std::string>(c) ? 1 : 0;
    // Without a verb there is nothing to number, and the Path element made by the caller stays
    // empty, without a Count.
    if (count == 0)
        return;
    addInt(element, "Count", count);
    int node = 0;
    // The list "CurveTo", 1, 2, 3, 4, 5, 6, "ClosePath" gives a Count of 2, then Node:0 with X1 =
    // 1 to Y3 = 6 and Node:1 without children. The index moves inside the body, and a number with
    // no verb in front of it is passed over.
    for (size_t i = 0; i < components.size();) {
        const auto* verb = std::get_if<std::string>(&components[i++]);
        if (!verb)
            continue;
        // The running number is part of the element's name, so each node has a name of its own
        // within the path.
        TiXmlElement* n = addText(element, ("Node:" + std::to_string(node++)).c_str(), utf8(*verb));
        const int k = coordinates(*verb);
        // Both counters advance together. When a verb has too few numbers, the break leaves i on
        // the next verb, which the outer loop then picks up, so one short node does not swallow
        // the one after it.
        for (int j = 0; j < k && i < components.size(); ++j, ++i) {
            const auto* value = std::get_if<float>(&components[i]);
            if (!value)
                break;
            addReal(n, k == 6 ? kCurveNames[j] : kPointNames[j], *value);
        }
    }
}

void FOLArchiver::addText(TiXmlElement* element, CPaintText* text) const
{
    if (!element || !text)
        return;
    addObject(addElement(element, "BaseObj"), text);
    addText(element, "Text", utf8(text->getTextString().value_or(std::string())));
    addText(element, "FontName", utf8(text->m_strFontName));
    addReal(element, "FontSize", text->m_fFontSize);
    addText(element, "FontStyle", utf8(text->m_strFontStyle));
    addInt(element, "TxtFillType", text->getFillType());
    addPattern(addElement(element, "TxtFillPattern"), text->m_pFillPattern.get());
    // The texture's date is written only while a texture is the active fill, and the same time is
    // stored in the text object.
    if (text->getFillType() == FILL_TYPE_TEXTURE)
        text->setTextureModifiedDate(
            addFileDate(element, "TxtTextureModDate", texturePathOf(text->m_pFillPattern.get()), true));
}

// A text block has one plain colour in place of a fill type and pattern, so no texture date is
// involved.
void FOLArchiver::addTextBlock(TiXmlElement* element, CPaintMultiLineText* textBlock) const
{
    if (!element || !textBlock)
        return;
    addObject(addElement(element, "BaseObj"), textBlock);
    addText(element, "Text", utf8(textBlock->getTextString()));
    addReal(element, "FontSize", textBlock->getFontSize());
    addText(element, "FontName", utf8(textBlock->getFontName()));
    addText(element, "FontStyle", utf8(textBlock->getFontStyle()));
    addInt(element, "TextAlignment", textBlock->getTextAlignment());
    addColor(addElement(element, "TextColor"), textBlock->m_TextColor);
}

// A line can have a fill pattern like text and shapes, but no texture date is written for it,
// whatever its fill type.
void FOLArchiver::addLine(TiXmlElement* element, CPaintLine* line) const
{
    if (!element || !line)
        return;
    addObject(addElement(element, "BaseObj"), line);
    addInt(element, "LnFillType", line->getFillType());
    addInt(element, "Size", line->getLineProperty(PROP_LINE_SIZE));
    addInt(element, "Opacity", line->getLineProperty(PROP_LINE_OPACITY));
    addPattern(addElement(element, "LnFillPattern"), line->getFillPattern());
    addBoolean(addElement(element, "Flip"), line->getFlip());
}

// Serves shapes placed on the page as well as the page shapes in the canvas data. It takes a
// non-const shape because the date of a texture fill is stored back into it.
void FOLArchiver::addShape(TiXmlElement* element, CPaintShape* shape) const
{
    if (!element || !shape)
        return;
    addObject(addElement(element, "BaseObj"), shape);
    const QPointF roundness = shape->getRoundness();
    addPoint(addElement(element, "Roundness"), FOLPoint{static_cast<float>(roundness.x()), static_cast<float>(roundness.y())});
    addInt(element, "ShFillType", shape->getFillType());
    addInt(element, "Transparency", shape->getTransparency());
    addInt(element, "Shape", shape->getEnumShape());
    addPattern(addElement(element, "ShFillPattern"), shape->getFillPattern());
    if (shape->getFillType() == FILL_TYPE_TEXTURE)
        shape->setTextureModifiedDate(
            addFileDate(element, "ShTextureModDate", texturePathOf(shape->getFillPattern()), true));
}

void FOLArchiver::addPhoto(TiXmlElement* element, CPaintPhoto* photo) const
{
    if (!element || !photo)
        return;
    // A template keeps no user photo: a placeholder without crop history stands in for it.
    const bool placeholder = templateMode() && photo->m_nPaintImg == 0;
    // Outside templates the crop values are written as they are. In a template they become zero,
    // except for the angle, which a photo with m_nPaintImg equal to 1 keeps.
    const bool keepsCropHistory = !templateMode();
    addObject(addElement(element, "BaseObj"), photo);
    // Only a photo with m_nPaintImg equal to 0 is replaced, and only in a template; the shape of
    // its position picks the placeholder. Any other photo keeps its own file name.
    addText(element, "FileName",
            utf8(placeholder ? FOLPlaceholderPhotoPath(photo->m_rcPosition) : photo->getPhotoFileName()));
    addInt(element, "PaintImgType", photo->m_nPaintImg);
    addBoolean(addElement(element, "IsClipArt"), photo->m_bIsClipArt);
    addBoolean(addElement(element, "SetAsBG"), photo->m_bSetAsBG);
    photo->setPhotoModifiedDate(addFileDate(element, "ModifiedTime", photo->getPhotoFileName(), true));
    TiXmlElement* info = addElement(element, "ImgInfo");
    addInt(info, "Depth", photo->m_structImgInfo.m_ndepth);
    addSize(addElement(info, "Size"), photo->m_structImgInfo.m_nImageSize);
    addReal(info, "HDPI", photo->m_structImgInfo.nHDPI);
    addReal(info, "VDPI", photo->m_structImgInfo.nVDPI);
    addInt(element, "Shape", photo->m_iShape);
    addRectangle(addElement(element, "ShapeRect"), photo->m_rcShapeRect);
    addInt(element, "RotateAngleBeforeCrop",
           keepsCropHistory || photo->m_nPaintImg == 1 ? photo->m_iRotateAngelB4Crop : 0);
    // The elements are present in a template too, holding empty rectangles, so the structure of a
    // photo is the same in both kinds of file.
    addRectangle(addElement(element, "BaseRectB4Crop"), keepsCropHistory ? photo->m_rcBaseRectB4Crop : FOLRect{});
    addRectangle(addElement(element, "BackUpBaseRect"), keepsCropHistory ? photo->m_rcBackupBaseRect : FOLRect{});
}

// --- effect records ----------------------------------------------------------------------------------

void FOLArchiver::addObjectProperties(TiXmlElement* element,
                                      const std::map<PaintPropertyId, std::shared_ptr<CEffectRecord>>& objProperties) const
{
    if (!element)
        return;
    // A plain find is used because operator[] would add an empty record for each missing key, and
    // the map is const here.
    const auto record = [&objProperties](PaintPropertyId key) -> const CEffectRecord* {
        const auto it = objProperties.find(key);
        return it == objProperties.end() ? nullptr : it->second.get();
    };
    // The second argument is never read; its type alone names the record class. A missing record,
    // or one of another class under that key, gives null, and its element is then left out.
    const auto as = [&record](PaintPropertyId key, auto* type) { return dynamic_cast<decltype(type)>(record(key)); };
    // The order of the elements is fixed by the order of these tests and does not depend on how
    // the map sorts its keys.
    if (const auto* r = as(PROP_SHADOW, static_cast<const CShadowData*>(nullptr)))
        addShadowData(addElement(element, "ShadowData"), r);
    if (const auto* r = as(PROP_ROTATION, static_cast<const CRotationData*>(nullptr)))
        addRotationData(addElement(element, "RotationData"), r);
    if (const auto* r = as(PROP_COLOR, static_cast<const CColorData*>(nullptr)))
        addColorData(addElement(element, "ColorData"), r);
    if (const auto* r = as(PROP_ALPHA, static_cast<const CAlphaData*>(nullptr)))
        addAlphaData(addElement(element, "AlphaData"), r);
    if (const auto* r = as(PROP_SKEW_PERSPECTIVE, static_cast<const CSkewPerspective*>(nullptr)))
        addSkewPerspective(addElement(element, "SkewPerspective"), r);
    if (const auto* r = as(PROP_FRAME, static_cast<const CPaintFrameData*>(nullptr)))
        addPaintFrameData(addElement(element, "FrameData"), r);
    if (const auto* r = as(PROP_GLOW, static_cast<const CGlowData*>(nullptr)))
        addGlowData(addElement(element, "GlowData"), r);
    // Up to three outlines share one element name, so a reader has to tell them apart by the Type
    // that addOutLineData writes.
    for (PaintPropertyId key : {PROP_CENTER_OUTLINE, PROP_INNER_OUTLINE, PROP_OUTER_OUTLINE})
        if (const auto* r = as(key, static_cast<const COutLineData*>(nullptr)))
            addOutLineData(addElement(element, "OutlineData"), r);
    if (const auto* r = as(PROP_BLUR_SHARP, static_cast<const CBlurSharpData*>(nullptr)))
        addBlurSharpData(addElement(element, "BlurSharpData"), r);
}

void FOLArchiver::addShadowData(TiXmlElement* element, const CShadowData* shadowData) const
{
    if (!element || !shadowData)
        return;
    addInt(element, "Direction", shadowData->getIntPropertyValue(PROP_SHADOW_DIRECTION));
    addInt(element, "Depth", shadowData->getIntPropertyValue(PROP_SHADOW_DEPTH));
    addInt(element, "Opacity", shadowData->getIntPropertyValue(PROP_SHADOW_OPACITY));
    addInt(element, "Softness", shadowData->getIntPropertyValue(PROP_SHADOW_SOFTNESS));
    addColor(addElement(element, "ShadowColor"), shadowData->getColorPropertyValue(PROP_SHADOW_COLOR));
}

void FOLArchiver::addRotationData(TiXmlElement* element, const CRotationData* rotationData) const
{
    if (!element || !rotationData)
        return;
    addInt(element, "RotationAngle", rotationData->getIntPropertyValue(PROP_ROTATION_ANGLE));
}

void FOLArchiver::addColorData(TiXmlElement* element, const CColorData* colorData) const
{
    if (!element || !colorData)
        return;
    // Pairs each element name with its property, so a further colour value needs just one more
    // row. The rows also set the order in the file.
    static const std::pair<const char*, PaintPropertyId> kValues[] = {
        {"Red", PROP_COLOR_RED},           {"Green", PROP_COLOR_GREEN},       {"Blue", PROP_COLOR_BLUE},
        {"Brightness", PROP_COLOR_BRIGHTNESS}, {"Contrast", PROP_COLOR_CONTRAST}, {"Gamma", PROP_COLOR_GAMMA},
        {"Grayscale", PROP_COLOR_GRAYSCALE},
    };
    for (const auto& [name, id] : kValues)
        addInt(element, name, colorData->GetIntPropertyValue(id));
}

void FOLArchiver::addAlphaData(TiXmlElement* element, const CAlphaData* alphaData) const
{
    if (!element || !alphaData)
        return;
    // Only the path of the mask goes here; its modification time is written by addObject, next to
    // the object's own values.
    addText(element, "FileName", utf8(alphaData->getStringPropertyValue(PROP_ALPHA_MASK_FILE)));
    addInt(element, "Opacity", alphaData->getIntPropertyValue(PROP_ALPHA_OPACITY));
    addInt(element, "Softness", alphaData->getIntPropertyValue(PROP_ALPHA_SOFTNESS));
    addInt(element, "Feather", alphaData->getIntPropertyValue(PROP_ALPHA_FEATHER));
    // The mask's own mirror: one set after the object was flipped is not mirrored with it.
    addBoolean(addElement(element, "FlipObjectFlag"), alphaData->getFlipObjectFlag());
}

void FOLArchiver::addSkewPerspective(TiXmlElement* element, const CSkewPerspective* skewPerspective) const
{
    if (!element || !skewPerspective)
        return;
    addInt(element, "DeltaX", skewPerspective->getDeltaX());
    addInt(element, "DeltaY", skewPerspective->getDeltaY());
}

void FOLArchiver::addPaintFrameData(TiXmlElement* element, const CPaintFrameData* paintFrameData) const
{
    if (!element || !paintFrameData)
        return;
    addText(element, "FileName", utf8(paintFrameData->getStringPropertyValue(PROP_FRAME_FILE)));
    addInt(element, "Rotate", paintFrameData->getIntPropertyValue(PROP_FRAME_ROTATE));
    // The frame has a mirror flag of its own, separate from the element of the same name that
    // addObject writes for the whole object.
    addBoolean(addElement(element, "FlipObjectFlag"), paintFrameData->getFlipObjectFlag());
}

void FOLArchiver::addGlowData(TiXmlElement* element, const CGlowData* glowData) const
{
    if (!element || !glowData)
        return;
    // Both halves of the glow are written each time, even if only one of them shows.
    addColor(addElement(element, "InnerColor"), glowData->getColorPropertyValue(PROP_INNER_GLOW_COLOR));
    addInt(element, "InnerOpacity", glowData->getIntPropertyValue(PROP_INNER_GLOW_OPACITY));
    addInt(element, "InnerSize", glowData->getIntPropertyValue(PROP_INNER_GLOW_SIZE));
    addInt(element, "InnerSpread", glowData->getIntPropertyValue(PROP_INNER_GLOW_SPREAD));
    addColor(addElement(element, "OuterColor"), glowData->getColorPropertyValue(PROP_OUTER_GLOW_COLOR));
    addInt(element, "OuterOpacity", glowData->getIntPropertyValue(PROP_OUTER_GLOW_OPACITY));
    addInt(element, "OuterSize", glowData->getIntPropertyValue(PROP_OUTER_GLOW_SIZE));
    addInt(element, "OuterSpread", glowData->getIntPropertyValue(PROP_OUTER_GLOW_SPREAD));
}

void FOLArchiver::addOutLineData(TiXmlElement* element, const COutLineData* outLineData) const
{
    if (!element || !outLineData)
        return;
    addInt(element, "Outline", outLineData->m_iOutline);
    addInt(element, "Opacity", outLineData->m_iOutlineOpacity);
    addInt(element, "Type", outLineData->getOutLineType());
    addInt(element, "OutLnFillType", outLineData->m_enumFillType);
    // A textured outline keeps its file name inside the pattern, but no date is written for that
    // file.
    addPattern(addElement(element, "OutLnFillPattern"), outLineData->m_pFillPattern.get());
}

void FOLArchiver::addBlurSharpData(TiXmlElement* element, const CBlurSharpData* blurSharpData) const
{
    if (!element || !blurSharpData)
        return;
    // The type goes out as an unsigned number, so a value with the top bit set stays positive in
    // the file: -1 is written as 4294967295. addInt on the plain int would print the minus sign.
    addText(element, "BlurType",
            QString::number(static_cast<uint32_t>(blurSharpData->getIntPropertyValue(PROP_BLUR_TYPE))));
    addInt(element, "BlurSharp", blurSharpData->getIntPropertyValue(PROP_BLUR_SHARP_AMOUNT));
}

// --- fill patterns -----------------------------------------------------------------------------------

void FOLArchiver::addPattern(TiXmlElement* element, const CFillPattern* fillPattern) const
{
    // Callers create the element first, so an object without a pattern leaves an empty element
    // behind. So does a pattern of a class not tested below.
    if (!element || !fillPattern)
        return;
    if (const auto* solid = dynamic_cast<const CSolidFillPattern*>(fillPattern)) {
        TiXmlElement* fill = addElement(element, "SolidFill");
        addPatternBase(addElement(fill, "FillPatternBase"), solid);
        addColor(addElement(fill, "SolidColor"), solid->m_clSolidColor);
    } else if (const auto* gradient = dynamic_cast<const CGradientFillPattern*>(fillPattern)) {
        TiXmlElement* fill = addElement(element, "GradientFill");
        addPatternBase(addElement(fill, "FillPatternBase"), gradient);
        addInt(fill, "FillMode", gradient->m_iFillMode);
        // Only colours that are set are listed.
        std::vector<QColor> colors;
        // Unset slots are filtered out before counting, so that NoOfColors equals the number of
        // GradientColor elements: three slots with one unset give 2. The position of the unset
        // slot is not kept.
        for (const QColor& c : gradient->getGradientColors())
            if (c.isValid())
                colors.push_back(c);
        addInt(fill, "NoOfColors", static_cast<long long>(colors.size()));
        for (const QColor& c : colors)
            addColor(addElement(fill, "GradientColor"), c);
    } else if (const auto* texture = dynamic_cast<const CTextureFillPattern*>(fillPattern)) {
        TiXmlElement* fill = addElement(element, "TextureFill");
        addPatternBase(addElement(fill, "FillPatternBase"), texture);
        // Only the path is stored, not the image. Text and shape objects write the date of this
        // file themselves, beside the pattern.
        addText(fill, "TextureFileName", utf8(texture->m_strTextureFileName));
    }
}

// Writes the part that all three kinds of fill share, each time as the first child of the fill's
// element.
void FOLArchiver::addPatternBase(TiXmlElement* element, const CFillPattern* fillPattern) const
{
    if (!element || !fillPattern)
        return;
    addInt(element, "BrushMode", fillPattern->m_iBrushMode);
    addInt(element, "TiledHeight", fillPattern->m_iTiledHeight);
    addInt(element, "TiledWidth", fillPattern->m_iTiledWidth);
    // Written only for a mirrored fill, so unmirrored pages keep their old form.
    if (fillPattern->m_bFlipFillingFlag)
        addBoolean(addElement(element, kFOLFlipFillingElement), true);
}
