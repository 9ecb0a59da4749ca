/*
 * Checks that the values the archiver writes into XML elements come back unchanged through the
 * unarchiver, and that the Base64 codec agrees with its own size calculations. The XML tests
 * either parse a literal fragment and read a typed value from its root, or write into a bare
 * TinyXML element and read that same element back. The Base64 tests go through two helpers that
 * size a buffer, fill it and hand back a standard container. Absent, malformed and out-of-range
 * input is covered next to the ordinary cases.
 */
#include "CBase64.h"
#include "FOLNumberText.h"
#include "FOLXmlArchiver.h"
#include "FOLXmlFile.h"
#include "FOLXmlUnarchiver.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Parses a small fragment and answers its root element (kept alive by the document).
const TiXmlElement* parse(TiXmlDocument& document, const std::string& xml)
{
    // A failed expectation does not stop the helper, so a fragment that does not parse still
    // reaches the return, where the root may be null.
    EXPECT_TRUE(FOLParseXmlText(document, xml, "test.xml", false));
    return document.RootElement();
}

std::string encode(const std::vector<unsigned char>& bytes)
{
    CBase64 codec;
    CBase64::Buffer out;
    // The size counts the terminating zero, which is why the last byte is checked below and why
    // the buffer can be returned as a plain C string.
    const int size = codec.CreateMatchingEncodingBuffer(static_cast<unsigned>(bytes.size()), out);
    codec.EncodeBuffer(bytes.data(), static_cast<unsigned>(bytes.size()), out.get());
    EXPECT_EQ(out.get()[size - 1], '\0');
    return out.get();
}

std::vector<unsigned char> decode(const std::string& text)
{
    CBase64 codec;
    CBase64::Buffer out;
    codec.CreateMatchingDecodingBuffer(text.c_str(), out);
    // The count returned, not the buffer's size, decides how many bytes belong to the result.
    const int n = codec.DecodeBuffer(text.c_str(), reinterpret_cast<unsigned char*>(out.get()));
    return std::vector<unsigned char>(out.get(), out.get() + n);
}

} // namespace

TEST(XmlValues, BooleansRealsAndRectangles)
{
    TiXmlDocument d;
    const std::pair<const char*, bool> booleans[] = {
        {"<b>true</b>", true}, {"<b>TRUE</b>", false}, {"<b>True</b>", false}, {"<b/>", false}, {"<b>1</b>", false}};
    for (const auto& [xml, value] : booleans)
        EXPECT_EQ(FOLUnarchiver::getBoolFromElement(parse(d, xml)), value) << xml;

    TiXmlElement parent("p");
    // The constructor argument sets the number of decimals: 12.5 becomes "12.500000" with 6 and
    // "12.50" with 2.
    FOLArchiver page(6), album(2);
    EXPECT_STREQ(page.addReal(&parent, "R", 12.5)->GetText(), "12.500000");
    EXPECT_STREQ(album.addReal(&parent, "R", 12.5)->GetText(), "12.50");
    EXPECT_STREQ(FOLArchiver::addInt(&parent, "I", -42)->GetText(), "-42");

    // A real rectangle at the origin of 10 by 10 reads back as itself.
    for (const FOLRect& rect : {FOLMakeRect(0, 0, 10, 10), FOLMakeRect(0, 0, 10, 11), FOLMakeRect(-3.5f, 2, 0, 0)}) {
        // A fresh element for each rectangle keeps the children of the previous one from being
        // read again.
        TiXmlElement element("Rect");
        page.addRectangle(&element, rect);
        EXPECT_EQ(FOLUnarchiver::getRectFromElem(&element), rect);
    }
    // A missing child counts as 0: with only X and Height given, Y and Width are 0.
    EXPECT_EQ(FOLUnarchiver::getRectFromElem(parse(d, "<r><X>4</X><Height>2</Height></r>")), FOLMakeRect(4, 0, 0, 2));
    EXPECT_EQ(FOLUnarchiver::getPointFromElement(parse(d, "<p><Y>7.25</Y></p>")), (FOLPoint{0, 7.25f}));
    EXPECT_EQ(FOLUnarchiver::getSizeFromElem(nullptr), FOLSize());
}

