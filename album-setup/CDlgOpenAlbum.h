#pragma once
#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CAlbumManager;
class CCategoryInfo;
class CCategoryInfoGrp;
class CuFolderListBox;
class FOLController;
class FOLThumbListCtrl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

// The open-album window: the projects library's category folders, the albums of the chosen
// folder, a summary of the chosen album and its pages as thumbnails. It opens an album, or
// (with the controller's page-import flag) copies pages of another album into the open one,
// or marks the photos other albums use in the galleries.
class CDlgOpenAlbum : public QDialog {
    Q_OBJECT
public:
    static CDlgOpenAlbum* sharedDlgOpenAlbum();
    void setController(FOLController* controller) { m_controller = controller; }

    // Sets the window up for the controller's mode and runs it until it closes.
    void runModal();
    QCheckBox* btnWithPhoto() const { return m_btnWithPhoto; }

    // The summary of an album file without opening it: the album's lists and pages as the
    // album reader reads them, the chosen product left alone. Null when it cannot be read.
    static std::unique_ptr<CAlbumManager> readAlbumInfo(const QString& path);
    // The size of a file in bytes; 0 for an empty path or a file that cannot be examined.
    static std::uint64_t getFileSize(const QString& path);

    void onDlgopenlbmBtnOk();
    void onDlgopenlbmBtnCancel();
    void onDlgopenlbmBtnDelete();
    void onBnClickedDlgopenlbmChkCurrentpage();
    void onBnClickedDlgopenlbmChkWithphoto();
    void onBnClickedDlgopenlbmChkIndicateusedphotos();
    void onBackToNewAlbum();

    // Controls the tests and the storyboard reach.
    CuFolderListBox* m_CategoryList = nullptr;
    QListWidget* m_AlbumListTable = nullptr;
    QWidget* m_ThumbnailBox = nullptr;
    FOLThumbListCtrl* m_ctrl = nullptr;
    QLabel *txtName = nullptr, *txtFileSize = nullptr, *txtPath = nullptr, *txtPages = nullptr,
           *txtPhotos = nullptr, *txtDPI = nullptr, *txtPageSize = nullptr;
    QGroupBox* otlTAPinfo = nullptr;
    QCheckBox* m_btnInsert = nullptr;
    QCheckBox* m_btnWithPhoto = nullptr;
    QCheckBox* m_btnUsedPhotoIndicator = nullptr;
    QPushButton *btnOK = nullptr, *btnDelete = nullptr, *otlTclose = nullptr, *otlBackToNew = nullptr;
    QStringList m_AlbumList;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    CDlgOpenAlbum();
    FOLController* controller() const;
    bool importMode() const;
    void initializeOpenDialog();
    void createThumbnailList();
    void onSelchangeLstAlbumFolder();
    void populateAlbumNames(const QString& folder);
    void onSelchangeLstAlbum();
    void populateInformation();
    void populateThumbnails(const CAlbumManager* summary);
    void selectAlbumRow(int row);
    int selectedRow() const;
    QString categoryFolder() const;
    QString albumPath(const QString& name) const;
    std::vector<int> selectedThumbnails() const;
    bool openMode();
    void importPages();
    bool addPagesToAlbum(const QString& sourcePath, int index);
    void addTempaltesToAlbum(const QString& sourcePath, const QString& newPagePath);
    void addInfoOfSelectedAlbums();
    void completion();
    void restoreThumbOpenMode();
    void windowWillClose();

    FOLController* m_controller = nullptr;
    CCategoryInfoGrp* m_ptrCatInfoGrp = nullptr;
    std::shared_ptr<CCategoryInfo> m_ptrCatInfo;
    bool m_closing = false;
};
