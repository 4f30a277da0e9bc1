// The server link against the authorisation server double on loopback: connecting routines and their
// fail-over, one request per connection, replies gathered whole and dispatched once, failures reported.
// Two servers are 127.0.0.1 (A) and 127.0.0.2 (B); every pool is mapped to ephemeral ports of its own,
// the same numbers on both hosts.
#include "fakes/AuthServerDouble.h"
#include "fakes/StalledPort.h"
#include "platform/Scrambler.h"
#include "sales/link/Hosts.h"
#include "sales/link/ServerLink.h"

#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::link;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;

namespace {

// In most cases A is the host that refuses and B the one that answers.
const QString A = "127.0.0.1";
const QString B = "127.0.0.2";
const QString C = "127.0.0.3"; // a host name that is never reached in these cases

// The settings and the process state hold their port pools as text, while the double hands out
// numbers.
QStringList toText(const QList<quint16>& ports) {
    QStringList out;
    for (quint16 p : ports)
        out << QString::number(p);
    return out;
}

// The operacion element comes first and is what makeLink's dispatcher records, so a test can tell
// by this name which reply arrived.
QByteArray reply(const QString& operacion, const QList<QPair<QString, QString>>& more = {}) {
    QList<QPair<QString, QString>> elements{{"operacion", operacion}};
    elements += more;
    return AuthServerDouble::replyXml(elements);
}

} // namespace

// Every test starts from a new server double and a freshly loaded ProcessState, then changes the
// hosts it cares about and sends through one or more links. What a link dispatches lands in
// dispatched and what it would show to the user in messages. Connections and replies need the
// event loop, so results are awaited with the QTRY_ macros, which run it while they poll.
class TestLinkServer : public QObject {
    Q_OBJECT

    AuthServerDouble* server = nullptr;
    // Shared by all links of a test: a link that fails over writes the new ServidorActual here,
    // and the next link reads it.
    ProcessState state;
    QStringList kolbi, pines, fullmovil, tuyo;
    quint16 replyIpPort = 0;
    QList<LinkMessage> messages;
    QList<QString> dispatched; // operacion of each dispatched reply

    // The link is a child of the test object, so tests need not delete it; it outlives cleanup()
    // and the server. Both callbacks write to members, which is why init() empties the lists
    // before each test.
    ServerLink* makeLink(LinkOptions options = {}) {
        auto* link = new ServerLink(
            state, options, [this](const xml::ReplyDocument& doc) { dispatched << doc.text("operacion"); },
            this);
        // Messages are collected instead of shown, so nothing waits for a user.
        link->setMessageSink([this](const LinkMessage& m) { messages << m; });
        return link;
    }

    // Host A refuses every connection from now on.
    void refuse(const QString& host) { server->stopListening(QHostAddress(host)); }

