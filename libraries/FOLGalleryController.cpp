/*
 * Drives two windows as one object: the small pane, whose stack holds a gallery and four property
 * boxes, and the big gallery window with its own gallery and buttons. Button presses, most of the
 * menu commands registered here and the forwarded keys meet in pressBtmParentButton, which acts on
 * the active page or lists a library through showLibrary. The page reports back through setValue,
 * deselect, setRemoveButtons and cropModeChanged, and these decide which buttons are enabled.
 * m_nViewMode picks the window in use, blShow is false while a photo is cropped, and the global
 * nThumbOpenMode is the library kind. The constructor builds both windows, and the first showEvent
 * lists a library.
 */
#include "FOLGalleryController.h"
#include "FOLApplicationOwned.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "CDrawTool.h"
#include "CPaintLine.h"
#include "CRectTool.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CDisplaySides.h"
#include "CuFolderListBox.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLGallery.h"
#include "FOLKeyTable.h"
#include "FOLGalleryPlacing.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLPageNavigation.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLWheelGesture.h"
#include "FOLWrappingRow.h"
#include "FOLuBitmapButton.h"
#include "PaintPropertyId.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <span>

namespace {

FOLController* controller() { return FOLController::sharedController(); }

QString text(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

// The libraries by list mode: their kind, button tag, Add title and gallery mode.
struct Library {
    // The same library carries three numberings: listMode is what the category list and the "Last
    // Library" setting use, kind is what nThumbOpenMode is compared with, and galleryMode goes
    // into the controller's m_GalleryMode. The backgrounds, for instance, are list mode 6, kind 2
    // and gallery mode 4, so the three must not be mixed up.
    int listMode, kind, tag;
    const char* addTitle;
    int galleryMode;
};
// The photos must stay first, because libraryOf falls back to the first row. There is no list mode
// 5.
const Library kLibraries[] = {
    {1, 3, FOLGalleryController::kPhotos, "Add_Photo", 0},
    {2, 4, FOLGalleryController::kClipArt, "Add_CLipart", 1},
    {3, 8, FOLGalleryController::kBorders, "Add_Frame", 2},
    {4, 7, FOLGalleryController::kMasks, "Add_Mask", 3},
    {6, 2, FOLGalleryController::kBackgrounds, "Add_BG", 4},
};
// Gives a row for whatever number comes in, so callers need no check: list mode 4 finds the masks
// (kind 7), while 5, 0 or a damaged setting gives the photos (kind 3).
const Library& libraryOf(int listMode)
{
    for (const Library& l : kLibraries)
        if (l.listMode == listMode)
            return l;
    return kLibraries[0];
}

CAppInfo* settings() { return FOLLibraryKinds::categorySettings(); }

// The fallback is used both when there are no settings and when the key was never stored. A stored
// value that is not a number still counts as valid and comes out of toInt as 0, so callers have to
// accept numbers outside their range.
int preference(const char* key, int fallback)
{
    CAppInfo* s = settings();
    const QVariant v = s ? s->getPrefrenceInfo(QString::fromLatin1(key)) : QVariant();
    return v.isValid() ? v.toInt() : fallback;
}

// Without settings the value is silently dropped, and the next preference() call gives its
// fallback.
void setPreference(const char* key, int value)
{
    if (CAppInfo* s = settings())
        s->setPrefrenceInfo(QString::fromLatin1(key), value);
}

void writeSettings()
{
    if (FOLController* c = controller())
        c->appInfo().writeAppSettings(c->getApplicationPath());
}

// Null until the controller and its windows both exist, which is why callers test the result
// before they use it.
FOLWindowRoles* roles()
{
    FOLController* c = controller();
    return c && c->windows() ? c->windows()->windowRoles() : nullptr;
}

// False as well when there is no toolbar yet, so navigate then steps by single pages.
bool dualPageMode()
{
    FOLWindowRoles* r = roles();
    return r && r->toolbar() && r->toolbar()->viewModeSelected();
}

QPalette grey(QPalette palette)
{
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    return palette;
}

} // namespace

// --- hosts of the child boxes --------------------------------------------------------------------------

FOLGalleryBoxHost::FOLGalleryBoxHost(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
}

// Adding the widget to the layout makes it a child of this host, so it is already part of the tree
// when the wheel guard below is given the host. A null box is accepted, and the forwarding methods
// below then do nothing.
void FOLGalleryBoxHost::install(FOLGalleryChildBox* box)
{
    m_box = box;
    if (box && box->widget())
        m_layout->addWidget(box->widget());
    // The boxes scroll in the panel: the wheel scrolls them, turning a list or a stepper only
    // once it was clicked.
    FOLWheelClaim::guardAll(this);
}

// Like the other forwarding methods here, this does nothing while no box is installed, so the
// panel can call its hosts without knowing whether they are filled.
void FOLGalleryBoxHost::setValue(CPaintObj* object)
{
    if (m_box)
        m_box->setValue(object);
}

void FOLGalleryBoxHost::setControls(bool enabled)
{
    if (m_box)
        m_box->setControls(enabled);
}

void FOLGalleryBoxHost::setInitialValues()
{
    if (m_box)
        m_box->setInitialValues();
}

void FOLGalleryBoxHost::showTool(int drawShape)
{
    if (m_box)
        m_box->showTool(drawShape);
}

void FOLGalleryBoxHost::takeFocus(bool empty)
{
    if (m_box)
        m_box->takeFocus(empty);
}

void FOLGalleryBoxHost::newEmptyText()
{
    if (m_box)
        m_box->newEmptyText();
}

// --- the panel -----------------------------------------------------------------------------------------

FOLGalleryController* FOLGalleryController::sharedGalleryController()
{
    // QPointer turns null by itself when the panel is destroyed, so the test below does not see a
    // dangling pointer.
    static QPointer<FOLGalleryController> panel;
    if (!panel) {
        panel = new FOLGalleryController;
        FOLDeleteWithApplication(panel);
    }
    return panel;
}

// The big window is a window of its own, not a child: it goes with the pane.
FOLGalleryController::~FOLGalleryController() { delete m_bigWindow; }

// Builds one button and files it under its tag in the map given, which is how the small pane and
// the big window can use the same tags for separate buttons. The strip name doubles as the object
// name. Without a tooltip key the button gets no tooltip.
FOLuBitmapButton* FOLGalleryController::makeButton(QWidget* parent, std::map<int, FOLuBitmapButton*>& into, int tag,
                                                   const char* strip, const char* label, const char* tooltip,
                                                   unsigned short type)
{
    // The text strip is registered before the button is constructed, because the button is made
    // from the strip's name and its size hint is taken a few lines further on.
    FOLuBitmapButton::registerTextStrip(QString::fromLatin1(strip), text(label), 24);
    auto* button = new FOLuBitmapButton(QString::fromLatin1(strip), parent);
    button->setButtonType(type);
    button->setMinimumSize(button->sizeHint());
    if (tooltip)
        button->setToolTip(text(tooltip));
    button->setObjectName(QString::fromLatin1(strip));
    into[tag] = button;
    return button;
}

// Builds both windows without listing a library: that waits for the first showEvent. The window
// has no parent and is kept as a tool window.
FOLGalleryController::FOLGalleryController()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("FOLGalleryController"));
    setWindowTitle(text("ID_GALERY_TOOLTIP_Photo"));
    setAutoFillBackground(true);
    setPalette(grey(palette()));
    // The Add button changes its title with the library, so all five titles are registered up
    // front and setAddTitle can switch between them by name.
    for (const Library& l : kLibraries)
        FOLuBitmapButton::registerTextStrip(QString::fromLatin1(l.addTitle), text(l.addTitle), 24);

    auto* layout = new QVBoxLayout(this);
    m_stack = new QStackedWidget(this);
    m_dlgGallery = new FOLGallery(this, false, m_stack);
    m_colorBox = new FOLGalleryBoxHost(m_stack);
    m_shapesBox = new FOLGalleryBoxHost(m_stack);
    m_textBox = new FOLGalleryBoxHost(m_stack);
    m_multiLineTextBox = new FOLGalleryBoxHost(m_stack);
    // The order is the order of the Child values: showChild uses a Child as the stack index, and
    // shownChild turns the index back into a Child. A box added elsewhere in this list would make
    // the panel show the wrong one.
    for (QWidget* w : std::initializer_list<QWidget*>{m_dlgGallery, m_colorBox, m_shapesBox, m_textBox, m_multiLineTextBox})
        m_stack->addWidget(w);
    // The boxes scroll when the panel is lower than the tallest of them (a low screen).
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("galleryPanelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_stack);
    layout->addWidget(scroll, 1);

    using B = FOLuBitmapButton;
    // One button's recipe. The label and tooltip are text keys that makeButton looks up, not the
    // words shown.
    struct Spec {
        int tag;
        const char* strip;
        const char* label;
        const char* tooltip;
        unsigned short type;
    };
    const Spec row1[] = {
        {kPhotos, "GalleryPhotos", "ID_GALERY_TOOLTIP_Photo", "ID_GALERY_TOOLTIP_Photo", B::Radio},
        {kClipArt, "GalleryClipart", "ID_GALERY_TOOLTIP_Clipart", "ID_GALERY_TOOLTIP_Clipart", B::Radio},
        {kBorders, "GalleryBorders", "ID_GALERY_TOOLTIP_Border", "ID_GALERY_TOOLTIP_Border", B::Radio},
        {kMasks, "GalleryMasks", "ID_GALERY_TOOLTIP_Mask", "ID_GALERY_TOOLTIP_Mask", B::Radio},
        {kBackgrounds, "GalleryBackgrounds", "ID_GALERY_TOOLTIP_BGTexture", "ID_GALERY_TOOLTIP_BGTexture", B::Radio},
        {kAdd, "Add_Photo", "Add_Photo", "IDS_TOOLS_ADD", B::Push},
        {kSetAsBG, "GallerySetAsBG", "IDS_GALLERY_BTN_SETASBG", "ID_GALERY_TOOLTIP_setPhtoasBG", B::Push},
        {kRemoveBorder, "GalleryRemoveBorder", "IDS_GALLERY_BTN_NOBORDER", "IDS_BTMPARENT_BTN_REMOVEBORDER", B::Push},
        {kRemoveMask, "GalleryRemoveMask", "IDS_GALLERY_BTN_NOMASK", "IDS_BTMPARENT_BTN_REMOVEMASK", B::Push},
        {kRemoveTexture, "GalleryRemoveTexture", "IDS_GALLERY_BTN_NOBG", "IDS_BTMPARENT_BTN_REMOVEBGTEXTURE",
         B::Push},
    };
    const Spec row2[] = {
        {kCrop, "GalleryCrop", "IDS_GALLERY_BTN_CROP", "ID_GALERY_TOOLTIP_Crop", B::Radio},
        {kColorBal, "GalleryColorBalance", "IDS_GALLERY_BTN_COLOUR", "ID_GALERY_TOOLTIP_ColorBlance", B::Radio},
        {kEffects, "GalleryEffects", "IDS_GALLERY_BTN_EFFECTS", "ID_GALERY_TOOLTIP_Effects", B::Toggle},
        {kShapes, "GalleryShapes", "ID_GALERY_TOOLTIP_Shape", "ID_GALERY_TOOLTIP_Shape", B::Radio},
        {kText, "GalleryText", "IDS_TEXT_BTN", "IDS_TEXT_BTN", B::Radio},
        {kMultiLineText, "GalleryMultiLineText", "IDS_GALLERY_BTN_TEXTBLOCK", "ID_MENU_Insert_Text", B::Radio},
        {kLasso, "GalleryLasso", "IDS_GALLERY_BTN_ENHANCE", "IDS_TOOLS_IMGENHANCEMENT", B::Push},
        {kRetintor, "GalleryRetintor", "IDS_GALLERY_BTN_ADJUST", "IDS_BTMPARENT_BTN_BIGGALLERY", B::Push},
        {kPrevious, "GalleryPrevious", "<", "IDS_DLGNEW_LBL_PREVIOUS", B::Push},
        {kNext, "GalleryNext", ">", "IDS_DLGNEW_LBL_NEXT", B::Push},
        {kBigGallery, "GalleryBig", "IDS_BIG_GALLERY", "IDS_BIG_GALLERY", B::Push},
    };
    // Both tables go through the same loop as pointer and length, since arrays of different sizes
    // have no common type.
    const std::pair<const Spec*, size_t> rows[] = {{row1, std::size(row1)}, {row2, std::size(row2)}};
    for (const auto& [specs, count] : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (const Spec& s : std::span(specs, count)) {
            FOLuBitmapButton* b = makeButton(this, m_buttons, s.tag, s.strip, s.label, s.tooltip, s.type);
            // The tag is copied for the lambda because the Spec tables are local to the
            // constructor and are gone when a button is pressed.
            const int tag = s.tag;
            connect(b, &QAbstractButton::clicked, this, [this, tag] { pressBtmParentButton(tag); });
            line->addWidget(b);
            // The page label is created here but put in the row only when the Next button is
            // there, so the order of Previous and Next in the table matters.
            if (tag == kPrevious) {
                m_pageLabel = new QLabel(QStringLiteral("0 / 0"), this);
                m_pageLabel->setFont(QFont(QStringLiteral("Arial"), 12));
                m_pageLabel->setAlignment(Qt::AlignCenter);
                m_pageLabel->setMinimumWidth(70);
            }
            // Next has just been added as the last item, so count() - 1 is its place and inserting
            // there pushes it along. With the nine buttons up to Previous and then Next, the count
            // is 10: the label takes index 9 and Next moves to 10, which leaves the label between
            // the two.
            if (tag == kNext)
                line->insertWidget(line->count() - 1, m_pageLabel);
        }
        line->addStretch();
        layout->addLayout(line);
    }
    // The cameo button waits at the end of the second row until a cameo cover is shown.
    FOLuBitmapButton::registerTextStrip(QStringLiteral("GalleryCameo"), text("IDS_GALLERY_BTN_CAMEO"), 24);
    m_ubtnCameo = new FOLuBitmapButton(QStringLiteral("GalleryCameo"), this);
    m_ubtnCameo->setObjectName(QStringLiteral("GalleryCameo"));
    m_ubtnCameo->setMinimumSize(m_ubtnCameo->sizeHint());
    connect(m_ubtnCameo, &QAbstractButton::clicked, this, [this] { onBnClickedCameo(); });
    // The last item of the outer layout is the second button row at this point. Anything added to
    // that layout before this line would make the cast pick the wrong item. The stretch is already
    // in the row, so the button ends up at the far right.
    static_cast<QBoxLayout*>(layout->itemAt(layout->count() - 1)->layout())->addWidget(m_ubtnCameo);
    m_ubtnCameo->hide();
    const QString pageTip = text("IDS_PAGE") + QLatin1Char(' ') + QLatin1Char('0') + QLatin1Char(' ') +
                            text("IDS_PAGETOOLTIP") + QLatin1Char(' ') + QLatin1Char('0');
    m_pageLabel->setToolTip(pageTip);
    // On a low screen the panel takes a share of the height, leaving the page window and the
    // template panel room beside it; its list scrolls.
    int height = 400;
    // The height is 30 percent of the available screen height, but not below the panel's minimum
    // and not above 400. With 900 available and a minimum of 200 it is 270; with 1440 the share
    // would be 432, so 400 stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        height = std::min(height, std::max(minimumSizeHint().height(), screen->availableGeometry().height() * 3 / 10));
    resize(760, height);
    // The page view's activation moves the keyboard focus into it: the label follows.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && (qobject_cast<FOLDrawView*>(now) || now->findChild<FOLDrawView*>()))
            refreshPageLabel();
        // Looked at once the change is done: the focus also moves while a page window is
        // being destroyed.
        QMetaObject::invokeMethod(this, &FOLGalleryController::noPageInFront, Qt::QueuedConnection);
    });
    // Built here, not on first use, because showLibrary, setAddTitle and the crop code set the
    // buttons of both windows whichever one is shown.
    buildBigWindow();
    // Nothing on the page can take these until an object is selected.
    for (int tag : {kText, kMultiLineText, kRetintor, kLasso, kSetAsBG, kCrop, kColorBal, kAdd, kRemoveBorder,
                    kRemoveMask, kRemoveTexture, kPrevious, kNext})
        button(tag)->setEnabled(false);
}

