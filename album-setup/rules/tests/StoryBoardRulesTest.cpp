/*
 * Tests the rules for a strip of album pages: how an entry's index becomes a label, which entries
 * stay in place, what the menu offers, and how moves and deletes reach the album file. The rule
 * tests are tables of cases run through free functions, with an FOLStripAlbum giving the layout.
 * The operation tests hand one album and one ListStrip to the same call, then compare the strip
 * with what a new reader finds on disk. That comparison shows an operation that changed the strip
 * without saving the same order.
 */
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CHeadlessApplicationContext.h"
#include "FOLApplicationFolder.h"
#include "FOLStoryBoardRules.h"
#include "FOLStringTable.h"
#include "FOLXmlUnarchiver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

// The flags are, in order: entries are two-page spreads, entry 0 is a cover, and page 1 stands
// alone on the right.
constexpr FOLStripAlbum kSingle{false, false, false};
constexpr FOLStripAlbum kSingleCover{false, true, false};
constexpr FOLStripAlbum kSpreadsLeft{true, false, false};
constexpr FOLStripAlbum kSpreadsRight{true, false, true};
constexpr FOLStripAlbum kCoverLeft{true, true, false};
constexpr FOLStripAlbum kCoverRight{true, true, true};

// The strip as a list of page names, moved the way the thumbnail list moves its items.
class ListStrip : public FOLPageStripItems {
public:
    // An exchange touches two entries, while a move shifts those in between: moving 1 to 4 in a b
    // c d e gives a c d e b. Both list calls need indexes inside the list, so the range must be
    // checked before this is called.
    void swapItems(int s, int d, bool swap) override
    {
        if (swap)
            items.swapItemsAt(s, d);
        else
            items.move(s, d);
    }
    void deleteItem(int index) override { items.removeAt(index); }
    QStringList items;
};

} // namespace

TEST(StoryBoardRules, PageLabels)
{
    struct Case {
        FOLStripAlbum album;
        int i;
        const char* label;
    };
    // A cover takes entry 0, so single pages are labelled i + 1 without one and i with one. In
    // kCoverRight entry 1 holds page 1 alone, so entry 5 starts at page 2 * (5 - 1) = 8.
    const Case cases[] = {
        {kSingle, 0, "1"},          {kSingle, 4, "5"},          {kSingleCover, 4, "4"},
        {kSpreadsLeft, 0, "1 and 2"}, {kSpreadsRight, 1, "2 and 3"}, {kCoverLeft, 1, "1 and 2"},
        {kCoverRight, 5, "8 and 9"},  // 20 pages, cover, first page right: spread 5
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLStripPageLabel(c.i, c.album), QString(c.label)) << c.i;
}

TEST(StoryBoardRules, DeleteQuestionNamesThePages)
{
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
    EXPECT_EQ(FOLDeletePageQuestion(FOLStripPageLabel(5, kCoverRight)), "Do you want to delete \"Page 8 and 9\"?");
}

TEST(StoryBoardRules, FixedItemsAndRefusedDrags)
{
    const int T = 12;
    struct Case {
        FOLStripAlbum album;
        int s, d;
        bool refused;
    };
    // Entries are numbered 0 to 11. A cover can be neither dragged nor dropped on. Spreads without
    // a cover refuse drops at both ends; kCoverLeft refuses only the cover, and kCoverRight also
    // refuses entries 1 and 11, where single pages stand.
    const Case cases[] = {
        {kSingle, 0, 5, false},      {kSingle, 5, 0, false},     {kSingleCover, 0, 5, true},
        {kSingleCover, 5, 0, true},  {kSingleCover, 5, 2, false}, {kSpreadsLeft, 3, 0, true},
        {kSpreadsLeft, 3, 11, true}, {kSpreadsLeft, 3, 10, false}, {kCoverLeft, 3, 0, true},
        {kCoverLeft, 3, 1, false},   {kCoverLeft, 3, 11, false},  {kCoverRight, 3, 1, true},
        {kCoverRight, 3, 11, true},  {kCoverRight, 3, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FOLDragRefused(c.s, c.d, T, c.album), c.refused) << c.s << "->" << c.d;
    EXPECT_TRUE(FOLIsFixedStripItem(0, T, kSingleCover));
    EXPECT_FALSE(FOLIsFixedStripItem(0, T, kSingle));
    EXPECT_TRUE(FOLIsFixedStripItem(11, T, kSpreadsRight));
    EXPECT_TRUE(FOLIsFixedStripItem(1, T, kCoverRight));
    EXPECT_FALSE(FOLIsFixedStripItem(1, T, kCoverLeft));
}

TEST(StoryBoardRules, MenuState)
{
    struct Case {
        FOLStripAlbum album;
        int sel, pageCount;
        bool userDefined, pageCut;
        bool del, cut, paste;
    };
    const Case cases[] = {
        {kSingle, 3, 20, false, false, true, true, false},
        {kSingle, 3, 20, false, true, true, true, true},
        {kSingle, 3, 10, false, true, false, true, true},        // at the smallest page count
        {kSingleCover, 0, 20, false, true, false, false, false},  // the cover
        {kCoverRight, 1, 20, false, false, false, false, false},
        {kCoverRight, 11, 20, false, false, false, false, false},
        {kCoverRight, 5, 20, false, true, true, true, true},
        {kCoverRight, 0, 10, true, false, true, true, false},    // a user-defined size has no limits
        {kSpreadsRight, 0, 20, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The strip has 12 entries and the smallest page count is 10. Paste needs a page already
        // cut, and a fixed entry turns it off even then.
        const FOLStripMenu menu = FOLStripMenuState(c.sel, 12, c.pageCount, 10, c.userDefined, c.pageCut, c.album);
        EXPECT_EQ(menu.del, c.del) << c.sel;
        EXPECT_EQ(menu.cut, c.cut) << c.sel;
        EXPECT_EQ(menu.paste, c.paste) << c.sel;
    }
}

class StripOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        CApplicationContext::setShared(&m_context);
        m_album.setProjPath(m_dir.path());
        m_album.setProjName("Trip");
        // QFile does not create missing folders, so this comes before the loop that opens the page
        // files.
        QDir(m_dir.path()).mkpath("Trip");
        for (int i = 0; i < 8; ++i) {
            m_album.addActiveDoc(nullptr, i);
            QFile page(m_album.getAbsolutePathOfPage(i));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            m_strip.items << m_album.getPageNameFromLst(i);
        }
        m_album.setNoOfPages(8);
        // Puts an album file on disk before the test body runs; a fatal failure here skips the
        // body.
        ASSERT_TRUE(saveProject(m_album));
    }
    // Clears the shared pointer while m_context still exists, since the fixture's members are
    // destroyed after TearDown.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // The page names in the order the album file gives them.
    QStringList fileOrder() const
    {
        // Reads from disk rather than from m_album. A file that can't be read gives an empty list,
        // which fails the comparison with a filled strip.
        FOLUnarchiver reader;
        const auto read = reader.unarchiveAlbumForLists(m_album.get_LBM_FilePath());
        QStringList names;
        for (int i = 0; read && i < read->getNoOfAlbumPages(); ++i)
            names << read->getPageNameFromLst(i);
        return names;
    }

    QTemporaryDir m_dir;
    CHeadlessApplicationContext m_context;
    CAlbumManager m_album;
    ListStrip m_strip;
};

