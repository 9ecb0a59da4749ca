// The hand-over files of the two editors and the start of the programs, with stand-in
// programs that copy what they were handed.
#include "FOLEditorHandOver.h"
#include "FOLMac_Edtr_Alert.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace FOLEditorHandOver;
using Outcome = FOLEditorHandOver::Outcome;

QByteArray readBytes(const fs::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

void writeBytes(const fs::path& file, const QByteArray& bytes)
{
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

// A program that copies the hand-over file it finds beside itself into "started".
void writeStandIn(const fs::path& program, const char* handOverName, bool executable = true)
{
    writeBytes(program, QByteArray("#!/bin/sh\ncd \"$(dirname \"$0\")\" || exit 1\ncat ") + handOverName +
                            " > started.part && mv started.part started\n");
    fs::permissions(program, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
}

// What a started stand-in copied; "<missing>" when it did not run within a few seconds.
QByteArray waitForStarted(const fs::path& folder)
{
    QElapsedTimer timer;
    timer.start();
    while (!fs::exists(folder / "started") && timer.elapsed() < 10000)
        QThread::msleep(10);
    return readBytes(folder / "started");
}

class EditorHandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = fs::path(m_dir.path().toStdString()) / "app";
        fs::create_directories(m_app);
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return 0;
        });
    }
    void TearDown() override
    {
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        setEnhancementEditorHooks(nullptr, nullptr);
    }
    static QStringList alertOf(const char* key) { return {FOLMac_Edtr_Alert::text(QString::fromLatin1(key))}; }
    QString photo(const char* name) const { return m_dir.path() + QString::fromUtf8(name); }

    QTemporaryDir m_dir;
    fs::path m_app;
    QStringList m_alerts;
};

TEST_F(EditorHandOver, FilesHoldThePathsAsTheEditorsReadThem)
{
    const QString plain = photo("/a.jpg");
    const QString accented = photo("/Fotos \xc3\xa9t\xc3\xa9/Stra\xc3\x9f" "e.jpg");
    const fs::path list = retintorListPath(m_app);
    ASSERT_TRUE(writeRetintorList(list, {plain, accented}));
    EXPECT_EQ(readBytes(list), plain.toUtf8() + '\n' + accented.toUtf8() + '\n');

    // Paths Retintor would misread are refused, and the list before stays whole.
    for (const QString& bad : {QStringLiteral("relative/b.jpg"), photo("/two\nlines.jpg"), photo("/cr\r.jpg")}) {
        std::string error;
        EXPECT_FALSE(writeRetintorList(list, {plain, bad}, &error)) << bad.toStdString();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(readBytes(list), plain.toUtf8() + '\n' + accented.toUtf8() + '\n');
    }

    const fs::path temp = enhancementFilePath(m_app);
    ASSERT_TRUE(writeEnhancementFile(temp, accented));
    EXPECT_EQ(readBytes(temp), accented.toUtf8());
    EXPECT_EQ(readEnhancementFile(temp), accented);
    EXPECT_EQ(readEnhancementFile(m_app / "nothing"), QString());

    std::string error;
    EXPECT_FALSE(writeEnhancementFile(m_app / "no-folder" / "tempfile", plain, &error));
    EXPECT_NE(error.find("no-folder"), std::string::npos);
}

TEST_F(EditorHandOver, RetintorGetsTheListOrAnAlertAndNothingStarts)
{
    const QStringList photos{photo("/one.jpg"), photo("/zwei \xc3\xbc.jpg")};
    const fs::path program = programPath(m_app, kRetintorProgram);
    const fs::path list = retintorListPath(m_app);

    // No program: the alert comes before the photos are looked at.
    EXPECT_EQ(openInRetintor(m_app, {}), Outcome::NoProgram);
    EXPECT_EQ(m_alerts, alertOf("COULD_NOT_LAUNCH_EDITOR"));
    EXPECT_FALSE(fs::exists(list));

    writeStandIn(program, kRetintorListName);
    m_alerts.clear();
    EXPECT_EQ(openInRetintor(m_app, {}), Outcome::NoPhoto);
    EXPECT_EQ(m_alerts, alertOf("SELECT_PHOTO"));
    EXPECT_FALSE(fs::exists(list));

    // A list that cannot be written (a folder of that name is in the way).
    fs::create_directory(list);
    m_alerts.clear();
    EXPECT_EQ(openInRetintor(m_app, photos), Outcome::NotWritten);
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_HANDOVER_NOT_WRITTEN"));
    fs::remove(list);

    // A program that cannot run: reported, and its list does not linger.
    writeStandIn(program, kRetintorListName, false);
    m_alerts.clear();
    EXPECT_EQ(openInRetintor(m_app, photos), Outcome::NotStarted);
    EXPECT_EQ(m_alerts, alertOf("COULD_NOT_LAUNCH_EDITOR"));
    EXPECT_FALSE(fs::exists(list));
    EXPECT_FALSE(fs::exists(m_app / "started"));

    writeStandIn(program, kRetintorListName);
    m_alerts.clear();
    qint64 pid = 0;
    EXPECT_EQ(openInRetintor(m_app, photos, &pid), Outcome::Started);
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_EQ(waitForStarted(m_app), photos[0].toUtf8() + '\n' + photos[1].toUtf8() + '\n');
}

TEST_F(EditorHandOver, DeduzizivuzIsStartedOrReachedWhereItRuns)
{
    const QString picture = photo("/\xc3\xa9t\xc3\xa9.jpg");
    const fs::path program = programPath(m_app, kEnhancementProgram);
    const fs::path temp = enhancementFilePath(m_app);

    // An unwritable "tempfile": reported, nothing started.
    writeStandIn(program, kEnhancementFileName);
    fs::create_directory(temp);
    EXPECT_EQ(openInDeduzizivuz(m_app, picture), Outcome::NotWritten);
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_HANDOVER_NOT_WRITTEN"));
    fs::remove(temp);

    writeStandIn(program, kEnhancementFileName, false);
    m_alerts.clear();
    EXPECT_EQ(openInDeduzizivuz(m_app, picture), Outcome::NotStarted);
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_ENHANCEMENT"));
    EXPECT_FALSE(fs::exists(m_app / "started"));

    writeStandIn(program, kEnhancementFileName);
    m_alerts.clear();
    EXPECT_EQ(openInDeduzizivuz(m_app, picture), Outcome::Started);
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_EQ(waitForStarted(m_app), picture.toUtf8());
    fs::remove(m_app / "started");

    // A running editor gets the photo on the bus; no second copy starts.
    QStringList opened;
    bool answers = true;
    setEnhancementEditorHooks([] { return true; }, [&](const QString& p) {
        opened << p;
        return answers;
    });
    const QString second = photo("/second.jpg");
    EXPECT_EQ(openInDeduzizivuz(m_app, second), Outcome::Started);
    EXPECT_EQ(opened, QStringList{second});
    // "tempfile" stays the running editor's: it writes the photo there once it has taken it.
    EXPECT_EQ(readBytes(temp), picture.toUtf8());
    answers = false;
    EXPECT_EQ(openInDeduzizivuz(m_app, second), Outcome::NotStarted);
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_ENHANCEMENT"));
    QThread::msleep(50);
    EXPECT_FALSE(fs::exists(m_app / "started"));
}

} // namespace
