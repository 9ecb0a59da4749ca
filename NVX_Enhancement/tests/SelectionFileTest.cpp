/*
 * Saves selection lists with saveLSOFile, then checks them from two sides: an archive reader walks
 * the bytes field by field, and loadLSOFile brings the objects back into the document. Hand-built
 * and cut-down archives go the other way, written to disk and loaded to show that a bad file
 * leaves the document as it was. The cases share the fixture's document and context, and the
 * context's mode at load time decides how loaded objects are set up.
 */
#include "support/ModelFixture.h"

#include "FOLArchiver.h"

#include <fstream>
#include <iterator>

namespace {

// Gives an empty vector when the file cannot be opened, since the stream iterator then equals the
// end iterator at once.
std::vector<uint8_t> readAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Opening truncates, so a path can be reused without old bytes trailing a shorter new file. The
// stream closes on return, which puts the bytes on disk before a load reads them.
void writeAll(const std::string& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(ModelTest, SelectionFileHoldsTheVersionAndEachRegionsFieldsInOrder)
{
    addRect(5, 6, 40, 30);
    CDrawRect* ellipse = addRect(100, 50, 20, 10, 2);
    ellipse->m_state = 7;
    const std::string file = path("a.msk");
    ASSERT_TRUE(doc->saveLSOFile(file, 1));

    FOLArchiveReader coder;
    ASSERT_TRUE(coder.readFile(file));
    // The outer object holds the version text, then a class name and a nested object per region.
    // Reading is by position, so the calls below must keep this order.
    ASSERT_TRUE(coder.beginObject());
    std::string text;
    ASSERT_TRUE(coder.decodeString(text));
    EXPECT_EQ(text, "MASK_VERSION_5");
    ASSERT_TRUE(coder.decodeString(text));
    EXPECT_EQ(text, "CDrawRect");
    ASSERT_TRUE(coder.beginObject());
    float f[4];
    for (float& v : f)
        ASSERT_TRUE(coder.decodeFloat(v));
    EXPECT_EQ(f[0], 5);
    EXPECT_EQ(f[1], 6);
    EXPECT_EQ(f[2], 30); // height before width
    EXPECT_EQ(f[3], 40);
    int32_t i[6];
    for (int32_t& v : i)
        ASSERT_TRUE(coder.decodeInt32(v));
    EXPECT_EQ(i[0], 0); // state
    EXPECT_EQ(i[1], 0); // transparency
    EXPECT_EQ(i[2], 0); // page
    EXPECT_EQ(i[3], 0); // rotate angle
    EXPECT_EQ(i[4], 0); // print flag
    EXPECT_EQ(i[5], 0); // shape
    // Tests the end of the open inner object, not of the file: the second region's name is still
    // read after endObject.
    EXPECT_TRUE(coder.atEnd());
    ASSERT_TRUE(coder.endObject());
    ASSERT_TRUE(coder.decodeString(text));
    EXPECT_EQ(text, "CDrawRect");

    // Loaded back, after what is there, in the cut-out mode: unlocked, correction off.
    context.mode = kModeLasso;
    ASSERT_TRUE(doc->loadLSOFile(file));
    // Two objects were there and two are appended, so the ellipse's copy is at index 3.
    ASSERT_EQ(doc->objectCount(), 4u);
    const auto* loaded = static_cast<const CDrawRect*>(doc->objectAtIndex(3));
    EXPECT_EQ(loaded->m_position, FOLMakeRect(100, 50, 20, 10));
    EXPECT_EQ(loaded->m_nShape, 2);
    EXPECT_EQ(loaded->m_state, 7);
    EXPECT_EQ(loaded->m_blColorCorrection, 0);
    EXPECT_FALSE(loaded->m_blLock);
    EXPECT_EQ(loaded->m_pDocument, doc.get());
    // Two objects came in but the context has one entry: it is told once per load, not once per
    // object.
    EXPECT_EQ(context.loadedInMode, std::vector<int>{kModeLasso});
}

TEST_F(ModelTest, SelectionFilesOfEmptyAndBackgroundOnlyLists)
{
    const std::string none = path("none.lso");
    ASSERT_TRUE(doc->saveLSOFile(none, 2));
    // Saving an empty list succeeds without creating a file, so callers cannot take true to mean
    // that the file exists.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(none)));

    CDrawRect* background = addRect(0, 0, 400, 300);
    // The background is left out of the save, yet the list is not empty, so a file with the
    // version text and no regions is written.
    background->m_bIsBg = 1;
    const std::string only = path("only.lso");
    ASSERT_TRUE(doc->saveLSOFile(only, 2));
    std::vector<std::unique_ptr<CDrawObj>> objects;
    std::string version;
    ASSERT_TRUE(FOLMacEnhancementDocument::decodeSelection(readAll(only), objects, &version, nullptr));
    EXPECT_EQ(version, "LASSO_VERSION_5");
    EXPECT_TRUE(objects.empty());
    ASSERT_TRUE(doc->loadLSOFile(only));
    EXPECT_EQ(doc->objectCount(), 1u);
}

TEST_F(ModelTest, LoadingTwiceAddsTwiceWithCorrectionOnInTheCorrectionMode)
{
    addRect(5, 6, 40, 30);
    const std::string file = path("twice.lso");
    ASSERT_TRUE(doc->saveLSOFile(file, 2));
    // Starts from zero objects, so the count of 2 below comes from the two loads alone; equal
    // regions are not merged.
    doc->removeAllObj();
    context.mode = kModeColorCorrect;
    ASSERT_TRUE(doc->loadLSOFile(file));
    ASSERT_TRUE(doc->loadLSOFile(file));
    ASSERT_EQ(doc->objectCount(), 2u);
    for (const auto& object : doc->getObjects()) {
        EXPECT_EQ(object->m_position, FOLMakeRect(5, 6, 40, 30));
        // Correction is not among the ten stored fields. It follows the mode at load time: 1 here,
        // 0 in the cut-out mode.
        EXPECT_EQ(static_cast<const CDrawRect*>(object.get())->m_blColorCorrection, 1);
    }
}

// Builds a selection archive the way a damaged or hostile file might look.
std::vector<uint8_t> selectionWith(const std::function<void(FOLArchiveWriter&)>& body)
{
    // The body runs while the outer object is open, so what it writes lands right after the
    // version text.
    FOLArchiveWriter coder;
    coder.beginObject();
    coder.encodeString("MASK_VERSION_5");
    body(coder);
    coder.endObject();
    return coder.toBytes();
}

// A complete region entry: name, four floats, six integers. By the stored order the floats mean x
// 1, y 2, height 3, width 4. The damaged cases below each break one part of this shape.
void goodRect(FOLArchiveWriter& c)
{
    c.encodeString("CDrawRect");
    c.beginObject();
    for (float v : {1.f, 2.f, 3.f, 4.f})
        c.encodeFloat(v);
    for (int v : {0, 0, 0, 0, 0, 0})
        c.encodeInt32(v);
    c.endObject();
}

TEST_F(ModelTest, DamagedSelectionFilesAddNothing)
{
    // This one object is the baseline: a count still at 1 after a failed load shows that nothing
    // was added.
    addRect(5, 6, 40, 30);
    const std::string good = path("good.msk");
    ASSERT_TRUE(doc->saveLSOFile(good, 1));
    const std::vector<uint8_t> bytes = readAll(good);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Cuts to nothing, to 3 bytes, to half, and to one byte short of the whole file.
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1})
        cases.push_back({"truncated", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut))});
    // A good region comes first, so the load must also drop what it had already decoded when it
    // meets the unknown name.
    cases.push_back({"unknown class", selectionWith([](FOLArchiveWriter& c) {
                         goodRect(c);
                         c.encodeString("CDrawBezier");
                         c.beginObject();
                         c.endObject();
                     })});
    cases.push_back({"a field missing", selectionWith([](FOLArchiveWriter& c) {
                         c.encodeString("CDrawRect");
                         c.beginObject();
                         c.encodeFloat(1);
                         c.endObject();
                     })});
    // Ten fields, the right number, but the first four are integers where floats belong.
    cases.push_back({"a field of the wrong type", selectionWith([](FOLArchiveWriter& c) {
                         c.encodeString("CDrawRect");
                         c.beginObject();
                         for (int v = 0; v < 10; ++v)
                             c.encodeInt32(v);
                         c.endObject();
                     })});
    // The sixth integer is the shape; the other fields are as in a good region.
    cases.push_back({"a shape out of range", selectionWith([](FOLArchiveWriter& c) {
                         c.encodeString("CDrawRect");
                         c.beginObject();
                         for (float v : {1.f, 2.f, 3.f, 4.f})
                             c.encodeFloat(v);
                         for (int v : {0, 0, 0, 0, 0, 99})
                             c.encodeInt32(v);
                         c.endObject();
                     })});
    cases.push_back({"a position no image has", selectionWith([](FOLArchiveWriter& c) {
                         c.encodeString("CDrawRect");
                         c.beginObject();
                         for (float v : {std::nanf(""), 2.f, 3.f, 4.f})
                             c.encodeFloat(v);
                         for (int v : {0, 0, 0, 0, 0, 0})
                             c.encodeInt32(v);
                         c.endObject();
                     })});
    // The first text in the object is the class name, standing where the version is expected.
    cases.push_back({"no version text", [] {
                         FOLArchiveWriter c;
                         c.beginObject();
                         goodRect(c);
                         c.endObject();
                         return c.toBytes();
                     }()});
    // The version text stands at the top level, with no enclosing object to open.
    cases.push_back({"no list", [] {
                         FOLArchiveWriter c;
                         c.encodeString("MASK_VERSION_5");
                         return c.toBytes();
                     }()});

    for (const Case& c : cases) {
        const std::string file = path("damaged.msk");
        writeAll(file, c.bytes);
        std::string error;
        EXPECT_FALSE(doc->loadLSOFile(file, &error)) << c.what;
        // The message must name the file that failed.
        EXPECT_NE(error.find(file), std::string::npos) << c.what;
        EXPECT_EQ(doc->objectCount(), 1u) << c.what;
    }
    EXPECT_FALSE(doc->loadLSOFile(path("missing.msk")));
    EXPECT_EQ(doc->objectCount(), 1u);
    // Failed loads must not reach the context either, so its list of loads stays empty.
    EXPECT_TRUE(context.loadedInMode.empty());
}

} // namespace
