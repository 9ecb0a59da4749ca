// The companion programs: the updaters' hand-over file and their start, the sibling
// programs, the system reporter's preferences, the viewer's question and the About window.
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "FOLController.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLMacAboutDlg.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLSingleInstance.h"
#include "FOLUpdateHandOver.h"
#include "FOLXmlFile.h"
#include "support/LocalHttpServer.h"
#include "MagnataWriter.h"
#include "NVXProfileKey.h"
#include "WindowTestApplication.h"
#include "support/TestEventLoop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Turns the event loop until done() holds or the time is up. done() runs on every pass and once
// more at the end, so it must be repeatable, and a condition met in the last turn still counts. A
// timeout gives false.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        FOLTestEventLoop::turn();
    return done();
}

// The children of the root element: name and text, in order.
std::vector<std::pair<std::string, std::string>> handOverElements(const fs::path& file)
{
    // The root comes first with an empty text, then its direct children. A file that cannot be
    // loaded or has no root gives an empty list, so a comparison with expected elements fails
    // instead of crashing.
    std::vector<std::pair<std::string, std::string>> elements;
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, file, false) || !document.RootElement())
        return elements;
    elements.emplace_back(document.RootElement()->Value(), "");
    // GetText() is null for an element without text; it is stored as an empty string.
    for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
        elements.emplace_back(e->Value(), e->GetText() ? e->GetText() : "");
    return elements;
}

// The processes whose program lies in the folder (the updaters a start left running).
std::vector<pid_t> programsRunningFrom(const fs::path& folder)
{
    std::vector<pid_t> pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // In /proc only the all-digit names are processes; the other entries are skipped before
        // std::stol sees them.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // The link cannot be read for a process that has just ended or belongs to another user. ec
        // is then set and the entry is passed over. The folder is compared exactly, so programs in
        // subfolders do not count.
        const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
        if (!ec && exe.parent_path() == folder)
            pids.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return pids;
}

