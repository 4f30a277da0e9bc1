/*
 * Holds what a sale needs around its request: the clerk, the configuration record, the terminal
 * value and the one operation in flight. An operation passes through guardar(), which writes its
 * record, then the request builder, then enviar(), and each step runs only if the one before
 * succeeded. Afterwards the reply and failure handlers settle the record through the shared
 * enVuelo_ and tell the clerk. The builder and the link may lead to this object being deleted, so
 * the sending methods check for that before touching members again.
 */
#include "sales/link/ContextoVenta.h"

#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "sales/link/Replies.h"
#include "sales/telemas/Correlativo.h"

#include <QPointer>

namespace vexa::link {

ContextoVenta::ContextoVenta(ProcessState& glo, AjustesContexto ajustes, QObject* parent)
    : QObject(parent), glo_(glo), a_(std::move(ajustes)), enVuelo_(new OperacionEnVuelo(this)) {
    // The defaults look the clerk up at each call, not once here, so identidad() follows a later
    // change of login.
    if (!a_.loginVendedor)
        a_.loginVendedor = [this] { return login::ds_CurrentLogin(glo_.APPNUM); };
    if (!a_.nombreVendedor)
        a_.nombreVendedor = [this] { return login::ds_CurrentName(glo_.APPNUM); };
    if (a_.deployment)
        chksm_ = terminalChecksum(workfolder::get(), *a_.deployment);
}

ServerLink* ContextoVenta::nuevoEnlace(const LinkOptions& opciones, Dispatcher despachar) {
    // The context is the link's parent, so the link is deleted with it.
    auto* enlace = new ServerLink(glo_, opciones, std::move(despachar), this);
    enlace->setMessageSink(a_.mostrar);
    vigilar(*enlace);
    return enlace;
}

bool ContextoVenta::leerConfiguracion() {
    if (telemas::LeerConfiguracion(&config_))
        return true;
    // identidad() and firma() read config_ without checking it, so a failed read must not leave an
    // older retailer code or counter there.
    config_ = storage::Configuracion{};
    mostrar(QString::fromLatin1(TextoSinConfiguracion), QStringLiteral("Error"));
    return false;
}

Identity ContextoVenta::identidad() const {
    Identity id;
    id.vendedor = a_.loginVendedor();
    id.nombre = a_.nombreVendedor();
    id.detallista = config_.NUMERODETALLISTA;
    id.chksm = chksm_;
    id.IP = glo_.IP_PUBLICA;
    return id.clipped();
}

// Call it after guardar() with Contador::Avanzar: before that, config_ still holds the previous
// document's number.
FirmaDocumento ContextoVenta::firma(const QDate& hoy) const {
    const Identity id = identidad();
    return {config_.NUMERODETALLISTA, id.vendedor, id.nombre, hoy, config_.CORRELATIVOACTUAL};
}

void ContextoVenta::mostrar(const LinkMessage& mensaje) const {
    showMessage(a_.mostrar, mensaje);
}

void ContextoVenta::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) const {
    mostrar(LinkMessage{titulo, texto, icono});
}

pendientes::OperacionPendiente ContextoVenta::nueva(const QString& clase) const {
    return OperacionEnVuelo::nueva(clase, a_.ventana, identidad());
}

bool ContextoVenta::guardar(const pendientes::OperacionPendiente& op, Contador contador) {
    QString error;
    // Passing config_ is what asks for the counter to advance; a null pointer leaves it alone.
    if (enVuelo_->abrir(op, contador == Contador::Avanzar ? &config_ : nullptr, &error))
        return true;
    mostrar(error, a_.tituloError);
    return false;
}

bool ContextoVenta::guardar(const pendientes::OperacionPendiente& op, const OperacionEnVuelo::EnLaTransaccion& antes) {
    QString error;
    if (enVuelo_->abrir(op, antes, &error))
        return true;
    mostrar(error, a_.tituloError);
    return false;
}

bool ContextoVenta::enviar(ServerLink& link, const Route& ruta, const QByteArray& solicitud) {
    QPointer<ContextoVenta> vivo(this);
    const bool enviada = link.send(ruta, solicitud);
    // The order of the test matters: when the context is gone, enVuelo_ must not be read. The
    // result is a local, so it can still be returned.
    if (vivo && !enviada)
        enVuelo_->descartar(); // nothing went out: no operation is in doubt
    return enviada;
}

ContextoVenta::Envio
ContextoVenta::enviarOperacion(ServerLink& link, const Route& ruta, const pendientes::OperacionPendiente& op,
                               Contador contador,
                               const std::function<std::optional<QByteArray>()>& solicitud) {
    if (!guardar(op, contador))
        return Envio::NoGuardada;
    QPointer<ContextoVenta> vivo(this);
    // Built only now, after the save, so that firma() inside the builder sees the advanced number.
    // An empty function counts as a withdrawn request.
    const std::optional<QByteArray> bytes = solicitud ? solicitud() : std::nullopt;
    if (!vivo)
        return Envio::NoEnviada;
    if (!bytes) {
        enVuelo_->descartar(); // withdrawn before it went out
        return Envio::NoEnviada;
    }
    // No discard is needed here, because enviar() has already dropped the record of a refused
    // request.
    return enviar(link, ruta, *bytes) ? Envio::Enviada : Envio::NoEnviada;
}

void ContextoVenta::resultadoDesconocido() {
    // The operation is ended before the message, since a modal box lets other events run while it
    // is open.
    enVuelo_->abandonar();
    mostrar(QString::fromLatin1(MensajeResultadoDesconocido), QStringLiteral("Aviso"));
}

void ContextoVenta::respuestaSinCodigo() {
    enVuelo_->abandonar();
    mostrar(unknownOutcome(QString::fromLatin1(TextoSinCodigo)), QStringLiteral("Aviso"));
}

void ContextoVenta::respuestaFueraDeRango(const QString& campo) {
    enVuelo_->abandonar();
    mostrar(unknownOutcome(xml::outOfRangeText(campo)), QStringLiteral("Aviso"));
}

void ContextoVenta::falloDelEnlace(ServerLink::Failure failure, const QString& texto) {
    // Before the request left the record has gone with the failure (vigilar); after it, the operation's
    // outcome is unknown and its record stays for the next start.
    if (failure != ServerLink::Failure::ConnectFailed && failure != ServerLink::Failure::RequestTooLarge)
        enVuelo_->abandonar();
    // Nothing went out, or the link has told the clerk: nothing more to say.
    const QString mensaje = unknownOutcome(failure, texto);
    if (!mensaje.isEmpty())
        mostrar(mensaje, QString::fromLatin1(TituloMensajes));
}

void ContextoVenta::otraOperacion(const QString& operacion, bool decir) {
    enVuelo_->abandonar();
    if (decir)
        mostrar(otherOperationReply(operacion), QString::fromLatin1(TituloMensajes));
}

} // namespace vexa::link
