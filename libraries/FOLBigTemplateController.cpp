/*
 * Lays out the large template window and forwards nearly everything done in it to m_panel, which
 * holds the mode, the chosen category and the commands. Top buttons and the category box act on
 * the panel first and then call fillFolderData, which copies the panel's categories and mode back
 * and lists the folder again. Command buttons, menu entries and grid signals call the panel
 * without a refill. The buttons are kept in m_buttons by tag, so the methods that enable them
 * depend on the constructor having made them.
 */
#include "FOLBigTemplateController.h"

#include "FOLMacThumbnailMatrix.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLTemplateController.h"
#include "FOLThumbListCtrl.h"
#include "FOLWrappingRow.h"
#include "FOLuBitmapButton.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString text(const char* key) { return FOLMac_Edtr_Alert::text(QString::fromLatin1(key)); }

using T = FOLTemplateController;

} // namespace

FOLBigTemplateController::FOLBigTemplateController(FOLTemplateController* panel)
    : QWidget(nullptr, Qt::Tool)
    , m_panel(panel)
{
    setObjectName(QStringLiteral("FOLBigTemplateController"));
    setWindowTitle(text("IDS_TOTEMPLATE_WINDOW"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f, 1));
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    // Narrow margins: on a low screen every point of height goes to the list.
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    // One button per entry: tag is its key in m_buttons, label serves as both text key and object
    // name, and run is the panel method its click calls.
    struct B {
        int tag;
        const char* label;
        void (FOLTemplateController::*run)();
    };
    static constexpr B kTop[] = {{T::kTemplates, "IDS_TOTEMPLATE_TEMPLATES", &T::onTemplatesClk},
                                 {T::kFavourites, "IDS_TOTEMPLATE_FAVOURITES", &T::onFavouritesClk},
                                 {T::kBig, "IDS_TOTEMPLATE_SMALL", &T::onShowSmallTemplate}};
    for (const B& b : kTop) {
        FOLuBitmapButton* button = makeButton(b.tag, b.label);
        if (b.tag != T::kBig)
            button->setButtonType(FOLuBitmapButton::Radio);
        // Copied so that the lambda holds the method pointer itself and no reference to the loop
        // variable.
        const auto run = b.run;
        // The order matters: fillFolderData reads the panel's mode and categories, so the panel
        // must have switched before it runs.
        connect(button, &QAbstractButton::clicked, this, [this, run] {
            (m_panel->*run)();
            fillFolderData();
        });
        top->addWidget(button);
    }
    m_Big_Template_Cmb_Cat = new QComboBox(this);
    m_Big_Template_Cmb_Cat->setObjectName(QStringLiteral("m_Big_Cmb_Cat"));
    m_Big_Template_Cmb_Cat->setMinimumWidth(120);
    top->addWidget(m_Big_Template_Cmb_Cat, 1);
    layout->addLayout(top);
    // activated comes only from the user's choice, so the setCurrentIndex in fillFolderData does
    // not lead back here.
    connect(m_Big_Template_Cmb_Cat, &QComboBox::activated, this, [this](int) { onSelchangeCat(); });

    auto* box = new QWidget(this);
    // The list scrolls: it may be low, so that on a low screen the window fits the room beside
    // the page above the gallery panel with its command rows in sight.
    box->setMinimumSize(330, 60);
    layout->addWidget(box, 1);
    m_ctrl1 = FOLTemplateController::createTemplateList(box, 0x241A);
    FOLMacThumbnailMatrix* matrix = m_ctrl1->getThumbnailMatrix();
    connect(matrix, &FOLMacThumbnailMatrix::ThumbSelectionChangedNotification, this,
            [this](int index, const QString& path, int state) { m_panel->onClickTemplate(index, path, state); });
    connect(matrix, &FOLMacThumbnailMatrix::ThumbDoubleClickedNotification, this,
            [this](int, const QString& path) { m_panel->onTemplateOpenDblClk(path); });
    connect(matrix, &FOLMacThumbnailMatrix::ThumbRightClickedNotification, this,
            &FOLBigTemplateController::onRightClicked);
    connect(m_ctrl1, &FOLThumbListCtrl::ThumbRightClickedNotification, this, &FOLBigTemplateController::onRightClicked);

    // onRightClicked finds these entries by position, so a new or moved entry needs its indexes
    // changed there too.
    m_mnFavContext = new QMenu(this);
    m_mnFavContext->addAction(text("Delete"), this, [this] { m_panel->deleteTemplateFile(); });
    m_mnFavContext->addAction(text("Copy"), this, [this] { m_panel->copyTemplateFile(); });
    m_mnFavContext->addAction(text("Paste"), this, [this] { m_panel->pasteTemplateFile(); });
    m_mnTemplContext = new QMenu(this);
    m_mnTemplContext->addAction(text("Copy"), this, [this] { m_panel->copyTemplateFile(); });

    // The commands in as many rows as the window's width needs: side by side they would make
    // the window wider than a common screen leaves beside the page, and a row of its own each
    // would leave the list no height.
    auto* commands = new FOLWrappingRow(4);
    static constexpr B kCommands[] = {
        {T::kBlank, "ID_TOTEMPLATE_AddBlkPage", &T::onBlankPgClk},
        {T::kAppend, "ID_TOTEMPLATE_Append", &T::onAppendPgClk},
        {T::kReplace, "ID_TOTEMPLATE_Replace", &T::onReplacePgClk},
        {T::kAddToFav, "IDS_TOTEMPLATE_BUTTON_ADDTOFAV", &T::onAddToCatClk},
        {T::kBackground, "ID_TOTEMPLATE_FillBakground", &T::LaunchColorPicker},
        {T::kImport, "ID_TOTEMPLATE_Import", &T::onImportPgClk},
        {T::kFlip, "IDS_ALDATA_BTN_FLIPTEMPLATE", &T::onFlipPageCompostion},
    };
    for (const B& b : kCommands) {
        FOLuBitmapButton* button = makeButton(b.tag, b.label);
        button->setToolTip(text(b.label));
        const auto run = b.run;
        connect(button, &QAbstractButton::clicked, this, [this, run] { (m_panel->*run)(); });
        commands->addWidget(button);
    }
    layout->addLayout(commands);
    // Two columns of templates more than its rows need, its reason to be beside the small
    // panel; the layout holds it to what the page leaves it.
    const int cell = m_ctrl1->getThumbnailMatrix()->cellSize().width() + 4;
    // This comes after the layouts are filled, because minimumSizeHint depends on their contents.
    // With cells 100 wide, cell is 104 and the window opens 208 wider than its minimum.
    resize(minimumSizeHint().width() + 2 * cell, 560);
}

