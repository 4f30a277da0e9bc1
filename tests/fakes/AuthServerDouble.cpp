/*
 * Plays the server side of an XML over TCP exchange, answering requests with replies the test
 * scripted beforehand. Bytes gather per connection until a whole request is there; it is then
 * recorded, announced by a signal and answered according to its operation. Replies are looked up
 * when the request arrives, so they must be set before then, at the latest in a slot of that
 * signal. Everything runs on socket signals and timers, so the thread that owns the double needs a
 * running event loop. The map from socket to connection tells whether a socket is still alive and
 * owns the connection records.
 */
#include "fakes/AuthServerDouble.h"

#include "platform/Scrambler.h"
#include "platform/Text1252.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vexa::fakes {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
// Ends a tag name at a blank, '/' or '>', so "<raiz>", "<raiz/>" and "<raiz a=...>" all give
// "raiz".
bool isNameChar(char c) {
    return c != '>' && c != '/' && !isBlank(c);
}

// Length of the first whole request in `buffer` (through its root's closing tag), or -1 while incomplete.
// The root may be preceded by blanks, a declaration and comments, and may itself be indented.
qsizetype requestLength(const QByteArray& buffer, QString* root) {
    qsizetype i = 0;
    // Nothing is consumed here: while the request is incomplete, the next call scans again from
    // the start of the buffer. The length returned counts from there too, so declaration and
    // comments stay part of the request.
    for (;;) {
        while (i < buffer.size() && isBlank(buffer.at(i)))
            ++i;
        if (buffer.mid(i, 2) == "<?") {
            const qsizetype end = buffer.indexOf("?>", i);
            if (end < 0)
                return -1;
            i = end + 2;
        } else if (buffer.mid(i, 4) == "<!--") {
            const qsizetype end = buffer.indexOf("-->", i);
            if (end < 0)
                return -1;
            i = end + 3;
        } else {
            break;
        }
    }
    const qsizetype open = buffer.indexOf('<', i); // junk before the root is part of the request
    if (open < 0 || open + 1 >= buffer.size())
        return -1;
    qsizetype nameEnd = open + 1;
    while (nameEnd < buffer.size() && isNameChar(buffer.at(nameEnd)))
        ++nameEnd;
    // The name may have been cut by the network: "<rai" can still become "<raiz>", so wait for the
    // character that ends it.
    if (nameEnd >= buffer.size())
        return -1;
    const QByteArray name = buffer.mid(open + 1, nameEnd - open - 1);
    *root = QString::fromLatin1(name);
    const qsizetype tagEnd = buffer.indexOf('>', nameEnd);
    if (tagEnd < 0)
        return -1;
    if (buffer.at(tagEnd - 1) == '/')
        return tagEnd + 1; // <root/>
    // Left without its '>' because blanks may stand before it. With "<a></a>", the closing text is
    // found at 3, j stops at 6 on '>', and the length is 7.
    const QByteArray closing = "</" + name;
    qsizetype from = tagEnd + 1;
    for (;;) {
        const qsizetype at = buffer.indexOf(closing, from);
        if (at < 0)
            return -1;
        qsizetype j = at + closing.size();
        while (j < buffer.size() && isBlank(buffer.at(j)))
            ++j;
        if (j >= buffer.size())
            return -1;
        if (buffer.at(j) == '>')
            return j + 1;
        from = at + 1; // "</raizx": not ours
    }
}

// The first operacion element gives the name, with outer blanks trimmed. Without one the root's
// name serves; an empty element does match and gives an empty operation, not the root.
QString operationOf(const QByteArray& raw, const QString& root) {
    static const QRegularExpression operacion(QStringLiteral(R"(<operacion>\s*([^<]*?)\s*</operacion>)"));
    const QRegularExpressionMatch match = operacion.match(text1252::decode(raw));
    return match.hasMatch() ? match.captured(1) : root;
}

} // namespace

// What is kept per accepted socket: the bytes not yet cut into requests, and the number, host and
// listening port copied into each request it sends.
struct AuthServerDouble::Connection {
    QByteArray buffer;
    int number = 0;
    QHostAddress host;
    quint16 port = 0;
};

ScriptedReply ScriptedReply::whole(const QByteArray& bytes, int delayMs) {
    ScriptedReply reply;
    reply.chunks = {bytes};
    reply.delayMs = delayMs;
    return reply;
}

ScriptedReply ScriptedReply::split(const QList<QByteArray>& chunks, int pauseMs) {
    ScriptedReply reply;
    reply.mode = Mode::Chunks;
    reply.chunks = chunks;
    reply.pauseMs = pauseMs;
    return reply;
}

