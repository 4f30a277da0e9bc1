// The lottery window's logic against the lottery API double: the request addresses, the draws, the matches in
// both layouts, the prize claim with its rows, the refusals and every way the service can fail.
#include "core/ProcessState.h"
#include "fakes/LotteryDouble.h"
#include "core/OperacionPendiente.h"
#include "fakes/TestTerminal.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "sales/link/WebLink.h"
#include "services/jps/JpsController.h"
#include "services/jps/ReciboJps.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace vexa;
using namespace vexa::jps;
using fakes::HttpResponse;
using fakes::LotteryDouble;

namespace {

// Reaches the controller through its `hoy` callback, so stored rows can be compared with a known
// date instead of the real one.
constexpr qint64 Hoy = 81234; // a day number of the tests' own

// One call of the print callback. `guardado` is true where the receipt's rows were stored and
// false where it prints from the reply alone.
struct Impreso {
    QString recibo;
    QStringList lineas;
    bool guardado = false;
};

// One terminal with its tables, the lottery double and a controller over them.
struct Banco {
    // The order of the members matters: the controller uses glo and callbacks that write to the
    // two lists, so it comes after them and is destroyed before them. The spy comes after the
    // controller for the same reason.
    fakes::TestTerminal terminal;
    LotteryDouble jps;
    // Tests change this after the controller is built, for example the password or the server
    // address, and expect the next request to use the new value.
    ProcessState glo;
    QVector<link::LinkMessage> mensajes;
    QVector<Impreso> impresos;
    std::unique_ptr<JpsController> c;
    std::unique_ptr<QSignalSpy> cerrar;

    // Without a configuration the table stays empty, which sinConfiguracionSeAvisa needs. A short
    // timeout is for tests where the service stays silent. Failures here end the run through
    // qFatal, since a test macro would just leave the constructor and hand the test a half-built
    // bench.
    explicit Banco(bool conConfiguracion = true, int openTimeoutMs = 20000) {
        QString why;
        if (!terminal.openTables(&why))
            qFatal("tables: %s", qPrintable(why));
        if (conConfiguracion) {
            storage::Configuracion con;
            con.CODIGO = 1;
            con.NUMERODETALLISTA = QStringLiteral("1234567");
            if (!fakes::addConfig(con, &why))
                qFatal("config: %s", qPrintable(why));
        }
        // Listening comes before base() is read, because the address has to lead to the port the
        // double got.
        if (jps.listen() == 0)
            qFatal("no loopback port");
        glo.URLServiciosPublicos = jps.base();
        glo.JpsRecaudador = QStringLiteral("300");
        glo.JpsEstablecimiento = QStringLiteral("15");
        glo.JpsUsuario = QStringLiteral("tienda1");
        glo.JpsClave = QStringLiteral("s3creta");
        // The controller shows messages, reads the day and prints through these callbacks, so a
        // test needs neither a window nor a printer nor the real clock.
        EntornoJps e;
        e.mostrar = [this](const link::LinkMessage& m) { mensajes.append(m); };
        e.hoy = [] { return Hoy; };
        e.openTimeoutMs = openTimeoutMs;
        e.imprimir = [this](const QString& r, const QStringList& l, bool g) { impresos.append({r, l, g}); };
        c = std::make_unique<JpsController>(glo, e);
        // Spies before abrir(), so that a request to close made while opening is counted too.
        cerrar = std::make_unique<QSignalSpy>(c.get(), &JpsController::cerrar);
        // Reads the configuration and may already leave a message: with an empty table there is
        // one as soon as the constructor returns.
        c->abrir();
    }

    // Waits until the controller has no request under way.
    bool listo() { return QTest::qWaitFor([this] { return !c->vista().ocupado; }, 10000); }

    // Path and query of the newest request, or an empty array when there was none.
    QByteArray ultimo() const { return jps.requests().isEmpty() ? QByteArray() : jps.requests().last().target; }

    // Leaves the controller on ProGol with two draws loaded. Row 0 of the list is the prompt, so
    // row 1 is draw 4567 and row 2 is draw 4568.
    void sorteosDeProGol() {
        jps.answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteos(
                                          {{"4567", "05/03/2024", "05/06/2024"}, {"4568", "12/03/2024", "12/06/2024"}})));
        c->seleccionarTab(TabJps::ProGol);
        QVERIFY(listo());
    }
};

// Joins title and text of the messages, one per line, so a test that expects none can print what
// came instead.
QString textos(const QVector<link::LinkMessage>& ms) {
    QStringList out;
    for (const auto& m : ms)
        out << m.title + " / " + m.text;
    return out.join("\n");
}

} // namespace

