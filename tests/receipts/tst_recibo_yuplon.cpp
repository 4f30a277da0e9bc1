// The Yuplon coupon sale's recording: the Ventas and VentaYuplon rows, the print question, the text receipt
// against hand-written goldens (driver without footer lines, serial port and file with them), the voucher
// on the other printer kinds, and rows that cannot be added.
#include "ReceiptTestSupport.h"
#include "fakes/SerialPrinter.h"

#include "platform/print/PseudoTerminal.h"
#include "receipts/recibos/ReciboYuplon.h"

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {

// The server's answer to a sold coupon. The amount is in hundredths: valor 1500000 is the 15000
// shown in the print question. correlativo arrives as text and has to become the number 1234567 in
// both rows, which is why a text such as "12A" is a case of its own further down.
ResultadoVenta venta() {
    ResultadoVenta r;
    r.CiaPedida = QStringLiteral("YUPLON");
    r.errorcode = QStringLiteral("00");
    r.errordes = QStringLiteral("Cupon vendido");
    r.correlativo = QStringLiteral("1234567");
    r.pin = QStringLiteral("AB12-CD34-EF56");
    r.ice_transid = QStringLiteral("7788");
    r.valor = 1500000;
    r.fecha = day(2024, 3, 15);
    r.hora = time(14, 5);
    return r;
}

// What the clerk typed and the offer that was picked. The comma in the title and the & in the name
// are there to be found unchanged in the stored row. PRECIO is text in whole colones, "15000",
// while the row's PRECIO is expected in hundredths, 1500000.
DatosYuplon datos() {
    DatosYuplon d;
    d.cedula = QStringLiteral("1-0234-0567");
    d.nombre = QStringLiteral("Ana Solis & Hijos");
    d.celular = QStringLiteral("88887777");
    d.correo = QStringLiteral("ana@example.com");
    d.oferta.CODIGO = QStringLiteral("YU1002");
    d.oferta.TITULO = QStringLiteral("Cena para dos, entrada y postre");
    d.oferta.PRECIO = QStringLiteral("15000");
    d.oferta.DESCRIPCION = QStringLiteral("Cena completa para dos personas");
    d.oferta.YOUMUSTKNOW1 = QStringLiteral("Valido de lunes a jueves");
    d.oferta.YOUMUSTKNOW2 = QStringLiteral("No acumulable");
    return d;
}

using RecordingYuplon = RecordingStore<VentaYuplonStore, storage::VentaYuplon>;

} // namespace

class TestReciboYuplon : public QObject {
    Q_OBJECT
  private slots:
    // The driver receipt has no footer lines even with GLO:MSG1 set; the serial text and the file have them.
    void goldens_data() {
        // The channel travels through the data table as an int and goldens() casts it back to
        // PrintedTo.
        QTest::addColumn<int>("out");
        QTest::addColumn<QString>("golden");
        QTest::newRow("driver") << int(PrintedTo::Driver) << "yuplon_driver.txt";
        QTest::newRow("serial") << int(PrintedTo::Serial) << "yuplon_serial.txt";
        // The file row names the serial golden, so the two channels are held to one and the same
        // text; a change to the serial layout must show in the file as well.
        QTest::newRow("file") << int(PrintedTo::File) << "yuplon_serial.txt";
    }
    void goldens() {
        QFETCH(int, out);
        QFETCH(QString, golden);
        Terminal t;
        withFooterSwitches(t);
        t.deployment.setValue(QStringLiteral("TelefonoYuplon"), QStringLiteral("22221234"));
        // The pseudo-terminal is opened for the driver and file rows too, because sendTo and
        // verifyPrinted take it whatever the channel is.
        PseudoTerminal pty;
        QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
        sendTo(t, PrintedTo(out), pty, QStringLiteral("yuplon.prn"));
        RecordingYuplon yuplon;
        FakeTopUpWindow w;
        QVERIFY(RegistrarVentaYuplon(venta(), datos(), *t.ctx, yuplon, w));
        // Checked before the paper: if a channel failed, the test stops here with the message the
        // clerk would have seen instead of a bare difference from the golden.
        QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
        QCOMPARE(w.actions, QStringList{"cerrar"});
        verifyPrinted(t, PrintedTo(out), pty, QStringLiteral("yuplon.prn"), golden);
    }

