/*
 * Turns the text of a preset file into FOLMac_PCConfigObj objects and hands a preset, together
 * with a bitmap's pixels, to PerfectlyClearComprehensive. readConfigFile only loads the bytes;
 * readConfigText finds each value by its line position, not by a key, so the order of its setter
 * calls is the file format. Parsing is lenient: an unreadable value becomes false or 0, and an
 * unknown keyword leaves the field at its default.
 */
#include "FOLMac_PCConfigObj.h"

#include "BitmapImageRep.h"

#include <QFile>
#include <QList>

namespace {
// Only a line that is exactly "1" counts as true; "01" or "true" is false.
bool flagOf(const QByteArray& line) { return line == "1"; }

// Reads the number at the start of the line and ignores what follows: "80 abc" gives 80. With no
// leading digits, or a value too large for int, toInt yields 0.
int intOf(const QByteArray& line)
{
    int i = 0;
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        ++i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    return line.left(i).toInt();
}

// Like intOf, but with decimal points. Exponents aren't taken, so "1e3" gives 1, and a second
// point as in "1.2.3" makes toFloat fail and return 0.
float floatOf(const QByteArray& line)
{
    int i = 0;
    if (i < line.size() && (line[i] == '-' || line[i] == '+'))
        ++i;
    while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || line[i] == '.'))
        ++i;
    return line.left(i).toFloat();
}
} // namespace

// Keywords are case-sensitive. An unknown one keeps the current value, which in a new preset is 0,
// a number none of these keywords gives.
void FOLMac_PCConfigObj::setTintRemovalType(const QString& k)
{
    if (k == QLatin1String("TINTCORRECT_DEFAULT")) m_nTintRemovalType = 1;
    else if (k == QLatin1String("TINTCORRECT_CONSERVATIVE")) m_nTintRemovalType = 2;
    else if (k == QLatin1String("TINTCORRECT_SPECIAL")) m_nTintRemovalType = 3;
}

// Here 0 is both the default and HIGH_CONTRAST, so an unknown keyword in a new preset acts like
// HIGH_CONTRAST. The two setters below work the same way with their first keyword.
void FOLMac_PCConfigObj::setContrastType(const QString& k)
{
    if (k == QLatin1String("HIGH_CONTRAST")) m_nContrastType = 0;
    else if (k == QLatin1String("HIGH_DEFINITION")) m_nContrastType = 1;
}

void FOLMac_PCConfigObj::setAggressiveType(const QString& k)
{
    if (k == QLatin1String("AGGRESSIVENESS_A")) m_nAggressiveType = 0;
    else if (k == QLatin1String("AGGRESSIVENESS_B")) m_nAggressiveType = 1;
    else if (k == QLatin1String("AGGRESSIVENESS_C")) m_nAggressiveType = 2;
}

void FOLMac_PCConfigObj::setFOLCMode(const QString& k)
{
    if (k == QLatin1String("DCF_STANDARD")) m_nFOLCMode = 0;
    else if (k == QLatin1String("DCF_VIVID")) m_nFOLCMode = 1;
}

std::vector<std::unique_ptr<FOLMac_PCConfigObj>> FOLMac_PCConfigObj::readConfigFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readConfigText(file.readAll());
}

