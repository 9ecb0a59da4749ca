#pragma once
// A page of the demo album open in a page window with the effects box of the album
// designer, holding a small page of its own: a rectangle, a photo with an alpha mask, a
// line, a single-line text and a text block. Selections are made by clicks on the canvas,
// the panels are driven by gestures, and each case can read what every object holds, the
// undo steps added and what undo gives back.
#include "CPaintObj.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLMainWindows.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CPaintLine;
class CPaintMultiLineText;
class CPaintPhoto;
class CPaintShape;
class CPaintText;
class FOLDrawView;
class FOLEffectsBoxController;
class FOLMacColorPicker;
class TECustomSlider;
class TextField;
class QAbstractButton;
class QWidget;

// What one object holds: every effect value, its colours (while their record exists),
// flips, rotation, lock and geometry.
struct FOLObjectState {
    std::map<int, int> values;
    std::map<int, QRgb> colors;
    std::map<std::string, bool> flags;
    std::vector<float> geometry;
    // The fill, and the text with its font, size, alignment and colour, as text.
    std::string fillAndText;

    static FOLObjectState of(const CPaintObj& object);
    bool operator==(const FOLObjectState& other) const = default;
};
// The fields in which two states differ, named ("9730: 0 -> 12"); empty when equal.
std::string FOLStateDifference(const FOLObjectState& before, const FOLObjectState& after);

// One case of a panel's table: the fixture objects selected (by index: 0 rectangle,
// 1 photo, 2 line, 3 text, 4 text block), what is set up before the selection, the
// gesture, the values and colours every selected object must hold afterwards (all its other
// values unchanged, the other objects untouched), and the undo steps it adds. Undo must
// then give every object back field by field.
struct PanelCase {
    std::string name;
    std::vector<int> select;
    std::function<void()> prepare;
    std::function<void()> gesture;
    std::map<int, int> values;
    std::map<int, QColor> colors;
    int steps = 0;
    std::map<std::string, bool> flags = {};
    // Values of single objects (by fixture index) where kinds take different properties.
    std::map<int, std::map<int, int>> objectValues = {};
    // Further checks of the objects after the gesture (fills, texts), before undo.
    std::function<void()> check = {};
};

class PanelHarness : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    FOLDocument* page() const { return m_page; }
    FOLDrawView& view() const;
    FOLEffectsBoxController& box() const;
    const std::filesystem::path& applicationFolder() const { return m_app; }

    // The fixture's objects, in drawing order.
    CPaintShape* rect() const;
    CPaintPhoto* photo() const;
    CPaintLine* line() const;
    CPaintText* text() const;
    CPaintMultiLineText* block() const;
    std::vector<CPaintObj*> all() const;

    // Clicks on each object's centre with the select tool, Shift for all but the first.
    void clickSelect(const std::vector<CPaintObj*>& objects);

    // Gestures.
    // Where the knob of the slider is now.
    static QPoint knobCentre(TECustomSlider* slider);
    // Presses the knob, moves the slider to the value and releases it (the end of a drag).
    static void dragSlider(TECustomSlider* slider, int sliderValue);
    // A right-click on the knob (back to the neutral position).
    static void rightClickKnob(TECustomSlider* slider);
    // Types a number into the field and confirms it with Return.
    static void type(TextField* field, const QString& text);
    static void click(QAbstractButton* button);
    // The next fill dialog shown is answered by `answer` from inside its modal loop.
    static void answerColorDialog(std::function<void(FOLMacColorPicker&)> answer);
    // Answers with a colour and Apply, or with Cancel.
    static void acceptColor(const QColor& color);
    static void cancelColorDialog();

    // The state of every fixture object, and the undo steps recorded on the page.
    std::vector<FOLObjectState> states() const;
    int undoSteps() const;
    // Undoes n steps and checks that every fixture object holds what `before` recorded.
    void undoAndExpect(int n, const std::vector<FOLObjectState>& before);

    // Runs one case (SCOPED_TRACE'd by its name).
    void run(const PanelCase& c);

    // Writes a picture of the widget to "<name>.png" beside the tests' sources' build
    // folder (for looking at) and answers the image.
    QImage grab(QWidget* widget, const QString& name) const;

    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> m_controller;
    std::unique_ptr<FOLMainWindows> m_windows;
    std::vector<std::shared_ptr<CPaintObj>> m_objects;
    FOLObjectList m_demoObjects;  // the demo page's own objects
    FOLDocument* m_page = nullptr;
};
