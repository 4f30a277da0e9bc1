/*
 * Sends the main window's queries and acts on their replies: public address, configuration,
 * balance and top-up status. Apart from the address query, which has its own link, requests wait
 * in queue_ and go out one at a time, with current_ holding the one in flight. A reply or a
 * failure clears current_, emits solicitudTerminada and starts the next request from the event
 * loop. ProcesarRespuestaMain() chooses the handler by the reply's operation and uses the request
 * to tell a clerk's question from a silent one. CerrarConexiones() empties the queue and stops
 * further sending.
 */
#include "sales/principal/MainRequests.h"

#include "platform/TextForms.h"
#include "sales/link/Replies.h"

#include "core/main/MainFormat.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"

#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace vexa::principal {

namespace {

constexpr int ReplyBuffer = 200000; // the main window's reply accumulation
constexpr int RequestBuffer = 15000;

link::LinkOptions linkOptions(const MainRequests::Options& o) {
    link::LinkOptions l;
    l.replyBufferBytes = ReplyBuffer;
    l.requestBufferBytes = RequestBuffer;
    l.openTimeoutMs = o.openTimeoutMs;
    l.tickIntervalMs = o.tickIntervalMs;
    // The time-out is counted in whole ticks, rounded down but at least 1: 30000 ms with ticks of
    // 250 ms gives 120, and 100 ms with the same ticks gives 1. Without a tick interval it is 1 as
    // well, which avoids a division by zero.
    l.timeoutTicks = o.tickIntervalMs > 0 ? qMax(1, o.replyTimeoutMs / o.tickIntervalMs) : 1;
    return l;
}

// A text of the reply, or nothing when the reply lacks the element: a missing element is no data.
std::optional<QString> leer(const xml::ReplyDocument& reply, const char* name) {
    const QString n = QString::fromLatin1(name);
    // Presence is tested first because the reader gives a text of its own for a missing element,
    // which would pass for data.
    if (!reply.has(n))
        return std::nullopt;
    return reply.text(n);
}

// A value the record takes only when the reply carries it with some text.
std::optional<QString> leerNoVacio(const xml::ReplyDocument& reply, const char* name) {
    auto v = leer(reply, name);
    // Blanks are removed just for the test. The value returned keeps its own, so callers trim when
    // they need to.
    if (!v || sinBlancosFinales(*v).trimmed().isEmpty())
        return std::nullopt;
    return v;
}

QString cortar(const QString& text, int width) {
    return text.left(width);
}

} // namespace

MainRequests::MainRequests(ProcessState& glo, const Options& options, QObject* parent)
    : QObject(parent), glo_(glo), options_(options) {
    // Two links, so that the address query neither waits for the queue nor holds it up.
    service_ = new link::ServerLink(
        glo_, linkOptions(options_), [this](const xml::ReplyDocument& d) { alResponder(d); }, this);
    // The link shows a failed connection or an oversize reply itself: only for what the clerk asked for.
    service_->setMessageSink([this](const link::LinkMessage& m) {
        // The sink reads current_ to know who asked, so current_ must still be set while the link
        // reports. With no request in flight the text goes to the log.
        if (current_ && !current_->silencioso)
            link::showMessage(sink_, m);
        else
            qWarning("Solicitud silenciosa de la ventana principal: %s", qPrintable(m.text));
    });
    // Failures are connected for the service link alone. A failed address query leaves the queue
    // untouched and ends in the log.
    connect(service_, &link::ServerLink::failed, this, &MainRequests::alFallar);

    address_ = new link::ServerLink(
        glo_, linkOptions(options_), [this](const xml::ReplyDocument& d) { alResponderReplyIP(d); }, this);
    address_->setMessageSink([](const link::LinkMessage& m) {
        qWarning("Consulta de la direccion publica: %s", qPrintable(m.text)); // silent by design
    });
}

// Raises the flag that encolar(), siguiente() and SolicitarReplyIP() test before sending.
MainRequests::~MainRequests() {
    closing_ = true;
}

