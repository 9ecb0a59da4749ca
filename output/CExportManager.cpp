// The page compositor: the backgrounds, then every object with its shadow, glows and
// outlines in drawing order, into a picture of the output size. The full composition and
// the small ones (thumbnails, previews) share the drawing and differ where noted.
#include "CExportManager.h"

#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CCommonInterface.h"
#include "CFillPattern.h"
#include "COutLineData.h"
#include "CPaintLine.h"
#include "CPaintMultiLineText.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "CPatternManager.h"
#include "FOLFontLookup.h"
#include "FOLQImageBridge.h"
#include "FOLThreadPool.h"
#include "FOLUnits.h"
#include "TEDrawGradient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

namespace {

constexpr int kMapMode = 8;
// The largest picture a composition makes: what 32-bit rows can address.
constexpr double kMaxOutputPixels = double(1 << 29);
const QColor kDarkGrey = QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3);

QRectF toQRect(const FOLRect& r)
{
    return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

float trunc0(float v)
{
    return std::trunc(v);
}

// The platform image of a rendered bitmap, premultiplied when its colours carry its alpha.
QImage imageOf(const FOLMacCMBitmap& bitmap)
{
    QImage image = FOLImageFromBitmap(bitmap);
    if (bitmap.isPremultiplied() && image.format() == QImage::Format_RGBA8888)
        image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

// Glow and shadow layers always carry premultiplied colours.
QImage layerImage(const FOLMacCMBitmap& bitmap)
{
    QImage image = FOLImageFromBitmap(bitmap);
    if (image.format() == QImage::Format_RGBA8888)
        image.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    return image;
}

// The picture scaled into a transparent picture of the size of its place, drawn as the
// page's painter would draw it there; the page then takes it pixel for pixel. Null when
// the picture already has that size or the place is not whole pixels.
QImage scaledForPlace(const QImage& image, const QRectF& place)
{
    const QRect whole = place.toRect();
    if (image.isNull() || QRectF(whole) != place || image.size() == whole.size() || whole.isEmpty())
        return QImage();
    // The painter's own scaling is fast from its native formats only; the bitmap's byte
    // order takes a generic path that converts every sample it reads. The pixels are the
    // same. A picture without alpha stays marked opaque, so the page copies it instead of
    // blending it.
    const QImage::Format native =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    QImage out = FOLNewImage(whole.width(), whole.height(), native);
    if (out.isNull())
        return QImage();
    // The drawing covers every pixel of the picture whole, so it is written as drawn
    // (the same as drawn over transparency) and the picture is not cleared first.
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), whole.size()),
                      image.format() == native ? image : image.convertToFormat(native));
    return out;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

CFillPattern* fillPatternOf(const CPaintObj& obj)
{
    if (auto* shape = dynamic_cast<const CPaintShape*>(&obj))
        return shape->getFillPattern();
    if (auto* text = dynamic_cast<const CPaintText*>(&obj))
        return text->getFillPattern();
    if (auto* line = dynamic_cast<const CPaintLine*>(&obj))
        return line->getFillPattern();
    return nullptr;
}

// Every file an object is drawn from must be readable before the page goes out: a mask,
// frame or texture that silently drops out would leave the print without it.
bool checkObjectFiles(const CPaintObj& obj, std::string& error)
{
    auto readable = [&](const std::string& path, const char* what) {
        if (path.empty() || FOLMacCMBitmap::fromFile(path, FOLImagePassword().c_str()))
            return true;
        error = std::string("The ") + what + " file \"" + path + "\" cannot be read.";
        return false;
    };
    if (obj.alphaData() && !readable(obj.alphaData()->m_strAlphaFileName, "mask"))
        return false;
    if (obj.frameData() && !readable(obj.frameData()->m_strFrameFileName, "frame"))
        return false;
    if (auto* texture = dynamic_cast<const CTextureFillPattern*>(fillPatternOf(obj));
        texture && obj.getFillType() == FILL_TYPE_TEXTURE)
        return readable(texture->m_strTextureFileName, "texture");
    return true;
}

// A text with nothing to show: the page leaves it out, as the page view draws nothing of it.
bool isBlankText(const CPaintObj& obj)
{
    if (obj.objectKind() != PaintObjectKind::Text)
        return false;
    const std::optional<std::string>& text = static_cast<const CPaintText&>(obj).getTextString();
    return !text || QString::fromStdString(*text).trimmed().isEmpty();
}

// Which object a failure is about: its kind, where it lies on the page (page pixels, the
// origin at the page's centre) and the file it is drawn from, if any.
std::string describeObject(const CPaintObj& obj)
{
    std::string kind = "page object";
    std::string file;
    switch (obj.objectKind()) {
    case PaintObjectKind::Photo: {
        const auto& photo = static_cast<const CPaintPhoto&>(obj);
        kind = photo.paintImageKind() == 0 ? "photo" : "clip-art";
        file = photo.getPhotoFileName();
        break;
    }
    case PaintObjectKind::Text: {
        const std::optional<std::string>& text = static_cast<const CPaintText&>(obj).getTextString();
        kind = "text \"" + (text ? *text : std::string()) + "\"";
        break;
    }
    case PaintObjectKind::Shape: kind = "shape"; break;
    case PaintObjectKind::Line: kind = "line"; break;
    case PaintObjectKind::MultiLineText: kind = "text block"; break;
    default: break;
    }
    const FOLRect& r = obj.m_rcPosition;
    char where[128];
    std::snprintf(where, sizeof where, " at (%g, %g), %g x %g", double(r.origin.x), double(r.origin.y),
                  double(r.size.width), double(r.size.height));
    std::string description = "The " + kind + where;
    if (!file.empty())
        description += ", file \"" + file + "\"";
    return description;
}

