/*
 * Feeds short XML texts to the release reader and checks what it collects: files to fetch, folder
 * entries, and programs to stop and to start. Two outcomes are kept apart throughout: a text that
 * cannot be read leaves readable false, while a release that was read but must not be installed
 * carries a refusal text. The other tests check the rules an update also depends on, namely the
 * order of versions, paths that stay inside a folder and the entries a package may hold. Most
 * cases are tables run through one loop, and each test stands by itself.
 */
#include "CReleaseDescription.h"
#include "CUpdatePaths.h"
#include "CZipPackage.h"
#include "../../platform/tests/FOLHostileXml.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// Puts the children directly below the Release element in the order given, which matters because
// the reader goes by their position.
std::string release(const std::string& releaseChildren, const std::string& version = "2.1")
{
    return "<Update><UpdateVersion>" + version + "</UpdateVersion><ReleaseHistory><Release>" + releaseChildren +
           "</Release></ReleaseHistory></Update>";
}

// The default root is the escaped form of <ApplicationDir>. The entries are inserted without
// escaping, so each case has to pass valid XML.
std::string fileList(const std::string& entries, const std::string& root = "&lt;ApplicationDir&gt;")
{
    return "<FileList><Directory Name=\"" + root + "\">" + entries + "</Directory></FileList>";
}

// Keeps the order of the downloads, so comparing the result checks the order as well as the names.
Strings names(const CReleaseDescription& d)
{
    Strings out;
    for (const auto& f : d.downloads)
        out.push_back(f.name);
    return out;
}

TEST(ReleaseDescription, WalksFilesFoldersAndProgramLists)
{
    // Other inside Lab counts as a file, while Skipped on the upper level is ignored. In the
    // program lists the path before the last backslash and the ending .app are dropped:
    // "..\Folianto.app" becomes "Folianto".
    const auto d = CReadReleaseDescription(release(
        fileList("<File Name=\"a.txt\" Size=\"100\"/>"
                 "<File Name=\"a.txt\" Size=\"100\"/>"  // named twice: fetched and counted once
                 "<Directory Name=\"Config\"><Directory Name=\"Lab\">"
                 "<File Name=\"b.xml\" Size=\"20\"/><Other Name=\"c.xml\"/></Directory></Directory>"
                 "<Directory Name=\"Empty\"/><Skipped Name=\"d\"/>") +
        "<Terminate><List><Terminate Name=\"Folianto.app\"/><Terminate Name=\"Retintor.app\"/></List></Terminate>"
        "<Execute><List><Execute Name=\"..\\Folianto.app\"/></List></Execute>"));
    ASSERT_TRUE(d.readable);
    EXPECT_TRUE(d.refusal.empty()) << d.refusal;
    EXPECT_EQ(d.version, "2.1");
    EXPECT_EQ(names(d), (Strings{"a.txt", "b.xml", "c.xml"}));
    std::uint64_t total = 0;
    for (const auto& f : d.downloads)
        total += f.size;
    // 100 for a.txt, counted once, and 20 for b.xml; c.xml has no size and adds 0.
    EXPECT_EQ(total, 120u);
    EXPECT_FALSE(d.downloads[2].hasSize);  // listed without a size: none is checked
    EXPECT_EQ(d.terminateApps, (Strings{"Folianto", "Retintor"}));
    EXPECT_EQ(d.launchApps, (Strings{"Folianto"}));
    EXPECT_EQ(d.rootName, "<ApplicationDir>");
    EXPECT_FALSE(d.hasSubRoot);
    // The two a.txt entries, Config and Empty. The repeated file is a single download but keeps
    // both of its entries, which puts Config at index 2.
    ASSERT_EQ(d.entries.size(), 4u);
    EXPECT_EQ(d.entries[2].name, "Config");
    EXPECT_EQ(d.entries[2].name2, "Lab");
    EXPECT_EQ(d.entries[2].files, (Strings{"b.xml", "c.xml"}));
    EXPECT_FALSE(d.entries[3].hasSubfolder);
}

