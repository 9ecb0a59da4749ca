// The e-mail dialog on the demo album: pages rendered by the controller's export worker and
// handed to the real xdg-email, whose MAILER is a stand-in recording the mailto address.
#include "support/DemoAlbumFixture.h"
#include "support/EscapeAsCancel.h"
#include "support/EventWait.h"

#include "CAlbumManager.h"
#include "CDefaultEffectRenderers.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMacDlgEmailController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMailRules.h"
#include "FOLResolutionControls.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "support/TestEventLoop.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class EmailDialogTest : public DemoAlbumFixture {
protected:
    void SetUp() override
    {
        DemoAlbumFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_log = m_dir.filePath("mailer.log");
        AppTestSupport::writeScript(m_dir.filePath("mailer"),
                                    "printf '%s\\n' \"$1\" >> '" + m_log.toUtf8() + "'\n");
        if (FOLMailHandOff().programPath().isEmpty())
            GTEST_SKIP() << "xdg-email is not installed (scripts/deps installs xdg-utils)";
    }

    void closeDialog() override { m_dialog.reset(); }

    FOLMacDlgEmailController& dialog()
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<FOLMacDlgEmailController>(*m_controller);
            FOLMailHandOff handOff;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("MAILER", m_dir.filePath("mailer"));
            handOff.setEnvironment(env);
            m_dialog->setHandOff(handOff);
            m_dialog->setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); });
            m_dialog->show();
            QApplication::processEvents();
        }
        return *m_dialog;
    }

    // The dialog's mail tool with the stand-in mail program, counted as handed over once it
    // has run for graceMs.
    static void useMailer(FOLMacDlgEmailController& d, const QString& mailer, int graceMs)
    {
        FOLMailHandOff handOff;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MAILER", mailer);
        handOff.setEnvironment(env);
        handOff.setGraceMs(graceMs);
        d.setHandOff(handOff);
    }

    // Clicks the dialog's Send button, which must be there to click.
    static void send(FOLMacDlgEmailController& d)
    {
        ASSERT_TRUE(d.otlSendMail->isVisible() && d.otlSendMail->isEnabled());
        QTest::mouseClick(d.otlSendMail, Qt::LeftButton, Qt::NoModifier, d.otlSendMail->rect().center());
    }

    QString emailRoot() const { return QString::fromStdString((m_app / "Email").string()); }

    // The mailto addresses the stand-in received, one a mail.
    QList<QUrl> mails() const
    {
        QList<QUrl> out;
        QFile f(m_log);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    out << QUrl(QString::fromUtf8(line));
        return out;
    }

    std::unique_ptr<FOLMacDlgEmailController> m_dialog;
    QString m_log;
};

TEST_F(EmailDialogTest, TwoPagesAreRenderedAndMailed)
{
    FOLMacDlgEmailController& d = dialog();
    ASSERT_GE(d.listCount(), 3);
    EXPECT_EQ(d.getSelectedItemCount(), d.listCount());  // every page to start with
    d.m_ctrl->deSelectAll();
    d.m_ctrl->selectItem(0, 1, false);
    d.otlTo->setText("anna@example.com");
    d.otlCc->setText("bert@example.org");
    d.otlSubject->setText("Demo pages");
    d.otlNotes->setPlainText("Two pages");
    m_answers = {1};  // "another mail?" No: the dialog closes
    send(d);
    finishExport();
    ASSERT_TRUE(waitUntil([&] { return !m_alerts.isEmpty(); }));  // the hand-off's outcome

    const QList<QUrl> sent = mails();
    ASSERT_EQ(sent.size(), 1) << m_alerts.join(" | ").toStdString();
    EXPECT_EQ(sent[0].path(), "anna@example.com");
    const QUrlQuery q(sent[0].query(QUrl::FullyEncoded));
    EXPECT_EQ(q.queryItemValue("cc", QUrl::FullyDecoded), "bert@example.org");
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Demo pages");
    EXPECT_EQ(q.queryItemValue("body", QUrl::FullyDecoded), "Two pages");
    const QStringList attached = q.allQueryItemValues("attach", QUrl::FullyDecoded);
    ASSERT_EQ(attached.size(), 2);
    for (const QString& file : attached) {
        EXPECT_TRUE(file.startsWith(emailRoot() + "/")) << file.toStdString();
        EXPECT_TRUE(file.endsWith(".jpg")) << file.toStdString();
        // The mail program reads the pages after the hand-off: they are still there.
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
    }
    EXPECT_NE(attached[0], attached[1]);
    EXPECT_EQ(m_alerts, QStringList{text("IDS_CONFIRM_SENT")});
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(m_controller->isExportProcessRunning());

    // A draft may attach the pages later: the next dialog keeps a folder of today.
    m_dialog.reset();
    dialog();
    const QStringList folders = QDir(emailRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(attached[0]));
    EXPECT_FALSE(folders[0].contains(',')) << folders[0].toStdString();
}

