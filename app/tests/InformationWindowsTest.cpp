/*
 * Checks the information windows for an album, a page and an image, both the figures they report
 * and how they lay them out. The earlier tests call the functions that gather the figures, using
 * files and pages built on the spot and one page of the demo album. The layout tests feed texts to
 * the panels or to the sizing structure, then either compare exact sizes or show the window and
 * measure its labels through expectNoTextCut, with long paths built by pathOf. The last test joins
 * the two halves: texts gathered from the demo album are passed on to the three panels.
 */
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "PaintPropertyId.h"
#include "support/FakeDocumentView.h"
#include "FOLDocument.h"
#include "FOLInformationCommands.h"
#include "FOLMacInfoPanels.h"
#include "FOLXmlUnarchiver.h"
#include "WindowTestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class InformationTest : public ::testing::Test {
protected:
    // Runs before each test. The folder path is relative, so it is made under the directory the
    // tests are started from; mkpath also succeeds when the folder already exists.
    void SetUp() override
    {
        WindowTestApplication();
        QDir().mkpath(QStringLiteral("grabs"));
    }
    // Makes a file of an exact length without writing any content: opening it for writing empties
    // it, and resize then extends it. A failed ASSERT here leaves only this helper, so the calling
    // test carries on and fails in its own checks.
    static void writeFile(const QString& path, qint64 size)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
    static QString demoFolder() { return QStringLiteral(FOL_TEST_APP_DIR "/Demo Album"); }
};

