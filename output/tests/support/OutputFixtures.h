#pragma once
// Pages for the compositor's tests: a canvas with a plain background, photos written by the
// test, and the headless application they are drawn under.
#include <QImage>
#include <QRect>

#include "../../../Paint Module/tests/support/GuiApplication.h"
#include "../../../Paint Module/tests/support/TestContext.h"

#include "CCanvasData.h"
#include "CDefaultEffectRenderers.h"
#include "CEffectRenderers.h"
#include "CExportManager.h"
#include "CFillPattern.h"
#include "CPaintPhoto.h"
#include "FOLQImageBridge.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class OutputTest : public HeadlessTest {
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        HeadlessTest::SetUp();
    }

    std::string path(const std::string& name) const { return (m_dir.path() + "/" + QString::fromStdString(name)).toStdString(); }

    // A w x h page at dpi with a solid background.
    static std::unique_ptr<CCanvasData> page(int w, int h, int dpi, const QColor& colour)
    {
        auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-w / 2.0f, -h / 2.0f, float(w), float(h)));
        canvas->setCanvasSize(FOLSize{float(w), float(h)});
        canvas->setDPI(dpi);
        canvas->setPatternTypeForFill(FILL_TYPE_SOLID);
        canvas->setPatternArgumentForFill(colour);
        return canvas;
    }

    // Writes the picture as a PNG file of the test and answers its path.
    std::string picture(const QImage& image, const std::string& name) const
    {
        const std::string file = path(name);
        auto bitmap = FOLBitmapFromImage(image);
        EXPECT_TRUE(bitmap && bitmap->saveImageToFile(file, 4, 100)) << file;
        return file;
    }

    std::string solidPicture(const QColor& colour, const std::string& name, int w = 40, int h = 40) const
    {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(colour);
        return picture(image, name);
    }

    static std::unique_ptr<CPaintPhoto> photo(const FOLRect& rect, const std::string& file, int kind = 0)
    {
        auto p = std::make_unique<CPaintPhoto>(rect);
        p->setPhotoFileName(file);
        p->m_nPaintImg = kind;
        return p;
    }

    static CPageObjects list(const std::vector<std::unique_ptr<CPaintObj>>& objects)
    {
        CPageObjects out;
        for (const auto& o : objects)
            out.push_back(o.get());
        return out;
    }

    static QImage imageOf(const FOLMacCMBitmap& bitmap) { return FOLImageFromBitmap(bitmap); }

    // The page composed for export at dpi; a null picture (and a test failure naming the
    // reason) when it could not be.
    static QImage composed(const std::vector<std::unique_ptr<CPaintObj>>& objects, const CCanvasData& canvas,
                           int dpi, bool bWaterMark = false)
    {
        CExportManager manager;
        CExportJob job;
        job.iExportDPI = dpi;
        std::string error;
        std::unique_ptr<FOLMacCMBitmap> bitmap =
            manager.composeFinalPage(list(objects), canvas, bWaterMark, false, job, error);
        if (!bitmap) {
            ADD_FAILURE() << "the page was not composed: " << error;
            return QImage();
        }
        return FOLImageFromBitmap(*bitmap);
    }

};

// The same with the program's own effect renderers installed while the test runs.
class ShippedRenderersTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        m_before = *CEffectRenderers::current();
        FOLInstallDefaultEffectRenderers();
    }
    void TearDown() override
    {
        CEffectRenderers::install(m_before);
        OutputTest::TearDown();
    }
    CEffectRenderers m_before;
};

inline bool nearColour(QRgb pixel, const QColor& expected, int tolerance = 12)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}
