#include "FOLDummyWindowController.h"
#include "FOLScreenGeometry.h"
#include "FOLWindowLayout.h"
#include "WindowTestApplication.h"

#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// A plain window standing in for a panel: a coloured surface with its name.
std::unique_ptr<QLabel> standIn(const QString& name, QColor colour, int width, int height)
{
    auto w = std::make_unique<QLabel>(name);
    w->setWindowFlag(Qt::FramelessWindowHint);
    w->setAlignment(Qt::AlignCenter);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setFrameStyle(QFrame::Box);
    w->resize(width, height);
    return w;
}

class Toolbar : public FOLToolbarRole {
public:
    bool viewModeSelected() const override { return dual; }
    bool buttonState(FOLToolbarButton b) const override { return buttons.count(b) && buttons.at(b); }
    void setButtonState(FOLToolbarButton b, bool on) override { buttons[b] = on; }
    void switchOnToDualPageMode() override { ++pairsLaidOut; }
    bool dual = false;
    int pairsLaidOut = 0;
    std::map<FOLToolbarButton, bool> buttons;
};

class Pages : public FOLPageWindowsRole {
public:
    QWidget* currentPageWindow() override { return current; }
    int currentEditMode() const override { return editMode; }
    int pageCount() const override { return count; }
    int currentAlbumIndex() const override { return index; }
    QWidget* loadedPageWindow(int i) override { return loaded.count(i) ? loaded[i] : nullptr; }
    QWidget* openPageForDualView(int i) override { return openable.count(i) ? (loaded[i] = openable[i]) : nullptr; }
    void zoomToFit(QWidget*) override { ++zooms; }
    void updateFrame(QWidget*) override {}
    QWidget* current = nullptr;
    int editMode = 0, count = 0, index = 0, zooms = 0;
    std::map<int, QWidget*> loaded, openable;
};

class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(QStringLiteral("grabs"));
        backdrop = FOLDummyWindowController::sharedDummyWindowController();
        backdrop->menuBar()->addMenu(QStringLiteral("File"));
        backdrop->menuBar()->addMenu(QStringLiteral("Edit"));
        backdrop->showWindow();
        roles.setWindow(FOLPanel::Backdrop, backdrop);
        roles.setWindow(FOLPanel::Toolbar, toolbar.get());
        roles.setWindow(FOLPanel::Storyboard, storyboard.get());
        roles.setWindow(FOLPanel::Gallery, gallery.get());
        roles.setWindow(FOLPanel::Template, templates.get());
        roles.setWindow(FOLPanel::BigGallery, bigGallery.get());
        roles.setWindow(FOLPanel::BigTemplate, bigTemplate.get());
        roles.setWindow(FOLPanel::DualBackdrop, dualBackdrop.get());
        roles.setToolbar(&toolbarRole);
        roles.setPageWindows(&pages);
        pages.current = page0.get();
        pages.count = 4;
        pages.loaded[0] = page0.get();
        pages.openable[1] = page1.get();
    }
    void TearDown() override { FOLDummyWindowController::releaseShared(); }

    // The screen as the windows cover it, back to front.
    QImage screen(std::initializer_list<QWidget*> order)
    {
        QImage image(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        for (QWidget* w : order) {
            if (w && w->isVisible())
                painter.drawPixmap(w->frameGeometry().topLeft(), w->grab());
        }
        return image;
    }
    QImage screen()
    {
        return screen({backdrop, dualBackdrop.get(), page0.get(), page1.get(), templates.get(), bigGallery.get(),
                       bigTemplate.get(), gallery.get(), storyboard.get(), toolbar.get()});
    }

    // Before the stand-in windows below, which need the application.
    QApplication& application = WindowTestApplication();
    FOLDummyWindowController* backdrop = nullptr;
    std::unique_ptr<QLabel> toolbar = standIn("toolbar", QColor(90, 110, 160), 100, 60);
    std::unique_ptr<QLabel> storyboard = standIn("storyboard", QColor(200, 170, 90), 100, 120);
    std::unique_ptr<QLabel> gallery = standIn("gallery", QColor(120, 180, 120), 100, 150);
    std::unique_ptr<QLabel> templates = standIn("templates", QColor(190, 120, 150), 201, 100);
    std::unique_ptr<QLabel> bigGallery = standIn("big gallery", QColor(110, 170, 170), 400, 100);
    std::unique_ptr<QLabel> bigTemplate = standIn("big templates", QColor(170, 130, 200), 300, 100);
    std::unique_ptr<QLabel> dualBackdrop = standIn("no page", QColor(100, 100, 100), 100, 100);
    std::unique_ptr<QLabel> page0 = standIn("page 1", QColor(250, 250, 245), 300, 300);
    std::unique_ptr<QLabel> page1 = standIn("page 2", QColor(245, 245, 250), 300, 300);
    FOLWindowRoles roles;
    Toolbar toolbarRole;
    Pages pages;
    FOLLayoutFlags flags;
    FOLWindowLayout layout{roles, flags};
};

