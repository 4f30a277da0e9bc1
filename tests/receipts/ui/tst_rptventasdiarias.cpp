// The daily sales report window offscreen, driven through its controls' object names, against the HTTP double
// (the day-detail service), the recording printer driver, the print file and a PDF in place of the page
// printer. The text report is compared with hand-written goldens.
#include "receipts/ReceiptTestSupport.h"

#include "fakes/HttpDouble.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/rptVentasDiarias.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

using namespace vexa;
using fakes::HttpDouble;
using fakes::HttpResponse;
namespace rt = vexa::receipts::testing;

namespace {
// The day handed to the window as "today" (see abrir), so the default period does not depend on
// the clock. In the request and the rows it reads "05/03/2024", day before month.
const QDate Dia(2024, 3, 5);

// One sale as the detail service sends it, ended by CRLF. The values are joined in as they are,
// without XML escaping, so arguments must not hold characters such as "<" or "&".
QByteArray linea(const QByteArray& fecha, const QByteArray& trx, const QByteArray& tipo, const QByteArray& serie,
                 const QByteArray& vendedor, const QByteArray& valor, const QByteArray& rev) {
    return "<linea><fecha>" + fecha + "</fecha><pinvouchernumber>" + trx + "</pinvouchernumber><typepin>" + tipo +
           "</typepin><serialnumber>" + serie + "</serialnumber><salesperson>" + vendedor +
           "</salesperson><facevalue>" + valor + "</facevalue><reversed>" + rev + "</reversed></linea>\r\n";
}

// The default reply of each test. The third sale is marked reversed, so it is listed but not
// totalled: 1000 + 2500.50 = 3,500.50 over 2 transactions. Sellers "ana" and "ANA" differ from the
// login "Ana" in case only, which is what the reports filtered by clerk have to deal with.
QByteArray tresVentas() {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<respuesta>\r\n" +
           linea("05/03/2024 08:15:00", "81234567", "MOV", "12345678901234", "ana", "1000", "0") +
           linea("05/03/2024 09:30:10", "81299999", "zun", "88881234-77001", "pedro", "2500.50", "0") +
           linea("05/03/2024 10:05:00", "7123", "FMOVIL", "50688887777-451", "ANA", "12000", "1") +
           "</respuesta>\r\n";
}

// Returns the text of a PDF by running pdftotext with its output on stdout. "-layout" keeps the
// cells of one table row on one line, which the row checks rely on. A tool that does not start, or
// needs more than 20 seconds, gives an empty string; callers therefore look for the executable
// first and skip.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", pdf, "-"});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// init() rebuilds the state before each test, the test adjusts it and then calls abrir(), which
// hands the window plain pointers to mensajes_, driver_ and salida_. Settings that the window
// should find at opening therefore have to be made before abrir(). The controls are reached by
// object name and the results are read from the doubles, the clipboard, the print file or the PDF.
class TestRptVentasDiarias : public QObject {
    Q_OBJECT
    fakes::TestTerminal dir_;
    HttpDouble http_;
    ProcessState glo_;
    DeploymentSettings deployment_;
    clerk::RecordingMessages mensajes_;
    RecordingPrinterDriver driver_;
    std::unique_ptr<receipts::PdfVoucherOutput> salida_;
    std::unique_ptr<rptVentasDiarias> w_;
    QList<QPair<QString, QDate>> calendarios_;
    std::optional<QDate> elegida_;

    QString pdf() const { return dir_.filePath("reporte.pdf"); }

    // Replaces the configuration record. RS232 selects the channel of the text report: 0 goes
    // through the printer driver, 1 into the print file. NUMERODETALLISTA comes back as "id" in
    // the request, and NOMBREIMPRESORA is the name the driver is initialised with.
    void configurar(qint64 rs232, qint64 useftp) {
        storage::Configuracion c;
        c.CODIGO = 1;
        c.NUMERODETALLISTA = QStringLiteral("1234567");
        c.NOMBREDETALLISTA = QStringLiteral("PULPERIA LA ESQUINA");
        c.NOMBREIMPRESORA = QStringLiteral("TM-T20");
        c.RS232 = rs232;
        c.USEFTP = useftp;
        QVERIFY(fakes::replaceConfig(c));
    }

