#pragma once

// The pendientes folder holds the start-up's review of the operations left pending by a crash (this file). It
// belongs to the services layer and uses services/sanaa, sales (the top-up's re-query), core and platform.

#include "core/GrupoSanaa.h"
#include "core/OperacionPendiente.h"
#include "core/ProcessState.h"
#include "platform/Clerk.h"
#include "platform/storage/Rows.h"
#include "sales/telemas/ReconsultaPendientes.h"
#include "services/sanaa/EnlaceSanaa.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class QTimer;

// At start, before the main window and its requests: every operation whose pending record outlived its window
// (a crash, a power cut, a time-out) is dealt with, oldest first, one at a time, on the application's own
// event loop (nothing here waits):
// - a top-up is asked about with `reconsulta` (ReconsultaPendientes): a confirmation records the sale and
// offers
//   its receipt, a refusal is told, no answer is told and keeps the record;
// - a SANAA payment or reversal: already in the audit table (a row of its notice written after the payment's
//   record, the reversed payment marked) it ends without a word; a reversal whose notice has a row written
//   after its record (the notice was paid again, so the reversal went through) marks the payment it
//   reversed and ends; else its notice is consulted ("00") at the SANAA host of the configuration record: a
//   payment the host shows paid ("1") is recorded (its audit row from the consult, with the record's clerk,
//   in the transaction that ends the record), its receipt printed and the clerk told under which day it
//   went (its own; today's when its own day's closing was made already, so the next closing carries it); a
//   reversal the host shows made (the notice unpaid again, "0") is marked with the record's supervisor and
//   time; the opposite flag is told and ends the record; a reply that does not say (another or no notice,
//   a field out of its layout, a flag neither "0" nor "1", "1" while another SANAA record of the notice is
//   unsettled) is told and keeps the record, as no answer does;
// - any other kind: the clerk is told that it may have been made, with its details and how to check it.
// Each record gets one round of its re-query with the sale's time-outs. Each notice waits until the clerk has
// read it (continuar()); only then does a record that was answered or shown go. A record no answer settles
// stays for the next start, unless a supervisor ends it after reading it (darPorRevisada(), kept in the
// terminal's audit table). The window over it (wnRevisionPendientes) shows the progress.
namespace vexa::pendientes {

// The wait for a top-up's re-query reply, in ticks: what the top-up window gives its own re-queries, from the
// first of them to its give-up.
inline constexpr int TicksReconsultaVenta = telemas::TickAbandono - telemas::TicksReconsulta.front();

struct EntornoRevision {
    telemas::TeleMasRecibos* recibos = nullptr; // a confirmed top-up: its row and its receipt
    std::function<void()> imprimirReciboSanaa;  // a recorded SANAA payment's receipt, from GLO's MOD
    int openTimeoutMs = 8000;                   // each connection attempt to the server, as a sale's
    int openTimeoutSanaaMs = 15000;             // the connection to the SANAA host, as the payment's
    int timeoutTicks = TicksReconsultaVenta;    // the wait for a top-up's reply, in ticks
    int tickIntervalMs = 250;                   // the ticks' interval; 0: only tick() counts (tests)
    std::function<QDateTime()> reloj;           // the terminal's date and time (default: the system's)
    QString carpeta; // where the SANAA closing writes its reconciliation files (default: the working folder)
};

// What the clerk must read before the check goes on. A "|" starts a new line.
struct Aviso {
    QString titulo;
    QString texto;
    clerk::Icon icono = clerk::Icon::Exclamation;
    bool seQueda = false; // the record stays for the next start
};

// The texts of the notices (the details are pendientes::detalles()).
QString textoResultadoDesconocido(const OperacionPendiente& op);
QString textoRecargaRechazada(const OperacionPendiente& op, const QString& motivo);

class RevisionPendientes : public QObject {
    Q_OBJECT
  public:
    enum class Estado {
        Inactiva,    // before iniciar()
        Consultando, // a re-query of the current record is under way
        Avisando,    // a notice waits for the clerk (aviso())
        Terminada,   // every record has been dealt with
    };
    Q_ENUM(Estado)

    RevisionPendientes(ProcessState& glo, EntornoRevision entorno, QObject* parent = nullptr);
    ~RevisionPendientes() override;

    void setRecibos(telemas::TeleMasRecibos* recibos); // before iniciar()

    // Reads the records and starts on the first at once; terminado() follows the last (posted when there is
    // none).
    void iniciar();
    // The clerk has read the notice: its record goes unless it stays, and the next one is dealt with.
    void continuar();
    // A notice of a record that stays (no answer settled it) may be ended by a supervisor who has read it:
    // the terminal's audit table keeps the user, the time and the record's details (pendientes::revisadas()),
    // the record goes and the next one is dealt with. False (nothing done) when no such notice is shown or
    // the record cannot be ended (*error).
    bool puedeDarPorRevisada() const;
    bool darPorRevisada(const QString& login, const QString& nombre, QString* error = nullptr);
    // One tick of the wait for a reply, the server's or the SANAA host's (the own timer calls it unless
    // tickIntervalMs is 0).
    void tick();

    Estado estado() const { return estado_; }
    const Aviso& aviso() const { return aviso_; }
    int total() const { return int(cola_.size()); }
    int numero() const { return indice_ + 1; }           // 1-based: the record being dealt with
    int restantes() const { return total() - numero(); } // records after this one
    const OperacionPendiente& actual() const { return actual_; }
    QString textoProgreso() const; // "Operacion 2 de 3 (quedan 1)"
    QString textoEstado() const;   // what is under way, empty while a notice waits

  signals:
    void cambio();
    void terminado();

  private:
    void siguiente();
    void avisar(Aviso aviso);
    void alReconsultar(telemas::ReconsultaPendientes::Resultado r);
    void consultarSanaa();
    void alResponderSanaa(const QByteArray& respuesta);
    void sinRespuestaSanaa(const QString& detalle);
    bool yaAsentada(const OperacionPendiente& op) const;
    bool pagadoDespues(const OperacionPendiente& op) const;
    void registrarPagoSanaa(const GrupoSanaa& consulta);
    void marcarReversionSanaa();
    void noDijo(const QString& motivo); // the reply does not say what became of the operation
    void terminarSinAviso(); // the record has ended already: on to the next one
    // The record ended with its audit row (`hecho`), or the clerk is told `fallo` and it stays.
    bool asentada(bool hecho, const QString& fallo, const QString& registro);

    ProcessState& glo_;
    EntornoRevision entorno_;
    telemas::ReconsultaPendientes* reconsulta_ = nullptr;
    sanaa::EnlaceSanaa* sanaa_ = nullptr;
    QTimer* ticker_ = nullptr;
    storage::Configuracion config_;
    QVector<OperacionPendiente> cola_;
    OperacionPendiente actual_;
    int indice_ = -1;
    Estado estado_ = Estado::Inactiva;
    Aviso aviso_;
};

} // namespace vexa::pendientes
