// A top-up's pending record: written with the document counter, ended with the sale's row or by a refusal,
// kept through a time-out; and the re-query of the records of the older pending-sale table at the next start.
#include "KolbiRig.h"

#include "fakes/TestTerminal.h"
#include "sales/telemas/Correlativo.h"
#include "sales/telemas/ReconsultaPendientes.h"
#include "sales/telemas/VentaPendiente.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::telemas;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;

namespace {
QVector<storage::Ventas> filas() {
    return storage::TypedTable<storage::Ventas>().all();
}

// A record as the top-up window leaves it when no reply came.
VentaPendiente pendiente(qint64 correlativo, const QString& telefono = QStringLiteral("88887777")) {
    VentaPendiente v;
    v.Operacion = QStringLiteral("ta_ice_rec");
    v.Cia = QStringLiteral("ICETA");
    v.Telefono = telefono;
    v.Monto = 1000;
    v.Correlativo = correlativo;
    v.Documento = QStringLiteral("1234567-%1").arg(correlativo);
    v.Vendedor = QStringLiteral("cajero1");
    v.NombreVendedor = QStringLiteral("Ana Mora");
    v.Hora = QDateTime::currentDateTimeUtc();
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
    // a confirmation records the sale and prints its receipt, a refusal ends the record, no answer keeps it
    // and tells the clerk.
    void restartAsksAboutEachPendingSale() {
        QVERIFY(telemas::pendientes::guardar(pendiente(816, "88881111")));
        QVERIFY(telemas::pendientes::guardar(pendiente(817, "88882222")));
        QVERIFY(telemas::pendientes::guardar(pendiente(818, "88883333")));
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
        QStringList avisos;
        EntornoReconsulta e;
        e.mostrar = [&](const link::LinkMessage& m) { avisos << m.text; };
        e.recibos = &rig.recibos();
        e.openTimeoutMs = 2000;
        ReconsultaPendientes r(glo_, e);
        QSignalSpy terminado(&r, &ReconsultaPendientes::terminado);
        r.iniciar();
        QTRY_COMPARE(terminado.size(), 1);

        QCOMPARE(server_->requests().size(), 3);
        for (const auto& request : server_->requests()) {
            QCOMPARE(request.operation, QString("reconsulta"));
            QCOMPARE(request.port, port_); // the KOLBI pool
        }
        QVERIFY(server_->requests()[0].raw.contains("<documento>1234567-816</documento>"));
        QVERIFY(server_->requests()[0].raw.contains("<idtrans>1234567-816</idtrans>"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroTransaccion, 5816);
        QVERIFY(QFile::exists(terminal_->filePath(testing::RigRecibo)));
        const auto quedan = telemas::pendientes::todas();
        QCOMPARE(quedan.size(), 1);
        QCOMPARE(quedan[0].Documento, QString("1234567-818"));
        QCOMPARE(avisos.size(), 2);
        QVERIFY2(avisos[0].contains("88882222") && avisos[0].contains("1234567-817"), qPrintable(avisos[0]));
        QCOMPARE(avisos[1], textoSinRespuesta(quedan[0]));
        QVERIFY(avisos[1].startsWith(QString::fromLatin1(MensajeTimeout)));
        QVERIFY(avisos[1].contains("88883333") && avisos[1].contains("1000") && avisos[1].contains("1234567-818"));
    }

    void nothingPendingEndsAtOnce() {
        testing::KolbiRig rig(glo_, deployment_, port_);
        EntornoReconsulta e;
        e.recibos = &rig.recibos();
        ReconsultaPendientes r(glo_, e);
        QSignalSpy terminado(&r, &ReconsultaPendientes::terminado);
        r.iniciar();
        QVERIFY(terminado.wait(1000));
        QVERIFY(server_->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVentaPendiente)
#include "tst_venta_pendiente.moc"
