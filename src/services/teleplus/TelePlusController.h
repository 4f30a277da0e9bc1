#pragma once

// services/teleplus: the TelePlus collection and activation, without a screen. Services layer: uses receipts,
// sales, core and platform.

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"
#include "platform/xml/ReplyDocument.h"
#include "receipts/ResultadoVenta.h"
#include "receipts/SaleRecording.h"
#include "sales/link/ContextoVenta.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

// The logic of the TelePlus window wnRecargaTelePlus, without a screen: a collection on a customer contract
// (mode "0") or a new customer's activation (any other mode: its price is asked at the opening), the checks
// and confirmations, the document counter, the reply dispatcher and the wait for the reply. The window
// (services/ui/wnRecargaTelePlus.h) is a thin view over it; tests drive it directly, ticks given by hand.
namespace vexa::teleplus {

// A sale waits this many ticks of IntervaloTickMs for its reply.
inline constexpr int TicksEspera = 130;
inline constexpr int IntervaloTickMs = 250;

inline constexpr const char* MensajeSinMonto = "No se pudo obtener el monto de la activacion.";

// What the confirmation window shows.
struct Confirmacion {
    bool activacion = false;
    QString contrato; // collection only
    QString nombre;
    qint64 monto = 0; // cents
};

// The receipt operations the dispatcher hands a reply to (receipts/recibos/RecibosTelePlus.h).
class RecibosTelePlus {
  public:
    virtual ~RecibosTelePlus() = default;
    virtual void ImprimirReciboTelePlus(const receipts::ResultadoVenta& venta, receipts::TopUpWindow& w) = 0;
    virtual void ImprimirReciboActivacionTelePlus(const receipts::ResultadoVenta& venta,
                                                  receipts::TopUpWindow& w) = 0;
};

struct EntornoTelePlus {
    link::MessageSink mostrar;                           // messages (default: the link's default sink)
    std::function<bool(const Confirmacion&)> confirmar; // the confirmation window; default: no
    RecibosTelePlus* recibos = nullptr;
    std::function<QString()> loginVendedor; // default: the login kit's current login and name
    std::function<QString()> nombreVendedor;
    std::function<QDate()> hoy;
    int openTimeoutMs = 8000;
    int intervaloTickMs = IntervaloTickMs; // the link's own timer; 0: ticks come from tick()
};

struct Vista {
    bool tab1 = false, tab2 = false, tab3 = false; // "Recaudacion ", "Activacion", "Cobertura"
    QString titulo;
    bool cobrarHabilitado = true;   // ?BUTTON1
    bool activarHabilitado = false; // ?BUTTON3: only a price above 0 enables it
    bool ocupado = false;           // the wait cursor
    QString contrato, nombre;       // LOC:CONTRATO (12), LOC:NOMBRE (40)
    QString valor;                  // LOC:VALOR (20): digits as typed, then blanks
    QString actNombre, actTel1, actTel2;
    bool actVerificacion = false;
    qint64 valorACobrar = 0; // LOC:VALORACOBRAR, cents
};

class TelePlusController : public QObject, private receipts::TopUpWindow {
    Q_OBJECT
  public:
    enum class Espera { Nada, Monto, Cobro, Activacion };

    TelePlusController(const QString& modo, ProcessState& glo, const DeploymentSettings& deployment,
                       EntornoTelePlus entorno, QObject* parent = nullptr);
    ~TelePlusController() override;

    void setRecibos(RecibosTelePlus* r) { entorno_.recibos = r; }

    // The opening: the configuration record, tabs and title by mode; in activation mode the price request.
    void abrir();

    void setContrato(const QString& t) { vista_.contrato = t.left(12); }
    void setNombre(const QString& t) { vista_.nombre = t.left(40); }
    void setValor(const QString& t);
    void setActNombre(const QString& t) { vista_.actNombre = t.left(50); }
    void setActTel1(const QString& t) { vista_.actTel1 = t.left(20); }
    void setActTel2(const QString& t) { vista_.actTel2 = t.left(20); }
    void setActVerificacion(bool on) { vista_.actVerificacion = on; }

    void cobrar();    // "Cobrar"
    void siguiente(); // "SIGUIENTE "
    void activar();   // "Activar"

    void tick(); // one tick of the reply's wait (when the link has no timer of its own)
    bool puedeCerrar() const;
    void cerrando();

    void ProcesarRespuestaTelePlus(const xml::ReplyDocument& r);

    const Vista& vista() const { return vista_; }
    Espera espera() const { return espera_; }
    const storage::Configuracion& configuracion() const { return contexto_->configuracion(); }
    link::ServerLink& servidor() { return *link_; }
    const QString& ciaPedida() const { return ciaPedida_; }

  signals:
    void cambio();
    void cerrar();     // the window closes (connected queued)
    void mostrarTab2(); // "SIGUIENTE ": TAB2 shown and selected

  private:
    void EnviarRecaudacionTelePlus();
    void EnviarActivacionTelePlus();
    // A request without a record (the activation's price).
    void enviar(Espera espera, const QByteArray& request);
    // A collection or activation: its record and the counter, then `solicitud` built from the saved record
    // and sent. False when nothing could be written (the clerk has been told).
    bool enviarPago(const QString& clase, const QString& operacion, const QString& cia, qint64 monto,
                    Espera espera, const std::function<QByteArray()>& solicitud);
    void esperar(Espera espera); // the wait for a request's reply begins
    void trasEnvio();            // the send returned: a failure at once has ended the wait
    void respuestaVenta(const xml::ReplyDocument& r, bool activacion);
    void respuestaMonto(const xml::ReplyDocument& r);
    void terminarSinRespuesta(Espera cual);
    void onLinkFailed(link::ServerLink::Failure failure);

    // receipts::TopUpWindow
    void clearForAnother() override {}
    void resetWaiting() override {}
    void close() override { emit cerrar(); }

    QString modo_;
    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoTelePlus entorno_;
    link::ContextoVenta* contexto_ = nullptr; // who sells, the clerk's messages, the payment in flight
    link::ServerLink* link_ = nullptr;
    Vista vista_;
    Espera espera_ = Espera::Nada;
    QString ciaPedida_;
    qint64 precio_ = 0; // the activation's price, cents
    bool atendiendo_ = false;
    bool cerrada_ = false;
};

} // namespace vexa::teleplus
