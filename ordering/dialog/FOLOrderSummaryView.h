#pragma once
#include "FOLBasket.h"
#include "FOLCountryList.h"
#include "FOLOrderPrices.h"
#include "FOLOrderSummary.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTextBrowser;

// The order summary (view02): the lab's terms, the bill-to and ship-to addresses with their
// edit buttons, the order table (every basket line, accessory rows, shipping and total),
// the coupon controls, and the buttons change order, order comment and I agree. The owner
// fills it; after I agree it is shown read-only.
class FOLOrderSummaryView : public QWidget {
    Q_OBJECT
public:
    explicit FOLOrderSummaryView(QWidget* parent = nullptr);

    void setTerms(const QString& text);
    void setBillTo(const FOLAddressLabels& labels);
    // The ship-to block and the coupon controls exist only for a lab that takes payment
    // online.
    void setShipTo(const FOLAddressLabels& labels, bool shown);
    void setCouponShown(bool shown);
    void setShipping(bool shown, const QString& total);
    void setSummary(const FOLOrderSummary& summary, const QString& currency);
    // Editing controls on (a new filling) or off (the customer agreed).
    void setInputEnabled(bool enabled);
    // While the lab is asked (up to its time-outs): the summary greyed out under a notice
    // that asks the customer to wait.
    void setWaiting(bool waiting);
    bool isWaiting() const;

    std::function<void()> onEditBill, onEditShip, onChangeOrder, onGetDiscount, onIAgree, onComment;

    QTextBrowser* otlTermView = nullptr;
    QLabel* otlBillBlock = nullptr;
    QLabel* otlShipTitle = nullptr;
    QLabel* otlShipBlock = nullptr;
    QPushButton* otlEditBill = nullptr;
    QPushButton* otlShipEditBtn = nullptr;
    QTableWidget* otlAddOrdertable = nullptr;
    QLabel* otlEnterCoupenCode = nullptr;
    QLineEdit* otlEnterCoupenCodeValue = nullptr;
    QPushButton* otlGetDiscount = nullptr;
    QLabel* otlShipText = nullptr;
    QLabel* otlShipTextValue = nullptr;
    QPushButton* otlChangeOrder = nullptr;
    QPushButton* otlv2COrderComment = nullptr;
    QPushButton* otlIAgree = nullptr;
    QLabel* otlWaitLabel = nullptr;
    QProgressBar* otlWaitProgress = nullptr;

private:
    static QString block(const FOLAddressLabels& labels);
    QWidget* m_content = nullptr;
};

// The bill-to or ship-to sheet: name, street, city, state, the lab's countries, zip, phone
// and mobile. Nothing is checked: fields are taken as typed.
class FOLAddressSheet : public QDialog {
    Q_OBJECT
public:
    FOLAddressSheet(const QString& title, const FOLCountryList& countries, QWidget* parent = nullptr);

    // Fills the sheet; a country the list does not hold is added, so the title shows.
    void setValues(const FOLAddressChange& values);
    // The sheet's values, with the chosen country's code.
    FOLAddressChange values() const;

    QLineEdit* otlEditName = nullptr;
    QLineEdit* otlEditAdd = nullptr;
    QLineEdit* otlEditCity = nullptr;
    QLineEdit* otlEditState = nullptr;
    QComboBox* otlEditCountry = nullptr;
    QLineEdit* otlEditZip = nullptr;
    QLineEdit* otlEditPhone = nullptr;
    QLineEdit* otlEditMobile = nullptr;
    QPushButton* otlOk = nullptr;

private:
    FOLCountryList m_countries;
};

// The order comment sheet.
class FOLOrderCommentSheet : public QDialog {
    Q_OBJECT
public:
    FOLOrderCommentSheet(const QString& comment, QWidget* parent = nullptr);
    QString comment() const;
    QPlainTextEdit* otlv7TOrderCmntTextField = nullptr;
};
