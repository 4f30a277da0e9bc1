/*
 * Drives the TCP client against a scripted server in the same program, over loopback sockets, and
 * checks what the client reports through signals, return values and log lines. A typical test
 * makes the server listen, gives it a reply for one operation, opens the client through openNow,
 * sends a small XML request and runs the event loop until the spies show the outcome. Spies must
 * exist before the call they watch, because they record nothing that came earlier. Stalled and
 * refused ports supply the failed opens. The last test needs no socket and maps command-line
 * switches to a log level.
 */
#include "fakes/AuthServerDouble.h"
#include "fakes/StalledPort.h"
#include "platform/Scrambler.h"
#include "platform/net/NetLog.h"
#include "platform/net/TcpClient.h"
#include "platform/xml/ReplyDocument.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
using vexa::net::TcpClient;

namespace {

// The CR LF line ends and the blanks after detallista matter: the bytes the server received are
// compared with this constant, so trimming or rewriting on the way would show.
const QByteArray SaldoRequest = "<?xml version=\"1.0\" ?>\r\n<raiz>\r\n  <operacion>saldo</operacion>\r\n"
                                "  <detallista>1234567</detallista>  \r\n</raiz>";

// TCP keeps no message boundaries, so replies are compared as the sum of the data() payloads. A
// spy without signals gives an empty array.
QByteArray joined(const QSignalSpy& spy) {
    QByteArray all;
    for (const QList<QVariant>& arguments : spy)
        all += arguments.at(0).toByteArray();
    return all;
}

// Opens and waits in the test for the outcome the client reports: true when opened() came.
bool openNow(TcpClient& client, const QString& host, quint16 port, int timeoutMs) {
    // Both spies are made before open(), so an outcome reported early is still recorded.
    QSignalSpy opened(&client, &TcpClient::opened);
    QSignalSpy failed(&client, &TcpClient::openFailed);
    client.open(host, port, timeoutMs);
    // The wait runs 3000 ms past the client's own limit, so that the client's time-out is reported
    // first: with 2000 the test waits up to 5000. A failed open ends the wait early and gives
    // false.
    return QTest::qWaitFor([&] { return !opened.isEmpty() || !failed.isEmpty(); }, timeoutMs + 3000) &&
           !opened.isEmpty() && client.isOpen();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the rows
// for its namesake. Each test builds its own server and clients, so none relies on an earlier one.
class TestNetTcp : public QObject {
    Q_OBJECT
  private slots:
    void refusedPortFails();
    void openReturnsAtOnceAndTimesOut();
    void requestAndWholeReply();
    void replySplitIntoChunksArrivesAsSeveralDataEvents();
    void doubleWaitsForTheRootsClosingTag_data();
    void doubleWaitsForTheRootsClosingTag();
    void idleAfterInactivity();
    void serverClosingEarlyIsReportedAsClosed();
    void sendOnClosedConnection();
    void closeAndAbortEmitNothing();
    void abortEndsAnOpenUnderWay();
    void deletingTheClientDuringAnOpen();
    void secondHostStaysUpWhenTheFirstStopsListening();
    void scriptedRepliesByOperation();
    void asynchronousOpen();
    void theLogKeepsNoSecret();
    void logLevelFromSwitches_data();
    void logLevelFromSwitches();
};

void TestNetTcp::refusedPortFails() {
    const quint16 port = AuthServerDouble::refusedPort();
    QVERIFY(port != 0);
    TcpClient client;
    // These spies sit beside the ones inside openNow and outlive them, which allows the exact
    // number of signals to be checked afterwards.
    QSignalSpy failed(&client, &TcpClient::openFailed);
    QSignalSpy opened(&client, &TcpClient::opened);
    QVERIFY(!openNow(client, "127.0.0.1", port, 5000));
    QVERIFY(!client.isOpen());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(opened.count(), 0);
    QCOMPARE(client.lastError(), TcpClient::Error::Refused);
    // The error travels both in the signal and in lastError(), and the two must agree.
    QCOMPARE(failed.at(0).at(0).value<TcpClient::Error>(), TcpClient::Error::Refused);
    QVERIFY(!client.lastErrorText().isEmpty());
    QVERIFY(!client.send("<raiz/>")); // dropped without a word
}

void TestNetTcp::openReturnsAtOnceAndTimesOut() {
    vexa::fakes::StalledPort stalled;
    QVERIFY(stalled.port() != 0);
    TcpClient client;
    QSignalSpy failed(&client, &TcpClient::openFailed);
    QSignalSpy opened(&client, &TcpClient::opened);
    client.open("127.0.0.1", stalled.port(), 300);
    // Nothing waited inside the call: the outcome comes later, from the event loop.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!client.isOpen());
    // wait() runs the event loop and answers to a signal emitted from now on; the zero counts
    // above make sure that none was already used up. The 3000 ms leave ample room for the 300 ms
    // time-out.
    QVERIFY(failed.wait(3000));
    QCOMPARE(client.lastError(), TcpClient::Error::Timeout);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(opened.count(), 0);
    QVERIFY(!client.isOpen());
}

void TestNetTcp::requestAndWholeReply() {
    AuthServerDouble server;
    const quint16 port = server.listen();
    QVERIFY(port != 0);
    const QByteArray reply =
        AuthServerDouble::replyXml({{"operacion", "saldo"}, {"saldo", "15000"}, {"fecha", "81234"}});
    // The reply is filed under the operation name, so the server has to read the request's
    // operacion element before it can answer.
    server.setReply("saldo", ScriptedReply::whole(reply));

    TcpClient client;
    QSignalSpy data(&client, &TcpClient::data);
    QSignalSpy opened(&client, &TcpClient::opened);
    QVERIFY(openNow(client, "127.0.0.1", port, 2000));
    QVERIFY(client.isOpen());
    QCOMPARE(opened.count(), 1);
    QVERIFY(client.send(SaldoRequest));
    // Retries while the event loop runs, since the reply may come in more than one piece.
    QTRY_COMPARE(joined(data), reply);

    // No wait is needed here: the reply has arrived, and the server could choose it only after it
    // had the request.
    QCOMPARE(server.requests().size(), 1);
    const vexa::fakes::ReceivedRequest& request = server.requests().first();
    QCOMPARE(request.raw, SaldoRequest);
    QCOMPARE(request.operation, QStringLiteral("saldo"));
    QCOMPARE(request.root, QStringLiteral("raiz"));
    QCOMPARE(request.port, port);
    // Connections are numbered from 1.
    QCOMPARE(request.connection, 1);
    QCOMPARE(server.connectionCount(), 1);

    vexa::xml::ReplyDocument doc;
    QVERIFY(doc.load(joined(data)));
    QCOMPARE(doc.integer("saldo"), 15000);
}

void TestNetTcp::replySplitIntoChunksArrivesAsSeveralDataEvents() {
    AuthServerDouble server;
    const quint16 port = server.listen();
    const QByteArray reply = AuthServerDouble::replyXml({{"operacion", "vender"}, {"pin", "1234 5678"}});
    // The 3 is the number of pieces, matched by the three data() signals expected below.
    server.setReply("vender", ScriptedReply::split(reply, 3, 60));

    TcpClient client;
    QSignalSpy data(&client, &TcpClient::data);
    QVERIFY(openNow(client, "127.0.0.1", port, 2000));
    client.send("<raiz><operacion>vender</operacion></raiz>");
    QTRY_COMPARE(joined(data), reply);
    // Checked after the joined bytes equal the reply; earlier, the count could still be growing.
    QCOMPARE(data.count(), 3);
    // The first two pieces alone are no reply yet.
    vexa::xml::ReplyDocument doc;
    QVERIFY(!doc.load(data.at(0).at(0).toByteArray()));
    QVERIFY(!doc.load(data.at(0).at(0).toByteArray() + data.at(1).at(0).toByteArray()));
    QVERIFY(doc.load(joined(data)));
}

void TestNetTcp::doubleWaitsForTheRootsClosingTag_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("operations");
    // The cut falls inside a number, and the root is preceded by blanks that must survive in the
    // raw request.
    QTest::newRow("indented root, in two pieces")
        << QList<QByteArray>{"  <raiz>\r\n  <operacion>ta_ice_con</operacion>\r\n  <ice_transid>1",
                             "2345678</ice_transid>\r\n  <idtrans>223</idtrans>\r\n</raiz>"}
        << QStringList{"ta_ice_con"};
    // The first piece ends in "</ra", so a search for the closing tag has to cover the bytes of
    // both pieces together.
    QTest::newRow("closing tag cut in the middle")
        << QList<QByteArray>{"<raiz><operacion>saldo</operacion></ra", "iz>"} << QStringList{"saldo"};
    // Without an operacion element the root's own name serves as the operation.
    QTest::newRow("address discovery has no operacion")
        << QList<QByteArray>{"<ReplyIP>\r\n  <NumeroVendedor>1234567</NumeroVendedor></ReplyIP>"}
        << QStringList{"ReplyIP"};
    // Both requests go out in one send, the second starting right behind the first one's closing
    // tag. The server must split them and report two.
    QTest::newRow("two requests on one connection")
        << QList<QByteArray>{"<raiz><operacion>saldo</operacion></raiz><?xml version=\"1.0\"?>\r\n<raiz>"
                             "<operacion>act_config</operacion></raiz>"}
        << QStringList{"saldo", "act_config"};
    // "</raizx>" begins like the root's closing tag but must not end the request. The real end,
    // "</raiz  >", has blanks before the bracket, which XML allows.
    QTest::newRow("a nested element named like the root's prefix")
        << QList<QByteArray>{"<raiz><raizx>1</raizx><operacion>x</operacion></raiz  >"} << QStringList{"x"};
}

void TestNetTcp::doubleWaitsForTheRootsClosingTag() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, operations);
    AuthServerDouble server;
    const quint16 port = server.listen();
    QSignalSpy received(&server, &AuthServerDouble::requestReceived);
    TcpClient client;
    QVERIFY(openNow(client, "127.0.0.1", port, 2000));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        client.send(pieces.at(i));
        // Only a piece with another one behind it is checked for silence. A single-piece row skips
        // the wait and goes straight to the final count.
        if (i + 1 < pieces.size()) {
            QTest::qWait(50); // let the piece arrive on its own: the double must not take it as a request
            QCOMPARE(received.count(), 0);
        }
    }
    QTRY_COMPARE(received.count(), operations.size());
    QStringList seen;
    QByteArray raw;
    for (const auto& request : server.requests()) {
        seen.append(request.operation);
        raw += request.raw;
    }
    QCOMPARE(seen, operations);
    // The raw requests put together must equal everything sent, so no byte may be lost or counted
    // twice where one request ends and the next begins.
    QCOMPARE(raw, pieces.join());
}

