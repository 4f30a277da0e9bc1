/*
 * Runs one TelePlus window session as a small state machine: espera_ names the request whose reply
 * is awaited, and a reply, a link failure or the closing puts it back to Nada. abrir() comes
 * first, since in activation mode it asks for the price without which activar() does nothing.
 * cobrar() and activar() check the fields, ask for confirmation and go through enviarPago(), which
 * ties the request to a pending record. The reply comes back through ProcesarRespuestaTelePlus()
 * to respuestaVenta(), which discards that record, hands it on or leaves it. This object may be
 * destroyed while a message or window is up, hence the QPointer checks before members are touched
 * again.
 */
#include "services/teleplus/TelePlusController.h"

#include "platform/Text1252.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"
#include "services/teleplus/TelePlusRequests.h"

#include <QPointer>

namespace vexa::teleplus {

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString clipped(const QString& t) {
    return link::clipped(t);
}

// A longer value from the server keeps only its start: 25 characters read with width 20 lose their
// last 5.
QString texto(const xml::ReplyDocument& r, const char* name, int width) {
    return link::storedText(r, QString::fromLatin1(name)).left(width);
}

// LOC:VALOR read as a number: its digits, 0 when there are none.
qint64 numeroValor(const QString& valor) {
    // The blanks that pad the field are trimmed first, so "1500" followed by 16 blanks gives 1500.
    // An all-blank field gives 0, which cobrar() turns down as below 1.
    bool ok = false;
    const qint64 n = valor.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}
} // namespace

TelePlusController::TelePlusController(const QString& modo, ProcessState& glo,
                                       const DeploymentSettings& deployment, EntornoTelePlus entorno,
                                       QObject* parent)
    : QObject(parent), modo_(modo), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    // hoy is called without a check when a payment request is built, so it must not stay empty;
    // confirmar and recibos are tested where they are used.
    if (!entorno_.hoy)
        entorno_.hoy = [] { return QDate::currentDate(); };
    // The context gets the address of the member copy of the deployment settings, not of the
    // parameter, so the pointer stays good as long as this controller.
    contexto_ = new link::ContextoVenta(glo_,
                                        {QStringLiteral("wnRecargaTelePlus"), entorno_.mostrar,
                                         entorno_.loginVendedor, entorno_.nombreVendedor, &deployment_},
                                        this);
    vista_.valor = valorCampo(QString());

    link::LinkOptions options;
    options.openTimeoutMs = entorno_.openTimeoutMs;
    // With the default interval, 130 ticks of 250 ms make a wait of 32.5 seconds; another
    // intervaloTickMs changes the length of the wait, not the count.
    options.timeoutTicks = TicksEspera;
    options.tickIntervalMs = entorno_.intervaloTickMs;
    link_ = contexto_->nuevoEnlace(options,
                                   [this](const xml::ReplyDocument& r) { ProcesarRespuestaTelePlus(r); });
    connect(link_, &link::ServerLink::failed, this,
            [this](link::ServerLink::Failure f, const QString&) { onLinkFailed(f); });
}

TelePlusController::~TelePlusController() {
    cerrada_ = true;
}

void TelePlusController::setValor(const QString& t) {
    QString digits;
    // isDigit() also accepts the digits of other scripts, so the limit of 128 leaves just 0 to 9.
    // "1 500" becomes "1500".
    for (const QChar c : t)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    // Ten digits at most: even 9999999999 times 100, the amount in cents, fits easily in a qint64.
    vista_.valor = valorCampo(digits.left(10));
}

// ---- Opening ----

void TelePlusController::abrir() {
    contexto_->leerConfiguracion();
    // Exactly "0" opens the collection; an empty mode or any other text opens the activation.
    const bool cobro = modo_ == QLatin1String("0");
    vista_.tab1 = cobro;
    vista_.tab3 = !cobro;
    vista_.tab2 = false;
    vista_.titulo = cobro ? QStringLiteral("Recaudacion Tele=Plus") : QStringLiteral("Activacion Tele-Plus");
    vista_.activarHabilitado = false;
    emit cambio();
    if (!cobro) {
        // enviar() does not set the company, so it is set here; for payments enviarPago() does it.
        ciaPedida_ = QString::fromLatin1(CiaActivacion);
        enviar(Espera::Monto, tvpActivacionMonto(contexto_->identidad()));
    }
}

