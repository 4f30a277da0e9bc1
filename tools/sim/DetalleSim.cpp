#include "DetalleSim.h"

#include "platform/xml/ReplyDocument.h"

#include <QDateTime>

namespace vexa::sim {

namespace {
QString escapar(QString text) {
    return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}
} // namespace

void DetalleVentas::observar(const QByteArray& request, const QByteArray& reply) {
    xml::ReplyDocument req, rep;
    if (!req.load(request) || !rep.load(reply) || !rep.has(QStringLiteral("correlativo")))
        return;
    if (rep.has(QStringLiteral("errorcode")) && rep.text(QStringLiteral("errorcode")) != QLatin1String("00"))
        return;
    const QString op = req.text(QStringLiteral("operacion"));
    Venta v;
    v.cuando = QDateTime::currentDateTime();
    v.trx = rep.integer(QStringLiteral("correlativo"));
    v.vendedor = req.has(QStringLiteral("vendedor")) ? req.text(QStringLiteral("vendedor")).trimmed() : QString();
    v.valor = rep.scaled(QStringLiteral("valor"), 2) / 100;
    if (op == QLatin1String("vender")) {
        v.tipo = req.text(QStringLiteral("cia")).trimmed();
        v.serie = rep.text(QStringLiteral("num_serie"));
    } else if (op.endsWith(QLatin1String("_rec"))) {
        v.tipo = op == QLatin1String("ta_ice_rec")      ? QStringLiteral("ICETA")
                 : op == QLatin1String("ta_fmovil_rec") ? QStringLiteral("FMOVIL")
                                                        : QStringLiteral("TUYO");
        v.serie = rep.text(QStringLiteral("telefono")).trimmed() + '-' + rep.text(QStringLiteral("ice_transid"));
    } else {
        return;
    }
    ventas_.push_back(v);
}

QByteArray DetalleVentas::pagina(const QUrlQuery& query) const {
    const auto value = [&](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    const QDate d1 = QDate::fromString(value("fecha1"), QStringLiteral("dd/MM/yyyy"));
    const bool periodo = query.hasQueryItem(QStringLiteral("fecha2"));
    const QDate d2 = periodo ? QDate::fromString(value("fecha2"), QStringLiteral("dd/MM/yyyy")) : d1;
    const int h1 = periodo ? value("hora").toInt() : 0;
    const int h2 = periodo ? value("hora2").toInt() : 23;
    const QDateTime desde(d1, QTime(qBound(0, h1, 23), 0));
    const QDateTime hasta(d2, QTime(qBound(0, h2, 23), 59, 59, 999));
    QByteArray out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<respuesta>\r\n";
    for (const Venta& v : ventas_) {
        if (v.cuando < desde || v.cuando > hasta)
            continue;
        out += "<linea><fecha>" + v.cuando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toLatin1() +
               "</fecha><pinvouchernumber>" + QByteArray::number(v.trx) + "</pinvouchernumber><typepin>" +
               escapar(v.tipo).toLatin1() + "</typepin><serialnumber>" + escapar(v.serie).toLatin1() +
               "</serialnumber><salesperson>" + escapar(v.vendedor).toLatin1() + "</salesperson><facevalue>" +
               QByteArray::number(v.valor) + "</facevalue><reversed>0</reversed></linea>\r\n";
    }
    return out + "</respuesta>\r\n";
}

} // namespace vexa::sim
