#pragma once
// JPEG files for the benchmarks: written with libjpeg at quality 90, and the plain
// libjpeg decode into one R, G, B buffer that serves as the anchor of every JPEG reader.
#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline void writeJpeg(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height)
{
    FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        return;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, fp);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(c.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(fp);
}

// A photo-like JPEG (gradients, a checker and noise, different for each seed) at quality 88.
inline bool writePhotoJpeg(const std::string& path, int width, int height, int seed)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 88, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    uint32_t noise = 12345u + uint32_t(seed);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            row[x * 3] = uint8_t((x * 255 / width + seed * 7) ^ (noise >> 28));
            row[x * 3 + 1] = uint8_t((y * 255 / height) + ((x / 64 + y / 64) % 2) * 40);
            row[x * 3 + 2] = uint8_t(128 + seed + (noise >> 27));
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

// The plain decode of a JPEG at 1/denom of its size (libjpeg's own scaling) into the
// caller's buffer, which a caller may keep between rounds to leave fresh memory out.
inline size_t libraryJpegInto(const std::string& path, unsigned denom, std::vector<uint8_t>& rows)
{
    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return 0;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, fp);
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    d.scale_num = 1;
    d.scale_denom = denom;
    jpeg_start_decompress(&d);
    const size_t stride = size_t(d.output_width) * 3;
    rows.resize(stride * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = &rows[d.output_scanline * stride];
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(fp);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// The same into a buffer of its own, the anchor of thumbnail makers.
inline size_t libraryJpegScaled(const std::string& path, unsigned denom)
{
    std::vector<uint8_t> rows;
    return libraryJpegInto(path, denom, rows);
}

inline size_t libraryJpeg(const std::string& path)
{
    return libraryJpegScaled(path, 1);
}

} // namespace bench
