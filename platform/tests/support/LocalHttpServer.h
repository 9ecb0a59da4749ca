#pragma once
#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: GET and POST, one request per
// connection, resources kept in memory. A resource may hold back part of its body until
// released, announce no length, answer with another status, answer late, or close the
// connection without answering. Replies queued for a path answer its next requests in
// turn (a scripted exchange) before the path's standing resource does.
class LocalHttpServer {
public:
    struct Resource {
        QByteArray body;
        int status = 200;
        bool announceLength = true;
        qint64 holdAfter = -1;   // send this many bytes, then wait for release()
        qint64 claimLength = -1; // announce this length instead of the body's
        int delayMs = 0;         // wait this long before answering
        bool hangUp = false;     // close the connection without a word
        QByteArray location = {};  // sent as "Location" (redirects)
        QByteArray contentType = "application/octet-stream";  // a web page: "text/html"
    };
    // One request as it arrived.
    struct Request {
        QByteArray method;
        QString path;            // percent-escapes kept
        QByteArray body;
        std::map<QByteArray, QByteArray> headers;  // names in lower case
    };

    LocalHttpServer();
    ~LocalHttpServer();

    bool listen();
    // "http://127.0.0.1:<port>"
    QString base() const;
    void put(const QString& path, const Resource& resource);
    void put(const QString& path, const QByteArray& body) { put(path, Resource{body}); }
    // Answers the path's next request with this resource, once.
    void queue(const QString& path, const Resource& resource);
    void queue(const QString& path, const QByteArray& body) { queue(path, Resource{body}); }
    // Answers every request to the path whose body holds `holds` with this resource, ahead of
    // the queue: a request the client sends at its own moment (a session's end) then takes
    // no reply scripted for another.
    void answerBodiesHolding(const QString& path, const QByteArray& holds, const Resource& resource);
    // Sends what a held resource still has and ends its responses.
    void release(const QString& path);
    // The paths requested so far, as they arrived (percent-escapes kept).
    const QStringList& requests() const { return m_requests; }
    const std::vector<Request>& received() const { return m_received; }

private:
    struct Held {
        QPointer<QTcpSocket> socket;  // gone when the client hung up
        QByteArray body;
        qint64 offset;
        QString path;
    };
    void onConnection();
    bool readRequest(QTcpSocket* socket, QByteArray& buffer);
    const Resource* resourceFor(const QString& path, const QByteArray& body, Resource& taken);
    void respond(QTcpSocket* socket, const QString& path, const QByteArray& body);
    void answer(QTcpSocket* socket, const QString& path, const Resource& r);

    QTcpServer m_server;
    std::map<QString, Resource> m_resources;
    std::map<QString, std::deque<Resource>> m_queued;
    std::vector<std::tuple<QString, QByteArray, Resource>> m_byBody;
    std::vector<Held> m_held;
    QStringList m_requests;
    std::vector<Request> m_received;
};
