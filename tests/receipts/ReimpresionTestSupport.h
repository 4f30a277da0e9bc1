/*
 * Sets up a terminal on which a stored sale can be printed again, and records what the reprint
 * asks for. ReprintTerminal takes tables, driver, messages and scrambler from Terminal; its
 * constructor adds the footer and deployment values, fills the hooks and then passes everything to
 * one ContextoReimpresion. A test stores rows with guardar or agregar, reprints through rctx, and
 * compares the printed text with reprintPieces or reprintSerial. Vouchers and hooks reached are
 * read from comprobantes and ganchos.
 */
#pragma once

// Shared set-up of the reprint tests: a terminal with its tables (ReceiptTestSupport.h), sales stored as the
// sale windows store them, the reprint context with recording vouchers and hooks, and the reprint goldens.

#include "ReceiptTestSupport.h"

#include "receipts/reimpresion/ReimprimirVenta.h"

namespace vexa::receipts::testing {

// Both lists grow by one in the same call, so index i of each belongs to the same voucher.
class RecordingComprobantes : public ComprobantesReimpresion {
  public:
    void imprimir(const QString& comprobante, const VentaReimpresa& filas) override {
        nombres << comprobante;
        filasVistas << filas;
    }
    QStringList nombres;
    QVector<VentaReimpresa> filasVistas;
};

// The one-argument goldenPieces puts "receipts" in front, so the file read is
// receipts/reimpresion/<name> under the test data folder.
inline QVector<RecordingPrinterDriver::Piece> reprintPieces(const QString& name) {
    return goldenPieces(QStringLiteral("reimpresion/") + name);
}
inline QByteArray reprintSerial(const QString& name) {
    return goldenSerial(QStringLiteral("reimpresion/") + name);
}

struct ReprintTerminal : Terminal {
    RecordingComprobantes comprobantes;
    QStringList ganchos; // the hooks reached, by name, with the transaction number
    GanchosReimpresion hooks;
    // Declared last so that it is destroyed first, while the vouchers and hooks it was given still
    // exist.
    std::unique_ptr<ContextoReimpresion> rctx;

    ReprintTerminal() {
        glo.MSG1 = QStringLiteral("Gracias por su compra");
        glo.MSG2.clear();
        deployment.setValue(QStringLiteral("WebRedComercial"), QStringLiteral("www.redzun.example"));
        deployment.setValue(QStringLiteral("WebGamex"), QStringLiteral("www.gamex.example"));
        deployment.setValue(QStringLiteral("WebSegundaMarca"), QStringLiteral("www.zopria.example"));
        deployment.setValue(QStringLiteral("WebTiti"), QStringLiteral("www.titi.example"));
        deployment.setValue(QStringLiteral("TelefonoYuplon"), QStringLiteral("22334455"));
        // Both hooks capture this, so the terminal has to stay at its address. A sale without its
        // extra row is noted with a dash, as in "printRUWindows 81 -".
        hooks.printRUWindows = [this](const VentaReimpresa& f) {
            ganchos << QStringLiteral("printRUWindows %1 %2").arg(f.venta.NumeroTransaccion).arg(f.ru ? f.ru->EVENTO : "-");
        };
        hooks.PrintYuplonVoucher = [this](const VentaReimpresa& f) {
            ganchos << QStringLiteral("PrintYuplonVoucher %1 %2")
                           .arg(f.venta.NumeroTransaccion)
                           .arg(f.yuplon ? f.yuplon->CODIGOVERIFICACION : "-");
        };
        rctx.reset(new ContextoReimpresion{config, glo, deployment, scrambler, QStringLiteral("Maria Rojas"),
                                           printer, messages, question, comprobantes, hooks});
    }

    // A sale as the sale windows store it: the PIN scrambled, texts cut to their widths.
    storage::Ventas venta(qint64 numero, const QString& cia, qint64 valor, const QString& serie,
                          const QString& pin = {}) {
        storage::Ventas v;
        v.NumeroTransaccion = numero;
        v.CodigoCompania = cia;
        v.ValorTarjeta = valor;
        v.NumeroSerieTarjeta = serie;
        v.PinSecreto = scrambler.apply(pin);
        v.CodigoVendedor = QStringLiteral("mrojas");
        v.FechaTransaccion = day(2024, 3, 15);
        v.HoraTransaccion = time(14, 5);
        v.FechaVencimiento = day(2007, 1, 1);
        return v;
    }
    // By value, so the caller's row keeps its contents. A failure ends the whole test program
    // through qFatal, not just the running test.
    void guardar(storage::Ventas v) {
        storage::TypedTable<storage::Ventas> t;
        if (!t.open() || !t.add(v))
            qFatal("Ventas: %s", qPrintable(t.error().message));
    }
    template <class Row> void agregar(Row row) {
        storage::TypedTable<Row> t;
        if (!t.open() || !t.add(row))
            qFatal("%s: %s", Row::Label, qPrintable(t.error().message));
    }
};

} // namespace vexa::receipts::testing
