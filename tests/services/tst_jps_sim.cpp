// The lottery API of vexa-sim as the demo runs it: the demo deployment points the terminal at it, and a prize
// claim goes end to end, its receipt written to the demo's print file.
#include "SimServiceFixture.h"
#include "core/ProcessState.h"
#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"
#include "platform/IniFile.h"
#include "platform/SecretBox.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ReceiptPrinter.h"
#include "services/jps/JpsController.h"
#include "services/jps/ReciboJps.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace vexa;
using namespace vexa::jps;

// Runs a prize claim through JpsController against the simulator on loopback. The deployment and
// quorest.ini in the terminal folder are read first and copied into one Configuracion row and a
// ProcessState, which the controller and the receipt printing share. The controller reports back
// through two callbacks: one collects its messages, the other prints the receipt to a file. Each
// request is awaited before its results are checked, and the file is read last.
class TestJpsSim : public SimServiceFixture {
    Q_OBJECT

  private slots:
    void cambioDePremioDeLaDemostracion() {
        QVERIFY(SecretBox::setUpInstallation(terminal_.filePath("vexa.key")));
        DeploymentSettings d(terminal_.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        QVERIFY(d.value("JpsServidor").startsWith("127.0.0.1:"));
        QCOMPARE(d.sectionValue("Configuracion", "RS232"), QString("1"));
        IniFile quorest(terminal_.filePath("quorest.ini"));
        QVERIFY(quorest.load());
        QCOMPARE(quorest.value("imprimirarchivo", "imprimir"), QString("1"));

        storage::Configuracion con;
        con.CODIGO = 1;
        con.RS232 = 1;
        con.NUMERODETALLISTA = d.sectionValue("Configuracion", "NUMERODETALLISTA");
        con.NOMBREDETALLISTA = d.sectionValue("Configuracion", "NOMBREDETALLISTA");
        QString why;
        QVERIFY2(fakes::addConfig(con, &why), qPrintable(why));
        ProcessState glo;
        // JpsServidor holds host and port without a scheme, so it is added here; the check above
        // keeps the requests on loopback.
        glo.URLServiciosPublicos = "http://" + d.value("JpsServidor") + "/integracionvexa/serviciospublicos.php";
        glo.JpsRecaudador = d.value("JpsRecaudador");
        glo.JpsEstablecimiento = d.value("JpsEstablecimiento");
        glo.JpsUsuario = d.value("JpsUsuario");
        glo.JpsClave = d.value("JpsClave");
        glo.IMPRIMIRARCHIVO = 1;
        glo.NOMBREARCIVO = terminal_.filePath(quorest.value("imprimirarchivo", "nombre"));

        // The callbacks below capture these locals by reference. Declared before the controller,
        // they are destroyed after it.
        QVector<link::LinkMessage> mensajes;
        clerk::RecordingMessages avisos;
        RecordingPrinterDriver driver;
        EntornoJps e;
        e.mostrar = [&](const link::LinkMessage& m) { mensajes << m; };
        e.imprimir = [&](const QString& recibo, const QStringList&, bool guardado) {
            // A failed QVERIFY returns from this lambda only: the receipt is not printed, the test
            // is marked failed and its body runs on.
            QVERIFY(guardado);
            receipts::ReceiptPrinter printer(driver, d, avisos);
            printer.print(reciboJps(lineasReciboJps(recibo.toLongLong()), MarcoReciboJps::from(con, glo, "Ana Mora")),
                          receipts::ReceiptSettings::from(con, glo));
        };
        JpsController c(glo, e);
        c.abrir();
        // Runs the event loop until ocupado clears, and gives false after 10 seconds. The
        // condition is tested at once, so a request has to set ocupado before its call returns, or
        // the wait ends too early.
        auto listo = [&] { return QTest::qWaitFor([&] { return !c.vista().ocupado; }, 10000); };

        c.seleccionarTab(TabJps::ProGol);
        QVERIFY(listo());
        QCOMPARE(c.vista().sorteos.size(), 4);
        c.elegirSorteo(1); // an even draw: the pick layout
        QVERIFY(listo());
        QCOMPARE(c.vista().partidos.size(), 5);
        c.elegirSorteo(2); // an odd one: scores
        QVERIFY(listo());
        QCOMPARE(c.vista().marcadores.size(), 5);

        c.seleccionarTab(TabJps::CambioPremio);
        c.elegirTipo(1);
        c.setComprobante("012"); // refused by the demo
        c.cambioDePremio();
        QVERIFY(listo());
        QCOMPARE(mensajes.size(), 1);
        QCOMPARE(mensajes[0].title, QString("Codigo: 05"));

        c.setComprobante("4455");
        c.setCedula("109870456");
        c.cambioDePremio();
        QVERIFY(listo());
        // Still the one message of the refused claim: the accepted one adds none.
        QCOMPARE(mensajes.size(), 1);
        // The table's total after both claims, not a count for this receipt.
        QCOMPARE(storage::TypedTable<storage::JpsVentas>().all().size(), 7);
        QVERIFY2(avisos.shown.isEmpty(), qPrintable(avisos.texts().join("; ")));
        QFile recibo(glo.NOMBREARCIVO);
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        // Opened without QIODevice::Text, so the line ends are compared as the bytes in the file.
        const QByteArray texto = recibo.readAll();
        QVERIFY(texto.contains("Comprobante: 4455\n"));
        QVERIFY(texto.contains("Premio: 5000 colones;\nImpuesto: 0;\n"));
        QVERIFY(texto.contains("CANCELADO\n"));
    }
};

QTEST_GUILESS_MAIN(TestJpsSim)
#include "tst_jps_sim.moc"
#include "moc_SimServiceFixture.cpp"
