/*
 * Checks how a page lands on paper, first as numbers and then as ink. The table test feeds
 * FOLPrintLayoutFor page sizes and margin texts and compares the rectangle arithmetic, with no
 * application object. The fixture's tests build a marked page, print it to PDF through a running
 * controller, render the PDF at one pixel a point and probe single pixels on either side of the
 * edges the arithmetic predicts. Questions raised while printing are answered by a callback that
 * reads the fixture's m_answer and logs the buttons in m_asked, so set the answer before printing.
 */
#include "support/AppTestSupport.h"

#include "CPaintPhoto.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacCMBitmap.h"
#include "FOLPagePrinting.h"
#include "FOLQImageBridge.h"
#include "FOLStringTable.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

TEST(PrintLayout, MarginsAreaAndTheFitQuestion)
{
    // Pixel sizes go in; margins, area and page size come out in points, 72 to the inch. The
    // margin texts are in inches: "0.25" gives 18.
    struct Case {
        const char* name;
        QSizeF imageable;
        int w, h, dpi;
        const char *left, *top;
        double leftMargin, topMargin;
        int availableWidth, availableHeight, pageWidth, pageHeight;
        bool tooLarge, horizontal;
    };
    // First row: 2400 pixels at 300 DPI are 2400 * 72 / 300 = 576 points, more than the 540 - 18 -
    // 18 = 504 available, hence too large. One side over is enough: the third row is narrow but
    // 720 high against 684. In the last row 540.9 counts as 540, and 1001 pixels, 240.24 points,
    // as 240.
    const Case cases[] = {
        {"2400 x 1800 at 300 on 540 x 720", {540, 720}, 2400, 1800, 300, "0.25", "0.25", 18, 18, 504, 684, 576, 432, true, true},
        {"a page that fits", {540, 720}, 600, 450, 150, "0.25", "0.25", 18, 18, 504, 684, 288, 216, false, false},
        {"higher than the area", {540, 720}, 1200, 3000, 300, "0.25", "0.25", 18, 18, 504, 684, 288, 720, true, false},
        {"margins from the profile", {612, 792}, 2400, 1800, 300, "0.5", "1", 36, 72, 558, 702, 576, 432, true, true},
        {"unreadable margins", {540, 720}, 300, 300, 300, "wide", "", 18, 18, 504, 684, 72, 72, false, false},
        {"fractions truncated", {540.9, 720.9}, 1001, 1001, 300, "0.25", "0.25", 18, 18, 504, 684, 240, 240, false, false},
    };
    for (const Case& c : cases) {
        const FOLPrintLayout l = FOLPrintLayoutFor(c.imageable, c.w, c.h, c.dpi, c.left, c.top);
        EXPECT_EQ(l.leftMargin, c.leftMargin) << c.name;
        EXPECT_EQ(l.topMargin, c.topMargin) << c.name;
        // Right and bottom stay at 18 points in every row, even where the profile sets left to 36
        // and top to 72: 612 - 36 - 18 = 558.
        EXPECT_EQ(l.rightMargin, 18) << c.name;
        EXPECT_EQ(l.bottomMargin, 18) << c.name;
        EXPECT_EQ(l.availableWidth, c.availableWidth) << c.name;
        EXPECT_EQ(l.availableHeight, c.availableHeight) << c.name;
        EXPECT_EQ(l.pageWidth, c.pageWidth) << c.name;
        EXPECT_EQ(l.pageHeight, c.pageHeight) << c.name;
        EXPECT_EQ(l.tooLarge, c.tooLarge) << c.name;
        // The orientation is compared only for pages that are too large, so the value in the other
        // rows has no effect.
        if (c.tooLarge)
            EXPECT_EQ(l.horizontal, c.horizontal) << c.name;
    }
}

