#pragma once
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

// The small modal dialog that asks for a name: of a favourite template or of a new
// favourite category. OK is taken only with a name that is not empty.
class FOLSaveTemplateController : public QDialog {
    Q_OBJECT
public:
    explicit FOLSaveTemplateController(QWidget* parent = nullptr);

    // The name typed (as typed) after OK; nothing after Cancel.
    static std::optional<QString> ask(QWidget* parent, const QString& windowTitle);
    bool runModal();
    QString templateName() const;
    QLineEdit* nameField() const { return pTextField; }

    bool m_blResponse = false;

private:
    QLineEdit* pTextField = nullptr;
    QPushButton* otlTcancel = nullptr;
    QPushButton* m_ok = nullptr;
};
