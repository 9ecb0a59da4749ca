/*
 * Keeps an ordered list of named folders, with lookup, insertion and removal, and turns it into
 * nested archive objects and back. Adding by name and path runs the validation first, which may
 * change the new entry's name; adding a ready-made entry or copying a list skips it. Entries are
 * shared pointers, so a lookup hands out the stored entry itself and a change made through it
 * shows in the list. Removal by name, path or index drops what the matching lookup finds. Writing
 * and reading must keep the same field order.
 */
#include "CCategoryInfo.h"

#include "FOLSettingsCoding.h"

#include <QFileInfo>

#include <algorithm>

using namespace FOLSettingsCoding;

namespace {
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
} // namespace

void CCategoryInfo::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    put(coder, m_szName);
    put(coder, m_szPath);
    put(coder, m_szFilter);
    coder.endObject();
}

bool CCategoryInfo::initWithCoder(FOLArchiveReader& coder)
{
    if (!enter(coder))
        return false;
    CCategoryInfo read;
    const bool ok = take(coder, read.m_szName) && take(coder, read.m_szPath) && take(coder, read.m_szFilter);
    // endObject stands first in the test so that it runs even after a field failed; the members
    // are replaced only when both went well.
    if (!coder.endObject() || !ok)
        return false;
    *this = std::move(read);
    return true;
}

