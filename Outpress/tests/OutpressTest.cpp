#include "ExportController.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(OutpressArguments, JobIsExportOnlyForTheExactWord)
{
    const struct {
        const char* job;
        bool exportJob;
    } cases[] = {{"Export", true}, {"export", false}, {"EXPORT", false}, {"Slideshow", false}, {"", false}};
    for (const auto& c : cases) {
        const char* argv[] = {"Outpress", "page.xpg", "out.qvz", c.job, "ignored"};
        OutpressRun run;
        ASSERT_TRUE(OutpressParseArguments(5, argv, run));
        EXPECT_EQ(run.exportJob, c.exportJob) << c.job;
        EXPECT_EQ(run.pagePath, "page.xpg");
        EXPECT_EQ(run.outputPath, "out.qvz");
    }
    const char* few[] = {"Outpress", "page.xpg", "out.qvz"};
    OutpressRun run;
    EXPECT_FALSE(OutpressParseArguments(3, few, run));
    EXPECT_FALSE(OutpressParseArguments(1, few, run));
}

TEST(OutpressSettings, ExportDPIRule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = dir.path().toStdString() + "/Default_Settings.xml";
    const struct {
        const char* xml;  // null: no file at all
        int dpi;
    } cases[] = {
        {nullptr, 300},
        {"<defaultsettings><ExportDPI>250</ExportDPI></defaultsettings>", 250},
        {"<defaultsettings><ExportDPI>  +150dpi</ExportDPI></defaultsettings>", 150},
        {"<defaultsettings><ExportDPI>dpi 150</ExportDPI></defaultsettings>", 300},  // a letter first: missing
        {"<defaultsettings><ExportDPI></ExportDPI></defaultsettings>", 300},
        {"<defaultsettings><ExportDPI>-5</ExportDPI></defaultsettings>", 300},
        {"<defaultsettings><ExportDPI>99999999999</ExportDPI></defaultsettings>", 300},
        {"<defaultsettings><Other>1</Other></defaultsettings>", 300},
        {"<?xml version=\"1.0\"?><settings><defaultsettings><ExportDPI>600</ExportDPI></defaultsettings></settings>",
         600},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(file);
        if (c.xml)
            std::ofstream(file) << c.xml;
        std::string error;
        EXPECT_EQ(ExportDPIFromSettings(file, error), c.dpi) << (c.xml ? c.xml : "(no file)");
        EXPECT_TRUE(error.empty()) << error;
    }
    // A file that cannot be parsed stops the export, naming the file.
    std::ofstream(file, std::ios::trunc) << "<defaultsettings><ExportDPI>300</Export";
    std::string error;
    EXPECT_EQ(ExportDPIFromSettings(file, error), 0);
    EXPECT_NE(error.find("Default_Settings.xml"), std::string::npos) << error;
}

} // namespace

// --- the program, run as the main program runs it ------------------------------------------

#include <QImage>
#include <QRect>

#include "../../output/tests/support/OutputFixtures.h"

#include "CCanvasData.h"
#include "CFillPattern.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "FOLMacCMBitmap.h"
#include "FOLPageModel.h"
#include "FOLQImageBridge.h"
#include "FOLXmlArchiver.h"

#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <tuple>

namespace {

class OutpressProgram : public OutputTest {
protected:
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }

    // A 400 x 300 page at 100 DPI: white, a photo with a red top-left quarter at the left,
    // a text at the right.
    QString writePage(const QString& photoFile, const QString& name = "page.xpg")
    {
        auto doc = std::make_unique<FOLPageModel>();
        doc->setCanvasData(page(400, 300, 100, Qt::white));
        doc->Add(OutputTest::photo(FOLMakeRect(-180, -100, 160, 120), photoFile.toStdString()), false);
        auto text = std::make_shared<CPaintText>();
        text->m_rcPosition = FOLMakeRect(20, -40, 160, 60);
        text->setBaseRect(text->m_rcPosition);
        text->setTextString("Outpress");
        text->setFontName("DejaVu Sans");
        text->m_fFontSize = 30;
        doc->Add(text, false);
        std::string error;
        EXPECT_TRUE(FOLArchiver().archivePage(path(name).toStdString(), doc.get(), &error)) << error;
        return path(name);
    }

