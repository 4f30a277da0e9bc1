// The start-up check of the operations left in flight, without a screen, against the authorisation double and
// the SANAA double on loopback: what each kind sends, what the clerk is told, and whether its record stays.
#include "fakes/AuthServerDouble.h"
#include "fakes/SanaaDouble.h"
#include "fakes/TestTerminal.h"
#include "receipts/KolbiRig.h"
#include "services/pendientes/RevisionPendientes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::SanaaDouble;
using vexa::fakes::ScriptedReply;
using vexa::pendientes::OperacionPendiente;
using vexa::pendientes::RevisionPendientes;

namespace {

const QDateTime kAhora(QDate(2024, 3, 5), QTime(14, 5));
constexpr qint64 kAviso = 1234567890;

OperacionPendiente pagoSanaa(const QString& clase) {
    OperacionPendiente op;
    op.Clase = clase;
    op.Cia = "SANAA";
    op.Ventana = "wnPagoSANAA";
    op.Aviso = QString::number(kAviso);
    op.Monto = 24115;
    op.Correlativo = 7;
    op.Vendedor = "cajero1";
    op.NombreVendedor = "Ana Mora";
    if (clase == pendientes::clase::ReversoSanaa)
        op.Datos = {{"Confirmacion", "7000000001"}};
    return op;
}

OperacionPendiente pinIce() {
    OperacionPendiente op;
    op.Clase = pendientes::clase::PinIce;
    op.Operacion = "vender";
    op.Cia = "MOV";
    op.Ventana = "wnTeleMas";
    op.Producto = "PREPAGO MOVIL";
    op.Monto = 250000;
    op.Vendedor = "cajero1";
    op.NombreVendedor = "Ana Mora";
    return op;
}

SanaaDouble::Factura factura(bool pagado) {
    SanaaDouble::Factura f;
    f.aviso = kAviso;
    f.cuenta = "000100200300";
    f.nombre = "JOSE PENA SOLANO";
    f.total = 24115;
    f.agua = 24115;
    f.pagado = pagado;
    f.bcid = "BC000000000000000101";
    return f;
}

} // namespace

class TestRevisionPendientes : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> t_;
    std::unique_ptr<AuthServerDouble> server_;
    std::unique_ptr<SanaaDouble> sanaa_;
    quint16 port_ = 0;
    ProcessState glo_;
    DeploymentSettings deployment_;

    void config(const QString& sanaaIp) {
        QString why;
        QVERIFY2(testing::rigConfiguracion(815, &why), qPrintable(why));
        storage::Configuracion c = fakes::configRecord1OrEmpty();
        c.SANAA_IP = sanaaIp;
        c.SANAA_PUERTO = QString::number(sanaa_->port());
        c.CODIGOBANCO = "3";
        c.CODIGOCAJA = "CJ01";
        c.CORELATIVOSANAA = 7;
        QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
    }

    pendientes::EntornoRevision entorno(testing::KolbiRig& rig) {
        pendientes::EntornoRevision e;
        e.recibos = &rig.recibos();
        e.openTimeoutMs = 3000;
        e.openTimeoutSanaaMs = 3000;
        e.timeoutTicks = 4;
        e.tickIntervalMs = 0; // the test ticks
        e.reloj = [] { return kAhora; };
        return e;
    }

    // Waits, ticking, until the check shows a notice or ends.
    static bool esperar(RevisionPendientes& r) {
        return QTest::qWaitFor(
            [&] {
                r.tick();
                return r.estado() == RevisionPendientes::Estado::Avisando ||
                       r.estado() == RevisionPendientes::Estado::Terminada;
            },
            20000);
    }

  private slots:
    void init() {
        t_ = std::make_unique<fakes::TestTerminal>();
        QString why;
        QVERIFY2(t_->openTables(&why), qPrintable(why));
        server_ = std::make_unique<AuthServerDouble>();
        port_ = server_->listen();
        QVERIFY(port_ != 0);
        sanaa_ = std::make_unique<SanaaDouble>();
        QVERIFY(sanaa_->listen() != 0);
        config("127.0.0.1");
        glo_ = ProcessState();
        deployment_ = DeploymentSettings(t_->filePath("vexa-deployment.ini"));
        testing::rigDeployment(deployment_);
    }
    void cleanup() {
        sanaa_.reset();
        server_.reset();
        t_.reset();
    }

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
        QTest::newRow("top-up: connection closed, no reply")
            << recarga << "cierra"
            << "Aviso"
            << QStringList{"Intento de recarga timeout", "88887777", "1234567-816", "proximo inicio"} << true
            << 0;
        QTest::newRow("top-up: no reply until the time-out")
            << recarga << "calla"
            << "Aviso" << QStringList{"Intento de recarga timeout", "proximo inicio"} << true << 0;
        QTest::newRow("SANAA payment the host shows paid")
            << pago << "pagado"
            << "Pago SANAA sin registrar"
            << QStringList{"como PAGADO",   "Aviso: 1234567890",
                           "Monto: 241.15", "Vendedor: cajero1",
                           "Hora: ",        "el cierre y el archivo de reconciliacion no lo incluiran"}
            << false << 0;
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
                           "No se sabe si el pago se proceso", "Monto: 241.15"}
            << false << 0;
        QTest::newRow("SANAA payment, host not configured")
            << pago << "sin host"
            << "Pago SANAA sin confirmar"
            << QStringList{"SANAA_IP", "No se sabe si el pago se proceso", "proximo inicio"} << true << 0;
        QTest::newRow("SANAA reversal the host made")
            << reverso << "no pagado"
            << "Reversion SANAA sin registrar"
            << QStringList{"como NO PAGADO: la reversion se hizo", "Aviso: 1234567890",
                           "seguiran incluyendo el pago"}
            << false << 0;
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
        QVERIFY(esperar(r));
        QCOMPARE(r.textoProgreso(), QString("Operacion 2 de 3 (quedan 1)"));
        QCOMPARE(r.aviso().titulo, QString("Pago SANAA sin registrar"));
        QVERIFY(server_->requests().isEmpty());
        r.continuar();
        QTRY_COMPARE(terminado.size(), 1);
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(r.textoProgreso(), QString("Revisadas 3 operaciones"));
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(storage::TypedTable<storage::Ventas>().all().size(), 1);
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
