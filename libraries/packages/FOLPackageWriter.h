#pragma once
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// Writes content packages in the layout exePackage reads: preview block, key, entry
// records, description, position block, trailer. Used by the tests, the fuzz seeds and
// the build-time tool that makes the demo lab's package.
class FOLPackageWriter {
public:
    struct Entry {
        int type = 0;
        QString name;        // as stored: may hold "\" or "/" separated parts
        QByteArray content;  // the file; compressed by the writer
    };

    // Where the parts landed, for tests that damage a package on purpose.
    struct Layout {
        qint64 imagePos = 0;
        qint64 keyLengthPos = 0;
        qint64 entriesPos = 0;
        qint64 infoPos = 0;
        qint64 positionBlockPos = 0;
        std::vector<qint64> entryPos;   // each record's start
        std::vector<qint64> fieldPos;   // each description field's start
    };

    FOLPackageWriter();

    // Description fields 1..13, set typed or raw (a raw value may be any length).
    void setNumber(int field, int value);
    void setText(int field, const QString& text);   // UTF-16 with its NUL
    void setRaw(int field, const QByteArray& value);
    void setCounts(int borders, int brushes, int backgrounds, int masks, int textures);
    void setSpaceNeeded(const QString& text) { setText(8, text); }
    void setVolume(const QString& volume) { setText(10, volume); }
    void setCategory(const QString& category) { setText(11, category); }
    void setDimension(const QString& dimension) { setText(12, dimension); }
    void setDPI(int dpi) { setNumber(13, dpi); }

    void setVersion(int version) { m_version = version; }   // 69 or 70
    void setPreview(const QByteArray& image) { m_preview = image; }
    // keyBytes: the key length byte; by default twice the key's length. An odd value
    // writes keyBytes / 2 units.
    void setKey(const QString& key, int keyBytes = -1);
    void addEntry(int type, const QString& name, const QByteArray& content);
    // The entry count of field 7 follows the entries unless set here.
    void setEntryCount(int count) { m_entryCount = count; }

    QByteArray build(Layout* layout = nullptr) const;
    bool write(const QString& path, QString* error) const;

private:
    std::array<QByteArray, 13> m_fields;
    int m_version = 70;
    QByteArray m_preview;
    QString m_key;
    int m_keyBytes = -1;
    std::optional<int> m_entryCount;
    std::vector<Entry> m_entries;
};
