/*
 * Answers the stock query and the sale of internet PINs, reading the company from the request and
 * returning an empty array for a company it does not handle. A sale works out its price in
 * hundredths of a colon, compares it with the balance, and only then charges it, invents the
 * credentials and takes a transaction number. The counter and the balance belong to the caller and
 * are changed in place.
 */
#include "InternetPines.h"

#include "fakes/InternetPinReplies.h"
#include "platform/DeploymentSettings.h"
#include "platform/xml/ReplyDocument.h"

#include <QRandomGenerator>

namespace vexa::sim::internet {

namespace {
// The rate is scaled by 100, so cents times rate is divided by 100 again: 10.00 dollars is 1000 *
// 54012 / 100 = 540120, or 5401.20 colones. It must agree with the rate that the stock reply
// shows.
constexpr qint64 TasaCentesimas = 54012; // 540.12 colones per dollar

// The alphabet leaves out i, l, o, 0 and 1, which are easily misread. It has 31 characters, the
// exclusive bound of the draw below; change both together.
QString alfanumerico(int count) {
    static const char* const Letras = "abcdefghjkmnpqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < count; ++i)
        out += QLatin1Char(Letras[QRandomGenerator::global()->bounded(31)]);
    return out;
}

QString cia(const xml::ReplyDocument& request) {
    return request.text(QStringLiteral("cia")).trimmed().toUpper();
}
} // namespace

QByteArray existencia(const xml::ReplyDocument& request) {
    if (cia(request) != QLatin1String("RAC"))
        return {};
    return fakes::existenciaRAC(); // everything in stock, the Gamex rate 540.12
}

QByteArray venta(const xml::ReplyDocument& request, const fakes::AuthServerDouble& server, qint64& correlativo,
                 qint64& saldoCentimos, const QString& fecha, const QString& hora) {
    const QString compania = cia(request);
    if (compania != QLatin1String("RAC") && compania != QLatin1String("GAM"))
        return {};
    // Two decimals are kept as an integer: hundredths of a colon for RAC, cents of a dollar for
    // GAM.
    const qint64 valor = request.scaled(QStringLiteral("valor"), 2);
    // A price past 64 bits is more than any balance.
    const std::optional<qint64> colones = compania == QLatin1String("GAM")
                                              ? xml::checkedRoundedProduct(valor, TasaCentesimas, 100)
                                              : std::optional<qint64>(valor);
    // The refusal carries no transaction number: nothing was sold.
    if (!colones || saldoCentimos < *colones)
        return fakes::AuthServerDouble::replyXml(
            {{"operacion", "respuesta"}, {"cia", compania}, {"racLogin", server.scramble(QStringLiteral("NO SALDO"))}});
    // Past this point nothing is refused. A balance equal to the price gets here and ends at zero.
    fakes::VentaInternet v;
    v.cia = compania;
    saldoCentimos -= *colones;
    // The login is the company in lower case and eight random characters, such as "rac" followed
    // by eight more.
    v.racLogin = compania.toLower() + alfanumerico(8);
    v.racZip = alfanumerico(4) + QLatin1Char('-') + alfanumerico(4);
    // RACSA: 5, 10 or 15 hours by the value; Gamex: the size of the catalogue.
    v.racHora = compania == QLatin1String("GAM") ? QStringLiteral("300")
                : valor >= 530000                ? QStringLiteral("15")
                : valor >= 355000                ? QStringLiteral("10")
                                                 : QStringLiteral("5");
    v.valor = request.text(QStringLiteral("valor"));
    // Incremented before use: a counter at 5000 gives this sale 5001 and stays there.
    v.correlativo = QString::number(++correlativo);
    // The upper bound is exclusive, so the serial has ten digits and still fits a 32-bit int.
    v.num_serie = QString::number(QRandomGenerator::global()->bounded(1000000000, 2000000000));
    v.fecha = fecha.toLongLong();
    v.hora = hora.toLongLong();
    v.dias_exp = QStringLiteral("30");
    v.msg = QStringLiteral("PIN ") + compania + QStringLiteral(" vendido");
    v.pinmsg1 = QStringLiteral("Soporte RACSA: 800-NAVEGAR");
    v.pinmsg2 = QStringLiteral("Gracias por su compra");
    return fakes::respuestaInternet(server, v);
}

void ajustesDemo(DeploymentSettings& d) {
    if (d.value(QStringLiteral("TelefonoSoporte")).isEmpty())
        d.setValue(QStringLiteral("TelefonoSoporte"), QStringLiteral("2290-0000"));
    if (d.value(QStringLiteral("WebGamex")).isEmpty())
        d.setValue(QStringLiteral("WebGamex"), QStringLiteral("www.gamex.demo"));
}

} // namespace vexa::sim::internet
