/*
 * Creates, archives and restores effect records of different classes from a property key. Writing
 * wraps a record's values in a nested sequential object; the way back makes a starting record for
 * the key, lets it read its values and hands it out only if every step succeeded. encodeObject
 * writes no key, so the caller has to supply it again when decoding. The colour and text helpers
 * give the records one shared way to read and write values that may be absent.
 */
#include "CEffectRecord.h"

#include "CAlphaData.h"
#include "CApplicationContext.h"
#include "CBlurSharpData.h"
#include "CColorData.h"
#include "CGlowData.h"
#include "COutLineData.h"
#include "CPaintFrameData.h"
#include "CRotationData.h"
#include "CShadowData.h"
#include "CSkewPerspective.h"
#include "FOLArchiver.h"

std::unique_ptr<CEffectRecord> CEffectRecord::makeRecordForKey(PaintPropertyId key)
{
    switch (key) {
    case PROP_CENTER_OUTLINE:
    case PROP_INNER_OUTLINE:
    case PROP_OUTER_OUTLINE:
        // Three keys share one class, so the outline type derived from the key is what tells these
        // records apart.
        return std::make_unique<COutLineData>(COutLineData::outlineTypeForKey(key));
    case PROP_SHADOW: return std::make_unique<CShadowData>();
    case PROP_ROTATION: return std::make_unique<CRotationData>();
    case PROP_ALPHA: return std::make_unique<CAlphaData>();
    case PROP_FRAME: return std::make_unique<CPaintFrameData>();
    case PROP_COLOR: return std::make_unique<CColorData>();
    case PROP_BLUR_SHARP: return std::make_unique<CBlurSharpData>();
    case PROP_SKEW_PERSPECTIVE: return std::make_unique<CSkewPerspective>();
    case PROP_GLOW: return std::make_unique<CGlowData>();
    default: return nullptr;
    }
}

void CEffectRecord::encodeObject(FOLArchiveWriter& coder) const
{
    coder.beginObject(FOLArchiveKind::Sequential);
    encodeWithCoder(coder);
    coder.endObject();
}

std::unique_ptr<CEffectRecord> CEffectRecord::decodeObject(PaintPropertyId key, FOLArchiveReader& coder)
{
    std::unique_ptr<CEffectRecord> record = makeRecordForKey(key);
    if (!record || !coder.beginObject())
        return nullptr;
    // The kind is tested first, so a record never tries to read its values from a frame that isn't
    // sequential.
    const bool decoded = coder.kind() == FOLArchiveKind::Sequential && record->initWithCoder(coder);
    // An outline archived under another outline's key would put a record of the
    // wrong kind into the object's field.
    const bool fitsKey = decoded && record->recordKey() == key;
    // endObject stands on the left so that it runs even when the record was refused; otherwise the
    // reader would be left inside the nested object.
    if (!coder.endObject() || !fitsKey)
        return nullptr;
    return record;
}

std::vector<uint8_t> CEffectRecord::archivedData() const
{
    FOLArchiveWriter writer(FOLArchiveKind::Sequential);
    // The record becomes a nested object inside the writer's outer sequential frame, which is why
    // unarchive checks the outer kind and decodeObject then checks the inner one.
    encodeObject(writer);
    return writer.toBytes();
}

std::unique_ptr<CEffectRecord> CEffectRecord::unarchive(PaintPropertyId key, const std::vector<uint8_t>& data,
                                                        std::string* error)
{
    FOLArchiveReader reader;
    std::unique_ptr<CEffectRecord> record;
    if (reader.fromBytes(data) && reader.kind() == FOLArchiveKind::Sequential)
        record = decodeObject(key, reader);
    // The general text covers refusals for which the reader holds no message, such as a key that
    // belongs to no record.
    if (!record && error)
        *error = reader.error().empty() ? "The effect record archive is damaged." : reader.error();
    return record;
}

QColor CEffectRecord::preferenceColor(const char* key, const QColor& fallback)
{
    const CApplicationContext* context = CApplicationContext::shared();
    if (!context)
        return fallback;
    const QVariant value = context->getPrefrenceInfo(key);
    // The exact type is compared because QVariant can also convert a string to a QColor, and such
    // a preference should give the fallback.
    if (value.metaType().id() != QMetaType::QColor)
        return fallback;
    const QColor color = value.value<QColor>();
    return color.isValid() ? color : fallback;
}

void CEffectRecord::encodeColorObject(FOLArchiveWriter& coder, const QColor& color)
{
    // An invalid QColor still returns component values, so writing those would bring it back as a
    // real colour; Nil keeps "no colour" distinct.
    if (!color.isValid()) {
        coder.encodeNil();
        return;
    }
    coder.encodeColor(FOLArchiveColorF{color.redF(), color.greenF(), color.blueF(), color.alphaF()});
}

static bool isUnitComponent(float v)
{
    return v >= 0.0f && v <= 1.0f;  // also false for NaN
}

bool CEffectRecord::decodeColorObject(FOLArchiveReader& coder, QColor& color)
{
    if (coder.nextType() == FOLArchiveType::Nil) {
        color = QColor();
        return coder.decodeNil();
    }
    // Decoding into a local leaves the caller's colour as it was when the value is refused.
    FOLArchiveColorF c;
    if (!coder.decodeColor(c))
        return false;
    // Components outside 0..1 (or NaN) are not a colour we ever write.
    if (!isUnitComponent(c.red) || !isUnitComponent(c.green) || !isUnitComponent(c.blue) ||
        !isUnitComponent(c.alpha))
        return false;
    color = QColor::fromRgbF(c.red, c.green, c.blue, c.alpha);
    return true;
}

bool CEffectRecord::decodeStringObject(FOLArchiveReader& coder, std::string& text)
{
    if (coder.nextType() == FOLArchiveType::Nil) {
        text.clear();
        return coder.decodeNil();
    }
    return coder.decodeString(text);
}
