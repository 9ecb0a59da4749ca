/*
 * Checks the property records of a page object: which setter calls make, change or drop a record,
 * which flags they raise, and whether the records survive copying, cloning and archiving.
 * Typically a test fills a TestObj through one setter or through giveEveryRecord, runs one
 * operation and ends with expectConsistent, which compares the typed record pointers with the
 * dictionary. expectSameEffects compares two objects by value and also demands separate records.
 * The archive tests go through archiveOf and unarchiveInto, while archiveWithDictionary writes the
 * base layout by hand so that faulty dictionaries can be fed to the reader. The fixture installs a
 * shared application context before each test, because outline colours come from its preferences.
 */
#include "CPaintObj.h"

#include "CFillPattern.h"
#include "CHeadlessApplicationContext.h"
#include "FOLArchiver.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A page object of a chosen kind, standing in for the subclasses.
class TestObj : public CPaintObj {
public:
    // The base rectangle is centred on the origin: x runs from -50 to 50 and y from -20 to 20.
    // ArchiveRoundTrip repeats these numbers for a decoded object's m_rcShapeRect, so both places
    // must change together.
    explicit TestObj(PaintObjectKind kind = PaintObjectKind::PaintObj, int imageKind = -1)
        : CPaintObj(FOLMakeRect(-50, -20, 100, 40)), m_kind(kind), m_imageKind(imageKind)
    {
    }
    // The kind decides what setters and copies do. A mask set back to opacity 100, for example, is
    // dropped on a photo but stays on a shape.
    PaintObjectKind objectKind() const override { return m_kind; }
    int paintImageKind() const override { return m_imageKind; }
    // Counts the calls instead of copying, so the copy test can see whether the base class asked
    // for a fill without a real fill being there.
    void copyFillPatternDataFrom(const CPaintObj&) override { ++m_fillCopies; }
    std::unique_ptr<CPaintObj> Clone1() const override
    {
        // Kind and image kind are passed by hand because they belong to this class; the records,
        // position, path and flags have to arrive through copyBaseDataTo.
        auto copy = std::make_unique<TestObj>(m_kind, m_imageKind);
        copyBaseDataTo(*copy);
        return copy;
    }
    void retrieveData1(const CPaintObj& clone) override
    {
        // The object is emptied before the base class copies the clone's state in, so a record the
        // clone lacks can't survive the restore. The explicit clear leaves the dictionary empty
        // whatever the removal keeps; called with false, for one, it keeps three records. The
        // clone must be another object, since this would empty it too.
        removeAllPropertiesOfObject(true);
        m_MapWordToObProperties.clear();
        CPaintObj::retrieveData1(clone);
    }

    PaintObjectKind m_kind;
    // The copy cases use 0 for a photo, 1 for clip-art and -1 for kinds without an image.
    int m_imageKind;
    // The copy test expects 0 after copying from a photo and 1 after copying from shape to shape.
    int m_fillCopies = 0;
};

// An object whose own initialiser makes records, as shapes do.
class RecordMakingObj : public TestObj {
public:
    // Starts with a mask, a shadow and a centre outline before anything is decoded. Reading the
    // archive of a plain object into it must leave no record, which shows that decoding replaces
    // the dictionary instead of adding to it.
    RecordMakingObj() : TestObj(PaintObjectKind::Shape)
    {
        // The TestObj part is complete by now, so a call to objectKind from these setters already
        // answers Shape.
        setProperty(PROP_ALPHA_OPACITY, 80);
        setProperty(PROP_SHADOW_DEPTH, 4);
        setProperty(PROP_CENTER_OUTLINE_SIZE, 2);
    }
};

// Returns the typed pointer that belongs to a dictionary key, without ownership: it stays valid as
// long as the object holds the record. A key without a case gives nullptr, so a new entry in
// kPaintRecordKeys needs a case here too, or expectConsistent reports a mismatch as soon as such a
// record exists.
const CEffectRecord* fieldFor(const CPaintObj& o, PaintPropertyId key)
{
    switch (key) {
    case PROP_CENTER_OUTLINE: return o.centerOutlineData().get();
    case PROP_SHADOW: return o.shadowData().get();
    case PROP_ROTATION: return o.rotationData().get();
    case PROP_ALPHA: return o.alphaData().get();
    case PROP_FRAME: return o.frameData().get();
    case PROP_COLOR: return o.colorData().get();
    case PROP_BLUR_SHARP: return o.blurSharpData().get();
    case PROP_SKEW_PERSPECTIVE: return o.skewPerspective().get();
    case PROP_GLOW: return o.glowData().get();
    case PROP_INNER_OUTLINE: return o.innerOutlineData().get();
    case PROP_OUTER_OUTLINE: return o.outerOutlineData().get();
    default: return nullptr;
    }
}

// Every field names the very record the dictionary holds under its key, or both are empty.
void expectConsistent(const CPaintObj& o)
{
    for (PaintPropertyId key : kPaintRecordKeys) {
        // A missing entry counts as nullptr and so matches an empty field. A field still set after
        // its entry was erased fails here, as does an entry whose field was never filled.
        auto it = o.getObjectProperties().find(key);
        const CEffectRecord* inMap = it == o.getObjectProperties().end() ? nullptr : it->second.get();
        EXPECT_EQ(fieldFor(o, key), inMap) << "key " << key;
    }
    // The first loop can't notice a key outside kPaintRecordKeys, nor tell a null record from a
    // missing entry, as both give nullptr. Walking the dictionary itself catches these two.
    for (const auto& [key, record] : o.getObjectProperties()) {
        EXPECT_TRUE(isPaintRecordKey(key)) << key;
        EXPECT_NE(record, nullptr) << key;
    }
}

