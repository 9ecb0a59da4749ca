// The order side inside the real export and order dialog, on the demo album of a copy of
// the application folder with the demo lab's catalogue.
#include "support/OrderSideFixture.h"

#include "FOLAccessoryView.h"
#include "FOLMainWindows.h"
#include "FOLOrderSignIn.h"
#include "FOLPaymentView.h"
#include "FOLPendingOrders.h"
#include "FOLPendingOrdersView.h"
#include "FOLOrderUploadView.h"
#include "FOLuBitmapButton.h"
#include "support/FtpServer.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QProgressBar>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QTextBrowser>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <iterator>

namespace {

using OrderDialogTest = OrderSideFixture;

TEST_F(OrderDialogTest, OfflineDiscOrderGoesFromTheOrderButtonToTheDiscViewWithOrderXml)
{
    writeLab(deadAddress());
    // An album and a product named as customers name them.
    basketWithPricedAlbum(false, "Sommerferien am Rhein mit Oma und Opa 2026", "Hardcover Premium matt 30 x 30 cm");
    for (const auto& [entry, value] : {std::pair{"Name", "Anna Berg"}, {"Address", "Main St 1"}, {"City", "Bern"},
                                       {"Zip", "3000"}, {"Country", "Switzerland"}, {"Tel", "031 123"}})
        m_controller->writeProfileString("CustomerContact", entry, value);
    Dialog& d = dialog();

    // The album view offers the order button instead of the folder and disc buttons.
    ASSERT_TRUE(side->dialog());
    EXPECT_TRUE(d.otlSaveToFolder->isHidden());
    EXPECT_TRUE(d.m_pStartExportButton->isHidden());
    EXPECT_FALSE(order().otlOrderButton->isHidden());
    grab(d, "OrderDialog_view01");

    order().otlOrderButton->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    ASSERT_EQ(order().lines().size(), 2u);
    EXPECT_EQ(order().lines()[1].path, album("Demo"));  // the open album joins at the end
    // The demo lab's three modes; all three enabled, so the upload is chosen first.
    QStringList titles;
    for (QRadioButton* b : order().checkout()->cellArray)
        titles << b->text();
    EXPECT_EQ(titles, (QStringList{"CD/DVD", text("Internet"), text("IDS_STR_SAVE_TO")}));
    EXPECT_EQ(order().checkout()->selectedMode(), 1);
    grab(d, "OrderDialog_view07");
    // Each line's description reads whole in its basket row, a long name too.
    const auto readsWhole = [](const QWidget& w, const QRect& room, const QString& text) {
        const QRect needed = w.fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap, text);
        return needed.width() <= room.width() && needed.height() <= room.height();
    };
    for (size_t i = 0; i < order().lines().size(); ++i) {
        const QLabel* description = order().basketView()->rows()[i].description;
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->text(), order().lines()[i].description());
        EXPECT_EQ(description->toolTip(), description->text());
        EXPECT_TRUE(readsWhole(*description, description->contentsRect(), description->text()))
            << description->text().toStdString() << " in " << description->width();
    }

    // The lab cannot be reached; the disc's setting is "0": the catalogue's prices, no alert.
    chooseMode("CD/DVD");
    m_alerts.clear();
    ASSERT_TRUE(checkOut());
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    ASSERT_TRUE(d.isViewShown(Dialog::view02));
    EXPECT_EQ(order().m_mode, 0);
    EXPECT_FALSE(order().bNetConnection);
    EXPECT_EQ(order().arrAddUpdatePrice, (QStringList{"40.00", order().lines()[1].basePrice}));
    // 2 × 40.00 + 19 % tax.
    EXPECT_EQ(column(6).first(), "95.20");
    EXPECT_EQ(column(4).first(), "15.20(19%)");
    EXPECT_EQ(order().summary().lineAmounts.size(), 2);
    // No online payment: the contact kept here is billed, no ship-to, no coupon.
    FOLOrderSummaryView* summary = order().summaryView();
    EXPECT_TRUE(summary->otlBillBlock->text().contains("Anna Berg"));
    EXPECT_TRUE(summary->otlBillBlock->text().contains("Bern"));
    EXPECT_TRUE(summary->otlShipBlock->isHidden());
    EXPECT_TRUE(summary->otlEnterCoupenCodeValue->isHidden());
    EXPECT_FALSE(summary->otlTermView->toPlainText().isEmpty());
    grab(d, "OrderDialog_view02");
    // Each basket line reads whole in the summary at the dialog's size, a long name too.
    QTableWidget* table = summary->otlAddOrdertable;
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int r = 0; r < lineRows(); ++r) {
        const QModelIndex cell = table->model()->index(r, 1);
        const QString product = cell.data().toString();
        EXPECT_EQ(product, order().lines()[size_t(r)].description());
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), product);
        EXPECT_TRUE(readsWhole(*table, table->visualRect(cell).adjusted(margin, 0, -margin, 0), product))
            << product.toStdString() << " in " << table->columnWidth(1);
    }

    summary->otlIAgree->click();
    EXPECT_FALSE(summary->otlIAgree->isEnabled());  // read-only while the pages are saved
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view04); }));
    const QString orderFolder = app() + "/Order/" + d.m_strOrderFolderName;
    const QString xml = readAll(orderFolder + "/Order.xml");
    ASSERT_FALSE(xml.isEmpty());
    EXPECT_TRUE(xml.contains("<ocsid order_id = \"\" ></ocsid>"));
    EXPECT_TRUE(xml.contains("<name>Anna Berg</name>"));
    EXPECT_TRUE(xml.contains("<Billcity>Bern</Billcity>"));
    EXPECT_EQ(xml.count("<orderproduct "), 2);
    EXPECT_TRUE(xml.contains("Mac_14122026_100001/"));
    // A rendered page of each album lies in its folder.
    for (const QString& folder : QDir(orderFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        EXPECT_FALSE(QDir(orderFolder + "/" + folder).entryList({"*.qvz"}).isEmpty()) << folder.toStdString();
    // Agreeing again after the save does not save the pages a second time.
    EXPECT_TRUE(order().m_orderSaved);
    order().onIAgreeClick();
    EXPECT_TRUE(d.isViewShown(Dialog::view04));
    EXPECT_EQ(QDir(app() + "/Order").entryList({"Order_*"}, QDir::Dirs).size(), 1);
    // The declared order's id can be set in the description afterwards.
    order().sorder_id = "4711";
    ASSERT_TRUE(order().writeOrderId());
    const QString rewritten = readAll(orderFolder + "/Order.xml");
    EXPECT_TRUE(rewritten.contains("order_id=\"4711\"")) << rewritten.left(200).toStdString();
    EXPECT_TRUE(rewritten.contains("<name>Anna Berg</name>"));
    // Back in the basket the order may change: its pages will be saved again.
    order().onChangeOrderClick();
    EXPECT_TRUE(d.isViewShown(Dialog::view07));
    EXPECT_FALSE(order().m_orderSaved);
    EXPECT_TRUE(order().arrAddOrderPath.isEmpty());
    // Nothing needed the payment page: the web engine was never started.
    EXPECT_FALSE(order().paymentViewMade());
    EXPECT_TRUE(d.findChildren<QWebEngineView*>().isEmpty());
}

// The disc and the folder view each have a Back button: it shows the summary again with the
// basket kept and the export settings the customer's again, and a second check-out orders
// the same basket. From the disc view to a folder order, and from there back to a disc.
// Each new save of the order replaces the folder of the one before; the folder a pending
// order of an earlier dialog waits with stays.
TEST_F(OrderDialogTest, BackFromTheDiscAndTheFolderViewKeepsTheBasketForTheNextCheckOut)
{
    writeLab(deadAddress());
    writePending("4700", exportedOrder("Order_01122026_090000"));
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    const auto backOf = [&](Dialog::View view) -> QPushButton* {
        for (QPushButton* b : d.m_viewWidgets[size_t(view)]->findChildren<QPushButton*>())
            if (b->text() == text("IDS_DLG_ORDER_BACK"))
                return b;
        return nullptr;
    };
    QStringList ordered;  // the products of each order's "Order.xml"
    const struct {
        const char* mode;
        Dialog::View view;
    } roads[] = {{"CD/DVD", Dialog::view04}, {"IDS_STR_SAVE_TO", Dialog::view03}, {"CD/DVD", Dialog::view04}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.mode);
        ASSERT_TRUE(d.isViewShown(Dialog::view07));
        chooseMode(road.view == Dialog::view04 ? QString(road.mode) : text(road.mode));
        // The folder's setting asks whether to pay online now: "No", the lab is not there. A
        // question, in a box that carries the program's name.
        std::vector<FOLMac_Edtr_Alert::Shown> asked;
        FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
            asked.push_back(alert);
            return 1;
        });
        ASSERT_TRUE(checkOut());
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return 0;
        });
        ASSERT_EQ(asked.size(), road.view == Dialog::view03 ? 1u : 0u);
        for (const FOLMac_Edtr_Alert::Shown& a : asked) {
            EXPECT_EQ(a.informative, text("IDS_MSG_MAKE_PAYMENT"));
            EXPECT_EQ(a.title, text("OSDLX"));
            EXPECT_NE(a.style, FOLMac_Edtr_Alert::Style::Critical);
        }
        ASSERT_TRUE(d.isViewShown(Dialog::view02)) << m_alerts.join('|').toStdString();
        order().summaryView()->otlIAgree->click();
        finishExport();
        ASSERT_TRUE(waitFor([&] { return d.isViewShown(road.view); })) << m_alerts.join('|').toStdString();
        grab(d, road.view == Dialog::view04 ? "OrderDialog_view04_back" : "OrderDialog_view03_back");
        const QString xml = orderXml();
        static const QRegularExpression product("<orderproduct [^>]*Description=\"([^\"]*)\"");
        QStringList products;
        for (auto it = product.globalMatch(xml); it.hasNext();)
            products << it.next().captured(1);
        ordered << products.join('+');
        QPushButton* back = backOf(road.view);
        ASSERT_NE(back, nullptr) << "no Back button";
        EXPECT_EQ(back->toolTip(), text("IDS_DLG_ORDER_BACK"));
        back->click();
        ASSERT_TRUE(d.isViewShown(Dialog::view02));
        EXPECT_TRUE(order().summaryView()->otlIAgree->isEnabled());
        EXPECT_TRUE(order().summaryView()->otlChangeOrder->isEnabled());
        EXPECT_TRUE(d.m_pExportPathTextField->isEnabled());
        EXPECT_TRUE(QFile::exists(app() + "/MyBasket.xml"));
        EXPECT_EQ(order().lines().size(), 2u);
        order().summaryView()->otlChangeOrder->click();
    }
    ASSERT_EQ(ordered.size(), 3);
    EXPECT_EQ(ordered[0].count('+'), 1) << ordered[0].toStdString();
    EXPECT_EQ(ordered[1], ordered[0]);
    EXPECT_EQ(ordered[2], ordered[0]);
    EXPECT_EQ(QDir(app() + "/Order").entryList({"Order_*"}, QDir::Dirs),
              (QStringList{"Order_01122026_090000", d.m_strOrderFolderName}));
}

TEST_F(OrderDialogTest, BasketRowsFollowQuantityChangesAndDeletions)
{
    writeLab(deadAddress());
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    FOLBasketView* view = order().basketView();
    ASSERT_EQ(view->rows().size(), 2u);
    // Quantity 2 shows "(-)"; the open album at 1 does not.
    EXPECT_FALSE(view->rows()[0].minus->isHidden());
    EXPECT_TRUE(view->rows()[1].minus->isHidden());

    struct Step {
        const char* button;
        const char* quantity;
        const char* amount;
    };
    for (const Step& s : {Step{"+", "3", "120.00"}, Step{"-", "2", "80.00"}, Step{"-", "1", "40.00"},
                          Step{"-", "1", "40.00"}}) {
        QPushButton* b = s.button[0] == '+' ? view->rows()[0].plus : view->rows()[0].minus;
        b->click();
        EXPECT_EQ(view->rows()[0].quantity->text(), s.quantity) << s.button;
        EXPECT_EQ(view->rows()[0].amount->text(), s.amount) << s.button;
        EXPECT_EQ(order().lines()[0].quantity, s.quantity);  // the basket file holds it
    }
    EXPECT_TRUE(view->rows()[0].minus->isHidden());

    // Deleting asks first; "No" keeps the line.
    m_answers = {1};
    view->rows()[0].remove->click();
    EXPECT_EQ(view->rows().size(), 2u);
    m_answers = {0};
    view->rows()[0].remove->click();
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(order().lines()[0].path, album("Demo"));
    EXPECT_TRUE(view->otlv7Ccheckout->isEnabled());
    m_answers = {0};
    view->rows()[0].remove->click();
    EXPECT_TRUE(view->rows().empty());
    EXPECT_FALSE(view->otlv7Ccheckout->isEnabled());
}

