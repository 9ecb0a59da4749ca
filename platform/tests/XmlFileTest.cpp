#include "FOLXmlFile.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(XmlFile, NestingDepthSkipsWhatIsNotAnElement)
{
    const std::pair<const char*, int> cases[] = {
        {"<a><b/><c><d>x</d></c></a>", 3},
        {"<?xml version=\"1.0\"?><!-- <x><y><z> --><a/>", 1},
        {"<a><![CDATA[<b><c><d>]]></a>", 1},
        {"<a title=\"x>y\"><b t='/>'/></a>", 2},
        {"<a></a><b><c></c></b>", 2},
        {"", 0},
    };
    for (const auto& [text, depth] : cases)
        EXPECT_EQ(FOLXmlNestingDepth(text), depth) << text;
}

TEST(XmlFile, Utf8Validity)
{
    const std::pair<const char*, bool> cases[] = {
        {"plain", true}, {"Gr\xC3\xB6\xC3\x9F" "e", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x93\xB7", true},
        {"\xC3\x28", false}, {"\xC0\xAF", false}, {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false}, {"\xFF", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(FOLIsValidUtf8(text), valid) << text;
}

TEST(XmlFile, WhiteSpaceIsKeptOrCondensedPerCallOnAnyThread)
{
    const std::string xml = "<a>  two  spaces  </a>";
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                TiXmlDocument document;
                const bool condense = (t % 2) == 0;
                ASSERT_TRUE(FOLParseXmlText(document, xml, "t.xml", condense));
                const std::string text = document.RootElement()->GetText();
                if (text != (condense ? "two spaces" : "  two  spaces  "))
                    ++wrong[static_cast<size_t>(t)];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int count : wrong)
        EXPECT_EQ(count, 0);
}

TEST(XmlFile, ErrorsNameTheFileAndPlace)
{
    TiXmlDocument document;
    std::string error;
    EXPECT_FALSE(FOLParseXmlText(document, "<a>\n<b></a>", "broken.xml", false, &error));
    EXPECT_EQ(error.rfind("broken.xml: ", 0), 0u);
    EXPECT_NE(error.find("line"), std::string::npos);
    EXPECT_FALSE(FOLLoadXmlFile(document, "/nonexistent/file.xml", false, &error));
    EXPECT_NE(error.find("/nonexistent/file.xml"), std::string::npos);

}
