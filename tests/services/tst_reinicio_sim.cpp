// vexa-sim restarted on the same working folder, as `./run` restarts the demo: the transaction numbers go on
// after the last one it gave (a terminal already holds rows under those), a top-up made before the restart is
// still found by its re-query, the balance stays where it was, the web log still lists the sales of the day,
// the SANAA bills paid stay paid under their confirmation numbers and the SIMs activated stay activated. One simulator per folder: a second one, or one started where a terminal is open, leaves the folder,
// the deployment and the ports as they are; a damaged state is never taken for a fresh one.
#include "SimDemo.h"

#include "fakes/SimulatorProcess.h"
#include "fakes/TestTerminal.h"
#include "platform/WorkFolderLock.h"
#include "sales/link/Replies.h"
#include "services/activacion/ActivacionController.h"
#include "services/sanaa/TramaSanaa.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vexa;
using namespace vexa::link;
using vexa::testing::Demo;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A SANAA bill as a consult or a payment of it reads it.
GrupoSanaa sanaaReply(Demo& demo, const QByteArray& request, sanaa::Lectura lectura) {
    GrupoSanaa bill;
    sanaa::leerRespuesta(demo.sanaa(request), bill, lectura);
    return bill;
}

GrupoSanaa consult(Demo& demo, const QString& aviso) {
    sanaa::DatosTrama datos{"CAJA000017", "3", 1, QDateTime::currentDateTime()};
    return sanaaReply(demo, sanaa::tramaConsulta(aviso, datos), sanaa::Lectura::Todo);
}

// Consults the bill, then pays it with the BCID the consult gave.
GrupoSanaa pay(Demo& demo, const QString& aviso) {
    const GrupoSanaa bill = consult(demo, aviso);
    return sanaaReply(demo, sanaa::tramaPago(aviso.toLongLong(), bill.BCID, "3"), sanaa::Lectura::SoloPago);
}

activacion::Solicitante activationClient(const Demo& demo) {
    activacion::Solicitante s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = demo.activacionPort();
    s.detallista = demo.identity().detallista;
    s.usuario = demo.identity().nombre;
    return s;
}

QStringList simIds(Demo& demo) {
    xml::ReplyDocument doc;
    QStringList out;
    if (doc.load(demo.get(activacion::urlSimsAsignados(activationClient(demo)))))
        for (const activacion::SimAsignado& sim : activacion::leerSims(doc))
            out << sim.id;
    return out;
}

// Today's activations: "serie identificacion".
QStringList activations(Demo& demo) {
    xml::ReplyDocument doc;
    QStringList out;
    if (doc.load(demo.get(
            activacion::urlListadoActivacion(activationClient(demo), "Activados", QDate::currentDate()))))
        for (const activacion::Activacion& a : activacion::leerActivaciones(doc))
            out << a.serie + ' ' + a.identificacion;
    out.sort();
    return out;
}

// The simulator's exit code after a start that did not get to "listo".
int exitCodeOf(fakes::SimulatorProcess& sim) {
    sim.process().waitForFinished(5000);
    return sim.process().exitStatus() == QProcess::NormalExit ? sim.process().exitCode() : -1;
}

} // namespace

class TestReinicioSim : public QObject {
    Q_OBJECT

