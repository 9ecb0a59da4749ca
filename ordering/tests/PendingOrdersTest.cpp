/*
 * Checks the list of pending orders that FOLPendingOrders keeps in one XML file. Entries are added
 * or replaced by createxmlPendingOrder, marked by markUploaded, removed by deleteOrderDetail and
 * read back by readPendingOrder. Each entry has an element named after its order id, which is why
 * ids are restricted and a repeated id replaces its entry. The tests look at the returned orders
 * and also at the raw bytes, since the position of some elements matters to other readers of the
 * file.
 */
#include "FOLPendingOrders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest makes a new fixture object for each test, so each one starts with an empty temporary
// folder and no orders file.
class PendingOrders : public ::testing::Test {
protected:
    fs::path file() const { return fs::path(dir.path().toStdString()) / "PendingOrder.xml"; }
    // Fills the fields up to the date by position, so their order must match the struct. Customer,
    // delivery, charge and upload mark keep their defaults, which stand for an entry that does not
    // know them.
    static FOLPendingOrder order(const QString& id)
    {
        return {id, "/app/Order/Order_" + id, "S-" + id, true, "Wedding", "Albums", "Classic", "Linen",
                "25.00", "14/12/2026 10:00:00"};
    }
    // Gives an empty array when the file cannot be opened, so a missing file looks like an empty
    // one here; exists() tells them apart.
    QByteArray bytes() const
    {
        QFile f(QString::fromStdString(file().string()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads through a new FOLPendingOrders, so the result comes from the file and not from
    // anything the object under test might remember.
    QStringList ids() const
    {
        QStringList out;
        for (const FOLPendingOrder& o : FOLPendingOrders(file()).readPendingOrder())
            out << o.id;
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(PendingOrders, OrdersRoundTripInTheOrderWritten)
{
    FOLPendingOrders pending(file());
    EXPECT_FALSE(pending.exists());
    // A missing file is an ordinary state and reads as no orders.
    EXPECT_TRUE(pending.readPendingOrder().empty());
    ASSERT_TRUE(pending.createxmlPendingOrder(order("4711")));
    ASSERT_TRUE(pending.createxmlPendingOrder(order("4712")));
    const auto orders = pending.readPendingOrder();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].id, "4711");
    EXPECT_EQ(orders[1].id, "4712");
    const FOLPendingOrder expected = order("4711");
    EXPECT_EQ(orders[0].path, expected.path);
    EXPECT_EQ(orders[0].sessionId, expected.sessionId);
    EXPECT_EQ(orders[0].product, expected.product);
    EXPECT_EQ(orders[0].price, expected.price);
    EXPECT_EQ(orders[0].date, expected.date);
    EXPECT_TRUE(bytes().contains("<MyPendingOrder xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""));
    EXPECT_TRUE(bytes().contains("<Payment>YES</Payment>"));
}

// Who ordered, how the order is delivered and whether it was charged are kept after the
// project details; an entry written without them reads as not knowing them.
TEST_F(PendingOrders, TheCustomerTheDeliveryAndTheChargeRoundTripWhenKnown)
{
    FOLPendingOrders pending(file());
    FOLPendingOrder known = order("4711");
    known.customer = "anna@example.com";
    // Zero and false are real answers here and must not be read back as the unknown values, which
    // are -1 and an empty optional.
    known.delivery = 0;
    known.charged = false;
    ASSERT_TRUE(pending.createxmlPendingOrder(known));
    ASSERT_TRUE(pending.createxmlPendingOrder(order("4712")));
    const auto orders = pending.readPendingOrder();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].customer, "anna@example.com");
    EXPECT_EQ(orders[0].delivery, 0);
    EXPECT_EQ(orders[0].charged, std::optional<bool>(false));
    EXPECT_TRUE(orders[1].customer.isEmpty());
    EXPECT_EQ(orders[1].delivery, -1);
    EXPECT_FALSE(orders[1].charged.has_value());
    const QByteArray text = bytes();
    // Only the first entry has a customer, so the first closing tag found is the one of the same
    // entry.
    EXPECT_LT(text.indexOf("</ProjectDetails>"), text.indexOf("<Customer>anna@example.com</Customer>"));
}

TEST_F(PendingOrders, ARepeatedIdReplacesItsEntry)
{
    FOLPendingOrders pending(file());
    ASSERT_TRUE(pending.createxmlPendingOrder(order("1")));
    ASSERT_TRUE(pending.createxmlPendingOrder(order("2")));
    FOLPendingOrder again = order("1");
    again.sessionId = "NEW";
    ASSERT_TRUE(pending.createxmlPendingOrder(again));
    const auto orders = pending.readPendingOrder();
    ASSERT_EQ(orders.size(), 2u);
    // The replaced entry keeps its place: order 1 is still ahead of order 2 and does not move to
    // the end.
    EXPECT_EQ(orders[0].id, "1");
    EXPECT_EQ(orders[0].sessionId, "NEW");
}

TEST_F(PendingOrders, IdsThatCannotNameAnElementAreRefused)
{
    FOLPendingOrders pending(file());
    // The id becomes part of an element name, so an empty id, a space, "<" and "/" are refused.
    // The last one is a UTF-8 "é", which shows that letters outside ASCII are refused too.
    for (const char* id : {"", "4 7", "a<b", "x/y", "\xC3\xA9"}) {
        // Declared inside the loop so that a message left from one id cannot satisfy the check for
        // the next.
        std::string error;
        EXPECT_FALSE(pending.createxmlPendingOrder(order(QString::fromUtf8(id)), &error)) << id;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(pending.exists());
}

TEST_F(PendingOrders, DeletingTheLastEntryDeletesTheFile)
{
    FOLPendingOrders pending(file());
    ASSERT_TRUE(pending.createxmlPendingOrder(order("1")));
    ASSERT_TRUE(pending.createxmlPendingOrder(order("2")));
    // Deleting an id that is not in the file counts as success and leaves the other entries alone.
    EXPECT_TRUE(pending.deleteOrderDetail("3"));
    EXPECT_EQ(ids(), QStringList({"1", "2"}));
    EXPECT_TRUE(pending.deleteOrderDetail("1"));
    EXPECT_EQ(ids(), QStringList({"2"}));
    EXPECT_TRUE(pending.deleteOrderDetail("2"));
    EXPECT_FALSE(pending.exists());
}

TEST_F(PendingOrders, AnUnreadableFileIsKeptAsideAndANewOneStarted)
{
    // Three kinds of damage: XML that breaks off in the middle, well-formed XML with the wrong
    // root element, and two bytes that hold no document at all.
    const QByteArray damaged[] = {"<MyPendingOrder><root><OrderManager><Order><OrderID_1>", "<x/>", "\xff\xfe"};
    for (const QByteArray& content : damaged) {
        SCOPED_TRACE(content.toStdString());
        // Clears what the previous round left behind, so that the copy checked below comes from
        // this round.
        fs::remove(file());
        fs::remove(fs::path(file()) += ".damaged");
        {
            // The inner block closes the file, which writes out its content before the orders are
            // read.
            QFile f(QString::fromStdString(file().string()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        FOLPendingOrders pending(file());
        EXPECT_TRUE(pending.readPendingOrder().empty());
        ASSERT_TRUE(pending.createxmlPendingOrder(order("9")));
        EXPECT_EQ(ids(), QStringList({"9"}));
        QFile aside(QString::fromStdString(file().string()) + ".damaged");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, so that nothing of the damaged list is lost.
        EXPECT_EQ(aside.readAll(), content);
    }
}

// An order whose folder arrived is marked after its project details, where a reader that
// knows nothing of the mark still finds everything else in its place.
TEST_F(PendingOrders, AnArrivedOrderIsMarkedAfterItsDetailsAndOthersStayAsTheyWere)
{
    FOLPendingOrders pending(file());
    ASSERT_TRUE(pending.createxmlPendingOrder(order("1")));
    ASSERT_TRUE(pending.createxmlPendingOrder(order("2")));
    const QByteArray unmarked = bytes();
    // An order that has not arrived has no such element at all, rather than one saying NO.
    EXPECT_FALSE(unmarked.contains("Uploaded"));
    EXPECT_TRUE(pending.markUploaded("3"));
    EXPECT_EQ(bytes(), unmarked) << "an order the file does not hold changes nothing";

    // Marking twice must succeed both times and still leave one element, as the count below
    // checks.
    for (int twice = 0; twice < 2; ++twice)
        ASSERT_TRUE(pending.markUploaded("2"));
    const auto orders = pending.readPendingOrder();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_FALSE(orders[0].uploaded);
    EXPECT_TRUE(orders[1].uploaded);
    EXPECT_EQ(orders[1].sessionId, "S-2");
    EXPECT_EQ(orders[1].price, "25.00");
    const QByteArray marked = bytes();
    EXPECT_EQ(marked.count("<Uploaded>YES</Uploaded>"), 1);
    // The search starts at the entry of order 2, because the first closing tag in the file belongs
    // to order 1.
    EXPECT_LT(marked.indexOf("</ProjectDetails>", marked.indexOf("<OrderID_2>")), marked.indexOf("<Uploaded>"));
    EXPECT_LT(marked.indexOf("<Uploaded>"), marked.indexOf("</OrderID_2>"));

    // Writing the entry again keeps the mark it carries.
    FOLPendingOrder again = orders[1];
    // Changing the date makes this a real replacement of the entry, with the mark carried over
    // from the order read before.
    again.date = "15/12/2026 08:00:00";
    ASSERT_TRUE(pending.createxmlPendingOrder(again));
    EXPECT_TRUE(pending.readPendingOrder()[1].uploaded);
}

TEST_F(PendingOrders, AFailedWriteIsReported)
{
    // A folder where the file belongs: nothing can replace it.
    fs::create_directory(file());
    FOLPendingOrders pending(file());
    std::string error;
    EXPECT_FALSE(pending.createxmlPendingOrder(order("2"), &error));
    EXPECT_FALSE(error.empty());
    // The folder must still be in its place: a failed write neither removes it nor moves it aside.
    EXPECT_TRUE(fs::is_directory(file()));
}

} // namespace
