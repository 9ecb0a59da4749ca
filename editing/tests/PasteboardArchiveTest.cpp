// The canvas's objects on the pasteboard: each kind survives the archive, and data that is
// cut, oversized, empty or of another class is refused whole.
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLArchiver.h"
#include "FOLPasteboardArchive.h"

#include <gtest/gtest.h>

namespace {

// Archives a fixed list of paint objects to bytes and reads them back, then feeds the reader
// damaged or foreign data. The list's order matters: the tests pick the shape at index 1, the text
// at 3 and the text block at 4. raw only borrows pointers, so the owning list must live until the
// archive call returns.
FOLObjectList sampleObjects()
{
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-40, 10, 300, 200));
    photo->m_strPhotoFileName = "/photos/été.jpg";
    photo->m_structImgInfo.m_nImageSize = {3000, 2000};
    photo->setProperty(PROP_SHADOW_DEPTH, 7);
    auto text = std::make_shared<CPaintText>(FOLMakeRect(5, 6, 70, 20));
    text->setTextString("Summer");
    auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(1, 2, 3, 4));
    block->setTextString("two\nlines");
    return {photo, std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 50, 40), false),
            std::make_shared<CPaintLine>(FOLMakeRect(9, 9, 100, 2)), text, block};
}

std::vector<CPaintObj*> raw(const FOLObjectList& objects)
{
    std::vector<CPaintObj*> out;
    for (const auto& o : objects)
        out.push_back(o.get());
    return out;
}

TEST(PasteboardArchive, EveryKindComesBackInSelectionOrder)
{
    const FOLObjectList objects = sampleObjects();
    const std::vector<uint8_t> bytes = FOLArchivePaintObjects(raw(objects));
    ASSERT_FALSE(bytes.empty());
    FOLObjectList back;
    std::string error;
    ASSERT_TRUE(FOLUnarchivePaintObjects(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.size(), objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(back[i]->objectKind(), objects[i]->objectKind()) << i;
        EXPECT_EQ(back[i]->getPosition(), objects[i]->getPosition()) << i;
        EXPECT_NE(back[i].get(), objects[i].get());
    }
    // These casts rest on the sample order, whose kinds the loop has just compared.
    const auto& photo = static_cast<const CPaintPhoto&>(*back[0]);
    EXPECT_EQ(photo.m_strPhotoFileName, "/photos/été.jpg");
    EXPECT_EQ(photo.getIntPropertyValue(PROP_SHADOW_DEPTH), 7);
    EXPECT_EQ(*static_cast<const CPaintText&>(*back[3]).getTextString(), "Summer");
    EXPECT_EQ(static_cast<const CPaintMultiLineText&>(*back[4]).getTextString(), "two\nlines");
}

TEST(PasteboardArchive, RefusesWhatItCannotPasteWhole)
{
    // The temporary list lives to the end of this statement, long enough for the borrowed
    // pointers.
    const std::vector<uint8_t> good = FOLArchivePaintObjects(raw(sampleObjects()));
    // Built by hand in the archive's layout: a count, then for each object its class name followed
    // by its fields. Only the class name is foreign here.
    FOLArchiveWriter otherClass;
    otherClass.encodeInt32(1);
    otherClass.beginObject();
    otherClass.encodeString("CDrawRect");
    otherClass.encodeFloat(1);
    otherClass.endObject();
    // Promises three objects but holds a bare string where the first should begin.
    FOLArchiveWriter notObjects;
    notObjects.encodeInt32(3);
    notObjects.encodeString("CPaintShape");
    const std::vector<uint8_t> empty = FOLArchiveWriter().toBytes();
    // The count alone is one over the limit, with no objects behind it.
    FOLArchiveWriter tooMany;
    tooMany.encodeInt32(int32_t(kFOLPasteBoardMaxObjects + 1));
    // One byte over the size limit, yet it begins with the valid archive, so its opening bytes are
    // no reason to refuse it.
    std::vector<uint8_t> oversized(kFOLPasteBoardMaxBytes + 1, 0);
    std::copy(good.begin(), good.end(), oversized.begin());
    // A good object followed by one of another class: nothing of it is pasted.
    FOLArchiveWriter mixed;
    mixed.encodeInt32(2);
    mixed.beginObject();
    mixed.encodeString("CPaintShape");
    sampleObjects()[1]->encodeWithCoder(mixed);
    mixed.endObject();
    // The second object names the base class, after a complete shape that could be read on its
    // own.
    mixed.beginObject();
    mixed.encodeString("CPaintObj");
    mixed.endObject();

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"cut by one", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"other class", otherClass.toBytes()},
        {"mixed", mixed.toBytes()},
        {"not objects", notObjects.toBytes()},
        {"too many", tooMany.toBytes()},
        {"empty archive", empty},
        {"no bytes", {}},
        {"oversized", oversized},
        {"not an archive", {'h', 'e', 'l', 'l', 'o'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts with five objects, so finding it empty afterwards shows that a refused
        // paste clears the list and leaves no earlier or partly read objects.
        FOLObjectList out = sampleObjects();
        std::string error;
        EXPECT_FALSE(FOLUnarchivePaintObjects(c.bytes.data(), c.bytes.size(), out, error));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