TEST_F(EmailDialogTest, TheProgramGoesOnWhileTheMailProgramRuns)
{
    // A mail program that was not running: xdg-email waits for it until the user closes it,
    // here until the test lets it go. It says when it has ended, so that the test outlives it.
    const QString release = m_dir.filePath("release");
    const QString ended = m_dir.filePath("ended");
    const QString running = m_dir.filePath("running-mailer");
    AppTestSupport::writeScript(running, "printf '%s\\n' \"$1\" >> '" + m_log.toUtf8() +
                                             "'\nn=0\nwhile [ ! -e '" + release.toUtf8() +
                                             "' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\n: > '" +
                                             ended.toUtf8() + "'\n");
    FOLMacDlgEmailController& d = dialog();
    useMailer(d, running, 3000);
    d.m_ctrl->deSelectAll();
    d.m_ctrl->selectItem(0, 1, false);
    d.otlTo->setText("anna@example.com");
    m_answers = {0};  // "another mail?" Yes: the dialog stays for it

    // While the mail program is being started and runs (3 s before it counts as handed
    // over), the event loop turns.
    int turns = 0;
    QTimer ticker;
    const QString handingOver = text("IDS_EMAIL_STARTING_MAILER");
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (d.m_pPageProgressText->text() == handingOver && m_alerts.isEmpty())
            ++turns;
    });
    ticker.start(5);
    send(d);
    finishExport();
    ASSERT_TRUE(waitUntil([&] { return !m_alerts.isEmpty(); }));
    ticker.stop();
    EXPECT_EQ(m_alerts, QStringList{text("IDS_CONFIRM_SENT")});
    EXPECT_GT(turns, 20);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.otlTo->text().isEmpty());  // ready for another mail
    EXPECT_TRUE(d.otlSendMail->isEnabled());
    // On a busy machine the mail program may get to its mail only after the hand-off
    // counted as done; nothing it does may happen after the test.
    EXPECT_TRUE(waitUntil([&] { return mails().size() == 1; }));
    QFile(release).open(QIODevice::WriteOnly);
    EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(ended); }));
}

// Idle, Escape closes the dialog as its Cancel does, wherever the focus is: the page list's
// thumbnails, a field, a button.
TEST_F(EmailDialogTest, EscapeClosesTheIdleDialogWhereverTheFocusIs)
{
    FOLMacDlgEmailController& d = dialog();
    const QStringList kept = controlsKeepingEscape(d);
    EXPECT_TRUE(kept.isEmpty()) << "Escape left the dialog open on " << kept.join(", ").toStdString();
}

TEST_F(EmailDialogTest, EscapeDuringTheExportStopsItAndKeepsTheDialog)
{
    FOLMacDlgEmailController& d = dialog();
    d.otlTo->setText("anna@example.com");
    send(d);
    ASSERT_TRUE(m_controller->isExportProcessRunning());
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    finishExport();
    EXPECT_FALSE(m_controller->isExportProcessRunning());
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.otlSendMail->isEnabled());
    EXPECT_TRUE(mails().isEmpty());
    // Another export can start at once.
    m_alerts.clear();
    m_answers = {1};
    send(d);
    EXPECT_TRUE(m_controller->isExportProcessRunning());
    finishExport();
    ASSERT_TRUE(waitUntil([&] { return !m_alerts.isEmpty(); }));
    EXPECT_EQ(mails().size(), 1);
}

