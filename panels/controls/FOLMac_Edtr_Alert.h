#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The programs' one modal alert: a title key ("Error", "OSTREL Editor", …), the
// informative text, and buttons given by string-table keys, default first. A button whose
// key is empty is not shown (the alerts that name only one or two of their three
// buttons). Answers the index of the button pressed in the list given; closing the alert
// answers its last shown button. Tests install an answerer instead of the dialog.
namespace FOLMac_Edtr_Alert {

enum class Style { Critical, Warning, Informational, Question };

int run(QWidget* parent, const QString& informative, const QStringList& buttonKeys = {"OK"},
        const QString& titleKey = QStringLiteral("OSTREL Editor"), Style style = Style::Critical);
// The same with a report of its own (a helper program's output) under Show Details.
int runWithDetails(QWidget* parent, const QString& informative, const QString& details,
                   const QStringList& buttonKeys, const QString& titleKey, Style style);

// The usual alert of the album designer: title "Error", the text of a string-table key
// as informative text, critical style.
int runError(QWidget* parent, const QString& informativeKey, const QStringList& buttonKeys = {"OK"});

// The same alert with the information icon, for messages that report rather than warn.
int inform(QWidget* parent, const QString& informative, const QStringList& buttonKeys = {"OK"},
           const QString& titleKey = QStringLiteral("OSTREL Editor"));

// A question for the user (close, save, delete, replace…): the question icon, titled with
// the program's name. "Error" and the critical icon stay for failures.
int ask(QWidget* parent, const QString& informative, const QStringList& buttonKeys, const QString& details = QString());
// A note that something went well: the information icon, titled with the program's name.
int note(QWidget* parent, const QString& informative, const QStringList& buttonKeys = {"OK"});

// The text of a key; the key itself when the table has none.
QString text(const QString& key);
// The text of a key with its "%1" (and "%2") filled in; a text without them gets the
// values appended, so a missing key still shows what it is about.
QString text(const QString& key, const QString& a1, const QString& a2 = QString());

// What an answerer sees of an alert it answers.
struct Shown {
    QString title;        // localised title
    QString informative;  // informative text as shown
    QStringList buttons;  // the keys as given, empty ones included
    Style style = Style::Critical;
    QString details;      // what Show Details holds, when given apart
};

using Answerer = std::function<int(const QString& informative, const QStringList& buttons)>;
void setAnswerer(Answerer answerer);
// The same with the title and style too; replaces an answerer set by the other forms.
using FullAnswerer = std::function<int(const Shown& alert)>;
void setFullAnswerer(FullAnswerer answerer);
// Tests may also answer per icon: the answerer with the icon (true for information).
using IconAnswerer = std::function<int(const QString& informative, const QStringList& buttons, bool information)>;
void setIconAnswerer(IconAnswerer answerer);

// Sees every key `text` looks up (tests check the string table holds them); none by default.
using KeyObserver = std::function<void(const QString& key)>;
void setKeyObserver(KeyObserver observer);

// Makes the alert the program's error sink (FOLErrorSink): what shared, window-less code
// reports is shown as this alert.
void installErrorSink();

} // namespace FOLMac_Edtr_Alert
