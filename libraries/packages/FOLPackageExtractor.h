#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Extracts one content package into the library folders of an application folder. The
// whole package is first unpacked into a staging folder beside the libraries; only when
// every entry was read, checked and unpacked are its folders made and its files moved
// into place, so a damaged package writes nothing. Entries are inflated straight into
// their staged files, each and all of them bounded (Limits) and by the disk's free space.
class FOLPackageExtractor {
public:
    // Library folders and kinds per entry type.
    // Templates go into the template windows' folder (FOLTemplateFolders), under this title.
    static constexpr const char* kTemplatesTitle = "LUMIO Vistara";
    static constexpr const char* kImportFolder = "ImportTemplate";
    static constexpr const char* kTempPackageFolder = "TempPackage";
    static constexpr const char* kPreviewFile = "KSVPackage.jpg";
    // The kind folder of types 16 to 20 ("Borders" …) and 21, 80 ("Templates"); null for
    // any other type.
    static const char* kindFolder(int type);
    // The library kind whose category a type adds (8 borders, 4 clip-art, 2 backgrounds,
    // 7 masks, 6 textures); 0 for none.
    static int libraryKind(int type);

    struct Category {
        int kind = 0;
        QString folder;
        QString name;
        bool operator==(const Category&) const = default;
    };

    struct Result {
        QString refusal;                  // the package is damaged: nothing was written
        QStringList failures;             // folders or files that could not be put in place
        QStringList written;              // files put in place
        std::vector<Category> categories; // one per volume and kind, for the galleries
        bool refused() const { return !refusal.isEmpty(); }
        bool complete() const { return !refused() && failures.isEmpty(); }
    };

    // What a package may unpack to. Real packages hold pictures and short template files,
    // which deflate shrinks little; anything far beyond is refused before it is written.
    struct Limits {
        qint64 entryBytes = qint64(512) << 20;   // one file
        qint64 packageBytes = qint64(2) << 30;   // all files of a package
        qint64 ratio = 100;                      // all files, per byte of the package file
        qint64 ratioFloor = qint64(64) << 20;    // … though a small package may always take this
        qint64 reserveBytes = qint64(64) << 20;  // left free on the disk
    };

    explicit FOLPackageExtractor(QString applicationFolder) : m_appFolder(std::move(applicationFolder)) {}

    // Files the open album uses are never replaced.
    void setFileInUse(std::function<bool(const QString&)> inUse) { m_inUse = std::move(inUse); }
    void setLimits(const Limits& limits) { m_limits = limits; }
    // Free bytes of the disk holding a folder; QStorageInfo unless set.
    void setFreeSpaceSource(std::function<qint64(const QString&)> freeSpace) { m_freeSpace = std::move(freeSpace); }

    Result extract(const QString& packagePath) const;

private:
    QString m_appFolder;
    std::function<bool(const QString&)> m_inUse;
    std::function<qint64(const QString&)> m_freeSpace;
    Limits m_limits;
};
