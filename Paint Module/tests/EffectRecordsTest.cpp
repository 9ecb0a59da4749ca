/*
 * Checks the effect records as one family: values set and read by property id, neutrality,
 * starting values, cloning and archiving. Since the classes differ in their setters, setInt and
 * getInt find the concrete class and pass the call on, which lets tables and loops run over all
 * record keys. makeSample supplies a filled record for a key, and the clone and archive tests
 * compare records through their archived bytes. The test of preference colours has to share its
 * context before it creates the records and to withdraw it before the context dies.
 */
#include "CAlphaData.h"
#include "CBlurSharpData.h"
#include "CColorData.h"
#include "CFillPattern.h"
#include "CGlowData.h"
#include "CHeadlessApplicationContext.h"
#include "COutLineData.h"
#include "CPaintFrameData.h"
#include "CRotationData.h"
#include "CShadowData.h"
#include "CSkewPerspective.h"
#include "FOLArchiver.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Sets an int value on any record under the selector its class uses.
void setInt(CEffectRecord& r, PaintPropertyId id, int v)
{
    // The cast chain picks the setter by the object's real class, since the spelling differs:
    // CColorData has SetProperty, and CSkewPerspective has one setter per axis. A new record class
    // needs a branch here and in getInt, or loops over the keys would pass it by without a word.
    if (auto* a = dynamic_cast<CAlphaData*>(&r)) a->setProperty(id, v);
    else if (auto* o = dynamic_cast<COutLineData*>(&r)) o->setProperty(id, v);
    else if (auto* g = dynamic_cast<CGlowData*>(&r)) g->setProperty(id, v);
    else if (auto* f = dynamic_cast<CPaintFrameData*>(&r)) f->setProperty(id, v);
    else if (auto* s = dynamic_cast<CShadowData*>(&r)) s->setProperty(id, v);
    else if (auto* ro = dynamic_cast<CRotationData*>(&r)) ro->setProperty(id, v);
    else if (auto* b = dynamic_cast<CBlurSharpData*>(&r)) b->setProperty(id, v);
    else if (auto* c = dynamic_cast<CColorData*>(&r)) c->SetProperty(id, v);
    else if (auto* k = dynamic_cast<CSkewPerspective*>(&r)) {
        // Other ids do nothing on this record, so callers may sweep the whole id range over it.
        if (id == PROP_SKEW_DELTA_X) k->setDeltaX(v);
        if (id == PROP_SKEW_DELTA_Y) k->setDeltaY(v);
    }
}

// The counterpart of setInt. An unknown class, or an id that the skew record does not have,
// answers 0, the same answer the table expects for ignored ids.
int getInt(const CEffectRecord& r, PaintPropertyId id)
{
    if (auto* a = dynamic_cast<const CAlphaData*>(&r)) return a->getIntPropertyValue(id);
    if (auto* o = dynamic_cast<const COutLineData*>(&r)) return o->getIntPropertyValue(id);
    if (auto* g = dynamic_cast<const CGlowData*>(&r)) return g->getIntPropertyValue(id);
    if (auto* f = dynamic_cast<const CPaintFrameData*>(&r)) return f->getIntPropertyValue(id);
    if (auto* s = dynamic_cast<const CShadowData*>(&r)) return s->getIntPropertyValue(id);
    if (auto* ro = dynamic_cast<const CRotationData*>(&r)) return ro->getIntPropertyValue(id);
    if (auto* b = dynamic_cast<const CBlurSharpData*>(&r)) return b->getIntPropertyValue(id);
    if (auto* c = dynamic_cast<const CColorData*>(&r)) return c->GetIntPropertyValue(id);
    if (auto* k = dynamic_cast<const CSkewPerspective*>(&r))
        return id == PROP_SKEW_DELTA_X ? k->getDeltaX() : id == PROP_SKEW_DELTA_Y ? k->getDeltaY() : 0;
    return 0;
}

// One value set on one new record. key chooses the record and id the value; they may belong to
// different records, which tests how foreign ids are treated.
struct ValueCase {
    PaintPropertyId key;
    PaintPropertyId id;
    int value;
    int expected;  // what the getter answers afterwards
    bool neutralAfter;
};

