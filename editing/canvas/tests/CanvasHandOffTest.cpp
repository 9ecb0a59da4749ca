// The canvas hands photos to the real Retintor and to a stand-in Deduzizivuz in a copy of
// the application folder, and opens the slideshow dialog through its role.
#include "CPaintPhoto.h"
#include "CPaintText.h"
#include "FOLEditorHandOver.h"
#include "FOLMainWindows.h"
#include "support/CanvasFixture.h"
#include "support/PagePictures.h"
#include "support/ProcessGone.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the canvas commands that pass selected photos to outside programs, and the one that opens
// the slideshow dialog. A command writes a hand-over file into the application folder and starts a
// program there, either the built one or a shell script from writeStandIn. The tests follow the
// other process from outside, polling with waitFor for files that appear or vanish and for its
// entry in /proc. Alerts are collected in m_alerts by the answerer set in SetUp and compared with
// the text of the expected key.
QByteArray readBytes(const fs::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    // The marker keeps a file that cannot be opened apart from one that is there but empty.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

// Polls every 20 ms until the condition holds or the time is up. The condition is asked once more
// for the result, even after it has held, so it must bear being repeated.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QThread::msleep(20);
    return done();
}


void endProcess(qint64 pid)
{
    // kill() takes 0 as the caller's whole process group and -1 as every process it may signal, so
    // a pid that was never found must not get through.
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGTERM);
    if (!waitFor([pid] { return processGone(pid); }, 10000))
        ::kill(pid_t(pid), SIGKILL);
}

// The pid of the program of this path that runs now; 0 when none does.
qint64 runningProgram(const fs::path& program)
{
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A process can end during the walk, or its link may be unreadable. With an error code
        // such an entry is skipped instead of throwing.
        std::error_code ec;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
        // The link holds the resolved path of the running binary, so the program's path has to be
        // given in that form. A script would show its interpreter here and not be found.
        if (!ec && exe == program && !processGone(std::stoll(name)))
            return std::stoll(name);
    }
    return 0;
}

