#include "FOLProgram.h"

#include "CDefaultEffectRenderers.h"
#include "FOLController.h"
#include "FOLErrorSink.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLTerminateSignal.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int FOLRunFolianto(QApplication& app, const QStringList& arguments,
                   const std::function<void(FOLController&)>& onRunning)
{
    // Errors raised below the windows (page reader, codecs, size limits) reach the user as
    // the program's modal alert.
    FOLMac_Edtr_Alert::installErrorSink();
    FOLInstallDefaultEffectRenderers();
    int status = 0;
    {
        FOLController controller;
        // The splash, the backdrop with its menu bars and the layout; they go before the
        // controller they serve.
        FOLMainWindows windows(controller);
        controller.setWindows(&windows);
        QObject::connect(&controller, &FOLController::terminated, &app, [&app] { app.exit(0); },
                         Qt::QueuedConnection);
        // A logout or the program updater ends the program as a quit does, without asking.
        FOLTerminateSignal terminateSignal([&controller] { controller.onTerminateSignal(); });
        // A second start hands its album to the copy already running.
        if (arguments.size() > 1)
            controller.setStartAlbum(QFileInfo(arguments.at(1)).absoluteFilePath());
        switch (controller.start()) {
        case FOLController::StartResult::Refused:
            status = 1;
            break;
        case FOLController::StartResult::AlreadyRunning:
            status = 0;
            break;
        case FOLController::StartResult::Running:
            controller.applicationDidFinishLaunching();
            // "Folianto album.xlb" opens that album in place of the new-album dialog.
            if (arguments.size() > 1)
                controller.openAlbumFile(arguments.at(1));
            else
                QTimer::singleShot(0, &controller, [&] { controller.newDocument(); });
            if (onRunning)
                QTimer::singleShot(0, &controller, [&] { onRunning(controller); });
            status = app.exec();
            break;
        }
    }
    FOLSetErrorSink(nullptr);
    return status;
}
