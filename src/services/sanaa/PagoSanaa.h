#pragma once

#include "core/GrupoSanaa.h"
#include "core/ProcessState.h"
#include "platform/Clerk.h"
#include "platform/storage/Rows.h"
#include "sales/link/ContextoVenta.h"
#include "services/sanaa/EnlaceSanaa.h"
#include "services/sanaa/TramaSanaa.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

// The logic of the SANAA payment window wnPagoSANAA, without a screen: consult a bill by notice or account,
// pay it (the audit row, the message counter, the receipt, the confirmation), and the messages of every
// failure. Tests drive it directly with the ticks given by hand.
namespace vexa::sanaa {

inline constexpr const char* TextoConsultar = "Consultar";
inline constexpr const char* TextoPagar = "Pagar";

// What the payment needs from around it.
struct EntornoPagoSanaa {
    clerk::MessageSink* mensajes = nullptr;  // default: the application's sink
    clerk::YesNoQuestion* pregunta = nullptr; // the payment's question; without one nothing is paid
    std::function<QString()> loginCajero;     // the signed-in clerk (default: the sign-in of GLO's APPNUM)
    std::function<QString()> nombreCajero;
    std::function<QDateTime()> reloj;        // the terminal's date and time (default: the system's)
    std::function<void()> imprimirRecibo;    // PrintReciboSanaa, printing from GLO's MOD
    int openTimeoutMs = 15000;
};

// The sale context of a SANAA window: its clerk (default: the sign-in of GLO's APPNUM) and its messages.
link::ContextoVenta* contextoSanaa(ProcessState& glo, const QString& ventana, clerk::MessageSink* mensajes,
                                   std::function<QString()> login, std::function<QString()> nombre,
                                   QObject* parent);

// The failures of a request, shared by the payment and the reversal.
QString mensajeNoConecta();
QString mensajeResultadoDesconocido(const QString& que, qint64 aviso, const QString& detalle);

class PagoSanaaController : public QObject {
    Q_OBJECT
  public:
    PagoSanaaController(ProcessState& glo, EntornoPagoSanaa entorno, QObject* parent = nullptr);

    // The configuration record (the first in file order); false when there is none.
    bool abrir();

    void setValorConsulta(const QString& valor) { valorConsulta_ = valor.left(15); }
    // ?BTNCONSULTAR: consult, or pay when its text is "Pagar".
    void BTNCONSULTAR();
    void limpiar(); // "Limpiar"
    void tick();    // one tick of the window's timer
    bool puedeCerrar() const { return !enlace_.ocupado(); }
    void cerrando();

    const GrupoSanaa& dta() const { return dta_; }
    const QString& valorConsulta() const { return valorConsulta_; }
    const QString& pagado() const { return pagado_; }       // LOC:PAGADO: "SI", "NO" or blank
    const QString& textoBoton() const { return textoBoton_; }
    bool ocupado() const { return enlace_.ocupado(); }
    const storage::Configuracion& configuracion() const { return config_; }
    EnlaceSanaa& enlace() { return enlace_; }

  signals:
    void cambio();
    void cerrar();

  private:
    void enviar(const QByteArray& trama, std::function<bool()> alAbrir = {});
    void ProcesarRespuestaSanaa(const QByteArray& r);
    void alFallar(EnlaceSanaa::Fallo f, net::TcpClient::Error e, const QString& texto);
    void registrarPago();
    // The payment's pending record, with the message counter, once the connection stands; false (the clerk
    // told) when nothing could be written: the request does not leave.
    bool guardarPago();
    void mostrar(const QString& texto, const QString& titulo = {}, clerk::Icon icono = clerk::Icon::Exclamation);
    DatosTrama datosTrama() const;

    ProcessState& glo_;
    EntornoPagoSanaa entorno_;
    EnlaceSanaa enlace_;
    link::ContextoVenta* contexto_ = nullptr; // the clerk, the messages, the payment in flight
    storage::Configuracion config_;
    GrupoSanaa dta_;
    QString valorConsulta_;
    QString pagado_;
    QString textoBoton_ = QString::fromLatin1(TextoConsultar);
    QString host_;
    quint16 puerto_ = 0;
};

} // namespace vexa::sanaa