void FOLGalleryController::buildBigWindow()
{
    // Has no parent, so Qt does not delete it with the panel; the destructor does.
    m_bigWindow = new QWidget(nullptr, Qt::Tool);
    m_bigWindow->setObjectName(QStringLiteral("BigGalleryWindow"));
    m_bigWindow->setWindowTitle(text("IDS_BIG_GALLERY"));
    m_bigWindow->setAutoFillBackground(true);
    m_bigWindow->setPalette(grey(m_bigWindow->palette()));
    auto* layout = new QVBoxLayout(m_bigWindow);
    m_bigGallery = new FOLGallery(this, true, m_bigWindow);
    layout->addWidget(m_bigGallery, 1);
    // The buttons wrap onto more rows where the window is narrower than they are side by side:
    // the window may give up width for the page beside it down to its widest button.
    auto* line = new FOLWrappingRow;
    using B = FOLuBitmapButton;
    // No tooltip field: makeButton gets the label key for both. The tags are those of the small
    // pane, but several of them, such as kText and kRetintor, have no button here, so loops that
    // run over both windows with such tags test for null.
    struct Spec {
        int tag;
        const char* strip;
        const char* label;
        unsigned short type;
    };
    const Spec specs[] = {
        {kPhotos, "BigGalleryPhotos", "ID_GALERY_TOOLTIP_Photo", B::Radio},
        {kClipArt, "BigGalleryClipart", "ID_GALERY_TOOLTIP_Clipart", B::Radio},
        {kBorders, "BigGalleryBorders", "ID_GALERY_TOOLTIP_Border", B::Radio},
        {kMasks, "BigGalleryMasks", "ID_GALERY_TOOLTIP_Mask", B::Radio},
        {kBackgrounds, "BigGalleryBackgrounds", "ID_GALERY_TOOLTIP_BGTexture", B::Radio},
        {kAdd, "Add_Photo", "Add_Photo", B::Push},
        {kSetAsBG, "BigGallerySetAsBG", "IDS_GALLERY_BTN_SETASBG", B::Push},
        {kRemoveBorder, "BigGalleryRemoveBorder", "IDS_GALLERY_BTN_NOBORDER", B::Push},
        {kRemoveMask, "BigGalleryRemoveMask", "IDS_GALLERY_BTN_NOMASK", B::Push},
        {kRemoveTexture, "BigGalleryRemoveTexture", "IDS_GALLERY_BTN_NOBG", B::Push},
        {kLasso, "BigGalleryLasso", "IDS_GALLERY_BTN_ENHANCE", B::Push},
        {kCrop, "BigGalleryCrop", "IDS_GALLERY_BTN_CROP", B::Radio},
        {kBigGallery, "BigGalleryBack", "IDS_SMALL_GALLERY", B::Push},
    };
    for (const Spec& s : specs) {
        FOLuBitmapButton* b = makeButton(m_bigWindow, m_bigButtons, s.tag, s.strip, s.label, s.label, s.type);
        const int tag = s.tag;
        // Most tags share the small pane's handling. kBigGallery cannot, since
        // pressBtmParentButton would open the big window again, and here the same tag is the way
        // back.
        connect(b, &QAbstractButton::clicked, this, [this, tag] {
            switch (tag) {
            case kAdd: btnAddClk(); break;
            case kBigGallery: onShowSmallGallery(); break;
            case kCrop: btnCropClk(); break;
            default: pressBtmParentButton(tag); break;
            }
        });
        line->addWidget(b);
    }
    layout->addLayout(line);
    m_bigWindow->resize(1000, 640);
    // The big window's Crop is on while a page is cropped and is the way out of crop mode:
    // it takes a press in its on state too.
    bigButton(kCrop)->setRespondFlag(true);
    // These wait for a selection, either on the page or in the list. The library buttons and the
    // way back stay on.
    for (int tag : {kLasso, kCrop, kRemoveBorder, kRemoveMask, kRemoveTexture, kAdd, kSetAsBG})
        bigButton(tag)->setEnabled(false);
}

