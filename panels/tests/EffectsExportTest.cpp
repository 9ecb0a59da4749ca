// From the panels to the lab's page image: a demo-album photo is given a glow, a shadow
// and a turn through the effects box, the page is saved and rendered by Outpress, and the
// effects show; undone, saved and rendered again, the page is what it was.
#include "CDefaultEffectRenderers.h"
#include "CDlgFXGlow.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "FOLDlgText.h"
#include "FOLDrawView.h"
#include "FOLXmlArchiver.h"
#include "FOLEditPhotoController.h"
#include "FOLEffectsBoxController.h"
#include "FOLEffectsShadow.h"
#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLuBitmapButton.h"
#include "support/PanelHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

class EffectsExport : public PanelHarness {
protected:
    void SetUp() override
    {
        PanelHarness::SetUp();
        // The demo page as the album holds it; the lab's image at the page's own resolution.
        page()->getObjects() = m_demoObjects;
        QFile settings(QString::fromStdString((m_app / "Settings" / "Default_Settings.xml").string()));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("<defaultsettings><ExportDPI>100</ExportDPI></defaultsettings>");
    }

    // A page file rendered into the lab's image.
    QImage render(const QString& pageFile, const QString& name)
    {
        const QString out = QString::fromStdString((m_app / "Temp").string()) + "/" + name + ".qvz";
        QProcess outpress;
        outpress.start(QString::fromStdString((m_app / "Outpress").string()), {pageFile, out, "Export"});
        EXPECT_TRUE(outpress.waitForFinished(120000));
        EXPECT_EQ(outpress.exitCode(), 0) << outpress.readAllStandardError().toStdString();
        auto bitmap = FOLMacCMBitmap::fromFile(out.toStdString(), FOLImagePassword().c_str(), false);
        if (!bitmap)
            return {};
        QImage image = FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB888);
        QDir().mkpath(QStringLiteral("grabs"));
        image.save(QStringLiteral("grabs/export-%1.png").arg(name));
        return image;
    }

    // The page's own save, which also ends its history.
    void save()
    {
        std::string error;
        ASSERT_TRUE(page()->onFileSave(error)) << error;
    }
    // The page as it stands written by the page writer beside its file, its history kept.
    QString saveCopy(const QString& name)
    {
        const QString path = QFileInfo(page()->fileURL()).dir().filePath(name);
        std::string error;
        EXPECT_TRUE(FOLArchiver().archivePage(path.toStdString(), page(), &error)) << error;
        return path;
    }
};

// How many pixels of a region differ by more than `by` in some channel.
int differing(const QImage& a, const QImage& b, const QRect& region, int by)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) > by || std::abs(p.green() - q.green()) > by ||
                std::abs(p.blue() - q.blue()) > by)
                ++n;
        }
    return n;
}

