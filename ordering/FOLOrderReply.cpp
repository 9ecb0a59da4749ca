/*
 * Parses a reply of the ordering service and copies its code and error text out at once, while the
 * rest is read on demand from the kept document. The free helpers accept a null element, so a
 * chain of lookups needs no check at each step and ends in null or empty text. Elements belong to
 * the reply's document and must not outlive it.
 */
#include "FOLOrderReply.h"

#include "FOLXmlFile.h"

#include <QRegularExpression>

#include <tinyxml.h>

// Defined here, where TiXmlDocument is a complete type: the unique_ptr member cannot delete it
// with only the header's forward declaration.
FOLOrderReply::FOLOrderReply() = default;
FOLOrderReply::~FOLOrderReply() = default;
FOLOrderReply::FOLOrderReply(FOLOrderReply&&) noexcept = default;
FOLOrderReply& FOLOrderReply::operator=(FOLOrderReply&&) noexcept = default;

FOLOrderReply FOLOrderReply::read(const std::string& text)
{
    FOLOrderReply reply;
    reply.m_document = std::make_unique<TiXmlDocument>();
    reply.m_parsed = FOLParseXmlText(*reply.m_document, text, "reply", false, &reply.m_parseError);
    if (!reply.m_parsed)
        return reply;
    const TiXmlElement* root = reply.root();
    const TiXmlElement* status = root ? root->FirstChildElement() : nullptr;
    const TiXmlElement* code = status ? status->FirstChildElement() : nullptr;
    if (FOLHasText(code)) {
        reply.m_hasCode = true;
        reply.m_code = FOLElementText(code);
    }
    if (const TiXmlElement* error = FOLNextNamed(code, "errortext"); FOLHasText(error)) {
        reply.m_hasErrorText = true;
        reply.m_errorText = FOLElementText(error);
    }
    return reply;
}

const TiXmlElement* FOLOrderReply::root() const
{
    return m_parsed ? m_document->RootElement() : nullptr;
}

const TiXmlElement* FOLOrderReply::content() const
{
    const TiXmlElement* r = root();
    return r ? r->FirstChildElement("content") : nullptr;
}

QString FOLElementText(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

bool FOLHasText(const TiXmlElement* element)
{
    // GetText gives null unless the element's first child is a text node, so an element that
    // starts with a child element counts as having no text.
    const char* text = element ? element->GetText() : nullptr;
    return text && *text;
}

const TiXmlElement* FOLNextNamed(const TiXmlElement* element, const char* name)
{
    return element ? element->NextSiblingElement(name) : nullptr;
}

QString FOLMaskReplyForLog(const QString& reply, const QStringList& elementNames)
{
    QString out = reply;
    for (const QString& name : elementNames) {
        const QRegularExpression open("<" + QRegularExpression::escape(name) + "(\\s[^>]*)?>",
                                      QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression close("</" + QRegularExpression::escape(name) + "\\s*>",
                                       QRegularExpression::CaseInsensitiveOption);
        qsizetype at = 0;
        for (;;) {
            const QRegularExpressionMatch start = open.match(out, at);
            if (!start.hasMatch())
                break;
            const qsizetype from = start.capturedEnd();
            // The whole inside is masked (CDATA too); without an end tag, the rest of the reply.
            const QRegularExpressionMatch end = close.match(out, from);
            const qsizetype to = end.hasMatch() ? end.capturedStart() : out.size();
            // Overwriting keeps the length, so the offsets stay valid: in
            // "<password>ab</password>" the inside runs from 10 to 12, two asterisks go in, and
            // the search resumes at 12.
            for (qsizetype i = from; i < to; ++i)
                out[i] = '*';
            at = to;
        }
    }
    return out;
}
