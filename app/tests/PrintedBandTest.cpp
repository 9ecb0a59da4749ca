// A thick outline printed from a 300-DPI book through the program's own roads: the album made
// 300 DPI in Page > Page Properties, a photo under the demo lab's soft oval mask turned and
// outlined outside, and the page e-mailed from the menu bar through the e-mail dialog's own
// buttons, or ordered into a folder from File > Export. The page written has its band whole.
#include "../../output/tests/support/BandCheck.h"
#include "support/AppTestSupport.h"
#include "support/WholeProgram.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "DlgAlbumPageController.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLMacCMBitmap.h"
#include "FOLMacDlgEmailController.h"
#include "FOLMacDlgExportController.h"
#include "FOLOrderSummaryView.h"
#include "FOLQImageBridge.h"
#include "FOLResolutionControls.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

using namespace AppTestSupport;

namespace {

// The road the page takes out of the program.
enum class Road { Email, Export };

struct Printed {
    Road road;
    int thickness;
};

void PrintTo(const Printed& printed, std::ostream* os)
{
    *os << (printed.road == Road::Email ? "e-mailed, " : "exported, ") << printed.thickness << " px";
}

class PrintedBand : public ::testing::TestWithParam<Printed> {};

// The blue photo seen at all, faintly as it may be at its soft edge, over the page or over
// the band: the band runs along the traced mask, outside the photo's soft edge.
bool photoShown(QRgb pixel) { return qBlue(pixel) - qRed(pixel) >= 16; }

} // namespace

