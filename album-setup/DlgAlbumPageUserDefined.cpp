// The wizard's view of a page size the user defines: the presets, the checks of the typed
// values and the album made from them.
#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CAlbumPgInfo.h"
#include "CAlbumSetupState.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLNumberText.h"
#include "FOLUnits.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

// Presets hold their lengths in pixels, while the fields show them in the unit chosen in the
// combo, so loading, unit changes and saving each convert between the two. setInitialStatus
// refills the preset list, and selecting a row loads its preset into the fields; New and Edit open
// those fields for typing, and Save or Cancel returns to the list. m_nUnitsID remembers which unit
// the field texts are in, and m_blUpdate and m_blNew tell what a save or a click on the New button
// means. OK runs the same field checks as Save, then either changes the open album or builds,
// saves and hands over a new one, with m_blResponse turned false on a failed check.
const QString kUntitledAlbum = QStringLiteral("$Untitled_Album");

QString text(const char* key)
{
    return FOLMac_Edtr_Alert::text(QString::fromLatin1(key));
}

void alert(QWidget* parent, const QString& informative)
{
    FOLMac_Edtr_Alert::run(parent, informative, {QStringLiteral("OK")}, QStringLiteral("Error"));
}

float value(const QLineEdit* field)
{
    return FOLFloatValue(field->text());
}

// The fields are filled through this and setAlbumSettings compares their text against it to
// recognise an untouched preset. A different format in either place would make an unchanged preset
// look edited.
QString shown(float v)
{
    return QString::asprintf("%.2f", double(v));
}

} // namespace

void DlgAlbumPageController::refreshDescription()
{
    m_txtDesc->setText(FOLPresetDescription(m_txtWidth->text(), m_txtHeight->text(), m_txtDPI->text(),
                                            m_popUnits->currentText()));
}

// 0 the initial state, 1 a preset shown, 2 a new or edited preset under way.
void DlgAlbumPageController::setEnableState(int state)
{
    const bool editing = state == 2;
    for (QWidget* w : {static_cast<QWidget*>(m_txtWidth), static_cast<QWidget*>(m_btnSwapWtHt),
                       static_cast<QWidget*>(m_txtHeight), static_cast<QWidget*>(m_popUnits),
                       static_cast<QWidget*>(m_txtDPI), static_cast<QWidget*>(m_txtLeftMargin),
                       static_cast<QWidget*>(m_txtTopMargin)})
        w->setEnabled(editing);
    // New stays enabled in all three states because the same button serves as Cancel while a
    // preset is being typed.
    m_btnNew->setEnabled(true);
    m_btnUpdate->setEnabled(editing);
    m_btnEdit->setEnabled(state == 1);
    m_btnDelete->setEnabled(state == 1);
}

void DlgAlbumPageController::readLastSettings()
{
    FOLController* c = controller();
    if (!c)
        return;
    CAlbmPrjInfo& last = c->appInfo().getLastPrjInfo();
    m_slrThick->setValue(last.m_nOutlineSize);
    m_txtThick->setText(QString::number(last.m_nOutlineSize));
    setTheBorderColor(last.m_clrOutline);
    (last.m_blFirstPgPos ? m_firstRight : m_firstLeft)->setChecked(true);
    // The last projects folder when it is still there; else the application's own, never a
    // folder tree made again where an album once went (a folder since moved away).
    if (last.m_szProjPath.isEmpty() || !QFileInfo(last.m_szProjPath).isDir())
        last.m_szProjPath = applicationFolder() + QStringLiteral("/Projects");
    // A non-empty PrefAlbumPath wins over the last projects folder in the field, but
    // last.m_szProjPath itself is left alone until an album is made.
    const QString preferred = QString::fromStdString(c->getProfileString("Talbrook", "PrefAlbumPath", ""));
    m_txtPath->setText(preferred.isEmpty() ? last.m_szProjPath : preferred);
    QDir().mkpath(m_txtPath->text());
    m_txtName->setText(kUntitledAlbum);
}

