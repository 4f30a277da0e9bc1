#include "sales/link/ServerLink.h"

#include "platform/net/NetLog.h"
#include "platform/net/TcpClient.h"
#include "sales/link/Hosts.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QTimer>

namespace vexa::link {

// ---- Connecting routines ----

namespace {
using Host = QString ProcessState::*;

// A routine that takes its first host from `first`, moves ServidorActual on a failure as `failOver` says and
// retries on `retry`.
Route routine(const char* name, const QString& service, Host first,
              std::function<void(ProcessState&)> failOver, Host retry) {
    Route r;
    r.name = QString::fromLatin1(name);
    r.service = service;
    r.firstHost = [first](const ProcessState& s) { return s.*first; };
    r.failOver = std::move(failOver);
    r.retryHost = [retry](const ProcessState& s) { return s.*retry; };
    return r;
}

// On a failure ServidorActual := `whenAlternate` when it was `alternate`, else `alternate` (or `otherwise`).
std::function<void(ProcessState&)> moveCurrent(Host alternate, Host whenAlternate, Host otherwise = nullptr) {
    return [=](ProcessState& s) {
        const Host elsewhere = otherwise ? otherwise : alternate;
        s.ServidorActual = s.*(sameHost(s.ServidorActual, s.*alternate) ? whenAlternate : elsewhere);
    };
}
} // namespace

Route Route::ConectarServidorPinesRecarga() {
    return routine("ConectarServidorPines", QString::fromLatin1(ServicioPines), &ProcessState::ServidorActual,
                   moveCurrent(&ProcessState::ServidorPinesAlterno, &ProcessState::ServidorPines,
                               &ProcessState::ServidorPinesRespaldo),
                   &ProcessState::ServidorActual);
}

Route Route::ConectarServidorOperador(TopUpKind kind) {
    Host first = &ProcessState::ServidorKolbi;
    if (kind == TopUpKind::FullMovil)
        first = &ProcessState::ServidorFullmovil;
    else if (kind == TopUpKind::Tuyo)
        first = &ProcessState::ServidorTuyo;
    return routine("ConectarServidorOperador", serviceOf(kind), first,
                   moveCurrent(&ProcessState::ServidorKolbiAlterno, &ProcessState::ServidorKolbi),
                   &ProcessState::ServidorActual);
}

Route Route::ConectarServidorPinesTarjetas() {
    return routine("ConectarServidorPines", QString::fromLatin1(ServicioPines), &ProcessState::ServidorActual,
                   moveCurrent(&ProcessState::ServidorPinesAlterno, &ProcessState::ServidorPines),
                   &ProcessState::ServidorActual);
}

Route Route::ConectarPinesMain() {
    return routine("ConectarPinesMain", QString::fromLatin1(ServicioPines), &ProcessState::ServidorPines,
                   moveCurrent(&ProcessState::ServidorSistema, &ProcessState::ServidorWeb),
                   &ProcessState::ServidorPines);
}

Route Route::ConectarKolbiMain() {
    return routine("ConectarKolbiMain", QString::fromLatin1(ServicioKolbi), &ProcessState::ServidorActual,
                   moveCurrent(&ProcessState::ServidorKolbiAlterno, &ProcessState::ServidorKolbi),
                   &ProcessState::ServidorActual);
}

Route Route::ConectarFullmovilMain() {
    return routine("ConectarFullmovilMain", QString::fromLatin1(ServicioFullmovil),
                   &ProcessState::ServidorFullmovil, [](ProcessState&) {}, &ProcessState::ServidorFullmovil);
}

Route Route::SolicitarReplyIP(const ProcessState& state) {
    Route r;
    r.name = QStringLiteral("SolicitarReplyIP");
    r.fixedPort = quint16(state.PuertoReplyIP > 0 && state.PuertoReplyIP <= 65535 ? state.PuertoReplyIP : 0);
    r.firstHost = [](const ProcessState& s) { return s.ServidorPredeterminado; };
    r.silent = true;
    return r;
}

// ---- The link ----

namespace {
// The operation a request or reply names, for the log: the text of its <operacion> element (or its root's
// name when it has none, as the address discovery), only when it is a plain name; never any other value.
QString operationForLog(const QByteArray& text) {
    QByteArray name = text;
    const qsizetype open = text.indexOf("<operacion>");
    if (open >= 0) {
        const qsizetype start = open + 11;
        const qsizetype end = text.indexOf('<', start);
        name = text.mid(start, end < 0 ? -1 : end - start).trimmed();
    } else if (text.contains('<')) {
        const qsizetype start = text.indexOf('<') + 1;
        qsizetype end = start;
        while (end < text.size() && text.at(end) != '>' && text.at(end) != ' ' && text.at(end) != '/')
            ++end;
        name = text.mid(start, end - start);
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,39}$"));
    const QString candidate = QString::fromLatin1(name);
    return plain.match(candidate).hasMatch() ? candidate : QStringLiteral("?");
}
} // namespace

ServerLink::ServerLink(ProcessState& state, const LinkOptions& options, Dispatcher dispatcher,
                       QObject* parent)
    : QObject(parent), state_(state), options_(options), dispatcher_(std::move(dispatcher)),
      client_(new net::TcpClient(this)), ticker_(new QTimer(this)) {
    connect(client_, &net::TcpClient::data, this, &ServerLink::onData);
    connect(client_, &net::TcpClient::closed, this, &ServerLink::onClosed);
    connect(client_, &net::TcpClient::idle, this, &ServerLink::onIdle);
    connect(ticker_, &QTimer::timeout, this, &ServerLink::tick);
    // The outcome of an open is taken up from the event loop, never inside the socket's own signal, and only
    // for the attempt it belongs to. An open this link cancelled itself (close, a new send) is no failure.
    connect(client_, &net::TcpClient::opened, this, [this] {
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_ && connecting_)
                    onOpened();
            },
            Qt::QueuedConnection);
    });
    connect(client_, &net::TcpClient::openFailed, this, [this](net::TcpClient::Error error, const QString&) {
        if (error == net::TcpClient::Error::Cancelled)
            return;
        const quint64 generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_ && connecting_)
                    onAttemptFailed();
            },
            Qt::QueuedConnection);
    });
}

