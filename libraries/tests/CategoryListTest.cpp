#include "../../app/tests/WindowTestApplication.h"

#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CFOLListBox.h"
#include "CuFolderListBox.h"
#include "DlgNewCategoryController.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Base fixture for both groups of tests. The application is set up first because Qt widgets cannot
// be built without one. The gallery type query is static state of CFOLListBox, so it is cleared
// before and after each test to keep one test's layout rules out of the next.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowTestApplication();
        CFOLListBox::setGalleryTypeQuery(nullptr);
    }
    void TearDown() override { CFOLListBox::setGalleryTypeQuery(nullptr); }

    // Replaces the content with "Item 0" to "Item n-1", so an item's number is also its index. The
    // closing refresh matters: adding changes only the items, and the cells keep their old content
    // until then.
    static void fill(CFOLListBox& list, int n)
    {
        list.removeAllItems();
        for (int i = 0; i < n; ++i)
            list.addItem(QStringLiteral("Item %1").arg(i));
        list.refresh();
    }
    // The centre of the cell at row, column, in the matrix.
    static QPoint cellCentre(const CFOLListBox& list, int row, int column)
    {
        const CSelectableMatrix* m = list.getCategoryListMatrix();
        return QPoint(int((column + 0.5) * m->cellWidth()), int((row + 0.5) * m->cellHeight()));
    }
};

TEST_F(ListBoxTest, CellsFitTheFrameAndFillColumnByColumn)
{
    struct Case {
        int width, height, items;
        bool bigGallery;
        double cellWidth;
        int rows, columns, scrollX;  // scrollX -1: not scrolled by the list
    };
    // The expected numbers follow from the frame. A width of 200 shows two columns of 200 / 2 - 1
    // = 99, and 161 shows two of 79.5. A height of 60 holds 60 / 18 = 3 rows. Eight items overflow
    // the 3 * 2 visible cells, so one row is given up and 8 items in 2 rows need 4 columns. Where
    // scrollX is checked it equals (columns - 3) * cellWidth: 7 columns give 4 * 99 = 396.
    const Case cases[] = {
        {200, 60, 5, false, 99, 3, 2, -1},
        {200, 60, 8, false, 99, 2, 4, 99},     // past 6 items a row goes to the scroller
        {200, 60, 8, true, 99, 3, 3, 0},       // the big window keeps all rows up to 12
        {200, 60, 13, true, 99, 2, 7, 396},
        {160, 60, 2, false, 159, 3, 1, -1},    // exactly 160: one column less a point
        {161, 60, 2, false, 79.5, 3, 1, -1},
        {400, 100, 0, false, 79, 5, 0, -1},
        {200, 10, 3, false, 99, 1, 3, 0},      // lower than a cell: still one row
        {200, 30, 9, false, 99, 1, 9, 594},    // one fitting row is kept, not given away
    };
    for (const Case& c : cases) {
        CFOLListBox list;
        // The query must be in place before the list is sized and filled, since the number of rows
        // depends on its answer. It refers to the current case, which is why it is replaced in
        // each round and cleared before the table goes away.
        CFOLListBox::setGalleryTypeQuery([&] { return c.bigGallery ? 1 : 0; });
        list.resize(c.width, c.height);
        list.show();  // a hidden widget hears of its size when shown
        fill(list, c.items);
        // Lets pending show, resize and layout events arrive before the geometry is read.
        QApplication::processEvents();
        const CSelectableMatrix* m = list.getCategoryListMatrix();
        const QString what = QStringLiteral("%1x%2 with %3").arg(c.width).arg(c.height).arg(c.items);
        EXPECT_DOUBLE_EQ(m->cellWidth(), c.cellWidth) << what.toStdString();
        EXPECT_EQ(m->cellHeight(), 18);
        EXPECT_EQ(list.numberOfRows(), c.rows) << what.toStdString();
        EXPECT_EQ(m->numberOfRows(), c.rows) << what.toStdString();
        EXPECT_EQ(m->numberOfColumns(), c.columns) << what.toStdString();
        // With a wrong grid size the failure is already recorded, and the loop below would ask for
        // cells the matrix may not have. The next round sets its own query, and TearDown clears
        // the last one.
        if (m->numberOfRows() != c.rows || m->numberOfColumns() != c.columns)
            continue;
        if (c.scrollX >= 0)
            EXPECT_EQ(list.horizontalScrollBar()->value(), c.scrollX) << what.toStdString();
        // Item i sits in column i / rows, row i % rows; cells past the items are empty.
        for (int i = 0; i < c.rows * c.columns; ++i) {
            // With 3 rows, item 4 belongs in row 4 % 3 = 1, column 4 / 3 = 1. A list of 5 items
            // then leaves cell 5, at row 2, column 1, transparent. With no items there are 0
            // columns and the loop does not run.
            const CSelectableMatrix::Cell& cell = m->cellAt(i % c.rows, i / c.rows);
            EXPECT_EQ(cell.transparent, i >= c.items) << what.toStdString() << " cell " << i;
            if (i < c.items)
                EXPECT_EQ(cell.title, QStringLiteral("Item %1").arg(i));
        }
        CFOLListBox::setGalleryTypeQuery(nullptr);
    }
}

