/*
 * Runs one update from start to exit, driven by transfer callbacks and button clicks. The
 * hand-over file gives an address, which is first tried and then fetched as the release
 * description. A newer release waits for Next, its files are downloaded together, and Finish stops
 * programs, installs, records the version and starts programs again. Transfer ids tell the
 * callbacks which stage a result belongs to, and m_outcome holds the stage reached. An automatic
 * run quits by itself when there is nothing to offer, while a manual one shows the result.
 */
#include "UpdateController.h"

#include "CDownloadDecoders.h"
#include "CUpdateInstaller.h"
#include "CUpdatePaths.h"
#include "CUpdateStatusFile.h"
#include "CSuitePrograms.h"
#include "CXmlFile.h"
#include "FOLApplicationFolder.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLStringTable.h"
#include "NVX_ReadSysLib.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

QString text(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

// Release versions are short texts; anything longer is no version of the lab's.
constexpr std::size_t kMaxVersionBytes = 19;

// How long a program asked to end may take before it is ended.
constexpr int kStopWaitMs = 10000;
// How long the album designer, told by "terminateFOL", may take to end by itself: it may
// be asking its user about unsaved changes.
constexpr int kEndByItselfMs = 60000;

bool hasScheme(const QString& address)
{
    return address.startsWith("http://") || address.startsWith("https://");
}

// Fills the first two "%d" of a translated format; a format is never handed to printf.
QString fillTwoIntegers(QString format, int a, int b)
{
    // Each pass fills the first "%d" still left, so "%d min %d s" with 2 and 5 becomes "2 min 5
    // s". A format with fewer places drops the remaining values.
    for (int value : {a, b}) {
        const int at = format.indexOf("%d");
        if (at < 0)
            break;
        format.replace(at, 2, QString::number(value));
    }
    return format;
}

// The lab name: at most 255 units, and no zero unit, which a D-Bus text cannot carry.
// The reader hands its texts over as zero-terminated units or as a value.
[[maybe_unused]] QString labText(const unsigned short* units)
{
    // A null pointer gives an empty text.
    QString text;
    for (int i = 0; units && i < 255 && units[i]; ++i)
        text.append(QChar(units[i]));
    return text;
}

// Cuts to 255 units first and then at the first zero unit; without one, find() returns npos and
// the whole cut text stays. The return type of G590099() selects the overload in labName(), which
// leaves the other one unused.
[[maybe_unused]] QString labText(const std::u16string& units)
{
    const std::u16string name = units.substr(0, 255);
    return QString::fromStdU16String(name.substr(0, name.find(u'\0')));
}

} // namespace

UpdateController::UpdateController(int buildMode, QObject* parent) : QObject(parent)
{
    m_TotalDownloadsize = 0;
    downloadFileLink = "";
    // The mode has to be set before temporaryFolder() is called, because it selects the folder
    // whose leftovers are removed here.
    setMode(buildMode);
    if (mode == 0 || mode == 1) {
        std::error_code ec;
        fs::remove_all(temporaryFolder(), ec);
    }
    // Only the release's files count towards the progress; bytes of the connection attempt and of
    // the description are ignored.
    m_downloader.onData = [this](CUpdateDownloader::Id id, std::size_t length) {
        if (m_fileDownloads.count(id))
            fileDidReceiveData(length);
    };
    // Each id is cleared before the follow-up step runs, so endUpdateConnection() does not cancel
    // a transfer that has already finished. The description is fetched only while `open` is still
    // true, and startDescriptionDownload() sets it to false.
    m_downloader.onFinished = [this](CUpdateDownloader::Id id, const CUpdateDownloader::Result& r) {
        if (id == m_connection) {
            m_connection = 0;
            if (!r.ok) {
                endUpdateConnection();
                presentConnectionError();
            } else if (open) {
                endUpdateConnection();
                startDescriptionDownload();
            }
        } else if (id == m_descriptionDownload) {
            m_descriptionDownload = 0;
            if (!r.ok) {
                std::fprintf(stderr, "Updater: the release description failed: %s\n", r.error.c_str());
                endUpdateDownload();
                presentDownloadError();
            } else {
                descriptionDidFinish();
            }
        } else if (m_fileDownloads.count(id)) {
            fileDidFinish(id, r);
        }
    };
}

