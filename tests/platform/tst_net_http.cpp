/*
 * Drives HttpClient over loopback connections against HttpDouble, which plays the web server in
 * some tests and the proxy in others, and compares both what the client emits and what the double
 * recorded. A test sets up the double with its routes, then the client, then a Fetch whose spies
 * must exist before the request starts. Fetch::run() turns the event loop until a page or a
 * failure arrives and insists on exactly one of them. The table-driven tests take their cases from
 * the slot of the same name ending in _data. The last test needs no network and checks only how a
 * proxy address is parsed.
 */
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetLog.h"

#include <QSignalSpy>
#include <QTest>

using vexa::fakes::HttpDouble;
using vexa::fakes::HttpResponse;
using vexa::net::HttpClient;
using vexa::net::ProxySettings;

namespace {

// The text is plain ASCII, so its length in bytes equals its length in characters and the size
// checks hold whatever encoding the XML declares.
const QByteArray TopUpReply = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><raiz><operacion>ta_ice_rec"
                              "</operacion><mensaje>Recarga exitosa</mensaje></raiz>";
const QString TopUpPath = QStringLiteral("/wmkQVNWS/ProcesoGeneral");

// Runs one GET to its outcome; the spies see everything the client emitted.
struct Fetch {
    // The spies record only what is emitted after this point, so a Fetch has to be built before
    // get() is called and on the same client that is later given to run().
    explicit Fetch(HttpClient& client)
        : page(&client, &HttpClient::pageComplete), failed(&client, &HttpClient::failed),
          progress(&client, &HttpClient::progress) {}
    // True means exactly one outcome, and a failure counts as much as a page, so callers still
    // check error(). False means the client refused the request, nothing came in time, or a second
    // outcome followed. The counts are never reset: a second run() on the same Fetch would find
    // the old outcome and stop waiting at once, which is why the tests build a new one.
    bool run(HttpClient& client, const QUrl& url, int timeoutMs = 5000) {
        if (!client.get(url))
            return false;
        if (!QTest::qWaitFor([this] { return page.count() + failed.count() > 0; }, timeoutMs))
            return false;
        QTest::qWait(20); // anything after the outcome would be a second outcome
        return page.count() + failed.count() == 1;
    }
    // None is also the answer when nothing has been emitted yet, so it proves success only after
    // run() has returned true.
    HttpClient::Error error() const {
        return failed.isEmpty() ? HttpClient::Error::None : failed.at(0).at(0).value<HttpClient::Error>();
    }
    // An empty page and no page at all both give an empty array; page.count() tells them apart.
    QByteArray body() const { return page.isEmpty() ? QByteArray() : page.at(0).at(0).toByteArray(); }
    // Arguments: the page bytes, then their number.
    QSignalSpy page;
    // Arguments: the error code, then a text describing it.
    QSignalSpy failed;
    // Arguments: bytes received so far, then the expected total.
    QSignalSpy progress;
};

// The port is read here, so the double must already be listening.
ProxySettings proxyAt(const HttpDouble& proxy, const QString& user = {}, const QString& password = {},
                      bool sendAtOnce = false) {
    ProxySettings settings;
    settings.use = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = proxy.port();
    settings.user = user;
    settings.password = password;
    settings.sendAtOnce = sendAtOnce;
    return settings;
}

} // namespace

class TestNetHttp : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test runs the private slots in the order they are declared, and a slot ending in _data
    // only feeds rows to its namesake.
    void directGetWithDefaultHeaders();
    void throughTheProxy_data();
    void throughTheProxy();
    void proxyRefusingTheCredentials();
    void proxySwitchedOnWithoutAddress();
    void pageOutcomes_data();
    void pageOutcomes();
    void openTimeout();
    void inactivityTimeout();
    void progressWhileThePageComesIn();
    void refusedServer();
    void busyAndAbort();
    void headers();
    void theLogKeepsNoSecret();
    void proxyAddress_data();
    void proxyAddress();
};

