// The touch-up and cut-out modes as the program runs them: the touch-up panel and the clone
// brush, the magic wand and the lasso from the sidebar, and how they look.
#include "CAppModeManager.h"
#include "CCloneTool.h"
#include "CDrawTool.h"
#include "CMagicWandTool.h"
#include "FOLDrawView.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementSidebarController.h"
#include "FOLMacEnhancementToolbarController.h"
#include "FOLMacTouchUpPropertiesController.h"
#include "FOLPictureRows.h"
#include "../../panels/controls/tests/support/TestApplication.h"
#include "support/FPhoto.h"

#include "CUndoManager.h"
#include "FOLApplicationFolder.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSteppedFields.h"
#include "TECustomSlider.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

// LeakSanitizer calls this hook by its C name at run time; leaks with libfontconfig in their stack
// are then not reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// Starts the whole program afresh for each test, in a temporary folder with its own photo, and
// reaches the parts through the controller. The raw panel and clone pointers are borrowed, not
// owned.
class ProgramModes : public ::testing::Test {
protected:
    // The order matters: the application folder, the alert answerer and the quitter are in place,
    // and the photo's path is in the tempfile, before start() runs. A failed assertion here keeps
    // the test body from running.
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + "/app";
        QDir().mkpath(app);
        FOLSetApplicationFolder(app.toStdString());
        // Answers alerts without showing a dialog that would block the run, and keeps their text.
        // It captures the fixture, so TearDown has to take it out again.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList&) {
            alerts << text;
            return 1; // "No" to the save question
        });
        FOLMacEnhancementController::setQuitter([] {});
        const QString photo = dir.path() + "/photo.png";
        ASSERT_TRUE(FPhoto().save(photo));
        QFile f(app + "/tempfile");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(photo.toUtf8());
        f.close();
        c = std::make_unique<FOLMacEnhancementController>();
        ASSERT_EQ(c->start(), FOLMacEnhancementController::Start::Running);
        panel = c->touchUpPanel();
        clone = dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone));
        ASSERT_NE(clone, nullptr);
    }
    // The controller goes first, while the answerer and quitter are still set, so a question or a
    // quit during closing does not reach the real ones.
    void TearDown() override
    {
        c.reset();
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        FOLMacEnhancementController::setQuitter(nullptr);
    }
    // The knob's place is known only after layout, hence the show and the grab before its position
    // is read.
    void rightClickKnob(TECustomSlider* slider)
    {
        panel->show();
        slider->grab(); // lays the knob out
        const QPointF knob = slider->rcKnobPos().center();
        QMouseEvent right(QEvent::MouseButtonPress, knob, slider->mapToGlobal(knob), Qt::RightButton, Qt::RightButton, {});
        QCoreApplication::sendEvent(slider, &right);
    }
    // The event is delivered before this returns, so a test can check the result on the next line.
    // Pass repeat for the presses that a held key generates.
    void key(int qtKey, bool press, bool repeat = false)
    {
        QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(c->canvas(), &e);
    }
    // The widget pixel that shows image point (x, y).
    QPoint shown(float x, float y) const
    {
        // Scales by the zoom and cuts off the fraction, with no scroll offset, so the image's
        // origin must be at the widget's origin.
        const float z = c->canvas()->mZoomScale();
        return QPoint(int(x * z), int(y * z));
    }
    bool selected(int x, int y) const { return FOLPictureRow(*c->document()->mBmpSelImage(), y)[x * 3] != 0; }

    QTemporaryDir dir;
    QString app;
    QStringList alerts;
    std::unique_ptr<FOLMacEnhancementController> c;
    FOLMacTouchUpPropertiesController* panel = nullptr;
    CCloneTool* clone = nullptr;
};

