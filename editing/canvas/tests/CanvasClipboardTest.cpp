// The canvas's clipboard and property commands on the demo album: paste cascade, paste on
// another page and at a right click, refused pasteboard data, and copied properties.
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLPasteboardArchive.h"
#include "PaintPropertyId.h"
#include "support/CanvasFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

// Adds shapes, counts undo steps and forges pasteboard content for the tests below. The clipboard
// and the copied property source are shared by the whole process, so SetUp empties both; otherwise
// one test's copy would enable paste in the next.
class CanvasClipboard : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        QGuiApplication::clipboard()->clear();
        FOLDrawView::clearPropertySource();
    }

    // The shape leaves no undo step behind, which lets the tests count only the steps of the
    // commands they run.
    std::shared_ptr<CPaintShape> addShape(FOLDocument& doc, float x, float y, float w = 40, float h = 30)
    {
        auto shape = std::make_shared<CPaintShape>(FOLMakeRect(x, y, w, h), false);
        doc.Add(shape, false);
        return shape;
    }
    // Counts by undoing until nothing is left, so it wipes out the work it measures and belongs at
    // the end of a test.
    int undoDepth(FOLDrawView& v) const
    {
        int n = 0;
        while (v.canUndoStep()) {
            v.onEditUndo();
            ++n;
        }
        return n;
    }
    static FOLDrawView& viewOf(FOLDocument& doc) { return *static_cast<FOLDrawView*>(doc.drawView()); }
    // Puts raw bytes under the canvas's own type, so that a test can offer content no copy would
    // produce. The clipboard takes ownership of the data object.
    static void putOnPasteboard(const QByteArray& bytes)
    {
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kFOLPasteBoardMimeType), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

TEST_F(CanvasClipboard, PastesCascadeOnThePageOfTheCopyOneUndoStepEach)
{
    FOLDrawView& v = view();
    auto shape = addShape(*page(), 10, 20);
    const size_t before = objects().size();
    v.select(shape.get(), false);
    // The clipboard was emptied in SetUp, so paste must stay disabled until the copy.
    EXPECT_FALSE(v.onUpdateEditPaste());
    v.onEditCopy();
    EXPECT_TRUE(v.onUpdateEditPaste());
    for (int i = 1; i <= 3; ++i) {
        v.onEditPaste();
        ASSERT_EQ(objects().size(), before + size_t(i));
        const FOLRect r = objects().back()->getPosition();
        // The offset grows with the number of pastes since the copy: from (10, 20) the objects
        // land on (60, 70), (110, 120) and (160, 170).
        EXPECT_EQ(r, FOLMakeRect(10 + 50.0f * float(i), 20 + 50.0f * float(i), 40, 30)) << i;
        ASSERT_EQ(v.selection().size(), 1u);
        EXPECT_EQ(v.selection().front(), objects().back().get());
    }
    // The original is untouched; each paste goes with one undo.
    EXPECT_EQ(shape->getPosition(), FOLMakeRect(10, 20, 40, 30));
    for (int i = 2; i >= 0; --i) {
        v.onEditUndo();
        EXPECT_EQ(objects().size(), before + size_t(i));
    }
    // Three undos use up the history, which shows that a paste records a single step and addShape
    // none.
    EXPECT_FALSE(v.canUndoStep());
}

