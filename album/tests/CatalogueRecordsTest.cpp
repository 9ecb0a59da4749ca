/*
 * Pins down how catalogue texts turn into values and how the catalogue's records keep and copy
 * them. The parser tests feed in number, money and list texts and expect the readable leading part
 * or a neutral value, never an error. The record tests pass null texts and pointers to setters and
 * copy whole records, then compare pointers to tell shared parts from copied ones. Neither the
 * reaction to null nor the sharing is uniform across the records, so the expectations are spelled
 * out field by field.
 */
#include "CConfig.h"
#include "FOLDecimal.h"
#include "FOLNumberText.h"

#include <gtest/gtest.h>

#include <climits>

TEST(NumberTexts, LeadingNumberTheWayTheCatalogueMeansIt)
{
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // The two readers stop at different places: in 1e2x the integer ends before the e and gives 1,
    // while the float takes the exponent and gives 100. Too large an integer stops at INT_MAX
    // although the float still holds 1e11. Words such as inf and hexadecimal digits are not read
    // as numbers.
    const Case cases[] = {
        {"12abc", 12, 12.0f}, {"abc", 0, 0.0f},     {" 3.5", 3, 3.5f},   {"-7 pages", -7, -7.0f},
        {"+4", 4, 4.0f},      {"", 0, 0.0f},        {".5", 0, 0.5f},     {"1e2x", 1, 100.0f},
        {"inf", 0, 0.0f},     {"99999999999", INT_MAX, 1e11f}, {"0x1A", 0, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FOLIntValue(QString::fromLatin1(c.text)), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(FOLFloatValue(QString::fromLatin1(c.text)), c.asFloat) << c.text;
    }
    EXPECT_EQ(FOLIntValue(QString()), 0);

    CPage page;
    // The same rules apply through the record: a leading blank is skipped, the width keeps its
    // fraction and the DPI loses it.
    page.setPageWidth(" 3.5");
    page.setDPI(" 3.5");
    EXPECT_FLOAT_EQ(page.getPageWidth(), 3.5f);
    EXPECT_EQ(page.getDPI(), 3);
}

TEST(NumberTexts, MoneyIsExact)
{
    struct Case {
        const char* text;
        const char* twoDecimals;
    };
    // Halves round away from zero on both sides, so 0.125 gives 0.13 and -0.125 gives -0.13. Text
    // after the number is ignored as in the readers above.
    const Case cases[] = {{"0.1", "0.10"}, {"29.95", "29.95"}, {"0.125", "0.13"}, {"-0.125", "-0.13"},
                          {"12abc", "12.00"}, {"x", "0.00"}, {"1.0000005", "1.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(FOLDecimal::fromText(c.text).toString(2), c.twoDecimals) << c.text;
    // Ten times 0.1 is exactly 1, as binary floats would not give it.
    FOLDecimal sum;
    for (int i = 0; i < 10; ++i)
        sum = sum + FOLDecimal::fromText("0.1");
    EXPECT_EQ(sum, FOLDecimal::fromText("1"));
    // 0.35 times 3 is exactly 1.05; the text is then filled up with zeros to the six places asked
    // for.
    EXPECT_EQ((FOLDecimal::fromText("0.35") * 3).toString(6), "1.050000");
    // A twenty-digit amount does not fit and gives zero units instead of a wrapped number.
    EXPECT_EQ(FOLDecimal::fromText("99999999999999999999").units(), 0);
}

TEST(CommaLists, EntriesWithCommasSurvive)
{
    // Blanks around an entry belong to it and must survive both directions.
    const QStringList plain = {"20", " 40", "60 "};
    EXPECT_EQ(FOLJoinCommaList(plain), "20, 40,60 ");
    EXPECT_EQ(FOLSplitCommaList("20, 40,60 "), plain);
    // Commas and backslashes inside an entry have to be escaped when joining, otherwise the first
    // entry would come back as two.
    const QStringList taxes = {"VAT 7,5%", "Eco\\fee", ""};
    EXPECT_EQ(FOLSplitCommaList(FOLJoinCommaList(taxes)), taxes);
    EXPECT_TRUE(FOLSplitCommaList("").isEmpty());
    EXPECT_EQ(FOLSplitCommaList("a\\b"), QStringList({"a\\b"}));  // a lone backslash stays
}

TEST(CatalogueRecords, TextSettersKeepClearOrEmpty)
{
    CCover cover;
    // A null text has three possible effects, depending on the setter: the old value is kept, the
    // field becomes null, or it becomes empty but not null. Callers that test isNull depend on the
    // difference.
    cover.setCurrency("EUR");
    cover.setCurrency(QString());
    EXPECT_EQ(cover.getCurrency(), "EUR");  // kept
    cover.setCameoImage(QString());
    cover.setWeightUnit(QString());
    cover.setRefImage(QString());
    for (const QString& text : {cover.getCameoImage(), cover.getWeightUnit(), cover.getRefImage()}) {
        EXPECT_FALSE(text.isNull());
        EXPECT_TRUE(text.isEmpty());
    }
    ProductCategory category;
    category.setProdCatDescription(QString());
    category.setProdCatImageName(QString());
    EXPECT_FALSE(category.getProdCatDescription().isNull());
    EXPECT_FALSE(category.getProdCatImageName().isNull());
    CConfig config;
    config.SetDescription(QString());
    EXPECT_TRUE(config.GetDescription().isNull());  // cleared

    CRefImages images;
    // Two fields of one record differ here: the tooltip ignores a null text, the mouse-over image
    // takes it over.
    images.setRefTolltip("tip");
    images.setRefTolltip(QString());
    images.setRefMouseOverImage(QString());
    EXPECT_EQ(images.getRefTolltip(), "tip");
    EXPECT_TRUE(images.getRefMouseOverImage().isNull());
}

TEST(CatalogueRecords, DefaultsOfSidesRectanglesAndFills)
{
    CDisplaySides side;
    EXPECT_EQ(side.getDispSidesflagPrint(), 1);
    // A side passes a null fill pattern on to its reader, whereas a rectangle below answers with a
    // default record. Only readers of a side have to check for null.
    side.setfillPattern(nullptr);
    EXPECT_EQ(side.getfillPattern(), nullptr);
    // The setter returns the object itself, so calls can be chained.
    EXPECT_EQ(&side.setDispSidesWidthF(2.5f), &side);

    CDisplayRect rect;
    EXPECT_EQ(rect.getetPrint(), 0);
    rect.setfillPattern(nullptr);
    rect.setOutline(nullptr);
    ASSERT_NE(rect.getfillPattern(), nullptr);
    EXPECT_EQ(rect.getfillPattern()->getFillPatternType(), 0);
    EXPECT_EQ(rect.getfillPattern()->getFillPattGradFirst(), QColor::fromRgbF(0, 0, 0, 1));
    EXPECT_EQ(rect.getfillPattern()->getFillPattFileName(), "");
    EXPECT_EQ(rect.getfillPattern()->getFillPattopacity(), 0);
    ASSERT_NE(rect.getOutlin(), nullptr);
    EXPECT_FALSE(rect.getOutlin()->getOutlinecolor().has_value());

    // The copied print flag is the low byte of the source's, read as a signed char.
    CDisplayRect source;
    // The low byte of 0x1FF is 0xFF, which is -1 as a signed char; the higher bit is lost in the
    // copy.
    source.setPrint(0x1FF);
    rect.retrieveData(&source);
    EXPECT_EQ(rect.getetPrint(), -1);
}

TEST(CatalogueRecords, DisplaySideOfAlignmentFindsTheFirst)
{
    CPage page;
    auto a = std::make_shared<CDisplaySides>();
    // The alignment is set as text but looked up as a number. Both sides carry 15, so the result
    // shows that list order decides.
    a->setDispSidesAlignment("15");
    auto b = std::make_shared<CDisplaySides>();
    b->setDispSidesAlignment("15");
    page.setDisplaySides({a, b});
    EXPECT_EQ(page.getDisplaySideOfAlignment(15), a);
    EXPECT_EQ(page.getDisplaySideOfAlignment(16), nullptr);
    EXPECT_EQ(CCover().getDisplaySideOfAlignment(15), nullptr);
}

TEST(CatalogueRecords, CopiesShareOrCopyAsEachFieldSays)
{
    auto side = std::make_shared<CDisplaySides>();
    side->setDispSidesTooltip("spine");
    auto rect = std::make_shared<CDisplayRect>();
    auto accessories = std::make_shared<CAccessoriesCategory>();
    CRefImages images;
    images.setRefdescription("Hard cover");

    CCover cover;
    cover.setPageQty({"20", "40", "60"});
    cover.setIndexOfPgQty(2);
    cover.setDisplaySides({side});
    cover.setDisplayRects({rect});
    cover.setListAccessoriesCategory({accessories});
    cover.setRefImages(&images);
    // From here on, different pointers mean a copy and equal pointers mean a shared object. A
    // change to the original side therefore does not reach the cover.
    EXPECT_NE(cover.getDisplaySides()[0], side);  // the cover keeps its own sides

    CCover copy;
    copy.retrieveData(cover);
    EXPECT_EQ(copy.getIndexOfPgQty(), 2);
    EXPECT_EQ(copy.getPageQty(), cover.getPageQty());
    EXPECT_NE(copy.getDisplaySides()[0], cover.getDisplaySides()[0]);
    // The content is compared as well, since a different pointer alone could also be a blank side.
    EXPECT_EQ(copy.getDisplaySides()[0]->getDispSidesTooltip(), "spine");
    // Rectangles and accessories stay shared between the copies, so a change through one cover
    // shows in the other.
    EXPECT_EQ(copy.getDisplayRects()[0], rect);
    EXPECT_EQ(copy.getListAccessoriesCategory()[0], accessories);
    EXPECT_NE(copy.getRefImages(), cover.getRefImages());
    EXPECT_EQ(copy.getRefImages()->getRefdescription(), "Hard cover");

    CPage page;
    page.setDisplaySides({side});
    CPage pageCopy;
    pageCopy.retriveData(page);
    EXPECT_EQ(pageCopy.getDisplaySides()[0], side);  // page sizes share their sides

    auto sharedCover = std::make_shared<CCover>();
    CConfig config;
    config.setListCover({sharedCover});
    config.setrefImagelist(&images);
    CConfig configCopy;
    configCopy.retrieveData(config);
    EXPECT_EQ(configCopy.getListCover()[0], sharedCover);
    // Copying a configuration mixes both ways: the covers are shared, the reference images are
    // duplicated.
    EXPECT_NE(configCopy.getrefImagelist(), config.getrefImagelist());

    COutline outline;
    outline.setOutlinecolor(QColor(Qt::red));
    outline.setOutlineThickness("3");
    CDisplaySides withOutline;
    withOutline.setOutline(&outline);
    // Changed after it was handed over: the side still reports 3, so it no longer depends on the
    // local outline.
    outline.setOutlineThickness("9");
    EXPECT_EQ(withOutline.getOutlin()->getOutlineThickness(), 3);  // a copy, not the original
}
