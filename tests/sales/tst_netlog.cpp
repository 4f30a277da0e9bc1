// The network log switches of the command line, from start-up to what the clients write: a start with each
// switch, one top-up exchange over TCP, a refused connection and two HTTP requests, then the log as read.
// The log names operations, ports, sizes and status codes; never a host, a URL, a body, a user or a password.
#include "core/Inicio.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "sales/link/Hosts.h"
#include "sales/link/ServerLink.h"
#include "sales/link/WebLink.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vexa;
using namespace vexa::link;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::HttpDouble;
using vexa::fakes::HttpResponse;
using vexa::fakes::ScriptedReply;

namespace {
// The type is kept beside the text because the test later sorts the lines by it: warnings count as
// failures, other types as talk.
struct Line {
    QtMsgType type;
    QString text;
};
// Shared at file level because a Qt message handler is a plain function and cannot carry state;
// the test empties it before each row's start.
QList<Line> captured;
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The category can be null, so it is tested first. Messages of other categories are dropped
    // and not handed to the previous handler, so while this one is installed they are not printed
    // either.
    if (context.category && QByteArray(context.category) == "vexa.net")
        captured.append({type, message});
}
} // namespace

// Each row starts the program's core with its switches, drives the same four exchanges through the
// two clients against local doubles, and then judges only the lines gathered by the handler. The
// replies and requests are loaded with recognisable values (a PIN, a phone, a clerk, a check
// code), so a leak of a body or URL would show up as one of those texts.
class TestNetLog : public QObject {
    Q_OBJECT

