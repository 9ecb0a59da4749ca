// The application controller's companion programs: the updaters and their hand-over file,
// the lab's sibling programs, the system reporter's preferences and the viewer's question.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLUpdateHandOver.h"
#include "NVXProfileKey.h"
#include "NVX_ReadSysLib.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

namespace fs = std::filesystem;

namespace {

QString qPath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// The main program's name in the application folder, which "FOLInfo" announces.
const QString kProgramName = QStringLiteral("Folianto");

} // namespace

// Called by start() with the Updater folder it has just tried to create, and before launchNuvaro()
// sets an indicator in that folder's hand-over file. A failed write is only logged, so start-up
// goes on.
void FOLController::createUpdateXml(const fs::path& folder)
{
    RSYS999();
    // The address is optional: without one an empty string is passed on, and the file is still
    // written.
    const std::optional<std::u16string> address = G520699(2);
    std::string error;
    if (!FOLWriteUpdateXml(folder, address ? QString::fromStdU16String(*address) : QString(), &error))
        qWarning().noquote() << "Folianto: the updaters' hand-over file cannot be written:"
                             << QString::fromStdString(error);
}

// Each entry uses one string as both key and value, and an empty version adds no entry.
// startUpdater() calls this only once the updater has been launched.
void FOLController::postFOLInfo()
{
    const QString version = QString::fromStdString(applicationVersion());
    QVariantMap info{{kProgramName, kProgramName}};
    if (!version.isEmpty())
        info.insert(version, version);
    FOLDistributedNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("FOLInfo"), QString(), info);
}

// Works in a fixed order: set the indicator, check the program file, launch it, announce. Each
// failure returns false before the later steps; true means the process was started, not that it
// has finished.
bool FOLController::startUpdater(const char* name, const char* indicator, bool announce)
{
    // A null indicator leaves the hand-over file as it stands, which launchNuvellos() relies on.
    if (indicator) {
        std::string error;
        if (!FOLSetUpdateIndicator(m_applicationFolder / "Updater" / kFOLUpdateXmlName, indicator, &error)) {
            qWarning().noquote() << "Folianto: the updaters' hand-over file cannot be read:"
                                 << QString::fromStdString(error);
            // Stops here so that the updater does not start with an indicator other than the one
            // asked for.
            return false;
        }
    }
    const fs::path program = m_applicationFolder / name;
    // The error code overload keeps a missing or unreadable path from throwing; an absent updater
    // just gives false, without a log line.
    std::error_code ec;
    if (!fs::is_regular_file(program, ec))
        return false;
    // The updater runs on its own; the program never waits for it.
    if (!QProcess::startDetached(qPath(program), {QStringLiteral("temp")}, qPath(m_applicationFolder))) {
        qWarning().noquote() << "Folianto: the updater" << name << "cannot be started";
        return false;
    }
    if (announce)
        postFOLInfo();
    return true;
}

void FOLController::launchNuvaro()
{
    startUpdater("Nuvaro", "auto", true);
}

void FOLController::launchNuvellos()
{
    // The program updater's start a moment earlier has set the indicator.
    startUpdater("Nuvello", nullptr, true);
}

void FOLController::onlaunchSoftwareUpdate()
{
    startUpdater("Nuvaro", "manual", true);
}

void FOLController::onlaunchProductUpdate()
{
    startUpdater("Nuvello", "manual", false);
}

// Makes no check for the file first: a program that is missing fails to start, and that failure
// brings up the alert with the text of failureKey. The callers below can ignore the result because
// the user has already been told.
bool FOLController::launchSibling(const char* name, const char* failureKey)
{
    // The path goes in apart from the empty argument list, so a name with a space such as "NVX
    // FTP" needs no quoting.
    if (QProcess::startDetached(qPath(m_applicationFolder / name), {}, qPath(m_applicationFolder)))
        return true;
    FOLMac_Edtr_Alert::run(nullptr, FOLMac_Edtr_Alert::text(QLatin1String(failureKey)), {QStringLiteral("OK")},
                           QStringLiteral("Error"));
    return false;
}

