/*
 * Runs two dialogs whose texts are set when they are brought up, not when they are built. The
 * refresh dialog is made ready by onRefreshProject; its start button then runs the refresh it was
 * constructed with, inside the click handler, and hides the dialog when that returns. The
 * validation dialog goes from prepare to one button with two roles: the first click loads the log
 * and grows the window, the second closes it. The button's current label is the only record of
 * which role is next.
 */
#include "FOLProjectWindows.h"

#include "FOLMac_Edtr_Alert.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key));
}

// The content sizes of the validation window, without and with its details.
constexpr int kValidationWidth = 584;
constexpr int kValidationHeight = 117;
constexpr int kValidationDetailsHeight = 325;

} // namespace

FOLRefreshProjectWindow::FOLRefreshProjectWindow(Refresh refresh, QWidget* parent)
    : QDialog(parent), m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("otlRefreshProjectWin"));
    otlRefreshProjectMsg = new QLabel(this);
    otlRefreshProjectMsg->setWordWrap(true);
    otlRefreshProjProgress = new QProgressBar(this);
    otlRefreshProjProgress->setTextVisible(false);
    otlstartRefresh = new QPushButton(this);
    otlstartRefresh->setDefault(true);
    connect(otlstartRefresh, &QPushButton::clicked, this, &FOLRefreshProjectWindow::StartRefreshprojectprocess);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(otlstartRefresh);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(otlRefreshProjectMsg);
    layout->addWidget(otlRefreshProjProgress);
    layout->addLayout(buttons);
    setFixedWidth(420);
}

void FOLRefreshProjectWindow::onRefreshProject()
{
    setWindowTitle(text("IDS_REFRESH_PROJECT_TITLE"));
    // A range of 0 to 0 would make Qt show a busy indicator; 0 to 1 with value 0 is an empty bar.
    otlRefreshProjProgress->setRange(0, 1);
    otlRefreshProjProgress->setValue(0);
    otlstartRefresh->setText(text("IDS_START_REFRESH_BTNTXT"));
    otlRefreshProjectMsg->setText(text("IDS_REFRESH_PROJECT_MSG"));
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void FOLRefreshProjectWindow::StartRefreshprojectprocess()
{
    // Keeps a second click from starting another refresh should the running one let events
    // through.
    otlstartRefresh->setEnabled(false);
    if (m_refresh)
        m_refresh([this](int value, int maximum) {
            // The maximum comes with each call. The controller counts two more than the pages, so
            // ten pages end at 10 of 12.
            otlRefreshProjProgress->setRange(0, maximum);
            otlRefreshProjProgress->setValue(value);
            // Paints at once rather than waiting for the event loop, which is held up by this
            // click handler.
            otlRefreshProjProgress->repaint();
        });
    otlstartRefresh->setEnabled(true);
    hide();
}

FOLValidationWindow::FOLValidationWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("otlValidateProjectWin"));
    otlmissingfileslbl = new QLabel(this);
    otlmissingfileslbl->setWordWrap(true);
    otlmissingfilestxtview = new QPlainTextEdit(this);
    otlmissingfilestxtview->setObjectName(QStringLiteral("otlValidateMissingFilesScrollView"));
    otlmissingfilestxtview->setReadOnly(true);
    otlViewdetailsbtn = new QPushButton(this);
    connect(otlViewdetailsbtn, &QPushButton::clicked, this, &FOLValidationWindow::onvalidationViewDetails);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(otlViewdetailsbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(otlmissingfileslbl);
    // Stretch 1 hands the view the height that the details add.
    layout->addWidget(otlmissingfilestxtview, 1);
    layout->addLayout(buttons);
}

void FOLValidationWindow::prepare(const QString& logPath)
{
    m_logPath = logPath;
    setWindowTitle(text("IDS_MissingAlbumData_title"));
    otlmissingfilestxtview->hide();
    otlViewdetailsbtn->setText(text("IDS_ValidationViewDetailsbtn"));
    otlmissingfileslbl->setText(text("IDS_Validation_MissingAlbumData"));
    // Height comes first in this call, unlike in setFixedSize.
    resizeWindow(kValidationHeight, kValidationWidth);
    show();
}

void FOLValidationWindow::ShowValidation(const QString& logPath)
{
    prepare(logPath);
    exec();
}

void FOLValidationWindow::onvalidationViewDetails()
{
    // Works only while the two labels differ in the string table; with equal texts the first click
    // would close the window.
    if (otlViewdetailsbtn->text() == text("IDS_IG_Close")) {
        otlmissingfilestxtview->hide();
        resizeWindow(kValidationHeight, kValidationWidth);
        done(QDialog::Accepted);
        return;
    }
    otlViewdetailsbtn->setText(text("IDS_IG_Close"));
    resizeWindow(kValidationDetailsHeight, kValidationWidth);
    // An absent log shows an empty text.
    QFile log(m_logPath);
    otlmissingfilestxtview->setPlainText(log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
    otlmissingfilestxtview->show();
}

void FOLValidationWindow::resizeWindow(int height, int width)
{
    // Qt's window coordinates grow downward: keeping the position keeps the top edge.
    setFixedSize(width, height);
}
