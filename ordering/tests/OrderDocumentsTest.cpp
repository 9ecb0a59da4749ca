/*
 * Checks the XML description of an order and the declaration that announces it to the ordering
 * service. OrderDocuments builds an order tree in a temporary directory and product records
 * pointing into it; its tests write Order.xml there and compare it byte for byte with golden
 * files, or list a product folder's pages. The declaration's reply is first read from literal
 * texts without a network. Declaration then adds a local HTTP server and a service whose session
 * SetUp opens, and turns the event loop until the service's callback has fired.
 */
#include "FOLOrderDocuments.h"

#include "FOLLogger.h"
#include "FOLOrderReply.h"
#include "FOLOrderService.h"
#include "support/LocalHttpServer.h"
#include "support/TestEventLoop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty bytes, so a missing golden shows up as a mismatch
// with the document just written and not as an error of its own.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so the caller carries
// on after a failure. The bytes are flushed when f goes out of scope and closes.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An album file naming its pages 0, 1 and 2 "Title", "Back" and "Middle".
const char* const kAlbum =
    "<Album><AlbumManager><ActiveAlbumPages>"
    "<AlbumPage><Index>0</Index><PgDtls><AlbumPageName>Title</AlbumPageName></PgDtls></AlbumPage>"
    "<AlbumPage><Index>1</Index><PgDtls><AlbumPageName>Back</AlbumPageName></PgDtls></AlbumPage>"
    "<AlbumPage><Index>2</Index><PgDtls><AlbumPageName>Middle</AlbumPageName></PgDtls></AlbumPage>"
    "</ActiveAlbumPages></AlbumManager></Album>";

// One order folder with two product folders and an album file. Each test gets its own instance and
// temporary directory, so an Order.xml written by one test is not there for the next.
class OrderDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path();
        order = root + "/Order_14122026_100000";
        ASSERT_TRUE(QDir().mkpath(order + "/Mac_14122026_100000"));
        ASSERT_TRUE(QDir().mkpath(order + "/Mac_14122026_100001"));
        writeFile(root + "/Hochzeit.xlb", kAlbum);
        // Listed by name the files come Back, Middle, Title: each page's size must be its
        // own file's, not that of the file at its place in the listing.
        writeFile(order + "/Mac_14122026_100000/Title.qvz", "12345");
        writeFile(order + "/Mac_14122026_100000/Back.qvz", "1234567");
        writeFile(order + "/Mac_14122026_100000/Middle.qvz", "123456789");
        // Not a .qvz file: the page listing of this folder must leave it out.
        writeFile(order + "/Mac_14122026_100000/notes.txt", "x");
        writeFile(order + "/Mac_14122026_100001/P1.qvz", "1234");
        writeFile(order + "/Mac_14122026_100001/P2.qvz", "12");
    }

    // A product with an album, a cover, accessories and a discount. Its quotes and ampersand are
    // characters the XML has to escape where they would be read as markup. It uses root and order,
    // so SetUp must have run.
    FOLOrderProduct catalogueProduct() const
    {
        FOLOrderProduct p;
        FOLBasketLine& l = p.line;
        l.name = "Hochzeit";
        l.path = root + "/Hochzeit.xlb";
        l.product = "Square \"Deluxe\"";
        l.productType = "Linen & Leather";
        l.configIndex = "7";
        l.coverIndex = "4";
        l.albumRepresentation = "2";
        l.bleed = "3";
        l.unit = "1";
        l.pageHeight = "20";
        l.pageWidth = "30";
        l.coverWidth = "61.5";
        l.coverHeight = "20.5";
        l.tax = "10";
        l.quantity = "2";
        l.accessoriesAvailable = true;
        l.accessories = {{"Bags (Blue)", "3", "2.00", "2", "4.00"}, {"Box", "5", "3.00", "2", "6.00"}};
        p.linePrice = "25.00";
        p.orderQuantity = "2";
        p.orderAmount = "49.50";
        p.discount = {"10", "Percentage"};
        p.orderPath = order + "/Mac_14122026_100000";
        return p;
    }
    // The contrast to the catalogue product: cover index and cover sizes are 0, and the album file
    // does not exist, so the pages can only go by their file names, P1 and P2. The prices have one
    // decimal or none, 12.5 and 40.
    FOLOrderProduct coverlessProduct() const
    {
        FOLOrderProduct p;
        FOLBasketLine& l = p.line;
        l.name = "Karte";
        l.path = root + "/missing.xlb";
        l.product = "Cards";
        l.productType = "Matt";
        l.configIndex = "2";
        l.coverIndex = "0";
        l.unit = "1";
        l.pageHeight = "10";
        l.pageWidth = "15";
        l.coverWidth = "0";
        l.coverHeight = "0";
        l.tax = "0";
        l.quantity = "3";
        p.linePrice = "12.5";
        p.orderQuantity = "3";
        p.orderAmount = "40";
        p.orderPath = order + "/Mac_14122026_100001";
        return p;
    }
    FOLOrderDocument onlineOrder() const
    {
        FOLOrderDocument o;
        o.sessionId = "S1";
        o.orderId = "4711";
        o.comment = "Bitte <schnell> & gut";
        o.coupon = "SPRING";
        // The net amount is the subtotal plus the shipping total below: 79.60 + 5.00 = 84.60.
        o.subtotal = FOLDecimal::fromText("79.60");
        o.netAmount = FOLDecimal::fromText("84.60");
        o.shippingId = "3";
        o.shippingName = "Post";
        o.shippingTotal = "5.00";
        o.taxName = "VAT";
        o.tax = "10";
        o.coverUnit = 1;
        o.currency = "$";
        o.billName = "Anna & Bob";
        o.bill = {"", "1 Main St", "", "Springfield", "IL", "United States", "US", "62701", "555", "", "556"};
        o.companyName = "Bob's <Photos>";
        o.email = "anna@example.com";
        o.softwareVersion = "0.1.0";
        o.labId = "7";
        o.products = {catalogueProduct(), coverlessProduct()};
        return o;
    }

    QTemporaryDir dir;
    QString root;
    QString order;
};

