/*
 * Keeps the effects of a page object as records, each held twice: in a typed field and in
 * m_MapWordToObProperties under its key, with putRecord writing both together. Values enter
 * through the setProperty overloads, which make a record on demand, raise the change flags and,
 * for several effects, drop a record that reports nullity. Paste and undo replay a source's values
 * through these same setters, while full copies and the archive go by the map. The outline path is
 * a cache beside the records: notifyOutline discards it, so loading and copying put the path in
 * after the records.
 */
#include "CPaintObj.h"

#include "CFillPattern.h"
#include "FOLArchiver.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {
// The numeric mask values; the mask file is text and goes through the string overload of
// setProperty.
bool isMaskId(PaintPropertyId id)
{
    return id == PROP_ALPHA_SOFTNESS || id == PROP_ALPHA_FEATHER || id == PROP_ALPHA_OPACITY;
}

bool isColorId(PaintPropertyId id)
{
    // Relies on the ids from red to gamma being consecutive; copyRecordsFrom walks the same range
    // with ++id. Grayscale is tested on its own.
    return (id >= PROP_COLOR_RED && id <= PROP_COLOR_GAMMA) || id == PROP_COLOR_GRAYSCALE;
}

bool isOutlineSizeId(PaintPropertyId id)
{
    return id == PROP_CENTER_OUTLINE_SIZE || id == PROP_INNER_OUTLINE_SIZE || id == PROP_OUTER_OUTLINE_SIZE;
}

bool isOutlineOpacityId(PaintPropertyId id)
{
    return id == PROP_CENTER_OUTLINE_OPACITY || id == PROP_INNER_OUTLINE_OPACITY ||
           id == PROP_OUTER_OUTLINE_OPACITY;
}

bool isShadowId(PaintPropertyId id)
{
    return id == PROP_SHADOW_DEPTH || id == PROP_SHADOW_SOFTNESS || id == PROP_SHADOW_OPACITY ||
           id == PROP_SHADOW_DIRECTION;
}

bool isGlowIntId(PaintPropertyId id)
{
    // Two inclusive id ranges, so an id added between size and opacity would be taken for a glow
    // value. The glow colours go through the QColor overload.
    return (id >= PROP_INNER_GLOW_SIZE && id <= PROP_INNER_GLOW_OPACITY) ||
           (id >= PROP_OUTER_GLOW_SIZE && id <= PROP_OUTER_GLOW_OPACITY) || id == PROP_GLOW_RESET;
}

bool isOutlineKey(PaintPropertyId key)
{
    // Tests the key of a whole record, not the id of a size, opacity or colour; outlineKeyForId
    // leads from those ids to the key.
    return key == PROP_CENTER_OUTLINE || key == PROP_INNER_OUTLINE || key == PROP_OUTER_OUTLINE;
}

// The record key an outline value or colour belongs to.
PaintPropertyId outlineKeyForId(PaintPropertyId id)
{
    switch (id) {
    case PROP_CENTER_OUTLINE_SIZE:
    case PROP_CENTER_OUTLINE_OPACITY:
    case PROP_CENTER_OUTLINE_COLOR: return PROP_CENTER_OUTLINE;
    case PROP_INNER_OUTLINE_SIZE:
    case PROP_INNER_OUTLINE_OPACITY:
    case PROP_INNER_OUTLINE_COLOR: return PROP_INNER_OUTLINE;
    case PROP_OUTER_OUTLINE_SIZE:
    case PROP_OUTER_OUTLINE_OPACITY:
    case PROP_OUTER_OUTLINE_COLOR: return PROP_OUTER_OUTLINE;
    // 0 means that the id belongs to no outline; outlineFieldFor turns it into nullptr.
    default: return 0;
    }
}

// A new outline's colour: the colour last used for this outline, else the configured
// default, else the fixed one.
QColor startOutlineColor(PaintPropertyId key)
{
    switch (key) {
    case PROP_CENTER_OUTLINE:
        // The inner call supplies the fallback of the outer one, which gives the order last used,
        // configured, fixed.
        return CEffectRecord::preferenceColor(
            "PrevCenterOutLineColor",
            CEffectRecord::preferenceColor("DefaultCenterOutlineColor", folCalibratedColor(0, 0, 1)));
    case PROP_INNER_OUTLINE:
        return CEffectRecord::preferenceColor(
            "PrevInnerOutLineColor",
            CEffectRecord::preferenceColor("DefaultInsideOutlineColor", folCalibratedColor(1, 0, 0)));
    default:
        return CEffectRecord::preferenceColor(
            "PrevOuterOutLineColor",
            CEffectRecord::preferenceColor("DefaultOutsideOutlineColor", folCalibratedColor(0, 0, 0)));
    }
}

// What a colour getter answers while the record is missing.
QColor colorWithoutRecord(PaintPropertyId id)
{
    // The outline cases skip the configured defaults that startOutlineColor consults: with no
    // remembered colour they answer the fixed one.
    switch (id) {
    case PROP_SHADOW_COLOR: return CEffectRecord::preferenceColor("PreviousColorForShadow", folCalibratedColor(0, 0, 0));
    case PROP_CENTER_OUTLINE_COLOR:
        return CEffectRecord::preferenceColor("PrevCenterOutLineColor", folCalibratedColor(0, 0, 1));
    case PROP_INNER_OUTLINE_COLOR:
        return CEffectRecord::preferenceColor("PrevInnerOutLineColor", folCalibratedColor(1, 0, 0));
    case PROP_OUTER_OUTLINE_COLOR:
        return CEffectRecord::preferenceColor("PrevOuterOutLineColor", folCalibratedColor(0, 0, 0));
    case PROP_INNER_GLOW_COLOR:
        return CEffectRecord::preferenceColor("PreviousColorInnerGlow", folCalibratedColor(0, 0, 1));
    case PROP_OUTER_GLOW_COLOR:
        return CEffectRecord::preferenceColor("PreviousColorOuterGlow", folCalibratedColor(1, 0, 0));
    // An id without a colour gives an invalid QColor, which callers can tell apart with isValid().
    default: return QColor();
    }
}

bool isFiniteRect(const FOLRect& r)
{
    // NaN or infinity in one of the four numbers is enough to refuse the rectangle.
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}
}  // namespace

// --- life ---------------------------------------------------------------------------------

CPaintObj::CPaintObj() = default;

// All three rectangles start equal; setRotationValue later relies on m_rcBaseRect to put the
// position back when a rotation goes.
CPaintObj::CPaintObj(const FOLRect& rcPos) : m_rcPosition(rcPos), m_rcBaseRect(rcPos), m_rcShapeRect(rcPos) {}

CPaintObj::~CPaintObj() = default;

// --- record bookkeeping ---------------------------------------------------------------------

template <class R>
void CPaintObj::putRecord(std::shared_ptr<R>& field, PaintPropertyId key, std::shared_ptr<R> record)
{
    // The map is written before the field because the record is moved away at the end. A null
    // record erases its key instead of storing a null pointer, so code that walks the map can use
    // its records without a test.
    if (record)
        m_MapWordToObProperties[key] = record;
    else
        m_MapWordToObProperties.erase(key);
    field = std::move(record);
}

template <class R, class... A>
R& CPaintObj::makeRecord(std::shared_ptr<R>& field, PaintPropertyId key, A&&... args)
{
    // The arguments count only when the record is missing; an existing one is returned unchanged.
    // Setters can thus compare a new value with the record's own starting value.
    if (!field)
        putRecord(field, key, std::make_shared<R>(std::forward<A>(args)...));
    return *field;
}

