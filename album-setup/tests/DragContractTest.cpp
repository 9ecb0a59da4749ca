// Every thumbnail list of the album designer drags its items in the one format every drop
// place reads: the data each list's own drag writes is offered to the page canvas, the page
// strip, the favourites strip and the lists themselves, as a table of lists and places.
#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLAlbumSetup.h"
#include "FOLBigTemplateController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLGallery.h"
#include "FOLGalleryController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLStoryBoardController.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "../../libraries/tests/support/DemoCategory.h"
#include "support/AppTestSupport.h"
#include "support/ListDrop.h"
#include "support/TestEventLoop.h"

#include <QDeadlineTimer>
#include <QDrag>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

// The first item of the grid that may be dragged (the page strip keeps its fixed pages); -1
// when none may.
int draggable(const FOLMacThumbnailMatrix& grid, int count)
{
    for (int i = 0; i < count; ++i)
        if (grid.isDraggingAllowed(i))
            return i;
    return -1;
}

// The drag data the list's grid writes when its first draggable item is dragged by the
// mouse; null when no drag started.
std::unique_ptr<QMimeData> dragDataOf(FOLThumbListCtrl& list)
{
    return ListDrop::dragDataOf(list, std::max(0, draggable(*list.getThumbnailMatrix(), list.getTotalCount())));
}

// Offers the data at the point of the widget as the window system does while a drag passes:
// entering, then moving; true when both were accepted.
bool offered(QWidget* target, const QMimeData& data, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    bool accepted = enter.isAccepted();
    if (accepted) {
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        accepted = move.isAccepted();
    }
    QDragLeaveEvent leave;
    QApplication::sendEvent(target, &leave);
    return accepted;
}

// Where a drop on the page lands: on its first photo place, else its middle.
QPoint dropPoint(FOLDrawView& view, const FOLDocument& page)
{
    for (const auto& object : page.getObjects())
        if (auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0)
            return view.toView(photo->getPosition()).center().toPoint();
    return view.rect().center();
}

// What the album shows: its pages, the open page and what that page holds.
QString albumState(FOLController& controller)
{
    QString out = QString::number(controller.albumData()->getNoOfAlbumPages());
    if (const FOLDocument* page = controller.getActiveDoc())
        for (const auto& object : page->getObjects()) {
            const FOLRect r = object->getPosition();
            out += QStringLiteral("|%1,%2,%3,%4").arg(r.origin.x).arg(r.origin.y).arg(r.size.width).arg(r.size.height);
            if (auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()))
                out += QString::fromStdString(photo->getPhotoFileName());
        }
    return out;
}

