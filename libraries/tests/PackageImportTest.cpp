// The package import dialog: listing, description and totals, the free-space check, and
// the import on its worker with Stop, categories and the closing message.
#include "../../app/tests/WindowTestApplication.h"
#include "../../panels/controls/tests/support/SharedChooserRun.h"

#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "DlgNewCategoryController.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLPackageWriter.h"
#include "FOLSmallControls.h"
#include "FOLThumbListCtrl.h"
#include "ImportTemplateDlgController.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The bar covers x 30 to 49 and y 20 to 99, off centre on purpose, so a mirrored or badly scaled
// preview shows up when single pixels of the dialog's picture are sampled.
QByteArray pngPreview()
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    for (int y = 20; y < 100; ++y)
        for (int x = 30; x < 50; ++x)
            image.setPixel(x, y, qRgb(250, 210, 40)); // an upright bar on the left
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Each test gets its own application folder and package folder. The hooks set here are static and
// point into the fixture, so TearDown has to take them back before the members are destroyed.
class PackageImportTest : public ::testing::Test {
protected:
    QTemporaryDir app;
    QTemporaryDir folder;
    CAppInfo settings;
    QStringList alerts;          // informative texts, in order
    // Gives the button index returned for every alert, 0 unless a test replaces it. The installed
    // hook calls this member at the time of the alert, so assigning a new function is enough.
    std::function<int(const QString&)> answer = [](const QString&) { return 0; };
    QString chooserStart;

    void SetUp() override
    {
        WindowTestApplication();
        FOLMac_Edtr_Alert::text(QStringLiteral("Error")); // the string table is read before the folder moves
        FOLSetApplicationFolder(app.path().toStdString());
        FOLLibraryKinds::setCategorySettings(&settings);
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            alerts << alert.informative;
            return answer(alert.informative);
        });
        // Stands in for the folder chooser: it notes where the dialog wanted to start and returns
        // the test's package folder at once.
        FOL_Mac_OpenPanel::setAnswerer([this](const QString& start, const QStringList&) {
            chooserStart = start;
            return folder.path();
        });
        // 1 << 40 bytes are 1,048,576 MB, far above what the packages here ask for, so the space
        // check passes unless a test sets a source of its own.
        ImportTemplateDlgController::setFreeSpaceSource([](const QString&) { return qint64(1) << 40; });
    }
    void TearDown() override
    {
        // Pool work may still use the folder, the settings and the hooks, so it has to finish
        // before they are put back.
        FOLThreadPool::shared().waitUntilIdle();
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLLibraryKinds::setCategorySettings(nullptr);
        FOLMac_Edtr_Alert::setFullAnswerer(nullptr);
        FOL_Mac_OpenPanel::setAnswerer(nullptr);
        ImportTemplateDlgController::setFreeSpaceSource(nullptr);
    }

    // Expectations go through the same string table as the dialog, so they hold whatever wording
    // the table has.
    static QString t(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

    // A package of one border and one mask for the volume, needing the given space.
    QString package(const QString& name, const QString& volume, const QString& space, int padTo = 0)
    {
        FOLPackageWriter writer;
        writer.setKey(QStringLiteral("Vistara"));
        // One border and one mask, matching the two entries added below; the dialog shows these
        // counts in its fields.
        writer.setCounts(1, 0, 0, 1, 0);
        writer.setSpaceNeeded(space);
        writer.setVolume(volume);
        writer.setCategory(QStringLiteral("Frames"));
        writer.setDimension(QStringLiteral("20 x 30 cm"));
        writer.setDPI(300);
        // After an import this entry is found as Borders/<volume>/<volume>-border.png, so the
        // frames folder in its stored name is not kept.
        writer.addEntry(16, QStringLiteral("frames\\%1-border.png").arg(volume), QByteArray(400, 'b'));
        writer.addEntry(19, QStringLiteral("%1-mask.png").arg(volume), QByteArray(300, 'm'));
        QByteArray preview = pngPreview();
        writer.setPreview(preview);
        if (padTo) {
            // The package is built once with the plain preview to learn its size, and the
            // difference is appended to the preview as zero bytes. With padTo 600 * 1024 the file
            // comes to 614400 bytes, which the size totals rely on.
            preview.append(QByteArray(padTo - writer.build().size(), '\0'));
            writer.setPreview(preview);
        }
        const QString path = folder.filePath(name);
        // EXPECT and not ASSERT, because a fatal gtest assertion needs a function returning void.
        EXPECT_TRUE(writer.write(path, nullptr));
        return path;
    }

    void list(ImportTemplateDlgController& dialog)
    {
        // The spy has to exist before the click, as the listing may end during it. The count is
        // looked at first because wait() only notices signals that arrive after it is called.
        QSignalSpy listed(dialog.list(), &FOLThumbListCtrl::listingDone);
        dialog.findChild<QPushButton*>(QStringLiteral("otlSetPathBtn"))->click();
        ASSERT_TRUE(listed.count() > 0 || listed.wait(5000));
        // Lets events still queued after the signal run, so that the fields and buttons are up to
        // date for the caller.
        QApplication::processEvents();
    }
    // For imports that really start: it waits for importEnded after the click has returned. Starts
    // that are refused are clicked directly by the tests, since there is no worker to wait for.
    void runImport(ImportTemplateDlgController& dialog)
    {
        QSignalSpy ended(&dialog, &ImportTemplateDlgController::importEnded);
        dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->click();
        ASSERT_TRUE(ended.wait(10000));
    }
    // Paths relative to the application folder. TempPackage is left out because describing a
    // package already puts its preview there, and the list is sorted because the iterator promises
    // no order.
    QStringList files() const
    {
        QStringList found;
        QDirIterator it(app.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(app.path().size() + 1);
        found.removeIf([](const QString& f) { return f.startsWith(QLatin1String("TempPackage/")); });
        found.sort();
        return found;
    }
    // Counts matches instead of looking for one, so a category added twice by a repeated import is
    // noticed.
    int categories(int kind, const QString& name) const
    {
        int n = 0;
        for (const auto& c : const_cast<CAppInfo&>(settings).getCategoryGrp(kind)->list())
            n += c->m_szName == name && c->m_szFilter == QLatin1String("All format");
        return n;
    }
};

} // namespace

