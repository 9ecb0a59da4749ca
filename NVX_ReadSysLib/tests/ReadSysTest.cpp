/*
 * Tests the lab configuration reader from file bytes to getter results. A test describes its
 * values as records, which the support writer scrambles into Magnata.sys; RSYS999 loads them and
 * the getters are compared with the expected texts, switches or port. The reader's slots outlive a
 * load, and several tests depend on that: they load old values first and then show which ones a
 * shorter, damaged or oversized file leaves in place. Alerts land in a recording sink, so a test
 * can also demand that none was raised.
 */
#include "NVX_ReadSysLib.h"

#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"
#include "support/MagnataWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecordingSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override { alerts.push_back(alert); }
    std::vector<FOLAlert> alerts;
};

// The length comes from GetLength, so the units must end with a zero.
std::u16string text(const unsigned short* units)
{
    return std::u16string(reinterpret_cast<const char16_t*>(units), GetLength(units));
}
std::u16string text(const std::u16string& value) { return value; }
// The marker keeps "no value" apart from an empty text in a comparison.
std::u16string text(const std::optional<std::u16string>& value) { return value ? *value : u"<null>"; }

// Each test gets its own application folder and starts from a file of empty values,
// since the reader keeps values across loads.
class ReadSysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::path(FOL_TEST_APP_DIR) / "Temp" / ("labcfg-" + std::string(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        FOLSetApplicationFolder(m_folder);
        m_sink = std::make_shared<RecordingSink>();
        FOLSetErrorSink(m_sink);
        // Naming only the highest slot, 44, makes the writer emit 45 empty records, so each slot
        // is overwritten and nothing remains from an earlier test.
        load(MagnataRecordsFor({{kNVXSlotCount - 1, ""}}));
    }
    void TearDown() override
    {
        FOLSetErrorSink(nullptr);
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        fs::remove_all(m_folder);
    }
    fs::path file() const { return m_folder / "Magnata.sys"; }
    void load(const std::vector<MagnataRecord>& records)
    {
        // A failed assertion leaves only this helper: the load is skipped, but the calling test
        // runs on.
        ASSERT_TRUE(WriteMagnataFile(file(), records));
        RSYS999();
    }
    // Takes finished bytes, so a test can cut or damage them after the records were laid out.
    void loadBytes(const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(WriteMagnataBytes(file(), bytes));
        RSYS999();
    }

    fs::path m_folder;
    std::shared_ptr<RecordingSink> m_sink;
};

// The getter is a std::function because some entries are lambdas that fix an application code.
struct TextGetter {
    const char* name;
    std::function<std::u16string()> get;
    int slot;
};

// Pairs each text getter with the slot it must read. The slot order does not follow the getter
// names: G590499 reads slot 3 and G590399 slot 4, and the add-bar link of code 3 sits in slot 36,
// before that of code 2 in slot 37. Slot 14, the port, and the switch slots are tested apart, as
// they do not answer texts.
const std::vector<TextGetter>& textGetters()
{
    static const std::vector<TextGetter> getters = {
        {"G590099", G590099, 0}, {"G590199", G590199, 1}, {"G590299", G590299, 2},
        {"G590499", G590499, 3}, {"G590399", G590399, 4}, {"G550699", G550699, 11},
        {"G550099", G550099, 12}, {"G550799", G550799, 13}, {"G540699", G540699, 16},
        {"G510699", G510699, 17}, {"G530991", G530991, 20}, {"G530992", G530992, 21},
        {"G530993", G530993, 22}, {"G530994", G530994, 23}, {"G530995", G530995, 24},
        {"G530996", G530996, 25}, {"G520699(1)", [] { return text(G520699(1)); }, 26},
        {"G520699(2)", [] { return text(G520699(2)); }, 27}, {"G520699(3)", [] { return text(G520699(3)); }, 28},
        {"G499999(2)", [] { return text(G499999(2)); }, 34}, {"G499999(3)", [] { return text(G499999(3)); }, 35},
        {"G480699(3)", [] { return text(G480699(3)); }, 36}, {"G480699(2)", [] { return text(G480699(2)); }, 37},
        {"G479999(2)", [] { return text(G479999(2)); }, 38}, {"G479999(3)", [] { return text(G479999(3)); }, 39},
        {"G49FMAC", G49FMAC, 44},
    };
    return getters;
}

