// The internet PIN receipts (RACSA internet access and Gamex memberships) against hand-written goldens:
// through the printer driver, on the serial port (a pseudo-terminal) and to the print file; the row they
// record (the login scrambled, the password, the hours); the vouchers by printer kind; a row that cannot be
// added.
#include "ReceiptTestSupport.h"

#include "fakes/InternetPinReplies.h"

#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "receipts/VentasRows.h"
#include "receipts/recibos/RecibosMacrotel.h"

#include <QTemporaryDir>

using namespace vexa;
using namespace vexa::receipts;
using namespace vexa::receipts::testing;

namespace {
// Prints two internet PIN receipts and checks what comes out: driver pieces, port bytes, print
// file, voucher reports, messages and the recorded row. A builder makes the sale, ajustes fills
// the settings of a Terminal, and one print call does the rest, so settings have to be in place
// before that call. Table tests pair a _data slot with a body, and the esGamex flag sends both
// receipts through the same checks. Blocks that print make their own Terminal, so jobs, rows and
// messages start empty; the repeated sale at the end shares one on purpose, to make its row
// collide.
QString golden(const QString& name) {
    return goldenText(QStringLiteral("internet"), name);
}

// Driver goldens are compared piece by piece, not as one text, because a piece carries a flag as
// well as its text.
QVector<RecordingPrinterDriver::Piece> piecesOf(const QString& name) {
    return goldenPieces(QStringLiteral("internet"), name);
}

// The drawer kick and the TM-950 switch on, the cut switch off, two line feeds, both footer lines.
void ajustes(Terminal& t) {
    t.config.GATEWAYSWITCH = 1;
    t.config.USEFTP = 1;
    // With the switch at 0 the goldens show each receipt's own ending: RACSA cuts all the same,
    // Gamex stops after the line feeds.
    t.glo.CORTEPAPELTM = 0;
    t.glo.LFTM = 2;
    t.glo.MSG1 = QStringLiteral("Soporte 800-NAVEGAR  ");
    t.glo.MSG2 = QStringLiteral("Gracias por su compra");
    t.deployment.setValue(QStringLiteral("WebGamex"), QStringLiteral("www.gamex.example"));
    t.deployment.setValue(QStringLiteral("WebRedComercial"), QStringLiteral("www.redcomercial.example"));
}

// A RACSA sale with fixed date and time, so that the goldens stay the same on any day.
ResultadoVenta racsa() {
    ResultadoVenta s;
    s.CiaPedida = QStringLiteral("RAC");
    s.cia = QStringLiteral("RAC");
    // Digits only: the row test turns this text into the number kept as NumeroTransaccion.
    s.correlativo = QStringLiteral("700321");
    // The login is held in both fields. The row test unscrambles PinSecreto and compares it with
    // racLogin, so the two have to stay equal.
    s.pin = s.racLogin = QStringLiteral("rz4417pq");
    s.racZip = QStringLiteral("Kx-2093");
    s.racHora = 5;
    s.num_serie = QStringLiteral("RS0044556677");
    // Values are in hundredths: 180000 is 1800.00.
    s.valor = 180000;
    s.dias_exp = 30;
    s.fecha = day(2024, 3, 5);
    s.hora = time(9, 30);
    return s;
}

// The Gamex counterpart, with its own transaction number, login, password and hours. Its value of
// 795 is 7.95, a case with cents that the RACSA sale lacks.
ResultadoVenta gamexVenta() {
    ResultadoVenta s;
    s.CiaPedida = QStringLiteral("GAM");
    s.cia = QStringLiteral("GAM");
    s.correlativo = QStringLiteral("700322");
    s.pin = s.racLogin = QStringLiteral("gx5521kt");
    s.racZip = QStringLiteral("Pz-7781");
    s.racHora = 300;
    s.num_serie = QStringLiteral("GX0011223344");
    s.valor = 795;
    s.dias_exp = 30;
    s.fecha = day(2024, 3, 5);
    s.hora = time(9, 30);
    return s;
}

// The result also covers the row: it is false when the row cannot be added, even though the
// receipt has been printed. A QVERIFY on it therefore checks more than the printing.
bool imprimir(bool esGamex, const ResultadoVenta& s, Terminal& t) {
    return esGamex ? ImprimirReciboGamex(s, *t.ctx) : ImprimirReciboRacsaInternet(s, *t.ctx);
}
ResultadoVenta venta(bool esGamex) {
    return esGamex ? gamexVenta() : racsa();
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestRecibosInternet : public QObject {
    Q_OBJECT
  private slots:
    void goldens_data() {
        QTest::addColumn<bool>("esGamex");
        QTest::addColumn<QString>("nombre");
        // The last column is the stem of the golden files: "racsa" leads to racsa_driver.txt and
        // racsa_serial.txt.
        QTest::newRow("RACSA internet") << false << "racsa";
        QTest::newRow("Gamex") << true << "gamex";
    }
    // Sends the same sale to three outputs in turn. The blocks differ in RS232 and
    // IMPRIMIRARCHIVO, and each has its own Terminal, since the same transaction cannot be added
    // twice to one.
    void goldens() {
        QFETCH(bool, esGamex);
        QFETCH(QString, nombre);
        // Through the printer driver.
        {
            Terminal t;
            ajustes(t);
            QVERIFY(imprimir(esGamex, venta(esGamex), t));
            // Checked before the pieces, so that an error shown to the clerk appears in the test
            // output by its own text.
            QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
            QVERIFY(t.question.asked.isEmpty()); // a PIN prints without asking
            QCOMPARE(t.driver.jobs.size(), 1);
            QVERIFY(t.driver.lastJob()->finalised);
            QString why;
            QVERIFY2(samePieces(t.driver.lastJob()->pieces, piecesOf(nombre + "_driver.txt"), &why), qPrintable(why));
        }
        // One golden serves both the port and the print file, which have to carry the same bytes.
        const QByteArray expected = readable(golden(nombre + "_serial.txt"));
        // On the port, in one write.
        {
            Terminal t;
            ajustes(t);
            PseudoTerminal pty;
            QVERIFY2(pty.isOpen(), qPrintable(pty.errorString()));
            // RS232 at 1 sends the text to the port named by com1 instead of the printer driver;
            // the last check of this block confirms that the driver was not even initialised.
            t.config.RS232 = 1;
            t.deployment.setValue(QStringLiteral("com1"), pty.slavePath());
            QVERIFY(imprimir(esGamex, venta(esGamex), t));
            QVERIFY2(t.messages.shown.isEmpty(), qPrintable(t.messages.texts().join(" / ")));
            QString why;
            // The length of the golden says how many bytes to wait for; the next check then
            // catches anything sent beyond them.
            QVERIFY2(sameText(fakes::readPrinted(pty, expected.size()), expected, &why), qPrintable(why));
            QVERIFY(pty.readAvailable().isEmpty());
            QVERIFY(t.driver.initialiseCalls.isEmpty());
        }
        // To the print file, only the owner may read it.
        {
            Terminal t;
            ajustes(t);
            QTemporaryDir dir;
            t.config.RS232 = 1;
            // This setting wins over the port: RS232 is still 1, but the text goes to the named
            // file and no com1 is set here.
            t.glo.IMPRIMIRARCHIVO = 1;
            t.glo.NOMBREARCIVO = dir.filePath("recibo.txt");
            QVERIFY(imprimir(esGamex, venta(esGamex), t));
            QFile f(dir.filePath("recibo.txt"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The mask keeps just the two read bits of group and others, so the result must be
            // empty; the owner's bits do not matter.
            QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
            QString why;
            QVERIFY2(sameText(f.readAll(), expected, &why), qPrintable(why));
        }
    }

    // The end of each receipt by the cut switch: RACSA always cuts, Gamex only with the switch; nothing after
    // the cut; no TM-950 byte whatever CON:USEFTP says.
    void endings_data() {
        QTest::addColumn<bool>("esGamex");
        QTest::addColumn<qint64>("corte");
        QTest::addColumn<qint64>("useftp");
        QTest::addColumn<QByteArray>("final");
        // The two feeds are the LFTM of 2 from ajustes, so changing that setting changes this
        // expected ending.
        const QByteArray lf2 = escpos::bytes(Term::Centre) + "\n\n";
        const QByteArray cut = escpos::bytes(Term::Cut);
        // USEFTP is set opposite to the cut switch in each row, so both of its values are tried
        // for each receipt.
        QTest::newRow("RACSA, switch off") << false << qint64(0) << qint64(1) << lf2 + cut;
        QTest::newRow("RACSA, switch on") << false << qint64(1) << qint64(0) << lf2 + cut;
        QTest::newRow("Gamex, switch off") << true << qint64(0) << qint64(1) << lf2;
        QTest::newRow("Gamex, switch on") << true << qint64(1) << qint64(0) << lf2 + cut;
    }
    // Renders the layout without printing it, which gives the serial text and the driver pieces of
    // the same receipt side by side.
    void endings() {
        QFETCH(bool, esGamex);
        QFETCH(qint64, corte);
        QFETCH(qint64, useftp);
        QFETCH(QByteArray, final);
        Terminal t;
        ajustes(t);
        // Has to follow ajustes, which fills both footer lines; the overrides of USEFTP and the
        // cut switch below come after it for the same reason.
        t.glo.MSG1.clear();
        t.glo.MSG2.clear();
        t.config.USEFTP = useftp;
        t.glo.CORTEPAPELTM = corte;
        const ResultadoVenta s = venta(esGamex);
        const ReceiptLayout l = esGamex ? reciboVentaGamex(s, *t.ctx) : reciboVentaRacsaInternet(s, *t.ctx);
        const RenderedReceipt r = render(l, ReceiptSettings::from(t.config, t.glo).switches);
        QCOMPARE(r.serialTexts.size(), 1);
        const QByteArray& serial = r.serialTexts[0];
        QVERIFY(!serial.contains("\x1B\x7A"));
        // Blank footer lines: the last rule runs straight into the closing.
        QVERIFY(serial.endsWith(QByteArray(40, '=') + "\n" + final));
        // Through the driver the two blank footer lines are still two flag-1 pieces.
        int vacias = 0;
        for (const DriverPiece& p : r.pieces)
            if (p.flag == 1 && p.text.isEmpty())
                ++vacias;
        QCOMPARE(vacias, 2);
        // The driver gets its ending in separate pieces: where the serial text ends in Centre and
        // two feeds, the last piece is a single line feed.
        QCOMPARE(r.pieces.last().text, final.endsWith(escpos::bytes(Term::Cut)) ? escpos::bytes(Term::Cut)
                                                                                : QByteArray("\n"));
    }

    void daysRightAlignedInThree_data() {
        QTest::addColumn<qint64>("dias");
        QTest::addColumn<QByteArray>("linea");
        // The number is padded with blanks to three places after the usual separating blank: 30
        // gets one more blank, 7 gets two and 120 none.
        QTest::newRow("30") << qint64(30) << QByteArray("VALIDO POR  30 DIAS A PARTIR\n");
        QTest::newRow("120") << qint64(120) << QByteArray("VALIDO POR 120 DIAS A PARTIR\n");
        QTest::newRow("7") << qint64(7) << QByteArray("VALIDO POR   7 DIAS A PARTIR\n");
    }
    void daysRightAlignedInThree() {
        QFETCH(qint64, dias);
        QFETCH(QByteArray, linea);
        Terminal t;
        ResultadoVenta s = racsa();
        s.dias_exp = dias;
        QVERIFY(ImprimirReciboRacsaInternet(s, *t.ctx));
        QVERIFY(t.driver.printed().contains(linea));
    }

    void rows_data() {
        QTest::addColumn<bool>("esGamex");
        QTest::addColumn<QString>("cia");
        QTest::addColumn<qint64>("valorTarjeta");
        QTest::addColumn<qint64>("horas");
        QTest::newRow("RACSA 1800") << false << "RAC" << qint64(180000) << qint64(5);
        QTest::newRow("Gamex 7.95") << true << "GAM" << qint64(795) << qint64(300);
    }
    // QTEST compares with the column of that name in the current row, so cia, valorTarjeta and
    // horas need no QFETCH.
    void rows() {
        QFETCH(bool, esGamex);
        Terminal t;
        ajustes(t);
        const ResultadoVenta s = venta(esGamex);
        QVERIFY(imprimir(esGamex, s, t));
        const auto rows = t.rows();
        QCOMPARE(rows.size(), 1);
        const storage::Ventas& r = rows[0];
        QCOMPARE(r.NumeroTransaccion, qint64(s.correlativo.toLongLong()));
        QTEST(r.CodigoCompania, "cia");
        QTEST(r.ValorTarjeta, "valorTarjeta");
        QTEST(r.RacHoras, "horas");
        // No exchange rate or dollar amount is recorded for either receipt, not even for the Gamex
        // value of 7.95, which stays in ValorTarjeta as 795.
        QCOMPARE(r.Tasa, qint64(0));
        QCOMPARE(r.ValorDolar, qint64(0));
        QCOMPARE(r.RacZip, s.racZip);
        QVERIFY(r.PinSecreto != s.racLogin); // kept scrambled
        // Scrambled once more it gives the login the receipt printed.
        const QString login = t.scrambler.apply(r.PinSecreto);
        QCOMPARE(login, s.racLogin);
        // The blank before and the line feed after make the match cover the whole printed field,
        // not a part of a longer one.
        QVERIFY(t.driver.printed().contains(" " + login.toLatin1() + "\n"));
        QVERIFY(t.driver.printed().contains(" " + r.RacZip.toLatin1() + "\n"));
        QCOMPARE(r.NumeroSerieTarjeta, s.num_serie);
        QCOMPARE(r.FechaVencimiento, pinExpiryDay());
        QCOMPARE(r.FechaTransaccion, s.fecha);
        QCOMPARE(r.HoraTransaccion, s.hora);
        QCOMPARE(r.DiasDuracion, qint64(30));
        // The seller is not part of the sale; it comes from the Terminal.
        QCOMPARE(r.CodigoVendedor, QString("mrojas"));
    }

    void vouchers_data() {
        QTest::addColumn<bool>("esGamex");
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QString>("report");
        // Printer kind 1 selects the report ending in LS, kinds 2 and 3 the plain one.
        QTest::newRow("RACSA 1") << false << qint64(1) << "PrintMacrotelWindowLS";
        QTest::newRow("RACSA 2") << false << qint64(2) << "PrintMacrotelWindow";
        QTest::newRow("RACSA 3") << false << qint64(3) << "PrintMacrotelWindow";
        QTest::newRow("Gamex 1") << true << qint64(1) << "PrintGamexWindowsLS";
        QTest::newRow("Gamex 3") << true << qint64(3) << "PrintGamexWindows";
    }
    // With a printer kind set, the receipt goes out as a voucher report in place of the driver
    // job.
    void vouchers() {
        QFETCH(bool, esGamex);
        QFETCH(qint64, kind);
        Terminal t;
        t.config.TipoImpresora = kind;
        QVERIFY(imprimir(esGamex, venta(esGamex), t));
        QCOMPARE(t.vouchers.reports.size(), 1);
        QTEST(t.vouchers.reports.value(0), "report");
        // The voucher prints the row just added: the password in clear, the login scrambled.
        QCOMPARE(t.vouchers.rows.value(0).RacZip, venta(esGamex).racZip);
        QVERIFY(t.driver.initialiseCalls.isEmpty());
    }

    // The sale result from the reply: the value as a decimal with 2 places, the password as received, a
    // missing element blank or 0 (never the reader's marker).
    void resultFromTheReply_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("racZip");
        QTest::addColumn<QString>("racHora");
        QTest::addColumn<qint64>("centimos");
        QTest::addColumn<qint64>("horas");
        QTest::newRow("RACSA 1800.00") << "1800.00" << "Kx-2093" << "10" << qint64(180000) << qint64(10);
        QTest::newRow("Gamex 7.95") << "7.95" << "Pz-7781" << "300" << qint64(795) << qint64(300);
        // Hours that are not a number become 0 without failing the sale, and the value is still
        // read: 14.95 gives 1495.
        QTest::newRow("no password, hours not a number") << "14.95" << "" << "x" << qint64(1495) << qint64(0);
    }
    // Follows a reply from its text to the sale result, and on to the printed receipt and the row.
    void resultFromTheReply() {
        QFETCH(QString, valor);
        QFETCH(QString, racZip);
        QFETCH(QString, racHora);
        fakes::AuthServerDouble server;
        // The transaction, serial number and days checked below are not set here: they are the
        // defaults of this fake sale.
        fakes::VentaInternet v;
        v.valor = valor;
        v.racZip = racZip;
        v.racHora = racHora;
        xml::ReplyDocument r;
        QVERIFY(r.load(fakes::respuestaInternet(server, v)));
        // The login and the company are passed in by the caller. The company is GAM in each row,
        // also in the one named RACSA, which is why all of them print as Gamex.
        const ResultadoVenta s = resultadoInternet(r, QStringLiteral("rz4417pq"), pines::DatosInternet{"GAM"});
        QCOMPARE(s.CiaPedida, QString("GAM"));
        QCOMPARE(s.racLogin, QString("rz4417pq"));
        QCOMPARE(s.racZip, racZip);
        QTEST(s.valor, "centimos");
        QTEST(s.racHora, "horas");
        QCOMPARE(s.correlativo, QString("700321"));
        QCOMPARE(s.num_serie, QString("RS0044556677"));
        QCOMPARE(s.dias_exp, qint64(30));
        QCOMPARE(s.tasa, qint64(0));
        // Printed: a missing password is a blank line after "NUMERO CLAVE".
        Terminal t;
        QVERIFY(ImprimirReciboGamex(s, *t.ctx));
        // A password is printed after one blank in double size. When it is empty that blank goes
        // too, so just the line feed follows the Double command.
        QVERIFY(t.driver.printed().contains("NUMERO CLAVE                           \n"
                                            + escpos::bytes(Term::Double) +
                                            (racZip.isEmpty() ? QByteArray() : " " + racZip.toLatin1()) + "\n"));
        QCOMPARE(t.rows().value(0).RacZip, racZip);
    }

    // Control bytes in the login, the password or the footer lines never reach the printer.
    void controlBytesAreDropped() {
        Terminal t;
        ajustes(t);
        ResultadoVenta s = racsa();
        // ESC @ is the command that resets an ESC/POS printer. Dropping the ESC byte alone leaves
        // "rz@44", so the printable characters stay.
        s.racLogin = s.pin = QStringLiteral("rz\x1B@44");
        s.racZip = QStringLiteral("Kx\x07-2093");
        t.glo.MSG1 = QStringLiteral("Sop\x1B!te");
        QVERIFY(ImprimirReciboRacsaInternet(s, *t.ctx));
        const QByteArray printed = t.driver.printed();
        QVERIFY(printed.contains(" rz@44\n"));
        QVERIFY(printed.contains(" Kx-2093\n"));
        QVERIFY(!printed.contains('\x07'));
        // The text after the command is part of the search, because the receipt has ESC commands
        // of its own that are allowed.
        QVERIFY(!printed.contains("\x1B@44"));
        QVERIFY(!printed.contains("\x1B!t"));
        QVERIFY(printed.contains("Sop!te"));
    }

    // A server-confirmed sale whose row cannot be added (the same transaction again): the clerk is told, with
    // the transaction and the login, and the receipt still goes out.
    void aRowThatCannotBeAddedStillPrints() {
        // The first sale stores transaction 700322; the second, with the same number, is the one
        // whose row is refused.
        Terminal t;
        QVERIFY(ImprimirReciboGamex(gamexVenta(), *t.ctx));
        // Cleared so that the job counted below can only be from the second sale.
        t.driver.jobs.clear();
        // False reports the missing row, not a failed print: the job and its login are checked
        // below.
        QVERIFY(!ImprimirReciboGamex(gamexVenta(), *t.ctx));
        QCOMPARE(t.rows().size(), 1);
        QCOMPARE(t.messages.shown.size(), 1);
        QVERIFY(t.messages.shown[0].text.startsWith("Error Agregando en archivo local de ventas"));
        QVERIFY(t.messages.shown[0].text.contains("700322"));
        QVERIFY(t.messages.shown[0].text.contains("gx5521kt"));
        QCOMPARE(t.driver.jobs.size(), 1);
        QVERIFY(t.driver.printed().contains(" gx5521kt\n"));
    }
};

QTEST_MAIN(TestRecibosInternet)
#include "tst_recibos_internet.moc"
