/*
 * Drives the open-album window through its real widgets and handlers, using album files written to
 * a temporary folder. The fixture starts a controller there, builds one category holding two
 * copies of the demo album, and attaches the controller to the shared window and the shared
 * storyboard. Each test queues its actions on a zero-delay timer, because the modal window blocks
 * the caller until it closes; the results are then checked in the album in memory, in the files on
 * disk and in the list of alerts shown. The shared objects outlive a test, so they are detached
 * again before the controller goes.
 */
#include "support/AppTestSupport.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CDlgOpenAlbum.h"
#include "CFOLListBox.h"
#include "CuFolderListBox.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSaving.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStoryBoardController.h"
#include "FOLThreadPool.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"
#include "support/TestEventLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// Creates the folder on first use, since saving a picture does not make missing folders.
QString grabPath(const char* name)
{
    const QString folder = QStringLiteral(FOL_TEST_APP_DIR "/../grabs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
}

// SHA-1 of the file's whole content, used to tell whether a file was rewritten; a file that can't
// be opened gives an empty array.
QByteArray digest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray();
}

// Copies the files directly inside the folder and skips subfolders. QFile::copy does not
// overwrite, so a file already present in the target keeps its content.
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
}

// A category of albums made from the demo album: "Demo" as it is, "Trip" a copy under
// another name, and files the list must leave out.
class OpenAlbum : public ::testing::Test {
protected:
    // Runs once before the first test, because widgets need an application object to exist before
    // they are made.
    static void SetUpTestSuite()
    {
        AppTestSupport::widgetApplication("OpenAlbumTest");
    }

