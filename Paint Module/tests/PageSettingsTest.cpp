/*
 * Checks that the page record keeps its values through setters, clones and archives, and that its
 * page limits hold. The tests compare a fully filled record with what comes back from a copy or
 * from archived bytes, so a dropped field shows up as a mismatch. Damaged and shortened archives
 * are written by hand, value by value. Their order and integer widths must therefore follow what
 * initWithCoder reads, and a change of the format has to be repeated here.
 */
#include "CPageSettings.h"

#include "FOLArchiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

// Every field set to a value different from its initial one, cover values included.
CPageSettings coverRecord()
{
    CPageSettings ps;
    ps.setPageDesc(QStringLiteral("Photobook 30 \u00d7 30"));
    ps.setWidth(3543);
    ps.setHeight(2362);
    // Both sizes are exact in binary (20.25 is 20 + 1/4), so later checks can compare floats for
    // equality without a tolerance.
    ps.setOriginalWidth(30.5f);
    ps.setOriginalHeight(20.25f);
    ps.setUnit(3);
    ps.setDPI(300);
    // Four different components make a swapped channel or a lost alpha visible.
    ps.setOulineColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f));
    ps.setOutlineWidth(7);
    ps.setTopMargin(118);
    // A negative value is stored as it is and makes the round trip cover the sign, although
    // ValidityBounds expects a left margin below 0 to fail.
    ps.setLeftMargin(-5);
    ps.setCoverPageWidth(7400);
    ps.setCoverPageHeight(3700);
    ps.setCoverPageLeftMargin(40);
    ps.setCoverPageTopMargin(1);
    ps.setCenterMargin(12);
    ps.setCoverPageStyle(QStringLiteral("Cameo"));
    ps.setCoverPageType(QStringLiteral("Hard"));
    ps.setIsCoverPage(true);
    return ps;
}

std::vector<uint8_t> archive(const CPageSettings& ps)
{
    FOLArchiveWriter writer;
    ps.encodeWithCoder(writer);
    return writer.toBytes();
}

// Decoding starts only if the reader accepted the bytes. A false result can thus come from either
// stage, and callers cannot tell which.
bool unarchive(const std::vector<uint8_t>& bytes, CPageSettings& ps)
{
    FOLArchiveReader reader;
    return reader.fromBytes(bytes) && ps.initWithCoder(reader);
}

// The first nine values as an older writer stored them, then whatever `more` adds.
std::vector<uint8_t> handMade(const std::function<void(FOLArchiveWriter&)>& more)
{
    FOLArchiveWriter w;
    w.beginObject();
    w.encodeString("Old page");
    w.encodeInt32(1000);
    w.encodeInt32(800);
    w.encodeInt32(1);
    w.encodeInt32(150);
    // The two margins travel as 64-bit integers, unlike the 32-bit values around them, so decoding
    // has to narrow them to the record's fields.
    w.encodeInt64(10);
    w.encodeInt64(20);
    w.encodeColor(FOLArchiveColorF{0, 0, 1, 1});
    w.encodeInt32(3);
    // Runs before endObject, so the added values belong to the same object as the first nine.
    more(w);
    w.endObject();
    return w.toBytes();
}

TEST(PageSettings, FreshRecordHasInitialValues)
{
    CPageSettings ps;
    // The description starts empty but not null, while the two cover texts further down start
    // null. Archives keep that difference.
    EXPECT_FALSE(ps.getPageDesc().isNull());
    EXPECT_TRUE(ps.getPageDesc().isEmpty());
    // The fourth argument is alpha, so the initial border colour is a fully transparent red, which
    // is still a valid colour and not the same as QColor().
    EXPECT_EQ(ps.getOutlineColor(), QColor::fromRgbF(1, 0, 0, 0));
    // An OR is zero only if all its operands are zero, so one check covers twelve integers. A
    // failure does not show which of them was set.
    EXPECT_EQ(ps.getWidth() | ps.getHeight() | ps.getUnit() | ps.getDPI() | ps.getOutlineWidth()
                  | ps.getTopMargin() | ps.getLeftMargin() | ps.coverPageWidth() | ps.coverPageHeight()
                  | ps.coverPageLeftMargin() | ps.coverPageTopMargin() | ps.centerMargin(),
              0);
    EXPECT_EQ(ps.getOriginalWidth(), 0.0f);
    EXPECT_EQ(ps.getOriginalHeight(), 0.0f);
    EXPECT_TRUE(ps.getCoverPageStyle().isNull());
    EXPECT_TRUE(ps.getCoverPageType().isNull());
    EXPECT_FALSE(ps.isCoverPage());
}