    // A link may pick whichever port of a pool it likes, so tests check membership and not a fixed
    // number. A name other than the three compared here yields the TUYO pool.
    QSet<QString> portsOf(const QString& service) const {
        const QStringList& pool = service == "KOLBI"       ? kolbi
                                  : service == "PINES"     ? pines
                                  : service == "FULLMOVIL" ? fullmovil
                                                           : tuyo;
        return QSet<QString>(pool.begin(), pool.end());
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a host
    // refused in one row listens again in the next.
    void init() {
        server = new AuthServerDouble(this);
        kolbi = toText(server->listenMany(3, QHostAddress(A)));
        pines = toText(server->listenMany(3, QHostAddress(A)));
        // FULLMOVIL and TUYO get one port each, so for them the port of a request is known
        // beforehand.
        fullmovil = toText(server->listenMany(1, QHostAddress(A)));
        tuyo = toText(server->listenMany(1, QHostAddress(A)));
        replyIpPort = server->listen(QHostAddress(A));
        QVERIFY(replyIpPort != 0 && kolbi.size() == 3 && pines.size() == 3);
        // B has to listen on the very numbers that A was given, because a retry changes the host
        // but draws from the same pool. If the second loopback address is missing or a port is
        // already taken there, the test stops here with a clear reason instead of failing later as
        // a connection error.
        for (const QStringList& pool : {kolbi, pines, fullmovil, tuyo})
            for (const QString& port : pool)
                QVERIFY2(server->listen(QHostAddress(B), port.toUShort()) != 0, "127.0.0.2 is not usable");
        QVERIFY(server->listen(QHostAddress(B), replyIpPort) != 0);

        // A fresh state first, then the defaults, so that nothing a previous test switched stays
        // behind. Tests overwrite single hosts afterwards.
        state = ProcessState();
        LinkSettings settings;
        settings.ServidorPredeterminado = A;
        // Names ending in .test are reserved for testing, so these two can stand in the state
        // without leading to a real server.
        settings.ServidorSistema = "sistema.vexa.test";
        settings.ServidorWeb = "web.vexa.test";
        settings.PuertosKOLBI = kolbi;
        settings.PuertosPINES = pines;
        settings.PuertosFULLMOVIL = fullmovil;
        settings.PuertosTUYO = tuyo;
        settings.PuertoReplyIP = replyIpPort;
        CargarServidoresPorDefecto(state, settings);

        // Answers the operations for which a test sets no reply of its own; such a test sees "ok"
        // in dispatched.
        server->setDefaultReply(ScriptedReply::whole(reply("ok")));
        messages.clear();
        dispatched.clear();
    }

    // Runs after each test, even a failed one, and closes the ports so that the next init() can
    // ask for new ones.
    void cleanup() {
        delete server;
        server = nullptr;
    }

    // The fail-over table: each routine's first host refuses; where ServidorActual goes; where the retry
    // lands.
    void failOverFollowsTheRoutine_data() {
        // The hosts are assigned by position in failOverFollowsTheRoutine, so their order matters.
        // Some carry trailing blanks: these count for nothing when hosts are compared or connected
        // to, but a host is copied into ServidorActual with its blanks, as actualAfter shows.
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QStringList>("hosts"); // Actual, Pines, PinesAlterno, PinesRespaldo, Kolbi,
                                                // KolbiAlterno, Fullmovil, Tuyo, Sistema, Web
        QTest::addColumn<QString>("actualAfter");
        QTest::addColumn<QString>("service"); // pool of the retry's port
        QTest::addColumn<bool>("reached");    // the retry opens (on B)

        // ConectarServidorPines of the top-up window
        QTest::newRow("top-up PINES, Actual was PinesAlterno -> Pines")
            << "PinesRecarga" << QStringList{A, B + "  ", A, C, C, C, C, C, C, C} << B + "  "
            << "PINES" << true;
        // ServidorActual (A) differs from PinesAlterno (C), so the retry goes to PinesRespaldo,
        // the only host set to B.
        QTest::newRow("top-up PINES, otherwise -> PinesRespaldo")
            << "PinesRecarga" << QStringList{A, C, C, B, C, C, C, C, C, C} << B << "PINES" << true;
        // ConectarServidorOperador
        QTest::newRow("operator KOLBI, otherwise -> KolbiAlterno")
            << "OperadorKolbi" << QStringList{C, C, C, C, A, B, C, C, C, C} << B << "KOLBI" << true;
        // With ServidorActual on the alternate host the retry goes back to ServidorKolbi, which just refused.
        QTest::newRow("operator KOLBI, Actual was KolbiAlterno -> Kolbi again")
            << "OperadorKolbi" << QStringList{B + " ", C, C, C, A, B, C, C, C, C} << A << "KOLBI" << false;
        // The retry goes to ServidorKolbiAlterno, the one host set to B, but keeps a port of the
        // operator's own pool. Mixing up the two would send the request to a KOLBI port.
        QTest::newRow("operator FULLMOVIL retries on the FULLMOVIL pool")
            << "OperadorFullMovil" << QStringList{C, C, C, C, C, B, A, C, C, C} << B << "FULLMOVIL" << true;
        // As with FULLMOVIL, the host is borrowed from Kolbi and the port is not.
        QTest::newRow("operator TUYO retries on the TUYO pool")
            << "OperadorTuyo" << QStringList{C, C, C, C, C, B, C, A, C, C} << B << "TUYO" << true;
        // ConectarServidorPines of the ICE card and internet PIN windows
        QTest::newRow("card PINES, Actual was PinesAlterno -> Pines")
            << "PinesTarjetas" << QStringList{A, B, A, C, C, C, C, C, C, C} << B << "PINES" << true;
        // Here the retry goes to PinesAlterno, where the top-up window's routine would take
        // PinesRespaldo.
        QTest::newRow("card PINES, otherwise -> PinesAlterno")
            << "PinesTarjetas" << QStringList{A, C, B, C, C, C, C, C, C, C} << B << "PINES" << true;
        // ConectarKolbiMain
        QTest::newRow("main KOLBI, otherwise -> KolbiAlterno")
            << "KolbiMain" << QStringList{A, C, C, C, C, B, C, C, C, C} << B << "KOLBI" << true;
        // This routine starts from ServidorActual. A is both that and the alternate, so the retry
        // goes to ServidorKolbi on B.
        QTest::newRow("main KOLBI, Actual was KolbiAlterno -> Kolbi")
            << "KolbiMain" << QStringList{A, C, C, C, B, A, C, C, C, C} << B << "KOLBI" << true;
    }
    // Each row runs one routine against the hosts given: the first attempt is refused by A, and
    // the test then checks where ServidorActual points, which pool the port came from and whether
    // the request arrived whole.
    void failOverFollowsTheRoutine() {
        QFETCH(QString, routine);
        QFETCH(QStringList, hosts);
        QFETCH(QString, actualAfter);
        QFETCH(QString, service);
        QFETCH(bool, reached);
        state.ServidorActual = hosts[0];
        state.ServidorPines = hosts[1];
        state.ServidorPinesAlterno = hosts[2];
        state.ServidorPinesRespaldo = hosts[3];
        state.ServidorKolbi = hosts[4];
        state.ServidorKolbiAlterno = hosts[5];
        state.ServidorFullmovil = hosts[6];
        state.ServidorTuyo = hosts[7];
        state.ServidorSistema = hosts[8];
        state.ServidorWeb = hosts[9];
        // Has to come before the send, as A listens on every pool after init().
        refuse(A);

        // The data rows name the routines as text, and this table turns each name into its route.
        const QHash<QString, Route> routes{
            {"PinesRecarga", Route::ConectarServidorPinesRecarga()},
            {"OperadorKolbi", Route::ConectarServidorOperador(TopUpKind::Kolbi)},
            {"OperadorFullMovil", Route::ConectarServidorOperador(TopUpKind::FullMovil)},
            {"OperadorTuyo", Route::ConectarServidorOperador(TopUpKind::Tuyo)},
            {"PinesTarjetas", Route::ConectarServidorPinesTarjetas()},
            {"KolbiMain", Route::ConectarKolbiMain()},
        };
        ServerLink* link = makeLink();
        QSignalSpy failed(link, &ServerLink::failed);
        // The result is true although the first host is about to refuse: send() only starts the
        // connecting, and a failure to connect is reported later through failed.
        QVERIFY(link->send(routes.value(routine), "<raiz><operacion>prueba</operacion></raiz>"));
        QTRY_VERIFY(!link->isConnecting());
        QCOMPARE(state.ServidorActual, actualAfter);
        QVERIFY(portsOf(service).contains(QString::number(link->lastPort())));
        // The row whose retry returns to the refusing host: two attempts, yet only one failure and
        // one message, and no connection reached the double.
        if (!reached) {
            QCOMPARE(failed.size(), 1);
            QCOMPARE(messages.size(), 1);
            QCOMPARE(server->connectionCount(), 0);
            return;
        }
        QTRY_COMPARE(server->requests().size(), 1);
        const auto& received = server->requests().first();
        QCOMPARE(received.host, QHostAddress(B));
        QVERIFY2(portsOf(service).contains(QString::number(received.port)),
                 qPrintable(QString::number(received.port)));
        // The request went out exactly as handed to send(), unchanged by the refused first
        // attempt.
        QCOMPARE(received.raw, QByteArray("<raiz><operacion>prueba</operacion></raiz>"));
        QTRY_COMPARE(dispatched, QList<QString>{"ok"});
        // A fail-over that succeeds is not shown to the user.
        QVERIFY(messages.isEmpty());
    }

    // The PIN sale window and the main window retry on ServidorPines itself; ServidorActual still toggles
    // between the two system hosts for the windows that start from it.
    void pinesMainTogglesTheSystemHosts_data() {
        QTest::addColumn<QString>("actualBefore");
        QTest::addColumn<QString>("actualAfter");
        // The trailing blanks must not hide the match with ServidorSistema; if they did, the
        // result would be Sistema again instead of Web.
        QTest::newRow("Actual was Sistema -> Web") << "sistema.vexa.test  "
                                                   << "web.vexa.test";
        QTest::newRow("otherwise -> Sistema") << "otro.vexa.test"
                                              << "sistema.vexa.test";
    }
    void pinesMainTogglesTheSystemHosts() {
        QFETCH(QString, actualBefore);
        QFETCH(QString, actualAfter);
        // The retry goes to this same host, so the send fails whichever system host is chosen. The
        // switch to that host shows only in ServidorActual.
        state.ServidorPines = A;
        state.ServidorActual = actualBefore;
        refuse(A);
        ServerLink* link = makeLink();
        QSignalSpy failed(link, &ServerLink::failed);
        // The empty identity is enough here, because the case is about the connection and not
        // about the request.
        QVERIFY(link->send(Route::ConectarPinesMain(), saldo({})));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(state.ServidorActual, actualAfter);
        QCOMPARE(failed[0][0].value<ServerLink::Failure>(), ServerLink::Failure::ConnectFailed);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(server->requests().size(), 0);
    }

    // The request must start at ServidorPines (B) although ServidorActual points to A, which also
    // listens and would answer if it were asked.
    void pinesMainSucceedsOnServidorPines() {
        state.ServidorPines = B;
        state.ServidorActual = A;
        ServerLink* link = makeLink();
        QVERIFY(link->send(Route::ConectarServidorPinesVenta(), saldo({})));
        QTRY_COMPARE(dispatched.size(), 1);
        QCOMPARE(state.ServidorActual, A); // untouched when the first attempt opens
        QCOMPARE(server->requests().first().host, QHostAddress(B));
    }

    // Other windows start from ServidorActual, so a failed FULLMOVIL status query must not move
    // them to another host.
    void fullmovilMainLeavesActualAlone() {
        state.ServidorFullmovil = A;
        state.ServidorActual = B;
        refuse(A);
        ServerLink* link = makeLink();
        QVERIFY(link->send(Route::ConectarFullmovilMain(), consultaRecargaFullmovil("1")));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(state.ServidorActual, B);
    }

    void bothHostsRefusedGiveTheMessage() {
        // ServidorActual equals PinesAlterno, so the retry goes to ServidorPines. With A and B
        // both refusing, first attempt and retry fail.
        state.ServidorActual = A;
        state.ServidorPinesAlterno = A;
        state.ServidorPines = B;
        refuse(A);
        refuse(B);
        ServerLink* link = makeLink();
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::ConectarServidorPinesRecarga(), existencia({})));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("VEXA Costa Rica"));
        QCOMPARE(messages[0].text,
                 QString("No se pudo conectar al servidor|Verifique que tenga conexion|a Internet"));
        QCOMPARE(messages[0].icon, LinkMessage::Icon::Exclamation);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!link->isWaiting());
        QCOMPARE(server->connectionCount(), 0);
        // The switch is made for the retry and not taken back when that fails too, so the next
        // request starts from B.
        QCOMPARE(state.ServidorActual, B);
    }

    // The failure is still signalled, so the caller can react, but no message is produced, in
    // contrast to bothHostsRefusedGiveTheMessage.
    void addressDiscoveryFailsSilentlyWithoutRetry() {
        state.ServidorPredeterminado = A;
        refuse(A);
        ServerLink* link = makeLink();
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::SolicitarReplyIP(state), replyIP({})));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(messages.isEmpty());
        QCOMPARE(server->connectionCount(), 0); // B listens on the same port and is never tried
        QCOMPARE(link->lastPort(), replyIpPort);
    }

    void addressDiscoveryGoesToItsFixedPort() {
        state.ServidorPredeterminado = B;
        // The request has no operacion element, so the double's reply is registered under the name
        // of its root.
        server->setReply("ReplyIP",
                         ScriptedReply::whole("<ReplyIPOutput><IP>201.200.10.7</IP></ReplyIPOutput>"));
        QString ip;
        // A local link with its own dispatcher, since this reply has no operacion to record and is
        // recognised by its root tag. The text it fills is declared before the link and so
        // outlives it.
        ServerLink link(state, {}, [&](const xml::ReplyDocument& doc) {
            if (doc.rootTag() == "ReplyIPOutput")
                ip = doc.text("IP");
        });
        Identity id;
        id.detallista = "1234567";
        QVERIFY(link.send(Route::SolicitarReplyIP(state), replyIP(id)));
        QTRY_COMPARE(ip, QString("201.200.10.7"));
        QCOMPARE(server->requests().first().port, replyIpPort);
        QCOMPARE(server->requests().first().raw,
                 QByteArray("<ReplyIP>\r\n  <NumeroVendedor>1234567</NumeroVendedor></ReplyIP>"));
    }

    // After a failed PINES connect of the top-up window, the next PINES request of every window that starts
    // from ServidorActual goes to the switched host first.
    void switchedHostStaysForEveryWindow() {
        // A is both ServidorActual and PinesAlterno, so the refused first attempt moves
        // ServidorActual to ServidorPines, which is B. The second link is a separate object and
        // learns of the switch only through the shared state.
        state.ServidorActual = A;
        state.ServidorPinesAlterno = A;
        state.ServidorPines = B;
        refuse(A);
        ServerLink* topUp = makeLink();
        QVERIFY(topUp->send(Route::ConectarServidorPinesRecarga(), existencia({})));
        QTRY_COMPARE(dispatched.size(), 1);
        QCOMPARE(state.ServidorActual, B);

        ServerLink* cards = makeLink();
        QVERIFY(cards->send(Route::ConectarServidorPinesTarjetas(), existencia({})));
        QTRY_COMPARE(dispatched.size(), 2);
        QCOMPARE(state.ServidorActual, B);
        QCOMPARE(server->connectionCount(), 2); // no refused first try in between: both on B at once
        QVERIFY(messages.isEmpty());
    }

    // Five sends through one link show that the choice from a pool of one never falls outside it,
    // and that a link can be used again after each reply.
    void onePortPoolAlwaysYieldsIt() {
        state.ServidorTuyo = B;
        ServerLink* link = makeLink();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(link->send(Route::ConectarServidorOperador(TopUpKind::Tuyo), existencia({})));
            QTRY_COMPARE(dispatched.size(), i + 1);
            QCOMPARE(QString::number(server->requests().last().port), tuyo.first());
        }
    }

    // The second send goes to the same host through the same link, and still a new connection is
    // opened; an earlier one is not reused.
    void oneRequestPerConnection() {
        state.ServidorActual = B;
        ServerLink* link = makeLink();
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(dispatched.size(), 1);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(dispatched.size(), 2);
        QCOMPARE(server->connectionCount(), 2);
        QCOMPARE(server->requests()[0].connection, 1);
        QCOMPARE(server->requests()[1].connection, 2);
    }

    void replyInThreePacketsIsDispatchedOnce() {
        state.ServidorActual = B;
        // Blanks at the ends of the packets stay: the reply is joined exactly as it came.
        server->setReply("saldo",
                         ScriptedReply::split({"<?xml version=\"1.0\"?><raiz><operacion>saldo</operacion>"
                                               "<mensaje>Saldo   ",
                                               "  al dia</mensaje><saldo>15000</saldo>  ", "</raiz>"},
                                              40));
        // Counts the calls, because a link that tried to dispatch after every packet could hand
        // over the reply more than once.
        int calls = 0;
        QString mensaje;
        ServerLink link(state, {}, [&](const xml::ReplyDocument& doc) {
            ++calls;
            mensaje = doc.text("mensaje");
        });
        QVERIFY(link.send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(calls, 1);
        // Three blanks end the first packet and two begin the second, so five must stand between
        // the words; trimming the packets would lose them.
        QCOMPARE(mensaje, QString("Saldo     al dia"));
        QVERIFY(!link.isWaiting());
        // The document can still be read from the link after the dispatcher has returned.
        QCOMPARE(link.document().integer("saldo"), qint64(15000));
    }

    // The first and last rows do contain a closing root tag, so finding that tag is not enough:
    // the bytes as a whole must form one document before anything is dispatched.
    void partsThatNeverFormOneDocumentAreNotDispatched_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two sibling roots") << QByteArray("<raiz><operacion>a</operacion></raiz>"
                                                         "<raiz><operacion>b</operacion></raiz>");
        QTest::newRow("no closing tag")
            << QByteArray("<?xml version=\"1.0\"?><raiz><operacion>a</operacion>");
        QTest::newRow("junk after the root") << QByteArray("<raiz><operacion>a</operacion></raiz>basura");
    }
    void partsThatNeverFormOneDocumentAreNotDispatched() {
        QFETCH(QByteArray, bytes);
        state.ServidorActual = B;
        server->setReply("saldo", ScriptedReply::whole(bytes));
        LinkOptions options;
        // With three ticks allowed and no timer running, the two ticks below must change nothing
        // and the third must end the wait.
        options.timeoutTicks = 3;
        options.tickIntervalMs = 0; // the test ticks
        ServerLink* link = makeLink(options);
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        // All bytes must be in before the first tick. Ticking earlier could fall in the time of
        // connecting, when ticks do not count, and would not prove that the complete text was
        // refused.
        QTRY_COMPARE(link->pendingBytes(), int(bytes.size()));
        link->tick();
        link->tick();
        QVERIFY(failed.isEmpty());
        link->tick();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].value<ServerLink::Failure>(), ServerLink::Failure::TimedOut);
        QVERIFY(dispatched.isEmpty());
        QVERIFY(!link->isWaiting());
    }

    // A root whose name holds bytes that are not valid UTF-8: the reply that loads is dispatched as soon as it
    // is whole (the test ticks nothing, so only the dispatch can end the wait), in one packet or in several.
    void rootNameWithInvalidBytesIsDispatched_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("root");
        const QByteArray body = "<operacion>saldo</operacion><saldo>15</saldo>";
        // FF and FE are both invalid in UTF-8 and each is read as the replacement character
        // U+FFFD. The opening and closing names therefore match once decoded, though their bytes
        // differ.
        QTest::newRow("declared UTF-8, other invalid bytes closing it")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><raiz\xFF>" + body + "</raiz\xFE>")
            << QString("raiz") + QChar(0xFFFD);
        // The byte-order mark makes this UTF-8 without a declaration. C3 and E2 each announce a
        // longer sequence that the letter r cuts short, so both become U+FFFD.
        QTest::newRow("byte-order mark, a sequence cut short opening it")
            << QByteArray("\xEF\xBB\xBF<\xC3raiz>" + body + "</\xE2raiz>") << QChar(0xFFFD) + QString("raiz");
        // Read as Windows-1252, FF is a real letter, U+00FF, and no replacement takes place. The
        // two names match here only because their bytes are the same.
        QTest::newRow("no declaration, the same bytes (Windows-1252)")
            << QByteArray("<raiz\xFF>" + body + "</raiz\xFF>") << QString("raiz") + QChar(0xFF);
    }
    void rootNameWithInvalidBytesIsDispatched() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, root);
        state.ServidorActual = B;
        // First in one packet and then in nine, so that the reply also has to be recognised when
        // it arrives piece by piece.
        for (int parts : {1, 9}) {
            server->setReply("saldo", parts == 1 ? ScriptedReply::whole(bytes) : ScriptedReply::split(bytes, parts, 5));
            LinkOptions options;
            options.timeoutTicks = 1;
            options.tickIntervalMs = 0; // the test ticks: never here
            ServerLink* link = makeLink(options);
            QSignalSpy failed(link, &ServerLink::failed);
            // Both rounds expect the same single entry, so the one left by the first round has to
            // go.
            dispatched.clear();
            QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
            QTRY_COMPARE(dispatched, QList<QString>{"saldo"});
            QCOMPARE(link->document().rootTag(), root);
            QCOMPARE(link->document().integer("saldo"), qint64(15));
            QVERIFY(failed.isEmpty());
            QVERIFY(!link->isWaiting());
            // The second round makes its own link; this one is removed now and not left until the
            // test object is destroyed.
            delete link;
        }
    }

    void replyLargerThanTheBufferIsShown() {
        state.ServidorActual = B;
        QList<QPair<QString, QString>> many;
        // The text of the forty elements alone is 800 bytes, so the limit of 300 is passed before
        // the reply is complete.
        for (int i = 0; i < 40; ++i)
            many.append({"linea", QString(20, 'x')});
        const QByteArray big = reply("saldo", many);
        server->setReply("saldo", ScriptedReply::split(big, 4, 20));
        LinkOptions options;
        options.replyBufferBytes = 300;
        ServerLink* link = makeLink(options);
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].value<ServerLink::Failure>(), ServerLink::Failure::ReplyTooLarge);
        QCOMPARE(messages.size(), 1);
        // The message has to name the limit, so the number set in the options must appear in it.
        QVERIFY(messages[0].text.contains("300"));
        QVERIFY(dispatched.isEmpty());
    }

    // The limit itself is still allowed: a reply of exactly replyBufferBytes is dispatched, and
    // only a longer one is refused.
    void replyOfExactlyTheBufferFits() {
        state.ServidorActual = B;
        const QByteArray bytes = reply("saldo");
        server->setReply("saldo", ScriptedReply::whole(bytes));
        LinkOptions options;
        options.replyBufferBytes = int(bytes.size());
        ServerLink* link = makeLink(options);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(dispatched, QList<QString>{"saldo"});
        QVERIFY(messages.isEmpty());
    }

    // The link must notice the closed connection itself. The failure kind proves it, because
    // running out of ticks would give TimedOut.
    void serverClosingEarlyEndsTheWait() {
        state.ServidorActual = B;
        server->setReply("saldo", ScriptedReply::closedEarly());
        ServerLink* link = makeLink();
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].value<ServerLink::Failure>(), ServerLink::Failure::ClosedWithoutReply);
        QVERIFY(dispatched.isEmpty());
        QVERIFY(!link->isWaiting());
    }

    void nothingIsDispatchedAfterTheTimeOut() {
        state.ServidorActual = B;
        // The reply is held back for longer than the test needs to run out its single tick, so it
        // can only come after the time-out.
        server->setReply("saldo", ScriptedReply::whole(reply("saldo"), 150));
        LinkOptions options;
        options.timeoutTicks = 1;
        options.tickIntervalMs = 0;
        ServerLink* link = makeLink(options);
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        link->tick(); // still connecting: the time-out counts from the send
        QVERIFY(failed.isEmpty());
        // From here on the request is out and ticks count, so the next one reaches the limit of 1.
        QTRY_VERIFY(link->isWaiting());
        link->tick();
        QCOMPARE(failed.size(), 1);
        QTest::qWait(300); // the late reply would have come by now
        QVERIFY(dispatched.isEmpty());
    }

    void ownTimerCountsTheTicks() {
        state.ServidorActual = B;
        server->setReply("saldo", ScriptedReply::silent());
        LinkOptions options;
        // Four ticks of 10 ms make about 40 ms, far below the two seconds allowed for the signal.
        // Unlike the cases with an interval of 0, no tick() is called here.
        options.timeoutTicks = 4;
        options.tickIntervalMs = 10;
        ServerLink* link = makeLink(options);
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QVERIFY(failed.wait(2000));
        QCOMPARE(failed[0][0].value<ServerLink::Failure>(), ServerLink::Failure::TimedOut);
        QVERIFY(messages.isEmpty()); // the window words the time-out itself
    }

    void closeDropsThePartialReply() {
        state.ServidorActual = B;
        server->setReply("saldo",
                         ScriptedReply::split({"<raiz><operacion>saldo</operacion>", "</raiz>"}, 150));
        ServerLink* link = makeLink();
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        // Waits until the first half has arrived, so that close() really has something to drop.
        QTRY_VERIFY(link->pendingBytes() > 0);
        link->close();
        QCOMPARE(link->pendingBytes(), 0);
        QTest::qWait(300); // the second packet would have come by now
        QVERIFY(dispatched.isEmpty());
    }

    void newRequestDropsThePreviousOne() {
        state.ServidorActual = B;
        // Queued replies are used in order: the first request gets the one in two halves, the
        // second the whole one.
        server->queueReply("saldo",
                           ScriptedReply::split({"<raiz><operacion>viejo</operacion>", "</raiz>"}, 200));
        server->queueReply("saldo", ScriptedReply::whole(reply("nuevo")));
        ServerLink* link = makeLink();
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        // The second send has to come while the old reply is half received. If its bytes stayed,
        // they would be joined to the new reply and spoil it.
        QTRY_VERIFY(link->pendingBytes() > 0);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(dispatched, QList<QString>{"nuevo"});
        QTest::qWait(300);
        // Compared again after the second half of the old reply has had time to come, to show that
        // it is not dispatched late.
        QCOMPARE(dispatched, QList<QString>{"nuevo"});
    }

    void dispatcherMaySendTheNextRequest() {
        state.ServidorActual = B;
        server->setReply("saldo", ScriptedReply::whole(reply("saldo")));
        server->setReply("act_config", ScriptedReply::whole(reply("act_config")));
        QStringList seen;
        // Declared before the link is created, because the dispatcher refers to this variable; it
        // runs only once a reply arrives, when the pointer has long been set.
        ServerLink* link = nullptr;
        link = new ServerLink(
            state, {},
            [&](const xml::ReplyDocument& doc) {
                // Only the first reply leads to another request; without the count, each reply
                // would start the next one without end. The link must have finished with the first
                // request before it calls the dispatcher, since the new send starts from inside
                // that call.
                seen << doc.text("operacion");
                if (seen.size() == 1)
                    link->send(Route::ConectarKolbiMain(), actConfig({}));
            },
            this);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_COMPARE(seen, QStringList({"saldo", "act_config"}));
    }

    void dispatcherMayDestroyTheLink() {
        state.ServidorActual = B;
        server->setReply("saldo", ScriptedReply::whole(reply("saldo")));
        // Without a parent, so only the dispatcher's deleteLater() destroys it. The dispatcher is
        // set afterwards because it needs the pointer.
        auto* link = new ServerLink(state, {}, nullptr);
        QPointer<ServerLink> watch(link);
        int calls = 0;
        link->setDispatcher([&](const xml::ReplyDocument&) {
            ++calls;
            // The link is still running its own code when it calls this, so the deletion is left
            // to the event loop. The QPointer turns null once it has happened.
            link->deleteLater();
        });
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QTRY_VERIFY(watch.isNull());
        QCOMPARE(calls, 1);
    }

    // The size is checked before anything is opened. The first three lines of saldo already take
    // 64 bytes, so 50 is too small; send() returns false and the failure is there without any
    // waiting.
    void requestLargerThanItsBufferIsNotSent() {
        state.ServidorActual = B;
        LinkOptions options;
        options.requestBufferBytes = 50;
        ServerLink* link = makeLink(options);
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(!link->send(Route::ConectarKolbiMain(), saldo({})));
        QCOMPARE(failed[0][0].value<ServerLink::Failure>(), ServerLink::Failure::RequestTooLarge);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(server->connectionCount(), 0);
    }

    // The open never blocks: send() returns while the connection is being opened, and the link says so until
    // the request is out or the routine has given up and its message has been read.
    void sendReturnsWhileTheOpenIsUnderWay() {
        // A connection to this port is neither accepted nor refused, so each attempt lasts until
        // openTimeoutMs ends it.
        fakes::StalledPort stalled;
        QVERIFY(stalled.port() != 0);
        // All hosts are A, so the retry stalls on the same port as the first attempt, and the
        // routine gives up after about 2 x 150 ms.
        state.ServidorActual = A;
        state.ServidorKolbiAlterno = A;
        state.ServidorKolbi = A;
        // Replaces the pool that init() loaded, so the KOLBI routine has only the stalled port to
        // choose.
        state.QKP = {QString::number(stalled.port())};
        LinkOptions options;
        options.openTimeoutMs = 150;
        ServerLink* link = makeLink(options);
        QSignalSpy failed(link, &ServerLink::failed);
        QSignalSpy sent(link, &ServerLink::requestSent);
        QSignalSpy connecting(link, &ServerLink::connectingChanged);
        QList<bool> connectingWhileShown;
        // Replaces the sink from makeLink in order to note what the link says about itself at the
        // moment a message is shown.
        link->setMessageSink([&](const LinkMessage& m) {
            messages << m;
            connectingWhileShown << link->isConnecting();
        });
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        QVERIFY(link->isConnecting());
        QVERIFY(!link->isWaiting());
        // One change so far, to connecting. The second, back to idle, may come only after the
        // message has been handled.
        QCOMPARE(connecting.size(), 1);
        QVERIFY(failed.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000); // both attempts ran out
        QCOMPARE(failed[0][0].value<ServerLink::Failure>(), ServerLink::Failure::ConnectFailed);
        QCOMPARE(connectingWhileShown, QList<bool>{true}); // still "connecting" while the message is open
        QVERIFY(!link->isConnecting());
        QCOMPARE(connecting.size(), 2);
        QCOMPARE(connecting[1][0].toBool(), false);
        QVERIFY(sent.isEmpty());
    }

    // A new request, or a close, drops an open still under way: nothing of it is reported or sent later.
    void aNewSendDropsTheOpenUnderWay() {
        fakes::StalledPort stalled;
        QVERIFY(stalled.port() != 0);
        state.ServidorActual = A;
        state.ServidorKolbi = A;
        state.ServidorKolbiAlterno = A;
        state.QKP = {QString::number(stalled.port())};
        // The second request needs a way that works, so its operator host is B, whose pool is not
        // the stalled one.
        state.ServidorTuyo = B;
        LinkOptions options;
        options.openTimeoutMs = 100;
        ServerLink* link = makeLink(options);
        QSignalSpy failed(link, &ServerLink::failed);
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        // Sent while the first open is still stalled. The new request must go through as if the
        // first had never been made.
        QVERIFY(link->send(Route::ConectarServidorOperador(TopUpKind::Tuyo), existencia({})));
        QTRY_COMPARE(dispatched, QList<QString>{"ok"});
        // A third open on the stalled port, this time ended by close() and not by another send.
        QVERIFY(link->send(Route::ConectarKolbiMain(), saldo({})));
        link->close();
        QVERIFY(!link->isConnecting());
        QTest::qWait(400); // both attempts of the stalled opens would have run out by now
        QVERIFY(failed.isEmpty());
        QVERIFY(messages.isEmpty());
        // Of three sends only the middle one reached the server; the comparison below confirms
        // which it was.
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests().first().operation, QString("existencia"));
    }

    // The link passes the PIN on just as it came; unscrambling is left to whoever reads the reply.
    // The test does so with the key the double uses and gets the plain number back.
    void pinArrivesScrambled() {
        state.ServidorActual = B;
        server->setReply("vender",
                         ScriptedReply::whole(reply(
                             "respuesta", {{"pin", server->scramble("1234-5678-9012")}, {"valor", "2500"}})));
        QString pin;
        ServerLink link(state, {}, [&](const xml::ReplyDocument& doc) { pin = doc.text("pin"); });
        QVERIFY(link.send(Route::ConectarServidorPinesTarjetas(), vender({}, 250000, "MOV")));
        QTRY_VERIFY(!pin.isEmpty());
        QVERIFY(pin != "1234-5678-9012");
        QCOMPARE(Scrambler(fakes::TestScrambleKey).apply(pin), QString("1234-5678-9012"));
    }
};

// Sockets and timers need an event loop but no window, so an application object without GUI is
// enough.
QTEST_GUILESS_MAIN(TestLinkServer)
#include "tst_link_server.moc"