// Ids read through the integer getter. The gaps matter: 9727 is no property, 9736 and 9738 are the
// frame and mask files, 9737 is the frame rotation, and the remaining ones are the colours listed
// below. An integer property missing from this list could get lost in a copy without a test
// noticing.
const PaintPropertyId kIntIds[] = {
    9717, 9718, 9719, 9720, 9721, 9722, 9723, 9724, 9725, 9726, 9728, 9729, 9730, 9731, 9732, 9733, 9734,
    9740, 9741, 9742, 9743, 9744, 9745, 9761, 9762, 9763, 9765, 9766, 9767, 9881, 9882};
// Colours need their own list because getColorPropertyValue gives an invalid QColor for an id that
// is not a colour, and two invalid colours would compare as equal.
const PaintPropertyId kColorIds[] = {9735, 9739, 9746, 9747, 9764, 9768};

void expectSameEffects(const CPaintObj& a, const CPaintObj& b)
{
    // The getters answer with a default when the record is absent, so an absent record and one
    // that holds its starting values can look alike here. The comparison of the keys further down
    // tells them apart.
    for (PaintPropertyId id : kIntIds)
        EXPECT_EQ(a.getIntPropertyValue(id), b.getIntPropertyValue(id)) << "id " << id;
    for (PaintPropertyId id : kColorIds)
        EXPECT_EQ(a.getColorPropertyValue(id), b.getColorPropertyValue(id)) << "id " << id;
    EXPECT_EQ(a.getStringPropertyValue(PROP_ALPHA_MASK_FILE), b.getStringPropertyValue(PROP_ALPHA_MASK_FILE));
    EXPECT_EQ(a.getStringPropertyValue(PROP_FRAME_FILE), b.getStringPropertyValue(PROP_FRAME_FILE));
    // The keys are collected in the order of iteration, so the comparison covers their order as
    // well as their number.
    std::vector<PaintPropertyId> keysA, keysB;
    for (const auto& entry : a.getObjectProperties())
        keysA.push_back(entry.first);
    for (const auto& entry : b.getObjectProperties())
        keysB.push_back(entry.first);
    EXPECT_EQ(keysA, keysB);
    // Copies own their records; nothing is shared with the original.
    for (const auto& [key, record] : a.getObjectProperties()) {
        // A key without a partner is passed over, since the comparison of the key lists has
        // already reported it.
        auto it = b.getObjectProperties().find(key);
        if (it != b.getObjectProperties().end()) {
            EXPECT_NE(record.get(), it->second.get()) << "key " << key;
        }
    }
    // Both sides are checked, because an operation that disturbed its source would not show on the
    // copy.
    expectConsistent(a);
    expectConsistent(b);
}

QPainterPath samplePath()
{
    // Holds lines, a curve, a closed part and a second, open part, so a round trip has to keep the
    // element kinds and the start of each part. The curve ends at 10.5, 8, so closeSubpath adds a
    // line back to 0, 0. Fractions such as 10.5 and 2.25 are exact in a float, which lets the
    // tests compare whole paths with == after the coordinates went through float components.
    QPainterPath p;
    p.moveTo(0, 0);
    p.lineTo(10.5, 0);
    p.cubicTo(12, 1, 13, 2.25, 10.5, 8);
    p.closeSubpath();
    p.moveTo(20, 20);
    p.lineTo(25, 30);
    return p;
}

// An object carrying all eleven records with values away from their starts.
void giveEveryRecord(CPaintObj& o)
{
    o.setProperty(PROP_ALPHA_MASK_FILE, std::string("/masks/Heart.png"));
    o.setProperty(PROP_ALPHA_OPACITY, 60);
    o.setProperty(PROP_ALPHA_FEATHER, 3);
    o.setProperty(PROP_ALPHA_SOFTNESS, 7);
    o.setProperty(PROP_FRAME_FILE, std::string("/frames/Gold.png"));
    o.setProperty(PROP_SHADOW_DIRECTION, 5);
    o.setProperty(PROP_SHADOW_DEPTH, 9);
    o.setProperty(PROP_SHADOW_OPACITY, 40);
    o.setProperty(PROP_SHADOW_SOFTNESS, 20);
    o.setProperty(PROP_SHADOW_COLOR, QColor::fromRgbF(0.25, 0.5, 0.75, 1));
    o.setProperty(PROP_CENTER_OUTLINE_SIZE, 3);
    o.setProperty(PROP_CENTER_OUTLINE_OPACITY, 90);
    o.setProperty(PROP_INNER_OUTLINE_SIZE, 4);
    o.setProperty(PROP_INNER_OUTLINE_OPACITY, 80);
    o.setProperty(PROP_OUTER_OUTLINE_SIZE, 6);
    o.setProperty(PROP_OUTER_OUTLINE_OPACITY, 70);
    o.setPatternArgumentForOutline(PROP_OUTER_OUTLINE, QColor::fromRgbF(0, 1, 0, 1));
    // Differs from BLUR_TYPE_GAUSSIAN, which lets the copy test see that the type is not pasted
    // while the amount of -4 is.
    o.setProperty(PROP_BLUR_TYPE, 9992);
    o.setProperty(PROP_BLUR_SHARP_AMOUNT, -4);
    o.setProperty(PROP_ROTATION_ANGLE, 30);
    // Each colour value gets its own number, counted from 1 at PROP_COLOR_RED, so two exchanged
    // fields would show. The copy test expects 6 at PROP_COLOR_GAMMA, which holds as long as the
    // ids from red to gamma are six numbers in a row.
    for (PaintPropertyId id = PROP_COLOR_RED; id <= PROP_COLOR_GAMMA; ++id)
        o.setProperty(id, static_cast<int>(id - PROP_COLOR_RED + 1));
    o.setProperty(PROP_COLOR_GRAYSCALE, 1);
    o.setProperty(PROP_SKEW_DELTA_X, 12);
    o.setProperty(PROP_SKEW_DELTA_Y, -8);
    o.setProperty(PROP_INNER_GLOW_SIZE, 5);
    o.setProperty(PROP_INNER_GLOW_SPREAD, 60);
    o.setProperty(PROP_INNER_GLOW_OPACITY, 50);
    o.setProperty(PROP_INNER_GLOW_COLOR, QColor::fromRgbF(1, 1, 0, 1));
    o.setProperty(PROP_OUTER_GLOW_SIZE, 8);
    o.setProperty(PROP_OUTER_GLOW_SPREAD, 30);
    o.setProperty(PROP_OUTER_GLOW_OPACITY, 20);
    o.setProperty(PROP_OUTER_GLOW_COLOR, QColor::fromRgbF(0, 1, 1, 1));
    // These members are written directly. The mask and frame records therefore keep their own flip
    // flags as they are, unlike after updateFlipObjectFlag, which marks the records too.
    o.m_bLock = true;
    o.m_iFlipV = true;
    o.m_bFlipObjectFlag = true;
    // Width and height differ so that exchanging them in the archive would show.
    o.m_iBmpWidth_B4_Rotation = 120;
    o.m_iBmpHeight_B4_Rotation = 61;
    // Set after the rotation angle and different from the base rectangle, so a copy that took the
    // base rectangle for the position would fail.
    o.setPosition(FOLMakeRect(-70.5, -40, 141, 80.25));
    o.m_rcShapeRect = FOLMakeRect(1, 2, 3, 4);
    // Must come last: several setters above, among them those for mask, frame, skew and glow, drop
    // the path, and one given earlier would be gone.
    o.setPath(samplePath());
}

class PaintObjTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The earlier context is remembered because m_context dies with the fixture; leaving it
        // installed would leave a dangling shared pointer for whatever runs next.
        m_previous = CApplicationContext::shared();
        CApplicationContext::setShared(&m_context);
    }
    // Also repairs the state after a test that sets the shared context to nullptr itself.
    void TearDown() override { CApplicationContext::setShared(m_previous); }

    // Must be declared before m_context, whose options are made from it. Members are destroyed in
    // reverse order, so the folder outlives the context that uses it.
    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context{TestContextOptions(m_dir)};
    CApplicationContext* m_previous = nullptr;
};

using Action = std::function<void(CPaintObj&)>;

// One row of the setter table: prior brings the object into a state, act is the call under test,
// and the rest is what must hold afterwards.
struct SetterCase {
    const char* name;
    PaintObjectKind kind;
    // Runs before the flags are cleared and the path is set, so its own effects are not counted.
    Action prior;
    Action act;
    // Names the record, not the property that act sets: opacity 9719, for example, lives in the
    // record under PROP_ALPHA.
    PaintPropertyId key;
    bool recordAfter;
    bool valueChanged;
    bool outlineChanged;
    // True when act must remove the path that the object got just before.
    bool pathDropped;
};

Action intSet(PaintPropertyId id, int v)
{
    // Id and value are captured by copy, because the action runs after this function has returned.
    return [=](CPaintObj& o) { o.setProperty(id, v); };
}
Action textSet(PaintPropertyId id, const char* v)
{
    // The std::string is spelled out to pick the text setter, as a QColor can be made from a
    // character pointer too. Only the pointer is captured, so the text must outlive the action, as
    // the literals in the table do.
    return [=](CPaintObj& o) { o.setProperty(id, std::string(v)); };
}
Action colorSet(PaintPropertyId id, QColor c)
{
    return [=](CPaintObj& o) { o.setProperty(id, c); };
}
const Action none = [](CPaintObj&) {};
constexpr auto Obj = PaintObjectKind::PaintObj;
constexpr auto Photo = PaintObjectKind::Photo;
constexpr auto Shape = PaintObjectKind::Shape;

