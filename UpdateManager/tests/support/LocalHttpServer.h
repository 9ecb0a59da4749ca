#pragma once
#include <QByteArray>
#include <QStringList>
#include <QTcpServer>

#include <map>
#include <memory>
#include <string>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: GET only, one request per
// connection, resources kept in memory. A resource may hold back part of its body until
// released, announce no length, or answer with another status.
class LocalHttpServer {
public:
    struct Resource {
        QByteArray body;
        int status = 200;
        bool announceLength = true;
        qint64 holdAfter = -1;   // send this many bytes, then wait for release()
        qint64 claimLength = -1; // announce this length instead of the body's
    };

    LocalHttpServer();
    ~LocalHttpServer();

    bool listen();
    // "http://127.0.0.1:<port>"
    QString base() const;
    void put(const QString& path, const Resource& resource);
    void put(const QString& path, const QByteArray& body) { put(path, Resource{body}); }
    // Sends what a held resource still has and ends its responses.
    void release(const QString& path);
    // The paths requested so far, as they arrived (percent-escapes kept).
    const QStringList& requests() const { return m_requests; }

private:
    struct Held {
        QTcpSocket* socket;
        QString path;
        qint64 offset;
    };
    void onConnection();
    void respond(QTcpSocket* socket, const QString& path);

    QTcpServer m_server;
    std::map<QString, Resource> m_resources;
    std::vector<Held> m_held;
    QStringList m_requests;
};
