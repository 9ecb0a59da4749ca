// The album designer from end to end, offscreen, with the program's own windows: the new
// album the start offers made in the wizard, demo photos dropped and double-clicked onto its
// first two pages from the gallery's photo list, a text typed in, saved under a name, closed
// and opened again, then ordered through the export dialog; the rendered pages are read back.
#include "../../libraries/tests/support/DemoCategory.h"
#include "support/AppTestSupport.h"
#include "support/ListDrop.h"
#include "support/UnreachableService.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDlgText.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLEditPhotoController.h"
#include "FOLSteppedFields.h"
#include "FOLEffectsBoxController.h"
#include "CDlgFXOutline.h"
#include "FOLGallery.h"
#include "PaintPropertyId.h"
#include "FOLGalleryController.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacDlgExportController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLBasketView.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderSide.h"
#include "FOLOrderSummaryView.h"
#include "FOLMac_Edtr_Alert.h"
#include "MagnataWriter.h"
#include "FOLProgramWindows.h"
#include "FOLQImageBridge.h"
#include "FOLTemplateController.h"
#include "support/TestEventLoop.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using AppTestSupport::photoShowing;

using G = FOLGalleryController;

// Runs open(), which shows a modal window, and act() on that window once its loop runs.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& act)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            acted = true;
            act(*modal);
        }
    });
    open();
    EXPECT_TRUE(acted) << "no modal window showed";
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

// What a page holds, object by object in drawing order: kind, picture or text, and place.
QStringList pageObjects(const FOLDocument& page)
{
    QStringList out;
    for (const auto& object : page.getObjects()) {
        const FOLRect r = object->getPosition();
        QString what = QString::number(int(object->objectKind()));
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()))
            what += QLatin1Char('|') + QString::fromStdString(photo->getPhotoFileName());
        if (const auto* text = dynamic_cast<const CPaintText*>(object.get()))
            what += QLatin1Char('|') + QString::fromStdString(text->getTextString().value_or(std::string()));
        out << QStringLiteral("%1|%2,%3,%4,%5")
                   .arg(what)
                   .arg(qRound(r.origin.x))
                   .arg(qRound(r.origin.y))
                   .arg(qRound(r.size.width))
                   .arg(qRound(r.size.height));
    }
    return out;
}

// The page in front and its view, shown and active as after a click on its window.
FOLDrawView* activePage(FOLController& controller, int index)
{
    controller.openPage(index);
    FOLDocument* page = controller.getActiveDoc();
    if (!page || controller.albumData()->getIndex(page) != index)
        return nullptr;
    auto* view = static_cast<FOLDrawView*>(page->drawView());
    view->window()->show();
    view->onActivateView(true);
    QApplication::processEvents();
    return view;
}

bool similar(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Types a value into a field of a panel and confirms it, as the user does.
void typeInto(QLineEdit* field, const QString& value)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, value);
    QTest::keyClick(field, Qt::Key_Return);
}

// The page as its view draws it at its actual size, nothing selected, one page pixel a
// picture pixel.
QImage pageAsViewed(FOLDrawView& view, const QSize& size)
{
    view.select(nullptr, false);
    view.doZoomActualSize();
    QApplication::processEvents();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    view.drawPage(painter, FOLMakeRect(-size.width() / 2.0f, -size.height() / 2.0f, float(size.width()), float(size.height())));
    return image;
}

