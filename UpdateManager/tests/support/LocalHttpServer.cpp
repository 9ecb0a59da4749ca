/*
 * Accepts connections on a loopback port, gathers the bytes of each socket up to the blank line
 * that ends the request headers, then notes the path and answers from the resource map. A held
 * answer leaves its socket in m_held until release() writes the rest. The work is driven by Qt
 * signals, so an event loop must run.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

LocalHttpServer::LocalHttpServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] { onConnection(); });
}

LocalHttpServer::~LocalHttpServer()
{
    m_server.close();
}

bool LocalHttpServer::listen()
{
    // Port 0 lets the system pick a free one, so base() is usable only after this has succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QString LocalHttpServer::base() const
{
    return QString("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LocalHttpServer::put(const QString& path, const Resource& resource)
{
    m_resources[path] = resource;
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared by copies of the lambda, so a request split over several reads keeps its earlier
        // bytes.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
            m_requests << path;
            respond(socket, path);
        });
    }
}

void LocalHttpServer::respond(QTcpSocket* socket, const QString& path)
{
    auto it = m_resources.find(path);
    if (it == m_resources.end()) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    const Resource& r = it->second;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
    if (r.announceLength)
        head += "Content-Length: " + QByteArray::number(r.claimLength >= 0 ? r.claimLength : r.body.size()) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // With a body of 10 bytes and holdAfter 4, bytes 0 to 3 go now and release() sends from offset
    // 4; a holdAfter of 10 holds nothing.
    if (r.holdAfter >= 0 && r.holdAfter < r.body.size()) {
        socket->write(r.body.left(r.holdAfter));
        m_held.push_back({socket, path, r.holdAfter});
        return;
    }
    socket->write(r.body);
    socket->disconnectFromHost();
}

void LocalHttpServer::release(const QString& path)
{
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (it->path != path) {
            ++it;
            continue;
        }
        it->socket->write(m_resources[path].body.mid(it->offset));
        it->socket->disconnectFromHost();
        // erase() returns the entry behind the removed one, so the loop does not advance here.
        it = m_held.erase(it);
    }
}
