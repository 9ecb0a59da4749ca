#include "FOLMacEnhancementController.h"

#include "CAppModeManager.h"
#include "CBezierTool.h"
#include "CDrawBezier.h"
#include "CCloneTool.h"
#include "CFreeHandTool.h"
#include "CMagicWandTool.h"
#include "CDrawPhoto.h"
#include "CDrawRect.h"
#include "CDrawTool.h"
#include "FOLDrawView.h"
#include "FOLEnhancementLayout.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementSidebarController.h"
#include "FOLMacEnhancementToolbarController.h"
#include "FOLMacTouchUpPropertiesController.h"

#include "CUndoManager.h"
#include "FOLApplicationFolder.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLInstanceBusName.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLStringTable.h"
#include "FOLXAtom.h"
#include "FOLuBitmapButton.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <filesystem>
#include <system_error>

namespace {
FOLMacEnhancementController* g_shared = nullptr;

FOLMacEnhancementController::SavePanel& savePanelHook()
{
    static FOLMacEnhancementController::SavePanel panel;
    return panel;
}

std::function<void()>& quitter()
{
    static std::function<void()> quit;
    return quit;
}

QString appFolder() { return QString::fromStdString(FOLApplicationFolder().string()); }
QString handOverFile() { return QString::fromStdString((FOLApplicationFolder() / "tempfile").string()); }
const QString kInstancePath = QStringLiteral("/Deduzizivuz");
const QString kInstanceInterface = QStringLiteral("org.folianto.Deduzizivuz");
} // namespace

FOLMacEnhancementController::FOLMacEnhancementController()
{
    g_shared = this;
    // The editor's own texts ("IDS_BACK_MSG" is its save question here).
    FOLStringTable::setProgramTable("Deduzizivuz");
    FOLSetEnhancementContext(this);
    FOLuBitmapButton::setInputGuard([] { return g_shared && g_shared->isCaptured(); });
    m_modes = std::make_unique<CAppModeManager>(*this);
    g_AppModeManager = m_modes.get();
    m_toolbar = std::make_unique<FOLMacEnhancementToolbarController>(*this);
    m_sidebar = std::make_unique<FOLMacEnhancementSidebarController>(*this);
    m_colour = std::make_unique<FOLMacColourCorrectionSettingsController>(*this);
    m_touchUp = std::make_unique<FOLMacTouchUpPropertiesController>(*this);
    // The tools of the cut-out and touch-up modes join the process's tool box once.
    CToolBox& tools = GetTheTools();
    if (!tools.FindTool(kDrawFreehand))
        tools.AddTool(std::make_unique<CFreeHandTool>());
    if (!tools.FindTool(kDrawMagicWand))
        tools.AddTool(std::make_unique<CMagicWandTool>());
    if (!tools.FindTool(kDrawClone))
        tools.AddTool(std::make_unique<CCloneTool>());
    // The program starts in the colour-correction mode, before its document exists.
    m_modes->ChangeMode(kModeColorCorrect);
    if (!gUndoManager) {
        gUndoManager = new CUndoManager();
        m_bUndoOwned = true;
    }
    // A screen of another size lays the windows out again; nothing else the user does (a
    // palette used, the document window active again) does: the view stays where it is put.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        auto follow = [this](QScreen* screen) {
            if (screen)
                connect(screen, &QScreen::availableGeometryChanged, this, [this] { reArrangeWindows(); });
        };
        follow(QGuiApplication::primaryScreen());
        connect(gui, &QGuiApplication::primaryScreenChanged, this, [this, follow](QScreen* screen) {
            follow(screen);
            reArrangeWindows();
        });
    }
}

FOLMacEnhancementController::~FOLMacEnhancementController()
{
    if (m_nativeFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    GetTheTools().SetActiveTool(-1);
    m_window.reset();
    m_document.reset();
    m_modes.reset();
    g_AppModeManager = nullptr;
    m_colour.reset();
    m_touchUp.reset();
    m_sidebar.reset();
    m_toolbar.reset();
    if (!m_busName.isEmpty()) {
        QDBusConnection bus(m_busName);
        bus.unregisterObject(kInstancePath);
        if (!m_instanceName.isEmpty())
            bus.interface()->unregisterService(m_instanceName);
        QDBusConnection::disconnectFromBus(m_busName);
    }
    if (m_bUndoOwned) {
        delete gUndoManager;
        gUndoManager = nullptr;
    }
    FOLuBitmapButton::setInputGuard(nullptr);
    FOLSetEnhancementContext(nullptr);
    if (g_shared == this)
        g_shared = nullptr;
}

FOLMacEnhancementController* FOLMacEnhancementController::shared() { return g_shared; }

void FOLMacEnhancementController::setQuitter(std::function<void()> quit) { quitter() = std::move(quit); }

void FOLMacEnhancementController::setSavePanel(SavePanel panel) { savePanelHook() = std::move(panel); }

FOLDrawView* FOLMacEnhancementController::canvas() const { return m_window ? m_window->otlDrawView() : nullptr; }

bool FOLMacEnhancementController::isCaptured() const { return m_window && m_window->capture() != 0; }

void FOLMacEnhancementController::endOpenPath()
{
    if (auto* pen = dynamic_cast<CBezierTool*>(GetTheTools().FindTool(kDrawPen)))
        pen->onCancel(canvas());
    setCapture(0);
}

// --- start-up ------------------------------------------------------------------------------------
QString FOLMacEnhancementController::instanceServiceName()
{
    return FOLInstanceBusName(appFolder(), QStringLiteral("Deduzizivuz"));
}

bool FOLMacEnhancementController::takeInstance()
{
    // A connection of its own, so the name goes with this controller.
    static int serial = 0;
    m_busName = QStringLiteral("deduzizivuz-%1").arg(++serial);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_busName);
    if (!bus.isConnected() || !bus.interface())
        return true; // without a session bus there is nobody to ask: run
    const QString name = instanceServiceName();
    const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_instanceName = name;
        m_instanceObject = std::make_unique<FOLEnhancementInstance>([this] {
                                                                        ++m_nRaised;
                                                                        raiseWindows();
                                                                    },
                                                                    [this](const QString& photo, FOLEnhancementInstance::Answer answer) {
                                                                        openHandedPhoto(photo, std::move(answer));
                                                                    },
                                                                    [this] { return m_document && m_document->isDocumentEdited(); });
        bus.registerObject(kInstancePath, m_instanceObject.get(), QDBusConnection::ExportAllSlots);
        return true;
    }
    if (!reply.isValid())
        return true; // the bus would not say: run rather than refuse to start
    // Another copy runs: it takes the photo of "tempfile" as this start would have.
    const QString photo = readHandOverPath();
    QDBusMessage call = photo.isEmpty()
                            ? QDBusMessage::createMethodCall(name, kInstancePath, kInstanceInterface, QStringLiteral("raise"))
                            : QDBusMessage::createMethodCall(name, kInstancePath, kInstanceInterface, QStringLiteral("Open"));
    if (!photo.isEmpty())
        call << photo;
    // Waits with the events running (the running copy may be this very process), so the
    // request has left before this start ends.
    const QDBusMessage answer = bus.call(call, QDBus::BlockWithGui, 5000);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qWarning().noquote() << "Deduzizivuz: the running editor did not answer:" << answer.errorMessage();
    return false;
}

