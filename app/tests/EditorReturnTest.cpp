// The enhancement editor's return: "EnhancementTermination" with "tempfile" as Deduzizivuz
// writes it replaces the photo handed over, and only that photo.
#include "support/AppTestSupport.h"
#include "support/FakeDocumentView.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLDocument.h"
#include "FOLEditorHandOver.h"
#include "FOLInstanceBusName.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStringTable.h"
#include "FOLWindowRoles.h"
#include "support/TestEventLoop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The gallery as the panel registers it: notes what the returns ask of it.
class NotingGallery : public FOLGalleryRole {
public:
    bool performKeyEquivalent(int, unsigned long) override { return false; }
    int itemCount() const override { return ++counted, 0; }
    QString itemText(bool, int) const override { return {}; }
    void setBorderColor(bool, int, const QColor&, unsigned) override {}
    void refreshSelectedItems() override { ++refreshed; }
    bool reloadCategoryFolder() override { return ++reloaded, hasCategory; }

    mutable int counted = 0;
    int refreshed = 0, reloaded = 0;
    bool hasCategory = true;
};

class NotingWindows : public FOLControllerWindows {
public:
    FOLWindowRoles* windowRoles() override { return &roles; }
    void bringGalleryForward() override { ++forward; }
    void bringForward() override { ++pageForward; }

    FOLWindowRoles roles;
    int forward = 0, pageForward = 0;
};

// The notifications of this program's tests travel on a bus of their own: other test
// programs running beside them post on the session bus too.
void useOwnSessionBus()
{
    static AppTestSupport::PrivateBus bus;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
}

// A running Deduzizivuz on the bus, as far as its coming forward goes: it notes when it was
// asked to (at all, or over unsaved work only), and how often the album designer had come
// forward by then.
class RaisedEditor : public QDBusVirtualObject {
public:
    explicit RaisedEditor(const NotingWindows& windows) : m_windows(windows) {}
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() != QStringLiteral("org.folianto.Deduzizivuz"))
            return false;
        if (message.member() == QStringLiteral("raise"))
            raisedAfter.push_back(m_windows.forward);
        else if (message.member() == QStringLiteral("raiseWithUnsavedWork"))
            raisedWithWorkAfter.push_back(m_windows.forward);
        else
            return false;
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    std::vector<int> raisedAfter;
    std::vector<int> raisedWithWorkAfter;

private:
    const NotingWindows& m_windows;
};

class EditorReturnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useOwnSessionBus();
        AppTestSupport::guiApplication("EditorReturnTest");
        m_root = fs::path(m_dir.path().toStdString());
        m_app = m_root / "Folianto";
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return 0;
        });
        // Deduzizivuz runs already: the photo goes to it on the bus.
        FOLEditorHandOver::setEnhancementEditorHooks([] { return true; },
                                                     [this](const QString& photo) {
                                                         m_handed << photo;
                                                         return true;
                                                     });
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_NE(m_controller, nullptr);
        ASSERT_TRUE(m_controller->openAlbumFile(QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string())));
        m_controller->openPage(2);
        m_page = static_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(0));
        ASSERT_NE(m_page, nullptr);
        m_view = std::make_unique<FakeDocumentView>(m_page);
        m_page->setDrawView(m_view.get());
        for (const auto& object : m_page->getObjects())
            if (auto* photo = dynamic_cast<CPaintPhoto*>(object.get()); photo && photo->m_nPaintImg == 0 && !m_photo)
                m_photo = photo;
        ASSERT_NE(m_photo, nullptr);
        m_original = m_photo->getPhotoFileName();
        // The edited picture, under a name that is not ASCII.
        m_edited = (m_root / "bearbeitet é.jpg").string();
        fs::copy_file(m_original, m_edited);
    }
    void TearDown() override
    {
        if (m_page)
            m_page->setDrawView(nullptr);
        m_controller.reset();
        FOLEditorHandOver::setEnhancementEditorHooks({}, {});
        FOLMac_Edtr_Alert::setAnswerer({});
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
    }

    // "tempfile" as Deduzizivuz writes it when it saved: the path in UTF-8, nothing else.
    void editorSaved(const std::string& path)
    {
        QSaveFile file(QString::fromStdString((m_app / "tempfile").string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(path));
        ASSERT_TRUE(file.commit());
    }

    // A notice on the bus, handled when it arrives.
    static void posted(const char* name, const char* object = "myObj", const QVariantMap& info = {})
    {
        bool heard = false;
        auto& center = FOLDistributedNotificationCenter::defaultCenter();
        const int token = center.addObserver(name, object, [&](auto&) { heard = true; });
        ASSERT_TRUE(center.postNotificationName(name, object, info));
        QDeadlineTimer deadline(10000);
        while (!heard && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        QCoreApplication::processEvents();
        center.removeObserver(token);
        ASSERT_TRUE(heard);
    }

    // Deduzizivuz's Back.
    void editorEnded()
    {
        const bool running = m_controller->m_bIsEnhancementRunning;
        ASSERT_NO_FATAL_FAILURE(posted("EnhancementTermination"));
        EXPECT_FALSE(m_controller->m_bIsEnhancementRunning) << "was running: " << running;
    }

    void handOver()
    {
        m_view->select(m_photo, false);
        m_controller->onLassoMode(*m_view);
        ASSERT_TRUE(m_controller->m_bIsEnhancementRunning);
        ASSERT_EQ(m_handed.last().toStdString(), m_original);
        EXPECT_EQ(m_controller->enhancementView(), m_view.get());
    }

    QTemporaryDir m_dir;
    fs::path m_root, m_app;
    std::unique_ptr<FOLController> m_controller;
    std::unique_ptr<FakeDocumentView> m_view;
    FOLDocument* m_page = nullptr;
    CPaintPhoto* m_photo = nullptr;
    std::string m_original, m_edited;
    QStringList m_alerts, m_handed;
};

TEST_F(EditorReturnTest, TheEditedPictureReplacesThePhotoHandedOver)
{
    CAlbumManager* album = m_controller->albumData();
    const QString edited = QString::fromStdString(m_edited);
    ASSERT_NO_FATAL_FAILURE(handOver());
    // The other loaded page's photos are drawn again too; the page not loaded is passed over.
    ASSERT_EQ(album->getDocPtr(1), nullptr);
    auto* third = static_cast<FOLDocument*>(album->getDocPtr(2));
    ASSERT_NE(third, nullptr);
    for (const auto& object : third->getObjects())
        object->m_bValueChanged = false;
    m_page->updateChangeCount(FOLDocument::kChangeCleared);

    editorSaved(m_edited);
    ASSERT_NO_FATAL_FAILURE(editorEnded());
    EXPECT_EQ(m_photo->getPhotoFileName(), m_edited);
    EXPECT_TRUE(m_photo->m_bValueChanged);
    EXPECT_TRUE(album->isFileUsedInAlbum(edited));
    EXPECT_TRUE(album->isFileUsedInFavorites(edited));
    EXPECT_TRUE(m_page->isDocumentEdited());
    EXPECT_EQ(m_view->invalidated.back(), m_photo);
    for (const auto& object : third->getObjects())
        if (dynamic_cast<CPaintPhoto*>(object.get()))
            EXPECT_TRUE(object->m_bValueChanged);
    EXPECT_TRUE(m_alerts.isEmpty());

    // Handed again and Back without a save: "tempfile" names the photo's own file, and
    // nothing on the pages changes.
    const int uses = album->getFileList().count(edited.toUpper());
    m_view->select(m_photo, false);
    m_controller->onLassoMode(*m_view);
    editorSaved(m_edited);
    m_photo->m_bValueChanged = false;
    for (const auto& object : third->getObjects())
        object->m_bValueChanged = false;
    m_page->updateChangeCount(FOLDocument::kChangeCleared);
    const size_t invalidated = m_view->invalidated.size();
    ASSERT_NO_FATAL_FAILURE(editorEnded());
    EXPECT_EQ(m_photo->getPhotoFileName(), m_edited);
    EXPECT_EQ(album->getFileList().count(edited.toUpper()), uses);
    EXPECT_FALSE(m_photo->m_bValueChanged);
    EXPECT_FALSE(m_page->isDocumentEdited());
    EXPECT_EQ(m_view->invalidated.size(), invalidated);
    for (const auto& object : third->getObjects())
        EXPECT_FALSE(object->m_bValueChanged);
}

// Each save is new pixels for the page, also the second one over the same file; Back after
// them has nothing more to bring.
TEST_F(EditorReturnTest, EverySaveNoticeRedrawsItsPhotoAlsoOverTheSameFile)
{
    ASSERT_NO_FATAL_FAILURE(handOver());
    const QVariantMap saved{{"photo", QString::fromStdString(m_original)}, {"result", QString::fromStdString(m_edited)}};
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        m_photo->m_bValueChanged = false;
        m_page->updateChangeCount(FOLDocument::kChangeCleared);
        const size_t invalidated = m_view->invalidated.size();
        editorSaved(m_edited);
        ASSERT_NO_FATAL_FAILURE(posted("EnhancementSaved", "myObj", saved));
        EXPECT_EQ(m_photo->getPhotoFileName(), m_edited);
        EXPECT_TRUE(m_photo->m_bValueChanged) << "the photo is not drawn again";
        EXPECT_TRUE(m_page->isDocumentEdited()) << "the page is not marked changed";
        EXPECT_GT(m_view->invalidated.size(), invalidated);
    }
    EXPECT_EQ(m_controller->albumData()->getFileList().count(QString::fromStdString(m_edited).toUpper()), 1);
    m_photo->m_bValueChanged = false;
    m_page->updateChangeCount(FOLDocument::kChangeCleared);
    ASSERT_NO_FATAL_FAILURE(editorEnded());
    EXPECT_FALSE(m_photo->m_bValueChanged);
    EXPECT_FALSE(m_page->isDocumentEdited());
}

