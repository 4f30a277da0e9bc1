// The start-up check of the operations left in flight, without a screen, against the authorisation double and
// the SANAA double on loopback: what each kind sends, what the clerk is told, and whether its record stays; a
// supervisor's ending. The SANAA records' own cases are in tst_revision_pendientes_sanaa.cpp.
#include "platform/storage/Clock.h"
#include "services/RevisionRig.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace vexa;
using namespace vexa::testing::revision;
using vexa::fakes::ScriptedReply;
using vexa::testing::AuthServerDouble;
using vexa::testing::OperacionPendiente;
using vexa::testing::RevisionPendientes;
using vexa::testing::SanaaDouble;

class TestRevisionPendientes : public testing::RevisionRig {
    Q_OBJECT

  private slots:
    void init() { preparar(); }
    void cleanup() { soltar(); }

    // One record of each kind and each answer its peer can give: what goes out, what the clerk reads, and
    // whether the record is there for the next start once the clerk has read it.
    void eachKindIsDealtWith_data() {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QString>("peer");   // how the peer answers
        QTest::addColumn<QString>("titulo"); // the notice's title; empty: no notice
        QTest::addColumn<QStringList>("dice");
        QTest::addColumn<bool>("seQueda");
        QTest::addColumn<int>("filas"); // Ventas rows afterwards

        const QString recarga = pendientes::clase::Recarga;
        const QString pago = pendientes::clase::PagoSanaa;
        const QString reverso = pendientes::clase::ReversoSanaa;
        QTest::newRow("top-up confirmed") << recarga << "confirma"
                                          << "" << QStringList{} << false << 1;
        QTest::newRow("top-up refused") << recarga << "rechaza"
                                        << "Mensaje"
                                        << QStringList{"La recarga pendiente no se hizo", "88887777",
                                                       "1,000.00", "1234567-816", "Transaccion no existe"}
                                        << false << 0;
        // The server has no sale of that documento: the top-up was not made.
        QTest::newRow("top-up the server has no sale of")
            << recarga << "no encontrada"
            << "Mensaje" << QStringList{"La recarga pendiente no se hizo", "1234567-816", "Transaccion no encontrada"}
            << false << 0;
        // Answers that do not say what became of it: the record stays, nothing is recorded.
        QTest::newRow("top-up: the server could not look")
            << recarga << "no disponible"
            << "Aviso"
            << QStringList{"Intento de recarga timeout", "1234567-816", "El servidor respondio: Operacion no disponible",
                           "proximo inicio"}
            << true << 0;
        QTest::newRow("top-up confirmed without its amount")
            << recarga << "sin monto"
            << "Aviso" << QStringList{"Intento de recarga timeout", "1234567-816", "proximo inicio"} << true << 0;
        QTest::newRow("top-up: connection closed, no reply")
            << recarga << "cierra"
            << "Aviso"
            << QStringList{"Intento de recarga timeout", "88887777", "1234567-816", "proximo inicio"} << true
            << 0;
        QTest::newRow("top-up: no reply until the time-out")
            << recarga << "calla"
            << "Aviso" << QStringList{"Intento de recarga timeout", "proximo inicio"} << true << 0;
        QTest::newRow("SANAA payment the host shows unpaid")
            << pago << "no pagado"
            << "Pago SANAA no procesado"
            << QStringList{"como NO PAGADO: el pago no se hizo", "Aviso: 1234567890", "Monto: 241.15"}
            << false << 0;
        QTest::newRow("SANAA payment, host silent")
            << pago << "calla"
            << "Pago SANAA sin confirmar"
            << QStringList{"No se sabe si el pago se proceso", "Consulte el aviso 1234567890",
                           "Monto: 241.15", "proximo inicio"}
            << true << 0;
        QTest::newRow("SANAA payment of a notice the host does not know")
            << pago << "desconocido" << "Pago SANAA sin confirmar"
            << QStringList{"El SANAA no dio el estado del aviso 1234567890 (AVISO O CUENTA NO EXISTE)",
                           "No se sabe si el pago se proceso", "Monto: 241.15", "proximo inicio"}
            << true << 0;
        QTest::newRow("SANAA payment, host not configured")
            << pago << "sin host"
            << "Pago SANAA sin confirmar"
            << QStringList{"SANAA_IP", "No se sabe si el pago se proceso", "proximo inicio"} << true << 0;
        QTest::newRow("SANAA reversal the host did not make")
            << reverso << "pagado"
            << "Reversion SANAA no procesada" << QStringList{"como PAGADO: la reversion no se hizo"} << false
            << 0;
        QTest::newRow("SANAA reversal, host silent")
            << reverso << "calla"
            << "Reversion SANAA sin confirmar" << QStringList{"No se sabe si la reversion se proceso"} << true
            << 0;
        QTest::newRow("another kind is named to the clerk")
            << pendientes::clase::PinIce << ""
            << "Operacion sin confirmar" << QStringList{"pudo haberse hecho",
                                                        "PIN ICE (MOV)",
                                                        "Producto: PREPAGO MOVIL",
                                                        "Monto: 2,500.00",
                                                        "Vendedor: cajero1",
                                                        "bitacora web del dia",
                                                        "operador"}
            << false << 0;
    }

