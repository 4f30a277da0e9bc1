// The sale context every sale and payment controller works through: the request identity, the clerk's
// messages, and the send of an operation that moves money (its pending record and the document counter first,
// then the request on the link), against the authorisation-server double on loopback.
#include "fakes/AuthServerDouble.h"
#include "fakes/SecondConnection.h"
#include "fakes/TestTerminal.h"
#include "platform/Scrambler.h"
#include "sales/link/ContextoVenta.h"
#include "sales/link/ServerLink.h"
#include "tst_pendientes_fixture.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
using vexa::link::ContextoVenta;
using vexa::prueba::contador;
using vexa::prueba::rehusarRegistros;

namespace {
// init() stores this key as ClaveMezcla and identity() unscrambles the serial with it, so the
// round trip back to 4711 holds only while both use the same value.
const char* const Clave = "clave-de-prueba";

// Joins title and text of each message in the order shown, so one comparison checks the wording,
// the title, the order and that nothing else was said.
QStringList textos(const QList<link::LinkMessage>& mensajes) {
    QStringList out;
    for (const link::LinkMessage& m : mensajes)
        out << m.title + QStringLiteral(": ") + m.text;
    return out;
}

// A request of the test's own, carrying the document number of the record just saved.
QByteArray solicitud(const link::Identity& id, qint64 correlativo) {
    // The values go in without XML escaping, which is enough for the plain clerk and retailer
    // codes used here. With retailer 1234567 and number 816 the element reads 1234567-816.
    return "<raiz><operacion>teleplus</operacion><vendedor>" + id.vendedor.toLatin1() +
           "</vendedor><documento>" + link::documento(id.detallista, correlativo).toLatin1() +
           "</documento></raiz>";
}
} // namespace