TEST(WindowLayoutMaths, FlippingMeetsQtsTopLeftOrigin)
{
    WindowTestApplication();
    const double h = QGuiApplication::primaryScreen()->geometry().height();
    const FOLScreenRect upper{10, h - 60, 300, 60};  // the top strip, y-up
    EXPECT_EQ(FOLToQtRect(upper), QRect(10, 0, 300, 60));
    EXPECT_EQ(FOLFromQtRect(QRect(10, 0, 300, 60)), upper);
    EXPECT_EQ(FOLFlipScreenRect(FOLFlipScreenRect({1, 2, 3, 4})), (FOLScreenRect{1, 2, 3, 4}));
}

TEST(WindowLayoutMaths, DualPageHalves)
{
    struct Case {
        double x, width, half;
    };
    for (const Case& c : {Case{0, 1001.6, 500}, Case{201, 1001.6, 500}, Case{0, 1000, 500}, Case{0, 999, 499},
                          Case{12.5, 800.9, 400}}) {
        const auto [left, right] = FOLWindowLayout::dualHalves({c.x, 40, c.width, 700});
        EXPECT_EQ(left.width, c.half) << c.width;
        EXPECT_EQ(right.width, c.half) << c.width;
        EXPECT_EQ(left.x, c.x);
        EXPECT_EQ(right.x, std::trunc(c.x) + c.half) << c.width;
        EXPECT_EQ(right.y, 40);
        EXPECT_EQ(right.height, 700);
    }
}

TEST_F(WindowLayoutTest, NormalArrangementTilesTheScreenBelowTheMenuBar)
{
    layout.reArrangeWindows();
    const FOLScreenRect s = layout.visibleFrame();
    const double menu = backdrop->menuBar()->sizeHint().height();
    EXPECT_EQ(s.height, 1024 - menu);
    EXPECT_EQ(FOLWindowFrame(toolbar.get()), (FOLScreenRect{0, s.height - 60, 1280, 60}));
    EXPECT_EQ(FOLWindowFrame(storyboard.get()), (FOLScreenRect{0, s.height - 180, 1280, 120}));
    EXPECT_EQ(FOLWindowFrame(gallery.get()), (FOLScreenRect{0, 0, 1280, 150}));
    EXPECT_EQ(FOLWindowFrame(templates.get()), (FOLScreenRect{0, 150, 201, s.height - 60 - 120 - 150}));
    // The page takes the rest up to the storyboard: its 21 points for the title bar would
    // put the title bar under the storyboard.
    EXPECT_EQ(layout.getClientRect(), (FOLScreenRect{201, 150, 1280 - 201, s.height - 60 - 120 - 150}));
    EXPECT_EQ(FOLWindowFrame(page0.get()), layout.getClientRect());
    EXPECT_EQ(pages.zooms, 1);
    EXPECT_TRUE(toolbarRole.buttonState(FOLToolbarButton::ShowHideGallery));
    EXPECT_TRUE(toolbarRole.buttonState(FOLToolbarButton::ShowHideTemplateBox));
    EXPECT_TRUE(toolbarRole.buttonState(FOLToolbarButton::ShowHideStoryBoard));
    // The backdrop lies under its menu bar over the screen's available area.
    EXPECT_EQ(backdrop->frameGeometry(), QGuiApplication::primaryScreen()->availableGeometry());
    ASSERT_TRUE(screen().save(QStringLiteral("grabs/layout-normal.png")));
}