TEST_F(InformationTest, AlbumSizeCountsOnlyThePageFilesInWholeMegabytes)
{
    struct Case {
        std::vector<std::pair<const char*, qint64>> files;  // in the page folder
        unsigned expected;
    };
    // The sizes are added up first and then cut down to whole megabytes of 1,000,000 bytes:
    // 1,500,000 + 600,000 gives 2, and 999,999 gives 0. The row with two halves of 500,000 pins
    // both rules, since rounding each file alone, or dividing by 1,048,576, would give 0 instead
    // of 1. It also shows that .xbi files count beside .xpg files.
    const Case cases[] = {
        {{{"Page001.xpg", 1500000}, {"Page002.xpg", 600000}}, 2},
        {{{"Page001.xpg", 999999}}, 0},
        {{{"Page001.xpg", 500000}, {"Page001.xbi", 500000}}, 1},
        // Other extensions, and the extension's case, count for nothing.
        {{{"Page001.XPG", 5000000}, {"Page001.jpg", 5000000}, {"notes.txt", 9000000}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        // A new folder for each case, removed at the end of the loop body, keeps one case's files
        // out of the next sum.
        QTemporaryDir album;
        QDir(album.path()).mkpath(QStringLiteral("Trip"));
        // At 3,000,000 bytes this file would raise every result by 3 if it were counted, so no row
        // could pass by accident.
        writeFile(album.filePath(QStringLiteral("Trip.xlb")), 3000000);  // the album file is not counted
        for (const auto& [name, size] : c.files)
            writeFile(album.filePath(QStringLiteral("Trip/") + QLatin1String(name)), size);
        EXPECT_EQ(calculateAlbumSize(album.path(), QStringLiteral("Trip")), c.expected) << c.files.size();
    }
    // A folder that does not exist, or a null file name, yields 0 rather than an error.
    EXPECT_EQ(calculateAlbumSize(QStringLiteral("/no/such/folder"), QStringLiteral("Trip")), 0u);
    EXPECT_EQ(getFileSize(nullptr), 0);
}

TEST_F(InformationTest, DimensionTextLosesItsBracketedPart)
{
    // One space goes together with the brackets, so neither a trailing nor a doubled space is
    // left: "10.00 X 12.00 (300) - Inches" keeps a single space before the dash. A closing bracket
    // that comes before the opening one does not form a pair, and the text stays as it is.
    const std::pair<QString, QString> cases[] = {
        {"30 x 20 cm (A4)", "30 x 20 cm"},
        {"10.00 X 12.00 (300) - Inches", "10.00 X 12.00 - Inches"},
        {"20 x 20 cm", "20 x 20 cm"},  // without brackets: shown as it is
        {"", ""},
        {"odd ) text (", "odd ) text ("},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(calculateDimension(text), shown) << text.toStdString();
}

TEST_F(InformationTest, PagePhotosCountDistinctFilesOfPhotosOnly)
{
    FOLDocument page;
    // Two photo objects share one file, so the photo count (2) and the file count (1) must differ,
    // and the file list names the path once.
    auto a = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
    a->setPhotoFileName("/photos/one.jpg");
    auto b = std::make_shared<CPaintPhoto>(FOLMakeRect(20, 0, 10, 10));
    b->setPhotoFileName("/photos/one.jpg");
    page.Add(a, false);
    page.Add(b, false);
    PAGE_PHOTO_INFO info;
    findPhotoDetailsOfPage(page, &info);
    EXPECT_EQ(info.nPhotoCount, 2);
    EXPECT_EQ(info.nFileCount, 1);
    EXPECT_EQ(info.nReserved, 0);
    EXPECT_EQ(info.files, QStringList{"/photos/one.jpg"});

    // A demo page with clip-art: the clip-art is not a photo.
    FOLDocument demo;
    // The page gets its canvas data before the reader fills it, as in the other place here that
    // reads a page.
    demo.setCanvasData(std::make_unique<CCanvasData>());
    ASSERT_TRUE(FOLUnarchiver().unarchivePage((demoFolder() + "/Demo/Page001.xpg").toUtf8().constData(), &demo));
    int photos = 0, clipart = 0;
    // Counts the page independently of the function under test: an image object of kind 0 is a
    // photo, and any other kind goes to the clip-art count.
    for (const auto& object : demo.getObjects()) {
        if (auto* p = dynamic_cast<CPaintPhoto*>(object.get()))
            (p->paintImageKind() == 0 ? photos : clipart)++;
    }
    // The same info is passed again while it still holds the 2 photos of the first page, so the
    // check below also requires the function to start its count afresh.
    findPhotoDetailsOfPage(demo, &info);
    // Without any clip-art on the demo page, the comparison of photo counts would prove nothing
    // about leaving it out.
    EXPECT_GT(clipart, 0);
    EXPECT_EQ(info.nPhotoCount, photos);
}

TEST_F(InformationTest, ImageInformationGivesSizeDepthAndTheStatedResolution)
{
    QTemporaryDir folder;
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(QColor(80, 120, 160));
    // Image resolution is held in dots per metre: 11811 x 0.0254 is 299.9994, which has to be
    // reported as 300.
    photo.setDotsPerMeterX(11811);  // 300 dpi
    photo.setDotsPerMeterY(11811);
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo.save(path, "JPEG"));
    const auto info = imageInformation(path, "");
    ASSERT_TRUE(info);
    // The picture in memory uses 32 bits per pixel, but the depth reported is that of the saved
    // JPEG, three channels of 8 bits.
    EXPECT_EQ(info->dimensions, "300 X 200 24 bpp");
    EXPECT_EQ(info->dpi, std::optional<QString>("300 dpi"));
    // A file that cannot be found gives an empty result, not one with blank texts.
    EXPECT_FALSE(imageInformation(folder.filePath(QStringLiteral("missing.jpg")), ""));
}

TEST_F(InformationTest, ImageCommandShowsTheLastSelectedPhotoOnly)
{
    QTemporaryDir folder;
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 40));
    const QString path = folder.filePath(QStringLiteral("selected.png"));
    ASSERT_TRUE(picture.save(path, "PNG"));

    FOLDocument page;
    EXPECT_FALSE(selectedImageInformation(&page, "")) << "a page without a view";
    FakeDocumentView view(&page);
    page.setDrawView(&view);
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 100, 60));
    photo->setPhotoFileName(path.toStdString());
    // No such mask file is made: the mask is reported as the path stored in the photo's property.
    photo->setProperty(PROP_ALPHA_MASK_FILE, std::string("/masks/oval.png"));
    auto missing = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
    missing->setPhotoFileName(folder.filePath(QStringLiteral("gone.jpg")).toStdString());
    auto shape = std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 10, 10), false);
    page.Add(photo, false);
    page.Add(missing, false);
    page.Add(shape, false);

    EXPECT_FALSE(selectedImageInformation(&page, "")) << "nothing selected";
    view.select(photo.get(), false);
    const auto info = selectedImageInformation(&page, "");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->texts.path, path);
    EXPECT_TRUE(info->texts.dimensions.startsWith("120 X 80")) << info->texts.dimensions.toStdString();
    EXPECT_EQ(info->mask, "/masks/oval.png");
    EXPECT_TRUE(info->frame.isEmpty());
    // The shape is selected after the photo, and the result is empty: there is no falling back to
    // the photo chosen earlier.
    view.select(shape.get(), true);
    EXPECT_FALSE(selectedImageInformation(&page, "")) << "the last selected object is a shape";
    view.select(missing.get(), false);
    EXPECT_FALSE(selectedImageInformation(&page, "")) << "a photo whose file does not open";
    // The selection is cleared and the view detached before the test ends. The view is declared
    // after the page and so destroyed first, which would leave the page pointing at a dead view.
    view.select(nullptr, false);
    page.setDrawView(nullptr);
}