void TestNetTcp::idleAfterInactivity() {
    AuthServerDouble server;
    const quint16 port = server.listen(); // silent by default
    TcpClient client;
    // The server has no reply set, so the 150 ms pass without data once the connection is open.
    client.setOptions({.inactivityTimeoutMs = 150, .reportSendOnClosed = false});
    QSignalSpy idle(&client, &TcpClient::idle);
    QSignalSpy closed(&client, &TcpClient::closed);
    QVERIFY(openNow(client, "127.0.0.1", port, 2000));
    client.send("<raiz><operacion>saldo</operacion></raiz>");
    QVERIFY(idle.wait(2000));
    QCOMPARE(idle.count(), 1);
    // Idle is a report and not a close: the connection stays with the caller, who ends it with
    // abort().
    QCOMPARE(closed.count(), 0);
    client.abort();
    QVERIFY(!client.isOpen());

    // Without an inactivity time-out nothing comes.
    TcpClient patient;
    QSignalSpy patientIdle(&patient, &TcpClient::idle);
    QVERIFY(openNow(patient, "127.0.0.1", port, 2000));
    // Longer than the 150 ms of the first client, so a time-out that applied by default at that
    // length would show up.
    QTest::qWait(250);
    QCOMPARE(patientIdle.count(), 0);
}

