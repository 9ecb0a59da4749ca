// The canvas's commands in the album designer on the demo album, through its menu bar, its
// context menus and keys: every command has an item that carries it and is enabled in the
// states its rule allows, Reset Crop and the crop's Reset Rotation are offered, Delete
// reaches the canvas, Same Size and double clicks do what they say, and the margin
// rectangle keeps the user's choice.
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMainWindows.h"
#include "GridLine.h"
#include "PaintPropertyId.h"
#include "support/AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace {

// Runs drive on the demo album's first page, in its window, with the program's menu bar.
void onDemoPage(const std::function<void(FOLController&, FOLMenuBars&, FOLDrawView&)>& drive)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), {}});
    ASSERT_TRUE(session.ready());
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(windows && page);
        auto* view = static_cast<FOLDrawView*>(page->drawView());
        view->window()->show();
        view->onActivateView(true);
        view->setFocus();
        QApplication::processEvents();
        drive(controller, windows->menus(), *view);
        FOLDrawView::setContextMenuRunner({});
        session.application().exit(0);
    });
    EXPECT_TRUE(ran);
}

// The actions of a menu and its submenus.
void collect(QMenu* menu, std::vector<QAction*>& into)
{
    for (QAction* a : menu->actions()) {
        into.push_back(a);
        if (a->menu())
            collect(a->menu(), into);
    }
}

// A right click at a page point; the menu that opens is given to `use` instead of shown.
void rightClick(FOLDrawView& view, const FOLPoint& p, const std::function<void(QMenu*)>& use)
{
    FOLDrawView::setContextMenuRunner([use](QMenu* menu, const QPoint&) { use(menu); });
    const QPoint local = view.pageTransform().map(QPointF(p.x, p.y)).toPoint();
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, view.mapToGlobal(local));
    QApplication::sendEvent(&view, &click);
    FOLDrawView::setContextMenuRunner({});
}

QAction* itemOf(QMenu* menu, const char* outlet)
{
    std::vector<QAction*> all;
    collect(menu, all);
    for (QAction* a : all)
        if (a->objectName() == QLatin1String(outlet))
            return a;
    return nullptr;
}

std::shared_ptr<CPaintPhoto> photoOn(FOLDocument& page, const FOLRect& frame)
{
    auto photo = std::make_shared<CPaintPhoto>(frame);
    photo->setPhotoFileName((std::filesystem::path(FOL_TEST_APP_DIR) / "Demo Album" / "Pictures" / "photo1.jpg").string());
    page.Add(photo, false);
    return photo;
}

TEST(FoliantoCanvasCommands, EveryCommandOfTheCanvasHasAnItemThatCarriesIt)
{
    // The item of the menu bar (by its selector) or of a context menu of the canvas (by
    // its outlet) that sends each command.
    const std::map<std::string, std::string> menuBar = {
        {"onEditCopy:", "copy:"}, {"onEditCut:", "cut:"}, {"onEditPaste:", "paste:"},
        {"onEditDelete:", "onDeleteObjectClick:"}, {"onCrop:", "onCropMenuClk:"},
        {"onLassoMode:", "launchNVXEnhancement:"}, {"onOpenWithRetintor:", "launchNVXEditor:"},
    };
    const std::map<std::string, const char*> contextMenus = {
        {"onRightClickPaste:", "otlcanvasmenupaste"}, {"onCopyProperties:", "otlcanvasmenucopyproperties"},
        {"onPasteProperties:", "otlcanvasmenupasteproerties"}, {"onClearProperties:", "otlcanvasmenuclearproperties"},
        {"onDeleteGrid:", "otlguidemenudelete"}, {"onGridUniversal:", "otlguidemenuuniversal"},
        {"onExitCrop:", "otlmenuexitcrop"}, {"onSelectPhotoInCrop:", "otlmenuphoto"},
        {"onSelectCropInCrop:", "otlmenucroparea"}, {"onResetCrop:", "otlcanvasmenuresetcrop"},
        {"onCropResetRotation:", "otlmenuresetrotation"},
    };
    onDemoPage([&](FOLController&, FOLMenuBars& menus, FOLDrawView& view) {
        for (const std::string& command : FOLDrawView::commandSelectors()) {
            SCOPED_TRACE(command);
            if (const auto in = contextMenus.find(command); in != contextMenus.end()) {
                QAction* item = nullptr;
                for (QMenu* menu : {view.objectContextMenu(), view.cropContextMenu(), view.guideLineMenu()})
                    if (!item)
                        item = itemOf(menu, in->second);
                ASSERT_TRUE(item) << in->second;
                EXPECT_EQ(item->property("folCommand").toString().toStdString(), command);
                continue;
            }
            const auto forwarded = menuBar.find(command);
            const std::string selector = forwarded == menuBar.end() ? command : forwarded->second;
            EXPECT_TRUE(menus.commandAction(selector)) << "no item of the menu bar sends " << selector;
        }
    });
}