void FOLMacEnhancementController::raiseWindows()
{
    // The document window first, the palettes over it; the document window takes the keys.
    // A window the user minimised (its palettes go with it) comes back first: raising and
    // activating leave it minimised, out of reach where no task bar lists it.
    for (QWidget* w : {static_cast<QWidget*>(m_window.get()), static_cast<QWidget*>(m_sidebar.get()),
                       static_cast<QWidget*>(m_colour.get()), static_cast<QWidget*>(m_touchUp.get()),
                       static_cast<QWidget*>(m_toolbar.get())})
        if (w && w->isVisible()) {
            if (w->windowState() & Qt::WindowMinimized)
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->raise();
        }
    // The editor comes forward at the user's word given in the album designer, which the
    // window manager did not see: asked as for the user's own action, or it would keep the keys
    // with the album designer.
    if (m_window && m_window->isVisible() && !FOLXActivateForUser(m_window->windowHandle()))
        m_window->activateWindow();
}

bool FOLMacEnhancementController::createTemp1Folder()
{
    namespace fs = std::filesystem;
    const fs::path folder = FOLApplicationFolder() / "Temp1";
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (fs::is_symlink(status)) {
        // A link is replaced by a folder of our own; what it points at is not touched.
        if (!fs::remove(folder, ec))
            return false;
    } else if (fs::is_directory(status)) {
        // remove_all deletes links inside, never what they point at.
        fs::remove_all(folder, ec);
        if (ec)
            return false;
    } else if (fs::exists(status)) {
        return false;
    }
    return fs::create_directories(folder, ec) || fs::is_directory(folder, ec);
}

