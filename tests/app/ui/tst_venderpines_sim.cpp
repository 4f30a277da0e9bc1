// A TITI Online code sold from the main window against vexa-sim, as the demo runs it: a fresh working folder with
// the simulator's deployment, the first supervisor, the "TITI ONLINE" button, the TITI types from the simulator,
// the sale, its row, the type cache and its receipt in the demo's receipt file.
#include "SimMainWindowFixture.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "sales/ui/wnVenderPines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTreeWidget>

class TestVenderPinesSim : public SimMainWindowFixture {
    Q_OBJECT

  private slots:
    void titiFromTheMainWindowToTheReceipt() {
        QCOMPARE(deployment_.value("WebTiti"), QString("www.titi.demo"));
        readReceiptSwitches();
        ui::MainWindow& w = mainWindow();
        RecordingPrinterDriver driver;
        QStringList preguntas;
        EntornoVentanaVenderPines pines;
        pines.mostrar = [&](const link::LinkMessage& m) { messages_ << m; };
        pines.impresora = &driver;
        pines.preguntar = [&](QWidget*, const QString& texto, const QString&) {
            preguntas << texto;
            return true;
        };
        pines.confirmar = [](QWidget*, const telemas::Confirmacion& c) {
            return c.MONEDA == QLatin1String("COLONES") && c.VALORPIN == 250000;
        };
        w.setAction("wnVenderPines", wnVenderPines::fabrica(glo_, deployment_, pines));
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(glo_.IP_PUBLICA, QString("127.0.0.1"), 10000);

        ui_.signInAs("ana", "clave-1234"); // the PIN window signs in on its own
        // As soon as the TITI types are listed, type 20 is chosen and sold (a timer that only looks).
        QStringList tipos;
        QTimer look;
        look.setInterval(5);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* v = QApplication::activeModalWidget();
            if (!v || v->objectName() != QLatin1String("wnVenderPines"))
                return;
            auto* lista = v->findChild<QTreeWidget*>("LIST2");
            if (lista->topLevelItemCount() < 3)
                return;
            look.stop();
            for (int i = 0; i < lista->topLevelItemCount(); ++i)
                tipos << lista->topLevelItem(i)->text(0);
            lista->setCurrentItem(lista->topLevelItem(1));
            QTest::mouseClick(v->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
        });
        look.start();
        QVERIFY(w.trigger("BUTTON39"));
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QCOMPARE(tipos, (QStringList{"10", "20", "30"}));
        QCOMPARE(preguntas, QStringList{"Esta seguro que va vender un PIN TITI Online de Paquete Juegos 2500 Valor:2500"});
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.value(0).text));

        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("TITI"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(250000));
        QCOMPARE(rows[0].Tasa, qint64(200000));
        QCOMPARE(storage::TypedTable<storage::TipoPin>().all().size(), 3);
        QVERIFY(driver.jobs.isEmpty());
        const QByteArray papel = receiptFile();
        QVERIFY(papel.contains("TITI ONLINE\n"));
        QVERIFY(papel.contains("Paquete Juegos 2500\n"));
        QVERIFY(papel.contains("1. Ingrese al sitio www.titi.demo  \n"));
        w.terminar();
    }
};

QTEST_MAIN(TestVenderPinesSim)
#include "moc_SimMainWindowFixture.cpp"
#include "tst_venderpines_sim.moc"
