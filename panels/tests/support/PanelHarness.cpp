/*
 * Starts the application on a temporary copy of its folder for each case, puts five known objects
 * on the demo album's page and drives them with simulated mouse and key events. Results are judged
 * from FOLObjectState snapshots and from the number of undo steps a gesture adds. SetUp has to
 * succeed before the accessors are used, because they index m_objects and reach the view through
 * the page's window. run joins the parts: clone, prepare, select, gesture, compare, undo, restore.
 * The hooks set on the application classes are static, so TearDown empties them again for the next
 * case.
 */
#include "PanelHarness.h"

#include "CFillPattern.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CDrawTool.h"
#include "CUndoManager.h"
#include "FOLApplicationFolder.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLEffectsBoxController.h"
#include "FOLMacColorPicker.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLSteppedFields.h"
#include "FOLStringTable.h"
#include "PaintPropertyId.h"
#include "TECustomSlider.h"
#include "WindowTestApplication.h"
#include "support/AppTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <sstream>

namespace {

// Every int value of the effect records.
const PaintPropertyId kValueIds[] = {
    PROP_ALPHA_SOFTNESS,        PROP_ALPHA_FEATHER,         PROP_ALPHA_OPACITY,        PROP_BLUR_SHARP_AMOUNT,
    PROP_COLOR_RED,             PROP_COLOR_GREEN,           PROP_COLOR_BLUE,           PROP_COLOR_BRIGHTNESS,
    PROP_COLOR_CONTRAST,        PROP_COLOR_GAMMA,           PROP_COLOR_GRAYSCALE,      PROP_INNER_OUTLINE_SIZE,
    PROP_ROTATION_ANGLE,        PROP_SHADOW_DEPTH,          PROP_SHADOW_SOFTNESS,      PROP_SHADOW_OPACITY,
    PROP_SHADOW_DIRECTION,      PROP_INNER_OUTLINE_OPACITY, PROP_OUTER_OUTLINE_OPACITY, PROP_CENTER_OUTLINE_OPACITY,
    PROP_OUTER_OUTLINE_SIZE,    PROP_CENTER_OUTLINE_SIZE,   PROP_INNER_GLOW_SIZE,      PROP_INNER_GLOW_SPREAD,
    PROP_INNER_GLOW_OPACITY,    PROP_OUTER_GLOW_SIZE,       PROP_OUTER_GLOW_SPREAD,    PROP_OUTER_GLOW_OPACITY,
    PROP_SKEW_DELTA_X,          PROP_SKEW_DELTA_Y,          PROP_LINE_SIZE,            PROP_LINE_OPACITY,
};

// Writes the fill type first, so two patterns of different types differ even if their colours
// agree. Colours are in #AARRGGBB form, which makes a change of alpha alone visible: opaque red
// ends in "#ffff0000". A null pattern has words of its own.
std::string describeFill(const CFillPattern* pattern)
{
    std::ostringstream out;
    if (!pattern)
        return "no fill";
    out << "fill " << pattern->fillType();
    if (auto* solid = dynamic_cast<const CSolidFillPattern*>(pattern))
        out << " " << solid->m_clSolidColor.name(QColor::HexArgb).toStdString();
    if (auto* gradient = dynamic_cast<const CGradientFillPattern*>(pattern))
        out << " " << gradient->m_nscGradient1.name(QColor::HexArgb).toStdString() << " "
            << gradient->m_nscGradient2.name(QColor::HexArgb).toStdString() << " mode " << gradient->m_iFillMode;
    if (auto* texture = dynamic_cast<const CTextureFillPattern*>(pattern))
        out << " " << texture->m_strTextureFileName;
    return out.str();
}

// An object that matches none of the casts gives an empty string, which still compares equal
// between two snapshots.
std::string describeFillAndText(const CPaintObj& o)
{
    std::ostringstream out;
    if (auto* shape = dynamic_cast<const CPaintShape*>(&o))
        out << describeFill(shape->getFillPattern());
    if (auto* line = dynamic_cast<const CPaintLine*>(&o))
        out << describeFill(line->getFillPattern());
    // value_or keeps an absent text apart from an empty one in the snapshot.
    if (auto* text = dynamic_cast<const CPaintText*>(&o))
        out << describeFill(text->getFillPattern()) << "; text " << text->getTextString().value_or("(none)") << "; "
            << text->getFontName() << " " << text->getFontStyle() << " " << text->getFontSize();
    if (auto* block = dynamic_cast<const CPaintMultiLineText*>(&o))
        out << "text " << block->getTextString() << "; " << block->getFontName() << " " << block->getFontStyle() << " "
            << block->getFontSize() << " align " << block->m_iTextAllignMent << " "
            << block->getTextColor().name(QColor::HexArgb).toStdString();
    return out.str();
}

// The red part covers the top left quarter, 60 by 40 pixels of a 120 by 80 picture, so a flipped
// or turned photo can be told from an upright one.
QImage picture(int w, int h, const QColor& fill)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(fill);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);  // a marked corner
    return image;
}


} // namespace

