// A new user's first album on a real X11 desktop (Xvfb and openbox, started and ended by the
// test) with the program's own windows: the wizard at the start, then photos, a border, a
// mask, a background and templates dragged onto the pages with the X server's own pointer
// (XTest through xdotool), a photo dropped into a template's placeholder and seen on the
// canvas, a text placed and taken up again, undone and redone by its keys, the album saved,
// closed and opened again, then the program quit with Ctrl+Q, started anew and the album
// opened through File > Open.
#include "../../libraries/tests/support/DemoCategory.h"
#include "../../panels/controls/tests/support/XDesktop.h"
#include "support/AppTestSupport.h"
#include "support/DesktopDrops.h"
#include "support/DesktopPointer.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "CAppInfo.h"
#include "FOLLibraryKinds.h"
#include "FOLDummyWindowController.h"
#include "CCategoryInfo.h"
#include "CDlgOpenAlbum.h"
#include "DlgAlbumPageController.h"
#include "FOLMenuBars.h"
#include "FOLController.h"
#include "FOLDlgText.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLGalleryController.h"
#include "FOLMainWindows.h"
#include "FOLMacColorPicker.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLSteppedFields.h"
#include "FOLProgramWindows.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "PaintPropertyId.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using AppTestSupport::photoShowing;

using namespace XDesktop;
using G = FOLGalleryController;

void screenshot(const QString& name)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0).save(
        QStringLiteral("desktop-new-user-%1-%2.png").arg(screen->size().height()).arg(name));
}

// A control inside a panel that scrolls is scrolled into view first, as a user does.
void reveal(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            area->ensureWidgetVisible(w, 4, 4);
            settle();
        }
}

bool click(QWidget* w, QPoint local, int times = 1)
{
    reveal(w);
    return pointer(moveTo(w->mapToGlobal(local)) +
                   QStringList{"sleep", "0.05", "click", "--repeat", QString::number(times), "--delay", "80", "1"});
}

// A row of a category list chosen by a click on it.
bool clickCategory(CuFolderListBox* list, const QString& name)
{
    int row = -1;
    for (int i = 0; i < list->count() && row < 0; ++i) {
        list->setSelectedByIndex(i);
        if (list->selectedItemText() == name)
            row = i;
    }
    if (row < 0)
        return false;
    CSelectableMatrix* matrix = list->getCategoryListMatrix();
    for (int y = 1; y < matrix->height(); y += 2)
        if (list->itemFromPoint(QPoint(matrix->width() / 2, y)) == row)
            return click(matrix, QPoint(matrix->width() / 2, y + 4));
    return false;
}

// The library shown in the gallery panel by a click on its button, its demo category
// listed by a click on the category; the index of `file` in the list, -1 when missing.
int showInGallery(int tag, const QString& file)
{
    G* gallery = G::sharedGalleryController();
    FOLuBitmapButton* button = gallery->button(tag);
    if (!button || !click(button, button->rect().center()))
        return -1;
    FOLGallery* shown = gallery->currentGallery();
    FOLThumbListCtrl* list = shown->thumbList();
    if (!clickCategory(shown->categoryList(), demoCategoryOf(tag)))
        return -1;
    waitFor([&] { return list->getTotalCount() > 0; }, kPatience);
    for (int i = 0; i < list->getTotalCount(); ++i)
        if (shown->getItemText(i).endsWith(QLatin1Char('/') + file))
            return i;
    return -1;
}

FOLDrawView* viewOf(FOLController& controller)
{
    FOLDocument* page = controller.getActiveDoc();
    return page ? static_cast<FOLDrawView*>(page->drawView()) : nullptr;
}

// An item of a pop-up list chosen with the pointer: a click opens it, a click on the item.
bool chooseInCombo(QComboBox* combo, const QString& text)
{
    const int row = combo->findText(text);
    if (row < 0 || !click(combo, combo->rect().center()))
        return false;
    QAbstractItemView* items = combo->view();
    if (!waitFor([&] { return items->isVisible(); }, kPatience))
        return false;
    items->scrollTo(items->model()->index(row, 0));
    const QRect r = items->visualRect(items->model()->index(row, 0));
    return click(items->viewport(), r.center()) && waitFor([&] { return combo->currentIndex() == row; }, kPatience);
}

// The canvas as the screen shows it, and a point of it by page coordinates.
QRgb canvasPixel(FOLDrawView* view, const FOLPoint& p)
{
    const QImage shown = view->grab().toImage();
    const QPoint at = view->toView(FOLRect{p, {1, 1}}).topLeft().toPoint() * shown.devicePixelRatio();
    return shown.rect().contains(at) ? shown.pixel(at) : 0;
}

