// The Yuplon offer list against the HTTP double: the hand-written offer page read into QMO field by field, the
// text replacement routine, the address and proxy of the request, and every way the offer page can fail.
#include "core/ProcessState.h"
#include "fakes/HttpDouble.h"
#include "services/yuplon/OfertasYuplon.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vexa;
using namespace vexa::yuplon;
using fakes::HttpDouble;
using fakes::HttpResponse;

// Exercises the offer search end to end over a local HTTP double, and the text replacement routine
// on its own with table data. A network case starts the double, routes the offer path to a
// prepared response, builds a Banco around a fresh ProcessState, starts BuscarOferta() and lets
// the event loop run until buscando() turns false. Results come back through shared state: the
// offers in glo.QMO, the chosen one in glo.QMOActual, and failures as messages collected by the
// mostrar callback. The double must be listening before the Banco is built, since its port goes
// into the controller's environment.
Q_DECLARE_METATYPE(vexa::OfertaYuplon)

namespace {

// The tests hand the controller only a host and port, so it supplies this path itself; if the two
// ever differ, the double has no route for the request.
const QString Ruta = QStringLiteral("/wmkCoreYuplon/ConsultaOfertas");

// YOUMUSTKNOW1, YOUMUSTKNOW2 and both HIGHLIGHTS stay at their defaults, so a caller that needs
// them sets them on the returned offer. A null QString passed as {} compares equal to an empty
// one, so either stands for a field absent from the page.
OfertaYuplon oferta(const char* codigo, const QString& titulo, const char* precio, const char* imagen,
                    const QString& descripcion, const QString& direcciones, const char* coordenadas,
                    qint64 descuento, const char* expiracion) {
    OfertaYuplon o;
    o.CODIGO = QString::fromUtf8(codigo);
    o.TITULO = titulo;
    o.PRECIO = QString::fromUtf8(precio);
    o.IMAGENURL = QString::fromUtf8(imagen);
    o.DESCRIPCION = descripcion;
    o.DIRECCIONES = direcciones;
    o.COORDENADAS = QString::fromUtf8(coordenadas);
    o.DESCUENTO = descuento;
    o.EXPIRACION = QString::fromUtf8(expiracion);
    return o;
}

// The entries tests/data/net/ofertas_yuplon.html stands for, sorted by code.
QVector<OfertaYuplon> ofertasEsperadas() {
    // The order is part of the expectation: compararOfertas pairs rows by index, and
    // offerPageFillsQmo later expects Y200 at row 2.
    OfertaYuplon a300 = oferta("A300", QStringLiteral("Piña Colada"), "25000", "http://img.test/a300.jpg",
                               QStringLiteral("Solo 99c ¿Por qué no?"), QStringLiteral("Liberia"), "", 30,
                               "2026-11-30");
    OfertaYuplon y100 = oferta("Y100", QStringLiteral("Tour 'Arenal'"), "8500", "http://img.test/y100.png", {}, {},
                               "", 0, "2027-01-15");
    y100.HIGHLIGHTS1 = QStringLiteral("Niños gratis");
    // Fills every compared field with a different value, so a value read into the wrong member
    // shows up as a mismatch.
    OfertaYuplon y200 = oferta("Y200", QStringLiteral("Cena, para dos [2 personas] , Vino"), "15000",
                               "http://img.test/y200.jpg", QStringLiteral("Café ¡Gratis! L'Ami"),
                               QStringLiteral("San José- Costa Rica"), "9.9281,-84.1399", 50, "2026-12-31");
    y200.YOUMUSTKNOW1 = QStringLiteral("Reserva previa, marca(r)");
    y200.YOUMUSTKNOW2 = QStringLiteral("¿Dudas? Llame [8888,8888]");
    y200.HIGHLIGHTS1 = QStringLiteral("Incluye postre- café");
    y200.HIGHLIGHTS2 = QStringLiteral("Area VIP");
    return {a300, y100, y200};
}

// Sizes are compared first, which keeps the index into want in range. By default a failed QCOMPARE
// marks the test as failed but returns only from this helper, so the calling slot goes on with its
// next statement.
void compararOfertas(const QVector<OfertaYuplon>& got, const QVector<OfertaYuplon>& want) {
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        const OfertaYuplon &g = got[i], &w = want[i];
        QCOMPARE(g.CODIGO, w.CODIGO);
        QCOMPARE(g.TITULO, w.TITULO);
        QCOMPARE(g.PRECIO, w.PRECIO);
        QCOMPARE(g.IMAGENURL, w.IMAGENURL);
        QCOMPARE(g.DESCRIPCION, w.DESCRIPCION);
        QCOMPARE(g.DIRECCIONES, w.DIRECCIONES);
        QCOMPARE(g.COORDENADAS, w.COORDENADAS);
        QCOMPARE(g.DESCUENTO, w.DESCUENTO);
        QCOMPARE(g.EXPIRACION, w.EXPIRACION);
        QCOMPARE(g.YOUMUSTKNOW1, w.YOUMUSTKNOW1);
        QCOMPARE(g.YOUMUSTKNOW2, w.YOUMUSTKNOW2);
        QCOMPARE(g.HIGHLIGHTS1, w.HIGHLIGHTS1);
        QCOMPARE(g.HIGHLIGHTS2, w.HIGHLIGHTS2);
    }
}

} // namespace

