// Feeds arbitrary bytes to the archive reader. Sequential frames are walked value by
// value (into nested objects) and copied into a writer, whose output must read back;
// keyed frames are probed with a few keys of every type.
#include "FOLArchiver.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Declared ahead because the two walkers call each other when keyed and sequential frames are
// nested.
void probeKeyed(FOLArchiveReader& r, int depth);

// Copies one sequential frame into `w`; false when the reader refuses something.
bool copySequential(FOLArchiveReader& r, FOLArchiveWriter& w, int depth)
{
    // nextType only looks ahead; the decode call in the matching case consumes the value. None
    // ends the loop, and r.ok() at the end decides whether the frame ended well.
    for (FOLArchiveType t = r.nextType(); t != FOLArchiveType::None; t = r.nextType()) {
        bool ok = true;
        switch (t) {
        case FOLArchiveType::Int32: { int32_t v; ok = r.decodeInt32(v); w.encodeInt32(v); break; }
        case FOLArchiveType::Int64: { int64_t v; ok = r.decodeInt64(v); w.encodeInt64(v); break; }
        case FOLArchiveType::Float: { float v; ok = r.decodeFloat(v); w.encodeFloat(v); break; }
        case FOLArchiveType::Double: { double v; ok = r.decodeDouble(v); w.encodeDouble(v); break; }
        case FOLArchiveType::Bool: { bool v; ok = r.decodeBool(v); w.encodeBool(v); break; }
        case FOLArchiveType::String: { std::string v; ok = r.decodeString(v); w.encodeString(v); break; }
        case FOLArchiveType::Bytes: { std::vector<uint8_t> v; ok = r.decodeBytes(v); w.encodeBytes(v); break; }
        case FOLArchiveType::ColorF: { FOLArchiveColorF v; ok = r.decodeColor(v); w.encodeColor(v); break; }
        case FOLArchiveType::ColorD: { FOLArchiveColorD v; ok = r.decodeColor(v); w.encodeColor(v); break; }
        case FOLArchiveType::Rect: { FOLRect v; ok = r.decodeRect(v); w.encodeRect(v); break; }
        case FOLArchiveType::Nil: ok = r.decodeNil(); w.encodeNil(); break;
        case FOLArchiveType::Object:
            if (!r.beginObject())
                return false;
            // A keyed object cannot be copied value by value, as it is only probed for a few keys.
            // A nil takes its place so that the values after it keep their positions: Int32, keyed
            // object, Bool is written as Int32, Nil, Bool.
            if (r.kind() == FOLArchiveKind::Keyed) {
                probeKeyed(r, depth + 1);
                w.encodeNil();
            } else {
                // The writer opens and closes a frame along with the reader, so the copy has the
                // same nesting.
                w.beginObject();
                if (!copySequential(r, w, depth + 1))
                    return false;
                w.endObject();
            }
            // Returns the reader to the parent frame, which the next nextType call depends on.
            ok = r.endObject();
            break;
        case FOLArchiveType::None: break;
        }
        // The value was encoded even if its decode failed, so after false the caller must not use
        // the writer's content.
        if (!ok)
            return false;
    }
    return r.ok();
}

void probeKeyed(FOLArchiveReader& r, int depth)
{
    // Each key is asked for as every type in turn, whatever it really holds. The results are
    // ignored, since a refusal is a normal answer here.
    for (const char* key : {"a", "k", "CTGradientElementCount", ""}) {
        int32_t i; int64_t l; float f; double d; bool b; std::string s;
        std::vector<uint8_t> blob; FOLArchiveColorF cf; FOLArchiveColorD cd; FOLRect rect;
        r.hasKey(key);
        r.decodeInt32(key, i); r.decodeInt64(key, l); r.decodeFloat(key, f);
        r.decodeDouble(key, d); r.decodeBool(key, b); r.decodeString(key, s);
        r.decodeBytes(key, blob); r.decodeColor(key, cf); r.decodeColor(key, cd);
        r.decodeRect(key, rect);
        if (r.beginObject(key)) {
            // Takes the copy of a nested sequential frame and is then dropped; only the reading
            // matters here.
            FOLArchiveWriter scratch;
            if (r.kind() == FOLArchiveKind::Keyed)
                probeKeyed(r, depth + 1);
            else
                copySequential(r, scratch, depth + 1);
            // Runs even when the nested walk stopped early, so each successful beginObject is
            // paired and the next key is looked up in this frame.
            r.endObject();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FOLArchiveReader r;
    if (!r.fromBytes(data, size))
        return 0;
    if (r.kind() == FOLArchiveKind::Keyed) {
        probeKeyed(r, 0);
        return 0;
    }
    FOLArchiveWriter w;
    if (copySequential(r, w, 0) && w.ok()) {
        // What the reader accepted, written again, must read again.
        FOLArchiveReader again;
        // The second pass needs a writer to copy into, but its output is not compared with the
        // first.
        FOLArchiveWriter sink;
        if (!again.fromBytes(w.toBytes()) || !copySequential(again, sink, 0))
            std::abort();
    }
    return 0;
}
