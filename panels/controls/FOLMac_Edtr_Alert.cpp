/*
 * Shows a modal message box and answers the position of the pressed button in the caller's key
 * list. The public forms differ in title, icon and details and all end in present, which either
 * hands the alert to an installed answerer or builds the dialog. Titles given as keys are looked
 * up on the way there, button keys only when the dialog is built. The one answerer and the one key
 * observer are function statics shared by the whole program, so setting one affects every later
 * call.
 */
#include "FOLMac_Edtr_Alert.h"

#include "FOLErrorSink.h"
#include "FOLStringTable.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace FOLMac_Edtr_Alert {

namespace {
FullAnswerer& answerer()
{
    // Built on first use, so a setter may run during static initialisation; while it is empty,
    // present shows the dialog.
    static FullAnswerer a;
    return a;
}

KeyObserver& keyObserver()
{
    static KeyObserver o;
    return o;
}

QMessageBox::Icon iconOf(Style style)
{
    switch (style) {
    case Style::Warning:
        return QMessageBox::Warning;
    case Style::Informational:
        return QMessageBox::Information;
    case Style::Question:
        return QMessageBox::Question;
    case Style::Critical:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        break;
    }
    return QMessageBox::Critical;
}

// Shows what shared code reports through the alert; only ever called on the main thread.
class AlertSink final : public FOLErrorSink {
public:
    void showAlert(const FOLAlert& alert) override
    {
        Style style = Style::Critical;
        if (alert.style == FOLAlertStyle::Warning)
            style = Style::Warning;
        else if (alert.style == FOLAlertStyle::Informational)
            style = Style::Informational;
        // The texts arrive localised; the key lookup leaves them as they are.
        const QString title = alert.messageText.empty() ? QStringLiteral("Error") : QString::fromStdString(alert.messageText);
        const QString button = alert.defaultButton.empty() ? QStringLiteral("OK")
                                                           : QString::fromStdString(alert.defaultButton);
        // The active window may be null, and the box then has no parent. The index answered is
        // dropped, as a report has nothing to decide.
        run(QApplication::activeWindow(), QString::fromStdString(alert.informativeText), {button}, title, style);
    }
};
} // namespace

QString text(const QString& key)
{
    // Told before the lookup, so a key the table lacks is seen too.
    if (keyObserver())
        keyObserver()(key);
    return QString::fromStdString(FOLLocalizedString(key.toStdString()));
}

QString text(const QString& key, const QString& a1, const QString& a2)
{
    QString t = text(key);
    for (const QString* a : {&a1, &a2}) {
        // A null value means not given, as with the default a2; an empty but non-null one still
        // replaces its marker with nothing.
        if (a->isNull())
            continue;
        // Only the first marker is replaced: "Replace %1?" with "a.txt" has it at 8 and becomes
        // "Replace a.txt?".
        const int at = t.indexOf(a == &a1 ? QLatin1String("%1") : QLatin1String("%2"));
        if (at >= 0)
            t.replace(at, 2, *a);
        else
            t += QLatin1Char(' ') + *a;
    }
    return t;
}

void setAnswerer(Answerer a)
{
    // An empty function must clear the slot rather than be wrapped: the wrapper would count as
    // set, and calling it would throw std::bad_function_call.
    if (!a) {
        answerer() = nullptr;
        return;
    }
    answerer() = [a = std::move(a)](const Shown& shown) { return a(shown.informative, shown.buttons); };
}

void setFullAnswerer(FullAnswerer a) { answerer() = std::move(a); }

int run(QWidget* parent, const QString& informative, const QStringList& buttonKeys, const QString& titleKey,
        Style style)
{
    return runWithDetails(parent, informative, QString(), buttonKeys, titleKey, style);
}

