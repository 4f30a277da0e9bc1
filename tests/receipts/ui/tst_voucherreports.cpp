// The sale recording hands printer kinds 1 to 3 to the vouchers: the row just added prints as a voucher PDF.
#include "receipts/ReceiptTestSupport.h"
#include "receipts/ReciboRecarga.h"
#include "receipts/ui/VoucherReports.h"
#include "tst_voucherfixture.h"

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

// Drives the top-up receipt functions and VoucherReports against a real PDF output, then reads the
// PDF's text back. A sale goes from a made-up reply through an ImprimirReciboRecarga function,
// which records a row and hands it to the reports object in the SaleContext. That object passes a
// report name to the voucher printer, and the output notes the member and printer used. Other
// tests call print directly with hand-made rows. Each test builds its own Rig, so rows, messages
// and recorded calls start fresh.
class TstVoucherReports : public QObject {
    Q_OBJECT

    struct Rig {
        // Declaration order matters: output takes its path from t, printer is given output and
        // launcher, and reports is given printer and t's config. The members are built from top to
        // bottom and destroyed in reverse, so a user of another member never outlives it.
        Terminal t;
        PdfVoucherOutput output;
        RecordingLauncher launcher;
        VoucherPrinter printer;
        VoucherReports reports;
        // Built in the constructor body, once reports exists and the switches are set. Tests
        // change t.config later and expect sales made through this context to follow the change.
        std::unique_ptr<SaleContext> ctx;
        Rig()
            : output(t.folder.filePath(QStringLiteral("voucher.pdf")), {QStringLiteral("TM220")}),
              printer(t.glo, t.scrambler, voucherfixture::webAddresses(), output,
                      CashDrawer(QStringLiteral("/opt/vexa/bin/abrir-gaveta"), launcher)),
              reports(printer, t.config, QStringLiteral("Maria Rojas"), t.messages) {
            t.config.GATEWAYSWITCH = 1;
            t.glo.VistaPreliminarPin = 1;
            ctx.reset(new SaleContext{t.config, t.glo, t.deployment, QStringLiteral("mrojas"),
                                      QStringLiteral("Maria Rojas"), t.scrambler, t.ventas, t.printer,
                                      t.messages, t.question, reports});
        }
        // Text of the latest voucher. Vouchers share one path, so a second print replaces the
        // first; with no recorded call an empty path is passed instead of the file name.
        QString text() {
            return voucherfixture::joined(voucherfixture::pdfText(
                output.calls.isEmpty() ? QString() : t.folder.filePath("voucher.pdf")));
        }
    };

    // An accepted reply, errorcode "00", with a fixed time and correlativo, so that only company,
    // phone and id vary. A test that records a second sale must change the correlativo itself.
    static ResultadoVenta topUp(const QString& cia, const QString& telefono, const QString& id) {
        ResultadoVenta r;
        r.CiaPedida = cia;
        r.correlativo = QStringLiteral("700001");
        r.telefono = telefono;
        r.ice_transid = id;
        r.valor = 150000;
        r.fecha = day(2024, 3, 15);
        r.hora = time(14, 5);
        r.errorcode = QStringLiteral("00");
        r.errordes = QStringLiteral("Recarga exitosa");
        r.estadorecarga = 1;
        r.NombreFavorito = QStringLiteral("Abuela Carmen");
        return r;
    }

  private slots:
    // The phone's length decides its printed form: the eleven digits 50688887777 become "(506)
    // 8888-7777", while the eight digits 88887777 become "8888-7777" without a country code.
    void topUpKindTwoPrintsItsVoucher_data() {
        QTest::addColumn<QString>("cia");
        QTest::addColumn<QString>("telefono");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Kolbi") << "ICETA"
                               << "50688887777"
                               << "12345678"
                               << "printRecaICEMovilWindows"
                               << "Numero Recargado: (506) 8888-7777 Numero Transaccion: 12345678";
        QTest::newRow("Tuyo") << "TUYO"
                              << "50688887777"
                              << "123456"
                              << "printRecaTuyoWindows"
                              << "Numero Recargado: (506) 8888-7777 Numero Transaccion: 123456";
        QTest::newRow("Full Movil") << "FMOVIL"
                                    << "88887777"
                                    << "FM123"
                                    << "printRecaFullMovilRep"
                                    << "Numero Recargado: 8888-7777 Numero Transaccion: FM123";
    }

