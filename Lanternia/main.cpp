// The slideshow player of a player bundle: it plays the slideshow stored beside it, in
// "Resources/SS_Resource.vls" of its own folder.
#include "CSlideShowPlayer.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::filesystem::path resources =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Resources" /
        kSlideShowResourceFile;
    std::string error;
    const std::optional<FOLSlideShowResource> slideshow = FOLReadSlideShowResource(resources, error);
    if (!slideshow) {
        QMessageBox::critical(nullptr, QStringLiteral("Lanternia"),
                              QStringLiteral("The slideshow cannot be played: %1").arg(QString::fromStdString(error)));
        return 1;
    }
    CSlideShowPlayer player(*slideshow);
    player.show();
    player.startSound();
    return app.exec();
}