// Each test builds its own Banco, so tables, answers, messages and recorded requests start empty.
// A call that sends something returns at once, and a test reads the state before listo() to see
// the wait and after it to see the result.
class TestJpsController : public QObject {
    Q_OBJECT
  private slots:
    void urlDeCadaPedido_data();
    void urlDeCadaPedido();
    void sorteosLlenanLaLista();
    void sorteoRechazadoCierraLaVentana();
    void unSorteoPideLosPartidosSoloEnProGol();
    void resultadosPorEscogencia();
    void resultadosPorMarcador();
    void cambioDePremioGuardaYImprime();
    void cambioConReciboNoNumerico_data();
    void cambioConReciboNoNumerico();
    void cambioSinPoderGuardar();
    void cambioLeeCadaLineaDeSuElemento_data();
    void cambioLeeCadaLineaDeSuElemento();
    void cambioRechazadoDejaLaVentanaAbierta();
    void cambioSinTipoNoEnviaNada();
    void duranteElCambioNadaLoReemplaza();
    void fallasDelServicio_data();
    void fallasDelServicio();
    void cambioSinRespuestaDiceQueNoSeSabe();
    void sinServidorNoSeEnviaNada();
    void sinConfiguracionSeAvisa();
    void paginaConComasYParentesis();
    void otroServicioAgregaSuRama();
};

// Each address as the service expects it, written out by hand; values that need encoding are percent-encoded.
void TestJpsController::urlDeCadaPedido_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QByteArray>("esperado");
    // The part the rows share: who asks and with which password. It ends with an ampersand, so a
    // row adds just its own parameters.
    const QByteArray base = "/integracionvexa/serviciospublicos.php?entidad=JPS&recaudador=300&establecimiento=15"
                            "&usuario=tienda1&clave=s3creta&";
    // For the four draw lists the case name is also the product code, and the test compares it
    // with producto().
    QTest::newRow("ProGol") << "PR"
                            << base + "accion=consultasorteos&cedulaconsultar=109870456&producto=PR&numerovendedor=1234567";
    QTest::newRow("Tiempos") << "T"
                             << base + "accion=consultasorteos&cedulaconsultar=109870456&producto=T&numerovendedor=1234567";
    QTest::newRow("Pega 1") << "P1"
                            << base + "accion=consultasorteos&cedulaconsultar=109870456&producto=P1&numerovendedor=1234567";
    QTest::newRow("Pega 6") << "P6"
                            << base + "accion=consultasorteos&cedulaconsultar=109870456&producto=P6&numerovendedor=1234567";
    // 4568 is the second draw loaded, which the test picks as row 2.
    QTest::newRow("draw") << "sorteo"
                          << base + "accion=consultaapuestasdeportivas&sorteo=4568&numerovendedor=1234567";
    // The receipt typed is 77&accion=x #1. Encoded, its ampersand, equals sign, blank and hash
    // stay inside the value; bare, the ampersand would start a second accion and the hash would
    // cut the address short.
    QTest::newRow("hostile receipt")
        << "cambio"
        << base + "accion=cambiopremio&cedula=109870456&producto=P1&numerovendedor=1234567"
                  "&comprobante=77%26accion%3Dx%20%231";
    // Written out in full because the password sits in the shared part. The letter n with tilde is
    // the single byte %F1, not the two bytes of UTF-8, and the percent sign itself becomes %25.
    QTest::newRow("password needing encoding")
        << "clave"
        << QByteArray("/integracionvexa/serviciospublicos.php?entidad=JPS&recaudador=300&establecimiento=15"
                      "&usuario=tienda1&clave=cl%40ve%261%20%25%F1&accion=consultasorteos&cedulaconsultar=109870456"
                      "&producto=T&numerovendedor=1234567");
}

// Brings the controller to each request the way the window would and compares the last address the
// double received. The identity is set first, since the draw lists and the claim carry it.
void TestJpsController::urlDeCadaPedido() {
    QFETCH(QString, caso);
    QFETCH(QByteArray, esperado);
    Banco b;
    b.c->setCedula(QStringLiteral("109870456"));
    if (caso == "PR" || caso == "T" || caso == "P1" || caso == "P6") {
        const TabJps tab = caso == "PR" ? TabJps::ProGol : caso == "T" ? TabJps::Tiempos : caso == "P1" ? TabJps::Pega1 : TabJps::Pega6;
        b.c->seleccionarTab(tab);
        QVERIFY(b.listo());
        QCOMPARE(b.c->producto(), caso);
    } else if (caso == "sorteo") {
        // Loading the draws sends a request too. Choosing row 2 sends another, and that later one
        // is compared.
        b.sorteosDeProGol();
        b.c->elegirSorteo(2);
        QVERIFY(b.listo());
    } else if (caso == "cambio") {
        b.c->seleccionarTab(TabJps::CambioPremio);
        // Type 2 is the one sent as P1; the types count from 0.
        b.c->elegirTipo(2);
        b.c->setComprobante(QStringLiteral("77&accion=x #1"));
        b.c->cambioDePremio();
        QVERIFY(b.listo());
    } else {
        // Changed after the controller was built and opened: the password is read when the request
        // is made.
        b.glo.JpsClave = QString::fromUtf8("cl@ve&1 %ñ");
        b.c->seleccionarTab(TabJps::Tiempos);
        QVERIFY(b.listo());
    }
    QCOMPARE(b.ultimo(), esperado);
}

