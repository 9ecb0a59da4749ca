#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One file of a release, fetched from the release's download folder.
struct CReleaseFile {
    std::string name;    // a plain file name
    bool hasSize = false;    // the release lists a "Size"
    std::uint64_t size = 0;  // bytes, a whole number
    std::string sha256;  // lower-case hex from "SHA256", empty when the release gives none
};

// One entry of the installation walk below the install root.
struct CInstallEntry {
    enum class Kind { File, Directory };
    Kind kind = Kind::File;
    std::string name;                 // the file, or the folder <root>/<name>
    bool hasSubfolder = false;        // a folder of the expected shape: <name>/<name2> with files
    std::string name2;
    std::vector<std::string> files;   // installed into <root>/<name>/<name2>
};

// The lab's release description: its version, the files to fetch, the programs to stop
// and to start, and where the files go.
struct CReleaseDescription {
    bool readable = false;      // the XML could be parsed
    bool hasVersion = false;    // an "UpdateVersion" element exists
    std::string version;        // its text ("" when it has none)

    std::vector<CReleaseFile> downloads;  // every File of the walk, each name once
    std::vector<std::string> terminateApps;  // program names without extension
    std::vector<std::string> launchApps;

    bool hasInstallRoot = false;
    std::string rootName;       // "<ApplicationDir>" or a folder
    bool hasSubRoot = false;
    std::string subRoot;        // with a leading "..\" removed
    std::vector<CInstallEntry> entries;

    // Why the release must not be used (a name that is no plain file name, conflicting
    // hashes, …); empty when nothing is wrong.
    std::string refusal;
};

// Reads a release description. Never fails: what cannot be read stays empty.
CReleaseDescription CReadReleaseDescription(const std::string& xml);
// Reads the file; a missing or unreadable file gives readable == false.
CReleaseDescription CReadReleaseDescriptionFile(const std::filesystem::path& file);

// A name that may be used as one file or folder name: not empty, not "." or "..", no
// separator of either kind, no zero byte, at most 255 bytes.
bool CIsPlainName(const std::string& name);

// The name without its last extension ("Folianto.app" -> "Folianto").
std::string CNameWithoutExtension(const std::string& name);

// Orders two version texts by their numeric parts: "1.10" is after "1.9", "2.0" equals
// "2.0.0". Parts that are not numbers compare as text. <0, 0 or >0.
int CCompareVersions(const std::string& a, const std::string& b);
