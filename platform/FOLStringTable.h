#pragma once
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

// Texts shown to the user, looked up by key ("IDS_…", "ID_MENU_…") in
// Resources/English.strings of the application folder, and then in the running program's
// own table, Resources/<program>.strings, whose texts win where the programs give one
// key different texts. A missing key shows the key.
class FOLStringTable {
public:
    // Parses `"KEY" = "text";` lines; /* */ and // comments and \" \n \\ escapes are understood.
    bool loadFile(const std::filesystem::path& file);
    bool loadText(const std::string& text);

    // The text for the key, or `fallback` when the table has none.
    std::string lookup(const std::string& key, const std::string& fallback) const;
    bool contains(const std::string& key) const;

    // The table of the application folder, loaded on first use.
    static FOLStringTable& shared();
    // Drops the shared table so the next lookup reads the application folder again.
    static void resetShared();
    // The program whose own table the shared table adds (empty: none); drops the shared table.
    static void setProgramTable(const std::string& program);

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_texts;
};

// The localised text of a key; the key itself when the table has no such entry.
std::string FOLLocalizedString(const std::string& key);
