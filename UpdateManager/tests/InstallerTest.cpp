/*
 * Runs the updater's file and process operations on real folders and checks what is left on disk.
 * Most installer tests put files into the download folder, describe a release in XML, install it
 * and compare the application folder with what was there before. They cover both outcomes: a
 * finished install, and a failed one that has to restore the earlier state. The remaining tests
 * use the same folders for the status file, for clearing temporary folders and for starting and
 * stopping programs of the suite. Files must be in the download folder before install() runs,
 * since a listed file that is not there is skipped.
 */
#include "CSuitePrograms.h"
#include "CUpdateInstaller.h"
#include "CUpdatePaths.h"
#include "CUpdateStatusFile.h"
#include "support/TestFiles.h"
#include "support/ZipWriter.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder tree, named after the test, so that tests do not see each other's
// files. m_temp lies inside m_app, so a check of the whole application folder has to leave it out.
class InstallerTest : public ::testing::Test {
protected:
    // Clears the tree first as well, because a run that was broken off never reached TearDown.
    // Creating m_temp also creates the application folder above it.
    void SetUp() override
    {
        m_root = fs::path(FOL_TEST_APP_DIR) / "Temp" /
                 ("installer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        m_app = m_root / "app";
        m_temp = m_app / "#Updatetemp";
        fs::create_directories(m_temp);
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Wraps the entries in a release with a single root folder. The default root is escaped
    // because a raw < may not stand in an XML attribute; the reader sees <ApplicationDir>. The
    // entries are inserted as they are, so they must be well-formed XML.
    CReleaseDescription description(const std::string& entries, const std::string& root = "&lt;ApplicationDir&gt;")
    {
        return CReadReleaseDescription("<U><UpdateVersion>2</UpdateVersion><ReleaseHistory><Release><FileList>"
                                       "<Directory Name=\"" + root + "\">" + entries +
                                       "</Directory></FileList></Release></ReleaseHistory></U>");
    }

    // Places a file where the installer looks for fetched ones. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void download(const std::string& name, const QByteArray& bytes)
    {
        fs::create_directories(CDownloadFolder(m_temp));
        ASSERT_TRUE(WriteFile(QString::fromStdString((CDownloadFolder(m_temp) / name).string()), bytes));
    }

    fs::path m_root, m_app, m_temp;
};

// The first folder's leading parent step is dropped, so the files land in app/Contents and not
// beside the application folder. Config and Lab do not exist beforehand and have to be created on
// the way.
TEST_F(InstallerTest, SubRootWithParentStepAndNestedFolders)
{
    download("a.txt", "new a");
    download("b.xml", "bee");
    download("c.txt", "sea");
    writeText(m_app / "Contents" / "a.txt", "old a");
    const auto d = description("<Directory Name=\"..\\Contents\"><File Name=\"a.txt\"/><File Name=\"gone.txt\"/>"
                               "<Directory Name=\"Config\"><Directory Name=\"Lab\"><File Name=\"b.xml\"/>"
                               "<File Name=\"c.txt\"/></Directory></Directory></Directory>");
    CUpdateInstaller installer(m_app, m_temp);
    std::string error;
    ASSERT_TRUE(installer.install(d, error)) << error;
    EXPECT_EQ(readAll(m_app / "Contents" / "a.txt"), "new a");
    EXPECT_EQ(readAll(m_app / "Contents" / "Config" / "Lab" / "b.xml"), "bee");
    EXPECT_EQ(readAll(m_app / "Contents" / "Config" / "Lab" / "c.txt"), "sea");
    EXPECT_FALSE(fs::exists(m_app / "Contents" / "gone.txt"));  // not downloaded: skipped
    // The backups are needed only while an install can still fail, so a finished one leaves none.
    EXPECT_FALSE(fs::exists(CBackupFolder(m_temp)));
}

// Pack.zip holds everything below a folder with the package's own name, and that level is dropped:
// Pack/Y becomes app/Y and replaces the old file. Flat.zip has no such folder, so Z goes straight
// to app/Z.
TEST_F(InstallerTest, ZipPackageUnpacksIntoTheApplicationFolderAndIsDeleted)
{
    download("Pack.zip", MakeZip({{"Pack/X.app/run", "x"}, {"Pack/Y", "y"}}));
    download("Flat.zip", MakeZip({{"Z", "z"}}));
    writeText(m_app / "Y", "old y");
    std::vector<double> progress;
    CUpdateInstaller installer(m_app, m_temp);
    // The callback keeps a reference to progress, which is declared before the installer and so
    // outlives it.
    installer.onPackageProgress = [&](double p) { progress.push_back(p); };
    std::string error;
    ASSERT_TRUE(installer.install(description("<File Name=\"Pack.zip\"/><File Name=\"Flat.zip\"/>"), error)) << error;
    EXPECT_EQ(readAll(m_app / "X.app" / "run"), "x");
    EXPECT_EQ(readAll(m_app / "Y"), "y");
    EXPECT_EQ(readAll(m_app / "Z"), "z");
    EXPECT_FALSE(fs::exists(CDownloadFolder(m_temp) / "Pack.zip"));
    EXPECT_FALSE(fs::exists(CDownloadFolder(m_temp) / "Flat.zip"));
    // The values come in pairs of -1 and a percentage. Pack.zip has two entries, so 1 of 2 gives
    // 50 and 2 of 2 gives 100; Flat.zip counts afresh, and its only entry gives 100.
    EXPECT_EQ(progress, (std::vector<double>{-1, 50, -1, 100, -1, 100}));
}

// The good files stand before the bad package in the list, so that there are replaced files to
// restore when the package fails.
TEST_F(InstallerTest, AFailedStepRollsBackEverythingItReplaced)
{
    writeText(m_app / "a.txt", "old a");
    writeText(m_app / "Folianto", "old program");
    fs::permissions(m_app / "Folianto", fs::perms::owner_all);
    download("a.txt", "new a");
    download("Folianto", "new program");
    // Three ways out of the folder: a parent step, a symbolic link (Unix mode 0120777) and an
    // absolute path. In the first and third a harmless entry comes first, and that one must not
    // remain either.
    const std::vector<ZipEntry> hostile[] = {
        {{"ok", "1"}, {"../escaped", "x"}},
        {{"link", "/etc", 0120777}},
        {{"abs", "1"}, {"/tmp/abs", "x"}},
    };
    // Each round expects the old contents again, so it also shows that the round before left the
    // folder as it was.
    for (const auto& entries : hostile) {
        download("Bad.zip", MakeZip(entries));
        CUpdateInstaller installer(m_app, m_temp);
        std::string error;
        // New and Sub exist only through this install, so rolling back means removing created
        // folders as well as restoring files.
        EXPECT_FALSE(installer.install(description("<File Name=\"a.txt\"/><File Name=\"Folianto\"/>"
                                                   "<Directory Name=\"New\"><Directory Name=\"Sub\"><File Name=\"a.txt\"/>"
                                                   "</Directory></Directory><File Name=\"Bad.zip\"/>"),
                                       error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(readAll(m_app / "a.txt"), "old a");
        EXPECT_EQ(readAll(m_app / "Folianto"), "old program");
        EXPECT_FALSE(fs::exists(m_app / "New"));
        EXPECT_FALSE(fs::exists(m_app / "ok"));
        EXPECT_FALSE(fs::exists(m_root / "escaped"));
        EXPECT_FALSE(fs::exists(m_app / "link"));
    }

    // The same release without the bad package installs, and a program keeps its mode.
    CUpdateInstaller installer(m_app, m_temp);
    std::string error;
    // Folianto was put into the download folder once, before the loop. That it installs here shows
    // that the failed installs left the downloads in place.
    ASSERT_TRUE(installer.install(description("<File Name=\"a.txt\"/><File Name=\"Folianto\"/>"), error)) << error;
    EXPECT_EQ(readAll(m_app / "Folianto"), "new program");
    // Masks out the one bit of interest; the other permission bits may differ.
    EXPECT_EQ(fs::status(m_app / "Folianto").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

namespace {

// Every file below the folder with its bytes, the updater's temporary folder left out.
std::map<fs::path, std::string> contents(const fs::path& folder)
{
    std::map<fs::path, std::string> out;
    // Written with an explicit iterator because disable_recursion_pending() has to be called on
    // it.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename() == "#Updatetemp") {
            // Passing over the entry alone would not keep the iterator from descending into the
            // folder.
            it.disable_recursion_pending();
            continue;
        }
        // Folders get a marker of their own, so a leftover empty folder also makes two results
        // differ.
        out[fs::relative(it->path(), folder)] = it->is_regular_file() ? readAll(it->path()) : "<folder>";
    }
    return out;
}

} // namespace

// Package names that would, unpacked beside the package under their own name, meet the
// temporary folder itself, its parent or one of the installer's own folders.
TEST_F(InstallerTest, PackagesNamedLikeDotsOrTheInstallersFoldersHarmNothing)
{
    writeText(m_app / "a.txt", "old a");
    writeText(m_app / "Config" / "lab.xml", "lab");
    // Leaves out the temporary folder, so the downloads added later do not disturb the comparison.
    const auto before = contents(m_app);
    const QByteArray pack = MakeZip({{"inside", "x"}});

    // "." and ".." are no package names: the release is refused and nothing is touched.
    for (const std::string name : {"..zip", "...zip"}) {
        SCOPED_TRACE(name);
        download(name, pack);
        // Without the ending .zip, "..zip" leaves "." and "...zip" leaves "..". Used as a folder
        // name beside the package, these would mean the download folder itself and its parent.
        const auto d = description("<File Name=\"" + name + "\"/>");
        EXPECT_NE(d.refusal.find("package name"), std::string::npos) << d.refusal;
        std::string error;
        // The refusal already stands in the description, and install() has to turn it into a
        // failure before it touches a file.
        EXPECT_FALSE(CUpdateInstaller(m_app, m_temp).install(d, error));
        EXPECT_EQ(contents(m_app), before);
        EXPECT_TRUE(fs::exists(CDownloadFolder(m_temp) / name));
    }

    // Packages named after the installer's folders unpack like any other; when a later
    // step fails, what they and the rest replaced comes back from intact backups.
    const std::string named[] = {"download", "partial", "backup", "unpack", ".replaced", ".partial", "#Updatetemp"};
    // Each of the seven packages also carries an a.txt, so this file is replaced eight times.
    // Rolling back must bring back "old a", not one of the copies in between.
    std::string entries = "<File Name=\"a.txt\"/>";
    for (const std::string& name : named)
        entries += "<File Name=\"" + name + ".zip\"/>";
    // Run before each of the two installs, so the second has its full set of downloads whatever
    // the first used up.
    const auto load = [&] {
        download("a.txt", "new a");
        for (const std::string& name : named)
            download(name + ".zip", MakeZip({{QByteArray::fromStdString(name + ".txt"), QByteArray::fromStdString(name)},
                                              {"a.txt", QByteArray::fromStdString("packed " + name)}}));
    };
    load();
    download("Bad.zip", MakeZip({{"ok", "1"}, {"../escaped", "x"}}));
    std::string error;
    EXPECT_FALSE(CUpdateInstaller(m_app, m_temp).install(description(entries + "<File Name=\"Bad.zip\"/>"), error));
    EXPECT_EQ(contents(m_app), before);
    EXPECT_FALSE(fs::exists(m_root / "escaped"));

    load();
    ASSERT_TRUE(CUpdateInstaller(m_app, m_temp).install(description(entries), error)) << error;
    for (const std::string& name : named)
        EXPECT_EQ(readAll(m_app / (name + ".txt")), name);
    EXPECT_EQ(readAll(m_app / "a.txt"), "packed #Updatetemp");  // the last package's copy
    EXPECT_EQ(readAll(m_app / "Config" / "lab.xml"), "lab");
    EXPECT_FALSE(fs::exists(CBackupFolder(m_temp)));
}

// The installer clears only folders strictly inside its temporary folder.
TEST_F(InstallerTest, OnlyFoldersInsideTheTemporaryFolderAreCleared)
{
    writeText(m_temp / "unpack" / "0" / "f", "x");
    writeText(m_app / "keep", "k");
    // The paths must be resolved before they are judged: unpack/.. is the temporary folder itself
    // and unpack/../.. is the application folder, although both begin with m_temp.
    for (const fs::path& folder : {m_temp, m_temp / "unpack" / "..", m_temp / "unpack" / ".." / "..", m_app,
                                   m_root, fs::path("/")})
        EXPECT_FALSE(CClearFolder(m_temp, folder)) << folder;
    EXPECT_EQ(readAll(m_app / "keep"), "k");
    EXPECT_EQ(readAll(m_temp / "unpack" / "0" / "f"), "x");
    // A trailing dot changes nothing: this is still unpack, strictly inside, and the folder goes
    // together with its contents.
    EXPECT_TRUE(CClearFolder(m_temp, m_temp / "unpack" / "."));
    EXPECT_FALSE(fs::exists(m_temp / "unpack"));
    EXPECT_TRUE(fs::exists(m_temp));
}

TEST_F(InstallerTest, RootsOutsideTheApplicationFolderAreRefused)
{
    download("a.txt", "a");
    fs::create_directories(m_app / "Config");
    fs::create_directory_symlink(m_root, m_app / "Config" / "up");
    const std::pair<std::string, std::string> cases[] = {
        {"/etc", "<File Name=\"a.txt\"/>"},
        {"..", "<File Name=\"a.txt\"/>"},
        {"&lt;ApplicationDir&gt;", "<Directory Name=\"..\\..\\..\"><File Name=\"a.txt\"/></Directory>"},
        {"Config\\up", "<File Name=\"a.txt\"/>"},
        {"&lt;ApplicationDir&gt;", "<File Name=\"z\"/><Directory Name=\"Config\"><Directory Name=\"up\">"
                                   "<File Name=\"a.txt\"/></Directory></Directory>"},
    };
    for (const auto& [root, entries] : cases) {
        CUpdateInstaller installer(m_app, m_temp);
        std::string error;
        EXPECT_FALSE(installer.install(description(entries, root), error)) << root << " " << entries;
        // The place where a.txt would land through ".." or through the link.
        EXPECT_FALSE(fs::exists(m_root / "a.txt"));
    }
    // A relative root inside the folder is fine.
    CUpdateInstaller installer(m_app, m_temp);
    std::string error;
    // Backslashes separate folders here too, and the missing Lab folder is created.
    EXPECT_TRUE(installer.install(description("<File Name=\"a.txt\"/>", "Config\\Lab"), error)) << error;
    EXPECT_TRUE(fs::exists(m_app / "Config" / "Lab" / "a.txt"));
}

TEST_F(InstallerTest, StatusFileIsCreatedOrUpdatedInPlace)
{
    const fs::path status = m_app / "Updater" / "UpdateClient_Status.xml";
    EXPECT_FALSE(CReadInstalledVersion(status));
    // The Updater folder does not exist yet, so recording has to create it along with the file.
    ASSERT_TRUE(CRecordInstalledVersion(status, "1.9"));
    const std::string created = readAll(status);
    EXPECT_NE(created.find("<?xml version=\"1.0\" encoding=\"utf-8\" ?>"), std::string::npos) << created;
    EXPECT_NE(created.find("<UpdatePostponeTick>1</UpdatePostponeTick>"), std::string::npos);
    EXPECT_EQ(CReadInstalledVersion(status), "1.9");

    writeText(status, "<Configuration><ApplicationVersion>1.9</ApplicationVersion>"
                      "<UpdatePostponeTick>7</UpdatePostponeTick><Other>kept</Other></Configuration>");
    // Only the version may change: the tick stays 7 instead of the 1 a new file gets, and the
    // unknown element survives.
    ASSERT_TRUE(CRecordInstalledVersion(status, "1.10"));
    EXPECT_EQ(CReadInstalledVersion(status), "1.10");
    const std::string updated = readAll(status);
    EXPECT_NE(updated.find("<UpdatePostponeTick>7</UpdatePostponeTick>"), std::string::npos) << updated;
    EXPECT_NE(updated.find("<Other>kept</Other>"), std::string::npos);

    writeText(status, "<Configuration><Appl");  // unreadable: left alone
    EXPECT_FALSE(CRecordInstalledVersion(status, "2"));
    EXPECT_EQ(readAll(status), "<Configuration><Appl");
}

// A stand-in for a program of the suite: a copy of sleep under the program's name.
QProcess* startFake(const fs::path& folder, const std::string& name)
{
    fs::create_directories(folder);
    // A copy, so that the running process has its executable in this folder and under this name,
    // which is how the programs are told apart.
    fs::copy_file("/bin/sleep", folder / name, fs::copy_options::overwrite_existing);
    auto* p = new QProcess;
    // Sleeps 30 seconds, so a process that is not stopped still ends by itself. The caller owns
    // the returned QProcess.
    p->start(QString::fromStdString((folder / name).string()), {"30"});
    p->waitForStarted(5000);
    return p;
}

TEST_F(InstallerTest, ProgramsAreStoppedByProcessOfThisFolderOnly)
{
    // One process that should match, one with the same name in another folder, and one in the
    // right folder whose name is not in the suite.
    std::unique_ptr<QProcess> mine(startFake(m_app, "Retintor"));
    std::unique_ptr<QProcess> other(startFake(m_root / "other", "Retintor"));
    std::unique_ptr<QProcess> notSuite(startFake(m_app, "sleepy"));
    ASSERT_EQ(CRunningSuiteProgram(m_app, "Retintor"), std::vector<pid_t>{pid_t(mine->processId())});

    // sleepy is running in this folder, but its name is not one of the suite's, so the call fails
    // and the process lives on.
    EXPECT_FALSE(CStopSuiteProgram(m_app, "sleepy", 1000));
    EXPECT_TRUE(CStopSuiteProgram(m_app, "Retintor", 5000));
    EXPECT_TRUE(mine->waitForFinished(5000));
    EXPECT_EQ(other->state(), QProcess::Running);
    EXPECT_EQ(notSuite->state(), QProcess::Running);
    other->kill();
    notSuite->kill();
    // Waits for the end of both processes before TearDown removes the folders they were started
    // from.
    other->waitForFinished();
    notSuite->waitForFinished();
}

TEST_F(InstallerTest, OnlySuiteProgramsOfTheFolderAreStarted)
{
    const fs::path marker = m_app / "started";
    // Writes its working directory to a relative path, so the marker appears in the application
    // folder only if the program was started there.
    writeText(m_app / "Outpress", "#!/bin/sh\necho \"$PWD\" > started\n");
    fs::permissions(m_app / "Outpress", fs::perms::owner_all);
    writeText(m_app / "tool", "#!/bin/sh\necho x > started\n");
    fs::permissions(m_app / "tool", fs::perms::owner_all);
    // Three reasons to refuse: tool is no suite name, Retintor may not be executed, and Folianto
    // is not in the folder.
    writeText(m_app / "Retintor", "not executable");
    EXPECT_FALSE(CStartSuiteProgram(m_app, "tool"));
    EXPECT_FALSE(CStartSuiteProgram(m_app, "Retintor"));
    EXPECT_FALSE(CStartSuiteProgram(m_app, "Folianto"));
    ASSERT_TRUE(CStartSuiteProgram(m_app, "Outpress"));
    // The start does not wait for the script, so the marker is polled: 250 times 20 ms, at most
    // about 5 seconds of sleeping.
    for (int i = 0; i < 250 && readAll(marker).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(readAll(marker), m_app.string() + "\n");
}

} // namespace
