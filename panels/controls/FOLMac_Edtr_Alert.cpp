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

IconAnswerer& iconAnswerer()
{
    static IconAnswerer a;
    return a;
}

KeyObserver& keyObserver()
{
    static KeyObserver o;
    return o;
}

int show(QWidget* parent, const QString& informative, const QStringList& buttonKeys, const QString& titleKey,
         QMessageBox::Icon icon)
{
    if (iconAnswerer())
        return iconAnswerer()(informative, buttonKeys, icon == QMessageBox::Information);
    if (answerer())
        return answerer()(informative, buttonKeys);
    QMessageBox box(parent);
    box.setIcon(icon);
    box.setWindowTitle(text(titleKey));
    box.setText(text(titleKey));
    box.setInformativeText(informative);
    QList<QAbstractButton*> buttons;
    for (const QString& key : buttonKeys)
        buttons.append(box.addButton(text(key), QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.exec();
    return std::max<qsizetype>(0, buttons.indexOf(box.clickedButton()));
}
} // namespace

QString text(const QString& key)
{
    if (keyObserver())
        keyObserver()(key);
    return QString::fromStdString(FOLLocalizedString(key.toStdString()));
}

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
    return show(parent, informative, buttonKeys, titleKey, QMessageBox::Critical);
}

int inform(QWidget* parent, const QString& informative, const QStringList& buttonKeys, const QString& titleKey)
{
    return show(parent, informative, buttonKeys, titleKey, QMessageBox::Information);
}

void setIconAnswerer(IconAnswerer a) { iconAnswerer() = std::move(a); }
void setKeyObserver(KeyObserver o) { keyObserver() = std::move(o); }

} // namespace FOLMac_Edtr_Alert
