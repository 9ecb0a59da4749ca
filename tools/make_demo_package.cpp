// Writes the demo lab's content package: a gold border, an oval mask, a background and a
// page template for the volume "Demo Gold", with a preview, into the folder given, and
// the licence of its pictures beside it.
//
//   make_demo_package <folder>
#include "CCanvasData.h"
#include "CHeadlessApplicationContext.h"
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "FOLApplicationFolder.h"
#include "FOLDocument.h"
#include "FOLPackageWriter.h"
#include "FOLStringTable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kPageWidth = 800, kPageHeight = 600, kDPI = 100;

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A gold border around a transparent window.
QImage border()
{
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(QColor(196, 156, 64));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(130, 90, 30), 6));
    painter.drawRect(QRect(3, 3, 394, 294));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(36, 36, 328, 228), Qt::transparent);
    return image;
}

// A grey mask: white oval inside, black outside.
QImage mask()
{
    QImage image(400, 300, QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(20, 15, 360, 270));
    return image;
}

// A warm gradient with a lighter band.
QImage background()
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 800, 600);
    gradient.setColorAt(0, QColor(250, 236, 200));
    gradient.setColorAt(1, QColor(214, 170, 96));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(QRect(0, 250, 800, 60), QColor(255, 255, 255, 90));
    return image;
}

// The package's preview: its three pictures side by side.
QImage preview(const QImage& b, const QImage& m, const QImage& g)
{
    QImage image(360, 120, QImage::Format_RGB32);
    image.fill(QColor(60, 60, 60));
    QPainter painter(&image);
    painter.drawImage(QRect(0, 0, 120, 90), b);
    painter.drawImage(QRect(120, 0, 120, 90), m);
    painter.drawImage(QRect(240, 0, 120, 90), g);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 90, 360, 30), Qt::AlignCenter, QStringLiteral("Demo Gold"));
    return image;
}

// A page template: a title and two photo frames on a cream page, saved in template mode
// with its preview. The frames show the application folder's placeholder picture, which
// the template names as every template does; the preview is drawn from the copy among the
// folder's resources, since the folder gets its own copy only when the program first runs.
QByteArray pageTemplate(const QString& folder, const std::filesystem::path& app)
{
    auto doc = std::make_unique<FOLDocument>();
    auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-kPageWidth / 2.0f, -kPageHeight / 2.0f, kPageWidth,
                                                             kPageHeight));
    canvas->setCanvasSize(FOLSize{float(kPageWidth), float(kPageHeight)});
    canvas->setDPI(kDPI);
    canvas->setPatternTypeForFill(FILL_TYPE_SOLID);
    canvas->setPatternArgumentForFill(QColor(250, 244, 230));
    doc->setCanvasData(std::move(canvas));
    const std::string placeholder = (app / "Resources" / FOLLocalizedString("IDS_DUMMY_PHOTO1")).string();
    for (float x : {-360.0f, 20.0f}) {
        auto frame = std::make_shared<CPaintPhoto>(FOLMakeRect(x, -200, 340, 255));
        frame->setPhotoFileName(placeholder);
        doc->Add(frame, false);
    }
    auto title = std::make_shared<CPaintText>();
    title->m_rcPosition = FOLMakeRect(-300, 120, 600, 80);
    title->setBaseRect(title->m_rcPosition);
    title->setTextString("Demo Gold");
    title->setFontName("DejaVu Sans");
    title->m_fFontSize = 36;
    doc->Add(title, false);
    const QString path = QDir(folder).filePath(QStringLiteral("Demo Gold.xtp"));
    std::string error;
    if (!doc->saveTemplateCopy(path.toStdString(), error)) {
        std::fprintf(stderr, "make_demo_package: %s\n", error.c_str());
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_package <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The package lies in the application folder, whose string table names the placeholders.
    const std::filesystem::path appFolder = std::filesystem::absolute(folder.toStdString()).parent_path();
    FOLSetApplicationFolder(appFolder);
    QTemporaryDir work;
    CHeadlessApplicationContext::Options options;
    options.applicationFolder = appFolder;
    options.profileFolder = (work.path() + QStringLiteral("/.profile")).toStdString();
    CHeadlessApplicationContext context(options);
    context.setTemplateMode(true);
    CApplicationContext::setShared(&context);
    const QByteArray xtp = pageTemplate(work.path(), appFolder);
    CApplicationContext::setShared(nullptr);
    if (xtp.isEmpty())
        return 1;

    const QImage b = border(), m = mask(), g = background();
    FOLPackageWriter writer;
    writer.setKey(QStringLiteral("Demo lab"));
    writer.setCounts(1, 0, 1, 1, 0);
    writer.setRaw(6, QByteArray("demo"));
    writer.setSpaceNeeded(QStringLiteral("1 MB"));
    writer.setText(9, QStringLiteral("Demo lab content"));
    writer.setVolume(QStringLiteral("Demo Gold"));
    writer.setCategory(QStringLiteral("Borders, masks, backgrounds and a template"));
    writer.setDimension(QStringLiteral("800 x 600"));
    writer.setDPI(kDPI);
    writer.setPreview(encode(preview(b, m, g), "JPEG"));
    writer.addEntry(16, QStringLiteral("Demo Gold\\Gold border.png"), encode(b, "PNG"));
    writer.addEntry(19, QStringLiteral("Demo Gold\\Oval mask.png"), encode(m, "PNG"));
    writer.addEntry(18, QStringLiteral("Demo Gold\\Warm gradient.jpg"), encode(g, "JPEG"));
    writer.addEntry(21, QStringLiteral("Demo Gold"), QByteArray());
    writer.addEntry(80, QStringLiteral("Demo Gold\\Demo Gold.xtp"), xtp);

    QString error;
    if (!QDir().mkpath(folder) || !writer.write(QDir(folder).filePath(QStringLiteral("Demo Gold.exe")), &error)) {
        std::fprintf(stderr, "make_demo_package: %s\n", qPrintable(error.isEmpty() ? folder : error));
        return 1;
    }
    QFile licences(QDir(folder).filePath(QStringLiteral("LICENCES.txt")));
    if (!licences.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || licences.write("Content of \"Demo Gold.exe\" and its licence\n\n"
                          "Gold border.png, Oval mask.png, Warm gradient.jpg, Demo Gold.xtp and the preview are "
                          "drawn by tools/make_demo_package.cpp of this project and share the project's licence.\n")
               < 0) {
        std::fprintf(stderr, "make_demo_package: the licence file could not be written\n");
        return 1;
    }
    return 0;
}