// The size is rounded up, so there can be fewer chunks than asked: 10 bytes in 4 parts give 3, 3,
// 3 and 1, but 5 bytes in 4 parts give 2, 2 and 1. Empty input gives no chunks, and answer() then
// writes nothing.
ScriptedReply ScriptedReply::split(const QByteArray& bytes, int parts, int pauseMs) {
    QList<QByteArray> chunks;
    // Keeps the division below from dividing by zero.
    parts = qMax(1, parts);
    const qsizetype size = (bytes.size() + parts - 1) / parts;
    for (qsizetype at = 0; at < bytes.size(); at += size)
        chunks.append(bytes.mid(at, size));
    return split(chunks, pauseMs);
}

// The connection stays open without a byte sent, which lets a test reach the client's own timeout.
ScriptedReply ScriptedReply::silent() {
    ScriptedReply reply;
    reply.mode = Mode::Silent;
    return reply;
}

ScriptedReply ScriptedReply::closedEarly(int delayMs) {
    ScriptedReply reply;
    reply.mode = Mode::CloseEarly;
    reply.delayMs = delayMs;
    return reply;
}

ScriptedReply ScriptedReply::malformed() {
    ScriptedReply reply;
    reply.mode = Mode::Malformed;
    return reply;
}

ScriptedReply ScriptedReply::socketAbajo() {
    ScriptedReply reply;
    reply.mode = Mode::SocketAbajo;
    return reply;
}

AuthServerDouble::AuthServerDouble(QObject* parent)
    : QObject(parent), default_(ScriptedReply::silent()), scrambleKey_(TestScrambleKey) {}

// The sockets belong to the servers, which are destroyed after this body and the members.
// Disconnecting first keeps their disconnected signal from running the handler on a map that is
// gone or deleting a record twice.
AuthServerDouble::~AuthServerDouble() {
    for (auto it = connectionsBySocket_.begin(); it != connectionsBySocket_.end(); ++it) {
        it.key()->disconnect(this);
        delete it.value();
    }
}

// Port 0 lets the system choose; the real port is returned, and 0 means that listening failed. The
// lambda holds its own copy of the listener because the list may change later.
quint16 AuthServerDouble::listen(const QHostAddress& host, quint16 port) {
    auto* server = new QTcpServer(this);
    if (!server->listen(host, port)) {
        delete server;
        return 0;
    }
    const Listener listener{server, host, server->serverPort()};
    listeners_.append(listener);
    connect(server, &QTcpServer::newConnection, this, [this, listener] { onNewConnection(listener); });
    return listener.port;
}

// Stops at the first port that fails, so the result can be shorter than count.
QList<quint16> AuthServerDouble::listenMany(int count, const QHostAddress& host) {
    QList<quint16> result;
    for (int i = 0; i < count; ++i) {
        const quint16 port = listen(host);
        if (port == 0)
            break;
        result.append(port);
    }
    return result;
}

// Port 0 stops every listener on that host. Going backwards keeps removeAt from shifting entries
// not yet visited. Accepted sockets are children of their server and go with it when the deferred
// deletion runs.
void AuthServerDouble::stopListening(const QHostAddress& host, quint16 port) {
    for (qsizetype i = listeners_.size() - 1; i >= 0; --i) {
        const Listener& listener = listeners_.at(i);
        if (listener.host == host && (port == 0 || listener.port == port)) {
            listener.server->close();
            listener.server->deleteLater();
            listeners_.removeAt(i);
        }
    }
}

QList<quint16> AuthServerDouble::ports(const QHostAddress& host) const {
    QList<quint16> result;
    for (const Listener& listener : listeners_)
        if (listener.host == host)
            result.append(listener.port);
    return result;
}

// Takes a free port and releases it, so a connection to it is refused as long as nothing else
// binds it in between.
quint16 AuthServerDouble::refusedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void AuthServerDouble::setReply(const QString& operation, const ScriptedReply& reply) {
    standing_.insert(operation, reply);
}

void AuthServerDouble::queueReply(const QString& operation, const ScriptedReply& reply) {
    queued_[operation].append(reply);
}

void AuthServerDouble::setDefaultReply(const ScriptedReply& reply) {
    default_ = reply;
}

void AuthServerDouble::clearReplies() {
    standing_.clear();
    queued_.clear();
    default_ = ScriptedReply::silent();
}

// Numbering starts again at 1, while connections still open keep the number they had.
void AuthServerDouble::clearRecords() {
    requests_.clear();
    connections_ = 0;
}

// Works on a copy of the keys: abort() emits disconnected at once, and its handler removes the
// socket from the map.
void AuthServerDouble::dropConnections() {
    const QList<QTcpSocket*> sockets = connectionsBySocket_.keys();
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

QString AuthServerDouble::scramble(const QString& text) const {
    return Scrambler(scrambleKey_).apply(text);
}

QByteArray AuthServerDouble::replyXml(const QList<QPair<QString, QString>>& elements, const QString& root) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<%1>\r\n").arg(root);
    for (const auto& [name, value] : elements)
        text += QStringLiteral("  <%1>%2</%1>\r\n").arg(name, value.toHtmlEscaped());
    text += QStringLiteral("</%1>").arg(root);
    return text1252::encode(text);
}