template <class R>
void CPaintObj::dropRecord(std::shared_ptr<R>& field, PaintPropertyId key)
{
    // Empties the field and erases the key together. A reference obtained from makeRecord must not
    // be used after this, since both owners held here are gone.
    putRecord(field, key, std::shared_ptr<R>());
}

std::shared_ptr<COutLineData>& CPaintObj::outlineField(PaintPropertyId key)
{
    // Takes a record key, not a value id. Any other key ends at the centre outline, so callers
    // check the key with isOutlineKey or derive it from an outline id first.
    if (key == PROP_INNER_OUTLINE)
        return m_pInnerOutlineData;
    if (key == PROP_OUTER_OUTLINE)
        return m_pOuterOutlineData;
    return m_pCenterOutlineData;
}

const std::shared_ptr<COutLineData>* CPaintObj::outlineFieldFor(PaintPropertyId id) const
{
    // Takes a size, opacity or colour id, unlike outlineField, which takes the record key. Callers
    // that dereference the result test the id beforehand.
    switch (outlineKeyForId(id)) {
    case PROP_CENTER_OUTLINE: return &m_pCenterOutlineData;
    case PROP_INNER_OUTLINE: return &m_pInnerOutlineData;
    case PROP_OUTER_OUTLINE: return &m_pOuterOutlineData;
    default: return nullptr;
    }
}

// These setters take null as removal. They store the record without raising m_bValueChanged, so a
// caller that wants a redraw has to flag it.
void CPaintObj::setShadowData(std::shared_ptr<CShadowData> record) { putRecord(m_pShadowData, PROP_SHADOW, std::move(record)); }
void CPaintObj::setRotationData(std::shared_ptr<CRotationData> record) { putRecord(m_pRotationData, PROP_ROTATION, std::move(record)); }
void CPaintObj::setColorData(std::shared_ptr<CColorData> record) { putRecord(m_pColorData, PROP_COLOR, std::move(record)); }
void CPaintObj::setAlphaData(std::shared_ptr<CAlphaData> record) { putRecord(m_pAlphaData, PROP_ALPHA, std::move(record)); }
void CPaintObj::setPaintFrameData(std::shared_ptr<CPaintFrameData> record) { putRecord(m_pFrameData, PROP_FRAME, std::move(record)); }
void CPaintObj::setGlowData(std::shared_ptr<CGlowData> record) { putRecord(m_pGlowData, PROP_GLOW, std::move(record)); }
void CPaintObj::setBlurSharpData(std::shared_ptr<CBlurSharpData> record) { putRecord(m_pBlurSharpData, PROP_BLUR_SHARP, std::move(record)); }

void CPaintObj::setSkewPerspective(std::shared_ptr<CSkewPerspective> record)
{
    putRecord(m_pSkewPerspectiveObj, PROP_SKEW_PERSPECTIVE, std::move(record));
}

// An outline of another type in this slot would be drawn and archived as the wrong outline.
void CPaintObj::setCenterOutLineData(std::shared_ptr<COutLineData> record)
{
    if (!record || record->recordKey() == PROP_CENTER_OUTLINE)
        putRecord(m_pCenterOutlineData, PROP_CENTER_OUTLINE, std::move(record));
}

void CPaintObj::setInnerOutLineData(std::shared_ptr<COutLineData> record)
{
    if (!record || record->recordKey() == PROP_INNER_OUTLINE)
        putRecord(m_pInnerOutlineData, PROP_INNER_OUTLINE, std::move(record));
}

void CPaintObj::setOuterOutLineData(std::shared_ptr<COutLineData> record)
{
    if (!record || record->recordKey() == PROP_OUTER_OUTLINE)
        putRecord(m_pOuterOutlineData, PROP_OUTER_OUTLINE, std::move(record));
}

// Puts a record of the dictionary's form into its field; false when the record does not
// fit the key.
bool CPaintObj::adoptRecord(PaintPropertyId key, const std::shared_ptr<CEffectRecord>& record)
{
    // The record must name the same key it is filed under; otherwise an archive or a copy could
    // put one effect in another's place.
    if (!record || record->recordKey() != key)
        return false;
    switch (key) {
    case PROP_CENTER_OUTLINE:
    case PROP_INNER_OUTLINE:
    case PROP_OUTER_OUTLINE:
        // A failed cast gives null, which putRecord treats as removal; the count at the end then
        // reports the failure.
        putRecord(outlineField(key), key, std::dynamic_pointer_cast<COutLineData>(record));
        break;
    case PROP_SHADOW: setShadowData(std::dynamic_pointer_cast<CShadowData>(record)); break;
    case PROP_ROTATION: setRotationData(std::dynamic_pointer_cast<CRotationData>(record)); break;
    case PROP_ALPHA: setAlphaData(std::dynamic_pointer_cast<CAlphaData>(record)); break;
    case PROP_FRAME: setPaintFrameData(std::dynamic_pointer_cast<CPaintFrameData>(record)); break;
    case PROP_COLOR: setColorData(std::dynamic_pointer_cast<CColorData>(record)); break;
    case PROP_BLUR_SHARP: setBlurSharpData(std::dynamic_pointer_cast<CBlurSharpData>(record)); break;
    case PROP_SKEW_PERSPECTIVE: setSkewPerspective(std::dynamic_pointer_cast<CSkewPerspective>(record)); break;
    case PROP_GLOW: setGlowData(std::dynamic_pointer_cast<CGlowData>(record)); break;
    default: return false;
    }
    // True only if the record really arrived in the map, which also covers the failed casts above.
    return m_MapWordToObProperties.count(key) != 0;
}

void CPaintObj::clearAllRecords()
{
    // The typed fields are emptied first; clearing the map afterwards also removes an entry that
    // no field refers to.
    removeAllPropertiesOfObject(true);
    m_MapWordToObProperties.clear();
}

// --- int values -------------------------------------------------------------------------------

void CPaintObj::flagAndNotify()
{
    // Marks the bitmap as out of date and drops the outline path, for changes that affect both.
    m_bValueChanged = true;
    notifyOutline();
}

bool CPaintObj::anyOutlineSize() const
{
    // Goes by size, not by the presence of a record: an outline record with size 0 does not count
    // as an outline.
    return getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE) != 0 || getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) != 0 ||
           getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) != 0;
}

void CPaintObj::setProperty(PaintPropertyId id, int value)
{
    // The first matching group takes the value, and each group's setter decides about making,
    // flagging and dropping its record. An id outside these groups is ignored. Line values go to
    // the virtual setLineProperty, which CPaintLine overrides.
    if (isMaskId(id))
        setMaskValue(id, value);
    else if (id == PROP_BLUR_SHARP_AMOUNT || id == PROP_BLUR_TYPE)
        setBlurValue(id, value);
    else if (isColorId(id))
        setColorValue(id, value);
    else if (isOutlineSizeId(id) || isOutlineOpacityId(id))
        setOutlineValue(id, value);
    else if (id == PROP_ROTATION_ANGLE)
        setRotationValue(value);
    else if (isShadowId(id))
        setShadowValue(id, value);
    else if (isGlowIntId(id))
        setGlowValue(id, value);
    else if (id == PROP_LINE_OPACITY || id == PROP_LINE_SIZE)
        setLineProperty(id, value);
    else if (id == PROP_SKEW_DELTA_X || id == PROP_SKEW_DELTA_Y)
        setSkewValue(id, value);
}