FOLuBitmapButton* FOLBigTemplateController::makeButton(int tag, const char* label)
{
    // The tag keeps the strip names apart, so tag 5 would give "BigTemplate_5". The strip is
    // registered before the button that is built from its name.
    const QString strip = QStringLiteral("BigTemplate_%1").arg(tag);
    FOLuBitmapButton::registerTextStrip(strip, text(label), 24);
    auto* button = new FOLuBitmapButton(strip, this);
    button->setMinimumSize(button->sizeHint());
    // The label is a picture: a button wider than it would stretch the letters.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setObjectName(QString::fromLatin1(label));
    // The map only refers to the button; the window is its parent and deletes it.
    m_buttons[tag] = button;
    return button;
}

// Rebuilds the window from the panel's state and never the other way round. The category to keep
// is read from the panel's list, so a choice made there shows here as well.
void FOLBigTemplateController::fillFolderData()
{
    const QString keep = m_panel->categoryList()->currentText();
    const bool favourites = m_panel->mode() == FOLTemplateFolders::Favourites;
    {
        // Clearing, adding and choosing would otherwise each announce a changed index while the
        // box is half filled.
        QSignalBlocker block(m_Big_Template_Cmb_Cat);
        m_Big_Template_Cmb_Cat->clear();
        for (int i = 0; i < m_panel->categoryList()->count(); ++i)
            m_Big_Template_Cmb_Cat->addItem(m_panel->categoryList()->itemText(i));
        // findText gives -1 for a category that is gone, and max turns that into 0, the first
        // entry. An empty box stays without a choice.
        m_Big_Template_Cmb_Cat->setCurrentIndex(std::max(0, m_Big_Template_Cmb_Cat->findText(keep)));
    }
    button(T::kTemplates)->setState(favourites ? 0 : 1);
    button(T::kFavourites)->setState(favourites ? 1 : 0);
    m_ctrl1->setContextMenu(contextMenu(favourites));
    // The grid is emptied in either case, but a folder is listed only for a visible window or for
    // template type 1. Otherwise the grid stays empty until a later call.
    m_ctrl1->clear();
    if (isVisible() || m_panel->iTemplateType() == 1)
        m_ctrl1->setFolder(categoryFolder(), false, 0);
}

