#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class BitmapImageRep;

// One edge between an inside and an outside pixel of a mask, on the pixel grid: its ends
// are pixel corners, y counted from the mask's first row. A separator (all four
// coordinates -1) closes each chain of an ordered list.
struct _BoundSeg {
    int32_t x1 = 0, y1 = 0;  // first end
    int32_t x2 = 0, y2 = 0;  // second end
    int32_t open = 0;        // which side of the edge the inside lies on
    int32_t visited = 0;     // used while ordering

    bool isSeparator() const { return x1 == -1 && y1 == -1 && x2 == -1 && y2 == -1; }
    bool operator==(const _BoundSeg& o) const
    {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && open == o.open;
    }
};

// 0: trace within the given rectangle, the only kind there is.
enum BoundarySeg_Type : int32_t { BoundarySeg_Rect = 0 };

// Traces the boundary between the inside (first byte of a pixel at the inside level or
// more) and the outside of a mask bitmap and orders it into closed chains. No state
// outlives a call: one maker may serve any number of tracings, and code outside the
// drawing pipeline (cameo covers, the enhancement editor) uses it alike.
class CBoundryMaker {
public:
    // Page outlines count 13 and more as inside (their masks are soft-edged); the
    // enhancement editor's selections 128 and more.
    static constexpr int kPageInsideLevel = 13;
    static constexpr int kSelectionInsideLevel = 128;
    explicit CBoundryMaker(int insideLevel = kPageInsideLevel) : m_insideLevel(insideLevel) {}

    // The boundary segments of the mask within (x1, y1)-(x2, y2), clipped to the mask:
    // horizontal edges scanline by scanline, each completed by the vertical edges that
    // join its ends. Empty for no mask, no inside pixels, another kind, or a mask whose
    // samples are not 8 bits. Rows are read bytesPerRow apart.
    std::vector<_BoundSeg> find_mask_boundary(const BitmapImageRep* mask, BoundarySeg_Type kind, int x1, int y1,
                                              int x2, int y2);
    // The same over bare pixels: firstRow is the mask's row 0 and the next row lies
    // bytesPerRow further (negative for rows kept bottom first).
    std::vector<_BoundSeg> find_mask_boundary(const uint8_t* firstRow, int width, int height, ptrdiff_t bytesPerRow,
                                              int bytesPerPixel, BoundarySeg_Type kind, int x1, int y1, int x2,
                                              int y2);
    // The same segments ordered into chains: each chain starts with the first segment not
    // yet taken and goes on with the first segment (in the given order) that starts or ends
    // where the chain stands, turned round when it ends there; a separator closes each
    // chain. groups gets the number of chains. Linear in the number of segments.
    std::vector<_BoundSeg> sort_boundary(const std::vector<_BoundSeg>& segments, int& groups);

private:
    // The scanline's state changes as a list: 0, the x of each change, INT_MAX; read in
    // pairs it gives the empty runs, between the pairs lie the inside runs.
    void emptyRuns(int y, std::vector<int32_t>& runs) const;
    void horizontalEdges(const std::vector<int32_t>& current, const std::vector<int32_t>& neighbour, int y,
                         int32_t open);
    void process_horiz_seg(int32_t a, int32_t b, int32_t y, int32_t open);
    bool inside(int x, int y) const;

    int m_insideLevel = kPageInsideLevel;
    const uint8_t* m_pixels = nullptr;
    ptrdiff_t m_bytesPerRow = 0;
    int m_bytesPerPixel = 0;
    int m_width = 0;
    int m_height = 0;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    std::vector<int32_t> m_pending;  // per column, the y of an edge end waiting for its partner
    std::vector<_BoundSeg> m_segments;
};
