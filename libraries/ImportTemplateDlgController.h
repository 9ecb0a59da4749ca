#pragma once
#include "FOLThreadPool.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class FOLMainThreadBridge;
class FOLMainWindows;
class FOLThumbListCtrl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The import of content packages: lists the packages of a folder, describes the chosen
// one with its preview, and extracts the selected ones into the library folders on a
// worker, with a total progress, a Stop button and a message at the end. Each opening
// makes a new dialog that starts in the application folder's "ImportTemplate".
class ImportTemplateDlgController : public QDialog {
    Q_OBJECT
public:
    explicit ImportTemplateDlgController(QWidget* parent = nullptr);
    ~ImportTemplateDlgController() override;

    // Registers the "onImportTemplate:" menu command of the main windows.
    static void install(FOLMainWindows& windows);
    // Runs a new dialog modally until it closes.
    static void runModal();

    // The template panel's refresh after an import (fillFolderData:, onSelchangeCatTitle:),
    // which the template panel sets when it exists.
    static void setTemplatePanelRefresh(std::function<void()> refresh);
    // Free bytes where the files go; QStorageInfo of the application folder unless a
    // test sets its own.
    static void setFreeSpaceSource(std::function<qint64(const QString& folder)> source);

    void onSetPathButtonClick();
    // Where the folder chooser starts: the folder last chosen here, else the packages folder.
    QString chooserStartFolder() const;
    void setImportPath();
    void onClick();
    void onSelectAll(bool on);
    void displayFileInfo(int index);
    void clearFileInfo();
    void onStartStopBtnClk();
    void onStopBtnClk();
    void setControls();
    bool isRequiredSpaceAvailable();
    void deleteIncompatiblePackagesThumb();

    void setImportPathTo(const QString& folder);
    bool importOn() const { return m_importOn; }
    // For tests: true once the worker of the last Start has ended.
    bool waitForImport();

    FOLThumbListCtrl* list() const { return m_ctrl; }
    QString fieldText(const char* name) const;

signals:
    void importEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Selected {
        int index;
        QString path;
    };
    void setCaptionAll();
    void buildWindow();
    QLabel* addField(class QFormLayout* form, const char* labelKey, const char* name);
    void showTotals(bool selectAll);
    void extractProcess(const std::vector<Selected>& selected);
    void updateProgressStatus(int done);
    void addToCategoryInfo(int kind, const QString& path, const QString& name);
    void importFinished(bool stopped, const QStringList& failures);

    FOLThumbListCtrl* m_ctrl = nullptr;
    QString m_pImportPath;
    QLineEdit* m_pImportPathText = nullptr;
    QWidget* m_pThumbnailBox = nullptr;
    QLabel* otlpreviewImage = nullptr;
    QLabel *otlFileName = nullptr, *otlFileSize = nullptr, *otlItemselected = nullptr, *otlDiskSpace = nullptr,
           *otlCategory = nullptr, *otlDimension = nullptr, *otlVolume = nullptr, *otlDPI = nullptr,
           *otlBorder = nullptr, *otlBkGround = nullptr, *otlMasks = nullptr, *otlBrushes = nullptr,
           *otlTextures = nullptr;
    QCheckBox* otlSelectAll = nullptr;
    QPushButton *otlStartStopBtn = nullptr, *otlStopBtn = nullptr, *otlSetPathBtn = nullptr, *otlCloseBtn = nullptr;
    QProgressBar* m_pTotalProgressBar = nullptr;
    QLabel* m_pTotalProgressText = nullptr;
    QGroupBox* otlTbox = nullptr;

    std::atomic<bool> m_importOn{false};
    std::atomic<bool> m_closing{false};
    int m_progressMax = 0;
    std::unique_ptr<FOLMainThreadBridge> m_bridge;
    FOLThreadJob m_job;
};