void FOLGalleryController::install(FOLMainWindows& windows)
{
    // Fetching the panel creates it if needed, so both galleries and the big window exist before
    // they are registered below.
    FOLGalleryController* panel = sharedGalleryController();
    // A plain pointer, used later by displayDualPages, so the windows object has to live as long
    // as the panel may be asked for a spread.
    panel->m_windows = &windows;
    windows.registerPanel(FOLPanel::Gallery, panel);
    windows.registerPanel(FOLPanel::BigGallery, panel->m_bigWindow);
    windows.setLibraryPanels(panel);
    windows.roles().setGallery(panel);
    windows.roles().setDragSource(FOLDragSource::SmallGallery, panel->m_dlgGallery);
    windows.roles().setDragSource(FOLDragSource::BigGallery, panel->m_bigGallery);
    // The menu's colour balance and text commands are the panel's buttons.
    windows.menus().registerCommand("onShowColorBalance:", [panel](QAction*) { panel->pressBtmParentButton(kColorBal); });
    windows.menus().registerCommand("onTextMenuClick:", [panel](QAction*) { panel->pressBtmParentButton(kText); });
    // So are the libraries, the page steps, Add, the background and the shapes: the small
    // panel's buttons, or the big window's while it is the one shown.
    const auto shown = [panel](int tag) { return panel->m_nViewMode == 1 ? panel->bigButton(tag) : panel->button(tag); };
    // Each command presses the panel's button of that tag. Its second function answers for the
    // menu item, taking the button from the window in use.
    const std::pair<const char*, int> libraries[] = {{"onPhotosClk:", kPhotos},  {"onClipArtsClk:", kClipArt},
                                                     {"onBorderClk:", kBorders}, {"onMaskClk:", kMasks},
                                                     {"onBGTextureClk:", kBackgrounds}};
    for (const auto& [selector, tag] : libraries)
        windows.menus().registerCommand(
            selector, [panel, tag = tag](QAction*) { panel->pressBtmParentButton(tag); },
            [shown, tag = tag](const FOLMenuState& state) {
                const FOLuBitmapButton* b = shown(tag);
                // The item is off only when a document is open with edit mode 1; without a
                // document it stays on. The check mark follows the pressed state of the button,
                // and with no such button there is no check state to report.
                return FOLMenuAnswer{!(state.hasDocument && state.editMode == 1),
                                     b ? std::optional<bool>(b->state() != 0) : std::nullopt};
            });
    windows.menus().registerCommand("viewPreviousPage:", [panel](QAction*) { panel->navigateLeftClk(); });
    windows.menus().registerCommand("viewNextPage:", [panel](QAction*) { panel->navigateRightClk(); });
    for (const auto& [selector, tag] : {std::pair<const char*, int>{"setPhoAsBG:", kSetAsBG}, {"onAddObjClk:", kAdd}})
        windows.menus().registerCommand(
            selector, [panel, tag = tag](QAction*) { panel->pressBtmParentButton(tag); },
            [shown, tag = tag](const FOLMenuState& state) {
                const FOLuBitmapButton* b = shown(tag);
                // Unlike the library items, these also follow the button's own enabled state, so
                // the menu offers Add exactly when the shown Add button would take a press,
                // outside edit mode 1.
                return FOLMenuAnswer{state.editMode != 1 && b && b->isEnabled(), std::nullopt};
            });
    // Insert > Shapes: the shapes button with that shape as the last one chosen.
    const std::pair<const char*, int> shapes[] = {
        {"onRectangle:", 1}, {"onRoundRectangle:", 2}, {"onEllipse:", 3}, {"onLine:", 4}};
    for (const auto& [selector, number] : shapes)
        windows.menus().registerCommand(selector, [panel, number = number](QAction*) {
            // The number is stored before the press because chooseShapeTool reads "SelectedShape"
            // back to know which tool to take. The menu's ellipse stores 3, and the press then
            // picks the third shape.
            if (FOLController* c = controller())
                c->writeProfileInt("Preferences", "SelectedShape", number);
            panel->pressBtmParentButton(kShapes);
        });
}

// The library is listed on the first showing only; later ones just refresh the page label. The
// refresh comes after initializeDialog because that one resets the label to "0 / 0" and switches
// the page buttons off.
void FOLGalleryController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_initialized) {
        m_initialized = true;
        initializeDialog();
    }
    refreshPageLabel();
}

void FOLGalleryController::refreshPageLabel()
{
    FOLController* c = controller();
    FOLDocument* page = c ? c->getActiveDoc() : nullptr;
    CAlbumManager* album = c ? c->albumData() : nullptr;
    // Album indexes start at 0 and displayPageNo takes numbers from 1, so the page at index 0 is
    // shown as page 1. An active page that the album does not know leaves the label as it was.
    if (page && album && album->getIndex(page) >= 0) {
        displayPageNo(album->getIndex(page) + 1, page);
    } else if (!page && album && album->getNoOfAlbumPages() > 0) {
        // The album open with no page window: no page is in front, the album's pages count.
        const QString none = QStringLiteral("0/%1").arg(album->noOfPages());
        m_pageLabel->setText(none);
        m_pageLabel->setToolTip(none);
    }
    updateCameoButton();
}

// Puts both windows into the state of having no album. Leaving crop mode comes first, since
// switchWindowsForCrop(false) switches many buttons on again and the loop below must have the last
// word on them.
void FOLGalleryController::albumClosed()
{
    // A page closed in crop mode gives the other windows back first.
    if (!blShow)
        switchWindowsForCrop(false);
    const QString none = QStringLiteral("0 / 0");
    m_pageLabel->setText(none);
    m_pageLabel->setToolTip(none);
    // Nothing is left for the page commands to work on, in either window; none stays pressed.
    for (int tag : {kRetintor, kColorBal, kSetAsBG, kLasso, kShapes, kCrop, kText, kMultiLineText, kRemoveTexture,
                    kRemoveBorder, kRemoveMask, kAdd, kPrevious, kNext}) {
        // The big window lacks some of these tags, such as kPrevious and kText, hence the null
        // test.
        for (FOLuBitmapButton* b : {button(tag), bigButton(tag)}) {
            if (!b)
                continue;
            // setEnabled alone would leave a pressed button looking pressed, so the state is
            // cleared separately.
            b->setState(0);
            b->setEnabled(false);
        }
    }
    for (FOLGalleryBoxHost* host : {m_textBox, m_multiLineTextBox, m_colorBox, m_shapesBox}) {
        host->setInitialValues();
        host->setControls(false);
    }
    m_ubtnCameo->setVisible(false);
    // No album uses any file now: the used marks go.
    for (FOLGallery* gallery : {m_dlgGallery, m_bigGallery}) {
        // Red is the mark of a used file, so only red borders go back to thin grey and any other
        // border colour is left alone.
        FOLThumbListCtrl* list = gallery->thumbList();
        for (int i = 0; i < list->getTotalCount(); ++i)
            if (list->getBorderColor(i) == QColor(Qt::red))
                list->setBorderColor(i, Qt::gray, 1);
    }
    // Forgetting the view makes the next page count as a new one in followPageInFront, which then
    // sets the selection buttons for it afresh.
    m_followedView = nullptr;
    m_pageInFront = false;
    // The effects box's tabs and sliders work on the selection, which went with the pages.
    if (FOLWindowRoles* r = roles(); r && r->effectsBox())
        r->effectsBox()->deselect();
}

// Shows the button only while the active page is the first of the album (index 0) and the chosen
// cover type is 5. Runs with each refreshPageLabel, so the button goes as soon as another page is
// in front.
void FOLGalleryController::updateCameoButton()
{
    FOLController* c = controller();
    FOLDocument* page = c ? c->getActiveDoc() : nullptr;
    CAlbumManager* album = c ? c->albumData() : nullptr;
    const bool cameo = page && album && album->getIndex(page) == 0 &&
                       CAlbumConfigData::sharedInstance().GetCoverType() == 5;
    m_ubtnCameo->setVisible(cameo);
}

// Finds the rectangle on the page that is filled with the chosen cameo image and switches its
// print value over. The rectangles are matched by file name, and the search ends at the first
// match.
void FOLGalleryController::onBnClickedCameo()
{
    FOLDrawView* v = getView();
    FOLDocument* page = v ? v->folDocument() : nullptr;
    const CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    if (!page || chosen.GetCoverType() != 5)
        return;
    const QString image = chosen.GetCameoImage();
    for (const auto& rect : page->displayRects()) {
        const CConfigFillPattern* fill = rect ? rect->getfillPattern() : nullptr;
        if (!fill || fill->getFillPattFileName() != image)
            continue;
        // Values 0 and 1 both become 2, and 2 becomes 0. A rectangle that starts at 1 therefore
        // goes 1, 2, 0, 2 with repeated presses and does not return to 1. Any other value is left
        // as it is.
        const int print = rect->getetPrint();
        if (print == 0 || print == 1)
            rect->setPrint(2);
        else if (print == 2)
            rect->setPrint(0);
        break;
    }
    v->update();
}