// Whether an item is enabled as its menu shows it: the menu is opened, which validates its
// items, and closed again.
bool enabledWhenShown(QAction* item)
{
    QMenu* menu = nullptr;
    for (QObject* owner : item->associatedObjects())
        if ((menu = qobject_cast<QMenu*>(owner)))
            break;
    if (!menu)
        return false;
    menu->popup(QPoint(10, 10));
    const bool enabled = item->isEnabled();
    menu->hide();
    return enabled;
}

// Each command enabled in exactly the states its rule allows. The items are those of the
// menu bar (by selector) and of the canvas's context menus (by outlet); the columns are the
// states built below, in order:
//   0 nothing selected, nothing on the pasteboard
//   1 the photo A alone (turned, with a border, showing a part of its picture)
//   2 the photos A and B
//   3 the photos A and B and the shape, the shape last
//   4 the text and the shape
//   5 crop mode on the photo A
//   6 nothing selected, objects on the pasteboard
//   7 the shape alone on the page, selected
TEST(FoliantoCanvasCommands, EveryCommandIsEnabledInTheStatesItsRuleAllows)
{
    struct Row {
        const char* item;
        const char* states;
    };
    const Row rows[] = {
        // Edit commands of the menu bar and the object menu: not in crop mode, and a
        // selection, a pasteboard with objects, or objects on the page.
        {"copy:", "01111001"}, {"cut:", "01111001"}, {"onDeleteObjectClick:", "01111001"},
        {"paste:", "00000011"}, {"selectAll:", "11111011"},
        {"otlcanvasmenucopy", "01111001"}, {"otlcanvasmenucut", "01111001"},
        {"otlcanvasmenudelete", "01111001"}, {"otlcanvasmenupaste", "00000011"},
        // Properties: one object carrying some to copy; a source, or nothing selected, to
        // paste; the last selected object carrying some to clear.
        {"otlcanvasmenucopyproperties", "01000001"}, {"otlcanvasmenupasteproerties", "10000010"},
        {"otlcanvasmenuclearproperties", "01011001"},
        // Z-order: two objects on the page.
        {"CustomMoveFront:", "11111010"}, {"CustomMoveBack:", "11111010"},
        {"CustomMoveForward:", "11111010"}, {"CustomMoveBackward:", "11111010"},
        {"otlcanvasmenumovetofront", "11111010"}, {"otlcanvasmenumovetoback", "11111010"},
        {"otlcanvasmenumoveforward", "11111010"}, {"otlcanvasmenumovebackward", "11111010"},
        // Aligning objects to each other: more than one selected.
        {"onObjectLeftAlign:", "00111000"}, {"onObjectTopAlign:", "00111000"},
        {"onObjectRightAlign:", "00111000"}, {"onObjectBottomAlign:", "00111000"},
        {"onAlignObCenter:", "00111000"}, {"onAlignHorCen:", "00111000"}, {"onAlignVerCen:", "00111000"},
        // Aligning to the page: a selection.
        {"pgLeft:", "01111001"}, {"pgRight:", "01111001"}, {"pgTop:", "01111001"}, {"pgBottom:", "01111001"},
        {"pgTopLeft:", "01111001"}, {"pgTopRight:", "01111001"}, {"pgBottomLeft:", "01111001"},
        {"pgBottomRight:", "01111001"}, {"pgCenterHV:", "01111001"}, {"onPgLeftCenter:", "01111001"},
        {"onPgRightCenter:", "01111001"}, {"onPgTopCenter:", "01111001"}, {"onPgBottomCenter:", "01111001"},
        {"onObjectVerticalCenter:", "01111001"}, {"onObjectHorizontalCenter:", "01111001"},
        {"onAlignMenuWithinSafeArea:", "11111011"},
        // Same size: two or more, no text among them.
        {"onObjectSizeSameWidth:", "00110000"}, {"onObjectSizeSameHeight:", "00110000"},
        {"onObjectSizeSameBoth:", "00110000"},
        // Equal spacing: three between each other, two across the page.
        {"onEqualHorizontalSpace:", "00010000"}, {"onEqualVerticalSpace:", "00010000"},
        {"otlcanvasmenuspacH", "00010000"}, {"otlcanvasmenuspacV", "00010000"},
        {"onEqualSpacingHorizontalWSafeArea:", "00111000"}, {"onEqualSpacingHorizontalWhSafeArea:", "00111000"},
        {"onEqualSpacingVerticalWSafeArea:", "00111000"}, {"onEqualSpacingVerticalWhSafeArea:", "00111000"},
        // Photos: a photo out of proportion; only photos to crop; A's picture window to
        // reset; two photos of different files to swap (an English menu bar has no Swap
        // item: the object menu carries it); a turned object.
        {"onProByWidth:", "01110000"}, {"otlcanvasmenuresetimag", "01110000"},
        {"onCropMenuClk:", "01100000"}, {"otlcanvasmenucrop", "01100000"},
        {"otlcanvasmenuresetcrop", "01110000"},
        {"otlcanvasmenuswap", "00100000"},
        {"onObjectResetRotation:", "01110000"},
        // The crop menu: open in crop mode; Reset Rotation for the turned photo.
        {"otlmenuphoto", "11111111"}, {"otlmenucroparea", "11111111"}, {"otlmenuexitcrop", "11111111"},
        {"otlmenuresetrotation", "01110100"},
        // Guide lines: not in crop mode.
        {"otlguidemenudelete", "11111011"}, {"otlguidemenuuniversal", "11111011"},
        // Hand-offs: the enhancement editor for a photo last selected; the picture editor
        // and the slideshow outside crop mode.
        {"launchNVXEnhancement:", "01100000"}, {"launchNVXEditor:", "11111011"},
        {"onPrepareSlides:", "11111011"},
        // The view: the tracker line always, the cursor position with the rulers shown.
        {"onShowTracker:", "11111111"}, {"onShowCurCursorPos:", "11111011"},
    };
    onDemoPage([&](FOLController& controller, FOLMenuBars& menus, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        QGuiApplication::clipboard()->clear();
        controller.appInfo().lastRuler().blVisible = true;
        page.getObjects().clear();
        auto a = photoOn(page, FOLMakeRect(-300, -200, 200, 60));
        a->setProperty(PROP_ROTATION_ANGLE, 30);
        a->setProperty(PROP_FRAME_FILE, (std::filesystem::path(FOL_TEST_APP_DIR) / "Demo Album" / "Gold frame.png").string());
        a->m_iShape = 1;
        a->m_rcShapeRect = FOLMakeRect(10, 10, 100, 30);
        auto b = photoOn(page, FOLMakeRect(0, -200, 150, 100));
        b->setPhotoFileName((std::filesystem::path(FOL_TEST_APP_DIR) / "Demo Album" / "Pictures" / "photo2.jpg").string());
        // The shape's outline is a property to copy and to clear; the photo B has none.
        auto shape = std::make_shared<CPaintShape>(FOLMakeRect(100, 50, 90, 60), false);
        auto text = std::make_shared<CPaintText>(FOLMakeRect(-300, 100, 120, 40));
        page.Add(shape, false);
        page.Add(text, false);
        // The photos' pictures are read when they are drawn.
        view.repaint();

        const auto selectOnly = [&](std::initializer_list<CPaintObj*> objects) {
            view.select(nullptr, false);
            for (CPaintObj* o : objects)
                view.select(o, true);
        };
        const std::vector<std::function<void()>> states = {
            [&] { selectOnly({}); },
            [&] { selectOnly({a.get()}); },
            [&] { selectOnly({a.get(), b.get()}); },
            [&] { selectOnly({a.get(), b.get(), shape.get()}); },
            [&] { selectOnly({text.get(), shape.get()}); },
            [&] {
                selectOnly({a.get()});
                ASSERT_TRUE(page.changeToCropMode(a.get(), 1));
                a->setProperty(PROP_ROTATION_ANGLE, 30);
            },
            [&] {
                page.cancelCropMode();
                selectOnly({b.get()});
                ASSERT_TRUE(menus.perform(menus.commandAction("copy:")));
                selectOnly({});
            },
            [&] {
                page.getObjects() = {shape};
                selectOnly({shape.get()});
            },
        };
        std::map<std::string, std::string> seen;  // item → the states it was enabled in
        for (size_t state = 0; state < states.size(); ++state) {
            states[state]();
            for (const Row& row : rows) {
                QAction* item = nullptr;
                if (std::string_view(row.item).rfind("otl", 0) == 0) {
                    for (QMenu* menu : {view.objectContextMenu(), view.cropContextMenu(), view.guideLineMenu()})
                        if (!item)
                            item = itemOf(menu, row.item);
                } else {
                    item = menus.commandAction(row.item);
                }
                ASSERT_TRUE(item) << row.item;
                seen[row.item] += enabledWhenShown(item) ? '1' : '0';
            }
        }
        for (const Row& row : rows)
            EXPECT_EQ(seen[row.item], row.states) << row.item;

        // The table holds every command of the canvas.
        std::set<std::string> covered;
        for (const Row& row : rows) {
            covered.insert(row.item);
            for (QMenu* menu : {view.objectContextMenu(), view.cropContextMenu(), view.guideLineMenu()})
                if (QAction* item = itemOf(menu, row.item))
                    covered.insert(item->property("folCommand").toString().toStdString());
        }
        const std::map<std::string, std::string> sentBy = {
            {"onEditCopy:", "copy:"}, {"onEditCut:", "cut:"}, {"onEditPaste:", "paste:"},
            {"onEditDelete:", "onDeleteObjectClick:"}, {"onCrop:", "onCropMenuClk:"},
            {"onLassoMode:", "launchNVXEnhancement:"}, {"onOpenWithRetintor:", "launchNVXEditor:"},
            {"onRightClickPaste:", "otlcanvasmenupaste"}, {"onCopyProperties:", "otlcanvasmenucopyproperties"},
            {"onPasteProperties:", "otlcanvasmenupasteproerties"}, {"onClearProperties:", "otlcanvasmenuclearproperties"},
            {"onDeleteGrid:", "otlguidemenudelete"}, {"onGridUniversal:", "otlguidemenuuniversal"},
            {"onExitCrop:", "otlmenuexitcrop"}, {"onSelectPhotoInCrop:", "otlmenuphoto"},
            {"onSelectCropInCrop:", "otlmenucroparea"}, {"onResetCrop:", "otlcanvasmenuresetcrop"},
            {"onCropResetRotation:", "otlmenuresetrotation"},
        };
        for (const std::string& command : FOLDrawView::commandSelectors()) {
            const auto by = sentBy.find(command);
            EXPECT_TRUE(covered.count(by == sentBy.end() ? command : by->second)) << command << " is not in the table";
        }
        view.select(nullptr, false);
    });
}