void TestNetHttp::directGetWithDefaultHeaders() {
    HttpDouble server;
    QVERIFY(server.listen() != 0);
    server.route(TopUpPath, HttpResponse::ok(TopUpReply));
    HttpClient client;
    Fetch fetch(client);
    QVERIFY(fetch.run(client, QUrl(server.url(TopUpPath + "?operacion=ta_ice_rec&valor=1000&cia=ICETA"))));
    QCOMPARE(fetch.body(), TopUpReply);
    QCOMPARE(fetch.page.at(0).at(1).toLongLong(), qint64(TopUpReply.size()));
    QCOMPARE(client.lastStatus(), 200);
    QVERIFY(!client.isBusy());

    QCOMPARE(server.requests().size(), 1);
    const vexa::fakes::HttpRequestRecord& request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    // A direct request names just the path and query in its request line; the full URL belongs to
    // requests sent through a proxy.
    QVERIFY(!request.absoluteForm());
    QCOMPARE(request.target,
             QByteArray("/wmkQVNWS/ProcesoGeneral?operacion=ta_ice_rec&valor=1000&cia=ICETA"));
    QCOMPARE(request.query().queryItemValue("valor"), QStringLiteral("1000"));
    QVERIFY(request.header("User-Agent").startsWith("vexa/"));
    QCOMPARE(request.header("Accept"), QByteArray("*/*"));
    QVERIFY(!request.hasHeader("Pragma")); // only with a proxy
    QVERIFY(!request.hasHeader("Proxy-Authorization"));
}

// The extra round is paid only when the proxy demands credentials and the client waits to be
// asked: first a request answered with 407, then the repeat, so 2. The other three combinations
// finish in 1.
void TestNetHttp::throughTheProxy_data() {
    QTest::addColumn<bool>("demandCredentials");
    QTest::addColumn<bool>("sendAtOnce");
    QTest::addColumn<int>("requests");
    QTest::newRow("credentials after a 407") << true << false << 2;
    QTest::newRow("credentials sent at once") << true << true << 1;
    QTest::newRow("open proxy, credentials at once") << false << true << 1;
    QTest::newRow("open proxy") << false << false << 1;
}