struct SwitchGetter {
    const char* name;
    int (*get)();
    int slot;
};

const std::vector<SwitchGetter> kSwitchGetters = {
    {"I590599", I590599, 5}, {"I586699", I586699, 6}, {"I530958", I530958, 7},
    {"I576699", I576699, 8}, {"I530957", I530957, 9}, {"I556699", I556699, 10},
    {"I546699", I546699, 15}, {"I566699", I566699, 18}, {"I530956", I530956, 19},
};

TEST_F(ReadSysTest, EveryGetterReadsItsOwnSlot)
{
    std::map<int, std::string> values;
    // Each value carries its own slot number, so a getter that reads a neighbour's slot is caught.
    // The two accented characters add a two-byte and a three-byte sequence.
    for (int slot = 0; slot < kNVXSlotCount; ++slot)
        values[slot] = "slot " + std::to_string(slot) + " \xC3\xA9\xE2\x82\xAC";  // é €
    for (const SwitchGetter& s : kSwitchGetters)
        values[s.slot] = "f";
    values[14] = "21";
    load(MagnataRecordsFor(values));

    for (const TextGetter& g : textGetters()) {
        std::string ascii = "slot " + std::to_string(g.slot) + " ";
        // Widening char by char is right only because this part is plain ASCII; the other two
        // characters are appended as units.
        std::u16string want(ascii.begin(), ascii.end());
        want += u"\u00E9\u20AC";
        EXPECT_EQ(text(g.get()), want) << g.name;
    }
    EXPECT_EQ(G550899(), 21);
    for (const SwitchGetter& s : kSwitchGetters) {
        // A fresh copy turns the previous switch back to "f", so exactly one switch is on in each
        // round. Two getters sharing a slot would then both answer 1.
        std::map<int, std::string> on = values;
        on[s.slot] = "t";
        load(MagnataRecordsFor(on));
        for (const SwitchGetter& other : kSwitchGetters)
            EXPECT_EQ(other.get(), other.slot == s.slot ? 1 : 0) << s.name << " set, read " << other.name;
    }
    EXPECT_TRUE(m_sink->alerts.empty());
}

TEST_F(ReadSysTest, RecordOfAnotherKindStillUsesUpItsIndex)
{
    auto records = MagnataRecordsFor({{3, "sales@lab.example"}, {4, "support@lab.example"}});
    // The writer's default kind is 6. With kind 5 the record's value is ignored, but slot 3 is
    // still passed over; otherwise the support address would land there and G590499 would return
    // it.
    records[3].kind = 5;
    load(records);
    EXPECT_EQ(text(G590499()), u"");
    EXPECT_EQ(text(G590399()), u"support@lab.example");
}

TEST_F(ReadSysTest, ValuesStayWhatTheyWereAndReloadGivesNewValues)
{
    load(MagnataRecordsFor({{0, "Old Lab"}, {1, "42"}}));
    const std::u16string first = G590099();
    EXPECT_EQ(first, u"Old Lab");

    // A shorter file replaces only the values it supplies; a value already handed out
    // stays as it was.
    load(MagnataRecordsFor({{0, "New Lab"}}));
    EXPECT_EQ(G590099(), u"New Lab");
    EXPECT_EQ(G590199(), u"42");
    EXPECT_EQ(first, u"Old Lab");
}

