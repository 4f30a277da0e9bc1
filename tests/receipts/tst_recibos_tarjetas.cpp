// The ICE card receipts (Viajera and Colibri) in Spanish and English against hand-written goldens, through the
// printer driver, on the serial port (a pseudo-terminal) and to the print file; the rows; the vouchers.
#include "ReceiptTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/VentasRows.h"
#include "receipts/recibos/ReciboTarjetasICE.h"

#include <QTemporaryDir>

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
// Prints the two card receipts in Spanish and English and compares each output with goldens, then
// checks the brand and value lines, the row, the voucher report and the sales that lack a row or a
// receipt. A sale from viajera or colibri goes into imprimir with a prepared Terminal; where the
// split into port writes matters, the layout is also built and rendered directly. A serial golden
// holds one part per write. The port test listens to the process-wide SerialSpool, so it waits for
// the spool to go idle and disconnects before its local objects go away.
QString golden(const QString& name) {
    return goldenText(QStringLiteral("tarjetas"), name);
}

// For the driver goldens, which are compared piece by piece with their flags; the serial ones go
// through partsOf.
QVector<RecordingPrinterDriver::Piece> piecesOf(const QString& name) {
    return goldenPieces(QStringLiteral("tarjetas"), name);
}

// The parts of a serial golden, one per port write, separated by lines "---".
QVector<QByteArray> partsOf(const QString& name) {
    QVector<QByteArray> out;
    // The line breaks on both sides of "---" belong to the separator and are in neither part. A
    // golden without a separator gives a single part, meaning a single write.
    for (const QString& part : golden(name).split(QStringLiteral("\n---\n")))
        out << readable(part);
    return out;
}

// The drawer kick and the TM-950 on, the cut switch off, two line feeds, both footer lines.
void conGavetaYTm950(Terminal& t) {
    t.config.GATEWAYSWITCH = 1;
    t.config.USEFTP = 1;
    // With the cut switch at 0 a cut in a golden comes from the layout itself, as in the Colibri.
    t.glo.CORTEPAPELTM = 0;
    t.glo.LFTM = 2;
    t.glo.MSG1 = QStringLiteral("Marque 1199 para consultar");
    t.glo.MSG2 = QStringLiteral("Gracias por su compra");
    t.deployment.setValue(QStringLiteral("WebRedComercial"), QStringLiteral("www.redcomercial.example"));
}

// A Viajera sale, by default of 500, which is 5.00 dollars. Both languages share one transaction
// number, so they cannot both be recorded on the same Terminal.
ResultadoVenta viajera(bool ingles, qint64 valor = 500) {
    ResultadoVenta s;
    s.CiaPedida = QStringLiteral("VIA");
    // Lower case here, while the row test expects "VIA": a row that copied this field as it stands
    // would fail.
    s.cia = QStringLiteral("via");
    s.correlativo = QStringLiteral("900777");
    s.pin = QStringLiteral("5555-6666-7777");
    s.num_serie = QStringLiteral("VS0099887766");
    s.valor = valor;
    s.tasa = 5401234; // 540.1234
    s.dias_exp = 180;
    s.fecha = day(2024, 3, 5);
    s.hora = time(9, 30);
    s.ImprimirEnIngles = ingles ? 1 : 0;
    return s;
}

// A Colibri sale of 100000, which is 1000.00 colones. It carries an exchange rate on purpose, so
// that the row test can show that the rate is not recorded for this card.
ResultadoVenta colibri(bool ingles) {
    ResultadoVenta s;
    s.CiaPedida = QStringLiteral("COL");
    s.cia = QStringLiteral("col");
    s.correlativo = QStringLiteral("900888");
    s.pin = QStringLiteral("1197-2222-3333");
    s.num_serie = QStringLiteral("CS0011002200");
    s.valor = 100000;
    s.tasa = 5401234;
    s.dias_exp = 180;
    s.fecha = day(2024, 3, 5);
    s.hora = time(9, 30);
    s.ImprimirEnIngles = ingles ? 1 : 0;
    return s;
}

// False means that the row could not be added; the receipt may still have been printed.
bool imprimir(bool esColibri, const ResultadoVenta& s, Terminal& t) {
    return esColibri ? ImprimirReciboColibri(s, *t.ctx) : ImprimirReciboViajera(s, *t.ctx);
}
} // namespace

