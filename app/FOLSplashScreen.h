#pragma once
#include <QImage>
#include <QString>

#include <filesystem>
#include <memory>

class QWidget;

// The splash the album designer shows from its start until launching has finished: the
// picture named by the string "SPLASH_FILE_PATH" in the application folder, with
// "Ver." and the program's version drawn into it.

// The picture with the version drawn in; a null picture when the file is missing (the
// window is then empty). An empty version draws no version text.
QImage FOLSplashImage(const std::filesystem::path& applicationFolder, const QString& version);

// A borderless, see-through window of the picture's size, centred on the main screen
// and brought to the front; the caller closes it when launching has finished.
std::unique_ptr<QWidget> FOLShowSplashScreen(const std::filesystem::path& applicationFolder, const QString& version);
