/*
 * Turns text of quoted key/value pairs into a map and answers lookups from it, mostly through one
 * lazily built shared table. Parser yields pairs to loadText, which merges them into the
 * instance's map under its lock, so later loads override earlier ones. The shared table relies on
 * that order: English.strings goes in first, then the program's own file. A separate lock guards
 * the shared pointer and the program name, and dropping the table makes the next shared() call
 * read the files again.
 */
#include "FOLStringTable.h"
#include "FOLApplicationFolder.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    // Reads the next `"key" = "value";` pair; false at the end or on a malformed entry.
    bool next(std::string& key, std::string& value, bool& malformed)
    {
        malformed = false;
        skipSpace();
        // Running out of text between entries is the normal end and leaves malformed false;
        // running out inside an entry sets it.
        if (m_pos >= m_text.size())
            return false;
        if (!quoted(key)) { malformed = true; return false; }
        skipSpace();
        if (!expect('=')) { malformed = true; return false; }
        skipSpace();
        if (!quoted(value)) { malformed = true; return false; }
        skipSpace();
        if (!expect(';')) { malformed = true; return false; }
        return true;
    }

private:
    void skipSpace()
    {
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++m_pos;
            } else if (m_text.compare(m_pos, 2, "//") == 0) {
                auto end = m_text.find('\n', m_pos);
                m_pos = end == std::string::npos ? m_text.size() : end + 1;
            } else if (m_text.compare(m_pos, 2, "/*") == 0) {
                auto end = m_text.find("*/", m_pos + 2);
                m_pos = end == std::string::npos ? m_text.size() : end + 2;
            } else {
                break;
            }
        }
    }

    bool expect(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) { ++m_pos; return true; }
        return false;
    }

    bool quoted(std::string& out)
    {
        out.clear();
        if (!expect('"'))
            return false;
        while (m_pos < m_text.size()) {
            char c = m_text[m_pos++];
            if (c == '"')
                return true;
            if (c == '\\' && m_pos < m_text.size()) {
                char e = m_text[m_pos++];
                switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                default: out += e; break;
                }
            } else {
                out += c;
            }
        }
        return false;
    }

    // Held by reference, so the text must outlive the parser.
    const std::string& m_text;
    size_t m_pos = 0;
};

std::mutex g_sharedLock;
std::unique_ptr<FOLStringTable> g_shared;
std::string g_program;

} // namespace

bool FOLStringTable::loadText(const std::string& text)
{
    // Parsing into a local map keeps the lock short; a key repeated in the text keeps its last
    // value.
    std::map<std::string, std::string> parsed;
    Parser parser(text);
    std::string key, value;
    bool malformed = false;
    while (parser.next(key, value, malformed))
        parsed[key] = value;
    std::lock_guard lock(m_lock);
    // Pairs read before a malformed entry are still merged: "A" = "1"; "B" = ; stores A and
    // returns false.
    for (auto& [k, v] : parsed)
        m_texts[k] = v;
    return !malformed;
}

bool FOLStringTable::loadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return loadText(buffer.str());
}

std::string FOLStringTable::lookup(const std::string& key, const std::string& fallback) const
{
    std::lock_guard lock(m_lock);
    auto it = m_texts.find(key);
    return it == m_texts.end() ? fallback : it->second;
}

bool FOLStringTable::contains(const std::string& key) const
{
    std::lock_guard lock(m_lock);
    return m_texts.count(key) != 0;
}

FOLStringTable& FOLStringTable::shared()
{
    std::lock_guard lock(g_sharedLock);
    if (!g_shared) {
        g_shared = std::make_unique<FOLStringTable>();
        // Load results are ignored: a file that cannot be opened adds nothing, and lookups use
        // their fallback.
        g_shared->loadFile(FOLApplicationFolder() / "Resources" / "English.strings");
        if (!g_program.empty())
            g_shared->loadFile(FOLApplicationFolder() / "Resources" / (g_program + ".strings"));
    }
    return *g_shared;
}

void FOLStringTable::resetShared()
{
    std::lock_guard lock(g_sharedLock);
    g_shared.reset();
}

void FOLStringTable::setProgramTable(const std::string& program)
{
    std::lock_guard lock(g_sharedLock);
    g_program = program;
    g_shared.reset();
}

std::string FOLLocalizedString(const std::string& key)
{
    return FOLStringTable::shared().lookup(key, key);
}
