// The controller's edit, alignment, view and album commands, sent from the menu bar to the
// page's canvas; the tracker setting; the open panel's filter; the cover page update.
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "PaintPropertyId.h"
#include "FOLMainWindows.h"
#include "FOLOpenPanelFilter.h"
#include "FOLWindowRoles.h"
#include "support/CanvasFixture.h"

#include <QAction>

namespace {

// Sends commands by selector through a real menu bar and checks what they do to the page's
// objects, the undo history, the stored preferences and the registered panels and dialogs. SetUp
// builds the windows on the controller that Canvas provides, and the helpers look up the action
// for a selector, then run or validate it. Tests that need a panel or dialog register a small
// recording struct in its place. The windows get only the address of such a struct, so it has to
// be unregistered before they use it again. The last test needs no fixture and calls the open
// panel's filter functions directly.
class ControllerEditCommands : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        // The controller is dereferenced here, so Canvas::SetUp has to come first. The controller
        // gets a bare pointer, while ownership stays with m_windows.
        m_windows = std::make_unique<FOLMainWindows>(*m_controller);
        m_controller->setWindows(m_windows.get());
        m_windows->installMenuBar(true);
        view().onActivateView(true);
    }
    void TearDown() override
    {
        // The dialog structs are locals of a test body that has already ended, so their pointers
        // are dropped first. The controller then lets go of the windows before reset() destroys
        // them, and the base fixture goes last.
        m_windows->setAlbumDialogs(nullptr);
        m_windows->setEmailDialog(nullptr);
        m_controller->setWindows(nullptr);
        m_windows.reset();
        Canvas::TearDown();
    }
    bool perform(const char* selector) { return m_windows->menus().perform(m_windows->menus().commandAction(selector)); }
    bool enabled(const char* selector)
    {
        // Validates anew at each call, so the answer follows the selection and page as they are
        // now.
        return m_windows->menus().validate(m_windows->menus().commandAction(selector)).enabled;
    }

    std::unique_ptr<FOLMainWindows> m_windows;
};

TEST_F(ControllerEditCommands, AlignmentFromTheMenuBarIsOneUndoStep)
{
    auto made = onlyShapes({FOLMakeRect(10, 0, 20, 20), FOLMakeRect(50, 40, 20, 20), FOLMakeRect(30, 80, 20, 20)}, true);
    ASSERT_TRUE(enabled("onObjectLeftAlign:"));
    ASSERT_TRUE(perform("onObjectLeftAlign:"));
    // The reference is the last object, at x = 30. The others start at 10 and 50, so aligning to
    // the leftmost or rightmost object would fail here.
    for (const auto& o : made)
        EXPECT_EQ(o->getPosition().origin.x, 30);
    ASSERT_TRUE(perform("undoClicked:"));
    // One undo has to empty the history: a step for each moved object would leave more to undo.
    EXPECT_FALSE(view().canUndoStep());
    EXPECT_EQ(made[0]->getPosition().origin.x, 10);
    EXPECT_EQ(made[1]->getPosition().origin.x, 50);
    EXPECT_FALSE(enabled("undoClicked:"));
    // Right: reference at 100, 80 wide; an object 40.7 wide goes to 140.
    made = onlyShapes({FOLMakeRect(0, 0, 40.7f, 10), FOLMakeRect(100, 50, 80, 10)}, true);
    perform("onObjectRightAlign:");
    // The reference's right edge is 100 + 80 = 180. Subtracting 40.7 would give 139.3; the
    // expected 140 is 180 less the width without its fraction.
    EXPECT_FLOAT_EQ(made[0]->getPosition().origin.x, 140);
    // The centre-line commands make sizes even: 101 becomes 100.
    made = onlyShapes({FOLMakeRect(0, 0, 101, 31), FOLMakeRect(300, 0, 40, 40)}, true);
    perform("onAlignVerCen:");
    EXPECT_EQ(made[0]->getPosition().size.width, 100);
    // The reference's centre line is 300 + 40 / 2 = 320, so the object, now 100 wide, starts at
    // 270.
    EXPECT_EQ(made[0]->getPosition().origin.x + 50, 320);
    // With recording off, alignment adds no step and the centre lines still add one.
    while (view().canUndoStep())
        view().onEditUndo();
    // The history was emptied just before, so canUndoStep() now answers only for the commands
    // below.
    made = onlyShapes({FOLMakeRect(0, 0, 10, 10), FOLMakeRect(60, 30, 10, 10)}, true);
    view().Lock_UnlockUndoAction(0);
    perform("onObjectTopAlign:");
    EXPECT_EQ(made[0]->getPosition().origin.y, 30);
    EXPECT_FALSE(view().canUndoStep());
    perform("onAlignVerCen:");
    EXPECT_TRUE(view().canUndoStep());
    view().Lock_UnlockUndoAction(1);
    // One object selected: the alignment items are off.
    view().select(made[0].get(), false);
    EXPECT_FALSE(enabled("onObjectLeftAlign:"));
}

