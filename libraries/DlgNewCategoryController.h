#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>

class CCategoryInfoGrp;
class FOLuBitmapButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The modal dialog that makes a category (name, folder, file type) or edits the one handed
// over. One dialog serves the whole run of the program.
class DlgNewCategoryController : public QDialog {
    Q_OBJECT
public:
    static DlgNewCategoryController& sharedInstance();

    void setThumbMode(int kind) { m_iThumbMode = kind; }
    int thumbMode() const { return m_iThumbMode; }
    // The category to edit; a null folder or filter stands for none.
    void setCategoryInfo(const QString& name, const QString& path, const QString& filter);

    // Runs the dialog; true when a category was made or changed.
    bool runModal();

    // The application settings' group of the kind; null for a kind without one.
    CCategoryInfoGrp* getCategoryInfoGrpForThumbMode(unsigned kind) const;
    // The file types offered for a kind, in order, and the one chosen by default.
    static QStringList fileTypesForKind(int kind);
    static QString defaultFileType(int kind);

    void onClickOKButton();
    void onClickCancelButton();
    void onClickSetPathButton();

    bool blEditFlag = false;

    // What the window shows, for tests and the grabs.
    QLineEdit* nameField() const { return m_CatNameTextField; }
    QLineEdit* pathField() const { return m_CatPathTextField; }
    QComboBox* filesTypeBox() const { return m_FilesTypeComboBox; }

public slots:
    void reject() override;

protected:
    // Return and Enter are OK: the folder chooser opens only from its own button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    DlgNewCategoryController();
    void initializeDialog();
    void stopModal(bool response);
    // An alert with the text of the key; the dialog stays open.
    void refuse(const char* key, bool focusName);
    bool createCategory(const QString& name, const QString& folder, const QString& type);
    bool editCategory(const QString& name, const QString& folder, const QString& type);

    QLineEdit* m_CatNameTextField;
    QLineEdit* m_CatPathTextField;
    QComboBox* m_FilesTypeComboBox;
    QLabel* m_CategoryLabel;
    QLabel* m_FilesTypeLabel;
    QPushButton* m_SetPathButton;
    FOLuBitmapButton* m_btnOk;
    FOLuBitmapButton* m_btnCancel;
    bool m_blResponse = false;
    bool m_blStopModal = false;
    int m_iThumbMode = 0;
    QString m_szCategoryName = QStringLiteral("");
    QString m_szPathName = QStringLiteral("");
    QString m_szFilter = QStringLiteral("");
};
