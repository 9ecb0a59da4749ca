#pragma once
#include "FOLBasket.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The basket view (view07): one row per basket line with category, product, description,
// price, quantity with "(+)" and "(-)", amount, a delete button, and the links to the line's
// accessories and parent album; under the rows the delivery-mode buttons and check-out.
// The view shows the lines it is given; the owner changes the basket file and gives them
// again.
class FOLBasketView : public QWidget {
    Q_OBJECT
public:
    explicit FOLBasketView(const QString& labName, QWidget* parent = nullptr);

    // Rebuilds the rows (addMybasketSubview); currency goes into the price and amount headers.
    void setLines(const std::vector<FOLBasketLine>& lines, const QString& currency);
    // Puts the delivery-mode buttons under the rows, in place of the earlier ones.
    void setModeButtons(QWidget* buttons);
    // While the check-out runs: the notice shown, the rows and buttons disabled.
    void setUpdating(bool updating);

    // The row controls, by line (tests reach them).
    struct Row {
        QWidget* row = nullptr;
        QLabel* description = nullptr;
        QLabel* price = nullptr;
        QLabel* quantity = nullptr;
        QLabel* amount = nullptr;
        QPushButton* plus = nullptr;
        QPushButton* minus = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* accessories = nullptr;  // only when the line offers accessories
        QLabel* accessoryAmount = nullptr;
        QPushButton* parentAlbum = nullptr;  // only when the album has a parent album
    };
    const std::vector<Row>& rows() const { return m_rows; }

    std::function<void(int line)> onPlus, onMinus, onDelete, onAccessories, onParentAlbum;
    std::function<void()> onCheckOut, onAddProduct;

    QPushButton* otlv7Ccheckout = nullptr;
    QPushButton* otlAddProduct = nullptr;
    QLabel* otlUpdatePrice = nullptr;
    QWidget* otlBasketTableView = nullptr;

private:
    QWidget* makeRow(const FOLBasketLine& line, int index);

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QVBoxLayout* m_modeHolder = nullptr;
    QWidget* m_modeButtons = nullptr;
    std::vector<QLabel*> m_headers;
    std::vector<Row> m_rows;
};

// Gives a button the look of a link: its title in blue, underlined, sized to fit.
void FOLMakeLinkButton(QPushButton* button, const QString& title);
