#pragma once

#include "core/OperacionPendiente.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "sales/link/Requests.h"

#include <QObject>
#include <QString>

#include <functional>

// A request that moves money, from the moment before it leaves until its rows are written or its reply
// refuses it. Its pending record (core/OperacionPendiente.h) is what survives a crash: every sale and payment
// window keeps one of these and goes through it, so no window writes or deletes a record of its own.
//
//   abrir()      before the request leaves: the record is written, in the transaction that advances the
//                document counter when the request carries one. False: nothing may be sent.
//   descartar()  nothing went out, or the reply refused the operation: the record is deleted.
//   entregar()   the reply confirmed it: the record's number goes with the sale's values to the recording,
//                which deletes the record in the transaction of the operation's rows (registrarOperacion).
//   abandonar()  no usable reply (a time-out, a lost connection, a reply about something else): the record
//                stays, and the next start asks the peer about it or names it to the clerk.
//
// One operation at a time. After descartar(), entregar() or abandonar() the object no longer knows the
// record: a number handed on is never deleted here again (numbers are reused once deleted).
namespace vexa::link {

class ServerLink;

class OperacionEnVuelo : public QObject {
    Q_OBJECT
  public:
    explicit OperacionEnVuelo(QObject* parent = nullptr);

    // A record of `clase` sent from `ventana` by the clerk of `id`, prepared now; the caller adds what its kind
    // has (company, numbers, amount, ...).
    static pendientes::OperacionPendiente nueva(const QString& clase, const QString& ventana, const Identity& id);

    // Writes `op` (one operation at a time: refused while another is open). With `config`, the document
    // counter of configuration record 1 is advanced in the same transaction: *config then holds the saved
    // record, and the record's Correlativo and Documento are the new number ("retailer-number"). False, with a
    // Spanish text for the clerk, when nothing could be written: the request must not go out.
    bool abrir(pendientes::OperacionPendiente op, storage::Configuracion* config, QString* error);
    // Writes `op` after `antes`, in one transaction: `antes` moves what must move with the record (a counter
    // of its own) and may fill the record's fields; false from it (with *error set) writes nothing.
    using EnLaTransaccion = std::function<bool(pendientes::OperacionPendiente& op, storage::Error* error)>;
    bool abrir(pendientes::OperacionPendiente op, const EnLaTransaccion& antes, QString* error);

    bool abierta() const { return op_.Id != 0; }
    const pendientes::OperacionPendiente& operacion() const { return op_; }

    void descartar();   // the record is deleted (a failure is logged: the record then stays for the next start)
    qint64 entregar();  // the record's number for the rows' transaction (0 when none is open)
    void abandonar();   // the record stays for the next start

    // The link's failures before this operation's request went out (no connection, a request too large)
    // discard the record: nothing can have been made. Failures after it leave the record to the window.
    // Once the request is out, the record keeps the host and port it went to (pendientes::anotarDestino).
    void vigilar(ServerLink& link);
    // The request went out by another way than the watched link (a top-up by HTTP): the link's failures (of
    // the re-queries that follow) no longer discard the record.
    void marcarEnviada() { enviada_ = abierta(); }

  signals:
    void guardada(qint64 id);  // the record (and the counter) are committed; the request has not left yet
    void entregada(qint64 id); // a reply confirmed it: the rows are about to be written

  private:
    pendientes::OperacionPendiente op_;
    bool enviada_ = false; // the request of the open operation has gone out on the watched link
};

// Writes an operation's rows (`filas`) and deletes its pending record `pendiente` (0: it has none) in one
// transaction: after a crash the operation has either its rows or its record, never both and never neither.
// False, with nothing of either kept, when any of it fails.
bool registrarOperacion(qint64 pendiente, const std::function<bool(storage::Error*)>& filas,
                        storage::Error* error = nullptr);

} // namespace vexa::link
