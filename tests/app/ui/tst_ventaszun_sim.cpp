// A Viajera card sold from the main window against vexa-sim, as the demo runs it: a fresh working folder with
// the simulator's deployment, the first supervisor, the ICE card button, the stock with the simulator's rate,
// the sale, its row and its receipt in the demo's receipt file.
#include "core/config/ConfiguracionInicial.h"
#include "app/ui/MainWindow.h"
#include "sales/link/Hosts.h"
#include "fakes/SimulatorProcess.h"
#include "platform/DeploymentSettings.h"
#include "platform/IniFile.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/PrinterDriver.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "sales/ui/wnVentasZun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;

class TestVentasZunSim : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    fakes::SimulatorProcess sim_;

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QString why;
        QVERIFY2(sim_.start(dir_.path(), &why), qPrintable(why));
    }

    void cleanupTestCase() {
        ds_CloseTables();
        sim_.stop();
    }

    void viajeraFromTheMainWindowToTheReceipt() {
        workfolder::set(dir_.path());
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        DeploymentSettings deployment(dir_.filePath("vexa-deployment.ini"));
        QVERIFY(deployment.load());
        QVERIFY(!deployment.value("PaginaActivacionFullmovil").isEmpty()); // the demo's new settings
        QVERIFY(!deployment.value("TelefonoTigo").isEmpty());
        QVERIFY(storage::Database::open(dir_.path()));
        storage::Error error;
        QVERIFY2(config::CrearConfiguracionInicial(deployment, &error), qPrintable(error.message));

        LoginKit& kit = LoginKit::process();
        kit.setHashLimits(HashLimits::minimal());
        QVERIFY(ds_SetPath(dir_.path(), {}, {}, SetPathFolderOnly));
        QVERIFY(ds_CreSec());
        ScriptedLoginUi ui;
        ui.firstSupervisor("ana", "Ana Mora", "clave-1234");
        kit.setUi(&ui);

        ProcessState glo;
        // The demo's receipt switches, as start-up reads them from its quorest.ini.
        IniFile quorest(dir_.filePath("quorest.ini"));
        QVERIFY(quorest.load());
        glo.IMPRIMIRARCHIVO = quorest.intValue("imprimirarchivo", "imprimir", 0);
        glo.NOMBREARCIVO = quorest.value("imprimirarchivo", "nombre");
        QCOMPARE(glo.IMPRIMIRARCHIVO, qint64(1));
        QList<link::LinkMessage> messages;
        ui::EntornoPrincipal e;
        e.mostrar = [&](const link::LinkMessage& m) { messages << m; };
        e.alTerminar = [] {};
        e.quorest = dir_.filePath("quorest.ini");
        e.bandeja = false;
        link::CargarServidores(glo, deployment); // the hosts and pools, as the start-up loads them
        ui::MainWindow w(glo, deployment, e);
        RecordingPrinterDriver driver;
        EntornoVentanaVentasZun zun;
        zun.mostrar = [&](const link::LinkMessage& m) { messages << m; };
        zun.impresora = &driver;
        zun.confirmar = [](QWidget*, const telemas::Confirmacion& c) {
            return c.TIPOTARJETA == QLatin1String("VIAJERA") && c.VALORPIN == 270100; // 5 x 540.1234
        };
        w.setAction("wnVentasZun", wnVentasZun::fabrica(glo, deployment, zun));
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(glo.IP_PUBLICA, QString("127.0.0.1"), 10000);

        ui.signInAs("ana", "clave-1234"); // the card window signs in on its own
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
        QCOMPARE(caption, QString::fromUtf8("F3 = $5 o ¢2,701"));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));

        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("VIA"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(270100));
        QCOMPARE(rows[0].ValorDolar, qint64(500));
        QCOMPARE(rows[0].CodigoVendedor, QString("ana"));
        // The demo prints to the receipt file of its working folder.
        QVERIFY(driver.jobs.isEmpty());
        QFile recibo(dir_.filePath("recibos.txt"));
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        const QByteArray papel = recibo.readAll();
        QVERIFY(papel.contains("ICE VIAJERA 1199\n"));
        QVERIFY(papel.contains("VALOR: 5 Dolares\n"));
        QVERIFY(papel.contains("Vendedor: Ana Mora\n"));
        w.terminar();
        kit.setUi(nullptr);
    }
};

QTEST_MAIN(TestVentasZunSim)
#include "tst_ventaszun_sim.moc"