TEST(UpdateHandOver, AddressesOfBothUpdaters)
{
    // The address has 28 + 120 + 21 = 169 characters, so a short fixed buffer would cut it.
    const QString longAddress = QStringLiteral("https://updates.example.org/") + QString(120, QLatin1Char('x')) +
                                QStringLiteral("/folianto/release.xml");
    struct Case {
        QString address, content, software;
    } cases[] = {
        {"http://lab.example/updates/folianto/release.xml", "http://lab.example/updates/Folianto2.0/release.xml",
         "http://lab.example/updates/Software_Folianto_Mac/release.xml"},
        // Without "folianto" the content address is the address.
        {"http://lab.example/a/b/f", "http://lab.example/a/b/f", "http://lab.example/a/Software_Folianto_Mac/f"},
        // A host and one file: both drops take the file and then the host.
        {"http://host/f", "http://host/f", "http:///Software_Folianto_Mac/f"},
        // The scheme is kept, never turned into http.
        {"https://secure.example/x/y/z.xml", "https://secure.example/x/y/z.xml",
         "https://secure.example/x/Software_Folianto_Mac/z.xml"},
        {"host/a/b/f", "host/a/b/f", "http://host/a/Software_Folianto_Mac/f"},
        // Nothing is cut, however long the address.
        {longAddress, QString(longAddress).replace("folianto", "Folianto2.0"),
         "https://updates.example.org/" + QString(120, QLatin1Char('x')) + "/Software_Folianto_Mac/release.xml"},
        {"", "", "http:///Software_Folianto_Mac/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(FOLContentUpdateUrl(c.address), c.content);
        EXPECT_EQ(FOLSoftwareUpdateUrl(c.address), c.software);
    }
}

TEST(UpdateHandOver, FileAndIndicator)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const fs::path file = folder / "UpdateXMLPath.xml";
    // Without a file the indicator changes nothing and makes no file.
    EXPECT_FALSE(FOLSetUpdateIndicator(file, "auto"));
    EXPECT_FALSE(fs::exists(file));

    // The writer takes the folder and chooses the file name itself, while FOLSetUpdateIndicator
    // takes the whole path. Both must mean the same UpdateXMLPath.xml.
    ASSERT_TRUE(FOLWriteUpdateXml(folder, "https://lab.example/u/folianto/r.xml"));
    std::ifstream in(file);
    std::string declaration;
    // The declaration is read as raw text because handOverElements() returns elements only and
    // would not notice a change in it.
    std::getline(in, declaration);
    EXPECT_EQ(declaration, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
    using Elements = std::vector<std::pair<std::string, std::string>>;
    // The vector comparison also fixes the order: the root, the content address, then the software
    // address.
    const Elements written{{"LABINFO", ""},
                           {"UPDATEURL", "https://lab.example/u/Folianto2.0/r.xml"},
                           {"UPDATEURL_SOFTWARE", "https://lab.example/u/Software_Folianto_Mac/r.xml"}};
    EXPECT_EQ(handOverElements(file), written);

    ASSERT_TRUE(FOLSetUpdateIndicator(file, "auto"));
    Elements withIndicator = written;
    withIndicator.emplace_back("Indicator", "auto");
    EXPECT_EQ(handOverElements(file), withIndicator);
    // The first call appended the element as the last child. A second call must replace its text:
    // a second Indicator element would make the list longer than expected.
    ASSERT_TRUE(FOLSetUpdateIndicator(file, "manual"));
    withIndicator.back().second = "manual";
    EXPECT_EQ(handOverElements(file), withIndicator);

    // A file without a root element stays as it is.
    std::ofstream(file, std::ios::trunc) << "<?xml version=\"1.0\" ?>";
    EXPECT_FALSE(FOLSetUpdateIndicator(file, "auto"));
}

// The notifications of this program's tests travel on a bus of their own: other test
// programs running beside them post on the session bus too.
void useOwnSessionBus()
{
    // The bus is static, so the tests of this process share one, and it lives until the program
    // ends. Later calls only set the same address again.
    static AppTestSupport::PrivateBus bus;
    // Qt reads this variable when it connects to the session bus, so it must be set before
    // anything in the process uses that bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
}

// Each test works on its own copy of the application folder, with alerts recorded instead of
// answered by a user. start() builds the controller on that copy; a test that needs windows makes
// them afterwards, and TearDown() takes everything down in the reverse order.
class CompanionProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bus address comes first, before the application object and the controller can open a
        // connection.
        useOwnSessionBus();
        WindowTestApplication();
        m_root = fs::path(m_dir.path().toStdString());
        m_app = m_root / "Folianto";
        AppTestSupport::copyApplicationFolder(m_app);
        // Every alert lands in m_alerts and is answered with 0, so a test can check both that an
        // alert came and that none did.
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            m_alerts.push_back(alert);
            return 0;
        });
    }
    void TearDown() override
    {
        // The windows were built on a reference to the controller, so they go first, and the
        // controller must let go of them before that. m_windows is only set once m_controller
        // exists, hence the single check.
        if (m_windows)
            m_controller->setWindows(nullptr);
        m_windows.reset();
        m_controller.reset();
        // The answerer captures this fixture and must not outlive it.
        FOLMac_Edtr_Alert::setFullAnswerer({});
    }

    // Single-instance mode is off unless a test needs the bus service that goes with it. The
    // result is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    FOLController& start(bool singleInstance = false)
    {
        FOLController::Options options = AppTestSupport::controllerOptions(m_app);
        options.singleInstance = singleInstance;
        m_controller = std::make_unique<FOLController>(options);
        EXPECT_EQ(m_controller->start(), FOLController::StartResult::Running);
        return *m_controller;
    }

    fs::path handOverFile() const { return m_app / "Updater" / "UpdateXMLPath.xml"; }

    std::string indicator() const
    {
        for (const auto& [name, text] : handOverElements(handOverFile()))
            if (name == "Indicator")
                return text;
        return "<none>";
    }

    // Members are destroyed in reverse order, so the temporary folder, declared first, is removed
    // after the windows and the controller are gone.
    QTemporaryDir m_dir;
    fs::path m_root, m_app;
    std::vector<FOLMac_Edtr_Alert::Shown> m_alerts;
    std::unique_ptr<FOLController> m_controller;
    std::unique_ptr<FOLMainWindows> m_windows;
};