  private slots:
    void countersAndTheDayGoOnAfterARestart() {
        fakes::TestTerminal terminal;
        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY2(sim.start(terminal.path(), &why), qPrintable(why));
        Demo demo(terminal.path());
        QVERIFY(demo.load());

        QVERIFY(demo.pin());
        const qint64 pinTrx = demo.reply().integer("correlativo");
        const QString pinSerial = demo.reply().text("num_serie");
        QVERIFY(demo.topUp(815));
        QCOMPARE(demo.reply().text("errorcode"), QString("00"));
        const qint64 topUpTrx = demo.reply().integer("correlativo");
        const QString transid = demo.reply().text("ice_transid");
        QCOMPARE(topUpTrx, pinTrx + 1);
        QVERIFY(demo.balance());
        const qint64 balance = demo.reply().integer("saldo");
        QVERIFY(sim.stop());

        QVERIFY2(sim.start(terminal.path(), &why), qPrintable(why));
        QVERIFY(demo.load()); // the restart listens on other ports and says so in the deployment
        QVERIFY(demo.topUp(816));
        QCOMPARE(demo.reply().text("errorcode"), QString("00"));
        const qint64 afterRestart = demo.reply().integer("correlativo");
        const QString transidAfter = demo.reply().text("ice_transid");
        QCOMPARE(afterRestart, topUpTrx + 1);
        // The top-up of before the restart is found by its re-query, as it was made.
        QVERIFY(demo.requery(815));
        QCOMPARE(operacion(demo.reply()), QString("ta_ice_rec"));
        QCOMPARE(demo.reply().text("errorcode"), QString("00"));
        QCOMPARE(demo.reply().integer("correlativo"), topUpTrx);
        QCOMPARE(demo.reply().text("ice_transid"), transid);
        QVERIFY(demo.balance());
        QCOMPARE(demo.reply().integer("saldo"), balance - 1000);

        // The web log of the day lists the sales of before the restart and the one after it (a top-up under
        // the telephone as the request sends it, with its country code).
        const QMap<qint64, QString> expected{
            {pinTrx, "MOV " + pinSerial + " 2500 maria"},
            {topUpTrx, "ICETA 50688881234-" + transid + " 1000 maria"},
            {afterRestart, "ICETA 50688881234-" + transidAfter + " 1000 maria"},
        };
        QCOMPARE(demo.webLog(), expected);
        QVERIFY(sim.stop());

        // What the simulator keeps is its user's only.
        const QString kept = QDir(terminal.path()).filePath("simulador/estado.json");
        QVERIFY(QFile::exists(kept));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(kept) & others, QFile::Permissions());
        QCOMPARE(QFile::permissions(QDir(terminal.path()).filePath("simulador")) & others,
                 QFile::Permissions());
    }

    // The SANAA bills paid before a restart stay paid under their confirmation numbers, and the numbers go on
    // after them (a closing lists each payment by its number); the SIMs activated stay activated.
    void sanaaPaymentsAndActivationsGoOnAfterARestart() {
        QTemporaryDir dir;
        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        Demo demo(dir.path());
        QVERIFY(demo.load());

        const GrupoSanaa paid = pay(demo, "1234567890");
        QCOMPARE(paid.ErrorMessage.trimmed(), QString("PAGO EXITOSO"));
        QCOMPARE(paid.Confirmacion, QString("7000000001"));
        QCOMPARE(simIds(demo), QStringList({"11", "12", "13"}));
        activacion::Formulario form;
        form.IDENTIFICACION = "304440555";
        form.NOMBRE = "Ana Solis";
        const activacion::SimAsignado chosen{"8950601000000000011", "11", "", "Prepago Kolbi"};
        QVERIFY(demo.get(activacion::urlRegistrarSim(activationClient(demo), form, chosen))
                    .contains("RegistrarSIMVexaOutput"));
        const QStringList activated = activations(demo);
        QVERIFY(activated.contains("8950601000000000011 304440555"));
        QVERIFY(sim.stop());

        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        QVERIFY(demo.load());
        const GrupoSanaa before = consult(demo, "1234567890");
        QCOMPARE(before.Pagado, QString("1"));
        QCOMPARE(before.Confirmacion, QString("7000000001"));
        QCOMPARE(pay(demo, "1234567890").Confirmacion.trimmed(), QString()); // paid already
        const GrupoSanaa next = pay(demo, "2000000001");
        QCOMPARE(next.ErrorMessage.trimmed(), QString("PAGO EXITOSO"));
        QCOMPARE(next.Confirmacion, QString("7000000002"));
        QCOMPARE(simIds(demo), QStringList({"12", "13"}));
        QCOMPARE(activations(demo), activated);
        QVERIFY(sim.stop());
    }

    // A SANAA payment whose confirmation cannot be kept is refused, its bill left unpaid and its number not
    // used up.
    void aSanaaPaymentThatCannotBeKeptIsRefused() {
        QTemporaryDir dir;
        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        Demo demo(dir.path());
        QVERIFY(demo.load());
        const QString kept = dir.filePath("simulador/estado.json");
        QVERIFY(QDir().mkpath(kept));

        const GrupoSanaa refused = pay(demo, "1234567890");
        QCOMPARE(refused.ErrorMessage.trimmed(), QString("EL SIMULADOR NO PUDO GUARDAR SU ESTADO"));
        QCOMPARE(refused.Confirmacion.trimmed(), QString());
        QCOMPARE(consult(demo, "1234567890").Pagado, QString("0"));

        QVERIFY(QDir(kept).removeRecursively());
        QCOMPARE(pay(demo, "1234567890").Confirmacion, QString("7000000001"));
        QVERIFY(sim.stop());
    }

    // A sale whose number cannot be kept is refused and its number not used up: given and then forgotten, it
    // would be given again after a restart.
    void aSaleThatCannotBeKeptIsRefused() {
        QTemporaryDir dir;
        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        Demo demo(dir.path());
        QVERIFY(demo.load());
        QVERIFY(demo.balance());
        const qint64 balance = demo.reply().integer("saldo");
        // A folder where the state file goes: the file cannot be put in its place.
        const QString kept = dir.filePath("simulador/estado.json");
        QVERIFY(QDir().mkpath(kept));

        QVERIFY(demo.topUp(700));
        QCOMPARE(operacion(demo.reply()), QString("ta_ice_rec"));
        QCOMPARE(demo.reply().text("errorcode"), QString("99"));
        QCOMPARE(demo.reply().text("errordes"), QString("El simulador no pudo guardar su estado"));
        QVERIFY(!demo.reply().has("correlativo"));
        QVERIFY(demo.balance());
        QCOMPARE(demo.reply().integer("saldo"), balance);

        QVERIFY(QDir(kept).removeRecursively());
        QVERIFY(demo.topUp(701));
        QCOMPARE(demo.reply().text("errorcode"), QString("00"));
        QCOMPARE(demo.reply().integer("correlativo"),
                 5001); // the first number, as the refused sale never had it
        QVERIFY(demo.requery(701));
        QCOMPARE(demo.reply().text("errorcode"), QString("00"));
        QCOMPARE(demo.webLog().keys(), QList<qint64>{5001});
        QVERIFY(sim.stop());
    }

    // A second simulator on a folder whose simulator runs ends at once: the deployment stays pointing at the
    // first one, which goes on answering.
    void aSecondSimulatorLeavesTheFolderAlone() {
        QTemporaryDir dir;
        fakes::SimulatorProcess first, second;
        QString why;
        QVERIFY2(first.start(dir.path(), &why), qPrintable(why));
        const QByteArray deployment = bytesOf(dir.filePath("vexa-deployment.ini"));
        QVERIFY(!deployment.isEmpty());

        QVERIFY(!second.start(dir.path(), &why));
        QCOMPARE(exitCodeOf(second), 3);
        QVERIFY2(why.contains("ya hay un simulador abierto"), qPrintable(why));
        QCOMPARE(bytesOf(dir.filePath("vexa-deployment.ini")), deployment);

        Demo demo(dir.path());
        QVERIFY(demo.load());
        QVERIFY(demo.topUp(900));
        QCOMPARE(demo.reply().text("errorcode"), QString("00"));
        QVERIFY(first.stop());
    }

    // Where a terminal is open (it holds the folder's lock), the simulator does not rewrite its deployment.
    void aRunningTerminalKeepsItsDeployment() {
        QTemporaryDir dir;
        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        QVERIFY(sim.stop());
        const QByteArray deployment = bytesOf(dir.filePath("vexa-deployment.ini"));

        WorkFolderLock terminal;
        QCOMPARE(terminal.take(dir.path(), &why), WorkFolderLock::Result::Taken);
        QVERIFY(!sim.start(dir.path(), &why));
        QCOMPARE(exitCodeOf(sim), 4);
        QVERIFY2(why.contains("el terminal esta abierto"), qPrintable(why));
        QCOMPARE(bytesOf(dir.filePath("vexa-deployment.ini")), deployment);

        terminal.release(); // the terminal has ended: the demo starts again
        QVERIFY2(sim.start(dir.path(), &why), qPrintable(why));
        QVERIFY(sim.stop());
    }

    // A state the simulator cannot read stops it: numbering from the start again would give numbers the
    // terminal already holds.
    void aDamagedStateIsNotStartedOver() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("simulador"));
        const QString kept = dir.filePath("simulador/estado.json");
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"correlativo\": \"50");
        f.close();

        fakes::SimulatorProcess sim;
        QString why;
        QVERIFY(!sim.start(dir.path(), &why));
        QCOMPARE(exitCodeOf(sim), 1);
        QVERIFY2(why.contains("esta danado"), qPrintable(why));
        QCOMPARE(bytesOf(kept), QByteArray("{\"correlativo\": \"50"));
        QVERIFY(!QFile::exists(dir.filePath("vexa-deployment.ini")));
    }
};

QTEST_MAIN(TestReinicioSim)
#include "tst_reinicio_sim.moc"