void TestJpsController::sorteosLlenanLaLista() {
    Banco b;
    // The middle draw has no draw date. Its place must stay blank; the closing date must not move
    // into it.
    b.jps.answer("consultasorteos",
                 HttpResponse::ok(LotteryDouble::sorteos({{"4567", "05/03/2024", "05/06/2024"},
                                                          {"4568", "", "12/06/2024", true},
                                                          {"4569", "19/03/2024", "19/06/2024"}})));
    QSignalSpy cambio(b.c.get(), &JpsController::cambio);
    b.c->seleccionarTab(TabJps::Pega6);
    // Read before the event loop runs, so this is the state during the wait; after listo() the
    // status is the final one.
    QCOMPARE(b.c->vista().estatus, QStringLiteral("Consultando sorteo con la JPS...Pega 6 Favor esperar"));
    QVERIFY(b.c->vista().ocupado);
    QVERIFY(b.listo());
    const VistaJps& v = b.c->vista();
    QCOMPARE(v.estatus, QStringLiteral("Listo"));
    // Row 0 is a prompt and no draw, so the list has one row more than the reply.
    const QVector<Sorteo> esperado{{"Seleccione sorteo", "", ""},
                                   {"4567", "05/03/2024", "05/06/2024"},
                                   {"4568", "", "12/06/2024"},
                                   {"4569", "19/03/2024", "19/06/2024"}};
    QCOMPARE(v.sorteos, esperado);
    QCOMPARE(v.sorteoActual, 0);
    QVERIFY(v.grupoRegistroUnico);
    QVERIFY(v.seguirApostando);
    QVERIFY(b.mensajes.isEmpty());
    QCOMPARE(b.jps.requests().last().query().queryItemValue("producto"), QStringLiteral("P6"));
}

// A refusal is a proper answer from the service: the clerk reads its code and text, and the window
// asks to close. When the service fails instead, as in fallasDelServicio, the window stays open.
void TestJpsController::sorteoRechazadoCierraLaVentana() {
    Banco b;
    b.jps.answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteosRechazados("05", "Sorteo cerrado")));
    b.c->seleccionarTab(TabJps::Tiempos);
    QVERIFY(b.listo());
    QCOMPARE(b.mensajes.size(), 1);
    QCOMPARE(b.mensajes[0].text, QStringLiteral("sorteo no existe 05 Sorteo cerrado"));
    QCOMPARE(b.mensajes[0].title, QString());
    QCOMPARE(b.mensajes[0].icon, clerk::Icon::None);
    QCOMPARE(b.c->vista().estatus, QStringLiteral("Error"));
    QCOMPARE(b.cerrar->size(), 1);
}

void TestJpsController::unSorteoPideLosPartidosSoloEnProGol() {
    Banco b;
    b.sorteosDeProGol();
    b.jps.answer("consultaapuestasdeportivas",
                 HttpResponse::ok(LotteryDouble::partidos("1", {{"Saprissa", "Heredia"}})));
    // The first row is no draw.
    b.c->elegirSorteo(0);
    // Still one request: choosing the prompt row asks for nothing.
    QCOMPARE(b.jps.acciones(), QStringList{"consultasorteos"});
    b.c->elegirSorteo(1);
    QCOMPARE(b.c->vista().estatus, QStringLiteral("Consultando Sorteo 4567..."));
    QVERIFY(b.listo());
    QCOMPARE(b.jps.acciones(), (QStringList{"consultasorteos", "consultaapuestasdeportivas"}));
    QCOMPARE(b.jps.requests().last().query().queryItemValue("sorteo"), QStringLiteral("4567"));

    // On Tiempos a draw is only chosen.
    b.c->seleccionarTab(TabJps::Tiempos);
    // Entering the tab fetches draws again and gets the same two-draw answer, so row 2 exists for
    // the next step.
    QVERIFY(b.listo());
    b.c->elegirSorteo(2);
    QCOMPARE(b.c->vista().sorteoActual, 2);
    QVERIFY(!b.c->vista().ocupado);
    // Two lists of draws and one of matches. The choice on Tiempos added none.
    QCOMPARE(b.jps.acciones().size(), 3);
}

