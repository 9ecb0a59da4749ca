#pragma once
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <string>

// An address on this machine where nothing answers: a port that was free a moment ago. The
// lab's service pointed there is out of reach at once, with no time-out to wait for.
inline std::string unreachableServiceUrl()
{
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return {};
    return QStringLiteral("http://127.0.0.1:%1/svc/").arg(closed.serverPort()).toStdString();
}