TEST_F(ListBoxTest, ItemsAndSelectionAnswerOutOfRangeIndexesAsTheListSays)
{
    CFOLListBox list;
    list.resize(200, 60);
    list.show();
    // An empty list is the one case here where selecting by index reports failure; once there are
    // items, even a wrong index succeeds, as the loop further down shows.
    EXPECT_FALSE(list.setSelectedByIndex(0));  // empty
    EXPECT_EQ(list.selectedItemIndex(), -1);
    EXPECT_TRUE(list.selectedItemText().isNull());

    fill(list, 4);
    list.addItem(QStringLiteral("Travel"));
    // The new item is there at once, its cell only after the refresh.
    EXPECT_EQ(list.itemAtIndex(4), QStringLiteral("Travel"));
    // Four items in 3 rows already take 2 columns, so cell (1, 1), the place of item 4, exists
    // before the refresh and can be checked as still empty.
    EXPECT_EQ(list.getCategoryListMatrix()->numberOfColumns(), 2);
    EXPECT_TRUE(list.getCategoryListMatrix()->cellAt(1, 1).transparent);
    list.refresh();
    EXPECT_FALSE(list.getCategoryListMatrix()->cellAt(1, 1).transparent);

    EXPECT_TRUE(list.itemAtIndex(5).isNull());
    EXPECT_TRUE(list.itemAtIndex(-1).isNull());
    EXPECT_EQ(list.indexForItem(QStringLiteral("TRAVEL")), 4);
    EXPECT_EQ(list.indexForItem(QStringLiteral("Nowhere")), -1);

    // An index outside the list, negative ones included, selects the last item, here 4.
    // Deselecting first makes sure the result comes from this call and is not left over from the
    // round before.
    for (int index : {-1, 5, 99}) {
        list.deselectAll();
        EXPECT_TRUE(list.setSelectedByIndex(index));
        EXPECT_EQ(list.selectedItemIndex(), 4) << index;
    }
    // Selecting by text ignores case, and a text that is not found leaves the earlier selection
    // alone instead of clearing it.
    list.setSelectedByText(QStringLiteral("item 1"));
    EXPECT_EQ(list.selectedItemText(), QStringLiteral("Item 1"));
    list.setSelectedByText(QStringLiteral("none"));
    EXPECT_EQ(list.selectedItemIndex(), 1);

    // Removal is strict where selection is lenient: index 5 in a list of 5 is refused and nothing
    // is removed. Taking out index 0 moves the others up by one.
    EXPECT_FALSE(list.removeItemAtIndex(5));
    EXPECT_TRUE(list.removeItemAtIndex(0));
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.itemAtIndex(0), QStringLiteral("Item 1"));
}