TEST_F(CompanionProgramsTest, TheStartRunsBothUpdatersOnTheLabsAddresses)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.listen());
    const QString address = server.base() + "/lab/a/b/c/release.xml";
    // Record 27 carries the release address from which the addresses of both updaters are derived.
    // The file must be written before start(), which launches them.
    ASSERT_TRUE(WriteMagnataFile(m_app / "Magnata.sys", MagnataRecordsFor({{0, "Test Lab"}, {1, "77"},
                                                                           {27, address.toStdString()}})));
    // The updaters are copied into the test's own folder so that programsRunningFrom(m_app) finds
    // these processes and no others.
    for (const char* updater : {"Nuvaro", "Nuvello"})
        fs::copy_file(fs::path(FOL_TEST_APP_DIR) / updater, m_app / updater);

    std::vector<QVariantMap> announced;
    auto& center = FOLDistributedNotificationCenter::defaultCenter();
    // The observer is registered before start(), so that no early notification is missed. A token
    // of 0 means that the registration failed.
    const int token = center.addObserver("FOLInfo", QString(),
                                         [&](const FOLDistributedNotification& n) { announced.push_back(n.userInfo); });
    ASSERT_NE(token, 0);
    start();

    // The program updater asks for its release on the software address, the content
    // updater on the content address; neither finds one and both end.
    const QString software = "/lab/a/b/Software_Folianto_Mac/release.xml";
    // Both requests are looked up in the list, so it does not matter which updater asks first.
    EXPECT_TRUE(waitFor([&] {
        return server.requests().contains(software) && server.requests().contains("/lab/a/b/c/release.xml");
    })) << server.requests().join(", ").toStdString();
    EXPECT_EQ(indicator(), "auto");
    ASSERT_TRUE(waitFor([&] { return announced.size() == 2; }));
    const QString version = QString::fromStdString(m_controller->applicationVersion());
    // The version is key and value at once, just as "Folianto" is in the other entry.
    for (const QVariantMap& info : announced)
        EXPECT_EQ(info, (QVariantMap{{"Folianto", "Folianto"}, {version, version}}));
    center.removeObserver(token);

    EXPECT_TRUE(waitFor([&] { return programsRunningFrom(m_app).empty(); }));
    // The list is empty when the wait succeeded. Otherwise the leftover updaters are killed, so
    // they do not run on after their folder is deleted.
    for (pid_t pid : programsRunningFrom(m_app))
        ::kill(pid, SIGKILL);
}

