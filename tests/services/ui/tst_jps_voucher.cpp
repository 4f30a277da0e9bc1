// The lottery receipt on a voucher printer: the page's rows and block from the stored lines, always previewed,
// on the program's current printer, never starting the cash-drawer program.
#include "core/ProcessState.h"
#include "fakes/TestTerminal.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ui/VoucherOutput.h"
#include "services/jps/ReciboJps.h"
#include "services/ui/JpsVoucher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace vexa;
using namespace vexa::jps;

namespace {

// Builds a terminal with open tables, a voucher printer configuration and a stored lottery
// receipt, prints the receipt through a PDF output, and checks what came out. Each test makes its
// own Oficina, changes printer names or configuration if it needs to, and only then calls
// imprimir. The results are read back from the recorded output calls, the trace of the last page,
// the clerk's messages and files in the terminal's folder. Receipt 4567 has 25 lines, enough to
// fill the page's rows and run on into its block.
struct Oficina {
    fakes::TestTerminal terminal;
    ProcessState glo;
    DeploymentSettings deployment;
    clerk::RecordingMessages mensajes;
    QString pdf;
    std::unique_ptr<receipts::PdfVoucherOutput> salida;
    QStringList lineas;

    // The tables are opened first because the configuration and the receipt rows are stored in
    // them. Failures end in qFatal: a failed QVERIFY would only return from the constructor and
    // let the test go on with half a terminal.
    Oficina() {
        QString why;
        if (!terminal.openTables(&why))
            qFatal("tables: %s", qPrintable(why));
        deployment = DeploymentSettings(terminal.filePath("vexa-deployment.ini"));
        // A drawer program that leaves a mark if anything ever starts it.
        const QString programa = terminal.filePath("gaveta.sh");
        // The script puts its mark next to itself, through dirname of $0, so the test finds it in
        // the terminal's folder whatever the working directory was. It needs the execute
        // permission, or it could not start and the missing mark would prove nothing.
        QFile f(programa);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/gaveta-abierta\"\n");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        deployment.setValue("ProgramaGaveta", programa);
        storage::Configuracion con;
        con.CODIGO = 1;
        // Type 2 gives the voucher page; the progress window test stores 0 in this field to get
        // the text receipt instead.
        con.TipoImpresora = 2;
        con.GATEWAYSWITCH = 1;
        con.NOMBREIMPRESORA = "TM220";
        if (!fakes::addConfig(con, &why))
            qFatal("config: %s", qPrintable(why));
        glo.VistaPreliminarPin = 1;
        glo.ImpresoraActual = "Laser Oficina";
        pdf = terminal.filePath("jps.pdf");
        salida = std::make_unique<receipts::PdfVoucherOutput>(pdf, QStringList{"Laser Oficina", "Caja"});
        // The fourth line is left empty on purpose, to show that an empty line is stored and keeps
        // its place.
        for (int i = 1; i <= 25; ++i)
            lineas << (i == 4 ? QString() : QStringLiteral("Linea %1 del recibo").arg(i));
        if (!registrarReciboJps(4567, lineas.mid(0, 10), 1) || !registrarReciboJps(4568, {"OTRO CLIENTE"}, 1) ||
            !registrarReciboJps(4567, lineas.mid(10), 1))
            qFatal("rows");
    }

    // The environment lives for this one call and holds plain pointers; the output and the
    // messages stay owned by Oficina, the driver by the caller. Without a driver the pointer is
    // null, which is enough for the tests that print the voucher page.
    void imprimir(const QString& recibo, PrinterDriver* driver = nullptr) {
        EntornoVoucherJps e(glo, deployment);
        e.salida = salida.get();
        e.mensajes = &mensajes;
        e.impresora = driver;
        JPS_Voucher(recibo, e);
    }
};

} // namespace