TEST_F(ControllerEditCommands, EditItemsReachTheCanvas)
{
    auto made = onlyShapes({FOLMakeRect(0, 0, 10, 10)}, true);
    EXPECT_TRUE(enabled("copy:"));
    EXPECT_FALSE(enabled("paste:"));
    perform("copy:");
    EXPECT_TRUE(enabled("paste:"));
    perform("paste:");
    EXPECT_EQ(objects().size(), 2u);
    // The copy is appended last in the drawing order, keeps its size and lands at 50, 50 instead
    // of covering its source at 0, 0.
    EXPECT_EQ(objects().back()->getPosition(), FOLMakeRect(50, 50, 10, 10));
    perform("cut:");
    // Cut takes one object of the two, so the paste left only one selected. The remaining one is
    // selected by hand for the delete.
    EXPECT_EQ(objects().size(), 1u);
    view().select(made[0].get(), false);
    perform("onDeleteObjectClick:");
    EXPECT_TRUE(objects().empty());
    EXPECT_FALSE(enabled("copy:"));
    // The canvas's own items: the drawing order needs two objects on the page.
    onlyShapes({FOLMakeRect(0, 0, 10, 10)}, true);
    EXPECT_FALSE(enabled("CustomMoveFront:"));
    onlyShapes({FOLMakeRect(0, 0, 10, 10), FOLMakeRect(5, 5, 10, 10)}, true);
    EXPECT_TRUE(enabled("CustomMoveBack:"));
    EXPECT_TRUE(perform("CustomMoveBack:"));
}

TEST_F(ControllerEditCommands, ShowTrackerStoresTheFlagPlusOne)
{
    m_controller->m_blShowTracker = false;
    // The command toggles, so the rows depend on their order and on the flag starting as false.
    // Neither stored number is 0, which is what toInt() gives for an empty value.
    const struct {
        bool flag;
        int stored;
    } steps[] = {{true, 2}, {false, 1}};
    for (const auto& s : steps) {
        ASSERT_TRUE(perform("onShowTracker:"));
        EXPECT_EQ(m_controller->m_blShowTracker, s.flag);
        EXPECT_EQ(m_controller->getPrefrenceInfo("Show Tracker").toInt(), s.stored);
        // The item is checked while the dashed line shows, that is while the flag is off.
        EXPECT_EQ(m_windows->menus().validate(m_windows->menus().commandAction("onShowTracker:")).checked,
                  std::optional<bool>(!s.flag));
    }
}

TEST_F(ControllerEditCommands, RemoveButtonsFollowThePageAndTheLastSelectedPhoto)
{
    struct Panels : FOLLibraryPanelsRole {
        void setBigGalleryButtonEnabled(bool) override {}
        void setDualPageIndex(int) override {}
        void refreshStoryBoard() override {}
        void setSmallTemplateMode() override {}
        int viewMode() const override { return 0; }
        void showBigGallery(bool) override {}
        void showBigTemplate(bool) override {}
        // Keeps the latest report whole, so a field left without a value in it shows up as such.
        void setRemoveButtons(const FOLRemoveButtons& b) override { last = b; }
        FOLRemoveButtons last;
    } panels;
    m_windows->setLibraryPanels(&panels);
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 50, 50));
    photo->setProperty(PROP_ALPHA_MASK_FILE, std::string("/masks/oval.png"));
    page()->Add(photo, false);
    auto shape = std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 5, 5), false);
    page()->Add(shape, false);
    view().select(photo.get(), false);
    view().setButtonStates();
    // Each field has three states: true and false set the button, and no value leaves it as it
    // was. The photo has a mask file but no border, hence true and false.
    EXPECT_EQ(panels.last.mask, std::optional<bool>(true));
    EXPECT_EQ(panels.last.border, std::optional<bool>(false));
    ASSERT_TRUE(panels.last.texture.has_value());
    const CCanvasData& canvas = *page()->getCanvasData();
    // The expected value is worked out from the page's own canvas: a panoramic album has two
    // fills, and either one being of type 2 is enough.
    const bool texture = m_controller->albumData()->isPanaromic()
                             ? canvas.getFillTypeOf(0) == 2 || canvas.getFillTypeOf(1) == 2
                             : canvas.getFillType() == 2;
    EXPECT_EQ(*panels.last.texture, texture);
    // Another kind last: the mask and border buttons keep their states.
    view().select(shape.get(), true);
    view().setButtonStates();
    EXPECT_FALSE(panels.last.mask.has_value());
    view().select(nullptr, false);
    view().setButtonStates();
    // With nothing selected the buttons are told to go off, which differs from the missing value
    // above.
    EXPECT_EQ(panels.last.mask, std::optional<bool>(false));
    EXPECT_EQ(panels.last.border, std::optional<bool>(false));
    // TearDown does not clear this role, and panels ends before the windows do.
    m_windows->setLibraryPanels(nullptr);
}