TEST_F(PaintObjTest, SettersCreateAndDropRecordsAndRaiseFlags)
{
    // Black is the neutral shadow colour: on a shadow whose other values are neutral it drops the
    // record, yet on an object without a shadow it makes one.
    const QColor black = QColor::fromRgbF(0, 0, 0, 1);
    // A row lists name, kind, prior, act and key, then the expected record, value flag, outline
    // flag and dropped path. "rotation 0 drops it" sets 30, clears the flags, sets 0 and expects
    // no PROP_ROTATION record, a raised value flag, no outline flag and a kept path. Records react
    // differently to neutral values: rotation, blur, colour and skew go, an outline at size 0
    // stays, and a shadow is made even by depth 0.
    const SetterCase cases[] = {
        {"opacity makes the mask", Obj, none, intSet(9719, 50), PROP_ALPHA, true, true, false, true},
        {"neutral mask on a photo is dropped", Photo, intSet(9719, 50), intSet(9719, 100), PROP_ALPHA, false, true, false, true},
        {"neutral mask on a shape stays", Shape, intSet(9719, 50), intSet(9719, 100), PROP_ALPHA, true, true, false, true},
        {"same opacity sets nothing", Obj, intSet(9719, 50), intSet(9719, 50), PROP_ALPHA, true, false, false, false},
        {"centre size 0 makes nothing", Obj, none, intSet(9745, 0), PROP_CENTER_OUTLINE, false, false, false, false},
        {"centre opacity 100 makes nothing", Obj, none, intSet(9743, 100), PROP_CENTER_OUTLINE, false, false, false, false},
        {"centre size makes the outline", Obj, none, intSet(9745, 5), PROP_CENTER_OUTLINE, true, true, true, true},
        {"inner size makes the outline", Obj, none, intSet(9728, 5), PROP_INNER_OUTLINE, true, true, true, true},
        {"outer opacity makes the outline", Obj, none, intSet(9742, 50), PROP_OUTER_OUTLINE, true, true, false, false},
        {"opacity of an outline flags nothing", Obj, intSet(9745, 5), intSet(9743, 50), PROP_CENTER_OUTLINE, true, false, false, false},
        {"outline at size 0 stays", Obj, intSet(9745, 5), intSet(9745, 0), PROP_CENTER_OUTLINE, true, true, false, false},
        {"rotation makes its record", Obj, none, intSet(9729, 30), PROP_ROTATION, true, true, false, false},
        {"rotation 0 drops it", Obj, intSet(9729, 30), intSet(9729, 0), PROP_ROTATION, false, true, false, false},
        {"shadow depth 0 still makes the shadow", Obj, none, intSet(9730, 0), PROP_SHADOW, true, false, false, false},
        {"shadow colour makes the shadow", Obj, none, colorSet(9735, black), PROP_SHADOW, true, true, false, false},
        {"neutral shadow colour drops it", Obj, intSet(9734, 0), colorSet(9735, black), PROP_SHADOW, false, true, false, false},
        {"inner glow over an outline", Obj, intSet(9745, 5), intSet(9761, 4), PROP_GLOW, true, true, true, true},
        {"outer glow over an outline", Obj, intSet(9745, 5), intSet(9765, 4), PROP_GLOW, true, true, true, true},
        {"glow without outline", Obj, none, intSet(9765, 4), PROP_GLOW, true, true, true, true},
        {"unchanged glow value keeps the record", Obj, none, intSet(9762, 100), PROP_GLOW, true, false, false, false},
        {"glow colour", Obj, none, colorSet(9764, QColor::fromRgbF(0, 1, 0, 1)), PROP_GLOW, true, true, true, true},
        {"frame file", Obj, none, textSet(9736, "/f/Frame.png"), PROP_FRAME, true, true, false, true},
        {"same frame file only flags", Obj, textSet(9736, "/f/Frame.png"), textSet(9736, "/f/Frame.png"), PROP_FRAME, true, true, false, false},
        {"frame file in other case is another file", Obj, textSet(9736, "/f/frame.png"), textSet(9736, "/f/FRAME.png"), PROP_FRAME, true, true, false, true},
        {"empty frame file drops it", Obj, textSet(9736, "/f/Frame.png"), textSet(9736, ""), PROP_FRAME, false, true, false, true},
        {"empty mask file drops it even on a shape", Shape, textSet(9738, "/m/M.png"), textSet(9738, ""), PROP_ALPHA, false, true, false, true},
        {"blur amount", Obj, none, intSet(9720, 5), PROP_BLUR_SHARP, true, true, false, false},
        {"blur amount 0 drops it", Obj, intSet(9720, 5), intSet(9720, 0), PROP_BLUR_SHARP, false, true, false, false},
        {"other blur type is kept at amount 0", Obj, intSet(9740, 9992), intSet(9720, 0), PROP_BLUR_SHARP, true, false, false, false},
        {"colour value", Obj, none, intSet(9724, 10), PROP_COLOR, true, true, false, false},
        {"colour back to 0 drops it", Obj, intSet(9733, 1), intSet(9733, 0), PROP_COLOR, false, true, false, false},
        {"skew", Obj, none, intSet(9881, 10), PROP_SKEW_PERSPECTIVE, true, true, false, true},
        {"skew back to 0 drops it", Obj, intSet(9882, 10), intSet(9882, 0), PROP_SKEW_PERSPECTIVE, false, true, false, true},
        {"frame rotation is not the object's", Obj, none, intSet(9737, 90), PROP_FRAME, false, false, false, false},
        {"no property", Obj, none, intSet(9727, 5), PROP_ALPHA, false, false, false, false},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The object is new for each row, so no record or flag carries over from the row before.
        TestObj o(c.kind, c.kind == Photo ? 0 : -1);
        c.prior(o);
        // Cleared after prior and before act, so that a raised flag can only come from the call
        // under test.
        o.m_bValueChanged = false;
        o.m_bOutlineValueChanged = false;
        // Given after prior, which may itself drop the path; whether it is still there after act
        // decides pathDropped.
        o.setPath(samplePath());
        c.act(o);
        EXPECT_EQ(o.getObjectProperties().count(c.key) != 0, c.recordAfter);
        // The field is compared with the expected result as well, since expectConsistent would be
        // content with both sides wrong in the same way.
        EXPECT_EQ(fieldFor(o, c.key) != nullptr, c.recordAfter);
        EXPECT_EQ(o.m_bValueChanged, c.valueChanged);
        EXPECT_EQ(o.m_bOutlineValueChanged, c.outlineChanged);
        EXPECT_EQ(!o.getPath().has_value(), c.pathDropped);
        expectConsistent(o);
    }
}

