// vexa-sim restarted on the same working folder, as `./run` restarts the demo: the transaction numbers go on
// after the last one it gave (a terminal already holds rows under those), a top-up made before the restart is
// still found by its re-query, the balance stays where it was, and the web log still lists the sales of the
// day. One simulator per folder: a second one, or one started where a terminal is open, leaves the folder,
// the deployment and the ports as they are; a damaged state is never taken for a fresh one.
#include "fakes/SimulatorProcess.h"
#include "fakes/TestTerminal.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolderLock.h"
#include "receipts/bitacora/BitacoraWeb.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vexa;
using namespace vexa::link;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A terminal of the demo talking to the simulator of its folder, as the deployment there points it.
class Demo {
  public:
    explicit Demo(const QString& folder) : folder_(folder) {}

    // Loads the deployment the simulator wrote; false when it cannot.
    bool load() {
        if (!SecretBox::setUpInstallation(QDir(folder_).filePath("vexa.key")))
            return false;
        DeploymentSettings d(QDir(folder_).filePath("vexa-deployment.ini"));
        if (!d.load())
            return false;
        state_ = ProcessState{};
        CargarServidoresPorDefecto(state_, LinkSettings::fromDeployment(d));
        id_ = Identity{};
        id_.detallista = d.sectionValue("Configuracion", "NUMERODETALLISTA");
        id_.vendedor = "maria";
        id_.nombre = "Maria Rojas";
        id_.chksm = terminalChecksum(folder_, d);
        link_ = std::make_unique<ServerLink>(state_, LinkOptions{},
                                             [this](const xml::ReplyDocument&) { ++replies_; });
        return true;
    }

    // Sends `request` and waits for its reply; false when none came.
    bool exchange(const Route& route, const QByteArray& request) {
        const int before = replies_;
        return link_->send(route, request) && QTest::qWaitFor([&] { return replies_ > before; }, 5000);
    }
    const xml::ReplyDocument& reply() const { return link_->document(); }

    bool topUp(qint64 correlativo) {
        TopUp t;
        t.kind = TopUpKind::Kolbi;
        t.monto = 1000;
        t.telefono = "88881234";
        t.fecha = QDate::currentDate();
        t.correlativo = correlativo;
        return exchange(Route::ConectarServidorOperador(TopUpKind::Kolbi), recarga(id_, t));
    }
    bool requery(qint64 correlativo) {
        return exchange(Route::ConectarServidorOperador(TopUpKind::Kolbi), reconsulta(id_, correlativo));
    }
    bool balance() { return exchange(Route::ConectarPinesMain(), saldo(id_)); }
    bool pin() { return exchange(Route::ConectarServidorPinesRecarga(), vender(id_, 250000, "MOV")); }

    // Today's web log as the main window downloads it: transaction number -> "company serial value seller".
    QMap<qint64, QString> webLog() {
        bitacora::BitacoraWeb web(state_);
        web.setDetallista([this] { return id_.detallista; });
        web.setLogin([] { return QStringLiteral("maria"); });
        QSignalSpy filas(&web, &bitacora::BitacoraWeb::filasCambiadas);
        web.Actualizar(false);
        QMap<qint64, QString> out;
        if (!filas.wait(5000))
            return out;
        for (const auto& r : web.filas())
            out.insert(r.pinvouchernumber, QStringLiteral("%1 %2 %3 %4")
                                               .arg(r.typepin, r.serialnumber)
                                               .arg(r.facevalue)
                                               .arg(r.salesperson));
        return out;
    }

  private:
    QString folder_;
    ProcessState state_;
    Identity id_;
    std::unique_ptr<ServerLink> link_;
    int replies_ = 0;
};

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
