#pragma once

#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/Clerk.h"
#include "platform/storage/Rows.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"
#include "sales/pines/FamiliaPines.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>

// The logic of the internet PIN window wnMacrotel, without a screen: RACSA internet access sold in colones
// and Gamex memberships sold in dollars. The stock query and the Gamex rates, the value buttons, the Yes/No
// question that confirms a sale, and the reply dispatcher. A member of the PIN window family: the sale, its
// wait and its "respuesta" reply go through FamiliaPines; the server sends the login in "racLogin" (scrambled)
// where the other windows send the PIN. Tests drive it directly, with the timer's ticks given by hand.
namespace vexa::pines {

// One value button: what it shows and what it sells.
struct BotonInternet {
    const char* control;  // the control's name
    const char* caption;  // its caption before any stock reply, with its key
    int tecla;            // its function key (2 = F2 ...)
    const char* cia;      // "RAC" or "GAM"
    qint64 monto;         // cents: colones for RAC, dollars for GAM
    const char* elemento; // the element of the stock reply that hides it
};
inline constexpr int NumeroInternet = 5;
const std::array<BotonInternet, NumeroInternet>& botonesInternet();
inline constexpr int BotonKids = 3;    // "F5 = Gamex Kids ..."
inline constexpr int BotonPremium = 4; // "F6 = Gamex Premium ..."

// The Gamex rates are decimals with 2 places, kept scaled by 100.
inline constexpr int DecimalesTasaGamex = 2;
inline constexpr qint64 TasaGamexUno = 100;

// The price in whole colones of a dollar amount (cents) at a rate scaled by 100, rounded half away from zero;
// std::nullopt past 64 bits (a rate no stock reply gives: they are bounded when read).
std::optional<qint64> colonesGamex(qint64 dolaresCentimos, qint64 tasa);
// The rate as the window shows it: two decimals, "," between thousands, right-aligned in 9 positions (empty
// for a rate past 64 bits once scaled).
QString textoTasaGamex(qint64 tasa);
// The question that confirms a sale of `cia` ("RAC" or any other: Gamex) of `monto` cents.
QString preguntaVentaInternet(const QString& cia, qint64 monto);

// The window's values a confirmed sale is recorded with.
struct DatosInternet {
    QString CiaPedida;    // "RAC" or "GAM": the pressed button's company decides the receipt
    qint64 Pendiente = 0; // the sale's pending-operation record: deleted with its row
};

// Where the sales of the window are recorded and printed (see receipts/recibos/RecibosMacrotel.h).
class RecibosInternet {
  public:
    virtual ~RecibosInternet() = default;
    // The login in clear; the reply gives the rest.
    virtual void ImprimirReciboRacsaInternet(const xml::ReplyDocument& r, const QString& loginClaro,
                                             const DatosInternet& datos) = 0;
    virtual void ImprimirReciboGamex(const xml::ReplyDocument& r, const QString& loginClaro,
                                     const DatosInternet& datos) = 0;
};

// What the controller needs from around it. Every member but recibos has a working default.
struct EntornoMacrotel {
    link::MessageSink mostrar; // messages to the clerk (default: the clerk's default sink)
    // The Yes/No question (No by default); by default nothing is confirmed.
    std::function<bool(const QString& texto, const QString& titulo)> preguntar;
    RecibosInternet* recibos = nullptr;
    // The signed-in clerk (default: the login kit's current login and name of GLO's APPNUM).
    std::function<QString()> loginVendedor;
    std::function<QString()> nombreVendedor;
    int openTimeoutMs = 8000; // each connection attempt
};

// Everything the window shows.
struct VistaMacrotel {
    std::array<bool, NumeroInternet> oculto{};
    bool botonesHabilitados = true; // off from a confirmed sale on
    std::array<QString, NumeroInternet> caption;
    qint64 tasaKids = 0;    // LOC:GMX_TASA795
    qint64 tasaPremium = 0; // the Premium card's rate
    bool existencia = false; // the stock reply has arrived
};

// The deployment key of the support line named after every code-word message.
inline constexpr const char* TelefonoSoporteKey = "TelefonoSoporte";

class MacrotelController : public QObject {
    Q_OBJECT
  public:
    MacrotelController(ProcessState& glo, const DeploymentSettings& deployment, EntornoMacrotel entorno,
                       QObject* parent = nullptr);
    ~MacrotelController() override;

    // The opening, after the window's sign-in: the configuration record and the stock query.
    void abrir();
    void setRecibos(RecibosInternet* recibos) { entorno_.recibos = recibos; }

    // A value button (index into botonesInternet()).
    void vender(int boton);
    // One tick of the window's timer: a pending sale's wait.
    void tick();
    // A close is refused while a sale waits for its reply or its reply is being handled.
    bool puedeCerrar() const;
    void cerrando();

    // The reply dispatcher.
    void ProcesarRespuesta(const xml::ReplyDocument& respuesta);

    const VistaMacrotel& vista() const { return vista_; }
    const storage::Configuracion& configuracion() const { return contexto_->configuracion(); }
    const QString& ciaPedida() const { return ciaPedida_; }
    bool ventaPendiente() const { return familia_->pendiente(); }
    link::ServerLink& servidor() { return *link_; }

  signals:
    void cambio(); // the window shows the values again
    void cerrar(); // the window closes (connected queued)

  private:
    void respuestaExistencia(const xml::ReplyDocument& r);
    void recibo(const xml::ReplyDocument& r, const QString& loginClaro, qint64 pendiente);

    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoMacrotel entorno_;
    link::ContextoVenta* contexto_ = nullptr; // who sells, the clerk's messages, the sale's record
    link::ServerLink* link_ = nullptr;
    FamiliaPines* familia_ = nullptr;
    VistaMacrotel vista_;
    QString ciaPedida_;
    bool cerrada_ = false;
};

} // namespace vexa::pines