void CPaintObj::setMaskValue(PaintPropertyId id, int value)
{
    // Made even when the value turns out to be the default, so that the comparison has a record to
    // ask; the nullity test at the end removes it again if it holds nothing.
    CAlphaData& mask = makeRecord(m_pAlphaData, PROP_ALPHA);
    // An unchanged value keeps the outline path and the bitmap. A changed one drops the path too,
    // since the mask takes part in the object's contour.
    if (mask.getIntPropertyValue(id) != value) {
        mask.setProperty(id, value);
        notifyOutline();
        m_bValueChanged = true;
    }
    // A shape keeps its transparency in the mask record even when it is fully opaque.
    if (mask.checkForNullity() && objectKind() != PaintObjectKind::Shape)
        dropRecord(m_pAlphaData, PROP_ALPHA);
}

void CPaintObj::setBlurValue(PaintPropertyId id, int value)
{
    // Follows the same make, compare, set and drop sequence as the mask, but leaves the outline
    // path alone: blur marks only the bitmap as changed.
    CBlurSharpData& blur = makeRecord(m_pBlurSharpData, PROP_BLUR_SHARP);
    if (blur.getIntPropertyValue(id) != value) {
        blur.setProperty(id, value);
        m_bValueChanged = true;
    }
    if (blur.checkForNullity())
        dropRecord(m_pBlurSharpData, PROP_BLUR_SHARP);
}

void CPaintObj::setColorValue(PaintPropertyId id, int value)
{
    // Colour changes leave the outline path in place as well; only the bitmap has to be made
    // again.
    CColorData& color = makeRecord(m_pColorData, PROP_COLOR);
    if (color.GetIntPropertyValue(id) != value) {
        color.SetProperty(id, value);
        m_bValueChanged = true;
    }
    if (color.CheckForNullity())
        dropRecord(m_pColorData, PROP_COLOR);
}

void CPaintObj::setOutlineValue(PaintPropertyId id, int value)
{
    // Read before anything changes, since the glow test further down asks about the state the
    // object had on entry.
    const bool hadOutline = anyOutlineSize();
    const bool isSize = isOutlineSizeId(id);
    const PaintPropertyId key = outlineKeyForId(id);
    // A reference to the member itself, so after putRecord fills the slot, field refers to the new
    // record.
    std::shared_ptr<COutLineData>& field = outlineField(key);

    // An outline coming into being changes the object bitmap and needs the outline path.
    if (isSize && value != 0 && getIntPropertyValue(id) == 0)
        flagAndNotify();
    if (!field) {
        // Size 0 and opacity 100 are what getIntPropertyValue answers without a record, so setting
        // them here needs none. Any other value makes one.
        if (value == (isSize ? 0 : 100))
            return;
        putRecord(field, key, std::make_shared<COutLineData>(COutLineData::outlineTypeForKey(key)));
        // The fill type must come before the colour: it installs the solid pattern that
        // setPatternArgumentForOutline then looks for.
        setPatternTypeForOutline(key, FILL_TYPE_SOLID);
        setPatternArgumentForOutline(key, startOutlineColor(key));
        // For a first size of 5 on a bare object, the call above has dropped the path but found no
        // record to flag. Now the record exists, so this second call raises
        // m_bOutlineValueChanged.
        if (!m_pOutlineGrPath || m_pOutlineGrPath->isEmpty())
            flagAndNotify();
    }
    if (field->getIntPropertyValue(id) != value)
        field->setProperty(id, value);
    // With an outline already there and a glow of non-zero size, the combined picture depends on
    // both, so a change to the outline refreshes bitmap and path.
    if (hadOutline && (getIntPropertyValue(PROP_INNER_GLOW_SIZE) != 0 || getIntPropertyValue(PROP_OUTER_GLOW_SIZE) != 0))
        flagAndNotify();
    // When the last outline has gone to size 0 the bitmap must be made again without it. The
    // record itself stays, and keeps its colour and opacity.
    if (!anyOutlineSize())
        m_bValueChanged = true;
    // The glow is redone after an outline value is set, whether or not the value differed.
    if (m_pGlowData)
        m_pGlowData->m_bGlowValueChanged = true;
}

void CPaintObj::setRotationValue(int value)
{
    // The record's own angle is the one compared, so a first call with the starting angle changes
    // nothing and the fresh record can go again below.
    CRotationData& rotation = makeRecord(m_pRotationData, PROP_ROTATION);
    if (rotation.getIntPropertyValue(PROP_ROTATION_ANGLE) != value) {
        rotation.setProperty(PROP_ROTATION_ANGLE, value);
        if (m_pGlowData)
            m_pGlowData->m_bGlowValueChanged = true;
        m_bValueChanged = true;
    }
    // Without rotation the object returns to its unrotated rectangle. m_rcBaseRect must therefore
    // be up to date before the angle is taken back.
    if (rotation.checkForNullity()) {
        dropRecord(m_pRotationData, PROP_ROTATION);
        m_rcPosition = m_rcBaseRect;
    }
}

void CPaintObj::setShadowValue(PaintPropertyId id, int value)
{
    // The record stays whatever the value is; for shadows only the colour overload tests for
    // nullity and drops it.
    CShadowData& shadow = makeRecord(m_pShadowData, PROP_SHADOW);
    if (shadow.getIntPropertyValue(id) != value) {
        shadow.setProperty(id, value);
        m_bValueChanged = true;
    }
}

void CPaintObj::setGlowValue(PaintPropertyId id, int value)
{
    // A glow appearing from size 0 drops the outline path before its record is touched. Raising a
    // size from 4 to 8 does not pass this test.
    if ((id == PROP_INNER_GLOW_SIZE || id == PROP_OUTER_GLOW_SIZE) && value > 0 && getIntPropertyValue(id) == 0)
        flagAndNotify();
    // Stays in the object even when the value equals the record's own and the method returns
    // early.
    CGlowData& glow = makeRecord(m_pGlowData, PROP_GLOW);
    if (glow.getIntPropertyValue(id) == value)
        return;
    glow.setProperty(id, value);
    // Runs after the record exists, so notifyOutline also finds the glow and flags it. With an
    // outline of non-zero size, only the glow flag below is raised.
    if (!anyOutlineSize())
        flagAndNotify();
    glow.m_bGlowValueChanged = true;
}

void CPaintObj::setSkewValue(PaintPropertyId id, int value)
{
    CSkewPerspective& skew = makeRecord(m_pSkewPerspectiveObj, PROP_SKEW_PERSPECTIVE);
    const bool isX = id == PROP_SKEW_DELTA_X;
    // One path for both axes: isX picks the getter here and the setter below, so an unchanged
    // delta leaves outline and bitmap alone.
    if ((isX ? skew.getDeltaX() : skew.getDeltaY()) != value) {
        if (isX)
            skew.setDeltaX(value);
        else
            skew.setDeltaY(value);
        notifyOutline();
        m_bValueChanged = true;
    }
    if (skew.checkForNullity())
        dropRecord(m_pSkewPerspectiveObj, PROP_SKEW_PERSPECTIVE);
}