TEST(FoliantoCanvasCommands, ResetCropAndTheCropsResetRotationFromTheirMenus)
{
    onDemoPage([&](FOLController&, FOLMenuBars&, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        // A photo showing a part of its picture: Reset Crop shows the whole picture again.
        auto photo = photoOn(page, FOLMakeRect(-200, -100, 200, 100));
        photo->m_iShape = 1;
        photo->m_rcShapeRect = FOLMakeRect(10, 10, 100, 50);
        photo->m_structImgInfo.m_nImageSize = FOLSize{400, 200};
        rightClick(view, {-100, -50}, [&](QMenu* menu) {
            ASSERT_EQ(menu, view.objectContextMenu());
            emit menu->aboutToShow();
            QAction* reset = itemOf(menu, "otlcanvasmenuresetcrop");
            ASSERT_TRUE(reset);
            EXPECT_EQ(reset->text(), "Reset Crop");
            ASSERT_TRUE(reset->isEnabled());
            reset->trigger();
        });
        EXPECT_EQ(photo->m_iShape, 0);
        EXPECT_EQ(photo->m_rcShapeRect, FOLRect{});

        // In crop mode the crop menu offers Reset Rotation for a turned photo.
        photo->setProperty(PROP_ROTATION_ANGLE, 30);
        view.select(photo.get(), false);
        ASSERT_TRUE(page.changeToCropMode(photo.get(), 1));
        photo->setProperty(PROP_ROTATION_ANGLE, 30);
        const FOLRect frame = photo->getPosition();
        rightClick(view, {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2},
                   [&](QMenu* menu) {
                       ASSERT_EQ(menu, view.cropContextMenu());
                       emit menu->aboutToShow();
                       QAction* reset = itemOf(menu, "otlmenuresetrotation");
                       ASSERT_TRUE(reset);
                       ASSERT_TRUE(reset->isEnabled());
                       reset->trigger();
                   });
        EXPECT_EQ(photo->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
        page.cancelCropMode();
    });
}

// A vertical guide line of the page at x.
std::shared_ptr<GridLine> guideAt(FOLDocument& page, float x)
{
    auto line = std::make_shared<GridLine>();
    line->setGirddLine_Direction(1);
    line->setGirddLine_Start_Point({x, -400});
    line->setGirddLine_End_Point({x, 400});
    line->setGirddLineRect(FOLMakeRect(x - 5, -400, 10, 800));
    EXPECT_TRUE(page.addGridLine(line));
    return line;
}

TEST(FoliantoCanvasCommands, DeleteKeyDeletesTheCurrentGuideLineWithNothingSelected)
{
    onDemoPage([&](FOLController& controller, FOLMenuBars& menus, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        CActiveAlbumPage& entry = *view.pageEntry();
        // A line made album-wide from its menu is a change of the album to be saved.
        guideAt(page, -100);
        ASSERT_FALSE(controller.isAlbumSaveRequired());
        const int albumLines = controller.albumData()->getAlbumGridLinesCount();
        rightClick(view, {-100, 0}, [&](QMenu* menu) {
            ASSERT_EQ(menu, view.guideLineMenu());
            itemOf(menu, "otlguidemenuuniversal")->trigger();
        });
        EXPECT_EQ(controller.albumData()->getAlbumGridLinesCount(), albumLines + 1);
        EXPECT_TRUE(controller.isAlbumSaveRequired());

        // The key goes to the canvas that has the focus.
        auto line = guideAt(page, 100);
        entry.setCurrentActiveGridLine(line.get());
        view.select(nullptr, false);
        ASSERT_TRUE(menus.commandAction("onDeleteObjectClick:"));
        view.window()->activateWindow();
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.window()));
        ASSERT_EQ(QApplication::focusWidget(), &view);
        const int lines = entry.getPageGridLinesCount();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(entry.getPageGridLinesCount(), lines - 1);
        EXPECT_EQ(entry.currentActiveGridLine(), nullptr);
        // With a selection the key deletes the selection, as the Edit menu's item does.
        const size_t objects = page.getObjects().size();
        view.select(page.getObjects().back().get(), false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(page.getObjects().size(), objects - 1);
    });
}

