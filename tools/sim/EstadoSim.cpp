#include "EstadoSim.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vexa::sim {

namespace {

QString fecha(const QDateTime& t) {
    return t.toString(Qt::ISODateWithMs);
}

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
    for (auto it = e.recargas.cbegin(); it != e.recargas.cend(); ++it)
        recargas.insert(it.key(), QJsonObject{{"cuando", fecha(it->cuando)},
                                              {"respuesta", QString::fromLatin1(it->respuesta)}});
    // Numbers as text: a JSON number is a double and would round a large amount.
    return QJsonObject{{"correlativo", QString::number(e.correlativo)},
                       {"saldoCentimos", QString::number(e.saldoCentimos)},
                       {"recargas", recargas},
                       {"ventas", ventas}};
}

bool numero(const QJsonValue& v, qint64& out) {
    bool ok = false;
    out = v.toString().toLongLong(&ok);
    return v.isString() && ok;
}

bool cuando(const QJsonValue& v, QDateTime& out) {
    out = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return out.isValid();
}

bool deJson(const QJsonObject& o, EstadoSim& e) {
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

ArchivoEstado::ArchivoEstado(const QString& carpeta)
    : ruta_(QDir(carpeta).filePath(QStringLiteral("estado.json"))) {}

bool ArchivoEstado::cargar(EstadoSim& estado, QString* error) const {
    QFile f(ruta_);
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
    EstadoSim leido;
    if (problema.error != QJsonParseError::NoError || !doc.isObject() || !deJson(doc.object(), leido)) {
        *error =
            QStringLiteral("El estado del simulador en %1 esta danado; no se empieza de nuevo la numeracion "
                           "de las ventas. Revise el archivo.")
                .arg(ruta_);
        return false;
    }
    const QDateTime limite = QDateTime::currentDateTime().addDays(-DiasGuardados);
    leido.ventas.removeIf([&](const DetalleVentas::Venta& v) { return v.cuando < limite; });
    leido.recargas.removeIf([&](const auto& it) { return it->cuando < limite; });
    estado = leido;
    return true;
}

bool ArchivoEstado::guardar(const EstadoSim& estado, QString* error) const {
    QSaveFile f(ruta_);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se puede escribir %1: %2").arg(ruta_, f.errorString());
        return false;
    }
    // The owner's only before a byte is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(aJson(estado)).toJson(QJsonDocument::Compact);
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("No se puede escribir %1: %2").arg(ruta_, f.errorString());
        return false;
    }
    return true;
}

} // namespace vexa::sim
