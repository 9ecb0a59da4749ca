#pragma once
#include <QString>

#include <utility>
#include <vector>

// User text for an ordering request: "&", then "<", then ">" replaced by their entities,
// so an ampersand that the later replacements produce is not escaped again. An
// attribute value also has its double quotes escaped, since the request writes
// attributes in double quotes. Every value is escaped once, as its request is built.
// Characters XML 1.0 does not allow are left out.
QString CompareString(const QString& text);
QString FOLEscapeOrderText(const QString& text, bool attribute);

// One request document of the ordering service, built by appending pieces: the XML
// declaration, the document type line naming "<DTD base><root>.dtd", the root's start tag
// and each child on a line of its own, the root's end tag without a line break.
// An element in attribute form: opening (such as "<order"), then " name=\"value\"" for
// each attribute with its value escaped, then closing (such as "/>\n").
QString FOLAttributeForm(const QString& opening, const std::vector<std::pair<QString, QString>>& attributes,
                         const QString& closing);

class FOLOrderRequest {
public:
    using Attributes = std::vector<std::pair<QString, QString>>;

    // doctypeBreaks: how many line feeds follow the document type line.
    FOLOrderRequest(QString root, QString dtdBase, int doctypeBreaks = 2);

    const QString& root() const { return m_root; }

    // A value that needs no escaping (ids, numbers, codes the program made).
    FOLOrderRequest& value(const QString& name, const QString& value);
    // A text the user typed or the service sent: escaped.
    FOLOrderRequest& text(const QString& name, const QString& text);
    // A password: escaped, and only asterisks in the log's copy.
    FOLOrderRequest& secret(const QString& name, const QString& text);
    // An empty element with its attributes, values escaped.
    FOLOrderRequest& empty(const QString& name, const Attributes& attributes);
    // Text already built (escaped where it holds values), as it is.
    FOLOrderRequest& piece(const QString& text);

    QString document() const { return m_head + m_body + tail(); }
    // The document as "Order.log" receives it.
    QString logDocument() const { return m_head + m_logBody + tail(); }

private:
    QString tail() const { return "</" + m_root + ">"; }
    void append(const QString& piece, const QString& logPiece);

    QString m_root;
    QString m_head;
    QString m_body;
    QString m_logBody;
};
