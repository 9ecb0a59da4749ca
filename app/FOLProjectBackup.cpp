/*
 * Packs an album, its pages and the pictures and fonts they use into one zip archive, and turns
 * such an archive back into a project. The backup copies album and pages into a work folder, lets
 * one Stage gather the files each page names, then rewrites the album's lists from what Stage
 * remembers, zips the folder and renames the result. The restore checks and unpacks the archive,
 * picks free names, repoints pages and lists inside the work folder, and then moves the parts out.
 * Both halves depend on one path form, application folder/kind/name_kind/file: Stage writes it and
 * repointed recognises it, so they must change together.
 */
#include "FOLProjectBackup.h"

#include "CAlbumManagerFiles.h"
#include "CZipPackage.h"
#include "FOLXmlFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace FOLProjectBackup {
namespace {

// Thirty minutes, the limit for packing as well as for unpacking.
constexpr int kZipTimeoutMs = 30 * 60 * 1000;
// One mebibyte that must remain on top of the staged size when free space is checked.
constexpr std::uintmax_t kSpareBytes = 1u << 20;
// The kinds that get a folder named after the backup. Fonts are not among them, because a restore
// puts those into a shared font folder instead.
const char* const kKinds[] = {kBackgrounds, kMasks, kBorders, kPhotos, kBrushes};

// Converts through UTF-8, as fsPath does in the other direction, so non-ASCII names survive the
// change between Qt and the standard library.
QString qPath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

fs::path fsPath(const QString& path)
{
    return fs::path(path.toStdString());
}

// The result path stays empty, as no file was produced.
Outcome failed(const QString& why)
{
    return {Status::Failed, why, {}};
}

// A fresh work folder in the application folder's "BackupTemp" for one run; "BackupTemp"
// itself goes when the last run using it ends.
class WorkFolder {
public:
    // The parent has to exist before QTemporaryDir can make a folder in it, hence the pointer
    // filled in the body. If the parent cannot be made, isValid answers false and the caller gives
    // up.
    explicit WorkFolder(const fs::path& applicationFolder) : m_parent(applicationFolder / "BackupTemp")
    {
        std::error_code ec;
        fs::create_directories(m_parent, ec);
        m_dir = std::make_unique<QTemporaryDir>(qPath(m_parent / "run-XXXXXX"));
    }
    ~WorkFolder()
    {
        // The run's own folder must go first, since the parent can only be removed once it is
        // empty. If another run still has its folder there, the removal fails and the error is
        // ignored.
        m_dir.reset();
        std::error_code ec;
        fs::remove(m_parent, ec);  // only when empty
    }
    bool isValid() const { return m_dir->isValid(); }
    fs::path path() const { return fsPath(m_dir->path()); }

private:
    fs::path m_parent;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Makes names comparable however they are spaced or capitalised: "Nova Sans Bold" becomes
// "novasansbold".
QString normalisedFontName(QString name)
{
    return name.remove(QLatin1Char(' ')).toLower();
}

// Adds up the bytes of the regular files at any depth. An error while walking ends the loop, and
// the sum reached so far is returned.
std::uintmax_t stagedSize(const fs::path& folder)
{
    std::uintmax_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError))
            total += it->file_size(sizeError);
    }
    return total;
}

