#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

class QTcpServer;
class QTcpSocket;

namespace vexa::fakes {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The bytes of a fixture file of tests/data/net (pages and replies written by hand); empty when missing.
QByteArray netFixture(const QString& name);

// One scripted answer of the HTTP double.
struct HttpResponse {
    int status = 200;
    QByteArray reason = "OK";
    HeaderList headers; // sent as given; Content-Length is added unless chunked or given here
    QByteArray body;
    int delayMs = 0;         // wait before the status line
    bool noAnswer = false;   // read the request and never answer (the connection stays open)
    bool closeEarly = false; // close the connection without answering
    // Body in pieces, pauseMs apart, after the headers (status, headers and Content-Length as usual);
    // when set, `body` is ignored.
    QList<QByteArray> chunks;
    int pauseMs = 0;
    bool chunkedEncoding = false; // send the body with Transfer-Encoding: chunked (no Content-Length)
    // When 0 or more: the status, the headers (Content-Length of the whole body) and only this many bytes of
    // the body, then the connection closes.
    qint64 cutAfter = -1;

    static HttpResponse ok(const QByteArray& body, const QByteArray& contentType = "text/xml");
    static HttpResponse withStatus(int status, const QByteArray& reason, const QByteArray& body = {});
    static HttpResponse empty();                           // 200 with an empty body
    static HttpResponse junkAround(const QByteArray& xml); // text before "<?xml" and after the closing tag
    static HttpResponse oversize(qint64 size); // 200 with a body of exactly `size` bytes of XML-like text
    static HttpResponse silent();              // no answer at all
    static HttpResponse split(const QList<QByteArray>& chunks, int pauseMs);
    static HttpResponse cutShort(const QByteArray& body, qint64 keep); // 200, broken off after `keep`
    static HttpResponse fixture(const QString& name); // 200 with the bytes of netFixture(name)
};

// One request as the double received it.
struct HttpRequestRecord {
    QByteArray method;  // "GET"
    QByteArray target;  // as sent: "/path?query" (origin form) or "http://vexa.test/path?query" (via a proxy)
    QByteArray version; // "HTTP/1.1"
    HeaderList headers; // in the order received, names as sent
    QByteArray body;
    quint16 port = 0;   // the port it came in on
    int connection = 0; // 1 for the first accepted connection, ...

    QByteArray header(const QByteArray& name) const; // first header of that name (case-insensitive), or empty
    bool hasHeader(const QByteArray& name) const;
    bool absoluteForm() const; // the target is a whole URL (the request went via a proxy)
    QString path() const;      // the target's path, decoded
    QString host() const;      // the URL's host for absolute form, else the Host header's
    QUrlQuery query() const;   // the target's query
};

// A small HTTP/1.1 server on loopback with one scripted answer per path. Requests to a path without a route
// get 404. Used directly (origin-form targets) or as the proxy of the client under test (absolute-form
// targets such as "GET http://vexa.test/x HTTP/1.1": routes are matched on the URL's path, whatever its
// host, and nothing is ever forwarded anywhere).
// As a proxy it can demand credentials: until a request carries "Proxy-Authorization: Basic ..." with the
// expected user and password, it answers 407 with "Proxy-Authenticate: Basic realm=...".
class HttpDouble : public QObject {
    Q_OBJECT
  public:
    explicit HttpDouble(QObject* parent = nullptr);
    ~HttpDouble() override;

    // Listens on host:port (0: ephemeral); returns the port, 0 on failure.
    quint16 listen(const QHostAddress& host = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" + path
    QString url(const QString& pathAndQuery) const;

    void route(const QString& path, const HttpResponse& response);
    void setDefaultResponse(const HttpResponse& response); // for paths without a route (404 unless set)

    // Demand proxy credentials (user, password); an empty user switches the demand off.
    void requireProxyAuth(const QString& user, const QString& password);

    const QList<HttpRequestRecord>& requests() const { return requests_; }
    // Every (user, password) pair seen in Proxy-Authorization headers, in order.
    const QList<QPair<QString, QString>>& proxyCredentials() const { return credentials_; }
    int connectionCount() const { return connections_; }
    void clearRecords();

  signals:
    void requestReceived(const vexa::fakes::HttpRequestRecord& request);

  private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const HttpRequestRecord& request);
    void writeResponse(QTcpSocket* socket, const HttpResponse& response);

    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
    QHash<QString, HttpResponse> routes_;
    HttpResponse default_;
    QString proxyUser_;
    QString proxyPassword_;
    QList<HttpRequestRecord> requests_;
    QList<QPair<QString, QString>> credentials_;
    QHash<QTcpSocket*, Connection*> connectionsBySocket_;
    int connections_ = 0;
};

} // namespace vexa::fakes

Q_DECLARE_METATYPE(vexa::fakes::HttpRequestRecord)
Q_DECLARE_METATYPE(vexa::fakes::HttpResponse)
