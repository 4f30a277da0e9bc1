// The ICE prepaid mobile PIN receipt in Spanish and English against hand-written goldens, through the printer
// driver and on the serial port (a pseudo-terminal); the sale's row; the voucher of each printer kind.
#include "ReceiptTestSupport.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/VentasRows.h"
#include "receipts/recibos/ReciboICEMovil.h"

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
// Reads a golden as text. A missing file ends the whole program, because this helper returns a
// value and so cannot leave through a QVERIFY, and an empty text would only give a puzzling
// difference later.
QString telemasGolden(const QString& name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/telemas/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

// Turns a driver golden into the pieces the recording driver keeps. Each line is one digit, a
// separator and the text: a line "1 Hola" gives the text "Hola" with the number 1. Empty lines are
// skipped, the one after the last line feed included, so a line feed inside a piece has to be
// written in the readable notation.
QVector<RecordingPrinterDriver::Piece> piecesOf(const QString& name) {
    QVector<RecordingPrinterDriver::Piece> out;
    for (const QString& line : telemasGolden(name).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            out.push_back({readable(line.mid(2)), line.left(1).toInt()});
    return out;
}

// One PIN sale in either language. The amount is in hundredths, 2500.00. The days differ on
// purpose with the language: 5 makes the Spanish text show its leading zero, while English gets
// 30.
ResultadoVenta venta(bool ingles) {
    ResultadoVenta s;
    s.CiaPedida = QStringLiteral("MOV");
    s.correlativo = QStringLiteral("900555");
    s.pin = QStringLiteral("1234-5678-9012");
    s.num_serie = QStringLiteral("SN0011223344");
    s.valor = 250000;
    s.dias_exp = ingles ? 30 : 5;
    s.fecha = day(2024, 3, 5);
    s.hora = time(9, 30);
    s.ImprimirEnIngles = ingles ? 1 : 0;
    return s;
}
} // namespace

class TestReciboICEMovil : public QObject {
    Q_OBJECT
  private slots:
    void goldens_data() {
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<QString>("golden");
        QTest::newRow("Spanish driver") << false << false << "icemovil_es_driver.txt";
        QTest::newRow("Spanish serial") << false << true << "icemovil_es_serial.txt";
        QTest::newRow("English driver") << true << false << "icemovil_en_driver.txt";
        QTest::newRow("English serial") << true << true << "icemovil_en_serial.txt";
    }
    // Each language also stands for one footer set-up: English has the switches off and only the
    // second line, Spanish has the switches on. A difference in the footer therefore shows in one
    // language's goldens only.
    void goldens() {
        QFETCH(bool, ingles);
        QFETCH(bool, serial);
        QFETCH(QString, golden);
        Terminal t;
        if (ingles) {
            withoutSwitches(t); // and only the second footer line
            t.glo.MSG2 = QStringLiteral("Gracias por su compra");
        } else {
            withFooterSwitches(t, QStringLiteral("Marque *888# para consultar"), 2); // two line feeds
        }
        PseudoTerminal pty;
        QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
        t.config.RS232 = serial ? 1 : 0;
        // Set in the driver runs too, where it must have no effect while RS232 is 0.
        t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
        QVERIFY(ImprimirReciboICEMovil(venta(ingles), *t.ctx));
        QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
        QVERIFY(t.question.asked.isEmpty()); // a PIN prints without asking
        QString why;
        if (serial) {
            // The golden holds commands in readable form; readable() turns them into the raw
            // bytes, and their number tells readPrinted how much to wait for.
            const QByteArray expected = readable(telemasGolden(golden));
            QVERIFY2(sameText(fakes::readPrinted(pty, expected.size()), expected, &why), qPrintable(why));
            // Nothing may follow the receipt, such as a second copy.
            QVERIFY(pty.readAvailable().isEmpty());
            QVERIFY(t.driver.initialiseCalls.isEmpty());
        } else {
            QCOMPARE(t.driver.jobs.size(), 1);
            QCOMPARE(t.driver.lastJob()->printerName, QString("TM220"));
            QVERIFY(t.driver.lastJob()->finalised);
            // Compares the pieces one by one with their numbers, not just the joined text, so a
            // right text printed under a wrong number still fails.
            QVERIFY2(samePieces(t.driver.lastJob()->pieces, piecesOf(golden), &why), qPrintable(why));
        }
    }

    // The PIN must not stand in the row as sold, yet it must be possible to get it back from
    // there.
    void rowHoldsTheScrambledPin() {
        Terminal t;
        QVERIFY(ImprimirReciboICEMovil(venta(false), *t.ctx));
        const auto rows = t.rows();
        QCOMPARE(rows.size(), 1);
        const storage::Ventas& r = rows[0];
        QCOMPARE(r.NumeroTransaccion, qint64(900555));
        QCOMPARE(r.CodigoCompania, QString("MOV"));
        QCOMPARE(r.NumeroSerieTarjeta, QString("SN0011223344"));
        QCOMPARE(r.ValorTarjeta, qint64(250000));
        QCOMPARE(r.DiasDuracion, qint64(5));
        // The day comes from pinExpiryDay() and not from the sale's date plus its 5 days.
        QCOMPARE(r.FechaVencimiento, pinExpiryDay());
        QCOMPARE(r.CodigoVendedor, QString("mrojas"));
        QVERIFY(r.PinSecreto != QString("1234-5678-9012"));
        // Applying the scrambler to the stored text gives the PIN back, so the same call serves in
        // both directions.
        QCOMPARE(t.scrambler.apply(r.PinSecreto), QString("1234-5678-9012"));
    }

    // Spanish fills the days to two digits, so 5 prints as 05; English prints 5 as it is. The
    // expected lines include their trailing blanks and the line feed, so a change of width fails
    // as well.
    void daysInBothLanguages_data() {
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<qint64>("dias");
        QTest::addColumn<QByteArray>("linea");
        QTest::newRow("Spanish 5") << false << qint64(5)
                                   << QByteArray("este PIN es consumible en 05 dias      \n");
        QTest::newRow("Spanish 30") << false << qint64(30)
                                    << QByteArray("este PIN es consumible en 30 dias      \n");
        QTest::newRow("English 30") << true << qint64(30) << QByteArray("within30 days from activation \n");
        QTest::newRow("English 5") << true << qint64(5) << QByteArray("within5 days from activation \n");
    }
    void daysInBothLanguages() {
        QFETCH(bool, ingles);
        QFETCH(qint64, dias);
        QFETCH(QByteArray, linea);
        Terminal t;
        ResultadoVenta s = venta(ingles);
        s.dias_exp = dias;
        QVERIFY(ImprimirReciboICEMovil(s, *t.ctx));
        QVERIFY(t.driver.printed().contains(linea));
    }

    // Kind 1 has a report of its own while 2 and 3 share one. The English row and the Spanish row
    // get the same name, so the language does not choose the report. The names differ in the case
    // of their first letter and are compared exactly.
    void voucherOfEachPrinterKind_data() {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<QString>("report");
        QTest::newRow("1") << qint64(1) << false << "PrintICEMovilLS";
        QTest::newRow("2, English") << qint64(2) << true << "printICEMovilWindows";
        QTest::newRow("3") << qint64(3) << false << "printICEMovilWindows";
    }
    void voucherOfEachPrinterKind() {
        QFETCH(qint64, kind);
        QFETCH(bool, ingles);
        Terminal t;
        t.config.TipoImpresora = kind;
        QVERIFY(ImprimirReciboICEMovil(venta(ingles), *t.ctx));
        // QTEST compares with the "report" column directly, so that column needs no QFETCH. With
        // no voucher, value(0) is an empty text and the check fails.
        QTEST(t.vouchers.reports.value(0), "report");
        QCOMPARE(t.vouchers.reports.size(), 1);
        QCOMPARE(t.vouchers.rows.value(0).NumeroTransaccion, qint64(900555)); // the row just added
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    }

    void aSecondRowOfOneTransactionStillPrintsThePin() {
        Terminal t;
        QVERIFY(ImprimirReciboICEMovil(venta(false), *t.ctx));
        // Drops the first sale's job, so that the count further down is the second call's alone.
        t.driver.jobs.clear();
        // The same transaction number again: the row is refused and the result is false, although
        // the receipt is still printed. A caller must not read false as "nothing came out".
        QVERIFY(!ImprimirReciboICEMovil(venta(false), *t.ctx));
        QCOMPARE(t.rows().size(), 1);
        QCOMPARE(t.messages.shown.size(), 1);
        QVERIFY(t.messages.shown[0].text.startsWith("Error Agregando en archivo local de ventas"));
        QVERIFY(t.messages.shown[0].text.contains("900555"));
        // The message carries the PIN as sold, not scrambled, because no new row was stored for
        // this call.
        QVERIFY(t.messages.shown[0].text.contains("1234-5678-9012"));
        QCOMPARE(t.driver.jobs.size(), 1); // the clerk still gets the PIN on paper
        QVERIFY(t.driver.printed().contains(" 1234-5678-9012\n"));
    }
};

QTEST_GUILESS_MAIN(TestReciboICEMovil)
#include "tst_recibos_icemovil.moc"