void TestNetHttp::throughTheProxy() {
    QFETCH(bool, demandCredentials);
    QFETCH(bool, sendAtOnce);
    QFETCH(int, requests);
    // vexa.test is never resolved: the request can only succeed through the proxy double on 127.0.0.1.
    HttpDouble proxy;
    QVERIFY(proxy.listen() != 0);
    proxy.route(TopUpPath, HttpResponse::ok(TopUpReply));
    if (demandCredentials)
        proxy.requireProxyAuth("cajero", QStringLiteral("cl@ve:ñ"));
    HttpClient client;
    // The password holds an at sign, a colon and a non-ASCII letter, characters that careless
    // joining, splitting or encoding would alter. The pair is compared below with what the proxy
    // read.
    client.setProxy(proxyAt(proxy, "cajero", QStringLiteral("cl@ve:ñ"), sendAtOnce));
    Fetch fetch(client);
    QVERIFY(fetch.run(client,
                      QUrl("http://vexa.test:7774/wmkQVNWS/ProcesoGeneral?operacion=ta_ice_rec&valor=500")));
    QCOMPARE(fetch.error(), HttpClient::Error::None);
    QCOMPARE(fetch.page.count(), 1); // dispatched once, not once per round
    QCOMPARE(fetch.body(), TopUpReply);

    QCOMPARE(proxy.requests().size(), requests);
    // The round that was answered with 407 has to carry the full URL and the no-cache headers too,
    // not only the one that succeeded.
    for (const auto& request : proxy.requests()) {
        QVERIFY(request.absoluteForm());
        QCOMPARE(request.target,
                 QByteArray("http://vexa.test:7774/wmkQVNWS/ProcesoGeneral?operacion=ta_ice_rec&valor=500"));
        QCOMPARE(request.host(), QStringLiteral("vexa.test"));
        QCOMPARE(request.header("Pragma"), QByteArray("No-Cache"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("No-Cache"));
    }
    // The first request shows whether credentials went out unasked. In the 407 row they are
    // missing here and appear only in the second request.
    const auto& first = proxy.requests().first();
    QCOMPARE(first.hasHeader("Proxy-Authorization"), sendAtOnce);
    if (demandCredentials || sendAtOnce) {
        QVERIFY(!proxy.proxyCredentials().isEmpty());
        QCOMPARE(proxy.proxyCredentials().last().first, QStringLiteral("cajero"));
        QCOMPARE(proxy.proxyCredentials().last().second, QStringLiteral("cl@ve:ñ"));
    } else {
        // Credentials are configured in this row as well, but a proxy that never asks must not
        // receive them.
        QVERIFY(proxy.proxyCredentials().isEmpty());
    }
}

void TestNetHttp::proxyRefusingTheCredentials() {
    HttpDouble proxy;
    QVERIFY(proxy.listen() != 0);
    proxy.route(TopUpPath, HttpResponse::ok(TopUpReply));
    proxy.requireProxyAuth("cajero", "buena");
    // Each pass gets a fresh client, so nothing learned from the first refusal carries over, while
    // the double is shared and keeps counting.
    for (bool sendAtOnce : {false, true}) {
        HttpClient client;
        client.setProxy(proxyAt(proxy, "cajero", "mala", sendAtOnce));
        Fetch fetch(client);
        QVERIFY(fetch.run(client, QUrl("http://vexa.test/wmkQVNWS/ProcesoGeneral")));
        QCOMPARE(fetch.error(), HttpClient::Error::ProxyAuth);
        QCOMPARE(fetch.page.count(), 0);
    }
    // The limit covers both passes together.
    QVERIFY(proxy.requests().size() <= 5); // no endless retrying
}

// A missing proxy address must not fall back to a direct connection. get() still accepts the
// request, and the failure arrives as a signal.
void TestNetHttp::proxySwitchedOnWithoutAddress() {
    HttpClient client;
    ProxySettings settings;
    settings.use = true;
    client.setProxy(settings);
    Fetch fetch(client);
    QVERIFY(fetch.run(client, QUrl("http://vexa.test/x")));
    QCOMPARE(fetch.error(), HttpClient::Error::ProxyMissing);
}

// The cap is in bytes and 0 means no limit. The expected page matters only in rows whose error is
// None.
void TestNetHttp::pageOutcomes_data() {
    QTest::addColumn<HttpResponse>("response");
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<HttpClient::Error>("error");
    QTest::addColumn<QByteArray>("page");
    // The client does not look at the XML: broken or surrounded by junk, the bytes must arrive
    // unchanged, and judging them is left to the caller.
    const QByteArray unclosed = "<?xml version=\"1.0\"?><raiz><operacion>ta_ice_rec</operacion>";
    const HttpResponse junk = HttpResponse::junkAround(TopUpReply);
    QTest::newRow("empty page") << HttpResponse::empty() << qint64(5000) << HttpClient::Error::None
                                << QByteArray();
    QTest::newRow("no closing tag, delivered as it came")
        << HttpResponse::ok(unclosed) << qint64(5000) << HttpClient::Error::None << unclosed;
    QTest::newRow("junk around the XML, delivered as it came")
        << junk << qint64(5000) << HttpClient::Error::None << junk.body;
    QTest::newRow("junk page fixture, delivered as it came")
        << HttpResponse::fixture("pagina_con_basura.html") << qint64(5000) << HttpClient::Error::None
        << vexa::fakes::netFixture("pagina_con_basura.html");
    QTest::newRow("one byte under the cap") << HttpResponse::oversize(4999) << qint64(5000)
                                            << HttpClient::Error::None << HttpResponse::oversize(4999).body;
    // The cap itself is already too much: with 5000, a page of 4999 bytes passes and one of 5000
    // fails.
    QTest::newRow("exactly the cap") << HttpResponse::oversize(5000) << qint64(5000)
                                     << HttpClient::Error::PageTooLarge << QByteArray();
    QTest::newRow("far over the cap")
        << HttpResponse::oversize(300000) << qint64(5000) << HttpClient::Error::PageTooLarge << QByteArray();
    // Chunked encoding announces no total, so the excess shows only while the data comes in: 3000
    // bytes are within the cap, 6000 are not.
    HttpResponse chunked = HttpResponse::split({QByteArray(3000, 'a'), QByteArray(3000, 'b')}, 30);
    chunked.chunkedEncoding = true;
    QTest::newRow("over the cap without a length")
        << chunked << qint64(5000) << HttpClient::Error::PageTooLarge << QByteArray();
    QTest::newRow("no cap") << HttpResponse::oversize(300000) << qint64(0) << HttpClient::Error::None
                            << HttpResponse::oversize(300000).body;
    // The body is a valid reply, yet the status decides and the page is withheld.
    QTest::newRow("server error") << HttpResponse::withStatus(500, "Internal Server Error", TopUpReply)
                                  << qint64(5000) << HttpClient::Error::HttpStatus << QByteArray();
    QTest::newRow("not found") << HttpResponse::withStatus(404, "Not Found") << qint64(5000)
                               << HttpClient::Error::HttpStatus << QByteArray();
    HttpResponse closes;
    closes.closeEarly = true;
    QTest::newRow("connection closed without answer")
        << closes << qint64(5000) << HttpClient::Error::Network << QByteArray();
    // Unlike the row above, an answer had begun here, so the error is CutShort and not Network.
    QTest::newRow("page cut short") << HttpResponse::cutShort(TopUpReply, 20) << qint64(5000)
                                    << HttpClient::Error::CutShort << QByteArray();
}

void TestNetHttp::pageOutcomes() {
    QFETCH(HttpResponse, response);
    QFETCH(qint64, cap);
    QFETCH(HttpClient::Error, error);
    QFETCH(QByteArray, page);
    HttpDouble server;
    QVERIFY(server.listen() != 0);
    server.route("/pagina", response);
    HttpClient client;
    // Both timeouts are shorter than the 5000 ms that run() waits, so a stalled client reports its
    // own error before the test gives up. Designated initializers must follow the order in which
    // the members are declared.
    client.setOptions({.openTimeoutMs = 3000, .inactivityTimeoutMs = 3000, .maxPageSize = cap});
    Fetch fetch(client);
    QVERIFY(fetch.run(client, QUrl(server.url("/pagina"))));
    QCOMPARE(fetch.error(), error);
    if (error == HttpClient::Error::None) {
        QCOMPARE(fetch.body(), page);
        QCOMPARE(fetch.page.at(0).at(1).toLongLong(), qint64(page.size()));
    } else {
        QCOMPARE(fetch.page.count(), 0); // never a cut page, never an earlier one
        QVERIFY(!fetch.failed.at(0).at(1).toString().isEmpty());
    }
    QVERIFY(!client.isBusy());
}

void TestNetHttp::openTimeout() {
    HttpDouble server;
    QVERIFY(server.listen() != 0);
    server.route("/lento", HttpResponse::silent());
    server.route("/rapido", HttpResponse::ok("<raiz/>"));
    HttpClient client;
    // The inactivity limit is far longer than 200 ms, so the open timeout is the one that has to
    // end the silent request.
    client.setOptions({.openTimeoutMs = 200, .inactivityTimeoutMs = 5000, .maxPageSize = 0});
    Fetch fetch(client);
    QVERIFY(fetch.run(client, QUrl(server.url("/lento"))));
    QCOMPARE(fetch.error(), HttpClient::Error::OpenTimeout);
    QVERIFY(!client.isBusy());
    // The same client must be usable again after a timeout. The first Fetch stays connected and
    // goes on recording.
    Fetch again(client);
    QVERIFY(again.run(client, QUrl(server.url("/rapido"))));
    QCOMPARE(again.body(), QByteArray("<raiz/>"));
    // One timeout plus the page from /rapido makes 2; a third signal would be a late result of the
    // abandoned request.
    QCOMPARE(fetch.failed.count() + fetch.page.count(), 2); // the first request gave nothing more
}

void TestNetHttp::inactivityTimeout() {
    HttpDouble server;
    QVERIFY(server.listen() != 0);
    // The pause of 1500 ms between the pieces exceeds the inactivity limit of 200 ms but stays
    // below the open timeout of 3000 ms, so only the former can fire.
    server.route("/corta", HttpResponse::split({"<raiz><a>1</a>", "</raiz>"}, 1500));
    HttpClient client;
    client.setOptions({.openTimeoutMs = 3000, .inactivityTimeoutMs = 200, .maxPageSize = 0});
    Fetch fetch(client);
    QVERIFY(fetch.run(client, QUrl(server.url("/corta"))));
    QCOMPARE(fetch.error(), HttpClient::Error::Inactivity);
}

void TestNetHttp::progressWhileThePageComesIn() {
    HttpDouble server;
    QVERIFY(server.listen() != 0);
    // Three pieces of 4000 bytes make the total of 12000. The options stay at their defaults, so
    // the default cap has to let that much through.
    const QList<QByteArray> pieces{QByteArray(4000, 'a'), QByteArray(4000, 'b'), QByteArray(4000, 'c')};
    server.route("/bitacora", HttpResponse::split(pieces, 60));
    HttpClient client;
    Fetch fetch(client);
    QVERIFY(fetch.run(client, QUrl(server.url("/bitacora"))));
    QCOMPARE(fetch.body(), pieces.join());
    // Two and not three, because pieces may be merged on their way and reported together.
    QVERIFY(fetch.progress.count() >= 2);
    qint64 previous = 0;
    for (const auto& arguments : fetch.progress) {
        // Repeating a value is allowed, going back is not.
        QVERIFY(arguments.at(0).toLongLong() >= previous);
        previous = arguments.at(0).toLongLong();
        QCOMPARE(arguments.at(1).toLongLong(), qint64(12000));
    }
    QCOMPARE(previous, qint64(12000));
}

void TestNetHttp::refusedServer() {
    HttpClient client;
    Fetch fetch(client);
    QVERIFY(fetch.run(
        client,
        QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(vexa::fakes::AuthServerDouble::refusedPort()))));
    // A refused connection gives the same code as one that closes without an answer.
    QCOMPARE(fetch.error(), HttpClient::Error::Network);
}