// Clearing and state 0 must come before fillSizeCombo, which raises the state to 1 when it finds a
// preset to show. With an empty preset list the fields stay blank and Edit and Delete stay
// disabled.
void DlgAlbumPageController::setInitialStatus()
{
    m_popSize->clear();
    for (QLineEdit* e : {m_txtDesc, m_txtDPI, m_txtWidth, m_txtHeight, m_txtLeftMargin, m_txtTopMargin})
        e->clear();
    setEnableState(0);
    m_blNew = true;
    m_btnNew->setText(text("New Album"));
    fillSizeCombo();
    showHideControls(false);
}

// Rows are added in the order of the preset list, because the combo's index is later used directly
// as the index into that list. Sorting or filtering the rows would make Edit and Save work on the
// wrong preset.
void DlgAlbumPageController::fillSizeCombo()
{
    FOLController* c = controller();
    if (!c)
        return;
    m_popSize->clear();
    const CAlbumPgInfoGrp& presets = c->appInfo().albumPgsGrp();
    for (const auto& preset : presets.list())
        m_popSize->addItem(preset->m_szDescription);
    // The remembered index may be past the end after a deletion: 5 with three presets left becomes
    // 2. With no presets at all it ends at -1, which selects nothing. A missing value reads as 0,
    // the first row.
    int last = c->appInfo().getPrefrenceInfo(QStringLiteral("LastSelIndex")).toInt();
    if (last >= m_popSize->count())
        last = m_popSize->count() - 1;
    m_popSize->setCurrentIndex(last);
    // Called directly because the first addItem already makes row 0 current, so setCurrentIndex(0)
    // changes nothing and emits no change signal, yet the fields still have to be filled.
    onSelectnchangeSizeCombo();
}

void DlgAlbumPageController::onSelectnchangeSizeCombo()
{
    FOLController* c = controller();
    const int index = m_popSize->currentIndex();
    const auto preset = c ? c->appInfo().albumPgsGrp().getPgInfoFromIdx(index) : nullptr;
    if (!preset)
        return;
    setEnableState(1);
    c->appInfo().setPrefrenceInfo(QStringLiteral("LastSelIndex"), index);
    const int unit = preset->m_nUnits;
    m_txtWidth->setText(shown(FOLPresetShown(preset->m_nWidth, unit, preset->m_nDpi)));
    m_txtHeight->setText(shown(FOLPresetShown(preset->m_nHeight, unit, preset->m_nDpi)));
    m_txtLeftMargin->setText(shown(FOLPresetShown(preset->m_nLeftMargin, unit, preset->m_nDpi)));
    m_txtTopMargin->setText(shown(FOLPresetShown(preset->m_nTopMargin, unit, preset->m_nDpi)));
    m_txtDPI->setText(QString::number(preset->m_nDpi));
    m_popUnits->setCurrentIndex(unit);
    // This must name the unit of the texts just written, since the next unit change converts from
    // it.
    m_nUnitsID = unit;
    m_txtDesc->setText(preset->m_szDescription);
}

// One button with two meanings: m_blNew true means the click starts a new preset, false means it
// cancels the one under way. Cancel drops the typed values by reloading the fields from the stored
// presets.
void DlgAlbumPageController::onBtnNewCancelPageSizeClicked()
{
    if (!m_blNew) {  // Cancel
        m_popUnits->setCurrentIndex(1);
        m_popSize->setEnabled(true);
        setInitialStatus();
        return;
    }
    // True makes Save insert a new preset; false, as set by Edit, makes it write into the selected
    // one.
    m_blUpdate = true;
    m_blNew = false;
    setEnableState(2);
    // Choosing a row now would load its preset over the typed values and put the state back to 1.
    m_popSize->setEnabled(false);
    m_popUnits->setCurrentIndex(1);
    m_nUnitsID = 1;
    // The zeros are only a start: isNull refuses a width or height of 0, while margins may stay at
    // 0.
    for (QLineEdit* e : {m_txtWidth, m_txtHeight, m_txtLeftMargin, m_txtTopMargin})
        e->setText(QStringLiteral("0"));
    m_txtDPI->setText(QStringLiteral("300"));
    m_txtDesc->setReadOnly(false);
    refreshDescription();
    m_btnNew->setText(text("Cancel"));
    m_txtWidth->setFocus();
}

