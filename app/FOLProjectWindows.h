#pragma once
#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The refresh window: a message, a progress bar and the start button, which opens every
// page of the album again so that the files that moved are located.
class FOLRefreshProjectWindow : public QDialog {
    Q_OBJECT
public:
    // The refresh itself, called by the start button with the progress to show.
    using Refresh = std::function<void(const std::function<void(int value, int maximum)>& progress)>;

    explicit FOLRefreshProjectWindow(Refresh refresh, QWidget* parent = nullptr);
    // Titles, message and button from the string table, the bar back at 0; shown.
    void onRefreshProject();
    void StartRefreshprojectprocess();

    QLabel* otlRefreshProjectMsg = nullptr;
    QProgressBar* otlRefreshProjProgress = nullptr;
    QPushButton* otlstartRefresh = nullptr;

private:
    Refresh m_refresh;
};

// The validation window: says that files of the album are missing; its details button
// grows the window and shows the missing-files log, and then closes it.
class FOLValidationWindow : public QDialog {
    Q_OBJECT
public:
    explicit FOLValidationWindow(QWidget* parent = nullptr);
    // Sets the window up for the log file and shows it (without waiting).
    void prepare(const QString& logPath);
    // prepare, then the window runs modally.
    void ShowValidation(const QString& logPath);
    void onvalidationViewDetails();
    // Gives the content the new size, its top edge staying where it was.
    void resizeWindow(int height, int width);

    QLabel* otlmissingfileslbl = nullptr;
    QPlainTextEdit* otlmissingfilestxtview = nullptr;
    QPushButton* otlViewdetailsbtn = nullptr;

private:
    QString m_logPath;
};
