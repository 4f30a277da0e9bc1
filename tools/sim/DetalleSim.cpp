/*
 * Turns approved requests into sale records and lists those of a day or a period as XML. The two
 * observers read the operation, company and seller, one from an XML body and the other from a
 * query, and pass them to anotarAprobada(), which judges the reply and picks the serial by
 * operation. pagina() then filters the same list by time. That list is held by reference, so its
 * owner must outlive this object.
 */
#include "DetalleSim.h"

#include "platform/xml/ReplyDocument.h"
#include "sales/pines/MontosVenta.h"

#include <QDateTime>

namespace vexa::sim {

namespace {
// The ampersand goes first; done later, it would escape again the ones that the other two
// replacements bring in.
QString escapar(QString text) {
    return text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
}
} // namespace

// A request that does not parse is passed over. A missing field reads as empty, and an empty
// operation matches no sale.
void DetalleVentas::observar(const QByteArray& request, const QByteArray& reply) {
    xml::ReplyDocument req;
    if (!req.load(request))
        return;
    const auto campo = [&](const char* name) {
        return req.has(QLatin1String(name)) ? req.text(QLatin1String(name)).trimmed() : QString();
    };
    anotarAprobada(campo("operacion"), campo("cia"), campo("vendedor"), reply);
}

void DetalleVentas::observarWeb(const QUrlQuery& query, const QByteArray& reply) {
    const auto campo = [&](const char* name) {
        return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded).trimmed();
    };
    anotarAprobada(campo("operacion"), campo("cia"), campo("vendedor"), reply);
}

// A reply counts as approved when it has a correlativo and its errorcode, if there is one, is 00.
// The operation must also be one of the sales below, or nothing is added.
void DetalleVentas::anotarAprobada(const QString& op, const QString& cia, const QString& vendedor,
                                   const QByteArray& reply) {
    xml::ReplyDocument rep;
    if (!rep.load(reply) || !rep.has(QStringLiteral("correlativo")))
        return;
    if (rep.has(QStringLiteral("errorcode")) && rep.text(QStringLiteral("errorcode")) != QLatin1String("00"))
        return;
    const auto texto = [&](const char* name) {
        return rep.has(QLatin1String(name)) ? rep.text(QLatin1String(name)).trimmed() : QString();
    };
    Venta v;
    // The time is the simulator's clock at this moment, not one taken from the reply, and pagina()
    // filters by it.
    v.cuando = QDateTime::currentDateTime();
    v.trx = rep.integer(QStringLiteral("correlativo"));
    v.vendedor = vendedor;
    // Read with two decimals and divided by 100, so the cents are dropped: 1500.75 is noted as
    // 1500.
    v.valor = rep.scaled(QStringLiteral("valor"), 2) / 100;
    v.tipo = cia;
    // The serial as the terminal records the sale.
    if (op == QLatin1String("vender") || op == QLatin1String("tvp_activacion")) {
        v.serie = texto("num_serie");
        // A Viajera card counts at its colones (a dollar card at the reply's rate), as the terminal records it.
        const std::optional<qint64> dolares = pines::valorEntero(rep);
        const std::optional<qint64> tasa = pines::tasaVenta(rep);
        // The amount changes only for VIA, in upper or lower case, when the reply gives both
        // figures and the conversion succeeds; otherwise the valor read above stands.
        if (cia.compare(QLatin1String("VIA"), Qt::CaseInsensitive) == 0 && dolares && tasa)
            if (const std::optional<qint64> colones = pines::colonesAlCambio(*dolares, *tasa))
                v.valor = *colones / 100;
    } else if (op == QLatin1String("ta_ice_rec") || op == QLatin1String("ta_fmovil_rec") ||
               op == QLatin1String("ta_tuyo_rec")) {
        // For these top-ups the type comes from the operation and replaces the company sent in the
        // request.
        v.tipo = op == QLatin1String("ta_ice_rec")      ? QStringLiteral("ICETA")
                 : op == QLatin1String("ta_fmovil_rec") ? QStringLiteral("FMOVIL")
                                                        : QStringLiteral("TUYO");
        // A telefono of 88001234 and an ice_transid of 77 give 88001234-77.
        v.serie = texto("telefono") + '-' + texto("ice_transid");
    } else if (op == QLatin1String("teleplus")) {
        v.serie = texto("identity") + '-' + texto("idtrans");
    } else if (op == QLatin1String("ru_pago")) {
        v.serie = texto("telefono") + '-' + texto("ice_transid");
    } else if (op == QLatin1String("venta_yuplon")) {
        v.serie = texto("ice_transid");
    } else {
        return; // no sale: queries, balances, settings
    }
    // The cut comes after joining, so a long first part can push out the end of the second.
    v.serie = v.serie.left(20);
    ventas_.push_back(v);
}

QByteArray DetalleVentas::pagina(const QUrlQuery& query) const {
    const auto value = [&](const char* key) { return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded); };
    const QDate d1 = QDate::fromString(value("fecha1"), QStringLiteral("dd/MM/yyyy"));
    // The presence of fecha2 decides, even if it is empty. Without it the hours are ignored and
    // the whole day of fecha1 is listed.
    const bool periodo = query.hasQueryItem(QStringLiteral("fecha2"));
    const QDate d2 = periodo ? QDate::fromString(value("fecha2"), QStringLiteral("dd/MM/yyyy")) : d1;
    const int h1 = periodo ? value("hora").toInt() : 0;
    const int h2 = periodo ? value("hora2").toInt() : 23;
    const QDateTime desde(d1, QTime(qBound(0, h1, 23), 0));
    // The last hour is included whole: hora2=14 reaches 14:59:59.999. Hours outside 0 to 23 are
    // clamped, and text that is no number counts as 0.
    const QDateTime hasta(d2, QTime(qBound(0, h2, 23), 59, 59, 999));
    QByteArray out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<respuesta>\r\n";
    for (const Venta& v : ventas_) {
        if (v.cuando < desde || v.cuando > hasta)
            continue;
        // Latin-1 matches the encoding declared in the heading.
        out += "<linea><fecha>" + v.cuando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toLatin1() +
               "</fecha><pinvouchernumber>" + QByteArray::number(v.trx) + "</pinvouchernumber><typepin>" +
               escapar(v.tipo).toLatin1() + "</typepin><serialnumber>" + escapar(v.serie).toLatin1() +
               "</serialnumber><salesperson>" + escapar(v.vendedor).toLatin1() + "</salesperson><facevalue>" +
               QByteArray::number(v.valor) + "</facevalue><reversed>0</reversed></linea>\r\n";
    }
    return out + "</respuesta>\r\n";
}

} // namespace vexa::sim