bool similar(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

FOLPoint centreOf(const FOLRect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

// The empty photo frames of a page laid out from a template: photos of the program's own
// placeholder pictures.
std::vector<const CPaintPhoto*> placeholders(const FOLDocument& page)
{
    std::vector<const CPaintPhoto*> out;
    for (const auto& object : page.getObjects())
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0) {
            const QString name = QFileInfo(QString::fromStdString(photo->getPhotoFileName())).fileName().toUpper();
            if (name == QLatin1String("H.JPG") || name == QLatin1String("V.JPG"))
                out.push_back(photo);
        }
    return out;
}

// What a page holds, object by object: kind, picture or text, and place.
QStringList pageObjects(const FOLDocument& page)
{
    QStringList out;
    for (const auto& object : page.getObjects()) {
        const FOLRect r = object->getPosition();
        QString what = QString::number(int(object->objectKind()));
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()))
            what += QLatin1Char('|') + QFileInfo(QString::fromStdString(photo->getPhotoFileName())).fileName();
        if (const auto* text = dynamic_cast<const CPaintText*>(object.get()))
            what += QLatin1Char('|') + QString::fromStdString(text->getTextString().value_or(std::string()));
        out << QStringLiteral("%1|%2,%3,%4,%5").arg(what).arg(qRound(r.origin.x)).arg(qRound(r.origin.y))
                   .arg(qRound(r.size.width)).arg(qRound(r.size.height));
    }
    return out;
}

// Every window lies on the screen and below the menu bar; a screenshot to look at.
void step(const QString& name)
{
    settle();
    EXPECT_EQ(misplacedFrames().toStdString(), std::string()) << name.toStdString();
    // The panels lie beside each other, not over each other.
    const QWidget* gallery = G::sharedGalleryController();
    const QWidget* templates = FOLTemplateController::sharedTemplateController();
    if (gallery->isVisible() && templates->isVisible())
        EXPECT_FALSE(gallery->frameGeometry().intersects(templates->frameGeometry()))
            << name.toStdString() << ": the template panel " << templates->frameGeometry().y() << "+"
            << templates->frameGeometry().height() << " and the Photos panel " << gallery->frameGeometry().y() << "+"
            << gallery->frameGeometry().height() << " overlap";
    screenshot(name);
}

// A thumbnail of the gallery panel's list dragged onto a page point; false when either was
// covered or the pointer failed.
bool dragFromGallery(int index, FOLDrawView* view, const FOLPoint& p)
{
    const std::optional<QPoint> from = cellOnScreen(G::sharedGalleryController()->currentGallery()->thumbList(), index);
    const std::optional<QPoint> to = pageOnScreen(view, p);
    EXPECT_TRUE(from) << "the thumbnail is covered";
    EXPECT_TRUE(to) << "the page point is covered";
    return from && to && drag(*from, *to);
}

// The page after the active one, by a click on the gallery panel's Next button.
FOLDrawView* nextPage(FOLController& controller)
{
    FOLDocument* before = controller.getActiveDoc();
    FOLuBitmapButton* next = G::sharedGalleryController()->button(G::kNext);
    if (!next || !click(next, next->rect().center()))
        return nullptr;
    FOLDrawView* view = nullptr;
    waitFor([&] { return controller.getActiveDoc() != before && (view = viewOf(controller)) && view->window()->isVisible(); },
            kPatience);
    return controller.getActiveDoc() != before ? view : nullptr;
}

// What a page showed when it was made, to be found again by a program started anew: its
// objects, the canvas's colour at page points, and where its blue text lies.
struct PageShown {
    int page = -1;
    QStringList objects;
    std::vector<std::pair<FOLPoint, QRgb>> colours;
    std::optional<FOLRect> blueText;
};

// A point of an empty frame's picture away from the number drawn at its centre.
FOLPoint belowMarker(const FOLRect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height * 0.85f}; }

std::vector<std::pair<FOLPoint, QRgb>> coloursAt(FOLDrawView* view, const std::vector<FOLPoint>& points)
{
    std::vector<std::pair<FOLPoint, QRgb>> out;
    for (const FOLPoint& p : points)
        out.emplace_back(p, canvasPixel(view, p));
    return out;
}

// Blue pixels of the canvas as the screen shows it inside a page rectangle.
int bluePixelsShown(FOLDrawView* view, const FOLRect& r)
{
    const QRect area = view->toView(r).toAlignedRect().intersected(view->rect());
    const QPoint at = view->mapToGlobal(area.topLeft());
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), area.width(), area.height()).toImage();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            n += qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 90;
        }
    return n;
}

void writeShown(const QString& path, const std::vector<PageShown>& pages)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream out(&file);
    for (const PageShown& page : pages) {
        out << "P\t" << page.page << "\t" << page.objects.join(QLatin1Char('\t')) << "\n";
        for (const auto& [p, rgb] : page.colours)
            out << "C\t" << p.x << "\t" << p.y << "\t" << rgb << "\n";
        if (const auto& r = page.blueText)
            out << "T\t" << r->origin.x << "\t" << r->origin.y << "\t" << r->size.width << "\t" << r->size.height << "\n";
    }
}

