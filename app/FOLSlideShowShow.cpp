#include "FOLSlideShowShow.h"

#include "FOLDesktopOpener.h"

#include <QProcess>

void FOLShowSlideShow(const QString& path, bool movie, QWidget* parent)
{
    if (!movie) {
        // A player bundle: its player plays what lies beside it.
        if (!QProcess::startDetached(path + QStringLiteral("/Contents/Lanternia"), {}))
            FOLTellNotShown(parent, "IDS_SS_PLAYER_NOT_STARTED", path);
        return;
    }
    FOLOpenWithDesktopProgram(path, path, parent, "IDS_SS_NO_MOVIE_PROGRAM", "IDS_SS_MOVIE_NOT_SHOWN");
}
