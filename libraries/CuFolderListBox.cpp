/*
 * Shows the categories of one library kind as rows and turns clicks, arrows and the context menu
 * into selections, edits and removals. Rows are rebuilt from the category group after each such
 * change, and the row closing the list stands for making a new category. A rebuild loses the
 * selection, so the methods remember a row index beforehand and select again afterwards. Owners
 * hear of changes through the selection signal. Categories are looked up by the selected row's
 * text, not by its index.
 */
#include "CuFolderListBox.h"

#include "CAppInfo.h"
#include "CCategoryInfo.h"
#include "DlgNewCategoryController.h"
#include "FOLKeyTable.h"
#include "FOLLibraryKinds.h"
#include "FOLMac_Edtr_Alert.h"

#include <QKeyEvent>
#include <QMenu>
#include <QSet>

namespace {

// While this is empty, the context menu is shown with QMenu's own exec.
CuFolderListBox::MenuRunner g_menuRunner;

QString localized(const char* key)
{
    return FOLMac_Edtr_Alert::text(QLatin1String(key));
}

} // namespace

CuFolderListBox::CuFolderListBox(QWidget* parent) : CFOLListBox(parent), m_ContextMenu(new QMenu(this))
{
    QAction* edit = m_ContextMenu->addAction(localized("Edit"));
    QAction* remove = m_ContextMenu->addAction(localized("Delete"));
    connect(edit, &QAction::triggered, this, &CuFolderListBox::onContextMenuEdit);
    connect(remove, &QAction::triggered, this, &CuFolderListBox::onContextMenuDelete);
    setFrameShape(QFrame::NoFrame);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.745f, 0.745f, 0.745f));
    setPalette(grey);
    viewport()->setPalette(grey);
    viewport()->setAutoFillBackground(true);
    setAutoFillBackground(true);
}

void CuFolderListBox::setMenuRunner(MenuRunner runner)
{
    g_menuRunner = std::move(runner);
}

// Rebuilds the rows and posts the signal once. Apart from the run after a new category, nothing is
// selected at that moment, so callers select a row afterwards and post again.
void CuFolderListBox::populateDrawerFromSerialize()
{
    removeAllItems();
    // A mode without a kind answers zero and leaves the kind in use as it was.
    if (const int kind = FOLLibraryKinds::kindForDrawerMode(m_nSetMode))
        nThumbOpenMode = kind;
    CCategoryInfoGrp* group = FOLLibraryKinds::categoryGroup(nThumbOpenMode);
    // A kind that has no categories falls back to the photos, and the drawer mode is set to match.
    if (!FOLLibraryKinds::hasCategoryGroup(nThumbOpenMode)) {
        m_nSetMode = 1;
        group = FOLLibraryKinds::categoryGroup(CAppInfo::kPhotos);
    }
    if (group) {
        const bool slideShows = m_nSetMode == 8;
        QSet<QString> shown;
        for (const auto& category : group->list()) {
            // Of namesakes the first is listed: the list finds a category by its name, so
            // a second one could never be told apart. Slide shows may share names.
            const QString folded = category->m_szName.toCaseFolded();
            if (!slideShows && shown.contains(folded))
                continue;
            shown.insert(folded);
            // Such a category gets no row, so a row index is not a position in the group.
            if (category->m_szName == QLatin1String("default"))
                continue;
            addItem(category->m_szName);
            const int row = count() - 1;
            // Both values go into one arg call, which fills the markers in a single pass; a name
            // containing %2 would otherwise be taken for a marker in a second call.
            QString tip = localized("IDS_CATEGORY_TOOLTIP").arg(category->m_szName, category->m_szPath);
            // A folder that cannot be reached now (a disk unplugged) keeps its category.
            if (!CCategoryInfoGrp::isValidPath(category->m_szPath)) {
                setItemUnavailable(row, true);
                tip += QLatin1Char('\n') + localized("IDS_CATEGORY_UNAVAILABLE");
            }
            setToolTip(tip, row);
        }
    }
    // Must stay the last row: the mouse handlers recognise it as count() - 1.
    addItem(localized("New"));
    refresh();
    if (m_blNewCategory) {
        setSelectedByIndex(nLastIndex);
        m_blNewCategory = false;
    }
    sendMsgToParentToPopulateThumnails();
}

void CuFolderListBox::mouseDown(const QPoint& matrixPoint, Qt::KeyboardModifiers modifiers, const QPoint& globalPoint)
{
    // Noted before the click changes anything, so that restorePrevSelection has a row to go back
    // to.
    m_nPrevIndex = selectedItemIndex();
    if (count() == 0)
        return;
    const int row = itemFromPoint(matrixPoint);
    // A click beside the items is dropped here; the base class would select the last row, which is
    // the one for a new category.
    if (row < 0)
        return;
    if (row != count() - 1) {
        CFOLListBox::mouseDown(matrixPoint, modifiers, globalPoint);
        return;
    }
    DlgNewCategoryController& dialog = DlgNewCategoryController::sharedInstance();
    dialog.setThumbMode(nThumbOpenMode);
    dialog.blEditFlag = false;
    if (!dialog.runModal())
        return;
    m_blNewCategory = true;
    // The new category is expected in the row the closing one held: with 3 categories that is row
    // 3, and once a fourth is listed, the closing row moves to 4.
    nLastIndex = row;
    populateDrawerFromSerialize();
    m_blNewCategory = false;
    m_nPrevIndex = nLastIndex;
    setSelectedByIndex(nLastIndex);
    sendMsgToParentToPopulateThumnails();
}

