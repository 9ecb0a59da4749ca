// Photos handed from the album designer's gallery to the photo editor, on a real X11 desktop
// (Xvfb and openbox, started and ended by the test): the album designer is this process with
// its own windows and the demo album, the editor the program of the application folder,
// started by the gallery's Open with Editor as a user gets it, a process of its own.
#include "../../libraries/tests/support/DemoCategory.h"
#include "../../panels/controls/tests/support/XDesktop.h"
#include "../../panels/controls/tests/support/XTaskBar.h"
#include "support/AppTestSupport.h"
#include "support/DesktopPointer.h"
#include "support/EnhancementEditorRun.h"
#include "support/WholeProgram.h"
#include "support/ProcessGone.h"

#include "CPaintPhoto.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDrawView.h"
#include "FOLDrawWindowController.h"
#include "FOLGalleryController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Toolbar.h"
#include "FOLMacThumbnailMatrix.h"
#include "FOLProgramWindows.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>

namespace {

using namespace XDesktop;
using G = FOLGalleryController;

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-retintor-%1.png").arg(name));
}

bool clickAt(QPoint at) { return pointer(moveTo(at) + QStringList{"sleep", "0.1", "click", "1"}); }

bool clickOn(QWidget* w, QPoint local) { return clickAt(w->mapToGlobal(local)); }

// The editor's windows as the X server knows them: the viewable ones of its window class.
QSet<quint64> editorWindows()
{
    QSet<quint64> ids;
    for (const QString& id : run("xdotool", {"search", "--onlyvisible", "--class", "^Retintor$"}).split('\n', Qt::SkipEmptyParts))
        ids << id.trimmed().toULongLong();
    return ids;
}

QString property(quint64 id, const char* name) { return run("xprop", {"-id", QString::number(id), name}); }

// The editor's background window (the one with the menus and the pages, titled after the
// program as its toolbar is): 0 while it is not managed.
quint64 editorBackground()
{
    const QList<quint64> managed = stacking();
    for (quint64 id : editorWindows())
        if (managed.contains(id) && property(id, "WM_NAME").contains("\"Retintor\"")
            && !property(id, "_NET_WM_WINDOW_TYPE").contains("TOOLBAR"))
            return id;
    return 0;
}

qint64 processOf(quint64 window)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("= (\\d+)")).match(property(window, "_NET_WM_PID"));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// Where the title of the editor's menu with the key given lies on the screen: the editor's
// menu bar lies at the top of its background window and lays out its four titles as any menu
// bar of this toolkit does with the same texts, so one made here with them tells the place.
QPoint menuTitleOf(quint64 background, const char* wanted)
{
    QMenuBar bar;
    QAction* title = nullptr;
    for (const char* key : {"ID_MENU_EDIT_FILE", "ID_MENU_EDIT_MODULES", "Window", "ID_MENU_EDIT_HELP"}) {
        QMenu* menu = bar.addMenu(FOLMac_Edtr_Alert::text(QString::fromLatin1(key)));
        if (QByteArray(key) == wanted)
            title = menu->menuAction();
    }
    bar.ensurePolished();
    bar.resize(sizeOf(background).width(), bar.sizeHint().height());
    return title ? insideOf(background) + bar.actionGeometry(title).center() : QPoint();
}

// The X window under a point belongs to the window given (it is the window, its frame or
// inside its frame).
bool shownAt(quint64 window, QPoint global)
{
    const quint64 under = windowUnder(global);
    return under == window || run("xwininfo", {"-tree", "-id", QString::number(under)}).contains(QString("0x%1 ").arg(window, 0, 16));
}

// Every window of the album designer the window manager shows lies under the window given.
QString designerWindowAbove(quint64 window)
{
    const QList<quint64> ids = stacking();
    const qsizetype at = ids.indexOf(window);
    if (at < 0)
        return QStringLiteral("the editor's background window is not on the desktop");
    for (const QWidget* w : managedWindows())
        if (ids.indexOf(xid(w)) > at)
            return QStringLiteral("the album designer's %1 \"%2\" lies above the editor's menus and pages")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    return QString();
}

// The first window of the album designer the window manager shows under a window of the editor
// (by its class and title); empty when every one lies above all of the editor's.
QString designerWindowUnderEditor()
{
    const QList<quint64> ids = stacking();
    qsizetype highestEditor = -1;
    for (quint64 id : editorWindows())
        highestEditor = std::max(highestEditor, ids.indexOf(id));
    for (const QWidget* w : managedWindows())
        if (const qsizetype at = ids.indexOf(xid(w)); at >= 0 && at < highestEditor)
            return QStringLiteral("the album designer's %1 \"%2\" lies under a window of the editor")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    return QString();
}