    // Opens the window on the doubles. It needs the configuration record and the salida_ made by
    // init(), and uses whatever glo_ holds at this moment.
    void abrir() {
        EntornoVentasDiarias e;
        e.mensajes = &mensajes_;
        e.impresora = &driver_;
        e.salida = salida_.get();
        e.hoy = [] { return Dia; };
        e.login = [] { return QStringLiteral("Ana"); };
        e.intervaloMs = 0;
        // Stands in for the modal calendar: it records the title and starting date it was given
        // and answers with elegida_. An empty elegida_ means that the calendar was closed without
        // a choice.
        e.elegirFecha = [this](QWidget*, const QString& titulo, const QDate& inicio) {
            calendarios_ << qMakePair(titulo, inicio);
            return elegida_;
        };
        w_ = std::make_unique<rptVentasDiarias>(glo_, deployment_, e);
        QVERIFY(w_->abrir());
        // The options are a copy, so the change takes effect only through setOptions(). At 1500 ms
        // a silent server fails well inside the 15 seconds that failedDownloadPrintsNothing
        // allows.
        link::WebOptions o = w_->descarga().link().options();
        o.openTimeoutMs = o.inactivityTimeoutMs = 1500; // the silent server
        w_->descarga().link().setOptions(o);
        w_->show();
    }

    // Finds a control by its exact object name, colons included. A name that is not found is
    // logged before the null pointer goes back to the caller, so the log tells which one was
    // missing.
    template <class T> T* control(const char* name) {
        T* c = w_->findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qWarning("no control %s", name);
        return c;
    }
    void marcar(const char* name) { control<QCheckBox>(name)->setChecked(true); }

    // "Imprimir", then the report runs to its end.
    void imprimir() {
        // The spy is connected before the click. Its wait() counts only a signal emitted while it
        // waits, so the report has to finish in the event loop and not inside click(); the
        // disabled button in between shows that the run has begun.
        QSignalSpy terminado(w_.get(), &rptVentasDiarias::terminado);
        auto* b = control<QPushButton>("BUTTON4");
        QVERIFY(b->isEnabled());
        b->click();
        QVERIFY(!b->isEnabled());
        QVERIFY(terminado.wait(10000));
        // A finished report hides its window. Runs that are refused or fail leave it visible, so
        // those tests click the button themselves instead of calling this helper.
        QVERIFY(!w_->isVisible());
    }

  private slots:
    void initTestCase() {
        // Registers the resource collection explicitly, which Qt requires when the resources are
        // linked in from a static library.
        Q_INIT_RESOURCE(vexa);
        QVERIFY(dir_.openTables());
        // listen() returns the port, with 0 as failure. init() passes the port on to the window
        // through PuertoDetalle.
        QVERIFY(http_.listen() != 0);
    }
    void init() {
        http_.clearRecords();
        // The good reply is routed again each time, because some tests replace it with a silent,
        // broken or empty one.
        http_.route("/detallemd.php", HttpResponse::ok(tresVentas()));
        glo_ = ProcessState{};
        glo_.ServidorDetalle = QStringLiteral("127.0.0.1");
        glo_.PuertoDetalle = http_.port();
        glo_.ImpresoraActual = QStringLiteral("HP LaserJet");
        glo_.CORTEPAPELTM = 1;
        // A relative name with a backslash. The tests look for the result as "reporte.prn" in the
        // terminal's directory.
        glo_.NOMBREARCIVO = QStringLiteral(".\\reporte.prn");
        mensajes_.shown.clear();
        driver_ = RecordingPrinterDriver();
        // Output of the test before is removed, so a file found later was written by the current
        // test, and a missing one proves that nothing was written.
        QFile::remove(pdf());
        QFile::remove(dir_.filePath("reporte.prn"));
        // "HP LaserJet" is the one printer this output knows. It matches ImpresoraActual above;
        // unknownPrinterIsPreviewedButNotPrinted uses a name outside the list.
        salida_ = std::make_unique<receipts::PdfVoucherOutput>(pdf(), QStringList{"HP LaserJet"});
        calendarios_.clear();
        elegida_.reset();
        configurar(0, 0);
    }
    // The window goes first, because it was given a raw pointer to salida_, which the next init()
    // replaces.
    void cleanup() { w_.reset(); }

