/*
 * Shows the progress of a backup and lets the user pick a backup archive and a project name to
 * restore it under. Neither dialog does the file work: the progress dialog is fed values from
 * outside, and the restore dialog hands archive, name and a progress callback to the function
 * given at construction. Start is disabled when the restore dialog opens and enabled once the file
 * panel has been used. The name is then checked against the projects folder before the restore
 * runs.
 */
#include "FOLBackupWindows.h"

#include "FOLMac_Edtr_Alert.h"
#include "FOLSmallControls.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key));
}

} // namespace

FOLBackupProgressWindow::FOLBackupProgressWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("otlBackUpProjectWin"));
    setWindowTitle(text("ID_MENU_FBackupProject"));
    otlBackUpProgressbar = new QProgressBar(this);
    otlBackUpProgressbar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text("ID_MENU_FBackupProject"), this));
    layout->addWidget(otlBackUpProgressbar);
    setFixedWidth(380);
    // Modality blocks input to the other windows while show() still returns at once, so the backup
    // can go on working.
    setWindowModality(Qt::ApplicationModal);
}

void FOLBackupProgressWindow::showProgress(int value, int maximum)
{
    // The range goes first because QProgressBar ignores a value outside its current range: 40 of
    // 100 would be dropped while the maximum was still 10.
    otlBackUpProgressbar->setRange(0, maximum);
    otlBackUpProgressbar->setValue(value);
    // The first report opens the window, so the caller needs no separate call to show it.
    if (!isVisible())
        show();
    // repaint() draws immediately, whereas update() would wait for an event loop that the running
    // work may be holding up.
    otlBackUpProgressbar->repaint();
}

FOLRestoreProjectWindow::FOLRestoreProjectWindow(QString projectsFolder, Restore restore, QWidget* parent)
    : QDialog(parent), m_projectsFolder(std::move(projectsFolder)), m_restore(std::move(restore))
{
    setObjectName(QStringLiteral("otlRestoreProjectWin"));
    setWindowTitle(text("Restore project"));
    otlRestoreProjectText = new QLineEdit(this);
    // The path can only come from the file panel, which keeps the field in step with
    // m_sReStoredPath.
    otlRestoreProjectText->setReadOnly(true);
    otlProjectText = new QLineEdit(this);
    otlProjectText->setObjectName(QStringLiteral("otlProjectText"));
    otlBrowse = new QPushButton(text("IDS_RESTORE_BROWSE"), this);
    otlStartRestore = new QPushButton(text("IDS_RESTORE_START"), this);
    otlStartRestore->setDefault(true);
    otlCancel = new QPushButton(text("Cancel"), this);
    otlRestoreProgressbar = new QProgressBar(this);
    otlRestoreProgressbar->setTextVisible(false);
    connect(otlBrowse, &QPushButton::clicked, this, &FOLRestoreProjectWindow::onRestoreBackup);
    connect(otlStartRestore, &QPushButton::clicked, this, &FOLRestoreProjectWindow::RestoreProcessClk);
    connect(otlCancel, &QPushButton::clicked, this, &FOLRestoreProjectWindow::onCancelClk);

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(text("IDS_PROJECTFILE"), this));
    file->addWidget(otlRestoreProjectText, 1);
    file->addWidget(otlBrowse);
    auto* project = new QHBoxLayout;
    project->addWidget(new QLabel(text("Project Name"), this));
    project->addWidget(otlProjectText, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(otlCancel);
    buttons->addWidget(otlStartRestore);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(project);
    layout->addWidget(otlRestoreProgressbar);
    layout->addLayout(buttons);
    setFixedWidth(520);
    setWindowModality(Qt::ApplicationModal);
}

// Opens the dialog for a new restore: no progress bar yet, and Start disabled until Browse has
// been used.
void FOLRestoreProjectWindow::onRestoreBackupClk()
{
    otlRestoreProgressbar->hide();
    otlStartRestore->setEnabled(false);
    show();
    raise();
    activateWindow();
}

void FOLRestoreProjectWindow::onRestoreBackup()
{
    // The panel is a shared object, so the settings needed here are made before each run.
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setTitle(text("Restore project"));
    if (panel->runModalForDirectory(m_projectsFolder, QString(), {QStringLiteral("dat")})) {
        m_sReStoredPath = panel->filename();
        otlRestoreProjectText->setText(m_sReStoredPath);
        // The backup's own name, as a restore names it when nobody types another.
        otlProjectText->setText(QFileInfo(m_sReStoredPath).completeBaseName() + QStringLiteral("_Album"));
    }
    // Start is there after a look, even a cancelled one; it does nothing without an archive.
    otlStartRestore->setEnabled(true);
}

// Checks the name, runs the restore inside this call and then hides the window, whatever the
// outcome.
void FOLRestoreProjectWindow::RestoreProcessClk()
{
    if (m_sReStoredPath.isEmpty())
        return;
    // Trimming turns a name of blanks into an empty one, which is refused. A slash, "." or ".."
    // would lead away from a folder directly under the projects folder. "Trip" is refused if
    // either a "Trip" entry or "Trip.xlb" exists there.
    const QString project = otlProjectText->text().trimmed();
    // A restore never replaces a project: the user picks another name.
    if (project.isEmpty() || project.contains(QLatin1Char('/')) || project == QLatin1String(".") ||
        project == QLatin1String("..") || QFileInfo::exists(m_projectsFolder + QLatin1Char('/') + project) ||
        QFileInfo::exists(m_projectsFolder + QLatin1Char('/') + project + QStringLiteral(".xlb"))) {
        FOLMac_Edtr_Alert::run(this, text("IDS_PROJECT_AL_EXIST"), {QStringLiteral("OK")}, QStringLiteral("Error"));
        otlProjectText->setFocus();
        otlProjectText->selectAll();
        return;
    }
    // A range of 0 to 0 makes the bar a busy indicator until the first report brings a real
    // maximum.
    otlRestoreProgressbar->setRange(0, 0);
    otlRestoreProgressbar->show();
    if (m_restore)
        m_restore(m_sReStoredPath, project, [this](int value, int maximum) {
            otlRestoreProgressbar->setRange(0, maximum);
            otlRestoreProgressbar->setValue(value);
            otlRestoreProgressbar->repaint();
        });
    otlRestoreProgressbar->hide();
    hide();
}

// Only hides the window, so the chosen archive and the typed name stay in it.
void FOLRestoreProjectWindow::onCancelClk()
{
    hide();
}
