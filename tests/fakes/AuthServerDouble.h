#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace vexa::fakes {

// The scramble key the doubles and the tests share (the deployment's "ClaveMezcla" in test deployments).
inline constexpr const char* TestScrambleKey = "clave-de-prueba-vexa";

// How the double answers one request.
struct ScriptedReply {
    enum class Mode {
        Whole,      // the bytes in one write
        Chunks,     // the chunks one by one, pauseMs apart
        Silent,     // never answers (the connection stays open)
        CloseEarly, // closes the connection without answering
        Malformed,  // answers a text that never becomes well-formed XML
        SocketAbajo // answers the reply that says the PIN service is down (operacion "socket_abajo")
    };
    Mode mode = Mode::Whole;
    QList<QByteArray> chunks; // Whole: joined and written at once; Chunks: written one by one
    int delayMs = 0;          // wait before the first byte
    int pauseMs = 0;          // Chunks: wait between two chunks
    bool closeAfter = false;  // close the connection once the reply is written

    static ScriptedReply whole(const QByteArray& bytes, int delayMs = 0);
    static ScriptedReply split(const QList<QByteArray>& chunks, int pauseMs);
    // The bytes cut into `parts` pieces of about equal size, pauseMs apart.
    static ScriptedReply split(const QByteArray& bytes, int parts, int pauseMs);
    static ScriptedReply silent();
    static ScriptedReply closedEarly(int delayMs = 0);
    static ScriptedReply malformed();
    static ScriptedReply socketAbajo();
};

// One request as the double received it.
struct ReceivedRequest {
    QByteArray raw;     // exact bytes, from the connection's first byte (or the end of the previous
                        // request) through the root's closing tag
    QString operation;  // text of <operacion>, or the root's tag when there is none ("ReplyIP")
    QString root;       // the root element's tag name
    QHostAddress host;  // the address the double listened on
    quint16 port = 0;   // the port it came in on
    int connection = 0; // 1 for the double's first accepted connection, 2 for the next, ...
};

// The authorisation server on loopback: one or many listening ports (in tests always ephemeral: the test maps
// each pool to ports of its own), possibly on two loopback hosts (127.0.0.1 and 127.0.0.2) to stand for two
// servers. It reads each request up to its root's closing tag (the root may be indented and preceded by a
// declaration), records it, and answers by operation from the scripted replies.
// Order of choice for a request: the next queued reply of its operation, else the operation's standing reply,
// else the default reply (which is, unless set, a Silent one).
class AuthServerDouble : public QObject {
    Q_OBJECT
  public:
    explicit AuthServerDouble(QObject* parent = nullptr);
    ~AuthServerDouble() override;

    // Listens on host:port (port 0: an ephemeral one); returns the port, 0 when it cannot listen.
    quint16 listen(const QHostAddress& host = QHostAddress::LocalHost, quint16 port = 0);
    // Listens on `count` ephemeral ports of the host; returns them in order.
    QList<quint16> listenMany(int count, const QHostAddress& host = QHostAddress::LocalHost);
    // Stops listening on host:port (port 0: every port of that host); later opens there are refused.
    // Connections already accepted stay.
    void stopListening(const QHostAddress& host, quint16 port = 0);
    QList<quint16> ports(const QHostAddress& host = QHostAddress::LocalHost) const;
    // A port on 127.0.0.1 where nothing listens (it was just free), for refused opens.
    static quint16 refusedPort();

    void setReply(const QString& operation, const ScriptedReply& reply); // standing reply
    void queueReply(const QString& operation,
                    const ScriptedReply& reply); // used once, before the standing one
    void setDefaultReply(const ScriptedReply& reply);
    void clearReplies();

    const QList<ReceivedRequest>& requests() const { return requests_; }
    int connectionCount() const { return connections_; }
    void clearRecords();
    // Closes every accepted connection now.
    void dropConnections();

    // The scramble of PINs in replies, with the key given (TestScrambleKey unless changed).
    void setScrambleKey(const QByteArray& key) { scrambleKey_ = key; }
    QString scramble(const QString& text) const;

    // A reply text: <?xml version="1.0" encoding="windows-1252"?> then <raiz> with one element per pair, in
    // order, each on its own line, values escaped, the whole encoded in Windows-1252.
    static QByteArray replyXml(const QList<QPair<QString, QString>>& elements, const QString& root = "raiz");

    // One element of a reply with attributes (the stock reply's exchange rates: <via5 tasa="540.12">0</via5>).
    struct ReplyElement {
        QString name;
        QString value;
        QList<QPair<QString, QString>> attributes; // in order, values escaped
    };
    // The same reply text, its elements carrying attributes.
    static QByteArray replyXmlWithAttributes(const QList<ReplyElement>& elements, const QString& root = "raiz");

  signals:
    void connectionAccepted(int connection, quint16 port);
    void requestReceived(const vexa::fakes::ReceivedRequest& request);

  private:
    struct Listener {
        QTcpServer* server;
        QHostAddress host;
        quint16 port;
    };
    struct Connection;
    void onNewConnection(const Listener& listener);
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ReceivedRequest& request);
    ScriptedReply replyFor(const QString& operation);

    QList<Listener> listeners_;
    QHash<QTcpSocket*, Connection*> connectionsBySocket_;
    QHash<QString, ScriptedReply> standing_;
    QHash<QString, QList<ScriptedReply>> queued_;
    ScriptedReply default_;
    QList<ReceivedRequest> requests_;
    int connections_ = 0;
    QByteArray scrambleKey_;
};

} // namespace vexa::fakes

Q_DECLARE_METATYPE(vexa::fakes::ReceivedRequest)