// With result type 1 the clerk picks win, draw or loss: the match list and its buttons show, the
// score list does not.
void TestJpsController::resultadosPorEscogencia() {
    Banco b;
    b.sorteosDeProGol();
    b.jps.answer("consultaapuestasdeportivas",
                 HttpResponse::ok(LotteryDouble::partidos("1", {{"Saprissa", "Heredia"}, {"Cartagines", "Alajuelense"}})));
    b.c->elegirSorteo(1);
    QVERIFY(b.listo());
    const VistaJps& v = b.c->vista();
    QVERIFY(v.listaPartidos);
    QVERIFY(!v.listaMarcadores);
    QVERIFY(v.botonesResultado);
    // A match starts as a draw, with the words standing between the two teams. Picking a result
    // replaces the middle text and leaves the names.
    QCOMPARE(v.partidos, (QVector<Partido>{{"Saprissa", "Empata con", "Heredia"}, {"Cartagines", "Empata con", "Alajuelense"}}));
    b.c->marcarResultado(1, QString::fromLatin1(GanaCon));
    b.c->marcarResultado(0, QString::fromLatin1(PierdeCon));
    QCOMPARE(b.c->vista().partidos[1].RESULTADO, QStringLiteral("Gana con"));
    QCOMPARE(b.c->vista().partidos[0].RESULTADO, QStringLiteral("Pierde con"));
    b.c->marcarResultado(5, QString::fromLatin1(GanaCon)); // no such row: nothing
    QCOMPARE(b.c->vista().partidos.size(), 2);
}

// With result type 2 the clerk types scores: the score list takes the place of the match list, and
// the pick buttons and the bet tabs are off.
void TestJpsController::resultadosPorMarcador() {
    Banco b;
    b.sorteosDeProGol();
    // The first tiporesultado decides, even when a later match says otherwise.
    QByteArray x = LotteryDouble::partidos("2", {{"Saprissa", "Heredia"}, {"Liberia", "Puntarenas"}});
    // Turns the second match into type 1, so that the two matches disagree and the first one has
    // to settle the layout.
    x.replace("<tiporesultado>2</tiporesultado><evento>2", "<tiporesultado>1</tiporesultado><evento>2");
    b.jps.answer("consultaapuestasdeportivas", HttpResponse::ok(x));
    b.c->elegirSorteo(2);
    QVERIFY(b.listo());
    const VistaJps& v = b.c->vista();
    QVERIFY(v.listaMarcadores);
    QVERIFY(!v.listaPartidos);
    QVERIFY(!v.botonesResultado);
    QVERIFY(!v.tabsApuesta);
    QCOMPARE(v.marcadores.size(), 2);
    QCOMPARE(v.marcadores[1].DESCRIPTION, QStringLiteral("Liberia"));
    QCOMPARE(v.marcadores[1].FIELD2, QStringLiteral("Puntarenas"));
    QCOMPARE(v.marcadores[1].FIELD1, QStringLiteral("0"));
    QCOMPARE(v.marcadores[1].EVENTO, 2);
    QCOMPARE(v.marcadores[1].LOCAL, 102);
    QCOMPARE(v.marcadores[1].VISITA, 202);
    // Columns 1 and 3 take the two scores, and FIELD4 follows with their sum: 3 and 2 give 5. The
    // other row keeps its 0.
    b.c->ponerMarcador(1, 1, QStringLiteral("3"));
    b.c->ponerMarcador(1, 3, QStringLiteral("2"));
    QCOMPARE(b.c->vista().marcadores[1].FIELD4, 5);
    QCOMPARE(b.c->vista().marcadores[0].FIELD4, 0);
    // The pick buttons write nothing while they are off.
    b.c->marcarResultado(0, QString::fromLatin1(GanaCon));
    QVERIFY(b.c->vista().partidos.isEmpty());
}