QString FOLMacEnhancementController::readHandOverPath()
{
    QFile file(handOverFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

FOLMacEnhancementController::Start FOLMacEnhancementController::start()
{
    if (!takeInstance())
        return Start::AlreadyRunning;
    createTemp1Folder();
    m_toolbar->showEnhancementToolbar();
    const QString path = readHandOverPath();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        FOLMac_Edtr_Alert::run(nullptr, path + FOLMac_Edtr_Alert::text("IDS_FILE_NOTFOUND"), {"OK"}, QStringLiteral("Error"));
        terminate();
        return Start::Failed;
    }
    auto document = std::make_unique<FOLMacEnhancementDocument>();
    if (!document->initWithPhoto(path.toStdString())) {
        FOLMac_Edtr_Alert::run(nullptr, path + QLatin1Char(' ') + FOLMac_Edtr_Alert::text("IDS_ENH_CANNOT_OPEN"), {"OK"},
                               QStringLiteral("Error"));
        terminate();
        return Start::Failed;
    }
    installDocument(path, std::move(document));
    // The window manager stacks a palette above its window only once it knows both: the
    // windows are raised in order, and the document window activated, after the start's events.
    QTimer::singleShot(0, this, [this] { raiseWindows(); });
    return Start::Running;
}

void FOLMacEnhancementController::installDocument(const QString& path, std::unique_ptr<FOLMacEnhancementDocument> document)
{
    m_handedPhoto = path;
    m_document = std::move(document);
    m_window = std::make_unique<FOLMacEnhancementDrawWindowController>(*this, *m_document);
    buildMenus();
    m_toolbar->otlDocName()->setText(QString::fromStdString(m_document->docName()));
    m_toolbar->otlDocName()->setStyleSheet(QString());
    m_window->show();
    // After the window: a transient shown before its window went up lies under it.
    attachPalettes();
    if (IAppMode* mode = m_modes->currentMode())
        mode->ConfigTool();
    m_sidebar->showEnhancementSidebar();
    reArrangeWindows();
}

namespace {
// A palette floats with the document window, whose task-bar entry stands for the editor: with
// an entry of its own, a click on it brought the palette alone. Said again before every
// showing, since the window manager forgets it when the window goes.
class LeftOutOfTaskBar : public QObject {
public:
    static constexpr const char* kName = "LeftOutOfTaskBar";
    explicit LeftOutOfTaskBar(QWidget* palette) : QObject(palette)
    {
        setObjectName(QLatin1String(kName));
        palette->installEventFilter(this);
        FOLXLeaveOutOfTaskBar(palette->windowHandle(), palette->isVisible());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            FOLXLeaveOutOfTaskBar(static_cast<QWidget*>(watched)->windowHandle(), false);
        return false;
    }
};
} // namespace

void FOLMacEnhancementController::attachPalettes()
{
    // The window manager keeps a window's transients above it, whatever is clicked, and
    // above nothing else. The toolkit states the link as a window is shown; a palette already
    // shown tells the window manager itself.
    QWindow* document = m_window->windowHandle();
    if (!document) {
        m_window->winId();
        document = m_window->windowHandle();
    }
    xcb_connection_t* c = FOLXConnection();
    for (QWidget* palette : {static_cast<QWidget*>(m_sidebar.get()), static_cast<QWidget*>(m_colour.get()),
                             static_cast<QWidget*>(m_touchUp.get()), static_cast<QWidget*>(m_toolbar.get())}) {
        if (!palette->windowHandle())
            palette->winId();
        QWindow* handle = palette->windowHandle();
        if (!palette->findChild<QObject*>(QLatin1String(LeftOutOfTaskBar::kName), Qt::FindDirectChildrenOnly))
            new LeftOutOfTaskBar(palette);
        if (!handle || handle->transientParent() == document)
            continue;
        handle->setTransientParent(document);
        if (palette->isVisible() && c)
            FOLXSetTransientFor(c, xcb_window_t(handle->winId()), xcb_window_t(document->winId()));
    }
}

void FOLMacEnhancementController::closeDocument()
{
    // The tools let go of the document's images and paths before they go.
    GetTheTools().SetActiveTool(-1);
    if (auto* clone = dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone)))
        clone->setImage(nullptr);
    if (auto* freehand = dynamic_cast<CFreeHandTool*>(GetTheTools().FindTool(kDrawFreehand)))
        freehand->setToolParam(nullptr);
    if (auto* wand = dynamic_cast<CMagicWandTool*>(GetTheTools().FindTool(kDrawMagicWand)))
        wand->configure(nullptr, nullptr, wand->tolerance());
    m_menuBar = nullptr;
    m_window.reset();
    m_document.reset();
    // Back to the colour-correction mode a start is in. Choosing that mode again does not
    // end it, so its panel and buttons are ended here.
    if (IAppMode* mode = m_modes->currentMode(); mode && mode->m_nMode == kModeColorCorrect)
        mode->OnExit(false);
    m_modes->ChangeMode(kModeColorCorrect);
}

bool FOLEnhancementInstance::Open(const QString& photo)
{
    if (!m_open)
        return false;
    setDelayedReply(true);
    QMetaObject::invokeMethod(
        this,
        [this, photo, request = message(), bus = connection()] {
            m_open(photo, [request, bus](bool taken) mutable { bus.send(request.createReply(taken)); });
        },
        Qt::QueuedConnection);
    return false;
}

bool FOLMacEnhancementController::openHandedPhoto(const QString& path)
{
    bool taken = false;
    openHandedPhoto(path, [&taken](bool answer) { taken = answer; });
    return taken;
}

void FOLMacEnhancementController::openHandedPhoto(const QString& path, std::function<void(bool taken)> answer)
{
    if (m_bTerminated || !m_document) {
        answer(false);
        return;
    }
    if (QApplication::activeModalWidget()) {
        // A question or a file panel is up, with the document in use beneath it: the photo
        // waits until it has gone.
        QTimer::singleShot(200, this, [this, path, answer = std::move(answer)] { openHandedPhoto(path, answer); });
        return;
    }
    answer(takeHandedPhoto(path));
}

bool FOLMacEnhancementController::takeHandedPhoto(const QString& path)
{
    ++m_nRaised;
    raiseWindows();
    // The photo being edited (or its saved result) again: nothing to replace.
    const QFileInfo handed(path);
    for (const QString& open : {m_handedPhoto, QString::fromStdString(m_document->docName())}) {
        const QFileInfo info(open);
        if (handed.absoluteFilePath() == info.absoluteFilePath()
            || (handed.exists() && handed.canonicalFilePath() == info.canonicalFilePath()))
            return true;
    }
    if (path.isEmpty() || !handed.isFile()) {
        FOLMac_Edtr_Alert::run(m_window.get(), path + FOLMac_Edtr_Alert::text("IDS_FILE_NOTFOUND"), {"OK"},
                               QStringLiteral("Error"));
        return false;
    }
    if (!askToSaveBeforeReplacing())
        return false;
    auto document = std::make_unique<FOLMacEnhancementDocument>();
    if (!document->initWithPhoto(path.toStdString())) {
        FOLMac_Edtr_Alert::run(m_window.get(), path + QLatin1Char(' ') + FOLMac_Edtr_Alert::text("IDS_ENH_CANNOT_OPEN"),
                               {"OK"}, QStringLiteral("Error"));
        return false;
    }
    // "tempfile" names the photo now open, as after a start: going back without a save
    // then changes nothing in the album.
    if (!writeHandOverPath(path))
        return false;
    replaceDocument(path, std::move(document));
    return true;
}

bool FOLMacEnhancementController::application_openFile(const QString& path)
{
    // The open photo stays; the request is accepted.
    m_PhotoFileName = path;
    return true;
}

