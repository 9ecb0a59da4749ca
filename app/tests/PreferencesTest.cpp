/*
 * Checks the preferences window against a real profile store in a temporary folder, with no user
 * present. Each test seeds the store or leaves it empty, then builds a window on it; construction
 * already reads the entries and writes the missing ones, so the store has changed before any
 * button handler runs. The tests then set the widgets directly, call the handlers, and compare the
 * fields, the recorded alerts and the stored entries. The helpers read the store back afresh on
 * each call.
 */
#include "FOLMac_Edtr_Alert.h"
#include "FOLMacPreferencesController.h"
#include "FOLProfileStore.h"
#include "FOLSteppedFields.h"
#include "WindowTestApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so stored entries and recorded alerts don't carry
// over from one test to the next.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WindowTestApplication();
        QDir().mkpath(QStringLiteral("grabs"));
        // Alerts are answered here with 0 and their text is kept, so a handler that raises one
        // returns at once instead of waiting for a click.
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList&) {
            alerts.append(text);
            return 0;
        });
    }
    // The answerer is set through a static call but captures this fixture, so it must be replaced
    // before the fixture is destroyed.
    void TearDown() override { FOLMac_Edtr_Alert::setAnswerer({}); }

    // Returns a copy of the last section with that exact spelling, or an empty section when there
    // is none. The comparison is case-sensitive, so "preferences" is not found under
    // "Preferences".
    FOLProfileStore::Section section(const char* name) const
    {
        const auto all = profile.sections();
        // Searching from the end lets the later of two sections with the same name win.
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->name == name)
                return *it;
        }
        return {};
    }
    QString entry(const char* sectionName, const char* name) const
    {
        // The copy must stay alive in a local, because the pointer from find is used on the lines
        // after it.
        const FOLProfileStore::Section s = section(sectionName);
        const QVariant* v = s.find(name);
        // The marker text tells an absent entry from one stored as an empty string.
        return v ? v->toString() : QStringLiteral("<missing>");
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& s : profile.sections())
            result.push_back(s.name);
        return result;
    }

    QTemporaryDir folder;
    // Declared after the folder because its initialiser uses the folder's path; members are built
    // in declaration order and destroyed in reverse.
    FOLProfileStore profile{[] { return std::string("7Demo Lab"); }, folder.path().toStdString()};
    QStringList alerts;
    std::filesystem::path appFolder = "/opt/Folianto";
};

TEST_F(PreferencesTest, AnEmptyProfileOpensWithTheBuiltInValuesAndGetsTwoSections)
{
    FOLMacPreferencesController prefs(profile, appFolder);
    EXPECT_EQ(prefs.otlTextUndolevel->text(), "10");
    EXPECT_FALSE(prefs.otlSafeAlign->isChecked());
    EXPECT_TRUE(prefs.otlInfobar->isChecked());
    EXPECT_TRUE(prefs.otlCustomImage->isChecked());
    EXPECT_EQ(prefs.otlTextWrkSize->text(), "2");
    EXPECT_EQ(prefs.otlPrnMarLeft->text(), "0.25");
    EXPECT_EQ(prefs.otlBrowseField->text(), "/opt/Folianto/Projects");
    // Comparing the whole vector also fixes the order and rules out further sections.
    EXPECT_EQ(names(), (std::vector<std::string>{"Talbrook", "Preferences"}));
    // The field shows 0.25 while the store holds six decimals, so the two texts are compared
    // separately.
    EXPECT_EQ(entry("Talbrook", "PrintLeftMargin"), "0.250000");
    EXPECT_EQ(entry("Talbrook", "PrintTopMargin"), "0.250000");
    EXPECT_EQ(entry("Preferences", "UndoLevel"), "10");
    EXPECT_EQ(entry("Preferences", "SafeAreaBasedAlignment"), "0");
    EXPECT_EQ(entry("Preferences", "Showinfobar"), "1");
    EXPECT_EQ(entry("Preferences", "WorkingBitmapSize"), "2");
    // The working-copy cache reads 2 from now on.
    EXPECT_EQ(profile.getProfileInt("Preferences", "WorkingBitmapSize", 3), 2);
    EXPECT_TRUE(alerts.isEmpty());
    prefs.showPreferences();
    // Either page shows the undo box, the language box and the safe-area check box only.
    EXPECT_TRUE(prefs.otlGBUndolevel->isVisible());
    EXPECT_TRUE(prefs.otlGBChoLang->isVisible());
    EXPECT_FALSE(prefs.otlGBWrkImgSz->isVisible());
    EXPECT_FALSE(prefs.otlGBPrnMar->isVisible());
    ASSERT_TRUE(GrabWindowToPng(prefs, QStringLiteral("preferences")));
}