// Readers on several threads while another thread loads other lab values: every value
// read is one whole value, never a mix of two.
TEST_F(ReadSysTest, GettersAreSafeFromSeveralThreads)
{
    // The two labs differ in length as well as content, 18 units against 3 for the name, so a
    // half-replaced value would match neither.
    const auto labA = MagnataBytes(MagnataRecordsFor({{0, "Alpha Laboratories"}, {12, "alpha-user"}, {14, "21"}}));
    const auto labB = MagnataBytes(MagnataRecordsFor({{0, "Bee"}, {12, "b"}, {14, "2121"}}));
    // Loaded before the readers start, since the empty values from SetUp would count as mixed.
    RSYS999(labA.data(), labA.size());
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                const std::u16string name = G590099(), user = G550099();
                const int port = G550899();
                // Each value is checked on its own. A load may fall between two getter calls, so
                // the name of one lab with the user of the other is allowed.
                if ((name != u"Alpha Laboratories" && name != u"Bee") || (user != u"alpha-user" && user != u"b")
                    || (port != 21 && port != 2121))
                    ++mixed;
            }
        });
    }
    for (int i = 0; i < 400; ++i) {
        const auto& lab = i % 2 ? labA : labB;
        RSYS999(lab.data(), lab.size());
    }
    // The readers loop until this is set, so it must come before the joins.
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(mixed, 0);
}

// The lab file is asked for on every profile access; it is read only when it changed.
TEST_F(ReadSysTest, TheLabFileIsReadAgainOnlyWhenItChanged)
{
    load(MagnataRecordsFor({{0, "Lab One"}}));
    // The count runs on for the whole process, so only differences from this point mean anything.
    const std::uint64_t reads = NVXLabFileReadCount();
    for (int i = 0; i < 5; ++i)
        RSYS999();
    EXPECT_EQ(NVXLabFileReadCount(), reads);
    EXPECT_EQ(G590099(), u"Lab One");

    // The same size, rewritten: read again.
    ASSERT_TRUE(WriteMagnataFile(file(), MagnataRecordsFor({{0, "Lab Two"}})));
    RSYS999();
    EXPECT_EQ(NVXLabFileReadCount(), reads + 1);
    EXPECT_EQ(G590099(), u"Lab Two");

    // Values loaded from elsewhere in between: the file is read again.
    const auto bytes = MagnataBytes(MagnataRecordsFor({{0, "Memory"}}));
    RSYS999(bytes.data(), bytes.size());
    RSYS999();
    // One read came from the rewrite and one from this return to the file; the load from bytes
    // adds none.
    EXPECT_EQ(NVXLabFileReadCount(), reads + 2);
    EXPECT_EQ(G590099(), u"Lab Two");
}

TEST_F(ReadSysTest, SwitchesAndLabMaster)
{
    struct Case { const char* value; int available; int labMaster; };
    // The availability switch goes by the first character, so "true" is on while "yt" and "T" are
    // off. The lab master needs the whole value to be "t", so "true" gives 0 there.
    const Case cases[] = {{"t", 1, 1}, {"true", 1, 0}, {"f", 0, 0}, {"", 0, 0}, {"T", 0, 0}, {"yt", 0, 0}};
    for (const Case& c : cases) {
        load(MagnataRecordsFor({{5, c.value}, {6, c.value}}));
        EXPECT_EQ(I586699(), c.available) << c.value;
        EXPECT_EQ(I590599(), c.labMaster) << c.value;
    }
}

TEST_F(ReadSysTest, InvalidApplicationCodesAlertAndAnswerNull)
{
    const std::string badCode = "Invalid Application Code.";
    const std::string badLink = "Invalid case for Add Bar Link";
    struct Case { const char* name; std::function<std::optional<std::u16string>()> get; std::string alert; };
    // The valid codes differ by getter: 1 is accepted for the update address but not for the
    // software id or ORD version. The add-bar link has a message of its own for 1 and 4, while 0
    // gets the general one.
    const Case cases[] = {
        {"G480699(4)", [] { return G480699(4); }, badLink},
        {"G480699(1)", [] { return G480699(1); }, badLink},
        {"G480699(0)", [] { return G480699(0); }, badCode},
        {"G520699(0)", [] { return G520699(0); }, badCode},
        {"G520699(4)", [] { return G520699(4); }, badCode},
        {"G499999(1)", [] { return G499999(1); }, badCode},
        {"G479999(1)", [] { return G479999(1); }, badCode},
        {"G479999(-7)", [] { return G479999(-7); }, badCode},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the count of one below belongs to this call alone.
        m_sink->alerts.clear();
        EXPECT_EQ(c.get(), std::nullopt) << c.name;
        ASSERT_EQ(m_sink->alerts.size(), 1u) << c.name;
        EXPECT_EQ(m_sink->alerts[0].informativeText, c.alert) << c.name;
    }
}

