#include "FOLSlideShowShow.h"

#include "FOLMac_Edtr_Alert.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QWidget>

namespace {

// xdg-open's status when it found no program for the file.
constexpr int kNoProgram = 3;

void tellWhy(const QPointer<QWidget>& parent, const char* key, const QString& path)
{
    FOLMac_Edtr_Alert::run(parent.data(), FOLMac_Edtr_Alert::text(QLatin1String(key), QDir::toNativeSeparators(path)),
                           {QStringLiteral("OK")}, QStringLiteral("Error"));
}

} // namespace

void FOLShowSlideShow(const QString& path, bool movie, QWidget* parent)
{
    if (!movie) {
        // A player bundle: its player plays what lies beside it.
        if (!QProcess::startDetached(path + QStringLiteral("/Contents/Lanternia"), {}))
            tellWhy(parent, "IDS_SS_PLAYER_NOT_STARTED", path);
        return;
    }
    FOLOpenWithDesktopProgram(path, path, parent, "IDS_SS_NO_MOVIE_PROGRAM", "IDS_SS_MOVIE_NOT_SHOWN");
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
        tellWhy(over, noProgramKey, path);
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, over, path, noProgramKey, notShownKey](int code, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status == QProcess::NormalExit && code == 0)
                             return;
                         tellWhy(over, status == QProcess::NormalExit && code == kNoProgram ? noProgramKey : notShownKey,
                                 path);
                     });
    opener->start();
}