void TestNetTcp::serverClosingEarlyIsReportedAsClosed() {
    AuthServerDouble server;
    const quint16 port = server.listen();
    // The connection ends without a byte of reply, hence the zero data() count below.
    server.setReply("vender", ScriptedReply::closedEarly());
    TcpClient client;
    QSignalSpy closed(&client, &TcpClient::closed);
    QSignalSpy errors(&client, &TcpClient::error);
    QSignalSpy data(&client, &TcpClient::data);
    QVERIFY(openNow(client, "127.0.0.1", port, 2000));
    client.send("<raiz><operacion>vender</operacion></raiz>");
    QVERIFY(closed.wait(2000));
    // A close by the other side comes through closed() alone and does not count as an error.
    QCOMPARE(errors.count(), 0);
    QCOMPARE(data.count(), 0);
    QVERIFY(!client.isOpen());
}

void TestNetTcp::sendOnClosedConnection() {
    TcpClient quiet;
    QSignalSpy quietErrors(&quiet, &TcpClient::error);
    // With the default options the false return value is the sole sign that nothing was sent.
    QVERIFY(!quiet.send("<raiz/>"));
    QCOMPARE(quietErrors.count(), 0);

    TcpClient trapping;
    // With reportSendOnClosed the same call also emits error(), before send() returns: no event
    // loop runs between the send and the count.
    trapping.setOptions({.inactivityTimeoutMs = 0, .reportSendOnClosed = true});
    QSignalSpy errors(&trapping, &TcpClient::error);
    QVERIFY(!trapping.send("<raiz/>"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).value<TcpClient::Error>(), TcpClient::Error::NotOpen);
}