TEST_F(ListBoxTest, ClicksSelectAndPostEvenBelowTheLastItem)
{
    CFOLListBox list;
    list.resize(200, 60);
    fill(list, 5);  // 3 rows, 2 columns: the last cell of column 1 is empty
    list.show();
    QSignalSpy posted(&list, &CFOLListBox::FOLListBoxSelectionChangeNotification);
    CSelectableMatrix* m = list.getCategoryListMatrix();

    QTest::mouseClick(m, Qt::LeftButton, {}, cellCentre(list, 1, 0));
    EXPECT_EQ(list.selectedItemIndex(), 1);
    // Row 2 of column 1 would be index 1 * 3 + 2 = 5, one past the end, so the click falls back to
    // the last item, 4. itemFromPoint does not do this and returns -1 for the same point, so
    // callers can still tell an empty cell from an item.
    QTest::mouseClick(m, Qt::LeftButton, {}, cellCentre(list, 2, 1));  // below item 4
    EXPECT_EQ(list.selectedItemIndex(), 4);
    EXPECT_EQ(posted.count(), 2);
    EXPECT_EQ(list.itemFromPoint(cellCentre(list, 2, 1)), -1);
    EXPECT_EQ(list.itemFromPoint(cellCentre(list, 0, 1)), 3);

    // A disabled matrix ignores clicks and keys.
    m->setEnabled(false);
    QTest::mouseClick(m, Qt::LeftButton, {}, cellCentre(list, 0, 0));
    EXPECT_EQ(list.selectedItemIndex(), 4);
    EXPECT_EQ(posted.count(), 2);
}

// --- the category list -------------------------------------------------------------------------

class CategoryListTest : public ListBoxTest {
protected:
    void SetUp() override
    {
        ListBoxTest::SetUp();
        FOLLibraryKinds::setCategorySettings(&settings);
        // A failure here leaves only SetUp, but GoogleTest then skips the test body and still runs
        // TearDown, so the settings pointer registered above is cleared either way.
        ASSERT_TRUE(root.isValid());
        nThumbOpenMode = CAppInfo::kPhotos;
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            alerts << alert.informative;
            return alertAnswer;
        });
        // A negative menuChoice stands for a menu closed without a choice. Otherwise it is the
        // position of the action in the menu, 0 for Edit and 1 for Delete; a position past the end
        // also gives nullptr, because value() returns a default there.
        CuFolderListBox::setMenuRunner([this](QMenu& menu, const QPoint&) -> QAction* {
            ++menusShown;
            return menuChoice < 0 ? nullptr : menu.actions().value(menuChoice);
        });
        FOL_Mac_OpenPanel::setAnswerer([this](const QString& folder, const QStringList&) {
            ++choosersShown;
            chooserStart = folder;
            return chosenFolder;
        });
    }
    // The hooks hold this fixture and the settings pointer refers to its member, so all of them
    // must be dropped before the object is destroyed.
    void TearDown() override
    {
        FOLLibraryKinds::setCategorySettings(nullptr);
        FOLMac_Edtr_Alert::setFullAnswerer(nullptr);
        CuFolderListBox::setMenuRunner(nullptr);
        FOL_Mac_OpenPanel::setAnswerer(nullptr);
        ListBoxTest::TearDown();
    }
    QString folder(const QString& name)
    {
        QDir(root.path()).mkpath(name);
        return root.filePath(name);
    }
    // Inserts straight into the group without the dialog's checks, which lets tests set up
    // duplicate names and folders that do not exist.
    void add(int kind, const QString& name, const QString& path)
    {
        settings.getCategoryGrp(kind)->insertCatInfo(std::make_shared<CCategoryInfo>(name, path, QStringLiteral("All format")));
    }
    QStringList rows(const CFOLListBox& list) const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemAtIndex(i);
        return out;
    }
    QStringList names(int kind)
    {
        QStringList out;
        for (const auto& c : settings.getCategoryGrp(kind)->list())
            out << c->m_szName;
        return out;
    }
    // Runs the dialog's next modal run with the steps given, once it is on screen.
    void whenDialogShows(std::function<void(DlgNewCategoryController&)> steps)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, steps] {
            DlgNewCategoryController& dialog = DlgNewCategoryController::sharedInstance();
            if (!dialog.isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            steps(dialog);
            if (dialog.isVisible())
                dialog.onClickCancelButton();
        });
        poll->start(5);
    }

    CAppInfo settings;
    QTemporaryDir root;
    QStringList alerts;
    // The answer handed to each alert: 0 confirms a deletion and 1 declines it, so by default
    // deletions go through.
    int alertAnswer = 0;
    int menusShown = 0;
    int menuChoice = -1;
    // An empty string stands for a cancelled chooser.
    QString chosenFolder;
    QString chooserStart;
    int choosersShown = 0;
};