// A program that copies the hand-over file beside it into "started".
void writeStandIn(const fs::path& program, const char* handOverName, bool executable = true)
{
    // Removing the name first makes the script a new file; opening a link would write into its
    // target.
    fs::remove(program);
    QFile out(QString::fromStdString(program.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The script changes to its own folder because the hand-over name is relative. The copy is
    // renamed into place when complete, so whoever sees "started" can read all of it.
    out.write(QByteArray("#!/bin/sh\ncd \"$(dirname \"$0\")\" || exit 1\ncat ") + handOverName +
              " > started.part && mv started.part started\n");
    // Closed before anything runs it: Linux refuses to execute a file that is still open for
    // writing.
    out.close();
    fs::permissions(program, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
}

class CanvasHandOff : public Canvas {
protected:
    void SetUp() override
    {
        Canvas::SetUp();
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList&) {
            m_alerts << informative;
            return 0;
        });
    }

    // A photo object of the page showing a picture file made here.
    CPaintPhoto* addPhoto(const QString& name, int kind = 0)
    {
        return addPhotoObject(*page(), FOLMakeRect(-50, -50, 100, 80), writePicture(m_dir.path(), name, 64, 48), kind);
    }

    // A list of exactly one text, so comparing it with m_alerts also checks that no second alert
    // came up.
    static QStringList alertOf(const char* key) { return {FOLMac_Edtr_Alert::text(QString::fromLatin1(key))}; }
    fs::path started() const { return m_app / "started"; }

    QStringList m_alerts;
};

TEST_F(CanvasHandOff, SelectedPhotosReachTheRealRetintorWhichTakesTheList)
{
    const fs::path program = FOLEditorHandOver::programPath(m_app, FOLEditorHandOver::kRetintorProgram);
    ASSERT_TRUE(fs::exists(program)) << "Retintor is built into the application folder";
    CPaintPhoto* one = addPhoto("one.jpg");
    CPaintPhoto* clip = addPhoto("clip.jpg", 1);
    // The name holds non-ASCII letters and a space. The literal is split because the "e" after
    // \x9f would be read as another hex digit.
    CPaintPhoto* two = addPhoto(QString::fromUtf8("Stra\xc3\x9f" "e \xc3\xa9t\xc3\xa9.jpg"));
    view().select(one, false);
    view().select(clip, true);
    view().select(two, true);

    view().onOpenWithRetintor();
    EXPECT_TRUE(m_alerts.isEmpty()) << m_alerts.join("; ").toStdString();
    EXPECT_EQ(m_controller->viewEnh(), &view());
    const fs::path list = FOLEditorHandOver::retintorListPath(m_app);
    qint64 pid = 0;
    // The condition stores the pid as it polls. It stays 0 when the program does not appear, which
    // endProcess ignores.
    EXPECT_TRUE(waitFor([&] { return (pid = runningProgram(program)) != 0; })) << "Retintor did not start";
    EXPECT_TRUE(waitFor([&] { return !fs::exists(list); })) << "Retintor did not take its list";
    // It took the list and keeps running with the photos.
    QThread::msleep(200);
    EXPECT_FALSE(processGone(pid));
    // The checks since the start are EXPECTs, so this line is reached and the program ended even
    // when one of them fails.
    endProcess(pid);
}

TEST_F(CanvasHandOff, RetintorAlertsStartNothing)
{
    const fs::path program = FOLEditorHandOver::programPath(m_app, FOLEditorHandOver::kRetintorProgram);
    const fs::path list = FOLEditorHandOver::retintorListPath(m_app);
    CPaintPhoto* clip = addPhoto("clip.jpg", 1);
    CPaintPhoto* photo = addPhoto("photo.jpg");

    // A missing program is named first, even with nothing selected.
    fs::remove(program);
    view().select(nullptr, false);
    view().onOpenWithRetintor();
    EXPECT_EQ(m_alerts, alertOf("COULD_NOT_LAUNCH_EDITOR"));

    // With a program in place again the alerts below depend on the selection and the list alone,
    // and a start by mistake would leave a "started" file.
    writeStandIn(program, FOLEditorHandOver::kRetintorListName);
    struct Case {
        std::vector<CPaintObj*> selection;
        bool listInTheWay;
        const char* key;
    } cases[] = {
        {{}, false, "SELECT_PHOTO"},
        {{clip}, false, "SELECT_PHOTO"},
        {{photo}, true, "IDS_MSG_HANDOVER_NOT_WRITTEN"},
    };
    for (const Case& c : cases) {
        m_alerts.clear();
        view().select(nullptr, false);
        for (CPaintObj* o : c.selection)
            view().select(o, true);
        // A directory of the list's name makes it impossible to write the file. The remove at the
        // end of the loop deletes it, and does nothing when there is none.
        if (c.listInTheWay)
            fs::create_directory(list);
        view().onOpenWithRetintor();
        EXPECT_EQ(m_alerts, alertOf(c.key));
        EXPECT_EQ(m_controller->viewEnh(), nullptr);
        fs::remove(list);
    }
    // Gives a script started by mistake the time to leave its file before its absence is checked.
    QThread::msleep(100);
    EXPECT_FALSE(fs::exists(started()));
}

TEST_F(CanvasHandOff, DeduzizivuzGetsTheLastSelectedPhoto)
{
    const fs::path program = FOLEditorHandOver::programPath(m_app, FOLEditorHandOver::kEnhancementProgram);
    writeStandIn(program, FOLEditorHandOver::kEnhancementFileName);
    const fs::path temp = FOLEditorHandOver::enhancementFilePath(m_app);
    FOLDrawWindowController::setEnhancementEditorHooks([] { return false; }, {});

    // Nothing selected: nothing happens, the page is not saved.
    page()->updateChangeCount(FOLDocument::kChangeDone);
    view().select(nullptr, false);
    view().onLassoMode();
    EXPECT_TRUE(page()->isDocumentEdited());
    EXPECT_FALSE(fs::exists(temp));

    // A text last: the page is saved, nothing is started.
    auto text = std::make_shared<CPaintText>(FOLMakeRect(0, 0, 50, 20));
    page()->Add(text, false);
    CPaintPhoto* photo = addPhoto(QString::fromUtf8("\xc3\xa9t\xc3\xa9.jpg"));
    page()->updateChangeCount(FOLDocument::kChangeDone);
    view().select(photo, false);
    // Adds the text to the selection after the photo. The photo stays selected, but the last one
    // selected decides.
    view().select(text.get(), true);
    view().onLassoMode();
    EXPECT_FALSE(page()->isDocumentEdited());
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_FALSE(m_controller->m_bIsEnhancementRunning);

    // The photo last: "tempfile" holds its path's bytes and nothing else.
    view().select(photo, false);
    view().onLassoMode();
    const QByteArray path = QString::fromStdString(photo->getPhotoFileName()).toUtf8();
    EXPECT_EQ(readBytes(temp), path);
    EXPECT_TRUE(waitFor([&] { return fs::exists(started()); }));
    EXPECT_EQ(readBytes(started()), path);
    EXPECT_TRUE(m_controller->m_bIsEnhancementRunning);
    EXPECT_EQ(m_controller->viewEnh(), &view());
    EXPECT_TRUE(m_alerts.isEmpty());

    // A program that does not start: the alert, the flag stays down.
    m_controller->m_bIsEnhancementRunning = false;
    writeStandIn(program, FOLEditorHandOver::kEnhancementFileName, false);
    view().onLassoMode();
    EXPECT_EQ(m_alerts, alertOf("IDS_MSG_ENHANCEMENT"));
    EXPECT_FALSE(m_controller->m_bIsEnhancementRunning);
}

TEST_F(CanvasHandOff, SlideshowDialogOnlyThroughItsRoleAndNotInCropMode)
{
    struct Dialog : FOLSlideShowDialogRole {
        int runs = 0;
        void runSlideShowDialog() override { ++runs; }
    } dialog;
    // Without the dialog's window the command is off.
    EXPECT_FALSE(view().onUpdatePrepareSlides());
    // The command is called although it is off, and has to return without a dialog to run.
    view().onPrepareSlides();

    FOLMainWindows windows(*m_controller);
    m_controller->setWindows(&windows);
    windows.roles().setSlideShowDialog(&dialog);
    EXPECT_TRUE(view().onUpdatePrepareSlides());
    view().onPrepareSlides();
    EXPECT_EQ(dialog.runs, 1);
    page()->setEditMode(FOLDocument::kEditModeCrop);
    EXPECT_FALSE(view().onUpdatePrepareSlides());
    view().onPrepareSlides();
    EXPECT_EQ(dialog.runs, 1);
    page()->setEditMode(FOLDocument::kEditModeNormal);
    // The windows object is local and ends with this test, so the controller must drop its pointer
    // first.
    m_controller->setWindows(nullptr);
}

} // namespace
