// The cut-out mode as the program runs it: a selection made by the wand or the lasso becomes
// paths, the save writes the image with its transparency, then the ".lso" file, then
// "tempfile", and the paths come back when the mode is entered again; how paths look.
#include "CAppModeManager.h"
#include "CDrawBezier.h"
#include "CDrawTool.h"
#include "FOLDrawView.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementSidebarController.h"
#include "../../panels/controls/tests/support/TestApplication.h"
#include "support/FPhoto.h"

#include "FOLApplicationFolder.h"
#include "FOLKeyTable.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLQImageBridge.h"
#include "FOLuBitmapButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// The corners of the red "F" in the photo's top-left corner, clockwise from the top-left.
const std::vector<FOLPoint> kFOutline{{10, 10}, {50, 10}, {50, 22}, {22, 22}, {22, 34}, {40, 34},
                                      {40, 44}, {22, 44}, {22, 70}, {10, 70}};

class CutOut : public ::testing::Test {
public:
    void selectByWand()
    {
        c->sidebar()->onMagicwandToolSelected();
        view->onLButtonDown({}, FOLPoint{15, 50});
        view->onLButtonUp({}, FOLPoint{15, 50});
    }
    void selectByLasso()
    {
        c->sidebar()->onFreehandToolSelected();
        view->onLButtonDown({}, kFOutline.front());
        for (size_t i = 1; i < kFOutline.size(); ++i)
            view->onMouseDrag({}, kFOutline[i]);
        view->onLButtonUp({}, kFOutline.front());
    }

protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + "/app";
        QDir().mkpath(app + "/Resources");
        FOLSetApplicationFolder(app.toStdString());
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList&) {
            alerts << text;
            return 1; // "No" to the save question
        });
        FOLMacEnhancementController::setSavePanel([this](const QString&, const QString&) { return savePath; });
        FOLMacEnhancementController::setQuitter([] {});
        photo = dir.path() + "/photo.png";
        ASSERT_TRUE(FPhoto().save(photo));
        writeTempfile(photo);
        c = std::make_unique<FOLMacEnhancementController>();
        ASSERT_EQ(c->start(), FOLMacEnhancementController::Start::Running);
        ASSERT_TRUE(c->modeManager()->ChangeMode(kModeLasso));
        view = c->canvas();
    }
    void TearDown() override
    {
        c.reset();
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        FOLMacEnhancementController::setSavePanel(nullptr);
        FOLMacEnhancementController::setQuitter(nullptr);
    }
    void writeTempfile(const QString& path)
    {
        QFile f(app + "/tempfile");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(path.toUtf8());
    }
    QString tempfile() const
    {
        QFile f(app + "/tempfile");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    std::vector<CDrawBezier*> paths() const
    {
        std::vector<CDrawBezier*> list;
        for (const auto& o : c->document()->getObjects())
            if (auto* p = dynamic_cast<CDrawBezier*>(o.get()))
                list.push_back(p);
        return list;
    }
    // The widget pixel that shows image point (x, y).
    QPoint shown(float x, float y) const
    {
        const float z = view->mZoomScale();
        return QPoint(int(x * z), int(y * z));
    }
    // Draws a closed path with the pen through the points.
    CDrawBezier* penPath(const std::vector<FOLPoint>& nodes)
    {
        c->sidebar()->onLassoToolSelected();
        for (const FOLPoint& p : nodes) {
            view->onLButtonDown({}, p);
            view->onLButtonUp({}, p);
        }
        view->onLButtonDown({}, nodes.front());
        view->onLButtonUp({}, nodes.front());
        return paths().back();
    }

    QTemporaryDir dir;
    QString app;
    QString photo;
    QString savePath;
    QStringList alerts;
    std::unique_ptr<FOLMacEnhancementController> c;
    FOLDrawView* view = nullptr;
};