TEST_F(CategoryListTest, FillingShowsOneRowPerNameKeepsMissingFoldersAndEndsWithNew)
{
    const QString trips = folder(QStringLiteral("Trips"));
    const QString family = folder(QStringLiteral("Family"));
    add(CAppInfo::kPhotos, QStringLiteral("Trips"), trips);
    add(CAppInfo::kPhotos, QStringLiteral("TRIPS"), family);           // a namesake: the first shows
    add(CAppInfo::kPhotos, QStringLiteral("Default"), family);         // shown: case counts here
    add(CAppInfo::kClipArt, QStringLiteral("default"), family);        // never shown
    add(CAppInfo::kPhotos, QStringLiteral("Old disk"), QStringLiteral("/media/unplugged/Old disk"));
    add(CAppInfo::kPhotos, QStringLiteral("Pic"), QStringLiteral("/media/unplugged/Pic"));
    add(CAppInfo::kSlideShows, QStringLiteral("Show"), trips);
    add(CAppInfo::kSlideShows, QStringLiteral("show"), family);
    add(CAppInfo::kClipArt, QStringLiteral("Stars"), family);

    struct Case {
        int drawerMode;
        QStringList rows;
        int kind;  // nThumbOpenMode afterwards
    };
    // Of the five photo categories, "TRIPS" is hidden as a namesake of "Trips", leaving four rows
    // and "New". Mode 3 has no categories and still gets its "New" row.
    const Case cases[] = {
        {1, {"Trips", "Default", "Old disk", "Pic", "New"}, CAppInfo::kPhotos},
        {2, {"Stars", "New"}, CAppInfo::kClipArt},
        {8, {"Show", "show", "New"}, CAppInfo::kSlideShows},  // slide shows may share names
        {3, {"New"}, CAppInfo::kBorders},
    };
    for (const Case& c : cases) {
        CuFolderListBox list;
        list.resize(300, 90);
        list.show();
        // Setting the mode and filling together must announce exactly once, so the spy is attached
        // before both calls.
        QSignalSpy announced(&list, &CFOLListBox::FOLListBoxSelectionChangeNotification);
        list.set_nThumbMode(c.drawerMode);
        list.populateDrawerFromSerialize();
        EXPECT_EQ(rows(list), c.rows) << c.drawerMode;
        EXPECT_EQ(nThumbOpenMode, c.kind);
        EXPECT_EQ(announced.count(), 1);
    }
    // The categories of the unplugged disk are listed dimmed and kept in their group.
    CuFolderListBox list;
    list.resize(300, 90);
    list.show();
    // No mode is set on this list, and it still shows the photos although the last case left
    // nThumbOpenMode at the borders. Rows 2 and 3 are "Old disk" and "Pic"; the hidden "TRIPS"
    // takes no row, so a row number is not an index into the group.
    list.populateDrawerFromSerialize();
    EXPECT_FALSE(list.isItemUnavailable(0));
    EXPECT_TRUE(list.isItemUnavailable(2));
    EXPECT_TRUE(list.isItemUnavailable(3));
    EXPECT_TRUE(list.getCategoryListMatrix()->cellAt(2, 0).unavailable);
    // Hiding a namesake must not delete it: the group still holds all 5 entries although only 4
    // are listed.
    EXPECT_EQ(names(CAppInfo::kPhotos).size(), 5);
    EXPECT_TRUE(list.getCategoryListMatrix()->cellAt(0, 0).toolTip.startsWith(QStringLiteral("Name: Trips\nPath: ")));
    list.setSelectedByIndex(1);
    GrabWindowToPng(list, QStringLiteral("category_list_unavailable"));

    // A mode without a kind lists the photos and becomes the photo mode.
    nThumbOpenMode = 99;
    list.set_nThumbMode(42);
    list.populateDrawerFromSerialize();
    EXPECT_EQ(list.thumbMode(), 1);
    EXPECT_EQ(rows(list).first(), QStringLiteral("Trips"));
}