// Builds the object's bitmap with its effects. The copy the compositor draws then holds
// the geometry it was rendered with, so that the shadow and glow see the same object.
bool renderObject(CPaintObj& obj, bool bExport, CObjectRendering& r, std::string& error)
{
    if (bExport && !checkObjectFiles(obj, error))
        return false;
    if (!obj.createBitmapOfObject(bExport, kMapMode)) {
        error = obj.lastError().empty() ? std::string("A page object cannot be drawn.") : obj.lastError();
        return false;
    }
    if (bExport) {
        r = obj.exportRendering();
        obj.releaseExportRendering();
    } else {
        r.bitmap = obj.m_pBmpImage;
        r.image = obj.pImage;
        r.layers = obj.effectLayers();
        r.position = obj.m_rcPosition;
        r.baseRect = obj.m_rcBaseRect;
        r.path = obj.getPath();
        r.iBmpWidth_B4_Rotation = obj.getBmpWdB4Rotation();
        r.iBmpHeight_B4_Rotation = obj.getBmpHtB4Rotation();
    }
    if (!r.bitmap || r.bitmap->isEmpty()) {
        error = "A page object has no picture.";
        return false;
    }
    if (r.image.isNull())
        r.image = imageOf(*r.bitmap);
    obj.setPosition(r.position);
    obj.setBaseRect(r.baseRect);
    obj.setPath(r.path);
    obj.setBmpWdB4Rotation(r.iBmpWidth_B4_Rotation);
    obj.setBmpHtB4Rotation(r.iBmpHeight_B4_Rotation);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// placement

CPageToOutputMap CPageToOutputMap::forFinalPage(const FOLSize& page, int pageWidth, int pageHeight,
                                                 const FOLSize& output)
{
    CPageToOutputMap m{page, output};
    if (pageWidth > 0)
        m.dx = trunc0(float(pageWidth / 50) * output.width / float(pageWidth));
    if (pageHeight > 0)
        m.dy = trunc0(float(pageHeight / 50) * output.height / float(pageHeight));
    return m;
}

CPageToOutputMap CPageToOutputMap::forThumbnail(const FOLSize& page, const FOLSize& output)
{
    CPageToOutputMap m{page, output};
    if (page.width > 0)
        m.dx = trunc0(trunc0(2 * page.width / 100) * output.width / page.width);
    if (page.height > 0)
        m.dy = trunc0(trunc0(2 * page.height / 100) * output.height / page.height);
    return m;
}

FOLRect CPageToOutputMap::map(const FOLRect& r) const
{
    FOLRect d = CExportManager::getThumbObjectDestRect(page, CExportManager::getTranslatedRect(r, page), output);
    d.origin.x += dx;
    d.origin.y -= dy;
    return d;
}

CExportManager::CExportManager() = default;

FOLRect CExportManager::getTranslatedRect(const FOLRect& r, const FOLSize& s)
{
    return FOLMakeRect(r.origin.x + 0.48f * s.width, r.origin.y + 0.52f * s.height, r.size.width, r.size.height);
}

FOLRect CExportManager::getThumbObjectDestRect(const FOLSize& from, const FOLRect& r, const FOLSize& to)
{
    if (from.width <= 0 || from.height <= 0)
        return FOLRect{};
    const float sx = to.width / from.width, sy = to.height / from.height;
    return FOLMakeRect(trunc0(trunc0(r.origin.x) * sx), trunc0(trunc0(r.origin.y) * sy),
                       trunc0(trunc0(r.size.width) * sx), trunc0(trunc0(r.size.height) * sy));
}

FOLSize CExportManager::finalPageSize(int w, int h, int pageDPI, int DPI)
{
    if (pageDPI <= 0)
        return FOLSize{};
    const auto up = [&](int side) {
        const long long scaled = (long long)side * DPI;
        // Division truncates toward zero; a positive remainder rounds a positive result up.
        return float(scaled / pageDPI + (scaled % pageDPI > 0 ? 1 : 0));
    };
    return FOLSize{up(w), up(h)};
}

// ---------------------------------------------------------------------------------------
// the shared composition

struct CExportManager::Composition {
    bool full = true;          // the full composition; else a thumbnail or preview
    bool bWaterMark = false;
    int W = 0;
    int H = 0;
    int pageDPI = 300;         // text blocks are laid out at the page's resolution
    int canvasDPI = 0;         // the page's own resolution, 0 when it has none
    CPageToOutputMap map;
    const CExportJob* job = nullptr;
    QImage image;
    QPainter* painter = nullptr;
    std::atomic<bool> cancelled{false};

    bool checkCancel()
    {
        if (!cancelled && job && job->isCancelled && job->isCancelled())
            cancelled = true;
        return cancelled;
    }
    void progress() const
    {
        if (job && job->progress)
            job->progress();
    }
    // Outlines, shadows and glows of the full composition go into normalised rectangles.
    FOLRect place(const FOLRect& r) const { return full ? Normalized(map.map(r)) : map.map(r); }
};

bool CExportManager::compose(Composition& c, const CPageObjects& objects, const CCanvasData& canvas,
                             std::string& error)
{
    std::unique_ptr<CCanvasData> page = canvas.clone1();
    if (c.full)
        page->setCanvasSize(FOLSize{float(c.W), float(c.H)});
    CPaintShape* main = page->getShapeObj();
    CPaintShape* right = page->getShapeObjRight();
    if (right)
        main->setBlHalf(true);
    // A page of one plain opaque colour is filled with it once, instead of being cleared
    // and then painted over.
    const QRect whole(0, 0, c.W, c.H);
    const std::optional<QColor> plain =
        !right && paintsStraight(*main, whole) ? main->opaqueFillColour(m_bExportFlag) : std::nullopt;
    FOLFillImage(c.image, plain ? *plain : QColor(Qt::transparent));

    QPainter painter(&c.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    c.painter = &painter;
    tempBMP = &c.image;
    // A background that cannot be painted fails the export; a preview shows white paper.
    const int half = c.W / 2;
    std::string backgroundError;
    const bool mainOk = plain || drawBackground(c, *main, whole, backgroundError);
    // The right page fills exactly the right half, whatever the size of its bitmap.
    const bool rightOk = !right || drawBackground(c, *right, QRect(half, 0, c.W - half, c.H), backgroundError);
    if (c.full && (!mainOk || !rightOk)) {
        error = "The page background cannot be drawn: " + backgroundError;
        return false;
    }
    if (c.checkCancel())
        return false;
    c.progress();

    // The objects' pictures and effect layers are made side by side on the thread pool, a
    // window of objects at a time (so a page of many photos does not hold them all), and
    // drawn in page order; the first object that cannot be drawn ends the page as before.
    // Texts are made on this thread: their glyphs would fill a font cache in every worker.
    const size_t window = 2 * std::max(1u, FOLThreadPool::shared().threadsForCaller());
    auto madeHere = [](const CPaintObj& obj) { return obj.objectKind() == PaintObjectKind::Text; };
    for (size_t first = 0; first < objects.size(); first += window) {
        std::vector<PreparedObject> prepared(std::min(window, objects.size() - first));
        FOLThreadPool::shared().parallelFor(prepared.size(), [&](size_t i) {
            const CPaintObj* source = objects[first + i];
            if (source && (prepared[i].obj = source->Clone1())) {
                prepared[i].obj->m_bValueChanged = true;
                if (!madeHere(*prepared[i].obj))
                    prepareObject(c, prepared[i]);
            }
        });
        for (PreparedObject& p : prepared) {
            if (!p.obj)
                continue;
            if (madeHere(*p.obj))
                prepareObject(c, p);
            if (!drawObject(c, p, error))
                return false;
            if (c.cancelled)
                return false;
        }
    }

    const std::shared_ptr<COutLineData>& border = main->innerOutlineData();
    if (border && main->getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) != 0)
        drawOutLineForCanvas(painter, FOLMakeRect(0, 0, float(c.W), float(c.H)), *main, *border, kInner,
                             m_bExportFlag, c.map.output.width / c.map.page.width);
    c.progress();
    return true;
}

bool CExportManager::drawBackground(Composition& c, CPaintShape& page, const QRect& area, std::string& error)
{
    QPainter& painter = *c.painter;
    if (paintsStraight(page, area)) {
        if (m_bExportFlag && !checkObjectFiles(page, error))
            return false;
        painter.save();
        painter.translate(area.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), area.size()));
        page.paintFill(painter, area.width(), area.height(), m_bExportFlag);
        painter.restore();
        return true;
    }
    CObjectRendering rendering;
    if (renderObject(page, m_bExportFlag, rendering, error)) {
        painter.drawImage(QRectF(area), rendering.image);
        return true;
    }
    painter.fillRect(QRectF(area), Qt::white);
    return false;
}