// The page view and the printed page around a photo's frame (wide enough for its outline
// and its turn): the same picture in the same place, and as much of the outline's ink in
// both. The view traces the outline from its working copy of the photo, a third of the
// print's size, so its edge may stand a pixel or two off the print's along the curve: the
// bounds allow for that, not for an outline lost, moved, stepped or cut.
void compareAround(const QImage& viewed, const QImage& printed, const FOLRect& frame)
{
    ASSERT_EQ(viewed.size(), printed.size());
    const float reach = std::max(frame.size.width, frame.size.height) * 0.3f;
    const QRect area = QRectF(frame.origin.x + viewed.width() / 2.0f - reach, frame.origin.y + viewed.height() / 2.0f - reach,
                              frame.size.width + 2 * reach, frame.size.height + 2 * reach)
                           .toAlignedRect()
                           .intersected(viewed.rect());
    ASSERT_FALSE(area.isEmpty());
    long differing = 0, inkViewed = 0, inkPrinted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = viewed.pixel(x, y), b = printed.pixel(x, y);
            differing += similar(a, b, 48) ? 0 : 1;
            inkViewed += qGray(a) < 40 ? 1 : 0;  // the black outline
            inkPrinted += qGray(b) < 40 ? 1 : 0;
        }
    const double pixels = double(area.width()) * area.height();
    // Along rays from the frame's middle every 15 degrees, where the outline's outer edge is.
    const QPointF centre(frame.origin.x + viewed.width() / 2.0f + frame.size.width / 2,
                         frame.origin.y + viewed.height() / 2.0f + frame.size.height / 2);
    auto outerEdge = [&](const QImage& image, double angle) {
        double edge = -1;
        for (double r = frame.size.width * 0.25; r < frame.size.width * 0.75; r += 0.5) {
            const QPoint p = (centre + QPointF(std::cos(angle), std::sin(angle)) * r).toPoint();
            if (!image.rect().contains(p))
                return -1.0;  // the page's edge cuts the photo there
            if (qGray(image.pixel(p)) < 40)
                edge = r;
        }
        return edge;
    };
    int rays = 0;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * M_PI / 180;
        const double inView = outerEdge(viewed, a), inPrint = outerEdge(printed, a);
        if (inView < 0 && inPrint < 0)
            continue;
        ++rays;
        EXPECT_NEAR(inPrint, inView, 12) << "the outline's outer edge at " << degrees << " degrees";
    }
    EXPECT_GE(rays, 12);
    EXPECT_GT(inkViewed, pixels * 0.01) << "the outline shows on the page view";
    // About two pixels of band width all round, not a band lost or doubled.
    EXPECT_NEAR(double(inkPrinted), double(inkViewed), inkViewed * 0.08) << "the outline's ink";
    EXPECT_LT(differing, pixels * 0.07) << "pixels that differ around the photo";
}

struct Placed {
    QString file;   // the demo photo's name
    FOLRect frame;  // where it lies on the page
};

// A road through the new-album wizard: the lab's first product as the wizard proposes it, or
// "Your own size" with a new size the user types (in inches at a resolution).
struct Road {
    const char* name;
    bool ownSize;
    QSize inches;  // own size only
    int dpi;
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

// From the new album made to its order read back; ends the run.
void placeSaveReopenAndExport(AppTestSupport::FoliantoSession& session, FOLController& controller, const Road& road)
{
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    ASSERT_TRUE(windows);
    FOLMenuBars& menus = windows->menus();
    auto menu = [&](const char* selector) { return menus.perform(menus.commandAction(selector)); };
    CAlbumManager* album = controller.albumData();
    ASSERT_TRUE(album);
    const int pageCount = album->getNoOfAlbumPages();
    // An album of the user's own size starts with one page; a product's has two at least.
    ASSERT_GE(pageCount, road.ownSize ? 1 : 2);
    const int filled = std::min(pageCount, 2);
    // Each page's size in page pixels, as its canvas has it.
    std::vector<QSize> sizes;

    // The first page: a demo photo dragged from the gallery's photo list onto its
    // upper left quarter.
    G* gallery = G::sharedGalleryController();
    FOLDrawView* view = activePage(controller, 0);
    ASSERT_TRUE(view);
    ASSERT_EQ(gallery->getView(), view);
    const auto canvasSize = [&] {
        const CCanvasData* canvas = controller.getActiveDoc()->getCanvasData();
        return QSize(canvas->getWidth(), canvas->getHeight());
    };
    sizes.push_back(canvasSize());
    if (road.ownSize)
        ASSERT_EQ(sizes[0], road.inches * road.dpi) << "the page is not of the size typed in the wizard";
    int index = listedIndex(*gallery, G::kPhotos, QStringLiteral("Photos"), QStringLiteral("adwaita-dark.jpg"));
    ASSERT_GE(index, 0);
    view->select(nullptr, false);
    const std::unique_ptr<QMimeData> photoDrag = ListDrop::dragDataOf(*gallery->dlgGallery()->thumbList(), index);
    ASSERT_TRUE(photoDrag);
    ASSERT_TRUE(ListDrop::dropOn(*view, *photoDrag, {-sizes[0].width() / 4.0f, -sizes[0].height() / 4.0f},
                                 Qt::ControlModifier));
    FOLDocument* first = controller.getActiveDoc();
    const CPaintPhoto* dropped = photoShowing(*first, QStringLiteral("adwaita-dark.jpg"));
    ASSERT_TRUE(dropped);
    std::vector<std::vector<Placed>> placed(2);
    placed[0].push_back({QStringLiteral("adwaita-dark.jpg"), dropped->getPosition()});

    // Beside it a light photo dropped on the lower right quarter, given the demo's soft oval
    // mask by a double click on its thumbnail, and a 20-pixel outer outline and a turn of 15
    // degrees typed into the effects box.
    index = listedIndex(*gallery, G::kPhotos, QStringLiteral("Photos"), QStringLiteral("adwaita-light.jpg"));
    ASSERT_GE(index, 0);
    view->select(nullptr, false);
    const std::unique_ptr<QMimeData> lightDrag = ListDrop::dragDataOf(*gallery->dlgGallery()->thumbList(), index);
    ASSERT_TRUE(lightDrag);
    // On a page of the user's own size it goes in the middle, where its outline stays clear
    // of the page's edges whatever the page's shape.
    const FOLPoint lightAt = road.ownSize ? FOLPoint{0, 0} : FOLPoint{sizes[0].width() / 4.0f, sizes[0].height() / 4.0f};
    ASSERT_TRUE(ListDrop::dropOn(*view, *lightDrag, lightAt, Qt::ControlModifier));
    auto* outlined = const_cast<CPaintPhoto*>(photoShowing(*first, QStringLiteral("adwaita-light.jpg")));
    ASSERT_TRUE(outlined);
    view->select(outlined, false);
    index = listedIndex(*gallery, G::kMasks, QStringLiteral("Demo"), QStringLiteral("Soft oval.png"));
    ASSERT_GE(index, 0);
    FOLGallery* masks = gallery->currentGallery();
    emit masks->thumbList()->getThumbnailMatrix()->ThumbDoubleClickedNotification(index, masks->getItemText(index));
    ASSERT_FALSE(outlined->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty());
    FOLEffectsBoxController* effects = FOLEffectsBoxController::sharedEffectsBoxController();
    ASSERT_TRUE(effects);
    typeInto(effects->outlinePanel()->channel(PROP_OUTER_OUTLINE_SIZE)->field(), QStringLiteral("20"));
    typeInto(effects->dlgEditPhoto()->axis(FOLEditPhotoController::Z)->field(), QStringLiteral("15"));
    ASSERT_EQ(outlined->getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE), 20);
    ASSERT_EQ(outlined->getIntPropertyValue(PROP_ROTATION_ANGLE), 15);
    view->select(nullptr, false);
    // Drawn once, as the window shows it: the turned photo's frame takes its turned bounds.
    view->repaint();
    QApplication::processEvents();