// The full path of a successful claim: a pending record before the answer, then one row per line,
// the record gone, one printout and a request to close.
void TestJpsController::cambioDePremioGuardaYImprime() {
    Banco b;
    // Another receipt already stored keeps its rows.
    QVERIFY(jps::registrarReciboJps(880001, {"otro cliente"}, Hoy - 3));
    // The empty line and the semicolons are there on purpose: they must come back unchanged from
    // the table.
    const QStringList lineas{"PREMIO PEGA 1", "Sorteo 4567; Serie 12;", "", "Monto: 5000", "Gracias"};
    b.jps.answer("cambiopremio", HttpResponse::ok(LotteryDouble::cambioPremio("880002", lineas)));
    b.c->seleccionarTab(TabJps::CambioPremio);
    QVERIFY(!b.c->vista().listaSorteos);
    QVERIFY(b.c->vista().grupoCambioPremio);
    // Entering the claim tab fetches no draws, so the claim will be the first request.
    QVERIFY(b.jps.requests().isEmpty());
    // Type 3 is sent as P6, and the pending record names it PEGA MILLONES.
    b.c->elegirTipo(3);
    b.c->setCedula(QStringLiteral("1-0234-0567"));
    b.c->setComprobante(QStringLiteral("998877"));
    b.c->cambioDePremio();
    // The claim's pending record is there before its answer, with what names it to the clerk.
    const auto enVuelo = pendientes::todas();
    // The event loop has not run since the claim was sent, so the record cannot depend on the
    // reply. If the terminal stopped now, it would still say which claim is in doubt.
    QCOMPARE(enVuelo.size(), 1);
    QCOMPARE(enVuelo[0].Clase, QStringLiteral("premio_jps"));
    QCOMPARE(enVuelo[0].Identidad, QStringLiteral("1-0234-0567"));
    QCOMPARE(enVuelo[0].Recibo, QStringLiteral("998877"));
    QCOMPARE(enVuelo[0].Producto, QStringLiteral("PEGA MILLONES"));
    // While the claim waits, a second one cannot be started and the window cannot be closed.
    QVERIFY(!b.c->vista().cambioPremioHabilitado);
    QVERIFY(!b.c->puedeCerrar());
    QCOMPARE(b.c->vista().estatus, QStringLiteral("Registrando Apuesta ..."));
    QVERIFY(b.listo());
    QCOMPARE(b.jps.requests().last().query().queryItemValue("producto"), QStringLiteral("P6"));

    storage::TypedTable<storage::JpsVentas> tabla;
    // Fetches the rows of this receipt through the key on its number. The receipt stored
    // beforehand is checked apart, to show that saving did not touch it.
    const auto filas = tabla.list(QStringLiteral("JPS:XJPSRECIBO"), {880002});
    QCOMPARE(filas.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Lines are numbered from 0 in the order of the reply, so five lines give 0 to 4.
        QCOMPARE(filas[i].NUMLINEA, qint64(i));
        QCOMPARE(filas[i].FECHA, Hoy);
        QCOMPARE(filas[i].NUMERORECIBO, qint64(880002));
        QCOMPARE(filas[i].LINEA, lineas[i]);
    }
    QCOMPARE(tabla.list(QStringLiteral("JPS:XJPSRECIBO"), {880001}).size(), 1);
    QVERIFY(pendientes::todas().isEmpty()); // gone with the receipt's rows
    // Printed once and marked as stored. The window then asks to close, with no message on the
    // way.
    QCOMPARE(b.impresos.size(), 1);
    QCOMPARE(b.impresos[0].recibo, QStringLiteral("880002"));
    QVERIFY(b.impresos[0].guardado);
    QCOMPARE(b.cerrar->size(), 1);
    QVERIFY(b.c->puedeCerrar());
    QVERIFY2(b.mensajes.isEmpty(), qPrintable(textos(b.mensajes)));
}

// Three replies that pay the prize but give no number the rows could be stored under. The message
// must quote what came, even when that is nothing.
void TestJpsController::cambioConReciboNoNumerico_data() {
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("nombrado");
    QTest::newRow("letters") << LotteryDouble::cambioPremio("A-77", {"linea uno", "linea dos"}) << "\"A-77\"";
    // 99999999999 is all digits but above 2147483647, the largest signed 32-bit number.
    QTest::newRow("beyond a LONG") << LotteryDouble::cambioPremio("99999999999", {"linea uno", "linea dos"})
                                   << "\"99999999999\"";
    // Takes the element out of a good reply, so the number is absent and not merely empty.
    QByteArray sinNumero = LotteryDouble::cambioPremio("1", {"linea uno", "linea dos"});
    sinNumero.replace("<numerorecibo>1</numerorecibo>", "");
    QTest::newRow("missing") << sinNumero << "\"\"";
}

void TestJpsController::cambioConReciboNoNumerico() {
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, nombrado);
    Banco b;
    b.jps.answer("cambiopremio", HttpResponse::ok(respuesta));
    b.c->seleccionarTab(TabJps::CambioPremio);
    b.c->elegirTipo(0);
    b.c->cambioDePremio();
    QVERIFY(b.listo());
    QCOMPARE(b.mensajes.size(), 1);
    QVERIFY2(b.mensajes[0].text.contains(nombrado), qPrintable(b.mensajes[0].text));
    QVERIFY(!b.mensajes[0].text.contains("GetPropertyFailed"));
    // No rows are stored without a usable number, yet the receipt prints from the reply with its
    // two lines and the window closes as after a normal claim.
    QCOMPARE(storage::TypedTable<storage::JpsVentas>().all().size(), 0);
    QCOMPARE(b.impresos.size(), 1);
    QVERIFY(!b.impresos[0].guardado);
    QCOMPARE(b.impresos[0].lineas, (QStringList{"linea uno", "linea dos"}));
    QCOMPARE(b.cerrar->size(), 1);
    QCOMPARE(pendientes::todas().size(), 1); // no rows: the claim stays named for the next start
}

