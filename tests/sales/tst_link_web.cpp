// The web page pattern of the server link against the HTTP double: the page is cleaned, the reply cut out of
// it and loaded; every page that does not give a reply is reported, and nothing is dispatched twice.
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "sales/link/Hosts.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"
#include "sales/link/WebLink.h"

#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::link;
using vexa::fakes::HttpDouble;
using vexa::fakes::HttpResponse;

namespace {

// Serves pages from an HttpDouble at one path and checks what a WebLink makes of them. Most tests
// set the route, build a link with makeLink(), fetch topUpUrl() and wait for the outcome. Two
// lists record it: dispatched takes the errordes of each reply handed over, messages takes what
// the link would show the clerk; a spy on failed gives the reason for a refusal. init() empties
// both lists and starts a new double, so no test sees the pages or results of another.
const char* const Path = "/wmkQVNWS/ProcesoGeneral";

// The errordes text marks the reply, so that a test can tell which one was dispatched. It is
// pasted in raw and must not hold markup.
QByteArray topUpReply(const QByteArray& errordes = "Recarga aplicada") {
    return "<?xml version=\"1.0\"?>\r\n<raiz>\r\n  <operacion>ta_ice_rec</operacion>\r\n"
           "  <errorcode>00</errorcode>\r\n  <errordes>" +
           errordes + "</errordes>\r\n</raiz>";
}

} // namespace

class TestLinkWeb : public QObject {
    Q_OBJECT

    HttpDouble* http = nullptr;
    QList<LinkMessage> messages;
    QStringList dispatched; // errordes of each dispatched reply

    // The time-out passed in is overwritten here; a test that needs another one sets it on the
    // finished link with setOptions(). The handler and the sink write to the lists of the test
    // object, which is also given as the link's parent.
    WebLink* makeLink(WebOptions options = {}) {
        options.openTimeoutMs = 2000;
        auto* link = new WebLink(
            options, [this](const xml::ReplyDocument& doc) { dispatched << doc.text("errordes"); }, this);
        link->setMessageSink([this](const LinkMessage& m) { messages << m; });
        return link;
    }

    // The values are fixed, so within one test each call gives the same address and a later call
    // can serve as the expected one. It reads the double's port, so init() must have run.
    QUrl topUpUrl() const {
        Identity id;
        id.detallista = "1234567";
        id.vendedor = "cajero1";
        id.nombre = "Ana Mora";
        TopUp t;
        t.monto = 1000;
        t.telefono = "88881234";
        t.fecha = QDate(2024, 3, 5);
        t.correlativo = 815;
        // Strict mode makes a badly encoded address an invalid QUrl instead of mending it, and
        // fetch() refuses an invalid one.
        return QUrl::fromEncoded(recargaUrl("127.0.0.1", http->port(), id, t), QUrl::StrictMode);
    }

private slots:
    // Qt runs this before each test and also before each row of a table, so rows do not share a
    // double either.
    void init() {
        http = new HttpDouble(this);
        QVERIFY(http->listen() != 0);
        messages.clear();
        dispatched.clear();
    }
    void cleanup() {
        delete http;
        http = nullptr;
    }

