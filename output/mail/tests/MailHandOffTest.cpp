// The hand-off through the real xdg-email, with MAILER set to a stand-in mail program that
// records the mailto address it is given.
#include "FOLMailHandOff.h"
#include "FOLMailRules.h"

#include <gtest/gtest.h>

#include <QFile>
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

class MailHandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("mailer.log"));
        writeMailer(QStringLiteral("mailer"), 0);
        writeMailer(QStringLiteral("brokenmailer"), 1);
        if (FOLMailHandOff().programPath().isEmpty())
            GTEST_SKIP() << "xdg-email is not installed (scripts/deps installs xdg-utils)";
    }

    void writeMailer(const QString& name, int status)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_log << "'\nexit " << status << "\n";
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    FOLMailHandOff handOff(const QString& mailer = QStringLiteral("mailer")) const
    {
        FOLMailHandOff h;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MAILER"), m_dir.filePath(mailer));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        h.setEnvironment(env);
        return h;
    }

    QString page(const QString& name, qint64 bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(bytes);
        return path;
    }

    std::vector<RecordedMail> recorded() const
    {
        std::vector<RecordedMail> mails;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return mails;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QUrl url(QString::fromUtf8(line));
            EXPECT_EQ(url.scheme(), "mailto") << line.constData();
            RecordedMail mail;
            if (!url.path().isEmpty())
                mail.to << url.path(QUrl::FullyDecoded);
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

    QTemporaryDir m_dir;
    QString m_log;
};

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
    const FOLMailOutcome outcome = FOLSendPageMails(handOff(), fields, files, [&] { return ++asked, true; });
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

TEST_F(MailHandOffTest, PagesAboveTheLimitGoInNumberedMailsAfterTheQuestion)
{
    const qint64 mb = qint64(kFOLMailMegabyte);
    const QStringList files{page("a.jpg", 2 * mb), page("b.jpg", 2 * mb), page("c.jpg", 2 * mb), page("d.jpg", mb)};
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com");
    int asked = 0;
    const FOLMailOutcome outcome = FOLSendPageMails(handOff(), fields, files, [&] { return ++asked, true; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(outcome.kind, FOLMailOutcome::Kind::Sent);
    EXPECT_EQ(outcome.mailsSent, 2);
    const std::vector<RecordedMail> mails = recorded();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].subject, "1_[None]");
    EXPECT_EQ(mails[1].subject, "2_[None]");
    EXPECT_EQ(mails[0].attach, (QStringList{files[0], files[1]}));
    EXPECT_EQ(mails[1].attach, (QStringList{files[2], files[3]}));
    EXPECT_TRUE(mails[0].body.isEmpty());
}

TEST_F(MailHandOffTest, NothingIsSentWhenARunCannotBeMailedWhole)
{
    const qint64 mb = qint64(kFOLMailMegabyte);
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com");

    const QStringList split{page("a.jpg", 3 * mb), page("b.jpg", 3 * mb)};
    EXPECT_EQ(FOLSendPageMails(handOff(), fields, split, [] { return false; }).kind, FOLMailOutcome::Kind::Declined);

    const QStringList big{page("c.jpg", mb), page("d.jpg", 5 * mb)};
    const FOLMailOutcome oversized = FOLSendPageMails(handOff(), fields, big, [] { return true; });
    EXPECT_EQ(oversized.kind, FOLMailOutcome::Kind::Oversized);
    EXPECT_EQ(oversized.file, big[1]);

    const FOLMailOutcome missing =
        FOLSendPageMails(handOff(), fields, {page("e.jpg", 10), m_dir.filePath("gone.jpg")}, [] { return true; });
    EXPECT_EQ(missing.kind, FOLMailOutcome::Kind::Unreadable);
    EXPECT_TRUE(recorded().empty());
}

TEST_F(MailHandOffTest, AFailedHandOffIsReportedAndStopsTheRest)
{
    const qint64 mb = qint64(kFOLMailMegabyte);
    const QStringList files{page("a.jpg", 3 * mb), page("b.jpg", 3 * mb)};
    FOLMailMessage fields;
    fields.to = QStringLiteral("anna@example.com");
    const FOLMailOutcome outcome = FOLSendPageMails(handOff("brokenmailer"), fields, files, [] { return true; });
    EXPECT_EQ(outcome.kind, FOLMailOutcome::Kind::HandOffFailed);
    EXPECT_EQ(outcome.mailsSent, 0);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(recorded().size(), 1u);  // the first mail was tried, the second never

    FOLMailHandOff absent(m_dir.filePath(QStringLiteral("no-such-xdg-email")));
    EXPECT_FALSE(absent.isAvailable());
    EXPECT_FALSE(absent.send(fields).ok);
}

} // namespace