int CPaintObj::getIntPropertyValue(PaintPropertyId id) const
{
    // Each group answers a fixed default while its record is missing, so reading never makes a
    // record. Setters and copies build on these defaults; opacity without a mask, for instance, is
    // 100.
    if (isMaskId(id))
        return m_pAlphaData ? m_pAlphaData->getIntPropertyValue(id) : (id == PROP_ALPHA_OPACITY ? 100 : 0);
    if (id == PROP_BLUR_SHARP_AMOUNT || id == PROP_BLUR_TYPE)
        return m_pBlurSharpData ? m_pBlurSharpData->getIntPropertyValue(id) : 0;
    if (isColorId(id))
        return m_pColorData ? m_pColorData->GetIntPropertyValue(id) : 0;
    if (isOutlineSizeId(id) || isOutlineOpacityId(id)) {
        // The pointer is not null here, because the condition above admits only outline sizes and
        // opacities.
        const std::shared_ptr<COutLineData>& outline = *outlineFieldFor(id);
        return outline ? outline->getIntPropertyValue(id) : (isOutlineSizeId(id) ? 0 : 100);
    }
    if (id == PROP_ROTATION_ANGLE)
        return m_pRotationData ? m_pRotationData->getIntPropertyValue(id) : 0;
    if (isShadowId(id)) {
        if (m_pShadowData)
            return m_pShadowData->getIntPropertyValue(id);
        // Without a shadow record: opacity 100, direction 3, depth and softness 0.
        return id == PROP_SHADOW_OPACITY ? 100 : id == PROP_SHADOW_DIRECTION ? 3 : 0;
    }
    if (isGlowIntId(id)) {
        if (m_pGlowData)
            return m_pGlowData->getIntPropertyValue(id);
        // Spread and opacity start at 100 and the sizes at 0, so a missing glow reads as fully
        // opaque but without extent.
        const bool spreadOrOpacity = id == PROP_INNER_GLOW_SPREAD || id == PROP_INNER_GLOW_OPACITY ||
                                     id == PROP_OUTER_GLOW_SPREAD || id == PROP_OUTER_GLOW_OPACITY;
        return spreadOrOpacity ? 100 : 0;
    }
    // Line values live in the subclass, not in a record; the virtual call fetches them.
    if (id == PROP_LINE_OPACITY || id == PROP_LINE_SIZE)
        return getLineProperty(id);
    if (id == PROP_SKEW_DELTA_X)
        return m_pSkewPerspectiveObj ? m_pSkewPerspectiveObj->getDeltaX() : 0;
    if (id == PROP_SKEW_DELTA_Y)
        return m_pSkewPerspectiveObj ? m_pSkewPerspectiveObj->getDeltaY() : 0;
    return 0;
}

// --- text and colour values ------------------------------------------------------------------

void CPaintObj::setProperty(PaintPropertyId id, const std::string& strName)
{
    // Paths compare exactly: on this system "a.png" and "A.png" are two files.
    if (id == PROP_FRAME_FILE) {
        CPaintFrameData& frame = makeRecord(m_pFrameData, PROP_FRAME);
        // Only a really different path drops the outline path and clears the record's mirror flag.
        if (frame.getStringPropertyValue(id) != strName) {
            frame.setProperty(id, strName);
            notifyOutline();
            // A newly set frame file starts unmirrored. Code that copies a file over has to set
            // the flag again afterwards, as copyPropertyFrom and retrieveData1 do.
            frame.m_bFlipObjectFlag = false;
            m_bValueChanged = true;
        }
        if (frame.checkForNullity())
            dropRecord(m_pFrameData, PROP_FRAME);
    } else if (id == PROP_ALPHA_MASK_FILE) {
        CAlphaData& mask = makeRecord(m_pAlphaData, PROP_ALPHA);
        if (mask.getStringPropertyValue(id) != strName) {
            mask.setProperty(id, strName);
            notifyOutline();
            // The same holds for a new mask file: its mirror state is cleared and must be restored
            // by whoever copies it.
            mask.m_bFlipObjectFlag = false;
            m_bValueChanged = true;
        }
        if (mask.checkForNullity())
            dropRecord(m_pAlphaData, PROP_ALPHA);
    }
    // Reached for every id, so a call with an unchanged path still marks the bitmap as changed.
    m_bValueChanged = true;
}

std::string CPaintObj::getStringPropertyValue(PaintPropertyId id) const
{
    if (id == PROP_ALPHA_MASK_FILE)
        return m_pAlphaData ? m_pAlphaData->getStringPropertyValue(id) : std::string();
    if (id == PROP_FRAME_FILE)
        return m_pFrameData ? m_pFrameData->getStringPropertyValue(id) : std::string();
    // The texture belongs to the fill of the object, not to an effect record, so the question goes
    // to getShapeStringPropertyValue.
    if (id == PROP_TEXTURE_FILE)
        return getShapeStringPropertyValue(id);
    return {};
}

void CPaintObj::setProperty(PaintPropertyId id, const QColor& objColor)
{
    if (id == PROP_SHADOW_COLOR) {
        CShadowData& shadow = makeRecord(m_pShadowData, PROP_SHADOW);
        // Set without a comparison, so the same colour again still marks the object as changed.
        shadow.setProperty(id, objColor);
        m_bValueChanged = true;
        // May drop the record just made. To keep a shadow, set its values before its colour, as
        // copyRecordsFrom does.
        if (shadow.checkForNullity())
            dropRecord(m_pShadowData, PROP_SHADOW);
    } else if (id == PROP_INNER_GLOW_COLOR || id == PROP_OUTER_GLOW_COLOR) {
        CGlowData& glow = makeRecord(m_pGlowData, PROP_GLOW);
        // The same colour leaves the object unflagged, though the glow record made above remains.
        if (glow.getColorPropertyValue(id) == objColor)
            return;
        glow.setProperty(id, objColor);
        // As for the glow values: without an outline the whole bitmap is refreshed, with one only
        // the glow is flagged.
        if (!anyOutlineSize())
            flagAndNotify();
        glow.m_bGlowValueChanged = true;
    }
}

QColor CPaintObj::getColorPropertyValue(PaintPropertyId id) const
{
    QColor color;
    if (id == PROP_SHADOW_COLOR && m_pShadowData)
        color = m_pShadowData->getColorPropertyValue(id);
    else if ((id == PROP_INNER_GLOW_COLOR || id == PROP_OUTER_GLOW_COLOR) && m_pGlowData)
        color = m_pGlowData->getColorPropertyValue(id);
    else if (id == PROP_CENTER_OUTLINE_COLOR || id == PROP_INNER_OUTLINE_COLOR || id == PROP_OUTER_OUTLINE_COLOR) {
        // Safe to dereference, since the condition lists the three outline colours that
        // outlineFieldFor knows.
        const std::shared_ptr<COutLineData>& outline = *outlineFieldFor(id);
        if (outline)
            color = outline->getColorPropertyValue(id);
    }
    // An outline filled with a texture has no colour of its own: answer the default.
    return color.isValid() ? color : colorWithoutRecord(id);
}

// --- outline fills and path ---------------------------------------------------------------------

void CPaintObj::setPatternTypeForOutline(PaintPropertyId key, int filltype)
{
    if (!isOutlineKey(key))
        return;
    // Makes the outline if it is missing, so choosing a fill is enough to give the object a
    // record, even while its size is still 0.
    COutLineData& outline = makeRecord(outlineField(key), key, COutLineData::outlineTypeForKey(key));
    outline.m_enumFillType = filltype;
    // Replaces the old pattern together with its colour, so the colour has to be set after the
    // type.
    outline.m_pFillPattern = CFillPattern::makePatternForFillType(filltype);
}