// Each slot makes its own double and Banco, and the class holds no data, so the cases can run
// alone or in any order.
class TestYuplonOfertas : public QObject {
    Q_OBJECT

    struct Banco {
        // Members are destroyed in reverse order, so the controller goes first, while the state it
        // works on and the list its callback fills still exist. Keep c last.
        ProcessState glo;
        QVector<link::LinkMessage> mensajes;
        std::unique_ptr<OfertasController> c;
    };

    // Returns the Banco on the heap because its address must stay put: the controller works on its
    // glo and the callback writes to its mensajes. One timeoutMs sets both the opening and the
    // inactivity limit; an empty proxy means a direct connection.
    std::unique_ptr<Banco> banco(const QString& host, quint16 port, const QString& proxy = {}, int timeoutMs = 5000) {
        auto b = std::make_unique<Banco>();
        EntornoOfertas e;
        // The callback captures the plain pointer, which stays valid when the unique_ptr is moved
        // out to the caller.
        Banco* raw = b.get();
        e.mostrar = [raw](const link::LinkMessage& m) { raw->mensajes << m; };
        e.host = host;
        e.port = port;
        e.proxyServidor = proxy;
        e.openTimeoutMs = timeoutMs;
        e.inactivityTimeoutMs = timeoutMs;
        b->c = std::make_unique<OfertasController>(b->glo, e);
        return b;
    }

    // Runs "Buscar Oferta" and waits until the fetch has ended one way or the other.
    static bool buscar(Banco& b) {
        b.c->BuscarOferta();
        // Waiting this way keeps the event loop running, which the fetch needs to progress. The 15
        // s limit lies well above the 5000 or 1500 ms timeouts in use, so a false result means the
        // controller never finished. A search that ended inside the call passes at once.
        return QTest::qWaitFor([&b] { return !b.c->buscando(); }, 15000);
    }

