#pragma once

#include "core/OperacionPendiente.h"
#include "core/ProcessState.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/ServerLink.h"
#include "sales/telemas/TeleMasController.h"

#include <QObject>

// A top-up whose pending record outlived its window (a crash, a power cut, a time-out) is asked about with
// `reconsulta`: its own documento, first at the host and port its sale went to (kept in the record), then,
// when that host does not answer, at its operator's own hosts (the first, then its alternate) as the top-up
// window connects, without moving ServidorActual. Only an answer that says what became of the top-up ends
// the record: a confirmation with an amount its row can hold adds its row and offers its receipt exactly as
// the top-up window would (and the record goes with the row); a refusal about it (the top-up's own reply, one
// naming its documento, or "no such sale") is reported to the caller, who tells the clerk and ends it. An
// answer without a code, about another operation or sale, with a malformed amount, or saying the server could
// not look (link::sinConsulta), and no answer at all, keep the record and record nothing.
namespace vexa::telemas {

struct EntornoReconsulta {
    TeleMasRecibos* recibos = nullptr; // records and prints a confirmed sale (as the top-up window does)
    int openTimeoutMs = 8000;          // each connection attempt
    int timeoutTicks = 120;            // ticks of tickIntervalMs without a reply: no answer
    int tickIntervalMs = IntervaloTickMs;
};

// What the clerk is told of a pending top-up that got no answer about it (the record stays); `servidor` is
// what the server said instead (that it could not look), if anything.
QString textoSinRespuesta(const pendientes::OperacionPendiente& recarga, const QString& servidor = {});

class ReconsultaPendientes : public QObject, private VentanaRecarga {
    Q_OBJECT
  public:
    enum class Resultado {
        Registrada,   // the server confirmed it: its row is there (added now or before), the record is gone
        NoRegistrada, // the server confirmed it, but its row could not be added (the clerk saw why)
        Rechazada,    // the server says the top-up was not made (motivo() says why)
        SinRespuesta, // no connection, no reply, or a reply that does not say what became of this top-up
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
    // The server's text of a refusal, or of an answer that it could not look.
    const QString& motivo() const { return motivo_; }
    link::ServerLink& servidor() { return *link_; }

  signals:
    void terminada(vexa::telemas::ReconsultaPendientes::Resultado resultado);

  private:
    void consultarOperador();
    QByteArray solicitud() const;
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
    bool enDestino_ = false; // asking the host the sale went to; the operator's hosts come next
};

} // namespace vexa::telemas