TEST_F(PaintObjTest, SetterSideEffects)
{
    TestObj o;
    // A new outline gets a solid fill in the colour last used, else the configured default.
    m_context.setPrefrenceInfo("DefaultInsideOutlineColor", QColor(10, 20, 30));
    // Two settings cover three outlines: the centre one has a colour last used, the inner one has
    // just a default, and the outer one has neither and must come out black.
    m_context.setPrefrenceInfo("PrevCenterOutLineColor", QColor(40, 50, 60));
    o.setProperty(PROP_CENTER_OUTLINE_SIZE, 5);
    o.setProperty(PROP_INNER_OUTLINE_SIZE, 5);
    o.setProperty(PROP_OUTER_OUTLINE_SIZE, 5);
    ASSERT_TRUE(o.centerOutlineData());
    // These numbers are the outline types that COutLineData takes in its constructor: 1 for
    // centre, 2 for inner and 3 for outer.
    EXPECT_EQ(o.centerOutlineData()->m_iOutlineType, 1);
    EXPECT_EQ(o.innerOutlineData()->m_iOutlineType, 2);
    EXPECT_EQ(o.outerOutlineData()->m_iOutlineType, 3);
    EXPECT_TRUE(dynamic_cast<CSolidFillPattern*>(o.centerOutlineData()->m_pFillPattern.get()));
    EXPECT_EQ(o.getColorPropertyValue(PROP_CENTER_OUTLINE_COLOR), QColor(40, 50, 60));
    EXPECT_EQ(o.getColorPropertyValue(PROP_INNER_OUTLINE_COLOR), QColor(10, 20, 30));
    EXPECT_EQ(o.getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR), QColor::fromRgbF(0, 0, 0, 1));

    // Rotation back to 0 puts the position back on the base rectangle.
    o.setProperty(PROP_ROTATION_ANGLE, 45);
    // Stands for the larger box of a turned object, 160 by 160 against the base of 100 by 40, so
    // going back to the base is a visible change.
    o.setPosition(FOLMakeRect(-80, -80, 160, 160));
    o.setProperty(PROP_ROTATION_ANGLE, 0);
    EXPECT_EQ(o.getPosition(), o.getBaseRect());

    // A shadow made by its colour starts at direction 3 and opacity 100.
    o.setProperty(PROP_SHADOW_COLOR, QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(o.getIntPropertyValue(PROP_SHADOW_DIRECTION), 3);
    EXPECT_EQ(o.getIntPropertyValue(PROP_SHADOW_OPACITY), 100);

    // A changed glow asks its layers to be rebuilt.
    o.setProperty(PROP_INNER_GLOW_SIZE, 3);
    // Lowered by hand so that the check sees the effect of the colour change alone.
    o.glowData()->m_bGlowValueChanged = false;
    o.setProperty(PROP_INNER_GLOW_COLOR, QColor(1, 2, 3));
    EXPECT_TRUE(o.glowData()->m_bGlowValueChanged);

    // A new mask or frame file clears the record's flip state.
    o.setProperty(PROP_FRAME_FILE, std::string("/f/A.png"));
    // Marks the frame record as flipped. The next file must have another name, because setting the
    // same file again does not count as a new one.
    o.updateFlipObjectFlag();
    EXPECT_TRUE(o.frameData()->m_bFlipObjectFlag);
    o.setProperty(PROP_FRAME_FILE, std::string("/f/B.png"));
    EXPECT_FALSE(o.frameData()->m_bFlipObjectFlag);
    expectConsistent(o);
}

TEST_F(PaintObjTest, DefaultsWithoutRecordsOrApplication)
{
    // Without a context there are no preferences to ask, so getters and setters have to manage
    // with built-in values. TearDown puts the earlier context back.
    CApplicationContext::setShared(nullptr);
    TestObj o;
    EXPECT_EQ(o.getColorPropertyValue(PROP_INNER_GLOW_COLOR), QColor::fromRgbF(0, 0, 1, 1));
    EXPECT_EQ(o.getColorPropertyValue(PROP_OUTER_GLOW_COLOR), QColor::fromRgbF(1, 0, 0, 1));
    EXPECT_EQ(o.getColorPropertyValue(PROP_CENTER_OUTLINE_COLOR), QColor::fromRgbF(0, 0, 1, 1));
    // Opacity is no colour, so the colour getter answers with an invalid one instead of some
    // default.
    EXPECT_FALSE(o.getColorPropertyValue(PROP_ALPHA_OPACITY).isValid());
    EXPECT_EQ(o.getIntPropertyValue(PROP_ALPHA_OPACITY), 100);
    EXPECT_EQ(o.getIntPropertyValue(PROP_SHADOW_DIRECTION), 3);
    EXPECT_EQ(o.getIntPropertyValue(PROP_OUTER_GLOW_SPREAD), 100);
    EXPECT_EQ(o.getIntPropertyValue(9727), 0);
    EXPECT_EQ(o.getStringPropertyValue(PROP_FRAME_FILE), "");
    // Making an outline normally looks up its colour in the preferences; with no context it must
    // still get a fill, in black.
    o.setProperty(PROP_OUTER_OUTLINE_SIZE, 2);
    EXPECT_EQ(o.getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(o.getObjectProperties().count(PROP_OUTER_OUTLINE), 1u);
}

TEST_F(PaintObjTest, RemovalLeavesNoDanglingField)
{
    TestObj o;
    giveEveryRecord(o);
    // With false, eight of the eleven records go and mask, frame and colour stay. The path goes as
    // well.
    o.removeAllPropertiesOfObject(false);
    expectConsistent(o);
    EXPECT_EQ(o.getObjectProperties().size(), 3u);
    EXPECT_TRUE(o.alphaData() && o.frameData() && o.colorData());
    EXPECT_FALSE(o.getPath());

    TestObj p;
    giveEveryRecord(p);
    // Before a paste the rotation record is the one that stays, which is why a turned target keeps
    // its angle when the source has none.
    p.removeAllPropertiesOfObjectBeforePaste();
    expectConsistent(p);
    ASSERT_EQ(p.getObjectProperties().size(), 1u);
    EXPECT_TRUE(p.rotationData());

    // Replacing a record through its setter keeps the dictionary in step; an outline of the
    // wrong type is refused.
    auto shadow = std::make_shared<CShadowData>();
    p.setShadowData(shadow);
    EXPECT_EQ(p.getObjectProperties().at(PROP_SHADOW).get(), shadow.get());
    // Type 2 is an inner outline. The removal above has already taken the centre outline, so a
    // refusal leaves the field empty.
    p.setCenterOutLineData(std::make_shared<COutLineData>(2));
    EXPECT_FALSE(p.centerOutlineData());
    // Null has to erase the key; an entry kept with an empty record would fail in
    // expectConsistent.
    p.setShadowData(nullptr);
    expectConsistent(p);
    EXPECT_EQ(p.getObjectProperties().count(PROP_SHADOW), 0u);
}

struct CopyCase {
    const char* name;
    PaintObjectKind kind;
    int imageKind;
    // The parts whose arrival depends on the target. The other values checked in the loop must
    // reach each of the five kinds.
    bool maskFile, frame, skew;
};

TEST_F(PaintObjTest, CopyPropertyFromFollowsTheTargetKind)
{
    // Photo and clip-art share the kind Photo and differ in the image kind alone. Skew goes to
    // both, mask file and frame only to the photo with image kind 0.
    const CopyCase cases[] = {
        {"photo", PaintObjectKind::Photo, 0, true, true, true},
        {"clip-art", PaintObjectKind::Photo, 1, false, false, true},
        {"shape", PaintObjectKind::Shape, -1, false, false, false},
        {"text", PaintObjectKind::Text, -1, false, false, false},
        {"line", PaintObjectKind::Line, -1, false, false, false},
    };
    TestObj source(PaintObjectKind::Photo, 0);
    giveEveryRecord(source);
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestObj target(c.kind, c.imageKind);
        target.setProperty(PROP_CENTER_OUTLINE_SIZE, 9);  // replaced by the source's
        target.copyPropertyFrom(source);
        expectConsistent(target);
        // A target that takes no mask file reads back an empty name, yet the mask's opacity of 60
        // must still arrive.
        EXPECT_EQ(target.getStringPropertyValue(PROP_ALPHA_MASK_FILE),
                  c.maskFile ? source.getStringPropertyValue(PROP_ALPHA_MASK_FILE) : "");
        EXPECT_EQ(target.getIntPropertyValue(PROP_ALPHA_OPACITY), 60);
        EXPECT_EQ(target.frameData() != nullptr, c.frame);
        EXPECT_EQ(target.skewPerspective() != nullptr, c.skew);
        EXPECT_EQ(target.getIntPropertyValue(PROP_ROTATION_ANGLE), 30);
        EXPECT_TRUE(target.m_bRotation);
        EXPECT_EQ(target.getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE), 3);
        EXPECT_EQ(target.getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR), QColor::fromRgbF(0, 1, 0, 1));
        EXPECT_EQ(target.getIntPropertyValue(PROP_BLUR_SHARP_AMOUNT), -4);
        EXPECT_EQ(target.getIntPropertyValue(PROP_BLUR_TYPE), BLUR_TYPE_GAUSSIAN);  // the type is not pasted
        EXPECT_EQ(target.getColorPropertyValue(PROP_SHADOW_COLOR), QColor::fromRgbF(0.25, 0.5, 0.75, 1));
        EXPECT_EQ(target.getIntPropertyValue(PROP_COLOR_GAMMA), 6);
        EXPECT_EQ(target.getColorPropertyValue(PROP_OUTER_GLOW_COLOR), QColor::fromRgbF(0, 1, 1, 1));
        EXPECT_EQ(target.getIntPropertyValue(PROP_OUTER_GLOW_OPACITY), 20);
        // The photo row has the source's kind and expects 0 as well, so an equal kind alone does
        // not bring a fill copy.
        EXPECT_EQ(target.m_fillCopies, 0);  // kinds differ from the source's
    }

    // Shapes copy fills from shapes; a rotated target keeps its rotation when the source has none.
    TestObj shapeA(PaintObjectKind::Shape), shapeB(PaintObjectKind::Shape);
    // shapeA has no rotation, so the 15 must come through the clearing of shapeB's old effects.
    shapeB.setProperty(PROP_ROTATION_ANGLE, 15);
    shapeB.copyPropertyFrom(shapeA);
    EXPECT_EQ(shapeB.m_fillCopies, 1);
    EXPECT_EQ(shapeB.getIntPropertyValue(PROP_ROTATION_ANGLE), 15);

    // Copying from itself keeps every record.
    TestObj self;
    giveEveryRecord(self);
    // A copy that empties the target before reading the source would lose everything here, as both
    // are the same object.
    self.copyPropertyFrom(self);
    EXPECT_EQ(self.getObjectProperties().size(), 11u);
    expectConsistent(self);
}

