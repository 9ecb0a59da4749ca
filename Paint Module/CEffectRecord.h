#pragma once
#include "PaintPropertyId.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FOLArchiveWriter;
class FOLArchiveReader;

// What every effect record of a page object answers, so that the object's property
// dictionary can hold, copy and archive records of different classes alike. Each
// record keeps its own selector names besides these (checkForNullity, CheckForNullity,
// clone, Clone, setProperty, SetProperty, ...); these members only dispatch to them.
//
// Records hold data. Drawing an effect is done by separate renderer classes that read a
// record's fields; the colour record alone applies itself to a bitmap, through its
// adjuster (CColorAdjust).
class CEffectRecord {
public:
    virtual ~CEffectRecord() = default;

    // The dictionary key the record lives under (PROP_ALPHA, PROP_SHADOW, ...); an
    // outline record answers by its outline type, 0 for type 0.
    virtual PaintPropertyId recordKey() const = 0;
    // The record's own neutrality test; records that are never dropped as neutral
    // (outlines, glow) answer false.
    virtual bool isNeutral() const = 0;
    // A deep copy, as the record's own clone makes it.
    virtual std::unique_ptr<CEffectRecord> cloneRecord() const = 0;

    // Writes the record's values, in its fixed order, into the writer's current
    // sequential frame.
    virtual void encodeWithCoder(FOLArchiveWriter& coder) const = 0;
    // Resets the record to its starting values and reads them back in the same order.
    // On damaged input it answers false and leaves the record as it was.
    virtual bool initWithCoder(FOLArchiveReader& coder) = 0;

    // A new record in its starting state for a dictionary key (outline records with
    // the outline type of their key); null for anything that is not a record key.
    static std::unique_ptr<CEffectRecord> makeRecordForKey(PaintPropertyId key);

    // The record as one nested sequential object of the writer's current frame, and
    // the way back: null when the key is no record key or the object is damaged.
    void encodeObject(FOLArchiveWriter& coder) const;
    static std::unique_ptr<CEffectRecord> decodeObject(PaintPropertyId key, FOLArchiveReader& coder);

    // A stand-alone archive of the record, and the way back (error text on refusal).
    std::vector<uint8_t> archivedData() const;
    static std::unique_ptr<CEffectRecord> unarchive(PaintPropertyId key, const std::vector<uint8_t>& data,
                                                    std::string* error = nullptr);

    // A colour from the application preferences, or the fallback when there is no
    // application, no such preference or it holds no colour.
    static QColor preferenceColor(const char* key, const QColor& fallback);

    // A colour value in an archive: the four float components, or Nil for no colour
    // (an invalid QColor).
    static void encodeColorObject(FOLArchiveWriter& coder, const QColor& color);
    static bool decodeColorObject(FOLArchiveReader& coder, QColor& color);
    // A text value in an archive; Nil reads as the empty text.
    static bool decodeStringObject(FOLArchiveReader& coder, std::string& text);
};

// Calibrated colours the records start from.
inline QColor folCalibratedColor(float red, float green, float blue, float alpha = 1.0f)
{
    return QColor::fromRgbF(red, green, blue, alpha);
}
