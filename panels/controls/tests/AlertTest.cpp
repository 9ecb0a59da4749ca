#include "FOLErrorSink.h"
#include "FOLMac_Edtr_Alert.h"
#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the alert the way a user would, once it is on screen, and keeps what it showed.
struct Presser {
    QStringList shownButtons;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QImage picture;

    void pressLater(int which)  // -1: close the alert without a button
    {
        QTimer::singleShot(0, [this, which] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->text();
            icon = box->icon();
            QList<QAbstractButton*> visible;
            for (QAbstractButton* b : box->buttons()) {
                visible.append(b);
                shownButtons.append(b->text());
            }
            picture = box->grab().toImage();
            if (which < 0)
                box->reject();
            else
                visible.at(which)->click();
        });
    }
};

TEST(Alert, ButtonsWithoutTitleAreNotShownAndKeepTheirIndexes)
{
    TestApplication();
    Presser presser;
    presser.pressLater(0);
    EXPECT_EQ(FOLMac_Edtr_Alert::run(nullptr, QStringLiteral("The screen is too small."), {"OK", "", ""},
                                     QStringLiteral("Error")),
              0);
    EXPECT_EQ(presser.shownButtons, QStringList{"OK"});
    EXPECT_EQ(presser.title, "Error");
    EXPECT_EQ(presser.icon, QMessageBox::Critical);
    QDir().mkpath(QStringLiteral("grabs"));
    EXPECT_TRUE(presser.picture.save(QStringLiteral("grabs/alert-ok-only.png")));

    // Yes, No and a third button without a title: "No" is the second index.
    Presser second;
    second.pressLater(1);
    EXPECT_EQ(FOLMac_Edtr_Alert::run(nullptr, QStringLiteral("Close?"), {"Yes", "No", ""}, QStringLiteral("Error")), 1);
    EXPECT_EQ(second.shownButtons.size(), 2);
    // Closing the alert answers its last shown button, never the default.
    Presser closer;
    closer.pressLater(-1);
    EXPECT_EQ(FOLMac_Edtr_Alert::run(nullptr, QStringLiteral("Save?"), {"FileSave", "Don't Save", "Cancel"},
                                     QStringLiteral("Error")),
              2);
}

// Each kind of alert says what it is: a question with the question icon and a success note
// with the information icon, both titled with the program's name; a failure keeps "Error"
// and the critical icon. Every kind keeps its text and buttons.
TEST(Alert, QuestionsSuccessesAndFailuresEachLookTheirPart)
{
    TestApplication();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Folianto"));
    struct Kind {
        const char* name;
        std::function<int()> show;
        QString title;
        QMessageBox::Icon icon;
        QStringList buttons;
    };
    const Kind kinds[] = {
        {"question",
         [] {
             return FOLMac_Edtr_Alert::ask(nullptr, QStringLiteral("Do you want to close the album?"),
                                           {"Yes", "No", ""});
         },
         "Folianto", QMessageBox::Question, {"Yes", "No"}},
        {"success", [] { return FOLMac_Edtr_Alert::note(nullptr, QStringLiteral("The packages were imported.")); },
         "Folianto", QMessageBox::Information, {"OK"}},
        {"failure", [] { return FOLMac_Edtr_Alert::runError(nullptr, QStringLiteral("The file is damaged.")); }, "Error",
         QMessageBox::Critical, {"OK"}}};
    QDir().mkpath(QStringLiteral("grabs"));
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        Presser presser;
        QString windowTitle;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget())
                windowTitle = box->windowTitle();
        });
        presser.pressLater(0);
        EXPECT_EQ(k.show(), 0);
        EXPECT_EQ(windowTitle, k.title);
        EXPECT_EQ(presser.title, k.title);
        EXPECT_EQ(presser.icon, k.icon);
        EXPECT_EQ(presser.shownButtons, k.buttons);
        EXPECT_TRUE(presser.picture.save(QStringLiteral("grabs/alert-%1.png").arg(QLatin1String(k.name))));
    }
    QGuiApplication::setApplicationDisplayName(QString());
}

// A helper program's whole error output in an alert: the alert fits the screen with its
// button, the beginning shown and the whole text in the scrollable details.
TEST(Alert, ALongReportFitsTheScreenWithItsWholeTextInTheDetails)
{
    TestApplication();
    QStringList output;
    for (int i = 0; i < 300; ++i)
        output << QStringLiteral("xdg-email: line %1 of what the mail program wrote on its error output").arg(i);
    const QString report = QStringLiteral("The e-mail could not be sent.\n") + output.join(QLatin1Char('\n'));
    QRect frame, button, screen;
    QString details, shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        frame = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        QAbstractButton* ok = box->buttons().value(0);
        ASSERT_NE(ok, nullptr);
        button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        details = box->detailedText();
        shown = box->informativeText();
        ok->click();
    });
    EXPECT_EQ(FOLMac_Edtr_Alert::run(nullptr, report, {"OK"}, QStringLiteral("Error")), 0);
    EXPECT_LE(frame.height(), screen.height());
    EXPECT_TRUE(screen.contains(button)) << "the OK button within the screen";
    EXPECT_EQ(details, report);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The e-mail could not be sent.")));
}

TEST(Alert, TheAnswererSeesTitleStyleAndEveryButton)
{
    TestApplication();
    FOLMac_Edtr_Alert::Shown seen;
    FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
        seen = alert;
        return 1;
    });
    EXPECT_EQ(FOLMac_Edtr_Alert::runError(nullptr, QStringLiteral("No such key"), {"Yes", "No", ""}), 1);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.informative, "No such key");
    EXPECT_EQ(seen.buttons, (QStringList{"Yes", "No", ""}));
    EXPECT_EQ(seen.style, FOLMac_Edtr_Alert::Style::Critical);

    // Behind the error sink, what shared code reports reaches the same alert.
    FOLMac_Edtr_Alert::installErrorSink();
    FOLReportError("The file is damaged.");
    EXPECT_EQ(seen.informative, "The file is damaged.");
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
    FOLSetErrorSink(nullptr);
    FOLMac_Edtr_Alert::setFullAnswerer({});
}

} // namespace