TEST(ReleaseDescription, ReleaseChildrenCountByPosition)
{
    // The stop list is the second child and the start list the third, whatever the first one is
    // called. A child in the second place that is not Terminate is not used as a stop list.
    struct Case {
        const char* children;
        Strings terminate, launch;
    } cases[] = {
        // "Execute" in the second position: no stop list, and the third position is empty.
        {"<FileList/><Execute><L><Execute Name=\"..\\Folianto.app\"/></L></Execute>", {}, {}},
        {"<Other/><Terminate><L><Terminate Name=\"Nuvaro.app\"/></L></Terminate>"
         "<Execute><L><Execute Name=\"a\\b\\Outpress.app\"/></L></Execute>",
         {"Nuvaro"}, {"Outpress"}},
        {"<Other/><Other/><Execute><L><Execute Name=\"Retintor\"/></L></Execute>", {}, {"Retintor"}},
    };
    for (const Case& c : cases) {
        const auto d = CReadReleaseDescription(release(c.children));
        EXPECT_EQ(d.terminateApps, c.terminate) << c.children;
        EXPECT_EQ(d.launchApps, c.launch) << c.children;
    }
}

TEST(ReleaseDescription, SubRootLosesItsLeadingParentStep)
{
    // The leading "..\" goes, so the sub-root is Contents inside the application folder. Once
    // there is a sub-root, only its own files are read.
    const auto d = CReadReleaseDescription(
        release(fileList("<Directory Name=\"..\\Contents\"><File Name=\"a.txt\" Size=\"5\"/></Directory>"
                         "<File Name=\"unread.txt\" Size=\"1\"/>")));
    EXPECT_TRUE(d.hasSubRoot);
    EXPECT_EQ(d.subRoot, "Contents");
    EXPECT_EQ(names(d), (Strings{"a.txt"}));  // the root's other children are not read
}

TEST(ReleaseDescription, MissingRequiredElementsLeaveItEmpty)
{
    // Each text breaks off one level further down: no XML at all, no version, no history, no
    // release. None may leave anything to fetch or to stop.
    const char* cases[] = {
        "not xml <",
        "<Update><Other/></Update>",
        "<Update><UpdateVersion>3</UpdateVersion><Other/></Update>",
        "<Update><UpdateVersion>3</UpdateVersion><ReleaseHistory><Other/></ReleaseHistory></Update>",
    };
    for (const char* xml : cases) {
        const auto d = CReadReleaseDescription(xml);
        EXPECT_TRUE(d.downloads.empty()) << xml;
        EXPECT_TRUE(d.terminateApps.empty()) << xml;
    }
    EXPECT_FALSE(CReadReleaseDescription("not xml <").readable);
    // A character cut off at the end is refused before the XML library can read past it.
    EXPECT_FALSE(CReadReleaseDescription("<Updat Name=\"../../pdare><Update\xd1").readable);
    // C0 AF is an overlong form of the slash and not valid UTF-8, so the text is refused; C3 BC in
    // the next line is a proper two-byte character.
    EXPECT_FALSE(CReadReleaseDescription("<U a=\"\xc0\xaf\"/>").readable);
    EXPECT_TRUE(CReadReleaseDescription("<U a=\"\xc3\xbc\"/>").readable);
    EXPECT_FALSE(CReadReleaseDescription("<Update><Other/></Update>").hasVersion);
    // The version is kept even though no history follows it.
    EXPECT_EQ(CReadReleaseDescription(cases[2]).version, "3");
}