TEST_F(CutOut, TheFSelectedByWandOrLassoIsCutOutUprightAndItsPathsComeBack)
{
    struct Way {
        const char* name;
        void (CutOut::*select)();
    };
    for (const Way& way : {Way{"wand", &CutOut::selectByWand}, Way{"lasso", &CutOut::selectByLasso}}) {
        SCOPED_TRACE(way.name);
        writeTempfile(photo);
        ASSERT_TRUE(c->modeManager()->ChangeMode(kModeColorCorrect));
        ASSERT_TRUE(c->modeManager()->ChangeMode(kModeLasso));
        ASSERT_TRUE(paths().empty());
        (this->*way.select)();
        ASSERT_EQ(c->document()->selectionRegions().count(), 1u);
        EXPECT_TRUE(c->sidebar()->otlConvSelL->isEnabled());
        c->sidebar()->onConvertSelectionInLassoModeSelected();
        ASSERT_EQ(paths().size(), 1u);
        EXPECT_TRUE(c->document()->selectionRegions().empty());
        EXPECT_FALSE(c->sidebar()->otlConvSelL->isEnabled());
        EXPECT_TRUE(c->sidebar()->otlAlphaInv->isEnabled());
        const std::vector<FOLPoint> converted = paths()[0]->points();

        savePath = dir.path() + "/cut_" + way.name + ".tlb";
        alerts.clear();
        ASSERT_TRUE(c->modeManager()->OnSave()) << alerts.join("|").toStdString();
        EXPECT_EQ(tempfile(), savePath);
        const QString lso = dir.path() + "/cut_" + way.name + ".lso";
        ASSERT_TRUE(QFile::exists(lso));

        // The alpha shows the F upright at the top-left: stem, arms, not the gaps, and
        // nothing in the other corners.
        std::unique_ptr<FOLMacCMBitmap> saved = FOLMacCMBitmap::fromFile(savePath.toStdString(), "");
        ASSERT_NE(saved, nullptr);
        ASSERT_EQ(saved->getBitsPerPixel(), 32);
        const QImage out = FOLImageFromBitmap(*saved);
        ASSERT_EQ(out.size(), QSize(240, 160));
        struct Probe {
            int x, y, alpha;
        };
        for (const Probe& p : {Probe{15, 15, 255}, Probe{45, 15, 255}, Probe{35, 38, 255}, Probe{15, 65, 255},
                               Probe{45, 38, 0}, Probe{30, 60, 0}, Probe{200, 20, 0}, Probe{15, 150, 0},
                               Probe{200, 150, 0}})
            EXPECT_EQ(qAlpha(out.pixel(p.x, p.y)), p.alpha) << p.x << "," << p.y;
        EXPECT_EQ(QColor(out.pixel(15, 15)).rgb() & 0xFFFFFF, QColor(200, 40, 30).rgb() & 0xFFFFFF);

        // Entering the mode again brings back the same paths.
        ASSERT_TRUE(c->modeManager()->ChangeMode(kModeColorCorrect));
        EXPECT_TRUE(paths().empty());
        ASSERT_TRUE(c->modeManager()->ChangeMode(kModeLasso));
        ASSERT_EQ(paths().size(), 1u);
        const std::vector<FOLPoint> back = paths()[0]->points();
        ASSERT_EQ(back.size(), converted.size());
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_TRUE(back[i].x == converted[i].x && back[i].y == converted[i].y) << i;

        // An ".lso" older than its image is ignored.
        QFile old(lso);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QFileInfo(savePath).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
        old.close();
        ASSERT_TRUE(c->modeManager()->ChangeMode(kModeColorCorrect));
        ASSERT_TRUE(c->modeManager()->ChangeMode(kModeLasso));
        EXPECT_TRUE(paths().empty());
    }
}

TEST_F(CutOut, SavesWriteTheImageThenTheLsoThenTempfileAndReportEachFailure)
{
    // No path: the image is written without transparency; nothing to keep in an ".lso".
    savePath = dir.path() + "/plain.tlb";
    ASSERT_TRUE(c->modeManager()->OnSave());
    std::unique_ptr<FOLMacCMBitmap> plain = FOLMacCMBitmap::fromFile(savePath.toStdString(), "");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getBitsPerPixel(), 24);
    EXPECT_EQ(tempfile(), savePath);

    penPath({{100, 40}, {200, 40}, {200, 120}, {100, 120}});
    ASSERT_EQ(paths().size(), 1u);

    // The image cannot be written: one alert, no ".lso", "tempfile" unchanged.
    alerts.clear();
    savePath = dir.path() + "/no folder/cut.tlb";
    EXPECT_FALSE(c->modeManager()->OnSave());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(QFile::exists(dir.path() + "/no folder/cut.lso"));
    EXPECT_EQ(tempfile(), dir.path() + "/plain.tlb");

    // The ".lso" cannot be written: told, and the written image is still handed back.
    alerts.clear();
    savePath = dir.path() + "/blocked.tlb";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/blocked.lso"));
    EXPECT_TRUE(c->modeManager()->OnSave());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains("blocked.lso"));
    EXPECT_TRUE(QFile::exists(savePath));
    EXPECT_EQ(tempfile(), savePath);

    // "tempfile" cannot be written: told; image and ".lso" are there.
    alerts.clear();
    QFile::remove(app + "/tempfile");
    ASSERT_TRUE(QDir().mkpath(app + "/tempfile"));
    savePath = dir.path() + "/last.tlb";
    EXPECT_FALSE(c->modeManager()->OnSave());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(QFile::exists(savePath));
    EXPECT_TRUE(QFile::exists(dir.path() + "/last.lso"));
}