namespace {
// The alert with its title as shown (already localised, or the program's name).
int present(QWidget* parent, const QString& informative, const QString& details, const QStringList& buttonKeys,
            const QString& title, Style style)
{
    // The keys go out without a lookup, so the key observer does not hear of the buttons here. The
    // answer is passed on unchanged.
    if (answerer())
        return answerer()(Shown{title, informative, buttonKeys, style, details});
    QMessageBox box(parent);
    box.setIcon(iconOf(style));
    box.setWindowTitle(title);
    box.setText(title);
    if (!details.isEmpty())
        box.setDetailedText(details);
    // A long report (a helper program's whole error output) would make the alert taller than
    // the screen, its buttons out of reach: its beginning is shown, the whole of it in the
    // alert's scrollable details.
    constexpr int kShownLines = 12;
    // Passing either limit shortens the text, lines first: 40 short lines keep 12, while one line
    // of 900 characters keeps 600.
    constexpr int kShownCharacters = 600;
    const QStringList lines = informative.split(QLatin1Char('\n'));
    if (lines.size() > kShownLines || informative.size() > kShownCharacters) {
        box.setInformativeText(lines.mid(0, kShownLines).join(QLatin1Char('\n')).left(kShownCharacters) +
                               QStringLiteral(" \u2026"));
        // Replaces the details set above, so they are joined on again after the full text.
        box.setDetailedText(details.isEmpty() ? informative : informative + QStringLiteral("\n\n") + details);
    } else {
        box.setInformativeText(informative);
    }
    QList<QAbstractButton*> buttons;  // parallel to buttonKeys; null for a hidden button
    QAbstractButton* lastShown = nullptr;
    for (const QString& key : buttonKeys) {
        if (key.isEmpty()) {
            // Keeps the positions in step: with "Yes", an empty key and "Cancel", Cancel still
            // answers 2.
            buttons.append(nullptr);
            continue;
        }
        lastShown = box.addButton(text(key), QMessageBox::AcceptRole);
        buttons.append(lastShown);
    }
    // The default is the first button shown, which is not index 0 when the first key is empty.
    for (QAbstractButton* b : buttons) {
        if (b) {
            box.setDefaultButton(static_cast<QPushButton*>(b));
            break;
        }
    }
    if (lastShown)
        box.setEscapeButton(lastShown);
    box.exec();
    // A null clicked button must not be searched for, as it would match the null entry of a hidden
    // button. With no button shown, QMessageBox adds its own OK, which is not in the list, and the
    // answer becomes 0.
    qsizetype pressed = box.clickedButton() ? buttons.indexOf(box.clickedButton()) : -1;
    if (pressed < 0)
        pressed = lastShown ? buttons.indexOf(lastShown) : 0;
    return int(pressed);
}
} // namespace

int runWithDetails(QWidget* parent, const QString& informative, const QString& details,
                   const QStringList& buttonKeys, const QString& titleKey, Style style)
{
    return present(parent, informative, details, buttonKeys, text(titleKey), style);
}

int runError(QWidget* parent, const QString& informativeKey, const QStringList& buttonKeys)
{
    return run(parent, text(informativeKey), buttonKeys, QStringLiteral("Error"), Style::Critical);
}

void installErrorSink() { FOLSetErrorSink(std::make_shared<AlertSink>()); }

int inform(QWidget* parent, const QString& informative, const QStringList& buttonKeys, const QString& titleKey)
{
    return run(parent, informative, buttonKeys, titleKey, Style::Informational);
}

int ask(QWidget* parent, const QString& informative, const QStringList& buttonKeys, const QString& details)
{
    // Goes straight to present because the display name is not a key; run would look it up and
    // report it to the observer.
    return present(parent, informative, details, buttonKeys, QGuiApplication::applicationDisplayName(),
                   Style::Question);
}

int note(QWidget* parent, const QString& informative, const QStringList& buttonKeys)
{
    return present(parent, informative, QString(), buttonKeys, QGuiApplication::applicationDisplayName(),
                   Style::Informational);
}

void setIconAnswerer(IconAnswerer a)
{
    if (!a) {
        answerer() = nullptr;
        return;
    }
    // Shares the one slot with the other forms; questions and warnings both arrive as false.
    answerer() = [a = std::move(a)](const Shown& shown) {
        return a(shown.informative, shown.buttons, shown.style == Style::Informational);
    };
}

void setKeyObserver(KeyObserver o) { keyObserver() = std::move(o); }

} // namespace FOLMac_Edtr_Alert