// Values and flags get the same keys for every object, whether or not an effect record exists;
// FOLStateDifference relies on that. Colours are the exception: their keys come and go with the
// records, so a record that appears or vanishes also changes the colour map.
FOLObjectState FOLObjectState::of(const CPaintObj& o)
{
    FOLObjectState s;
    for (PaintPropertyId id : kValueIds)
        s.values[id] = o.getIntPropertyValue(id);
    // A colour is the object's own only while its record exists.
    if (o.shadowData())
        s.colors[PROP_SHADOW_COLOR] = o.getColorPropertyValue(PROP_SHADOW_COLOR).rgba();
    if (o.glowData()) {
        s.colors[PROP_INNER_GLOW_COLOR] = o.getColorPropertyValue(PROP_INNER_GLOW_COLOR).rgba();
        s.colors[PROP_OUTER_GLOW_COLOR] = o.getColorPropertyValue(PROP_OUTER_GLOW_COLOR).rgba();
    }
    if (o.innerOutlineData())
        s.colors[PROP_INNER_OUTLINE_COLOR] = o.getColorPropertyValue(PROP_INNER_OUTLINE_COLOR).rgba();
    if (o.outerOutlineData())
        s.colors[PROP_OUTER_OUTLINE_COLOR] = o.getColorPropertyValue(PROP_OUTER_OUTLINE_COLOR).rgba();
    if (o.centerOutlineData())
        s.colors[PROP_CENTER_OUTLINE_COLOR] = o.getColorPropertyValue(PROP_CENTER_OUTLINE_COLOR).rgba();
    // The record flags tell an object without a record from one whose record merely holds the same
    // values.
    s.flags = {{"flipH", o.m_iFlipH},           {"flipV", o.m_iFlipV},
               {"rotation", o.m_bRotation},     {"shadowRecord", bool(o.shadowData())},
               {"glowRecord", bool(o.glowData())}, {"rotationRecord", bool(o.rotationData())},
               {"lock", o.m_bLock}};
    // Eight numbers in a fixed order: x, y, width and height of the position, then the same of the
    // base rectangle.
    for (const FOLRect& r : {o.getPosition(), o.getBaseRect()})
        s.geometry.insert(s.geometry.end(), {r.origin.x, r.origin.y, r.size.width, r.size.height});
    s.fillAndText = describeFillAndText(o);
    return s;
}

// Gives an empty string when nothing differs, and otherwise entries such as "lock: 0 -> 1; ".
// Every key of a's values and flags must exist in b, since at() throws for a missing one;
// snapshots made by of() meet this. Colours and geometry are only reported as different, without
// their numbers.
std::string FOLStateDifference(const FOLObjectState& a, const FOLObjectState& b)
{
    std::ostringstream out;
    for (const auto& [id, v] : a.values)
        if (b.values.at(id) != v)
            out << id << ": " << v << " -> " << b.values.at(id) << "; ";
    if (a.colors != b.colors)
        out << "colours differ; ";
    for (const auto& [name, v] : a.flags)
        if (b.flags.at(name) != v)
            out << name << ": " << v << " -> " << b.flags.at(name) << "; ";
    if (a.geometry != b.geometry)
        out << "geometry differs; ";
    if (a.fillAndText != b.fillAndText)
        out << a.fillAndText << " -> " << b.fillAndText << "; ";
    return out.str();
}

void PanelHarness::SetUpTestSuite()
{
    // No session bus: other test programs on the shared bus post "terminateFOL", which would
    // end this controller's album in the middle of a case.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/folianto-panels-test-bus");
    WindowTestApplication();
}

