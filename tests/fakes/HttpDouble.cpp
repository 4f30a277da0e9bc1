/*
 * Answers HTTP requests on a loopback port from scripted responses and keeps a record of each
 * request. Incoming bytes gather in a per-socket Connection until onReadyRead can cut a full
 * request from them; it then records the request, emits requestReceived and calls respond, which
 * picks the response that writeResponse sends through timers. The hash of connections also tells
 * which sockets are still open: an entry goes when its socket disconnects, and the parsing loop
 * checks for it after each step that may run other code.
 */
#include "fakes/HttpDouble.h"

#include "platform/Text1252.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace vexa::fakes {

namespace {

// An origin-form target has no scheme or host, so a placeholder host is put in front to let QUrl
// split path and query; path() and query() never show it.
QUrl targetUrl(const QByteArray& target) {
    if (target.startsWith('/'))
        return QUrl(QStringLiteral("http://origin") + QString::fromLatin1(target));
    return QUrl(QString::fromLatin1(target));
}

} // namespace

QByteArray netFixture(const QString& name) {
    QFile file(QStringLiteral(VEXA_TEST_DATA "/net/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

HttpResponse HttpResponse::fixture(const QString& name) {
    return ok(netFixture(name));
}

// Bytes received but not yet consumed as a request, and the connection's number, counted from 1.
struct HttpDouble::Connection {
    QByteArray buffer;
    int number = 0;
};

HttpResponse HttpResponse::ok(const QByteArray& body, const QByteArray& contentType) {
    HttpResponse response;
    response.body = body;
    // An empty contentType leaves the header out, which is how empty() sends none.
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    return response;
}

HttpResponse HttpResponse::withStatus(int status, const QByteArray& reason, const QByteArray& body) {
    HttpResponse response;
    response.status = status;
    response.reason = reason;
    response.body = body;
    return response;
}

HttpResponse HttpResponse::empty() {
    return ok({}, {});
}

HttpResponse HttpResponse::junkAround(const QByteArray& xml) {
    return ok("<html><body>Respuesta del servicio:\r\n" + xml + "\r\n<p>fin</p></body></html>\r\n",
              "text/html");
}

HttpResponse HttpResponse::oversize(qint64 size) {
    const QByteArray head = "<?xml version=\"1.0\"?><respuesta>";
    const QByteArray tail = "</respuesta>";
    QByteArray body;
    // The two tags take 44 bytes, so a size of 100 gets 56 filler bytes between them. A smaller
    // size has no room for the tags and is filler only.
    if (size >= head.size() + tail.size())
        body = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
    else
        body = QByteArray(size, 'x');
    return ok(body);
}

HttpResponse HttpResponse::silent() {
    HttpResponse response;
    response.noAnswer = true;
    return response;
}

HttpResponse HttpResponse::cutShort(const QByteArray& body, qint64 keep) {
    HttpResponse response = ok(body);
    response.cutAfter = keep;
    return response;
}

HttpResponse HttpResponse::split(const QList<QByteArray>& chunks, int pauseMs) {
    HttpResponse response = ok({});
    response.chunks = chunks;
    response.pauseMs = pauseMs;
    return response;
}

QByteArray HttpRequestRecord::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool HttpRequestRecord::hasHeader(const QByteArray& name) const {
    for (const auto& header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool HttpRequestRecord::absoluteForm() const {
    return !target.startsWith('/');
}
QString HttpRequestRecord::path() const {
    return targetUrl(target).path();
}

QString HttpRequestRecord::host() const {
    if (absoluteForm())
        return targetUrl(target).host();
    const QByteArray value = header("Host");
    // Cuts the port at the last colon: "vexa.test:8080" gives "vexa.test". A value ending in ']'
    // is an IPv6 literal without a port, whose colons belong to the address.
    const qsizetype colon = value.lastIndexOf(':');
    return QString::fromLatin1(colon > 0 && !value.endsWith(']') ? value.left(colon) : value);
}

QUrlQuery HttpRequestRecord::query() const {
    return QUrlQuery(targetUrl(target));
}

HttpDouble::HttpDouble(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
    default_ = HttpResponse::withStatus(404, "Not Found", "no existe");
    connect(server_, &QTcpServer::newConnection, this, &HttpDouble::onNewConnection);
}

HttpDouble::~HttpDouble() {
    for (auto it = connectionsBySocket_.begin(); it != connectionsBySocket_.end(); ++it) {
        // The disconnected handler must not run after this, or it would delete the same Connection
        // again. The sockets themselves are children of server_.
        it.key()->disconnect(this);
        delete it.value();
    }
}

quint16 HttpDouble::listen(const QHostAddress& host, quint16 port) {
    if (!server_->listen(host, port))
        return 0;
    port_ = server_->serverPort();
    return port_;
}

QString HttpDouble::url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_) + pathAndQuery;
}

void HttpDouble::route(const QString& path, const HttpResponse& response) {
    routes_.insert(path, response);
}
void HttpDouble::setDefaultResponse(const HttpResponse& response) {
    default_ = response;
}

void HttpDouble::requireProxyAuth(const QString& user, const QString& password) {
    proxyUser_ = user;
    proxyPassword_ = password;
}

void HttpDouble::clearRecords() {
    requests_.clear();
    credentials_.clear();
    connections_ = 0;
}

void HttpDouble::onNewConnection() {
    // One newConnection signal can stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        auto* connection = new Connection;
        connection->number = ++connections_;
        connectionsBySocket_.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Taking the entry out makes later lookups of this socket return null, which
            // onReadyRead relies on. The socket is deleted later because it is still emitting this
            // signal.
            delete connectionsBySocket_.take(socket);
            socket->deleteLater();
        });
    }
}