std::vector<std::unique_ptr<FOLMac_PCConfigObj>> FOLMac_PCConfigObj::readConfigText(const QByteArray& text)
{
    std::vector<std::unique_ptr<FOLMac_PCConfigObj>> presets;
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127)
            return presets; // not ASCII: no presets
    QList<QByteArray> lines = text.split('\n');
    // Trimming also removes the carriage return of Windows line ends, which would otherwise defeat
    // the exact comparisons of flags and keywords.
    for (QByteArray& line : lines)
        line = line.trimmed();
    // Lines past the end read as empty, so a block cut short still yields a preset, with its
    // missing fields at false, 0 or their defaults.
    auto line = [&](qsizetype i) { return i < lines.size() ? lines[i] : QByteArray(); };
    const int count = intOf(line(2));
    // A count can never claim more blocks than the file holds lines for.
    qsizetype remaining = std::max<qsizetype>(0, lines.size() - 3);
    // A final newline makes split add an empty last element, which is no line of a block.
    if (remaining > 0 && lines.back().isEmpty())
        --remaining;
    // Rounds up so that a partial last block counts. With 30 lines left and a count of 5, (30 +
    // 20) / 21 gives 2 blocks; a negative count gives none.
    const int blocks = static_cast<int>(std::min<qsizetype>(std::max(0, count), (remaining + 20) / 21));
    qsizetype at = 3;
    for (int n = 0; n < blocks; ++n) {
        // This line and the 20 read below make up the 21 of a block. A setter added or removed
        // here shifts every later field and block, so the 21 and 20 in the block count must change
        // with it.
        ++at; // the block's first line
        auto p = std::make_unique<FOLMac_PCConfigObj>();
        p->setConfigName(QString::fromLatin1(line(at++)));
        p->setTintRemoval(flagOf(line(at++)));
        p->setTintRemovalType(QString::fromLatin1(line(at++)));
        p->setNoiseManagement(flagOf(line(at++)));
        p->setColorVibrancy(flagOf(line(at++)));
        p->setColorVibrancyLevel(intOf(line(at++)));
        p->setRecommendedStrength(intOf(line(at++)));
        p->setContrastType(QString::fromLatin1(line(at++)));
        p->setContrastAlgo(flagOf(line(at++)));
        p->setContrastLevel(intOf(line(at++)));
        p->setSharpness(flagOf(line(at++)));
        p->setImageRatio(floatOf(line(at++)));
        p->setASS(flagOf(line(at++)));
        p->setAggressiveType(QString::fromLatin1(line(at++)));
        p->setMaxStrength(intOf(line(at++)));
        p->setSkinToneCorrection(flagOf(line(at++)));
        p->setSkinToneLevel(floatOf(line(at++)));
        p->setLightdiffusion(flagOf(line(at++)));
        p->setDCF(flagOf(line(at++)));
        p->setFOLCMode(QString::fromLatin1(line(at++)));
        presets.push_back(std::move(p));
    }
    return presets;
}

namespace FOLMac_PerfectlyClearCall {

bool PerfectlyClearFuctionCall(const FOLMac_PCConfigObj& preset, BitmapImageRep& bitmap)
{
    // The pointers set below need 8-bit samples and at least three of them per pixel.
    if (bitmap.isEmpty() || bitmap.bitsPerSample() != 8 || bitmap.samplesPerPixel() < 3)
        return false;
    PerfectlyClearImageTransfer record;
    record.width = bitmap.pixelsWide();
    record.height = bitmap.pixelsHigh();
    record.bytesPerPixel = bitmap.bitsPerPixel() / 8;
    // The bitmap's own row length, so padded rows are stepped correctly.
    record.rowBytes = bitmap.bytesPerRow();
    // Each pointer starts at its own colour byte of the first pixel, in the order red, green,
    // blue.
    record.red = bitmap.bitmapData();
    record.green = bitmap.bitmapData() + 1;
    record.blue = bitmap.bitmapData() + 2;
    // The kit takes the strength by pointer, so it gets a local copy and the const preset stays as
    // it was.
    int strength = preset.getRecommendedStrength();
    // Arguments go by position, and the flags convert silently to int, so two swapped ones would
    // still compile. Check any change against the declaration.
    PerfectlyClearComprehensive(&record, preset.getTintRemoval(), preset.getTintRemovalType(), 0, 0,
                                preset.getColorvibrancy(), preset.getColorVibrancyLevel(), &strength,
                                preset.getContrastAlgo(), preset.getContrastType(), preset.getContrastLevel(), 0, 0,
                                preset.getSharpness(), preset.getImageRatio(), preset.getASS(),
                                preset.getAggressiveType(), preset.getMaxStrength(), preset.getSkinToneCorrection(),
                                preset.getSkinToneLevel(), preset.getLightdiffusion(), preset.getDCF(),
                                preset.getFOLCMode());
    return true;
}

} // namespace FOLMac_PerfectlyClearCall