// Stop clicked after the first chosen page is written: nothing is mailed, the pages the user
// chose stay chosen, and Send once more mails all of them.
TEST_F(EmailDialogTest, StopKeepsTheChoiceAndTheNextSendMailsAllOfIt)
{
    FOLMacDlgEmailController& d = dialog();
    ASSERT_GE(d.listCount(), 3);
    d.m_ctrl->deSelectAll();
    d.m_ctrl->selectItems({0, 2});
    d.otlTo->setText("anna@example.com");
    // The export waits before its second page until Stop has been clicked.
    std::atomic<int> measured{0};
    std::atomic<bool> stopped{false};
    m_controller->setFreeSpaceQuery([&](const std::filesystem::path&) -> std::optional<std::uint64_t> {
        if (++measured == 2) {
            const QDeadlineTimer deadline(60000);
            while (!stopped && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::uint64_t(1) << 40;
    });
    send(d);
    ASSERT_TRUE(waitUntil([&] { return measured == 2 && !d.isItemSelected(0); }));
    ASSERT_TRUE(d.m_pStopExportButton->isVisible());
    m_answers = {0};  // "stop the export?" Yes
    QTest::mouseClick(d.m_pStopExportButton, Qt::LeftButton, Qt::NoModifier, d.m_pStopExportButton->rect().center());
    stopped = true;
    finishExport();
    EXPECT_EQ(m_alerts, QStringList{text("IDS_EMAIL_ABORT_PROCESS")});
    EXPECT_TRUE(mails().isEmpty());
    EXPECT_TRUE(d.otlSendMail->isVisible() && d.otlSendMail->isEnabled());
    EXPECT_EQ(d.getSelectedItemCount(), 2);
    EXPECT_TRUE(d.isItemSelected(0) && d.isItemSelected(2));

    m_alerts.clear();
    send(d);
    finishExport();
    ASSERT_TRUE(waitUntil([&] { return !m_alerts.isEmpty(); }));
    EXPECT_EQ(m_alerts, QStringList{text("IDS_CONFIRM_SENT")});
    ASSERT_TRUE(waitUntil([&] { return mails().size() == 1; }));
    EXPECT_EQ(QUrlQuery(mails()[0].query(QUrl::FullyEncoded)).allQueryItemValues("attach").size(), 2);
}

TEST_F(EmailDialogTest, ChecksStopTheRunBeforeAnythingIsRendered)
{
    const struct {
        const char *to, *cc;
        bool anyPage;
        const char* key;
    } cases[] = {
        {"", "", true, "IDS_MAIL_NO_RECIPIENT"},
        {"anna@example.com", "", false, "IDS_DLGEMAIL_ZEROFILES"},
        {"anna@example.com", "bert@exa_mple.org", true, "IDS_ERR_ID_VAL2"},
        {"anna example", "", true, "IDS_ERR_MULTI_ID"},
    };
    FOLMacDlgEmailController& d = dialog();
    for (const auto& c : cases) {
        m_alerts.clear();
        d.otlTo->setText(c.to);
        d.otlCc->setText(c.cc);
        if (c.anyPage)
            d.m_ctrl->selectAllCells();
        else
            d.m_ctrl->deSelectAll();
        send(d);
        EXPECT_EQ(m_alerts, QStringList{text(c.key)}) << c.key;
        EXPECT_FALSE(m_controller->isExportProcessRunning()) << c.key;
    }
    EXPECT_FALSE(QDir(emailRoot()).exists() && !QDir(emailRoot()).isEmpty(QDir::Dirs | QDir::NoDotAndDotDot));
    EXPECT_TRUE(mails().isEmpty());

    // A resolution outside 50 … 600 is clamped and shown; nothing starts.
    m_alerts.clear();
    d.otlTo->setText("anna@example.com");
    d.otlCc->clear();
    d.m_nDPI = 601;
    send(d);
    EXPECT_EQ(m_alerts, QStringList{text("IDS_DLGEXPORT_MSG1")});
    EXPECT_EQ(d.m_nDPI, 600);
    EXPECT_EQ(d.m_resolution->customField()->text(), "600");
    EXPECT_FALSE(m_controller->isExportProcessRunning());
}

TEST_F(EmailDialogTest, WithoutTheMailToolNothingIsRendered)
{
    FOLMacDlgEmailController& d = dialog();
    d.setHandOff(FOLMailHandOff(m_dir.filePath("no-xdg-email")));
    d.otlTo->setText("anna@example.com");
    send(d);
    EXPECT_EQ(m_alerts, QStringList{text("IDS_NO_MAIL_TOOL")});
    EXPECT_FALSE(m_controller->isExportProcessRunning());
    EXPECT_FALSE(QFileInfo::exists(emailRoot()));
}

TEST_F(EmailDialogTest, TheDialogAsShown)
{
    FOLMacDlgEmailController& d = dialog();
    d.otlTo->setText("anna@example.com");
    d.otlSubject->setText("Holiday");
    // The page thumbnails come from the list's worker.
    QDeadlineTimer deadline(20000);
    auto thumbsDone = [&] {
        for (int i = 0; i < d.m_ctrl->itemCount(); ++i)
            if (!d.m_ctrl->item(i)->bThumbDone)
                return false;
        return true;
    };
    while (!thumbsDone() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    EXPECT_TRUE(thumbsDone());
    grab(d, "EmailDialog");
}

} // namespace

namespace {

// Send clicked with mail programs that take the mail, refuse it, or keep running: the
// status line while the mail program starts, then the box that reports how it went.
TEST_F(EmailDialogTest, TheHandOffSaysWhatItDoesAndHowItWent)
{
    const QString release = m_dir.filePath("release");
    // A mail program still running after the grace time counts as started; the others get
    // time enough to end, however busy the machine.
    const struct {
        const char* what;
        QByteArray script;
        bool ok;
        int graceMs;
    } mailers[] = {
        {"takes the mail", "exit 0\n", true, 60000},
        {"refuses it", "echo 'mailer: no account is set up' >&2\nexit 3\n", false, 60000},
        {"is not there", {}, false, 60000},
        {"keeps running",
         "echo >> '" + release.toUtf8() + ".started'\nn=0\nwhile [ ! -e '" + release.toUtf8() +
             "' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done\necho >> '" + release.toUtf8() + ".seen'\n",
         true, 1500},
    };
    std::vector<FOLMac_Edtr_Alert::Shown> shown;
    FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
        shown.push_back(alert);
        return 0;  // "another mail?" Yes: the dialog stays
    });
    FOLMacDlgEmailController& d = dialog();
    for (const auto& m : mailers) {
        SCOPED_TRACE(m.what);
        shown.clear();
        const QString mailer = m_dir.filePath(QString("mailer-%1").arg(&m - mailers));
        useMailer(d, m.script.isEmpty() ? mailer : AppTestSupport::writeScript(mailer, m.script), m.graceMs);
        d.m_ctrl->deSelectAll();
        d.m_ctrl->selectItem(0, 1, false);
        d.otlTo->setText("anna@example.com");
        send(d);
        finishExport();
        QString status;
        bool closeUsable = false;
        ASSERT_TRUE(waitUntil([&] {
            if (status.isEmpty() && !d.m_pPageProgressText->text().isEmpty() && shown.empty()) {
                status = d.m_pPageProgressText->text();
                closeUsable = d.m_pCancelButton->isEnabled();
            }
            return !shown.empty();
        }));
        EXPECT_EQ(status.toStdString(), text("IDS_EMAIL_STARTING_MAILER").toStdString());
        EXPECT_TRUE(closeUsable);
        ASSERT_EQ(shown.size(), 1u);
        if (m.ok) {
            // It asks whether to send another mail: a question, titled with the program's name.
            EXPECT_EQ(shown[0].style, FOLMac_Edtr_Alert::Style::Question);
            EXPECT_EQ(shown[0].title, QGuiApplication::applicationDisplayName());
            EXPECT_EQ(shown[0].informative.toStdString(), text("IDS_CONFIRM_SENT").toStdString());
        } else {
            // It says where the rendered pages were kept, and they are there.
            EXPECT_EQ(shown[0].style, FOLMac_Edtr_Alert::Style::Critical);
            const QString kept = d.mailFolder();
            EXPECT_EQ(shown[0].informative.toStdString(), text("IDS_FAILED_SEND_KEPT", kept).toStdString());
            EXPECT_FALSE(shown[0].informative.contains('\n'));
            EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 2) << kept.toStdString();
            if (!m.script.isEmpty())
                EXPECT_TRUE(shown[0].details.contains("mailer: no account is set up")) << shown[0].details.toStdString();
        }
        EXPECT_TRUE(d.m_pPageProgressText->text().isEmpty());
        EXPECT_TRUE(d.isVisible());
        // The export takes each page off the list as it is written; a mail that did not go
        // out gives the user's choice back, so that Send can be pressed again.
        EXPECT_EQ(d.getSelectedItemCount(), m.ok ? 0 : 2);
        if (!m.ok) {
            EXPECT_TRUE(d.isItemSelected(0) && d.isItemSelected(1));
            useMailer(d, m_dir.filePath("mailer"), 60000);
            shown.clear();
            d.otlTo->setText("anna@example.com");
            send(d);
            finishExport();
            ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
            EXPECT_EQ(shown[0].informative.toStdString(), text("IDS_CONFIRM_SENT").toStdString());
            ASSERT_TRUE(waitUntil([&] { return !mails().isEmpty(); }));
            EXPECT_EQ(QUrlQuery(mails().back().query(QUrl::FullyEncoded)).allQueryItemValues("attach").size(), 2);
        }
    }

    // Close while the mail program starts: the dialog says it closes once the mail is
    // handed over, and does so then without asking for another mail.
    shown.clear();
    d.otlTo->setText("anna@example.com");
    d.m_ctrl->selectItem(0, 1, false);
    send(d);
    finishExport();
    ASSERT_TRUE(waitUntil([&] { return !d.m_pPageProgressText->text().isEmpty(); }));
    QTest::mouseClick(d.m_pCancelButton, Qt::LeftButton, Qt::NoModifier, d.m_pCancelButton->rect().center());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.m_pPageProgressText->text().toStdString(), text("IDS_EMAIL_CLOSE_AFTER_HANDOFF").toStdString());
    ASSERT_TRUE(waitUntil([&] { return !d.isVisible(); }));
    EXPECT_TRUE(shown.empty());
    // Let go, and each one seen to go before the test's folder does: deleted first, the file
    // they wait for would never be seen, and they and xdg-email would stay behind the test.
    QFile(release).open(QIODevice::WriteOnly);
    const auto lines = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return lines(release + ".seen") == lines(release + ".started"); }))
        << "a mail program never saw it was let go";
}

} // namespace