bool CCategoryInfoGrp::isValidPath(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool CCategoryInfoGrp::isDuplicateCatInfo(const CCategoryInfo& info, bool isSelf, bool slideShow) const
{
    if (slideShow)
        return false;
    return std::any_of(m_CategoryInfoList.begin(), m_CategoryInfoList.end(), [&](const auto& entry) {
        // The category itself is recognised by its address, so an equal copy of an entry counts as
        // another entry.
        return (isSelf || entry.get() != &info) && sameName(entry->m_szName, info.m_szName);
    });
}

// With "Pics" at /a and "pics_1" at /b listed, a new "Pics" at /c tries "Pics_1", meets the second
// entry and ends as "Pics_2" with false. A new "Pics" at /b also becomes "Pics_1", but there the
// folder matches, so the answer is true and info keeps the changed name.
bool CCategoryInfoGrp::allowDuplicateCatName(CCategoryInfo& info, bool isSelf) const
{
    int n = 1;
    for (const auto& entry : m_CategoryInfoList) {
        if ((!isSelf && entry.get() == &info) || !sameName(entry->m_szName, info.m_szName))
            continue;
        if (entry->m_szPath == info.m_szPath)
            return true;
        // Only the suffix added here changes: "My_Pics" becomes "My_Pics_1", then "My_Pics_2".
        const QString base = info.m_szName;
        info.m_szName = base + QLatin1Char('_') + QString::number(n);
        for (bool restart = true; restart;) {
            restart = false;
            for (const auto& other : m_CategoryInfoList) {
                if (!sameName(other->m_szName, info.m_szName))
                    continue;
                if (other->m_szPath == info.m_szPath)
                    return true;
                // The next name may match an entry already passed, so the scan starts over; a name
                // is settled only after a full pass without a match.
                ++n;
                info.m_szName = base + QLatin1Char('_') + QString::number(n);
                restart = true;
                break;
            }
        }
    }
    return false;
}

int CCategoryInfoGrp::isValidCategory(CCategoryInfo& info, bool allowDuplicate) const
{
    if (!allowDuplicate && isDuplicateCatInfo(info, true, false))
        return kDuplicate;
    // This may rename info, and the new name stays even if the folder then proves missing.
    if (allowDuplicate && allowDuplicateCatName(info, true))
        return kDuplicate;
    return isValidPath(info.m_szPath) ? kValid : kFolderMissing;
}

void CCategoryInfoGrp::insertCatInfo(std::shared_ptr<CCategoryInfo> info)
{
    // Null is dropped here because the loops over the list dereference entries untested.
    if (info)
        m_CategoryInfoList.push_back(std::move(info));
}

int CCategoryInfoGrp::insertCatInfo(const QString& name, const QString& path, const QString& filter,
                                    bool allowDuplicate, bool slideShow)
{
    auto info = std::make_shared<CCategoryInfo>(name, path, filter);
    const int result = isValidCategory(*info, allowDuplicate);
    // With both flags set the entry is stored whatever the result, so a result other than kValid
    // does not mean that nothing was added.
    if (result == kValid || (allowDuplicate && slideShow))
        insertCatInfo(std::move(info));
    return result;
}

void CCategoryInfoGrp::copyCatInfo(const std::vector<std::shared_ptr<CCategoryInfo>>& list, bool append)
{
    if (!append)
        m_CategoryInfoList.clear();
    // The pointers are copied, not the categories: both lists then share the same entries.
    for (const auto& info : list)
        insertCatInfo(info);
}

std::shared_ptr<CCategoryInfo> CCategoryInfoGrp::getCatInfoFromIdx(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_CategoryInfoList[static_cast<size_t>(index)];
}

std::shared_ptr<CCategoryInfo> CCategoryInfoGrp::getCatInfoFromPath(const QString& path) const
{
    for (const auto& entry : m_CategoryInfoList)
        if (entry->m_szPath == path)
            return entry;
    return nullptr;
}

std::shared_ptr<CCategoryInfo> CCategoryInfoGrp::getCatInfoFromName(const QString& name) const
{
    for (const auto& entry : m_CategoryInfoList)
        if (sameName(entry->m_szName, name))
            return entry;
    return nullptr;
}

void CCategoryInfoGrp::removeIf(const std::shared_ptr<CCategoryInfo>& found)
{
    // Compares pointers, so another entry with the same name or path stays.
    if (found)
        std::erase(m_CategoryInfoList, found);
}

void CCategoryInfoGrp::delCatInfoFromName(const QString& name) { removeIf(getCatInfoFromName(name)); }
void CCategoryInfoGrp::delCatInfoFromPath(const QString& path) { removeIf(getCatInfoFromPath(path)); }
void CCategoryInfoGrp::delCatInfoFromIdx(int index) { removeIf(getCatInfoFromIdx(index)); }

void CCategoryInfoGrp::validateCategory()
{
    std::erase_if(m_CategoryInfoList, [](const auto& entry) { return entry->m_szPath.isEmpty(); });
}

void CCategoryInfoGrp::encodeWithCoder(FOLArchiveWriter& coder) const
{
    coder.beginObject();
    coder.encodeInt32(m_nReserved);
    // Nil keeps "no file" distinct from an empty file name.
    if (m_szLastSelFile)
        put(coder, *m_szLastSelFile);
    else
        coder.encodeNil();
    coder.encodeInt32(m_nLastSelIdx);
    // No count is written; the reader takes categories until this nested object ends.
    coder.beginObject();
    for (const auto& entry : m_CategoryInfoList)
        entry->encodeWithCoder(coder);
    coder.endObject();
    coder.endObject();
}

bool CCategoryInfoGrp::initWithCoder(FOLArchiveReader& coder)
{
    if (!enter(coder))
        return false;
    CCategoryInfoGrp read;
    int32_t reserved = 0, lastIdx = 0;
    // The list is entered last, so its own endObject below is due only when this whole chain
    // succeeded.
    bool ok = take(coder, reserved) && take(coder, read.m_szLastSelFile) && take(coder, lastIdx) && enter(coder);
    if (ok) {
        while (ok && !coder.atEnd()) {
            auto info = std::make_shared<CCategoryInfo>();
            // One unreadable category ends the loop and fails the whole group; no partial list is
            // kept.
            ok = info->initWithCoder(coder);
            if (ok)
                read.m_CategoryInfoList.push_back(std::move(info));
        }
        ok = coder.endObject() && ok;
    }
    if (!coder.endObject() || !ok)
        return false;
    read.m_nReserved = reserved;
    read.m_nLastSelIdx = lastIdx;
    *this = std::move(read);
    return true;
}