    // Runs before each test, on a new temporary folder. The order matters: the controller must
    // start before the demo album is copied, and the category must exist before the window gets
    // the controller.
    void SetUp() override
    {
        // Stands in for the user at alerts: the text is recorded in m_shown and the next queued
        // button index is returned, or 0 once the queue is empty. No alert can therefore block a
        // test.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_shown << informative;
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        // The temporary folder is empty until this call, so the demo album copied below is there
        // only once the controller has started.
        m_controller = AppTestSupport::startedController(fs::path(m_dir.path().toStdString()) / "Folianto");
        ASSERT_TRUE(m_controller);
        m_folder = m_dir.path() + QStringLiteral("/Albums");
        const QString demo = m_dir.path() + QStringLiteral("/Folianto/Demo Album");
        for (const char* album : {"Demo", "Trip"}) {
            const QString name = QLatin1String(album);
            // Also creates m_folder on the way, which the copy of the album file on the next line
            // needs. Trip's album file is thus byte for byte the same as Demo's.
            copyFolder(demo + QStringLiteral("/Demo"), m_folder + QLatin1Char('/') + name);
            QFile::copy(demo + QStringLiteral("/Demo.xlb"), albumFile(name));
        }
        // Near misses for the list: a name starting with "$", an upper-case extension and another
        // extension.
        for (const char* extra : {"$Untitled_Album.xlb", "a.XLB", "notes.txt"}) {
            QFile file(m_folder + QLatin1Char('/') + QLatin1String(extra));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // A folder whose name ends like an album file, so matching on the name alone would list
        // it.
        QDir().mkpath(m_folder + QStringLiteral("/c.xlb"));
        CCategoryInfoGrp* projects = m_controller->appInfo().getCategoryGrp(CAppInfo::kProjects);
        ASSERT_NE(projects, nullptr);
        // Removing index 0 moves the others down, so the loop empties the group whatever its size.
        while (projects->count() > 0)
            projects->delCatInfoFromIdx(0);
        projects->insertCatInfo(QStringLiteral("Albums"), m_folder, QStringLiteral(".xlb"), true, false);
        m_dialog = CDlgOpenAlbum::sharedDlgOpenAlbum();
        // The window and the storyboard get a plain pointer; m_controller keeps the ownership, and
        // TearDown has to take the pointer back.
        m_dialog->setController(m_controller.get());
        FOLStoryBoardController::sharedStoryBoardController()->setController(m_controller.get());
    }

    // Takes things down in the reverse sense: first the callback, then the thumbnail workers, then
    // the shared objects' pointers, then the controller itself.
    void TearDown() override
    {
        // The answerer captures this fixture, so it must not stay installed after the test ends.
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        for (FOLThumbListCtrl* list : {m_dialog->m_ctrl, FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages}) {
            if (!list)
                continue;
            // Empties the list, then turns the event loop until its worker has stopped. The limit
            // of 2000 turns keeps a stuck worker from hanging the run.
            list->clear();
            for (int spin = 0; spin < 2000 && list->isWorkerThreadRunning(); ++spin)
                FOLTestEventLoop::turn();
        }
        // Delivers what the workers posted while the controller still exists.
        QCoreApplication::processEvents();
        // Both shared objects must let go before the reset below, or they would keep a pointer to
        // a destroyed controller.
        m_dialog->setController(nullptr);
        FOLStoryBoardController::sharedStoryBoardController()->setController(nullptr);
        m_controller.reset();
        // Pool tasks may still be running after the lists are done; waiting here keeps them from
        // reaching into the next test.
        FOLThreadPool::shared().waitUntilIdle();
    }

    QString albumFile(const QString& name) const { return m_folder + QLatin1Char('/') + name + QStringLiteral(".xlb"); }

    // Runs the window; `inside` acts on it while it is up, then it is closed unless
    // `inside` ended it.
    void run(const std::function<void()>& inside)
    {
        // The timer fires once runModal() turns the event loop, so it has to be queued first. A
        // failed ASSERT within `inside` returns from that function alone, and the closing step
        // still runs.
        QTimer::singleShot(0, [this, inside] {
            inside();
            if (m_dialog->isVisible())
                m_dialog->onDlgopenlbmBtnCancel();
        });
        m_dialog->runModal();
    }

    // Uses the position in m_AlbumList as the table row, which relies on both having the same
    // order. An unknown name gives -1 and fails the test here.
    void selectAlbum(const QString& name)
    {
        const int row = int(m_dialog->m_AlbumList.indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        m_dialog->m_AlbumListTable->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }

    // Base names in list order, without folder and last extension: "Page002.xpg" would give
    // "Page002".
    QStringList pageThumbnails() const
    {
        QStringList names;
        for (int i = 0; i < m_dialog->m_ctrl->getTotalCount(); ++i) {
            QString path;
            m_dialog->m_ctrl->getItemText(i, &path);
            names << QFileInfo(path).completeBaseName();
        }
        return names;
    }

    // Reads the order back from the album file, not from the album in memory, so it shows what was
    // really saved. An unreadable file gives an empty list.
    QStringList pageOrder(const QString& file) const
    {
        const auto read = FOLUnarchiver().unarchiveAlbumForLists(file);
        QStringList names;
        for (int i = 0; read && i < read->getNoOfAlbumPages(); ++i)
            names << read->getPageNameFromLst(i);
        return names;
    }

    // Opens "Demo" with its first page in front.
    void openDemo()
    {
        // The page must be selected before OK, since the document of page 0 is fetched afterwards.
        run([this] {
            selectAlbum(QStringLiteral("Demo"));
            m_dialog->m_ctrl->selectItem(0, 0, true);
            m_dialog->onDlgopenlbmBtnOk();
        });
        ASSERT_NE(m_controller->albumData(), nullptr);
        // Without page windows nothing reports the page in front: the test does.
        auto* first = dynamic_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(0));
        ASSERT_NE(first, nullptr);
        m_controller->documentController().setCurrentDocument(first);
    }

    // Declared first and so destroyed last: the folder is removed after the other members are
    // gone.
    QTemporaryDir m_dir;
    QString m_folder;
    std::unique_ptr<FOLController> m_controller;
    // The shared window, not owned by the fixture.
    CDlgOpenAlbum* m_dialog = nullptr;
    // Alert texts in the order shown; an empty list proves that no alert came up.
    QStringList m_shown;
    // Button indexes for the coming alerts, used from the front; when none is left the answer is
    // 0.
    QList<int> m_answers;
};

} // namespace

