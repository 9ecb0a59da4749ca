// The boxes of the gallery palette on a real page: the shapes box, the colour balance, the
// text panel and the text-block panel, each put into a host widget of its own, with a
// table of gestures per box checked for the values written to every selected object (and
// nothing else), the undo steps added and what undo gives back.
#include "CColourPicker.h"
#include "CDrawTool.h"
#include "CFillPattern.h"
#include "CPaintLine.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintMultiLineText.h"
#include "CPaintText.h"
#include "FOLColorBalanceBoxController.h"
#include "FOLController.h"
#include "FOLDlgText.h"
#include "FOLDrawView.h"
#include "FOLGalleryBoxes.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacColorPicker.h"
#include "FOLShapesBoxController.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "NVXMultiLineTextController.h"
#include "TECustomSlider.h"
#include "WindowTestApplication.h"
#include "support/PanelHarness.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace {

// Gives the tests a page of objects from PanelHarness and an empty host widget to build one box
// in. A gesture goes to the box's own controls, and the results are read from the objects, the
// undo count and the remembered settings. Most checks are rows of PanelCase handed to run, while
// longer sequences call clickSelect, setValue and the undo commands themselves. The box belongs to
// the host, which has to go before the harness takes its page down.
class Boxes : public PanelHarness {
protected:
    void SetUp() override
    {
        PanelHarness::SetUp();
        m_host = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // Deleting the host deletes the box in it, so the box never outlives the page and view it
        // works on.
        m_host.reset();
        PanelHarness::TearDown();
    }
    // Runs the gesture, cancelling any fill dialog it opens; tells whether one opened.
    static bool opensDialog(const std::function<void()>& gesture)
    {
        bool opened = false;
        QTimer poll;
        // A timer of interval 0 fires on each turn of the event loop. The gesture blocks while a
        // modal dialog is open, but the dialog runs a loop of its own, and there the poll finds
        // it.
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&opened] {
            // Other modal windows fail the cast and are left alone. Cancelling ends the dialog's
            // loop, which lets the gesture return.
            if (auto* picker = qobject_cast<FOLMacColorPicker*>(QApplication::activeModalWidget())) {
                opened = true;
                picker->cancelButtonClick();
            }
        });
        poll.start();
        gesture();
        poll.stop();
        return opened;
    }
    std::unique_ptr<QWidget> m_host;
};

// Gives the fill as one line of text, such as "fill 1 #ff00ff00 #ff0000ff mode 9003": the pattern
// type, the colours with alpha first, then the gradient mode.
std::string fillOf(const CPaintShape& shape) { return FOLObjectState::of(shape).fillAndText; }

class ColourPicker : public ::testing::Test {
protected:
    // Done once for the whole suite, before any picker is made, since Qt widgets need an
    // application object. These tests use no page, so they do without the harness.
    static void SetUpTestSuite() { WindowTestApplication(); }
};

TEST_F(ColourPicker, SelectionModeTextsAndTheEndOfAChoice)
{
    CColourPicker picker;
    EXPECT_EQ(picker.m_nSelectionMode, 2);
    EXPECT_EQ(picker.m_strDefaultText, "Automatic");
    EXPECT_EQ(picker.m_strEffectText, "Fill Effect...");
    const QColor green(0, 255, 0);
    const QColor blue(0, 0, 255);
    struct Row {
        int mode;
        bool toText;
    };
    // Both colours start blue, so the one that setColour leaves alone can be seen. Mode 1 writes
    // the text colour; modes 0 and 2 write the background colour.
    for (const Row row : {Row{1, true}, Row{0, false}, Row{2, false}}) {
        SCOPED_TRACE(row.mode);
        CColourPicker p;
        p.setTextColour(blue);
        p.setBkColour(blue);
        p.m_nSelectionMode = row.mode;
        p.setColour(green);
        EXPECT_EQ(p.getTextColour(), row.toText ? green : blue);
        EXPECT_EQ(p.getBkColour(), row.toText ? blue : green);
        // getColour follows the mode as well, so it gives green in all three rows although the
        // colour is kept in different places.
        EXPECT_EQ(p.getColour(), green);
    }
    // A null string goes in and an empty but non-null one is kept, so "no default text" is held in
    // a single form.
    picker.setDefaultText(QString());
    EXPECT_TRUE(picker.m_strDefaultText.isEmpty());
    EXPECT_FALSE(picker.m_strDefaultText.isNull());
    picker.m_nSelectionMode = 1;
    picker.m_bActive = true;
    // The choice is ended without a colour having been picked. In mode 1 the result lands in the
    // text colour, which then reads as opaque white.
    picker.OnSelEndOK();
    EXPECT_FALSE(picker.m_bActive);
    EXPECT_EQ(picker.getTextColour(), QColor::fromRgbF(1, 1, 1, 1));
    picker.setTitle(QStringLiteral("Fill_Gradient1"));
    EXPECT_EQ(picker.title(), "Fill_Gradient1");
    EXPECT_FALSE(picker.text().isEmpty());
}

