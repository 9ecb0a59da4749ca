#pragma once
#include "FOLDeliveryModes.h"

#include <QList>
#include <QObject>

#include <functional>

class FOLOrderService;
class QButtonGroup;
class QRadioButton;
class QWidget;

// The basket's check-out: the delivery-mode radio buttons the catalogue enables, and the
// chain behind the check-out button (the lab's own service asked whether it answers, a
// session opened, the mode's payment setting) that decides where the order goes next. The
// window stays drawn while the service is asked; a failed session stops the check-out.
class FOLOrderCheckout : public QObject {
    Q_OBJECT
public:
    FOLOrderCheckout(FOLOrderService& service, FOLDeliveryModes modes, QWidget* dialog);

    // The radio buttons in a row (setRadioButton), in the order disc, upload, folder; with
    // all three the upload is chosen, else the first. None when no mode is enabled.
    QWidget* setRadioButton(QWidget* parent);
    int selectedMode() const;  // 0 disc, 1 upload, 2 folder; -1 none
    bool canCheckOut() const { return selectedMode() >= 0 && !m_busy; }
    bool isBusy() const { return m_busy; }

    void onCheck();

    // Where the check-out went; the owner shows the view (sign-in, summary) or stays.
    std::function<void(FOLCheckoutStep step)> onStep;
    // The customer's answer when a mode's payment setting leaves it to them.
    std::function<bool()> askPayment;

    const FOLDeliveryModes& modes() const { return m_modes; }
    QButtonGroup* myMatrix = nullptr;
    QList<QRadioButton*> cellArray;
    int m_mode = -1;
    bool bPayValue = false;
    bool bNetConnection = false;

signals:
    void busyChanged(bool busy);

private:
    void decide(bool reachable);
    void finish(FOLCheckoutStep step);

    FOLOrderService& m_service;
    FOLDeliveryModes m_modes;
    QWidget* m_dialog;
    bool m_busy = false;
};
