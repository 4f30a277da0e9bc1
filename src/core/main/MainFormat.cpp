/*
 * Turns server numbers and fixed-width names into status bar texts, parsing a balance to a whole
 * number before it is grouped and padded.
 */
#include "core/main/MainFormat.h"

#include "platform/TextForms.h"

#include <QRegularExpression>

namespace vexa::principal {

qint64 numeroEntero(const QString& text) {
    // At most 18 digits are accepted, which keeps the value within qint64. Longer numbers and
    // texts with separators, such as "1,234", do not match and read 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d{1,18})(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    qint64 value = m.captured(2).toLongLong();
    const QString decimals = m.captured(3);
    // The first decimal alone decides, and the sign comes last: "-250.75" gives 250, then 251,
    // then -251.
    if (!decimals.isEmpty() && decimals.at(0) >= QLatin1Char('5'))
        ++value;
    return m.captured(1) == QLatin1String("-") ? -value : value;
}

QString saldoAlineado(const QString& saldo) {
    // Padding does not shorten: a text over 15 characters stays whole.
    return textforms::groupedNumber(numeroEntero(saldo)).rightJustified(15, QLatin1Char(' '));
}

QString textoZonaSaldo(const QString& saldo) {
    return QStringLiteral("Saldo: ") + saldoAlineado(saldo);
}

QString textoZonaUsuario(const QString& nombre) {
    return QStringLiteral("Usuario: ") + sinBlancosFinales(nombre);
}

QString sinBlancosFinales(const QString& text) {
    int n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace vexa::principal