// Each body slot takes its cases from the _data slot of the same name, if there is one. Where both
// languages are tried in one case, the loop makes a new Terminal for each.
class TestRecibosTarjetas : public QObject {
    Q_OBJECT
  private slots:
    void driverGoldens_data() {
        QTest::addColumn<bool>("esColibri");
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<qint64>("marca");
        QTest::addColumn<QString>("golden");
        // The brand differs between the two Viajera rows, so its goldens cover both addresses; the
        // Colibri rows keep Marca at 1, which must not change its line.
        QTest::newRow("Viajera English, retail brand") << false << true << qint64(1) << "viajera_en_driver.txt";
        QTest::newRow("Viajera Spanish, terminal brand") << false << false << qint64(0) << "viajera_es_driver.txt";
        QTest::newRow("Colibri English") << true << true << qint64(1) << "colibri_en_driver.txt";
        QTest::newRow("Colibri Spanish") << true << false << qint64(1) << "colibri_es_driver.txt";
    }
    void driverGoldens() {
        QFETCH(bool, esColibri);
        QFETCH(bool, ingles);
        QFETCH(qint64, marca);
        // This local name hides the golden function for the rest of the body, so the file is read
        // through piecesOf.
        QFETCH(QString, golden);
        Terminal t;
        conGavetaYTm950(t);
        t.glo.Marca = marca;
        // 0 selects the printer driver rather than the serial port.
        t.config.RS232 = 0;
        QVERIFY(imprimir(esColibri, esColibri ? colibri(ingles) : viajera(ingles), t));
        QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
        QVERIFY(t.question.asked.isEmpty()); // a PIN prints without asking
        QCOMPARE(t.driver.jobs.size(), 1);
        QCOMPARE(t.driver.lastJob()->printerName, QString("TM220"));
        QVERIFY(t.driver.lastJob()->finalised);
        QString why;
        QVERIFY2(samePieces(t.driver.lastJob()->pieces, piecesOf(golden), &why), qPrintable(why));
    }

    // The brand line through the printer driver: the Viajera follows GLO:Marca, the Colibri never does.
    void brandLineOfTheDriver_data() {
        QTest::addColumn<bool>("esColibri");
        QTest::addColumn<qint64>("marca");
        QTest::addColumn<QByteArray>("linea");
        QTest::newRow("Viajera, Marca 0") << false << qint64(0) << QByteArray("        www.vexa.example\n");
        QTest::newRow("Viajera, Marca 1") << false << qint64(1) << QByteArray("        www.redcomercial.example\n");
        // The Marca of 1 that gives the Viajera the retail address leaves the Colibri with the
        // other one.
        QTest::newRow("Colibri, Marca 1") << true << qint64(1) << QByteArray("        www.vexa.example\n");
    }
    void brandLineOfTheDriver() {
        QFETCH(bool, esColibri);
        QFETCH(qint64, marca);
        QFETCH(QByteArray, linea);
        // A new Terminal per language: on a shared one the second sale would repeat the
        // transaction number and its row would be refused.
        for (bool ingles : {false, true}) {
            Terminal t;
            conGavetaYTm950(t);
            t.glo.Marca = marca;
            QVERIFY(imprimir(esColibri, esColibri ? colibri(ingles) : viajera(ingles), t));
            const auto& pieces = t.driver.lastJob()->pieces;
            // The line right before the last rule of the layout.
            int regla = -1;
            // Runs to the end without stopping at a match, so regla is left at the last rule and
            // not the first.
            for (int i = 0; i < pieces.size(); ++i)
                if (pieces[i].text.startsWith("====="))
                    regla = i;
            // Greater than 0, not just found, because the piece before it is read next.
            QVERIFY(regla > 0);
            QCOMPARE(pieces[regla - 1].text, linea);
        }
    }

