/*
 * Validates and words a Tigo top-up for the form, keeping nothing between calls. preguntaTigo
 * checks nothing itself, so revisarTigo has to pass first.
 */
#include "sales/telefonia/TigoRecarga.h"

#include "sales/link/Hosts.h"

namespace vexa::telefonia {

QString montoTigo(int opcion) {
    static const char* const montos[] = {"10", "25", "50", "100", "150", "250"};
    return opcion >= 0 && opcion <= 5 ? QString::fromLatin1(montos[opcion]) : QString();
}

QString revisarTigo(const QString& numero, int opcion) {
    const QString n = link::clipped(numero);
    if (n.size() != 8)
        return QStringLiteral("El numero de telefono a recargar tiene que ser de 8 digitos");
    // The length check above guarantees that at(0) exists.
    if (n.at(0) != QLatin1Char('9'))
        return QStringLiteral("El numero de telefono TIGO tiene que iniciar con el numero 9");
    // These bounds must match those in montoTigo, or preguntaTigo would ask about an empty amount;
    // SinMonto (10) fails here.
    if (opcion > 5 || opcion < 0)
        return QStringLiteral("Tiene que seleccionar un MONTO para la recarga!");
    return {};
}

QString preguntaTigo(const QString& numero, int opcion) {
    return QStringLiteral("Esta seguro que quiere recargar el telefono ") + link::clipped(numero) +
           QStringLiteral(" por ") + montoTigo(opcion) + QStringLiteral(" Lempiras?");
}

} // namespace vexa::telefonia
