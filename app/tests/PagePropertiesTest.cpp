// Page > Page Properties for all pages, with the program's own windows: every page of the
// album, the page in front, a page open behind it and a closed page rewritten from its file,
// keeps its texts at their printed size, and every line its text blocks showed.
#include "../../libraries/tests/support/DemoCategory.h"
#include "support/AppTestSupport.h"
#include "support/EnhancementEditorRun.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CCanvasData.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSaving.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLOutpressRunner.h"
#include "FOLQImageBridge.h"
#include "FOLStoryBoardController.h"
#include "FOLThumbListCtrl.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlUnarchiver.h"
#include "PaintPropertyId.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDeadlineTimer>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace AppTestSupport;

namespace {

// A change of the whole album from the demo's 8 x 6 inches at 100 DPI.
struct AlbumChange {
    const char* name;
    const char* width;   // inches
    const char* height;  // inches
    const char* dpi;
    double inches;  // the printed width's ratio
    double pixels;  // the pixel width's ratio
    bool borderFirst = false;  // page 2 first had its border changed for that page alone
    // Page 2's photo is with the enhancement editor: the page stays open behind through the
    // change, where the other rows have it saved and let go first.
    bool behindAwaitsEditor = false;
};

void PrintTo(const AlbumChange& change, std::ostream* os) { *os << change.name; }

const AlbumChange kChanges[] = {
    {"ResolutionOnly", "8", "6", "300", 1.0, 3.0},
    {"SizeOnly", "10", "5", "100", 1.25, 1.25},
    {"ResolutionAndSize", "10", "5", "300", 1.25, 3.75},
    // A border set for one page keeps that border only: the page still takes the album's
    // resolution and size.
    {"ResolutionAfterSinglePageBorder", "8", "6", "300", 1.0, 3.0, true},
    {"ResolutionAndSizeWithPageBehindAwaitingTheEditor", "10", "5", "300", 1.25, 3.75, false, true},
    // Down to 72 DPI the pixel ratio times the resolutions' ratio falls a hair short of a
    // whole point.
    {"ResolutionDownTo72", "8", "6", "72", 1.0, 0.72},
};

// Every outline thickness, shadow depth, glow size and line width of an object, in a fixed
// order: the page pixels the renderer draws beyond the size (none for one it measures against
// the object's own size) and the limit it is held at.
struct EffectSize {
    int size = 0;
    std::optional<double> margin;
    int limit = 100;
};

// The lettering of a page: each single-line text's point size, each block's size and box.
struct Lettering {
    std::vector<float> texts;
    struct Block {
        float size;
        FOLRect box;
        std::string text;
        std::string font;
        std::string style;
        uint32_t alignment;
    };
    std::vector<Block> blocks;
    int dpi = 0;
    // Texts laid out at another resolution than their page's (drawn too small or too large).
    int textsAtOtherResolution = 0;
    std::vector<EffectSize> effects;
};


std::vector<EffectSize> effectSizes(const CPaintObj& object)
{
    std::vector<EffectSize> sizes;
    const auto add = [&](bool present, PaintPropertyId id, std::optional<double> margin, int limit = 100) {
        if (present)
            sizes.push_back({object.getIntPropertyValue(id), margin, limit});
    };
    const bool text = object.objectKind() == PaintObjectKind::Text;
    add(object.outerOutlineData() != nullptr, PROP_OUTER_OUTLINE_SIZE, text ? 5 : 2.5);
    add(object.innerOutlineData() != nullptr, PROP_INNER_OUTLINE_SIZE, 5);
    add(object.centerOutlineData() != nullptr, PROP_CENTER_OUTLINE_SIZE, 5);
    add(object.shadowData() != nullptr, PROP_SHADOW_DEPTH, text ? std::optional<double>(0) : std::nullopt);
    add(object.glowData() != nullptr, PROP_INNER_GLOW_SIZE, std::nullopt, 250);
    add(object.glowData() != nullptr, PROP_OUTER_GLOW_SIZE, std::nullopt, 250);
    add(object.objectKind() == PaintObjectKind::Line, PROP_LINE_SIZE, 0);
    return sizes;
}

Lettering letteringOf(const FOLDocument& page)
{
    Lettering l;
    l.dpi = page.getCanvasData()->getDPI();
    for (const auto& object : page.getObjects()) {
        for (const auto& sized : effectSizes(*object))
            l.effects.push_back(sized);
        if (const auto* text = dynamic_cast<const CPaintText*>(object.get())) {
            l.texts.push_back(text->getFontSize());
            l.textsAtOtherResolution += text->pageDPI() != l.dpi ? 1 : 0;
        }
        else if (const auto* block = dynamic_cast<const CPaintMultiLineText*>(object.get()))
            l.blocks.push_back({block->getFontSize(), block->getPosition(), block->getTextString(), block->getFontName(),
                                block->getFontStyle(), block->getTextAlignment()});
    }
    return l;
}

// The page file read back with the program's own page reader.
Lettering letteringOnDisk(const QString& path)
{
    FOLDocument page;
    page.setCanvasData(std::make_unique<CCanvasData>());
    std::string error;
    EXPECT_TRUE(FOLUnarchiver().unarchivePage(path.toUtf8().constData(), &page, &error)) << error;
    return letteringOf(page);
}

// The height a block's lines need at the page's resolution, wrapped in its box's width.
double neededHeight(const Lettering::Block& b, int dpi)
{
    CPaintMultiLineText block;
    block.setFontName(b.font);
    block.setFontStyle(b.style);
    block.setFontSize(b.size);
    const QFontMetricsF metrics(block.fontForResolution(dpi));
    return metrics.boundingRect(QRectF(0, 0, b.box.size.width, 1e6), int(Qt::AlignTop | Qt::TextWordWrap),
                                QString::fromStdString(b.text))
        .height();
}

const QColor kRuleColour(255, 0, 255);
constexpr int kRuleWidth = 4;

// The thickness of the rule drawn across the page's middle, in pixels of the print: the
// rule's colour counted down the middle column.
int ruleThickness(const QImage& print)
{
    int count = 0;
    const int x = print.width() / 2;
    for (int y = 0; y < print.height(); ++y) {
        const QColor c = print.pixelColor(x, y);
        count += c.red() > 180 && c.blue() > 180 && c.green() < 90 ? 1 : 0;
    }
    return count;
}

// Every page file of the demo album gets texts of 18 and 20 points and a block of 20 points
// whose box its four lines fill to the last pixel but two, as a user sets them.
void letterEveryPage(const QString& albumFile)
{
    FOLUnarchiver reader;
    const auto album = reader.unarchiveAlbum(albumFile);
    ASSERT_TRUE(album) << reader.lastError();
    ASSERT_EQ(album->getNoOfAlbumPages(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString path = album->getAbsolutePathOfPage(i);
        FOLDocument page;
        page.setCanvasData(std::make_unique<CCanvasData>());
        std::string error;
        ASSERT_TRUE(FOLUnarchiver().unarchivePage(path.toUtf8().constData(), &page, &error)) << error;
        ASSERT_EQ(page.getCanvasData()->getDPI(), 100);
        ASSERT_EQ(page.getCanvasData()->getWidth(), 800);
        auto text = std::make_shared<CPaintText>();
        text->setTextString("Lettering");
        text->setFontSize(18);
        text->setPosition(FOLMakeRect(-380, 200, 300, 60));
        text->setBaseRect(text->getPosition());
        page.Add(text, false);
        auto caption = std::make_shared<CPaintText>();
        caption->setTextString("Caption");
        caption->setFontSize(20);
        caption->setPosition(FOLMakeRect(40, 200, 300, 60));
        caption->setBaseRect(caption->getPosition());
        page.Add(caption, false);
        auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(-380, -280, 340, 100));
        block->setTextString("Four lines of running text,\nthe second,\nthe third\nand the last one.");
        block->setFontName("DejaVu Serif");
        block->setFontSize(20);
        Lettering::Block drawn{20, block->getPosition(), block->getTextString(), block->getFontName(),
                               block->getFontStyle(), 0};
        FOLRect box = block->getPosition();
        box.size.height = float(std::ceil(neededHeight(drawn, 100)) + 2);
        block->setPosition(box);
        block->setBaseRect(box);
        page.Add(block, false);
        // A rule of a colour nothing else has, across the page's middle, on top.
        auto rule = std::make_shared<CPaintLine>(FOLMakeRect(-300, 0, 600, 0));
        rule->setPatternTypeForFill(FILL_TYPE_SOLID);
        rule->setPatternArgumentForFill(kRuleColour);
        rule->setLineProperty(PROP_LINE_SIZE, kRuleWidth);
        page.Add(rule, false);
        ASSERT_TRUE(FOLArchiver().archivePage(path.toStdString(), &page, &error)) << error;
    }
}

FOLStoryBoardController& strip() { return *FOLStoryBoardController::sharedStoryBoardController(); }

void showPageFromStrip(int index) { doubleClickCell(strip().m_LstCtrlAlbumPages->getThumbnailMatrix(), index); }

// The lettering after the change against the lettering before it.
void expectSamePrintedLettering(const Lettering& before, const Lettering& after, const AlbumChange& change,
                                const char* where)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(after.texts.size(), before.texts.size());
    ASSERT_EQ(after.blocks.size(), before.blocks.size());
    EXPECT_EQ(after.dpi, QByteArray(change.dpi).toInt());
    EXPECT_EQ(after.textsAtOtherResolution, 0) << "texts laid out at the old resolution";
    // A text's size is a whole point: the printed width's ratio truncated, not a point less.
    for (size_t i = 0; i < before.texts.size(); ++i)
        EXPECT_EQ(after.texts[i], std::floor(before.texts[i] * change.inches + 1e-4))
            << "text " << i << " of " << before.texts[i];
    for (size_t i = 0; i < before.blocks.size(); ++i) {
        const Lettering::Block& was = before.blocks[i];
        const Lettering::Block& is = after.blocks[i];
        EXPECT_NEAR(is.size, was.size * change.inches, 0.05) << "block " << i;
        EXPECT_NEAR(is.box.size.width, was.box.size.width * change.pixels, 1.0) << "block " << i;
        // Every line it showed is still shown: its lines fill no more of its box than before
        // (the letters' heights follow their size within a few hundredths).
        const double filled = neededHeight(was, before.dpi) / was.box.size.height;
        EXPECT_LE(neededHeight(is, after.dpi) / is.box.size.height, filled * 1.03)
            << "block " << i << " loses lines: its box is " << is.box.size.height << " high";
    }
    // Every effect keeps its printed width: what is drawn in page pixels follows the
    // resolutions' ratio, rounded, held within 1 and the limit; the rest stays.
    ASSERT_EQ(after.effects.size(), before.effects.size());
    ASSERT_FALSE(before.effects.empty());
    const double resolutions = change.pixels / change.inches;
    for (size_t i = 0; i < before.effects.size(); ++i) {
        const EffectSize& was = before.effects[i];
        const int kept = !was.margin || was.size <= 0
                             ? was.size
                             : int(std::clamp(std::lround(resolutions * (was.size + *was.margin) - *was.margin), 1L,
                                              long(was.limit)));
        EXPECT_EQ(after.effects[i].size, kept) << "effect size " << i << " of " << was.size;
    }
}