// Follows one album from list to summary to opening, with a page file missing, so that positions
// in the thumbnail list and in the album differ.
TEST_F(OpenAlbum, ListsTheCategorysAlbumsAndSummarisesTheChosenOne)
{
    // Trip's second page file is gone: the summary and thumbnails leave it out, its album
    // file stays as it is.
    ASSERT_TRUE(QFile::remove(m_folder + QStringLiteral("/Trip/Page002.xpg")));
    const QByteArray before = digest(albumFile(QStringLiteral("Trip")));
    double bytes = 0;  // the files of the page folder (previews included), before a cache is made
    for (const QFileInfo& file : QDir(m_folder + QStringLiteral("/Trip")).entryInfoList(QDir::Files))
        bytes += double(file.size());
    run([this, bytes] {
        // Sorted on a copy, so the test does not depend on the order in which the window lists
        // albums.
        QStringList listed = m_dialog->m_AlbumList;
        listed.sort();
        EXPECT_EQ(listed, QStringList({"Demo", "Trip"}));
        selectAlbum(QStringLiteral("Trip"));
        EXPECT_EQ(m_dialog->txtName->text(), QStringLiteral("Trip.xlb"));
        EXPECT_EQ(m_dialog->txtPath->text(), m_folder);
        EXPECT_EQ(m_dialog->txtPages->text(), QStringLiteral("2"));
        EXPECT_EQ(m_dialog->txtDPI->text(), QStringLiteral("100"));
        EXPECT_EQ(m_dialog->txtPageSize->text(), QStringLiteral("800.00 X 600.00 Pixels"));
        // A megabyte is a million bytes here: 1,234,567 bytes would read "1.23Mb".
        EXPECT_EQ(m_dialog->txtFileSize->text(), QString::asprintf("%.2fMb", bytes / 1e6));
        EXPECT_EQ(pageThumbnails(), QStringList({"Page001", "Page003"}));
        // Thumbnails arrive from a worker, so the picture below waits for the second one, for 2000
        // turns at the most.
        for (int spin = 0; spin < 2000 && !m_dialog->m_ctrl->hasThumbnail(1); ++spin)
            FOLTestEventLoop::turn();
        m_dialog->grab().save(grabPath("open-album"));
        // Choosing the page after the missing one opens that page at its own place.
        m_dialog->m_ctrl->selectItem(1, 1, true);
        m_dialog->onDlgopenlbmBtnOk();
        EXPECT_FALSE(m_dialog->isVisible());
    });
    // Looking at the album and opening it must not write its file, even with a page missing.
    EXPECT_EQ(digest(albumFile(QStringLiteral("Trip"))), before);
    CAlbumManager* album = m_controller->albumData();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getProjectName(), QStringLiteral("Trip"));
    // The album still counts the missing page, so Page003, at position 1 in the thumbnail list, is
    // index 2 here. Index 0 has no document because that page was not the one chosen.
    EXPECT_EQ(album->getNoOfAlbumPages(), 3);
    EXPECT_NE(album->getDocPtr(2), nullptr);
    EXPECT_EQ(album->getDocPtr(0), nullptr);
    EXPECT_EQ(m_controller->appInfo().getPrefrenceInfo(QStringLiteral("Last Album Name")).toString(),
              QStringLiteral("Trip"));
    EXPECT_TRUE(m_shown.isEmpty());
}