void TelePlusController::esperar(Espera espera) {
    espera_ = espera;
    vista_.ocupado = true;
    emit cambio();
}

// A failure reported inside the send has already run onLinkFailed() and left espera_ at Nada.
// Otherwise the wait goes on and the window stays busy until the reply or the timeout.
void TelePlusController::trasEnvio() {
    if (espera_ == Espera::Nada) { // the link failed at once
        vista_.ocupado = false;
        emit cambio();
    }
}

void TelePlusController::enviar(Espera espera, const QByteArray& request) {
    // The wait must begin before the send: onLinkFailed() ignores a failure that finds espera_ at
    // Nada, and the window would then stay busy with nothing to end the wait.
    esperar(espera);
    QPointer<TelePlusController> alive(this);
    link_->send(ConectarTelePlus(), request);
    if (alive)
        trasEnvio();
}

// Returns false just for NoGuardada, and the callers enable their button again on false alone.
// After any other outcome a record may exist, so the button stays disabled until a reply settles
// the payment.
bool TelePlusController::enviarPago(const QString& clase, const QString& operacion, const QString& cia,
                                    qint64 monto, Espera espera,
                                    const std::function<QByteArray()>& solicitud) {
    // Every collection and activation has a number of its own, saved before the request goes out together
    // with the pending record that survives a crash until the payment is recorded or refused.
    pendientes::OperacionPendiente op = contexto_->nueva(clase);
    op.Operacion = operacion;
    op.Cia = cia;
    op.Contrato = clipped(vista_.contrato);
    op.Telefono = clase == pendientes::clase::TelePlusActivacion ? clipped(vista_.actTel1) : QString();
    op.Monto = monto;
    QPointer<TelePlusController> alive(this);
    bool esperando = false;
    const auto envio =
        contexto_->enviarOperacion(*link_, ConectarTelePlus(), op, link::ContextoVenta::Contador::Avanzar,
                                   [&]() -> std::optional<QByteArray> {
                                       ciaPedida_ = cia;
                                       // Building the collection's request also shows it in a
                                       // message box, and the window may close or this object go
                                       // away meanwhile; both are checked before any member is
                                       // used again.
                                       const QByteArray request = solicitud();
                                       if (!alive || cerrada_)
                                           return std::nullopt; // nothing went out
                                       // Stays false when the request was given up or never built;
                                       // no wait began then, so trasEnvio() has nothing to tidy
                                       // up.
                                       esperando = true;
                                       esperar(espera);
                                       return request;
                                   });
    if (alive && esperando)
        trasEnvio();
    return envio != link::ContextoVenta::Envio::NoGuardada;
}

// ---- Collection ----

void TelePlusController::cobrar() {
    // espera_ covers a request in flight. atendiendo_ covers the time after its reply, when
    // espera_ is already Nada but a message or receipt may still be open.
    if (cerrada_ || !vista_.cobrarHabilitado || espera_ != Espera::Nada || atendiendo_)
        return;
    if (clipped(vista_.nombre).isEmpty()) {
        contexto_->mostrar(QStringLiteral("Tiene que digitar el nombre del cliente!"),
                           QStringLiteral("Validacion"));
        return;
    }
    const qint64 monto = numeroValor(vista_.valor);
    if (monto < 1) {
        contexto_->mostrar(QStringLiteral("Tiene que digitar el monto de lo recaudado!"),
                           QStringLiteral("VAlidacion"));
        return;
    }
    Confirmacion c;
    c.contrato = clipped(vista_.contrato);
    c.nombre = clipped(vista_.nombre);
    // The field holds whole units and the payment is kept in cents: "1500" gives 150000.
    c.monto = monto * 100;
    QPointer<TelePlusController> alive(this);
    // Without a confirmation window the answer counts as no, so nothing is charged unconfirmed.
    const bool si = entorno_.confirmar ? entorno_.confirmar(c) : false;
    if (!alive || cerrada_)
        return;
    if (!si) {
        contexto_->mostrar(QStringLiteral("Operacion cancelada"), QStringLiteral("Mensaje"));
        return;
    }
    // Disabled before the send so that a second press cannot start another payment. It comes back
    // if nothing was saved or the server refuses.
    vista_.cobrarHabilitado = false;
    emit cambio();
    EnviarRecaudacionTelePlus();
}

