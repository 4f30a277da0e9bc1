/*
 * Turns the numbers of a sale or stock reply into scaled integers and gives std::nullopt when one
 * passes its limit. campoFueraDeRango() runs the same readers that supply the amounts, so checking
 * a reply and reading it can't disagree on what fits.
 */
#include "sales/pines/MontosVenta.h"

namespace vexa::pines {

// 99,999 gives 9,999,900 cents and fits; 100,000 does not.
std::optional<qint64> centimosDeEntero(qint64 entero) {
    return xml::checkedProduct(entero, 100, LimiteValorTarjeta);
}

std::optional<qint64> valorEntero(const xml::ReplyDocument& r) {
    const std::optional<qint64> entero = r.checkedInteger(QStringLiteral("valor"));
    return entero ? centimosDeEntero(*entero) : std::nullopt;
}

std::optional<qint64> valorConDecimales(const xml::ReplyDocument& r) {
    return r.checkedScaled(QStringLiteral("valor"), 2, LimiteValorTarjeta);
}

std::optional<qint64> valorRecarga(const xml::ReplyDocument& r) {
    // A missing element or a text that is no number reads 0, which no top-up is.
    const std::optional<qint64> valor = valorConDecimales(r);
    return valor && *valor > 0 ? valor : std::nullopt;
}

std::optional<qint64> tasaVenta(const xml::ReplyDocument& r) {
    return r.checkedScaled(QStringLiteral("tasa"), DecimalesTasaVenta, LimiteTasaVenta);
}

// 1495 cents at 520.5000 (5205000) make 7781.475, so 7781 colones, returned as 778100 cents.
std::optional<qint64> colonesAlCambio(qint64 centimosDolar, qint64 tasa) {
    // cents x rate(10^4) = colones x 10^6.
    const std::optional<qint64> colones = xml::checkedRoundedProduct(centimosDolar, tasa, 1000000);
    return colones ? centimosDeEntero(*colones) : std::nullopt;
}

std::optional<qint64> tasaExistencia(const xml::ReplyDocument& r, const QString& elemento, int decimales) {
    return xml::checkedScaled(r.attribute(elemento, QStringLiteral("tasa")), decimales, LimiteTasaExistencia);
}

QString campoFueraDeRango(const xml::ReplyDocument& r, LecturaValor lectura, bool dolaresAlCambio) {
    const std::optional<qint64> valor = lectura == LecturaValor::Entero ? valorEntero(r) : valorConDecimales(r);
    if (!valor)
        return QStringLiteral("valor");
    if (!dolaresAlCambio)
        return {};
    // Both numbers can fit while their product does not: 5,000.00 dollars at 520 are 2,600,000
    // colones, and the element named is then "tasa".
    const std::optional<qint64> tasa = tasaVenta(r);
    if (!tasa || !colonesAlCambio(*valor, *tasa))
        return QStringLiteral("tasa");
    return {};
}

} // namespace vexa::pines