TEST(ReleaseDescription, UnsafeNamesAndBadHashesAreRefused)
{
    // 64 hexadecimal digits, the length of a SHA-256 value. The last case needs two that are well
    // formed but differ, so that only the conflict between them can cause the refusal.
    const std::string good = std::string(64, 'a');
    const std::string cases[] = {
        fileList("<File Name=\"../../etc/passwd\" Size=\"1\"/>"),
        fileList("<File Name=\"..\\evil\" Size=\"1\"/>"),
        fileList("<File Name=\"..\" Size=\"1\"/>"),
        fileList("<File Size=\"1\"/>"),
        fileList("<File Name=\"z\"/><Directory Name=\"..\"><Directory Name=\"x\"><File Name=\"a\"/></Directory></Directory>"),
        fileList("<File Name=\"a\" SHA256=\"1234\"/>"),
        fileList("<File Name=\"a\" SHA256=\"" + good + "\"/><File Name=\"a\" SHA256=\"" + std::string(64, 'b') + "\"/>"),
    };
    for (const std::string& c : cases)
        EXPECT_FALSE(CReadReleaseDescription(release(c)).refusal.empty()) << c;
    // A space in a name is allowed. The hash is given in capitals and stored in small letters, so
    // later comparisons need only one form.
    const auto ok = CReadReleaseDescription(release(fileList("<File Name=\"a b.txt\" SHA256=\"" +
                                                             std::string(64, 'C') + "\"/>")));
    EXPECT_TRUE(ok.refusal.empty());
    EXPECT_EQ(ok.downloads.at(0).sha256, std::string(64, 'c'));
}