bool FOLMacEnhancementController::loadImage()
{
    if (!m_document)
        return false;
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    panel->setCanChooseDirectories(false);
    panel->setCanChooseFiles(true);
    const QString folder = QFileInfo(QString::fromStdString(m_document->docName())).absolutePath();
    if (panel->runModalForDirectory(folder, QString(), {"jpg", "bmp", "tlb", "tga"}) != 1)
        return false;
    const QString path = panel->filename();
    auto document = std::make_unique<FOLMacEnhancementDocument>();
    if (!document->initWithPhoto(path.toStdString())) {
        FOLMac_Edtr_Alert::run(m_window.get(), path + QLatin1Char(' ') + FOLMac_Edtr_Alert::text("IDS_ENH_CANNOT_LOAD"),
                               {"OK"}, QStringLiteral("Error"));
        return false;
    }
    // The image starts a document of its own: the regions, their layers, the history and
    // the tools' copies belong to the picture they were made on. The photo handed over
    // stays the one a result belongs to.
    if (!askToSaveBeforeReplacing())
        return false;
    replaceDocument(m_handedPhoto, std::move(document));
    return true;
}

bool FOLMacEnhancementController::askToSaveBeforeReplacing()
{
    if (!m_document->isDocumentEdited())
        return true;
    // A question, not a failure; closing it keeps the work as it is.
    const int answer = FOLMac_Edtr_Alert::ask(m_window.get(), FOLMac_Edtr_Alert::text("IDS_ENH_REPLACE_MSG"),
                                              {"Yes", "No", "Cancel"});
    return answer == 0 ? m_modes->OnSave() : answer == 1;
}

void FOLMacEnhancementController::replaceDocument(const QString& handedPhoto, std::unique_ptr<FOLMacEnhancementDocument> document)
{
    m_document->updateChangeCount(false);
    closeDocument();
    installDocument(handedPhoto, std::move(document));
    raiseWindows();
}

// --- layout -----------------------------------------------------------------------------------------
namespace {
// The title bar and border the window manager draws around a window's client area (none
// before it is framed), as the window system has them now: the widget's own copy is brought
// up to date only when the window moves, and a frame often comes without a move.
QMargins decorations(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    if (!handle)
        return {};
    return FOLWindowManagerFrame(handle).value_or(handle->frameMargins());
}

} // namespace

std::vector<QWidget*> FOLMacEnhancementController::arrangedWindows() const
{
    std::vector<QWidget*> windows{m_toolbar.get(), m_sidebar.get(), m_colour.get(), m_touchUp.get()};
    if (m_window)
        windows.push_back(m_window.get());
    return windows;
}

bool FOLMacEnhancementController::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && m_decorations.contains(watched))
        queueFrameCheck();
    return QObject::eventFilter(watched, event);
}

bool FOLMacEnhancementController::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // An X window manager announces a frame as a property of the client window, often
    // without moving it, and tells the client of its new place in a configure notice, which
    // is when Qt reads the frame again: a notice that leaves the window where it was moves
    // no widget, so both are watched here.
    if (eventType != "xcb_generic_event_t" || m_decorations.isEmpty())
        return false;
    const auto type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY || type == XCB_CONFIGURE_NOTIFY)
        queueFrameCheck();
    return false;
}

void FOLMacEnhancementController::queueFrameCheck()
{
    if (m_frameCheckQueued)
        return;
    m_frameCheckQueued = true;
    // After Qt has taken the event in.
    QMetaObject::invokeMethod(this, [this] {
        m_frameCheckQueued = false;
        // A frame the window manager changed (a new window framed, the document window
        // maximised or restored) settles the frames; the picture keeps the user's zoom.
        for (QWidget* w : arrangedWindows())
            if (w->isVisible() && decorations(w) != m_decorations.value(w)) {
                reArrangeWindows(false);
                return;
            }
    }, Qt::QueuedConnection);
}

void FOLMacEnhancementController::reArrangeWindows(bool fitCanvas)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The windows are laid out by their frames: a frame the window manager adds later lays
    // them out again.
    m_decorations.clear();
    for (QWidget* w : arrangedWindows()) {
        w->installEventFilter(this);
        m_decorations.insert(w, decorations(w));
    }
    if (!m_nativeFilter && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_nativeFilter = true;
    }
    // A window not framed yet will get the frame its framed neighbours have.
    QMargins framed;
    for (QWidget* w : arrangedWindows())
        if (framed.isNull())
            framed = decorations(w);
    auto frameOf = [&framed](const QWidget* w) {
        const QMargins own = decorations(w);
        return own.isNull() ? framed : own;
    };
    auto setFrame = [&frameOf](QWidget* w, const QRect& frame) {
        FOLSetClientGeometry(w, frame.marginsRemoved(frameOf(w)));
    };
    const QRect v = screen->availableGeometry();
    const QMargins toolbar = frameOf(m_toolbar.get()), sidebar = frameOf(m_sidebar.get());
    FOLEnhancementLayoutInput in;
    in.visible = FOLMakeRect(float(v.x()), 0, float(v.width()), float(v.height()));
    in.toolbarHeight = float(m_toolbar->sizeHint().height() + toolbar.top() + toolbar.bottom());
    in.sidebarWidth = float(m_sidebar->sizeHint().width() + sidebar.left() + sidebar.right());
    const QMargins colour = frameOf(m_colour.get()), touchUp = frameOf(m_touchUp.get());
    in.colourPanelHeight = float(m_colour->sizeHint().height() + colour.top() + colour.bottom());
    in.touchUpPanelHeight = float(m_touchUp->sizeHint().height() + touchUp.top() + touchUp.bottom());
    in.mode = m_modes->currentModeNumber();
    in.colordlg = m_colordlg;
    in.touchupdlg = m_touchupdlg;
    in.sidebarConvert = m_sidebar->m_iConvert;
    in.hasDocument = m_document != nullptr;
    const FOLEnhancementLayout layout = FOLArrangeEnhancementWindows(in);
    // The layout is in y-up coordinates from the bottom of the visible area.
    auto toQt = [&](const FOLRect& r) {
        return QRect(int(r.origin.x), v.y() + int(v.height() - (r.origin.y + r.size.height)), int(r.size.width),
                     int(r.size.height));
    };
    auto fit = [this, fitCanvas](const std::optional<FOLEnhancementFit>& f) {
        FOLDrawView* view = canvas();
        if (!fitCanvas || !f || !view)
            return;
        if (f->forSize)
            view->DoZoomFitToScreenForSize(f->size.width, f->size.height);
        else
            view->DoZoomFitToScreen(1.25f);
    };
    setFrame(m_toolbar.get(), toQt(layout.toolbar));
    if (m_modes->currentModeNumber() != kModeNormal)
        setFrame(m_sidebar.get(), toQt(layout.sidebar));
    m_toolbar->raise();
    if (!m_window)
        return;
    fit(layout.fitBefore);
    if (layout.colourPanel) {
        setFrame(m_colour.get(), toQt(*layout.colourPanel));
        m_colour->show();
    }
    if (layout.touchUpPanel) {
        setFrame(m_touchUp.get(), toQt(*layout.touchUpPanel));
        m_touchUp->show();
    }
    if (layout.document)
        setFrame(m_window.get(), toQt(*layout.document));
    if (m_window->centralWidget() && m_window->centralWidget()->layout())
        m_window->centralWidget()->layout()->activate();
    fit(layout.fitAfter);
}