    void opensWithTodayAndTheSignedInLogin() {
        abrir();
        QCOMPARE(w_->windowTitle(), QString("Progreso..."));
        QCOMPARE(control<QDateEdit>("LOC:FECHAREPORTE")->date(), Dia);
        QCOMPARE(control<QDateEdit>("LOC:FECHAFINAL")->date(), Dia);
        QCOMPARE(control<QSpinBox>("LOC:HORAINICIAL")->value(), 0);
        QCOMPARE(control<QSpinBox>("LOC:HORAFINAL")->value(), 23);
        QCOMPARE(control<QLineEdit>("LOC:CODIGOVENDEDOR")->text(), QString("Ana"));
        QVERIFY(!control<QCheckBox>("LOC:FILTRARPORUSUARIO")->isChecked());
        QVERIFY(!control<QCheckBox>("LOC:SOLORESUMEN")->isChecked());
        QVERIFY(!control<QCheckBox>("LOC:IMPRESIONENIMPRESORADEPINES")->isChecked());
        // The button is hidden and reads "Go" as long as no report has started.
        // failedDownloadPrintsNothing uses that text to prove that a failed download never got as
        // far as the report.
        auto* pausa = control<QPushButton>("PAUSE");
        QVERIFY(!pausa->isVisible());
        QCOMPARE(pausa->text(), QString("Go"));
        QCOMPARE(control<QPushButton>("PROGRESS:CANCEL")->text(), QString("Cancelar"));
        QCOMPARE(control<QPushButton>("BUTTON4")->text(), QString("Imprimir"));
        QVERIFY(http_.requests().isEmpty()); // nothing is asked before "Imprimir"
    }

    // The main window's factory: a window with the configuration record, none (and a message) without it.
    void factoryNeedsTheConfiguration() {
        EntornoVentasDiarias e;
        e.mensajes = &mensajes_;
        e.login = [] { return QStringLiteral("Ana"); };
        // fabrica() returns a callable, which is invoked at once with a null parent. Without a
        // parent nobody else deletes the widget, so the unique_ptr takes it.
        std::unique_ptr<QWidget> w(rptVentasDiarias::fabrica(glo_, deployment_, e)(nullptr, QString()));
        QVERIFY(w && w->findChild<QPushButton*>("BUTTON4"));
        // Takes the configuration record away. The next init() writes it again through
        // configurar().
        QVERIFY(fakes::replaceConfig(std::nullopt));
        QVERIFY(!rptVentasDiarias::fabrica(glo_, deployment_, e)(nullptr, QString()));
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(mensajes_.shown[0].text, QString("Error con archivo de configuracion!"));
    }

    // Each calendar starts from the date of its own field: the second one still gets 5 March
    // although the first date is already 1 March. The third click answers with no date and must
    // leave 4 March in place.
    void calendarsReplaceTheirDates() {
        abrir();
        elegida_ = QDate(2024, 3, 1);
        control<QPushButton>("CALENDAR")->click();
        elegida_ = QDate(2024, 3, 4);
        control<QPushButton>("CALENDAR:2")->click();
        elegida_.reset();
        control<QPushButton>("CALENDAR:2")->click(); // closed without a choice: the date stays
        QCOMPARE(calendarios_.size(), 3);
        QCOMPARE(calendarios_[0], qMakePair(QString("Seleccione Fecha"), Dia));
        QCOMPARE(calendarios_[1], qMakePair(QString("Fecha Final"), Dia));
        QCOMPARE(control<QDateEdit>("LOC:FECHAREPORTE")->date(), QDate(2024, 3, 1));
        QCOMPARE(control<QDateEdit>("LOC:FECHAFINAL")->date(), QDate(2024, 3, 4));
    }

