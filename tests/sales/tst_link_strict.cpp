// Replies that XML 1.0 forbids, over both roads a reply comes by: TCP through the server link and HTTP
// through the web link. Such a reply is refused like any malformed one: nothing is dispatched.
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "sales/link/Hosts.h"
#include "sales/link/ServerLink.h"
#include "sales/link/WebLink.h"

#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::link;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::HttpDouble;
using vexa::fakes::HttpResponse;
using vexa::fakes::ScriptedReply;

namespace {
// Feeds one table of replies, good and forbidden, to a ServerLink through a TCP double and to a
// WebLink through an HTTP double. Each test collects the telefono of what is dispatched and spies
// on failed, waits until either has something, and then checks that it was the right one. The two
// links name the refusal differently: ClosedWithoutReply over TCP, NotWellFormed over HTTP.
const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";

// Both arguments are pasted in raw, so a row can plant bytes or markup that an XML writer would
// escape. The second one lands between telefono and errorcode and must bring its own indent and
// line end.
QByteArray topUpReply(const QByteArray& telefono, const QByteArray& more = {}) {
    return Declaration + "<raiz>\r\n  <operacion>ta_ice_rec</operacion>\r\n  <telefono>" + telefono +
           "</telefono>\r\n" + more + "  <errorcode>00</errorcode>\r\n</raiz>";
}
} // namespace

class TestLinkStrict : public QObject {
    Q_OBJECT

  private slots:
    void forbiddenRepliesAreNeverDispatched_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("dispatched");
        QTest::newRow("well-formed") << topUpReply("50688881234") << true;
        // The reference &#56; is the digit 8, so the text reads 50688881234, the number both
        // accepted rows must deliver.
        QTest::newRow("entities and references") << topUpReply("506&#56;8881234", "  <m>A &amp; B</m>\r\n")
                                                 << true;
        QTest::newRow("reference to NUL") << topUpReply("5068888&#0;12345678") << false;
        // The literal is split after \x01 because a hex escape takes in every hex digit that
        // follows; joined, 1234 would become part of the escape.
        QTest::newRow("raw control character") << topUpReply("5068888\x01" "1234") << false;
        // XML predefines just amp, lt, gt, apos and quot; nbsp comes from HTML and nothing in this
        // reply declares it.
        QTest::newRow("undeclared entity") << topUpReply("50688881234", "  <m>A&nbsp;B</m>\r\n") << false;
        QTest::newRow("bare ampersand") << topUpReply("50688881234", "  <m>Pan & Cafe</m>\r\n") << false;
        QTest::newRow("duplicate attribute")
            << topUpReply("50688881234", "  <m tasa=\"1\" tasa=\"2\">x</m>\r\n") << false;
    }

    // TCP: the double writes the reply and closes; a refused reply ends as "closed without a reply".
    void forbiddenRepliesAreNeverDispatched() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, dispatched);

        AuthServerDouble server;
        const quint16 port = server.listen();
        QVERIFY(port != 0);
        ProcessState state;
        LinkSettings settings;
        settings.ServidorPredeterminado = QStringLiteral("127.0.0.1");
        // The double must be listening by now, since its port goes into the settings from which
        // the routes are loaded.
        settings.PuertosKOLBI = {QString::number(port)};
        CargarServidoresPorDefecto(state, settings);
        ScriptedReply scripted = ScriptedReply::split(reply, 3, 5);
        scripted.closeAfter = true;
        server.setDefaultReply(scripted);

        QStringList got;
        LinkOptions options;
        options.openTimeoutMs = 2000;
        ServerLink link(state, options, [&](const xml::ReplyDocument& doc) { got << doc.text("telefono"); });
        QSignalSpy failed(&link, &ServerLink::failed);
        QVERIFY(link.send(Route::ConectarKolbiMain(), "<raiz><operacion>ta_ice_rec</operacion></raiz>"));
        // Either outcome ends the wait, so a reply dispatched by mistake shows as a wrong result
        // and not as a time-out.
        QTRY_VERIFY_WITH_TIMEOUT(!got.isEmpty() || !failed.isEmpty(), 10000);
        if (dispatched) {
            QCOMPARE(got, QStringList{"50688881234"});
            QVERIFY(failed.isEmpty());
        } else {
            QVERIFY(got.isEmpty());
            // The wait is over and got is empty, so failed has an entry and first() is valid.
            QCOMPARE(failed.first().at(0).value<ServerLink::Failure>(), ServerLink::Failure::ClosedWithoutReply);
        }
    }

    // Qt finds a table by the test's name plus _data, so the shared rows need this second name.
    void forbiddenPagesAreNeverDispatched_data() { forbiddenRepliesAreNeverDispatched_data(); }

    // HTTP: the page is cleaned and cut as usual; a refused reply is reported as not well-formed.
    void forbiddenPagesAreNeverDispatched() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, dispatched);

        HttpDouble http;
        QVERIFY(http.listen() != 0);
        // The words on both sides have to be cut off before parsing, so the accepted rows also
        // prove that they do no harm.
        http.route(QStringLiteral("/ProcesoGeneral"), HttpResponse::ok("antes " + reply + " despues"));
        QStringList got;
        WebOptions options;
        options.openTimeoutMs = 2000;
        options.showFailures = false;
        WebLink link(options, [&](const xml::ReplyDocument& doc) { got << doc.text("telefono"); });
        QSignalSpy failed(&link, &WebLink::failed);
        QVERIFY(link.fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/ProcesoGeneral").arg(http.port()))));
        QTRY_VERIFY_WITH_TIMEOUT(!got.isEmpty() || !failed.isEmpty(), 10000);
        if (dispatched) {
            QCOMPARE(got, QStringList{"50688881234"});
        } else {
            QVERIFY(got.isEmpty());
            QCOMPARE(failed.first().at(0).value<WebLink::Failure>(), WebLink::Failure::NotWellFormed);
        }
    }
};

QTEST_GUILESS_MAIN(TestLinkStrict)
#include "tst_link_strict.moc"
