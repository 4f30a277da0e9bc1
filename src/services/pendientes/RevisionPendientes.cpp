/*
 * Works through a queue of stored pending operations as a small state machine. siguiente() loads a
 * record into actual_ and picks its path, which ends either in a notice that waits for continuar()
 * or in a posted call of siguiente(). Results come back through signals of the top-up re-query and
 * of the SANAA link, and their handlers drop what arrives outside Consultando or for another kind
 * of record. Once a record has been ended together with its audit entry, actual_.Id is set to 0 so
 * that it is not deleted again. iniciar() must run first, since it fills the queue and reads the
 * configuration that the SANAA steps use.
 */
#include "services/pendientes/RevisionPendientes.h"

#include "platform/WorkFolder.h"
#include "platform/net/NetLog.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "services/sanaa/ArchivoReconciliacion.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/sanaa/CamposFijos.h"
#include "services/sanaa/PagoSanaa.h"
#include "services/sanaa/TramaSanaa.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

namespace vexa::pendientes {

// Carries the supervisor's ending of a record; the steps of the check itself go to net::logTalk.
Q_LOGGING_CATEGORY(lcPendientes, "vexa.pendientes")

namespace {
// Belongs only in notices raised with seQueda true: with false, continuar() would delete the
// record that this text promises to keep.
const QString QuedaPendiente =
    QStringLiteral("||La operacion queda pendiente: se consultara de nuevo en el proximo inicio.");

// Both kinds share the consult and its reply handler; Clase decides afterwards which paid flag
// means that the operation was done.
bool esSanaa(const OperacionPendiente& op) {
    return op.Clase == clase::PagoSanaa || op.Clase == clase::ReversoSanaa;
}

// The notice as the SANAA consult sends it: 10 digits; 0 when the record holds none that fits.
qint64 avisoDe(const OperacionPendiente& op) {
    const qint64 aviso = sanaa::numeroDeTexto(op.Aviso);
    // The limit is the largest number that fits ten digits: 9999999999 passes and 10000000000
    // becomes 0. siguiente() does not consult a 0 and shows the unknown-result notice instead.
    return aviso > 9999999999LL ? 0 : aviso;
}

// The audit row a record names in its Datos, by its row number: 0 when it names none.
qint64 filaDe(const OperacionPendiente& op, const QString& dato) {
    // A missing key gives an invalid QVariant, which converts to 0 just as a stored 0 does.
    // Callers that must tell the two apart test Datos.contains() first.
    return op.Datos.value(dato).toLongLong();
}

QString dia(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// Serves the kinds that have nobody to ask, and also a SANAA record whose notice number cannot be
// used.
QString textoResultadoDesconocido(const OperacionPendiente& op) {
    return QStringLiteral("Esta operacion pudo haberse hecho, pero el terminal se cerro antes de conocer su "
                          "resultado:|") +
           detalles(op) +
           QStringLiteral("||Para saber si se hizo, revise la bitacora web del dia en la ventana principal o "
                          "consulte al operador.");
}

// An empty reason drops its separator too, so the notice does not end in blank lines.
QString textoRecargaRechazada(const OperacionPendiente& op, const QString& motivo) {
    return QStringLiteral("La recarga pendiente no se hizo:|") + detalles(op) +
           (motivo.isEmpty() ? QString() : QStringLiteral("||") + motivo);
}

RevisionPendientes::RevisionPendientes(ProcessState& glo, EntornoRevision entorno, QObject* parent)
    : QObject(parent), glo_(glo), entorno_(std::move(entorno)) {
    // The defaults go in before the members below are built, so later code can call reloj and read
    // carpeta without testing them.
    if (!entorno_.reloj)
        entorno_.reloj = [] { return QDateTime::currentDateTime(); };
    if (entorno_.carpeta.isEmpty())
        entorno_.carpeta = workfolder::get();
    telemas::EntornoReconsulta e;
    e.recibos = entorno_.recibos;
    e.openTimeoutMs = entorno_.openTimeoutMs;
    e.timeoutTicks = entorno_.timeoutTicks;
    e.tickIntervalMs = 0; // its ticks come from this check's tick(), with the SANAA host's
    reconsulta_ = new telemas::ReconsultaPendientes(glo_, e, this);
    connect(reconsulta_, &telemas::ReconsultaPendientes::terminada, this, &RevisionPendientes::alReconsultar);
    sanaa_ = new sanaa::EnlaceSanaa(this);
    sanaa_->openTimeoutMs = entorno_.openTimeoutSanaaMs;
    connect(sanaa_, &sanaa::EnlaceSanaa::respuesta, this, &RevisionPendientes::alResponderSanaa);
    // The kind of failure and the socket error are ignored because the outcome is the same for
    // all: a notice with the text, and the record kept.
    connect(sanaa_, &sanaa::EnlaceSanaa::fallo, this,
            [this](sanaa::EnlaceSanaa::Fallo, net::TcpClient::Error, const QString& texto) {
                sinRespuestaSanaa(texto);
            });
    // Only created and wired here; iniciar() starts it, and only for a positive interval.
    ticker_ = new QTimer(this);
    connect(ticker_, &QTimer::timeout, this, &RevisionPendientes::tick);
}

RevisionPendientes::~RevisionPendientes() = default;

void RevisionPendientes::setRecibos(telemas::TeleMasRecibos* recibos) {
    entorno_.recibos = recibos;
    // The re-query was given its pointer in the constructor, so changing entorno_ alone would not
    // reach it.
    reconsulta_->setRecibos(recibos);
}

void RevisionPendientes::iniciar() {
    storage::Error error;
    cola_ = todas(&error);
    // siguiente() increments before it reads, so -1 makes the first record index 0.
    indice_ = -1;
    // If the record with key 1 is not found, config_ keeps what it had; consultarSanaa() checks
    // the destination and the bank code before it sends.
    if (auto con = storage::TypedTable<storage::Configuracion>().get(QStringLiteral("CON:XCONCODIGO"), {1}))
        config_ = *con;
    if (entorno_.tickIntervalMs > 0)
        ticker_->start(entorno_.tickIntervalMs);
    if (error) {
        // With the queue empty, the clerk's continuar() leads siguiente() straight to Terminada.
        // seQueda is set as well, so no stored record is touched after a failed read.
        cola_.clear();
        avisar(
            {QStringLiteral("Error"),
             error.message + QStringLiteral("|Las operaciones pendientes se revisaran en el proximo inicio."),
             clerk::Icon::Exclamation, true});
        return;
    }
    if (cola_.isEmpty())
        QTimer::singleShot(0, this, &RevisionPendientes::siguiente); // terminado() from the event loop
    else
        siguiente(); // the first record shows at once
}

// Advances the index on entry, so it must run exactly once per record. Apart from the first
// record, callers post it with a zero timer: a run of records then does not nest calls, and the
// slot that finished the previous one returns first.
void RevisionPendientes::siguiente() {
    if (++indice_ >= cola_.size()) {
        // Steps back to the last record so the counters stay in range: with 3 records the index
        // reaches 3 and returns to 2, giving numero() 3 and restantes() 0. An empty queue returns
        // to -1, giving 0 and 0.
        indice_ = int(cola_.size()) - 1;
        estado_ = Estado::Terminada;
        ticker_->stop();
        emit cambio();
        emit terminado();
        return;
    }
    actual_ = cola_.at(indice_);
    net::logTalk(QStringLiteral("operacion pendiente %1 de %2: %3 %4")
                     .arg(numero())
                     .arg(total())
                     .arg(actual_.Clase, actual_.Documento));
    if (actual_.Clase == clase::Recarga) {
        // Set before consultar(), because alReconsultar() discards a result that arrives in
        // another state.
        estado_ = Estado::Consultando;
        emit cambio();
        reconsulta_->consultar(actual_);
    } else if (esSanaa(actual_) && avisoDe(actual_) != 0) {
        // Looks at the local audit table first, so an operation already settled there needs no
        // connection to the host.
        if (yaAsentada(actual_)) {
            // Paid again and recorded, or the reversal marked, after this record: nothing to tell.
            net::logTalk(QStringLiteral("operacion pendiente %1: ya registrada").arg(actual_.Id));
            storage::Error error;
            if (!storage::Database::inTransaction([&] { return borrar(actual_.Id, &error); }, &error)) {
                // seQueda is true here so that continuar() moves on instead of trying the failed
                // deletion again; the record is met again at the next start.
                avisar({QStringLiteral("Error"), error.message, clerk::Icon::Exclamation, true});
                return;
            }
            terminarSinAviso();
            return;
        }
        // Must come before the calls below. consultarSanaa() can call sinRespuestaSanaa() directly
        // when the configuration is incomplete, and that handler returns silently outside
        // Consultando, which would leave the check stuck with no notice.
        estado_ = Estado::Consultando;
        emit cambio();
        if (actual_.Clase == clase::ReversoSanaa && pagadoDespues(actual_)) {
            // The notice was paid again and recorded after the reversal's record: the host had reversed it
            // (it takes no payment of a paid bill). Its consult would show the new payment.
            net::logTalk(QStringLiteral("operacion pendiente %1: aviso pagado de nuevo").arg(actual_.Id));
            marcarReversionSanaa();
            return;
        }
        consultarSanaa();
    } else {
        // seQueda is false: asking again at the next start would tell no more, so the record goes
        // once the clerk has read this.
        avisar({QStringLiteral("Operacion sin confirmar"), textoResultadoDesconocido(actual_),
                clerk::Icon::Exclamation, false});
    }
}

// The only way into Avisando. The notice and the state are both in place before cambio(), so a
// listener can read aviso() at once; nothing advances until continuar() or darPorRevisada().
void RevisionPendientes::avisar(Aviso aviso) {
    aviso_ = std::move(aviso);
    estado_ = Estado::Avisando;
    emit cambio();
}

void RevisionPendientes::continuar() {
    // A second call for the same notice is ignored. The state leaves Avisando below, before
    // siguiente() is posted, so a double click cannot skip a record.
    if (estado_ != Estado::Avisando)
        return;
    const Aviso leido = aviso_;
    aviso_ = Aviso{};
    estado_ = Estado::Consultando;
    // An Id of 0 means that the record has already been ended with its audit entry, so only the
    // notice is left to clear.
    if (!leido.seQueda && actual_.Id != 0) {
        storage::Error error;
        if (!borrar(actual_.Id, &error)) {
            // The new notice stays, so the next continuar() goes on to the following record
            // instead of repeating the deletion.
            avisar({QStringLiteral("Error"), error.message, clerk::Icon::Exclamation, true});
            return;
        }
    }
    emit cambio();
    QTimer::singleShot(0, this, &RevisionPendientes::siguiente);
}

bool RevisionPendientes::puedeDarPorRevisada() const {
    // The Id test leaves out a notice that has no stored record behind it.
    return estado_ == Estado::Avisando && aviso_.seQueda && actual_.Id != 0;
}

bool RevisionPendientes::darPorRevisada(const QString& login, const QString& nombre, QString* error) {
    if (!puedeDarPorRevisada())
        return false;
    storage::Error fallo;
    // The qualifier is needed: inside the class the plain name finds this member function. On
    // failure the state and the notice are unchanged, so the supervisor can try again.
    if (!pendientes::darPorRevisada(actual_, login, nombre, entorno_.reloj(), &fallo)) {
        if (error)
            *error = fallo.message;
        return false;
    }
    // A local copy, because replace() changes it in place: "A|B" is logged as "A; B", on one line.
    QString detalle = detalles(actual_);
    qCInfo(lcPendientes).noquote()
        << QStringLiteral("Operacion pendiente %1 dada por revisada por %2 (%3): %4")
               .arg(actual_.Id)
               .arg(login.trimmed(), nombre.trimmed(), detalle.replace(QLatin1Char('|'), QStringLiteral("; ")));
    actual_.Id = 0; // ended: continuar() has nothing left to delete
    aviso_.seQueda = false;
    continuar();
    return true;
}

// Deletes nothing itself: the caller must have ended the stored record before calling it.
void RevisionPendientes::terminarSinAviso() {
    estado_ = Estado::Consultando;
    emit cambio();
    QTimer::singleShot(0, this, &RevisionPendientes::siguiente);
}

// Both are ticked without checking which one is waiting, as records are dealt with one at a time.
void RevisionPendientes::tick() {
    reconsulta_->servidor().tick();
    sanaa_->tick();
}

void RevisionPendientes::alReconsultar(telemas::ReconsultaPendientes::Resultado r) {
    // Drops a result that comes when no top-up is being asked about, so it cannot raise a notice
    // over another record.
    if (estado_ != Estado::Consultando || actual_.Clase != clase::Recarga)
        return;
    using R = telemas::ReconsultaPendientes::Resultado;
    switch (r) {
    case R::Registrada:
        QTimer::singleShot(0, this, &RevisionPendientes::siguiente); // recorded, its receipt offered
        return;
    // The server said yes but the local row is missing, so the record stays and the next start can
    // try again.
    case R::NoRegistrada:
        avisar(
            {QStringLiteral("Error"),
             QStringLiteral("El servidor confirmo la recarga, pero no quedo registrada en este terminal:|") +
                 detalles(actual_) + QuedaPendiente,
             clerk::Icon::Exclamation, true});
        return;
    // A refusal is a final answer, so the record goes once it has been read.
    case R::Rechazada:
        avisar({QStringLiteral("Mensaje"), textoRecargaRechazada(actual_, reconsulta_->motivo()),
                clerk::Icon::Exclamation, false});
        return;
    case R::SinRespuesta:
        avisar(
            {QStringLiteral("Aviso"), telemas::textoSinRespuesta(actual_, reconsulta_->motivo()),
             clerk::Icon::Exclamation, true});
        return;
    }
}

void RevisionPendientes::consultarSanaa() {
    QString host;
    quint16 puerto = 0;
    QString error;
    // A destination or bank code that is lacking takes the same exit as a host that does not
    // answer: nothing is sent and the record stays.
    if (!sanaa::destinoSanaa(config_, &host, &puerto, &error)) {
        sinRespuestaSanaa(error);
        return;
    }
    if (config_.CODIGOBANCO.trimmed().isEmpty()) {
        sinRespuestaSanaa(QStringLiteral("Falta el codigo de banco (CODIGOBANCO) en la configuracion."));
        return;
    }
    // Width 10, base 10, filled with zeros: 12345 is sent as "0000012345".
    const QString aviso = QStringLiteral("%1").arg(avisoDe(actual_), 10, 10, QLatin1Char('0'));
    const sanaa::DatosTrama datos{config_.CODIGOCAJA, config_.CODIGOBANCO, config_.CORELATIVOSANAA,
                                  entorno_.reloj()};
    sanaa_->enviar(host, puerto, sanaa::tramaConsulta(aviso, datos));
}

// Tests the reply from the outside in: number fields, notice, paid flag, then a rival record. Each
// test that fails ends in noDijo(), which keeps the record; only a reply that passes them all may
// write to the audit table or end the record.
void RevisionPendientes::alResponderSanaa(const QByteArray& respuesta) {
    if (estado_ != Estado::Consultando || !esSanaa(actual_))
        return;
    // The checks of a broken consult reply are the payment window's: a bill read from one settles nothing.
    const QString campo = sanaa::campoNumericoInvalido(respuesta);
    if (!campo.isEmpty()) {
        noDijo(QStringLiteral("la respuesta no tiene el formato esperado: el campo %1 no trae un numero").arg(campo));
        return;
    }
    GrupoSanaa dta;
    sanaa::leerRespuesta(respuesta, dta, sanaa::Lectura::Todo);
    const qint64 aviso = avisoDe(actual_);
    const bool pago = actual_.Clase == clase::PagoSanaa;
    if (dta.Aviso != aviso) {
        const QString mensaje = sanaa::recortado(dta.ErrorMessage).trimmed();
        // Builds the reason from what the reply holds. Another notice 5 with the message "X" gives
        // "respondio por el aviso 5: X"; notice 0 with no message leaves it empty, and the
        // fallback text below is used.
        QString motivo = dta.Aviso != 0 ? QStringLiteral("respondio por el aviso %1").arg(dta.Aviso) : QString();
        if (!mensaje.isEmpty())
            motivo += (motivo.isEmpty() ? QString() : QStringLiteral(": ")) + mensaje;
        noDijo(motivo.isEmpty() ? QStringLiteral("la respuesta no trae el aviso") : motivo);
        return;
    }
    const sanaa::EstadoPagado estadoAviso = sanaa::estadoPagado(dta.Pagado);
    if (estadoAviso == sanaa::EstadoPagado::Ilegible) {
        noDijo(dta.Pagado.trimmed().isEmpty()
                   ? QStringLiteral("la marca de pagado viene en blanco")
                   : QStringLiteral("la marca de pagado es \"%1\", no 0 ni 1").arg(dta.Pagado));
        return;
    }
    const bool pagado = estadoAviso == sanaa::EstadoPagado::Pagado;
    if (pagado) {
        // With a payment and a reversal of the notice both unsettled, "paid" fits either story (the reversal
        // failed and the payment was never made, or both were): it settles neither.
        for (const OperacionPendiente& otra : todas())
            if (otra.Id != actual_.Id && esSanaa(otra) && avisoDe(otra) == aviso) {
                noDijo(QStringLiteral("lo muestra PAGADO, pero hay otra operacion pendiente del mismo aviso, %1 "
                                      "del %2: no se sabe cual de las dos lo dejo asi")
                           .arg(otra.Clase == clase::PagoSanaa ? QStringLiteral("un pago")
                                                               : QStringLiteral("una reversion"),
                                otra.Hora.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
                return;
            }
    }
    // The flag agrees with the operation in two cases: a payment shown paid, or a reversal shown
    // unpaid. The two mixed cases fall through to the notices below, which say that the operation
    // was not done.
    if (pago && pagado) {
        registrarPagoSanaa(dta);
        return;
    }
    if (!pago && !pagado) {
        marcarReversionSanaa();
        return;
    }
    const QString estado = QStringLiteral("El SANAA muestra el aviso %1 como %2")
                               .arg(aviso)
                               .arg(pagado ? QStringLiteral("PAGADO") : QStringLiteral("NO PAGADO"));
    // The host's answer is definite, so seQueda is false and the record goes after reading; the
    // audit table is left as it was.
    if (pago)
        avisar({QStringLiteral("Pago SANAA no procesado"),
                estado + QStringLiteral(": el pago no se hizo.|") + detalles(actual_) +
                    QStringLiteral("||No esta en el cierre ni en el archivo de reconciliacion."),
                clerk::Icon::Information, false});
    else
        avisar({QStringLiteral("Reversion SANAA no procesada"),
                estado + QStringLiteral(": la reversion no se hizo.|") + detalles(actual_) +
                    QStringLiteral("||El pago sigue en el cierre y en el archivo de reconciliacion."),
                clerk::Icon::Information, false});
}

void RevisionPendientes::noDijo(const QString& motivo) {
    const bool pago = actual_.Clase == clase::PagoSanaa;
    avisar({pago ? QStringLiteral("Pago SANAA sin confirmar") : QStringLiteral("Reversion SANAA sin confirmar"),
            QStringLiteral("El SANAA no dio el estado del aviso %1 (%2).|").arg(avisoDe(actual_)).arg(motivo) +
                detalles(actual_) +
                QStringLiteral("||No se sabe si %1 se proceso: consulte el aviso en la ventana de pagos del "
                               "SANAA o al operador.")
                    .arg(pago ? QStringLiteral("el pago") : QStringLiteral("la reversion")) +
                QuedaPendiente,
            clerk::Icon::Exclamation, true});
}

// Answers from the local audit table alone. False means only that the table does not prove the
// operation settled, and siguiente() then carries on with the host.
bool RevisionPendientes::yaAsentada(const OperacionPendiente& op) const {
    const QVector<storage::SanaaAuditoria> filas = sanaa::filasDelAviso(avisoDe(op));
    if (op.Clase == clase::PagoSanaa) {
        // A row of the notice written after the record: the clerk paid it again and it was recorded. A
        // record that does not know the table's last row (an older one) goes by a payment of the notice
        // still standing from its day on.
        if (op.Datos.contains(DatoFilaAuditoria))
            return pagadoDespues(op);
        // For a record of 10/03, an unreversed row dated 10/03 or later counts and one of 09/03
        // does not. This local dia hides the function of the same name inside the block.
        const qint64 dia = storage::clock::dayNumber(op.Hora.toLocalTime().date());
        for (const storage::SanaaAuditoria& f : filas)
            if (f.Fecha >= dia && f.Reversado == 0)
                return true;
        return false;
    }
    // A reversal: the payment it reverses is marked already (an older record, which does not name it: the
    // notice's rows are all marked).
    if (const qint64 reversada = filaDe(op, DatoFilaReversada)) {
        for (const storage::SanaaAuditoria& f : filas)
            if (f.rowId == reversada)
                return f.Reversado != 0;
        // The named row is not among those of the notice, so nothing is proved here.
        return false;
    }
    // Without this test the loop below would find nothing against it and return true for a notice
    // with no rows.
    if (filas.isEmpty())
        return false;
    for (const storage::SanaaAuditoria& f : filas)
        if (f.Reversado == 0)
            return false;
    return true;
}

// Compares row numbers, not dates: if the table's last row was 41 when the record was written, row
// 42 of this notice is later and row 41 is not. Rows count whether reversed or not. False also
// covers a record that lacks the datum, so it does not prove that no payment followed.
bool RevisionPendientes::pagadoDespues(const OperacionPendiente& op) const {
    if (!op.Datos.contains(DatoFilaAuditoria))
        return false;
    const qint64 antes = filaDe(op, DatoFilaAuditoria);
    for (const storage::SanaaAuditoria& f : sanaa::filasDelAviso(avisoDe(op)))
        if (f.rowId > antes)
            return true;
    return false;
}

void RevisionPendientes::registrarPagoSanaa(const GrupoSanaa& consulta) {
    // The audit row from the consult, with the record's clerk; what the consult leaves blank comes from the
    // record (the BCID and amount of the bill the clerk paid).
    GrupoSanaa dta = consulta;
    if (sanaa::recortado(dta.BCID).trimmed().isEmpty())
        dta.BCID = actual_.Datos.value(QStringLiteral("BCID")).toString();
    if (dta.TotalPagar == 0)
        dta.TotalPagar = actual_.Monto;
    // Its day is the record's, unless that day's closing was made already (its reconciliation file may be
    // with the bank): then today's, so the next closing carries it.
    const QDate suDia = actual_.Hora.toLocalTime().date();
    const QDate hoy = entorno_.reloj().date();
    // For a record of 10/03 checked on 11/03, the payment moves to 11/03 only if the closing of
    // 10/03 exists. A record of today is not moved, even when today's closing is made; the later
    // test on diaRegistro covers that.
    const bool movido = suDia < hoy && sanaa::cierreHecho(config_, suDia, entorno_.carpeta);
    const QDate diaRegistro = movido ? hoy : suDia;
    storage::SanaaAuditoria fila = sanaa::filaDePago(dta, storage::clock::dayNumber(diaRegistro),
                                                     actual_.Vendedor, actual_.NombreVendedor);
    QString error;
    // Passes the record's Id along with the row, so both are settled by one call. If that fails,
    // the method stops before the receipt, and the record stays.
    if (!asentada(sanaa::registrarPagoSanaa(fila, actual_.Id, &error),
                  QStringLiteral("El SANAA muestra el aviso %1 como PAGADO, pero el pago no quedo registrado en "
                                 "este terminal:|")
                          .arg(dta.Aviso) +
                      error,
                  QStringLiteral("pago SANAA registrado el dia %1").arg(dia(diaRegistro))))
        return;
    OperacionPendiente monto = actual_; // the record's amount in its own currency, as the host recorded it
    monto.Monto = dta.TotalPagar;
    // The first arg() fills both %1 places with the notice number; the second fills %2 and %3 in
    // one pass.
    QString texto = QStringLiteral("El SANAA muestra el aviso %1 como PAGADO: el pago quedo registrado en este "
                                   "terminal.|Aviso: %1|Monto: %2|Registrado en el dia: %3")
                        .arg(dta.Aviso)
                        .arg(montoTexto(monto), dia(diaRegistro));
    if (movido)
        texto += QStringLiteral("||El cierre del %1 ya se hizo: este pago va en el cierre del %2 y en su "
                                "archivo de reconciliacion.")
                     .arg(dia(suDia), dia(diaRegistro));
    // Asks about the day finally chosen, so a moved payment can show both paragraphs when today's
    // closing has been made as well.
    if (sanaa::cierreHecho(config_, diaRegistro, entorno_.carpeta))
        texto += QStringLiteral("||El cierre del %1 ya se hizo: hagalo de nuevo para que su archivo de "
                                "reconciliacion lleve este pago.")
                     .arg(dia(diaRegistro));
    texto += QStringLiteral("||La operacion pendiente era:|") + detalles(actual_);
    // Its receipt, as the payment window prints it.
    glo_.MOD = dta;
    // The callback is outside code and may destroy this object before it returns; the guard then
    // prevents touching members. The state is still Consultando during the printing, so
    // continuar() does nothing until the notice is up.
    QPointer<RevisionPendientes> vivo(this);
    if (entorno_.imprimirReciboSanaa)
        entorno_.imprimirReciboSanaa();
    if (vivo)
        avisar({QStringLiteral("Pago SANAA registrado"), texto, clerk::Icon::Information, false});
}

void RevisionPendientes::marcarReversionSanaa() {
    // The payment the record names; when it names none but knows the table's last row, no row of the
    // notice was standing when it was written (a row after it is a new payment, never to be marked).
    qint64 fila = filaDe(actual_, DatoFilaReversada);
    // fila now tells three cases apart: the row the record names, 0 for an older record that gives
    // no clue, and -1 for no row to mark.
    if (fila == 0 && actual_.Datos.contains(DatoFilaAuditoria))
        fila = -1;
    QString error;
    const sanaa::Reversion hecho =
        sanaa::marcarReversion(avisoDe(actual_), storage::clock::timeNumber(actual_.Hora.toLocalTime().time()),
                               actual_.Vendedor, &error, actual_.Id, fila);
    if (asentada(hecho != sanaa::Reversion::Error,
                 QStringLiteral("La reversion del aviso %1 se hizo, pero no quedo marcada en este terminal:|"
                                "Error actualizando Auditoria ")
                         .arg(avisoDe(actual_)) +
                     error,
                 QStringLiteral("reversion SANAA marcada")))
        terminarSinAviso();
}

// The common end of both audit writes. True means the caller may go on and actual_.Id is 0; false
// means a notice is already up, so the caller must return without raising another.
bool RevisionPendientes::asentada(bool hecho, const QString& fallo, const QString& registro) {
    if (!hecho) {
        avisar({QStringLiteral("Error"), fallo + QLatin1Char('|') + detalles(actual_) + QuedaPendiente,
                clerk::Icon::Exclamation, true});
        return false;
    }
    // Logged before the Id is cleared, or the entry would name operation 0.
    net::logTalk(QStringLiteral("operacion pendiente %1: %2").arg(actual_.Id).arg(registro));
    actual_.Id = 0; // ended with its audit row
    return true;
}

// Reached from a failed link and from the configuration checks in consultarSanaa(). The guard
// drops a failure that comes after the record has been dealt with.
void RevisionPendientes::sinRespuestaSanaa(const QString& detalle) {
    if (estado_ != Estado::Consultando || !esSanaa(actual_))
        return;
    const bool pago = actual_.Clase == clase::PagoSanaa;
    avisar(
        {pago ? QStringLiteral("Pago SANAA sin confirmar") : QStringLiteral("Reversion SANAA sin confirmar"),
         sanaa::mensajeResultadoDesconocido(pago ? QStringLiteral("el pago") : QStringLiteral("la reversion"),
                                            avisoDe(actual_), detalle) +
             QLatin1Char('|') + detalles(actual_) + QuedaPendiente,
         clerk::Icon::Exclamation, true});
}

QString RevisionPendientes::textoProgreso() const {
    // Tested before Terminada, because a run with no records ends in that state too and would
    // otherwise read as 0 reviewed.
    if (cola_.isEmpty())
        return QStringLiteral("Sin operaciones pendientes");
    if (estado_ == Estado::Terminada)
        return QStringLiteral("Revisadas %1 operaciones").arg(total());
    return QStringLiteral("Operacion %1 de %2 (quedan %3)").arg(numero()).arg(total()).arg(restantes());
}

QString RevisionPendientes::textoEstado() const {
    switch (estado_) {
    // This state also covers the moment between continuar() and the posted siguiente(), when
    // actual_ and so this text still belong to the record just read.
    case Estado::Consultando:
        if (actual_.Clase == clase::Recarga)
            return QStringLiteral("Consultando la recarga al servidor...");
        if (esSanaa(actual_))
            return QStringLiteral("Consultando el aviso al SANAA...");
        return {};
    case Estado::Terminada:
        return QStringLiteral("Revision terminada");
    default:
        return {};
    }
}

} // namespace vexa::pendientes