// The effects box at the right edge: the page window goes beside it, and takes the room back
// once the box is gone.
TEST_F(WindowLayoutTest, ThePageMakesRoomForTheEffectsBox)
{
    std::unique_ptr<QLabel> effects = standIn("effects", QColor(220, 200, 120), 250, 300);
    roles.setWindow(FOLPanel::EffectsBox, effects.get());
    layout.reArrangeWindows();
    const FOLScreenRect whole = layout.getClientRect();
    const FOLScreenRect s = layout.visibleFrame();
    effects->show();
    FOLSetWindowFrame(effects.get(), {s.x + s.width - 250, whole.y + 10, 250, 300});
    flags.m_bIsEffectsBoxVisible = true;
    layout.reArrangeWindows();
    const FOLScreenRect page = FOLWindowFrame(page0.get());
    EXPECT_LE(page.x + page.width, FOLWindowFrame(effects.get()).x) << "the page lies beside the effects box";
    EXPECT_EQ(page.x, whole.x);
    ASSERT_TRUE(screen({backdrop, page0.get(), templates.get(), gallery.get(), storyboard.get(), toolbar.get(),
                        effects.get()})
                    .save(QStringLiteral("grabs/layout-effects-box.png")));
    effects->hide();
    flags.m_bIsEffectsBoxVisible = false;
    layout.reArrangeWindows();
    EXPECT_EQ(FOLWindowFrame(page0.get()), whole);
}

// A box so wide that the page beside it would keep less than about half the screen lies over
// the storyboard's end instead, as high as the storyboard and wider by a scroll bar, and the
// page keeps the whole room; with the storyboard hidden the box stands beside the page again
// at no more than half the width the left panel leaves, and goes back when the storyboard is
// shown, its own width again.
TEST_F(WindowLayoutTest, AWideEffectsBoxLiesOverTheStoryboardsEndRatherThanSqueezeThePage)
{
    layout.reArrangeWindows();
    const FOLScreenRect whole = layout.getClientRect();
    const FOLScreenRect s = layout.visibleFrame();
    std::unique_ptr<QLabel> effects = standIn("effects", QColor(220, 200, 120), 700, 300);
    roles.setWindow(FOLPanel::EffectsBox, effects.get());
    effects->show();
    flags.m_bIsEffectsBoxVisible = true;
    layout.reArrangeWindows();
    const FOLScreenRect band = FOLWindowFrame(storyboard.get());
    const double own = std::min(700.0, std::floor(s.width / 2));
    const double wide = own + effects->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, effects.get());
    EXPECT_EQ(FOLWindowFrame(effects.get()), (FOLScreenRect{s.x + s.width - wide, band.y, wide, band.height}));
    EXPECT_EQ(FOLWindowFrame(page0.get()), whole) << "the page keeps its room";
    ASSERT_TRUE(screen({backdrop, page0.get(), templates.get(), gallery.get(), storyboard.get(), toolbar.get(),
                        effects.get()})
                    .save(QStringLiteral("grabs/layout-effects-box-over-the-storyboard.png")));

    // The storyboard hidden with its toggle: the box stands beside the page, at most half the
    // width the template panel leaves, and the page keeps the other half.
    layout.showHideStoryboard();
    ASSERT_FALSE(storyboard->isVisible());
    const FOLScreenRect beside = FOLWindowFrame(effects.get());
    const double freeWidth = s.width - FOLWindowFrame(templates.get()).width;
    EXPECT_EQ(beside.width, std::floor(freeWidth / 2));
    EXPECT_EQ(beside.height, 300);
    const FOLScreenRect page = FOLWindowFrame(page0.get());
    EXPECT_LE(page.x + page.width, beside.x);
    EXPECT_GE(page.width, std::floor(freeWidth / 2));
    // And shown again: back over its end.
    layout.showHideStoryboard();
    ASSERT_TRUE(storyboard->isVisible());
    EXPECT_EQ(FOLWindowFrame(effects.get()), (FOLScreenRect{s.x + s.width - wide, band.y, wide, band.height}));
    EXPECT_EQ(FOLWindowFrame(page0.get()), whole);
}