// The fourth row cannot be written: none of the receipt's rows stay, the clerk is told the receipt's number, and
// the receipt still prints from the reply.
void TestJpsController::cambioSinPoderGuardar() {
    Banco b;
    QSqlQuery q(storage::Database::connection());
    // Lets rows 0, 1 and 2 in and aborts on number 3. The three earlier rows must go as well,
    // which the empty table further down proves: the rows are saved as a whole or not at all.
    QVERIFY(q.exec("CREATE TRIGGER lleno BEFORE INSERT ON JpsVentas WHEN NEW.NUMLINEA = 3 "
                   "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    const QStringList lineas{"uno", "dos", "tres", "cuatro", "cinco"};
    b.jps.answer("cambiopremio", HttpResponse::ok(LotteryDouble::cambioPremio("770001", lineas)));
    b.c->seleccionarTab(TabJps::CambioPremio);
    b.c->elegirTipo(0);
    b.c->cambioDePremio();
    QVERIFY(b.listo());
    QCOMPARE(b.mensajes.size(), 1);
    // The number in the message is what the clerk has left to find this receipt by, since the
    // table holds nothing of it.
    QVERIFY2(b.mensajes[0].text.contains("770001"), qPrintable(b.mensajes[0].text));
    QCOMPARE(storage::TypedTable<storage::JpsVentas>().all().size(), 0);
    QCOMPARE(b.impresos.size(), 1);
    QVERIFY(!b.impresos[0].guardado);
    QCOMPARE(b.impresos[0].recibo, QString("770001"));
    // The five lines come from the reply, including those whose rows were undone.
    QCOMPARE(b.impresos[0].lineas, lineas);
    QCOMPARE(pendientes::todas().size(), 1); // the record goes only with the rows
}

// Each line is the text of its own `linea` element, in the order sent: an empty one is an empty line, markup
// inside one is part of its text, and a line nested inside another is a line of its own, not part of the outer
// one. The stored rows are numbered and printed in the same order.
void TestJpsController::cambioLeeCadaLineaDeSuElemento_data() {
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QStringList>("lineas");
    // Both ways of writing an empty element give an empty line. The text inside the inner markup
    // is joined with what surrounds it: Sorteo, 4567 and the semicolon make one line.
    QTest::newRow("vacia y con marcas")
        << QByteArray("<recibo><linea>PREMIO</linea><linea/><linea>Sorteo <b>4567</b>;</linea><linea></linea>"
                      "<linea>Gracias</linea></recibo>")
        << QStringList{"PREMIO", "", "Sorteo 4567;", "", "Gracias"};
    // The outer line keeps its text before and after the inner one, so Monto: and colones join
    // with one blank between. The inner 5000 follows as the second line, because lines are ordered
    // by where they start.
    QTest::newRow("una dentro de otra")
        << QByteArray("<recibo><linea>Monto:<linea>5000</linea> colones</linea><linea>Gracias</linea></recibo>")
        << QStringList{"Monto: colones", "5000", "Gracias"};
    // Lines are taken from the whole reply, not from one block, and the blanks around dos are
    // kept.
    QTest::newRow("en dos bloques")
        << QByteArray("<recibo><linea>uno</linea><linea> dos </linea></recibo><pie><linea>tres</linea></pie>")
        << QStringList{"uno", " dos ", "tres"};
}

void TestJpsController::cambioLeeCadaLineaDeSuElemento() {
    QFETCH(QByteArray, cuerpo);
    QFETCH(QStringList, lineas);
    Banco b;
    // The reply is put together by hand around the row's body, so the test controls its exact
    // markup.
    b.jps.answer("cambiopremio",
                 HttpResponse::ok("<?xml version=\"1.0\"?><cambiopremio><errorcode>00</errorcode><error>Pagado"
                                  "</error><numerorecibo>660004</numerorecibo>" +
                                  cuerpo + "</cambiopremio>"));
    b.c->seleccionarTab(TabJps::CambioPremio);
    b.c->elegirTipo(0);
    b.c->cambioDePremio();
    QVERIFY(b.listo());
    QVERIFY2(b.mensajes.isEmpty(), qPrintable(textos(b.mensajes)));
    QCOMPARE(b.impresos.size(), 1);
    QCOMPARE(b.impresos[0].lineas, lineas);
    // Reads the stored receipt back through the module's own function, which must give the same
    // lines as the printout, empty ones included.
    QCOMPARE(jps::lineasReciboJps(660004), lineas);
    const auto filas = storage::TypedTable<storage::JpsVentas>().list(QStringLiteral("JPS:XJPSRECIBO"), {660004});
    QCOMPARE(filas.size(), lineas.size());
    for (int i = 0; i < filas.size(); ++i)
        QCOMPARE(filas[i].NUMLINEA, qint64(i));
}

void TestJpsController::cambioRechazadoDejaLaVentanaAbierta() {
    Banco b;
    b.jps.answer("cambiopremio", HttpResponse::ok(LotteryDouble::cambioRechazado("05", "Comprobante ya pagado")));
    b.c->seleccionarTab(TabJps::CambioPremio);
    b.c->elegirTipo(1);
    b.c->cambioDePremio();
    QVERIFY(b.listo());
    QCOMPARE(b.mensajes.size(), 1);
    // The code goes to the title and the service's text to the message.
    QCOMPARE(b.mensajes[0].title, QStringLiteral("Codigo: 05"));
    QCOMPARE(b.mensajes[0].text, QStringLiteral("Comprobante ya pagado"));
    QCOMPARE(b.cerrar->size(), 0);
    // The window stays and the button is on again, so the clerk can correct the data and send
    // another claim.
    QVERIFY(b.c->vista().cambioPremioHabilitado);
    QVERIFY(b.impresos.isEmpty());
    QCOMPARE(storage::TypedTable<storage::JpsVentas>().all().size(), 0);
    QVERIFY(pendientes::todas().isEmpty()); // refused: nothing is in doubt
}

// The controller starts with no type chosen, and a claim without one stops at a message.
void TestJpsController::cambioSinTipoNoEnviaNada() {
    Banco b;
    b.c->seleccionarTab(TabJps::CambioPremio);
    b.c->cambioDePremio();
    QCOMPARE(b.mensajes.size(), 1);
    QCOMPARE(b.mensajes[0].text, QString::fromLatin1(TextoSinTipoSorteo));
    // Runs the event loop for a moment, so that a request sent by mistake would have reached the
    // double before the check.
    QTest::qWait(50);
    QVERIFY(b.jps.requests().isEmpty());
}

void TestJpsController::duranteElCambioNadaLoReemplaza() {
    Banco b;
    HttpResponse lento = HttpResponse::ok(LotteryDouble::cambioPremio("5", {"x"}));
    // The delay of 300 ms keeps the claim open while the calls below try to interfere with it.
    lento.delayMs = 300;
    b.jps.answer("cambiopremio", lento);
    b.c->seleccionarTab(TabJps::CambioPremio);
    b.c->elegirTipo(0);
    b.c->cambioDePremio();
    // Changing tabs is refused with false, and the current tab stays.
    QVERIFY(!b.c->seleccionarTab(TabJps::Pega1));
    QCOMPARE(b.c->tab(), TabJps::CambioPremio);
    b.c->cambioDePremio(); // the button is off: no second claim
    QVERIFY(!b.c->puedeCerrar());
    QVERIFY(b.listo());
    // One claim sent and one receipt printed: the second press did nothing.
    QCOMPARE(b.jps.acciones(), QStringList{"cambiopremio"});
    QCOMPARE(b.impresos.size(), 1);
}

// The last column tells whether the draws must still be read. The bad answers range from an error
// status to a page that is too large; the last two rows are good replies, one in pieces and one
// with other text around it.
void TestJpsController::fallasDelServicio_data() {
    QTest::addColumn<HttpResponse>("respuesta");
    QTest::addColumn<bool>("funciona");
    const QByteArray xml = LotteryDouble::sorteos({{"4567", "05/03/2024", "05/06/2024"}});
    QTest::newRow("refused") << HttpResponse::withStatus(503, "Service Unavailable") << false;
    QTest::newRow("silent") << HttpResponse::silent() << false;
    HttpResponse cerrado;
    cerrado.closeEarly = true;
    QTest::newRow("closed early") << cerrado << false;
    QTest::newRow("junk") << HttpResponse::ok("<html>Servicio en mantenimiento</html>") << false;
    // The element a is never closed, so the page has the right root but cannot be parsed.
    QTest::newRow("not well-formed") << HttpResponse::ok("<?xml version=\"1.0\"?><consultasorteos><a></consultasorteos>") << false;
    QTest::newRow("empty") << HttpResponse::empty() << false;
    QTest::newRow("oversize") << HttpResponse::oversize(100000) << false;
    // Cuts the reply after 30 and after 70 bytes, so three pieces have to be put together again.
    QTest::newRow("split") << HttpResponse::split({xml.left(30), xml.mid(30, 40), xml.mid(70)}, 30) << true;
    QTest::newRow("junk around") << HttpResponse::junkAround(xml) << true;
}

void TestJpsController::fallasDelServicio() {
    QFETCH(HttpResponse, respuesta);
    QFETCH(bool, funciona);
    // The silent row needs a limit below the 10 seconds that listo() waits; the usual 20 seconds
    // would fail there first.
    Banco b(true, 3000);
    b.jps.answer("consultasorteos", respuesta);
    b.c->seleccionarTab(TabJps::Tiempos);
    QVERIFY(b.listo());
    if (funciona) {
        // The prompt and the one draw.
        QCOMPARE(b.c->vista().sorteos.size(), 2);
        QVERIFY(b.mensajes.isEmpty());
        return;
    }
    QCOMPARE(b.c->vista().estatus, QStringLiteral("Error"));
    QCOMPARE(b.mensajes.size(), 1);
    QVERIFY(!b.mensajes[0].text.isEmpty());
    // The address carries the password, so an error text that quoted the address would show it to
    // the clerk.
    QVERIFY(!b.mensajes[0].text.contains(QStringLiteral("s3creta")));
    QVERIFY(b.c->vista().sorteos.isEmpty());
    QCOMPARE(b.cerrar->size(), 0);
    // The window stays usable: the next request goes out and is answered.
    b.jps.answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteos({{"9", "a", "b"}})));
    // Prompt and draw 9 again make two rows, so the failure left nothing behind that blocks the
    // next request.
    b.c->seleccionarTab(TabJps::Pega1);
    QVERIFY(b.listo());
    QCOMPARE(b.c->vista().sorteos.size(), 2);
}

