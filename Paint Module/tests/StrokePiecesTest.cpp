// Thin strokes painted in clip pieces: the same pixels as one stroke, no piece holding a
// batch Qt would hand to its threads, and selection frames that never wait on those threads.
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLStrokePieces.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <atomic>
#include <cctype>
#include <dlfcn.h>
#include <functional>
#include <ostream>
#include <string>

// Counts the tasks Qt's painting hands to its thread pool. This program's definition of the
// pool's start stands before Qt's own for the callers in Qt's libraries, and passes every
// task on to it.
namespace {
std::atomic<int> g_poolTasks{0};
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    // The by-value argument travels as the address of the caller's copy.
    using Start = void (*)(QThreadPool*, std::function<void()>*, int);
    static const auto next = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"));
    ++g_poolTasks;
    next(this, &functionToRun, priority);
}

namespace {

QPainterPath frameOf(const QRectF& r)
{
    // Corners and side middles, as the selection frames run.
    QPainterPath path;
    path.moveTo(r.topLeft());
    for (const QPointF& p : {QPointF(r.center().x(), r.top()), r.topRight(), QPointF(r.right(), r.center().y()),
                             r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(),
                             QPointF(r.left(), r.center().y())})
        path.lineTo(p);
    path.closeSubpath();
    return path;
}

QPen thinPen(const QList<qreal>& dashes)
{
    QPen pen(Qt::white, 1);
    pen.setCosmetic(true);
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return pen;
}

struct Case {
    const char* name;
    qreal zoom, angle;
    QRectF frame;
    QList<qreal> dashes;
    bool smooth;
    QRect clip;  // a clip the painter already has, if not empty
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class StrokePieces : public ::testing::TestWithParam<Case> {
protected:
    static QImage background() { return QImage(640, 480, QImage::Format_ARGB32_Premultiplied); }

    // A plain background with the frame stroked in difference, as the selection frame is,
    // once or in pieces.
    static QImage stroke(const Case& c, bool inPieces)
    {
        QImage image = background();
        image.fill(QColor(90, 140, 60));
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.setRenderHint(QPainter::Antialiasing, c.smooth);
        if (!c.clip.isEmpty())
            painter.setClipRect(c.clip);
        painter.translate(320.3, 240.6);
        painter.scale(c.zoom, c.zoom);
        painter.rotate(c.angle);
        if (inPieces)
            FOLStrokeOnPaintingThread(painter, frameOf(c.frame), thinPen(c.dashes));
        else
            painter.strokePath(frameOf(c.frame), thinPen(c.dashes));
        return image;
    }
};

// Any pixel painted twice would cancel out under the difference blend, and a dash restarted
// at a piece would shift: the pieces must give exactly the pixels of one stroke. Each piece
// also holds fewer pixels than the batch Qt splits, and together they hold them all.
TEST_P(StrokePieces, GiveThePixelsOfOneStrokeInSmallBatches)
{
    const Case& c = GetParam();
    const QImage once = stroke(c, false);
    const QImage pieces = stroke(c, true);
    ASSERT_EQ(pieces, once) << c.name;

    QImage plain = background();
    plain.fill(QColor(90, 140, 60));
    QTransform t;
    t.translate(320.3, 240.6);
    t.scale(c.zoom, c.zoom);
    t.rotate(c.angle);
    const std::vector<QRect> rects =
        FOLStrokePieces(frameOf(c.frame).toSubpathPolygons(t), c.dashes, once.rect(), c.smooth ? 2 : 1);
    int painted = 0, held = 0;
    for (int y = 0; y < once.height(); ++y)
        for (int x = 0; x < once.width(); ++x)
            painted += once.pixel(x, y) != plain.pixel(x, y);
    ASSERT_GT(painted, 0) << c.name;
    for (size_t i = 0; i < rects.size(); ++i) {
        int inside = 0;
        for (int y = rects[i].top(); y <= rects[i].bottom(); ++y)
            for (int x = rects[i].left(); x <= rects[i].right(); ++x)
                inside += once.pixel(x, y) != plain.pixel(x, y);
        EXPECT_LT(inside, kFOLThreadedSpanBatch) << c.name << " piece " << i;
        held += inside;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j])) << c.name << " pieces " << j << " and " << i;
    }
    EXPECT_EQ(held, painted) << c.name;
}

const QRectF kPhoto(-200, -150, 400, 300), kSmallPhoto(-140, -100, 260, 200);

const QList<qreal> kFrame{4, 5}, kPhotoFrame{5, 5}, kSolid{};

INSTANTIATE_TEST_SUITE_P(
    Frames, StrokePieces,
    ::testing::Values(Case{"upright at 100 %", 1, 0, kPhoto, kFrame, false, {}},
                      Case{"upright at 50 %", 0.5, 0, kPhoto, kFrame, false, {}},
                      Case{"upright at 200 %", 2, 0, kSmallPhoto, kFrame, false, {}},
                      Case{"turned 10 at 100 %", 1, 10, kPhoto, kPhotoFrame, false, {}},
                      Case{"turned 10 at 200 %", 2, 10, kSmallPhoto, kFrame, false, {}},
                      Case{"turned 90 at 50 %", 0.5, 90, kPhoto, kFrame, false, {}},
                      Case{"turned -101 at 100 %", 1, -101, kPhoto, kPhotoFrame, false, {}},
                      Case{"turned 33 at 200 %, off the edges", 2, 33, QRectF(-100, -80, 300, 240), kFrame, false, {}},
                      Case{"small and solid", 1, 20, QRectF(-15, -10, 30, 20), kSolid, false, {}},
                      Case{"long and solid", 1, 3, kPhoto, kSolid, false, {}},
                      Case{"antialiased", 1, 10, kPhoto, kFrame, true, {}},
                      Case{"within the painter's own clip", 1, 10, kPhoto, kFrame, false, QRect(100, 60, 300, 200)}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

// The frames of a big turned object, at the size a page window shows a photo, are painted
// without a hand-over to Qt's threads (the stroke in one piece does hand over, which shows
// the count works).
TEST(SelectionFrames, OfABigTurnedObjectStayOnThePaintingThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CHeadlessApplicationContext context(TestContextOptions(dir));
    CApplicationContext::setShared(&context);
    QImage image(1000, 760, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](const std::function<void(QPainter&)>& draw) {
        image.fill(QColor(90, 140, 60));
        QPainter painter(&image);
        painter.translate(500, 380);
        painter.rotate(10);
        const int before = g_poolTasks;
        draw(painter);
        return g_poolTasks - before;
    };
    const FOLRect r = FOLMakeRect(-200, -150, 400, 300);
    EXPECT_GT(paint([&](QPainter& p) {
                  p.setCompositionMode(QPainter::CompositionMode_Difference);
                  p.strokePath(frameOf(QRectF(-200, -150, 400, 300)), thinPen({4, 5}));
              }),
              0);
    CPaintShape shape(r, false);
    CPaintPhoto photo(r);
    for (CPaintObj* object : {static_cast<CPaintObj*>(&shape), static_cast<CPaintObj*>(&photo)})
        for (int mode : {0, 1})
            EXPECT_EQ(paint([&](QPainter& p) { object->drawTracker(p, 1, 1, 0, 300, mode); }), 0)
                << int(object->objectKind()) << " mode " << mode;
    CApplicationContext::setShared(nullptr);
}

} // namespace