// The editor's menu with the key given, clicked with the pointer, then closed: empty when a
// menu of the editor opened; otherwise why not.
QString openEditorMenu(quint64 background, const char* key, const QString& shot)
{
    const QPoint title = menuTitleOf(background, key);
    if (!shownAt(background, title))
        return QStringLiteral("another window covers the editor's %1 menu").arg(QString::fromLatin1(key));
    const QSet<quint64> before = editorWindows();
    if (!clickAt(title))
        return QStringLiteral("the pointer did not click");
    screenshot(shot + QStringLiteral("-clicked"));
    QString why;
    if (!waitFor([&] { return !(editorWindows() - before).isEmpty(); }, kPatience))
        why = QStringLiteral("the click on %1 opened no menu of the editor").arg(QString::fromLatin1(key));
    else if (QApplication::activePopupWidget())
        why = QStringLiteral("the click opened a menu of the album designer");
    settle();
    screenshot(shot);
    run(QStringLiteral("xdotool"), {"key", "Escape"});
    waitFor([&] { return (editorWindows() - before).isEmpty(); }, kPatience);
    return why;
}

// The item of the editor's menu with the key given that lies at `row` (0 the first) of the menu
// window `popup`, found on the screen as the title is, by a menu of this toolkit with the same
// texts.
QPoint menuItemOf(quint64 popup, const QStringList& keys, int row)
{
    QMenu menu;
    for (const QString& key : keys)
        menu.addAction(FOLMac_Edtr_Alert::text(key));
    menu.ensurePolished();
    menu.adjustSize();
    return insideOf(popup) + menu.actionGeometry(menu.actions().at(row)).center();
}

// Where the toolbar's button with the name given lies on the screen: the editor lays its
// toolbar out as one made here does, with the pictures of the same application folder, at the
// size the window manager gave the editor's.
QPoint toolbarButtonOf(quint64 toolbar, const QString& name)
{
    FOLMac_Edtr_RegisterStrips();
    FOLMac_Edtr_ToolbarController bar(nullptr);
    bar.ensurePolished();
    bar.resize(sizeOf(toolbar));
    bar.layout()->activate();
    const QWidget* button = bar.button(name);
    return button ? insideOf(toolbar) + button->geometry().center() : QPoint();
}

// The editor's toolbar window: 0 while it is not shown.
quint64 editorToolbar()
{
    const QList<quint64> managed = stacking();
    for (quint64 id : editorWindows())
        if (managed.contains(id) && property(id, "_NET_WM_WINDOW_TYPE").contains("TOOLBAR"))
            return id;
    return 0;
}

// The window manager shows the window: mapped in its normal state, not minimised.
bool shownByTheWindowManager(const QWidget* w)
{
    return !property(xid(w), "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN") &&
           property(xid(w), "WM_STATE").contains("window state: Normal");
}

// The album designer's windows the window manager does not show (minimised), by their class.
QString notShown()
{
    QStringList out;
    for (const QWidget* w : managedWindows())
        if (!shownByTheWindowManager(w))
            out << QString::fromLatin1(w->metaObject()->className());
    return out.join(", ");
}

// The managed windows' titles from the bottom up.
QString stackingNames()
{
    QStringList names;
    for (const quint64 id : stacking())
        names << property(id, "WM_NAME").section('=', 1).trimmed();
    return names.join(", ");
}

// The editor started by the hand-over, ended by its process id whatever the test's outcome.
struct EditorProcess {
    qint64 pid = 0;
    ~EditorProcess()
    {
        if (pid <= 0 || ::kill(pid_t(pid), SIGTERM) != 0)
            return;
        if (!waitFor([&] { return processGone(pid); }, 5000))
            ::kill(pid_t(pid), SIGKILL);
    }
};

} // namespace

// Three photos handed over one after another from the gallery while the album designer's
// windows are in front (the user has gone back to them to choose the next photo): after each
// hand-over the editor's background window, with its menus and pages, lies above every
// window of the album designer, and a click on its Window menu opens that menu, not a window
// of the album designer. Then "_" on the photo window in front takes only that photo away:
// the editor's File menu still answers the pointer. Last the user goes back to the album
// designer and minimises its page window with "_", which takes all its windows away; the
// editor's Modules > Folianto, chosen with the pointer, hands the photos back and brings every
// window of the album designer back, the page window above the editor's. Under openbox alone,
// and with a task bar.
class DesktopRetintorHandOver : public ::testing::TestWithParam<bool> {};

