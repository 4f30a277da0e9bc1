// The TelePlus window's logic against the authorisation server double: the three requests byte for byte
// (hand-written goldens), the checks, the counter, the replies, the wait and its time-out by injected
// ticks, and the fail-over of its connecting routine.
#include "sales/tst_telemas_fixture.h"
#include "services/RespuestasTelePlus.h"

#include "platform/storage/Clock.h"
#include "services/teleplus/TelePlusController.h"
#include "services/teleplus/TelePlusRequests.h"

#include <QtTest>

using namespace vexa;
using namespace vexa::teleplus;
using fakes::AuthServerDouble;
using fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {

// Returns the stored request as raw bytes, so encoding and line ends count in the comparison. A
// missing file stops the whole run, since an empty array would look like a wrong request.
QByteArray golden(const QString& name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/teleplus/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    return f.readAll();
}

// Injected as today's date through entorno(), so requests built by the controller carry the same
// day as the stored ones, whatever day the tests run.
QDate quinceDeMarzo() {
    return QDate(2024, 3, 15);
}

// Takes the place of the receipt operations: it keeps each result and closes the window, as the
// controller's caller would see after a sale. Collections and activations go to separate lists, so
// a result sent to the wrong operation is noticed.
class RecibosGrabados : public RecibosTelePlus {
  public:
    void ImprimirReciboTelePlus(const receipts::ResultadoVenta& v, receipts::TopUpWindow& w) override {
        cobros << v;
        if (cerrar)
            w.close();
    }
    void ImprimirReciboActivacionTelePlus(const receipts::ResultadoVenta& v, receipts::TopUpWindow& w) override {
        activaciones << v;
        if (cerrar)
            w.close();
    }
    QVector<receipts::ResultadoVenta> cobros, activaciones;
    // False leaves the window open, as after a refusal. init() replaces the whole object, which
    // sets this back to true for the next test.
    bool cerrar = true;
};

QByteArray respuestaVenta(const QString& operacion, const QString& errorcode = QStringLiteral("00")) {
    return respuestaTelePlus(operacion, errorcode, QTime(10, 30));
}

// Puts the operation first and then the caller's elements in their order. Nothing else is added,
// so a test can leave out the amount or the error code to get an incomplete reply.
QByteArray respuestaMonto(const QList<QPair<QString, QString>>& extra) {
    QList<QPair<QString, QString>> e = {{"operacion", "tvp_activacion_monto"}};
    e += extra;
    return AuthServerDouble::replyXml(e);
}

} // namespace

// Each test gets a new Terminal with its server double, settings and message list. A test queues a
// reply, opens a controller on entorno(), fills it through its setters and starts the operation;
// then it compares the view, the messages, the bytes received, the recorded results and the
// pending records. Replies arrive through the event loop, so what follows them is awaited with
// QTRY macros.
class TestTelePlusController : public QObject {
    Q_OBJECT

    std::unique_ptr<tt::Terminal> t_;
    // Controllers hold the address of this member, so it has to outlive them. The controllers are
    // locals of the tests, and init() assigns to it in place.
    RecibosGrabados recibos_;
    QList<Confirmacion> confirmaciones_;
    bool confirmar_ = true;

    // The callbacks capture this and read their members when called, so confirmar_ or
    // recibos_.cerrar can be set before or after the controller is built, as long as it is before
    // the operation starts.
    EntornoTelePlus entorno() {
        EntornoTelePlus e;
        e.mostrar = [this](const link::LinkMessage& m) { t_->mensajes << m; };
        e.confirmar = [this](const Confirmacion& c) {
            confirmaciones_ << c;
            return confirmar_;
        };
        e.recibos = &recibos_;
        e.loginVendedor = [] { return QStringLiteral("maria"); };
        e.nombreVendedor = [] { return QStringLiteral("Maria Rojas"); };
        e.hoy = quinceDeMarzo;
        e.openTimeoutMs = 2000;
        e.intervaloTickMs = 0; // ticks by hand
        return e;
    }

