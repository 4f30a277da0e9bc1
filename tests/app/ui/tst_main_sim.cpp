// The main window against vexa-sim, as the demo runs it: a fresh working folder with the simulator's
// deployment, the first configuration record made from it, a sign-in, the balance in the status bar and the
// public address in "Acerca de...".
#include "core/config/ConfiguracionInicial.h"
#include "app/ui/MainWindow.h"
#include "sales/link/Hosts.h"
#include "fakes/SimulatorProcess.h"
#include "platform/ui/BrowserPane.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Storage.h"
#include "platform/ui/BrowserPane.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;

class TestMainSim : public QObject {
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

    void mainWindowShowsTheBalanceAndTheAddress() {
        workfolder::set(dir_.path());
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        DeploymentSettings deployment(dir_.filePath("vexa-deployment.ini"));
        QVERIFY(deployment.load());
        QVERIFY(storage::Database::open(dir_.path()));
        storage::Error error;
        QVERIFY2(config::CrearConfiguracionInicial(deployment, &error), qPrintable(error.message));

        LoginKit& kit = LoginKit::process();
        kit.setHashLimits(HashLimits::minimal());
        QVERIFY(ds_SetPath(dir_.path(), {}, {}, SetPathFolderOnly));
        QVERIFY(ds_CreSec());
        ScriptedLoginUi ui;
        ui.firstSupervisor("ana", "Ana Mora", "clave-1234"); // a fresh install asks for its first supervisor
        kit.setUi(&ui);

        ProcessState glo;
        QList<link::LinkMessage> messages;
        ui::EntornoPrincipal e;
        e.mostrar = [&](const link::LinkMessage& m) { messages << m; };
        e.alTerminar = [] {};
        e.quorest = dir_.filePath("quorest.ini");
        e.bandeja = false;
        link::CargarServidores(glo, deployment); // the hosts and pools, as the start-up loads them
        ui::MainWindow w(glo, deployment, e);
        QVERIFY(w.abrir());
        auto* zone2 = w.findChild<QLabel*>("StatusZona2");
        // MostrarSaldo is 1 without a quorest.ini: "Saldo: 0" at opening, then the silent query's answer.
        QTRY_COMPARE_WITH_TIMEOUT(zone2->text(), QString("Saldo:         500,000"), 10000);
        QTRY_COMPARE(glo.IP_PUBLICA, QString("127.0.0.1"));
        // The information tab shows the simulator's page, and "Ventas Diarias Web" its sales page.
        QTRY_VERIFY(w.browser()->pageText().contains("Red de recargas"));
        QVERIFY(w.trigger("REPORTESVENTASDIARIAS"));
        QTRY_VERIFY(w.browser()->pageText().contains("Ventas del dia"));
        QCOMPARE(w.browser()->url().query(), QString("detallista=1234567"));

        QString ip;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            QWidget* about = QApplication::activeModalWidget();
            ip = about->findChild<QLabel*>("GLO:IP_PUBLICA")->text();
            about->close();
        });
        QVERIFY(w.trigger("ACCIONESACERCADE"));
        QCOMPARE(ip, QString("127.0.0.1"));
        QVERIFY(messages.isEmpty());
        w.terminar();
        kit.setUi(nullptr);
    }
};

QTEST_MAIN(TestMainSim)
#include "tst_main_sim.moc"