// The prize may have been paid although no answer came, so the message says that the outcome is
// unknown. The window becomes usable again, nothing prints, and the pending record stays.
void TestJpsController::cambioSinRespuestaDiceQueNoSeSabe() {
    Banco b(true, 300);
    b.jps.answer("cambiopremio", HttpResponse::silent());
    b.c->seleccionarTab(TabJps::CambioPremio);
    b.c->elegirTipo(0);
    b.c->cambioDePremio();
    QVERIFY(b.listo());
    QCOMPARE(b.mensajes.size(), 1);
    QVERIFY(b.mensajes[0].text.contains(QString::fromLatin1(TextoCambioDesconocido)));
    QVERIFY(b.c->puedeCerrar());
    QVERIFY(b.c->vista().cambioPremioHabilitado);
    QVERIFY(b.impresos.isEmpty());
    QCOMPARE(pendientes::todas().size(), 1); // kept for the next start
}

void TestJpsController::sinServidorNoSeEnviaNada() {
    Banco b;
    // Cleared after the window was opened, so the check has to happen when the request is made.
    // The message is there at once, and the controller does not become busy.
    b.glo.URLServiciosPublicos.clear();
    b.c->seleccionarTab(TabJps::Pega6);
    QCOMPARE(b.mensajes.size(), 1);
    QCOMPARE(b.mensajes[0].text, QString::fromLatin1(TextoNoConfigurado));
    QVERIFY(!b.c->vista().ocupado);
    QTest::qWait(50);
    QVERIFY(b.jps.requests().isEmpty());
}

