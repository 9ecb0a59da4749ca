#include "FOLApplicationFolder.h"
#include "FOLErrorSink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <mutex>
#include <thread>
#include <vector>

namespace {

// Records each alert with the thread it was shown on.
class ThreadRecordingSink : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override
    {
        std::lock_guard lock(m_lock);
        shown.push_back({alert.informativeText, std::this_thread::get_id()});
    }
    std::vector<std::pair<std::string, std::thread::id>> alertsSoFar()
    {
        std::lock_guard lock(m_lock);
        return shown;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::string, std::thread::id>> shown;
};

} // namespace

// A worker's alert (the export thread's size-limit alert) reaches a window-showing sink on
// the main thread, through its event loop; the worker does not wait for it.
TEST(ErrorSinkThreads, AlertsFromAWorkerAreShownOnTheMainThread)
{
    int argc = 1;
    char name[] = "ErrorSinkThreadTest";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    auto sink = std::make_shared<ThreadRecordingSink>();
    FOLSetErrorSink(sink);

    std::thread worker([] { FOLReportError("from the worker"); });
    worker.join();
    EXPECT_TRUE(sink->alertsSoFar().empty()) << "shown on the worker thread";
    QCoreApplication::processEvents();
    FOLReportError("from the main thread");
    FOLSetErrorSink(nullptr);

    const auto shown = sink->alertsSoFar();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "from the worker");
    EXPECT_EQ(shown[0].second, std::this_thread::get_id());
    EXPECT_EQ(shown[1].first, "from the main thread");
    EXPECT_EQ(shown[1].second, std::this_thread::get_id());
}
