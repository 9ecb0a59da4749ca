#include "ExportController.h"

#include "CDefaultEffectRenderers.h"
#include "CExportDetails.h"
#include "FOLMacCMBitmap.h"

#include <QGuiApplication>

#include <syslog.h>

#include <cstdio>
#include <exception>

namespace {

// What Qt and the drawing code report on the way (a font looked up, the platform's remarks)
// goes to the system log: the caller reads the renderer's error stream as the reason it
// failed, so only a failure it ends with is written there. A fatal message ends the
// renderer, so it is that reason and goes to the error stream too.
void toSystemLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const int priority = type == QtDebugMsg || type == QtInfoMsg ? LOG_DEBUG
                         : type == QtWarningMsg                  ? LOG_WARNING
                                                                 : LOG_ERR;
    const QByteArray text = message.toLocal8Bit();
    syslog(priority, "%s", text.constData());
    // On one line: the caller takes the last line of the error stream as the reason.
    if (type == QtFatalMsg)
        std::fprintf(stderr, "Outpress: %s\n", message.simplified().toLocal8Bit().constData());
}

} // namespace

// Outpress <page file> <output file> <job>: renders one page without a window and ends.
// The exit status tells the caller whether the output file is complete.
int main(int argc, char* argv[])
{
    // Drawing text needs a platform; this one never opens a window or an alert.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    openlog("Outpress", LOG_PID, LOG_USER);
    qInstallMessageHandler(toSystemLog);
    QGuiApplication app(argc, argv);
    OutpressRun run;
    if (!OutpressParseArguments(argc, argv, run)) {
        std::fprintf(stderr, "usage: Outpress <page.xpg> <output file> <Export|Slideshow>\n");
        return 2;
    }
    CHeadlessApplicationContext::Options options;
    options.imagePassword = FOLImagePassword();
    COutpressApplicationContext context(options);
    CApplicationContext::setShared(&context);
    FOLInstallDefaultEffectRenderers();
    // The slideshow frame draws from reduced copies, made in memory only.
    g_ExportDetails().SetKeepsWorkingCopies(false);

    std::string error;
    bool ok = false;
    try {
        ok = run.exportJob ? ExportController::ExportPage(run.pagePath, run.outputPath, error)
                           : ExportController::CreateJPGForSlideShow(run.pagePath, run.outputPath, error);
    } catch (const std::exception& e) {
        error = std::string("unexpected failure: ") + e.what();
    } catch (...) {
        error = "unexpected failure";
    }
    CApplicationContext::setShared(nullptr);
    if (!ok) {
        std::fprintf(stderr, "Outpress: %s\n", error.empty() ? "the page was not rendered." : error.c_str());
        return 1;
    }
    return 0;
}