void CPaintObj::setPatternArgumentForOutline(PaintPropertyId key, const QColor& color)
{
    if (!isOutlineKey(key))
        return;
    // Only a solid fill has a colour to set; a caller that skipped setPatternTypeForOutline
    // changes nothing.
    const std::shared_ptr<COutLineData>& outline = outlineField(key);
    // A missing outline, a missing pattern or a gradient or texture all give null here, and the
    // call then does nothing.
    auto* solid = outline ? dynamic_cast<CSolidFillPattern*>(outline->m_pFillPattern.get()) : nullptr;
    if (solid)
        solid->setSolidColor(color);
}

void CPaintObj::notifyOutline()
{
    // The path goes in every case, but the flags are raised only if an outline or glow record
    // exists to use a new one.
    m_pOutlineGrPath.reset();
    if (m_pCenterOutlineData || m_pInnerOutlineData || m_pOuterOutlineData || m_pGlowData) {
        m_bOutlineValueChanged = true;
        if (m_pGlowData)
            m_pGlowData->m_bGlowValueChanged = true;
    }
}

void CPaintObj::setPath(const std::optional<QPainterPath>& path)
{
    // An empty optional keeps the current path. Removing it is left to notifyOutline and the
    // removal methods.
    if (path)
        m_pOutlineGrPath = *path;
}

FOLPathComponents CPaintObj::pathComponents() const
{
    if (!m_pOutlineGrPath)
        return {};
    // setPath and notifyOutline change the path without touching m_pathAsGiven, so the stored form
    // may be out of date. It is rebuilt and compared, and used only if it still describes the
    // current path; that way an explicit ClosePath survives saving.
    if (!m_pathAsGiven.empty()) {
        QPainterPath given;
        FOLPathFromComponents(m_pathAsGiven, given, false);
        if (given == *m_pOutlineGrPath)
            return m_pathAsGiven;
    }
    // The current path came from somewhere else, so its components are derived from its elements.
    return FOLPathToComponents(*m_pOutlineGrPath);
}

void CPaintObj::extractPathComponents(const FOLPathComponents& components)
{
    QPainterPath path;
    // Lenient reading: entries that do not fit are skipped, and m_pathAsGiven receives the ones
    // that were used.
    FOLPathFromComponents(components, path, false, &m_pathAsGiven);
    m_pOutlineGrPath = path;
}

// --- removal and copies ---------------------------------------------------------------------------

void CPaintObj::removeAllPropertiesOfObject(bool bWithMaskFrameColor)
{
    dropRecord(m_pCenterOutlineData, PROP_CENTER_OUTLINE);
    dropRecord(m_pInnerOutlineData, PROP_INNER_OUTLINE);
    dropRecord(m_pOuterOutlineData, PROP_OUTER_OUTLINE);
    dropRecord(m_pBlurSharpData, PROP_BLUR_SHARP);
    dropRecord(m_pGlowData, PROP_GLOW);
    dropRecord(m_pSkewPerspectiveObj, PROP_SKEW_PERSPECTIVE);
    dropRecord(m_pShadowData, PROP_SHADOW);
    dropRecord(m_pRotationData, PROP_ROTATION);
    // With false the mask, frame and colour correction stay, while the other effects go, rotation
    // included. The rectangles are not touched.
    if (bWithMaskFrameColor) {
        dropRecord(m_pAlphaData, PROP_ALPHA);
        dropRecord(m_pFrameData, PROP_FRAME);
        dropRecord(m_pColorData, PROP_COLOR);
    }
    m_pOutlineGrPath.reset();
}

void CPaintObj::removeAllPropertiesOfObjectBeforePaste()
{
    // Unlike removeAllPropertiesOfObject, this leaves the rotation record in place: a source
    // without rotation does not take the target's away.
    dropRecord(m_pCenterOutlineData, PROP_CENTER_OUTLINE);
    dropRecord(m_pInnerOutlineData, PROP_INNER_OUTLINE);
    dropRecord(m_pOuterOutlineData, PROP_OUTER_OUTLINE);
    dropRecord(m_pAlphaData, PROP_ALPHA);
    dropRecord(m_pFrameData, PROP_FRAME);
    dropRecord(m_pColorData, PROP_COLOR);
    dropRecord(m_pBlurSharpData, PROP_BLUR_SHARP);
    dropRecord(m_pGlowData, PROP_GLOW);
    dropRecord(m_pSkewPerspectiveObj, PROP_SKEW_PERSPECTIVE);
    dropRecord(m_pShadowData, PROP_SHADOW);
    m_pOutlineGrPath.reset();
}

void CPaintObj::copyPropertyFrom(const CPaintObj& source)
{
    // Copying from itself would first drop the very records it copies.
    if (&source == this)
        return;
    // Old effects go first, because copyRecordsFrom adds what the source has but does not remove
    // what it lacks.
    removeAllPropertiesOfObjectBeforePaste();
    copyRecordsFrom(source, CopyMode::Paste);
    // Setting the files cleared the records' mirror flags; they follow this object's flip.
    applyFlipObjectFlagToRecords(m_bFlipObjectFlag);
}

void CPaintObj::applyFlipObjectFlagToRecords(bool flag)
{
    // Only the mask and frame records are set; the object's own flag is left to the caller.
    if (m_pAlphaData)
        m_pAlphaData->m_bFlipObjectFlag = flag;
    if (m_pFrameData)
        m_pFrameData->m_bFlipObjectFlag = flag;
}

void CPaintObj::copyOutlineFrom(const CPaintObj& source, PaintPropertyId key, PaintPropertyId sizeId,
                                PaintPropertyId opacityId, PaintPropertyId colorId)
{
    // Size and opacity may both be defaults, in which case neither call makes a record. The fill
    // type below does, so the target ends up with an outline record either way.
    setProperty(sizeId, source.getIntPropertyValue(sizeId));
    setProperty(opacityId, source.getIntPropertyValue(opacityId));
    // The copy gets a solid fill in the colour that getColorPropertyValue answers for the source.
    setPatternTypeForOutline(key, FILL_TYPE_SOLID);
    setPatternArgumentForOutline(key, source.getColorPropertyValue(colorId));
}