// A basket file that can no longer be written (damaged under the dialog) is told at the
// button that wanted to change it.
TEST_F(OrderDialogTest, ABasketChangeThatCannotBeWrittenIsTold)
{
    writeLab(deadAddress());
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    FOLBasketView* view = order().basketView();
    ASSERT_EQ(view->rows().size(), 2u);
    QFile basket(app() + "/MyBasket.xml");
    ASSERT_TRUE(basket.open(QIODevice::WriteOnly | QIODevice::Truncate));
    basket.write("<MyBasket><Manager>");  // cut short
    basket.close();
    m_alerts.clear();
    view->rows()[0].plus->click();
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts.first().startsWith(text("IDS_BASKET_NOT_WRITTEN"))) << m_alerts.first().toStdString();
}

// A basket line of an album of the user's own size has no price to show and no copies to
// count.
TEST_F(OrderDialogTest, AUserDefinedBasketLineShowsNAAndNoQuantityButtons)
{
    writeLab(deadAddress());
    basketWithPricedAlbum();
    std::vector<FOLBasketLine> lines = *FOLBasketFile(m_app / "MyBasket.xml").readBasketXML();
    FOLBasketLine own = lines[0];
    own.entryName = "Mac_01122026_090001";
    own.path = album("Own");
    own.product = "UserDefined";
    own.productMode = "5";
    own.basePrice = own.amount = "0.00";
    ASSERT_EQ(FOLBasketFile(m_app / "MyBasket.xml").createBasketXml(own), FOLBasketFile::Result::Done);
    dialog();
    order().otlOrderButton->click();
    FOLBasketView* view = order().basketView();
    ASSERT_EQ(view->rows().size(), 3u);
    EXPECT_EQ(view->rows()[1].price->text(), "NA");
    EXPECT_EQ(view->rows()[1].amount->text(), "NA");
    EXPECT_TRUE(view->rows()[1].plus->isHidden());
    EXPECT_TRUE(view->rows()[1].minus->isHidden());
    EXPECT_EQ(view->rows()[0].price->text(), "40.00");
    EXPECT_FALSE(view->rows()[0].plus->isHidden());
}

TEST_F(OrderDialogTest, AccessoriesAreChosenOneACategoryAndKeptWithTheLineOnlyByOk)
{
    writeLab(deadAddress());
    basketWithPricedAlbum(true);
    Dialog& d = dialog();
    order().otlOrderButton->click();
    FOLBasketView* basket = order().basketView();
    ASSERT_TRUE(basket->rows()[0].accessories);
    EXPECT_EQ(basket->rows()[0].accessoryAmount->text(), "0.00");
    EXPECT_FALSE(basket->rows()[1].accessories);  // the open album's product offers none

    basket->rows()[0].accessories->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view11));
    FOLAccessoryView* view = order().accessoryView();
    ASSERT_EQ(view->categoryButtons.size(), 1u);
    EXPECT_EQ(view->categoryButtons[0]->text(), "Packaging");
    ASSERT_EQ(view->m_ctrl1->count(), 2);
    EXPECT_TRUE(view->choices().empty());  // nothing is free, so nothing is chosen yet
    // The demo lab shows each accessory by its picture.
    for (int i = 0; i < view->m_ctrl1->count(); ++i)
        EXPECT_FALSE(view->m_ctrl1->item(i)->icon().isNull()) << view->m_ctrl1->item(i)->text().toStdString();

    // The customer clicks an accessory's picture in the list.
    const auto pick = [view](int row) {
        QListWidget* list = view->m_ctrl1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    };
    // One a category: a sleeve for each of the 26 pages, then the box instead, the box
    // again (none), the sleeve again.
    struct Click {
        int row;
        const char* name;  // "" for no choice
        const char* qty;
        const char* amount;
    };
    for (const Click& c : {Click{1, "Packaging(Protective sleeve)", "26", "EUR65.00"},
                           Click{0, "Packaging(Gift box)", "1", "EUR6.90"}, Click{0, "", "", ""},
                           Click{1, "Packaging(Protective sleeve)", "26", "EUR65.00"}}) {
        pick(c.row);
        const std::vector<FOLBasketAccessory> chosen = view->choices();
        ASSERT_EQ(chosen.size(), std::string(c.name).empty() ? 0u : 1u) << c.row;
        if (!chosen.empty()) {
            EXPECT_EQ(chosen[0].name, c.name);
            EXPECT_EQ(chosen[0].qty, c.qty);
            EXPECT_EQ(chosen[0].amount, c.amount);
        }
        EXPECT_EQ(view->m_pAccessoriesTable->rowCount(), int(chosen.size()));
    }
    grab(d, "OrderDialog_view11");
    view->otlOk->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    ASSERT_EQ(order().lines()[0].accessories.size(), 1u);
    EXPECT_EQ(order().lines()[0].accessories[0].name, "Packaging(Protective sleeve)");
    // A sleeve for each page is charged as the accessory view showed it: 26 × 2.50.
    EXPECT_EQ(basket->rows()[0].accessoryAmount->text(), "65.00");

    // Cancel leaves the stored choice as it was.
    basket->rows()[0].accessories->click();
    EXPECT_EQ(view->choices().size(), 1u);  // the stored one
    pick(0);
    view->otlCancel->click();
    ASSERT_EQ(order().lines()[0].accessories.size(), 1u);
    EXPECT_EQ(order().lines()[0].accessories[0].name, "Packaging(Protective sleeve)");

    // The summary charges the album with its sleeves at that amount.
    chooseMode("CD/DVD");
    ASSERT_TRUE(checkOut());
    ASSERT_TRUE(d.isViewShown(Dialog::view02));
    EXPECT_EQ(column(2).first(), "105.00");
    EXPECT_EQ(column(6).first(), "249.90");  // 2 × 105.00 + 19 %
}

TEST_F(OrderDialogTest, ClosingDropsTheBasketUnlessAnotherAlbumIsToBeAdded)
{
    writeLab(deadAddress());
    const QString basket = app() + "/MyBasket.xml";
    for (bool addAnother : {true, false}) {
        Dialog& d = dialog();
        order().otlOrderButton->click();
        ASSERT_TRUE(QFileInfo::exists(basket));
        if (addAnother)
            order().basketView()->otlAddProduct->click();
        else
            d.close();
        EXPECT_FALSE(d.isVisible());
        m_dialog.reset();
        EXPECT_EQ(QFileInfo::exists(basket), addAnother) << addAnother;
        EXPECT_EQ(m_controller->blisAddmorePdt, addAnother);
        m_controller->blisAddmorePdt = false;
    }
}

TEST_F(OrderDialogTest, TheBillToSheetOfALabWithoutPaymentKeepsTheContactHere)
{
    writeLab(deadAddress());
    Dialog& d = dialog();
    order().otlOrderButton->click();
    chooseMode("CD/DVD");
    ASSERT_TRUE(checkOut());
    ASSERT_TRUE(d.isViewShown(Dialog::view02));
    int sheets = 0;
    order().runSheet = [&](QDialog& sheet) {
        ++sheets;
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        EXPECT_TRUE(s);
        if (!s)
            return false;
        // The lab's countries are offered, its own first when no country is known.
        EXPECT_GE(s->otlEditCountry->findText("Switzerland"), 0);
        EXPECT_EQ(s->otlEditCountry->currentText(), "Germany");
        s->show();
        DemoAlbumFixture::grab(*s, "OrderDialog_billToSheet");
        s->otlEditName->setText("Carla Rossi");
        s->otlEditCity->setText("Lugano");
        s->otlEditCountry->setCurrentIndex(s->otlEditCountry->findText("Switzerland"));
        return true;
    };
    order().summaryView()->otlEditBill->click();
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(m_controller->getProfileString("CustomerContact", "Name", ""), "Carla Rossi");
    EXPECT_EQ(m_controller->getProfileString("CustomerContact", "City", ""), "Lugano");
    EXPECT_EQ(m_controller->getProfileString("CustomerContact", "Country", ""), "Switzerland");
    EXPECT_TRUE(order().summaryView()->otlBillBlock->text().contains("Carla Rossi"));
    EXPECT_EQ(order().m_bill.isoCode, "CH");
    EXPECT_TRUE(server.received().empty());
}

// A pending order saved into a folder from the pending orders leaves the list; its folder
// is not exported again.
TEST_F(OrderDialogTest, APendingOrderSavedIntoAFolderLeavesThePendingOrders)
{
    writeLab(server.base() + "/svc/");
    const QString folder = app() + "/Order/Order_01122026_090000";
    ASSERT_TRUE(QDir().mkpath(folder));
    FOLPendingOrders file(m_app / "PendingOrder.xml");
    for (const char* id : {"4711", "4712"})
        ASSERT_TRUE(file.createxmlPendingOrder({id, folder, "S1", true, "Second", "Photo Books", "Linen", "Linen 20 x 20",
                                                "80.00", "01/12/2026 09:00:00"}));
    side->setPendingOrderMode(true);
    Dialog& d = dialog();
    ASSERT_TRUE(d.isViewShown(Dialog::view05));
    server.queue("/svc/", QByteArray("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl></content></r>"));
    server.queue("/svc/", QByteArray("<r><s><c>0</c></s><content><partner>false</partner></content></r>"));
    server.queue("/svc/", QByteArray("<r><s><c>0</c></s><content><email>anna@example.com</email></content></r>"));
    order().signIn()->otlSignInUserName->setText("anna@example.com");
    order().signIn()->otlSignInPassword->setText("secret1");
    order().signIn()->otlSignIn->click();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view12); })) << m_alerts.join('|').toStdString();

    FOLPendingOrdersView* pending = order().pendingOrdersView();
    ASSERT_EQ(pending->m_pPendingOrderTable->rowCount(), 2);
    pending->m_pPendingOrderTable->selectRow(1);
    for (QRadioButton* b : pending->cellArray)
        b->setChecked(b->text() == text("IDS_STR_SAVE_TO"));
    pending->otlUpload->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view03));
    EXPECT_EQ(d.m_strOrderFolderName, "Order_01122026_090000");
    d.otlExportButton->click();
    const std::vector<FOLPendingOrder> left = file.readPendingOrder();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, "4711");
    EXPECT_TRUE(QDir(folder).exists());
}

// Delete in the pending orders asks first, naming the order and whether it was paid: "No"
// keeps "PendingOrder.xml" byte for byte and the row; "Yes" removes the order and ends the
// session the lab kept for it. Its folder stays.
TEST_F(OrderDialogTest, DeletingAPendingOrderAsksFirstAndEndsItsSession)
{
    writeLab(server.base() + "/svc/");
    const QString folder = exportedOrder("Order_01122026_090000");
    struct Entry {
        const char* id;
        bool payment;                 // nothing left to pay
        std::optional<bool> charged;  // paid online
        const char* asked;
    };
    const Entry entries[] = {{"4711", true, true, "IDS_MSG_DELETE_PENDING_PAID"},
                             {"4712", true, false, "IDS_MSG_DELETE_PENDING_NOTHING_DUE"},
                             {"4713", true, std::nullopt, "IDS_MSG_DELETE_PENDING_NOTHING_DUE"},
                             {"4714", false, false, "IDS_MSG_DELETE_PENDING_UNPAID"}};
    for (const Entry& e : entries) {
        FOLPendingOrder entry{e.id, folder, QString("P") + e.id, e.payment, "Second", "Photo Books", "Linen",
                              "Linen 20 x 20", "80.00", "01/12/2026 09:00:00"};
        entry.charged = e.charged;
        ASSERT_TRUE(FOLPendingOrders(m_app / "PendingOrder.xml").createxmlPendingOrder(entry));
    }
    const QString file = app() + "/PendingOrder.xml";
    const auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    Dialog& d = pendingOrdersDialog();
    FOLPendingOrdersView* pending = order().pendingOrdersView();
    QTableWidget* table = pending->m_pPendingOrderTable;
    ASSERT_EQ(table->rowCount(), 4);
    const auto ends = [this](const QString& session) {
        return bodies().filter("endsession_request").filter("<ocsid>" + session + "</ocsid>").size();
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.id);
        const QString asked = FOLMac_Edtr_Alert::text(QLatin1String(e.asked), e.id, "01/12/2026 09:00:00");
        const QByteArray before = bytes();
        const int rows = table->rowCount();
        table->selectRow(0);
        ASSERT_EQ(table->item(0, 1)->text(), e.id);
        m_alerts.clear();
        m_answers = {1};
        pending->otldeletButn->click();
        EXPECT_EQ(m_alerts, QStringList{asked});
        waitFor([] { return false; }, 300);
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(table->rowCount(), rows);
        EXPECT_EQ(ends(QString("P") + e.id), 0);

        m_alerts.clear();
        m_answers = {0};
        reply("<r><s><c>0</c></s></r>");
        pending->otldeletButn->click();
        EXPECT_EQ(m_alerts, QStringList{asked});
        EXPECT_TRUE(waitFor([&] { return ends(QString("P") + e.id) == 1 && !side->isBusy(); }));
        EXPECT_FALSE(pendingHolds(e.id));
        EXPECT_EQ(table->rowCount(), rows - 1);
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(d.isViewShown(Dialog::view12));
}