// Runs Page > Page Properties from the menu bar; while the dialog is up, act fills it in.
bool changePageProperties(FOLController& controller, const std::function<void(DlgAlbumPageController&)>& act)
{
    return chooseDialogFromMenuBar(controller, "onPageChangeProperties:", act);
}

} // namespace

class PageProperties : public ::testing::TestWithParam<AlbumChange> {};

// Resolution, size or both for all pages: the page in front, the page open behind it and
// the closed page rewritten from its file all hold their texts at the printed size they
// had, in the program and in their files.
TEST_P(PageProperties, EveryPageKeepsItsLetteringAtItsPrintedSize)
{
    const AlbumChange& change = GetParam();
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    EnhancementEditorRun editor(session.app(), FOL_ENHANCEMENT_DRIVER);
    ASSERT_TRUE(editor.written());
    letterEveryPage(session.demoAlbum());
    if (HasFatalFailure())
        return;
    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        CAlbumManager& album = *controller.albumData();
        ASSERT_EQ(album.getNoOfAlbumPages(), 3);
        ASSERT_TRUE(frontView(controller));
        // Page 2 open behind page 1, page 3 closed.
        showPageFromStrip(1);
        ASSERT_TRUE(album.getDocPtr(1));
        if (change.borderFirst) {
            ASSERT_TRUE(changePageProperties(controller, [&](DlgAlbumPageController& dialog) {
                dialog.m_rdoSinglePage->click();
                dialog.m_slrThick->setValue(dialog.m_slrThick->value() + 3);
                dialog.otlNext->click();
            }));
            QApplication::processEvents();
            ASSERT_FALSE(album.getActiveAlbumPage(1)->applyAlbumManagerSettings());
        }
        if (change.behindAwaitsEditor) {
            // Its photo chosen and handed over with Enhancement from the menu bar.
            auto* page = dynamic_cast<FOLDocument*>(album.getDocPtr(1));
            CPaintPhoto* photo = nullptr;
            for (const auto& object : page->getObjects())
                if (!photo)
                    photo = dynamic_cast<CPaintPhoto*>(object.get());
            ASSERT_TRUE(photo && page->drawView());
            page->drawView()->select(photo, false);
            ASSERT_TRUE(chooseFromMenuBar(controller, "launchNVXEnhancement:"));
            ASSERT_TRUE(waitForEditor(true)) << "the editor never came up";
            ASSERT_TRUE(waitUntil([&] { return controller.isAwaitingEnhancement(*page); }))
                << "the editor did not take the photo";
        }
        showPageFromStrip(0);
        FOLDrawView* view = frontView(controller);
        ASSERT_TRUE(view);
        ASSERT_EQ(album.getIndex(view->folDocument()), 0);
        ASSERT_FALSE(album.getDocPtr(2));
        ASSERT_TRUE(album.getDocPtr(1)) << "page 2 is still open behind the page in front";
        std::vector<Lettering> before;
        for (int i = 0; i < 3; ++i)
            before.push_back(letteringOnDisk(album.getAbsolutePathOfPage(i)));
        // Every page file as the renderer exports it before the change: the rule's thickness,
        // and the export written under grabs/ to be looked at beside the one after.
        QDir().mkpath(QStringLiteral("grabs"));
        const FOLOutpressRunner renderer(FOLOutpressRunner::programIn(controller.getApplicationPath()));
        const auto exportOf = [&](int i, const QString& name) {
            const QString out = session.scratchPath(QStringLiteral("page%1.qvz").arg(i + 1));
            const FOLOutpressResult result = renderer.run(album.getAbsolutePathOfPage(i), out, FOLOutpressRunner::kExport);
            EXPECT_TRUE(result.succeeded()) << result.failureText().toStdString();
            const auto bitmap = FOLMacCMBitmap::fromFile(out.toStdString(), FOLImagePassword().c_str(), false);
            const QImage print = bitmap ? FOLImageFromBitmap(*bitmap) : QImage();
            EXPECT_TRUE(print.scaledToWidth(1000, Qt::SmoothTransformation).save(name + "-export.png"));
            return print;
        };
        int ruleBefore[3] = {};
        for (int i = 0; i < 3; ++i) {
            const QImage print =
                exportOf(i, QStringLiteral("grabs/page-properties-%1-page%2-before").arg(change.name).arg(i + 1));
            ASSERT_FALSE(print.isNull());
            ruleBefore[i] = ruleThickness(print);
            ASSERT_GE(ruleBefore[i], kRuleWidth) << "the rule before the change";
        }
        for (int i = 0; i < 2; ++i) {
            const Lettering shown = letteringOf(*dynamic_cast<FOLDocument*>(album.getDocPtr(i)));
            ASSERT_EQ(shown.texts, before[size_t(i)].texts) << i;
        }
        // The page behind holds an edit not yet saved: its texts made 24 points.
        auto* behind = dynamic_cast<FOLDocument*>(album.getDocPtr(1));
        for (const auto& object : behind->getObjects())
            if (auto* text = dynamic_cast<CPaintText*>(object.get()))
                text->setFontSize(24);
        behind->updateChangeCount(FOLDocument::kChangeDone);
        before[1] = letteringOf(*behind);
        ASSERT_EQ(before[1].texts, (std::vector<float>{24, 24}));

        ASSERT_TRUE(changePageProperties(controller, [&](DlgAlbumPageController& dialog) {
            dialog.m_rdoAllPages->click();
            dialog.m_popUnits->setCurrentIndex(1);  // inches
            dialog.m_txtWidth->setText(change.width);
            dialog.m_txtHeight->setText(change.height);
            dialog.m_txtDPI->setText(change.dpi);
            dialog.otlNext->click();  // and "Yes" to all pages
        }));
        QApplication::processEvents();
        ASSERT_EQ(album.getDPI(), QByteArray(change.dpi).toInt());
        ASSERT_EQ(album.getIndex(controller.getActiveDoc()), 0) << "the page in front stays in front";
        EXPECT_FALSE(album.getDocPtr(2)) << "the closed page is let go again";
        if (change.behindAwaitsEditor)
            ASSERT_EQ(album.getDocPtr(1), behind) << "the page awaiting the editor's result was let go";

        const char* const roles[] = {"the page in front", "the page open behind", "the closed page"};
        // Unless it awaits the editor, the page open behind was saved and let go with the
        // change, as an export frees the pages; it is read again below in its own window.
        for (int i = 0; i < 3; ++i) {
            if (auto* open = dynamic_cast<FOLDocument*>(album.getDocPtr(i)))
                expectSamePrintedLettering(before[size_t(i)], letteringOf(*open), change,
                                           (std::string(roles[i]) + ", shown").c_str());
            expectSamePrintedLettering(before[size_t(i)], letteringOnDisk(album.getAbsolutePathOfPage(i)), change,
                                       (std::string(roles[i]) + ", in its file").c_str());
        }

        // Every page in its page window and in its export, written under grabs/ to be looked at.
        for (int i = 0; i < 3; ++i) {
            showPageFromStrip(i);
            FOLDrawView* shown = frontView(controller);
            ASSERT_TRUE(shown);
            ASSERT_EQ(album.getIndex(shown->folDocument()), i);
            expectSamePrintedLettering(before[size_t(i)], letteringOf(*shown->folDocument()), change,
                                       (std::string(roles[i]) + ", in its window again").c_str());
            const QString name = QStringLiteral("grabs/page-properties-%1-page%2").arg(change.name).arg(i + 1);
            EXPECT_TRUE(shown->window()->grab().save(name + "-window.png"));
            const QImage print = exportOf(i, name);
            ASSERT_FALSE(print.isNull());
            // The rule prints as thick as before (the export's resolution is the lab's): its
            // pixels on the page followed the page's resolution.
            EXPECT_NEAR(ruleThickness(print), ruleBefore[i], 1.5) << roles[i] << ": the rule's thickness in the export";
        }
    });
    ASSERT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(AllPages, PageProperties, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<AlbumChange>& info) { return std::string(info.param.name); });

