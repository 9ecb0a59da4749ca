// The whole way of an edit: drawn on the demo album's page in its window, saved with the
// album, found again after the album is closed and reopened, and in the picture that the
// export renderer makes of the saved page.
#include "CDrawTool.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"
#include "support/CanvasFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

class EditSaveExport : public Canvas {
protected:
    void TearDown() override
    {
        CDrawTool::setDrawShape(kShapeSelect);
        Canvas::TearDown();
    }

    QString album() const { return QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string()); }

    // The page exported by the application folder's own renderer, as the lab gets it.
    QImage exported(const QString& pageFile)
    {
        const QString out = m_dir.path() + "/page.qvz";
        QProcess outpress;
        outpress.start(QString::fromStdString((m_app / "Outpress").string()), {pageFile, out, QStringLiteral("Export")});
        EXPECT_TRUE(outpress.waitForFinished(120000));
        EXPECT_EQ(outpress.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(outpress.exitCode(), 0) << outpress.readAllStandardError().toStdString();
        auto bitmap = FOLMacCMBitmap::fromFile(out.toStdString(), FOLImagePassword().c_str(), false);
        return bitmap ? FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32) : QImage();
    }
};

TEST_F(EditSaveExport, ARectangleDrawnOnThePageIsSavedReopenedAndExported)
{
    FOLDrawView& v = view();
    v.onActivateView(true);
    const QString pageFile = page()->fileURL();
    const size_t count = objects().size();

    // A rectangle dragged out in the free space left of the page's middle, below the first photo.
    CDrawTool::setDrawShape(kShapeRect);
    QTest::mousePress(&v, Qt::LeftButton, {}, at({-160, 40}));
    QTest::mouseMove(&v, at({-100, 90}));
    QTest::mouseMove(&v, at({-40, 140}));
    QTest::mouseRelease(&v, Qt::LeftButton, {}, at({-40, 140}));
    ASSERT_EQ(objects().size(), count + 1);
    const FOLRect drawn = objects().back()->getPosition();
    EXPECT_TRUE(page()->isDocumentEdited());

    // Saved with the album, closed, opened again: the rectangle is there.
    ASSERT_TRUE(m_controller->saveAlbum());
    EXPECT_FALSE(page()->isDocumentEdited());
    m_controller->closeAlbum();
    ASSERT_EQ(m_controller->albumData(), nullptr);
    ASSERT_TRUE(m_controller->openAlbumFile(album()));
    ASSERT_TRUE(page());
    EXPECT_EQ(page()->fileURL(), pageFile);
    ASSERT_EQ(objects().size(), count + 1);
    EXPECT_EQ(objects().back()->getPosition(), drawn);
    EXPECT_FALSE(page()->isDocumentEdited());

    // The renderer draws it: 300 DPI of an 800 x 600 page at 100 DPI, so three pixels a unit
    // from the top-left corner. Red inside, the page's own cream just outside its edges.
    const QImage image = exported(pageFile);
    ASSERT_EQ(image.size(), QSize(2400, 1800));
    image.scaled(600, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save("EditSaveExport.png");
    const auto pixel = [&image](float x, float y) { return image.pixel(int((x + 400) * 3), int((y + 300) * 3)); };
    const float left = drawn.origin.x, top = drawn.origin.y;
    const float right = left + drawn.size.width, bottom = top + drawn.size.height;
    for (const FOLPoint p : {FOLPoint{left + 8, top + 8}, FOLPoint{right - 8, bottom - 8}, FOLPoint{(left + right) / 2, (top + bottom) / 2}}) {
        const QRgb c = pixel(p.x, p.y);
        EXPECT_GT(qRed(c), 200) << p.x << "," << p.y;
        EXPECT_LT(qGreen(c), 60) << p.x << "," << p.y;
        EXPECT_LT(qBlue(c), 60) << p.x << "," << p.y;
    }
    for (const FOLPoint p : {FOLPoint{left - 8, top + 20}, FOLPoint{right + 8, bottom - 20}, FOLPoint{left + 20, top - 8},
                             FOLPoint{right - 20, bottom + 8}}) {
        const QRgb c = pixel(p.x, p.y);
        EXPECT_GT(qRed(c), 230) << p.x << "," << p.y;
        EXPECT_GT(qGreen(c), 220) << p.x << "," << p.y;
    }
}

} // namespace
