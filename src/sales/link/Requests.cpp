/*
 * Builds the requests for the server as encoded bytes, plus one top-up in URL form. The XML
 * builders string together element() or line() calls, which escape the values, and finish in
 * wire(), which encodes the text. Identity fields are clipped before use, so padding from the
 * tables does not reach the server. The document number made by documento() links a top-up with
 * its later reconsulta, and the kind of a top-up selects its operation, company and port pool.
 * Blanks, line breaks and element order differ between requests and are written out one by one.
 */
#include "sales/link/Requests.h"

#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/TerminalIdentity.h"
#include "platform/Text1252.h"
#include "sales/link/Hosts.h"

#include <QUrl>

namespace vexa::link {
namespace {

const QString CRLF = QStringLiteral("\r\n");

// A line of layouts A and B: two blanks, the element, CR LF.
QString line(const QString& name, const QString& value) {
    return QStringLiteral("  ") + element(name, value) + CRLF;
}

} // namespace

Identity Identity::clipped() const {
    using link::clipped;
    // The using declaration above is needed because the member clipped() hides the free function
    // of that name. The values are given by position, so they must keep the order of the fields in
    // Identity.
    return {clipped(vendedor), clipped(nombre), clipped(detallista), clipped(chksm), clipped(IP)};
}

Scrambler deploymentScrambler(const DeploymentSettings& deployment) {
    return Scrambler(deployment.value(QStringLiteral("ClaveMezcla")).toUtf8());
}

QString terminalChecksum(quint32 serial, const Scrambler& scrambler) {
    // Clipped here already, so the value equals what Identity::clipped() later makes of it.
    return clipped(scrambler.apply(TerminalIdentity::text(serial)));
}

QString terminalChecksum(const QString& workFolder, const DeploymentSettings& deployment) {
    const quint32 serial =
        TerminalIdentity::serial(workFolder, deployment.value(QStringLiteral("IdentidadTerminal")));
    // The serial depends on the work folder and on the deployment's IdentidadTerminal, the
    // scrambling on its ClaveMezcla; a change to any of them can change the checksum sent.
    return terminalChecksum(serial, deploymentScrambler(deployment));
}

QString documento(const QString& detallista, qint64 correlativo) {
    // Retailer "1234 " with counter 57 gives "1234-57". A re-query rebuilds this text from the
    // same two values, so the format must stay the same in both places.
    return clipped(detallista) + QLatin1Char('-') + QString::number(correlativo);
}

QString fechaSolicitud(const QDate& date) {
    // Month and day are padded to two digits, so the text has eight digits for a four-digit year.
    // An invalid QDate gives an empty text.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Writes cents as a decimal with a point and without needless zeros: 150000 gives "1500", 150050
// gives "1500.5", 5 gives "0.05" and -5 gives "-0.05".
QString plainAmount(qint64 cents) {
    const bool negative = cents < 0;
    // Adding 1 before the negation and again afterwards keeps the smallest qint64 from
    // overflowing, since its magnitude does not fit a qint64.
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString text = QString::number(magnitude / 100);
    const quint64 fraction = magnitude % 100;
    if (fraction != 0) {
        // The padding keeps the place value: 5 cents become "05", not "5", which would read as
        // fifty.
        text += QLatin1Char('.') + QString::number(fraction).rightJustified(2, QLatin1Char('0'));
        // One chop is enough: the fraction is not 0, so at most its last digit is a zero, as in
        // "50".
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return negative ? QLatin1Char('-') + text : text;
}

// Makes a value fit to stand between two tags: "A&B" becomes "A&amp;B". Quotes are left as they
// are, so the result does not suit an attribute value.
QString xmlEscape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == '&')
            out += QLatin1String("&amp;");
        else if (u == '<')
            out += QLatin1String("&lt;");
        else if (u == '>')
            out += QLatin1String("&gt;");
        else if (u < 0x20 && u != '\t' && u != '\r' && u != '\n')
            continue; // XML cannot carry it
        else if (u == 0xFFFE || u == 0xFFFF)
            continue;
        else
            out += c;
    }
    return out;
}

