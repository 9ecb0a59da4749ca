/*
 * Turns the XML text of a release into a CReleaseDescription and holds the rules for names and
 * version order. The parsed document goes to Walk, which follows one fixed path of elements and
 * fills the description in place, ending early where an element it needs is absent and keeping
 * what it has gathered so far. Bad names and conflicting values do not end the walk: the first one
 * is kept as the refusal text, so a caller has to look at that text as well as at the readable
 * flag before using the rest.
 */
#include "CReleaseDescription.h"

#include "CXmlFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace {

std::string attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// A whole number of bytes, digits only; nothing for any other text.
std::optional<std::uint64_t> wholeNumber(const std::string& text)
{
    // Digits that run into other text, as in "12a", leave end short of the text, and a number
    // above 64 bits sets ec; both give nothing, so a size is never cut down to its readable part.
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) || ec != std::errc()
        || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool isHexDigest(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
               return std::isxdigit(c) != 0;
           });
}

bool named(const TiXmlElement* element, const char* name)
{
    return element && element->ValueStr() == name;
}

class Walk {
public:
    explicit Walk(CReleaseDescription& d) : m_d(d) {}

    void run(const TiXmlElement* root)
    {
        const TiXmlElement* version = root->FirstChildElement("UpdateVersion");
        if (!version)
            return;
        m_d.hasVersion = true;
        if (const char* text = version->GetText())
            m_d.version = text;

        const TiXmlElement* history = version->NextSiblingElement();
        if (!named(history, "ReleaseHistory"))
            return;
        const TiXmlElement* release = history->FirstChildElement();
        if (!named(release, "Release"))
            return;

        // The children of "Release" count by position.
        const TiXmlElement* first = release->FirstChildElement();
        if (!first)
            return;
        // A first child of another name is passed over and the walk goes on. Only a file list
        // without a root directory, or with an empty one, ends the reading here, before any
        // program names are taken.
        if (named(first, "FileList") && !fileList(first))
            return;
        const TiXmlElement* second = first->NextSiblingElement();
        if (!second)
            return;
        if (named(second, "Terminate"))
            programs(second, "Terminate", m_d.terminateApps);
        // The third child is read whatever the second is called, so "Execute" in second place is
        // not picked up.
        const TiXmlElement* third = second->NextSiblingElement();
        if (named(third, "Execute"))
            programs(third, "Execute", m_d.launchApps);
    }

private:
    // False when a required element is missing, which ends the walk.
    bool fileList(const TiXmlElement* list)
    {
        const TiXmlElement* root = list->FirstChildElement();
        if (!named(root, "Directory"))
            return false;
        m_d.hasInstallRoot = true;
        m_d.rootName = attribute(root, "Name");
        const TiXmlElement* first = root->FirstChildElement();
        if (!first)
            return false;
        const TiXmlElement* entry = first;
        if (named(first, "Directory")) {
            m_d.hasSubRoot = true;
            m_d.subRoot = attribute(first, "Name");
            // One level is removed: "..\Fonts" becomes "Fonts", while "..\..\Fonts" keeps
            // "..\Fonts" for CConfinedPath to judge at install time.
            if (m_d.subRoot.rfind("..\\", 0) == 0)
                m_d.subRoot.erase(0, 3);
            entry = first->FirstChildElement();
        }
        for (; entry; entry = entry->NextSiblingElement()) {
            if (named(entry, "File")) {
                m_d.entries.push_back({CInstallEntry::Kind::File, attribute(entry, "Name"), false, {}, {}});
                addDownload(entry);
            } else if (named(entry, "Directory")) {
                directory(entry);
            }
        }
        return true;
    }

    void directory(const TiXmlElement* entry)
    {
        CInstallEntry folder{CInstallEntry::Kind::Directory, attribute(entry, "Name"), false, {}, {}};
        checkName(folder.name, "folder");
        const TiXmlElement* inner = entry->FirstChildElement();
        // The second folder name is kept even when no file follows, so the installer still makes
        // that folder; hasSubfolder tells whether files were found.
        if (named(inner, "Directory")) {
            folder.name2 = attribute(inner, "Name");
            checkName(folder.name2, "folder");
            const TiXmlElement* file = inner->FirstChildElement();
            if (named(file, "File")) {
                folder.hasSubfolder = true;
                for (; file; file = file->NextSiblingElement()) {
                    folder.files.push_back(attribute(file, "Name"));
                    addDownload(file);
                }
            }
        }
        m_d.entries.push_back(std::move(folder));
    }

