/*
 * Grows a selection outward from the pressed pixel with a breadth-first fill and writes it into
 * the selection image. A press samples the seed colour from the configured image copy, picks the
 * target image by the modifier keys, runs the fill and, if the status is ready afterwards, has the
 * document update its outlines. The status byte carries failures between these steps; a later
 * valid value or a new try lifts some of them, the others stop the press early.
 */
#include "CMagicWandTool.h"

#include "CEnhancementCanvas.h"
#include "CEnhancementContext.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLPictureRows.h"

#include "FOLKeyTable.h"
#include "FOLMacCMBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
// A first-in first-out queue of pixel indexes in a ring that doubles when full: a
// breadth-first fill holds only its front, far fewer pixels than it fills.
class IndexRing {
public:
    // Has to run before the first push, with a power of two: the indexes wrap by masking with the
    // size minus one, and growing an empty table would double zero.
    bool reserve(size_t n)
    {
        try {
            m_slots.resize(n);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    bool empty() const { return m_size == 0; }
    void push(uint32_t value)
    {
        if (m_size == m_slots.size())
            grow();
        // With 4096 slots, the head at 4095 and two values held, the next one goes to (4095 + 2) &
        // 4095 = slot 1.
        m_slots[(m_head + m_size) & (m_slots.size() - 1)] = value;
        ++m_size;
    }
    // Needs a queue that is not empty; otherwise the unsigned size would wrap round.
    uint32_t pop()
    {
        const uint32_t value = m_slots[m_head];
        m_head = (m_head + 1) & (m_slots.size() - 1);
        --m_size;
        return value;
    }

private:
    void grow()
    {
        std::vector<uint32_t> bigger(m_slots.size() * 2);
        // Copying in queue order from the head straightens the wrapped ring, so the head can
        // restart at 0 and the mask fits the doubled size.
        for (size_t i = 0; i < m_size; ++i)
            bigger[i] = m_slots[(m_head + i) & (m_slots.size() - 1)];
        m_slots.swap(bigger);
        m_head = 0;
    }
    std::vector<uint32_t> m_slots; // a power of two in size
    size_t m_head = 0;
    size_t m_size = 0;
};
} // namespace

CMagicWandTool::CMagicWandTool()
    : CDrawTool(kDrawMagicWand)
{
}

CMagicWandTool::~CMagicWandTool() = default;

void CMagicWandTool::configure(std::unique_ptr<FOLMacCMBitmap> imageCopy, FOLMacCMBitmap* selectionImage, int tolerance)
{
    m_image = std::move(imageCopy);
    m_ptrSelMaskImg = selectionImage;
    // Below 24 bits a pixel has no three whole bytes to compare. The zero sizes that follow make
    // insideImage refuse every point.
    const bool usable = m_image && m_image->bitmapData() && m_image->bitsPerPixel() >= 24;
    m_uiWidth = usable ? unsigned(m_image->pixelsWide()) : 0;
    m_uiHeight = usable ? unsigned(m_image->pixelsHigh()) : 0;
    if (!usable) {
        m_byStatus = kNoPixels;
        return;
    }
    // Set before the tolerance, so that setTolerance can still replace it with kBadTolerance.
    m_byStatus = kReady;
    setTolerance(tolerance);
}

void CMagicWandTool::setTolerance(int tolerance)
{
    // Too large a value leaves the former tolerance in place, while a negative one becomes 0, an
    // exact match.
    if (tolerance > 255) {
        m_byStatus = kBadTolerance;
        return;
    }
    m_iTolerance = std::max(0, tolerance);
    if (m_byStatus == kBadTolerance)
        m_byStatus = kReady;
}

void CMagicWandTool::setPointAtLBDColor(int red, int green, int blue)
{
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) {
        m_byStatus = kBadSeedColour;
        return;
    }
    m_byRed = red;
    m_byGreen = green;
    m_byBlue = blue;
    if (m_byStatus == kBadSeedColour)
        m_byStatus = kReady;
}

bool CMagicWandTool::insideImage(const FOLPoint& point) const
{
    // Fractions are allowed: in a picture 100 wide, 99.9 passes and is later cut to column 99.
    return point.x >= 0 && point.y >= 0 && point.x < float(m_uiWidth) && point.y < float(m_uiHeight);
}