void TestNetHttp::busyAndAbort() {
    HttpDouble server;
    QVERIFY(server.listen() != 0);
    HttpResponse late = HttpResponse::ok("<raiz/>");
    // The delay keeps the request pending while the busy state and the abort are checked.
    late.delayMs = 200;
    server.route("/tarde", late);
    HttpClient client;
    Fetch fetch(client);
    QVERIFY(client.get(QUrl(server.url("/tarde"))));
    QVERIFY(client.isBusy());
    QVERIFY(!client.get(QUrl(server.url("/tarde")))); // one request at a time
    client.abort();
    // No event loop has run since abort(), so the failure must be emitted inside that call. The
    // count of 1 also shows that the rejected second get() emitted nothing.
    QCOMPARE(fetch.failed.count(), 1);
    QCOMPARE(fetch.error(), HttpClient::Error::Aborted);
    QVERIFY(!client.isBusy());
    // Twice the delay of the reply, so a page that slipped through would have arrived by now.
    QTest::qWait(400); // the answer comes, and goes nowhere
    QCOMPARE(fetch.page.count(), 0);
    QCOMPARE(fetch.failed.count(), 1);

    // A bad URL is reported from the event loop, like every other failure.
    Fetch bad(client);
    // get() returns true even for a scheme it cannot handle, so the caller learns of it through
    // failed().
    QVERIFY(client.get(QUrl("ftp://127.0.0.1/archivo")));
    QCOMPARE(bad.failed.count(), 0);
    QTRY_COMPARE(bad.failed.count(), 1);
    QCOMPARE(bad.error(), HttpClient::Error::BadUrl);
}

