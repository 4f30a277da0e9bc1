// The main window's own requests against the authorisation server double: the address discovery, the
// server-given settings, the balance and the status of a past top-up. Every expected request text is written
// out by hand from the server's protocol tables (CR LF spelled "\r\n").
#include "core/ProcessState.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "sales/link/Hosts.h"
#include "sales/principal/MainRequests.h"

#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::principal;
using fakes::AuthServerDouble;
using fakes::ScriptedReply;
using Elements = QList<QPair<QString, QString>>;

// The alias matters here: the macro takes one argument, and the comma inside the pair type would
// split it in two. The registration lets QTest::addColumn and QFETCH carry a list of reply
// elements as one column value.
Q_DECLARE_METATYPE(Elements)

namespace {

// Day and time numbers written out from their definition: days since 28 December 1800, hundredths of a
// second since midnight plus one.
qint64 day(int y, int m, int d) {
    // The first day counted is 29 December 1800, number 1. The dates used below follow from that:
    // day(2015, 3, 5) is 78229, and the day before it is 78228.
    return QDate(1800, 12, 28).daysTo(QDate(y, m, d));
}
qint64 hhmm(int h, int m) {
    // Midnight itself is 1, so a result of 0 cannot come from a valid time. hhmm(14, 30) is
    // 5040000 + 180000 + 1 = 5220001.
    return qint64(h) * 360000 + qint64(m) * 6000 + 1;
}

// The record that init() puts back before each test row, and also the base from which
// actConfigReply builds its expected record. Each address here differs from the one a reply sends,
// so a kept field cannot be mistaken for a rewritten one.
storage::Configuracion storedConfig() {
    storage::Configuracion c;
    c.CODIGO = 1;
    c.IP = "10.0.0.1";
    c.PUERTO = "11000";
    c.NUMERODETALLISTA = "1234567";
    c.NOMBREDETALLISTA = "Pulperia La Esquina";
    c.IP2 = "10.0.0.2";
    c.PUERTO2 = "11001";
    c.IP3 = "10.0.0.3";
    c.PUERTO3 = "11002";
    // The pivot of the act_config rows: replies with version 4, 5 and 6 are older than, equal to
    // and newer than this one. Changing it shifts the meaning of those rows and their expected
    // results.
    c.VERSIONCONFIGURACION = 5;
    c.ACTUALIZACIONARCHIVOXML = "http://viejo.cr/version.xml";
    c.ACTUALIZACIONARCHIVOEXE = "http://viejo.cr/vexa.exe";
    c.URLINFORMACION = "http://viejo.cr/info";
    c.URLVENTAS = "http://viejo.cr/ventas?id=";
    c.URLCONTRATO = "http://viejo.cr/contrato";
    c.PuertoSerial = "com1";
    c.Paridad = "N";
    c.DataBits = "8";
    c.StopBit = "1";
    return c;
}

} // namespace

