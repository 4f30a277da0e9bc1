#include "ActivacionSim.h"

#include <QDate>

namespace vexa::sim {

namespace {
const QString Base = QStringLiteral("/wmkCoreVexaActivacion/");

QByteArray esc(const QString& s) { return s.toHtmlEscaped().toUtf8(); }
} // namespace

ActivacionSim::ActivacionSim(fakes::HttpDouble& web, QObject* parent) : QObject(parent) {
    libres_ = {{"8950601000000000011", "11", "", "Prepago Kolbi"},
               {"8950601000000000029", "12", "356938035643809", "Plan Conectado 5000"},
               {"8950601000000000037", "13", "", "Prepago Kolbi"}};
    hechas_ = {{"100", "8950601000000000003", "105550333", "Maria Jimenez", "88001234",
                QDate::currentDate().toString("dd/MM/yyyy")}};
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
    if (libres_.isEmpty())
        out += "<datos><serie></serie><id></id><IMEI></IMEI><PLAN></PLAN></datos>";
    for (const Sim& s : libres_)
        out += "<datos><serie>" + esc(s.serie) + "</serie><id>" + esc(s.id) + "</id><IMEI>" + esc(s.imei) +
               "</IMEI><PLAN>" + esc(s.plan) + "</PLAN></datos>";
    out += "<Mensaje>Sistema de activaciones en linea</Mensaje><ColorAlerta>0</ColorAlerta></SIMSAsignadosOutput>";
    return out;
}

QByteArray ActivacionSim::registrar(const QUrlQuery& q) {
    const QString id = q.queryItemValue("simid", QUrl::FullyDecoded);
    for (qsizetype i = 0; i < libres_.size(); ++i) {
        if (libres_[i].id != id)
            continue;
        hechas_.push_back({QString::number(siguiente_++), libres_[i].serie,
                           q.queryItemValue("identificacioncliente", QUrl::FullyDecoded),
                           q.queryItemValue("nombrecliente", QUrl::FullyDecoded).left(20),
                           QStringLiteral("8%1").arg(7000000 + siguiente_), QDate::currentDate().toString("dd/MM/yyyy")});
        libres_.remove(i);
        return "<?xml version=\"1.0\"?><RegistrarSIMVexaOutput><resultado>OK</resultado></RegistrarSIMVexaOutput>";
    }
    return "<?xml version=\"1.0\"?><RegistrarSIMVexaFault><error>SIM no asignado</error></RegistrarSIMVexaFault>";
}

QByteArray ActivacionSim::listado(const QUrlQuery& q) const {
    const QString estado = q.queryItemValue("Estado", QUrl::FullyDecoded);
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ListadoActivacionOutput>";
    if (estado != QLatin1String("No Activados"))
        for (const Hecha& h : hechas_)
            out += "<datos><id>" + esc(h.id) + "</id><serie>" + esc(h.serie) + "</serie><identificacion>" +
                   esc(h.identificacion) + "</identificacion><Nombredelcliente>" + esc(h.nombre) +
                   "</Nombredelcliente><NumeroTelefono>" + esc(h.telefono) + "</NumeroTelefono><FechaActivacion>" +
                   esc(h.fecha) + "</FechaActivacion></datos>";
    out += "</ListadoActivacionOutput>";
    return out;
}

} // namespace vexa::sim
