#pragma once

// sales/telemas: the top-up and mobile PIN window's logic (TeleMasController), its document counter, the
// re-query of top-ups left pending, favourites and the ticker. Sales layer: uses core and platform only.

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/storage/Rows.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/ContextoVenta.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"
#include "sales/link/WebLink.h"
#include "sales/pines/FamiliaPines.h"
#include "sales/telemas/TickerTape.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>

#include <array>
#include <functional>

// The logic of the top-up and mobile PIN window wnTeleMas, without a screen: the stock query and its cache,
// the PIN sale, the top-up with its document counter, its pending-reply counter and its re-query series, the
// reply dispatcher and the ticker. The window (sales/ui/wnTeleMas.h) is a thin view over it; tests drive it
// directly, with the timer's ticks given by hand.
namespace vexa::telemas {

// The seven value buttons of the PIN tab, in the order of GLO:ExistenciaMov.
struct BotonValor {
    const char* control;  // the control's name
    const char* caption;  // its caption, with its key
    qint64 monto;         // whole colones
    const char* elemento; // the element of the stock reply that hides it
};
inline constexpr int NumeroBotones = 7;
const std::array<BotonValor, NumeroBotones>& botonesValor();

// The pending-reply counter of a top-up: ticks at which a re-query goes out, and the tick of the give-up.
inline constexpr std::array<int, 5> TicksReconsulta = {105, 110, 115, 120, 125};
inline constexpr int TickAbandono = 130;
// Ticks a PIN sale waits for its reply before the clerk is told its outcome is unknown.
inline constexpr int TicksVentaPin = 130;
// The timer of the window: 25 hundredths of a second.
inline constexpr int IntervaloTickMs = 250;

inline constexpr const char* MensajeTimeout =
    "Intento de recarga timeout, revise bitacora o consultar si recarga se hizo con CALL CENTER";

enum class Tab { TAB1, TAB2, TAB3, TAB4, TAB5 };

// The confirmation window "Confimacion de venta de PIN" (ConfirmarVenta for a PIN, ConfirmarRecarga for a
// top-up). Its answer is true only when the clerk accepts.
struct Confirmacion {
    bool recarga = false; // a top-up: shows the line asking to check the data with the customer
    QString TIPOTARJETA;  // "PREPAGO MOVIL", "KOLBI TIEMPO AIRE", ...
    QString MONEDA;       // "COLONES", or the top-up's telephone as "8888-7777"
    qint64 VALORPIN = 0;  // cents
    qint64 MONTO = 0;     // cents: the cash the customer gives (PIN sale)
};
QString telefonoConfirmacion(const QString& numero); // the number read as a number, as ####-####

// The window's values a confirmed sale is recorded with.
struct DatosVenta {
    QString CiaPedida;
    QString NombreFavorito; // the favourite's name of the number topped up; blank when typed
    qint64 ImprimirEnIngles = 0;
    qint64 RecargarDeNuevo = 0;
    qint64 MontoVenta = 0; // cents: the PIN's value as the button gave it
    qint64 Pendiente = 0;  // the sale's pending-operation record: deleted with its row
};

// The actions the window offers to a top-up's receipt operation.
class VentanaRecarga {
  public:
    virtual ~VentanaRecarga() = default;
    virtual void limpiarParaOtra() = 0; // the effect of "&Limpiar"
    virtual void esperaEnCero() = 0;    // the pending-reply counter and the progress bar back to 0
    virtual void cerrarVentana() = 0;   // the window closes
};

// The receipt operations the dispatcher hands a confirmed sale to (recorded and printed by the receipts
// subsystem; see receipts/recibos/RecibosTeleMas.h).
class TeleMasRecibos {
  public:
    virtual ~TeleMasRecibos() = default;
    // A "respuesta" reply with a PIN: pinClaro is the PIN the server sent, unscrambled.
    virtual void ImprimirReciboICEMovil(const xml::ReplyDocument& respuesta, const QString& pinClaro,
                                        const DatosVenta& datos) = 0;
    // A top-up reply; operacion says which: "ta_ice_rec", "ta_fmovil_rec" or "ta_tuyo_rec".
    virtual void ImprimirReciboRecarga(const QString& operacion, const xml::ReplyDocument& respuesta,
                                       const DatosVenta& datos, VentanaRecarga& ventana) = 0;
};

// What the controller needs from around it. Every member but recibos has a working default.
struct EntornoTeleMas {
    link::MessageSink mostrar; // messages to the clerk (default: the link's default sink)
    // The confirmation window; by default nothing confirms (answer 0).
    std::function<bool(const Confirmacion&)> confirmar;
    TeleMasRecibos* recibos = nullptr;
    // The signed-in clerk (default: the login kit's current login and name of GLO's APPNUM).
    std::function<QString()> loginVendedor;
    std::function<QString()> nombreVendedor;
    std::function<QDate()> hoy; // today, for the requests' fecha (default: the system date)
    int openTimeoutMs = 8000;   // each connection attempt
};

// Everything the window shows.
struct Vista {
    std::array<bool, 5> tabVisible = {true, true, true, true, true}; // TAB1 .. TAB5
    QString imagen4;                                                 // operator picture: "kolbi", ...
    std::array<bool, NumeroBotones> botonOculto{};                   // by the stock reply
    std::array<bool, NumeroBotones> botonHabilitado = {true, true, true, true, true, true, true};
    bool recargarHabilitado = true;                  // ?BUTTON5
    bool ocupado = false;                            // ?IMAGE7
    qint64 espera = 0;                               // LOC:ENESPERADERESPUESTA, shown with ?PROGRESSBAR
    QString numero;                                  // LOC:NUMERO (15)
    QString nombreSelect;                            // LOC:NOMBRESELECT (30)
    qint64 montoTA = 0;                              // LOC:MONTOTA, whole colones
    bool recargarDeNuevo = false;                    // LOC:RECARGARDENUEVO
    bool imprimirEnIngles = false;                   // LOC:IMPRIMIRENINGLES
    QString mensajeTA;                               // LOC:MENSAJETA
    qint64 tiempoAire = 0;                           // LOC:TiempoAire
    qint64 saldo = 0, saldoFecha = 0, saldoHora = 0; // the last "saldo" reply, in cents / numbers
    QString ticker;                                  // TT:TICKERTAPE
};

class TeleMasController : public QObject, private VentanaRecarga {
    Q_OBJECT
  public:
    // mode: "0" ICE mobile PINs, "1" Kolbi, "2" Full Movil, "3" Tuyo (any other: as "1").
    TeleMasController(const QString& modo, ProcessState& glo, const DeploymentSettings& deployment,
                      EntornoTeleMas entorno, QObject* parent = nullptr);
    ~TeleMasController() override;