std::vector<PageShown> readShown(const QString& path)
{
    std::vector<PageShown> pages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return pages;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList f = line.split(QLatin1Char('\t'));
        const QString tag = f.takeFirst();
        if (tag == QLatin1String("P")) {
            pages.push_back({f.takeFirst().toInt(), f, {}, {}});
        } else if (!pages.empty() && tag == QLatin1String("C") && f.size() == 3) {
            pages.back().colours.emplace_back(FOLPoint{f[0].toFloat(), f[1].toFloat()}, QRgb(f[2].toUInt()));
        } else if (!pages.empty() && tag == QLatin1String("T") && f.size() == 4) {
            pages.back().blueText = FOLRect{{f[0].toFloat(), f[1].toFloat()}, {f[2].toFloat(), f[3].toFloat()}};
        }
    }
    return pages;
}

// From the album the wizard made to the album opened again; ends the run.
void makeTheAlbum(AppTestSupport::FoliantoSession& session, FOLController& controller, const std::function<void()>& stopRecording,
                  std::vector<PageShown>& shown)
{
    const auto quit = qScopeGuard([&] { session.application().exit(0); });
    auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
    ASSERT_TRUE(windows);
    FOLMenuBars& menus = windows->menus();
    const auto menu = [&](const char* selector) { return menus.perform(menus.commandAction(selector)); };
    CAlbumManager* album = controller.albumData();
    ASSERT_TRUE(album);
    ASSERT_GE(album->getNoOfAlbumPages(), 3);
    FOLDrawView* view = nullptr;
    ASSERT_TRUE(waitFor([&] { return (view = viewOf(controller)) && view->window()->isVisible(); }, kPatience)) << "no page window";
    step(QStringLiteral("album-made"));
    FOLDocument* first = controller.getActiveDoc();
    const auto sizeOf = [](const FOLDocument* page) {
        const CCanvasData* canvas = page->getCanvasData();
        return QSize(canvas->getWidth(), canvas->getHeight());
    };
    const QSize pageSize = sizeOf(first);
    const float w = float(pageSize.width()), h = float(pageSize.height());

    // A photo dragged from the Photos panel onto the page's upper left quarter.
    int index = showInGallery(G::kPhotos, QStringLiteral("adwaita-dark.jpg"));
    ASSERT_GE(index, 0) << "the demo photos are not listed";
    ASSERT_TRUE(dragFromGallery(index, view, {-w / 4, -h / 4}));
    const CPaintPhoto* photo = nullptr;
    EXPECT_TRUE(waitFor([&] { return (photo = photoShowing(*first, QStringLiteral("adwaita-dark.jpg"))); }, kPatience))
        << "the dragged photo is not on the page: " << pageObjects(*first).join(" ; ").toStdString();
    ASSERT_TRUE(photo);
    step(QStringLiteral("photo-dragged"));

    // A border and a mask dragged onto it from their libraries.
    const struct {
        int tag;
        const char* file;
        PaintPropertyId property;
    } onThePhoto[] = {{G::kBorders, "Gold border.png", PROP_FRAME_FILE}, {G::kMasks, "Soft oval.png", PROP_ALPHA_MASK_FILE}};
    for (const auto& item : onThePhoto) {
        index = showInGallery(item.tag, QString::fromLatin1(item.file));
        ASSERT_GE(index, 0) << item.file << " is not listed";
        ASSERT_TRUE(dragFromGallery(index, view, centreOf(photo->getPosition())));
        EXPECT_TRUE(waitFor([&] { return QString::fromStdString(photo->getStringPropertyValue(item.property)).endsWith(item.file); },
                            kPatience))
            << item.file << " not on the photo";
        step(QString::fromLatin1(item.file).section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("-dragged"));
    }

    // A background dragged onto the page's empty lower right quarter colours it.
    const FOLPoint empty{w / 4, h / 4};
    const QRgb blank = canvasPixel(view, empty);
    index = showInGallery(G::kBackgrounds, QStringLiteral("wood-l.jpg"));
    ASSERT_GE(index, 0) << "the backgrounds are not listed";
    ASSERT_TRUE(dragFromGallery(index, view, empty));
    EXPECT_TRUE(waitFor([&] { return !similar(canvasPixel(view, empty), blank, 12); }, kPatience)) << "no background drawn";
    step(QStringLiteral("background-dragged"));

    // What each page holds when it is left, to be found again after the album is reopened.
    std::vector<QStringList> made{pageObjects(*first)};
    std::vector<int> pages{album->getIndex(first)};
    {
        const FOLRect r = photo->getPosition();
        // The photo, its corner where the mask and the border lie, the background.
        shown.push_back({pages.back(), made.back(),
                         coloursAt(view, {centreOf(r), {r.origin.x + r.size.width * 0.06f, r.origin.y + r.size.height * 0.06f}, empty}),
                         {}});
    }

    // The next spread: a template dragged from the template panel onto it takes the page's
    // size, and a photo dragged into its placeholder shows there.
    view = nextPage(controller);
    ASSERT_TRUE(view) << "Next did not show the next page";
    FOLDocument* second = controller.getActiveDoc();
    const QSize secondSize = sizeOf(second);
    FOLTemplateController* templates = FOLTemplateController::sharedTemplateController();
    if (!templates->isVisible())
        menu("showHideTemplate:");
    ASSERT_TRUE(waitFor([&] { return templates->isVisible(); }, kPatience)) << "no template panel";
    ASSERT_TRUE(chooseInCombo(templates->titleList(), QStringLiteral("Travel")));
    ASSERT_TRUE(chooseInCombo(templates->categoryList(), QStringLiteral("Holiday")));
    FOLThumbListCtrl* list = templates->thumbListControl();
    int two = -1, three = -1;
    waitFor([&] { return list->getTotalCount() > 0; }, kPatience);
    for (int i = 0; i < list->getTotalCount(); ++i) {
        const QString item = FOLTemplateController::getItemTextOf(list, i);
        if (item.endsWith(QStringLiteral("/Two photos.xtp")))
            two = i;
        if (item.endsWith(QStringLiteral("/Three photos.xtp")))
            three = i;
    }
    ASSERT_GE(two, 0) << "the holiday templates are not listed";
    std::optional<QPoint> from = cellOnScreen(list, two);
    // Onto the spread's right page.
    std::optional<QPoint> to = pageOnScreen(view, {secondSize.width() / 4.0f, 0});
    ASSERT_TRUE(from && to) << "the template or the page is covered";
    ASSERT_TRUE(drag(*from, *to));
    EXPECT_TRUE(waitFor([&] { return placeholders(*controller.getActiveDoc()).size() >= 2; }, kPatience))
        << "no template on the page: " << pageObjects(*controller.getActiveDoc()).join(" ; ").toStdString();
    second = controller.getActiveDoc();
    view = viewOf(controller);
    EXPECT_EQ(sizeOf(second), secondSize) << "the template changed the page's size";
    step(QStringLiteral("template-dragged"));
    std::vector<const CPaintPhoto*> frames = placeholders(*second);
    ASSERT_FALSE(frames.empty());
    const FOLRect frame = frames.front()->getPosition();
    index = showInGallery(G::kPhotos, QStringLiteral("blobs.jpg"));
    ASSERT_GE(index, 0);
    ASSERT_TRUE(dragFromGallery(index, view, centreOf(frame)));
    EXPECT_TRUE(waitFor([&] { return photoShowing(*second, QStringLiteral("blobs.jpg")); }, kPatience))
        << "the photo did not go into the placeholder: " << pageObjects(*second).join(" ; ").toStdString();
    const QImage blobs(session.appPath(QStringLiteral("Photos/blobs.jpg")));
    ASSERT_FALSE(blobs.isNull());
    const QRgb expected = blobs.pixel(blobs.width() / 2, blobs.height() / 2);
    EXPECT_TRUE(waitFor([&] { return similar(canvasPixel(view, centreOf(frame)), expected, 50); }, kPatience))
        << "the placeholder shows " << std::hex << canvasPixel(view, centreOf(frame)) << ", the photo " << expected;
    step(QStringLiteral("photo-in-placeholder"));

    made.push_back(pageObjects(*second));
    pages.push_back(album->getIndex(second));
    {
        std::vector<FOLPoint> points{centreOf(frame)};
        for (const CPaintPhoto* hole : placeholders(*second))
            points.push_back(belowMarker(hole->getPosition()));
        shown.push_back({pages.back(), made.back(), coloursAt(view, points), {}});
    }

    // The spread after: a template double-clicked in the panel lays it out, at its own size.
    view = nextPage(controller);
    ASSERT_TRUE(view) << "Next did not show the third page";
    const QSize thirdSize = sizeOf(controller.getActiveDoc());
    ASSERT_GE(three, 0);
    from = cellOnScreen(list, three);
    ASSERT_TRUE(from) << "the template is covered";
    ASSERT_TRUE(pointer(moveTo(*from) + QStringList{"sleep", "0.05", "click", "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(waitFor([&] { return placeholders(*controller.getActiveDoc()).size() >= 3; }, kPatience))
        << "the double click laid nothing out: " << pageObjects(*controller.getActiveDoc()).join(" ; ").toStdString();
    FOLDocument* third = controller.getActiveDoc();
    view = viewOf(controller);
    EXPECT_EQ(sizeOf(third), thirdSize) << "the template changed the page's size";
    step(QStringLiteral("template-double-clicked"));

    // A text placed with the Text button, typed and applied; deselected and taken up again
    // by a click on it, its wording and colour button are offered.
    FOLuBitmapButton* textButton = G::sharedGalleryController()->button(G::kText);
    ASSERT_TRUE(textButton && click(textButton, textButton->rect().center()));
    auto* textBox = G::sharedGalleryController()->otlTextBox()->findChild<FOLDlgText*>();
    ASSERT_TRUE(textBox);
    ASSERT_TRUE(waitFor([&] { return textBox->otlEditText()->isVisible(); }, kPatience)) << "no text box";
    ASSERT_TRUE(click(textBox->otlEditText(), textBox->otlEditText()->rect().center()));
    ASSERT_TRUE(pointer({"type", "--delay", "30", "Summer"}));
    ASSERT_TRUE(click(textBox->otlApplyText(), textBox->otlApplyText()->rect().center()));
    const CPaintText* text = nullptr;
    const auto findText = [&] {
        for (const auto& object : third->getObjects())
            if (const auto* t = dynamic_cast<const CPaintText*>(object.get()); t && t->getTextString() == std::optional<std::string>("Summer"))
                text = t;
        return text && text->getPosition().size.width > 0;
    };
    ASSERT_TRUE(waitFor(findText, kPatience)) << pageObjects(*third).join(" ; ").toStdString();
    step(QStringLiteral("text-placed"));
    std::optional<QPoint> outside = pageOnScreen(view, {w / 2 - 4, h / 2 - 4});
    std::optional<QPoint> onText = pageOnScreen(view, centreOf(text->getPosition()));
    ASSERT_TRUE(outside && onText);
    ASSERT_TRUE(pointer(moveTo(*outside) + QStringList{"click", "1"}));
    ASSERT_TRUE(pointer(moveTo(*onText) + QStringList{"click", "1"}));
    EXPECT_TRUE(waitFor([&] { return textBox->otlEditText()->isVisible() && textBox->otlEditText()->text() == "Summer" &&
                                     textBox->otlFillColor()->isEnabled(); },
                        kPatience))
        << "the text's wording and colour are not offered again";
    step(QStringLiteral("text-reselected"));

    // Its colour changed in the Colour button's dialog, the components typed in, Apply: the
    // canvas draws its letters blue.
    const auto bluePixels = [&] {
        const QImage shown = view->grab().toImage();
        const QRect area = view->toView(text->getPosition()).toAlignedRect().intersected(shown.rect());
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = shown.pixel(x, y);
                n += qBlue(p) > 150 && qRed(p) < 90 && qGreen(p) < 90;
            }
        return n;
    };
    ASSERT_EQ(bluePixels(), 0);
    bool coloured = false;
    // The dialog runs its own loop once the click reaches it: a timer looks for it there.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* picker = QApplication::activeModalWidget();
        if (!picker || !picker->isVisible())
            return;
        watch.stop();
        step(QStringLiteral("text-colour-dialog"));
        // A dialog that did not take the colour is closed, so the test goes on.
        const auto closeUnlessDone = qScopeGuard([&] {
            if (!coloured && picker->isVisible())
                picker->close();
        });
        auto* dialog = qobject_cast<FOLMacColorPicker*>(picker);
        EXPECT_TRUE(dialog) << picker->metaObject()->className() << " instead of the colour dialog";
        if (!dialog)
            return;
        const int blue[3] = {0, 0, 255};
        for (int i = 0; i < 3; ++i) {
            TextField* field = dialog->componentField(i);
            if (!field || !click(field, field->rect().center()) ||
                !pointer({"key", "ctrl+a", "type", QString::number(blue[i]), "key", "Return"}))
                return;
        }
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == FOLMac_Edtr_Alert::text(QStringLiteral("Apply")))
                coloured = click(b, b->rect().center());
    });
    watch.start();
    ASSERT_TRUE(click(textBox->otlFillColor(), textBox->otlFillColor()->rect().center()));
    watch.stop();
    EXPECT_TRUE(coloured) << "the colour dialog did not take the colour";
    EXPECT_TRUE(waitFor([&] { return bluePixels() > 20; }, kPatience)) << "the text is not drawn blue";
    step(QStringLiteral("text-coloured"));

    // Edit > Undo and Redo by their keys, sent to the page window in front: what the X
    // server shows (not a fresh rendering of the canvas) follows each at once.
    const auto bluePixelsOnScreen = [&] { return bluePixelsShown(view, text->getPosition()); };
    ASSERT_GT(bluePixelsOnScreen(), 20);
    const QString pageWindow = QString::number(xid(view->window()));
    ASSERT_TRUE(pointer({"windowactivate", "--sync", pageWindow}));
    ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(view->window()); }, kPatience)) << "the page window is not in front";
    ASSERT_TRUE(pointer({"key", "--clearmodifiers", "ctrl+z"}));
    EXPECT_TRUE(waitFor([&] { return bluePixelsOnScreen() == 0; }, 3000)) << "Undo left the text blue on the screen";
    step(QStringLiteral("text-colour-undone"));
    ASSERT_TRUE(pointer({"key", "--clearmodifiers", "ctrl+shift+z"}));
    EXPECT_TRUE(waitFor([&] { return bluePixelsOnScreen() > 20; }, 3000)) << "Redo did not redraw the page";
    step(QStringLiteral("text-colour-redone"));
    ASSERT_GT(bluePixels(), 20) << "Redo did not give the colour back";

    // Saved under a name typed into the save panel, closed and opened again: the pages hold
    // what was placed, and the placeholder still shows its photo.
    made.push_back(pageObjects(*third));
    pages.push_back(album->getIndex(third));
    {
        std::vector<FOLPoint> points;
        for (const CPaintPhoto* hole : placeholders(*third))
            points.push_back(belowMarker(hole->getPosition()));
        shown.push_back({pages.back(), made.back(), coloursAt(view, points), text->getPosition()});
    }
    const QString albumFile = session.scratchPath(QStringLiteral("Summer/Summer.xlb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(albumFile).absolutePath()));
    bool saved = false;
    stopRecording();
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!waitFor([&] { return (panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) && panel->isVisible(); },
                     kPatience))
            return;
        step(QStringLiteral("save-panel"));
        saved = pointer({"key", "ctrl+a", "type", "--delay", "10", albumFile}) && pointer({"key", "Return"});
    });
    EXPECT_TRUE(menu("onFileSave:"));
    ASSERT_TRUE(saved) << "the save panel did not take the name";
    EXPECT_TRUE(QFileInfo::exists(albumFile));
    QString written;
    for (QDirIterator it(QFileInfo(albumFile).absolutePath(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            written += QString::fromUtf8(file.readAll());
    }
    for (const char* name : {"adwaita-dark.jpg", "blobs.jpg", "Gold border.png", "Soft oval.png", "wood-l.jpg", "Summer"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(name))) << name << " is not in the saved album";
    FOLThumbListCtrl* photos = G::sharedGalleryController()->dlgGallery()->thumbList();
    EXPECT_TRUE(menu("closeAlbum:"));
    ASSERT_EQ(controller.albumData(), nullptr);
    ASSERT_TRUE(controller.openAlbumFile(albumFile));
    album = controller.albumData();
    ASSERT_TRUE(album);
    for (size_t i = 0; i < made.size(); ++i) {
        controller.openPage(pages[i]);
        ASSERT_TRUE(waitFor([&] { return controller.getActiveDoc() && album->getIndex(controller.getActiveDoc()) == pages[i]; },
                            kPatience));
        EXPECT_EQ(pageObjects(*controller.getActiveDoc()), made[i]) << "page " << pages[i];
    }
    controller.openPage(pages[1]);
    view = viewOf(controller);
    ASSERT_TRUE(view);
    EXPECT_TRUE(waitFor([&] { return view->isVisible() && similar(canvasPixel(view, centreOf(frame)), expected, 50); }, kPatience))
        << "reopened, the placeholder shows " << std::hex << canvasPixel(view, centreOf(frame));
    step(QStringLiteral("reopened"));
    // The Photos panel shows its category's photos again, on the screen.
    const auto photosListed = [&] {
        if (!photos->isVisible() || photos->getTotalCount() == 0)
            return false;
        FOLMacThumbnailMatrix* grid = photos->getThumbnailMatrix();
        const QPoint at = grid->mapToGlobal(grid->cellFrame(0).center());
        const QRgb shown = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
        return !similar(shown, photos->viewport()->palette().color(QPalette::Window).rgb(), 12);
    };
    EXPECT_TRUE(waitFor(photosListed, kPatience)) << "the reopened album's Photos panel lists nothing";
    step(QStringLiteral("reopened-photos"));

    // Quit as a user does: Ctrl+Q to the page window in front.
    bool ended = false;
    QObject::connect(&controller, &FOLController::terminated, [&] { ended = true; });
    ASSERT_TRUE(pointer({"windowactivate", "--sync", QString::number(xid(view->window()))}));
    ASSERT_TRUE(pointer({"key", "--clearmodifiers", "ctrl+q"}));
    EXPECT_TRUE(waitFor([&] { return ended; }, kPatience)) << "Ctrl+Q did not end the program";
    // Closing the album asked whether to; nothing went wrong.
    QStringList alerts = session.alerts();
    alerts.removeAll(QStringLiteral("Do you want to close the album?"));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
}

// The same way on a roomy screen and on the two low ones the program must still serve.
class DesktopNewUser : public ::testing::TestWithParam<QSize> {};

TEST_P(DesktopNewUser, MakesAnAlbumByDraggingOntoItsPages)
{
    const QSize screen = GetParam();
    Desktop desktop;
    if (const QString why = desktop.start(QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    AppTestSupport::FoliantoSession session({{}, {}, screen.width(), screen.height(), 0, "xcb"});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // Every frame the windows show while the album is made, also for a moment, lies on the
    // screen and below the menu bar. Not while the save panel shows: Qt takes the window
    // manager's first note of its frame, relative to the frame, for its place for a moment.
    std::optional<FrameRecorder> recorded(std::in_place);
    QString misplaced;
    const std::function<void()> stopRecording = [&] {
        misplaced = recorded->report();
        recorded.reset();
    };

    std::vector<PageShown> shown;
    const bool ran = session.run(QString(), [&](FOLController& controller) {
        // The wizard is in front with its buttons clickable: a click on Next makes the album.
        QWidget* modal = nullptr;
        ASSERT_TRUE(waitFor([&] { return (modal = QApplication::activeModalWidget()) && modal->isVisible(); }, kPatience));
        auto* wizard = qobject_cast<DlgAlbumPageController*>(modal);
        ASSERT_TRUE(wizard) << "no new-album wizard at the start";
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(wizard); }, kPatience)) << "the wizard is not active";
        settle();
        screenshot(QStringLiteral("wizard"));
        const QPoint next = wizard->otlNext->mapToGlobal(wizard->otlNext->rect().center());
        ASSERT_TRUE(underPointer(wizard, next)) << "the wizard's Next button is covered";
        ASSERT_TRUE(click(wizard->otlNext, wizard->otlNext->rect().center()));
        // The album is made once the wizard's loop has ended, after this returns; the rest
        // runs once it is there.
        auto* poll = new QTimer(&controller);
        QObject::connect(poll, &QTimer::timeout, &controller, [&session, &controller, &stopRecording, &shown, poll] {
            if (!controller.albumData() || QApplication::activeModalWidget())
                return;
            poll->stop();
            poll->deleteLater();
            makeTheAlbum(session, controller, stopRecording, shown);
        });
        poll->start(50);
    });
    EXPECT_TRUE(ran);
    if (recorded)
        stopRecording();
    EXPECT_EQ(misplaced.toStdString(), std::string()) << "misplaced window frames";
    FOLTemplateController::setFillDialog({});
    // Started anew, the program opens the saved album and shows what was made. Once, on the
    // first screen: the other sizes would only repeat it.
    if (screen != QSize(1600, 1000) || HasFatalFailure())
        return;
    ASSERT_EQ(shown.size(), 3u);
    const QString checks = session.scratchPath(QStringLiteral("shown.txt"));
    writeShown(checks, shown);
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOLIANTO_SHOWN"), checks);
    env.insert(QStringLiteral("FOLIANTO_ALBUM_FOLDER"), session.scratchPath(QStringLiteral("Summer")));
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::ForwardedChannels);
    again.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=DesktopNewUserAgain.DISABLED_OpensTheSavedAlbum")});
    ASSERT_TRUE(again.waitForStarted(10000));
    EXPECT_TRUE(waitFor([&] { return again.state() == QProcess::NotRunning; }, 240000)) << "the new start did not end";
    if (again.state() != QProcess::NotRunning) {
        again.kill();
        again.waitForFinished(5000);
    }
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(again.exitCode(), 0) << "the program started anew did not show the album as it was made";
}