void TestNetTcp::closeAndAbortEmitNothing() {
    AuthServerDouble server;
    const quint16 port = server.listen();
    TcpClient client;
    QSignalSpy closed(&client, &TcpClient::closed);
    QSignalSpy errors(&client, &TcpClient::error);
    QVERIFY(openNow(client, "127.0.0.1", port, 2000));
    client.close();
    QVERIFY(!client.isOpen());
    // The client may see the connection open before the server has counted it, so this is retried.
    QTRY_COMPARE(server.connectionCount(), 1);
    QVERIFY(openNow(client, "127.0.0.1", port, 2000)); // a new open after a close
    client.abort();
    // Gives a late signal time to arrive before the zero counts are checked.
    QTest::qWait(50);
    QCOMPARE(closed.count(), 0);
    QCOMPARE(errors.count(), 0);
    // Connections already ended stay in the count: one was closed and one aborted, and the total
    // is 2.
    QCOMPARE(server.connectionCount(), 2);
}

void TestNetTcp::abortEndsAnOpenUnderWay() {
    vexa::fakes::StalledPort stalled;
    TcpClient client;
    QSignalSpy failed(&client, &TcpClient::openFailed);
    // The 5000 ms limit is far off, so the failure below can come only from abort().
    client.open("127.0.0.1", stalled.port(), 5000);
    QVERIFY(failed.isEmpty());
    client.abort();
    // No event loop runs after abort(), so openFailed() is emitted inside it. This differs from
    // aborting an established connection, which emits nothing.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(client.lastError(), TcpClient::Error::Cancelled);
    QCOMPARE(failed.at(0).at(0).value<TcpClient::Error>(), TcpClient::Error::Cancelled);
}