TEST_F(OrderDocuments, OrderXmlOfAnOnlineOrderMatchesItsGolden)
{
    FOLOrderDocument o = onlineOrder();
    std::string error;
    ASSERT_TRUE(FOLWriteOrderXml(o, &error)) << error;
    EXPECT_EQ(readAll(order + "/Order.xml"), readAll(FOL_TEST_SOURCE_DIR "/golden/Order_online.xml"));
}

TEST_F(OrderDocuments, OrderXmlOfADiscOrderMatchesItsGolden)
{
    // Disc and folder orders are described before any declaration: no order id, no
    // shipping method, a user-defined product.
    FOLOrderDocument o = onlineOrder();
    o.orderId.clear();
    o.coupon.clear();
    o.shippingId.clear();
    o.shippingName.clear();
    o.shippingTotal.clear();
    // Fills only empty fields, so it has to follow the clear() calls; called earlier it would find
    // 3, Post and 5.00 and change nothing. The document is written with 0, a single blank and 0.0.
    o.applyShippingDefaults();
    FOLOrderProduct user = catalogueProduct();
    user.line.product = "UserDefined";
    user.line.accessoriesAvailable = false;
    user.discount = {};
    o.products = {user};
    ASSERT_TRUE(FOLWriteOrderXml(o));
    EXPECT_EQ(readAll(order + "/Order.xml"), readAll(FOL_TEST_SOURCE_DIR "/golden/Order_disc.xml"));
}