    void cleaningAndCutting_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("cut");
        // The cut runs from the declaration to the first closing tag after it; the second </raiz>
        // stays outside.
        QTest::newRow("junk on both sides")
            << QByteArray(
                   "HTTP basura <b>(1)</b> <?xml version=\"1.0\"?><raiz><a>x</a></raiz> despues </raiz>")
            << QByteArray("<?xml version=\"1.0\"?><raiz><a>x</a></raiz>");
        // Cleaning swaps parentheses for square brackets and a comma for a hyphen, inside the
        // reply as well: "(bajo), ok" becomes "[bajo]- ok".
        QTest::newRow("commas and parentheses")
            << QByteArray("<?xml version=\"1.0\"?><raiz><m>Saldo (bajo), ok</m></raiz>")
            << QByteArray("<?xml version=\"1.0\"?><raiz><m>Saldo [bajo]- ok</m></raiz>");
        QTest::newRow("no declaration") << QByteArray("<raiz><a>x</a></raiz>") << QByteArray();
        QTest::newRow("no closing tag")
            << QByteArray("<?xml version=\"1.0\"?><raiz><a>x</a>") << QByteArray();
        // The closing tag counts only after the declaration. With none there the result is empty,
        // as it is when either mark is absent.
        QTest::newRow("closing tag only before the declaration")
            << QByteArray("</raiz><?xml version=\"1.0\"?><raiz>") << QByteArray();
    }
    void cleaningAndCutting() {
        QFETCH(QByteArray, page);
        QTEST(cutReply(cleanPage(page), "</raiz>"), "cut");
    }

    void junkAroundTheReplyIsCutAway() {
        // Junk comes before the reply, and a second complete raiz comes after it. Only the first
        // may be dispatched, with its own comma and parentheses cleaned.
        http->route(Path, HttpResponse::ok("Servicio de recargas (v2), respuesta:\r\n" +
                                           topUpReply("Aplicada (ref 7), gracias") +
                                           "\r\n<raiz><errordes>no es esta</errordes></raiz>\r\n</raiz>"));
        WebLink* link = makeLink();
        QSignalSpy failed(link, &WebLink::failed);
        QVERIFY(link->fetch(topUpUrl()));
        QTRY_COMPARE(dispatched, QStringList{"Aplicada [ref 7]- gracias"});
        QVERIFY(failed.isEmpty());
        QVERIFY(messages.isEmpty());
        QCOMPARE(http->requests().size(), 1);
        QCOMPARE(http->requests()[0].method, QByteArray("GET"));
        // A direct request carries just the path and query, so scheme and host are taken off the
        // expected address. Through a proxy the whole address is sent, as proxyOfTheTerminalIsUsed
        // checks.
        QCOMPARE(http->requests()[0].target,
                 topUpUrl().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
    }

    void pagesWithoutAReplyAreReported_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<WebLink::Failure>("failure");
        QTest::newRow("empty page") << QByteArray() << WebLink::Failure::EmptyPage;
        QTest::newRow("no closing tag")
            << QByteArray("<?xml version=\"1.0\"?><raiz><errordes>x</errordes>") << WebLink::Failure::NoReply;
        QTest::newRow("no declaration")
            << QByteArray("<raiz><errordes>x</errordes></raiz>") << WebLink::Failure::NoReply;
        // Declaration and closing tag are both present, so the cut succeeds; it is the parser that
        // refuses two roots side by side.
        QTest::newRow("two sibling roots")
            << QByteArray("<?xml version=\"1.0\"?><otra>y</otra><raiz><errordes>x</errordes></raiz>")
            << WebLink::Failure::NotWellFormed;
        // The body of this row is not used: the test picks the oversize page by the expected
        // failure.
        QTest::newRow("page of the buffer's size") << QByteArray() << WebLink::Failure::PageTooLarge;
    }
    void pagesWithoutAReplyAreReported() {
        QFETCH(QByteArray, body);
        QFETCH(WebLink::Failure, failure);
        WebOptions options;
        // With a buffer of 5000 bytes a page of 5000 is already too large; the next test shows
        // that 4999 are read.
        options.pageBufferBytes = 5000;
        if (failure == WebLink::Failure::PageTooLarge)
            http->route(Path, HttpResponse::oversize(5000));
        else
            http->route(Path, HttpResponse::ok(body));
        WebLink* link = makeLink(options);
        QSignalSpy failed(link, &WebLink::failed);
        QVERIFY(link->fetch(topUpUrl()));
        // The spy's wait() counts only signals that come after it starts, so this also requires
        // fetch() to return before the failure is reported.
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].value<WebLink::Failure>(), failure);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("VEXA Costa Rica"));
        QVERIFY(dispatched.isEmpty());
        QVERIFY(!link->isBusy());
    }

    void pageJustUnderTheBufferIsRead() {
        QByteArray body = topUpReply("cabe");
        // The padding follows the closing tag, so it adds to the size of the page but not to the
        // reply that is cut out.
        body += QByteArray(4999 - body.size(), ' ');
        QCOMPARE(body.size(), 4999);
        http->route(Path, HttpResponse::ok(body));
        WebLink* link = makeLink();
        QVERIFY(link->fetch(topUpUrl()));
        QTRY_COMPARE(dispatched, QStringList{"cabe"});
    }

    // A failed page is never taken for the reply before it.
    void nothingIsDispatchedTwice() {
        http->route(Path, HttpResponse::ok(topUpReply("primera")));
        WebLink* link = makeLink();
        QSignalSpy failed(link, &WebLink::failed);
        QVERIFY(link->fetch(topUpUrl()));
        QTRY_COMPARE(dispatched.size(), 1);
        // An empty page, one that is too large and one without a closing tag follow on the same
        // link, which still holds the first document. Calling the handler without a fresh load
        // would add "primera" again.
        for (const HttpResponse& next : {HttpResponse::empty(), HttpResponse::oversize(6000),
                                         HttpResponse::ok("<?xml version=\"1.0\"?><raiz><errordes>x")}) {
            http->route(Path, next);
            QVERIFY(link->fetch(topUpUrl()));
            QVERIFY(failed.wait(3000));
        }
        QCOMPARE(failed.size(), 3);
        QCOMPARE(dispatched, QStringList{"primera"});
        // A failed fetch leaves the last good document in place, so its presence does not mean
        // that the latest fetch succeeded.
        QCOMPARE(link->document().text("errordes"), QString("primera"));
    }

    void serverErrorsAndSilenceAreReported_data() {
        QTest::addColumn<HttpResponse>("response");
        // The body is a complete reply, so the status alone has to stop it from being dispatched.
        QTest::newRow("status 500") << HttpResponse::withStatus(500, "Internal Server Error", topUpReply());
        QTest::newRow("no answer") << HttpResponse::silent();
    }
    void serverErrorsAndSilenceAreReported() {
        QFETCH(HttpResponse, response);
        http->route(Path, response);
        WebOptions options;
        WebLink* link = makeLink(options);
        // makeLink() has set 2000 ms, so the shorter limit is put in afterwards, on a copy of the
        // link's options that keeps the rest. At 300 ms the silent row ends well inside the 3
        // second wait.
        options = link->options();
        options.openTimeoutMs = 300;
        link->setOptions(options);
        QSignalSpy failed(link, &WebLink::failed);
        QVERIFY(link->fetch(topUpUrl()));
        QVERIFY(failed.wait(3000));
        QCOMPARE(failed[0][0].value<WebLink::Failure>(), WebLink::Failure::Network);
        QCOMPARE(messages.size(), 1);
        QVERIFY(!messages[0].text.isEmpty());
        QVERIFY(dispatched.isEmpty());
    }

    void quietLinkOnlyEmits() {
        http->route(Path, HttpResponse::empty());
        WebOptions options;
        options.showFailures = false;
        WebLink* link = makeLink(options);
        QSignalSpy failed(link, &WebLink::failed);
        QVERIFY(link->fetch(topUpUrl()));
        QVERIFY(failed.wait(3000));
        QVERIFY(messages.isEmpty());
    }

    // The HTTP top-up's report ends nothing else: the re-queries over TCP still find the top-up.
    void failedPageLeavesTheRequeriesGoing() {
        http->route(Path, HttpResponse::empty());
        WebLink* web = makeLink();
        QSignalSpy webFailed(web, &WebLink::failed);

        fakes::AuthServerDouble server;
        const quint16 port = server.listen();
        QVERIFY(port != 0);
        // The TCP double answers the reconsulta operation with its own errordes, so the text in
        // dispatched tells which link delivered it.
        server.setReply("reconsulta", fakes::ScriptedReply::whole(topUpReply("por reconsulta")));
        ProcessState state;
        LinkSettings settings;
        settings.ServidorPredeterminado = "127.0.0.1";
        settings.PuertosKOLBI = {QString::number(port)};
        CargarServidoresPorDefecto(state, settings);
        ServerLink tcp(state, {},
                       [this](const xml::ReplyDocument& doc) { dispatched << doc.text("errordes"); });

        QVERIFY(web->fetch(topUpUrl()));
        QVERIFY(webFailed.wait(3000));
        Identity id;
        id.detallista = "1234567";
        for (int i = 1; i <= 2; ++i) { // two re-queries of the series, each answered
            QVERIFY(tcp.send(Route::ConectarServidorOperador(TopUpKind::Kolbi), reconsulta(id, 815)));
            // Both links add to the same list, and the failed page added nothing, so after request
            // i it must hold i entries.
            QTRY_COMPARE(dispatched.size(), i);
        }
        QCOMPARE(dispatched, QStringList({"por reconsulta", "por reconsulta"}));
        QCOMPARE(server.requests().size(), 2);
    }

    void proxyOfTheTerminalIsUsed() {
        http->route(Path, HttpResponse::ok(topUpReply("via proxy")));
        // The same double now plays the proxy. Names under .test do not exist in the public DNS,
        // so the reply can come only by way of the proxy address given to the link.
        http->requireProxyAuth("tienda", "s3creta");
        WebLink* link = makeLink();
        link->setProxy(proxySettings(1, "tienda", "s3creta", QString("127.0.0.1:%1").arg(http->port())));
        QVERIFY(link->fetch(QUrl("http://vexa.test:7774/wmkQVNWS/ProcesoGeneral?operacion=ta_ice_rec")));
        QTRY_COMPARE(dispatched, QStringList{"via proxy"});
        const auto& request = http->requests().last();
        QVERIFY(request.absoluteForm());
        QCOMPARE(request.host(), QString("vexa.test"));
        QCOMPARE(request.header("Pragma"), QByteArray("No-Cache"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("No-Cache"));
        QCOMPARE(http->proxyCredentials().first(), qMakePair(QString("tienda"), QString("s3creta")));
    }

    void proxySwitchedOffGoesDirect() {
        // A full set of proxy data does not count while the first argument is 0.
        const net::ProxySettings off = proxySettings(0, "tienda", "s3creta", "127.0.0.1:3128");
        QVERIFY(!off.use);
        QVERIFY(!off.usable());
        // A proxy without user and password is still usable. The address is split at the colon
        // into host and port.
        const net::ProxySettings on = proxySettings(1, "", "", "proxy.tienda.test:3128");
        QVERIFY(on.usable());
        QCOMPARE(on.host, QString("proxy.tienda.test"));
        QCOMPARE(on.port, quint16(3128));
    }

    void onlyHttpAddressesAreFetched() {
        WebLink* link = makeLink();
        // The refusal comes back as false from fetch() itself, both for another scheme and for an
        // empty address.
        QVERIFY(!link->fetch(QUrl("file:///etc/passwd")));
        QVERIFY(!link->fetch(QUrl()));
    }
};

QTEST_GUILESS_MAIN(TestLinkWeb)
#include "tst_link_web.moc"