TEST(UpdateVersions, CompareByTheirNumericParts)
{
    // Parts compare as numbers, so 1.10 is above 1.9, and missing parts count as zero, so 2.0
    // equals 2.0.0. Letters decide when the numbers are equal. The 20-digit part is larger than a
    // 64-bit integer can hold and must still compare as the larger one.
    struct Case {
        const char *a, *b;
        int order;
    } cases[] = {
        {"1.10", "1.9", 1}, {"1.9", "1.10", -1}, {"2.0", "10.0", -1}, {"2.0", "2.0", 0},
        {"2.0", "2.0.0", 0}, {"2.0.1", "2.0", 1}, {" 3.1 ", "3.1", 0}, {"1.02", "1.2", 0},
        {"1.2b", "1.2a", 1}, {"99999999999999999999.1", "9.1", 1}, {"0", "0.0.1", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(UpdatePaths, NamesStayInsideTheApplicationFolder)
{
    namespace fs = std::filesystem;
    const fs::path base = fs::path(FOL_TEST_APP_DIR) / "Temp" / "updater-paths";
    fs::remove_all(base);
    fs::create_directories(base / "in");
    // A link inside the folder that leads to the file system root; in/out/etc must be refused
    // because of where it ends, not how it is spelled.
    fs::create_directory_symlink("/", base / "in" / "out");

    EXPECT_EQ(CConfinedPath(base, "in\\sub"), base / "in" / "sub");
    // A parent step is no reason to refuse by itself. What counts is where the path ends: in/../in
    // is still inside, while in/../../x is not.
    EXPECT_EQ(CConfinedPath(base, "in/../in"), base / "in");
    EXPECT_EQ(CConfinedPath(base, (base / "in").string()), base / "in");
    for (const char* outside : {"..", "in/../../x", "/etc", "in\\..\\..\\x", "in/out/etc"})
        EXPECT_FALSE(CConfinedPath(base, outside)) << outside;
    fs::remove_all(base);

    EXPECT_EQ(CLastComponent("http://lab/a/b/release.xml"), "release.xml");
    // The query is cut off before the last part is taken. An address that ends in a slash or in
    // ".." gives an empty name.
    EXPECT_EQ(CLastComponent("lab/a/release.xml?x=1"), "release.xml");
    EXPECT_EQ(CLastComponent("http://lab/a/"), "");
    EXPECT_EQ(CLastComponent("http://lab/a/.."), "");
    EXPECT_TRUE(CIsSuiteProgram("Retintor"));
    EXPECT_FALSE(CIsSuiteProgram("bash"));
    // The list holds bare names, so the ending .app has to be removed before asking.
    EXPECT_FALSE(CIsSuiteProgram("Folianto.app"));
}

TEST(ZipPackage, EntriesThatCouldLeaveTheFolderAreRefused)
{
    // Besides paths that lead outside, entries that are not plain files are refused: mode 0120777
    // is a symbolic link and 0020644 a character device. An entry without a name is refused too.
    struct Case {
        std::vector<ZipEntry> entries;
        bool ok;
    } cases[] = {
        {{{"Pack/X.app/run", "x"}, {"Pack/Y", "y"}}, true},
        {{{"../evil", "x"}}, false},
        {{{"a/../../evil", "x"}}, false},
        {{{"/etc/evil", "x"}}, false},
        {{{"a\\..\\evil", "x"}}, false},
        {{{"link", "/etc", 0120777}}, false},
        {{{"dev", "", 0020644}}, false},
        {{{"", "x"}}, false},
    };
    for (const Case& c : cases) {
        const QByteArray zip = MakeZip(c.entries);
        const auto listing = CCheckZipEntries(reinterpret_cast<const std::uint8_t*>(zip.constData()),
                                              std::size_t(zip.size()));
        EXPECT_EQ(listing.ok, c.ok) << c.entries[0].name.toStdString() << " " << listing.error;
    }
    const QByteArray zip = MakeZip({{"a", "1"}});
    // A zip file ends with the record that leads to its directory, so losing even the last byte
    // must be noticed, as must an empty buffer.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), std::size_t(zip.size() - 1)})
        EXPECT_FALSE(CCheckZipEntries(reinterpret_cast<const std::uint8_t*>(zip.constData()), cut).ok) << cut;
}

} // namespace

// Nesting hidden from a plain scan is refused before parsing, without a crash.
TEST(ReleaseDescription, HiddenDeepNestingIsRefused)
{
    for (const std::string& text : FOLHostileXmlTexts())
        EXPECT_FALSE(CReadReleaseDescription(text).readable);
}

// A listed Size is a whole number of bytes; anything else refuses the release.
TEST(ReleaseDescription, SizesAreWholeNumbers)
{
    struct Case {
        const char* files;
        bool refused;
        std::uint64_t size;
    };
    // 18446744073709551615 is the largest 64-bit value and is accepted; one more overflows and
    // refuses the release. Signs, fractions, exponents and an empty text are refused as well. Two
    // different sizes for one name conflict, and the first, 5, stays; a size given only by the
    // second entry is taken over.
    const Case cases[] = {
        {"<File Name=\"a\" Size=\"12\"/>", false, 12},
        {"<File Name=\"a\" Size=\"18446744073709551615\"/>", false, 18446744073709551615u},
        {"<File Name=\"a\" Size=\"18446744073709551616\"/>", true, 0},
        {"<File Name=\"a\" Size=\"x\"/>", true, 0},
        {"<File Name=\"a\" Size=\"1.5\"/>", true, 0},
        {"<File Name=\"a\" Size=\"-1\"/>", true, 0},
        {"<File Name=\"a\" Size=\"+1\"/>", true, 0},
        {"<File Name=\"a\" Size=\"1e3\"/>", true, 0},
        {"<File Name=\"a\" Size=\"\"/>", true, 0},
        {"<File Name=\"a\" Size=\"5\"/><File Name=\"a\" Size=\"6\"/>", true, 5},
        {"<File Name=\"a\"/><File Name=\"a\" Size=\"6\"/>", false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        const auto d = CReadReleaseDescription(release(fileList(c.files)));
        EXPECT_EQ(!d.refusal.empty(), c.refused) << d.refusal;
        // A refused release still lists its single download. ASSERT stops here if it does not,
        // because the next line reads the first element.
        ASSERT_EQ(d.downloads.size(), 1u);
        EXPECT_EQ(d.downloads[0].size, c.size);
    }
}
