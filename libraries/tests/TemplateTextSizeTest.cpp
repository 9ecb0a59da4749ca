// A template's title comes out at the template's printed proportions whatever the page's size
// and resolution, through every way a template reaches a page: Replace, a double click and a
// drop in the template panel, Append, and a double click in the big template window. The
// title's height over the page's equals the template's within one template pixel, and the
// title lies inside the page; a page of each shape is grabbed.
#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintText.h"
#include "FOLBigTemplateController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMainWindows.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlArchiver.h"
#include "FOLuBitmapButton.h"
#include "support/AppTestSupport.h"
#include "support/DemoCategory.h"
#include "support/ListDrop.h"
#include "support/TestEventLoop.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using T = FOLTemplateController;

struct Shape {
    int width, height, dpi;
};

struct Case {
    const char* name;
    Shape tpl, page;
};

// Templates and pages of one shape each (landscape, portrait, a spread) at 100, 150 and 300
// DPI; the printed ratio differs from the pixel ratio in all but the last two.
const Case kCases[] = {
    {"landscape 8 x 6 in at 100 onto 30 x 22.5 cm at 300", {800, 600, 100}, {3543, 2657, 300}},
    {"portrait 6 x 8 in at 100 onto 10 x 13.3 in at 150", {600, 800, 100}, {1500, 2000, 150}},
    {"spread 8 x 3 in at 150 onto 8 x 3 in at 300", {1200, 450, 150}, {2400, 900, 300}},
    {"landscape at 300 onto twice its size at 300", {800, 600, 300}, {1600, 1200, 300}},
    {"landscape 24 x 18 in at 100 onto 8 x 6 in at 300", {2400, 1800, 100}, {2400, 1800, 300}},
};

enum class Way { Replace, DoubleClick, Drop, Append, BigWindow };
const std::pair<Way, const char*> kWays[] = {
    {Way::Replace, "Replace"},     {Way::DoubleClick, "double click"}, {Way::Drop, "drop"},
    {Way::Append, "Append"},       {Way::BigWindow, "big window's double click"},
};

// A template of the shape with a title across its upper half, a twelfth of the page high
// (36 pt on a page 6 inches high); answers the title's height in the template's pixels as
// the template shows it.
float writeTemplate(const QString& path, const Shape& s)
{
    QDir().mkpath(QFileInfo(path).path());
    FOLPageModel model;
    const float w = float(s.width), h = float(s.height);
    auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-w / 2, -h / 2, w, h));
    canvas->setCanvasSize(FOLSize{w, h});
    canvas->setDPI(s.dpi);
    canvas->setPatternTypeForFill(0);
    canvas->setPatternArgumentForFill(QColor(250, 244, 230));
    model.setCanvasData(std::move(canvas));
    auto title = std::make_shared<CPaintText>();
    title->m_rcPosition = FOLMakeRect(-w * 0.375f, -h * 0.3f, w * 0.75f, h * 0.1f);
    title->setBaseRect(title->m_rcPosition);
    title->setTextString("Demo Gold");
    title->setFontName("DejaVu Sans");
    title->setFontSize(std::round(h / 12 * 72 / float(s.dpi)));
    model.Add(title, false);
    std::string error;
    EXPECT_TRUE(FOLArchiver().archivePage(path.toStdString(), &model, &error)) << error;
    title->setPageDPI(s.dpi);
    return title->maxHeight();
}

