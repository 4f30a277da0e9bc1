/*
 * Renders the simulator's HTML pages as UTF-8 bytes, one fixed and one built from the sales and
 * balance passed in. The sales page grows fragment by fragment, with outside text escaped on its
 * way into the markup, and keeps no state between calls.
 */
#include "WebPages.h"

#include "platform/TextForms.h"

namespace vexa::sim {

namespace {
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}
} // namespace

QByteArray paginaInformacion() {
    return QStringLiteral(
               "<html><head><meta charset=\"utf-8\"><title>Informacion</title></head><body>"
               "<h2>Bienvenido a la red de recargas (simulador)</h2>"
               "<p>Esta terminal trabaja contra <b>vexa-sim</b>, el simulador de los servidores en esta "
               "misma maquina: las ventas, los PINES y los saldos son de demostracion.</p>"
               "<ul><li>Recargas: boton <b>ICE K&ouml;lbi Tiempo Aire</b>.</li>"
               "<li>PINES de prepago movil: boton <b>ICE PREPAGO MOVIL</b>.</li>"
               "<li>Las ventas del dia: en el menu de reportes.</li></ul>"
               "</body></html>")
        .toUtf8();
}

QByteArray paginaVentasDiarias(const QString& detallista, const QList<DemoSale>& ventas, qint64 saldoColones) {
    QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Ventas Diarias Web</title>"
                                  "</head><body><h2>Ventas Diarias Web</h2>");
    html += QStringLiteral("<p>Detallista: <b>%1</b></p>").arg(escaped(detallista));
    // Without sales there is no table and no total, but the balance line below is still written.
    if (ventas.isEmpty()) {
        html += QStringLiteral("<p>No hay ventas hoy.</p>");
    } else {
        html += QStringLiteral("<table border=\"1\" cellpadding=\"3\"><tr><th>Hora</th><th>Producto</th>"
                               "<th>Numero</th><th>Monto</th></tr>");
        qint64 total = 0;
        for (const DemoSale& v : ventas) {
            // The four-argument arg() fills all places in one pass, so a "%1" inside a sale's text
            // is not taken for a placeholder.
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td></tr>")
                        .arg(escaped(v.hora), escaped(v.producto), escaped(v.numero),
                             textforms::groupedNumber(v.monto));
            total += v.monto;
        }
        // Closes the table opened in this same branch. Sales of 1000 and 2500 colones give a count
        // of 2 and a total of 3500, passed through groupedNumber.
        html += QStringLiteral("</table><p>Ventas: %1 &nbsp; Total: %2 Colones</p>")
                    .arg(ventas.size())
                    .arg(textforms::groupedNumber(total));
    }
    html += QStringLiteral("<p>Saldo disponible: %1 Colones</p></body></html>")
                .arg(textforms::groupedNumber(saldoColones));
    return html.toUtf8();
}

} // namespace vexa::sim
