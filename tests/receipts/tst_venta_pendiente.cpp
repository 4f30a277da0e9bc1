// A top-up's pending record: written with the document counter, ended with the sale's row or by a refusal,
// kept through a time-out; and the re-query of the records left over at the next start.
#include "KolbiRig.h"

#include "core/OperacionPendiente.h"
#include "fakes/TestTerminal.h"
#include "sales/telemas/Correlativo.h"
#include "sales/telemas/ReconsultaPendientes.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using namespace vexa;
using namespace vexa::telemas;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;

namespace {
QVector<storage::Ventas> filas() {
    return storage::TypedTable<storage::Ventas>().all();
}

// A record of a Kolbi top-up of 1000 colones to a favourite, as the top-up window leaves it when no reply came.
vexa::pendientes::OperacionPendiente recarga(qint64 correlativo, const QString& telefono) {
    vexa::pendientes::OperacionPendiente v = testing::rigRecargaPendiente(correlativo, telefono);
    v.Datos[QStringLiteral("NombreFavorito")] = QStringLiteral("Mama");
    return v;
}
} // namespace

class TestVentaPendiente : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> terminal_;
    std::unique_ptr<AuthServerDouble> server_;
    quint16 port_ = 0;
    ProcessState glo_;
    DeploymentSettings deployment_;

  private slots:
    void init() {
        terminal_ = std::make_unique<fakes::TestTerminal>();
        QString why;
        QVERIFY2(terminal_->openTables(&why), qPrintable(why));
        QVERIFY2(testing::rigConfiguracion(815, &why), qPrintable(why));
        server_ = std::make_unique<AuthServerDouble>();
        port_ = server_->listen();
        QVERIFY(port_ != 0);
        glo_ = ProcessState();
        deployment_ = DeploymentSettings(terminal_->filePath("vexa-deployment.ini"));
        testing::rigDeployment(deployment_);
    }
    void cleanup() {
        server_.reset();
        terminal_.reset();
    }

    // Re-queries `record` as the next start does, the operator's pool on `puerto`: its result (none when it
    // never ended), and the refusal's text in *motivo.
    // `hosts` moves the hosts from where the rig puts them (every one on 127.0.0.1).
    std::optional<ReconsultaPendientes::Resultado> reconsultar(const vexa::pendientes::OperacionPendiente& record,
                                                               quint16 puerto, QString* motivo = nullptr,
                                                               const std::function<void()>& hosts = {}) {
        testing::KolbiRig rig(glo_, deployment_, puerto);
        if (hosts)
            hosts();
        EntornoReconsulta e;
        e.recibos = &rig.recibos();
        ReconsultaPendientes r(glo_, e);
        QSignalSpy terminada(&r, &ReconsultaPendientes::terminada);
        r.consultar(record);
        if (!QTest::qWaitFor([&] { return !terminada.isEmpty(); }, 20000))
            return std::nullopt;
        if (motivo)
            *motivo = r.motivo();
        return terminada[0][0].value<ReconsultaPendientes::Resultado>();
    }

    // The record is there, with the sale's values, from the counter's commit until the reply.
    void recordGoesWithTheCounterAndEndsWithTheRow() {
        server_->setReply("ta_ice_rec", ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "4711"),
                                                             300));
        testing::KolbiRig rig(glo_, deployment_, port_);
        rig.controller().setNumero("88887777");
        rig.controller().setImprimirEnIngles(true);
        QVector<vexa::pendientes::OperacionPendiente> enVuelo;
        rig.alResponder = [&] { enVuelo = vexa::pendientes::todas(); };
        rig.vender("88887777", 1000);
        QTRY_COMPARE(server_->requests().size(), 1);
        const QVector<vexa::pendientes::OperacionPendiente> antes = vexa::pendientes::todas();
        QCOMPARE(antes.size(), 1);
        QCOMPARE(antes[0].Clase, QString("recarga"));
        QCOMPARE(antes[0].Ventana, QString("wnTeleMas"));
        QCOMPARE(antes[0].Documento, QString("1234567-816"));
        QCOMPARE(antes[0].Correlativo, 816);
        QCOMPARE(antes[0].Operacion, QString("ta_ice_rec"));
        QCOMPARE(antes[0].Cia, QString("ICETA"));
        QCOMPARE(antes[0].Telefono, QString("88887777"));
        QCOMPARE(antes[0].Monto, 100000); // cents
        QCOMPARE(antes[0].Vendedor, QString("cajero1"));
        QCOMPARE(antes[0].NombreVendedor, QString("Ana Mora"));
        QCOMPARE(antes[0].Datos.value("ImprimirEnIngles").toInt(), 1);
        QCOMPARE(antes[0].Datos.value("RecargarDeNuevo").toInt(), 1);
        QCOMPARE(antes[0].Datos.value("NombreFavorito").toString(), QString());
        QTRY_COMPARE(rig.terminadas(), 1);
        QCOMPARE(enVuelo.size(), 1); // still there when the reply reached the receipt
        QVERIFY(vexa::pendientes::todas().isEmpty());
        QCOMPARE(filas().size(), 1);
        QCOMPARE(filas()[0].NumeroTransaccion, 4711);
    }

    void refusalEndsTheRecordTimeOutKeepsIt_data() {
        QTest::addColumn<QString>("respuesta"); // "rechazo" or "silencio"
        QTest::addColumn<int>("quedan");
        QTest::newRow("refused by the operator") << "rechazo" << 0;
        QTest::newRow("no reply until the time-out") << "silencio" << 1;
    }
    void refusalEndsTheRecordTimeOutKeepsIt() {
        QFETCH(QString, respuesta);
        QFETCH(int, quedan);
        server_->setReply("ta_ice_rec", respuesta == "rechazo"
                                            ? ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000,
                                                                                              "0", "14"))
                                            : ScriptedReply::silent());
        server_->setReply("reconsulta", ScriptedReply::silent());
        testing::KolbiRig rig(glo_, deployment_, port_);
        rig.vender("88887777", 1000);
        if (respuesta == "rechazo") {
            QTRY_COMPARE(rig.terminadas(), 1);
        } else {
            QTRY_COMPARE(server_->requests().size(), 1);
            // The re-queries open connections of their own; the window's counter stands still while they open.
            QElapsedTimer waited;
            waited.start();
            while (rig.mensajes.isEmpty() && waited.elapsed() < 60000) {
                rig.controller().tick();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            QVERIFY(!rig.mensajes.isEmpty());
            QCOMPARE(rig.mensajes.last(), QString::fromLatin1(MensajeTimeout));
        }
        QCOMPARE(vexa::pendientes::todas().size(), quedan);
        QVERIFY(filas().isEmpty());
    }

    // A counter that cannot be written leaves no record either: both go in one transaction.
    void failedWriteOfTheRecordKeepsTheCounter() {
        storage::Configuracion c;
        QString error;
        QVERIFY(!AvanzarCorrelativo(&c, &error, [](const storage::Configuracion&, storage::Error* e) {
            e->code = storage::code::FileSystemError;
            e->message = QStringLiteral("disco lleno");
            return false;
        }));
        QVERIFY2(error.contains("disco lleno"), qPrintable(error));
        QVERIFY(LeerConfiguracion(&c));
        QCOMPARE(c.CORRELATIVOACTUAL, 815);
        QVERIFY(vexa::pendientes::todas().isEmpty());
    }

    // At the next start: each record is asked about with reconsulta (its own documento, the operator's pool);
    // a confirmation records the sale, offers its receipt and ends the record; a refusal and no answer are
    // reported (the start-up check tells the clerk) and leave the record to it.
    void restartAsksAboutEachPendingSale() {
        QVector<vexa::pendientes::OperacionPendiente> records{recarga(816, "88881111"), recarga(817, "88882222"),
                                                              recarga(818, "88883333")};
        for (auto& r : records)
            QVERIFY(vexa::pendientes::guardar(r));
        connect(server_.get(), &AuthServerDouble::requestReceived, this,
                [this](const fakes::ReceivedRequest& r) {
                    const QString doc =
                        QRegularExpression("<documento>([^<]*)</documento>").match(r.raw).captured(1);
                    if (doc.endsWith("-816"))
                        server_->queueReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi(
                                                              "88881111", 1000, "5816")));
                    else if (doc.endsWith("-817"))
                        server_->queueReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi(
                                                              "88882222", 1000, "0", "14")));
                    else
                        server_->queueReply("reconsulta", ScriptedReply::closedEarly());
                });
        testing::KolbiRig rig(glo_, deployment_, port_);
        QStringList preguntas;
        QStringList alPreguntar; // the records left when the print question comes: after the row's commit
        rig.alPreguntar = [&] {
            preguntas << "imprimir";
            for (const auto& record : vexa::pendientes::todas())
                alPreguntar << record.Documento;
        };
        EntornoReconsulta e;
        e.recibos = &rig.recibos();
        e.openTimeoutMs = 2000;
        ReconsultaPendientes r(glo_, e);
        QSignalSpy terminada(&r, &ReconsultaPendientes::terminada);
        QList<ReconsultaPendientes::Resultado> resultados;
        for (const auto& record : records) {
            r.consultar(record);
            QVERIFY(terminada.isEmpty()); // never from within the call
            QTRY_COMPARE(terminada.size(), 1);
            resultados << terminada.takeFirst().at(0).value<ReconsultaPendientes::Resultado>();
        }
        QCOMPARE(resultados, (QList<ReconsultaPendientes::Resultado>{ReconsultaPendientes::Resultado::Registrada,
                                                                     ReconsultaPendientes::Resultado::Rechazada,
                                                                     ReconsultaPendientes::Resultado::SinRespuesta}));
        QCOMPARE(r.motivo(), QString()); // the last one got no refusal

        QCOMPARE(server_->requests().size(), 3);
        for (const auto& request : server_->requests()) {
            QCOMPARE(request.operation, QString("reconsulta"));
            QCOMPARE(request.port, port_); // the KOLBI pool
        }
        QCOMPARE(server_->requests()[0].raw, QByteArray("<?xml version=\"1.0\"?>\r\n"
                                                        "<raiz>\r\n"
                                                        "  <operacion>reconsulta</operacion>\r\n"
                                                        "  <documento>1234567-816</documento>\r\n"
                                                        "  <idtrans>1234567-816</idtrans>\r\n"
                                                        "</raiz>"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroTransaccion, 5816);
        QCOMPARE(rows[0].CodigoVendedor, QString("cajero1"));
        QCOMPARE(rows[0].RacZip, QString("Mama")); // the favourite's name the record kept
        QCOMPARE(preguntas.size(), 1);             // the receipt was offered
        // The confirmed one's record went in the transaction of its row.
        QCOMPARE(alPreguntar, (QStringList{"1234567-817", "1234567-818"}));
        QVERIFY(QFile::exists(terminal_->filePath(testing::RigRecibo)));
        QVERIFY(glo_.MENSAJESERVIDOR.startsWith("Tiempo Aire 50688881111 Monto: 1000 Expira: 30 dias\r\n"));
        // The confirmed one is gone with its row; the other two are the start-up check's to tell.
        const auto quedan = vexa::pendientes::todas();
        QCOMPARE(quedan.size(), 2);
        QCOMPARE(quedan[0].Documento, QString("1234567-817"));
        QCOMPARE(quedan[1].Documento, QString("1234567-818"));
        const QString sinRespuesta = textoSinRespuesta(quedan[1]);
        QVERIFY(sinRespuesta.startsWith(QString::fromLatin1(MensajeTimeout) + "|"));
        QVERIFY2(sinRespuesta.contains("88883333") && sinRespuesta.contains("1,000.00") &&
                     sinRespuesta.contains("1234567-818") && sinRespuesta.contains("proximo inicio"),
                 qPrintable(sinRespuesta));
    }

    // One reading of a top-up reply's code, wherever the reply comes in: the window with its receipt step, and
    // the re-query at the next start. "00" records the sale and ends its record with the row; any other code
    // ("001" too) is a refusal that records nothing and ends the record; a reply without its code says nothing,
    // so nothing is recorded and the record stays. A reply about another operation settles nothing either.
    void replyIsReadOneWayByTheWindowAndTheRequery_data() {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<bool>("ventana"); // the window reads it (it waits on past another operation's reply)
        QTest::addColumn<int>("resultado"); // ReconsultaPendientes::Resultado, the re-query's reading
        using R = ReconsultaPendientes::Resultado;
        const QByteArray hecha = testing::rigRespuestaKolbi("88887777", 1000, "5816");
        const QByteArray codigo = "<errorcode>00</errorcode>";
        QTest::newRow("00") << hecha << true << int(R::Registrada);
        QTest::newRow("another code") << testing::rigRespuestaKolbi("88887777", 1000, "5816", "14") << true
                                      << int(R::Rechazada);
        QTest::newRow("001") << testing::rigRespuestaKolbi("88887777", 1000, "5816", "001") << true
                             << int(R::Rechazada);
        QTest::newRow("no code") << QByteArray(hecha).replace(codigo, "") << true << int(R::SinRespuesta);
        QTest::newRow("empty code") << QByteArray(hecha).replace(codigo, "<errorcode></errorcode>") << true
                                    << int(R::SinRespuesta);
        // A confirmed amount its row (DECIMAL(7,2)) cannot hold is a malformed reply, never a wrapped or zero row.
        QTest::newRow("amount past its row") << testing::rigRespuestaKolbi("88887777", 100000, "5816") << true
                                             << int(R::SinRespuesta);
        // A confirmation without an amount (none, or 0) says no top-up: never a row of nothing.
        QTest::newRow("no amount") << QByteArray(hecha).replace("<valor>1000</valor>", "") << true
                                   << int(R::SinRespuesta);
        QTest::newRow("amount of 0") << testing::rigRespuestaKolbi("88887777", 0, "5816") << true
                                     << int(R::SinRespuesta);
        QTest::newRow("amount past 64 bits")
            << QByteArray(hecha).replace("<valor>1000</valor>", "<valor>99999999999999999</valor>") << true
            << int(R::SinRespuesta);
        QTest::newRow("another operation")
            << QByteArray(hecha).replace("<operacion>ta_ice_rec</operacion>", "<operacion>saldo</operacion>")
            << false << int(R::SinRespuesta);
        // What the server answers a re-query of a documento it has no sale for.
        QTest::newRow("sale not found") << AuthServerDouble::replyXml({{"operacion", "reconsulta"},
                                                                       {"errorcode", "14"},
                                                                       {"errordes", "Transaccion no encontrada"}})
                                        << false << int(R::Rechazada);
    }
    void replyIsReadOneWayByTheWindowAndTheRequery() {
        QFETCH(QByteArray, respuesta);
        QFETCH(bool, ventana);
        QFETCH(int, resultado);
        using R = ReconsultaPendientes::Resultado;
        const R esperado = R(resultado);
        const auto quedan = [] { return vexa::pendientes::todas().size(); };
        if (ventana) {
            server_->setReply("ta_ice_rec", ScriptedReply::whole(respuesta));
            testing::KolbiRig rig(glo_, deployment_, port_);
            rig.vender("88887777", 1000);
            QTRY_VERIFY(rig.terminadas() == 1 || !rig.mensajes.isEmpty());
            QCOMPARE(filas().size(), esperado == R::Registrada ? 1 : 0);
            QCOMPARE(quedan(), esperado == R::SinRespuesta ? 1 : 0);
            const QStringList dichos = rig.mensajes + rig.mensajesRecibo().texts();
            for (const QString& m : dichos)
                QVERIFY2(!m.contains("exitosa"), qPrintable(m)); // never a success for what was not confirmed
            if (esperado == R::Rechazada)
                QVERIFY2(dichos.size() == 1 && dichos[0].endsWith(" - Transaccion no existe"), qPrintable(dichos.join('/')));
            if (esperado == R::SinRespuesta)
                QVERIFY2(dichos.size() == 1 &&
                             (dichos[0].contains("no trae el codigo de resultado") ||
                              dichos[0].contains("el numero de \"valor\" esta fuera de rango")) &&
                             dichos[0].contains("CALL CENTER"),
                         qPrintable(dichos.join('/')));
            // The record the window left is the one the next start asks about.
            for (const auto& r : vexa::pendientes::todas())
                QVERIFY(vexa::pendientes::borrar(r.Id));
            for (const auto& f : filas())
                QVERIFY(storage::TypedTable<storage::Ventas>().remove(f));
        }
        auto record = recarga(816, "88887777");
        QVERIFY(vexa::pendientes::guardar(record));
        server_->setReply("reconsulta", ScriptedReply::whole(respuesta));
        QString motivo;
        QCOMPARE(reconsultar(record, port_, &motivo), std::optional<R>(esperado));
        QCOMPARE(filas().size(), esperado == R::Registrada ? 1 : 0);
        // A refusal is reported for the start-up check to end the record with a word to the clerk.
        QCOMPARE(quedan(), esperado == R::Registrada ? 0 : 1);
        QCOMPARE(motivo.isEmpty(), esperado != R::Rechazada);
    }

    // What settles a record at the next start, whichever of its two forms the answer takes (the top-up's own
    // reply, or the server's "reconsulta" reply): "00" with an amount its row holds records the sale and ends
    // the record with its row; a refusal about the top-up (the top-up's own, one naming its documento, or "no
    // such sale") ends it with the server's word for the clerk; an answer that is malformed (no amount, none
    // the row can hold), about another sale or operation, or says the server could not look keeps the record
    // and records nothing.
    void requerySettlesOnlyOnAnAnswerAboutTheTopUp_data() {
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<int>("resultado"); // ReconsultaPendientes::Resultado
        QTest::addColumn<QString>("motivo");
        using R = ReconsultaPendientes::Resultado;
        const QByteArray hecha = testing::rigRespuestaKolbi("88887777", 1000, "5816");
        const auto como = [](QByteArray r, const char* op) {
            return r.replace("<operacion>ta_ice_rec</operacion>", QByteArray("<operacion>") + op + "</operacion>");
        };
        const auto valor = [](QByteArray r, const QByteArray& v) {
            return r.replace("<valor>1000</valor>", v.isNull() ? QByteArray() : "<valor>" + v + "</valor>");
        };
        const QByteArray fecha = QByteArray::number(vexa::storage::clock::dayNumber(QDate(2024, 3, 5)));
        const QByteArray horaVenta = QByteArray::number(vexa::storage::clock::timeNumber(QTime(14, 5)));
        const auto dia = [fecha](QByteArray r, const QByteArray& d) {
            return r.replace("<fecha>" + fecha + "</fecha>", "<fecha>" + d + "</fecha>");
        };
        const auto hora = [horaVenta](QByteArray r, const QByteArray& h) {
            return r.replace("<hora>" + horaVenta + "</hora>", "<hora>" + h + "</hora>");
        };
        const auto documento = [](QByteArray r, const char* d) {
            return r.replace("<errorcode>", QByteArray("<documento>") + d + "</documento><errorcode>");
        };
        const auto codigo = [](QByteArray r, const char* c, const char* des) {
            return r.replace("<errorcode>00</errorcode>", QByteArray("<errorcode>") + c + "</errorcode>")
                .replace("<errordes>Recarga exitosa</errordes>", QByteArray("<errordes>") + des + "</errordes>");
        };
        for (const char* op : {"ta_ice_rec", "reconsulta"}) {
            const QByteArray r = como(hecha, op);
            const auto fila = [op](const char* caso) -> QTestData& {
                return QTest::newRow(qPrintable(QString("%1, %2").arg(op, caso)));
            };
            fila("00 with its amount") << r << int(R::Registrada) << "";
            fila("00 naming its documento") << documento(r, "1234567-816") << int(R::Registrada) << "";
            fila("00 without an amount") << valor(r, {}) << int(R::SinRespuesta) << "";
            fila("00 with an empty amount") << valor(r, "") << int(R::SinRespuesta) << "";
            fila("00 with no number for the amount") << valor(r, "mil") << int(R::SinRespuesta) << "";
            fila("00 with an amount of 0") << valor(r, "0") << int(R::SinRespuesta) << "";
            fila("00 with a negative amount") << valor(r, "-1000") << int(R::SinRespuesta) << "";
            fila("00 with an amount past its row") << valor(r, "100000") << int(R::SinRespuesta) << "";
            fila("00 with a day past its row") << dia(r, "9223372036854775800") << int(R::SinRespuesta) << "";
            fila("00 with a time past the day") << hora(r, "8640001") << int(R::SinRespuesta) << "";
            fila("00 about another sale") << documento(r, "1234567-817") << int(R::SinRespuesta) << "";
            fila("refusal naming its documento")
                << documento(codigo(r, "05", "Monto invalido"), "1234567-816") << int(R::Rechazada)
                << "Monto invalido";
            fila("refusal about another sale")
                << documento(codigo(r, "05", "Monto invalido"), "1234567-817") << int(R::SinRespuesta)
                << "";
            fila("the server could not look")
                << codigo(r, "99", "Operacion no disponible") << int(R::SinRespuesta)
                << "Operacion no disponible";
            fila("the server could not look, naming its documento")
                << documento(codigo(r, "99", "Operacion no disponible"), "1234567-816") << int(R::SinRespuesta)
                << "Operacion no disponible";
        }
        // The top-up's own reply refuses it, though it names no documento.
        QTest::newRow("ta_ice_rec, refusal") << codigo(hecha, "05", "Monto invalido") << int(R::Rechazada)
                                             << "Monto invalido";
        // The server's "no such sale" names no documento either; any other refusal of the re-query's own
        // that does not name it says nothing of this top-up.
        QTest::newRow("reconsulta, no such sale")
            << AuthServerDouble::replyXml(
                   {{"operacion", "reconsulta"}, {"errorcode", "14"}, {"errordes", "Transaccion no encontrada"}})
            << int(R::Rechazada) << "Transaccion no encontrada";
        QTest::newRow("reconsulta, another refusal")
            << AuthServerDouble::replyXml(
                   {{"operacion", "reconsulta"}, {"errorcode", "05"}, {"errordes", "Solicitud incompleta"}})
            << int(R::SinRespuesta) << "Solicitud incompleta";
        // Another top-up operation's reply, and the service down, are about no sale of this record.
        QTest::newRow("ta_fmovil_rec, 00") << como(hecha, "ta_fmovil_rec") << int(R::SinRespuesta) << "";
        QTest::newRow("socket_abajo") << AuthServerDouble::replyXml({{"operacion", "socket_abajo"}})
                                      << int(R::SinRespuesta) << "";
    }
    void requerySettlesOnlyOnAnAnswerAboutTheTopUp() {
        QFETCH(QByteArray, respuesta);
        QFETCH(int, resultado);
        QFETCH(QString, motivo);
        using R = ReconsultaPendientes::Resultado;
        const R esperado = R(resultado);
        auto record = recarga(816, "88887777");
        QVERIFY(vexa::pendientes::guardar(record));
        server_->setReply("reconsulta", ScriptedReply::whole(respuesta));
        QString dicho;
        QCOMPARE(reconsultar(record, port_, &dicho), std::optional<R>(esperado));
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(dicho, motivo);
        const auto rows = filas();
        QCOMPARE(rows.size(), esperado == R::Registrada ? 1 : 0);
        if (esperado == R::Registrada) {
            QCOMPARE(rows[0].NumeroTransaccion, 5816);
            QCOMPARE(rows[0].ValorTarjeta, 100000); // cents
            QCOMPARE(rows[0].CodigoCompania, QString("ICETA")); // the top-up's own receipt
            QVERIFY(vexa::pendientes::todas().isEmpty());     // gone with its row
        } else {
            // Refused: the start-up check ends it with the word; otherwise it stays, untouched.
            const auto quedan = vexa::pendientes::todas();
            QCOMPARE(quedan.size(), 1);
            QCOMPARE(quedan[0].Documento, QString("1234567-816"));
        }
        QVERIFY(!glo_.MENSAJESERVIDOR.contains("Monto: 0 ")); // never a top-up of nothing
    }

    // The host the top-up went to does not answer (nothing listens there any more): the re-query goes on to
    // the operator's own hosts, its first and then its alternate, as a sale connects, and settles the record
    // there. ServidorActual stays where the configuration has it: a check at the start moves no host that the
    // run's windows start from.
    void requeryGoesOnThroughTheOperatorsHosts_data() {
        QTest::addColumn<bool>("grabado");   // the record keeps where the top-up went
        QTest::addColumn<QString>("kolbi");  // ServidorKolbi
        QTest::addColumn<QString>("alterno"); // ServidorKolbiAlterno
        // 127.0.0.1 is the live server; nothing listens on 127.0.0.2.
        QTest::newRow("first host") << true << "127.0.0.1" << "127.0.0.2";
        QTest::newRow("its alternate") << true << "127.0.0.2" << "127.0.0.1";
        QTest::newRow("no host kept, its alternate") << false << "127.0.0.2" << "127.0.0.1";
    }
    void requeryGoesOnThroughTheOperatorsHosts() {
        QFETCH(bool, grabado);
        QFETCH(QString, kolbi);
        QFETCH(QString, alterno);
        auto record = recarga(816, "88887777");
        if (grabado) {
            record.Datos[vexa::pendientes::DatoHost] = QStringLiteral("127.0.0.4"); // the server it went to is gone
            record.Datos[vexa::pendientes::DatoPuerto] = int(port_);
        }
        QVERIFY(vexa::pendientes::guardar(record));
        server_->setReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "5816")));
        const QString configurado = QStringLiteral("127.0.0.3"); // ServidorActual as the configuration has it
        QCOMPARE(reconsultar(record, port_, nullptr,
                             [&] {
                                 glo_.ServidorActual = configurado;
                                 glo_.ServidorKolbi = kolbi;
                                 glo_.ServidorKolbiAlterno = alterno;
                             }),
                 std::optional(ReconsultaPendientes::Resultado::Registrada));
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(server_->requests()[0].operation, QString("reconsulta"));
        QCOMPARE(filas().size(), 1);
        QVERIFY(vexa::pendientes::todas().isEmpty());
        QCOMPARE(glo_.ServidorActual, configurado);
        QCOMPARE(glo_.ServidorKolbi, kolbi);
        QCOMPARE(glo_.ServidorKolbiAlterno, alterno);
    }

    // The record keeps the host and port the top-up went to, and the next start asks there first, though the
    // operator's pool has moved to another server since.
    void requeryGoesFirstWhereTheSaleWent() {
        server_->setReply("ta_ice_rec", ScriptedReply::silent());
        {
            testing::KolbiRig rig(glo_, deployment_, port_);
            rig.vender("88887777", 1000);
            QTRY_COMPARE(server_->requests().size(), 1);
            QTRY_VERIFY(vexa::pendientes::todas().value(0).Datos.contains(vexa::pendientes::DatoPuerto));
            rig.controller().cerrando(); // the window goes; the record stays
        }
        const auto quedan = vexa::pendientes::todas();
        QCOMPARE(quedan.size(), 1);
        QCOMPARE(quedan[0].Datos.value("Host").toString(), QString("127.0.0.1"));
        QCOMPARE(quedan[0].Datos.value("Puerto").toInt(), int(port_));

        AuthServerDouble otro; // where the Kolbi pool points at the next start
        const quint16 otroPuerto = otro.listen();
        QVERIFY(otroPuerto != 0);
        server_->setReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "5816")));
        otro.setReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi("88887777", 1000, "0", "14")));
        QCOMPARE(reconsultar(quedan[0], otroPuerto), std::optional(ReconsultaPendientes::Resultado::Registrada));
        QCOMPARE(server_->requests().size(), 2);
        QCOMPARE(server_->requests()[1].operation, QString("reconsulta"));
        QVERIFY(otro.requests().isEmpty());
        QCOMPARE(filas().size(), 1);
        QVERIFY(vexa::pendientes::todas().isEmpty());
    }

    // A record without a host (written before the host was kept, or the write failed) is asked about on the
    // operator's pool.
    void requeryWithoutAHostTakesTheOperatorsPool() {
        auto record = recarga(816, "88881111");
        QVERIFY(vexa::pendientes::guardar(record));
        AuthServerDouble otro;
        const quint16 otroPuerto = otro.listen();
        QVERIFY(otroPuerto != 0);
        otro.setReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi("88881111", 1000, "5816")));
        QCOMPARE(reconsultar(record, otroPuerto), std::optional(ReconsultaPendientes::Resultado::Registrada));
        QCOMPARE(otro.requests().size(), 1);
        QVERIFY(server_->requests().isEmpty());
    }

    // A sale whose row is there already (it was recorded, then the terminal stopped before the record went)
    // is not recorded again: the record goes, nothing is printed.
    void confirmedSaleAlreadyRecordedIsNotRecordedTwice() {
        auto record = recarga(816, "88881111");
        QVERIFY(vexa::pendientes::guardar(record));
        storage::Ventas row;
        row.NumeroTransaccion = 5816;
        row.CodigoCompania = "ICETA";
        QVERIFY(storage::TypedTable<storage::Ventas>().add(row));
        server_->setReply("reconsulta", ScriptedReply::whole(testing::rigRespuestaKolbi("88881111", 1000, "5816")));
        testing::KolbiRig rig(glo_, deployment_, port_);
        int preguntas = 0;
        rig.alPreguntar = [&] { ++preguntas; };
        EntornoReconsulta e;
        e.recibos = &rig.recibos();
        ReconsultaPendientes r(glo_, e);
        QSignalSpy terminada(&r, &ReconsultaPendientes::terminada);
        r.consultar(record);
        QTRY_COMPARE(terminada.size(), 1);
        QCOMPARE(terminada[0][0].value<ReconsultaPendientes::Resultado>(), ReconsultaPendientes::Resultado::Registrada);
        QCOMPARE(filas().size(), 1);
        QCOMPARE(preguntas, 0);
        QVERIFY(!QFile::exists(terminal_->filePath(testing::RigRecibo)));
        QVERIFY(vexa::pendientes::todas().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVentaPendiente)
#include "tst_venta_pendiente.moc"
