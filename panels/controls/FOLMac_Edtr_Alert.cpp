#include "FOLMac_Edtr_Alert.h"

#include "FOLStringTable.h"

#include <QMessageBox>
#include <QPushButton>

namespace FOLMac_Edtr_Alert {

namespace {
Answerer& answerer()
{
    static Answerer a;
    return a;
}
} // namespace

QString text(const QString& key) { return QString::fromStdString(FOLLocalizedString(key.toStdString())); }

QString text(const QString& key, const QString& a1, const QString& a2)
{
    QString t = text(key);
    for (const QString* a : {&a1, &a2}) {
        if (a->isNull())
            continue;
        const int at = t.indexOf(a == &a1 ? QLatin1String("%1") : QLatin1String("%2"));
        if (at >= 0)
            t.replace(at, 2, *a);
        else
            t += QLatin1Char(' ') + *a;
    }
    return t;
}

void setAnswerer(Answerer a) { answerer() = std::move(a); }

int run(QWidget* parent, const QString& informative, const QStringList& buttonKeys, const QString& titleKey)
{
    if (answerer())
        return answerer()(informative, buttonKeys);
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(text(titleKey));
    box.setText(text(titleKey));
    box.setInformativeText(informative);
    // A button without a title is not shown; the others keep their indexes.
    QList<QAbstractButton*> buttons;
    for (const QString& key : buttonKeys)
        buttons.append(key.isEmpty() ? nullptr : box.addButton(text(key), QMessageBox::AcceptRole));
    for (QAbstractButton* button : buttons) {
        if (button) {
            box.setDefaultButton(static_cast<QPushButton*>(button));
            break;
        }
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? std::max<qsizetype>(0, buttons.indexOf(clicked)) : 0;
}

} // namespace FOLMac_Edtr_Alert
