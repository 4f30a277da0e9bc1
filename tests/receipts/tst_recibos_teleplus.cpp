// The TelePlus receipt operations: the rows, the print question, the two text receipts against hand-written
// goldens on the printer driver, the serial port and the file, the vouchers of printer kinds 1-3, a
// refusal, and a payment whose row cannot be added.
#include "ReceiptTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/recibos/RecibosTelePlus.h"

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {

// An approved collection. The trailing blanks in errordes and identity are there on purpose: the
// question and the row must show them trimmed, as in "ABC-4711".
ResultadoVenta cobro() {
    ResultadoVenta r;
    r.CiaPedida = QStringLiteral("TVPLUS");
    r.errorcode = QStringLiteral("00");
    r.errordes = QStringLiteral("Transaccion aprobada  ");
    r.correlativo = QStringLiteral("123456");
    r.identity = QStringLiteral("ABC  ");
    r.idtrans = 4711;
    // In hundredths: the question shows this as 5000 Colones.
    r.valor = 500000;
    r.dias_exp = 30;
    r.fecha = day(2024, 3, 15);
    r.hora = time(14, 5);
    r.Contrato = QStringLiteral("C-7781");
    r.NombreCliente = QStringLiteral("Luis Mora");
    return r;
}

// An approved activation. Its correlative "0123456" is the same number as the collection's
// "123456", so a test that needs both rows in one terminal has to change one of them.
ResultadoVenta activacion() {
    ResultadoVenta r;
    r.CiaPedida = QStringLiteral("TVPACT");
    r.errorcode = QStringLiteral("00");
    r.errordes = QStringLiteral("Activacion aprobada");
    r.correlativo = QStringLiteral("0123456");
    // Padded with blanks, which the stored serial must not keep.
    r.num_serie = QStringLiteral("TVP-998877  ");
    r.idtrans = 4712;
    r.valor = 1500000;
    r.dias_exp = 30;
    r.fecha = day(2024, 3, 16);
    r.hora = time(9, 0);
    r.NombreActivacion = QStringLiteral("Jose Pena Hernandez Solis"); // 25 characters: 20 are stored
    return r;
}

} // namespace

// Each test prepares a Terminal, calls one or both receipt operations with a fixed result, and
// looks at what reached the table, the question, the printer and the fake window. The operations
// return nothing that is used here, so those recordings are the evidence.
class TestRecibosTelePlus : public QObject {
    Q_OBJECT
  private slots:
    // Serial and file share one golden because both must receive the same text. The destination is
    // stored as an int, so PrintedTo need not be registered with Qt's meta-type system.
    void goldens_data() {
        QTest::addColumn<bool>("esActivacion");
        QTest::addColumn<int>("out");
        QTest::addColumn<QString>("golden");
        QTest::newRow("collection driver") << false << int(PrintedTo::Driver) << "teleplus_driver.txt";
        QTest::newRow("collection serial") << false << int(PrintedTo::Serial) << "teleplus_serial.txt";
        QTest::newRow("collection file") << false << int(PrintedTo::File) << "teleplus_serial.txt";
        QTest::newRow("activation driver") << true << int(PrintedTo::Driver) << "activacion_teleplus_driver.txt";
    }
    void goldens() {
        QFETCH(bool, esActivacion);
        QFETCH(int, out);
        QFETCH(QString, golden);
        Terminal t;
        // The collection goldens include the effect of the footer switches and the activation
        // golden was written without them, so the settings must match the receipt being printed.
        if (esActivacion)
            withoutSwitches(t);
        else
            withFooterSwitches(t);
        // Opened for the driver rows too, so that the test can show that nothing went to the port.
        PseudoTerminal pty;
        QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
        sendTo(t, PrintedTo(out), pty, QStringLiteral("teleplus.prn"));
        FakeTopUpWindow w;
        if (esActivacion)
            ImprimirReciboActivacionTelePlus(activacion(), *t.ctx, w);
        else
            ImprimirReciboTelePlus(cobro(), *t.ctx, w);
        QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
        // The operation asks the window to close exactly once and does nothing else to it.
        QCOMPARE(w.actions, QStringList{"cerrar"});
        QCOMPARE(t.rows().size(), 1);
        verifyPrinted(t, PrintedTo(out), pty, QStringLiteral("teleplus.prn"), golden);
        // A failed check inside verifyPrinted returns from that helper only. Stopping here keeps
        // the lines below from using lastJob() when nothing was printed.
        if (QTest::currentTestFailed())
            return;
        if (out == int(PrintedTo::Driver)) {
            QVERIFY(t.driver.lastJob()->finalised);
            QVERIFY(pty.readAvailable().isEmpty());
        } else {
            // For serial and file output the driver must not even be initialised.
            QVERIFY(t.driver.initialiseCalls.isEmpty());
        }
    }

