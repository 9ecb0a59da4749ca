#pragma once
#include <QDialog>

#include <filesystem>
#include <functional>

class FOLProfileStore;
class FOL_Mac_TextFieldFormatter;
class FOLMac_DecFormatter;
class TextField;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The preferences window: undo depth of page documents, alignment within the safe area,
// the information bar, the working-copy size of images, the print margins and the folder
// for new albums. Every value lives in the profile's "Preferences" and "Talbrook"
// sections, where the rest of the program reads it.
//
// Opening reads every stored value first and then writes back only the entries that are
// missing, so a value stored in one section is never overwritten by a built-in value
// because another entry was missing.
class FOLMacPreferencesController : public QDialog {
    Q_OBJECT
public:
    FOLMacPreferencesController(FOLProfileStore& profile, std::filesystem::path applicationFolder,
                                QWidget* parent = nullptr);

    // showPrefsDlg: brings the window to the front on the stored page, centred.
    void showPreferences();
    void setPrefSelection(int index);

    // Actions.
    void onSelPrefsCombobox();
    void onEnterUndolevel();
    void onChangeSafeAlign();
    void onRadioWrkImgSize();
    void onEnWrkImgCustSize();
    void onPrnMarLeft();
    void onPrnMarTop();
    void onBtnBrowseClicked();
    void onPrefsOK();
    void onPrefsCancel();
    // windowDidBecomeKey: the two check boxes from the profile.
    void windowDidBecomeKey();

    // What OK tells the toolbar about the information bar (nothing without a toolbar).
    void setInfobarHandler(std::function<void(bool shown)> handler) { m_infobarChanged = std::move(handler); }
    // The folder chooser; tests give their own. Answers an empty text when cancelled.
    void setFolderChooser(std::function<QString(const QString& title, const QString& start)> chooser)
    {
        m_chooseFolder = std::move(chooser);
    }
    // The system report button's action (nothing until the report exists).
    void setSystemReportHandler(std::function<void()> handler);

    // The controls, for the window's users and tests.
    QComboBox* otlSelPrefs = nullptr;
    TextField* otlTextUndolevel = nullptr;
    QSpinBox* otlStepperUndolevel = nullptr;
    QCheckBox* otlSafeAlign = nullptr;
    QCheckBox* otlInfobar = nullptr;
    QRadioButton* otlFullImage = nullptr;
    QRadioButton* otlCustomImage = nullptr;
    QLineEdit* otlTextWrkSize = nullptr;
    QSpinBox* otlStepperWrkSize = nullptr;
    QLineEdit* otlPrnMarLeft = nullptr;
    QLineEdit* otlPrnMarTop = nullptr;
    QLineEdit* otlBrowseField = nullptr;
    QGroupBox* otlGBUndolevel = nullptr;
    QGroupBox* otlGBChoLang = nullptr;
    QGroupBox* otlGBWrkImgSz = nullptr;
    QGroupBox* otlGBPrnMar = nullptr;
    QPushButton* otlOk = nullptr;
    QPushButton* otlCancel = nullptr;
    QPushButton* otlSystemReport = nullptr;

    // The three stages of the values.
    double dCurPrntLeft = 0.25, dCurPrntTop = 0.25;
    int siCurUndoLevel = 10, siCurSafeAlign = 0, siCurImgSz = 2, siImgSz = 2, nCurSel = 0;
    double dDispPrntLeft = 0.25, dDispPrntTop = 0.25;
    int siDispUndoLevel = 10, siDispSafeAlign = 0, siDispImgSz = 2, siDispInfobar = 1;
    QString m_szFilePath;
    double dChPrntLeft = 0.25, dChPrntTop = 0.25;
    int siChUndoLevel = 10, siChSafeAlign = 0, siChImgSz = 2;
    bool bPrnMarLeft = true, bPrnMarTop = true;

    // The number check of every field: not empty, digits and at most one ".".
    static bool isInteger(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void setPreferencesDialog();
    void getCurrentPreferences();
    void setChangedPreferences();
    void setAtClose();
    void applyPageSwitching();
    void alert(const char* key);
    void setUndoField(int value);
    void setWorkSizeField(int value);
    void enableWorkSize(bool enabled);
    double marginOf(QLineEdit* field) const;

    FOLProfileStore& m_profile;
    std::filesystem::path m_applicationFolder;
    FOL_Mac_TextFieldFormatter* m_undoFormatter = nullptr;
    FOL_Mac_TextFieldFormatter* m_sizeFormatter = nullptr;
    FOLMac_DecFormatter* m_marginFormatter = nullptr;
    std::function<void(bool)> m_infobarChanged;
    std::function<QString(const QString&, const QString&)> m_chooseFolder;
    std::function<void()> m_systemReport;
};
