/*
 * Runs the small template panel and holds the state it shares with the big template window. A
 * title fills the category list, a category fills the thumbnail list, and the file chosen there is
 * kept in m_szFileName for the page and favourites commands. Append, replace and double click load
 * that file into a page, record it in the album and save the project. m_iTmpGallery decides whose
 * list and options the commands use. The lists need a running controller, so initializeDialog()
 * does nothing until there is one.
 */
#include "FOLTemplateController.h"
#include "FOLApplicationOwned.h"

#include "ImportTemplateDlgController.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CEditAction.h"
#include "CPaintShape.h"
#include "FOLBigTemplateController.h"
#include "FOLWheelGesture.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLKeyTable.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLNewPagePlace.h"
#include "FOLProductRules.h"
#include "FOLSaveTemplateController.h"
#include "FOLTemplatePages.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "I_UI_Object_Info_Updater.h"
#include "ImportTemplateDlgController.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QString text(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

QPalette grey(QPalette palette)
{
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f, 1));
    return palette;
}

// The static is made at the first call and shared by whichever panel exists, so a dialog set once
// stays set when the panel is made anew. It starts empty, and LaunchColorPicker() does nothing
// while it is.
FOLTemplateController::FillDialog& fillDialog()
{
    static FOLTemplateController::FillDialog dialog;
    return dialog;
}

// Kept the same way as the fill dialog, but an empty asker is a normal state: callers then fall
// back to FOLSaveTemplateController::ask().
FOLTemplateController::NameAsker& nameAsker()
{
    static FOLTemplateController::NameAsker asker;
    return asker;
}

// The new-category entry of the favourites' category list.
QString newCategoryEntry() { return text("IDS_ALDATA_CMB_CAT1"); }

// The application controller's flags that say a template is being applied, set only for
// the length of one step and cleared however it ends.
class TemplateModeScope {
public:
    TemplateModeScope(FOLController& c, bool templateMode)
        : m_c(c)
    {
        m_c.m_blIsTemplateMode = templateMode;
        m_c.m_blMATOpen = true;
    }
    // Both flags are set to false, not put back to what they were. Scopes must therefore not be
    // nested, or the inner one would end template mode for the outer one too.
    ~TemplateModeScope()
    {
        m_c.m_blIsTemplateMode = false;
        m_c.m_blMATOpen = false;
    }
    // A copy would clear the flags when it is destroyed, while the first scope is still running.
    TemplateModeScope(const TemplateModeScope&) = delete;
    TemplateModeScope& operator=(const TemplateModeScope&) = delete;

private:
    FOLController& m_c;
};

} // namespace

// --- the fill dialog's gradient modes ----------------------------------------------------------

FOLBackgroundFill FOLBackgroundFill::forGradientMode(int mode)
{
    // A mode outside the table keeps linearMode 0 and setBrushType false, which tells the dialog's
    // side that no brush type was chosen. Mode 9003, for example, gives brush type 4 with linear
    // mode 2, and 9005 gives brush type 3 with linear mode 4.
    FOLBackgroundFill fill;
    struct Row {
        int mode, brush, linear;
    };
    static constexpr Row kRows[] = {{9001, 4, 1}, {9002, 4, 0}, {9003, 4, 2}, {9004, 4, 3}, {9005, 3, 4}, {9006, 3, 5}};
    fill.linearMode = 0;
    fill.setBrushType = false;
    for (const Row& r : kRows)
        if (r.mode == mode) {
            fill.brushType = r.brush;
            fill.linearMode = r.linear;
            fill.setBrushType = true;
        }
    return fill;
}

// Turns the dialog's answer into the gradient mode the canvas takes. Brush type 3 is decided by
// toCenter alone, and linearMode is not looked at. For the rest, linearMode 2 gives 9003, while 3
// and any value without a case give 9004.
int FOLBackgroundFill::gradientModeOf(const FOLBackgroundFill& fill)
{
    if (fill.brushType == 3)
        return fill.toCenter ? 9006 : 9005;
    switch (fill.linearMode) {
    case 1: return 9001;
    case 0: return 9002;
    case 2: return 9003;
    default: return 9004;
    }
}

// --- creation -------------------------------------------------------------------------------------

FOLTemplateController* FOLTemplateController::sharedTemplateController()
{
    // A QPointer turns null when the panel is deleted, as install() arranges when the windows go.
    // The next call then builds a new panel, where a plain static pointer would still hold the old
    // address.
    static QPointer<FOLTemplateController> shared;
    if (!shared) {
        shared = new FOLTemplateController;
        FOLDeleteWithApplication(shared);
    }
    return shared;
}

void FOLTemplateController::setFillDialog(FillDialog dialog) { fillDialog() = std::move(dialog); }
void FOLTemplateController::setNameAsker(NameAsker asker) { nameAsker() = std::move(asker); }

FOLTemplateController::FOLTemplateController()
    : QWidget(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("FOLTemplateController"));
    setWindowTitle(text("IDS_TOTEMPLATE_WINDOW"));
    setAutoFillBackground(true);
    setPalette(grey(palette()));
    // Makes the buttons and the thumbnail list but reads no folder: the lists stay empty until
    // initializeDialog().
    buildWindow();
    m_mnFavContext = new QMenu(this);
    m_deleteAction = m_mnFavContext->addAction(text("Delete"), this, [this] { deleteTemplateFile(); });
    m_mnFavContext->addAction(text("Copy"), this, [this] { copyTemplateFile(); });
    m_mnFavContext->addAction(text("Paste"), this, [this] { pasteTemplateFile(); });
    // The panel's own handlers use m_big without a check, for example through
    // setAppendReplaceEnabled(). No list may therefore be filled and no command run before this
    // line.
    m_big = new FOLBigTemplateController(this);
    connect(m_big->thumbList(), &FOLThumbListCtrl::listingDone, this, [this](int) { markUsedTemplates(); });
}

FOLTemplateController::~FOLTemplateController() { delete m_big; }

// Shows one of the six indicators and hides the others. Values out of range go to the nearest end:
// -1 shows the all-grey indicator 0, and 7 shows indicator 5, the worst.
void FOLTemplateController::showQualityLevel(int level)
{
    level = std::clamp(level, 0, 5);
    for (int i = 0; i <= 5; ++i)
        m_qualityIndicator[size_t(i)]->setVisible(i == level);
}

// The tag is the key by which button() finds the button later, and it is also part of the strip's
// name, so two buttons of this panel must not share one. The label serves both as the text key and
// as the object name. A null tooltip leaves the button without one.
FOLuBitmapButton* FOLTemplateController::makeButton(QWidget* parent, int tag, const char* label, const char* tooltip)
{
    const QString strip = QStringLiteral("Template_%1").arg(tag);
    FOLuBitmapButton::registerTextStrip(strip, text(label), 24);
    auto* button = new FOLuBitmapButton(strip, parent);
    button->setMinimumSize(button->sizeHint());
    // The label is a picture: a button wider than it would stretch the letters.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (tooltip)
        button->setToolTip(text(tooltip));
    button->setObjectName(QString::fromLatin1(label));
    m_buttons[tag] = button;
    return button;
}