// m_controller and m_windows are made before the first ASSERT. GoogleTest runs TearDown even after
// a fatal failure here, and TearDown uses the controller without a check.
void PanelHarness::SetUp()
{
    m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
    // Cases write and delete files in this folder, so each works on its own copy.
    AppTestSupport::copyApplicationFolder(m_app);
    FOLSetApplicationFolder(m_app);
    FOLStringTable::resetShared();
    // Alerts are answered at once with index 0, so no modal box can hold up a case waiting for a
    // click.
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    // Must be in place before openAlbumFile below needs a window for the page. view() casts that
    // window to FOLDrawWindowController without a check, so the factory may not return another
    // type.
    FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
        return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
    });
    FOLController::Options options;
    options.applicationFolder = m_app;
    options.profileFolder = m_app / "profile";
    options.checkScreen = false;
    options.singleInstance = false;
    m_controller = std::make_unique<FOLController>(options);
    // Set before FOLMainWindows is constructed on the next line, so the effects box, which box()
    // and TearDown dereference, can be installed with the windows.
    FOLMainWindows::setPanelInstaller([](FOLMainWindows& w) { FOLEffectsBoxController::install(w); });
    m_windows = std::make_unique<FOLMainWindows>(*m_controller);
    m_controller->setWindows(m_windows.get());
    ASSERT_EQ(m_controller->start(), FOLController::StartResult::Running);
    const QString album = QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string());
    ASSERT_TRUE(m_controller->openAlbumFile(album));
    m_page = m_controller->getActiveDoc();
    ASSERT_TRUE(page());

    // The page of the cases: five objects of every kind, apart from each other.
    const std::filesystem::path pictures = m_app / "Fixture";
    std::filesystem::create_directories(pictures);
    const QString photoFile = QString::fromStdString((pictures / "photo.png").string());
    const QString maskFile = QString::fromStdString((pictures / "mask.png").string());
    picture(120, 80, Qt::darkGreen).save(photoFile);
    QImage mask(60, 40, QImage::Format_RGB888);
    mask.fill(Qt::white);
    // The temporary painter ends with this statement, so the mask is no longer being painted on
    // when it is saved. Black covers the left 20 of 60 columns, which makes the mask lopsided.
    QPainter(&mask).fillRect(0, 0, 20, 40, Qt::black);
    mask.save(maskFile);

    // The rectangles must not overlap, because clickSelect picks an object by its centre. The
    // upper row spans x -300 to -140, -60 to 60 and 150 to 270, and ends at y -100; the lower row
    // starts at y 50 with -300 to -100 and 0 to 220.
    auto shape = std::make_shared<CPaintShape>(FOLMakeRect(-300, -200, 160, 100), false);
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-60, -200, 120, 80));
    photo->setPhotoFileName(photoFile.toStdString());
    photo->setProperty(PROP_ALPHA_MASK_FILE, maskFile.toStdString());
    auto line = std::make_shared<CPaintLine>(FOLMakeRect(150, -200, 120, 100));
    auto text = std::make_shared<CPaintText>(FOLMakeRect(-300, 50, 200, 80));
    text->setTextString("Folianto");
    auto block = std::make_shared<CPaintMultiLineText>(FOLMakeRect(0, 50, 220, 120));
    block->setTextString("Two\nlines");
    // This order is a contract: rect() to block() cast by index, and the select lists of the cases
    // use the same numbers.
    m_objects = {shape, photo, line, text, block};
    // Taken before the next line replaces the page's list, so the demo objects remain held until
    // TearDown.
    m_demoObjects = page()->getObjects();
    page()->getObjects() = FOLObjectList(m_objects.begin(), m_objects.end());

    QWidget* window = m_controller->documentController().windowOf(page());
    ASSERT_TRUE(window);
    window->resize(1000, 760);
    view().onActivateView(true);
    // Fitting the page into the window brings the objects into view, where clicks can reach them.
    view().doZoomFitToScreen();
    view().select(nullptr, false);
    // The tool is static and may be left over from an earlier case; with another one the clicks
    // might draw instead of select.
    CDrawTool::setDrawShape(kShapeSelect);
    QCoreApplication::processEvents();
}

// Order matters. The effects box lets go of its object while the page still exists, the controller
// forgets the windows before they are destroyed, and the controller goes last because
// FOLMainWindows was built on a reference to it.
void PanelHarness::TearDown()
{
    m_objects.clear();
    m_demoObjects.clear();
    box().deselect();
    m_controller->setWindows(nullptr);
    m_windows.reset();
    m_controller.reset();
    m_page = nullptr;
    FOLMainWindows::setPanelInstaller({});
    FOLController::setPageWindowFactory({});
    FOLMac_Edtr_Alert::setAnswerer({});
}