TEST_F(CategoryListTest, RightClickMenuRestoresOrDeletesAndNewHasNone)
{
    for (const char* name : {"A", "B", "C"})
        add(CAppInfo::kPhotos, QLatin1String(name), folder(QLatin1String(name)));
    CuFolderListBox list;
    list.resize(300, 90);
    list.show();
    list.populateDrawerFromSerialize();  // A B C New in one column of 5 rows
    CSelectableMatrix* m = list.getCategoryListMatrix();
    // Attached ahead of all the clicks, so the final count of 2 also proves that selecting from
    // code, closing the menu and declining the deletion announce nothing.
    QSignalSpy announced(&list, &CFOLListBox::FOLListBoxSelectionChangeNotification);

    QTest::mouseClick(m, Qt::RightButton, {}, cellCentre(list, 3, 0));  // "New": no menu
    EXPECT_EQ(menusShown, 0);
    EXPECT_EQ(list.selectedItemIndex(), -1);

    list.setSelectedByIndex(0);
    QTest::mouseClick(m, Qt::RightButton, {}, cellCentre(list, 2, 0));  // menu closed: back to A
    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(list.selectedItemIndex(), 0);
    list.deselectAll();
    QTest::mouseClick(m, Qt::RightButton, {}, cellCentre(list, 2, 0));  // nothing before: nothing after
    EXPECT_EQ(list.selectedItemIndex(), -1);

    // A Control-click is a right click.
    QTest::mouseClick(m, Qt::LeftButton, Qt::MetaModifier, cellCentre(list, 1, 0));
    EXPECT_EQ(menusShown, 3);

    // Delete, answered No, then Yes: B goes from the list and its group, its folder stays.
    menuChoice = 1;
    alertAnswer = 1;
    QTest::mouseClick(m, Qt::RightButton, {}, cellCentre(list, 1, 0));
    EXPECT_EQ(names(CAppInfo::kPhotos), QStringList({"A", "B", "C"}));
    alertAnswer = 0;
    QTest::mouseClick(m, Qt::RightButton, {}, cellCentre(list, 1, 0));
    // Both the declined and the confirmed attempt must have asked. The check is fatal because
    // last() needs a list that is not empty.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts.last().endsWith(QStringLiteral("B")));
    EXPECT_EQ(names(CAppInfo::kPhotos), QStringList({"A", "C"}));
    EXPECT_EQ(rows(list), QStringList({"A", "C", "New"}));
    EXPECT_EQ(list.selectedItemIndex(), 0);  // the row before the removed one
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("B"))).exists());
    EXPECT_EQ(announced.count(), 2);  // the refill and the new selection
}