void FOLTemplateController::buildWindow()
{
    // The panel takes the height the layout leaves it beside the Photos panel, on a low
    // screen less than its controls need: they scroll then, the list keeping a row at least.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("templatePanelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The widgets below are created with the panel as parent, but adding them to this layout moves
    // them into the content widget. That is what makes them scroll with it.
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* modes = new QHBoxLayout;
    for (auto [tag, label] : {std::pair{kTemplates, "IDS_TOTEMPLATE_TEMPLATES"}, {kFavourites, "IDS_TOTEMPLATE_FAVOURITES"}}) {
        FOLuBitmapButton* b = makeButton(this, tag, label, nullptr);
        b->setButtonType(FOLuBitmapButton::Radio);
        modes->addWidget(b);
    }
    FOLuBitmapButton* big = makeButton(this, kBig, "IDS_TOTEMPLATE_BIG", "IDS_TOTEMPLATE_BIG");
    modes->addWidget(big);
    layout->addLayout(modes);
    connect(button(kTemplates), &QAbstractButton::clicked, this, [this] { onTemplatesClk(); });
    connect(button(kFavourites), &QAbstractButton::clicked, this, [this] { onFavouritesClk(); });
    connect(big, &QAbstractButton::clicked, this, [this] { onShowBigTemplate(); });

    m_titles = new QComboBox(this);
    m_titles->setObjectName(QStringLiteral("otlTemplateTitle"));
    m_categories = new QComboBox(this);
    m_categories->setObjectName(QStringLiteral("m_cmb_Cat"));
    layout->addWidget(m_titles);
    layout->addWidget(m_categories);
    // QComboBox sends activated for a choice by the user, not for setCurrentIndex(). Code that
    // changes the index therefore has to call onSelchangeCatTitle() or onSelchangeCat() itself,
    // and refilling the boxes does not start these handlers.
    connect(m_titles, &QComboBox::activated, this, [this](int) { onSelchangeCatTitle(); });
    connect(m_categories, &QComboBox::activated, this, [this](int) { onSelchangeCat(); });

    auto* box = new QWidget(this);
    box->setMinimumSize(230, 110);
    // The box is the one item here with a stretch factor, so spare height goes to the thumbnail
    // list and the controls keep theirs.
    layout->addWidget(box, 1);
    m_ctrl1 = createTemplateList(box, 0x2018);
    FOLMacThumbnailMatrix* matrix = m_ctrl1->getThumbnailMatrix();
    connect(matrix, &FOLMacThumbnailMatrix::ThumbSelectionChangedNotification, this,
            [this](int index, const QString& path, int state) { onClickTemplate(index, path, state); });
    connect(matrix, &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification, this,
            [this](int, const QString& path) { onTemplateOpenDblClk(path); });
    connect(matrix, &FOLMacThumbnailMatrix::ThumbRightClickedNotification, this,
            [this](int index, const QString& path) { onRightClicked(index, path); });
    connect(m_ctrl1, &FOLThumbListCtrl::ThumbRightClickedNotification, this,
            [this](int index, const QString& path) { onRightClicked(index, path); });
    // A folder is listed in the background: its items take their marks once they are there.
    connect(m_ctrl1, &FOLThumbListCtrl::listingDone, this, [this](int) { markUsedTemplates(); });
    // With a page open, a drag drops the selection, so the selection cannot tell what is being
    // dragged. onDroppedImage() gets the item's index instead and selects it again before it
    // replaces the layout.
    connect(matrix, &FOLMacThumbnailMatrix::THCN_DRAGGING, this, [this](int) {
        if (activeDoc())
            m_ctrl1->deSelectAll();
    });

    auto* pages = new QHBoxLayout;
    for (auto [tag, label, tip] : {std::tuple{kLeft, "IDS_ALDATA_BTN_LEFT", "IDS_ALDATA_BTN_LEFT"},
                                   {kBoth, "IDS_ALDATA_BTN_CENTER", "IDS_ALDATA_BTN_CENTER"},
                                   {kRight, "IDS_ALDATA_BTN_RIGHT", "IDS_ALDATA_BTN_RIGHT"}}) {
        FOLuBitmapButton* b = makeButton(this, tag, label, tip);
        b->setButtonType(FOLuBitmapButton::Radio);
        // The position values are those of m_iPagePosition: -1 left, 0 both pages, 1 right. Each
        // handler captures its own value, so the tags are not needed again when a button is
        // clicked.
        const int position = tag == kLeft ? -1 : (tag == kBoth ? 0 : 1);
        connect(b, &QAbstractButton::clicked, this, [this, position] { onPagePositionClk(position); });
        pages->addWidget(b);
    }
    layout->addLayout(pages);

    struct Command {
        int tag;
        const char* label;
        const char* tooltip;
        void (FOLTemplateController::*run)();
    };
    static constexpr Command kCommands[] = {
        {kBlank, "ID_TOTEMPLATE_AddBlkPage", "ID_TOTEMPLATE_AddBlkPage", &FOLTemplateController::onBlankPgClk},
        {kAppend, "ID_TOTEMPLATE_Append", "ID_TOTEMPLATE_Append", &FOLTemplateController::onAppendPgClk},
        {kReplace, "ID_TOTEMPLATE_Replace", "ID_TOTEMPLATE_Replace", &FOLTemplateController::onReplacePgClk},
        {kAddToFav, "IDS_TOTEMPLATE_BUTTON_ADDTOFAV", "IDS_TOTEMPLATE_BUTTON_ADDTOFAV", &FOLTemplateController::onAddToCatClk},
        {kBackground, "ID_TOTEMPLATE_FillBakground", "ID_TOTEMPLATE_FillBakground", &FOLTemplateController::LaunchColorPicker},
        {kImport, "ID_TOTEMPLATE_Import", "ID_TOTEMPLATE_Import", &FOLTemplateController::onImportPgClk},
        {kFlip, "IDS_ALDATA_BTN_FLIPTEMPLATE", "IDS_ALDATA_BTN_FLIPTEMPLATE", &FOLTemplateController::onFlipPageCompostion},
    };
    auto* grid = new QVBoxLayout;
    QHBoxLayout* row = nullptr;
    int n = 0;
    for (const Command& c : kCommands) {
        // Every even count starts a new row of two. The seven commands make four rows, with the
        // flip button alone in the last one.
        if (n++ % 2 == 0) {
            row = new QHBoxLayout;
            grid->addLayout(row);
        }
        FOLuBitmapButton* b = makeButton(this, c.tag, c.label, c.tooltip);
        // The member pointer is copied into the handler, which runs long after this loop has
        // ended.
        const auto run = c.run;
        connect(b, &QAbstractButton::clicked, this, [this, run] { (this->*run)(); });
        row->addWidget(b);
    }
    layout->addLayout(grid);
    m_quality = new QLabel(text("IDS_TOTEMPLATE_QUALITY"), this);
    auto* quality = new QHBoxLayout;
    quality->addWidget(m_quality);
    // The print-quality indicator: five bars, as many lit as the selected photo's level
    // is good (green at best, red at worst); all grey while no photo is selected.
    static constexpr const char* kNames[] = {"otlButtonPQIDiable", "otlButtonPQI1", "otlButtonPQI2",
                                             "otlButtonPQI3", "otlButtonPQI4", "otlButtonPQI5"};
    const QColor lit[] = {Qt::gray, QColor(0, 170, 0), QColor(120, 190, 0), QColor(230, 200, 0),
                          QColor(255, 140, 0), QColor(220, 0, 0)};
    for (int level = 0; level <= 5; ++level) {
        QPixmap bars(60, 14);
        bars.fill(Qt::transparent);
        QPainter painter(&bars);
        // A lower level is a better one, so the count is turned round: level 1 lights all five
        // bars, level 3 lights three, level 5 a single one, and level 0 none. Bar i is 2(i + 1) +
        // 3 pixels high, from 5 to 13, and all bars end on the same bottom line because the height
        // is taken off 13.
        const int shown = level == 0 ? 0 : 6 - level;
        for (int i = 0; i < 5; ++i)
            painter.fillRect(i * 12, 13 - (i + 1) * 2 - 3, 10, (i + 1) * 2 + 3, i < shown ? lit[level] : QColor(150, 150, 150));
        // Painting must end before the pixmap is given to the label. Left alone, the painter would
        // stay active on it until the end of the loop body.
        painter.end();
        auto* indicator = new QLabel(this);
        indicator->setObjectName(QLatin1String(kNames[level]));
        indicator->setPixmap(bars);
        // The same starting state that showQualityLevel(0) gives: no photo selected yet.
        indicator->setVisible(level == 0);
        quality->addWidget(indicator);
        m_qualityIndicator[size_t(level)] = indicator;
    }
    quality->addStretch(1);
    layout->addLayout(quality);
    // As wide as the controls, which scroll up and down only; the wheel scrolls them, turning a
    // list only once it was clicked.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FOLWheelClaim::guardAll(this);
    // The horizontal scroll bar is off, so a narrower panel would cut the controls off with no way
    // to reach them. Room for the vertical bar is added because it takes its width from the
    // content when it appears.
    setMinimumWidth(content->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width());
    resize(250, 640);
}

// Everything except the style is fixed here, so lists made by this method look alike and take
// files of the template extension. The list comes back without a folder; onSelchangeCat() gives
// the panel's list one.
FOLThumbListCtrl* FOLTemplateController::createTemplateList(QWidget* box, unsigned style)
{
    auto* list = new FOLThumbListCtrl;
    _tThumbinfo info;
    info.nThumbWidth = 100;
    info.nThumbHeight = 100;
    info.dwStyle = style;
    info.clrBack = QColor::fromRgbF(0.74f, 0.74f, 0.74f, 1);
    info.clrImageBack = QColor(Qt::darkGray);
    info.clrText = Qt::white;
    info.clrSelection = QColor::fromRgbF(0.22f, 0.46f, 0.84f, 1);
    info.bAppIcon = 0xFFFFFFFF;
    info.szIconName = QStringLiteral("NORVANE_LOGO.ico");
    info.nBmpId = 0xFFFFFFFF;
    list->createThumbsCtrl(box, &info, QStringLiteral("_thumbs"), 0);
    list->deSelectAll();
    list->setExtensions(QLatin1String(FOLTemplateFolders::kExtension), false);
    list->setBorderColor(QColor(Qt::gray), 1);
    return list;
}