// Qt's painter hands each large drawing and conversion to Qt's own thread pool and waits
// for it, unless it already runs on a thread of that pool. With one thread to work with,
// that hand-over is pure cost (a wake-up, and the pictures moved to another core, for every
// drawing), so the composition then runs on a thread of Qt's pool, where Qt draws inline.
// The caller waits; the job's progress still reaches it on its own thread.
void CExportManager::runWhereQtDrawsInline(const CExportJob& job, const std::function<void(const CExportJob&)>& work)
{
    QThreadPool* qtPool = QThreadPool::globalInstance();
    if (FOLThreadPool::shared().threadsForCaller() > 1 || qtPool->contains(QThread::currentThread())) {
        work(job);
        return;
    }
    struct Handover {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned steps = 0;
        bool done = false;
        std::exception_ptr failure;
    } h;
    CExportJob relayed = job;
    if (job.progress)
        relayed.progress = [&h] {
            std::lock_guard<std::mutex> lock(h.mutex);
            ++h.steps;
            h.changed.notify_one();
        };
    const FOLWorkScope::State scope = FOLWorkScope::current();
    const bool started = qtPool->tryStart([&] {
        std::exception_ptr failure;
        try {
            FOLWorkScope inherited(scope);
            work(relayed);
        } catch (...) {
            failure = std::current_exception();
        }
        // Told under the lock: once the caller sees it, nothing here touches h again.
        std::lock_guard<std::mutex> lock(h.mutex);
        h.failure = failure;
        h.done = true;
        h.changed.notify_one();
    });
    if (!started) {  // Qt's threads are all busy: draw here, with the hand-overs
        work(job);
        return;
    }
    unsigned told = 0;
    std::unique_lock<std::mutex> lock(h.mutex);
    for (;;) {
        h.changed.wait(lock, [&] { return h.done || h.steps > told; });
        while (told < h.steps) {
            ++told;
            lock.unlock();
            job.progress();
            lock.lock();
        }
        if (h.done)
            break;
    }
    if (h.failure)
        std::rethrow_exception(h.failure);
}