void CMagicWandTool::showModeCursor(CEnhancementCanvas* pView) const
{
    pView->setCursor(m_nMode == 1 ? "Magicwand_Add" : m_nMode == 2 ? "Magicwand_Del" : "Magicwand");
}

int CMagicWandTool::findSelImage(int seedX, int seedY)
{
    // The toolbar is asked at each fill, so a changed field counts without another configure. Here
    // the value is clamped, not refused as in setTolerance.
    m_iTolerance = std::clamp(FOLEnhancementContext().magicWandTolerance(m_iTolerance), 0, 255);
    // A failed allocation may be tried again; any other failure has to be cleared before the fill
    // runs.
    if (m_byStatus != kReady && m_byStatus != kNoQueue && m_byStatus != kNoVisited)
        return m_byStatus;
    if (!m_image || !m_ptrSelMaskImg || seedX < 0 || seedY < 0 || unsigned(seedX) >= m_uiWidth ||
        unsigned(seedY) >= m_uiHeight)
        return m_byStatus;
    const size_t w = m_uiWidth, h = m_uiHeight;
    std::vector<uint8_t> visited;
    try {
        visited.assign(w * h, 0);
    } catch (const std::bad_alloc&) {
        return m_byStatus = kNoVisited;
    }
    IndexRing queue;
    if (!queue.reserve(4096))
        return m_byStatus = kNoQueue;
    m_byStatus = kReady;

    // The limits are clipped to the byte range: red 250 with tolerance 10 accepts 240 to 255.
    const int lo[3] = {std::max(0, m_byRed - m_iTolerance), std::max(0, m_byGreen - m_iTolerance),
                       std::max(0, m_byBlue - m_iTolerance)};
    const int hi[3] = {std::min(255, m_byRed + m_iTolerance), std::min(255, m_byGreen + m_iTolerance),
                       std::min(255, m_byBlue + m_iTolerance)};
    const size_t bpp = size_t(m_image->bitsPerPixel() / 8);
    const long stride = m_image->bytesPerRow();
    // Picture row y is storage row h - 1 - y: walk the rows through their first pixel.
    const uint8_t* top = FOLPictureRow(*m_image, 0);
    auto matches = [&](size_t x, size_t y) {
        const uint8_t* p = top - long(y) * stride + long(x * bpp);
        return p[0] >= lo[0] && p[0] <= hi[0] && p[1] >= lo[1] && p[1] <= hi[1] && p[2] >= lo[2] && p[2] <= hi[2];
    };
    // Pixels are marked when queued, not when taken out, so one reached from several neighbours
    // enters the queue once.
    auto visit = [&](size_t x, size_t y) {
        const size_t index = y * w + x;
        if (!visited[index] && matches(x, y)) {
            visited[index] = 1;
            queue.push(uint32_t(index));
        }
    };
    const size_t seed = size_t(seedY) * w + size_t(seedX);
    // The seed enters without a colour test, so the fill holds at least this pixel.
    visited[seed] = 1;
    queue.push(uint32_t(seed));
    size_t xmin = size_t(seedX), xmax = xmin, ymin = size_t(seedY), ymax = ymin;
    while (!queue.empty()) {
        const size_t index = queue.pop();
        // Index 1234 in a picture 500 wide is row 2, column 234.
        const size_t y = index / w;
        const size_t x = index - y * w;
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        // The edge tests keep the fill from running on into the next row, and the unsigned x - 1
        // and y - 1 from wrapping.
        if (x + 1 < w)
            visit(x + 1, y);
        if (x > 0)
            visit(x - 1, y);
        if (y > 0)
            visit(x, y - 1);
        if (y + 1 < h)
            visit(x, y + 1);
    }
    m_uiXmin = unsigned(xmin);
    m_uiXmax = unsigned(xmax);
    m_uiYmin = unsigned(ymin);
    m_uiYmax = unsigned(ymax);
    writeBack(visited);
    return m_byStatus;
}