TEST_F(PreferencesTest, StoredValuesSurviveWhenOtherEntriesAreMissing)
{
    // Only "Preferences" with a custom undo depth: the missing "Talbrook" margins must not
    // make the window write its built-in undo depth over the stored one.
    profile.writeProfileInt("Preferences", "UndoLevel", 5);
    // An entry the window has no field for, to show that filling in missing entries leaves foreign
    // sections alone.
    profile.writeProfileInt("Other", "Kept", 7);
    FOLMacPreferencesController prefs(profile, appFolder);
    EXPECT_EQ(prefs.otlTextUndolevel->text(), "5");
    EXPECT_EQ(entry("Preferences", "UndoLevel"), "5");
    EXPECT_EQ(entry("Talbrook", "PrintLeftMargin"), "0.250000");
    EXPECT_EQ(entry("Other", "Kept"), "7");
}

TEST_F(PreferencesTest, InvalidStoredValuesAreShownAsTheBuiltInOnes)
{
    struct Case {
        const char* undo;
        const char* size;
        const char* margin;
        QString shownUndo;
        bool fullSize;
        QString shownMargin;
    };
    // Undo depths 0, 11 and abc fall outside 1 to 10 and show 10, while 7 is kept. Size 1 selects
    // the full image; 4, 10 and even 12 do not. Margins -3 and 100000 show 0.25, but 1.5 and the
    // lower limit 0 are kept.
    const Case cases[] = {
        {"0", "1", "-3", "10", true, "0.25"},
        {"11", "4", "1.5", "10", false, "1.5"},
        {"abc", "12", "100000", "10", false, "0.25"},
        {"7", "10", "0", "7", false, "0"},
    };
    for (const Case& c : cases) {
        // A folder and store for each case, so that no entry written for one row is read by the
        // next.
        QTemporaryDir own;
        FOLProfileStore store([] { return std::string("lab"); }, own.path().toStdString());
        store.writeProfileString("Preferences", "UndoLevel", c.undo);
        store.writeProfileString("Preferences", "WorkingBitmapSize", c.size);
        store.writeProfileString("Talbrook", "PrintLeftMargin", c.margin);
        FOLMacPreferencesController prefs(store, appFolder);
        EXPECT_EQ(prefs.otlTextUndolevel->text(), c.shownUndo) << c.undo;
        EXPECT_EQ(prefs.otlFullImage->isChecked(), c.fullSize) << c.size;
        EXPECT_EQ(prefs.otlPrnMarLeft->text(), c.shownMargin) << c.margin;
        // What is stored stays as it is: only missing entries are written.
        EXPECT_EQ(QString::fromStdString(store.getProfileString("Preferences", "UndoLevel", "")), c.undo);
    }
}

TEST_F(PreferencesTest, OkRefusesAnEmptyUndoFieldAndWritesOnlyThePageAndFolder)
{
    FOLMacPreferencesController prefs(profile, appFolder);
    prefs.otlTextUndolevel->setText(QString());
    prefs.otlBrowseField->setText(QStringLiteral("/home/me/Albums"));
    prefs.otlInfobar->setChecked(false);
    // The window must be shown first, or the later visibility check could not tell a refused OK
    // from a window that was never open.
    prefs.show();
    prefs.onPrefsOK();
    EXPECT_EQ(alerts, QStringList{"Please enter an integer."});
    EXPECT_TRUE(prefs.isVisible());
    // Still the 1 written at construction, although the box is now unchecked; the folder and page
    // entries below are written despite the refusal.
    EXPECT_EQ(entry("Preferences", "Showinfobar"), "1");
    EXPECT_EQ(entry("Talbrook", "PrefAlbumPath"), "/home/me/Albums");
    EXPECT_EQ(entry("Preferences", "LastPreferences"), "0");
}

