/*
 * Serves a fixed table of coupon offers over HTTP and answers coupon sales in XML.
 * serveYuplonOffers registers the offers page, one picture route per table row and the map page,
 * and the offer codes link the page's picture addresses to those routes. respuestaVentaYuplon
 * works separately from the table: it reads the sale request and changes nothing but the caller's
 * counter.
 */
#include "YuplonSim.h"

#include "fakes/AuthServerDouble.h"

#include <QRandomGenerator>

namespace vexa::sim {

namespace {

// One offer, kept as text because yuplonOffersPage pastes the fields into the XML as they are. Any
// markup character in them must therefore already be escaped.
struct Demo {
    const char* codigo;
    const char* titulo;
    const char* precio;
    const char* descripcion;
    const char* direccion;
    const char* coordenadas;
    const char* descuento;
};

// The entities are escaped twice on purpose of the XML layer: "Jos&amp;eacute;" reaches the reader
// of the parsed XML as "Jos&eacute;", still an HTML entity. The last offer has no address or
// coordinates, so those elements go out empty.
const Demo Ofertas[] = {
    {"YU1002", "Cena para dos (entrada, plato fuerte y postre)", "15000",
     "Cena completa para dos personas en La Terraza, &amp;iexcl;con vino de la casa!", "Escazu, San Jose",
     "9.9281,-84.1399", "50"},
    {"YU1001", "Masaje relajante, 60 minutos", "12000",
     "Masaje con aceites esenciales en el Spa Sol y Luna", "Heredia centro", "9.9981,-84.1170", "40"},
    {"YU1003", "Tour al volcan Arenal", "35000",
     "Tour de un dia con almuerzo; salida desde San Jos&amp;eacute;", "", "", "25"},
};

} // namespace

QByteArray yuplonOffersPage(quint16 port) {
    QByteArray page = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ConsultaOfertasOutput>\r\n";
    for (const Demo& d : Ofertas) {
        page += "<offers><identifier>" + QByteArray(d.codigo) + "</identifier><short_title>" + d.titulo +
                "</short_title><price>" + d.precio + "</price><wideImageURL>http://127.0.0.1:" +
                QByteArray::number(port) + "/yuplon/imagenes/" + d.codigo + ".png</wideImageURL><title>" +
                d.descripcion + "</title><location><description>" + d.direccion + "</description><coordinates>" +
                d.coordenadas + "</coordinates></location><discount>" + d.descuento +
                "</discount><finish-date>2026-12-31</finish-date><youMustKnow><youMustKnow_1>Valido de lunes a "
                "jueves</youMustKnow_1><youMustKnow_2>&amp;iquest;Preguntas? Llame al 2222-0000</youMustKnow_2>"
                "</youMustKnow><Highlights><Highlights_1>Cupon personal</Highlights_1><Highlights_2>No acumulable"
                "</Highlights_2></Highlights></offers>\r\n";
    }
    return page + "</ConsultaOfertasOutput>\r\n";
}

void serveYuplonOffers(fakes::HttpDouble& web) {
    // The page is built once, here, with the port web reports at this moment, so the port must be
    // settled before this call.
    web.route(QStringLiteral("/wmkCoreYuplon/ConsultaOfertas"), fakes::HttpResponse::ok(yuplonOffersPage(web.port())));
    // A tiny picture for every offer (a 1x1 PNG) and the map page.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53,
        0xDE, 0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
        0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
        0x44, 0xAE, 0x42, 0x60, 0x82};
    // The explicit size is needed because the data contains zero bytes, and a length found by
    // searching for a terminator would cut it short.
    const QByteArray imagen(reinterpret_cast<const char*>(png), sizeof png);
    // These paths must stay equal to the ones yuplonOffersPage writes into wideImageURL.
    for (const Demo& d : Ofertas)
        web.route(QStringLiteral("/yuplon/imagenes/%1.png").arg(QLatin1String(d.codigo)),
                  fakes::HttpResponse::ok(imagen, "image/png"));
    web.route(QStringLiteral("/maps"),
              fakes::HttpResponse::ok("<html><head><title>Mapa</title></head><body><h1>Mapa de la demo</h1>"
                                      "<p>Ubicacion de la promocion.</p></body></html>",
                                      "text/html"));
}

QByteArray respuestaVentaYuplon(const xml::ReplyDocument& doc, qint64& correlativo) {
    using fakes::AuthServerDouble;
    if (doc.text(QStringLiteral("operacion")) != QLatin1String("venta_yuplon"))
        return {};
    const QString valor = doc.text(QStringLiteral("valor")).trimmed();
    // Trimming first makes "109 " count as ending in 9. The refusal returns before the counter
    // moves and carries no coupon code.
    if (doc.text(QStringLiteral("yup_cedula")).trimmed().endsWith(QLatin1Char('9')))
        return AuthServerDouble::replyXml({{"operacion", "venta_yuplon"},
                                           {"valor", valor},
                                           {"errorcode", "12"},
                                           {"errordes", "Cliente no puede comprar cupones"}});
    // bounded() leaves out its upper limit, so the parts run from 1000 to 9998 and from 100000 to
    // 999998. Their widths stay fixed without padding, as in YUP-4821-305977.
    QRandomGenerator* r = QRandomGenerator::global();
    const QString codigo = QStringLiteral("YUP-%1-%2")
                               .arg(r->bounded(1000, 9999))
                               .arg(r->bounded(100000, 999999));
    // The counter is raised before it is written, so a caller's 41 becomes 42 both in the reply
    // and in its own variable. The amount is echoed as the trimmed text received.
    return AuthServerDouble::replyXml({{"operacion", "venta_yuplon"},
                                       {"code", codigo},
                                       {"errorcode", "00"},
                                       {"errordes", "Cupon vendido"},
                                       {"ice_transid", QString::number(r->bounded(1000000, 9999999))},
                                       {"valor", valor},
                                       {"correlativo", QString::number(++correlativo)}});
}

} // namespace vexa::sim
