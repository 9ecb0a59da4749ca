/*
 * Checks that a program which a test leaves running is named, stopped and turned into a failing
 * exit code. The second test starts this same executable again with only the disabled first test
 * selected, and the two share a file path through an environment variable. The first writes the
 * left program's process number there; the second reads it once the run has ended.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "support/ProcessGone.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

// Started by the test below in a process of its own: leaves a program running the way a
// detached editor does (its parent gone at once), and tells its number.
TEST(LeftoverChildren, DISABLED_LeavesAProgramRunning)
{
    const char* pidFile = std::getenv("FOL_LEFT_PROGRAM_PID_FILE");
    ASSERT_NE(pidFile, nullptr);
    const pid_t middle = fork();
    ASSERT_GE(middle, 0);
    // Forking twice and ending the middle process at once orphans the inner one. exec keeps the
    // process number, so the number written before it is also that of sleep.
    if (middle == 0) {
        setsid();
        if (fork() == 0) {
            std::ofstream(pidFile) << getpid() << std::endl;
            execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
        }
        _exit(0);
    }
    waitpid(middle, nullptr, 0);
    // Waits up to 500 times 10 ms, about five seconds, since the middle process can be gone before
    // the inner one has made the file.
    for (int i = 0; i < 500 && !std::filesystem::exists(pidFile); ++i)
        usleep(10000);
}

TEST(LeftoverChildren, AProgramATestLeavesRunningIsNamedStoppedAndFailsTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath("left.pid");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FOL_LEFT_PROGRAM_PID_FILE", pidFile);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=LeftoverChildren.DISABLED_LeavesAProgramRunning"});
    ASSERT_TRUE(run.waitForFinished(60000)) << "the run waited for the program it left";
    const QString said = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("a program was left running after the tests: sleep 300")) << said.toStdString();
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t left = pid_t(file.readAll().trimmed().toInt());
    ASSERT_GT(left, 0);
    EXPECT_TRUE(processGone(left)) << "the program left running was not stopped";
}
