#pragma once
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

// The lab's FTP server for the upload tests: pyftpdlib serving a folder of the test's own
// (support/ftp_server.py). It reports the commands it received and the bytes each upload
// brought.
class FtpServer {
public:
    explicit FtpServer(const QString& root, qint64 cutAfter = -1)
    {
        QStringList args{QStringLiteral(FOL_FTP_SERVER_SCRIPT), root, "lab", "s3cret"};
        if (cutAfter >= 0)
            args << "--cut-after" << QString::number(cutAfter);
        m_process.start("/usr/bin/python3", args);
        QDeadlineTimer deadline(10000);
        while (m_port == 0 && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            readOutput();
        }
    }
    ~FtpServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    QStringList commands()
    {
        readOutput();
        return m_commands;
    }
    // The bytes that arrived through each data connection of an upload, in order.
    QList<qint64> received()
    {
        readOutput();
        return m_received;
    }

private:
    void readOutput()
    {
        m_buffer += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
            m_buffer.remove(0, end + 1);
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
            else if (line.startsWith("CMD "))
                m_commands << line.mid(4);
            else if (line.startsWith("RECV "))
                m_received << line.mid(5).toLongLong();
        }
    }
    QProcess m_process;
    QByteArray m_buffer;
    int m_port = 0;
    QStringList m_commands;
    QList<qint64> m_received;
};