TEST_F(Boxes, ShapesTable)
{
    auto* s = new FOLShapesBoxController(m_host.get());
    const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    const QColor blue = QColor::fromRgbF(0, 0, 1, 1);
    // A row holds, in order: its name, the objects to select, a preparation, the gesture, the
    // integer and colour properties expected on the selected objects, and the undo steps added.
    // After that may come expected flags, properties per object and a last check. The objects are
    // numbered 0 rectangle, 1 photo, 2 line, 3 text and 4 text block.
    const std::vector<PanelCase> cases = {
        {"outline opacity dragged to 40", {0}, {},
         [&] { dragSlider(s->valueChannel(FOLShapesBoxController::kOutlineOpacity)->slider(), 40); },
         {{PROP_OUTER_OUTLINE_OPACITY, 40}}, {}, 1},
        {"thickness typed 55 on a rectangle and a line", {0, 2}, {},
         [&] { type(s->valueChannel(FOLShapesBoxController::kOutlineThickness)->field(), "55"); }, {}, {}, 1, {},
         {{0, {{PROP_OUTER_OUTLINE_SIZE, 55}}}, {2, {{PROP_LINE_SIZE, 55}}}}},
        {"a photo in the selection is left alone", {0, 1}, {},
         [&] { type(s->valueChannel(FOLShapesBoxController::kShapeOpacity)->field(), "30"); }, {}, {}, 1, {},
         {{0, {{PROP_ALPHA_OPACITY, 30}}}}},
        {"a value the shape already holds records no edit", {0}, [&] { rect()->setProperty(PROP_OUTER_OUTLINE_OPACITY, 70); },
         [&] { type(s->valueChannel(FOLShapesBoxController::kOutlineOpacity)->field(), "70"); }, {}, {}, 0},
        {"reset: a rectangle keeps only its outline, a line goes back to 2", {0, 2},
         [&] {
             // The values set here differ from the ones reset gives, so a write that did not
             // happen would show. The two kinds use different properties: PROP_LINE_SIZE goes from
             // 9 to 2, PROP_OUTER_OUTLINE_SIZE from 12 to 1.
             line()->setProperty(PROP_LINE_SIZE, 9);
             line()->setProperty(PROP_LINE_OPACITY, 20);
             rect()->setProperty(PROP_OUTER_OUTLINE_SIZE, 12);
         },
         [&] { click(s->resetButton()); }, {}, {}, 1, {},
         {{0, {{PROP_ALPHA_OPACITY, 0}, {PROP_OUTER_OUTLINE_SIZE, 1}, {PROP_OUTER_OUTLINE_OPACITY, 100}}},
          {2, {{PROP_LINE_SIZE, 2}, {PROP_LINE_OPACITY, 100}}}}},
        {"a gradient fill of mode 9003", {0}, {},
         [&] {
             // The answer must be in place before the click, because the click does not return
             // until the dialog has closed.
             answerColorDialog([&](FOLMacColorPicker& p) {
                 FOLSetGradientFillMode(p.m_dlgPickerData, 9003);
                 p.m_dlgPickerData.m_StartColor = green;
                 p.m_dlgPickerData.m_EndColor = blue;
                 p.applyButtonclick();
             });
             click(s->fillButton());
         },
         {}, {}, 1, {}, {},
         [&] {
             // Type 1 is a gradient, and both colours carry full alpha in front. The button's
             // title changes with the kind of fill.
             EXPECT_EQ(fillOf(*rect()), "fill 1 #ff00ff00 #ff0000ff mode 9003");
             EXPECT_EQ(s->fillButton()->title(), "Fill_Gradient1");
         }},
        {"a solid fill applies the dialog's colour, not a remembered one", {0},
         [&] { FOLSetPreferenceColor("PrevSoildColorForSHAPES", blue); },
         [&] {
             // Blue was stored as the last solid shape colour. Green has to win, which shows the
             // fill comes from the dialog's record and not from that preference.
             acceptColor(green);
             click(s->fillButton());
         },
         {}, {}, 1, {}, {}, [&] { EXPECT_EQ(fillOf(*rect()), "fill 0 #ff00ff00"); }},
        {"the fill dialog opens on the shape's own fill; cancelled it changes nothing", {0},
         [&] {
             rect()->setPatternTypeForFill(FILL_TYPE_GRADIENT);
             rect()->setPatternArgumentForFill(9005, green, blue, BRUSH_MODE_NORMAL, 0, 0);
         },
         [&] {
             answerColorDialog([&](FOLMacColorPicker& p) {
                 // Mode 9005 reaches the dialog as brush type 3 with linear mode 4, and object
                 // type 2 is the one for shapes.
                 EXPECT_EQ(p.m_dlgPickerData.m_BrushType, 3);
                 EXPECT_EQ(p.m_dlgPickerData.m_linearFillMode, 4);
                 EXPECT_EQ(p.m_dlgPickerData.m_StartColor, green);
                 EXPECT_EQ(p.m_dlgPickerData.m_EndColor, blue);
                 EXPECT_EQ(p.m_nObjectType, 2u);
                 p.cancelButtonClick();
             });
             click(s->fillButton());
         },
         {}, {}, 0},
        {"a photo in the selection refuses the fill", {0, 1}, {},
         [&] {
             // It is not enough that nothing changed, since a cancelled dialog would do the same.
             // opensDialog shows that the dialog never came up.
             EXPECT_FALSE(opensDialog([&] { click(s->fillButton()); }));
         },
         {}, {}, 0},
        {"an outline colour for a line is its colour and the remembered outline colour", {2}, {},
         [&] {
             acceptColor(blue);
             click(s->outlineColorButton());
         },
         {}, {}, 1, {}, {},
         [&] {
             // A line keeps its colour outside the outline properties, so it is read through
             // getLineColor. The preference and the button's swatch must follow it.
             EXPECT_EQ(line()->getLineColor(), blue);
             EXPECT_EQ(FOLPreferenceColor("PrevOuterOutLineColor"), blue);
             EXPECT_EQ(s->outlineColorButton()->property("swatch").value<QColor>(), blue);
         }},
        {"an outline colour for a rectangle", {0}, {},
         [&] {
             acceptColor(green);
             click(s->outlineColorButton());
         },
         {}, {{PROP_OUTER_OUTLINE_COLOR, green}}, 1},
        {"a cancelled outline colour changes nothing", {0, 2}, {},
         [&] {
             cancelColorDialog();
             click(s->outlineColorButton());
         },
         {}, {}, 0},
    };
    for (const PanelCase& c : cases)
        run(c);
}

