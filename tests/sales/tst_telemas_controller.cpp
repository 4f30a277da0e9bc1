// The top-up window's logic against the authorisation server double and the HTTP double: request bytes
// against hand-written goldens, the document counter, the pending-reply counter with its re-queries and
// time-out (ticks given by hand), the reply dispatcher and the tabs; the favourites and the confirmation's
// telephone. The stock and PIN sales have their own file (tst_telemas_pines.cpp).
#include "tst_telemas_controller_support.h"

#include "fakes/StalledPort.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>

using namespace vexa;
using namespace vexa::telemas;
using namespace vexa::telemas::testing;

// Exercises the top-up controller through its public calls and checks what leaves it: bytes
// received by the server doubles, messages, confirmations, receipts, the saved counter and the
// view. A controller test first builds a Terminal, which holds the settings, doubles and
// recordings, and only then the controller, so that Terminal is destroyed last. Scripted replies
// reach the controller through the event loop, while other tests hand a document straight to
// ProcesarRespuesta. Time is advanced by explicit ticks: a send sets the pending-reply counter to
// 1, re-queries start at 105 to 125 in steps of 5, and 130 gives up. Network effects are
// asynchronous, so they are awaited with the QTRY macros before their results are read.
class TestTeleMasController : public QObject {
    Q_OBJECT

    // A top-up of 88887777 for 1000 colones in the mode given, up to the send.
    void recargar(TeleMasController& c, const QString& numero = QStringLiteral("88887777"),
                  qint64 monto = 1000) {
        // The number and the amount are set first because the send works from what the form holds
        // at that moment. The result of recargar is not returned: callers read it from the view,
        // the recorded messages and the doubles.
        c.setNumero(numero);
        c.setMontoTA(monto);
        c.recargar();
    }

  private slots:
    void kolbiTopUpAdvancesTheCounterAndSendsLayoutC() {
        Terminal t;
        // A server that never answers keeps the top-up pending, so the view can be checked in its
        // waiting state without racing a reply.
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        QVERIFY(t.server.requests().isEmpty()); // a top-up mode asks for no stock
        recargar(c);
        QCOMPARE(t.correlativo(), CorrelativoInicial + 1); // saved before the request
        // The request arrives through the event loop, so it has to be awaited. A failed
        // QTRY_COMPARE also returns from the test, which keeps the index below within range.
        QTRY_COMPARE(t.server.requests().size(), 1);
        QCOMPARE(t.server.requests()[0].raw, golden("ta_ice_rec_816.xml"));
        QCOMPARE(t.server.requests()[0].port, t.kolbi);

        QCOMPARE(t.confirmaciones.size(), 1);
        QVERIFY(t.confirmaciones[0].recarga);
        QCOMPARE(t.confirmaciones[0].TIPOTARJETA, QString("KOLBI TIEMPO AIRE"));
        QCOMPARE(t.confirmaciones[0].MONEDA, QString("8888-7777"));
        // The confirmation carries the amount multiplied by 100: 1000 colones become 100000.
        QCOMPARE(t.confirmaciones[0].VALORPIN, qint64(100000));

        const Vista& v = c.vista();
        QCOMPARE(v.espera, qint64(1));
        QVERIFY(!v.recargarHabilitado);
        QVERIFY(v.ocupado);
        for (bool habilitado : v.botonHabilitado)
            QVERIFY(!habilitado); // all seven, not three
        QVERIFY(!c.puedeCerrar());
        QVERIFY(t.mensajes.isEmpty());
    }