// Connects the one shared panel with the program's windows: panels, roles, drag sources and menu
// commands. The deletion at the end of the windows uses the panel as the connection's context, so
// if the panel has gone first the connection has gone with it and nothing is deleted twice. The
// menu handlers hold the bare panel pointer and rely on that shared lifetime.
void FOLTemplateController::install(FOLMainWindows& windows)
{
    FOLTemplateController* panel = sharedTemplateController();
    panel->m_windows = &windows;
    // The panel lives as long as the program's windows: a later run starts from a fresh
    // panel, not from the last run's shown windows, page buttons and list.
    QObject::connect(&windows, &QObject::destroyed, panel, [panel] { delete panel; });
    windows.registerPanel(FOLPanel::Template, panel);
    windows.registerPanel(FOLPanel::BigTemplate, panel->otlBigTemplateWin());
    windows.roles().setTemplatePanel(panel);
    windows.roles().setDragSource(FOLDragSource::SmallTemplate, panel);
    windows.roles().setDragSource(FOLDragSource::BigTemplate, panel->m_big);
    FOLMenuBars& menus = windows.menus();
    menus.registerCommand("newPage:", [panel](QAction*) { panel->onBlankPgClk(); });
    menus.registerCommand("appendPage:", [panel](QAction*) { panel->onAppendPgClk(); });
    menus.registerCommand(
        "replacePage:", [panel](QAction*) { panel->onReplacePgClk(); },
        [panel](const FOLMenuState& state) {
            // The state arrives const, so a copy is given the selection count of the template list
            // in use before the general rule for the command is asked.
            FOLMenuState s = state;
            s.templateSelectedCount = panel->currentList()->getSelectedItemCount();
            return FOLValidateMenuItem("replacePage:", s);
        });
    menus.registerCommand("fillBackground:", [panel](QAction*) { panel->LaunchColorPicker(); });
    menus.registerCommand("flipTemplates:", [panel](QAction*) { panel->onFlipPageCompostion(); });
    menus.registerCommand("addTemplateToFavourite:", [panel](QAction*) { panel->onAddToCatClk(); });
    // Templates a package import brings are listed as soon as it ends.
    ImportTemplateDlgController::setTemplatePanelRefresh([guard = QPointer<FOLTemplateController>(panel)] {
        if (guard)
            guard->fillFolderData();
    });
    // Comes last because it can go straight on to pageOpened() when a page is already open.
    // Without a controller it returns at once, and showEvent() makes up for it later.
    panel->initializeDialog();
}

QWidget* FOLTemplateController::otlBigTemplateWin() const { return m_big; }

// --- helpers ---------------------------------------------------------------------------------------

FOLController* FOLTemplateController::controller() const { return FOLController::sharedController(); }

FOLDocument* FOLTemplateController::activeDoc() const
{
    FOLController* c = controller();
    return c ? c->getActiveDoc() : nullptr;
}

bool FOLTemplateController::albumOpen() const
{
    FOLController* c = controller();
    return c && c->isAlbumOpen();
}

// Answer 1 is the second button, No; any other answer counts as Yes. The const_cast is there
// because the alert takes the panel as a parent, which cannot be const.
bool FOLTemplateController::ask(const char* key) const
{
    return FOLMac_Edtr_Alert::ask(const_cast<FOLTemplateController*>(this), text(key),
                                  {QStringLiteral("Yes"), QStringLiteral("No")})
        != 1;
}

void FOLTemplateController::notice(const char* key) const
{
    FOLMac_Edtr_Alert::runError(const_cast<FOLTemplateController*>(this), QString::fromLatin1(key));
}

// The failure text goes under a translated headline exactly as it was passed, so callers give the
// full reason, such as a file name with the system's message.
void FOLTemplateController::report(const QString& failure) const
{
    FOLMac_Edtr_Alert::run(const_cast<FOLTemplateController*>(this),
                           text("IDS_TEMPLATE_FAILED") + QLatin1Char('\n') + failure, {QStringLiteral("OK")},
                           QStringLiteral("Error"));
}

bool FOLTemplateController::shiftHeld() const
{
    return FOLMacFlagsFromQtModifiers(QApplication::keyboardModifiers()) & kFOLShiftKeyMask;
}
bool FOLTemplateController::controlHeld() const
{
    return FOLMacFlagsFromQtModifiers(QApplication::keyboardModifiers()) & kFOLControlKeyMask;
}

// Built anew for each call from the controller's current application path. Without a controller
// the path is empty, which is why initializeDialog() refuses to create or list folders then.
FOLTemplateFolders FOLTemplateController::folders() const
{
    FOLController* c = controller();
    return FOLTemplateFolders(c ? QString::fromStdString(c->getApplicationPath().string()) : QString());
}

// The selection count has to come from the window in use, while m_szFileName is shared by both
// windows. Commands that test for a choice therefore look at both.
FOLThumbListCtrl* FOLTemplateController::currentList() const
{
    return m_iTmpGallery == 1 ? m_big->thumbList() : m_ctrl1;
}

void FOLTemplateController::setAppendReplaceEnabled(bool chosen)
{
    // A chosen template is appended to the open album, page window or not; it replaces the
    // layout of the page in front only.
    const bool append = chosen && albumOpen();
    const bool replace = chosen && activeDoc();
    button(kAppend)->setEnabled(append);
    button(kReplace)->setEnabled(replace);
    m_big->setAppendReplaceEnabled(append, replace);
}

// Drops the file and the selection in both windows together, so that a later command cannot act on
// a template that neither list shows as chosen. It clears m_szFileName, so nothing may still be
// reading a reference to that string.
void FOLTemplateController::resetChoice()
{
    m_szFileName.clear();
    m_ctrl1->deSelectAll();
    m_big->thumbList()->deSelectAll();
    setAppendReplaceEnabled(false);
}

void FOLTemplateController::setFlipTemplatesEnabled(bool enabled)
{
    button(kFlip)->setEnabled(enabled);
    m_big->setFlipEnabled(enabled);
}

void FOLTemplateController::enableFlipForPage(FOLDocument* page)
{
    const CCanvasData* canvas = page ? page->getCanvasData() : nullptr;
    // There is something to mirror when the page has objects or its background is not fill type 0,
    // the plain colour, which looks the same either way round. No page means no flip.
    setFlipTemplatesEnabled(page && (!page->isDocumentEmpty() || (canvas && canvas->getCanvasFillType() != 0)));
}

void FOLTemplateController::pageOpened(FOLDocument& page)
{
    // Both windows: what needs a page works now; add to favourites in favourites mode,
    // append and replace with a chosen template, flip with something to mirror.
    for (int tag : {kBackground, kImport, kBlank}) {
        button(tag)->setEnabled(true);
        m_big->button(tag)->setEnabled(true);
    }
    button(kAddToFav)->setEnabled(m_bIsFavorites);
    // Both windows follow m_bIsFavorites, which onSelchangeCatTitle() sets from the title chosen
    // in this panel.
    m_big->button(kAddToFav)->setEnabled(m_bIsFavorites);
    setAppendReplaceEnabled(currentList()->getSelectedItemCount() > 0);
    enableFlipForPage(&page);
    // The page position, out of reach while no page was open, starts again from both pages.
    if (!button(kBoth)->isEnabled()) {
        // A disabled both-pages button is the sign that no page was in front before. When the user
        // merely goes from one open page to another the button is enabled, so this block is
        // skipped and the chosen position stays.
        for (int tag : {kLeft, kBoth, kRight})
            button(tag)->setEnabled(true);
        onPagePositionClk(0);
    }
}

void FOLTemplateController::noPageInFront()
{
    // Import and the blank page are left alone, since the album may still be open. albumClosed()
    // is the one that turns Import off.
    for (int tag : {kBackground, kAddToFav})
        for (FOLuBitmapButton* b : {button(tag), m_big->button(tag)})
            b->setEnabled(false);
    setFlipTemplatesEnabled(false);
    // A chosen template can still be appended to the album, but there is no layout to
    // replace; and no photo is selected to rate.
    setAppendReplaceEnabled(currentList()->getSelectedItemCount() > 0);
    showQualityLevel(0);
    // The next page opened starts again from both pages.
    for (int tag : {kLeft, kBoth, kRight})
        button(tag)->setEnabled(false);
}

