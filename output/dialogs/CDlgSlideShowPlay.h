#pragma once
#include "FOLSlideShowLibrary.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class FOLController;
class FOLMainWindows;
class FOLThumbListCtrl;
class QLabel;
class QListWidget;
class QPushButton;

// The slideshow library: the slideshow categories (the folders the generator saved into),
// the movies and player bundles of the chosen one with the album information they carry,
// and Play, Delete and Mail for the selected slideshow. Runs modally.
class CDlgSlideShowPlay : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSlideShowPlay(FOLController& controller, QWidget* parent = nullptr);
    ~CDlgSlideShowPlay() override;

    // Registers the play command of the main windows: it opens a new library each time.
    static void install(FOLMainWindows& windows);

    // Opens a slideshow instead of the desktop (tests); false when it could not be started.
    // Without one, the desktop shows it, or the user is told why not.
    using Launcher = std::function<bool(const QString& slideshow, bool movie)>;
    static void setLauncher(Launcher launcher);

    void onSelchangeLstCategoryList();
    void onClick(int index);
    void onDlgSSPlayBtnPlay();
    void onDlgSSPlayBtnDelete();
    void onDlgSSPlayBtnGenearteEmail();
    void onDlgSSPlayBtnCancel();

    const std::vector<FOLSlideShowItem>& items() const { return m_items; }
    // A mail is being made or handed over (Mail waits for it).
    bool isMailing() const { return m_bMailing; }
    int selectedItem() const;
    void selectItem(int index);

    QString szExePath;
    QString projectName, albumSize;
    int nNoOfPages = 0, nNoOfPhotos = 0, nNoOfUnqPhotos = 0;

private:
    void initializeDialog();
    void AddAppToListCtrl(const QString& folder);
    void PopulateInformation();
    void setButtons();
    // A mail folder of its own for a mail's attachment, beside the e-mail dialog's; those
    // older than a day are cleared when the library opens (a draft may still attach a
    // recent one).
    QString mailRoot() const;
    QString mailFolder();
    // Hands one file to the mail program, unless it is above the mail limit.
    void mailAttachment(const QString& attachment, const QString& subject);
    void setMailing(bool mailing);
    // The item's slideshow is still on the disk; one gone is said so and leaves the list.
    bool stillThere(int index);
    // The item leaves the list, and nothing is chosen any more.
    void dropItem(int index);

    FOLController& m_controller;
    QListWidget* m_CategoryList = nullptr;
    QWidget* m_ThumbnailBox = nullptr;
    FOLThumbListCtrl* m_ctrl = nullptr;
    QLabel* txtAlbumName = nullptr;
    QLabel* txtAlbumSize = nullptr;
    QLabel* txtAlbumNoOfPages = nullptr;
    QLabel* txtAlbumNoOfPhotos = nullptr;
    QLabel* txtAlbumNoOfUniqPhotos = nullptr;
    QLabel* txtSlideShowPath = nullptr;
    QLabel* txtSlideShowSize = nullptr;
    QPushButton* otlPlay = nullptr;
    QPushButton* otlMail = nullptr;
    QPushButton* otlDelete = nullptr;
    QPushButton* otlClose = nullptr;
    std::vector<FOLSlideShowItem> m_items;  // index-aligned with the list
    bool m_bMailing = false;
};
