/*
 * Checks each edit of a number or text field and decides whether the resulting text may stand.
 * validate() rebuilds the edit by comparing the new text with the last accepted one, then hands it
 * to the subclass's isPartialStringValid(). Several checks look only at the characters just
 * inserted and rely on the rest having passed earlier, so the accepted text must stay in step with
 * the field. A refusal leaves that text alone and emits refused() with the current reason, which
 * is empty where a check supplies none.
 */
#include "FOLFormatters.h"

#include "FOLStringTable.h"

#include <QLocale>

namespace {
QString localized(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

// True for empty text, which is how a deletion, having inserted nothing, passes the digit checks.
bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (!c.isDigit()) // the Unicode decimal-digit category
            return false;
    return true;
}

// Whole text read as a decimal integer: leading blanks and a sign allowed, nothing after.
bool scanInt(const QString& text, long long* value)
{
    bool ok = false;
    *value = text.trimmed().isEmpty() ? 0 : text.trimmed().toLongLong(&ok);
    // Blank text leaves ok false, and so does a number too large for long long. Trimming would
    // hide a trailing space, hence the separate test.
    return ok && !text.endsWith(QLatin1Char(' '));
}

bool refuse(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

bool accept(QString* error)
{
    // Clearing matters because validate() passes in the previous reason, which otherwise survives
    // the acceptance.
    if (error)
        error->clear();
    return true;
}
} // namespace

QString FOLEdit::inserted() const
{
    // Typing 9 over the "23" of "1234" gives "194" with start 1 and caret 2, so "9" is returned. A
    // deletion leaves the caret at or before the start.
    if (newCaret <= origSelectionStart)
        return QString();
    return newText.mid(origSelectionStart, newCaret - origSelectionStart);
}

QValidator::State FOLFormatter::validate(QString& input, int& pos) const
{
    // The start of the edit is where the new text first differs from the last accepted one.
    int start = 0;
    const int common = qMin(input.size(), m_lastAccepted.size());
    while (start < common && input[start] == m_lastAccepted[start])
        ++start;
    // From "12" to "152" with the caret at 2, the texts first differ at 1, so the inserted part is
    // "5".
    FOLEdit edit{input, pos, qMin(start, pos)};
    QString error = m_lastError;
    if (isPartialStringValid(edit, &error)) {
        m_lastAccepted = input;
        m_lastError = error;
        // Acceptable means only that the text may stand so far; a lone minus sign gets it too.
        return Acceptable;
    }
    m_lastError = error;
    emit refused(error);
    return Invalid;
}

bool FOL_Mac_TextFieldFormatter::isPartialStringValid(const FOLEdit& edit, QString* error) const
{
    // A lone minus sign must be typeable first; the range check follows on the next digit.
    if (m_bHasNegative && edit.newText.startsWith(QLatin1Char('-'))) {
        const QString rest = edit.newText.mid(1);
        // Minus signs are dropped before the digit test, so a second one, as in "--5", is caught
        // by scanInt() below and reported as out of range.
        if (!allDigits(edit.inserted().remove(QLatin1Char('-'))))
            return refuse(error, localized("Input is not an integer."));
        if (static_cast<unsigned>(edit.newText.size()) > static_cast<unsigned>(m_iMaxCharsAllowed))
            return refuse(error, localized("Input length is greater than specified."));
        long long value = 0;
        if (!rest.isEmpty() && (!scanInt(edit.newText, &value) || value < m_iMin || value > m_iMax))
            return refuse(error, localized("Value is out of range."));
        return accept(error);
    }
    if (!allDigits(edit.inserted()))
        return refuse(error, localized("Input is not an integer."));
    // Compared as unsigned, a negative maximum becomes a huge one and limits nothing, while the
    // initial 0 refuses any text that is not empty.
    if (static_cast<unsigned>(edit.newText.size()) > static_cast<unsigned>(m_iMaxCharsAllowed))
        return refuse(error, localized("Input length is greater than specified."));
    if (edit.newText.isEmpty())
        return accept(error);
    long long value = 0;
    if (!scanInt(edit.newText, &value))
        return refuse(error, localized("Couldn't convert to int."));
    if (value < m_iMin || value > m_iMax)
        return refuse(error, localized("Value is out of range."));
    return accept(error);
}

bool FOLMac_IntFormatter::isPartialStringValid(const FOLEdit& edit, QString* error) const
{
    // The sign is accepted only when typed alone at the very front; pasting "-5" inserts two
    // characters and fails the digit test.
    if (m_bHasNegative && edit.newCaret == 1 && edit.inserted() == QLatin1String("-"))
        return accept(error);
    if (!allDigits(edit.inserted()))
        return refuse(error, localized("Input is not an integer."));
    if (m_bLengthSet && static_cast<unsigned>(edit.newText.size()) > static_cast<unsigned>(m_iMaxCharsAllowed))
        return refuse(error, localized("Input length is greater than specified."));
    return accept(error);
}

FOLMac_DecFormatter::FOLMac_DecFormatter(QObject* parent)
    : FOLFormatter(parent)
    , m_localizedDecimalSeparatorString(QLocale().decimalPoint())
{
}

namespace {
// Characters outside the digits and the separator, and a second separator after a first
// one that is not the last character: the two refusals both decimal checks share.
enum class DecFault { None, Character, SecondSeparator };

// `bad` receives the whole insertion, not just the offending character: pasting "1a" reports "1a".
DecFault decimalFault(const FOLEdit& edit, const QString& separator, QString* bad)
{
    for (QChar c : edit.inserted())
        if (!c.isDigit() && !separator.contains(c)) {
            *bad = edit.inserted();
            return DecFault::Character;
        }
    const int first = edit.newText.indexOf(separator);
    // With "." as separator, "1." passes, while "1.5." is refused for the second one at index 3.
    if (first >= 0 && first < edit.newText.size() - 1
        && edit.newText.indexOf(separator, first + separator.size()) >= 0)
        return DecFault::SecondSeparator;
    return DecFault::None;
}
} // namespace

bool FOLMac_DecFormatter::isPartialStringValid(const FOLEdit& edit, QString* error) const
{
    if (edit.newText.isEmpty())
        return true;
    FOLEdit rest = edit;
    if (m_bHasNegative && edit.newText.startsWith(QLatin1Char('-'))) {
        // The sign counts in the length; the rest is checked as an unsigned number.
        rest.newText = edit.newText.mid(1);
        // Caret and start move back with the removed sign: "-1.5" with caret 4 and start 3 becomes
        // "1.5" with 3 and 2, still inserting "5". A sign just typed ends up as an empty
        // insertion.
        rest.newCaret = qMax(0, edit.newCaret - 1);
        rest.origSelectionStart = qMax(0, edit.origSelectionStart - 1);
    }
    if (static_cast<unsigned>(edit.newText.size()) > static_cast<unsigned>(m_iMaxCharsAllowed))
        return false;
    if (rest.inserted().isEmpty())
        return true;
    QString bad;
    return decimalFault(rest, m_localizedDecimalSeparatorString, &bad) == DecFault::None;
}

bool FOLMac_Edtr_DecFormatter::isPartialStringValid(const FOLEdit& edit, QString* error) const
{
    if (edit.newText.isEmpty() || edit.inserted().isEmpty())
        return true;
    QString bad;
    switch (decimalFault(edit, m_localizedDecimalSeparatorString, &bad)) {
    case DecFault::Character:
        return refuse(error, localized("\"%@\" is not allowed in a decimal number.").replace(QLatin1String("%@"), bad));
    case DecFault::SecondSeparator:
        return refuse(error, localized("\"%@\" can't be entered more than once.")
                                 .replace(QLatin1String("%@"), m_localizedDecimalSeparatorString));
    case DecFault::None:
        break;
    }
    // Returning without accept() keeps the last refusal's reason in lastError().
    return true;
}

bool NumberFormatter::isPartialStringValid(const FOLEdit& edit, QString* error) const
{
    // Compares with ASCII 0 to 9, so other Unicode digits that allDigits() takes are refused here.
    for (QChar c : edit.newText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return refuse(error, QStringLiteral("non-numeric characters."));
    return true;
}

bool FOL_Mac_AddressFieldFormatter::isValidAddress(const QString& text)
{
    // Every byte of a non-ASCII character in UTF-8 lies outside these ranges, so accented letters
    // are refused.
    for (char c : text.toUtf8()) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '
            || c == ',' || c == '.' || c == '@' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool FOL_Mac_AddressFieldFormatter::isPartialStringValid(const FOLEdit& edit, QString* error) const
{
    return isValidAddress(edit.newText) ? accept(error) : false;
}

// A carriage return alone passes.
bool FOL_Mac_TextFormatter::isValidText(const QString& text) { return !text.toUtf8().contains('\n'); }

bool FOL_Mac_TextFormatter::isPartialStringValid(const FOLEdit& edit, QString* error) const
{
    return isValidText(edit.newText) ? accept(error) : false;
}
