#pragma once
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class FOLArchiveWriter;
class FOLArchiveReader;

// One library category: a named folder whose files a gallery lists, with the file-type
// filter chosen for it.
class CCategoryInfo {
public:
    CCategoryInfo() = default;
    CCategoryInfo(const QString& name, const QString& path, const QString& filter)
        : m_szName(name), m_szPath(path), m_szFilter(filter)
    {
    }

    QString m_szName = QStringLiteral("");
    QString m_szPath = QStringLiteral("");
    QString m_szFilter = QStringLiteral("");

    // One nested object: name, folder path, filter.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    // False (this category unchanged) when the object is not a category.
    bool initWithCoder(FOLArchiveReader& coder);
    bool operator==(const CCategoryInfo&) const = default;
};

// The categories of one library kind, in the order the category list shows them.
// Names compare ignoring case (the user typed them); folder paths compare exactly, as
// paths do on this system.
class CCategoryInfoGrp {
public:
    // Results of isValidCategory.
    static constexpr int kValid = 0;
    static constexpr int kDuplicate = 1;
    static constexpr int kFolderMissing = 2;

    // The path exists and is a folder.
    static bool isValidPath(const QString& path);

    // Another entry (or, with isSelf, any entry including the category itself) has the
    // category's name; always false for slide-show lists, whose names may repeat.
    bool isDuplicateCatInfo(const CCategoryInfo& info, bool isSelf, bool slideShow) const;
    // Gives a same-named category of another folder a free "_n" name; true when a
    // category of the same name already holds the same folder (a real duplicate).
    bool allowDuplicateCatName(CCategoryInfo& info, bool isSelf) const;
    int isValidCategory(CCategoryInfo& info, bool allowDuplicate) const;

    void insertCatInfo(std::shared_ptr<CCategoryInfo> info);
    // Validates and appends (always appends with both flags set); answers the validation.
    int insertCatInfo(const QString& name, const QString& path, const QString& filter, bool allowDuplicate,
                      bool slideShow);
    void copyCatInfo(const std::vector<std::shared_ptr<CCategoryInfo>>& list, bool append);

    int count() const { return static_cast<int>(m_CategoryInfoList.size()); }
    const std::vector<std::shared_ptr<CCategoryInfo>>& list() const { return m_CategoryInfoList; }
    std::shared_ptr<CCategoryInfo> getCatInfoFromIdx(int index) const;
    std::shared_ptr<CCategoryInfo> getCatInfoFromPath(const QString& path) const;
    std::shared_ptr<CCategoryInfo> getCatInfoFromName(const QString& name) const;
    void delCatInfoFromName(const QString& name);
    void delCatInfoFromPath(const QString& path);
    void delCatInfoFromIdx(int index);

    int getLastSelIdx() const { return m_nLastSelIdx; }
    void setLastSelIdx(int index) { m_nLastSelIdx = index; }
    const std::optional<QString>& getLastSelFile() const { return m_szLastSelFile; }
    void setLastSelFile(const std::optional<QString>& file) { m_szLastSelFile = file; }

    // Drops the categories that can never be a folder (an empty path). A category whose
    // folder is missing stays: its disk may only be unplugged, and the gallery shows it
    // as unavailable (isValidPath) until the folder is back.
    void validateCategory();

    // One nested object: the reserved value, the last file (nil when none), the last
    // index, and the categories as one nested list.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    // False (this group unchanged) when the object is not a category group.
    bool initWithCoder(FOLArchiveReader& coder);

private:
    void removeIf(const std::shared_ptr<CCategoryInfo>& found);

    int m_nLastSelIdx = 0;
    std::optional<QString> m_szLastSelFile;
    std::vector<std::shared_ptr<CCategoryInfo>> m_CategoryInfoList;
    int m_nReserved = 0;
};