// The toolbar's pending-order command opens the dialog for the pending orders; the next
// dialog is an order dialog again. Once open, it is what the export command brings forward.
TEST_F(OrderDialogTest, ThePendingOrderCommandOpensTheDialogInPendingOrderMode)
{
    FOLMainWindows windows(*m_controller);
    FOLOrderSide::install(windows);
    auto* installed = dynamic_cast<FOLOrderSide*>(windows.roles().orderSide());
    ASSERT_TRUE(installed);
    QList<std::pair<bool, bool>> opened;  // pending-order mode, with a page
    m_controller->setExportDialogOpener(
        [&](FOLDocument* page) { opened.push_back({installed->isPendingOrder(), page != nullptr}); });
    ASSERT_TRUE(windows.menus().performCommand("onPendingOrders:"));
    EXPECT_EQ(opened, (QList<std::pair<bool, bool>>{{true, true}}));
    EXPECT_FALSE(installed->isPendingOrder());

    // With no album open the pending orders are still offered; the export command is not.
    m_controller->closeAlbum();
    ASSERT_FALSE(m_controller->albumData());
    ASSERT_TRUE(windows.menus().performCommand("onPendingOrders:"));
    m_controller->openExportDialog();
    EXPECT_EQ(opened, (QList<std::pair<bool, bool>>{{true, true}, {true, false}}));
    EXPECT_FALSE(installed->isPendingOrder());
    // The pending orders' dialog, open without an album, is found by the export command too:
    // it comes forward, and no second one opens.
    int broughtForward = 0;
    m_controller->setExportDialogToFront([&] {
        ++broughtForward;
        return true;
    });
    ASSERT_TRUE(windows.menus().performCommand("onExportClick:"));
    EXPECT_EQ(broughtForward, 1) << "the open dialog was not brought forward";
    EXPECT_EQ(opened.size(), 2);
    m_controller->setExportDialogToFront({});
    m_controller->setExportDialogOpener(std::function<void(FOLDocument*)>());
}

// Every exchange with the lab keeps the window open until it is answered: neither its
// close button nor Escape closes it meanwhile, and the Close button is greyed out.
TEST_F(OrderDialogTest, TheWindowStaysOpenWhileTheLabIsAskedAndClosesAfterwards)
{
    writeLab(server.base() + "/svc/");
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    chooseMode(text("Internet"));
    const auto held = [](const QByteArray& body) {
        LocalHttpServer::Resource r{body};
        r.holdAfter = 0;
        return r;
    };
    struct Step {
        const char* name;
        std::function<void()> start;
        Dialog::View next;
    };
    const Step steps[] = {
        {"check-out",
         [&] {
             // The connectivity check waits; the session follows it.
             server.queue("/svc/", held("<html>lab</html>"));
             reply("<r><s><c>0</c></s><content><ocsid>S1</ocsid><valid_until>soon</valid_until><Dtdurl>D/</Dtdurl>"
                   "<upload_type>F</upload_type><online_payment>Y</online_payment></content></r>");
             order().basketView()->otlv7Ccheckout->click();
         },
         Dialog::view05},
        {"sign-in",
         [&] {
             server.queue("/svc/", held("<r><s><c>0</c></s><content><partner>false</partner></content></r>"));
             reply("<r><s><c>0</c></s><content><email>anna@example.com</email></content></r>");
             reply("<r><s><c>0</c></s><content></content></r>");
             order().signIn()->otlSignInUserName->setText("anna@example.com");
             order().signIn()->otlSignInPassword->setText("secret1");
             order().signIn()->otlSignIn->click();
         },
         Dialog::view02},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const size_t before = server.received().size();
        step.start();
        ASSERT_TRUE(waitFor([&] { return server.received().size() > before; }));
        EXPECT_TRUE(side->isBusy());
        EXPECT_FALSE(d.m_pCancelButton->isEnabled());
        EXPECT_FALSE(d.close());
        QTest::keyClick(&d, Qt::Key_Escape);
        d.m_pCancelButton->click();
        EXPECT_TRUE(d.isVisible());
        server.release("/svc/");
        ASSERT_TRUE(waitFor([&] { return d.isViewShown(step.next) && !side->isBusy(); }))
            << m_alerts.join('|').toStdString();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.m_pCancelButton->isEnabled());
    }
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    EXPECT_TRUE(d.close());
    EXPECT_FALSE(d.isVisible());
}

// An exchange that fails or gets no answer gives the Close button back as an answer does.
TEST_F(OrderDialogTest, TheCloseButtonComesBackWhenTheLabRefusesOrDoesNotAnswer)
{
    writeLab(server.base() + "/svc/");
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    chooseMode(text("Internet"));
    struct Case {
        const char* name;
        LocalHttpServer::Resource check;  // the connectivity check's answer
        const char* session;              // the session's reply, when it is asked
        QString alert;
    };
    LocalHttpServer::Resource held{"<html>lab</html>"};
    held.holdAfter = 0;
    LocalHttpServer::Resource silent{"<html>lab</html>"};
    silent.delayMs = 60000;
    const Case cases[] = {
        {"refused", held, "<r><s><c>9</c><errortext>Lab offline for maintenance</errortext></s></r>",
         "Lab offline for maintenance"},
        {"no answer", silent, nullptr, text("IDS_MSG_NETWORK")},
    };
    // The connectivity check gives up on a silent lab soon.
    order().service().setTimeoutLimitMs(1500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_alerts.clear();
        server.queue("/svc/", c.check);
        if (c.session)
            reply(c.session);
        const size_t before = server.received().size();
        order().basketView()->otlv7Ccheckout->click();
        ASSERT_TRUE(waitFor([&] { return server.received().size() > before; }));
        ASSERT_TRUE(side->isBusy());
        EXPECT_FALSE(d.m_pCancelButton->isEnabled());
        if (c.session) {
            grab(d, "OrderDialog_view07_asking");
            server.release("/svc/");
        }
        ASSERT_TRUE(waitFor([&] { return !side->isBusy(); })) << m_alerts.join('|').toStdString();
        EXPECT_TRUE(d.m_pCancelButton->isEnabled());
        EXPECT_TRUE(d.isViewShown(Dialog::view07));
        EXPECT_EQ(m_alerts, QStringList{c.alert});
    }
    d.m_pCancelButton->click();
    EXPECT_FALSE(d.isVisible());
}

// The declaration may keep the customer waiting up to two of its time-outs: meanwhile the
// summary stays in view, greyed out under a notice to wait, and the window stays open.
TEST_F(OrderDialogTest, TheDeclarationsWaitShowsTheSummaryWithAWaitNotice)
{
    Dialog& d = checkedOutOnline("N");
    signInAnna(priceReply());
    FOLOrderSummaryView* summary = order().summaryView();
    EXPECT_FALSE(summary->isWaiting());
    EXPECT_TRUE(summary->otlWaitLabel->isHidden());
    // A bill-to of every line the block shows: name, street, city and state, zip and
    // country, mobile, phone.
    order().runSheet = [](QDialog& sheet) {
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        if (!s)
            return false;
        s->otlEditState->setText("BE");
        s->otlEditZip->setText("3011");
        s->otlEditPhone->setText("031 123 45 67");
        s->otlEditMobile->setText("079 123 45 67");
        return true;
    };
    reply("<r><s><c>0</c></s></r>");
    summary->otlEditBill->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    order().runSheet = {};
    ASSERT_EQ(summary->otlBillBlock->text().count('\n'), 5) << summary->otlBillBlock->text().toStdString();
    // Each address block shows all its lines above the order table.
    const auto addressesWhole = [summary](const char* when) {
        SCOPED_TRACE(when);
        const int tableTop = summary->otlAddOrdertable->mapTo(summary, QPoint(0, 0)).y();
        for (QLabel* block : {summary->otlBillBlock, summary->otlShipBlock}) {
            ASSERT_TRUE(block->isVisible());
            EXPECT_GE(block->height(), block->sizeHint().height()) << block->text().toStdString();
            EXPECT_LE(block->mapTo(summary, QPoint(0, block->height())).y(), tableTop) << block->text().toStdString();
        }
    };
    addressesWhole("before I agree");
    grab(d, "OrderDialog_view02_before_declaring");
    LocalHttpServer::Resource declaration{declarationReply(false)};
    declaration.holdAfter = 0;
    server.queue("/svc/", declaration);
    reply("<r><s><c>9</c><errortext>Later</errortext></s></r>");
    const size_t before = server.received().size();
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return server.received().size() > before; }));
    ASSERT_TRUE(side->isBusy());
    EXPECT_TRUE(d.isViewShown(Dialog::view02));
    EXPECT_TRUE(summary->otlWaitLabel->isVisible());
    EXPECT_EQ(summary->otlWaitLabel->text(), text("IDS_STR_ORDER_WAIT"));
    EXPECT_FALSE(summary->otlAddOrdertable->isEnabled());
    EXPECT_FALSE(d.close());
    addressesWhole("while the lab is asked");
    grab(d, "OrderDialog_view02_declaring");
    // Made lower than the summary, the dialog scrolls it rather than squeezing it.
    const QSize size = d.size();
    d.resize(900, 500);
    waitFor([] { return false; }, 200);
    addressesWhole("in a low dialog");
    grab(d, "OrderDialog_view02_declaring_low");
    d.resize(size);
    server.release("/svc/");
    ASSERT_TRUE(waitFor([&] { return !bodies().filter("uploadctrl_request").isEmpty() && !side->isBusy(); }))
        << m_alerts.join('|').toStdString();
    EXPECT_FALSE(summary->isWaiting());
    EXPECT_TRUE(summary->otlAddOrdertable->isEnabled());
    // The controls the customer's agreement turned off stay off.
    EXPECT_FALSE(summary->otlIAgree->isEnabled());
}

// With no album open, the save panel of a pending order's disc image suggests the album the
// order was made from, or the order's folder when the pending orders name none that can be a
// file name.
TEST_F(OrderDialogTest, APendingOrdersDiscImageIsNamedAfterItsAlbumWithoutAnOpenAlbum)
{
    writeLab(server.base() + "/svc/");
    struct Entry {
        const char* id;
        const char* folder;
        const char* album;
        const char* suggested;
    };
    const Entry entries[] = {
        {"4711", "Order_01122026_090000", "Second", "Second"},
        {"4712", "Order_02122026_090000", "", "Order_02122026_090000"},
        {"4713", "Order_03122026_090000", "../Elsewhere", "Order_03122026_090000"},
    };
    FOLPendingOrders file(m_app / "PendingOrder.xml");
    for (const Entry& e : entries)
        ASSERT_TRUE(file.createxmlPendingOrder({e.id, exportedOrder(e.folder), "S1", true, e.album, "Photo Books", "Linen",
                                                "Linen 20 x 20", "80.00", "01/12/2026 09:00:00"}));
    m_controller->closeAlbum();
    ASSERT_FALSE(m_controller->albumData());

    Dialog& d = pendingOrdersDialog();
    QStringList asked;
    // Cancelled: nothing is made, and the order waits for another try.
    d.setSavePanel([&](const QString&, const QString& name) {
        asked << name;
        return QString();
    });
    for (int row = 0; row < int(std::size(entries)); ++row) {
        sendPending(row, "CD/DVD");
        ASSERT_TRUE(d.isViewShown(Dialog::view04));
        const auto e = std::find_if(std::begin(entries), std::end(entries),
                                    [&](const Entry& x) { return d.m_strOrderFolderName == x.folder; });
        ASSERT_NE(e, std::end(entries)) << d.m_strOrderFolderName.toStdString();
        d.m_pDeviceName->setCurrentIndex(0);
        asked.clear();
        d.m_pBurnbtn->click();
        EXPECT_EQ(asked, QStringList{e->suggested}) << e->id;
        EXPECT_TRUE(d.isVisible());
    }
    EXPECT_EQ(pendingOrders().size(), std::size(entries));
    EXPECT_FALSE(QFileInfo::exists(app() + "/Export")) << "no image was made";
}