// A box whose contents have just grown wider than the half it would get, their layout not yet
// run: placed beside the page it stands at its new least width, its right edge on the
// screen's, also once the layout has run.
TEST_F(WindowLayoutTest, TheEffectsBoxStandsOnTheScreenAtTheLeastWidthItsContentsJustTook)
{
    layout.reArrangeWindows();
    const FOLScreenRect s = layout.visibleFrame();
    QWidget box;
    box.setWindowFlag(Qt::FramelessWindowHint);
    auto* boxLayout = new QVBoxLayout(&box);
    auto* contents = new QWidget;
    contents->setMinimumWidth(100);
    boxLayout->addWidget(contents);
    box.resize(200, 300);
    roles.setWindow(FOLPanel::EffectsBox, &box);
    box.show();
    flags.m_bIsEffectsBoxVisible = true;
    layout.showHideStoryboard();
    ASSERT_FALSE(storyboard->isVisible());
    const double freeHalf = std::floor((s.width - FOLWindowFrame(templates.get()).width) / 2);
    contents->setMinimumWidth(int(freeHalf) + 40);
    layout.reArrangeWindows();
    QCoreApplication::sendPostedEvents();
    const FOLScreenRect placed = FOLWindowFrame(&box);
    EXPECT_EQ(placed.x + placed.width, s.x + s.width) << "the box's right edge";
    EXPECT_GE(placed.width, freeHalf + 40);
    const FOLScreenRect page = FOLWindowFrame(page0.get());
    EXPECT_LE(page.x + page.width, placed.x) << "the page beside the box";
    roles.setWindow(FOLPanel::EffectsBox, nullptr);
}

TEST_F(WindowLayoutTest, PagesTakeTheirTitleBarAllowanceOnlyWhereNoBarIsAbove)
{
    const double menu = backdrop->menuBar()->sizeHint().height();
    const double top = 1024 - menu;  // the menu bar's bottom edge, y-up
    struct Case {
        bool toolbar, storyboard;
        double pageTop;
    } cases[] = {
        {true, true, top - 60 - 120},
        {true, false, top - 60},
        {false, false, top},  // not above the menu bar, which the allowance would cover
    };
    for (const Case& c : cases) {
        layout.flags().m_bIsStoryboardVisible = c.storyboard;
        roles.setWindow(FOLPanel::Toolbar, c.toolbar ? toolbar.get() : nullptr);
        storyboard->setVisible(false);
        layout.reArrangeWindows();
        const FOLScreenRect page = FOLWindowFrame(page0.get());
        EXPECT_EQ(page.y + page.height, c.pageTop) << c.toolbar << c.storyboard;
        EXPECT_EQ(page.y, 150) << c.toolbar << c.storyboard;
        // The toggles keep to the same edge: the storyboard shown and hidden again.
        layout.showHideStoryboard();
        layout.showHideStoryboard();
        EXPECT_EQ(FOLWindowFrame(page0.get()), page) << c.toolbar << c.storyboard;
    }
    // In full-screen mode the page ends where the toolbar begins: its title bar would cover
    // the toolbar's buttons.
    roles.setWindow(FOLPanel::Toolbar, toolbar.get());
    layout.fullScreenModeOn();
    EXPECT_EQ(FOLWindowFrame(page0.get()), (FOLScreenRect{0, 0, 1280, 1024 - 60}));
    layout.fullScreenModeOff();
}