// Edit and Delete work on the selected item, so the row under the pointer is selected for as long
// as the menu is open. No signal is posted for this passing selection.
void CuFolderListBox::rightMouseDown(const QPoint& matrixPoint, const QPoint& globalPoint)
{
    // Cancelled is assumed until one of the two menu handlers clears the flag; if neither runs,
    // the earlier selection comes back at the end.
    m_bContextMenuCancelled = true;
    m_nPrevIndex = selectedItemIndex();
    if (count() == 0)
        return;
    const int row = itemFromPoint(matrixPoint);
    if (row < 0 || row == count() - 1)
        return;
    setSelectedByIndex(row);
    QAction* chosen = g_menuRunner ? g_menuRunner(*m_ContextMenu, globalPoint) : m_ContextMenu->exec(globalPoint);
    if (chosen)
        chosen->trigger();
    if (m_bContextMenuCancelled)
        restorePrevSelection();
}

void CuFolderListBox::keyDown(QKeyEvent* event)
{
    const int key = FOLMacKeyCodeFromQtKey(event->key());
    if (key < kFOLKeyLeftArrow || key > kFOLKeyUpArrow) {
        CFOLListBox::keyDown(event);
        return;
    }
    const int before = selectedItemIndex();
    CFOLListBox::keyDown(event);
    m_nPrevIndex = selectedItemIndex();
    setSelectedByIndex(m_nPrevIndex);
    // The base class moves the selection silently, so the signal is posted here, and not when the
    // arrow stopped at an edge.
    if (m_nPrevIndex != before)
        sendMsgToParentToPopulateThumnails();
}

void CuFolderListBox::restorePrevSelection()
{
    // A list that had no selection gets none back (not the last row).
    if (m_nPrevIndex >= 0)
        setSelectedByIndex(m_nPrevIndex);
    else
        deselectAll();
}

void CuFolderListBox::onContextMenuEdit()
{
    // Tells rightMouseDown to leave the selection alone; onDrawerRename sets or restores it
    // itself.
    m_bContextMenuCancelled = false;
    onDrawerRename();
}

void CuFolderListBox::onDrawerRename()
{
    DlgNewCategoryController& dialog = DlgNewCategoryController::sharedInstance();
    dialog.setThumbMode(nThumbOpenMode);
    const QString name = selectedItemText();
    const CCategoryInfoGrp* group = dialog.getCategoryInfoGrpForThumbMode(nThumbOpenMode);
    const std::shared_ptr<CCategoryInfo> category = group ? group->getCatInfoFromName(name) : nullptr;
    // With no category of that name the path is empty. The dialog then clears its fields and
    // runModal answers false without showing, which counts as a cancel.
    dialog.setCategoryInfo(name, category ? category->m_szPath : QString(), category ? category->m_szFilter : QString());
    dialog.blEditFlag = true;
    const int before = selectedItemIndex();
    if (dialog.runModal()) {
        populateDrawerFromSerialize();
        // Selected by row, because the name may be the very thing that changed.
        setSelectedByIndex(before);
        sendMsgToParentToPopulateThumnails();
    } else {
        restorePrevSelection();
    }
}

void CuFolderListBox::onContextMenuDelete()
{
    m_bContextMenuCancelled = false;
    const QString question = localized("IDS_GALLERY_MSG1") + selectedItemText();
    const int answer = FOLMac_Edtr_Alert::ask(this, question, {QStringLiteral("Yes"), QStringLiteral("No")});
    // The answer is compared with the place of Yes in the button list, so other answers keep the
    // category.
    if (answer == 0)
        onSubdrawerDelete();
}

void CuFolderListBox::onSubdrawerDelete()
{
    if (const int kind = FOLLibraryKinds::kindForDrawerMode(m_nSetMode))
        nThumbOpenMode = kind;
    CCategoryInfoGrp* group = FOLLibraryKinds::categoryGroup(nThumbOpenMode);
    if (!group)
        group = FOLLibraryKinds::categoryGroup(CAppInfo::kPhotos);
    // Read before the reload, which drops the selection.
    const int removedRow = selectedItemIndex();
    if (group) {
        group->delCatInfoFromName(selectedItemText());
        if (!FOLLibraryKinds::writeCategorySettings())
            FOLMac_Edtr_Alert::runError(this, QStringLiteral("The gallery's categories could not be written to the settings file."));
    }
    populateDrawerFromSerialize();
    // The row before the removed one; the first when the first went, the last category
    // when fewer rows remain.
    const int categoryRows = count() - 1;
    // With rows A, B, C and the closing row, removing C selects B and removing A selects the new
    // first row. When no category is left, row 0 is the closing row itself.
    int row = removedRow > 0 ? removedRow - 1 : 0;
    if (categoryRows > 0 && row > categoryRows - 1)
        row = categoryRows - 1;
    setSelectedByIndex(row);
    // The reload posted its signal with nothing selected; this one lets owners read the row chosen
    // above.
    sendMsgToParentToPopulateThumnails();
}