// During the transfer the window's close button and Escape tell the user that the upload
// goes on, and the window stays (its Close button is greyed out); once the order is
// complete it closes.
TEST_F(OrderDialogTest, ClosingDuringTheTransferIsRefusedWithTheUploadNotice)
{
    writeLab(server.base() + "/svc/");
    const QString folder = exportedOrder("Order_01122026_090000", 3000000);
    writePending("4711", folder);
    QTemporaryDir lab;
    FtpServer ftp(lab.path());
    ASSERT_NE(ftp.port(), 0);
    Dialog& d = pendingOrdersDialog();
    // Upload control, the connectivity check, "F", "T", end of session.
    reply(uploadControl(ftp.port()));
    reply("<html>lab</html>");
    for (int i = 0; i < 3; ++i)
        reply("<r><s><c>0</c></s></r>");
    m_alerts.clear();
    sendPending(0, text("Internet"));
    FOLOrderUploadView* upload = order().uploadView();
    ASSERT_TRUE(upload);
    bool tried = false, stayed = false, closeOff = false;
    // Once part of the first file went up.
    QObject::connect(upload->otlFileTrsfrInficatorr, &QProgressBar::valueChanged, [&](int value) {
        if (tried || value <= 0 || !upload->isUploading())
            return;
        tried = true;
        closeOff = !d.m_pCancelButton->isEnabled();
        d.close();
        QTest::keyClick(&d, Qt::Key_Escape);
        stayed = d.isVisible();
        grab(d, "OrderDialog_view10_midway");
    });
    ASSERT_TRUE(waitFor([&] { return upload->otlUploadOk->isVisibleTo(upload); }, 60000))
        << m_alerts.join('|').toStdString();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(closeOff) << "the Close button is greyed out during the transfer";
    EXPECT_TRUE(d.m_pCancelButton->isEnabled());
    const QString notice = text("IDS_MSG_UPLOADCANCEL");
    EXPECT_EQ(m_alerts, (QStringList{notice, notice}));
    EXPECT_EQ(contents(lab.path() + "/Order_01122026_090000"), contents(folder));
    EXPECT_FALSE(pendingHolds("4711"));
    upload->otlUploadOk->click();
    EXPECT_TRUE(waitFor([&] { return !d.isVisible(); }));
}

// With no album open, a pending order goes onto a disc image from the folder it was
// exported to; nothing is exported, and it leaves the pending orders.
TEST_F(OrderDialogTest, APendingOrderBecomesADiscImageWithoutAnAlbumAndLeavesThePendingOrders)
{
    if (FOLDiscTool().programPath().isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    writeLab(server.base() + "/svc/");
    const QString first = exportedOrder("Order_01122026_090000");
    const QString second = exportedOrder("Order_02122026_090000", 6000);
    writePending("4711", first);
    writePending("4712", second);
    const QStringList folders = QDir(app() + "/Order").entryList({"Order_*"}, QDir::Dirs);
    const std::map<QString, QByteArray> saved = contents(second);
    m_controller->closeAlbum();
    ASSERT_FALSE(m_controller->albumData());

    Dialog& d = pendingOrdersDialog();
    const QString iso = m_dir.path() + "/Images/Pending.iso";
    d.setSavePanel([iso](const QString&, const QString&) { return iso; });
    sendPending(1, "CD/DVD");
    ASSERT_TRUE(d.isViewShown(Dialog::view04));
    EXPECT_EQ(d.m_strOrderFolderName, "Order_02122026_090000");
    grab(d, "OrderDialog_view04_pending");
    ASSERT_EQ(d.m_pDeviceName->itemText(0), text("Build ISO Image"));
    d.m_pDeviceName->setCurrentIndex(0);
    m_alerts.clear();
    d.m_pBurnbtn->click();
    EXPECT_EQ(m_alerts, QStringList{text("MSG_ORDER_COMPLETED")});
    EXPECT_FALSE(d.isVisible());

    // The image holds the saved folder as it was.
    QStringList names;
    for (const QString& line : FOLDiscTool().run({"-indev", iso, "-ls", "/"}).output.split('\n'))
        if (line.startsWith('\'') && line.endsWith('\''))
            names << line.mid(1, line.size() - 2);
    EXPECT_EQ(names, (QStringList{"Mac_01122026_090000", "Order.xml"}));
    const std::vector<FOLPendingOrder> left = pendingOrders();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, "4711");
    EXPECT_EQ(QDir(app() + "/Order").entryList({"Order_*"}, QDir::Dirs), folders) << "nothing exported";
    EXPECT_EQ(contents(second), saved);
    EXPECT_FALSE(m_controller->isOrderExportRunning());
}

// The lab did not confirm the finish of an order that arrived and was renamed: sent again
// from the pending orders, only the finish goes, nothing is uploaded a second time.
TEST_F(OrderDialogTest, AnArrivedOrderWhoseFinishFailedIsOnlyFinishedWhenSentAgain)
{
    writeLab(server.base() + "/svc/");
    const QString folder = exportedOrder("Order_01122026_090000");
    writePending("4711", folder);
    QTemporaryDir lab;
    FtpServer ftp(lab.path());
    ASSERT_NE(ftp.port(), 0);
    const QString arrived = lab.path() + "/Order_01122026_090000";
    {
        Dialog& d = pendingOrdersDialog();
        reply(uploadControl(ftp.port()));
        reply("<html>lab</html>");
        reply("<r><s><c>0</c></s></r>");
        reply("<r><s><c>5</c><errortext>Try again later</errortext></s></r>");
        m_alerts.clear();
        sendPending(0, text("Internet"));
        FOLOrderUploadView* upload = order().uploadView();
        ASSERT_TRUE(waitFor([&] { return upload->otlUploadRetry->isVisibleTo(upload); }, 60000))
            << m_alerts.join('|').toStdString();
        EXPECT_EQ(m_alerts, QStringList{"Try again later"});
        EXPECT_EQ(contents(arrived), contents(folder));
        const std::vector<FOLPendingOrder> pending = pendingOrders();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_TRUE(pending[0].uploaded);
        upload->otlv10CUploadCancel->click();
        EXPECT_TRUE(waitFor([&] { return !d.isVisible(); }));
        m_dialog.reset();
    }

    const qsizetype commands = ftp.commands().size();
    Dialog& d = pendingOrdersDialog();
    const qsizetype requests = bodies().size();
    for (int i = 0; i < 3; ++i)
        reply("<r><s><c>0</c></s></r>");
    m_alerts.clear();
    sendPending(0, text("Internet"));
    FOLOrderUploadView* upload = order().uploadView();
    ASSERT_TRUE(waitFor([&] { return upload->otlUploadOk->isVisibleTo(upload); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    const QStringList again = bodies().mid(requests);
    EXPECT_TRUE(again.filter("uploadctrl_request").isEmpty());
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T", "F", "T"}));
    EXPECT_TRUE(again.filter("orderfinish_request_1point6").first().contains("<ocsid>S1</ocsid>"));
    EXPECT_EQ(ftp.commands().size(), commands) << "the server is not contacted again";
    EXPECT_EQ(contents(arrived), contents(folder));
    EXPECT_EQ(QDir(lab.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Order_01122026_090000"});
    EXPECT_FALSE(QFile::exists(app() + "/PendingOrder.xml"));
    upload->otlUploadOk->click();
    EXPECT_TRUE(waitFor([&] { return !d.isVisible(); }));
}

// A lab that takes no payment online still charges the shipping it named: the summary's
// total, the declaration's and "Order.xml"'s all hold it. Without coupons at the lab no
// coupon is offered.
TEST_F(OrderDialogTest, ALabWithoutOnlinePaymentChargesItsShippingInTheSummaryAndBothDocuments)
{
    checkedOutOnline("N", "N");
    signInAnna(priceReply("5"));
    FOLOrderSummaryView* summary = order().summaryView();
    EXPECT_TRUE(summary->otlEnterCoupenCodeValue->isHidden());
    EXPECT_TRUE(summary->otlGetDiscount->isHidden());
    const QStringList amounts = column(6);
    FOLDecimal lines;
    for (int i = 0; i < lineRows(); ++i)
        lines = lines + FOLDecimal::fromText(amounts[i]);
    EXPECT_EQ(column(5)[amounts.size() - 2], text("IDS_STR_SHIPPING_AMOUNT"));
    EXPECT_EQ(amounts[amounts.size() - 2], "5.00");
    const QString total = amounts.last();
    EXPECT_EQ(total, FOLMoneyText(lines + FOLDecimal::fromText("5.00")));
    EXPECT_EQ(summary->otlShipTextValue->text(), "5.00");

    ASSERT_NO_FATAL_FAILURE(agreeAndLeaveTheUploadForLater());
    EXPECT_FALSE(order().paymentViewMade());
    for (const QString& document : {declarationSent(), orderXml()}) {
        EXPECT_EQ(attributeOf(document, "order", "Shippingamount"), "5.00");
        EXPECT_EQ(attributeOf(document, "order", "SubTotal"), FOLMoneyText(lines));
        EXPECT_EQ(attributeOf(document, "order", "Total"), total);
    }
}

// Whether to pay online now is asked at the check-out of a mode that leaves it to the
// customer, and there only: a folder delivery asks, and where the lab cannot be reached its
// "Yes" meets the network alert while "No" goes on at the catalogue's prices; an upload
// that cannot reach the lab only tells so.
TEST_F(OrderDialogTest, PayingOnlineNowIsAskedOnlyAtTheCheckOutOfAModeThatLeavesItToTheCustomer)
{
    const QString catalogue = app() + "/Config/software_config.xml";
    QString config = readAll(catalogue);
    ASSERT_TRUE(config.contains("<C9003>2</C9003>"));
    config.replace("<B9002>1</B9002>", "<B9002>2</B9002>");
    QFile file(catalogue);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(config.toUtf8());
    file.close();
    writeLab(deadAddress());
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));

    struct Step {
        const char* mode;
        int answer;
        QStringList alerts;
        Dialog::View shown;
    };
    const Step steps[] = {
        {"IDS_STR_SAVE_TO", 0, {text("IDS_MSG_MAKE_PAYMENT"), text("IDS_MSG_NETWORK")}, Dialog::view07},
        {"Internet", 0, {text("IDS_MSG_NETWORK")}, Dialog::view07},
        {"IDS_STR_SAVE_TO", 1, {text("IDS_MSG_MAKE_PAYMENT")}, Dialog::view02},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.mode) + " " + std::to_string(s.answer));
        chooseMode(text(s.mode));
        m_alerts.clear();
        m_alertStyles.clear();
        m_answers = {s.answer, 0};
        ASSERT_TRUE(checkOut());
        EXPECT_EQ(m_alerts, s.alerts);
        // A question, asked with the question's icon.
        if (m_alerts.value(0) == text("IDS_MSG_MAKE_PAYMENT"))
            EXPECT_EQ(m_alertStyles.value(0), FOLMac_Edtr_Alert::Style::Question);
        EXPECT_TRUE(d.isViewShown(s.shown));
    }
    EXPECT_FALSE(order().bPayValue);
    EXPECT_EQ(order().m_mode, 2);
    // Agreeing goes to the folder view: nothing more is asked.
    m_alerts.clear();
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view03); }));
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
}