    void eachKindIsDealtWith() {
        QFETCH(QString, clase);
        QFETCH(QString, peer);
        QFETCH(QString, titulo);
        QFETCH(QStringList, dice);
        QFETCH(bool, seQueda);
        QFETCH(int, filas);

        OperacionPendiente op = clase == pendientes::clase::Recarga
                                    ? testing::rigRecargaPendiente(816, "88887777")
                                : clase == pendientes::clase::PinIce ? pinIce()
                                                                     : pagoSanaa(clase);
        QVERIFY(pendientes::guardar(op));
        if (peer == "confirma")
            server_->setReply("reconsulta",
                              ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "4711")));
        else if (peer == "rechaza")
            server_->setReply("reconsulta",
                              ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "0", "14")));
        else if (peer == "no encontrada")
            server_->setReply("reconsulta", ScriptedReply::whole(AuthServerDouble::replyXml(
                                                {{"operacion", "reconsulta"},
                                                 {"errorcode", "14"},
                                                 {"errordes", "Transaccion no encontrada"}})));
        else if (peer == "no disponible")
            server_->setReply("reconsulta", ScriptedReply::whole(AuthServerDouble::replyXml(
                                                {{"operacion", "reconsulta"},
                                                 {"errorcode", "99"},
                                                 {"errordes", "Operacion no disponible"}})));
        else if (peer == "sin monto")
            server_->setReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "4711")
                                                                     .replace("<valor>1000</valor>", "")));
        else if (peer == "cierra")
            server_->setReply("reconsulta", ScriptedReply::closedEarly());
        else if (peer == "calla") {
            server_->setReply("reconsulta", ScriptedReply::silent());
            sanaa_->modo = SanaaDouble::Modo::Muda;
        } else if (peer == "pagado" || peer == "no pagado")
            sanaa_->agregar(factura(peer == "pagado"));
        else if (peer == "sin host")
            config("");

        testing::KolbiRig rig(glo_, deployment_, port_);
        int preguntas = 0;
        rig.alPreguntar = [&] { ++preguntas; };
        RevisionPendientes r(glo_, entorno(rig));
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();
        QCOMPARE(r.total(), 1);
        QCOMPARE(r.numero(), 1);
        QCOMPARE(r.actual().Id, op.Id);
        QVERIFY(esperar(r));

        if (titulo.isEmpty()) {
            QCOMPARE(r.estado(), RevisionPendientes::Estado::Terminada);
        } else {
            QCOMPARE(r.estado(), RevisionPendientes::Estado::Avisando);
            QCOMPARE(r.aviso().titulo, titulo);
            for (const QString& parte : dice)
                QVERIFY2(r.aviso().texto.contains(parte), qPrintable(parte + " not in: " + r.aviso().texto));
            QCOMPARE(r.aviso().seQueda, seQueda);
            // Shown, not yet read: the record is still there.
            QCOMPARE(pendientes::todas().size(), 1);
            QVERIFY(terminado.isEmpty());
            r.continuar();
        }
        QTRY_COMPARE(terminado.size(), 1);
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Terminada);
        QCOMPARE(pendientes::todas().size(), seQueda ? 1 : 0);
        QCOMPARE(storage::TypedTable<storage::Ventas>().all().size(), filas);
        QCOMPARE(preguntas, filas); // the receipt of a recorded sale is offered

        const bool esRecarga = clase == pendientes::clase::Recarga;
        QCOMPARE(server_->requests().size(), esRecarga ? 1 : 0);
        if (esRecarga) {
            QCOMPARE(server_->requests()[0].operation, QString("reconsulta"));
            QCOMPARE(server_->requests()[0].port, port_); // the KOLBI pool
        }
        const bool consultaSanaa =
            clase != pendientes::clase::Recarga && clase != pendientes::clase::PinIce && peer != "sin host";
        QCOMPARE(sanaa_->solicitudes.size(), consultaSanaa ? 1 : 0);
        if (consultaSanaa)
            // "00", the notice in 10 digits, five blanks, till, date, time, the message counter, the bank.
            QCOMPARE(sanaa_->solicitudes[0], QByteArray("001234567890     CJ012024030514050007"
                                                        "3"));
    }

    // Three records, oldest first: the progress counts them, and each is dealt with only after the notice of
    // the one before has been read.
    void recordsAreDealtWithOneAfterAnother() {
        OperacionPendiente a = pinIce();
        a.Hora = QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
        OperacionPendiente b = pagoSanaa(pendientes::clase::PagoSanaa);
        b.Hora = QDateTime(QDate(2024, 3, 5), QTime(9, 1), Qt::UTC);
        OperacionPendiente c = testing::rigRecargaPendiente(816, "88887777");
        c.Hora = QDateTime(QDate(2024, 3, 5), QTime(9, 2), Qt::UTC);
        QVERIFY(pendientes::guardar(c));
        QVERIFY(pendientes::guardar(a));
        QVERIFY(pendientes::guardar(b));
        sanaa_->agregar(factura(true));
        server_->setReply("reconsulta",
                          ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "4711")));
        testing::KolbiRig rig(glo_, deployment_, port_);
        RevisionPendientes r(glo_, entorno(rig));
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();

        QCOMPARE(r.textoProgreso(), QString("Operacion 1 de 3 (quedan 2)"));
        QCOMPARE(r.actual().Clase, pendientes::clase::PinIce);
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Avisando);
        QCoreApplication::processEvents();
        // Nothing of the next one before the clerk has read this one.
        QCOMPARE(r.numero(), 1);
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Avisando);
        QCOMPARE(sanaa_->conexiones, 0);
        r.continuar();
        // The payment the host shows paid is recorded and told; then the top-up.
        QVERIFY(esperar(r));
        QCOMPARE(r.numero(), 2);
        QCOMPARE(r.aviso().titulo, QString("Pago SANAA registrado"));
        QCOMPARE(server_->requests().size(), 0);
        r.continuar();
        QTRY_COMPARE(terminado.size(), 1);
        QCOMPARE(sanaa_->solicitudes.size(), 1);
        QCOMPARE(storage::TypedTable<storage::SanaaAuditoria>().all().size(), 1);
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(r.textoProgreso(), QString("Revisadas 3 operaciones"));
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(storage::TypedTable<storage::Ventas>().all().size(), 1);
    }

    // A top-up nobody answers holds the start for one round of its re-query with the sale's wait: one
    // request, and the ticks the top-up window gives its own re-queries (from the first, at tick 105, to its
    // give-up at tick 130), not a wait of its own.
    void anUnansweredTopUpWaitsOneRoundOfTheSalesWait() {
        OperacionPendiente recarga = testing::rigRecargaPendiente(816, "88887777");
        QVERIFY(pendientes::guardar(recarga));
        server_->setReply("reconsulta", ScriptedReply::silent());
        testing::KolbiRig rig(glo_, deployment_, port_);
        pendientes::EntornoRevision e = entorno(rig);
        e.timeoutTicks = pendientes::EntornoRevision{}.timeoutTicks; // the start's own
        RevisionPendientes r(glo_, e);
        r.iniciar();
        QTRY_COMPARE(server_->requests().size(), 1);
        for (int tick = 1; tick < 25; ++tick)
            r.tick();
        QCoreApplication::processEvents();
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Consultando);
        r.tick();
        QTRY_COMPARE(r.estado(), RevisionPendientes::Estado::Avisando);
        QVERIFY(r.aviso().seQueda);
        QCOMPARE(server_->requests().size(), 1);
    }

    // A record no answer settles can be ended by a supervisor after reading it: logged with the user and the
    // record's details. A notice whose record goes anyway offers nothing of the kind.
    void aSupervisorEndsARecordNoAnswerSettles() {
        OperacionPendiente recarga = testing::rigRecargaPendiente(816, "88887777");
        QVERIFY(pendientes::guardar(recarga));
        OperacionPendiente pin = pinIce();
        pin.Hora = QDateTime::currentDateTimeUtc().addSecs(60);
        QVERIFY(pendientes::guardar(pin));
        server_->setReply("reconsulta", ScriptedReply::closedEarly());
        testing::KolbiRig rig(glo_, deployment_, port_);
        RevisionPendientes r(glo_, entorno(rig));
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();
        QVERIFY(esperar(r));
        QVERIFY(r.aviso().seQueda);
        QVERIFY(r.puedeDarPorRevisada());
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression(QStringLiteral("^Operacion pendiente %1 dada por revisada por jefe "
                                                               "\\(Luis Jefe\\): .*88887777.*1234567-816")
                                                    .arg(recarga.Id)));
        QVERIFY(r.darPorRevisada("jefe", "Luis Jefe"));
        QCOMPARE(pendientes::todas().size(), 1); // the PIN's record is next
        // Kept in the terminal's audit table: who, when, which record and its text.
        const auto revisadas = pendientes::revisadas();
        QCOMPARE(revisadas.size(), 1);
        QCOMPARE(revisadas[0].TIPO, QString("PENDIENTE REVISADA"));
        QCOMPARE(revisadas[0].NUMEROVENDEDOR, QString("jefe"));
        QCOMPARE(revisadas[0].FECHA, storage::clock::dayNumber(QDate(2024, 3, 5)));
        QCOMPARE(revisadas[0].HORA, storage::clock::timeNumber(QTime(14, 5)));
        QCOMPARE(revisadas[0].CORRELATIVO, qint64(816));
        for (const QString& parte : {QString("Operacion pendiente %1 dada por revisada por jefe (Luis Jefe) el "
                                             "05/03/2024 14:05:00: Recarga Kolbi; ")
                                         .arg(recarga.Id),
                                     QString("Telefono: 88887777"), QString("Monto: 1,000.00"),
                                     QString("Documento: 1234567-816")})
            QVERIFY2(revisadas[0].EVENTO.contains(parte), qPrintable(revisadas[0].EVENTO));
        QVERIFY(esperar(r));
        QCOMPARE(r.actual().Clase, pendientes::clase::PinIce);
        QVERIFY(!r.aviso().seQueda);
        QVERIFY(!r.puedeDarPorRevisada());
        QVERIFY(!r.darPorRevisada("jefe", "Luis Jefe"));
        r.continuar();
        QTRY_COMPARE(terminado.size(), 1);
        QVERIFY(pendientes::todas().isEmpty());
    }

    void nothingPendingEndsFromTheEventLoop() {
        testing::KolbiRig rig(glo_, deployment_, port_);
        RevisionPendientes r(glo_, entorno(rig));
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();
        QVERIFY(terminado.isEmpty());
        QVERIFY(terminado.wait(1000));
        QCOMPARE(r.textoProgreso(), QString("Sin operaciones pendientes"));
        QVERIFY(server_->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRevisionPendientes)
#include "tst_revision_pendientes.moc"
