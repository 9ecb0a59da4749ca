#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Up to four separate byte planes of an image, one byte a pixel each: the glow renderers
// keep an object's alpha and their mask this way and pass over them row by row.
class CArgb2DImage {
public:
    enum Option : uint8_t { kColour = 1, kAlphaOnly = 2, kAll = 3 };

    // Sets the size and option and makes the planes of the option (zeroed). A size below 1
    // makes no planes.
    void initWithValues(int height, int width, uint8_t option);

    // choice 1 copies bytes 0 to 3 of every interleaved 32-bit pixel into Red, Green, Blue
    // and Alpha (only the planes that exist); any other choice copies the existing planes
    // back into those bytes. Rows of the interleaved data are stride bytes apart.
    void BYTEToARGB(uint8_t* pixels, int stride, uint8_t choice);

    int height() const { return m_uiHeight; }
    int width() const { return m_uiWidth; }
    uint8_t option() const { return m_byOption; }
    // Row y of a plane; null for a plane the option does not hold.
    uint8_t* Red(int y) { return row(m_red, y); }
    uint8_t* Green(int y) { return row(m_green, y); }
    uint8_t* Blue(int y) { return row(m_blue, y); }
    uint8_t* Alpha(int y) { return row(m_alpha, y); }

private:
    uint8_t* row(std::vector<uint8_t>& plane, int y)
    {
        return plane.empty() ? nullptr : plane.data() + static_cast<size_t>(y) * static_cast<size_t>(m_uiWidth);
    }
    std::vector<uint8_t> m_red, m_green, m_blue, m_alpha;
    int m_uiHeight = 0;
    int m_uiWidth = 0;
    uint8_t m_byOption = 0;
};
