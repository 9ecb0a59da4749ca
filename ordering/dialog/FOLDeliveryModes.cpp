/*
 * Reads which delivery modes are configured, builds a radio button for each, and picks the next
 * check-out step. The mode numbers 0 for disc, 1 for internet and 2 for folder tie the parts
 * together: they are the button ids, the argument of paymentSetting() and the first input of
 * FOLDecideCheckout(). paymentDetails() turns a setting's text into a number, asking the user
 * where the setting says so.
 */
#include "FOLDeliveryModes.h"

#include "FOLMac_Edtr_Alert.h"
#include "FOLOrderReply.h"
#include "FOLXmlFile.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

#include <tinyxml.h>

// False means the file could not be loaded, and the object then keeps its former values. A file
// that loads but has another root or no "Setting" resets the object and still counts as read.
bool FOLDeliveryModes::readConfigXML(const std::filesystem::path& applicationFolder)
{
    TiXmlDocument document;
    if (!FOLLoadXmlFile(document, applicationFolder / "Config" / "software_config.xml", false))
        return false;
    *this = FOLDeliveryModes();
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* setting = root ? root->FirstChildElement("Setting") : nullptr;
    if (!root || std::string(root->Value()) != "software_configuration" || !setting)
        return true;
    struct Mode {
        const char* name;
        bool* enabled;
        QString* value;
    };
    for (const Mode& m : {Mode{"A9001", &bCDMode, &sCDValue}, Mode{"B9002", &bNetMode, &sNetValue},
                          Mode{"C9003", &bOtherMode, &sOtherValue}}) {
        // The element's presence alone turns the mode on; its text, which may be missing, is only
        // the payment setting.
        const TiXmlElement* e = setting->FirstChildElement(m.name);
        if (!e)
            continue;
        *m.enabled = true;
        ++iMode;
        if (FOLHasText(e))
            *m.value = FOLElementText(e).trimmed();
    }
    return true;
}

QString FOLDeliveryModes::paymentSetting(int mode) const
{
    switch (mode) {
    case 0:
        return sCDValue;
    case 1:
        return sNetValue;
    case 2:
        return sOtherValue;
    default:
        return {};
    }
}

// Gives null, with cells empty, when no mode is on. Otherwise row owns the layout, the group and
// the buttons, and must not have a layout yet. With all three modes Internet starts checked, else
// the first: disc and folder alone start on disc.
QButtonGroup* FOLDeliveryModeButtons(const FOLDeliveryModes& modes, QWidget* row, QList<QRadioButton*>& cells)
{
    cells.clear();
    if (modes.iMode == 0 || !(modes.bCDMode || modes.bNetMode || modes.bOtherMode))
        return nullptr;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(row);
    struct Cell {
        bool enabled;
        QString title;
        int mode;
    };
    for (const Cell& c : {Cell{modes.bCDMode, QStringLiteral("CD/DVD"), 0},
                          Cell{modes.bNetMode, FOLMac_Edtr_Alert::text(QStringLiteral("Internet")), 1},
                          Cell{modes.bOtherMode, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_STR_SAVE_TO")), 2}}) {
        if (!c.enabled)
            continue;
        auto* button = new QRadioButton(c.title, row);
        button->setToolTip(FOLMac_Edtr_Alert::text(QStringLiteral("Mode")));
        button->setMinimumWidth(100);
        // The mode number as id lets the group's checkedId() name the chosen mode directly.
        group->addButton(button, c.mode);
        layout->addWidget(button);
        cells << button;
    }
    layout->addStretch(1);
    (cells.size() == 3 ? group->button(1) : cells.first())->setChecked(true);
    return group;
}

// Text that is no number counts as 0. A 2 puts the question to the user and becomes 1 for yes and
// 0 for no, or 0 when ask is empty; other numbers pass through, so "1" gives 1.
int paymentDetails(const QString& setting, const std::function<bool()>& ask)
{
    bool ok = false;
    const int value = setting.trimmed().toInt(&ok);
    if (!ok)
        return 0;
    if (value == 2)
        return ask && ask() ? 1 : 0;
    return value;
}

FOLCheckoutStep FOLDecideCheckout(int mode, bool reachable, bool sessionPays, int paymentDecision)
{
    if (mode < 0 || mode > 2)
        return FOLCheckoutStep::NoMode;
    // An upload always goes through the service, and where the lab takes payment it is paid
    // before it goes up.
    if (mode == 1) {
        if (!reachable)
            return FOLCheckoutStep::NetworkAlert;
        return sessionPays && paymentDecision == 0 ? FOLCheckoutStep::PayFirst : FOLCheckoutStep::SignIn;
    }
    // For disc and folder, a reachable service leads to sign-in only if the session pays and the
    // decision is not 0.
    if (reachable)
        return sessionPays && paymentDecision != 0 ? FOLCheckoutStep::SignIn : FOLCheckoutStep::SummaryPriced;
    // Offline, sessionPays plays no part: a decision of 0 goes on to the unpriced path, and
    // anything else stops at the network alert.
    return paymentDecision != 0 ? FOLCheckoutStep::NetworkAlert : FOLCheckoutStep::SummaryOffline;
}