    // Mode "0" is a collection and "1" an activation. In mode "1" abrir() already sends the price
    // request, so its reply must be queued before this call. A test that must catch a signal
    // raised during opening builds the controller itself.
    std::unique_ptr<TelePlusController> controlador(const QString& modo) {
        auto c = std::make_unique<TelePlusController>(modo, t_->glo, t_->deployment, entorno());
        c->abrir();
        return c;
    }

    static void ticks(TelePlusController& c, int n) {
        for (int i = 0; i < n; ++i)
            c.tick();
    }

    // An activation window whose price request got "00" and 15000.00.
    std::unique_ptr<TelePlusController> conPrecio() {
        t_->server.queueReply("tvp_activacion_monto",
                              ScriptedReply::whole(respuestaMonto({{"valor", "15000.00"}, {"errorcode", "00"}})));
        auto c = controlador("1");
        // QTRY_VERIFY returns from the enclosing function without a value when it fails, which
        // this function cannot do, hence the void lambda. After a failure the controller is still
        // returned and the test goes on, already marked as failed.
        [&] { QTRY_VERIFY(c->vista().activarHabilitado); }();
        return c;
    }

    // Moves on from the price tab and fills in everything activar() checks, so a test using it can
    // be stopped just by the price or the confirmation. The name has accents, & and angle
    // brackets, which XML text cannot carry unescaped.
    void llenarActivacion(TelePlusController& c) {
        c.siguiente();
        c.setActNombre(QString::fromUtf8("José Peña & Hijos <SA>"));
        c.setActTel1("88887777");
        c.setActTel2("22223333");
        c.setActVerificacion(true);
    }

  private slots:
    // QTest calls this before every test and every data row, so counter, messages, pending list
    // and answers start from the same state each time.
    void init() {
        t_ = std::make_unique<tt::Terminal>();
        recibos_ = RecibosGrabados();
        confirmaciones_.clear();
        confirmar_ = true;
    }
    void cleanup() { t_.reset(); }

    // Calls the builders directly, with no controller or server. The identity and customer name
    // have trailing blanks here and none in the collection test, yet both match the same stored
    // request, so the blanks must be dropped.
    void requestGoldens() {
        link::Identity id{"maria  ", "Maria Rojas ", "1234567", "CHK", ""};
        Cobro c{valorCampo("5000"), "", "Luis Mora  ", quinceDeMarzo(), 816};
        QCOMPARE(vexa::teleplus::teleplus(id, c), golden("teleplus_816.xml"));
        // An activation takes its amount in cents, 1500000 for 15000.00, while the collection
        // above takes the amount field as typed.
        Activacion a{1500000, "", QString::fromUtf8("José Peña & Hijos <SA>"), "88887777", "22223333",
                     quinceDeMarzo(), 816};
        QCOMPARE(tvpActivacion(id, a), golden("tvp_activacion_816.xml"));
        // The stored price request has a placeholder for the checksum, filled here with this
        // identity's value and in the opening test with the terminal's.
        QCOMPARE(tvpActivacionMonto(id), golden("tvp_activacion_monto.xml").replace("{chksm}", "CHK"));
    }

