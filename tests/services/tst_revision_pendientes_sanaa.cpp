// The start-up check of the SANAA records left in flight, against the SANAA double on loopback: what the
// host's consult settles (a payment recorded, a reversal marked, an answer told) and what it does not (a
// reply not about the record's notice, out of its layout, with an unreadable paid flag: the record stays);
// the audit table settling a record before any consult; and the closing that carries what the start records.
#include "platform/storage/Clock.h"
#include "services/RevisionRig.h"
#include "services/sanaa/ArchivoReconciliacion.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/sanaa/PagoSanaa.h"
#include "services/sanaa/ReversionSanaa.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vexa;
using namespace vexa::testing::revision;
using vexa::testing::OperacionPendiente;
using vexa::testing::RevisionPendientes;
using vexa::testing::SanaaDouble;

class TestRevisionPendientesSanaa : public testing::RevisionRig {
    Q_OBJECT

    // The payment window's surroundings: the clerk cajero1 at kAhora, messages and answers recorded.
    static sanaa::EntornoPagoSanaa entornoPago(clerk::RecordingMessages& mensajes, clerk::ScriptedQuestion& si) {
        sanaa::EntornoPagoSanaa e;
        e.mensajes = &mensajes;
        e.pregunta = &si;
        e.loginCajero = [] { return QStringLiteral("cajero1"); };
        e.nombreCajero = [] { return QStringLiteral("Ana Mora"); };
        e.reloj = [] { return kAhora; };
        e.openTimeoutMs = 3000;
        return e;
    }

  private slots:
    void init() { preparar(); }
    void cleanup() { soltar(); }


    // A SANAA record is settled from the audit table first, then from the host's consult: a payment the host
    // shows paid is recorded (the consult's fields, the record's clerk and day) and its receipt printed, and
    // it is in that day's closing and reconciliation file; a reversal the host made is marked with the
    // record's supervisor and time; one already in the table ends without a consult. Only a payment recorded
    // here is told to the clerk (its notice, amount and day); every record ends.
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
        if (recibos) {
            QCOMPARE(r.estado(), RevisionPendientes::Estado::Avisando);
            QCOMPARE(r.aviso().titulo, QString("Pago SANAA registrado"));
            for (const QString& parte : QStringList{"Aviso: 1234567890", "Monto: 241.15", "Registrado en el dia: 05/03/2024"})
                QVERIFY2(r.aviso().texto.contains(parte), qPrintable(r.aviso().texto));
            QVERIFY(!r.aviso().seQueda);
            QVERIFY(!r.puedeDarPorRevisada());
            QVERIFY(pendientes::todas().isEmpty()); // ended with its audit row already
            r.continuar();
            QTRY_COMPARE(terminado.size(), 1);
        }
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
        const sanaa::EntornoPagoSanaa e = entornoPago(mensajes, si);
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
        QCOMPARE(r.aviso().titulo, QString("Pago SANAA registrado"));
        r.continuar();
        QTRY_COMPARE(r.estado(), RevisionPendientes::Estado::Terminada);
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

