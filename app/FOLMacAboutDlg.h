#pragma once
#include <QDialog>

#include <filesystem>

class QLabel;

// The About window: the lab's picture, the program's version and the lab's addresses, all
// read from the application folder and the lab file when it is shown.
class FOLMacAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit FOLMacAboutDlg(QWidget* parent = nullptr);

    // Fills the window from the application folder (picture, lab file) and the version.
    void fill(const std::filesystem::path& applicationFolder, const QString& version);
    // Fills, centres on the main screen and brings the window to the front.
    void showAbout(const std::filesystem::path& applicationFolder, const QString& version);

    QLabel* otlVersion = nullptr;
    QLabel* otlSupportMail = nullptr;
    QLabel* otlSalesMail = nullptr;
    QLabel* otlWebsite = nullptr;
    QLabel* otlProviderName = nullptr;
    QLabel* OtlAppType = nullptr;
    QLabel* otlAboutImage = nullptr;
};
