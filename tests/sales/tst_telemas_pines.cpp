// The top-up and mobile PIN window's logic in mode "0", against the authorisation server double: the stock
// asked once per process, the balance, PIN sales recorded with the clear PIN, their refusals, and the
// unknown outcome of a sale without a reply (ticks given by hand).
#include "tst_telemas_controller_support.h"

#include <QSignalSpy>

using namespace vexa;
using namespace vexa::telemas;
using namespace vexa::telemas::testing;

// The tests share one pattern: a Terminal, a scripted reply, a controller over the terminal's
// process state, then abrir() and an action. Network steps finish inside the QTRY_ macros, which
// run the event loop, while the time limit of a sale advances through tick(). Tests about sales
// set ExistenciaEnCache to 1 before abrir(), so that no stock query mixes with the requests they
// count.
class TestTeleMasPines : public QObject {
    Q_OBJECT

  private slots:
    void stockIsAskedOncePerProcess() {
        Terminal t;
        // The elements come in the order of the buttons, and a value other than 0 hides its
        // button: mov5000 is "1" and mov500 is "3", so indexes 1 and 6 of the expected array are
        // true.
        t.server.setReply("existencia", ScriptedReply::whole(replyOf("existencia", {{"mov2500", "0"},
                                                                                    {"mov5000", "1"},
                                                                                    {"mov10000", "0"},
                                                                                    {"mov2000", "0"},
                                                                                    {"mov1500", "0"},
                                                                                    {"mov1000", "0"},
                                                                                    {"mov500", "3"}})));
        std::array<bool, NumeroBotones> esperado = {false, true, false, false, false, false, true};
        {
            // The inner scope destroys this controller before the second one is built. What the
            // second one knows about the stock can then come only from t.glo, which outlives both.
            TeleMasController c("0", t.glo, t.deployment, t.entorno());
            c.abrir();
            // The flag turns to 1 when the stock reply has been processed, so the request and the
            // buttons can be checked from here on without further waiting.
            QTRY_COMPARE(t.glo.ExistenciaEnCache, qint64(1));
            QCOMPARE(t.server.requests().size(), 1);
            QCOMPARE(t.server.requests()[0].raw, golden("existencia_mov.xml", {{"chksm", t.chksm()}}));
            QCOMPARE(t.server.requests()[0].port, t.pines);
            QCOMPARE(c.vista().botonOculto, esperado);
        }
        TeleMasController again("0", t.glo, t.deployment, t.entorno());
        again.abrir();
        // Checked with no wait after abrir(): the hidden buttons come from the process state, not
        // from a reply.
        QCOMPARE(again.vista().botonOculto, esperado);
        // Runs the event loop briefly so that an unwanted second request would have time to reach
        // the double before the count is checked.
        QTest::qWait(20);
        QCOMPARE(t.server.requests().size(), 1);

        // "Regresar a venta de PINES" asks again whatever the cache holds.
        again.regresarAPines();
        QTRY_COMPARE(t.server.requests().size(), 2);
        QVERIFY(again.vista().tabVisible[int(Tab::TAB1)]);
        QVERIFY(!again.vista().tabVisible[int(Tab::TAB2)]);
    }

    // A "saldo" reply fills the window's balance values and shows nothing; it is no stock reply.
    void saldoReplyFillsTheBalanceQuietly() {
        Terminal t;
        // The stock question is answered with a different operation, so the controller has to go
        // by the reply's own "operacion" and not by what it asked. The date is a count of days
        // from 28 December 1800; the time is in hundredths of a second plus one, so 14:05 is
        // 5040000 + 30000 + 1 = 5070001.
        t.server.setReply("existencia",
                          ScriptedReply::whole(replyOf(
                              "saldo", {{"saldo", "15250.50"},
                                        {"fecha", QString::number(QDate(1800, 12, 28).daysTo(QDate(2024, 3, 5)))},
                                        {"hora", QString::number(14 * 360000 + 5 * 6000 + 1)}})));
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        c.abrir();
        // The balance is held in hundredths: "15250.50" becomes 1525050.
        QTRY_COMPARE(c.vista().saldo, qint64(1525050));
        QCOMPARE(c.vista().saldoFecha, QDate(1800, 12, 28).daysTo(QDate(2024, 3, 5)));
        QCOMPARE(c.vista().saldoHora, qint64(14 * 360000 + 5 * 6000 + 1));
        QVERIFY(t.mensajes.isEmpty());
        // The flag stays at 0 because no stock was received, and the buttons below stay visible
        // and enabled.
        QCOMPARE(t.glo.ExistenciaEnCache, qint64(0));
        for (int i = 0; i < NumeroBotones; ++i) {
            QVERIFY(!c.vista().botonOculto[i]);
            QVERIFY(c.vista().botonHabilitado[i]);
        }
    }

