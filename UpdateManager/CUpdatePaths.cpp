/*
 * Lays down the folders inside the temporary folder and decides whether a path stays within a base
 * folder. The tests resolve both paths first and compare the results; CClearFolder and
 * CConfinedPath act on the resolved path only after such a test passes.
 */
#include "CUpdatePaths.h"

#include "CReleaseDescription.h"

#include <algorithm>
#include <array>

namespace fs = std::filesystem;

namespace {

// The path relative to base, both with links and ".." resolved; nothing when either
// cannot be resolved.
std::optional<fs::path> resolvedRelative(const fs::path& base, const fs::path& path)
{
    std::error_code ec;
    const fs::path b = fs::weakly_canonical(base, ec);
    if (ec)
        return std::nullopt;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec)
        return std::nullopt;
    // A plain prefix test would take "/opt/lab2" for a part of "/opt/lab"; the relative path
    // "../lab2" shows that it is not.
    return p.lexically_relative(b);
}

} // namespace

bool CIsInside(const fs::path& base, const fs::path& path)
{
    const std::optional<fs::path> relative = resolvedRelative(base, path);
    // The base itself gives "." and counts as inside. Comparing the first component keeps a folder
    // named "..data" acceptable.
    return relative && !relative->empty() && *relative->begin() != "..";
}

bool CIsStrictlyInside(const fs::path& base, const fs::path& path)
{
    const std::optional<fs::path> relative = resolvedRelative(base, path);
    return relative && !relative->empty() && *relative != "." && *relative->begin() != "..";
}

fs::path CDownloadFolder(const fs::path& temporary)
{
    return temporary / "download";
}

fs::path CPartialFolder(const fs::path& temporary)
{
    return temporary / "partial";
}

fs::path CBackupFolder(const fs::path& temporary)
{
    return temporary / "backup";
}

fs::path CUnpackFolder(const fs::path& temporary)
{
    return temporary / "unpack";
}

bool CClearFolder(const fs::path& temporary, const fs::path& folder)
{
    // The strict test keeps the temporary folder itself from being deleted.
    if (!CIsStrictlyInside(temporary, folder))
        return false;
    // The resolved folder, so that "unpack/." names the folder and not a "." inside it.
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(folder, ec);
    if (ec)
        return false;
    if (!resolved.has_filename())
        resolved = resolved.parent_path();
    // The folder goes along with its contents, and one that does not exist counts as cleared.
    fs::remove_all(resolved, ec);
    return !ec;
}

std::optional<fs::path> CConfinedPath(const fs::path& base, const std::string& relative)
{
    // System calls stop at a zero byte and would use a shorter path than the one tested.
    if (relative.find('\0') != std::string::npos)
        return std::nullopt;
    std::string text = relative;
    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path candidate = fs::path(text).is_absolute() ? fs::path(text) : base / text;
    if (!CIsInside(base, candidate))
        return std::nullopt;
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(candidate, ec);
    if (ec)
        return std::nullopt;
    return resolved;
}

std::string CLastComponent(const std::string& address)
{
    std::string text = address;
    const auto query = text.find_first_of("?#");
    if (query != std::string::npos)
        text.erase(query);
    const auto slash = text.find_last_of("/\\");
    std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
    // "files/app.zip?v=2" gives "app.zip"; "files/" leaves nothing after the slash and gives an
    // empty text.
    return CIsPlainName(last) ? last : std::string();
}

bool CIsSuiteProgram(const std::string& name)
{
    static const std::array<const char*, 6> programs{"Folianto", "Outpress", "Retintor",
                                                     "Deduzizivuz", "Nuvello", "Nuvaro"};
    // Exact and case-sensitive, so an extension must be removed beforehand.
    return std::any_of(programs.begin(), programs.end(), [&](const char* p) { return name == p; });
}
