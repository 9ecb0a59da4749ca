#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

// One entry record of a package. ReadFileData and WriteFileData move the stored
// (scrambled) header fields; unscramble() turns them into the entry's own values.
class CFileData {
public:
    static constexpr int kNameUnits = 260;

    CFileData() = default;
    explicit CFileData(unsigned long dataSize) : pData(dataSize) {}

    uint8_t nType = 0;
    uint8_t nNameLen = 0;
    uint32_t nDataLen = 0;
    uint32_t nUnpackedSize = 0;
    unsigned short wszName[kNameUnits] = {};
    QString m_strName;                 // the entry's file name, after unscramble()
    std::vector<unsigned char> pData;  // the data field, as wide as the stored length

    // Reads one record at the device's position, refusing fields that run past its end.
    bool ReadFileData(QIODevice& file, QString* error);
    bool WriteFileData(QIODevice& file) const;

    // Unscrambles the header with the package key and checks the name: its last part
    // ("\" or "/" separated) is the file name and must be a plain, safe file name.
    bool unscramble(const unsigned short* key, QString* error);
    // Inflates the zlib stream into at most nUnpackedSize bytes.
    bool inflate(QByteArray& out, QString* error) const;
    // The same, written to out piece by piece as it inflates; an entry declaring more than
    // limit bytes is refused before anything is written.
    bool inflate(QIODevice& out, qint64 limit, QString* error) const;

    // A single, safe file or folder name: not empty, ".", "..", no separator, no control
    // character.
    static bool isSafeName(const QString& name);

private:
    bool m_nameTerminated = false;
};
