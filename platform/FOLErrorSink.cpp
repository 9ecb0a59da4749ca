/*
 * Routes alerts to one process-wide sink, held in a shared pointer behind a mutex. FOLReportError
 * fills in a standard alert and passes it to FOLReportAlert, which takes its own reference to the
 * sink and then calls it directly or queues the call.
 */
#include "FOLErrorSink.h"
#include "FOLStringTable.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace {

class LogSink final : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override
    {
        std::fprintf(stderr, "%s: %s\n", alert.messageText.c_str(), alert.informativeText.c_str());
    }
    bool needsMainThread() const override { return false; }
};

std::mutex g_sinkLock;
std::shared_ptr<FOLErrorSink> g_sink;

std::shared_ptr<FOLErrorSink> currentSink()
{
    std::lock_guard lock(g_sinkLock);
    // Covers both the first use and a null passed to FOLSetErrorSink, so callers get a sink in
    // every case.
    if (!g_sink)
        g_sink = std::make_shared<LogSink>();
    return g_sink;
}

} // namespace

void FOLSetErrorSink(std::shared_ptr<FOLErrorSink> sink)
{
    std::lock_guard lock(g_sinkLock);
    g_sink = std::move(sink);
}

void FOLReportAlert(const FOLAlert& alert)
{
    // The sink runs outside the lock so that it may itself report or replace the sink.
    std::shared_ptr<FOLErrorSink> sink = currentSink();
    QCoreApplication* app = QCoreApplication::instance();
    const bool onMainThread = app && QThread::currentThread() == app->thread();
    // The lambda holds copies of the sink and the alert, so both outlive this call; an alert
    // already queued still goes to the old sink after a replacement.
    if (app && !onMainThread && sink->needsMainThread())
        QMetaObject::invokeMethod(app, [sink, alert] { sink->showAlert(alert); }, Qt::QueuedConnection);
    else
        sink->showAlert(alert);
}

void FOLReportError(const std::string& informativeText)
{
    FOLAlert alert;
    alert.style = FOLAlertStyle::Critical;
    alert.messageText = FOLLocalizedString("Error");
    alert.defaultButton = FOLLocalizedString("OK");
    alert.informativeText = informativeText;
    FOLReportAlert(alert);
}