    // The pool column selects the port the request must arrive on: 1 for Kolbi, 2 for Full Movil
    // and 3 for Tuyo. Mode 9 shares every expected value with mode 1, which pins Kolbi as the
    // fallback.
    void topUpLayoutsByMode_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("golden");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("pool");
        QTest::newRow("Kolbi") << "1"
                               << "ta_ice_rec_816.xml"
                               << "KOLBI TIEMPO AIRE" << 1;
        QTest::newRow("any other mode is a Kolbi top-up") << "9"
                                                          << "ta_ice_rec_816.xml"
                                                          << "KOLBI TIEMPO AIRE" << 1;
        QTest::newRow("Full Movil") << "2"
                                    << "ta_fmovil_rec_816.xml"
                                    << "fullmovil Tiempo Aire" << 2;
        QTest::newRow("Tuyo") << "3"
                              << "ta_tuyo_rec_816.xml"
                              << "TUYO MOVIL Tiempo Aire" << 3;
    }
    void topUpLayoutsByMode() {
        QFETCH(QString, modo);
        QFETCH(QString, golden);
        QFETCH(int, pool);
        Terminal t;
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c(modo, t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c);
        QTRY_COMPARE(t.server.requests().size(), 1);
        // The fetched local variable named golden hides the helper function of the same name, so
        // the function has to be called with its namespace.
        QCOMPARE(t.server.requests()[0].raw, testing::golden(golden));
        QCOMPARE(t.server.requests()[0].port, pool == 1 ? t.kolbi : pool == 2 ? t.fullmovil : t.tuyo);
        // value(0) gives a default entry when no confirmation was recorded, so the comparison
        // fails cleanly instead of reading past the end of the list.
        QTEST(t.confirmaciones.value(0).TIPOTARJETA, "tipo");
    }

    // Several numbers here are exactly 8 characters long but not 8 digits, such as "8888777a", "
    // 8888777" and "8888-777", so a check of length alone would let them through. A leading blank
    // counts as an error, although trailing blanks are dropped.
    void refusedEntriesSendNothing_data() {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<qint64>("monto");
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QString>("titulo");
        const QString ocho = "EL NUMERO DE TELEFONO TIENE QUE SER DE 8 DIGITOS";
        QTest::newRow("seven digits") << "8888777" << qint64(1000) << true << ocho << "Validacion";
        QTest::newRow("nine digits") << "888877771" << qint64(1000) << true << ocho << "Validacion";
        QTest::newRow("a letter") << "8888777a" << qint64(1000) << true << ocho << "Validacion";
        QTest::newRow("leading blank") << " 8888777" << qint64(1000) << true << ocho << "Validacion";
        QTest::newRow("dash") << "8888-777" << qint64(1000) << true << ocho << "Validacion";
        QTest::newRow("empty") << "" << qint64(1000) << true << ocho << "Validacion";
        QTest::newRow("amount 0") << "88887777" << qint64(0) << true << "El monto debe ser mayor que cero"
                                  << "Validacion";
        QTest::newRow("negative") << "88887777" << qint64(-500) << true << "El monto debe ser mayor que cero"
                                  << "Validacion";
        // The entries of this row are valid; only the answer to the confirmation stops the sale,
        // which is why its title differs from the validation ones.
        QTest::newRow("cancelled") << "88887777" << qint64(1000) << false << "Operacion cancelada"
                                   << "Mensaje";
    }
    void refusedEntriesSendNothing() {
        QFETCH(QString, numero);
        QFETCH(qint64, monto);
        QFETCH(bool, confirma);
        Terminal t;
        // Set before the send because the confirmation is answered during recargar. The rows with
        // bad entries leave it true, so their refusal can only come from the validation.
        t.respuestaConfirmacion = confirma;
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c, numero, monto);
        QCOMPARE(t.mensajes.size(), 1);
        QTEST(t.mensajes[0].text, "mensaje");
        QTEST(t.mensajes[0].title, "titulo");
        // A refused top-up must not use up a document number, so the saved counter keeps its
        // starting value.
        QCOMPARE(t.correlativo(), CorrelativoInicial);
        QCOMPARE(c.vista().espera, qint64(0));
        QVERIFY(c.vista().recargarHabilitado);
        QVERIFY(c.puedeCerrar());
        // Runs the event loop for a moment. Without it a request sent by mistake would still be on
        // its way and the empty list would prove nothing.
        QTest::qWait(20);
        QVERIFY(t.server.requests().isEmpty());
    }

    void trailingBlanksOfTheNumberAreIgnored() {
        Terminal t;
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        // The three blanks must be gone from the request as well as from the length check: the
        // bytes are compared with the same golden as the plain number.
        recargar(c, "88887777   ");
        QTRY_COMPARE(t.server.requests().size(), 1);
        QCOMPARE(t.server.requests()[0].raw, golden("ta_ice_rec_816.xml"));
    }

    void replyIsDispatchedOnceToItsOperatorsReceipt() {
        Terminal t;
        t.server.setReply("ta_ice_rec", ScriptedReply::whole(respuestaRecarga("ta_ice_rec", "50688887777")));
        // Earlier text is put in place so that the test can tell prepending from overwriting: the
        // new line must come first and the old one must survive after it.
        t.glo.MENSAJESERVIDOR = "anterior\r\n";
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        storage::NumeroFavorito fav;
        fav.NUMERO = "88887777";
        fav.NOMBRE = "Maria Perez";
        // Choosing the favourite fills in the number and keeps the name, which must later reach
        // the receipt. That is why this test does not use the recargar helper, which sets the
        // number itself.
        c.seleccionarFavorito(fav);
        c.setMontoTA(1000);
        c.recargar();
        QTRY_COMPARE(t.recibos.llamadas.size(), 1);
        const auto& llamada = t.recibos.llamadas[0];
        QCOMPARE(llamada.operacion, QString("ta_ice_rec"));
        QCOMPARE(llamada.correlativo, QString("700123"));
        QCOMPARE(llamada.datos.CiaPedida, QString("ICETA"));
        QCOMPARE(llamada.datos.NombreFavorito, QString("Maria Perez"));
        QCOMPARE(t.glo.MENSAJESERVIDOR,
                 QString("Tiempo Aire 50688887777 Monto: 1000 Expira: 30 dias\r\nanterior\r\n"));
        // The counter returning to 0 is what marks the wait as over; the window may then close
        // again.
        QCOMPARE(c.vista().espera, qint64(0));
        QVERIFY(!c.vista().ocupado);
        QVERIFY(c.puedeCerrar());
        // The same reply again (a repeated answer) is not taken: no second receipt.
        c.ProcesarRespuesta(documento(respuestaRecarga("ta_ice_rec", "50688887777")));
        QCOMPARE(t.recibos.llamadas.size(), 1);
    }

    void receiptFollowsTheOperationTheReplyNames() {
        Terminal t;
        // The request is a Tuyo top-up, but the scripted answer names the Full Movil operation.
        // This separates two sources: the receipt's operation comes from the reply, while
        // CiaPedida still comes from the mode the window was opened in.
        t.server.setReply("ta_tuyo_rec", ScriptedReply::whole(respuestaRecarga("ta_fmovil_rec", "88887777")));
        TeleMasController c("3", t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c);
        QTRY_COMPARE(t.recibos.llamadas.size(), 1);
        QCOMPARE(t.recibos.llamadas[0].operacion, QString("ta_fmovil_rec"));
        QCOMPARE(t.recibos.llamadas[0].datos.CiaPedida, QString("TUYO"));
    }

    void replyAfterTwentySecondsSendsNoRequery() {
        Terminal t;
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c);
        QTRY_COMPARE(t.server.requests().size(), 1);
        ticks(c, 80); // 20 seconds of the 25-hundredths timer
        // The send itself counts as 1, so 80 ticks give 81, still well below the first re-query at
        // 105.
        QCOMPARE(c.vista().espera, qint64(81));
        // The server stays silent, so the reply is handed in directly; this fixes the exact tick
        // at which it arrives.
        c.ProcesarRespuesta(documento(respuestaRecarga("ta_ice_rec", "50688887777")));
        QCOMPARE(t.recibos.llamadas.size(), 1);
        // Had the counter gone on from 81, these ticks would bring it to 141, past all five
        // re-queries and the time-out. It has to stay at 0 instead.
        ticks(c, 60);
        QCOMPARE(c.vista().espera, qint64(0));
        QTest::qWait(20);
        QCOMPARE(t.server.requests().size(), 1);
        QVERIFY(t.mensajes.isEmpty());
    }

    void silentServerGetsFiveRequeriesThenTheTimeOut() {
        Terminal t;
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        // The spy must be connected before the signal can be emitted, since it records nothing
        // retroactively.
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        recargar(c);
        QTRY_COMPARE(t.server.requests().size(), 1);
        // Counter 1 at the send; the re-queries go out when it reaches 105, 110, 115, 120 and 125.
        int tick = 0;
        for (int reached : TicksReconsulta) {
            // Variable tick counts the ticks given so far and the counter is always one ahead of
            // it. For 105 this gives 103 ticks and a counter of 104; for 110, with 104 ticks
            // already given, it gives 4 more and a counter of 109.
            ticks(c, reached - 2 - tick); // the counter is one short of the re-query's tick
            tick = reached - 2;
            QCOMPARE(c.vista().espera, qint64(reached - 1));
            // Lets a re-query sent too early arrive and be included in the count taken next; the
            // tick below would then add none and the test would fail.
            QTest::qWait(5);
            const int before = int(t.recibidas("reconsulta").size());
            c.tick();
            ++tick;
            QTRY_COMPARE(int(t.recibidas("reconsulta").size()), before + 1);
            QVERIFY(!c.puedeCerrar());
            QVERIFY(t.mensajes.isEmpty());
        }
        for (const QByteArray& r : t.recibidas("reconsulta"))
            QCOMPARE(r, golden("reconsulta_816.xml")); // the sale's own number each time
        // Re-queries ask about the sale already numbered, so five of them leave the saved counter
        // where the top-up put it.
        QCOMPARE(t.correlativo(), CorrelativoInicial + 1);
        // After the loop 124 ticks have been given, so this adds 4 and leaves the counter at 129,
        // one short of giving up.
        ticks(c, TickAbandono - 2 - tick);
        QCOMPARE(cerrar.count(), 0);
        c.tick(); // 130
        QCOMPARE(t.textos(), QStringList{MensajeTimeout});
        QCOMPARE(t.mensajes[0].title, QString());
        QCOMPARE(cerrar.count(), 1);
        QCOMPARE(c.vista().espera, qint64(0));
        QVERIFY(c.puedeCerrar());
        QCOMPARE(t.recibidas("reconsulta").size(), 5);
        // A reply that comes after the time-out is not taken.
        c.ProcesarRespuesta(documento(respuestaRecarga("ta_ice_rec", "50688887777")));
        QVERIFY(t.recibos.llamadas.isEmpty());
    }

    void requeryAnswerIsTakenAsTheTopUpsReply() {
        Terminal t;
        // Only the top-up is left unanswered; the re-query gets a reply that names the top-up
        // operation, and the dispatcher treats it like a direct answer.
        t.server.setReply("ta_ice_rec", ScriptedReply::silent());
        t.server.setReply("reconsulta", ScriptedReply::whole(respuestaRecarga("ta_ice_rec", "50688887777")));
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c);
        QTRY_COMPARE(t.server.requests().size(), 1);
        // From 1, 104 ticks reach 105 exactly, which starts the first re-query.
        ticks(c, 104);
        QTRY_COMPARE(t.recibos.llamadas.size(), 1);
        QCOMPARE(c.vista().espera, qint64(0));
        // A counter still running from 105 would get to 145, sending the four other re-queries and
        // showing the time-out.
        ticks(c, 40);
        QCOMPARE(t.recibidas("reconsulta").size(), 1);
        QVERIFY(t.mensajes.isEmpty());
    }

    // Every connection fails: the top-up's and each re-query's connecting routine shows its message, the
    // counter stands still while a connection is being opened and while its message is open (so boxes never
    // pile up), and the series still ends in the time-out.
    void unreachableOperatorStillEndsInTheSeriesAndTheTimeOut() {
        Terminal t;
        // The list holds just a port that refuses connections, so the server double is never
        // reached, as the connection count at the end confirms.
        t.glo.QKP = {QString::number(AuthServerDouble::refusedPort())};
        // The message handler is built before the controller exists, so it captures this pointer
        // by reference and finds it filled in later. Until then it only records the message.
        TeleMasController* controller = nullptr;
        // Declared before the controller so that they outlive it: the handler stored in its
        // environment refers to them.
        QList<qint64> esperaAntes, esperaDespues; // the counter around ticks given while a message is open
        EntornoTeleMas e = t.entorno();
        e.mostrar = [&](const link::LinkMessage& m) {
            t.mensajes << m;
            // Ticks are given inside the handler only for the connection message. Doing the same
            // for the time-out message would mix the end of the series into the recorded values.
            if (m.text != QLatin1String(link::MensajeSinConexion) || !controller)
                return;
            esperaAntes << controller->vista().espera;
            // Thirty counted ticks would take 105 to 135, beyond the give-up point, so any
            // counting under an open message shows clearly in the second list.
            ticks(*controller, 30); // the window's timer goes on running under the message box
            esperaDespues << controller->vista().espera;
        };
        TeleMasController c("1", t.glo, t.deployment, e);
        controller = &c;
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        recargar(c);
        QCOMPARE(c.vista().espera, qint64(1));
        ticks(c, 20); // the open is under way: nothing counts
        QCOMPARE(c.vista().espera, qint64(1));
        QTRY_COMPARE(t.textos(), QStringList{link::MensajeSinConexion});
        // Ticks do not count while a connection is being opened, so the attempt has to be over
        // before the next batch; otherwise some would be lost and the counter would fall short.
        QTRY_VERIFY(!c.servidor().isConnecting());
        // A failed connection does not end the sale: the top-up remains pending and the window
        // must stay open.
        QVERIFY(!c.puedeCerrar());
        int mensajes = 1;
        for (int reached : TicksReconsulta) {
            // The number of ticks is taken from the live counter: 105 - 1 = 104 the first time,
            // then 110 - 105 = 5 and so on.
            ticks(c, reached - int(c.vista().espera)); // the re-query's tick starts its connection
            QCOMPARE(c.vista().espera, qint64(reached));
            ++mensajes;
            QTRY_COMPARE(int(t.mensajes.size()), mensajes);
            QTRY_VERIFY(!c.servidor().isConnecting());
            QCOMPARE(c.vista().espera, qint64(reached));
        }
        // The first value belongs to the top-up's own attempt and the other five to the
        // re-queries. The extra parentheses keep the commas of the braced list from splitting the
        // macro's arguments.
        QCOMPARE(esperaAntes, (QList<qint64>{1, 105, 110, 115, 120, 125}));
        QCOMPARE(esperaDespues, esperaAntes);
        QCOMPARE(cerrar.count(), 0);
        ticks(c, TickAbandono - 125);
        // One connection message for the top-up plus five for the re-queries makes six, followed
        // by a single time-out message.
        QStringList esperados(6, QString::fromLatin1(link::MensajeSinConexion));
        esperados << QString::fromLatin1(MensajeTimeout);
        QCOMPARE(t.textos(), esperados);
        QCOMPARE(cerrar.count(), 1);
        QCOMPARE(t.server.connectionCount(), 0);
    }

    // Against an operator's host that accepts nothing the first attempt runs out its open time-out; ticks
    // given meanwhile do not count, so the first re-query goes out at tick 105 counted from the send.
    void stalledOperatorHostDoesNotEatTheSeries() {
        Terminal t;
        fakes::StalledPort stalled;
        QVERIFY(stalled.port() != 0);
        // The retry host (127.0.0.2) answers on the same port number.
        if (t.server.listen(QHostAddress("127.0.0.2"), stalled.port()) == 0)
            QSKIP("127.0.0.2 is not usable here");
        t.server.setReply("ta_ice_rec", ScriptedReply::silent());
        t.server.setReply("reconsulta", ScriptedReply::silent());
        t.glo.QKP = {QString::number(stalled.port())};
        t.glo.ServidorKolbi = "127.0.0.1";
        t.glo.ServidorKolbiAlterno = "127.0.0.2";
        EntornoTeleMas e = t.entorno();
        // A short open time-out makes the first attempt fail quickly, so the move to the second
        // host fits easily in the 5 seconds allowed below.
        e.openTimeoutMs = 300;
        TeleMasController c("1", t.glo, t.deployment, e);
        c.abrir();
        recargar(c);
        // Confirms that the first attempt is still open, without which the ticks that follow would
        // test nothing.
        QVERIFY(c.servidor().isConnecting());
        ticks(c, 200); // far more than the 64 ticks the first attempt's time-out would have eaten
        QCOMPARE(c.vista().espera, qint64(1));
        QTRY_COMPARE_WITH_TIMEOUT(t.server.requests().size(), 1, 5000);
        QCOMPARE(t.server.requests()[0].host, QHostAddress("127.0.0.2"));
        QCOMPARE(c.vista().espera, qint64(1));
        QVERIFY(t.mensajes.isEmpty()); // the retry opened
        // The re-query opens on the host that answers.
        t.glo.ServidorKolbi = "127.0.0.2";
        // The 200 ticks given earlier left the counter at 1, so 103 more bring it to 104, one
        // before the re-query.
        ticks(c, 103);
        QCOMPARE(c.vista().espera, qint64(104));
        QTest::qWait(20);
        QCOMPARE(t.recibidas("reconsulta").size(), 0);
        c.tick();
        QCOMPARE(c.vista().espera, qint64(105));
        QTRY_COMPARE(t.recibidas("reconsulta").size(), 1);
        QCOMPARE(t.recibidas("reconsulta")[0], golden("reconsulta_816.xml"));
    }

    void limpiarDoesNotReenableRecargarWhilePending() {
        Terminal t;
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c);
        // Clearing empties the number and the amount, but it must not release the button: a second
        // sale could otherwise start while the first has no answer.
        c.limpiar();
        QVERIFY(c.vista().numero.isEmpty());
        QCOMPARE(c.vista().montoTA, qint64(0));
        QVERIFY(!c.vista().recargarHabilitado);
        // A second press of Recargar is refused while the first waits.
        recargar(c);
        // A second top-up that got through would have moved the counter to two above its start and
        // asked for another confirmation.
        QCOMPARE(t.correlativo(), CorrelativoInicial + 1);
        QCOMPARE(t.confirmaciones.size(), 1);
        // Once the reply came, Limpiar makes the form ready for another top-up.
        c.ProcesarRespuesta(documento(respuestaRecarga("ta_ice_rec", "50688887777")));
        // The reply ends the wait but does not enable the button by itself; that takes a clearing
        // of the form once nothing is pending.
        QVERIFY(!c.vista().recargarHabilitado);
        c.limpiar();
        QVERIFY(c.vista().recargarHabilitado);
    }

    void twoTopUpsEachAdvanceTheCounterOnce() {
        Terminal t;
        t.server.setReply("ta_ice_rec", ScriptedReply::whole(respuestaRecarga("ta_ice_rec", "50688887777")));
        // The recording receipt clears the form when it is called, so the button is enabled again
        // and the second top-up can start without an explicit limpiar.
        t.recibos.accion = RecordingRecibos::Accion::Limpiar; // as "Recargar de nuevo" does
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        c.setRecargarDeNuevo(true);
        recargar(c);
        QTRY_COMPARE(t.recibos.llamadas.size(), 1);
        QCOMPARE(t.recibos.llamadas[0].datos.RecargarDeNuevo, qint64(1));
        QVERIFY(c.vista().recargarHabilitado);
        QVERIFY(c.vista().numero.isEmpty());
        recargar(c);
        QTRY_COMPARE(t.recibos.llamadas.size(), 2);
        QCOMPARE(t.correlativo(), CorrelativoInicial + 2);
        const QList<QByteArray> enviadas = t.recibidas("ta_ice_rec");
        QCOMPARE(enviadas.size(), 2);
        // The two sales must carry consecutive document numbers, 816 and then 817; a repeated
        // number would make them indistinguishable to a re-query.
        QVERIFY(enviadas[0].contains("<documento>1234567-816</documento>"));
        QVERIFY(enviadas[1].contains("<documento>1234567-817</documento>"));
    }

    void missingConfigurationStopsTheTopUp() {
        Terminal t;
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        // The configuration is removed only after opening, so the single message recorded below
        // comes from the top-up and not from abrir.
        t.sinConfiguracion();
        recargar(c);
        QCOMPARE(t.mensajes.size(), 1);
        QVERIFY(t.mensajes[0].text.startsWith("Archivo de configuracion esta vacio!"));
        QCOMPARE(t.mensajes[0].title, QString("Error"));
        QCOMPARE(c.vista().espera, qint64(0));
        QVERIFY(c.vista().recargarHabilitado);
        QVERIFY(!c.vista().ocupado);
        QTest::qWait(20);
        QVERIFY(t.server.requests().isEmpty());
    }

    void failedCounterWriteStopsTheTopUp() {
        Terminal t;
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        // The configuration record cannot be written (a full disk, a locked file ...).
        QSqlQuery q(storage::Database::connection());
        // The trigger aborts every UPDATE on the table while reads go on working, so the
        // controller can still obtain the counter and fails only when saving it. It is created
        // after abrir so that opening is not affected.
        QVERIFY2(q.exec("CREATE TRIGGER sin_escritura BEFORE UPDATE ON Configuracion "
                        "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"),
                 qPrintable(q.lastError().text()));
        recargar(c);
        QCOMPARE(t.mensajes.size(), 1);
        QVERIFY2(
            t.mensajes[0].text.startsWith("No se pudo guardar el numero de documento en la configuracion"),
            qPrintable(t.mensajes[0].text));
        QVERIFY(t.mensajes[0].text.endsWith("No se envio la venta."));
        // The order matters: the number is saved first and the sale is sent only if that
        // succeeded. Sending regardless would let the next sale reuse the same document number.
        QCOMPARE(t.correlativo(), CorrelativoInicial);
        QCOMPARE(c.vista().espera, qint64(0));
        QVERIFY(c.vista().recargarHabilitado);
        QVERIFY(c.puedeCerrar());
        QTest::qWait(20);
        QVERIFY(t.server.requests().isEmpty());
    }

    void openingWithoutConfigurationSaysSoAndGoesOn() {
        Terminal t;
        t.sinConfiguracion();
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        // Unlike a top-up, opening only reports the missing record; the tabs are still set up, as
        // the last check shows.
        c.abrir();
        QCOMPARE(t.textos(), QStringList{"Archivo de configuracion esta vacio!"});
        QCOMPARE(t.mensajes[0].title, QString("Error"));
        QVERIFY(c.vista().tabVisible[int(Tab::TAB2)]);
    }

    void topUpByHttpAndItsRequeriesOverTcp() {
        Terminal t;
        t.glo.USAUSAURLVENTA = 1;
        // The page surrounds the reply with other text, so the controller has to find the document
        // inside it before dispatching.
        t.web.route("/wmkQVNWS/ProcesoGeneral",
                    fakes::HttpResponse::junkAround(respuestaRecarga("ta_ice_rec", "50688887777")));
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c);
        QCOMPARE(c.vista().espera, qint64(1));
        QTRY_COMPARE(t.recibos.llamadas.size(), 1);
        QCOMPARE(t.web.requests().size(), 1);
        QCOMPARE(t.web.requests()[0].target, golden("http_ta_ice_rec_816.txt"));
        QVERIFY(t.server.requests().isEmpty());
        QCOMPARE(c.vista().espera, qint64(0));

        // No page: the re-query goes over TCP with the sale's number.
        t.web.route("/wmkQVNWS/ProcesoGeneral", fakes::HttpResponse::silent());
        t.server.setDefaultReply(ScriptedReply::silent());
        // Needed before the second sale, because the button stays disabled after a reply until the
        // form is cleared.
        c.limpiar();
        recargar(c);
        // The counter runs for a sale made over HTTP just as for TCP: 1 + 104 = 105 starts the
        // re-query, this time for document 817.
        ticks(c, 104);
        QTRY_COMPARE(t.recibidas("reconsulta").size(), 1);
        QVERIFY(t.recibidas("reconsulta")[0].contains("<documento>1234567-817</documento>"));
    }

    // Both replies are well-formed documents that arrive while a top-up is pending, one for a
    // re-query that found nothing and one naming an unknown operation. Neither may end the wait,
    // or the real answer would be refused later.
    void replyToAnotherStateIsNotATopUp_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("reconsulta not found") << replyOf("reconsulta", {{"errorcode", "14"}});
        QTest::newRow("unknown") << replyOf("otra");
    }
    void replyToAnotherStateIsNotATopUp() {
        QFETCH(QByteArray, reply);
        Terminal t;
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        recargar(c);
        c.ProcesarRespuesta(documento(reply));
        QVERIFY(t.recibos.llamadas.isEmpty());
        QCOMPARE(c.vista().espera, qint64(1)); // still waiting
        QVERIFY(t.mensajes.isEmpty());
    }

    void socketAbajoEndsTheWaitAndCloses() {
        Terminal t;
        t.server.setReply("ta_ice_rec", ScriptedReply::socketAbajo());
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        QSignalSpy cerrar(&c, &TeleMasController::cerrar);
        c.abrir();
        recargar(c);
        // Waiting for the close signal is enough to know that the reply was handled; the message
        // and the released window are checked afterwards.
        QTRY_COMPARE(cerrar.count(), 1);
        QCOMPARE(t.textos(), QStringList{"Servicio de venta de PINES esta caido"});
        QCOMPARE(t.mensajes[0].title, QString());
        QVERIFY(c.puedeCerrar());
        QVERIFY(t.recibos.llamadas.isEmpty());
    }

    void tiempoAireReplyTogglesTheTabs() {
        Terminal t;
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        c.abrir();
        // No top-up is pending here, so this kind of reply is accepted with the counter at 0,
        // where a top-up reply would be dropped.
        c.ProcesarRespuesta(
            documento(replyOf("xta_disp", {{"tiempoaire", "0"}, {"mensajeta", "Sin servicio"}})));
        QCOMPARE(c.vista().mensajeTA, QString("Sin servicio"));
        QVERIFY(!c.vista().tabVisible[int(Tab::TAB3)]);
        QVERIFY(!c.vista().tabVisible[int(Tab::TAB5)]);
        QVERIFY(c.vista().tabVisible[int(Tab::TAB4)]);
        // TAB4 is always the opposite of TAB3 and TAB5. Switching from 0 to 1 on the same
        // controller shows that the change works in both directions and not just from the opening
        // state.
        c.ProcesarRespuesta(documento(replyOf("xta_disp", {{"tiempoaire", "1"}})));
        QVERIFY(c.vista().tabVisible[int(Tab::TAB3)]);
        QVERIFY(c.vista().tabVisible[int(Tab::TAB5)]);
        QVERIFY(!c.vista().tabVisible[int(Tab::TAB4)]);
        QCOMPARE(c.vista().tiempoAire, qint64(1));
    }

    void tabsAndPictureByMode_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<bool>("tab1");
        QTest::addColumn<QString>("imagen");
        QTest::newRow("0") << "0" << true << "kolbi";
        QTest::newRow("1") << "1" << false << "kolbi";
        QTest::newRow("2") << "2" << false << "~virtualis1.jpg";
        QTest::newRow("3") << "3" << false << "~tuyo_grande.jpg";
    }
    void tabsAndPictureByMode() {
        QFETCH(QString, modo);
        QFETCH(bool, tab1);
        Terminal t;
        // Whatever a mode asks for on opening stays unanswered, so the tabs checked are those set
        // by abrir and not by a later reply.
        t.server.setDefaultReply(ScriptedReply::silent());
        TeleMasController c(modo, t.glo, t.deployment, t.entorno());
        c.abrir();
        QCOMPARE(c.vista().tabVisible[int(Tab::TAB1)], tab1);
        QCOMPARE(c.vista().tabVisible[int(Tab::TAB2)], !tab1);
        QTEST(c.vista().imagen4, "imagen");
        if (!tab1) {
            QVERIFY(c.vista().tabVisible[int(Tab::TAB3)]);
            QVERIFY(!c.vista().tabVisible[int(Tab::TAB4)]);
            QVERIFY(c.vista().tabVisible[int(Tab::TAB5)]);
        }
    }

    void favouriteIsCutToTheFormsWidths() {
        Terminal t;
        TeleMasController c("1", t.glo, t.deployment, t.entorno());
        QSignalSpy tab(&c, &TeleMasController::seleccionarTab);
        QSignalSpy monto(&c, &TeleMasController::enfocarMonto);
        c.abrir();
        storage::NumeroFavorito f;
        f.NUMERO = "88887777123456789012";
        f.NOMBRE = QString(50, 'N');
        c.seleccionarFavorito(f);
        // The 20-character number is cut to 15 and, below, the 50-character name to 30. The number
        // is not cut to 8, so an overlong favourite is refused by the top-up instead of being sent
        // to a wrong, shortened telephone.
        QCOMPARE(c.vista().numero, QString("888877771234567"));
        QCOMPARE(c.vista().nombreSelect, QString(30, 'N'));
        QCOMPARE(tab.count(), 1);
        QCOMPARE(tab[0][0].value<Tab>(), Tab::TAB3);
        QCOMPARE(monto.count(), 1);
        // More than 8 characters: the top-up refuses it.
        c.setMontoTA(1000);
        c.recargar();
        QCOMPARE(t.textos(), QStringList{"EL NUMERO DE TELEFONO TIENE QUE SER DE 8 DIGITOS"});
    }

    // The zeros row shows that the number is handled as text: converted to an integer, 00001234
    // would lose its first four digits. Trailing blanks are dropped before the dash is placed
    // after the fourth digit.
    void confirmationTelephone_data() {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("texto");
        QTest::newRow("plain") << "88887777"
                               << "8888-7777";
        QTest::newRow("leading zeros") << "00001234"
                                       << "0000-1234";
        QTest::newRow("trailing blanks") << "22223333   "
                                         << "2222-3333";
    }
    void confirmationTelephone() {
        QFETCH(QString, numero);
        QTEST(telefonoConfirmacion(numero), "texto");
    }
};

// Runs the slots under a QCoreApplication, which supplies the event loop that sockets and the QTRY
// macros need without requiring a display. The moc output is included after it because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTeleMasController)
#include "tst_telemas_controller.moc"
