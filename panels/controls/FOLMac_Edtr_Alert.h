#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The programs' modal critical alert: title "OSTREL Editor" (or another key), the text of a
// string-table key, and buttons given by keys, default first. Answers the index of the
// button pressed. Tests install an answerer instead of the dialog.
namespace FOLMac_Edtr_Alert {

int run(QWidget* parent, const QString& informative, const QStringList& buttonKeys = {"OK"},
        const QString& titleKey = QStringLiteral("OSTREL Editor"));

// The same alert with the information icon, for messages that report rather than warn.
int inform(QWidget* parent, const QString& informative, const QStringList& buttonKeys = {"OK"},
           const QString& titleKey = QStringLiteral("OSTREL Editor"));

// The text of a key; the key itself when the table has none.
QString text(const QString& key);
// The text of a key with its "%1" (and "%2") filled in; a text without them gets the
// values appended, so a missing key still shows what it is about.
QString text(const QString& key, const QString& a1, const QString& a2 = QString());

using Answerer = std::function<int(const QString& informative, const QStringList& buttons)>;
void setAnswerer(Answerer answerer);
// Tests may also answer per icon: the answerer with the icon (true for information).
using IconAnswerer = std::function<int(const QString& informative, const QStringList& buttons, bool information)>;
void setIconAnswerer(IconAnswerer answerer);

// Sees every key `text` looks up (tests check the string table holds them); none by default.
using KeyObserver = std::function<void(const QString& key)>;
void setKeyObserver(KeyObserver observer);

} // namespace FOLMac_Edtr_Alert
