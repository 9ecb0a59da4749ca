#include "FOLDesktopOpener.h"

#include "FOLMac_Edtr_Alert.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QWidget>

namespace {

// xdg-open's status when it found no program for the file.
constexpr int kNoProgram = 3;

} // namespace

void FOLTellNotShown(QWidget* parent, const char* key, const QString& path)
{
    FOLMac_Edtr_Alert::run(parent, FOLMac_Edtr_Alert::text(QLatin1String(key), QDir::toNativeSeparators(path)),
                           {QStringLiteral("OK")}, QStringLiteral("Error"));
}

void FOLOpenWithDesktopProgram(const QString& target, const QString& path, QWidget* parent, const char* noProgramKey,
                               const char* notShownKey)
{
    const QPointer<QWidget> over(parent);
    // The opener is watched to its end: it may start, find no program for the file and end
    // without a word. It is the application's, so that a dialog closed meanwhile does not end it.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({target});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, over, path, noProgramKey](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        FOLTellNotShown(over.data(), noProgramKey, path);
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, over, path, noProgramKey, notShownKey](int code, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status == QProcess::NormalExit && code == 0)
                             return;
                         FOLTellNotShown(over.data(),
                                         status == QProcess::NormalExit && code == kNoProgram ? noProgramKey : notShownKey,
                                         path);
                     });
    opener->start();
}
