#pragma once
#include "CFOLListBox.h"

#include <functional>

class QAction;
class QMenu;

// The category list of one library kind: a row per category, a last row "New" that makes
// a category, and a context menu with Edit and Delete. A category whose folder cannot be
// reached now (an unplugged disk) is listed dimmed and kept.
class CuFolderListBox : public CFOLListBox {
    Q_OBJECT
public:
    explicit CuFolderListBox(QWidget* parent = nullptr);

    // Drawer modes: 1 photos, 2 clip-art, 3 borders, 4 masks, 5 projects, 6 backgrounds,
    // 7 textures, 8 slide shows.
    void set_nThumbMode(int mode) { m_nSetMode = mode; }
    int thumbMode() const { return m_nSetMode; }

    void populateDrawerFromSerialize();
    void sendMsgToParentToPopulateThumnails() { postSelectionChange(); }

    void mouseDown(const QPoint& matrixPoint, Qt::KeyboardModifiers modifiers, const QPoint& globalPoint) override;
    void rightMouseDown(const QPoint& matrixPoint, const QPoint& globalPoint) override;
    void keyDown(QKeyEvent* event) override;

    void onContextMenuEdit();
    void onContextMenuDelete();
    void onDrawerRename();
    void onSubdrawerDelete();

    QMenu* contextMenu() const { return m_ContextMenu; }
    // Shows the context menu and answers the chosen action (null when it closed without a
    // choice). Tests answer it without a menu.
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPoint)>;
    static void setMenuRunner(MenuRunner runner);

private:
    void restorePrevSelection();

    int m_nPrevIndex = -1;
    QMenu* m_ContextMenu;
    bool m_blNewCategory = false;
    int nLastIndex = -1;
    int m_nSetMode = 1;
    bool m_bContextMenuCancelled = true;
};