// Needs an open page with a window; neither pointer is checked.
FOLDrawView& PanelHarness::view() const
{
    auto* w = static_cast<FOLDrawWindowController*>(m_controller->documentController().windowOf(page()));
    return *w->drawView();
}

FOLEffectsBoxController& PanelHarness::box() const { return *FOLEffectsBoxController::sharedEffectsBoxController(); }

// The static casts are right only as long as m_objects keeps the order given in SetUp.
CPaintShape* PanelHarness::rect() const { return static_cast<CPaintShape*>(m_objects[0].get()); }
CPaintPhoto* PanelHarness::photo() const { return static_cast<CPaintPhoto*>(m_objects[1].get()); }
CPaintLine* PanelHarness::line() const { return static_cast<CPaintLine*>(m_objects[2].get()); }
CPaintText* PanelHarness::text() const { return static_cast<CPaintText*>(m_objects[3].get()); }
CPaintMultiLineText* PanelHarness::block() const { return static_cast<CPaintMultiLineText*>(m_objects[4].get()); }

std::vector<CPaintObj*> PanelHarness::all() const
{
    std::vector<CPaintObj*> out;
    for (const auto& o : m_objects)
        out.push_back(o.get());
    return out;
}

// The first click has no modifier and replaces the selection; the later ones hold Shift and add to
// it. An empty list clicks nothing, so it passes only if nothing was selected before.
void PanelHarness::clickSelect(const std::vector<CPaintObj*>& objects)
{
    // The page is the current one, as its window's activation makes it.
    view().onActivateView(true);
    ASSERT_EQ(m_controller->getActiveDoc(), page());
    bool first = true;
    for (CPaintObj* object : objects) {
        const FOLRect r = object->getPosition();
        const QPointF centre(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
        // Page coordinates become widget pixels here. The shape at (-300, -200), sized 160 by 100,
        // is clicked at page point (-220, -150).
        const QPoint at = view().pageTransform().map(centre).toPoint();
        const Qt::KeyboardModifiers m = first ? Qt::NoModifier : Qt::ShiftModifier;
        QTest::mousePress(&view(), Qt::LeftButton, m, at);
        QTest::mouseRelease(&view(), Qt::LeftButton, m, at);
        first = false;
    }
    // The order counts as well as the members. A fatal failure returns from this helper only; the
    // calling case goes on.
    ASSERT_EQ(view().selection(), objects) << "the clicks did not select the objects in order";
}

// QSlider's own initStyleOption is protected, so the option is filled by hand. The style computes
// the handle from these fields, and a missing one would move the point off the knob.
QPoint PanelHarness::knobCentre(TECustomSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// The value is set between press and release, so listeners see it change while the slider is held.
// knobCentre is asked again for the release because the knob has moved by then.
void PanelHarness::dragSlider(TECustomSlider* slider, int sliderValue)
{
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, knobCentre(slider));
    slider->setValue(sliderValue);  // the knob follows the pointer
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, knobCentre(slider));
}

void PanelHarness::rightClickKnob(TECustomSlider* slider)
{
    QTest::mousePress(slider, Qt::RightButton, Qt::NoModifier, knobCentre(slider));
    QTest::mouseRelease(slider, Qt::RightButton, Qt::NoModifier, knobCentre(slider));
}

// The old text is selected and deleted first, so the new text replaces it; Return then commits the
// entry. An empty text commits an empty field.
void PanelHarness::type(TextField* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void PanelHarness::click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Call this before the gesture that opens the dialog, since the modal loop blocks the caller. If
// no colour dialog appears, the timer keeps polling and would answer a later one.
void PanelHarness::answerColorDialog(std::function<void(FOLMacColorPicker&)> answer)
{
    // Polled until the dialog runs its modal loop.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* picker = qobject_cast<FOLMacColorPicker*>(QApplication::activeModalWidget());
        if (!picker)
            return;
        // Stopped before answering, so events handled during the answer cannot trigger a second
        // one. deleteLater is needed because the running lambda belongs to this timer's
        // connection.
        timer->stop();
        timer->deleteLater();
        answer(*picker);
    });
    timer->start(0);
}

void PanelHarness::acceptColor(const QColor& color)
{
    answerColorDialog([color](FOLMacColorPicker& picker) {
        picker.solidColorUpdate(color);
        picker.applyButtonclick();
    });
}

void PanelHarness::cancelColorDialog()
{
    answerColorDialog([](FOLMacColorPicker& picker) { picker.cancelButtonClick(); });
}