    void serialGoldens_data() {
        QTest::addColumn<bool>("esColibri");
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<QString>("golden");
        QTest::newRow("Viajera English") << false << true << "viajera_en_serial.txt";
        QTest::newRow("Viajera Spanish") << false << false << "viajera_es_serial.txt";
        QTest::newRow("Colibri English, three writes") << true << true << "colibri_en_serial.txt";
        QTest::newRow("Colibri Spanish") << true << false << "colibri_es_serial.txt";
    }
    // Checks the serial text in three stages: the parts as rendered, their passage through the
    // port one at a time, and the joined text in the print file.
    void serialGoldens() {
        QFETCH(bool, esColibri);
        QFETCH(bool, ingles);
        QFETCH(QString, golden);
        const QVector<QByteArray> parts = partsOf(golden);
        QByteArray expected;
        // The parts are joined with nothing between them, as the print file has to hold them.
        for (const QByteArray& p : parts)
            expected += p;

        // The writes the layout makes, one per part.
        {
            Terminal t;
            conGavetaYTm950(t);
            const ResultadoVenta s = esColibri ? colibri(ingles) : viajera(ingles);
            const ReceiptLayout l = esColibri ? reciboColibri(s, *t.ctx) : reciboViajera(s, *t.ctx);
            const RenderedReceipt r = render(l, ReceiptSettings::from(t.config, t.glo).switches);
            // The counts are compared first, since the loop below uses the same index in both
            // lists.
            QCOMPARE(r.serialTexts.size(), parts.size());
            QString why;
            for (int i = 0; i < parts.size(); ++i)
                QVERIFY2(sameText(r.serialTexts[i], parts[i], &why), qPrintable(QString("part %1: ").arg(i + 1) + why));
        }
        // On the port, one write per part: each part has wholly left the port, and arrived, before the next
        // is written.
        {
            Terminal t;
            conGavetaYTm950(t);
            PseudoTerminal pty;
            QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
            t.config.RS232 = 1;
            t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
            QVector<QByteArray> llegadas;
            QList<int> salidas;
            // With no receiver object the lambda is called directly as the signal is emitted, so
            // it reads the part before the spool can go on. It captures local lists by reference,
            // which is why it is disconnected below.
            const auto leerParte = QObject::connect(&SerialSpool::process(), &SerialSpool::textWritten, [&](int i) {
                salidas << i;
                // The number of arrivals so far is the index of the part now due. For a surplus
                // write value() gives an empty part instead of an invalid access, and the count
                // check below then fails.
                llegadas << pty.read(int(parts.value(llegadas.size()).size()), 3000);
                // qWait keeps the event loop running, so a spool that did not hold back the next
                // part would have its chance to send it.
                QTest::qWait(20); // a next part written early would be here now
                llegadas.last() += pty.readAvailable();
            });
            QVERIFY(imprimir(esColibri, esColibri ? colibri(ingles) : viajera(ingles), t));
            QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
            // Parts can still be waiting when the print call returns. This runs the event loop
            // until the last one is out, and the counts below mean nothing before that.
            QTRY_VERIFY(SerialSpool::process().idle());
            QObject::disconnect(leerParte);
            QCOMPARE(llegadas.size(), parts.size());
            QCOMPARE(salidas.size(), parts.size());
            QString why;
            for (int i = 0; i < parts.size(); ++i) {
                // The signal numbers the parts from 0, so this fixes their order as well as their
                // count.
                QCOMPARE(salidas[i], i);
                QVERIFY2(sameText(llegadas[i], parts[i], &why), qPrintable(QString("write %1: ").arg(i + 1) + why));
            }
            // Waits a moment for one more byte; after the last part nothing may follow.
            QVERIFY(pty.read(1, 100).isEmpty());
            QVERIFY(t.driver.initialiseCalls.isEmpty());
        }
        // To the print file: every part, in order.
        {
            Terminal t;
            conGavetaYTm950(t);
            QTemporaryDir dir;
            t.config.RS232 = 1;
            // The file takes the place of the port although RS232 is 1, and all the parts go into
            // the one file.
            t.glo.IMPRIMIRARCHIVO = 1;
            t.glo.NOMBREARCIVO = dir.filePath("recibo.txt");
            QVERIFY(imprimir(esColibri, esColibri ? colibri(ingles) : viajera(ingles), t));
            QFile f(dir.filePath("recibo.txt"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QString why;
            QVERIFY2(sameText(f.readAll(), expected, &why), qPrintable(why));
        }
    }

    // Every switch off: no drawer kick, no TM-950 byte anywhere; the Colibri still cuts, the Viajera does not.
    void switchesOff_data() {
        QTest::addColumn<bool>("esColibri");
        QTest::addColumn<bool>("corte");
        QTest::newRow("Viajera") << false << false;
        QTest::newRow("Colibri") << true << true;
    }
    // Sets just the cut switch and the line feeds; the drawer and TM-950 settings stay as a new
    // Terminal has them, which the checks below rely on being off.
    void switchesOff() {
        QFETCH(bool, esColibri);
        QFETCH(bool, corte);
        for (bool ingles : {false, true}) {
            Terminal t;
            t.glo.CORTEPAPELTM = 0;
            t.glo.LFTM = 0;
            const ResultadoVenta s = esColibri ? colibri(ingles) : viajera(ingles);
            const ReceiptLayout l = esColibri ? reciboColibri(s, *t.ctx) : reciboViajera(s, *t.ctx);
            const RenderedReceipt r = render(l, ReceiptSettings::from(t.config, t.glo).switches);
            QByteArray serial;
            // Joined first, so that the checks cover all the writes and the start and end are
            // those of the whole receipt.
            for (const QByteArray& p : r.serialTexts)
                serial += p;
            QVERIFY(!serial.contains("\x1B\x7A"));
            // ESC p is the ESC/POS pulse that opens the cash drawer.
            QVERIFY(!serial.contains("\x1B\x70"));
            // Compares the ending with the corte column in both directions: the Colibri must end
            // in a cut and an init, the Viajera must not.
            QCOMPARE(serial.endsWith(escpos::bytes(Term::Cut) + escpos::bytes(Term::Init)), corte);
            // Without the drawer the title follows the first init at once, double height in the serial text.
            QVERIFY(serial.startsWith(escpos::bytes(Term::Init) + escpos::bytes(Term::Double) +
                                      escpos::bytes(Term::Centre) + "ICE "));
        }
    }

    // The value line in both languages: dollars below 50, colones from 50 up; the Colibri always in colones.
    void valueLine_data() {
        QTest::addColumn<bool>("esColibri");
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<QByteArray>("linea");
        // The value is in hundredths, so 500 is 5, below the limit of 50 and therefore in dollars;
        // 100000 is 1000 and prints as colones.
        QTest::newRow("Viajera $5, English") << false << true << qint64(500) << QByteArray("VALUE: 5 Dollars\n");
        QTest::newRow("Viajera $5, Spanish") << false << false << qint64(500) << QByteArray("VALOR: 5 Dolares\n");
        QTest::newRow("Viajera 1000, English")
            << false << true << qint64(100000) << QByteArray("VALUE: 1000 Colones\n");
        QTest::newRow("Viajera 1000, Spanish")
            << false << false << qint64(100000) << QByteArray("VALOR: 1000 Colones\n");
        // 20 is below 50 as well, which would be dollars on a Viajera, so this row shows that the
        // limit does not apply to the Colibri.
        QTest::newRow("Colibri 20, Spanish") << true << false << qint64(2000) << QByteArray("VALOR: 20 Colones\n");
    }
    void valueLine() {
        QFETCH(bool, esColibri);
        QFETCH(bool, ingles);
        QFETCH(qint64, valor);
        QFETCH(QByteArray, linea);
        Terminal t;
        ResultadoVenta s = esColibri ? colibri(ingles) : viajera(ingles, valor);
        // Needed for the Colibri, whose builder takes no value; for the Viajera it sets the same
        // value again.
        s.valor = valor;
        QVERIFY(imprimir(esColibri, s, t));
        QVERIFY(t.driver.printed().contains(linea));
    }

    void rows_data() {
        QTest::addColumn<bool>("esColibri");
        QTest::addColumn<qint64>("valor");
        QTest::addColumn<QString>("cia");
        QTest::addColumn<qint64>("valorTarjeta");
        QTest::addColumn<qint64>("tasa");
        QTest::addColumn<qint64>("dolares");
        // 5 x 540.1234 = 2700.617: 2701 colones.
        QTest::newRow("Viajera $5") << false << qint64(500) << "VIA" << qint64(270100) << qint64(5401234)
                                    << qint64(500);
        // The sale does carry the rate 5401234, yet the row must hold 0 for both the rate and the
        // dollars.
        QTest::newRow("Colibri 1000") << true << qint64(100000) << "COL" << qint64(100000) << qint64(0) << qint64(0);
    }
    void rows() {
        QFETCH(bool, esColibri);
        QFETCH(qint64, valor);
        Terminal t;
        // The value column reaches just the Viajera; the Colibri builder has the same 100000 fixed
        // in it.
        ResultadoVenta s = esColibri ? colibri(false) : viajera(false, valor);
        QVERIFY(imprimir(esColibri, s, t));
        const auto rows = t.rows();
        QCOMPARE(rows.size(), 1);
        const storage::Ventas& r = rows[0];
        QTEST(r.CodigoCompania, "cia");
        QTEST(r.ValorTarjeta, "valorTarjeta");
        QTEST(r.Tasa, "tasa");
        QTEST(r.ValorDolar, "dolares");
        QCOMPARE(r.NumeroSerieTarjeta, s.num_serie);
        QCOMPARE(r.FechaVencimiento, pinExpiryDay());
        QCOMPARE(r.DiasDuracion, qint64(180));
        QCOMPARE(r.CodigoVendedor, QString("mrojas"));
        // The PIN is kept scrambled; applying the scrambler again gives back the one that was
        // sold.
        QCOMPARE(t.scrambler.apply(r.PinSecreto), s.pin);
    }

    void vouchers_data() {
        QTest::addColumn<bool>("esColibri");
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<QString>("report");
        // The Viajera has a separate report for English, with _E at the end, for each printer
        // layout. The Colibri rows are in English too but expect the names without it.
        QTest::newRow("Viajera 1 Spanish") << false << qint64(1) << false << "PrintViaWindowsLS";
        QTest::newRow("Viajera 1 English") << false << qint64(1) << true << "PrintViaWindowsLS_E";
        QTest::newRow("Viajera 2 Spanish") << false << qint64(2) << false << "PrintViaWindows";
        QTest::newRow("Viajera 3 English") << false << qint64(3) << true << "PrintViaWindows_E";
        QTest::newRow("Colibri 1 English") << true << qint64(1) << true << "PrintColWindowsLS";
        QTest::newRow("Colibri 2 English") << true << qint64(2) << true << "PrintColWindows";
    }
    // The language is set in the sale and the printer kind in the Terminal; the two together
    // choose the report, and the driver is not touched.
    void vouchers() {
        QFETCH(bool, esColibri);
        QFETCH(qint64, kind);
        QFETCH(bool, ingles);
        Terminal t;
        t.config.TipoImpresora = kind;
        QVERIFY(imprimir(esColibri, esColibri ? colibri(ingles) : viajera(ingles), t));
        QCOMPARE(t.vouchers.reports.size(), 1);
        QTEST(t.vouchers.reports.value(0), "report");
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    }

    // Sells the same transaction twice. The second row is refused, but the customer has paid for a
    // PIN, so it must still reach the clerk both in the message and on paper.
    void aRowThatCannotBeAddedStillPrintsThePin() {
        Terminal t;
        QVERIFY(ImprimirReciboViajera(viajera(false), *t.ctx));
        // Leaves only the second receipt to be counted below.
        t.driver.jobs.clear();
        QVERIFY(!ImprimirReciboViajera(viajera(false), *t.ctx));
        QCOMPARE(t.rows().size(), 1);
        QCOMPARE(t.messages.shown.size(), 1);
        QVERIFY(t.messages.shown[0].text.startsWith("Error Agregando en archivo local de ventas"));
        QVERIFY(t.messages.shown[0].text.contains("5555-6666-7777"));
        QCOMPARE(t.driver.jobs.size(), 1);
        QVERIFY(t.driver.printed().contains(" 5555-6666-7777\n"));
    }

    // A company code that has no receipt here: the sale is still recorded, and the call succeeds
    // although nothing is printed.
    void aSaleWithoutReceiptIsRecordedAndItsPinShown() {
        Terminal t;
        ResultadoVenta s = viajera(false, 100000);
        s.CiaPedida = QStringLiteral("XYZ");
        s.cia = QStringLiteral("xyz");
        QVERIFY(recordPinSaleWithoutReceipt(s, *t.ctx));
        const auto rows = t.rows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("XYZ"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(100000));
        // The sale keeps the rate set by viajera, but the row has none, and the value above is
        // stored as it came.
        QCOMPARE(rows[0].Tasa, qint64(0));
        QVERIFY(t.driver.jobs.isEmpty());
        // With no paper this message is the one place where the clerk sees the PIN, so its whole
        // text is fixed, along with there being no other message.
        QCOMPARE(t.messages.texts(), QStringList{"Venta registrada sin recibo: entregue el PIN al cliente.|PIN: "
                                                 "5555-6666-7777|Transaccion: 900777"});
    }
};

// Runs without a GUI but still creates a core application, whose event loop qWait and QTRY_VERIFY
// need. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestRecibosTarjetas)
#include "tst_recibos_tarjetas.moc"
