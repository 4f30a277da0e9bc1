#include "core/main/MainFormat.h"

#include <QRegularExpression>

namespace vexa::principal {

qint64 numeroEntero(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d{1,18})(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    qint64 value = m.captured(2).toLongLong();
    const QString decimals = m.captured(3);
    if (!decimals.isEmpty() && decimals.at(0) >= QLatin1Char('5'))
        ++value;
    return m.captured(1) == QLatin1String("-") ? -value : value;
}

QString conSeparadores(qint64 value) {
    const bool negative = value < 0;
    // The magnitude as unsigned, so the lowest 64-bit number has no overflow.
    quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString saldoAlineado(const QString& saldo) {
    return conSeparadores(numeroEntero(saldo)).rightJustified(15, QLatin1Char(' '));
}

QString textoZonaSaldo(const QString& saldo) {
    return QStringLiteral("Saldo: ") + saldoAlineado(saldo);
}

QString textoZonaUsuario(const QString& nombre) {
    return QStringLiteral("Usuario: ") + sinBlancosFinales(nombre);
}

QString fechaDMY(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString horaCorta(const QTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

QString sinBlancosFinales(const QString& text) {
    int n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    return text.left(n);
}

} // namespace vexa::principal