TEST_F(Boxes, ShapesDragMovesOnlyTheBoxAndToolsFollowTheButtons)
{
    auto* s = new FOLShapesBoxController(m_host.get());
    clickSelect({rect()});
    const auto before = states();
    const int steps = undoSteps();
    FOLValueChannel* opacity = s->valueChannel(FOLShapesBoxController::kOutlineOpacity);
    // setValue moves the slider without a release. The field and the box's own value follow at
    // once, while objects and undo wait for the drag to end, so one drag makes one step.
    opacity->slider()->setValue(40);  // the mouse is still down
    EXPECT_EQ(opacity->field()->text(), "40");
    EXPECT_EQ(s->m_nOutlineOpacity, 40);
    EXPECT_TRUE(states() == before);
    EXPECT_EQ(undoSteps(), steps);

    // A line shows its own values; its opacity slider rests at 100.
    line()->setProperty(PROP_LINE_SIZE, 7);
    // The thickness channel shows PROP_LINE_SIZE for a line and the outline size for a rectangle.
    // A line has no shape opacity to show, so that slider is put at 100.
    s->setValue(line());
    EXPECT_EQ(s->valueChannel(FOLShapesBoxController::kOutlineThickness)->field()->text(), "7");
    EXPECT_EQ(s->valueChannel(FOLShapesBoxController::kShapeOpacity)->slider()->value(), 100);
    // Only the pattern type is set, with no texture given, so the button's title depends on the
    // type alone.
    rect()->setPatternTypeForFill(FILL_TYPE_TEXTURE);
    s->setValue(rect());
    EXPECT_EQ(s->fillButton()->title(), "Fill_Texture1");

    // The tool is kept in CDrawTool's shared state and in a flag of the view, and both must change
    // together. Choosing the arrow returns the shape to kShapeSelect and releases the rectangle's
    // button.
    click(s->otlRectButton());
    EXPECT_EQ(CDrawTool::c_drawShape(), kShapeRect);
    EXPECT_TRUE(view().oFlagShape);
    click(s->otlArrow());
    EXPECT_EQ(CDrawTool::c_drawShape(), kShapeSelect);
    EXPECT_TRUE(view().oFlagArrow);
    EXPECT_EQ(s->otlArrow()->state(), 1);
    EXPECT_EQ(s->otlRectButton()->state(), 0);

    s->fillColorForShape(false);
    EXPECT_FALSE(s->fillButton()->isEnabled());
    EXPECT_FALSE(s->valueChannel(FOLShapesBoxController::kShapeOpacity)->slider()->isEnabled());
    // enableControls covers the drawing tools while setControls covers only what needs a
    // selection. Switching off with the first and on with the second therefore leaves the line
    // tool disabled.
    s->enableControls(false);
    EXPECT_FALSE(s->otlLineButton()->isEnabled());
    s->setControls(true);
    EXPECT_TRUE(s->resetButton()->isEnabled());
    EXPECT_FALSE(s->otlLineButton()->isEnabled());  // the tools are not the selection's
}


// Each drawing tool's button shows its shape, whole, and names it in its tooltip: the ink of
// its face reaches the corners of the ink's bounds where the shape does, and leaves them
// where it does not.
TEST_F(Boxes, ShapeToolButtonsShowTheirShapes)
{
    auto* s = new FOLShapesBoxController(m_host.get());
    // The order matters to the arithmetic below: an odd number is a right corner, and 2 or more is
    // a bottom one. The inked flags of each case follow the same order.
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };
    struct Case {
        FOLuBitmapButton* button;
        const char* name;
        bool inked[4];
    };
    // An ellipse touches the sides of its bounds but none of their corners. The line runs from
    // bottom left to top right, so it inks just those two.
    const Case cases[] = {
        {s->otlRectButton(), "Rectangle", {true, true, true, true}},
        {s->otlCircleButton(), "Ellipse", {false, false, false, false}},
        {s->otlLineButton(), "Line", {false, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.button->toolTip(), c.name);
        c.button->setEnabled(true);
        const QImage face = c.button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        face.save(QStringLiteral("shape-tool-%1.png").arg(QLatin1String(c.name)));
        // The face's ink, inside the button's own frame.
        const QRect inside = face.rect().adjusted(3, 3, -3, -3);
        // Ink is any pixel darker than grey 70. The bounds test comes first, so pixel() is never
        // asked for a point outside the image.
        const auto ink = [&](int x, int y) { return inside.contains(x, y) && qGray(face.pixel(x, y)) < 70; };
        // Joining an empty QRect with another gives the other, so the first inked pixel starts the
        // bounds and the rest stretch them.
        QRect bounds;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (ink(x, y))
                    bounds |= QRect(x, y, 1, 1);
        // A face without ink leaves empty bounds whose corners mean nothing, so the test stops
        // here instead of going on to check them.
        ASSERT_GE(bounds.width(), 8) << "no picture";
        ASSERT_GE(bounds.height(), 6) << "no picture";
        const QPoint corners[4] = {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()};
        for (int k = TopLeft; k <= BottomRight; ++k) {
            bool found = false;
            // Looks at a 2 by 2 block reaching inward from the corner, so that a softened
            // outermost pixel does not matter. For the top right corner, k = 1, x steps left and y
            // steps down; for the bottom right, k = 3, both step back.
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    found = found || ink(corners[k].x() + (k % 2 ? -dx : dx), corners[k].y() + (k / 2 ? -dy : dy));
            EXPECT_EQ(found, c.inked[k]) << "corner " << k;
        }
    }
}

TEST_F(Boxes, ColourBalanceTable)
{
    auto* b = new FOLColorBalanceBoxController(m_host.get());
    // A ready tone is applied by a click on its button, so it takes the same path as a user's
    // choice.
    const auto tone = [&](int t) { click(b->readyTone(t)); };
    const std::vector<PanelCase> cases = {
        {"brightness dragged to 40", {0, 1}, {}, [&] { dragSlider(b->channel(PROP_COLOR_BRIGHTNESS)->slider(), 40); },
         {{PROP_COLOR_BRIGHTNESS, 40}}, {}, 1},
        {"contrast typed 250 is 100", {1}, {},
         [&] {
             // Typed values are held to the channel's range. The field must show 100 as well, or
             // the panel and the photo would disagree.
             type(b->channel(PROP_COLOR_CONTRAST)->field(), "250");
             EXPECT_EQ(b->channel(PROP_COLOR_CONTRAST)->field()->text(), "100");
         },
         {{PROP_COLOR_CONTRAST, 100}}, {}, 1},
        {"gamma typed -15 is -10", {1}, {}, [&] { type(b->channel(PROP_COLOR_GAMMA)->field(), "-15"); },
         {{PROP_COLOR_GAMMA, -10}}, {}, 1},
        {"ready tone 5 is grey with magenta-green -36 and leaves the adjustments", {1},
         [&] { photo()->setProperty(PROP_COLOR_BRIGHTNESS, 20); },
         [&] {
             // A tone sets grayscale and tint in one step. The brightness of 20 set beforehand is
             // not listed among the expected changes, so it has to stay.
             tone(5);
             EXPECT_EQ(b->otlGrayscale()->state(), 1);
             EXPECT_EQ(b->channel(PROP_COLOR_GREEN)->field()->text(), "-36");
         },
         {{PROP_COLOR_GRAYSCALE, 1}, {PROP_COLOR_GREEN, -36}}, {}, 1},
        {"grayscale after a tone turns grayscale off and keeps the tint", {1}, {},
         [&] {
             // Two clicks make two undo steps. Switching grayscale off leaves the -36, unlike
             // switching it on, which sets the colour values to 0.
             tone(5);
             click(b->otlGrayscale());
             EXPECT_EQ(b->otlGrayscale()->state(), 0);
         },
         {{PROP_COLOR_GRAYSCALE, 0}, {PROP_COLOR_GREEN, -36}}, {}, 2},
        {"grayscale switched on drops the colour values", {0, 1},
         [&] { photo()->setProperty(PROP_COLOR_RED, 50); },
         [&] { click(b->otlGrayscale()); }, {{PROP_COLOR_GRAYSCALE, 1}, {PROP_COLOR_RED, 0}}, {}, 1},
        {"reset colour removes tint and grayscale", {1},
         [&] {
             photo()->setProperty(PROP_COLOR_GRAYSCALE, 1);
             photo()->setProperty(PROP_COLOR_RED, 36);
             // Contrast is an adjustment and not a tint. It is left out of the expected changes
             // because resetting the colour must keep it at 15.
             photo()->setProperty(PROP_COLOR_CONTRAST, 15);
         },
         [&] { click(b->button(FOLColorBalanceBoxController::kResetColour)); },
         {{PROP_COLOR_GRAYSCALE, 0}, {PROP_COLOR_RED, 0}}, {}, 1},
        {"reset adjustments keeps tint and grayscale", {1},
         [&] {
             // The reverse of the case before: grayscale and red are set so that their survival
             // can be seen, while brightness 30 and gamma 4 go to 0.
             photo()->setProperty(PROP_COLOR_GRAYSCALE, 1);
             photo()->setProperty(PROP_COLOR_RED, 36);
             photo()->setProperty(PROP_COLOR_BRIGHTNESS, 30);
             photo()->setProperty(PROP_COLOR_GAMMA, 4);
         },
         [&] { click(b->button(FOLColorBalanceBoxController::kResetAdjustments)); },
         {{PROP_COLOR_BRIGHTNESS, 0}, {PROP_COLOR_GAMMA, 0}}, {}, 1},
    };
    for (const PanelCase& c : cases)
        run(c);
}

