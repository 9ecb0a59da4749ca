/*
 * Asks for a name in a modal dialog with one text field. OK stays disabled while the field is
 * empty or blank, and ask() runs the dialog on the stack and hands back the text untrimmed, so
 * callers clean the name themselves.
 */
#include "FOLSaveTemplateController.h"

#include "FOLMac_Edtr_Alert.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FOLSaveTemplateController::FOLSaveTemplateController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveFavouriteTemplate"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    pTextField = new QLineEdit(this);
    pTextField->setMinimumWidth(260);
    layout->addWidget(pTextField);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    otlTcancel = new QPushButton(FOLMac_Edtr_Alert::text(QStringLiteral("Cancel")), this);
    otlTcancel->setToolTip(FOLMac_Edtr_Alert::text(QStringLiteral("Cancel")));
    m_ok = new QPushButton(FOLMac_Edtr_Alert::text(QStringLiteral("OK")), this);
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    buttons->addWidget(otlTcancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    connect(pTextField, &QLineEdit::textChanged, this, [this](const QString& t) { m_ok->setEnabled(!t.trimmed().isEmpty()); });
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(otlTcancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool FOLSaveTemplateController::runModal()
{
    // The name is checked again after the dialog closes, because accept() can be reached without
    // the OK button. Blank text therefore counts as a cancel, and ask() then returns nothing.
    m_blResponse = exec() == QDialog::Accepted && !templateName().trimmed().isEmpty();
    return m_blResponse;
}

QString FOLSaveTemplateController::templateName() const { return pTextField->text(); }

std::optional<QString> FOLSaveTemplateController::ask(QWidget* parent, const QString& windowTitle)
{
    FOLSaveTemplateController dialog(parent);
    dialog.setWindowTitle(windowTitle);
    if (!dialog.runModal())
        return std::nullopt;
    return dialog.templateName();
}