namespace {

// A page's printed size in inches and its resolution, as its file holds them.
struct Printed {
    double width = 0, height = 0;
    int dpi = 0;
};

Printed printedOf(const CCanvasData& canvas)
{
    const double dpi = canvas.getDPI();
    return {canvas.getWidth() / dpi, canvas.getHeight() / dpi, canvas.getDPI()};
}

Printed printedOnDisk(const QString& path)
{
    FOLDocument page;
    page.setCanvasData(std::make_unique<CCanvasData>());
    std::string error;
    EXPECT_TRUE(FOLUnarchiver().unarchivePage(path.toUtf8().constData(), &page, &error)) << error;
    return printedOf(*page.getCanvasData());
}

// A cover as it prints: its size, and where its spine's two dashed edges stand from its
// middle, in inches.
struct PrintedCover {
    Printed page;
    std::vector<double> spine;
};

PrintedCover printedCoverOf(const FOLDocument& cover)
{
    PrintedCover printed{printedOf(*cover.getCanvasData()), {}};
    for (const auto& rect : cover.displayRects())
        if (rect->getfillPattern() && rect->getfillPattern()->getFillPatternType() == 4 && rect->getRect().size.width == 0)
            printed.spine.push_back(double(rect->getRect().origin.x) / printed.page.dpi);
    return printed;
}

PrintedCover printedCoverOnDisk(const QString& path)
{
    FOLDocument cover;
    cover.setCanvasData(std::make_unique<CCanvasData>());
    std::string error;
    EXPECT_TRUE(FOLUnarchiver().unarchivePage(path.toUtf8().constData(), &cover, &error)) << error;
    return printedCoverOf(cover);
}

} // namespace

