#pragma once
#include "FOLDragSources.h"

#include <QWidget>

#include <map>

class FOLTemplateController;
class FOLThumbListCtrl;
class FOLuBitmapButton;
class QAction;
class QComboBox;
class QMenu;

// The big template window: the categories of the title the template panel has chosen, a
// large grid of their templates and the panel's page commands. The panel's controller
// carries the title, the mode and the chosen template across when it switches windows,
// and runs the commands with the big window's options.
class FOLBigTemplateController : public QWidget, public FOLThumbListRole {
    Q_OBJECT
public:
    explicit FOLBigTemplateController(FOLTemplateController* panel);

    // The categories of the panel's title, the selected one kept when it is still there.
    void fillFolderData();
    void onSelchangeCat();
    QComboBox* categoryList() const { return m_Big_Template_Cmb_Cat; }
    FOLThumbListCtrl* thumbList() const { return m_ctrl1; }
    FOLuBitmapButton* button(int tag) const { return m_buttons.count(tag) ? m_buttons.at(tag) : nullptr; }
    QMenu* contextMenu(bool favourites) const { return favourites ? m_mnFavContext : m_mnTemplContext; }
    // The category folder shown.
    QString categoryFolder() const;

    // A right click on an item chooses it; the menu of the mode offers what fits the click.
    void onRightClicked(int index, const QString& path);

    void setAppendReplaceEnabled(bool append, bool replace);
    void setFlipEnabled(bool enabled);
    void enableControls(bool enable);

    // FOLThumbListRole
    const QObject* thumbnailMatrix() const override;
    QString getItemText(int index) const override;
    void appendPageFromItem(int index, const FOLPoint& pagePoint) override;

private:
    FOLuBitmapButton* makeButton(int tag, const char* label);

    FOLTemplateController* m_panel;
    QComboBox* m_Big_Template_Cmb_Cat = nullptr;
    FOLThumbListCtrl* m_ctrl1 = nullptr;
    QMenu* m_mnFavContext = nullptr;
    QMenu* m_mnTemplContext = nullptr;
    std::map<int, FOLuBitmapButton*> m_buttons;
};