    QString writePhoto(const QString& name = "photo.png")
    {
        QImage image(160, 120, QImage::Format_RGB888);
        image.fill(QColor(40, 90, 200));
        QPainter(&image).fillRect(0, 0, 80, 60, QColor(220, 30, 30));
        return QString::fromStdString(picture(image, name.toStdString()));
    }

    struct Run {
        int exitCode = -1;
        QString stdErr;
    };
    static Run outpress(const QStringList& arguments, const QString& program = FOL_OUTPRESS)
    {
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardError())};
    }

};

TEST_F(OutpressProgram, ExportWritesAProtectedPageAtTheSettingsResolution)
{
    const QString page = writePage(writePhoto());
    const QString out = path("page.qvz");
    const Run run = outpress({page, out, "Export"});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    // Its error stream carries only a failure it exits with: nothing of the text's font
    // or the platform's remarks.
    EXPECT_TRUE(run.stdErr.isEmpty()) << run.stdErr.toStdString();
    auto bitmap = FOLMacCMBitmap::fromFile(out.toStdString(), FOLImagePassword().c_str(), false);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FOLMacCMBitmap::getCompressionType(), 1);  // an embedded JPEG stream
    EXPECT_EQ(bitmap->pixelsWide(), 1200);  // 4 × 3 inches at 300 DPI
    EXPECT_EQ(bitmap->pixelsHigh(), 900);
    EXPECT_EQ(bitmap->getXDpi(), 300);
    // Upright: the photo's red quarter at its top left, blue below it, the page white.
    const QImage image = FOLImageFromBitmap(*bitmap);
    image.save("OutpressExport.png");
    EXPECT_GT(qRed(image.pixel(90, 200)), 180);
    EXPECT_LT(qBlue(image.pixel(90, 200)), 90);
    EXPECT_GT(qBlue(image.pixel(90, 520)), 150);
    EXPECT_GT(qGreen(image.pixel(1150, 850)), 240);
}

// File managers show a written page with its picture: a thumbnail in the user's cache,
// named by the MD5 of the file's URI. A cache that cannot be written costs the export nothing.
TEST_F(OutpressProgram, ExportedPageShowsItsPictureInFileManagers)
{
    const QString page = writePage(writePhoto());
    auto run = [&](const QString& cache, const QString& out, const char* job) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CACHE_HOME", cache);
        process.setProcessEnvironment(environment);
        process.start(FOL_OUTPRESS, {page, out, job});
        EXPECT_TRUE(process.waitForFinished(120000));
        const QByteArray errors = process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
        // A successful run, with or without its icon, leaves the error stream empty.
        EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
    };
    auto thumbnail = [&](const QString& cache, const char* size, const QString& file) {
        const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
        return cache + "/thumbnails/" + size + "/" +
               QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    };

    const QString out = path("page.qvz");
    run(path("cache"), out, "Export");
    for (const auto& [size, width, height] : {std::tuple{"normal", 128, 96}, std::tuple{"large", 256, 192}}) {
        SCOPED_TRACE(size);
        const QImage icon(thumbnail(path("cache"), size, out));
        ASSERT_EQ(icon.size(), QSize(width, height));
        EXPECT_EQ(icon.text("Thumb::URI"), QUrl::fromLocalFile(out).toString(QUrl::FullyEncoded));
        EXPECT_EQ(icon.text("Thumb::MTime"), QString::number(QFileInfo(out).lastModified().toSecsSinceEpoch()));
        // Upright: the photo's red quarter at its top left, blue below it, the page white.
        const int s = width / 128;
        EXPECT_GT(qRed(icon.pixel(19 * s, 25 * s)), 180);
        EXPECT_LT(qBlue(icon.pixel(19 * s, 25 * s)), 90);
        EXPECT_GT(qBlue(icon.pixel(19 * s, 47 * s)), 150);
        EXPECT_GT(qGreen(icon.pixel(120 * s, 90 * s)), 240);
        if (std::string(size) == "large")
            icon.save("OutpressFileIcon.png");
    }
    EXPECT_FALSE(QFileInfo(path("cache/thumbnails/large")).permissions().testAnyFlags(QFile::ReadOther | QFile::ReadGroup));

    // A slideshow frame keeps the icon it has.
    run(path("cache"), path("frame.jpg"), "Slideshow");
    EXPECT_FALSE(QFile::exists(thumbnail(path("cache"), "large", path("frame.jpg"))));

    // A cache folder that is a file: no icon, the page written all the same.
    QFile blocker(path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    run(path("blocked"), path("second.qvz"), "Export");
    EXPECT_TRUE(FOLMacCMBitmap::fromFile(path("second.qvz").toStdString(), FOLImagePassword().c_str(), false));
}