link::Identity MainRequests::identidad() const {
    link::Identity id = identity_ ? identity_() : link::Identity{};
    // The last public address received fills in for an identity without one. This comes before
    // clipped() so that the fallback is cut to its field too.
    if (id.IP.isEmpty())
        id.IP = glo_.IP_PUBLICA;
    return id.clipped();
}

void MainRequests::mostrar(const QString& titulo, const QString& texto, link::LinkMessage::Icon icono) {
    link::showMessage(sink_, link::LinkMessage{titulo, texto, icono});
}

// ---- Requests ----

void MainRequests::SolicitarReplyIP() {
    if (closing_)
        return;
    // Sent directly, outside the queue, so it can run while another request waits for its reply.
    address_->send(link::Route::SolicitarReplyIP(glo_), link::replyIP(identidad()));
}

// Queued as silent: a failure goes to the log and not to the clerk. A terminal that sells through
// the web service does not ask for it.
void MainRequests::EnviarActConfig() {
    if (glo_.USAUSAURLVENTA != 0)
        return;
    // The bytes are built now, not when the request leaves the queue, so an address learned in
    // between is not in them.
    encolar({Tipo::ActConfig, true, link::Route::ConectarPinesMain(), link::actConfig(identidad()), {}});
}

void MainRequests::EnviarConsultaSaldo(bool silencioso) {
    if (glo_.USAUSAURLVENTA != 0) {
        // A silent query just stops here, while the clerk who asked is told why there is no
        // balance.
        if (!silencioso)
            mostrar(QString(),
                    QStringLiteral("La consulta de saldo no esta disponible: esta terminal vende por "
                                   "el servicio web (UsaUrlVenta)."));
        return;
    }
    encolar({Tipo::Saldo, silencioso, link::Route::ConectarPinesMain(), link::saldo(identidad()), {}});
}

QString MainRequests::transaccionDeSerie(const QString& serial) {
    // Padded or cut to exactly 20 characters, as the field is stored. "12345678-4321" then gives
    // "4321" and seven blanks, and a serial without a dash gives the whole field.
    const QString field = serial.leftJustified(20, QLatin1Char(' '), true);
    const int dash = field.indexOf(QLatin1Char('-'));
    return dash < 0 ? field : field.mid(dash + 1);
}

QString MainRequests::telefonoDeSerie(const QString& serial) {
    const int dash = serial.indexOf(QLatin1Char('-'));
    // "12345678-4321" gives "12345678". Without a dash there is no telephone to tell apart, so the
    // result is empty.
    return dash < 0 ? QString() : serial.left(dash);
}

void MainRequests::ConsultarRecargaWeb(const RegistroBitacoraWeb& row, const QDate& fechaBitacora) {
    // Trailing blanks are dropped before comparing, as the field has a fixed width. A type other
    // than "ICETA" goes to the Full Movil service.
    if (sinBlancosFinales(row.typepin) == QLatin1String("ICETA"))
        ConsultarRecargaIce(row, fechaBitacora);
    else
        ConsultarRecargaFullmovil(row, fechaBitacora);
}

void MainRequests::ConsultarRecargaIce(const RegistroBitacoraWeb& row, const QDate& fechaBitacora) {
    // The row travels with the request because the answer shown to the clerk takes its telephone,
    // amount and date from here, not from the reply.
    const FilaConsultada fila{row.serialnumber, QString::number(row.facevalue), fechaBitacora};
    encolar({Tipo::ConsultaIce, false, link::Route::ConectarKolbiMain(),
             link::consultaRecargaIce(transaccionDeSerie(row.serialnumber)), fila});
}

void MainRequests::ConsultarRecargaFullmovil(const RegistroBitacoraWeb& row, const QDate& fechaBitacora) {
    const FilaConsultada fila{row.serialnumber, QString::number(row.facevalue), fechaBitacora};
    encolar({Tipo::ConsultaFullmovil, false, link::Route::ConectarFullmovilMain(),
             link::consultaRecargaFullmovil(transaccionDeSerie(row.serialnumber)), fila});
}