TEST_F(PackageImportTest, ListsOnlyPackagesAndDescribesTheFirst)
{
    package(QStringLiteral("Gold.exe"), QStringLiteral("Gold"), QStringLiteral("12 MB"));
    // It shares the .exe ending with the real package, so the listing has to decide by content,
    // and it must pass over this file without an alert.
    QFile other(folder.filePath(QStringLiteral("setup.exe")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("MZ not a package at all, TAL_PRJ_70");
    other.close();

    ImportTemplateDlgController dialog;
    dialog.show();
    EXPECT_EQ(dialog.list()->getTotalCount(), 0);
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->isEnabled());
    list(dialog);
    EXPECT_EQ(chooserStart, app.filePath(QStringLiteral("ImportTemplate")));
    ASSERT_EQ(dialog.list()->getTotalCount(), 1);
    EXPECT_TRUE(dialog.list()->isItemSelected(0));
    const std::pair<const char*, QString> fields[] = {
        {"otlFileName", "Gold"},       {"otlDiskSpace", "12 MB"}, {"otlVolume", "Gold"},   {"otlCategory", "Frames"},
        {"otlDimension", "20 x 30 cm"}, {"otlDPI", "300"},        {"otlBorder", "1"},      {"otlMasks", "1"},
        {"otlBrushes", "0"},           {"otlItemselected", "1"},
    };
    for (const auto& [name, value] : fields)
        EXPECT_EQ(dialog.fieldText(name), value) << name;
    // Describing the selected package writes its preview here, before any import.
    EXPECT_TRUE(QFile::exists(app.filePath(QStringLiteral("TempPackage/KSVPackage.jpg"))));
    const QLabel* preview = dialog.findChild<QLabel*>(QStringLiteral("otlpreviewImage"));
    ASSERT_FALSE(preview->pixmap().isNull());
    const QImage shown = preview->pixmap().toImage();
    // The points are taken in proportion, so the size of the shown pixmap does not matter: a
    // quarter across and half down is (40, 60) in the original, inside the bar, and three quarters
    // across is (120, 60), on the blue ground.
    EXPECT_EQ(QColor(shown.pixel(shown.width() / 4, shown.height() / 2)).red(), 250) << "the bar stays on the left";
    EXPECT_EQ(QColor(shown.pixel(shown.width() * 3 / 4, shown.height() / 2)).blue(), 160);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(';').toStdString();
    // Kept for a look where the test runs (the build tree), when a "grabs" folder is there.
    dialog.grab().save(QStringLiteral("grabs/import-dialog.png"));
}

TEST_F(PackageImportTest, AFolderWithoutPackagesSaysSo)
{
    // The chooser hook returns the package folder, which is still empty here.
    ImportTemplateDlgController dialog;
    list(dialog);
    EXPECT_EQ(alerts, QStringList{t("No_package_Msg")});
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->isEnabled());
}