// Neutrality follows the stored number, not its visual effect: a rotation of 360 is kept as 360
// and is not neutral, although the picture would look unturned. Setting a starting value again,
// such as mask opacity 100, leaves the record neutral. Outline and glow rows never become neutral,
// not even with size or opacity 0.
const ValueCase kValueCases[] = {
    {PROP_ALPHA, PROP_ALPHA_SOFTNESS, 5, 5, false},
    {PROP_ALPHA, PROP_ALPHA_FEATHER, 3, 3, false},
    {PROP_ALPHA, PROP_ALPHA_OPACITY, 50, 50, false},
    {PROP_ALPHA, PROP_ALPHA_OPACITY, 100, 100, true},
    {PROP_ALPHA, PROP_BLUR_TYPE, 7, 0, true},  // not a mask id: ignored
    {PROP_BLUR_SHARP, PROP_BLUR_SHARP_AMOUNT, -10, -10, false},
    {PROP_BLUR_SHARP, PROP_BLUR_SHARP_AMOUNT, 0, 0, true},
    {PROP_BLUR_SHARP, PROP_BLUR_TYPE, 1, 1, false},  // another type is never neutral
    {PROP_BLUR_SHARP, PROP_BLUR_TYPE, BLUR_TYPE_GAUSSIAN, BLUR_TYPE_GAUSSIAN, true},
    {PROP_COLOR, PROP_COLOR_RED, -100, -100, false},
    {PROP_COLOR, PROP_COLOR_GREEN, 1, 1, false},
    {PROP_COLOR, PROP_COLOR_BLUE, 2, 2, false},
    {PROP_COLOR, PROP_COLOR_BRIGHTNESS, 3, 3, false},
    {PROP_COLOR, PROP_COLOR_CONTRAST, 4, 4, false},
    {PROP_COLOR, PROP_COLOR_GAMMA, -10, -10, false},
    {PROP_COLOR, PROP_COLOR_GRAYSCALE, 1, 1, false},
    {PROP_COLOR, 9727, 5, 0, true},  // a gap in the id table
    {PROP_ROTATION, PROP_ROTATION_ANGLE, 90, 90, false},
    {PROP_ROTATION, PROP_ROTATION_ANGLE, 360, 360, false},
    {PROP_ROTATION, PROP_ROTATION_ANGLE, -30, -30, false},
    {PROP_ROTATION, PROP_SHADOW_DEPTH, 5, 0, true},
    {PROP_FRAME, PROP_FRAME_ROTATE, 90, 90, false},
    {PROP_FRAME, PROP_FRAME_ROTATE, 0, 0, true},
    {PROP_SHADOW, PROP_SHADOW_DEPTH, 4, 4, false},
    {PROP_SHADOW, PROP_SHADOW_SOFTNESS, 50, 50, false},
    {PROP_SHADOW, PROP_SHADOW_OPACITY, 100, 100, false},  // direction 3 is not neutral
    {PROP_SHADOW, PROP_SHADOW_DIRECTION, 0, 0, true},      // black, depth 0, opacity 100
    {PROP_SKEW_PERSPECTIVE, PROP_SKEW_DELTA_X, 10, 10, false},
    {PROP_SKEW_PERSPECTIVE, PROP_SKEW_DELTA_Y, -20, -20, false},
    {PROP_SKEW_PERSPECTIVE, PROP_SKEW_DELTA_Y, 0, 0, true},
    {PROP_GLOW, PROP_INNER_GLOW_SIZE, 4, 4, false},
    {PROP_GLOW, PROP_INNER_GLOW_SPREAD, 300, 100, false},  // a percentage: held at 100
    {PROP_GLOW, PROP_OUTER_GLOW_OPACITY, 0, 0, false},
    {PROP_GLOW, PROP_GLOW_RESET, 1, CGlowData::kNoResetValue, false},
    {PROP_CENTER_OUTLINE, PROP_CENTER_OUTLINE_SIZE, 5, 5, false},
    {PROP_INNER_OUTLINE, PROP_OUTER_OUTLINE_OPACITY, 40, 40, false},  // any outline id
    {PROP_OUTER_OUTLINE, PROP_OUTER_OUTLINE_SIZE, 0, 0, false},         // never neutral
};

TEST(EffectRecords, SetValueByIdReadsBackAndDecidesNeutrality)
{
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " id " << c.id << " value " << c.value);
        // Each row gets a new record, so the expected neutrality depends on that row's value and
        // the starting values alone.
        auto record = CEffectRecord::makeRecordForKey(c.key);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->recordKey(), c.key);
        setInt(*record, c.id, c.value);
        EXPECT_EQ(getInt(*record, c.id), c.expected);
        EXPECT_EQ(record->isNeutral(), c.neutralAfter);
    }
}