TEST_F(OutpressProgram, SettingsResolutionSetsThePixelsAndTheRecord)
{
    // A copy of the program in a folder of its own, whose settings ask for 150 DPI.
    QDir().mkpath(path("app/Settings"));
    ASSERT_TRUE(QFile::copy(FOL_OUTPRESS, path("app/Outpress")));
    QFile(path("app/Outpress")).setPermissions(QFile::permissions(FOL_OUTPRESS));
    {
        QFile settings(path("app/Settings/Default_Settings.xml"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("<defaultsettings><ExportDPI>150</ExportDPI></defaultsettings>");
    }
    const QString page = writePage(writePhoto());
    const Run run = outpress({page, path("page.qvz"), "Export"}, path("app/Outpress"));
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    auto bitmap = FOLMacCMBitmap::fromFile(path("page.qvz").toStdString(), FOLImagePassword().c_str(), false);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixelsWide(), 600);
    EXPECT_EQ(bitmap->pixelsHigh(), 450);
    EXPECT_EQ(bitmap->getXDpi(), 150);
    EXPECT_EQ(bitmap->getYDpi(), 150);
}

TEST_F(OutpressProgram, SlideshowFrameIs1024By768AndLeavesOutWhatItCannotDraw)
{
    const QString page = writePage(writePhoto());
    const QString out = path("frame.jpg");
    const Run run = outpress({page, out, "Slideshow"});
    ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
    const QImage frame(out);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), QSize(1024, 768));
    EXPECT_TRUE(frame.save("OutpressSlideshowFrame.png"));
    // A frame is a preview: a photo that is gone is left out, as every preview does.
    const QString missing = writePage(path("gone.png"), "missing.xpg");
    const Run withoutPhoto = outpress({missing, path("frame2.jpg"), "Slideshow"});
    EXPECT_EQ(withoutPhoto.exitCode, 0) << withoutPhoto.stdErr.toStdString();
    EXPECT_EQ(QImage(path("frame2.jpg")).size(), QSize(1024, 768));
}

// The frame draws from reduced copies, but Outpress keeps them in memory: the main
// program's work folder gets no file and its profile's running number is not touched.
TEST_F(OutpressProgram, SlideshowMakesNoWorkingCopiesAndLeavesTheProfileAlone)
{
    QDir().mkpath(path("app"));
    ASSERT_TRUE(QFile::copy(FOL_OUTPRESS, path("app/Outpress")));
    QFile(path("app/Outpress")).setPermissions(QFile::permissions(FOL_OUTPRESS));
    const QString page = writePage(writePhoto());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", path("config"));
    process.setProcessEnvironment(environment);
    process.start(path("app/Outpress"), {page, path("frame.jpg"), "Slideshow"});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(path("frame.jpg")).size(), QSize(1024, 768));
    EXPECT_TRUE(QDir(path("app/Temp")).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    QDirIterator settings(path("config"), QDir::Files, QDirIterator::Subdirectories);
    while (settings.hasNext()) {
        QFile file(settings.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("LastWorkingBitmapNo")) << file.fileName().toStdString();
    }
}

