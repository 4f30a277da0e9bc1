/*
 * Builds the simulator's XML replies about PINs from short fixed lists and random digits.
 * respuestaVentaPines branches on the request's operation: the two listing operations leave the
 * caller's state alone, while a sale checks the balance, lowers it and advances the counter, both
 * through the caller's references. The company code selects the PIN types, the form of the code
 * sold and the product line. ajustesDemo stands apart and works on the deployment settings alone.
 */
#include "VentaPinesSim.h"

#include "fakes/AuthServerDouble.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Clock.h"

#include <QRandomGenerator>

namespace vexa::sim::pines {

namespace {
using fakes::AuthServerDouble;

// Draws each digit on its own, so leading zeros survive and the length is exactly n: cifras(4) can
// give "0072".
QString cifras(int n) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += QChar('0' + QRandomGenerator::global()->bounded(10));
    return out;
}

struct TipoSim {
    const char* codigo;
    const char* nombre;
    int valor;
};

// The match is exact, so the caller trims the code first. An unlisted company gets an empty list,
// and its tipo_pin reply then holds just the operacion element.
QList<TipoSim> tiposDe(const QString& cia) {
    if (cia == QLatin1String("CLE"))
        return {{"3", "Consulta Familiar", 2500}, {"1", "Consulta Laboral", 2000}, {"5", "Consulta Penal", 5000}};
    if (cia == QLatin1String("TITI"))
        return {{"30", "Paquete Musica 3000", 3000}, {"10", "Paquete Libros 1000", 1000},
                {"20", "Paquete Juegos 2500", 2500}};
    if (cia == QLatin1String("MUD"))
        return {{"12", "Funda Celular", 12500}, {"14", "Camiseta", 9000}};
    if (cia == QLatin1String(CiaSinRecibo))
        return {{"7", "Juego Zeta", 1000}};
    return {};
}

QString lineaProducto(const QString& cia) {
    if (cia == QLatin1String("CLE"))
        return QStringLiteral("2200-5050");
    if (cia == QLatin1String("MUD"))
        return QStringLiteral("www.mudis.demo/canje");
    return QStringLiteral("Gracias por su compra");
}
} // namespace

QByteArray respuestaVentaPines(const xml::ReplyDocument& doc, const AuthServerDouble& auth, qint64& correlativo,
                               qint64& saldoCentimos) {
    const QString op = doc.text(QStringLiteral("operacion"));
    // Codes and names pair up by position, the second codigo (TITI) with the second nombre (TITI
    // Online), so both runs must keep the same order.
    if (op == QLatin1String("pin_dis"))
        return AuthServerDouble::replyXml({{"operacion", "pin_dis"},
                                           {"codigo", "MUD"},
                                           {"codigo", "TITI"},
                                           {"codigo", "CLE"},
                                           {"codigo", CiaSinRecibo},
                                           {"nombre", "Mudis"},
                                           {"nombre", "TITI Online"},
                                           {"nombre", "Consulta Legal"},
                                           {"nombre", "Zeta Juegos"}});
    if (op == QLatin1String("tipo_pin")) {
        QList<AuthServerDouble::ReplyElement> e = {{"operacion", "tipo_pin", {}}};
        for (const TipoSim& t : tiposDe(doc.text(QStringLiteral("cia")).trimmed()))
            e << AuthServerDouble::ReplyElement{"tipo", t.codigo, {{"nombre", t.nombre}, {"valor", QString::number(t.valor)}}};
        return AuthServerDouble::replyXmlWithAttributes(e);
    }
    if (op != QLatin1String("vender") || !doc.has(QStringLiteral("pin_tipo")))
        return {};
    const QString cia = doc.text(QStringLiteral("cia")).trimmed();
    const bool titi = cia == QLatin1String("TITI");
    // Scaled by two decimals to match saldoCentimos: 2500 becomes 250000, and the division by 100
    // in the reply gives 2500 back.
    const qint64 valor = doc.scaled(QStringLiteral("valor"), 2);
    // A balance equal to the price still sells. A refusal returns before balance or counter
    // change, and its text travels in the pin element, scrambled or clear just as a code would be.
    if (saldoCentimos < valor) {
        const QString palabra = QStringLiteral("NO SALDO");
        return AuthServerDouble::replyXml({{"operacion", "respuesta"}, {"pin", titi ? palabra : auth.scramble(palabra)}});
    }
    saldoCentimos -= valor;
    const QString pin = titi ? QStringLiteral("TT") + cifras(2) + '-' + cifras(4) + '-' + cifras(4)
                             : cifras(4) + '-' + cifras(4) + '-' + cifras(4);
    return AuthServerDouble::replyXml({
        {"operacion", "respuesta"},
        {"pin", titi ? pin : auth.scramble(pin)},
        {"valor", QString::number(valor / 100)},
        {"correlativo", QString::number(++correlativo)},
        {"num_serie", cia.left(2) + cifras(10)},
        {"fecha", QString::number(storage::clock::today())},
        {"hora", QString::number(storage::clock::now())},
        {"saldobajo", "0"},
        {"dias_exp", "90"},
        {"msg", "PIN " + cia + " vendido"},
        {"pinmsg1", lineaProducto(cia)},
        {"pinmsg2", "Gracias por su compra"},
    });
}

void ajustesDemo(DeploymentSettings& d) {
    const QList<QPair<QString, QString>> sitios = {{"WebConsultaLegal", "www.consultalegal.demo"},
                                                   {"WebTiti", "www.titi.demo"},
                                                   {"WebMudis", "www.mudis.demo"}};
    // A key stored with an empty value counts as unset and gets the demo address.
    for (const auto& [clave, valor] : sitios)
        if (d.value(clave).isEmpty())
            d.setValue(clave, valor);
}

} // namespace vexa::sim::pines