void FOLTemplateController::albumClosed()
{
    // Without a page the page commands have nothing to work on, in either window. A blank
    // page still offers to start a new album.
    for (int tag : {kBackground, kImport, kFlip, kAddToFav}) {
        for (FOLuBitmapButton* b : {button(tag), m_big->button(tag)}) {
            // The state is reset as well, so that a button does not come back looking pressed when
            // it is enabled again.
            b->setState(0);
            b->setEnabled(false);
        }
    }
    resetChoice();
    // No page to place a template on: no position chosen, none to choose.
    m_iPagePosition = 0;
    // The position was reset directly and not through onPagePositionClk(0), which would light the
    // both-pages button. Here none of the three may be lit. Disabling them also makes the next
    // pageOpened() start from both pages.
    for (int tag : {kLeft, kBoth, kRight}) {
        button(tag)->setState(0);
        button(tag)->setEnabled(false);
    }
    m_BlCenterlineS = false;
    // No photo is selected any more.
    showQualityLevel(0);
}

void FOLTemplateController::enableControls(bool enable)
{
    for (int tag : {kTemplates, kFavourites, kAppend, kBlank, kReplace, kImport, kBackground, kFlip, kBig})
        button(tag)->setEnabled(enable);
    // Add to favourites is touched in favourites mode alone; enabling it here in template mode
    // would offer a command that onAddToCatClk() then ignores.
    if (m_nMode == FOLTemplateFolders::Favourites)
        button(kAddToFav)->setEnabled(enable);
    m_categories->setEnabled(enable);
    m_ctrl1->setViewEnabled(enable);
    m_big->enableControls(enable);
}

// The two windows share their commands and differ through these options: what a double click does,
// whether a drop appends, what the fill dialog starts from and how wide the border in the page
// strip is.
FOLTemplateWindowOptions FOLTemplateController::options() const
{
    return m_iTmpGallery == 1 ? FOLTemplateWindowOptions::big() : FOLTemplateWindowOptions::small();
}

// --- folders and lists ------------------------------------------------------------------------------

void FOLTemplateController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The lists are made once the program runs in its application folder.
    if (!m_initialized && controller()) {
        // Set once there is a controller, so a panel shown too early tries again the next time it
        // is shown, and later shows do not refill the lists.
        m_initialized = true;
        initializeDialog();
    }
}

void FOLTemplateController::initializeDialog()
{
    if (!controller())
        return;  // the folders are those of the running program's application folder
    m_initialized = true;
    QString error;
    // A failure here is just logged, and the lists are still filled with whatever folders can be
    // read.
    if (!folders().ensureFolders(&error))
        qWarning().noquote() << "Folianto:" << error;
    m_nMode = FOLTemplateFolders::Templates;
    fillFolderData();
    // Both windows: the page commands wait for a page; a blank page without an album offers
    // to start one.
    for (int tag : {kAddToFav, kImport, kBackground, kFlip, kReplace}) {
        button(tag)->setEnabled(false);
        m_big->button(tag)->setEnabled(false);
    }
    setAppendReplaceEnabled(false);
    onPagePositionClk(0);
    // Disabled after the position was set to both pages. pageOpened() takes the disabled buttons
    // as its sign to enable them and start afresh, so the call for an open page has to stay below
    // this loop.
    for (int tag : {kLeft, kBoth, kRight})
        button(tag)->setEnabled(false);
    if (FOLDocument* page = activeDoc())
        pageOpened(*page);
}

// Refills the titles and keeps the current one by its text, because its index can change when
// folders come or go. Signals are blocked while the box is cleared and filled, and
// onSelchangeCatTitle() is called once at the end to bring the categories and both lists up to
// date.
void FOLTemplateController::fillFolderData()
{
    const QString keep = m_titles->currentText();
    QSignalBlocker block(m_titles);
    m_titles->clear();
    m_titles->addItems(folders().titles());
    int index = m_titles->findText(keep);
    if (index < 0) {
        // The last category index chosen picks the title, as the lists were left; else the
        // first title that is not the favourites.
        FOLController* c = controller();
        const QVariant stored = c ? c->appInfo().getPrefrenceInfo(QStringLiteral("DlgAlbumDataLastSelIndex")) : QVariant();
        // A stored index counts from 1 up to the last title; 0 is treated like no stored value.
        // With the favourites first and then titles A and B, a stored 2 gives B, while 0 or 9
        // leaves -1 and the loop below stops at A.
        index = stored.isValid() && stored.toInt() > 0 && stored.toInt() < m_titles->count() ? stored.toInt() : -1;
        for (int i = 0; index < 0 && i < m_titles->count(); ++i)
            if (!FOLTemplateFolders::isFavoritesTitle(m_titles->itemText(i)))
                index = i;
    }
    // With nothing but the favourites in the list the first title is taken. An empty list gives
    // -1, which means no selection.
    m_titles->setCurrentIndex(std::max(index, m_titles->count() ? 0 : -1));
    onSelchangeCatTitle();
}

QString FOLTemplateController::getSelCatTitleName() const { return m_titles->currentText(); }

// An empty box and the new-category entry both stand for the default category, so the folder
// methods get a category name and not the text of a menu entry.
QString FOLTemplateController::getSelCatName() const
{
    const QString name = m_categories->currentText();
    return name.isEmpty() || name == newCategoryEntry() ? QString::fromLatin1(FOLTemplateFolders::kDefaultCategory) : name;
}

QString FOLTemplateController::categoryFolder() const { return folders().categoryFolder(getSelCatTitleName(), getSelCatName()); }

// The middle step of filling the panel: it takes the mode from the title, refills the categories
// and then calls onSelchangeCat() for the thumbnails and the big window's fillFolderData().
// Callers that must not open the question for a new category set m_filling around the call.
void FOLTemplateController::onSelchangeCatTitle()
{
    const QString title = getSelCatTitleName();
    m_bIsFavorites = FOLTemplateFolders::isFavoritesTitle(title);
    m_nMode = m_bIsFavorites ? FOLTemplateFolders::Favourites : FOLTemplateFolders::Templates;
    button(kTemplates)->setState(m_bIsFavorites ? 0 : 1);
    button(kFavourites)->setState(m_bIsFavorites ? 1 : 0);
    button(kAddToFav)->setEnabled(m_bIsFavorites && activeDoc());
    m_big->button(kAddToFav)->setEnabled(m_bIsFavorites && activeDoc());
    const QString keep = m_categories->currentText();
    {
        QSignalBlocker block(m_categories);
        m_categories->clear();
        if (m_bIsFavorites)
            m_categories->addItem(newCategoryEntry());
        // The new-category entry is recognised by its text alone. A folder of the same name is
        // left out, since choosing it would open the question for a name.
        for (const QString& category : folders().categories(title))
            if (category != newCategoryEntry())
                m_categories->addItem(category);
        int index = m_categories->findText(keep);
        if (index < 0 && m_bIsFavorites) {
            FOLController* c = controller();
            const QVariant name = c ? c->appInfo().getPrefrenceInfo(QStringLiteral("DlgAlbumDataLastFavoriteSelName")) : QVariant();
            index = m_categories->findText(name.toString());
            if (index < 0)
                index = m_categories->findText(QLatin1String(FOLTemplateFolders::kMyFavorites));
        }
        // The order for favourites is: the category shown before, the last one stored, the
        // standard favourites category, then index 1, the first after the new-category entry.
        // Index 0 remains when that entry is the sole one. Templates go from the category shown
        // before straight to index 0.
        m_categories->setCurrentIndex(index >= 0 ? index : (m_bIsFavorites && m_categories->count() > 1 ? 1 : 0));
    }
    // The menu with Delete, Copy and Paste belongs to the favourites; under any other title it is
    // taken off the list, so that the templates there cannot be deleted from it.
    m_ctrl1->setContextMenu(m_bIsFavorites ? m_mnFavContext : nullptr);
    onSelchangeCat();
    m_big->fillFolderData();
}

