// The gallery's red marks follow the files the album's pages use while the page is edited
// in its window: deleting an object and undoing it.
#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "support/StandInRoles.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class UsedFileMarks : public CanvasWithStandIns {
protected:
    QColor mark(int i) const { return m_windows.gallery.marks.at(i).first; }
    unsigned width(int i) const { return m_windows.gallery.marks.at(i).second; }
};

TEST_F(UsedFileMarks, DeletingAndUndoingAnObjectTurnsItsFilesGreyAndRedAgain)
{
    // The spread's first photo: its picture is used on other pages too, its mask only here.
    auto* masked = dynamic_cast<CPaintPhoto*>(object(0));
    ASSERT_TRUE(masked);
    const QString photo = QString::fromStdString(masked->getPhotoFileName());
    const QString mask = QString::fromStdString(masked->getStringPropertyValue(PROP_ALPHA_MASK_FILE));
    ASSERT_FALSE(mask.isEmpty());
    const QString imported = QStringLiteral("/imported/beach.jpg"), unused = QStringLiteral("/elsewhere/dune.jpg");
    m_windows.gallery.files = {photo, mask, imported, unused};
    m_controller->g_ImportAlbumList = {imported.toUpper()};

    m_controller->refreshRedIndicatorsCtrl();
    ASSERT_EQ(m_windows.gallery.marks.size(), 4u);
    EXPECT_EQ(mark(0), QColor(Qt::red));
    EXPECT_EQ(mark(1), QColor(Qt::red));
    EXPECT_EQ(width(1), 1u);
    EXPECT_EQ(mark(2), QColor(Qt::green));
    EXPECT_EQ(width(2), 3u);
    EXPECT_EQ(mark(3), QColor(Qt::gray));

    FOLDrawView& v = view();
    v.select(masked, false);
    QTest::keyClick(&v, Qt::Key_Delete);
    ASSERT_EQ(page()->indexOf(masked), -1);
    EXPECT_EQ(mark(0), QColor(Qt::red));
    EXPECT_EQ(mark(1), QColor(Qt::gray));
    v.onEditUndo();
    EXPECT_EQ(mark(1), QColor(Qt::red));
    v.onEditRedo();
    EXPECT_EQ(mark(1), QColor(Qt::gray));

    // With the big gallery window shown its list is marked; the count stays the small one's.
    m_windows.panels.mode = 1;
    m_windows.gallery.bigFiles = {unused, photo, mask, imported, mask};
    v.onEditUndo();
    EXPECT_EQ(m_windows.gallery.bigMarks.size(), 4u);
    EXPECT_EQ(m_windows.gallery.bigMarks.at(2).first, QColor(Qt::red));
    EXPECT_EQ(m_windows.gallery.bigMarks.at(0).first, QColor(Qt::gray));
    EXPECT_EQ(mark(1), QColor(Qt::gray));  // the small list was left as it was
}

TEST_F(UsedFileMarks, NothingIsMarkedWithoutAGalleryOrAnAlbum)
{
    m_windows.gallery.files = {QStringLiteral("/a.jpg")};
    m_windows.roles.setGallery(nullptr);
    m_controller->refreshRedIndicatorsCtrl();
    m_windows.roles.setGallery(&m_windows.gallery);
    m_controller->closeAlbum();
    ASSERT_EQ(m_controller->albumData(), nullptr);
    m_controller->refreshRedIndicatorsCtrl();
    EXPECT_TRUE(m_windows.gallery.marks.empty());
}

} // namespace