    void rowsAsStored() {
        Terminal t;
        // Answering no keeps the printer out of this test. The rows must be written all the same.
        t.question.answer = false;
        FakeTopUpWindow w;
        ImprimirReciboTelePlus(cobro(), *t.ctx, w);
        ResultadoVenta a = activacion();
        // Gives the activation a number of its own. With 123456 it would collide with the
        // collection already recorded.
        a.correlativo = QStringLiteral("123457");
        ImprimirReciboActivacionTelePlus(a, *t.ctx, w);
        const QVector<storage::Ventas> rows = t.rows();
        QCOMPARE(rows.size(), 2);
        const storage::Ventas& c = rows[0];
        QCOMPARE(c.NumeroTransaccion, qint64(123456));
        QCOMPARE(c.PinSecreto, QString("Luis Mora")); // the name, in the clear (the table seals it at rest)
        // The trimmed identity and idtrans joined by a hyphen. The activation's serial further
        // down is its trimmed num_serie alone.
        QCOMPARE(c.NumeroSerieTarjeta, QString("ABC-4711"));
        QCOMPARE(c.ValorTarjeta, qint64(500000));
        QCOMPARE(c.DiasDuracion, qint64(30));
        QCOMPARE(c.FechaTransaccion, day(2024, 3, 15));
        QCOMPARE(c.HoraTransaccion, time(14, 5));
        // A fixed far date, not the sale date plus the 30 days held in DiasDuracion.
        QCOMPARE(c.FechaVencimiento, day(2099, 1, 1));
        QCOMPARE(c.CodigoVendedor, QString("mrojas"));
        QCOMPARE(c.CodigoCompania, QString("TVPLUS"));
        // RacZip depends on the kind of sale: the contract for a collection, the customer's name
        // for an activation.
        QCOMPARE(c.RacZip, QString("C-7781"));
        QCOMPARE(c.Tasa, qint64(0));
        QCOMPARE(c.ValorDolar, qint64(0));
        QCOMPARE(c.RacHoras, qint64(0));
        const storage::Ventas& v = rows[1];
        QCOMPARE(v.NumeroTransaccion, qint64(123457));
        QCOMPARE(v.PinSecreto, QString()); // nothing typed on "Pagos"
        QCOMPARE(v.NumeroSerieTarjeta, QString("TVP-998877"));
        // The first 20 characters of the name end in the blank before "Solis", so the comparison
        // trims it.
        QCOMPARE(v.RacZip.trimmed(), QString("Jose Pena Hernandez")); // its first 20 characters
        QCOMPARE(v.CodigoCompania, QString("TVPACT"));
        QCOMPARE(v.FechaVencimiento, day(2099, 1, 1));
        QCOMPARE(w.actions, (QStringList{"cerrar", "cerrar"}));
        QVERIFY(t.driver.initialiseCalls.isEmpty()); // No: nothing printed
    }

    // Both sales carry the number 123456 here, so this test makes no claim about rows. The
    // question is put for each of them regardless.
    void questionTextAndTitles() {
        Terminal t;
        t.question.answer = false;
        FakeTopUpWindow w;
        ImprimirReciboTelePlus(cobro(), *t.ctx, w);
        ImprimirReciboActivacionTelePlus(activacion(), *t.ctx, w);
        QCOMPARE(t.question.asked.size(), 2);
        // The blanks after "aprobada" are gone, and 500000 hundredths appear as 5000 Colones.
        QCOMPARE(t.question.asked[0].text,
                 QString("00 - Transaccion aprobada TransID = 4711|Pago exitosamente el monto de: 5000 "
                         "Colones|Desea Imprimir un comprobante?"));
        QCOMPARE(t.question.asked[0].title, QString("Recaudacion de Teleplus"));
        QCOMPARE(t.question.asked[0].icon, clerk::Icon::Exclamation);
        QCOMPARE(t.question.asked[1].title, QString("Activacion de Teleplus"));
        QVERIFY(t.question.asked[1].text.startsWith("00 - Activacion aprobada TransID = 4712|"));
    }

