#pragma once
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// One mail as the dialog hands it to the desktop's mail program.
struct FOLMailMessage {
    QString to, cc, bcc;  // recipient fields: addresses separated by commas
    QString subject;
    QString body;
    QStringList attachments;  // full paths, in order
};

// How a hand-off ended; error is empty on success and says why otherwise, and output holds
// what the tool wrote (its own lines, for a report's details).
struct FOLMailHandOffResult {
    bool ok = false;
    QString error;
    QString output;
};

// Hands mails to the desktop's mail program through xdg-email, started with an argument
// list (never through a shell). The hand-off never blocks: a mail program that was not
// running yet keeps xdg-email waiting until the user closes it, so the mail counts as handed
// over once xdg-email has ended well or is still running after a short grace time.
class FOLMailHandOff {
public:
    // The tool: a path, or a name looked up in PATH; "xdg-email" by default.
    explicit FOLMailHandOff(QString program = QStringLiteral("xdg-email"));

    // The tool's full path; empty when it is not installed.
    QString programPath() const;
    // The mail program can be reached: the tool exists.
    bool isAvailable() const { return !programPath().isEmpty(); }

    // The tool's arguments for one mail.
    static QStringList arguments(const FOLMailMessage& message);
    // Starts the tool for one mail and returns at once; `done` is called later, on the
    // context's thread (never when the context, which must be given, has gone), with how
    // the hand-off ended.
    void start(const FOLMailMessage& message, QObject* context,
               std::function<void(const FOLMailHandOffResult&)> done) const;

    // The environment the tool runs in (the caller's by default).
    void setEnvironment(const QProcessEnvironment& environment) { m_environment = environment; }
    // How long a tool still running counts as starting the mail program.
    void setGraceMs(int graceMs) { m_graceMs = graceMs; }

private:
    QString m_program;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    int m_graceMs = 10000;  // xdg-email alone may take seconds on a busy machine
};

// What became of the pages of one e-mail run.
struct FOLMailOutcome {
    enum class Kind {
        Sent,           // every mail was handed over
        Unreadable,     // a page file is missing: nothing was sent
        Oversized,      // a page file alone reaches the limit: nothing was sent
        Declined,       // more than one mail was needed and the user said no
        HandOffFailed,  // a hand-off failed: the mails from that one on were not sent
    };
    Kind kind = Kind::Sent;
    int mailsSent = 0;
    int mailCount = 0;
    QString file;    // the page file concerned (Unreadable, Oversized)
    QString error;   // why the hand-off failed
    QString output;  // what the mail tool wrote when it failed
};

// Sends the rendered pages: every file below the limit alone, grouped into mails below the
// limit (confirmSplit is asked once when more than one mail is needed), each mail handed
// over in order after the one before it, stopping at the first failure. The subject gets
// "n_" in front when there are several mails; an empty one is sent as "[None]". Returns at
// once; `done` gets the outcome on the context's thread (before the return when nothing is
// handed over). `starting` (optional) hears, just before each hand-off, which mail (from 1)
// of how many goes to the mail program.
void FOLSendPageMails(const FOLMailHandOff& handOff, const FOLMailMessage& fields, const QStringList& files,
                      const std::function<bool()>& confirmSplit, QObject* context,
                      std::function<void(const FOLMailOutcome&)> done, int limitMB = 5,
                      std::function<void(int mail, int count)> starting = {});