// Prints pages to PDF through QPrinter and reads the files back with poppler's tools.
class PagePrinting : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps references to argc and argv, so they must outlive it; hence the
        // statics.
        static int argc = 1;
        static char name[] = "PagePrintingTest";
        static char* argv[] = {name, nullptr};
        static QTemporaryDir runtime;
        // Must come before the application is constructed. The folder is open to its owner alone,
        // as a runtime directory has to be, and being static it lasts until the process ends.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        }
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
    void SetUp() override
    {
        m_app = fs::path(m_dir.path().toStdString()) / "Folianto";
        AppTestSupport::copyApplicationFolder(m_app);
        FOLSetApplicationFolder(m_app);
        FOLStringTable::resetShared();
        // The callback reads m_answer when a question comes up, so a test can change it between
        // two prints.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString&, const QStringList& buttons) {
            m_asked << buttons.join('/');
            return m_answer;
        });
        FOLController::Options options;
        options.applicationFolder = m_app;
        options.profileFolder = m_app / "profile";
        options.checkScreen = false;
        options.singleInstance = false;
        m_controller = std::make_unique<FOLController>(options);
        ASSERT_EQ(m_controller->start(), FOLController::StartResult::Running);
    }
    void TearDown() override
    {
        // The controller goes first, while questions can still be answered. The callback holds a
        // pointer to this fixture and must not stay installed after it.
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    // A page of w x h pixels at dpi, light grey, with a photo over its upper left quarter:
    // a red corner at its top left and a black "F".
    std::unique_ptr<FOLDocument> page(int w, int h, int dpi)
    {
        // Half the page each way, the same size as the photo's rectangle below, so one picture
        // pixel covers one page pixel.
        QImage picture(w / 2, h / 2, QImage::Format_RGB888);
        picture.fill(Qt::white);
        {
            QPainter p(&picture);
            p.fillRect(0, 0, w / 15, w / 15, Qt::red);
            p.fillRect(w / 6, h / 12, w / 30, h / 3, Qt::black);
            p.fillRect(w / 6, h / 12, w / 5, h / 20, Qt::black);
            p.fillRect(w / 6, h / 5, w / 7, h / 20, Qt::black);
        }
        const std::string file = m_dir.path().toStdString() + "/marked.png";
        auto bitmap = FOLBitmapFromImage(picture);
        EXPECT_TRUE(bitmap && bitmap->saveImageToFile(file, 4, 100));
        auto doc = std::make_unique<FOLDocument>();
        // Page coordinates have their origin in the middle: a 600 x 450 page runs from (-300,
        // -225) to (300, 225).
        auto canvas = std::make_unique<CCanvasData>(FOLMakeRect(-w / 2.0f, -h / 2.0f, float(w), float(h)));
        canvas->setCanvasSize(FOLSize{float(w), float(h)});
        canvas->setDPI(dpi);
        canvas->setPatternTypeForFill(0);
        // Grey rather than white, so that a probe outside the photo can tell the page from bare
        // paper.
        canvas->setPatternArgumentForFill(QColor(200, 200, 200));
        doc->setCanvasData(std::move(canvas));
        auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f));
        photo->setPhotoFileName(file);
        doc->Add(photo, false);
        return doc;
    }

    // Prints to a PDF of 540 x 720 points; answers the sheet rendered at 72 DPI (one pixel
    // a point) and pdfinfo's page size line.
    QImage print(const FOLDocument& doc, const char* name, QString* pageSize)
    {
        const QString pdf = m_dir.path() + "/" + name + ".pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QSizeF(540, 720), QPageSize::Point));
        std::string error;
        EXPECT_TRUE(FOLPrintPage(*m_controller, doc, printer, error)) << error;
        QProcess info;
        info.start("pdfinfo", {pdf});
        // Also fails if pdfinfo can't be started; the text is then empty, and so is the page size
        // handed back.
        EXPECT_TRUE(info.waitForFinished(30000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        *pageSize = QRegularExpression("Page size:\\s*([^\\n]*)").match(text).captured(1).trimmed();
        EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s*1\\n"))) << text.toStdString();
        QProcess render;
        // With -singlefile, pdftoppm adds no page number to the name, so the picture is found
        // under name.png below.
        render.start("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, m_dir.path() + "/" + name});
        EXPECT_TRUE(render.waitForFinished(30000));
        QImage sheet(m_dir.path() + "/" + name + ".png");
        // Set this variable to an existing folder to keep the rendered sheets; the originals
        // vanish with the temporary folder.
        if (const char* folder = std::getenv("FOL_KEEP_PICTURES"))
            sheet.save(QString("%1/Print%2.png").arg(folder, name));
        return sheet;
    }

    // The tolerance absorbs small rendering differences, yet stays under the 55 levels between the
    // page's 200 and the paper's 255, so a pure white pixel doesn't pass as grey.
    static bool near(const QColor& c, int r, int g, int b) { return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - b) < 40; }

    // Holds the application copy, the picture, the PDFs and the renderings. Declared first, so it
    // is removed after the other members are destroyed.
    QTemporaryDir m_dir;
    fs::path m_app;
    std::unique_ptr<FOLController> m_controller;
    QStringList m_asked;
    // Index of the button to press: with "Yes/No", 0 is Yes and 1 is No.
    int m_answer = 0;
};

TEST_F(PagePrinting, APageThatFitsIsPrintedUprightAtItsSizeAtTheMargins)
{
    // 600 x 450 pixels at 150 DPI: 288 x 216 points, from (18, 18) to (306, 234).
    QString size;
    const QImage sheet = print(*page(600, 450, 150), "Fits", &size);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_EQ(size, "540 x 720 pts");
    EXPECT_EQ(sheet.size(), QSize(540, 720));
    EXPECT_TRUE(m_asked.isEmpty());
    // The red square is 600 / 15 = 40 pixels, 19.2 points, so it covers 18 to 37.2 both ways.
    // Probes stand a few points off each edge to avoid blended pixels.
    EXPECT_TRUE(near(sheet.pixelColor(21, 21), 255, 0, 0)) << "the marked corner is at the top left";
    EXPECT_TRUE(near(sheet.pixelColor(15, 15), 255, 255, 255)) << "the left and top margins are 18 points";
    EXPECT_TRUE(near(sheet.pixelColor(15, 100), 255, 255, 255));
    EXPECT_TRUE(near(sheet.pixelColor(100, 15), 255, 255, 255));
    EXPECT_TRUE(near(sheet.pixelColor(302, 230), 200, 200, 200)) << "the page's far corner";
    EXPECT_TRUE(near(sheet.pixelColor(310, 230), 255, 255, 255)) << "its right edge at 306";
    EXPECT_TRUE(near(sheet.pixelColor(302, 238), 255, 255, 255)) << "its lower edge at 234";
    // If the sheet were flipped, the red square would cover this point, and if mirrored, the next
    // one.
    EXPECT_TRUE(near(sheet.pixelColor(21, 228), 200, 200, 200)) << "not upside down";
    EXPECT_TRUE(near(sheet.pixelColor(300, 21), 200, 200, 200)) << "not mirrored";
    EXPECT_TRUE(near(sheet.pixelColor(70, 60), 0, 0, 0)) << "the F's stem";
}

TEST_F(PagePrinting, APageLargerThanTheAreaIsFittedOrCutAsTheUserAnswers)
{
    // 1200 x 900 pixels at 150 DPI: 576 x 432 points on an area of 504 x 684.
    const auto big = page(1200, 900, 150);
    QString size;
    m_answer = 1;  // "No": cut to the area
    const QImage cut = print(*big, "Cut", &size);
    EXPECT_EQ(m_asked, QStringList{"Yes/No"});
    EXPECT_EQ(size, "540 x 720 pts");
    // The area ends at 18 + 504 = 522, between this probe and the next.
    EXPECT_TRUE(near(cut.pixelColor(518, 300), 200, 200, 200));
    EXPECT_TRUE(near(cut.pixelColor(526, 300), 255, 255, 255)) << "cut at 18 points from the right edge";
    // Uncut, the page reaches down to 18 + 432 = 450. Fitted, it would end at 396 and leave this
    // point white.
    EXPECT_TRUE(near(cut.pixelColor(100, 440), 200, 200, 200)) << "432 points high: it fits that way";
    EXPECT_TRUE(near(cut.pixelColor(21, 21), 255, 0, 0));

    // Emptied so that the comparison below counts only the second print's question.
    m_asked.clear();
    m_answer = 0;  // "Yes": fitted to the sheet, 504 x 378
    const QImage fitted = print(*big, "Fitted", &size);
    EXPECT_EQ(m_asked, QStringList{"Yes/No"});
    EXPECT_TRUE(near(fitted.pixelColor(518, 300), 200, 200, 200));
    EXPECT_TRUE(near(fitted.pixelColor(526, 300), 255, 255, 255));
    // The scale is 504 / 576 = 0.875, so 432 becomes 378 and the lower edge lies at 396, between
    // these two probes.
    EXPECT_TRUE(near(fitted.pixelColor(100, 392), 200, 200, 200));
    EXPECT_TRUE(near(fitted.pixelColor(100, 400), 255, 255, 255)) << "scaled: 378 points high";
    EXPECT_TRUE(near(fitted.pixelColor(21, 21), 255, 0, 0));
}

} // namespace
