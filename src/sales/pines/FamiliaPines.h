#pragma once

// sales/pines: the logic of the PIN and card windows (ICE cards, internet PINs, the PIN sale window) and the
// flow they share (FamiliaPines). Sales layer: uses core and platform only.

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/ContextoVenta.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/ServerLink.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The common flow of the windows that sell PINs over the PINES service (the ICE card window, the top-up
// window's PIN tab, the internet PIN and PIN sale windows): one sale at a time on the window's server link,
// the wait for its reply, and the common steps of a "respuesta" reply (the server's message and footer
// lines, the PIN unscrambled, the code words the server sends in place of a PIN, the receipt, the
// low-balance warning, the window's close). What differs between the windows is given as hooks.
namespace vexa::pines {

// A word the server sends in place of a PIN, and the message it stands for.
struct PalabraClave {
    QString palabra;                 // "NO HAY", "NO SALDO", ...
    std::function<QString()> texto;  // the message (read when shown: "NO HAY" names the value being sold)
};

// The code words every window knows: "NO HAY" (naming MontoVenta), "NO SALDO", "NO CODIGO"; with
// excedeCredito also "EXCEDE CREDITO".
QList<PalabraClave> palabrasComunes(const ProcessState& glo, bool excedeCredito = false);

// When the low-balance warning follows a reply whose saldobajo is not 0.
enum class AvisoSaldoBajo {
    TrasVenta,    // after a sale handed to its receipt
    TrasNoCodigo, // after the "NO CODIGO" message
    Nunca,
};

// The low-balance warning, with the second line given ("Deposite a su cuenta prepago VEXA", ...).
QString textoSaldoBajo(const QString& segundaLinea);

// The pending record of a PIN sale ("vender") of `cia` for `monto` cents, from the context's window by its
// clerk; the window adds the product (and the currency of a dollar card).
pendientes::OperacionPendiente ventaPin(const link::ContextoVenta& contexto, const QString& clase,
                                        const QString& cia, qint64 monto);

// The options of a PIN window's server link: 20000 bytes of reply, no time-out of the link's own (the family
// counts the sale's wait).
link::LinkOptions opcionesEnlacePines(int openTimeoutMs);

// What one window decides.
struct AjustesFamilia {
    link::Route ruta;                     // where a sale is sent
    QList<PalabraClave> palabras;         // the code words this window knows
    QString colaPalabras;                 // appended to every code-word message ("" none)
    QString tituloPalabras = QStringLiteral("informacion");
    clerk::Icon iconoPalabras = clerk::Icon::Exclamation;
    AvisoSaldoBajo saldoBajo = AvisoSaldoBajo::TrasVenta;
    QString textoSaldoBajo;               // the warning's text
    QString tituloSaldoBajo = QStringLiteral("Mensaje");
    QString elementoPin = QStringLiteral("pin"); // the reply's element that carries the PIN or a code word
    // Whether the reply's PIN comes scrambled (default: always).
    std::function<bool(const xml::ReplyDocument&)> cifrado;
    // The sale confirmed: the reply, its PIN in clear and the sale's pending-operation record (to be deleted
    // with its row), to be recorded and printed.
    std::function<void(const xml::ReplyDocument&, const QString& pinClaro, qint64 pendiente)> recibo;
    // The element of a sale reply whose number the sale's row cannot hold ("" when every one fits): such a
    // reply is malformed, the sale's outcome unknown and its record kept (default: `valor` in whole units,
    // campoFueraDeRango). The day and time are checked after it for every family (link::fechaHoraFueraDeRango).
    std::function<QString(const xml::ReplyDocument&)> fueraDeRango;
    // Messages to the clerk when the family has a context of its own (default: the clerk's default sink).
    link::MessageSink mostrar;
    int ticksEspera = 130;                // ticks a sale waits for its reply before its outcome is unknown
};

class FamiliaPines : public QObject {
    Q_OBJECT
  public:
    // The link is the window's own; the family listens to its failures while a sale is pending. The sale's
    // record and the clerk's messages go through the window's context.
    FamiliaPines(ProcessState& glo, const DeploymentSettings& deployment, link::ServerLink& link,
                 link::ContextoVenta& contexto, AjustesFamilia ajustes, QObject* parent = nullptr);
    // A family with a context of its own (its messages to ajustes.mostrar).
    FamiliaPines(ProcessState& glo, const DeploymentSettings& deployment, link::ServerLink& link,
                 AjustesFamilia ajustes, QObject* parent = nullptr);

    enum class Envio { Enviada, NoEnviada, Ocupada };
    // Writes the sale's pending-operation record `operacion`, then sends the sale's request on the window's
    // route; the sale is pending until its reply, its time-out or a failure of the link. Nothing goes out while
    // a sale is pending, nor when the record cannot be written (the clerk is told). The record is deleted when
    // nothing went out or the reply refuses the sale, handed to the receipt with a PIN, and kept for the next
    // start when the outcome is unknown.
    Envio enviarVenta(const QByteArray& solicitud, const pendientes::OperacionPendiente& operacion);
    // The confirmation was refused: "Operacion cancelada".
    void cancelada();

    bool pendiente() const { return pendiente_; }
    bool atendiendo() const { return atendiendo_; }
    // A close is refused while a sale waits for its reply or its reply is being handled.
    bool puedeCerrar() const { return !pendiente_ && !atendiendo_; }
    // One tick of the window's timer: a pending sale's wait, counted from the send (held while connecting).
    void tick();
    // The "respuesta" reply of the pending sale (a reply nobody waits for is not taken).
    void respuesta(const xml::ReplyDocument& r);
    // A reply on the window's link: the link is closed, "socket_abajo" and "respuesta" are handled here, any
    // other operation (the window's own lists and stock) goes to `propia` unless a sale is pending. Returns the
    // reply's operation.
    QString procesar(const xml::ReplyDocument& r, const std::function<void(const QString& op)>& propia);
    // The server says its PIN service is down: the message, then the window closes.
    void socketAbajo();
    // The window closes: nothing is handled afterwards.
    void cerrando();

    const AjustesFamilia& ajustes() const { return a_; }

  signals:
    void cambio(); // the window shows its values again
    void cerrar(); // the window closes

  private:
    void onLinkFailed(link::ServerLink::Failure failure);

    ProcessState& glo_;
    link::ServerLink& link_;
    AjustesFamilia a_;
    Scrambler scrambler_;
    link::ContextoVenta* contexto_ = nullptr; // the sale's pending record, the clerk's messages
    bool pendiente_ = false;
    bool atendiendo_ = false;
    bool cerrada_ = false;
    int ticks_ = 0;
};

} // namespace vexa::pines