void CPaintObj::copyRecordsFrom(const CPaintObj& source, CopyMode mode)
{
    // Retrieve restores an undo clone in full. Paste leaves out what does not suit the target,
    // such as files on an object that is not a photo of kind 0.
    const bool retrieve = mode == CopyMode::Retrieve;
    const bool isPhoto = objectKind() == PaintObjectKind::Photo;
    const bool filePhoto = isPhoto && paintImageKind() == 0;

    // A source record decides whether a group is copied at all; its values then pass through the
    // setters, which make this object's own record and raise the flags. Records are therefore not
    // shared between the two objects.
    if (source.m_pAlphaData) {
        // In a paste, only a photo of kind 0 takes the mask file, while the three numeric mask
        // values go to every kind of target.
        if (retrieve || filePhoto)
            setProperty(PROP_ALPHA_MASK_FILE, source.getStringPropertyValue(PROP_ALPHA_MASK_FILE));
        for (PaintPropertyId id : {PROP_ALPHA_OPACITY, PROP_ALPHA_FEATHER, PROP_ALPHA_SOFTNESS})
            setProperty(id, source.getIntPropertyValue(id));
    }
    // The frame has nothing but its file to copy, so a paste onto other targets skips it
    // altogether.
    if (source.m_pFrameData && (retrieve || filePhoto))
        setProperty(PROP_FRAME_FILE, source.getStringPropertyValue(PROP_FRAME_FILE));
    // The colour comes last because its setter drops a shadow that reports nullity; by then the
    // four values are in place.
    if (source.m_pShadowData) {
        for (PaintPropertyId id : {PROP_SHADOW_DIRECTION, PROP_SHADOW_DEPTH, PROP_SHADOW_OPACITY, PROP_SHADOW_SOFTNESS})
            setProperty(id, source.getIntPropertyValue(id));
        setProperty(PROP_SHADOW_COLOR, source.getColorPropertyValue(PROP_SHADOW_COLOR));
    }
    if (source.m_pCenterOutlineData)
        copyOutlineFrom(source, PROP_CENTER_OUTLINE, PROP_CENTER_OUTLINE_SIZE, PROP_CENTER_OUTLINE_OPACITY,
                        PROP_CENTER_OUTLINE_COLOR);
    if (source.m_pInnerOutlineData)
        copyOutlineFrom(source, PROP_INNER_OUTLINE, PROP_INNER_OUTLINE_SIZE, PROP_INNER_OUTLINE_OPACITY,
                        PROP_INNER_OUTLINE_COLOR);
    if (source.m_pOuterOutlineData)
        copyOutlineFrom(source, PROP_OUTER_OUTLINE, PROP_OUTER_OUTLINE_SIZE, PROP_OUTER_OUTLINE_OPACITY,
                        PROP_OUTER_OUTLINE_COLOR);
    if (source.m_pBlurSharpData) {
        // An undo gives back the blur type too, or a restored blur would change its kind.
        if (retrieve)
            setProperty(PROP_BLUR_TYPE, source.getIntPropertyValue(PROP_BLUR_TYPE));
        // A paste carries over the amount alone and leaves the type as the target's record has it.
        setProperty(PROP_BLUR_SHARP_AMOUNT, source.getIntPropertyValue(PROP_BLUR_SHARP_AMOUNT));
    }
    if (source.m_pRotationData) {
        // An angle that leaves the record null puts m_rcPosition back to m_rcBaseRect. In an undo,
        // retrieveData1 has already set both from the clone.
        setProperty(PROP_ROTATION_ANGLE, source.getIntPropertyValue(PROP_ROTATION_ANGLE));
        if (!retrieve)
            m_bRotation = true;
    }
    if (source.m_pColorData) {
        // Counts through the consecutive ids from red to gamma; grayscale is outside the loop and
        // follows by itself.
        for (PaintPropertyId id = PROP_COLOR_RED; id <= PROP_COLOR_GAMMA; ++id)
            setProperty(id, source.getIntPropertyValue(id));
        setProperty(PROP_COLOR_GRAYSCALE, source.getIntPropertyValue(PROP_COLOR_GRAYSCALE));
    }
    // Skew is pasted onto photos only, whereas an undo restores it for every kind.
    if (source.m_pSkewPerspectiveObj && (retrieve || isPhoto)) {
        setProperty(PROP_SKEW_DELTA_X, source.getIntPropertyValue(PROP_SKEW_DELTA_X));
        setProperty(PROP_SKEW_DELTA_Y, source.getIntPropertyValue(PROP_SKEW_DELTA_Y));
    }
    if (source.m_pGlowData) {
        // The sizes go first: a size rising from 0 refreshes the bitmap and outline path before
        // the remaining glow values are set.
        for (PaintPropertyId id : {PROP_INNER_GLOW_SIZE, PROP_INNER_GLOW_SPREAD, PROP_INNER_GLOW_OPACITY})
            setProperty(id, source.getIntPropertyValue(id));
        setProperty(PROP_INNER_GLOW_COLOR, source.getColorPropertyValue(PROP_INNER_GLOW_COLOR));
        for (PaintPropertyId id : {PROP_OUTER_GLOW_SIZE, PROP_OUTER_GLOW_SPREAD, PROP_OUTER_GLOW_OPACITY})
            setProperty(id, source.getIntPropertyValue(id));
        setProperty(PROP_OUTER_GLOW_COLOR, source.getColorPropertyValue(PROP_OUTER_GLOW_COLOR));
    }
    // Fills pass only between two shapes or two texts. A photo, or a shape pasted onto a text,
    // keeps its own.
    const PaintObjectKind kind = objectKind();
    if (kind == source.objectKind() && (kind == PaintObjectKind::Shape || kind == PaintObjectKind::Text))
        copyFillPatternDataFrom(source);
}

void CPaintObj::retrieveData1(const CPaintObj& clone)
{
    if (&clone == this)
        return;
    // Plain state and rectangles are taken before the records, so the setters called by
    // copyRecordsFrom work with the clone's geometry.
    m_bRotation = clone.m_bRotation;
    // The lock command is undoable too.
    m_bLock = clone.m_bLock;
    m_rcPosition = clone.m_rcPosition;
    m_rcBaseRect = clone.m_rcBaseRect;
    m_rcShapeRect = clone.m_rcShapeRect;
    m_iFlipH = clone.m_iFlipH;
    m_iFlipV = clone.m_iFlipV;
    m_bFlipObjectFlag = clone.m_bFlipObjectFlag;
    // Retrieve mode also brings back files, blur type and skew, whatever kind of object this is.
    copyRecordsFrom(clone, CopyMode::Retrieve);
    // Setting the files cleared the mirror flags: the undo gives back the clone's own.
    if (m_pAlphaData && clone.m_pAlphaData)
        m_pAlphaData->m_bFlipObjectFlag = clone.m_pAlphaData->m_bFlipObjectFlag;
    if (m_pFrameData && clone.m_pFrameData)
        m_pFrameData->m_bFlipObjectFlag = clone.m_pFrameData->m_bFlipObjectFlag;
    // The cached bitmap shows the state before the undo; it is released and the flag asks for a
    // new one.
    m_bValueChanged = true;
    m_pBmpImage.reset();
}

void CPaintObj::copyBaseDataTo(CPaintObj& copy) const
{
    // Also drops the copy's outline path, which is why the path is assigned only after the
    // records.
    copy.clearAllRecords();
    // Records are cloned one by one, so a later change to either object does not reach the other.
    // adoptRecord files each clone in both the map and its typed field.
    for (const auto& [key, record] : m_MapWordToObProperties)
        copy.adoptRecord(key, std::shared_ptr<CEffectRecord>(record->cloneRecord()));
    // Path and given form travel together; pathComponents needs both to keep an explicit closing.
    copy.m_pOutlineGrPath = m_pOutlineGrPath;
    copy.m_pathAsGiven = m_pathAsGiven;
    copy.iImageBPP = iImageBPP;
    copy.m_rcPosition = m_rcPosition;
    copy.m_rcBaseRect = m_rcBaseRect;
    copy.m_rcShapeRect = m_rcShapeRect;
    copy.m_bLock = m_bLock;
    copy.m_bRotation = m_bRotation;
    copy.m_iFlipH = m_iFlipH;
    copy.m_iFlipV = m_iFlipV;
    copy.m_bExportImg = m_bExportImg;
    copy.m_bIsFlipped = m_bIsFlipped;
    copy.m_bIsImage32Bit = m_bIsImage32Bit;
    copy.m_bPropertyApplied = m_bPropertyApplied;
    copy.m_bFlipObjectFlag = m_bFlipObjectFlag;
    copy.m_tmFrameModifiedTimeFlag = m_tmFrameModifiedTimeFlag;
    copy.m_tmAlphaModifiedTimeFlag = m_tmAlphaModifiedTimeFlag;
    copy.m_iBmpHeight_B4_Rotation = m_iBmpHeight_B4_Rotation;
    copy.m_iBmpWidth_B4_Rotation = m_iBmpWidth_B4_Rotation;
    // The copy has no caches of its own yet.
    copy.m_bValueChanged = true;
}

