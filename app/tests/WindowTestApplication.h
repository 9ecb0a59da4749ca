#pragma once
#include "FOLApplicationFolder.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <string>

// The one widget application of a window test program, on an offscreen screen of the
// size the album designer needs (the default 800 x 800 screen fails its start-up check).
// Screens are given as JSON entries of the offscreen platform's configuration file.
inline QApplication& WindowTestApplication(const QString& screens =
                                               QStringLiteral(R"({"name":"Main","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":72,"logicalBaseDpi":72})"))
{
    static int argc = 1;
    static char name[] = "app-window-test";
    static char* argv[] = {name, nullptr};
    static QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (!qApp) {
        const QString file = config.filePath(QStringLiteral("screens.json"));
        QFile json(file);
        if (json.open(QIODevice::WriteOnly))
            json.write(QStringLiteral(R"({"synchronousWindowSystemEvents":true,"screens":[%1]})").arg(screens).toUtf8());
        json.close();
        qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(file).toUtf8());
        FOLSetApplicationFolder(FOL_TEST_APP_DIR);
        FOLStringTable::resetShared();
        new QApplication(argc, argv);
    }
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Grabs a window to a PNG in the test's build folder, for looking at it.
inline bool GrabWindowToPng(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral("grabs"));
    return widget.grab().save(QStringLiteral("grabs/") + name + QStringLiteral(".png"));
}
