// The daily sales report without windows: the day-detail address, the period checks, the sales read each
// from its own `linea`, count and total, the text report on the printer driver and in the print file (hand-
// written goldens), and the download against the HTTP double.
#include "receipts/ReceiptTestSupport.h"

#include "fakes/HttpDouble.h"
#include "receipts/reporte/VentasDiarias.h"

#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::reporte;
using fakes::HttpDouble;
using fakes::HttpResponse;
namespace rt = vexa::receipts::testing;

namespace {
// Day and month differ on purpose of the checks below: a swapped order would give 03/05/2024 where
// the addresses expect 05/03/2024.
const QDate Dia(2024, 3, 5);

// Builds one sale by plain joining, with no XML escaping, so the arguments must not hold
// characters such as & or <. A null `tipo` leaves the whole typepin element out, which is how a
// sale without a company is made.
QByteArray linea(const QByteArray& fecha, const QByteArray& trx, const QByteArray& tipo, const QByteArray& serie,
                 const QByteArray& vendedor, const QByteArray& valor, const QByteArray& rev) {
    QByteArray out = "<linea><fecha>" + fecha + "</fecha><pinvouchernumber>" + trx + "</pinvouchernumber>";
    // The test is for null and not for empty: QByteArray() drops the element, while QByteArray("")
    // would still write an empty one.
    if (!tipo.isNull())
        out += "<typepin>" + tipo + "</typepin>";
    return out + "<serialnumber>" + serie + "</serialnumber><salesperson>" + vendedor +
           "</salesperson><facevalue>" + valor + "</facevalue><reversed>" + rev + "</reversed></linea>\r\n";
}

// Wraps the sales in the declaration and root element of a reply. With no sales it still gives a
// well-formed page, which must read as zero sales and not as a failure.
QByteArray pagina(const QByteArray& lineas) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<respuesta>\r\n" + lineas + "</respuesta>\r\n";
}

// A PIN of Movistar, a top-up of "zun" by another clerk, and a Full Movil top-up that was reversed.
QByteArray tresVentas() {
    // The clerk is written "ana" and "ANA" so that the filter has to ignore case. The amounts that
    // count are 1000 and 2500.50, 3500.50 in all; the reversed 12000 must stay out of that sum.
    return pagina(linea("05/03/2024 08:15:00", "81234567", "MOV", "12345678901234", "ana", "1000", "0") +
                  linea("05/03/2024 09:30:10", "81299999", "zun", "88881234-77001", "pedro", "2500.50", "0") +
                  linea("05/03/2024 10:05:00", "7123", "FMOVIL", "50688887777-451", "ANA", "12000", "1"));
}

// Reads a page straight through the parser and `leer`, with no HTTP in between. A page that does
// not load ends the program through qFatal, because QVERIFY returns without a value and so cannot
// be used in a function that returns one.
QVector<RegistroImp> leerPagina(const QByteArray& page, bool soloUsuario = false, const QString& login = {}) {
    xml::ReplyDocument doc;
    if (!doc.load(page))
        qFatal("fixture page does not load");
    return leer(doc, soloUsuario, login);
}

// Fills the fields without checking them, so that periodChecks can also build periods that must be
// refused, such as one ending at hour 24.
Periodo periodo(const QDate& d1, int h1, const QDate& d2, int h2) {
    Periodo p;
    p.fechaReporte = d1;
    p.horaInicial = h1;
    p.fechaFinal = d2;
    p.horaFinal = h2;
    return p;
}
} // namespace

// Tests of the report from the outside in: address and period first, then reading, filtering and
// totals on fixture pages, then the layout on both print channels, and last the download, which
// joins address, reading and total check over a local HTTP server.
class TestVentasDiarias : public QObject {
    Q_OBJECT
    fakes::TestTerminal dir_;
    // One server for the whole class. A test that downloads clears the recorded requests and sets
    // its own route first, since what an earlier test left behind would otherwise be seen through
    // requests().
    HttpDouble http_;

    // The same three sales in each case: all three rows without the filter, and two with it, the
    // clerk's sale of 1000 and the reversed one of 12000.
    DatosReporte datos(bool soloResumen, bool filtrar) {
        DatosReporte d;
        d.nombreDetallista = QStringLiteral("PULPERIA LA ESQUINA");
        d.periodo = periodo(Dia, 0, Dia, 23);
        d.filtrarPorUsuario = filtrar;
        d.codigoVendedor = QStringLiteral("Ana");
        d.soloResumen = soloResumen;
        // The seller must be set before this line, because the filter reads it from `d`.
        d.filas = leerPagina(tresVentas(), filtrar, d.codigoVendedor);
        return d;
    }