void DlgAlbumPageController::onBtnEditPageSizeClicked()
{
    m_blUpdate = false;
    m_blNew = false;
    setEnableState(2);
    m_txtDesc->setReadOnly(false);
    m_btnNew->setText(text("Cancel"));
    m_nUnitsID = m_popUnits->currentIndex();
}

// Returns true when the value had to be corrected, not when it is valid. Save and OK stop on true,
// so the user sees the new DPI before anything is made from it.
bool DlgAlbumPageController::validateDPI()
{
    bool corrected = false;
    const int dpi = FOLClampDPI(FOLIntValue(m_txtDPI->text()), &corrected);
    if (corrected) {
        alert(this, text("IDS_DLGEXPORT_MSG1"));
        m_txtDPI->setText(QString::number(dpi));
    }
    refreshDescription();
    return corrected;
}

// Returns true when the length does not fit the page limit, and then resets the field to 0.00 and
// gives it the focus. The limit is fixed in pixels, so in other units it depends on the DPI field;
// Save and OK therefore call validateDPI first.
bool DlgAlbumPageController::isOutofMemory(QLineEdit* field)
{
    const int unit = m_popUnits->currentIndex();
    const int dpi = FOLIntValue(m_txtDPI->text());
    const bool outside = !FOLIsLengthInRange(value(field), unit, dpi);
    if (outside) {
        // The message names the largest length that fits, in the unit shown.
        const float limit = convert_Units(PAGE_UNIT_PIXELS, unit, float(kFOLMaxPagePixels), float(dpi), false);
        alert(this, text("IDS_EDITBOX_WRONG_VALUE") + QString::asprintf("%0.2f", double(limit)));
        field->setText(QStringLiteral("0.00"));
        field->setFocus();
    }
    refreshDescription();
    return outside;
}

// The result is the reverse of what the name suggests: true means width, height and DPI are all
// non-zero. It stops at the first zero, so the user gets one message and the focus lands on that
// field.
bool DlgAlbumPageController::isNull()
{
    const std::pair<QLineEdit*, const char*> checks[] = {
        {m_txtWidth, "IDS_DLGNEW_MSG14"}, {m_txtHeight, "IDS_DLGNEW_MSG15"}, {m_txtDPI, "IDS_DLGNEW_MSG16"}};
    for (const auto& [field, message] : checks) {
        if (value(field) == 0) {
            alert(this, text(message));
            field->setFocus();
            return false;
        }
    }
    return true;
}