// The same query for a row of the local sales table, where the company code picks the service and
// the date has to be converted from its stored form.
void MainRequests::ConsultarUltimaRecargaIce(const storage::Ventas& row) {
    const FilaConsultada fila{row.NumeroSerieTarjeta, link::plainAmount(row.ValorTarjeta),
                              storage::clock::dateOf(row.FechaTransaccion)};
    if (sinBlancosFinales(row.CodigoCompania) == QLatin1String("FMOVIL")) {
        // A Full Movil top-up is asked of its own service, by the transaction it was sold with.
        encolar({Tipo::ConsultaFullmovil, false, link::Route::ConectarFullmovilMain(),
                 link::consultaRecargaFullmovil(transaccionDeSerie(row.NumeroSerieTarjeta)), fila});
        return;
    }
    const QString field = row.NumeroSerieTarjeta.leftJustified(20, QLatin1Char(' '), true);
    // Here the transaction is the last 8 of the 20 characters, not what follows a dash:
    // "ABCDEFGHIJKL12345678" gives "12345678". Thanks to the padding the result has 8 characters
    // even for a short serial, blanks included.
    encolar({Tipo::ConsultaIce, false, link::Route::ConectarKolbiMain(),
             link::consultaRecargaIce(field.mid(12, 8)), fila});
}

// ---- The queue ----

void MainRequests::encolar(Solicitud s) {
    // Requests made after closing are dropped without a signal.
    if (closing_)
        return;
    queue_.enqueue(std::move(s));
    // Goes out at once when the line is free; otherwise siguiente() returns and the request waits
    // its turn.
    siguiente();
}

void MainRequests::siguiente() {
    // Keeps the rule of one request in flight. It also makes an extra call harmless, as when
    // several timers have been set.
    if (closing_ || current_ || queue_.isEmpty())
        return;
    current_ = queue_.dequeue();
    // The global repeats the silent mark while a balance query is out; the reply and alFallar()
    // set it back to 0.
    if (current_->tipo == Tipo::Saldo)
        glo_.SaldoSilencioso = current_->silencioso ? 1 : 0;
    // Copied because a failure reported inside send() runs alFallar(), which clears current_ while
    // the call is still using them.
    const link::Route route = current_->route;
    const QByteArray bytes = current_->bytes;
    QPointer<MainRequests> alive(this);
    const bool sent = service_->send(route, bytes);
    if (!alive)
        return;
    // If alFallar() has already run, current_ is empty and the signal and timer have been taken
    // care of. The test avoids ending the same request twice.
    if (!sent && current_) {
        // Refused without a report of its own: the request ends here.
        current_.reset();
        emit solicitudTerminada();
        // The next request starts from the event loop, so a row of refused requests does not nest
        // call inside call.
        QTimer::singleShot(0, this, &MainRequests::siguiente);
    }
}

void MainRequests::alFallar(link::ServerLink::Failure failure, const QString& text) {
    // Without a request in flight there is nobody to inform and nothing to end, for instance after
    // CerrarConexiones().
    if (!current_)
        return;
    // Copied and cleared before a message is shown, so a request made while the message is up
    // finds the line free.
    const Solicitud s = *current_;
    current_.reset();
    if (s.tipo == Tipo::Saldo)
        glo_.SaldoSilencioso = 0;
    QPointer<MainRequests> alive(this);
    if (!s.silencioso) {
        using F = link::ServerLink::Failure;
        // Three cases stay quiet because the link's own sink has already told the clerk. Showing
        // them here would give two messages for one failure.
        switch (failure) {
        case F::ConnectFailed:
        case F::RequestTooLarge:
        case F::ReplyTooLarge:
            break; // the link has shown it
        case F::TimedOut:
            mostrar(QString(),
                    QStringLiteral("El servidor no respondio a tiempo.|Intente la consulta de nuevo."));
            break;
        case F::ClosedWithoutReply:
        case F::Idle:
            mostrar(QString(), text + QStringLiteral("|Intente la consulta de nuevo."));
            break;
        }
    }
    // The message may have led to this object being deleted; the signal and the timer need it
    // alive.
    if (!alive)
        return;
    emit solicitudTerminada();
    QTimer::singleShot(0, this, &MainRequests::siguiente);
}

