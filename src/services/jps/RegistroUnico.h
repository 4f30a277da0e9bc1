#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "receipts/ResultadoVenta.h"
#include "sales/link/ContextoVenta.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/ServerLink.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

// The Registro Unico service of the lottery window: the search of a customer's pending receipts on the
// provider's HTTP query service, and the payment of one of them over the server link. The search goes through
// the lottery window's web link (its reply roots are registered with the lottery controller); the payment has
// a link of its own.
namespace vexa::jps {

class JpsController;

// RUQ: one receipt of the customer ("Recibo", "Evento", "Monto").
struct ReciboRU {
    QString RECIBO, EVENTO, MONTO;
    bool operator==(const ReciboRU&) const = default;
};

// LOC:TIPOBUSQUEDA.
enum TipoBusqueda : int { PorTiquete = 10, PorCedula = 1, PorTelefono = 7 };

// The service's deployment values: RUUsuario, RUClave (sealed), PuertoConsultaRU, PuertoPagoRU.
struct AccesoRU {
    QString usuario, clave;
    quint16 puertoConsulta = 11015;
    quint16 puertoPago = 11051;
    static AccesoRU from(const DeploymentSettings& deployment);
};

// The search URL: every value percent-encoded.
QByteArray urlConsultaRU(const QString& host, int tipo, const QString& llave, const AccesoRU& acceso);

// Who pays and with which document number.
using PagadorRU = link::FirmaDocumento;
// The ru_pago request text, each value escaped.
QString solicitudPagoRU(const ReciboRU& recibo, const PagadorRU& pagador);

// The search fields as the window shows them.
struct VistaRU {
    QString recibo, nombreServicio, nombreEvento, monto; // LOC:RU_RECIBO, _NOMBRESERVICIO, _NOMBREEVENTO, _MONTO
    QString nombre, id;                                  // XML:NOMBRE, XML:ID
    QVector<ReciboRU> recibos;                           // RUQ
    bool buscando = false;
    bool pagando = false;
};

// What the payment leaves for the recording: the reply's values and the receipt paid.
struct PagoRU {
    receipts::ResultadoVenta venta; // CiaPedida "RU", correlativo, fecha, hora, valor, telefono, ice_transid, ...
    ReciboRU recibo;
    QString nombre, id;   // XML:NOMBRE, XML:ID
    QString nombreEvento; // LOC:RU_NOMBREEVENTO
};

struct EntornoRU {
    link::MessageSink mostrar;
    std::function<bool(const QString& texto, const QString& titulo)> preguntar; // Yes / No, default No
    std::function<void(const PagoRU&)> registrar;                             // RegistrarPagoRU
    std::function<QDate()> hoy;
    std::function<QString()> vendedor, nombreVendedor; // the signed-in clerk's login and full name
    int openTimeoutMs = 8000;
    int tickIntervalMs = 250; // 0: ticks given by hand (tick())
};

inline constexpr const char* TextoSinRecibo = "Tiene que traer un numero de recibo";
inline constexpr const char* TextoSinEvento = "Tiene que seleccionar un evento de la lista.";
inline constexpr const char* TextoReciboIncompleto =
    "El recibo elegido no trae numero o monto: no se puede pagar.|No se envio nada.";
inline constexpr const char* TextoBusquedaDescartada =
    "La busqueda del recibo se dejo sin terminar para atender la consulta de la JPS.|Busque el recibo de "
    "nuevo.";
inline constexpr int TicksPagoRU = 130;

// The status line after a search that answered: how many receipts it found.
QString estatusRecibosEncontrados(int cuantos);

class RegistroUnico : public QObject {
    Q_OBJECT
  public:
    RegistroUnico(JpsController& jps, ProcessState& glo, const DeploymentSettings& deployment, EntornoRU entorno,
                  QObject* parent = nullptr);

    void setTipo(int tipo) { tipo_ = tipo; }
    int tipo() const { return tipo_; }
    void setLlave(const QString& llave) { llave_ = llave.left(20); }

    void Buscar();             // "Buscar"
    void PagarEvento(int fila); // "Pagar Evento" with the chosen RUQ row (-1: none)
    // The clerk drops the search under way ("Cancelar", the window closing): a search moves no money.
    void cancelarBusqueda();
    void tick() { link_->tick(); }

    const VistaRU& vista() const { return vista_; }
    bool ocupado() const { return vista_.buscando || vista_.pagando; }
    // Only a payment waiting for its reply holds the window open.
    bool puedeCerrar() const { return !vista_.pagando; }
    link::ServerLink& enlace() { return *link_; }

  signals:
    void cambio();
    void cerrar();
    // A search answered with the customer's receipts: `cuantos` rows (none: 0), told on the status line too.
    void encontrados(int cuantos);

  private:
    void respuestaConsulta(const xml::ReplyDocument& doc);
    void faltaConsulta(const xml::ReplyDocument& doc);
    void ProcesarRespuestaPagoRU(const xml::ReplyDocument& doc);
    void fallo(link::ServerLink::Failure failure, const QString& texto);
    void terminar();

    JpsController& jps_;
    ProcessState& glo_;
    AccesoRU acceso_;
    EntornoRU entorno_;
    link::ServerLink* link_ = nullptr;
    link::ContextoVenta* contexto_ = nullptr; // the clerk, the clerk's messages, the payment in flight
    VistaRU vista_;
    int tipo_ = PorTiquete;
    QString llave_;
    ReciboRU pagado_;
};

} // namespace vexa::jps