TEST_F(Boxes, ColourBalanceToneFiles)
{
    auto* b = new FOLColorBalanceBoxController(m_host.get());
    std::vector<QString> alerts;
    // Alerts are collected instead of shown, and their number tells later whether a save or load
    // was refused. Returning 0 answers each with its first button.
    FOLMac_Edtr_Alert::setAnswerer([&alerts](const QString& message, const QStringList&) {
        alerts.push_back(message);
        return 0;
    });
    const std::filesystem::path tones = applicationFolder() / "Tone";
    QString answer;
    // Both panels read answer through a reference, so a new value set before a click decides which
    // file that click uses.
    FOL_Mac_SavePanel::setAnswerer([&answer](const QString&, const QString&) { return answer; });
    FOL_Mac_OpenPanel::setAnswerer([&answer](const QString&, const QStringList&) { return answer; });

    // The panel's values as a file: no page selection, so only the panel moves.
    view().select(nullptr, false);
    const std::pair<PaintPropertyId, const char*> typed[] = {{PROP_COLOR_BRIGHTNESS, "10"}, {PROP_COLOR_CONTRAST, "-20"},
                                                           {PROP_COLOR_GAMMA, "3"},       {PROP_COLOR_GREEN, "5"},
                                                           {PROP_COLOR_BLUE, "-36"}};
    // These are typed before grayscale is switched on. With nothing selected, the click on
    // grayscale leaves the typed green and blue in the panel, and the file below contains them.
    for (const auto& [id, text] : typed)
        type(b->channel(id)->field(), text);
    click(b->otlGrayscale());
    ASSERT_TRUE(b->isGreyScale());
    answer = QString::fromStdString((tones / "warm").string());  // the type is added
    click(b->button(FOLColorBalanceBoxController::kSaveTone));
    QFile saved(QString::fromStdString((tones / "warm.ton").string()));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Six 32-bit integers, lowest byte first, and then the grayscale byte at offset 24, which
    // makes 25. A contrast of -20 is written as ec ff ff ff. The other three bytes fill the record
    // to 28, and their content is not compared.
    ASSERT_EQ(bytes.size(), 28);
    EXPECT_EQ(bytes.left(25).toHex(' '), "0a 00 00 00 ec ff ff ff 03 00 00 00 00 00 00 00 05 00 00 00 dc ff ff ff 01");
    EXPECT_TRUE(alerts.empty());

    // Loaded onto two objects: one step, the panel shows the file.
    b->setInitialValues();
    answer = saved.fileName();
    const PanelCase load{"the saved tone loaded on two objects", {0, 1}, {},
                         [&] {
                             // One load writes seven properties to each of two objects, yet it has
                             // to count as a single undo step.
                             click(b->button(FOLColorBalanceBoxController::kLoadTone));
                             EXPECT_EQ(b->channel(PROP_COLOR_BLUE)->field()->text(), "-36");
                             EXPECT_EQ(b->otlGrayscale()->state(), 1);
                         },
                         {{PROP_COLOR_BRIGHTNESS, 10}, {PROP_COLOR_CONTRAST, -20}, {PROP_COLOR_GAMMA, 3},
                          {PROP_COLOR_RED, 0}, {PROP_COLOR_GREEN, 5}, {PROP_COLOR_BLUE, -36}, {PROP_COLOR_GRAYSCALE, 1}},
                         {}, 1};
    run(load);

    // With nothing selected a load changes neither the objects nor the panel.
    b->setInitialValues();
    const int steps = undoSteps();
    click(b->button(FOLColorBalanceBoxController::kLoadTone));
    // The file holds brightness 10, so a panel still at 0 shows that the load had no effect at
    // all.
    EXPECT_EQ(b->channel(PROP_COLOR_BRIGHTNESS)->value(), 0);
    EXPECT_EQ(undoSteps(), steps);

    // Outside input: a short file is refused, values beyond their ranges are held to them,
    // any grayscale byte counts as on.
    const auto write = [&](const std::string& name, const std::vector<unsigned char>& data) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before a load is clicked. The lambda also points the open panel at the new file.
        std::ofstream(tones / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        answer = QString::fromStdString((tones / name).string());
    };
    // One byte less than the 28 that a saved tone has.
    write("short.ton", std::vector<unsigned char>(27, 0));
    // The photo is selected so that a wrongly accepted file would have something to change. The
    // states are taken after selecting, which leaves the load as the only possible cause of a
    // difference.
    clickSelect({photo()});
    const auto before = states();
    click(b->button(FOLColorBalanceBoxController::kLoadTone));
    EXPECT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(states() == before);
    // Four bytes longer than a saved tone and still accepted: the extra bytes are ignored, and the
    // alert count checked further down shows no complaint about them.
    std::vector<unsigned char> wild(32, 0);
    wild[0] = 0xF4, wild[1] = 0x01;  // brightness 500
    wild[8] = 0xEC, wild[9] = wild[10] = wild[11] = 0xFF;  // gamma -20
    // Offset 24 is the grayscale byte. The photo must end up with 1 and not with the 7 from the
    // file.
    wild[24] = 7;
    write("wild.ton", wild);
    click(b->button(FOLColorBalanceBoxController::kLoadTone));
    // 500 is held to the upper limit of 100, and the gamma of -20 to its lower limit of -10, the
    // same limits that typing meets.
    EXPECT_EQ(photo()->getIntPropertyValue(PROP_COLOR_BRIGHTNESS), 100);
    EXPECT_EQ(photo()->getIntPropertyValue(PROP_COLOR_GAMMA), -10);
    EXPECT_EQ(photo()->getIntPropertyValue(PROP_COLOR_GRAYSCALE), 1);

    // A save that cannot be written, and a tone folder that cannot be made, are reported.
    answer = QString::fromStdString((tones / "no such folder" / "x.ton").string());
    click(b->button(FOLColorBalanceBoxController::kSaveTone));
    EXPECT_EQ(alerts.size(), 2u);
    std::filesystem::remove_all(tones);
    // A plain file now has the tone folder's name, so the folder cannot be made again. The save is
    // refused even though its own target lies outside that folder, and no file may appear there.
    std::ofstream(tones) << "not a folder";
    answer = QString::fromStdString((applicationFolder() / "elsewhere.ton").string());
    click(b->button(FOLColorBalanceBoxController::kSaveTone));
    EXPECT_EQ(alerts.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(applicationFolder() / "elsewhere.ton"));

    // The answerers refer to the local answer, so they are taken away before it goes out of scope.
    FOL_Mac_SavePanel::setAnswerer({});
    FOL_Mac_OpenPanel::setAnswerer({});
}