void TestNetHttp::headers() {
    HttpDouble server;
    QVERIFY(server.listen() != 0);
    server.route("/h", HttpResponse::ok("<raiz/>"));
    HttpClient client;
    client.setHeader("X-Terminal", "uno");
    // Header names are matched without regard to case, so this replaces the value set just before
    // and does not add a second header.
    client.setHeader("x-terminal", "dos");
    client.setHeader("Accept", "text/xml");
    Fetch fetch(client);
    QVERIFY(fetch.run(client, QUrl(server.url("/h"))));
    QCOMPARE(server.requests().last().header("X-Terminal"), QByteArray("dos"));
    QCOMPARE(server.requests().last().header("Accept"), QByteArray("text/xml"));
    // Restores the defaults and drops what was added: X-Terminal disappears and Accept returns to
    // its standard value.
    client.setDefaultHeaders();
    Fetch again(client);
    QVERIFY(again.run(client, QUrl(server.url("/h"))));
    QVERIFY(!server.requests().last().hasHeader("X-Terminal"));
    QCOMPARE(server.requests().last().header("Accept"), QByteArray("*/*"));
}

namespace {
// Lives outside the test because a Qt message handler is a plain function and cannot carry state
// of its own.
QStringList captured;
void captureMessages(QtMsgType, const QMessageLogContext&, const QString& message) {
    captured.append(message);
}
} // namespace

