// The hand-off through the real xdg-email, with MAILER set to a stand-in mail program that
// records the mailto address it is given, and a table of mail handlers: a stand-in
// Thunderbird found through the desktop's mailto handler, a mail program that keeps running,
// and handlers that are missing.
#include "FOLMailHandOff.h"
#include "FOLMailRules.h"
#include "support/TestEventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <QUrlQuery>

namespace {

struct RecordedMail {
    QStringList to;
    QStringList cc, bcc, attach;
    QString subject, body;
};

// What one run gave, and how often the event loop turned meanwhile.
struct Waited {
    // Empty until the callback has run, so one still empty after the wait means that the hand-off
    // never reported.
    std::optional<FOLMailOutcome> outcome;
    // Counted only while the outcome is empty.
    int turns = 0;
};

class MailHandOffTest : public ::testing::Test {
protected:
    // Qt's timers and event loop need an application object. It is made once, unless the program
    // already has one, and is never deleted; argc and argv are static because QCoreApplication
    // refers to them for its whole life.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "mail_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // Runs the hand-off of the pages and waits for its outcome while a timer counts the event
    // loop's turns.
    Waited send(const FOLMailHandOff& h, const FOLMailMessage& fields, const QStringList& files,
                const std::function<bool()>& confirmSplit = [] { return true; })
    {
        Waited w;
        // An owner for the callback that lasts only as long as this call; being declared after w,
        // it is destroyed before it, and the callback writes to w by reference.
        QObject context;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!w.outcome)
                ++w.turns;
        });
        // Started before the hand-off, so that time lost inside FOLSendPageMails itself shows as
        // missing turns too.
        ticker.start(5);
        FOLSendPageMails(h, fields, files, confirmSplit, &context, [&](const FOLMailOutcome& o) { w.outcome = o; });
        // The 30 s turn a hand-off that never answers into a failed test instead of a hanging one.
        // An outcome already set during the call above skips the loop altogether.
        const QDeadlineTimer deadline(30000);
        while (!w.outcome && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        return w;
    }

    // For tests that need only the outcome. A missing one is recorded as a failure and replaced by
    // a default outcome, because gtest's ASSERT macros cannot leave a function that returns a
    // value.
    FOLMailOutcome sendNow(const FOLMailHandOff& h, const FOLMailMessage& fields, const QStringList& files,
                           const std::function<bool()>& confirmSplit = [] { return true; })
    {
        const Waited w = send(h, fields, files, confirmSplit);
        EXPECT_TRUE(w.outcome) << "no outcome";
        return w.outcome.value_or(FOLMailOutcome{});
    }

    // The two mailers log alike and differ only in their exit status, 0 or 1, so the log still
    // shows a mail that was tried and refused. Without xdg-email the test is skipped, not failed.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("mailer.log"));
        writeMailer(QStringLiteral("mailer"), 0);
        writeMailer(QStringLiteral("brokenmailer"), 1);
        // Only the path is set here: the file must not exist yet, since its appearance is the
        // signal to stop.
        m_release = m_dir.filePath(QStringLiteral("release"));
        if (FOLMailHandOff().programPath().isEmpty())
            GTEST_SKIP() << "xdg-email is not installed (scripts/deps installs xdg-utils)";
    }

    // Writes a shell script that appends its first argument, the mailto address, to m_log and
    // exits with the status. Appending keeps the mails of a split run in their order, and
    // recorded() relies on each address taking one line, with its own line breaks percent-encoded.
    void writeMailer(const QString& name, int status)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_log << "'\nexit " << status << "\n";
        // Closed before anyone runs it: Linux can refuse to execute a file that is still open for
        // writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // MAILER names the script as the mail program. XDG_CURRENT_DESKTOP, by which xdg-email
    // recognises a desktop, is removed so that the choice does not follow the session the tests
    // run in. Both changes go to a copy; the test program's own environment stays as it is.
    FOLMailHandOff handOff(const QString& mailer = QStringLiteral("mailer")) const
    {
        FOLMailHandOff h;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MAILER"), m_dir.filePath(mailer));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        h.setEnvironment(env);
        return h;
    }

    // A page of the given size without writing its content: resize() alone extends the file, so
    // pages of several megabytes cost next to no time. A folder in the name must exist already.
    QString page(const QString& name, qint64 bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(bytes);
        return path;
    }

    // Reads the whole log anew at each call, one mail per line in the order the mailer was called.
    // A log that does not exist yet gives an empty list, which is how a test sees that nothing was
    // handed over.
    std::vector<RecordedMail> recorded() const
    {
        std::vector<RecordedMail> mails;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return mails;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The last line ends in a newline too, so split() leaves an empty piece behind it.
            if (line.isEmpty())
                continue;
            const QUrl url(QString::fromUtf8(line));
            EXPECT_EQ(url.scheme(), "mailto") << line.constData();
            RecordedMail mail;
            // The first recipient may stand in the path instead of a "to" parameter; it is taken
            // first so that mail.to keeps the order of the address.
            if (!url.path().isEmpty())
                mail.to << url.path(QUrl::FullyDecoded);
            // The query is split while still encoded, and each value is decoded afterwards.
            // Decoded first, the %26 in "Holiday%20%26%20more" would become "&" and cut the
            // subject off after "Holiday ".
            const QUrlQuery query(url.query(QUrl::FullyEncoded));
            for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
                if (key == "to")
                    mail.to << value;
                else if (key == "cc")
                    mail.cc << value;
                else if (key == "bcc")
                    mail.bcc << value;
                else if (key == "attach")
                    mail.attach << value;
                else if (key == "subject")
                    mail.subject = value;
                else if (key == "body")
                    mail.body = value;
            }
            mails.push_back(mail);
        }
        return mails;
    }

    // gtest makes a new fixture for each test, so each starts with an empty folder. It is removed
    // with the fixture, so a script that still needs a file in it must have ended by then.
    QTemporaryDir m_dir;
    QString m_log;
    QString m_release;  // a mail program that keeps running ends when this file appears
};

