/*
 * Prints a lottery receipt from its text lines by one of two routes, chosen by TipoImpresora in
 * the configuration record. With 0 the lines become a text receipt sent through a printer driver;
 * with another value they fill a fixed page that is previewed on a named printer. Both routes ask
 * the progress callback first and stop when it returns false. The JPS_Voucher overloads lead into
 * ImprimirVoucherJPS: one wraps the plain arguments in an environment, the other loads the lines
 * by receipt number.
 */
#include "services/ui/JpsVoucher.h"

#include "core/ProcessState.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherProgress.h"
#include "services/jps/ReciboJps.h"

#include <memory>

namespace vexa::jps {

namespace {

// Top edge of each row in thousandths of an inch; entry 0 places REP:STRING1. The step alternates
// between 188 and 187 up to the sixteenth row, then is 166 and 177. If FilasVoucherJps grew
// without new entries here, the added rows would get position 0 and land at the top of the page.
constexpr qreal FilasY[FilasVoucherJps] = {104,  292,  479,  667,  854,  1042, 1229, 1417, 1604,
                                           1792, 1979, 2167, 2354, 2542, 2729, 2917, 3083, 3260};

receipts::VoucherPlaced colocado(qreal x, qreal y, qreal ancho, qreal alto, receipts::VoucherItem item,
                                 bool bloque = false) {
    return {QRectF(x, y, ancho, alto), std::move(item), bloque};
}

// Sets only the kind. The length of the rule comes from the width of the rectangle it is placed
// in, which has height 0.
receipts::VoucherItem regla() {
    receipts::VoucherItem i;
    i.kind = receipts::VoucherItem::Kind::Rule;
    return i;
}

// Reads the record whose code is 1. When the table does not open or the record is absent, the
// caller gets a default-constructed Configuracion and no message is shown.
storage::Configuracion configuracionActual() {
    storage::TypedTable<storage::Configuracion> tabla;
    if (tabla.open())
        if (auto con = tabla.get(QStringLiteral("CON:XCONCODIGO"), {1}))
            return *con;
    return {};
}

} // namespace

// The vertical positions are chained by hand: the last row ends at 3260 + 208 = 3468, just above
// the block at 3479, which ends at 6489, above the first rule at 6531. The lowest text ends at
// 7375, inside the band height of 7417. Moving one item means checking its neighbours.
receipts::VoucherLayout JPS_VoucherLayout() {
    using namespace receipts;
    VoucherLayout l;
    l.name = QStringLiteral("JPS_Voucher");
    l.unit = VoucherUnit::MilliInch;
    l.paper = QSizeF(5.479, 9.0); // the report area, 5.354 by 8.948 inches, and its offsets
    l.band = QSizeF(5406, 7417);
    l.bandFont = VoucherStyle{QStringLiteral("Arial"), 10, 0};
    for (int i = 0; i < FilasVoucherJps; ++i) {
        // The index starts at 0, so 16 and 17 are REP:STRING17 and REP:STRING18, the two rows
        // wider than the rest.
        const qreal ancho = i == 16 ? 3635 : i == 17 ? 3719 : 3375;
        l.placed.append(colocado(115, FilasY[i], ancho, 208, voucher::field(QStringLiteral("REP:STRING%1").arg(i + 1))));
    }
    l.placed.append(colocado(135, 3479, 5188, 3010,
                             voucher::field(QStringLiteral("LOC:RESULTADOS"),
                                            VoucherStyle{QStringLiteral("Courier New"), 9, 0}),
                             true));
    l.placed.append(colocado(260, 6531, 3104, 0, regla()));
    l.placed.append(colocado(271, 6583, 3104, 208, voucher::text(QStringLiteral("Firma y Sello del Comercio"))));
    l.placed.append(colocado(281, 6781, 3104, 0, regla()));
    l.placed.append(colocado(271, 6802, 3104, 208, voucher::text(QStringLiteral("Telefono del Comercio"))));
    l.placed.append(colocado(271, 7000, 3104, 0, regla()));
    l.placed.append(colocado(271, 7010, 3104, 208, voucher::text(QStringLiteral("Firma del Cliente"))));
    l.placed.append(colocado(271, 7167, 3104, 208, voucher::text(QStringLiteral("Cancelado"))));
    l.opensDrawer = false;
    return l;
}

// The keys must be spelled as in JPS_VoucherLayout, since nothing else links a value to its place;
// filas.at(0) goes to REP:STRING1. The rows and the block are both worked out from the same full
// list of lines.
receipts::VoucherValues valoresVoucherJps(const QStringList& lineas) {
    receipts::VoucherValues v;
    const QStringList filas = filasVoucherJps(lineas);
    for (int i = 0; i < filas.size(); ++i)
        v[QStringLiteral("REP:STRING%1").arg(i + 1)] = filas.at(i);
    v[QStringLiteral("LOC:RESULTADOS")] = resultadosVoucherJps(lineas);
    return v;
}

void ImprimirVoucherJPS(const QString& recibo, const QStringList& lineas, const EntornoVoucherJps& e) {
    Q_UNUSED(recibo);
    clerk::MessageSink& mensajes = e.mensajes ? *e.mensajes : clerk::defaultSink();
    const storage::Configuracion con = configuracionActual();
    // "Cancel" on the report's progress window ends it: nothing is printed.
    const auto progreso = [&e] {
        return e.progreso ? e.progreso() : receipts::VoucherProgress::run(e.padre);
    };
    if (con.TipoImpresora == 0) {
        if (!progreso())
            return;
        // Holds the driver only when the environment brings none. It is declared outside the inner
        // block so that the driver lives until print has returned; a driver from the environment
        // stays with its owner.
        std::unique_ptr<CupsPrinterDriver> propia;
        PrinterDriver* driver = e.impresora;
        if (!driver) {
            propia = std::make_unique<CupsPrinterDriver>();
            driver = propia.get();
        }
        const QString vendedor = e.vendedor.isEmpty() ? login::ds_CurrentName(e.glo.APPNUM) : e.vendedor;
        receipts::ReceiptPrinter printer(*driver, e.deployment, mensajes);
        printer.print(reciboJps(lineas, MarcoReciboJps::from(con, e.glo, vendedor)),
                      receipts::ReceiptSettings::from(con, e.glo));
        return;
    }
    std::unique_ptr<receipts::PrinterVoucherOutput> propia;
    receipts::VoucherOutput* salida = e.salida;
    if (!salida) {
        propia = std::make_unique<receipts::PrinterVoucherOutput>(e.padre);
        salida = propia.get();
    }
    // The current printer wins over the default one. Trimming makes a name of blanks count as no
    // name, so it falls through to the default.
    QString impresora = receipts::clip(e.glo.ImpresoraActual).trimmed();
    if (impresora.isEmpty())
        impresora = receipts::clip(e.glo.ImpresoraPredeterminada).trimmed();
    if (impresora.isEmpty()) {
        mensajes.show(QStringLiteral("No se imprimio el recibo de la JPS: la terminal no tiene una impresora "
                                     "escogida.|Escoja una impresora y re-imprimalo desde Re-Imprimir Recibos."),
                      QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
        return;
    }
    // Both printer checks come before the progress window, so the clerk learns of a missing
    // printer without first sitting through it.
    if (!salida->printerExists(impresora)) {
        mensajes.show(QStringLiteral("No se imprimio el recibo de la JPS: no se encontro la impresora \"%1\".|"
                                     "Revise la impresora y re-imprimalo desde Re-Imprimir Recibos.")
                          .arg(impresora),
                      QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
        return;
    }
    if (!progreso())
        return;
    // Only a Failed result is reported to the clerk; the other outcomes end without a message.
    const receipts::VoucherResult r = salida->preview(impresora, {JPS_VoucherLayout(), valoresVoucherJps(lineas)});
    if (r.status == receipts::VoucherResult::Status::Failed)
        mensajes.show(r.error, QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
}

void JPS_Voucher(const QString& recibo, const EntornoVoucherJps& e) {
    const QString texto = recibo.trimmed();
    QStringList lineas;
    // Eighteen digits is the longest length that fits a qlonglong whatever the digits are:
    // 999999999999999999 is below the limit of 9223372036854775807, while some 19-digit numbers
    // are above it. For text that does not pass, lineas stays empty.
    if (receipts::isDigits(texto) && texto.size() <= 18)
        lineas = lineasReciboJps(texto.toLongLong());
    ImprimirVoucherJPS(recibo, lineas, e);
}

void JPS_Voucher(const QString& recibo, const ProcessState& glo, const DeploymentSettings& deployment) {
    // The environment keeps references to glo and deployment, not copies. The temporary lasts
    // until the call returns, which is as long as they are needed.
    JPS_Voucher(recibo, EntornoVoucherJps{glo, deployment});
}

} // namespace vexa::jps
