// The enhancement editor as the album designer starts it, with the user's part played over
// the session bus: the test that runs the album designer answers the editor's questions
// and save panel, draws and corrects a region, saves and goes back through this program.
// Usage: EnhancementDriver <application folder>
#include "CDrawObj.h"
#include "CDrawTool.h"
#include "FOLDrawView.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementSidebarController.h"
#include "FOLMacEnhancementToolbarController.h"

#include "FOLApplicationFolder.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLuBitmapButton.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QWindow>

// fontconfig keeps its font cache until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

class Driver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.folianto.test.EnhancementDriver")
public:
    explicit Driver(FOLMacEnhancementController& editor) : m_editor(editor)
    {
        FOLMac_Edtr_Alert::setAnswerer([this](const QString&, const QStringList&) {
            return m_answers.isEmpty() ? 1 : m_answers.takeFirst();
        });
        FOLMacEnhancementController::setSavePanel([this](const QString&, const QString&) { return m_savePath; });
    }

public slots:
    // The next question's button (0 the first); "No" when none is queued.
    void queueAnswer(int button) { m_answers << button; }
    int pendingAnswers() const { return int(m_answers.size()); }
    // What the save panel answers from now on; empty for Cancel.
    void setSavePath(const QString& path) { m_savePath = path; }
    // A rectangle region drawn, its correction switched on and its brightness set.
    void correctRegion(int x, int y, int w, int h, int brightness)
    {
        m_editor.sidebar()->onRectangleSelected();
        FOLDrawView* view = m_editor.canvas();
        view->onLButtonDown({}, FOLPoint{float(x), float(y)});
        view->onMouseDrag({}, FOLPoint{float(x + w / 2), float(y + h / 2)});
        view->onLButtonUp({}, FOLPoint{float(x + w), float(y + h)});
        view->select(m_editor.document()->getObjects().back().get(), false);
        m_editor.sidebar()->onConvertSelectionInEnhancementModeSelected();
        m_editor.colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, brightness);
    }
    void saveAs() { m_editor.toolbar()->onSaveAsSelected(); }
    // Back, once this call has been answered.
    void back()
    {
        QMetaObject::invokeMethod(this, [this] { m_editor.toolbar()->onBackToFOLSelected(); }, Qt::QueuedConnection);
    }
    // Where the toolbar's Back button lies on the screen, for the real pointer.
    int backButtonX() const { return backButtonCentre().x(); }
    int backButtonY() const { return backButtonCentre().y(); }
    QString docName() const { return QString::fromStdString(m_editor.document()->docName()); }
    int objectCount() const { return int(m_editor.document()->objectCount()); }
    int raised() const { return m_editor.raiseCount(); }
    // The X window of the document window, for the window manager's stacking.
    qulonglong documentWindow() const
    {
        const QWidget* window = m_editor.windowController();
        return window && window->windowHandle() ? qulonglong(window->windowHandle()->winId()) : 0;
    }

private:
    QPoint backButtonCentre() const
    {
        const QWidget* back = m_editor.toolbar()->otlBack();
        return back->isVisible() ? back->mapToGlobal(back->rect().center()) : QPoint(-1, -1);
    }

    FOLMacEnhancementController& m_editor;
    QList<int> m_answers;
    QString m_savePath;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    FOLSetApplicationFolder(argv[1]);
    FOLMacEnhancementController editor;
    Driver driver(editor);
    switch (editor.start()) {
    case FOLMacEnhancementController::Start::AlreadyRunning:
        return 0;
    case FOLMacEnhancementController::Start::Failed:
        return 1;
    case FOLMacEnhancementController::Start::Running:
        break;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.registerObject(QStringLiteral("/driver"), &driver, QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.folianto.test.EnhancementDriver"));
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}

#include "EnhancementDriver.moc"
