// RACSA internet access sold from the main window against vexa-sim, as the demo runs it: a fresh working
// folder with the simulator's deployment, the first supervisor, the "RACSA Internet" button, the stock with
// the Gamex rate, the question, the sale, its row and its receipt in the demo's receipt file.
#include "SimMainWindowFixture.h"
#include "platform/Scrambler.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "sales/link/Requests.h"
#include "sales/ui/wnMacrotel.h"

#include <QAbstractButton>
#include <QApplication>

class TestMacrotelSim : public SimMainWindowFixture {
    Q_OBJECT

  private slots:
    void racsaFromTheMainWindowToTheReceipt() {
        QCOMPARE(deployment_.value("TelefonoSoporte"), QString("2290-0000")); // the demo's support line
        readReceiptSwitches();
        QCOMPARE(glo_.IMPRIMIRARCHIVO, qint64(1));
        ui::MainWindow& w = mainWindow();
        RecordingPrinterDriver driver;
        EntornoVentanaMacrotel mac;
        mac.mostrar = [&](const link::LinkMessage& m) { messages_ << m; };
        mac.impresora = &driver;
        QStringList preguntas;
        mac.preguntar = [&](QWidget*, const QString& texto, const QString&) {
            preguntas << texto;
            return true;
        };
        w.setAction("wnMacrotel", wnMacrotel::fabrica(glo_, deployment_, mac));
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(glo_.IP_PUBLICA, QString("127.0.0.1"), 10000);

        ui_.signInAs("ana", "clave-1234"); // the internet PIN window signs in on its own
        // As soon as the window has its stock, F2 is pressed (a timer that only looks, never waits).
        QString caption;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* v = qobject_cast<wnMacrotel*>(QApplication::activeModalWidget());
            if (!v || !v->controller().vista().existencia)
                return;
            look.stop();
            caption = v->findChild<QAbstractButton*>("BTNGAMEX795")->text();
            QTest::mouseClick(v->findChild<QAbstractButton*>("BTNRACSA1800"), Qt::LeftButton);
        });
        look.start();
        QVERIFY(w.trigger("BUTTON8"));
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(caption, QString::fromUtf8("F5 = Gamex Kids $  7.95 o ¢ 4,294"));
        QCOMPARE(preguntas, QStringList{"Va vender un PIN RACSA INTERNET de 1800 COLONES\n\rQuiere continuar?"});
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.value(0).text));

        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("RAC"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(180000));
        QCOMPARE(rows[0].RacHoras, qint64(5));
        QCOMPARE(rows[0].CodigoVendedor, QString("ana"));
        const QString login = link::deploymentScrambler(deployment_).apply(rows[0].PinSecreto);
        QVERIFY2(login.startsWith("rac"), qPrintable(login));
        // The demo prints to the receipt file of its working folder.
        QVERIFY(driver.jobs.isEmpty());
        const QByteArray papel = receiptFile();
        QVERIFY(papel.contains("RACSA / INTERNET\n"));
        QVERIFY(papel.contains("VALOR: 1800 COLONES\n"));
        QVERIFY(papel.contains("5 HORAS\n"));
        QVERIFY(papel.contains("Vendedor: Ana Mora\n"));
        QVERIFY(papel.contains(" " + login.toLatin1() + "\n"));
        QVERIFY(papel.contains(" " + rows[0].RacZip.toLatin1() + "\n"));
        w.terminar();
    }
};

QTEST_MAIN(TestMacrotelSim)
#include "moc_SimMainWindowFixture.cpp"
#include "tst_macrotel_sim.moc"