    // What the host answers to the start's consult of a SANAA record: only a reply about the record's
    // notice with a readable paid flag settles it ("1" paid, "0" not paid); every other reply, like no reply,
    // records nothing, keeps the record and tells the clerk the host did not say.
    void consultRepliesAtTheStart_data() {
        QTest::addColumn<QString>("clase");
        QTest::addColumn<QString>("respuesta");
        QTest::addColumn<QString>("desenlace"); // "registrado", "terminado" (told, ended) or "queda"
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("dice");

        const QString pago = pendientes::clase::PagoSanaa;
        const QString reverso = pendientes::clase::ReversoSanaa;
        const QString sinConfirmar = "Pago SANAA sin confirmar";
        QTest::newRow("payment, notice paid 1") << pago << "pagado 1" << "registrado" << "Pago SANAA registrado"
                                                << "Registrado en el dia: 05/03/2024";
        QTest::newRow("payment, notice unpaid 0") << pago << "no pagado" << "terminado"
                                                  << "Pago SANAA no procesado" << "el pago no se hizo";
        QTest::newRow("payment, blank flag") << pago << "marca  " << "queda" << sinConfirmar
                                             << "(la marca de pagado viene en blanco)";
        QTest::newRow("payment, other flag") << pago << "marca S" << "queda" << sinConfirmar
                                             << "(la marca de pagado es \"S\", no 0 ni 1)";
        QTest::newRow("payment, flag 2") << pago << "marca 2" << "queda" << sinConfirmar
                                         << "(la marca de pagado es \"2\", no 0 ni 1)";
        QTest::newRow("payment, other notice") << pago << "otro aviso" << "queda" << sinConfirmar
                                               << "(respondio por el aviso 1234567891: AVISO YA PAGADO)";
        QTest::newRow("payment, garbled notice") << pago << "aviso ilegible" << "queda" << sinConfirmar
                                                 << "el campo Aviso no trae un numero";
        QTest::newRow("payment, refused consult") << pago << "desconocido" << "queda" << sinConfirmar
                                                  << "(AVISO O CUENTA NO EXISTE)";
        QTest::newRow("payment, frame that does not parse") << pago << "total ilegible" << "queda" << sinConfirmar
                                                            << "el campo Total Pagar no trae un numero";
        QTest::newRow("payment, reply cut short") << pago << "corta" << "queda" << sinConfirmar
                                                  << "cerro la conexion";
        QTest::newRow("payment, silence") << pago << "calla" << "queda" << sinConfirmar
                                          << "El SANAA no respondio a tiempo";
        const QString reversoSin = "Reversion SANAA sin confirmar";
        QTest::newRow("reversal, notice unpaid 0") << reverso << "no pagado" << "registrado" << ""
                                                   << "";
        QTest::newRow("reversal, notice paid 1") << reverso << "pagado 1" << "terminado"
                                                 << "Reversion SANAA no procesada" << "la reversion no se hizo";
        QTest::newRow("reversal, blank flag") << reverso << "marca  " << "queda" << reversoSin
                                              << "(la marca de pagado viene en blanco)";
        QTest::newRow("reversal, other notice") << reverso << "otro aviso" << "queda" << reversoSin
                                                << "respondio por el aviso 1234567891";
        QTest::newRow("reversal, refused consult") << reverso << "desconocido" << "queda" << reversoSin
                                                   << "(AVISO O CUENTA NO EXISTE)";
        QTest::newRow("reversal, frame that does not parse") << reverso << "total ilegible" << "queda"
                                                             << reversoSin << "Total Pagar";
        QTest::newRow("reversal, silence") << reverso << "calla" << "queda" << reversoSin << "no respondio";
    }

