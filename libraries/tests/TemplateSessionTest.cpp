// A session in the album designer on the demo album with templates of its own: a page
// appended from a template, the active page's layout replaced (and undone), a blank page
// put right after the active one, a favourite saved and applied, the album file's
// template list, the big window's options; both template windows are grabbed.
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CUndoManager.h"
#include "FOLBigTemplateController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDragSources.h"
#include "FOLDrawWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLProgram.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlArchiver.h"
#include "GridLine.h"
#include "support/AppTestSupport.h"
#include "support/ListDrop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using T = FOLTemplateController;

// A template of the album's page size: a shape and photo places showing `picture`.
void writeTemplate(const QString& path, const FOLSize& size, int places, const QString& picture)
{
    QDir().mkpath(QFileInfo(path).path());
    FOLPageModel model;
    auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-size.width / 2, -size.height / 2, size.width, size.height));
    canvas->setWidth(int(size.width));
    canvas->setHeight(int(size.height));
    canvas->setPatternTypeForFill(0);
    canvas->setPatternArgumentForFill(QColor(Qt::darkCyan));
    model.setCanvasData(std::move(canvas));
    model.Add(std::make_shared<CPaintShape>(FOLMakeRect(-size.width / 4, -size.height / 4, size.width / 2, 20), false),
              false);
    for (int i = 0; i < places; ++i) {
        auto place = std::make_shared<CPaintPhoto>(
            FOLMakeRect(-size.width / 2 + 40 + i * size.width / places, -size.height / 4, size.width / places - 80, size.height / 2));
        place->setPhotoFileName(picture.toStdString());
        model.Add(place, false);
    }
    std::string error;
    ASSERT_TRUE(FOLArchiver().archivePage(path.toStdString(), &model, &error)) << error;
}

int photoCount(const FOLDocument& page)
{
    int n = 0;
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0)
            ++n;
    return n;
}