TEST_F(PackageImportTest, TotalsOfTheSelection)
{
    package(QStringLiteral("a.exe"), QStringLiteral("A"), QStringLiteral("12 MB"), 600 * 1024);
    package(QStringLiteral("b.exe"), QStringLiteral("B"), QStringLiteral("1.5 MB"), 500 * 1024);
    package(QStringLiteral("c.exe"), QStringLiteral("C"), QStringLiteral("0.5MB"), 300 * 1024);
    ImportTemplateDlgController dialog;
    list(dialog);
    ASSERT_EQ(dialog.list()->getTotalCount(), 3);
    // Selects the range from the first to the last index, both included. Selecting from code is
    // followed by onClick() so that the fields are worked out again.
    dialog.list()->selectItem(0, 2, false);
    dialog.onClick();
    // 12 + 1.5 + 0.5 = 14; the third package writes its need without a space before the unit and
    // still counts.
    EXPECT_EQ(dialog.fieldText("otlDiskSpace"), QStringLiteral("14.00 MB"));
    // 600 + 500 + 300 = 1400 KB, and 1400 / 1024 = 1.367. The first two alone give 1100 / 1024 =
    // 1.074, and a sum below 1 MB stays in KB.
    EXPECT_EQ(dialog.fieldText("otlFileSize"), QStringLiteral("1.37 MB"));
    dialog.list()->deSelectAll();
    dialog.list()->selectItem(0, 1, false);
    dialog.onClick();
    EXPECT_EQ(dialog.fieldText("otlFileSize"), QStringLiteral("1.07 MB"));
    dialog.list()->deSelectAll();
    dialog.list()->selectItem(2, 2, false);
    dialog.onClick();
    EXPECT_EQ(dialog.fieldText("otlFileSize"), QStringLiteral("300.00 KB"));
    EXPECT_EQ(dialog.fieldText("otlFileName"), QStringLiteral("c"));
    dialog.list()->deSelectAll();
    dialog.onClick();
    // With nothing selected the field holds a single space, not an empty text.
    EXPECT_EQ(dialog.fieldText("otlFileSize"), QStringLiteral(" "));

    // Select all shows gigabytes from 1024 MB on.
    package(QStringLiteral("d.exe"), QStringLiteral("D"), QStringLiteral("2034 MB"));
    list(dialog);
    dialog.findChild<QCheckBox*>(QStringLiteral("otlSelectAll"))->click();
    EXPECT_EQ(dialog.list()->getSelectedItemCount(), 4);
    // 12 + 1.5 + 0.5 + 2034 = 2048 MB, which is 2 GB.
    EXPECT_EQ(dialog.fieldText("otlDiskSpace"), QStringLiteral("2.00 GB"));
    EXPECT_EQ(dialog.fieldText("otlItemselected"), QStringLiteral("4"));
    dialog.findChild<QCheckBox*>(QStringLiteral("otlSelectAll"))->click();
    EXPECT_EQ(dialog.list()->getSelectedItemCount(), 0);
}