// Returns the shared controller's own record by reference, so a test reads exactly what a box has
// just written there for later texts.
CLastTextInfo& lastText() { return FOLController::sharedController()->appInfo().getLastTextInfo(); }
CLastTextBlockInfo& lastBlock() { return FOLController::sharedController()->appInfo().getLastTextBlockInfo(); }

TEST_F(Boxes, TextTable)
{
    auto* t = new FOLDlgText(m_host.get());
    const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    const QColor blue = QColor::fromRgbF(0, 0, 1, 1);
    const std::vector<PanelCase> cases = {
        {"shadow typed 150 is 100, in the text and the last settings", {3}, {},
         [&] {
             type(t->valueChannel(FOLDlgText::kShadowDepth)->field(), "150");
             // The limit of 100 must hold in three places: the field, the selected text and the
             // settings remembered for the next text.
             EXPECT_EQ(t->valueChannel(FOLDlgText::kShadowDepth)->field()->text(), "100");
             EXPECT_EQ(lastText().m_nShadowDepth, 100);
         },
         {{PROP_SHADOW_DEPTH, 100}}, {}, 1},
        {"rotation 0 on a rotated text ends its rotated drawing", {3},
         [&] {
             // Rotation is kept twice, as an angle and as the m_bRotation flag. Both are set here
             // because the gesture has to clear both.
             text()->setProperty(PROP_ROTATION_ANGLE, 30);
             text()->m_bRotation = true;
         },
         [&] { type(t->valueChannel(FOLDlgText::kRotation)->field(), "0"); }, {{PROP_ROTATION_ANGLE, 0}}, {}, 1,
         {{"rotation", false}}},
        {"rotation -45", {3}, {}, [&] { type(t->valueChannel(FOLDlgText::kRotation)->field(), "-45"); },
         {{PROP_ROTATION_ANGLE, -45}}, {}, 1, {{"rotation", true}}},
        {"an outline takes the remembered outline colour", {3}, [&] { FOLSetPreferenceColor("PrevOuterOutLineColor", green); },
         [&] { dragSlider(t->valueChannel(FOLDlgText::kOutline)->slider(), 5); }, {{PROP_OUTER_OUTLINE_SIZE, 5}},
         {{PROP_OUTER_OUTLINE_COLOR, green}}, 1},
        {"a photo beside the text keeps its shadow", {1, 3}, {},
         [&] { dragSlider(t->valueChannel(FOLDlgText::kShadowDepth)->slider(), 20); }, {}, {}, 1, {},
         {{3, {{PROP_SHADOW_DEPTH, 20}}}}},
        {"the pad: one edit per text, the photo untouched", {1, 3}, {}, [&] { click(t->padButton(1)); }, {}, {}, 1, {},
         {{3, {{PROP_SHADOW_DIRECTION, 7}}}}},
        {"reset clears outline, shadow and rotation", {3},
         [&] {
             text()->setProperty(PROP_OUTER_OUTLINE_SIZE, 3);
             text()->setProperty(PROP_SHADOW_DEPTH, 10);
             text()->setProperty(PROP_ROTATION_ANGLE, 20);
             // The flag is set beside the angle so that reset has a rotated drawing to end; an
             // angle of 0 with the flag left on would not pass.
             text()->m_bRotation = true;
         },
         [&] { click(t->resetButton()); },
         {{PROP_OUTER_OUTLINE_SIZE, 0}, {PROP_SHADOW_DEPTH, 0}, {PROP_ROTATION_ANGLE, 0}}, {}, 1, {{"rotation", false}}},
        {"a shadow colour", {3}, [&] { text()->setProperty(PROP_SHADOW_DEPTH, 8); },
         [&] {
             acceptColor(green);
             click(t->shadowColorButton());
             EXPECT_EQ(FOLPreferenceColor("PreviousColorForShadow"), green);
         },
         {}, {{PROP_SHADOW_COLOR, green}}, 1},
        {"an outline colour without an outline only waits", {3}, {},
         [&] {
             // The text has no outline, so the blue goes only into the preference and the swatch,
             // with no edit recorded. A later outline picks it up, as in the case above where one
             // takes the remembered green.
             acceptColor(blue);
             click(t->outlineColorButton());
             EXPECT_EQ(FOLPreferenceColor("PrevOuterOutLineColor"), blue);
             EXPECT_EQ(t->outlineColorButton()->property("swatch").value<QColor>(), blue);
         },
         {}, {}, 0},
        {"a gradient of mode 9008 opens as a solid fill", {3},
         [&] {
             text()->setPatternTypeForFill(FILL_TYPE_GRADIENT);
             // 9008 is none of the modes in the fill dialog's gradient list, so the dialog starts
             // on brush type 1 with linear mode 0. Cancelling must leave the text's own gradient
             // as it was.
             text()->setPatternArgumentForFill(9008, green, blue, BRUSH_MODE_NORMAL, 0, 0);
         },
         [&] {
             answerColorDialog([](FOLMacColorPicker& p) {
                 EXPECT_EQ(p.m_dlgPickerData.m_BrushType, 1);
                 EXPECT_EQ(p.m_dlgPickerData.m_linearFillMode, 0);
                 p.cancelButtonClick();
             });
             // A disabled button ignores clicks, so the button is enabled by hand before it is
             // pressed.
             t->otlFillColor()->setEnabled(true);
             click(t->otlFillColor());
         },
         {}, {}, 0},
        {"the text fill reaches texts only", {3, 0}, {},
         [&] {
             // The rectangle is selected together with the text but must keep its fill. The check
             // reads only the first 16 characters, the length of "fill 0 #ff00ff00", because the
             // rest of the line goes on to describe the text.
             acceptColor(green);
             t->otlFillColor()->setEnabled(true);
             click(t->otlFillColor());
         },
         {}, {}, 1, {}, {}, [&] { EXPECT_EQ(FOLObjectState::of(*text()).fillAndText.substr(0, 16), "fill 0 #ff00ff00"); }},
        {"a family for a photo and a text", {1, 3}, {},
         [&] {
             t->familyMenu()->setCurrentIndex(t->familyMenu()->findText("DejaVu Sans"));
             // Setting the index from code does not count as a user's choice for QComboBox, so the
             // handler is called directly.
             t->onSelchangeTextCmbFName();
             EXPECT_EQ(text()->getFontName(), "DejaVu Sans");
             EXPECT_EQ(lastText().m_szFontName, "DejaVu Sans");
         },
         {}, {}, 1},
    };
    for (const PanelCase& c : cases)
        run(c);
}