TEST_F(PaintObjTest, CloneAndRetrieveRoundTrip)
{
    TestObj original(PaintObjectKind::Photo, 0);
    giveEveryRecord(original);
    std::unique_ptr<CPaintObj> clone = original.Clone1();
    ASSERT_TRUE(clone);
    expectSameEffects(original, *clone);
    EXPECT_EQ(clone->getPosition(), original.getPosition());
    EXPECT_EQ(clone->getPath(), original.getPath());

    // The undo copy is independent of the live object.
    original.setProperty(PROP_SHADOW_DEPTH, 1);
    EXPECT_EQ(clone->getIntPropertyValue(PROP_SHADOW_DEPTH), 9);

    // Restoring into an object of another state gives back every value, the blur type too.
    TestObj live(PaintObjectKind::Photo, 0);
    // The live object starts with an outline of another size and with a bitmap, and neither may
    // survive the restore.
    live.setProperty(PROP_CENTER_OUTLINE_SIZE, 1);
    live.setBmpImage(std::make_shared<FOLMacCMBitmap>());
    live.retrieveData1(*clone);
    expectSameEffects(live, *clone);
    EXPECT_EQ(live.getPosition(), clone->getPosition());
    EXPECT_EQ(live.m_rcShapeRect, clone->m_rcShapeRect);
    EXPECT_EQ(live.m_iFlipV, true);
    EXPECT_TRUE(live.m_bValueChanged);
    EXPECT_FALSE(live.m_pBmpImage);
}

std::vector<uint8_t> archiveOf(const CPaintObj& o)
{
    FOLArchiveWriter writer;
    o.encodeWithCoder(writer);
    return writer.toBytes();
}

bool unarchiveInto(CPaintObj& o, const std::vector<uint8_t>& bytes)
{
    // A refusal can come from either step: the reader rejects the bytes, in which case the object
    // is never asked, or the object rejects what it reads.
    FOLArchiveReader reader;
    return reader.fromBytes(bytes) && o.initWithCoder(reader);
}

// A photo mirrored after its mask and frame were set: both records mirror their files.
void giveMirroredMaskAndFrame(CPaintObj& photo)
{
    photo.setProperty(PROP_ALPHA_MASK_FILE, std::string("mask.png"));
    photo.setProperty(PROP_FRAME_FILE, std::string("frame.png"));
    // Must follow the two files, because a new file clears the flip state of its record.
    photo.updateFlipObjectFlag();
}