void FOLGalleryController::closeEvent(QCloseEvent* event)
{
    // The panel is hidden, never destroyed: it lives as long as the program.
    event->ignore();
    hide();
}

// --- set-up and libraries ------------------------------------------------------------------------------

void FOLGalleryController::initializeDialog()
{
    const int last = preference("Last Library", 1);
    // Only list modes that have a library are taken over. A stored 5 or 0 becomes 1, the photos.
    const int listMode = (last == 2 || last == 3 || last == 4 || last == 6) ? last : 1;
    showLibrary(listMode);
    // Follows showLibrary, so whatever the listing did to these buttons, they start switched off.
    // If an album page is active, the refreshPageLabel call after this in showEvent switches the
    // page buttons on again.
    for (int tag : {kColorBal, kSetAsBG, kText, kMultiLineText, kCrop, kLasso, kRetintor, kPrevious, kNext, kAdd,
                    kRemoveBorder, kRemoveMask, kRemoveTexture})
        button(tag)->setEnabled(false);
    // A shape or text goes on a page: without one the buttons would do nothing.
    button(kShapes)->setEnabled(getView() != nullptr);
    m_pageLabel->setText(QStringLiteral("0 / 0"));
}

// A list mode without a library gives the photos' tag, as libraryOf does.
int FOLGalleryController::tagOfListMode(int listMode) { return libraryOf(listMode).tag; }

// Both Add buttons are renamed together, so the title is right whichever window is shown next. The
// minimum size is taken again because the new title may be wider than the old one.
void FOLGalleryController::setAddTitle(int listMode)
{
    for (FOLuBitmapButton* add : {button(kAdd), bigButton(kAdd)}) {
        add->setState(0);
        add->setTitle(QString::fromLatin1(libraryOf(listMode).addTitle));
        add->setMinimumSize(add->sizeHint());
    }
}

// Lists a library in the window in use and restores the category last chosen in it. The list mode
// is set before the categories are filled in, and the row is selected before
// onSelchangeLstcategory lists its folder. Add and As Background are switched off at the end,
// since the selection starts empty.
void FOLGalleryController::showLibrary(int listMode)
{
    const Library& library = libraryOf(listMode);
    FOLGallery* gallery = currentGallery();
    setAddTitle(listMode);
    gallery->thumbList()->clear();
    // The big window has no stack to switch. In the small pane this brings the gallery back when a
    // property box was covering it.
    if (gallery == m_dlgGallery)
        showChild(kGalleryPane);
    // The library buttons of both windows are set, not just those of the window shown, so they
    // agree after a switch. The count test matters because at() throws for a tag the map lacks.
    for (auto* buttons : {&m_buttons, &m_bigButtons})
        for (const Library& l : kLibraries)
            if (FOLuBitmapButton* b = buttons->count(l.tag) ? buttons->at(l.tag) : nullptr)
                b->setState(l.tag == library.tag ? 1 : 0);
    CuFolderListBox* list = gallery->categoryList();
    list->set_nThumbMode(listMode);
    setPreference("Last Library", listMode);
    list->populateDrawerFromSerialize();
    CCategoryInfoGrp* group = FOLLibraryKinds::categoryGroup(library.kind);
    // A group with no remembered category may give a negative index, which becomes row 0, as does
    // a missing group.
    const int row = group ? std::max(0, group->getLastSelIdx()) : 0;
    list->setSelectedByIndex(row);
    // The old indexes belong to the previous library's files and would point at other pictures
    // once the new folder is listed.
    gallery->nsMutArr_ListItem.clear();
    gallery->onSelchangeLstcategory();
    if (listMode == 6)
        gallery->m_szFileName.clear();
    button(kAdd)->setEnabled(false);
    bigButton(kAdd)->setEnabled(false);
    button(kSetAsBG)->setEnabled(false);
    bigButton(kSetAsBG)->setEnabled(false);
    // setValue reads this to tell whether the photos (0) are already listed when an empty frame is
    // selected.
    if (FOLController* c = controller())
        c->m_GalleryMode = library.galleryMode;
}

void FOLGalleryController::showChild(Child child)
{
    // The panel scrolls for the box shown only: a taller box behind it does not make the
    // shown one scroll.
    for (int i = 0; i < m_stack->count(); ++i)
        m_stack->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                          i == int(child) ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_stack->setCurrentIndex(int(child));
}

// The reverse of showChild, and it relies on the same order of the stack's pages.
FOLGalleryController::Child FOLGalleryController::shownChild() const { return Child(m_stack->currentIndex()); }

// Any value other than 0 means the big window. Callers that set m_nViewMode have to do so before
// they ask for the gallery.
FOLGallery* FOLGalleryController::currentGallery() const { return m_nViewMode ? m_bigGallery : m_dlgGallery; }

// --- the page ------------------------------------------------------------------------------------------

FOLDrawView* FOLGalleryController::getView() const
{
    // Null in three cases: no controller, no active view, or an active view of another type.
    // Callers treat all three as having no page.
    FOLController* c = controller();
    return c ? dynamic_cast<FOLDrawView*>(c->activeView()) : nullptr;
}

int FOLGalleryController::getSelectedObjsPosition() const
{
    // The result is the number of selected objects on the page, not a position; with no page it is
    // 0.
    FOLDrawView* v = getView();
    return v ? int(v->selection().size()) : 0;
}

// --- the bottom row ------------------------------------------------------------------------------------

void FOLGalleryController::pressBtmParentButton(int tag)
{
    FOLDrawView* v = getView();
    FOLController* c = controller();
    // The common close of several branches: the pressed button is made available again, an edit in
    // progress on the page is cancelled, and the small gallery's remembered file name is cleared.
    // A page in crop mode is left alone, because cancelling there would end the crop.
    const auto commonEnd = [&] {
        if (FOLuBitmapButton* b = button(tag))
            b->setEnabled(true);
        if (v && v->folDocument() && v->folDocument()->getEditMode() != FOLDocument::kEditModeCrop)
            v->onCancelEdit();
        m_dlgGallery->m_szFileName.clear();
    };
    switch (tag) {
    case kPhotos:
    case kClipArt:
    case kBorders:
    case kMasks:
    case kBackgrounds: {
        // The tag has to be turned into a list mode, as showLibrary knows the libraries by that
        // number. kMasks, for example, gives 4.
        for (const Library& l : kLibraries)
            if (l.tag == tag) {
                showLibrary(l.listMode);
                // The photo and clip-art libraries are remembered at once.
                if (tag == kPhotos || tag == kClipArt)
                    writeSettings();
            }
        commonEnd();
        break;
    }
    case kAdd:
        btnAddClk();
        // btnAddClk returns early when there is no page and then leaves Add on, so it is switched
        // off here for that case too.
        button(kAdd)->setEnabled(false);
        break;
    case kSetAsBG:
        currentGallery()->setPhotoAsBackground();
        button(kSetAsBG)->setEnabled(false);
        bigButton(kSetAsBG)->setEnabled(false);
        break;
    case kRemoveBorder:
    case kRemoveMask:
        if (v) {
            FOLGalleryPlacing::removeBorderOrMask(*v, tag == kRemoveBorder);
            button(tag)->setEnabled(false);
            bigButton(tag)->setEnabled(false);
        }
        break;
    case kRemoveTexture:
        // Only a background that was really removed switches the buttons and Mirror off. Without a
        // controller, page position 0 is used.
        if (v && FOLGalleryPlacing::removeBackground(*v, controller() ? controller()->templatePagePosition() : 0)) {
            button(kRemoveTexture)->setEnabled(false);
            bigButton(kRemoveTexture)->setEnabled(false);
            enableTemplateFlip(false);
        }
        break;
    case kCrop:
        btnCropClk();
        break;
    case kColorBal:
        if (!v)
            break;
        // Colour balance needs an object to work on. The radio button has already gone down with
        // the press, so its state is taken back after the message.
        if (v->selection().empty()) {
            FOLMac_Edtr_Alert::runError(this, QStringLiteral("Select Photo or ClipArt"));
            button(kColorBal)->setState(0);
            break;
        }
        button(kAdd)->setEnabled(false);
        button(kSetAsBG)->setEnabled(false);
        // The box is shown and filled first; commonEnd then switches the button on and cancels any
        // edit on the page.
        showChild(kColorBox);
        m_colorBox->setValue(v->lastSelectedObject());
        commonEnd();
        break;
    case kEffects:
        if (FOLWindowRoles* r = roles(); r && r->effectsBox()) {
            // The toggle reports whether the box is now visible, and both the button and the
            // layout flag take that answer, so they cannot drift apart.
            const bool visible = r->effectsBox()->toggleEffectsWindow();
            button(kEffects)->setState(visible ? 1 : 0);
            if (c)
                c->m_layoutFlags.m_bIsEffectsBoxVisible = visible;
        }
        break;
    case kShapes:
        // Without a page there is nothing to draw on: the panel keeps the box it shows, and the
        // shapes button stays available.
        if (!v) {
            commonEnd();
            break;
        }
        showChild(kShapesBox);
        deselect();
        button(kSetAsBG)->setEnabled(false);
        v->setShapeArrowFlags(false, true);
        // Clears the pressed state of the text, library and colour buttons as well, after which
        // the next line presses the shapes button alone.
        setCheck(false);
        button(kShapes)->setState(1);
        chooseShapeTool();
        break;
    case kText:
        if (!v)
            break;
        showChild(kTextBox);
        buttonsStateReset();
        button(kText)->setState(1);
        // Resets the panel's boxes and buttons, not the page: the page's own selection survives
        // and is tested a few lines on.
        deselect();
        button(kSetAsBG)->setEnabled(false);
        // A text selected first is edited in the box; otherwise the page gets a new text.
        if (const auto& selection = v->selection();
            selection.empty() || selection.front()->objectKind() != PaintObjectKind::Text)
            m_textBox->newEmptyText();
        // The ruler markers are redrawn after the text box has its final content, whether that is
        // a selected text or a new one.
        v->redrawRulerMarkers();
        commonEnd();
        break;
    case kMultiLineText: {
        // The box comes up even when there is no page; only the work on the page below needs one.
        showChild(kMultiLineTextBox);
        if (!v)
            break;
        buttonsStateReset();
        button(kMultiLineText)->setState(1);
        deselect();
        button(kSetAsBG)->setEnabled(false);
        // Remembered before the selection is dropped, because takeFocus needs it at the end: true
        // there, for an empty start, when nothing had been selected.
        const bool selected = !v->selection().empty();
        if (selected)
            v->select(nullptr, false);
        m_multiLineTextBox->setInitialValues();
        // deselect has just switched this box off along with the others, so it needs switching on
        // again before anyone can type in it.
        m_multiLineTextBox->setControls(true);
        v->redrawRulerMarkers();
        commonEnd();
        // Typing goes straight into the block's text; a fresh block starts empty.
        m_multiLineTextBox->takeFocus(!selected);
        break;
    }
    case kLasso:
        if (v)
            v->onLassoMode();
        break;
    case kRetintor:
        if (v)
            v->onOpenWithRetintor();
        break;
    case kPrevious:
    case kNext:
        // Saves the page before leaving it, then steps. All three of page, controller and album
        // are needed, so with one missing the press does nothing.
        if (!v || !c || !c->albumData())
            break;
        if (FOLDocument* page = v->folDocument()) {
            std::string error;
            CAlbumManager* album = c->albumData();
            // The file path comes from the page's index in the album and the page extension. An
            // empty path means there is nowhere to save, and the page is then left unsaved without
            // a message.
            const QString path = album->getPagePath(album->getIndex(page), QString::fromStdString(c->getPageExt()));
            if (!path.isEmpty() && page->isDocumentEdited() && !page->customSave(path, error))
                FOLMac_Edtr_Alert::runError(this, QString::fromStdString(error));
        }
        // The step is taken even after a failed save: the message reports the error but does not
        // hold the user on the page.
        tag == kPrevious ? navigateLeftClk() : navigateRightClk();
        break;
    case kBigGallery:
        onShowBigGallery();
        break;
    default:
        commonEnd();
        break;
    }
}

