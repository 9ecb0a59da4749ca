// The slideshow and e-mail export of the application controller: the export record, the
// worker that writes the selected pages, and the export command.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CCanvasData.h"
#include "CExportManager.h"
#include "FOLDocument.h"
#include "FOLAlbumSaving.h"
#include "FOLDocumentController.h"
#include "FOLExportPlan.h"
#include "FOLExportRequester.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainThreadBridge.h"
#include "FOLOutpressRunner.h"
#include "FOLPageModel.h"
#include "FOLStringTable.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"

#include <tinyxml.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <system_error>

namespace {

QString localized(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

// The child reached by a chain of element names, null when one is missing.
const TiXmlElement* descend(const TiXmlElement* element, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        element = element ? element->FirstChildElement(name) : nullptr;
    return element;
}

std::string fileOf(const TiXmlElement* element)
{
    return FOLStoredFilePath(FOLUnarchiver::textOf(element).toStdString());
}

// The files a page names, as the page file names them: the page reader leaves out a
// picture it cannot find, so the check looks at the file's own names.
FOLPageFiles pageFilesOfText(const std::string& text, const std::string& name)
{
    FOLPageFiles files;
    TiXmlDocument document;
    if (!FOLParseXmlText(document, text, name, false, nullptr))
        return files;
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* objects = descend(root, {"Document", "Objects"});
    for (const TiXmlElement* photo = objects ? objects->FirstChildElement("PaintPhoto") : nullptr; photo;
         photo = photo->NextSiblingElement("PaintPhoto")) {
        FOLPageFiles::Photo entry;
        entry.file = fileOf(photo->FirstChildElement("FileName"));
        entry.paintImg = FOLUnarchiver::childText(photo, "PaintImgType").toInt();
        entry.mask = fileOf(descend(photo, {"BaseObj", "ObjectProperties", "AlphaData", "FileName"}));
        entry.frame = fileOf(descend(photo, {"BaseObj", "ObjectProperties", "FrameData", "FileName"}));
        files.photos.push_back(std::move(entry));
    }
    return files;
}

bool readText(const QString& path, std::string& text, std::string& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    text = file.readAll().toStdString();
    return true;
}

constexpr int kSlideshow = 1;
constexpr int kEmail = 2;

} // namespace

// --- helpers ---------------------------------------------------------------------------------------

std::uint64_t FOLExportPageEstimate(float width, float height, const QString& extension)
{
    float e = width * height * 3.0f + 102400.0f;
    if (!(e > 0.0f))
        e = 0.0f;
    std::uint64_t bytes = e >= 4294967296.0f ? std::uint64_t(0xFFFFFFFFu) : std::uint64_t(std::uint32_t(e));
    if (extension == QLatin1String("jpg"))
        bytes /= 5;
    return bytes;
}

QString FOLExportOutputPath(const QString& folder, const QString& prefix, const QString& name, const QString& ext)
{
    const QString plain = folder + QLatin1Char('/') + prefix + name + QLatin1Char('.') + ext;
    if (!QFileInfo::exists(plain))
        return plain;
    for (quint64 n = 0;; ++n) {
        const QString numbered =
            folder + QLatin1Char('/') + prefix + name + QLatin1Char('_') + QString::number(n) + QLatin1Char('.') + ext;
        if (!QFileInfo::exists(numbered))
            return numbered;
    }
}

std::optional<std::uint64_t> FOLFreeSpaceOfFolder(const std::filesystem::path& folder)
{
    const QFileInfo info(QString::fromStdString(folder.string()));
    if (!info.isDir() || !info.isWritable())
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    if (ec)
        return std::nullopt;
    return space.available;
}

// --- the request -------------------------------------------------------------------------------------

std::filesystem::path FOLController::outpressProgram() const
{
    return m_outpress.empty() ? FOLOutpressRunner::programIn(m_applicationFolder) : m_outpress;
}

void FOLController::onExportClick()
{
    // A dialog already open comes forward: the album was checked when it opened, and the
    // pending orders' dialog needs none.
    if (m_exportDialogToFront && m_exportDialogToFront())
        return;
    // The dialog is the page in front's: without one the user is told so before anything is
    // checked or asked, since no answer could lead to the dialog.
    if (!tellWhenNoPageInFront("IDS_EXPORT_NO_ALBUM", "IDS_EXPORT_NO_PAGE"))
        return;
    CAlbumManager* album = m_ptrAlbumData.get();
    // The check reads the page files: what it finds, or the user locates, is the open
    // pages' too, else their next save would name the missing file again. A file declined
    // before is asked about again: the user starts the export to have every picture.
    m_declinedFiles.clear();
    beginNotingFinds();
    m_checkingForExport = true;
    const bool valid = ValidateAlbumData(*album);
    m_checkingForExport = false;
    takeFindsForOpenPages();
    if (!valid) {
        // The validation window is the program's; without windows the alert says the same.
        if (m_windows)
            ShowValidation();
        else
            exportAlert(localized("IDS_VALIDATION_FAILED"), {QStringLiteral("OK")});
        return;
    }
    if (FOLAlbumNeedsSaveAs(*album)) {
        if (exportAlert(localized("IDS_SAVE_EXALBUM"), {QStringLiteral("Yes"), QStringLiteral("No")}, true) != 0)
            return;
        m_bSaveAs = true;
        if (!FOLSaveAsCommand(*this))
            return;  // cancelled or not saved: nothing to export from
    }
    // The page in front may have gone while the user answered; then the user is told why.
    if (!tellWhenNoPageInFront("IDS_EXPORT_NO_ALBUM", "IDS_EXPORT_NO_PAGE"))
        return;
    openExportDialog();
}

bool FOLController::tellWhenNoPageInFront(const char* noAlbumKey, const char* noPageKey)
{
    if (m_ptrAlbumData && getActiveDoc())
        return true;
    FOLMac_Edtr_Alert::inform(nullptr, FOLMac_Edtr_Alert::text(QLatin1String(isAlbumOpen() ? noPageKey : noAlbumKey)));
    return false;
}

void FOLController::openExportDialog(bool pendingOrders)
{
    if (m_exportDialogToFront && m_exportDialogToFront())
        return;
    FOLDocument* page = getActiveDoc();
    if ((page || pendingOrders) && m_openExportDialog)
        m_openExportDialog(page);
}

void FOLController::setExportDialogOpener(std::function<void(FOLDocument&)> open)
{
    if (!open) {
        m_openExportDialog = nullptr;
        return;
    }
    m_openExportDialog = [open = std::move(open)](FOLDocument* page) {
        if (page)
            open(*page);
    };
}

void FOLController::clearMemoryForExport()
{
    CAlbumManager* album = m_ptrAlbumData.get();
    if (!album)
        return;
    const FOLDocument* active = getActiveDoc();
    for (int i = 0; i < album->getNoOfAlbumPages(); ++i)
        if (album->getDocPtr(i) && album->getDocPtr(i) != active)
            closeLoadedPage(i);
}

void FOLController::exportPages(FOLExportRequester* dialog)
{
    if (!dialog || !m_ptrAlbumData)
        return;
    const int kind = m_nDlgForExport;
    if (kind != kSlideshow && kind != kEmail)
        return;
    const int selected = dialog->getSelectedItemCount();
    if (selected < 1)
        return;
    if (m_Control == 0) {
        // The running export goes on undisturbed, with its own record.
        if (kind == kSlideshow)
            dialog->setGenerateEnabled(false);
        else
            dialog->showStopButton(false);
        exportAlert(localized("IDS_DLGEXPORT_MSG2"), {QStringLiteral("OK")});
        return;
    }
    m_Exporthwnd = dialog;
    nSelectedCount = selected;
    auto record = std::make_shared<EXPORT_INFO>();
    record->szPrefix = QString();
    record->szExportPath = kind == kSlideshow ? dialog->exportFolder() + QStringLiteral("/SlideShow_Temp")
                                              : dialog->exportFolder();
    record->nDPI = dialog->exportDPI();
    record->szFileType = dialog->fileType();
    record->szExt = dialog->fileExtension();
    for (int i = 0; i < dialog->listCount(); ++i)
        record->arrSelection.push_back(dialog->isItemSelected(i) ? 1 : 0);
    p_ptrExportInfo = record;
    if (kind == kSlideshow) {
        m_szFilePath = record->szExportPath;
        m_SelectedItem = record->arrSelection;
    } else {
        dialog->setPageProgressMaximum(2 * nSelectedCount);
        marrFilePathArray.clear();
    }

    m_Control = 0;
    if (FOLDocument* page = getActiveDoc()) {
        std::string error;
        if (!page->onFileSave(error) && !error.empty())
            qWarning().noquote() << "Folianto: the current page was not saved before the export:"
                                 << QString::fromStdString(error);
    }
    m_blExportOn = true;
    clearMemoryForExport();

    // What the worker needs of the album, taken now: it never reads the open album.
    std::vector<FOLExportPlanPage> pages;
    const CAlbumManager& album = *m_ptrAlbumData;
    for (int i = 0; i < album.getNoOfAlbumPages() && i < int(record->arrSelection.size()); ++i) {
        if (!record->arrSelection[size_t(i)])
            continue;
        FOLExportPlanPage page;
        page.index = i;
        page.displayName = CAlbumManager::getPageName(i);
        page.storedName = album.getPageNameFromLst(i);
        page.pageFile = album.getAbsolutePathOfPage(i);
        if (const auto* open = dynamic_cast<const FOLDocument*>(album.getDocPtr(i))) {
            page.loaded = true;
            page.snapshot = FOLArchiver().archivePageText(*open);
        }
        pages.push_back(std::move(page));
    }
    std::uint64_t estimate = 0;
    if (FOLDocument* current = getActiveDoc(); current && current->getCanvasData()) {
        FOLSize size{};
        const bool was = bExportIsOn.exchange(true);
        current->getCanvasData()->getCanvasSize(size, album.getIndex(current));
        bExportIsOn = was;
        estimate = FOLExportPageEstimate(size.width, size.height, record->szExt);
    }
    if (kind == kEmail)
        dialog->showStopButton(true);
    // The dialogs' flags as they are now; the worker does not read them again.
    FOLExportFlags flags;
    flags.waterMarkOn = m_blWaterMarkOn;
    flags.emailWaterMark = m_blWaterMarkOn && oFlagEmailPage && oFlagExportEmail;
    startWorker([this, record, pages = std::move(pages), dialog, kind, estimate, flags]() mutable {
        exportProcess(record, std::move(pages), dialog, kind, estimate, flags);
    });
}

bool FOLController::getExportStatus() const
{
    if (m_stopWorkers)
        return false;
    const EXPORT_INFO* record = p_ptrExportInfo.get();
    // Only the running export can be cancelled; a later composition is not asked about it.
    if (!record || m_Control != 0)
        return true;
    return record->bExportRunning;
}

void FOLController::cancelExport()
{
    if (p_ptrExportInfo && p_ptrExportInfo->bExportRunning && m_Control == 0)
        p_ptrExportInfo->bExportRunning = false;
}

// --- the worker ------------------------------------------------------------------------------------

void FOLController::exportProcess(std::shared_ptr<EXPORT_INFO> record, std::vector<FOLExportPlanPage> pages,
                                  FOLExportRequester* requester, int kind, std::uint64_t estimate,
                                  FOLExportFlags flags)
{
    EXPORT_INFO& R = *record;
    const bool slideshow = kind == kSlideshow;
    bExportIsOn = true;
    m_exportLog.removeExportLog();
    // Calls on the dialog go to the main thread, and only while it is still the requester.
    auto onDialog = [this, requester](std::function<void(FOLExportRequester&)> call) {
        m_bridge->post([this, requester, call = std::move(call)] {
            if (m_Exporthwnd == requester)
                call(*requester);
        });
    };
    // The abort question, asked by this worker only: true when the user stops the export.
    auto userStops = [&] {
        const int answer =
            exportAlert(localized("IDS_EMAIL_ABORT_PROCESS"), {QStringLiteral("Yes"), QStringLiteral("No")}, true);
        if (answer == 0)
            return true;
        R.bExportRunning = true;
        return false;
    };
    const QString folder = R.szExportPath;
    const QString prefix = R.szPrefix;
    bool logShown = false;
    int handled = 0;
    QStringList files;
    QStringList unread;  // pages left out of an e-mail: the user hears of them before it goes
    // Normal and Stopped go through the end steps; Final goes straight to the final ones.
    enum class End { Normal, Stopped, Final };
    End end = End::Normal;
    FOLOutpressRunner runner(outpressProgram());

    for (size_t p = 0; p < pages.size() && end == End::Normal; ++p) {
        const FOLExportPlanPage& page = pages[p];
        if (m_stopWorkers) {
            end = End::Final;
            break;
        }
        if (!R.bExportRunning && userStops()) {
            if (slideshow)
                onDialog([](FOLExportRequester& d) { d.onUpdateExport(1, 1); });
            end = End::Stopped;
            break;
        }
        // The page as it is now: the open page's snapshot, or its file.
        FOLPageModel model;
        model.setCanvasData(std::make_unique<CCanvasData>());
        if (!page.loaded) {
            m_exportLog.notifyExportLog(QStringLiteral("**********"), true);
            m_exportLog.notifyExportLog(page.displayName, true);
            m_exportLog.notifyExportLog(QStringLiteral("**********"), true);
        }
        std::string readError;
        std::string pageText;
        if (page.loaded)
            pageText = page.snapshot;
        const bool read = (page.loaded || readText(page.pageFile, pageText, readError)) &&
                          FOLUnarchiver().unarchivePageText(pageText, page.pageFile.toStdString(), &model, &readError);
        const QString name = slideshow ? page.displayName : page.storedName;

        // Free space, measured before every page: the folder may fill up or go away.
        const std::optional<std::uint64_t> freeBytes =
            m_freeSpace ? m_freeSpace(folder.toStdString()) : FOLFreeSpaceOfFolder(folder.toStdString());
        lFreeDiskSpace = freeBytes.value_or(0);
        std::uint64_t pageEstimate = estimate;
        if (read && model.getCanvasData()) {
            FOLSize size{};
            model.getCanvasData()->getCanvasSize(size, page.index);
            pageEstimate = std::max(pageEstimate, FOLExportPageEstimate(size.width, size.height, R.szExt));
        }
        if (!freeBytes || FOLDiskIsFull(*freeBytes, pageEstimate)) {
            if (!freeBytes)
                exportAlert(localized("IDS_EXPORT_FOLDER_UNUSABLE").arg(folder), {QStringLiteral("OK")});
            else
                exportAlert(localized("IDS_DISKSPACE_FULL"), {QStringLiteral("OK")});
            onDialog([](FOLExportRequester& d) { d.onUpdateExport(1, 1); });
            end = End::Final;
            break;
        }

        if (!read) {
            // No page to export: said so, never counted as exported.
            m_exportLog.notifyExportLog(QStringLiteral("could not be exported"), true);
            ++handled;
            const QString why = QString::fromStdString(readError);
            qWarning().noquote() << "Folianto: page" << name << "could not be read:" << why;
            if (slideshow) {
                exportAlert(localized("IDS_EXPORT_FAILED") + QStringLiteral("\n") + name + QStringLiteral(": ") + why,
                            {QStringLiteral("OK")});
                // A slideshow missing a page is not made: the dialog ends as on a stop.
                onDialog([](FOLExportRequester& d) { d.onUpdateExport(1, 1); });
                end = End::Stopped;
                break;
            }
            unread << name;
            onDialog([](FOLExportRequester& d) { d.onUpdateProgressBar(0, 1); });
            continue;
        }

        // The page's files.
        m_blIsFilemissing = false;
        FOLPageCheck check;
        check.exportDialogMode = slideshow ? 1 : 0;
        check.reportFolder = folder.toStdString();
        check.waterMarkOn = flags.waterMarkOn;
        check.exportOn = m_blExportOn;
        check.pageLog = [](const std::string& file, const std::string& text, const char* mode) {
            FOLExportLog::notifyPageLog(file, QString::fromStdString(text), mode);
        };
        check.exportLog = [this](const std::string& line) { m_exportLog.notifyExportLog(QString::fromStdString(line), false); };
        if (!FOLIsValidDoc(pageFilesOfText(pageText, page.pageFile.toStdString()), name.toStdString(), check)) {
            m_blIsFilemissing = true;
            const QString missing = QString::fromStdString(check.missingFile);
            if (!logShown) {
                logShown = true;
                m_bridge->post([this] {
                    if (m_showExportLog)
                        m_showExportLog(m_exportLog.exportLogPath());
                });
            }
            m_exportLog.notifyExportLog(QStringLiteral("could not be exported"), true);
            ++handled;
            if (slideshow) {
                R.bExportRunning = false;
                exportAlert(localized("IDS_SLIDESHOW_MSG5").arg(missing, name), {QStringLiteral("OK")});
                m_Control = 2;
                m_blExportOn = false;
                m_nDlgForExport = -1;
                m_blIsFilemissing = false;
                onDialog([](FOLExportRequester& d) { d.onCancel(); });
                end = End::Final;  // straight to the final steps
                break;
            }
            onDialog([](FOLExportRequester& d) { d.onUpdateProgressBar(0, 1); });
            continue;
        }

        ++handled;
        const QString status = (slideshow ? localized("Preparing slide(s)...") : localized("Generating Email...")) +
                               name + QStringLiteral("...");
        const QString count = QStringLiteral("%1/%2").arg(handled).arg(pages.size());
        if (slideshow) {
            onDialog([status, count, handled](FOLExportRequester& d) {
                d.setTitle(status);
                d.onUpdateProgressBar(handled, status + count);
            });
        } else {
            const int steps = int(model.getObjects().size()) + 2;
            onDialog([steps, status, count](FOLExportRequester& d) { d.onPageProgress(steps, status, count); });
        }

        const QString path = FOLExportOutputPath(folder, prefix, name, R.szExt);
        bool written = false;
        if (!slideshow) {
            onDialog([](FOLExportRequester& d) { d.onUpdateProgressBar(-1, 3); });
            for (;;) {
                CExportManager compositor;
                compositor.setCount();
                CExportJob job;
                job.iExportDPI = R.nDPI;
                job.nPageIndex = page.index;
                job.isCancelled = [this, record] { return !record->bExportRunning || m_stopWorkers; };
                std::string error;
                written = compositor.exportPage(model, path.toStdString(), R.szFileType.toStdString(), flags.emailWaterMark,
                                                R.bCenterFoldMark, R.bSplit, false, job, error);
                if (written || m_stopWorkers)
                    break;
                if (error.empty()) {
                    // Cancelled in the middle of the page: ask, and do the page again on "No".
                    if (userStops()) {
                        end = End::Stopped;
                        break;
                    }
                    continue;
                }
                m_exportLog.notifyExportLog(QStringLiteral("could not be exported"), true);
                exportAlert(localized("IDS_EXPORT_FAILED") + QStringLiteral("\n") + name + QStringLiteral(": ") +
                                QString::fromStdString(error),
                            {QStringLiteral("OK")});
                end = End::Stopped;
                break;
            }
            if (!written)
                break;
            files << path;
            const int index = page.index;
            onDialog([index](FOLExportRequester& d) { d.onUpdateProgressBar(index, 3); });
        } else {
            const FOLOutpressResult run = runner.run(page.pageFile, path, QString::fromLatin1(FOLOutpressRunner::kSlideshow),
                                                     &m_stopWorkers);
            if (!run.succeeded()) {
                qWarning().noquote() << "slideshow Export failed." << page.storedName << run.failureText();
                m_exportLog.notifyExportLog(QStringLiteral("could not be exported"), true);
                if (m_stopWorkers) {
                    end = End::Final;
                    break;
                }
                exportAlert(localized("IDS_EXPORT_FAILED") + QStringLiteral("\n") + name + QStringLiteral(": ") +
                                run.failureText(),
                            {QStringLiteral("OK")});
                onDialog([](FOLExportRequester& d) { d.onUpdateExport(1, 1); });
                end = End::Stopped;
                break;
            }
            written = true;
        }
        m_exportLog.notifyExportLog(QStringLiteral("exported successfully"), true);
        if (slideshow && !R.bExportRunning && userStops()) {
            onDialog([](FOLExportRequester& d) { d.onUpdateExport(1, 1); });
            end = End::Stopped;
        }
    }

    if (end != End::Final) {
        m_Control = 2;
        // An e-mail run that stopped sends nothing: the dialog hears that it stopped.
        const bool mailStopped = !slideshow && end == End::Stopped;
        onDialog([mailStopped](FOLExportRequester& d) { mailStopped ? d.onUpdateExport(1, 1) : d.onUpdateExport(0, 0); });
        if (!slideshow) {
            if (end == End::Normal) {
                if (!unread.isEmpty())
                    exportAlert(localized("IDS_EMAIL_PAGES_LEFT_OUT").arg(unread.join(QStringLiteral(", "))),
                                {QStringLiteral("OK")});
                m_bridge->post([this, requester, files] {
                    marrFilePathArray = files;
                    if (m_Exporthwnd == requester)
                        requester->onThreadCompleteEMail(files);
                });
            }
        } else if (end == End::Normal && R.bExportRunning) {
            m_bridge->post([this, requester] {
                if (m_Exporthwnd != requester)
                    return;
                // The dialog builds the slideshow from the frames after this; the offer to
                // show it waits for that, and is made only for what was made.
                requester->whenSlideShowBuilt([this, requester] {
                    const QString path = requester->getSSPath();
                    if (!QFileInfo::exists(path))
                        return;
                    if (exportAlert(localized("IDS_SLIDESHOW_MSG6"), {QStringLiteral("Yes"), QStringLiteral("No")},
                                    true) == 0 &&
                        m_openSlideShow)
                        m_openSlideShow(path, requester->getssMovieState() == 1);
                });
            });
        }
    }
    m_Control = 2;
    m_blExportOn = false;
    m_blIsFilemissing = false;
    m_nDlgForExport = -1;
    bExportIsOn = false;
}
