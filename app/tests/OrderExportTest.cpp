/*
 * Runs order exports through a real controller and compares what the dialog, the alerts and the
 * order folders show afterwards. SetUp fills a basket with two copies of a three-page demo album,
 * so a full export has six pages. Tests then change the basket, the delivery mode or the renderer,
 * call BeginExport and wait for the workers. The dialog writes its calls into one ordered list,
 * and the alert answerer collects messages. Where the order of pages or the timing matters, a
 * shell script replaces the renderer and logs each start.
 */
#include "support/AppTestSupport.h"

#include "FOLController.h"
#include "FOLExportRequester.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "support/TestEventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The export and order dialog with a basket, noting what it is told.
class TestOrderDialog : public FOLOrderExportRequester {
public:
    QStringList arrAddName() const override { return names; }
    QStringList arrAddPath() const override { return albums; }
    QStringList arrAddOrderPath() const override { return folders; }
    int deliveryMode() const override { return mode; }
    void startProgress(int minimum, int maximum) override { calls << QStringLiteral("progress %1 %2").arg(minimum).arg(maximum); }
    void advanceProgress(double step) override { calls << QStringLiteral("advance %1").arg(step); }
    void hideProgress() override { calls << QStringLiteral("hide progress"); }
    void setPageDisplay(const QString& text) override { calls << text; }
    void hidePageDisplay() override { calls << QStringLiteral("hide page"); }
    void setStatusText(const QString& text) override { calls << QStringLiteral("status ") + text; }
    void enableCloseButton() override { calls << QStringLiteral("close enabled"); }
    bool createOrderXml() override
    {
        calls << QStringLiteral("order xml");
        return true;
    }
    void orderProcess() override { calls << QStringLiteral("order process"); }

    // Parallel lists: entry i of all three describes the same album, so anything added to the
    // basket must be appended to each of them.
    QStringList names, albums, folders;
    int mode = 0;
    QStringList calls;
};

class OrderExportTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { AppTestSupport::guiApplication("OrderExportTest"); }

    void SetUp() override
    {
        m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        ASSERT_TRUE(AppTestSupport::renderLabPagesAt(m_app, 100));
        // The answerer collects the message and returns 0 at once. It captures this fixture, so
        // TearDown has to replace it before the fixture is gone.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return 0;
        });
        for (const char* name : {"A", "B"})
            addAlbum(QLatin1String(name));
    }

    void TearDown() override
    {
        // The controller goes first: it was handed a pointer to m_dialog, which as a later member
        // would be destroyed before it. An alert raised while it shuts down also still finds the
        // answerer in place.
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }

    // A copy of the demo album in the basket, with its order folder.
    void addAlbum(const QString& name)
    {
        // For album A this gives basket/A/Demo.xlb with its pages in basket/A/Demo, and order/A
        // for the results.
        const QString basket = m_dir.path() + "/basket/" + name;
        const QString demo = QString::fromStdString((m_app / "Demo Album").string());
        QDir().mkpath(basket + "/Demo");
        ASSERT_TRUE(QFile::copy(demo + "/Demo.xlb", basket + "/Demo.xlb"));
        for (const QString& page : QDir(demo + "/Demo").entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(demo + "/Demo/" + page, basket + "/Demo/" + page));
        const QString order = m_dir.path() + "/order/" + name;
        QDir().mkpath(order);
        m_dialog.names << name;
        m_dialog.albums << basket + "/Demo.xlb";
        m_dialog.folders << order;
    }
    void rewrite(const QString& file, const std::function<void(QByteArray&)>& change)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        // The file must be closed here, because QFile refuses to open one that is already open.
        f.close();
        change(bytes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString output(const char* album, const char* page) const
    {
        return m_dir.path() + "/order/" + album + "/" + page + ".qvz";
    }
    // A stand-in renderer that notes the page files it is given; gated, it waits for the
    // gate file first.
    void fakeRenderer(bool gated = false)
    {
        // The script gets the page file as $1 and the output file as $2. It logs the page before
        // it waits at the gate, so a test can tell that a renderer has started while it is still
        // held. The output is written last and is plain text, good only for checking that it
        // exists.
        QByteArray body = "echo \"$1\" >> \"" + (m_dir.path() + "/runs").toUtf8() + "\"\n";
        if (gated)
            body += "while [ ! -e \"" + (m_dir.path() + "/gate").toUtf8() + "\" ]; do sleep 0.02; done\n";
        body += "echo page > \"$2\"\n";
        m_controller->setOutpressProgram(AppTestSupport::writeScript(m_dir.path() + "/renderer", body).toStdString());
    }
    QStringList runs() const
    {
        QFile in(m_dir.path() + "/runs");
        QStringList names;
        // A log that does not exist yet gives an empty list, meaning no renderer has started. Only
        // the last three path parts are kept, such as A/Demo/Page001.xpg, which drops the
        // temporary folder.
        if (in.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(in.readAll()).split('\n', Qt::SkipEmptyParts))
                names << line.section('/', -3, -1);
        return names;
    }
    void exportOrder()
    {
        // BeginExport returns while the export is still running, so results may be checked only
        // after the wait, which allows up to five minutes.
        m_controller->BeginExport(&m_dialog);
        ASSERT_TRUE(m_controller->waitForExportWorkers(300000));
    }
    static QString text(const char* key) { return FOLMac_Edtr_Alert::text(QLatin1String(key)); }
    // The calls expected after the last page in delivery mode 0, in this order.
    QStringList completion() const { return {"order xml", "hide progress", "status Order saved", "hide page", "order process"}; }

    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> m_controller;
    TestOrderDialog m_dialog;
    QStringList m_alerts;
};