int countPixels(const QImage& image, const QRect& region, const std::function<bool(const QColor&)>& test)
{
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

TEST_F(EffectsExport, GlowShadowAndTurnReachTheLabImageAndUndoTakesThemAway)
{
    // The largest photo of the page that is not its background.
    CPaintPhoto* photo = nullptr;
    for (const auto& o : page()->getObjects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get()); p && !p->m_bSetAsBG && p->m_nPaintImg == 0 &&
                                                           (!photo || p->getPosition().size.width > photo->getPosition().size.width))
            photo = p;
    ASSERT_TRUE(photo);
    // Start from a photo without effects, as the page file holds it.
    ASSERT_EQ(photo->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
    ASSERT_EQ(photo->getIntPropertyValue(PROP_OUTER_GLOW_SIZE), 0);
    const QString pageFile = page()->fileURL();
    const QImage before = render(pageFile, "before");
    ASSERT_FALSE(before.isNull());

    clickSelect({photo});
    const int steps = undoSteps();
    FOLEffectsBoxController& b = box();
    click(b.effectButton(FOLEffectsBoxController::Glow));
    dragSlider(b.glowPanel()->channel(PROP_OUTER_GLOW_SIZE)->slider(), 30);
    click(b.effectButton(FOLEffectsBoxController::Shadow));
    type(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->field(), "25");
    click(b.effectButton(FOLEffectsBoxController::Rotate));
    type(b.dlgEditPhoto()->axis(FOLEditPhotoController::Z)->field(), "20");
    ASSERT_EQ(undoSteps() - steps, 3);
    const QImage with = render(saveCopy("effects.xpg"), "effects");
    ASSERT_EQ(with.size(), before.size());

    // Page pixels (origin at the centre) to the image's pixels at 100 DPI, the page's own.
    const FOLRect r = photo->getBaseRect();
    const QPoint centre(before.width() / 2, before.height() / 2);
    const QRect around = QRect(QPoint(int(r.origin.x) - 60, int(r.origin.y) - 60) + centre,
                               QSize(int(r.size.width) + 120, int(r.size.height) + 120))
                             .intersected(before.rect());
    // The photo's surroundings changed a lot: turned, glowing and casting a shadow.
    EXPECT_GT(differing(before, with, around, 40), around.width() * around.height() / 10);
    // The default outer glow is red; the shadow is black.
    auto red = [](const QColor& c) { return c.red() > 170 && c.green() < 90 && c.blue() < 90; };
    auto dark = [](const QColor& c) { return c.lightness() < 150 && c.saturation() < 40; };
    EXPECT_GT(countPixels(with, around, red), countPixels(before, around, red) + 200);
    EXPECT_GT(countPixels(with, around, dark), countPixels(before, around, dark) + 200);

    // Undone, saved and rendered again: the page image is the one before.
    for (int i = 0; i < 3; ++i)
        view().onEditUndo();
    EXPECT_EQ(photo->getIntPropertyValue(PROP_ROTATION_ANGLE), 0);
    EXPECT_FALSE(photo->m_bRotation);
    save();
    const QImage after = render(pageFile, "undone");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_LT(differing(before, after, before.rect(), 24), before.width() * before.height() / 1000);
}

// A glowing, shadowed photo exported at three times its page's resolution: brought back to
// the page's size, its glow and shadow cover what they cover at the page's own resolution.
TEST_F(EffectsExport, GlowAndShadowKeepTheirSizeAtAFinerExportResolution)
{
    // The largest unframed photo, whose glow and shadow no border covers.
    CPaintPhoto* photo = nullptr;
    for (const auto& o : page()->getObjects())
        if (auto* p = dynamic_cast<CPaintPhoto*>(o.get());
            p && !p->m_bSetAsBG && p->m_nPaintImg == 0 && p->getStringPropertyValue(PROP_FRAME_FILE).empty() &&
            (!photo || p->getPosition().size.width > photo->getPosition().size.width))
            photo = p;
    ASSERT_TRUE(photo);
    clickSelect({photo});
    FOLEffectsBoxController& b = box();
    click(b.effectButton(FOLEffectsBoxController::Glow));
    dragSlider(b.glowPanel()->channel(PROP_OUTER_GLOW_SIZE)->slider(), 60);
    click(b.effectButton(FOLEffectsBoxController::Shadow));
    type(b.shadowPanel()->channel(PROP_SHADOW_DEPTH)->field(), "40");
    const QString file = saveCopy("effects.xpg");
    const QImage own = render(file, "own-resolution");
    ASSERT_FALSE(own.isNull());
    QFile settings(QString::fromStdString((m_app / "Settings" / "Default_Settings.xml").string()));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write("<defaultsettings><ExportDPI>300</ExportDPI></defaultsettings>");
    settings.close();
    const QImage fine = render(file, "three-times");
    ASSERT_FALSE(fine.isNull());
    ASSERT_NEAR(fine.width(), 3 * own.width(), 3);
    const QImage back = fine.scaled(own.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    back.save(QStringLiteral("grabs/export-three-times-brought-back.png"));

    // A glow or shadow drawn at another size leaves a band of its width around the photo
    // that differs; edges drawn more finely differ by a few pixels each.
    const FOLRect r = photo->getBaseRect();
    const QPoint centre(own.width() / 2, own.height() / 2);
    const QRect around = QRect(QPoint(int(r.origin.x) - 60, int(r.origin.y) - 60) + centre,
                               QSize(int(r.size.width) + 120, int(r.size.height) + 120))
                             .intersected(own.rect());
    EXPECT_LT(differing(own, back, around, 40), around.width() * around.height() / 100);
}

// Where a text's letters (red), outline (green) and shadow (blue) lie in a picture.
struct Inked {
    QRect letters, outline, shadow;
};

Inked inkedIn(const QImage& image, const QRect& region)
{
    Inked inked;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int red = c.red(), green = c.green(), blue = c.blue();
            QRect* into = nullptr;
            if (red > 170 && green < 90 && blue < 90)
                into = &inked.letters;
            else if (green > 140 && red < 90 && blue < 90)
                into = &inked.outline;
            else if (blue > red + 60 && blue > green + 60)
                into = &inked.shadow;
            if (into)
                *into = into->united(QRect(x, y, 1, 1));
        }
    return inked;
}

// The outline hugs the letters all round and the shadow falls just beside them, whatever
// their size: `reach` is how far (in the picture's pixels) either may stand out.
void expectEffectsOnTheLetters(const Inked& inked, double reach)
{
    ASSERT_FALSE(inked.letters.isEmpty());
    ASSERT_FALSE(inked.outline.isEmpty());
    ASSERT_FALSE(inked.shadow.isEmpty());
    const QRect& l = inked.letters;
    const QRect& o = inked.outline;
    EXPECT_LE(o.left(), l.left() + 1) << "outline " << o.left() << " letters " << l.left();
    EXPECT_GE(o.right(), l.right() - 1) << "outline " << o.right() << " letters " << l.right();
    EXPECT_LE(o.top(), l.top() + 1) << "outline " << o.top() << " letters " << l.top();
    EXPECT_GE(o.bottom(), l.bottom() - 1) << "outline " << o.bottom() << " letters " << l.bottom();
    EXPECT_GE(o.left(), l.left() - reach);
    EXPECT_LE(o.right(), l.right() + reach);
    EXPECT_GE(o.top(), l.top() - reach);
    EXPECT_LE(o.bottom(), l.bottom() + reach);
    // What shows of the shadow beside the outline lies within its reach of the letters.
    const QRect& s = inked.shadow;
    EXPECT_GE(s.left(), l.left() - reach) << "shadow " << s.left() << " letters " << l.left();
    EXPECT_LE(s.right(), l.right() + reach) << "shadow " << s.right() << " letters " << l.right();
    EXPECT_GE(s.top(), l.top() - reach) << "shadow " << s.top() << " letters " << l.top();
    EXPECT_LE(s.bottom(), l.bottom() + reach) << "shadow " << s.bottom() << " letters " << l.bottom();
}

// "Summer" outlined in green and shadowed in blue through the text panel, then set to 18,
// 30 and 40 points through the size field, unrotated and turned: on the page view and in
// the lab's image of the saved page the outline and the shadow stay on the letters. (The
// e-mailed pages are composed by the same compositor as this image.)
TEST_F(EffectsExport, TextOutlineAndShadowFollowTheLettersWhenTheSizeChanges)
{
    // The page view draws with the effect renderers the album designer installs.
    struct ShippedRenderers {
        CEffectRenderers before = *CEffectRenderers::current();
        ShippedRenderers() { FOLInstallDefaultEffectRenderers(); }
        ~ShippedRenderers() { CEffectRenderers::install(before); }
    } shipped;
    page()->getObjects() = FOLObjectList(m_objects.begin(), m_objects.end());
    view().onUpdate(0, nullptr);
    QWidget host;
    auto* panel = new FOLDlgText(&host);
    panel->enableControls(true);
    CPaintText* summer = text();
    summer->setTextString("Summer");
    const int outline = 3, depth = 20;
    for (const int angle : {0, 20}) {
        SCOPED_TRACE("turned by " + std::to_string(angle));
        view().select(nullptr, false);
        clickSelect({summer});
        acceptColor(QColor(0, 200, 0));
        click(panel->outlineColorButton());
        type(panel->valueChannel(FOLDlgText::kOutline)->field(), QString::number(outline));
        acceptColor(QColor(0, 0, 255));
        click(panel->shadowColorButton());
        type(panel->valueChannel(FOLDlgText::kShadowDepth)->field(), QString::number(depth));
        type(panel->valueChannel(FOLDlgText::kRotation)->field(), QString::number(angle));
        for (const char* size : {"18", "30", "40"})
            type(panel->fontSizeField(), size);
        ASSERT_EQ(summer->getFontSize(), 40.f);
        view().onUpdate(0, nullptr);
        QCoreApplication::processEvents();

        // The page view.
        const QImage canvas = view().grab().toImage();
        QDir().mkpath(QStringLiteral("grabs"));
        canvas.save(QStringLiteral("grabs/text-resized-canvas-%1.png").arg(angle));
        const double zoom = view().pageTransform().m11();
        const QRect onCanvas = view().pageTransform().mapRect(QRectF(summer->getPosition().origin.x,
                                                                    summer->getPosition().origin.y,
                                                                    summer->getPosition().size.width,
                                                                    summer->getPosition().size.height))
                                   .toAlignedRect();
        {
            SCOPED_TRACE("page view");
            expectEffectsOnTheLetters(inkedIn(canvas, onCanvas.adjusted(-60, -60, 60, 60)),
                                      (outline + depth) * zoom + 4);
        }

        // The lab's image at the page's own resolution: page pixels from the image's centre.
        const QString name = QStringLiteral("resized-%1").arg(angle);
        const QImage lab = render(saveCopy(name + QStringLiteral(".xpg")), name);
        ASSERT_FALSE(lab.isNull());
        const FOLRect p = summer->getPosition();
        const QPoint centre(lab.width() / 2, lab.height() / 2);
        const QRect inLab(QPoint(int(p.origin.x), int(p.origin.y)) + centre,
                          QSize(int(p.size.width), int(p.size.height)));
        {
            SCOPED_TRACE("lab image");
            expectEffectsOnTheLetters(inkedIn(lab, inLab.adjusted(-60, -60, 60, 60)), outline + depth + 4);
        }
    }
}

} // namespace