void DlgAlbumPageController::onBtnSavePageSizeClicked()
{
    FOLController* c = controller();
    if (!c || validateDPI() || !isNull())
        return;
    for (QLineEdit* e : {m_txtWidth, m_txtHeight, m_txtLeftMargin, m_txtTopMargin})
        if (isOutofMemory(e))
            return;
    CAlbumPgInfoGrp& presets = c->appInfo().albumPgsGrp();
    const QString name = m_txtDesc->text();
    const int selected = m_popSize->currentIndex();
    // A new preset's name is checked against the list alone; an edit also passes its own row,
    // since the preset being edited is already in that list under a name.
    if (m_blUpdate ? presets.isDuplicatePgInfo(name) : presets.isDuplicatePgInfo(name, selected)) {
        alert(this, text("IDS_DLGNEW_MSG1"));
        m_txtDesc->setFocus();
        return;
    }
    // An edit writes straight into the preset the list hands out, which is why only a new one is
    // inserted below. Every check has to come before this point, or a refused save would leave a
    // half-changed preset.
    std::shared_ptr<CAlbumPgInfo> preset = m_blUpdate ? std::make_shared<CAlbumPgInfo>() : presets.getPgInfoFromIdx(selected);
    if (!preset)
        return;
    const int unit = m_popUnits->currentIndex();
    const int dpi = FOLIntValue(m_txtDPI->text());
    preset->m_nWidth = FOLPresetPixels(value(m_txtWidth), unit, dpi);
    preset->m_nHeight = FOLPresetPixels(value(m_txtHeight), unit, dpi);
    preset->m_nLeftMargin = FOLPresetPixels(value(m_txtLeftMargin), unit, dpi);
    preset->m_nTopMargin = FOLPresetPixels(value(m_txtTopMargin), unit, dpi);
    preset->m_nUnits = unit;
    preset->m_nDpi = dpi;
    preset->setDescription(name);
    const bool added = m_blUpdate;
    if (added)
        presets.insertPgInfo(preset);
    m_txtDesc->setReadOnly(true);
    m_popSize->setEnabled(true);
    // Set before setInitialStatus, which reads the index back and selects the last row.
    if (added)
        c->appInfo().setPrefrenceInfo(QStringLiteral("LastSelIndex"), presets.count() - 1);
    setInitialStatus();
}

// The preset is removed by its description, not its row, which relies on the duplicate check in
// Save keeping descriptions distinct. After a No the list is simply reloaded with the same
// selection.
void DlgAlbumPageController::onBtnDeletePageSizeClicked()
{
    FOLController* c = controller();
    if (!c || m_popSize->count() == 0)
        return;
    const QString name = m_popSize->currentText();
    const int answer =
        FOLMac_Edtr_Alert::ask(this, text("IDS_GALLERY_MSG1") + name, {QStringLiteral("Yes"), QStringLiteral("No")});
    if (answer == 0) {
        c->appInfo().albumPgsGrp().delPgInfoFromDesc(name);
        // Deleting the only preset stores -1 here, which fillSizeCombo takes as no selection.
        c->appInfo().setPrefrenceInfo(QStringLiteral("LastSelIndex"), c->appInfo().albumPgsGrp().count() - 1);
    }
    setInitialStatus();
}

void DlgAlbumPageController::onSelchangeUnitsCombo()
{
    const int unit = m_popUnits->currentIndex();
    // Without this test, picking the same unit again would convert and round the texts for
    // nothing.
    if (unit != m_nUnitsID) {
        const float dpi = FOLFloatValue(m_txtDPI->text());
        for (QLineEdit* e : {m_txtWidth, m_txtHeight, m_txtLeftMargin, m_txtTopMargin})
            e->setText(shown(convert_Units(m_nUnitsID, unit, value(e), dpi, false)));
        m_nUnitsID = unit;
    }
    refreshDescription();
}

void DlgAlbumPageController::onBtnSwapWtHtClicked()
{
    // A field that fails is reset to 0.00, so the swap must not go on with it.
    if (isOutofMemory(m_txtWidth) || isOutofMemory(m_txtHeight))
        return;
    const QString width = m_txtWidth->text();
    m_txtWidth->setText(m_txtHeight->text());
    m_txtHeight->setText(width);
    // Judged after the exchange: 8 by 10 becomes 10 by 8, and 10 >= 8 gives Swap_Horizontal. A
    // square page gets that label too.
    m_btnSwapWtHt->setText(text(value(m_txtWidth) >= value(m_txtHeight) ? "Swap_Horizontal" : "Swap_Verticle"));
    refreshDescription();
}