void FOLGalleryController::enableTemplateFlip(bool enabled)
{
    if (FOLWindowRoles* r = roles(); r && r->templatePanel())
        r->templatePanel()->setFlipTemplatesEnabled(enabled);
}

void FOLGalleryController::btnAddClk()
{
    // Whatever Add puts on the page can be mirrored.
    enableTemplateFlip(true);
    // Without a page nothing is added, and the list's selection and the Add buttons stay as they
    // are.
    if (!getView()) {
        button(kSetAsBG)->setEnabled(false);
        return;
    }
    // Takes the thumbnails of the window in use only, but Add goes off in both windows afterwards
    // until something is chosen again.
    currentGallery()->addSelected();
    button(kAdd)->setEnabled(false);
    bigButton(kAdd)->setEnabled(false);
}

// Enters or leaves crop mode. The mode is read from the page before and after the request, because
// the page may refuse to enter or the user may decide to stay, and the buttons must show what
// really happened.
void FOLGalleryController::btnCropClk()
{
    FOLDrawView* v = getView();
    FOLDocument* page = v ? v->folDocument() : nullptr;
    // The small panel's button is never left on (crop mode shows in its tooltip); the big
    // window's is on exactly while a page is in crop mode, whatever the press could do.
    const auto settle = [this](bool cropping) {
        button(kCrop)->setState(0);
        bigButton(kCrop)->setState(m_nViewMode == 1 && cropping ? 1 : 0);
    };
    if (!page) {
        settle(false);
        return;
    }
    const bool wasCropping = page->getEditMode() == FOLDocument::kEditModeCrop;
    // Entering counts only if something is selected; otherwise a press that cannot lead to a crop
    // would close the size panel for nothing.
    prepareForCrop(!wasCropping && v->lastSelectedObject());
    // Leaving asks and applies or cancels whatever is selected; entering needs a picture.
    // The page announces the switch itself; the panel follows even where it is not the
    // windows' registered gallery.
    v->onCrop();
    // If the page has already announced the change while onCrop ran, blShow matches this value and
    // cropModeChanged returns at once, so the windows are not switched twice.
    const bool cropping = page->getEditMode() == FOLDocument::kEditModeCrop;
    cropModeChanged(cropping);
    settle(cropping);
    v->makeKeyWindow();
}

// Makes the windows ready for cropping: the dual page view is left, and on entering the size panel
// is closed. Each step tests its own condition first, so a second call in the same switch finds
// nothing more to do.
void FOLGalleryController::prepareForCrop(bool entering)
{
    FOLWindowRoles* r = roles();
    if (!r)
        return;
    if (r->toolbar() && r->toolbar()->viewModeSelected())
        r->toolbar()->leaveDualPageMode();
    // The size and position panel would move the photo under the crop.
    if (entering && r->isOnScreen(FOLPanel::SizePanel))
        r->window(FOLPanel::SizePanel)->close();
}

// The effects box can also be shown or hidden without this panel's button, and this keeps the
// button's pressed state right in that case.
void FOLGalleryController::effectsBoxShown(bool shown)
{
    if (FOLuBitmapButton* effects = button(kEffects))
        effects->setState(shown ? 1 : 0);
}

void FOLGalleryController::cropModeChanged(bool cropping)
{
    // Told once per switch by the page, whichever way the switch came: the page's own crop
    // command enters as this panel's button does.
    if (cropping == !blShow)
        return;
    if (cropping)
        prepareForCrop(true);
    switchWindowsForCrop(cropping);
}

void FOLGalleryController::switchWindowsForCrop(bool cropping)
{
    // Set before the buttons are touched, because displayPageNo and noPageInFront, which may run
    // as a result of the calls below, read it to decide whether they may change buttons.
    blShow = !cropping;
    FOLController* c = controller();
    FOLWindowRoles* r = roles();
    const bool big = m_nViewMode == 1;
    const bool fullScreen = c && c->m_layoutFlags.m_bFullScreenMode;
    // A panel that has no window is passed over, as is the case where the window roles do not
    // exist yet.
    const auto enableWindow = [r](FOLPanel panel, bool enable) {
        if (QWidget* w = r ? r->window(panel) : nullptr)
            w->setEnabled(enable);
    };
    // Only the window in use is switched as a whole. In the small pane the boxes and the gallery
    // follow the buttons, while in the big window enableBigControls includes its gallery.
    if (!big) {
        enableControls(!cropping);
        for (FOLGalleryBoxHost* host : {m_colorBox, m_shapesBox, m_textBox, m_multiLineTextBox})
            host->setControls(!cropping);
        m_dlgGallery->enableControls(!cropping);
        button(kCrop)->setState(0);
    } else {
        enableBigControls(!cropping);
        bigButton(kCrop)->setState(cropping ? 1 : 0);
    }
    // A template cannot be placed while a photo is cropped, whichever gallery entered the
    // mode; the template windows keep their own buttons' states underneath.
    enableWindow(FOLPanel::Template, !cropping);
    enableWindow(FOLPanel::BigTemplate, !cropping);
    if (r && r->effectsBox())
        r->effectsBox()->setChildWindowsEnabled(!cropping);
    enableWindow(FOLPanel::Storyboard, !cropping);
    if (r && r->toolbar())
        r->toolbar()->setCropMode(cropping, big, fullScreen);
    // Add puts the chosen pictures on the page, As Background a chosen photo: back from crop
    // mode each waits for one. The buttons that act on the page's selection and background
    // follow the page again, not the blanket switch-on above.
    if (!cropping) {
        FOLDrawView* v = getView();
        // Each Add follows the selection of its own gallery, so one window's button may be on
        // while the other's is off.
        button(kAdd)->setEnabled(v && m_dlgGallery->thumbList()->getSelectedItemCount() > 0);
        bigButton(kAdd)->setEnabled(v && m_bigGallery->thumbList()->getSelectedItemCount() > 0);
        // The order matters: deselect switches the selection buttons off, setValue puts back those
        // the selected object allows, and setButtonStates lets the page report its own removable
        // items last.
        if (v && v->folDocument()->getEditMode() != FOLDocument::kEditModeCrop) {
            deselect();
            if (!v->selection().empty())
                setValue(v->lastSelectedObject());
            v->setButtonStates();
        }
        enableAsBackground();
    }
    // Full screen has its own limits, so these are taken back after the general switch-on.
    // setBigGalleryButtonEnabled gives them back when the big gallery button is allowed again.
    if (!cropping && fullScreen)
        for (int tag : {kBigGallery, kLasso, kRetintor})
            button(tag)->setEnabled(false);
    // Done last because deselect above switches Crop off in both windows, and Crop has to stay
    // reachable as the way out. The tooltip says which way the next press goes.
    for (FOLuBitmapButton* crop : {button(kCrop), bigButton(kCrop)}) {
        crop->setEnabled(true);
        crop->setToolTip(text(cropping ? "IDS_EXIT_CROP" : "ID_GALERY_TOOLTIP_Crop"));
    }
}