void FOLBigTemplateController::onSelchangeCat()
{
    // The panel's list follows, so that both windows show one category.
    QComboBox* small = m_panel->categoryList();
    // The entry is matched by its text. The panel's handler must run next, before fillFolderData
    // reads the panel's category again.
    small->setCurrentIndex(small->findText(m_Big_Template_Cmb_Cat->currentText()));
    m_panel->onSelchangeCat();
    fillFolderData();
}

QString FOLBigTemplateController::categoryFolder() const { return m_panel->categoryFolder(); }

void FOLBigTemplateController::onRightClicked(int index, const QString& path)
{
    // An index of -1 means the click hit no item; the file name chosen before is then left alone.
    const bool onItem = index != -1;
    if (onItem)
        m_panel->setFileName(path);
    const QList<QAction*> favourites = m_mnFavContext->actions(); // Delete, Copy, Paste
    favourites[0]->setEnabled(onItem);
    favourites[1]->setEnabled(onItem);
    // Paste needs a copied template, not an item under the mouse, so it can be offered on the
    // empty part of the list.
    favourites[2]->setEnabled(m_panel->hasCopiedTemplate());
    m_mnTemplContext->actions()[0]->setEnabled(onItem);
    m_ctrl1->setContextMenu(contextMenu(m_panel->mode() == FOLTemplateFolders::Favourites));
}

void FOLBigTemplateController::setAppendReplaceEnabled(bool append, bool replace)
{
    // button() returns null for an unknown tag; the tags used without a check in this class all
    // come from the constructor's two tables.
    button(T::kAppend)->setEnabled(append);
    button(T::kReplace)->setEnabled(replace);
}

void FOLBigTemplateController::setFlipEnabled(bool enabled) { button(T::kFlip)->setEnabled(enabled); }

void FOLBigTemplateController::enableControls(bool enable)
{
    // Outside the favourites mode the add-to-favourites button keeps its state, also when the rest
    // is switched off. Enabling lights Append, Replace and Flip whatever was set before, so
    // setAppendReplaceEnabled and setFlipEnabled have to be called afterwards to grey them again.
    for (auto& [tag, button] : m_buttons)
        if (tag != T::kAddToFav || m_panel->mode() == FOLTemplateFolders::Favourites)
            button->setEnabled(enable);
    m_Big_Template_Cmb_Cat->setEnabled(enable);
    m_ctrl1->setViewEnabled(enable);
}

const QObject* FOLBigTemplateController::thumbnailMatrix() const { return m_ctrl1->getThumbnailMatrix(); }

QString FOLBigTemplateController::getItemText(int index) const { return T::getItemTextOf(m_ctrl1, index); }

void FOLBigTemplateController::appendPageFromItem(int index, const FOLPoint& pagePoint)
{
    m_panel->onDroppedImage(index, pagePoint);
}
