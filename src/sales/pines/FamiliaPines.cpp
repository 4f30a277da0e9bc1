#include "sales/pines/FamiliaPines.h"

#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"
#include "sales/pines/MontosVenta.h"

#include <QPointer>

namespace vexa::pines {

namespace {
const QString CRLF = QStringLiteral("\r\n");
}

QList<PalabraClave> palabrasComunes(const ProcessState& glo, bool excedeCredito) {
    const ProcessState* g = &glo;
    QList<PalabraClave> out = {
        {QStringLiteral("NO HAY"),
         [g] {
             return QStringLiteral("No hay Pines de ") + link::plainAmount(g->MontoVenta) +
                    QStringLiteral(" disponibles");
         }},
        {QStringLiteral("NO SALDO"), [] { return QStringLiteral("No tiene suficiente en prepago para vender este pin."); }},
        {QStringLiteral("NO CODIGO"),
         [] { return QStringLiteral("El Codigo de detallista no se enceuntra en el servidor."); }},
    };
    if (excedeCredito)
        out.append({QStringLiteral("EXCEDE CREDITO"),
                    [] { return QStringLiteral("El limite de credito para ventas se se excedio."); }});
    return out;
}

QString textoSaldoBajo(const QString& segundaLinea) {
    return QStringLiteral("El Saldo de su cuenta esta BAJO") + CRLF + segundaLinea + CRLF +
           QStringLiteral("Para que poder seguir brindandoles a ") + CRLF +
           QStringLiteral("sus clientes Tarjetas de Prepago!");
}

pendientes::OperacionPendiente ventaPin(const link::ContextoVenta& contexto, const QString& clase,
                                        const QString& cia, qint64 monto) {
    pendientes::OperacionPendiente op = contexto.nueva(clase);
    op.Operacion = QStringLiteral("vender");
    op.Cia = cia;
    op.Monto = monto;
    return op;
}

link::LinkOptions opcionesEnlacePines(int openTimeoutMs) {
    link::LinkOptions options;
    options.openTimeoutMs = openTimeoutMs;
    options.timeoutTicks = 0;
    return options;
}

FamiliaPines::FamiliaPines(ProcessState& glo, const DeploymentSettings& deployment, link::ServerLink& link,
                           link::ContextoVenta& contexto, AjustesFamilia ajustes, QObject* parent)
    : QObject(parent), glo_(glo), link_(link), a_(std::move(ajustes)),
      scrambler_(link::deploymentScrambler(deployment)), contexto_(&contexto) {
    connect(&link_, &link::ServerLink::failed, this,
            [this](link::ServerLink::Failure f, const QString&) { onLinkFailed(f); });
}

FamiliaPines::FamiliaPines(ProcessState& glo, const DeploymentSettings& deployment, link::ServerLink& link,
                           AjustesFamilia ajustes, QObject* parent)
    : QObject(parent), glo_(glo), link_(link), a_(std::move(ajustes)),
      scrambler_(link::deploymentScrambler(deployment)) {
    link::AjustesContexto c;
    c.mostrar = a_.mostrar;
    c.deployment = &deployment;
    contexto_ = new link::ContextoVenta(glo_, std::move(c), this);
    contexto_->vigilar(link_);
    connect(&link_, &link::ServerLink::failed, this,
            [this](link::ServerLink::Failure f, const QString&) { onLinkFailed(f); });
}

FamiliaPines::Envio FamiliaPines::enviarVenta(const QByteArray& solicitud,
                                              const pendientes::OperacionPendiente& operacion) {
    if (cerrada_ || pendiente_ || atendiendo_)
        return Envio::Ocupada;
    QPointer<FamiliaPines> alive(this);
    bool guardada = false;
    const auto envio =
        contexto_->enviarOperacion(link_, a_.ruta, operacion, link::ContextoVenta::Contador::Ninguno,
                                   [&]() -> std::optional<QByteArray> {
                                       guardada = true;
                                       pendiente_ = true;
                                       ticks_ = 0;
                                       emit cambio();
                                       if (!alive)
                                           return std::nullopt;
                                       return solicitud;
                                   });
    if (envio == link::ContextoVenta::Envio::Enviada)
        return Envio::Enviada;
    if (alive && guardada) {
        // Nothing went out: no sale is in doubt (its record is gone).
        pendiente_ = false;
        emit cambio();
    }
    return Envio::NoEnviada;
}

void FamiliaPines::cancelada() {
    contexto_->mostrar(QStringLiteral("Operacion cancelada"), QStringLiteral("Mensaje"));
}

void FamiliaPines::tick() {
    // The wait counts from the send: while the link is still opening its connection (or its "No se pudo
    // conectar" message is on screen) nothing has gone out, so the count stands still.
    if (cerrada_ || !pendiente_ || link_.isConnecting() || ++ticks_ < a_.ticksEspera)
        return;
    // No reply in time: whether the PIN was sold is unknown.
    pendiente_ = false;
    link_.close();
    emit cambio();
    QPointer<FamiliaPines> alive(this);
    contexto_->resultadoDesconocido(); // its record stays for the next start
    if (alive)
        emit cerrar();
}

void FamiliaPines::onLinkFailed(link::ServerLink::Failure failure) {
    if (cerrada_ || !pendiente_)
        return;
    if (failure == link::ServerLink::Failure::ConnectFailed ||
        failure == link::ServerLink::Failure::RequestTooLarge) {
        // Nothing went out (the link showed why): no sale is in doubt; the record went with the failure.
        pendiente_ = false;
        emit cambio();
        return;
    }
    // The request went out and no reply will come on this connection: the PIN's fate is unknown.
    pendiente_ = false;
    emit cambio();
    QPointer<FamiliaPines> alive(this);
    contexto_->resultadoDesconocido();
    if (alive)
        emit cerrar();
}

QString FamiliaPines::procesar(const xml::ReplyDocument& r, const std::function<void(const QString&)>& propia) {
    link_.close();
    const QString op = link::operacion(r);
    if (op == QLatin1String("socket_abajo"))
        socketAbajo();
    else if (op == QLatin1String("respuesta"))
        respuesta(r);
    else if (!pendiente_ && propia)
        propia(op);
    return op;
}

void FamiliaPines::socketAbajo() {
    if (cerrada_)
        return;
    contexto_->operacion().descartar(); // the service did not take the sale
    pendiente_ = false;
    emit cambio();
    QPointer<FamiliaPines> alive(this);
    contexto_->mostrar(QStringLiteral("Servicio de venta de PINES esta caido"), QString());
    if (alive)
        emit cerrar();
}

void FamiliaPines::cerrando() {
    cerrada_ = true;
    contexto_->operacion().abandonar(); // a sale still in doubt keeps its record
}

void FamiliaPines::respuesta(const xml::ReplyDocument& r) {
    if (cerrada_ || !pendiente_)
        return; // no sale waits for it
    pendiente_ = false;
    atendiendo_ = true;
    QPointer<FamiliaPines> alive(this);
    if (r.has(QStringLiteral("msg")))
        glo_.MENSAJESERVIDOR.prepend(link::clipped(r.text(QStringLiteral("msg"))) + CRLF);
    glo_.MSG1 = link::clipped(link::storedText(r, QStringLiteral("pinmsg1")).left(40));
    glo_.MSG2 = link::clipped(link::storedText(r, QStringLiteral("pinmsg2")).left(40));
    emit cambio();

    QString pin;
    if (r.has(a_.elementoPin)) {
        const QString enviado = r.text(a_.elementoPin);
        // A PIN (or the word sent in its place) is a code: the blanks around it are no part of it.
        pin = (!a_.cifrado || a_.cifrado(r) ? scrambler_.apply(enviado) : enviado).trimmed();
    }
    const bool saldoBajo = r.integer(QStringLiteral("saldobajo")) != 0;
    auto avisoSaldoBajo = [&](AvisoSaldoBajo cuando) {
        if (alive && saldoBajo && a_.saldoBajo == cuando)
            contexto_->mostrar(a_.textoSaldoBajo, a_.tituloSaldoBajo);
    };

    const PalabraClave* palabra = nullptr;
    for (const PalabraClave& p : a_.palabras)
        if (pin == p.palabra)
            palabra = &p;
    QString fueraDeRango;
    if (pin.isEmpty() || !palabra) {
        fueraDeRango = a_.fueraDeRango ? a_.fueraDeRango(r) : campoFueraDeRango(r, LecturaValor::Entero);
        if (fueraDeRango.isEmpty())
            fueraDeRango = link::fechaHoraFueraDeRango(r);
    }
    if (!fueraDeRango.isEmpty()) {
        // A sale whose numbers (amount, rate, day or time) its row cannot hold: the reply is malformed, nothing
        // is recorded or shown, and whether the PIN was sold is unknown, so its record stays for the next start.
        contexto_->respuestaFueraDeRango(fueraDeRango);
    } else if (pin.isEmpty()) {
        // The server confirmed the sale without its PIN (a missing PIN reads empty): the sale is recorded as
        // any other, and the clerk gets the PIN from the operator with the transaction number.
        const qint64 id = contexto_->operacion().entregar();
        if (a_.recibo)
            a_.recibo(r, QString(), id);
        const QString correlativo = link::codigo(r, QStringLiteral("correlativo"));
        if (alive)
            contexto_->mostrar(
                QStringLiteral(
                    "El servidor confirmo la venta pero no envio el PIN.%1|Pida el PIN al operador "
                    "con el numero de transaccion.")
                    .arg(correlativo.isEmpty() ? QString() : QStringLiteral("|Transaccion: ") + correlativo),
                QStringLiteral("Mensaje"));
        avisoSaldoBajo(AvisoSaldoBajo::TrasVenta);
    } else if (palabra) {
        contexto_->operacion().descartar(); // a code word: nothing was sold
        contexto_->mostrar((palabra->texto ? palabra->texto() : QString()) + a_.colaPalabras,
                           a_.tituloPalabras, a_.iconoPalabras);
        if (palabra->palabra == QLatin1String("NO CODIGO"))
            avisoSaldoBajo(AvisoSaldoBajo::TrasNoCodigo);
    } else {
        const qint64 id = contexto_->operacion().entregar();
        if (a_.recibo)
            a_.recibo(r, pin, id);
        avisoSaldoBajo(AvisoSaldoBajo::TrasVenta);
    }
    if (!alive)
        return;
    atendiendo_ = false;
    emit cambio();
    emit cerrar();
}

} // namespace vexa::pines