// The album file breaks off inside its opening tags. OK must then show one alert naming the file,
// keep the window up and leave the controller's album as it was.
TEST_F(OpenAlbum, AnAlbumThatCannotBeReadIsNamedAndTheWindowStays)
{
    QFile bad(albumFile(QStringLiteral("Broken")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<Album><AlbumManager><PageSetting>");
    bad.close();
    const CAlbumManager* before = m_controller->albumData();
    run([this] {
        selectAlbum(QStringLiteral("Broken"));
        m_dialog->onDlgopenlbmBtnOk();
        // Still visible at this point, so run() cancels the window afterwards.
        EXPECT_TRUE(m_dialog->isVisible());
    });
    // An ASSERT, because front() on the next line needs an entry.
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_TRUE(m_shown.front().contains(QStringLiteral("Broken.xlb")));
    EXPECT_EQ(m_controller->albumData(), before);
}

// Works through a refused delete, a delete in the middle and one at the end, on four albums: Demo,
// Trip and the two added here.
TEST_F(OpenAlbum, DeleteRemovesOnlyTheAlbumAndSelectsTheNextRow)
{
    for (const char* extra : {"Alps", "Zoo"}) {
        copyFolder(m_folder + QStringLiteral("/Demo"), m_folder + QLatin1Char('/') + QLatin1String(extra));
        QFile::copy(albumFile(QStringLiteral("Demo")), albumFile(QLatin1String(extra)));
    }
    run([this] {
        // A copy, because the window's own list shrinks with each delete while the old positions
        // are still needed below.
        const QStringList names = m_dialog->m_AlbumList;
        ASSERT_EQ(names.size(), 4);
        // "No" keeps the album.
        m_dialog->m_AlbumListTable->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        // The first delete uses up this answer; the later ones find the queue empty and get 0,
        // which confirms.
        m_answers = {1};
        m_dialog->onDlgopenlbmBtnDelete();
        EXPECT_TRUE(QFileInfo::exists(albumFile(names[1])));
        // A middle row: the same row index now shows the album that followed.
        m_dialog->onDlgopenlbmBtnDelete();
        // An album is its file plus the page folder of the same name, and both have to go.
        EXPECT_FALSE(QFileInfo::exists(albumFile(names[1])));
        EXPECT_FALSE(QFileInfo::exists(m_folder + QLatin1Char('/') + names[1]));
        EXPECT_EQ(m_dialog->m_AlbumList.size(), 3);
        // Of rows 0 to 3, row 1 was deleted, so the old names[2] has moved up into row 1.
        EXPECT_EQ(m_dialog->m_AlbumListTable->currentRow(), 1);
        EXPECT_EQ(m_dialog->m_AlbumListTable->currentItem()->text(), names[2]);
        // The last row: row 0 afterwards.
        m_dialog->m_AlbumListTable->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
        m_dialog->onDlgopenlbmBtnDelete();
        EXPECT_EQ(m_dialog->m_AlbumList.size(), 2);
        EXPECT_EQ(m_dialog->m_AlbumListTable->currentRow(), 0);
    });
    // What else the category folder holds stays.
    for (const char* kept : {"notes.txt", "a.XLB", "$Untitled_Album.xlb", "c.xlb"})
        EXPECT_TRUE(QFileInfo::exists(m_folder + QLatin1Char('/') + QLatin1String(kept))) << kept;
}

// Imports twice into the open Demo album, first after the current page with photos and then
// without them, and checks page order, page content and the storyboard's strip.
TEST_F(OpenAlbum, ImportedPagesAreCopiedToFreshNamesAfterTheCurrentPageInSourceOrder)
{
    openDemo();
    CAlbumManager* album = m_controller->albumData();
    const QString page = QString::fromStdString(m_controller->getPageExt());
    // With photos kept: pages 1 and 3 of Trip go in after the first page, in that order.
    QTimer::singleShot(0, [this] {
        // Checked first, as the insert choice used below must be on offer when pages are imported.
        ASSERT_TRUE(m_dialog->m_btnInsert->isVisible());
        selectAlbum(QStringLiteral("Trip"));
        m_dialog->m_btnInsert->setChecked(true);
        m_dialog->m_btnWithPhoto->setChecked(true);
        // Selecting all three and dropping index 1 leaves indexes 0 and 2, a selection with a gap.
        m_dialog->m_ctrl->selectAllCells();
        m_dialog->m_ctrl->deSelectSingleItem(1);
        m_dialog->onDlgopenlbmBtnOk();
    });
    // Returns once the window has closed, which is why the timer with the user's steps is queued
    // before it.
    FOLImportPagesCommand(*m_controller);
    EXPECT_FALSE(m_controller->m_blImportPages);
    // Three pages plus two imported. The expected order is Page001, copy, copy, Page002, Page003.
    ASSERT_EQ(album->getNoOfAlbumPages(), 5);
    const QStringList order = pageOrder(album->get_LBM_FilePath());
    ASSERT_EQ(order.size(), 5);
    EXPECT_EQ(order[0], QStringLiteral("Page001"));
    EXPECT_EQ(order[3], QStringLiteral("Page002"));
    EXPECT_EQ(order[4], QStringLiteral("Page003"));
    // A set drops duplicates, so five entries mean that no imported page took a name already in
    // use.
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), 5);  // fresh names
    // The copies hold Trip's first and third pages, in source order, with their photos.
    const auto text = [&](int index) {
        // Looks the page up by index at each call, so the same helper also serves after the second
        // import.
        QFile file(album->getPagePath(index, page));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_TRUE(text(1).contains(QStringLiteral("Pictures/photo1.jpg")));
    EXPECT_FALSE(text(1).contains(QStringLiteral("Pictures/photo3.jpg")));
    EXPECT_TRUE(text(2).contains(QStringLiteral("Pictures/photo3.jpg")));
    // The album's own record of used files must include the imported page's photo, by its path
    // under the application folder.
    EXPECT_TRUE(album->isFileUsedInAlbum(
        QString::fromStdString((m_controller->getApplicationPath() / "Demo Album" / "Pictures" / "photo3.jpg").string())));
    EXPECT_EQ(FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages->getTotalCount(), 5);

    // Without photos: the imported page's photos become placeholders.
    QTimer::singleShot(0, [this] {
        selectAlbum(QStringLiteral("Trip"));
        EXPECT_FALSE(m_dialog->m_btnWithPhoto->isChecked());  // unticked at each set-up
        // The insert choice is not touched in this round and the page is expected at the end,
        // index 5 of six.
        m_dialog->m_ctrl->selectItem(0, 0, true);
        m_dialog->onDlgopenlbmBtnOk();
    });
    FOLImportPagesCommand(*m_controller);
    ASSERT_EQ(album->getNoOfAlbumPages(), 6);
    // The shared start of the path covers every numbered photo at once.
    EXPECT_FALSE(text(5).contains(QStringLiteral("Pictures/photo")));
    EXPECT_TRUE(text(5).contains(QStringLiteral("/H.jpg")) || text(5).contains(QStringLiteral("/V.jpg")));
    EXPECT_TRUE(text(5).contains(QStringLiteral("Pictures/clipart1.png")));  // clip-art is not a photo
    EXPECT_EQ(pageOrder(album->get_LBM_FilePath()).size(), 6);
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join('\n').toStdString();
}

// With the album's page window closed, the current page is the one chosen in the strip: an
// imported page inserted after the current page goes after that one.
TEST_F(OpenAlbum, WithNoPageOpenPagesInsertedAfterTheCurrentGoAfterThePageChosenInTheStrip)
{
    openDemo();
    CAlbumManager* album = m_controller->albumData();
    FOLDocument* first = m_controller->getActiveDoc();
    ASSERT_NE(first, nullptr);
    // Leaves the album open without an active document; the next check makes sure of that, since
    // the strip's selection counts only then.
    FOLCloseDocument(*m_controller, *first);
    ASSERT_EQ(m_controller->getActiveDoc(), nullptr);
    FOLThumbListCtrl* strip = FOLStoryBoardController::sharedStoryBoardController()->m_LstCtrlAlbumPages;
    ASSERT_EQ(strip->getTotalCount(), 3);
    // Index 1 is Page002, so the import should land at index 2 and push Page003 to index 3.
    strip->selectItem(1, 0, true);
    QTimer::singleShot(0, [this] {
        selectAlbum(QStringLiteral("Trip"));
        m_dialog->m_btnInsert->setChecked(true);
        m_dialog->m_ctrl->selectItem(0, 0, true);
        m_dialog->onDlgopenlbmBtnOk();
        // An OK that took nothing leaves the window up: the test ends it.
        EXPECT_FALSE(m_dialog->isVisible()) << "OK did not import";
        // Without this a refused OK would leave the modal window up, and the import command below
        // would not return.
        if (m_dialog->isVisible())
            m_dialog->onDlgopenlbmBtnCancel();
    });
    FOLImportPagesCommand(*m_controller);
    const QStringList order = pageOrder(album->get_LBM_FilePath());
    ASSERT_EQ(order.size(), 4);
    EXPECT_EQ(order[0], QStringLiteral("Page001"));
    EXPECT_EQ(order[1], QStringLiteral("Page002"));
    EXPECT_EQ(order[3], QStringLiteral("Page003"));
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join('\n').toStdString();
}

// Switches between marking used photos and importing pages, then confirms in the marking mode: the
// album's files join the controller's list and the open album gains no page.
TEST_F(OpenAlbum, IndicateUsedPhotosAddsTheAlbumsFilesAndUntickingGoesBackToImport)
{
    openDemo();
    QTimer::singleShot(0, [this] {
        selectAlbum(QStringLiteral("Trip"));
        // click() emits the clicked signal as a user's click does; setChecked() would not.
        m_dialog->m_btnUsedPhotoIndicator->click();
        EXPECT_TRUE(m_controller->g_blImportAlbum);
        // Marking concerns the whole album, so turning it on selects all its pages.
        EXPECT_EQ(m_dialog->m_ctrl->getSelectedItemCount(), m_dialog->m_ctrl->getTotalCount());
        m_dialog->m_btnInsert->click();
        EXPECT_FALSE(m_controller->g_blImportAlbum);
        EXPECT_FALSE(m_dialog->m_btnUsedPhotoIndicator->isChecked());
        // Back in import mode the full selection is reduced to a single page.
        EXPECT_EQ(m_dialog->m_ctrl->getSelectedItemCount(), 1);
        m_dialog->m_btnUsedPhotoIndicator->click();
        m_dialog->onDlgopenlbmBtnOk();
    });
    FOLImportPagesCommand(*m_controller);
    EXPECT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 3);  // no page imported
    const auto trip = FOLUnarchiver().unarchiveAlbumForLists(albumFile(QStringLiteral("Trip")));
    ASSERT_TRUE(trip);
    // With an empty list the loop below would pass without checking anything.
    EXPECT_FALSE(trip->getFileList().isEmpty());
    for (const QString& file : trip->getFileList())
        EXPECT_TRUE(m_controller->g_ImportAlbumList.contains(file));
    // Put back by hand, because the next test gets the same shared window.
    m_controller->g_blImportAlbum = false;
    m_dialog->m_btnUsedPhotoIndicator->setChecked(false);
}

