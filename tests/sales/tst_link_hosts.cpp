// Host globals, port pools and the port picker of the server link.
#include "fakes/TestTerminal.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/Hosts.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vexa;
using namespace vexa::link;

// The tests fill a ProcessState from LinkSettings or from the deployment file, then read back its
// hosts and port pools or pick ports from them. BuscarPuertoServicio() returns text, which
// portNumber() turns into a number, with 0 for anything that names no port. Each test builds its
// own state, so none depends on another.
class TestLinkHosts : public QObject {
    Q_OBJECT

private slots:
    // The second host and the fourth reserve both start with a value, which shows the difference:
    // the reserve is overwritten, the second host is kept.
    void defaultHostGoesEverywhereButIP2() {
        ProcessState s;
        s.ServidorIP2 = "ip2.vexa.test";
        s.ServidorReserva4 = "old";
        LinkSettings settings;
        settings.ServidorPredeterminado = "srv.vexa.test";
        settings.ServidorSistema = "sis.vexa.test";
        settings.ServidorWeb = "web.vexa.test";
        CargarServidoresPorDefecto(s, settings);
        // Going through pointers to the members lets one comparison cover each host that takes the
        // default.
        for (const QString* host :
             {&s.ServidorFullmovil, &s.ServidorTuyo, &s.ServidorPines, &s.ServidorKolbi,
              &s.ServidorFullmovilAlterno, &s.ServidorPinesRespaldo, &s.ServidorPinesAlterno,
              &s.ServidorKolbiAlterno, &s.ServidorActual, &s.ServidorIP3, &s.ServidorReserva1,
              &s.ServidorReserva2, &s.ServidorReserva3, &s.ServidorReserva4})
            QCOMPARE(*host, QString("srv.vexa.test"));
        QCOMPARE(s.ServidorIP2, QString("ip2.vexa.test"));
        QCOMPARE(s.ServidorSistema, QString("sis.vexa.test"));
        QCOMPARE(s.ServidorWeb, QString("web.vexa.test"));
        // No port was set above, so these two are the defaults of LinkSettings.
        QCOMPARE(s.PuertoReplyIP, qint64(11014));
        QCOMPARE(s.PuertoWeb, qint64(7774));
    }

    // The start-up's loading: the record's second host stays, every other host is the deployment's default,
    // the reserves hold nothing of an earlier run, and the pools are the deployment's.
    void startUpLoadsTheHostsFromTheRecordAndTheDeployment() {
        fakes::TestTerminal t;
        QVERIFY(t.openTables());
        storage::Configuracion c;
        c.CODIGO = 1;
        // The record's first and third hosts differ from the default on purpose: ServidorActual
        // and ServidorIP3 must still end up as srv.vexa.test.
        c.IP = "10.0.0.1";
        c.IP2 = "ip2.vexa.test";
        c.IP3 = "ip3.vexa.test";
        QVERIFY(fakes::replaceConfig(c));
        DeploymentSettings d(t.filePath("vexa-deployment.ini"));
        d.setValue("ServidorPredeterminado", "srv.vexa.test");
        d.setValue("PuertosKOLBI", "12001,12002");
        d.setValue("PuertoReplyIP", "12014");
        ProcessState s;
        s.ServidorReserva1 = "left.over";
        s.ServidorIP2 = "left.over";
        CargarServidores(s, d);
        // The leftover value is replaced by the record's second host, unlike
        // CargarServidoresPorDefecto(), which leaves this field alone.
        QCOMPARE(s.ServidorIP2, QString("ip2.vexa.test"));
        for (const QString* host : {&s.ServidorActual, &s.ServidorIP3, &s.ServidorKolbi, &s.ServidorKolbiAlterno,
                                    &s.ServidorPines, &s.ServidorReserva1, &s.ServidorReserva4})
            QCOMPARE(*host, QString("srv.vexa.test"));
        QCOMPARE(s.ServidorPredeterminado, QString("srv.vexa.test"));
        QCOMPARE(s.QKP, (QStringList{"12001", "12002"}));
        // No PINES ports were set, so this pool falls back to its default while KOLBI takes the
        // two given.
        QCOMPARE(s.QPSP, LinkSettings::defaultPinesPorts());
        QCOMPARE(s.PuertoReplyIP, qint64(12014));
    }

    // The lists are compared entry by entry, so order counts: KOLBI runs down from 11050, PINES
    // runs up in two stretches.
    void poolsHoldThePublishedPortsInOrder() {
        ProcessState s;
        CargarServidoresPorDefecto(s, LinkSettings());
        CargarServidoresPorDefecto(s, LinkSettings()); // a second call does not double them
        QCOMPARE(s.QKP, QStringList({"11050", "11049", "11048", "11047", "11046", "11045", "11044", "11043",
                                     "11042", "11041"}));
        QCOMPARE(s.QPSP, QStringList({"11000", "11001", "11002", "11003", "11004", "11036", "11037", "11038",
                                      "11039", "11040"}));
        QCOMPARE(s.QFP, QStringList({"11005"}));
        QCOMPARE(s.QTP, QStringList({"11006"}));
    }

