#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"
#include "sales/pines/FamiliaPines.h"
#include "sales/telemas/TeleMasController.h"

#include <QObject>
#include <QString>

#include <optional>

#include <array>
#include <functional>

// The logic of the ICE card window wnVentasZun, without a screen: the stock query and its exchange rates, the
// value buttons, the confirmation's price, and the reply dispatcher. A member of the PIN window family
// (FamiliaPines): the sale, its wait and its "respuesta" reply go through it. Tests drive it directly, with
// the timer's ticks given by hand.
namespace vexa::pines {

// One value button: what it shows and what it sells.
struct BotonTarjeta {
    const char* control;  // the control's name
    const char* caption;  // its caption before any stock reply, with its key
    int tecla;            // its function key (2 = F2 ...), 0 none
    const char* cia;      // the company it sells: "VIA" or "COL"
    qint64 monto;         // cents: dollars for the dollar cards, colones for the others
    const char* elemento; // the element of the stock reply that hides it; nullptr: the reply leaves it alone
    int tasa;             // index of the dollar card's rate (0: $5, 1: $10, 2: $20); -1 for colón cards
};
inline constexpr int NumeroTarjetas = 10;
const std::array<BotonTarjeta, NumeroTarjetas>& botonesTarjeta();

// The rates are decimals with 5 places, kept scaled by 10^5.
inline constexpr int DecimalesTasa = 5;
inline constexpr qint64 TasaUno = 100000;

// A dollar card is a value below 100.
bool esTarjetaDolares(qint64 montoCentimos);
// The price in colones (cents, a whole number of colones) of a card at a rate scaled by 10^5; a colón card
// costs its value. std::nullopt when the price is past 64 bits (a rate no stock reply gives: they are bounded
// by LimiteTasaExistencia when read).
std::optional<qint64> precioTarjeta(qint64 montoCentimos, qint64 tasa);
// A whole number with "," between thousands, right-aligned in `ancho` positions (a wider number stands whole).
QString numeroEnAncho(qint64 entero, int ancho);
// The rate as "Tipo Cambio:" shows it: two decimals, "," between thousands, right-aligned in 9 positions.
QString textoTasa(qint64 tasa);

// The window's values a confirmed sale is recorded with.
struct DatosTarjeta {
    QString CiaPedida;           // "VIA", "COL", or the company the reply names
    qint64 ImprimirEnIngles = 0; // 1: English receipt
    qint64 Pendiente = 0;        // the sale's pending-operation record: deleted with its row
};

// Where the sales of the window are recorded and printed (see receipts/recibos/RecibosVentasZun.h).
class RecibosTarjetas {
  public:
    virtual ~RecibosTarjetas() = default;
    virtual void ImprimirReciboViajera(const xml::ReplyDocument& r, const QString& pinClaro,
                                       const DatosTarjeta& datos) = 0;
    virtual void ImprimirReciboColibri(const xml::ReplyDocument& r, const QString& pinClaro,
                                       const DatosTarjeta& datos) = 0;
    // A sale of a company without a receipt of its own: recorded, and its PIN shown to the clerk.
    virtual void RegistrarSinRecibo(const xml::ReplyDocument& r, const QString& pinClaro,
                                    const DatosTarjeta& datos) = 0;
};

// What the controller needs from around it. Every member but recibos has a working default.
struct EntornoVentasZun {
    link::MessageSink mostrar; // messages to the clerk (default: the clerk's default sink)
    // The confirmation window "Confimacion de venta de PIN"; by default nothing confirms.
    std::function<bool(const telemas::Confirmacion&)> confirmar;
    RecibosTarjetas* recibos = nullptr;
    // The signed-in clerk (default: the login kit's current login and name of GLO's APPNUM).
    std::function<QString()> loginVendedor;
    std::function<QString()> nombreVendedor;
    int openTimeoutMs = 8000; // each connection attempt
};

// Everything the window shows.
struct VistaVentasZun {
    std::array<bool, NumeroTarjetas> oculto{};
    std::array<QString, NumeroTarjetas> caption;
    std::array<qint64, 3> tasas{}; // the rates of the $5, $10 and $20 cards (the $5 one is LOC:VIA5_TASA)
    bool procesando = true;        // ?PROMPT5 "PROCESANDO! POR FAVOR ESPERE...."
    bool imprimirEnIngles = false; // LOC:IMPRIMIRENINGLES
};

class VentasZunController : public QObject {
    Q_OBJECT
  public:
    VentasZunController(ProcessState& glo, const DeploymentSettings& deployment, EntornoVentasZun entorno,
                        QObject* parent = nullptr);
    ~VentasZunController() override;

    // The opening, after the window's sign-in: the configuration record and the stock query.
    void abrir();
    void setRecibos(RecibosTarjetas* recibos) { entorno_.recibos = recibos; }

    // A value button (index into botonesTarjeta()).
    void vender(int boton);
    void setImprimirEnIngles(bool on);
    // One tick of the window's timer (25 hundredths of a second): a pending sale's wait.
    void tick();
    // A close is refused while a sale waits for its reply or its reply is being handled.
    bool puedeCerrar() const;
    void cerrando();

    // The reply dispatcher.
    void ProcesarRespuesta(const xml::ReplyDocument& respuesta);

    const VistaVentasZun& vista() const { return vista_; }
    const storage::Configuracion& configuracion() const { return contexto_->configuracion(); }
    const QString& ciaPedida() const { return ciaPedida_; }
    bool ventaPendiente() const { return familia_->pendiente(); }
    link::ServerLink& servidor() { return *link_; }
    FamiliaPines& familia() { return *familia_; }

  signals:
    void cambio(); // the window shows the values again
    void cerrar(); // the window closes (connected queued)

  private:
    bool ConfirmarVenta(qint64 precio);
    void respuestaExistencia(const xml::ReplyDocument& r);
    void recibo(const xml::ReplyDocument& r, const QString& pinClaro, qint64 pendiente);
    // The company a sale reply is recorded under: "VIA", "COL", or the one the reply names (the requested one
    // when it names none).
    QString ciaRecibo(const xml::ReplyDocument& r) const;

    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoVentasZun entorno_;
    link::ContextoVenta* contexto_ = nullptr; // who sells, the clerk's messages, the sale's record
    link::ServerLink* link_ = nullptr;
    FamiliaPines* familia_ = nullptr;
    VistaVentasZun vista_;
    QString ciaPedida_;
    bool cerrada_ = false;
};

} // namespace vexa::pines
