#include "sales/pines/FamiliaPines.h"

#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"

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

pendientes::OperacionPendiente ventaPin(const QString& clase, const QString& ventana, const link::Identity& id,
                                        const QString& cia, qint64 monto) {
    pendientes::OperacionPendiente op = link::OperacionEnVuelo::nueva(clase, ventana, id);
    op.Operacion = QStringLiteral("vender");
    op.Cia = cia;
    op.Monto = monto;
    return op;
}

FamiliaPines::FamiliaPines(ProcessState& glo, const DeploymentSettings& deployment, link::ServerLink& link,
                           AjustesFamilia ajustes, QObject* parent)
    : QObject(parent), glo_(glo), link_(link), a_(std::move(ajustes)),
      scrambler_(link::deploymentScrambler(deployment)), enVuelo_(new link::OperacionEnVuelo(this)) {
    enVuelo_->vigilar(link_);
    connect(&link_, &link::ServerLink::failed, this,
            [this](link::ServerLink::Failure f, const QString&) { onLinkFailed(f); });
}

void FamiliaPines::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) {
    link::showMessage(a_.mostrar, link::LinkMessage{titulo, texto, icono});
}

FamiliaPines::Envio FamiliaPines::enviarVenta(const QByteArray& solicitud,
                                              const pendientes::OperacionPendiente& operacion) {
    if (cerrada_ || pendiente_ || atendiendo_)
        return Envio::Ocupada;
    QString error;
    if (!enVuelo_->abrir(operacion, nullptr, &error)) {
        mostrar(error, QStringLiteral("Error"));
        return Envio::NoEnviada;
    }
    pendiente_ = true;
    ticks_ = 0;
    emit cambio();
    QPointer<FamiliaPines> alive(this);
    const bool sent = link_.send(a_.ruta, solicitud);
    if (!alive)
        return Envio::NoEnviada;
    if (!sent) {
        // Nothing went out: no sale is in doubt.
        enVuelo_->descartar();
        pendiente_ = false;
        emit cambio();
        return Envio::NoEnviada;
    }
    return Envio::Enviada;
}

void FamiliaPines::cancelada() {
    mostrar(QStringLiteral("Operacion cancelada"), QStringLiteral("Mensaje"));
}

void FamiliaPines::tick() {
    // The wait counts from the send: while the link is still opening its connection (or its "No se pudo
    // conectar" message is on screen) nothing has gone out, so the count stands still.
    if (cerrada_ || !pendiente_ || link_.isConnecting() || ++ticks_ < a_.ticksEspera)
        return;
    // No reply in time: whether the PIN was sold is unknown.
    enVuelo_->abandonar();
    pendiente_ = false;
    link_.close();
    emit cambio();
    QPointer<FamiliaPines> alive(this);
    mostrar(QString::fromLatin1(link::MensajeResultadoDesconocido), QStringLiteral("Aviso"));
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
    enVuelo_->abandonar();
    pendiente_ = false;
    emit cambio();
    QPointer<FamiliaPines> alive(this);
    mostrar(QString::fromLatin1(link::MensajeResultadoDesconocido), QStringLiteral("Aviso"));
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
    enVuelo_->descartar(); // the service did not take the sale
    pendiente_ = false;
    emit cambio();
    QPointer<FamiliaPines> alive(this);
    mostrar(QStringLiteral("Servicio de venta de PINES esta caido"), QString());
    if (alive)
        emit cerrar();
}

void FamiliaPines::cerrando() {
    cerrada_ = true;
    enVuelo_->abandonar(); // a sale still in doubt keeps its record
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
            mostrar(a_.textoSaldoBajo, a_.tituloSaldoBajo);
    };

    const PalabraClave* palabra = nullptr;
    for (const PalabraClave& p : a_.palabras)
        if (pin == p.palabra)
            palabra = &p;
    if (pin.isEmpty()) {
        // The server confirmed the sale without its PIN (a missing PIN reads empty): the sale is recorded as
        // any other, and the clerk gets the PIN from the operator with the transaction number.
        const qint64 id = enVuelo_->entregar();
        if (a_.recibo)
            a_.recibo(r, QString(), id);
        const QString correlativo = link::codigo(r, QStringLiteral("correlativo"));
        if (alive)
            mostrar(QStringLiteral("El servidor confirmo la venta pero no envio el PIN.%1|Pida el PIN al operador "
                                   "con el numero de transaccion.")
                        .arg(correlativo.isEmpty() ? QString() : QStringLiteral("|Transaccion: ") + correlativo),
                    QStringLiteral("Mensaje"));
        avisoSaldoBajo(AvisoSaldoBajo::TrasVenta);
    } else if (palabra) {
        enVuelo_->descartar(); // a code word: nothing was sold
        mostrar((palabra->texto ? palabra->texto() : QString()) + a_.colaPalabras, a_.tituloPalabras,
                a_.iconoPalabras);
        if (palabra->palabra == QLatin1String("NO CODIGO"))
            avisoSaldoBajo(AvisoSaldoBajo::TrasNoCodigo);
    } else {
        const qint64 id = enVuelo_->entregar();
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