void TelePlusController::EnviarRecaudacionTelePlus() {
    const bool guardado = enviarPago(
        pendientes::clase::TelePlusCobro, QStringLiteral("teleplus"), QString::fromLatin1(CiaCobro),
        numeroValor(vista_.valor) * 100, Espera::Cobro, [this] {
            Cobro c;
            c.valor = vista_.valor;
            c.contrato = vista_.contrato;
            c.nombre = vista_.nombre;
            c.fecha = entorno_.hoy();
            // Read inside the lambda because the counter is advanced by then; read before
            // enviarPago(), it would give the number of the previous operation.
            c.correlativo = contexto_->configuracion().CORRELATIVOACTUAL;
            const QByteArray request = teleplus(contexto_->identidad(), c);
            link_->close();
            // The request as it goes out, in a box without title.
            contexto_->mostrar(text1252::decode(request), QString(), link::LinkMessage::Icon::None);
            return request;
        });
    if (!guardado) {
        vista_.cobrarHabilitado = true; // nothing went out
        emit cambio();
    }
}

// ---- Activation ----

void TelePlusController::siguiente() {
    // The flag and cambio() go first, so that the view can show TAB2 before it is asked to select
    // it.
    vista_.tab2 = true;
    emit cambio();
    emit mostrarTab2();
}

void TelePlusController::activar() {
    // precio_ is above 0 only after a confirmed price reply, so a missing price blocks the sale
    // here too, whatever the button shows.
    if (cerrada_ || !vista_.activarHabilitado || espera_ != Espera::Nada || atendiendo_ || precio_ <= 0)
        return;
    const QString titulo = QStringLiteral("Validacion");
    // The checks stop at the first failure, so the clerk gets one message per press.
    if (!vista_.actVerificacion) {
        contexto_->mostrar(
            QStringLiteral("Tiene que verificar si el cliente hizo la verificacion de la señal y que la "
                           "instalacion va ser en el GAM o Guapiles Centro."),
            titulo);
        return;
    }
    if (clipped(vista_.actNombre).isEmpty()) {
        contexto_->mostrar(QStringLiteral("tiene que digitar nombre del cliente que desea la activacion."),
                           titulo);
        return;
    }
    if (clipped(vista_.actTel1).isEmpty()) {
        contexto_->mostrar(QStringLiteral("Tiene que digitar numero de telefono del contacto."), titulo);
        return;
    }
    // The amount charged is the price the server gave; nothing typed in the window changes it.
    vista_.valorACobrar = precio_;
    Confirmacion c;
    c.activacion = true;
    c.nombre = clipped(vista_.actNombre);
    c.monto = precio_;
    QPointer<TelePlusController> alive(this);
    const bool si = entorno_.confirmar ? entorno_.confirmar(c) : false;
    if (!alive || cerrada_)
        return;
    if (!si) {
        contexto_->mostrar(QStringLiteral("Operacion cancelada"), QStringLiteral("Mensaje"));
        return;
    }
    vista_.activarHabilitado = false;
    emit cambio();
    EnviarActivacionTelePlus();
}

void TelePlusController::EnviarActivacionTelePlus() {
    const bool guardado = enviarPago(pendientes::clase::TelePlusActivacion, QStringLiteral("tvp_activacion"),
                                     QString::fromLatin1(CiaActivacion), precio_, Espera::Activacion, [this] {
                                         // The price replaces what the value field held, padded to
                                         // the field's 20 characters. The request does not read it
                                         // back: it takes a.precio, in cents.
                                         vista_.valor = valorCampo(link::plainAmount(precio_));
                                         Activacion a;
                                         a.precio = precio_;
                                         a.contrato = vista_.contrato;
                                         a.nombre = vista_.actNombre;
                                         a.telefono1 = vista_.actTel1;
                                         a.telefono2 = vista_.actTel2;
                                         a.fecha = entorno_.hoy();
                                         a.correlativo = contexto_->configuracion().CORRELATIVOACTUAL;
                                         link_->close();
                                         return tvpActivacion(contexto_->identidad(), a);
                                     });
    if (!guardado) {
        vista_.activarHabilitado = true;
        emit cambio();
    }
}

// ---- Waiting ----

void TelePlusController::tick() {
    if (!cerrada_)
        link_->tick();
}

// A wait for the price does not hold the window open, since no payment hangs on it. A payment in
// flight or a reply being handled does.
bool TelePlusController::puedeCerrar() const {
    return espera_ != Espera::Cobro && espera_ != Espera::Activacion && !atendiendo_;
}