TEST_F(PreferencesTest, EditingChecksAlertAndCorrectTheField)
{
    FOLMacPreferencesController prefs(profile, appFolder);
    struct Case {
        QLineEdit* field;
        // A member pointer lets one table drive different handlers; each is called directly,
        // without keyboard or focus events.
        void (FOLMacPreferencesController::*check)();
        QString typed, alert, corrected;
    };
    // A number out of range is moved to the nearer limit: 12 becomes 10 and 0 becomes 1. Text that
    // is no number, such as 1.2.3, gets the other alert and stays as typed.
    const Case cases[] = {
        {prefs.otlTextUndolevel, &FOLMacPreferencesController::onEnterUndolevel, "12", "Please enter an integer between 1 and 10.", "10"},
        {prefs.otlTextUndolevel, &FOLMacPreferencesController::onEnterUndolevel, "0", "Please enter an integer between 1 and 10.", "1"},
        {prefs.otlTextWrkSize, &FOLMacPreferencesController::onEnWrkImgCustSize, "1", "Please enter an integer between 2 and 10.", "2"},
        {prefs.otlTextWrkSize, &FOLMacPreferencesController::onEnWrkImgCustSize, "11", "Please enter an integer between 2 and 10.", "10"},
        {prefs.otlPrnMarLeft, &FOLMacPreferencesController::onPrnMarLeft, "123456", "Please enter an integer between 0 and 99999.", "99999"},
        {prefs.otlPrnMarTop, &FOLMacPreferencesController::onPrnMarTop, "1.2.3", "Please enter an integer.", "1.2.3"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison below demands exactly one alert from this
        // check.
        alerts.clear();
        c.field->setText(c.typed);
        (prefs.*c.check)();
        EXPECT_EQ(alerts, QStringList{c.alert}) << c.typed.toStdString();
        EXPECT_EQ(c.field->text(), c.corrected) << c.typed.toStdString();
    }
    // The corrected values take effect only with the next OK: the rejected ones are held.
    EXPECT_FALSE(FOLMacPreferencesController::isInteger("-1"));
    EXPECT_FALSE(FOLMacPreferencesController::isInteger(""));
    // Despite its name, the check accepts a decimal fraction, which the margin fields need.
    EXPECT_TRUE(FOLMacPreferencesController::isInteger("0.25"));
}

TEST_F(PreferencesTest, CloseRestoresTheCommittedValuesAndWritesNothing)
{
    FOLMacPreferencesController prefs(profile, appFolder);
    const auto before = profile.sections();
    prefs.otlTextUndolevel->setText(QStringLiteral("3"));
    prefs.otlPrnMarLeft->setText(QStringLiteral("2"));
    prefs.otlFullImage->setChecked(true);
    prefs.onPrefsCancel();
    EXPECT_EQ(prefs.otlTextUndolevel->text(), "10");
    EXPECT_EQ(prefs.otlPrnMarLeft->text(), "0.25");
    EXPECT_TRUE(prefs.otlCustomImage->isChecked());
    EXPECT_EQ(profile.sections().size(), before.size());
    // The 10 was stored at construction; the 3 typed above never reached the store.
    EXPECT_EQ(entry("Preferences", "UndoLevel"), "10");
}

TEST_F(PreferencesTest, OkWritesOneOfEachSectionAtTheEndAndTellsTheToolbar)
{
    // Two "Preferences" sections around another one.
    profile.writeSections({{"Preferences", {{"UndoLevel", "4"}, {"Own", "first"}}},
                           {"Other", {{"Kept", "1"}}},
                           {"preferences", {{"UndoLevel", "6"}, {"Own", "last"}}}});
    FOLMacPreferencesController prefs(profile, appFolder);
    // Empty until the handler runs, so a handler that was never called differs from one called
    // with false.
    std::optional<bool> infobar;
    prefs.setInfobarHandler([&](bool shown) { infobar = shown; });
    prefs.otlInfobar->setChecked(false);
    prefs.otlTextWrkSize->setText(QStringLiteral("5"));
    prefs.onPrefsOK();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(';').toStdString();
    EXPECT_EQ(infobar, std::optional<bool>(false));
    const auto all = profile.sections();
    // Four sections would be left if both spellings survived; they count as one, and the margins
    // section is the third.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Other");
    EXPECT_EQ(all[1].name, "Talbrook");
    // Lowercased because either spelling of the merged section is acceptable here.
    EXPECT_EQ(QString::fromStdString(all[2].name).toLower(), "preferences");
    EXPECT_EQ(all[2].find("Own")->toString(), "last");
    // The later duplicate supplies the values: its 6 is read and written back, and the 4 from the
    // first is gone.
    EXPECT_EQ(all[2].find("UndoLevel")->toString(), "6");
    EXPECT_EQ(all[2].find("Showinfobar")->toString(), "0");
    EXPECT_EQ(all[2].find("WorkingBitmapSize")->toString(), "5");
    // The fallback is 1, so a result of 0 can only come from the stored entry.
    EXPECT_EQ(profile.getProfileInt("Preferences", "Showinfobar", 1), 0);
}

} // namespace