TEST(FoliantoCanvasCommands, SameSizeFromTheEditMenuSizesPhotosToo)
{
    onDemoPage([&](FOLController&, FOLMenuBars& menus, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        auto photo = photoOn(page, FOLMakeRect(-300, -200, 120, 80));
        auto shape = std::make_shared<CPaintShape>(FOLMakeRect(100, 50, 90, 60), false);
        page.Add(shape, false);
        view.select(photo.get(), false);
        view.select(shape.get(), true);
        QAction* same = menus.commandAction("onObjectSizeSameBoth:");
        ASSERT_TRUE(same);
        ASSERT_TRUE(menus.perform(same));
        EXPECT_EQ(photo->getBaseRect().size, (FOLSize{90, 60}));
        EXPECT_EQ(photo->getPosition().origin, (FOLPoint{-300, -200}));
        // One undoable step gives the photo its frame back.
        ASSERT_TRUE(menus.perform(menus.commandAction("undoClicked:")));
        EXPECT_EQ(photo->getBaseRect().size, (FOLSize{120, 80}));
    });
}

// The object as the page view draws it, with what it keeps from earlier drawings, beside a
// fresh copy of it, as a reopened page and the export draw it: the pixels that differ.
int differingPixels(CPaintObj& object)
{
    auto draw = [](CPaintObj& o) {
        QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(400, 300);
        EXPECT_TRUE(o.Draw(painter));
        return image;
    };
    const QImage viewed = draw(object);
    const std::unique_ptr<CPaintObj> copy = object.Clone1();
    copy->m_bValueChanged = true;
    const QImage fresh = draw(*copy);
    int differing = 0;
    for (int y = 0; y < viewed.height(); ++y)
        for (int x = 0; x < viewed.width(); ++x) {
            const QRgb a = viewed.pixel(x, y), b = fresh.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 40 || std::abs(qGreen(a) - qGreen(b)) > 40 ||
                std::abs(qBlue(a) - qBlue(b)) > 40)
                ++differing;
        }
    return differing;
}