// The summary describes the album chosen and none once a category without a chosen album is
// shown; it counts pages as the album designer's page label does: a spread of a panoramic book
// holds two pages.
TEST_F(OpenAlbum, TheSummaryCountsTheBooksPagesAndDescribesOnlyTheAlbumChosen)
{
    {
        // Filled while reading and handed back when writing, so the album's settings survive the
        // rewrite. The braces end both objects before the window reads the file.
        CAlbumConfigData chosen;
        auto book = FOLUnarchiver().unarchiveAlbum(albumFile(QStringLiteral("Trip")), &chosen);
        ASSERT_TRUE(book);
        ASSERT_EQ(book->getNoOfAlbumPages(), 3);
        book->setIsPanaromic(true);
        book->setHasCoverPage(false);
        book->setAlbumFirstPgPosition(false);
        // Three spreads of two pages, without a cover: 3 x 2 = 6, while getNoOfAlbumPages() still
        // says 3.
        book->setNoOfPages(6);
        ASSERT_TRUE(FOLArchiver().archiveAlbum(*book, chosen, albumFile(QStringLiteral("Trip"))));
    }
    const QString other = m_dir.path() + QStringLiteral("/Empty");
    ASSERT_TRUE(QDir().mkpath(other));
    m_controller->appInfo().getCategoryGrp(CAppInfo::kProjects)->insertCatInfo(QStringLiteral("Empty"), other,
                                                                                  QStringLiteral(".xlb"), true, false);
    run([this] {
        selectAlbum(QStringLiteral("Trip"));
        EXPECT_EQ(m_dialog->txtName->text(), QStringLiteral("Trip.xlb"));
        EXPECT_EQ(m_dialog->txtPages->text(), QStringLiteral("6")) << "three spreads of a panoramic book";
        selectAlbum(QStringLiteral("Demo"));
        // Demo's file was not rewritten, so it counts one page for each of its three album pages.
        EXPECT_EQ(m_dialog->txtPages->text(), QStringLiteral("3"));
        // Another category, with no album in it: nothing is described.
        const int row = m_dialog->m_CategoryList->count() - 2;
        ASSERT_GE(row, 1);
        CSelectableMatrix* grid = m_dialog->m_CategoryList->getCategoryListMatrix();
        // At least 1, since the row count is a divisor below.
        const int rows = std::max(1, grid->numberOfRows());
        QTest::mouseClick(grid, Qt::LeftButton, {},
                          QPoint(int((row / rows + 0.5) * grid->cellWidth()), int((row % rows + 0.5) * grid->cellHeight())));
        // Confirms that the click hit the intended entry before anything is concluded from empty
        // fields.
        ASSERT_EQ(m_dialog->m_CategoryList->selectedItemText(), QStringLiteral("Empty"));
        EXPECT_TRUE(m_dialog->m_AlbumList.isEmpty());
        // Demo's summary was on show just before, so any text it left behind would be found here.
        for (const QLabel* field : {m_dialog->txtName, m_dialog->txtPath, m_dialog->txtPages, m_dialog->txtPhotos,
                                    m_dialog->txtFileSize})
            EXPECT_TRUE(field->text().isEmpty()) << "the summary still shows " << field->text().toStdString();
    });
}
