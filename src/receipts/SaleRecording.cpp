/*
 * Records a confirmed sale in the local sales table and then sees to its receipt. PIN sales and
 * top-ups share the same path: the reply is copied without missing-element markers, a row is built
 * from it, and the row is stored together with the removal of the pending record. Only then is a
 * text receipt or a voucher chosen by printer kind. A top-up first has its reply code checked, and
 * the clerk is asked before printing. The recording functions return whether the sale was stored,
 * not whether anything was printed.
 */
#include "platform/Clerk.h"
#include "receipts/SaleRecording.h"

#include "core/ProcessState.h"
#include "receipts/ReceiptFormat.h"
#include "receipts/VentasRows.h"
#include "sales/link/OperacionEnVuelo.h"
#include "sales/link/LinkTypes.h"
#include "sales/link/Replies.h"

namespace vexa::receipts {

namespace {
const QString kAddFailed = QStringLiteral("Error Agregando en archivo local de ventas");

// The rows a sale keeps beside its Ventas row.
using FurtherRows = std::function<bool(const ResultadoVenta&, const storage::Ventas&, storage::Error*)>;

// Adds the row (and the further rows) and deletes the sale's pending record, in one transaction; on failure
// returns the message for the clerk, naming the transaction. A sale that could not be added keeps its pending
// record: the next start names it to the clerk.
bool addRow(const ResultadoVenta& sale, storage::Ventas& row, SaleContext& ctx, QString* failure,
            const FurtherRows& further = {}) {
    qint64 number = 0;
    // Checked before the transaction begins, so a sale whose number cannot be read writes no row
    // and leaves its pending record alone. The parsed value itself is not used further here.
    if (!transactionNumber(sale, &number)) {
        *failure = kAddFailed +
                   QStringLiteral("|Numero de transaccion no valido: \"%1\"").arg(clip(sale.correlativo));
        return false;
    }
    storage::Error error;
    // The order matters: the further rows are tried only once the Ventas row has been added, and
    // they receive that row. Without further rows the Ventas row alone decides the result.
    const auto rows = [&](storage::Error* e) {
        return ctx.ventas.add(row, e) && (!further || further(sale, row, e));
    };
    if (!link::registrarOperacion(sale.pendiente, rows, &error)) {
        *failure = kAddFailed + QLatin1Char(' ') + QString::number(error.code) + QLatin1Char(' ') +
                   clip(error.message) + QStringLiteral("|Transaccion: ") + clip(sale.correlativo);
        return false;
    }
    return true;
}

bool isTextPrinter(const SaleContext& ctx) {
    return ctx.config.TipoImpresora == 0;
}
} // namespace

// Opens the table before adding. A failure of either step gives false, with the table's error
// copied out only when the caller passed somewhere to put it.
bool TableVentasStore::add(storage::Ventas& row, storage::Error* error) {
    if (!table_.open() || !table_.add(row)) {
        if (error)
            *error = table_.error();
        return false;
    }
    return true;
}

void UnavailableVouchers::print(const QString&, const storage::Ventas&, const ResultadoVenta&) {
    messages_.show(QString::fromLatin1(Text), QStringLiteral("Mensaje"), clerk::Icon::Exclamation);
}

// The settings are gathered anew for each receipt, so a change in the configuration or process
// state held by ctx applies from the next one printed.
ReceiptPrinter::Outcome printText(const ReceiptLayout& layout, SaleContext& ctx) {
    return ctx.printer.print(layout, ReceiptSettings::from(ctx.config, ctx.glo));
}

namespace {
// Printer kind 0 uses the text layout and ignores the voucher name; other kinds use the voucher
// and never build the layout. The outcome of printText is dropped because the printer has already
// told the clerk of a failure and the sale's stored state does not depend on it.
void printReceipt(const ResultadoVenta& sale, const storage::Ventas& row, SaleContext& ctx,
                  const TextReceipt& text, const QString& voucher) {
    if (isTextPrinter(ctx)) {
        if (text)
            printText(text(sale, ctx), ctx);
        else
            ctx.messages.show(QStringLiteral("Recibo de texto no disponible en esta version."),
                              QStringLiteral("Mensaje"), clerk::Icon::Exclamation);
        return;
    }
    ctx.vouchers.print(voucher, row, sale);
}
} // namespace

bool recordPinSale(const ResultadoVenta& reply, SaleContext& ctx, const PinProduct& product) {
    // Everything below works on the cleaned copy; using reply instead could store or print a
    // marker as data.
    const ResultadoVenta sale = reply.withoutMissing();
    // A product may supply its own row builder; otherwise the standard PIN row is used.
    storage::Ventas row = product.row ? product.row(sale, ctx) : pinSaleRow(sale, ctx.sellerLogin, ctx.scrambler);
    QString failure;
    const bool added = addRow(sale, row, ctx, &failure);
    if (!added)
        // The server has sold the PIN: the clerk keeps it, and the receipt still goes out.
        ctx.messages.show(failure + QStringLiteral("|PIN: ") + clip(sale.pin) +
                          QStringLiteral("|El recibo se imprime de todos modos."));
    // The name may depend on the printer kind and the sale. It stays empty when the product has no
    // voucher chooser, which does not matter on a text printer.
    const QString voucher = product.voucher ? product.voucher(ctx.config.TipoImpresora, sale) : QString();
    printReceipt(sale, row, ctx, product.text, voucher);
    return added;
}

// Stores the sale exactly as recordPinSale does but prints nothing. Both messages therefore carry
// the PIN, since the screen is the clerk's only source for it in this flow.
bool recordPinSaleWithoutReceipt(const ResultadoVenta& reply, SaleContext& ctx, const PinProduct& product) {
    const ResultadoVenta sale = reply.withoutMissing();
    storage::Ventas row = product.row ? product.row(sale, ctx) : pinSaleRow(sale, ctx.sellerLogin, ctx.scrambler);
    QString failure;
    const bool added = addRow(sale, row, ctx, &failure);
    const QString pin = QStringLiteral("|PIN: ") + clip(sale.pin);
    if (!added)
        ctx.messages.show(failure + pin + QStringLiteral("|Entregue el PIN al cliente."), QStringLiteral("Error"),
                          clerk::Icon::Exclamation);
    else
        ctx.messages.show(QStringLiteral("Venta registrada sin recibo: entregue el PIN al cliente.") + pin +
                              QStringLiteral("|Transaccion: ") + clip(sale.correlativo),
                          QStringLiteral("Mensaje"), clerk::Icon::Information);
    return added;
}

// Builds the confirmation shown before printing. The requested company code, not the echoed one,
// decides how the id and phone are formatted.
QString topUpQuestion(const ResultadoVenta& sale) {
    const QString cia = clip(sale.CiaPedida);
    QString transId;
    QString phone;
    if (cia == QLatin1String("FMOVIL")) {
        // Forces the id to exactly 10 characters: a longer one is cut, and "ABC" gains seven
        // blanks.
        transId = sale.ice_transid.left(10).leftJustified(10, QLatin1Char(' '));
        phone = picture(numberFromText(sale.telefono), QStringLiteral("####-####"));
    } else if (cia == QLatin1String("TUYO")) {
        transId = QString::number(numberFromText(sale.ice_transid));
        phone = picture(numberFromText(sale.telefono), QStringLiteral("####-####"));
    } else {
        transId = QString::number(numberFromText(sale.ice_transid));
        // This branch takes Kolbi and any code not named above. The wider picture leaves room for
        // the country prefix: 50688887777 is meant to read (506) 8888-7777.
        phone = picture(numberFromText(clip(sale.telefono)), QStringLiteral("(###) ####-####"));
    }
    return sale.errorcode + QStringLiteral(" - ") + clip(sale.errordes) + QStringLiteral(" TransID = ") +
           transId + QStringLiteral("|Al numero: ") + phone +
           QStringLiteral(" se le recargo exitosamente el monto de: ") + plainNumber(sale.valor, 2) +
           QStringLiteral(" Colones en Tiempo Aire|Codigo Estatus: ") + QString::number(sale.estadorecarga) +
           QStringLiteral(" - ") + sale.detallerecarga + QStringLiteral(".|Desea Imprimir un comprobante?");
}

// Runs a top-up in a fixed order: reply code, recording, question, receipt, window. The first two
// refusals below return before the window is touched. Each optional rule replaces or extends one
// step, and an unset rule leaves the standard behaviour. The result is true only when the row was
// stored, even if the clerk declines the receipt.
bool recordTopUp(const ResultadoVenta& reply, SaleContext& ctx, TopUpWindow& window,
                 const TopUpProduct& product, const TopUpRules& rules) {
    const ResultadoVenta sale = reply.withoutMissing();
    switch (link::resultado(sale.errorcode)) {
    case link::Resultado::Confirmada:
        break;
    case link::Resultado::Rechazada:
        // Refused by the operator: nothing is stored or printed and the window stays as it is.
        ctx.messages.show(sale.errorcode + QStringLiteral(" - ") + clip(sale.errordes));
        return false;
    case link::Resultado::Desconocida:
        // No code: whether it was made is unknown. Nothing is stored or printed; its pending record stays.
        ctx.messages.show(link::unknownOutcome(QString::fromLatin1(link::TextoSinCodigo)),
                          QStringLiteral("Aviso"));
        return false;
    }
    auto finish = [&] {
        if (sale.RecargarDeNuevo == 1)
            window.clearForAnother();
        else
            window.close();
    };
    storage::Ventas row = rules.row ? rules.row(sale, ctx) : topUpRow(sale, ctx.sellerLogin, ctx.scrambler);
    QString failure;
    // The rows of alsoRows join the same transaction, so a failure there also counts as a failed
    // add.
    const bool added = addRow(sale, row, ctx, &failure, rules.alsoRows);
    if (!added) {
        if (rules.failedAddDetail)
            failure += rules.failedAddDetail(sale);
        ctx.messages.show(failure);
        // Without this rule a failed add ends here, with no question and no receipt. The window is
        // still cleared or closed, because the operator has already confirmed the top-up.
        if (!rules.askAfterFailedAdd) {
            finish();
            return false;
        }
    }
    const QString question = rules.question ? rules.question(sale) : topUpQuestion(sale);
    // Declining skips the receipt only; the stored sale stays. This path does not use finish()
    // because a window kept open also needs resetWaiting() after it is cleared.
    if (!ctx.question.ask(question, product.questionTitle, clerk::Icon::Exclamation)) {
        if (sale.RecargarDeNuevo == 1) {
            window.clearForAnother();
            window.resetWaiting();
        } else {
            window.close();
        }
        return added;
    }
    // Printing comes before finish(), so the window is cleared or closed only after the receipt
    // has been handled. A sale that failed to store can also get here, when askAfterFailedAdd is
    // set.
    printReceipt(sale, row, ctx, product.text, product.voucher);
    finish();
    return added;
}

} // namespace vexa::receipts