    // Follows one collection from the typed fields to the receipt. The checks before the first
    // QTRY see the state cobrar() leaves at once: confirmed, button off, counter advanced, box
    // shown. Those after it need the event loop to deliver the reply.
    void collectionGoesOutAndItsReplyIsHandedOn() {
        auto c = controlador("0");
        QCOMPARE(c->vista().titulo, QString("Recaudacion Tele=Plus"));
        QVERIFY(c->vista().tab1 && !c->vista().tab2 && !c->vista().tab3);
        t_->server.queueReply("teleplus", ScriptedReply::whole(respuestaVenta("teleplus")));
        c->setNombre("Luis Mora");
        c->setValor("5000");
        bool cerrada = false;
        connect(c.get(), &TelePlusController::cerrar, this, [&] { cerrada = true; });
        c->cobrar();
        QCOMPARE(confirmaciones_.size(), 1);
        QCOMPARE(confirmaciones_[0].nombre, QString("Luis Mora"));
        // Typed 5000 becomes 500000: amounts are kept in cents from the confirmation on.
        QCOMPARE(confirmaciones_[0].monto, qint64(500000));
        QVERIFY(!c->vista().cobrarHabilitado);
        QCOMPARE(t_->correlativo(), qint64(816));
        // The request box, without title, before the send.
        QCOMPARE(t_->mensajes.size(), 1);
        QCOMPARE(t_->mensajes[0].title, QString());
        // The text shown is turned back into bytes and compared with the same stored request as
        // the bytes the server received, so the box and the wire cannot differ unnoticed.
        QCOMPARE(link::wire(t_->mensajes[0].text), golden("teleplus_816.xml"));
        QTRY_COMPARE(recibos_.cobros.size(), 1);
        QCOMPARE(t_->recibidas("teleplus"), QList<QByteArray>{golden("teleplus_816.xml")});
        const receipts::ResultadoVenta& v = recibos_.cobros[0];
        QCOMPARE(v.CiaPedida, QString("TVPLUS"));
        QCOMPARE(v.correlativo, QString("123456"));
        QCOMPARE(v.identity, QString("ABC"));
        QCOMPARE(v.idtrans, qint64(4711));
        QCOMPARE(v.valor, qint64(500000));
        QCOMPARE(v.dias_exp, qint64(30));
        QCOMPARE(v.fecha, storage::clock::dayNumber(QDate(2024, 3, 15)));
        QCOMPARE(v.NombreCliente, QString("Luis Mora"));
        QCOMPARE(v.errorcode, QString("00"));
        // The collection's pending record, written with the counter, goes to the recording with the reply.
        const auto pendientes = vexa::pendientes::todas();
        QCOMPARE(pendientes.size(), 1);
        QCOMPARE(pendientes[0].Clase, QString("teleplus_cobro"));
        QCOMPARE(pendientes[0].Documento, QString("1234567-816"));
        QCOMPARE(pendientes[0].Monto, 500000);
        // The result carries the record's id, so whoever records the sale can settle that very
        // record. It still exists at this point, because the receipt double records nothing.
        QCOMPARE(v.pendiente, pendientes[0].Id);
        // The log line gives the amount in whole units, 5000, although the result holds 500000
        // cents.
        QVERIFY(t_->glo.MENSAJESERVIDOR.startsWith("Tiempo Aire ABC Monto: 5000 Expira: 30 dias\r\n"));
        QVERIFY(c->puedeCerrar());
        QTRY_VERIFY(cerrada);
    }

