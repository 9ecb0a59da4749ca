/*
 * Writes page-size presets to an archive, reads them back and searches the list that holds them.
 * The list encodes its presets as nested objects, so writer and reader must keep the same field
 * order. Lookups by description share one search that answers a position or -1, which the callers
 * turn into a preset, a removal or a yes/no. Both readers decode into locals and assign at the
 * end, so a failed read leaves the old contents in place.
 */
#include "CAlbumPgInfo.h"

#include "FOLArchiver.h"

CAlbumPgInfo::CAlbumPgInfo(const QString& description, long width, long height, int dpi, int units,
                           long topMargin, long leftMargin)
    : m_szDescription(description), m_nWidth(width), m_nHeight(height), m_nDpi(dpi), m_nUnits(units),
      m_nTopMargin(topMargin), m_nLeftMargin(leftMargin)
{
}

void CAlbumPgInfo::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    coder.encodeString(m_szDescription.toStdString());
    // The width of long differs between platforms, so sizes and margins are written as 64-bit
    // values.
    coder.encodeInt64(m_nWidth);
    coder.encodeInt64(m_nHeight);
    coder.encodeInt32(m_nDpi);
    coder.encodeInt32(m_nUnits);
    coder.encodeInt64(m_nTopMargin);
    coder.encodeInt64(m_nLeftMargin);
    coder.endObject();
}

bool CAlbumPgInfo::initWithCoder(FOLArchiveReader& coder)
{
    if (!coder.beginObject())
        return false;
    std::string description;
    int64_t width = 0, height = 0, top = 0, left = 0;
    int32_t dpi = 0, units = 0;
    // The chain stops at the first field that fails, and the fields after it keep their zeros.
    const bool ok = coder.decodeString(description) && coder.decodeInt64(width) && coder.decodeInt64(height)
        && coder.decodeInt32(dpi) && coder.decodeInt32(units) && coder.decodeInt64(top) && coder.decodeInt64(left);
    // endObject stands first so that it is called even after a failed field; with the operands
    // swapped, the object would stay open.
    if (!coder.endObject() || !ok)
        return false;
    *this = CAlbumPgInfo(QString::fromStdString(description), static_cast<long>(width), static_cast<long>(height),
                         dpi, units, static_cast<long>(top), static_cast<long>(left));
    return true;
}

void CAlbumPgInfoGrp::insertPgInfo(std::shared_ptr<CAlbumPgInfo> info)
{
    // Null is dropped here because indexOf and encodeWithCoder dereference the entries unchecked.
    if (info)
        m_lstAlbumPgInfo.push_back(std::move(info));
}

// Copies the pointers, not the presets: a later change to a preset shows in both lists.
void CAlbumPgInfoGrp::copyPgInfo(const std::vector<std::shared_ptr<CAlbumPgInfo>>& list, bool append)
{
    if (!append)
        m_lstAlbumPgInfo.clear();
    for (const auto& info : list)
        insertPgInfo(info);
}

std::shared_ptr<CAlbumPgInfo> CAlbumPgInfoGrp::getPgInfoFromIdx(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_lstAlbumPgInfo[static_cast<size_t>(index)];
}

// With presets "A4" and "a4", searching "A4" gives 0 when skip is -1 and 1 when skip is 0.
int CAlbumPgInfoGrp::indexOf(const QString& description, int skip) const
{
    for (int i = 0; i < count(); ++i) {
        if (i != skip && m_lstAlbumPgInfo[static_cast<size_t>(i)]->m_szDescription.compare(description, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::shared_ptr<CAlbumPgInfo> CAlbumPgInfoGrp::getPgInfoFromDesc(const QString& description) const
{
    // A miss passes -1 on, which getPgInfoFromIdx answers with null.
    return getPgInfoFromIdx(indexOf(description, -1));
}

pginfo_lst_idx CAlbumPgInfoGrp::getPgInfoAndIdxfromDesc(const QString& description) const
{
    const int index = indexOf(description, -1);
    // The empty result carries index 0, also a real position, so callers have to test pgInfo.
    if (index < 0)
        return {};
    return {m_lstAlbumPgInfo[static_cast<size_t>(index)], index};
}

// Removes the first match; later presets move down by one, so positions kept by callers no longer
// fit.
void CAlbumPgInfoGrp::delPgInfoFromDesc(const QString& description)
{
    const int index = indexOf(description, -1);
    if (index >= 0)
        m_lstAlbumPgInfo.erase(m_lstAlbumPgInfo.begin() + index);
}

bool CAlbumPgInfoGrp::isDuplicatePgInfo(const QString& description) const
{
    return indexOf(description, -1) >= 0;
}

bool CAlbumPgInfoGrp::isDuplicatePgInfo(const QString& description, int index) const
{
    return indexOf(description, index) >= 0;
}

void CAlbumPgInfoGrp::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    coder.encodeInt32(m_nReserved);
    // No count is written: the inner object marks where the presets end, and the reader loops
    // until atEnd.
    coder.beginObject();
    for (const auto& info : m_lstAlbumPgInfo)
        info->encodeWithCoder(coder);
    coder.endObject();
    coder.endObject();
}

bool CAlbumPgInfoGrp::initWithCoder(FOLArchiveReader& coder)
{
    if (!coder.beginObject())
        return false;
    int32_t reserved = 0;
    std::vector<std::shared_ptr<CAlbumPgInfo>> presets;
    bool ok = coder.decodeInt32(reserved) && coder.beginObject();
    if (ok) {
        while (ok && !coder.atEnd()) {
            auto info = std::make_shared<CAlbumPgInfo>();
            ok = info->initWithCoder(coder);
            if (ok)
                presets.push_back(std::move(info));
        }
        ok = coder.endObject() && ok;
    }
    if (!coder.endObject() || !ok)
        return false;
    m_nReserved = reserved;
    m_lstAlbumPgInfo = std::move(presets);
    return true;
}
