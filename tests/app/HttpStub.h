#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

/// A one-route HTTP server on 127.0.0.1 for tests: every request gets the same status and
/// body, after an optional delay. Runs on the thread that made it, so the caller's event loop
/// (or a blocking call's local loop) must spin for it to answer.
class HttpStub final : public QTcpServer
{
public:
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    QList<QByteArray> requests;   ///< each request's head (request line and headers)

    HttpStub()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void read(QTcpSocket *socket)
    {
        QByteArray &head = m_partial[socket];
        head += socket->readAll();
        if (!head.contains("\r\n\r\n"))
            return;
        requests.append(head);
        m_partial.remove(socket);
        QTimer::singleShot(delayMs, socket, [this, socket] {
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + " Stub\r\nContent-Type: application/json\r\n"
                + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QHash<QTcpSocket *, QByteArray> m_partial;
};