void TelePlusController::cerrando() {
    // Set first, so that a reply or failure arriving during the steps below is ignored. espera_ is
    // cleared before the link closes for the same reason.
    cerrada_ = true;
    contexto_->operacion().abandonar(); // a payment still in doubt keeps its record
    espera_ = Espera::Nada;
    link_->close();
}

// The state is cleared and shown before the message, so the window is not busy while the clerk
// reads it. The message comes last because no member may be touched after it.
void TelePlusController::terminarSinRespuesta(Espera cual) {
    espera_ = Espera::Nada;
    vista_.ocupado = false;
    emit cambio();
    if (cual == Espera::Monto)
        // "Activar" stays disabled: nothing is sold without a price.
        contexto_->mostrar(QString::fromLatin1(MensajeSinMonto), QStringLiteral("Validacion"));
    else
        // The payment may have gone through: its record stays for the next start, and the clerk checks before
        // repeating it. The button stays disabled.
        contexto_->resultadoDesconocido();
}

// Splits failures by whether the request can have reached the server. The two kinds named below
// rule it out; after any other, a timeout for example, a payment's outcome is unknown and
// terminarSinRespuesta() takes over.
void TelePlusController::onLinkFailed(link::ServerLink::Failure failure) {
    const Espera cual = espera_;
    if (cual == Espera::Nada || cerrada_)
        return;
    if (failure == link::ServerLink::Failure::ConnectFailed ||
        failure == link::ServerLink::Failure::RequestTooLarge) {
        // Nothing went out; the link has told the clerk. The pressed button stays disabled.
        espera_ = Espera::Nada;
        vista_.ocupado = false;
        emit cambio();
        return;
    }
    terminarSinRespuesta(cual);
}

// ---- Replies ----

void TelePlusController::ProcesarRespuestaTelePlus(const xml::ReplyDocument& r) {
    if (cerrada_)
        return;
    link_->close();
    // Copied because the handlers set espera_ to Nada before they do anything else.
    const Espera cual = espera_;
    if (cual == Espera::Nada)
        return; // nothing waits for a reply
    const QString op = link::operacion(r);
    QPointer<TelePlusController> alive(this);
    // Keeps cobrar(), activar() and the closing locked while a handler shows messages or receipts,
    // although espera_ is already Nada. If this object dies meanwhile, the flag is not touched
    // again.
    atendiendo_ = true;
    // The operation and the wait must both match. A "teleplus" reply that arrives while the price
    // is awaited is not taken as a sale; it falls to the last branch.
    if (op == QLatin1String("teleplus") && cual == Espera::Cobro)
        respuestaVenta(r, false);
    else if (op == QLatin1String("tvp_activacion") && cual == Espera::Activacion)
        respuestaVenta(r, true);
    else if (op == QLatin1String("tvp_activacion_monto") && cual == Espera::Monto)
        respuestaMonto(r);
    else
        // Another operation's reply (socket_abajo too) ends the wait: this request's outcome is unknown.
        terminarSinRespuesta(cual);
    if (!alive)
        return;
    atendiendo_ = false;
    emit cambio();
}