// Crop is left out on purpose of this list, since it has to work while everything else is off;
// switchWindowsForCrop sets it separately.
void FOLGalleryController::enableControls(bool enable)
{
    for (int tag : {kPhotos, kClipArt, kBorders, kMasks, kAdd, kColorBal, kEffects, kSetAsBG, kPrevious, kNext, kLasso,
                    kRetintor, kText, kMultiLineText, kShapes, kBackgrounds, kBigGallery})
        button(tag)->setEnabled(enable);
    // Off even when enabling: whether there is a border, mask or background to remove is known
    // only from the page, which reports it through setValue and setRemoveButtons.
    for (int tag : {kRemoveBorder, kRemoveMask, kRemoveTexture})
        button(tag)->setEnabled(false);
}

// Changes only the pressed look, not whether the buttons can be used. Effects is left out because
// it is a toggle that mirrors a window, not a choice among the boxes.
void FOLGalleryController::buttonsStateReset()
{
    for (int tag : {kSetAsBG, kPhotos, kBorders, kClipArt, kColorBal, kMasks, kBackgrounds, kShapes, kText,
                    kMultiLineText})
        button(tag)->setState(0);
}

void FOLGalleryController::setCheck(bool on)
{
    for (int tag : {kText, kMultiLineText, kShapes, kPhotos, kClipArt, kBorders, kMasks, kBackgrounds, kColorBal})
        button(tag)->setState(on ? 1 : 0);
}

// Activates the shape tool stored in "SelectedShape": the box shows that shape's controls, new
// drawing uses it, and the page gets the matching cursor and the keyboard.
void FOLGalleryController::chooseShapeTool()
{
    FOLController* c = controller();
    FOLDrawView* v = getView();
    if (!c || !v)
        return;
    const int number = c->getProfileInt("Preferences", "SelectedShape", 1);
    // The order matches the numbers stored by the menu, counted from 1: a stored 3 reads index 2,
    // the ellipse.
    const int shapes[] = {kShapeRect, kShapeRoundRect, kShapeEllipse, kShapeLine};
    // A stored number outside 1 to 4 would read beyond the table, so the tool then stays as it
    // was.
    if (number < 1 || number > 4)
        return;
    const int shape = shapes[number - 1];
    m_shapesBox->showTool(shape);
    showChild(kShapesBox);
    deselect();
    button(kSetAsBG)->setEnabled(false);
    c->writeProfileInt("Preferences", "SelectedShape", number);
    CDrawTool::setDrawShape(shape);
    // A shape without a cursor name keeps the page's present cursor.
    if (const char* cursor = CRectTool::cursorName(shape))
        v->setCursor(cursor);
    v->makeKeyWindow();
    button(kShapes)->setEnabled(true);
}

// Crop is missing from the list because in crop mode it is the only button here that leads out.
// When enabling, the three Remove buttons go on with the rest, and switchWindowsForCrop narrows
// them afterwards to what the page has.
void FOLGalleryController::enableBigControls(bool enable)
{
    m_bigGallery->enableControls(enable);
    for (int tag : {kPhotos, kClipArt, kBorders, kMasks, kBackgrounds, kAdd, kSetAsBG, kRemoveBorder, kRemoveMask,
                    kRemoveTexture, kLasso, kBigGallery})
        bigButton(tag)->setEnabled(enable);
}

// --- the page selection --------------------------------------------------------------------------------

