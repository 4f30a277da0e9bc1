#pragma once

// sales/link: the server link (TCP with the hosts' fail-over, HTTP pages), the request and reply texts, and
// the sale context every sale controller sells through (identity, clerk messages, pending record and
// counter). Sales layer: uses core and platform only.

#include "core/ProcessState.h"
#include "platform/xml/ReplyDocument.h"
#include "platform/xml/ReplyEnd.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/Requests.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

#include <functional>

class QTimer;

namespace vexa::net {
class TcpClient;
}

namespace vexa::link {

// A connecting routine: the host of the first attempt, how ServidorActual moves when it fails, the host of
// the one retry, and where the port comes from (a new pick from the service's pool for every attempt, or a
// fixed port). Host names are used without trailing blanks.
struct Route {
    QString name;    // the routine's name, for the log
    QString service; // port pool ("PINES", "KOLBI", "FULLMOVIL", "TUYO"); empty: fixedPort
    quint16 fixedPort = 0;
    std::function<QString(const ProcessState&)> firstHost;
    std::function<void(ProcessState&)> failOver;           // null: no retry
    std::function<QString(const ProcessState&)> retryHost; // read after failOver ran
    bool silent = false; // a failed connection shows nothing (address discovery)
    // The port of the first attempt when not 0 (a re-query goes first where its sale went); the retry's
    // port comes from service or fixedPort.
    quint16 firstPort = 0;
    // The fail-over picks the retry host but leaves ServidorActual as it was: a check that asks once at the
    // start does not move the hosts every window of the run starts from.
    bool keepsCurrent = false;

    // PINES from ServidorActual; on failure ServidorActual := ServidorPines when it was ServidorPinesAlterno,
    // else ServidorPinesRespaldo; retry on ServidorActual. (Top-up window.)
    static Route ConectarServidorPinesRecarga();
    // The operator's service (KOLBI, FULLMOVIL or TUYO) from ServidorKolbi / ServidorFullmovil /
    // ServidorTuyo; on failure ServidorActual := ServidorKolbi when it was ServidorKolbiAlterno, else
    // ServidorKolbiAlterno; retry on ServidorActual with a port of the operator's own pool. (Top-up window.)
    static Route ConectarServidorOperador(TopUpKind kind);
    // PINES from ServidorActual; on failure ServidorActual := ServidorPines when it was ServidorPinesAlterno,
    // else ServidorPinesAlterno; retry on ServidorActual. (ICE card and internet PIN windows.)
    static Route ConectarServidorPinesTarjetas();
    // PINES from ServidorPines; on failure ServidorActual := ServidorWeb when it was ServidorSistema, else
    // ServidorSistema; retry on ServidorPines again. (Main window; the PIN sale window uses the same rule.)
    static Route ConectarPinesMain();
    static Route ConectarServidorPinesVenta() { return ConectarPinesMain(); }
    // KOLBI from ServidorActual; on failure ServidorActual := ServidorKolbi when it was ServidorKolbiAlterno,
    // else ServidorKolbiAlterno; retry on ServidorActual. (Main window.)
    static Route ConectarKolbiMain();
    // FULLMOVIL from ServidorFullmovil; ServidorActual unchanged; retry on ServidorFullmovil. (Main window.)
    static Route ConectarFullmovilMain();
    // Address discovery: ServidorPredeterminado on the fixed port (11014 unless the deployment says
    // otherwise); no retry; a failure shows nothing.
    static Route SolicitarReplyIP(const ProcessState& state);
};

// The sizes and time-outs of one window's link.
struct LinkOptions {
    int replyBufferBytes =
        20000; // the reply accumulation: 20000 in the sale windows, 200000 in the main window
    int requestBufferBytes = 16000; // the request text: 16000 (main window: 15000)
    int openTimeoutMs = 8000;       // each connection attempt
    int inactivityTimeoutMs = 0;    // while a connection stands: 0 none
    // Reply time-out in ticks of tickIntervalMs, counted from the send; 0: none (the window keeps its own
    // series, as the top-up window does, or waits until the clerk closes it).
    int timeoutTicks = 0;
    // The link's own tick while a reply is awaited; 0: no timer of its own, ticks come from tick().
    int tickIntervalMs = 250;
};

// The server link of one window: one request per connection, the fail-over of its connecting routine, the
// reply gathered whole and handed to the window's dispatcher once.
//
// send() starts connecting by the route and returns at once; nothing on the GUI thread waits for the open.
// The connection is opened asynchronously (first host, then, on failure, the routine's fail-over and its one
// retry); once it stands the request goes out in one write and the link waits. While a connection is being
// opened isConnecting() is true: a window holds its own wait counters meanwhile, as a blocking open held
// them. Received bytes are appended exactly as they came until they load as a well-formed XML document;
// then the connection is closed and the dispatcher is called once with the document (the dispatcher may send
// the next request or destroy the window). A reply that outgrows the reply buffer is an error shown to the
// clerk, never cut silently. Failures the link shows itself (through the message sink): no connection after
// the retry (the routine's message, title "VEXA Costa Rica", except for silent routines; isConnecting() stays
// true until the message is dismissed) and a reply too large for the buffer. Every failure is also emitted
// through failed(), so the window can end its wait; nothing is dispatched after it.
class ServerLink : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        ConnectFailed,      // neither attempt opened
        RequestTooLarge,    // the request text exceeds the request buffer
        ReplyTooLarge,      // the reply outgrew the reply buffer
        ClosedWithoutReply, // the server closed before a well-formed reply came
        Idle,               // the inactivity time-out ran out
        TimedOut,           // no well-formed reply within timeoutTicks
    };
    Q_ENUM(Failure)

    ServerLink(ProcessState& state, const LinkOptions& options, Dispatcher dispatcher,
               QObject* parent = nullptr);
    ~ServerLink() override;

    void setMessageSink(MessageSink sink) { sink_ = std::move(sink); }
    void setDispatcher(Dispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }
    void setOptions(const LinkOptions& options); // from the next send
    const LinkOptions& options() const { return options_; }
    // Where the port picks draw from (the process's generator unless set; tests give a seeded one).
    void setRandom(QRandomGenerator* random) { random_ = random; }

    // Starts connecting by the route; the request (its trailing blanks removed) goes out once the connection
    // stands. Whatever this link had under way is dropped first, an open in progress and a partial reply
    // included. Returns at once: true when the connection is being opened (requestSent() or failed()
    // follows), false when the request was refused without an open (too large; failed() has been emitted).
    bool send(const Route& route, const QByteArray& request);
    // CerrarConexion: drops the connection and any partial reply; nothing of it is dispatched afterwards.
    void close();

    bool isWaiting() const { return waiting_; } // a request went out and its reply has not come
    // A connection of this link is being opened (or its failure is being shown): the request has not gone
    // out yet.
    bool isConnecting() const { return connecting_; }
    // One tick of the reply time-out (the link's own timer calls it; tests and windows may call it instead).
    void tick();

    const xml::ReplyDocument& document() const { return document_; } // the last reply dispatched
    quint16 lastPort() const { return lastPort_; }                   // port of the last connection attempt
    const QString& lastHost() const { return lastHost_; }           // and its host
    int pendingBytes() const { return int(accumulated_.size()); }

    // The state of the process this link works on (hosts and pools).
    ProcessState& state() { return state_; }

