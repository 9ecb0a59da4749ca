// Page windows becoming key on a screen whose window events arrive later, as a window
// manager delivers them: the activations asked for meanwhile are answered once each and
// the windows settle.
#include "FOLMainWindows.h"
#include "support/CanvasFixture.h"

#include <QApplication>

#include <set>

namespace {

class PageActivation : public Canvas {
protected:
    static void SetUpTestSuite()
    {
        // The offscreen screen delivers window events from the event loop, not while the
        // request is made (the other window tests deliver them at once).
        static QTemporaryDir folder;
        static int argc = 1;
        static char name[] = "page-activation-test";
        static char* argv[] = {name, nullptr};
        if (!qApp) {
            if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
                qputenv("XDG_RUNTIME_DIR", AppTestSupport::runtimeFolder(folder.path().toStdString()).toUtf8());
            qputenv("QT_QPA_PLATFORM",
                    AppTestSupport::offscreenPlatform(folder.path().toStdString(), 1280, 1024).toUtf8());
            new QApplication(argc, argv);
        }
        Canvas::SetUpTestSuite();
    }
};

// Counts the page windows' activations; past the limit it swallows them, which breaks an
// endless hand-over so that the test fails instead of hanging.
class ActivationCounter : public QObject {
public:
    explicit ActivationCounter(std::set<QObject*> pages) : m_pages(std::move(pages)) { qApp->installEventFilter(this); }
    ~ActivationCounter() override { qApp->removeEventFilter(this); }
    int activations() const { return m_activations; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ActivationChange || !m_pages.count(watched)
            || !static_cast<QWidget*>(watched)->isActiveWindow())
            return false;
        return ++m_activations > kLimit;
    }

private:
    static constexpr int kLimit = 40;
    std::set<QObject*> m_pages;
    int m_activations = 0;
};

// A page window that becomes key lays the windows out, and the layout brings the current
// page forward. Requests still queued from earlier steps (a page appended, another made
// current) must not be answered by asking again for the window that has just become key:
// the two windows would hand the activation round for ever.
TEST_F(PageActivation, QueuedActivationsOfTwoPageWindowsSettle)
{
    FOLMainWindows windows(*m_controller);
    m_controller->setWindows(&windows);
    m_controller->openPage(1);
    FOLDocument* second = page();
    auto* first = dynamic_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(0));
    ASSERT_TRUE(first && second && first != second);
    QWidget* firstWindow = m_controller->documentController().windowOf(first);
    QWidget* secondWindow = m_controller->documentController().windowOf(second);
    ASSERT_TRUE(firstWindow && secondWindow);
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    // The earlier page's window went out of sight with the second page in front; both are
    // on the desktop here, as in the dual-page view.
    EXPECT_FALSE(firstWindow->isVisible());
    firstWindow->show();

    int activations = 0;
    {
        ActivationCounter counter({firstWindow, secondWindow});
        for (QWidget* w : {firstWindow, secondWindow, firstWindow, secondWindow})
            w->activateWindow();
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
        activations = counter.activations();
    }
    EXPECT_GE(activations, 1);
    EXPECT_LE(activations, 4) << "each request is answered once";
    EXPECT_EQ(QApplication::activeWindow(), secondWindow) << "the last request wins";
    EXPECT_EQ(m_controller->getActiveDoc(), second);
    m_controller->setWindows(nullptr);
}

} // namespace