// A plain fill of the area's own size is painted straight onto the page: the same pixels
// as its bitmap drawn there, without a page-size bitmap made, converted and copied on the
// way.
bool CExportManager::paintsStraight(const CPaintShape& page, const QRect& area) const
{
    return page.picturesItsFillAlone() && page.bitmapPixelSize(m_bExportFlag) == area.size();
}

void CExportManager::prepareObject(Composition& c, PreparedObject& p) const
{
    CPaintObj& obj = *p.obj;
    const PaintObjectKind kind = obj.objectKind();
    if (kind == PaintObjectKind::MultiLineText || kind == PaintObjectKind::Line)
        return;  // drawn straight onto the page
    if (kind == PaintObjectKind::Text) {
        // A text is laid out at its page's resolution wherever it came from, and an export
        // rasterises it at the output's scale.
        auto& text = static_cast<CPaintText&>(obj);
        if (c.canvasDPI > 0)
            text.setPageDPI(c.canvasDPI);
        if (c.full && m_bExportFlag)
            text.setExportScale(c.map.output.width / c.map.page.width, c.map.output.height / c.map.page.height);
    }
    if (isBlankText(obj)) {
        p.blank = true;
        return;
    }
    // An outline traced from the alpha is traced as finely as this output draws it.
    obj.setOutlineExportScale(std::max(c.map.output.width / c.map.page.width, c.map.output.height / c.map.page.height));
    if (c.full && (obj.centerOutlineData() || obj.innerOutlineData() || obj.outerOutlineData() || obj.glowData()))
        obj.notifyOutline();
    if (!renderObject(obj, m_bExportFlag, p.r, p.error))
        return;
    p.rendered = true;
    CObjectRendering& r = p.r;
    const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
    const bool text = kind == PaintObjectKind::Text;
    const int angle = obj.getIntPropertyValue(PROP_ROTATION_ANGLE);
    const std::shared_ptr<CShadowData>& shadow = obj.shadowData();
    if (shadow && !c.checkCancel() && obj.getIntPropertyValue(PROP_SHADOW_DEPTH) != 0 && renderers->shadow) {
        // An outlined object casts the shadow of its outline path, as in the page view.
        const bool drawImage = text || !(obj.getIntPropertyValue(PROP_INNER_OUTLINE_SIZE) ||
                                         obj.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE) ||
                                         obj.getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE));
        renderers->shadow->applyShadow(*shadow, r.layers, r.bitmap, r.position, obj, drawImage, r.path, angle);
        p.shadowMade = true;
    }
    // One pass makes the outer and the inner glow.
    const std::shared_ptr<CGlowData>& glow = obj.glowData();
    if (glow && !c.checkCancel() &&
        (obj.getIntPropertyValue(PROP_OUTER_GLOW_SIZE) != 0 || obj.getIntPropertyValue(PROP_INNER_GLOW_SIZE) != 0) &&
        renderers->glow) {
        renderers->glow->applyGlow(*glow, r.layers, *r.bitmap, obj, r.path, r.iBmpHeight_B4_Rotation,
                                   r.iBmpWidth_B4_Rotation, m_bExportFlag);
        p.glowMade = true;
    }
    // The scaling of the largest drawings is done here, side by side with the other objects.
    if (c.checkCancel())
        return;
    p.placedImage = scaledForPlace(r.image, toQRect(Normalized(c.map.map(r.position))));
    if (p.shadowMade && r.layers.shadow && !r.layers.shadow->isEmpty())
        p.placedShadow = scaledForPlace(layerImage(*r.layers.shadow),
                                        toQRect(c.place(renderers->shadow->getShadowRect(*shadow, r.layers, r.position,
                                                                                          *r.bitmap))));
}