TEST_F(PackageImportTest, ImportsIntoTheLibrariesOnceAndAddsOneCategoryPerKind)
{
    package(QStringLiteral("Gold.exe"), QStringLiteral("Gold"), QStringLiteral("100 MB"));
    ImportTemplateDlgController dialog;
    list(dialog);

    // Exactly as much free space as required is refused; nothing is written.
    ImportTemplateDlgController::setFreeSpaceSource([](const QString& where) {
        // The space is asked for the application folder, where the libraries are written, not for
        // the folder holding the packages.
        EXPECT_EQ(where, QString::fromStdString(FOLApplicationFolder().string()));
        return qint64(100) * 1048576;
    });
    dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->click();
    EXPECT_EQ(alerts, QStringList{t("IDS_DISKSPACE_FULL")});
    EXPECT_FALSE(dialog.importOn());
    EXPECT_EQ(files(), QStringList());

    // One megabyte more than needed is enough for the import to start.
    ImportTemplateDlgController::setFreeSpaceSource([](const QString&) { return qint64(100) * 1048576 + 1048576; });
    // The second round imports the same package over the first: the files and the category count
    // must come out the same, with no duplicates.
    for (int round = 0; round < 2; ++round) {
        alerts.clear();
        // A finished import clears the selection, as checked below, so each round selects again.
        dialog.list()->selectItem(0, 0, false);
        runImport(dialog);
        EXPECT_EQ(alerts, QStringList{t("Import_sucess")});
        EXPECT_EQ(files(), QStringList({"Borders/Gold/Gold-border.png", "Masks/Gold/Gold-mask.png"}));
        EXPECT_EQ(categories(CAppInfo::kBorders, QStringLiteral("Gold")), 1);
        EXPECT_EQ(categories(CAppInfo::kMasks, QStringLiteral("Gold")), 1);
        EXPECT_EQ(dialog.list()->getSelectedItemCount(), 0);
        EXPECT_FALSE(dialog.importOn());
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->isVisible() || !dialog.isVisible());
    }
    EXPECT_EQ(settings.getCategoryGrp(CAppInfo::kBorders)->getCatInfoFromName(QStringLiteral("Gold"))->m_szPath,
              app.filePath(QStringLiteral("Borders/Gold")));

    // Nothing selected.
    alerts.clear();
    // The last round left nothing selected, so Start only brings the message.
    dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->click();
    EXPECT_EQ(alerts, QStringList{t("None_Selected_MSG")});
}

TEST_F(PackageImportTest, StopAsksAndNoGoesOnWhileYesEndsWithoutSuccess)
{
    // The No round comes first and imports all three packages; the Yes round then has to end
    // without the last one.
    for (const bool yes : {false, true}) {
        for (const char* v : {"A", "B", "C"})
            package(QStringLiteral("%1.exe").arg(QLatin1String(v)), QLatin1String(v), QStringLiteral("1 MB"));
        // The No round's files would otherwise still be there when the Yes round checks that C was
        // not written.
        QDir(app.path()).removeRecursively();
        QDir().mkpath(app.path());
        alerts.clear();
        // Index 1 means No to the abort question; everything else, the closing message included,
        // gets 0.
        answer = [&](const QString& text) { return text == t("Import_Abort") && !yes ? 1 : 0; };
        ImportTemplateDlgController dialog;
        list(dialog);
        dialog.findChild<QCheckBox*>(QStringLiteral("otlSelectAll"))->click();
        QSignalSpy ended(&dialog, &ImportTemplateDlgController::importEnded);
        dialog.findChild<QPushButton*>(QStringLiteral("otlStartStopBtn"))->click();
        // Stop before the main thread has answered anything: the worker asks at the latest
        // before the second package.
        EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("otlStopBtn"))->isVisibleTo(&dialog));
        dialog.onStopBtnClk();
        // Waiting runs the event loop, which lets the main thread answer the worker's question.
        ASSERT_TRUE(ended.wait(10000));
        ASSERT_FALSE(alerts.isEmpty());
        EXPECT_EQ(alerts.first(), t("Import_Abort"));
        if (yes) {
            EXPECT_EQ(alerts.size(), 1) << alerts.join(';').toStdString();
            // Only the last package is checked, because how far the worker got before it asked
            // depends on timing.
            EXPECT_FALSE(QFile::exists(app.filePath(QStringLiteral("Borders/C/C-border.png"))));
        } else {
            EXPECT_EQ(alerts, QStringList({t("Import_Abort"), t("Import_sucess")}));
            EXPECT_TRUE(QFile::exists(app.filePath(QStringLiteral("Borders/C/C-border.png"))));
        }
    }
}