// The demo album made 8 x 6 inches at 300 DPI for all pages; its first page holds only a
// camera's blue picture under the demo lab's "Soft oval" mask (with the softness and feather
// the demo gives it), turned 15 degrees, outlined outside in black. E-mailed at 300 DPI as
// PNG, or ordered into a folder (the renderer's 300 DPI): every pixel within the band's width
// outside the photo is the band's.
TEST_P(PrintedBand, AThickOutsideBandIsWholeInThePrintedPage)
{
    const Road road = GetParam().road;
    const int thickness = GetParam().thickness;
    FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    // The mail program a stand-in that notes what it was handed.
    const QString mailed = session.scratchPath(QStringLiteral("mailed.txt"));
    qputenv("MAILER", writeScript(session.scratchPath(QStringLiteral("mailer")),
                                  "printf '%s\\n' \"$1\" >> '" + mailed.toUtf8() + "'\n")
                          .toUtf8());
    const QString camera = session.scratchPath(QStringLiteral("camera.png"));
    {
        QImage blue(1600, 1200, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        ASSERT_TRUE(blue.save(camera));
    }
    const QString delivered = session.scratchPath(QStringLiteral("Delivered"));
    ASSERT_TRUE(QDir().mkpath(delivered));
    const QString mask = session.appPath(QStringLiteral("Masks/Demo/Soft oval.png"));
    ASSERT_TRUE(QFileInfo::exists(mask));
    const bool ran = runProgram(session, session.demoAlbum(), [&](FOLController& controller) {
        ASSERT_TRUE(frontView(controller));
        ASSERT_TRUE(chooseDialogFromMenuBar<DlgAlbumPageController>(controller, "onPageChangeProperties:", [](DlgAlbumPageController& dialog) {
            dialog.m_rdoAllPages->click();
            dialog.m_popUnits->setCurrentIndex(1);  // inches
            dialog.m_txtWidth->setText("8");
            dialog.m_txtHeight->setText("6");
            dialog.m_txtDPI->setText("300");
            dialog.otlNext->click();  // and "Yes" to all pages
        }));
        QApplication::processEvents();
        CAlbumManager& album = *controller.albumData();
        ASSERT_EQ(album.getDPI(), 300);
        FOLDocument* page = controller.getActiveDoc();
        ASSERT_TRUE(page);
        ASSERT_EQ(album.getIndex(page), 0);
        std::vector<const CPaintObj*> objects;
        for (const auto& object : page->getObjects())
            objects.push_back(object.get());
        for (const CPaintObj* object : objects)
            page->Remove(object);
        auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-400, -300, 800, 600));
        photo->setPhotoFileName(camera.toStdString());
        photo->setProperty(PROP_ALPHA_MASK_FILE, mask.toStdString());
        photo->setProperty(PROP_ALPHA_SOFTNESS, 8);
        photo->setProperty(PROP_ALPHA_FEATHER, 4);
        photo->setProperty(PROP_ROTATION_ANGLE, 15);
        photo->setProperty(PROP_OUTER_OUTLINE_SIZE, thickness);
        photo->setPatternArgumentForOutline(PROP_OUTER_OUTLINE, QColor(Qt::black));
        page->Add(photo, false);
        page->updateChangeCount(FOLDocument::kChangeDone);
        ASSERT_TRUE(chooseFromMenuBar(controller, "onFileSave:"));

        if (road == Road::Email) {
            ASSERT_TRUE(chooseDialogFromMenuBar<FOLMacDlgEmailController>(controller, "onEmailPagesClick:", [&](FOLMacDlgEmailController& dialog) {
                dialog.m_ctrl->deSelectAll();
                dialog.m_ctrl->selectItem(0, 0, false);  // the first page alone
                dialog.m_resolution->button(5)->click();  // 300 DPI
                dialog.m_pExportFileTypeButton->setCurrentIndex(5);  // PNG
                dialog.otlTo->setText(QStringLiteral("anna@example.com"));
                session.answerNext({1});  // another mail? No: the dialog closes
                dialog.otlSendMail->click();
                EXPECT_TRUE(waitUntil([&] { return !dialog.isVisible(); }, 120000)) << "the mail never went";
            }));
            return;
        }
        // Ordered for delivery into a folder, through the basket and the summary.
        ASSERT_TRUE(chooseDialogFromMenuBar<FOLMacDlgExportController>(controller, "onExportClick:", [&](FOLMacDlgExportController& dialog) {
            FOLOrderDialog* order = checkOutIntoAFolder(controller);
            ASSERT_TRUE(order);
            ASSERT_TRUE(waitUntil([&] { return dialog.isViewShown(FOLMacDlgExportController::view02); }, 60000))
                << "no summary: " << session.alerts().join(" | ").toStdString();
            order->summaryView()->otlIAgree->click();
            ASSERT_TRUE(waitUntil([&] { return dialog.isViewShown(FOLMacDlgExportController::view03); }, 240000))
                << "the order did not render: " << session.alerts().join(" | ").toStdString();
            dialog.otlFilePathField->setText(delivered);
            dialog.otlExportButton->click();
            EXPECT_TRUE(dialog.m_orderCompleted);
        }));
    });
    ASSERT_TRUE(ran);

    QStringList pages;
    for (QDirIterator it(road == Road::Email ? session.appPath(QStringLiteral("Email")) : delivered,
                         {road == Road::Email ? QStringLiteral("*.png") : QStringLiteral("*.qvz")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        pages << it.next();
    pages.sort();
    ASSERT_EQ(pages.size(), road == Road::Email ? 1 : 3)
        << pages.join(" ").toStdString() << " " << session.alerts().join(" | ").toStdString();
    QImage written;
    if (road == Road::Email) {
        written = QImage(pages[0]);
    } else {
        const auto bitmap = FOLMacCMBitmap::fromFile(pages[0].toStdString(), FOLImagePassword().c_str());
        ASSERT_TRUE(bitmap) << pages[0].toStdString();
        written = FOLImageFromBitmap(*bitmap);
    }
    const QImage image = written.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(2400, 1800));
    QDir().mkpath(QStringLiteral("grabs"));
    const QString roadName = road == Road::Email ? QStringLiteral("email") : QStringLiteral("export");
    image.save(QStringLiteral("grabs/%1-soft-oval-outside-%2px-300dpi.png").arg(roadName).arg(thickness));
    if (const QByteArray keep = qgetenv("FOL_KEEP_PICTURES"); !keep.isEmpty())
        image.save(QStringLiteral("%1/band-%2-%3px.png").arg(QString::fromLocal8Bit(keep), roadName).arg(thickness));
    // The page's number, printed on the photo, is the photo's as far as the band goes.
    const std::vector<char> photo = BandCheck::withWhatItEncloses(
        image.width(), image.height(), [&](int x, int y) { return photoShown(image.pixel(x, y)); });
    const BandCheck::Gaps gaps = BandCheck::gapsInBand(
        image, [&](int x, int y) { return photo[size_t(y) * size_t(image.width()) + size_t(x)] != 0; },
        BandCheck::Band::Outside, thickness, 1.5, BandCheck::isBlack);
    EXPECT_GT(gaps.required, 0);
    EXPECT_EQ(gaps.missing, 0) << "of " << gaps.required << " pixels within the band, the first at " << gaps.first.x()
                               << ", " << gaps.first.y();
    // As far out as a rectangle's outline reaches (2.5 beyond), a pixel of smoothing and the
    // pixel and a half the traced mask may lie outside the photo's first tint.
    EXPECT_LE(gaps.farthest, thickness + 5.0) << "a nick in the outer edge at " << gaps.farthestAt.x() << ", "
                                              << gaps.farthestAt.y();
}

INSTANTIATE_TEST_SUITE_P(Outside, PrintedBand,
                         ::testing::Values(Printed{Road::Email, 60}, Printed{Road::Email, 100}, Printed{Road::Export, 60},
                                           Printed{Road::Export, 100}),
                         [](const ::testing::TestParamInfo<Printed>& info) {
                             return std::string(info.param.road == Road::Email ? "Emailed" : "Exported") +
                                    std::to_string(info.param.thickness) + "px";
                         });
