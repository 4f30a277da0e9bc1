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
#include <QVector>

#include <array>
#include <functional>

// The logic of the PIN sale window wnVenderPines, without a screen: the list of PIN companies from the
// server, the PIN types of the chosen company (kept in the TipoPin table for the vouchers and the reprint), the
// question and the confirmation of a sale, and the reply dispatcher. A member of the PIN window family
// (FamiliaPines): the sale, its wait and its "respuesta" reply go through it. Tests drive it directly, with
// the timer's ticks given by hand.
namespace vexa::pines {

// A company of the list (?LIST1).
struct EmpresaPin {
    QString nombre; // text of 25
    QString codigo; // text of 10
};

// A PIN type of the chosen company (?LIST2).
struct TipoPinVenta {
    QString codigo; // text of 10
    QString nombre; // text of 25
    qint64 valor = 0; // whole colones (a value that is no number lists as 0)
};

// The codes of the companies with receipts of their own.
inline constexpr const char* CiaConsultaLegal = "CLE";
inline constexpr const char* CiaTitiOnline = "TITI";
inline constexpr const char* CiaMudis = "MUD";

// The window's values a confirmed sale is recorded with.
struct DatosPin {
    QString CiaPedida;     // the company code of the sale
    QString CodigoTipoPin; // the type's code and name
    QString NombreTipoPin;
    qint64 Pendiente = 0;  // the sale's pending-operation record: deleted with its row
};

// Where the sales of the window are recorded and printed (see receipts/recibos/RecibosVenderPines.h).
class RecibosPines {
  public:
    virtual ~RecibosPines() = default;
    virtual void ImprimirReciboConsultaLegal(const xml::ReplyDocument& r, const QString& pinClaro,
                                             const DatosPin& datos) = 0;
    virtual void ImprimirReciboTitiOnline(const xml::ReplyDocument& r, const QString& pinClaro,
                                          const DatosPin& datos) = 0;
    virtual void ImprimirReciboMudis(const xml::ReplyDocument& r, const QString& pinClaro,
                                     const DatosPin& datos) = 0;
    // A sale of a company without a receipt of its own: recorded, and its PIN shown to the clerk.
    virtual void RegistrarSinRecibo(const xml::ReplyDocument& r, const QString& pinClaro, const DatosPin& datos) = 0;
};

// The code of a PIN type as the TipoPin table keys it: a whole number 1..32767; 0 for any other code (such a
// type is listed and sold, but not kept in the table).
qint64 codigoTipoPinComoNumero(const QString& codigo);
// Keeps the types in the TipoPin table, each code once: a code already there is left as it is, silently.
// Returns how many were added.
int guardarTiposPin(const QVector<TipoPinVenta>& tipos);

// What the controller needs from around it. Every member but recibos has a working default.
struct EntornoVenderPines {
    link::MessageSink mostrar; // messages to the clerk (default: the clerk's default sink)
    // The Yes/No question (No the default); by default nothing is sold.
    std::function<bool(const QString& texto, const QString& titulo)> preguntar;
    // The confirmation window "Confimacion de venta de PIN"; by default nothing confirms.
    std::function<bool(const telemas::Confirmacion&)> confirmar;
    RecibosPines* recibos = nullptr;
    // The signed-in clerk (default: the login kit's current login and name of GLO's APPNUM).
    std::function<QString()> loginVendedor;
    std::function<QString()> nombreVendedor;
    int openTimeoutMs = 8000; // each connection attempt
};

// The pictures of the window, by company.
enum ImagenPines { ImagenTiti, ImagenMudis, ImagenBolsa, ImagenConsultaLegal, NumeroImagenes };

// Everything the window shows.
struct VistaVenderPines {
    QVector<EmpresaPin> empresas; // sorted by name
    QVector<TipoPinVenta> tipos;  // sorted by the code's text
    int empresa = -1;             // the chosen company's row in empresas (-1: none, or not in the list)
    int tipo = -1;                // the chosen type's row in tipos
    bool listaEmpresas = true;    // ?LIST1 shown
    // ?IMAGE2 (TITI Online), ?IMAGE3 (Mudis), ?IMAGE6 (the shop's bag), ?IMAGE1 (Consulta Legal)
    std::array<bool, NumeroImagenes> imagenes{false, false, true, false};
    bool vender = false;  // "Vender" enabled (a type is chosen)
    bool ocupada = false; // a sale waits for its reply: the lists and "Vender" are disabled
};

class VenderPinesController : public QObject {
    Q_OBJECT
  public:
    // mode "1" sells TITI Online only; anything else lists every company.
    VenderPinesController(ProcessState& glo, const DeploymentSettings& deployment, const QString& modo,
                          EntornoVenderPines entorno, QObject* parent = nullptr);
    ~VenderPinesController() override;

    // The opening: the configuration record and the list of companies.
    void abrir();
    void setRecibos(RecibosPines* recibos) { entorno_.recibos = recibos; }

    // A company chosen in ?LIST1 (its row in the view), a type in ?LIST2.
    void elegirEmpresa(int fila);
    void elegirTipo(int fila);
    // "Vender": the question, the confirmation, the sale.
    void vender();
    // One tick of the window's timer (25 hundredths of a second): a pending sale's wait.
    void tick();
    // A close is refused while a sale waits for its reply or its reply is being handled.
    bool puedeCerrar() const;
    void cerrando();

    // The reply dispatcher.
    void ProcesarRespuesta(const xml::ReplyDocument& respuesta);

    const VistaVenderPines& vista() const { return vista_; }
    const storage::Configuracion& configuracion() const { return contexto_->configuracion(); }
    const QString& modo() const { return modo_; }
    const QString& ciaActual() const { return ciaActual_; } // the company whose types are listed
    const QString& ciaVenta() const { return ciaVenta_; }   // the company of the sale
    bool ventaPendiente() const { return familia_->pendiente(); }
    link::ServerLink& servidor() { return *link_; }
    FamiliaPines& familia() { return *familia_; }

  signals:
    void cambio(); // the window shows the values again
    void cerrar(); // the window closes (connected queued)

  private:
    void respuestaPinDis(const xml::ReplyDocument& r);
    void respuestaTipoPin(const xml::ReplyDocument& r);
    void pedirTipos(const QString& codigo, const QString& nombre);
    void recibo(const xml::ReplyDocument& r, const QString& pinClaro, qint64 pendiente);
    void actualizarOcupada();

    ProcessState& glo_;
    DeploymentSettings deployment_;
    QString modo_;
    EntornoVenderPines entorno_;
    link::ContextoVenta* contexto_ = nullptr; // who sells, the clerk's messages, the sale's record
    link::ServerLink* link_ = nullptr;
    FamiliaPines* familia_ = nullptr;
    VistaVenderPines vista_;
    QString ciaActual_, nombreCiaActual_; // the current company
    QString ciaVenta_;                    // the company of the sale, once confirmed
    TipoPinVenta tipoVenta_;              // the type of the sale
    bool cerrada_ = false;
};

} // namespace vexa::pines
