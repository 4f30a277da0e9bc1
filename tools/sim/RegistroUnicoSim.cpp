/*
 * Simulates a receipt service in two independent steps: a search that invents receipts from the
 * key asked for, and a payment that decides by the receipt number alone. No list of receipts links
 * them; the numbers made by the search are shaped so that the payment accepts some and refuses
 * one. The caller's transaction counter is the only state changed, and only by an accepted
 * payment.
 */
#include "RegistroUnicoSim.h"

#include "fakes/AuthServerDouble.h"
#include "platform/storage/Clock.h"

#include <QRandomGenerator>

namespace vexa::sim {

namespace {
QString escapado(const QString& t) {
    return t.toHtmlEscaped();
}
} // namespace

QByteArray respuestaConsultaRU(const QUrlQuery& query) {
    // Full decoding matters because the expected password ends in "=", which a client may send
    // percent-encoded.
    const QString clave = query.queryItemValue(QStringLiteral("Clave"), QUrl::FullyDecoded);
    const QString llave = query.queryItemValue(QStringLiteral("Llave"), QUrl::FullyDecoded).trimmed();
    // Checked before the key, so a wrong login with key "000" gets the 401 fault and not the "14"
    // of an empty search.
    if (clave != QLatin1String(ClaveRU) || query.queryItemValue(QStringLiteral("Usuario")) != QLatin1String(UsuarioRU))
        return "<?xml version=\"1.0\"?><ConsultarServicioFault><ErrorCodigo>401</ErrorCodigo>"
               "<ErrorDes>Usuario o clave invalidos</ErrorDes></ConsultarServicioFault>";
    if (llave.isEmpty() || llave == QLatin1String("000"))
        return "<?xml version=\"1.0\"?><ConsultarServicioOutput><ErrorCodigo>14</ErrorCodigo>"
               "<ErrorDes>No hay recibos pendientes</ErrorDes></ConsultarServicioOutput>";
    // Cut to 12 characters before escaping; cutting afterwards could split an entity such as &amp;
    // and break the XML.
    const QString k = escapado(llave.left(12));
    // Key "12345" yields receipts 12345-1, 12345-2 and 12345-9 for 5000, 7500 and 12000. The last
    // ends in 9, so a search always offers one receipt that respuestaPagoRU refuses. The fields
    // above the list repeat the first receipt.
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\"?><ConsultarServicioOutput><ErrorCodigo>00</ErrorCodigo>"
                       "<ErrorDes>Consulta exitosa</ErrorDes><Llave>%1-1</Llave><Categoria>Servicios Municipales"
                       "</Categoria><Evento>Recoleccion de basura</Evento><Monto>5000</Monto>"
                       "<Nombre>Cliente Demo</Nombre><Cedula>1-0234-0567</Cedula><Recibos>"
                       "<Recibo><Tiquete>%1-1</Tiquete><Evento>Recoleccion de basura</Evento><Monto>5000</Monto>"
                       "</Recibo><Recibo><Tiquete>%1-2</Tiquete><Monto>7500</Monto></Recibo>"
                       "<Recibo><Tiquete>%1-9</Tiquete><Evento>Patente comercial</Evento><Monto>12000</Monto>"
                       "</Recibo></Recibos></ConsultarServicioOutput>")
            .arg(k);
    // The declaration names no encoding, which in XML means UTF-8, so the bytes must be UTF-8.
    return xml.toUtf8();
}

QByteArray respuestaPagoRU(const xml::ReplyDocument& doc, qint64& correlativo) {
    using fakes::AuthServerDouble;
    if (doc.text(QStringLiteral("operacion")) != QLatin1String("ru_pago"))
        return {};
    // The payment request carries the receipt number in its "telefono" field, and the replies
    // return it there.
    const QString recibo = doc.text(QStringLiteral("telefono")).trimmed();
    const QString valor = doc.text(QStringLiteral("valor")).trimmed();
    const QString transid = QString::number(QRandomGenerator::global()->bounded(100000, 999999));
    // The refusal leaves the counter alone and carries no transaction number, date or hour.
    if (recibo.endsWith(QLatin1Char('9')))
        return AuthServerDouble::replyXml({{"operacion", "ru_pago"},
                                           {"telefono", recibo},
                                           {"valor", valor},
                                           {"errorcode", "05"},
                                           {"errordes", "Recibo no se puede pagar en este momento"}});
    // The counter moves here, once for an accepted payment: from 5000 the reply carries 5001. The
    // amount goes back as it was sent, apart from outer spaces.
    return AuthServerDouble::replyXml({{"operacion", "ru_pago"},
                                       {"correlativo", QString::number(++correlativo)},
                                       {"fecha", QString::number(storage::clock::today())},
                                       {"hora", QString::number(storage::clock::now())},
                                       {"ice_transid", transid},
                                       {"telefono", recibo},
                                       {"valor", valor},
                                       {"errorcode", "00"},
                                       {"errordes", "Pago aplicado"},
                                       {"estadorecarga", "1"},
                                       {"detallerecarga", "Aplicado"}});
}

} // namespace vexa::sim