void MainRequests::CerrarConexiones() {
    // Set first, so that nothing new is queued while the links close. With current_ empty, a
    // failure reported by close() is ignored by alFallar().
    closing_ = true;
    queue_.clear();
    current_.reset();
    service_->close();
    address_->close();
}

void MainRequests::tick() {
    // Reply time-outs are counted in these ticks, for both links.
    service_->tick();
    if (address_)
        address_->tick();
}

// ---- Replies ----

void MainRequests::alResponderReplyIP(const xml::ReplyDocument& reply) {
    if (reply.rootTag() == QLatin1String("ReplyIPOutput")) {
        glo_.IP_PUBLICA = cortar(reply.text(QStringLiteral("IP")), 20);
        emit ipPublica(glo_.IP_PUBLICA);
        return;
    }
    // Another reply on this link comes without a request: a top-up status is then ignored and a
    // balance counts as silent, but a service-down notice or a configuration is acted on in full.
    ProcesarRespuestaMain(reply, nullptr);
}

void MainRequests::alResponder(const xml::ReplyDocument& reply) {
    std::optional<Solicitud> s = std::move(current_);
    // Moving from an optional leaves it engaged, so without the reset siguiente() would still see
    // a request in flight.
    current_.reset();
    QPointer<MainRequests> alive(this);
    if (reply.rootTag() == QLatin1String("ReplyIPOutput")) {
        glo_.IP_PUBLICA = cortar(reply.text(QStringLiteral("IP")), 20);
        emit ipPublica(glo_.IP_PUBLICA);
    } else {
        // The pointer is to the local copy, which outlives the call even if the handlers start
        // another request.
        ProcesarRespuestaMain(reply, s ? &*s : nullptr);
    }
    // A service-down reply closes everything inside the handler, and then no further request may
    // be started.
    if (!alive || closing_)
        return;
    emit solicitudTerminada();
    QTimer::singleShot(0, this, &MainRequests::siguiente);
}

void MainRequests::ProcesarRespuestaMain(const xml::ReplyDocument& reply, const Solicitud* s) {
    const QString operacion = link::operacion(reply);
    if (operacion == QLatin1String("socket_abajo")) {
        QPointer<MainRequests> alive(this);
        mostrar(QString(), QStringLiteral("Servicio de venta de PINES esta caido"));
        if (!alive)
            return;
        // The links are closed after the clerk has read the message and before the program is told
        // to end.
        CerrarConexiones();
        if (endProgram_)
            endProgram_();
        return;
    }
    if (operacion == QLatin1String("ta_ice_con") || operacion == QLatin1String("ta_fmovil_con")) {
        // Without a row there is no telephone or amount to show. The title below follows the
        // reply's operation, not the kind of request.
        if (!s || (s->tipo != Tipo::ConsultaIce && s->tipo != Tipo::ConsultaFullmovil))
            return; // nobody asked about a row
        const QString titulo = operacion == QLatin1String("ta_ice_con")
                                   ? QStringLiteral("Confirmación ICE")
                                   : QStringLiteral("Confirmación FULL MOVIL");
        mostrar(titulo, mensajeConsultaRecarga(s->fila, reply));
        return;
    }
    if (operacion == QLatin1String("saldo")) {
        // Silent unless it answers a balance query that the clerk made. A balance that comes
        // unasked is therefore not shown as an answer.
        respuestaSaldo(reply, !s || s->tipo != Tipo::Saldo || s->silencioso);
        return;
    }
    if (operacion == QLatin1String("act_config")) {
        respuestaActConfig(reply);
        return;
    }
    // Any other operation: nothing to do.
}