void DlgAlbumPageController::onBtnOkClicked()
{
    FOLController* c = controller();
    if (!c)
        return;
    m_blResponse = true;
    // The text is limited to 0 to 100 first and the slider then set from it, so both agree: a
    // typed 150 becomes 100 in each. The album takes its outline width from the slider.
    m_txtThick->setText(QString::number(std::clamp(FOLIntValue(m_txtThick->text()), 0, 100)));
    m_slrThick->setValue(FOLIntValue(m_txtThick->text()));
    if (validateDPI() || !isNull()) {
        m_blResponse = false;
        return;
    }
    for (QLineEdit* e : {m_txtWidth, m_txtHeight, m_txtLeftMargin, m_txtTopMargin})
        if (isOutofMemory(e)) {
            m_blResponse = false;
            return;
        }
    if (m_txtPath->text().isEmpty()) {
        alert(this, text("IDS_DLGNEW_MSG17"));
        m_txtPath->setFocus();
        m_blResponse = false;
        return;
    }
    c->writeProfileString("Talbrook", "RecentProjectFile", m_txtPath->text().toStdString());
    // This copy serves only the test for an empty name; setAlbumSettings derives the name again
    // from the field.
    const QString name = FOLSafeAlbumName(m_txtName->text());
    m_txtName->setText(m_txtName->text().trimmed());
    if (name.isEmpty()) {
        alert(this, text("IDS_DLGNEW_MSG18"));
        m_txtName->setFocus();
        m_blResponse = false;
        return;
    }
    // Changing the open album ends here without creating files for a new one. The window closes
    // only if m_blResponse is still true after applyPageChanges.
    if (c->m_blModifyPageInfo) {
        applyPageChanges();
        c->appInfo().getLastPrjInfo().m_nOutlineSize = m_slrThick->value();
        if (m_blResponse)
            accept();
        return;
    }
    if (!setAlbumSettings())
        return;
    CAlbumSetupState::sharedInstance().m_blUserDefined = true;
    accept();
    isPagetoBeAdd();
}

