#include "FOLLinkTextField.h"

#include "NVX_ReadSysLib.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace {
QString labText(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}
} // namespace

FOLLinkTextField::FOLLinkTextField(const QString& title, QWidget* parent)
    : QLabel(title, parent)
{
    // The link look: bold at the small system size, blue, thick underline.
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 11.0 / 13.0 : 11.0);
    font.setUnderline(true);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    setPalette(palette);
    // Qt tells the widget of the pointer entering and leaving; the widget cursor is shown
    // exactly while the pointer is over the field.
    setCursor(Qt::PointingHandCursor);
}

QUrl FOLLinkTextField::linkAddress() const
{
    if (!m_address.isEmpty())
        return m_address;
    RSYS999();
    QString address;
    switch (m_tag) {
    case 0:
        address = labText(G590399());
        return address.isEmpty() ? QUrl() : QUrl(QStringLiteral("mailto:") + address);
    case 1:
        address = labText(G590499());
        return address.isEmpty() ? QUrl() : QUrl(QStringLiteral("mailto:") + address);
    default:
        address = labText(G590299());
        if (address.isEmpty())
            return QUrl();
        // A lab may store its site with the scheme already; prefixing it again breaks the address.
        return QUrl(address.contains(QStringLiteral("://")) ? address : QStringLiteral("http://") + address);
    }
}

void FOLLinkTextField::mousePressEvent(QMouseEvent* event)
{
    // Taken here so that the release comes back to this field even outside it.
    event->accept();
}

void FOLLinkTextField::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QUrl address = linkAddress();
    if (address.isEmpty())
        return;
    emit linkOpened(address, QDesktopServices::openUrl(address));
}