// --- leaving -------------------------------------------------------------------------------------------
void FOLMacEnhancementController::terminate()
{
    if (m_bTerminated)
        return;
    m_bTerminated = true;
    // The photo the editor ends on: "tempfile" holds it or its last result.
    QVariantMap info;
    if (!m_handedPhoto.isEmpty())
        info.insert(QStringLiteral("photo"), m_handedPhoto);
    FOLDistributedNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("EnhancementTermination"),
                                                                          QStringLiteral("myObj"), info);
    if (quitter())
        quitter()();
    else
        QCoreApplication::quit();
}

bool FOLMacEnhancementController::onBackToFOL()
{
    if (m_bTerminated)
        return true;
    if (m_document && m_document->isDocumentEdited()) {
        // A question, not a failure; Cancel, or closing it, stays with the work.
        const int answer = FOLMac_Edtr_Alert::ask(m_window.get(), FOLMac_Edtr_Alert::text("IDS_BACK_MSG"),
                                                  {"Yes", "No", "Cancel"});
        if (answer != 0 && answer != 1)
            return false;
        if (answer == 0 && !m_modes->OnSave())
            return false;
    }
    if (m_document)
        m_document->updateChangeCount(false);
    terminate();
    if (m_window)
        m_window->hide();
    m_toolbar->hide();
    m_sidebar->hide();
    m_colour->hide();
    m_touchUp->hide();
    return true;
}

// --- saving ----------------------------------------------------------------------------------------------
QString FOLMacEnhancementController::runSavePanel(const QString& folder, const QString& requiredType,
                                                  const std::function<bool(const QString& written)>& refused)
{
    // Either way the required type wins over the extension typed, and a file already there
    // under the final name is replaced only when the user says so.
    if (savePanelHook())
        return FOL_Mac_SavePanel::settledPath(g_shared ? g_shared->m_window.get() : nullptr,
                                              savePanelHook()(folder, requiredType), requiredType, refused);
    FOL_Mac_SavePanel* panel = FOL_Mac_SavePanel::sharedSavePanel();
    return panel->runModalForDirectory(folder, QString(), requiredType, refused) == 1 ? panel->filename() : QString();
}

bool FOLMacEnhancementController::saveResult(const std::function<bool(const std::string& path, std::string& error)>& write)
{
    if (!m_document)
        return false;
    const QString folder = QFileInfo(QString::fromStdString(m_document->docName())).absolutePath();
    // The album designer's photo is never written over: refused before any question whether
    // to replace it.
    const auto handedPhoto = [this](const QString& path) {
        const QFileInfo target(path), handed(m_handedPhoto);
        if (target.absoluteFilePath() != handed.absoluteFilePath()
            && !(target.exists() && target.canonicalFilePath() == handed.canonicalFilePath()))
            return false;
        FOLMac_Edtr_Alert::run(m_window.get(), FOLMac_Edtr_Alert::text("IDS_ENH_OVERWRITE_PHOTO"), {"OK"},
                               QStringLiteral("Error"));
        return true;
    };
    const QString path = runSavePanel(folder, QStringLiteral("tlb"), handedPhoto);
    if (m_window)
        m_window->raise();
    if (path.isEmpty())
        return false;
    std::string error;
    if (!write(path.toStdString(), error)) {
        FOLMac_Edtr_Alert::run(m_window.get(), FOLMac_Edtr_Alert::text("IDS_ENH_SAVE_FAILED", path, QString::fromStdString(error)),
                               {"OK"}, QStringLiteral("Error"));
        return false;
    }
    // Only a written image is handed back.
    if (!writeHandOverPath(path))
        return false;
    m_document->setDocName(path.toStdString());
    if (m_window)
        m_window->showDocName();
    m_toolbar->otlDocName()->setText(path);
    m_toolbar->otlDocName()->setStyleSheet(QStringLiteral("color: white"));
    // The album designer learns each result with the photo it belongs to at once: another
    // photo handed over later rewrites "tempfile".
    FOLDistributedNotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("EnhancementSaved"), QStringLiteral("myObj"),
        {{QStringLiteral("photo"), m_handedPhoto}, {QStringLiteral("result"), path}});
    return true;
}