void HttpDouble::onReadyRead(QTcpSocket* socket) {
    Connection* connection = connectionsBySocket_.value(socket);
    if (!connection)
        return;
    // TCP keeps no message borders: a request may arrive over several signals, and one signal may
    // bring several requests. Hence the buffer and the loop.
    connection->buffer += socket->readAll();
    for (;;) {
        // Looked up afresh each round, because answering the previous request may have closed the
        // socket and freed its Connection.
        connection = connectionsBySocket_.value(socket);
        if (!connection)
            return;
        const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes below.
        const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
        HttpRequestRecord request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.version = requestLine.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // Without a Content-Length the header is empty and converts to 0, so the request is taken
        // to have no body.
        const qsizetype bodyLength = request.header("Content-Length").toLongLong();
        // Nothing has been consumed yet, so the head is simply parsed again when more bytes come.
        // With headEnd 60 and a length of 10, 74 bytes are needed.
        if (connection->buffer.size() < headEnd + 4 + bodyLength)
            return;
        request.body = connection->buffer.mid(headEnd + 4, bodyLength);
        // What remains is the start of the next request on the same connection.
        connection->buffer.remove(0, headEnd + 4 + bodyLength);
        request.port = port_;
        request.connection = connection->number;

        const QByteArray authorization = request.header("Proxy-Authorization");
        if (authorization.startsWith("Basic ")) {
            // Recorded whether or not credentials are demanded or right. The first colon
            // separates, so "ana:a:b" gives user "ana" and password "a:b"; without a colon the
            // whole text is the user.
            const QString decoded = text1252::decode(QByteArray::fromBase64(authorization.mid(6).trimmed()));
            const qsizetype colon = decoded.indexOf(u':');
            credentials_.append({decoded.left(colon), colon < 0 ? QString() : decoded.mid(colon + 1)});
        }
        requests_.append(request);
        // Emitted after recording but before the response is chosen, so a directly connected slot
        // can still change the route for this very request. LotteryDouble depends on this order.
        emit requestReceived(request);
        // A slot may have closed the connection, and then the socket must not be used.
        if (!connectionsBySocket_.contains(socket))
            return;
        respond(socket, request);
    }
}

void HttpDouble::respond(QTcpSocket* socket, const HttpRequestRecord& request) {
    if (!proxyUser_.isEmpty()) {
        // The whole header value is compared byte for byte with this one, so the credentials must
        // be encoded in Windows-1252.
        const QByteArray expected =
            "Basic " + text1252::encode(proxyUser_ + u':' + proxyPassword_).toBase64();
        if (request.header("Proxy-Authorization") != expected) {
            HttpResponse challenge = HttpResponse::withStatus(407, "Proxy Authentication Required");
            challenge.headers.append(
                qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"vexa-proxy\"")));
            writeResponse(socket, challenge);
            return;
        }
    }
    // The path is matched without its query, so requests differing only in the query share a
    // route.
    writeResponse(socket, routes_.value(request.path(), default_));
}

void HttpDouble::writeResponse(QTcpSocket* socket, const HttpResponse& response) {
    if (response.noAnswer)
        return;
    if (response.closeEarly) {
        // With the socket as context, the timer is dropped if the socket is deleted first. The
        // same holds for the timers below.
        QTimer::singleShot(response.delayMs, socket, [socket] { socket->disconnectFromHost(); });
        return;
    }
    // There is at least one piece, even for an empty body, so the head has a write to travel in.
    const QList<QByteArray> pieces =
        response.chunks.isEmpty() ? QList<QByteArray>{response.body} : response.chunks;
    // Counts all pieces, even when cutAfter will hold some back: the client must see fewer bytes
    // than were announced.
    qint64 total = 0;
    for (const QByteArray& piece : pieces)
        total += piece.size();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + response.reason + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    if (response.chunkedEncoding)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!hasLength)
        head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    head += "\r\n";

    QList<QByteArray> writes;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QByteArray piece = pieces.at(i);
        // Chunk sizes are written in hexadecimal: 26 bytes go out as "1a". An empty piece gets no
        // frame, since a chunk of size zero would end the body early.
        if (response.chunkedEncoding && !piece.isEmpty())
            piece = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        if (i == 0)
            piece.prepend(head);
        if (response.chunkedEncoding && i + 1 == pieces.size())
            piece += "0\r\n\r\n";
        writes.append(piece);
    }
    // Works on the joined bytes, so chunks and pauses play no part here. With cutAfter 0 the head
    // goes out alone.
    if (response.cutAfter >= 0) {
        // The head and the first bytes of the body, then the connection breaks off.
        const QByteArray bytes = writes.join().left(head.size() + response.cutAfter);
        QTimer::singleShot(response.delayMs, socket, [socket, bytes] {
            socket->write(bytes);
            socket->flush();
            socket->disconnectFromHost();
        });
        return;
    }
    for (qsizetype i = 0; i < writes.size(); ++i) {
        const QByteArray bytes = writes.at(i);
        // Times count from now, not from the previous write: delayMs 100 and pauseMs 50 send the
        // pieces at 100, 150 and 200 ms. The flush hands each piece to the system at once, so that
        // Qt's buffer doesn't merge it with the next.
        QTimer::singleShot(response.delayMs + int(i) * response.pauseMs, socket, [socket, bytes] {
            socket->write(bytes);
            socket->flush();
        });
    }
}

} // namespace vexa::fakes