  private slots:
    void eachSwitchLogsWhatItNames_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("talk");   // opens, sends, receives, operations and sizes
        QTest::addColumn<bool>("errors"); // failures
        QTest::newRow("no switch") << QStringList{} << false << false;
        QTest::newRow("/netnolog") << QStringList{"/netnolog"} << false << false;
        QTest::newRow("/netall") << QStringList{"/netall"} << true << true;
        QTest::newRow("/nettalklog") << QStringList{"/nettalklog"} << true << false;
        // The talk part of the name adds nothing: this switch expects the same flags as
        // /neterrors, failures alone.
        QTest::newRow("/nettalklogerrors") << QStringList{"/nettalklogerrors"} << false << true;
        // Passed in mixed case on purpose: the row holds only if switches are matched without
        // regard to case.
        QTest::newRow("/neterrors") << QStringList{"/NetErrors"} << false << true;
        // Here /netnolog comes after /netall; the expected result is complete silence.
        QTest::newRow("/netnolog wins over /netall") << QStringList{"/netall", "/netnolog"} << false << false;
    }

    void eachSwitchLogsWhatItNames() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, talk);
        QFETCH(bool, errors);

        AuthServerDouble server;
        const quint16 kolbi = server.listen();
        QVERIFY(kolbi != 0);
        server.setReply("ta_ice_rec", ScriptedReply::whole(AuthServerDouble::replyXml(
                                          {{"operacion", "ta_ice_rec"}, {"pin", "PIN-4455-6677"},
                                           {"telefono", "50688887777"}})));
        HttpDouble http;
        QVERIFY(http.listen() != 0);
        http.route("/wmkQVNWS/ProcesoGeneral",
                   HttpResponse::ok("<?xml version=\"1.0\"?><raiz><operacion>ta_ice_rec</operacion>"
                                    "<pin>PIN-4455-6677</pin></raiz>"));

        QTemporaryDir dir;
        ProcessState glo;
        Inicio inicio(glo);
        // Emptied and hooked before iniciar, so lines logged during start-up are judged too; the
        // silent rows would fail on a single one.
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        QString error;
        const bool started = inicio.iniciar(dir.path(), arguments, &error);
        // A failed start skips the traffic but still reaches the restoring of the handler, and its
        // error is reported after that.
        if (started) {
            LinkSettings settings;
            settings.ServidorPredeterminado = "127.0.0.1";
            settings.PuertosKOLBI = {QString::number(kolbi)};
            // Nothing accepts on this port, so the later send through the PIN route must end in a
            // failure and not in a reply.
            settings.PuertosPINES = {QString::number(AuthServerDouble::refusedPort())};
            CargarServidoresPorDefecto(glo, settings);

            LinkOptions options;
            options.openTimeoutMs = 2000;
            // Counts the replies of both clients: 1 after the TCP top-up, 2 after the first HTTP
            // request.
            int dispatched = 0;
            ServerLink link(glo, options, [&](const xml::ReplyDocument&) { ++dispatched; });
            link.setMessageSink([](const LinkMessage&) {});
            QVERIFY(link.send(Route::ConectarKolbiMain(),
                              "<raiz>  <operacion>ta_ice_rec</operacion>  <telefono>50688887777</telefono>"
                              "  <detallista>1234567</detallista>  <vendedor>cajero1</vendedor>"
                              "  <nombre>Ana Mora</nombre>  <chksm>CHK-99001</chksm></raiz>"));
            // The reply arrives through the event loop, which this macro keeps running until the
            // count matches or its time-out ends.
            QTRY_COMPARE(dispatched, 1);
            // Created after the first exchange, so its count covers the refused connection only.
            QSignalSpy refused(&link, &ServerLink::failed);
            QVERIFY(link.send(Route::ConectarPinesMain(), "<raiz>  <operacion>vender</operacion></raiz>"));
            QTRY_COMPARE(refused.size(), 1);

            WebOptions web;
            web.openTimeoutMs = 2000;
            web.showFailures = false;
            WebLink page(web, [&](const xml::ReplyDocument&) { ++dispatched; });
            const QString base = QStringLiteral("http://127.0.0.1:%1/wmkQVNWS/").arg(http.port());
            // The same URL holds something the log may name, the operation, and things it must
            // not: the path, the clerk and the name.
            QVERIFY(page.fetch(QUrl(base + "ProcesoGeneral?operacion=ta_ice_rec&vendedor=cajero1&nombre=Ana")));
            QTRY_COMPARE(dispatched, 2);
            QSignalSpy failed(&page, &WebLink::failed);
            // The HTTP double has no route for this path; the checks below expect its failure in
            // the log as 404 together with the operation.
            QVERIFY(page.fetch(QUrl(base + "NoExiste?operacion=ta_fmovil_rec&vendedor=cajero1")));
            QTRY_COMPARE(failed.size(), 1);
            // Called while the capture is still in place, so lines logged at the close are judged
            // with the others.
            inicio.terminar();
        }
        // Put back before the checks, because a failed check returns from the function at once.
        qInstallMessageHandler(previous);
        QVERIFY2(started, qPrintable(error));

        QStringList all;
        QStringList talkLines;
        QStringList errorLines;
        for (const Line& line : std::as_const(captured)) {
            all << line.text;
            (line.type == QtWarningMsg ? errorLines : talkLines) << line.text;
        }
        const QString joined = all.join('\n');
        // A silent row must have no line of either kind, and there is nothing further to look for.
        if (!talk && !errors) {
            QVERIFY2(all.isEmpty(), qPrintable(joined));
            return;
        }
        // What the log tells.
        if (talk) {
            QVERIFY2(joined.contains(QStringLiteral("puerto %1").arg(kolbi)), qPrintable(joined));
            // The first name is the operation asked for and the second the one in the reply,
            // followed by its size.
            QVERIFY2(joined.contains(QRegularExpression("ta_ice_rec: respuesta ta_ice_rec, \\d+ bytes")),
                     qPrintable(joined));
            QVERIFY2(joined.contains("estado 200"), qPrintable(joined));
            QVERIFY2(joined.contains(QRegularExpression("tcp enviado \\d+ bytes")), qPrintable(joined));
        } else {
            // Only the rows with failures alone get here, since the silent ones have returned: the
            // successful exchanges must leave no trace.
            QVERIFY2(!joined.contains("tcp enviado"), qPrintable(joined));
            QVERIFY2(!joined.contains("respuesta ta_ice_rec"), qPrintable(joined));
        }
        if (errors) {
            QVERIFY2(!errorLines.isEmpty(), qPrintable(joined));
            QVERIFY2(joined.contains("404"), qPrintable(joined));
            QVERIFY2(joined.contains("ta_fmovil_rec"), qPrintable(joined));
            QVERIFY2(joined.contains("vender"), qPrintable(joined)); // the refused request's operation
        } else {
            // Only /nettalklog gets here: the refused connection and the 404 did happen, yet no
            // warning may be logged.
            QVERIFY2(errorLines.isEmpty(), qPrintable(joined));
        }
        // What it never tells.
        for (const char* secret : {"127.0.0.1", "http://", "ProcesoGeneral", "NoExiste", "PIN-4455", "50688887777",
                                   "1234567", "cajero1", "Ana Mora", "CHK-99001", "<raiz", "<operacion"})
            QVERIFY2(!joined.contains(QLatin1String(secret)), secret);
    }
};

// Runs on a core application without windows, which still gives the sockets their event loop. The
// moc file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNetLog)
#include "tst_netlog.moc"
