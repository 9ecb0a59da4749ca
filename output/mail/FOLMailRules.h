#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The e-mail dialog's rules without its window: the address checks, the size limit and
// the grouping of page files into mails, the subjects, and the mail folder's name. Every
// check answers the string-table key of its alert, or an empty text when it passes.

// One address: white space is removed first; the first and last characters are letters,
// "." and "_" stand between letters or digits, the domain holds neither "_" nor digits,
// there is exactly one "@" and a "." after it.
QString FOLValidateEMailID(const QString& address);
// One recipient field: addresses separated by commas, spaces allowed only around them.
// An empty field passes.
QString FOLValidateMultipleIDs(const QString& field);
// The recipient fields of a mail: at least one is filled, and every filled one is valid.
QString FOLEMailValidation(const QString& to, const QString& cc, const QString& bcc);
// "[None]" for an empty subject.
QString FOLMailSubject(const QString& subject);
// The subject of mail n (from 1) of count: "n_" in front when there is more than one.
QString FOLMailSubject(const QString& subject, int n, int count);

constexpr std::uint64_t kFOLMailMegabyte = 1048576;
constexpr int kFOLMailLimitMB = 5;  // iRestrictedSize

struct FOLMailFile {
    QString path;
    std::uint64_t size = 0;  // bytes
};

// The sizes of the files, in order; none when one of them cannot be read.
std::optional<std::vector<FOLMailFile>> FOLMailFilesOf(const QStringList& paths);
// The first file whose size reaches the limit alone (it cannot be mailed); -1 when none does.
int FOLOversizedMailFile(const std::vector<FOLMailFile>& files, int limitMB = kFOLMailLimitMB);
// More than one mail is needed: the files together are above the limit.
bool FOLMailNeedsSplit(const std::vector<FOLMailFile>& files, int limitMB = kFOLMailLimitMB);
// The mails, in page order: each is filled while its total stays below the limit; the
// file that would reach it starts the next mail. Every file alone must be below the limit.
std::vector<QStringList> FOLSplitFiles(const std::vector<FOLMailFile>& files, int limitMB = kFOLMailLimitMB);

// The folder under which both mail-sending windows make their mail folders: "Email" in
// the application folder (not "Temp", which the program empties at its start while a
// draft may still attach what it holds).
QString FOLMailFoldersRoot(const QString& applicationFolder);
// The mail folder's name for a run started at the time: date and 24-hour time, as
// "2026-12-14 21-55-47".
QString FOLMailFolderName(const QDateTime& when);
// A new, empty mail folder under the "Email" folder for a run started at the time; a
// second run in the same second gets " 2", " 3" … after the name. Empty when the folder
// cannot be made.
QString FOLCreateMailFolder(const QString& emailRoot, const QDateTime& when);
// Removes the mail folders last changed more than a day before now: a draft not sent yet
// may still attach the pages of a recent run. False when one could not be removed.
bool FOLClearMailFolders(const QString& emailRoot, const QDateTime& now = QDateTime::currentDateTime());
