// The SANAA payment and reversal without a screen, against the SANAA double on loopback: the requests on the
// wire, the reply gathered whole, every failure's message, the audit rows and the message counter.
#include "fakes/AuthServerDouble.h"
#include "fakes/SanaaDouble.h"
#include "core/OperacionPendiente.h"
#include "fakes/TestTerminal.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Clock.h"
#include "platform/storage/Storage.h"
#include "services/sanaa/AuditoriaSanaa.h"
#include "services/sanaa/PagoSanaa.h"
#include "services/sanaa/ReversionSanaa.h"

#include <QSqlQuery>
#include <QtTest>

using namespace vexa;
using namespace vexa::sanaa;
using vexa::fakes::SanaaDouble;

namespace {

// The time given to the controllers as their clock, which makes the request text exact: the time
// of day goes out as 0905.
const QDateTime kAhora(QDate(2015, 5, 20), QTime(9, 5));

// The bill the double answers with. The amounts are cents: agua 1200, alcantarillado 300 and mora
// 0 make the total of 1500, which the closing message shows as 15. The name carries an Ñ, so a
// wrong text encoding of the reply would show in the name comparisons.
SanaaDouble::Factura factura() {
    SanaaDouble::Factura f;
    f.aviso = 12345678;
    f.cuenta = "001234567890";
    f.nombre = QString::fromUtf8("JOSE PEÑA SOLANO");
    f.agua = 1200;
    f.alcantarillado = 300;
    f.mora = 0;
    f.total = 1500;
    f.bcid = "BC1234567890123456";
    return f;
}

// A group with just the notice set, enough for filaDePago to build an audit row in the reversal
// tests.
GrupoSanaa aviso(qint64 n) {
    GrupoSanaa g;
    g.Aviso = n;
    return g;
}

} // namespace

// Controllers and double talk over a loopback socket, so a test presses the button and then lets
// the event loop run until the controller is free. The outcome is read from the requests kept by
// the double, the recorded messages, the stored tables and the controller's own state.
class TestSanaaPago : public QObject {
    Q_OBJECT

    std::unique_ptr<fakes::TestTerminal> t_;
    std::unique_ptr<SanaaDouble> d_;
    // Passed to the controllers. A confirmed payment leaves its notice and confirmation in MOD,
    // while a payment without confirmation leaves the notice there at 0.
    ProcessState glo_;
    clerk::RecordingMessages m_;
    clerk::ScriptedQuestion q_{true};
    int recibos_ = 0;

    // Stores a whole configuration record that points at the running double, so d_ has to be
    // listening already. The change function runs last and can override what is set here. Call
    // this before pago, which opens its controller on the stored record.
    void config(const std::function<void(storage::Configuracion&)>& cambiar = {}) {
        storage::Configuracion c;
        c.CODIGO = 1;
        c.SANAA_IP = "127.0.0.1";
        c.SANAA_PUERTO = QString::number(d_->port());
        c.CODIGOBANCO = "3";
        // The requests carry just the first four characters of this value, CAJA.
        c.CODIGOCAJA = "CAJA000017";
        c.CORELATIVOSANAA = 41;
        if (cambiar)
            cambiar(c);
        QString why;
        QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
    }

    // A payment controller with a fixed clerk, clock and scripted answer to the confirmation
    // question. The receipt callback holds this and just counts, so a test can tell one print from
    // two, and the controller must not outlive the test object.
    std::unique_ptr<PagoSanaaController> pago() {
        EntornoPagoSanaa e;
        e.mensajes = &m_;
        e.pregunta = &q_;
        e.loginCajero = [] { return QStringLiteral("cajero1"); };
        e.nombreCajero = [] { return QStringLiteral("Ana Mora"); };
        e.reloj = [] { return kAhora; };
        e.imprimirRecibo = [this] { ++recibos_; };
        e.openTimeoutMs = 3000;
        auto c = std::make_unique<PagoSanaaController>(glo_, e);
        if (!c->abrir())
            qWarning("no configuration");
        return c;
    }

    // Sends the button's request and waits until its reply (or failure) is handled.
    void pulsar(PagoSanaaController& c) {
        c.BTNCONSULTAR();
        // The wait runs the event loop, without which no reply could be handled. A request refused
        // on the spot leaves ocupado false, and the wait ends at once.
        QTRY_VERIFY_WITH_TIMEOUT(!c.ocupado(), 5000);
    }

    // The reversal as the supervisor "jefe" at kAhora.
    EntornoReversionSanaa entornoReversion() {
        EntornoReversionSanaa e;
        e.mensajes = &m_;
        e.loginSupervisor = [] { return QStringLiteral("jefe"); };
        e.reloj = [] { return kAhora; };
        return e;
    }

    // Reverses the payment of the notice and waits until the reply (or failure) is handled.
    static void reversar(ReversionSanaaController& r, const QString& aviso) {
        r.setNumeroDeAviso(aviso);
        r.reversar();
        QTRY_VERIFY(!r.ocupado());
    }

