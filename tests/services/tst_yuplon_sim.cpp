// The Yuplon service of vexa-sim as the demo runs it: the demo deployment's keys point the terminal at it, the
// offers list, a coupon sale comes back approved with its code, and a buyer the simulator refuses is refused.
#include "SimServiceFixture.h"
#include "core/ProcessState.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "services/yuplon/CompraYuplon.h"
#include "services/yuplon/OfertasYuplon.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace vexa;
using namespace vexa::yuplon;

// Carries one purchase through both controllers: the offers are fetched from the address in the
// demo settings, one is selected, and that selection is handed to the CompraController. The two
// share glo and a single message list, so an empty list after a step means neither has complained.
// The steps depend on each other in this order, and the refused second sale is judged against what
// the first one left.
class TestYuplonSim : public SimServiceFixture {
    Q_OBJECT

  private slots:
    void listarYComprar() {
        QVERIFY(SecretBox::setUpInstallation(terminal_.filePath("vexa.key")));
        DeploymentSettings d(terminal_.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        addDemoConfig(d);
        ProcessState glo;
        glo.ServidorPredeterminado = "127.0.0.1";

        QVector<link::LinkMessage> mensajes;
        EntornoOfertas eo;
        eo.mostrar = [&](const link::LinkMessage& m) { mensajes << m; };
        eo.host = d.value("ServidorOfertasYuplon");
        eo.port = quint16(d.value("PuertoOfertasYuplon").toUInt());
        OfertasController ofertas(glo, eo);
        ofertas.BuscarOferta();
        QVERIFY(QTest::qWaitFor([&] { return !ofertas.buscando(); }, 10000));
        // value(0) gives a default message when the list is empty, where indexing would assert.
        QVERIFY2(mensajes.isEmpty(), qPrintable(mensajes.value(0).text));
        QCOMPARE(glo.QMO.size(), 3);
        QVERIFY(ofertas.seleccionar(1));
        QCOMPARE(glo.QMOActual.CODIGO, QString("YU1002"));

        QVector<VentaYuplonHecha> ventas;
        EntornoCompra e;
        e.mostrar = eo.mostrar;
        // Answers Yes to every question, so the sale runs without a window.
        e.preguntar = [](const QString&, const QString&) { return true; };
        e.registrar = [&](const VentaYuplonHecha& h) { ventas << h; };
        e.vendedor = [] { return QStringLiteral("demo"); };
        e.nombreVendedor = [] { return QStringLiteral("Cajero Demo"); };
        e.host = d.value("ServidorYuplon");
        e.port = quint16(d.value("PuertoYuplon").toUInt());
        e.openTimeoutMs = 3000;
        // Built only after seleccionar(), because the purchase is made for the offer in
        // glo.QMOActual.
        CompraController compra(glo, glo.QMOActual, e);
        compra.SolicitarVentaYuplon({"1-0234-0567", "Ana Solis", "88887777", "ana@example.com"});
        // Waits for either outcome, so an unexpected refusal fails at once with its text instead
        // of using up the 10 s.
        QVERIFY(QTest::qWaitFor([&] { return !ventas.isEmpty() || !mensajes.isEmpty(); }, 10000));
        QVERIFY2(mensajes.isEmpty(), qPrintable(mensajes.value(0).text));
        QCOMPARE(ventas[0].venta.errorcode, QString("00"));
        // Held in hundredths: 1500000 is 15,000.00.
        QCOMPARE(ventas[0].venta.valor, qint64(1500000));
        QVERIFY(ventas[0].venta.pin.startsWith("YUP-"));
        QVERIFY(!ventas[0].venta.correlativo.isEmpty());

        // Only the last digit of the cedula differs from the first buyer, so the refusal hangs on
        // that number.
        compra.SolicitarVentaYuplon({"1-0234-0569", "Ana Solis", "88887777", "ana@example.com"});
        QVERIFY(QTest::qWaitFor([&] { return !mensajes.isEmpty(); }, 10000));
        QCOMPARE(mensajes[0].text, QString("12  Cliente no puede comprar cupones"));
        // The refused sale never reaches registrar.
        QCOMPARE(ventas.size(), 1);
    }
};

QTEST_MAIN(TestYuplonSim)
#include "tst_yuplon_sim.moc"
#include "moc_SimServiceFixture.cpp"
