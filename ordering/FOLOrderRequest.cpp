/*
 * Builds a request as text in two parallel bodies, one for sending and one for the log, which
 * share the same head and tail. Every child goes through append(), so the two differ only where
 * secret() gives them different pieces. The calls return the request itself for chaining, and
 * children appear in the order of the calls.
 */
#include "FOLOrderRequest.h"

namespace {

// The text without the characters XML 1.0 does not allow (control characters other than
// tab, line feed and carriage return, unpaired surrogates, U+FFFE and U+FFFF): a strict
// parser at the lab would refuse the whole document for one of them.
QString xmlCharactersOnly(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid pair is taken as a unit and the index skips its second half. Half a pair, also
        // one at the very end of the text, falls through to the test below and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        if (c.isSurrogate() || u == 0xFFFE || u == 0xFFFF || (u < 0x20 && u != '\t' && u != '\n' && u != '\r'))
            continue;
        out += c;
    }
    return out;
}

} // namespace

QString FOLEscapeOrderText(const QString& text, bool attribute)
{
    QString out = xmlCharactersOnly(text);
    out.replace('&', "&amp;");
    out.replace('<', "&lt;");
    out.replace('>', "&gt;");
    if (attribute)
        out.replace('"', "&quot;");
    return out;
}

QString CompareString(const QString& text)
{
    return FOLEscapeOrderText(text, false);
}

FOLOrderRequest::FOLOrderRequest(QString root, QString dtdBase, int doctypeBreaks)
    : m_root(std::move(root))
{
    // Uses m_root because the parameter has been moved from. The DTD base is joined as it is, so
    // it must bring its own trailing slash.
    m_head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE " + m_root + " SYSTEM \"" + dtdBase + m_root +
             ".dtd\">" + QString(doctypeBreaks, '\n') + "<" + m_root + ">\n";
}

void FOLOrderRequest::append(const QString& piece, const QString& logPiece)
{
    m_body += piece;
    m_logBody += logPiece;
}

FOLOrderRequest& FOLOrderRequest::value(const QString& name, const QString& value)
{
    const QString piece = "<" + name + ">" + value + "</" + name + ">\n";
    append(piece, piece);
    return *this;
}

FOLOrderRequest& FOLOrderRequest::text(const QString& name, const QString& text)
{
    return value(name, CompareString(text));
}

FOLOrderRequest& FOLOrderRequest::secret(const QString& name, const QString& text)
{
    const QString escaped = CompareString(text);
    // The asterisks count the typed characters, not the escaped ones: "a&b" is sent as seven
    // characters but logged as three asterisks.
    append("<" + name + ">" + escaped + "</" + name + ">\n",
           "<" + name + ">" + QString(text.size(), '*') + "</" + name + ">\n");
    return *this;
}

QString FOLAttributeForm(const QString& opening, const std::vector<std::pair<QString, QString>>& attributes,
                         const QString& closing)
{
    QString text = opening;
    for (const auto& [key, value] : attributes)
        text += " " + key + "=\"" + FOLEscapeOrderText(value, true) + "\"";
    return text + closing;
}

FOLOrderRequest& FOLOrderRequest::empty(const QString& name, const Attributes& attributes)
{
    return piece(FOLAttributeForm("<" + name, attributes, "/>\n"));
}

FOLOrderRequest& FOLOrderRequest::piece(const QString& text)
{
    append(text, text);
    return *this;
}