// The entries of a folder, sorted by name.
std::vector<fs::path> listing(const fs::path& folder)
{
    // Sorting gives pages a fixed order, as directory iteration promises none. A folder that
    // cannot be opened gives an empty list, not an error.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Packs the folder called name, found inside workFolder, into archive. It blocks until zip ends or
// the time runs out, and fills error whenever it answers false.
bool runZip(const QString& program, const fs::path& workFolder, const fs::path& archive, const std::string& name,
            QString& error)
{
    // A program given by the caller wins; otherwise only these two system folders are searched,
    // not the user's PATH.
    const QString zip = !program.isEmpty() ? program : QStandardPaths::findExecutable(QStringLiteral("zip"), {"/usr/bin", "/bin"});
    if (zip.isEmpty()) {
        error = QStringLiteral("the zip program is missing");
        return false;
    }
    QProcess process;
    // Options from the environment could change what is packed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZIPOPT"));
    process.setProcessEnvironment(env);
    // The folder is passed to zip by its relative name, so entries begin with "name/". Both the
    // check after packing and the restore require that prefix; an absolute path would break it.
    process.setWorkingDirectory(qPath(workFolder));
    // With no input to read, zip cannot sit waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(zip, {QStringLiteral("-r"), QStringLiteral("-q"), qPath(archive), QString::fromStdString(name)});
    if (!process.waitForStarted(30000) || !process.waitForFinished(kZipTimeoutMs)) {
        // The short wait after the kill lets the process end before the QProcess object is
        // destroyed.
        process.kill();
        process.waitForFinished(2000);
        error = QStringLiteral("the zip program did not finish");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("zip failed (%1): %2")
                    .arg(process.exitCode())
                    .arg(QString::fromUtf8(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// The album file's lists of used files and unique photos, whose entries are upper-cased
// paths, and of favourites, which keep their case (`cased`): each entry is given to
// `relocate`, which answers its new text.
using ListRelocation = std::function<std::string(const std::string& entry, bool cased)>;
// Shared by backup and restore, which differ only in the function they pass. A list that is absent
// and entries without text are skipped; an entry that must not change is answered as it came.
void relocateAlbumLists(TiXmlElement* manager, const ListRelocation& relocate)
{
    static const std::pair<const char*, const char*> lists[] = {
        {"FavoritePhotoList", "FavPhFileName"}, {"FileList", "FileName"}, {"UniquePhotoList", "UnqPhFileName"}};
    for (const auto& [list, item] : lists) {
        TiXmlElement* entries = manager->FirstChildElement(list);
        // Only the favourites keep their case; entries of the other two lists are compared and
        // written in upper case.
        const bool cased = std::string(list) == "FavoritePhotoList";
        for (TiXmlElement* e = entries ? entries->FirstChildElement(item) : nullptr; e; e = e->NextSiblingElement(item))
            if (const char* text = e->GetText(); text && *text)
                FOLSetElementText(e, relocate(text, cased));
    }
}

// Goes through QString so that letters beyond ASCII are raised too. Keys and lookups both use this
// function, so they agree on such letters.
std::string upperCased(const std::string& text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

// One backup being staged: the files copied so far, under the names they got.
class Stage {
public:
    Stage(const fs::path& applicationFolder, const fs::path& backupFolder, const std::string& name)
        : m_app(applicationFolder), m_folder(backupFolder), m_name(name)
    {
    }

    // The page rewritten: its files copied beside it, its references relocated.
    bool readBackXML(const fs::path& pageFile, QString& error)
    {
        // Works on the staged copy of a page, which is overwritten at the end; the user's own page
        // is only read when it is copied. Every file staged here is also remembered for
        // relocateLists.
        FOLLoadedPageFile page;
        if (!FOLLoadPageFileXml(qPath(pageFile), page, &error))
            return false;
        for (const FOLPageFileReference& reference : FOLPageFileReferences(page.document)) {
            const char* text = reference.element->GetText();
            if (!text || !*text)
                continue;
            const char* kind = kindOf(reference);
            // The reference is rewritten to the place a restore would use, not to the staged copy,
            // because the work folder is gone after the run.
            std::string relocated;
            if (!stage(kind, FOLStoredFilePath(std::string(text)), relocated, error))
                return false;
            FOLSetElementText(reference.element, relocated);
        }
        // The fonts of texts and of text blocks, so that both look the same elsewhere.
        if (TiXmlElement* objects = page.document->FirstChildElement("Objects")) {
            for (const char* kind : {"PaintText", "PaintTextBlock"}) {
                for (TiXmlElement* t = objects->FirstChildElement(kind); t; t = t->NextSiblingElement(kind)) {
                    // A text without a font name is passed over, and a font that is not installed
                    // yields no files; only a failed copy stops the backup.
                    const TiXmlElement* font = t->FirstChildElement("FontName");
                    if (font && font->GetText() && !stageFonts(QString::fromUtf8(font->GetText()), error))
                        return false;
                }
            }
        }
        return FOLSavePageFileXml(page, qPath(pageFile), &error);
    }

    // The album file's lists point to where the restore puts the files the pages use, as
    // the pages do; entries of files no page uses stay as they are.
    bool relocateLists(const fs::path& albumFile, QString& error)
    {
        // Must run after all pages were staged, because it only knows the files their references
        // added to m_relocated.
        TiXmlDocument document;
        std::string why;
        TiXmlElement* manager = nullptr;
        if (FOLLoadXmlFile(document, albumFile, false, &why) && document.RootElement())
            manager = document.RootElement()->FirstChildElement("AlbumManager");
        if (!manager) {
            // An empty reason means the file was read but lacks the expected elements, so a
            // message is made here.
            error = why.empty() ? qPath(albumFile) + QStringLiteral(": not an album file") : QString::fromStdString(why);
            return false;
        }
        relocateAlbumLists(manager, [this](const std::string& entry, bool cased) {
            // The lookup ignores case because two of the lists hold upper-cased paths. An entry
            // "/PICS/A.JPG" thus finds a page's "/pics/a.jpg" and becomes the upper-cased new
            // path; a favourite gets the new path in its real case.
            const auto it = m_relocated.find(upperCased(FOLStoredFilePath(entry)));
            if (it == m_relocated.end())
                return entry;
            return cased ? it->second : upperCased(it->second);
        });
        if (!FOLSaveXmlFile(document, albumFile, {}, &why)) {
            error = QString::fromStdString(why);
            return false;
        }
        return true;
    }

private:
    // Chooses the folder for a referenced file. Kinds 1, 4 and 5 are fixed; for others the
    // object's image type decides, where "0" or no type means a photo and any other value a brush.
    static const char* kindOf(const FOLPageFileReference& reference)
    {
        switch (reference.kind) {
        case 1:
            return kBackgrounds;
        case 4:
            return kMasks;
        case 5:
            return kBorders;
        default: {
            // A photo object without an image type counts as a photo, as the page reader reads it.
            const TiXmlElement* type = reference.object ? reference.object->FirstChildElement("PaintImgType") : nullptr;
            const char* value = type ? type->GetText() : nullptr;
            return !value || std::string(value) == "0" ? kPhotos : kBrushes;
        }
        }
    }

    // The name a source file has in its kind's folder: its own, unless a file of that
    // name from another folder came first.
    std::string nameFor(const std::string& kind, const fs::path& source)
    {
        // The same source always gets the same name, so a picture used on ten pages is stored
        // once.
        auto& names = m_names[kind];
        if (auto it = names.find(source.string()); it != names.end())
            return it->second;
        auto& taken = m_taken[kind];
        std::string name = source.filename().string();
        // Numbers go between stem and extension, starting at 2: /a/sea.jpg stays "sea.jpg",
        // /b/sea.jpg becomes "sea_2.jpg" and a third one "sea_3.jpg".
        for (int n = 2; taken.count(name); ++n)
            name = source.stem().string() + "_" + std::to_string(n) + source.extension().string();
        taken.insert(name);
        names.emplace(source.string(), name);
        return name;
    }

    // Answers the new path in relocated and copies the file if that has not happened yet. The path
    // is set and remembered before any check of the disk, so missing files are relocated as well.
    bool stage(const char* kind, const std::string& source, std::string& relocated, QString& error)
    {
        const fs::path from(source);
        const std::string name = nameFor(kind, from);
        relocated = (m_app / kind / (m_name + "_" + kind) / name).string();
        // emplace keeps the first entry, so of two sources that differ only in case the earlier
        // one decides what the album's lists point to.
        m_relocated.emplace(upperCased(source), relocated);
        std::error_code ec;
        const fs::path folder = m_folder / kind;
        // Since nameFor never gives one name to two sources of a kind, a file already here is this
        // same source from an earlier reference.
        const fs::path to = folder / name;
        // A missing file is left out; the page still points to where it would be.
        if (fs::exists(to, ec) || !fs::is_regular_file(from, ec))
            return true;
        fs::create_directories(folder, ec);
        if (!ec)
            fs::copy_file(from, to, ec);
        if (ec) {
            error = QStringLiteral("%1 cannot be copied: %2").arg(qPath(from), QString::fromStdString(ec.message()));
            return false;
        }
        std::error_code missing;
        // A border may have a .frm file beside it. It takes the staged name, so that "gold_2.png"
        // is joined by "gold_2.frm" even when the source was "gold.frm". A border that is itself
        // missing never gets this far.
        const fs::path companion = fs::path(from).replace_extension("frm");
        if (std::string(kind) == kBorders && fs::is_regular_file(companion, missing)) {
            fs::copy_file(companion, fs::path(to).replace_extension("frm"), fs::copy_options::skip_existing, ec);
            if (ec) {
                error = QStringLiteral("%1 cannot be copied: %2").arg(qPath(companion), QString::fromStdString(ec.message()));
                return false;
            }
        }
        return true;
    }

    bool stageFonts(const QString& fontName, QString& error)
    {
        for (const fs::path& file : fontFilesFor(fontName)) {
            std::error_code ec;
            // An error here needs no check of its own: without the folder the copy below fails and
            // reports it. Fonts lie side by side under their file names, and the first of a name
            // stays.
            fs::create_directories(m_folder / kFonts, ec);
            fs::copy_file(file, m_folder / kFonts / file.filename(), fs::copy_options::skip_existing, ec);
            if (ec) {
                error = QStringLiteral("the font %1 cannot be copied").arg(qPath(file));
                return false;
            }
        }
        return true;
    }

    fs::path m_app, m_folder;
    std::string m_name;
    // By kind, then by full source path: the name given in the kind's folder.
    std::map<std::string, std::map<std::string, std::string>> m_names;
    // By kind: the names already given out, which nameFor searches for a free one.
    std::map<std::string, std::set<std::string>> m_taken;
    // By the upper-cased source, as the album's file lists keep paths: the new path.
    std::map<std::string, std::string> m_relocated;
};

// Copies a single file or a whole folder with its contents; the backup uses it for both.
bool copyInto(const fs::path& from, const fs::path& to, QString& error)
{
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec)
        error = QStringLiteral("%1 cannot be copied: %2").arg(qPath(from), QString::fromStdString(ec.message()));
    return !ec;
}

// The restore's new place for a page reference made by a backup named `name`:
// <application folder>/<kind>/<restored name>_<kind>/<file>. Other paths stay. The album's
// lists hold their paths upper-cased (`upper`).
std::string repointed(const std::string& text, const std::string& name, const fs::path& app, const std::string& restored,
                      bool upper = false)
{
    // In upper-case mode the kind and folder are compared in upper case and the whole answer is
    // upper-cased, application folder included.
    const auto cased = [upper](const std::string& text) { return upper ? upperCased(text) : text; };
    const fs::path path(text);
    // Only the two folders nearest the file are compared, so a backup made under another
    // application folder still matches. With name "Summer" and restored "Summer_2",
    // K/Summer_K/a.jpg under any folder becomes K/Summer_2_K/a.jpg under this one, for a known
    // kind K.
    const std::string folder = path.parent_path().filename().string();
    const std::string kind = path.parent_path().parent_path().filename().string();
    for (const char* k : kKinds)
        if (kind == cased(k) && folder == cased(name + "_" + k))
            return cased((app / k / (restored + "_" + k) / path.filename()).string());
    return text;
}

// The album file under its new project name, its lists pointing to the restored files.
bool restoreBackXML(const fs::path& albumFile, const std::string& projectName,
                    const ListRelocation& relocate, QString& error)
{
    // Changes the unpacked album file in place, before it is moved to the projects.
    TiXmlDocument document;
    std::string why;
    if (!FOLLoadXmlFile(document, albumFile, false, &why)) {
        error = QString::fromStdString(why);
        return false;
    }
    TiXmlElement* root = document.RootElement();
    TiXmlElement* manager = root ? root->FirstChildElement("AlbumManager") : nullptr;
    if (!manager) {
        error = qPath(albumFile) + QStringLiteral(": not an album file");
        return false;
    }
    TiXmlElement* setting = manager->FirstChildElement("ProjectSetting");
    TiXmlElement* name = setting ? setting->FirstChildElement("Name") : nullptr;
    // The name is replaced only where the album already has one; none is added.
    if (name && name->GetText())
        FOLSetElementText(name, projectName);
    relocateAlbumLists(manager, relocate);
    if (!FOLSaveXmlFile(document, albumFile, {}, &why)) {
        error = QString::fromStdString(why);
        return false;
    }
    return true;
}

// Moves a file or a folder, and refuses a target that exists, because a rename could silently
// replace a file there.
bool moveInto(const fs::path& from, const fs::path& to, QString& error)
{
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    if (fs::exists(to, ec)) {
        error = qPath(to) + QStringLiteral(" exists already");
        return false;
    }
    // A rename cannot cross file systems. The work folder is made inside the application folder,
    // where the targets lie too, so the move needs no copying.
    fs::rename(from, to, ec);
    if (ec)
        error = QStringLiteral("%1 cannot be moved to %2: %3").arg(qPath(from), qPath(to), QString::fromStdString(ec.message()));
    return !ec;
}

} // namespace

// On Linux this is normally .local/share/fonts in the home folder, where fontconfig looks for a
// user's fonts.
fs::path userFontFolder()
{
    return fsPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) / "fonts";
}

// Finds installed font files by name, loosely, so one name can bring several files. An empty name
// or a fontconfig that does not start gives an empty list.
std::vector<fs::path> fontFilesFor(const QString& fontName)
{
    std::vector<fs::path> files;
    const QString wanted = normalisedFontName(fontName);
    if (wanted.isEmpty() || !FcInit())
        return files;
    // An empty pattern matches all installed fonts; the object set limits what is returned for
    // each to the four properties read below.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
            continue;
        bool matches = false;
        for (const char* property : {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME}) {
            FcChar8* value = nullptr;
            // A font can hold several values of one property, such as family names in different
            // languages, so they are read until none is left or one matches.
            for (int n = 0; !matches && FcPatternGetString(font, property, n, &value) == FcResultMatch; ++n) {
                const QString name = normalisedFontName(QString::fromUtf8(reinterpret_cast<const char*>(value)));
                // A prefix in either direction counts. Wanted "novasansbold" matches the family
                // "novasans", and wanted "novasans" matches the full name "novasansbold". The
                // empty name is excluded because it is a prefix of everything.
                matches = !name.isEmpty() && (name.startsWith(wanted) || wanted.startsWith(name));
            }
        }
        // The text belongs to the font set, so it is copied into a path before the set is
        // destroyed. One file can hold several faces and turn up repeatedly, hence the search for
        // duplicates.
        const fs::path path(reinterpret_cast<const char*>(file));
        if (matches && std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return files;
}

Outcome backup(const BackupRequest& request, const Progress& progress)
{
    const QFileInfo chosen(request.chosenFile);
    // Only the last extension is dropped: "Summer.v2.dat" gives "Summer.v2", while ".dat" alone
    // gives an empty name and is refused.
    const std::string name = chosen.completeBaseName().toStdString();
    if (name.empty())
        return failed(QStringLiteral("the backup has no name"));
    const fs::path archive = fsPath(chosen.absolutePath()) / (name + ".dat");
    WorkFolder work(request.applicationFolder);
    if (!work.isValid())
        return failed(QStringLiteral("no work folder can be made in ") + qPath(request.applicationFolder));
    // This folder becomes the single top folder of the archive, and a restore reads the backup's
    // name from it.
    const fs::path folder = work.path() / name;
    const fs::path albumFile = fsPath(request.albumFile);
    const fs::path pageFolder = fsPath(request.pageFolder);
    QString error;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Both keep their own names. The restore looks for the page folder under the album file's
    // stem, so "Trip.xlb" needs its pages in "Trip".
    if (ec || !copyInto(albumFile, folder / albumFile.filename(), error) ||
        !copyInto(pageFolder, folder / pageFolder.filename(), error))
        return failed(error.isEmpty() ? QStringLiteral("the backup folder cannot be made") : error);

    // ReadBackUpFilePath: every page of the copy, in name order.
    const std::vector<fs::path> entries = listing(folder / pageFolder.filename());
    // Ten steps are kept for the work after the pages. With 24 entries progress runs from 1 to 24
    // of 34 and jumps to 34 at the end. Entries that are not pages count as well.
    const int maximum = int(entries.size()) + 10;
    Stage stage(request.applicationFolder, folder, name);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].extension() == ".xpg" && !stage.readBackXML(entries[i], error))
            return failed(error);
        if (progress)
            progress(int(i) + 1, maximum);
    }
    if (!stage.relocateLists(folder / albumFile.filename(), error))
        return failed(error);

    // checkDiskSpace: the archive needs at most what was staged.
    const QStorageInfo volume(qPath(archive.parent_path()));
    // A negative byte count would turn into a huge unsigned number, so it is raised to 0 before
    // the conversion.
    if (!volume.isValid() || std::uintmax_t(std::max<qint64>(0, volume.bytesAvailable())) < stagedSize(folder) + kSpareBytes)
        return {Status::NoSpace, QStringLiteral("not enough free space in ") + qPath(archive.parent_path()), {}};

    // ZipBackUp: always a new archive under a name of its own, which takes the chosen
    // name only once it is whole.
    QTemporaryFile reserve(qPath(archive.parent_path() / ("." + name + "-XXXXXX.part")));
    if (!reserve.open())
        return failed(QStringLiteral("cannot write into ") + qPath(archive.parent_path()));
    // zip treats an existing file as an archive to update, so it gets a path derived from the
    // reserved one and not the reserved file itself.
    const fs::path part = fsPath(reserve.fileName()).string() + ".zip";
    struct RemovePart {
        fs::path path;
        ~RemovePart()
        {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } cleanup{part};
    // From here on each return runs the cleanup. After a successful rename the part no longer
    // exists under its old name, and the removal does nothing.
    if (!runZip(request.zipProgram, work.path(), part, name, error))
        return failed(error);
    const CZipListing checked = CCheckZipFile(part);
    // The same test of the top folder that a restore makes, applied before an older archive of the
    // chosen name is replaced.
    const bool ours = checked.ok && !checked.names.empty() &&
                      std::all_of(checked.names.begin(), checked.names.end(),
                                  [&](const std::string& entry) { return entry.rfind(name + "/", 0) == 0; });
    if (!ours)
        return failed(QStringLiteral("the archive made is not whole: ") + QString::fromStdString(checked.error));
    // The part lies in the archive's own folder, so this is a plain rename that replaces an
    // earlier backup of that name in one step.
    fs::rename(part, archive, ec);
    if (ec)
        return failed(QStringLiteral("%1 cannot be written: %2").arg(qPath(archive), QString::fromStdString(ec.message())));
    if (progress)
        progress(maximum, maximum);
    return {Status::Done, {}, qPath(archive)};
}

// The album file or the page folder alone is enough to occupy a name, since a restore has to place
// both.
bool projectExists(const fs::path& app, const QString& projectName)
{
    const fs::path projects = app / "Projects";
    std::error_code ec;
    return fs::exists(projects / fsPath(projectName + QStringLiteral(".xlb")), ec) ||
           fs::exists(projects / fsPath(projectName), ec);
}

Outcome restore(const fs::path& app, const QString& archive, const fs::path& fontFolder, const Progress& progress,
                const QString& projectName)
{
    // An empty name means that one is derived from the backup. A typed name becomes a file and a
    // folder under "Projects", so it must be a single path part.
    const std::string typed = projectName.toStdString();
    if (!typed.empty() && (projectName.contains(QLatin1Char('/')) || typed == "." || typed == ".."))
        return failed(projectName + QStringLiteral(" cannot be the name of a project"));
    if (!typed.empty() && projectExists(app, projectName))
        return failed(QStringLiteral("a project named %1 exists already").arg(projectName));
    const CZipListing checked = CCheckZipFile(fsPath(archive));
    if (!checked.ok)
        return failed(QString::fromStdString(checked.error));
    // Every entry lies in one top folder, the backup's name.
    const std::string first = checked.names.empty() ? std::string() : checked.names.front();
    // "Summer/Trip.xlb" gives "Summer". An entry without a slash gives its whole text and then
    // fails the test below, which asks for the slash.
    const std::string name = first.substr(0, first.find('/'));
    for (const std::string& entry : checked.names)
        if (name.empty() || name == "." || entry.rfind(name + "/", 0) != 0)
            return failed(QStringLiteral("the archive is not a project backup"));

    WorkFolder work(app);
    if (!work.isValid())
        return failed(QStringLiteral("no work folder can be made in ") + qPath(app));
    std::string why;
    if (!CUnpackZip(fsPath(archive), work.path(), kZipTimeoutMs, why))
        return failed(QString::fromStdString(why));
    const fs::path root = work.path() / name;
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return failed(QStringLiteral("the archive is not a project backup"));

    // The album and its page folder.
    fs::path albumFile, pageFolder;
    for (const fs::path& entry : listing(root)) {
        if (entry.extension() == ".xlb" && fs::is_regular_file(entry, ec)) {
            if (!albumFile.empty())
                return failed(QStringLiteral("the archive holds more than one album"));
            albumFile = entry;
        }
    }
    // The pages are found only through the album's name: "Trip.xlb" without a folder "Trip" beside
    // it is refused.
    if (albumFile.empty() || !fs::is_directory(root / albumFile.stem(), ec))
        return failed(QStringLiteral("the archive holds no album"));
    pageFolder = root / albumFile.stem();

    // A restored name whose places are all free: the backup's own, else the next number.
    const fs::path projects = app / "Projects";
    std::string restored = name;
    for (int n = 2;; ++n) {
        // A typed name was already found free above, so then only the kind folders decide. Kinds
        // the archive does not hold are not compared.
        bool free = !typed.empty() || !projectExists(app, QString::fromStdString(restored + "_Album"));
        for (const char* kind : kKinds)
            free = free && !(fs::exists(root / kind, ec) && fs::exists(app / kind / (restored + "_" + kind), ec));
        if (free)
            break;
        // For "Summer" the names tried are Summer, Summer_2, Summer_3 and so on. If Summer_Album
        // exists, the project becomes Summer_2_Album and its files go to folders such as
        // K/Summer_2_K.
        restored = name + "_" + std::to_string(n);
    }
    // A typed name changes only the project; the kind folders still carry the restored name.
    const std::string project = typed.empty() ? restored + "_Album" : typed;

    // The copy is made complete in the work folder first: pages pointed at their files,
    // the album renamed.
    QString error;
    const std::vector<fs::path> pages = listing(pageFolder);
    const int maximum = int(pages.size()) + 10;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].extension() == ".xpg") {
            FOLLoadedPageFile page;
            if (!FOLLoadPageFileXml(qPath(pages[i]), page, &error))
                return failed(error);
            // This is needed even when the restored name equals the backup's, because the
            // application folder may be a different one.
            for (const FOLPageFileReference& reference : FOLPageFileReferences(page.document))
                if (const char* text = reference.element->GetText())
                    FOLSetElementText(reference.element, repointed(text, name, app, restored));
            if (!FOLSavePageFileXml(page, qPath(pages[i]), &error))
                return failed(error);
        }
        if (progress)
            progress(int(i) + 1, maximum);
    }
    const auto relocate = [&](const std::string& entry, bool cased) {
        // A favourite keeps its case; an archive of an earlier version has it upper-cased.
        const std::string moved = cased ? repointed(entry, name, app, restored) : entry;
        // The upper-case form is tried when the first attempt changed nothing. An entry that
        // neither form recognises comes back as it was.
        return moved != entry ? moved : repointed(entry, name, app, restored, true);
    };
    // Until this has succeeded only the work folder has been written, so a failure up to here
    // leaves projects, kind folders and fonts as they were.
    if (!restoreBackXML(albumFile, project, relocate, error))
        return failed(error);

    // Then everything goes to its place, the album file last.
    for (const char* kind : kKinds)
        if (fs::is_directory(root / kind, ec) && !moveInto(root / kind, app / kind / (restored + "_" + kind), error))
            return failed(error);
    // A font that cannot be installed is only logged and the restore goes on, whereas a backup
    // stops when a font cannot be copied.
    if (fs::is_directory(root / kFonts, ec)) {
        for (const fs::path& font : listing(root / kFonts)) {
            fs::create_directories(fontFolder, ec);
            // An installed font of that name stays as it is.
            fs::copy_file(font, fontFolder / font.filename(), fs::copy_options::skip_existing, ec);
            if (ec)
                qWarning().noquote() << "Folianto: the font" << qPath(font.filename()) << "cannot be installed:"
                                     << QString::fromStdString(ec.message());
        }
    }
    // The extension is appended as text, so a project name with a dot stays whole:
    // "Summer.v2_Album" becomes "Summer.v2_Album.xlb".
    if (!moveInto(pageFolder, projects / project, error) ||
        !moveInto(albumFile, projects / (project + ".xlb"), error))
        return failed(error);
    if (progress)
        progress(maximum, maximum);
    // The caller receives the path of the restored album file, where a backup answers that of the
    // archive.
    return {Status::Done, {}, qPath(projects / (project + ".xlb"))};
}

} // namespace FOLProjectBackup
