/*
 * Checks the rules behind the check-out without a window or a network. readConfigXML turns the
 * catalogue into enabled modes and their payment settings, paymentDetails turns a setting into a
 * decision, and FOLDecideCheckout combines that decision with the mode, the lab's reachability and
 * the session's answer into the next step. Each stage is tested alone with literal inputs.
 */
#include "FOLDeliveryModes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// WriteOnly truncates, so each call replaces the previous catalogue, and the file is closed on
// return, before it is read.
bool writeCatalogue(const QTemporaryDir& dir, const QByteArray& text)
{
    QDir().mkpath(dir.path() + "/Config");
    QFile f(dir.path() + "/Config/software_config.xml");
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

TEST(DeliveryModes, CatalogueEnablesModesWithTheirPaymentSettings)
{
    QTemporaryDir dir;
    const std::filesystem::path app(dir.path().toStdString());
    // The same object is read into again and again, so every successful read must also clear what
    // the one before set: the second case expects the disc off and its setting empty after the
    // first had "1".
    FOLDeliveryModes modes;
    modes.bNetMode = true;
    EXPECT_FALSE(modes.readConfigXML(app));  // no file: nothing changes
    EXPECT_TRUE(modes.bNetMode);

    struct Case {
        const char* setting;
        bool cd, net, other;
        int count;
        const char* cdValue;
        const char* otherValue;
    };
    // An element's presence enables its mode and its trimmed text is the setting: " 1 " gives "1",
    // while an empty A9001 still enables the disc, with an empty setting.
    for (const Case& c : {Case{"<A9001> 1 </A9001><C9003>0</C9003>", true, false, true, 2, "1", "0"},
                          Case{"<B9002>2</B9002>", false, true, false, 1, "", ""},
                          Case{"<A9001/><B9002/><C9003>2</C9003>", true, true, true, 3, "", "2"},
                          Case{"", false, false, false, 0, "", ""}}) {
        ASSERT_TRUE(writeCatalogue(dir, QByteArray("<software_configuration><Setting>") + c.setting +
                                            "</Setting></software_configuration>"));
        ASSERT_TRUE(modes.readConfigXML(app)) << c.setting;
        EXPECT_EQ(modes.bCDMode, c.cd) << c.setting;
        EXPECT_EQ(modes.bNetMode, c.net) << c.setting;
        EXPECT_EQ(modes.bOtherMode, c.other) << c.setting;
        EXPECT_EQ(modes.iMode, c.count) << c.setting;
        EXPECT_EQ(modes.paymentSetting(0), c.cdValue) << c.setting;
        EXPECT_EQ(modes.paymentSetting(2), c.otherValue) << c.setting;
    }
    // A damaged file changes nothing.
    ASSERT_TRUE(writeCatalogue(dir, "<software_configuration><Setting><A9001>"));
    EXPECT_FALSE(modes.readConfigXML(app));
    // The 0 is left from the last good catalogue; counting the unclosed A9001 would make it 1.
    EXPECT_EQ(modes.iMode, 0);
}

TEST(DeliveryModes, PaymentSettingDecides)
{
    int asked = 0;
    auto yes = [&] { ++asked; return true; };
    auto no = [&] { ++asked; return false; };
    EXPECT_EQ(paymentDetails("0", yes), 0);
    EXPECT_EQ(paymentDetails("1", no), 1);
    // Numbers other than 2 pass through unasked, and text that is no number counts as 0.
    EXPECT_EQ(paymentDetails("7", no), 7);
    EXPECT_EQ(paymentDetails("", yes), 0);
    EXPECT_EQ(paymentDetails("Standard delivery", yes), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(paymentDetails("2", yes), 1);
    // The 0 alone could also mean unreadable text; the second question counted below shows that "
    // 2" was read as 2.
    EXPECT_EQ(paymentDetails(" 2", no), 0);
    EXPECT_EQ(asked, 2);
}

TEST(Checkout, ByModeNetworkAndPayment)
{
    using S = FOLCheckoutStep;
    struct Case {
        int mode;
        bool reachable, sessionPays;
        int decision;
        S step;
    };
    // Modes outside 0 to 2 end in NoMode. With the lab reachable, disc and folder sign in only if
    // the session takes payment and the decision is not 0, so 7 counts like 1. Unreachable, they
    // go offline at decision 0, whatever the session says, and otherwise alert.
    for (const Case& c : {Case{-1, true, true, 1, S::NoMode},       Case{3, true, true, 1, S::NoMode},
                          Case{0, true, true, 1, S::SignIn},        Case{0, true, true, 0, S::SummaryPriced},
                          Case{0, true, false, 1, S::SummaryPriced}, Case{2, true, true, 7, S::SignIn},
                          Case{1, true, false, 0, S::SignIn},       Case{1, false, false, 0, S::NetworkAlert},
                          Case{1, true, true, 1, S::SignIn},        Case{1, true, true, 0, S::PayFirst},
                          Case{0, false, false, 0, S::SummaryOffline}, Case{2, false, true, 0, S::SummaryOffline},
                          Case{0, false, false, 1, S::NetworkAlert}, Case{2, false, false, 2, S::NetworkAlert}})
        EXPECT_EQ(FOLDecideCheckout(c.mode, c.reachable, c.sessionPays, c.decision), c.step)
            << c.mode << c.reachable << c.sessionPays << c.decision;
}

} // namespace
