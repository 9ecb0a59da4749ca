#include "FOLOrderRequest.h"

QString FOLEscapeOrderText(const QString& text, bool attribute)
{
    QString out = text;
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