    // Any code other than "00" that arrives this way takes the short path: one message with the
    // trimmed description and nothing more. Here the code is "05".
    void refusalRecordsNothing() {
        Terminal t;
        ResultadoVenta r = cobro();
        r.errorcode = QStringLiteral("05");
        r.errordes = QStringLiteral("Contrato no existe   ");
        FakeTopUpWindow w;
        ImprimirReciboTelePlus(r, *t.ctx, w);
        QCOMPARE(t.messages.texts(), QStringList{"05 - Contrato no existe"});
        QVERIFY(t.rows().isEmpty());
        QVERIFY(t.question.asked.isEmpty());
        QVERIFY(t.driver.initialiseCalls.isEmpty());
        QVERIFY(w.actions.isEmpty()); // the window stays open
    }

    // The server took the payment: a row that cannot be added is reported with both numbers, and the
    // clerk still gets the receipt.
    void failedAddStillAsksAndPrints_data() {
        QTest::addColumn<QString>("correlativo");
        QTest::addColumn<QString>("start");
        // The two rows fail differently. A duplicate reaches the table and brings back its error
        // 40, while "12-34" cannot become a transaction number, so no code stands before the bar.
        QTest::newRow("duplicate") << "123456" << "Error Agregando en archivo local de ventas 40 ";
        QTest::newRow("not a number") << "12-34" << "Error Agregando en archivo local de ventas|";
    }
    void failedAddStillAsksAndPrints() {
        QFETCH(QString, correlativo);
        QFETCH(QString, start);
        Terminal t;
        storage::Ventas earlier;
        // The number alone is enough to cause the collision: all other fields of this row are left
        // at their defaults. It is also the single row both cases find afterwards.
        earlier.NumeroTransaccion = 123456;
        storage::Error error;
        QVERIFY2(t.ventas.add(earlier, &error), qPrintable(error.message));
        ResultadoVenta r = cobro();
        r.correlativo = correlativo;
        FakeTopUpWindow w;
        ImprimirReciboTelePlus(r, *t.ctx, w);
        QCOMPARE(t.rows().size(), 1);
        QCOMPARE(t.messages.shown.size(), 1);
        const QString text = t.messages.shown[0].text;
        QVERIFY2(text.startsWith(start), qPrintable(text));
        // The message must quote the correlative as it was received, even when it is not a number,
        // so that the payment can be traced by hand.
        QVERIFY2(text.contains(correlativo), qPrintable(text));
        QVERIFY2(text.contains("TransID = 4711"), qPrintable(text));
        QCOMPARE(t.question.asked.size(), 1);
        // Exactly one receipt is printed, and the window closes as after a recorded payment.
        QCOMPARE(t.driver.jobs.size(), 1);
        QCOMPARE(w.actions, QStringList{"cerrar"});
    }

    // For these printer kinds the receipt goes to a voucher report instead of the driver. A fresh
    // Terminal for each kind keeps the recorded reports apart.
    void vouchersOnPrinterKindsOneToThree() {
        for (int kind : {1, 2, 3}) {
            Terminal t;
            t.config.TipoImpresora = kind;
            FakeTopUpWindow w;
            ImprimirReciboTelePlus(cobro(), *t.ctx, w);
            ImprimirReciboActivacionTelePlus(activacion(), *t.ctx, w);
            QCOMPARE(t.vouchers.reports, (QStringList{"printRecaCOCOWindows", "ImprimirActivacionTP"}));
            // The voucher's row has the 20 characters uncut, including the final blank that the
            // check in rowsAsStored trims away.
            QCOMPARE(t.vouchers.rows[1].RacZip, QString("Jose Pena Hernandez "));
            QVERIFY(t.driver.initialiseCalls.isEmpty());
        }
    }
};

// Nothing here opens a window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestRecibosTelePlus)
#include "tst_recibos_teleplus.moc"