bool FOLMacEnhancementController::writeHandOverPath(const QString& path)
{
    QSaveFile handOver(handOverFile());
    const QByteArray bytes = path.toUtf8();
    if (!handOver.open(QIODevice::WriteOnly) || handOver.write(bytes) != bytes.size() || !handOver.commit()) {
        FOLMac_Edtr_Alert::run(m_window.get(), FOLMac_Edtr_Alert::text("IDS_ENH_SAVE_FAILED", handOverFile(), handOver.errorString()),
                               {"OK"}, QStringLiteral("Error"));
        return false;
    }
    return true;
}

// --- menus ---------------------------------------------------------------------------------------------------
void FOLMacEnhancementController::buildMenus()
{
    m_menuBar = m_window->menuBar();
    auto item = [this](QMenu* menu, const char* key, const char* action, const QKeySequence& keys = {}) {
        QAction* a = menu->addAction(FOLMac_Edtr_Alert::text(QString::fromLatin1(key)));
        a->setObjectName(QString::fromLatin1(action));
        if (!keys.isEmpty())
            a->setShortcut(keys);
        // The keys act from every window of the editor: the palettes and the toolbar are
        // windows of their own, often the active one while the user works.
        a->setShortcutContext(Qt::ApplicationShortcut);
        // A key acts on what can be done now, not on what could when the menu last showed.
        connect(a, &QAction::triggered, this, [this, name = QString::fromLatin1(action)] {
            if (validateMenuItem(name))
                performMenuAction(name);
        });
        return a;
    };
    QMenu* program = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_ENHANCEMENT"));
    item(program, "ID_MENU_ENHANCE_ABOUT", "showAbout");
    QMenu* mode = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_ENHANCE_MODE"));
    item(mode, "ID_MENU_MODE_ENHANCE", "goToEnhancementMode");
    item(mode, "ID_MENU_MODE_LASSO", "goToLassoMode");
    item(mode, "ID_MENU_MODE_TOUCHUP", "goToTouchupMode");
    QMenu* edit = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_EDITIMAGE"));
    item(edit, "ID_MENU_EDIT_LOADIMAGE", "loadImage", QKeySequence::Open);
    item(edit, "ID_MENU_EDIT_UNDO", "doUndo", QKeySequence::Undo);
    item(edit, "ID_MENU_EDIT_REDO", "doRedo", QKeySequence::Redo);
    // Save As is the editor's only save: it takes the platform's Save key, which every desktop
    // has (the Save As key is missing on some).
    item(edit, "ID_MENU_EDIT_SAVEAS", "doSaveAs", QKeySequence::Save);
    edit->addSeparator();
    item(edit, "ID_MENU_EDIT_LOADSELCT", "doLoadSelection");
    item(edit, "ID_MENU_EDIT_SAVESELCT", "doSaveSelection");
    item(edit, "ID_MENU_EDIT_CONVERSELCT", "doConvertSelection");
    item(edit, "ID_MENU_EDIT_INVERTSELECT", "doInvertSelection");
    item(edit, "ID_MENU_EDIT_ALPHAIVRT", "doAlphaInvert");
    item(edit, "ID_MENU_EDIT_VIEWMASK", "doViewMask");
    item(edit, "ID_MENU_EDIT_DELETE", "doDeleteObject");
    edit->addSeparator();
    item(edit, "ID_MENU_EDIT_BACK", "doBack", QKeySequence::Quit);
    QMenu* tools = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_ENHANCE_TOOLS"));
    item(tools, "ID_MENU_TOOLS_FREEHAND", "getFreeHandTool");
    item(tools, "ID_MENU_TOOLS_MAGICHAND", "getMagicWandTool");
    item(tools, "ID_MENU_TOOLS_PENLASSO", "getLassoTool");
    QMenu* view = m_menuBar->addMenu(FOLMac_Edtr_Alert::text("ID_MENU_ENHANCEMENT_VIEW"));
    item(view, "ID_MENU_ENHANCE_VZoomin", "doZoomIn");
    item(view, "ID_MENU_ENHANCE_VZoomout", "doZoomOut");
    item(view, "ID_MENU_VIEW_FITTOSCREEN", "doFitToScreen");
    item(view, "ID_MENU_ENHANCE_VActualsize", "doActualSize");
    item(view, "ID_MENU_VIEW_SOHIDESELECT", "doSHSelection");
    item(view, "ID_MENU_VIEW_SHOWPROP", "doShowProperties");
    item(view, "ID_MENU_VIEW_SHOWPALETTE", "showPalette");
    for (QMenu* menu : {program, mode, edit, tools, view}) {
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    a->setEnabled(validateMenuItem(a->objectName()));
        });
        // A disabled item takes no key: closed, the items take every key, and each command
        // asks then whether it can act.
        connect(menu, &QMenu::aboutToHide, this, [menu] {
            for (QAction* a : menu->actions())
                a->setEnabled(true);
        });
    }
}

bool FOLMacEnhancementController::validateMenuItem(const QString& action) const
{
    const int mode = m_modes->currentModeNumber();
    const bool lasso = mode == kModeLasso, colour = mode == kModeColorCorrect;
    const FOLDrawView* view = canvas();
    if (action == QLatin1String("goToLassoMode")) return !lasso;
    if (action == QLatin1String("goToEnhancementMode")) return !colour;
    if (action == QLatin1String("goToTouchupMode")) return mode != kModeNormal;
    if (action == QLatin1String("doUndo")) return view && view->canDoUndo() && !lasso;
    if (action == QLatin1String("doRedo")) return view && view->canDoRedo() && !lasso;
    if (action == QLatin1String("doAlphaInvert")) return lasso && m_sidebar->m_iAlphaInvert;
    if (action == QLatin1String("doViewMask")) return lasso && m_sidebar->m_iViewMask;
    if (action == QLatin1String("doLoadSelection")) return lasso || colour;
    if (action == QLatin1String("doSaveSelection"))
        return (colour && m_sidebar->m_iEnhSaveSel) || (lasso && m_sidebar->m_iLassoSaveSel);
    if (action == QLatin1String("doConvertSelection"))
        return (colour && m_sidebar->m_iConvertStat) || (lasso && m_sidebar->m_iInvertStatus);
    if (action == QLatin1String("doInvertSelection")) return lasso && m_sidebar->m_iInvertStatus;
    if (action == QLatin1String("doShowProperties")) return colour;
    if (action == QLatin1String("doSHSelection")) return colour && m_sidebar->m_iSHSel;
    if (action == QLatin1String("getLassoTool")) return lasso || colour;
    if (action == QLatin1String("getMagicWandTool") || action == QLatin1String("getFreeHandTool")) return lasso;
    return true;
}

