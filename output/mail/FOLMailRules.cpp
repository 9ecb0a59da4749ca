/*
 * Holds the rules for sending pages by mail: which recipient fields are accepted, how files are
 * spread over mails below a size limit, and where the folders for a run are made and cleared. The
 * address checks call each other from the whole form down to one address; they return the first
 * error's identifier, or an empty string when all is well. The size functions work on path and
 * size pairs from FOLMailFilesOf, so the sizes are read once and later steps do not touch the
 * disk. Nothing is kept between calls.
 */
#include "FOLMailRules.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace {

// Letters of the C library's classes for 7-bit characters; beyond them, what Qt calls a
// letter. Digits are 7-bit only.
bool isLetter(QChar c)
{
    // Below 0x80 only the plain letters count; a character beyond that, such as an accented one,
    // is left to Qt.
    if (c.unicode() < 0x80)
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    return c.isLetter();
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool isLetterOrDigit(QChar c) { return isLetter(c) || isDigit(c); }

} // namespace

// Checks one address after removing all white space. The checks run in a fixed order, so an
// address with several mistakes reports the first one met.
QString FOLValidateEMailID(const QString& address)
{
    QString id;
    for (QChar c : address)
        if (!c.isSpace())
            id += c;
    // Must come before the next check, since front() and back() need at least one character.
    if (id.isEmpty())
        return QStringLiteral("IDS_ERR_ID_VAL4");
    if (!isLetter(id.front()) || !isLetter(id.back()))
        return QStringLiteral("IDS_ERR_ID_ALPHABET");
    bool afterAt = false;
    for (int i = 0; i < id.size(); ++i) {
        const QChar c = id[i];
        if (c == QLatin1Char('.') || c == QLatin1Char('_')) {
            // Each dot or underscore needs a letter or digit on both sides, so "a..b" fails at its
            // first dot. The index tests keep the look at the neighbours inside the string.
            const bool before = i > 0 && isLetterOrDigit(id[i - 1]);
            const bool after = i + 1 < id.size() && isLetterOrDigit(id[i + 1]);
            if (!before || !after)
                return QStringLiteral("IDS_ERR_ID_VAL1");
        }
        if (c == QLatin1Char('_') && afterAt)
            return QStringLiteral("IDS_ERR_ID_VAL2");
        // Digits and underscores are refused only after the @; before it they are allowed, apart
        // from the first character, which must be a letter.
        if (isDigit(c) && afterAt)
            return QStringLiteral("IDS_ERR_ID_VAL3");
        if (c == QLatin1Char('@'))
            afterAt = true;
    }
    if (id.count(QLatin1Char('@')) != 1)
        return QStringLiteral("IDS_ERR_ID_VAL4");
    // Just one @ is certain by now, so everything after it is the domain, which must contain a
    // dot.
    if (!id.mid(id.indexOf(QLatin1Char('@')) + 1).contains(QLatin1Char('.')))
        return QStringLiteral("IDS_ERR_ID_VAL5");
    return {};
}

QString FOLValidateMultipleIDs(const QString& field)
{
    // A space inside one address means two addresses without their comma.
    bool started = false;
    // Set once a space follows some text. In "ann bob" the b then meets the gap and gives the
    // error, while in "ann , bob" the comma resets both flags. This has to be found here, because
    // FOLValidateEMailID removes spaces and would join the two into one.
    bool gap = false;
    for (QChar c : field) {
        if (c == QLatin1Char(',')) {
            started = gap = false;
        } else if (c == QLatin1Char(' ')) {
            if (started)
                gap = true;
        } else if (gap) {
            return QStringLiteral("IDS_ERR_MULTI_ID");
        } else {
            started = true;
        }
    }
    // An empty field is fine, as a single field may be left out. Empty pieces of a filled field
    // are kept by the split, so a trailing comma gives IDS_ERR_ID_VAL4.
    if (field.isEmpty())
        return {};
    for (const QString& piece : field.split(QLatin1Char(','))) {
        const QString error = FOLValidateEMailID(piece);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString FOLEMailValidation(const QString& to, const QString& cc, const QString& bcc)
{
    // Only when all three fields are empty is there no recipient; a field of blanks counts as
    // filled and fails in the loop below.
    if (to.isEmpty() && cc.isEmpty() && bcc.isEmpty())
        return QStringLiteral("IDS_ERR_EMPTY_ID");
    // Every filled field goes to the mail program, so every one is checked.
    for (const QString* field : {&to, &cc, &bcc}) {
        const QString error = FOLValidateMultipleIDs(*field);
        if (!error.isEmpty())
            return error;
    }
    return {};
}

QString FOLMailSubject(const QString& subject) { return subject.isEmpty() ? QStringLiteral("[None]") : subject; }

QString FOLMailSubject(const QString& subject, int n, int count)
{
    const QString s = FOLMailSubject(subject);
    // The number is added after the empty subject has been replaced: mail 2 of 3 without a subject
    // becomes "2_[None]". A single mail gets no number.
    return count > 1 ? QString::number(n) + QLatin1Char('_') + s : s;
}

std::optional<std::vector<FOLMailFile>> FOLMailFilesOf(const QStringList& paths)
{
    std::vector<FOLMailFile> files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A folder counts as missing too, and one bad path voids the whole result rather than
        // leaving a shorter list.
        if (!info.isFile())
            return std::nullopt;
        files.push_back({path, std::uint64_t(info.size())});
    }
    return files;
}

int FOLOversizedMailFile(const std::vector<FOLMailFile>& files, int limitMB)
{
    // Widened to 64 bits before multiplying, so a large limit does not overflow an int.
    const std::uint64_t limit = std::uint64_t(limitMB) * kFOLMailMegabyte;
    // A file of exactly the limit is already too big. The index of the first such file is
    // returned, or -1 when there is none.
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].size >= limit)
            return int(i);
    return -1;
}

