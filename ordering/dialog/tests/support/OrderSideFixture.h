#pragma once
// The order side inside the real export and order dialog, on the demo album of a copy of
// the application folder with the demo lab's catalogue; the lab's service answers from
// 127.0.0.1 or not at all.
#include "support/DemoAlbumFixture.h"

#include "FOLBasketView.h"
#include "FOLMacDlgExportController.h"
#include "FOLOrderCheckout.h"
#include "FOLOrderService.h"
#include "FOLOrderSide.h"
#include "FOLOrderSummaryView.h"
#include "MagnataWriter.h"
#include "support/LocalHttpServer.h"

#include <QDeadlineTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTcpServer>

using Dialog = FOLMacDlgExportController;

class OrderSideFixture : public DemoAlbumFixture {
protected:
    void SetUp() override
    {
        DemoAlbumFixture::SetUp();
        ASSERT_TRUE(server.listen());
        side = std::make_unique<FOLOrderSide>(*m_controller);
    }
    void closeDialog() override
    {
        m_dialog.reset();
        side.reset();
    }

    // The lab's service at address (by default one where nothing answers), and the port of
    // its FTP server when it names one.
    void writeLab(const QString& address, int ftpPort = 0)
    {
        std::map<int, std::string> records{{0, "Demo Lab"}, {1, "7"}, {16, address.toStdString()}, {44, "12"}};
        if (ftpPort > 0)
            records[14] = std::to_string(ftpPort);
        ASSERT_TRUE(WriteMagnataFile(m_app / "Magnata.sys", MagnataRecordsFor(records)));
    }
    static QString deadAddress()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const QString address = QStringLiteral("http://127.0.0.1:%1/svc/").arg(closed.serverPort());
        closed.close();
        return address;
    }

    // An album copied from the demo album, already in the basket with a catalogue price.
    QString basketWithPricedAlbum(bool accessories = false)
    {
        const QString from = app() + "/Demo Album/Demo";
        const QString to = app() + "/Demo Album/Second";
        QDir().mkpath(to);
        for (const QString& f : QDir(from).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(from + "/" + f, to + "/" + f));
        EXPECT_TRUE(QFile::copy(album("Demo"), album("Second")));
        FOLBasketLine l;
        l.entryName = "Mac_01122026_090000";
        l.name = "Second";
        l.path = album("Second");
        l.category = "Photo Books";
        l.product = "Linen";
        l.productMode = "1";
        l.productType = "Linen 20 x 20";
        l.configIndex = "1";
        l.coverIndex = "2";
        l.tax = "19";
        l.taxName = "VAT";
        l.unit = "2";
        l.quantity = "2";
        l.basePrice = "40.00";
        l.amount = "80.00";
        l.currency = "EUR";
        l.pageHeight = l.pageWidth = "200.00";
        l.coverWidth = l.coverHeight = "0.00";
        l.totalPages = l.activePages = "26";
        // The demo lab's photo book cover 1 offers packaging.
        l.accessoriesAvailable = accessories;
        if (accessories)
            l.productMode = l.coverIndex = "1";
        EXPECT_EQ(FOLBasketFile((m_app / "MyBasket.xml")).createBasketXml(l), FOLBasketFile::Result::Done);
        return album("Second");
    }

    Dialog& dialog()
    {
        m_dialog = std::make_unique<Dialog>(*m_controller, side.get());
        m_dialog->setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); });
        m_dialog->show();
        QApplication::processEvents();
        return *m_dialog;
    }
    FOLOrderDialog& order() { return *side->dialog(); }

    template <typename Condition>
    bool waitFor(Condition done, int ms = 20000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    void chooseMode(const QString& title)
    {
        for (QRadioButton* b : order().checkout()->cellArray)
            if (b->text() == title)
                b->setChecked(true);
    }
    bool checkOut()
    {
        order().basketView()->otlv7Ccheckout->click();
        return waitFor([this] { return !order().checkout()->isBusy(); });
    }
    QStringList column(int c) const
    {
        QStringList out;
        QTableWidget* t = side->dialog()->summaryView()->otlAddOrdertable;
        for (int r = 0; r < t->rowCount(); ++r)
            out << t->item(r, c)->text();
        return out;
    }
    static QString readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    LocalHttpServer server;
    std::unique_ptr<FOLOrderSide> side;
    std::unique_ptr<Dialog> m_dialog;
};