    void collectionChecks_data() {
        // Each row gives one message with its title, both compared to the letter. The row with
        // both fields empty fixes the order: the name is checked before the amount. "000" and
        // "abc" count as no amount.
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("blank name") << "   " << "5000" << "Tiene que digitar el nombre del cliente!"
                                    << "Validacion";
        QTest::newRow("blank name first") << "" << "" << "Tiene que digitar el nombre del cliente!"
                                          << "Validacion";
        QTest::newRow("no amount") << "Luis" << "" << "Tiene que digitar el monto de lo recaudado!"
                                   << "VAlidacion";
        QTest::newRow("zero") << "Luis" << "000" << "Tiene que digitar el monto de lo recaudado!"
                              << "VAlidacion";
        QTest::newRow("letters are not digits") << "Luis" << "abc" << "Tiene que digitar el monto de lo recaudado!"
                                                << "VAlidacion";
    }
    void collectionChecks() {
        QFETCH(QString, nombre);
        QFETCH(QString, valor);
        QFETCH(QString, texto);
        QFETCH(QString, titulo);
        auto c = controlador("0");
        c->setNombre(nombre);
        c->setValor(valor);
        c->cobrar();
        QCOMPARE(t_->mensajes.size(), 1);
        QCOMPARE(t_->mensajes[0].text, texto);
        QCOMPARE(t_->mensajes[0].title, titulo);
        QVERIFY(confirmaciones_.isEmpty());
        QVERIFY(c->vista().cobrarHabilitado);
        // The checks come before the confirmation and the counter, so a refused entry uses up no
        // number.
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial);
        // Lets the event loop run for a moment; without it, a request sent by mistake could not
        // have reached the server yet and the list would be empty for the wrong reason.
        QTest::qWait(20);
        QVERIFY(t_->server.requests().isEmpty());
    }

    // Cancelling falls after the field checks and before the counter is written, so the number
    // stays unused and the clerk can press the button again.
    void cancelledConfirmationSendsNothing() {
        confirmar_ = false;
        auto c = controlador("0");
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        QCOMPARE(t_->textos(), QStringList{"Operacion cancelada"});
        QCOMPARE(t_->mensajes[0].title, QString("Mensaje"));
        QVERIFY(c->vista().cobrarHabilitado);
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial);
    }

    // A refusal goes to the receipt operation (which shows it); the window stays for another try.
    void refusalEnablesTheButtonAgain() {
        recibos_.cerrar = false;
        auto c = controlador("0");
        t_->server.queueReply("teleplus", ScriptedReply::whole(respuestaVenta("teleplus", "05")));
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        QTRY_COMPARE(recibos_.cobros.size(), 1);
        QCOMPARE(recibos_.cobros[0].errorcode, QString("05"));
        // A refusal is a definite answer, so the pending record is removed and the result refers
        // to none. Compare the approved collection, where the id goes along with the result.
        QCOMPARE(recibos_.cobros[0].pendiente, 0);
        QVERIFY(vexa::pendientes::todas().isEmpty()); // refused: nothing is in doubt
        QVERIFY(c->vista().cobrarHabilitado);
        QVERIFY(c->puedeCerrar());
        // The log line of a refusal is kept.
        QVERIFY(t_->glo.MENSAJESERVIDOR.startsWith("Tiempo Aire ABC Monto: 5000 Expira: 30 dias\r\n"));
    }

    // A confirmed payment whose amount no number can hold is a malformed reply: nothing recorded, the record
    // kept, the clerk told the outcome is unknown; never a wrapped or zero amount.
    void amountPastItsRangeKeepsTheRecord() {
        auto c = controlador("0");
        // Seventeen nines fit in 64 bits as whole units, but in cents the value is about 9.99e18,
        // past the qint64 limit of about 9.22e18. The conversion to cents is what has to notice
        // it.
        t_->server.queueReply("teleplus", ScriptedReply::whole(respuestaVenta("teleplus").replace(
                                              "<valor>5000.00</valor>", "<valor>99999999999999999</valor>")));
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        t_->mensajes.clear(); // what was said before the reply
        QTRY_VERIFY(!t_->mensajes.isEmpty());
        QVERIFY(recibos_.cobros.isEmpty());
        QCOMPARE(vexa::pendientes::todas().size(), 1);
        QVERIFY(!c->vista().cobrarHabilitado);
        QCOMPARE(t_->textos().last(),
                 QString("La respuesta del servidor no es valida: el numero de \"valor\" esta fuera de rango.|") +
                     link::TextoResultadoIncierto);
    }

    // A confirmed payment's amount, day and time against the row that keeps them (VENT:ValorTarjeta
    // DECIMAL(7,2), a DATE through 31 December 9999, a TIME through 23:59:59.99): at the limit it is recorded
    // exactly; one past it, or a number near or past 64 bits, makes the reply malformed: nothing recorded, the
    // record kept, the clerk told which element and that the outcome is unknown.
    void confirmedValuesAgainstTheirRow_data() {
        QTest::addColumn<QString>("elemento");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("fila"); // what the row takes when recorded
        QTest::addColumn<QString>("campo"); // empty: recorded
        // 99999.99 is 9999999 cents, the seven digits of DECIMAL(7,2); 100000.00 needs an eighth.
        QTest::newRow("valor largest") << "valor" << "99999.99" << qint64(9999999) << "";
        QTest::newRow("valor lowest") << "valor" << "-99999.99" << qint64(-9999999) << "";
        QTest::newRow("valor one past") << "valor" << "100000.00" << qint64(0) << "valor";
        // In cents this is 9223372036854775807, the largest qint64. It converts without overflow,
        // so the limit of the row has to stop it, not the 64-bit check.
        QTest::newRow("valor near 64 bits in cents") << "valor" << "92233720368547758.07" << qint64(0) << "valor";
        QTest::newRow("fecha last day") << "fecha" << "2994626" << qint64(2994626) << "";
        QTest::newRow("fecha one past") << "fecha" << "2994627" << qint64(0) << "fecha";
        QTest::newRow("fecha near 2^63") << "fecha" << "9223372036854775807" << qint64(0) << "fecha";
        QTest::newRow("fecha negative") << "fecha" << "-1" << qint64(0) << "fecha";
        // A day has 24 x 60 x 60 x 100 = 8640000 hundredths. As that value is still accepted as
        // 23:59:59.99, the count starts at 1 for midnight.
        QTest::newRow("hora last hundredth") << "hora" << "8640000" << qint64(8640000) << "";
        QTest::newRow("hora one past") << "hora" << "8640001" << qint64(0) << "hora";
        QTest::newRow("hora near 2^63") << "hora" << "9223372036854775807" << qint64(0) << "hora";
    }
    void confirmedValuesAgainstTheirRow() {
        QFETCH(QString, elemento);
        QFETCH(QString, texto);
        QFETCH(qint64, fila);
        QFETCH(QString, campo);
        QByteArray respuesta = respuestaVenta("teleplus");
        const QRegularExpression e(QStringLiteral("<%1>[^<]*</%1>").arg(elemento));
        // If the element were not in the reply, the replacement below would change nothing and the
        // row would test an ordinary reply.
        QVERIFY(QString::fromLatin1(respuesta).contains(e));
        // Latin-1 maps each byte to one character and back, so everything outside the replaced
        // element keeps its bytes.
        respuesta = QString::fromLatin1(respuesta)
                        .replace(e, QStringLiteral("<%1>%2</%1>").arg(elemento, texto))
                        .toLatin1();
        auto c = controlador("0");
        t_->server.queueReply("teleplus", ScriptedReply::whole(respuesta));
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        t_->mensajes.clear(); // what was said before the reply
        if (campo.isEmpty()) {
            QTRY_COMPARE(recibos_.cobros.size(), 1);
            const receipts::ResultadoVenta& v = recibos_.cobros[0];
            // The column fila is compared with the one field this row changed; the other two keep
            // the values of the ordinary reply.
            QCOMPARE(elemento == "valor" ? v.valor : elemento == "fecha" ? v.fecha : v.hora, fila);
            QVERIFY(v.pendiente != 0); // the record goes with the row
            QVERIFY(t_->mensajes.isEmpty());
        } else {
            QTRY_VERIFY(!t_->mensajes.isEmpty());
            QVERIFY(recibos_.cobros.isEmpty());
            QCOMPARE(vexa::pendientes::todas().size(), 1);
            QVERIFY(!c->vista().cobrarHabilitado);
            QCOMPARE(t_->textos(), QStringList{QStringLiteral("La respuesta del servidor no es valida: el numero de "
                                                              "\"%1\" esta fuera de rango.|")
                                                   .arg(campo) +
                                               link::TextoResultadoIncierto});
            QCOMPARE(t_->mensajes[0].title, QString("Aviso"));
        }
    }

    // One tick before the limit nothing has changed and the window may not close, since a payment
    // is still open. The next tick ends the wait, reports an unknown outcome and lets the window
    // close.
    void silenceTimesOutAfter130Ticks() {
        auto c = controlador("0");
        t_->server.setDefaultReply(ScriptedReply::silent());
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        // Waits until the request has reached the server, so the ticks are counted against a
        // payment that really went out.
        QTRY_COMPARE(t_->server.requests().size(), 1);
        t_->mensajes.clear();
        ticks(*c, TicksEspera - 1);
        QVERIFY(!c->puedeCerrar());
        QVERIFY(t_->mensajes.isEmpty());
        c->tick();
        QVERIFY(c->puedeCerrar());
        QCOMPARE(t_->textos(), QStringList{link::MensajeResultadoDesconocido});
        QVERIFY(!c->vista().cobrarHabilitado); // the outcome is unknown: no second try from here
        QVERIFY(recibos_.cobros.isEmpty());
        QCOMPARE(vexa::pendientes::todas().size(), 1); // kept for the next start
    }

    // A connection closed before a whole reply ends the wait without any tick. The payment may
    // have been made all the same, so message and pending record are those of a time-out.
    void earlyCloseIsTheTimeOutMessage() {
        auto c = controlador("0");
        t_->server.queueReply("teleplus", ScriptedReply::closedEarly());
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        QTRY_VERIFY(c->puedeCerrar());
        QCOMPARE(t_->textos().last(), QString(link::MensajeResultadoDesconocido));
        QVERIFY(recibos_.cobros.isEmpty());
        QCOMPARE(vexa::pendientes::todas().size(), 1);
    }

    // A reply that names another operation says nothing certain about this payment, so it is
    // treated as an unknown outcome and not as a refusal.
    void anotherOperationsReplyEndsTheWait() {
        auto c = controlador("0");
        t_->server.queueReply("teleplus", ScriptedReply::socketAbajo());
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        QTRY_VERIFY(c->puedeCerrar());
        QCOMPARE(t_->textos().last(), QString(link::MensajeResultadoDesconocido));
        QVERIFY(recibos_.cobros.isEmpty());
        // A late reply with nothing pending is ignored.
        xml::ReplyDocument tarde;
        QVERIFY(tarde.load(respuestaVenta("teleplus")));
        // The reply is handed over directly, after the wait has ended. Even though it approves the
        // payment, it must not produce a receipt or remove the record, because the clerk has
        // already been told the outcome is unknown.
        c->ProcesarRespuestaTelePlus(tarde);
        QVERIFY(recibos_.cobros.isEmpty());
        QCOMPARE(vexa::pendientes::todas().size(), 1); // the service down may have answered after the payment
    }

    // The first attempt goes to ServidorPines; the retry to ServidorPredeterminado on a PINES port, with
    // ServidorActual moved between ServidorSistema and ServidorWeb.
    void failOverRetriesOnTheDefaultHostAndThePinesPool() {
        t_->glo.ServidorPines = "127.0.0.3"; // nothing listens there
        t_->glo.ServidorSistema = "sistema.example";
        t_->glo.ServidorWeb = "web.example";
        t_->glo.ServidorActual = "sistema.example";
        auto c = controlador("0");
        t_->server.queueReply("teleplus", ScriptedReply::whole(respuestaVenta("teleplus")));
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        QTRY_COMPARE(recibos_.cobros.size(), 1);
        QCOMPARE(t_->glo.ServidorActual, QString("web.example"));
        // The refused first attempt delivered nothing, so the retry must be the one request the
        // server sees; two would mean paying twice.
        QCOMPARE(t_->server.requests().size(), 1);
        QCOMPARE(t_->server.requests()[0].port, t_->pines);
    }

    void bothHostsRefused() {
        t_->glo.ServidorPines = "127.0.0.3";
        t_->glo.ServidorPredeterminado = "127.0.0.3";
        // A value that is neither ServidorSistema nor ServidorWeb shows where the switch ends up
        // in that case: on ServidorSistema.
        t_->glo.ServidorActual = "otro";
        auto c = controlador("0");
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        // last() needs a non-empty list. The request box shown inside cobrar() provides the first
        // entry, before either connection has failed.
        QTRY_COMPARE(t_->mensajes.last().text, QString(link::MensajeSinConexion));
        QCOMPARE(t_->mensajes.last().title, QString("VEXA Costa Rica"));
        QCOMPARE(t_->glo.ServidorActual, t_->glo.ServidorSistema);
        QVERIFY(c->puedeCerrar());
        QVERIFY(!c->vista().cobrarHabilitado); // left disabled: only closing is left
        QVERIFY(t_->server.requests().isEmpty());
        QCOMPARE(t_->correlativo(), qint64(816)); // the counter was advanced before
        QVERIFY(vexa::pendientes::todas().isEmpty()); // nothing went out: nothing is in doubt
    }

    void failedCounterWriteSendsNothing() {
        auto c = controlador("0");
        // The configuration is removed after opening, so abrir() succeeds and the failure falls on
        // the counter write inside cobrar(). Without a stored number nothing may be sent, and the
        // button stays on for another try.
        t_->sinConfiguracion();
        c->setNombre("Luis Mora");
        c->setValor("5000");
        c->cobrar();
        QCOMPARE(t_->mensajes.size(), 1);
        QVERIFY(t_->mensajes[0].text.startsWith("Archivo de configuracion esta vacio!"));
        QCOMPARE(t_->mensajes[0].title, QString("Error"));
        QVERIFY(c->vista().cobrarHabilitado);
        QTest::qWait(20);
        QVERIFY(t_->server.requests().isEmpty());
    }

    void missingConfigurationAtOpening() {
        // Here the configuration is gone before the controller exists, so abrir() itself reports
        // it.
        t_->sinConfiguracion();
        auto c = controlador("0");
        QCOMPARE(t_->textos(), QStringList{"Archivo de configuracion esta vacio!"});
        QCOMPARE(t_->mensajes[0].title, QString("Error"));
    }

    // ---- activation ----

    void activationAsksThePriceAtOpening() {
        // When conPrecio() returns, the price has arrived, so the tab, the amount and the request
        // can be checked without waiting. 15000.00 in the reply becomes 1500000 cents.
        auto c = conPrecio();
        QCOMPARE(c->vista().titulo, QString("Activacion Tele-Plus"));
        QVERIFY(!c->vista().tab1 && !c->vista().tab2 && c->vista().tab3);
        QCOMPARE(t_->recibidas("tvp_activacion_monto"),
                 QList<QByteArray>{golden("tvp_activacion_monto.xml").replace("{chksm}", t_->chksm())});
        QCOMPARE(c->vista().valorACobrar, qint64(1500000));
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial); // the price request has no number
        c->siguiente();
        QVERIFY(c->vista().tab2);
    }

    void priceRepliesThatEnableNothing_data() {
        // Zero, missing, unreadable and negative prices all give the same message and leave the
        // window open. A refusal shows its code and trimmed description and closes the window,
        // even though that reply names a price of 15000.
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("cierra");
        QTest::newRow("zero") << respuestaMonto({{"valor", "0"}, {"errorcode", "00"}}) << MensajeSinMonto << false;
        QTest::newRow("missing") << respuestaMonto({{"errorcode", "00"}}) << MensajeSinMonto << false;
        QTest::newRow("not a number") << respuestaMonto({{"valor", "quince"}, {"errorcode", "00"}})
                                      << MensajeSinMonto << false;
        QTest::newRow("negative") << respuestaMonto({{"valor", "-5"}, {"errorcode", "00"}}) << MensajeSinMonto
                                  << false;
        QTest::newRow("refused") << respuestaMonto({{"valor", "15000"}, {"errorcode", "05"}, {"errordes", "Sin cupo  "}})
                                 << "05 - Sin cupo" << true;
    }
    void priceRepliesThatEnableNothing() {
        QFETCH(QByteArray, respuesta);
        QFETCH(QString, texto);
        QFETCH(bool, cierra);
        t_->server.queueReply("tvp_activacion_monto", ScriptedReply::whole(respuesta));
        // Built by hand and not through controlador(), so that cerrar is connected before abrir()
        // sends the price request.
        auto c = std::make_unique<TelePlusController>("1", t_->glo, t_->deployment, entorno());
        bool cerrada = false;
        connect(c.get(), &TelePlusController::cerrar, this, [&] { cerrada = true; });
        c->abrir();
        QTRY_COMPARE(t_->mensajes.size(), 1);
        QCOMPARE(t_->mensajes[0].text, texto);
        QCOMPARE(t_->mensajes[0].title, QString("Validacion"));
        QVERIFY(!c->vista().activarHabilitado);
        QCOMPARE(cerrada, cierra);
        // All fields are made valid, so the missing price is the one thing left that can stop
        // activar() before the confirmation.
        llenarActivacion(*c);
        c->activar();
        QVERIFY(confirmaciones_.isEmpty()); // nothing is sold at 0
    }

    // A silent server must not hold the clerk: the window can close while the price is awaited,
    // unlike during a payment. After the full wait it gives the message for a missing price, not
    // the one for an unknown outcome.
    void silentPriceRequest() {
        t_->server.setDefaultReply(ScriptedReply::silent());
        auto c = controlador("1");
        QTRY_COMPARE(t_->server.requests().size(), 1);
        QVERIFY(c->puedeCerrar()); // no money waits on a price
        ticks(*c, TicksEspera);
        QCOMPARE(t_->textos(), QStringList{MensajeSinMonto});
        QVERIFY(!c->vista().activarHabilitado);
    }

    void activationChecksInOrder_data() {
        // The first row leaves everything blank and unticked, so its text proves the verification
        // box is checked first. The second has a blank name and a good telephone; the third
        // reaches the telephone with a valid name.
        QTest::addColumn<bool>("verificado");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("tel1");
        QTest::addColumn<QString>("texto");
        QTest::newRow("unticked") << false << "" << "" << QString::fromUtf8(
            "Tiene que verificar si el cliente hizo la verificacion de la señal y que la instalacion va ser en el "
            "GAM o Guapiles Centro.");
        QTest::newRow("blank name") << true << "  " << "8888"
                                    << "tiene que digitar nombre del cliente que desea la activacion.";
        QTest::newRow("blank telephone") << true << "Ana" << " "
                                         << "Tiene que digitar numero de telefono del contacto.";
    }
    void activationChecksInOrder() {
        QFETCH(bool, verificado);
        QFETCH(QString, nombre);
        QFETCH(QString, tel1);
        QFETCH(QString, texto);
        // A price is needed first, because without one activar() stops before the confirmation
        // whatever the fields hold.
        auto c = conPrecio();
        c->siguiente();
        c->setActVerificacion(verificado);
        c->setActNombre(nombre);
        c->setActTel1(tel1);
        c->activar();
        QCOMPARE(t_->textos(), QStringList{texto});
        QCOMPARE(t_->mensajes[0].title, QString("Validacion"));
        QVERIFY(confirmaciones_.isEmpty());
        QCOMPARE(t_->server.requests().size(), 1); // the price request only
    }

    // The same path as a collection, with its own operation, receipt list and company code, and
    // without the request box. While the reply is pending the window may not close.
    void activationGoesOut() {
        auto c = conPrecio();
        llenarActivacion(*c);
        t_->server.queueReply("tvp_activacion", ScriptedReply::whole(respuestaVenta("tvp_activacion")));
        c->activar();
        QCOMPARE(confirmaciones_.size(), 1);
        QVERIFY(confirmaciones_[0].activacion);
        QCOMPARE(confirmaciones_[0].monto, qint64(1500000));
        QVERIFY(!c->vista().activarHabilitado);
        QVERIFY(!c->puedeCerrar());
        QTRY_COMPARE(recibos_.activaciones.size(), 1);
        QCOMPARE(t_->recibidas("tvp_activacion"), QList<QByteArray>{golden("tvp_activacion_816.xml")});
        QVERIFY(t_->mensajes.isEmpty()); // no request box for an activation
        const receipts::ResultadoVenta& v = recibos_.activaciones[0];
        QCOMPARE(v.CiaPedida, QString("TVPACT"));
        QCOMPARE(v.num_serie, QString("TVP-998877"));
        QCOMPARE(v.NombreActivacion, QString::fromUtf8("José Peña & Hijos <SA>"));
        // The customer goes into NombreActivacion here and NombreCliente stays empty; a collection
        // fills NombreCliente instead.
        QCOMPARE(v.NombreCliente, QString());
        // The log line has the serial number where a collection shows the identity "ABC", and
        // again whole units.
        QVERIFY(t_->glo.MENSAJESERVIDOR.startsWith("Tiempo Aire TVP-998877 Monto: 15000 Expira: 30 dias\r\n"));
        // The activation price also ends up in the amount field, in the same form as if the clerk
        // had typed 15000.
        QCOMPARE(c->vista().valor, valorCampo("15000"));
    }
};

// A QCoreApplication is enough here: the controller's windows are replaced by callbacks, but its
// connections and the QTRY waits need an event loop.
QTEST_GUILESS_MAIN(TestTelePlusController)
#include "tst_teleplus_controller.moc"