    void addDownload(const TiXmlElement* file)
    {
        CReleaseFile f{attribute(file, "Name"), false, 0, attribute(file, "SHA256")};
        checkName(f.name, "file");
        // A package is unpacked into a folder of the installer's naming, but its own name
        // without ".zip" still names the folder it may hold; "." and ".." name none.
        const std::filesystem::path package(f.name);
        // "..zip" has the stem "." and "...zip" the stem "..", so both are refused, while ".zip"
        // counts as a name without an extension and passes as an ordinary file.
        if (package.extension() == ".zip" && !CIsPlainName(package.stem().string()))
            refuse("the package name \"" + f.name + "\" is not a plain name without \".zip\"");
        if (const char* size = file->Attribute("Size")) {
            const std::optional<std::uint64_t> bytes = wholeNumber(size);
            if (!bytes)
                refuse("the Size \"" + std::string(size) + "\" of \"" + f.name + "\" is not a whole number of bytes");
            f.hasSize = true;
            f.size = bytes.value_or(0);
        }
        std::transform(f.sha256.begin(), f.sha256.end(), f.sha256.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!f.sha256.empty() && !isHexDigest(f.sha256))
            refuse("the SHA-256 of \"" + f.name + "\" is not 64 hexadecimal digits");
        auto same = std::find_if(m_d.downloads.begin(), m_d.downloads.end(),
                                 [&](const CReleaseFile& d) { return d.name == f.name; });
        if (same == m_d.downloads.end()) {
            m_d.downloads.push_back(std::move(f));
            return;
        }
        // A repeated name is fetched once; it must not name two different contents.
        if (!f.sha256.empty() && !same->sha256.empty() && f.sha256 != same->sha256)
            refuse("\"" + f.name + "\" is listed with two different SHA-256 values");
        // Runs after the conflict test, so it can only fill a gap: a file listed first without a
        // hash and later with one ends up with it, and a third listing is held against that value.
        // The size below is merged the same way.
        if (same->sha256.empty())
            same->sha256 = f.sha256;
        if (f.hasSize && same->hasSize && f.size != same->size)
            refuse("\"" + f.name + "\" is listed with two different sizes");
        if (!same->hasSize) {
            same->hasSize = f.hasSize;
            same->size = f.size;
        }
    }

    void programs(const TiXmlElement* list, const char* name, std::vector<std::string>& out)
    {
        // The names sit two levels down: the first child, whatever it is called, holds elements
        // with the same name as the list itself.
        const TiXmlElement* holder = list->FirstChildElement();
        if (!holder)
            return;
        for (const TiXmlElement* p = holder->FirstChildElement(name); p; p = p->NextSiblingElement(name)) {
            std::string path = attribute(p, "Name");
            // A path with "\" as separator; its last component names the program.
            const auto slash = path.find_last_of('\\');
            if (slash != std::string::npos)
                path.erase(0, slash + 1);
            // "C:\Lab\Folianto.exe" ends up as "Folianto", the form in which CIsSuiteProgram knows
            // the programs.
            out.push_back(CNameWithoutExtension(path));
        }
    }

    void checkName(const std::string& name, const char* what)
    {
        if (!CIsPlainName(name))
            refuse(std::string("the ") + what + " name \"" + name + "\" is not a plain name");
    }

    void refuse(const std::string& why)
    {
        if (m_d.refusal.empty())
            m_d.refusal = why;
    }

    CReleaseDescription& m_d;
};

} // namespace

CReleaseDescription CReadReleaseDescription(const std::string& xml)
{
    CReleaseDescription d;
    TiXmlDocument doc;
    if (!CParseXml(doc, xml, true))
        return d;
    d.readable = true;
    if (const TiXmlElement* root = doc.RootElement())
        Walk(d).run(root);
    return d;
}

CReleaseDescription CReadReleaseDescriptionFile(const std::filesystem::path& file)
{
    std::string text;
    if (!CReadSmallFile(file, text))
        return {};
    return CReadReleaseDescription(text);
}

bool CIsPlainName(const std::string& name)
{
    // The length 3 is given because a zero byte would otherwise end the literal and drop out of
    // the set of forbidden characters.
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string CNameWithoutExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

namespace {

std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::vector<std::string> parts(const std::string& version)
{
    // There is at least one part: "" gives one empty part and "1..2" gives "1", "" and "2". An
    // empty part later counts as zero.
    std::vector<std::string> out;
    std::string part;
    for (char c : trimmed(version)) {
        if (c == '.') {
            out.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    out.push_back(part);
    return out;
}

// Compares two runs of digits by value, however long they are.
int compareNumbers(std::string a, std::string b)
{
    // Without leading zeros the longer run is the larger number: "007" becomes "7" and is less
    // than "10", and "000" becomes empty, equal to a missing number. No conversion takes place, so
    // long runs cannot overflow.
    a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
    b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Compares the leading digits by value and, when they tie, the rest as text. "10" comes after "9",
// "3a" after "3", and "1b10" before "1b9" because digits behind a letter are text.
int comparePart(const std::string& a, const std::string& b)
{
    auto digits = [](const std::string& s) {
        return s.substr(0, std::min(s.find_first_not_of("0123456789"), s.size()));
    };
    const std::string da = digits(a), db = digits(b);
    if (int c = compareNumbers(da, db))
        return c;
    const int c = a.substr(da.size()).compare(b.substr(db.size()));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int CCompareVersions(const std::string& a, const std::string& b)
{
    std::vector<std::string> pa = parts(a), pb = parts(b);
    const std::size_t n = std::max(pa.size(), pb.size());
    // The shorter version is filled up with zeros, so "2" against "2.0.1" is compared as 2.0.0 and
    // comes first at the third part.
    pa.resize(n, "0");
    pb.resize(n, "0");
    for (std::size_t i = 0; i < n; ++i)
        if (int c = comparePart(pa[i], pb[i]))
            return c;
    return 0;
}
