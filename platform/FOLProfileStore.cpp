#include "FOLProfileStore.h"

#include "FOLFileStamp.h"

#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>
#include <mutex>
#include <system_error>

namespace {

// A write reads the sections, changes them and stores them back; two of those at once
// would lose one, whichever store object and thread they come from.
std::mutex& storeLock()
{
    static std::mutex lock;
    return lock;
}

// Keeps "/", "\", spaces and every other special character of a name out of the
// settings' key syntax. Percent-encoding never yields a lone "%", so it stands for the
// empty name, which the key syntax would otherwise drop.
QString encodedName(const std::string& name)
{
    if (name.empty())
        return QStringLiteral("%");
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(name)));
}

// Entry names share the section dictionary with the section's own "_name", so that one
// entry name is spelt differently in the file; the others are as encodedName gives them.
QString encodedEntry(const std::string& name)
{
    if (name == "_name")
        return QStringLiteral("%5Fname");
    return encodedName(name);
}

// A value a hand-edited file spelt with commas comes back as a list.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// The whole profile file as it was last read, shared by every store of the process: the
// drawing path asks the profile for values on every bitmap it builds, and the file is
// read again only when it changed on disk. Guarded by storeLock.
struct ProfileSnapshot {
    bool filled = false;
    std::optional<FOLFileStamp> stamp;  // none: there was no file
    QHash<QString, QVariant> values;

    QVariant value(const QString& key) const { return values.value(key); }
    // The numbered children of a group, as QSettings::childGroups would list them.
    QStringList childGroups(const QString& group) const
    {
        QStringList children;
        const QString prefix = group + u'/';
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (!it.key().startsWith(prefix))
                continue;
            const qsizetype slash = it.key().indexOf(u'/', prefix.size());
            if (slash > 0)
                children.append(it.key().mid(prefix.size(), slash - prefix.size()));
        }
        return children;
    }
};

std::uint64_t g_fileReads = 0;

std::map<std::string, ProfileSnapshot>& snapshots()
{
    static std::map<std::string, ProfileSnapshot> all;
    return all;
}

void takeSnapshot(ProfileSnapshot& snapshot, const QSettings& settings, std::optional<FOLFileStamp> stamp)
{
    snapshot.values.clear();
    for (const QString& key : settings.allKeys())
        snapshot.values.insert(key, settings.value(key));
    snapshot.stamp = stamp;
    snapshot.filled = true;
}

// The snapshot of the file, read again when its stamp changed. The caller holds storeLock.
const ProfileSnapshot& currentSnapshot(const std::filesystem::path& file)
{
    ProfileSnapshot& snapshot = snapshots()[file.string()];
    const std::optional<FOLFileStamp> stamp = FOLFileStamp::of(file);
    if (snapshot.filled && snapshot.stamp == stamp)
        return snapshot;
    if (!stamp) {
        // No file yet; reading creates nothing.
        snapshot.values.clear();
        snapshot.stamp.reset();
        snapshot.filled = true;
        return snapshot;
    }
    ++g_fileReads;
    const QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    takeSnapshot(snapshot, settings, stamp);
    return snapshot;
}

// The array of section dictionaries under one profile key, laid out as the settings'
// arrays are: "<key>/size" and "<key>/<n>/<entry>" with n counted from 1. Source is the
// settings file itself (writes) or its snapshot (reads).
template <class Source>
class SectionArray {
public:
    SectionArray(Source& source, QString group)
        : m_source(source), m_group(std::move(group)), m_size(boundedSize())
    {
    }

    int size() const { return m_size; }

    QString key(int index, const QString& name) const
    {
        return m_group + u'/' + QString::number(index + 1) + u'/' + name;
    }

    bool isSection(int index, const QString& section) const
    {
        QString name = m_source.value(key(index, QStringLiteral("_name"))).toString();
        return name.compare(section, Qt::CaseInsensitive) == 0;
    }

    void append(const QString& section)
    {
        m_source.setValue(key(m_size, QStringLiteral("_name")), section);
        ++m_size;
        m_source.setValue(m_group + QStringLiteral("/size"), m_size);
    }

private:
    // A hand-edited size is believed only as far as numbered sections exist.
    int boundedSize() const
    {
        int declared = m_source.value(m_group + QStringLiteral("/size")).toInt();
        int present = 0;
        for (const QString& child : childGroups()) {
            bool ok = false;
            int n = child.toInt(&ok);
            if (ok)
                present = std::max(present, n);
        }
        return std::clamp(declared, 0, present);
    }

    QStringList childGroups() const
    {
        if constexpr (std::is_same_v<std::remove_const_t<Source>, QSettings>) {
            m_source.beginGroup(m_group);
            QStringList children = m_source.childGroups();
            m_source.endGroup();
            return children;
        } else {
            return m_source.childGroups(m_group);
        }
    }

    Source& m_source;
    QString m_group;
    int m_size;
};

} // namespace

std::filesystem::path FOLProfileStore::defaultFolder()
{
    auto config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(config.toStdString()) / "Folianto";
}

FOLProfileStore::FOLProfileStore(KeyFunction profileKey, std::filesystem::path folder)
    : m_profileKey(std::move(profileKey)), m_folder(std::move(folder))
{
}

std::filesystem::path FOLProfileStore::filePath() const
{
    return m_folder / (std::string(kApplicationId) + ".ini");
}