TEST_F(InformationTest, ImageWindowWidensForLongNames)
{
    const double h = 16;
    struct Case {
        double width;
        double windowGrowth, fieldGrowth;
        int lines;
    };
    // The field starts at 280 and grows by what the text lacks, up to 300: a width of 400 adds 400
    // - 280 = 120, while 1260 and 1300 both stop at 580. What still does not fit adds lines of
    // height h to the window, so 1300 gives 190 + 2 x 16 = 222. The last two rows lie on either
    // side of the step from one extra line to two.
    for (const Case& c : {Case{250, 0, 0, 0}, Case{400, 120, 120, 0}, Case{1260, 300, 300, 1}, Case{1300, 300, 300, 2}}) {
        FOLImageInfoSizing s;
        s.frame = {0, 0, 430, 190};
        s.imagefileName = {150, 160, 280, 20};
        s.sizeFileName(c.width, h);
        EXPECT_EQ(s.frame.width, 430 + c.windowGrowth) << c.width;
        EXPECT_EQ(s.imagefileName.width, 280 + c.fieldGrowth) << c.width;
        EXPECT_EQ(s.iMulfact, c.lines) << c.width;
        EXPECT_EQ(s.frame.height, 190 + c.lines * h) << c.width;
    }
    // A 600-point mask widens the window by 300; a frame and a file name of 450 then
    // widen only their fields, by 300.
    FOLImageInfoSizing s;
    s.frame = {0, 0, 430, 190};
    s.alphapath = s.frmPath = s.imagefileName = {150, 100, 280, 20};
    // The mask must be sized first for this case: it lacks 600 - 280 = 320, which is capped at
    // 300, and the window becomes 430 + 300 = 730.
    s.sizeAlpha(600, h);
    EXPECT_EQ(s.frame.width, 730);
    // On its own a text of 450 would need only 170 more. With the window already widened, both
    // fields take the full 300 and the window keeps its 730.
    s.sizeFrame(450, h);
    s.sizeFileName(450, h);
    EXPECT_EQ(s.frame.width, 730);
    EXPECT_EQ(s.frmPath.width, 580);
    EXPECT_EQ(s.imagefileName.width, 580);
    // The frame line moves below the wrapped mask line.
    EXPECT_EQ(s.iMulfactalpha, 0);
}

// A path of the given number of folders below the pictures folder, with spaces to break at.
QString pathOf(int folders)
{
    QString path = QStringLiteral("/home/someone/Pictures");
    // Each folder adds 28 characters, or 29 from the tenth on, so the whole path runs from 36
    // characters with no folders to 897 with 30. The path is only text; no such file is made.
    for (int i = 0; i < folders; ++i)
        path += QStringLiteral("/Summer holiday %1 by the sea").arg(i + 1);
    return path + QStringLiteral("/photo one.jpg");
}

// Every line the shown window holds is cut nowhere: it fits its label, on one line unless the
// label wraps, inside the window and clear of the other labels; each path is shown whole or,
// shortened, in its label's tool tip.
void expectNoTextCut(QWidget& panel, const QStringList& paths)
{
    // Labels count as visible only once their window is shown, and pending layout events must be
    // handled before their geometry is read.
    panel.show();
    QCoreApplication::processEvents();
    const QList<QLabel*> labels = panel.findChildren<QLabel*>();
    for (const QLabel* label : labels) {
        if (!label->isVisible())
            continue;
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        // A wrapping label is judged by the height its text needs at the label's present width;
        // any other label by the width of its text and the height of one line.
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << label->text().toStdString();
        } else {
            EXPECT_LE(metrics.horizontalAdvance(label->text()), room.width()) << label->text().toStdString();
            EXPECT_LE(metrics.height(), room.height()) << label->text().toStdString();
        }
        // A label's geometry is relative to its parent, so this check and the overlap check below
        // are meaningful only for labels that are direct children of the panel.
        EXPECT_TRUE(panel.rect().contains(label->geometry())) << label->text().toStdString();
        for (const QLabel* other : labels)
            EXPECT_TRUE(other == label || !other->isVisible() || !other->geometry().intersects(label->geometry()))
                << label->text().toStdString() << " under " << other->text().toStdString();
    }
    // A path passes only if one visible label carries it in full, as its text or its tool tip; a
    // shortened text alone is not enough.
    for (const QString& path : paths)
        EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(),
                                [&](const QLabel* l) { return l->isVisible() && (l->text() == path || l->toolTip() == path); }))
            << "neither shown nor in a tool tip: " << path.toStdString();
}