TEST_F(OrderExportTest, EveryPageOfTheBasketBecomesAPageForTheLab)
{
    exportOrder();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join('|').toStdString();
    for (const char* album : {"A", "B"}) {
        for (const char* page : {"Page001", "Page002", "Page003"}) {
            // The lab's protected format, at the export size and resolution of the settings.
            auto bitmap = FOLMacCMBitmap::fromFile(output(album, page).toStdString(),
                                                   m_controller->GetLMCPassword().c_str(), false);
            ASSERT_TRUE(bitmap) << output(album, page).toStdString();
            EXPECT_EQ(bitmap->pixelsWide(), 800);  // 8 × 6 inches at 100 DPI
            EXPECT_EQ(bitmap->pixelsHigh(), 600);
            EXPECT_EQ(bitmap->getXDpi(), 100);
            EXPECT_EQ(bitmap->getYDpi(), 100);
        }
    }
    QStringList expected = {"progress 0 6"};
    // The page number starts again with each album: for i = 4, (4 - 1) % 3 + 1 gives 1, the first
    // page of B. Both albums appear as Demo, not under their basket names A and B.
    for (int i = 1; i <= 6; ++i)
        expected << "advance 1" << text("Project Name") + "Demo," + text("Page") + QString::number((i - 1) % 3 + 1) + "/3";
    expected << completion();
    EXPECT_EQ(m_dialog.calls, expected);
    EXPECT_FALSE(m_controller->isOrderExportRunning());
}

TEST_F(OrderExportTest, ABrokenPageIsNamedAndTheOrderStops)
{
    // Cutting the last path part turns basket/A/Demo.xlb into basket/A. The new content opens
    // three elements and closes none, so it is not well-formed XML.
    rewrite(m_dialog.albums[0].section('/', 0, -2) + "/Demo/Page002.xpg",
            [](QByteArray& bytes) { bytes = "<PageOrTemplate><Document><Objects>"; });
    exportOrder();
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].startsWith(text("IDS_EXPORT_FAILED") + "\nDemo " + text("IDS_PAGE") + " 2 (Page002): "
                                       "Outpress ended with status "))
        << m_alerts[0].toStdString();
    EXPECT_TRUE(m_alerts[0].contains("Page002.xpg")) << m_alerts[0].toStdString();
    EXPECT_TRUE(QFile::exists(output("A", "Page001")));
    // Neither the rest of album A nor the start of album B may be rendered after the failure,
    // while the page finished before it stays.
    for (const auto& [album, page] : {std::pair{"A", "Page002"}, {"A", "Page003"}, {"B", "Page001"}})
        EXPECT_FALSE(QFile::exists(output(album, page))) << album << page;
    // No order description, no continuation: the dialog can be closed.
    EXPECT_FALSE(m_dialog.calls.contains("order xml"));
    EXPECT_FALSE(m_dialog.calls.contains("order process"));
    EXPECT_EQ(m_dialog.calls.last(), "close enabled");
    EXPECT_FALSE(m_controller->isOrderExportRunning());
}

TEST_F(OrderExportTest, PagesGoInIndexOrderAndTheModeDecidesTheCompletion)
{
    fakeRenderer();
    // The first album lists its pages with the indexes 2, 0, 1.
    rewrite(m_dialog.albums[0], [](QByteArray& xml) {
        // The # keeps an index that was already changed from being matched again. Without it, 0
        // would become 2, and the last step, looking for the first 2, would turn that same entry
        // into 1. The marks are removed once all three are set.
        for (const auto& [from, to] : {std::pair{"<Index>0</Index>", "<Index>#2</Index>"},
                                       {"<Index>1</Index>", "<Index>#0</Index>"},
                                       {"<Index>2</Index>", "<Index>#1</Index>"}})
            xml.replace(xml.indexOf(from), qstrlen(from), to);
        xml.replace("<Index>#", "<Index>");
    });
    m_dialog.mode = 1;
    exportOrder();
    // Index 0 now belongs to Page002, 1 to Page003 and 2 to Page001. Album B is unchanged and
    // keeps its file order.
    EXPECT_EQ(runs(), QStringList({"A/Demo/Page002.xpg", "A/Demo/Page003.xpg", "A/Demo/Page001.xpg",
                                   "B/Demo/Page001.xpg", "B/Demo/Page002.xpg", "B/Demo/Page003.xpg"}));
    EXPECT_FALSE(m_dialog.calls.contains("order xml"));
    EXPECT_EQ(m_dialog.calls.last(), "order process");

    m_dialog.calls.clear();
    m_dialog.mode = 3;  // not a delivery mode: the completion changes nothing
    exportOrder();
    EXPECT_EQ(m_dialog.calls.last(), text("Project Name") + "Demo," + text("Page") + "3/3");
}

