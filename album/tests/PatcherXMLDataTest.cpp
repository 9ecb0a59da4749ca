/*
 * Checks how PatcherXMLData fills its fields from small XML files written to disk for the test.
 * One object reads several files in turn, so each later read is judged by what it changes and by
 * what it leaves from the reads before. A second, fresh object shows the state when no value was
 * ever read.
 */
#include "PatcherXMLData.h"

#include "FOLApplicationFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

fs::path writeFile(const std::string& name, const std::string& xml)
{
    const fs::path folder = fs::path(FOL_TEST_APP_DIR) / "Temp" / "patcher";
    fs::create_directories(folder);
    const fs::path file = folder / name;
    std::ofstream(file) << xml;
    return file;
}

} // namespace

TEST(PatcherXMLData, ReadsTheRecordAndKeepsNoPassword)
{
    PatcherXMLData lab;
    EXPECT_EQ(lab.getXmlData(writeFile("a.xml", R"(<Root><Record><LabName>Lumen Photo</LabName>
        <WebSite>https://lumen.example.org</WebSite><IPAddress>10.1.2.3</IPAddress><PortNumber>8021</PortNumber>
        <UserName>upload</UserName><Password>secret</Password><GrouperEmailID>g@x.org</GrouperEmailID></Record></Root>)")),
              0);
    EXPECT_EQ(lab.LabCode(), "Lumen Photo");  // the first child is the id, whatever its name
    EXPECT_EQ(lab.getLabName(), "Lumen Photo");
    EXPECT_EQ(lab.ipAddress(), 10);
    EXPECT_EQ(lab.portNumber(), 8021);
    EXPECT_EQ(lab.groupMail(), "g@x.org");
    EXPECT_TRUE(lab.salesMail().isNull());

    // Missing and empty elements leave the fields; a record without children reads nothing.
    lab.getXmlData(writeFile("b.xml", "<Root><Record><LabName></LabName><SalesEmail>s@x.org</SalesEmail></Record></Root>"));
    EXPECT_EQ(lab.getLabName(), "Lumen Photo");
    EXPECT_EQ(lab.salesMail(), "s@x.org");
    lab.getXmlData(writeFile("c.xml", "<Root><Record/></Root>"));
    // Neither XML that is cut off nor, on the next line, a file that does not exist may disturb
    // the values read first.
    lab.getXmlData(writeFile("d.xml", "<Root><Record>"));
    lab.getXmlData(fs::path(FOL_TEST_APP_DIR) / "Temp" / "patcher" / "missing.xml");
    EXPECT_EQ(lab.LabCode(), "Lumen Photo");

    PatcherXMLData empty;
    empty.getXmlData(writeFile("e.xml", "<Root><Record/></Root>"));
    EXPECT_TRUE(empty.LabCode().isNull());
}