TEST(PageSettings, CoverTextsIgnoreNullButKeepEmpty)
{
    CPageSettings ps;
    ps.setCoverPageStyle(QStringLiteral("Leather"));
    // A null text leaves the stored "Leather" in place, so null cannot be used to clear the style.
    ps.setCoverPageStyle(QString());
    EXPECT_EQ(ps.getCoverPageStyle(), QStringLiteral("Leather"));
    // The type is null at this point, so a non-null result afterwards proves that the empty text
    // was really stored.
    ps.setCoverPageType(QStringLiteral(""));
    EXPECT_FALSE(ps.getCoverPageType().isNull());
    EXPECT_TRUE(ps.getCoverPageType().isEmpty());
}

// The spine margin reads back what album setup stored, every time, and in copies.
TEST(PageSettings, CenterMarginReturnsStoredValue)
{
    CPageSettings ps;
    ps.setCenterMargin(12);
    EXPECT_EQ(ps.centerMargin(), 12);
    EXPECT_EQ(ps.centerMargin(), 12);
    // Zero has to replace the 12, as it is a margin like any other and not a sign for "no value".
    ps.setCenterMargin(0);
    EXPECT_EQ(ps.centerMargin(), 0);
    ps.setCenterMargin(59 + 1);
    EXPECT_EQ(ps.Clone1()->centerMargin(), 60);
}

TEST(PageSettings, CloneKeepsEveryValueAndIsIndependent)
{
    const CPageSettings source = coverRecord();
    std::unique_ptr<CPageSettings> clone = source.Clone1();
    ASSERT_TRUE(clone);
    EXPECT_TRUE(*clone == source);
    // These reads do not depend on operator==, which would hide a field that both the copy and the
    // comparison leave out.
    EXPECT_EQ(clone->getOriginalWidth(), 30.5f);
    EXPECT_EQ(clone->coverPageWidth(), 7400);
    EXPECT_EQ(clone->getCoverPageType(), QStringLiteral("Hard"));
    EXPECT_TRUE(clone->isCoverPage());

    // The source is const, so these changes could reach it only through state it shares with the
    // clone.
    clone->setPageDesc(QStringLiteral("changed"));
    clone->setCoverPageStyle(QStringLiteral("Plain"));
    clone->setOulineColor(Qt::green);
    EXPECT_EQ(source.getPageDesc(), QStringLiteral("Photobook 30 \u00d7 30"));
    EXPECT_EQ(source.getCoverPageStyle(), QStringLiteral("Cameo"));
    EXPECT_EQ(source.getOutlineColor(), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.8f));
}

TEST(PageSettings, ArchiveRoundTripKeepsEveryValue)
{
    CPageSettings absent;  // no description and no border colour travel as nil
    absent.setPageDesc(QString());
    absent.setOulineColor(QColor());
    const CPageSettings cases[] = {coverRecord(), CPageSettings(), absent};
    for (const CPageSettings& source : cases) {
        CPageSettings decoded;
        decoded.setWidth(1);  // must be overwritten, not merged
        ASSERT_TRUE(unarchive(archive(source), decoded));
        EXPECT_TRUE(decoded == source);
        // QString treats null and empty as equal, so a description that turned from null into
        // empty would pass a plain text comparison.
        EXPECT_EQ(decoded.getPageDesc().isNull(), source.getPageDesc().isNull());
        EXPECT_EQ(decoded.getOutlineColor().isValid(), source.getOutlineColor().isValid());
    }
}