    void deploymentOverridesHostsAndPorts() {
        QTemporaryDir dir;
        DeploymentSettings d(dir.filePath("vexa-deployment.ini"));
        // The blanks at the end here, and the one after the comma in the KOLBI list, are dropped
        // on reading.
        d.setValue("ServidorPredeterminado", "127.0.0.1  ");
        d.setValue("ServidorWeb", "127.0.0.2");
        d.setValue("PuertosKOLBI", "40001, 40002");
        d.setValue("PuertosPINES", "40003");
        // One bad entry rejects the whole list: 40004 is valid but is not kept, and the pool stays
        // at 11005.
        d.setValue("PuertosFULLMOVIL", "40004,oops"); // refused: the published port stays
        // A port has 16 bits, so 65535 is the highest.
        d.setValue("PuertosTUYO", "70000");           // refused: no such port
        d.setValue("PuertoReplyIP", "40005");
        d.setValue("PuertoWeb", "40006");
        QStringList problems;
        const LinkSettings s = LinkSettings::fromDeployment(d, &problems);
        QCOMPARE(s.ServidorPredeterminado, QString("127.0.0.1"));
        QCOMPARE(s.ServidorWeb, QString("127.0.0.2"));
        QCOMPARE(s.ServidorSistema, QString());
        QCOMPARE(s.PuertosKOLBI, QStringList({"40001", "40002"}));
        QCOMPARE(s.PuertosPINES, QStringList({"40003"}));
        QCOMPARE(s.PuertosFULLMOVIL, QStringList({"11005"}));
        QCOMPARE(s.PuertosTUYO, QStringList({"11006"}));
        QCOMPARE(s.PuertoReplyIP, quint16(40005));
        QCOMPARE(s.PuertoWeb, quint16(40006));
        // One problem is reported for each refused key, not for each entry, and FULLMOVIL comes
        // before TUYO.
        QCOMPARE(problems.size(), 2);
        QVERIFY(problems[0].contains("PuertosFULLMOVIL"));
        QVERIFY(problems[1].contains("PuertosTUYO"));

        // What the simulator writes reads back the same.
        DeploymentSettings written(dir.filePath("other.ini"));
        // Written to a second file, so the values read back can only come from writeTo() and not
        // from the settings made above.
        s.writeTo(written);
        const LinkSettings again = LinkSettings::fromDeployment(written);
        QCOMPARE(again.PuertosKOLBI, s.PuertosKOLBI);
        QCOMPARE(again.PuertoWeb, s.PuertoWeb);
        QCOMPARE(again.ServidorWeb, s.ServidorWeb);
    }

    // An unknown name gives a text instead of a port. Case and trailing blanks count, so a caller
    // has to pass the name exactly.
    void serviceNamesCompareExactly_data() {
        QTest::addColumn<QString>("servicio");
        QTest::addColumn<QString>("port");
        QTest::newRow("FULLMOVIL") << "FULLMOVIL"
                                   << "11005";
        QTest::newRow("TUYO") << "TUYO"
                              << "11006";
        QTest::newRow("lower case") << "fullmovil"
                                    << "SERVICIO NO EXITE";
        QTest::newRow("trailing blank") << "TUYO "
                                        << "SERVICIO NO EXITE";
        QTest::newRow("empty") << ""
                               << "SERVICIO NO EXITE";
        QTest::newRow("other") << "SALDO"
                               << "SERVICIO NO EXITE";
    }
    void serviceNamesCompareExactly() {
        QFETCH(QString, servicio);
        ProcessState s;
        CargarServidoresPorDefecto(s, LinkSettings());
        // The picker draws at random, so one call could be right by chance; twenty must all give
        // the expected text.
        for (int i = 0; i < 20; ++i)
            QTEST(BuscarPuertoServicio(s, servicio), "port");
    }

    // Callers can treat 0 as no port, whether the service was unknown or the text empty.
    void unknownServiceBecomesPortZero() {
        QCOMPARE(portNumber("SERVICIO NO EXITE"), quint16(0));
        QCOMPARE(portNumber(""), quint16(0));
        QCOMPARE(portNumber("11005"), quint16(11005));
    }

    void everyPortOfAPoolComesUpAboutEquallyOften_data() {
        QTest::addColumn<QString>("servicio");
        QTest::newRow("PINES") << "PINES";
        QTest::newRow("KOLBI") << "KOLBI";
    }
    void everyPortOfAPoolComesUpAboutEquallyOften() {
        QFETCH(QString, servicio);
        ProcessState s;
        CargarServidoresPorDefecto(s, LinkSettings());
        // The pointer is used without a check, which holds because both rows name services that
        // have a pool.
        const QStringList& pool = *poolOf(s, servicio);
        // The fixed seed makes the draws the same on every run, so the limits below cannot fail
        // now and then by chance.
        QRandomGenerator random(20240305);
        QHash<QString, int> seen;
        const int picks = 10000;
        for (int i = 0; i < picks; ++i)
            ++seen[BuscarPuertoServicio(s, servicio, &random)];
        // Equal sizes mean that each port of the pool came up; a port from outside it would be
        // counted here as well.
        QCOMPARE(seen.size(), pool.size());
        // With 10 ports and 10000 picks each expects 1000, with a standard deviation of about 30,
        // so 150 either way is wide for chance but catches a port that is favoured or left out.
        for (const QString& port : pool) // about 1000 each: the first and the last entry included
            QVERIFY2(seen.value(port) > 850 && seen.value(port) < 1150,
                     qPrintable(port + " " + QString::number(seen.value(port))));
    }

    // A known service with an empty pool gives an empty text, not the one for an unknown service;
    // portNumber() makes 0 of both.
    void emptyPoolGivesNoPort() {
        ProcessState s; // the pools were never filled
        QCOMPARE(BuscarPuertoServicio(s, "PINES"), QString());
        QCOMPARE(portNumber(BuscarPuertoServicio(s, "PINES")), quint16(0));
    }
};

QTEST_GUILESS_MAIN(TestLinkHosts)
#include "tst_link_hosts.moc"