void FOLTemplateController::onSelchangeCat()
{
    // An empty category list is treated like the new-category entry: there is no folder to show,
    // so nothing is stored and the thumbnails are cleared. The question itself comes up in
    // favourites mode alone.
    const bool newEntry = m_categories->count() == 0 || m_categories->currentText() == newCategoryEntry();
    if (newEntry && m_bIsFavorites && !m_filling) {
        // The new-category entry asks for a favourite category.
        const auto typed = nameAsker() ? nameAsker()(text("New Favourite Category"))
                                       : FOLSaveTemplateController::ask(this, text("New Favourite Category"));
        if (typed) {
            QString error;
            switch (folders().newFavouriteCategory(*typed, &error)) {
            case FOLTemplateFolders::Outcome::Exists: notice("IDS_NEWCAT_MSG3"); break;
            case FOLTemplateFolders::Outcome::Invalid: notice("IDS_TEMPLATE_BADNAME"); break;
            case FOLTemplateFolders::Outcome::Failed: report(error); break;
            case FOLTemplateFolders::Outcome::Done:
                if (FOLController* c = controller())
                    c->appInfo().setPrefrenceInfo(QStringLiteral("DlgAlbumDataLastFavoriteSelName"),
                                                  FOLTemplateFolders::safeName(*typed));
                break;
            }
        }
        // The refill ends in this method again, where the new-category entry can still be the
        // current one. m_filling keeps it from asking for a name a second time, also after Cancel.
        m_filling = true;
        onSelchangeCatTitle();
        m_filling = false;
        return;
    }
    if (!newEntry) {
        if (FOLController* c = controller()) {
            // This is the index of the title, not of the category; fillFolderData() reads it back
            // to choose the title. The favourite category is stored by name instead.
            c->appInfo().setPrefrenceInfo(QStringLiteral("DlgAlbumDataLastSelIndex"), m_titles->currentIndex());
            if (m_bIsFavorites)
                c->appInfo().setPrefrenceInfo(QStringLiteral("DlgAlbumDataLastFavoriteSelName"), m_categories->currentText());
        }
    }
    m_ctrl1->clear();
    if (!newEntry)
        m_ctrl1->setFolder(categoryFolder(), false, 0);
    // The chosen file belonged to the folder just left, so the choice goes with it, and append and
    // replace wait for a new one.
    m_szFileName.clear();
    setAppendReplaceEnabled(false);
    markUsedTemplates();
}

void FOLTemplateController::markUsedTemplates()
{
    if (FOLController* c = controller())
        c->refreshRedIndicatorsCtrlForTemplate();
}

void FOLTemplateController::onTemplatesClk()
{
    for (int i = 0; i < m_titles->count(); ++i)
        if (!FOLTemplateFolders::isFavoritesTitle(m_titles->itemText(i))) {
            // A title that is not the favourites stays as it is. The first other title is chosen
            // when the favourites are current, and the lists are refilled in both cases.
            if (FOLTemplateFolders::isFavoritesTitle(getSelCatTitleName()))
                m_titles->setCurrentIndex(i);
            break;
        }
    onSelchangeCatTitle();
}

void FOLTemplateController::onFavouritesClk()
{
    const int index = m_titles->findText(QLatin1String(FOLTemplateFolders::kFavoritesTitle));
    if (index >= 0)
        m_titles->setCurrentIndex(index);
    // Switching to the favourites may land on the new-category entry when there is no category
    // yet. The flag keeps the name question away then, because the user has not chosen that entry.
    m_filling = true;
    onSelchangeCatTitle();
    m_filling = false;
}

// Built from the favourites path and not from the chosen title, so it names a favourites folder in
// either mode. The callers check m_bIsFavorites before they write there.
QString FOLTemplateController::favouriteCategoryFolder() const
{
    return QDir(folders().favouritesPath()).filePath(getSelCatName());
}

void FOLTemplateController::refreshAfterFavourites()
{
    m_filling = true;
    onSelchangeCatTitle();
    m_filling = false;
}

// --- the list's notifications ----------------------------------------------------------------------

void FOLTemplateController::onClickTemplate(int, const QString& path, int state)
{
    // A deselected item clears the choice if it is the chosen file or if nothing is selected any
    // more. If the user goes from A to B and the notice for A comes after the one for B, the path
    // differs and one item is still selected, so B stays chosen.
    if (state == 1)
        m_szFileName = path;
    else if (path == m_szFileName || currentList()->getSelectedItemCount() == 0)
        m_szFileName.clear(); // nothing chosen any more: no command may act on it
    setAppendReplaceEnabled(state == 1);
}

// The options choose between two meanings. One window opens the template: in a new album, on the
// single empty page, or else as an appended page. The other replaces the layout of the page in
// front, and does so when a page window is open.
void FOLTemplateController::onTemplateOpenDblClk(const QString& path)
{
    m_szFileName = path;
    if (options().doubleClickLoadsOnlyPage) {
        // The question to start an album is for no album at all: an album whose page
        // windows are all closed takes the template as a page of its own.
        if (!albumOpen()) {
            loadIntoNewAlbum(path);
            return;
        }
        // True means the double click was dealt with, also when loading failed and was reported.
        // Append is therefore tried only if the page did not qualify.
        if (loadIntoOnlyPage(path))
            return;
        onAppendPgClk();
        return;
    }
    if (FOLController* c = controller(); c && c->documentController().documentCount() > 0)
        onReplacePgClk();
}

bool FOLTemplateController::loadIntoOnlyPage(const QString& path)
{
    FOLController* c = controller();
    FOLDocument* page = activeDoc();
    CAlbumManager* album = c ? c->albumData() : nullptr;
    // The template goes on the page itself when the album has exactly one page, with no objects on
    // it and no gradient background (fill type 1). In any other case false leaves the page
    // untouched.
    if (!c || !page || !album || album->getNoOfAlbumPages() != 1 || !page->isDocumentEmpty()
        || !page->getCanvasData() || page->getCanvasData()->getCanvasFillType() == 1)
        return false;
    std::string error;
    {
        TemplateModeScope scope(*c, true);
        if (!FOLTemplatePages::loadIntoPage(*page, path, &error)) {
            report(QString::fromStdString(error));
            resetChoice();
            return true;
        }
    }
    // The album records the template under the page's path, so the project is saved after this
    // call. The page itself is marked as changed and not saved.
    album->appendOrReplaceTemplate(path, album->getAbsolutePathOfPage(album->getIndex(page)), 0);
    markUsedTemplates();
    if (!saveProject(*album))
        report(album->lastSaveError());
    page->updateChangeCount(FOLDocument::kChangeDone);
    showUnsavedInStrip(*page);
    resetChoice();
    setFlipTemplatesEnabled(true);
    return true;
}

// Asks first, then lets the controller make the album. That can end without one, so the page and
// the album are looked up after newDocument() and checked before they are used.
void FOLTemplateController::loadIntoNewAlbum(const QString& path)
{
    FOLController* c = controller();
    if (!c || !ask("IDS_CREATE_LBM"))
        return;
    c->newDocument();
    FOLDocument* page = activeDoc();
    CAlbumManager* album = c->albumData();
    if (!page || !album)
        return; // no album was made
    std::string error;
    // Declared outside the block so that the template flags are cleared before a failure is
    // reported in a dialog.
    bool loaded;
    {
        TemplateModeScope scope(*c, true);
        loaded = FOLTemplatePages::loadIntoPage(*page, path, &error);
    }
    if (!loaded) {
        report(QString::fromStdString(error));
    } else {
        album->appendOrReplaceTemplate(path, album->getAbsolutePathOfPage(album->getIndex(page)), 0);
        markUsedTemplates();
        // The album file keeps the page's template as the other template roads keep it.
        if (!saveProject(*album))
            report(album->lastSaveError());
        page->updateChangeCount(FOLDocument::kChangeDone);
        showUnsavedInStrip(*page);
        setFlipTemplatesEnabled(true);
    }
    // Has to stay last: appendPage() passes m_szFileName itself as path, and this call empties it.
    resetChoice();
}

void FOLTemplateController::onRightClicked(int index, const QString& path)
{
    // Index -1 is a click beside the thumbnails. Delete is hidden then, while Paste can still put
    // a file in the folder.
    const bool favourite = index != -1 && m_bIsFavorites;
    m_deleteAction->setVisible(favourite);
    m_deleteAction->setEnabled(favourite);
    if (favourite) {
        m_ctrl1->setContextMenu(m_mnFavContext);
        // Delete and Copy work on m_szFileName, so it takes the item under the pointer even if
        // another one is selected.
        m_szFileName = path;
    }
}

void FOLTemplateController::onDroppedImage(int index, std::optional<FOLPoint> pagePoint)
{
    FOLDocument* page = activeDoc();
    if (!page)
        return;
    // In the window whose drops append, the index refers to the big list. An index without an item
    // gives an empty name, and appendPage() then returns if nothing is selected either.
    if (options().dropAppends) {
        m_szFileName = m_big->thumbList()->item(index) ? getItemTextOf(m_big->thumbList(), index) : QString();
        onAppendPgClk();
        return;
    }
    // The half a template is dropped on chooses the page for this drop only: the position
    // buttons keep what the user set, so a later double click or menu command does not land
    // on that half unseen.
    const int kept = m_iPagePosition;
    if (pagePoint && page->getCanvasData()) {
        const CCanvasData& canvas = *page->getCanvasData();
        // The left and top edges belong to a page, the right and bottom edges do not. With pages
        // from 0 to 400 and from 400 to 800, a drop at x = 400 is on the right page alone. A half
        // of width 0 takes no drop, and a drop outside both halves keeps the position set by the
        // buttons.
        const auto inside = [&](const FOLRect& r) {
            return r.size.width > 0 && pagePoint->x >= r.origin.x && pagePoint->x < r.origin.x + r.size.width
                && pagePoint->y >= r.origin.y && pagePoint->y < r.origin.y + r.size.height;
        };
        if (inside(canvas.getLeftPage()))
            onPagePositionClk(-1);
        else if (inside(canvas.getRightPage()))
            onPagePositionClk(1);
    }
    // Restores the selection that the drag removed. The file name is set explicitly afterwards, so
    // the replacement does not depend on a selection notice.
    m_ctrl1->selectItem(index, index, true);
    m_szFileName = getItemText(index);
    onReplacePgClk();
    // Runs after the replacement, which reads m_iPagePosition. It also sets the canvas's
    // right-page mark back to match the kept position.
    onPagePositionClk(kept);
}

