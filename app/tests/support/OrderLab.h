#pragma once
#include "FOLBasket.h"
#include "FOLPendingOrders.h"
#include "support/LocalHttpServer.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The demo lab as the order tests play it, and what they read back from an order: the
// requests its service received, the folders its FTP server holds, the pending orders.
// The order fixtures derive from it, so their tests call these by name.
struct OrderLab {
    // The lab configuration's records: its service at address and, when given, the port of
    // its FTP server.
    static std::map<int, std::string> labRecords(const std::string& address, int ftpPort = 0)
    {
        std::map<int, std::string> records{{0, "Demo Lab"}, {1, "7"}, {16, address}, {44, "12"}};
        if (ftpPort > 0)
            records[14] = std::to_string(ftpPort);
        return records;
    }
    // A copy of the album (its file and the folder beside it) named "Second", as a basket line
    // of a linen photo book at its catalogue price of 40.00.
    static void secondAlbumInBasket(const QString& albumFile, FOLBasketLine& line)
    {
        const QFileInfo album(albumFile);
        const QString folder = album.absolutePath() + "/" + album.completeBaseName();
        const QString second = album.absolutePath() + "/Second";
        ASSERT_TRUE(QDir().mkpath(second));
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(folder + "/" + f, second + "/" + f));
        ASSERT_TRUE(QFile::copy(albumFile, second + ".xlb"));
        line.entryName = QStringLiteral("Mac_01122026_090000");
        line.name = QStringLiteral("Second");
        line.path = second + ".xlb";
        line.category = QStringLiteral("Photo Books");
        line.product = QStringLiteral("Linen");
        line.productMode = QStringLiteral("1");
        line.productType = QStringLiteral("Linen 20 x 20");
        line.tax = QStringLiteral("19");
        line.quantity = QStringLiteral("1");
        line.basePrice = line.amount = QStringLiteral("40.00");
    }
    // The lab's replies to a sign-in as anna@example.com, in turn: no partner, her account,
    // and the album priced at 12.00.
    static std::vector<QByteArray> signInReplies()
    {
        return {"<r><s><c>0</c></s><content><partner>false</partner></content></r>",
                "<r><s><c>0</c></s><content><email>anna@example.com</email><fname>Anna</fname><lname>Berg</lname>"
                "<Billadd1>Main St 1</Billadd1><Billcity>Bern</Billcity><Billcountry>Switzerland</Billcountry>"
                "<Billcounty_iso_code>CH</Billcounty_iso_code></content></r>",
                "<r><s><c>0</c></s><content><orderproduct><product_id>1</product_id><updprice>12</updprice>"
                "</orderproduct></content></r>"};
    }
    // The FTP access of the order; without a port the lab configuration's stands.
    static QByteArray uploadControl(int port)
    {
        return QString("<r><s><c>0</c></s><content><upload_type>F</upload_type><upload>"
                       "<ftpurl>ftp://127.0.0.1%1</ftpurl><username>lab</username><password>s3cret</password>"
                       "</upload></content></r>")
            .arg(port > 0 ? QString(":%1").arg(port) : QString())
            .toUtf8();
    }
    // A page of the lab's payment site, with a script when given.
    static LocalHttpServer::Resource page(const QByteArray& body, const QByteArray& script = {})
    {
        LocalHttpServer::Resource r;
        r.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Pay</title></head><body>" + body +
                 (script.isEmpty() ? QByteArray() : "<script>" + script + "</script>") + "</body></html>";
        r.contentType = "text/html; charset=utf-8";
        return r;
    }

    // The request bodies the service received, in order.
    static QStringList bodies(const LocalHttpServer& server)
    {
        QStringList out;
        for (const LocalHttpServer::Request& r : server.received())
            out << QString::fromUtf8(r.body);
        return out;
    }
    // The upload status of every order-finish request, in order.
    static QStringList finishStatuses(const LocalHttpServer& server)
    {
        QStringList out;
        static const QRegularExpression status("<upload_status>(.)</upload_status>");
        for (const QString& b : bodies(server))
            if (const auto m = status.match(b); m.hasMatch())
                out << m.captured(1);
        return out;
    }
    // Whether the pending orders of that file list the order.
    static bool pendingHolds(const std::filesystem::path& pendingFile, const QString& id)
    {
        for (const FOLPendingOrder& o : FOLPendingOrders(pendingFile).readPendingOrder())
            if (o.id == id)
                return true;
        return false;
    }

    // Every file of a folder (relative path -> bytes), ".DS_Store" left out.
    static std::map<QString, QByteArray> contents(const QString& folder)
    {
        std::map<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (it.fileName() == ".DS_Store")
                continue;
            QFile f(file);
            out[QDir(folder).relativeFilePath(file)] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }
        return out;
    }
    static qint64 bytesIn(const QString& folder)
    {
        qint64 total = 0;
        for (const auto& [name, bytes] : contents(folder))
            total += bytes.size();
        return total;
    }
    // The text of a file; empty when it cannot be read.
    static QString readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // A page file's stand-in: bytes that do not compress, the same for the same seed.
    static QByteArray pageBytes(int seed, int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 x = 2463534242u + quint32(seed);
        for (char& c : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        return bytes;
    }
};
