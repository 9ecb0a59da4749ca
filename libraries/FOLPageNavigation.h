#pragma once
#include <QString>

#include <optional>
#include <utility>

// Where the gallery's previous and next buttons lead and what its page label says.
namespace FOLPageNavigation {

enum DualPageCode { kPreviousSpread = 10001, kNextSpread = 10002 };

// The index before (step -1) or after (step 1) the current one, wrapping at the ends;
// nothing for a page outside the album or an album without pages.
std::optional<int> neighbour(int current, int step, int pageCount);

// The pair (left, right; -1 no page on that side) the dual-page display moves to from the
// right-hand page last shown; nothing when the display stays.
std::optional<std::pair<int, int>> dualPages(int code, int lastRight, int pageCount, bool firstPageOnRight);

struct Album {
    int pages = 0;               // the project's number of pages
    bool panoramic = false;      // made of spreads
    bool cover = false;          // has a cover page
    bool firstPageOnRight = false;
};
// The label of page number n (from 1); nothing when the label keeps its text.
std::optional<QString> pageLabel(int n, const Album& album, bool templateDocument);

} // namespace FOLPageNavigation
