/*
 * Plays the lottery service by choosing a reply from the "accion" parameter and building its XML
 * by hand. Draws and matches are computed from the request and today's date, with nothing stored,
 * so the same query on the same day gives the same answer. Prize claims are the exception: an
 * accepted claim advances the receipt counter held in the object.
 */
#include "LotterySim.h"

#include <QDate>
#include <QStringList>

namespace vexa::sim {

namespace {
// Escapes markup first, then converts to Latin-1, the encoding that the XML declaration announces.
// Text taken from the query passes through here before it enters a reply.
QByteArray t(const QString& s) {
    return s.toHtmlEscaped().toLatin1();
}
QByteArray fecha(int dias) {
    return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
}
const QByteArray Cabecera = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
} // namespace

QByteArray LotterySim::answer(const QUrlQuery& query) {
    const QString accion = query.queryItemValue(QStringLiteral("accion"));
    if (accion == QLatin1String("consultasorteos")) {
        if (query.queryItemValue(QStringLiteral("cedulaconsultar")) == QLatin1String("000"))
            return Cabecera + "<consultasorteos><errorcode>05</errorcode><error>Cedula no autorizada</error>"
                              "</consultasorteos>";
        const QString producto = query.queryItemValue(QStringLiteral("producto"));
        // The products get separate number ranges: "T" lists draws 5400, 5401 and 5402, and an
        // unknown product falls into the 3300 range.
        const int base = producto == QLatin1String("PR") ? 1200 : producto == QLatin1String("T") ? 5400 : 3300;
        QByteArray x = Cabecera + "<consultasorteos><errorcode>00</errorcode><error>OK</error>";
        // Draws are a week apart starting today, and each expires 90 days after its own date: the
        // third is on day 14 and expires on day 104.
        for (int i = 0; i < 3; ++i)
            x += "<detallesorteo><sorteo>" + QByteArray::number(base + i) + "</sorteo><fecha>" + fecha(7 * i) +
                 "</fecha><fechacaduca>" + fecha(7 * i + 90) + "</fechacaduca></detallesorteo>";
        return x + "</consultasorteos>";
    }
    if (accion == QLatin1String("consultaapuestasdeportivas")) {
        const qint64 sorteo = query.queryItemValue(QStringLiteral("sorteo")).toLongLong();
        // Parity picks the layout, so the consecutive numbers of a draw query offer both: 3300
        // gives "1" and 3301 gives "2". A draw that is not a number reads as 0 and counts as even.
        const QByteArray tipo = sorteo % 2 == 0 ? "1" : "2";
        static const char* equipos[][2] = {{"Saprissa", "Heredia"},     {"Alajuelense", "Cartagines"},
                                           {"Liberia", "Puntarenas"},   {"San Carlos", "Perez Zeledon"},
                                           {"Guadalupe", "Santos"}};
        QByteArray x = Cabecera + "<consultaapuestasdeportivas><errorcode>00</errorcode>";
        // The bound must match the five pairs above. Event 1 carries 10 and 20, event 5 carries 14
        // and 24.
        for (int i = 0; i < 5; ++i)
            x += "<detallesorteo><tiporesultado>" + tipo + "</tiporesultado><evento>" + QByteArray::number(i + 1) +
                 "</evento><equipolocal>" + equipos[i][0] + "</equipolocal><local>" + QByteArray::number(10 + i) +
                 "</local><equipovisita>" + equipos[i][1] + "</equipovisita><visita>" +
                 QByteArray::number(20 + i) + "</visita></detallesorteo>";
        return x + "</consultaapuestasdeportivas>";
    }
    if (accion == QLatin1String("cambiopremio")) {
        const QString comprobante = query.queryItemValue(QStringLiteral("comprobante"), QUrl::FullyDecoded);
        if (comprobante.isEmpty() || comprobante.startsWith(QLatin1Char('0')))
            return Cabecera + "<cambiopremio><errorcode>05</errorcode><error>Comprobante no valido o ya pagado"
                              "</error></cambiopremio>";
        // Taken after the refusal check, so a refused claim uses up no number. The first receipt
        // of a new object is 700101.
        const qint64 recibo = ++recibo_;
        const QStringList lineas{
            QStringLiteral("JPS CAMBIO DE PREMIO"),
            QStringLiteral("Recibo %1; Fecha %2;").arg(recibo).arg(QDate::currentDate().toString("dd/MM/yyyy")),
            QStringLiteral("Producto: %1").arg(query.queryItemValue(QStringLiteral("producto"))),
            QStringLiteral("Comprobante: %1").arg(comprobante),
            QStringLiteral("Cedula: %1").arg(query.queryItemValue(QStringLiteral("cedula"))),
            QStringLiteral("Premio: 5000 colones; Impuesto: 0;"),
            QStringLiteral("Conserve este recibo")};
        QByteArray x = Cabecera + "<cambiopremio><errorcode>00</errorcode><error>Premio pagado</error><numerorecibo>" +
                       QByteArray::number(recibo) + "</numerorecibo>";
        // The lines repeat values from the query, so they are escaped here, when they become XML.
        for (const QString& l : lineas)
            x += "<linea>" + t(l) + "</linea>";
        return x + "</cambiopremio>";
    }
    // An unknown action is answered with its own name, which shows the caller what was received.
    return Cabecera + "<error><operacion>" + t(accion) + "</operacion></error>";
}

} // namespace vexa::sim