QString MainRequests::mensajeConsultaRecarga(const FilaConsultada& fila, const xml::ReplyDocument& reply) {
    const QString field = fila.serie.leftJustified(20, QLatin1Char(' '), true);
    const int dash = field.indexOf(QLatin1Char('-'));
    // Serial "12345678-4321" for 1000 starts "Telefono: 12345678|TransID: 4321", with the blanks
    // of the padded field after the number. Without a dash the telephone is empty and the whole
    // field is the transaction.
    QString texto = QStringLiteral("Telefono: ") + (dash < 0 ? QString() : field.left(dash)) +
                    QStringLiteral("|TransID: ") + (dash < 0 ? field : field.mid(dash + 1)) +
                    QStringLiteral("|Monto: ") + fila.monto + QStringLiteral("||Estado: ");
    // A reply without detail means that the service could not look up that day. The status stays
    // empty and the date of the row is named instead.
    if (!reply.has(QStringLiteral("detallerecarga"))) {
        texto += QStringLiteral("|Detalle: No se puede consultar recargas del ") + textforms::dateDMY(fila.fecha) +
                 QLatin1Char('.');
        return texto;
    }
    // A reply without its status element shows no status (never the reader's "missing" text).
    if (reply.has(QStringLiteral("estadorecarga")))
        texto += reply.text(QStringLiteral("estadorecarga"));
    texto += QStringLiteral("|Detalle: ") + reply.text(QStringLiteral("detallerecarga"));
    return texto;
}

void MainRequests::respuestaSaldo(const xml::ReplyDocument& reply, bool silencioso) {
    // Kept for silent queries too; a reply without a balance clears the earlier one.
    saldo_ = leer(reply, "saldo").value_or(QString());
    fechaSaldo_ = reply.integer(QStringLiteral("fecha"));
    horaSaldo_ = reply.integer(QStringLiteral("hora"));
    glo_.SaldoSilencioso = 0;
    // A date of 0 marks a retailer that the server does not know. With a date, a silent query just
    // emits the signal and the clerk sees no window.
    if (fechaSaldo_ != 0 && silencioso) {
        emit saldoSilencioso(saldo_);
    } else if (fechaSaldo_ != 0) {
        mostrar(QString(),
                QStringLiteral("Su SALDO a ") + textforms::dateDMY(storage::clock::dateOf(fechaSaldo_)) +
                    QStringLiteral(" : ") + textforms::shortTime(storage::clock::timeOf(horaSaldo_)) +
                    QStringLiteral(" es de ") + saldoAlineado(saldo_) + QStringLiteral(" Colones"),
                link::LinkMessage::Icon::Information);
    } else {
        // A valid reply, not a failure: it is shown even for the silent query.
        mostrar(QStringLiteral("Mensaje de servidor"),
                QStringLiteral("Su codigo de detallista no esta registrado en el servidor!"));
    }
}

