// vexa-sim answers the TelePlus operations as the demo shows them: a collection, the activation's price
// and the activation approved with today's date, and the contract it refuses.
#include "fakes/SimulatorProcess.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/ServerLink.h"
#include "services/teleplus/TelePlusRequests.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vexa;
using namespace vexa::link;

// Drives the simulator through the program's own request builders and ServerLink, so the requests,
// the exchange and the reading of replies are checked together. Qt runs initTestCase first, and
// the test slot is skipped when that fails.
class TestTelePlusSim : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Declared after dir_, so it is destroyed first and the directory it was started in outlives
    // it.
    fakes::SimulatorProcess sim_;

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QString why;
        QVERIFY2(sim_.start(dir_.path(), &why), qPrintable(why));
    }

    void cleanupTestCase() {
        sim_.stop();
    }

    void answersTheThreeOperations() {
        QVERIFY(SecretBox::setUpInstallation(dir_.filePath("vexa.key")));
        // Read from the directory handed to sim_.start. The retailer number and the terminal
        // checksum of the identity come from these settings.
        DeploymentSettings d(dir_.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        ProcessState state;
        CargarServidoresPorDefecto(state, LinkSettings::fromDeployment(d));
        Identity id{"maria", "Maria Rojas", d.sectionValue("Configuracion", "NUMERODETALLISTA"),
                    terminalChecksum(dir_.path(), d), ""};

        int replies = 0;
        ServerLink link(state, {}, [&](const xml::ReplyDocument&) { ++replies; });
        auto exchange = [&](const QByteArray& request) {
            // The count is taken before sending, so a reply that arrives during send still counts.
            // A failed send or 3 seconds without a reply gives false.
            const int before = replies;
            return link.send(teleplus::ConectarTelePlus(), request) &&
                   QTest::qWaitFor([&] { return replies > before; }, 3000);
        };

        QVERIFY(exchange(teleplus::tvpActivacionMonto(id)));
        QCOMPARE(operacion(link.document()), QString("tvp_activacion_monto"));
        QCOMPARE(link.document().text("errorcode"), QString("00"));
        // Amounts are read with two decimals, so 1500000 stands for 15000.00.
        QCOMPARE(link.document().scaled("valor", 2), qint64(1500000));

        teleplus::Cobro c{teleplus::valorCampo("5000"), "C-1", "Luis Mora", QDate::currentDate(), 816};
        QVERIFY(exchange(teleplus::teleplus(id, c)));
        QCOMPARE(link.document().text("errorcode"), QString("00"));
        QCOMPARE(link.document().scaled("valor", 2), qint64(500000));
        QCOMPARE(replyDate(link.document()), QDate::currentDate());
        QVERIFY(replyTime(link.document()) > 0);
        QVERIFY(link.document().integer("idtrans") > 0);
        QVERIFY(!storedText(link.document(), "identity").isEmpty());

        c.contrato = "99999";
        // Each payment request carries its own number: 816 for the approved collection, 817 here,
        // 818 for the activation.
        ++c.correlativo;
        QVERIFY(exchange(teleplus::teleplus(id, c)));
        QCOMPARE(link.document().text("errorcode"), QString("05"));

        teleplus::Activacion a{1500000, "", "Ana Solano", "88887777", "", QDate::currentDate(), 818};
        QVERIFY(exchange(teleplus::tvpActivacion(id, a)));
        QCOMPARE(operacion(link.document()), QString("tvp_activacion"));
        QCOMPARE(link.document().text("errorcode"), QString("00"));
        QVERIFY(storedText(link.document(), "num_serie").startsWith("TVP"));
    }
};

// No window system is needed; the core application still gives qWaitFor its event loop.
QTEST_GUILESS_MAIN(TestTelePlusSim)
#include "tst_teleplus_sim.moc"