    std::vector<QStringList> made = {pageObjects(*first)};
    if (filled > 1) {
        // The second page: a photo by double click on its thumbnail, then a text.
        view = activePage(controller, 1);
        ASSERT_TRUE(view);
        ASSERT_EQ(gallery->getView(), view);
        sizes.push_back(canvasSize());
        index = listedIndex(*gallery, G::kPhotos, QStringLiteral("Photos"), QStringLiteral("blobs.jpg"));
        ASSERT_GE(index, 0);
        view->select(nullptr, false);
        FOLGallery* photos = gallery->dlgGallery();
        emit photos->thumbList()->getThumbnailMatrix()->ThumbDoubleClickedNotification(index, photos->getItemText(index));
        FOLDocument* second = controller.getActiveDoc();
        const CPaintPhoto* clicked = photoShowing(*second, QStringLiteral("blobs.jpg"));
        ASSERT_TRUE(clicked);
        placed[1].push_back({QStringLiteral("blobs.jpg"), clicked->getPosition()});
        view->select(nullptr, false);
        menu("onTextMenuClick:");
        auto* textBox = gallery->otlTextBox()->findChild<FOLDlgText*>();
        ASSERT_TRUE(textBox);
        QTest::keyClicks(textBox->otlEditText(), QStringLiteral("Summer 2026"));
        textBox->applyText();
        const auto text = std::find_if(second->getObjects().begin(), second->getObjects().end(), [](const auto& o) {
            const auto* t = dynamic_cast<const CPaintText*>(o.get());
            return t && t->getTextString() == std::optional<std::string>("Summer 2026");
        });
        ASSERT_NE(text, second->getObjects().end()) << pageObjects(*second).join(" ; ").toStdString();
        // A text takes the size of its letters when the page view draws it.
        EXPECT_TRUE(waitUntil([&] { return (*text)->getPosition().size.width > 0; }, 30000))
            << pageObjects(*second).join(" ; ").toStdString();
        made.push_back(pageObjects(*second));
    }