    void pageReportIsPreviewedWithEveryRow() {
        abrir();
        control<QSpinBox>("LOC:HORAINICIAL")->setValue(8);
        control<QSpinBox>("LOC:HORAFINAL")->setValue(17);
        imprimir();
        QCOMPARE(http_.requests().size(), 1);
        // The id comes from the configuration, dates go as dd/MM/yyyy and hours without a leading
        // zero. The double sends the same three sales whatever the hours, so this line is what
        // checks the period.
        QCOMPARE(http_.requests().at(0).target,
                 QByteArray("/detallemd.php?id=1234567&fecha1=05/03/2024&hora=8&fecha2=05/03/2024&hora2=17"));
        QCOMPARE(salida_->calls.size(), 1);
        QCOMPARE(salida_->calls[0].mode, receipts::PdfVoucherOutput::Mode::Preview);
        QCOMPARE(salida_->calls[0].printer, QString("HP LaserJet"));
        QVERIFY(mensajes_.shown.isEmpty());
        // With the pin printer box unchecked, the report goes to the page output alone and the
        // driver is not even initialised.
        QVERIFY(driver_.initialiseCalls.isEmpty());
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        const QString text = pdfText(pdf());
        // "3,500.50" leaves out the reversed sale, while its own amount, "12,000.00", must still
        // appear in its row.
        for (const char* t : {"Ventas Diarias de Pines", "PULPERIA LA ESQUINA", "Inicio:", "Final:",
                              "Numero de transacciones:", "Totales no incluye reversiones", "3,500.50",
                              "12345678901234", "88881234-77001", "50688887777-451", "81234567", "81299999", "7123",
                              "05/03/2024 10:05:00", "zun", "FMOVIL", "pedro", "12,000.00"})
            QVERIFY2(text.contains(QString::fromLatin1(t)), t);
        const QStringList lineas = text.split('\n');
        // Returns the first line that holds the given text, with runs of blanks reduced to one.
        // That lets a flag be matched as " S " or " N " whatever the column widths are.
        const auto fila = [&](const char* trx) {
            for (const QString& l : lineas)
                if (l.contains(QString::fromLatin1(trx)))
                    return l.simplified();
            return QString();
        };
        // The service's reversed value "1" is printed as S and "0" as N.
        QVERIFY2(fila("7123").contains(" S "), qPrintable(fila("7123")));
        QVERIFY2(fila("81234567").contains(" N "), qPrintable(fila("81234567")));
        const QString pie = fila("Numero de transacciones:");
        // Two transactions out of three rows: the reversed one counts neither in the number nor in
        // the total.
        QVERIFY2(pie.contains("Numero de transacciones: 2 Total: 3,500.50"), qPrintable(pie));
    }

    void summaryOnlyPrintsNoRows() {
        abrir();
        marcar("LOC:SOLORESUMEN");
        imprimir();
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        const QString text = pdfText(pdf());
        // The total is the same as in the full report. Only the rows, recognised here by a serial
        // and a transaction number, are gone.
        QVERIFY(text.contains("Solo Resumen"));
        QVERIFY(text.contains("3,500.50"));
        QVERIFY(!text.contains("12345678901234"));
        QVERIFY(!text.contains("81234567"));
    }