TEST(EffectRecords, TextAndColourValues)
{
    CAlphaData alpha;
    alpha.setProperty(PROP_ALPHA_MASK_FILE, std::string("/masks/heart.png"));
    alpha.setProperty(PROP_FRAME_FILE, std::string("/ignored"));
    EXPECT_EQ(alpha.getStringPropertyValue(PROP_ALPHA_MASK_FILE), "/masks/heart.png");
    // The frame's file id is foreign to the mask record: it is neither stored nor allowed to
    // overwrite the mask file.
    EXPECT_EQ(alpha.getStringPropertyValue(PROP_FRAME_FILE), "");
    // A mask file alone ends neutrality, although the opacity is still 100.
    EXPECT_FALSE(alpha.checkForNullity());

    CPaintFrameData frame;
    frame.setProperty(PROP_FRAME_FILE, std::string("/frames/oak.png"));
    EXPECT_EQ(frame.getStringPropertyValue(PROP_FRAME_FILE), "/frames/oak.png");
    EXPECT_FALSE(frame.checkForNullity());
    // An empty name counts as no frame, so the record becomes neutral again.
    frame.setProperty(PROP_FRAME_FILE, std::string());
    EXPECT_TRUE(frame.checkForNullity());

    CShadowData shadow;
    // A new shadow starts with direction 3, which by itself prevents neutrality. Setting 0 first
    // leaves the colour as the deciding value below.
    shadow.setProperty(PROP_SHADOW_DIRECTION, 0);
    // Cleared by hand, so that the next check proves the colour setter raised it.
    shadow.m_bShadowValueChanged = false;
    shadow.setProperty(PROP_SHADOW_COLOR, QColor::fromRgbF(0.5f, 0, 0));
    EXPECT_TRUE(shadow.m_bShadowValueChanged);
    EXPECT_EQ(shadow.getColorPropertyValue(PROP_SHADOW_COLOR), QColor::fromRgbF(0.5f, 0, 0));
    EXPECT_FALSE(shadow.checkForNullity());
    shadow.setProperty(PROP_SHADOW_COLOR, QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_TRUE(shadow.checkForNullity());

    CGlowData glow;
    glow.m_bGlowValueChanged = false;
    glow.setProperty(PROP_OUTER_GLOW_COLOR, QColor::fromRgbF(0, 1, 0));
    EXPECT_TRUE(glow.m_bGlowValueChanged);
    EXPECT_EQ(glow.getColorPropertyValue(PROP_OUTER_GLOW_COLOR), QColor::fromRgbF(0, 1, 0));
    glow.m_bGlowValueChanged = false;
    glow.setProperty(9999, 1);  // unknown ids still ask for a new render
    EXPECT_TRUE(glow.m_bGlowValueChanged);
}

TEST(EffectRecords, StartingValues)
{
    CAlphaData alpha;
    EXPECT_EQ(alpha.getIntPropertyValue(PROP_ALPHA_OPACITY), 100);
    EXPECT_TRUE(alpha.checkForNullity());
    EXPECT_TRUE(alpha.m_bAlphaDataChanged);

    CShadowData shadow;  // no application: the built-in colour
    EXPECT_EQ(shadow.m_iShadowDirection, 3);
    EXPECT_EQ(shadow.m_iShadowOpacity, 100);
    EXPECT_EQ(shadow.m_clShadowColor, QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_FALSE(shadow.checkForNullity());

    CGlowData glow;
    EXPECT_EQ(glow.getIntPropertyValue(PROP_INNER_GLOW_SPREAD), 100);
    EXPECT_EQ(glow.getIntPropertyValue(PROP_OUTER_GLOW_OPACITY), 100);
    EXPECT_EQ(glow.getColorPropertyValue(PROP_INNER_GLOW_COLOR), QColor::fromRgbF(0, 0, 1));
    EXPECT_EQ(glow.getColorPropertyValue(PROP_OUTER_GLOW_COLOR), QColor::fromRgbF(1, 0, 0));
    // The remembered parameters start equal to the current ones, so a difference between them
    // appears once a value is set.
    EXPECT_EQ(glow.m_stPrevInnerGlowParameters, glow.m_stInnerGlowParameters);
    EXPECT_FALSE(glow.checkForNullity());

    EXPECT_EQ(CBlurSharpData().getIntPropertyValue(PROP_BLUR_TYPE), BLUR_TYPE_GAUSSIAN);
    EXPECT_TRUE(CColorData().m_bColorDataChanged);

    // The constructor's number selects the outline: 1 is centre, 2 inner and 3 outer.
    COutLineData inner(2);
    EXPECT_EQ(inner.recordKey(), PROP_INNER_OUTLINE);
    EXPECT_EQ(inner.getIntPropertyValue(PROP_INNER_OUTLINE_OPACITY), 100);
    // No pattern exists at first. Asking for the brush creates a solid one, as the stroke colour
    // test shows.
    EXPECT_FALSE(inner.m_pFillPattern);
    EXPECT_EQ(COutLineData(1).getColorPropertyValue(PROP_CENTER_OUTLINE_COLOR), QColor::fromRgbF(0, 0, 1));
    EXPECT_FALSE(inner.getColorPropertyValue(PROP_INNER_OUTLINE_COLOR).isValid());
    EXPECT_FALSE(CEffectRecord::makeRecordForKey(9924));
}

TEST(EffectRecords, PreferenceColoursStartNewRecords)
{
    QTemporaryDir dir;
    CHeadlessApplicationContext context(TestContextOptions(dir));
    // The preferences must be stored before the records are constructed, because a new record
    // takes its starting colours from them.
    context.setPrefrenceInfo("PreviousColorInnerGlow", QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    context.setPrefrenceInfo("PreviousColorForShadow", QColor::fromRgbF(1, 1, 0));
    context.setPrefrenceInfo("PrevCenterOutLineColor", QString("not a colour"));
    CApplicationContext::setShared(&context);
    CGlowData glow;
    CShadowData shadow;
    COutLineData centre(1);
    // Asked for while the context is still shared, so the preference that is no colour can be met
    // on this path.
    const QColor brush = centre.getPatternBrush(FOLRect{}, false);
    // The context is a local variable, so it is withdrawn before it goes out of scope. The checks
    // below use values already taken.
    CApplicationContext::setShared(nullptr);

    EXPECT_EQ(glow.getColorPropertyValue(PROP_INNER_GLOW_COLOR), QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    // No preference was stored for the outer glow, so it keeps the built-in red beside an inner
    // glow that follows its preference.
    EXPECT_EQ(glow.getColorPropertyValue(PROP_OUTER_GLOW_COLOR), QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(shadow.m_clShadowColor, QColor::fromRgbF(1, 1, 0));
    EXPECT_EQ(brush, QColor::fromRgbF(0, 0, 1));  // a preference that is no colour falls back
}

TEST(EffectRecords, OutlineStrokeColour)
{
    // The opacity becomes the colour's alpha: 40 gives 0.4. A negative opacity gives an invalid
    // colour instead of a transparent one.
    const struct { int type; int opacity; QColor expected; } cases[] = {
        {1, 100, QColor::fromRgbF(0, 0, 1, 1)},
        {1, 40, QColor::fromRgbF(0, 0, 1, 0.4f)},
        {2, 100, QColor::fromRgbF(1, 0, 0, 1)},
        {3, 100, QColor::fromRgbF(0, 1, 0, 1)},
        {3, -1, QColor()},
    };
    for (const auto& c : cases) {
        COutLineData outline(c.type);
        // The centre id is used for all three types, since an outline accepts the id of any
        // outline.
        outline.setProperty(PROP_CENTER_OUTLINE_OPACITY, c.opacity);
        EXPECT_EQ(outline.getPatternBrush(FOLRect{}, false), c.expected) << c.type << " " << c.opacity;
        ASSERT_TRUE(dynamic_cast<CSolidFillPattern*>(outline.m_pFillPattern.get()));
    }
    COutLineData gradient(1);
    gradient.m_enumFillType = FILL_TYPE_GRADIENT;
    gradient.setFillPattern(std::make_unique<CGradientFillPattern>());
    // A gradient has no single stroke colour, so the answer is an invalid colour, which a caller
    // has to test for.
    EXPECT_FALSE(gradient.getPatternBrush(FOLRect{}, false).isValid());
    EXPECT_EQ(gradient.getColorPropertyValue(PROP_CENTER_OUTLINE_COLOR), QColor::fromRgbF(1, 1, 1, 1));
}

// One record of each key with every archived value away from its start.
std::unique_ptr<CEffectRecord> makeSample(PaintPropertyId key)
{
    auto record = CEffectRecord::makeRecordForKey(key);
    if (auto* a = dynamic_cast<CAlphaData*>(record.get())) {
        // The name holds letters outside ASCII, so the archive tests also cover text encoding.
        a->setProperty(PROP_ALPHA_MASK_FILE, std::string("/masks/Ünïcode mask.png"));
        a->setProperty(PROP_ALPHA_OPACITY, 60);
        a->setProperty(PROP_ALPHA_SOFTNESS, 7);
        a->setProperty(PROP_ALPHA_FEATHER, 9);
    } else if (auto* o = dynamic_cast<COutLineData*>(record.get())) {
        o->setProperty(PROP_CENTER_OUTLINE_SIZE, 6);
        o->setProperty(PROP_CENTER_OUTLINE_OPACITY, 70);
        // The fill type and the pattern are set separately; they have to agree, here both a
        // gradient.
        o->m_enumFillType = FILL_TYPE_GRADIENT;
        auto pattern = std::make_unique<CGradientFillPattern>();
        pattern->m_iFillMode = 9002;
        pattern->m_iBrushMode = 9023;
        pattern->m_iTiledWidth = 40;
        pattern->m_iTiledHeight = 30;
        pattern->setGradientColors({QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f), QColor::fromRgbF(1, 0, 1)});
        o->setFillPattern(std::move(pattern));
    } else if (auto* g = dynamic_cast<CGlowData*>(record.get())) {
        // The first element names the pair type, and the bare braces after it take that type. The
        // six values all differ, so a mix-up of fields would change the result.
        for (auto [id, v] : {std::pair{PROP_INNER_GLOW_SIZE, 100}, {PROP_INNER_GLOW_SPREAD, 60},
                             {PROP_INNER_GLOW_OPACITY, 80}, {PROP_OUTER_GLOW_SIZE, 250},
                             {PROP_OUTER_GLOW_SPREAD, 10}, {PROP_OUTER_GLOW_OPACITY, 20}})
            g->setProperty(id, v);
        g->setProperty(PROP_INNER_GLOW_COLOR, QColor::fromRgbF(0, 1, 0));
        g->setProperty(PROP_OUTER_GLOW_COLOR, QColor());  // no colour survives too
    } else if (auto* f = dynamic_cast<CPaintFrameData*>(record.get())) {
        f->setProperty(PROP_FRAME_FILE, std::string("/frames/oak.png"));
        f->setProperty(PROP_FRAME_ROTATE, 270);
    } else if (auto* s = dynamic_cast<CShadowData*>(record.get())) {
        for (auto [id, v] : {std::pair{PROP_SHADOW_DEPTH, 10}, {PROP_SHADOW_SOFTNESS, 50},
                             {PROP_SHADOW_OPACITY, 30}, {PROP_SHADOW_DIRECTION, 8}})
            s->setProperty(id, v);
        s->setProperty(PROP_SHADOW_COLOR, QColor::fromRgbF(0.5f, 0.25f, 0, 0.5f));
    } else if (auto* r = dynamic_cast<CRotationData*>(record.get())) {
        r->setProperty(PROP_ROTATION_ANGLE, -45);
    } else if (auto* b = dynamic_cast<CBlurSharpData*>(record.get())) {
        b->setProperty(PROP_BLUR_TYPE, 9992);
        b->setProperty(PROP_BLUR_SHARP_AMOUNT, -30);
    } else if (auto* c = dynamic_cast<CColorData*>(record.get())) {
        // Signs alternate while the size grows, giving 1, -2, 3, -4, 5, -6, 7 from red to
        // greyscale. No two values match, so swapped fields cannot go unnoticed.
        int v = 1;
        for (PaintPropertyId id : {PROP_COLOR_RED, PROP_COLOR_GREEN, PROP_COLOR_BLUE, PROP_COLOR_BRIGHTNESS,
                                   PROP_COLOR_CONTRAST, PROP_COLOR_GAMMA, PROP_COLOR_GRAYSCALE})
            c->SetProperty(id, (v % 2 ? 1 : -1) * v), ++v;
    } else if (auto* k = dynamic_cast<CSkewPerspective*>(record.get())) {
        k->setDeltaX(30);
        k->setDeltaY(-15);
    }
    return record;
}

TEST(EffectRecords, CloneIsAnIndependentCopy)
{
    for (PaintPropertyId key : kPaintRecordKeys) {
        SCOPED_TRACE(key);
        auto original = makeSample(key);
        auto copy = original->cloneRecord();
        ASSERT_TRUE(copy);
        // The archived bytes include text, colours and the fill pattern, which getInt cannot
        // reach.
        EXPECT_EQ(copy->archivedData(), original->archivedData());
        const auto before = copy->archivedData();
        // Change the original and everything it owns.
        if (auto* o = dynamic_cast<COutLineData*>(original.get()))
            static_cast<CGradientFillPattern&>(*o->m_pFillPattern).m_nscGradient1 = Qt::black;
        // Sweeps the whole id range, foreign ids and gaps included. Together with the blackened
        // gradient colour this would expose a clone that shares its pattern or any other archived
        // state with the original.
        for (PaintPropertyId id = PROP_FIRST_VALUE; id <= PROP_LAST_VALUE; ++id)
            setInt(*original, id, 3);
        EXPECT_EQ(copy->archivedData(), before);
    }
}

TEST(EffectRecords, CloneCopiesWhatEachClassSaysAndNoMore)
{
    CAlphaData alpha;
    alpha.m_bFlipObjectFlag = true;
    alpha.m_bIsForPhoto = true;
    EXPECT_TRUE(alpha.clone()->m_bFlipObjectFlag);
    // The flip flag travels with the copy, but the photo flag starts afresh.
    EXPECT_FALSE(alpha.clone()->m_bIsForPhoto);

    CColorData colour;
    colour.m_bColorDataChanged = false;
    // The copy asks for a new adjustment even when the original has none pending.
    EXPECT_TRUE(colour.Clone()->m_bColorDataChanged);

    CGlowData glow;
    glow.setProperty(PROP_INNER_GLOW_SIZE, 12);
    // The remembered size becomes 12 as well, so the 0 expected in the copy shows that it was
    // deliberately not taken over.
    glow.m_stPrevInnerGlowParameters = glow.m_stInnerGlowParameters;
    EXPECT_EQ(glow.clone()->m_stPrevInnerGlowParameters.Size, 0);  // the copy renders afresh

    CSkewPerspective skew;
    skew.setDeltaX(5);
    skew.m_OldMPosWidth = 300;
    // The old width is working state rather than a skew value, so the copy starts at 0 while the
    // delta is kept.
    EXPECT_EQ(skew.clone()->m_OldMPosWidth, 0);
    EXPECT_EQ(skew.clone()->getDeltaX(), 5);
}

TEST(EffectRecords, ArchiveRoundTripOfEveryRecord)
{
    for (PaintPropertyId key : kPaintRecordKeys) {
        SCOPED_TRACE(key);
        auto original = makeSample(key);
        const auto data = original->archivedData();
        ASSERT_FALSE(data.empty());
        std::string error;
        auto decoded = CEffectRecord::unarchive(key, data, &error);
        ASSERT_TRUE(decoded) << error;
        // Encoding the decoded record again must give identical bytes. This covers the texts and
        // colours that the integer loop below does not read.
        EXPECT_EQ(decoded->archivedData(), data);
        for (PaintPropertyId id = PROP_FIRST_VALUE; id <= PROP_LAST_VALUE; ++id)
            EXPECT_EQ(getInt(*decoded, id), getInt(*original, id)) << id;
    }
    auto outline = CEffectRecord::unarchive(PROP_CENTER_OUTLINE, makeSample(PROP_CENTER_OUTLINE)->archivedData());
    // The cast to a reference throws if the pattern came back as another class, which fails the
    // test.
    auto& pattern = dynamic_cast<CGradientFillPattern&>(*static_cast<COutLineData&>(*outline).m_pFillPattern);
    EXPECT_EQ(pattern.m_iFillMode, 9002);
    EXPECT_EQ(pattern.m_nscGradient1, QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f));
    // A record read from an archive has no change pending, unlike a value set by hand.
    EXPECT_FALSE(static_cast<COutLineData&>(*outline).m_bOutlineValueChanged);
}

TEST(EffectRecords, GlowArchivePacksOpacityAndSpreadIntoIntegers)
{
    CGlowData glow;
    glow.setProperty(PROP_INNER_GLOW_OPACITY, 80);
    glow.setProperty(PROP_INNER_GLOW_SPREAD, 60);
    glow.setProperty(PROP_INNER_GLOW_SIZE, 100);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(glow.archivedData()));
    ASSERT_TRUE(reader.beginObject());
    // The reader yields values in the order they were written, so the colour has to be taken
    // before the three integers.
    QColor colour;
    int32_t first = 0, size = 0, third = 0;
    ASSERT_TRUE(CEffectRecord::decodeColorObject(reader, colour));
    ASSERT_TRUE(reader.decodeInt32(first) && reader.decodeInt32(size) && reader.decodeInt32(third));
    // Opacity takes the low byte and spread the next one: 80 + 60 × 256 = 15440.
    EXPECT_EQ(first, 80 | 60 << 8);
    EXPECT_EQ(size, 100);
    // The third integer holds the spread in its low byte and the size in its top byte. It is
    // compared unsigned because sizes from 128 up reach the sign bit; a size of 100 does not yet.
    EXPECT_EQ(static_cast<uint32_t>(third), 60u | 100u << 24);
}

TEST(EffectRecords, OutlineArchivedWithoutPatternReadsBack)
{
    COutLineData outline(3);
    outline.setProperty(PROP_OUTER_OUTLINE_SIZE, 4);
    auto decoded = CEffectRecord::unarchive(PROP_OUTER_OUTLINE, outline.archivedData());
    ASSERT_TRUE(decoded);
    // The missing pattern must be recorded as missing and come back as null, not as a default
    // pattern.
    EXPECT_FALSE(static_cast<COutLineData&>(*decoded).m_pFillPattern);
    EXPECT_EQ(static_cast<COutLineData&>(*decoded).m_iOutline, 4);
}

TEST(EffectRecords, DamagedArchivesAreRefused)
{
    for (PaintPropertyId key : kPaintRecordKeys) {
        SCOPED_TRACE(key);
        const auto data = makeSample(key)->archivedData();
        // Tries each proper prefix, starting with no bytes at all. A cut archive must be refused
        // with an error text, and never answered with a partly filled record.
        for (size_t n = 0; n < data.size(); ++n) {
            std::string error;
            EXPECT_FALSE(CEffectRecord::unarchive(key, {data.begin(), data.begin() + n}, &error)) << n;
            EXPECT_FALSE(error.empty());
        }
        for (size_t i = 0; i < data.size(); ++i) {  // must not crash, whatever it answers
            auto flipped = data;
            // The mask is not zero, so the byte always changes. The result is ignored because a
            // changed byte may still decode, for instance as another valid number.
            flipped[i] ^= 0xA5;
            CEffectRecord::unarchive(key, flipped);
        }
    }
    // Values of another record, or an outline under another outline's key.
    EXPECT_FALSE(CEffectRecord::unarchive(PROP_SHADOW, makeSample(PROP_ALPHA)->archivedData()));
    EXPECT_FALSE(CEffectRecord::unarchive(PROP_INNER_OUTLINE, makeSample(PROP_CENTER_OUTLINE)->archivedData()));
    // An unknown key is refused even though the bytes themselves are a valid archive.
    EXPECT_FALSE(CEffectRecord::unarchive(9924, makeSample(PROP_ALPHA)->archivedData()));

    // A colour component outside 0..1 is no colour we write.
    FOLArchiveWriter writer;
    writer.beginObject();
    // Four plain integers come before the colour, so that the red component of 2.0 is what the
    // decoder has to object to.
    for (int v : {0, 0, 100, 0})
        writer.encodeInt32(v);
    writer.encodeColor(FOLArchiveColorF{2.0f, 0, 0, 1});
    writer.endObject();
    EXPECT_FALSE(CEffectRecord::unarchive(PROP_SHADOW, writer.toBytes()));

    // A failed decode leaves the record as it was.
    CRotationData rotation;
    rotation.setProperty(PROP_ROTATION_ANGLE, 33);
    FOLArchiveReader reader;
    const auto alphaData = makeSample(PROP_ALPHA)->archivedData();
    // The object has to be opened first, because initWithCoder reads the values inside it.
    ASSERT_TRUE(reader.fromBytes(alphaData) && reader.beginObject());
    EXPECT_FALSE(rotation.initWithCoder(reader));
    // The angle is still 33 after reading mask data, so a decoder has to read and check its input
    // before it assigns to the record.
    EXPECT_EQ(rotation.m_iRotateAngel, 33);
}

}  // namespace