TEST_F(CutOut, RightClickDroppingAnOpenPathFreesTheSidebar)
{
    c->sidebar()->onLassoToolSelected();
    view->onLButtonDown({}, FOLPoint{60, 60});
    view->onLButtonUp({}, FOLPoint{60, 60});
    EXPECT_TRUE(c->isCaptured());
    // A double click does not add a node twice.
    view->m_clickCount = 2;
    view->onLButtonDown({}, FOLPoint{90, 60});
    view->m_clickCount = 1;
    EXPECT_EQ(paths().back()->m_nPts(), 2);
    view->onRButtonDown({}, FOLPoint{60, 60});
    EXPECT_TRUE(paths().empty());
    EXPECT_FALSE(c->isCaptured());
    EXPECT_FALSE(FOLuBitmapButton::inputBlocked());
}

TEST_F(CutOut, TheNodeMenuAddsAndDeletesNodes)
{
    CDrawBezier* p = penPath({{100, 40}, {200, 40}, {200, 120}, {100, 120}});
    ASSERT_EQ(p->nHandles, 5);
    auto menuAt = [&](FOLPoint point) -> QMenu* {
        view->onRButtonDown({}, point);
        QMenu* menu = view->findChild<QMenu*>(QStringLiteral("NodeMenu"));
        return menu && menu->isVisible() ? menu : nullptr;
    };
    QMenu* menu = menuAt({200, 40});
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Add Node");
    EXPECT_EQ(menu->actions()[1]->text(), "Delete Node");
    EXPECT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), int(kDrawSelect));
    menu->actions()[0]->trigger();
    menu->close();
    QCoreApplication::processEvents();
    // A corner node half way along the top edge, before node 1.
    ASSERT_EQ(p->nHandles, 6);
    EXPECT_EQ(p->pointAt(3).x, 150);
    EXPECT_EQ(p->pointAt(3).y, 40);
    menu = menuAt({150, 40});
    ASSERT_NE(menu, nullptr);
    menu->actions()[1]->trigger();
    menu->close();
    EXPECT_EQ(p->nHandles, 5);
    EXPECT_EQ(p->pointAt(3).x, 200);
}

TEST_F(CutOut, APenRegionCorrectsOnlyInsideItsPath)
{
    ASSERT_TRUE(c->modeManager()->ChangeMode(kModeColorCorrect));
    EXPECT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), int(kDrawPen));
    for (FOLPoint p : {FOLPoint{100, 40}, FOLPoint{200, 40}, FOLPoint{200, 120}, FOLPoint{100, 120}, FOLPoint{100, 40}}) {
        view->onLButtonDown({}, p);
        view->onLButtonUp({}, p);
    }
    ASSERT_EQ(paths().size(), 1u);
    CDrawBezier* region = paths()[0];
    EXPECT_TRUE(region->m_blColorCorrection);
    ASSERT_NE(region->correctionPhoto(), nullptr);
    ASSERT_TRUE(view->isSelected(region));
    c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 60);
    savePath = dir.path() + "/corrected.tlb";
    ASSERT_TRUE(c->modeManager()->OnSave()) << alerts.join("|").toStdString();
    std::unique_ptr<FOLMacCMBitmap> saved = FOLMacCMBitmap::fromFile(savePath.toStdString(), "");
    ASSERT_NE(saved, nullptr);
    const QImage out = FOLImageFromBitmap(*saved);
    // Inside the path the ground is brighter and keeps its colour; outside, the background
    // region turns it grey; the F stays at the top-left.
    const QColor inside = out.pixelColor(150, 80), outside = out.pixelColor(220, 140), f = out.pixelColor(15, 15);
    EXPECT_GT(inside.red(), 90);
    EXPECT_GT(inside.blue(), inside.red());
    EXPECT_EQ(outside.red(), outside.blue());
    EXPECT_EQ(f.red(), f.blue());
    // Switching the correction off keeps the path and drops its photo.
    c->sidebar()->onConvertSelectionInEnhancementModeSelected();
    EXPECT_EQ(region->correctionPhoto(), nullptr);
    EXPECT_EQ(region->getCurrentPt({200, 40}), 3);
}