// --- geometry ----------------------------------------------------------------------------------

FOLSize CPaintObj::getSizeBeforeRotation() const
{
    return FOLSize{static_cast<float>(m_iBmpWidth_B4_Rotation), static_cast<float>(m_iBmpHeight_B4_Rotation)};
}

FOLSize CPaintObj::getPhotoImageSize() const
{
    // An object without a bitmap answers an empty size instead of its rectangle.
    if (!m_pBmpImage)
        return FOLSize{};
    return FOLSize{static_cast<float>(m_pBmpImage->pixelsWide()), static_cast<float>(m_pBmpImage->pixelsHigh())};
}

FOLSize CPaintObj::getShadowImageSize() const
{
    const FOLBitmapPtr& shadow = m_effectLayers.shadow;
    // The layer alone is not enough: after the shadow record is dropped, a leftover layer no
    // longer counts.
    if (!m_pShadowData || !shadow)
        return FOLSize{};
    return FOLSize{static_cast<float>(shadow->pixelsWide()), static_cast<float>(shadow->pixelsHigh())};
}

bool CPaintObj::isImageInProportion() const
{
    // A bitmap without pixels has no proportion to compare (and would divide by zero).
    if (!m_pBmpImage || m_pBmpImage->pixelsWide() <= 0)
        return false;
    // Floating-point division, since whole numbers would lose the ratio: 300 high by 400 wide
    // gives 0.75.
    const float ratio = static_cast<float>(m_pBmpImage->pixelsHigh()) / static_cast<float>(m_pBmpImage->pixelsWide());
    const int expected = static_cast<int>(ratio * m_rcPosition.size.width);
    // Up to 5 units of difference are accepted. At ratio 0.75 and width 200 the expected height is
    // 150, so 155 still fits and 156 does not.
    return std::abs(expected - static_cast<int>(m_rcPosition.size.height)) <= 5;
}

void CPaintObj::updateFlipObjectFlag()
{
    // Mask and frame are told of the flip together with the object, as their files are mirrored
    // along with it.
    if (m_pAlphaData)
        m_pAlphaData->updateFlipObjectFlag();
    if (m_pFrameData)
        m_pFrameData->updateFlipObjectFlag();
    m_bFlipObjectFlag = !m_bFlipObjectFlag;
}

// --- archive ----------------------------------------------------------------------------------------

void CPaintObj::encodeDictionary(FOLArchiveWriter& coder) const
{
    // Written as pairs of key and record without a count; the end of the object marks the end of
    // the list.
    coder.beginObject(FOLArchiveKind::Sequential);
    for (const auto& [key, record] : m_MapWordToObProperties) {
        coder.encodeInt32(static_cast<int32_t>(key));
        record->encodeObject(coder);
    }
    coder.endObject();
}

bool CPaintObj::decodeDictionary(FOLArchiveReader& coder, PaintPropertyMap& map) const
{
    // Fills the caller's map, not the object, so a failure halfway leaves the object's records
    // alone.
    if (!coder.beginObject() || coder.kind() != FOLArchiveKind::Sequential)
        return false;
    while (!coder.atEnd()) {
        int32_t key = 0;
        // Refuses unknown keys, and a key that appears twice, since the second record would
        // silently replace the first.
        if (!coder.decodeInt32(key) || !isPaintRecordKey(static_cast<PaintPropertyId>(key)) ||
            map.count(static_cast<PaintPropertyId>(key)))
            return false;
        std::unique_ptr<CEffectRecord> record = CEffectRecord::decodeObject(static_cast<PaintPropertyId>(key), coder);
        if (!record)
            return false;
        map[static_cast<PaintPropertyId>(key)] = std::shared_ptr<CEffectRecord>(std::move(record));
    }
    // Reaching the end is not sufficient: the reader may have stopped on an error, so its state is
    // checked as well.
    return coder.ok() && coder.endObject();
}

static void encodePath(FOLArchiveWriter& coder, const FOLPathComponents& components)
{
    // No components are written as nil, and decodePath turns nil back into a missing path.
    if (components.empty()) {
        coder.encodeNil();
        return;
    }
    coder.beginObject(FOLArchiveKind::Sequential);
    for (const FOLPathComponent& c : components) {
        // Tags and coordinates share one list and are told apart by their archive type when read.
        if (const auto* tag = std::get_if<std::string>(&c))
            coder.encodeString(*tag);
        else
            coder.encodeFloat(std::get<float>(c));
    }
    coder.endObject();
}

static bool decodePath(FOLArchiveReader& coder, std::optional<QPainterPath>& path, FOLPathComponents& given)
{
    if (coder.nextType() == FOLArchiveType::Nil) {
        path.reset();
        return coder.decodeNil();
    }
    if (!coder.beginObject() || coder.kind() != FOLArchiveKind::Sequential)
        return false;
    FOLPathComponents components;
    while (!coder.atEnd()) {
        std::string tag;
        float value = 0;
        // The type is looked at before decoding, so an entry that is neither text nor a float
        // refuses the path.
        if (coder.nextType() == FOLArchiveType::String && coder.decodeString(tag))
            components.emplace_back(std::move(tag));
        else if (coder.nextType() == FOLArchiveType::Float && coder.decodeFloat(value))
            components.emplace_back(value);
        else
            return false;
    }
    QPainterPath built;
    // Strict reading: an unknown tag or a missing coordinate fails the whole path. Both outputs
    // are written only on success.
    if (!coder.endObject() || !FOLPathFromComponents(components, built, true, &given))
        return false;
    path = built;
    return true;
}

void CPaintObj::encodeWithCoder(FOLArchiveWriter& coder) const
{
    // Position first, then base rectangle, each as x, y, width and height. m_rcShapeRect is not
    // part of the archive.
    for (const FOLRect& r : {m_rcPosition, m_rcBaseRect}) {
        coder.encodeFloat(r.origin.x);
        coder.encodeFloat(r.origin.y);
        coder.encodeFloat(r.size.width);
        coder.encodeFloat(r.size.height);
    }
    coder.encodeBool(m_bLock);
    coder.encodeBool(m_iFlipH);
    coder.encodeBool(m_iFlipV);
    encodeDictionary(coder);
    // Height comes before width; initWithCoder reads them in the same order.
    coder.encodeInt32(m_iBmpHeight_B4_Rotation);
    coder.encodeInt32(m_iBmpWidth_B4_Rotation);
    coder.encodeBool(m_bFlipObjectFlag);
    // Goes through pathComponents, so a path that was read and not changed is written in the form
    // it was given in.
    encodePath(coder, pathComponents());
}

