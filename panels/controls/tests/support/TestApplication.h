#pragma once
#include <QApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

// What a test program's widget application needs around it: its own runtime and
// configuration folders.
inline void TestApplicationFolders()
{
    // Qt would otherwise make its runtime folder in the shared temporary folder and leave it.
    static QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    // The file dialogs keep their history in the user's configuration folder: a test has its own.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
}

// The one widget application of a test program, made on first use.
inline QApplication& TestApplication()
{
    static int argc = 1;
    static char name[] = "controls-test";
    static char* argv[] = {name, nullptr};
    TestApplicationFolders();
    static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    (void)app;
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

// Grabs a widget to a PNG beside the test's build folder, for looking at it.
inline bool GrabToPng(QWidget& widget, const QString& name)
{
    widget.ensurePolished();
    widget.adjustSize();
    return widget.grab().save(name + ".png");
}
