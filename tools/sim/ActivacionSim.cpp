/*
 * Answers the three activation paths of the HTTP double from the simulator's kept state. Each
 * request received makes a new body from the current lists and sets it as the reply of its path. A
 * registration moves a SIM from the free list to the registrations inside
 * EstadoConservado::conservar(), which saves the change or undoes it. The state must be opened
 * before this object is built, because opening replaces the data that the constructor fills and
 * lista() dereferences.
 */
#include "ActivacionSim.h"

#include <QDate>

namespace vexa::sim {

namespace {
const QString Base = QStringLiteral("/wmkCoreVexaActivacion/");

// UTF-8 matches the encoding the pages declare.
QByteArray esc(const QString& s) { return s.toHtmlEscaped().toUtf8(); }
} // namespace

ActivacionSim::ActivacionSim(fakes::HttpDouble& web, EstadoConservado& estado, QObject* parent)
    : QObject(parent), estado_(estado) {
    // A fresh state gets the demo's SIMs (kept with the first change).
    if (!estado_.datos().activaciones)
        estado_.datos().activaciones = EstadoSim::Activaciones{
            {{"8950601000000000011", "11", "", "Prepago Kolbi"},
             {"8950601000000000029", "12", "356938035643809", "Plan Conectado 5000"},
             {"8950601000000000037", "13", "", "Prepago Kolbi"}},
            {{"100", "8950601000000000003", "105550333", "Maria Jimenez", "88001234",
              QDate::currentDate().toString("dd/MM/yyyy")}},
            101};
    // Having this object as context ends the connection when it is destroyed. Other paths keep the
    // routes they have.
    connect(&web, &fakes::HttpDouble::requestReceived, this, [this, &web](const fakes::HttpRequestRecord& r) {
        const QString path = r.path();
        if (path == Base + "SIMSAsignados")
            web.route(path, fakes::HttpResponse::ok(simsAsignados()));
        else if (path == Base + "RegistrarSIMVexa")
            web.route(path, fakes::HttpResponse::ok(registrar(r.query())));
        else if (path == Base + "ListadoActivacion")
            web.route(path, fakes::HttpResponse::ok(listado(r.query())));
    });
}

QByteArray ActivacionSim::simsAsignados() const {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SIMSAsignadosOutput>";
    // With no SIM free the page still carries one record, with its fields empty.
    if (lista().libres.isEmpty())
        out += "<datos><serie></serie><id></id><IMEI></IMEI><PLAN></PLAN></datos>";
    for (const EstadoSim::Activaciones::Sim& s : lista().libres)
        out += "<datos><serie>" + esc(s.serie) + "</serie><id>" + esc(s.id) + "</id><IMEI>" + esc(s.imei) +
               "</IMEI><PLAN>" + esc(s.plan) + "</PLAN></datos>";
    out += "<Mensaje>Sistema de activaciones en linea</Mensaje><ColorAlerta>0</ColorAlerta></SIMSAsignadosOutput>";
    return out;
}

QByteArray ActivacionSim::registrar(const QUrlQuery& q) {
    const QByteArray rechazo =
        "<?xml version=\"1.0\"?><RegistrarSIMVexaFault><error>SIM no asignado</error></RegistrarSIMVexaFault>";
    const QString id = q.queryItemValue("simid", QUrl::FullyDecoded);
    bool hecha = false;
    // Number, registration and removal are one change, so they are saved or undone together. An
    // unknown id changes nothing: conservar() then returns true without writing, and the answer is
    // the rejection.
    const bool guardada = estado_.conservar([&] {
        EstadoSim::Activaciones& a = lista();
        // Stops after the first match, so removing an element never upsets the index, and a
        // repeated id uses up one SIM only.
        for (qsizetype i = 0; i < a.libres.size() && !hecha; ++i) {
            if (a.libres[i].id != id)
                continue;
            // With siguiente at 101, the registration gets id 101 and telephone 87000102 (8
            // followed by 7000000 + 101 + 1), and 102 is left for the next.
            const qint64 numero = a.siguiente++;
            a.hechas.push_back({QString::number(numero), a.libres[i].serie,
                                q.queryItemValue("identificacioncliente", QUrl::FullyDecoded),
                                q.queryItemValue("nombrecliente", QUrl::FullyDecoded).left(20),
                                QStringLiteral("8%1").arg(7000000 + numero + 1),
                                QDate::currentDate().toString("dd/MM/yyyy")});
            // Comes after the registration is added, which still reads the serial from this
            // element.
            a.libres.remove(i);
            hecha = true;
        }
    });
    // Tested before hecha, which stays true even when the save failed and the change was undone.
    if (!guardada)
        return "<?xml version=\"1.0\"?><RegistrarSIMVexaFault><error>El simulador no pudo guardar su estado"
               "</error></RegistrarSIMVexaFault>";
    return hecha ? QByteArray("<?xml version=\"1.0\"?><RegistrarSIMVexaOutput><resultado>OK</resultado>"
                              "</RegistrarSIMVexaOutput>")
                 : rechazo;
}

QByteArray ActivacionSim::listado(const QUrlQuery& q) const {
    const QString estado = q.queryItemValue("Estado", QUrl::FullyDecoded);
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ListadoActivacionOutput>";
    // Any other state, or none, lists every registration; "No Activados" gives a list without
    // records.
    if (estado != QLatin1String("No Activados"))
        for (const EstadoSim::Activaciones::Hecha& h : lista().hechas)
            out += "<datos><id>" + esc(h.id) + "</id><serie>" + esc(h.serie) + "</serie><identificacion>" +
                   esc(h.identificacion) + "</identificacion><Nombredelcliente>" + esc(h.nombre) +
                   "</Nombredelcliente><NumeroTelefono>" + esc(h.telefono) + "</NumeroTelefono><FechaActivacion>" +
                   esc(h.fecha) + "</FechaActivacion></datos>";
    out += "</ListadoActivacionOutput>";
    return out;
}

} // namespace vexa::sim