TEST_F(CanvasClipboard, PasteOnAnotherPageKeepsThePlaceThenCascades)
{
    FOLDocument* first = page();
    auto shape = addShape(*first, -70, 15);
    viewOf(*first).select(shape.get(), false);
    viewOf(*first).onEditCopy();
    m_controller->openPage(1);
    FOLDocument* second = page();
    ASSERT_NE(second, first);
    // Fetched after openPage, because the view must belong to the page now open.
    FOLDrawView& v = viewOf(*second);
    v.onEditPaste();
    EXPECT_EQ(second->getObjects().back()->getPosition(), FOLMakeRect(-70, 15, 40, 30));
    v.onEditPaste();
    // The first paste here kept (-70, 15), so the cascade starts with the second one, 50 further
    // each way.
    EXPECT_EQ(second->getObjects().back()->getPosition(), FOLMakeRect(-20, 65, 40, 30));
    // Cut and paste on one page: the object comes back offset by (50, 50).
    CPaintObj* last = second->getObjects().back().get();
    const size_t count = second->getObjects().size();
    // The cut takes the object at (-20, 65), and its paste is expected at (30, 115).
    v.select(last, false);
    v.onEditCut();
    EXPECT_EQ(second->getObjects().size(), count - 1);
    v.onEditPaste();
    EXPECT_EQ(second->getObjects().back()->getPosition(), FOLMakeRect(30, 115, 40, 30));
    // Comes last because counting undoes all four commands.
    EXPECT_EQ(undoDepth(v), 4);  // paste, paste, cut, paste
}

TEST_F(CanvasClipboard, RightClickPastePutsTheGroupAtTheClick)
{
    FOLDrawView& v = view();
    auto a = addShape(*page(), 0, 0, 20, 10);
    auto b = addShape(*page(), 30, 0, 20, 10);
    v.select(a.get(), false);
    v.onEditCopy();
    v.m_PtRightClkPastePoint = {-200.6f, 120.3f};
    v.onRightClickPaste();
    // The click is cut to whole pixels towards zero: -200.6 becomes -200 and 120.3 becomes 120.
    EXPECT_EQ(objects().back()->getPosition(), FOLMakeRect(-200, 120, 20, 10));
    v.select(a.get(), false);
    v.select(b.get(), true);
    v.onEditCopy();
    const size_t before = objects().size();
    v.m_PtRightClkPastePoint = {100, 50};
    v.onRightClickPaste();
    ASSERT_EQ(objects().size(), before + 2);
    // The two shapes span x from 0 to 50. That union's corner goes to the click at (100, 50), so
    // the second shape keeps its distance of 30 and lands on x = 130.
    EXPECT_EQ(objects()[before]->getPosition(), FOLMakeRect(100, 50, 20, 10));
    EXPECT_EQ(objects()[before + 1]->getPosition(), FOLMakeRect(130, 50, 20, 10));
    // The right-click paste is one undo step too.
    v.onEditUndo();
    EXPECT_EQ(objects().size(), before);
}

TEST_F(CanvasClipboard, PasteboardDataThatYieldsNothingAddsNothing)
{
    FOLDrawView& v = view();
    auto shape = addShape(*page(), 0, 0);
    v.select(shape.get(), false);
    v.onEditCopy();
    const QByteArray good = QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(kFOLPasteBoardMimeType));
    // Without this check an empty copy would make the truncated case below the same as the empty
    // one.
    ASSERT_FALSE(good.isEmpty());
    // Four kinds of refused content: an archive cut in half, a few bytes only, nothing at all, and
    // one byte more than the size limit.
    const QByteArray cases[] = {good.left(good.size() / 2), QByteArray("FOLA"), QByteArray(),
                                QByteArray(int(kFOLPasteBoardMaxBytes) + 1, 'x')};
    const size_t before = objects().size();
    for (const QByteArray& bytes : cases) {
        putOnPasteboard(bytes);
        EXPECT_TRUE(v.onUpdateEditPaste());  // the type is offered; its content is refused
        v.onEditPaste();
        v.onRightClickPaste();
        EXPECT_EQ(objects().size(), before);
        EXPECT_FALSE(v.canUndoStep());
        // A refused paste must also leave the selection alone, so the copied shape is still
        // selected.
        EXPECT_EQ(v.selection().size(), 1u);
    }
}