// The fields hold a space after a comma and a leading space, which must be gone from the recorded
// addresses. The pages come to 3000 bytes, far below the limit, so the question about splitting
// must not be asked.
TEST_F(MailHandOffTest, OneMailCarriesRecipientsSubjectBodyAndAttachments)
{
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com, bert@example.org");
    fields.cc = QStringLiteral(" carl@example.net");
    fields.bcc = QStringLiteral("dora@example.com");
    fields.subject = QStringLiteral("Holiday & more");
    fields.body = QStringLiteral("Two pages\nof the album");
    const QStringList files{page("Page 001.jpg", 1000), page("Page 002.jpg", 2000)};
    int asked = 0;
    // The comma operator counts the call, then answers true.
    const FOLMailOutcome outcome = sendNow(handOff(), fields, files, [&] { return ++asked, true; });
    EXPECT_EQ(outcome.kind, FOLMailOutcome::Kind::Sent);
    EXPECT_EQ(outcome.mailsSent, 1);
    EXPECT_EQ(asked, 0);

    const std::vector<RecordedMail> mails = recorded();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].to, (QStringList{"anna@example.com", "bert@example.org"}));
    EXPECT_EQ(mails[0].cc, QStringList{"carl@example.net"});
    EXPECT_EQ(mails[0].bcc, QStringList{"dora@example.com"});
    EXPECT_EQ(mails[0].subject, "Holiday & more");
    // A mailto body breaks its lines as CR LF.
    EXPECT_EQ(mails[0].body, "Two pages\r\nof the album");
    EXPECT_EQ(mails[0].attach, files);
}

// Against the limit of 5 MB, 2 + 2 = 4 fills the first mail, as a third page would make 6; the
// second takes 2 + 1 = 3. The question comes once for the run, not once for each mail.
TEST_F(MailHandOffTest, PagesAboveTheLimitGoInNumberedMailsAfterTheQuestion)
{
    const qint64 mb = qint64(kFOLMailMegabyte);
    const QStringList files{page("a.jpg", 2 * mb), page("b.jpg", 2 * mb), page("c.jpg", 2 * mb), page("d.jpg", mb)};
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com");
    int asked = 0;
    const FOLMailOutcome outcome = sendNow(handOff(), fields, files, [&] { return ++asked, true; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.kind, FOLMailOutcome::Kind::Sent);
    EXPECT_EQ(outcome.mailsSent, 2);
    const std::vector<RecordedMail> mails = recorded();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].subject, "1_[None]");
    EXPECT_EQ(mails[1].subject, "2_[None]");
    EXPECT_EQ(mails[0].attach, (QStringList{files[0], files[1]}));
    EXPECT_EQ(mails[1].attach, (QStringList{files[2], files[3]}));
    // Only an empty subject gets a replacement text; an empty body stays empty.
    EXPECT_TRUE(mails[0].body.isEmpty());
}

