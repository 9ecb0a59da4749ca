// The order export of the application controller: every page of every basket album
// rendered by Outpress into its order folder, on a worker of its own.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "FOLExportPlan.h"
#include "FOLExportRequester.h"
#include "FOLMainThreadBridge.h"
#include "FOLOutpressRunner.h"
#include "FOLStringTable.h"
#include "FOLXmlUnarchiver.h"

#include <QDebug>
#include <QFileInfo>

namespace {

QString localized(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

// The pages of one basket album in index order; false with error when the album cannot be
// read or names a page file outside its folder.
bool orderPagesOf(const QString& albumFile, const QString& orderFolder, std::vector<FOLOrderPage>& pages,
                  QString& error)
{
    FOLUnarchiver reader;
    const std::unique_ptr<CAlbumManager> album = reader.unarchiveAlbumForLists(albumFile);
    if (!album) {
        error = QString::fromStdString(reader.lastError());
        if (error.isEmpty())
            error = QStringLiteral("The album %1 cannot be read.").arg(albumFile);
        return false;
    }
    // Page names are joined into file paths below, so an album with a refused name is turned down
    // before any path is built.
    if (!reader.refusedPageNames().isEmpty()) {
        error = QStringLiteral("The album %1 names a page outside its folder: %2")
                    .arg(albumFile, reader.refusedPageNames().join(QStringLiteral(", ")));
        return false;
    }
    const QFileInfo info(albumFile);
    // Only the last suffix is dropped: "/a/My.Trip.xlb" gives the name "My.Trip" and the page
    // folder "/a/My.Trip".
    const QString albumName = info.completeBaseName();
    const QString pageFolder = info.path() + QLatin1Char('/') + albumName;
    const int count = album->getNoOfAlbumPages();
    for (int i = 0; i < count; ++i) {
        FOLOrderPage page;
        page.albumName = albumName;
        page.number = i + 1;
        page.count = count;
        page.storedName = album->getPageNameFromLst(i);
        // An empty name would give the file ".xpg", so the whole album fails instead of skipping
        // the page. Pages already appended stay in the list, which the caller then discards.
        if (page.storedName.isEmpty()) {
            error = QStringLiteral("The page %1 of the album %2 has no page file.").arg(i + 1).arg(albumFile);
            return false;
        }
        page.pageFile = pageFolder + QLatin1Char('/') + page.storedName + QStringLiteral(".xpg");
        page.outputFile = orderFolder + QLatin1Char('/') + page.storedName + QStringLiteral(".qvz");
        pages.push_back(std::move(page));
    }
    return true;
}

} // namespace

// Gathers the pages of the whole basket, then hands them to one worker running LaunchOutpress.
// m_orderRunning is set before the worker starts and refuses a second order until LaunchOutpress
// fails or is stopped, or OnExportProcessCompleted runs.
void FOLController::BeginExport(FOLOrderExportRequester* dialog)
{
    if (!dialog)
        return;
    if (m_orderRunning) {
        exportAlert(localized("IDS_DLGEXPORT_MSG2"), {QStringLiteral("OK")});
        return;
    }
    clearMemoryForExport();
    // The basket's albums are read first, so that the progress counts their real pages and
    // an album that cannot be exported stops the order before anything is written.
    const QStringList albums = dialog->arrAddPath();
    const QStringList folders = dialog->arrAddOrderPath();
    std::vector<FOLOrderPage> pages;
    for (int k = 0; k < albums.size(); ++k) {
        QString error;
        // The two lists are parallel: album k is written to folder k.
        if (k >= folders.size()) {
            error = QStringLiteral("The album %1 has no order folder.").arg(albums[k]);
        } else if (orderPagesOf(albums[k], folders[k], pages, error)) {
            continue;
        }
        qWarning().noquote() << "Export failed." << error;
        exportAlert(localized("IDS_EXPORT_FAILED") + QLatin1Char('\n') + error, {QStringLiteral("OK")});
        dialog->enableCloseButton();
        return;
    }
    // The progress range is one step per page, so albums of 20 and 30 pages give 0 to 50.
    dialog->startProgress(0, int(pages.size()));
    m_orderRunning = true;
    // The lambda is mutable so that it can move the page list on. The dialog is held as a plain
    // pointer and has to outlive the worker and the calls it posts.
    startWorker([this, pages = std::move(pages), dialog]() mutable { LaunchOutpress(std::move(pages), dialog); });
}

// Renders the pages one after another on the worker thread and posts its updates of the dialog
// through the bridge. Each way out either clears m_orderRunning or posts the completion that does.
void FOLController::LaunchOutpress(std::vector<FOLOrderPage> pages, FOLOrderExportRequester* dialog)
{
    qInfo() << "LaunchOutpress thread lauched";
    FOLOutpressRunner runner(outpressProgram());
    for (const FOLOrderPage& page : pages) {
        if (m_stopWorkers)
            break;
        const QString display = localized("Project Name") + page.albumName + QLatin1Char(',') + localized("Page") +
                                QString::number(page.number) + QLatin1Char('/') + QString::number(page.count);
        // Posted before the page is rendered, so the step and the text belong to the page now
        // beginning. The text is captured by value because the call may run after this loop pass
        // has ended.
        m_bridge->post([dialog, display] {
            dialog->advanceProgress(1.0);
            dialog->setPageDisplay(display);
        });
        const FOLOutpressResult run =
            runner.run(page.pageFile, page.outputFile, QString::fromLatin1(FOLOutpressRunner::kExport), &m_stopWorkers);
        if (run.succeeded()) {
            qInfo().noquote() << "Export Complete." << page.storedName;
            continue;
        }
        // A page that failed stops the whole order: no order description, no upload of a
        // partial order.
        const QString why = page.albumName + QLatin1Char(' ') + localized("IDS_PAGE") + QLatin1Char(' ') +
                            QString::number(page.number) + QStringLiteral(" (") + page.storedName +
                            QStringLiteral("): ") + run.failureText();
        qWarning().noquote() << "Export failed." << why;
        // A stop also makes the current run fail. That is no error to report, so the alert and the
        // dialog update are left out.
        if (!m_stopWorkers) {
            exportAlert(localized("IDS_EXPORT_FAILED") + QLatin1Char('\n') + why, {QStringLiteral("OK")});
            m_bridge->post([dialog, why] {
                dialog->setStatusText(why);
                dialog->enableCloseButton();
            });
        }
        m_orderRunning = false;
        return;
    }
    // Reached after the break above, or when the stop was raised after the last page had
    // succeeded; the order is not completed in either case.
    if (m_stopWorkers) {
        m_orderRunning = false;
        return;
    }
    m_bridge->post([this, dialog] { OnExportProcessCompleted(dialog); });
}

void FOLController::OnExportProcessCompleted(FOLOrderExportRequester* dialog)
{
    // Cleared before the early returns below, so that a new order can begin whichever way this one
    // ends.
    m_orderRunning = false;
    const int mode = dialog->deliveryMode();
    if (mode < 0 || mode > 2)
        return;
    // Mode 1 skips the description here because of the short-circuit; for modes 0 and 2 a failed
    // write ends the order before orderProcess.
    if (mode != 1 && !dialog->createOrderXml()) {
        dialog->enableCloseButton();
        return;
    }
    dialog->hideProgress();
    dialog->setStatusText(QStringLiteral("Order saved"));
    dialog->hidePageDisplay();
    dialog->orderProcess();
}
