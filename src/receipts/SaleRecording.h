#pragma once

#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "platform/Clerk.h"
#include "receipts/ReceiptLayout.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/ResultadoVenta.h"

#include <functional>

namespace vexa {
class Scrambler;
struct ProcessState;
class DeploymentSettings;
} // namespace vexa

// How a confirmed sale is recorded and its receipt printed: the Ventas row is added first, then the receipt
// goes out on the printer the terminal is configured for. A sale the server confirmed is never lost: when its
// row cannot be added the clerk sees the error with the transaction number, and a PIN is still printed. The
// sale's rows are added in one transaction that also deletes its pending-operation record
// (ResultadoVenta::pendiente), so after a crash the sale has either its rows or its record.
namespace vexa::receipts {

// Where the sales are recorded.
class VentasStore {
  public:
    virtual ~VentasStore() = default;
    virtual bool add(storage::Ventas& row, storage::Error* error) = 0;
};

// The Ventas table of this thread's connection.
class TableVentasStore : public VentasStore {
  public:
    bool add(storage::Ventas& row, storage::Error* error) override;

  private:
    storage::TypedTable<storage::Ventas> table_;
};

// The voucher reports of the printer kinds other than 0, by report name.
class VoucherSink {
  public:
    virtual ~VoucherSink() = default;
    virtual void print(const QString& report, const storage::Ventas& row, const ResultadoVenta& sale) = 0;
};

// Until the voucher reports exist: tells the clerk they are not available; the sale stays recorded.
class UnavailableVouchers : public VoucherSink {
  public:
    explicit UnavailableVouchers(clerk::MessageSink& messages) : messages_(messages) {}
    void print(const QString& report, const storage::Ventas& row, const ResultadoVenta& sale) override;
    static constexpr const char* Text = "Impresion de comprobantes no disponible en esta version.";

  private:
    clerk::MessageSink& messages_;
};

// The actions the top-up window offers to its receipt operations.
class TopUpWindow {
  public:
    virtual ~TopUpWindow() = default;
    virtual void clearForAnother() = 0; // the "&Limpiar" button: the form is ready for another top-up
    virtual void resetWaiting() = 0;    // the pending-reply counter and the progress bar back to 0
    virtual void close() = 0;
};

// Everything a receipt operation needs from the terminal, passed in by the sale window.
struct SaleContext {
    const storage::Configuracion& config;
    const ProcessState& glo;
    const DeploymentSettings& deployment;
    QString sellerLogin; // the signed-in clerk's login (stored with the sale)
    QString sellerName;  // the signed-in clerk's full name (printed)
    const Scrambler& scrambler;
    VentasStore& ventas;
    ReceiptPrinter& printer;
    clerk::MessageSink& messages;
    clerk::YesNoQuestion& question;
    VoucherSink& vouchers;
};

// The text receipt of a product (printer kind 0).
using TextReceipt = std::function<ReceiptLayout(const ResultadoVenta&, const SaleContext&)>;

// What a PIN product prints: its text receipt and, per printer kind other than 0, its voucher report.
struct PinProduct {
    TextReceipt text;
    std::function<QString(qint64 printerKind, const ResultadoVenta&)> voucher;
    // The product's own row (null: pinSaleRow).
    std::function<storage::Ventas(const ResultadoVenta&, const SaleContext&)> row = nullptr;
};

// What a top-up operator prints and asks.
struct TopUpProduct {
    TextReceipt text;
    QString voucher;       // the voucher report of every printer kind other than 0
    QString questionTitle; // title of the print question
};

// What a payment recorded through the top-up flow may have of its own (TelePlus); null: the operator
// top-up's.
struct TopUpRules {
    std::function<storage::Ventas(const ResultadoVenta&, const SaleContext&)> row;
    std::function<QString(const ResultadoVenta&)> question;
    // The server confirmed the payment: when its row cannot be added the clerk is still asked and the
    // receipt still printed. failedAddDetail is appended to the add error (the server's transaction).
    bool askAfterFailedAdd = false;
    std::function<QString(const ResultadoVenta&)> failedAddDetail;
    // The further rows the payment keeps beside its Ventas row (RUVentas, VentaYuplon), added in the Ventas
    // row's transaction: when one of them cannot be added, nothing of the payment is kept and the add fails.
    std::function<bool(const ResultadoVenta&, const storage::Ventas&, storage::Error*)> alsoRows;
};

// Recording a PIN sale (MOV, VIA, COL): fill and add the row, then print by printer kind, without asking.
// Returns true when the row was added.
bool recordPinSale(const ResultadoVenta& sale, SaleContext& ctx, const PinProduct& product);

// Recording a PIN sale of a company that has no receipt of its own: the row with the PIN columns, then the
// clerk is shown the PIN and the transaction, since nothing is printed. Returns true when the row was added.
// `product` may give the row's own columns (its text and voucher are not used).
bool recordPinSaleWithoutReceipt(const ResultadoVenta& sale, SaleContext& ctx, const PinProduct& product = {});

// Recording a top-up (ICETA, FMOVIL, TUYO): the error-code check, the row, the print question (Yes/No, No by
// default), the receipt on Yes, then the window cleared for another top-up or closed.
// Returns true when the row was added.
bool recordTopUp(const ResultadoVenta& sale, SaleContext& ctx, TopUpWindow& window,
                 const TopUpProduct& product, const TopUpRules& rules = {});

// The text of the print question of a top-up.
QString topUpQuestion(const ResultadoVenta& sale);

// The text receipt of the sale, printed on the terminal's channel (printer kind 0).
ReceiptPrinter::Outcome printText(const ReceiptLayout& layout, SaleContext& ctx);

} // namespace vexa::receipts