constexpr int kFolderCounts[] = {0, 3, 6, 9, 14, 30};

// Each line of the image window shows on one line, cut nowhere: a path longer than its field is
// shortened in its middle, its whole text in the tool tip; a path that fits shows whole.
TEST_F(InformationTest, ImageWindowShowsEachPathOnOneLine)
{
    for (int folders : kFolderCounts) {
        SCOPED_TRACE(folders);
        // The three paths end differently, so each has to be found in a label of its own and none
        // can stand in for another.
        const QString photo = pathOf(folders), mask = pathOf(folders) + QStringLiteral(" mask.png"),
                      frame = pathOf(folders) + QStringLiteral(" frame.png");
        FOLMacImageInfoPanel panel;
        panel.setAlpha(mask);
        panel.setFrameData(frame);
        panel.fillImageInfo(photo, QStringLiteral("4000 X 3000 24 bpp"), QStringLiteral("300 dpi"));
        expectNoTextCut(panel, {photo, mask, frame});
        if (folders == 30)
            ASSERT_TRUE(GrabWindowToPng(panel, QStringLiteral("info-image-long-paths")));
    }
}

// The album folder in the page and the project windows shows on one line as the image window's
// paths do: wrapped, it broke at a space and lost what went below its field.
TEST_F(InformationTest, PageAndProjectWindowsShowTheAlbumFolderOnOneLine)
{
    for (int folders : kFolderCounts) {
        SCOPED_TRACE(folders);
        const QString folder = pathOf(folders) + QStringLiteral("/Trip");
        FOLMacPageInfoPanel page;
        page.fillPageInfo(QStringLiteral("Trip"), folder, "2", "4", "20 x 20 cm", "300");
        {
            // The enclosing block ends this trace before the project window is checked, so a
            // failure names the right window.
            SCOPED_TRACE("page window");
            expectNoTextCut(page, {folder});
        }
        FOLMacProjectInfoPanel project;
        project.fillProjectInfo(QStringLiteral("Trip"), folder, "3", "4", "2  MB", "20 x 20 cm", "300");
        {
            SCOPED_TRACE("project window");
            expectNoTextCut(project, {folder});
        }
        if (folders == 30)
            ASSERT_TRUE(GrabWindowToPng(project, QStringLiteral("info-project-long-path")));
    }
}

// A long album name wraps onto as many lines as its field needs in the font it is shown in, the
// rows below it moved down: sized by the measured width alone, a name a little wider than its
// field broke onto a second line its one-line field had no room for.
TEST_F(InformationTest, PageAndProjectWindowsKeepEveryLineOfALongAlbumName)
{
    // The counts from 11 to 14 rise by a single word, to catch a name that only just passes the
    // end of a line; the larger ones need many lines.
    for (int words : {8, 11, 12, 13, 14, 16, 20, 30, 45}) {
        SCOPED_TRACE(words);
        QStringList name;
        // Cycles through the five words of the phrase, so 8 words read "Summer holiday by the sea
        // Summer holiday by".
        for (int i = 0; i < words; ++i)
            name << QStringLiteral("Summer holiday by the sea").section(u' ', i % 5, i % 5);
        const QString folder = pathOf(2) + QStringLiteral("/Trip");
        FOLMacPageInfoPanel page;
        page.fillPageInfo(name.join(u' '), folder, "2", "4", "20 x 20 cm", "300");
        {
            SCOPED_TRACE("page window");
            expectNoTextCut(page, {name.join(u' '), folder});
        }
        FOLMacProjectInfoPanel project;
        project.fillProjectInfo(name.join(u' '), folder, "3", "4", "2  MB", "20 x 20 cm", "300");
        {
            SCOPED_TRACE("project window");
            expectNoTextCut(project, {name.join(u' '), folder});
        }
        if (words == 45)
            ASSERT_TRUE(GrabWindowToPng(project, QStringLiteral("info-project-long-name")));
    }
}