void FOLMacEnhancementController::performMenuAction(const QString& action)
{
    const int mode = m_modes->currentModeNumber();
    const bool lasso = mode == kModeLasso, colour = mode == kModeColorCorrect;
    using T = FOLMacEnhancementToolbarController;
    const struct {
        const char* name;
        void (T::*handler)();
    } toolbarActions[] = {
        {"goToEnhancementMode", &T::onEnhancementModeSelected}, {"goToLassoMode", &T::onLassoModeSelected},
        {"goToTouchupMode", &T::onTouchUpModeSelected},         {"doUndo", &T::onUndoSelected},
        {"doRedo", &T::onRedoSelected},                         {"doZoomIn", &T::onZoomInSelected},
        {"doZoomOut", &T::onZoomOutSelected},                   {"doActualSize", &T::onActualSizeSelected},
        {"doFitToScreen", &T::onFitToScreenSelected},           {"doSaveAs", &T::onSaveAsSelected},
        {"doBack", &T::onBackToFOLSelected},
    };
    for (const auto& t : toolbarActions)
        if (action == QLatin1String(t.name)) {
            (m_toolbar.get()->*t.handler)();
            return;
        }
    using S = FOLMacEnhancementSidebarController;
    const struct {
        const char* name;
        void (S::*handler)();
    } sidebarActions[] = {
        {"doAlphaInvert", &S::onAlphaInvertSelected},         {"doViewMask", &S::onViewMaskSelected},
        {"doInvertSelection", &S::onInvertSelectionSelected}, {"doShowProperties", &S::onShowPropertiesSelected},
        {"doSHSelection", &S::onShowHideSelectionSelected},   {"getMagicWandTool", &S::onMagicwandToolSelected},
        {"getFreeHandTool", &S::onFreehandToolSelected},
    };
    for (const auto& t : sidebarActions)
        if (action == QLatin1String(t.name)) {
            (m_sidebar.get()->*t.handler)();
            return;
        }
    // The commands of the two region modes go to that mode's sidebar command.
    const struct {
        const char* name;
        void (S::*colourHandler)();
        void (S::*lassoHandler)();
    } modeActions[] = {
        {"getLassoTool", &S::onPenToolSelected, &S::onLassoToolSelected},
        {"doConvertSelection", &S::onConvertSelectionInEnhancementModeSelected, &S::onConvertSelectionInLassoModeSelected},
        {"doSaveSelection", &S::onSaveSelectionInEnhancementModeSelected, &S::onSaveSelectionInLassoModeSelected},
        {"doLoadSelection", &S::onLoadSelectionInEnhancementModeSelected, &S::onLoadSelectionInLassoModeSelected},
    };
    for (const auto& t : modeActions)
        if (action == QLatin1String(t.name)) {
            if (colour)
                (m_sidebar.get()->*t.colourHandler)();
            else if (lasso)
                (m_sidebar.get()->*t.lassoHandler)();
            return;
        }
    if (action == QLatin1String("loadImage")) {
        loadImage();
    } else if (action == QLatin1String("doDeleteObject")) {
        if (FOLDrawView* view = canvas())
            view->onEditDelete();
    } else if (action == QLatin1String("showPalette")) {
        showPalette();
    } else if (action == QLatin1String("showAbout")) {
        showAbout();
    }
}

void FOLMacEnhancementController::showPalette()
{
    // The mode's palette, closed by the user, comes back.
    if (m_modes->currentModeNumber() == kModeNormal) {
        m_touchupdlg = 1;
        m_touchUp->showTouchUpDlg();
    } else {
        m_sidebardlg = 1;
        m_sidebar->showEnhancementSidebar();
    }
    m_toolbar->showEnhancementToolbar();
    attachPalettes();
    // The palette comes back beside the picture as the user left it.
    reArrangeWindows(false);
}

void FOLMacEnhancementController::showAbout()
{
    if (!m_about) {
        m_about = new QMessageBox(QMessageBox::Information, QStringLiteral("Deduzizivuz"),
                                  QStringLiteral("Deduzizivuz %1").arg(QStringLiteral(FOL_PROGRAM_VERSION)),
                                  QMessageBox::Ok, m_window.get());
        m_about->setInformativeText(FOLMac_Edtr_Alert::text("IDS_ENH_ABOUT"));
        m_about->setAttribute(Qt::WA_DeleteOnClose);
        m_about->setModal(false);
    }
    m_about->show();
    m_about->raise();
}

// --- what the model asks ----------------------------------------------------------------------------------------
int FOLMacEnhancementController::currentMode() const { return m_modes ? m_modes->currentModeNumber() : kModeNone; }

int FOLMacEnhancementController::displayFlags() const
{
    return m_modes && m_modes->currentMode() ? m_modes->currentMode()->m_nDisplayFlags : 0;
}