    QVector<storage::SanaaAuditoria> filas() { return storage::TypedTable<storage::SanaaAuditoria>().all(); }
    // Reads the stored record anew, so it shows what was written and not what a controller holds
    // in memory.
    qint64 correlativo() { return fakes::configRecord1OrEmpty().CORELATIVOSANAA; }

  private slots:
    void init() {
        t_ = std::make_unique<fakes::TestTerminal>();
        QVERIFY(t_->openTables());
        // The double must listen before config is called, because its port goes into SANAA_PUERTO.
        // The bill added next becomes libro[0], the entry that several tests mark as paid.
        d_ = std::make_unique<SanaaDouble>();
        QVERIFY(d_->listen() != 0);
        d_->agregar(factura());
        config();
        m_.shown.clear();
        q_ = clerk::ScriptedQuestion(true);
        recibos_ = 0;
        glo_ = ProcessState{};
    }
    void cleanup() {
        d_.reset();
        t_.reset();
    }

    void consultThenPay() {
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        // The consult request is 38 characters: 00, the notice in ten digits, five blanks, four
        // characters of the till code, date, time, the counter in four digits and the bank.
        QCOMPARE(d_->solicitudes.value(0), QByteArray("00" "0012345678" "     " "CAJA" "20150520" "0905" "0041" "3"));
        // One button serves both steps: after the consult of an unpaid bill it reads Pagar, and
        // the next press pays.
        QCOMPARE(c->textoBoton(), QString("Pagar"));
        QCOMPARE(c->pagado(), QString("NO"));
        QCOMPARE(c->dta().TotalPagar, qint64(1500));
        QCOMPARE(c->valorConsulta(), QString());

        // Attached before the second press, since a spy counts just the signals sent after its
        // creation.
        QSignalSpy cerrar(c.get(), &PagoSanaaController::cerrar);
        pulsar(*c);
        QCOMPARE(q_.asked.size(), 1);
        QCOMPARE(q_.asked[0].text, QString("Esta seguro que quiere porcesar este pago?"));
        QCOMPARE(q_.asked[0].title, QString("Confirmacion"));
        // The payment request is also 38 characters: 11, the notice now in fifteen digits, the
        // BCID padded with blanks to twenty, and the bank. It carries no date, time or counter,
        // and it travels on a second connection of its own.
        QCOMPARE(d_->solicitudes.value(1), QByteArray("11" "000000012345678" "BC1234567890123456  " "3"));
        QCOMPARE(d_->conexiones, 2);

        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NUMERODEAVISO, qint64(12345678));
        QCOMPARE(rows[0].BCID, QString("BC1234567890123456"));
        QCOMPARE(rows[0].CONFIRMACION, QString("7000000001"));
        QCOMPARE(rows[0].Fecha, storage::clock::dayNumber(kAhora.date()));
        QCOMPARE(rows[0].MONTO, qint64(1500));
        QCOMPARE(rows[0].Reversado, qint64(0));
        QCOMPARE(rows[0].CODIGOCAJERO, QString("cajero1"));
        QCOMPARE(rows[0].NOMBRECAJERO, QString("Ana Mora"));
        // From 41 to 42: the payment moves the counter, and the consult before it did not.
        QCOMPARE(correlativo(), qint64(42));
        QCOMPARE(recibos_, 1);
        QCOMPARE(glo_.MOD.Confirmacion, QString("7000000001"));
        QCOMPARE(glo_.MOD.Aviso, qint64(12345678));
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago Procesado"));
        QCOMPARE(m_.shown[0].text, QString::fromUtf8("Pago procesado exitodamente|Confirmacion: 7000000001|Aviso: "
                                                     "12345678|Nombre: JOSE PEÑA SOLANO|Total a Pagar: 15"));
        QCOMPARE(cerrar.size(), 1);
        QVERIFY(pendientes::todas().isEmpty()); // gone with the audit row and the counter
    }

    // The payment's pending record is there while the host answers, with what the consult at the next start
    // and the clerk need; the message counter moved with it, committed before the host counts the payment.
    void paymentRecordBeforeTheSend() {
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        QVector<pendientes::OperacionPendiente> alPagar;
        qint64 correlativoAlPagar = 0;
        // Connected after the consult, so the slot runs for the payment request alone. It reads
        // storage when the double has the request and the controller still waits for the reply,
        // which is the state a crash at that moment would leave on disk.
        connect(d_.get(), &SanaaDouble::solicitudRecibida, this, [&] {
            alPagar = pendientes::todas();
            correlativoAlPagar = correlativo();
        });
        pulsar(*c);
        QCOMPARE(alPagar.size(), 1);
        QCOMPARE(alPagar[0].Clase, QString("pago_sanaa"));
        QCOMPARE(alPagar[0].Cia, QString("SANAA"));
        QCOMPARE(alPagar[0].Ventana, QString("wnPagoSANAA"));
        QCOMPARE(alPagar[0].Aviso, QString("12345678"));
        QCOMPARE(alPagar[0].Contrato, QString("001234567890"));
        QCOMPARE(alPagar[0].Monto, 1500);
        // The record holds the counter already advanced, 42, although the consult went out with
        // 41.
        QCOMPARE(alPagar[0].Correlativo, 42);
        QCOMPARE(correlativoAlPagar, qint64(42));
        QCOMPARE(alPagar[0].Vendedor, QString("cajero1"));
        QVERIFY(pendientes::todas().isEmpty());
    }

    void paymentThatCannotConnectLeavesNoRecord() {
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        d_.reset(); // the host is gone: the payment's connection is refused
        pulsar(*c);
        QCOMPARE(m_.shown.last().text, QString("No se pudo conectar al sistema de captacion de Pagos del SANAA"));
        // A refused connection proves that the request was not sent. A record left here would make
        // the next start ask about a payment that never went out, so neither it nor the advanced
        // counter may remain.
        QVERIFY(pendientes::todas().isEmpty());
        QCOMPARE(correlativo(), qint64(41)); // the host counted nothing
    }

    void consultOfABillAlreadyPaid_data() {
        QTest::addColumn<QByteArray>("marca");
        QTest::newRow("1") << QByteArray("1");
        QTest::newRow("2") << QByteArray("2");
        QTest::newRow("S") << QByteArray("S");
    }

    // Any paid flag but "0": the bill shows as paid and the button stays "Consultar", so the next press
    // consults again and never pays.
    void consultOfABillAlreadyPaid() {
        QFETCH(QByteArray, marca);
        // The double's entry is marked paid and given the flag text to send, so the same bill can
        // be tried with several paid flags.
        d_->libro[0].pagado = true;
        d_->libro[0].marcaPagado = marca;
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        QCOMPARE(d_->solicitudes.size(), 1);
        QCOMPARE(c->dta().Pagado, QString::fromLatin1(marca));
        QCOMPARE(c->pagado(), QString("SI"));
        QCOMPARE(c->textoBoton(), QString("Consultar"));
        QCOMPARE(c->dta().TotalPagar, qint64(1500)); // the bill itself is shown
        c->setValorConsulta("0012345678");
        pulsar(*c);
        QCOMPARE(d_->solicitudes.size(), 2);
        QCOMPARE(d_->solicitudes[1].left(2), QByteArray("00"));
        QVERIFY(q_.asked.isEmpty());
        QVERIFY(filas().isEmpty());
        QCOMPARE(recibos_, 0);
        QCOMPARE(c->textoBoton(), QString("Consultar"));
    }

    void answeringNoSendsNothing() {
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        q_.answer = false;
        // Pressed directly and not through pulsar, so the next check sees the state right after
        // the press: answering No must not start a request. The one connection counted below is
        // the consult's, and the button keeps Pagar so the clerk can still pay.
        c->BTNCONSULTAR();
        QVERIFY(!c->ocupado());
        QCOMPARE(q_.asked.size(), 1);
        QCOMPARE(d_->conexiones, 1);
        QCOMPARE(c->textoBoton(), QString("Pagar"));
    }

    // A payment reply without a confirmation number records nothing, whatever the service's message says: the
    // clerk is told that no confirmation came, that nothing was recorded, and to consult the notice again.
    void paymentWithoutConfirmationRecordsNothing_data() {
        QTest::addColumn<QString>("mensajeServicio");
        QTest::newRow("refused") << "PAGO RECHAZADO";
        QTest::newRow("success without confirmation") << "PAGO EXITOSO";
    }
    void paymentWithoutConfirmationRecordsNothing() {
        QFETCH(QString, mensajeServicio);
        // The double answers the payment with a whole reply that has no confirmation number, under
        // the message of the data row. Even a text that claims success must not lead to an audit
        // row, a receipt or the closing of the window.
        d_->rechazarPagos = true;
        d_->mensajeRechazo = mensajeServicio;
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        QSignalSpy cerrar(c.get(), &PagoSanaaController::cerrar);
        pulsar(*c);
        QCOMPARE(filas().size(), 0);
        QCOMPARE(recibos_, 0);
        QCOMPARE(cerrar.size(), 0);
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Pago sin confirmacion"));
        QCOMPARE(m_.shown[0].text,
                 QString("El SANAA no envio numero de confirmacion para el pago del aviso 12345678, "
                         "asi que no se registro nada.|Consulte el aviso de nuevo para saber si "
                         "quedo pagado."));
        QCOMPARE(c->textoBoton(), QString("Consultar")); // no second payment before a new consult
        QCOMPARE(glo_.MOD.Aviso, qint64(0));
        QCOMPARE(correlativo(), qint64(42)); // a whole payment reply still advances the counter
        QCOMPARE(pendientes::todas().size(), 1); // in doubt: the next start consults the notice as well
    }

    // A consult reply whose digit fields hold anything but digits (blanks around them allowed) is refused:
    // the clerk is told which field, nothing is shown and nothing is offered for payment.
    void brokenConsultReplyOffersNothing_data() {
        // Each row overwrites the consult reply at the given position with as many bytes as the
        // field is wide, so the neighbouring fields keep their place. Mora at 68 is 13 wide and
        // ends where Total Pagar begins, at 81.
        QTest::addColumn<int>("posicion");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("campo"); // empty: the reply keeps its layout
        QTest::newRow("letter in Agua") << 37 << QByteArray("00000000A1200") << "Agua";
        QTest::newRow("sign in Total Pagar") << 81 << QByteArray("-000000001500") << "Total Pagar";
        QTest::newRow("sign in Aviso") << 1 << QByteArray("-012345678") << "Aviso";
        QTest::newRow("letter in Aviso") << 1 << QByteArray("001234567O") << "Aviso";
        QTest::newRow("blank inside Consumo") << 21 << QByteArray("0 023") << "Consumo";
        QTest::newRow("tab in Categoria") << 33 << QByteArray("\t2") << "Categoria";
        QTest::newRow("sign in Saldo Pendiente") << 153 << QByteArray("+000000000700") << "Saldo Pendiente";
        // This row and the next must pass: an amount that is wholly blank, or filled with blanks
        // on the left, still counts as well formed.
        QTest::newRow("blank Mora") << 68 << QByteArray(13, ' ') << QString();
        QTest::newRow("right-aligned Total Pagar") << 81 << QByteArray("         1500") << QString();
    }
    void brokenConsultReplyOffersNothing() {
        QFETCH(int, posicion);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, campo);
        d_->parchesConsulta = {{posicion, bytes}};
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        // With no field named, the reply must be accepted in the usual way: no message, and the
        // bill on offer for payment.
        if (campo.isEmpty()) {
            QVERIFY(m_.shown.isEmpty());
            QCOMPARE(c->textoBoton(), QString("Pagar"));
            QCOMPARE(c->dta().Aviso, qint64(12345678));
            return;
        }
        QCOMPARE(m_.shown.size(), 1);
        QCOMPARE(m_.shown[0].title, QString("Error"));
        QCOMPARE(m_.shown[0].text,
                 "La respuesta del SANAA no tiene el formato esperado: el campo " + campo +
                     " no trae un numero.|No se puede pagar con ella; haga la consulta de nuevo.");
        QCOMPARE(c->textoBoton(), QString("Consultar"));
        QCOMPARE(c->pagado(), QString());
        // Notice and total stay at 0 even in the rows where those two fields were well formed, so
        // the reply is refused as a whole and not field by field.
        QCOMPARE(c->dta().Aviso, qint64(0));
        QCOMPARE(c->dta().TotalPagar, qint64(0));
        c->setValorConsulta("0012345678");
        pulsar(*c); // the button consults again, it never pays
        QCOMPARE(d_->solicitudes.size(), 2);
        QVERIFY(d_->solicitudes[1].startsWith("00"));
        QVERIFY(q_.asked.isEmpty());
    }

    void splitReplyIsHandledOnce() {
        d_->modo = SanaaDouble::Modo::Partida;
        // The consult reply is 319 long, as failedRequests shows, so it cannot arrive in one piece
        // of 50. Acting on the first piece would show a cut bill, and acting on each piece would
        // record or print more than once; the counts of one below rule that out.
        d_->trozo = 50;
        auto c = pago();
        QSignalSpy cambios(c.get(), &PagoSanaaController::cambio);
        c->setValorConsulta("0012345678");
        pulsar(*c);
        QCOMPARE(c->dta().Nombre.trimmed(), QString::fromUtf8("JOSE PEÑA SOLANO"));
        QCOMPARE(c->dta().Confirmacion, QString(10, ' '));
        pulsar(*c);
        QCOMPARE(filas().size(), 1);
        QCOMPARE(recibos_, 1);
        QCOMPARE(correlativo(), qint64(42));
    }

    void silentServiceTimesOutByTicks() {
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        // The double goes silent after the consult, so just the payment is left without a reply.
        // The press below does not use pulsar, which would wait for an end that comes with the
        // ticks.
        d_->modo = SanaaDouble::Modo::Muda;
        c->BTNCONSULTAR();
        // Both waits make sure the payment has gone out before the ticks are counted. Otherwise
        // the test could end a request that was still connecting, where it is certain that nothing
        // was paid.
        QTRY_COMPARE(d_->solicitudes.size(), 2);
        QTRY_VERIFY(c->enlace().ultimaTrama().startsWith("11"));
        // Starts at 1 and so gives one tick fewer than the limit. With a limit of 3 it would tick
        // twice, the request would still be open, and the third tick below would end it.
        for (int i = 1; i < EnlaceSanaa::TicksEspera; ++i)
            c->tick();
        QVERIFY(c->ocupado());
        QVERIFY(m_.shown.isEmpty());
        c->tick();
        QVERIFY(!c->ocupado());
        QCOMPARE(m_.shown.size(), 1);
        QVERIFY(m_.shown[0].text.contains("No se sabe si el pago se proceso"));
        QVERIFY(m_.shown[0].text.contains("Consulte el aviso 12345678"));
        QCOMPARE(c->textoBoton(), QString("Consultar"));
        QCOMPARE(filas().size(), 0);
        QCOMPARE(correlativo(), qint64(42)); // moved with the record: the host may have counted the payment
        QCOMPARE(pendientes::todas().size(), 1); // kept: the next start consults the notice
    }

    void failedRequests_data() {
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("enPago");
        QTest::addColumn<QString>("contiene");
        // The text gives received and expected length: nothing of 319 in this row, 100 of 319 in
        // the next.
        QTest::newRow("consult closed early") << int(SanaaDouble::Modo::CierraSinResponder) << false
                                              << "antes de enviar la respuesta completa (0 de 319";
        QTest::newRow("consult short then closed") << int(SanaaDouble::Modo::CortaYCierra) << false
                                                   << "(100 de 319";
        QTest::newRow("consult over-long") << int(SanaaDouble::Modo::Excedida) << false << "mas larga";
        // For a payment the wording changes: once the request is out, a short or over-long reply
        // does not tell whether the bill was paid.
        QTest::newRow("payment short then closed") << int(SanaaDouble::Modo::CortaYCierra) << true
                                                   << "No se sabe si el pago se proceso";
        QTest::newRow("payment over-long") << int(SanaaDouble::Modo::Excedida) << true
                                           << "No se sabe si el pago se proceso";
    }
    void failedRequests() {
        QFETCH(int, modo);
        QFETCH(bool, enPago);
        QFETCH(QString, contiene);
        auto c = pago();
        c->setValorConsulta("0012345678");
        // The consult has to succeed first to reach Pagar. The double's mode is changed after it,
        // so the failure hits the payment alone.
        if (enPago)
            pulsar(*c);
        d_->modo = SanaaDouble::Modo(modo);
        pulsar(*c);
        QCOMPARE(m_.shown.size(), 1);
        QVERIFY2(m_.shown[0].text.contains(contiene), qPrintable(m_.shown[0].text));
        QCOMPARE(filas().size(), 0);
        QCOMPARE(recibos_, 0);
        QCOMPARE(c->textoBoton(), QString("Consultar"));
        QCOMPARE(pendientes::todas().size(), enPago ? 1 : 0); // a payment in doubt keeps its record
    }

    void refusedOpenSendsNothing() {
        const quint16 cerrado = fakes::AuthServerDouble::refusedPort();
        config([cerrado](storage::Configuracion& c) { c.SANAA_PUERTO = QString::number(cerrado); });
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        // The link names server and port first, and the payment adds its own message after it. The
        // reversal, tested further down, shows just its own.
        QCOMPARE(m_.shown.size(), 2);
        QCOMPARE(m_.shown[0].title, QString("Error en TCP/IP Conexion"));
        QCOMPARE(m_.shown[0].text, QString("Servidor 127.0.0.1 Puerto: %1 no esta disponible.").arg(cerrado));
        QCOMPARE(m_.shown[1].title, QString("Error"));
        QCOMPARE(m_.shown[1].text, QString("No se pudo conectar al sistema de captacion de Pagos del SANAA"));
        QCOMPARE(d_->conexiones, 0);
    }

    // Qt Test calls this function before init, when there is no double to ask for its port. The
    // rows therefore hold the word port, which the test replaces with the number once the double
    // is listening.
    void badSettingsSendNothing_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("puerto");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("nombra");
        QTest::newRow("blank host") << "" << "port" << "3" << "SANAA_IP";
        QTest::newRow("port no number") << "127.0.0.1" << "6a" << "3" << "SANAA_PUERTO";
        QTest::newRow("port too big") << "127.0.0.1" << "70000" << "3" << "SANAA_PUERTO";
        QTest::newRow("port zero") << "127.0.0.1" << "0" << "3" << "SANAA_PUERTO";
        QTest::newRow("blank bank") << "127.0.0.1" << "port" << " " << "CODIGOBANCO";
    }
    void badSettingsSendNothing() {
        QFETCH(QString, ip);
        QFETCH(QString, puerto);
        QFETCH(QString, banco);
        QFETCH(QString, nombra);
        const QString p = puerto == "port" ? QString::number(d_->port()) : puerto;
        config([&](storage::Configuracion& c) {
            c.SANAA_IP = ip;
            c.SANAA_PUERTO = p;
            c.CODIGOBANCO = banco;
        });
        auto c = pago();
        c->setValorConsulta("0012345678");
        // The settings are checked before a connection is tried, so the controller is free again
        // as soon as the press returns.
        c->BTNCONSULTAR();
        QVERIFY(!c->ocupado());
        QCOMPARE(m_.shown.size(), 1);
        QVERIFY2(m_.shown[0].text.contains(nombra), qPrintable(m_.shown[0].text));
        // One turn of the event loop gives a connection, had one been started, the chance to reach
        // the double and be counted.
        QTest::qWait(0);
        QCOMPARE(d_->conexiones, 0);
    }

    void counterWrapsFrom999To1() {
        // 999 is the last value before the wrap. It is sent as 0999, after the time 0905, and the
        // payment then stores 1 and not 1000 or 0. The second controller below shows that the next
        // consult sends 0001.
        config([](storage::Configuracion& c) { c.CORELATIVOSANAA = 999; });
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        QVERIFY(d_->solicitudes.value(0).endsWith("09050999" "3"));
        pulsar(*c);
        QCOMPARE(correlativo(), qint64(1));
        auto otra = pago();
        otra->setValorConsulta("0012345678");
        pulsar(*otra);
        QVERIFY(d_->solicitudes.value(2).endsWith("09050001" "3"));
    }

    // The audit table refuses every new row (or every change): the payment still prints and is confirmed.
    void refuseAudit(const char* when) {
        storage::TypedTable<storage::SanaaAuditoria> t;
        // CREATE TRIGGER fails for a table that does not exist, so the table is opened first.
        QVERIFY(t.open());
        QSqlQuery q(storage::Database::connection());
        // RAISE(ABORT) undoes the statement and returns an error, so the write fails while the
        // table can still be read.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER rehusar BEFORE %1 ON SanaaAuditoria "
                                      "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END")
                           .arg(when)));
    }

    void failedAuditAddStillPrintsAndConfirms() {
        refuseAudit("INSERT");
        auto c = pago();
        c->setValorConsulta("0012345678");
        pulsar(*c);
        QSignalSpy cerrar(c.get(), &PagoSanaaController::cerrar);
        pulsar(*c);
        // The audit error comes first, and the payment is announced after it all the same: the
        // host has already confirmed it, so the clerk still needs the receipt and the confirmation
        // number.
        QCOMPARE(m_.shown.size(), 2);
        QVERIFY2(m_.shown[0].text.startsWith("Error Agregando Auditoria "), qPrintable(m_.shown[0].text));
        QCOMPARE(m_.shown[1].title, QString("Pago Procesado"));
        QCOMPARE(recibos_, 1);
        QCOMPARE(correlativo(), qint64(42));
        QCOMPARE(cerrar.size(), 1);
        // Neither the audit row nor the end of the pending record was kept: the next start names the payment.
        QCOMPARE(pendientes::todas().size(), 1);
    }

    // ---- Reversal ----

    void failedReversalWriteIsReported() {
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        auto fila = filaDePago(aviso(12345678), 5, "cajero1", "Ana Mora");
        QVERIFY(t.add(fila));
        // The double answers an unpaid bill with a refusal, so the entry is marked paid to let the
        // reversal through.
        d_->libro[0].pagado = true;
        refuseAudit("UPDATE");
        EntornoReversionSanaa e;
        e.mensajes = &m_;
        ReversionSanaaController r(glo_, e);
        QVERIFY(r.abrir());
        r.setNumeroDeAviso("12345678");
        r.reversar();
        QTRY_VERIFY(!r.ocupado());
        QCOMPARE(m_.shown.size(), 2);
        QVERIFY2(m_.shown[0].text.startsWith("Error actualizando Auditoria "), qPrintable(m_.shown[0].text));
        // The host did reverse the payment, so its message is still shown after the write error,
        // even though the row stays unmarked.
        QCOMPARE(m_.shown[1].text, QString("REVERSO EXITOSO"));
        QCOMPARE(filas()[0].Reversado, qint64(0));
        QCOMPARE(pendientes::todas().size(), 1); // the reversal the host made stays named
    }

    void reversalMarksTheFirstUnreversedRowOfTheNotice() {
        const qint64 hoy = storage::clock::dayNumber(kAhora.date());
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        // Three rows for one notice: one already reversed, one with its own confirmation and
        // amount, and one more unreversed after it. The values of the second let the pending
        // record show which row was chosen.
        auto primera = filaDePago(aviso(12345678), hoy, "cajero1", "Ana Mora");
        primera.Reversado = 1;
        primera.CODIGOSUPERVISOR = "antes";
        QVERIFY(t.add(primera));
        auto segunda = filaDePago(aviso(12345678), hoy, "cajero1", "Ana Mora");
        segunda.CONFIRMACION = "7000000002";
        segunda.MONTO = 1500;
        QVERIFY(t.add(segunda));
        auto tercera = filaDePago(aviso(12345678), hoy, "cajero1", "Ana Mora");
        QVERIFY(t.add(tercera));
        d_->libro[0].pagado = true;

        ReversionSanaaController r(glo_, entornoReversion());
        QVERIFY(r.abrir());
        QSignalSpy cerrar(&r, &ReversionSanaaController::cerrar);
        r.setNumeroDeAviso("12345678");
        r.reversar();
        // Read before the event loop runs again, so the record must have been written inside
        // reversar itself, ahead of the reply.
        const auto enVuelo = pendientes::todas();
        QCOMPARE(enVuelo.size(), 1);
        QCOMPARE(enVuelo[0].Clase, QString("reverso_sanaa"));
        QCOMPARE(enVuelo[0].Aviso, QString("12345678"));
        // 41 here, where a payment's record holds 42: the reversal uses the counter without moving
        // it.
        QCOMPARE(enVuelo[0].Correlativo, 41);
        QCOMPARE(enVuelo[0].Vendedor, QString("jefe"));
        QCOMPARE(enVuelo[0].Datos.value("Confirmacion").toString(), QString("7000000002")); // the payment reversed
        QCOMPARE(enVuelo[0].Datos.value("FilaReversada").toLongLong(), segunda.rowId); // its audit row
        QCOMPARE(enVuelo[0].Datos.value("FilaAuditoria").toLongLong(), tercera.rowId); // the table's last then
        QCOMPARE(enVuelo[0].Monto, 1500);
        QTRY_VERIFY(!r.ocupado());
        QVERIFY(pendientes::todas().isEmpty()); // gone with the mark
        // The reversal request has 38 characters like the others: 21, the notice in fifteen
        // digits, then till, date, time, counter and bank as in the consult.
        QCOMPARE(d_->solicitudes.value(0), QByteArray("21" "000000012345678" "CAJA" "20150520" "0905" "0041" "3"));
        QCOMPARE(m_.texts(), QStringList{"REVERSO EXITOSO"});
        QCOMPARE(m_.shown[0].title, QString());
        QCOMPARE(cerrar.size(), 1);
        const auto rows = filas();
        // The row reversed earlier keeps its supervisor; a search by notice alone would have
        // overwritten it.
        QCOMPARE(rows[0].CODIGOSUPERVISOR, QString("antes"));
        QCOMPARE(rows[1].Reversado, qint64(1));
        QCOMPARE(rows[1].CODIGOSUPERVISOR, QString("jefe"));
        QCOMPARE(rows[1].HORAREVERSION, storage::clock::timeNumber(QTime(9, 5)));
        QCOMPARE(rows[2].Reversado, qint64(0));
        QCOMPARE(correlativo(), qint64(41)); // a reversal does not advance the counter
    }

    // Without a clerk of its own, the payment and the reversal sign with the user signed in to the terminal
    // (the one sale context's identity): the payment's record and audit row, the reversal's record and mark.
    void paymentAndReversalSignAsTheSignedInUser() {
        QString why;
        QVERIFY2(fakes::setUpUsers(t_->path(), "ana", "Ana Mora", "clave-1234", {}, &why), qPrintable(why));
        login::ScriptedLoginUi ui;
        ui.signInAs("ana", "clave-1234");
        // The login kit is shared by the whole process, so the scripted window is set for this one
        // sign-in and taken away again. It is a local object, and the kit must not keep a pointer
        // to it after the test.
        login::LoginKit::process().setUi(&ui);
        glo_.APPNUM = login::ds_LoginText("QRCliente | wnPagoSANAA", "wnPagoSanaa");
        login::LoginKit::process().setUi(nullptr);
        QVERIFY(glo_.APPNUM != 0);

        // loginCajero and nombreCajero stay unset, which makes the controller take the clerk from
        // the session in APPNUM.
        EntornoPagoSanaa e;
        e.mensajes = &m_;
        e.pregunta = &q_;
        e.reloj = [] { return kAhora; };
        e.openTimeoutMs = 3000;
        PagoSanaaController c(glo_, e);
        QVERIFY(c.abrir());
        c.setValorConsulta("0012345678");
        pulsar(c);
        QString vendedor;
        // The slot stays connected for the payment and the reversal and keeps the latest value.
        // The first two characters of the request are added, so 11 and 21 show which of the two
        // the signer was read for.
        connect(d_.get(), &SanaaDouble::solicitudRecibida, this, [&](const QByteArray& q) {
            const auto enVuelo = pendientes::todas();
            if (!enVuelo.isEmpty())
                vendedor = enVuelo[0].Vendedor + "/" + enVuelo[0].NombreVendedor + " " + q.left(2);
        });
        pulsar(c);
        QCOMPARE(vendedor, QString("ana/Ana Mora 11"));
        QCOMPARE(filas().size(), 1);
        QCOMPARE(filas()[0].CODIGOCAJERO, QString("ana"));
        QCOMPARE(filas()[0].NOMBRECAJERO, QString("Ana Mora"));

        EntornoReversionSanaa er;
        er.mensajes = &m_;
        er.reloj = [] { return kAhora; };
        ReversionSanaaController r(glo_, er);
        QVERIFY(r.abrir());
        reversar(r, "12345678");
        QCOMPARE(vendedor, QString("ana/Ana Mora 21"));
        QCOMPARE(filas()[0].Reversado, qint64(1));
        QCOMPARE(filas()[0].CODIGOSUPERVISOR, QString("ana"));
        login::ds_Logout(glo_.APPNUM);
    }

    void reversalSucceedsOnlyOnItsExactWords_data() {
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("marcado");
        QTest::newRow("the words, then blanks to the end of the field") << "REVERSO EXITOSO" << true;
        QTest::newRow("the words, then more blanks") << "REVERSO EXITOSO     " << true;
        QTest::newRow("lower case") << "reverso exitoso" << false;
        QTest::newRow("mixed case") << "Reverso Exitoso" << false;
        QTest::newRow("a leading blank") << " REVERSO EXITOSO" << false;
        QTest::newRow("two blanks between the words") << "REVERSO  EXITOSO" << false;
        QTest::newRow("more after the words") << "REVERSO EXITOSO." << false;
        QTest::newRow("the first word alone") << "REVERSO" << false;
    }

    // Only the service's exact words, blanks after them allowed, mark the payment reversed; whatever the
    // message, it is shown (without its trailing blanks) and the window closes.
    void reversalSucceedsOnlyOnItsExactWords() {
        QFETCH(QString, mensaje);
        QFETCH(bool, marcado);
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        auto fila =
            filaDePago(aviso(12345678), storage::clock::dayNumber(kAhora.date()), "cajero1", "Ana Mora");
        QVERIFY(t.add(fila));
        d_->libro[0].pagado = true;
        d_->mensajeReverso = mensaje;
        ReversionSanaaController r(glo_, entornoReversion());
        QVERIFY(r.abrir());
        QSignalSpy cerrar(&r, &ReversionSanaaController::cerrar);
        reversar(r, "12345678");
        QCOMPARE(d_->solicitudes.size(), 1);
        // Trailing blanks go and a leading one stays, so trimmed() would not give the expected
        // text for the row that starts with a blank.
        QCOMPARE(m_.texts(), QStringList{QString(mensaje).remove(QRegularExpression(" +$"))});
        QCOMPARE(cerrar.size(), 1);
        const auto rows = filas();
        // A message that does not match leaves the reversal fields as the new row had them: mark
        // 0, supervisor empty and time 0.
        QCOMPARE(rows[0].Reversado, qint64(marcado ? 1 : 0));
        QCOMPARE(rows[0].CODIGOSUPERVISOR, marcado ? QString("jefe") : QString());
        QCOMPARE(rows[0].HORAREVERSION, marcado ? storage::clock::timeNumber(QTime(9, 5)) : qint64(0));
    }

    void otherReversalRepliesChangeNothing() {
        storage::TypedTable<storage::SanaaAuditoria> t;
        QVERIFY(t.open());
        auto fila = filaDePago(aviso(12345678), 5, "cajero1", "Ana Mora");
        QVERIFY(t.add(fila));
        EntornoReversionSanaa e;
        e.mensajes = &m_;
        ReversionSanaaController r(glo_, e);
        QVERIFY(r.abrir());
        r.setNumeroDeAviso("12345678"); // the double has it unpaid
        r.reversar();
        QTRY_VERIFY(!r.ocupado());
        // A refusal is a definite answer, unlike a payment reply without confirmation, so the
        // pending record can go although nothing was reversed.
        QCOMPARE(m_.texts(), QStringList{"AVISO NO TIENE PAGO"});
        QCOMPARE(filas()[0].Reversado, qint64(0));
        QVERIFY(pendientes::todas().isEmpty()); // not reversed: nothing is in doubt
    }

    void reversalEntryMustBeAPositiveNumber_data() {
        QTest::addColumn<QString>("entrada");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("letters") << "12AB";
        QTest::newRow("negative") << "-5";
    }
    void reversalEntryMustBeAPositiveNumber() {
        QFETCH(QString, entrada);
        EntornoReversionSanaa e;
        e.mensajes = &m_;
        ReversionSanaaController r(glo_, e);
        QVERIFY(r.abrir());
        r.setNumeroDeAviso(entrada);
        // The entry is checked before a connection is tried. 12AB must be refused as a whole and
        // not read as 12.
        r.reversar();
        QVERIFY(!r.ocupado());
        QCOMPARE(m_.shown.size(), 1);
        QTest::qWait(0);
        QCOMPARE(d_->conexiones, 0);
    }

    void reversalWithoutConfigurationDoesNotOpen() {
        // Leaves the store without a configuration record, so abrir has nothing to work with and
        // must say so and return false.
        QVERIFY(fakes::replaceConfig(std::nullopt));
        EntornoReversionSanaa e;
        e.mensajes = &m_;
        ReversionSanaaController r(glo_, e);
        QVERIFY(!r.abrir());
        QCOMPARE(m_.texts(), QStringList{"Error ubicandose en el registro de configuracion!"});
        QCOMPARE(m_.shown[0].title, QString("Error"));
    }

    void reversalConnectionFailureShowsOnlyItsOwnMessage() {
        const quint16 cerrado = fakes::AuthServerDouble::refusedPort();
        config([cerrado](storage::Configuracion& c) { c.SANAA_PUERTO = QString::number(cerrado); });
        EntornoReversionSanaa e;
        e.mensajes = &m_;
        ReversionSanaaController r(glo_, e);
        // Opening succeeds although the port is dead, because the connection is not tried until
        // reversar.
        QVERIFY(r.abrir());
        r.setNumeroDeAviso("123");
        r.reversar();
        QTRY_VERIFY(!r.ocupado());
        QCOMPARE(m_.texts(), QStringList{"No se pudo conectar al sistema de captacion de Pagos del SANAA"});
    }
};

// Runs on a QCoreApplication, which gives the event loop that sockets and waits need without a
// screen.
QTEST_GUILESS_MAIN(TestSanaaPago)
#include "tst_sanaa_pago.moc"
