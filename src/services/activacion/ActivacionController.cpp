/*
 * Activates SIMs through a web service that answers in XML. Requests are built as URLs, sent one
 * at a time over a single WebLink, and come back either to ProcesarRespuestaActivacion, which acts
 * on the root tag, or to onFailed. The usual path is traerSims, then solicitarActivar with a SIM
 * from that list, then, on success, traerSims again. pedido_ remembers what is under way, while
 * registrando_ and activarHabilitado_ keep a second registration from starting. The window learns
 * of changes through the cambio and limpiar signals.
 */
#include "services/activacion/ActivacionController.h"

#include "platform/storage/Storage.h"
#include "platform/xml/ReplyDocument.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"

#include <QUrl>

#include <algorithm>

namespace vexa::activacion {

namespace {

// Cuts blanks at the end only; those in front stay. "8950  " gives "8950", and a text of blanks
// gives an empty one.
QString clip(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// A field of one record, empty when the record lacks it.
QString campo(const xml::RecordReader& r, const char* name, int width) {
    const QString n = QString::fromLatin1(name);
    return r.has(n) ? r.text(n).left(width) : QString();
}

// Trailing blanks are cut before the value is escaped, so they never reach the service as escaped
// characters.
QByteArray v(const QString& value) { return link::urlValue(clip(value)); }

QByteArray base(const Solicitante& s, const char* operation) {
    return "http://" + QUrl::toAce(s.host.trimmed()) + ':' + QByteArray::number(s.port) +
           "/wmkCoreVexaActivacion/" + operation + '?';
}

// An identity number reads as a number: digits (with blanks around) other than 0.
bool esNumeroNoCero(const QString& text) {
    // " 0120 " passes, as blanks around are dropped and a digit other than 0 is present. "000",
    // "1-234", "1 234" and an empty text do not.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool any = false;
    for (QChar c : t) {
        if (!c.isDigit())
            return false;
        if (c != QLatin1Char('0'))
            any = true;
    }
    return any;
}

} // namespace

QByteArray urlSimsAsignados(const Solicitante& s) {
    return base(s, "SIMSAsignados") + "CodigoCadena=" + v(s.detallista);
}

QByteArray urlListadoActivacion(const Solicitante& s, const QString& estado, const QDate& fecha) {
    // The day goes as yyyy/mm/dd: "/" needs no escaping inside a query value.
    return base(s, "ListadoActivacion") + "CodigoCadena=" + v(s.detallista) + "&Estado=" +
           link::urlValue(estado) + "&Fecha=" + fecha.toString(QStringLiteral("yyyy/MM/dd")).toLatin1();
}

// The SIM's id and IMEI come from the assigned list, not from what the clerk typed. The customer's
// data come from the form, and the place, user and machine from the Solicitante.
QByteArray urlRegistrarSim(const Solicitante& s, const Formulario& f, const SimAsignado& sim) {
    return base(s, "RegistrarSIMVexa") + "simid=" + v(sim.id) + "&identificacioncliente=" + v(f.IDENTIFICACION) +
           "&nombrecliente=" + v(f.NOMBRE) + "&codigoubicacion=" + v(s.detallista) + "&Ip=" + v(s.ip) +
           "&usuario=" + v(s.usuario) + "&tipo_id=" + v(f.TIPOIDENTIDAD) + "&provincia=" + v(f.PROVINCIA) +
           "&canton=" + v(f.CANTON) + "&distrito=" + v(f.DISTRITO) + "&direccion=" + v(f.DIRECCION) +
           "&imei=" + v(sim.IMEI) + "&hdd=" + QByteArray::number(s.hdd) + "&tipo_linea=" + v(f.TIPOLINEA);
}

// The values are given in the order of SimAsignado's members. The serial is cut to 30 characters,
// the same width buscar applies to its key; changing one without the other would make long serials
// impossible to find.
QVector<SimAsignado> leerSims(const xml::ReplyDocument& doc) {
    QVector<SimAsignado> out;
    for (const xml::RecordReader& r : doc.records(QStringLiteral("datos")))
        out.push_back({campo(r, "serie", 30), campo(r, "id", 20), campo(r, "IMEI", 30), campo(r, "PLAN", 100)});
    return out;
}

QVector<Activacion> leerActivaciones(const xml::ReplyDocument& doc) {
    QVector<Activacion> out;
    for (const xml::RecordReader& r : doc.records(QStringLiteral("datos")))
        out.push_back({campo(r, "id", 20), campo(r, "serie", 20), campo(r, "identificacion", 20),
                       campo(r, "Nombredelcliente", 20), campo(r, "NumeroTelefono", 20),
                       campo(r, "FechaActivacion", 20)});
    // Highest id first, compared as text: "205" comes before "198". Records with the same id keep
    // the order of the reply.
    std::stable_sort(out.begin(), out.end(), [](const Activacion& a, const Activacion& b) { return a.id > b.id; });
    return out;
}

// An Output and a Fault for each of the three operations. The link gets them as the closing tags
// of a page, and ProcesarRespuestaActivacion branches on the same six names, so a new operation
// needs its tags here and its branches there.
QList<QByteArray> cierresActivacion() {
    return {"</SIMSAsignadosOutput>",    "</SIMSAsignadosFault>",    "</RegistrarSIMVexaOutput>",
            "</RegistrarSIMVexaFault>", "</ListadoActivacionOutput>", "</ListadoActivacionFault>"};
}

// Sets up the one link that all requests share. It gets this object as its parent, so the callback
// that captures this does not outlive the controller.
ActivacionController::ActivacionController(Solicitante solicitante, Entorno entorno, QObject* parent)
    : QObject(parent), solicitante_(std::move(solicitante)), entorno_(std::move(entorno)) {
    link::WebOptions options;
    options.pageBufferBytes = 500000;
    options.closingTags = cierresActivacion();
    options.openTimeoutMs = entorno_.openTimeoutMs;
    options.inactivityTimeoutMs = entorno_.inactivityTimeoutMs;
    options.showFailures = false; // the window says what failed itself
    link_ = new link::WebLink(options, [this](const xml::ReplyDocument& doc) { ProcesarRespuestaActivacion(doc); },
                              this);
    connect(link_, &link::WebLink::failed, this, &ActivacionController::onFailed);
}

void ActivacionController::mostrar(const QString& texto, const QString& titulo, clerk::Icon icono) {
    if (entorno_.mensajes)
        entorno_.mensajes->show(texto, titulo, icono);
    else
        clerk::defaultSink().show(texto, titulo, icono);
}

// The request is noted before it is sent, because both the reply and the failure handler read
// pedido_ to know what ended. The signal comes last, so the window already sees the link at work.
void ActivacionController::fetch(Pedido pedido, const QByteArray& url) {
    pedido_ = pedido;
    link_->fetch(QUrl::fromEncoded(url));
    emit cambio();
}

void ActivacionController::traerSims() {
    if (link_->isBusy())
        return; // the reply under way (a registration's above all) is never dropped for another request
    // The old list goes at once, so until the new one arrives buscar finds nothing and no SIM can
    // be registered from outdated data.
    sims_.clear();
    fetch(Pedido::Sims, urlSimsAsignados(solicitante_));
}

void ActivacionController::traerListado(const QString& estado, const QDate& fecha) {
    if (link_->isBusy())
        return; // "Traer Datos" rests while the SIM list, a registration or the list itself loads
    fetch(Pedido::Listado, urlListadoActivacion(solicitante_, estado, fecha));
}

// Compares serials without trailing blanks and returns the first match, or null. The pointer leads
// into sims_ and is good only until that list is cleared or replaced.
const SimAsignado* ActivacionController::buscar(const QString& serie) const {
    const QString key = clip(serie.left(30));
    for (const SimAsignado& s : sims_)
        if (clip(s.serie) == key)
            return &s;
    return nullptr;
}

// Returns the text for the plan field, or nothing after telling the clerk that the SIM is not in
// the list. A SIM with an IMEI is tied to one telephone, so the clerk is warned and gets "IMEI /
// PLAN"; otherwise the text is the plan alone, which may be empty.
std::optional<QString> ActivacionController::MostrarPlanSIM(const QString& serie) {
    const SimAsignado* sim = buscar(serie);
    if (!sim) {
        mostrar(QStringLiteral("%1 No se encontro el SIM en la lista de SIMS asignados.")
                    .arg(storage::code::RecordNotFound),
                QString(), clerk::Icon::Exclamation);
        return std::nullopt;
    }
    if (!clip(sim->IMEI).isEmpty()) {
        mostrar(QStringLiteral("Este SIM ") + clip(sim->serie) +
                    QStringLiteral(" es parte de un PLAN y tiene que estar asociado con el telefono con IMEI: ") +
                    clip(sim->IMEI) + QStringLiteral(" con el PLAN: ( ") + clip(sim->PLAN) + QStringLiteral(" )"),
                QStringLiteral("ACTIVACION DE PLANES"), clerk::Icon::Exclamation);
        return clip(sim->IMEI) + QStringLiteral(" / ") + clip(sim->PLAN);
    }
    return clip(sim->PLAN);
}

// Checks the form field by field and stops at the first one that fails, with one message. True
// means the request was sent, not that the SIM was registered; the outcome arrives later in
// ProcesarRespuestaActivacion or onFailed.
bool ActivacionController::solicitarActivar(const Formulario& f) {
    if (registrando_ || !activarHabilitado_)
        return false;
    const QString titulo = QStringLiteral("Validacion");
    auto refuse = [&](const char* text) {
        mostrar(QString::fromLatin1(text), titulo, clerk::Icon::None);
        return false;
    };
    auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
    if (!esNumeroNoCero(f.IDENTIFICACION))
        return refuse("Tiene que digitar numero identidad");
    if (blank(f.NOMBRE))
        return refuse("Tiene que digitar nombre");
    if (blank(f.PROVINCIA))
        return refuse("Tiene que seleccionar provincia");
    // The place checks are optional: without a cantonExiste function any text that is not blank
    // passes. The same holds for the district, which is looked up within its province and canton.
    if (blank(f.CANTON) ||
        (entorno_.ubicaciones.cantonExiste && !entorno_.ubicaciones.cantonExiste(f.PROVINCIA, f.CANTON)))
        return refuse("Tiene que seleccionar canton");
    if (blank(f.DISTRITO) || (entorno_.ubicaciones.distritoExiste &&
                              !entorno_.ubicaciones.distritoExiste(f.PROVINCIA, f.CANTON, f.DISTRITO)))
        return refuse("Tiene que seleccionar distrito");
    if (blank(f.DIRECCION))
        return refuse("Tiene que digitar direccion");
    const SimAsignado* found = buscar(f.IMSI);
    // The test for an empty serial is needed besides the search: a reply without SIMs can hold one
    // record with a blank serial, and an empty input would match it.
    if (!found || clip(f.IMSI).isEmpty())
        return refuse("Numero de SIM digitado no es valido");
    // A copy, so that the data sent stay those the clerk confirmed even if sims_ is refilled while
    // the question is open.
    const SimAsignado sim = *found;

    QString pregunta;
    if (!clip(sim.IMEI).isEmpty())
        pregunta = QStringLiteral("Esta seguro que quiere activar el PLAN con el SIM ") + clip(f.IMSI) +
                   QStringLiteral(" con el IMEI ") + clip(sim.IMEI) + QStringLiteral(" con el PLAN ( ") +
                   clip(sim.PLAN) + QStringLiteral(" ) Para el cliente ") + clip(f.NOMBRE);
    else
        pregunta = QStringLiteral("Esta seguro que quiere activar el SIM ") + clip(f.IMSI) +
                   QStringLiteral(" Para el cliente ") + clip(f.NOMBRE);
    // With no question object the answer counts as no: nothing is registered without a
    // confirmation.
    if (!entorno_.pregunta || !entorno_.pregunta->ask(pregunta, titulo, clerk::Icon::Question))
        return false;

    // Both flags change before fetch, which emits cambio, so the window's refresh already finds
    // activation blocked. registrando_ falls with the reply or the failure; activarHabilitado_ is
    // set again by a SIM list that arrives.
    activarHabilitado_ = false;
    registrando_ = true;
    fetch(Pedido::Registro, urlRegistrarSim(solicitante_, f, sim));
    return true;
}

void ActivacionController::onFailed(link::WebLink::Failure failure, const QString& text) {
    // Kept in a local and reset first, since the signal and the messages below may lead to a new
    // request that sets pedido_ again.
    const Pedido pedido = pedido_;
    pedido_ = Pedido::Ninguno;
    if (pedido == Pedido::Registro) {
        registrando_ = false;
        emit cambio();
        // With a network failure the service may have registered the SIM before the connection
        // broke. The clerk is told to look in the list of activations first, and the general
        // message is skipped.
        if (failure == link::WebLink::Failure::Network) {
            mostrar(QStringLiteral("No llego respuesta del servicio de activaciones (%1).|No se sabe si el SIM "
                                   "quedo registrado: reviselo en \"Listado de Activaciones\" antes de "
                                   "repetir la solicitud.")
                        .arg(text),
                    QStringLiteral("Error"), clerk::Icon::Exclamation);
            return;
        }
    } else {
        emit cambio();
    }
    if (failure == link::WebLink::Failure::Network)
        mostrar(text, QStringLiteral("Error"), clerk::Icon::Exclamation);
    else // a page that is too large, empty, without any of the six roots, or not well formed
        mostrar(QStringLiteral(" Error desconocido"), QStringLiteral("Error"), clerk::Icon::Exclamation);
}

// The root tag decides what is done; pedido_ serves only to end a registration, whatever root came
// back. The branches store their data before emitting cambio, so the window reads the new state,
// and show their messages after it.
void ActivacionController::ProcesarRespuestaActivacion(const xml::ReplyDocument& doc) {
    const Pedido pedido = pedido_;
    pedido_ = Pedido::Ninguno;
    if (pedido == Pedido::Registro)
        registrando_ = false;
    const QString root = doc.rootTag();
    const QString error = QStringLiteral("Error");
    if (root == QLatin1String("SIMSAsignadosOutput")) {
        sims_ = leerSims(doc);
        estado_ = doc.has(QStringLiteral("Mensaje")) ? doc.text(QStringLiteral("Mensaje")).left(150) : QString();
        // The alert colour is a code: the blanks around it are no part of it.
        const QString color = link::codigo(doc, QStringLiteral("ColorAlerta"));
        // A colour other than 0, 1 or 2 leaves the light as it was.
        if (color == QLatin1String("0"))
            luz_ = Luz::Verde;
        else if (color == QLatin1String("1"))
            luz_ = Luz::Amarilla;
        else if (color == QLatin1String("2"))
            luz_ = Luz::Roja;
        // One record with a blank serial stands for an empty list, so activation is switched off.
        // In the other cases a SIM list switches it on, also after a registration.
        if (sims_.size() == 1 && clip(sims_[0].serie).isEmpty()) {
            emit cambio();
            mostrar(QStringLiteral("NO HAY SIMS REGISTRADOS PARA ACTIVAR"), QStringLiteral("Mensaje"),
                    clerk::Icon::None);
            activarHabilitado_ = false;
        } else {
            activarHabilitado_ = true;
        }
        emit cambio();
        mostrar(clip(estado_), QStringLiteral("Estado de Sistema"),
                color == QLatin1String("2") ? clerk::Icon::Stop : clerk::Icon::Information);
    } else if (root == QLatin1String("SIMSAsignadosFault")) {
        emit cambio();
        mostrar(QStringLiteral("Error trayendo la lista de SIMS disponibles para activar"), error, clerk::Icon::Stop);
    } else if (root == QLatin1String("RegistrarSIMVexaOutput")) {
        // After a success the form is cleared and the list is fetched again. The reply to that
        // request is what enables the next activation.
        emit cambio();
        mostrar(QStringLiteral("Solicitud de registro de SIM exitoso!"), QString(), clerk::Icon::Exclamation);
        emit limpiar();
        traerSims();
    } else if (root == QLatin1String("RegistrarSIMVexaFault")) {
        emit cambio();
        mostrar(QStringLiteral("Error registrado SIM"), error, clerk::Icon::Exclamation);
    } else if (root == QLatin1String("ListadoActivacionOutput")) {
        // The new list replaces the former one whole; a Fault leaves the former one in place.
        activaciones_ = leerActivaciones(doc);
        emit cambio();
    } else if (root == QLatin1String("ListadoActivacionFault")) {
        emit cambio();
        mostrar(QStringLiteral("Error trayendo listado de SIMS activados"), error, clerk::Icon::Exclamation);
    } else {
        // The unexpected root is put in front of the message, so the clerk can report what
        // arrived.
        emit cambio();
        mostrar(root + QStringLiteral(" Error desconocido"), error, clerk::Icon::Exclamation);
    }
}

} // namespace vexa::activacion
