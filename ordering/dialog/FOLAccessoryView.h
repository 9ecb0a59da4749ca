#pragma once
#include "FOLBasket.h"

#include "CAccessories.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QListWidget;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// The accessory view (view11) of one basket line: a button per category of the line's cover,
// the category's accessories with their pictures, and the chosen ones (at most one a
// category) with price, quantity and amount. Choosing an accessory records it, choosing it
// again removes it; a category without a stored choice starts with its free accessory.
class FOLAccessoryView : public QWidget {
    Q_OBJECT
public:
    explicit FOLAccessoryView(QWidget* parent = nullptr);

    // Opens the view for a line: its cover's categories, the folder of their pictures, the
    // currency, the album's page count and the choices stored with the line.
    void open(std::vector<std::shared_ptr<CAccessoriesCategory>> categories, const QString& imageFolder,
              const QString& currency, int pageCount, const std::vector<FOLBasketAccessory>& stored);
    // Shows category c (onSelectionOfCat).
    void showCategory(int c);
    // The accessory at row j of the shown category was chosen (or chosen again: removed).
    void onSelectedAccClk(int j);

    // The choices in category order.
    std::vector<FOLBasketAccessory> choices() const;
    // A choice was recorded or removed since the view opened (bIsAccessories).
    bool changed() const { return m_changed; }

    std::function<void()> onOk, onCancel;

    QVBoxLayout* otlAccessoriesCatView = nullptr;
    std::vector<QPushButton*> categoryButtons;
    QListWidget* m_ctrl1 = nullptr;
    QTableWidget* m_pAccessoriesTable = nullptr;
    QPushButton* otlOk = nullptr;
    QPushButton* otlCancel = nullptr;

private:
    void reloadTable();

    std::vector<std::shared_ptr<CAccessoriesCategory>> m_categories;
    QString m_imageFolder;
    QString m_currency;
    int m_pageCount = 0;
    int m_shown = -1;
    // Category description -> its choice.
    std::map<QString, FOLBasketAccessory> m_chosen;
    bool m_changed = false;
};