void TestNetHttp::theLogKeepsNoSecret() {
    HttpDouble proxy;
    QVERIFY(proxy.listen() != 0);
    proxy.route("/jps/api", HttpResponse::ok("<raiz><secreto>s3cr3t0</secreto></raiz>"));
    proxy.requireProxyAuth("usuario-proxy", "clave-proxy");
    HttpClient client;
    client.setProxy(proxyAt(proxy, "usuario-proxy", "clave-proxy"));
    vexa::net::setLogLevel(vexa::net::LogLevel::All);
    captured.clear();
    // The handler is process-wide and takes the place of the one Qt Test uses. Until it is
    // restored no QVERIFY may run: a failing one returns from the function and would leave the
    // handler and the log level changed. Results are therefore kept in bools and checked
    // afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(captureMessages);
    Fetch fetch(client);
    const bool done = fetch.run(client, QUrl("http://jps.vexa.test/jps/api?usuario=tienda&clave=q1w2e3"));
    HttpClient other;
    // The wrong password brings the failure messages into the captured log as well.
    other.setProxy(proxyAt(proxy, "usuario-proxy", "otra-clave"));
    Fetch refused(other);
    const bool doneRefused = refused.run(other, QUrl("http://jps.vexa.test/jps/api?clave=q1w2e3"));
    qInstallMessageHandler(previous);
    vexa::net::setLogLevel(vexa::net::LogLevel::None);
    QVERIFY(done && doneRefused);
    QCOMPARE(fetch.error(), HttpClient::Error::None);
    QCOMPARE(refused.error(), HttpClient::Error::ProxyAuth);
    // Without this an empty log would pass the loop below.
    QVERIFY(captured.size() >= 3);
    for (const QString& line : std::as_const(captured)) {
        // Not only passwords count: user names, query values, the reply body, the proxy address
        // and the requested host and path must stay out too.
        for (const char* secret : {"clave-proxy", "otra-clave", "usuario-proxy", "q1w2e3", "tienda", "jps",
                                   "s3cr3t0", "127.0.0.1"})
            QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
    }
}

// Rows that fail expect old and 1, the values set before the call, because a rejected address must
// leave the settings untouched.
void TestNetHttp::proxyAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host and port") << "proxy.local:3128" << true << "proxy.local" << 3128;
    QTest::newRow("address and port") << " 10.0.0.5:8081 " << true << "10.0.0.5" << 8081;
    QTest::newRow("with scheme") << "http://proxy.local:3128/" << true << "proxy.local" << 3128;
    // Without a port, 8080 is assumed.
    QTest::newRow("no port") << "proxy.local" << true << "proxy.local" << 8080;
    // The brackets separate the colons of the address from the one before the port, and are not
    // part of the host.
    QTest::newRow("ipv6") << "[::1]:3128" << true << "::1" << 3128;
    QTest::newRow("empty") << "" << false << "old" << 1;
    QTest::newRow("bad port") << "proxy.local:http" << false << "old" << 1;
    QTest::newRow("port zero") << "proxy.local:0" << false << "old" << 1;
    // Ports end at 65535; cut to 16 bits, 70000 would pass as 4464.
    QTest::newRow("port too big") << "proxy.local:70000" << false << "old" << 1;
    QTest::newRow("credentials in the address") << "user:pw@proxy.local:3128" << false << "old" << 1;
}

void TestNetHttp::proxyAddress() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);
    ProxySettings settings;
    settings.host = "old";
    settings.port = 1;
    QCOMPARE(settings.setAddress(text), ok);
    QCOMPARE(settings.host, host);
    // The cast is needed because QCOMPARE wants both sides to have the same type.
    QCOMPARE(int(settings.port), port);
    QVERIFY(!settings.usable()); // not switched on
    settings.use = true;
    // This holds for the rejected rows too, since the earlier host and port are still in place.
    QVERIFY(settings.usable());
}

// Creates a QCoreApplication, which supplies the event loop the sockets and timers need without a
// display. The moc include after it is required because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestNetHttp)
#include "tst_net_http.moc"
