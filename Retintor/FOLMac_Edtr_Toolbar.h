#pragma once
#include <QWidget>

class FOLMac_Edtr_Controller;
class FOLuBitmapButton;
class QProgressBar;
class QPushButton;

// The pictures of the editor's bitmap buttons: a five-frame strip per button name, drawn
// by the program (normal, on, pressed, disabled and hover looks of a labelled key).
void FOLMac_Edtr_RegisterStrips();

// The floating toolbar across the top of the screen: save, automatic corrections, the
// manual pages, zoom, navigation, back to the album designer, viewer, help and close.
class FOLMac_Edtr_ToolbarController : public QWidget {
    Q_OBJECT
public:
    explicit FOLMac_Edtr_ToolbarController(FOLMac_Edtr_Controller* controller);

    void setSaveEnabled(bool enable);
    void setEditingEnabled(bool enable);
    void setZoomingEnabled(bool enable);
    void setNavigationEnabled(bool enable);
    FOLuBitmapButton* getCloseBtn() const { return m_close; }
    FOLuBitmapButton* button(const QString& name) const;
    // Shows the busy indicator while a photo opens.
    void setBusy(bool busy);
    // The indicator of work running off the main thread, with a Cancel button while it runs.
    void setWorking(bool working);
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    FOLuBitmapButton* add(const char* strip, const char* tip, void (*action)(FOLMac_Edtr_Controller*));

    FOLMac_Edtr_Controller* m_controller;
    QList<FOLuBitmapButton*> m_save, m_editing, m_zooming, m_navigation;
    FOLuBitmapButton* m_close = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
};
