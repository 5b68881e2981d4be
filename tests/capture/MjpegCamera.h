/*
 * A fake MJPEG-over-HTTP camera for tests, served on a loopback port from its own thread. Each
 * connection must send the request carrying Basic credentials for officer:s3cret. Until it does,
 * it gets 401 replies on the same connection. After that, the same small blue JPEG is streamed as
 * multipart frames until the client leaves or the object is destroyed.
 */
#pragma once

#include "JpegPicture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <future>
#include <thread>

// A network camera sending MJPEG over HTTP from its own thread, as the window waits for the first
// frame on the test's. It asks for the user name and password first.
class TMjpegCamera {
public:
    // Blocks until the serving thread has bound its port, so Url() is valid once construction
    // ends. FThread is declared last so the promise and flags exist before Serve runs.
    TMjpegCamera() : FThread([this] { Serve(); }) { FPort = FPortPromise.get_future().get(); }
    // The serving loops check FStop between waits of at most about one second, so join returns
    // soon after.
    ~TMjpegCamera() {
        FStop = true;
        FThread.join();
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/video").arg(FPort); }
    bool Authorized() const { return FAuthorized; }

private:
    void Serve() {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        FPortPromise.set_value(server.serverPort());
        const QByteArray jpeg = JpegPicture({160, 120}, Qt::blue);
        const QByteArray credentials = "Basic " + QByteArray("officer:s3cret").toBase64();
        while (!FStop) {
            if (!server.waitForNewConnection(50))
                continue;
            QTcpSocket* socket = server.nextPendingConnection();
            // The request with the credentials may come over the same connection.
            bool authorized = false;
            while (!FStop && !authorized) {
                QByteArray request;
                // Gathers bytes until the blank line ending the headers, or until a second passes
                // with nothing new. An empty request ends the attempts on this connection.
                while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(1000))
                    request += socket->readAll();
                if (request.isEmpty())
                    break;
                // Only the exact header line counts; other credentials get another 401.
                authorized = request.contains("Authorization: " + credentials);
                if (!authorized) {
                    socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
                                  "realm=\"camera\"\r\nContent-Length: 0\r\n\r\n");
                    socket->waitForBytesWritten(1000);
                }
            }
            if (!authorized)
                continue;
            FAuthorized = true;
            socket->write("HTTP/1.1 200 OK\r\n"
                          "Content-Type: multipart/x-mixed-replace; boundary=frame\r\n\r\n");
            // One frame roughly every 40 ms, until the client disconnects or the camera stops.
            while (!FStop && socket->state() == QAbstractSocket::ConnectedState) {
                socket->write("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                              QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n");
                socket->waitForBytesWritten(1000);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        }
    }

    std::promise<quint16> FPortPromise;
    quint16 FPort = 0;
    std::atomic<bool> FStop = false;
    std::atomic<bool> FAuthorized = false;
    std::thread FThread;
};
