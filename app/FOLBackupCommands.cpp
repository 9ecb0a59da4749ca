// The backup and restore commands of the application controller.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "FOLDocument.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLProjectBackup.h"

#include <QDebug>

namespace {

// The title key comes first here, while the alert helper takes it last, after the text and the
// buttons.
void alert(const QString& titleKey, const QString& informative)
{
    FOLMac_Edtr_Alert::run(nullptr, informative, {QStringLiteral("OK")}, titleKey);
}

QString text(const char* key)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key));
}

} // namespace

// Does nothing without an open album. The answer is the index of the button in the list, so 0
// means "Yes". The result of backupProcess can be dropped because backupTo has already told the
// user how it went.
void FOLController::onBackUpPro()
{
    if (!m_ptrAlbumData)
        return;
    if (FOLMac_Edtr_Alert::ask(nullptr, text("IDS_MSG_EXPORT_PROJ"), {QStringLiteral("Yes"), QStringLiteral("No")}) == 0)
        backupProcess();
}

// Asks for the target and wraps backupTo with the progress window. False covers a cancelled panel
// too, which raises no alert.
bool FOLController::backupProcess()
{
    if (!m_ptrAlbumData || !m_windows)
        return false;
    const QString chosen = m_windows->runBackupSavePanel(m_ptrAlbumData->get_LBM_ParentPath());
    if (chosen.isEmpty())
        return false;
    const bool done = backupTo(chosen, [this](int value, int maximum) {
        if (m_windows)
            m_windows->showBackupProgress(value, maximum);
    });
    // Reached after success and failure alike, so a failed backup does not leave the progress
    // window up.
    if (m_windows)
        m_windows->hideBackupProgress();
    return done;
}

// Works without any panel: the caller supplies the target file, and this method reports every
// outcome of the backup itself.
bool FOLController::backupTo(const QString& chosenFile, const FOLProgress& progress)
{
    if (!m_ptrAlbumData)
        return false;
    // What the user sees on the page is what is backed up.
    if (FOLDocument* page = getActiveDoc()) {
        std::string error;
        // The page must be on disk before the backup reads the page folder. If it cannot be
        // written, the backup is given up before it starts.
        if (!page->onFileSave(error)) {
            alert(QStringLiteral("Error"), text("IDS_BACKUP_FAILED") + QLatin1Char('\n') + QString::fromStdString(error));
            return false;
        }
    }
    FOLProjectBackup::BackupRequest request;
    request.applicationFolder = m_applicationFolder;
    request.albumFile = m_ptrAlbumData->get_LBM_FilePath();
    request.pageFolder = m_ptrAlbumData->getPageFolder();
    request.chosenFile = chosenFile;
    const FOLProjectBackup::Outcome outcome = FOLProjectBackup::backup(request, progress);
    switch (outcome.status) {
    case FOLProjectBackup::Status::Done:
        FOLMac_Edtr_Alert::note(nullptr, text("IDS_MSG_EXPORT_SUCCESS"));
        return true;
    // A full disk has its own two alerts, shown one after the other, and returns here without a
    // log entry. Only Failed goes on to the log and the general alert below.
    case FOLProjectBackup::Status::NoSpace:
        alert(QStringLiteral("Error"), text("IDS_DISKSPACE_FULL"));
        alert(QStringLiteral("Error"), text("Please check the Disk Space"));
        return false;
    case FOLProjectBackup::Status::Failed:
        break;
    }
    qWarning().noquote() << "Folianto: the backup failed:" << outcome.error;
    alert(QStringLiteral("Error"), text("IDS_BACKUP_FAILED") + QLatin1Char('\n') + outcome.error);
    return false;
}

void FOLController::onRestoreBackupClk()
{
    if (m_windows)
        m_windows->showRestoreWindow();
}

// Needs no open album, since the restore works from the application folder. An empty archive path
// returns false without an alert.
bool FOLController::RestoreProcessClk(const QString& archive, const FOLProgress& progress, const QString& projectName)
{
    if (archive.isEmpty())
        return false;
    const FOLProjectBackup::Outcome outcome = FOLProjectBackup::restore(
        m_applicationFolder, archive, FOLProjectBackup::userFontFolder(), progress, projectName);
    // Every status but Done ends here, so a full disk gets the general message with the error text
    // added.
    if (outcome.status != FOLProjectBackup::Status::Done) {
        qWarning().noquote() << "Folianto: the restore failed:" << outcome.error;
        alert(QStringLiteral("Error"), text("Restore Failed") + QLatin1Char('\n') + outcome.error);
        return false;
    }
    FOLMac_Edtr_Alert::note(nullptr, text("IDS_MSG_IMPORT_SUCCESS"));
    return true;
}
