/*
 * Runs the modal wizard that turns a choice from the product catalogue into a new open album. A
 * category decides which view is shown and which configurations are offered. Picking a
 * configuration fills the cover, page and price members, and Next copies the choice into the
 * shared CAlbumConfigData before createAlbum builds the album from those members. Covers are shown
 * before pages, because a page without a size of its own displays the cover's. The same dialog
 * serves user-defined sizes, parent albums and the page properties of the open album, switched by
 * flags on the controller. ControllerHost answers the album creator's questions, above all whether
 * an existing album folder may be replaced.
 */
#include "DlgAlbumPageController.h"
#include "FOLApplicationOwned.h"

#include "CAlbumConfigData.h"
#include "CAlbumCreator.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CAlbumSetupState.h"
#include "CatalogueRecordBuilder.h"
#include "CCover.h"
#include "ConfigAlbumData.h"
#include "FOLAlbumSaving.h"
#include "FOLController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLNumberText.h"
#include "FOLProductRules.h"
#include "FOLSmallControls.h"
#include "FOLUnits.h"
#include "NVX_ReadSysLib.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Serves as the name given to a new album and as the name mayReplaceFolder looks for on disk, so
// creation and the check for a leftover album must go on sharing it.
const QString kUntitledAlbum = QStringLiteral("$Untitled_Album");
// Size in pixels of the visible part of the configuration list. The width stays fixed, while
// selProductCat sets the inner widget's height to what its buttons need.
constexpr int kListWidth = 250, kListHeight = 300;

// Looks a caption up by its key. The key is read as Latin-1, so it has to be a plain ASCII
// identifier and not text meant for the user.
QString text(const char* key)
{
    return FOLMac_Edtr_Alert::text(QString::fromLatin1(key));
}

void alert(QWidget* parent, const QString& informative)
{
    FOLMac_Edtr_Alert::run(parent, informative, {QStringLiteral("OK")}, QStringLiteral("Error"));
}

// Builds the numbered names the catalogue uses for its records, counted from zero: key("Cover", 0)
// gives "Cover0" and key("DisplaySides", 4) gives "DisplaySides4".
QString key(const char* base, int i)
{
    return QString::fromLatin1(base) + QString::number(i);
}

QString labIdentifier()
{
    return QString::fromStdU16String(G590199());
}

// The minimum width keeps the form's value column from collapsing while the label is still empty.
QLabel* valueLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setMinimumWidth(160);
    return label;
}

// The controller's side of album creation.
class ControllerHost : public FOLAlbumCreationHost {
public:
    // Both pointers are borrowed. The host is made on the stack for one call, and the controller
    // may be null, which setCurrentPage checks for.
    ControllerHost(FOLController* controller, QWidget* dialog) : m_controller(controller), m_dialog(dialog) {}
    void setCurrentPage(int index, bool isNew) override
    {
        if (m_controller) {
            m_controller->m_nCurrentAlbIdx = index;
            m_controller->m_blIsNew = isNew;
        }
    }
    // Answers true when the album creator may go ahead in this folder, either because its content
    // may be replaced or because it has just been renamed out of the way. False leaves the disk as
    // it was and stops the creation.
    bool mayReplaceFolder(const QString& folder) override
    {
        // An album the user saved into the folder stays where it was saved: "No" keeps the
        // folder as it is, and no album is made there. It is always asked about.
        const bool untitled = QFileInfo(folder).fileName() == kUntitledAlbum;
        // A folder can be kept under another name when it is the untitled one and holds no album
        // file inside it. The untitled album's own file lies beside the folder, not in it, so one
        // found inside was saved there by the user.
        const bool keepable =
            untitled && QDir(folder).entryList({QLatin1Char('*') + text("IDS_ALBUM_EXT")}, QDir::Files).isEmpty();
        // The untitled album the user let go in this very folder may go; one a crash left, or
        // one in another folder, is asked about.
        if (keepable && CAlbumSetupState::sharedInstance().untitledLetGo(folder))
            return true;
        // The folder's name is the program's own; where it is goes under Show Details.
        if (FOLMac_Edtr_Alert::ask(m_dialog, text(keepable ? "IDS_REPLACE_UNTITLED" : "IDS_REPLACE_UNTITLED_FOLDER"),
                                   {QStringLiteral("Yes"), QStringLiteral("No")}, QDir::toNativeSeparators(folder)) == 0)
            return true;
        // The question has two answers, Yes at position 0 and No, so this point is reached on No.
        // A folder that isn't keepable is not renamed, and the creation ends here.
        if (!keepable)
            return false;
        // Kept: the album left behind becomes an album with a name of its own, which the
        // open-album window lists, and the new one is made in its place. Pages left without
        // their album file are no album to open: the user is told where they are.
        const bool albumFile = QFileInfo::exists(folder + text("IDS_ALBUM_EXT"));
        // The test for the album file has to come before this call, which renames that file;
        // afterwards it would be reported as absent and the wrong message shown.
        const QString kept = keepUntitledAlbum(folder);
        if (kept.isEmpty())
            return false;
        // With an album file the new name is enough, since the user can find it in the open-album
        // window. Without one the full path is shown. It is put together from the parent folder,
        // because the old folder path no longer exists.
        const QString told = albumFile ? text("IDS_UNTITLED_KEPT").arg(kept)
                                       : FOLMac_Edtr_Alert::text(QStringLiteral("IDS_UNTITLED_PAGES_KEPT"),
                                                                 QFileInfo(folder).dir().filePath(kept));
        FOLMac_Edtr_Alert::run(m_dialog, told, {QStringLiteral("OK")}, QStringLiteral("Error"));
        // The rename has freed the untitled name, so the new album can be made there without
        // replacing anything.
        return true;
    }

