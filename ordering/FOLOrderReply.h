#pragma once
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class TiXmlDocument;
class TiXmlElement;

// A reply of the ordering service, read from memory: the root's first child element is
// the status, whose first child element is the code ("0": success) with an optional
// following sibling "errortext"; the data lie under the root's child "content".
// Only positions count for the root, the status and the code.
class FOLOrderReply {
public:
    FOLOrderReply();
    ~FOLOrderReply();
    FOLOrderReply(FOLOrderReply&&) noexcept;
    FOLOrderReply& operator=(FOLOrderReply&&) noexcept;

    static FOLOrderReply read(const std::string& text);

    // The text was well-formed XML.
    bool parsed() const { return m_parsed; }
    // A code element with text was found.
    bool hasCode() const { return m_hasCode; }
    const QString& code() const { return m_code; }
    bool success() const { return m_hasCode && m_code == "0"; }
    bool hasErrorText() const { return m_hasErrorText; }
    const QString& errorText() const { return m_errorText; }
    const std::string& parseError() const { return m_parseError; }

    const TiXmlElement* root() const;
    const TiXmlElement* content() const;

private:
    std::unique_ptr<TiXmlDocument> m_document;
    bool m_parsed = false;
    bool m_hasCode = false;
    QString m_code;
    bool m_hasErrorText = false;
    QString m_errorText;
    std::string m_parseError;
};

// The text of an element (UTF-8); empty for none.
QString FOLElementText(const TiXmlElement* element);
// Whether the element is there and has text.
bool FOLHasText(const TiXmlElement* element);
// The first following sibling element of that name.
const TiXmlElement* FOLNextNamed(const TiXmlElement* element, const char* name);

// The reply as "Order.log" receives it: the text of every element with one of these
// names (any letter case) replaced by asterisks.
QString FOLMaskReplyForLog(const QString& reply, const QStringList& elementNames);