UpdateController::~UpdateController()
{
    // Transfers stop before the window is deleted, since their callbacks use it.
    m_downloader.cancelAll();
    delete otlPanel;
}

void UpdateController::setMode(int buildMode)
{
    mode = buildMode;
}

fs::path UpdateController::applicationFolder() const
{
    return FOLApplicationFolder();
}

// Each mode has its own folder, so clearing one at start does not touch the other's downloads.
fs::path UpdateController::temporaryFolder() const
{
    return applicationFolder() / (mode == 1 ? "#UpdateProductTemp" : "#Updatetemp");
}

// The content updater and the program updater keep separate records, so installing a release of
// one kind leaves the other's version as it was.
fs::path UpdateController::statusFilePath() const
{
    return mode == 1 ? applicationFolder() / "Updater" / "UpdateClient_Status.xml"
                     : applicationFolder() / "UpdateClient_Status.xml";
}

// The idle limit goes to the downloader at once; the unpack limit is kept until
// setDowloadcontentWithRefPath() creates the installer.
void UpdateController::setTimeouts(int transferIdleSeconds, int unpackMs)
{
    m_downloader.setIdleTimeout(transferIdleSeconds);
    m_unpackTimeoutMs = unpackMs;
}

// A run without an indicator counts as manual, so its results and errors are shown rather than
// ending the program.
bool UpdateController::isManualRun() const
{
    return !indicator || *indicator == "manual";
}

void UpdateController::awakeFromNib()
{
    // The widget pointers are null until the panel is built, so this comes before everything that
    // touches them.
    buildPanel();
    otlPanel->setWindowTitle(mode == 1 ? "Nuvello" : "Folianto");
    otlFileTrsfrInficatorr->hide();
    otlFinishBtn->hide();
    otlNextButton->hide();
    otlDownloadView->hide();
    // Lets the finished connection attempt go on to the description download; must be set before
    // getURLXmlPath() starts that attempt.
    open = true;
    progressField->setText(text("IDS_MGSTEXT_UPDATE"));
    getURLXmlPath();
}

void UpdateController::bringToFront(bool requestAttention)
{
    otlPanel->show();
    otlPanel->raise();
    otlPanel->activateWindow();
    if (requestAttention)
        QApplication::alert(otlPanel);
}

// Reads the indicator before the address, because isManualRun() depends on it from here on. An
// empty indicator element is treated like a missing one.
void UpdateController::getURLXmlPath()
{
    TiXmlDocument doc;
    if (!CLoadXmlFile(doc, applicationFolder() / "Updater" / "UpdateXMLPath.xml", false)) {
        // Nothing to check against: quit without a window.
        std::fprintf(stderr, "Updater: no readable Updater/UpdateXMLPath.xml\n");
        m_outcome = Outcome::Failed;
        terminate(1);
        return;
    }
    const TiXmlElement* root = doc.RootElement();
    if (const TiXmlElement* e = root->FirstChildElement("Indicator"); e && e->GetText() && *e->GetText())
        indicator = QString::fromUtf8(e->GetText());
    // One hand-over file serves both modes, each with its own address element.
    const TiXmlElement* address = root->FirstChildElement(mode == 1 ? "UPDATEURL" : "UPDATEURL_SOFTWARE");
    if (!address || !address->GetText() || !*address->GetText()) {
        std::fprintf(stderr, "Updater: the hand-over file gives no address for this updater\n");
        m_outcome = Outcome::Failed;
        terminate(1);
        return;
    }
    if (isManualRun())
        bringToFront(true);
    xmlFilePath = QString::fromUtf8(address->GetText()).trimmed();
    // An address given with its scheme keeps it, so an https address stays https.
    urlText = (hasScheme(xmlFilePath) ? xmlFilePath : "http://" + xmlFilePath).toStdString();
    startUpdateConnection(urlText);
}