void TestNetTcp::deletingTheClientDuringAnOpen() {
    vexa::fakes::StalledPort stalled;
    // QPointer turns null when the object is deleted.
    QPointer<TcpClient> client = new TcpClient;
    int outcomes = 0;
    QObject::connect(client, &TcpClient::openFailed, [&outcomes] { ++outcomes; });
    client->open("127.0.0.1", stalled.port(), 100);
    // Unlike abort(), destroying the client in the middle of an open reports no outcome, neither
    // at once nor when the 100 ms would have ended.
    delete client.data();
    QTest::qWait(250); // the open's time-out would have run out by now
    QVERIFY(client.isNull());
    QCOMPARE(outcomes, 0);
}

void TestNetTcp::secondHostStaysUpWhenTheFirstStopsListening() {
    const QHostAddress first("127.0.0.1");
    const QHostAddress second("127.0.0.2");
    AuthServerDouble server;
    const QList<quint16> firstPorts = server.listenMany(2, first);
    // The second host uses the same port number as the first host's first port, so the address
    // alone tells the two listeners apart.
    const quint16 secondPort = server.listen(second, firstPorts.at(0));
    if (secondPort == 0)
        QSKIP("127.0.0.2 is not usable here");
    QCOMPARE(firstPorts.size(), 2);
    server.stopListening(first);
    QVERIFY(server.ports(first).isEmpty());
    QCOMPARE(server.ports(second), QList<quint16>{secondPort});

    TcpClient client;
    QVERIFY(!openNow(client, "127.0.0.1", firstPorts.at(0), 2000));
    QCOMPARE(client.lastError(), TcpClient::Error::Refused);
    QVERIFY(openNow(client, "127.0.0.2", secondPort, 2000));
    client.send("<raiz><operacion>saldo</operacion></raiz>");
    QTRY_COMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().host, second);
    QCOMPARE(server.requests().first().port, secondPort);
}

void TestNetTcp::scriptedRepliesByOperation() {
    AuthServerDouble server;
    const quint16 port = server.listen();
    const vexa::Scrambler scrambler(vexa::fakes::TestScrambleKey);
    const QString pin = QStringLiteral("8412 5567 9921");
    server.setReply("vender", ScriptedReply::whole(AuthServerDouble::replyXml(
                                  {{"operacion", "vender"}, {"pin", server.scramble(pin)}})));
    // A queued reply is used once and goes ahead of the standing one, even though the standing one
    // was set first.
    server.queueReply("vender", ScriptedReply::socketAbajo());
    server.setReply("existencia", ScriptedReply::malformed());

    // Uses a fresh client for each request. A failed open and a silent server both give an empty
    // array; the connection count at the end tells them apart.
    auto ask = [&](const QByteArray& request) {
        TcpClient client;
        QSignalSpy data(&client, &TcpClient::data);
        if (!openNow(client, "127.0.0.1", port, 2000))
            return QByteArray();
        client.send(request);
        // The result is ignored because silence is a valid answer. wait() returns at the first
        // data(), and the short pause after it collects what follows.
        data.wait(500);
        QTest::qWait(30);
        return joined(data);
    };
    vexa::xml::ReplyDocument doc;
    QVERIFY(doc.load(ask("<raiz><operacion>vender</operacion></raiz>"))); // queued reply first
    QCOMPARE(doc.text("operacion"), QStringLiteral("socket_abajo"));
    QVERIFY(doc.load(ask("<raiz><operacion>vender</operacion></raiz>"))); // then the standing one
    QCOMPARE(doc.text("operacion"), QStringLiteral("vender"));
    QVERIFY(doc.text("pin") != pin);
    // Applying the scrambler to the scrambled text gives the plain PIN back.
    QCOMPARE(scrambler.apply(doc.text("pin")), pin);
    const QByteArray broken = ask("<raiz><operacion>existencia</operacion></raiz>");
    QVERIFY(!broken.isEmpty());
    QVERIFY(!doc.load(broken));
    QCOMPARE(ask("<raiz><operacion>otra</operacion></raiz>"), QByteArray()); // default: silent
    // Two vender requests, one existencia and one otra: all four reached the server, so the empty
    // last answer was silence and not a failed open.
    QCOMPARE(server.connectionCount(), 4);
}