TEST_F(WindowLayoutTest, BigGalleryRulesTheClientRectangle)
{
    layout.flags().m_bIsBigGalleryVisible = true;
    layout.reArrangeWindows();
    const FOLScreenRect bg = FOLWindowFrame(bigGallery.get());
    EXPECT_EQ(bg.width, 400);
    // Template panel and gallery are left alone; they are still on screen only if they were.
    templates->show();
    gallery->show();
    const FOLScreenRect r = layout.getClientRect();
    EXPECT_EQ(r.x, 400);
    EXPECT_EQ(r.width, 1280 - 400);
    EXPECT_EQ(r.height, bg.height) << "up to the storyboard";
    // The gallery and template toggles do nothing now; the storyboard still shortens it.
    const FOLScreenRect galleryBefore = FOLWindowFrame(gallery.get());
    layout.onViewShowGallery();
    layout.onViewShowTemplates();
    EXPECT_TRUE(gallery->isVisible());
    EXPECT_EQ(FOLWindowFrame(gallery.get()), galleryBefore);
    // The big gallery stands over the template panel still on the screen under it: the
    // storyboard's height goes to the big gallery, not to the panel it hides.
    const FOLScreenRect templatesUnder = FOLWindowFrame(templates.get());
    layout.onViewShowStoryBoard();
    EXPECT_FALSE(storyboard->isVisible());
    EXPECT_EQ(FOLWindowFrame(bigGallery.get()).height, bg.height + 120);
    EXPECT_EQ(FOLWindowFrame(templates.get()), templatesUnder);
    layout.onViewShowStoryBoard();
    EXPECT_EQ(FOLWindowFrame(bigGallery.get()), bg);
}

// However wide the big gallery's own frame, the page keeps half the screen beside it; and a
// panel that cannot be made as narrow as its share makes the page lie over it, never push the
// page past the screen's edge.
TEST_F(WindowLayoutTest, TheBigGalleryLeavesThePageOnTheScreen)
{
    layout.flags().m_bIsBigGalleryVisible = true;
    bigGallery->resize(1250, 100);
    layout.reArrangeWindows();
    EXPECT_EQ(FOLWindowFrame(bigGallery.get()).width, 640);
    EXPECT_EQ(FOLWindowFrame(page0.get()).x, 640);
    EXPECT_EQ(FOLWindowFrame(page0.get()).width, 640);
    bigGallery->setMinimumWidth(1250);
    page0->setMinimumWidth(200);
    layout.reArrangeWindows();
    const FOLScreenRect page = FOLWindowFrame(page0.get());
    EXPECT_LE(page.x + page.width, 1280);
    EXPECT_GE(page.width, 200);
}

// The page window goes beside the big template window's frame as it stands: placed as it shows,
// before the layout has held a big window wider than half the screen to its share, and after
// the layout has, the page begins where that frame ends.
TEST_F(WindowLayoutTest, ThePageBeginsWhereTheBigTemplateWindowEnds)
{
    layout.flags().m_bIsTemplateVisible = false;
    layout.flags().m_bIsBigTemplateVisible = true;
    bigTemplate->setGeometry(0, 200, 900, 400);
    bigTemplate->show();
    page0->hide();
    const auto besideTheBigWindow = [&](const char* when) {
        const FOLScreenRect big = FOLWindowFrame(bigTemplate.get()), page = FOLWindowFrame(page0.get());
        EXPECT_EQ(page.x, big.x + big.width) << when << ": big window " << big.x << " + " << big.width;
        EXPECT_LE(page.x + page.width, 1280) << when;
    };
    layout.placePageWindowBeforeShow(page0.get());
    besideTheBigWindow("as the page shows");
    page0->show();
    layout.reArrangeWindows();
    EXPECT_EQ(FOLWindowFrame(bigTemplate.get()).width, 640) << "held to half the screen";
    besideTheBigWindow("laid out");
}

