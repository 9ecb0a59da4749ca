#pragma once
#include <QDialog>

#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;

// The backup window: the backup's progress while it runs.
class FOLBackupProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit FOLBackupProgressWindow(QWidget* parent = nullptr);
    void showProgress(int value, int maximum);

    QProgressBar* otlBackUpProgressbar = nullptr;
};

// The restore window: the archive chosen with the browse button, the name of the project
// it becomes, and the start and cancel buttons. Start runs the restore given and closes
// the window; a project name already taken is refused first and stays to be edited.
class FOLRestoreProjectWindow : public QDialog {
    Q_OBJECT
public:
    using Restore = std::function<void(const QString& archive, const QString& projectName,
                                       const std::function<void(int, int)>& progress)>;

    FOLRestoreProjectWindow(QString projectsFolder, Restore restore, QWidget* parent = nullptr);
    // Progress hidden, start disabled until an archive was looked for; shown.
    void onRestoreBackupClk();
    void onRestoreBackup();
    void RestoreProcessClk();
    void onCancelClk();

    QLineEdit* otlRestoreProjectText = nullptr;
    QLineEdit* otlProjectText = nullptr;
    QPushButton* otlBrowse = nullptr;
    QPushButton* otlStartRestore = nullptr;
    QPushButton* otlCancel = nullptr;
    QProgressBar* otlRestoreProgressbar = nullptr;

private:
    QString m_projectsFolder;
    QString m_sReStoredPath;
    Restore m_restore;
};