    void topUpKindTwoPrintsItsVoucher() {
        QFETCH(QString, cia);
        QFETCH(QString, telefono);
        QFETCH(QString, id);
        QFETCH(QString, member);
        QFETCH(QString, expected);
        Rig rig;
        rig.t.config.TipoImpresora = 2;
        // The scripted yes to the receipt question; without it the sale would be recorded but no
        // voucher asked for.
        rig.t.question.answer = true;
        FakeTopUpWindow window;
        // The test picks the function by company, as each company has its own; the member column
        // then proves which voucher that function named.
        if (cia == QLatin1String("ICETA"))
            ImprimirReciboRecargaKolbi(topUp(cia, telefono, id), *rig.ctx, window);
        else if (cia == QLatin1String("TUYO"))
            ImprimirReciboRecargaTuyo(topUp(cia, telefono, id), *rig.ctx, window);
        else
            ImprimirReciboRecargaFullMovil(topUp(cia, telefono, id), *rig.ctx, window);

        QCOMPARE(rig.t.rows().size(), 1);
        QCOMPARE(rig.output.calls.size(), 1);
        QCOMPARE(rig.output.calls[0].member, member);
        QCOMPARE(rig.output.calls[0].printer, QStringLiteral("TM220"));
        // last keeps the outcome of the latest print call, so it is read before anything else
        // prints.
        QVERIFY(rig.reports.last.printed());
        QVERIFY(rig.t.driver.initialiseCalls.isEmpty()); // no text receipt
        const QString text = rig.text();
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Por: Maria Rojas")));
        QVERIFY(text.contains(QStringLiteral("Correlativo: 700001")));
        QVERIFY(text.contains(QStringLiteral("Abuela Carmen")));
        // The launcher was handed to the cash drawer alone, so one start means one drawer command
        // for the voucher.
        QCOMPARE(rig.launcher.starts.size(), 1);
        QVERIFY(rig.t.messages.shown.isEmpty());
    }

    // The seller printed is the one of each sale: a start-up that records the top-ups of several clerks
    // names each one's own.
    void sellerIsTheOneOfEachSale() {
        Rig rig;
        // Captured by reference below, so it must be declared before the reports object and
        // outlive it. Changing it between sales changes what the callback returns.
        QString vendedor = QStringLiteral("Luis Rojas");
        // Takes the place of the Rig's own reports, which were built with the fixed name Maria
        // Rojas and could not show a change of seller.
        VoucherReports reports(rig.printer, rig.t.config, [&vendedor] { return vendedor; }, rig.t.messages);
        rig.t.config.TipoImpresora = 2;
        rig.t.question.answer = true;
        SaleContext ctx{rig.t.config, rig.t.glo,       rig.t.deployment, QStringLiteral("lrojas"),
                        vendedor,     rig.t.scrambler, rig.t.ventas,     rig.t.printer,
                        rig.t.messages, rig.t.question, reports};
        FakeTopUpWindow window;
        ImprimirReciboRecargaKolbi(topUp("ICETA", "50688887777", "12345678"), ctx, window);
        QVERIFY2(rig.text().contains(QStringLiteral("Por: Luis Rojas")), qPrintable(rig.text()));
        vendedor = QStringLiteral("Ana Mora");
        // A different phone, id and correlativo keep this sale distinct from the first one.
        ResultadoVenta otra = topUp("ICETA", "50688886666", "12345679");
        otra.correlativo = QStringLiteral("700002");
        ImprimirReciboRecargaKolbi(otra, ctx, window);
        // Two calls prove that the second sale printed too, so the text read next comes from the
        // second voucher and not from a leftover file.
        QCOMPARE(rig.output.calls.size(), 2);
        QVERIFY2(rig.text().contains(QStringLiteral("Por: Ana Mora")), qPrintable(rig.text()));
    }

    // A missing printer reaches the clerk through the sale window's messages; the sale stays recorded.
    void missingPrinterIsShownToTheClerk() {
        Rig rig;
        rig.t.config.TipoImpresora = 3;
        // The output was built knowing only "TM220", so this name cannot be found.
        rig.t.config.NOMBREIMPRESORA = QStringLiteral("Apagada");
        rig.t.question.answer = true;
        FakeTopUpWindow window;
        ImprimirReciboRecargaTuyo(topUp("TUYO", "50688887777", "1"), *rig.ctx, window);
        QCOMPARE(rig.t.rows().size(), 1);
        // Zero calls show that the missing printer is noticed before any voucher reaches the
        // output.
        QCOMPARE(rig.output.calls.size(), 0);
        QCOMPARE(rig.t.messages.shown.size(), 1);
        QVERIFY(rig.t.messages.shown[0].text.contains(QStringLiteral("\"Apagada\"")));
        QCOMPARE(rig.t.messages.shown[0].icon, clerk::Icon::Exclamation);
    }