    // Saved under a name in the save panel (the own-size album, named in the wizard, where the
    // wizard said, with no panel), closed and opened again: the pages hold the same objects
    // and photos.
    const QString albumFile = QFileInfo(album->get_LBM_FilePath()).absolutePath() + QStringLiteral("/Summer.xlb");
    if (road.ownSize) {
        ASSERT_EQ(album->get_LBM_FilePath(), albumFile);
        ASSERT_TRUE(QFile::resize(albumFile, 0));
        EXPECT_TRUE(menu("onFileSave:"));
        EXPECT_GT(QFileInfo(albumFile).size(), 0) << "File > Save did not write the album";
    } else {
        whileModal([&] { EXPECT_TRUE(menu("onFileSave:")); },
                   [&](QWidget& modal) {
                       auto* panel = qobject_cast<QFileDialog*>(&modal);
                       ASSERT_TRUE(panel) << modal.metaObject()->className();
                       panel->selectFile(albumFile);
                       static_cast<QDialog*>(panel)->accept();  // Save
                   });
    }
    EXPECT_EQ(album->getProjectName(), QStringLiteral("Summer"));
    EXPECT_TRUE(menu("closeAlbum:"));
    EXPECT_EQ(controller.albumData(), nullptr);
    ASSERT_TRUE(controller.openAlbumFile(albumFile));
    album = controller.albumData();
    ASSERT_TRUE(album);
    ASSERT_EQ(album->getNoOfAlbumPages(), pageCount);
    QImage viewed;
    FOLRect outlinedFrame{};
    for (int i = 0; i < filled; ++i) {
        FOLDrawView* reopened = activePage(controller, i);
        ASSERT_TRUE(reopened) << i;
        EXPECT_EQ(pageObjects(*controller.getActiveDoc()).join(" ; ").toStdString(), made[size_t(i)].join(" ; ").toStdString())
            << "page " << i;
        if (i == 0) {
            viewed = pageAsViewed(*reopened, sizes[0]);
            const CPaintPhoto* photo = photoShowing(*controller.getActiveDoc(), QStringLiteral("adwaita-light.jpg"));
            ASSERT_TRUE(photo);
            outlinedFrame = photo->getPosition();
        }
    }

    // File > Export: the album ordered for delivery into a folder of the user's choice, through
    // the basket and the summary, the lab's service out of reach.
    const QString delivered = session.scratchPath(QStringLiteral("Delivered"));
    ASSERT_TRUE(QDir().mkpath(delivered));
    whileModal([&] { menu("onExportClick:"); },
               [&](QWidget& modal) {
                   auto* dialog = qobject_cast<FOLMacDlgExportController*>(&modal);
                   ASSERT_TRUE(dialog) << modal.metaObject()->className();
                   // However the steps end, the dialog's loop ends with them.
                   const auto closing = qScopeGuard([&] { AppTestSupport::endModal(*dialog, controller); });
                   FOLOrderDialog* order = AppTestSupport::checkOutIntoAFolder(controller);
                   ASSERT_TRUE(order);
                   if (!waitUntil([&] { return dialog->isViewShown(FOLMacDlgExportController::view02); }, 60000)) {
                       ADD_FAILURE() << "no summary: " << session.alerts().join(" | ").toStdString();
                       return;
                   }
                   order->summaryView()->otlIAgree->click();
                   EXPECT_TRUE(waitUntil([&] { return dialog->isViewShown(FOLMacDlgExportController::view03); },
                                         240000))
                       << session.alerts().join(" | ").toStdString();
                   dialog->otlFilePathField->setText(delivered);
                   dialog->otlExportButton->click();
                   EXPECT_TRUE(dialog->m_orderCompleted);
               });