void TestJpsController::sinConfiguracionSeAvisa() {
    // Opened over an empty configuration table. The warning comes while the bench is being built,
    // before the test has called anything.
    Banco b(false);
    QCOMPARE(b.mensajes.size(), 1);
    QCOMPARE(b.mensajes[0].title, QStringLiteral("Error"));
    QCOMPARE(b.mensajes[0].text, QStringLiteral("Archivo de configuracion esta vacio!"));
    // The entity name and the four types do not depend on the configuration record; they are
    // filled in all the same.
    QCOMPARE(b.glo.JpsEntidad, QStringLiteral("JPS"));
    QCOMPARE(b.c->vista().tipos.size(), 4);
    QCOMPARE(b.c->vista().tipos[3].CODIGO, QStringLiteral("P6"));
    QCOMPARE(b.c->vista().tipos[3].NOMBRE, QStringLiteral("PEGA MILLONES"));
    QVERIFY(b.jps.requests().isEmpty());
    // It works on with an empty record.
    b.jps.answer("consultasorteos", HttpResponse::ok(LotteryDouble::sorteos({})));
    b.c->seleccionarTab(TabJps::ProGol);
    QVERIFY(b.listo());
    // The seller's number comes from the missing record, so the parameter is sent empty and the
    // request still goes out.
    QCOMPARE(b.jps.requests().last().query().queryItemValue("numerovendedor"), QString());
}

void TestJpsController::paginaConComasYParentesis() {
    Banco b;
    b.jps.answer("consultasorteos",
                 HttpResponse::ok(LotteryDouble::sorteos({{"4567", "Lunes (5), marzo", "x"}})));
    b.c->seleccionarTab(TabJps::Pega1);
    QVERIFY(b.listo());
    // Parentheses become square brackets and a comma becomes a hyphen, so Lunes (5), marzo is held
    // as Lunes [5]- marzo. Row 1 is the draw, after the prompt.
    QCOMPARE(b.c->vista().sorteos[1].FECHASORTEO, QStringLiteral("Lunes [5]- marzo"));
}

// Another service can use this window's connection: it registers a function under the name of a
// reply's root, and a reply with that root is handed to it.
void TestJpsController::otroServicioAgregaSuRama() {
    Banco b;
    QStringList vistos;
    b.c->registrarRama(QStringLiteral("ConsultarServicioOutput"),
                       [&](const xml::ReplyDocument& d) { vistos << d.text(QStringLiteral("nombre")); });
    b.jps.answer("consultarecibo",
                 HttpResponse::junkAround("<?xml version=\"1.0\"?><ConsultarServicioOutput><nombre>Ana</nombre>"
                                          "</ConsultarServicioOutput>"));
    QVERIFY(b.c->seleccionarTab(TabJps::Otra));
    QVERIFY(b.jps.requests().isEmpty()); // its tab asks for no draws
    // The caller brings the complete address, which goes out as a request of its own. The status
    // ends at Listo, as after the lottery's requests.
    QVERIFY(b.c->ConsultarURLJPS(b.jps.base().toLatin1() + "?accion=consultarecibo"));
    QTRY_COMPARE(vistos, QStringList{"Ana"});
    QCOMPARE(b.c->vista().estatus, QStringLiteral("Listo"));
}

// Runs without a display: windows and printing are replaced by callbacks, and the event loop is
// enough for the network.
QTEST_GUILESS_MAIN(TestJpsController)
#include "tst_jps_controller.moc"
