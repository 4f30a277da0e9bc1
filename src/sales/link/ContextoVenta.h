#pragma once

#include "core/OperacionPendiente.h"
#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/OperacionEnVuelo.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// What every sale and payment controller shares, in one place: who sells (the clerk signed in, the shop's
// configuration record, the terminal), where the clerk's messages go, and the operation in flight with its
// pending record and the document counter.
//
//   leerConfiguracion()  configuration record 1, read when the window opens; identidad() builds every
//                        request's identity from it, the clerk and the terminal.
//   mostrar()            a message box for the clerk (title, text, icon), through the window's sink.
//   enviarOperacion()    a request that moves money: the pending record is written first (in the transaction
//                        that advances the document counter when the request carries one), then the request
//                        is built from the saved record and sent. Nothing written: nothing is sent and the
//                        clerk is told. Nothing sent: the record is deleted.
//   operacion()          the record's endings once the request is out (descartar, entregar, abandonar).
namespace vexa::link {

// What the clerk is told when configuration record 1 is missing.
inline constexpr const char* TextoSinConfiguracion = "Archivo de configuracion esta vacio!";

// Who signs a request that carries a document number, and with which number (the services' own request texts
// are built from it).
struct FirmaDocumento {
    QString detallista; // CON:NUMERODETALLISTA
    QString vendedor;   // the clerk's login
    QString nombre;     // the clerk's full name
    QDate hoy;
    qint64 correlativo = 0; // CON:CORRELATIVOACTUAL, already advanced
};

// What a controller tells its context.
struct AjustesContexto {
    QString ventana;     // the window named in the pending records ("wnTeleMas", ...)
    MessageSink mostrar; // the clerk's messages (default: the clerk's default sink)
    // The signed-in clerk (default: the login kit's current login and name of GLO's APPNUM).
    std::function<QString()> loginVendedor;
    std::function<QString()> nombreVendedor;
    // The terminal identity value (chksm) is read from these settings once, when the context is made; none:
    // the identity has no chksm.
    const DeploymentSettings* deployment = nullptr;
    // The title of the box that says a pending record could not be written.
    QString tituloError = QStringLiteral("Error");
};

class ContextoVenta : public QObject {
    Q_OBJECT
  public:
    ContextoVenta(ProcessState& glo, AjustesContexto ajustes, QObject* parent = nullptr);

    // The window's server link, made here: its own messages go to the clerk's sink, and its failures before
    // an operation's request went out discard the operation's record (vigilar).
    ServerLink* nuevoEnlace(const LinkOptions& opciones, Dispatcher despachar);

    // ---- Who sells ----

    // Configuration record 1 into configuracion(). False when it is missing or cannot be read: the clerk is
    // told (TextoSinConfiguracion) and the record is an empty one.
    bool leerConfiguracion();
    // The record as last read or saved (after an operation with the counter: its new number).
    const storage::Configuracion& configuracion() const { return config_; }
    // The request identity: the clerk, the record's retailer code, the terminal's chksm and public address,
    // each without trailing blanks.
    Identity identidad() const;
    // The clerk and the record's retailer code and counter, dated `hoy`.
    FirmaDocumento firma(const QDate& hoy) const;

    // ---- The clerk's messages ----

    void mostrar(const LinkMessage& mensaje) const;
    void mostrar(const QString& texto, const QString& titulo = {},
                 clerk::Icon icono = clerk::Icon::Exclamation) const;
    // The sink the window's links show their own messages through.
    const MessageSink& sink() const { return a_.mostrar; }

    // ---- The operation in flight ----

    // A pending record of `clase` from this window by the clerk signed in; the caller adds what its kind has.
    pendientes::OperacionPendiente nueva(const QString& clase) const;
    OperacionEnVuelo& operacion() { return *enVuelo_; }
    // The link's failures before the request went out discard the record (OperacionEnVuelo::vigilar).
    void vigilar(ServerLink& link) { enVuelo_->vigilar(link); }

    enum class Contador {
        Ninguno, // the request carries no document number
        Avanzar, // the counter is advanced in the record's transaction; configuracion() holds the new number
    };
    // Writes `op`. False when nothing could be written: the clerk has been told and nothing may be sent.
    bool guardar(const pendientes::OperacionPendiente& op, Contador contador);
    // The same, with what moves in the record's transaction besides (a counter of the operation's own).
    bool guardar(const pendientes::OperacionPendiente& op, const OperacionEnVuelo::EnLaTransaccion& antes);
    // Sends the request of the operation just saved on `link`; when the link refuses it (nothing went out)
    // the record is deleted. True when it is on its way.
    bool enviar(ServerLink& link, const Route& ruta, const QByteArray& solicitud);

    enum class Envio {
        Enviada,    // on its way
        NoGuardada, // nothing written, nothing sent: the clerk has been told
        NoEnviada,  // written, then nothing sent (the request was withdrawn or refused): the record is gone
    };
    // The whole sequence: guardar(), then `solicitud` builds the request from the saved record (and shows
    // the window's wait; std::nullopt withdraws it), then enviar(). Safe against the window closing while
    // the request is built or refused: nothing more is touched then.
    Envio enviarOperacion(ServerLink& link, const Route& ruta, const pendientes::OperacionPendiente& op,
                          Contador contador, const std::function<std::optional<QByteArray>()>& solicitud);

    // No reply in time (or none will come): the record stays for the next start, and the clerk is told the
    // outcome is unknown ("Aviso").
    void resultadoDesconocido();
    // The reply of the operation carries no result code (link::resultado() reads it as unknown): the record
    // stays for the next start, nothing is recorded, and the clerk is told the outcome is unknown ("Aviso").
    void respuestaSinCodigo();
    // A confirming reply carries a number (`campo`) that its row or any number cannot hold: the reply is
    // malformed, so the same as respuestaSinCodigo(), the clerk told which element.
    void respuestaFueraDeRango(const QString& campo);
    // The link failed while the operation waited: after the request went out the record stays for the next
    // start; the clerk is told what that means (unless the link has said it already).
    void falloDelEnlace(ServerLink::Failure failure, const QString& texto);
    // A reply about another operation came: the record stays; with `decir` the clerk is told.
    void otraOperacion(const QString& operacion, bool decir = true);

  private:
    ProcessState& glo_;
    AjustesContexto a_;
    QString chksm_;
    storage::Configuracion config_;
    OperacionEnVuelo* enVuelo_ = nullptr;
};

} // namespace vexa::link
