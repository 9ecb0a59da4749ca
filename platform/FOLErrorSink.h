#pragma once
#include <memory>
#include <string>

// Where code shared with window-less programs sends what the user must be told.
// The main program installs a sink that shows the modal alert; the renderer and the
// tests keep the default, which writes the message to the log (standard error).
//
// A sink that shows windows is only ever called on the main thread: an alert reported on
// another thread (the export worker's size-limit alert, say) is queued to the main
// thread, and the reporting thread goes on at once, without waiting for the answer.
enum class FOLAlertStyle { Warning, Informational, Critical };

struct FOLAlert {
    FOLAlertStyle style = FOLAlertStyle::Critical;
    std::string messageText;      // the alert's title line, e.g. the localised "Error"
    std::string informativeText;  // the explanation
    std::string defaultButton;    // e.g. the localised "OK"
};

class FOLErrorSink {
public:
    virtual ~FOLErrorSink() = default;
    virtual void showAlert(const FOLAlert& alert) = 0;
    // False for a sink that may be called on any thread (the log).
    virtual bool needsMainThread() const { return true; }
};

// Installs the process's sink; null restores the logging default. Thread-safe.
void FOLSetErrorSink(std::shared_ptr<FOLErrorSink> sink);

// Hands the alert to the installed sink: queued to the application's main thread when
// it comes from another thread and the sink needs the main thread, else at once (a
// program without an application object has no event loop to queue to).
void FOLReportAlert(const FOLAlert& alert);

// The usual error alert: title "Error", button "OK" (both localised) and the given text.
void FOLReportError(const std::string& informativeText);
