// A service's logic against vexa-sim, as the demo runs it: the fixture the simulator tests of the services
// share (tst_jps_sim.cpp, tst_registro_unico_sim.cpp, tst_yuplon_sim.cpp). The simulator starts once on a
// fresh terminal folder, where it writes the demo's deployment and key, and the terminal's tables open there.
// A test then loads the deployment and talks to the simulator's services.
#pragma once

#include "fakes/SimulatorProcess.h"
#include "fakes/TestTerminal.h"
#include "platform/DeploymentSettings.h"
#include "platform/storage/Rows.h"

#include <QTest>

// A test class derives from this and adds its test functions. Its meta-object is generated where a test
// includes "moc_SimServiceFixture.cpp".
class SimServiceFixture : public QObject {
    Q_OBJECT

  protected:
    vexa::fakes::TestTerminal terminal_;
    vexa::fakes::SimulatorProcess sim_;

    // The first configuration record, with the demo's shop number and the counter at 40.
    void addDemoConfig(const vexa::DeploymentSettings& d) {
        vexa::storage::Configuracion con;
        con.CODIGO = 1;
        con.NUMERODETALLISTA = d.sectionValue("Configuracion", "NUMERODETALLISTA");
        con.CORRELATIVOACTUAL = 40;
        QString why;
        QVERIFY2(vexa::fakes::addConfig(con, &why), qPrintable(why));
    }

  private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(sim_.start(terminal_.path(), &why), qPrintable(why));
        QVERIFY2(terminal_.openTables(&why), qPrintable(why));
    }

    void cleanupTestCase() {
        QVERIFY(sim_.stop());
    }
};
