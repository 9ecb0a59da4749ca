// The gallery palette's shapes and text-block buttons with their boxes in place: the shape
// tool comes back from the last one chosen, and a text block is typed into at once.
#include "CCanvasData.h"
#include "CDrawTool.h"
#include "CFillPattern.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "FOLController.h"
#include "FOLDlgText.h"
#include "FOLDrawView.h"
#include "FOLGalleryBoxes.h"
#include "FOLGalleryController.h"
#include "FOLMacColorPicker.h"
#include "FOLMainWindows.h"
#include "FOLPanelBase.h"
#include "FOLSmallControls.h"
#include "FOLShapesBoxController.h"
#include "FOLToolbarController.h"
#include "FOLuBitmapButton.h"
#include "NVXMultiLineTextController.h"
#include "support/PanelHarness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

using G = FOLGalleryController;

// Shared ground for the tests below, which press palette buttons through pressBtmParentButton and
// then read the result from the gallery, its boxes, the page and the undo count. The gallery and
// the main controller are shared instances, so what a test leaves in them can reach the next one.
// That is why the tests set the button states and leftover texts they depend on before pressing.
class GalleryTools : public PanelHarness {
protected:
    G& gallery()
    {
        G& g = *G::sharedGalleryController();
        // Runs on every gallery() call, so also each time shapesBox() is used in the middle of a
        // test.
        FOLInstallGalleryBoxes(g);
        return g;
    }
    // Going through gallery() puts the boxes in place before the lookup, whose result is
    // dereferenced at once.
    FOLShapesBoxController& shapesBox() { return *gallery().otlShapesBox()->findChild<FOLShapesBoxController*>(); }
    FOLController& controller() { return *FOLController::sharedController(); }
};

TEST_F(GalleryTools, ShapesButtonTakesTheLastShapeTool)
{
    // One stored preference and the tool it should bring back. The tool pointer is null in the
    // rows without a tool and is used only after those rows have left the loop.
    struct Case {
        int selectedShape;
        int drawShape;  // -1: no tool chosen
        FOLuBitmapButton* (FOLShapesBoxController::*tool)() const;
    };
    // Preferences 1 to 4 each name a tool; 5 and 0 lie just outside that range and must leave the
    // tool alone.
    const Case cases[] = {
        {1, kShapeRect, &FOLShapesBoxController::otlRectButton},
        {2, kShapeRoundRect, &FOLShapesBoxController::otlRoundRect},
        {3, kShapeEllipse, &FOLShapesBoxController::otlCircleButton},
        {4, kShapeLine, &FOLShapesBoxController::otlLineButton},
        {5, -1, nullptr},
        {0, -1, nullptr},
    };
    G& g = gallery();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedShape);
        controller().writeProfileInt("Preferences", "SelectedShape", c.selectedShape);
        // Starting from select means a shape seen after the press can only come from the press,
        // and for 5 and 0 an unchanged value shows that no tool was chosen.
        CDrawTool::setDrawShape(kShapeSelect);
        // The arrow starts pressed, so that finding it released later proves the new tool took its
        // place.
        shapesBox().otlArrow()->setState(1);
        g.button(G::kShapes)->setEnabled(true);
        // The two buttons start in the opposite of the expected states, so the press has to switch
        // both.
        g.button(G::kShapes)->setState(0);
        g.button(G::kPhotos)->setState(1);
        clickSelect({rect()});
        g.pressBtmParentButton(G::kShapes);
        EXPECT_EQ(g.shownChild(), G::kShapesBox);
        EXPECT_EQ(g.button(G::kShapes)->state(), 1);
        EXPECT_EQ(g.button(G::kPhotos)->state(), 0);
        if (c.drawShape < 0) {
            EXPECT_EQ(CDrawTool::c_drawShape(), kShapeSelect);
            // No tool: the button is not touched again.
            g.button(G::kShapes)->setEnabled(false);
            // The handler is called directly, so the disabled button does not stop it; the button
            // staying disabled shows that the handler did not enable it.
            g.pressBtmParentButton(G::kShapes);
            EXPECT_FALSE(g.button(G::kShapes)->isEnabled());
            continue;
        }
        EXPECT_EQ(CDrawTool::c_drawShape(), c.drawShape);
        EXPECT_TRUE(g.button(G::kShapes)->isEnabled());
        EXPECT_EQ((shapesBox().*c.tool)()->state(), 1);
        EXPECT_EQ(shapesBox().otlArrow()->state(), 0);
        // The fallback of -1 matches no row, so a lost preference would show up as well as a
        // changed one.
        EXPECT_EQ(controller().getProfileInt("Preferences", "SelectedShape", -1), c.selectedShape);
    }
    // The draw shape is set on the class and not on an object of this test, so it is put back to
    // select for whatever runs next.
    CDrawTool::setDrawShape(kShapeSelect);
}

