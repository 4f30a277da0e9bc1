// The Registro Unico service of vexa-sim as the demo runs it: the demo deployment's keys point the terminal at
// it, a search lists the demo's receipts and the payment of one comes back approved.
#include "SimServiceFixture.h"
#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "services/jps/JpsController.h"
#include "services/jps/RegistroUnico.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::jps;

class TestRegistroUnicoSim : public SimServiceFixture {
    Q_OBJECT

  private slots:
    void buscarYPagar() {
        QVERIFY(SecretBox::setUpInstallation(terminal_.filePath("vexa.key")));
        DeploymentSettings d(terminal_.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        QCOMPARE(d.value("RUClave").size(), 28);
        addDemoConfig(d);
        ProcessState glo;
        glo.URLServiciosPublicos = "http://" + d.value("JpsServidor") + "/integracionvexa/serviciospublicos.php";
        glo.ServidorPredeterminado = "127.0.0.1";

        QVector<link::LinkMessage> mensajes;
        EntornoJps ej;
        ej.mostrar = [&](const link::LinkMessage& m) { mensajes << m; };
        JpsController jps(glo, ej);
        jps.abrir();
        QVector<PagoRU> pagos;
        EntornoRU e;
        e.mostrar = ej.mostrar;
        e.preguntar = [](const QString&, const QString&) { return true; };
        e.registrar = [&](const PagoRU& p) { pagos << p; };
        e.vendedor = [] { return QStringLiteral("demo"); };
        e.nombreVendedor = [] { return QStringLiteral("Cajero Demo"); };
        e.openTimeoutMs = 3000;
        RegistroUnico ru(jps, glo, d, e);
        ru.setTipo(PorCedula);
        ru.setLlave("1-0234-0567");
        QSignalSpy encontrados(&ru, &RegistroUnico::encontrados);
        ru.Buscar();
        // While it waits and after, the ProGol tab's two lists stay: the search changes nothing of its draw.
        QVERIFY(jps.vista().listaMarcadores && jps.vista().listaPartidos);
        QVERIFY(QTest::qWaitFor([&] { return !ru.ocupado(); }, 10000));
        QVERIFY2(mensajes.isEmpty(), qPrintable(mensajes.value(0).text));
        QCOMPARE(ru.vista().recibos.size(), 3);
        // The clerk is told what the search found.
        QCOMPARE(jps.vista().estatus, QStringLiteral("Listo: se encontraron 3 recibos."));
        QCOMPARE(encontrados.size(), 1);
        QCOMPARE(encontrados.first().first().toInt(), 3);
        QVERIFY(jps.vista().listaMarcadores && jps.vista().listaPartidos);
        QCOMPARE(ru.vista().recibos[1].EVENTO, QString());
        ru.PagarEvento(0);
        QVERIFY(QTest::qWaitFor([&] { return !pagos.isEmpty() || !mensajes.isEmpty(); }, 10000));
        QVERIFY2(mensajes.isEmpty(), qPrintable(mensajes.value(0).text));
        QCOMPARE(pagos[0].venta.errorcode, QString("00"));
        QCOMPARE(pagos[0].venta.telefono, QString("1-0234-0567-1"));
        QCOMPARE(pagos[0].venta.valor, qint64(500000));
        QVERIFY(!pagos[0].venta.ice_transid.isEmpty());
    }
};

QTEST_MAIN(TestRegistroUnicoSim)
#include "tst_registro_unico_sim.moc"
#include "moc_SimServiceFixture.cpp"