// A price update the lab refuses asks whether to go on at the known prices: "NO" stays with
// the basket, "YES" shows the summary at the catalogue's prices.
TEST_F(OrderDialogTest, ARefusedPriceUpdateAsksWhetherToGoOnAtTheKnownPrices)
{
    writeLab(server.base() + "/svc/");
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    chooseMode("CD/DVD");
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        reply("<html>lab</html>");
        reply("<r><s><c>0</c></s><content><ocsid>S1</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
              "</content></r>");
        reply("<r><s><c>5</c><errortext>No prices today</errortext></s></r>");
        reply("<r><s><c>0</c></s></r>");
        m_alerts.clear();
        m_answers = {answer};
        ASSERT_TRUE(checkOut());
        ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
        EXPECT_EQ(m_alerts, QStringList{text("IDS_PRICEUPDATE_ERROR_MSG")});
        EXPECT_TRUE(d.isViewShown(answer == 0 ? Dialog::view02 : Dialog::view07));
    }
    EXPECT_EQ(order().arrAddUpdatePrice.value(0), "40.00");
    EXPECT_EQ(column(2).first(), "40.00");
    EXPECT_EQ(bodies().filter("endsession_request").size(), 2);
}

// Signed up just now: the order is billed to and sent to the address of the form.
TEST_F(OrderDialogTest, ASignUpThenAnOrderCarriesTheFormsAddresses)
{
    checkedOutOnline("N");
    signUpCarla("S2", "N");
    const QString shipTo = order().summaryView()->otlShipBlock->text();
    EXPECT_TRUE(shipTo.contains("Via Roma 5")) << shipTo.toStdString();
    EXPECT_TRUE(shipTo.contains("Lugano")) << shipTo.toStdString();
    for (const FOLBasketLine& line : order().lines()) {
        EXPECT_EQ(line.ship.add1, "Via Roma 5");
        EXPECT_EQ(line.bill.city, "Lugano");
    }

    ASSERT_NO_FATAL_FAILURE(agreeAndLeaveTheUploadForLater());
    const QString xml = orderXml();
    for (const char* part : {"<name>Carla Rossi</name>", "<Billadd1>Via Roma 5</Billadd1>", "<Billcity>Lugano</Billcity>",
                             "<Billzipcode>6900</Billzipcode>", "<email>carla@example.com</email>"})
        EXPECT_TRUE(xml.contains(part)) << part;
}

// An accepted coupon stays in the summary when the ship-to sheet fills it again; a refused
// one is emptied and never sent with the order.
// A folder order whose coupon leaves nothing to pay goes to its folder view without the lab
// hearing of it again, and the session it was priced and discounted in ends.
TEST_F(OrderDialogTest, AFolderOrderWithNothingToPayEndsItsSession)
{
    Dialog& d = signedInFolderOrder();
    FOLOrderSummaryView* summary = order().summaryView();
    summary->otlEnterCoupenCodeValue->setText("GIFT");
    QByteArray gift = "<r><s><c>0</c></s><discount_type>Percentage</discount_type><content>";
    for (int line = 0; line < lineRows(); ++line)
        gift += "<orderproduct><product_id>1</product_id><discount>100</discount></orderproduct>";
    reply(gift + "</content></r>");
    summary->otlGetDiscount->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    ASSERT_EQ(FOLMoneyText(order().summary().netAmount), "0.00");
    reply("<r><s><c>0</c></s></r>");
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view03) && !side->isBusy(); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_TRUE(waitFor([&] { return !bodies().filter("endsession_request").filter("<ocsid>S1</ocsid>").isEmpty(); }));
    EXPECT_TRUE(bodies().filter("orderdeclaration_request").isEmpty());
}

TEST_F(OrderDialogTest, CouponsHoldAcrossRefillsAndARefusedCodeIsNotSent)
{
    checkedOutOnline("N");
    signInAnna(priceReply());
    FOLOrderSummaryView* summary = order().summaryView();
    ASSERT_FALSE(summary->otlEnterCoupenCodeValue->isHidden());
    const QByteArray accepted =
        "<r><s><c>0</c></s><discount_type>Percentage</discount_type><content>"
        "<orderproduct><product_id>1</product_id><product_type_id>2</product_type_id><pages>26</pages>"
        "<price>12</price><discount>10</discount></orderproduct></content></r>";
    summary->otlEnterCoupenCodeValue->setText("TEN");
    reply(accepted);
    summary->otlGetDiscount->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    EXPECT_EQ(column(5).first(), "2.40");  // 10 % of 2 × 12.00
    const QString discounted = column(6).first();

    // The ship-to sheet: the address goes to the lab, the prices are asked again.
    order().runSheet = [](QDialog& sheet) {
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        if (s)
            s->otlEditCity->setText("Zurich");
        return s != nullptr;
    };
    reply("<r><s><c>0</c></s></r>");
    reply(priceReply());
    summary->otlShipEditBtn->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    EXPECT_EQ(column(5).first(), "2.40");
    EXPECT_EQ(column(6).first(), discounted);

    summary->otlEnterCoupenCodeValue->setText("BOGUS");
    reply("<r><s><c>7</c><errortext>Unknown code</errortext></s></r>");
    m_alerts.clear();
    summary->otlGetDiscount->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    EXPECT_EQ(m_alerts, QStringList{"Unknown code"});
    EXPECT_TRUE(summary->otlEnterCoupenCodeValue->text().isEmpty());
    EXPECT_EQ(column(5).first(), "0.00");

    ASSERT_NO_FATAL_FAILURE(agreeAndLeaveTheUploadForLater());
    for (const QString& document : {declarationSent(), orderXml()}) {
        EXPECT_FALSE(document.contains("BOGUS"));
        EXPECT_TRUE(document.contains("<Disc_Code id=\"\""));
        EXPECT_EQ(attributeOf(document, "orderproduct", "totalamount"), column(6).first());
        EXPECT_EQ(attributeOf(document, "orderproduct", "discount"), "0.00");
    }
}

// A coupon counted in a session that ended is redeemed again in the order's next one; the lab
// refusing it there, the customer is told that it was dropped, in the lab's words too, and
// that the total changed: nothing is declared until the customer agrees to the new summary,
// whose total and empty coupon the declaration then carries.
TEST_F(OrderDialogTest, ACouponTheNextSessionRefusesIsDroppedWithAWord)
{
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply("5.00"));
    FOLOrderSummaryView* summary = order().summaryView();
    summary->otlEnterCoupenCodeValue->setText("TEN");
    reply("<r><s><c>0</c></s><discount_type>Percentage</discount_type><content>"
          "<orderproduct><product_id>1</product_id><product_type_id>2</product_type_id><pages>26</pages>"
          "<price>12</price><discount>10</discount></orderproduct></content></r>");
    summary->otlGetDiscount->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    ASSERT_EQ(column(5).first(), "2.40");
    const QString discounted = FOLMoneyText(order().summary().netAmount);

    // The declaration refused: the session ends.
    reply("<r><s><c>5</c><errortext>Orders are closed today</errortext></s></r>");
    reply("<r><s><c>0</c></s></r>");
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02) && !m_alerts.isEmpty(); }));
    ASSERT_TRUE(order().service().state().bEnded);

    reply("<r><s><c>0</c></s><content><ocsid>S2</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
          "<Discount_Coupon>Y</Discount_Coupon></content></r>");
    reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
    reply(priceReply("5.00"));
    reply("<r><s><c>7</c><errortext>Code expired</errortext></s></r>");
    m_alerts.clear();
    summary->otlIAgree->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02) && m_alerts.size() == 2; }))
        << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts, (QStringList{text("IDS_MSG_COUPON_DROPPED", "TEN") + "\n\nCode expired",
                                     text("IDS_MSG_ORDER_REPRICED")}));
    EXPECT_EQ(bodies().filter("orderdeclaration_request").size(), 1);
    EXPECT_TRUE(summary->otlEnterCoupenCodeValue->text().isEmpty());
    EXPECT_EQ(column(5).first(), "0.00");
    const QString total = FOLMoneyText(order().summary().netAmount);
    EXPECT_NE(total, discounted);
    grab(d, "OrderDialog_view02_coupon_dropped");

    // On at the summary shown: declared in that session, with its total and no coupon.
    reply("<r><s><c>5</c><errortext>Orders are closed today</errortext></s></r>");
    reply("<r><s><c>0</c></s></r>");
    m_alerts.clear();
    summary->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02) && !m_alerts.isEmpty(); }));
    const QStringList declared = bodies().filter("orderdeclaration_request");
    ASSERT_EQ(declared.size(), 2);
    EXPECT_TRUE(declared.last().contains("<ocsid>S2</ocsid>"));
    EXPECT_TRUE(declared.last().contains("<Disc_Code id=\"\""));
    EXPECT_EQ(attributeOf(declared.last(), "order", "Total"), total);
    EXPECT_EQ(attributeOf(declared.last(), "order", "Shippingamount"), "5.00");
}

// An address change the lab refuses (its alert shown) is not the order's: the summary keeps
// the address the lab knows.
TEST_F(OrderDialogTest, AnAddressChangeTheLabRefusesIsNotTheOrders)
{
    checkedOutOnline("Y");
    signInAnna(priceReply());
    FOLOrderSummaryView* summary = order().summaryView();
    ASSERT_FALSE(summary->otlShipBlock->isHidden());
    order().runSheet = [](QDialog& sheet) {
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        if (s)
            s->otlEditCity->setText("Zurich");
        return s != nullptr;
    };
    struct Change {
        const char* name;
        QPushButton* edit;
        QLabel* block;
        const char* kept;
    };
    for (const Change& c : {Change{"ship-to", summary->otlShipEditBtn, summary->otlShipBlock, "Basel"},
                            Change{"bill-to", summary->otlEditBill, summary->otlBillBlock, "Bern"}}) {
        SCOPED_TRACE(c.name);
        reply("<r><s><c>9</c><errortext>No delivery there</errortext></s></r>");
        m_alerts.clear();
        c.edit->click();
        ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
        EXPECT_EQ(m_alerts, QStringList{"No delivery there"});
        EXPECT_TRUE(c.block->text().contains(c.kept)) << c.block->text().toStdString();
        EXPECT_FALSE(c.block->text().contains("Zurich"));
    }

    EXPECT_EQ(bodies().filter("ShipAddchange_request").size(), 1);
    EXPECT_EQ(bodies().filter("BillingAddchange_request").size(), 1);
    // The lab knows the earlier ship-to: its prices stand, none are asked again.
    EXPECT_EQ(bodies().filter("priceupdate_request").size(), 1);
}

// A price update that fails after the ship-to sheet asks again whether to go on; going on
// keeps the prices the summary showed, not the catalogue's. Either way the summary shows
// the ship-to the lab now has.
TEST_F(OrderDialogTest, AFailedPriceUpdateAfterAShipToChangeKeepsTheShownPrices)
{
    checkedOutOnline("Y");
    signInAnna(priceReply());
    ASSERT_EQ(column(2).first(), "12.00");
    QString city = "Zurich";
    order().runSheet = [&city](QDialog& sheet) {
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        if (s)
            s->otlEditCity->setText(city);
        return s != nullptr;
    };
    reply("<r><s><c>0</c></s></r>");
    reply("<r><s><c>5</c><errortext>No prices today</errortext></s></r>");
    m_alerts.clear();
    m_answers = {0};  // "YES"
    order().summaryView()->otlShipEditBtn->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    EXPECT_EQ(m_alerts, QStringList{text("IDS_PRICEUPDATE_ERROR_MSG")});
    EXPECT_TRUE(m_dialog->isViewShown(Dialog::view02));
    EXPECT_EQ(column(2).first(), "12.00");
    EXPECT_EQ(order().arrAddUpdatePrice.value(0), "12.00");
    EXPECT_TRUE(order().summaryView()->otlShipBlock->text().contains("Zurich"));

    city = "Geneva";
    reply("<r><s><c>0</c></s></r>");
    reply("<r><s><c>5</c><errortext>No prices today</errortext></s></r>");
    m_answers = {1};  // "NO"
    order().summaryView()->otlShipEditBtn->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    const QString shipTo = order().summaryView()->otlShipBlock->text();
    EXPECT_TRUE(shipTo.contains("Geneva")) << shipTo.toStdString();

    // The order unpriced in its session, a bill-to change prices it first: prices refused
    // and "NO", the bill-to the lab never heard is not the summary's.
    city = "Lucerne";
    reply("<r><s><c>5</c><errortext>No prices today</errortext></s></r>");
    m_alerts.clear();
    m_answers = {1};  // "NO"
    order().summaryView()->otlEditBill->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    EXPECT_EQ(m_alerts, QStringList{text("IDS_PRICEUPDATE_ERROR_MSG")});
    EXPECT_TRUE(bodies().filter("BillingAddchange_request").isEmpty());
    const QString billTo = order().summaryView()->otlBillBlock->text();
    EXPECT_TRUE(billTo.contains("Bern")) << billTo.toStdString();
    EXPECT_FALSE(billTo.contains("Lucerne")) << billTo.toStdString();
}

