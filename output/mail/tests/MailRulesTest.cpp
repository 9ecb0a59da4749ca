/*
 * Runs the mail rules as plain functions, with no window and no mail program. Tables of inputs go
 * through the address checks and the grouping of page sizes, and a temporary folder serves for
 * making and clearing mail folders. The table rows do not depend on each other, and a failed one
 * does not stop the rest. Only the folder test carries state from step to step, so the order of
 * its steps matters.
 */
#include "FOLMailRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

namespace {

// The key is compared as exact text, so a bad address must be refused by the right check and not
// just by some check.
struct AddressCase {
    const char* field;
    const char* key;  // "" passes
};

TEST(MailRules, AddressChecksAnswerTheirAlertKey)
{
    const AddressCase cases[] = {
        {"anna@example.com", ""},
        {"anna@example.com, bert@example.org", ""},
        {" anna@example.com", ""},
        {"anna@example.com ", ""},
        {"anna.b_c@example.co.uk", ""},
        {"anna@example.com bert@example.org", "IDS_ERR_MULTI_ID"},
        {"anna @example.com", "IDS_ERR_MULTI_ID"},
        {"1anna@example.com", "IDS_ERR_ID_ALPHABET"},
        {"anna@example.com1", "IDS_ERR_ID_ALPHABET"},
        {"@example.com", "IDS_ERR_ID_ALPHABET"},
        {"anna.@example.com", "IDS_ERR_ID_VAL1"},
        {"an..na@example.com", "IDS_ERR_ID_VAL1"},
        {"anna@exa_mple.com", "IDS_ERR_ID_VAL2"},
        {"anna@example2.com", "IDS_ERR_ID_VAL3"},
        {"anna@bert@example.com", "IDS_ERR_ID_VAL4"},
        {"annaexample", "IDS_ERR_ID_VAL4"},
        {"anna@example", "IDS_ERR_ID_VAL5"},
        {"anna.b@example", "IDS_ERR_ID_VAL5"},
        {"anna@example.com,", "IDS_ERR_ID_VAL4"},  // an empty address after the comma
        {"", ""},
        {"\xc3\xa9mile@example.com", ""},  // a non-ASCII letter starts it
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(FOLValidateMultipleIDs(QString::fromUtf8(c.field)), QString::fromLatin1(c.key)) << c.field;
}

// The faults sit in Cc or Bcc, so a check that stopped after To would let them pass. A lone Bcc is
// enough of a recipient.
TEST(MailRules, EveryFilledRecipientFieldIsChecked)
{
    const struct {
        const char *to, *cc, *bcc, *key;
    } cases[] = {
        {"", "", "", "IDS_ERR_EMPTY_ID"},
        {"", "anna@example.com bert@example.org", "", "IDS_ERR_MULTI_ID"},
        // A bad Cc behind a good To would reach the mail program: it is caught too.
        {"anna@example.com", "bert@exa2mple.org", "", "IDS_ERR_ID_VAL3"},
        {"anna@example.com", "", "1bert@example.org", "IDS_ERR_ID_ALPHABET"},
        {"", "", "bert@example.org", ""},
        {"anna@example.com", "bert@example.org", "carl@example.net", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FOLEMailValidation(QString::fromLatin1(c.to), QString::fromLatin1(c.cc), QString::fromLatin1(c.bcc)),
                  QString::fromLatin1(c.key))
            << c.to << "|" << c.cc << "|" << c.bcc;
}

TEST(MailRules, SubjectsNumberTheMailsOfASplitRun)
{
    EXPECT_EQ(FOLMailSubject("Holiday", 1, 1), "Holiday");
    EXPECT_EQ(FOLMailSubject("Holiday", 1, 3), "1_Holiday");
    EXPECT_EQ(FOLMailSubject("Holiday", 3, 3), "3_Holiday");
    EXPECT_EQ(FOLMailSubject("", 1, 1), "[None]");
    EXPECT_EQ(FOLMailSubject("", 2, 2), "2_[None]");
}

// The names p1, p2 and so on stand for files that need not exist, since grouping looks only at
// sizes. Fractions are cut to whole bytes: 4.9 MB becomes 5138022.
std::vector<FOLMailFile> filesOfMB(std::initializer_list<double> sizes)
{
    std::vector<FOLMailFile> files;
    int n = 0;
    for (double mb : sizes)
        files.push_back({QStringLiteral("p%1").arg(++n), std::uint64_t(mb * double(kFOLMailMegabyte))});
    return files;
}

// The two edges differ. A run of exactly 5 MB is not split, but in a split run no mail may reach 5
// MB: of six pages of 1 MB the first mail takes four, because a fifth would bring it to the limit.
TEST(MailRules, GroupingKeepsEveryMailBelowTheLimit)
{
    const struct {
        std::vector<FOLMailFile> files;
        bool split;
        std::vector<QStringList> mails;
    } cases[] = {
        {filesOfMB({2, 2, 2, 1}), true, {{"p1", "p2"}, {"p3", "p4"}}},
        {filesOfMB({2, 2, 1}), false, {{"p1", "p2", "p3"}}},  // exactly 5 MB: one mail
        {filesOfMB({4.9, 0.2}), true, {{"p1"}, {"p2"}}},
        {filesOfMB({1, 1, 1, 1, 1, 1}), true, {{"p1", "p2", "p3", "p4"}, {"p5", "p6"}}},
        {filesOfMB({}), false, {}},
    };
    for (const auto& c : cases) {
        // A run without pages gives no mail at all, not one empty mail.
        EXPECT_EQ(FOLMailNeedsSplit(c.files), c.split);
        EXPECT_EQ(FOLSplitFiles(c.files), c.mails);
    }
}

// For a single file the limit itself is too much: 5 MB is reported by its index, 1, while one byte
// less, 5242879, passes. The list of 5.99 MB in all passes too, as only single sizes count here.
TEST(MailRules, AFileOfTheLimitAloneCannotBeMailed)
{
    EXPECT_EQ(FOLOversizedMailFile(filesOfMB({1, 5})), 1);
    EXPECT_EQ(FOLOversizedMailFile(filesOfMB({4.99, 1})), -1);
    std::vector<FOLMailFile> justBelow{{"a", 5 * kFOLMailMegabyte - 1}};
    EXPECT_EQ(FOLOversizedMailFile(justBelow), -1);
}

TEST(MailRules, MailFoldersAreOneARunAndOldOnesAreCleared)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Email"));
    const QDateTime when(QDate(2009, 12, 25), QTime(14, 5, 9));
    // No comma (a mail program may split attachment lists there), nothing of the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FOLMailFolderName(when), QStringLiteral("2009-12-25 14-05-09"));
    // The default locale belongs to the whole program, so it is reset before other tests run.
    QLocale::setDefault(QLocale::c());

    const QString first = FOLCreateMailFolder(root, when);
    const QString second = FOLCreateMailFolder(root, when);  // the same second
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);

    // The page makes the folder non-empty, so clearing must remove contents as well. Creating it
    // also renews the folder's change time, which is why the ageing comes later.
    QFile page(first + QStringLiteral("/Page001.jpg"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    QFile stray(root + QStringLiteral("/note.txt"));  // only folders are the runs' own
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    // A folder of today may still be attached by a draft; one older than a day is gone.
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_TRUE(FOLClearMailFolders(root, now));
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    // 25 hours is just past the one-day age. Both folders carry a date of 2009 in their names, yet
    // only this one goes: the change time decides, not the name.
    std::filesystem::last_write_time(first.toStdString(),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
    EXPECT_TRUE(FOLClearMailFolders(root, now));
    EXPECT_EQ(QDir(root).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), (QStringList{QFileInfo(second).fileName(), "note.txt"}));

    // A root that is a file cannot hold mail folders.
    EXPECT_TRUE(FOLCreateMailFolder(root + QStringLiteral("/note.txt"), when).isEmpty());
}

} // namespace