TEST_F(GalleryTools, TextBlockButtonGivesTheTextTheKeyboard)
{
    G& g = gallery();
    // A hidden widget cannot hold the keyboard focus, so the gallery has to be visible before
    // focusWidget() is checked.
    g.show();
    auto* box = g.otlMultiLineTextBox()->findChild<NVXMultiLineTextController*>();
    ASSERT_TRUE(box);
    QPlainTextEdit* text = box->otlMultiLineTextView();
    // Nothing selected: a new block starts from an empty text.
    view().select(nullptr, false);
    text->setPlainText(QStringLiteral("left over"));
    g.button(G::kMultiLineText)->setEnabled(true);
    g.pressBtmParentButton(G::kMultiLineText);
    EXPECT_EQ(g.shownChild(), G::kMultiLineTextBox);
    EXPECT_EQ(g.button(G::kMultiLineText)->state(), 1);
    EXPECT_TRUE(text->toPlainText().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_TRUE(text->isEnabled());
    // Objects selected: the selection goes, whatever the box showed stays to be typed over.
    view().select(rect(), false);
    // The second argument decides whether the object joins the selection: false starts afresh with
    // the rectangle, true adds the photo and the block, which makes three.
    view().select(photo(), true);
    view().select(block(), true);
    ASSERT_EQ(view().selection().size(), 3u);
    g.pressBtmParentButton(G::kMultiLineText);
    EXPECT_TRUE(view().selection().empty());
    EXPECT_EQ(QApplication::focusWidget(), text);
    g.hide();
}

TEST_F(GalleryTools, TextButtonPlacesANewTextUnlessATextIsSelectedFirst)
{
    G& g = gallery();
    auto* box = g.otlTextBox()->findChild<FOLDlgText*>();
    ASSERT_TRUE(box);
    // The order within selection matters, since the first object selected decides: a rectangle
    // then a text adds a new text, the same two the other way round add none.
    struct Case {
        const char* name;
        std::vector<CPaintObj*> selection;
        bool added;
    };
    const Case cases[] = {
        {"nothing selected", {}, true},
        {"a shape, then a text", {rect(), text()}, true},
        {"a text, then a shape", {text(), rect()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().select(nullptr, false);
        for (CPaintObj* o : c.selection)
            view().select(o, true);
        box->otlEditText()->setText(QStringLiteral("left over"));
        // Both counts are taken before the press, so each row measures only its own change: one
        // object and one undo step more, or none.
        const size_t count = page()->getObjects().size();
        const int steps = undoSteps();
        g.button(G::kText)->setEnabled(true);
        g.pressBtmParentButton(G::kText);
        EXPECT_EQ(g.shownChild(), G::kTextBox);
        EXPECT_EQ(g.button(G::kText)->state(), 1);
        // This stops the test on a mismatch, because back() below is the new text only if exactly
        // one object was added.
        ASSERT_EQ(page()->getObjects().size(), count + (c.added ? 1 : 0));
        EXPECT_EQ(undoSteps(), steps + (c.added ? 1 : 0));
        if (!c.added)
            continue;
        // The new text is empty, selected, and one undo takes it off the page again.
        auto* added = dynamic_cast<CPaintText*>(page()->getObjects().back().get());
        ASSERT_TRUE(added);
        // A text without any string and a text with an empty one both count as empty here.
        EXPECT_EQ(added->getTextString().value_or(std::string()), "");
        EXPECT_EQ(view().selection(), std::vector<CPaintObj*>{added});
        EXPECT_TRUE(box->otlEditText()->text().isEmpty());
        view().onEditUndo();
        EXPECT_EQ(page()->getObjects().size(), count);
    }
}

TEST_F(GalleryTools, TemplateFlipFollowsAddAndTheBackground)
{
    // Records each call in order, so the test can check how many times the panel was told as well
    // as what it was told.
    struct Flip : FOLTemplatePanelRole {
        std::vector<bool> calls;
        void setFlipTemplatesEnabled(bool enabled) override { calls.push_back(enabled); }
    } flip;
    m_windows->roles().setTemplatePanel(&flip);
    G& g = gallery();
    // A textured background is removed: nothing is left to mirror from the gallery's side.
    page()->getCanvasData()->setPatternTypeForFill(2);
    g.pressBtmParentButton(G::kRemoveTexture);
    // A plain background: nothing removed, nothing told.
    g.pressBtmParentButton(G::kRemoveTexture);
    g.pressBtmParentButton(G::kAdd);
    // Three presses give two calls: false from the first removal, none from the second, true from
    // the add. A report from the second removal would make the list three long.
    EXPECT_EQ(flip.calls, (std::vector<bool>{false, true}));
    // The role holds a pointer to a local object, so it is cleared before that object goes out of
    // scope.
    m_windows->roles().setTemplatePanel(nullptr);
}

TEST_F(GalleryTools, ToolbarKeepsOnlyZoomingWhileCropping)
{
    using T = FOLToolbarController;
    FOLToolbarController toolbar;
    // Everything is enabled first, so a button found disabled afterwards was disabled by crop
    // mode.
    toolbar.enableControls(true);
    toolbar.setCropMode(true, false, false);
    for (T::Button b : {T::ZoomIn, T::ZoomOut, T::ActualSize, T::FitToScreen})
        EXPECT_TRUE(toolbar.button(b)->isEnabled()) << b;
    for (T::Button b : {T::NewAlbum, T::SaveAlbum, T::ShowHideStoryBoard, T::FullScreen, T::Undo})
        EXPECT_FALSE(toolbar.button(b)->isEnabled()) << b;
    struct Case {
        bool big, fullScreen;
    };
    // Each call must enable as well as disable. The gallery button goes off in the second row,
    // where big is true, and has to be on again in the third, with no enableControls call between
    // them.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        toolbar.setCropMode(false, c.big, c.fullScreen);
        EXPECT_TRUE(toolbar.button(T::SaveAlbum)->isEnabled());
        EXPECT_TRUE(toolbar.button(T::ShowHideStoryBoard)->isEnabled());
        EXPECT_EQ(toolbar.button(T::ShowHideGallery)->isEnabled(), !c.big);
        EXPECT_EQ(toolbar.button(T::ShowHideTemplateBox)->isEnabled(), !c.big);
        for (T::Button b : {T::CloseAlbum, T::NewAlbum, T::Export, T::Print, T::PlaySlideShow})
            EXPECT_EQ(toolbar.button(b)->isEnabled(), !c.fullScreen) << b;
    }
}

// Gives an invalid colour when the text has no fill pattern or one that is not solid; that never
// equals a valid colour, so the comparisons below fail in such a case.
QColor solidColourOf(const CPaintText& text)
{
    const auto* solid = dynamic_cast<const CSolidFillPattern*>(text.getFillPattern());
    return solid ? solid->m_clSolidColor : QColor();
}

// The text panel's colour: the swatch beside its "Colour" caption shows the colour a new
// text gets, and, with a text clicked, the text's own; clicked, it chooses the colour.
TEST_F(GalleryTools, TheTextPanelsColourSwatchIsTheTextsColour)
{
    G& g = gallery();
    // The gallery hears of the selection, as in the album designer.
    m_windows->roles().setGallery(&g);
    g.show();
    auto* box = g.otlTextBox()->findChild<FOLDlgText*>();
    ASSERT_TRUE(box);
    QAbstractButton* swatch = nullptr;
    // The swatch is found as the buddy of the caption's label, so the test depends on that link
    // and not on a member of the box.
    for (QLabel* caption : box->findChildren<QLabel*>())
        if (caption->text() == FOLPanelText("IDS_COLOR"))
            swatch = qobject_cast<QAbstractButton*>(caption->buddy());
    ASSERT_TRUE(swatch) << "no swatch beside a \"Colour\" caption";
    const auto shown = [swatch] { return swatch->property("swatch").value<QColor>(); };
    // Places a text, types the letters and applies them. It returns null when the last object is
    // not a text and leaves the assertion to the caller, because a fatal assertion cannot be used
    // in a function that returns a value.
    const auto placeText = [&](const char* letters) -> CPaintText* {
        // Deselecting comes before the swatch is read: with a text selected the swatch would show
        // that text's colour, and the press would place no new text.
        view().select(nullptr, false);
        const QColor before = shown();
        g.button(G::kText)->setEnabled(true);
        g.pressBtmParentButton(G::kText);
        auto* added = dynamic_cast<CPaintText*>(page()->getObjects().back().get());
        if (!added)
            return nullptr;
        QTest::keyClicks(box->otlEditText(), QString::fromLatin1(letters));
        click(box->otlApplyText());
        view().repaint();  // the page shows the words before they are clicked
        EXPECT_EQ(solidColourOf(*added), before) << "the new text is not the colour the swatch showed";
        EXPECT_EQ(shown(), before);
        return added;
    };
    CPaintText* summer = placeText("Summer");
    ASSERT_TRUE(summer);

    // The text clicked, its colour is chosen from the swatch, one undo step.
    view().select(nullptr, false);
    clickSelect({summer});
    ASSERT_TRUE(swatch->isVisible());
    ASSERT_TRUE(swatch->isEnabled());
    const QColor green = QColor::fromRgbF(0, 0.8, 0, 1);
    const int steps = undoSteps();
    bool opensOnTheText = false;
    // The answer is set up before the click because the picker opens and closes during it; the
    // flag is read straight afterwards.
    answerColorDialog([&](FOLMacColorPicker& picker) {
        // Compared before the picker changes anything. The flag starts false, so a picker that
        // never opens fails the check too.
        opensOnTheText = picker.m_dlgPickerData.m_StartColor == solidColourOf(*summer);
        picker.solidColorUpdate(green);
        picker.applyButtonclick();
    });
    click(swatch);
    EXPECT_TRUE(opensOnTheText);
    EXPECT_EQ(solidColourOf(*summer), green);
    EXPECT_EQ(shown(), green);
    // Updating the colour and applying it must together cost a single undo step.
    EXPECT_EQ(undoSteps() - steps, 1);

    // The next new text takes the colour last chosen, as the swatch shows.
    CPaintText* winter = placeText("Winter");
    ASSERT_TRUE(winter);
    EXPECT_EQ(solidColourOf(*winter), green);
    g.hide();
    m_windows->roles().setGallery(nullptr);
}

// A family chosen from the text panel's menu opens at its regular style, for the text
// selected and for the panel.
TEST_F(GalleryTools, AFontFamilyOpensAtItsRegularStyle)
{
    G& g = gallery();
    g.show();
    auto* box = g.otlTextBox()->findChild<FOLDlgText*>();
    ASSERT_TRUE(box);
    // The same text goes through all three families, so each row starts from the style the last
    // one left. Between the second and third rows it has to change from Book to Regular, and a
    // style name carried over would fail.
    clickSelect({text()});
    QComboBox* families = box->familyMenu();
    // The regular style has no fixed name: the DejaVu families call it Book. The families must be
    // installed, or the lookup below gives -1 and the test stops.
    const std::pair<const char*, const char*> cases[] = {
        {"DejaVu Sans", "Book"}, {"DejaVu Serif", "Book"}, {"Liberation Serif", "Regular"}};
    for (const auto& [family, regular] : cases) {
        SCOPED_TRACE(family);
        const int at = families->findText(QString::fromLatin1(family));
        ASSERT_GE(at, 0);
        // Chosen from the open menu with a click on its item.
        families->showPopup();
        QAbstractItemView* list = families->view();
        // The item is scrolled into view first, since a click at the centre of a rectangle outside
        // the viewport would miss it.
        list->scrollTo(list->model()->index(at, 0));
        const QRect item = list->visualRect(list->model()->index(at, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        // Lets events queued by the click be handled before the text's font is read.
        QCoreApplication::processEvents();
        ASSERT_EQ(text()->getFontName(), family);
        EXPECT_EQ(box->styleMenu()->currentText().toStdString(), regular);
        EXPECT_EQ(text()->getFontStyle(), regular);
    }
    g.hide();
}

} // namespace
