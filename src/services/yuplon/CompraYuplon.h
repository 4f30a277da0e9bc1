#pragma once

// services/yuplon: the Yuplon offers and the purchase of a coupon, without a screen. Services layer: uses
// receipts, sales, core and platform.

#include "core/OfertaYuplon.h"
#include "core/ProcessState.h"
#include "receipts/ResultadoVenta.h"
#include "sales/link/ContextoVenta.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/ServerLink.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

// The purchase of a Yuplon coupon for the current offer: the buyer's four fields checked, the price confirmed,
// the sale "venta_yuplon" sent over the server link to the Yuplon host, and the confirmed sale handed to its
// recording.
namespace vexa::yuplon {

inline constexpr quint16 PuertoYuplonPredeterminado = 11060;
inline constexpr int TicksVentaYuplon = 130; // of 250 ms: the sale's time-out
inline constexpr int RespuestaYuplonBytes = 2000;

// LOC:CEDULA (20), LOC:NOMBRE (50), LOC:CELULAR (20), LOC:CORREO (255).
struct Comprador {
    QString cedula, nombre, celular, correo;
};

// Who sells and with which document number.
using Vendedor = link::FirmaDocumento;

// The offer's price (text) read as a number, in cents; 0 when it is no number.
qint64 precioCentimos(const QString& precio);
// The price as the confirmation and the request write it: a whole number without separators, right-aligned in
// 9 positions ("15000" -> "    15000").
QString precioNueve(const QString& precio);
// "DESEA COMPAR RECIBO <code> POR UN MONTO DE <price> COLONES".
QString preguntaCompra(const OfertaYuplon& oferta);
// The venta_yuplon request text, every value escaped.
QString solicitudVentaYuplon(const Comprador& c, const OfertaYuplon& oferta, const Vendedor& v);

// A sale the server confirmed, as its recording needs it.
struct VentaYuplonHecha {
    receipts::ResultadoVenta venta; // CiaPedida "YUPLON"; pin: the coupon code; fecha, hora: the terminal's
    Comprador comprador;
    OfertaYuplon oferta;
};

struct EntornoCompra {
    link::MessageSink mostrar;
    std::function<bool(const QString& texto, const QString& titulo)> preguntar; // Yes / No, default No
    std::function<void(const VentaYuplonHecha&)> registrar;                    // RegistrarVentaYuplon
    std::function<QDateTime()> ahora;                                          // the terminal's clock
    std::function<QString()> vendedor, nombreVendedor; // the signed-in clerk's login and full name
    QString host;                                      // ServidorYuplon (empty: ServidorPredeterminado)
    quint16 port = PuertoYuplonPredeterminado;         // PuertoYuplon
    int openTimeoutMs = 8000;
    int tickIntervalMs = 250; // 0: ticks given by hand (tick())
};

inline constexpr const char* TextoSinCedula = "Tiene que digitar numero de cedula";
inline constexpr const char* TextoSinNombre = "Tiene que digitar el nombre del cliente";
inline constexpr const char* TextoSinCelular = "Tiene que digitar numero de telefono celular";
inline constexpr const char* TextoSinCorreo = "Tiene que digitar correo electronico";
inline constexpr const char* TextoSinPrecio =
    "La oferta no tiene un precio valido: no se puede comprar.|No se envio nada.";

// compraYuplon without a screen.
class CompraController : public QObject {
    Q_OBJECT
  public:
    CompraController(ProcessState& glo, OfertaYuplon oferta, EntornoCompra entorno, QObject* parent = nullptr);

    // "Comprar": the fields, the confirmation (No: the window closes), the counter, the request.
    void SolicitarVentaYuplon(const Comprador& comprador);
    void tick() { link_->tick(); }

    const OfertaYuplon& oferta() const { return oferta_; }
    bool enviando() const { return enviando_; }
    link::ServerLink& enlace() { return *link_; }

  signals:
    void cambio();
    void cerrar();

  private:
    void ProcesarRespuestaYuplon(const xml::ReplyDocument& doc);
    void fallo(link::ServerLink::Failure failure, const QString& texto);
    void terminarEspera();

    ProcessState& glo_;
    OfertaYuplon oferta_;
    EntornoCompra entorno_;
    link::ServerLink* link_ = nullptr;
    link::ContextoVenta* contexto_ = nullptr; // the clerk, the clerk's messages, the purchase in flight
    Comprador comprador_;
    bool enviando_ = false;
};

} // namespace vexa::yuplon
