#pragma once
#include <QString>

#include <memory>
#include <vector>

class FOLArchiveWriter;
class FOLArchiveReader;

// A named page size (pixels, DPI, presentation unit, margins) offered for albums of a
// user-defined size; its description is its identity, compared ignoring case.
class CAlbumPgInfo {
public:
    CAlbumPgInfo() = default;
    CAlbumPgInfo(const QString& description, long width, long height, int dpi, int units, long topMargin,
                 long leftMargin);

    void setDescription(const QString& description) { m_szDescription = description; }

    QString m_szDescription = QStringLiteral("");
    long m_nWidth = 0;
    long m_nHeight = 0;
    int m_nDpi = 0;
    int m_nUnits = 0;
    long m_nTopMargin = 0;
    long m_nLeftMargin = 0;

    // One nested object: description, width, height, DPI, unit, top and left margin.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    // False (and this preset unchanged) on a damaged object.
    bool initWithCoder(FOLArchiveReader& coder);
    bool operator==(const CAlbumPgInfo&) const = default;
};

// A preset and its position, as getPgInfoAndIdxfromDesc answers; {null, 0} when none.
struct pginfo_lst_idx {
    std::shared_ptr<CAlbumPgInfo> pgInfo;
    int index = 0;
};

// The list of page-size presets kept with the application settings. Every search walks
// from the front and stops at the first description equal ignoring case.
class CAlbumPgInfoGrp {
public:
    void insertPgInfo(std::shared_ptr<CAlbumPgInfo> info);
    void copyPgInfo(const std::vector<std::shared_ptr<CAlbumPgInfo>>& list, bool append);
    int count() const { return static_cast<int>(m_lstAlbumPgInfo.size()); }
    // Null when the index is outside the list.
    std::shared_ptr<CAlbumPgInfo> getPgInfoFromIdx(int index) const;
    std::shared_ptr<CAlbumPgInfo> getPgInfoFromDesc(const QString& description) const;
    pginfo_lst_idx getPgInfoAndIdxfromDesc(const QString& description) const;
    void delPgInfoFromDesc(const QString& description);
    bool isDuplicatePgInfo(const QString& description) const;
    // Another preset than the one at index (-1: none excluded) has the description.
    bool isDuplicatePgInfo(const QString& description, int index) const;
    const std::vector<std::shared_ptr<CAlbumPgInfo>>& list() const { return m_lstAlbumPgInfo; }

    // One nested object: the reserved value, then the presets in order.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    bool initWithCoder(FOLArchiveReader& coder);

private:
    int indexOf(const QString& description, int skip) const;

    std::vector<std::shared_ptr<CAlbumPgInfo>> m_lstAlbumPgInfo;
    int m_nReserved = 0;
};