    void consultRepliesAtTheStart() {
        QFETCH(QString, clase);
        QFETCH(QString, respuesta);
        QFETCH(QString, desenlace);
        QFETCH(QString, titulo);
        QFETCH(QString, dice);

        const bool pago = clase == pendientes::clase::PagoSanaa;
        const qint64 dia = storage::clock::dayNumber(kAhora.date());
        qint64 reversada = 0;
        if (!pago) { // the payment the reversal reverses
            GrupoSanaa pagado;
            pagado.Aviso = kAviso;
            pagado.BCID = "BC000000000000000101";
            pagado.Confirmacion = "7000000001";
            pagado.TotalPagar = 24115;
            storage::SanaaAuditoria f = sanaa::filaDePago(pagado, dia, "cajero2", "Eva Rojas");
            QString error;
            QVERIFY2(sanaa::agregarAuditoria(f, &error), qPrintable(error));
            reversada = f.rowId;
        }
        OperacionPendiente op = pagoSanaa(clase);
        op.Hora = QDateTime(kAhora.date(), QTime(10, 30));
        if (pago)
            op.Datos = {{"BCID", "BC000000000000000101"}, {"FilaAuditoria", sanaa::ultimaFilaAuditoria()}};
        else
            op.Datos = {{"Confirmacion", "7000000001"},
                        {"FilaAuditoria", sanaa::ultimaFilaAuditoria()},
                        {"FilaReversada", reversada}};
        QVERIFY(pendientes::guardar(op));

        SanaaDouble::Factura f = factura(respuesta != "no pagado");
        f.confirmacion = "7000000042";
        if (respuesta.startsWith("marca "))
            f.marcaPagado = respuesta.mid(6).toLatin1();
        if (respuesta != "desconocido")
            sanaa_->agregar(f);
        if (respuesta == "otro aviso")
            sanaa_->parchesConsulta << qMakePair(1, QByteArray("1234567891"));
        else if (respuesta == "aviso ilegible")
            sanaa_->parchesConsulta << qMakePair(1, QByteArray("12345678O0"));
        else if (respuesta == "total ilegible")
            sanaa_->parchesConsulta << qMakePair(81, QByteArray("0000000024I15"));
        else if (respuesta == "corta") {
            sanaa_->modo = SanaaDouble::Modo::CortaYCierra;
            sanaa_->trozo = 200;
        } else if (respuesta == "calla")
            sanaa_->modo = SanaaDouble::Modo::Muda;

        testing::KolbiRig rig(glo_, deployment_, port_);
        pendientes::EntornoRevision e = entorno(rig);
        int impresos = 0;
        e.imprimirReciboSanaa = [&] { ++impresos; };
        RevisionPendientes r(glo_, e);
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();
        QVERIFY(esperar(r));
        QCOMPARE(sanaa_->solicitudes.size(), 1);
        if (titulo.isEmpty()) {
            QCOMPARE(r.estado(), RevisionPendientes::Estado::Terminada);
        } else {
            QCOMPARE(r.estado(), RevisionPendientes::Estado::Avisando);
            QCOMPARE(r.aviso().titulo, titulo);
            QVERIFY2(r.aviso().texto.contains(dice), qPrintable(r.aviso().texto));
            QVERIFY2(r.aviso().texto.contains("Aviso: 1234567890"), qPrintable(r.aviso().texto));
            QCOMPARE(r.aviso().seQueda, desenlace == "queda");
            QCOMPARE(r.puedeDarPorRevisada(), desenlace == "queda");
            if (desenlace == "queda")
                QVERIFY2(r.aviso().texto.contains("se consultara de nuevo en el proximo inicio"),
                         qPrintable(r.aviso().texto));
            r.continuar();
        }
        QTRY_COMPARE(terminado.size(), 1);

        const auto auditoria = storage::TypedTable<storage::SanaaAuditoria>().all();
        const auto quedan = pendientes::todas();
        QCOMPARE(quedan.size(), desenlace == "queda" ? 1 : 0);
        if (desenlace == "queda") {
            QCOMPARE(quedan[0].Id, op.Id); // the same record, untouched
            QCOMPARE(quedan[0].Aviso, op.Aviso);
            QCOMPARE(quedan[0].Monto, op.Monto);
        }
        const bool registrado = desenlace == "registrado";
        QCOMPARE(impresos, registrado && pago ? 1 : 0);
        if (pago) {
            QCOMPARE(auditoria.size(), registrado ? 1 : 0);
            if (registrado) {
                QCOMPARE(auditoria[0].CONFIRMACION.trimmed(), QString("7000000042"));
                QCOMPARE(auditoria[0].Fecha, dia);
            }
        } else {
            QCOMPARE(auditoria.size(), 1);
            QCOMPARE(auditoria[0].Reversado, qint64(registrado ? 1 : 0));
            QCOMPARE(auditoria[0].CODIGOSUPERVISOR, registrado ? QString("cajero1") : QString());
        }
    }

    // A reversal and a later payment of the same notice, both left in doubt: the host's "paid" fits the
    // reversal failing (and the payment never made) as well as both made, so it settles neither and both
    // stay; "not paid" says the reversal went through and the payment did not.
    void aReversalAndAPaymentOfOneNoticeBothInDoubt_data() {
        QTest::addColumn<bool>("hostPagado");
        QTest::newRow("host shows it paid") << true;
        QTest::newRow("host shows it unpaid") << false;
    }