bool waitUntil(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

int indexOf(const FOLThumbListCtrl& list, const QString& file)
{
    for (int i = 0; i < list.getTotalCount(); ++i)
        if (T::getItemTextOf(&list, i) == file)
            return i;
    return -1;
}

const CPaintText* titleOf(const FOLDocument& page)
{
    for (const auto& object : page.getObjects())
        if (const auto* text = dynamic_cast<const CPaintText*>(object.get()))
            return text;
    return nullptr;
}

TEST(TemplateTextSize, TitlesKeepTheTemplatesPrintedProportionsEveryWayIn)
{
    AppTestSupport::FoliantoSession session({AppTestSupport::pageWindowsOf<FOLDrawWindowController>(),
                                             [](FOLMainWindows& windows) { T::install(windows); }, 1440, 1024});
    ASSERT_TRUE(session.ready());
    std::vector<QString> files;
    std::vector<float> titleHeights;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        files.push_back(session.appPath(QStringLiteral("Templates/Sizes/Titles/Case%1.xtp").arg(i)));
        titleHeights.push_back(writeTemplate(files.back(), kCases[i].tpl));
        ASSERT_GT(titleHeights.back(), 1);
    }
    QDir().mkpath(QStringLiteral("grabs"));

    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        const auto quit = qScopeGuard([&controller] {
            controller.onQuitFOL();
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        });
        CAlbumManager* album = controller.albumData();
        ASSERT_TRUE(album && controller.getActiveDoc());
        T* panel = T::sharedTemplateController();
        panel->initializeDialog();
        panel->titleList()->setCurrentIndex(panel->titleList()->findText(QStringLiteral("Sizes")));
        panel->onSelchangeCatTitle();
        FOLThumbListCtrl& list = *panel->thumbListControl();
        ASSERT_TRUE(waitUntil([&] { return list.getTotalCount() == int(files.size()); }));

        for (size_t c = 0; c < std::size(kCases); ++c) {
            const Case& k = kCases[c];
            for (const auto& [way, wayName] : kWays) {
                SCOPED_TRACE(std::string(k.name) + ", " + wayName);
                // The album and its page in front (an appended page stays in front) take the
                // page's shape and resolution.
                const float W = float(k.page.width), H = float(k.page.height);
                album->setAlbumSize(FOLSize{W, H});
                album->setDPI(k.page.dpi);
                FOLDocument* page = controller.getActiveDoc();
                ASSERT_TRUE(page && page->drawView());
                CCanvasData& canvas = *page->getCanvasData();
                canvas.setCanvasRect(FOLMakeRect(-W / 2, -H / 2, W, H));
                canvas.setCanvasSize(FOLSize{W, H});
                canvas.setDPI(k.page.dpi);
                page->setObjects({});
                auto* view = static_cast<FOLDrawView*>(page->drawView());
                view->setPageSize(FOLSize{W, H});
                view->doZoomFitToScreen();

                // The panel lists its category again after the big window.
                ASSERT_TRUE(waitUntil([&] { return indexOf(list, files[c]) >= 0; }));
                const int index = indexOf(list, files[c]);
                FOLMacThumbnailMatrix* grid = list.getThumbnailMatrix();
                const int pages = album->getNoOfAlbumPages();
                switch (way) {
                case Way::Replace:
                    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(index).center());
                    QTest::mouseClick(panel->button(T::kReplace), Qt::LeftButton);
                    break;
                case Way::DoubleClick: doubleClickCell(grid, index); break;
                case Way::Drop: {
                    std::unique_ptr<QMimeData> data = ListDrop::dragDataOf(list, index);
                    ASSERT_TRUE(data);
                    ASSERT_TRUE(ListDrop::dropOn(*view, *data, FOLPoint{0, 0}));
                    break;
                }
                case Way::Append:
                    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(index).center());
                    QTest::mouseClick(panel->button(T::kAppend), Qt::LeftButton);
                    break;
                case Way::BigWindow: {
                    QTest::mouseClick(panel->button(T::kBig), Qt::LeftButton);
                    FOLThumbListCtrl& big = *panel->bigController()->thumbList();
                    ASSERT_TRUE(waitUntil([&] { return indexOf(big, files[c]) >= 0; }));
                    doubleClickCell(big.getThumbnailMatrix(), indexOf(big, files[c]));
                    QTest::mouseClick(panel->bigController()->button(T::kBig), Qt::LeftButton);
                    ASSERT_FALSE(panel->iTemplateType());
                    break;
                }
                }
                const bool appends = way == Way::Append || way == Way::BigWindow;
                ASSERT_EQ(album->getNoOfAlbumPages(), pages + (appends ? 1 : 0));
                FOLDocument* shown = controller.getActiveDoc();
                ASSERT_TRUE(shown && shown->drawView());
                ASSERT_EQ(shown->getCanvasData()->getWidth(), k.page.width);
                ASSERT_EQ(shown->getCanvasData()->getHeight(), k.page.height);

                // The title as the page view draws it.
                auto* shownView = static_cast<FOLDrawView*>(shown->drawView());
                shownView->onUpdate(0, nullptr);
                const QImage shot = shownView->grab().toImage();
                if (way == Way::Replace)
                    shot.save(QStringLiteral("grabs/template-title-%1.png").arg(c));
                const CPaintText* title = titleOf(*shown);
                ASSERT_TRUE(title);
                const FOLRect r = title->getPosition();
                // Within one template pixel: the template's height in the page's pixels.
                const float perTemplatePixel = H / float(k.tpl.height);
                EXPECT_NEAR(r.size.height / perTemplatePixel, titleHeights[c], 1.0f)
                    << "font " << title->getFontSize() << " pt at " << shown->getCanvasData()->getDPI() << " DPI";
                EXPECT_GE(r.origin.x, -W / 2);
                EXPECT_GE(r.origin.y, -H / 2);
                EXPECT_LE(r.origin.x + r.size.width, W / 2);
                EXPECT_LE(r.origin.y + r.size.height, H / 2);
            }
        }
    });
    EXPECT_TRUE(ran);
}

} // namespace
