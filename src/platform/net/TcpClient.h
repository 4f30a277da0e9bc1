#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace vexa::net {

// Options set before each open (the connection settings of each caller).
struct TcpOptions {
    // Inactivity time-out in milliseconds: when nothing is received or sent for this long while the
    // connection stands, idle() is emitted once (the caller then aborts). 0 means none.
    int inactivityTimeoutMs = 0;
    // false: a send on a connection that is not open is dropped without a word (send() returns false);
    // true: it is also reported through error(NotOpen, ...).
    bool reportSendOnClosed = false;
};

// A TCP client for one request and its reply, on the GUI thread. The events a caller reacts to:
//   opened()            the connection stands (asynchronous open succeeded)
//   openFailed(e, t)    the open did not succeed (refused, unreachable, unknown host, time-out)
//   data(bytes)         bytes received, exactly as they came; a reply may arrive in several data events
//   idle()              the inactivity time-out ran out
//   closed()            the peer closed the connection, or it broke (then error() came first)
//   error(e, t)         a failure, with a Spanish text for the clerk
// close() and abort() called by the caller emit nothing, except that they end an open still under way with
// openFailed(Cancelled). Deleting the client drops the connection and emits nothing.
class TcpClient : public QObject {
    Q_OBJECT
  public:
    enum class Error {
        None,
        Refused,      // the host refused the connection
        HostNotFound, // the host name does not resolve
        Timeout,      // the open did not finish in time
        Network,      // unreachable network, broken connection and other socket failures
        NotOpen,      // a send while the connection is not open (only when reportSendOnClosed)
        Busy,         // an open was asked while another open is still under way
        Cancelled     // close() or abort() while an open was under way
    };
    Q_ENUM(Error)

    explicit TcpClient(QObject* parent = nullptr);
    ~TcpClient() override;

    void setOptions(const TcpOptions& options); // takes effect from the next open
    const TcpOptions& options() const { return options_; }

    // Asynchronous open: returns at once; opened() or openFailed() follows (after at most timeoutMs; 0 or
    // less means the default of 15 seconds). A name that cannot be looked up may fail inside the call. A
    // connection still standing from before is dropped first without a word. Nothing waits for the outcome:
    // the caller goes on from its handler of opened() or openFailed().
    void open(const QString& host, quint16 port, int timeoutMs);

    // The open flag: true while the connection stands.
    bool isOpen() const;

    // Sends the bytes in one call (they are queued whole and written as the socket allows). Returns false
    // when the connection is not open: the bytes are then dropped (see TcpOptions::reportSendOnClosed).
    bool send(const QByteArray& bytes);

    // Closes the connection after the pending bytes are written. Emits nothing.
    void close();
    // Drops the connection at once, pending bytes included. Emits nothing.
    void abort();

    Error lastError() const { return lastError_; }
    QString lastErrorText() const { return lastErrorText_; }

    // The Spanish text shown to the clerk for an error kind.
    static QString errorText(Error error);

  signals:
    void opened();
    void openFailed(vexa::net::TcpClient::Error error, const QString& text);
    void data(const QByteArray& bytes);
    void idle();
    void closed();
    void error(vexa::net::TcpClient::Error error, const QString& text);

  private:
    void startOpen(const QString& host, quint16 port, int timeoutMs);
    void finishOpen(bool ok, Error error);
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onSocketError();
    void onOpenTimeout();
    void touch(); // restart the inactivity timer
    void setError(Error error);

    TcpOptions options_;
    QTcpSocket* socket_ = nullptr;
    QTimer* openTimer_ = nullptr;
    QTimer* idleTimer_ = nullptr;
    bool opening_ = false;
    bool userClosing_ = false;
    QString peer_; // host:port, for the log
    Error lastError_ = Error::None;
    QString lastErrorText_;
};

} // namespace vexa::net