void FOLMacEnhancementController::setDisplayFlags(int flags)
{
    if (m_modes && m_modes->currentMode())
        m_modes->currentMode()->m_nDisplayFlags = flags;
}

void FOLMacEnhancementController::objectSelected(CDrawObj* object)
{
    if (auto* photo = dynamic_cast<CDrawPhoto*>(object)) {
        m_colour->setValue(*photo);
        return;
    }
    const bool region = dynamic_cast<CDrawRect*>(object) || dynamic_cast<CDrawBezier*>(object);
    if (!region || currentMode() != kModeColorCorrect)
        return;
    const bool live = object->correctionPhoto() != nullptr;
    m_sidebar->otlConvSelE->setEnabled(true);
    m_sidebar->setEnhConvertStatus(1);
    m_sidebar->setEnter(0);
    m_colour->enableControls(live);
    m_sidebar->otlShowProp->setState(live ? 1 : 0);
    m_sidebar->otlConvSelE->setState(live ? 1 : 0);
}

void FOLMacEnhancementController::objectDeselected(CDrawObj*) {}

void FOLMacEnhancementController::selectTool(int drawAction)
{
    if (m_modes)
        m_modes->SelectTool(drawAction);
}

void FOLMacEnhancementController::setCapture(int capture)
{
    if (m_window)
        m_window->setCapture(capture);
}

void FOLMacEnhancementController::toolSelected(int drawAction)
{
    switch (drawAction) {
    case kDrawSelect:
        m_sidebar->setEnter(0);
        m_sidebar->otlSelectE->setState(1);
        m_sidebar->otlSelectL->setState(1);
        break;
    case kDrawRect:
        m_sidebar->setEnter(0);
        m_sidebar->otlRectangle->setState(1);
        break;
    case kDrawEllipse:
        m_sidebar->setEnter(0);
        m_sidebar->otlEllipse->setState(1);
        break;
    case kDrawPen:
        m_sidebar->setEnter(0);
        m_sidebar->otlPen->setState(1);
        m_sidebar->otlLasso->setState(1);
        break;
    case kDrawMagicWand:
        m_toolbar->otlTolerance()->show();
        m_toolbar->otlTolText()->show();
        if (auto* wand = dynamic_cast<CMagicWandTool*>(GetTheTools().FindTool(kDrawMagicWand)))
            m_toolbar->otlTolText()->setText(QString::asprintf("%d", wand->tolerance()));
        m_sidebar->setEnter(0);
        m_sidebar->otlMagicwand->setState(1);
        break;
    case kDrawFreehand:
        m_sidebar->setEnter(0);
        m_sidebar->otlFreehand->setState(1);
        break;
    default:
        break;
    }
}

void FOLMacEnhancementController::toolDeselected(int drawAction)
{
    switch (drawAction) {
    case kDrawSelect:
        m_sidebar->otlSelectE->setState(0);
        m_sidebar->otlSelectL->setState(0);
        break;
    case kDrawRect:
        m_sidebar->otlRectangle->setState(0);
        break;
    case kDrawEllipse:
        m_sidebar->otlEllipse->setState(0);
        break;
    case kDrawPen:
        m_sidebar->setEnter(0);
        m_sidebar->otlPen->setState(0);
        m_sidebar->otlLasso->setState(0);
        break;
    case kDrawMagicWand:
        m_toolbar->otlTolerance()->hide();
        m_toolbar->otlTolText()->hide();
        m_sidebar->otlMagicwand->setState(0);
        break;
    case kDrawFreehand:
        m_sidebar->otlFreehand->setState(0);
        break;
    default:
        break;
    }
}

void FOLMacEnhancementController::pathMessageOutsideCorrection()
{
    m_sidebar->otlViewMask->setEnabled(true);
    m_sidebar->otlAlphaInv->setEnabled(true);
    m_sidebar->otlSaveSelL->setEnabled(true);
    m_sidebar->m_iLassoSaveSel = 1;
    m_sidebar->m_iViewMask = 1;
    m_sidebar->m_iAlphaInvert = 1;
}

void FOLMacEnhancementController::correctionStarted()
{
    // The panel is shown now; the sidebar's Settings button closes it next.
    m_sidebar->m_bShowProperties = false;
    m_sidebar->otlShowProp->setEnabled(true);
    m_sidebar->otlShowProp->setState(1);
    m_colordlg = 1;
    m_colour->otlColorDialog()->show();
    m_colour->showColourCorrectionPanel();
    m_sidebar->otlSelSH->setEnabled(true);
    m_sidebar->otlSaveSelE->setEnabled(true);
    m_sidebar->otlConvSelE->setEnabled(true);
    m_sidebar->setSHSelStatus(1);
    m_sidebar->m_iEnhSaveSel = 1;
}

void FOLMacEnhancementController::selectionTraced(bool hasRegions)
{
    m_sidebar->selectionTraced(hasRegions);
}

void FOLMacEnhancementController::selectionFileLoaded(int mode)
{
    if (mode == kModeColorCorrect) {
        m_sidebar->otlSaveSelE->setEnabled(true);
        m_sidebar->m_iEnhSaveSel = 1;
    } else if (mode == kModeLasso) {
        m_sidebar->otlSaveSelL->setEnabled(true);
        m_sidebar->m_iLassoSaveSel = m_sidebar->m_iAlphaInvert = m_sidebar->m_iViewMask = 1;
    }
}

int FOLMacEnhancementController::magicWandTolerance(int fallback) const
{
    return m_toolbar ? m_toolbar->otlTolText()->intValue() : fallback;
}

void FOLMacEnhancementController::reportError(const std::string& message)
{
    FOLMac_Edtr_Alert::run(m_window.get(), QString::fromStdString(message), {"OK"}, QStringLiteral("Error"));
}
