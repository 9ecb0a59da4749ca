// Composing and writing one 300-DPI spread of ten photos with effects (the export of an
// order page) against its floor: decoding the same ten JPEG photos and encoding the
// composed page as a JPEG of the same quality with libjpeg alone. Both sides run at the
// same thread count: the floor decodes its photos side by side when it has threads. The
// last line is the ratio.
#include "BenchSupport.h"

#include "CCanvasData.h"
#include "CDefaultEffectRenderers.h"
#include "CExportManager.h"
#include "CFillPattern.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintPhoto.h"
#include "CRotationData.h"
#include "CShadowData.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"
#include "BenchThreads.h"
#include "FOLThreadPool.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPhotos = 10;
constexpr int kPageWidth = 1600, kPageHeight = 600, kPageDPI = 100, kExportDPI = 300;

struct Scene {
    QTemporaryDir dir;
    std::vector<std::string> photos;
    std::unique_ptr<CCanvasData> canvas;
    std::vector<std::unique_ptr<CPaintObj>> objects;
};

Scene& scene()
{
    static Scene s = [] {
        Scene sc;
        for (int i = 0; i < kPhotos; ++i) {
            QImage image(2000, 1333, QImage::Format_RGB888);
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor::fromHsv(36 * i, 160, 200));
            for (int k = 0; k < 40; ++k)
                painter.fillRect((k * 97) % 1900, (k * 53) % 1250, 100, 80, QColor::fromHsv((k * 29) % 360, 200, 150));
            painter.end();
            // Fine texture over the blocks, as a photo has, so the codecs have real work.
            uint32_t noise = 12345u + uint32_t(i);
            for (int y = 0; y < image.height(); ++y) {
                uint8_t* row = image.scanLine(y);
                for (int x = 0; x < image.width() * 3; ++x) {
                    noise = noise * 1664525u + 1013904223u;
                    row[x] = uint8_t(std::clamp(int(row[x]) + int(noise >> 28) - 8, 0, 255));
                }
            }
            const std::string file = sc.dir.path().toStdString() + "/photo" + std::to_string(i) + ".jpg";
            FOLBitmapFromImage(image)->saveImageToFile(file, 3, 90);
            sc.photos.push_back(file);
        }
        sc.canvas = std::make_unique<CCanvasData>(
            FOLMakeRect(-kPageWidth / 2.0f, -kPageHeight / 2.0f, kPageWidth, kPageHeight));
        sc.canvas->setCanvasSize(FOLSize{float(kPageWidth), float(kPageHeight)});
        sc.canvas->setDPI(kPageDPI);
        sc.canvas->setPatternTypeForFill(FILL_TYPE_SOLID);
        sc.canvas->setPatternArgumentForFill(QColor(250, 246, 236));
        for (int i = 0; i < kPhotos; ++i) {
            const float x = -780.0f + (i % 5) * 312.0f, y = i < 5 ? -280.0f : 20.0f;
            auto photo = std::make_unique<CPaintPhoto>(FOLMakeRect(x, y, 290, 260));
            photo->setPhotoFileName(sc.photos[i]);
            if (i % 2 == 0) {
                auto shadow = std::make_shared<CShadowData>();
                shadow->setProperty(PROP_SHADOW_DIRECTION, 3);
                shadow->setProperty(PROP_SHADOW_DEPTH, 8);
                shadow->setProperty(PROP_SHADOW_OPACITY, 60);
                shadow->setProperty(PROP_SHADOW_SOFTNESS, 30);
                shadow->setProperty(PROP_SHADOW_COLOR, QColor(Qt::black));
                photo->setShadowData(shadow);
            }
            if (i % 3 == 0) {
                auto turn = std::make_shared<CRotationData>();
                turn->setProperty(PROP_ROTATION_ANGLE, 6);
                photo->setRotationData(turn);
                photo->m_bRotation = true;
            }
            sc.objects.push_back(std::move(photo));
        }
        return sc;
    }();
    return s;
}

// The floor's decode: libjpeg straight into a buffer.
std::vector<uint8_t> decodeJpeg(const std::string& file, int& w, int& h)
{
    std::vector<uint8_t> pixels;
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return pixels;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    w = int(cinfo.output_width);
    h = int(cinfo.output_height);
    const size_t stride = size_t(w) * cinfo.output_components;
    pixels.resize(stride * h);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(in);
    return pixels;
}

void encodeJpeg(const std::string& file, const std::vector<uint8_t>& rgb, int w, int h)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t(w) * 3 * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

// The composed page's pixels, top row first, for the floor to encode.
std::vector<uint8_t> composedPage(const CPageObjects& objects, const CCanvasData& canvas, int& w, int& h)
{
    CExportManager manager;
    CExportJob job;
    job.iExportDPI = kExportDPI;
    std::string error;
    std::vector<uint8_t> rgb;
    const std::unique_ptr<FOLMacCMBitmap> page = manager.composeFinalPage(objects, canvas, false, false, job, error);
    if (!page)
        return rgb;
    w = page->pixelsWide();
    h = page->pixelsHigh();
    const size_t row = size_t(w) * 3;
    rgb.resize(row * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(rgb.data() + row * y, page->bitmapData() + size_t(h - 1 - y) * page->bytesPerRow(), row);
    return rgb;
}

void BM_ComposeSpread(benchmark::State& state)
{
    Scene& s = scene();
    const unsigned threads = bench::threadsOf(state, 0);
    bench::SameThreads same(threads);
    const std::string ours = s.dir.path().toStdString() + "/page.qvz";
    const std::string floor = s.dir.path().toStdString() + "/floor.jpg";
    CPageObjects objects;
    for (const auto& o : s.objects)
        objects.push_back(o.get());
    int W = 0, H = 0;
    const std::vector<uint8_t> page = composedPage(objects, *s.canvas, W, H);
    if (page.empty()) {
        state.SkipWithError("the page could not be composed");
        return;
    }
    bench::compare(
        state,
        bench::label("compose and write a 300-DPI spread of ten photos", threads),
        [&] {
            CExportManager manager;
            CExportJob job;
            job.iExportDPI = kExportDPI;
            std::string error;
            if (!manager.exportPage(objects, *s.canvas, ours, "image/qvz", false, false, false, false, job, error))
                state.SkipWithError(error.c_str());
        },
        [&] {
            FOLThreadPool::shared().parallelFor(s.photos.size(), [&](size_t i) {
                int w = 0, h = 0;
                benchmark::DoNotOptimize(decodeJpeg(s.photos[i], w, h).data());
            });
            encodeJpeg(floor, page, W, H);
        });
}

BENCHMARK(BM_ComposeSpread)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    CHeadlessApplicationContext context;
    CApplicationContext::setShared(&context);
    FOLInstallDefaultEffectRenderers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("page export / libjpeg floor");
    CApplicationContext::setShared(nullptr);
    return 0;
}
