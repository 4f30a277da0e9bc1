/*
 * Holds the simulator's state in memory and keeps it as one JSON file, estado.json, in a given
 * folder. EstadoConservado::abrir() loads it first; each later change goes through conservar(),
 * which runs the change, writes the whole state and puts the old one back if the write fails. With
 * no folder the state lives in memory alone. A damaged file is reported as an error and never
 * taken for a first start, because the sale numbers would begin again.
 */
#include "EstadoSim.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vexa::sim {

namespace {

// Milliseconds are kept; cuando() reads the same format back.
QString fecha(const QDateTime& t) {
    return t.toString(Qt::ISODateWithMs);
}

// The keys and the form of each value must agree with deJson(), which refuses the whole file over
// a required value it cannot read.
QJsonObject aJson(const EstadoSim& e) {
    QJsonArray ventas;
    for (const DetalleVentas::Venta& v : e.ventas)
        ventas.append(QJsonObject{{"cuando", fecha(v.cuando)},
                                  {"trx", QString::number(v.trx)},
                                  {"tipo", v.tipo},
                                  {"serie", v.serie},
                                  {"vendedor", v.vendedor},
                                  {"valor", QString::number(v.valor)}});
    QJsonObject recargas;
    // Latin-1 gives each byte of the reply one character, so toLatin1() on loading restores the
    // same bytes.
    for (auto it = e.recargas.cbegin(); it != e.recargas.cend(); ++it)
        recargas.insert(it.key(), QJsonObject{{"cuando", fecha(it->cuando)},
                                              {"respuesta", QString::fromLatin1(it->respuesta)}});
    // Numbers as text: a JSON number is a double and would round a large amount.
    QJsonObject o{{"correlativo", QString::number(e.correlativo)},
                  {"saldoCentimos", QString::number(e.saldoCentimos)},
                  {"recargas", recargas},
                  {"ventas", ventas}};
    // Written only when present, so that a state without this part loads without it again.
    if (e.sanaa) {
        QJsonObject facturas;
        // JSON object keys are text, so the number goes out as text and sanaaDeJson() turns it
        // back.
        for (auto it = e.sanaa->facturas.cbegin(); it != e.sanaa->facturas.cend(); ++it)
            facturas.insert(QString::number(it.key()),
                            QJsonObject{{"pagado", it->pagado}, {"confirmacion", it->confirmacion}});
        o.insert("sanaa", QJsonObject{{"siguienteConfirmacion", QString::number(e.sanaa->siguienteConfirmacion)},
                                      {"facturas", facturas}});
    }
    if (e.activaciones) {
        QJsonArray libres;
        for (const EstadoSim::Activaciones::Sim& s : e.activaciones->libres)
            libres.append(QJsonObject{{"serie", s.serie}, {"id", s.id}, {"imei", s.imei}, {"plan", s.plan}});
        QJsonArray hechas;
        for (const EstadoSim::Activaciones::Hecha& h : e.activaciones->hechas)
            hechas.append(QJsonObject{{"id", h.id},
                                      {"serie", h.serie},
                                      {"identificacion", h.identificacion},
                                      {"nombre", h.nombre},
                                      {"telefono", h.telefono},
                                      {"fecha", h.fecha}});
        o.insert("activaciones", QJsonObject{{"libres", libres},
                                             {"hechas", hechas},
                                             {"siguiente", QString::number(e.activaciones->siguiente)}});
    }
    return o;
}

// Accepts only text holding a whole number: "1500" passes, while a bare 1500 or "12x" fails. On
// failure out is left at 0.
bool numero(const QJsonValue& v, qint64& out) {
    bool ok = false;
    out = v.toString().toLongLong(&ok);
    return v.isString() && ok;
}

// A missing value or one that is not text becomes an empty string, which gives an invalid date and
// so false.
bool cuando(const QJsonValue& v, QDateTime& out) {
    out = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return out.isValid();
}

// The SANAA part, when the state has one (a state kept before it had one has none).
bool sanaaDeJson(const QJsonValue& v, std::optional<EstadoSim::Sanaa>& out) {
    // value() gives undefined for a missing key, which is accepted and leaves out empty. An
    // explicit null is not undefined and is refused below.
    if (v.isUndefined())
        return true;
    const QJsonObject o = v.toObject();
    EstadoSim::Sanaa s;
    if (!v.isObject() || !numero(o.value("siguienteConfirmacion"), s.siguienteConfirmacion) ||
        !o.value("facturas").isObject())
        return false;
    const QJsonObject facturas = o.value("facturas").toObject();
    // One bad entry refuses the whole part, rather than losing an invoice silently.
    for (auto it = facturas.constBegin(); it != facturas.constEnd(); ++it) {
        bool ok = false;
        const qint64 aviso = it.key().toLongLong(&ok);
        const QJsonObject f = it->toObject();
        if (!ok || !f.value("pagado").isBool() || !f.value("confirmacion").isString())
            return false;
        s.facturas.insert(aviso, {f.value("pagado").toBool(), f.value("confirmacion").toString()});
    }
    // Assigned only once every entry has passed, so a failure leaves out as it was.
    out = s;
    return true;
}

// Checks the counter and that both lists are arrays. Inside the items a missing text is accepted
// and reads as empty.
bool activacionesDeJson(const QJsonValue& v, std::optional<EstadoSim::Activaciones>& out) {
    if (v.isUndefined())
        return true;
    const QJsonObject o = v.toObject();
    EstadoSim::Activaciones a;
    if (!v.isObject() || !numero(o.value("siguiente"), a.siguiente) || !o.value("libres").isArray() ||
        !o.value("hechas").isArray())
        return false;
    for (const QJsonValue& item : o.value("libres").toArray()) {
        const QJsonObject s = item.toObject();
        // The values are matched by position, so their order must follow the fields of Sim; all
        // are strings, and a swap would still compile.
        a.libres.push_back({s.value("serie").toString(), s.value("id").toString(), s.value("imei").toString(),
                            s.value("plan").toString()});
    }
    for (const QJsonValue& item : o.value("hechas").toArray()) {
        const QJsonObject h = item.toObject();
        // By position too, in the field order of Hecha.
        a.hechas.push_back({h.value("id").toString(), h.value("serie").toString(),
                            h.value("identificacion").toString(), h.value("nombre").toString(),
                            h.value("telefono").toString(), h.value("fecha").toString()});
    }
    out = a;
    return true;
}

// On false, e may already be partly filled, so the caller passes a scratch state and drops it.
bool deJson(const QJsonObject& o, EstadoSim& e) {
    if (!sanaaDeJson(o.value("sanaa"), e.sanaa) || !activacionesDeJson(o.value("activaciones"), e.activaciones))
        return false;
    // Unlike the two parts above, these four must be there.
    if (!numero(o.value("correlativo"), e.correlativo) ||
        !numero(o.value("saldoCentimos"), e.saldoCentimos) || !o.value("recargas").isObject() ||
        !o.value("ventas").isArray())
        return false;
    const QJsonObject recargas = o.value("recargas").toObject();
    for (auto it = recargas.constBegin(); it != recargas.constEnd(); ++it) {
        EstadoSim::Recarga r;
        if (!cuando(it->toObject().value("cuando"), r.cuando))
            return false;
        r.respuesta = it->toObject().value("respuesta").toString().toLatin1();
        e.recargas.insert(it.key(), r);
    }
    for (const QJsonValue& item : o.value("ventas").toArray()) {
        const QJsonObject v = item.toObject();
        DetalleVentas::Venta venta;
        // The date and both numbers are required; the three texts below may be missing and then
        // stay empty.
        if (!cuando(v.value("cuando"), venta.cuando) || !numero(v.value("trx"), venta.trx) ||
            !numero(v.value("valor"), venta.valor))
            return false;
        venta.tipo = v.value("tipo").toString();
        venta.serie = v.value("serie").toString();
        venta.vendedor = v.value("vendedor").toString();
        e.ventas.push_back(venta);
    }
    return true;
}

} // namespace

