// A session on the demo album's first page through the mouse and keys: crop mode entered,
// cancelled with Escape, entered again, the crop rectangle dragged and applied with Return;
// two photos swapped; the crop reset; the rotation reset. Undo to the start gives the page
// as it was opened, field by field.
#include "CPaintPhoto.h"
#include "CDrawTool.h"
#include "PaintPropertyId.h"
#include "support/CanvasFixture.h"

#include <QDir>
#include <QTest>

namespace {

// What the page's objects are, field by field.
struct ObjectState {
    FOLRect position, base, window;
    bool lock = false, rotation = false;
    int angle = 0;
    std::string mask, frame;
    // Photos only.
    std::string file;
    int shape = 0, kind = 0, turnBeforeCrop = 0;
    FOLRect backup, baseBeforeCrop, rectBeforeCrop;
    FOLSize pictureSize;

    static ObjectState of(const CPaintObj& o)
    {
        ObjectState s;
        s.position = o.m_rcPosition;
        s.base = o.m_rcBaseRect;
        s.window = o.m_rcShapeRect;
        s.lock = o.m_bLock;
        s.rotation = o.m_bRotation;
        s.angle = o.getIntPropertyValue(PROP_ROTATION_ANGLE);
        s.mask = o.getStringPropertyValue(PROP_ALPHA_MASK_FILE);
        s.frame = o.getStringPropertyValue(PROP_FRAME_FILE);
        if (const auto* p = dynamic_cast<const CPaintPhoto*>(&o)) {
            s.file = p->getPhotoFileName();
            s.shape = p->m_iShape;
            s.kind = p->m_nPaintImg;
            s.turnBeforeCrop = p->m_iRotateAngelB4Crop;
            s.backup = p->m_rcBackupBaseRect;
            s.baseBeforeCrop = p->m_rcBaseRectB4Crop;
            s.rectBeforeCrop = p->m_rcRectB4Crop;
            s.pictureSize = p->m_structImgInfo.m_nImageSize;
        }
        return s;
    }
    bool operator==(const ObjectState& o) const
    {
        return position == o.position && base == o.base && window == o.window && lock == o.lock &&
               rotation == o.rotation && angle == o.angle && mask == o.mask && frame == o.frame && file == o.file &&
               shape == o.shape && kind == o.kind && turnBeforeCrop == o.turnBeforeCrop && backup == o.backup &&
               baseBeforeCrop == o.baseBeforeCrop && rectBeforeCrop == o.rectBeforeCrop && pictureSize == o.pictureSize;
    }
};

class CanvasEditSession : public Canvas {
protected:
    std::vector<std::pair<const CPaintObj*, ObjectState>> state() const
    {
        std::vector<std::pair<const CPaintObj*, ObjectState>> s;
        for (const auto& o : objects())
            s.emplace_back(o.get(), ObjectState::of(*o));
        return s;
    }
    QPoint at(const FOLPoint& p) const { return view().pageTransform().map(QPointF(p.x, p.y)).toPoint(); }
    static FOLPoint centreOf(const FOLRect& r)
    {
        return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
    }
    void click(const FOLPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mouseClick(&view(), Qt::LeftButton, m, at(p));
    }
    void dragBy(const FOLPoint& from, float dx, float dy)
    {
        QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, at(from));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&view(), at({from.x + dx * step / 4, from.y + dy * step / 4}));
        QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, at({from.x + dx, from.y + dy}));
    }
};

TEST_F(CanvasEditSession, CropSwapResetsUndoToTheOpenedPage)
{
    FOLDrawView& v = view();
    v.onActivateView(true);
    CDrawTool::setDrawShape(kShapeSelect);
    std::vector<CPaintPhoto*> photos;
    for (const auto& o : objects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && p->m_nPaintImg == 0 && !p->m_bSetAsBG)
            photos.push_back(p);
    ASSERT_GE(photos.size(), 2u) << "the demo page has two photos";
    CPaintPhoto* a = photos[0];
    CPaintPhoto* b = photos[1];
    const auto opened = state();
    const std::string fileA = a->getPhotoFileName(), fileB = b->getPhotoFileName();

    // Crop mode from a click on the photo; Escape gives everything back.
    click(centreOf(a->m_rcPosition));
    ASSERT_EQ(v.lastSelectedObject(), a);
    ASSERT_TRUE(v.onUpdateCrop());
    v.onCrop();
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    QTest::keyClick(&v, Qt::Key_Escape);
    EXPECT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_TRUE(state() == opened);
    EXPECT_FALSE(v.canUndoStep());

    // Again; the crop rectangle is taken and dragged, the crop rectangle shrunk to the
    // photo's left half first; Return applies.
    v.select(a, false);
    v.onCrop();
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeCrop);
    CPaintShape* crop = page()->m_CropRect.get();
    const FOLRect frame = crop->m_rcPosition;
    crop->m_rcPosition.size.width = frame.size.width / 2;
    crop->m_rcBaseRect = crop->m_rcPosition;
    v.onSelectCropInCrop();
    dragBy(centreOf(crop->m_rcPosition), frame.size.width / 4, 0);
    QDir().mkpath("grabs");
    v.grab().save("grabs/crop-mode.png");
    EXPECT_NEAR(crop->m_rcPosition.origin.x, frame.origin.x + frame.size.width / 4, 4)
        << frame.origin.x << " " << frame.origin.y << " " << frame.size.width << " " << frame.size.height << " zoom "
        << v.zoomScale();
    QTest::keyClick(&v, Qt::Key_Return);
    ASSERT_EQ(page()->getEditMode(), FOLDocument::kEditModeNormal);
    EXPECT_NEAR(a->m_rcPosition.size.width, frame.size.width / 2, 1);
    EXPECT_EQ(a->m_iShape, 1);
    v.grab().save("grabs/crop-applied.png");

    // The two photos exchange their pictures.
    click(centreOf(a->m_rcPosition));
    click(centreOf(b->m_rcPosition), Qt::ShiftModifier);
    ASSERT_EQ(v.selection().size(), 2u);
    ASSERT_TRUE(v.onUpdateEditSwapPhotos());
    v.onEditSwapPhotos();
    EXPECT_EQ(a->getPhotoFileName(), fileB);
    EXPECT_EQ(b->getPhotoFileName(), fileA);

    // The crop reset on the first, the rotation reset on both.
    click(centreOf(a->m_rcPosition));
    ASSERT_TRUE(v.onUpdateResetCrop());
    v.onResetCrop();
    EXPECT_EQ(a->m_iShape, 0);
    click(centreOf(b->m_rcPosition), Qt::ShiftModifier);
    v.onCropResetRotation();
    EXPECT_TRUE(a->m_bRotation && b->m_bRotation);

    // Undo to the start: the page as it was opened.
    int steps = 0;
    for (; v.canUndoStep(); ++steps)
        v.onEditUndo();
    EXPECT_EQ(steps, 6);
    const auto back = state();
    ASSERT_EQ(back.size(), opened.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].first, opened[i].first) << i;
        EXPECT_TRUE(back[i].second == opened[i].second) << "object " << i;
    }
}

} // namespace
