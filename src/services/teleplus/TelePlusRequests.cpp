/*
 * Builds the three TelePlus requests as XML text and describes the route they are sent by, keeping
 * no state between calls. cuerpo() writes the lines both sale requests share and leaves <raiz>
 * open, so each caller adds its own lines and the closing tag. The price request has another
 * declaration and fewer lines, so it is written apart. Each builder clips the identity first and
 * ends in link::wire(), which gives the bytes to send.
 */
#include "services/teleplus/TelePlusRequests.h"

#include "sales/link/Hosts.h"

namespace vexa::teleplus {

namespace {
const QString CRLF = QStringLiteral("\r\n");

QString line(const char* name, const QString& value) {
    return QStringLiteral("  ") + link::element(QString::fromLatin1(name), value) + CRLF;
}

// The lines both sale requests share, from "operacion" to "idtrans".
QString cuerpo(const char* operacion, const QString& valor, const char* cia, const link::Identity& id,
               const QString& contrato, const QString& nombre, const QDate& fecha, qint64 correlativo) {
    // One number, made from the retailer and the counter, goes out as both "documento" and
    // "idtrans", so the two always agree within a request.
    const QString doc = link::documento(id.detallista, correlativo);
    QString t = QLatin1String(link::DeclaracionB) + CRLF + QStringLiteral("<raiz>") + CRLF;
    t += line("operacion", QString::fromLatin1(operacion));
    t += line("valor", valor);
    t += line("cia", QString::fromLatin1(cia));
    t += line("detallista", id.detallista);
    t += line("telefono", QString());
    t += line("provincia", QStringLiteral("0"));
    t += line("canton", QStringLiteral("0"));
    t += line("tp_contrato", link::clipped(contrato));
    t += line("tp_nombre", link::clipped(nombre));
    t += line("distrito", QStringLiteral("0"));
    t += line("vendedor", id.vendedor);
    t += line("nombre", id.nombre);
    t += line("sucursal", id.detallista);
    t += line("fecha", link::fechaSolicitud(fecha));
    t += line("documento", doc);
    t += line("idtrans", doc);
    return t;
}
} // namespace

// "1500" becomes those 4 digits and 16 blanks; an empty text becomes 20 blanks, and a longer one
// is cut to 20.
QString valorCampo(const QString& typed) {
    return typed.trimmed().left(20).leftJustified(20, QLatin1Char(' '));
}

QByteArray teleplus(const link::Identity& given, const Cobro& c) {
    const link::Identity id = given.clipped();
    // Padded again here, so that the 20 characters go out even when the caller did not use
    // valorCampo().
    QString t = cuerpo("teleplus", c.valor.left(20).leftJustified(20, QLatin1Char(' ')), CiaCobro, id,
                       c.contrato, c.nombre, c.fecha, c.correlativo);
    t += QStringLiteral("  </raiz>");
    return link::wire(t);
}

QByteArray tvpActivacion(const link::Identity& given, const Activacion& a) {
    const link::Identity id = given.clipped();
    // The activation sends its price as plain text made from the cents, without the padding to 20
    // that the collection has.
    QString t = cuerpo("tvp_activacion", link::plainAmount(a.precio), CiaActivacion, id, a.contrato, a.nombre,
                       a.fecha, a.correlativo);
    t += line("telefono1", link::clipped(a.telefono1));
    t += line("telefono2", link::clipped(a.telefono2));
    t += QStringLiteral("  </raiz>");
    return link::wire(t);
}

QByteArray tvpActivacionMonto(const link::Identity& given) {
    const link::Identity id = given.clipped();
    QString t = QLatin1String(link::DeclaracionA) + CRLF + QStringLiteral("<raiz>") + CRLF;
    t += line("operacion", QStringLiteral("tvp_activacion_monto"));
    t += line("cia", QString::fromLatin1(CiaActivacion));
    // Indented by four spaces, so it is put together by hand; line() always gives two.
    t += QStringLiteral("    ") + link::element(QStringLiteral("detallista"), id.detallista) + CRLF;
    t += line("chksm", id.chksm);
    t += QStringLiteral("</raiz>");
    return link::wire(t);
}

link::Route ConectarTelePlus() {
    link::Route r;
    r.name = QStringLiteral("ConectarTelePlus");
    r.service = QString::fromLatin1(link::ServicioPines);
    r.firstHost = [](const ProcessState& s) { return s.ServidorPines; };
    // Repeated calls alternate: from ServidorSistema to ServidorWeb, then back. Any other current
    // host leads to ServidorSistema.
    r.failOver = [](ProcessState& s) {
        s.ServidorActual =
            link::sameHost(s.ServidorActual, s.ServidorSistema) ? s.ServidorWeb : s.ServidorSistema;
    };
    // Reads its own field, so the change failOver makes to ServidorActual does not decide where
    // the retry goes.
    r.retryHost = [](const ProcessState& s) { return s.ServidorPredeterminado; };
    return r;
}

} // namespace vexa::teleplus
