#pragma once
#include <QString>
#include <QVariant>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QSettings;

// The main program's store of small persistent settings: named sections of named
// integer and text entries, one profile per lab.
//
// The profile lives in an INI file of the preference domain "ruv.Folianto" in a given
// folder. Under the profile key (formed anew on every call, e.g. lab id + lab name) it
// keeps an array of section dictionaries in the order the sections were first created,
// each with its name under "_name". Section names compare ignoring case, entry names
// exactly. Reads take the last matching section that holds the entry; writes change
// every matching section and reach the disk before they return.
//
// Entry names and keys are percent-encoded in the file, so names holding "/", "\" or
// spaces round-trip. Integers and texts are both kept as text in the file: an integer
// read of an entry that is not a whole decimal number passes that entry over, and a
// text read of an integer entry answers its decimal digits.
//
// An entry named "_name" is kept apart from the section's own name.
//
// The file is read again only when it changed on disk; until then reads answer from what
// was read last. Safe from any thread: all operations on store files of this process are
// serialised.
class FOLProfileStore {
public:
    using KeyFunction = std::function<std::string()>;

    // One section dictionary of the profile's value, as a whole: its name and its entries
    // by name (values as stored, i.e. as text).
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, QVariant>> entries;
        const QVariant* find(const std::string& entry) const;
    };

    static constexpr const char* kApplicationId = "ruv.Folianto";

    // The user's configuration folder for Folianto (…/.config/Folianto on Linux).
    static std::filesystem::path defaultFolder();

    explicit FOLProfileStore(KeyFunction profileKey, std::filesystem::path folder = defaultFolder());

    int getProfileInt(const std::string& section, const std::string& entry, int defaultVal) const;
    bool writeProfileInt(const std::string& section, const std::string& entry, int value);
    std::string getProfileString(const std::string& section, const std::string& entry,
                                 const std::string& defaultString) const;
    bool writeProfileString(const std::string& section, const std::string& entry,
                            const std::string& value);

    // The profile's whole value: its section dictionaries in order; none when the profile
    // holds no value.
    std::vector<Section> sections() const;
    // Replaces the profile's value by these sections and writes it through.
    bool writeSections(const std::vector<Section>& sections);

    // The INI file of the domain.
    std::filesystem::path filePath() const;

    // How many times a profile file was actually read from disk in this process (reads
    // use what was read last while the file is unchanged), for diagnostics and tests.
    static std::uint64_t fileReadCount();

private:
    bool write(const std::string& section, const std::string& entry, const QVariant& value);
    bool finishWrite(QSettings& settings) const;
    QVariant lastValue(const std::string& section, const std::string& entry) const;
    QString profileGroup() const;
    QString settingsPath() const;

    KeyFunction m_profileKey;
    std::filesystem::path m_folder;
};