void UpdateController::startUpdateConnection(const std::string& url)
{
    // This first transfer names no target file. Its result only decides whether
    // startDescriptionDownload() requests the same address again, this time into a file.
    m_connection = m_downloader.start(url, {});
    // An id of 0 means that the transfer could not be started.
    if (!m_connection) {
        endUpdateConnection();
        presentConnectionError();
        return;
    }
    progressField->setText(text("IDS_MGSTEXT_UPDATE"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    progressIndicator->setRange(0, 0);
    progressIndicator->show();
}

// Runs after success as well as failure. It blanks progressField, so any message for the user has
// to be set after this call.
void UpdateController::endUpdateConnection()
{
    progressField->setText("");
    progressIndicator->setRange(0, 100);
    progressPanel->hide();
    if (m_connection)
        m_downloader.cancel(m_connection);
    m_connection = 0;
}

void UpdateController::startDescriptionDownload()
{
    open = false;
    const std::string name = CLastComponent(xmlFilePath.toStdString());
    std::error_code ec;
    fs::create_directories(CDownloadFolder(temporaryFolder()), ec);
    m_downloader.setPartialFolder(CPartialFolder(temporaryFolder()));
    // Without a plain last component there is no file name to store the description under.
    if (name.empty()) {
        presentDownloadError();
        return;
    }
    downloadPath = CDownloadFolder(temporaryFolder()) / name;
    // The description is capped at 4 MiB (4194304 bytes), the same limit CReadSmallFile() applies
    // to the updater's XML files.
    CDownloadExpectation expect;
    expect.maxBytes = kCMaxXmlFileSize;
    expect.decoderFor = CDecoderForDownloadType;
    m_descriptionDownload = m_downloader.start(urlText, downloadPath, expect);
    if (!m_descriptionDownload) {
        endUpdateDownload();
        presentDownloadError();
    }
}

// Collects the installed version and the release's data first, then decides between a failed
// check, an offer and no update.
void UpdateController::descriptionDidFinish()
{
    getAvailableVersion();
    getXmlData();
    // A description that cannot be read, has no version or names unsafe paths is a
    // failed check, not an update.
    if (!m_release.readable || !m_release.hasVersion || m_sID.isEmpty() || !m_release.refusal.empty()) {
        std::fprintf(stderr, "Updater: the release description is unusable%s%s\n",
                     m_release.refusal.empty() ? "" : ": ", m_release.refusal.c_str());
        presentDownloadError();
        return;
    }
    // With no recorded version, a usable release is offered whatever its number. Otherwise the
    // comparison must be above 0, so an equal version is not offered again.
    const bool newer = !productVersion || CCompareVersions(m_sID.toStdString(), productVersion->toStdString()) > 0;
    if (newer) {
        m_outcome = Outcome::UpdateAvailable;
        progressField->setText(text("IDS_TEXTMSG_NOTE"));
        progressIndicator->hide();
        otlNextButton->show();
        // A manual run already asked for attention when it started, so only an automatic one does
        // so here.
        bringToFront(!isManualRun());
        return;
    }
    m_outcome = Outcome::NoUpdate;
    if (!isManualRun()) {
        terminate(0);
        return;
    }
    progressField->setText(text("IDS_STRTEXT_NOTEVERSION"));
    progressIndicator->hide();
    // This label also acts as state: onCancelButtonClk() quits without asking once the button
    // reads "Finish".
    otlButton->setText(text("Finish"));
}

// Leaves productVersion unset when no version is recorded, which descriptionDidFinish() takes as
// "nothing installed yet".
void UpdateController::getAvailableVersion()
{
    if (auto v = CReadInstalledVersion(statusFilePath()))
        productVersion = QString::fromStdString(*v).trimmed();
}

// Turns the stored description into the lists and totals the later steps use. The lists are
// appended to and never emptied here, so this must run only once per controller.
void UpdateController::getXmlData()
{
    std::error_code ec;
    if (!fs::exists(downloadPath, ec))
        m_sID = "0";
    m_release = CReadReleaseDescriptionFile(downloadPath);
    if (!m_release.readable || !m_release.hasVersion)
        return;
    if (!m_release.version.empty())
        m_sID = QString::fromStdString(m_release.version).trimmed();
    // The limit counts UTF-8 bytes, not characters: 19 ASCII characters pass, while ten two-byte
    // characters make 20 bytes and are refused. A refusal already set is kept, so the first reason
    // is the one logged.
    if (m_sID.toUtf8().size() > qsizetype(kMaxVersionBytes) && m_release.refusal.empty())
        m_release.refusal = "the version text is longer than 19 bytes";
    // Files lie beside the description; one of the same name would replace it.
    const std::string description = downloadPath.filename().string();
    for (const CReleaseFile& f : m_release.downloads)
        if (f.name == description && m_release.refusal.empty())
            m_release.refusal = "a file of the release is named like the release description";
    for (const CReleaseFile& f : m_release.downloads) {
        arrayOfDowloadfile << QString::fromStdString(f.name);
        m_TotalDownloadsize += static_cast<double>(f.size);
    }
    for (const std::string& p : m_release.terminateApps)
        terminateApps << QString::fromStdString(p);
    for (const std::string& p : m_release.launchApps)
        launchapps << QString::fromStdString(p);
    // The files lie in a folder named after the version, beside the description:
    // "lab/a/release.xml" with version "2.1" gives "lab/a/2.1".
    const int slash = xmlFilePath.lastIndexOf('/');
    const QString folder = slash < 0 ? QString() : xmlFilePath.left(slash);
    downloadFileLink = folder + "/" + QString::fromStdString(m_release.version).trimmed();
}

// Callers run endUpdateConnection() first, because it would blank the message set here. An
// automatic run ends with status 1 instead of showing one.
void UpdateController::presentConnectionError()
{
    m_outcome = Outcome::Failed;
    if (!isManualRun()) {
        terminate(1);
        return;
    }
    progressField->setText(text("IDS_TEXTMSG_NOINTERNET"));
    progressIndicator->hide();
    otlButton->setText(text("Finish"));
}

// Can be reached from the check view or the download view, so it switches back to the check view
// before showing the message. Callers with transfers still running cancel them first.
void UpdateController::presentDownloadError()
{
    m_outcome = Outcome::Failed;
    if (!isManualRun()) {
        terminate(1);
        return;
    }
    otlDownloadView->hide();
    otlChkUpdateView->show();
    progressField->setText(text("IDS_MSGTEXT_UPDATEFAIL"));
    otlButton->setText(text("Finish"));
    otlButton->show();
    otlNextButton->hide();
}

void UpdateController::onNextButtonClk()
{
    bringToFront(false);
    const QString folder = hasScheme(downloadFileLink) ? downloadFileLink : "http://" + downloadFileLink;
    downloadBytes = 0;
    chkPercent = 0;
    if (arrayOfDowloadfile.isEmpty())
        return;
    otlChkUpdateView->hide();
    otlDownloadImgView->show();
    // Keeps a second click from starting the same downloads again.
    otlNextButton->setEnabled(false);
    progressIndicator->show();
    otlDownloadView->show();
    otldownloadingText->setText(text("IDS_MSGTEXT_FILETRANS"));
    otlRetrieveFile->setText(text("IDS_MSG_TEXTRETRIVE") + "\n\n" + arrayOfDowloadfile.join("\n"));
    m_outcome = Outcome::Downloading;
    // The time left is estimated from this moment, so the clock starts before the first transfer.
    m_downloadClock.start();
    std::error_code ec;
    fs::create_directories(CDownloadFolder(temporaryFolder()), ec);
    m_downloader.setPartialFolder(CPartialFolder(temporaryFolder()));
    for (const QString& name : arrayOfDowloadfile) {
        // The name is encoded as a single path component: "a b.zip" becomes "a%20b.zip", and a
        // slash would become "%2F".
        const QString url = folder + "/" + QString::fromLatin1(QUrl::toPercentEncoding(name));
        startUpdateDownload(name, url.toStdString());
        // startUpdateDownload() reports failure only through m_outcome. Going on would start new
        // transfers after it had cancelled the others.
        if (m_outcome == Outcome::Failed)
            return;
    }
}

void UpdateController::startUpdateDownload(const QString& name, const std::string& url)
{
    const std::string file = name.toStdString();
    CDownloadExpectation expect;
    // Encoded downloads are stored decoded; the listed size and hash are the decoded file's.
    expect.decoderFor = CDecoderForDownloadType;
    // The expected size and hash come from the release's entry of the same name; the size is
    // checked only when the entry gives one.
    for (const CReleaseFile& f : m_release.downloads)
        if (f.name == file) {
            expect.checkSize = f.hasSize;
            expect.size = f.size;
            expect.sha256 = f.sha256;
        }
    // Each file lies under its own name from the list, whatever the server suggests.
    const CUpdateDownloader::Id id = m_downloader.start(url, CDownloadFolder(temporaryFolder()) / file, expect);
    // One file that cannot be started ends the whole download, because a release is installed only
    // when complete.
    if (!id) {
        m_downloader.cancelAll();
        m_fileDownloads.clear();
        endUpdateDownload();
        presentDownloadError();
        return;
    }
    m_fileDownloads.emplace(id, name);
    progressIndicator->setRange(0, 0);
}

// Resets the display only. Unlike endUpdateConnection() it cancels nothing, which is left to the
// callers.
void UpdateController::endUpdateDownload()
{
    progressField->setText("");
    progressIndicator->setRange(0, 100);
    progressPanel->hide();
}

// Adds up the bytes of all files, so bar and texts describe the whole release. With 512000 of
// 2048000 bytes after 10 seconds, the bar shows 25, the amount reads "500.00 KB of 2000.00 KB",
// and 1536000 bytes at 51200 per second leave 30 seconds.
void UpdateController::fileDidReceiveData(std::size_t length)
{
    downloadBytes += length;
    // Without a known total there is no share to work out, and the division below would be by
    // zero.
    if (m_TotalDownloadsize <= 0)
        return;
    // A file listed without its size may bring more than the total: the share is held
    // where a float and the bar can take it.
    chkPercent = static_cast<float>(std::min(double(downloadBytes) / m_TotalDownloadsize * 100.0, 1e6));
    progressIndicator->setRange(0, 100);
    progressIndicator->setValue(static_cast<int>(std::min(100.0f, chkPercent)));
    char amount[96];
    std::snprintf(amount, sizeof amount, "%.2f KB of %.2f KB", double(downloadBytes) / 1024.0,
                  m_TotalDownloadsize / 1024.0);
    otlPercentofDownload->setText(QString::fromLatin1(amount));
    // Time left from the rate so far, in minutes and seconds.
    const double elapsed = std::max<qint64>(m_downloadClock.elapsed(), 1) / 1000.0;
    const double rate = double(downloadBytes) / elapsed;
    // Held at 0 when more arrives than was listed, so the time left does not turn negative.
    const double leftBytes = std::max(0.0, m_TotalDownloadsize - double(downloadBytes));
    // The cap keeps a very slow start within an int: 359999 seconds show as 5999 minutes and 59
    // seconds. Adding 0.5 rounds to the nearest second, so 90.4 becomes 90, shown as 1 and 30.
    const int seconds = rate > 0 ? static_cast<int>(std::min(leftBytes / rate, 359999.0) + 0.5) : 0;
    otlEstimateTime->setText(fillTwoIntegers(text("IDS_STRTIMING"), seconds / 60, seconds % 60));
}

void UpdateController::fileDidFinish(CUpdateDownloader::Id id, const CUpdateDownloader::Result& result)
{
    // A copy, because the next line erases the map entry that holds the name.
    const QString name = m_fileDownloads.at(id);
    m_fileDownloads.erase(id);
    if (!result.ok) {
        std::fprintf(stderr, "Updater: %s failed: %s\n", name.toUtf8().constData(), result.error.c_str());
        m_downloader.cancelAll();  // deletes their partial files
        m_fileDownloads.clear();
        endUpdateDownload();
        presentDownloadError();
        return;
    }
    // Finished names are kept apart from the running transfers, since an empty map alone does not
    // show that every listed file arrived.
    m_completed.insert(name);
    // Only a release whose every file arrived complete and verified can be installed.
    if (m_fileDownloads.empty() && m_completed.size() == std::size_t(arrayOfDowloadfile.size()))
        presentDownloadSuccess();
}

void UpdateController::presentDownloadSuccess()
{
    m_outcome = Outcome::Downloaded;
    otlChkUpdateView->show();
    otlDownloadView->hide();
    progressField->setText(text("IDS_STRTEXT_DOWNLOADCOMPLETE"));
    progressIndicator->hide();
    // Leaves otlFinishBtn as the one of the three buttons on show; showFinishOnly() later swaps it
    // for otlButton.
    otlButton->hide();
    otlNextButton->hide();
    otlFinishBtn->show();
    // The status file changes only once the release is installed (Finish).
}

QString UpdateController::labName() const
{
    RSYS999();
    return labText(G590099());
}

// The order matters: programs are told to end and waited for before their files are replaced, the
// version is recorded after the installation, and programs are started last.
void UpdateController::onFinishBtnClk()
{
    FOLDistributedNotificationCenter::defaultCenter().postNotificationName("terminateFOL", {},
                                                                          {{"terminateFOL", labName()}});
    QStringList notEnded;
    for (const QString& name : terminateApps) {
        const std::string program = name.toStdString();
        if (!CIsSuiteProgram(program)) {
            std::fprintf(stderr, "Updater: \"%s\" is not a program of the suite; not stopped\n", program.c_str());
            continue;
        }
        // Only "Folianto" gets time to end by itself, 60 seconds; the others have a grace of 0.
        const int grace = program == "Folianto" ? kEndByItselfMs : 0;
        // The callback handles window events for up to 20 ms at a time, so the window can repaint
        // during the wait.
        const CSuiteProgramEnd end = CEndSuiteProgram(applicationFolder(), program, grace, kStopWaitMs,
                                                      [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
        if (end == CSuiteProgramEnd::ByItself)
            continue;
        // Holds programs that were ended by force as well as those only asked to end. Neither case
        // stops the installation.
        notEnded << name;
        std::fprintf(stderr, "Updater: %s did not end by itself%s\n", program.c_str(),
                     end == CSuiteProgramEnd::Killed ? " and had to be ended" : "; it was asked to end");
    }

    std::string error;
    const bool installed = setDowloadcontentWithRefPath(error);
    if (installed) {
        // After a failed installation the old version stays recorded, so the next check can offer
        // the release again.
        if (CRecordInstalledVersion(statusFilePath(), m_sID.toStdString()))
            productVersion = m_sID;
        else
            std::fprintf(stderr, "Updater: cannot write %s\n", statusFilePath().c_str());
    } else {
        std::fprintf(stderr, "Updater: installation failed, nothing was changed: %s\n", error.c_str());
        errorField->setText(text("IDS_MSG_FAILFILETRANSFER"));
        errorField->show();
    }
    if (installed && !notEnded.isEmpty()) {
        errorField->setText(text("IDS_MSG_PROGRAM_NOT_ENDED").arg(notEnded.join(QStringLiteral(", "))));
        errorField->show();
    }

    // Runs after a failed installation too, when the programs above may have been stopped. Names
    // outside the suite, or without a file in the application folder, are skipped.
    for (const QString& name : launchapps) {
        const std::string program = name.toStdString();
        if (CIsSuiteProgram(program) && fs::exists(applicationFolder() / program))
            CStartSuiteProgram(applicationFolder(), program);
    }

    // Set before onCancelButtonClk() runs, which derives the exit status from it. showFinishOnly()
    // must come before that call as well, since its "Finish" label makes the button quit without a
    // question.
    m_outcome = installed ? Outcome::Installed : Outcome::Failed;
    showFinishOnly(installed ? "IDS_MSGTEXT_UPDATECOMPLET" : "");
    // A failed installation stays on screen so that the user can read why.
    if (installed)
        onCancelButtonClk();
}

// An empty key clears the status line instead of looking up a text.
void UpdateController::showFinishOnly(const char* statusKey)
{
    progressField->setText(*statusKey ? text(statusKey) : QString());
    otlButton->setText(text("Finish"));
    otlButton->show();
    otlFinishBtn->hide();
}

// Reads the description again from the download folder instead of using m_release, and takes m_sID
// from it, which is the version the caller then records.
bool UpdateController::setDowloadcontentWithRefPath(std::string& error)
{
    const fs::path description = CDownloadFolder(temporaryFolder()) / CLastComponent(xmlFilePath.toStdString());
    CReleaseDescription release = CReadReleaseDescriptionFile(description);
    if (!release.readable || !release.hasVersion) {
        error = "the release description in the temporary folder cannot be read";
        return false;
    }
    if (!release.version.empty())
        m_sID = QString::fromStdString(release.version).trimmed();
    CUpdateInstaller installer(applicationFolder(), temporaryFolder());
    installer.setUnpackTimeout(m_unpackTimeoutMs);
    // A negative percentage means the progress is unknown and shows the busy bar; other values are
    // set on a scale of 0 to 100.
    installer.onPackageProgress = [this](double percent) {
        otlFileTrsfrInficatorr->show();
        if (percent < 0) {
            otlFileTrsfrInficatorr->setRange(0, 0);
        } else {
            otlFileTrsfrInficatorr->setRange(0, 100);
            otlFileTrsfrInficatorr->setValue(static_cast<int>(percent));
        }
    };
    const bool ok = installer.install(release, error);
    otlFileTrsfrInficatorr->hide();
    return ok;
}

// One button with two roles, told apart by its label. As "Finish" it quits with 1 after a failure
// and 0 otherwise; as Cancel it asks first, and a confirmed cancel exits with 0.
void UpdateController::onCancelButtonClk()
{
    if (otlButton->text() == text("Finish")) {
        terminate(m_outcome == Outcome::Failed ? 1 : 0);
        return;
    }
    if (!confirmCancel())
        return;
    m_downloader.cancelAll();
    m_fileDownloads.clear();
    terminate(0);
}

bool UpdateController::confirmCancel()
{
    QMessageBox box(QMessageBox::Warning, text("IDS_MSG_WARNING"), text("IDS_MSG_WARNING2"),
                    QMessageBox::Ok | QMessageBox::Cancel, otlPanel);
    box.button(QMessageBox::Ok)->setText(text("OK"));
    box.button(QMessageBox::Cancel)->setText(text("Cancel"));
    box.setDefaultButton(QMessageBox::Ok);
    // exec() runs its own event loop, so events are still handled while the question is open; the
    // caller cancels the transfers only after OK.
    return box.exec() == QMessageBox::Ok;
}

void UpdateController::terminate(int exitStatus)
{
    // Set first, so that a window closing during the exit does not make eventFilter() call
    // terminate() again.
    m_quitting = true;
    m_downloader.cancelAll();
    // Leaves the event loop once the current event is done (also before it started).
    QTimer::singleShot(0, qApp, [exitStatus] { QCoreApplication::exit(exitStatus); });
}

// Closing the window asks no question, unlike Cancel. The event is still passed on, so the window
// closes as usual.
bool UpdateController::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the window quits the program.
    if (watched == otlPanel && event->type() == QEvent::Close && !m_quitting) {
        m_downloader.cancelAll();
        m_fileDownloads.clear();
        terminate(m_outcome == Outcome::Failed ? 1 : 0);
    }
    return QObject::eventFilter(watched, event);
}
