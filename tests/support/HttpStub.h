#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

/// A one-route HTTP server on 127.0.0.1 for tests: every request gets the same status and
/// body, after an optional delay, at once or slowly (`chunkBytes` every `chunkMs`). Runs on the
/// thread that made it, so the caller's event loop (or a blocking call's local loop) must spin
/// for it to answer.
class HttpStub final : public QTcpServer
{
public:
    int status = 200;
    QByteArray body;
    int delayMs = 0;
    int chunkBytes = 0;           ///< 0: the whole body at once
    int chunkMs = 0;
    QList<QByteArray> requests;   ///< each request's head (request line and headers)
    qint64 sent = 0;              ///< body bytes written so far, over all requests
    int cutOff = 0;               ///< answers the client hung up on before the body was complete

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
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Stub\r\nContent-Type: application/json\r\n"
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
