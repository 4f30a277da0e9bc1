// A TITI Online code sold from the main window against vexa-sim, as the demo runs it: a fresh working folder with
// the simulator's deployment, the first supervisor, the "TITI ONLINE" button, the TITI types from the simulator,
// the sale, its row, the type cache and its receipt in the demo's receipt file.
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
#include "sales/ui/wnVenderPines.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;

class TestVenderPinesSim : public QObject {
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

    void titiFromTheMainWindowToTheReceipt() {
        workfolder::set(dir_.path());
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        DeploymentSettings deployment(dir_.filePath("vexa-deployment.ini"));
        QVERIFY(deployment.load());
        QCOMPARE(deployment.value("WebTiti"), QString("www.titi.demo"));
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
        IniFile quorest(dir_.filePath("quorest.ini"));
        QVERIFY(quorest.load());
        glo.IMPRIMIRARCHIVO = quorest.intValue("imprimirarchivo", "imprimir", 0);
        glo.NOMBREARCIVO = quorest.value("imprimirarchivo", "nombre");
        QList<link::LinkMessage> messages;
        ui::EntornoPrincipal e;
        e.mostrar = [&](const link::LinkMessage& m) { messages << m; };
        e.alTerminar = [] {};
        e.quorest = dir_.filePath("quorest.ini");
        e.bandeja = false;
        link::CargarServidores(glo, deployment); // the hosts and pools, as the start-up loads them
        ui::MainWindow w(glo, deployment, e);
        RecordingPrinterDriver driver;
        QStringList preguntas;
        EntornoVentanaVenderPines pines;
        pines.mostrar = [&](const link::LinkMessage& m) { messages << m; };
        pines.impresora = &driver;
        pines.preguntar = [&](QWidget*, const QString& texto, const QString&) {
            preguntas << texto;
            return true;
        };
        pines.confirmar = [](QWidget*, const telemas::Confirmacion& c) {
            return c.MONEDA == QLatin1String("COLONES") && c.VALORPIN == 250000;
        };
        w.setAction("wnVenderPines", wnVenderPines::fabrica(glo, deployment, pines));
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(glo.IP_PUBLICA, QString("127.0.0.1"), 10000);

        ui.signInAs("ana", "clave-1234"); // the PIN window signs in on its own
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
        QCOMPARE(tipos, (QStringList{"10", "20", "30"}));
        QCOMPARE(preguntas, QStringList{"Esta seguro que va vender un PIN TITI Online de Paquete Juegos 2500 Valor:2500"});
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));

        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("TITI"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(250000));
        QCOMPARE(rows[0].Tasa, qint64(200000));
        QCOMPARE(storage::TypedTable<storage::TipoPin>().all().size(), 3);
        QVERIFY(driver.jobs.isEmpty());
        QFile recibo(dir_.filePath("recibos.txt"));
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        const QByteArray papel = recibo.readAll();
        QVERIFY(papel.contains("TITI ONLINE\n"));
        QVERIFY(papel.contains("Paquete Juegos 2500\n"));
        QVERIFY(papel.contains("1. Ingrese al sitio www.titi.demo  \n"));
        w.terminar();
        kit.setUi(nullptr);
    }
};

QTEST_MAIN(TestVenderPinesSim)
#include "tst_venderpines_sim.moc"