std::vector<FOLObjectState> PanelHarness::states() const
{
    std::vector<FOLObjectState> out;
    for (const auto& o : m_objects)
        out.push_back(FOLObjectState::of(*o));
    return out;
}

// Asks whether 1, 2, 3 steps can be undone until the answer is no: with three on the stack, the
// fourth question ends the loop and 3 is returned. Without an undo manager it is 0. Earlier edits
// count too, so callers compare two readings.
int PanelHarness::undoSteps() const
{
    int n = 0;
    while (gUndoManager && gUndoManager->CanUndo(page(), n + 1))
        ++n;
    return n;
}

// With n of 0 it only compares. A step that cannot be undone ends the helper before the
// comparison.
void PanelHarness::undoAndExpect(int n, const std::vector<FOLObjectState>& before)
{
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(view().canUndoStep()) << "undo step " << i;
        view().onEditUndo();
    }
    const std::vector<FOLObjectState> now = states();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(now[i] == before[i]) << "object " << i << ": " << FOLStateDifference(before[i], now[i]);
}

QImage PanelHarness::grab(QWidget* widget, const QString& name) const
{
    // Shown, so that its layout follows the pages and panels it shows now.
    const bool hidden = !widget->isVisible();
    widget->show();
    QCoreApplication::processEvents();
    // This resizes the widget to its size hint, so a size set by the caller is not kept in the
    // picture.
    widget->adjustSize();
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    if (hidden)
        widget->hide();
    QDir().mkpath(QStringLiteral("grabs"));
    image.save(QStringLiteral("grabs/%1.png").arg(name));
    return image;
}

void PanelHarness::run(const PanelCase& c)
{
    SCOPED_TRACE(c.name);
    view().select(nullptr, false);
    // Each case starts from the fixture as it was: what it prepares goes afterwards.
    std::vector<std::unique_ptr<CPaintObj>> pristine;
    // Cloned before prepare runs, so the copies hold the state to return to at the end.
    for (const auto& o : m_objects)
        pristine.push_back(o->Clone1());
    if (c.prepare)
        c.prepare();
    std::vector<CPaintObj*> chosen;
    for (int i : c.select)
        chosen.push_back(m_objects[size_t(i)].get());
    clickSelect(chosen);
    // Taken after prepare and the clicks, so neither counts as an effect of the gesture.
    const std::vector<FOLObjectState> before = states();
    const int steps = undoSteps();
    c.gesture();
    QCoreApplication::processEvents();
    EXPECT_EQ(undoSteps() - steps, c.steps);
    const std::vector<FOLObjectState> after = states();
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const bool selected = std::find(c.select.begin(), c.select.end(), int(i)) != c.select.end();
        FOLObjectState expected = before[i];
        if (selected) {
            // Values for one object are written after the shared ones and win. If the case gives a
            // value of 50 to all and 80 to object 3, object 3 must show 80 and the other selected
            // objects 50.
            for (const auto& [id, v] : c.values)
                expected.values[id] = v;
            if (c.objectValues.count(int(i)))
                for (const auto& [id, v] : c.objectValues.at(int(i)))
                    expected.values[id] = v;
            // A missing colour is read as 0, which QColor turns into opaque black; this
            // constructor ignores alpha.
            for (const auto& [id, colour] : c.colors)
                EXPECT_EQ(QColor(after[i].colors.count(id) ? after[i].colors.at(id) : 0), colour)
                    << "object " << i << " colour " << id;
            for (const auto& [name, v] : c.flags)
                EXPECT_EQ(after[i].flags.at(name), v) << "object " << i << " " << name;
        }
        // Only the values of the case change.
        for (const auto& [id, v] : expected.values)
            EXPECT_EQ(after[i].values.at(id), v) << "object " << i << " value " << id;
        // Unselected objects are compared whole. For selected ones, colours and flags are checked
        // only where the case lists them, and geometry, fill and text are left to its own check.
        if (!selected)
            EXPECT_TRUE(after[i] == before[i]) << "object " << i << ": " << FOLStateDifference(before[i], after[i]);
    }
    if (c.check)
        c.check();
    // Runs after the case's check, which still needs to see the result of the gesture.
    undoAndExpect(c.steps, before);
    view().select(nullptr, false);
    // Undo reaches back only to the state after prepare; this removes what prepare did. The data
    // is copied into the existing objects, so the pointers held by the page and by m_objects stay
    // valid.
    for (size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->retrieveData1(*pristine[i]);
}