TEST_F(InformationTest, PageWindowWidensOnceForNameAndPath)
{
    // A fixed measure in place of real font metrics makes the expected sizes below exact on every
    // machine.
    auto measure = [](const QString& text) { return QSizeF(text.size() * 10.0, 16); };  // 10 points a letter
    FOLMacPageInfoPanel panel(nullptr, measure);
    const double width = panel.sizing().window.width;
    const QString name(40, u'n'), path(40, u'p');  // 400 points each
    panel.fillPageInfo(name, path, QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("20 x 20 cm"), QStringLiteral("300"));
    // The name field ends at the 400 points the name measures, and the window has grown by 170 for
    // it. The path is just as long but keeps its 230.
    EXPECT_EQ(panel.sizing().window.width, width + 170);
    EXPECT_EQ(panel.sizing().projName.width, 400);
    EXPECT_EQ(panel.sizing().projPath.width, 230) << "the path does not widen again";
    EXPECT_EQ(panel.value(QStringLiteral("projPageNo")), "7") << "the page number as the caller passes it";
    // A long path wraps onto more lines and lifts its caption.
    FOLMacProjectInfoPanel project(nullptr, measure);
    // 116 letters measure 1160 points, more than the 530 at which the field stops, so its height
    // goes from 20 to 36 and the caption's position reflects the same 16 points.
    project.fillProjectInfo(QStringLiteral("Trip"), QString(116, u'p'), "3", "4", "2  MB", "a", "300");
    EXPECT_EQ(project.sizing().projPath.width, 530);
    EXPECT_EQ(project.sizing().projPath.height, 20 + 16);
    EXPECT_EQ(project.sizing().otlProjPath.y, 16);
}

TEST_F(InformationTest, TheDemoAlbumsWindows)
{
    FOLUnarchiver reader;
    std::unique_ptr<CAlbumManager> album = reader.unarchiveAlbumForLists(demoFolder() + "/Demo.xlb");
    ASSERT_TRUE(album);
    const FOLProjectInfoTexts project = projectInformation(*album);
    EXPECT_EQ(project.name, "Demo");
    EXPECT_EQ(project.pages, "3");
    EXPECT_EQ(project.size, "0  MB");
    EXPECT_EQ(project.dpi, QString::number(album->getDPI()));
    FOLMacProjectInfoPanel projectPanel;
    projectPanel.setAlbumVersion(album->getPrevoiusProjVersion());
    projectPanel.fillProjectInfo(project.name, project.path, project.pages, project.photos, project.size,
                                 project.dimensions, project.dpi);
    projectPanel.show();
    ASSERT_TRUE(GrabWindowToPng(projectPanel, QStringLiteral("info-project")));

    FOLDocument page;
    page.setCanvasData(std::make_unique<CCanvasData>());
    ASSERT_TRUE(reader.unarchivePage((demoFolder() + "/Demo/Page002.xpg").toUtf8().constData(), &page));
    // pageInformation has to recognise the page among the album's own, so the document is attached
    // to the entry at index 1; the reported number counts from one, hence "2".
    album->getActiveAlbumPage(1)->setDoc(&page);
    const FOLPageInfoTexts info = pageInformation(*album, page);
    // Detached again because the album outlives the page, which was declared later and is
    // destroyed first.
    album->getActiveAlbumPage(1)->setDoc(nullptr);
    EXPECT_EQ(info.pageNumber, "2");
    FOLDocument stray;
    EXPECT_EQ(pageInformation(*album, stray).pageNumber, "0") << "a page the album does not hold";
    FOLMacPageInfoPanel pagePanel;
    pagePanel.fillPageInfo(info.name, info.path, info.pageNumber, info.photos, info.dimensions, info.dpi);
    pagePanel.show();
    ASSERT_TRUE(GrabWindowToPng(pagePanel, QStringLiteral("info-page")));

    // The image window on one of the demo's photos, with a mask and a frame.
    const QString photo = demoFolder() + "/Pictures/photo1.jpg";
    const auto image = imageInformation(photo, "");
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->dimensions.endsWith(" 24 bpp")) << image->dimensions.toStdString();
    FOLMacImageInfoPanel imagePanel;
    imagePanel.setAlpha(demoFolder() + "/Oval mask.png");
    imagePanel.setFrameData(demoFolder() + "/Gold frame.png");
    // An image that states no resolution has no dpi value, and the window is then given an empty
    // text.
    imagePanel.fillImageInfo(image->path, image->dimensions, image->dpi.value_or(QString()));
    imagePanel.show();
    ASSERT_TRUE(GrabWindowToPng(imagePanel, QStringLiteral("info-image")));
}

} // namespace
