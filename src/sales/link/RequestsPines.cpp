/*
 * Builds the PIN window's request texts line by line from one shared opening, and turns each into
 * wire bytes only once the text is complete.
 */
#include "sales/link/RequestsPines.h"

#include "sales/link/Hosts.h"

namespace vexa::link {
namespace {

const QString CRLF = QStringLiteral("\r\n");

// Callers pass raw values, since element() does the escaping; name "version" with value "3" and 2
// blanks gives "  <version>3</version>" plus CR LF.
QString indented(int blanks, const QString& name, const QString& value) {
    return QString(blanks, QLatin1Char(' ')) + element(name, value) + CRLF;
}

// Leaves <raiz> open, so each builder must append the closing tag itself.
QString head() {
    return QLatin1String(DeclaracionA) + CRLF + QStringLiteral("<raiz>") + CRLF;
}

} // namespace

QByteArray pinDis() {
    QString t = head();
    t += indented(2, QStringLiteral("operacion"), QStringLiteral("pin_dis"));
    t += indented(2, QStringLiteral("version"), QStringLiteral("3"));
    t += QStringLiteral("</raiz>");
    return wire(t);
}

QByteArray tipoPin(const QString& cia) {
    QString t = head();
    t += indented(2, QStringLiteral("operacion"), QStringLiteral("tipo_pin"));
    t += indented(2, QStringLiteral("cia"), clipped(cia));
    t += indented(2, QStringLiteral("version"), QStringLiteral("2"));
    t += QStringLiteral("</raiz>");
    return wire(t);
}

QByteArray venderTipoPin(const Identity& given, qint64 montoCentimos, const QString& cia, const QString& pinTipo) {
    // Trimming the whole identity once keeps trailing blanks out of the four fields used below;
    // its IP is not sent.
    const Identity id = given.clipped();
    QString t = head();
    t += indented(2, QStringLiteral("operacion"), QStringLiteral("vender"));
    // The amount arrives in cents: 100050 goes out as "1000.5".
    t += indented(2, QStringLiteral("valor"), plainAmount(montoCentimos));
    t += indented(2, QStringLiteral("cia"), clipped(cia));
    t += indented(4, QStringLiteral("pin_tipo"), clipped(pinTipo));
    t += indented(2, QStringLiteral("vendedor"), id.vendedor);
    t += indented(2, QStringLiteral("detallista"), id.detallista);
    t += indented(2, QStringLiteral("nombre"), id.nombre);
    t += indented(2, QStringLiteral("chksm"), id.chksm);
    t += QStringLiteral("</raiz>");
    return wire(t);
}

} // namespace vexa::link
