#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The editor's modal critical alert: title "OSTREL Editor" (or another key), the text of a
// string-table key, and buttons given by keys, default first; a button with an empty key is
// not shown. Answers the index of the button pressed. Tests install an answerer instead of the dialog.
namespace FOLMac_Edtr_Alert {

int run(QWidget* parent, const QString& informative, const QStringList& buttonKeys = {"OK"},
        const QString& titleKey = QStringLiteral("OSTREL Editor"));

// The text of a key; the key itself when the table has none.
QString text(const QString& key);
// The text of a key with its "%1" (and "%2") filled in; a text without them gets the
// values appended, so a missing key still shows what it is about.
QString text(const QString& key, const QString& a1, const QString& a2 = QString());

using Answerer = std::function<int(const QString& informative, const QStringList& buttons)>;
void setAnswerer(Answerer answerer);

} // namespace FOLMac_Edtr_Alert