TEST_F(ReadSysTest, FtpPortIsAUsablePortOrNone)
{
    struct Case { const char* value; int port; };
    // Leading zeros are accepted, signs and blanks are not. The "2a" case matters because myUnitoi
    // does not check characters: it would compute 2 * 10 + ('a' - '0') = 20 + 49 = 69, a port
    // within range. The last value is six units of 0xFFFF, which are no digits either.
    const Case cases[] = {{"21", 21}, {"", 0}, {"000990", 990}, {"1", 1}, {"65535", 65535},
                          // Out of range or not a plain number: no port.
                          {"0", 0}, {"65536", 0}, {"123456789", 0}, {"2a", 0}, {"-21", 0}, {" 21", 0},
                          {"\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF", 0}};
    for (const Case& c : cases) {
        load(MagnataRecordsFor({{14, c.value}}));
        EXPECT_EQ(G550899(), c.port) << c.value;
    }
}

TEST_F(ReadSysTest, Utf8Decoding)
{
    struct Case { const char* value; std::u16string units; };
    // The literals are split after some escapes because b and c are hex digits and would be taken
    // into the escape. In the last case 0xC3 supplies the bits 3 and 0x29 its low six bits, giving
    // 3 * 64 + 41 = 233, which is U+00E9.
    const Case cases[] = {
        {"a\xF0\x9F\x98\x80" "b", u"a?b"},          // four-byte sequence
        {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},   // two and three bytes
        {"a\x80" "b\xFF" "c", u"abc"},              // stray continuation, invalid lead
        {"ab\xE2\x82", u"ab"},                      // cut off by the end
        {"\xC3\x29", u"\u00E9"},                    // top bits of a continuation ignored
    };
    for (const Case& c : cases) {
        load(MagnataRecordsFor({{0, c.value}}));
        EXPECT_EQ(text(G590099()), c.units) << c.value;
    }
}

TEST_F(ReadSysTest, MissingFileAlertsAndKeepsValues)
{
    load(MagnataRecordsFor({{0, "Kept Lab"}}));
    fs::remove(file());
    RSYS999();
    ASSERT_EQ(m_sink->alerts.size(), 1u);
    EXPECT_EQ(m_sink->alerts[0].informativeText, "Magnata.sys file does not exist at application path.");
    EXPECT_EQ(text(G590099()), u"Kept Lab");
}

TEST_F(ReadSysTest, DamagedFilesLoadWhatPrecedesTheDamage)
{
    load(MagnataRecordsFor({{0, "old0"}, {1, "old1"}, {2, "old2"}, {3, "old3"}}));
    auto fresh = MagnataRecordsFor({{0, "new0"}, {1, "new1"}, {2, "new2"}, {3, "new3"}});

    auto truncated = MagnataBytes(fresh);
    // Slot 3 keeps "old3" rather than taking the two bytes that are left.
    truncated.resize(truncated.size() - 2);  // record 3's value cut short
    loadBytes(truncated);
    EXPECT_EQ(text(G590099()), u"new0");
    EXPECT_EQ(text(G590499()), u"old3");

    auto huge = fresh;
    // The length field claims far more bytes than follow, so loading stops at record 1, after
    // record 0 has been taken. Slot 1 still holds "new1" from the truncated file.
    huge[1].lengthOverride = 0xFFFFFFFF;
    huge[0].value = "newer0";
    load(huge);
    EXPECT_EQ(text(G590099()), u"newer0");
    EXPECT_EQ(text(G590199()), u"new1");

    auto header = MagnataBytes(fresh);
    header.resize(3);  // not even one whole header
    loadBytes(header);
    EXPECT_EQ(text(G590099()), u"newer0");
    // Damage ends a load quietly; unlike a missing file, it raises no alert.
    EXPECT_TRUE(m_sink->alerts.empty());
}