static std::uint64_t totalOf(const std::vector<FOLMailFile>& files)
{
    std::uint64_t total = 0;
    for (const FOLMailFile& f : files)
        total += f.size;
    return total;
}

bool FOLMailNeedsSplit(const std::vector<FOLMailFile>& files, int limitMB)
{
    return totalOf(files) > std::uint64_t(limitMB) * kFOLMailMegabyte;
}

std::vector<QStringList> FOLSplitFiles(const std::vector<FOLMailFile>& files, int limitMB)
{
    std::vector<QStringList> mails;
    // Without this, no files would give one mail with no attachments.
    if (files.empty())
        return mails;
    const std::uint64_t limit = std::uint64_t(limitMB) * kFOLMailMegabyte;
    if (!FOLMailNeedsSplit(files, limitMB)) {
        QStringList all;
        for (const FOLMailFile& f : files)
            all << f.path;
        mails.push_back(all);
        return mails;
    }
    std::uint64_t size = 0;
    for (const FOLMailFile& f : files) {
        // Files keep their order and fill the current mail until the next one would bring it to
        // the limit. With a limit of 5 and sizes 4, 1 and 3, the second file would make 5 and
        // opens a new mail, which the third fills to 4. Testing for an empty list first makes sure
        // that back() has a mail to add to.
        if (mails.empty() || size + f.size >= limit) {
            mails.emplace_back();
            size = 0;
        }
        mails.back() << f.path;
        size += f.size;
    }
    return mails;
}

QString FOLMailFolderName(const QDateTime& when)
{
    // No commas (a mail program given several attachments may split their paths there)
    // and nothing of the user's language.
    return QLocale::c().toString(when, QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

QString FOLCreateMailFolder(const QString& emailRoot, const QDateTime& when)
{
    QDir root(emailRoot);
    if (!root.mkpath(QStringLiteral(".")))
        return {};
    const QString name = FOLMailFolderName(when);
    // The first try uses the plain name and later ones add " 2", " 3" and so on, for runs within
    // the same second. After 999 names it gives up with an empty string.
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? name : name + QLatin1Char(' ') + QString::number(n);
        // mkdir refuses a folder that exists, so each run has a folder of its own.
        if (root.mkdir(candidate))
            return root.filePath(candidate);
        // When mkdir failed and the folder is still not there, the name was not the reason, so
        // other numbers would fail as well.
        if (!root.exists(candidate))
            return {};
    }
    return {};
}

QString FOLMailFoldersRoot(const QString& applicationFolder)
{
    return QDir(applicationFolder).filePath(QStringLiteral("Email"));
}

bool FOLClearMailFolders(const QString& emailRoot, const QDateTime& now)
{
    QDir root(emailRoot);
    // Without a root folder there is nothing to clear, which counts as success.
    if (!root.exists())
        return true;
    bool ok = true;
    const QDateTime oldest = now.addDays(-1);
    // Goes by the time each folder was last changed, not by the date in its name, and keeps
    // whatever changed within the last day. The removal stands before the && so that it still runs
    // for the remaining folders after one has failed.
    for (const QFileInfo& folder : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (folder.lastModified() < oldest)
            ok = QDir(folder.filePath()).removeRecursively() && ok;
    return ok;
}