// Only the value is escaped. The name goes in as given and must already be a valid tag name.
QString element(const QString& name, const QString& value) {
    return QLatin1Char('<') + name + QLatin1Char('>') + xmlEscape(value) + QStringLiteral("</") + name +
           QLatin1Char('>');
}

QByteArray urlValue(const QString& value) {
    // The text is encoded first and its bytes are percent-encoded after, so the URL carries the
    // same character set as wire(). A "&" in a value becomes %26 and cannot begin another
    // parameter.
    return text1252::encode(value).toPercentEncoding();
}

QByteArray wire(const QString& text) {
    return text1252::encode(text);
}

// The comparison is exact: an empty mode, "1" or " 2" falls through to Kolbi.
TopUpKind topUpKindForMode(const QString& mode) {
    if (mode == QLatin1String("2"))
        return TopUpKind::FullMovil;
    if (mode == QLatin1String("3"))
        return TopUpKind::Tuyo;
    return TopUpKind::Kolbi;
}

// The Kolbi case leaves the switch and shares the final return, which also covers a value outside
// the enum. companyOf and serviceOf are built the same way, so a new kind needs a case in all
// three.
QString operationOf(TopUpKind kind) {
    switch (kind) {
    case TopUpKind::FullMovil:
        return QStringLiteral("ta_fmovil_rec");
    case TopUpKind::Tuyo:
        return QStringLiteral("ta_tuyo_rec");
    case TopUpKind::Kolbi:
        break;
    }
    return QStringLiteral("ta_ice_rec");
}

QString companyOf(TopUpKind kind) {
    switch (kind) {
    case TopUpKind::FullMovil:
        return QStringLiteral("FMOVIL");
    case TopUpKind::Tuyo:
        return QStringLiteral("TUYO");
    case TopUpKind::Kolbi:
        break;
    }
    return QStringLiteral("ICETA");
}

// Uses the constants of Hosts.h because the pool lookup compares the service name exactly.
QString serviceOf(TopUpKind kind) {
    switch (kind) {
    case TopUpKind::FullMovil:
        return QString::fromLatin1(ServicioFullmovil);
    case TopUpKind::Tuyo:
        return QString::fromLatin1(ServicioTuyo);
    case TopUpKind::Kolbi:
        break;
    }
    return QString::fromLatin1(ServicioKolbi);
}

QByteArray existencia(const Identity& given, const QString& cia) {
    const Identity id = given.clipped();
    QString t = QLatin1String(DeclaracionA) + CRLF + QStringLiteral("<raiz>") + CRLF;
    t += line(QStringLiteral("operacion"), QStringLiteral("existencia"));
    t += line(QStringLiteral("cia"), cia);
    // This line is indented by four blanks, so it cannot go through line(), which writes two.
    t += QStringLiteral("    ") + element(QStringLiteral("detallista"), id.detallista) + CRLF;
    t += line(QStringLiteral("chksm"), id.chksm);
    t += QStringLiteral("</raiz>");
    return wire(t);
}

QByteArray vender(const Identity& given, qint64 montoCentimos, const QString& cia) {
    const Identity id = given.clipped();
    QString t = QLatin1String(DeclaracionA) + CRLF + QStringLiteral("<raiz>") + CRLF;
    t += line(QStringLiteral("operacion"), QStringLiteral("vender"));
    // The amount arrives in cents and leaves as a decimal: 1250000 is sent as "12500".
    t += line(QStringLiteral("valor"), plainAmount(montoCentimos));
    t += line(QStringLiteral("cia"), cia);
    t += line(QStringLiteral("vendedor"), id.vendedor);
    t += line(QStringLiteral("detallista"), id.detallista);
    t += line(QStringLiteral("nombre"), id.nombre);
    t += line(QStringLiteral("chksm"), id.chksm);
    t += QStringLiteral("</raiz>");
    return wire(t);
}