void TestNetTcp::asynchronousOpen() {
    AuthServerDouble server;
    const quint16 port = server.listen();
    TcpClient client;
    QSignalSpy opened(&client, &TcpClient::opened);
    QSignalSpy failed(&client, &TcpClient::openFailed);
    client.open("127.0.0.1", port, 2000);
    QVERIFY(!client.isOpen());
    QVERIFY(opened.wait(2000));
    QVERIFY(client.isOpen());
    // Opening again needs no close() first.
    client.open("127.0.0.1", AuthServerDouble::refusedPort(), 2000);
    QVERIFY(!client.isOpen()); // the earlier connection was dropped
    QVERIFY(failed.wait(2000));
    QCOMPARE(opened.count(), 1);
}

namespace {
// A Qt message handler is a plain function and cannot carry state, so the lines are gathered in a
// variable outside the test.
QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    captured.append(message);
}
} // namespace

void TestNetTcp::theLogKeepsNoSecret() {
    AuthServerDouble server;
    const quint16 port = server.listen();
    server.setReply("vender", ScriptedReply::whole(AuthServerDouble::replyXml(
                                  {{"operacion", "vender"}, {"pin", "PIN-9876-5432"}})));
    vexa::net::setLogLevel(vexa::net::LogLevel::All);
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    {
        // The client's scope ends before the old handler returns, so lines logged by its
        // destructor are captured too.
        TcpClient client;
        QSignalSpy data(&client, &TcpClient::data);
        openNow(client, "127.0.0.1", port, 2000);
        client.send("<raiz><operacion>vender</operacion><chksm>CHK-55501</chksm></raiz>");
        data.wait(2000);
        client.close();
        openNow(client, "127.0.0.1", AuthServerDouble::refusedPort(), 2000);
    }
    // Handler and level are put back before the first check, since a failing check leaves the
    // function at once and would keep them changed for later tests.
    qInstallMessageHandler(previous);
    vexa::net::setLogLevel(vexa::net::LogLevel::None);
    // Without a minimum, an empty list would pass the loop below with nothing examined.
    QVERIFY(captured.size() >= 4);
    for (const QString& line : std::as_const(captured))
        for (const char* secret : {"PIN-9876", "CHK-55501", "vender", "127.0.0.1"})
            QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
}

// Letter case is ignored, and a switch counts with or without a program name in front. Talk and
// errors given as two switches add up to All, while the joined "/nettalklogerrors" means Errors
// alone.
void TestNetTcp::logLevelFromSwitches_data() {
    using vexa::net::LogLevel;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<LogLevel>("level");
    QTest::newRow("none") << QStringList{"vexa"} << LogLevel::None;
    QTest::newRow("talk") << QStringList{"vexa", "/nettalklog"} << LogLevel::Talk;
    QTest::newRow("errors") << QStringList{"vexa", "/NetErrors"} << LogLevel::Errors;
    QTest::newRow("talk errors") << QStringList{"vexa", "/nettalklogerrors"} << LogLevel::Errors;
    QTest::newRow("all") << QStringList{"vexa", "/netall"} << LogLevel::All;
    QTest::newRow("talk and errors") << QStringList{"/nettalklog", "/neterrors"} << LogLevel::All;
    // The switch that turns logging off beats the one that asks for everything.
    QTest::newRow("no log wins") << QStringList{"/netall", "/netnolog"} << LogLevel::None;
}

void TestNetTcp::logLevelFromSwitches() {
    QFETCH(QStringList, arguments);
    QFETCH(vexa::net::LogLevel, level);
    QCOMPARE(vexa::net::logLevelFromArguments(arguments), level);
}

// Creates a QCoreApplication, which gives the sockets and timers an event loop without a display.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNetTcp)
#include "tst_net_tcp.moc"