    void aReversalAndAPaymentOfOneNoticeBothInDoubt() {
        QFETCH(bool, hostPagado);
        const qint64 dia = storage::clock::dayNumber(kAhora.date());
        GrupoSanaa pagado;
        pagado.Aviso = kAviso;
        pagado.BCID = "BC000000000000000101";
        pagado.Confirmacion = "7000000001";
        pagado.TotalPagar = 24115;
        storage::SanaaAuditoria primera = sanaa::filaDePago(pagado, dia, "cajero2", "Eva Rojas");
        QString error;
        QVERIFY2(sanaa::agregarAuditoria(primera, &error), qPrintable(error));
        OperacionPendiente reverso = pagoSanaa(pendientes::clase::ReversoSanaa);
        reverso.Hora = QDateTime(kAhora.date(), QTime(10, 30));
        reverso.Vendedor = "jefe";
        reverso.Datos = {{"Confirmacion", "7000000001"},
                         {"FilaAuditoria", sanaa::ultimaFilaAuditoria()},
                         {"FilaReversada", primera.rowId}};
        QVERIFY(pendientes::guardar(reverso));
        OperacionPendiente pago = pagoSanaa(pendientes::clase::PagoSanaa);
        pago.Hora = QDateTime(kAhora.date(), QTime(10, 40));
        pago.Datos = {{"BCID", "BC000000000000000101"}, {"FilaAuditoria", sanaa::ultimaFilaAuditoria()}};
        QVERIFY(pendientes::guardar(pago));
        SanaaDouble::Factura f = factura(hostPagado);
        f.confirmacion = "7000000042";
        sanaa_->agregar(f);

        testing::KolbiRig rig(glo_, deployment_, port_);
        pendientes::EntornoRevision e = entorno(rig);
        int impresos = 0;
        e.imprimirReciboSanaa = [&] { ++impresos; };
        RevisionPendientes r(glo_, e);
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();
        QVERIFY(esperar(r));
        if (hostPagado) {
            QCOMPARE(r.actual().Id, reverso.Id);
            QCOMPARE(r.aviso().titulo, QString("Reversion SANAA sin confirmar"));
            QVERIFY2(r.aviso().texto.contains("otra operacion pendiente del mismo aviso, un pago del 05/03/2024 10:40"),
                     qPrintable(r.aviso().texto));
            QVERIFY(r.aviso().seQueda);
            r.continuar();
            QVERIFY(esperar(r));
            QCOMPARE(r.actual().Id, pago.Id);
            QCOMPARE(r.aviso().titulo, QString("Pago SANAA sin confirmar"));
            QVERIFY2(r.aviso().texto.contains("otra operacion pendiente del mismo aviso, una reversion del "
                                              "05/03/2024 10:30"),
                     qPrintable(r.aviso().texto));
            QVERIFY(r.aviso().seQueda);
        } else {
            // The reversal is marked without a word; the payment was not made.
            QCOMPARE(r.actual().Id, pago.Id);
            QCOMPARE(r.aviso().titulo, QString("Pago SANAA no procesado"));
        }
        r.continuar();
        QTRY_COMPARE(terminado.size(), 1);
        QCOMPARE(sanaa_->solicitudes.size(), 2);
        QCOMPARE(pendientes::todas().size(), hostPagado ? 2 : 0);
        QCOMPARE(impresos, 0);
        const auto filas = storage::TypedTable<storage::SanaaAuditoria>().all();
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0].Reversado, qint64(hostPagado ? 0 : 1));
    }

    // A reversal left in doubt (the host reversed the payment, the terminal died before its reply), then a
    // new payment of the notice: the next start marks the payment the reversal reversed, not the new one, and
    // the day's closing counts one payment, the new one.
    void aReversalInDoubtThenANewPaymentMarksTheReversedRow() {
        sanaa_->agregar(factura(false));
        clerk::RecordingMessages mensajes;
        clerk::ScriptedQuestion si(true);
        const sanaa::EntornoPagoSanaa e = entornoPago(mensajes, si);
        auto pagar = [&] {
            sanaa::PagoSanaaController pago(glo_, e);
            QVERIFY(pago.abrir());
            pago.setValorConsulta(QString::number(kAviso));
            pago.BTNCONSULTAR();
            QTRY_COMPARE(pago.textoBoton(), QString("Pagar"));
            QSignalSpy cerrar(&pago, &sanaa::PagoSanaaController::cerrar);
            pago.BTNCONSULTAR();
            QTRY_COMPARE(cerrar.size(), 1);
        };
        pagar();
        QCOMPARE(storage::TypedTable<storage::SanaaAuditoria>().all().size(), 1);
        const QString primera = sanaa_->libro[0].confirmacion;

        sanaa::EntornoReversionSanaa er;
        er.mensajes = &mensajes;
        er.loginSupervisor = [] { return QStringLiteral("jefe"); };
        er.reloj = [] { return QDateTime(kAhora.date(), QTime(14, 20)); };
        er.openTimeoutMs = 3000;
        auto reversion = std::make_unique<sanaa::ReversionSanaaController>(glo_, er);
        QVERIFY(reversion->abrir());
        connect(sanaa_.get(), &SanaaDouble::solicitudRecibida, reversion.get(), [&](const QByteArray& q) {
            if (q.startsWith("21"))
                reversion->cerrando(); // the host reverses it; the terminal is gone before its reply
        });
        reversion->setNumeroDeAviso(QString::number(kAviso));
        reversion->reversar();
        QTRY_VERIFY(!sanaa_->libro[0].pagado);
        reversion.reset();
        QCOMPARE(pendientes::todas().size(), 1);

        pagar(); // the clerk collects the bill again
        const auto antes = storage::TypedTable<storage::SanaaAuditoria>().all();
        QCOMPARE(antes.size(), 2);
        QVERIFY(antes[1].CONFIRMACION.trimmed() != primera);
        QCOMPARE(pendientes::todas().size(), 1); // the reversal's
        const QDateTime horaReversion = pendientes::todas()[0].Hora;
        const int consultas = sanaa_->solicitudes.size();

        testing::KolbiRig rig(glo_, deployment_, port_);
        RevisionPendientes r(glo_, entorno(rig));
        QSignalSpy terminado(&r, &RevisionPendientes::terminado);
        r.iniciar();
        QVERIFY(esperar(r));
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Terminada);
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(sanaa_->solicitudes.size(), consultas); // the audit table told it

        const auto filas = storage::TypedTable<storage::SanaaAuditoria>().all();
        QCOMPARE(filas.size(), 2);
        QCOMPARE(filas[0].CONFIRMACION.trimmed(), primera);
        QCOMPARE(filas[0].Reversado, qint64(1));
        QCOMPARE(filas[0].CODIGOSUPERVISOR, QString("jefe"));
        QCOMPARE(filas[0].HORAREVERSION, storage::clock::timeNumber(horaReversion.toLocalTime().time()));
        QCOMPARE(filas[1].Reversado, qint64(0));

        const qint64 dia = storage::clock::dayNumber(kAhora.date());
        const sanaa::TotalesCierre totales =
            sanaa::CalcularTotalesCierre(sanaa::pagosDelDia(dia, sanaa::OrdenCierre::Aviso));
        QCOMPARE(totales.recuento, 1);
        QCOMPARE(totales.total, 24115);
        QString ruta, error;
        QVERIFY2(sanaa::CrearArchivoReconciliacion(fakes::configRecord1OrEmpty(), kAhora.date(), t_->path(),
                                                   &ruta, &error),
                 qPrintable(error));
        QFile leido(ruta);
        QVERIFY(leido.open(QIODevice::ReadOnly));
        QCOMPARE(leido.readAll(), QByteArray("3" "1234567890" "BC000000000000000101") +
                                      filas[1].CONFIRMACION.toLatin1() + QByteArray("20240305" "0000024115" "\r\n"));
    }

    // A payment the start records goes under its own day, unless that day's closing was made already (its
    // file written, maybe sent): then under today's, so the next closing carries it. The clerk reads which.
    void aPaymentRecordedAtTheStartReachesAClosing_data() {
        QTest::addColumn<QDate>("suDia");       // the record's day
        QTest::addColumn<bool>("cerrado");      // that day's closing made before the start
        QTest::addColumn<QDate>("registrado");  // the day it is recorded under
        QTest::addColumn<QStringList>("dice");

        const QDate ayer(2024, 3, 4), hoy(2024, 3, 5);
        QTest::newRow("yesterday, not closed")
            << ayer << false << ayer << QStringList{"Registrado en el dia: 04/03/2024"};
        QTest::newRow("yesterday, closed already")
            << ayer << true << hoy
            << QStringList{"Registrado en el dia: 05/03/2024",
                           "El cierre del 04/03/2024 ya se hizo: este pago va en el cierre del 05/03/2024"};
        QTest::newRow("today, closed already")
            << hoy << true << hoy
            << QStringList{"Registrado en el dia: 05/03/2024",
                           "El cierre del 05/03/2024 ya se hizo: hagalo de nuevo"};
    }

    void aPaymentRecordedAtTheStartReachesAClosing() {
        QFETCH(QDate, suDia);
        QFETCH(bool, cerrado);
        QFETCH(QDate, registrado);
        QFETCH(QStringList, dice);

        const storage::Configuracion config = fakes::configRecord1OrEmpty();
        QString ruta, error;
        if (cerrado) { // the closing of that day, as the closing window writes it
            QVERIFY2(sanaa::CrearArchivoReconciliacion(config, suDia, t_->path(), &ruta, &error), qPrintable(error));
        }
        OperacionPendiente op = pagoSanaa(pendientes::clase::PagoSanaa);
        op.Hora = QDateTime(suDia, QTime(18, 30));
        op.Datos = {{"BCID", "BC000000000000000101"}, {"FilaAuditoria", sanaa::ultimaFilaAuditoria()}};
        QVERIFY(pendientes::guardar(op));
        SanaaDouble::Factura f = factura(true);
        f.confirmacion = "7000000042";
        sanaa_->agregar(f);

        testing::KolbiRig rig(glo_, deployment_, port_);
        RevisionPendientes r(glo_, entorno(rig));
        r.iniciar();
        QVERIFY(esperar(r));
        QCOMPARE(r.estado(), RevisionPendientes::Estado::Avisando);
        QCOMPARE(r.aviso().titulo, QString("Pago SANAA registrado"));
        for (const QString& parte : dice + QStringList{"Aviso: 1234567890", "Monto: 241.15"})
            QVERIFY2(r.aviso().texto.contains(parte), qPrintable(r.aviso().texto));
        r.continuar();
        QTRY_COMPARE(r.estado(), RevisionPendientes::Estado::Terminada);

        const auto filas = storage::TypedTable<storage::SanaaAuditoria>().all();
        QCOMPARE(filas.size(), 1);
        QCOMPARE(filas[0].Fecha, storage::clock::dayNumber(registrado));
        // The closing of the day it went under lists it and files it with that day's date.
        QVERIFY2(sanaa::CrearArchivoReconciliacion(config, registrado, t_->path(), &ruta, &error), qPrintable(error));
        QFile leido(ruta);
        QVERIFY(leido.open(QIODevice::ReadOnly));
        QCOMPARE(leido.readAll(), QByteArray("3" "1234567890" "BC000000000000000101" "7000000042") +
                                      registrado.toString("yyyyMMdd").toLatin1() + QByteArray("0000024115" "\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestRevisionPendientesSanaa)
#include "tst_revision_pendientes_sanaa.moc"
