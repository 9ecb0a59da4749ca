#pragma once
#include "FOLWindowRoles.h"

#include <QString>
#include <QWidget>

#include <functional>

class FOLDocument;
class FOLDrawView;
class FOLRuler;
class QScrollArea;

// The window of one open album page: a scroll area with two rulers around the canvas.
// It wires the canvas to its page document, answers the window's activation and resizing,
// and names the page in its title.
class FOLDrawWindowController : public QWidget, public FOLAlbumTitleRole {
    Q_OBJECT
public:
    explicit FOLDrawWindowController(FOLDocument& document, QWidget* parent = nullptr);
    ~FOLDrawWindowController() override;

    FOLDocument* document() const { return m_document; }
    FOLDrawView* drawView() const { return m_pDrawView; }
    QScrollArea* scrollView() const { return otlScrollView; }
    FOLRuler* horizontalRuler() const { return m_hRuler; }
    FOLRuler* verticalRuler() const { return m_vRuler; }

    // Canvas, undo target, focus and first fill of the page; the rulers.
    void windowDidLoad();
    void initializeRulers();
    // Both rulers redraw (updateRulers).
    void updateRulers();
    // The first resize fits the page; later ones recompute the canvas frame.
    void windowDidResize();
    // Activates the canvas; a running enhancement editor stays where it is.
    void windowDidBecomeKey();
    // "project : page -- description".
    QString windowTitleForDocumentDisplayName() const;
    // Save As renamed the album: the title and the canvas's caption name the new one.
    void albumTitleChanged() override;

    // Whether the enhancement editor of this application folder runs (its session-bus name
    // has an owner), and the hand-over of a photo to it. Replaceable for tests.
    using EditorProbe = std::function<bool()>;
    using EditorOpen = std::function<bool(const QString& photo)>;
    static void setEnhancementEditorHooks(EditorProbe running, EditorOpen open);
    static bool enhancementEditorRunning();

    static FOLDrawWindowController* create(FOLDocument& document);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The page window floats one level above the program's backdrop.
    void floatAboveBackdrop();
    FOLDocument* m_document;
    FOLDrawView* m_pDrawView = nullptr;
    QScrollArea* otlScrollView = nullptr;
    FOLRuler* m_hRuler = nullptr;
    FOLRuler* m_vRuler = nullptr;
    QWidget* m_corner = nullptr;
    bool m_bFirstResize = true;
};
