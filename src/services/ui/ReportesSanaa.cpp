/*
 * Builds and prints two SANAA documents: a payment receipt repeated three times on one page, and a
 * list of payments grouped by cashier. Each has functions that only describe the document and one
 * that picks the printer and hands the description to printReport. Layout and values meet only
 * through key strings such as MOD:AVISO, so a key has to be spelled alike on both sides. The
 * closing report reads its rows first and returns a failure, with nothing printed, when that read
 * reports an error.
 */
#include "services/ui/ReportesSanaa.h"

#include "services/sanaa/AuditoriaSanaa.h"

namespace vexa::sanaa {

using namespace receipts;
using namespace receipts::voucher;

// Trimming makes a current printer of blanks count as none, so the default is taken. When both are
// blank the result is empty and goes to printReport that way.
QString impresoraActual(const ProcessState& glo) {
    const QString actual = glo.ImpresoraActual.trimmed();
    return actual.isEmpty() ? glo.ImpresoraPredeterminada.trimmed() : actual;
}

// ---- The receipt ----

namespace {

// A caption row and, below, its data row. The nth caption stands beside the nth value because
// their blocks share the same top and row step, so a row added to one block needs its partner at
// the same place in the other.
VoucherRow etiqueta(const QString& t) {
    return row({text(t, bold())});
}
VoucherRow valor(const QString& key, const QString& picture) {
    return row({pictured(key, picture)});
}
} // namespace

// Positions are in thousandths of an inch. The three copies use the same columns and differ in
// their starting height. The rightmost column ends at 6800 + 1600 = 8400, inside the band width of
// 8500.
VoucherLayout layoutReciboSanaa() {
    VoucherLayout l;
    l.name = QStringLiteral("PrintReciboSanaa");
    l.unit = VoucherUnit::MilliInch;
    l.band = QSizeF(8500, 10885);
    l.bandFont = VoucherStyle{QStringLiteral("Arial"), 9, 0};
    // Top of each copy's title. The data starts 330 lower and steps by 200: the third copy has its
    // title at 8500, its first row at 8830 and its seventh at 10030, which still fits the band
    // height of 10885.
    const qreal titulos[] = {1281, 4813, 8500};
    for (int copia = 0; copia < 3; ++copia) {
        const qreal t = titulos[copia];
        const qreal y = t + 330;
        const qreal paso = 200;
        l.columns << block(260, t, 4000, 0, {row({text(QStringLiteral("RECIBO - SANAA"), arialBold(14))})});
        l.columns << block(260, y, 1450, paso,
                           {etiqueta("Codigo Comercial:"), etiqueta("Nombre:"), etiqueta("Lectura Actual:"),
                            etiqueta("Lectura Anterior:"), etiqueta("Consumo:"), etiqueta("BCID:"),
                            etiqueta("Confirmacion:")});
        l.columns << block(1740, y, 2300, paso,
                           {valor("MOD:CUENTACOMERCIAL", "s20"), valor("MOD:NOMBRE", "s40"),
                            valor("MOD:LECTURAACTUAL", "n-7"), valor("MOD:LECTURAANTERIOR", "n-7"),
                            valor("MOD:CONSUMO", "n-7"), valor("MOD:BCID", "s20"), valor("MOD:CONFIRMACION", "s10")});
        l.columns << block(4100, y, 750, paso, {etiqueta("Categoria:"), etiqueta("Sub-Cat:")});
        l.columns << block(4850, y, 400, paso, {valor("MOD:CATEGORIA", "n_2"), valor("MOD:SUBCATEGORIA", "n_2")});
        l.columns << block(5300, y, 1450, paso,
                           {etiqueta("Periodo:"), etiqueta("Aviso:"), etiqueta("Agua:"), etiqueta("Alcantarillado:"),
                            etiqueta("Desc. Jubilado:"), etiqueta("Saldo Pendiente:"), etiqueta("Total a Pagar:")});
        // The notice number has one picture in the first copy and another in the second and third;
        // the other fields look the same in all three.
        l.columns << block(6800, y, 1600, paso,
                           {valor("MOD:PERIODO", "s19"), valor("MOD:AVISO", copia == 0 ? "n_13" : "n13"),
                            valor("MOD:AGUA", "n-13.2"), valor("MOD:ALCANTARILLADO", "n-14.2"),
                            valor("MOD:DESCUENTOJUBILADO", "n-14.2"), valor("MOD:SALDOPENDIENTE", "n-14.2"),
                            valor("MOD:TOTALPAGAR", "n-14.2")});
    }
    return l;
}

// Copies the group's fields unformatted, since the pictures in the layout do the formatting. One
// set of values serves the three copies because they repeat the same keys. A field added to the
// layout needs its insert here.
VoucherValues valoresReciboSanaa(const GrupoSanaa& m) {
    VoucherValues v;
    v.insert(QStringLiteral("MOD:CUENTACOMERCIAL"), m.CuentaComercial);
    v.insert(QStringLiteral("MOD:CATEGORIA"), m.Categoria);
    v.insert(QStringLiteral("MOD:PERIODO"), m.Periodo);
    v.insert(QStringLiteral("MOD:NOMBRE"), m.Nombre);
    v.insert(QStringLiteral("MOD:SUBCATEGORIA"), m.SubCategoria);
    v.insert(QStringLiteral("MOD:AVISO"), m.Aviso);
    v.insert(QStringLiteral("MOD:LECTURAACTUAL"), m.LecturaActual);
    v.insert(QStringLiteral("MOD:AGUA"), m.Agua);
    v.insert(QStringLiteral("MOD:LECTURAANTERIOR"), m.LecturaAnterior);
    v.insert(QStringLiteral("MOD:ALCANTARILLADO"), m.Alcantarillado);
    v.insert(QStringLiteral("MOD:CONSUMO"), m.Consumo);
    v.insert(QStringLiteral("MOD:DESCUENTOJUBILADO"), m.DescuentoJubilado);
    v.insert(QStringLiteral("MOD:BCID"), m.BCID);
    v.insert(QStringLiteral("MOD:SALDOPENDIENTE"), m.SaldoPendiente);
    v.insert(QStringLiteral("MOD:CONFIRMACION"), m.Confirmacion);
    v.insert(QStringLiteral("MOD:TOTALPAGAR"), m.TotalPagar);
    return v;
}

// Prints the payment held in glo.MOD, so the caller has to fill that group first. The fourth
// argument of printReport is false only when VistaPreliminarPin is 1.
VoucherResult PrintReciboSanaa(const ProcessState& glo, VoucherOutput& salida,
                               const std::function<bool()>& progreso) {
    // The null last member is the list: this document is drawn from its layout and values alone,
    // unlike the closing report.
    const VoucherDocument doc{layoutReciboSanaa(), valoresReciboSanaa(glo.MOD), nullptr};
    return printReport(salida, doc, impresoraActual(glo), glo.VistaPreliminarPin != 1, progreso);
}

// ---- The closing report ----

using listado::celda;
using listado::texto;

// Describes the list report without reading or printing. The rows go in in the order of filas,
// with no sorting here, while the group key is the cashier's code, so the caller has to supply
// each cashier's payments together.
ListReportDocument documentoCierre(const QVector<storage::SanaaAuditoria>& filas, qint64 fecha) {
    using K = ListCell::Kind;
    ListReportDocument d;
    ListReport& l = d.layout;
    l.name = QStringLiteral("rptCierre");
    l.font = VoucherStyle{QStringLiteral("Arial"), 9, 0};
    const VoucherStyle negrita = bold();
    l.pageHeader << ListBand{{texto(QStringLiteral("Pagos Procesados en Linea SANAA"), 0, arialBold(18))}, 0}
                 << ListBand{{texto(QStringLiteral("Fecha:"), 0, negrita),
                              celda(K::Header, QStringLiteral("MOD:FECHA"), QStringLiteral("d6"), 0.7)},
                             0}
                 << ListBand{{}, 0.15};
    l.groupKey = QStringLiteral("SAN:CODIGOCAJERO");
    // The column captions belong to the group header, so they come again for each cashier. Their
    // offsets 0, 1.3, 2.6 and 4.5 repeat those of the detail cells and have to move with them.
    l.groupHeader << ListBand{{texto(QStringLiteral("Cajero:"), 0, negrita),
                               celda(K::Field, QStringLiteral("SAN:CODIGOCAJERO"), QStringLiteral("s15"), 0.7,
                                     0, false, negrita),
                               celda(K::Field, QStringLiteral("SAN:NOMBRECAJERO"), QStringLiteral("s40"), 2.0,
                                     0, false, negrita)},
                              0}
                  << ListBand{{texto(QStringLiteral("Numero Aviso"), 0, negrita),
                               texto(QStringLiteral("Cajero"), 1.3, negrita),
                               texto(QStringLiteral("Numero Transaccion"), 2.6, negrita),
                               texto(QStringLiteral("Confirmacion"), 4.5, negrita),
                               texto(QStringLiteral("Monto"), 6.6, negrita)},
                              0};
    // The amount starts at 5.8 with a width of 1.3, so it ends at 7.1; its caption at 6.6 lies
    // over the right part of that cell.
    l.detail << ListBand{
        {celda(K::Field, QStringLiteral("SAN:NUMERODEAVISO"), QStringLiteral("P############P"), 0),
         celda(K::Field, QStringLiteral("SAN:CODIGOCAJERO"), QStringLiteral("s15"), 1.3),
         celda(K::Field, QStringLiteral("SAN:BCID"), QStringLiteral("s20"), 2.6),
         celda(K::Field, QStringLiteral("SAN:CONFIRMACION"), QStringLiteral("s10"), 4.5),
         celda(K::Field, QStringLiteral("SAN:MONTO"), QStringLiteral("n-14.2"), 5.8, 1.3, true)},
        0};
    // The group and report sums add the same SAN:MONTO key and keep the position of the detail
    // amount, so the totals stand under the column. Payments of 100 and 250 for one cashier and 50
    // for another give 350 and 50, and 400 at the end.
    l.groupFooter << ListBand{{texto(QStringLiteral("Total de:"), 2.6, negrita),
                               celda(K::Field, QStringLiteral("SAN:CODIGOCAJERO"), QStringLiteral("s15"), 3.4,
                                     0, false, negrita),
                               celda(K::GroupSum, QStringLiteral("SAN:MONTO"), QStringLiteral("n-14.2"), 5.8,
                                     1.3, true, negrita)},
                              0}
                  << ListBand{{}, 0.15};
    l.reportFooter << ListBand{
        {texto(QStringLiteral("Total:"), 4.5, negrita),
         celda(K::ReportSum, QStringLiteral("SAN:MONTO"), QStringLiteral("n-14.2"), 5.8, 1.3, true, negrita)},
        0};
    // The date belongs to the whole document, not to a row, which is why the page header reads it
    // with a Header cell.
    d.values.insert(QStringLiteral("MOD:FECHA"), fecha);
    // Each payment becomes one set of values. The cashier's name is carried in every row although
    // only the group header shows it.
    for (const storage::SanaaAuditoria& f : filas) {
        VoucherValues v;
        v.insert(QStringLiteral("SAN:NUMERODEAVISO"), f.NUMERODEAVISO);
        v.insert(QStringLiteral("SAN:CODIGOCAJERO"), f.CODIGOCAJERO);
        v.insert(QStringLiteral("SAN:NOMBRECAJERO"), f.NOMBRECAJERO);
        v.insert(QStringLiteral("SAN:BCID"), f.BCID);
        v.insert(QStringLiteral("SAN:CONFIRMACION"), f.CONFIRMACION);
        v.insert(QStringLiteral("SAN:MONTO"), f.MONTO);
        d.rows << v;
    }
    return d;
}

// Tells a failed read from a date without payments: an error text gives a Failed result with the
// reason, while an empty list still goes on to printReport.
VoucherResult rptCierre(const ProcessState& glo, VoucherOutput& salida,
                        const std::function<bool()>& progreso) {
    QString error;
    const QVector<storage::SanaaAuditoria> filas = pagosPorCajero(glo.MODFecha, &error);
    if (!error.isEmpty())
        return {VoucherResult::Status::Failed, QStringLiteral("No se pudieron leer los pagos del SANAA: ") + error};
    // The outer layout gets only a name. The content is in doc.list, which carries its own layout,
    // values and rows, and the document shares its ownership.
    VoucherDocument doc;
    doc.layout.name = QStringLiteral("rptCierre");
    doc.list = std::make_shared<ListReportDocument>(documentoCierre(filas, glo.MODFecha));
    return printReport(salida, doc, impresoraActual(glo), true, progreso);
}

} // namespace vexa::sanaa
