/*
 * Drives the small controls with synthetic press, enter and leave events and reads back their
 * state. Album buttons under one parent act as tabs, where pressing one resets siblings with a
 * different tag; they are checked by image name and by drawn pixels. Other tests cover a button's
 * widening and hover look, a colour well's signal, and the shared save panel, which lives from the
 * first sharedSavePanel call until a test deletes it.
 */
#include "FOLSmallControls.h"
#include "support/SharedChooserRun.h"
#include "support/TestApplication.h"

#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// No release follows, so whatever the tests expect has to happen on the press itself.
void press(QWidget& w)
{
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(2, 2), w.mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &down);
}

void hover(QWidget& w, bool enter)
{
    if (enter) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(&w, &e);
    }
}

TEST(SmallControls, AlbumButtonsWorkAsTabs)
{
    TestApplication();
    QWidget box;
    FoliantoAlbmButton one("1", &box), two("2", &box), three("3", &box), twin("2b", &box);
    one.setTag(1);
    two.setTag(2);
    three.setTag(3);
    twin.setTag(2);
    // Both twin and one start out selected, so pressing two has to clear one (tag 1) and yet keep
    // twin (tag 2, the same as two).
    twin.initializeButtonWithFlag(true);
    one.initializeButtonWithFlag(true);
    press(two);
    EXPECT_EQ(two.currentImageName(), "BtnSelect.bmp");
    EXPECT_EQ(one.currentImageName(), "BtnNormal.bmp");
    EXPECT_EQ(three.currentImageName(), "BtnNormal.bmp");
    EXPECT_EQ(twin.currentImageName(), "BtnSelect.bmp"); // same tag: left alone
    // The pointer over the chosen button must not replace its selected picture; only an unselected
    // one such as one changes to the mouseover picture and back.
    hover(two, true);
    EXPECT_EQ(two.currentImageName(), "BtnSelect.bmp");
    hover(one, true);
    EXPECT_EQ(one.currentImageName(), "BtnMouseover.bmp");
    hover(one, false);
    EXPECT_EQ(one.currentImageName(), "BtnNormal.bmp");
}

// Without the lab's button pictures the chosen item still stands out from the others, and
// the one under the pointer from both.
TEST(SmallControls, ChosenItemMarkedWithoutPictures)
{
    TestApplication();
    QWidget box;
    FoliantoAlbmButton chosen("Chosen", &box), other("Other", &box), hovered("Hovered", &box);
    for (FoliantoAlbmButton* b : {&chosen, &other, &hovered}) {
        b->resize(160, 24);
        b->initializeButtonWithFlag(b == &chosen);
    }
    hover(hovered, true);
    // A pixel this near the corner samples the button's background rather than its label.
    const auto corner = [](FoliantoAlbmButton& b) { return b.grab().toImage().pixel(3, 3); };
    EXPECT_EQ(QColor(corner(chosen)), box.palette().color(QPalette::Highlight));
    EXPECT_NE(corner(chosen), corner(other));
    EXPECT_NE(corner(hovered), corner(other));
    EXPECT_NE(corner(hovered), corner(chosen));
}

TEST(SmallControls, ButtonWidensOnceAndHoverNeedsEnabled)
{
    TestApplication();
    QWidget box;
    FOLButton button("Go", &box);
    button.setGeometry(50, 5, 60, 20);
    button.increaseWidth();
    // The second call must change nothing: x goes from 50 to 40 and the width from 60 to 70 once,
    // which keeps the right edge at 110.
    button.increaseWidth();
    EXPECT_EQ(button.geometry(), QRect(40, 5, 70, 20));
    button.decreaseWidth();
    button.decreaseWidth();
    EXPECT_EQ(button.geometry(), QRect(50, 5, 60, 20));
    hover(button, true);
    EXPECT_TRUE(button.isHoverLook());
    // The pointer leaves before the button is disabled, so a hover look seen afterwards could only
    // come from the second enter.
    hover(button, false);
    button.setEnabled(false);
    hover(button, true);
    EXPECT_FALSE(button.isHoverLook());
}

TEST(SmallControls, ColorWellAndSharedSavePanel)
{
    TestApplication();
    ColorWell well;
    bool heard = false;
    QObject::connect(&well, &ColorWell::activated, [&] { heard = true; });
    well.activate(true);
    EXPECT_TRUE(heard);

    FOL_Mac_SavePanel* panel = FOL_Mac_SavePanel::sharedSavePanel();
    panel->setDefaultSuffix("ton");
    EXPECT_EQ(FOL_Mac_SavePanel::sharedSavePanel(), panel);
    EXPECT_EQ(FOL_Mac_SavePanel::sharedSavePanel()->defaultSuffix(), "ton");
    delete panel;
    FOL_Mac_SavePanel* fresh = FOL_Mac_SavePanel::sharedSavePanel();
    // Deleting the panel must make the next call build a new one without the "ton" suffix. The
    // suffix is compared and not the pointer, since a new object may be given the old address.
    EXPECT_EQ(fresh->defaultSuffix(), QString());
    delete fresh;
}

// The save panel is shared by dialogs saving different files: a run without a name offered
// starts in its own folder with an empty name, not the one typed in another dialog's run.
TEST(SmallControls, TheSharedSavePanelStartsEachRunWithoutTheLastName)
{
    TestApplication();
    QTemporaryDir tones, masks;
    FOL_Mac_SavePanel* panel = FOL_Mac_SavePanel::sharedSavePanel();
    ChooserSeen seen;
    // Set up before the run, because runModalForDirectory returns only when the panel has been
    // answered.
    workSharedChooser(seen, QStringLiteral("Warm"));
    ASSERT_EQ(panel->runModalForDirectory(tones.path(), QString(), QStringLiteral("ton")), 1);
    // The typed "Warm" has no extension, so the "ton" passed to the run is what makes it Warm.ton.
    EXPECT_EQ(panel->filename().toStdString(), tones.filePath(QStringLiteral("Warm.ton")).toStdString());
    workSharedChooser(seen, QStringLiteral("Face"));
    ASSERT_EQ(panel->runModalForDirectory(masks.path(), QString(), QStringLiteral("msk")), 1);
    EXPECT_EQ(seen.folder.toStdString(), QDir(masks.path()).absolutePath().toStdString());
    // The name found in the second run must be empty although the first ended with "Warm".
    EXPECT_EQ(seen.name.toStdString(), std::string());
    EXPECT_EQ(panel->filename().toStdString(), masks.filePath(QStringLiteral("Face.msk")).toStdString());
    // The panel is shared across the process, so it is deleted to keep this run's state out of
    // later tests.
    delete panel;
}

} // namespace
