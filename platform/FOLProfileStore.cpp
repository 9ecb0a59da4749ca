#include "FOLProfileStore.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <algorithm>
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

// A value a hand-edited file spelt with commas comes back as a list.
QString textOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// The array of section dictionaries under one profile key, laid out as the settings'
// arrays are: "<key>/size" and "<key>/<n>/<entry>" with n counted from 1.
class SectionArray {
public:
    SectionArray(QSettings& settings, QString group)
        : m_settings(settings), m_group(std::move(group)), m_size(boundedSize())
    {
    }

    int size() const { return m_size; }

    QString key(int index, const QString& name) const
    {
        return m_group + u'/' + QString::number(index + 1) + u'/' + name;
    }

    bool isSection(int index, const QString& section) const
    {
        QString name = m_settings.value(key(index, QStringLiteral("_name"))).toString();
        return name.compare(section, Qt::CaseInsensitive) == 0;
    }

    void append(const QString& section)
    {
        m_settings.setValue(key(m_size, QStringLiteral("_name")), section);
        ++m_size;
        m_settings.setValue(m_group + QStringLiteral("/size"), m_size);
    }

private:
    // A hand-edited size is believed only as far as numbered sections exist.
    int boundedSize() const
    {
        int declared = m_settings.value(m_group + QStringLiteral("/size")).toInt();
        m_settings.beginGroup(m_group);
        int present = 0;
        for (const QString& child : m_settings.childGroups()) {
            bool ok = false;
            int n = child.toInt(&ok);
            if (ok)
                present = std::max(present, n);
        }
        m_settings.endGroup();
        return std::clamp(declared, 0, present);
    }

    QSettings& m_settings;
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
    QSettings settings(settingsPath(), QSettings::IniFormat);
    SectionArray sections(settings, group);
    QString sectionName = QString::fromStdString(section);
    QString entryName = encodedName(entry);
    QVariant result;
    for (int i = 0; i < sections.size(); ++i) {
        if (!sections.isSection(i, sectionName))
            continue;
        QVariant value = settings.value(sections.key(i, entryName));
        if (value.isValid())
            result = value;
    }
    return result;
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
    QString entryName = encodedName(entry);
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
    settings.sync();
    return settings.status() == QSettings::NoError;
}