// The order is checks, folder, album, save, hand-over. The new album belongs to this method until
// it has been saved, so a failure on the way returns false without the controller ever receiving
// it.
bool DlgAlbumPageController::setAlbumSettings()
{
    FOLController* c = controller();
    const QString folder = m_txtPath->text();
    const QString name = FOLSafeAlbumName(m_txtName->text());
    // Every check runs before the open album is let go.
    if (!c || m_popSize->currentIndex() < 0) {
        m_blResponse = false;
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        alert(this, text("IDS_INVALIDPATH").arg(folder));
        m_blResponse = false;
        return false;
    }
    // An album takes up two paths, a folder and a file beside it with the same name plus the
    // extension. Both must be free before a new one is made.
    const QString albumFolder = folder + QLatin1Char('/') + name;
    const QString albumFile = albumFolder + text("IDS_ALBUM_EXT");
    // The untitled album an earlier New left goes first, as on the product road; an album
    // of any other name is the user's and is never replaced.
    if (name == kUntitledAlbum && (QFileInfo::exists(albumFolder) || QFileInfo::exists(albumFile)) &&
        mayReplaceUntitled(albumFolder)) {
        // removeRecursively succeeds for a folder that does not exist, so a leftover file alone is
        // still removed. The file is touched only once the folder is gone.
        if (!QDir(albumFolder).removeRecursively() || (QFileInfo::exists(albumFile) && !QFile::remove(albumFile))) {
            alert(this, text("IDS_FOLDER_NOT_CREATED") + QLatin1Char(' ') + albumFolder);
            m_blResponse = false;
            return false;
        }
    }
    // This also catches an untitled album that mayReplaceUntitled declined to give up, since it is
    // still on disk.
    if (QFileInfo(albumFolder).exists() || QFileInfo(albumFile).exists()) {
        alert(this, text("IDS_FILE_EXISTS") + albumFolder);
        m_blResponse = false;
        return false;
    }
    if (!QDir().mkpath(albumFolder)) {
        alert(this, text("IDS_FOLDER_NOT_CREATED") + QLatin1Char(' ') + albumFolder);
        m_blResponse = false;
        return false;
    }
    CAppInfo& info = c->appInfo();
    if (CCategoryInfoGrp* projects = info.getCategoryGrp(11))
        projects->insertCatInfo(QFileInfo(folder).fileName(), folder, QStringLiteral("*.xlb"), false, false);
    auto album = std::make_unique<CAlbumManager>();
    // An untitled album is marked as not saved even though saveProject writes it to disk below.
    album->setSavedFile(name != kUntitledAlbum);
    album->setAlbumFirstPgPosition(m_firstRight->isChecked());
    album->setIsPanaromic(false);
    album->setAlbumOutlineWidth(m_slrThick->value());
    album->setAlbumOutlineColor(color);
    album->setProjPath(folder);
    album->setProjName(name);
    if (const auto category = CAlbumConfigData::sharedInstance().getSelectedProductCat())
        album->setProductName(category->getProdCatDescription());
    const int dpi = FOLIntValue(m_txtDPI->text());
    const int unit = m_popUnits->currentIndex();
    album->setDPI(dpi);
    album->setAlbumUnit(unit);
    // A preset shown unchanged keeps its own pixels: its fields show them rounded to two
    // decimals, which read back would lose a pixel.
    long width = FOLPresetPixels(value(m_txtWidth), unit, dpi);
    long height = FOLPresetPixels(value(m_txtHeight), unit, dpi);
    // In inches at 300 DPI, 1000 pixels show as 3.33, which reads back as 999. The stored pixels
    // are used only if DPI, unit and both texts still match the preset; any difference means the
    // typed values count.
    if (const auto preset = info.albumPgsGrp().getPgInfoFromIdx(m_popSize->currentIndex());
        preset && preset->m_nDpi == dpi && preset->m_nUnits == unit &&
        m_txtWidth->text() == shown(FOLPresetShown(preset->m_nWidth, unit, dpi)) &&
        m_txtHeight->text() == shown(FOLPresetShown(preset->m_nHeight, unit, dpi))) {
        width = preset->m_nWidth;
        height = preset->m_nHeight;
    }
    album->setAlbumWidth(int(width));
    album->setAlbumHeight(int(height));
    // The original sizes keep the figures in the chosen unit, beside the pixel sizes set above.
    album->setOriginalAlbumWidth(value(m_txtWidth));
    album->setOriginalAlbumHeight(value(m_txtHeight));
    album->setAlbumLeftMargin(int(FOLPresetPixels(value(m_txtLeftMargin), unit, dpi)));
    album->setAlbumTopMargin(int(FOLPresetPixels(value(m_txtTopMargin), unit, dpi)));
    // The description names the album's own unit.
    album->setDescription(QString::asprintf("%1.2f X %1.2f ( %d ) - ", double(value(m_txtWidth)),
                                            double(value(m_txtHeight)), dpi) +
                          m_popUnits->itemText(unit));
    CAlbmPrjInfo& last = info.getLastPrjInfo();
    last.m_blFirstPgPos = m_firstRight->isChecked();
    last.m_clrOutline = color;
    last.m_nOutlineSize = m_slrThick->value();
    last.m_szProjPath = folder;
    if (!saveProject(*album)) {
        alert(this, album->lastSaveError());
        // The folder did not exist before this call, so removing it takes away only what this
        // attempt put there.
        QDir(albumFolder).removeRecursively();
        m_blResponse = false;
        return false;
    }
    // A new untitled album is work not yet let go: the next New asks before replacing it.
    if (name == kUntitledAlbum)
        CAlbumSetupState::sharedInstance().forgetUntitledLetGo();
    // Ownership passes to the controller and album is null from here on, so nothing below may use
    // it.
    c->setAlbumData(std::move(album));
    info.writeAppSettings(c->getApplicationPath());
    // Counted last, so failed attempts do not add to it.
    c->writeProfileInt("Talbrook", "AlbumCount", c->getProfileInt("Talbrook", "AlbumCount", 0) + 1);
    return true;
}