TEST_F(PaintObjTest, UndoPasteAndArchiveKeepAMirroredPhotosMaskAndFrameMirrored)
{
    struct Case {
        const char* name;
        // Brings the mirrored photo's state into the target and returns false if that fails, which
        // only the archive case can report.
        std::function<bool(TestObj& mirrored, TestObj& target)> restore;
    };
    const Case cases[] = {
        {"undo", [](TestObj& mirrored, TestObj& target) {
             std::unique_ptr<CPaintObj> clone = mirrored.Clone1();
             target.retrieveData1(*clone);
             return true;
         }},
        {"paste of the effects onto a mirrored photo", [](TestObj& mirrored, TestObj& target) {
             // The target has no records yet, so this marks the object alone. Flip flags on its
             // mask and frame can then only come from the paste.
             target.updateFlipObjectFlag();
             target.copyPropertyFrom(mirrored);
             return true;
         }},
        {"archive", [](TestObj& mirrored, TestObj& target) {
             return unarchiveInto(target, archiveOf(mirrored));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestObj mirrored(PaintObjectKind::Photo, 0);
        giveMirroredMaskAndFrame(mirrored);
        // Makes sure that the source is mirrored at all before the restored flags are judged.
        ASSERT_TRUE(mirrored.alphaData()->getFlipObjectFlag());
        TestObj target(PaintObjectKind::Photo, 0);
        ASSERT_TRUE(c.restore(mirrored, target));
        EXPECT_TRUE(target.getFlipObjectFlag());
        ASSERT_TRUE(target.alphaData());
        ASSERT_TRUE(target.frameData());
        EXPECT_TRUE(target.alphaData()->getFlipObjectFlag());
        EXPECT_TRUE(target.frameData()->getFlipObjectFlag());
    }
    // A new file set on the mirrored photo is shown as it is, and an undo keeps it so.
    TestObj photo(PaintObjectKind::Photo, 0);
    giveMirroredMaskAndFrame(photo);
    // Now the object is mirrored and its frame too, but its mask is not. A restore that derived
    // both flags from the object's own would turn the mask round again.
    photo.setProperty(PROP_ALPHA_MASK_FILE, std::string("other.png"));
    std::unique_ptr<CPaintObj> clone = photo.Clone1();
    TestObj restored(PaintObjectKind::Photo, 0);
    restored.retrieveData1(*clone);
    EXPECT_FALSE(restored.alphaData()->getFlipObjectFlag());
    EXPECT_TRUE(restored.frameData()->getFlipObjectFlag());
}

TEST_F(PaintObjTest, ArchiveRoundTrip)
{
    TestObj original;
    giveEveryRecord(original);
    const std::vector<uint8_t> bytes = archiveOf(original);
    ASSERT_FALSE(bytes.empty());

    // The object's own starting records give way to the archived ones, all of them.
    RecordMakingObj decoded;
    // Decoding has to replace the three starting records, whose values differ from the archived
    // ones: opacity 80 against 60, for example.
    ASSERT_TRUE(unarchiveInto(decoded, bytes));
    expectSameEffects(original, decoded);
    EXPECT_EQ(decoded.getPosition(), original.getPosition());
    EXPECT_EQ(decoded.getBaseRect(), original.getBaseRect());
    EXPECT_EQ(decoded.m_rcShapeRect, FOLMakeRect(-50, -20, 100, 40));  // not archived
    EXPECT_TRUE(decoded.m_bLock);
    // The original never set this one, so an exchange of the two flip flags in the archive would
    // show.
    EXPECT_FALSE(decoded.m_iFlipH);
    EXPECT_TRUE(decoded.m_iFlipV);
    EXPECT_TRUE(decoded.m_bFlipObjectFlag);
    EXPECT_TRUE(decoded.m_bRotation);
    EXPECT_EQ(decoded.getBmpWdB4Rotation(), 120);
    EXPECT_EQ(decoded.getBmpHtB4Rotation(), 61);
    EXPECT_EQ(decoded.getPath(), original.getPath());

    // An object without effects or path comes back without them.
    TestObj plain;
    RecordMakingObj decodedPlain;
    ASSERT_TRUE(unarchiveInto(decodedPlain, archiveOf(plain)));
    // The three records that the constructor made must be gone, although the archive brings none
    // to take their place.
    EXPECT_TRUE(decodedPlain.getObjectProperties().empty());
    EXPECT_FALSE(decodedPlain.shadowData());
    EXPECT_FALSE(decodedPlain.getPath());
}

// Writes the base archive by hand with a chosen dictionary.
std::vector<uint8_t> archiveWithDictionary(const std::function<void(FOLArchiveWriter&)>& dictionary)
{
    // The order and types have to match what encodeWithCoder writes. If that layout changes, this
    // function must follow, or the reader refuses the archive for another reason than the
    // dictionary under test.
    FOLArchiveWriter w;
    for (int i = 0; i < 8; ++i)
        w.encodeFloat(1.0f);
    w.encodeBool(false);
    w.encodeBool(false);
    w.encodeBool(false);
    // The callback writes pairs of key and record between the object's start and end. No count
    // goes with them, so it can also repeat a key or leave a record out.
    w.beginObject();
    dictionary(w);
    w.endObject();
    w.encodeInt32(10);
    w.encodeInt32(10);
    w.encodeBool(false);
    w.encodeNil();
    return w.toBytes();
}

TEST_F(PaintObjTest, DamagedArchiveIsRefused)
{
    TestObj original;
    giveEveryRecord(original);
    const std::vector<uint8_t> bytes = archiveOf(original);
    // Tries each shorter length from 0 up to one byte less than the whole; the full archive is
    // left out because it is valid.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TestObj o;
        const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + cut);
        ASSERT_FALSE(unarchiveInto(o, prefix)) << "cut at " << cut;
        // A refusal must not leave the records that were read before the cut.
        ASSERT_TRUE(o.getObjectProperties().empty()) << "cut at " << cut;
        expectConsistent(o);
    }

    CShadowData shadow;
    COutLineData inner(2);
    // The lambdas refer to shadow and inner, which must live as long as this array is used.
    const std::function<void(FOLArchiveWriter&)> dictionaries[] = {
        [&](FOLArchiveWriter& w) { w.encodeInt32(9924); shadow.encodeObject(w); },                // unused key
        [&](FOLArchiveWriter& w) { w.encodeInt32(PROP_CENTER_OUTLINE); inner.encodeObject(w); },  // wrong outline
        [&](FOLArchiveWriter& w) { w.encodeInt32(PROP_ALPHA); shadow.encodeObject(w); },          // wrong class
        [&](FOLArchiveWriter& w) {
            w.encodeInt32(PROP_SHADOW); shadow.encodeObject(w);
            w.encodeInt32(PROP_SHADOW); shadow.encodeObject(w);
        },                                                                                          // repeated key
        [&](FOLArchiveWriter& w) { w.encodeInt32(PROP_SHADOW); },                                  // key without record
    };
    for (size_t i = 0; i < std::size(dictionaries); ++i) {
        TestObj o;
        EXPECT_FALSE(unarchiveInto(o, archiveWithDictionary(dictionaries[i]))) << "dictionary " << i;
        EXPECT_TRUE(o.getObjectProperties().empty());
    }
    // The counterpart to the refusals: the same hand-made layout with one proper shadow is
    // accepted, so the failures above come from the dictionaries and not from the layout.
    TestObj good;
    EXPECT_TRUE(unarchiveInto(good, archiveWithDictionary([&](FOLArchiveWriter& w) {
        w.encodeInt32(PROP_SHADOW);
        shadow.encodeObject(w);
    })));
    EXPECT_TRUE(good.shadowData());
    expectConsistent(good);
}