    // The server's PIN service is down while a PIN sale waits: the message, the window closes, no sale, and
    // no later "outcome unknown" message.
    void socketAbajoDuringAPinSale() {
        Terminal t;
        // Marks the stock as already known, which leaves the sale as the request the scripted
        // failure answers.
        t.glo.ExistenciaEnCache = 1;
        t.server.setReply("vender", ScriptedReply::socketAbajo());
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        c.venderPin(1);
        QTRY_COMPARE(cerrar.count(), 1);
        QCOMPARE(t.textos(), QStringList{"Servicio de venta de PINES esta caido"});
        QCOMPARE(t.mensajes[0].title, QString());
        QCOMPARE(t.recibidas("vender").size(), 1);
        QVERIFY(t.recibos.llamadas.isEmpty());
        QVERIFY(!c.ventaPinPendiente());
        QVERIFY(c.puedeCerrar());
        // Goes past the limit at which a waiting sale would be given up. The counts below must not
        // move, which shows that the failure ended the wait as well as closing the window.
        ticks(c, TicksVentaPin + 5);
        QCOMPARE(t.mensajes.size(), 1);
        QCOMPARE(cerrar.count(), 1);
    }

    void pinSaleIsRecordedWithTheClearPin() {
        Terminal t;
        t.glo.ExistenciaEnCache = 1; // no stock query in this test
        t.server.setReply("vender", ScriptedReply::whole(respuestaPin(t.server, "1234-5678-9012")));
        // Earlier server text, to show that the new message is put in front of it and does not
        // replace it.
        t.glo.MENSAJESERVIDOR = "anterior\r\n";
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        c.setImprimirEnIngles(true);
        // Button 0 is the 2500 card; amounts are kept in hundredths, hence 250000 below. The
        // confirmation is answered inside this call, so its record and the disabled buttons can be
        // checked straight after it.
        c.venderPin(0);
        QCOMPARE(t.glo.MontoVenta, qint64(250000));
        QCOMPARE(t.confirmaciones.size(), 1);
        QVERIFY(!t.confirmaciones[0].recarga);
        QCOMPARE(t.confirmaciones[0].TIPOTARJETA, QString("PREPAGO MOVIL"));
        QCOMPARE(t.confirmaciones[0].MONEDA, QString("COLONES"));
        QCOMPARE(t.confirmaciones[0].VALORPIN, qint64(250000));
        QCOMPARE(t.confirmaciones[0].MONTO, qint64(250000));
        for (bool habilitado : c.vista().botonHabilitado)
            QVERIFY(!habilitado);
        // From the confirmation until the outcome is known the window refuses to close, because
        // the sale may already exist on the server.
        QVERIFY(!c.puedeCerrar());
        // The receipt call is the sign that the reply was processed, so the checks on the request
        // and on the process state come after this wait.
        QTRY_COMPARE(t.recibos.llamadas.size(), 1);
        QCOMPARE(t.server.requests()[0].raw, golden("vender_mov_2500.xml", {{"chksm", t.chksm()}}));
        // respuestaPin() sends the PIN scrambled with the test key; the receipt must get it back
        // in clear.
        QCOMPARE(t.recibos.llamadas[0].pin, QString("1234-5678-9012"));
        QCOMPARE(t.recibos.llamadas[0].datos.CiaPedida, QString("MOV"));
        QCOMPARE(t.recibos.llamadas[0].datos.ImprimirEnIngles, qint64(1));
        QCOMPARE(t.glo.MSG1, QString("Marque *888# para consultar"));
        QCOMPARE(t.glo.MSG2, QString("Gracias por su compra"));
        // The reply's message ends in three blanks. They are trimmed, a line break is added and
        // the older text follows.
        QCOMPARE(t.glo.MENSAJESERVIDOR, QString("PIN vendido\r\nanterior\r\n"));
        QCOMPARE(t.correlativo(), CorrelativoInicial); // a PIN sale carries no document number
        // A recorded sale also closes the window, and the closing may come after the receipt call,
        // so it is awaited separately.
        QTRY_COMPARE(cerrar.count(), 1);
        QVERIFY(c.puedeCerrar());
    }

