// Thumbnails dropped on a page of the demo album from stand-in lists.
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLDragSources.h"
#include "FOLMainWindows.h"
#include "PaintPropertyId.h"
#include "support/CanvasFixture.h"
#include "support/PagePictures.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>

namespace {

struct StandInList : FOLThumbListRole {
    QObject matrix;
    QStringList items;
    // -1 stands for "not called": item 0 is a real item, so 0 could not tell a recorded call from
    // none.
    int appended = -1;
    FOLPoint appendedAt{};
    int textureItem = -1, textureSide = 9;
    // The address of this object identifies the list: a drag that names it is accepted on
    // entering, one that names an unregistered QObject is not.
    const QObject* thumbnailMatrix() const override { return &matrix; }
    // QStringList::value gives an empty string for an index outside the list instead of failing.
    QString getItemText(int index) const override { return items.value(index); }
    void appendPageFromItem(int index, const FOLPoint& at) override
    {
        appended = index;
        appendedAt = at;
    }
    void applyTextureItem(int index, int side) override
    {
        textureItem = index;
        textureSide = side;
    }
};

class CanvasDrop : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        m_windows = std::make_unique<FOLMainWindows>(*m_controller);
        m_controller->setWindows(m_windows.get());
        // The roles receive pointers to members of this fixture, which outlive m_windows because
        // TearDown destroys that first.
        for (auto [source, list] : {std::pair{FOLDragSource::SmallGallery, &m_gallery},
                                    std::pair{FOLDragSource::Favourites, &m_favourites},
                                    std::pair{FOLDragSource::SmallTemplate, &m_templates}})
            m_windows->roles().setDragSource(source, list);
        // Item 0 is a readable picture, item 1 names a file that is not written here, and item 2
        // serves as the mask. The tests pick them by these positions.
        m_gallery.items = {picture("g0.png", 300, 200), m_dir.path() + "/gone.png", picture("mask.png", 40, 40)};
        m_favourites.items = {picture("f0.png", 200, 300)};
        m_templates.items = {"Template.xtp"};
        // A page of our own: a photo with a shape over its left part, clip-art beside it.
        page()->getObjects().clear();
        // The last argument is the kind, 0 for a photo and 1 for clip-art. The photo covers x 0 to
        // 200 and y 0 to 100, so (100, 50) hits it clear of the shape, (20, 20) hits the shape
        // with the photo behind it, and (275, 25) hits only the clip-art.
        m_photo = addPhoto(FOLMakeRect(0, 0, 200, 100), picture("p.png", 20, 10), 0);
        m_clip = addPhoto(FOLMakeRect(250, 0, 50, 50), picture("c.png", 10, 10), 1);
        auto shape = std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 40, 40), false);
        page()->Add(shape, false);
        // The page's list keeps the object alive once the local pointer is gone; m_shape only lets
        // a test move it.
        m_shape = shape.get();
        view().select(nullptr, false);
    }
    void TearDown() override
    {
        // The controller must let go of the windows before they are destroyed, or it would keep a
        // dangling pointer during the base class's TearDown.
        m_controller->setWindows(nullptr);
        m_windows.reset();
        Canvas::TearDown();
    }
    QString picture(const QString& name, int w, int h) { return writePicture(m_dir.path(), name, w, h); }
    CPaintPhoto* addPhoto(const FOLRect& frame, const QString& file, int kind)
    {
        return addPhotoObject(*page(), frame, file, kind);
    }

    std::unique_ptr<FOLMainWindows> m_windows;
    StandInList m_gallery, m_favourites, m_templates;
    CPaintPhoto* m_photo = nullptr;
    CPaintPhoto* m_clip = nullptr;
    CPaintShape* m_shape = nullptr;
};