void CMagicWandTool::writeBack(const std::vector<uint8_t>& visited)
{
    BitmapImageRep& mask = *m_ptrSelMaskImg;
    // The visited table is laid out by the image's width, so a mask of another size cannot be
    // matched to it and stays as it is.
    if (mask.pixelsWide() != int(m_uiWidth) || mask.pixelsHigh() != int(m_uiHeight) || mask.bitsPerPixel() < 24)
        return;
    const size_t bpp = size_t(mask.bitsPerPixel() / 8);
    for (size_t y = 0; y < m_uiHeight; ++y) {
        uint8_t* row = FOLPictureRow(mask, int(y));
        const uint8_t* filled = visited.data() + y * m_uiWidth;
        for (size_t x = 0; x < m_uiWidth; ++x) {
            uint8_t* p = row + x * bpp;
            uint8_t value;
            // For an unfilled pixel whose old value is 40, removing keeps 40, adding makes it 255
            // and a new selection makes it 0.
            if (m_nMode == 2)
                value = filled[x] ? 0 : p[0];
            else if (m_nMode == 1)
                value = filled[x] || p[0] ? 255 : 0;
            else
                value = filled[x] ? 255 : 0;
            // With 32 bits per pixel the fourth byte keeps its value.
            p[0] = p[1] = p[2] = value;
        }
    }
}

void CMagicWandTool::getSelImageMinMaxXY(unsigned* xmin, unsigned* xmax, unsigned* ymin, unsigned* ymax) const
{
    *xmin = m_uiXmin;
    *xmax = m_uiXmax;
    *ymin = m_uiYmin;
    *ymax = m_uiYmax;
}

void CMagicWandTool::onMouseMove(CEnhancementCanvas* pView, const FOLToolEvent&, const FOLPoint&)
{
    showModeCursor(pView);
}

void CMagicWandTool::onLButtonDown(CEnhancementCanvas* pView, const FOLToolEvent& event, const FOLPoint& point)
{
    if (pView->marchingAntsRunning())
        pView->stopMarchingAnts();
    pView->m_SelCount = 0;
    pView->m_SelShift = 0;
    FOLMacEnhancementDocument* document = pView->enhancementDocument();
    // The seed is the pressed pixel's colour, whatever the pointer crossed before.
    if (m_image && insideImage(point)) {
        const uint8_t* p = FOLPictureRow(*m_image, int(point.y)) + size_t(point.x) * size_t(m_image->bitsPerPixel() / 8);
        setPointAtLBDColor(p[0], p[1], p[2]);
    }
    // An earlier press outside the picture or a failed allocation must not block this press; the
    // remaining failures do.
    if (m_byStatus != kReady && m_byStatus != kOutside && m_byStatus != kNoQueue && m_byStatus != kNoVisited)
        return;
    m_nMode = (event.modifierFlags & kFOLShiftKeyMask) ? 1 : (event.modifierFlags & kFOLAlternateKeyMask) ? 2 : 0;
    // A new selection starts on a fresh image; adding and removing need the document's present
    // one, which may no longer be the one configure handed over.
    if (m_nMode == 0 && document) {
        if (FOLMacCMBitmap* fresh = document->newSelectionImage())
            m_ptrSelMaskImg = fresh;
    } else if (document && document->mBmpSelImage()) {
        m_ptrSelMaskImg = document->mBmpSelImage();
    }
    if (insideImage(point)) {
        // findSelImage turns kOutside away, so it is lifted first.
        if (m_byStatus == kOutside)
            m_byStatus = kReady;
        findSelImage(int(point.x), int(point.y));
    } else {
        m_byStatus = kOutside;
    }
    pView->setNeedsDisplay();
    // The redraw is asked for in any case, but the outlines are only updated after a fill that
    // ended ready.
    if (m_byStatus != kReady)
        return;
    if (document)
        document->updateSelPts(pView);
    pView->selectionProduced();
}

void CMagicWandTool::onKeyDown(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    m_nMode = (event.modifierFlags & kFOLShiftKeyMask) ? 1 : (event.modifierFlags & kFOLAlternateKeyMask) ? 2 : 0;
    showModeCursor(pView);
}

void CMagicWandTool::onKeyUp(CEnhancementCanvas* pView, const FOLToolEvent& event)
{
    if (event.modifierFlags & (kFOLShiftKeyMask | kFOLAlternateKeyMask)) {
        m_nMode = 0;
        pView->setCursor("Magicwand");
    }
    CDrawTool::onKeyUp(pView, event);
}