    // The server reports a refusal by putting a code word in the place of the PIN. Each row gives
    // that word, the low-balance mark and the messages with their titles, in the order shown.
    void pinRefusals_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("saldobajo");
        QTest::addColumn<QStringList>("mensajes");
        QTest::addColumn<QStringList>("titulos");
        QTest::newRow("NO HAY") << "NO HAY"
                                << "0" << QStringList{"No hay Pines de 2500 disponibles"}
                                << QStringList{"informacion"};
        // The low-balance mark is set here as well, yet the refusal is the sole message; the
        // warning follows "NO CODIGO" in the last row.
        QTest::newRow("NO SALDO") << "NO SALDO"
                                  << "1"
                                  << QStringList{"No tiene suficiente en prepago para vender este pin."}
                                  << QStringList{"informacion"};
        QTest::newRow("NO CODIGO") << "NO CODIGO"
                                   << "0"
                                   << QStringList{"El Codigo de detallista no se enceuntra en el servidor."}
                                   << QStringList{"informacion"};
        QTest::newRow("NO CODIGO, low balance")
            << "NO CODIGO"
            << "1"
            << QStringList{"El Codigo de detallista no se enceuntra en el servidor.",
                           "El Saldo de su cuenta esta BAJO\r\nDeposite a su cuenta prepago\r\nPara que "
                           "poder "
                           "seguir brindandoles a \r\nsus clientes Tarjetas de Prepago!"}
            << QStringList{"informacion", "Mensaje"};
    }
    void pinRefusals() {
        QFETCH(QString, pin);
        QFETCH(QString, saldobajo);
        Terminal t;
        t.glo.ExistenciaEnCache = 1;
        // respuestaPin() scrambles the code words like a real PIN, so the controller has to
        // unscramble the field before it can recognise them.
        t.server.setReply("vender", ScriptedReply::whole(respuestaPin(t.server, pin, saldobajo)));
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        c.venderPin(0);
        // A refusal closes the window too. Waiting for that signal means the messages are complete
        // when they are compared.
        QTRY_COMPARE(cerrar.count(), 1);
        QTEST(t.textos(), "mensajes");
        QStringList titulos;
        for (const auto& m : t.mensajes)
            titulos << m.title;
        QTEST(titulos, "titulos");
        // A code word must never reach the receipt operations as if it were a PIN.
        QVERIFY(t.recibos.llamadas.isEmpty());
    }

    void pinReplyWithoutPinIsRecordedAndThePinAskedOfTheOperator() {
        Terminal t;
        t.glo.ExistenciaEnCache = 1;
        // The reply confirms the sale with a transaction number but has neither a "pin" element
        // nor footer lines.
        t.server.setReply("vender", ScriptedReply::whole(replyOf(
                                        "respuesta", {{"correlativo", "900555"}, {"valor", "2500"}})));
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        c.venderPin(0);
        QTRY_COMPARE(cerrar.count(), 1);
        // The sale is still recorded, with an empty PIN, since the server has confirmed it;
        // dropping it would lose the transaction number 900555 that the message gives the clerk.
        QCOMPARE(t.recibos.llamadas.size(), 1);
        QCOMPARE(t.recibos.llamadas[0].pin, QString());
        QCOMPARE(t.recibos.llamadas[0].correlativo, QString("900555"));
        QCOMPARE(t.textos(), QStringList{"El servidor confirmo la venta pero no envio el PIN.|Transaccion: 900555|Pida el PIN al operador con el numero de transaccion."});
        QVERIFY(t.glo.MSG1.isEmpty()); // a missing footer line is blank, never the marker
    }

    void cancelledPinSaleSendsNothing() {
        Terminal t;
        t.glo.ExistenciaEnCache = 1;
        t.respuestaConfirmacion = false;
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        c.abrir();
        c.venderPin(6);
        // Button 6 is the 500 card. The amount is set before the question is asked and remains
        // after the cancellation.
        QCOMPARE(t.glo.MontoVenta, qint64(50000));
        QCOMPARE(t.textos(), QStringList{"Operacion cancelada"});
        QCOMPARE(t.mensajes[0].title, QString("Mensaje"));
        // Unlike a sale that was sent, a cancelled one gives the buttons back.
        for (bool habilitado : c.vista().botonHabilitado)
            QVERIFY(habilitado);
        // Time for a request to arrive if one had been sent by mistake; without it the empty list
        // would prove little.
        QTest::qWait(20);
        QVERIFY(t.server.requests().isEmpty());
    }

    void pinSaleWithoutReplyEndsInTheUnknownOutcome() {
        Terminal t;
        t.glo.ExistenciaEnCache = 1;
        // The double takes the request and never answers, so nothing but the ticks can end this
        // sale.
        t.server.setReply("vender", ScriptedReply::silent());
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        c.venderPin(2);
        // The request must have gone out before the ticks start: what is tested is a sale the
        // server has received, whose result cannot be known.
        QTRY_COMPARE(t.server.requests().size(), 1);
        c.venderPin(2); // refused: one sale at a time
        QCOMPARE(t.confirmaciones.size(), 1);
        // One tick short of the limit the sale is still waiting, with no message and no permission
        // to close. The single tick after these checks reaches the limit.
        ticks(c, TicksVentaPin - 1);
        QVERIFY(!c.puedeCerrar());
        QVERIFY(t.mensajes.isEmpty());
        c.tick();
        QCOMPARE(t.textos(), QStringList{link::MensajeResultadoDesconocido});
        QCOMPARE(cerrar.count(), 1);
        QVERIFY(c.puedeCerrar());
        // A reply after the give-up is not taken.
        c.ProcesarRespuesta(documento(respuestaPin(t.server, "1111-2222")));
        // The late reply carries a valid PIN, but the sale was already reported as unknown, so
        // recording it now would contradict what the clerk was told.
        QVERIFY(t.recibos.llamadas.isEmpty());
    }

    void pinSaleClosedWithoutReplyIsUnknownAtOnce() {
        Terminal t;
        t.glo.ExistenciaEnCache = 1;
        // The connection ends after the request without a reply. No tick is given in this test, so
        // the closing itself must lead to the unknown outcome.
        t.server.setReply("vender", ScriptedReply::closedEarly());
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        c.venderPin(0);
        QTRY_COMPARE(cerrar.count(), 1);
        QCOMPARE(t.textos(), QStringList{link::MensajeResultadoDesconocido});
    }

    void pinSaleThatCannotConnectLeavesTheButtonsDisabled() {
        Terminal t;
        t.glo.ExistenciaEnCache = 1;
        // The port is replaced before the controller is built, so its sale goes to a port that
        // refuses connections. The message is therefore that of no connection and not that of an
        // unknown outcome.
        t.glo.QPSP = {QString::number(AuthServerDouble::refusedPort())};
        TeleMasController c("0", t.glo, t.deployment, t.entorno());
        c.abrir();
        c.venderPin(0);
        QTRY_COMPARE(t.textos(), QStringList{link::MensajeSinConexion});
        // Closing is allowed again once the failed attempt has ended, which is awaited apart from
        // the message.
        QTRY_VERIFY(c.puedeCerrar());
        for (bool habilitado : c.vista().botonHabilitado)
            QVERIFY(!habilitado);
        QVERIFY(c.puedeCerrar()); // nothing went out: the clerk may close the window
    }

};

QTEST_GUILESS_MAIN(TestTeleMasPines)
#include "tst_telemas_pines.moc"