// Only the path is made here; no file is touched until cargar() or guardar().
ArchivoEstado::ArchivoEstado(const QString& carpeta)
    : ruta_(QDir(carpeta).filePath(QStringLiteral("estado.json"))) {}

// On failure estado is left as it was and *error, which must point to a string, says why.
bool ArchivoEstado::cargar(EstadoSim& estado, QString* error) const {
    QFile f(ruta_);
    // No file means a first start: an empty state and success.
    if (!f.exists()) {
        estado = EstadoSim{};
        return true;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("No se puede leer %1: %2").arg(ruta_, f.errorString());
        return false;
    }
    QJsonParseError problema;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &problema);
    // Read into a separate state, so that a half-read file never reaches the caller's.
    EstadoSim leido;
    if (problema.error != QJsonParseError::NoError || !doc.isObject() || !deJson(doc.object(), leido)) {
        *error =
            QStringLiteral("El estado del simulador en %1 esta danado; no se empieza de nuevo la numeracion "
                           "de las ventas. Revise el archivo.")
                .arg(ruta_);
        return false;
    }
    // Sales and top-ups older than DiasGuardados days are dropped in memory here, and leave the
    // file with the next save. The correlativo is not touched, so the numbering goes on past the
    // dropped sales.
    const QDateTime limite = QDateTime::currentDateTime().addDays(-DiasGuardados);
    leido.ventas.removeIf([&](const DetalleVentas::Venta& v) { return v.cuando < limite; });
    leido.recargas.removeIf([&](const auto& it) { return it->cuando < limite; });
    estado = leido;
    return true;
}

bool ArchivoEstado::guardar(const EstadoSim& estado, QString* error) const {
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure before
    // that leaves the previous state whole.
    QSaveFile f(ruta_);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se puede escribir %1: %2").arg(ruta_, f.errorString());
        return false;
    }
    // The owner's only before a byte is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(aJson(estado)).toJson(QJsonDocument::Compact);
    // A short write returns without commit(), and the temporary file is then discarded.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("No se puede escribir %1: %2").arg(ruta_, f.errorString());
        return false;
    }
    return true;
}

// Forgets the earlier file and data before anything else, so a second call starts afresh.
bool EstadoConservado::abrir(const QString& carpeta, QString* error) {
    archivo_.reset();
    datos_ = EstadoSim{};
    if (carpeta.isEmpty())
        return true;
    // The file stays attached even when loading fails, with an empty state in memory. After false
    // the caller must not go on to conservar(), which would write over that file.
    archivo_.emplace(carpeta);
    return archivo_->cargar(datos_, error);
}

// Returns true when the change stands, saved or in memory alone, and false when it was undone. The
// caller must then answer its client with a failure, as ActivacionSim::registrar() does.
bool EstadoConservado::conservar(const std::function<void()>& cambio) {
    // A full copy, used both to see whether anything changed and to go back.
    const EstadoSim antes = datos_;
    cambio();
    // Without a file, or with nothing changed, there is nothing to write.
    if (!archivo_ || datos_ == antes)
        return true;
    QString problema;
    if (archivo_->guardar(datos_, &problema))
        return true;
    // Memory goes back to the state before the change, so a number taken during it is free again.
    datos_ = antes;
    qWarning().noquote() << "vexa-sim:" << problema;
    return false;
}

} // namespace vexa::sim