    // The opening, after the window's sign-in: the configuration record, the tabs by mode, and in mode "0"
    // the cached stock or a stock query.
    void abrir();
    // Where confirmed sales are recorded and printed (set before the first sale).
    void setRecibos(TeleMasRecibos* recibos) { entorno_.recibos = recibos; }

    // The clerk's controls.
    void venderPin(int boton); // a value button (index into botonesValor())
    void recargar();           // "&Recargar"
    void limpiar();            // "&Limpiar"
    void regresarAPines();     // "Regresar a venta de PINES"
    void seleccionarFavorito(const storage::NumeroFavorito& favorito); // "Seleccionar"
    void setNumero(const QString& numero);
    void setMontoTA(qint64 monto);
    void setRecargarDeNuevo(bool on);
    void setImprimirEnIngles(bool on);

    // One tick of the window's timer: the pending-reply counter (and a PIN sale's wait); both stand still
    // while one of the window's connections is being opened, as they did under a blocking open.
    void tick();
    // The ticker alone, at a time in hundredths of a second.
    void avanzarTicker(qint64 ahora);

    // A close is refused while a sale waits for its reply or a reply is being handled.
    bool puedeCerrar() const;
    // The window closes: the clients are dropped; nothing is handled afterwards.
    void cerrando();

    // The reply dispatcher (the TCP link and the HTTP page hand every loaded reply to it).
    void ProcesarRespuesta(const xml::ReplyDocument& respuesta);

    const Vista& vista() const { return vista_; }
    const QString& modo() const { return modo_; }
    link::TopUpKind tipoRecarga() const { return tipo_; }
    const storage::Configuracion& configuracion() const { return contexto_->configuracion(); }
    const QString& ciaPedida() const { return ciaPedida_; }
    bool ventaPinPendiente() const { return familia_->pendiente(); }
    link::ServerLink& servidor() { return *link_; }
    link::WebLink& web() { return *web_; }

  signals:
    void cambio();                               // the window shows the values again
    void cerrar();                               // the window closes (connected queued: a posted close)
    void seleccionarTab(vexa::telemas::Tab tab); // a tab is selected
    void enfocarMonto();                         // the cursor moves on to the amount

  private:
    void EnviarExistencia();
    bool ConfirmarVenta();
    bool ConfirmarRecarga();
    void EnviarRecarga();
    void EnviarReconsulta();
    void terminarEspera();
    void respuestaRecarga(const QString& operacion, const xml::ReplyDocument& r);
    void respuestaExistencia(const xml::ReplyDocument& r);
    DatosVenta datos() const;

    // VentanaRecarga
    void limpiarParaOtra() override { limpiar(); }
    void esperaEnCero() override;
    void cerrarVentana() override { emit cerrar(); }

    QString modo_;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoTeleMas entorno_;
    Scrambler scrambler_;
    link::TopUpKind tipo_;
    link::ContextoVenta* contexto_ = nullptr; // who sells, the clerk's messages, the operation in flight
    link::ServerLink* link_ = nullptr;
    link::WebLink* web_ = nullptr;
    Vista vista_;
    TickerTape ticker_;
    QString ciaPedida_;
    qint64 montoVenta_ = 0;     // LOC:MontoVenta, cents
    qint64 correlativo_ = 0;    // the pending top-up's number
    QString favoritoEnviado_;   // the favourite's name of the pending top-up
    pines::FamiliaPines* familia_ = nullptr; // the PIN sale, its wait and its reply
    bool atendiendo_ = false; // a reply is being handled
    bool cerrada_ = false;
};

} // namespace vexa::telemas