TEST_F(WindowLayoutTest, DualPageViewPutsTheBackdropWhereAPageIsMissing)
{
    toolbarRole.dual = true;
    layout.reArrangeWindows();
    layout.arrangeWindowsAsDualPage(-1, 0);
    const FOLScreenRect r = layout.getClientRect();
    const auto [left, right] = FOLWindowLayout::dualHalves(r);
    EXPECT_EQ(FOLWindowFrame(dualBackdrop.get()), left);
    EXPECT_EQ(FOLWindowFrame(page0.get()), right);
    EXPECT_EQ(layout.m_nDualLeftIndex, -1);
    EXPECT_EQ(layout.m_nDualRightIndex, 0);

    layout.arrangeWindowsAsDualPage(0, 1);  // page 1 is opened for the view
    EXPECT_EQ(FOLWindowFrame(page0.get()), left);
    EXPECT_EQ(FOLWindowFrame(page1.get()), right);
    EXPECT_EQ(right.x, left.x + left.width);
    dualBackdrop->hide();
    // The normal arrangement keeps the pair.
    layout.reArrangeWindows();
    EXPECT_EQ(FOLWindowFrame(page1.get()), right);
    ASSERT_TRUE(screen().save(QStringLiteral("grabs/layout-dual.png")));

    layout.arrangeWindowsAsDualPage(3, -1);  // page 3 does not open
    EXPECT_EQ(FOLWindowFrame(dualBackdrop.get()), right) << "both sides without a page end on the right";
}

TEST_F(WindowLayoutTest, PanelTogglesMoveOnlyTheirNeighbours)
{
    layout.reArrangeWindows();
    const FOLScreenRect pageBefore = FOLWindowFrame(page0.get());
    const FOLScreenRect templateBefore = FOLWindowFrame(templates.get());
    // Hiding the gallery: the template panel goes down to the bottom and lengthens, the
    // page starts at the template's right edge.
    layout.showHideGallery();
    EXPECT_FALSE(gallery->isVisible());
    EXPECT_FALSE(layout.flags().m_bIsGalleryVisible);
    EXPECT_FALSE(toolbarRole.buttonState(FOLToolbarButton::ShowHideGallery));
    EXPECT_EQ(FOLWindowFrame(templates.get()), (FOLScreenRect{0, 0, 201, templateBefore.height + 150}));
    EXPECT_EQ(FOLWindowFrame(page0.get()), (FOLScreenRect{201, 0, pageBefore.width, pageBefore.height + 150}));
    // Showing a gallery 150 high moves the page up by 150 and shortens it by 150.
    layout.showHideGallery();
    EXPECT_TRUE(gallery->isVisible());
    EXPECT_EQ(FOLWindowFrame(page0.get()), pageBefore);
    EXPECT_EQ(FOLWindowFrame(templates.get()), templateBefore);
    // Hiding the template panel gives the page the area's full width.
    layout.showHideTemplate();
    EXPECT_FALSE(templates->isVisible());
    EXPECT_EQ(FOLWindowFrame(page0.get()), (FOLScreenRect{0, pageBefore.y, 1280, pageBefore.height}));
    // The storyboard gives its height to the page and back.
    layout.showHideStoryboard();
    EXPECT_EQ(FOLWindowFrame(page0.get()).height, pageBefore.height + 120);
    layout.showHideStoryboard();
    EXPECT_EQ(FOLWindowFrame(page0.get()).height, pageBefore.height);
    EXPECT_TRUE(layout.flags().m_bIsStoryboardVisible);
}