TEST_F(CanvasDrop, WhatLiesUnderThePointerDecides)
{
    const std::string g0 = m_gallery.items[0].toStdString(), f0 = m_favourites.items[0].toStdString();
    const std::string photoFile = m_photo->getPhotoFileName();
    struct Case {
        const char* what;
        FOLDragSource source;
        int library, item;
        FOLPoint point;
        bool command;
        bool placesNew;  // a new photo at the point, else the photo takes the picture
    } cases[] = {
        {"photo on clip-art places a new photo", FOLDragSource::SmallGallery, 0, 0, {275, 25}, false, true},
        {"with the command key always a new one", FOLDragSource::SmallGallery, 0, 0, {100, 50}, true, true},
        {"on an empty part of the page", FOLDragSource::SmallGallery, 0, 0, {-200, -150}, false, true},
        {"photo on a photo replaces its picture", FOLDragSource::SmallGallery, 0, 0, {100, 50}, false, false},
        {"favourite on clip-art places a new photo", FOLDragSource::Favourites, 0, 0, {275, 25}, false, true},
        {"favourite on a photo replaces it", FOLDragSource::Favourites, 0, 0, {100, 50}, false, false},
    };
    for (const Case& c : cases) {
        m_controller->m_GalleryMode = c.library;
        // Puts the photo's own picture back, so that a name left by an earlier case cannot satisfy
        // the check for a replaced one.
        m_photo->setPhotoFileName(photoFile);
        const size_t before = objects().size();
        EXPECT_TRUE(view().draggingUpdated(c.source, c.point)) << c.what;
        view().onDropImage(c.source, c.item, c.point, c.command);
        const std::string& dropped = c.source == FOLDragSource::Favourites ? f0 : g0;
        if (c.placesNew) {
            ASSERT_EQ(objects().size(), before + 1) << c.what;
            // A new object is expected at the end of the list. The checks here are ASSERTs because
            // the pointer is used right after them.
            auto* added = dynamic_cast<CPaintPhoto*>(objects().back().get());
            ASSERT_NE(added, nullptr) << c.what;
            EXPECT_EQ(added->getPhotoFileName(), dropped) << c.what;
            EXPECT_EQ(added->m_nPaintImg, 0) << c.what;
            EXPECT_EQ(m_clip->getPhotoFileName(), (m_dir.path() + "/c.png").toStdString()) << c.what;
            // The next cases need the same layout. The first case leaves a photo at (275, 25), and
            // the later favourite dropped there would hit that photo instead of the clip-art.
            page()->Remove(added);
        } else {
            EXPECT_EQ(objects().size(), before) << c.what;
            EXPECT_EQ(m_photo->getPhotoFileName(), dropped) << c.what;
            // draggingUpdated set this mark on the photo; the drop has to clear it.
            EXPECT_FALSE(m_photo->m_bDragOnPhoto) << c.what;
        }
        EXPECT_TRUE(view().canUndoStep()) << c.what;
    }
}

// A photo dragged over the shape that lies on a photo is taken: the drop gives the photo
// behind the picture; over the shape alone it is refused.
TEST_F(CanvasDrop, APhotoDraggedOverAShapeOnAPhotoGoesToThePhotoBehind)
{
    m_controller->m_GalleryMode = 0;
    ASSERT_TRUE(view().draggingUpdated(FOLDragSource::SmallGallery, {20, 20}));
    EXPECT_TRUE(m_photo->m_bDragOnPhoto);
    const size_t before = objects().size();
    view().onDropImage(FOLDragSource::SmallGallery, 0, {20, 20}, false);
    EXPECT_EQ(objects().size(), before);
    EXPECT_EQ(m_photo->getPhotoFileName(), m_gallery.items[0].toStdString());
    // The shape now covers x -300 to -260 and y -200 to -160, away from the photo, so its centre
    // (-280, -180) has no photo behind it.
    m_shape->m_rcPosition = FOLMakeRect(-300, -200, 40, 40);
    EXPECT_FALSE(view().draggingUpdated(FOLDragSource::SmallGallery, {-280, -180}));
}