// The program started anew by the walk above (in a process of its own, on its desktop):
// the wizard put away, the album chosen in File > Open's own window, and each page's
// canvas shows what was made. Run only from there.
TEST(DesktopNewUserAgain, DISABLED_OpensTheSavedAlbum)
{
    const QString checks = qEnvironmentVariable("FOLIANTO_SHOWN");
    const QString saved = qEnvironmentVariable("FOLIANTO_ALBUM_FOLDER");
    if (checks.isEmpty() || saved.isEmpty())
        GTEST_SKIP() << "started by the new user's walk only";
    const std::vector<PageShown> expected = readShown(checks);
    ASSERT_EQ(expected.size(), 3u);
    const QScreen* primary = nullptr;
    AppTestSupport::FoliantoSession session({{}, {}, 1600, 1000, 0, "xcb"});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();
    primary = QGuiApplication::primaryScreen();
    ASSERT_TRUE(primary);
    const bool ran = session.run(QString(), [&](FOLController& controller) {
        QWidget* modal = nullptr;
        ASSERT_TRUE(waitFor([&] { return (modal = QApplication::activeModalWidget()) && modal->isVisible(); }, kPatience));
        ASSERT_TRUE(qobject_cast<DlgAlbumPageController*>(modal)) << "no new-album wizard at the start";
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(modal); }, kPatience));
        // The wizard put away with Escape; the rest runs once its loop has ended.
        ASSERT_TRUE(pointer({"key", "Escape"}));
        auto* poll = new QTimer(&controller);
        QObject::connect(poll, &QTimer::timeout, &controller, [&, poll] {
            if (QApplication::activeModalWidget())
                return;
            poll->stop();
            poll->deleteLater();
            const auto quit = qScopeGuard([&] { session.application().exit(0); });
            auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
            ASSERT_TRUE(windows);
            // The folder the album was saved in is a folder of the albums' library, as the
            // user made it once with the open window's "New" row.
            CCategoryInfoGrp* albums = FOLLibraryKinds::categoryGroup(CAppInfo::kProjects);
            ASSERT_TRUE(albums);
            const QString category = QStringLiteral("My albums");
            ASSERT_EQ(albums->insertCatInfo(category, saved, QString(), true, false), CCategoryInfoGrp::kValid);
            // File > Open from the menu bar, the album chosen in its window, OK.
            bool chosen = false;
            QTimer watch;
            watch.setInterval(50);
            QObject::connect(&watch, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<CDlgOpenAlbum*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                watch.stop();
                settle();
                const auto closeUnlessDone = qScopeGuard([&] {
                    if (!chosen && dialog->isVisible())
                        dialog->close();
                });
                step(QStringLiteral("again-open-dialog"));
                EXPECT_TRUE(clickCategory(dialog->m_CategoryList, category));
                const QList<QListWidgetItem*> rows = dialog->m_AlbumListTable->findItems(QStringLiteral("Summer"), Qt::MatchExactly);
                ASSERT_EQ(rows.size(), 1) << "the album is not listed";
                QListWidget* table = dialog->m_AlbumListTable;
                ASSERT_TRUE(click(table->viewport(), table->visualItemRect(rows.front()).center()));
                step(QStringLiteral("again-album-chosen"));
                chosen = click(dialog->btnOK, dialog->btnOK->rect().center());
            });
            watch.start();
            FOLMenuBars& menus = windows->menus();
            QMenuBar* bar = windows->backdrop()->menuBar();
            QMenu* file = menus.menu("otl_menuMainfile");
            ASSERT_TRUE(bar && file);
            ASSERT_TRUE(click(bar, bar->actionGeometry(file->menuAction()).center()));
            ASSERT_TRUE(waitFor([&] { return file->isVisible(); }, kPatience)) << "the File menu did not open";
            ASSERT_TRUE(click(file, file->actionGeometry(menus.commandAction("onOpenAlbumMenuClick:")).center()));
            ASSERT_TRUE(waitFor([&] { return chosen && controller.albumData() && !QApplication::activeModalWidget(); }, kPatience))
                << "the album was not opened";
            watch.stop();
            CAlbumManager* album = controller.albumData();
            ASSERT_EQ(album->getProjectName(), QStringLiteral("Summer"));
            for (const PageShown& page : expected) {
                SCOPED_TRACE(page.page);
                FOLDrawView* view = nullptr;
                // The page reached with the Photos panel's Next button, as a user turns pages.
                for (int turns = 0; turns < 4 && !(controller.getActiveDoc() && album->getIndex(controller.getActiveDoc()) == page.page);
                     ++turns)
                    nextPage(controller);
                ASSERT_TRUE(controller.getActiveDoc() && album->getIndex(controller.getActiveDoc()) == page.page);
                ASSERT_TRUE(waitFor([&] { return (view = viewOf(controller)) && view->isVisible(); }, kPatience));
                EXPECT_EQ(pageObjects(*controller.getActiveDoc()), page.objects);
                for (const auto& colour : page.colours) {
                    const FOLPoint p = colour.first;
                    const QRgb rgb = colour.second;
                    EXPECT_TRUE(waitFor([&] { return similar(canvasPixel(view, p), rgb, 40); }, 10000))
                        << "at " << p.x << "," << p.y << " the canvas shows " << std::hex << canvasPixel(view, p) << ", made " << rgb;
                }
                if (page.blueText) {
                    pageOnScreen(view, centreOf(*page.blueText));
                    EXPECT_TRUE(waitFor([&] { return bluePixelsShown(view, *page.blueText) > 20; }, 10000)) << "the text is not blue";
                }
                step(QStringLiteral("again-page-%1").arg(page.page));
            }
        });
        poll->start(50);
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopNewUser, ::testing::Values(QSize(1600, 1000), QSize(1280, 800), QSize(1024, 768)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return QStringLiteral("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

} // namespace
