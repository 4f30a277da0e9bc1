// RACSA internet access sold from the main window against vexa-sim, as the demo runs it: a fresh working
// folder with the simulator's deployment, the first supervisor, the "RACSA Internet" button, the stock with
// the Gamex rate, the question, the sale, its row and its receipt in the demo's receipt file.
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
#include "platform/Scrambler.h"
#include "sales/link/Requests.h"
#include "sales/ui/wnMacrotel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;

class TestMacrotelSim : public QObject {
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

    void racsaFromTheMainWindowToTheReceipt() {
        workfolder::set(dir_.path());
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        DeploymentSettings deployment(dir_.filePath("vexa-deployment.ini"));
        QVERIFY(deployment.load());
        QCOMPARE(deployment.value("TelefonoSoporte"), QString("2290-0000")); // the demo's support line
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
        EntornoVentanaMacrotel mac;
        mac.mostrar = [&](const link::LinkMessage& m) { messages << m; };
        mac.impresora = &driver;
        QStringList preguntas;
        mac.preguntar = [&](QWidget*, const QString& texto, const QString&) {
            preguntas << texto;
            return true;
        };
        w.setAction("wnMacrotel", wnMacrotel::fabrica(glo, deployment, mac));
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(glo.IP_PUBLICA, QString("127.0.0.1"), 10000);

        ui.signInAs("ana", "clave-1234"); // the internet PIN window signs in on its own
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
        QCOMPARE(caption, QString::fromUtf8("F5 = Gamex Kids $  7.95 o ¢ 4,294"));
        QCOMPARE(preguntas, QStringList{"Va vender un PIN RACSA INTERNET de 1800 COLONES\n\rQuiere continuar?"});
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));

        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("RAC"));
        QCOMPARE(rows[0].ValorTarjeta, qint64(180000));
        QCOMPARE(rows[0].RacHoras, qint64(5));
        QCOMPARE(rows[0].CodigoVendedor, QString("ana"));
        const QString login = link::deploymentScrambler(deployment).apply(rows[0].PinSecreto);
        QVERIFY2(login.startsWith("rac"), qPrintable(login));
        // The demo prints to the receipt file of its working folder.
        QVERIFY(driver.jobs.isEmpty());
        QFile recibo(dir_.filePath("recibos.txt"));
        QVERIFY(recibo.open(QIODevice::ReadOnly));
        const QByteArray papel = recibo.readAll();
        QVERIFY(papel.contains("RACSA / INTERNET\n"));
        QVERIFY(papel.contains("VALOR: 1800 COLONES\n"));
        QVERIFY(papel.contains("5 HORAS\n"));
        QVERIFY(papel.contains("Vendedor: Ana Mora\n"));
        QVERIFY(papel.contains(" " + login.toLatin1() + "\n"));
        QVERIFY(papel.contains(" " + rows[0].RacZip.toLatin1() + "\n"));
        w.terminar();
        kit.setUi(nullptr);
    }
};

QTEST_MAIN(TestMacrotelSim)
#include "tst_macrotel_sim.moc"