const QObject* FOLTemplateController::thumbnailMatrix() const { return m_ctrl1->getThumbnailMatrix(); }

QString FOLTemplateController::getItemTextOf(const FOLThumbListCtrl* list, int index)
{
    QString path;
    list->getItemText(index, &path);
    return path;
}

QString FOLTemplateController::getItemText(int index) const { return getItemTextOf(m_ctrl1, index); }

int FOLTemplateController::templateItemCount() const { return m_ctrl1->getTotalCount(); }

// The path of an item in either window's list, or an empty string for an index out of range. A
// caller can thus walk the indexes while a folder is still being listed.
QString FOLTemplateController::templateItemText(bool big, int index) const
{
    const FOLThumbListCtrl* list = big ? (m_big ? m_big->thumbList() : nullptr) : m_ctrl1;
    return list && index >= 0 && index < list->getTotalCount() ? getItemTextOf(list, index) : QString();
}

void FOLTemplateController::setTemplateBorderColor(bool big, int index, const QColor& colour, unsigned size)
{
    FOLThumbListCtrl* list = big ? (m_big ? m_big->thumbList() : nullptr) : m_ctrl1;
    if (list && index >= 0 && index < list->getTotalCount())
        list->setBorderColor(index, colour, size);
}

void FOLTemplateController::appendPageFromItem(int index, const FOLPoint& pagePoint) { onDroppedImage(index, pagePoint); }

// --- page position ---------------------------------------------------------------------------------

void FOLTemplateController::onPagePositionClk(int position)
{
    // Other values are ignored, and the former position stays.
    if (position < -1 || position > 1)
        return;
    m_iPagePosition = position;
    button(kLeft)->setState(position == -1);
    button(kBoth)->setState(position == 0);
    button(kRight)->setState(position == 1);
    // The canvas stores just whether the right page is meant, so left and both pages look the same
    // to it. The three-way choice lives in m_iPagePosition.
    if (FOLDocument* page = activeDoc()) {
        if (page->getCanvasData())
            page->getCanvasData()->setIsRightPos(position == 1);
    }
}

// --- page commands ---------------------------------------------------------------------------------

void FOLTemplateController::saveCurrent()
{
    // Saves the page in front to its own file before another page is added; holding Shift skips
    // this. A page that is not in the album has no index and is passed over. A failed save is
    // reported, but the command that called goes on.
    FOLController* c = controller();
    FOLDocument* page = activeDoc();
    CAlbumManager* album = c ? c->albumData() : nullptr;
    if (!page || !album)
        return;
    const int index = album->getIndex(page);
    std::string error;
    if (index >= 0 && !page->customSave(album->getAbsolutePathOfPage(index), error))
        report(QString::fromStdString(error));
}

// Works once for each page: isNew() marks a page whose cell has not been made, and clearing it at
// the end makes a second call return early.
void FOLTemplateController::enterStrip(FOLDocument& page)
{
    // The page strip gets the new page's cell now, not once its window has drawn: a window
    // hidden at once by the next page (a second click, another spread shown) never draws.
    FOLController* c = controller();
    CAlbumManager* album = c ? c->albumData() : nullptr;
    CActiveAlbumPage* entry = page.pageEntry();
    const int at = album ? album->getIndex(&page) : -1;
    if (!entry || !entry->isNew() || at < 0)
        return;
    c->refreshStoryBoardPage(album->getAbsolutePathOfPage(at).toStdString(), at, false);
    entry->setIsNew(false);
}

// newDocument() takes no arguments, so the index and the blank flag travel in the controller's
// fields and must be set before the call. The flag is cleared straight after it, whether or not a
// page was made. The controller is not checked here; the callers have done so.
FOLDocument* FOLTemplateController::newPage(int index, bool blank)
{
    FOLController* c = controller();
    c->m_nCurrentAlbIdx = index;
    c->m_blIsNew = blank;
    FOLDocument* page = c->documentController().newDocument();
    c->m_blIsNew = false;
    return page;
}

// Asks only if the previous page has guide lines and the new one has an entry to take them. The
// shared pointer keeps the previous entry alive even if its page is closed meanwhile.
void FOLTemplateController::offerGuideLines(const std::shared_ptr<CActiveAlbumPage>& previous, FOLDocument& page)
{
    CActiveAlbumPage* entry = page.pageEntry();
    if (!previous || !entry || previous->getPageGridLinesCount() == 0 || !ask("IDS_GRIDLINE_SETTINGS"))
        return;
    FOLTemplatePages::copyGuideLines(*previous, *entry);
    if (FOLDocumentView* view = page.drawView())
        view->onUpdate(0, nullptr);
}

void FOLTemplateController::markPageInStoryBoard(unsigned width)
{
    FOLController* c = controller();
    FOLDocument* page = activeDoc();
    if (!c || !page || !c->albumData())
        return;
    // The strip is refreshed before the border is set, so that the new page's cell is there to
    // take it.
    c->refreshStoryBoard();
    if (FOLWindowRoles* roles = c->windows() ? c->windows()->windowRoles() : nullptr)
        if (FOLStoryBoardRole* strip = roles->storyBoard())
            strip->setPageBorder(c->albumData()->getIndex(page), QColor(Qt::red), width);
}

void FOLTemplateController::showUnsavedInStrip(const FOLDocument& page)
{
    // The page is not saved here (its history stays one undo step), so the strip is given
    // its look as it is now.
    FOLController* c = controller();
    if (FOLWindowRoles* roles = c && c->windows() ? c->windows()->windowRoles() : nullptr)
        if (FOLStoryBoardRole* strip = roles->storyBoard())
            strip->showUnsavedPage(page);
}

// True when the album is full; the user has been told by then, so callers simply stop. Without an
// album, or without a product that sets a limit, the answer is false.
bool FOLTemplateController::refusesMorePages()
{
    FOLController* c = controller();
    const CAlbumManager* album = c ? c->albumData() : nullptr;
    if (!album)
        return false;
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    const bool userDefined = CAlbumSetupState::sharedInstance().m_blUserDefined;
    // The limit is the chosen product's; an album opened without one has none.
    const auto cover = chosen.getSelectedCoverObject();
    if (!userDefined && !(cover && chosen.GetProductMode() >= 0))
        return false;
    // The album is full as soon as it has as many pages as the limit: with a limit of 40, page 40
    // can still be added to 39, and the next one is refused. In product mode 6 a limit of 0 counts
    // as well, so the comparison holds for any number of pages.
    const int limit = FOLPageLimit(userDefined, chosen.GetProductMode(), cover ? cover->getPageQty() : QStringList(),
                                   FOLMaxPageLimitOn(c->getApplicationPath()));
    // A cover that names no page quantity sets no limit; a product of mode 6 takes no more
    // pages.
    if ((limit > 0 || chosen.GetProductMode() == 6) && album->noOfPages() >= limit) {
        notice("IDS_TEMPLATE_PAGESCANT");
        return true;
    }
    return false;
}

void FOLTemplateController::onBlankPgClk() { addBlankPage(shiftHeld(), controlHeld()); }