// An owner (the canvas, the album) archives the record among its own values.
TEST(PageSettings, ArchiveNestsInsideOwnerSequence)
{
    FOLArchiveWriter w;
    w.encodeInt32(2);
    // The record goes into the owner's own writer, between two foreign values. If decoding took
    // one value too few or too many, the string behind it would not read back as "after".
    coverRecord().encodeWithCoder(w);
    w.encodeString("after");
    FOLArchiveReader r;
    ASSERT_TRUE(r.fromBytes(w.toBytes()));
    int32_t version = 0;
    std::string after;
    CPageSettings ps;
    ASSERT_TRUE(r.decodeInt32(version));
    ASSERT_TRUE(ps.initWithCoder(r));
    ASSERT_TRUE(r.decodeString(after));
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(ps == coverRecord());
    EXPECT_EQ(after, "after");
}

TEST(PageSettings, ArchiveOfNineValuesLeavesLaterFieldsInitial)
{
    // The target starts full, so the checks below show that missing values are reset: the cover
    // width has to go from 7400 to 0 and the centre margin from 12 to 0.
    CPageSettings ps = coverRecord();
    ASSERT_TRUE(unarchive(handMade([](FOLArchiveWriter&) {}), ps));
    EXPECT_EQ(ps.getPageDesc(), QStringLiteral("Old page"));
    EXPECT_EQ(ps.getWidth(), 1000);
    EXPECT_EQ(ps.getHeight(), 800);
    EXPECT_EQ(ps.getUnit(), 1);
    EXPECT_EQ(ps.getDPI(), 150);
    EXPECT_EQ(ps.getTopMargin(), 10);
    EXPECT_EQ(ps.getLeftMargin(), 20);
    EXPECT_EQ(ps.getOutlineColor(), QColor::fromRgbF(0, 0, 1, 1));
    EXPECT_EQ(ps.getOutlineWidth(), 3);
    EXPECT_EQ(ps.coverPageWidth(), 0);
    EXPECT_EQ(ps.centerMargin(), 0);
    EXPECT_EQ(ps.getOriginalWidth(), 0.0f);
    EXPECT_TRUE(ps.getCoverPageStyle().isNull());
    EXPECT_FALSE(ps.isCoverPage());
}

// A top margin that does not fit the 32-bit field.
std::vector<uint8_t> marginTooWide()
{
    FOLArchiveWriter w;
    w.beginObject();
    w.encodeString("x");
    // Fills width, height, unit and DPI, which come before the margin in the same order as in
    // handMade.
    for (int i = 0; i < 4; ++i)
        w.encodeInt32(1);
    // The cast comes before the addition, so the sum is the 64-bit value 2147483648. Adding 1 to
    // the 32-bit maximum itself would overflow.
    w.encodeInt64(int64_t(std::numeric_limits<int32_t>::max()) + 1);
    w.endObject();
    return w.toBytes();
}

TEST(PageSettings, DamagedArchiveIsRefusedAndLeavesRecordUntouched)
{
    const std::vector<uint8_t> good = archive(coverRecord());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // An archive may end after the ninth value, but a cover block that has been started must be
    // complete and of the right types. One extra float is therefore refused, while no extra value
    // at all is accepted in the test above.
    const Case cases[] = {
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 9)},
        {"margin beyond 32 bits", marginTooWide()},
        {"cover block cut short", handMade([](FOLArchiveWriter& w) { w.encodeFloat(1); })},
        {"cover value of wrong type", handMade([](FOLArchiveWriter& w) {
             w.encodeFloat(1);
             w.encodeFloat(2);
             w.encodeString("wide");
         })},
        {"colour component out of range", [] {
             FOLArchiveWriter w;
             w.beginObject();
             w.encodeString("x");
             for (int i = 0; i < 4; ++i)
                 w.encodeInt32(1);
             w.encodeInt64(0);
             w.encodeInt64(0);
             // The first component is 2, above the upper limit of 1. The other values are well
             // formed and all nine are there, so the colour is the only reason to refuse this
             // archive.
             w.encodeColor(FOLArchiveColorF{2, 0, 0, 1});
             w.encodeInt32(0);
             w.endObject();
             return w.toBytes();
         }()},
    };
    for (const Case& c : cases) {
        CPageSettings ps = coverRecord();
        EXPECT_FALSE(unarchive(c.bytes, ps)) << c.what;
        // A refused archive must not be applied in part. In the margin case the width 1 is read
        // before the bad value, and storing it at once would replace 3543 and break this equality.
        EXPECT_TRUE(ps == coverRecord()) << c.what;
    }
}