// None of the three runs may reach the mailer. The log is not cleared between them, so the one
// check at the end covers them all.
TEST_F(MailHandOffTest, NothingIsSentWhenARunCannotBeMailedWhole)
{
    const qint64 mb = qint64(kFOLMailMegabyte);
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com");

    // 3 + 3 = 6 MB needs a second mail, and the answer to the question is no.
    const QStringList split{page("a.jpg", 3 * mb), page("b.jpg", 3 * mb)};
    EXPECT_EQ(sendNow(handOff(), fields, split, [] { return false; }).kind, FOLMailOutcome::Kind::Declined);

    // The second page reaches the limit alone and must be the one named. The default answer to the
    // question is yes, so this refusal cannot come from there.
    const QStringList big{page("c.jpg", mb), page("d.jpg", 5 * mb)};
    const FOLMailOutcome oversized = sendNow(handOff(), fields, big);
    EXPECT_EQ(oversized.kind, FOLMailOutcome::Kind::Oversized);
    EXPECT_EQ(oversized.file, big[1]);

    // The missing page is never created, so its size cannot be read; the readable one must not go
    // out without it.
    const FOLMailOutcome missing = sendNow(handOff(), fields, {page("e.jpg", 10), m_dir.filePath("gone.jpg")});
    EXPECT_EQ(missing.kind, FOLMailOutcome::Kind::Unreadable);
    EXPECT_TRUE(recorded().empty());
}

// 3 + 3 MB makes two mails. The broken mailer logs the first and then exits with 1, so mailsSent,
// which counts successes, stays 0 while the log holds one line.
TEST_F(MailHandOffTest, AFailedHandOffIsReportedAndStopsTheRest)
{
    const qint64 mb = qint64(kFOLMailMegabyte);
    const QStringList files{page("a.jpg", 3 * mb), page("b.jpg", 3 * mb)};
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com");
    const FOLMailOutcome outcome = sendNow(handOff("brokenmailer"), fields, files);
    EXPECT_EQ(outcome.kind, FOLMailOutcome::Kind::HandOffFailed);
    EXPECT_EQ(outcome.mailsSent, 0);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(recorded().size(), 1u);  // the first mail was tried, the second never

    // A program path that leads nowhere must still produce an outcome, with a text of its own,
    // rather than leave send() waiting for its deadline.
    FOLMailHandOff absent(m_dir.filePath(QStringLiteral("no-such-xdg-email")));
    EXPECT_FALSE(absent.isAvailable());
    const FOLMailOutcome none = sendNow(absent, fields, {page("c.jpg", 10)});
    EXPECT_EQ(none.kind, FOLMailOutcome::Kind::HandOffFailed);
    EXPECT_TRUE(none.error.contains("not installed")) << none.error.toStdString();
}