TEST(XmlValues, NumbersUseTheCLocaleWhateverTheUsersLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the string the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
#ifdef FOL_TEST_LOCALE_DIR
    // glibc looks up LOCPATH while loading a locale, so it has to be set before the calls below.
    setenv("LOCPATH", FOL_TEST_LOCALE_DIR, 1);
#endif
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    TiXmlElement parent("p");
    FOLArchiver writer(6);
    const TiXmlElement* written = writer.addReal(&parent, "R", 1234.5);
    EXPECT_STREQ(written->GetText(), "1234.500000");
    EXPECT_FLOAT_EQ(FOLFloatValue(std::string_view(written->GetText())), 1234.5f);
    // Reading stops at the comma even though the active locale takes it for the decimal point, so
    // "3,5" gives 3.
    EXPECT_FLOAT_EQ(FOLFloatValue(std::string_view("3,5")), 3.0f);
    // The locale belongs to the whole process; left changed, it would carry over into the tests
    // that run next.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(XmlValues, Colours)
{
    TiXmlDocument d;
    const QColor noAlpha = FOLUnarchiver::getColorFromElement(parse(d, "<c><Red>1</Red><Green>0.5</Green><Blue>0</Blue></c>"));
    EXPECT_EQ(noAlpha.alphaF(), 0.0f);
    // QColor keeps its components as 16-bit integers, so 0.5 comes back only approximately.
    EXPECT_NEAR(noAlpha.greenF(), 0.5, 1e-3);

    FOLArchiver writer(6);
    TiXmlElement element("Color");
    writer.addColor(&element, QColor::fromRgbF(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(FOLUnarchiver::getColorFromElement(&element), QColor::fromRgbF(0.25f, 0.5f, 0.75f, 1.0f));
    TiXmlElement none("Color");
    writer.addColor(&none, std::nullopt);
    EXPECT_EQ(none.FirstChildElement(), nullptr);

    // Catalogue colours: 0..255 components, an alpha of 0 taken from the opacity.
    const QColor clear = FOLUnarchiver::getColorLikeWinFromElement(
        parse(d, "<c><Alpha>0</Alpha><Red>255</Red><Green>51</Green><Blue>0</Blue></c>"), 80);
    // The opacity is a percentage, so 80 gives an alpha of 0.8, while green is 51 / 255 = 0.2.
    EXPECT_NEAR(clear.alphaF(), 0.8, 1e-3);
    EXPECT_NEAR(clear.greenF(), 0.2, 1e-3);
    // An alpha other than 0 wins over the opacity, and it is a fraction of 1 even though the
    // colours run to 255.
    const QColor half = FOLUnarchiver::getColorLikeWinFromElement(parse(d, "<c><Alpha>0.5</Alpha></c>"), 80);
    EXPECT_NEAR(half.alphaF(), 0.5, 1e-3);
    // Hostile values are held to the colour range.
    const QColor wild = FOLUnarchiver::getColorFromElement(parse(d, "<c><Alpha>9</Alpha><Red>-4</Red></c>"));
    EXPECT_EQ(wild.alphaF(), 1.0f);
    EXPECT_EQ(wild.redF(), 0.0f);
}

TEST(XmlValues, Dates)
{
    TiXmlDocument d;
    EXPECT_FALSE(FOLUnarchiver::getDateFromElem(parse(d, "<Date/>")).isValid());
    EXPECT_FALSE(FOLUnarchiver::getDateFromElem(nullptr).isValid());
    EXPECT_FALSE(FOLUnarchiver::getDateFromElem(parse(d, "<Date>yesterday</Date>")).isValid());
    const QDateTime read = FOLUnarchiver::getDateFromElem(parse(d, "<Date>2024-02-29 13:45:10 -0130</Date>"));
    ASSERT_TRUE(read.isValid());
    // The offset of -0130 lies behind UTC, so 13:45:10 plus 1:30 is 15:15:10.
    EXPECT_EQ(read.toUTC(), QDateTime(QDate(2024, 2, 29), QTime(15, 15, 10), Qt::UTC));

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000);
    TiXmlElement element("Date");
    FOLArchiver::addDate(&element, now);
    EXPECT_EQ(FOLUnarchiver::getDateFromElem(&element), now);
    TiXmlElement empty("Date");
    FOLArchiver::addDate(&empty, QDateTime());
    EXPECT_EQ(empty.GetText(), nullptr);
}

TEST(Base64, VectorsAndSizes)
{
    EXPECT_EQ(encode({'a', 'b', 'c'}), "YWJj");
    EXPECT_EQ(encode({'a', 'b'}), "YWI=");
    EXPECT_EQ(encode({'a'}), "YQ==");
    CBase64 codec;
    // Four symbols for every three bytes begun, two more for the line break after 57 bytes, and
    // one for the terminating zero: 58 bytes need 80 + 2 + 1 = 83.
    const std::pair<unsigned, int> sizes[] = {{0, 1}, {1, 5}, {57, 79}, {58, 83}};
    for (const auto& [n, e] : sizes)
        EXPECT_EQ(codec.CalculateRecquiredEncodeOutputBufferSize(n), e) << n;

    const std::string full = encode(std::vector<unsigned char>(57, 'x'));
    EXPECT_EQ(full.size(), 78u);
    EXPECT_EQ(full.substr(76), "\r\n");
    // 56 bytes also fill 76 symbols, but the last group is padded and no line break follows it.
    EXPECT_EQ(encode(std::vector<unsigned char>(56, 'x')).size(), 76u);

    const char* padded = "YWJjZGVmZw==";
    // Twelve symbols stand for 9 bytes, less one for each of the two padding signs.
    EXPECT_EQ(codec.CalculateRecquiredDecodeOutputBufferSize(padded), 7);
    EXPECT_EQ(decode(padded), std::vector<unsigned char>({'a', 'b', 'c', 'd', 'e', 'f', 'g'}));
    EXPECT_EQ(decode("YW\r\nJj"), decode("YWJj"));

    unsigned char out[4] = {};
    // A count of 4 is no valid triple, so the output must stay untouched.
    codec.EncodeByteTriple(reinterpret_cast<const unsigned char*>("abcd"), 4, reinterpret_cast<char*>(out));
    EXPECT_EQ(out[0], 0);
}

TEST(Base64, RoundTripsEveryLengthUpTo200)
{
    // The fixed seed repeats the same bytes on every run, so a failing length can be reproduced.
    std::mt19937 random(13);
    for (unsigned n = 0; n <= 200; ++n) {
        std::vector<unsigned char> bytes(n);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());
        const std::string text = encode(bytes);
        EXPECT_EQ(decode(text), bytes) << n;
        // Line breaks only after full lines of 76 symbols.
        for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
            EXPECT_EQ((at + 2) % 78, 0u) << n;
    }
}

TEST(Base64, HostileTextNeverWritesPastItsSize)
{
    // Padding inside the text would decode to more than D promises.
    const char* hostile = "AAAAAAA\n==";
    CBase64 codec;
    const int size = codec.CalculateRecquiredDecodeOutputBufferSize(hostile);
    // The buffer has exactly the size promised, with no spare room to hide a byte too many.
    std::vector<unsigned char> out(static_cast<size_t>(size));
    EXPECT_LE(codec.DecodeBuffer(hostile, out.data()), size);
    EXPECT_EQ(codec.DecodeBuffer("", out.data()), 0);
}