TEST_F(StripOperations, PasteOfPageTwoOntoFive)
{
    const QString second = m_strip.items.at(1);
    ASSERT_TRUE(FOLMoveStripPage(m_album, m_strip, 1, 4, false));
    EXPECT_EQ(m_strip.items.at(4), second);
    EXPECT_EQ(fileOrder(), m_strip.items);
}

TEST_F(StripOperations, AfterAnySequenceTheAlbumFileFollowsTheStrip)
{
    // The fixed seed repeats the same steps in each run, so a reported step number can be
    // reproduced.
    std::mt19937 random(20261214);
    for (int step = 0; step < 40; ++step) {
        const int n = m_album.getNoOfAlbumPages();
        const int kind = int(random() % 6);
        const int s = int(random() % unsigned(n)), d = int(random() % unsigned(n));
        // Deleting stops at three entries, which also keeps n above zero for the remainders above.
        // At that size kind 0 becomes a plain move. Equal s and d can come up and must succeed
        // too.
        if (kind == 0 && n > 3)
            ASSERT_TRUE(FOLDeleteStripPage(m_album, m_strip, s, nullptr));
        else
            ASSERT_TRUE(FOLMoveStripPage(m_album, m_strip, s, d, kind == 1));  // Command exchanges
        ASSERT_EQ(fileOrder(), m_strip.items) << "step " << step;
    }
    // Indexes outside the album change nothing.
    const QStringList before = m_strip.items;
    EXPECT_FALSE(FOLMoveStripPage(m_album, m_strip, 0, 99, false));
    // The callback fails the test if it runs, so a refused delete must not report a changed count.
    EXPECT_FALSE(FOLDeleteStripPage(m_album, m_strip, -1, [](int) { ADD_FAILURE() << "counted"; }));
    EXPECT_EQ(m_strip.items, before);
}

// The page count is told once, one entry less, with the page gone from the album, and the
// album file written afterwards keeps what it counted.
TEST_F(StripOperations, ADeletedEntryIsCountedBeforeTheAlbumFileIsWritten)
{
    m_album.setIsPanaromic(true);
    // Pages and entries are counted separately: 14 pages here against 8 entries in the strip.
    // Deleting one spread takes two pages, hence the 12 set in the callback.
    m_album.setNoOfPages(14);
    std::vector<int> told;
    ASSERT_TRUE(FOLDeleteStripPage(m_album, m_strip, 3, [&](int entries) {
        told.push_back(entries);
        EXPECT_EQ(m_album.getNoOfAlbumPages(), 7);
        m_album.setNoOfPages(12);
    }));
    EXPECT_EQ(told, std::vector<int>{-1});
    EXPECT_EQ(m_strip.items.size(), 7);
    EXPECT_EQ(fileOrder(), m_strip.items);
    const auto read = FOLUnarchiver().unarchiveAlbumForLists(m_album.get_LBM_FilePath());
    ASSERT_TRUE(read);
    // Finding 12 rather than 14 in the file proves that the callback ran before the save.
    EXPECT_EQ(read->noOfPages(), 12);
}
