#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

/// A one-route HTTP server on 127.0.0.1 (or another local address: all of 127.0.0.0/8 is this
/// machine, as another host) for tests: every request gets the same status, body and optional
/// "Location" (a redirect), after an optional delay, at once or slowly (`chunkBytes` every
/// `chunkMs`). Runs on the thread that made it, so the caller's event loop (or a blocking call's
/// local loop) must spin for it to answer.
class HttpStub final : public QTcpServer
{
public:
    int status = 200;
    QByteArray body;
    QByteArray location;          ///< sent as the "Location" header when not empty
    int delayMs = 0;
    int chunkBytes = 0;           ///< 0: the whole body at once
    int chunkMs = 0;
    QList<QByteArray> requests;   ///< each request's head (request line and headers)
    qint64 sent = 0;              ///< body bytes written so far, over all requests
    int cutOff = 0;               ///< answers the client hung up on before the body was complete
    int connections = 0;          ///< connections accepted, whether or not a request came

    explicit HttpStub(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
    {
        listen(address);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("http://%1:%2").arg(serverAddress().toString()).arg(serverPort()); }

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
            const QByteArray redirect = location.isEmpty() ? QByteArray() : QByteArray("Location: " + location + "\r\n");
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Stub\r\nContent-Type: application/json\r\n" + redirect
                          + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
            if (chunkBytes <= 0) {
                socket->write(body);
                sent += body.size();
                socket->disconnectFromHost();
                return;
            }
            auto *tick = new QTimer(socket);
            const auto offset = std::make_shared<qint64>(0);
            connect(socket, &QTcpSocket::disconnected, this, [this, offset] {
                if (*offset < body.size())
                    ++cutOff;
            });
            connect(tick, &QTimer::timeout, socket, [this, socket, tick, offset] {
                const QByteArray piece = body.mid(*offset, chunkBytes);
                socket->write(piece);
                *offset += piece.size();
                sent += piece.size();
                if (*offset >= body.size()) {
                    tick->stop();
                    socket->disconnectFromHost();
                }
            });
            tick->start(chunkMs);
        });
    }

    QHash<QTcpSocket *, QByteArray> m_partial;
};
