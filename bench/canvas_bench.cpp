// The page window's repaint after one step of dragging the framed, turned photo of the demo
// spread, against the floor of that repaint: the same area filled and every object's cached
// picture drawn into it with plain QPainter::drawImage. Both paint on the main thread, one
// step after the other, into a picture of the canvas's size. The table also gives how many
// tasks each side handed to Qt's thread pool per step (the main thread waits for them, and
// under load that wait is most of a step). The last line is the ratio (goal <= 1.5).
#include "BenchQtPool.h"
#include "BenchSupport.h"

#include "CCanvasData.h"
#include "CDrawTool.h"
#include "CPaintShape.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocumentController.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLQImageBridge.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The demo album in a scratch copy of the application folder (without its programs), open
// in the album designer's controller with its first page in a page window.
struct Spread {
    QTemporaryDir dir;
    std::unique_ptr<FOLController> controller;
    FOLDrawView* view = nullptr;
    CPaintObj* dragged = nullptr;
    std::vector<std::pair<QRectF, QImage>> cached;  // background shapes, then the objects
    QColor desk = QColor::fromRgbF(0.549f, 0.549f, 0.549f, 1.0f);
    QPointF grip;
    bool ok = false;

    Spread()
    {
        const fs::path app = fs::path(dir.path().toStdString()) / "Folianto";
        fs::create_directories(app);
        for (const auto& entry : fs::directory_iterator(FOL_BENCH_APP_DIR)) {
            const std::string name = entry.path().filename().string();
            std::error_code ec;
            if (entry.is_directory() && name != "Temp")
                fs::copy(entry.path(), app / name, fs::copy_options::recursive, ec);
            else if (entry.is_regular_file() && entry.file_size() < (1u << 20))
                fs::copy_file(entry.path(), app / name, ec);
        }
        FOLSetApplicationFolder(app);
        FOLStringTable::resetShared();
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        FOLController::setPageWindowFactory([](FOLDocument& document) -> std::unique_ptr<QWidget> {
            return std::unique_ptr<QWidget>(FOLDrawWindowController::create(document));
        });
        FOLController::Options options;
        options.applicationFolder = app;
        options.profileFolder = app / "profile";
        options.checkScreen = false;
        options.singleInstance = false;
        controller = std::make_unique<FOLController>(options);
        if (controller->start() != FOLController::StartResult::Running ||
            !controller->openAlbumFile(QString::fromStdString((app / "Demo Album" / "Demo.xlb").string())))
            return;
        FOLDocument* page = controller->getActiveDoc();
        auto* window = page ? static_cast<FOLDrawWindowController*>(controller->documentController().windowOf(page)) : nullptr;
        if (!window || page->getObjects().size() < 2)
            return;
        window->resize(1000, 760);
        window->show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        view = window->drawView();
        view->onActivateView(true);
        view->repaint();
        dragged = page->getObjects()[1].get();
        CDrawTool::setDrawShape(kShapeSelect);
        const FOLRect r = dragged->getPosition();
        grip = view->pageTransform().map(QPointF(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2));
        mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
        // The pictures the page window cached, as the floor draws them.
        const auto keep = [this](const CPaintObj* object) {
            if (!object || !object->m_pBmpImage)
                return;
            const FOLRect p = object->getPosition();
            cached.emplace_back(QRectF(p.origin.x, p.origin.y, p.size.width, p.size.height),
                                FOLImageFromBitmap(*object->m_pBmpImage).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        };
        keep(page->getCanvasData()->getShapeObj());
        keep(page->getCanvasData()->getShapeObjRight());
        for (const auto& object : page->getObjects())
            keep(object.get());
        ok = true;
    }
    ~Spread()
    {
        if (view)
            mouse(QEvent::MouseButtonRelease, grip, Qt::NoButton);
        controller.reset();
        FOLController::setPageWindowFactory({});
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    // The view's area the dragged photo covers, with its handles around it.
    QRect area() const
    {
        const FOLRect r = dragged->getPosition();
        return view->pageTransform().mapRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height))
            .toAlignedRect()
            .adjusted(-12, -12, 12, 12);
    }
};

// Made at the first run and ended before the application: its windows need it.
std::unique_ptr<Spread> g_spread;

Spread& spread()
{
    if (!g_spread)
        g_spread = std::make_unique<Spread>();
    return *g_spread;
}

void BM_DragStepRepaint(benchmark::State& state)
{
    Spread& s = spread();
    if (!s.ok) {
        state.SkipWithError("the demo album's page window did not open");
        return;
    }
    int step = 0;
    // The first step of ours (the untimed warm-up) also paints the picture below the dragged
    // photo once for the whole drag; it is counted apart.
    long oursSteps = 0, anchorSteps = 0, oursTasks = 0, anchorTasks = 0, firstTasks = 0;
    QImage floor(s.view->size(), QImage::Format_ARGB32_Premultiplied);
    bench::compare(
        state, "drag step repaint of the demo spread",
        [&] {
            const long before = bench::qtPoolTasks;
            // Two pixels each way in turn: one whole page unit at the fitted zoom.
            const QPointF to = s.grip + QPointF(step++ % 2 ? 0 : 2, 0);
            s.mouse(QEvent::MouseMove, to, Qt::LeftButton);
            QApplication::processEvents();
            (oursSteps++ ? oursTasks : firstTasks) += bench::qtPoolTasks - before;
        },
        [&] {
            const long before = bench::qtPoolTasks;
            const QRect dirty = s.area().united(s.area().translated(2, 0));
            QPainter painter(&floor);
            painter.setClipRect(dirty);
            painter.fillRect(dirty, s.desk);
            painter.setTransform(s.view->pageTransform());
            for (const auto& [rect, image] : s.cached)
                painter.drawImage(rect, image);
            painter.end();
            anchorTasks += bench::qtPoolTasks - before;
            ++anchorSteps;
        });
    state.counters["ours_qt_tasks_first_step"] = double(firstTasks);
    state.counters["ours_qt_tasks_per_step"] = double(oursTasks) / double(std::max(1L, oursSteps - 1));
    state.counters["anchor_qt_tasks_per_step"] = double(anchorTasks) / double(std::max(1L, anchorSteps));
}

BENCHMARK(BM_DragStepRepaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_spread.reset();
    std::printf("\ngoal: a drag step's repaint <= 1.5 x drawing the cached pictures with QPainter::drawImage\n");
    bench::printRatios("page window");
    return 0;
}
