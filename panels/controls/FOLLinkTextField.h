#pragma once
#include <QLabel>
#include <QUrl>

// A text that looks like a link (bold, blue, thick underline) and opens an address in the
// desktop's mail program or browser when clicked. The address is either fixed by the owner
// (the updater passes its setting) or, when none is set, chosen by the tag from the lab
// configuration: 0 the support e-mail, 1 the sales e-mail, any other the lab's web site.
class FOLLinkTextField : public QLabel {
    Q_OBJECT
public:
    explicit FOLLinkTextField(const QString& title = QString(), QWidget* parent = nullptr);

    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // A fixed address overrides the lab configuration; an empty URL restores it.
    void setLinkAddress(const QUrl& address) { m_address = address; }
    // The address a click opens; empty when the lab configuration has none.
    QUrl linkAddress() const;

signals:
    // Sent after the address was handed to the desktop; ok is false when it refused.
    void linkOpened(const QUrl& address, bool ok);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_tag = 0;
    QUrl m_address;
};
