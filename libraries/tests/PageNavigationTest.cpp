/*
 * Checks the page arithmetic with plain numbers, without a window or an album file. The functions
 * under test take a position and the album's shape and return an optional, where an empty result
 * means that nothing is to change. Page indexes count from 0, while the labels count from 1. The
 * two larger tests run tables of cases, so a new rule is covered by adding a row.
 */
#include "FOLPageNavigation.h"

#include <gtest/gtest.h>

using namespace FOLPageNavigation;

namespace {

TEST(PageNavigation, SinglePageStepsWrapAround)
{
    EXPECT_EQ(neighbour(0, -1, 24), 23);
    EXPECT_EQ(neighbour(23, 1, 24), 0);
    EXPECT_EQ(neighbour(5, 1, 24), 6);
    EXPECT_EQ(neighbour(-1, 1, 24), std::nullopt);  // a document outside the album
    EXPECT_EQ(neighbour(0, 1, 0), std::nullopt);    // no pages: nowhere to go
}

TEST(PageNavigation, DualPagePairs)
{
    using Pair = std::pair<int, int>;
    struct Case {
        int code, L, P;
        bool R;
        std::optional<Pair> pair;
    };
    // Left empty: the expected result when the step must not move.
    const std::optional<Pair> stay;
    const Case cases[] = {
        // first page on the left: spreads (0, 1), (2, 3) ...
        {kPreviousSpread, 1, 24, false, Pair{22, 23}},
        {kPreviousSpread, 0, 25, false, Pair{24, -1}},
        {kPreviousSpread, 5, 24, false, Pair{2, 3}},
        {kPreviousSpread, 4, 24, false, stay},
        {kPreviousSpread, 24, 25, false, Pair{22, 23}},
        {kPreviousSpread, 23, 24, false, Pair{20, 21}},
        {kNextSpread, 23, 24, false, Pair{0, 1}},
        {kNextSpread, 5, 24, false, Pair{6, 7}},
        {kNextSpread, 4, 24, false, stay},
        // first page on the right: spreads (-1, 0), (1, 2) ...
        {kNextSpread, 23, 24, true, Pair{-1, 0}},
        {kNextSpread, 0, 24, true, Pair{1, 2}},
        {kNextSpread, 4, 24, true, Pair{5, 6}},
        {kNextSpread, 3, 24, true, stay},
        {kPreviousSpread, 0, 24, true, Pair{23, -1}},
        {kPreviousSpread, 0, 25, true, Pair{23, 24}},
        {kPreviousSpread, 23, 24, true, Pair{21, 22}},
        {kPreviousSpread, 24, 25, true, Pair{21, 22}},
        {kPreviousSpread, 6, 24, true, Pair{3, 4}},
        {kPreviousSpread, 5, 24, true, stay},
        {9999, 5, 24, true, stay},
    };
    // With the first page on the left, going on from 5 gives (6, 7), while 4 stays because its
    // spread (4, 5) is only left from 5. A -1 in a pair is an empty side, as for page 24 of 25,
    // which stands alone.
    for (const Case& c : cases)
        EXPECT_EQ(dualPages(c.code, c.L, c.P, c.R), c.pair) << c.code << " L " << c.L << " P " << c.P << " R " << c.R;
}

TEST(PageNavigation, PageLabels)
{
    struct Case {
        int n;
        Album album;
        bool templateDocument;
        const char* label;  // null: unchanged
    };
    // The fields are page count, spreads, cover and first page on the right. A cover takes
    // position 1 and shifts the rest: position 4 is pages 5-6 with a cover, and 4-5 if the first
    // page is also on the right.
    const Album single{24, false, false, false}, singleCover{24, false, true, false};
    const Album spreadsCover{20, true, true, false}, spreadsRight{20, true, false, true};
    const Album spreadsLeft{20, true, false, false}, spreadsCoverRight{20, true, true, true};
    const Case cases[] = {
        {3, single, false, "3/24"},
        {1, singleCover, false, "Cover"},
        {4, singleCover, false, "3/24"},
        {4, spreadsCover, false, "5-6/20"},
        {1, spreadsCover, false, "Cover"},
        {13, spreadsCover, false, nullptr},  // beyond the 11 spreads
        {1, spreadsRight, false, "1/20"},
        {11, spreadsRight, false, "20/20"},
        {5, spreadsRight, false, "8-9/20"},
        {2, spreadsLeft, false, "3-4/20"},
        {2, spreadsCoverRight, false, "1/20"},
        {12, spreadsCoverRight, false, "20/20"},
        {4, spreadsCoverRight, false, "4-5/20"},
        {4, spreadsCover, true, "3/20"},  // a template shows as a single page
    };
    for (const Case& c : cases) {
        // A missing label is turned into "(none)" below, so a mismatch is printed instead of
        // throwing.
        const std::optional<QString> label = pageLabel(c.n, c.album, c.templateDocument);
        if (!c.label)
            EXPECT_EQ(label, std::nullopt) << c.n;
        else
            EXPECT_EQ(label.value_or("(none)").toStdString(), c.label) << c.n;
    }
}

} // namespace