TEST_F(CategoryListTest, DeletingSelectsTheNeighbourRow)
{
    struct Case {
        QStringList categories;
        int deleted;
        QStringList rowsAfter;
        int selected;
    };
    // After a deletion the row above is selected, or row 0 if the first one went: deleting row 2
    // selects 1, deleting row 0 selects 0. "New" remains in each case, so there is a row left to
    // select.
    const Case cases[] = {
        {{"A"}, 0, {"New"}, 0},               // the only category: "New" is selected
        {{"A", "B", "C"}, 0, {"B", "C", "New"}, 0},
        {{"A", "B", "C"}, 2, {"A", "B", "New"}, 1},
    };
    for (const Case& c : cases) {
        // Assigns into the same object, so the pointer registered in SetUp stays valid while the
        // groups start empty again.
        settings = CAppInfo();
        for (const QString& name : c.categories)
            add(CAppInfo::kPhotos, name, folder(name));
        CuFolderListBox list;
        list.resize(300, 90);
        list.show();
        list.populateDrawerFromSerialize();
        list.setSelectedByIndex(c.deleted);
        list.onSubdrawerDelete();
        EXPECT_EQ(rows(list), c.rowsAfter);
        EXPECT_EQ(list.selectedItemIndex(), c.selected) << c.deleted;
    }
}

TEST_F(CategoryListTest, ArrowKeysMoveTheSelectionAndAnnounceAChange)
{
    for (const char* name : {"A", "B", "C", "D", "E"})
        add(CAppInfo::kPhotos, QLatin1String(name), folder(QLatin1String(name)));
    CuFolderListBox list;
    list.resize(200, 60);  // 3 rows: A B C | D E New
    list.show();
    list.populateDrawerFromSerialize();
    CSelectableMatrix* m = list.getCategoryListMatrix();
    QSignalSpy announced(&list, &CFOLListBox::FOLListBoxSelectionChangeNotification);
    list.setSelectedByIndex(0);
    struct Step {
        Qt::Key key;
        int selected;
        int announcements;
    };
    // The announcements are running totals. Left and Right move by a whole column, so Right from 1
    // gives 1 + 3 = 4. Selecting row 0 from code before the steps is not counted, as the first key
    // brings the total to 1.
    const Step steps[] = {
        {Qt::Key_Down, 1, 1}, {Qt::Key_Right, 4, 2}, {Qt::Key_Down, 5, 3},
        {Qt::Key_Down, 5, 3},  // the last row of the column: no move, no announcement
        {Qt::Key_Right, 5, 3}, {Qt::Key_Up, 4, 4}, {Qt::Key_Left, 1, 5}, {Qt::Key_A, 1, 5},
    };
    for (const Step& s : steps) {
        QTest::keyClick(m, s.key);
        EXPECT_EQ(list.selectedItemIndex(), s.selected) << s.key;
        EXPECT_EQ(announced.count(), s.announcements) << s.key;
    }
}

