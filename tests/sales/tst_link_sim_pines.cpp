// vexa-sim answers the PIN sale window: the companies, the types of a company, and sales of a type (a TITI
// Online code in clear, the others scrambled with the demo's key).
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/SecretBox.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/RequestsPines.h"
#include "sales/link/ServerLink.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace vexa;
using namespace vexa::link;

// Runs a real vexa-sim process and plays a PIN sale against it over a ServerLink: the companies,
// the types of one, then two sales. The temporary directory ties the steps together: the simulator
// is told to write its deployment file there, and the test reads its routes, terminal number and
// key from that file. initTestCase therefore has to see the simulator ready before the test runs.
class TestLinkSimPines : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first: a simulator still running is killed before
    // its directory is deleted.
    QProcess sim;

  private slots:
    void initTestCase() {
        sim.setProgram(QStringLiteral(VEXA_BINARY_DIR "/tools/sim/vexa-sim"));
        sim.setArguments({"--workdir", dir.path(), "--write-deployment", "--ephemeral"});
        // Merged, so that an error printed to stderr also appears in the failure text below.
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start();
        QVERIFY(sim.waitForStarted(5000));
        QByteArray out;
        // Output may come in pieces, so it is gathered until the word appears. The 5 seconds bound
        // each wait, not the whole start.
        while (!out.contains("listo") && sim.waitForReadyRead(5000))
            out += sim.readAll();
        QVERIFY2(out.contains("listo"), out.constData());
    }

    void sellsPinsOfEachCompany() {
        QVERIFY(SecretBox::setUpInstallation(dir.filePath("vexa.key")));
        DeploymentSettings d(dir.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        QCOMPARE(d.value("WebTiti"), QString("www.titi.demo"));
        ProcessState state;
        CargarServidoresPorDefecto(state, LinkSettings::fromDeployment(d));
        Identity id;
        id.detallista = d.sectionValue("Configuracion", "NUMERODETALLISTA");
        id.vendedor = "cajero1";
        id.nombre = "Ana Mora";
        id.chksm = terminalChecksum(dir.path(), d);

        int replies = 0;
        ServerLink link(state, {}, [&](const xml::ReplyDocument&) { ++replies; });
        // The count is taken before sending, so an earlier reply cannot satisfy the wait. A
        // refused send gives false at once.
        auto exchange = [&](const QByteArray& request) {
            const int before = replies;
            return link.send(Route::ConectarServidorPinesVenta(), request) &&
                   QTest::qWaitFor([&] { return replies > before; }, 3000);
        };

        QVERIFY(exchange(pinDis()));
        const xml::ReplyDocument& doc = link.document();
        QCOMPARE(operacion(doc), QString("pin_dis"));
        QCOMPARE(doc.count("codigo"), 4);
        QCOMPARE(doc.count("nombre"), 4);

        QVERIFY(exchange(tipoPin("TITI")));
        QCOMPARE(operacion(link.document()), QString("tipo_pin"));
        QCOMPARE(link.document().count("tipo"), 3);
        QCOMPARE(link.document().attribute("tipo", "nombre"), QString("Paquete Musica 3000"));

        QVERIFY(exchange(venderTipoPin(id, 250000, "TITI", "20")));
        QCOMPARE(operacion(link.document()), QString("respuesta"));
        const QString titi = link.document().text("pin");
        QVERIFY2(QRegularExpression("^TT\\d{2}-\\d{4}-\\d{4}$").match(titi).hasMatch(), qPrintable(titi));

        QVERIFY(exchange(venderTipoPin(id, 250000, "CLE", "3")));
        // The scrambler is built from the deployment file the simulator uses; with another key the
        // digits would not come out.
        const QString cle = deploymentScrambler(d).apply(link.document().text("pin"));
        QVERIFY2(QRegularExpression("^\\d{4}-\\d{4}-\\d{4}$").match(cle).hasMatch(), qPrintable(cle));
        QCOMPARE(link.document().text("pinmsg1"), QString("2200-5050"));
        // A missing or non-numeric text converts to 0 and fails here too.
        QVERIFY(link.document().text("correlativo").toLongLong() > 0);
    }

    void cleanupTestCase() {
        ::kill(pid_t(sim.processId()), SIGTERM);
        QVERIFY(sim.waitForFinished(5000));
    }
};

QTEST_GUILESS_MAIN(TestLinkSimPines)
#include "tst_link_sim_pines.moc"