TEST_F(Boxes, TextNewLinesApplyAndSizes)
{
    auto* t = new FOLDlgText(m_host.get());
    const auto objects = [&] { return page()->getObjects().size(); };
    // The number of objects at the start. Later checks count from it and return to it through
    // undo, so each part begins with the same page.
    const size_t fixture = objects();

    // A new line: the text takes the field's text, and an empty copy one text height
    // further on is added undoably and selected.
    clickSelect({text()});
    t->setValue(text());
    const FOLRect before = text()->getPosition();
    const int steps = undoSteps();
    // Setting the field changes nothing on the page yet. The button carries "Hello" into the
    // selected text before it adds the next line.
    t->otlEditText()->setText("Hello");
    click(t->newLineButton());
    ASSERT_EQ(objects(), fixture + 1);
    EXPECT_EQ(text()->getTextString().value_or(""), "Hello");
    // A new object is added at the end of the page's list, which is how the test finds it.
    auto* next = dynamic_cast<CPaintText*>(page()->getObjects().back().get());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->getTextString().value_or("?"), "");
    EXPECT_EQ(next->getPosition().origin.x, std::trunc(before.origin.x));
    // The parts are cut to whole numbers before they are added. With y at 120.7 and a height of
    // 30.9, for example, the new line would be at 120 + 30 = 150, not at 151.6.
    EXPECT_EQ(next->getPosition().origin.y, std::trunc(before.origin.y) + std::trunc(text()->maxHeight()));
    ASSERT_EQ(view().selection().size(), 1u);
    EXPECT_EQ(view().selection().front(), next);
    // One step for the changed text and one for the added line. The first undo therefore removes
    // the line, and only the second brings back "Folianto".
    EXPECT_EQ(undoSteps() - steps, 2);
    view().onEditUndo();
    EXPECT_EQ(objects(), fixture);
    view().onEditUndo();
    EXPECT_EQ(text()->getTextString().value_or(""), "Folianto");

    // Applying with no text in the selection makes a new text through one add.
    clickSelect({photo()});
    t->otlEditText()->setText("New");
    // Only a photo is selected, so there is no text to change. The new text arrives already
    // holding "New", which is why one undo removes it entirely.
    const int before2 = undoSteps();
    click(t->otlApplyText());
    ASSERT_EQ(objects(), fixture + 1);
    auto* made = dynamic_cast<CPaintText*>(page()->getObjects().back().get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTextString().value_or(""), "New");
    EXPECT_EQ(undoSteps() - before2, 1);
    EXPECT_EQ(t->otlFillColor()->title(), "Fill_BG1");
    view().onEditUndo();
    EXPECT_EQ(objects(), fixture);

    // A size above 500 from the stepper is 500 everywhere; the text keeps its centre.
    clickSelect({text()});
    const FOLRect r = text()->getPosition();
    // The limit has to return to the stepper as well as reach the field and the text; otherwise
    // the next step would start from 600.
    t->fontSizeStepper()->setValue(600);
    EXPECT_EQ(t->fontSizeField()->text(), "500");
    EXPECT_EQ(t->fontSizeStepper()->value(), 500);
    EXPECT_EQ(text()->getFontSize(), 500.f);
    const FOLRect grown = text()->getPosition();
    // The text grows on all sides, so its corner moves while its centre stays. Half a unit is
    // allowed for rounding.
    EXPECT_NEAR(grown.origin.x + grown.size.width / 2, r.origin.x + r.size.width / 2, 0.5);
    EXPECT_NEAR(grown.origin.y + grown.size.height / 2, r.origin.y + r.size.height / 2, 0.5);
    EXPECT_GT(grown.size.height, r.size.height);

    // A gradient fill shows on the Fill button.
    text()->setPatternTypeForFill(FILL_TYPE_GRADIENT);
    // The fill was changed directly on the text, which the box does not see. setValue makes it
    // read the text again and update its button.
    t->setValue(text());
    EXPECT_EQ(t->otlFillColor()->title(), "Fill_Gradient1");
}