ServerLink::~ServerLink() = default;

void ServerLink::setOptions(const LinkOptions& options) {
    options_ = options;
}

void ServerLink::setConnecting(bool connecting) {
    if (connecting_ == connecting)
        return;
    connecting_ = connecting;
    emit connectingChanged(connecting);
}

void ServerLink::stopWaiting() {
    waiting_ = false;
    ticks_ = 0;
    ticker_->stop();
    accumulated_.clear();
    replyEnd_.reset();
}

void ServerLink::close() {
    ++generation_; // whatever of an open or a failure message is still under way ends here
    setConnecting(false);
    stopWaiting();
    request_.clear();
    client_->abort();
}

void ServerLink::startAttempt(const QString& host) {
    // The port is drawn anew from the service's pool for every attempt (but a first attempt's own port).
    const quint16 port = attempt_ == 1 && route_.firstPort != 0 ? route_.firstPort
                         : route_.service.isEmpty()
                             ? route_.fixedPort
                             : portNumber(BuscarPuertoServicio(state_, route_.service, random_));
    lastPort_ = port;
    lastHost_ = clipped(host);
    const quint64 generation = ++generation_;
    if (port == 0 || clipped(host).isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_ && connecting_)
                    onAttemptFailed();
            },
            Qt::QueuedConnection);
        return;
    }
    net::TcpOptions tcp;
    tcp.inactivityTimeoutMs = options_.inactivityTimeoutMs;
    tcp.reportSendOnClosed = false;
    client_->setOptions(tcp);
    client_->open(clipped(host), port, options_.openTimeoutMs);
}

void ServerLink::onAttemptFailed() {
    if (attempt_ == 1 && route_.failOver) {
        attempt_ = 2;
        const QString current = state_.ServidorActual;
        route_.failOver(state_); // the switched host stays for the rest of the run
        const QString retry = route_.retryHost ? route_.retryHost(state_) : QString();
        if (route_.keepsCurrent)
            state_.ServidorActual = current;
        startAttempt(retry);
        return;
    }
    net::logError(QStringLiteral("%1: sin conexion tras el reintento (%2)").arg(operation_, route_.name));
    request_.clear();
    const QString text = QString::fromLatin1(MensajeSinConexion);
    const quint64 generation = generation_;
    QPointer<ServerLink> alive(this);
    // The link counts as connecting until the clerk has read the message, as the connecting routine that
    // shows it has not returned before.
    if (!route_.silent)
        showMessage(sink_, {QString::fromLatin1(TituloMensajes), text, LinkMessage::Icon::Exclamation});
    if (!alive || generation != generation_)
        return; // closed, destroyed or sent again meanwhile
    setConnecting(false);
    if (alive)
        emit failed(Failure::ConnectFailed, text);
}

