#include "FOLOrderCheckout.h"

#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderService.h"

#include <QButtonGroup>
#include <QWidget>

FOLOrderCheckout::FOLOrderCheckout(FOLOrderService& service, FOLDeliveryModes modes, QWidget* dialog)
    : QObject(dialog), m_service(service), m_modes(std::move(modes)), m_dialog(dialog)
{
    askPayment = [this] {
        // A question, not a failure: the question icon, and the program's name.
        return FOLMac_Edtr_Alert::run(m_dialog, FOLMac_Edtr_Alert::text("IDS_MSG_MAKE_PAYMENT"), {"Yes", "No"},
                                      QStringLiteral("OSDLX"), FOLMac_Edtr_Alert::Style::Question) == 0;
    };
}

QWidget* FOLOrderCheckout::setRadioButton(QWidget* parent)
{
    cellArray.clear();
    delete myMatrix;
    myMatrix = nullptr;
    if (m_modes.iMode == 0)
        return nullptr;
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("myMatrix"));
    myMatrix = FOLDeliveryModeButtons(m_modes, row, cellArray);
    return row;
}

int FOLOrderCheckout::selectedMode() const
{
    return myMatrix ? myMatrix->checkedId() : -1;
}

void FOLOrderCheckout::onCheck()
{
    if (m_busy)
        return;
    m_mode = selectedMode();
    if (m_mode < 0) {
        finish(FOLCheckoutStep::NoMode);
        return;
    }
    m_busy = true;
    emit busyChanged(true);
    m_service.CheckNetConnection([this](bool reachable) {
        bNetConnection = reachable;
        if (!reachable) {
            decide(false);
            return;
        }
        m_service.sessionRequest([this](bool ok) {
            if (!ok) {
                finish(FOLCheckoutStep::Stopped);
                return;
            }
            decide(true);
        });
    });
}

void FOLOrderCheckout::decide(bool reachable)
{
    // An upload without the lab's service cannot go on: nothing to ask the customer.
    const bool asks = reachable || m_mode != 1;
    const QString setting = m_modes.paymentSetting(m_mode);
    const int decision = asks ? paymentDetails(setting, askPayment) : 0;
    const bool sessionPays = reachable && m_service.state().bPayValue;
    // Whether an upload is paid is the session's answer: the mode's setting only lets the
    // customer decline (setting 2, "No"), which such a lab does not take.
    const bool declined = setting.trimmed().toInt() == 2 && decision == 0;
    const FOLCheckoutStep step =
        FOLDecideCheckout(m_mode, reachable, sessionPays, m_mode == 1 ? (declined ? 0 : 1) : decision);
    bPayValue = m_mode == 1 ? sessionPays : step == FOLCheckoutStep::SignIn || step == FOLCheckoutStep::NetworkAlert;
    if (step == FOLCheckoutStep::NetworkAlert)
        FOLMac_Edtr_Alert::runError(m_dialog, QStringLiteral("IDS_MSG_NETWORK"));
    if (step == FOLCheckoutStep::PayFirst) {
        // Back to the choice of delivery; the session opened for this check-out ends.
        FOLMac_Edtr_Alert::runError(m_dialog, QStringLiteral("IDS_MSG_PAY_BEFORE_UPLOAD"));
        m_service.EndSessionRequest();
    }
    finish(step);
}

void FOLOrderCheckout::finish(FOLCheckoutStep step)
{
    if (m_busy) {
        m_busy = false;
        emit busyChanged(false);
    }
    if (onStep)
        onStep(step);
}
