#pragma once
#include <QMainWindow>

class CenteringClipView;
class FOLDrawView;
class FOLMacEnhancementController;
class FOLMacEnhancementDocument;
class QLineEdit;

// The document window: the canvas in its centring scroll area on a dark grey ground, and the
// hidden capture flag (non-zero while the pen tool holds an open path). Closing the window
// leaves the program as Back does.
class FOLMacEnhancementDrawWindowController : public QMainWindow {
    Q_OBJECT
public:
    FOLMacEnhancementDrawWindowController(FOLMacEnhancementController& app, FOLMacEnhancementDocument& document);
    ~FOLMacEnhancementDrawWindowController() override;

    FOLDrawView* otlDrawView() const { return m_drawView; }
    CenteringClipView* view() const { return m_view; }
    QLineEdit* otlCapture() const { return m_capture; }
    int capture() const;
    void setCapture(int capture);
    FOLMacEnhancementDocument& document() const { return m_document; }
    // The title names the document's file: the photo handed over, then each saved result.
    void showDocName();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FOLMacEnhancementController& m_app;
    FOLMacEnhancementDocument& m_document;
    FOLDrawView* m_drawView = nullptr;
    CenteringClipView* m_view = nullptr;
    QLineEdit* m_capture = nullptr;
};
