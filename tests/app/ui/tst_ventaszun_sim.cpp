// A Viajera card sold from the main window against vexa-sim, as the demo runs it: a fresh working folder with
// the simulator's deployment, the first supervisor, the ICE card button, the stock with the simulator's rate,
// the sale, its row and its receipt in the demo's receipt file.
#include "SimMainWindowFixture.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "sales/ui/wnVentasZun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

class TestVentasZunSim : public SimMainWindowFixture {
    Q_OBJECT

  private slots:
    void viajeraFromTheMainWindowToTheReceipt() {
        QVERIFY(!deployment_.value("PaginaActivacionFullmovil").isEmpty()); // the demo's new settings
        QVERIFY(!deployment_.value("TelefonoTigo").isEmpty());
        readReceiptSwitches();
        QCOMPARE(glo_.IMPRIMIRARCHIVO, qint64(1));
        ui::MainWindow& w = mainWindow();
        RecordingPrinterDriver driver;
        EntornoVentanaVentasZun zun;
        zun.mostrar = [&](const link::LinkMessage& m) { messages_ << m; };
        zun.impresora = &driver;
        zun.confirmar = [](QWidget*, const telemas::Confirmacion& c) {
            return c.TIPOTARJETA == QLatin1String("VIAJERA") && c.VALORPIN == 270100; // 5 x 540.1234
        };
        w.setAction("wnVentasZun", wnVentasZun::fabrica(glo_, deployment_, zun));
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(glo_.IP_PUBLICA, QString("127.0.0.1"), 10000);

        ui_.signInAs("ana", "clave-1234"); // the card window signs in on its own
        // As soon as the card window shows its stock, F3 is pressed (a timer that only looks, never waits).
        QString caption;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* v = QApplication::activeModalWidget();
            if (!v || v->objectName() != QLatin1String("wnVentasZun") || v->findChild<QLabel*>("PROMPT5")->isVisible())
                return;
            look.stop();
            caption = v->findChild<QAbstractButton*>("BTNVIAJERA5")->text();
            QTest::mouseClick(v->findChild<QAbstractButton*>("BTNVIAJERA5"), Qt::LeftButton);
        });
        look.start();
        QVERIFY(w.trigger("BTNVENTAZUN"));
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(caption, QString::fromUtf8("F3 = $5 o ¢2,701"));
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.value(0).text));

        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("VIA"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(270100));
        QCOMPARE(rows[0].ValorDolar, qint64(500));
        QCOMPARE(rows[0].CodigoVendedor, QString("ana"));
        // The demo prints to the receipt file of its working folder.
        QVERIFY(driver.jobs.isEmpty());
        const QByteArray papel = receiptFile();
        QVERIFY(papel.contains("ICE VIAJERA 1199\n"));
        QVERIFY(papel.contains("VALOR: 5 Dolares\n"));
        QVERIFY(papel.contains("Vendedor: Ana Mora\n"));
        w.terminar();
    }
};

QTEST_MAIN(TestVentasZunSim)
#include "moc_SimMainWindowFixture.cpp"
#include "tst_ventaszun_sim.moc"
