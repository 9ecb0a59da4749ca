/*
 * Turns a list of paint objects into bytes for the pasteboard and back. The archive is sequential:
 * a count, then one frame per object holding its class name followed by the fields the object
 * encodes itself. Reading follows exactly that order, using the name to create an empty object
 * that then decodes its own fields. Both directions are all or nothing, so one bad object yields
 * no list at all.
 */
#include "FOLPasteboardArchive.h"

#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintObj.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLArchiver.h"

#include <memory>
#include <string_view>

namespace {

// These strings are part of the stored format and must match those in makeObject; a kind added to
// only one of the two cannot make the round trip.
const char* className(const CPaintObj& object)
{
    switch (object.objectKind()) {
    case PaintObjectKind::Shape:
        return "CPaintShape";
    case PaintObjectKind::Line:
        return "CPaintLine";
    case PaintObjectKind::Photo:
        return "CPaintPhoto";
    case PaintObjectKind::Text:
        return "CPaintText";
    case PaintObjectKind::MultiLineText:
        return "CPaintMultiLineText";
    case PaintObjectKind::PaintObj:
        break;
    }
    return nullptr;
}

std::shared_ptr<CPaintObj> makeObject(std::string_view name)
{
    if (name == "CPaintShape")
        return std::make_shared<CPaintShape>(false);
    if (name == "CPaintLine")
        return std::make_shared<CPaintLine>();
    if (name == "CPaintPhoto")
        return std::make_shared<CPaintPhoto>();
    if (name == "CPaintText")
        return std::make_shared<CPaintText>();
    if (name == "CPaintMultiLineText")
        return std::make_shared<CPaintMultiLineText>();
    return nullptr;
}

} // namespace

// A null entry or an object of the plain base kind gives an empty result, which the reader
// refuses. An empty list still produces an archive, with count 0, and is refused there too.
std::vector<uint8_t> FOLArchivePaintObjects(const std::vector<CPaintObj*>& objects)
{
    FOLArchiveWriter coder;
    // The array: its count, then its objects.
    coder.encodeInt32(int32_t(objects.size()));
    for (const CPaintObj* object : objects) {
        const char* name = object ? className(*object) : nullptr;
        if (!name)
            return {};
        coder.beginObject();
        coder.encodeString(name);
        object->encodeWithCoder(coder);
        coder.endObject();
    }
    return coder.toBytes();
}

bool FOLUnarchivePaintObjects(const uint8_t* data, size_t size, FOLObjectList& out, std::string& error)
{
    out.clear();
    if (!data || size == 0) {
        error = "the pasteboard holds no objects";
        return false;
    }
    if (size > kFOLPasteBoardMaxBytes) {
        error = "the pasteboard data is too large";
        return false;
    }
    FOLArchiveReader coder;
    if (!coder.fromBytes(data, size) || coder.kind() != FOLArchiveKind::Sequential) {
        error = coder.error().empty() ? "the pasteboard data is not an object list" : coder.error();
        return false;
    }
    int32_t count = 0;
    // Checked before the loop, so a damaged count can neither skip it nor run it past the limit.
    if (!coder.decodeInt32(count) || count <= 0 || size_t(count) > kFOLPasteBoardMaxObjects) {
        error = coder.error().empty() ? "the pasteboard holds no objects this program can paste" : coder.error();
        return false;
    }
    FOLObjectList objects;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        std::shared_ptr<CPaintObj> object;
        // A cut archive fails here: the object's frame runs past the data.
        if (coder.nextType() != FOLArchiveType::Object || !coder.beginObject() || !coder.decodeString(name) ||
            !(object = makeObject(name)) || !object->initWithCoder(coder) || !coder.endObject()) {
            // An unknown class name is found by makeObject, which has no access to the coder, so
            // the general text covers that case.
            error = coder.error().empty() ? "the pasteboard holds an object this program cannot paste" : coder.error();
            return false;
        }
        objects.push_back(std::move(object));
    }
    // Handed over only after the last object was read: if the third of three fails, out stays
    // empty rather than holding two.
    out = std::move(objects);
    return true;
}