void ServerLink::onOpened() {
    if (!client_->isOpen()) { // the connection broke before it could be used
        onAttemptFailed();
        return;
    }
    const QByteArray request = request_;
    request_.clear();
    setConnecting(false);
    waiting_ = true;
    ticks_ = 0;
    accumulated_.clear();
    replyEnd_.reset();
    if (options_.timeoutTicks > 0 && options_.tickIntervalMs > 0)
        ticker_->start(options_.tickIntervalMs);
    client_->send(request);
    emit requestSent();
}

bool ServerLink::send(const Route& route, const QByteArray& given) {
    close();

    QByteArray request = given;
    while (request.endsWith(' '))
        request.chop(1);
    operation_ = operationForLog(request);
    if (request.size() > options_.requestBufferBytes) {
        fail(Failure::RequestTooLarge,
             QStringLiteral(
                 "La solicitud al servidor es demasiado grande (%1 bytes; el maximo es %2).|No se envio.")
                 .arg(request.size())
                 .arg(options_.requestBufferBytes),
             !route.silent);
        return false;
    }

    route_ = route;
    request_ = request;
    attempt_ = 1;
    setConnecting(true);
    startAttempt(route_.firstHost ? route_.firstHost(state_) : QString());
    return true;
}

void ServerLink::onData(const QByteArray& bytes) {
    if (!waiting_)
        return;                 // nothing is awaited on this connection any more
    accumulated_.append(bytes); // exactly as received: no blanks trimmed at the joins
    if (accumulated_.size() > options_.replyBufferBytes) {
        const int size = int(accumulated_.size());
        client_->abort();
        fail(Failure::ReplyTooLarge,
             QStringLiteral(
                 "La respuesta del servidor excede el espacio para recibirla (%1 bytes o mas; el "
                 "maximo es %2).|No se pudo leer: revise la bitacora antes de repetir la operacion.")
                 .arg(size)
                 .arg(options_.replyBufferBytes),
             true);
        return;
    }
    if (!replyEnd_.mayBeComplete(accumulated_))
        return; // the root's closing tag cannot have come yet
    if (!document_.load(accumulated_))
        return; // not yet well-formed: wait for the next packet

    net::logTalk(QStringLiteral("%1: respuesta %2, %3 bytes (puerto %4)")
                     .arg(operation_, operationForLog(document_.text(QStringLiteral("operacion")).toUtf8()))
                     .arg(accumulated_.size())
                     .arg(lastPort_));
    stopWaiting();
    client_->close(); // one request per connection
    if (dispatcher_) {
        const Dispatcher dispatch = dispatcher_; // the dispatcher may replace itself or destroy this link
        dispatch(document_);
    }
}

void ServerLink::onClosed() {
    if (!waiting_)
        return;
    fail(Failure::ClosedWithoutReply,
         QStringLiteral("El servidor cerro la conexion sin enviar una respuesta completa."), false);
}

void ServerLink::onIdle() {
    client_->abort();
    if (waiting_)
        fail(Failure::Idle, QStringLiteral("El servidor dejo de responder."), false);
}

void ServerLink::tick() {
    if (!waiting_ || options_.timeoutTicks <= 0)
        return;
    if (++ticks_ < options_.timeoutTicks)
        return;
    client_->abort();
    fail(Failure::TimedOut, QString::fromLatin1(MensajeResultadoDesconocido), false);
}

void ServerLink::fail(Failure failure, const QString& text, bool show) {
    net::logError(QStringLiteral("%1: %2 (puerto %3, %4 bytes recibidos)")
                      .arg(operation_, QString::fromLatin1(QMetaEnum::fromType<Failure>().valueToKey(int(failure))))
                      .arg(lastPort_)
                      .arg(accumulated_.size()));
    stopWaiting();
    QPointer<ServerLink> alive(this);
    if (show)
        showMessage(sink_, {QString::fromLatin1(TituloMensajes), text, LinkMessage::Icon::Exclamation});
    if (alive)
        emit failed(failure, text);
}

QString unknownOutcome(ServerLink::Failure failure, const QString& text) {
    switch (failure) {
    case ServerLink::Failure::TimedOut:
        return QString::fromLatin1(MensajeResultadoDesconocido);
    case ServerLink::Failure::Idle:
    case ServerLink::Failure::ClosedWithoutReply:
        return unknownOutcome(text);
    case ServerLink::Failure::ConnectFailed:
    case ServerLink::Failure::RequestTooLarge:
    case ServerLink::Failure::ReplyTooLarge:
        break;
    }
    return {};
}

} // namespace vexa::link