// Settles a payment in one of four ways. With no result code, or confirmed with values out of
// range, the record stays and no receipt operation runs. Refused, the record is discarded and the
// button returns. Confirmed, the record travels in s.pendiente to the receipt operation.
void TelePlusController::respuestaVenta(const xml::ReplyDocument& r, bool activacion) {
    espera_ = Espera::Nada;
    vista_.ocupado = false;
    receipts::ResultadoVenta s;
    s.CiaPedida = ciaPedida_;
    s.correlativo = texto(r, "correlativo", 20);
    s.fecha = link::replyDay(r);
    s.hora = link::replyTime(r);
    s.dias_exp = r.integer(QStringLiteral("dias_exp"));
    s.idtrans = r.integer(QStringLiteral("idtrans"));
    if (activacion)
        s.num_serie = texto(r, "num_serie", 20);
    else
        s.identity = texto(r, "identity", 20);
    // Kept as an optional beside s.valor: there a missing amount becomes 0, while the range check
    // below still sees that none came.
    const std::optional<qint64> valor = pines::valorConDecimales(r); // VENT:ValorTarjeta
    s.valor = valor.value_or(0);
    // The code whole, so that "001" never shows as "00"; the decision is the shared reading of it.
    s.errorcode = link::codigo(r, QStringLiteral("errorcode"));
    const link::Resultado resultado = link::resultado(s.errorcode);
    s.errordes = texto(r, "errordes", 255);
    s.estadorecarga = r.integer(QStringLiteral("estadorecarga"));
    s.detallerecarga = texto(r, "detallerecarga", 30);
    s.Contrato = vista_.contrato.left(12);
    s.NombreCliente = vista_.nombre.left(40);
    s.NombreActivacion = vista_.actNombre.left(50);
    s.RecargarDeNuevo = 0;

    const QString serie = activacion ? s.num_serie : s.identity;
    // Goes in front of the earlier text, so the newest line is first. It is added before the
    // result is judged, so refused and undecided replies leave a line too.
    glo_.MENSAJESERVIDOR.prepend(QStringLiteral("Tiempo Aire ") + clipped(serie) + QStringLiteral(" Monto: ") +
                                 link::plainAmount(s.valor) + QStringLiteral(" Expira: ") +
                                 QString::number(s.dias_exp) + QStringLiteral(" dias") + CRLF);
    if (resultado == link::Resultado::Desconocida) {
        // No result code: nothing tells whether the payment was applied. Nothing is recorded, the button
        // stays disabled and the payment's record stays for the next start.
        emit cambio();
        contexto_->respuestaSinCodigo();
        return;
    }
    // Only a confirmed reply is checked for range; a refusal with odd values still counts as a
    // refusal and frees the button.
    const QString fueraDeRango =
        resultado == link::Resultado::Confirmada ? link::fueraDeRango(valor, r) : QString();
    if (!fueraDeRango.isEmpty()) {
        // A confirmed amount, day or time its row cannot hold: the reply is malformed, nothing is recorded,
        // and the payment's record stays for the next start, as when no code came.
        emit cambio();
        contexto_->respuestaFueraDeRango(fueraDeRango);
        return;
    }
    // Refused: its record goes, and the window stays open for another try, its button enabled again.
    // Confirmed: the record goes with the payment's row.
    if (resultado == link::Resultado::Rechazada) {
        contexto_->operacion().descartar();
        if (activacion)
            vista_.activarHabilitado = precio_ > 0;
        else
            vista_.cobrarHabilitado = true;
    } else {
        s.pendiente = contexto_->operacion().entregar();
    }
    emit cambio();
    // Refused replies get this far as well as confirmed ones. The controller passes itself as the
    // window, so a close() called on it ends in the cerrar() signal.
    if (!entorno_.recibos)
        return;
    if (activacion)
        entorno_.recibos->ImprimirReciboActivacionTelePlus(s, *this);
    else
        entorno_.recibos->ImprimirReciboTelePlus(s, *this);
}

// Sets the price that activar() charges. A code other than confirmed shows the server's text and
// closes the window; a confirmed reply without a positive amount leaves it open with "Activar"
// disabled.
void TelePlusController::respuestaMonto(const xml::ReplyDocument& r) {
    espera_ = Espera::Nada;
    vista_.ocupado = false;
    // A price only with "00": another code (or none) names no price to charge.
    const QString errorcode = link::codigo(r, QStringLiteral("errorcode"));
    if (link::resultado(errorcode) != link::Resultado::Confirmada) {
        vista_.activarHabilitado = false;
        emit cambio();
        QPointer<TelePlusController> alive(this);
        contexto_->mostrar(clipped(errorcode) + QStringLiteral(" - ") + clipped(texto(r, "errordes", 255)),
                           QStringLiteral("Validacion"));
        if (alive)
            emit cerrar();
        return;
    }
    // Two decimals are kept as cents: 12500.00 becomes 1250000. A missing field counts as 0 and is
    // turned down below.
    const qint64 precio = r.has(QStringLiteral("valor")) ? r.scaled(QStringLiteral("valor"), 2) : 0;
    if (precio <= 0) {
        vista_.activarHabilitado = false;
        emit cambio();
        contexto_->mostrar(QString::fromLatin1(MensajeSinMonto), QStringLiteral("Validacion"));
        return;
    }
    precio_ = precio;
    vista_.valorACobrar = precio;
    // No cambio() here: ProcesarRespuestaTelePlus() emits it once this returns.
    vista_.activarHabilitado = true;
}

} // namespace vexa::teleplus