// Kolbi has a layout of its own and returns early; FullMovil and Tuyo share the one below. In
// both, the document number goes out twice, as documento and idtrans, and the retailer number
// serves as sucursal too.
QByteArray recarga(const Identity& given, const TopUp& topUp) {
    const Identity id = given.clipped();
    const QString doc = documento(id.detallista, topUp.correlativo);
    // The number is written as it stands, unlike in vender(), where plainAmount() divides by 100.
    const QString monto = QString::number(topUp.monto);
    const QString fecha = fechaSolicitud(topUp.fecha);

    if (topUp.kind == TopUpKind::Kolbi) {
        // No declaration and no line breaks: every element preceded by two blanks.
        QString t = QStringLiteral("<raiz>");
        auto add = [&t](const QString& name, const QString& value) {
            t += QStringLiteral("  ") + element(name, value);
        };
        add(QStringLiteral("operacion"), QStringLiteral("ta_ice_rec"));
        add(QStringLiteral("valor"), monto);
        add(QStringLiteral("cia"), QStringLiteral("ICETA"));
        add(QStringLiteral("detallista"), id.detallista);
        // Kolbi alone gets the prefix "506" here, so topUp.telefono must come without it.
        // recargaUrl() does the same.
        add(QStringLiteral("telefono"), QStringLiteral("506") + topUp.telefono);
        add(QStringLiteral("provincia"), QStringLiteral("0"));
        add(QStringLiteral("canton"), QStringLiteral("0"));
        add(QStringLiteral("distrito"), QStringLiteral("0"));
        add(QStringLiteral("vendedor"), id.vendedor);
        add(QStringLiteral("nombre"), id.nombre);
        add(QStringLiteral("sucursal"), id.detallista);
        add(QStringLiteral("fecha"), fecha);
        add(QStringLiteral("documento"), doc);
        add(QStringLiteral("idtrans"), doc);
        add(QStringLiteral("IP"), id.IP);
        t += QStringLiteral("</raiz>");
        return wire(t);
    }

    QString t = QLatin1String(DeclaracionB) + CRLF + QStringLiteral("<raiz>") + CRLF;
    t += line(QStringLiteral("operacion"), operationOf(topUp.kind));
    t += line(QStringLiteral("valor"), monto);
    t += line(QStringLiteral("cia"), companyOf(topUp.kind));
    t += line(QStringLiteral("detallista"), id.detallista);
    t += line(QStringLiteral("telefono"), topUp.telefono);
    t += line(QStringLiteral("provincia"), QStringLiteral("0"));
    t += line(QStringLiteral("canton"), QStringLiteral("0"));
    // Tuyo alone carries canal, placed between canton and distrito.
    if (topUp.kind == TopUpKind::Tuyo)
        t += line(QStringLiteral("canal"), QStringLiteral("3"));
    t += line(QStringLiteral("distrito"), QStringLiteral("0"));
    t += line(QStringLiteral("vendedor"), id.vendedor);
    t += line(QStringLiteral("nombre"), id.nombre);
    t += line(QStringLiteral("sucursal"), id.detallista);
    t += line(QStringLiteral("fecha"), fecha);
    t += line(QStringLiteral("documento"), doc);
    t += line(QStringLiteral("idtrans"), doc);
    // No line break follows the IP element, so the closing tag stands on the same line; line()
    // would add one.
    t += QStringLiteral("  ") + element(QStringLiteral("IP"), id.IP);
    t += QStringLiteral("</raiz>");
    return wire(t);
}

// Asks about an earlier operation by its document number alone, so correlativo must be the counter
// that operation was sent with, not the current one. The identity is not clipped as a whole
// because documento() clips the one field used.
QByteArray reconsulta(const Identity& given, qint64 correlativo) {
    const QString doc = documento(given.detallista, correlativo);
    QString t = QLatin1String(DeclaracionB) + CRLF + QStringLiteral("<raiz>") + CRLF;
    t += line(QStringLiteral("operacion"), QStringLiteral("reconsulta"));
    t += line(QStringLiteral("documento"), doc);
    t += line(QStringLiteral("idtrans"), doc);
    t += QStringLiteral("</raiz>");
    return wire(t);
}

