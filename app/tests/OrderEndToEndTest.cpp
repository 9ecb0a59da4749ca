// Ordering from end to end in the album designer, offscreen, with the program's own windows:
// the demo album ordered from the export and order dialog while the lab's service cannot be
// reached, delivered as a disc image, a delivery that needs no online payment.
#include "support/AppTestSupport.h"
#include "support/UnreachableService.h"

#include "FOLBasket.h"
#include "FOLBasketView.h"
#include "FOLController.h"
#include "FOLMacDlgExportController.h"
#include "FOLMainWindows.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderSide.h"
#include "FOLOrderSummaryView.h"
#include "FOLProgramWindows.h"
#include "MagnataWriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Dialog = FOLMacDlgExportController;

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QString readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(OrderEndToEnd, ServiceUnreachableDiscWithoutPaymentGoesOutAtBasePrices)
{
    AppTestSupport::FoliantoSession session({});
    ASSERT_TRUE(session.ready());
    FOLInstallProgramWindows();

    // The lab's service lives where nothing answers.
    const std::string dead = unreachableServiceUrl();
    ASSERT_FALSE(dead.empty());
    ASSERT_TRUE(WriteMagnataFile(session.app() / "Magnata.sys",
                                 MagnataRecordsFor({{0, "Demo Lab"}, {1, "7"}, {16, dead}, {44, "12"}})));

    // A second album waits in the basket at its catalogue price (the program's start empties
    // the basket, so it is put there once the program runs).
    const QString demoFolder = session.appPath(QStringLiteral("Demo Album/Demo"));
    const QString second = session.appPath(QStringLiteral("Demo Album/Second"));
    ASSERT_TRUE(QDir().mkpath(second));
    for (const QString& f : QDir(demoFolder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(demoFolder + "/" + f, second + "/" + f));
    ASSERT_TRUE(QFile::copy(session.demoAlbum(), second + ".xlb"));
    FOLBasketLine priced;
    priced.entryName = QStringLiteral("Mac_01122026_090000");
    priced.name = QStringLiteral("Second");
    priced.path = second + ".xlb";
    priced.category = QStringLiteral("Photo Books");
    priced.product = QStringLiteral("Linen");
    priced.productMode = QStringLiteral("1");
    priced.productType = QStringLiteral("Linen 20 x 20");
    priced.tax = QStringLiteral("19");
    priced.quantity = QStringLiteral("1");
    priced.basePrice = QStringLiteral("40.00");
    priced.amount = QStringLiteral("40.00");

    QString orderFolder;
    const QString iso = session.scratchPath(QStringLiteral("Order.iso"));
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        auto* windows = dynamic_cast<FOLMainWindows*>(controller.windows());
        ASSERT_TRUE(windows);
        auto* side = dynamic_cast<FOLOrderSide*>(windows->roles().orderSide());
        ASSERT_TRUE(side) << "the order side is not registered";
        ASSERT_EQ(FOLBasketFile(session.app() / "MyBasket.xml").createBasketXml(priced), FOLBasketFile::Result::Done);
        controller.writeProfileString("CustomerContact", "Name", "Anna Berg");
        controller.writeProfileString("CustomerContact", "City", "Bern");
        QTimer::singleShot(0, &controller, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                auto* dialog = qobject_cast<Dialog*>(modal);
                EXPECT_TRUE(dialog) << modal->metaObject()->className();
                FOLOrderDialog* order = side->dialog();
                if (dialog && order) {
                    order->otlOrderButton->click();
                    EXPECT_TRUE(dialog->isViewShown(Dialog::view07));
                    for (QRadioButton* b : order->checkout()->cellArray)
                        if (b->text() == QLatin1String("CD/DVD"))
                            b->setChecked(true);
                    order->basketView()->otlv7Ccheckout->click();
                    EXPECT_TRUE(waitUntil([&] { return dialog->isViewShown(Dialog::view02); }, 30000))
                        << session.alerts().join(" | ").toStdString();
                    // The catalogue's prices: 40.00 + 19 % for the album that waited.
                    QTableWidget* table = order->summaryView()->otlAddOrdertable;
                    EXPECT_EQ(table->item(0, 2)->text(), "40.00");
                    EXPECT_EQ(table->item(0, 6)->text(), "47.60");
                    order->summaryView()->otlIAgree->click();
                    EXPECT_TRUE(waitUntil([&] { return dialog->isViewShown(Dialog::view04); }, 240000))
                        << session.alerts().join(" | ").toStdString();
                    orderFolder = session.appPath("Order/" + dialog->m_strOrderFolderName);
                    // The disc view's first entry makes a disc image of the order folder.
                    dialog->setSavePanel([&](const QString&, const QString&) { return iso; });
                    EXPECT_EQ(dialog->m_pDeviceName->currentIndex(), 0);
                    dialog->m_pBurnbtn->click();
                    EXPECT_TRUE(dialog->m_orderCompleted) << session.alerts().join(" | ").toStdString();
                }
                if (modal->isVisible())
                    modal->close();
            }
            session.application().exit(::testing::Test::HasFailure() ? 1 : 0);
        });
        windows->menus().perform(windows->menus().commandAction("onExportClick:"));
    });
    ASSERT_TRUE(ran);
    ASSERT_FALSE(orderFolder.isEmpty());
    const QString xml = readAll(orderFolder + "/Order.xml");
    EXPECT_TRUE(xml.contains("<name>Anna Berg</name>")) << xml.left(400).toStdString();
    EXPECT_EQ(xml.count("<orderproduct "), 2);
    // 40.00 + 19 % for the album that waited, and the open demo album at its catalogue price
    // (9.95 + 19 %).
    EXPECT_TRUE(xml.contains("totalamount=\"47.60\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("Total=\"59.44\"")) << xml.toStdString();
    QStringList pages;
    for (QDirIterator it(orderFolder, {QStringLiteral("*.qvz")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        pages << it.next();
    EXPECT_FALSE(pages.isEmpty());
    // The disc image holds the order folder with its description.
    EXPECT_GT(QFileInfo(iso).size(), 0);
    QFile image(iso);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    EXPECT_TRUE(image.readAll().contains("<orderdeclaration_request>"));
    // Closing the dialog after the order let the basket go.
    EXPECT_FALSE(QFileInfo::exists(session.appPath(QStringLiteral("MyBasket.xml"))));
    EXPECT_TRUE(session.alerts().filter(QStringLiteral("rror")).isEmpty()) << session.alerts().join(" | ").toStdString();
}

} // namespace