TEST_F(CategoryListTest, NewRowMakesACategoryThroughTheDialog)
{
    add(CAppInfo::kClipArt, QStringLiteral("Stars"), folder(QStringLiteral("Stars")));
    CuFolderListBox list;
    list.set_nThumbMode(2);
    list.resize(300, 90);
    list.show();
    list.populateDrawerFromSerialize();
    CSelectableMatrix* m = list.getCategoryListMatrix();

    // The chooser cancelled: the dialog ends at once and nothing changes.
    chosenFolder.clear();
    // Row 1 is "New" here. No dialog steps are queued, so the test relies on the cancelled chooser
    // ending the run by itself.
    QTest::mouseClick(m, Qt::LeftButton, {}, cellCentre(list, 1, 0));
    EXPECT_EQ(rows(list), QStringList({"Stars", "New"}));
    EXPECT_EQ(chooserStart, root.filePath(QStringLiteral("Stars")));  // the group's last category

    chosenFolder = folder(QStringLiteral("Flowers"));
    QStringList offered;
    whenDialogShows([&](DlgNewCategoryController& dialog) {
        EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Flowers"));
        EXPECT_EQ(dialog.pathField()->text(), chosenFolder);
        for (int i = 0; i < dialog.filesTypeBox()->count(); ++i)
            offered << dialog.filesTypeBox()->itemText(i);
        EXPECT_EQ(dialog.filesTypeBox()->currentText(), QStringLiteral("All format"));
        GrabWindowToPng(dialog, QStringLiteral("category_dialog"));
        // Return in the name field is OK, whatever had the focus before.
        const int choosers = choosersShown;
        dialog.nameField()->setFocus();
        QTest::keyClick(dialog.nameField(), Qt::Key_Return);
        EXPECT_EQ(choosersShown, choosers) << "Return opened the folder chooser again";
        if (dialog.isVisible())
            dialog.onClickOKButton();
    });
    QSignalSpy announced(&list, &CFOLListBox::FOLListBoxSelectionChangeNotification);
    QTest::mouseClick(m, Qt::LeftButton, {}, cellCentre(list, 1, 0));
    EXPECT_EQ(offered.size(), 10);
    EXPECT_EQ(rows(list), QStringList({"Stars", "Flowers", "New"}));
    // The new category takes row 1, where "New" was, and "New" moves down to row 2.
    EXPECT_EQ(list.selectedItemIndex(), 1);
    EXPECT_GE(announced.count(), 1);
    // The lower-case name finds "Flowers", so the lookup ignores case. The fatal check that
    // follows guards the reads through the pointer.
    const auto made = settings.getCategoryGrp(CAppInfo::kClipArt)->getCatInfoFromName(QStringLiteral("flowers"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->m_szPath, chosenFolder);
    EXPECT_EQ(made->m_szFilter, QStringLiteral("All format"));
    EXPECT_TRUE(alerts.isEmpty());

    list.resize(180, 60);
    GrabWindowToPng(list, QStringLiteral("category_list"));
}

TEST_F(CategoryListTest, DialogRefusesAndStaysOpen)
{
    add(CAppInfo::kPhotos, QStringLiteral("Travel"), folder(QStringLiteral("Travel")));
    add(CAppInfo::kPhotos, QStringLiteral("Home"), folder(QStringLiteral("Home")));
    DlgNewCategoryController& dialog = DlgNewCategoryController::sharedInstance();
    dialog.setThumbMode(CAppInfo::kPhotos);
    // The dialog is one shared instance, so the fields are emptied of what an earlier test may
    // have left.
    dialog.setCategoryInfo(QString(), QString(), QString());

    struct Case {
        const char* name;
        bool folderGone;   // the folder disappears (a disk unplugged) before OK
        const char* alert;
    };
    const Case cases[] = {
        {"", false, "Enter a name for the category first."},
        {"travel", false, "A category of that name already exists."},  // case does not make a new name
        {"Later", true, "The category's folder does not exist."},
    };
    for (const Case& c : cases) {
        alerts.clear();
        // Made again in each round, because the last case deletes it while the dialog is open.
        chosenFolder = folder(QStringLiteral("Chosen"));
        bool stayedOpen = false;
        whenDialogShows([&](DlgNewCategoryController& d) {
            // The name is set only once the dialog is open, because a run for a new category fills
            // in the chosen folder's name.
            d.nameField()->setText(QLatin1String(c.name));
            if (c.folderGone)
                QDir(chosenFolder).removeRecursively();
            d.onClickOKButton();
            stayedOpen = d.isVisible();
        });
        dialog.blEditFlag = false;
        // The refused OK leaves the dialog open, the helper then cancels it, and that cancel is
        // what makes runModal return false.
        EXPECT_FALSE(dialog.runModal()) << c.name;
        EXPECT_TRUE(stayedOpen) << c.name;
        ASSERT_EQ(alerts.size(), 1) << c.name;
        EXPECT_EQ(alerts.first(), QLatin1String(c.alert));
        EXPECT_EQ(names(CAppInfo::kPhotos), QStringList({"Travel", "Home"}));
    }
}

TEST_F(CategoryListTest, EditingRenamesMovesOrRefusesATakenName)
{
    const QString travel = folder(QStringLiteral("Travel"));
    const QString elsewhere = folder(QStringLiteral("Elsewhere"));
    add(CAppInfo::kPhotos, QStringLiteral("Travel"), travel);
    add(CAppInfo::kPhotos, QStringLiteral("Home"), folder(QStringLiteral("Home")));
    CuFolderListBox list;
    list.resize(300, 90);
    list.show();
    list.populateDrawerFromSerialize();
    menuChoice = 0;  // Edit

    // A taken name is refused and the dialog stays open; Cancel leaves everything.
    bool stayedOpen = false;
    whenDialogShows([&](DlgNewCategoryController& d) {
        EXPECT_EQ(d.nameField()->text(), QStringLiteral("Travel"));
        EXPECT_EQ(d.pathField()->text(), travel);
        // Differs only in case from the other category, "Home", so it counts as taken.
        d.nameField()->setText(QStringLiteral("HOME"));
        d.onClickOKButton();
        stayedOpen = d.isVisible();
    });
    QTest::mouseClick(list.getCategoryListMatrix(), Qt::RightButton, {}, cellCentre(list, 0, 0));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(alerts, QStringList({"A category of that name already exists."}));
    EXPECT_EQ(names(CAppInfo::kPhotos), QStringList({"Travel", "Home"}));

    // A new name and folder are taken over; the row stays selected.
    chosenFolder = elsewhere;
    whenDialogShows([&](DlgNewCategoryController& d) {
        d.nameField()->setText(QStringLiteral("Journeys"));
        d.onClickSetPathButton();
        // Entered a second time because choosing a folder can put that folder's name in the field;
        // the result then does not depend on whether it did.
        d.nameField()->setText(QStringLiteral("Journeys"));
        d.filesTypeBox()->setCurrentText(QStringLiteral("*.PNG"));
        d.onClickOKButton();
    });
    QTest::mouseClick(list.getCategoryListMatrix(), Qt::RightButton, {}, cellCentre(list, 0, 0));
    // The edited category must still be first in its group, so an edit keeps the order.
    const auto edited = settings.getCategoryGrp(CAppInfo::kPhotos)->getCatInfoFromIdx(0);
    EXPECT_EQ(edited->m_szName, QStringLiteral("Journeys"));
    EXPECT_EQ(edited->m_szPath, elsewhere);
    EXPECT_EQ(edited->m_szFilter, QStringLiteral("*.PNG"));
    EXPECT_EQ(rows(list), QStringList({"Journeys", "Home", "New"}));
    EXPECT_EQ(list.selectedItemIndex(), 0);
}

TEST_F(CategoryListTest, FileTypesFollowTheKind)
{
    EXPECT_EQ(DlgNewCategoryController::fileTypesForKind(CAppInfo::kProjects), QStringList({"*.xlb"}));
    EXPECT_EQ(DlgNewCategoryController::fileTypesForKind(CAppInfo::kSlideShows), QStringList({"*.app"}));
    EXPECT_EQ(DlgNewCategoryController::fileTypesForKind(1), QStringList({"*.mtl"}));
    EXPECT_TRUE(DlgNewCategoryController::fileTypesForKind(10).isEmpty());
    for (int kind : {2, 3, 4, 6, 7, 8}) {
        EXPECT_EQ(DlgNewCategoryController::fileTypesForKind(kind).size(), 10);
        EXPECT_EQ(DlgNewCategoryController::defaultFileType(kind), QStringLiteral("All format"));
    }
    // The number passed here is not the list's drawer mode: 4 gives the clip art group, while the
    // list shows clip art in mode 2. A number without a group gives nullptr, so callers have to
    // check the result.
    EXPECT_EQ(DlgNewCategoryController::sharedInstance().getCategoryInfoGrpForThumbMode(10), nullptr);
    EXPECT_EQ(DlgNewCategoryController::sharedInstance().getCategoryInfoGrpForThumbMode(4),
              settings.getCategoryGrp(CAppInfo::kClipArt));
}

} // namespace