TEST_F(EditorReturnTest, ANoticeThatIsNotForTheHandedPhotoChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        // No editor was started by this program.
        {"not started", [&] { editorSaved(m_edited); }},
        {"no picture", [&] {
             handOver();
             editorSaved((m_root / "never saved.jpg").string());
         }},
        {"not a picture", [&] {
             handOver();
             std::ofstream(m_root / "text.jpg") << "not a picture";
             editorSaved((m_root / "text.jpg").string());
         }},
        {"photo changed meanwhile", [&] {
             handOver();
             m_photo->setPhotoFileName(m_original + ".other");
             editorSaved(m_edited);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = m_photo->getPhotoFileName();
        m_page->updateChangeCount(FOLDocument::kChangeCleared);
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        const std::string expected = m_photo->getPhotoFileName();
        ASSERT_NO_FATAL_FAILURE(editorEnded());
        EXPECT_EQ(m_photo->getPhotoFileName(), expected);
        EXPECT_FALSE(m_page->isDocumentEdited());
        EXPECT_FALSE(m_controller->albumData()->isFileUsedInAlbum(QString::fromStdString(m_edited)));
        m_photo->setPhotoFileName(before);
    }
}

TEST_F(EditorReturnTest, TheEditorsAndTheViewerBringTheGalleryForwardAndRefreshIt)
{
    NotingWindows windows;
    NotingGallery gallery;
    m_controller->setWindows(&windows);
    // Without a gallery the program still comes forward.
    ASSERT_NO_FATAL_FAILURE(posted("SwitchToFOLFromEditor"));
    EXPECT_EQ(windows.forward, 1);
    windows.roles.setGallery(&gallery);

    struct Case {
        const char* name;
        const char* object;
        bool hasCategory;
        int forward, refreshed, reloaded;
        bool marked;  // the used-file marks were set again
    } cases[] = {
        {"SwitchToFOLFromEditor", "myObj", true, 1, 1, 0, false},
        {"SwitchToFOLFromViewer", "myObj", true, 1, 0, 1, true},
        {"SwitchToFOLFromViewer", "myObj", false, 1, 0, 1, false},  // no category: nothing more
        {"SwitchToFOLFromEditor", "someone else", true, 0, 0, 0, false},
        {"SwitchToFOLFromViewer", "someone else", true, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + c.object);
        windows.forward = gallery.refreshed = gallery.reloaded = gallery.counted = 0;
        gallery.hasCategory = c.hasCategory;
        ASSERT_NO_FATAL_FAILURE(posted(c.name, c.object));
        EXPECT_EQ(windows.forward, c.forward);
        EXPECT_EQ(gallery.refreshed, c.refreshed);
        EXPECT_EQ(gallery.reloaded, c.reloaded);
        EXPECT_EQ(gallery.counted > 0, c.marked);
    }

    // The enhanced picture may lie in the gallery's folder: the gallery lists it again. The
    // program comes forward.
    gallery.reloaded = gallery.counted = 0;
    ASSERT_NO_FATAL_FAILURE(handOver());
    windows.pageForward = 0;
    editorSaved(m_edited);
    ASSERT_NO_FATAL_FAILURE(editorEnded());
    EXPECT_EQ(m_photo->getPhotoFileName(), m_edited);
    EXPECT_EQ(gallery.reloaded, 1);
    EXPECT_GT(gallery.counted, 0);
    EXPECT_EQ(windows.pageForward, 1);
    m_controller->setWindows(nullptr);
}

// Back from the photo editor is a wish for the album designer: a running Deduzizivuz is asked
// forward only when the photo editor quit (it has left the bus), and then only over work not
// yet saved, which it knows itself.
TEST_F(EditorReturnTest, TheRunningEnhancementEditorComesForwardOnlyWhenThePhotoEditorQuits)
{
    NotingWindows windows;
    m_controller->setWindows(&windows);
    RaisedEditor editor(windows);
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString folder = QString::fromStdString(m_app.string());
    const QString name = FOLInstanceBusName(folder, QStringLiteral("Deduzizivuz"));
    const QString retintor = FOLInstanceBusName(folder, QStringLiteral("Retintor"));
    ASSERT_TRUE(bus.registerService(name));
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/Deduzizivuz"), &editor));
    const struct {
        const char* road;
        bool deduzizivuzRuns;
        bool retintorRuns;
        bool asked;
    } cases[] = {{"Back from a photo editor that goes on", true, true, false},
                 {"the photo editor quit", true, false, true},
                 {"the photo editor quit, no Deduzizivuz", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        FOLEditorHandOver::setEnhancementEditorHooks([running = c.deduzizivuzRuns] { return running; }, {});
        if (c.retintorRuns)
            ASSERT_TRUE(bus.registerService(retintor));
        windows.forward = 0;
        editor.raisedAfter.clear();
        editor.raisedWithWorkAfter.clear();
        ASSERT_NO_FATAL_FAILURE(posted("SwitchToFOLFromEditor"));
        // The editor's call comes back through the bus.
        QDeadlineTimer deadline(c.asked ? 10000 : 500);
        while (editor.raisedWithWorkAfter.empty() && !deadline.hasExpired())
            FOLTestEventLoop::turn();
        EXPECT_EQ(windows.forward, 1) << "the album designer did not come forward";
        // Asked once the album designer came forward, so it lies over it.
        EXPECT_EQ(editor.raisedWithWorkAfter, c.asked ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_TRUE(editor.raisedAfter.empty()) << "Deduzizivuz was asked forward whatever it holds";
        if (c.retintorRuns)
            bus.unregisterService(retintor);
    }
    bus.unregisterObject(QStringLiteral("/Deduzizivuz"));
    bus.unregisterService(name);
    m_controller->setWindows(nullptr);
}

} // namespace
