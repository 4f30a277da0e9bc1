// The main window against vexa-sim, as the demo runs it: the fixture the simulator tests share
// (tst_main_sim.cpp, tst_macrotel_sim.cpp, tst_ventaszun_sim.cpp, tst_venderpines_sim.cpp, and the SANAA
// windows' tst_sanaa_sim.cpp, which opens them without the main window). The simulator
// starts once on a fresh working folder where it writes the demo's deployment and key; each test finds that
// deployment loaded, the tables open with the first configuration record made from it, and the sign-in kit
// asking for the first supervisor (ana, "Ana Mora"). The test then builds the main window, opens it and sells.
#pragma once

#include "app/ui/MainWindow.h"
#include "core/config/ConfiguracionInicial.h"
#include "fakes/SimulatorProcess.h"
#include "platform/DeploymentSettings.h"
#include "platform/IniFile.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Storage.h"
#include "sales/link/Hosts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vexa;
using namespace vexa::login;

// A test class derives from this and adds its test functions. Its meta-object is generated where a test
// includes "moc_SimMainWindowFixture.cpp".
class SimMainWindowFixture : public QObject {
    Q_OBJECT

  protected:
    QTemporaryDir dir_;
    fakes::SimulatorProcess sim_;
    DeploymentSettings deployment_;
    ScriptedLoginUi ui_;
    ProcessState glo_;
    QList<link::LinkMessage> messages_; // what the main window and the sale windows show the clerk
    std::unique_ptr<ui::MainWindow> window_;
    int simStartMs_ = 5000; // how long the simulator may take to say it is ready

    // The demo's receipt switches, as start-up reads them from its quorest.ini.
    void readReceiptSwitches() {
        IniFile quorest(dir_.filePath("quorest.ini"));
        QVERIFY(quorest.load());
        glo_.IMPRIMIRARCHIVO = quorest.intValue("imprimirarchivo", "imprimir", 0);
        glo_.NOMBREARCIVO = quorest.value("imprimirarchivo", "nombre");
    }

    // The main window over the simulator's hosts and pools, as the start-up loads them.
    ui::MainWindow& mainWindow() {
        ui::EntornoPrincipal e;
        e.mostrar = [this](const link::LinkMessage& m) { messages_ << m; };
        e.alTerminar = [] {};
        e.quorest = dir_.filePath("quorest.ini");
        e.bandeja = false;
        link::CargarServidores(glo_, deployment_);
        window_ = std::make_unique<ui::MainWindow>(glo_, deployment_, e);
        return *window_;
    }

    // The demo's receipt file in the working folder (empty when it cannot be read).
    QByteArray receiptFile() {
        QFile recibo(dir_.filePath("recibos.txt"));
        [&] { QVERIFY(recibo.open(QIODevice::ReadOnly)); }();
        return recibo.readAll();
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QString why;
        QVERIFY2(sim_.start(dir_.path(), &why, simStartMs_), qPrintable(why));
    }

    // The first start of the demo: installation key, deployment, tables, first configuration record, and the
    // sign-in kit that asks for the first supervisor.
    void init() {
        workfolder::set(dir_.path());
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        deployment_ = DeploymentSettings(dir_.filePath("vexa-deployment.ini"));
        QVERIFY(deployment_.load());
        QVERIFY(storage::Database::open(dir_.path()));
        storage::Error error;
        QVERIFY2(config::CrearConfiguracionInicial(deployment_, &error), qPrintable(error.message));

        LoginKit& kit = LoginKit::process();
        kit.setHashLimits(HashLimits::minimal());
        QVERIFY(ds_SetPath(dir_.path(), {}, {}, SetPathFolderOnly));
        QVERIFY(ds_CreSec());
        ui_.firstSupervisor("ana", "Ana Mora", "clave-1234"); // a fresh install asks for its first supervisor
        kit.setUi(&ui_);
    }

    void cleanup() {
        window_.reset();
        LoginKit::process().setUi(nullptr);
    }

    void cleanupTestCase() {
        ds_CloseTables();
        sim_.stop();
    }
};