TEST_F(OutpressProgram, FailuresExitNonZeroNameTheCauseAndWriteNothing)
{
    const QString photo = writePhoto();
    const QString good = writePage(photo);
    QFile broken(path("broken.xpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<PageOrTemplate><Document><Objects>");
    broken.close();
    const QString missingPhoto = writePage(path("gone.png"), "missing.xpg");
    const struct {
        QStringList arguments;
        const char* named;
    } cases[] = {
        {{path("broken.xpg"), path("out.qvz"), "Export"}, "broken.xpg"},
        {{path("nothing.xpg"), path("out.qvz"), "Export"}, "nothing.xpg"},
        {{missingPhoto, path("out.qvz"), "Export"}, "gone.png"},
        {{good, photo + "/out.qvz", "Export"}, "out.qvz"},  // a file where the folder should be
        {{good, path("no folder/out.jpg"), "Slideshow"}, "out.jpg"},
        // Qt ends the renderer with a fatal message (here: no platform it can start): that
        // message is the reason.
        {{good, path("out.qvz"), "Export", "-platform", "nowhere"}, "platform plugin"},
    };
    for (const auto& c : cases) {
        const Run run = outpress(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments.join(' ').toStdString();
        // The caller shows the error stream's last line: it names the cause.
        EXPECT_TRUE(run.stdErr.trimmed().split('\n').last().contains(c.named)) << run.stdErr.toStdString();
        EXPECT_FALSE(QFile::exists(c.arguments[1])) << c.arguments[1].toStdString();
    }
    // Too few arguments: no job, an explanation, a non-zero status.
    const Run none = outpress({good});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.stdErr.contains("usage"));
}

} // namespace

// --- the demo album, the whole road -------------------------------------------------------------

#include "../../Paint Module/tests/support/Golden.h"

namespace {

QImage exported(const QString& file)
{
    auto bitmap = FOLMacCMBitmap::fromFile(file.toStdString(), FOLImagePassword().c_str(), false);
    return bitmap ? FOLImageFromBitmap(*bitmap).convertToFormat(QImage::Format_RGB32) : QImage();
}

TEST_F(OutpressProgram, DemoAlbumPagesGoToTheLabUpright)
{
    const QString folder = QStringLiteral(FOL_TEST_APP_DIR "/Demo Album/Demo/");
    for (int page = 1; page <= 3; ++page) {
        const QString name = QStringLiteral("Page%1").arg(page, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QFile::exists(folder + name + ".xpg")) << name.toStdString();
        const QString out = path(name + ".qvz");
        const Run run = outpress({folder + name + ".xpg", out, "Export"});
        ASSERT_EQ(run.exitCode, 0) << run.stdErr.toStdString();
        const QImage image = exported(out);
        ASSERT_EQ(image.size(), QSize(2400, 1800)) << name.toStdString();  // 8 × 6 inches at 300 DPI
        const QImage small = image.scaled(600, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const std::string golden = "demo_" + name.toLower().toStdString() + "_export.png";
        expectGolden(small, golden.c_str(), {24, 0.02});
    }
    // The spread: the masked photo at the top left is blue, the title's letters at the
    // bottom left dark blue, and the right half has the sand-coloured background.
    const QImage spread = exported(path("Page001.qvz"));
    const QRgb photo = spread.pixel(2400 * 175 / 800, 1800 * 175 / 600);
    EXPECT_GT(qBlue(photo), qRed(photo));
    const QRgb right = spread.pixel(2400 - 30, 1800 - 30);
    EXPECT_NEAR(qRed(right), 236, 6);
    EXPECT_NEAR(qGreen(right), 224, 6);

    const Run frame = outpress({folder + "Page001.xpg", path("slide.jpg"), "Slideshow"});
    ASSERT_EQ(frame.exitCode, 0) << frame.stdErr.toStdString();
    const QImage slide = QImage(path("slide.jpg")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(slide.size(), QSize(1024, 768));
    expectGolden(slide.scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "demo_slideshow.png",
                 {24, 0.02});
}

} // namespace
