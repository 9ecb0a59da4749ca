#pragma once
#include <QString>
#include <QValidator>

// The formatters that check every edit of a number or text field. Each check takes the
// edit as the platform describes it (the new text and caret, the old selection's start)
// and answers whether the new text may stand, with a reason when it refuses. The reasons
// are string-table keys, looked up with the key as fallback.
struct FOLEdit {
    QString newText;
    int newCaret = 0;          // caret after the edit
    int origSelectionStart = 0;
    // The characters the edit inserted; none for a deletion.
    QString inserted() const;
};

class FOLFormatter : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    virtual bool isPartialStringValid(const FOLEdit& edit, QString* error) const = 0;

    // QValidator: the edit is found by comparing with the text last accepted.
    State validate(QString& input, int& pos) const override;
    // The last reason given; empty after an acceptance that clears it.
    QString lastError() const { return m_lastError; }
    void setAcceptedText(const QString& text) { m_lastAccepted = text; }

signals:
    void refused(const QString& reason) const;

private:
    mutable QString m_lastAccepted;
    mutable QString m_lastError;
};

// Integer with a range.
class FOL_Mac_TextFieldFormatter : public FOLFormatter {
    Q_OBJECT
public:
    using FOLFormatter::FOLFormatter;
    void hasNegative(bool value) { m_bHasNegative = value; }
    void setMaxCharsAllowed(int value) { m_iMaxCharsAllowed = value; }
    void setMinAndMaxVal(int min, int max) { m_iMin = min; m_iMax = max; }
    bool isPartialStringValid(const FOLEdit& edit, QString* error) const override;

private:
    bool m_bHasNegative = false;
    int m_iMaxCharsAllowed = 0;
    int m_iMin = 0;
    int m_iMax = 0;
};

// Integer without a range. With a maximum length of 0 (never set) the length is not
// checked: the editor's fields (`FOLMac_Edtr_IntFormatter`) store no length.
class FOLMac_IntFormatter : public FOLFormatter {
    Q_OBJECT
public:
    using FOLFormatter::FOLFormatter;
    void hasNegative(bool value) { m_bHasNegative = value; }
    void setMaxCharsAllowed(int value) { m_iMaxCharsAllowed = value; m_bLengthSet = true; }
    bool isPartialStringValid(const FOLEdit& edit, QString* error) const override;

private:
    bool m_bHasNegative = false;
    bool m_bLengthSet = false;
    int m_iMaxCharsAllowed = 0;
};
using FOLMac_Edtr_IntFormatter = FOLMac_IntFormatter;

// Decimal number with the user's decimal separator; gives no reason.
class FOLMac_DecFormatter : public FOLFormatter {
    Q_OBJECT
public:
    explicit FOLMac_DecFormatter(QObject* parent = nullptr);
    void hasNegative(bool value) { m_bHasNegative = value; }
    void setMaxCharsAllowed(int value) { m_iMaxCharsAllowed = value; }
    void setSeparator(const QString& separator) { m_localizedDecimalSeparatorString = separator; }
    QString separator() const { return m_localizedDecimalSeparatorString; }
    bool isPartialStringValid(const FOLEdit& edit, QString* error) const override;

protected:
    bool m_bHasNegative = false;
    int m_iMaxCharsAllowed = 0;
    QString m_localizedDecimalSeparatorString;
};

// The photo editor's decimal field: no sign, no length, a reason for every refusal.
class FOLMac_Edtr_DecFormatter : public FOLMac_DecFormatter {
    Q_OBJECT
public:
    using FOLMac_DecFormatter::FOLMac_DecFormatter;
    bool isPartialStringValid(const FOLEdit& edit, QString* error) const override;
};

// Digits only, over the whole text.
class NumberFormatter : public FOLFormatter {
    Q_OBJECT
public:
    using FOLFormatter::FOLFormatter;
    bool isPartialStringValid(const FOLEdit& edit, QString* error) const override;
};

// Address lines: ASCII letters, digits, space and , . @ _ only.
class FOL_Mac_AddressFieldFormatter : public FOLFormatter {
    Q_OBJECT
public:
    using FOLFormatter::FOLFormatter;
    static bool isValidAddress(const QString& text);
    bool isPartialStringValid(const FOLEdit& edit, QString* error) const override;
};

// One-line text: no line feed.
class FOL_Mac_TextFormatter : public FOLFormatter {
    Q_OBJECT
public:
    using FOLFormatter::FOLFormatter;
    static bool isValidText(const QString& text);
    bool isPartialStringValid(const FOLEdit& edit, QString* error) const override;
};