// An outline that never had its colour asked for has no fill pattern and archives none;
// the record after it in a pasted object must still read from its own place.
TEST_F(PaintObjTest, AnOutlineArchivedWithoutPatternLeavesTheNextRecordInPlace)
{
    // Made directly and not through an object's setter, which would have given it a solid fill.
    COutLineData outer(3);
    outer.setProperty(PROP_OUTER_OUTLINE_SIZE, 6);
    CShadowData shadow;
    shadow.setProperty(PROP_SHADOW_DEPTH, 9);
    shadow.setProperty(PROP_SHADOW_DIRECTION, 5);
    TestObj pasted;
    ASSERT_TRUE(unarchiveInto(pasted, archiveWithDictionary([&](FOLArchiveWriter& w) {
        w.encodeInt32(PROP_OUTER_OUTLINE);
        outer.encodeObject(w);
        w.encodeInt32(PROP_SHADOW);
        shadow.encodeObject(w);
    })));
    ASSERT_TRUE(pasted.outerOutlineData() && pasted.shadowData());
    // Reading must not make up a pattern. The shadow values below, both away from their defaults,
    // then show that the reader did not lose its place at the gap.
    EXPECT_FALSE(pasted.outerOutlineData()->m_pFillPattern);
    EXPECT_EQ(pasted.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE), 6);
    EXPECT_EQ(pasted.getIntPropertyValue(PROP_SHADOW_DEPTH), 9);
    EXPECT_EQ(pasted.getIntPropertyValue(PROP_SHADOW_DIRECTION), 5);
    // Its first stroke colour is its kind's default.
    EXPECT_EQ(pasted.outerOutlineData()->getPatternBrush(FOLRect{}, false), QColor::fromRgbF(0, 1, 0));
    expectConsistent(pasted);
}

TEST_F(PaintObjTest, PathComponents)
{
    TestObj o;
    EXPECT_TRUE(o.pathComponents().empty());
    o.setPath(samplePath());
    const FOLPathComponents components = o.pathComponents();
    ASSERT_EQ(std::get<std::string>(components[0]), "MoveTo");
    TestObj back;
    back.extractPathComponents(components);
    EXPECT_EQ(back.getPath(), o.getPath());

    // Tags in any case; unknown entries skipped; a tag whose coordinates are missing is skipped
    // without reading past the end.
    const FOLPathComponents loose = {std::string("moveto"), 1.0f, 2.0f, std::string("Bogus"), 7.0f,
                                     std::string("LINETO"), 3.0f, 4.0f, std::string("CurveTo"), 1.0f, 2.0f};
    // Traced: "moveto" takes 1 and 2, "Bogus" and 7 are skipped, "LINETO" takes 3 and 4, and
    // "CurveTo" finds two of its six coordinates and adds nothing. As back still held the sample
    // path, the result also shows that the old path is replaced, not extended.
    back.extractPathComponents(loose);
    QPainterPath expected;
    expected.moveTo(1, 2);
    expected.lineTo(3, 4);
    EXPECT_EQ(back.getPath(), expected);
}

TEST_F(PaintObjTest, ImageInProportion)
{
    TestObj o;
    EXPECT_FALSE(o.isImageInProportion());
    auto empty = std::make_shared<FOLMacCMBitmap>();
    o.setBmpImage(empty);
    EXPECT_FALSE(o.isImageInProportion());  // no pixels: no ratio, no division by zero

    auto bitmap = std::make_shared<FOLMacCMBitmap>();
    // A bitmap of 100 by 50 pixels, that is 2 to 1: at a width of 200 the matching height is 100.
    // The test accepts 105 and refuses 106, so a small deviation still counts as in proportion.
    ASSERT_TRUE(bitmap->createBitmapImageRep(nullptr, 100, 50, 8, 3, false, 300, 24));
    o.setBmpImage(bitmap);
    o.setPosition(FOLMakeRect(0, 0, 200, 105));
    EXPECT_TRUE(o.isImageInProportion());
    o.setPosition(FOLMakeRect(0, 0, 200, 106));
    EXPECT_FALSE(o.isImageInProportion());
    EXPECT_EQ(o.getPhotoImageSize().width, 100.0f);
}

}  // namespace