// A shape with a shadow and a feather, and a skewed photo, each resized by its handle, then
// Edit > Undo and Edit > Redo: at each step its effects are drawn at its size, as a fresh
// copy draws them.
TEST(FoliantoCanvasCommands, UndoAndRedoOfAResizeRedrawTheEffects)
{
    onDemoPage([&](FOLController&, FOLMenuBars& menus, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        // In the free space left of the page's middle, below the first photo; each object
        // lies on top of the one before it.
        const FOLRect frame = FOLMakeRect(-160, 40, 100, 70);
        const std::pair<const char*, std::function<std::shared_ptr<CPaintObj>()>> cases[] = {
            {"a shape with a shadow and a feather",
             [&] {
                 auto shape = std::make_shared<CPaintShape>(frame, false);
                 shape->setPatternTypeForFill(FILL_TYPE_SOLID);
                 shape->setPatternArgumentForFill(QColor(Qt::darkBlue));
                 shape->setProperty(PROP_SHADOW_DEPTH, 12);
                 shape->setProperty(PROP_ALPHA_FEATHER, 10);
                 page.Add(shape, false);
                 return shape;
             }},
            {"a skewed photo",
             [&] {
                 auto photo = photoOn(page, frame);
                 photo->setProperty(PROP_SKEW_DELTA_X, 30);
                 return photo;
             }},
        };
        for (const auto& [what, make] : cases) {
            SCOPED_TRACE(what);
            const std::shared_ptr<CPaintObj> object = make();
            view.select(nullptr, false);
            QApplication::processEvents();
            EXPECT_EQ(differingPixels(*object), 0) << "as placed";

            // Selected by a click, then its bottom-right handle pulled out.
            auto at = [&](const FOLPoint& p) { return view.pageTransform().map(QPointF(p.x, p.y)).toPoint(); };
            const FOLRect before = object->getPosition();
            QTest::mouseClick(&view, Qt::LeftButton, {}, at({before.origin.x + 50, before.origin.y + 35}));
            ASSERT_EQ(view.selection(), std::vector<CPaintObj*>{object.get()});
            const FOLPoint corner{before.origin.x + before.size.width + 1.5f, before.origin.y + before.size.height + 1.5f};
            QTest::mousePress(&view, Qt::LeftButton, {}, at(corner));
            QTest::mouseMove(&view, at({corner.x + 40, corner.y + 30}));
            QTest::mouseMove(&view, at({corner.x + 80, corner.y + 60}));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, at({corner.x + 80, corner.y + 60}));
            QApplication::processEvents();
            const FOLRect after = object->getPosition();
            ASSERT_GT(after.size.width, before.size.width + 60) << "the handle drag resized it";
            EXPECT_EQ(differingPixels(*object), 0) << "resized";

            ASSERT_TRUE(menus.perform(menus.commandAction("undoClicked:")));
            QApplication::processEvents();
            EXPECT_EQ(object->getPosition(), before);
            EXPECT_EQ(differingPixels(*object), 0) << "after Undo";

            ASSERT_TRUE(menus.perform(menus.commandAction("redoClicked:")));
            QApplication::processEvents();
            EXPECT_EQ(object->getPosition(), after);
            EXPECT_EQ(differingPixels(*object), 0) << "after Redo";
        }
    });
}