TEST_F(CutOut, PathsTangentsAndTheMaskViewLookRight)
{
    FOLMacEnhancementDrawWindowController* window = c->windowController();
    window->resize(420, 320);
    window->show();
    view->zoomToActualSizeFromPoint({});
    c->sidebar()->onLassoToolSelected();
    EXPECT_EQ(view->cursorName(), "Pen_2");
    // Node 0 with its control point pulled out, then node 1 dragged smooth: its tangents show
    // while the drag lasts.
    view->onLButtonDown({}, FOLPoint{80, 60});
    view->onMouseDrag({}, FOLPoint{100, 50});
    view->onLButtonUp({}, FOLPoint{100, 50});
    view->onLButtonDown({}, FOLPoint{170, 70});
    view->onMouseDrag({}, FOLPoint{190, 95});
    QCoreApplication::processEvents();
    const QImage tangents = view->grab().toImage();
    ASSERT_TRUE(tangents.save("enhancement_path_tangents.png"));
    const QColor ground(90, 120, 160), inverted(255 - 90, 255 - 120, 255 - 160);
    // The squares on both control points and the tangent between them invert the photo
    // (where the line crosses a square it inverts it back).
    auto invertedAround = [&](QPoint centre) {
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                n += tangents.pixelColor(centre + QPoint(dx, dy)) == inverted;
        return n;
    };
    EXPECT_GE(invertedAround(shown(190, 95)), 5);
    EXPECT_GE(invertedAround(shown(150, 45)), 5);
    EXPECT_EQ(invertedAround(shown(130, 120)), 0);
    EXPECT_NE(tangents.pixelColor(shown(180, 82.5f)), ground);
    EXPECT_EQ(tangents.pixelColor(shown(130, 120)), ground);
    view->onLButtonUp({}, FOLPoint{190, 95});
    view->onLButtonDown({}, FOLPoint{120, 130});
    view->onLButtonUp({}, FOLPoint{120, 130});
    // Over node 0 the pen shows it would close the path.
    view->onMouseMove({}, FOLPoint{80, 60});
    EXPECT_EQ(view->cursorName(), "Pen_4");
    view->onLButtonDown({}, FOLPoint{80, 60});
    view->onLButtonUp({}, FOLPoint{80, 60});
    ASSERT_EQ(paths().size(), 1u);
    ASSERT_TRUE(paths()[0]->IsFinished);
    EXPECT_TRUE(c->sidebar()->otlViewMask->isEnabled());

    // The mask view lightens the inside of the path by half, and only the inside.
    c->sidebar()->onViewMaskSelected();
    EXPECT_EQ(c->sidebar()->otlViewMask->state(), 1);
    QCoreApplication::processEvents();
    const QImage mask = view->grab().toImage();
    ASSERT_TRUE(mask.save("enhancement_mask_view.png"));
    const QColor inside = mask.pixelColor(shown(130, 85));
    EXPECT_NEAR(inside.red(), (90 + 255) / 2, 2);
    EXPECT_NEAR(inside.blue(), (160 + 255) / 2, 2);
    EXPECT_EQ(mask.pixelColor(shown(220, 140)), ground);
    // Alpha invert darkens it instead.
    view->select(paths()[0], false);
    c->sidebar()->onAlphaInvertSelected();
    EXPECT_TRUE(paths()[0]->m_blIsInvert);
    QCoreApplication::processEvents();
    EXPECT_NEAR(view->grab().toImage().pixelColor(shown(130, 85)).red(), 90 / 2, 2);
    c->sidebar()->onViewMaskSelected();
    EXPECT_EQ(c->sidebar()->otlViewMask->state(), 0);

    c->sidebar()->show();
    ASSERT_TRUE(GrabToPng(*c->sidebar(), "enhancement_cutout_box"));
}

} // namespace
