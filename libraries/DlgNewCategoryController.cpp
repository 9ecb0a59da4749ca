/*
 * Runs the modal dialog that makes a category or edits one. A single shared dialog is reused, so a
 * caller sets the library kind and blEditFlag, plus the category's data for an edit, before
 * runModal. That fills the fields and waits; OK checks them, changes the category group and has
 * the settings written, while stopModal or reject records the answer and ends the wait. The
 * refused cases show an alert and leave the dialog open.
 */
#include "DlgNewCategoryController.h"
#include "FOLApplicationOwned.h"

#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"
#include "FOLuBitmapButton.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>

namespace {

QString localized(const char* key)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key));
}

// Names and file types are compared without regard to case, so Pets and pets count as one name.
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const QColor kDeviceGrey = QColor::fromRgbF(0.74f, 0.74f, 0.74f);

} // namespace

DlgNewCategoryController& DlgNewCategoryController::sharedInstance()
{
    // A QPointer turns null when the dialog is deleted, so a later call builds a new one instead
    // of using a dead pointer.
    static QPointer<DlgNewCategoryController> dialog;
    if (!dialog) {
        dialog = new DlgNewCategoryController();
        FOLDeleteWithApplication(dialog);
    }
    return *dialog;
}

DlgNewCategoryController::DlgNewCategoryController()
    : m_CatNameTextField(new QLineEdit(this)),
      m_CatPathTextField(new QLineEdit(this)),
      m_FilesTypeComboBox(new QComboBox(this)),
      m_CategoryLabel(new QLabel(localized("Category"), this)),
      m_FilesTypeLabel(new QLabel(localized("Files Type"), this))
{
    setObjectName(QStringLiteral("NewCategoryDlg"));
    setWindowTitle(localized("New Category"));
    setModal(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kDeviceGrey);
    setPalette(grey);
    setAutoFillBackground(true);

    // The folder comes from the chooser, so it is shown, not typed.
    m_CatPathTextField->setReadOnly(true);
    QPalette field = m_CatPathTextField->palette();
    field.setColor(QPalette::Base, kDeviceGrey);
    m_CatPathTextField->setPalette(field);

    m_SetPathButton = new QPushButton(localized("ID_TITLE_SET_PATH"), this);
    m_SetPathButton->setToolTip(localized("ID_TITLE_SET_PATH"));
    // The strips are registered ahead of the buttons, which are built from the same names just
    // below.
    FOLuBitmapButton::registerTextStrip(QStringLiteral("NewCategoryOk"), localized("Ok"), 24);
    FOLuBitmapButton::registerTextStrip(QStringLiteral("NewCategoryCancel"), localized("Cancel"), 24);
    m_btnOk = new FOLuBitmapButton(QStringLiteral("NewCategoryOk"), this);
    m_btnCancel = new FOLuBitmapButton(QStringLiteral("NewCategoryCancel"), this);
    m_btnOk->setToolTip(localized("Ok"));
    m_btnCancel->setToolTip(localized("Cancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_CategoryLabel, 0, 0);
    grid->addWidget(m_CatNameTextField, 0, 1, 1, 2);
    grid->addWidget(m_CatPathTextField, 1, 1);
    grid->addWidget(m_SetPathButton, 1, 2);
    grid->addWidget(m_FilesTypeLabel, 2, 0);
    grid->addWidget(m_FilesTypeComboBox, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnOk);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 240);

    connect(m_btnOk, &QAbstractButton::clicked, this, &DlgNewCategoryController::onClickOKButton);
    connect(m_btnCancel, &QAbstractButton::clicked, this, &DlgNewCategoryController::onClickCancelButton);
    connect(m_SetPathButton, &QPushButton::clicked, this, &DlgNewCategoryController::onClickSetPathButton);
    // An auto-default button takes Return for itself while it has the focus and would open the
    // chooser; this way the key reaches keyPressEvent and means OK.
    m_SetPathButton->setAutoDefault(false);
}

void DlgNewCategoryController::keyPressEvent(QKeyEvent* event)
{
    // None of the buttons is made the default, so Return and Enter are turned into OK by hand.
    // Enter on the keypad carries KeypadModifier, hence the second test; with Shift or another
    // modifier the key goes to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            onClickOKButton();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Stores the values until initializeDialog copies them into the fields. Name and path are cleared
// when a run ends, so an edit needs this call before each runModal; the filter is kept.
void DlgNewCategoryController::setCategoryInfo(const QString& name, const QString& path, const QString& filter)
{
    m_szCategoryName = name;
    m_szPathName = path;
    m_szFilter = filter;
}

// The order matters: the last entry is the one offered when no stored filter matches. A kind
// without categories gets an empty list, and OK then refuses for want of a type.
QStringList DlgNewCategoryController::fileTypesForKind(int kind)
{
    switch (kind) {
    case CAppInfo::kProjects: return {QStringLiteral("*.xlb")};
    case CAppInfo::kSlideShows: return {QStringLiteral("*.app")};
    case 1: return {QStringLiteral("*.mtl")};
    default: break;
    }
    // The other kinds with a category group are the image libraries.
    if (!FOLLibraryKinds::hasCategoryGroup(kind))
        return {};
    return {QStringLiteral("*.JPG"), QStringLiteral("*.BMP"), QStringLiteral("*.GIF"), QStringLiteral("*.TIF"),
            QStringLiteral("*.TGA"), QStringLiteral("*.PNG"), QStringLiteral("*.QVZ"), QStringLiteral("*.TLB"),
            QStringLiteral("*.PRF"), QStringLiteral("All format")};
}

QString DlgNewCategoryController::defaultFileType(int kind)
{
    const QStringList types = fileTypesForKind(kind);
    return types.isEmpty() ? QString() : types.last();
}

CCategoryInfoGrp* DlgNewCategoryController::getCategoryInfoGrpForThumbMode(unsigned kind) const
{
    return FOLLibraryKinds::categoryGroup(int(kind));
}

void DlgNewCategoryController::initializeDialog()
{
    m_CatNameTextField->setFocus();
    // Both values are needed. If one is missing the fields are cleared, and unless the chooser
    // fills them, runModal ends at once.
    if (!m_szCategoryName.isEmpty() && !m_szPathName.isEmpty()) {
        m_CatNameTextField->setText(m_szCategoryName);
        m_CatPathTextField->setText(m_szPathName);
    } else {
        m_CatNameTextField->clear();
        m_CatPathTextField->clear();
    }
    m_FilesTypeComboBox->clear();
    const QStringList types = fileTypesForKind(m_iThumbMode);
    m_FilesTypeComboBox->addItems(types);
    const int held = types.indexOf(m_szFilter);
    // The search is exact about case, so a stored *.jpg does not match *.JPG and the last type is
    // taken. An empty list gives 0 - 1 = -1, which means no current entry.
    m_FilesTypeComboBox->setCurrentIndex(held >= 0 ? held : int(types.size()) - 1);
    // When creating, the chooser opens before the dialog is visible and fills in both folder and
    // name.
    if (!blEditFlag)
        onClickSetPathButton();
}

// Returns true when OK went through. The answer is reset first because the dialog is shared and
// still holds that of the run before.
bool DlgNewCategoryController::runModal()
{
    m_blResponse = false;
    m_blStopModal = false;
    initializeDialog();
    // Creating starts with the folder chooser; cancelling it ends the dialog.
    if (m_CatNameTextField->text().isEmpty()) {
        // The dialog is not visible yet, so this merely records the refusal and clears the stored
        // name and path.
        stopModal(false);
        return false;
    }
    adjustSize();
    exec();
    // Set by stopModal or reject while exec was waiting.
    return m_blResponse;
}

void DlgNewCategoryController::onClickSetPathButton()
{
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    QString start = QDir::homePath();
    // The chooser starts in the folder of the group's last selected category, or in the home
    // folder when there is none.
    if (const CCategoryInfoGrp* group = getCategoryInfoGrpForThumbMode(unsigned(m_iThumbMode))) {
        if (const auto last = group->getCatInfoFromIdx(group->getLastSelIdx()))
            start = last->m_szPath;
    }
    // Leaving the chooser without a folder keeps both fields as they were.
    if (panel->runModalForDirectory(start, QString(), {}) != 1 || panel->filename().isEmpty())
        return;
    // Cleaning removes a trailing slash, after which fileName would be empty: /a/Pets/ becomes
    // /a/Pets and yields the name Pets. A name typed earlier is replaced.
    const QString folder = QDir::cleanPath(panel->filename());
    m_CatPathTextField->setText(folder);
    m_CatNameTextField->setText(QFileInfo(folder).fileName());
}

void DlgNewCategoryController::refuse(const char* key, bool focusName)
{
    FOLMac_Edtr_Alert::run(this, localized(key), {QStringLiteral("OK")}, QStringLiteral("Error"));
    if (focusName)
        m_CatNameTextField->setFocus();
}

void DlgNewCategoryController::onClickOKButton()
{
    const QString name = m_CatNameTextField->text();
    const QString folder = m_CatPathTextField->text();
    const QString type = m_FilesTypeComboBox->currentText();
    // The checks run from name to folder to type and stop at the first one missing, so the user
    // gets one message at a time.
    if (name.isEmpty())
        return refuse("Enter category name first...", true);
    if (folder.isEmpty())
        return refuse("Select proper path...", false);
    if (type.isEmpty())
        return refuse("Please select Files type...", false);
    const bool done = blEditFlag ? editCategory(name, folder, type) : createCategory(name, folder, type);
    if (done) {
        // The category is kept only once written; a failed write is told, not hidden.
        if (!FOLLibraryKinds::writeCategorySettings())
            FOLMac_Edtr_Alert::runError(this, QStringLiteral("The gallery's categories could not be written to the settings file."));
        stopModal(true);
    }
}

// Answering false keeps the dialog open. The name is checked before the insert, and the insert's
// own answer is looked at as well, so a duplicate reported there brings up the same message.
bool DlgNewCategoryController::createCategory(const QString& name, const QString& folder, const QString& type)
{
    CCategoryInfoGrp* group = getCategoryInfoGrpForThumbMode(unsigned(m_iThumbMode));
    if (group && group->isDuplicateCatInfo(CCategoryInfo(name, folder, type), true, false)) {
        refuse("Category name already exists", true);
        return false;
    }
    if (!group)
        return true;
    // A refused insert is reported and the dialog stays open, so that nothing the user
    // typed is lost without a word.
    switch (group->insertCatInfo(name, folder, type, false, false)) {
    case CCategoryInfoGrp::kValid:
        return true;
    case CCategoryInfoGrp::kDuplicate:
        refuse("Category name already exists", true);
        return false;
    // Results other than valid and duplicate are reported as a folder problem, and the focus stays
    // where it was.
    default:
        refuse("IDS_CATEGORY_FOLDER_MISSING", false);
        return false;
    }
}

// An unchanged name updates the entry's folder and type; a new name must be free before the entry
// is renamed.
bool DlgNewCategoryController::editCategory(const QString& name, const QString& folder, const QString& type)
{
    CCategoryInfoGrp* group = getCategoryInfoGrpForThumbMode(unsigned(m_iThumbMode));
    if (!group)
        return true;
    // Handled before the duplicate check, which would find the category itself and refuse the
    // edit.
    if (sameText(name, m_szCategoryName)) {
        if (const auto category = group->getCatInfoFromName(m_szCategoryName)) {
            if (category->m_szPath != folder || !sameText(category->m_szFilter, type)) {
                category->m_szName = name;
                category->m_szPath = folder;
                category->m_szFilter = type;
            }
        }
        return true;
    }
    if (group->getCatInfoFromName(name)) {
        refuse("Category name already exists", true);
        return false;
    }
    // The old name picks the entries, and the group's own objects are changed in place, so nothing
    // has to be inserted again. For kinds other than slide shows the loop ends at the first match.
    for (const auto& category : group->list()) {
        if (!sameText(category->m_szName, m_szCategoryName))
            continue;
        category->m_szName = name;
        category->m_szPath = folder;
        category->m_szFilter = type;
        // Slide shows may share a name: each of them follows the rename.
        if (m_iThumbMode != CAppInfo::kSlideShows)
            break;
    }
    return true;
}

void DlgNewCategoryController::onClickCancelButton()
{
    stopModal(false);
}

// Ends a run with the given answer. Name and path are cleared so that the next run of the shared
// dialog does not start with this category.
void DlgNewCategoryController::stopModal(bool response)
{
    m_blResponse = response;
    m_blStopModal = true;
    m_szCategoryName.clear();
    m_szPathName.clear();
    // runModal may come here before exec has shown the dialog, and then there is no modal loop to
    // end.
    if (isVisible())
        done(response ? QDialog::Accepted : QDialog::Rejected);
}

void DlgNewCategoryController::reject()
{
    // The close box and Escape end the run as Cancel does.
    m_blResponse = false;
    m_blStopModal = true;
    m_szCategoryName.clear();
    m_szPathName.clear();
    // Ends exec, after which runModal returns the false recorded above.
    QDialog::reject();
}