void FOLController::launchNVXFTP() { launchSibling("NVX FTP", "IDS_MSG_EXPORT_NVXFTP"); }
void FOLController::launchNVXVellumo() { launchSibling("NVX Vellumo", "IDS_MSG_VELLUMO"); }
void FOLController::launchNVXConverter() { launchSibling("NVX Converter", "IDS_MSG_CONVERTER"); }
void FOLController::launchNVXViewer() { launchSibling("Viewer", "Viewer"); }
void FOLController::launchNVXMailer() { launchSibling("NVX Mailer", "IDS_MSG_SLIDESO"); }

void FOLController::onSystemReportBtnClk()
{
    // The suite ships no reporter program: the report is the one the preferences make.
    onClickSystemReport();
}

// Falls back to the default folder as the constructor does for m_profile, so both use the same
// folder.
fs::path FOLController::reporterPreferencesFile() const
{
    const fs::path folder = m_options.profileFolder.empty() ? FOLProfileStore::defaultFolder() : m_options.profileFolder;
    return folder / "ruv.talbrook.ini";
}

// Rebuilds the whole file at each call, then reports whether it reached the disk.
bool FOLController::writeReporterPreferences()
{
    const QString app = qPath(m_applicationFolder);
    QSettings settings(qPath(reporterPreferencesFile()), QSettings::IniFormat);
    // Drops the keys of an earlier run, so that only the values set below remain.
    settings.clear();
    settings.beginWriteArray(QStringLiteral("DirectoryInfo"), 1);
    // QSettings counts array entries from 1 in the file: index 0 here is stored under
    // DirectoryInfo/1, beside a size of 1.
    settings.setArrayIndex(0);
    settings.setValue(QStringLiteral("Filter"), QStringLiteral("My_Filter"));
    settings.setValue(QStringLiteral("Info"), QStringLiteral("Application Path"));
    settings.setValue(QStringLiteral("No_Recursive"), QStringLiteral(" "));
    settings.setValue(QStringLiteral("Path"), app);
    settings.endArray();
    settings.beginGroup(QStringLiteral("GenericInfo"));
    settings.setValue(QStringLiteral("OverWrite"), true);
    settings.setValue(QStringLiteral("Report_File_Name"), qPath(m_applicationFolder / "Lumio Art.rpt"));
    settings.setValue(QStringLiteral("Report_Title"), QStringLiteral("Norvane Soft : Lumio Art Mac Ver 1.0"));
    settings.endGroup();
    settings.beginWriteArray(QStringLiteral("PreferencesInfo"), 1);
    settings.setArrayIndex(0);
    settings.setValue(QStringLiteral("ApplicationID"), QString::fromLatin1(FOLProfileStore::kApplicationId));
    settings.setValue(QStringLiteral("KeyID"), QString::fromStdString(NVXProfileKey()));
    settings.setValue(QStringLiteral("Location"), QStringLiteral("CURRENT_HOST"));
    settings.endArray();
    settings.beginWriteArray(QStringLiteral("SystemInfo"), 2);
    const char* const kinds[] = {"SW", "HW"};
    // i = 0 stores "SW" under SystemInfo/1 and i = 1 stores "HW" under SystemInfo/2; the loop
    // bound, the array size given above and the length of kinds must stay equal.
    for (int i = 0; i < 2; ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("_name"), QLatin1String(kinds[i]));
        settings.setValue(QStringLiteral("Flags"), 0);
    }
    settings.endArray();
    // Writes now rather than later, so that the status read next covers the write itself.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qWarning().noquote() << "Folianto: the system reporter's preferences cannot be written:" << settings.fileName();
        return false;
    }
    return true;
}

// Answers the file question of another copy, set up in start(). Without an album the answer is
// "no".
QString FOLController::replyForEvent(const QString& path) const
{
    const QFileInfo file(path);
    // Links are resolved first, so a link to a used photo is looked up by the photo's own path.
    // canonicalFilePath() is empty for a file that does not exist, hence the path as given in that
    // case.
    const QString resolved = file.exists() ? file.canonicalFilePath() : path;
    const bool used = m_ptrAlbumData && m_ptrAlbumData->isFileUsedInAlbum(resolved);
    return used ? QStringLiteral("yes") : QStringLiteral("no");
}

void FOLController::showAboutDlg()
{
    if (m_windows)
        m_windows->showAboutDlg();
}