  private slots:
    // The port is needed to build the download addresses, so the server starts before the tests.
    // When this check fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(http_.listen() != 0); }

    void address_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QString>("detallista");
        QTest::addColumn<int>("h1");
        QTest::addColumn<QDate>("d2");
        QTest::addColumn<int>("h2");
        QTest::addColumn<QString>("url");
        // Hours 0 to 23 of a single day give the short form with fecha1 alone. The blanks after
        // host and retailer are dropped, and port 80 is not written.
        QTest::newRow("one whole day") << "detalle.example  " << qint64(80) << "1234567  " << 0 << Dia << 23
                                       << "http://detalle.example/detallemd.php?id=1234567&fecha1=05/03/2024";
        // Part of a day needs both ends, so hora, fecha2 and hora2 are added.
        QTest::newRow("8 to 17") << "detalle.example" << qint64(80) << "1234567" << 8 << Dia << 17
                                 << "http://detalle.example/detallemd.php?id=1234567&fecha1=05/03/2024&hora=8"
                                    "&fecha2=05/03/2024&hora2=17";
        // The hours are again 0 to 23, but the end date differs, so the long form is used and
        // hora=0 is written out. A port other than 80 stays in the address.
        QTest::newRow("two days, own port") << "127.0.0.1" << qint64(8081) << "1234567" << 0 << QDate(2024, 3, 6)
                                            << 23
                                            << "http://127.0.0.1:8081/detallemd.php?id=1234567&fecha1=05/03/2024"
                                               "&hora=0&fecha2=06/03/2024&hora2=23";
        // The space, & and = of the retailer are sent as %20, %26 and %3D. Left as they are,
        // "&x=4" would become a parameter of its own.
        QTest::newRow("retailer encoded") << "detalle.example" << qint64(80) << "12 3&x=4" << 0 << Dia << 23
                                          << "http://detalle.example/detallemd.php?id=12%203%26x%3D4&fecha1=05/03/2024";
    }
    void address() {
        QFETCH(QString, host);
        QFETCH(qint64, port);
        QFETCH(QString, detallista);
        QFETCH(int, h1);
        QFETCH(QDate, d2);
        QFETCH(int, h2);
        QFETCH(QString, url);
        const QUrl sent = direccion(host, port, detallista, periodo(Dia, h1, d2, h2));
        // Compared fully encoded, since the default text form of a QUrl may show an escape such as
        // %20 as a plain space and hide the difference.
        QCOMPARE(sent.toString(QUrl::FullyEncoded), url);
    }

    // An empty text in the error column means that the period is accepted. Each period starts on
    // Dia; the rows vary the start hour and the end.
    void periodChecks_data() {
        QTest::addColumn<int>("h1");
        QTest::addColumn<QDate>("d2");
        QTest::addColumn<int>("h2");
        QTest::addColumn<QString>("error");
        QTest::newRow("whole day") << 0 << Dia << 23 << "";
        // An end equal to the start is allowed; only an earlier one is refused.
        QTest::newRow("same hour") << 9 << Dia << 9 << "";
        QTest::newRow("hour 24") << 0 << Dia << 24 << "Las horas del reporte deben estar entre 0 y 23.";
        QTest::newRow("hour -1") << -1 << Dia << 23 << "Las horas del reporte deben estar entre 0 y 23.";
        QTest::newRow("end day before") << 0 << Dia.addDays(-1) << 23
                                        << "La fecha y hora final no puede ser anterior a la inicial.";
        QTest::newRow("end hour before") << 10 << Dia << 9
                                         << "La fecha y hora final no puede ser anterior a la inicial.";
        // Date and hour are compared together: hour 2 is less than 22, but it falls on the next
        // day, so the period is in order.
        QTest::newRow("next day earlier hour") << 22 << Dia.addDays(1) << 2 << "";
    }
    void periodChecks() {
        QFETCH(int, h1);
        QFETCH(QDate, d2);
        QFETCH(int, h2);
        QFETCH(QString, error);
        QCOMPARE(periodo(Dia, h1, d2, h2).error(), error);
    }

    void salesReadFromTheirOwnLinea() {
        // The first sale has no typepin and the second has MOV. A reader that gathered each field
        // over the whole page and paired the values by position would give that MOV to the first
        // sale.
        const QVector<RegistroImp> filas = leerPagina(
            pagina(linea("05/03/2024 08:15:00", "81234567", QByteArray(), "111", "ana", "1000", "0") +
                   linea("05/03/2024 09:00:00", "81234568", "MOV", "222", "pedro", "2000.75", "1")));
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[0].CodigoCompania, QString()); // its own typepin is missing: only that field is blank
        QCOMPARE(filas[0].NumeroSerieTarjeta, QString("111"));
        QCOMPARE(filas[0].Reversada, QString("N"));
        QCOMPARE(filas[1].CodigoCompania, QString("MOV"));
        QCOMPARE(filas[1].NumeroTransaccion, QString("81234568"));
        // Amounts are held in whole cents: 2000.75 becomes 200075.
        QCOMPARE(filas[1].ValorTarjeta, qint64(200075));
        // The page's reversed flag is turned into a letter, 0 into N and 1 into S; the totals and
        // the printed lines work from that letter.
        QCOMPARE(filas[1].Reversada, QString("S"));
        QCOMPARE(filas[1].Fecha, QString("05/03/2024 09:00:00"));
    }

    void userFilterIgnoresCaseAndTrailingBlanks() {
        const QVector<RegistroImp> filas = leerPagina(tresVentas(), true, QStringLiteral("Ana  "));
        // Both spellings match, and the reversed sale stays in, since the filter looks at the
        // seller and not at the state of the sale.
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[0].CodigoVendedor, QString("ana"));
        QCOMPARE(filas[1].CodigoVendedor, QString("ANA"));
        // With the flag off the login has no effect, and all three sales come back.
        QCOMPARE(leerPagina(tresVentas(), false, QStringLiteral("Ana")).size(), 3);
    }

    void reversedSalesAreListedButNotCounted() {
        const QVector<RegistroImp> filas = leerPagina(tresVentas());
        const Totales t = totalizar(filas);
        QCOMPARE(t.cantidad, qint64(2));
        // 100000 + 250050 = 350050 cents; the reversed 1200000 is left out of both the count and
        // the sum.
        QCOMPARE(t.total, qint64(350050));
        QCOMPARE(totalizar({}).cantidad, qint64(0));
    }

    // Amounts are given in cents and printed in whole units, rounded: 50 cents print as 1 and 49
    // as 0. The amount is right-aligned in five places after one blank.
    void detailLines_data() {
        QTest::addColumn<QString>("cia");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("line");
        // The code zun is printed as CLARO, and 100000 cents as 1,000, which just fills the five
        // places.
        QTest::newRow("zun") << "zun" << qint64(100000) << "N-81234 ana     12345        CLARO 1,000";
        QTest::newRow("MOV") << "MOV" << qint64(50) << "N-81234 ana     12345        MOV     1";
        // A longer company code is cut to three letters, FMOVIL to FMO.
        QTest::newRow("FMOVIL") << "FMOVIL" << qint64(49) << "N-81234 ana     12345        FMO     0";
        // 100,000 takes seven places. The line grows by two instead of losing digits.
        QTest::newRow("wider than n5") << "MOV" << qint64(10000000) << "N-81234 ana     12345        MOV 100,000";
    }
    void detailLines() {
        QFETCH(QString, cia);
        QFETCH(qint64, cents);
        QFETCH(QString, line);
        RegistroImp r;
        // Only the first five digits, 81234, reach the line, after the N of `Reversada` and a
        // dash.
        r.NumeroTransaccion = "81234567";
        r.CodigoVendedor = "ana";
        r.NumeroSerieTarjeta = "12345";
        r.CodigoCompania = cia;
        r.ValorTarjeta = cents;
        r.Reversada = "N";
        QCOMPARE(lineaDetalle(r), line);
    }

    // The text report through the printer driver and in the print file (the serial port is never opened:
    // no device is configured, so opening it would fail with a message).
    void textReport_data() {
        // Each row gives the options and two golden files, one for the pieces sent to the driver
        // and one for the text in the print file, so both channels are checked from the same data.
        QTest::addColumn<bool>("soloResumen");
        QTest::addColumn<bool>("filtrar");
        QTest::addColumn<qint64>("useftp");
        QTest::addColumn<qint64>("corte");
        QTest::addColumn<QString>("driverGolden");
        QTest::addColumn<QString>("serialGolden");
        QTest::newRow("full, end ESC d 7, cut") << false << false << qint64(0) << qint64(1)
                                               << "ventasdiarias/completo_driver.txt"
                                               << "ventasdiarias/completo_serial.txt";
        QTest::newRow("summary of the clerk, ESC d 10, no cut")
            << true << true << qint64(1) << qint64(0) << "ventasdiarias/resumen_usuario_driver.txt"
            << "ventasdiarias/resumen_usuario_serial.txt";
    }
    void textReport() {
        QFETCH(bool, soloResumen);
        QFETCH(bool, filtrar);
        QFETCH(qint64, useftp);
        QFETCH(qint64, corte);
        QFETCH(QString, driverGolden);
        QFETCH(QString, serialGolden);
        const DatosReporte d = datos(soloResumen, filtrar);
        storage::Configuracion con;
        con.USEFTP = useftp;
        // The blanks at the end must be gone by the time the name reaches the driver, which is
        // checked below as "TM-T20".
        con.NOMBREIMPRESORA = QStringLiteral("TM-T20  ");
        ProcessState glo;
        glo.CORTEPAPELTM = corte;
        glo.NOMBREARCIVO = QStringLiteral(".\\reporte.prn");
        DeploymentSettings deployment;
        clerk::RecordingMessages mensajes;
        RecordingPrinterDriver driver;
        receipts::ReceiptPrinter printer(driver, deployment, mensajes);
        // Makes the function that the printer calls with the channel to lay out for. `s` is copied
        // into it, because the variable is assigned again before the second print; `d` is held by
        // reference and must outlive both prints.
        auto layout = [&](const receipts::ReceiptSettings& s) {
            return [&d, s](bool throughDriver) { return layoutTexto(d, throughDriver, s.switches.tm950); };
        };

        // First print: RS232 at 0 sends the report through the printer driver.
        con.RS232 = 0;
        receipts::ReceiptSettings s = receipts::ReceiptSettings::from(con, glo);
        QCOMPARE(printer.print(receipts::ChannelRule::Configured, layout(s), s),
                 receipts::ReceiptPrinter::Outcome::Printed);
        QCOMPARE(driver.initialiseCalls, QStringList({"TM-T20"}));
        QString why;
        QVERIFY2(rt::samePieces(driver.lastJob()->pieces, rt::goldenPieces(driverGolden), &why), qPrintable(why));

        // Second print: RS232 at 1 together with IMPRIMIRARCHIVO at 1 sends the text to the print
        // file. The settings are built again from `con` and `glo` so that the change takes effect.
        con.RS232 = 1;
        glo.IMPRIMIRARCHIVO = 1;
        s = receipts::ReceiptSettings::from(con, glo);
        QCOMPARE(printer.print(receipts::ChannelRule::Configured, layout(s), s),
                 receipts::ReceiptPrinter::Outcome::Printed);
        // The name was given as .\reporte.prn, and the file is expected in the test terminal's own
        // directory.
        QFile f(dir_.filePath("reporte.prn"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(rt::sameText(f.readAll(), rt::goldenSerial(serialGolden), &why), qPrintable(why));
        QCOMPARE(mensajes.shown.size(), 0);
        // Still the single job of the first print: writing the file must not go through the driver
        // as well.
        QCOMPARE(driver.jobs.size(), 1);
    }

    // A long period is written whole, far past the receipt text's usual 5,000 bytes.
    void longReportIsNeverCut() {
        DatosReporte d;
        d.periodo = periodo(Dia, 0, Dia, 23);
        // 2,000 sales of 100000 cents, or 1,000 each, give the 2,000,000 looked for in the totals
        // line.
        for (int i = 0; i < 2000; ++i) {
            RegistroImp r;
            r.Fecha = QStringLiteral("05/03/2024 08:15:00");
            r.NumeroTransaccion = QString::number(10000 + i);
            r.CodigoCompania = QStringLiteral("MOV");
            r.ValorTarjeta = 100000;
            r.Reversada = QStringLiteral("N");
            d.filas << r;
        }
        // Without the cut, the line feed is the last command of the text, so the check of the
        // ending can look for it.
        receipts::ReceiptSwitches sinCorte;
        sinCorte.cut = false;
        const receipts::RenderedReceipt out = receipts::render(layoutTexto(d, false, false), sinCorte);
        // The long report must stay in one text and not be split into several.
        QCOMPARE(out.serialTexts.size(), 1);
        const QByteArray& text = out.serialTexts.first();
        // More than 100,000 bytes for 2,000 sales means over 50 bytes a sale on average, twenty
        // times the usual size named above.
        QVERIFY(text.size() > 100000);
        QVERIFY(text.contains("   Cuenta: 2,000 Total:      2,000,000\n"));
        // The closing bytes are ESC d 7, the ESC/POS command to print and feed seven lines.
        // Finding them after the last sentence shows that the end of the report was not lost.
        QVERIFY(text.endsWith("que NO estan reversadas.\n\x1B\x64\x07"));
    }

    // The total is DECIMAL(11,2): ten thousand sales of 99,999.99 fill it to 999,999,900.00; one colon more is a
    // total the report cannot hold, never a wrong or empty one. Reversed sales are not summed.
    void totalAgainstItsField_data() {
        QTest::addColumn<qint64>("ultima"); // the value of one sale more, in cents
        QTest::addColumn<QString>("reversada");
        QTest::addColumn<qint64>("total"); // -1: past the field
        // 10,000 x 9,999,999 = 99,999,990,000 cents, and 9,999 more make 99,999,999,999, the
        // largest value of eleven digits.
        QTest::newRow("the largest total") << qint64(9999) << "N" << qint64(99999999999);
        QTest::newRow("one cent past") << qint64(10000) << "N" << qint64(-1);
        // The limit holds below zero too: added to the 99,999,990,000 already summed, this value
        // leaves -100,000,000,000, one cent under the lowest total.
        QTest::newRow("one cent below the lowest total") << qint64(-99999999999 - 99999990000 - 1) << "N" << qint64(-1);
        QTest::newRow("a reversed sale is not summed") << qint64(100000) << "S" << qint64(99999990000);
        // Added to a sum that is already positive, the largest 64-bit value would overflow, which
        // is undefined for signed integers. The range has to be checked without first making that
        // sum.
        QTest::newRow("past 64 bits") << std::numeric_limits<qint64>::max() << "N" << qint64(-1);
    }
    void totalAgainstItsField() {
        QFETCH(qint64, ultima);
        QFETCH(QString, reversada);
        QFETCH(qint64, total);
        RegistroImp r;
        r.Reversada = QStringLiteral("N");
        r.ValorTarjeta = 9999999;
        // The varying sale is appended last, so it always meets a running sum of 99,999,990,000
        // cents.
        QVector<RegistroImp> filas(10000, r);
        r.ValorTarjeta = ultima;
        r.Reversada = reversada;
        filas << r;
        const Totales t = totalizar(filas);
        QCOMPARE(t.fueraDeRango, total < 0);
        // A total out of range is reported by the flag, and its amount is then 0, not a partial
        // sum.
        QCOMPARE(t.total, qMax<qint64>(total, 0));
    }

    // A page whose sales sum past the report's total is told to the clerk and reads no sales.
    void totalPastItsFieldIsTold() {
        QByteArray lineas;
        // The <= makes 10,001 sales, 100,009,989,999 cents in all; 10,000 would still fit. Each
        // value is within the limit of a single sale, so it is the sum that makes the page fail.
        for (int i = 0; i <= 10000; ++i)
            lineas += "<linea><facevalue>99999.99</facevalue></linea>";
        http_.clearRecords();
        http_.route("/detallemd.php", HttpResponse::ok(pagina(lineas)));
        DescargaVentasDiarias descarga;
        QList<link::LinkMessage> shown;
        // The sink is set before the download starts, so that no message is missed.
        descarga.setMessageSink([&](const link::LinkMessage& m) { shown << m; });
        QSignalSpy leido(&descarga, &DescargaVentasDiarias::leido);
        QSignalSpy fallo(&descarga, &DescargaVentasDiarias::fallo);
        QVERIFY(descarga.descargar(direccion("127.0.0.1", http_.port(), "1234567", periodo(Dia, 0, Dia, 23)), false,
                                   {}));
        // The outcome comes later by signal, and this wait runs the event loop until exactly one
        // of the two has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(leido.size() + fallo.size() == 1, 15000);
        QCOMPARE(fallo.size(), 1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QString("No se pudo sumar las ventas: el total del periodo no cabe en el reporte. "
                                        "Pida un periodo mas corto."));
    }

    void download_data() {
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<int>("rows");     // -1: a failure
        // Text around the XML document does not stop its three sales from being read.
        QTest::newRow("three sales, junk around") << HttpResponse::junkAround(tresVentas()) << 3;
        // A page with its root element and no sales is a success with zero rows, unlike the empty
        // body in the next row, which is a failure.
        QTest::newRow("no linea") << HttpResponse::ok(pagina({})) << 0;
        QTest::newRow("empty page") << HttpResponse::empty() << -1;
        QTest::newRow("junk") << HttpResponse::ok("<html>Servicio no disponible</html>") << -1;
        // The page is well-formed and has a linea, yet it must fail because it carries a document
        // type declaration.
        QTest::newRow("doctype") << HttpResponse::ok("<?xml version=\"1.0\"?><!DOCTYPE respuesta [<!ENTITY e \"x\">]>"
                                                     "<respuesta><linea/></respuesta>")
                                 << -1;
        QTest::newRow("at the cap") << HttpResponse::oversize(500000) << -1;
        // The function is called on the spot: it builds a response whose closeEarly field is set,
        // so that it can stand as a value in the row.
        QTest::newRow("closed early") << [] {
            HttpResponse r;
            r.closeEarly = true;
            return r;
        }() << -1;
        QTest::newRow("silent") << HttpResponse::silent() << -1;
        // A sale's value is DECIMAL(7,2): one past it (which the totals would once sum past 64 bits) makes the page
        // malformed.
        QTest::newRow("value largest") << HttpResponse::ok(pagina(
                                              linea("05/03/2024 08:15:00", "81234567", "MOV", "1", "ana", "99999.99", "0") +
                                              linea("05/03/2024 08:15:00", "81234568", "MOV", "2", "ana", "-99999.99", "0")))
                                       << 2;
        // 100000 is 10,000,000 cents, one more than the 9,999,999 allowed. The first sale is good,
        // but the whole page is refused, so that no partial report comes out.
        QTest::newRow("value one past") << HttpResponse::ok(pagina(
                                               linea("05/03/2024 08:15:00", "81234567", "MOV", "1", "ana", "1000", "0") +
                                               linea("05/03/2024 08:15:00", "81234568", "MOV", "2", "ana", "100000", "0")))
                                        << -1;
        // Each value is the largest signed 64-bit number when counted in cents, so adding the two
        // would overflow.
        QTest::newRow("value past 64 bits") << HttpResponse::ok(pagina(
                                                   linea("05/03/2024 08:15:00", "1", "MOV", "1", "ana",
                                                         "92233720368547758.07", "0") +
                                                   linea("05/03/2024 08:15:00", "2", "MOV", "2", "ana",
                                                         "92233720368547758.07", "0")))
                                            << -1;
    }
    void download() {
        QFETCH(HttpResponse, response);
        QFETCH(int, rows);
        http_.clearRecords();
        http_.route("/detallemd.php", response);
        DescargaVentasDiarias descarga;
        // The options are taken as a copy, changed and set again before the download starts. At
        // 1.5 seconds they let the silent server fail well inside the 15 seconds waited below.
        link::WebOptions o = descarga.link().options();
        o.openTimeoutMs = o.inactivityTimeoutMs = 1500; // the silent server
        descarga.link().setOptions(o);
        QList<link::LinkMessage> shown;
        descarga.setMessageSink([&](const link::LinkMessage& m) { shown << m; });
        QSignalSpy leido(&descarga, &DescargaVentasDiarias::leido);
        QSignalSpy fallo(&descarga, &DescargaVentasDiarias::fallo);
        QVERIFY(descarga.descargar(direccion("127.0.0.1", http_.port(), "1234567", periodo(Dia, 0, Dia, 23)), false,
                                   {}));
        QTRY_VERIFY_WITH_TIMEOUT(leido.size() + fallo.size() == 1, 15000);
        // Read only after a signal has come, when the request has surely been made. Dia from 0 to
        // 23 gives the short address with fecha1 alone.
        QCOMPARE(http_.requests().at(0).target, QByteArray("/detallemd.php?id=1234567&fecha1=05/03/2024"));
        if (rows < 0) {
            // A failure must show one message and also carry a reason in the signal; a success
            // shows none.
            QCOMPARE(fallo.size(), 1);
            QCOMPARE(shown.size(), 1); // the clerk is told
            QVERIFY(!fallo.at(0).at(0).toString().isEmpty());
        } else {
            QCOMPARE(leido.size(), 1);
            QCOMPARE(leido.at(0).at(0).value<QVector<RegistroImp>>().size(), rows);
            QCOMPARE(shown.size(), 0);
        }
    }
};


// Runs with a QCoreApplication: the event loop is there for the network, but no test here may
// create a widget or a pixmap. The moc file is included after it because the Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(TestVentasDiarias)
#include "tst_ventas_diarias.moc"
