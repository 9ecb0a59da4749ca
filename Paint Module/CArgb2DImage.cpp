/*
 * Splits interleaved four-byte pixels into separate byte planes and joins them again.
 * initWithValues must run first, since the copy takes its size and its set of planes from there.
 * The caller's buffer needs that many rows of at least four bytes per pixel.
 */
#include "CArgb2DImage.h"

void CArgb2DImage::initWithValues(int height, int width, uint8_t option)
{
    m_red.clear();
    m_green.clear();
    m_blue.clear();
    m_alpha.clear();
    // One side below 1 zeroes both, so 0 by 5 is kept as 0 by 0.
    m_uiHeight = height > 0 && width > 0 ? height : 0;
    m_uiWidth = height > 0 && width > 0 ? width : 0;
    m_byOption = option;
    const size_t size = static_cast<size_t>(m_uiHeight) * static_cast<size_t>(m_uiWidth);
    if (size == 0)
        return;
    if (option == kColour || option == kAll) {
        m_red.assign(size, 0);
        m_green.assign(size, 0);
        m_blue.assign(size, 0);
    }
    if (option == kAlphaOnly || option == kAll)
        m_alpha.assign(size, 0);
}

void CArgb2DImage::BYTEToARGB(uint8_t* pixels, int stride, uint8_t choice)
{
    if (!pixels)
        return;
    std::vector<uint8_t>* planes[4] = {&m_red, &m_green, &m_blue, &m_alpha};
    for (int y = 0; y < m_uiHeight; ++y) {
        uint8_t* pixel = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        const size_t rowStart = static_cast<size_t>(y) * static_cast<size_t>(m_uiWidth);
        for (int c = 0; c < 4; ++c) {
            std::vector<uint8_t>& plane = *planes[c];
            // With kAlphaOnly just byte 3 moves; on the way back the caller's colour bytes stay
            // untouched.
            if (plane.empty())
                continue;
            for (int x = 0; x < m_uiWidth; ++x) {
                if (choice == 1)
                    plane[rowStart + x] = pixel[4 * x + c];
                else
                    pixel[4 * x + c] = plane[rowStart + x];
            }
        }
    }
}