    // Records one sale with the answer No, then checks what must have happened anyway: one row in
    // each store, one question and the window closed.
    void rowsQuestionAndNo() {
        Terminal t;
        // Set before the call, because the question is asked and answered inside
        // RegistrarVentaYuplon.
        t.question.answer = false;
        RecordingYuplon yuplon;
        FakeTopUpWindow w;
        QVERIFY(RegistrarVentaYuplon(venta(), datos(), *t.ctx, yuplon, w));
        const QVector<storage::Ventas> rows = t.rows();
        // QCOMPARE leaves the test when it fails, so rows[0] below is not reached with an empty
        // list.
        QCOMPARE(rows.size(), 1);
        const storage::Ventas& v = rows[0];
        QCOMPARE(v.NumeroTransaccion, qint64(1234567));
        QCOMPARE(v.CodigoCompania, QString("YUPLON"));
        QCOMPARE(v.PinSecreto, QString("AB12-CD34-EF56")); // as the server sent it, not scrambled
        QCOMPARE(v.NumeroSerieTarjeta, QString("7788"));
        QCOMPARE(v.ValorTarjeta, qint64(1500000));
        QCOMPARE(v.DiasDuracion, qint64(0));
        QCOMPARE(v.FechaTransaccion, day(2024, 3, 15));
        QCOMPARE(v.HoraTransaccion, time(14, 5));
        // The coupon sale gives no duration, so the row carries 0 days and this fixed far-off day,
        // not one reckoned from the sale's date.
        QCOMPARE(v.FechaVencimiento, day(2099, 1, 1));
        QCOMPARE(v.CodigoVendedor, QString("mrojas"));
        QCOMPARE(v.Tasa, qint64(0));
        QCOMPARE(v.RacZip, QString());
        QCOMPARE(yuplon.rows.size(), 1);
        const storage::VentaYuplon& y = yuplon.rows[0];
        QCOMPARE(y.NUMEROTRANSACCION, qint64(1234567));
        QCOMPARE(y.CODIGOYULON, QString("YU1002"));
        QCOMPARE(y.TITULO, QString("Cena para dos, entrada y postre"));
        QCOMPARE(y.CEDULA, QString("1-0234-0567"));
        QCOMPARE(y.NOMBRECLIENTE, QString("Ana Solis & Hijos"));
        QCOMPARE(y.CELULAR, QString("88887777"));
        QCOMPARE(y.CORREO, QString("ana@example.com"));
        QCOMPARE(y.PRECIO, qint64(1500000));
        QCOMPARE(y.CODIGOVERIFICACION, QString("AB12-CD34-EF56"));
        QCOMPARE(y.FECHA, day(2024, 3, 15));
        QCOMPARE(y.HORA, time(14, 5));
        QCOMPARE(y.VENDEDORVEXA, QString("mrojas"));
        QCOMPARE(y.DESCRIPCION, QString("Cena completa para dos personas"));
        QCOMPARE(y.YOUMUSTKNOW1, QString("Valido de lunes a jueves"));
        QCOMPARE(t.question.asked.size(), 1);
        QCOMPARE(t.question.asked[0].title, QString("YUPLON"));
        // The amount is shown in whole colones: 1500000 hundredths become 15000. The bars belong
        // to the expected text.
        QCOMPARE(t.question.asked[0].text,
                 QString("00 - Cupon vendido TransID = 7788| por el monto de: 15000 Colones .|Desea Imprimir un "
                         "comprobante?"));
        QVERIFY(t.driver.jobs.isEmpty()); // No prints nothing
        QVERIFY(t.vouchers.reports.isEmpty());
        QCOMPARE(w.actions, QStringList{"cerrar"});
    }