TEST_P(DesktopRetintorHandOver, EveryHandOverFromTheGalleryBringsTheEditorsMenusAboveTheAlbumDesigner)
{
    const bool underTaskBar = GetParam();
    if (underTaskBar)
        if (const QString why = TaskBar::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    Desktop desktop;
    if (const QString why = desktop.start(QStringLiteral("1280x1024x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
        GTEST_SKIP() << "xwininfo missing";
    FOLInstallProgramWindows();
    // No OpenGL from the X server: the driver it would load keeps a block the leak checker
    // reports at the end. Nothing here draws with it.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    AppTestSupport::FoliantoSession session(
        {AppTestSupport::pageWindowsOf<FOLDrawWindowController>(), FOLInstallProgramPanels, 1280, 1024, 0, "xcb"});
    ASSERT_TRUE(session.ready());
    ASSERT_TRUE(std::filesystem::exists(session.app() / "Retintor")) << "the editor is not built";
    std::optional<TaskBar> taskBar;
    if (underTaskBar) {
        taskBar.emplace();
        ASSERT_TRUE(taskBar->ready()) << "the task bar took no strip of the screen";
    }
    const QString variant = underTaskBar ? QStringLiteral("task-bar-") : QString();
    EditorProcess editor;
    const bool ran = session.run(session.demoAlbum(), [&](FOLController& controller) {
        const auto quit = qScopeGuard([&] { session.application().exit(0); });
        FOLDrawView* view = AppTestSupport::frontView(controller);
        ASSERT_NE(view, nullptr);
        QWidget* page = view->window();
        ASSERT_TRUE(waitFor([&] { return page->isVisible() && activeWindow() == xid(page); }, kPatience));
        settle();

        // The demo photos listed in the gallery panel.
        G* panel = G::sharedGalleryController();
        FOLuBitmapButton* photosButton = panel->button(G::kPhotos);
        ASSERT_TRUE(clickOn(photosButton, photosButton->rect().center()));
        FOLGallery* gallery = panel->currentGallery();
        ASSERT_NE(gallery, nullptr);
        listDemoCategory(*gallery);
        FOLThumbListCtrl* list = gallery->thumbList();
        ASSERT_TRUE(waitFor([&] { return list->getTotalCount() >= 3; }, kPatience)) << "fewer than three demo photos";

        quint64 background = 0;
        QString name;
        QStringList handed;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("hand-over " + std::to_string(i + 1));
            // Back in the album designer, then the photo in the gallery. (The editor's windows
            // cover the album designer's: the user goes back to it by a task bar button, which
            // activates its window: the page window's, or with a task bar in sight the gallery's
            // own.)
            if (background) {
                QWidget* back = underTaskBar ? list->window() : page;
                run(QStringLiteral("xdotool"), {"windowactivate", QString::number(xid(back))});
                // The gallery takes no keys: the window manager raises it without making it active.
                if (back == page)
                    ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(back); }, kPatience));
                ASSERT_TRUE(waitFor([&] {
                    const QList<quint64> ids = stacking();
                    return ids.indexOf(xid(back)) > ids.indexOf(background);
                }, kPatience)) << "the album designer did not come to the front";
                settle();
                screenshot(variant + QStringLiteral("designer-in-front-%1").arg(i + 1));
            }
            FOLMacThumbnailMatrix* grid = list->getThumbnailMatrix();
            const int columns = std::max(1, grid->numberOfColumns());
            grid->scrollCellToVisibleAtRow(i / columns, i % columns);
            settle();
            ASSERT_TRUE(clickOn(grid, grid->cellFrame(i).center()));
            ASSERT_TRUE(waitFor([&] { return gallery->getSelectedFiles().size() == 1; }, kPatience)) << "the click chose no photo";
            const QString photo = gallery->getSelectedFiles().front();
            handed << photo;
            // Its menu's Open with Editor, with the pointer.
            ASSERT_TRUE(pointer(moveTo(grid->mapToGlobal(grid->cellFrame(i).center())) + QStringList{"sleep", "0.1", "click", "3"}));
            QAction* open = nullptr;
            QMenu* menu = nullptr;
            ASSERT_TRUE(waitFor([&] {
                for (QMenu* m : gallery->findChildren<QMenu*>())
                    for (QAction* a : m->actions())
                        if (a->objectName() == QLatin1String("Open with Editor") && m->isVisible())
                            open = a, menu = m;
                return open != nullptr;
            }, kPatience)) << "the photo's menu did not open";
            ASSERT_TRUE(clickOn(menu, menu->actionGeometry(open).center()));

            // The editor has the photo: its window is titled after it.
            name = QFileInfo(photo).fileName();
            ASSERT_TRUE(waitFor([&] {
                if (!background)
                    background = editorBackground();
                if (!background)
                    return false;
                for (quint64 id : editorWindows())
                    if (property(id, "WM_NAME").contains(name) && stacking().contains(id))
                        return true;
                return false;
            }, kPatience)) << "the editor did not show " << name.toStdString();
            if (!editor.pid)
                editor.pid = processOf(background);
            QString why;
            EXPECT_TRUE(waitFor([&] { return (why = designerWindowAbove(background)).isEmpty(); }, kPatience)) << why.toStdString();
            settle();
            screenshot(variant + QStringLiteral("handover-%1").arg(i + 1));

            // Window, clicked with the pointer: the editor's menu opens.
            EXPECT_EQ(openEditorMenu(background, "Window", variant + QStringLiteral("window-menu-%1").arg(i + 1)).toStdString(), "");
        }

        // "_" on the window of the photo last handed over.
        quint64 photoWindow = 0;
        for (quint64 id : editorWindows())
            if (id != background && property(id, "WM_NAME").contains(name))
                photoWindow = id;
        ASSERT_NE(photoWindow, 0u) << "no window of the editor shows " << name.toStdString();
        const QRect frame = frameOf(photoWindow);
        ASSERT_FALSE(frame.isEmpty()) << "the window manager states no frame for the photo window";
        ASSERT_TRUE(clickAt(titleBarPoint(frame, insideOf(photoWindow).y(), static_cast<int>(FrameButton::Iconify))));
        ASSERT_TRUE(waitFor([&] { return property(photoWindow, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"); }, kPatience))
            << "the photo did not minimise";
        settle();
        screenshot(variant + QStringLiteral("photo-minimised"));
        EXPECT_FALSE(property(background, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"))
            << "minimising a photo took the menus and the pages away";
        EXPECT_EQ(openEditorMenu(background, "ID_MENU_EDIT_FILE", variant + QStringLiteral("file-menu-after-minimise")).toStdString(), "")
            << "after \"_\" on a photo window";

        // With the album designer in front, a photo open in the editor but not at work brought
        // forward as a task bar or a pager does, and then named by a second start from a shell:
        // each time the editor's menus come with it, above the album designer, and File answers
        // the pointer.
        for (const char* road : {"a pager's activation", "a second start from a shell"}) {
            SCOPED_TRACE(road);
            run(QStringLiteral("xdotool"), {"windowactivate", QString::number(xid(page))});
            ASSERT_TRUE(waitFor([&] {
                const QList<quint64> ids = stacking();
                return activeWindow() == xid(page) && ids.indexOf(xid(page)) > ids.indexOf(background);
            }, kPatience)) << "the album designer did not come to the front";
            settle();
            const QString photo = handed.value(std::string(road) == "a second start from a shell" ? 1 : 0);
            const QString title = QFileInfo(photo).fileName();
            if (std::string(road) == "a second start from a shell") {
                ASSERT_TRUE(QProcess::startDetached(QString::fromStdString((session.app() / "Retintor").string()), {photo}));
            } else {
                quint64 window = 0;
                for (quint64 id : editorWindows())
                    if (id != background && property(id, "WM_NAME").contains(title))
                        window = id;
                ASSERT_NE(window, 0u) << "no window of the editor shows " << title.toStdString();
                run(QStringLiteral("xdotool"), {"windowactivate", QString::number(window)});
            }
            ASSERT_TRUE(waitFor([&] {
                const quint64 active = activeWindow();
                return editorWindows().contains(active) && property(active, "WM_NAME").contains(title);
            }, kPatience)) << "the editor did not bring " << title.toStdString() << " forward";
            QString why;
            EXPECT_TRUE(waitFor([&] { return (why = designerWindowAbove(background)).isEmpty(); }, kPatience)) << why.toStdString();
            settle();
            screenshot(variant + QStringLiteral("%1").arg(QString(road).replace(' ', '-').remove('\'')));
            EXPECT_EQ(openEditorMenu(background, "ID_MENU_EDIT_FILE", variant + QStringLiteral("file-menu-%1").arg(QString(road).replace(' ', '-').remove('\''))).toStdString(), "");
        }

        // Back in the album designer, "_" on its page window.
        const auto pageAboveEditor = [&] {
            const QList<quint64> ids = stacking();
            return ids.contains(xid(page)) && ids.indexOf(xid(page)) > ids.indexOf(background);
        };
        run(QStringLiteral("xdotool"), {"windowactivate", QString::number(xid(page))});
        ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(page) && pageAboveEditor(); }, kPatience))
            << "the album designer did not come to the front";
        settle();
        const QRect pageFrame = frameOf(xid(page));
        ASSERT_TRUE(clickAt(titleBarPoint(pageFrame, insideOf(xid(page)).y(), static_cast<int>(FrameButton::Iconify))));
        ASSERT_TRUE(waitFor([&] {
            for (const QWidget* w : managedWindows())
                if (shownByTheWindowManager(w))
                    return false;
            return true;
        }, kPatience)) << "the page window's \"_\" did not take the album designer's windows away";
        settle();
        screenshot(variant + QStringLiteral("designer-minimised"));
        // The editor's Modules > Folianto.
        const QPoint modules = menuTitleOf(background, "ID_MENU_EDIT_MODULES");
        ASSERT_TRUE(waitFor([&] { return shownAt(background, modules); }, kPatience)) << "another window covers the editor's Modules menu";
        const QSet<quint64> before = editorWindows();
        ASSERT_TRUE(clickAt(modules));
        quint64 popup = 0;
        ASSERT_TRUE(waitFor([&] {
            const QSet<quint64> opened = editorWindows() - before;
            popup = opened.isEmpty() ? 0 : *opened.begin();
            return popup != 0;
        }, kPatience)) << "the Modules menu did not open";
        settle();
        ASSERT_TRUE(clickAt(menuItemOf(popup, {"ID_MENU_EDIT_MODFOLIANTO", "ID_MENU_EDIT_MODVIEWER"}, 0)));
        QString still;
        EXPECT_TRUE(waitFor([&] { return (still = notShown()).isEmpty(); }, kPatience)) << "still minimised: " << still.toStdString();
        EXPECT_TRUE(waitFor([&] { return pageAboveEditor(); }, kPatience))
            << "the page window is not above the editor's windows";
        // The album designer comes whole: the backdrop with its menu bar, the toolbar and the
        // panels too, every one above every window of the editor.
        QString under;
        EXPECT_TRUE(waitFor([&] { return (under = designerWindowUnderEditor()).isEmpty(); }, kPatience)) << under.toStdString();
        settle();
        screenshot(variant + QStringLiteral("designer-back"));

        // The other roads back while the editor's windows lie over the album designer's: the
        // editor's toolbar's Folianto button, the enhancement editor's Back and its quit with the
        // keys (started on a photo of the page, over both), and the album designer's own page
        // window and gallery brought forward as their task-bar entries ask the window manager
        // (the gallery, which takes no keys, raised without the activation). Each brings the
        // album designer whole above the editor.
        enum class Road { FoliantoButton, EnhancementBack, EnhancementQuit, PageEntry, GalleryEntry };
        const std::pair<Road, QString> roads[] = {{Road::FoliantoButton, QStringLiteral("folianto-button")},
                                                  {Road::EnhancementBack, QStringLiteral("enhancement-back")},
                                                  {Road::EnhancementQuit, QStringLiteral("enhancement-quit")},
                                                  {Road::PageEntry, QStringLiteral("page-entry")},
                                                  {Road::GalleryEntry, QStringLiteral("gallery-entry")}};
        for (const auto& [road, what] : roads) {
            SCOPED_TRACE(what.toStdString());
            const bool enhancing = road == Road::EnhancementBack || road == Road::EnhancementQuit;
            std::optional<AppTestSupport::EnhancementEditorRun> enhancement;
            if (enhancing) {
                enhancement.emplace(session.app(), FOL_ENHANCEMENT_DRIVER);
                ASSERT_TRUE(enhancement->written());
                CPaintPhoto* onPage = nullptr;
                for (const auto& object : view->folDocument()->getObjects())
                    if (auto* p = dynamic_cast<CPaintPhoto*>(object.get()); p && !onPage)
                        onPage = p;
                ASSERT_NE(onPage, nullptr) << "no photo on the page";
                view->select(onPage, false);
                FOLuBitmapButton* enhance = panel->button(G::kLasso);
                ASSERT_TRUE(waitFor([&] { return enhance->isEnabled(); }, kPatience)) << "Enhance is greyed";
                ASSERT_TRUE(clickOn(enhance, enhance->rect().center()));
                ASSERT_TRUE(AppTestSupport::waitForEditor(true)) << "the enhancement editor did not start";
                ASSERT_TRUE(waitFor([&] { return AppTestSupport::drive("documentWindow").toULongLong() != 0; }, kPatience));
            }
            // The editor's windows over the album designer's, as its task-bar entry brings them.
            run(QStringLiteral("xdotool"), {"windowactivate", QString::number(background)});
            QString why;
            ASSERT_TRUE(waitFor([&] { return (why = designerWindowAbove(background)).isEmpty(); }, kPatience)) << why.toStdString();
            settle();
            if (road == Road::FoliantoButton) {
                quint64 toolbar = 0;
                ASSERT_TRUE(waitFor([&] { return (toolbar = editorToolbar()) != 0; }, kPatience)) << "the editor's toolbar is not shown";
                const QPoint button = toolbarButtonOf(toolbar, QStringLiteral("FOL"));
                if (!waitFor([&] { return shownAt(toolbar, button); }, kPatience)) {
                    screenshot(variant + QStringLiteral("toolbar-covered"));
                    FAIL() << "another window covers the toolbar; the windows from the bottom up: " << stackingNames().toStdString();
                }
                ASSERT_TRUE(clickAt(button));
            } else if (enhancing) {
                // The enhancement editor over both, and its Back with the pointer, or its quit key.
                const quint64 document = AppTestSupport::drive("documentWindow").toULongLong();
                run(QStringLiteral("xdotool"), {"windowactivate", QString::number(document)});
                ASSERT_TRUE(waitFor([&] { return activeWindow() == document; }, kPatience));
                settle();
                if (road == Road::EnhancementBack) {
                    const QPoint button(AppTestSupport::drive("backButtonX").toInt(), AppTestSupport::drive("backButtonY").toInt());
                    ASSERT_TRUE(clickAt(button));
                } else {
                    run(QStringLiteral("xdotool"), {"key", "ctrl+q"});
                }
                ASSERT_TRUE(AppTestSupport::waitForEditor(false)) << "the enhancement editor did not end";
            } else {
                QWidget* entry = road == Road::PageEntry ? page : list->window();
                ASSERT_TRUE(entry->isVisible());
                run(QStringLiteral("xdotool"), {"windowactivate", QString::number(xid(entry))});
                ASSERT_TRUE(waitFor([&] {
                    const QList<quint64> ids = stacking();
                    return ids.indexOf(xid(entry)) > ids.indexOf(background);
                }, kPatience)) << "the window manager did not raise the album designer's window";
            }
            EXPECT_TRUE(waitFor([&] { return (under = designerWindowUnderEditor()).isEmpty(); }, kPatience)) << under.toStdString();
            settle();
            screenshot(variant + QStringLiteral("designer-back-") + what);
        }

        // Last, the editor in front quits with its key: the album designer comes forward with
        // the keys, every window of it shown.
        run(QStringLiteral("xdotool"), {"windowactivate", QString::number(background)});
        QString why;
        ASSERT_TRUE(waitFor([&] { return (why = designerWindowAbove(background)).isEmpty() && editorWindows().contains(activeWindow()); },
                            kPatience)) << why.toStdString();
        settle();
        run(QStringLiteral("xdotool"), {"key", "ctrl+q"});
        if (!waitFor([&] { return processGone(editor.pid); }, kPatience)) {
            screenshot(variant + QStringLiteral("editor-not-quit"));
            FAIL() << "the editor did not quit; the windows from the bottom up: " << stackingNames().toStdString();
        }
        editor.pid = 0;
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(page); }, kPatience))
            << "after the editor's quit the keys are with window " << activeWindow() << ", not the page " << xid(page);
        QString hidden;
        EXPECT_TRUE(waitFor([&] { return (hidden = notShown()).isEmpty(); }, kPatience))
            << "not shown after the editor's quit: " << hidden.toStdString();
        settle();
        screenshot(variant + QStringLiteral("designer-back-editor-quit"));
    });
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopRetintorHandOver, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "UnderATaskBar" : "Openbox"; });