// A price update refused in a later session and answered "YES": the summary shows the
// catalogue's prices without the shipping an earlier session priced, and both documents
// carry what the summary showed.
TEST_F(OrderDialogTest, ARefusedPriceUpdateKeepsNoShippingOfAnEarlierSession)
{
    Dialog& d = checkedOutOnline("N");
    signInAnna(priceReply("5"));
    FOLOrderSummaryView* summary = order().summaryView();
    ASSERT_EQ(summary->otlShipTextValue->text(), "5.00");
    summary->otlChangeOrder->click();
    checkOutAgain(text("Internet"), "S2", "N");
    ASSERT_TRUE(d.isViewShown(Dialog::view05));
    m_answers = {0};  // "YES": on at the known prices
    m_alerts.clear();
    signInAnna("<r><s><c>5</c><errortext>No prices today</errortext></s></r>");
    EXPECT_EQ(m_alerts, QStringList{text("IDS_PRICEUPDATE_ERROR_MSG")});
    EXPECT_FALSE(column(5).contains(text("IDS_STR_SHIPPING_AMOUNT")));
    EXPECT_TRUE(summary->otlShipTextValue->isHidden());
    EXPECT_EQ(column(2).first(), "40.00");
    const QStringList amounts = column(6);
    FOLDecimal lines;
    for (int i = 0; i < lineRows(); ++i)
        lines = lines + FOLDecimal::fromText(amounts[i]);
    const QString total = amounts.last();
    EXPECT_EQ(total, FOLMoneyText(lines));

    ASSERT_NO_FATAL_FAILURE(agreeAndLeaveTheUploadForLater());
    for (const QString& document : {declarationSent(), orderXml()}) {
        EXPECT_EQ(attributeOf(document, "order", "Shippingamount"), "0.0");
        EXPECT_EQ(attributeOf(document, "order", "Total"), total);
    }
}

// A declaration whose reply names no payment page has failed: the customer is told and
// stays on the summary, no payment page is opened.
TEST_F(OrderDialogTest, ADeclarationReplyWithoutPaymentPagesIsAFailedDeclaration)
{
    Dialog& d = checkedOutOnline("Y");
    signInAnna(priceReply());
    reply(declarationReply(false));
    reply("<r><s><c>0</c></s></r>");
    m_alerts.clear();
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return !bodies().filter("orderdeclaration_request").isEmpty() && !side->isBusy(); }));
    EXPECT_EQ(m_alerts, QStringList{text("IDS_ORDER_NO_PAYMENT_PAGE")});
    EXPECT_TRUE(d.isViewShown(Dialog::view02));
    EXPECT_TRUE(order().summaryView()->otlIAgree->isEnabled());
    EXPECT_FALSE(order().paymentViewMade());
}

// The rename that completed an upload went through, but its reply was lost: the order is
// still pending. Sent again, the complete folder under its final name is found and the
// order finished; nothing is uploaded a second time.
TEST_F(OrderDialogTest, AnOrderRenamedOnTheServerWhoseReplyWasLostIsOnlyFinishedWhenSentAgain)
{
    writeLab(server.base() + "/svc/");
    const QString folder = exportedOrder("Order_01122026_090000");
    writePending("4711", folder);
    QTemporaryDir lab;
    const QString arrived = lab.path() + "/Order_01122026_090000";
    for (const auto& [file, bytes] : contents(folder)) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(arrived + "/" + file).absolutePath()));
        QFile f(arrived + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    FtpServer ftp(lab.path());
    ASSERT_NE(ftp.port(), 0);
    Dialog& d = pendingOrdersDialog();
    reply(uploadControl(ftp.port()));
    reply("<html>lab</html>");
    for (int i = 0; i < 3; ++i)
        reply("<r><s><c>0</c></s></r>");
    m_alerts.clear();
    sendPending(0, text("Internet"));
    FOLOrderUploadView* upload = order().uploadView();
    ASSERT_TRUE(waitFor([&] { return upload->otlUploadOk->isVisibleTo(upload); }, 60000))
        << m_alerts.join('|').toStdString();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    const QStringList commands = ftp.commands();
    EXPECT_TRUE(commands.filter(QRegularExpression("^(STOR|APPE|RNFR|RNTO) ")).isEmpty()) << commands.join("\n").toStdString();
    EXPECT_EQ(finishStatuses(), (QStringList{"F", "T"}));
    EXPECT_EQ(contents(arrived), contents(folder));
    EXPECT_EQ(QDir(lab.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Order_01122026_090000"});
    EXPECT_FALSE(QFile::exists(app() + "/PendingOrder.xml"));
    upload->otlUploadOk->click();
    EXPECT_TRUE(waitFor([&] { return !d.isVisible(); }));
}

// Every session the dialog opens is ended, on every road that opens one: the lab hears the
// end of each session id it gave out once the order was sent, the upload cancelled or the
// dialog closed (with its own Close button, by Escape or by its frame's close button). A
// sign-in from the pending orders opens a session of its own, which ends before the list
// shows (the pending order goes up in the session it was placed in); a new session ends the
// one held before. Only the session a pending order still goes up in stays open.
TEST_F(OrderDialogTest, EverySessionTheDialogOpensIsEndedOnEveryRoad)
{
    writeLab(server.base() + "/svc/");
    const QString folder = exportedOrder("Order_01122026_090000");
    writePending("4711", folder);  // placed in session S1
    const auto session = [](const char* id) {
        return QString("<r><s><c>0</c></s><content><ocsid>%1</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y"
                       "</online_payment><Discount_Coupon>Y</Discount_Coupon></content></r>")
            .arg(id)
            .toUtf8();
    };
    // Closed as the user closes it: its Close button, Escape, or the close button of the
    // window's frame (the window system's close of the window).
    enum class By { CloseButton, Escape, Frame };
    const auto close = [&](By by = By::CloseButton) {
        if (by == By::CloseButton)
            m_dialog->m_pCancelButton->click();
        else if (by == By::Escape)
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        else
            m_dialog->windowHandle()->close();
        EXPECT_TRUE(waitFor([&] { return !m_dialog->isVisible(); }));
        m_dialog.reset();
    };
    const auto signInAgainFromPending = [&](const char* refused, const char* accepted) {
        side->setPendingOrderMode(true);
        Dialog& d = dialog();
        reply(session(refused));
        reply("<r><s><c>9</c><errortext>Wrong password</errortext></s></r>");
        order().signIn()->otlSignInUserName->setText("anna@example.com");
        order().signIn()->otlSignInPassword->setText("secret0");
        order().signIn()->otlSignIn->click();
        ASSERT_TRUE(waitFor([&] { return !side->isBusy() && m_alerts.contains("Wrong password"); }));
        reply("<r><s><c>0</c></s></r>");  // the end of the refused sign-in's session
        reply(session(accepted));
        reply("<r><s><c>0</c></s><content><partner>false</partner></content></r>");
        reply("<r><s><c>0</c></s><content><email>anna@example.com</email></content></r>");
        order().signIn()->otlSignInPassword->setText("secret1");
        order().signIn()->otlSignIn->click();
        ASSERT_TRUE(waitFor([&] { return d.isViewShown(Dialog::view12) && !side->isBusy(); }))
            << m_alerts.join('|').toStdString();
    };
    const auto toSignIn = [&](const char* id) {
        dialog();
        order().otlOrderButton->click();
        checkOutAgain(text("Internet"), id, "Y");
        ASSERT_TRUE(m_dialog->isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    };
    struct Road {
        const char* name;
        std::function<void()> walk;
        QStringList opened;
    };
    const Road roads[] = {
        {"pending orders: signed in, closed", [&] {
             pendingOrdersDialog();
             close();
         }, {"S2"}},
        {"pending orders: a refused sign-in, signed in again, closed", [&] {
             signInAgainFromPending("S3", "S4");
             close();
         }, {"S3", "S4"}},
        {"pending orders: sent over the internet, refused, cancelled", [&] {
             pendingOrdersDialog();
             reply("<r><s><c>9</c><errortext>Later</errortext></s></r>");
             sendPending(0, text("Internet"));
             FOLOrderUploadView* upload = order().uploadView();
             ASSERT_TRUE(waitFor([&] { return upload->otlUploadRetry->isVisibleTo(upload); }))
                 << m_alerts.join('|').toStdString();
             upload->otlv10CUploadCancel->click();
             EXPECT_TRUE(waitFor([&] { return !m_dialog->isVisible(); }));
             m_dialog.reset();
         }, {"S2"}},
        {"order: checked out, closed at the sign-in", [&] {
             toSignIn("S5");
             close();
         }, {"S5"}},
        {"order: signed in, closed at the summary", [&] {
             toSignIn("S6");
             signInAnna(priceReply());
             close();
         }, {"S6"}},
        {"order: a forgotten password asked at the sign-in, closed", [&] {
             toSignIn("S7");
             FOLOrderSignIn* signIn = order().signIn();
             signIn->otlForgotLink->click();
             signIn->otlView08Email->setText("anna@example.com");
             reply("<r><s><c>0</c></s></r>");  // the end of S7
             reply(session("S8"));
             reply("<r><s><c>0</c><errortext>Sent</errortext></s></r>");
             signIn->otlGetPassword->click();
             ASSERT_TRUE(waitFor([&] { return m_dialog->isViewShown(Dialog::view05) && !side->isBusy(); }))
                 << m_alerts.join('|').toStdString();
             close();
         }, {"S7", "S8"}},
        {"order: signed up from the sign-in, closed at the summary", [&] {
             toSignIn("S9");
             signUpCarla("S10", "Y");
             close();
         }, {"S9", "S10"}},
        {"order: signed in, closed by Escape at the summary", [&] {
             toSignIn("S11");
             signInAnna(priceReply());
             close(By::Escape);
         }, {"S11"}},
        {"order: checked out, closed by the frame's close button at the sign-in", [&] {
             toSignIn("S12");
             close(By::Frame);
         }, {"S12"}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const qsizetype start = bodies().size();
        m_alerts.clear();
        road.walk();
        if (::testing::Test::HasFatalFailure())
            return;
        // The ends the lab heard since the road began, by session id.
        const auto ended = [&] {
            QStringList ids;
            static const QRegularExpression id("<ocsid>([^<]*)</ocsid>");
            for (const QString& b : bodies().mid(start).filter("endsession_request"))
                ids << id.match(b).captured(1);
            return ids;
        };
        EXPECT_TRUE(waitFor([&] {
            const QStringList e = ended();
            return std::all_of(road.opened.begin(), road.opened.end(), [&](const QString& s) { return e.contains(s); });
        })) << "ended: " << ended().join(", ").toStdString();
        // Each once, and never the session the pending order goes up in.
        for (const QString& s : road.opened)
            EXPECT_EQ(ended().count(s), 1) << s.toStdString();
        EXPECT_FALSE(ended().contains("S1"));
    }
    EXPECT_TRUE(pendingHolds("4711"));
}

// The customer closes the dialog the moment a refused declaration is told, before the end of
// the order's session has left: the lab still hears that end, once.
TEST_F(OrderDialogTest, AnEndOfSessionOnItsWayWhenTheDialogClosesStillReachesTheLab)
{
    writeLab(server.base() + "/svc/");
    basketWithPricedAlbum();
    Dialog& d = dialog();
    order().otlOrderButton->click();
    checkOutAgain(text("Internet"), "S1", "Y");
    ASSERT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    signInAnna(priceReply());
    reply("<r><s><c>5</c><errortext>Orders are closed today</errortext></s></r>");
    FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& shown) {
        m_alerts << shown.informative;
        QTimer::singleShot(0, m_dialog.get(), [this] { m_dialog->m_pCancelButton->click(); });
        return 0;
    });
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return !m_dialog->isVisible(); })) << m_alerts.join('|').toStdString();
    m_dialog.reset();
    const auto ends = [&] { return bodies().filter("endsession_request").filter("<ocsid>S1</ocsid>").size(); };
    EXPECT_TRUE(waitFor([&] { return ends() > 0; })) << m_alerts.join('|').toStdString();
    waitFor([] { return false; }, 500);
    EXPECT_EQ(ends(), 1);
}