TEST_F(CompanionProgramsTest, WithoutTheUpdatersOnlyTheIndicatorChanges)
{
    int announced = 0;
    auto& center = FOLDistributedNotificationCenter::defaultCenter();
    const int token = center.addObserver("FOLInfo", QString(), [&](const FOLDistributedNotification&) { ++announced; });
    FOLController& controller = start();
    EXPECT_EQ(indicator(), "auto");
    // The start marks the file "auto"; a command given by the user marks it "manual".
    controller.onlaunchSoftwareUpdate();
    EXPECT_EQ(indicator(), "manual");
    controller.onlaunchProductUpdate();
    // The value was "manual" before, so this shows only that the product command does not turn it
    // back.
    EXPECT_EQ(indicator(), "manual");
    // The condition never holds, so this just turns the event loop for 300 ms. A late notification
    // would arrive before the count is checked.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(announced, 0);
    center.removeObserver(token);

    // An unreadable hand-over file: the command does nothing.
    fs::remove(handOverFile());
    controller.onlaunchSoftwareUpdate();
    EXPECT_FALSE(fs::exists(handOverFile()));
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(CompanionProgramsTest, SiblingProgramsAndTheReporter)
{
    FOLController& controller = start();
    // The start wrote the reporter's preferences into the user's configuration folder.
    const fs::path ini = controller.reporterPreferencesFile();
    // The preferences lie inside the copied folder, so the test never touches the settings of the
    // user who runs it.
    EXPECT_EQ(ini.parent_path(), m_app / "profile");
    {
        QSettings s(QString::fromStdString(ini.string()), QSettings::IniFormat);
        EXPECT_EQ(s.beginReadArray("DirectoryInfo"), 1);
        s.setArrayIndex(0);
        EXPECT_EQ(s.value("Path").toString().toStdString(), m_app.string());
        // The value is a single space; an empty text would not match.
        EXPECT_EQ(s.value("No_Recursive").toString(), " ");
        EXPECT_EQ(s.value("Filter").toString(), "My_Filter");
        // endArray() leaves the array's group. Without it the GenericInfo keys below would be
        // looked up inside DirectoryInfo.
        s.endArray();
        EXPECT_TRUE(s.value("GenericInfo/OverWrite").toBool());
        EXPECT_EQ(s.value("GenericInfo/Report_File_Name").toString().toStdString(), (m_app / "Lumio Art.rpt").string());
        EXPECT_EQ(s.beginReadArray("PreferencesInfo"), 1);
        s.setArrayIndex(0);
        EXPECT_EQ(s.value("KeyID").toString().toStdString(), NVXProfileKey());
        EXPECT_EQ(s.value("ApplicationID").toString(), "ruv.Folianto");
        s.endArray();
        EXPECT_EQ(s.beginReadArray("SystemInfo"), 2);
        s.setArrayIndex(1);
        EXPECT_EQ(s.value("_name").toString(), "HW");
        EXPECT_EQ(s.value("Flags").toInt(), 0);
        s.endArray();
    }

    // Missing programs: the error alert with each command's text.
    struct Case {
        // Pointers to member functions let one loop run the five commands.
        void (FOLController::*command)();
        const char* key;
        const char* title;
    } cases[] = {
        {&FOLController::launchNVXFTP, "IDS_MSG_EXPORT_NVXFTP", "Error"},
        {&FOLController::launchNVXVellumo, "IDS_MSG_VELLUMO", "Error"},
        {&FOLController::launchNVXConverter, "IDS_MSG_CONVERTER", "Error"},
        {&FOLController::launchNVXViewer, "Viewer", "Error"},
        {&FOLController::launchNVXMailer, "IDS_MSG_SLIDESO", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The list is emptied for each command, so a size of 1 means that this command alone
        // raised the alert.
        m_alerts.clear();
        (controller.*c.command)();
        ASSERT_EQ(m_alerts.size(), 1u);
        EXPECT_EQ(m_alerts[0].informative, FOLMac_Edtr_Alert::text(c.key));
        EXPECT_EQ(m_alerts[0].title, FOLMac_Edtr_Alert::text(c.title));
    }

    // A program that is there starts in the application folder, and nothing is said.
    const fs::path ftp = m_app / "NVX FTP";
    // The script writes into its working directory. Its mark turning up in m_app therefore proves
    // that the program ran and that it was started in that folder. The temporary stream closes the
    // script before it is launched.
    std::ofstream(ftp) << "#!/bin/sh\necho started > \"$PWD/ftp-started\"\n";
    fs::permissions(ftp, fs::perms::owner_all);
    m_alerts.clear();
    controller.launchNVXFTP();
    EXPECT_TRUE(waitFor([&] { return fs::exists(m_app / "ftp-started"); }));
    EXPECT_TRUE(m_alerts.empty());
}

TEST_F(CompanionProgramsTest, TheViewerAsksOverTheBus)
{
    // Single-instance mode is needed here, because the question goes to the service of
    // FOLSingleInstance.
    FOLController& controller = start(true);
    ASSERT_TRUE(controller.openAlbumFile(QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string())));
    ASSERT_FALSE(controller.albumData()->getFileList().isEmpty());
    // The album lists its files upper-cased; a link to a used photo is that photo.
    fs::path used;
    // Any used photo will do; the loop keeps the last one it meets.
    for (const auto& entry : fs::recursive_directory_iterator(m_app / "Demo Album"))
        if (controller.albumData()->isFileUsedInAlbum(QString::fromStdString(entry.path().string())))
            used = entry.path();
    ASSERT_FALSE(used.empty());
    // The link lies outside the album folder under another name, so only following it to its
    // target can give "yes".
    fs::create_symlink(used, m_root / "link.jpg");
    std::ofstream(m_root / "other.jpg") << "x";

    // A second, named connection makes the question travel over the bus, as it would from another
    // program.
    QDBusConnection viewer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "viewer");
    ASSERT_TRUE(viewer.isConnected());
    const auto ask = [&](const fs::path& path) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            FOLSingleInstance::serviceName(m_app), "/org/folianto/Folianto/Instance", "org.folianto.Folianto.Instance",
            "isFileUsedInAlbum");
        call << QString::fromStdString(path.string());
        // The service answers in this same process. BlockWithGui keeps the event loop running
        // during the wait; a plain block would hold up the answer until the 10 seconds are over.
        const QDBusMessage reply = viewer.call(call, QDBus::BlockWithGui, 10000);
        // A failed call returns its error message, which then appears in the failed comparison.
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : reply.errorMessage();
    };
    EXPECT_EQ(ask(m_root / "link.jpg"), "yes");
    EXPECT_EQ(ask(used), "yes");
    EXPECT_EQ(ask(m_root / "other.jpg"), "no");
    EXPECT_EQ(ask(m_root / "missing.jpg"), "no");
    QDBusConnection::disconnectFromBus("viewer");
}

TEST_F(CompanionProgramsTest, AboutWindowShowsTheLab)
{
    FOLController& controller = start();
    // The windows need the controller to be built, and the controller gets them only afterwards.
    // TearDown() undoes the two steps in reverse.
    m_windows = std::make_unique<FOLMainWindows>(controller);
    controller.setWindows(m_windows.get());
    controller.showAboutDlg();
    FOLMacAboutDlg* about = m_windows->aboutWindow();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->otlVersion->text(), "Ver " + QString::fromStdString(controller.applicationVersion()));
    // This test writes no lab data of its own, unlike the updater test, so the demo lab is
    // expected here.
    EXPECT_EQ(about->otlProviderName->text(), "Folianto Demo Lab");
    EXPECT_EQ(about->otlWebsite->text(), "https://example.org");
    EXPECT_FALSE(about->otlSupportMail->text().isEmpty());
    EXPECT_FALSE(about->otlAboutImage->pixmap().isNull());
    EXPECT_TRUE(GrabWindowToPng(*about, "about"));
}

} // namespace