    // Renames the untitled album's folder and file (whichever of them is there) to the first
    // free "Recovered Album" name beside them; answers that name, empty when nothing could be
    // renamed.
    static QString keepUntitledAlbum(const QString& folder)
    {
        // Holds the old path as text, so its name and path can still be used after the folder has
        // been renamed.
        const QFileInfo from(folder);
        QDir parent = from.dir();
        const QString extension = text("IDS_ALBUM_EXT");
        const QString base = text("IDS_RECOVERED_ALBUM");
        // The first try has no number: the names run base, "base 2", "base 3" and so on up to 999.
        // A name counts as free when neither a folder nor an album file has it, because the two
        // must carry the same name.
        for (int n = 1; n < 1000; ++n) {
            const QString name = n == 1 ? base : base + QLatin1Char(' ') + QString::number(n);
            if (parent.exists(name) || parent.exists(name + extension))
                continue;
            // A crash may have left the album file without its folder: the file goes alone.
            const bool folderLeft = parent.exists(from.fileName());
            // Nothing has been changed yet when this rename fails, so an empty answer is enough.
            if (folderLeft && !parent.rename(from.fileName(), name))
                return {};
            const QString file = from.fileName() + extension;
            // Without an album file the renamed folder alone is the result. When the folder was
            // missing too, nothing was kept and the answer is empty.
            if (!parent.exists(file))
                return folderLeft ? name : QString();
            // Folder and file must stay a pair. If the file can't follow, the folder gets its old
            // name back, so that the caller's refusal leaves the untitled album as it was found.
            if (!parent.rename(file, name + extension)) {
                if (folderLeft)
                    parent.rename(name, from.fileName());
                return {};
            }
            // The album file still names the untitled folder, where the next album goes:
            // its name and the pages it lists as made from templates follow it.
            QString error;
            // A failure here is logged and not returned: folder and file already have their new
            // name, so the untitled place is free and the caller may go on.
            if (!FOLMoveAlbumFileToFolder(parent.filePath(name + extension), from.filePath(), parent.filePath(name),
                                          &error))
                qWarning().noquote() << "Folianto: the recovered album file keeps its old folder's names:" << error;
            return name;
        }
        // Reached when all 999 names are taken. The caller treats the empty answer as a refusal
        // and makes no album.
        return {};
    }

private:
    // Not owned; used to pass on the current page and the new-album flag.
    FOLController* m_controller;
    // Parent for the questions and messages, so that they open over the dialog that started the
    // creation.
    QWidget* m_dialog;
};

} // namespace

// Makes the dialog on first use and hands the same one out after that. The QPointer turns null
// when the dialog is deleted, so a later call makes a new one instead of returning a dangling
// pointer.
DlgAlbumPageController* DlgAlbumPageController::sharedInstance()
{
    static QPointer<DlgAlbumPageController> instance;
    if (!instance) {
        instance = new DlgAlbumPageController;
        FOLDeleteWithApplication(instance);
    }
    return instance;
}

// Builds both views once and shows the product view. Nothing from the catalogue is read here:
// categories, configurations and prices are filled in by runModal, since one instance serves many
// runs.
DlgAlbumPageController::DlgAlbumPageController()
{
    setObjectName(QStringLiteral("DlgAlbumPage"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.74f, 0.74f, 0.74f));
    setPalette(grey);
    auto* layout = new QVBoxLayout(this);
    m_categoryRow = new QWidget(this);
    auto* top = new QHBoxLayout(m_categoryRow);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(text("IDS_EXPORT_PRODUCT"), m_categoryRow));
    otlPopCategory = new QComboBox(m_categoryRow);
    top->addWidget(otlPopCategory, 1);
    layout->addWidget(m_categoryRow);
    buildProductView();
    buildUserDefinedView();
    layout->addWidget(otlFirstPageView);
    layout->addWidget(m_userDefinedView);
    auto* buttons = new QHBoxLayout;
    otlOpenAlbum = new QPushButton(text("IDS_TOOLBAR_OPEN_TITLE"), this);
    auto* cancel = new QPushButton(text("Cancel"), this);
    otlNext = new QPushButton(text("IDS_DLGNEW_LBL_NEXT"), this);
    // Makes Enter press Next.
    otlNext->setDefault(true);
    buttons->addWidget(otlOpenAlbum);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(otlNext);
    layout->addLayout(buttons);
    // QComboBox::activated is sent for the user's choices and not for setCurrentIndex, so filling
    // the box in code doesn't start a category change; initializeDialog calls selProductCat
    // itself.
    connect(otlPopCategory, &QComboBox::activated, this, [this] {
        selProductCat(otlPopCategory->currentText());
    });
    // Next has two routes. User-defined sizes and page properties go to onBtnOkClicked, and a
    // catalogue product goes to onSecondNextClick. The flags are read at the click, because the
    // category can change while the dialog is open.
    connect(otlNext, &QPushButton::clicked, this, [this] {
        FOLController* c = controller();
        if (m_blUserDefined || (c && c->m_blModifyPageInfo))
            onBtnOkClicked();
        else
            onSecondNextClick();
    });
    connect(cancel, &QPushButton::clicked, this, [this] { onBtnCancelClicked(); });
    connect(otlOpenAlbum, &QPushButton::clicked, this, [this] { onBtnOpenAlbumClk(); });
    intialDisplayedView();
}

// Lays out the product view: the scrolling list of configurations on the left, the picture and the
// details of the chosen one on the right. The widgets stay empty until a category is selected.
void DlgAlbumPageController::buildProductView()
{
    otlFirstPageView = new QWidget(this);
    auto* row = new QHBoxLayout(otlFirstPageView);
    m_configScroll = new QScrollArea(otlFirstPageView);
    m_configScroll->setFixedSize(kListWidth + 4, kListHeight + 4);
    m_configScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    centerView = new QWidget;
    // A starting size; selProductCat changes the height with the number of buttons, and the
    // vertical scroll bar takes up whatever exceeds the visible 300 pixels.
    centerView->setFixedSize(kListWidth, kListHeight);
    m_configScroll->setWidget(centerView);
    row->addWidget(m_configScroll);
    auto* info = new QVBoxLayout;
    otlFirstImageView = new QLabel(otlFirstPageView);
    otlFirstImageView->setFixedSize(220, 150);
    otlFirstImageView->setAlignment(Qt::AlignCenter);
    otlFirstImageView->setFrameShape(QFrame::Box);
    info->addWidget(otlFirstImageView, 0, Qt::AlignHCenter);
    auto* form = new QFormLayout;
    otlType = new QComboBox(otlFirstPageView);
    otlNoOfPages = new QComboBox(otlFirstPageView);
    otlTxtNoofpages = valueLabel(otlFirstPageView);
    otlTxtPrice = valueLabel(otlFirstPageView);
    // Wider than the other values because the price text is put together from the price, the
    // currency and the tax with its name.
    otlTxtPrice->setMinimumWidth(260);
    otltxtCoverType = valueLabel(otlFirstPageView);
    otltxtStartPage = valueLabel(otlFirstPageView);
    otltxtPageWidth = valueLabel(otlFirstPageView);
    otltxtPageHeight = valueLabel(otlFirstPageView);
    form->addRow(text("IDS_OPENLBM_COVER_Type"), otlType);
    otlwCtypenoofpage = new QLabel(text("IDS_OPENLBMNO_OF_PAGES"), otlFirstPageView);
    form->addRow(otlwCtypenoofpage, otlNoOfPages);
    form->addRow(text("IDS_LBL_COVER_TYPE"), otltxtCoverType);
    form->addRow(text("IDS_OPENLBM_COVER_Page"), otlTxtNoofpages);
    form->addRow(text("IDS_DLGNEW_GRP_FIRSTPAGE"), otltxtStartPage);
    form->addRow(text("IDS_OPENLBM_COVER_width"), otltxtPageWidth);
    form->addRow(text("IDS_OPENLBM_COVER_height"), otltxtPageHeight);
    form->addRow(text("IDS_OPENLBM_COVER_price"), otlTxtPrice);
    info->addLayout(form);
    row->addLayout(info, 1);
    // Another cover type has its own page counts, so this refreshes everything that is shown,
    // while another page count needs just its number and the price renewed.
    connect(otlType, &QComboBox::activated, this, [this] { displayAlbumInformation(); });
    connect(otlNoOfPages, &QComboBox::activated, this, [this] { onNoOfPageChange(); });
}

