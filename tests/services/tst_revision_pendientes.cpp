// The start-up check of the operations left in flight, without a screen, against the authorisation double and
// the SANAA double on loopback: what each kind sends, what the clerk is told, and whether its record stays.
#include "fakes/AuthServerDouble.h"
#include "fakes/SanaaDouble.h"
#include "fakes/TestTerminal.h"
#include "receipts/KolbiRig.h"
#include "platform/storage/Clock.h"
#include "services/pendientes/RevisionPendientes.h"
#include "services/sanaa/ArchivoReconciliacion.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/sanaa/PagoSanaa.h"

#include <QRegularExpression>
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
                           "No se sabe si el pago se proceso", "Monto: 241.15"}
            << false << 0;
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
        // The payment the host shows paid is recorded without a word; then the top-up.
        QTRY_COMPARE(terminado.size(), 1);
        QCOMPARE(sanaa_->solicitudes.size(), 1);
        QCOMPARE(storage::TypedTable<storage::SanaaAuditoria>().all().size(), 1);
        QCOMPARE(server_->requests().size(), 1);
        QCOMPARE(r.textoProgreso(), QString("Revisadas 3 operaciones"));
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(storage::TypedTable<storage::Ventas>().all().size(), 1);
    }

    // A SANAA record is settled from the audit table first, then from the host's consult: a payment the host
    // shows paid is recorded (the consult's fields, the record's clerk and day) and its receipt printed, and
    // it is in that day's closing and reconciliation file; a reversal the host made is marked with the
    // record's supervisor and time; one already in the table ends without a consult. None of them says a
    // word to the clerk, and every record ends.
    void sanaaRecordsEndInTheAuditTable_data() {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QString>("previa"); // the notice's audit row: "", "antes", "despues", "antes reversada"
        QTest::addColumn<bool>("hostPagado");      // the bill as the host shows it
        QTest::addColumn<QString>("confirmacion"); // the one the consult of the paid bill gives
        QTest::addColumn<bool>("consulta");        // the host is asked
        QTest::addColumn<int>("filas");            // audit rows afterwards
        QTest::addColumn<int>("recibos");
        QTest::addColumn<QByteArray>("archivo");   // the date's reconciliation file

        const QString pago = pendientes::clase::PagoSanaa;
        const QString reverso = pendientes::clase::ReversoSanaa;
        // Bank, notice, BCID, confirmation, date, amount in cents, CR LF.
        const QByteArray linea = "3" "1234567890" "BC000000000000000101" "7000000042" "20240305" "0000024115" "\r\n";
        QTest::newRow("payment the host shows paid")
            << pago << "" << true << "7000000042" << true << 1 << 1 << linea;
        QTest::newRow("payment the host shows paid, the consult without its confirmation")
            << pago << "" << true << "" << true << 1 << 1
            << QByteArray("3" "1234567890" "BC000000000000000101" "          " "20240305" "0000024115" "\r\n");
        QTest::newRow("payment after an earlier one of the notice, reversed")
            << pago << "antes reversada" << true << "7000000042" << true << 2 << 1 << linea;
        QTest::newRow("payment paid again and recorded after the record")
            << pago << "despues" << true << "7000000042" << false << 1 << 0
            << QByteArray("3" "1234567890" "BC000000000000000101" "7000000001" "20240305" "0000024115" "\r\n");
        QTest::newRow("payment of an older record (no last row kept), paid again and recorded that day")
            << pago << "despues, registro antiguo" << true << "7000000042" << false << 1 << 0
            << QByteArray("3" "1234567890" "BC000000000000000101" "7000000001" "20240305" "0000024115" "\r\n");
        QTest::newRow("reversal the host made")
            << reverso << "antes" << false << "" << true << 1 << 0 << QByteArray();
        QTest::newRow("reversal already marked")
            << reverso << "antes reversada" << false << "" << false << 1 << 0 << QByteArray();
    }

    void sanaaRecordsEndInTheAuditTable() {
        QFETCH(QString, clase);
        QFETCH(QString, previa);
        QFETCH(bool, hostPagado);
        QFETCH(QString, confirmacion);
        QFETCH(bool, consulta);
        QFETCH(int, filas);
        QFETCH(int, recibos);
        QFETCH(QByteArray, archivo);

        const qint64 dia = storage::clock::dayNumber(kAhora.date());
        auto filaPrevia = [&](bool reversada) {
            GrupoSanaa pagado;
            pagado.Aviso = kAviso;
            pagado.BCID = "BC000000000000000101";
            pagado.Confirmacion = "7000000001";
            pagado.TotalPagar = 24115;
            storage::SanaaAuditoria f = sanaa::filaDePago(pagado, dia, "cajero2", "Eva Rojas");
            if (reversada) {
                f.Reversado = 1;
                f.CODIGOSUPERVISOR = "otro";
                f.HORAREVERSION = 100;
            }
            QString error;
            QVERIFY2(sanaa::agregarAuditoria(f, &error), qPrintable(error));
        };
        if (previa.startsWith("antes"))
            filaPrevia(previa == "antes reversada");
        OperacionPendiente op = pagoSanaa(clase);
        op.Hora = QDateTime(kAhora.date(), QTime(10, 30));
        if (clase == pendientes::clase::ReversoSanaa)
            op.Vendedor = "jefe";
        else if (previa.endsWith("registro antiguo"))
            op.Datos = {{"BCID", "BC000000000000000101"}};
        else
            op.Datos = {{"BCID", "BC000000000000000101"}, {"FilaAuditoria", sanaa::ultimaFilaAuditoria()}};
        QVERIFY(pendientes::guardar(op));
        if (previa.startsWith("despues"))
            filaPrevia(false);
        SanaaDouble::Factura f = factura(hostPagado);
        f.confirmacion = confirmacion;
        sanaa_->agregar(f);

        testing::KolbiRig rig(glo_, deployment_, port_);
        pendientes::EntornoRevision e = entorno(rig);
        int impresos = 0;
        e.imprimirReciboSanaa = [&] {
            ++impresos;
            QCOMPARE(glo_.MOD.Aviso, kAviso); // printed from the recorded payment
            QCOMPARE(glo_.MOD.Confirmacion.trimmed(), confirmacion);
        };
        RevisionPendientes r(glo_, e);
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();
        QVERIFY(esperar(r));
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Terminada); // no notice
        QCOMPARE(terminado.size(), 1);
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(sanaa_->solicitudes.size(), consulta ? 1 : 0);
        QCOMPARE(impresos, recibos);

        const auto auditoria = storage::TypedTable<storage::SanaaAuditoria>().all();
        QCOMPARE(auditoria.size(), filas);
        const storage::SanaaAuditoria& ultima = auditoria.last();
        if (clase == pendientes::clase::PagoSanaa && consulta) {
            QCOMPARE(ultima.NUMERODEAVISO, kAviso);
            QCOMPARE(ultima.BCID, QString("BC000000000000000101"));
            QCOMPARE(ultima.CONFIRMACION.trimmed(), confirmacion);
            QCOMPARE(ultima.MONTO, qint64(24115));
            QCOMPARE(ultima.Fecha, dia); // the record's day
            QCOMPARE(ultima.Reversado, qint64(0));
            QCOMPARE(ultima.CODIGOCAJERO, QString("cajero1")); // the record's clerk
            QCOMPARE(ultima.NOMBRECAJERO, QString("Ana Mora"));
        }
        if (previa == "antes" && clase == pendientes::clase::ReversoSanaa) {
            QCOMPARE(ultima.Reversado, qint64(1));
            QCOMPARE(ultima.CODIGOSUPERVISOR, QString("jefe")); // the record's supervisor and time
            QCOMPARE(ultima.HORAREVERSION, storage::clock::timeNumber(QTime(10, 30)));
        }
        if (previa == "antes reversada" && clase == pendientes::clase::ReversoSanaa) {
            QCOMPARE(ultima.CODIGOSUPERVISOR, QString("otro")); // untouched
            QCOMPARE(ultima.HORAREVERSION, qint64(100));
        }

        // The day's closing: its list, its totals and its reconciliation file.
        const auto cierre = sanaa::pagosDelDia(dia, sanaa::OrdenCierre::Aviso);
        QCOMPARE(cierre.size(), filas);
        const sanaa::TotalesCierre totales = sanaa::CalcularTotalesCierre(cierre);
        QCOMPARE(totales.recuento, archivo.isEmpty() ? 0 : 1);
        QCOMPARE(totales.total, archivo.isEmpty() ? 0 : 24115);
        QString ruta, error;
        QVERIFY2(sanaa::CrearArchivoReconciliacion(fakes::configRecord1OrEmpty(), kAhora.date(), t_->path(),
                                                   &ruta, &error),
                 qPrintable(error));
        QFile leido(ruta);
        QVERIFY(leido.open(QIODevice::ReadOnly));
        QCOMPARE(leido.readAll(), archivo);
    }

    // The terminal dies between the host's answer to a payment and its audit row: the message counter moved
    // with the payment's record, so the next start's consult and every request after it carry the sequence
    // the host expects, and the payment is recorded.
    void aPaymentTheHostAnsweredKeepsTheHostsSequence() {
        sanaa_->agregar(factura(false));
        clerk::RecordingMessages mensajes;
        clerk::ScriptedQuestion si(true);
        sanaa::EntornoPagoSanaa e;
        e.mensajes = &mensajes;
        e.pregunta = &si;
        e.loginCajero = [] { return QStringLiteral("cajero1"); };
        e.nombreCajero = [] { return QStringLiteral("Ana Mora"); };
        e.reloj = [] { return kAhora; };
        e.openTimeoutMs = 3000;
        auto pago = std::make_unique<sanaa::PagoSanaaController>(glo_, e);
        QVERIFY(pago->abrir());
        pago->setValorConsulta(QString::number(kAviso));
        pago->BTNCONSULTAR();
        QTRY_COMPARE(pago->textoBoton(), QString("Pagar"));
        // The host reads the payment and answers it; the terminal is gone before it reads the reply.
        connect(sanaa_.get(), &SanaaDouble::solicitudRecibida, pago.get(), [&](const QByteArray& q) {
            if (q.startsWith("11"))
                pago->cerrando();
        });
        pago->BTNCONSULTAR();
        QTRY_COMPARE(sanaa_->solicitudes.size(), 2);
        pago.reset();
        QCOMPARE(sanaa_->secuencia, qint64(8)); // one payment answered since the consult's 0007
        QVERIFY(storage::TypedTable<storage::SanaaAuditoria>().all().isEmpty());
        QCOMPARE(pendientes::todas().size(), 1);

        testing::KolbiRig rig(glo_, deployment_, port_);
        RevisionPendientes r(glo_, entorno(rig));
        r.iniciar();
        QVERIFY(esperar(r));
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Terminada);
        QCOMPARE(sanaa_->solicitudes.size(), 3);
        QCOMPARE(sanaa_->solicitudes[2], QByteArray("001234567890     CJ01202403051405" "0008" "3"));
        QCOMPARE(storage::TypedTable<storage::SanaaAuditoria>().all().size(), 1);

        // The next consult of the day.
        sanaa::PagoSanaaController otro(glo_, e);
        QVERIFY(otro.abrir());
        otro.setValorConsulta(QString::number(kAviso));
        otro.BTNCONSULTAR();
        QTRY_COMPARE(sanaa_->solicitudes.size(), 4);
        QCOMPARE(sanaa_->solicitudes[3].mid(33, 4), QByteArray("0008"));
        QVERIFY(sanaa_->fueraDeSecuencia.isEmpty());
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
