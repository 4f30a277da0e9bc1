/*
 * Takes the daily sales report from the clerk's period to printer text: the period is checked and
 * turned into a request address, the XML reply into rows, and the rows into totals and a receipt
 * layout. DescargaVentasDiarias keeps the seller filter when the download starts and applies it
 * when the reply arrives, then emits either the rows or a failure. Amounts stay in whole cents
 * until they are formatted. The layout adds the rows up again by itself without testing for an
 * out-of-range total, so it relies on rows that passed the download's check.
 */
#include "receipts/reporte/VentasDiarias.h"

#include "platform/Text1252.h"
#include "platform/TextForms.h"
#include "platform/print/EscPos.h"
#include "receipts/Pictures.h"
#include "receipts/ReceiptFormat.h"

namespace vexa::reporte {

using receipts::clip;

namespace {

// A field of one `linea`: its own child's text cut to the width; a missing child leaves it blank.
QString campo(const xml::RecordReader& linea, const char* name, int width) {
    const QString key = QString::fromLatin1(name);
    return linea.has(key) ? linea.text(key).left(width) : QString();
}

// The first `n` characters of a fixed-width field, blank-filled as the field is.
QString primeros(const QString& text, int n) {
    return text.left(n).leftJustified(n, QLatin1Char(' '));
}

// Printer text: Windows-1252 without any control byte of its own.
QByteArray imprimible(const QString& text) {
    // A control byte inside the server's text would otherwise reach the printer as a command or a
    // line end and upset the layout.
    return escpos::withoutControls(text1252::encode(text));
}

} // namespace

QString Periodo::error() const {
    // Validity is tested first because the date comparison further down means nothing for an
    // invalid date.
    if (!fechaReporte.isValid() || !fechaFinal.isValid())
        return QStringLiteral("Indique fechas validas (dd/mm/aaaa) para el reporte.");
    if (horaInicial < 0 || horaInicial > 23 || horaFinal < 0 || horaFinal > 23)
        return QStringLiteral("Las horas del reporte deben estar entre 0 y 23.");
    // Hours are compared only within one date. From hour 20 to hour 3 of the next day is accepted,
    // 10 to 9 on the same day is refused, and equal hours on the same day pass.
    if (fechaFinal < fechaReporte || (fechaFinal == fechaReporte && horaFinal < horaInicial))
        return QStringLiteral("La fecha y hora final no puede ser anterior a la inicial.");
    return {};
}

QUrl direccion(const QString& host, qint64 port, const QString& detallista, const Periodo& p) {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(clip(host).trimmed());
    // A port of 0 or less counts as not configured, and the address then falls back to the default
    // of http.
    if (port > 0 && port != 80)
        url.setPort(int(port));
    url.setPath(QStringLiteral("/detallemd.php"));
    // The retailer is encoded before it is joined, so an "&" or "#" in it cannot start another
    // parameter or cut the query short. The finished string is already in URL form, which is why
    // setQuery is given StrictMode.
    QString query = QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(clip(detallista))) +
                    QStringLiteral("&fecha1=") + textforms::dateDMY(p.fechaReporte);
    // The same date with hours 0 to 23 sends fecha1 alone; the same date with hours 0 to 22 also
    // sends hora=0, fecha2 and hora2=22.
    if (!p.unDia())
        query += QStringLiteral("&hora=") + QString::number(p.horaInicial) + QStringLiteral("&fecha2=") +
                 textforms::dateDMY(p.fechaFinal) + QStringLiteral("&hora2=") + QString::number(p.horaFinal);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QVector<RegistroImp> leer(const xml::ReplyDocument& reply, bool soloUsuario, const QString& login,
                          QString* fueraDeRango) {
    QVector<RegistroImp> out;
    // Cleared at the start, so a name left by an earlier call is not taken for a failure of this
    // one.
    if (fueraDeRango)
        fueraDeRango->clear();
    const QString usuario = clip(login).toUpper();
    for (const xml::RecordReader& linea : reply.records(QStringLiteral("linea"))) {
        RegistroImp r;
        r.NumeroTransaccion = campo(linea, "pinvouchernumber", 10);
        r.NumeroSerieTarjeta = campo(linea, "serialnumber", 20);
        r.CodigoVendedor = campo(linea, "salesperson", 12);
        r.CodigoCompania = campo(linea, "typepin", 10);
        // The amount is checked before the seller filter, so an out-of-range value in another
        // clerk's sale also rejects the reply. The scale of 2 gives cents: 1500.50 is kept as
        // 150050.
        const std::optional<qint64> valor =
            linea.checkedScaled(QStringLiteral("facevalue"), 2, xml::decimalLimit(7)); // DECIMAL(7,2)
        if (!valor) {
            if (fueraDeRango)
                *fueraDeRango = QStringLiteral("facevalue");
            // Rows already collected are dropped as well; a partial list would lead to a total
            // that looks complete.
            return {};
        }
        r.ValorTarjeta = *valor; // a missing one reads 0
        // A missing element, or a number other than 1, counts as not reversed.
        r.Reversada = linea.has(QStringLiteral("reversed")) && linea.integer(QStringLiteral("reversed")) == 1
                          ? QStringLiteral("S")
                          : QStringLiteral("N");
        r.Fecha = campo(linea, "fecha", 25);
        if (soloUsuario && clip(r.CodigoVendedor).toUpper() != usuario)
            continue;
        out.push_back(r);
    }
    return out;
}

Totales totalizar(const QVector<RegistroImp>& filas) {
    Totales t;
    for (const RegistroImp& r : filas) {
        // Counting requires exactly "N", so a row with an empty mark is left out of both figures.
        if (r.Reversada != QLatin1String("N"))
            continue;
        ++t.cantidad;
        // The overflow test comes first because a wrapped sum could fall back inside the limits.
        // The limit applies to the running sum after each row, so passing it midway is refused
        // even if later negative values would bring the sum back.
        if (__builtin_add_overflow(t.total, r.ValorTarjeta, &t.total) || t.total > LimiteTotalVentas ||
            t.total < -LimiteTotalVentas) {
            // cantidad keeps the count reached so far, so neither figure is usable once
            // fueraDeRango is set.
            t.total = 0;
            t.fueraDeRango = true;
            return t;
        }
    }
    return t;
}

QString lineaDetalle(const RegistroImp& r) {
    // The fields before the amount take 33 characters: mark and dash 2, transaction 5, seller 7,
    // serial 12, company 3, and four blanks. "ZUN" prints as the five letters of CLARO, which
    // moves its amount two places to the right.
    const QString cia = clip(r.CodigoCompania).toUpper() == QLatin1String("ZUN") ? QStringLiteral("CLARO")
                                                                                  : primeros(r.CodigoCompania, 3);
    return r.Reversada + QLatin1Char('-') + primeros(r.NumeroTransaccion, 5) + QLatin1Char(' ') +
           primeros(r.CodigoVendedor, 7) + QLatin1Char(' ') + primeros(r.NumeroSerieTarjeta, 12) +
           QLatin1Char(' ') + cia + QLatin1Char(' ') + receipts::groupedWhole(r.ValorTarjeta, 5);
}

receipts::ReceiptLayout layoutTexto(const DatosReporte& d, bool throughDriver, bool tm950) {
    using receipts::Channel;
    using receipts::Options;
    receipts::ReceiptLayout l;
    l.setChannelRule(receipts::ChannelRule::Configured);
    l.setSerialCapacity(0); // the whole report, however long
    const Options dosLineas{.extraLineFeeds = 1};
    const Periodo& p = d.periodo;

    l.line(d.nombreDetallista.leftJustified(40, QLatin1Char(' ')));
    l.line(QStringLiteral("REPORTE DE VENTAS DIARIAS").leftJustified(39, QLatin1Char(' ')));
    l.line(QStringLiteral("DE ") + textforms::dateDMY(p.fechaReporte) + QStringLiteral("HORA: ") +
               QString::number(p.horaInicial),
           dosLineas);
    l.line(QStringLiteral(" A ") + textforms::dateDMY(p.fechaFinal) + QStringLiteral("HORA: ") +
               QString::number(p.horaFinal),
           dosLineas);
    if (d.filtrarPorUsuario)
        l.line(QStringLiteral("VENDEDOR: ") + clip(d.codigoVendedor).leftJustified(12, QLatin1Char(' ')),
               dosLineas);
    if (!d.soloResumen)
        l.line(QStringLiteral("Trans Usuario     Serie        Cia   Va"));
    l.rule();
    // Each sale takes two lines, its date and then its detail. They go out raw with their own line
    // ends, so both texts pass through imprimible here.
    if (!d.soloResumen)
        for (const RegistroImp& r : d.filas)
            l.raw(imprimible(clip(r.Fecha)) + "\r\n" + imprimible(lineaDetalle(r)) + "\n");

    // The totals come from the rows even in a summary, where the rows themselves are not printed.
    const Totales t = totalizar(d.filas);
    // groupedWhole takes an amount in cents, so the count is multiplied by 100: 12 sales are
    // passed as 1200 and print as 12.
    const QString cuenta = receipts::groupedWhole(t.cantidad * 100, 3) + QStringLiteral(" Total: ");
    if (throughDriver)
        l.line(QStringLiteral(" Cuenta: ") + cuenta +
               receipts::formatPicture(t.total, QStringLiteral("n-14.2")).rightJustified(14, QLatin1Char(' ')));
    else
        l.line(QStringLiteral("   Cuenta: ") + cuenta + receipts::groupedWhole(t.total, 14));

    // Each text is added twice, once per channel, because the two need different options; a
    // channel skips the copy marked for the other.
    for (const QString& texto : {QString(), QStringLiteral("Cuenta y suma solo de transacciones"),
                                 QStringLiteral("que NO estan reversadas.")}) {
        l.line(texto, Options{.flag = true, .channel = Channel::DriverOnly, .lineEnd = false});
        l.line(texto, Options{.channel = Channel::SerialOnly});
    }

    // ESC d n feeds n lines, 10 or 7 here, so the end of the text clears the printer before the
    // cut. The driver channel gets six empty lines instead.
    l.raw(tm950 ? QByteArray("\x1B\x64\x0A", 3) : QByteArray("\x1B\x64\x07", 3), Options{.channel = Channel::SerialOnly});
    for (int i = 0; i < 6; ++i)
        l.line(QString(), Options{.channel = Channel::DriverOnly});
    l.command(escpos::Term::Cut, Options{.when = receipts::When::CutSwitch});
    return l;
}

// ---- The download

DescargaVentasDiarias::DescargaVentasDiarias(QObject* parent) : QObject(parent) {
    link::WebOptions options;
    options.pageBufferBytes = BufferPagina;
    options.closingTag = "</respuesta>";
    options.openTimeoutMs = 20000;
    options.inactivityTimeoutMs = 300000;
    options.showFailures = true;
    link_ = new link::WebLink(
        options,
        [this](const xml::ReplyDocument& reply) {
            QString fuera;
            const QVector<RegistroImp> filas = leer(reply, soloUsuario_, login_, &fuera);
            // The sum is made only to test its range and is then discarded. An element name in
            // fuera already decides the matter, so the rows are not added in that case.
            const bool sumadas = fuera.isEmpty() && !totalizar(filas).fueraDeRango;
            if (sumadas) {
                emit leido(filas);
                return;
            }
            // A value or a total its field cannot hold: no report with a wrong or empty total.
            const QString texto =
                fuera.isEmpty() ? QString::fromLatin1(TextoTotalFueraDeRango) : xml::outOfRangeText(fuera);
            // The page itself loaded, so the link reports no failure of its own; the message has
            // to be shown here before fallo is emitted.
            link::showMessage(sink_, {QStringLiteral("Reporte de ventas"), texto, link::LinkMessage::Icon::Exclamation});
            emit fallo(texto);
        },
        this);
    // showFailures makes the link show its own messages, so this handler passes the text on
    // without showing it again.
    connect(link_, &link::WebLink::failed, this,
            [this](link::WebLink::Failure, const QString& text) { emit fallo(text); });
}

bool DescargaVentasDiarias::descargar(const QUrl& url, bool soloUsuario, const QString& login) {
    // Both values are stored before the fetch because the reply handler reads them when the page
    // arrives, after this call has returned.
    soloUsuario_ = soloUsuario;
    login_ = login;
    link_->setProxy(net::ProxySettings{}); // the report never goes through the proxy
    return link_->fetch(url);
}

} // namespace vexa::reporte