// The mail handlers xdg-email may meet. Each one's outcome, whether it was given every
// attachment, and the event loop kept turning all along.
TEST_F(MailHandOffTest, HandlersThroughXdgEmail)
{
    // Data and config folders of the test's own take the place of the user's, so the search for a
    // mailto handler meets the entry and the default written below.
    const QString dataHome = m_dir.filePath("data"), configHome = m_dir.filePath("config");
    QDir().mkpath(dataHome + "/applications");
    QDir().mkpath(configHome);
    // A stand-in Thunderbird: as the real one does, it splits the attachment list at commas;
    // every path must then name a file.
    const QString tbLog = m_dir.filePath("thunderbird.log");
    // The name matters: xdg-email recognises Thunderbird by its command and then passes -compose
    // with an attachment list instead of a mailto address.
    const QString thunderbird = m_dir.filePath("thunderbird");
    {
        QFile f(thunderbird);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Status 2 or 3 refuses a call without -compose or without attachments. The two expansions
        // reduce attachment='a,b' to a,b, and IFS splits that at the comma. A comma inside a path
        // would thus give pieces that name no file, which ends the script with 1.
        QTextStream(&f) << "#!/bin/sh\n"
                           "[ \"$1\" = -compose ] || exit 2\n"
                           "case \"$2\" in *attachment=*) ;; *) exit 3;; esac\n"
                           "list=${2##*attachment=\\'}\nlist=${list%\\'}\n"
                           "IFS=,\nfor p in $list; do\n"
                           "  [ -f \"$p\" ] || { echo \"missing $p\" >> '" << tbLog << "'; exit 1; }\n"
                           "  echo \"$p\" >> '" << tbLog << "'\ndone\nexit 0\n";
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    {
        // MimeType offers the entry for mailto addresses, and mimeapps.list makes it the default.
        // Both files are closed, and so written out, at the end of this block, before a case runs.
        QFile desktop(dataHome + "/applications/thunderbird.desktop");
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        QTextStream(&desktop) << "[Desktop Entry]\nType=Application\nName=Thunderbird\nExec=" << thunderbird
                              << " %u\nMimeType=x-scheme-handler/mailto;\n";
        QFile mimeapps(configHome + "/mimeapps.list");
        ASSERT_TRUE(mimeapps.open(QIODevice::WriteOnly));
        QTextStream(&mimeapps) << "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n";
    }
    // A mail program that was not running: it stays up (and xdg-email with it) until the
    // user closes it, here until the test lets it go.
    const QString running = m_dir.filePath("running-mailer");
    {
        QFile f(running);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The address is logged first, which shows the test that the program has started. Then it
        // looks for the release file every 0.05 s; 600 rounds, about 30 s, are the bound if nobody
        // lets it go. The ".seen" file is written once the loop is left.
        QTextStream(&f) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_log << "'\n"
                        << "n=0\nwhile [ ! -e '" << m_release
                        << "' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n"
                        << ": > '" << m_release << ".seen'\n";
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // Mail folders are named as the e-mail dialog names them.
    const QString folder = FOLCreateMailFolder(m_dir.filePath("Email"), QDateTime(QDate(2026, 12, 14), QTime(21, 5, 9)));
    ASSERT_FALSE(folder.isEmpty());
    // page() puts names under m_dir, so the folder's absolute path is made relative to it first.
    // Folder and page names both hold a space, which has to survive the way to the mail program.
    const QStringList pages{page(QDir(m_dir.path()).relativeFilePath(folder) + "/Page 001.jpg", 1000),
                            page(QDir(m_dir.path()).relativeFilePath(folder) + "/Page 002.jpg", 1000)};
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com");
    fields.subject = QStringLiteral("Pages");

    const struct {
        const char* name;
        QString mailer;          // MAILER; none: the desktop's mailto handler
        bool ok;
    } cases[] = {
        {"thunderbird through the desktop's mailto handler", {}, true},
        {"a mail program that keeps running", running, true},
        {"a mail program that is missing", m_dir.filePath("no-such-mailer"), false},
        {"no mail program at all", QStringLiteral(":"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scripts append to their logs, so lines left from the case before would be taken for
        // this one's.
        QFile::remove(m_log);
        QFile::remove(tbLog);
        FOLMailHandOff h;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.remove(QStringLiteral("MAILER"));
        // xdg-email can fall back on a browser for a mailto address; one that does not exist keeps
        // a real browser from opening.
        env.insert(QStringLiteral("BROWSER"), m_dir.filePath("no-such-browser"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        if (c.mailer == ":") {
            env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath("no-data"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath("no-config"));
        }
        else if (!c.mailer.isEmpty())
            env.insert(QStringLiteral("MAILER"), c.mailer);
        h.setEnvironment(env);
        // Sent has to be reported here while the mail program is still running; the other cases
        // keep the default grace time.
        if (c.mailer == running)
            h.setGraceMs(3000);
        const Waited w = send(h, fields, pages);
        ASSERT_TRUE(w.outcome);
        EXPECT_EQ(w.outcome->kind == FOLMailOutcome::Kind::Sent, c.ok) << w.outcome->error.toStdString();
        // With a tick every 5 ms, 3 s could give some 600 turns. Asking for more than 20 leaves
        // room for a slow machine, while a blocked loop would give hardly any.
        if (c.mailer == running)  // the 3 s the mail program runs are not spent waiting for it
            EXPECT_GT(w.turns, 20);
        if (c.mailer.isEmpty()) {
            QFile log(tbLog);
            ASSERT_TRUE(log.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts), pages);
        }
        if (c.mailer == running) {
            // The outcome may come before the mail program has written its line, so the log is
            // polled for up to 20 s.
            const QDeadlineTimer started(20000);
            while (recorded().empty() && !started.hasExpired())
                FOLTestEventLoop::turn();
            ASSERT_EQ(recorded().size(), 1u);
            EXPECT_EQ(recorded()[0].attach, pages);
        }
    }
    // Let go, and seen to go before the test's folder does: deleted first, the file it waits
    // for would never be seen, and the mail program and xdg-email would stay behind the test.
    QFile(m_release).open(QIODevice::WriteOnly);
    // The script looks every 0.05 s, so this normally ends at once; after 20 s the check below
    // fails instead of the test hanging.
    const QDeadlineTimer gone(20000);
    while (!QFile::exists(m_release + ".seen") && !gone.hasExpired())
        FOLTestEventLoop::turn();
    EXPECT_TRUE(QFile::exists(m_release + ".seen")) << "the mail program never saw it was let go";
}

} // namespace