TEST_F(WindowLayoutTest, TemplatePanelInTheDualViewSharesTheRestEvenly)
{
    toolbarRole.dual = true;
    layout.flags().m_bIsTemplateVisible = false;
    layout.reArrangeWindows();
    templates->hide();
    layout.arrangeWindowsAsDualPage(0, 1);
    // Two page windows of 500 points.
    const FOLScreenRect r = layout.getClientRect();
    FOLSetWindowFrame(page0.get(), {r.x, r.y, 500, r.height});
    FOLSetWindowFrame(page1.get(), {r.x + 500, r.y, 500, r.height});
    layout.onViewShowTemplates();
    EXPECT_EQ(FOLWindowFrame(page0.get()).width, 399);
    EXPECT_EQ(FOLWindowFrame(page1.get()).width, 399);
    EXPECT_EQ(FOLWindowFrame(page0.get()).x, 201);
    EXPECT_EQ(FOLWindowFrame(page1.get()).x, 201 + 399);
}

TEST_F(WindowLayoutTest, FullScreenHidesTheSystemsBarAndComesBack)
{
    layout.reArrangeWindows();
    layout.showHideStoryboard();  // hidden before full-screen mode: stays hidden
    pages.editMode = 1;           // cropping: nothing changes
    const FOLScreenRect before = FOLWindowFrame(page0.get());
    layout.fullScreenModeOn();
    EXPECT_EQ(FOLWindowFrame(page0.get()), before);
    EXPECT_FALSE(backdrop->menuBar()->isHidden());

    pages.editMode = 0;
    layout.fullScreenModeOn();
    layout.flags().m_bFullScreenMode = true;
    // The page view hides the panels that were on screen.
    for (QWidget* w : {templates.get(), gallery.get()})
        w->hide();
    EXPECT_TRUE(backdrop->menuBar()->isHidden());
    EXPECT_EQ(FOLWindowFrame(page0.get()), (FOLScreenRect{0, 0, 1280, 1024 - 60}));
    EXPECT_EQ(FOLWindowFrame(toolbar.get()), (FOLScreenRect{0, 1024 - 60, 1280, 60}));
    // The template panel's toggle keeps the page below the toolbar too.
    layout.showHideTemplate();
    EXPECT_TRUE(templates->isVisible());
    EXPECT_EQ(FOLWindowFrame(page0.get()), (FOLScreenRect{201, 0, 1280 - 201, 1024 - 60}));
    layout.showHideTemplate();
    EXPECT_EQ(FOLWindowFrame(page0.get()), (FOLScreenRect{0, 0, 1280, 1024 - 60}));
    EXPECT_TRUE(layout.flags().tm_bIsGalleryVisible && layout.flags().tm_bIsTemplateVisible);
    EXPECT_FALSE(layout.flags().tm_bIsStoryboardVisible);
    EXPECT_FALSE(layout.flags().m_bIsGalleryVisible);
    ASSERT_TRUE(screen().save(QStringLiteral("grabs/layout-full-screen.png")));

    layout.fullScreenModeOff();
    layout.flags().m_bFullScreenMode = false;
    EXPECT_FALSE(backdrop->menuBar()->isHidden());
    EXPECT_TRUE(layout.flags().m_bIsGalleryVisible && layout.flags().m_bIsTemplateVisible);
    EXPECT_FALSE(layout.flags().m_bIsStoryboardVisible);
    EXPECT_FALSE(layout.flags().tm_bIsGalleryVisible);
    EXPECT_TRUE(gallery->isVisible());
    EXPECT_EQ(FOLWindowFrame(page0.get()), layout.getClientRect());
}

TEST_F(WindowLayoutTest, WithoutRolesNothingMovesButThePanels)
{
    FOLWindowRoles bare;
    bare.setWindow(FOLPanel::Gallery, gallery.get());
    FOLLayoutFlags bareFlags;
    FOLWindowLayout alone(bare, bareFlags);
    alone.reArrangeWindows();
    EXPECT_EQ(FOLWindowFrame(gallery.get()).width, 1280);
    alone.onMinMaxGallery();
    alone.onMinMaxTempGallery();
    alone.arrangeWindowsAsDualPage(0, 1);
    SUCCEED();
}

} // namespace
