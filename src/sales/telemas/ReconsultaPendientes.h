#pragma once

#include "core/OperacionPendiente.h"
#include "core/ProcessState.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/ServerLink.h"
#include "sales/telemas/TeleMasController.h"

#include <QObject>

// A top-up whose pending record outlived its window (a crash, a power cut, a time-out) is asked about with
// `reconsulta`: its own documento, first at the host and port its sale went to (kept in the record), then
// its operator's fail-over, as the top-up window re-queries. A
// reply that confirms the sale adds its row and offers its receipt exactly as the top-up window would (and
// the record goes); a reply that refuses it, or no answer, is reported to the caller, who tells the clerk.
// The reply's code is read as the top-up window reads it (link::resultado): a reply without one is no answer.
namespace vexa::telemas {

struct EntornoReconsulta {
    TeleMasRecibos* recibos = nullptr; // records and prints a confirmed sale (as the top-up window does)
    int openTimeoutMs = 8000;          // each connection attempt
    int timeoutTicks = 120;            // ticks of tickIntervalMs without a reply: no answer
    int tickIntervalMs = IntervaloTickMs;
};

// What the clerk is told of a pending top-up that got no answer (the record stays).
QString textoSinRespuesta(const pendientes::OperacionPendiente& recarga);

class ReconsultaPendientes : public QObject, private VentanaRecarga {
    Q_OBJECT
  public:
    enum class Resultado {
        Registrada,   // the server confirmed it: its row is there (added now or before), the record is gone
        NoRegistrada, // the server confirmed it, but its row could not be added (the clerk saw why)
        Rechazada,    // the server says the top-up was not made (motivo() says why)
        SinRespuesta, // no connection, no reply, a reply that is not about this top-up or carries no code
    };
    Q_ENUM(Resultado)

    ReconsultaPendientes(ProcessState& glo, EntornoReconsulta entorno, QObject* parent = nullptr);
    ~ReconsultaPendientes() override;

    void setRecibos(TeleMasRecibos* recibos) { entorno_.recibos = recibos; }
    // Sends `reconsulta` for the top-up `recarga`; terminada() follows (never from within this call).
    void consultar(const pendientes::OperacionPendiente& recarga);
    bool enCurso() const { return enCurso_; }
    // The record being asked about (its clerk is the one the receipt names).
    const pendientes::OperacionPendiente& actual() const { return actual_; }
    const QString& motivo() const { return motivo_; } // the server's text of a refusal
    link::ServerLink& servidor() { return *link_; }

  signals:
    void terminada(vexa::telemas::ReconsultaPendientes::Resultado resultado);

  private:
    void respuesta(const xml::ReplyDocument& r);
    void sinRespuesta();
    void terminar(Resultado r);

    // VentanaRecarga: a recorded sale leaves nothing of a window to clear or close.
    void limpiarParaOtra() override {}
    void esperaEnCero() override {}
    void cerrarVentana() override {}

    ProcessState& glo_;
    EntornoReconsulta entorno_;
    link::ServerLink* link_ = nullptr;
    pendientes::OperacionPendiente actual_;
    QString motivo_;
    bool enCurso_ = false;
};

} // namespace vexa::telemas