// A declaration the lab refuses leaves the order at its summary as it was before I agree:
// the summary takes input again and the export settings are the customer's again, as when
// the dialog opened, until the next I agree saves the order's pages anew. So do the other
// roads on which the lab stops the order after I agree greyed the settings, in the new
// session the next I agree asks for: the session refused, the order priced anew, its prices
// refused and the customer not going on at the known ones, or the bill-to change it carries
// refused; also when the lab refused the sign-in the dialog held there and the customer
// signed in again first. Whatever the customer answers to prices the lab does not give (No,
// No again, the question closed, Yes, prices on the next try), the summary keeps the figures
// it showed, shipping included, and what the lab is declared is exactly those figures: a
// session that gave no prices prices the order again before it is declared there.
TEST_F(OrderDialogTest, ARefusedDeclarationGivesTheExportSettingsBack)
{
    writeLab(server.base() + "/svc/");
    basketWithPricedAlbum();
    Dialog& d = dialog();
    const QString folderBefore = d.m_pExportPathTextField->text();
    std::vector<std::pair<QWidget*, bool>> before;
    QList<QWidget*> controls = d.m_pExportPathTextField->parentWidget()->findChildren<QWidget*>();
    controls << d.m_pThumbnailBox->findChildren<QWidget*>() << d.m_pViewerButton << d.m_pCancelButton;
    for (QWidget* w : controls)
        before.emplace_back(w, w->isEnabled());
    ASSERT_FALSE(before.empty());
    order().otlOrderButton->click();
    checkOutAgain(text("Internet"), "S1", "Y");
    ASSERT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    signInAnna(priceReply("5.00"));
    FOLOrderSummaryView* summary = order().summaryView();
    ASSERT_EQ(summary->otlShipTextValue->text(), "5.00");
    // A bill-to change the lab takes: each new session hears it again.
    order().runSheet = [](QDialog& sheet) {
        auto* s = dynamic_cast<FOLAddressSheet*>(&sheet);
        if (s)
            s->otlEditCity->setText("Zurich");
        return s != nullptr;
    };
    reply("<r><s><c>0</c></s></r>");
    summary->otlEditBill->click();
    ASSERT_TRUE(waitFor([&] { return !side->isBusy(); }));
    order().runSheet = {};
    const auto session = [](const char* id) {
        return QString("<r><s><c>0</c></s><content><ocsid>%1</ocsid><Dtdurl>D/</Dtdurl><online_payment>Y</online_payment>"
                       "<Discount_Coupon>Y</Discount_Coupon></content></r>")
            .arg(id)
            .toUtf8();
    };
    const QByteArray signedIn = "<r><s><c>0</c></s><content><partner>false</partner></content></r>";
    const QByteArray taken = "<r><s><c>0</c></s></r>";
    const QByteArray declarationRefused = "<r><s><c>5</c><errortext>Orders are closed today</errortext></s></r>";
    // The lab's prices once it priced the order anew: 15.00 a book, shipping 5.00 as before.
    const QByteArray priced = priceReply("5.00").replace("<updprice>12<", "<updprice>15<");
    const QByteArray noPrices = "<r><s><c>5</c><errortext>No prices today</errortext></s></r>";
    const QString askedOn = text("IDS_PRICEUPDATE_ERROR_MSG");
    struct Refusal {
        const char* name;
        QList<QByteArray> replies;  // the lab's, from I agree on
        QStringList alerts;
        QList<int> answers;
        QList<QByteArray> signedInAgain;  // the lab's, once the customer signed in again
        int declared = 0;        // declarations the lab receives on this road
        bool repriced = false;   // the summary shows the lab's new figures
        bool closed = false;     // the price question is closed with Escape, unanswered
    };
    const QByteArray loginRefused = "<r><s><c>9</c><errortext>Password expired</errortext></s></r>";
    const QByteArray anna = "<r><s><c>0</c></s><content><email>anna@example.com</email><fname>Anna</fname>"
                            "<lname>Berg</lname><Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity></content></r>";
    const Refusal refusals[] = {
        {"the declaration refused", {declarationRefused, taken}, {"Orders are closed today"}, {}, {}, 1},
        {"the new session refused", {"<r><s><c>7</c><errortext>Lab closed</errortext></s></r>"}, {"Lab closed"}, {}, {}},
        {"priced anew in the new session", {session("S2"), signedIn, taken, priced}, {text("IDS_MSG_ORDER_REPRICED")},
         {}, {}, 0, true},
        {"the declaration refused in that session", {declarationRefused, taken}, {"Orders are closed today"}, {}, {}, 1},
        {"prices refused in the new session, not gone on at the known ones (No)",
         {session("S3"), signedIn, taken, noPrices}, {askedOn}, {1}, {}},
        {"prices refused again in that session, No again", {noPrices}, {askedOn}, {1}, {}},
        {"prices refused again in that session, the question closed", {noPrices}, {askedOn}, {}, {}, 0, false, true},
        {"priced on the next try in that session, the declaration refused there", {priced, declarationRefused, taken},
         {"Orders are closed today"}, {}, {}, 1},
        {"prices refused in a new session, gone on at the known ones (Yes)",
         {session("S4"), signedIn, taken, noPrices, declarationRefused, taken}, {askedOn, "Orders are closed today"}, {0},
         {}, 1},
        {"the bill-to change refused in the new session",
         {session("S5"), signedIn, "<r><s><c>5</c><errortext>Unknown street</errortext></s></r>", priced},
         {"Unknown street"}, {}, {}},
        {"the declaration refused in that session as well", {declarationRefused, taken}, {"Orders are closed today"}, {},
         {}, 1},
        {"the held sign-in refused in the new session, then the prices refused after the customer signed in again",
         {session("S6"), loginRefused}, {"Password expired", askedOn}, {0, 1}, {signedIn, anna, noPrices}},
    };
    // The price question closed as a window is: Escape on the alert itself.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_alerts << box->informativeText();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    int declaredBefore = 0;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        for (const QByteArray& r : refusal.replies)
            reply(r);
        m_alerts.clear();
        m_answers = refusal.answers;
        const QString shownTotal = FOLMoneyText(order().summary().netAmount);
        const QString shownShipping = summary->otlShipTextValue->text();
        ASSERT_TRUE(summary->otlIAgree->isEnabled());
        if (refusal.closed) {
            FOLMac_Edtr_Alert::setFullAnswerer({});
            closer.start();
        }
        summary->otlIAgree->click();
        finishExport();
        if (!refusal.signedInAgain.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view05); }))
                << m_alerts.join('|').toStdString();
            for (const QByteArray& r : refusal.signedInAgain)
                reply(r);
            order().signIn()->otlSignInPassword->setText("secret2");
            order().signIn()->otlSignIn->click();
        }
        const bool back = waitFor([&] {
            return m_alerts.size() == refusal.alerts.size() && !side->isBusy() && d.isViewShown(Dialog::view02);
        });
        if (refusal.closed) {
            closer.stop();
            FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& shown) {
                m_alerts << shown.informative;
                m_alertStyles << shown.style;
                return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
            });
        }
        ASSERT_TRUE(back) << m_alerts.join('|').toStdString();
        EXPECT_EQ(m_alerts, refusal.alerts);
        EXPECT_TRUE(summary->otlIAgree->isEnabled());
        EXPECT_EQ(d.m_pExportPathTextField->text().toStdString(), folderBefore.toStdString());
        // The pages of the order that did not go on are not saved for the next I agree.
        EXPECT_EQ(d.otlUploadSaveOrderText->text().toStdString(), std::string());
        for (const auto& [control, enabled] : before)
            EXPECT_EQ(control->isEnabled(), enabled) << control->metaObject()->className() << " "
                                                     << control->objectName().toStdString();
        // What the lab was declared is what the customer saw at I agree.
        const QStringList declared = bodies().filter("orderdeclaration_request").mid(declaredBefore);
        declaredBefore += int(declared.size());
        EXPECT_EQ(declared.size(), refusal.declared);
        for (const QString& document : declared) {
            EXPECT_EQ(attributeOf(document, "order", "Total").toStdString(), shownTotal.toStdString());
            EXPECT_EQ(attributeOf(document, "order", "Shippingamount").toStdString(), shownShipping.toStdString());
            EXPECT_EQ(attributeOf(document, "order", "Shipping_Id"), "3");
        }
        // The summary shows what it showed, unless the lab priced the order anew.
        if (!refusal.repriced) {
            EXPECT_EQ(FOLMoneyText(order().summary().netAmount).toStdString(), shownTotal.toStdString());
            EXPECT_EQ(summary->otlShipTextValue->text().toStdString(), shownShipping.toStdString());
            EXPECT_TRUE(summary->otlShipTextValue->isVisibleTo(summary));
            EXPECT_TRUE(column(5).contains(text("IDS_STR_SHIPPING_AMOUNT")));
            EXPECT_EQ(column(6).last().toStdString(), shownTotal.toStdString());
        }
    }
    EXPECT_EQ(bodies().filter("orderdeclaration_request").size(), 5);
    grab(d, "OrderDialog_view02_declaration_refused");
}

// A pending order that owes nothing (the lab asked for no payment, or it was paid) and that
// the lab refuses when it is sent again, asked where it goes or, for one whose folder arrived
// before, told that it is finished: as unpaid, nothing here can pay it, so the customer is
// told to take it up with the lab, by the order's number; refused for a reason of its own,
// the lab's words are told with Retry, and the same refusal again sends the customer to the
// lab. The order stays pending, and no Retry asks the lab for the same refusal once more.
struct PendingUnpaid {
    const char* name;
    bool arrived;          // the folder arrived before: only the finish is sent
    const char* refusal;   // the lab's reply to the request it refuses
    const char* told;      // the advice the customer is given in the end
    bool twice;            // the lab's own words first, Retry, then the same refusal again
};

void PrintTo(const PendingUnpaid& c, std::ostream* out) { *out << c.name; }

class PendingUnpaidRefusals : public OrderDialogTest, public ::testing::WithParamInterface<PendingUnpaid> {};

TEST_P(PendingUnpaidRefusals, APendingOrderTheLabRefusesAsUnpaidIsToldToBeTakenUpWithTheLab)
{
    const PendingUnpaid& c = GetParam();
    writeLab(server.base() + "/svc/");
    writePending("4711", exportedOrder("Order_01122026_090000"));
    if (c.arrived)
        ASSERT_TRUE(FOLPendingOrders(m_app / "PendingOrder.xml").markUploaded("4711"));
    pendingOrdersDialog();
    const QString told = FOLMac_Edtr_Alert::text(QLatin1String(c.told), "4711", "4711");
    const QByteArray refusal = QByteArray(c.refusal).replace("GATWAY", text("IDS_UPLOAD_GATWAY").toUtf8());
    const QString words = QString::fromUtf8(refusal).section("<errortext>", 1).section("</errortext>", 0, 0);
    for (int round = 0; round < (c.twice ? 2 : 1); ++round) {
        if (c.arrived)
            reply("<r><s><c>0</c></s></r>");
        reply(refusal);
    }
    m_alerts.clear();
    sendPending(0, text("Internet"));
    FOLOrderUploadView* upload = nullptr;
    if (c.twice) {
        ASSERT_TRUE(waitFor([&] {
            upload = order().uploadView();
            return upload && !side->isBusy() && upload->otlUploadRetry->isVisibleTo(upload);
        })) << m_alerts.join('|').toStdString();
        ASSERT_EQ(m_alerts.size(), 1) << m_alerts.join('|').toStdString();
        EXPECT_EQ(m_alerts.front().toStdString(), words.toStdString());
        EXPECT_TRUE(pendingHolds("4711"));
        m_alerts.clear();
        upload->otlUploadRetry->click();
    }
    ASSERT_TRUE(waitFor([&] {
        upload = order().uploadView();
        return upload && !side->isBusy() && upload->otlUploadOk->isVisibleTo(upload);
    })) << m_alerts.join('|').toStdString();
    ASSERT_EQ(m_alerts.size(), 1) << m_alerts.join('|').toStdString();
    EXPECT_TRUE(m_alerts.front().startsWith(told)) << m_alerts.front().toStdString();
    EXPECT_TRUE(m_alerts.front().endsWith(words)) << m_alerts.front().toStdString();
    EXPECT_TRUE(upload->otlUploadMsg->text().startsWith(told)) << upload->otlUploadMsg->text().toStdString();
    EXPECT_FALSE(upload->otlUploadRetry->isVisibleTo(upload));
    const int rounds = c.twice ? 2 : 1;
    EXPECT_EQ(bodies().filter("uploadctrl_request").size(), c.arrived ? 0 : rounds);
    QStringList statuses;
    for (int round = 0; c.arrived && round < rounds; ++round)
        statuses << "F" << "T";
    EXPECT_EQ(finishStatuses(), statuses);
    EXPECT_TRUE(pendingHolds("4711"));
    grab(*m_dialog, (std::string("OrderDialog_view10_unpaid_") + c.name).c_str());
    upload->otlUploadOk->click();
    ASSERT_TRUE(waitFor([&] { return !m_dialog->isVisible(); }));
    EXPECT_TRUE(pendingHolds("4711"));
}