    // Every report a receipt operation names by text prints that very voucher, blanks around the name
    // ignored; a name differing only in case is no report.
    void eachReportNamePrintsItsVoucher() {
        const QStringList names = {
            "PrintTigoWindows", "PrintTigoWindowsLS", "PrintColWindows", "PrintColWindowsLS",
            "PrintMFWindow", "PrintMFWindowLS", "PrintTCWindows", "PrintTCWindowsLS2",
            "PrintMacrotelWindow", "PrintMacrotelWindowLS", "PrintTelemas", "PrintViaWindows",
            "PrintViaWindowsLS", "PrintViaWindows_E", "PrintViaWindowsLS_E", "printICEMovilWindows",
            "PrintICEMovilLS", "PrintGamexWindows", "PrintGamexWindowsLS", "printRecaTuyoWindows",
            "printRecaFullMovilRep", "printRecaICEMovilWindows", "repConsultaLegal", "repMudis",
            "repZunMusic", "printRecaCOCOWindows"};
        Rig rig;
        rig.printer.progress = [] { return true; };
        // One row serves every name. Its serial number joins phone and transaction number with a
        // dash, the form a stored top-up has.
        storage::Ventas row;
        row.NumeroSerieTarjeta = QStringLiteral("50688887777-123456");
        row.ValorTarjeta = 100000;
        for (const QString& name : names) {
            // Two blanks before and one after the name; the member compared below must come out
            // without them.
            rig.reports.print(QStringLiteral("  ") + name + QStringLiteral(" "), row, ResultadoVenta{});
            QVERIFY2(rig.reports.last.printed(), qPrintable(name + ": " + rig.reports.last.error));
            QCOMPARE(rig.output.calls.last().member, name);
        }
        QCOMPARE(rig.output.calls.size(), names.size());
        // Checked before the wrong-case name is tried, since a name that is no report brings up a
        // message.
        QVERIFY(rig.t.messages.shown.isEmpty());
        // The previous call left last as printed, so this also proves that a failed lookup
        // replaces the old outcome. The count staying at 26 shows nothing was sent to the output.
        rig.reports.print(QStringLiteral("printrecatuyowindows"), row, ResultadoVenta{});
        QVERIFY(!rig.reports.last.printed());
        QCOMPARE(rig.output.calls.size(), names.size());
    }

    // An unknown name is reported once, with the name in the message, and the output is never
    // reached.
    void unknownReportIsSaid() {
        Rig rig;
        rig.reports.print(QStringLiteral("repNoExiste"), storage::Ventas{}, ResultadoVenta{});
        QCOMPARE(rig.t.messages.shown.size(), 1);
        QVERIFY(rig.t.messages.shown[0].text.contains(QStringLiteral("repNoExiste")));
        QCOMPARE(rig.output.calls.size(), 0);
    }

    // The PIN sale window's reply carries the PIN type, so a new sale needs no table read for it.
    void pinTypeFromTheSale() {
        Rig rig;
        ResultadoVenta sale;
        sale.CodigoTipoPin = QStringLiteral("7");
        sale.NombreTipoPin = QStringLiteral("Consulta Laboral");
        storage::Ventas row;
        row.NumeroTransaccion = 9;
        row.Tasa = 70000;
        // Stored scrambled with the same scrambler the printer was given, so the voucher can show
        // the plain 5550001 again.
        row.PinSecreto = rig.t.scrambler.apply(QStringLiteral("5550001"));
        // The type's name is put only in the reply, not in the row or a table, so finding it in
        // the text shows that the reply was used.
        rig.reports.print(QStringLiteral("repConsultaLegal"), row, sale);
        QVERIFY(rig.reports.last.printed());
        const QString text = rig.text();
        QVERIFY2(text.contains(QStringLiteral("Tipo Consulta: Consulta Laboral")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Numero de PIN: 5550001")));
    }
};

QTEST_MAIN(TstVoucherReports)
#include "tst_voucherreports.moc"