// The listening server and the open tables last for the whole run, while the process state, the
// stored record and the request object are renewed around each test row. Tests act on requests_,
// then read the outcome from four places: the requests the double recorded, glo_, the stored
// record and the collected messages.
class TestPrincipalRequests : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;
    AuthServerDouble server_;
    // The ports the double listens on, one list for each service pool. A test tells which pool a
    // request used by looking up its arrival port in these lists.
    QList<quint16> pines_, kolbi_, fullmovil_;
    quint16 replyIpPort_ = 0;
    // requests_ works on this very object: tests change it after makeRequests() and expect the
    // next request to follow. It is declared before requests_, so it is destroyed after it.
    ProcessState glo_;
    std::unique_ptr<MainRequests> requests_;
    QList<link::LinkMessage> messages_;
    // Counts the calls to the end-of-program callback. The callback only counts, so the test
    // process lives on and can check what happened after the program would have ended.
    int ended_ = 0;

    void resetState() {
        // Assigning a fresh state wipes whatever the previous row left behind, such as a replaced
        // port pool or the USAUSAURLVENTA switch. The lists of ports must already be filled, which
        // initTestCase() sees to.
        glo_ = ProcessState{};
        link::LinkSettings s;
        // All three names point at the loopback, so a request that moves from one host to another
        // still reaches the double unless a test gives a host another name.
        s.ServidorPredeterminado = s.ServidorSistema = s.ServidorWeb = QStringLiteral("127.0.0.1");
        // The settings hold the pools as lists of text, while the address discovery port just
        // below stays a number.
        auto texts = [](const QList<quint16>& ports) {
            QStringList out;
            for (quint16 p : ports)
                out << QString::number(p);
            return out;
        };
        s.PuertosPINES = texts(pines_);
        s.PuertosKOLBI = texts(kolbi_);
        s.PuertosFULLMOVIL = texts(fullmovil_);
        s.PuertoReplyIP = replyIpPort_;
        link::CargarServidoresPorDefecto(glo_, s);
    }

    // Builds the request object on the current glo_ and replaces its links to the outside, the
    // identity, the message display and the end of the program, with callbacks of this class. It
    // has to run after resetState().
    void makeRequests() {
        MainRequests::Options o;
        o.openTimeoutMs = 3000;
        o.tickIntervalMs = 0; // the time-out advances only by tick()
        requests_ = std::make_unique<MainRequests>(glo_, o);
        // The identity is asked for through a callback. Its retailer number equals the one in
        // storedConfig(), so the expected request texts hold 1234567 whichever of the two a
        // request reads.
        requests_->setIdentity([] {
            link::Identity id;
            id.vendedor = "cajero1";
            id.nombre = "Ana Mora";
            id.detallista = "1234567";
            id.chksm = "k8#Zq!2m/P";
            return id;
        });
        // Messages are collected in the order they are shown, so a test can check both their text
        // and that none appeared. Nothing waits for a user.
        requests_->setMessageSink([this](const link::LinkMessage& m) { messages_ << m; });
        requests_->setEndProgram([this] { ++ended_; });
    }

    // Waits until the service client has handled `count` requests.
    void waitFinished(QSignalSpy& spy, int count) { QTRY_COMPARE_WITH_TIMEOUT(spy.count(), count, 5000); }

    storage::Configuracion config() { return fakes::configRecord1OrEmpty(); }

  private slots:
    // Runs once before all tests; a failed check here stops the whole class. The ports opened here
    // stay open for the run, and resetState() copies them into each fresh state.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(dir_.openTables());
        pines_ = server_.listenMany(2);
        kolbi_ = server_.listenMany(2);
        fullmovil_ = server_.listenMany(1);
        replyIpPort_ = server_.listen();
        QVERIFY(replyIpPort_ != 0);
    }

    // Qt calls this before each data row, not just before each test function. Replies and records
    // are cleared first so that request counts start at zero, and the request object comes last
    // because it is built on the state prepared above it.
    void init() {
        server_.clearReplies();
        server_.clearRecords();
        messages_.clear();
        ended_ = 0;
        resetState();
        QString why;
        // The reason text is filled in by the call and printed on failure. A failed check in
        // init() also keeps the test row from running on a record left by an earlier one.
        QVERIFY2(fakes::replaceConfig(storedConfig(), &why), qPrintable(why));
        makeRequests();
    }

    // Destroys the request object before the next init() replaces the state it works on. This also
    // drops requests that a test left unfinished.
    void cleanup() { requests_.reset(); }

    // ---- address discovery ----

    void addressDiscoverySetsThePublicAddress() {
        // The root element name decides how the reply is treated: with "ReplyIPOutput" the address
        // is taken, with another root the reply goes to the dispatcher, as a later test shows.
        server_.setReply("ReplyIP", ScriptedReply::whole(AuthServerDouble::replyXml({{"IP", "201.200.10.7"}},
                                                                                    "ReplyIPOutput")));
        // The spy is attached before the request goes out, so no signal can be missed.
        QSignalSpy ip(requests_.get(), &MainRequests::ipPublica);
        requests_->SolicitarReplyIP();
        QTRY_COMPARE(ip.count(), 1);
        QCOMPARE(glo_.IP_PUBLICA, QString("201.200.10.7"));
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(server_.requests().at(0).port, replyIpPort_);
        // Unlike the other requests, this one has no XML header line and no line break before its
        // closing tag.
        QCOMPARE(server_.requests().at(0).raw,
                 QByteArray("<ReplyIP>\r\n"
                            "  <NumeroVendedor>1234567</NumeroVendedor></ReplyIP>"));
        QVERIFY(messages_.isEmpty());
    }

    void addressDiscoveryFailsSilently() {
        glo_.PuertoReplyIP = AuthServerDouble::refusedPort();
        requests_->SolicitarReplyIP();
        // A failed discovery gives no message to wait for, so the test lets the event loop run for
        // a moment and then checks that nothing changed.
        QTest::qWait(50);
        QVERIFY(glo_.IP_PUBLICA.isEmpty());
        QVERIFY(messages_.isEmpty());
    }

    // A reply to the address discovery with another root element goes to the main dispatcher: a
    // "socket_abajo" there ends the program after its message, and no address is taken.
    void addressReplyWithAnotherRootGoesToTheDispatcher() {
        server_.setReply("ReplyIP", ScriptedReply::socketAbajo());
        QSignalSpy ip(requests_.get(), &MainRequests::ipPublica);
        requests_->SolicitarReplyIP();
        // The end of the program is the last step of this path, so once it has been counted the
        // message must already be in the list.
        QTRY_COMPARE(ended_, 1);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text, QString("Servicio de venta de PINES esta caido"));
        QCOMPARE(ip.count(), 0);
        QVERIFY(glo_.IP_PUBLICA.isEmpty());
    }

    // ---- act_config ----

    void actConfigRequestIsExact() {
        // The version equals the stored one, so this reply gives no reason to rewrite the record
        // and the test can concentrate on the request text.
        server_.setReply("act_config", ScriptedReply::whole(AuthServerDouble::replyXml(
                                           {{"operacion", "act_config"}, {"version", "5"}})));
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarActConfig();
        waitFinished(done, 1);
        QCOMPARE(server_.requests().size(), 1);
        // The port is drawn from the pool, so either of the two PINES ports is right.
        QVERIFY(pines_.contains(server_.requests().at(0).port));
        // The two blanks after the closing detallista tag belong to the expected text, as does the
        // missing line break at the end. The comparison is byte for byte, so tidying the literal
        // would break the test.
        QCOMPARE(server_.requests().at(0).raw, QByteArray("<?xml version=\"1.0\" ?>\r\n"
                                                          "<raiz>\r\n"
                                                          "  <vexa_version>1.28.8</vexa_version>\r\n"
                                                          "  <operacion>act_config</operacion>\r\n"
                                                          "  <detallista>1234567</detallista>  \r\n"
                                                          "  <chksm>k8#Zq!2m/P</chksm>\r\n"
                                                          "</raiz>"));
    }

    void actConfigReply_data() {
        QTest::addColumn<Elements>("reply");
        // Expected configuration values after the reply (only the ones that change are named; the rest must
        // keep their stored values).
        QTest::addColumn<QVariantMap>("changed");
        // An empty value stands for "the hosts stay as they were": actConfigReply() turns it into
        // the marker name it gave the hosts before the request.
        QTest::addColumn<QString>("servidorActual"); // the hosts after the reply
        QTest::addColumn<QString>("reserva4");
        QTest::addColumn<QString>("bncr");

        // A complete reply, newer than the stored record. The other rows are made from it by
        // changing or dropping single elements, so each row differs from this one just in what its
        // name says.
        const Elements full = {{"operacion", "act_config"},
                               {"version", "6"},
                               {"IP1", "10.9.9.1"},
                               {"P1", "12000"},
                               {"IP2", "10.9.9.2"},
                               {"P2", "12001"},
                               {"IP3", "10.9.9.3"},
                               {"P3", "12002"},
                               {"url_xml", "https://nuevo.cr/version.xml"},
                               {"url_exe", "https://nuevo.cr/vexa.exe"},
                               {"url_inf", "http://nuevo.cr/info"},
                               {"url_ven", "http://nuevo.cr/ventas?id="},
                               {"url_con", "127.0.0.1"},
                               {"bncr_numero", "778899"}};
        // Replaces the value in a copy and keeps the element in its place. A name that is not in
        // the list gives the full reply unchanged, so a misspelt name would quietly test the wrong
        // case.
        auto with = [&](const QString& name, const QString& value) {
            Elements e = full;
            for (auto& [n, v] : e)
                if (n == name)
                    v = value;
            return e;
        };
        // Leaves elements out altogether, so that a missing element can be tested apart from one
        // that is present but empty.
        auto without = [&](const QStringList& names) {
            Elements e;
            for (const auto& p : full)
                if (!names.contains(p.first))
                    e << p;
            return e;
        };
        // The keys are field names of the record, not element names of the reply: P1 ends up in
        // PUERTO and url_ven in URLVENTAS. The contract address is absent because the url_con of
        // the full reply is a host name, which leaves URLCONTRATO alone.
        const QVariantMap allNew = {{"IP", "10.9.9.1"},
                                    {"PUERTO", "12000"},
                                    {"IP2", "10.9.9.2"},
                                    {"PUERTO2", "12001"},
                                    {"IP3", "10.9.9.3"},
                                    {"PUERTO3", "12002"},
                                    {"ACTUALIZACIONARCHIVOXML", "https://nuevo.cr/version.xml"},
                                    {"ACTUALIZACIONARCHIVOEXE", "https://nuevo.cr/vexa.exe"},
                                    {"URLINFORMACION", "http://nuevo.cr/info"},
                                    {"URLVENTAS", "http://nuevo.cr/ventas?id="},
                                    {"VERSIONCONFIGURACION", 6}};
        // The first address and its port are kept or replaced together. The reply still sends P1
        // as 12000, yet without a usable IP1 the stored port 11000 has to stay.
        QVariantMap noIp1 = allNew;
        noIp1.remove("IP");
        noIp1.remove("PUERTO");

        // The url_con host is the loopback the pools point at, so the moved hosts still reach the double.
        QTest::newRow("same version: record kept, hosts and BNCR still change")
            << with("version", "5") << QVariantMap{} << "127.0.0.1"
            << "127.0.0.1"
            << "778899";
        QTest::newRow("older version: record kept") << with("version", "4") << QVariantMap{} << "127.0.0.1"
                                                    << "127.0.0.1"
                                                    << "778899";
        QTest::newRow("newer version: record rewritten") << full << allNew << "127.0.0.1"
                                                         << "127.0.0.1"
                                                         << "778899";
        QTest::newRow("newer, empty IP1 keeps IP and PUERTO") << with("IP1", "") << noIp1 << "127.0.0.1"
                                                              << "127.0.0.1"
                                                              << "778899";
        QTest::newRow("newer, missing IP1 keeps IP and PUERTO") << without({"IP1"}) << noIp1 << "127.0.0.1"
                                                                << "127.0.0.1"
                                                                << "778899";
        QVariantMap missingSome = allNew;
        missingSome.remove("PUERTO2");
        missingSome.remove("URLINFORMACION");
        missingSome.remove("ACTUALIZACIONARCHIVOEXE");
        QTest::newRow("newer, missing elements keep their values")
            << without({"P2", "url_inf", "url_exe", "bncr_numero"}) << missingSome << "127.0.0.1"
            << "127.0.0.1"
            << "";
        // In contrast to an empty IP1, an empty IP3 holds back its own field alone: PUERTO3 still
        // changes to 12002.
        QVariantMap emptyIp3 = allNew;
        emptyIp3.remove("IP3");
        QTest::newRow("newer, empty IP3 keeps its value") << with("IP3", "") << emptyIp3 << "127.0.0.1"
                                                          << "127.0.0.1"
                                                          << "778899";
        // A refused address costs just its own field. The other fields and the version number are
        // still written, so the same reply would not count as newer the next time.
        QVariantMap badUrls = allNew;
        badUrls.remove("URLINFORMACION");
        badUrls.remove("ACTUALIZACIONARCHIVOEXE");
        Elements bad = with("url_inf", "javascript:alert(1)");
        for (auto& [n, v] : bad)
            if (n == "url_exe")
                v = "ftp://nuevo.cr/vexa.exe";
        QTest::newRow("addresses that are no web address are refused") << bad << badUrls << "127.0.0.1"
                                                                       << "127.0.0.1"
                                                                       << "778899";
        // This value is not used as a host although it has the form of one. The empty third column
        // means the hosts keep their marker, and reserve 4 receives the text as sent.
        QTest::newRow("url_con starting with G: hosts stay, reserve 4 takes it")
            << with("url_con", "Gateway") << allNew << ""
            << "Gateway"
            << "778899";
        QTest::newRow("url_con missing: hosts stay") << without({"url_con"}) << allNew << ""
                                                     << ""
                                                     << "778899";
        QTest::newRow("url_con empty: hosts stay") << with("url_con", "") << allNew << ""
                                                   << ""
                                                   << "778899";
        // The one case in which URLCONTRATO changes. A url_con with a web address goes to the
        // record instead of the hosts, and reserve 4 stays empty.
        QVariantMap contract = allNew;
        contract.insert("URLCONTRATO", "https://nuevo.cr/contrato");
        QTest::newRow("url_con web address: stored as the contract, hosts stay")
            << with("url_con", "https://nuevo.cr/contrato") << contract << ""
            << ""
            << "778899";
    }

    // Runs one reply through the whole path and checks its two separate effects: the stored
    // record, which changes only for a newer version, and the hosts and BNCR number in glo_, which
    // change whatever the version.
    void actConfigReply() {
        QFETCH(Elements, reply);
        QFETCH(QVariantMap, changed);
        QFETCH(QString, servidorActual);
        QFETCH(QString, reserva4);
        QFETCH(QString, bncr);

        // Hosts that must stay carry a recognisable name (the PINES host still reaches the double).
        glo_.ServidorReserva4.clear();
        glo_.NUMEROBNCR.clear();
        // ServidorPines is left alone on purpose: the request itself has to reach the double, so
        // only the hosts being checked get a name that does not lead there.
        glo_.ServidorActual = glo_.ServidorKolbi = glo_.ServidorIP2 = QStringLiteral("antes.vexa");
        if (servidorActual.isEmpty())
            servidorActual = QStringLiteral("antes.vexa");

        server_.setReply("act_config", ScriptedReply::whole(AuthServerDouble::replyXml(reply)));
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        // This signal tells that the record was rewritten, while solicitudTerminada comes for each
        // request, so the two have to be watched separately.
        QSignalSpy rewritten(requests_.get(), &MainRequests::configuracionCambiada);
        requests_->EnviarActConfig();
        waitFinished(done, 1);
        QVERIFY(messages_.isEmpty()); // act_config is silent

        // Starts from the stored record and lays the expected changes over it. A field that the
        // row does not name is therefore still compared, against its old value; for the version 5
        // row the list is empty and the whole record must be as before.
        const storage::Record expected = [&] {
            storage::Record r = storedConfig().toRecord();
            for (auto it = changed.begin(); it != changed.end(); ++it)
                r.set(it.key(), it.value());
            return r;
        }();
        const storage::Record actual = config().toRecord();
        // URLCONTRATO is in the list although only one row changes it. In all other rows the
        // comparison proves that url_con did not slip into the record.
        for (const char* field :
             {"IP", "PUERTO", "IP2", "PUERTO2", "IP3", "PUERTO3", "ACTUALIZACIONARCHIVOXML",
              "ACTUALIZACIONARCHIVOEXE", "URLINFORMACION", "URLVENTAS", "URLCONTRATO"})
            QCOMPARE(actual.text(field), expected.text(field));
        QCOMPARE(actual.number("VERSIONCONFIGURACION"), expected.number("VERSIONCONFIGURACION"));
        // One signal for a rewrite, however many fields changed, and none when the record was
        // kept.
        QCOMPARE(rewritten.count(), changed.isEmpty() ? 0 : 1);

        // The three hosts move together or not at all.
        QCOMPARE(glo_.ServidorActual, servidorActual);
        QCOMPARE(glo_.ServidorKolbi, servidorActual);
        QCOMPARE(glo_.ServidorIP2, servidorActual);
        QCOMPARE(glo_.ServidorReserva4, reserva4);
        QCOMPARE(glo_.NUMEROBNCR, bncr);
    }

    void actConfigIsNotSentWithUsaUrlVenta() {
        glo_.USAUSAURLVENTA = 1;
        requests_->EnviarActConfig();
        requests_->EnviarConsultaSaldo(true);
        // Nothing is sent, so no signal can be awaited. The pause gives a wrongly sent request
        // time to arrive before the list is checked.
        QTest::qWait(50);
        QVERIFY(server_.requests().isEmpty());
        QVERIFY(messages_.isEmpty());
        QCOMPARE(requests_->Saldo(), QString());
    }

    // ---- saldo ----

    void saldoRequestIsExact() {
        // The date is there because a balance reply without one is taken as the answer for an
        // unregistered retailer, which would show a message.
        server_.setReply("saldo", ScriptedReply::whole(AuthServerDouble::replyXml(
                                      {{"operacion", "saldo"}, {"saldo", "1234567"}, {"fecha", "1"}})));
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarConsultaSaldo(true);
        waitFinished(done, 1);
        // Unlike act_config, the balance query carries neither the program version nor the
        // checksum element.
        QCOMPARE(server_.requests().at(0).raw, QByteArray("<?xml version=\"1.0\" ?>\r\n"
                                                          "<raiz>\r\n"
                                                          "  <operacion>saldo</operacion>\r\n"
                                                          "  <detallista>1234567</detallista>  \r\n"
                                                          "</raiz>"));
        QVERIFY(pines_.contains(server_.requests().at(0).port));
    }

    void silentBalanceUpdatesTheStatusBarOnly() {
        server_.setReply("saldo", ScriptedReply::whole(
                                      AuthServerDouble::replyXml({{"operacion", "saldo"},
                                                                  {"saldo", "1234567"},
                                                                  {"fecha", QString::number(day(2015, 3, 5))},
                                                                  {"hora", QString::number(hhmm(14, 30))}})));
        QSignalSpy silent(requests_.get(), &MainRequests::saldoSilencioso);
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarConsultaSaldo(true);
        // Checked before the event loop runs: with nothing else waiting, the request starts within
        // the call and sets the flag at once. The last check of this test expects it back at 0
        // after the reply.
        QCOMPARE(glo_.SaldoSilencioso, qint64(1));
        waitFinished(done, 1);
        QCOMPARE(silent.count(), 1);
        // The signal carries the balance as the server sent it, without the thousands separators
        // the message uses.
        QCOMPARE(silent.at(0).at(0).toString(), QString("1234567"));
        QVERIFY(messages_.isEmpty());
        QCOMPARE(glo_.SaldoSilencioso, qint64(0));
    }

    // The time in the message is the terminal's short time form, the one its receipts print.
    void shownBalanceGivesItsMessage_data() {
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<QString>("message");
        // The amount is set to the right: from "es de" to its last digit there are 16 characters,
        // here 7 blanks and the 9 of 1,234,567, and for a plain 0 there are 15 blanks and 1 digit.
        QTest::newRow("millions") << "1234567" << QTime(14, 30)
                                  << "Su SALDO a 05/03/2015 : 02:30 PM es de       1,234,567 Colones";
        // The decimals are rounded, not cut off: cutting -2500.75 would give -2,500.
        QTest::newRow("negative with decimals")
            << "-2500.75" << QTime(14, 30)
            << "Su SALDO a 05/03/2015 : 02:30 PM es de          -2,501 Colones";
        QTest::newRow("not a number reads 0")
            << "abc" << QTime(14, 30) << "Su SALDO a 05/03/2015 : 02:30 PM es de               0 Colones";
        // Hour 0 has to read 12 AM and, in the next row, hour 12 has to read 12 PM. These are the
        // two hours that a plain subtraction of 12 gets wrong.
        QTest::newRow("just after midnight")
            << "5" << QTime(0, 5) << "Su SALDO a 05/03/2015 : 12:05 AM es de               5 Colones";
        QTest::newRow("noon") << "5" << QTime(12, 0)
                              << "Su SALDO a 05/03/2015 : 12:00 PM es de               5 Colones";
    }
    void shownBalanceGivesItsMessage() {
        QFETCH(QString, saldo);
        QFETCH(QTime, hora);
        QFETCH(QString, message);
        server_.setReply("saldo", ScriptedReply::whole(
                                      AuthServerDouble::replyXml({{"operacion", "saldo"},
                                                                  {"saldo", saldo},
                                                                  {"fecha", QString::number(day(2015, 3, 5))},
                                                                  {"hora", QString::number(hhmm(hora.hour(), hora.minute()))}})));
        QSignalSpy silent(requests_.get(), &MainRequests::saldoSilencioso);
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarConsultaSaldo(false);
        waitFinished(done, 1);
        QCOMPARE(silent.count(), 0); // the status bar stays as it was
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text, message);
        QCOMPARE(messages_.at(0).title, QString());
    }

    // Qt pairs these rows with unregisteredRetailer() by name, although another test stands
    // between them. Both rows expect the same outcome.
    void unregisteredRetailer_data() {
        QTest::addColumn<bool>("silencioso");
        QTest::newRow("asked by the clerk") << false;
        QTest::newRow("silent") << true;
    }
    // The main window's PINES routine retries on ServidorPines itself: after a first try on a port that
    // refuses, the retry draws a port anew and lands on ServidorPines, while ServidorActual has moved to the
    // system host (a name that would not connect here).
    void pinesRetryLandsOnServidorPines() {
        const quint16 refused = AuthServerDouble::refusedPort();
        QVERIFY(refused != 0);
        // The pool is cut down to one refusing and one listening port, so the order of the two
        // draws decides whether a retry takes place at all.
        glo_.QPSP = {QString::number(refused), QString::number(pines_.at(0))};
        glo_.ServidorPines = "127.0.0.1";
        glo_.ServidorActual = "127.0.0.1";
        glo_.ServidorSistema = "sistema.vexa.test";
        glo_.ServidorWeb = "web.vexa.test";
        // A seed whose first pick is the refusing port and whose second is the listening one.
        quint32 seed = 1;
        // Tries seeds until two draws in a row give the refusing port and then the listening one.
        // It relies on the link drawing through the same function with nothing else taken from the
        // generator in between; an extra draw there would upset the order.
        for (;; ++seed) {
            QRandomGenerator probe(seed);
            if (link::BuscarPuertoServicio(glo_, "PINES", &probe) == QString::number(refused) &&
                link::BuscarPuertoServicio(glo_, "PINES", &probe) == QString::number(pines_.at(0)))
                break;
        }
        // A new generator with the found seed is needed, because the probe has already used up its
        // two draws. The link receives a pointer, so this object must live until the request has
        // finished.
        QRandomGenerator random(seed);
        requests_->serviceLink().setRandom(&random);
        server_.setReply("saldo", ScriptedReply::whole(AuthServerDouble::replyXml(
                                      {{"operacion", "saldo"},
                                       {"saldo", "999"},
                                       {"fecha", QString::number(day(2015, 3, 5))},
                                       {"hora", QString::number(hhmm(9, 5))}})));
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarConsultaSaldo(false);
        waitFinished(done, 1);
        // The refused first try never reaches the double, so only the retry is recorded.
        QCOMPARE(server_.requests().size(), 1);
        QCOMPARE(server_.requests().at(0).host, QHostAddress("127.0.0.1"));
        QCOMPARE(server_.requests().at(0).port, pines_.at(0));
        // Shows that the retry did move this host on, although the connection itself went to
        // ServidorPines. Without this check the test would also pass if no change of host had
        // happened.
        QCOMPARE(glo_.ServidorActual, QString("sistema.vexa.test"));
        QCOMPARE(messages_.size(), 1); // the balance, no connection failure
        QVERIFY(messages_.at(0).text.startsWith("Su SALDO a 05/03/2015 : 09:05 AM"));
    }

    // A balance reply without a date is a valid answer, not a failure: its message shows even for the
    // silent query of the start-up.
    void unregisteredRetailer() {
        QFETCH(bool, silencioso);
        server_.setReply("saldo", ScriptedReply::whole(
                                      AuthServerDouble::replyXml({{"operacion", "saldo"}, {"saldo", "0"}})));
        QSignalSpy silent(requests_.get(), &MainRequests::saldoSilencioso);
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarConsultaSaldo(silencioso);
        waitFinished(done, 1);
        QCOMPARE(silent.count(), 0);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).title, QString("Mensaje de servidor"));
        QCOMPARE(messages_.at(0).text, QString("Su codigo de detallista no esta registrado en el servidor!"));
        QCOMPARE(messages_.at(0).icon, link::LinkMessage::Icon::Exclamation);
        // The silent flag is taken back on this path too; if it stayed at 1, it would outlive the
        // query it belongs to.
        QCOMPARE(glo_.SaldoSilencioso, qint64(0));
    }

    // Two silent queries with one of the clerk's in between, asked all at once: they go one at a time, in
    // order, and each reply is handled with its own request's silence.
    void requestsGoOneAtATime() {
        // Each reply carries its own amount, so a result can be traced to the request that caused
        // it.
        auto reply = [](const QString& saldo) {
            return ScriptedReply::whole(
                AuthServerDouble::replyXml({{"operacion", "saldo"},
                                            {"saldo", saldo},
                                            {"fecha", QString::number(day(2015, 3, 5))},
                                            {"hora", QString::number(hhmm(9, 5))}}),
                30);
        };
        // Queued replies are used up in order, one for each request, so 100 goes to the first
        // silent query, 200 to the clerk's and 300 to the last.
        server_.queueReply("saldo", reply("100"));
        server_.queueReply("saldo", reply("200"));
        server_.queueReply("saldo", reply("300"));
        QSignalSpy silent(requests_.get(), &MainRequests::saldoSilencioso);
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarConsultaSaldo(true);
        requests_->EnviarConsultaSaldo(false);
        requests_->EnviarConsultaSaldo(true);
        // The first query starts within its own call and no longer counts as waiting, which leaves
        // two of the three.
        QCOMPARE(requests_->waiting(), 2);
        QTRY_COMPARE(server_.connectionCount(), 1);
        QCOMPARE(requests_->waiting(), 2); // the others wait for the first reply
        waitFinished(done, 3);
        QCOMPARE(server_.connectionCount(), 3);
        // If the silence were read from the latest call and not from the request being answered,
        // the clerk's 200 would show up here as well. Only 100 and 300 may.
        QCOMPARE(silent.count(), 2);
        QCOMPARE(silent.at(0).at(0).toString(), QString("100"));
        QCOMPARE(silent.at(1).at(0).toString(), QString("300"));
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text,
                 QString("Su SALDO a 05/03/2015 : 09:05 AM es de             200 Colones"));
    }

    void timeOutShowsOnlyForTheClerk_data() {
        QTest::addColumn<bool>("silencioso");
        QTest::newRow("asked by the clerk") << false;
        QTest::newRow("silent") << true;
    }
    void timeOutShowsOnlyForTheClerk() {
        QFETCH(bool, silencioso);
        server_.queueReply("saldo", ScriptedReply::silent());
        server_.queueReply("act_config", ScriptedReply::whole(AuthServerDouble::replyXml(
                                             {{"operacion", "act_config"}, {"bncr_numero", "42"}})));
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarConsultaSaldo(silencioso);
        requests_->EnviarActConfig();
        // The tick has to wait until the query has reached the double; only then is it the reply
        // that is being waited for.
        QTRY_COMPARE(server_.requests().size(), 1);
        requests_->tick();     // the reply time-out runs out
        waitFinished(done, 2); // and the next request goes
        // The number comes from the second reply, which proves that the time-out freed the queue
        // and did not hold back the next request.
        QCOMPARE(glo_.NUMEROBNCR, QString("42"));
        if (silencioso) {
            QVERIFY(messages_.isEmpty());
        } else {
            QCOMPARE(messages_.size(), 1);
            QCOMPARE(messages_.at(0).text,
                     QString("El servidor no respondio a tiempo.|Intente la consulta de nuevo."));
        }
    }

    void connectionFailureShowsOnlyForTheClerk() {
        // With a single refusing port in the pool, each new draw hits it again, so a retry cannot
        // succeed either.
        glo_.QPSP = {QString::number(AuthServerDouble::refusedPort())};
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->EnviarActConfig();
        requests_->EnviarConsultaSaldo(true);
        waitFinished(done, 2);
        QVERIFY(messages_.isEmpty());
        requests_->EnviarConsultaSaldo(false);
        // The spy counts from its creation, so the third request is awaited as a total of 3, not
        // as 1 more.
        waitFinished(done, 3);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text,
                 QString("No se pudo conectar al servidor|Verifique que tenga conexion|a Internet"));
    }

    // ---- status queries ----

    void webLogStatusQuery_data() {
        QTest::addColumn<QString>("typepin");
        QTest::addColumn<Elements>("reply");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // True when the request must arrive on a KOLBI port, false when it must arrive on a
        // FULLMOVIL port.
        QTest::addColumn<bool>("kolbiPool");

        // The serial number has 17 characters and is filled up with blanks to 20. The 11 before
        // the dash are the telephone, and the 8 after it, "00451" and three blanks, are the
        // transaction. The blanks are part of both the request and the message.
        QTest::newRow("ICE, status known")
            << "ICETA"
            << Elements{{"operacion", "ta_ice_con"},
                        {"estadorecarga", "APLICADA"},
                        {"detallerecarga", "OK 00"}}
            << QByteArray("<?xml version=\"1.0\" ?>\r\n"
                          "  <raiz>\r\n"
                          "  <operacion>ta_ice_con</operacion>\r\n"
                          "  <ice_transid>00451   </ice_transid>\r\n"
                          "  <idtrans>223</idtrans>\r\n"
                          "</raiz>")
            << "Confirmación ICE"
            << "Telefono: 50688881234|TransID: 00451   |Monto: 2500||Estado: APLICADA|Detalle: OK 00" << true;
        // Without a detail the sentence with the date takes its place, and the state is shown
        // empty even though the reply sent DESCONOCIDO.
        QTest::newRow("ICE, no detail: the day of the log is named")
            << "ICETA" << Elements{{"operacion", "ta_ice_con"}, {"estadorecarga", "DESCONOCIDO"}}
            << QByteArray("<?xml version=\"1.0\" ?>\r\n"
                          "  <raiz>\r\n"
                          "  <operacion>ta_ice_con</operacion>\r\n"
                          "  <ice_transid>00451   </ice_transid>\r\n"
                          "  <idtrans>223</idtrans>\r\n"
                          "</raiz>")
            << "Confirmación ICE"
            << "Telefono: 50688881234|TransID: 00451   |Monto: 2500||Estado: |Detalle: No se puede "
               "consultar recargas del 05/03/2015."
            << true;
        QTest::newRow("Full Movil row asks its own service")
            << "FMOVIL"
            << Elements{{"operacion", "ta_fmovil_con"},
                        {"estadorecarga", "APLICADA"},
                        {"detallerecarga", "OK"}}
            << QByteArray("<?xml version=\"1.0\" ?>\r\n"
                          "  <raiz>\r\n"
                          "  <operacion>ta_fmovil_con</operacion>\r\n"
                          "  <ice_transid>00451   </ice_transid>\r\n"
                          "  <idtrans>223</idtrans>\r\n"
                          "</raiz>")
            << "Confirmación FULL MOVIL"
            << "Telefono: 50688881234|TransID: 00451   |Monto: 2500||Estado: APLICADA|Detalle: OK" << false;
    }
    void webLogStatusQuery() {
        QFETCH(QString, typepin);
        QFETCH(Elements, reply);
        QFETCH(QByteArray, request);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(bool, kolbiPool);
        // The double chooses its reply by operation name, which is read from the first element of
        // the row's reply. Each row therefore has to begin with "operacion".
        server_.setReply(reply.at(0).second, ScriptedReply::whole(AuthServerDouble::replyXml(reply)));
        RegistroBitacoraWeb row;
        row.typepin = typepin;
        row.serialnumber = "50688881234-00451"; // shorter than its 20 characters: blanks follow
        // The web log holds the amount in whole colones and the message shows it unchanged,
        // whereas the local log below holds hundredths.
        row.facevalue = 2500;
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        // The day is passed separately from the row, and it is the one named when the reply has no
        // detail.
        requests_->ConsultarRecargaWeb(row, QDate(2015, 3, 5));
        waitFinished(done, 1);
        QCOMPARE(server_.requests().at(0).raw, request);
        QVERIFY((kolbiPool ? kolbi_ : fullmovil_).contains(server_.requests().at(0).port));
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).title, title);
        QCOMPARE(messages_.at(0).icon, link::LinkMessage::Icon::Exclamation);
        QCOMPARE(messages_.at(0).text, message);
    }

    void localLogStatusQuery_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("transaction");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        // The serial is exactly 20 characters long: 11 of telephone, the dash, then the 8 of the
        // transaction, so there is nothing to fill up.
        QTest::newRow("ICE: characters 13 to 20 of the serial")
            << "ICETA"
            << "50688881234-45123456" << QByteArray("45123456") << "ta_ice_con"
            << "Telefono: 50688881234|TransID: 45123456|Monto: 1500||Estado: |Detalle: No se puede consultar "
               "recargas del 04/03/2015.";
        // The shorter telephone moves the dash to position 9, which leaves 11 characters for the
        // transaction: "77001" and six blanks. Taking characters 13 to 20 as for ICE would give
        // just "01" and blanks.
        QTest::newRow("Full Movil: the transaction after the first dash, asked of its own service")
            << "FMOVIL"
            << "88881234-77001" << QByteArray("77001      ") << "ta_fmovil_con"
            << "Telefono: 88881234|TransID: 77001      |Monto: 1500||Estado: |Detalle: No se puede consultar "
               "recargas del 04/03/2015.";
    }
    void localLogStatusQuery() {
        QFETCH(QString, company);
        QFETCH(QString, serial);
        QFETCH(QByteArray, transaction);
        QFETCH(QString, operation);
        QFETCH(QString, message);
        // The reply has neither state nor detail, so each row ends in the sentence with the date
        // and thereby also checks the day taken from the sale.
        server_.setReply(operation,
                         ScriptedReply::whole(AuthServerDouble::replyXml({{"operacion", operation}})));
        storage::Ventas row;
        row.CodigoCompania = company;
        row.NumeroSerieTarjeta = serial;
        row.ValorTarjeta = 150000; // 1500 colones
        // The local log holds the day as a number, here 78228, and the message has to turn it back
        // into 04/03/2015.
        row.FechaTransaccion = day(2015, 3, 4);
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->ConsultarUltimaRecargaIce(row);
        waitFinished(done, 1);
        QCOMPARE(server_.requests().at(0).operation, operation);
        QVERIFY(server_.requests().at(0).raw.contains("<ice_transid>" + transaction + "</ice_transid>"));
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text, message);
    }

    // A status query is always asked for by the clerk and has no silent form, so its time-out
    // shows a message.
    void statusQueryTimesOutWithAMessage() {
        server_.setReply("ta_ice_con", ScriptedReply::silent());
        RegistroBitacoraWeb row;
        row.typepin = "ICETA";
        row.serialnumber = "50688881234-0045";
        QSignalSpy done(requests_.get(), &MainRequests::solicitudTerminada);
        requests_->ConsultarRecargaWeb(row, QDate(2015, 3, 5));
        QTRY_COMPARE(server_.requests().size(), 1);
        requests_->tick();
        waitFinished(done, 1);
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_.at(0).text.startsWith("El servidor no respondio a tiempo."));
    }

    // ---- socket_abajo ----

    void socketAbajoEndsTheProgram() {
        server_.setReply("saldo", ScriptedReply::socketAbajo());
        server_.setReply("act_config",
                         ScriptedReply::whole(AuthServerDouble::replyXml({{"operacion", "act_config"}})));
        requests_->EnviarConsultaSaldo(true);
        requests_->EnviarActConfig(); // waiting: dropped when the program ends
        QTRY_COMPARE(ended_, 1);
        // The query was a silent one, yet the message appears: the notice that the service is down
        // is not subject to the silence.
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text, QString("Servicio de venta de PINES esta caido"));
        QCOMPARE(messages_.at(0).title, QString());
        // Gives the dropped act_config time to arrive if it had been sent after all; the count of
        // 1 below then shows that only the balance query went out.
        QTest::qWait(50);
        QCOMPARE(server_.requests().size(), 1);
    }

    // ---- helpers ----

    void serialParts_data() {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("telefono");
        QTest::addColumn<QString>("transaccion");
        // The serial is first filled up to 20 characters and then split, so the transaction's
        // length depends on the dash: 20 minus the 8 digits and the dash leaves 11, "5566" and
        // seven blanks.
        QTest::newRow("telephone and transaction") << "88881234-5566"
                                                   << "88881234"
                                                   << "5566       ";
        // The first dash is the fifth character, so 15 characters remain, and the second dash
        // stays part of the transaction.
        QTest::newRow("two dashes: split at the first") << "8888-12-34"
                                                        << "8888"
                                                        << "12-34          ";
        // Without a dash there is no telephone, and the whole serial, filled up to 20 characters,
        // counts as the transaction.
        QTest::newRow("no dash") << "12345"
                                 << ""
                                 << "12345               ";
    }
    void serialParts() {
        QFETCH(QString, serial);
        QFETCH(QString, telefono);
        QFETCH(QString, transaccion);
        QCOMPARE(MainRequests::telefonoDeSerie(serial), telefono);
        QCOMPARE(MainRequests::transaccionDeSerie(serial), transaccion);
    }

    void hostNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("host");
        QTest::newRow("name") << "pines.vexa.cr" << true;
        QTest::newRow("address") << "201.200.10.7" << true;
        QTest::newRow("url") << "http://pines.vexa.cr" << false;
        QTest::newRow("with port") << "pines.vexa.cr:11000" << false;
        QTest::newRow("blank inside") << "pines vexa" << false;
        QTest::newRow("empty") << "" << false;
        // All the characters are allowed ones, so the length alone is the reason for refusing this
        // text.
        QTest::newRow("too long") << QString(101, 'a') << false;
    }
    void hostNames() {
        QFETCH(QString, text);
        QFETCH(bool, host);
        QCOMPARE(MainRequests::esNombreDeHost(text), host);
    }
};

// Creates a main function with a core application only: the sockets and timers need its event
// loop, but no window system has to be present. The include after it brings in the moc output,
// which a Q_OBJECT class defined in a source file needs.
QTEST_GUILESS_MAIN(TestPrincipalRequests)
#include "tst_principal_requests.moc"