// Adds a blank page, or offers a new album where none is open. Shift leaves the page in front
// unsaved, and Ctrl puts the new page after it instead of at the end. The new page is saved to its
// own file first and the project second, so the project does not name a page that was never
// written unless that save failed.
void FOLTemplateController::addBlankPage(bool shift, bool control)
{
    m_BlCenterlineS = true;
    FOLController* c = controller();
    if (!c)
        return;
    CAlbumManager* album = c->albumData();
    // An open album takes the page even with all its page windows closed: the question
    // is for starting an album where none is open.
    if (!album || !c->isAlbumOpen()) {
        if (ask("IDS_CREATE_LBM"))
            c->newDocument();
        return;
    }
    if (refusesMorePages())
        return;
    // Stays ahead of the lookup of the page in front, since a document closed by this call would
    // leave that pointer dangling.
    c->closeDocWhenVirtualMemoryIsLow();
    if (FOLWindowRoles* roles = c->windows() ? c->windows()->windowRoles() : nullptr)
        if (FOLToolbarRole* toolbar = roles->toolbar(); toolbar && toolbar->viewModeSelected())
            toolbar->leaveDualPageMode();
    if (!shift)
        saveCurrent();
    // Counted before the page is made, because its window shows the page numbers. The count is
    // taken back below if no page comes.
    c->countPageEntries(1);

    FOLDocument* previous = activeDoc();
    const int previousIndex = previous ? album->getIndex(previous) : -1;
    // Fetched before newPage(), because afterwards the page in front can be the new one, and the
    // guide lines offered are those of the page before it.
    const std::shared_ptr<CActiveAlbumPage> previousEntry = album->getActiveAlbumPage(previousIndex);
    // At the end of the book, or with Ctrl held after the page in front.
    const int wanted = control && previousIndex >= 0 ? previousIndex + 1 : album->getNoOfAlbumPages();
    // With 10 pages and index 3 in front, the wanted index is 4 with Ctrl and 10 without.
    // FOLNewPageIndex() has the last word on the index used.
    FOLDocument* page = newPage(FOLNewPageIndex(*album, wanted), true);
    if (!page) {
        c->countPageEntries(-1);
        return;
    }
    // A page put in before open ones moves those on: their windows take their new numbers.
    FOLRetitleAlbumWindows();
    offerGuideLines(previousEntry, *page);
    if (page->getEditMode() == FOLDocument::kEditModeNormal)
        enableFlipForPage(page);
    // Looked up again and not taken from the wanted index, which FOLNewPageIndex() may have
    // changed.
    const int at = album->getIndex(page);
    std::string error;
    if (!page->saveDocument(album->getAbsolutePathOfPage(at).toStdString(), error))
        report(QString::fromStdString(error));
    enterStrip(*page);
    if (!saveProject(*album))
        report(album->lastSaveError());
    I_UI_Object_Info_Updater().On_Object_Leave(nullptr);
    markPageInStoryBoard(options().storyBoardBorder);
    m_bBlankPageAdded = true;
    if (c->m_blShowGridLine)
        c->appInfo().setPrefrenceInfo(QStringLiteral("Show GridLine"), 2);
}

void FOLTemplateController::onAppendPgClk() { appendPage(shiftHeld()); }

// Adds the chosen template as a new last page. The steps match those of addBlankPage(), but the
// page is read from the template file, its objects are locked, and the album records which
// template it came from. An item that is selected without a file name makes no page.
void FOLTemplateController::appendPage(bool shift)
{
    FOLController* c = controller();
    if (!c || (m_szFileName.isEmpty() && currentList()->getSelectedItemCount() == 0))
        return;
    CAlbumManager* album = c->albumData();
    if (!album || !c->isAlbumOpen()) {
        // Without an album the template is opened as a double click opens it.
        if (!m_szFileName.isEmpty())
            loadIntoNewAlbum(m_szFileName);
        else if (ask("IDS_CREATE_LBM"))
            c->newDocument();
        resetChoice();
        return;
    }
    // The book the product binds takes no pages past its largest quantity, by any road.
    if (refusesMorePages()) {
        resetChoice();
        return;
    }
    if (!shift)
        saveCurrent();
    // A copy of the name, so the rest of the method keeps it even if the choice changes while the
    // page is made or a question is open.
    const QString file = m_szFileName;
    if (!file.isEmpty()) {
        FOLDocument* previous = activeDoc();
        const std::shared_ptr<CActiveAlbumPage> previousEntry =
            previous ? album->getActiveAlbumPage(album->getIndex(previous)) : nullptr;
        const QString docName = c->getDocName();
        FOLDocument* page = nullptr;
        // Counted before the page is made, as a blank page is: its window shows its numbers.
        c->countPageEntries(1);
        {
            TemplateModeScope scope(*c, true);
            // The document name is the way the new page learns which file to read. The album's own
            // name is put back right after the call, also when no page was made, so that nothing
            // else sees the template's name.
            c->setDocName(file);
            page = newPage(FOLNewPageIndex(*album, album->getNoOfAlbumPages()), false);
            c->setDocName(docName);
        }
        if (!page) {
            c->countPageEntries(-1);
            resetChoice();
            return;  // the page reader has said why
        }
        // Locked before the page is saved, so that the lock is already set when the page file is
        // written.
        for (const auto& object : page->getObjects())
            object->m_bLock = true;
        offerGuideLines(previousEntry, *page);
        const QString pagePath = album->getAbsolutePathOfPage(album->getIndex(page));
        std::string error;
        if (!page->saveDocument(pagePath.toStdString(), error))
            report(QString::fromStdString(error));
        enterStrip(*page);
        // Recorded after the page has its file, because the path is the key of the record, and
        // before saveProject(), so that the project file includes it.
        album->appendOrReplaceTemplate(file, pagePath, 0);
        markUsedTemplates();
        if (!saveProject(*album))
            report(album->lastSaveError());
        if (FOLWindowRoles* roles = c->windows() ? c->windows()->windowRoles() : nullptr)
            if (FOLToolbarRole* toolbar = roles->toolbar(); toolbar && toolbar->viewModeSelected())
                toolbar->leaveDualPageMode();
    }
    if (activeDoc()) {
        resetChoice();
        setFlipTemplatesEnabled(true);
    }
}

void FOLTemplateController::onReplacePgClk()
{
    FOLController* c = controller();
    if (!c || (currentList()->getSelectedItemCount() == 0 && m_szFileName.isEmpty()))
        return;
    FOLDocument* page = activeDoc();
    // A layout is replaced in normal edit mode only. Otherwise the choice is dropped, and the
    // command ends without a message.
    if (!page || page->getEditMode() != FOLDocument::kEditModeNormal) {
        resetChoice();
        return;
    }
    const QString file = m_szFileName;
    if (!file.isEmpty()) {
        int flag = 0;
        std::string error;
        FOLTemplatePages::Outcome outcome;
        {
            TemplateModeScope scope(*c, true);
            // The question is passed as a callback, so replaceLayout() decides whether it is
            // needed. It works on the half given by m_iPagePosition, and the flag it fills in goes
            // on to the album's record. The template flags cover this call and are cleared before
            // a failure is reported.
            outcome = FOLTemplatePages::replaceLayout(*page, file, m_iPagePosition, [this] { return ask("IDS_ALDATA_MSG2"); },
                                                      &flag, &error);
        }
        if (outcome == FOLTemplatePages::Outcome::Failed)
            report(QString::fromStdString(error));
        // An outcome that is neither Failed nor Replaced changes no record and marks nothing as
        // modified; the choice is cleared all the same.
        if (outcome == FOLTemplatePages::Outcome::Replaced) {
            if (CAlbumManager* album = c->albumData()) {
                album->appendOrReplaceTemplate(file, album->getAbsolutePathOfPage(album->getIndex(page)), flag);
                markUsedTemplates();
                if (!saveProject(*album))
                    report(album->lastSaveError());
            }
            // Unlike an appended page, a replaced one is not saved here, just marked as changed.
            page->updateChangeCount(FOLDocument::kChangeDone);
            showUnsavedInStrip(*page);
        }
    }
    resetChoice();
    setFlipTemplatesEnabled(activeDoc() != nullptr);
    c->refreshRedIndicatorsCtrl();
}

void FOLTemplateController::onImportPgClk()
{
    if (!m_windows)
        return;
    // Goes through the menu command, so the button and the menu do the same thing.
    m_windows->menus().performCommand("importPages:");
}

void FOLTemplateController::onFlipPageCompostion()
{
    FOLController* c = controller();
    FOLDocument* page = activeDoc();
    // The question comes before anything is touched, so No leaves the page and its modified mark
    // as they were.
    if (!page || !ask("IDS_FLIP_TEMPLATES"))
        return;
    page->flipTheObjectArrangements(0);
    page->setModifiedFlag(true);
    if (FOLDocumentView* view = page->drawView())
        view->onUpdate(0, nullptr);
    if (c && c->oFlagOpen)
        if (FOLWindowRoles* roles = c->windows() ? c->windows()->windowRoles() : nullptr)
            if (FOLInfoPanelRole* info = roles->infoPanel())
                info->refreshInfoPanel();
}