bool CPaintObj::initWithCoder(FOLArchiveReader& coder)
{
    // Everything is read first and taken over only when the whole archive is sound, so a
    // damaged paste leaves the object as it was made.
    FOLRect rects[2];
    // Reads the position into rects[0] and the base rectangle into rects[1]; numbers that are not
    // finite end the reading.
    for (FOLRect& r : rects) {
        if (!coder.decodeFloat(r.origin.x) || !coder.decodeFloat(r.origin.y) || !coder.decodeFloat(r.size.width) ||
            !coder.decodeFloat(r.size.height) || !isFiniteRect(r))
            return false;
    }
    bool lock = false, flipH = false, flipV = false, flipObject = false;
    PaintPropertyMap map;
    int32_t heightB4 = 0, widthB4 = 0;
    std::optional<QPainterPath> path;
    FOLPathComponents given;
    // The chain of || keeps the archive order, since each read moves the reader on. Negative sizes
    // before rotation are refused along the way.
    if (!coder.decodeBool(lock) || !coder.decodeBool(flipH) || !coder.decodeBool(flipV) ||
        !decodeDictionary(coder, map) || !coder.decodeInt32(heightB4) || !coder.decodeInt32(widthB4) ||
        heightB4 < 0 || widthB4 < 0 || !coder.decodeBool(flipObject) || !decodePath(coder, path, given))
        return false;

    m_rcPosition = rects[0];
    m_rcBaseRect = rects[1];
    m_bLock = lock;
    m_iFlipH = flipH;
    m_iFlipV = flipV;
    // Records the object made for itself give way to the archived ones, all of them, so
    // that no field keeps a record the dictionary does not hold.
    clearAllRecords();
    // Outlines go in first so that notifyOutline below sees them and raises
    // m_bOutlineValueChanged.
    for (PaintPropertyId key : {PROP_CENTER_OUTLINE, PROP_INNER_OUTLINE, PROP_OUTER_OUTLINE})
        if (map.count(key))
            adoptRecord(key, map[key]);
    // Also drops the outline path, one reason why the archived path is set near the end.
    notifyOutline();
    for (const auto& [key, record] : map)
        if (!isOutlineKey(key))
            adoptRecord(key, record);
    // The rotation flag is not archived; a rotation record implies it.
    if (m_pRotationData)
        m_bRotation = true;
    m_iBmpHeight_B4_Rotation = heightB4;
    m_iBmpWidth_B4_Rotation = widthB4;
    m_bFlipObjectFlag = flipObject;
    // The records' mirror flags are not archived; they follow the object's flip.
    applyFlipObjectFlagToRecords(flipObject);
    // Set after clearAllRecords and notifyOutline, both of which would discard it again.
    m_pOutlineGrPath = path;
    m_pathAsGiven = std::move(given);
    return true;
}

// --- path components -----------------------------------------------------------------------------

FOLPathComponents FOLPathToComponents(const QPainterPath& path)
{
    // Only what the elements say: a subpath that ends where it began is not taken for a
    // closed one (a path keeps its closing in the form it was given in).
    FOLPathComponents out;
    const int count = path.elementCount();
    auto point = [&](const QPainterPath::Element& e) {
        out.emplace_back(static_cast<float>(e.x));
        out.emplace_back(static_cast<float>(e.y));
    };
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.emplace_back(std::string("MoveTo"));
            point(e);
        } else if (e.isLineTo()) {
            out.emplace_back(std::string("LineTo"));
            point(e);
        } else if (e.isCurveTo() && i + 2 < count) {
            // Qt stores a cubic curve as three elements: the first control point as CurveTo, then
            // the second control point and the end point.
            out.emplace_back(std::string("CurveTo"));
            point(e);
            point(path.elementAt(i + 1));
            point(path.elementAt(i + 2));
            // Skips the two data elements just used. A path with one move and one curve has four
            // elements: i goes from 1 to 3, and the loop's own step ends at 4.
            i += 2;
        }
    }
    // Qt also calls a path empty when it consists of a single MoveTo, so that gives no components
    // either.
    if (count == 0 || path.isEmpty())
        out.clear();
    return out;
}

bool FOLPathFromComponents(const FOLPathComponents& components, QPainterPath& path, bool bStrict,
                           FOLPathComponents* applied)
{
    QPainterPath built;
    FOLPathComponents taken;
    // Records a used verb in its standard spelling with its numbers, so "curveto" in the input
    // becomes "CurveTo" in the applied list.
    const auto takeVerb = [&](const std::string& tag, const float* c) {
        const bool curve = strcasecmp(tag.c_str(), "CurveTo") == 0;
        const bool close = strcasecmp(tag.c_str(), "ClosePath") == 0;
        taken.emplace_back(curve ? std::string("CurveTo") : close ? std::string("ClosePath")
                           : strcasecmp(tag.c_str(), "MoveTo") == 0 ? std::string("MoveTo") : std::string("LineTo"));
        // Six numbers for a curve, none for a closing, two for a move or a line.
        for (int k = 0; k < (curve ? 6 : close ? 0 : 2); ++k)
            taken.emplace_back(c[k]);
    };
    size_t i = 0;
    const size_t n = components.size();
    // Takes `count` finite numbers after the tag; false (nothing taken) when they are not there.
    auto take = [&](size_t count, float* out) {
        // i never exceeds n, so the unsigned difference cannot wrap around.
        if (n - i < count)
            return false;
        for (size_t k = 0; k < count; ++k) {
            // A tag where a number belongs, or a number that is not finite, ends the attempt. i
            // has not moved yet, so reading resumes right behind the verb.
            const float* v = std::get_if<float>(&components[i + k]);
            if (!v || !std::isfinite(*v))
                return false;
            out[k] = *v;
        }
        i += count;
        return true;
    };
    while (i < n) {
        // i moves past the entry in any case, so the loop ends even when nothing fits. A number
        // standing where a tag belongs gives null and counts as unknown.
        const std::string* tag = std::get_if<std::string>(&components[i++]);
        float c[6];
        // Two separate failures: known is false for a strange entry, complete for a known verb
        // without its numbers. A LineTo followed by the single number 5 sets complete to false,
        // matches no later branch and keeps known true. Lenient reading then skips the 5 as an
        // entry without a tag.
        bool known = true, complete = true;
        if (!tag)
            known = false;
        else if (strcasecmp(tag->c_str(), "MoveTo") == 0 && (complete = take(2, c)))
            built.moveTo(c[0], c[1]);
        else if (strcasecmp(tag->c_str(), "LineTo") == 0 && (complete = take(2, c)))
            built.lineTo(c[0], c[1]);
        else if (strcasecmp(tag->c_str(), "CurveTo") == 0 && (complete = take(6, c)))
            built.cubicTo(c[0], c[1], c[2], c[3], c[4], c[5]);
        else if (strcasecmp(tag->c_str(), "ClosePath") == 0)
            built.closeSubpath();
        else if (complete)
            known = false;
        // Only verbs that were really added to the path enter the applied list, so both describe
        // the same shape.
        if (known && complete)
            takeVerb(*tag, c);
        // Strict reading stops at the first misfit and leaves the caller's path and applied list
        // untouched; lenient reading goes on and returns true at the end.
        if (bStrict && (!known || !complete))
            return false;
    }
    path = built;
    if (applied)
        *applied = std::move(taken);
    return true;
}