INSTANTIATE_TEST_SUITE_P(
    OrderDialogTest, PendingUnpaidRefusals,
    ::testing::Values(PendingUnpaid{"AskedWhereItGoes", false, "<r><s><c>9</c><errortext>GATWAY</errortext></s></r>",
                                    "IDS_MSG_UNPAID_NOTHING_OWED", false},
                      PendingUnpaid{"ToldItIsFinished", true, "<r><s><c>5</c><errortext>payment not Received.</errortext></s></r>",
                                    "IDS_MSG_UNPAID_NOTHING_OWED", false},
                      PendingUnpaid{"FinishRefusedTwiceInOtherWords", true,
                                    "<r><s><c>7</c><errortext>The order has no payment yet</errortext></s></r>",
                                    "IDS_MSG_REFUSED_AGAIN", true}),
    [](const ::testing::TestParamInfo<PendingUnpaid>& info) { return std::string(info.param.name); });

// I agree on a basket whose earlier order of the same customer waits among the pending
// orders, paid or owing nothing, asks first whether to order it again, in words of that
// order: where it waits to go (the lab, a disc, a folder) and whether it was charged (a
// partner's order is not). "No" leaves the summary and the lab hears nothing; "Yes" declares
// the new order. Another customer's order of the same albums asks nothing.
TEST_F(OrderDialogTest, DeclaringABasketWhoseOrderWaitsPendingAsksFirst)
{
    Dialog& d = checkedOutOnline("N");
    signInAnna(priceReply());
    // The earlier order of this basket, as its pending entry names it: by its last album.
    const FOLBasketLine& album = order().lines().back();
    const QString folder = exportedOrder("Order_01122026_090000");
    struct Waiting {
        const char* name;
        QString customer;
        int delivery;
        std::optional<bool> charged;
        QStringList asked;  // the keys of the question's two sentences
    };
    const Waiting waiting[] = {
        {"this customer's paid upload", "anna@example.com", 1, true,
         {"IDS_MSG_PENDING_WAITS_LAB", "IDS_MSG_PENDING_AGAIN_CHARGED"}},
        {"this customer's disc order as a partner, not charged", "Anna@Example.com", 0, false,
         {"IDS_MSG_PENDING_WAITS_DISC", "IDS_MSG_PENDING_AGAIN_NOT_CHARGED"}},
        {"this customer's folder order, charged", "anna@example.com", 2, true,
         {"IDS_MSG_PENDING_WAITS_FOLDER", "IDS_MSG_PENDING_AGAIN_CHARGED"}},
        {"an entry that says neither who, how nor whether charged", QString(), -1, std::nullopt,
         {"IDS_MSG_PENDING_WAITS", "IDS_MSG_PENDING_AGAIN_NOTHING_LEFT"}},
    };
    QString asked;
    for (const Waiting& w : waiting) {
        SCOPED_TRACE(w.name);
        QFile::remove(app() + "/PendingOrder.xml");
        FOLPendingOrder entry{"4711", folder, "S1", true, album.name, album.category, album.product,
                              album.productType, "28.56", "01/12/2026 09:00:00"};
        entry.customer = w.customer;
        entry.delivery = w.delivery;
        entry.charged = w.charged;
        ASSERT_TRUE(FOLPendingOrders(m_app / "PendingOrder.xml").createxmlPendingOrder(entry));
        asked = FOLMac_Edtr_Alert::text(w.asked[0], "4711", "01/12/2026 09:00:00") + " " +
                FOLMac_Edtr_Alert::text(w.asked[1]);
        m_alerts.clear();
        m_answers = {1};
        order().summaryView()->otlIAgree->click();
        ASSERT_TRUE(waitFor([&] { return !side->isBusy() && d.isViewShown(Dialog::view02); }));
        EXPECT_EQ(m_alerts.join('|').toStdString(), asked.toStdString());
        EXPECT_TRUE(order().summaryView()->otlIAgree->isEnabled());
        EXPECT_TRUE(bodies().filter("orderdeclaration_request").isEmpty());
        EXPECT_TRUE(d.m_strOrderFolderName.isEmpty());
    }
    // Another customer's order of the same albums, listed first, is not the one asked about.
    FOLPendingOrder bobs{"4709", folder, "S0", true, album.name, album.category, album.product,
                         album.productType, "28.56", "30/11/2026 09:00:00"};
    bobs.customer = "bob@example.com";
    bobs.delivery = 1;
    bobs.charged = true;
    const std::vector<FOLPendingOrder> waitingNow = pendingOrders();
    QFile::remove(app() + "/PendingOrder.xml");
    ASSERT_TRUE(FOLPendingOrders(m_app / "PendingOrder.xml").createxmlPendingOrder(bobs));
    ASSERT_TRUE(FOLPendingOrders(m_app / "PendingOrder.xml").createxmlPendingOrder(waitingNow.at(0)));

    m_alerts.clear();
    m_answers = {0};
    reply(declarationReply(false, "0", "4712"));
    reply("<r><s><c>9</c><errortext>Later</errortext></s></r>");
    order().summaryView()->otlIAgree->click();
    finishExport();
    ASSERT_TRUE(waitFor([&] { return !orderXml().isEmpty() && !side->isBusy(); })) << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts.value(0).toStdString(), asked.toStdString());
    EXPECT_EQ(m_alerts.filter("4709").size(), 0) << m_alerts.join('|').toStdString();
    EXPECT_EQ(bodies().filter("orderdeclaration_request").size(), 1);
    EXPECT_TRUE(pendingHolds("4709"));
    EXPECT_TRUE(pendingHolds("4711"));
    EXPECT_TRUE(pendingHolds("4712"));
}

// The lab is slow to say where the order goes: the upload view says it waits for the lab
// and offers Cancel, which ends the wait (no second try), tells that the order is kept among
// the pending orders as a piece of information, and closes the dialog; the order waits
// pending, and the lab heard neither a second request nor a finish.
TEST_F(OrderDialogTest, TheWaitForTheLabsUploadAnswerCanBeCancelled)
{
    Dialog& d = checkedOutOnline("N");
    signInAnna(priceReply());
    reply(declarationReply(false));
    LocalHttpServer::Resource slow{uploadControl(0)};
    slow.delayMs = 60000;
    server.queue("/svc/", slow);
    order().summaryView()->otlIAgree->click();
    finishExport();
    FOLOrderUploadView* upload = nullptr;
    ASSERT_TRUE(waitFor([&] {
        upload = order().uploadView();
        return upload && d.isViewShown(Dialog::view10) && !bodies().filter("uploadctrl_request").isEmpty();
    }, 60000)) << m_alerts.join('|').toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(upload->otlv10CUploadCancel->isVisibleTo(upload));
    EXPECT_TRUE(upload->otlv10CUploadCancel->isEnabled());
    EXPECT_EQ(upload->otlUploadMsg->text().toStdString(), text("IDS_STR_UPLOAD_DLG_MSG1").toStdString());
    EXPECT_TRUE(upload->otlFolderBasedText->isVisibleTo(upload));
    EXPECT_EQ(upload->otlFolderBasedText->text().toStdString(), text("IDS_MSG_UPLOAD_WAITING_LAB").toStdString());
    EXPECT_TRUE(pendingHolds("4711"));
    grab(d, "OrderDialog_view10_waiting_for_the_lab");

    m_alerts.clear();
    m_alertStyles.clear();
    upload->otlv10CUploadCancel->click();
    ASSERT_TRUE(waitFor([&] { return !d.isVisible(); })) << m_alerts.join('|').toStdString();
    EXPECT_EQ(m_alerts.join('|').toStdString(), text("IDS_STR_UPLOAD_FAILED").toStdString());
    EXPECT_EQ(m_alertStyles, QList<FOLMac_Edtr_Alert::Style>{FOLMac_Edtr_Alert::Style::Informational});
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(bodies().filter("uploadctrl_request").size(), 1);
    EXPECT_TRUE(finishStatuses().isEmpty());
    const std::vector<FOLPendingOrder> pending = pendingOrders();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front().id, "4711");
    EXPECT_TRUE(pending.front().payment);
}

// Every order view opens with its Back and its action buttons in the sight of the scrolled
// area the views share with the export settings, in the dialog as it opens on a screen of
// 1024 x 768 and of 1600 x 1000: nothing needs scrolling to be found.
class OrderViewsInSight : public OrderDialogTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(OrderViewsInSight, EveryViewOpensWithItsButtonsInSight)
{
    const QSize screen = GetParam();
    writeLab(server.base() + "/svc/");
    writePending("4711", exportedOrder("Order_01122026_090000"));
    basketWithPricedAlbum(true);
    Dialog& d = dialog();
    // A window manager leaves the dialog its own size where the screen holds it, with room
    // for its title bar.
    const auto fit = [&](Dialog& dialog) {
        dialog.resize(dialog.size().boundedTo(screen - QSize(0, 40)));
        QApplication::processEvents();
    };
    fit(d);
    const auto inSight = [&](const char* view, std::initializer_list<QAbstractButton*> buttons) {
        QApplication::processEvents();
        QWidget* sight = m_dialog->m_viewsScroll->viewport();
        for (QAbstractButton* b : buttons) {
            ASSERT_TRUE(b) << view;
            const QRect at(b->mapTo(sight, QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisibleTo(m_dialog.get()) && sight->rect().contains(at))
                << view << ": \"" << b->text().toStdString() << "\" at (" << at.x() << ", " << at.y() << ", " << at.width()
                << " x " << at.height() << ") in a sight of " << sight->width() << " x " << sight->height();
        }
    };
    ASSERT_TRUE(d.isViewShown(Dialog::view01));
    inSight("album", {order().otlOrderButton});
    order().otlOrderButton->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view07));
    inSight("basket", {order().basketView()->otlv7Ccheckout, order().basketView()->otlAddProduct});
    order().basketView()->rows().front().accessories->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view11));
    inSight("accessories", {order().accessoryView()->otlOk, order().accessoryView()->otlCancel});
    order().accessoryView()->otlCancel->click();

    checkOutAgain(text("Internet"), "S1", "Y");
    FOLOrderSignIn* signIn = order().signIn();
    ASSERT_TRUE(d.isViewShown(Dialog::view05)) << m_alerts.join('|').toStdString();
    inSight("sign-in", {signIn->otlSignInBack, signIn->otlSignIn});
    signIn->otlSignUpLink->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view06));
    inSight("sign-up", {signIn->otlSignUpBack, signIn->otlRegister});
    signIn->otlSignUpBack->click();
    signIn->otlForgotLink->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view08));
    inSight("forgotten password", {signIn->otlForgotBack, signIn->otlGetPassword});
    signIn->otlForgotBack->click();
    ASSERT_TRUE(d.isViewShown(Dialog::view05));
    inSight("sign-in again", {signIn->otlSignInBack, signIn->otlSignIn});
    signInAnna(priceReply("5.00"));
    inSight("summary", {order().summaryView()->otlChangeOrder, order().summaryView()->otlIAgree});
    d.deliver(2);
    ASSERT_TRUE(d.isViewShown(Dialog::view03));
    inSight("folder", {d.otlBackFromFolder, d.otlExportButton});
    d.deliver(0);
    ASSERT_TRUE(d.isViewShown(Dialog::view04));
    inSight("disc", {d.otlBackFromDisc, d.m_pBurnbtn});
    grab(d, ("OrderDialog_view04_" + std::to_string(screen.width())).c_str());

    closeDialog();
    side = std::make_unique<FOLOrderSide>(*m_controller);
    Dialog& pending = pendingOrdersDialog();
    fit(pending);
    inSight("pending orders", {order().pendingOrdersView()->otlUpload, order().pendingOrdersView()->otldeletButn});
}

INSTANTIATE_TEST_SUITE_P(OrderDialogTest, OrderViewsInSight, ::testing::Values(QSize(1024, 768), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