TEST_F(ControllerEditCommands, CursorPositionNeedsTheRulersAndIsStored)
{
    ruler().blVisible = false;
    EXPECT_FALSE(enabled("onShowCurCursorPos:"));
    ruler().blVisible = true;
    ruler().m_bCutCurrentPos = false;
    ASSERT_TRUE(perform("onShowCurCursorPos:"));
    EXPECT_TRUE(ruler().m_bCutCurrentPos);
    // The default of -1 is neither stored value, so a missing entry cannot pass for 0 or 1.
    EXPECT_EQ(m_controller->getProfileInt("Preferences", "Current Cursor Position", -1), 1);
    EXPECT_EQ(m_windows->menus().validate(m_windows->menus().commandAction("onShowCurCursorPos:")).checked,
              std::optional<bool>(true));
    perform("onShowCurCursorPos:");
    EXPECT_EQ(m_controller->getProfileInt("Preferences", "Current Cursor Position", -1), 0);
}

TEST_F(ControllerEditCommands, AlbumDialogsAreOffUntilTheirWindowsRegister)
{
    for (const char* s : {"onOpenAlbumMenuClick:", "onEmailPagesClick:", "onSSPlay:", "onImportTemplate:"})
        EXPECT_FALSE(enabled(s)) << s;
    struct Dialogs : FOLAlbumDialogsRole {
        QStringList ran;
        void runOpenAlbumDialog() override { ran << "open"; }
        void runSlideShowPlayer() override { ran << "play"; }
        void runImportTemplateDialog() override { ran << "import"; }
    } dialogs;
    struct Email : FOLEmailDialogRole {
        // Points at the other struct's list, so one list shows the order of calls across both
        // roles.
        QStringList* ran = nullptr;
        bool flagWhileRunning = false;
        FOLController* controller = nullptr;
        void runEmailPagesDialog() override
        {
            *ran << "email";
            // The flag is up only while the dialog runs, so it has to be read from inside the
            // call.
            flagWhileRunning = controller->oFlagEmailPage;
        }
    } email;
    email.ran = &dialogs.ran;
    email.controller = m_controller.get();
    m_windows->setAlbumDialogs(&dialogs);
    EXPECT_FALSE(enabled("onEmailPagesClick:"));  // the e-mail dialog registers apart
    m_windows->setEmailDialog(&email);
    for (const char* s : {"onEmailPagesClick:", "onSSPlay:", "onImportTemplate:"})
        EXPECT_TRUE(perform(s)) << s;
    EXPECT_EQ(dialogs.ran, (QStringList{"email", "play", "import"}));
    EXPECT_TRUE(email.flagWhileRunning);
    EXPECT_FALSE(m_controller->oFlagEmailPage);
    // Open Album closes the album first; the dialog runs once it is closed.
    page()->setModifiedFlag(false);
    EXPECT_TRUE(perform("onOpenAlbumMenuClick:"));
    // The last entry was "import" until now, so the dialog has already run when perform() returns.
    EXPECT_EQ(dialogs.ran.back(), "open");
    EXPECT_EQ(m_controller->getPrefrenceInfo("Show GridLine").toInt(), 1);
}

TEST_F(ControllerEditCommands, CoverPageUpdateSavesThePage)
{
    EXPECT_FALSE(m_controller->updateCoverPage(nullptr));
    // Marks the page as edited first; otherwise the check below would pass without any save.
    page()->updateChangeCount(FOLDocument::kChangeDone);
    EXPECT_TRUE(m_controller->updateCoverPage(page()));
    EXPECT_FALSE(page()->isDocumentEdited());
}

TEST(OpenPanelFilter, ExtensionsCompareWithoutCase)
{
    const QStringList jpeg = FOLAllowedFileTypes(0, QStringLiteral("(*.jpg)"));
    // One pattern widens to the format's other spellings: jpg brings in jpeg, and TIFF brings in
    // tif, while png stays alone.
    EXPECT_EQ(jpeg, (QStringList{"jpg", "JPG", "jpeg", "JPEG"}));
    EXPECT_EQ(FOLAllowedFileTypes(0, QStringLiteral("(*.TIFF)")), (QStringList{"tif", "tiff"}));
    EXPECT_EQ(FOLAllowedFileTypes(0, QStringLiteral("(*.png)")), QStringList{"png"});
    EXPECT_EQ(FOLAllowedFileTypes(1, QStringLiteral("All Files (*.*)")), QStringList{QString()});
    // "a.Jpg" matches although the list holds only jpg and JPG, so case is ignored in the
    // comparison. A folder is shown whatever its name ends in, a file without an extension is
    // hidden by a real filter, and an empty list hides nothing.
    const struct {
        const char* path;
        bool folder;
        QStringList allowed;
        bool shown;
    } cases[] = {
        {"/p/a.Jpg", false, jpeg, true},
        {"/p/a.jpeg", false, jpeg, true},
        {"/p/a.png", false, jpeg, false},
        {"/p/noextension", false, jpeg, false},
        {"/p/folder.png", true, jpeg, true},
        {"/p/a.png", false, {QString()}, true},
        {"/p/a.png", false, {}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FOLPanelShouldShowFilename(QString::fromLatin1(c.path), c.folder, c.allowed), c.shown) << c.path;
}

} // namespace
