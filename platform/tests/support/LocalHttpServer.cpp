/*
 * Plays scripted HTTP replies to a client running on the same machine. Each accepted socket
 * collects bytes in its own buffer until a whole request is there; the request is then recorded, a
 * resource is chosen by path and body, and the reply is written at once or from a timer. A reply
 * may stop partway and stay in the held list until release() finishes it. Everything runs from Qt
 * signals, so the thread's event loop must turn for anything to be answered.
 */
#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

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
    // Port 0 lets the system pick a free port, so base() gives a usable address only after this
    // has succeeded.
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

void LocalHttpServer::queue(const QString& path, const Resource& resource)
{
    m_queued[path].push_back(resource);
}

void LocalHttpServer::answerBodiesHolding(const QString& path, const QByteArray& holds, const Resource& resource)
{
    m_byBody.emplace_back(path, holds, resource);
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request may arrive in several pieces; the shared buffer keeps them together across the
        // signal's calls and goes with the connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            readRequest(socket, *buffer);
        });
    }
}

// True once a whole request (head and announced body) arrived and was answered.
bool LocalHttpServer::readRequest(QTcpSocket* socket, QByteArray& buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = QString::fromLatin1(requestLine.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    // Without the header the length is 0 and the request ends with its head. With headEnd 60 and a
    // length of 5, the buffer must reach 69 bytes: 60 + 4 for the blank line + 5.
    const qint64 length = request.headers.count("content-length") ? request.headers["content-length"].toLongLong() : 0;
    if (buffer.size() - headEnd - 4 < length)
        return false;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.clear();
    m_requests << request.path;
    const QString path = request.path;
    const QByteArray body = request.body;
    m_received.push_back(std::move(request));
    respond(socket, path, body);
    return true;
}

const LocalHttpServer::Resource* LocalHttpServer::resourceFor(const QString& path, const QByteArray& body, Resource& taken)
{
    for (const auto& [wanted, holds, resource] : m_byBody)
        if (wanted == path && body.contains(holds))
            return &resource;
    auto queued = m_queued.find(path);
    if (queued != m_queued.end() && !queued->second.empty()) {
        // Copied out before the pop, which destroys the queued element; the caller's `taken` keeps
        // the returned pointer valid.
        taken = queued->second.front();
        queued->second.pop_front();
        return &taken;
    }
    auto it = m_resources.find(path);
    return it == m_resources.end() ? nullptr : &it->second;
}

void LocalHttpServer::respond(QTcpSocket* socket, const QString& path, const QByteArray& body)
{
    Resource taken;
    const Resource* found = resourceFor(path, body, taken);
    if (!found) {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    // A copy, because a delayed answer outlives both `taken` and this call.
    const Resource r = *found;
    if (r.delayMs <= 0) {
        answer(socket, path, r);
        return;
    }
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(r.delayMs, socket, [this, guarded, path, r] {
        if (guarded)
            answer(guarded, path, r);
    });
}

void LocalHttpServer::answer(QTcpSocket* socket, const QString& path, const Resource& r)
{
    if (r.hangUp) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") + "\r\n";
    if (r.announceLength)
        head += "Content-Length: " + QByteArray::number(r.claimLength >= 0 ? r.claimLength : r.body.size()) + "\r\n";
    if (!r.location.isEmpty())
        head += "Location: " + r.location + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\nConnection: close\r\n\r\n";
    socket->write(head);
    // For a body of 10 bytes and holdAfter 4, 4 bytes go out now and release() sends the other 6.
    // With 0 only the head goes out; at 10 or more nothing is held.
    if (r.holdAfter >= 0 && r.holdAfter < r.body.size()) {
        socket->write(r.body.left(r.holdAfter));
        m_held.push_back({socket, r.body, r.holdAfter, path});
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
        // An entry whose client has gone is still erased, just without a write.
        if (it->socket) {
            it->socket->write(it->body.mid(it->offset));
            it->socket->disconnectFromHost();
        }
        it = m_held.erase(it);
    }
}