TEST_F(Boxes, TextFamiliesFallBackToArial)
{
    auto* t = new FOLDlgText(m_host.get());
    // "Arial" is offered, standing for the font that fontconfig gives for it.
    ASSERT_GE(t->familyMenu()->findText("Arial"), 0);
    const QStringList styles = FOLFontStyles("Arial");
    // Checked first because front() and back() must not be called on an empty list.
    ASSERT_FALSE(styles.isEmpty());
    EXPECT_EQ(styles.front(), "Regular");
    EXPECT_EQ(styles.back(), "Bold Italic");
    // The family name is put into the text without the menu. The menu has no such entry and has to
    // show Arial instead of staying on an older choice.
    text()->setFontName("No Such Family");
    t->setValue(text());
    EXPECT_EQ(t->familyMenu()->currentText(), "Arial");
    // The pad shows the text's direction: centre, then north.
    text()->setProperty(PROP_SHADOW_DEPTH, 5);
    // Direction 0 belongs to pad button 9 in the centre and direction 7 to button 1 at the top.
    // Only one may be down at a time, so both are checked after each change.
    text()->setProperty(PROP_SHADOW_DIRECTION, 0);
    t->setValue(text());
    EXPECT_EQ(t->padButton(9)->state(), 1);
    EXPECT_EQ(t->padButton(1)->state(), 0);
    text()->setProperty(PROP_SHADOW_DIRECTION, 7);
    t->setValue(text());
    EXPECT_EQ(t->padButton(9)->state(), 0);
    EXPECT_EQ(t->padButton(1)->state(), 1);
}

TEST_F(Boxes, TextBlocksTypedCreatedEmptiedAligned)
{
    auto* b = new NVXMultiLineTextController(m_host.get());
    QPlainTextEdit* edit = b->otlMultiLineTextView();
    const auto objects = [&] { return page()->getObjects().size(); };
    const size_t fixture = objects();
    // The keys go to the edit view one by one, as real typing does, so the box handles a change of
    // text after each of them.
    const auto typeInto = [&](const QString& text) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    };

    // "a" with nothing selected: a new block at (0, 0), 1000 by 1000, selected alone, one
    // add; the keys typed after it belong to that step.
    view().onActivateView(true);
    view().select(nullptr, false);
    // The remembered alignment is set to 1 so that the new block can be seen to take it, rather
    // than a value of its own.
    lastBlock().setTextAlignment(1);
    int steps = undoSteps();
    typeInto("a");
    ASSERT_EQ(objects(), fixture + 1);
    auto* made = dynamic_cast<CPaintMultiLineText*>(page()->getObjects().back().get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTextString(), "a");
    EXPECT_EQ(made->getTextAlignment(), 1u);
    const FOLRect r = made->getPosition();
    // Position and size are compared as one list, so a failure prints all four numbers together.
    EXPECT_EQ(std::vector<float>({r.origin.x, r.origin.y, r.size.width, r.size.height}),
              std::vector<float>({0, 0, 1000, 1000}));
    ASSERT_EQ(view().selection().size(), 1u);
    EXPECT_EQ(undoSteps() - steps, 1);
    typeInto("bc");
    EXPECT_EQ(made->getTextString(), "abc");
    // The run of typing belongs to the new block's step: one undo takes the block away,
    // one redo brings it back with all its text.
    EXPECT_EQ(undoSteps() - steps, 1);
    view().onEditUndo();
    EXPECT_EQ(objects(), fixture);
    view().onEditRedo();
    ASSERT_EQ(objects(), fixture + 1);
    // The pointer from before the undo is used again. The redo has to bring back the same object,
    // not a copy, with the text typed after it was made.
    EXPECT_EQ(made->getTextString(), "abc");
    view().onEditUndo();
    EXPECT_EQ(objects(), fixture);

    // Typing into a selected block: one step for the run, however many keys; a new run
    // starts when the selection is made again.
    clickSelect({block()});
    // Selecting on the page does not fill the box in this test, so setValue hands it the block. It
    // also marks where a new run of typing begins.
    b->setValue(block());
    steps = undoSteps();
    edit->setFocus();
    // The cursor is moved to the end so that the new characters follow "lines" instead of landing
    // before the text.
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "!!");
    EXPECT_EQ(block()->getTextString(), "Two\nlines!!");
    EXPECT_EQ(undoSteps() - steps, 1);
    clickSelect({block()});
    b->setValue(block());
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "?");
    // Two runs give two steps although three keys were typed. The undos below take back "?" first
    // and then both "!" at once.
    EXPECT_EQ(undoSteps() - steps, 2);
    view().onEditUndo();
    EXPECT_EQ(block()->getTextString(), "Two\nlines!!");
    view().onEditUndo();
    EXPECT_EQ(block()->getTextString(), "Two\nlines");
    view().select(nullptr, false);

    // Spaces before the text are trimmed, in the block and the view, and typing goes on at
    // the end.
    view().select(nullptr, false);
    b->setControls(true);
    // The leading spaces must not make a block that starts with blanks. The view is corrected too,
    // and its cursor has to stay at the end, or the "b" typed next would come before the "a".
    typeInto("  a");
    made = dynamic_cast<CPaintMultiLineText*>(page()->getObjects().back().get());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTextString(), "a");
    EXPECT_EQ(edit->toPlainText(), "a");
    typeInto("b ");
    // The space typed after "b" does not reach the block's text either.
    EXPECT_EQ(made->getTextString(), "ab");
    // The number of steps made by the trimmed typing is not fixed here, so undo is repeated until
    // the new block is gone. The second condition ends the loop if the steps run out first.
    while (objects() > fixture && view().canUndoStep())
        view().onEditUndo();
    ASSERT_EQ(objects(), fixture);

    // Emptying a selected block deletes that block only, in one undoable step.
    clickSelect({block(), photo()});
    // Two objects are selected, but the box was given the block, so emptying the view may remove
    // only that one. The photo is then looked up by its address.
    b->setValue(block());
    steps = undoSteps();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(objects(), fixture - 1);
    EXPECT_NE(std::find_if(page()->getObjects().begin(), page()->getObjects().end(),
                           [&](const auto& o) { return o.get() == photo(); }),
              page()->getObjects().end());
    EXPECT_EQ(undoSteps() - steps, 1);
    view().onEditUndo();
    EXPECT_EQ(objects(), fixture);
    // The block returns with its old text, so the emptied text must not have been recorded as an
    // edit of its own.
    EXPECT_EQ(block()->getTextString(), "Two\nlines");

    // After New the next text makes a second block although one was selected.
    clickSelect({block()});
    b->setValue(block());
    // New clears the selection, and that is what sends the next typed text into a new block
    // instead of the old one. Its controls are then enabled again so that the view takes keys.
    click(b->otlNewText());
    EXPECT_TRUE(view().selection().empty());
    b->EnableControls(true);
    typeInto("x");
    EXPECT_EQ(objects(), fixture + 1);
    EXPECT_EQ(block()->getTextString(), "Two\nlines");
    view().onEditUndo();
}

