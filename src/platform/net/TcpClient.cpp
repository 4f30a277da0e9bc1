/*
 * Keeps one direct TCP link and reports its life as signals. startOpen() drops any earlier link,
 * starts the open timer and connects; success, a socket error, a time-out or a cancel then ends
 * the attempt in finishOpen(), which clears opening_ and emits the outcome. While the link stands,
 * traffic in either direction restarts the idle timer through touch(). The flags opening_ and
 * userClosing_ tell the socket handlers whether an event belongs to a pending open, to the
 * client's own closing or to the peer.
 */
#include "platform/net/TcpClient.h"

#include "platform/net/NetLog.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace vexa::net {

namespace {
constexpr int DefaultOpenTimeoutMs = 15000;

// Used for a failed open only; on a standing link onSocketError() reports Network.
TcpClient::Error fromSocketError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return TcpClient::Error::Refused;
    case QAbstractSocket::HostNotFoundError:
        return TcpClient::Error::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return TcpClient::Error::Timeout;
    default:
        return TcpClient::Error::Network;
    }
}
} // namespace

TcpClient::TcpClient(QObject* parent)
    : QObject(parent), socket_(new QTcpSocket(this)), openTimer_(new QTimer(this)),
      idleTimer_(new QTimer(this)) {
    openTimer_->setSingleShot(true);
    idleTimer_->setSingleShot(true);
    // The server link is always direct, whatever proxy the application's web pages use.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::connected, this, &TcpClient::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &TcpClient::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &TcpClient::onDisconnected);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TcpClient::onSocketError);
    // Bytes leaving the queue count as activity, so a large send over a slow link keeps restarting
    // the idle timer as it drains.
    connect(socket_, &QTcpSocket::bytesWritten, this, &TcpClient::touch);
    connect(openTimer_, &QTimer::timeout, this, &TcpClient::onOpenTimeout);
    connect(idleTimer_, &QTimer::timeout, this, [this] {
        if (isOpen()) {
            logTalk(QStringLiteral("tcp inactivo (%1)").arg(peer_));
            emit idle();
        }
    });
}

TcpClient::~TcpClient() {
    // Nothing may be emitted from here on.
    socket_->disconnect(this);
    socket_->abort();
}

void TcpClient::setOptions(const TcpOptions& options) {
    options_ = options;
}

QString TcpClient::errorText(Error error) {
    switch (error) {
    case Error::None:
        return {};
    case Error::Refused:
        return QStringLiteral("El servidor rechazó la conexión.");
    case Error::HostNotFound:
        return QStringLiteral("No se encontró el servidor. Verifique la conexión a Internet.");
    case Error::Timeout:
        return QStringLiteral("El servidor no respondió a tiempo.");
    case Error::Network:
        return QStringLiteral("Falló la conexión de red con el servidor.");
    case Error::NotOpen:
        return QStringLiteral("La conexión con el servidor no está abierta.");
    case Error::Busy:
        return QStringLiteral("Ya hay una conexión en curso con el servidor.");
    case Error::Cancelled:
        return QStringLiteral("Se canceló la conexión con el servidor.");
    }
    return {};
}

void TcpClient::setError(Error error) {
    lastError_ = error;
    lastErrorText_ = errorText(error);
}

bool TcpClient::openAndWait(const QString& host, quint16 port, int timeoutMs) {
    if (opening_) {
        setError(Error::Busy);
        return false;
    }
    QPointer<TcpClient> self(this);
    bool done = false;
    bool ok = false;
    QEventLoop loop;
    const auto onOpened = connect(this, &TcpClient::opened, &loop, [&] {
        done = ok = true;
        loop.quit();
    });
    const auto onFailed = connect(this, &TcpClient::openFailed, &loop, [&] {
        done = true;
        loop.quit();
    });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    startOpen(host, port, timeoutMs);
    // The outcome may already be known (a name that cannot be looked up fails at once).
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return false;
    disconnect(onOpened);
    disconnect(onFailed);
    return ok && isOpen();
}

void TcpClient::open(const QString& host, quint16 port, int timeoutMs) {
    if (opening_) {
        // The attempt under way is not disturbed: opening_ stays set and that attempt still ends
        // with its own signal.
        setError(Error::Busy);
        emit openFailed(Error::Busy, lastErrorText_);
        return;
    }
    startOpen(host, port, timeoutMs);
}