TEST_F(ProgramModes, TheTouchUpPanelSetsTheBrushOnlyOnceTheToolHasItsImage)
{
    clone->initTool();
    // Not in the touch-up mode yet: the slider and its field move, nothing else.
    panel->otlBrushSize()->setIntValue(300);
    panel->onSliderMouseUpBrushSize();
    EXPECT_EQ(panel->otltxtBrush()->intValue(), 300);
    EXPECT_EQ(clone->m_nBrushSize, 50);
    EXPECT_EQ(panel->m_nBrushSize, 50);

    ASSERT_TRUE(c->modeManager()->ChangeMode(kModeNormal));
    EXPECT_EQ(GetTheTools().GetActiveTool(), clone);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(clone->hasImage());
    struct Entry {
        const char* text;
        int size;
    };
    // Out-of-range entries are pulled to the limits 1 and 1000, and panel and slider take the
    // corrected number too. 120 comes last because the brush width below depends on it.
    for (const Entry& e : {Entry{"0", 1}, Entry{"5000", 1000}, Entry{"120", 120}}) {
        panel->otltxtBrush()->setText(QString::fromLatin1(e.text));
        panel->onBrushSize();
        EXPECT_EQ(clone->m_nBrushSize, e.size) << e.text;
        EXPECT_EQ(panel->m_nBrushSize, e.size);
        EXPECT_EQ(panel->otlBrushSize()->value(), e.size);
    }
    EXPECT_EQ(clone->brushAlpha().width(), 120);
    panel->otltxtOpacity()->setText("250");
    panel->onOpacity();
    EXPECT_EQ(clone->m_nOpacity, 100);
    panel->otltxtFeather()->setText("20");
    panel->onFeather();
    EXPECT_EQ(clone->m_nSoftness, 20.0f);
    // Align starts switched on, so the first click turns it off.
    panel->otlAlign()->click();
    EXPECT_FALSE(clone->m_blAlign);
    panel->otlAlign()->click();
    EXPECT_TRUE(clone->m_blAlign);

    // The knobs' right-clicks put their neutral values back and apply them.
    panel->otlOpacity()->setIntValue(30);
    panel->onSliderMouseUpOpacity();
    EXPECT_EQ(clone->m_nOpacity, 30);
    rightClickKnob(panel->otlBrushSize());
    rightClickKnob(panel->otlFeather());
    rightClickKnob(panel->otlOpacity());
    EXPECT_EQ(clone->m_nBrushSize, 50);
    EXPECT_EQ(clone->m_nSoftness, 50.0f);
    EXPECT_EQ(clone->m_nOpacity, 100);
    EXPECT_EQ(panel->otltxtFeather()->intValue(), 50);
}

TEST_F(ProgramModes, HeldBracketKeysResizeTheBrushThroughThePanel)
{
    ASSERT_TRUE(c->modeManager()->ChangeMode(kModeNormal));
    ASSERT_EQ(clone->m_nBrushSize, 50);
    std::vector<int> sizes;
    // The first press is a plain one, the other four are repeats. The step grows by one each time:
    // 50 + 1, + 2, + 3, + 4, + 5 gives 65.
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_BracketRight, true, i > 0);
        sizes.push_back(panel->m_nBrushSize);
    }
    key(Qt::Key_BracketRight, false);
    EXPECT_EQ(sizes, (std::vector<int>{51, 53, 56, 60, 65}));
    EXPECT_EQ(clone->m_nBrushSize, 65);
    EXPECT_EQ(panel->otlBrushSize()->value(), 65);
    EXPECT_EQ(panel->otltxtBrush()->intValue(), 65);
    // The release above ended the growth, so this press takes a step of 1 again, from 65 to 64.
    key(Qt::Key_BracketLeft, true);
    key(Qt::Key_BracketLeft, false);
    EXPECT_EQ(clone->m_nBrushSize, 64);
}

TEST_F(ProgramModes, TheToolsCursorsAreTheApplicationsPicturesWithTheirHotSpots)
{
    // Cursor pictures are looked up in the application folder, which is a temporary one here, so
    // the real files are copied in first.
    QDir().mkpath(app + "/Resources");
    for (const char* name : {"Free_Hand", "Magicwand_Del", "Clone"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(FOL_TEST_SOURCE_DIR "/../../Resources/") + name + ".tif",
                                app + "/Resources/" + name + ".tif"));
    struct Case {
        const char* name;
        QPoint hotSpot;
    };
    for (const Case& c : {Case{"Free_Hand", {8, 16}}, Case{"Magicwand_Del", {12, 12}}, Case{"Clone", {12, 4}}}) {
        const std::optional<QCursor> cursor = FOLDrawView::namedCursor(c.name);
        ASSERT_TRUE(cursor.has_value()) << c.name;
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor->hotSpot(), c.hotSpot) << c.name;
    }
    // A name without a picture gives no cursor instead of a default one, and the caller has to
    // provide for that.
    EXPECT_FALSE(FOLDrawView::namedCursor("ARROW").has_value());
    EXPECT_FALSE(FOLDrawView::namedCursor("NoSuchPicture").has_value());
}