QByteArray saldo(const Identity& given) {
    const Identity id = given.clipped();
    QString t = QLatin1String(DeclaracionA) + CRLF + QStringLiteral("<raiz>") + CRLF;
    t += line(QStringLiteral("operacion"), QStringLiteral("saldo"));
    // Two blanks stand between the element and its line break, which line() does not write;
    // actConfig() does the same for this element.
    t += QStringLiteral("  ") + element(QStringLiteral("detallista"), id.detallista) + QStringLiteral("  ") +
         CRLF;
    t += QStringLiteral("</raiz>");
    return wire(t);
}

QByteArray actConfig(const Identity& given) {
    const Identity id = given.clipped();
    QString t = QLatin1String(DeclaracionA) + CRLF + QStringLiteral("<raiz>") + CRLF;
    // The version goes ahead of operacion, which is the first element in the other XML requests
    // with a raiz root.
    t += line(QStringLiteral("vexa_version"), QLatin1String(VersionPrograma));
    t += line(QStringLiteral("operacion"), QStringLiteral("act_config"));
    t += QStringLiteral("  ") + element(QStringLiteral("detallista"), id.detallista) + QStringLiteral("  ") +
         CRLF;
    t += line(QStringLiteral("chksm"), id.chksm);
    t += QStringLiteral("</raiz>");
    return wire(t);
}

namespace {
// Shared body of the two top-up queries, which differ only in the operation name. Here the root
// tag is indented, idtrans is a constant and not a document number, and transaccion is sent as
// given, without clipping.
QByteArray consulta(const QString& operacion, const QString& transaccion) {
    QString t = QLatin1String(DeclaracionA) + CRLF + QStringLiteral("  <raiz>") + CRLF;
    t += line(QStringLiteral("operacion"), operacion);
    t += line(QStringLiteral("ice_transid"), transaccion);
    t += line(QStringLiteral("idtrans"), QStringLiteral("223"));
    t += QStringLiteral("</raiz>");
    return wire(t);
}
} // namespace

QByteArray consultaRecargaIce(const QString& transaccion) {
    return consulta(QStringLiteral("ta_ice_con"), transaccion);
}

QByteArray consultaRecargaFullmovil(const QString& transaccion) {
    return consulta(QStringLiteral("ta_fmovil_con"), transaccion);
}

// A request with its own root and no declaration. NumeroVendedor carries the retailer number
// (detallista), not the clerk's vendedor.
QByteArray replyIP(const Identity& given) {
    const Identity id = given.clipped();
    return wire(QStringLiteral("<ReplyIP>") + CRLF + QStringLiteral("  ") +
                element(QStringLiteral("NumeroVendedor"), id.detallista) + QStringLiteral("</ReplyIP>"));
}

// The HTTP form of recarga(): operation, company, phone and document number are derived in the
// same way, so a change to one form usually belongs in the other. IP and, for Tuyo, canal are not
// among its parameters.
QByteArray recargaUrl(const QString& host, quint16 port, const Identity& given, const TopUp& topUp) {
    const Identity id = given.clipped();
    const QString doc = documento(id.detallista, topUp.correlativo);
    const QString telefono =
        topUp.kind == TopUpKind::Kolbi ? QStringLiteral("506") + topUp.telefono : topUp.telefono;
    // toAce() turns a host name with non-ASCII letters into its ASCII form and gives an empty text
    // for a name it cannot accept. The port is used as passed, without a check for 0.
    QByteArray url = "http://" + QUrl::toAce(clipped(host)) + ':' + QByteArray::number(port) +
                     "/wmkQVNWS/ProcesoGeneral?operacion=" + urlValue(operationOf(topUp.kind));
    url += "&valor=" + urlValue(QString::number(topUp.monto));
    url += "&cia=" + urlValue(companyOf(topUp.kind));
    url += "&detallista=" + urlValue(id.detallista);
    url += "&telefono=" + urlValue(telefono);
    url += "&provincia=0&canton=0&distrito=0";
    url += "&vendedor=" + urlValue(id.vendedor);
    url += "&nombre=" + urlValue(id.nombre);
    url += "&sucursal=" + urlValue(id.detallista);
    url += "&fecha=" + urlValue(fechaSolicitud(topUp.fecha));
    url += "&documento=" + urlValue(doc);
    url += "&idtrans=" + urlValue(doc);
    return url;
}

} // namespace vexa::link