bool CExportManager::drawObject(Composition& c, PreparedObject& p, std::string& error)
{
    CPaintObj& obj = *p.obj;
    QPainter& painter = *c.painter;
    const PaintObjectKind kind = obj.objectKind();
    if (kind == PaintObjectKind::MultiLineText) {
        // Laid out in page pixels, as the page view lays it out, scaled to the output.
        auto& block = static_cast<CPaintMultiLineText&>(obj);
        const FOLRect r = c.map.map(obj.getPosition());
        const float sx = c.map.output.width / c.map.page.width, sy = c.map.output.height / c.map.page.height;
        painter.save();
        painter.translate(r.origin.x, r.origin.y);
        painter.scale(sx, sy);
        block.setPosition(FOLMakeRect(0, 0, r.size.width / sx, r.size.height / sy));
        block.Burn(painter, kMapMode, c.pageDPI);
        painter.restore();
        return true;
    }
    if (kind == PaintObjectKind::Line) {
        auto& line = static_cast<CPaintLine&>(obj);
        const FOLRect pos = obj.m_rcPosition;
        const FOLRect r = c.map.map(pos);
        int mapped = int(r.size.width), own = int(pos.size.width);
        if (mapped == 0 || own == 0) {
            mapped = c.W;
            own = c.full ? c.W : int(c.map.page.width);
        }
        const int width = own != 0 ? std::abs(mapped * line.lineSize() / own) : 0;
        if (width <= 0)
            return true;  // a line of no width draws nothing (a zero-width pen would draw a hairline)
        const bool flip = line.effectiveFlip();
        const QPointF a(r.origin.x, flip ? r.origin.y + r.size.height : r.origin.y);
        const QPointF b(r.origin.x + r.size.width, flip ? r.origin.y : r.origin.y + r.size.height);
        // The line's own brush: its colour, its gradient along it, or its texture.
        QBrush brush(line.getLineColor().isValid() ? line.getLineColor() : QColor(Qt::black));
        std::unique_ptr<Brush> own_brush =
            CPatternManager().GetPatternBrush(pos, line.getFillPattern(), line.getFillType(), false, kMapMode);
        if (auto* solid = dynamic_cast<SolidBrush*>(own_brush.get())) {
            brush = QBrush(solid->solidColor());
        } else if (auto* gradient = dynamic_cast<GradientBrush*>(own_brush.get())) {
            QLinearGradient along(a, b);
            along.setColorAt(0, gradient->gradientColor1());
            along.setColorAt(1, gradient->gradientColor2());
            brush = QBrush(along);
        } else if (auto* texture = dynamic_cast<TextureBrush*>(own_brush.get()); texture && texture->imageRep) {
            brush = QBrush(imageOf(*texture->imageRep));
        }
        painter.save();
        painter.setOpacity(std::clamp(line.m_iLineOpacity, 0, 100) / 100.0);
        painter.setPen(QPen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.drawLine(a, b);
        painter.restore();
        return true;
    }

    if (!p.rendered) {
        if (!c.full || p.blank)
            return true;  // a preview leaves out what it cannot draw; a blank text is no loss
        error = describeObject(obj) + " cannot be drawn: " + p.error;
        return false;
    }
    CObjectRendering& r = p.r;
    const std::shared_ptr<const CEffectRenderers> renderers = CEffectRenderers::current();
    const bool text = kind == PaintObjectKind::Text;
    const FOLRect A = Normalized(c.map.map(r.baseRect));
    const FOLRect B = Normalized(c.map.map(r.position));
    const int angle = obj.getIntPropertyValue(PROP_ROTATION_ANGLE);
    const OutlineObject geometry{text, r.baseRect.size.width, r.iBmpWidth_B4_Rotation, r.iBmpHeight_B4_Rotation,
                                 angle, COutLineData::outlineTracedFromAlpha(obj)};
    // The outline path as the page view draws it: traced from the object's bitmap, where a
    // mirrored mask or frame is mirrored already.
    const QPainterPath path = r.path ? *r.path : QPainterPath();
    auto outline = [&](const std::shared_ptr<COutLineData>& record, PaintPropertyId sizeId, unsigned type,
                       bool bFill) {
        if (!record || obj.getIntPropertyValue(sizeId) == 0 || !r.path || c.checkCancel())
            return;
        drawOutline(painter, path, geometry, A, *record, type, bFill);
    };

    // shadow
    const std::shared_ptr<CShadowData>& shadow = obj.shadowData();
    if (p.shadowMade && !c.checkCancel()) {
        const QRectF place =
            toQRect(c.place(renderers->shadow->getShadowRect(*shadow, r.layers, r.position, *r.bitmap)));
        if (!p.placedShadow.isNull())
            painter.drawImage(place.topLeft(), p.placedShadow);
        else if (r.layers.shadow && !r.layers.shadow->isEmpty())
            painter.drawImage(place, layerImage(*r.layers.shadow));
    }
    // the shape under a photo: one filled outline
    if (kind == PaintObjectKind::Photo && r.path) {
        if (obj.innerOutlineData() && obj.getIntPropertyValue(PROP_INNER_OUTLINE_SIZE))
            outline(obj.innerOutlineData(), PROP_INNER_OUTLINE_SIZE, kInner, true);
        else if (obj.centerOutlineData() && obj.getIntPropertyValue(PROP_CENTER_OUTLINE_SIZE))
            outline(obj.centerOutlineData(), PROP_CENTER_OUTLINE_SIZE, kCentre, true);
        else if (obj.outerOutlineData() && obj.getIntPropertyValue(PROP_OUTER_OUTLINE_SIZE))
            outline(obj.outerOutlineData(), PROP_OUTER_OUTLINE_SIZE, kOuter, true);
    }
    // outer glow
    const std::shared_ptr<CGlowData>& glow = obj.glowData();
    if (p.glowMade && !c.checkCancel() && obj.getIntPropertyValue(PROP_OUTER_GLOW_SIZE) != 0) {
        if (r.layers.outerGlow && !r.layers.outerGlow->isEmpty())
            painter.drawImage(toQRect(c.place(renderers->glow->getOuterGlowRect(*glow, r.layers, r.position,
                                                                                 *r.bitmap))),
                              layerImage(*r.layers.outerGlow));
    }
    // Text gets its outer outline under the glyphs; a small composition draws every
    // object's outer outline under it.
    if (text || !c.full)
        outline(obj.outerOutlineData(), PROP_OUTER_OUTLINE_SIZE, kOuter, false);
    c.progress();
    if (c.checkCancel())
        return true;
    // The object. Text carries its opacity in its bitmap already.
    painter.save();
    const double opacity =
        text || obj.frameData() ? 1.0 : std::clamp(obj.getIntPropertyValue(PROP_ALPHA_OPACITY), 0, 100) / 100.0;
    painter.setOpacity(opacity);
    if (!p.placedImage.isNull())
        painter.drawImage(toQRect(B).topLeft(), p.placedImage);
    else
        painter.drawImage(toQRect(B), r.image);
    painter.restore();
    if (c.bWaterMark && kind == PaintObjectKind::Photo && obj.paintImageKind() == 0)
        drawWatermark(c, B);
    // inner glow
    if (p.glowMade && !c.checkCancel() && obj.getIntPropertyValue(PROP_INNER_GLOW_SIZE) != 0) {
        if (r.layers.innerGlow && !r.layers.innerGlow->isEmpty())
            painter.drawImage(toQRect(B), layerImage(*r.layers.innerGlow));
    }
    if (c.full && !text)
        outline(obj.outerOutlineData(), PROP_OUTER_OUTLINE_SIZE, kOuter, false);
    outline(obj.innerOutlineData(), PROP_INNER_OUTLINE_SIZE, kInner, false);
    outline(obj.centerOutlineData(), PROP_CENTER_OUTLINE_SIZE, kCentre, false);
    return true;
}

void CExportManager::drawWatermark(Composition& c, const FOLRect& b)
{
    QPainter& painter = *c.painter;
    const float cx = b.origin.x + b.size.width / 2, cy = b.origin.y + b.size.height / 2;
    const int n = getIncrementedCount();
    // The full composition scales the mark with the page; the small ones use fixed sizes.
    const float d = c.H < c.W ? 0.02f * float(c.H) : 0.02f * float(c.W);
    const float diameter = c.full ? 2 * d : 30.0f;
    const float fontSize = c.full ? d : 15.0f;
    const float lead = c.full ? d / 2 : 5.0f;
    const float x0 = cx - lead, y0 = cy - lead;
    static const bool hasArial = FOLFontFamilyExists("Arial");
    if (!hasArial)
        qWarning("Arial font is missing in system");
    const QFont font = FOLFontForFamilyAndStyle("Arial", "Regular", fontSize);
    // The number is centred in its disc by the digits' own outline, not by the line's box,
    // whose room above for accents would lift the digits toward the disc's top.
    QPainterPath digits;
    digits.addText(QPointF(0, 0), font, QString::number(n));
    const QRectF disc(x0, y0, diameter, diameter);
    digits.translate(disc.center() - digits.boundingRect().center());
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    painter.fillPath(digits, Qt::black);
    painter.restore();
}

// ---------------------------------------------------------------------------------------
// full resolution

std::unique_ptr<FOLMacCMBitmap> CExportManager::composeFinalPage(const CPageObjects& objects,
                                                                 const CCanvasData& canvas, bool bWaterMark,
                                                                 bool bForPrint, const CExportJob& job,
                                                                 std::string& error)
{
    error.clear();
    FOLSize pageSize;
    canvas.getCanvasSize(pageSize, job.nPageIndex);
    const int pageDPI = canvas.getDPI();
    const int DPI = bForPrint ? pageDPI : job.iExportDPI;
    const FOLSize out = finalPageSize(canvas.getWidth(), canvas.getHeight(), pageDPI, DPI);
    if (DPI <= 0 || out.width < 1 || out.height < 1 || pageSize.width <= 0 || pageSize.height <= 0 ||
        double(out.width) * out.height > kMaxOutputPixels) {
        error = "The page cannot be composed at " + std::to_string(DPI) + " dots per inch.";
        return nullptr;
    }
    Composition c;
    c.full = true;
    c.bWaterMark = bWaterMark;
    c.W = int(out.width);
    c.H = int(out.height);
    c.pageDPI = pageDPI;
    c.canvasDPI = pageDPI;
    c.job = &job;
    c.map = CPageToOutputMap::forFinalPage(pageSize, canvas.getWidth(), canvas.getHeight(), out);
    c.image = FOLNewImage(c.W, c.H, QImage::Format_ARGB32_Premultiplied);
    if (c.image.isNull()) {
        error = "There is not enough memory to compose the page.";
        return nullptr;
    }
    const bool done = compose(c, objects, canvas, error);
    tempBMP = nullptr;
    if (!done)
        return nullptr;  // cancelled (no error) or failed
    std::unique_ptr<FOLMacCMBitmap> result = FOLBitmapFromImage(c.image, true);
    if (!result) {
        error = "There is not enough memory to compose the page.";
        return nullptr;
    }
    result->setXDpi(DPI);
    result->setYDpi(DPI);
    return result;
}

FOLSaveOptions CExportManager::saveOptionsFor(const std::string& strFileType)
{
    FOLSaveOptions options;
    if (lowerCase(strFileType) == "image/qvz") {
        options.nEncodeOption = 1;
        CApplicationContext* context = CApplicationContext::shared();
        options.password = context ? context->GetLMCPassword() : FOLImagePassword();
    }
    return options;
}

bool CExportManager::exportPage(const CPageObjects& objects, const CCanvasData& canvas,
                                const std::string& strFinalPath, const std::string& strFileType, bool bWaterMark,
                                bool bCenterFoldMark, bool bSplit, bool bForPrint, const CExportJob& job,
                                std::string& error)
{
    m_bExportFlag = true;
    std::unique_ptr<FOLMacCMBitmap> bitmap;
    runWhereQtDrawsInline(job, [&](const CExportJob& here) {
        bitmap = composeFinalPage(objects, canvas, bWaterMark, bForPrint, here, error);
    });
    if (!bitmap)
        return false;
    // The file says the resolution the pixels were composed at.
    const int DPI = bForPrint ? canvas.getDPI() : job.iExportDPI;
    if (bCenterFoldMark && !bSplit) {
        CApplicationContext* context = CApplicationContext::shared();
        drawFoldMarks(bitmap, DPI, context ? context->getProfileInt("Preferences", "FoldMarkSize", 0) : 0);
    }
    bitmap->setXDpi(DPI);
    bitmap->setYDpi(DPI);
    const FOLSaveOptions options = saveOptionsFor(strFileType);
    if (bSplit)
        return splitFinalImage(*bitmap, strFinalPath, strFileType, options, error);
    const uint32_t format = FOLMacCMBitmap::getImageFormat(strFileType, true);
    if (format == 0 || !bitmap->saveImageToFile(strFinalPath, format, 100, options)) {
        error = "The page could not be written to \"" + strFinalPath + "\"" +
                (bitmap->lastError().empty() ? std::string(".") : ": " + bitmap->lastError());
        return false;
    }
    if (job.written)
        job.written(*bitmap, strFinalPath);
    return true;
}

void CExportManager::drawFoldMarks(std::unique_ptr<FOLMacCMBitmap>& pBmp, int iDPI, int iFoldMarkSize)
{
    if (!pBmp || pBmp->isEmpty() || iFoldMarkSize == 0)
        return;
    const bool was24 = pBmp->getBitsPerPixel() == 24;
    QImage image = FOLImageFromBitmap(*pBmp).convertToFormat(QImage::Format_RGBA8888);
    const int W = image.width(), H = image.height();
    const float L = float(iFoldMarkSize) * (float(iDPI) / 25.4f);
    const float m = std::max(1.0f, float(iDPI) * 3 / 300);
    const float x = float(W / 2);
    {
        QPainter painter(&image);
        const TEDrawGradient gradient = TEDrawGradient::gradientWithBeginningColor(Qt::black, Qt::white);
        gradient.fillRect(painter, QRectF(x, 0, m, L), 90);
        gradient.fillRect(painter, QRectF(x, float(H) - std::trunc(L), m, L), 90);
    }
    std::unique_ptr<FOLMacCMBitmap> marked =
        FOLBitmapFromImage(was24 ? image.convertToFormat(QImage::Format_RGB888) : image);
    if (!marked)
        return;
    marked->setXDpi(pBmp->getXDpi());
    marked->setYDpi(pBmp->getYDpi());
    pBmp = std::move(marked);
}

bool CExportManager::splitFinalImage(const FOLMacCMBitmap& pBmp, const std::string& strFinalPath,
                                     const std::string& strImageFilter, const FOLSaveOptions& options,
                                     std::string& error)
{
    const std::filesystem::path path(strFinalPath);
    std::string ext = path.extension().string();
    const std::string base = ext.empty() ? strFinalPath : strFinalPath.substr(0, strFinalPath.size() - ext.size());
    const int half = pBmp.pixelsWide() / 2, H = pBmp.pixelsHigh();
    const uint32_t format = FOLMacCMBitmap::getImageFormat(strImageFilter, true);
    const struct {
        const char* suffix;
        int x;
    } halves[] = {{"_A", 0}, {"_B", half}};
    for (const auto& h : halves) {
        const std::string name = base + h.suffix + ext;
        std::unique_ptr<FOLMacCMBitmap> part = FOLMacCMBitmap::cloneImage(pBmp, FOLPixelRect{h.x, 0, half, H});
        if (part) {
            part->setXDpi(pBmp.getXDpi());
            part->setYDpi(pBmp.getYDpi());
        }
        if (format == 0 || !part || !part->saveImageToFile(name, format, 100, options)) {
            error = "The page half could not be written to \"" + name + "\"" +
                    (part && !part->lastError().empty() ? ": " + part->lastError() : std::string("."));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// small

QImage CExportManager::composeSmall(const FOLSize& size, const CPageObjects& objects, const CCanvasData& canvas,
                                    bool waterMark, FOLSize& fitted)
{
    m_bExportFlag = false;
    FOLSize pageSize;
    CApplicationContext* context = CApplicationContext::shared();
    canvas.getCanvasSize(pageSize, context ? context->currentAlbumIndex() : -1);
    fitted = FOLSize{std::trunc(size.width), std::trunc(size.height)};
    FOLPoint cut{};
    CCommonInterface::PersistRatio(pageSize, fitted, cut);
    Composition c;
    c.full = false;
    c.bWaterMark = waterMark;
    c.W = int(fitted.width);
    c.H = int(fitted.height);
    c.pageDPI = canvas.getDPI() > 0 ? canvas.getDPI() : 300;
    c.canvasDPI = canvas.getDPI();
    c.map = CPageToOutputMap::forThumbnail(pageSize, fitted);
    if (c.W < 1 || c.H < 1 || pageSize.width <= 0 || pageSize.height <= 0)
        return QImage();
    c.image = QImage(c.W, c.H, QImage::Format_ARGB32_Premultiplied);
    if (c.image.isNull())
        return QImage();
    std::string ignored;
    compose(c, objects, canvas, ignored);
    tempBMP = nullptr;
    return c.image.convertToFormat(QImage::Format_RGB888);
}

std::unique_ptr<FOLMacCMBitmap> CExportManager::createThumbnailImage(const FOLSize& size, const CPageObjects& objects,
                                                                     const CCanvasData& canvas,
                                                                     bool isThmbForSlideShow, bool waterMark)
{
    const int w = std::max(1, int(size.width)), h = std::max(1, int(size.height));
    QImage box(w, h, QImage::Format_RGB888);
    box.fill(Qt::black);
    FOLSize fitted;
    const QImage page = composeSmall(FOLSize{float(w), float(h)}, objects, canvas, waterMark, fitted);
    if (!page.isNull()) {
        const QRectF D(std::floor((w - fitted.width) * 0.5f), std::floor((h - fitted.height) * 0.5f), fitted.width,
                       fitted.height);
        QPainter painter(&box);
        painter.fillRect(D, isThmbForSlideShow ? QColor::fromRgbF(0.745, 0.745, 0.745) : QColor(255, 0, 255));
        painter.drawImage(D, page);
    }
    return FOLBitmapFromImage(box);
}

std::unique_ptr<FOLMacCMBitmap> CExportManager::previewPicture(const FOLSize& size, const CPageObjects& objects,
                                                               const CCanvasData& canvas, bool isThmbForSlideShow,
                                                               bool waterMark, bool align,
                                                               const CPreviewPlacement& placement)
{
    FOLSize fitted;
    const QImage page = composeSmall(size, objects, canvas, waterMark, fitted);
    if (waterMark)
        setCount();
    if (page.isNull())
        return nullptr;
    const int w = page.width(), h = page.height();
    const CPreviewPlacement& p = placement;
    const int N = p.isPanaromic ? p.noOfPages / 2 + (p.isFirstPagePosInRight ? 1 : 0) : p.noOfPages;
    const int total = N + (p.hasCoverPage ? 1 : 0);
    const int last = total - 1, first = p.hasCoverPage ? 1 : 0, idx = p.pageIndex;
    const bool lone = p.isFirstPagePosInRight && (idx == last || idx == first);
    const QColor fill = isThmbForSlideShow ? QColor::fromRgbF(0.745, 0.745, 0.745) : QColor(255, 0, 255);

    // Every picture is drawn into a cleared one wider by the capture offset, so that the
    // capture reads drawn or cleared pixels only.
    auto capture = [](const QImage& picture, int offset, int width, int height) {
        return FOLBitmapFromImage(picture.copy(offset, 0, width, height).convertToFormat(QImage::Format_RGB888));
    };
    auto halfSpread = [&](int offset) {
        QImage picture(2 * w + offset, h, QImage::Format_RGB888);
        picture.fill(Qt::black);
        QPainter painter(&picture);
        if (idx == first) {
            const QRectF into(w - 10, 0, w + 10, h);
            painter.fillRect(into, fill);
            painter.drawImage(into, page);
            painter.fillRect(QRectF(0, 0, w, h), kDarkGrey);
        } else {
            painter.fillRect(QRectF(0, 0, w, h), fill);
            painter.drawImage(QRectF(0, 0, w, h), page);
            painter.fillRect(QRectF(w, 0, w, h), kDarkGrey);
        }
        painter.end();
        return capture(picture, offset, 2 * w, h);
    };
    if (align) {
        if (lone)
            return halfSpread(10);
        if (p.hasCoverPage && idx == 0)
            return nullptr;
        QImage picture = page.convertToFormat(QImage::Format_RGB888);
        QPainter painter(&picture);
        painter.setPen(QPen(kDarkGrey, 5));
        painter.drawLine(QPointF(w / 2.0, 0), QPointF(w / 2.0, h));
        painter.end();
        return FOLBitmapFromImage(picture);
    }
    const int code = p.albumRepresentation;
    if (code != 0 && code != 5 && code != 6 && lone)
        return halfSpread(5);
    QImage picture(w + 5, h, QImage::Format_RGB888);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawImage(QPointF(0, 0), page);
    painter.end();
    return capture(picture, 5, w, h);
}

bool CExportManager::createJPGImage(const FOLSize& size, const CPageObjects& objects, const CCanvasData& canvas,
                                    bool isThmbForSlideShow, bool waterMark, bool align,
                                    const CPreviewPlacement& placement, const std::string& pagePath,
                                    std::string& error)
{
    error.clear();
    std::unique_ptr<FOLMacCMBitmap> picture =
        previewPicture(size, objects, canvas, isThmbForSlideShow, waterMark, align, placement);
    if (!picture) {
        if (align && placement.hasCoverPage && placement.pageIndex == 0)
            return true;  // the cover is previewed as part of its spread
        error = "The page preview could not be drawn.";
        return false;
    }
    const std::string path = std::filesystem::path(pagePath).replace_extension("jpg").string();
    if (!picture->saveImageToFile(path, 3, 50)) {
        error = "The page preview could not be written to \"" + path + "\": " + picture->lastError();
        return false;
    }
    return true;
}