TEST(DragContract, EveryListsDragIsTakenWhereItBelongs)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) {
                                                 FOLGalleryController::install(windows);
                                                 FOLTemplateController::install(windows);
                                                 FOLInstallAlbumSetup(windows);
                                             }});
    ASSERT_TRUE(session.ready());
    const QString favourite = session.scratchPath(QStringLiteral("favourite.png"));
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(favourite));

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        const auto quit = qScopeGuard([&controller] {
            controller.onQuitFOL();
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        });
        ASSERT_TRUE(controller.getActiveDoc() && controller.albumData());
        FOLGalleryController* gallery = FOLGalleryController::sharedGalleryController();
        FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
        FOLStoryBoardController* board = FOLStoryBoardController::sharedStoryBoardController();
        ASSERT_TRUE(gallery && templates && board);
        controller.onUpdateFavourites(favourite, true);

        enum List { SmallGallery, SmallTemplate, PageStrip, Favourites, BigGallery, BigTemplate };
        const char* const names[] = {"small gallery", "small template list", "page strip", "favourites", "big gallery",
                                     "big template list"};
        std::map<List, FOLThumbListCtrl*> lists{{SmallGallery, gallery->dlgGallery()->thumbList()},
                                                {SmallTemplate, templates->thumbListControl()},
                                                {PageStrip, board->m_LstCtrlAlbumPages},
                                                {Favourites, board->m_LstCtrlFavPhotos}};
        std::map<List, std::unique_ptr<QMimeData>> data;
        const auto take = [&](List l) {
            ASSERT_TRUE(waitUntil([&] { return lists[l]->getTotalCount() > 0; })) << names[l] << " has no items";
            if (draggable(*lists[l]->getThumbnailMatrix(), lists[l]->getTotalCount()) < 0)
                return;  // an album of fixed pages only: nothing in its strip moves
            data[l] = dragDataOf(*lists[l]);
            ASSERT_TRUE(data[l]) << names[l] << " started no drag";
        };
        // The photo library's demo category.
        gallery->pressBtmParentButton(FOLGalleryController::kPhotos);
        listDemoCategory(*gallery->dlgGallery());
        for (List l : {SmallGallery, SmallTemplate, PageStrip, Favourites})
            take(l);
        // The big windows, as their buttons show them.
        gallery->onShowBigGallery();
        templates->onShowBigTemplate();
        listDemoCategory(*gallery->bigGallery());
        lists[BigGallery] = gallery->bigGallery()->thumbList();
        lists[BigTemplate] = templates->bigController()->thumbList();
        for (List l : {BigGallery, BigTemplate})
            take(l);

        // Each list's own grid takes only what re-orders it (the page strip's own pages);
        // the canvas takes every list but the page strip.
        struct Place {
            const char* name;
            std::function<QWidget*()> widget;
            std::function<QPoint(QWidget*)> at;
            std::vector<List> takes;
        };
        const auto view = [&]() -> QWidget* {
            FOLDocumentView* v = controller.getActiveDoc() ? controller.getActiveDoc()->drawView() : nullptr;
            return v ? static_cast<FOLDrawView*>(v) : nullptr;
        };
        const auto firstCell = [&](QWidget* w) {
            auto* grid = static_cast<FOLMacThumbnailMatrix*>(w);
            int count = 0;
            for (const auto& [l, list] : lists)
                if (list->getThumbnailMatrix() == grid)
                    count = list->getTotalCount();
            return grid->cellFrame(std::max(0, draggable(*grid, count))).center();
        };
        const std::vector<Place> places{
            {"page canvas", view,
             [&](QWidget* w) { return dropPoint(*static_cast<FOLDrawView*>(w), *controller.getActiveDoc()); },
             {SmallGallery, BigGallery, SmallTemplate, BigTemplate, Favourites}},
            {"page strip", [&] { return board->m_LstCtrlAlbumPages->getThumbnailMatrix(); }, firstCell, {PageStrip}},
            {"favourites strip", [&] { return board->m_LstCtrlFavPhotos->getThumbnailMatrix(); }, firstCell, {}},
            {"small gallery", [&] { return gallery->dlgGallery()->thumbList()->getThumbnailMatrix(); }, firstCell, {}},
            {"big template list", [&] { return templates->bigController()->thumbList()->getThumbnailMatrix(); }, firstCell, {}},
        };
        for (const Place& place : places)
            for (const auto& [list, mime] : data) {
                if (!mime)
                    continue;
                QWidget* target = place.widget();
                ASSERT_NE(target, nullptr) << place.name;
                const bool expected = std::find(place.takes.begin(), place.takes.end(), list) != place.takes.end();
                const auto selections = [&] {
                    QString out;
                    for (const auto& [l, control] : lists)
                        out += QStringLiteral("%1 ").arg(control->getSelectedItemCount());
                    return out;
                };
                const QString selectedBefore = selections();
                EXPECT_EQ(offered(target, *mime, place.at(target)), expected) << names[list] << " on the " << place.name;
                // A drag passing over a list that does not take it leaves its selection alone.
                if (!expected)
                    EXPECT_EQ(selections(), selectedBefore)
                        << names[list] << " on the " << place.name;
            }

        // The canvas acts on what it takes: each drop changes the album.
        // One after another, each taking the place the one before filled: the two galleries show the
        // same first photo, the favourite another.
        for (List l : {SmallGallery, Favourites, BigGallery, SmallTemplate}) {
            if (!data[l])
                continue;
            auto* canvas = static_cast<FOLDrawView*>(view());
            const QPoint at = dropPoint(*canvas, *controller.getActiveDoc());
            const QString before = albumState(controller);
            ASSERT_TRUE(offered(canvas, *data[l], at)) << names[l];
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data[l].get(), Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &enter);
            QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data[l].get(), Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &move);
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data[l].get(), Qt::LeftButton, {});
            QApplication::sendEvent(canvas, &drop);
            EXPECT_TRUE(drop.isAccepted()) << names[l];
            EXPECT_TRUE(waitUntil([&] { return albumState(controller) != before; }, 5000)) << names[l] << " dropped changed nothing";
        }
    });
    EXPECT_TRUE(ran);
}

} // namespace