TEST_F(PackageImportTest, ADamagedPackageIsReportedByNameAndWritesNothing)
{
    const QString good = package(QStringLiteral("a-good.exe"), QStringLiteral("Good"), QStringLiteral("1 MB"));
    FOLPackageWriter writer;
    // As a volume, the parent folder would lead out of the library's own folder into the
    // application folder, where files() would find the entry. The writer accepts it, so the
    // refusal has to come from the import.
    writer.setVolume(QStringLiteral(".."));
    writer.addEntry(16, QStringLiteral("evil.png"), QByteArray(10, 'e'));
    const QString bad = folder.filePath(QStringLiteral("b-bad.exe"));
    ASSERT_TRUE(writer.write(bad, nullptr));
    ImportTemplateDlgController dialog;
    list(dialog);
    dialog.findChild<QCheckBox*>(QStringLiteral("otlSelectAll"))->click();
    runImport(dialog);
    // One closing alert for the whole run: it begins with the failure text, names the damaged file
    // and leaves out the success text, while the good package is still imported.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(t("IDS_IMPORT_FAILED")));
    EXPECT_TRUE(alerts[0].contains(bad)) << alerts[0].toStdString();
    EXPECT_FALSE(alerts[0].contains(t("Import_sucess")));
    EXPECT_EQ(files(), QStringList({"Borders/Good/Good-border.png", "Masks/Good/Good-mask.png"}));
}

// The package import and the category dialog share one folder chooser: each run shows its own
// dialog's title and folder, with nothing left chosen from the other dialog's run for Return
// to take.
TEST_F(PackageImportTest, TheSharedFolderChooserStartsCleanInEachDialog)
{
    // This test needs the real shared chooser, which the fixture's hook would bypass.
    FOL_Mac_OpenPanel::setAnswerer(nullptr);
    package(QStringLiteral("a.exe"), QStringLiteral("A"), QStringLiteral("1 MB"));
    QTemporaryDir cats;
    ImportTemplateDlgController packages;
    QPushButton* packagesPath = packages.findChild<QPushButton*>(QStringLiteral("otlSetPathBtn"));
    DlgNewCategoryController& category = DlgNewCategoryController::sharedInstance();
    QPushButton* categoryPath = nullptr;
    // The button is found by its caption, taken from the string table.
    for (QPushButton* b : category.findChildren<QPushButton*>())
        if (b->text() == t("ID_TITLE_SET_PATH"))
            categoryPath = b;
    ASSERT_TRUE(packagesPath && categoryPath);
    ChooserSeen seen;

    // The packages' folder chosen in the package import, then a folder in the category dialog.
    workSharedChooser(seen, folder.path());
    packagesPath->click();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title.toStdString(), t("Select Path").toStdString());
    workSharedChooser(seen, cats.path());
    categoryPath->click();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title.toStdString(), t("Open").toStdString());
    EXPECT_EQ(seen.name.toStdString(), std::string());
    EXPECT_EQ(category.pathField()->text().toStdString(), QDir::cleanPath(cats.path()).toStdString());

    // The package import again: Return takes its own folder, which lists the package (a
    // listing of the first choice may still end meanwhile, so the list itself is waited for).
    alerts.clear();
    workSharedChooser(seen, QString());
    packagesPath->click();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title.toStdString(), t("Select Path").toStdString());
    EXPECT_EQ(seen.folder.toStdString(), QDir(folder.path()).absolutePath().toStdString());
    EXPECT_EQ(seen.name.toStdString(), std::string());
    EXPECT_TRUE(QTest::qWaitFor([&] { return packages.list()->getTotalCount() == 1; }, 5000))
        << "the package import lists " << packages.list()->getTotalCount() << " packages";
    // No alert may have come up, in particular none about a folder without packages. Joining the
    // texts makes a failure print them.
    EXPECT_EQ(alerts.join(QLatin1Char('|')).toStdString(), std::string());

    // And the category dialog's chooser has its own title again.
    workSharedChooser(seen, std::nullopt);
    categoryPath->click();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title.toStdString(), t("Open").toStdString());
    EXPECT_EQ(seen.name.toStdString(), std::string());
    EXPECT_EQ(category.pathField()->text().toStdString(), QDir::cleanPath(cats.path()).toStdString());
}