TEST_F(CanvasClipboard, PropertiesAreCopiedPastedAndClearedOneUndoStepPerObject)
{
    FOLDrawView& v = view();
    CPaintPhoto* source = nullptr;
    for (const auto& object : objects()) {
        auto* photo = dynamic_cast<CPaintPhoto*>(object.get());
        // Takes the first photo of the demo page that carries a mask; the test needs one to have
        // something to copy.
        if (!source && photo && !photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty())
            source = photo;
    }
    ASSERT_TRUE(source);
    std::vector<CPaintPhoto*> photos;
    for (int i = 0; i < 3; ++i) {
        auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(float(i) * 70, 0, 60, 40));
        page()->Add(photo, false);
        // The raw pointers stay valid because the page shares ownership of the photos.
        photos.push_back(photo.get());
    }
    source->setProperty(PROP_FRAME_FILE, std::string("/frames/border.png"));

    // Copy Properties needs exactly one object that carries properties, not a line or text.
    v.select(source, false);
    EXPECT_TRUE(v.onUpdateCopyProperties());
    // Extends the selection to two objects, which disables copying properties.
    v.select(photos[0], true);
    EXPECT_FALSE(v.onUpdateCopyProperties());
    for (const auto& object : objects()) {
        if (object->objectKind() == PaintObjectKind::Line || object->objectKind() == PaintObjectKind::Text) {
            v.select(object.get(), false);
            EXPECT_FALSE(v.onUpdateCopyProperties());
            EXPECT_FALSE(v.onUpdatePasteProperties());
        }
    }
    v.select(nullptr, false);
    EXPECT_TRUE(v.onUpdatePasteProperties());  // nothing selected: only redraws
    v.select(source, false);
    EXPECT_FALSE(v.onUpdatePasteProperties());  // no property source yet
    v.onCopyProperties();
    ASSERT_TRUE(FOLDrawView::propertySource());

    // The first photo replaces the selection and the others extend it, so all three end up
    // selected.
    for (CPaintPhoto* photo : photos)
        v.select(photo, photo != photos.front());
    EXPECT_TRUE(v.onUpdatePasteProperties());
    v.onPasteProperties();
    for (CPaintPhoto* photo : photos) {
        EXPECT_EQ(photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), source->getStringPropertyValue(PROP_ALPHA_MASK_FILE));
        EXPECT_EQ(photo->getStringPropertyValue(PROP_FRAME_FILE), "/frames/border.png");
    }
    // Three photos, three undo steps, the last pasted undone first.
    v.onEditUndo();
    // photos[0] loses its border first while photos[1] still has one, so photos[0] was pasted
    // after it although it was selected earlier.
    EXPECT_TRUE(photos[0]->getStringPropertyValue(PROP_FRAME_FILE).empty());
    EXPECT_FALSE(photos[1]->getStringPropertyValue(PROP_FRAME_FILE).empty());
    v.onEditUndo();
    v.onEditUndo();
    for (CPaintPhoto* photo : photos)
        EXPECT_TRUE(photo->getStringPropertyValue(PROP_FRAME_FILE).empty());

    // Clear Properties answered No changes nothing; Yes resets the rotation and drops mask
    // and border.
    source->setProperty(PROP_ROTATION_ANGLE, 12);
    source->m_bRotation = true;
    v.select(source, false);
    EXPECT_TRUE(v.onUpdateClearProperties());
    // The answerer returns the index of the chosen button: 1 stands for No here, and 0 below for
    // Yes.
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
    v.onClearProperties();
    EXPECT_EQ(source->getIntPropertyValue(PROP_ROTATION_ANGLE), 12);
    QStringList asked;
    // Records the question and its buttons, so the test can tell that the user was really asked.
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList& buttons) {
        asked << text << buttons;
        return 0;
    });
    v.onClearProperties();
    EXPECT_TRUE(asked.contains(QStringLiteral("Yes")));
    EXPECT_EQ(source->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
    EXPECT_TRUE(source->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty());
    EXPECT_TRUE(source->getStringPropertyValue(PROP_FRAME_FILE).empty());
    // With rotation, mask and border gone, the command has nothing left to clear and is disabled.
    EXPECT_FALSE(v.onUpdateClearProperties());
    // One undo brings back both the angle and the mask, so clearing an object is a single step
    // however many properties it resets.
    v.onEditUndo();
    EXPECT_EQ(source->getIntPropertyValue(PROP_ROTATION_ANGLE), 12);
    EXPECT_FALSE(source->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty());
}

} // namespace