void FOLGalleryController::setValue(CPaintObj* object)
{
    // Adjusts the panel to the object selected on the page: it brings up the matching box, fills
    // it, and sets the buttons the object allows. In crop mode nothing changes, so the buttons set
    // for cropping stay. A null object only clears the big window's Remove buttons.
    FOLDrawView* v = getView();
    if (!v || v->folDocument()->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    if (!object) {
        bigSetValue(nullptr);
        return;
    }
    const bool shapeOrLine = dynamic_cast<CPaintShape*>(object) || dynamic_cast<CPaintLine*>(object);
    const bool text = dynamic_cast<CPaintText*>(object) != nullptr;
    const bool multiLine = dynamic_cast<CPaintMultiLineText*>(object) != nullptr;
    auto* photo = dynamic_cast<CPaintPhoto*>(object);
    if (shapeOrLine) {
        // The shapes box comes up for the first shape selected but not for the next one in a row.
        // If the user goes back to the photos after selecting a rectangle, selecting a line then
        // leaves the photos in place. A text or a photo in between resets the flag.
        if (shownChild() != kShapesBox && !m_bLastSelObj)
            showChild(kShapesBox);
        m_bLastSelObj = true;
        m_shapesBox->setControls(true);
        m_shapesBox->setValue(object);
        button(kColorBal)->setEnabled(false);
    } else if (text || multiLine) {
        // A selected text always offers its wording, font and colour, whatever was selected
        // before (or nothing, as after a start).
        const Child box = text ? kTextBox : kMultiLineTextBox;
        const int textButton = text ? kText : kMultiLineText;
        // The box is brought up only when another one is shown, so clicking from text to text of
        // the same sort does not touch the pressed buttons.
        if (shownChild() != box) {
            showChild(box);
            setCheck(false);
            button(textButton)->setState(1);
        }
        for (int tag : {kText, kMultiLineText})
            button(tag)->setEnabled(true);
        m_bLastSelObj = false;
        FOLGalleryBoxHost* host = text ? m_textBox : m_multiLineTextBox;
        host->setControls(true);
        host->setValue(object);
        button(kColorBal)->setEnabled(false);
    } else if (photo) {
        m_bLastSelObj = false;
        button(kColorBal)->setEnabled(true);
        button(kColorBal)->setState(0);
        enableAsBackground();
        button(kCrop)->setEnabled(true);
        // Clip art is a CPaintPhoto too, told apart by this value. It can be cropped and colour
        // balanced here, but neither Lasso nor Retintor takes it.
        const bool clipArt = photo->m_nPaintImg == 1;
        button(kLasso)->setEnabled(!clipArt);
        button(kRetintor)->setEnabled(!clipArt);
        // A filled photo brings up the colour box unless the gallery is open, so someone choosing
        // pictures is not thrown out of the library by clicking on the page.
        if (!FOLGalleryPlacing::isPlaceholder(photo)) {
            if (shownChild() != kGalleryPane && shownChild() != kColorBox)
                showChild(kColorBox);
            m_colorBox->setControls(true);
            m_colorBox->setValue(object);
        } else {
            // An empty frame asks for a photo: the photo library comes up.
            FOLController* c = controller();
            // The photos are listed only if they are not on show already. Listing them again would
            // drop the thumbnails the user has selected.
            if (shownChild() != kGalleryPane || (c && c->m_GalleryMode != 0))
                showLibrary(1);
        }
    }
    if (photo) {
        for (int tag : {kText, kMultiLineText, kShapes})
            button(tag)->setState(0);
    }
    // Read from the object's properties whatever its type, so a frame or mask on any sort of
    // object can be removed.
    const bool border = !object->getStringPropertyValue(PROP_FRAME_FILE).empty();
    const bool mask = !object->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty();
    button(kRemoveBorder)->setEnabled(border);
    button(kRemoveMask)->setEnabled(mask);
    if (!mask)
        bigButton(kRemoveMask)->setEnabled(false);
    // From the library table: 7 is the masks and 8 the borders, which are applied to a selected
    // object, while 2, 3 and 4 are backgrounds, photos and clip art.
    const int kind = nThumbOpenMode;
    const bool noEffect = text || shapeOrLine;
    if (((kind == 7 || kind == 8) && noEffect) || (photo && photo->m_nPaintImg == 1))
        bigButton(kAdd)->setEnabled(false);
    else if (m_dlgGallery->thumbList()->getSelectedItemCount() > 0 && !v->selection().empty()) {
        button(kAdd)->setState(0);
        button(kAdd)->setEnabled(true);
    }
    // Comes after the test above, which may have just switched Add on. With photos listed (3), one
    // thumbnail chosen and a rectangle selected, Add goes on there and off again here.
    if (noEffect && (kind == 2 || kind == 3 || kind == 4))
        button(kAdd)->setEnabled(false);
    // The big window is updated even while it is hidden, so its buttons are right when it opens.
    bigSetValue(object);
}

void FOLGalleryController::bigSetValue(CPaintObj* object)
{
    // Sets the big window's buttons for the selected object, by the same rules as setValue but
    // from the big gallery's own thumbnail selection. It shows no boxes, as that window has none.
    FOLDrawView* v = getView();
    if (!v || v->folDocument()->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    if (!object) {
        bigButton(kRemoveBorder)->setEnabled(false);
        bigButton(kRemoveMask)->setEnabled(false);
        return;
    }
    // Text blocks count as texts here: neither crop nor the enhancement editor takes them.
    const bool text = dynamic_cast<CPaintText*>(object) || dynamic_cast<CPaintMultiLineText*>(object);
    const bool shapeOrLine = dynamic_cast<CPaintShape*>(object) || dynamic_cast<CPaintLine*>(object);
    const bool clipArt = dynamic_cast<CPaintPhoto*>(object) && object->paintImageKind() == 1;
    // For texts, shapes and lines, Lasso and Crop keep the state they had.
    if (!text && !shapeOrLine) {
        bigButton(kLasso)->setEnabled(!clipArt);
        bigButton(kCrop)->setEnabled(true);
    }
    bigButton(kRemoveBorder)->setEnabled(!object->getStringPropertyValue(PROP_FRAME_FILE).empty());
    bigButton(kRemoveMask)->setEnabled(!object->getStringPropertyValue(PROP_ALPHA_MASK_FILE).empty());
    FOLuBitmapButton* add = bigButton(kAdd);
    const int kind = nThumbOpenMode;
    // The first condition that holds decides: a mask or border (7, 8) cannot go on a text or
    // shape, then clip art refuses, and only after these does a chosen thumbnail switch Add on.
    if ((kind == 7 || kind == 8) && (text || shapeOrLine))
        add->setEnabled(false);
    else if (clipArt)
        add->setEnabled(false);
    else if (m_bigGallery->thumbList()->getSelectedItemCount() > 0 && !v->selection().empty()) {
        add->setState(0);
        add->setEnabled(true);
    }
    // Runs after the chain and overrides it: with a text or shape selected, Add stays off for
    // backgrounds, photos and clip art as well.
    if ((text || shapeOrLine) && (kind == 2 || kind == 3 || kind == 4))
        add->setEnabled(false);
}

// Puts the buttons and boxes of both windows into the state for having nothing selected. The
// selection on the page itself is not changed. It needs a page, so without one the controls stay
// as they are.
void FOLGalleryController::deselect()
{
    FOLDrawView* v = getView();
    // In crop mode the photo leaves the selection as crop mode begins: the crop buttons stay.
    if (!v || v->folDocument()->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    for (int tag : {kColorBal, kSetAsBG, kCrop, kLasso, kRetintor, kRemoveMask, kRemoveBorder})
        button(tag)->setEnabled(false);
    for (FOLGalleryBoxHost* host : {m_textBox, m_multiLineTextBox, m_colorBox, m_shapesBox}) {
        host->setInitialValues();
        host->setControls(false);
    }
    // Masks (7) and borders (8) need an object to go on, so Add goes with the selection. For
    // photos, clip art and backgrounds it is left as it is, since these can be added with nothing
    // selected.
    if (nThumbOpenMode == 7 || nThumbOpenMode == 8)
        button(kAdd)->setEnabled(false);
    bigDeselect();
}

void FOLGalleryController::bigDeselect()
{
    FOLDrawView* v = getView();
    if (v && v->folDocument()->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    for (int tag : {kLasso, kCrop, kRemoveBorder, kRemoveMask, kRemoveTexture})
        bigButton(tag)->setEnabled(false);
    if (nThumbOpenMode == 7 || nThumbOpenMode == 8)
        bigButton(kAdd)->setEnabled(false);
}

void FOLGalleryController::setRemoveButtons(const FOLRemoveButtons& buttons)
{
    // Every page that comes to the front sets these first.
    followPageInFront();
    const std::pair<const std::optional<bool>*, int> states[] = {
        {&buttons.texture, kRemoveTexture}, {&buttons.mask, kRemoveMask}, {&buttons.border, kRemoveBorder}};
    // An unset optional means the page has nothing to say about that button, which then keeps its
    // state. The first star reaches the optional through the pointer and the second reads its
    // value.
    for (const auto& [state, tag] : states)
        if (*state) {
            button(tag)->setEnabled(**state);
            bigButton(tag)->setEnabled(**state);
        }
    // A page came to the front: a photo, clip-art or background chosen in the list while no
    // page was there can be added now, as a click on it would allow.
    const int kind = nThumbOpenMode;
    // Add is only ever switched on here, not off. Masks and borders are left out because they
    // depend on a selected object, which setValue looks after.
    if ((kind == 2 || kind == 3 || kind == 4) && getView()) {
        if (m_dlgGallery->thumbList()->getSelectedItemCount() > 0)
            button(kAdd)->setEnabled(true);
        if (m_bigGallery->thumbList()->getSelectedItemCount() > 0)
            bigButton(kAdd)->setEnabled(true);
    }
    enableAsBackground();
}

// True only while photos are listed (kind 3) and a page is active. One page is excluded: the first
// page of an album that has a cover, when the cover type is 4. A page without an album passes.
bool FOLGalleryController::pageTakesPhotoBackground() const
{
    FOLDrawView* v = getView();
    FOLDocument* page = v ? v->folDocument() : nullptr;
    if (!page || nThumbOpenMode != 3)
        return false;
    const CAlbumManager* album = page->getAlbum();
    return !(album && album->hasCoverPage() && CAlbumConfigData::sharedInstance().GetCoverType() == 4 &&
             album->getIndex(page) == 0);
}

// Each window's button needs both a page that takes a photo background and a thumbnail chosen in
// that window's own gallery.
void FOLGalleryController::enableAsBackground()
{
    const bool takes = pageTakesPhotoBackground();
    button(kSetAsBG)->setEnabled(takes && m_dlgGallery->thumbList()->getSelectedItemCount() > 0);
    bigButton(kSetAsBG)->setEnabled(takes && m_bigGallery->thumbList()->getSelectedItemCount() > 0);
}

void FOLGalleryController::pageInFront(FOLDrawView* view)
{
    if (!view)
        return;
    // Arms noPageInFront, which acts once for each time this is set. The connection below is
    // unique, so calling this repeatedly for the same view does not add a second one. It is
    // queued, so the check runs after the view's destruction is over.
    m_pageInFront = true;
    // Its window may go without the keyboard focus moving (it had left it already): the
    // page controls look again once the page is gone.
    connect(view, &QObject::destroyed, this, &FOLGalleryController::noPageInFront,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void FOLGalleryController::noPageInFront()
{
    // Called on every change of focus, so it has to be cheap and certain: it acts only if a page
    // was in front before, none is now, and no crop is going on. Crop mode keeps the buttons as it
    // set them.
    if (!m_pageInFront || getView() || !blShow)
        return;
    m_pageInFront = false;
    for (int tag : {kRetintor, kColorBal, kSetAsBG, kLasso, kShapes, kCrop, kText, kMultiLineText, kRemoveTexture,
                    kRemoveBorder, kRemoveMask, kAdd, kPrevious, kNext})
        for (FOLuBitmapButton* b : {button(tag), bigButton(tag)})
            if (b)
                b->setEnabled(false);
    // Forgotten so that a new page is followed even if its view happens to get the same address as
    // the old one.
    m_followedView = nullptr;
    FOLWindowRoles* r = roles();
    if (auto* templates = r ? dynamic_cast<FOLTemplateController*>(r->templatePanel()) : nullptr)
        templates->noPageInFront();
    if (r && r->toolbar())
        r->toolbar()->deselect();
    if (r && r->effectsBox())
        r->effectsBox()->deselect();
}

void FOLGalleryController::followPageInFront()
{
    FOLDrawView* v = getView();
    // Done even when the view has not changed, because m_pageInFront may have been cleared in the
    // meantime.
    pageInFront(v);
    if (v == m_followedView)
        return;
    // Recorded before the calls below: if one of them leads back into this method for the same
    // page, the test above ends it.
    m_followedView = v;
    if (!v || v->folDocument()->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    FOLWindowRoles* r = roles();
    // The template panel's Mirror follows what this page has to mirror.
    if (auto* templates = r ? dynamic_cast<FOLTemplateController*>(r->templatePanel()) : nullptr)
        templates->enableFlipForPage(v->folDocument());
    // As a selection made there would: the last selected object, or none; the toolbar's and
    // the effects box's selection buttons with it.
    if (CPaintObj* last = v->selection().empty() ? nullptr : v->lastSelectedObject()) {
        // The object's own announcement reaches the effects box with its effect flags.
        last->Select(false);
        // The panel and the toolbar take the object directly from here, and the return below keeps
        // the deselect calls from undoing it.
        setValue(last);
        if (r && r->toolbar())
            r->toolbar()->setValue(last);
        return;
    }
    // Nothing is selected on this page, so what the previous page's selection had enabled is
    // switched off in the panel, the toolbar and the effects box.
    deselect();
    if (r && r->toolbar())
        r->toolbar()->deselect();
    if (r && r->effectsBox())
        r->effectsBox()->deselect();
}

// --- pages ----------------------------------------------------------------------------------------------

void FOLGalleryController::navigateLeftClk() { navigate(-1); }

void FOLGalleryController::navigateRightClk() { navigate(1); }

// Steps one page, or one spread in the dual page view. Both lookups can come back empty, and the
// page in front then stays. Without an album or a view only the marking in the strip is refreshed.
void FOLGalleryController::navigate(int step)
{
    FOLController* c = controller();
    if (!c)
        return;
    CAlbumManager* album = c->albumData();
    FOLDrawView* v = getView();
    // Kept to be compared after the step: if the active document is still the same, no window
    // became active and the strip has to be marked from here.
    const FOLDocument* shown = c->getActiveDoc();
    if (album && v) {
        if (dualPageMode())
            displayDualPages(step < 0 ? FOLPageNavigation::kPreviousSpread : FOLPageNavigation::kNextSpread);
        else if (const auto index = FOLPageNavigation::neighbour(album->getIndex(v->folDocument()), step,
                                                                 album->getNoOfAlbumPages()))
            gotoPage(*index);
    }
    // A page window that became active has marked its page in the strip already.
    if (c->getActiveDoc() == shown)
        markCurrentPageInStoryBoard();
}

// Refreshes the strip first and sets the red border, 3 wide, on the active page afterwards, so
// that the mark is applied to the refreshed strip.
void FOLGalleryController::markCurrentPageInStoryBoard()
{
    FOLController* c = controller();
    if (!c)
        return;
    c->refreshStoryBoard();
    FOLWindowRoles* r = roles();
    CAlbumManager* album = c->albumData();
    if (r && r->storyBoard() && album)
        r->storyBoard()->setPageBorder(album->getIndex(c->getActiveDoc()), QColor::fromRgbF(1, 0, 0, 1), 3);
}

void FOLGalleryController::refreshStoryBoard()
{
    if (FOLController* c = controller())
        c->refreshStoryBoard();
}

// Brings a page to the front, opening it if needed, and sets the label. Indexes beyond either end
// wrap round.
void FOLGalleryController::gotoPage(int index)
{
    FOLController* c = controller();
    CAlbumManager* album = c ? c->albumData() : nullptr;
    // Without pages there is nowhere to go.
    if (!album || album->getNoOfAlbumPages() <= 0)
        return;
    // The second addition is needed because % keeps the sign in C++. With 12 pages, index 12 gives
    // 0, while -1 % 12 is -1, and adding 12 before the second % makes it 11.
    const int b = ((index % album->getNoOfAlbumPages()) + album->getNoOfAlbumPages()) % album->getNoOfAlbumPages();
    // A null document pointer means the page is not open yet; that case is handled further down.
    if (auto* open = dynamic_cast<FOLDocument*>(album->getDocPtr(b))) {
        c->bringPageToFront(*open);
        displayPageNo(b + 1, open);
        if (FOLDrawView* v = getView())
            v->m_bSelPhotoA = true;
        return;
    }
    // Asked for again after opening, since only then can the album know the document. If opening
    // failed, the label keeps the old page.
    c->openPage(b);
    if (auto* opened = dynamic_cast<FOLDocument*>(album->getDocPtr(b)))
        displayPageNo(b + 1, opened);
    // A page opened on its own is shown alone.
    if (FOLWindowRoles* r = roles(); r && r->toolbar() && r->toolbar()->viewModeSelected())
        r->toolbar()->leaveDualPageMode();
}

// The last page of the spread on show, nDualPgLastPg, is the starting point for the step. When
// there is no pair to show, the windows stay as they are.
void FOLGalleryController::displayDualPages(int code)
{
    FOLController* c = controller();
    CAlbumManager* album = c ? c->albumData() : nullptr;
    if (!album || !m_windows)
        return;
    if (const auto pair = FOLPageNavigation::dualPages(code, nDualPgLastPg, album->getNoOfAlbumPages(),
                                                       album->isFirstPagePosInRight()))
        m_windows->withLayout([&](FOLWindowLayout& l) { l.arrangeWindowsAsDualPage(pair->first, pair->second); });
}

// Takes the page number counted from 1. The label is updated in crop mode too, but the buttons are
// not. Outside it, a page in view switches on the page steps, the two text buttons and the shapes.
void FOLGalleryController::displayPageNo(int n, FOLDocument* document)
{
    FOLController* c = controller();
    CAlbumManager* album = c ? c->albumData() : nullptr;
    if (!document || !album)
        return;
    FOLPageNavigation::Album a;
    a.pages = album->noOfPages();
    a.panoramic = album->isPanaromic();
    a.cover = album->hasCoverPage();
    a.firstPageOnRight = album->isFirstPagePosInRight();
    // The wording depends on the cover, the side of the first page, panoramic albums and the
    // template flag. If no label comes back, the old one stays.
    if (const auto label = FOLPageNavigation::pageLabel(n, a, document->m_blTemplateFlag)) {
        m_pageLabel->setText(*label);
        m_pageLabel->setToolTip(*label);
    }
    // Crop mode keeps them off until it ends.
    if (!blShow)
        return;
    pageInFront(getView());
    button(kPrevious)->setEnabled(true);
    button(kNext)->setEnabled(true);
    // A page in view takes a new text whatever is selected on it, and a chosen photo as its
    // background where it can.
    for (int tag : {kText, kMultiLineText, kShapes})
        button(tag)->setEnabled(true);
    enableAsBackground();
}

// --- the big window ------------------------------------------------------------------------------------

void FOLGalleryController::showBigGallery(bool big) { big ? onShowBigGallery() : onShowSmallGallery(); }

// Enabling does more than disabling: it also restores Lasso and Retintor, which
// switchWindowsForCrop turns off when a crop ends in full screen. During a crop they are left
// alone.
void FOLGalleryController::setBigGalleryButtonEnabled(bool enabled)
{
    button(kBigGallery)->setEnabled(enabled);
    if (!enabled)
        return;
    // Crop mode left during full screen turned Lasso and Retintor off with it: they follow the
    // selected photo again.
    FOLDrawView* v = getView();
    if (!v || v->folDocument()->getEditMode() == FOLDocument::kEditModeCrop)
        return;
    // Null with an empty selection and for anything that is not a CPaintPhoto, and the loop below
    // then switches both buttons off.
    const auto* photo = v->selection().empty() ? nullptr : dynamic_cast<CPaintPhoto*>(v->lastSelectedObject());
    for (int tag : {kLasso, kRetintor})
        button(tag)->setEnabled(photo && photo->m_nPaintImg != 1);
}

void FOLGalleryController::showBigTemplate(bool big)
{
    // The Window menu's big template window is the template panel's own switch.
    FOLWindowRoles* r = roles();
    auto* templates = r ? dynamic_cast<FOLTemplateController*>(r->templatePanel()) : nullptr;
    if (!templates)
        return;
    big ? templates->onShowBigTemplate() : templates->onShowSmallTemplate();
}

void FOLGalleryController::onShowBigGallery()
{
    // The choice is carried over by index, which works because the big window lists the same
    // library and category and so shows the same files in the same order.
    const std::vector<int> selected = m_dlgGallery->nsMutArr_ListItem;
    // Set before showLibrary, which fills currentGallery(); otherwise the small pane would be
    // listed again instead of the big one.
    m_nViewMode = 1;
    button(kAdd)->setEnabled(false);
    button(kSetAsBG)->setEnabled(false);
    FOLController* c = controller();
    if (c) {
        c->m_layoutFlags.m_bIsBigGalleryVisible = true;
        c->m_layoutFlags.m_bIsGalleryVisible = false;
    }
    hide();
    // Passing the stored number through libraryOf first means that a value without a library, such
    // as 5, becomes list mode 1.
    showLibrary(libraryOf(preference("Last Library", 1)).listMode);
    m_bigGallery->selectIndexes(selected);
    m_bigWindow->show();
    m_bigWindow->raise();
    // Uses the copied list and not the big gallery's own selection, because selectIndexes may
    // still be waiting for the listing to finish. showLibrary has just switched both buttons off,
    // so they have to be set after it.
    if (getView() && !selected.empty()) {
        bigButton(kAdd)->setEnabled(true);
        bigButton(kSetAsBG)->setEnabled(pageTakesPhotoBackground());
    }
    if (c && c->windows())
        c->windows()->reArrangeWindows();
}

void FOLGalleryController::onShowSmallGallery()
{
    const std::vector<int> selected = m_bigGallery->nsMutArr_ListItem;
    // As on the way to the big window, the mode is changed before showLibrary so that the small
    // pane is the one that gets listed and selected.
    m_nViewMode = 0;
    FOLController* c = controller();
    if (c) {
        c->m_layoutFlags.m_bIsBigGalleryVisible = false;
        c->m_layoutFlags.m_bIsGalleryVisible = true;
    }
    m_bigWindow->hide();
    showLibrary(libraryOf(preference("Last Library", 1)).listMode);
    m_dlgGallery->selectIndexes(selected);
    show();
    raise();
    if (getView()) {
        // Both follow the photos still chosen, as they did on the way to the big window.
        button(kAdd)->setEnabled(bigButton(kAdd)->isEnabled() || !selected.empty());
        button(kSetAsBG)->setEnabled(!selected.empty() && pageTakesPhotoBackground());
    }
    // Arranged last, when the layout flags and the visibility of both windows already have their
    // new values.
    if (c && c->windows())
        c->windows()->reArrangeWindows();
}

// --- what the controller and the canvas ask -----------------------------------------------------------

bool FOLGalleryController::performKeyEquivalent(int macKeyCode, unsigned long flags)
{
    // S, E, T and C, forwarded by the canvas: shapes, effects, text and colour balance; and
    // the pane's own Command keys F2 to F7, as the pane takes them when it holds the keys.
    switch (macKeyCode) {
    case kFOLKeyS: pressBtmParentButton(kShapes); return true;
    case kFOLKeyE: pressBtmParentButton(kEffects); return true;
    case kFOLKeyT: pressBtmParentButton(kText); return true;
    case kFOLKeyC: pressBtmParentButton(kColorBal); return true;
    default: return m_dlgGallery->onKeyDown(static_cast<unsigned short>(macKeyCode), flags);
    }
}

// Counts the small pane's thumbnails even while the big window is shown.
int FOLGalleryController::itemCount() const { return m_dlgGallery->thumbList()->getTotalCount(); }

QString FOLGalleryController::itemText(bool big, int index) const
{
    return (big ? m_bigGallery : m_dlgGallery)->getItemText(index);
}

// An index outside the present list is ignored, so a caller may hold one from before a new
// listing.
void FOLGalleryController::setBorderColor(bool big, int index, const QColor& colour, unsigned size)
{
    FOLThumbListCtrl* list = (big ? m_bigGallery : m_dlgGallery)->thumbList();
    if (index >= 0 && index < list->getTotalCount())
        list->setBorderColor(index, colour, size);
}

// Redraws the selected thumbnails of the window in use only, one item at a time.
void FOLGalleryController::refreshSelectedItems()
{
    FOLGallery* gallery = currentGallery();
    for (int index : gallery->nsMutArr_ListItem)
        gallery->thumbList()->refreshItem(unsigned(index), unsigned(index));
}

// False when the library kind has no category of the selected name, in which case nothing was
// reloaded.
bool FOLGalleryController::reloadCategoryFolder() { return currentGallery()->reloadCategory(); }

void FOLGalleryController::restoreLastLibrary()
{
    // Sets the library kind alone and lists nothing, so it does not need the panel to be shown. If
    // nothing was ever stored, the kind keeps its value. A stored list mode 6 becomes kind 2.
    CAppInfo* s = settings();
    const QVariant last = s ? s->getPrefrenceInfo(QStringLiteral("Last Library")) : QVariant();
    if (!last.isValid())
        return;
    // A value that names no library gives the photos.
    nThumbOpenMode = libraryOf(last.toInt()).kind;
}
