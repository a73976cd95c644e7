/*
 * A loopback HTTP server for the browser tests: it listens on a port the system picks, buffers
 * each connection's bytes until the header ends, and parses the request line's path and a Basic
 * Authorization header. Each page request is recorded and passed to m_onRequest, then answered
 * with a fixed page chosen by path prefix, after which the connection is closed. Url and HostPort
 * read the port that was actually bound. Buffers are kept per socket and dropped when the socket
 * disconnects.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for tests with a real browser: records every request's path and
// Authorization header. "/secret" answers 401 with a Basic challenge until a request carries credentials.
#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct HttpRequest {
    std::string path;
    std::string authorization; // decoded "user:password" of a Basic header, else empty
    bool operator==(const HttpRequest&) const = default;
};

class CLocalHttpServer : public QObject {
public:
    CLocalHttpServer() {
        // Port 0 lets the system choose a free port.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { OnData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    m_buffers.erase(s);
                    s->deleteLater();
                });
            }
        });
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + path;
    }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(m_server.serverPort()); }
    // Pages (not the browser's own favicon requests).
    std::vector<HttpRequest> m_requests;
    std::function<void(const HttpRequest&)> m_onRequest;

private:
    void OnData(QTcpSocket* s) {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        // Only the header is parsed and any body is ignored; a header split across reads waits for
        // more data.
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        const QList<QByteArray> lines = head.split('\n');
        // Splits a request line such as "GET /path HTTP/1.1" on spaces; element 1 is the path.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        HttpRequest request{first.value(1).toStdString(), {}};
        for (const QByteArray& line : lines) {
            // Lowercasing makes the header name case-insensitive; mid(21) skips the 21 characters
            // of "authorization: basic ", and trimming removes the trailing "\r".
            if (line.toLower().startsWith("authorization: basic ")) {
                request.authorization = QByteArray::fromBase64(line.mid(21).trimmed()).toStdString();
            }
        }
        // Favicon requests get a 404 and are not recorded, so m_requests holds only pages.
        if (request.path == "/favicon.ico") {
            Send(s, "404 Not Found", "", "");
            return;
        }
        m_requests.push_back(request);
        if (m_onRequest) {
            m_onRequest(request);
        }
        // rfind with position 0 is a prefix test, so "/secret?x" also gets the challenge until a
        // request carries credentials.
        if (request.path.rfind("/secret", 0) == 0 && request.authorization.empty()) {
            Send(s, "401 Unauthorized", "WWW-Authenticate: Basic realm=\"cards\"\r\n",
                 "<html><head><title>Denied</title></head></html>");
        } else if (request.path.rfind("/secret", 0) == 0) {
            Send(s, "200 OK", "", "<html><head><title>Secret page</title></head><body>in</body></html>");
        } else if (request.path.rfind("/untitled", 0) == 0) {
            Send(s, "200 OK", "", "<html><body>no title</body></html>");
        } else {
            Send(s, "200 OK", "", "<html><head><title>Local page</title></head><body>hello</body></html>");
        }
    }
    static void Send(QTcpSocket* s, const char* status, const char* headers, const std::string& body) {
        // "Connection: close" together with disconnectFromHost makes each request use its own
        // connection, so a buffer never holds a second request.
        const std::string reply = std::string("HTTP/1.1 ") + status + "\r\n" + headers +
                                  "Content-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        s->write(reply.data(), static_cast<qint64>(reply.size()));
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_buffers;
};
