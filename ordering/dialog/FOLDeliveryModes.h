#pragma once
#include <QList>
#include <QString>

#include <filesystem>
#include <functional>

class QButtonGroup;
class QRadioButton;
class QWidget;

// The delivery modes the lab's catalogue enables ("Config/software_config.xml", section
// "software_configuration"/"Setting": "A9001" disc, "B9002" upload, "C9003" save to a
// folder), each with its payment setting.
struct FOLDeliveryModes {
    bool bCDMode = false, bNetMode = false, bOtherMode = false;
    int iMode = 0;
    QString sCDValue, sNetValue, sOtherValue;

    // Reads the catalogue of the application folder; a file that does not load changes
    // nothing and answers false.
    bool readConfigXML(const std::filesystem::path& applicationFolder);
    // The payment setting of a mode (0 disc, 1 upload, 2 folder).
    QString paymentSetting(int mode) const;
};

// The radio buttons of the enabled modes in a row (setRadioButton), in the order disc,
// upload, folder, each in the group under its mode (0, 1, 2); with all three the upload is
// chosen, else the first. The row gets the layout; cells receives the buttons. Null, and
// nothing made, when no mode is enabled.
QButtonGroup* FOLDeliveryModeButtons(const FOLDeliveryModes& modes, QWidget* row, QList<QRadioButton*>& cells);

// Whether a mode's payment setting asks for an online payment: 0 no, 1 yes, 2 the customer
// decides (ask answers), any other whole number is itself. A text that is no whole number
// is 0.
int paymentDetails(const QString& setting, const std::function<bool()>& ask);

// Where the check-out of the basket goes.
enum class FOLCheckoutStep {
    NoMode,           // no delivery mode chosen: nothing happens
    SignIn,           // the customer signs in or up
    SummaryPriced,    // the summary with the service's prices, no online payment
    SummaryOffline,   // the summary with the catalogue's prices, nothing sent
    NetworkAlert,     // the mode needs the service, which cannot be reached
    PayFirst,         // an upload the customer will not pay online, to a lab that takes
                      // payment before the upload: told so, the basket stays
    Stopped,          // the session failed (its alert was shown): the basket stays
};

// The check-out decision: the chosen mode (-1 none), whether the service answered, whether
// the session asks for online payment, and the mode's payment decision (paymentDetails).
// An upload is paid online whenever its session asks; its decision only says whether the
// customer, where asked, declined to pay now (0).
FOLCheckoutStep FOLDecideCheckout(int mode, bool reachable, bool sessionPays, int paymentDecision);
