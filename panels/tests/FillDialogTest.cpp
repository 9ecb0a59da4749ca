// The fill dialog: its pages and the record they answer, the gradient mapping, the texture
// page, Apply and its last-used fills, Set default and its stores, and a look at the pages.
#include "CAppInfo.h"
#include "CuFolderListBox.h"
#include "FOLMacColorPicker.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "support/PanelHarness.h"
#include "../../Paint Module/tests/support/GradientDirections.h"
#include "CColourPicker.h"
#include "CPaintShape.h"
#include "FOLDrawView.h"
#include "FOLShapesBoxController.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QStackedWidget>
#include <QTest>

namespace {

// Drives a FOLMacColorPicker straight from its methods and reads three things back: the record
// m_dlgPickerData, the preview, and what the controller has stored. onTypeOfBG picks the page (1
// solid, 2 gradient, 3 texture) and must come before a gradient is chosen, since the list acts
// only on page 2. m_nObjectType decides which keys a fill is stored under: 0 for BG, 1 for TEXT, 2
// for SHAPES. Applying and setting a default write separate sets of keys, so each is checked
// through its own reads.
class FillDialog : public PanelHarness {
protected:
    // Two textures in the lab's texture library.
    void addTextures()
    {
        const std::filesystem::path folder = m_app / "Texture";
        std::filesystem::create_directories(folder);
        for (const char* name : {"canvas.png", "paper.png"}) {
            QImage image(64, 64, QImage::Format_RGB888);
            image.fill(QColor(180, 160, 120));
            image.save(QString::fromStdString((folder / name).string()));
        }
        // The images are written before this call, so they are already on disk when the categories
        // are updated. The path given is the application folder, not the Texture folder inside it.
        m_controller->updateAllCategoriesForPath(QString::fromStdString(m_app.string()));
    }
    static void chooseGradient(FOLMacColorPicker& p, int item)
    {
        // QComboBox sends activated only for a user's choice, so setCurrentIndex alone would move
        // the list without reaching a handler of that signal. The signal is therefore emitted by
        // hand.
        p.gradientList()->setCurrentIndex(item);
        emit p.gradientList()->activated(item);
    }
    QColor pref(const char* key) const { return m_controller->getPrefrenceInfo(key).value<QColor>(); }
    int prefInt(const char* key) const
    {
        // A missing key gives an invalid QVariant, whose toInt() would be 0, the same as a stored
        // solid fill. Returning -1 keeps "not stored" apart from mode 0.
        const QVariant v = m_controller->getPrefrenceInfo(key);
        return v.isValid() ? v.toInt() : -1;
    }
};

TEST_F(FillDialog, GradientListMapsToTheRecordAndTheFillMode)
{
    // The list's order is not the order of the fill modes. Items 0 and 1 give 9002 and 9001, and
    // items 4 and 5 give 9006 and 9005. Only item 4 sets m_bToCenter.
    const struct {
        int item;
        int brushType;
        int linearMode;
        int toCenter;
        int fillMode;
    } table[] = {{0, 4, 0, 0, 9002}, {1, 4, 1, 0, 9001}, {2, 4, 2, 0, 9003},
                 {3, 4, 3, 0, 9004}, {4, 3, 5, 1, 9006}, {5, 3, 4, 0, 9005}};
    FOLMacColorPicker p;
    p.onTypeOfBG(2);
    // One dialog goes through all the rows, so each choice also has to undo the one before it:
    // item 4 sets m_bToCenter to 1 and item 5 must bring it back to 0.
    for (const auto& row : table) {
        SCOPED_TRACE(row.item);
        chooseGradient(p, row.item);
        EXPECT_EQ(p.m_dlgPickerData.m_BrushType, row.brushType);
        EXPECT_EQ(p.m_dlgPickerData.m_linearFillMode, row.linearMode);
        EXPECT_EQ(p.m_dlgPickerData.m_bToCenter, row.toCenter);
        EXPECT_EQ(FOLGradientFillMode(p.m_dlgPickerData), row.fillMode);
        // The preview takes the list's item, not the linear mode. The two differ from item 4 on,
        // where item 4 has linear mode 5.
        EXPECT_EQ(p.preview()->selection, row.item);
        // A caller opening the dialog on that fill mode gets the same record back.
        ClrPicker opened;
        FOLSetGradientFillMode(opened, row.fillMode);
        EXPECT_EQ(opened.m_BrushType, row.brushType);
        EXPECT_EQ(opened.m_linearFillMode, row.linearMode);
    }
    // Opened on "From Corners", the list shows it.
    FOLMacColorPicker corners;
    // The record is filled before the page is opened, because opening page 2 places the list from
    // it: brush type 3 with linear mode 5 gives item 4.
    corners.m_dlgPickerData.m_BrushType = 3;
    corners.m_dlgPickerData.m_linearFillMode = 5;
    corners.onTypeOfBG(2);
    EXPECT_EQ(corners.gradientList()->currentIndex(), 4);
    // The list means nothing on the solid page.
    corners.onTypeOfBG(1);
    // On the gradient page item 2 would set brush type 4. Here the record has to stay at 1.
    chooseGradient(corners, 2);
    EXPECT_EQ(corners.m_dlgPickerData.m_BrushType, 1);
}

TEST_F(FillDialog, PagesColoursAndComponents)
{
    FOLMacColorPicker p;
    p.m_dlgPickerData.m_StartColor = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    // A texture name left over from an earlier fill must go when the solid page is opened, or the
    // record would describe two fills at once.
    p.m_dlgPickerData.m_fileName = QStringLiteral("/textures/old.png");
    p.onTypeOfBG(1);
    EXPECT_TRUE(p.m_dlgPickerData.m_fileName.isEmpty());
    EXPECT_EQ(p.pageButton(1)->state(), 1);
    // Field 1 is green, shown on the 0 to 255 scale: 0.4 x 255 = 102.
    EXPECT_EQ(p.componentField(1)->text(), "102");
    // Typing 128 into the red field changes red only and keeps alpha.
    p.componentField(0)->setFocus();
    // The field already holds the old red, 0.2 x 255 = 51. Selecting it all makes the typed digits
    // replace that text rather than join it.
    p.componentField(0)->selectAll();
    QTest::keyClicks(p.componentField(0), "128");
    QTest::keyClick(p.componentField(0), Qt::Key_Return);
    const QColor c = p.m_dlgPickerData.m_StartColor;
    EXPECT_NEAR(c.redF(), 128 / 255.0, 1e-3);
    EXPECT_NEAR(c.greenF(), 0.4, 1e-3);
    // QColor keeps 16 bits per channel, so 0.5 does not come back exactly. The tolerance is still
    // finer than an 8-bit step: alpha rounded to 128/255 is about 0.502 and would miss it.
    EXPECT_NEAR(c.alphaF(), 0.5, 1e-3);
    // The live colour panel edits the active well: first the solid colour, then on the
    // gradient page the first and the second colour.
    p.colorPanel()->setCurrentColor(QColor(10, 20, 30));
    // QColor compares alpha as well, so this also shows that the opaque colour from the panel
    // replaced the alpha of 0.5.
    EXPECT_EQ(p.m_dlgPickerData.m_StartColor, QColor(10, 20, 30));
    EXPECT_EQ(p.preview()->colorOfPanelSolid, QColor(10, 20, 30));
    p.onTypeOfBG(2);
    // No well has been clicked yet, so this relies on the gradient page opening with its first
    // well active. The click below moves the panel to the second well, and the first colour must
    // then stay red.
    p.colorPanel()->setCurrentColor(QColor(200, 0, 0));
    QTest::mouseClick(p.gradientWell(2), Qt::LeftButton);
    p.colorPanel()->setCurrentColor(QColor(0, 0, 200));
    EXPECT_EQ(p.m_dlgPickerData.m_StartColor, QColor(200, 0, 0));
    EXPECT_EQ(p.m_dlgPickerData.m_EndColor, QColor(0, 0, 200));
    EXPECT_EQ(p.preview()->flag, 0);
}

TEST_F(FillDialog, HiddenPagesAndTheCloseBox)
{
    for (int hide : {1, 2}) {
        FOLMacColorPicker p;
        p.m_blHide = hide;
        // The answer is set up before runModal, which does not return until the dialog has been
        // closed.
        answerColorDialog([](FOLMacColorPicker& shown) { shown.close(); });
        EXPECT_EQ(p.runModal(), 0);  // the close box applies nothing
        EXPECT_TRUE(p.pageButton(3)->isHidden());
        // m_blHide 1 hides the gradient and texture pages, 2 hides the texture page alone.
        // isHidden is asked rather than isVisible because the dialog is closed by now, and
        // children of a closed window are not visible even when they were never hidden themselves.
        EXPECT_EQ(p.pageButton(2)->isHidden(), hide == 1);
        EXPECT_FALSE(p.pageButton(1)->isHidden());
    }
}

TEST_F(FillDialog, TexturesAreClickedAndADoubleClickApplies)
{
    addTextures();
    FOLMacColorPicker p;
    p.m_nObjectType = 2;
    p.m_dlgPickerData.m_BrushType = 3;
    // Brush type 3 with linear mode 4 is fill mode 9005, the value expected below among the
    // last-used fills.
    p.m_dlgPickerData.m_linearFillMode = 4;
    // Gradient, then the texture page, then Apply without a click: the gradient stays.
    answerColorDialog([](FOLMacColorPicker& shown) {
        // Opening the texture page must not turn the record into a texture fill; only picking a
        // texture does that.
        shown.onTypeOfBG(3);
        shown.applyButtonclick();
    });
    ASSERT_EQ(p.runModal(), 1);
    EXPECT_EQ(p.m_dlgPickerData.m_BrushType, 3);
    EXPECT_EQ(p.textureCount(), 2);
    EXPECT_EQ(p.texturePath(), QString::fromStdString((m_app / "Texture").string()));
    EXPECT_GE(p.textureCategories()->selectedItemIndex(), 0);
    // The stored mode has its own numbering: 0 solid, 1 gradient, 2 texture. Brush types 3 and 4
    // both become 1.
    EXPECT_EQ(prefInt("PrevFillModeForSHAPES"), 1);
    EXPECT_EQ(prefInt("PrevGradientFillTypeForSHAPES"), 9005);

    // A double-click on a texture takes it and applies at once.
    const QString paper = QString::fromStdString((m_app / "Texture" / "paper.png").string());
    answerColorDialog([paper](FOLMacColorPicker& shown) {
        // The thumbnail matrix's signal is sent by hand with the texture's path. Nothing here
        // calls applyButtonclick, so a result of 1 from runModal means the double-click applied
        // the fill itself.
        emit shown.textureList()->getThumbnailMatrix()->ThumbDoubleClickedNotification(1, paper);
    });
    ASSERT_EQ(p.runModal(), 1);
    EXPECT_EQ(p.m_dlgPickerData.m_BrushType, 2);
    EXPECT_EQ(p.m_dlgPickerData.m_fileName, paper);
    EXPECT_EQ(prefInt("PrevFillModeForSHAPES"), 2);
    EXPECT_EQ(m_controller->getPrefrenceInfo("PrevTextureFileNameInShapes").toString(), paper);
    // Apply wrote the settings file.
    EXPECT_TRUE(std::filesystem::exists(m_app / "settings.cfg"));
}

TEST_F(FillDialog, LastUsedFillsPerKind)
{
    struct Case {
        const char* name;
        unsigned kind;
        std::function<void(ClrPicker&)> fill;
        // The keys do double duty: they are cleared before the case runs and compared after it.
        std::map<std::string, int> ints;  // -1: not stored
    };
    const std::vector<Case> cases = {
        {"solid text", 1, [](ClrPicker& r) { r.m_StartColor = Qt::green; }, {{"PrevFillModeForTEXT", 0}}},
        {"gradient background", 0, [](ClrPicker& r) { FOLSetGradientFillMode(r, 9003); },
         {{"PrevFillModeForBG", 1}, {"PrevGradientFillTypeForBG", 9003}}},
        {"texture background stores nothing", 0,
         [](ClrPicker& r) {
             r.m_BrushType = 2;
             r.m_fileName = QStringLiteral("/t.png");
         },
         {{"PrevFillModeForBG", -1}}},
        {"texture shapes without a name store the mode only", 2, [](ClrPicker& r) { r.m_BrushType = 2; },
         {{"PrevFillModeForSHAPES", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases share PrevFillModeForBG. The gradient background leaves 1 there, and without
        // clearing it the texture background would seem to have stored a mode.
        for (const auto& [key, v] : c.ints)
            m_controller->setPrefrenceInfo(key, QVariant());
        FOLMacColorPicker p;
        p.m_nObjectType = c.kind;
        c.fill(p.m_dlgPickerData);
        // The store is called directly, with no dialog shown. The first case sets only a colour
        // and expects mode 0, so it also relies on a new record starting as a solid fill.
        p.SetPreviousSettings();
        for (const auto& [key, v] : c.ints)
            EXPECT_EQ(prefInt(key.c_str()), v) << key;
    }
    // The loop clears only the keys listed in a case, so the green stored by the first case is
    // still there. The key's odd spelling is the stored one and has to match.
    EXPECT_EQ(pref("PrevSoildColorForTEXT"), QColor(Qt::green));
    EXPECT_FALSE(m_controller->getPrefrenceInfo("PrevTextureFileNameInShapes").isValid());
}

TEST_F(FillDialog, SetDefaultStoresItsKindAndOnlyTheBackgroundTouchesTheLastBackground)
{
    CLastBgInfo& bg = m_controller->appInfo().getLastBgInfo();
    // No fill in this test writes 7, so finding it later shows that the last background was not
    // touched. bg is a reference, so it sees later changes.
    bg.m_nBrushType = 7;

    // "No" changes nothing.
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
    FOLMacColorPicker no;
    no.m_nObjectType = 2;
    no.setDefaultButtonClick();
    EXPECT_EQ(prefInt("DefaultFillModeForSHAPES"), -1);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });

    // A gradient for shapes: both stores, the last background untouched.
    FOLMacColorPicker shapes;
    shapes.m_nObjectType = 2;
    FOLSetGradientFillMode(shapes.m_dlgPickerData, 9005);
    shapes.m_dlgPickerData.m_StartColor = QColor::fromRgbF(0.999f, 0.5f, 0.0f);
    shapes.m_dlgPickerData.m_EndColor = QColor(0, 0, 255);
    shapes.setDefaultButtonClick();
    // The default of -1 tells a missing entry from a stored 0, which is a valid fill type.
    auto profile = [&](const char* section, const char* entry) { return m_controller->getProfileInt(section, entry, -1); };
    EXPECT_EQ(profile("DefaultPageFillStyle", "ShapeDefaultFillType"), 1);
    // Components are cut down, not rounded: 0.999 x 255 = 254.7 gives 254 and 0.5 x 255 = 127.5
    // gives 127. Rounding would give 255 and 128.
    EXPECT_EQ(profile("DefaultPageFillStyle", "ShapeDefaultStartColorR"), 254);
    EXPECT_EQ(profile("DefaultPageFillStyle", "ShapeDefaultStartColorG"), 127);
    EXPECT_EQ(profile("DefaultPageFillStyle", "ShapeDefaultEndColorB"), 255);
    // The same default goes into the preferences too, under names of their own, with the gradient
    // kept as its fill mode.
    EXPECT_EQ(prefInt("DefaultFillModeForSHAPES"), 1);
    EXPECT_EQ(prefInt("DefaultGradientFillTypeForSHAPES"), 9005);
    EXPECT_EQ(pref("DefaultEndColorForSHAPES"), QColor(0, 0, 255));
    EXPECT_EQ(bg.m_nBrushType, 7);

    // The shadow colour's default is that colour only.
    FOLMacColorPicker shadow;
    shadow.m_nObjectType = 4;
    shadow.m_iDefaultColor = 4;
    shadow.m_dlgPickerData.m_StartColor = QColor(20, 30, 40);
    shadow.setDefaultButtonClick();
    EXPECT_EQ(pref("DefaultColorForShadow"), QColor(20, 30, 40));
    EXPECT_EQ(bg.m_nBrushType, 7);

    // The page background's default is the last background fill too.
    FOLMacColorPicker page;
    page.m_nObjectType = 0;
    page.m_dlgPickerData.m_StartColor = QColor(1, 2, 3);
    page.setDefaultButtonClick();
    EXPECT_EQ(profile("DefaultFillStyle", "BgDefaultFillType"), 0);
    EXPECT_EQ(profile("DefaultFillStyle", "BgDefaultStartColorB"), 3);
    EXPECT_EQ(pref("DefaultSoildColorForBG"), QColor(1, 2, 3));
    // The last background keeps a brush type, where solid is 1, while the profile entry above
    // keeps a fill type, where solid is 0.
    EXPECT_EQ(bg.m_nBrushType, 1);
    EXPECT_EQ(bg.m_GradientInfo.m_StartColor, QColor(1, 2, 3));
}

TEST_F(FillDialog, PagesLookRight)
{
    addTextures();
    FOLMacColorPicker p;
    p.m_szColorPickerTitle = QStringLiteral("Fill Shapes");
    p.m_nObjectType = 2;
    p.m_dlgPickerData.m_StartColor = QColor(40, 120, 200);
    p.m_dlgPickerData.m_EndColor = QColor(250, 220, 0);
    const struct {
        int page;
        const char* name;
    } pages[] = {{1, "solid"}, {2, "gradient"}, {3, "texture"}};
    for (const auto& shown : pages) {
        p.onTypeOfBG(shown.page);
        if (shown.page == 3)
            QTest::qWait(200);  // the thumbnails arrive from the list's workers
        const QImage image = grab(&p, QStringLiteral("fill-dialog-%1").arg(QLatin1String(shown.name)));
        ASSERT_FALSE(image.isNull());
        if (shown.page == 1) {
            // The preview shows the solid colour.
            const QImage preview = p.preview()->grab().toImage();
            EXPECT_EQ(preview.pixelColor(preview.width() / 2, preview.height() / 2), QColor(40, 120, 200));
        }
        if (shown.page == 2) {
            // Item 0 is chosen after the page's own picture was taken, so the preview is grabbed
            // again to show it.
            chooseGradient(p, 0);
            const QImage preview = p.preview()->grab().toImage();
            // Vertical: the first colour at the left edge, the second at the right.
            const QColor left = preview.pixelColor(1, preview.height() / 2);
            const QColor right = preview.pixelColor(preview.width() - 2, preview.height() / 2);
            // The first colour has blue 200 and red 40, the second blue 0 and red 250. From left
            // to right blue must fall and red must rise, which holds whatever the exact shades at
            // the edges are.
            EXPECT_GT(left.blue(), right.blue());
            EXPECT_GT(right.red(), left.red());
        }
    }
}

} // namespace

namespace {

// Each gradient of the list chosen for a rectangle through the shapes box's fill button:
// the dialog's picture and the rectangle on the page run the way the list names it.
class GradientDirections : public FillDialog {
protected:
    void SetUp() override
    {
        FillDialog::SetUp();
        m_host = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // The host goes first, and the box inside it with it, while everything the base set up
        // still exists.
        m_host.reset();
        FillDialog::TearDown();
    }
    // The widget as it is now, also written under grabs/ to be looked at.
    static QImage look(QWidget& widget, const QString& name)
    {
        // The checks use the returned image; the file is only for looking at, so whether it could
        // be saved does not affect them.
        const QImage image = widget.grab().toImage();
        QDir().mkpath(QStringLiteral("grabs"));
        image.save(QStringLiteral("grabs/%1.png").arg(name));
        return image;
    }
    std::unique_ptr<QWidget> m_host;
};

TEST_F(GradientDirections, TheDialogsPictureAndThePageRunTheWayTheListNamesThem)
{
    // The host widget is the box's parent and deletes it, so nothing here does.
    auto* shapes = new FOLShapesBoxController(m_host.get());
    // The dialog opens on the rectangle's own colours: red first, blue second.
    rect()->setPatternTypeForFill(FILL_TYPE_GRADIENT);
    // Red and blue differ strongly in two channels, which makes the direction of the run easy to
    // measure. Applying a fill keeps both colours, so every later round opens on them too.
    rect()->setPatternArgumentForFill(9005, QColor(Qt::red), QColor(Qt::blue), BRUSH_MODE_NORMAL, 0, 0);
    clickSelect({rect()});
    for (const GradientDirection& d : kGradientDirections) {
        SCOPED_TRACE(d.item);
        QImage preview;
        // This runs inside the click on the fill button below, so preview is already set when that
        // click returns. It must be grabbed before Apply, while the dialog is still showing.
        answerColorDialog([&](FOLMacColorPicker& p) {
            click(p.pageButton(2));
            p.gradientList()->setCurrentIndex(d.listIndex);
            emit p.gradientList()->activated(d.listIndex);
            EXPECT_EQ(p.gradientList()->currentText().toStdString(),
                      FOLMac_Edtr_Alert::text(QLatin1String(d.item)).toStdString());
            preview = look(*p.preview(), QStringLiteral("gradient-preview-%1").arg(d.listIndex));
            p.applyButtonclick();
        });
        click(shapes->fillButton());
        ASSERT_EQ(rect()->getShapeGradientFillMode(), d.fillMode);
        std::string where;
        EXPECT_LT(worstGradientShare(preview, QRectF(preview.rect()), d, where), 0.1) << "dialog " << where;

        // Pending events are handled first, so updates queued by the new fill have run before the
        // page is grabbed.
        QCoreApplication::processEvents();
        const QImage canvas = look(view(), QStringLiteral("gradient-page-%1").arg(d.listIndex));
        const FOLRect r = rect()->getPosition();
        // The rectangle's position is in page coordinates and the grab is in the view's, so the
        // page transform carries one to the other. The area is then drawn in by 2 pixels a side to
        // keep its edges out of the measurement.
        const QRectF shown = view().pageTransform().mapRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height));
        EXPECT_LT(worstGradientShare(canvas, shown.adjusted(2, 2, -2, -2), d, where), 0.1) << "page " << where;
    }
}

} // namespace