QByteArray AuthServerDouble::replyXmlWithAttributes(const QList<ReplyElement>& elements, const QString& root) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<%1>\r\n").arg(root);
    for (const ReplyElement& e : elements) {
        QString attributes;
        // Escaping covers double quotes too, so a value cannot end its attribute early.
        for (const auto& [name, value] : e.attributes)
            attributes += QStringLiteral(" %1=\"%2\"").arg(name, value.toHtmlEscaped());
        text += QStringLiteral("  <%1%2>%3</%1>\r\n").arg(e.name, attributes, e.value.toHtmlEscaped());
    }
    text += QStringLiteral("</%1>").arg(root);
    return text1252::encode(text);
}

void AuthServerDouble::onNewConnection(const Listener& listener) {
    while (QTcpSocket* socket = listener.server->nextPendingConnection()) {
        auto* connection = new Connection;
        connection->number = ++connections_;
        connection->host = listener.host;
        connection->port = listener.port;
        connectionsBySocket_.insert(socket, connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // take() removes the entry as the record is deleted, which is how the other methods
            // learn that the socket is gone. The socket itself is deleted later because this runs
            // inside its own signal.
            delete connectionsBySocket_.take(socket);
            socket->deleteLater();
        });
        emit connectionAccepted(connection->number, connection->port);
    }
}

void AuthServerDouble::onReadyRead(QTcpSocket* socket) {
    Connection* connection = connectionsBySocket_.value(socket);
    if (!connection)
        return;
    connection->buffer += socket->readAll();
    // One read may bring several requests, or part of one: whole ones are answered in turn, and
    // the rest waits in the buffer for the next read.
    for (;;) {
        connection = connectionsBySocket_.value(socket); // a slot may have dropped the connection
        if (!connection)
            return;
        QString root;
        const qsizetype length = requestLength(connection->buffer, &root);
        if (length < 0)
            return;
        ReceivedRequest request;
        request.raw = connection->buffer.left(length);
        connection->buffer.remove(0, length);
        request.root = root;
        request.operation = operationOf(request.raw, root);
        request.host = connection->host;
        request.port = connection->port;
        request.connection = connection->number;
        requests_.append(request);
        // Emitted before the reply is chosen, so a directly connected slot can still script the
        // answer to this very request, or drop the connection.
        emit requestReceived(request);
        if (!connectionsBySocket_.contains(socket))
            return;
        answer(socket, request);
    }
}

// Queued replies are used up first, in order, then the standing one, then the default. With A and
// B queued and S standing, four requests get A, B, S, S.
ScriptedReply AuthServerDouble::replyFor(const QString& operation) {
    auto queued = queued_.find(operation);
    if (queued != queued_.end() && !queued->isEmpty())
        return queued->takeFirst();
    return standing_.value(operation, default_);
}

void AuthServerDouble::answer(QTcpSocket* socket, const ReceivedRequest& request) {
    const ScriptedReply reply = replyFor(request.operation);
    QList<QByteArray> pieces;
    switch (reply.mode) {
    case ScriptedReply::Mode::Silent:
        return;
    case ScriptedReply::Mode::CloseEarly:
        // The socket is the timer's context, so the call is dropped if the socket is destroyed
        // before the delay ends.
        QTimer::singleShot(reply.delayMs, socket, [socket] { socket->disconnectFromHost(); });
        return;
    case ScriptedReply::Mode::Whole:
        pieces = {reply.chunks.join()};
        break;
    case ScriptedReply::Mode::Chunks:
        pieces = reply.chunks;
        break;
    // Cut inside mensaje, so neither that element nor the root is ever closed.
    case ScriptedReply::Mode::Malformed:
        pieces = {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<raiz>\r\n  <operacion>" +
                  text1252::encode(request.operation) + "</operacion>\r\n  <mensaje>respuesta incomple"};
        break;
    case ScriptedReply::Mode::SocketAbajo:
        pieces = {replyXml({{"operacion", "socket_abajo"}})};
        break;
    }
    const int pause = reply.mode == ScriptedReply::Mode::Chunks ? reply.pauseMs : 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i);
        const bool last = i + 1 == pieces.size();
        const bool close = last && reply.closeAfter;
        // All pieces are scheduled now, each at its own offset: with delayMs 100 and pauseMs 50,
        // three chunks leave at 100, 150 and 200 ms. The flush hands each piece to the system
        // without waiting for the next, and only the last one may close the connection.
        QTimer::singleShot(reply.delayMs + int(i) * pause, socket, [socket, piece, close] {
            socket->write(piece);
            socket->flush();
            if (close)
                socket->disconnectFromHost();
        });
    }
}

} // namespace vexa::fakes