TEST_F(Boxes, TextBlockTable)
{
    auto* b = new NVXMultiLineTextController(m_host.get());
    const std::vector<PanelCase> cases = {
        {"centre alignment: an edit for the block, the photo untouched", {4, 1},
         [&] { block()->setTextAllignment(0); },
         [&] {
             // The box is enabled directly and is not given the block through setValue, so the
             // alignment has to reach the block by way of the selection.
             b->EnableControls(true);
             click(b->alignmentButton(NVXMultiLineTextController::kCentre));
             // Centre is stored as 2. It goes into the block and into the remembered settings for
             // later blocks.
             EXPECT_EQ(block()->getTextAlignment(), 2u);
             EXPECT_EQ(lastBlock().getTextAlignment(), 2u);
         },
         {}, {}, 1},
        {"centre alignment of one block with an empty view is undoable too", {4},
         [&] { block()->setTextAllignment(1); },
         [&] {
             // The same gesture with the controls switched on through setControls and only one
             // block selected. It must still leave exactly one step.
             b->setControls(true);
             click(b->alignmentButton(NVXMultiLineTextController::kCentre));
             EXPECT_EQ(block()->getTextAlignment(), 2u);
         },
         {}, {}, 1},
        {"a size of 300 stepped is 255", {4}, {},
         [&] {
             // Text blocks stop at 255, below the 500 allowed for single lines. The limited value
             // must be the same in the field, the stepper, the block and the remembered settings.
             b->fontSizeStepper()->setValue(300);
             EXPECT_EQ(b->fontSizeField()->text(), "255");
             EXPECT_EQ(b->fontSizeStepper()->value(), 255);
             EXPECT_EQ(block()->getFontSize(), 255.f);
             EXPECT_EQ(lastBlock().getFontSize(), 255.f);
         },
         {}, {}, 1},
        {"a cancelled colour leaves the blocks", {4}, {},
         [&] {
             b->EnableControls(true);
             // The dialog is cancelled, so no step may be recorded, not even one that sets the
             // same colour again.
             cancelColorDialog();
             click(b->otlFillText());
         },
         {}, {}, 0},
        {"an accepted colour", {4}, {},
         [&] {
             b->EnableControls(true);
             answerColorDialog([](FOLMacColorPicker& p) {
                 EXPECT_EQ(p.m_iDefaultColor, 0);  // its Set default is no outline default
                 // The colour goes in through the solid page's update, then Apply closes the
                 // dialog as accepted and the block receives it.
                 p.solidColorUpdate(Qt::red);
                 p.applyButtonclick();
             });
             click(b->otlFillText());
             EXPECT_EQ(block()->getTextColor(), QColor(Qt::red));
         },
         {}, {}, 1},
    };
    for (const PanelCase& c : cases)
        run(c);
}


// Each box as the gallery palette's host shows it, written to grabs/ for looking at.
TEST_F(Boxes, TheGalleryPanelsPlacesHoldTheBoxes)
{
    // The gallery controller is shared by the whole program, so boxes may already be in place when
    // this starts. That is another reason why installing twice must not add a second set.
    FOLGalleryController& gallery = *FOLGalleryController::sharedGalleryController();
    FOLInstallGalleryBoxes(gallery);
    FOLInstallGalleryBoxes(gallery);  // a second call keeps the boxes in place
    // One child per place after two calls shows that the second call neither added a box nor
    // removed the first.
    const auto shapes = gallery.otlShapesBox()->findChildren<FOLShapesBoxController*>();
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(gallery.otlColorBox()->findChildren<FOLColorBalanceBoxController*>().size(), 1);
    EXPECT_EQ(gallery.otlTextBox()->findChildren<FOLDlgText*>().size(), 1);
    EXPECT_EQ(gallery.otlMultiLineTextBox()->findChildren<NVXMultiLineTextController*>().size(), 1);
    // The panel's calls reach the box in its place: the rectangle's outline thickness shows.
    rect()->setProperty(PROP_OUTER_OUTLINE_SIZE, 12);
    // The value is given to the palette's place and not to the box. The box showing 12 proves that
    // the place passes the call on.
    gallery.otlShapesBox()->setValue(rect());
    EXPECT_EQ(shapes.front()->valueChannel(FOLShapesBoxController::kOutlineThickness)->field()->text(), "12");
}

TEST_F(Boxes, GrabbedBoxes)
{
    struct Box {
        const char* name;
        // Each entry builds a different class but returns it as FOLEffectPanel, so one loop can
        // treat all the boxes alike.
        std::function<FOLEffectPanel*(QWidget*)> make;
    };
    const Box boxes[] = {
        {"shapes-box", [](QWidget* h) { return new FOLShapesBoxController(h); }},
        {"colour-balance-box", [](QWidget* h) { return new FOLColorBalanceBoxController(h); }},
        {"text-box", [](QWidget* h) { return new FOLDlgText(h); }},
        {"text-block-box", [](QWidget* h) { return new NVXMultiLineTextController(h); }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        // The host is made anew in each round and deletes its panel at the end of it, so no box
        // appears in another's picture.
        QWidget host;
        // A fixed width gives each picture the same layout from run to run; the height is left to
        // the box.
        host.setFixedWidth(300);
        FOLEffectPanel* panel = b.make(&host);
        panel->enableControls(true);
        const QImage image = grab(&host, QString::fromLatin1(b.name));
        ASSERT_FALSE(image.isNull());
        // The palette's grey shows beside the controls.
        const QPoint corner = panel->geometry().bottomRight() - QPoint(2, 2);
        // The grey goes through rgb() to cut it to 8 bits per channel, like a pixel of the image.
        // QColor keeps 16 bits, so 0.74 compared directly would differ from the same grey read
        // back from a picture.
        EXPECT_EQ(QColor(image.pixel(corner)), QColor(QColor::fromRgbF(0.74f, 0.74f, 0.74f).rgb()));
    }
}

} // namespace