TEST_F(OrderDocuments, OrderXmlNeedsAProductFolderAndReportsAFailedWrite)
{
    FOLOrderDocument o = onlineOrder();
    o.products.clear();
    std::string error;
    EXPECT_FALSE(FOLWriteOrderXml(o, &error));
    EXPECT_FALSE(error.empty());
    o = onlineOrder();
    // Only the first product is moved, to a folder whose parent does not exist. The second still
    // points to a real folder, and the write must fail all the same.
    o.products[0].orderPath = root + "/gone/Mac_1";
    // Emptied so that the message of the first failure cannot satisfy the check after the second.
    error.clear();
    EXPECT_FALSE(FOLWriteOrderXml(o, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(OrderDocuments, PagesAreNamedByTheAlbumAndKeepTheirFileNamesOtherwise)
{
    const QString folder = order + "/Mac_14122026_100000";
    // With the album at hand the pages come in the order of its Index values, 0 Title, 1 Back, 2
    // Middle, each paired with the file of that name.
    const std::vector<FOLOrderPageFile> named = FOLOrderPages(folder, root + "/Hochzeit.xlb");
    const std::vector<FOLOrderPageFile> expected = {
        {"Title", folder + "/Title.qvz"}, {"Back", folder + "/Back.qvz"}, {"Middle", folder + "/Middle.qvz"}};
    EXPECT_EQ(named, expected);
    // Without an album file the pages are named by their files, less the extension, in
    // alphabetical order. A missing folder, tried last, gives an empty list.
    const std::vector<FOLOrderPageFile> own = FOLOrderPages(folder, root + "/missing.xlb");
    const std::vector<FOLOrderPageFile> ownExpected = {
        {"Back", folder + "/Back.qvz"}, {"Middle", folder + "/Middle.qvz"}, {"Title", folder + "/Title.qvz"}};
    EXPECT_EQ(own, ownExpected);
    EXPECT_TRUE(FOLOrderPages(root + "/none", root + "/Hochzeit.xlb").empty());
}

TEST(OrderDocumentDefaults, EmptyShippingFieldsTakeTheirDefaults)
{
    FOLOrderDocument o;
    o.applyShippingDefaults();
    EXPECT_EQ(o.shippingId, "0");
    EXPECT_EQ(o.shippingName, " ");
    EXPECT_EQ(o.shippingTotal, "0.0");
    o.shippingId = "2";
    o.applyShippingDefaults();
    EXPECT_EQ(o.shippingId, "2");
}

// The id is the text of the first child of content, whatever that element is called, and codes 0
// and 23 both let it through. Code 00 is refused because the code is compared as text and not as a
// number. An id holding a blank and an angle bracket is refused, and so is content that begins
// with text.
TEST(DeclarationReply, TheOrderIdIsRequired)
{
    struct Case {
        const char* what;
        const char* reply;
        bool ok;
        const char* orderId;
    };
    const Case cases[] = {
        {"declared", "<r><s><c>0</c></s><content><order_id>4711</order_id><form_based_payment_url>https://pay/f"
                     "</form_based_payment_url><url_success>https://pay/ok</url_success><url_failure>https://pay/no"
                     "</url_failure></content></r>", true, "4711"},
        {"no payment due", "<r><s><c>23</c></s><content><id>99</id></content></r>", true, "99"},
        {"any first element", "<r><s><c>0</c></s><content><x>A-1</x></content></r>", true, "A-1"},
        {"two zeros", "<r><s><c>00</c></s><content><id>1</id></content></r>", false, "old"},
        {"no order id", "<r><s><c>0</c></s><content><id/></content></r>", false, "old"},
        {"no content", "<r><s><c>0</c></s></r>", false, "old"},
        {"id unfit for a name", "<r><s><c>0</c></s><content><id>4 7&lt;</id></content></r>", false, "old"},
        {"text first", "<r><s><c>0</c></s><content>x<id>1</id></content></r>", false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded with old, so the refused cases show that a failed read leaves the earlier order
        // id in place.
        FOLDeclarationReply out{"old", "", "", ""};
        QStringList log;
        EXPECT_EQ(FOLReadOrderDeclaration(FOLOrderReply::read(c.reply), out, [&](const QString& e) { log << e; }), c.ok);
        EXPECT_EQ(out.orderId, c.orderId);
    }
    // The empty url_success and the two absent URLs leave the given values as they were. Only the
    // empty element is logged, so log holds exactly one line.
    FOLDeclarationReply out{"", "keep", "keep", "keep"};
    QStringList log;
    ASSERT_TRUE(FOLReadOrderDeclaration(
        FOLOrderReply::read("<r><s><c>0</c></s><content><id>5</id><url_success/></content></r>"), out,
        [&](const QString& e) { log << e; }));
    EXPECT_EQ(out.successUrl, "keep");
    EXPECT_EQ(out.paymentUrl, "keep");
    EXPECT_EQ(log, QStringList{"\n Read Order Declaration : URL_Success Missing !"});
}

class Declaration : public OrderDocuments {
protected:
    void SetUp() override
    {
        OrderDocuments::SetUp();
        FOLTestEventLoop::ensureApplication();
        ASSERT_TRUE(server.listen());
        log = std::make_unique<FOLLogger>(std::filesystem::path(dir.path().toStdString()) / "Order.log");
        service = std::make_unique<FOLOrderService>(FOLOrderServiceConfig{server.base() + "/svc/", "7", "12"}, *log);
        service->onAlert = [this](const QString& text) { alerts << text; };
        service->setTimeoutLimitMs(3000);
        // Opening the session uses up this reply and gives the service its session id and DTD
        // base. The session request is therefore received()[0] in the tests.
        server.queue("/svc/", "<r><s><c>0</c></s><content><ocsid>S1</ocsid><Dtdurl>D/</Dtdurl></content></r>");
        bool done = false;
        service->sessionRequest([&](bool) { done = true; });
        ASSERT_TRUE(FOLTestEventLoop::runUntil([&] { return done; }, 10000));
    }
    // The reply is queued before the request goes out, so the server has it ready. EXPECT is used
    // because ASSERT does not compile in a function that returns a value; after a time-out ok is
    // still false.
    bool declare(const QByteArray& reply)
    {
        server.queue("/svc/", reply);
        bool done = false, ok = false;
        service->OrderDeclarationUploadrequest(onlineOrder(), [&](bool r) { done = true; ok = r; });
        EXPECT_TRUE(FOLTestEventLoop::runUntil([&] { return done; }, 10000));
        return ok;
    }

    LocalHttpServer server;
    std::unique_ptr<FOLLogger> log;
    // Declared after the server and the logger, and so destroyed before them.
    std::unique_ptr<FOLOrderService> service;
    QStringList alerts;
};

TEST_F(Declaration, ArrivesAsItsGoldenAndTakesTheOrderId)
{
    ASSERT_TRUE(declare("<r><s><c>0</c></s><content><order_id>4711</order_id><form_based_payment_url>https://pay/f"
                        "</form_based_payment_url><url_success>https://pay/ok</url_success><url_failure>https://pay/no"
                        "</url_failure></content></r>"));
    ASSERT_EQ(server.received().size(), 2u);
    // The golden holds @ORDER@ in place of the order folder, whose path lies in a temporary
    // directory and differs on each run.
    const QByteArray expected = readAll(FOL_TEST_SOURCE_DIR "/golden/orderdeclaration_request.xml").replace("@ORDER@", order.toUtf8());
    EXPECT_EQ(server.received()[1].body, expected);
    EXPECT_EQ(service->declaration().orderId, "4711");
    EXPECT_EQ(service->declaration().paymentUrl, "https://pay/f");
    EXPECT_EQ(service->declaration().successUrl, "https://pay/ok");
    EXPECT_EQ(service->declaration().failureUrl, "https://pay/no");
    // Whatever its name suggests, this flag is true after a successful exchange and false after a
    // failed one.
    EXPECT_TRUE(service->state().bErrorCode);
    EXPECT_TRUE(alerts.isEmpty());
}

// All three exchanges use one service, so the last also shows that failures do not block a later
// declaration. Code 4 shows the lab's error text, code 0 with an empty id fails too and raises the
// second alert, and code 23 with an id is accepted.
TEST_F(Declaration, RefusalsAndRepliesWithoutAnIdFail)
{
    EXPECT_FALSE(declare("<r><s><c>4</c><errortext>Closed</errortext></s></r>"));
    EXPECT_EQ(alerts, QStringList{"Closed"});
    EXPECT_FALSE(declare("<r><s><c>0</c></s><content><order_id></order_id></content></r>"));
    EXPECT_FALSE(service->state().bErrorCode);
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(service->declaration().orderId.isEmpty());
    EXPECT_TRUE(declare("<r><s><c>23</c></s><content><order_id>12</order_id></content></r>"));
    EXPECT_EQ(service->declaration().orderId, "12");
}

} // namespace
