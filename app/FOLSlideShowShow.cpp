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
    const QPointer<QWidget> over(parent);
    if (!movie) {
        // A player bundle: its player plays what lies beside it.
        if (!QProcess::startDetached(path + QStringLiteral("/Contents/Lanternia"), {}))
            tellWhy(over, "IDS_SS_PLAYER_NOT_STARTED", path);
        return;
    }
    // The opener is watched to its end: it may start, find no program for movies and end
    // without a word. It is the application's, so that a dialog closed meanwhile does not end it.
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, over, path](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        opener->deleteLater();
        tellWhy(over, "IDS_SS_NO_MOVIE_PROGRAM", path);
    });
    QObject::connect(opener, &QProcess::finished, opener, [opener, over, path](int code, QProcess::ExitStatus status) {
        opener->deleteLater();
        if (status == QProcess::NormalExit && code == 0)
            return;
        tellWhy(over, status == QProcess::NormalExit && code == kNoProgram ? "IDS_SS_NO_MOVIE_PROGRAM" : "IDS_SS_MOVIE_NOT_SHOWN",
                path);
    });
    opener->start();
}