TEST(TemplateSession, AppendReplaceBlankPageAndFavourites)
{
    QTemporaryDir dir;
    AppTestSupport::OwnRun run(dir.path().toStdString());
    ASSERT_FALSE(run.busAddress().isEmpty());
    AppTestSupport::RestoredEnvironment environment;
    environment.set("QT_QPA_PLATFORM", AppTestSupport::offscreenPlatform(dir.path().toStdString(), 1440, 1024).toUtf8());
    QStringList alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 0;  // Yes
    });
    QStringList named;
    T::setNameAsker([&](const QString& title) -> std::optional<QString> {
        named << title;
        return QStringLiteral("My Page");
    });
    int fills = 0;
    T::setFillDialog([&](FOLBackgroundFill& fill) {
        ++fills;
        fill.brushType = 4;
        fill.linearMode = 2;
        fill.start = Qt::yellow;
        fill.end = Qt::blue;
        return true;
    });
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    FOLMainWindows::setPanelInstaller([](FOLMainWindows& windows) { T::install(windows); });
    int argc = 1;
    char name[] = "Folianto";
    char* argv[] = {name, nullptr};
    AppTestSupport::endStandingApplication();
    QApplication application(argc, argv);
    const QString albumFile = QString::fromStdString((run.app() / "Demo Album" / "Demo.xlb").string());
    const QString app = QString::fromStdString(run.app().string());
    const QString picture = QDir(app).filePath(QStringLiteral("tpl.png"));
    {
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::magenta);
        ASSERT_TRUE(image.save(picture));
    }

    bool ran = false;
    FOLRunFolianto(application, {QStringLiteral("Folianto"), albumFile}, [&](FOLController& controller) {
        ran = true;
        // The program ends however the session ends, a failed assertion included.
        const auto quit = qScopeGuard([&controller] {
            controller.onQuitFOL();
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        });
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        CAlbumManager* album = controller.albumData();
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(windows && album && page);
        T* panel = T::sharedTemplateController();
        ASSERT_EQ(windows->roles().window(FOLPanel::Template), panel);
        ASSERT_EQ(windows->roles().templatePanel(), panel);
        EXPECT_EQ(controller.templatePagePosition(), 0);

        const FOLSize size{float(page->getCanvasData()->getWidth()), float(page->getCanvasData()->getHeight())};
        const QString two = QDir(app).filePath(QStringLiteral("Templates/Wedding/Classic/Two.xtp"));
        const QString four = QDir(app).filePath(QStringLiteral("Templates/Wedding/@Modern/Four.xtp"));
        writeTemplate(two, size, 2, picture);
        writeTemplate(four, size, 4, picture);
        panel->initializeDialog();
        EXPECT_TRUE(QFileInfo(QDir(app).filePath(QStringLiteral("Templates/Favorites/My Favorites"))).isDir());
        // The demo lab's titles, then ours.
        for (const char* title : {"Family", "Favorites", "Travel", "Wedding"})
            EXPECT_GE(panel->titleList()->findText(QLatin1String(title)), 0) << title;
        panel->titleList()->setCurrentIndex(panel->titleList()->findText(QStringLiteral("Wedding")));
        panel->onSelchangeCatTitle();
        ASSERT_EQ(panel->getSelCatTitleName(), QStringLiteral("Wedding"));
        EXPECT_EQ(panel->categoryList()->findText(QStringLiteral("Modern")), 1) << "listed without its @";
        EXPECT_EQ(panel->categoryFolder(), QFileInfo(two).path());

        // Append: a new last page from the template, its objects locked; the album records
        // the pair and writes it into its file.
        const int pages = album->getNoOfAlbumPages();
        const int templates = album->getSizeForTemplateIndication(true);
        panel->setFileName(two);
        panel->appendPage(true);
        ASSERT_EQ(album->getNoOfAlbumPages(), pages + 1);
        FOLDocument* appended = controller.getActiveDoc();
        ASSERT_TRUE(appended);
        EXPECT_EQ(album->getIndex(appended), pages);
        EXPECT_EQ(photoCount(*appended), 2);
        for (const auto& object : appended->getObjects())
            EXPECT_TRUE(object->m_bLock);
        ASSERT_EQ(album->getSizeForTemplateIndication(true), templates + 1);
        EXPECT_EQ(album->getAtForTemplateIndication(true, templates), two);
        // The list marks the template in red while a page of the album is made from it.
        const auto markOf = [&](const QString& file) {
            const FOLThumbListCtrl* list = panel->thumbListControl();
            for (int i = 0; i < list->getTotalCount(); ++i)
                if (T::getItemTextOf(list, i) == file)
                    return list->getBorderColor(i);
            return QColor();
        };
        {
            QSignalSpy listed(panel->thumbListControl(), &FOLThumbListCtrl::listingDone);
            if (panel->thumbListControl()->getTotalCount() == 0)
                listed.wait(20000);
        }
        EXPECT_EQ(markOf(two), QColor(Qt::red));
        EXPECT_TRUE(panel->fileName().isEmpty());
        EXPECT_FALSE(controller.m_blIsTemplateMode);
        EXPECT_FALSE(controller.m_blMATOpen);
        QFile xlb(albumFile);
        ASSERT_TRUE(xlb.open(QIODevice::ReadOnly));
        EXPECT_TRUE(xlb.readAll().contains("Two.xtp"));
        xlb.close();

        // Replace the page with four places: the two photos are carried, the rest keep the
        // template's picture; one undo step gives the page back.
        const FOLObjectList before = appended->getObjects();
        alerts.clear();
        panel->setFileName(QDir(app).filePath(QStringLiteral("Templates/Wedding/@Modern/Four.xtp")));
        panel->onReplacePgClk();
        EXPECT_EQ(alerts.size(), 1) << "the replacement is asked about";
        EXPECT_EQ(photoCount(*appended), 4);
        EXPECT_NE(appended->getObjects(), before);
        EXPECT_EQ(album->getAtForTemplateIndication(true, templates), four) << "replaced, not added";
        EXPECT_EQ(markOf(two), QColor(Qt::gray)) << "no page is made from it any more";
        EXPECT_EQ(album->getSizeForTemplateIndication(true), templates + 1);
        auto* view = static_cast<FOLDrawView*>(appended->drawView());
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->canUndoStep());
        view->onEditUndo();
        EXPECT_EQ(appended->getObjects(), before);
        EXPECT_FALSE(view->canUndoStep()) << "one step";

        // A background fill through the dialog: a linear gradient, mode 9003, undoable.
        panel->LaunchColorPicker();
        EXPECT_EQ(fills, 1);
        EXPECT_EQ(appended->getCanvasData()->getCanvasFillType(), 1);
        EXPECT_EQ(appended->getCanvasData()->getShapeObj()->getShapeGradientFillMode(), 9003);
        view->onEditUndo();
        EXPECT_EQ(appended->getCanvasData()->getCanvasFillType(), 0);

        // Makes a page the active one, loading it when it is not.
        const auto activate = [&](int index) {
            auto* doc = dynamic_cast<FOLDocument*>(album->getDocPtr(index));
            if (!doc) {
                controller.openPage(index);
                doc = controller.getActiveDoc();
            }
            controller.documentController().setCurrentDocument(doc);
            return doc;
        };

        // A blank page with Control goes right after the active page and takes copies of
        // its guide lines.
        FOLDocument* first = activate(0);
        ASSERT_TRUE(first && album->getIndex(first) == 0);
        auto line = std::make_shared<GridLine>();
        line->setGirddLine_Start_Point({5, 6});
        first->addGridLine(line);
        const int count = album->getNoOfAlbumPages();
        alerts.clear();
        panel->addBlankPage(true, true);
        ASSERT_EQ(album->getNoOfAlbumPages(), count + 1) << alerts.join('\n').toStdString();
        FOLDocument* blank = controller.getActiveDoc();
        ASSERT_TRUE(blank);
        EXPECT_EQ(album->getIndex(blank), 1);
        EXPECT_TRUE(blank->isDocumentEmpty());
        ASSERT_EQ(blank->pageEntry()->getPageGridLinesCount(), 1);
        EXPECT_NE(blank->pageEntry()->getGridLineObject(0), line);
        EXPECT_EQ(blank->pageEntry()->getGridLineObject(0)->getGirddLine_Start_Point(), (FOLPoint{5, 6}));

        // The blank page saved as a favourite, then the favourite applied to another page.
        blank->Add(std::make_shared<CPaintShape>(FOLMakeRect(-30, -30, 60, 60), false), false);
        panel->onFavouritesClk();
        EXPECT_EQ(panel->mode(), FOLTemplateFolders::Favourites);
        EXPECT_EQ(panel->getSelCatName(), QStringLiteral("My Favorites"));
        panel->onAddToCatClk();
        const QString favourite = QDir(app).filePath(QStringLiteral("Templates/Favorites/My Favorites/My Page.xtp"));
        EXPECT_TRUE(QFileInfo::exists(favourite));
        EXPECT_EQ(named, QStringList{FOLMac_Edtr_Alert::text(QStringLiteral("IDS_ALDATA_BTN_ADDTOFAV2"))});
        EXPECT_TRUE(blank->isModified()) << "the page itself is still to be saved";
        FOLDocument* target = activate(0);
        ASSERT_TRUE(target);
        panel->setFileName(favourite);
        panel->onReplacePgClk();
        EXPECT_EQ(target->getObjects().size(), 1u);

        // The favourite copied and pasted into its own category: "Copy of My Page.xtp".
        panel->setFileName(favourite);
        panel->copyTemplateFile();
        panel->pasteTemplateFile();
        EXPECT_TRUE(QFileInfo::exists(QFileInfo(favourite).dir().filePath(QStringLiteral("Copy of My Page.xtp"))));
        // Delete is offered only on a favourite's item.
        panel->onRightClicked(-1, QString());
        EXPECT_FALSE(panel->deleteAction()->isVisible());
        panel->onRightClicked(0, favourite);
        EXPECT_TRUE(panel->deleteAction()->isVisible());

        // The small panel: a double click replaces the page's layout, a drop replaces the
        // page too, and the fill dialog opens on the page's own fill.
        int pagesNow = album->getNoOfAlbumPages();
        panel->onTemplateOpenDblClk(two);
        EXPECT_EQ(album->getNoOfAlbumPages(), pagesNow);
        EXPECT_EQ(photoCount(*target), 2);
        target->getCanvasData()->setPatternTypeForFill(1);
        target->getCanvasData()->setPatternArgumentForFill(9006, Qt::green, Qt::black, 9022, 0, 0);
        FOLBackgroundFill offered;
        T::setFillDialog([&](FOLBackgroundFill& fill) {
            offered = fill;
            return false;
        });
        panel->LaunchColorPicker();
        EXPECT_EQ(offered.brushType, 3);
        EXPECT_EQ(offered.linearMode, 5);
        EXPECT_EQ(offered.start, QColor(Qt::green));

        // The big window carries the title across and lists its categories; there a double
        // click on a page of a longer album and a drop both append a page, and the fill
        // dialog opens solid on the preferred colour.
        panel->onTemplatesClk();
        const QRect panelFrame = panel->frameGeometry();
        panel->onShowBigTemplate();
        EXPECT_EQ(panel->iTemplateType(), 1);
        pagesNow = album->getNoOfAlbumPages();
        panel->onTemplateOpenDblClk(two);
        EXPECT_EQ(album->getNoOfAlbumPages(), pagesNow + 1);
        controller.appInfo().setPrefrenceInfo(QStringLiteral("DefaultSoildColorForBG"), QColor(Qt::cyan));
        panel->LaunchColorPicker();
        EXPECT_EQ(offered.brushType, 1);
        EXPECT_EQ(offered.start, QColor(Qt::cyan));
        FOLBigTemplateController* big = panel->bigController();
        EXPECT_TRUE(big->isVisible());
        EXPECT_FALSE(panel->isVisible());
        // The layout puts the big window where the panel was and the page beside it.
        QWidget* pageWindow = controller.documentController().windowOf(controller.getActiveDoc());
        ASSERT_TRUE(pageWindow);
        EXPECT_EQ(big->frameGeometry().topLeft(), panelFrame.topLeft());
        EXPECT_EQ(big->frameGeometry().height(), panelFrame.height());
        EXPECT_LE(big->frameGeometry().width(), pageWindow->frameGeometry().width()) << "the page keeps the most room";
        EXPECT_EQ(pageWindow->frameGeometry().left(), big->frameGeometry().right() + 1);
        EXPECT_EQ(big->categoryList()->count(), panel->categoryList()->count());
        QSignalSpy listed(big->thumbList(), &FOLThumbListCtrl::listingDone);
        if (big->thumbList()->getTotalCount() == 0)
            listed.wait(20000);
        QDir().mkpath(QStringLiteral("grabs"));
        QApplication::processEvents();
        big->grab().save(QStringLiteral("grabs/template-big.png"));
        // A template dropped on the page from the big window appends a page made from it.
        {
            ASSERT_GT(big->thumbList()->getTotalCount(), 0);
            const int before = album->getNoOfAlbumPages();
            auto* dropView = static_cast<FOLDrawView*>(controller.getActiveDoc()->drawView());
            const std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(*big->thumbList(), 0);
            ASSERT_TRUE(data);
            ASSERT_TRUE(ListDrop::dropOn(*dropView, *data, {0, 0}));
            ASSERT_EQ(album->getNoOfAlbumPages(), before + 1);
            EXPECT_EQ(album->getIndex(controller.getActiveDoc()), before) << "the new page is the last";
        }
        panel->onShowSmallTemplate();
        EXPECT_EQ(panel->iTemplateType(), 0);
        EXPECT_FALSE(panel->options().dropAppends);
        QSignalSpy smallListed(panel->thumbListControl(), &FOLThumbListCtrl::listingDone);
        if (panel->thumbListControl()->getTotalCount() == 0)
            smallListed.wait(20000);
        QApplication::processEvents();
        panel->grab().save(QStringLiteral("grabs/template-panel.png"));

        // A template dropped on the page through its canvas replaces the page's layout; made
        // in the album's page shape, it covers both pages of the spread whichever half it
        // lands on, and the position buttons stay as they were (a one-page template going to
        // the half it lands on is shown on a spread of its own elsewhere). Beside the page
        // it does nothing.
        ASSERT_GT(panel->thumbListControl()->getTotalCount(), 0);
        const QString dropped = panel->getItemText(0);
        // The template the album's list pairs with the page.
        const auto templateOf = [album](FOLDocument& page) {
            const QString path = album->getAbsolutePathOfPage(album->getIndex(&page));
            for (int i = 0; i < album->getSizeForTemplateIndication(false); ++i)
                if (album->getAtForTemplateIndication(false, i) == path)
                    return album->getAtForTemplateIndication(true, i);
            return QString();
        };
        FOLDocument* spread = controller.getActiveDoc();
        ASSERT_TRUE(spread && spread->drawView());
        auto* canvas = static_cast<FOLDrawView*>(spread->drawView());
        const FOLRect whole = spread->getCanvasData()->getShapeObj()->getPosition();
        const float quarter = whole.size.width / 4, middle = whole.origin.y + whole.size.height / 2;
        struct Drop {
            FOLPoint at;
            int position;
        };
        const std::unique_ptr<QMimeData> templateDrag = ListDrop::dragDataOf(*panel->thumbListControl(), 0);
        ASSERT_TRUE(templateDrag);
        for (const Drop& drop : {Drop{{whole.origin.x + quarter, middle}, -1}, Drop{{whole.origin.x + 3 * quarter, middle}, 1}}) {
            panel->onPagePositionClk(0);
            alerts.clear();
            spread->m_iOldTemplatePos = drop.position;
            EXPECT_TRUE(ListDrop::dropOn(*canvas, *templateDrag, drop.at)) << drop.at.x;
            EXPECT_EQ(spread->m_iOldTemplatePos, 0) << drop.at.x;
            EXPECT_EQ(panel->getPagePosition(), 0) << drop.at.x;
            EXPECT_EQ(templateOf(*spread), dropped) << drop.at.x;
        }
        panel->onPagePositionClk(0);
        const FOLObjectList beforeOutside = spread->getObjects();
        // In the view's margin to the left of the page.
        const QPointF beside = canvas->pageTransform().map(QPointF(whole.origin.x, middle)) - QPointF(20, 0);
        ASSERT_TRUE(canvas->rect().contains(beside.toPoint())) << beside.x();
        ListDrop::dropAtPixel(*canvas, *templateDrag, beside);
        EXPECT_EQ(panel->getPagePosition(), 0);
        EXPECT_EQ(spread->getObjects(), beforeOutside);
        EXPECT_EQ(markOf(dropped), QColor(Qt::red));

        // Blank pages by album kind: a panoramic album counts two more pages, a user-defined
        // album without pages starts at two and stops at its limit; Shift leaves the active
        // page's changes unsaved, without it they are written first.
        struct Blank {
            const char* what;
            bool panoramic, userDefined;
            int pagesBefore;  // -1: as the album has them
            bool shift;
            int pagesAfter;  // -1: one more than before
            bool added, saved;
        };
        const Blank blanks[] = {
            {"plain", false, false, -1, false, -1, true, true},
            {"panoramic", true, false, 10, false, 12, true, true},
            {"user-defined, none yet", false, true, 0, false, 2, true, true},
            {"user-defined at its limit", false, true, 150, false, 150, false, true},
            {"shift", false, false, 10, true, 11, true, false},
        };
        FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
            alerts << text;
            return 1;  // No: no guide lines, no new album
        });
        for (const Blank& b : blanks) {
            FOLDocument* active = controller.getActiveDoc();
            ASSERT_TRUE(active) << b.what;
            const QString activeFile = album->getAbsolutePathOfPage(album->getIndex(active));
            const auto fileBytes = [&activeFile] {
                QFile f(activeFile);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            };
            active->Add(std::make_shared<CPaintShape>(FOLMakeRect(-10, -10, 20, 20), false), false);
            active->setModifiedFlag(true);
            const QByteArray onDisk = fileBytes();
            album->setIsPanaromic(b.panoramic);
            CAlbumSetupState::sharedInstance().m_blUserDefined = b.userDefined;
            if (b.pagesBefore >= 0)
                album->setNoOfPages(b.pagesBefore);
            const int counted = album->noOfPages();
            const int documents = album->getNoOfAlbumPages();
            alerts.clear();
            panel->addBlankPage(b.shift, false);
            EXPECT_EQ(album->noOfPages(), b.pagesAfter >= 0 ? b.pagesAfter : counted + 1) << b.what;
            EXPECT_EQ(album->getNoOfAlbumPages(), documents + (b.added ? 1 : 0)) << b.what;
            EXPECT_EQ(alerts.contains(FOLMac_Edtr_Alert::text(QStringLiteral("IDS_TEMPLATE_PAGESCANT"))), !b.added)
                << b.what << ": " << alerts.join('|').toStdString();
            if (b.added)
                EXPECT_EQ(fileBytes() != onDisk, b.saved) << b.what;
        }
        album->setIsPanaromic(false);
        CAlbumSetupState::sharedInstance().m_blUserDefined = false;

        // The album closed: no template is marked as used any more.
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        controller.m_bSaveAs = true;
        controller.closeAlbum();
        ASSERT_EQ(controller.albumData(), nullptr);
        EXPECT_EQ(markOf(dropped), QColor(Qt::gray));
    });
    EXPECT_TRUE(ran);
    // The panel is the program's one instance; a repeated run starts with a new one.
    delete T::sharedTemplateController();
    FOLMainWindows::setPanelInstaller({});
    FOLController::setPageWindowFactory({});
    T::setNameAsker({});
    T::setFillDialog({});
    FOLMac_Edtr_Alert::setAnswerer({});
}

} // namespace