// Each test follows one operation through the same path: contexto() builds the context,
// leerConfiguracion() reads the retailer code and counter, vigilar() is given the link, and
// enviarOperacion() saves the record, asks the callback for the request and sends it. The tests
// then look at three places that must agree: the database, what the server double received, and
// the messages collected in mensajes_. init() gives every row a fresh store, so the counter starts
// at 815 each time.
class TestContextoVenta : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> terminal_;
    // contexto() hands out the address of this member, so it has to outlive each context made from
    // it.
    DeploymentSettings deployment_;
    ProcessState glo_;
    // Filled by the mostrar callback of contexto() and emptied by init(), so a row counts only its
    // own messages.
    QList<link::LinkMessage> mensajes_;

    std::unique_ptr<ContextoVenta> contexto(const QString& tituloError = QStringLiteral("Error")) {
        link::AjustesContexto a;
        a.ventana = QStringLiteral("wnRecargaTelePlus");
        a.mostrar = [this](const link::LinkMessage& m) { mensajes_ << m; };
        // The login and the name end in blanks so that identity() can show they are trimmed before
        // they reach a request or a record.
        a.loginVendedor = [] { return QStringLiteral("cajero1   "); };
        a.nombreVendedor = [] { return QStringLiteral("Ana Mora  "); };
        a.deployment = &deployment_;
        a.tituloError = tituloError;
        return std::make_unique<ContextoVenta>(glo_, a);
    }

    // nueva() has already filled in the class, window, clerk and time. The document number is left
    // unset here, because enviarOperacion() writes it only when it advances the counter.
    pendientes::OperacionPendiente cobro(ContextoVenta& c) {
        pendientes::OperacionPendiente op = c.nueva(pendientes::clase::TelePlusCobro);
        op.Operacion = QStringLiteral("teleplus");
        op.Cia = QStringLiteral("TVPLUS");
        op.Monto = 500000;
        return op;
    }

    // A fixed port and a loopback host lead the link straight to the double, or to a port that
    // refuses. failurePaths() expects no message at all when this route cannot connect.
    link::Route ruta(quint16 puerto) {
        link::Route r;
        r.name = QStringLiteral("prueba");
        r.fixedPort = puerto;
        r.firstHost = [](const ProcessState&) { return QStringLiteral("127.0.0.1"); };
        r.silent = true;
        return r;
    }

    // The two seconds for opening stay below the five that QTRY_COMPARE waits by default, so an
    // opening that times out still ends within the wait.
    static link::LinkOptions opciones() {
        link::LinkOptions o;
        o.openTimeoutMs = 2000;
        o.tickIntervalMs = 0;
        return o;
    }

  private slots:
    // The order matters: the store must exist before its settings file can be named, and
    // deployment_ is taken only after the key and the serial are saved. If a check fails here, Qt
    // Test skips the test function.
    void init() {
        prueba::abrirTienda(terminal_);
        DeploymentSettings d(terminal_->filePath(DeploymentSettings::FileName));
        d.setValue("ClaveMezcla", Clave);
        d.setValue("IdentidadTerminal", "4711");
        QVERIFY(d.save());
        deployment_ = terminal_->deployment();
        glo_ = ProcessState{};
        // The trailing blanks are there to be trimmed: identity() expects 200.1.2.3.
        glo_.IP_PUBLICA = QStringLiteral("200.1.2.3   ");
        mensajes_.clear();
    }
    // Runs after each row, also a failed one. The test's own context, link and second connection
    // are locals and are gone by then, so none of them outlives the terminal.
    void cleanup() { terminal_.reset(); }

    // The identity every request carries: the clerk, the record's retailer code, the terminal, without
    // blanks.
    void identity() {
        auto c = contexto();
        QCOMPARE(c->identidad().detallista, QString()); // nothing read yet
        QVERIFY(c->leerConfiguracion());
        const link::Identity id = c->identidad();
        QCOMPARE(id.vendedor, QString("cajero1"));
        QCOMPARE(id.nombre, QString("Ana Mora"));
        QCOMPARE(id.detallista, QString("1234567"));
        QCOMPARE(id.IP, QString("200.1.2.3"));
        QCOMPARE(Scrambler(Clave).apply(id.chksm), QString("4711")); // the server unscrambles the serial
        // Reading the configuration does not advance the counter; it moves to 816 only in a send
        // made with Contador::Avanzar.
        QCOMPARE(c->configuracion().CORRELATIVOACTUAL, 815);
        QVERIFY(mensajes_.isEmpty());

        const pendientes::OperacionPendiente op = c->nueva(pendientes::clase::Yuplon);
        QCOMPARE(op.Clase, QString("yuplon"));
        QCOMPARE(op.Ventana, QString("wnRecargaTelePlus"));
        QCOMPARE(op.Vendedor, QString("cajero1"));
        QCOMPARE(op.NombreVendedor, QString("Ana Mora"));
        QVERIFY(op.Hora.isValid());
    }

    // With the row deleted, leerConfiguracion() returns false, shows one message under the default
    // title and leaves the retailer code empty.
    void missingConfigurationIsTold() {
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Configuracion")));
        auto c = contexto();
        QVERIFY(!c->leerConfiguracion());
        QCOMPARE(textos(mensajes_), QStringList{"Error: Archivo de configuracion esta vacio!"});
        QCOMPARE(c->identidad().detallista, QString());
    }

    // The counter and the record are committed before the request leaves (another connection to the
    // terminal's file, which sees no open transaction, finds them when the request arrives), and the request
    // carries the new number; a request without a document number leaves the counter alone.
    void recordAndCounterBeforeTheSend_data() {
        QTest::addColumn<bool>("conContador");
        QTest::newRow("with the counter") << true;
        QTest::newRow("without") << false;
    }
    void recordAndCounterBeforeTheSend() {
        QFETCH(bool, conContador);
        AuthServerDouble server;
        const quint16 puerto = server.listen();
        // With no answer coming, the operation is still open when the test checks it at the end.
        server.setReply("teleplus", ScriptedReply::silent());
        auto c = contexto();
        QVERIFY(c->leerConfiguracion());
        link::ServerLink enlace(glo_, opciones(), [](const xml::ReplyDocument&) {});
        c->vigilar(enlace);
        fakes::SecondConnection otra(terminal_->filePath(QStringLiteral("vexa.db")));
        QVERIFY(otra.isOpen());
        QVector<QVariantList> alLlegar; // Clase, Vendedor, Documento, Correlativo of each committed record
        QVariant contadorAlLlegar;
        // Both tables are read at the moment of arrival. Reading them after the wait would also
        // pass if the record had been written later than the send.
        connect(&server, &AuthServerDouble::requestReceived, this, [&] {
            alLlegar = otra.rows(QStringLiteral(
                "SELECT Clase, Vendedor, Documento, Correlativo FROM OperacionPendiente ORDER BY Id"));
            contadorAlLlegar = otra.one(QStringLiteral("SELECT CORRELATIVOACTUAL FROM Configuracion"));
        });
        int construida = 0;
        // The callback runs after the save, so it already sees the advanced counter: 815 becomes
        // 816 and the request carries 1234567-816. Building the request beforehand would put the
        // old number in it.
        const auto envio = c->enviarOperacion(
            enlace, ruta(puerto), cobro(*c),
            conContador ? ContextoVenta::Contador::Avanzar : ContextoVenta::Contador::Ninguno, [&] {
                ++construida;
                // Built from the saved record.
                return std::optional<QByteArray>(
                    solicitud(c->identidad(), c->configuracion().CORRELATIVOACTUAL));
            });
        QCOMPARE(envio, ContextoVenta::Envio::Enviada);
        QCOMPARE(construida, 1);
        QTRY_COMPARE(server.requests().size(), 1);
        // Without the counter the callback still reads the current 815, so the request shows 815
        // while the record keeps an empty document and a number of 0.
        const qint64 numero = conContador ? 816 : 815;
        QCOMPARE(contadorAlLlegar.toLongLong(), numero);
        QCOMPARE(alLlegar.size(), 1);
        QCOMPARE(alLlegar[0].value(0).toString(), QString("teleplus_cobro"));
        QCOMPARE(alLlegar[0].value(1).toString(), QString("cajero1"));
        QCOMPARE(alLlegar[0].value(2).toString(), conContador ? QString("1234567-816") : QString());
        QCOMPARE(alLlegar[0].value(3).toLongLong(), conContador ? 816 : 0);
        QVERIFY(server.requests()[0].raw.contains("<documento>1234567-" + QByteArray::number(numero) +
                                                  "</documento>"));
        // Being sent is not the end of the operation: it stays open until a reply or a failure
        // settles it.
        QVERIFY(c->operacion().abierta());
        QVERIFY(mensajes_.isEmpty());
    }

    // A record that cannot be written: no request is built or sent, the counter stays, the clerk is told with
    // the controller's title.
    void nothingSentWithoutTheRecord_data() {
        QTest::addColumn<bool>("conContador");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("with the counter") << true << "VEXA Costa Rica";
        QTest::newRow("without") << false << "Error";
    }
    void nothingSentWithoutTheRecord() {
        QFETCH(bool, conContador);
        QFETCH(QString, titulo);
        AuthServerDouble server;
        const quint16 puerto = server.listen();
        // Refused only now, after init() has opened the store, so the configuration still reads
        // and the save of the record is the first step to fail.
        rehusarRegistros();
        auto c = contexto(titulo);
        QVERIFY(c->leerConfiguracion());
        link::ServerLink enlace(glo_, opciones(), [](const xml::ReplyDocument&) {});
        c->vigilar(enlace);
        int construida = 0;
        const auto envio = c->enviarOperacion(
            enlace, ruta(puerto), cobro(*c),
            conContador ? ContextoVenta::Contador::Avanzar : ContextoVenta::Contador::Ninguno, [&] {
                ++construida;
                return std::optional<QByteArray>("<raiz><operacion>teleplus</operacion></raiz>");
            });
        QCOMPARE(envio, ContextoVenta::Envio::NoGuardada);
        QCOMPARE(construida, 0);
        QVERIFY(!enlace.isConnecting());
        QVERIFY(!c->operacion().abierta());
        // The stored counter and the context's own copy are checked separately: a failed save must
        // move neither, or the next document would skip a number.
        QCOMPARE(contador(), 815);
        QCOMPARE(c->configuracion().CORRELATIVOACTUAL, 815);
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(mensajes_.size(), 1);
        QCOMPARE(mensajes_[0].title, titulo);
        QVERIFY2(mensajes_[0].text.contains("disco lleno"), qPrintable(mensajes_[0].text));
        QVERIFY2(mensajes_[0].text.contains("No se envio"), qPrintable(mensajes_[0].text));
        QCOMPARE(server.connectionCount(), 0);
    }

    // What is left of the record when the request does not go out, or goes out and gets no reply of its own.
    void failurePaths_data() {
        // caso picks the path, quedan is the number of pending records left, and dichos holds the
        // messages expected. The record goes when the operation surely did not reach the server,
        // and stays when it may have been carried out.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("quedan");
        QTest::addColumn<QStringList>("dichos");
        const QString incierto = QString::fromLatin1(link::TextoResultadoIncierto);
        QTest::newRow("withdrawn before the send") << "retirada" << 0 << QStringList{};
        QTest::newRow("refused by the link: too large") << "grande" << 0 << QStringList{};
        QTest::newRow("no connection") << "sinConexion" << 0 << QStringList{};
        // Only the start of the message is given, because the middle is the link's own wording;
        // the test checks the start and the end of it.
        QTest::newRow("closed after the request") << "cerrada" << 1 << QStringList{"VEXA Costa Rica: "};
        QTest::newRow("another operation's reply")
            << "otra" << 1
            << QStringList{
                   "VEXA Costa Rica: El servidor contesto con otra operacion (socket_abajo) en lugar de la "
                   "respuesta a esta.|" +
                   incierto};
        QTest::newRow("no reply in time")
            << "tiempo" << 1
            << QStringList{"Aviso: " + QString::fromLatin1(link::MensajeResultadoDesconocido)};
    }
    void failurePaths() {
        QFETCH(QString, caso);
        QFETCH(int, quedan);
        QFETCH(QStringList, dichos);
        AuthServerDouble server;
        // For a refused connection the double never listens, and the route gets a port where
        // nobody answers.
        const quint16 puerto = caso == "sinConexion" ? AuthServerDouble::refusedPort() : server.listen();
        server.setReply("teleplus",
                        caso == "cerrada" ? ScriptedReply::closedEarly() : ScriptedReply::silent());
        auto c = contexto(QString::fromLatin1(link::TituloMensajes));
        QVERIFY(c->leerConfiguracion());
        link::LinkOptions o = opciones();
        if (caso == "grande")
            o.requestBufferBytes = 10;
        // In the oversized case the buffer holds 10 bytes and the request below has 44, so the
        // link turns it down before connecting.
        link::ServerLink enlace(glo_, o, [](const xml::ReplyDocument&) {});
        c->vigilar(enlace);
        QSignalSpy fallo(&enlace, &link::ServerLink::failed);
        // Connected before the send so that no failure is missed. The spy and falloDelEnlace() are
        // called in the same emission, so once the wait sees the signal the record has been
        // settled too.
        connect(&enlace, &link::ServerLink::failed, c.get(), &ContextoVenta::falloDelEnlace);
        const auto envio =
            c->enviarOperacion(enlace, ruta(puerto), cobro(*c), ContextoVenta::Contador::Avanzar,
                               [&]() -> std::optional<QByteArray> {
                                   // Returning nothing withdraws the operation after its record
                                   // was saved: the record is removed again, but the number stays
                                   // used.
                                   if (caso == "retirada")
                                       return std::nullopt;
                                   return QByteArray("<raiz><operacion>teleplus</operacion></raiz>");
                               });
        // A refused connection still counts as Enviada, because the link learns of it later and
        // reports it through failed.
        const bool sale = caso != "retirada" && caso != "grande";
        QCOMPARE(envio, sale ? ContextoVenta::Envio::Enviada : ContextoVenta::Envio::NoEnviada);
        QCOMPARE(contador(), 816); // the number is used up either way
        if (caso == "sinConexion" || caso == "cerrada") {
            QTRY_COMPARE(fallo.size(), 1);
        } else if (caso == "otra" || caso == "tiempo") {
            // The request must have arrived before the test plays the foreign reply or the timeout
            // by hand; otherwise the row would not show a sale that may have happened.
            QTRY_COMPARE(server.requests().size(), 1);
            if (caso == "otra")
                c->otraOperacion(QStringLiteral("socket_abajo"));
            else
                c->resultadoDesconocido();
        }
        QCOMPARE(pendientes::todas().size(), quedan);
        QVERIFY(!c->operacion().abierta()); // once ended, the record is no longer the context's
        QStringList dicho = textos(mensajes_);
        if (caso == "cerrada") {
            // What happened, then that the outcome is unknown.
            QCOMPARE(dicho.size(), 1);
            QVERIFY2(dicho[0].startsWith(dichos[0]) &&
                         dicho[0].endsWith(QString::fromLatin1(link::TextoResultadoIncierto)),
                     qPrintable(dicho[0]));
        } else {
            QCOMPARE(dicho, dichos);
        }
        if (caso == "grande")
            QCOMPARE(server.connectionCount(), 0);
    }
};

// The link and the double need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestContextoVenta)
#include "tst_contexto_venta.moc"