signals:
    void requestSent();
    void connectingChanged(bool connecting);
    void failed(vexa::link::ServerLink::Failure failure, const QString& text);

private:
    void startAttempt(const QString& host);
    void onOpened();
    void onAttemptFailed();
    void setConnecting(bool connecting);
    void onData(const QByteArray& bytes);
    void onClosed();
    void onIdle();
    void fail(Failure failure, const QString& text, bool show);
    void stopWaiting();

    ProcessState& state_;
    LinkOptions options_;
    Dispatcher dispatcher_;
    MessageSink sink_;
    net::TcpClient* client_ = nullptr;
    QTimer* ticker_ = nullptr;
    xml::ReplyDocument document_;
    QByteArray accumulated_;
    xml::ReplyEnd replyEnd_; // parse only once the root's closing tag can have come
    bool waiting_ = false;
    bool connecting_ = false;
    Route route_;         // the routine of the connection being opened
    QByteArray request_;  // the request that goes out once it stands
    int attempt_ = 0;     // 1: first host, 2: the retry
    quint64 generation_ = 0; // one per attempt and per close: late events of an earlier one are dropped
    int ticks_ = 0;
    quint16 lastPort_ = 0;
    QString lastHost_;
    QString operation_; // the request's operation name, for the log
    QRandomGenerator* random_ = QRandomGenerator::global();
};

// What the clerk is told when a request that may have moved money got no reply of its own, by the link's
// failure and its text: what happened, then that the outcome is unknown and how to check it. Empty for the
// failures after which nothing went out or that the link has shown itself (no connection, a request or a
// reply too large).
QString unknownOutcome(ServerLink::Failure failure, const QString& text);

} // namespace vexa::link