  private slots:
    void reemplazarTodo_data() {
        // The columns follow ReemplazarTodo's argument order, with the replacement before the
        // search text.
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every hyphen") << "," << "-" << "a-b-c-" << "a,b,c,";
        QTest::newRow("blank text") << "," << "-" << "   " << "   ";
        QTest::newRow("empty text") << "," << "-" << "" << "";
        // A search made only of blanks changes nothing, even though "a  b" does contain those two
        // blanks.
        QTest::newRow("blank search") << "x" << "  " << "a  b" << "a  b";
        QTest::newRow("not found") << "," << "-" << "abc" << "abc";
        QTest::newRow("entity to letter") << "¡" << "&iexcl;" << "&iexcl;Hola&iexcl;" << "¡Hola¡";
        QTest::newRow("replacement's trailing blanks dropped") << "(r)  " << "&reg;" << "x&reg;y" << "x(r)y";
        // The search is "a" plus a blank: it matches at 0 and at 2, giving "__", and the final
        // "ab" stays because no blank follows its a.
        QTest::newRow("search's trailing blanks count") << "_" << "a " << "a a ab" << "__ab";
        // Text just inserted is not searched again; otherwise each new hyphen would match and the
        // loop would never end.
        QTest::newRow("replacement holding the search ends") << "--" << "-" << "a-b" << "a--b";
        // The pairs at 0 and 2 each become one "a", giving "aa"; a second scan over the result
        // would shrink it to "a".
        QTest::newRow("shorter replacement, one pass") << "a" << "aa" << "aaaa" << "aa";
        QTest::newRow("to empty") << "" << "x" << "axbx" << "ab";
    }
    void reemplazarTodo() {
        QFETCH(QString, replacement);
        QFETCH(QString, search);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ReemplazarTodo(replacement, search, text), expected);
    }

    void reemplazarTodoLongText() {
        // Nothing of a long text is lost past the replacements.
        const QString text = QString(70000, QLatin1Char('a')) + QStringLiteral("-end-");
        const QString got = ReemplazarTodo(QStringLiteral(","), QStringLiteral("-"), text);
        // One character replaces one, so the length stays 70000 + 5 = 70005, with the hyphens at
        // 70000 and 70004 both changed.
        QCOMPARE(got.size(), text.size());
        QVERIFY(got.endsWith(QStringLiteral(",end,")));
    }

    void offerPageFillsQmo() {
        HttpDouble web;
        QVERIFY(web.listen());
        web.route(Ruta, HttpResponse::fixture(QStringLiteral("ofertas_yuplon.html")));
        auto b = banco(QStringLiteral("127.0.0.1"), web.port());
        // A leftover offer makes the emptying visible; with a list empty from the start, the check
        // after BuscarOferta() would prove nothing.
        b->glo.QMO = {oferta("OLD", {}, "1", "", {}, {}, "", 0, "")};
        QSignalSpy cambio(b->c.get(), &OfertasController::cambio);
        // Called directly instead of through buscar(), so that the state between the start and the
        // end of the fetch can be checked.
        b->c->BuscarOferta();
        QVERIFY(b->glo.QMO.isEmpty()); // emptied before the fetch
        QVERIFY(b->c->buscando());
        QTRY_VERIFY_WITH_TIMEOUT(!b->c->buscando(), 15000);
        compararOfertas(b->glo.QMO, ofertasEsperadas());
        QVERIFY(b->mensajes.isEmpty());
        // A finished fetch selects nothing by itself; only seleccionar() sets the current offer.
        QVERIFY(!b->c->hayOfertaActual());

        QCOMPARE(web.requests().size(), 1);
        const fakes::HttpRequestRecord& r = web.requests().first();
        QCOMPARE(r.method, QByteArray("GET"));
        // A direct request carries the bare path, while the proxy case below expects the full
        // address.
        QCOMPARE(r.target, QByteArray("/wmkCoreYuplon/ConsultaOfertas"));
        QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(!r.hasHeader("Proxy-Authorization"));

        // A row chosen becomes the current offer; a row outside the list changes nothing.
        QVERIFY(b->c->seleccionar(2));
        QCOMPARE(b->glo.QMOActual.CODIGO, QStringLiteral("Y200"));
        // Rows count from 0, so with three offers row 3 is the first one outside the list.
        QVERIFY(!b->c->seleccionar(3));
        QCOMPARE(b->c->filaActual(), 2);
        QCOMPARE(b->glo.QMOActual.CODIGO, QStringLiteral("Y200"));

        // A new search empties the list and the current offer.
        b->c->BuscarOferta();
        // Checked before the event loop runs again, so the clearing has to happen inside
        // BuscarOferta() itself.
        QVERIFY(!b->c->hayOfertaActual());
        QVERIFY(b->glo.QMOActual.CODIGO.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!b->c->buscando(), 15000);
        // Three and not six: the second fetch replaces the list instead of adding to it.
        QCOMPARE(b->glo.QMO.size(), 3);
    }

    void fieldsAreCutToTheirWidths() {
        HttpDouble web;
        QVERIFY(web.listen());
        // Each value is longer than its field: 30 characters for a code of 20, 70 for a title of
        // 60, and 19 digits for a price of 15. The excess is cut from the right and the offer is
        // kept.
        const QByteArray page = "<?xml version=\"1.0\"?><ConsultaOfertasOutput><offers><identifier>" +
                                QByteArray(30, '1') + "</identifier><short_title>" + QByteArray(70, 't') +
                                "</short_title><price>1234567890123456789</price></offers></ConsultaOfertasOutput>";
        web.route(Ruta, HttpResponse::ok(page));
        auto b = banco(QStringLiteral("127.0.0.1"), web.port());
        QVERIFY(buscar(*b));
        QCOMPARE(b->glo.QMO.size(), 1);
        QCOMPARE(b->glo.QMO[0].CODIGO, QString(20, QLatin1Char('1')));
        QCOMPARE(b->glo.QMO[0].TITULO, QString(60, QLatin1Char('t')));
        QCOMPARE(b->glo.QMO[0].PRECIO, QStringLiteral("123456789012345"));
    }

    void proxyWheneverSetWithoutCredentials() {
        HttpDouble proxy;
        QVERIFY(proxy.listen());
        proxy.route(Ruta, HttpResponse::fixture(QStringLiteral("ofertas_yuplon.html")));
        auto b = banco(QStringLiteral("ofertas.vexa.test"), 11058,
                       QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
        // The proxy is used even with this flag at 0: a non-empty proxyServidor decides alone.
        b->glo.CanUseProxy = 0;
        QVERIFY(buscar(*b));
        QCOMPARE(b->glo.QMO.size(), 3);
        QCOMPARE(proxy.requests().size(), 1);
        // A proxy gets the absolute address, port included, since it has to learn from the request
        // line which server is meant.
        QCOMPARE(proxy.requests().first().target,
                 QByteArray("http://ofertas.vexa.test:11058/wmkCoreYuplon/ConsultaOfertas"));
        QVERIFY(!proxy.requests().first().hasHeader("Proxy-Authorization"));
    }

    // Every failing page leaves the list empty and is told once; where the text is given, it names what
    // happened.
    void failingPages_data() {
        QTest::addColumn<HttpResponse>("response");
        QTest::addColumn<QString>("mensaje"); // empty: any text
        QTest::newRow("empty page") << HttpResponse::empty() << QString();
        QTest::newRow("junk without xml")
            << HttpResponse::ok("<html>Servicio no disponible</html>") << QString();
        // One identifier is complete, yet the page must yield no offers at all: a truncated
        // document is not read in part.
        QTest::newRow("no closing tag")
            << HttpResponse::ok(
                   "<?xml version=\"1.0\"?><ConsultaOfertasOutput><offers><identifier>1</identifier>")
            << QString();
        // The root's end tag is present here, unlike in the row above, but offers is never closed.
        QTest::newRow("not well-formed")
            << HttpResponse::ok(
                   "<?xml version=\"1.0\"?><ConsultaOfertasOutput><offers></ConsultaOfertasOutput>")
            << QString();
        QTest::newRow("500000 bytes") << HttpResponse::oversize(TamanoPaginaOfertas) << QString();
        QTest::newRow("http error") << HttpResponse::withStatus(500, "Internal Server Error") << QString();
        QTest::newRow("closed early") << [] {
            HttpResponse r;
            r.closeEarly = true;
            return r;
        }() << QString();
        QTest::newRow("no answer") << HttpResponse::silent() << QString();
        // The full body is well-formed, so the only thing wrong is its incomplete delivery, and
        // the message has to say that rather than blame the content.
        QTest::newRow("page cut short")
            << HttpResponse::cutShort("<?xml version=\"1.0\"?><ConsultaOfertasOutput><offers><identifier>Y100"
                                      "</identifier></offers></ConsultaOfertasOutput>",
                                      60)
            << QString::fromUtf8(
                   "La página del servidor web llegó incompleta: la conexión se cortó antes del final.");
    }
    void failingPages() {
        QFETCH(HttpResponse, response);
        QFETCH(QString, mensaje);
        HttpDouble web;
        QVERIFY(web.listen());
        web.route(Ruta, response);
        // The short timeout lets the silent response end well within buscar()'s 15 s wait.
        auto b = banco(QStringLiteral("127.0.0.1"), web.port(), {}, 1500);
        b->glo.QMO = {oferta("OLD", {}, "1", "", {}, {}, "", 0, "")};
        QVERIFY(buscar(*b));
        QVERIFY(b->glo.QMO.isEmpty());
        // Exactly one message, even where a single failure could surface both as a broken
        // connection and as an unreadable page.
        QCOMPARE(b->mensajes.size(), 1);
        QVERIFY(!b->mensajes.first().text.isEmpty());
        if (!mensaje.isEmpty())
            QCOMPARE(b->mensajes.first().text, mensaje);
    }

    void pageJustUnderTheBufferIsRead() {
        HttpDouble web;
        QVERIFY(web.listen());
        QByteArray page = "<?xml version=\"1.0\"?><ConsultaOfertasOutput><offers><identifier>Z1</identifier>"
                          "</offers></ConsultaOfertasOutput>";
        // Pads with blanks, which XML allows after the root element, to one byte under
        // TamanoPaginaOfertas, the largest size that must still be accepted.
        page += QByteArray(TamanoPaginaOfertas - 1 - page.size(), ' ');
        web.route(Ruta, HttpResponse::ok(page));
        auto b = banco(QStringLiteral("127.0.0.1"), web.port());
        QVERIFY(buscar(*b));
        QCOMPARE(b->glo.QMO.size(), 1);
        QCOMPARE(b->glo.QMO[0].CODIGO, QStringLiteral("Z1"));
    }

    void noHostIsToldAndNothingSent() {
        auto b = banco(QString(), 11058);
        // No double is started: with an empty host the search must end by itself with one message
        // and not stay in the searching state.
        QVERIFY(buscar(*b));
        QVERIFY(b->glo.QMO.isEmpty());
        QCOMPARE(b->mensajes.size(), 1);
        QVERIFY(b->mensajes.first().text.contains(QStringLiteral("no esta configurado")));
    }
};

// No window is involved, so a QCoreApplication, which provides the event loop, is enough.
QTEST_GUILESS_MAIN(TestYuplonOfertas)
#include "tst_yuplon_ofertas.moc"