void TcpClient::startOpen(const QString& host, quint16 port, int timeoutMs) {
    // A connection still standing from an earlier request is dropped without a word.
    userClosing_ = true;
    idleTimer_->stop();
    // abort() emits disconnected() before it returns if a link stands; the flag keeps
    // onDisconnected() silent.
    socket_->abort();
    // This also clears a flag left by close() or abort(), without which isOpen() would stay false
    // on the new link.
    userClosing_ = false;

    // The flag and the timer must be set before connectToHost(), which may fail inside the call:
    // onSocketError() needs opening_ to end the attempt, and finishOpen() must find the timer
    // already running to stop it.
    opening_ = true;
    setError(Error::None);
    // The label holds only the port, which keeps the host out of the log.
    peer_ = QStringLiteral("puerto %1").arg(port);
    logTalk(QStringLiteral("tcp abrir (%1)").arg(peer_));
    openTimer_->start(timeoutMs > 0 ? timeoutMs : DefaultOpenTimeoutMs);
    socket_->connectToHost(host.trimmed(), port);
}

void TcpClient::finishOpen(bool ok, Error error) {
    // Cleared before touch(), because isOpen() is false during an open and the idle timer would
    // not start. A handler of opened() can likewise send at once.
    opening_ = false;
    openTimer_->stop();
    if (ok) {
        logTalk(QStringLiteral("tcp abierto (%1)").arg(peer_));
        touch();
        emit opened();
        return;
    }
    setError(error);
    logError(QStringLiteral("tcp no se pudo abrir (%1): %2").arg(peer_, lastErrorText_));
    emit openFailed(error, lastErrorText_);
}

void TcpClient::onConnected() {
    if (!opening_)
        return;
    // Turns off Nagle's algorithm, so a short request does not wait for earlier bytes to be
    // acknowledged.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    finishOpen(true, Error::None);
}

void TcpClient::onOpenTimeout() {
    if (!opening_)
        return;
    userClosing_ = true;
    socket_->abort();
    userClosing_ = false;
    finishOpen(false, Error::Timeout);
}

void TcpClient::onSocketError() {
    // Taken before abort(), so that call cannot change which error is reported.
    const QAbstractSocket::SocketError socketError = socket_->error();
    if (opening_) {
        userClosing_ = true;
        socket_->abort();
        userClosing_ = false;
        finishOpen(false, fromSocketError(socketError));
        return;
    }
    if (userClosing_ || socketError == QAbstractSocket::RemoteHostClosedError)
        return; // the peer's close is reported by closed()
    setError(Error::Network);
    logError(QStringLiteral("tcp error (%1): %2").arg(peer_, socket_->errorString()));
    emit error(Error::Network, lastErrorText_);
}

void TcpClient::onReadyRead() {
    const QByteArray bytes = socket_->readAll();
    if (bytes.isEmpty())
        return;
    touch();
    logTalk(QStringLiteral("tcp recibido %1 bytes (%2)").arg(bytes.size()).arg(peer_));
    emit data(bytes);
}

void TcpClient::onDisconnected() {
    // Stopped ahead of the test, so a silent close ends the timer too.
    idleTimer_->stop();
    if (userClosing_ || opening_)
        return;
    logTalk(QStringLiteral("tcp cerrado por el servidor (%1)").arg(peer_));
    emit closed();
}

// Starting a running timer begins its count again: with 5000 ms and traffic at 0 and 4000, idle()
// comes at 9000.
void TcpClient::touch() {
    if (options_.inactivityTimeoutMs > 0 && isOpen())
        idleTimer_->start(options_.inactivityTimeoutMs);
}

// The link counts as closed from the call of close(), even while the socket is still writing its
// queue.
bool TcpClient::isOpen() const {
    return !opening_ && !userClosing_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool TcpClient::send(const QByteArray& bytes) {
    if (!isOpen()) {
        logError(QStringLiteral("tcp envío descartado, conexión no abierta (%1 bytes)").arg(bytes.size()));
        if (options_.reportSendOnClosed) {
            setError(Error::NotOpen);
            emit error(Error::NotOpen, lastErrorText_);
        }
        return false;
    }
    // From here true means queued, not delivered; a later break shows through error() or closed().
    socket_->write(bytes);
    logTalk(QStringLiteral("tcp enviado %1 bytes (%2)").arg(bytes.size()).arg(peer_));
    touch();
    return true;
}

void TcpClient::close() {
    idleTimer_->stop();
    if (opening_) {
        abort();
        return;
    }
    // Left set on return, because the socket may disconnect later, once its queue is written, and
    // onDisconnected() must still see the flag then. The next startOpen() clears it.
    userClosing_ = true;
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        logTalk(QStringLiteral("tcp cerrar (%1)").arg(peer_));
        socket_->disconnectFromHost();
    }
}

void TcpClient::abort() {
    idleTimer_->stop();
    userClosing_ = true;
    socket_->abort();
    // Comes last because a handler of openFailed() may call open() at once, and startOpen() then
    // resets the flag set above.
    if (opening_)
        finishOpen(false, Error::Cancelled);
}

} // namespace vexa::net
