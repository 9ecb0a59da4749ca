#include "FOLXmlFile.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

int treeDepth(const TiXmlNode* node)
{
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->ToElement())
            deepest = std::max(deepest, 1 + treeDepth(child));
    return deepest;
}

// The nesting the library itself builds from the text, errors or not (what it parsed stays).
int parsedDepth(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return treeDepth(&document);
}

std::string repeated(const std::string& piece, int count)
{
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.append(piece);
    return out;
}

} // namespace

// Each case's depth is what the library builds from it: whatever the library reads as a
// tag is counted, wherever a quote, comment or entity would hide it from a plainer scan.
TEST(XmlFile, NestingDepthIsWhatTheParserBuilds)
{
    const std::pair<std::string, int> cases[] = {
        {"<a><b/><c><d>x</d></c></a>", 3},
        {"<?xml version=\"1.0\"?><!-- <x><y><z> --><a/>", 1},
        {"<a><![CDATA[<b><c><d>]]></a>", 1},
        {"<a title=\"x>y\"><b t='/>'/></a>", 2},
        {"<a></a><b><c></c></b>", 2},
        {"", 0},
        // A quoted declaration value is read past its ">": the comment opener inside it
        // opens nothing.
        {"<?xml version=\"> <!--\" ?><a><b><c/></b></a>-->", 3},
        {"<?xml version='>' encoding=\"<![CDATA[\"?><a><b/></a>]]>", 2},
        {"<a><?XML standalone=\"><!--\"?><b><c/></b></a>-->", 3},
        // Other declaration tokens are not quoted values: the declaration ends at the first
        // ">", and the parser stops at the text after it.
        {"<?xml foo=\"<a>\"?><b/>", 0},
        // An entity runs to its ";" and hides what lies between from the parser.
        {"<a>&#x<!--x;<b><c/></b></a>-->", 3},
        {"<a b=\"&#x\"x;\"><c/></a>", 2},
        {"<a>&#x<b>x;</a>", 1},
        // Text after the last top-level node ends the parse; another node does not.
        {"<a/>x<b><c/></b>", 1},
        {"<a/><!x><b><c/></b>", 2},
        {std::string("<a>\0<b><c><d>", 13), 1},
        // An element is made before its tag is read, so a broken one still counts.
        {"<a><b", 2},
        {"\xEF\xBB\xBF<a><b/></a>", 2},
    };
    for (const auto& [text, depth] : cases) {
        EXPECT_EQ(FOLXmlNestingDepth(text), depth) << text;
        EXPECT_EQ(parsedDepth(text), depth) << text;
    }
}

// Texts deep enough to overflow the stack of a recursive parser, with the depth hidden
// from a scan that stops a declaration or an entity at its first ">" or quote: refused
// before parsing, quickly, and without a crash.
TEST(XmlFile, HiddenDeepNestingIsRefusedBeforeParsing)
{
    const int levels = 1200000;  // 3.6 MB of "<a>"
    const std::string deep = repeated("<a>", levels) + repeated("</a>", levels);
    const std::string texts[] = {
        "<?xml version=\"> <!--\" ?>" + deep + "-->",
        "<?xml version='1.0' encoding=\"><![CDATA[\"?>" + deep + "]]>",
        "<r>&#x<!--x;" + deep + "--></r>",
        "<r b=\"&#x\"x;\">" + deep + "</r>",
    };
    for (const std::string& text : texts) {
        EXPECT_GT(FOLXmlNestingDepth(text), kFOLXmlMaxDepth);
        TiXmlDocument document;
        std::string error;
        EXPECT_FALSE(FOLParseXmlText(document, text, "deep.xml", false, &error));
        EXPECT_NE(error.find("deep.xml: elements nested deeper than"), std::string::npos) << error;
    }
}

TEST(XmlFile, LineEndsBecomeLineFeedsAndTheTextEndsAtItsFirstZero)
{
    EXPECT_EQ(FOLXmlWithLineFeeds("a\r\nb\rc\n\r\nd\r"), "a\nb\nc\n\nd\n");
    EXPECT_EQ(FOLXmlWithLineFeeds(std::string("<a>x</a>\0\r\n<<", 14)), "<a>x</a>");
    for (const char* text : {"<a>\r\n  x\r\n</a>", "<a>\r  x\r</a>", "\xEF\xBB\xBF<a>\n  x\n</a>"}) {
        TiXmlDocument document;
        ASSERT_TRUE(FOLParseXmlText(document, text, "t.xml", false));
        EXPECT_STREQ(document.RootElement()->GetText(), "\n  x\n") << text;
    }
    // Lines are counted on the converted text.
    TiXmlDocument document;
    std::string error;
    EXPECT_FALSE(FOLParseXmlText(document, "<a>\r\r<b></a>", "cr.xml", false, &error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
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