// Lays out the view for sizes the user defines, with its presets, margins, album name and path,
// first page side and border, and connects its controls. The page properties mode uses these
// fields too.
void DlgAlbumPageController::buildUserDefinedView()
{
    m_userDefinedView = new QWidget(this);
    auto* grid = new QGridLayout(m_userDefinedView);
    const auto field = [this](int maxLength) {
        auto* edit = new QLineEdit(m_userDefinedView);
        edit->setMaxLength(maxLength);
        return edit;
    };
    m_popSize = new QComboBox(m_userDefinedView);
    m_txtDesc = field(200);
    m_txtDesc->setReadOnly(true);
    m_txtWidth = field(8);
    m_txtHeight = field(8);
    m_popUnits = new QComboBox(m_userDefinedView);
    // The order fixes the index of each unit: 0 pixels, 1 inches, 2 millimetres, 3 centimetres.
    // Index 1 is preselected, so moving an entry changes the default.
    m_popUnits->addItems({text("Pixels"), text("Inches"), text("MM"), text("Cms")});
    m_popUnits->setCurrentIndex(1);
    m_txtDPI = field(3);
    m_txtLeftMargin = field(5);
    m_txtTopMargin = field(5);
    m_btnNew = new QPushButton(text("New Album"), m_userDefinedView);
    m_btnEdit = new QPushButton(text("Edit"), m_userDefinedView);
    m_btnUpdate = new QPushButton(text("Save"), m_userDefinedView);
    m_btnDelete = new QPushButton(text("Delete"), m_userDefinedView);
    m_btnSwapWtHt = new QPushButton(text("Swap_Horizontal"), m_userDefinedView);
    m_txtName = field(100);
    m_txtPath = field(4096);
    auto* browse = new QPushButton(QStringLiteral("…"), m_userDefinedView);
    m_firstLeft = new QRadioButton(text("Left"), m_userDefinedView);
    m_firstRight = new QRadioButton(text("IDS_DLGNEW_PSTYLE_SINGLEPAGE"), m_userDefinedView);
    m_firstLeft->setChecked(true);
    // Each pair of radio buttons has a group of its own, so choosing the first page's side doesn't
    // touch the choice between all pages and a single page.
    auto* firstPageGroup = new QButtonGroup(m_userDefinedView);
    firstPageGroup->addButton(m_firstLeft);
    firstPageGroup->addButton(m_firstRight);
    m_modifyRow = new QWidget(m_userDefinedView);
    auto* modifyLayout = new QHBoxLayout(m_modifyRow);
    modifyLayout->setContentsMargins(0, 0, 0, 0);
    m_rdoAllPages = new QRadioButton(text("IDS_DLGNEW_RDO_ALLPAGE"), m_modifyRow);
    m_rdoSinglePage = new QRadioButton(text("IDS_DLGNEW_RDO_SINGLEPAGE"), m_modifyRow);
    m_rdoAllPages->setChecked(true);
    auto* modifyGroup = new QButtonGroup(m_modifyRow);
    modifyGroup->addButton(m_rdoAllPages);
    modifyGroup->addButton(m_rdoSinglePage);
    modifyLayout->addWidget(m_rdoAllPages);
    modifyLayout->addWidget(m_rdoSinglePage);
    modifyLayout->addStretch();
    m_modifyRow->hide();
    m_clwColor = new QPushButton(m_userDefinedView);
    m_clwColor->setObjectName(QStringLiteral("m_clwColor"));
    m_clwColor->setFixedSize(40, 22);
    m_clwColor->setToolTip(text("Border Color"));
    m_slrThick = new QSlider(Qt::Horizontal, m_userDefinedView);
    m_slrThick->setRange(0, 100);
    m_txtThick = field(3);
    // Counts the grid rows. The first widget of a new row uses ++r and the others on that row use
    // r, so size is on row 0, description on row 1 and width on row 2; a new row can be put in
    // without renumbering.
    int r = 0;
    grid->addWidget(new QLabel(text("SIZE"), m_userDefinedView), r, 0);
    grid->addWidget(m_popSize, r, 1, 1, 3);
    grid->addWidget(new QLabel(text("IDS_DLGOPENLBM_INFO_DESC"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtDesc, r, 1, 1, 3);
    grid->addWidget(new QLabel(text("WIDTH"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtWidth, r, 1);
    grid->addWidget(m_btnSwapWtHt, r, 2);
    grid->addWidget(new QLabel(text("HEIGHT"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtHeight, r, 1);
    grid->addWidget(new QLabel(text("IDS_DLGIMGPROP_STC_UNITS"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_popUnits, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("DPI"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtDPI, r, 1);
    grid->addWidget(new QLabel(text("IDS_DLGNEW_LBL_LEFTMRGN"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtLeftMargin, r, 1);
    grid->addWidget(new QLabel(text("IDS_DLGNEW_LBL_TOPMRGN"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtTopMargin, r, 1);
    auto* presetButtons = new QHBoxLayout;
    for (QPushButton* b : {m_btnNew, m_btnEdit, m_btnUpdate, m_btnDelete})
        presetButtons->addWidget(b);
    grid->addLayout(presetButtons, ++r, 0, 1, 4);
    grid->addWidget(new QLabel(text("IDS_DLGOPENLBM_INFO_PROJ"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtName, r, 1, 1, 3);
    grid->addWidget(new QLabel(text("IDS_DLGOPENLBM_LBL_PATH"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_txtPath, r, 1, 1, 2);
    grid->addWidget(browse, r, 3);
    grid->addWidget(new QLabel(text("IDS_DLGNEW_GRP_FIRSTPAGE"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_firstLeft, r, 1);
    grid->addWidget(m_firstRight, r, 2);
    grid->addWidget(new QLabel(text("IDS_NEWPAGE_FRM_BORDER"), m_userDefinedView), ++r, 0);
    grid->addWidget(m_clwColor, r, 1);
    grid->addWidget(m_slrThick, r, 2);
    grid->addWidget(m_txtThick, r, 3);
    grid->addWidget(m_modifyRow, ++r, 0, 1, 4);

    connect(m_popSize, &QComboBox::activated, this, [this] { onSelectnchangeSizeCombo(); });
    connect(m_btnNew, &QPushButton::clicked, this, [this] { onBtnNewCancelPageSizeClicked(); });
    connect(m_btnEdit, &QPushButton::clicked, this, [this] { onBtnEditPageSizeClicked(); });
    connect(m_btnUpdate, &QPushButton::clicked, this, [this] { onBtnSavePageSizeClicked(); });
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { onBtnDeletePageSizeClicked(); });
    connect(m_btnSwapWtHt, &QPushButton::clicked, this, [this] { onBtnSwapWtHtClicked(); });
    connect(m_popUnits, &QComboBox::activated, this, [this] { onSelchangeUnitsCombo(); });
    connect(m_clwColor, &QPushButton::clicked, this, [this] { onClrPageBorder(); });
    connect(m_rdoAllPages, &QRadioButton::clicked, this, [this] { onRdoAllPage(); });
    connect(m_rdoSinglePage, &QRadioButton::clicked, this, [this] { onRdoSinglePage(); });
    // Slider and field follow each other. Setting the field's text in code doesn't send
    // editingFinished, so the two can't call each other in a loop.
    connect(m_slrThick, &QSlider::valueChanged, this, [this](int v) { m_txtThick->setText(QString::number(v)); });
    connect(m_txtThick, &QLineEdit::editingFinished, this, [this] {
        // Text that is no number counts as 0 and the rest is held to the slider's range: "abc"
        // gives 0 and "250" gives 100.
        const int v = std::clamp(m_txtThick->text().toInt(), 0, 100);
        // The field is written here as well as through the slider. With the slider already at 100,
        // typing 250 leaves its value unchanged, so it sends no signal and the field would go on
        // showing 250.
        m_txtThick->setText(QString::number(v));
        m_slrThick->setValue(v);
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // The panel is shared, so both choices are set before each use instead of relying on what
        // was set last.
        FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
        panel->setCanChooseDirectories(true);
        panel->setCanChooseFiles(false);
        // The answer 1 means a folder was chosen. The album name then goes back to the untitled
        // one, and after a cancel both fields keep their text.
        if (panel->runModalForDirectory(m_txtPath->text(), QString(), {}) == 1) {
            m_txtPath->setText(panel->filename());
            m_txtName->setText(kUntitledAlbum);
        }
    });
    // A field the dialog itself turns off (the preset saved, the edit cancelled) loses the
    // keys with the value it is being cleared of: only what the user left is checked.
    for (QLineEdit* e : {m_txtWidth, m_txtHeight, m_txtLeftMargin, m_txtTopMargin})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (e->isEnabled())
                isOutofMemory(e);
        });
    // Guarded like the length fields above: a field the dialog has turned off isn't validated when
    // it loses the focus.
    connect(m_txtDPI, &QLineEdit::editingFinished, this, [this] {
        if (m_txtDPI->isEnabled())
            validateDPI();
    });
}

// A controller set on the dialog comes before the shared one. The result can be null, so callers
// test it before use.
FOLController* DlgAlbumPageController::controller() const
{
    return m_controller ? m_controller : FOLController::sharedController();
}

// The folder the product pictures, the default project folder and the page limit setting are
// looked up in. Empty when there is no controller.
QString DlgAlbumPageController::applicationFolder() const
{
    FOLController* c = controller();
    return c ? QString::fromStdString(c->getApplicationPath().string()) : QString();
}

void DlgAlbumPageController::intialDisplayedView()
{
    m_userDefinedView->hide();
    otlFirstPageView->show();
    fitToShownView();
}

void DlgAlbumPageController::fitToShownView()
{
    // A dialog grows for a taller view by itself but keeps that height after: it takes the
    // height the view now shown needs, so that its buttons stay on a low screen.
    if (QLayout* l = layout())
        l->activate();
    // Taken after the layout has been activated, since before that the hint may still describe the
    // view that was just hidden. The larger of both hints is used for width and for height.
    const QSize wanted = sizeHint().expandedTo(minimumSizeHint());
    // This step just lowers the dialog; growing for a taller view is left to the layout.
    if (height() > wanted.height())
        resize(width(), wanted.height());
    // Grown in place, its lower edge (Cancel, Next) may have passed the screen's: it moves up.
    if (!isVisible() || !screen())
        return;
    // The available area leaves out task bars and docks, and the frame includes the title bar, so
    // the comparison covers the whole window.
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    // With the area's bottom at 1039, the frame's at 1079 and the window at y 300, it moves up by
    // 40 to 260. It never goes above the area's top, so the title bar stays in reach even when the
    // dialog is taller than the screen.
    if (frame.bottom() > area.bottom())
        move(x(), std::max(area.top(), y() - (frame.bottom() - area.bottom())));
}

// Prepares the dialog for the controller's current mode, runs it and answers true when a handler
// reported success, such as an album made by onSecondNextClick.
bool DlgAlbumPageController::runModal()
{
    // The instance is reused, so the answer of an earlier run has to be cleared first.
    m_blResponse = false;
    // The category box has to be filled before initializeDialog, which selects its first entry and
    // reads its title.
    settingButtonCaption();
    FOLController* c = controller();
    const bool parentMode = c && c->m_parentAlbumMode;
    // A parent album takes its page count from the album it is made of, so there is no count to
    // choose, and opening another album isn't offered.
    otlNoOfPages->setVisible(!parentMode);
    otlwCtypenoofpage->setVisible(!parentMode);
    otlOpenAlbum->setVisible(!parentMode);
    initializeDialog();
    exec();
    return m_blResponse;
}

// Brings the dialog to its starting state for one run. It ends either in the page properties mode
// or with the first category selected.
void DlgAlbumPageController::initializeDialog()
{
    otlPopCategory->setCurrentIndex(0);
    FOLController* c = controller();
    if (c && c->blisAddmorePdt)
        setWindowTitle(c->m_parentAlbumMode ? text("Parent Album") : text("IDS_STR_LNK_ADD_MORE_PRODUCTS"));
    else
        setWindowTitle(text("New Album/Project"));
    m_blNewPage = true;
    setInitialStatus();
    readLastSettings();
    // The page properties mode returns before selProductCat, which would store another category as
    // the selected one and replace the view.
    const bool pageProperties = c && c->m_blModifyPageInfo;
    showPagePropertiesMode(pageProperties);
    if (pageProperties) {
        // The open album keeps its chosen product: no category is chosen in this mode.
        m_blUserDefined = false;
        setControlForPageModify();
        showHideControls(true);
        setWindowTitle(text("Change Page Properties"));
        setLengthFieldsEnabled(true);
        return;
    }
    selProductCat(otlPopCategory->currentText());
}

// Fills the category box anew for each run, since parent-album mode is given to the listing and
// can change what it offers. Later lookups go by the title shown and not by the tag stored with
// the item.
void DlgAlbumPageController::settingButtonCaption()
{
    FOLController* c = controller();
    const bool parentMode = c && c->m_parentAlbumMode;
    otlPopCategory->clear();
    for (const FOLListedCategory& category :
         FOLListedCategories(ConfigAlbumData::sharedConfigAlbumData().getProductCatDictionary(), parentMode))
        otlPopCategory->addItem(category.title, category.tag);
}

// The configurations of the category now selected, read from the catalogue at each call. The title
// leads to a tag and the tag to the entry: tag 3 reads "Product_Category3". An unknown title gives
// an empty map.
QVariantMap DlgAlbumPageController::categoryConfigs() const
{
    const auto category =
        FOLFindCategory(ConfigAlbumData::sharedConfigAlbumData().getProductCatDictionary(), otlPopCategory->currentText());
    if (!category)
        return {};
    return ConfigAlbumData::sharedConfigAlbumData()
        .getConfigDictionary()
        .value(QStringLiteral("Product_Category%1").arg(category->tag))
        .toMap();
}

// The position counts within the offered configurations, which can be fewer than the category
// holds, so it is first turned into a catalogue key. Out of range it gives an empty map, which
// callers read as missing values.
QVariantMap DlgAlbumPageController::chosenConfig(int position) const
{
    if (position < 0 || position >= SelectedConfigs.size())
        return {};
    return categoryConfigs().value(SelectedConfigs.at(position)).toMap();
}

// Switches the dialog to a category: it drops the old buttons, stores the category, shows the view
// that fits and, for catalogue products, lists the configurations and selects the first.
void DlgAlbumPageController::selProductCat(const QString& title)
{
    // Cleared before the lookup, so that an unknown category leaves nothing that Next could make
    // an album of.
    SelectedConfigs.clear();
    const QVariantMap products = ConfigAlbumData::sharedConfigAlbumData().getProductCatDictionary();
    const auto category = FOLFindCategory(products, title);
    m_blUserDefined = false;
    // Gone from the list at once; deleted once the click that got here has returned.
    for (FoliantoAlbmButton* b : m_configButtons) {
        b->hide();
        b->deleteLater();
    }
    m_configButtons.clear();
    if (!category) {
        otlNext->setEnabled(false);
        return;
    }
    auto record = getProductCategoryFromDic(products.value(QStringLiteral("Product_Category%1").arg(category->tag)).toMap());
    CAlbumConfigData::sharedInstance().setSelectedProductCat(record.get());
    // Mode 5 is the user-defined category. It offers no configuration list, so Next is enabled
    // straight away, and the flag sends it to onBtnOkClicked.
    if (category->mode == 5) {
        m_blUserDefined = true;
        otlFirstPageView->hide();
        m_userDefinedView->show();
        fitToShownView();
        if (FOLController* c = controller())
            c->appInfo().setPrefrenceInfo(QStringLiteral("Show SafeArea"), 2);
        butstate = 0;
        otlNext->setEnabled(true);
        return;
    }
    // The other view goes first: showing one while the other still shows makes the dialog
    // as tall as both.
    m_userDefinedView->hide();
    otlFirstPageView->show();
    fitToShownView();
    // Both stay 0 except in mode 7, where the configuration and cover of the backed-up choice are
    // handed on to select what is offered.
    int parentConfig = 0, parentCover = 0;
    if (category->mode == 7) {
        CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
        if (auto backup = chosen.getBackUpConfigObj())
            parentConfig = backup->GetIndexConfig();
        if (auto cover = chosen.getBackupCoverObject())
            parentCover = cover->getIndex();
    }
    SelectedConfigs = FOLOfferedConfigs(categoryConfigs(), category->mode, parentConfig, parentCover);
    const QVariantMap configs = categoryConfigs();
    const FOLButtonLayout layout = FOLConfigButtonLayout(kListHeight, kListWidth, int(SelectedConfigs.size()));
    // The inner widget takes the height the layout worked out for its buttons; when that exceeds
    // the visible height, the list scrolls.
    centerView->setFixedSize(kListWidth, int(layout.listHeight));
    for (int k = 0; k < SelectedConfigs.size(); ++k) {
        auto* button = new FoliantoAlbmButton(
            configs.value(SelectedConfigs.at(k)).toMap().value(QStringLiteral("Description")).toString(), centerView);
        // The tag is the position in SelectedConfigs. It is the number onFirstButtonClick stores
        // and chosenConfig takes.
        button->setTag(k);
        button->setGeometry(layout.buttons[size_t(k)].toRect());
        button->initializeButtonWithFlag(k == 0);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        button->show();
        connect(button, &QPushButton::clicked, this, [this, k] { onFirstButtonClick(k); });
        m_configButtons.push_back(button);
    }
    m_configScroll->verticalScrollBar()->setValue(0);
    // Next needs a configuration to make an album of.
    otlNext->setEnabled(!SelectedConfigs.isEmpty());
    // The first configuration is selected without a click, so that the details, the price and the
    // members createAlbum reads match the button shown as chosen.
    if (!SelectedConfigs.isEmpty())
        onFirstButtonClick(0);
}

void DlgAlbumPageController::onFirstButtonClick(int tag)
{
    // Remembered for the handlers that come later: a change of cover or page count and
    // recordChoice find the configuration through this position.
    butstate = tag;
    for (FoliantoAlbmButton* b : m_configButtons)
        b->initializeButtonWithFlag(b->tag() == tag);
    ViewImage(tag);
}

// Shows the cover's picture from the images folder of the product mode now stored, so the category
// has to be set in CAlbumConfigData before this is called.
void DlgAlbumPageController::loadPicture(const QVariantMap& cover)
{
    const QString image = cover.value(QStringLiteral("Reference_Image")).toMap().value(QStringLiteral("Normal_Image")).toString();
    const int mode = FOLCatalogueInt(QString::number(CAlbumConfigData::sharedInstance().GetProductMode()));
    const QString file = applicationFolder() + QStringLiteral("/Config/") + CAlbumConfigData::GetProductModeFolderStr(mode) +
                         QStringLiteral("/images/") + image;
    const QPixmap picture(file);
    // A missing or unreadable file clears the label, so the last cover's picture doesn't stay.
    // Otherwise the picture is fitted into 220 by 150 with its proportions kept: 440 by 400
    // becomes 165 by 150.
    otlFirstImageView->setPixmap(picture.isNull() ? QPixmap()
                                                  : picture.scaled(otlFirstImageView->size(), Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation));
}

// Works out the price for the page count now selected and shows it. The count box must be filled
// before this is called.
void DlgAlbumPageController::setPriceFromCover(const QVariantMap& cover)
{
    const QStringList prices = FOLSplitCommaList(cover.value(QStringLiteral("Price")).toString());
    FOLController* c = controller();
    if (c && c->m_parentAlbumMode && c->backupAlbumData()) {
        // The source album's page count needn't be one of the catalogue's quantities, so the
        // quantities, their prices and the prices per page all go into the calculation.
        priceOfAlbum = FOLParentAlbumPrice(c->backupAlbumData()->noOfPages(),
                                           FOLSplitCommaList(cover.value(QStringLiteral("Page_Quantity")).toString()), prices,
                                           FOLSplitCommaList(cover.value(QStringLiteral("Per_Page_Price")).toString()));
    } else {
        // Prices and page quantities are lists in the same order. With quantities "20,40,60" and
        // prices "10,15,20", the second count costs 15.
        priceOfAlbum = FOLListNumber(prices, otlNoOfPages->currentIndex());
    }
    // A cover without a currency keeps the one already set, whereas tax and tax name are replaced
    // each time.
    if (cover.contains(QStringLiteral("Currency")))
        m_strCurrency = cover.value(QStringLiteral("Currency")).toString();
    tax = FOLFloatValue(cover.value(QStringLiteral("Tax_Amount")).toString());
    m_taxName = cover.value(QStringLiteral("Tax_Name")).toString();
    showPriceText();
}

void DlgAlbumPageController::showPriceText()
{
    // Tests whether there is a price at all, so a price of 0 is still shown.
    if (!priceOfAlbum) {
        otlTxtPrice->clear();  // no price in the catalogue for this page count
        return;
    }
    FOLPriceInputs in;
    in.price = *priceOfAlbum;
    in.tax = tax;
    in.currency = m_strCurrency.trimmed();
    in.taxName = m_taxName;
    in.labId = labIdentifier();
    in.currencyBehind = CAlbumSetupState::sharedInstance().currencyBehind();
    otlTxtPrice->setText(FOLPriceText(in));
}

// Shows a cover and stores its size for createAlbum. The counts are filled first, because the
// price at the end is looked up by the selected count. Without fillCounts the user's count stays
// selected.
void DlgAlbumPageController::showCover(const QVariantMap& cover, bool fillCounts)
{
    if (fillCounts) {
        otlNoOfPages->clear();
        FOLController* c = controller();
        if (c && c->m_parentAlbumMode && c->backupAlbumData())
            otlNoOfPages->addItem(QString::number(c->backupAlbumData()->noOfPages()));
        else
            otlNoOfPages->addItems(FOLSplitCommaList(cover.value(QStringLiteral("Page_Quantity")).toString()));
        otlNoOfPages->setCurrentIndex(0);
    }
    otlTxtNoofpages->setText(otlNoOfPages->currentText());
    loadPicture(cover);
    m_strCoverType = FOLCoverTypeText(cover.value(QStringLiteral("Cover_Type")).toString());
    otltxtCoverType->setText(m_strCoverType);
    // Width and height count as a pair: if either is missing both are emptied, so a size left by
    // the last cover can't be mixed in.
    if (cover.contains(QStringLiteral("Width")) && cover.contains(QStringLiteral("Height"))) {
        coverWidth = cover.value(QStringLiteral("Width")).toString();
        coverHeight = cover.value(QStringLiteral("Height")).toString();
    } else {
        coverWidth = coverHeight = QString();
    }
    setPriceFromCover(cover);
}

// Shows a page and keeps its size, DPI, unit and margins for createAlbum. It reads the cover size
// stored by showCover, which therefore has to run first.
void DlgAlbumPageController::showPage(const QVariantMap& page)
{
    const int unit = FOLCatalogueInt(page.value(QStringLiteral("Unit")));
    pageWidth = page.value(QStringLiteral("Width")).toString();
    pageHeight = page.value(QStringLiteral("Height")).toString();
    // An empty or "0" page size shows the cover's instead. This affects the labels alone:
    // pageWidth and pageHeight keep the catalogue's text, which is what the new album is given.
    const QString shownWidth = pageWidth.isEmpty() || pageWidth == QLatin1String("0") ? coverWidth : pageWidth;
    const QString shownHeight = pageHeight.isEmpty() || pageHeight == QLatin1String("0") ? coverHeight : pageHeight;
    // Two decimals and the unit's name: a width of "8" is shown as 8.00 followed by the unit.
    otltxtPageWidth->setText(QString::asprintf("%1.2f ", double(FOLFloatValue(shownWidth))) + FOLUnitName(unit));
    otltxtPageHeight->setText(QString::asprintf("%1.2f ", double(FOLFloatValue(shownHeight))) + FOLUnitName(unit));
    DPI = page.value(QStringLiteral("DPI")).toString();
    strUnit = QString::number(unit);
    const QVariantMap sides = page.value(QStringLiteral("Display_Sides")).toMap();
    // The margins are stored as widths of the display sides: side 0 is the left margin, side 1 the
    // top and side 4 the centre.
    const auto sideWidth = [&](int i) {
        return FOLFloatValue(sides.value(key("DisplaySides", i)).toMap().value(QStringLiteral("Width")).toString());
    };
    m_pageLeftMargin = sideWidth(0);
    m_pageTopMargin = sideWidth(1);
    m_pageCenterMargin = sideWidth(4);
}

// Fills the right side for the configuration at this position: the start page, the cover types,
// then the first listed cover and the first listed page.
void DlgAlbumPageController::ViewImage(int position)
{
    const QVariantMap cfg = chosenConfig(position);
    const QStringList covers = FOLSplitCommaList(cfg.value(QStringLiteral("Cover")).toString());
    const QStringList pages = FOLSplitCommaList(cfg.value(QStringLiteral("Page")).toString());
    const FOLRepresentation r = FOLAlbumRepresentation(FOLCatalogueInt(cfg.value(QStringLiteral("Album_Representation"))));
    // An unknown representation leaves the start page text and both flags as they were.
    if (r.known) {
        otltxtStartPage->setText(text(r.firstPageText.toLatin1().constData()));
        firstPage = r.firstPage;
        isPanaromic = r.panoramic;
    }
    otlType->clear();
    otlNoOfPages->clear();
    const QVariantMap coverList = cfg.value(QStringLiteral("Config-Cover-list")).toMap();
    // Walks the cover records in order and adds those the configuration lists.
    // displayAlbumInformation and onNoOfPageChange use the position in this box as the record
    // number, so the entries have to stay in record order.
    for (int i = 0; i < covers.size(); ++i) {
        const QVariantMap cover = coverList.value(key("Cover", i)).toMap();
        for (int l = 0; l < covers.size(); ++l) {
            if (covers.at(l) != cover.value(QStringLiteral("Index")).toString())
                continue;
            otlType->addItem(cover.value(QStringLiteral("Reference_Image")).toMap().value(QStringLiteral("Description")).toString());
            // The first cover in the configuration's list is the one displayed, wherever its
            // record stands.
            if (l == 0)
                showCover(cover, true);
        }
    }
    const QVariantMap pageList = cfg.value(QStringLiteral("Config-Page-list")).toMap();
    // Shows the page whose index is the first one listed. With an empty list the loop doesn't run,
    // so constFirst isn't called on it.
    for (int j = 0; j < pages.size(); ++j) {
        const QVariantMap page = pageList.value(key("Page", j)).toMap();
        if (page.value(QStringLiteral("Index")).toString() == pages.constFirst())
            showPage(page);
    }
}

// Runs when the user picks another cover type. The position picks both records, so the third type
// shows Cover2 and Page2, and the page count goes back to the first of the new cover.
void DlgAlbumPageController::displayAlbumInformation()
{
    const QVariantMap cfg = chosenConfig(butstate);
    const int t = otlType->currentIndex();
    const FOLRepresentation r = FOLAlbumRepresentation(FOLCatalogueInt(cfg.value(QStringLiteral("Album_Representation"))));
    if (r.known) {
        otltxtStartPage->setText(text(r.firstPageText.toLatin1().constData()));
        firstPage = r.firstPage;
        isPanaromic = r.panoramic;
    }
    showCover(cfg.value(QStringLiteral("Config-Cover-list")).toMap().value(key("Cover", t)).toMap(), true);
    showPage(cfg.value(QStringLiteral("Config-Page-list")).toMap().value(key("Page", t)).toMap());
}

void DlgAlbumPageController::onNoOfPageChange()
{
    otlTxtNoofpages->setText(otlNoOfPages->currentText());
    // The chosen configuration's cover, whatever the button's position in the list.
    const QVariantMap cfg = chosenConfig(butstate);
    setPriceFromCover(cfg.value(QStringLiteral("Config-Cover-list")).toMap().value(key("Cover", otlType->currentIndex())).toMap());
}

// Copies what the dialog shows into its result members and the shared CAlbumConfigData. It has to
// run before createAlbum, which hands that shared object to the album creator.
void DlgAlbumPageController::recordChoice()
{
    Productcat = otlPopCategory->currentText();
    ProductAlbumType = otlType->currentText();
    noOfAlbumPages = otlNoOfPages->currentText();
    AlbumPageheight = otltxtPageHeight->text();
    AlbumPageWidth = otltxtPageWidth->text();
    AlbumPrice = otlTxtPrice->text();
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    const QVariantMap cfg = chosenConfig(butstate);
    auto config = getConfigObjectFromDic(cfg);
    chosen.SetConfigObj(config.get());
    FOLController* c = controller();
    if (c && c->m_parentAlbumMode) {
        hasParentAlbums = false;
    } else {
        // The position is checked against the cover list first; -1 stands for no cover and skips
        // the search for parent albums below.
        const int coverIndex = otlType->currentIndex() >= 0 && size_t(otlType->currentIndex()) < config->getListCover().size()
                                   ? config->getListCover()[size_t(otlType->currentIndex())]->getIndex()
                                   : -1;
        const ConfigAlbumData& catalogue = ConfigAlbumData::sharedConfigAlbumData();
        // The flag adds up: once a choice has a parent album it stays set through later choices,
        // until a choice in parent-album mode clears it.
        if (coverIndex >= 0)
            hasParentAlbums = hasParentAlbums || FOLHasParentAlbum(catalogue.getProductCatDictionary(),
                                                                   catalogue.getConfigDictionary(),
                                                                   config->GetIndexConfig(), coverIndex);
    }
    // An empty box reports -1 as its index, which is stored as 0. The index and the configuration
    // are set before the selected cover and page, since those two calls take no arguments.
    chosen.SetIndexOfCoverType(std::max(0, otlType->currentIndex()));
    chosen.setSelectedCover();
    chosen.setSelectedPage();
    chosen.SetIndexOfPageQty(std::max(0, otlNoOfPages->currentIndex()));
    if (const auto category = FOLFindCategory(ConfigAlbumData::sharedConfigAlbumData().getProductCatDictionary(), Productcat)) {
        auto record = getProductCategoryFromDic(ConfigAlbumData::sharedConfigAlbumData()
                                                    .getProductCatDictionary()
                                                    .value(QStringLiteral("Product_Category%1").arg(category->tag))
                                                    .toMap());
        chosen.setSelectedProductCat(record.get());
    }
    chosen.SetNoOfPages(FOLIntValue(noOfAlbumPages));
}

// Builds the album from the stored members, hands it to the controller and updates the saved
// settings. On failure it returns false before any of those settings change.
bool DlgAlbumPageController::createAlbum()
{
    FOLController* c = controller();
    if (!c)
        return false;
    const QString app = applicationFolder();
    QDir().mkpath(app + QStringLiteral("/Projects"));
    // The user's album folder, or Projects under the application folder when none is set; that
    // folder is created beforehand so that the default exists.
    const QString albumPath = QString::fromStdString(
        c->getProfileString("Preferences", "Album Path", (app + QStringLiteral("/Projects")).toStdString()));
    FOLNewAlbumSpec spec;
    // The sizes are the catalogue's own text and not the label text, which is rounded, carries a
    // unit name and may show the cover's size in place of the page's.
    spec.pageWidth = pageWidth;
    spec.pageHeight = pageHeight;
    spec.dpi = DPI;
    spec.unit = strUnit;
    spec.coverWidth = coverWidth;
    spec.coverHeight = coverHeight;
    spec.leftMargin = m_pageLeftMargin;
    spec.topMargin = m_pageTopMargin;
    spec.centerMargin = m_pageCenterMargin;
    spec.firstPage = firstPage;
    spec.panoramic = isPanaromic;
    spec.pageCount = FOLIntValue(otlNoOfPages->currentText());
    spec.hasParentAlbums = hasParentAlbums;
    ControllerHost host(c, this);
    // In parent-album mode the pages take the content of the album the parent is made of.
    FOLParentSource parent;
    // The album pointer stays null outside this mode, and the call below then passes no parent
    // source at all.
    if (c->m_parentAlbumMode && c->backupAlbumData()) {
        parent.album = c->backupAlbumData();
        const auto sourceCover = CAlbumConfigData::sharedInstance().getBackupCoverObject();
        parent.coverType = sourceCover ? sourceCover->getCoverType() : 0;
    }
    FOLNewAlbumResult result = FOLCreateNewAlbum(spec, CAlbumConfigData::sharedInstance(), albumPath, kUntitledAlbum,
                                                 false, host, parent.album ? &parent : nullptr);
    // The error text is kept for onSecondNextClick, which shows it and leaves the dialog open.
    if (!result.album) {
        m_lastError = result.error;
        return false;
    }
    // Source pages that can't be found don't undo the creation: the user is told which they are
    // and the album is still opened.
    if (!result.missingSourcePages.isEmpty())
        alert(this, text("IDS_PARENT_PAGES_MISSING") + QLatin1Char(' ') + result.missingSourcePages.join(QStringLiteral(", ")));
    m_lastError.clear();
    // The leave to replace the untitled album without asking is used up by this creation. Kept
    // longer, it would let the next one replace this new album unasked.
    CAlbumSetupState::sharedInstance().forgetUntitledLetGo();
    CAppInfo& info = c->appInfo();
    // Adds the album's folder to the library's projects before the search below, which looks for
    // that same path.
    if (CCategoryInfoGrp* projects = info.getCategoryGrp(11))
        projects->insertCatInfo(QFileInfo(albumPath).fileName(), albumPath, QStringLiteral("*.xlb"), false, false);
    info.lastRuler().bl0FromCenter = isPanaromic && firstPage;
    CAlbmPrjInfo& last = info.getLastPrjInfo();
    last.m_szProjPath = albumPath;
    last.m_blFirstPgPos = firstPage;
    // Ownership passes to the controller, so result.album must not be used after this.
    c->setAlbumData(std::move(result.album));
    // The last album's library category and name (setLastAlbumDetails).
    int drawer = 0;
    // Finds the position of the album's folder in the projects, ignoring case in the path. If it
    // isn't found the position stays 0.
    if (CCategoryInfoGrp* projects = info.getCategoryGrp(11))
        for (int i = 0; i < projects->count(); ++i)
            if (projects->getCatInfoFromIdx(i)->m_szPath.compare(albumPath, Qt::CaseInsensitive) == 0) {
                drawer = i;
                break;
            }
    info.setPrefrenceInfo(QStringLiteral("Last Album Drawer"), drawer);
    info.setPrefrenceInfo(QStringLiteral("Last Album Name"), kUntitledAlbum);
    // Written last, so that the folder, first page side, drawer and album name set above go into
    // the same save.
    info.writeAppSettings(c->getApplicationPath());
    return true;
}

// Puts the question asked during creation to the user from other code, with the same effects: a No
// can rename the untitled album and still answer true.
bool DlgAlbumPageController::mayReplaceUntitled(const QString& folder)
{
    ControllerHost host(controller(), this);
    return host.mayReplaceFolder(folder);
}

// Finishes the wizard for a catalogue product: it stores the choice, makes the album and closes
// the dialog.
void DlgAlbumPageController::onSecondNextClick()
{
    if (SelectedConfigs.isEmpty())
        return;
    // Comes before createAlbum, which reads the stored configuration and the parent-album flag set
    // here.
    recordChoice();
    m_blUserDefined = false;
    FOLController* c = controller();
    if (!c || !c->m_blModifyPageInfo) {
        if (!createAlbum()) {
            alert(this, m_lastError);
            return;  // the wizard stays open
        }
        // Set before the dialog closes, since runModal returns this member and not the result of
        // exec.
        m_blResponse = true;
        CAlbumSetupState::sharedInstance().m_blUserDefined = false;
        accept();
    }
    // Still reached after accept, which ends the modal loop but not this method.
    isPagetoBeAdd();
}

void DlgAlbumPageController::onBtnCancelClicked()
{
    // Clears the page properties mode, so that the next run starts as an ordinary new album.
    if (FOLController* c = controller())
        c->m_blModifyPageInfo = false;
    m_popSize->setEnabled(true);
    m_blResponse = false;
    reject();
}

// Closes the wizard before calling the handler, so the two windows aren't shown together. The
// handler runs within this click, so runModal returns, with false, after it has finished.
void DlgAlbumPageController::onBtnOpenAlbumClk()
{
    m_blResponse = false;
    reject();
    if (m_openAlbum)
        m_openAlbum();
}

// Works out the page limit for the current choice. Without a selected cover an empty quantity list
// is passed on, and the limit setting is read from the application folder.
void DlgAlbumPageController::isPagetoBeAdd()
{
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    const auto cover = chosen.getSelectedCoverObject();
    m_iMaxNoofPages = FOLPageLimit(m_blUserDefined, chosen.GetProductMode(), cover ? cover->getPageQty() : QStringList(),
                                   FOLMaxPageLimitOn(applicationFolder().toStdString()));
}
