#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "FOLPixelMemory.h"

// The platform's plain bitmap: one plane of meshed 8-bit samples in device RGB (or a
// calibrated white plane for 1-sample masks), rows bytesPerRow apart. The pixels are
// owned by the bitmap. A size in points carries the resolution (72 points an inch).
class BitmapImageRep {
    // Allocates without value-initialising, so large bitmaps are not written twice, and
    // takes large blocks from the pixel memory (huge pages).
    template <typename T>
    struct DefaultInitAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = DefaultInitAllocator<U>;
        };
        using std::allocator<T>::allocator;
        T* allocate(size_t n)
        {
            if (n > SIZE_MAX / sizeof(T))
                throw std::bad_array_new_length();
            if (void* block = FOLAllocatePixels(n * sizeof(T)))
                return static_cast<T*>(block);
            throw std::bad_alloc();
        }
        void deallocate(T* p, size_t n) noexcept { FOLFreePixels(p, n * sizeof(T)); }
        template <typename U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

public:
    enum class ColorSpace { DeviceRGB, CalibratedWhite };

    // A block of memory that holds pixel rows, possibly after a header of its own; the
    // imaging kit keeps its pixels in the same type, so a loader can hand its decoded
    // block to a bitmap without copying it.
    using PixelBlock = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

    BitmapImageRep() = default;
    virtual ~BitmapImageRep() = default;
    BitmapImageRep(const BitmapImageRep&) = default;
    BitmapImageRep& operator=(const BitmapImageRep&) = default;

    // What a bitmap made without a source holds: zeros, or whatever the memory held, for
    // a caller that writes every byte itself (loaders; saves a pass over large pictures).
    enum class Fill { Zero, Undefined };

    // Gives the bitmap this geometry; copies height × bytesPerRow bytes from source when
    // one is given, else the pixels are as `fill` says. False (bitmap left empty) for a
    // geometry that is not one plane of 8-bit samples with bytesPerRow ≥ width × samples.
    bool initWithGeometry(const uint8_t* source, int pixelsWide, int pixelsHigh, int bitsPerSample,
                          int samplesPerPixel, bool hasAlpha, int bytesPerRow, int bitsPerPixel,
                          ColorSpace space = ColorSpace::DeviceRGB, Fill fill = Fill::Zero);

    // Takes over `block` as the pixels, the rows starting `offset` bytes into it; nothing is
    // copied. False (bitmap left empty, block untouched) for a geometry initWithGeometry
    // would refuse or a block too short for it.
    bool adoptBitmapData(PixelBlock&& block, size_t offset, int pixelsWide, int pixelsHigh, int bitsPerSample,
                         int samplesPerPixel, bool hasAlpha, int bytesPerRow, int bitsPerPixel,
                         ColorSpace space = ColorSpace::DeviceRGB);

    int pixelsWide() const { return m_width; }
    int pixelsHigh() const { return m_height; }
    int bitsPerSample() const { return m_bitsPerSample; }
    int samplesPerPixel() const { return m_samplesPerPixel; }
    bool hasAlpha() const { return m_hasAlpha; }
    int bytesPerRow() const { return m_bytesPerRow; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    ColorSpace colorSpace() const { return m_colorSpace; }
    bool isEmpty() const { return m_data.empty(); }

    uint8_t* bitmapData() { return m_data.empty() ? nullptr : m_data.data() + m_offset; }
    const uint8_t* bitmapData() const { return m_data.empty() ? nullptr : m_data.data() + m_offset; }
    size_t dataSize() const { return m_data.size() - m_offset; }

    // Whether the colour samples already carry the alpha (premultiplied), as the effect
    // pipeline's steps hand bitmaps on. The state travels with the pixels: a copy keeps it
    // and a new geometry clears it. Only 4-sample bitmaps can be premultiplied.
    bool isPremultiplied() const { return m_bPremultiplied; }
    void setPremultiplied(bool premultiplied) { m_bPremultiplied = premultiplied && m_samplesPerPixel == 4; }

    // Size in points; a new bitmap is one point a pixel.
    double sizeWidth() const { return m_sizeWidth; }
    double sizeHeight() const { return m_sizeHeight; }
    void setSize(double width, double height)
    {
        m_sizeWidth = width;
        m_sizeHeight = height;
    }

private:
    bool setGeometry(int pixelsWide, int pixelsHigh, int bitsPerSample, int samplesPerPixel, bool hasAlpha,
                     int bytesPerRow, int bitsPerPixel, ColorSpace space);

    PixelBlock m_data;
    size_t m_offset = 0; // where the rows start in m_data
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerSample = 0;
    int m_samplesPerPixel = 0;
    bool m_hasAlpha = false;
    int m_bytesPerRow = 0;
    int m_bitsPerPixel = 0;
    ColorSpace m_colorSpace = ColorSpace::DeviceRGB;
    bool m_bPremultiplied = false;
    double m_sizeWidth = 0;
    double m_sizeHeight = 0;
};