TEST_F(ProgramModes, TheWandAndTheLassoSelectUprightFromTheSidebar)
{
    ASSERT_TRUE(c->modeManager()->ChangeMode(kModeLasso));
    c->toolbar()->otlTolText()->setIntValue(20);
    c->sidebar()->onMagicwandToolSelected();
    EXPECT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), int(kDrawMagicWand));
    EXPECT_TRUE(c->toolbar()->otlTolText()->isVisibleTo(c->toolbar()));
    EXPECT_EQ(c->canvas()->cursorName(), "Magicwand");
    FOLDrawView* view = c->canvas();
    view->onLButtonDown({}, FOLPoint{15, 50});
    view->onLButtonUp({}, FOLPoint{15, 50});
    // The F: its stem, its arms, not the ground; and upright.
    EXPECT_TRUE(selected(15, 15));
    EXPECT_TRUE(selected(45, 15));
    EXPECT_TRUE(selected(35, 38));
    EXPECT_TRUE(selected(12, 68));
    EXPECT_FALSE(selected(45, 38));
    EXPECT_FALSE(selected(15, 150));
    EXPECT_EQ(c->document()->selectionRegions().count(), 1u);
    EXPECT_TRUE(view->marchingAntsTimer().isActive());
    // Milliseconds, so the pattern moves five times a second.
    EXPECT_EQ(view->marchingAntsTimer().interval(), 200);

    c->sidebar()->onFreehandToolSelected();
    EXPECT_EQ(view->cursorName(), "Free_Hand");
    const FOLToolEvent shift{0x20000, -1};
    view->onLButtonDown(shift, FOLPoint{150, 100});
    // Three corners by drag; the release at the starting point closes the rectangle.
    for (FOLPoint p : {FOLPoint{200, 100}, FOLPoint{200, 140}, FOLPoint{150, 140}})
        view->onMouseDrag(shift, p);
    view->onLButtonUp(shift, FOLPoint{150, 100});
    EXPECT_TRUE(selected(170, 120));
    // The F is still selected because the Shift flag makes the lasso add. Without it the rectangle
    // would replace the F.
    EXPECT_TRUE(selected(15, 15));
    EXPECT_EQ(c->document()->selectionRegions().count(), 2u);
}

TEST_F(ProgramModes, MarchingAntsTheBrushAndThePanelLookRight)
{
    FOLMacEnhancementDrawWindowController* window = c->windowController();
    window->resize(420, 320);
    window->show();
    FOLDrawView* view = c->canvas();
    ASSERT_TRUE(c->modeManager()->ChangeMode(kModeLasso));
    view->zoomToActualSizeFromPoint({});
    c->sidebar()->onMagicwandToolSelected();
    view->onLButtonDown({}, FOLPoint{15, 50});
    // Moves the ants by hand, so the picture does not depend on waiting for the timer.
    for (int i = 0; i < 3; ++i)
        view->onTimer();
    QCoreApplication::processEvents();
    const QImage ants = view->grab().toImage();
    ASSERT_TRUE(ants.save("enhancement_marching_ants.png"));
    // Along the F's left edge (x = 10) the outline alternates black and white.
    int black = 0, white = 0;
    // 56 rows, about half light and half dark, so asking for more than 10 of each leaves room for
    // blended pixels.
    for (int y = 12; y < 68; ++y) {
        const QColor p = ants.pixelColor(shown(10.3f, float(y)));
        black += p == QColor(Qt::black);
        white += p == QColor(Qt::white);
    }
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 10);
    // A point on the plain ground, away from the outline, keeps the photo's colour.
    EXPECT_EQ(ants.pixelColor(shown(100, 120)), QColor(90, 120, 160));

    ASSERT_TRUE(c->modeManager()->ChangeMode(kModeNormal));
    view->zoomToActualSizeFromPoint({});
    panel->otltxtBrush()->setText("40");
    panel->onBrushSize();
    panel->otltxtFeather()->setText("30");
    panel->onFeather();
    const FOLToolEvent option{0x80000, -1};
    // The press with the option flag sets the source on the F; the plain press after it starts
    // painting.
    view->onLButtonDown(option, FOLPoint{15, 40});
    view->onLButtonDown({}, FOLPoint{120, 90});
    view->onMouseDrag({}, FOLPoint{125, 100});
    QCoreApplication::processEvents();
    const QImage stroke = view->grab().toImage();
    ASSERT_TRUE(stroke.save("enhancement_clone_stroke.png"));
    // The F's red reached the brush, and the source cross sits on the F.
    EXPECT_EQ(stroke.pixelColor(shown(125, 100)), QColor(200, 40, 30));
    // The stroke has to end first, or the move that follows would not be a plain hover showing the
    // outline.
    view->onLButtonUp({}, FOLPoint{125, 100});
    view->onMouseMove({}, FOLPoint{180, 60});
    QCoreApplication::processEvents();
    const QImage outline = view->grab().toImage();
    ASSERT_TRUE(outline.save("enhancement_clone_outline.png"));
    // The outline circle of radius 20 around the pointer.
    EXPECT_NE(outline.pixelColor(shown(200, 60)), QColor(90, 120, 160));
    // Halfway between the centre and the circle the photo shows through: the outline is a ring,
    // not a disc.
    EXPECT_EQ(outline.pixelColor(shown(190, 60)), QColor(90, 120, 160));
    ASSERT_TRUE(GrabToPng(*panel, "enhancement_touchup_panel"));
    const QImage preview = panel->otlBrushImg()->pixmap().toImage();
    ASSERT_FALSE(preview.isNull());
    // Dark in the middle, lighter towards the corners.
    EXPECT_LT(qGray(preview.pixel(32, 32)), qGray(preview.pixel(1, 1)));
}

} // namespace