TEST_F(OrderExportTest, WhatStopsAnOrderBeforeOrWhileItRuns)
{
    // Each case breaks one thing and names a piece of text the alert must contain. The last two
    // damage only the second album yet expect no renderer start, so the whole basket has to be
    // checked before the first page is rendered.
    const struct {
        const char* what;
        std::function<void(OrderExportTest&)> prepare;
        const char* named;
        int runs;
    } cases[] = {
        {"no renderer",
         [](OrderExportTest& t) { t.m_controller->setOutpressProgram(t.m_app / "no such program"); },
         "Outpress could not be started", 0},
        {"a page name outside the album",
         [](OrderExportTest& t) {
             t.fakeRenderer();
             // This edit stays on disk for the cases after it, since the loop restores only the
             // list of album paths.
             t.rewrite(t.m_dialog.albums[1],
                       [](QByteArray& xml) { xml.replace("<AlbumPageName>Page002<", "<AlbumPageName>../../x<"); });
         },
         "names a page outside its folder", 0},
        {"an album that cannot be read",
         [](OrderExportTest& t) {
             t.fakeRenderer();
             t.m_dialog.albums[1] += ".gone";
         },
         ".gone", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_alerts.clear();
        m_dialog.calls.clear();
        // The script appends to its log, so starts from an earlier case would otherwise be counted
        // again.
        QFile::remove(m_dir.path() + "/runs");
        const QStringList albums = m_dialog.albums;
        c.prepare(*this);
        exportOrder();
        ASSERT_EQ(m_alerts.size(), 1);
        EXPECT_TRUE(m_alerts[0].startsWith(text("IDS_EXPORT_FAILED")));
        EXPECT_TRUE(m_alerts[0].contains(QLatin1String(c.named))) << m_alerts[0].toStdString();
        EXPECT_EQ(runs().size(), c.runs);
        EXPECT_FALSE(m_dialog.calls.contains("order process"));
        EXPECT_TRUE(m_dialog.calls.contains("close enabled"));
        m_dialog.albums = albums;
    }
}

TEST_F(OrderExportTest, ASecondStartIsRefusedWhileAnOrderRuns)
{
    fakeRenderer(true);
    m_controller->BeginExport(&m_dialog);
    EXPECT_TRUE(m_controller->isOrderExportRunning());
    // The copy has the same basket but also the calls noted so far, which are cleared so that any
    // call to the refused dialog would show.
    TestOrderDialog other = m_dialog;
    other.calls.clear();
    m_controller->BeginExport(&other);
    EXPECT_EQ(m_alerts, QStringList({text("IDS_DLGEXPORT_MSG2")}));
    EXPECT_TRUE(other.calls.isEmpty());
    // Opening for writing creates the file, and its existence is all the script looks for. It
    // stays there, so the remaining pages pass without waiting.
    QFile(m_dir.path() + "/gate").open(QIODevice::WriteOnly);
    ASSERT_TRUE(m_controller->waitForExportWorkers(60000));
    EXPECT_EQ(runs().size(), 6);
    EXPECT_EQ(m_dialog.calls.last(), "order process");
}

// The program quits while an order runs: the renderer is ended and nothing waits.
TEST_F(OrderExportTest, QuittingEndsTheRunningRenderer)
{
    fakeRenderer(true);
    m_controller->BeginExport(&m_dialog);
    // The renderer is a child process: give it a busy machine's time to start.
    const QDeadlineTimer deadline(60000);
    // The log line is the sign that the script is running. Turning the event loop lets the
    // controller's pending work proceed during the wait.
    while (runs().isEmpty() && !deadline.hasExpired()) {
        FOLTestEventLoop::turn();
        QThread::msleep(5);
    }
    ASSERT_EQ(runs().size(), 1);
    // The gate is never opened, so the script cannot finish by itself and a destructor that waited
    // for it would hang. The output is written only after the gate, so a missing Page001 shows
    // that the script never got past it.
    m_controller.reset();
    EXPECT_EQ(runs().size(), 1);
    EXPECT_FALSE(QFile::exists(output("A", "Page001")));
    EXPECT_FALSE(m_dialog.calls.contains("order process"));
}

} // namespace
