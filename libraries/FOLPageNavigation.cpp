/*
 * Works out page indexes and label texts from plain numbers, without touching a window or
 * document. An empty result tells the caller to leave what it shows as it is.
 */
#include "FOLPageNavigation.h"

#include "FOLMac_Edtr_Alert.h"

namespace FOLPageNavigation {

std::optional<int> neighbour(int current, int step, int pageCount)
{
    if (current < 0 || pageCount <= 0)
        return std::nullopt;
    // The second remainder is needed because % keeps the sign in C++: from page 0 of 5, step -1
    // gives -1, then 4.
    return ((current + step) % pageCount + pageCount) % pageCount;
}

// Wraps at both ends and otherwise moves one spread. With 8 pages, the first on the left and L =
// 5, previous gives (2, 3) and next gives (6, 7).
std::optional<std::pair<int, int>> dualPages(int code, int L, int P, bool R)
{
    using Pair = std::pair<int, int>;
    const bool startOrSecond = L == 0 || L == 1;
    const bool last = L == P - 1;
    const bool odd = L % 2 != 0;
    if (code == kPreviousSpread && !R) {
        if (startOrSecond)
            return P % 2 ? Pair{P - 1, -1} : Pair{P - 2, P - 1};
        if (last)
            return P % 2 ? Pair{L - 2, L - 1} : Pair{L - 3, L - 2};
        if (!odd)
            return std::nullopt;
        return Pair{L - 3, L - 2};
    }
    if (code == kPreviousSpread && R) {
        if (last)
            return odd ? Pair{L - 2, L - 1} : Pair{L - 3, L - 2};
        if (startOrSecond)
            return P % 2 ? Pair{P - 2, P - 1} : Pair{P - 1, -1};
        if (odd)
            return std::nullopt;
        return Pair{L - 3, L - 2};
    }
    if (code == kNextSpread && R) {
        if (last)
            return Pair{-1, 0};
        if (L == 0)
            return Pair{1, 2};
        if (odd)
            return std::nullopt;
        return Pair{L + 1, L + 2};
    }
    if (code == kNextSpread && !R) {
        if (last)
            return Pair{0, 1};
        if (!odd)
            return std::nullopt;
        return Pair{L + 1, L + 2};
    }
    return std::nullopt;
}

std::optional<QString> pageLabel(int n, const Album& album, bool templateDocument)
{
    const int N = album.pages;
    const int g = n - 1;
    const bool R = album.firstPageOnRight;
    const QString cover = FOLMac_Edtr_Alert::text(QStringLiteral("Cover"));
    const auto single = [N](int a) { return QStringLiteral("%1/%2").arg(a).arg(N); };
    const auto range = [N](int a, int b) { return QStringLiteral("%1-%2/%3").arg(a).arg(b).arg(N); };
    if (!album.panoramic || templateDocument) {
        if (album.cover)
            return n == 1 ? cover : single(n - 1);
        return single(n);
    }
    // C counts the labelled positions, the cover included. With 10 pages, a cover and the first
    // page on the right it is 7: the labels run cover, 1/10, 2-3/10 up to 8-9/10, then 10/10. The
    // first and last pages stand alone there, which is why g is tested against both ends.
    const int C = N / 2 + (R ? 1 : 0) + (album.cover ? 1 : 0);
    if (album.cover) {
        if (n == 1)
            return cover;
        if (!(g > 0 && g < C))
            return std::nullopt;
        if (R)
            return g == 1 ? single(1) : g == C - 1 ? single(2 * g - 2) : range(2 * g - 2, 2 * g - 1);
        return range(2 * g - 1, 2 * g);
    }
    if (R)
        return g == 0 ? single(1) : g == C - 1 ? single(2 * g) : range(2 * g, 2 * g + 1);
    return range(2 * g + 1, 2 * g + 2);
}

} // namespace FOLPageNavigation