QString FOLProfileStore::settingsPath() const
{
    return QString::fromStdString(filePath().string());
}

// The key is formed anew on every call: the lab file may change while the program runs.
QString FOLProfileStore::profileGroup() const
{
    return encodedName(m_profileKey ? m_profileKey() : std::string());
}

QVariant FOLProfileStore::lastValue(const std::string& section, const std::string& entry) const
{
    QString group = profileGroup();
    std::lock_guard guard(storeLock());
    const ProfileSnapshot& snapshot = currentSnapshot(filePath());
    SectionArray sections(snapshot, group);
    QString sectionName = QString::fromStdString(section);
    QString entryName = encodedEntry(entry);
    QVariant result;
    for (int i = 0; i < sections.size(); ++i) {
        if (!sections.isSection(i, sectionName))
            continue;
        QVariant value = snapshot.value(sections.key(i, entryName));
        if (value.isValid())
            result = value;
    }
    return result;
}

// Writes the settings through; what was just written is what the next read would find,
// so the snapshot takes it without reading the file back. The caller holds storeLock.
bool FOLProfileStore::finishWrite(QSettings& settings) const
{
    settings.sync();
    const bool written = settings.status() == QSettings::NoError;
    ProfileSnapshot& snapshot = snapshots()[filePath().string()];
    if (written)
        takeSnapshot(snapshot, settings, FOLFileStamp::of(filePath()));
    else
        snapshot.filled = false;
    return written;
}

std::uint64_t FOLProfileStore::fileReadCount()
{
    std::lock_guard guard(storeLock());
    return g_fileReads;
}

int FOLProfileStore::getProfileInt(const std::string& section, const std::string& entry, int defaultVal) const
{
    QVariant value = lastValue(section, entry);
    if (!value.isValid())
        return defaultVal;
    bool ok = false;
    int number = textOf(value).toInt(&ok);
    return ok ? number : defaultVal;
}

std::string FOLProfileStore::getProfileString(const std::string& section, const std::string& entry,
                                              const std::string& defaultString) const
{
    QVariant value = lastValue(section, entry);
    return value.isValid() ? textOf(value).toStdString() : defaultString;
}

bool FOLProfileStore::writeProfileInt(const std::string& section, const std::string& entry, int value)
{
    return write(section, entry, QVariant(value));
}

bool FOLProfileStore::writeProfileString(const std::string& section, const std::string& entry,
                                         const std::string& value)
{
    return write(section, entry, QVariant(QString::fromStdString(value)));
}

// Sets the entry in every section of that name, or in a new section appended at the
// end, and writes the file through before answering.
bool FOLProfileStore::write(const std::string& section, const std::string& entry, const QVariant& value)
{
    QString group = profileGroup();
    std::lock_guard guard(storeLock());
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    SectionArray sections(settings, group);
    QString sectionName = QString::fromStdString(section);
    QString entryName = encodedEntry(entry);
    bool matched = false;
    for (int i = 0; i < sections.size(); ++i) {
        if (sections.isSection(i, sectionName)) {
            settings.setValue(sections.key(i, entryName), value);
            matched = true;
        }
    }
    if (!matched) {
        sections.append(sectionName);
        settings.setValue(sections.key(sections.size() - 1, entryName), value);
    }
    return finishWrite(settings);
}

const QVariant* FOLProfileStore::Section::find(const std::string& entry) const
{
    for (const auto& [name, value] : entries) {
        if (name == entry)
            return &value;
    }
    return nullptr;
}

namespace {
std::string decodedName(const QString& encoded)
{
    if (encoded == QLatin1String("%"))
        return {};
    return QUrl::fromPercentEncoding(encoded.toLatin1()).toStdString();
}
} // namespace

std::vector<FOLProfileStore::Section> FOLProfileStore::sections() const
{
    QString group = profileGroup();
    std::lock_guard guard(storeLock());
    const ProfileSnapshot& snapshot = currentSnapshot(filePath());
    SectionArray array(snapshot, group);
    std::vector<Section> result;
    for (int i = 0; i < array.size(); ++i) {
        Section section;
        section.name = snapshot.value(array.key(i, QStringLiteral("_name"))).toString().toStdString();
        const QString prefix = array.key(i, QString());
        QStringList keys;
        for (auto it = snapshot.values.begin(); it != snapshot.values.end(); ++it) {
            if (it.key().startsWith(prefix) && it.key().indexOf(u'/', prefix.size()) < 0 &&
                it.key() != prefix + QLatin1String("_name"))
                keys.append(it.key());
        }
        keys.sort();
        for (const QString& key : keys) {
            const QString encoded = key.mid(prefix.size());
            const std::string name = encoded == QLatin1String("%5Fname") ? std::string("_name") : decodedName(encoded);
            section.entries.emplace_back(name, QVariant(textOf(snapshot.value(key))));
        }
        result.push_back(std::move(section));
    }
    return result;
}

bool FOLProfileStore::writeSections(const std::vector<Section>& sections)
{
    QString group = profileGroup();
    std::lock_guard guard(storeLock());
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.remove(group);
    SectionArray array(settings, group);
    for (const Section& section : sections) {
        array.append(QString::fromStdString(section.name));
        for (const auto& [entry, value] : section.entries)
            settings.setValue(array.key(array.size() - 1, encodedEntry(entry)), value);
    }
    return finishWrite(settings);
}