bool MainRequests::esNombreDeHost(const QString& text) {
    // Labels of 1 to 63 letters, digits and inner hyphens, joined by dots, 100 characters at most.
    // "servidor1" and a dotted numeric address pass; a scheme, port or path does not, because ":"
    // and "/" are not accepted.
    static const QRegularExpression host(
        QStringLiteral("^(?=.{1,100}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return host.match(text).hasMatch();
}

bool MainRequests::esUrlWeb(const QString& text) {
    // Strict parsing, then http or https with a host. A bare host name has no scheme and fails
    // here.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Works in three independent parts: the stored record, the BNCR number and the service hosts. The
// last two apply whatever the version, even if the record could not be opened.
void MainRequests::respuestaActConfig(const xml::ReplyDocument& reply) {
    versionConfiguracion_ = reply.integer(QStringLiteral("version"));

    storage::TypedTable<storage::Configuracion> table;
    std::optional<storage::Configuracion> con;
    if (table.open())
        con = table.get(QStringLiteral("CON:XCONCODIGO"), {1});
    // Strictly newer: with 7 stored, a reply with 8 rewrites the record, while 7 or 6 leaves it
    // alone.
    if (con && con->VERSIONCONFIGURACION < versionConfiguracion_) {
        // A newer version rewrites the record; what the reply lacks, or leaves empty, keeps its value, and
        // the addresses are taken only as web addresses.
        if (auto ip1 = leerNoVacio(reply, "IP1")) {
            con->IP = *ip1;
            // The first port is taken only together with its address. The second and third pairs
            // below have no such link, and their parts are taken one by one.
            if (auto p1 = leerNoVacio(reply, "P1"))
                con->PUERTO = *p1;
        }
        const struct {
            const char* element;
            QString storage::Configuracion::*field;
            bool url;
        } campos[] = {
            {"IP2", &storage::Configuracion::IP2, false},
            {"P2", &storage::Configuracion::PUERTO2, false},
            {"IP3", &storage::Configuracion::IP3, false},
            {"P3", &storage::Configuracion::PUERTO3, false},
            {"url_xml", &storage::Configuracion::ACTUALIZACIONARCHIVOXML, true},
            {"url_exe", &storage::Configuracion::ACTUALIZACIONARCHIVOEXE, true},
            {"url_inf", &storage::Configuracion::URLINFORMACION, true},
            {"url_ven", &storage::Configuracion::URLVENTAS, true},
            {"url_con", &storage::Configuracion::URLCONTRATO, true},
        };
        for (const auto& c : campos) {
            auto value = leerNoVacio(reply, c.element);
            // A rejected address keeps the stored one, and the rest of the reply still goes in.
            if (!value || (c.url && !esUrlWeb(*value)))
                continue;
            (*con).*(c.field) = c.url ? value->trimmed() : *value;
        }
        // Saved in the same write as the values. If the write fails, the stored version stays old
        // and a later reply with this version is tried again.
        con->VERSIONCONFIGURACION = versionConfiguracion_;
        if (table.put(*con)) {
            // Read back so that listeners get the record as stored. If the reading fails, they get
            // the values just written.
            if (auto again = table.get(QStringLiteral("CON:XCONCODIGO"), {1}))
                con = again;
            emit configuracionCambiada(*con);
        } else {
            qWarning("No se pudo grabar la configuracion recibida del servidor: %s",
                     qPrintable(table.error().message));
        }
    }

    if (auto bncr = leer(reply, "bncr_numero")) {
        const qint64 numero = xml::toInteger(*bncr);
        // The global holds the parsed number written back as text, so it agrees with the value
        // that the signal carries.
        glo_.NUMEROBNCR = QString::number(numero);
        emit numeroBNCR(numero);
    }

    // url_con moves every service host, but only when it is a plain host name (a server that sends one moves
    // the terminal to that host for the rest of the run); a value starting with "G" leaves the hosts alone.
    if (auto urlCon = leerNoVacio(reply, "url_con")) {
        // The same element may also have gone into URLCONTRATO above, but one value cannot do
        // both: a web address fails the host test, and a host name fails the web address test.
        const QString host = sinBlancosFinales(*urlCon).trimmed();
        if (esNombreDeHost(host)) {
            glo_.ServidorReserva4 = cortar(host, 255);
            // A capital "G" keeps the service hosts as they are, though ServidorReserva4 has
            // already taken the name.
            if (!host.startsWith(QLatin1Char('G'))) {
                for (QString* h :
                     {&glo_.ServidorFullmovil, &glo_.ServidorFullmovilAlterno, &glo_.ServidorTuyo,
                      &glo_.ServidorPinesRespaldo, &glo_.ServidorPines, &glo_.ServidorPinesAlterno,
                      &glo_.ServidorKolbi, &glo_.ServidorKolbiAlterno})
                    *h = cortar(host, 100);
                // These fields are wider than the group above. Neither cut shortens the name,
                // since the host test allows 100 characters at most.
                for (QString* h : {&glo_.ServidorActual, &glo_.ServidorIP2, &glo_.ServidorIP3,
                                   &glo_.ServidorReserva1, &glo_.ServidorReserva2, &glo_.ServidorReserva3})
                    *h = cortar(host, 255);
            }
        }
    }
}

} // namespace vexa::principal