TEST(FoliantoCanvasCommands, DoubleClicksAddPhotosToTheFavouritesAndResetTheCropRectangle)
{
    onDemoPage([&](FOLController& controller, FOLMenuBars&, FOLDrawView& view) {
        FOLDocument& page = *view.folDocument();
        CAlbumManager& album = *controller.albumData();
        auto photo = photoOn(page, FOLMakeRect(-250, -150, 200, 120));
        view.select(nullptr, false);
        const QPoint centre = view.pageTransform().map(QPointF(-150, -90)).toPoint();
        QTest::mouseDClick(&view, Qt::LeftButton, {}, centre);
        EXPECT_TRUE(album.isFileUsedInFavorites(QString::fromStdString(photo->getPhotoFileName())));

        // In crop mode a double click on the crop rectangle gives it the photo's frame.
        ASSERT_TRUE(page.changeToCropMode(photo.get(), 1));
        view.onSelectCropInCrop();
        CPaintShape* crop = page.m_CropRect.get();
        ASSERT_TRUE(crop && !crop->m_bLock);
        crop->m_rcPosition = FOLMakeRect(-240, -140, 50, 40);
        crop->updateBaseRect();
        // Clicks on the locked photo beside the rectangle list it in the selection once.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(&view, Qt::LeftButton, {}, view.pageTransform().map(QPointF(-100, -60)).toPoint());
        EXPECT_LE(std::count(view.selection().begin(), view.selection().end(), photo.get()), 1);
        QTest::mouseDClick(&view, Qt::LeftButton, {}, view.pageTransform().map(QPointF(-215, -120)).toPoint());
        EXPECT_EQ(crop->m_rcPosition, photo->m_rcPosition);
        EXPECT_TRUE(photo->m_bLock);
        EXPECT_FALSE(crop->m_bLock);
        page.cancelCropMode();
    });
}

TEST(FoliantoCanvasCommands, TheMarginRectangleKeepsTheUsersChoiceWhenAPageOpens)
{
    for (const int stored : {2, 1}) {
        SCOPED_TRACE(stored);
        AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), {}});
        ASSERT_TRUE(session.ready());
        const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
            CAlbumSetupState::sharedInstance().m_blUserDefined = true;
            controller.appInfo().setPrefrenceInfo(QStringLiteral("Show SafeArea"), stored);
            controller.openPage(1);
            EXPECT_EQ(controller.m_blShowSafeArea, stored == 2);
            CAlbumSetupState::sharedInstance().m_blUserDefined = false;
            session.application().exit(0);
        });
        EXPECT_TRUE(ran);
    }
}

} // namespace
