#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>

class QIODevice;

// The layout of a content package, found from the end of the file.
namespace PackageFormat {
constexpr int kTrailerSize = 19;          // position P (8), version tag (11)
constexpr int kTagSize = 11;
constexpr char kTag69[kTagSize + 1] = "TAL_PRJ_69"; // ten characters and the NUL compared
constexpr char kTag70[kTagSize + 1] = "TAL_PRJ_70";
constexpr int kPositionBlockSize = 25;    // preview, description, 9 bytes unread
constexpr int kPreviewSkip = 5;           // bytes between the preview and the key length
constexpr int kMaxKeyUnits = 36;
constexpr int kDescriptionFields = 13;
constexpr int kShortTextSize = 12;
constexpr int kTextSize = 260;            // bytes of each UTF-16 text field
constexpr int kTextUnits = kTextSize / 2;
constexpr int kTaggedHeader = 5;          // tag (1), length (4)
constexpr int kMinEntryRecord = 10;       // type, name length, data length, unpacked size

// Entry types and what they fill.
constexpr int kTypeBorder = 16;
constexpr int kTypeBrush = 17;
constexpr int kTypeBackground = 18;
constexpr int kTypeMask = 19;
constexpr int kTypeTexture = 20;
constexpr int kTypeTemplateFolder = 21;
constexpr int kTypeTemplate = 80;
} // namespace PackageFormat

// Reads a package's positions, key, description and preview. Every length and position is
// checked against the file's size before it is used; a damaged file is refused with
// error() saying why.
class exePackage {
public:
    qint64 m_imagePos = 0;
    qint64 m_infoPos = 0;
    qint64 m_entriesPos = 0;
    unsigned short m_key[PackageFormat::kMaxKeyUnits + 1] = {};

    int nBorders = 0;
    int nBrushes = 0;
    int nBackgrounds = 0;
    int nMasks = 0;
    int nTextures = 0;
    char szShortText[PackageFormat::kShortTextSize] = {};
    int nEntries = 0;
    unsigned short wszSpaceNeeded[PackageFormat::kTextUnits + 1] = {};
    unsigned short wszText2[PackageFormat::kTextUnits + 1] = {};
    unsigned short wszVolume[PackageFormat::kTextUnits + 1] = {};
    unsigned short wszCategory[PackageFormat::kTextUnits + 1] = {};
    unsigned short wszDimension[PackageFormat::kTextUnits + 1] = {};
    int nDPI = 0;
    unsigned len = 0;

    // True when the file ends in one of the two version tags with its NUL.
    static bool hasPackageTag(const QString& path);
    static bool hasPackageTag(QIODevice& file);

    bool readPackagePositions(const char* path);
    bool readPackagePositions(QIODevice& file);
    bool readPackageInfo(const char* path);
    bool readPackageInfo(QIODevice& file);
    // Writes the preview image to outPath; false with error() when the package is damaged
    // or the file cannot be written.
    bool extractImageFile(const char* path, const char* outPath);
    // The preview image bytes (positions read first).
    bool readImage(QIODevice& file, QByteArray& image);

    // One tagged field: numbers keep the value's first 4 bytes (fewer bytes are zero
    // extended), a buffer keeps at most capacity bytes; the rest is passed over.
    bool read(QIODevice& file, int& value);
    bool read(QIODevice& file, unsigned long& value);
    bool read(QIODevice& file, char* buffer, std::size_t capacity);

    static QString text(const unsigned short* units);
    QString spaceNeeded() const { return text(wszSpaceNeeded); }
    QString volume() const { return text(wszVolume); }
    QString category() const { return text(wszCategory); }
    QString dimension() const { return text(wszDimension); }

    const QString& error() const { return m_error; }

private:
    bool fail(const QString& why);
    bool readField(QIODevice& file, char* buffer, std::size_t capacity, std::size_t& kept);
    bool readText(QIODevice& file, unsigned short* units);
    bool withFile(const char* path, bool (exePackage::*step)(QIODevice&));

    QString m_error;
    QString m_path;
};