TEST(PageSettings, ValidityBounds)
{
    struct Case {
        const char* what;
        // Applied to a record that is valid beforehand, so a false result can only come from the
        // values set here.
        std::function<void(CPageSettings&)> change;
        bool valid;
    };
    // Limits are inclusive and probed on both sides: width 30000 passes and 30001 fails, DPI 600
    // passes and 601 fails. The 50 characters that pass are accented letters of two bytes each in
    // UTF-8, so the description limit counts characters and not bytes.
    const Case cases[] = {
        {"base", [](CPageSettings&) {}, true},
        {"empty description", [](CPageSettings& p) { p.setPageDesc(QStringLiteral("")); }, false},
        {"50 characters", [](CPageSettings& p) { p.setPageDesc(QString(50, QChar(u'\u00e9'))); }, true},
        {"51 characters", [](CPageSettings& p) { p.setPageDesc(QString(51, QChar('a'))); }, false},
        {"width 30000", [](CPageSettings& p) { p.setWidth(30000); }, true},
        {"width 30001", [](CPageSettings& p) { p.setWidth(30001); }, false},
        {"width 0", [](CPageSettings& p) { p.setWidth(0); }, false},
        {"width 1", [](CPageSettings& p) { p.setWidth(1); }, true},
        {"height 30000", [](CPageSettings& p) { p.setHeight(30000); }, true},
        {"height 30001", [](CPageSettings& p) { p.setHeight(30001); }, false},
        {"height 0", [](CPageSettings& p) { p.setHeight(0); }, false},
        {"unit 3", [](CPageSettings& p) { p.setUnit(3); }, true},
        {"unit 4", [](CPageSettings& p) { p.setUnit(4); }, false},
        {"unit -1", [](CPageSettings& p) { p.setUnit(-1); }, false},
        {"DPI 600", [](CPageSettings& p) { p.setDPI(600); }, true},
        {"DPI 601", [](CPageSettings& p) { p.setDPI(601); }, false},
        {"DPI 0", [](CPageSettings& p) { p.setDPI(0); }, false},
        {"DPI 1", [](CPageSettings& p) { p.setDPI(1); }, true},
        {"margins 10000", [](CPageSettings& p) { p.setTopMargin(10000); p.setLeftMargin(10000); }, true},
        {"top margin 10001", [](CPageSettings& p) { p.setTopMargin(10001); }, false},
        {"left margin -1", [](CPageSettings& p) { p.setLeftMargin(-1); }, false},
        {"border 10000", [](CPageSettings& p) { p.setOutlineWidth(10000); }, true},
        {"border 10001", [](CPageSettings& p) { p.setOutlineWidth(10001); }, false},
        {"margins 0", [](CPageSettings& p) { p.setTopMargin(0); p.setLeftMargin(0); p.setOutlineWidth(0); }, true},
        // The cover values and the original size are not page limits.
        {"cover values", [](CPageSettings& p) { p.setCoverPageWidth(99999); p.setCenterMargin(-3); }, true},
    };
    for (const Case& c : cases) {
        // The unit is not set and stays at its initial 0, which the base case shows to be allowed.
        // The description has to be set, because an empty one is refused.
        CPageSettings ps;
        ps.setPageDesc(QStringLiteral("A4"));
        ps.setWidth(2480);
        ps.setHeight(3508);
        ps.setDPI(300);
        ps.setTopMargin(50);
        ps.setLeftMargin(50);
        ps.setOutlineWidth(2);
        c.change(ps);
        EXPECT_EQ(ps.isValidPageSettings(), c.valid) << c.what;
    }
    // A fresh record has no description and zero width, height and DPI, so it is not valid until
    // it is filled.
    EXPECT_FALSE(CPageSettings().isValidPageSettings());
}

} // namespace
