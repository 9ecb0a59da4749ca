/*
 * Shows a disc job's progress in a modal panel and returns its result to the caller as if the job
 * were synchronous. run starts the job and stays in exec until the end callback has stored the
 * result. Cancel and Escape both go through reject, which only asks the job to stop.
 */
#include "FOLDiscProgressPanel.h"

#include "FOLDiscJob.h"
#include "FOLOutputDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FOLDiscProgressPanel::FOLDiscProgressPanel(QWidget* parent)
    : QDialog(parent, Qt::Sheet)
{
    setObjectName(QStringLiteral("FOLDiscProgressPanel"));
    setModal(true);
    FOLOutputGreyBackground(this);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_bar = new QProgressBar(this);
    // Tenths of a percent: run turns 42.5 into 425, and the text shows 42%.
    m_bar->setRange(0, 1000);
    m_bar->setFormat(QStringLiteral("%p%"));
    m_status = new QLabel(this);
    m_cancel = new QPushButton(FOLOutputText("Cancel"), this);
    layout->addWidget(m_title);
    layout->addWidget(m_bar);
    auto* row = new QHBoxLayout;
    row->addWidget(m_status, 1);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    setFixedWidth(420);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

FOLDiscRun FOLDiscProgressPanel::run(const QString& title, FOLDiscJob& job, bool& cancelled)
{
    setWindowTitle(title);
    m_title->setText(title);
    m_bar->setValue(0);
    m_status->clear();
    m_cancel->setEnabled(true);
    FOLDiscRun result;
    bool ended = false;
    m_job = &job;
    job.start([this](double percent) { m_bar->setValue(int(percent * 10.0)); },
              [&](const FOLDiscRun& run, bool wasCancelled) {
                  result = run;
                  cancelled = wasCancelled;
                  ended = true;
                  if (isVisible())
                      done(QDialog::Accepted);
              });
    // The job may end inside start; exec would then wait for a callback that has already come.
    if (!ended) {
        exec();
        // A window system that closed the panel some other way: the tool still ends first.
        while (!ended)
            exec();
    }
    m_job = nullptr;
    return result;
}

// Does not close the panel: the end callback does, through done. Without a running job it does
// nothing.
void FOLDiscProgressPanel::reject()
{
    if (!m_job || !m_job->isRunning())
        return;
    m_cancel->setEnabled(false);
    m_status->setText(FOLOutputText("IDS_DISC_STOPPING"));
    m_job->cancel();
}