    // Every printer kind other than 0 prints the same voucher.
    void voucherOnOtherKinds_data() {
        QTest::addColumn<int>("tipo");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
    }
    // Runs the same sale on printer kinds 1, 2 and 3 and expects one report by name, and nothing
    // on the driver that kind 0 prints through.
    void voucherOnOtherKinds() {
        QFETCH(int, tipo);
        Terminal t;
        t.config.TipoImpresora = tipo;
        RecordingYuplon yuplon;
        FakeTopUpWindow w;
        QVERIFY(RegistrarVentaYuplon(venta(), datos(), *t.ctx, yuplon, w));
        QCOMPARE(t.vouchers.reports, QStringList{"PrintYuplonVoucher"});
        // value(0) gives a default row when no voucher was made, so the comparison fails instead
        // of reading past the end. The number shows that the voucher was given this sale's row.
        QCOMPARE(t.vouchers.rows.value(0).NumeroTransaccion, qint64(1234567));
        QVERIFY(t.driver.jobs.isEmpty());
    }

    // A coupon the server sold is never lost from sight: a row that cannot be added is told with the
    // transaction number and the coupon code, and the receipt is still offered and printed. The Ventas and
    // VentaYuplon rows are added together or not at all.
    void failedAddsStillPrint_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("inicio");
        // Only the start of the message is fixed. For a number already held, the text after the
        // prefix is left open; the other two cases also pin down the reason that follows.
        QTest::newRow("Ventas already holds the number") << 0 << "Error Agregando en archivo local de ventas ";
        QTest::newRow("VentaYuplon fails") << 1 << "Error Agregando en archivo local de ventas 90 Disco lleno";
        QTest::newRow("correlativo not a number")
            << 2 << "Error Agregando en archivo local de ventas|Numero de transaccion no valido: \"12A\"";
    }
    void failedAddsStillPrint() {
        QFETCH(int, caso);
        QFETCH(QString, inicio);
        Terminal t;
        RecordingYuplon yuplon;
        FakeTopUpWindow w;
        ResultadoVenta r = venta();
        // The first sale puts number 1234567 into Ventas so that the second one collides with it.
        // It is answered No so that it leaves no print job, and its coupon row is cleared so that
        // the check for an empty store below speaks of the second sale alone.
        if (caso == 0) {
            t.question.answer = false;
            QVERIFY(RegistrarVentaYuplon(r, datos(), *t.ctx, yuplon, w));
            t.question.answer = true;
            yuplon.rows.clear();
        }
        yuplon.fail = caso == 1;
        if (caso == 2)
            r.correlativo = QStringLiteral("12A");
        RegistrarVentaYuplon(r, datos(), *t.ctx, yuplon, w);
        QCOMPARE(t.messages.shown.size(), 1);
        const QString m = t.messages.texts()[0];
        QVERIFY2(m.startsWith(inicio), qPrintable(m));
        // When the number cannot be converted, the message has to quote the raw text "12A", as
        // there is no number to give.
        QVERIFY2(m.contains(caso == 2 ? "12A" : "1234567"), qPrintable(m));
        QVERIFY2(m.contains("|Codigo Yuplon: AB12-CD34-EF56"), qPrintable(m));
        // In case 0 the one row left is the first sale's. In case 1 the Ventas row must be gone
        // again after the coupon row failed, and in case 2 there was no number to store a row
        // under.
        QCOMPARE(t.rows().size(), caso == 0 ? 1 : 0); // a Ventas row without its VentaYuplon row is not kept
        QVERIFY(yuplon.rows.isEmpty());
        // Case 0 counts the question of the preparing sale as well, hence 2.
        QCOMPARE(t.question.asked.size(), caso == 0 ? 2 : 1);
        // The preparing sale was answered No, so this one job belongs to the sale whose rows could
        // not be added.
        QCOMPARE(t.driver.jobs.size(), 1); // still printed
    }

    void telefono_data() {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("impreso");
        QTest::newRow("eight digits") << " 22221234 " << "2222 1234";
        QTest::newRow("other text as it stands") << "800-YUPLON" << "800-YUPLON";
        QTest::newRow("seven digits") << "2221234" << "2221234";
        QTest::newRow("none") << "" << "";
    }
    // Eight digits are split four and four after the blanks around them are dropped: " 22221234 "
    // becomes "2222 1234". Seven digits, a text with letters and an empty setting come back as
    // they are.
    void telefono() {
        QFETCH(QString, ajuste);
        QFETCH(QString, impreso);
        QCOMPARE(telefonoYuplon(ajuste), impreso);
    }
};

QTEST_MAIN(TestReciboYuplon)
#include "tst_recibo_yuplon.moc"