    // The rendered pages: one a page, the first two of their pages' sizes (the own size the
    // user typed, at the lab's 300 DPI) with the photos where they lie.
    QStringList pages;
    for (QDirIterator it(delivered, {QStringLiteral("*.qvz")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        pages << it.next();
    pages.sort();
    ASSERT_EQ(pages.size(), pageCount) << pages.join(" ").toStdString();
    for (int i = 0; i < filled; ++i) {
        const int width = sizes[size_t(i)].width(), height = sizes[size_t(i)].height();
        const auto bitmap = FOLMacCMBitmap::fromFile(pages[i].toStdString(), FOLImagePassword().c_str());
        ASSERT_TRUE(bitmap) << pages[i].toStdString();
        const QImage image = FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(width, height)) << "page " << i;
        const auto pixel = [&](float x, float y) { return image.pixel(int(x + width / 2.0f), int(y + height / 2.0f)); };
        // The page's empty corner is the blank page's white.
        EXPECT_TRUE(similar(pixel(width / 2.0f - 4, height / 2.0f - 4), qRgb(255, 255, 255), 8)) << "page " << i;
        for (const Placed& p : placed[size_t(i)]) {
            const QImage photo(session.appPath(QStringLiteral("Photos/") + p.file));
            ASSERT_FALSE(photo.isNull()) << p.file.toStdString();
            const FOLRect& r = p.frame;
            const QRgb centre = pixel(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
            EXPECT_TRUE(similar(centre, photo.pixel(photo.width() / 2, photo.height() / 2), 40))
                << p.file.toStdString() << " on page " << i << ": " << std::hex << centre;
            // Just outside its frame the page is white again.
            EXPECT_TRUE(similar(pixel(r.origin.x - 6, r.origin.y + r.size.height / 2), qRgb(255, 255, 255), 8))
                << p.file.toStdString() << " left of its frame on page " << i;
        }
    }
    // The masked, outlined, turned photo prints as the page view shows it.
    {
        const auto bitmap = FOLMacCMBitmap::fromFile(pages[0].toStdString(), FOLImagePassword().c_str());
        ASSERT_TRUE(bitmap);
        const QImage image = FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral("grabs"));
        viewed.save(QStringLiteral("grabs/end-to-end-outlined-view.png"));
        image.save(QStringLiteral("grabs/end-to-end-outlined-export.png"));
        compareAround(viewed, image, outlinedFrame);
    }
    EXPECT_TRUE(session.alerts().filter(QStringLiteral("rror")).isEmpty()) << session.alerts().join(" | ").toStdString();
    session.application().exit(0);
}

class FoliantoEndToEnd : public ::testing::TestWithParam<Road> {};

TEST_P(FoliantoEndToEnd, NewAlbumPlacedSavedReopenedAndExported)
{
    const Road road = GetParam();
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    // The lab's ordering service lives where nothing answers: the order goes the offline way.
    const std::string dead = unreachableServiceUrl();
    ASSERT_FALSE(dead.empty());
    ASSERT_TRUE(WriteMagnataFile(session.app() / "Magnata.sys",
                                 MagnataRecordsFor({{0, "Folianto Demo Lab"}, {1, "1001"}, {16, dead}, {44, "FOLDEMO-LINUX"}})));

    // The start offers a new album: the lab's first product as the wizard proposes it, or a
    // new size of the user's own, named. The rest runs once the wizard has closed and the
    // album is made.
    const bool ran = session.run({}, [&](FOLController& controller) {
        auto* wizard = qobject_cast<DlgAlbumPageController*>(QApplication::activeModalWidget());
        ASSERT_TRUE(wizard) << "no new-album wizard at the start";
        if (road.ownSize) {
            const int ownSize = wizard->otlPopCategory->findText(QStringLiteral("Your own size"));
            ASSERT_GE(ownSize, 0) << "the wizard lists no own size";
            wizard->otlPopCategory->setCurrentIndex(ownSize);
            wizard->selProductCat(QStringLiteral("Your own size"));
            wizard->m_btnNew->click();
            wizard->m_popUnits->setCurrentIndex(1);  // inches
            wizard->onSelchangeUnitsCombo();
            wizard->m_txtWidth->setText(QString::number(road.inches.width()));
            wizard->m_txtHeight->setText(QString::number(road.inches.height()));
            wizard->m_txtDPI->setText(QString::number(road.dpi));
            wizard->m_btnUpdate->click();
            wizard->m_txtName->setText(QStringLiteral("Summer"));
        }
        wizard->otlNext->click();
        QTimer::singleShot(0, &controller, [&] {
            placeSaveReopenAndExport(session, controller, road);
            if (::testing::Test::HasFatalFailure())
                session.application().exit(1);
        });
    });
    EXPECT_TRUE(ran);
    FOLTemplateController::setFillDialog({});
}

INSTANTIATE_TEST_SUITE_P(Roads, FoliantoEndToEnd,
                         ::testing::Values(Road{"Product", false, {}, 0}, Road{"OwnSize", true, {14, 12}, 300}),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

} // namespace
