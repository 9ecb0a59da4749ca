#pragma once
#include "FOLDiscTool.h"

#include <QDialog>

class FOLDiscJob;
class QLabel;
class QProgressBar;
class QPushButton;

// The sheet that shows an erase or a burn as the disc tool reports it, with a Cancel button
// that stops the tool. Modal on the export dialog while the tool runs.
class FOLDiscProgressPanel : public QDialog {
    Q_OBJECT
public:
    explicit FOLDiscProgressPanel(QWidget* parent);

    // Runs the job with the panel up until the tool has ended; cancelled tells whether the
    // user stopped it.
    FOLDiscRun run(const QString& title, FOLDiscJob& job, bool& cancelled);

    QLabel* titleLabel() const { return m_title; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Escape cancels the tool; the panel closes when the tool has ended.
    void reject() override;

private:
    QLabel* m_title;
    QProgressBar* m_bar;
    QLabel* m_status;
    QPushButton* m_cancel;
    FOLDiscJob* m_job = nullptr;
};