// A new resolution for all pages given with the cover of a photo book in front: every page,
// the cover and its spine too, prints as large as before, at the new resolution, in its file,
// in its window and, for the cover, in the renderer's export.
TEST(PagePropertiesOfABook, ANewResolutionGivenWithTheCoverInFrontKeepsEveryPagesPrintedSize)
{
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        controller.setSaveAsPanel([&](CAlbumManager&) {
            return FOLAlbumSaveAs(controller, session.appPath(QStringLiteral("Projects/Book.xlb")));
        });
        // File > New: the photo book with its hard cover, from the wizard's own controls.
        ASSERT_TRUE(chooseDialogFromMenuBar<DlgAlbumPageController>(
            controller, "newDocument:", [](DlgAlbumPageController& wizard) {
                const QString category = QStringLiteral("Photo Books");
                wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText(category));
                wizard.selProductCat(category);
                wizard.otlNext->click();
            }));
        ASSERT_TRUE(waitUntil([&] { return controller.albumData() && controller.getActiveDoc(); }));
        CAlbumManager& album = *controller.albumData();
        ASSERT_TRUE(album.hasCoverPage());
        ASSERT_EQ(album.getIndex(controller.getActiveDoc()), 0) << "the cover is in front";
        const int pages = album.getNoOfAlbumPages();
        ASSERT_GT(pages, 2);
        const int oldDPI = album.getDPI();
        std::vector<Printed> before(static_cast<size_t>(pages));
        for (int i = 1; i < pages; ++i)
            before[size_t(i)] = printedOnDisk(album.getAbsolutePathOfPage(i));
        const PrintedCover coverBefore = printedCoverOnDisk(album.getAbsolutePathOfPage(0));
        ASSERT_EQ(coverBefore.spine.size(), 2u) << "the hard cover's spine edges";
        const int newDPI = oldDPI / 2;

        ASSERT_TRUE(changePageProperties(controller, [&](DlgAlbumPageController& dialog) {
            dialog.m_rdoAllPages->click();
            dialog.m_txtDPI->setText(QString::number(newDPI));
            dialog.otlNext->click();  // and "Yes" to all pages
        }));
        QApplication::processEvents();
        ASSERT_EQ(album.getDPI(), newDPI);
        ASSERT_EQ(album.getIndex(controller.getActiveDoc()), 0) << "the cover stays in front";

        const auto expectSame = [&](const Printed& was, const Printed& is, const std::string& where) {
            SCOPED_TRACE(where);
            EXPECT_EQ(is.dpi, newDPI);
            // Within a pixel at the lower resolution, and the margins' rounding.
            EXPECT_NEAR(is.width, was.width, 0.02) << "printed " << is.width << " inches wide, was " << was.width;
            EXPECT_NEAR(is.height, was.height, 0.02) << "printed " << is.height << " inches high, was " << was.height;
        };
        for (int i = 1; i < pages; ++i)
            expectSame(before[size_t(i)], printedOnDisk(album.getAbsolutePathOfPage(i)),
                       "page " + std::to_string(i + 1) + ", in its file");
        // And opened from the storyboard, as the user looks at it.
        showPageFromStrip(1);
        FOLDrawView* inner = frontView(controller);
        ASSERT_TRUE(inner);
        ASSERT_EQ(album.getIndex(inner->folDocument()), 1);
        expectSame(before[1], printedOf(*inner->folDocument()->getCanvasData()), "page 2, in its window");

        // The cover keeps the product's printed size, and its spine edges their place.
        const auto expectSameCover = [&](const PrintedCover& is, const std::string& where) {
            expectSame(coverBefore.page, is.page, "the cover, " + where);
            SCOPED_TRACE("the cover's spine, " + where);
            ASSERT_EQ(is.spine.size(), coverBefore.spine.size());
            for (size_t i = 0; i < is.spine.size(); ++i)
                EXPECT_NEAR(is.spine[i], coverBefore.spine[i], 0.01) << "edge " << i << " in inches from the middle";
        };
        showPageFromStrip(0);
        FOLDrawView* cover = frontView(controller);
        ASSERT_TRUE(cover);
        ASSERT_EQ(album.getIndex(cover->folDocument()), 0);
        expectSameCover(printedCoverOf(*cover->folDocument()), "in its window again");
        expectSameCover(printedCoverOnDisk(album.getAbsolutePathOfPage(0)), "in its file");
        const FOLOutpressRunner renderer(FOLOutpressRunner::programIn(controller.getApplicationPath()));
        const QString out = session.scratchPath(QStringLiteral("cover.qvz"));
        const FOLOutpressResult result = renderer.run(album.getAbsolutePathOfPage(0), out, FOLOutpressRunner::kExport);
        ASSERT_TRUE(result.succeeded()) << result.failureText().toStdString();
        // Read whatever its size: a cover printed twice as large is over the everyday limit.
        const auto print = FOLMacCMBitmap::fromCompressedFile(out.toStdString(), FOLImagePassword().c_str());
        ASSERT_TRUE(print);
        ASSERT_GT(print->getXDpi(), 0);
        ASSERT_GT(print->getYDpi(), 0);
        EXPECT_NEAR(double(print->pixelsWide()) / print->getXDpi(), coverBefore.page.width, 0.02) << "the exported cover";
        EXPECT_NEAR(double(print->pixelsHigh()) / print->getYDpi(), coverBefore.page.height, 0.02) << "the exported cover";
    });
    ASSERT_TRUE(ran);
}