// Lets the user choose a background and applies it as one undo step. The dialog starts either from
// the page's present fill or from the preferred colour, depending on the window's options. It
// changes the fill in place and returns false on Cancel, in which case no step is made.
void FOLTemplateController::LaunchColorPicker()
{
    FOLController* c = controller();
    FOLDocument* page = activeDoc();
    FOLDocumentView* view = page ? page->drawView() : nullptr;
    CCanvasData* canvas = page ? page->getCanvasData() : nullptr;
    if (!c || !view || !canvas || !fillDialog())
        return;
    FOLBackgroundFill fill;
    if (options().fillOpensOnPageFill) {
        const CPaintShape* shape = canvas->getShapeObj();
        switch (canvas->getCanvasFillType()) {
        case 0: {
            const QColor colour = shape ? shape->getShapeSolidColor() : QColor();
            // A page without a valid colour opens the dialog on white; a gradient falls back to
            // red and blue in the same way.
            fill.start = colour.isValid() ? colour : QColor::fromRgbF(1, 1, 1, 1);
            fill.brushType = 1;
            break;
        }
        case 1: {
            fill = FOLBackgroundFill::forGradientMode(shape ? shape->getShapeGradientFillMode() : 0);
            const QColor start = shape ? shape->getShapeGradientStartColor() : QColor();
            const QColor end = shape ? shape->getShapeGradientEndColor() : QColor();
            fill.start = start.isValid() ? start : QColor::fromRgbF(1, 0, 0, 1);
            fill.end = end.isValid() ? end : QColor::fromRgbF(0, 0, 1, 1);
            break;
        }
        default: fill.setBrushType = false; break;
        }
    } else {
        const QVariant preferred = c->appInfo().getPrefrenceInfo(QStringLiteral("DefaultSoildColorForBG"));
        if (preferred.canConvert<QColor>() && preferred.value<QColor>().isValid())
            fill.start = preferred.value<QColor>();
    }
    if (!fillDialog()(fill))
        return;
    // The action gets the canvas while it still has its old fill, and Do() follows once the new
    // fill is set. Keep the steps between them in this order.
    auto* action = new CChangeBGAction(view, 33021, canvas);
    view->setLastAction(action);
    canvas->initializeRightRectForPage(m_iPagePosition);
    // Brush type 1 is a plain colour, types 3 and 4 are gradients. For these, gradientModeOf()
    // turns the dialog's settings into one of the modes 9001 to 9006.
    if (fill.brushType == 1) {
        canvas->setPatternTypeForFill(0);
        canvas->setPatternArgumentForFill(fill.start);
    } else if (fill.brushType == 3 || fill.brushType == 4) {
        canvas->setPatternTypeForFill(1);
        canvas->setPatternArgumentForFill(FOLBackgroundFill::gradientModeOf(fill), fill.start.toRgb(), fill.end.toRgb(),
                                          9022, 0, 0);
    }
    // With both pages chosen the page takes one background: the right half goes before the
    // step is recorded, so that undo brings it back.
    if (m_iPagePosition == 0 && canvas->getShapeObjRight())
        canvas->releaseRightRect();
    canvas->setShapeModifiedFlag(true);
    action->Do();
    if (FOLWindowRoles* roles = c->windows() ? c->windows()->windowRoles() : nullptr)
        if (FOLLibraryPanelsRole* panels = roles->libraryPanels()) {
            FOLRemoveButtons buttons;
            // Fill type 2 is a texture. After a colour or gradient was applied this is false, so
            // the button that removes a texture is turned off.
            buttons.texture = canvas->getCanvasFillType() == 2;
            panels->setRemoveButtons(buttons);
        }
    c->restoreLastLibrary();
    view->onUpdate(0, nullptr);
}

// --- favourites ------------------------------------------------------------------------------------

void FOLTemplateController::onAddToCatClk()
{
    // Saves the page in front as a template in the current favourite category. It needs favourites
    // mode and a real category; on the new-category entry it does nothing.
    FOLController* c = controller();
    FOLDocument* page = activeDoc();
    if (!c || !page)
        return;
    const QString category = m_categories->currentText();
    if (!m_bIsFavorites || category.isEmpty() || category == newCategoryEntry())
        return;
    const auto typed = nameAsker() ? nameAsker()(text("IDS_ALDATA_BTN_ADDTOFAV2"))
                                   : FOLSaveTemplateController::ask(this, text("IDS_ALDATA_BTN_ADDTOFAV2"));
    if (typed) {
        // chkFile() makes the typed text into a file name, and an empty result means the name
        // cannot be used. The question about overwriting comes up only when a file of that name
        // exists.
        const QString name = FOLTemplateFolders::chkFile(*typed);
        if (name.isEmpty()) {
            notice("IDS_TEMPLATE_BADNAME");
        } else {
            const QString path = QDir(favouriteCategoryFolder()).filePath(name);
            if (!QFileInfo::exists(path) || ask("IDS_ALDATA_MSG1")) {
                std::string error;
                bool saved;
                {
                    TemplateModeScope scope(*c, true);
                    saved = FOLTemplatePages::saveTemplate(*page, path, &error);
                }
                if (!saved)
                    report(QString::fromStdString(error));
                // The list is read again after a failed save too, so it shows what is really in
                // the folder.
                refreshAfterFavourites();
            }
        }
    }
    // Gives the page its activation back after the name dialog, also when the dialog was
    // cancelled.
    if (FOLDocumentView* view = page->drawView())
        view->onActivateView(true);
}

void FOLTemplateController::deleteTemplateFile()
{
    if (m_szFileName.isEmpty() || !ask("IDS_ALDATA_LCTRL_DELETE"))
        return;
    QFile file(m_szFileName);
    if (!file.remove()) {
        report(QStringLiteral("%1: %2").arg(m_szFileName, file.errorString()));
    } else {
        // Saving the favourite wrote its ".jpg" preview beside it; it goes with it.
        const QFileInfo info(m_szFileName);
        // Just the last suffix is exchanged, so "a.b.ext" takes "a.b.jpg" with it. A file that is
        // itself a ".jpg" has been removed already. The result is not checked, as a favourite may
        // have no preview.
        if (info.suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0)
            QFile::remove(info.dir().filePath(info.completeBaseName() + QStringLiteral(".jpg")));
    }
    // Cleared even when the file could not be removed, so a second Delete needs a new choice.
    m_szFileName.clear();
    refreshAfterFavourites();
}

// Remembers the path and not the contents. The file is read when it is pasted, so it must still be
// there then.
void FOLTemplateController::copyTemplateFile() { m_copySource = m_szFileName; }

void FOLTemplateController::pasteTemplateFile()
{
    if (m_copySource.isEmpty() || !m_bIsFavorites)
        return;
    const QString folder = favouriteCategoryFolder();
    QString target, error;
    using O = FOLTemplateFolders::Outcome;
    // The first try does not overwrite: an existing file gives Exists and fills in target, which
    // the question and replaceWithCopy() then use. If the user answers No, the outcome stays
    // Exists, and nothing is changed or reported.
    O outcome = FOLTemplateFolders::pasteTemplate(m_copySource, folder, &target, &error);
    if (outcome == O::Exists
        && FOLMac_Edtr_Alert::ask(this, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_FILE_OVERWRITE_MSG"),
                                                                QFileInfo(target).fileName()),
                                  {QStringLiteral("Yes"), QStringLiteral("No")})
               != 1)
        outcome = FOLTemplateFolders::replaceWithCopy(m_copySource, target, &error);
    if (outcome == O::Failed)
        report(error);
    refreshAfterFavourites();
}

// --- windows ----------------------------------------------------------------------------------------

void FOLTemplateController::onShowBigTemplate()
{
    // Set before the list is filled and the window shown, because currentList() and options()
    // follow it from here on. The layout flags are likewise set before reArrangeWindows(), so they
    // already name the big window when the windows are arranged.
    m_iTmpGallery = 1;
    if (FOLController* c = controller()) {
        c->m_layoutFlags.m_bIsTemplateVisible = false;
        c->m_layoutFlags.m_bIsBigTemplateVisible = true;
    }
    hide();
    m_big->fillFolderData();
    m_big->show();
    m_big->raise();
    if (FOLController* c = controller(); c && c->windows())
        c->windows()->reArrangeWindows();
}

void FOLTemplateController::onShowSmallTemplate()
{
    m_iTmpGallery = 0;
    if (FOLController* c = controller()) {
        c->m_layoutFlags.m_bIsTemplateVisible = true;
        c->m_layoutFlags.m_bIsBigTemplateVisible = false;
    }
    m_big->hide();
    show();
    raise();
    // Refills the big window too, since the title change at its end passes on to m_big. The title
    // shown is kept, but the chosen file is cleared.
    fillFolderData();
    if (FOLController* c = controller(); c && c->windows())
        c->windows()->reArrangeWindows();
}
