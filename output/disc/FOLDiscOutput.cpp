/*
 * Turns the disc tool's text output into values and does the size and speed arithmetic around a
 * burn. The parsers split the text into lines, match each against a fixed shape and pass over what
 * does not fit, so unexpected text gives an empty or default answer instead of an error. They keep
 * no state between calls apart from their compiled patterns.
 */
#include "FOLDiscOutput.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// The value of the last "Key : value" line of the output; the tool repeats its drive
// report, and the last one is the answer to the command.
std::optional<QString> lastValue(const QString& output, const QString& key)
{
    std::optional<QString> value;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(key))
            continue;
        const int colon = line.indexOf(QLatin1Char(':'), key.size());
        // Only blanks may stand between the key and the colon, so a longer key that begins with
        // the same words is not taken for this one.
        if (colon < 0 || !line.mid(key.size(), colon - key.size()).trimmed().isEmpty())
            continue;
        value = line.mid(colon + 1).trimmed();
    }
    return value;
}

} // namespace

std::vector<FOLDiscDevice> FOLParseDiscDevices(const QString& output)
{
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*\d+\s+-dev\s+'([^']*)'\s+(\S+)\s*:\s*'([^']*)'\s*'([^']*)')"));
    std::vector<FOLDiscDevice> devices;
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch() || m.captured(1).isEmpty())
            continue;
        FOLDiscDevice d;
        d.address = m.captured(1);
        d.permissions = m.captured(2);
        // The outer trim removes the joining blank when vendor or product is empty: '' and
        // 'DVDRAM' give "DVDRAM".
        d.displayName = (m.captured(3).trimmed() + QLatin1Char(' ') + m.captured(4).trimmed()).trimmed();
        if (d.displayName.isEmpty())
            d.displayName = d.address;
        devices.push_back(d);
    }
    return devices;
}

// Each profile line can only switch a flag on, so the result is the union of all profiles listed.
// CD-R is compared whole because as a prefix it would also match CD-ROM.
FOLDiscDriveCaps FOLParseDiscProfiles(const QString& output)
{
    static const QRegularExpression line(QStringLiteral(R"(^Profile\s*:\s*0x[0-9A-Fa-f]+\s*\(([^)]*)\))"));
    FOLDiscDriveCaps caps;
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1).trimmed();
        // "CD-ROM" reads only.
        if (name == QLatin1String("CD-R") || name.startsWith(QLatin1String("CD-RW")))
            caps.canWriteCD = true;
        else if (name.startsWith(QLatin1String("DVD")) && name != QLatin1String("DVD-ROM"))
            caps.canWriteDVD = true;
        else if (name.startsWith(QLatin1String("BD-R")))
            caps.canWriteOther = true;
    }
    return caps;
}

FOLDiscMedium FOLParseDiscToc(const QString& output)
{
    FOLDiscMedium medium;
    const std::optional<QString> current = lastValue(output, QStringLiteral("Media current"));
    // A missing, empty or "is not present" value leaves the default medium, whose present is
    // false; the other fields then say nothing about the disc.
    if (!current || current->isEmpty() || current->startsWith(QLatin1String("is not present")))
        return medium;
    medium.present = true;
    medium.type = current->section(QLatin1Char(','), 0, 0).trimmed();
    if (medium.type.startsWith(QLatin1String("CD")))
        medium.mediaClass = QStringLiteral("CD");
    else if (medium.type.startsWith(QLatin1String("DVD")))
        medium.mediaClass = QStringLiteral("DVD");
    else if (medium.type.startsWith(QLatin1String("BD")))
        medium.mediaClass = QStringLiteral("BD");
    // The word "overwriteable" is looked for in the full value, since type keeps only the text
    // before the first comma.
    medium.erasable = medium.type.contains(QLatin1String("RW")) || medium.type.contains(QLatin1String("RAM")) ||
                      medium.type.startsWith(QLatin1String("BD-RE")) ||
                      current->contains(QLatin1String("overwriteable"));
    // Without a status line the medium counts as not blank, so it is never taken as ready to write
    // on a guess.
    const std::optional<QString> status = lastValue(output, QStringLiteral("Media status"));
    medium.blank = status && status->startsWith(QLatin1String("is blank"));
    return medium;
}

std::vector<unsigned> FOLParseDiscSpeeds(const QString& output)
{
    // "Write speed  :  1764k ,  10.0xC"; the lines marked L and H repeat the lowest and
    // the highest.
    static const QRegularExpression line(QStringLiteral(R"(^Write speed\s*:\s*(\d{1,9})k\b)"));
    std::vector<unsigned> speeds;
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (!m.hasMatch())
            continue;
        // At most nine digits are matched, so the number fits a 32-bit unsigned. Zero is dropped
        // because burnArguments takes 0 as "no speed given".
        const unsigned kBps = m.captured(1).toUInt();
        if (kBps > 0 && std::find(speeds.begin(), speeds.end(), kBps) == speeds.end())
            speeds.push_back(kBps);
    }
    return speeds;
}

std::optional<std::uint64_t> FOLParseDiscMediaSpace(const QString& output)
{
    const std::optional<QString> value = lastValue(output, QStringLiteral("Media space"));
    if (!value)
        return std::nullopt;
    // The whole value has to be digits and an "s". Eighteen digits stay below the 64-bit limit, so
    // the conversion cannot overflow.
    static const QRegularExpression blocks(QStringLiteral(R"(^(\d{1,18})s$)"));
    const QRegularExpressionMatch m = blocks.match(*value);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toULongLong();
}

QString FOLDiscSpeedLabel(unsigned kBps, bool dvd)
{
    // Adding 0.5 before the cut to a whole number rounds to the nearest: 3324 kB/s on a DVD is
    // 2.4, plus 0.5 is 2.9, which gives "2x".
    const float oneX = dvd ? 1385.0f : 176.4f;
    return QString::number(unsigned(float(kBps) / oneX + 0.5f)) + QLatin1Char('x');
}

double FOLSizeOnDisk(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.exists())
        return info.isSymLink() ? double(info.size()) : 0.0;
    if (info.isFile())
        return double(info.size());
    double total = 0;
    // Only the sizes of files are added up; the folders themselves count nothing, and hidden files
    // are included.
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == QLatin1String(".DS_Store"))
            continue;
        total += double(it.fileInfo().size());
    }
    return total;
}

// The comparison is strict: with 100 free blocks, 204800 bytes are exactly 100 blocks and do not
// fit, while 204799 bytes do.
bool FOLOrderFitsOnMedium(double bytes, std::uint64_t freeBlocks) { return bytes / 2048.0 < double(freeBlocks); }

std::optional<double> FOLParseDiscProgress(const QString& line)
{
    // The percentage has to follow the sector count or the opening bracket directly, so in
    // "Writing:  96832s   49.4%   fifo 100%" 49.4 is read and the fifo level is not.
    static const QRegularExpression progress(
        QStringLiteral("UPDATE\\s*:\\s*(?:Writing:\\s+\\d+s|Blanking\\s+\\(|Formatting\\s+\\()\\s+(\\d{1,3}(?:\\.\\d+)?)%"));
    const QRegularExpressionMatch m = progress.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    const double percent = m.captured(1).toDouble();
    // Three digits can spell up to 999, so values above 100 are refused here.
    if (percent > 100.0)
        return std::nullopt;
    return percent;
}
