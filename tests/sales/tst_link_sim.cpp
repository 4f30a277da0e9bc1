// vexa-sim as the demo runs it: it starts, writes a deployment pointing at itself, answers a terminal's
// requests on loopback, and stops cleanly on Ctrl+C (SIGINT) and on SIGTERM.
#include "platform/DeploymentSettings.h"
#include "platform/Scrambler.h"
#include "platform/SecretBox.h"
#include "platform/update/UpdateKit.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"
#include "sales/link/WebLink.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace vexa;
using namespace vexa::link;

// Drives one real simulator process through Qt Test, whose private slots run in declaration order
// over a shared work directory. initTestCase starts the process and waits until it is ready; the
// next slots load the deployment and key found in that directory and use them to send requests
// through ServerLink, WebLink and UpdateKit. The last two slots end the process and must stay
// last: stopsOnCtrlC finishes the first run, and stopsOnSigterm starts a second one to finish it
// with the other signal.
class TestLinkSim : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir so that it is destroyed first: QProcess kills a child still running
    // before the directory is removed.
    QProcess sim;

    bool startSim() {
        sim.setProgram(QStringLiteral(VEXA_BINARY_DIR "/tools/sim/vexa-sim"));
        sim.setArguments({"--workdir", dir.path(), "--write-deployment", "--ephemeral"});
        // With both streams merged, the ready word is found whichever one it is printed on.
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start();
        if (!sim.waitForStarted(5000))
            return false;
        // Output is accumulated because "listo" may arrive split over two reads. The 5 seconds
        // apply to each wait, not to the whole start; a process that exits early also ends the
        // loop, and the result is then false.
        QByteArray out;
        while (!out.contains("listo") && sim.waitForReadyRead(5000))
            out += sim.readAll();
        return out.contains("listo");
    }

    // Needs a running process: processId() is 0 otherwise, and kill() with 0 signals the test's
    // own process group.
    bool stopWith(int signal) {
        ::kill(pid_t(sim.processId()), signal);
        // A process ended by the signal's default action reports CrashExit, so a normal exit with
        // code 0 shows that the simulator handled the signal itself.
        return sim.waitForFinished(5000) && sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(VEXA_BINARY_DIR "/tools/sim/vexa-sim"));
        QVERIFY(startSim());
    }

    void deploymentPointsAtTheSimulator() {
        QVERIFY(QFile::exists(dir.filePath(".demo")));
        QVERIFY(QFile::exists(dir.filePath("vexa.key")));
        QFile file(dir.filePath("vexa-deployment.ini"));
        // The mask keeps just the two read bits, so mode 0600 passes and 0640 fails.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("clave-de-prueba")); // the scramble key is sealed
    }

    // A demo sale of each kind goes end to end.
    void answersTheTerminal() {
        // The key comes before load() because the deployment holds a sealed value.
        QVERIFY(SecretBox::setUpInstallation(dir.filePath("vexa.key")));
        DeploymentSettings d(dir.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        ProcessState state;
        CargarServidoresPorDefecto(state, LinkSettings::fromDeployment(d));
        QCOMPARE(state.ServidorPredeterminado, QString("127.0.0.1"));
        QCOMPARE(state.QPSP.size(), 10);

        Identity id;
        id.detallista = d.sectionValue("Configuracion", "NUMERODETALLISTA");
        id.vendedor = "cajero1";
        id.nombre = "Ana Mora";
        id.chksm = terminalChecksum(dir.path(), d);
        QCOMPARE(id.detallista, QString("1234567"));

        // Grows by one entry per reply, in order of arrival. exchange() uses its size to detect an
        // answer, and the sequence is compared as a whole further down.
        QList<QPair<QString, QString>> replies; // (operacion or root, a value of interest)
        QString pinText;
        ServerLink link(state, {}, [&](const xml::ReplyDocument& doc) {
            replies.append({doc.rootTag() == "ReplyIPOutput" ? doc.rootTag() : operacion(doc),
                            doc.has("errorcode") ? doc.text("errorcode") : QString()});
            if (doc.has("pin"))
                pinText = doc.text("pin");
        });
        // Sends one request and runs the event loop until a reply is recorded, for at most 3
        // seconds. The count is taken before sending so that a quick reply is not missed. True
        // means that something answered, even a refusal, so callers check link.document() for the
        // content.
        auto exchange = [&](const Route& route, const QByteArray& request) {
            const int before = int(replies.size());
            if (!link.send(route, request))
                return false;
            return QTest::qWaitFor([&] { return replies.size() > before; }, 3000);
        };

        QVERIFY(exchange(Route::SolicitarReplyIP(state), replyIP(id)));
        QVERIFY(exchange(Route::ConectarPinesMain(), actConfig(id)));
        QVERIFY(exchange(Route::ConectarPinesMain(), saldo(id)));
        QVERIFY(exchange(Route::ConectarServidorPinesRecarga(), existencia(id)));
        QVERIFY(exchange(Route::ConectarServidorPinesRecarga(), vender(id, 250000, "MOV")));
        // The PIN travels scrambled; applying the deployment's scrambler gives the readable four
        // groups of four digits.
        const QString pin = deploymentScrambler(d).apply(pinText);
        QVERIFY2(QRegularExpression("^\\d{4}-\\d{4}-\\d{4}-\\d{4}$").match(pin).hasMatch(), qPrintable(pin));

        TopUp topUp;
        topUp.monto = 1000;
        topUp.telefono = "88881234";
        topUp.fecha = QDate::currentDate();
        topUp.correlativo = 815;
        // The correlativo rises before each request, so the three top-ups carry 816, 817 and 818.
        // Tuyo has to be last: the re-query below relies on 818 being its number.
        for (TopUpKind kind : {TopUpKind::Kolbi, TopUpKind::FullMovil, TopUpKind::Tuyo}) {
            topUp.kind = kind;
            ++topUp.correlativo;
            QVERIFY(exchange(Route::ConectarServidorOperador(kind), recarga(id, topUp)));
            QCOMPARE(link.document().text("errorcode"), QString("00"));
            QCOMPARE(replyDate(link.document()), QDate::currentDate());
        }
        QVERIFY(
            exchange(Route::ConectarServidorOperador(TopUpKind::Tuyo), reconsulta(id, topUp.correlativo)));
        // A re-query that finds its top-up is answered under the top-up's own operation, which is
        // why ta_tuyo_rec appears twice in the expected list.
        QCOMPARE(operacion(link.document()), QString("ta_tuyo_rec"));
        // A re-query of a top-up the simulator never made reads as a refusal, which ends its pending record.
        QVERIFY(exchange(Route::ConectarServidorOperador(TopUpKind::Kolbi), reconsulta(id, 4999)));
        QCOMPARE(operacion(link.document()), QString("reconsulta"));
        QCOMPARE(resultado(link.document()), Resultado::Rechazada);
        QCOMPARE(codigo(link.document(), "errorcode"), QString::fromLatin1(CodigoNoEncontrada));
        // Rechazada alone does not separate "not found" from "could not look"; sinConsulta() does,
        // being false here and true for the unserved operation below.
        QVERIFY(!sinConsulta(codigo(link.document(), "errorcode")));
        QVERIFY(exchange(Route::ConectarKolbiMain(), consultaRecargaIce("12345678")));
        QCOMPARE(link.document().text("estadorecarga"), QString("APLICADA"));

        // One entry for each of the eleven exchanges so far, so an extra, missing or reordered
        // reply fails the comparison.
        const QStringList expected{"ReplyIPOutput", "act_config", "saldo",         "existencia",
                                   "respuesta",     "ta_ice_rec", "ta_fmovil_rec", "ta_tuyo_rec",
                                   "ta_tuyo_rec",   "reconsulta",    "ta_ice_con"};
        QStringList got;
        for (const auto& r : replies)
            got << r.first;
        QCOMPARE(got, expected);

        // What the simulator answers when it cannot serve what it is asked ("Operacion no disponible") is an
        // answer that says it could not look: about a re-query it keeps the pending record.
        QVERIFY(exchange(Route::ConectarServidorOperador(TopUpKind::Kolbi),
                         "<?xml version=\"1.0\"?>\r\n<raiz>\r\n  <operacion>ta_otra_rec</operacion>\r\n</raiz>"));
        QCOMPARE(operacion(link.document()), QString("ta_otra_rec"));
        QCOMPARE(resultado(link.document()), Resultado::Rechazada);
        QVERIFY(sinConsulta(codigo(link.document(), "errorcode")));

        // The HTTP form of a top-up.
        QString web;
        WebLink http({}, [&](const xml::ReplyDocument& doc) { web = doc.text("errorcode"); });
        topUp.kind = TopUpKind::Kolbi;
        QVERIFY(http.fetch(
            QUrl::fromEncoded(recargaUrl(state.ServidorWeb, quint16(state.PuertoWeb), id, topUp))));
        // The web reply arrives through the event loop, so the check is retried until the callback
        // fills the string.
        QTRY_COMPARE(web, QString("00"));

        // The ICE card window: the stock with the dollar cards' rate, then a Viajera sale naming its company.
        QVERIFY(exchange(Route::ConectarServidorPinesTarjetas(), existencia(id, "ICETEL")));
        // Rates are compared as text, so the number of decimals counts too. The stock carries the
        // rate as an attribute of the card, the sale as an element of its own.
        QCOMPARE(link.document().attribute("via5", "tasa"), QString("540.1234"));
        QCOMPARE(link.document().text("via10000"), QString("1"));
        QVERIFY(exchange(Route::ConectarServidorPinesTarjetas(), vender(id, 500, "VIA")));
        QCOMPARE(link.document().text("cia"), QString("via"));
        QCOMPARE(link.document().text("tasa"), QString("540.1234"));
        QVERIFY(exchange(Route::ConectarServidorPinesTarjetas(), vender(id, 100000, "COL")));
        QCOMPARE(link.document().text("cia"), QString("col"));
        QCOMPARE(link.document().text("tasa"), QString("1.0000"));

        // The internet PIN window: the stock with the Gamex rate on both memberships, then a RACSA sale (a
        // scrambled login, a password, 5 hours) and a Gamex one.
        QVERIFY(exchange(Route::ConectarServidorPinesTarjetas(), existencia(id, "RAC")));
        QCOMPARE(link.document().attribute("gmx795", "tasa"), QString("540.12"));
        QCOMPARE(link.document().attribute("gmx1495", "tasa"), QString("540.12"));
        QCOMPARE(link.document().text("rac5330"), QString("0"));
        // Amounts are requested in hundredths: 180000 comes back as 1800, and 795 below as 7.95.
        QVERIFY(exchange(Route::ConectarServidorPinesTarjetas(), vender(id, 180000, "RAC")));
        const QString login = deploymentScrambler(d).apply(link.document().text("racLogin"));
        QVERIFY2(QRegularExpression("^rac[a-z2-9]{8}$").match(login).hasMatch(), qPrintable(login));
        QVERIFY(!link.document().text("racZip").isEmpty());
        QCOMPARE(link.document().text("racHora"), QString("5"));
        QCOMPARE(link.document().text("valor"), QString("1800"));
        QVERIFY(exchange(Route::ConectarServidorPinesTarjetas(), vender(id, 795, "GAM")));
        QCOMPARE(link.document().text("cia"), QString("GAM"));
        QCOMPARE(link.document().text("valor"), QString("7.95"));
    }

    // "Actualizar Programa" against the demo finds the program up to date.
    void servesTheInstalledVersion() {
        QVERIFY(SecretBox::setUpInstallation(dir.filePath("vexa.key")));
        DeploymentSettings d(dir.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        update::UpdateObject object;
        // The version reported as installed is the one this test was built with.
        object.setStartupOptions(VEXA_VERSION);
        update::UpdateKit kit(object, {});
        QSignalSpy done(&kit, &update::UpdateKit::lookDone);
        kit.look(d.sectionValue("Configuracion", "ACTUALIZACIONARCHIVOXML"));
        // Must hold before done[0][0] is read, since the list is empty until the signal arrives.
        QVERIFY(done.wait(5000));
        QCOMPARE(done[0][0].value<update::UpdateKit::Look>(), update::UpdateKit::Look::UpToDate);
    }

    void stopsOnCtrlC() { QVERIFY(stopWith(SIGINT)); }

    void stopsOnSigterm() {
        // The previous slot ended the first process, so the same QProcess can be started again, on
        // the same directory.
        QVERIFY(startSim());
        QVERIFY(stopWith(SIGTERM));
    }
};

// A core application is enough: the links need an event loop but no display.
QTEST_GUILESS_MAIN(TestLinkSim)
#include "tst_link_sim.moc"