// The steps share one page and one undo history, so their order matters: the mask is the only
// recorded step, and undoing it must leave the history empty before the unreadable pictures are
// tried.
TEST_F(CanvasDrop, MasksBordersTemplatesTexturesAndRefusals)
{
    // A mask dragged over the shape is taken, for the photo behind it, which shows it.
    m_controller->m_GalleryMode = 3;
    EXPECT_TRUE(view().draggingUpdated(FOLDragSource::SmallGallery, {20, 20}));
    EXPECT_TRUE(m_photo->m_bDragOnPhoto);
    view().onDropImage(FOLDragSource::SmallGallery, 2, {20, 20}, false);
    EXPECT_EQ(m_photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), m_gallery.items[2].toStdString());
    // The drop selects the photo that took the mask, not the shape under the pointer.
    EXPECT_EQ(view().selection().back(), m_photo);
    // A border on clip-art finds nothing behind it there: refused while dragged.
    m_controller->m_GalleryMode = 2;
    EXPECT_FALSE(view().draggingUpdated(FOLDragSource::SmallGallery, {290, 45}));
    // The drop is sent although the drag was refused, to show that onDropImage itself leaves the
    // clip-art alone.
    view().onDropImage(FOLDragSource::SmallGallery, 2, {290, 45}, false);
    EXPECT_EQ(m_clip->getStringPropertyValue(PROP_FRAME_FILE), "");
    // A single undo removes the mask and empties the history, which also proves that the refused
    // border recorded no step.
    view().onEditUndo();
    EXPECT_EQ(m_photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), "");
    EXPECT_FALSE(view().canUndoStep());

    // A picture that cannot be read: nothing changes, nothing is recorded.
    const std::string before = m_photo->getPhotoFileName();
    // Mode 0 would replace the picture and mode 3 would set the mask; both have to read the file
    // first.
    for (int library : {0, 3}) {
        m_controller->m_GalleryMode = library;
        view().onDropImage(FOLDragSource::SmallGallery, 1, {100, 50}, false);
    }
    EXPECT_EQ(m_photo->getPhotoFileName(), before);
    EXPECT_EQ(m_photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE), "");
    EXPECT_FALSE(view().canUndoStep());

    // A template appends a page; a texture goes to the gallery; the page list is refused.
    view().onDropImage(FOLDragSource::SmallTemplate, 0, {-70, 12}, false);
    EXPECT_EQ(m_templates.appended, 0);
    EXPECT_EQ(m_templates.appendedAt, (FOLPoint{-70, 12})) << "the list is told where it landed";
    // Back to "not called", so that a call for the drop far outside the page would show.
    m_templates.appended = -1;
    view().onDropImage(FOLDragSource::SmallTemplate, 0, {1e6f, 1e6f}, false);
    EXPECT_EQ(m_templates.appended, -1) << "dropped beside the page";
    m_controller->m_GalleryMode = 4;
    view().onDropImage(FOLDragSource::SmallGallery, 2, {0, 0}, false);
    EXPECT_EQ(m_gallery.textureItem, 2);
    EXPECT_FALSE(view().draggingUpdated(FOLDragSource::PageList, {0, 0}));

    // Entering: only "Cover" drags of the program's own lists.
    QMimeData text;
    text.setText("a.jpg");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event's answer can be read on the next line.
    // The event does not own its mime data, which must outlive it.
    QCoreApplication::sendEvent(&view(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    const std::unique_ptr<QMimeData> cover = FOLCoverMimeData(7, &m_gallery.matrix);
    ASSERT_TRUE(FOLCoverDragOf(cover.get()));
    EXPECT_EQ(FOLCoverDragOf(cover.get())->index, 7);
    QDragEnterEvent taken(QPoint(5, 5), Qt::CopyAction, cover.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &taken);
    EXPECT_TRUE(taken.isAccepted());
    QObject stranger;
    const std::unique_ptr<QMimeData> unknown = FOLCoverMimeData(0, &stranger);
    QDragEnterEvent unknownList(QPoint(5, 5), Qt::CopyAction, unknown.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &unknownList);
    EXPECT_FALSE(unknownList.isAccepted());
    // A damaged payload, a drag of another process: refused.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
    // The entries built with the real process id fail through their other fields: a negative
    // index, one too large for a 32-bit int, or an empty source. The entry with process 0 has a
    // usable index and source, so there the process decides.
    for (const QByteArray& damaged : {QByteArray("x1"), QByteArray("7"), "INDEX=-1;SOURCE=1;PROCESS=" + pid,
                                      QByteArray("INDEX=1;SOURCE=1;PROCESS=0"), "INDEX=99999999999;SOURCE=1;PROCESS=" + pid,
                                      "INDEX=1;SOURCE=;PROCESS=" + pid}) {
        QMimeData data;
        data.setData(kFOLCoverMimeType, damaged);
        EXPECT_FALSE(FOLCoverDragOf(&data)) << damaged.toStdString();
    }
}

} // namespace