    // The text report: through the printer driver (CON:RS232 0) or in the print file (1), then "no print".
    void textReport_data() {
        QTest::addColumn<qint64>("rs232");
        QTest::addColumn<bool>("summaryOfTheClerk");
        QTest::addColumn<QString>("golden");
        QTest::newRow("driver, full") << qint64(0) << false << "ventasdiarias/completo_driver.txt";
        QTest::newRow("driver, summary of the clerk") << qint64(0) << true
                                                      << "ventasdiarias/resumen_usuario_driver.txt";
        QTest::newRow("file, full") << qint64(1) << false << "ventasdiarias/completo_serial.txt";
        QTest::newRow("file, summary of the clerk") << qint64(1) << true
                                                    << "ventasdiarias/resumen_usuario_serial.txt";
    }
    void textReport() {
        QFETCH(qint64, rs232);
        QFETCH(bool, summaryOfTheClerk);
        QFETCH(QString, golden);
        // The summary cases also turn USEFTP on and the paper cut setting off, so each channel is
        // run with both values of these settings. A golden thus depends on all of them together.
        configurar(rs232, summaryOfTheClerk ? 1 : 0);
        glo_.CORTEPAPELTM = summaryOfTheClerk ? 0 : 1;
        glo_.IMPRIMIRARCHIVO = 1; // only the serial channel honours it
        abrir();
        marcar("LOC:IMPRESIONENIMPRESORADEPINES");
        if (summaryOfTheClerk) {
            marcar("LOC:SOLORESUMEN");
            marcar("LOC:FILTRARPORUSUARIO");
        }
        imprimir();
        QString why;
        if (rs232 == 0) {
            // The text report uses the printer named in the configuration record, "TM-T20", and
            // not the page printer in ImpresoraActual.
            QCOMPARE(driver_.initialiseCalls, QStringList({"TM-T20"}));
            // The driver's job is compared piece by piece and the print file below as one text. In
            // both cases "why" carries the explanation into the failure message.
            QVERIFY2(rt::samePieces(driver_.lastJob()->pieces, rt::goldenPieces(golden), &why), qPrintable(why));
            QVERIFY(!QFile::exists(dir_.filePath("reporte.prn")));
        } else {
            QVERIFY(driver_.initialiseCalls.isEmpty());
            QFile f(dir_.filePath("reporte.prn"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(rt::sameText(f.readAll(), rt::goldenSerial(golden), &why), qPrintable(why));
        }
        QVERIFY(salida_->calls.isEmpty()); // no page goes to the page printer
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(mensajes_.shown[0].text, QString("no print"));
        QCOMPARE(mensajes_.shown[0].title, QString());
    }

    // The run still ends normally, which imprimir() checks: the window closes and no job is
    // created. The initialisation error has to be the first of the two messages.
    void driverThatCannotStartIsReported() {
        driver_.initialiseResult = false;
        abrir();
        marcar("LOC:IMPRESIONENIMPRESORADEPINES");
        imprimir();
        QVERIFY(driver_.jobs.isEmpty());
        QCOMPARE(mensajes_.shown.size(), 2);
        QCOMPARE(mensajes_.shown[0].text, QString("ERROR INICIALIZANDO IMPRESORA DE PINES"));
    }

    void badPeriodIsRefusedWithAMessage_data() {
        QTest::addColumn<int>("h1");
        QTest::addColumn<int>("h2");
        QTest::addColumn<QDate>("final");
        QTest::addColumn<QString>("message");
        // Hours 24 and 30 reach the check only if the spin boxes accept them; boxes limited to 23
        // would clamp the value and no message would come. In the last row the period ends on 4
        // March at 23, before its start on 5 March at 0.
        QTest::newRow("hour 24") << 0 << 24 << Dia << "Las horas del reporte deben estar entre 0 y 23.";
        QTest::newRow("start hour 30") << 30 << 23 << Dia << "Las horas del reporte deben estar entre 0 y 23.";
        QTest::newRow("end before start") << 0 << 23 << Dia.addDays(-1)
                                          << "La fecha y hora final no puede ser anterior a la inicial.";
    }
    void badPeriodIsRefusedWithAMessage() {
        QFETCH(int, h1);
        QFETCH(int, h2);
        QFETCH(QDate, final);
        QFETCH(QString, message);
        abrir();
        control<QSpinBox>("LOC:HORAINICIAL")->setValue(h1);
        control<QSpinBox>("LOC:HORAFINAL")->setValue(h2);
        control<QDateEdit>("LOC:FECHAFINAL")->setDate(final);
        control<QPushButton>("BUTTON4")->click();
        // The refusal happens inside the click, so nothing has to be waited for. The button stays
        // enabled and no request goes out, which lets the clerk correct the period and try again.
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(mensajes_.shown[0].text, message);
        QVERIFY(control<QPushButton>("BUTTON4")->isEnabled());
        QVERIFY(w_->isVisible());
        QVERIFY(http_.requests().isEmpty());
    }

    // A server that does not answer, or answers something unreadable: a message, nothing printed, and
    // "Imprimir" may be pressed again.
    void failedDownloadPrintsNothing_data() {
        QTest::addColumn<HttpResponse>("response");
        QTest::newRow("silent") << HttpResponse::silent();
        QTest::newRow("junk") << HttpResponse::ok("<html><body>Error interno</body></html>");
    }
    void failedDownloadPrintsNothing() {
        QFETCH(HttpResponse, response);
        http_.route("/detallemd.php", response);
        abrir();
        marcar("LOC:IMPRESIONENIMPRESORADEPINES");
        auto* b = control<QPushButton>("BUTTON4");
        b->click();
        // The button is disabled while the download runs and enabled again when it fails, so
        // waiting for it covers both the timeout and the unreadable reply.
        QVERIFY(!b->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(b->isEnabled(), 15000);
        QCOMPARE(mensajes_.shown.size(), 1);
        QVERIFY(!mensajes_.shown[0].text.isEmpty());
        QVERIFY(driver_.initialiseCalls.isEmpty());
        QVERIFY(salida_->calls.isEmpty());
        QVERIFY(w_->isVisible());
        QCOMPARE(control<QPushButton>("PAUSE")->text(), QString("Go")); // the report never started
    }

    // A well formed reply without any sale is a valid result, unlike the junk page above: the
    // report is printed with count 0 and total 0.00 instead of being refused.
    void replyWithoutSalesPrintsZeros() {
        http_.route("/detallemd.php",
                    HttpResponse::ok("<?xml version=\"1.0\"?>\r\n<respuesta>\r\n</respuesta>\r\n"));
        abrir();
        marcar("LOC:IMPRESIONENIMPRESORADEPINES");
        imprimir();
        QVERIFY(driver_.printed().contains(" Cuenta:   0 Total:           0.00\n"));
    }

    // A printer that is gone: the report is still previewed, never on a printer; printing from the preview
    // says why.
    void unknownPrinterIsPreviewedButNotPrinted() {
        // With no current printer the default one is taken, and that name is not in the list
        // salida_ was made with. The preview therefore gets an empty printer name, while the
        // message names the printer that was looked for.
        glo_.ImpresoraActual.clear();
        glo_.ImpresoraPredeterminada = QStringLiteral("Impresora Inexistente");
        abrir();
        imprimir();
        QCOMPARE(salida_->calls.size(), 1);
        QCOMPARE(salida_->calls[0].mode, receipts::PdfVoucherOutput::Mode::Preview);
        QCOMPARE(salida_->calls[0].printer, QString());
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(
            mensajes_.shown[0].text,
            QString::fromUtf8(
                "No se imprimió rptVentasDiarias: no se encontró la impresora \"Impresora Inexistente\"."));
    }

    // The address of the request goes on the clipboard whole, host and port included, so that pasted into a
    // browser it opens the same page; the request is the one the clipboard names.
    void addressOnTheClipboard() {
        // A known text is put there first, so the comparison can succeed only if the run itself
        // wrote to the clipboard.
        QGuiApplication::clipboard()->setText("antes");
        abrir();
        imprimir();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("http://127.0.0.1:%1/detallemd.php?id=1234567&fecha1=05/03/2024").arg(http_.port()));
        // The period was left as it opened, one day from hour 0 to 23, and the request then
        // carries just the first date. With hours 8 to 17, pageReportIsPreviewedWithEveryRow
        // expects both dates and both hours.
        QCOMPARE(http_.requests().at(0).target, QByteArray("/detallemd.php?id=1234567&fecha1=05/03/2024"));
    }

    // A long report: the count and total stand at the foot of every page.
    void footerOnEveryPage() {
        // Builds the report data directly, without window or download, to get more rows than fit
        // on a page.
        reporte::DatosReporte d;
        d.periodo.fechaReporte = d.periodo.fechaFinal = Dia;
        for (int i = 0; i < 150; ++i) {
            reporte::RegistroImp r;
            r.Fecha = QStringLiteral("05/03/2024 08:15:00");
            r.NumeroTransaccion = QString::number(500000 + i);
            r.CodigoCompania = QStringLiteral("MOV");
            // Amounts are in cents: 100000 is 1,000.00, so 150 rows make 150,000.00.
            r.ValorTarjeta = 100000;
            r.Reversada = QStringLiteral("N");
            d.filas << r;
        }
        receipts::VoucherDocument doc;
        doc.layout.name = QStringLiteral("rptVentasDiarias");
        doc.list = std::make_shared<receipts::ListReportDocument>(documentoVentasDiarias(d));
        QVERIFY(receipts::writeVoucherDocumentPdf(pdf(), doc));
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        // pdftotext ends each page with a form feed, so splitting there gives the pages. Pages
        // holding nothing but blanks are left out below.
        const QStringList paginas = pdfText(pdf()).split('\f', Qt::SkipEmptyParts);
        QStringList conTexto;
        for (const QString& p : paginas)
            if (!p.trimmed().isEmpty())
                conTexto << p;
        // With a single page the check of a repeated footer would prove nothing.
        QVERIFY(conTexto.size() >= 2);
        for (const QString& p : conTexto) {
            QVERIFY(p.contains("Totales no incluye reversiones"));
            // Every page carries the total of the whole report, not a subtotal of its own rows.
            QVERIFY(p.contains("150,000.00"));
        }
        // 500149 is the number of row 150, so the list was not cut short.
        QVERIFY(conTexto.last().contains("500149"));
    }

    void cancelClosesWithoutPrinting() {
        // The silent server keeps the download open, and waiting for the request to arrive makes
        // sure that Cancel meets a running download. A cancelled download is not a failure, so no
        // message may appear.
        http_.route("/detallemd.php", HttpResponse::silent());
        abrir();
        control<QPushButton>("BUTTON4")->click();
        QTRY_COMPARE(http_.requests().size(), 1);
        control<QPushButton>("PROGRESS:CANCEL")->click();
        QVERIFY(!w_->isVisible());
        QVERIFY(!w_->descarga().descargando());
        QVERIFY(mensajes_.shown.isEmpty());
    }
};

// The Q_OBJECT class is defined in this source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestRptVentasDiarias)
#include "tst_rptventasdiarias.moc"
