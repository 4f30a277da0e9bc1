#pragma once

#include "core/ProcessState.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/ServerLink.h"
#include "sales/telemas/TeleMasController.h"
#include "sales/telemas/VentaPendiente.h"

#include <QObject>
#include <QVector>

// At start, before the main window's own requests: every top-up whose pending-sale record outlived its
// window (a crash, a power cut, a time-out) is asked about with `reconsulta` (its own documento, its
// operator's pool), one after the other. A reply that confirms the sale adds its row and offers its receipt
// exactly as the top-up window would; a reply that refuses it deletes the record; no answer keeps the record
// and tells the clerk the top-up's time-out text with the telephone, the amount and the documento.
namespace vexa::telemas {

struct EntornoReconsulta {
    link::MessageSink mostrar;        // messages to the clerk
    TeleMasRecibos* recibos = nullptr; // records and prints a confirmed sale (as the top-up window does)
    int openTimeoutMs = 8000;         // each connection attempt
    int timeoutTicks = 120;           // ticks of tickIntervalMs without a reply: no answer
    int tickIntervalMs = IntervaloTickMs;
};

// The text the clerk sees for a pending top-up that got no answer.
QString textoSinRespuesta(const VentaPendiente& venta);

class ReconsultaPendientes : public QObject, private VentanaRecarga {
    Q_OBJECT
  public:
    ReconsultaPendientes(ProcessState& glo, EntornoReconsulta entorno, QObject* parent = nullptr);
    ~ReconsultaPendientes() override;

    // Reads the pending records and asks about the first; terminado() follows once every record is handled
    // (posted at once when there is none).
    void iniciar();
    void setRecibos(TeleMasRecibos* recibos) { entorno_.recibos = recibos; } // before iniciar()
    int restantes() const { return int(cola_.size()) + (enCurso_ ? 1 : 0); }
    // The record being asked about (its clerk is the one the receipt names).
    const VentaPendiente& actual() const { return actual_; }
    link::ServerLink& servidor() { return *link_; }

  signals:
    void terminado();

  private:
    void siguiente();
    void respuesta(const xml::ReplyDocument& r);
    void sinRespuesta();

    // VentanaRecarga: a recorded sale leaves nothing of a window to clear or close.
    void limpiarParaOtra() override {}
    void esperaEnCero() override {}
    void cerrarVentana() override {}

    ProcessState& glo_;
    EntornoReconsulta entorno_;
    link::ServerLink* link_ = nullptr;
    QVector<VentaPendiente> cola_;
    VentaPendiente actual_;
    bool enCurso_ = false;
};

} // namespace vexa::telemas