TEST_F(ReadSysTest, ValuesBeyondCapacity)
{
    load(MagnataRecordsFor({{0, "old"}, {6, "t"}}));
    // 400 bytes pass the 511-byte limit for a text but decode to more units than fit, so that
    // value is cut, whereas 512 bytes are refused outright. Slot 7 proves that the reader steps
    // over a refused value and finds the next record.
    auto records = MagnataRecordsFor({{0, std::string(512, 'x')}, {1, std::string(400, 'y')},
                                      {6, "tttttttttt"}, {7, "t"}});
    load(records);
    EXPECT_EQ(text(G590099()), u"old");                           // over 511 bytes: refused
    EXPECT_EQ(text(G590199()), std::u16string(kNVXTextUnits - 1, u'y'));  // cut to 259 units
    EXPECT_EQ(I586699(), 1);                                      // over 9 bytes: old value kept
    EXPECT_EQ(I530958(), 1);                                      // later records still count
}

TEST_F(ReadSysTest, OnlyTheFirst45RecordsCount)
{
    // Index 45 makes the writer emit 46 records, one more than there are slots.
    auto records = MagnataRecordsFor({{44, "mac id"}, {45, "beyond"}});
    load(records);
    EXPECT_EQ(text(G49FMAC()), u"mac id");
}

TEST_F(ReadSysTest, DDATA99DecodesTheLastSlotTaken)
{
    load(MagnataRecordsFor({{0, "Lab \xC3\xA9"}, {1, "7"}}));
    // Called only for its side effect: it makes slot 0 the working string that DDATA99 decodes.
    G590099();
    unsigned short out[kNVXTextUnits];
    EXPECT_EQ(DDATA99(out), out);
    EXPECT_EQ(text(out), u"Lab \u00E9");
}

TEST_F(ReadSysTest, LoadsFromBytes)
{
    auto bytes = MagnataBytes(MagnataRecordsFor({{0, "Memory Lab"}}));
    RSYS999(bytes.data(), bytes.size());
    EXPECT_EQ(text(G590099()), u"Memory Lab");
    // Zero bytes hold no record, so the earlier values stay.
    RSYS999(bytes.data(), 0);
    EXPECT_EQ(text(G590099()), u"Memory Lab");
}

TEST(UniTextTest, Helpers)
{
    const unsigned short abc[] = {'a', 'b', 'c', 0};
    const unsigned short abd[] = {'a', 'b', 0xFFFF, 0};
    const unsigned short empty[] = {0};
    EXPECT_EQ(GetLength(abc), 3);
    EXPECT_EQ(GetLength(empty), 0);
    EXPECT_EQ(myUniStrcmp(abc, abc), 0);
    // Units compare as unsigned: 99 - 65535 is negative, while a signed reading of 0xFFFF as -1
    // would turn the order round.
    EXPECT_EQ(myUniStrcmp(abc, abd), 'c' - 0xFFFF);
    EXPECT_GT(myUniStrcmp(abc, empty), 0);
    // Filled with nines so that the comparison below succeeds only if the terminator was copied
    // too.
    unsigned short copy[4] = {9, 9, 9, 9};
    EXPECT_EQ(myUniStrcpy(copy, abc), copy);
    EXPECT_EQ(myUniStrcmp(copy, abc), 0);
    const unsigned short digits[] = {'4', '0', '9', '6', 0};
    EXPECT_EQ(myUnitoi(digits), 4096);
    EXPECT_EQ(myUnitoi(empty), 0);
    // The tenth nine brings the sum to 9999999999, beyond INT_MAX, and the answer becomes 0.
    const unsigned short tooBig[] = {'9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', 0};
    EXPECT_EQ(myUnitoi(tooBig), 0);
}

} // namespace