class TestJpsVoucher : public QObject {
    Q_OBJECT
  private slots:
    void veinticincoLineas();
    void siempreVistaPreliminarYSinGaveta();
    void impresoraActualOPredeterminada_data();
    void impresoraActualOPredeterminada();
    void ventanaDeProgresoAntesDelRecibo_data();
    void ventanaDeProgresoAntesDelRecibo();
};

void TestJpsVoucher::veinticincoLineas() {
    Oficina o;
    o.imprimir("4567");
    QVERIFY2(o.mensajes.shown.isEmpty(), qPrintable(o.mensajes.texts().join("; ")));
    QCOMPARE(o.salida->calls.size(), 1);
    QCOMPARE(o.salida->calls[0].member, QString("JPS_Voucher"));
    const receipts::VoucherTrace& t = o.salida->lastTrace;
    QStringList filas;
    QString bloque;
    // Starts below zero so that a first row at the very top, y = 0, still counts as lower than the
    // one before.
    qreal yAnterior = -1;
    for (const receipts::VoucherTraceItem& i : t.items) {
        const bool dentro = i.rect.left() >= t.band.left() && i.rect.top() >= t.band.top() &&
                            i.rect.right() <= t.band.right() && i.rect.bottom() <= t.band.bottom();
        QVERIFY2(dentro, qPrintable(i.key + " " + i.text));
        if (i.key.startsWith("REP:STRING")) {
            filas << i.text;
            QVERIFY(i.rect.top() > yAnterior); // one row under the other
            yAnterior = i.rect.top();
        } else if (i.key == "LOC:RESULTADOS") {
            bloque = i.text;
            QVERIFY(i.rect.top() > yAnterior);
        }
    }
    QCOMPARE(filas, o.lineas.mid(0, 18));
    QCOMPARE(filas[3], QString()); // the stored empty line keeps its row
    QCOMPARE(bloque, o.lineas.mid(18).join('\n'));
    QVERIFY(!bloque.contains("OTRO CLIENTE"));
    const QStringList pie{"Firma y Sello del Comercio", "Telefono del Comercio", "Firma del Cliente", "Cancelado"};
    for (const QString& texto : pie)
        QVERIFY2(std::any_of(t.items.begin(), t.items.end(), [&](const auto& i) { return i.text == texto; }),
                 qPrintable(texto));

    // The page itself: every line of the receipt is on it.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // The trace checks above have already run by now; without the tool only the reading of the PDF
    // itself is skipped.
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess p;
    p.start(pdftotext, {"-layout", o.pdf, "-"});
    QVERIFY(p.waitForFinished(20000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // These are the first and last lines of the rows and of the block, where a line would be lost
    // if the split were off by one.
    for (int i : {1, 18, 19, 25})
        QVERIFY2(texto.contains(QStringLiteral("Linea %1 del recibo").arg(i)), qPrintable(texto));
    QVERIFY(texto.contains("Cancelado"));
}

void TestJpsVoucher::siempreVistaPreliminarYSinGaveta() {
    Oficina o;
    o.imprimir("4567");
    QCOMPARE(o.salida->calls.size(), 1);
    QCOMPARE(o.salida->calls[0].mode, receipts::PdfVoucherOutput::Mode::Preview);
    QCOMPARE(o.salida->calls[0].printer, QString("Laser Oficina"));
    // A program started in the background would need a moment to leave its mark, so the test waits
    // before looking for it.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(o.terminal.filePath("gaveta-abierta")));
}

void TestJpsVoucher::impresoraActualOPredeterminada_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("predeterminada");
    QTest::addColumn<QString>("usada"); // empty: not printed, the clerk is told
    // Both names are known printers here, so the result shows that the current one wins over the
    // default.
    QTest::newRow("current") << "Caja" << "Laser Oficina" << "Caja";
    QTest::newRow("default when no current") << "" << "Laser Oficina" << "Laser Oficina";
    // The default exists, yet it does not stand in for a current printer that is unknown: nothing
    // is printed.
    QTest::newRow("unknown printer") << "Impresora Borrada" << "Caja" << "";
    QTest::newRow("none at all") << "" << "" << "";
}

void TestJpsVoucher::impresoraActualOPredeterminada() {
    QFETCH(QString, actual);
    QFETCH(QString, predeterminada);
    QFETCH(QString, usada);
    Oficina o;
    o.glo.ImpresoraActual = actual;
    o.glo.ImpresoraPredeterminada = predeterminada;
    o.imprimir("4567");
    if (usada.isEmpty()) {
        QVERIFY(o.salida->calls.isEmpty());
        QCOMPARE(o.mensajes.shown.size(), 1);
        QVERIFY(!QFile::exists(o.pdf));
        return;
    }
    QCOMPARE(o.salida->calls.size(), 1);
    QCOMPARE(o.salida->calls[0].printer, usada);
    QVERIFY(o.mensajes.shown.isEmpty());
}

void TestJpsVoucher::ventanaDeProgresoAntesDelRecibo_data() {
    QTest::addColumn<qint64>("tipoImpresora");
    QTest::addColumn<bool>("cancelar");
    // The casts are needed because the value's type must match the qint64 column exactly.
    QTest::newRow("voucher page") << qint64(2) << false;
    QTest::newRow("voucher page, cancelled") << qint64(2) << true;
    QTest::newRow("text receipt") << qint64(0) << false;
    QTest::newRow("text receipt, cancelled") << qint64(0) << true;
}

// The report's "Progress..." window opens before the receipt goes out, on either kind of printer; left alone
// it goes on by itself, and "Cancel" prints nothing.
void TestJpsVoucher::ventanaDeProgresoAntesDelRecibo() {
    QFETCH(qint64, tipoImpresora);
    QFETCH(bool, cancelar);
    Oficina o;
    storage::TypedTable<storage::Configuracion> t;
    QVERIFY(t.open());
    // The configuration row is read, changed and put back, so its other fields stay as Oficina
    // stored them.
    std::optional<storage::Configuracion> con = t.get(QStringLiteral("CON:XCONCODIGO"), {1});
    QVERIFY(con);
    con->TipoImpresora = tipoImpresora;
    con->RS232 = 0;
    QVERIFY(t.put(*con));
    RecordingPrinterDriver driver;
    QString titulo;
    // Stays at -1 if the timer never got to look at the window, which the comparison with 0 below
    // then reports.
    int salidasAlAbrir = -1;
    // Must be queued before imprimir, which does not return while the modal window is open; the
    // timer fires inside that window's own event loop. A failed check in here leaves only the
    // lambda, so the values it collected are compared again afterwards.
    QTimer::singleShot(0, this, [&] {
        QWidget* ventana = QApplication::activeModalWidget();
        QVERIFY(ventana);
        QCOMPARE(ventana->objectName(), QString("Progress"));
        titulo = ventana->windowTitle();
        salidasAlAbrir = int(o.salida->calls.size() + driver.jobs.size());
        if (cancelar)
            ventana->findChild<QAbstractButton*>("Progress:Cancel")->click();
    });
    o.imprimir("4567", &driver);
    QCOMPARE(titulo, QString("Progress..."));
    QCOMPARE(salidasAlAbrir, 0);
    const int paginas = int(o.salida->calls.size());
    const int textos = int(driver.jobs.size());
    // Type 2 left alone gives one page and no text job, type 0 one text job and no page, and a
    // cancelled run gives neither.
    QCOMPARE(paginas, !cancelar && tipoImpresora != 0 ? 1 : 0);
    QCOMPARE(textos, !cancelar && tipoImpresora == 0 ? 1 : 0);
    if (textos)
        QVERIFY(driver.printed().contains("Linea 25 del recibo"));
    QVERIFY2(o.mensajes.shown.isEmpty(), qPrintable(o.mensajes.texts().join("; ")));
}

QTEST_MAIN(TestJpsVoucher)
#include "tst_jps_voucher.moc"
