// Every kind of money-moving operation killed at each of its steps, in a terminal process of its own
// (venta_hijo), then started again against the same doubles: every operation a double confirmed has exactly
// its rows or was named to the clerk by the start-up check (a top-up is asked about and recorded), none is
// recorded twice, no pending record is left, the counter moved once, and the table file is sound. The kinds
// whose reply carries a result code are also answered with a refusal ("14", "001") or with a reply that says
// nothing of the outcome (no code, an empty one, another operation): a refusal leaves nothing behind, an
// unknown outcome keeps its record for the start-up check, and no such reply is ever recorded.
#include "fakes/AuthServerDouble.h"
#include "fakes/InternetPinReplies.h"
#include "fakes/LotteryDouble.h"
#include "fakes/SanaaDouble.h"
#include "KolbiRig.h"

#include "core/OperacionPendiente.h"
#include "platform/SecretBox.h"
#include "platform/storage/Clock.h"
#include "sales/telemas/Correlativo.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::HttpResponse;
using vexa::fakes::LotteryDouble;
using vexa::fakes::SanaaDouble;
using vexa::fakes::ScriptedReply;

namespace {
const QString Hijo = QStringLiteral(VEXA_BINARY_DIR "/tests/receipts_venta_hijo");
constexpr qint64 Correlativo = 815;     // the document counter before the operation
constexpr qint64 CorrelativoSanaa = 41; // the SANAA message counter before it
constexpr qint64 Aviso = 12345678;      // the SANAA notice paid or reversed
const QStringList LineasPremio = {"JPS CAMBIO DE PREMIO", "PREMIO: 5000", "GRACIAS"};

// A kind of operation: its pending-record class (the child's name for it), the request that moves money at its
// double, the transaction (or receipt) number the double confirms it with, and whether the request carries the
// document counter.
struct Clase {
    const char* nombre;
    const char* peticion;
    qint64 transaccion;
    bool contador;
};
const Clase Clases[] = {
    {"recarga", "ta_ice_rec", 9816, true},
    {"pin_ice", "vender", 700101, false},
    {"tarjeta_ice", "vender", 700102, false},
    {"pin_internet", "vender", 700103, false},
    {"venta_pines", "vender", 700104, false},
    {"teleplus_cobro", "teleplus", 700105, true},
    {"teleplus_activacion", "tvp_activacion", 700106, true},
    {"registro_unico", "ru_pago", 700107, true},
    {"yuplon", "venta_yuplon", 700108, true},
    {"premio_jps", "cambiopremio", 880001, false},
    {"pago_sanaa", "11", 0, false},
    {"reverso_sanaa", "21", 0, false},
};
const Clase* clase(const QString& nombre) {
    for (const Clase& c : Clases)
        if (nombre == QLatin1String(c.nombre))
            return &c;
    return nullptr;
}

// What a restart finds, by the step the terminal was killed at and the reply it got.
enum class Queda {
    Nombrada,        // the double never got the request: no rows, the start-up check named it to the clerk
    FilasONombrada,  // the double confirmed it: its rows, or no rows and the start-up check named it
    Filas,           // its rows, and nothing named (a top-up the double confirmed: re-queried and recorded)
    Nada,            // the double refused it: no rows, no record, nothing named
    Pendiente,       // a top-up whose replies never said: re-queried, named, and its record kept
};

// The double's reply to the request that moves money, by the answer the test wants: the confirmation as it
// is ("00"), or made into a refusal or into a reply that says nothing of the outcome.
QByteArray variar(QByteArray x, const QString& respuesta) {
    const QByteArray codigo = "<errorcode>00</errorcode>";
    if (respuesta == "00")
        return x;
    if (respuesta == "otra operacion") {
        if (x.contains("<cambiopremio>")) // the lottery's reply is named by its root
            return x.replace("cambiopremio>", "consultaotra>");
        const qsizetype desde = x.indexOf("<operacion>");
        return x.replace(desde, x.indexOf("</operacion>") - desde, "<operacion>saldo");
    }
    const QByteArray otro = respuesta == "sin codigo" ? QByteArray()
                            : respuesta == "vacio"    ? QByteArray("<errorcode></errorcode>")
                                                      : "<errorcode>" + respuesta.toLatin1() + "</errorcode>";
    return x.replace(codigo, otro);
}
// What the terminal should make of the reply.
Queda desenlace(const QString& respuesta, bool recarga) {
    if (respuesta == "14" || respuesta == "001")
        return Queda::Nada;
    return recarga ? Queda::Pendiente : Queda::Nombrada;
}

QString fecha() {
    return QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)));
}
QString hora() {
    return QString::number(storage::clock::timeNumber(QTime(9, 30)));
}

// A PIN product's confirmed sale, the PIN scrambled as the server sends it.
QByteArray respuestaPin(const AuthServerDouble& s, const Clase& c, const QString& cia, const QString& valor) {
    return AuthServerDouble::replyXml({{"operacion", "respuesta"},
                                       {"cia", cia},
                                       {"pin", s.scramble("1234-5678-9012")},
                                       {"valor", valor},
                                       {"correlativo", QString::number(c.transaccion)},
                                       {"num_serie", "SER0099887766"},
                                       {"fecha", fecha()},
                                       {"hora", hora()},
                                       {"saldobajo", "0"},
                                       {"dias_exp", "30"},
                                       {"tasa", "1"}});
}

// A collection's or payment's confirmed reply through the top-up flow.
QByteArray respuestaCobro(const Clase& c, const QList<QPair<QString, QString>>& propios) {
    QList<QPair<QString, QString>> e = {{"operacion", QString::fromLatin1(c.peticion)},
                                        {"correlativo", QString::number(c.transaccion)},
                                        {"fecha", fecha()},
                                        {"hora", hora()},
                                        {"dias_exp", "30"},
                                        {"errorcode", "00"},
                                        {"errordes", "Transaccion aprobada"},
                                        {"estadorecarga", "1"},
                                        {"detallerecarga", "Aplicada"}};
    return AuthServerDouble::replyXml(e + propios);
}

// The doubles' scripts for one kind: every request of the kind is answered, the money-moving one confirmed.
void guion(const Clase& c, const QString& respuesta, AuthServerDouble& auth, SanaaDouble& sanaa,
           LotteryDouble& loteria) {
    const QString n = QString::fromLatin1(c.nombre);
    const auto v = [&respuesta](const QByteArray& x) { return variar(x, respuesta); };
    if (n == "recarga") {
        auth.setReply("ta_ice_rec", ScriptedReply::whole(v(testing::rigRespuestaKolbi("88887777", 1000, "9816"))));
    } else if (n == "pin_ice") {
        auth.setReply("vender", ScriptedReply::whole(respuestaPin(auth, c, "MOV", "2500")));
    } else if (n == "tarjeta_ice") {
        auth.setReply("vender", ScriptedReply::whole(respuestaPin(auth, c, "via", "1000")));
    } else if (n == "pin_internet") {
        fakes::VentaInternet v;
        v.correlativo = QString::number(c.transaccion);
        v.fecha = fecha().toLongLong();
        v.hora = hora().toLongLong();
        auth.setReply("vender", ScriptedReply::whole(fakes::respuestaInternet(auth, v)));
    } else if (n == "venta_pines") {
        auth.setReply("pin_dis", ScriptedReply::whole(AuthServerDouble::replyXml(
                                     {{"operacion", "pin_dis"}, {"codigo", "MUD"}, {"nombre", "Mudis"}})));
        auth.setReply("tipo_pin", ScriptedReply::whole(AuthServerDouble::replyXmlWithAttributes(
                                      {{"operacion", "tipo_pin", {}},
                                       {"tipo", "20", {{"nombre", "Paquete 2500"}, {"valor", "2500"}}}})));
        auth.setReply("vender", ScriptedReply::whole(respuestaPin(auth, c, "MUD", "2500")));
    } else if (n == "teleplus_cobro") {
        auth.setReply("teleplus", ScriptedReply::whole(v(respuestaCobro(
                                      c, {{"idtrans", "4711"}, {"identity", "ABC"}, {"valor", "5000.00"}}))));
    } else if (n == "teleplus_activacion") {
        auth.setReply("tvp_activacion_monto",
                      ScriptedReply::whole(AuthServerDouble::replyXml(
                          {{"operacion", "tvp_activacion_monto"}, {"errorcode", "00"}, {"valor", "15000.00"}})));
        auth.setReply("tvp_activacion", ScriptedReply::whole(v(respuestaCobro(
                                            c, {{"idtrans", "4712"}, {"num_serie", "TVP-998877"}, {"valor", "15000.00"}}))));
    } else if (n == "registro_unico") {
        loteria.http().route("/wmkIntegraSPURL/ConsultarServicioURL",
                             HttpResponse::ok("<?xml version=\"1.0\"?><ConsultarServicioOutput><ErrorCodigo>00"
                                              "</ErrorCodigo><ErrorDes>OK</ErrorDes><Llave>T-1</Llave><Categoria>"
                                              "Municipal</Categoria><Evento>Recoleccion</Evento><Monto>5000</Monto>"
                                              "<Nombre>Luis Mora</Nombre><Cedula>1-0234-0567</Cedula><Recibos>"
                                              "<Recibo><Tiquete>T-1</Tiquete><Evento>Recoleccion</Evento><Monto>"
                                              "5000</Monto></Recibo></Recibos></ConsultarServicioOutput>"));
        auth.setReply("ru_pago", ScriptedReply::whole(v(respuestaCobro(
                                     c, {{"ice_transid", "99"}, {"telefono", "T-1"}, {"valor", "5000"}}))));
    } else if (n == "yuplon") {
        auth.setReply("venta_yuplon",
                      ScriptedReply::whole(v(AuthServerDouble::replyXml({{"operacion", "venta_yuplon"},
                                                                        {"code", "AB12-CD34"},
                                                                        {"errorcode", "00"},
                                                                        {"errordes", "Cupon vendido"},
                                                                        {"ice_transid", "7788"},
                                                                        {"valor", "15000"},
                                                                        {"correlativo", QString::number(c.transaccion)}}))));
    } else if (n == "premio_jps") {
        loteria.answer("cambiopremio", HttpResponse::ok(v(LotteryDouble::cambioPremio(
                                           QString::number(c.transaccion), LineasPremio))));
    } else {
        SanaaDouble::Factura f;
        f.aviso = Aviso;
        f.cuenta = "001234567890";
        f.nombre = "JOSE PENA SOLANO";
        f.agua = 1200;
        f.alcantarillado = 300;
        f.total = 1500;
        f.bcid = "BC1234567890123456";
        f.pagado = n == "reverso_sanaa"; // a payment this terminal made before
        sanaa.agregar(f);
    }
}

// 1: the operation's rows are there, once and whole; 0: none of them; -1: anything else (half written, twice).
int filas(const Clase& c) {
    const QString n = QString::fromLatin1(c.nombre);
    auto veredicto = [](qint64 hechas, qint64 esperadas) { return hechas == esperadas ? 1 : hechas == 0 ? 0 : -1; };
    if (n == "premio_jps") {
        qint64 lineas = 0;
        for (const auto& f : storage::TypedTable<storage::JpsVentas>().all())
            lineas += f.NUMERORECIBO == c.transaccion ? 1 : -100; // another receipt's line spoils the count
        return veredicto(lineas, LineasPremio.size());
    }
    if (n == "pago_sanaa" || n == "reverso_sanaa") {
        const auto auditoria = storage::TypedTable<storage::SanaaAuditoria>().all();
        if (n == "pago_sanaa")
            return auditoria.isEmpty() ? 0
                   : auditoria.size() == 1 && auditoria[0].NUMERODEAVISO == Aviso && !auditoria[0].CONFIRMACION.isEmpty()
                       ? 1
                       : -1;
        return auditoria.size() != 1 ? -1 : auditoria[0].Reversado == 1 ? 1 : 0;
    }
    const auto ventas = storage::TypedTable<storage::Ventas>().all();
    qint64 suyas = 0;
    for (const auto& v : ventas)
        suyas += v.NumeroTransaccion == c.transaccion ? 1 : 0;
    if (suyas != ventas.size())
        return -1;
    // A payment's product row goes with its sale row.
    if (n == "registro_unico" && storage::TypedTable<storage::RUVentas>().all().size() != suyas)
        return -1;
    if (n == "yuplon" && storage::TypedTable<storage::VentaYuplon>().all().size() != suyas)
        return -1;
    return veredicto(suyas, 1);
}
} // namespace

class TestVentaInterrumpida : public QObject {
    Q_OBJECT

    QTemporaryDir keyFolder_;
    QString keyPath_;

    // Runs the terminal process and waits (with the event loop turning, so the doubles answer) until it ends.
    // With `leer`, what it writes to stderr is kept for readAllStandardError().
    bool correr(QProcess& hijo, const QStringList& args, bool leer = false) {
        hijo.setProcessChannelMode(leer ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        QSignalSpy finished(&hijo, &QProcess::finished);
        hijo.start(Hijo, args);
        if (!hijo.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([&] { return !finished.isEmpty(); }, 90000);
    }

  private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(Hijo));
        keyPath_ = keyFolder_.filePath("vexa.key");
        QString error;
        QVERIFY2(SecretBox::setUpInstallation(keyPath_, &error), qPrintable(error));
    }

    // One table: every kind, killed at every step (and once not killed).
    void killedAtEachStepLosesNoOperationAndRecordsNoneTwice_data() {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("paso");
        QTest::addColumn<QString>("respuesta"); // the double's answer to the request that moves money
        QTest::addColumn<int>("queda");
        const struct {
            const char* paso;
            Queda queda;
        } pasos[] = {
            {"registro", Queda::Nombrada},        // the pending record (and the counter) committed
            {"enviada", Queda::FilasONombrada},   // the double got the request; no reply was read
            {"respuesta", Queda::FilasONombrada}, // the confirming reply reached the recording
            {"fila", Queda::Filas},               // the rows committed
            {"recibo", Queda::Filas},             // the receipt written
            {"ninguno", Queda::Filas},            // not killed
        };
        for (const Clase& c : Clases)
            for (const auto& p : pasos) {
                // A top-up, SANAA payment or reversal the double made is asked about at the restart and
                // recorded.
                const QLatin1String n(c.nombre);
                const bool consultada = n == QLatin1String("recarga") || n == QLatin1String("pago_sanaa") ||
                                        n == QLatin1String("reverso_sanaa");
                const Queda queda = consultada && p.queda == Queda::FilasONombrada ? Queda::Filas : p.queda;
                QTest::addRow("%s %s", c.nombre, p.paso) << QString::fromLatin1(c.nombre) << QString::fromLatin1(p.paso)
                                                        << QString("00") << int(queda);
            }
        // The kinds whose reply carries a result code, answered without a confirmation and killed once the
        // reply is dealt with (the clerk's message): the reply is in and no rows will come.
        for (const char* nombre :
             {"recarga", "teleplus_cobro", "teleplus_activacion", "registro_unico", "yuplon", "premio_jps"})
            for (const char* respuesta : {"14", "001", "sin codigo", "vacio", "otra operacion"}) {
                const bool recarga = QLatin1String(nombre) == QLatin1String("recarga");
                if (recarga && QLatin1String(respuesta) == QLatin1String("otra operacion"))
                    continue; // the top-up window waits on for its own reply until its time-out
                QTest::newRow((QByteArray(nombre) + " mensaje " + respuesta).constData())
                    << QString::fromLatin1(nombre) << QString("mensaje") << QString::fromLatin1(respuesta)
                    << int(desenlace(QString::fromLatin1(respuesta), recarga));
            }
    }

    void killedAtEachStepLosesNoOperationAndRecordsNoneTwice() {
        QFETCH(QString, nombre);
        QFETCH(QString, paso);
        QFETCH(QString, respuesta);
        QFETCH(int, queda);
        const Clase& c = *clase(nombre);
        QTemporaryDir dir;
        AuthServerDouble auth;
        SanaaDouble sanaa;
        LotteryDouble loteria;
        const quint16 puertoAuth = auth.listen();
        QVERIFY(puertoAuth != 0 && sanaa.listen() != 0 && loteria.listen() != 0);
        guion(c, respuesta, auth, sanaa, loteria);

        // The doubles count the requests that move money (each confirms it), and the test kills the terminal
        // at the first of them when told: the operation is made at the peer, its reply never read.
        int confirmadas = 0;
        int reconsultas = 0;
        QProcess hijo;
        const auto recibida = [&] {
            ++confirmadas;
            if (paso == "enviada")
                hijo.kill();
        };
        connect(&auth, &AuthServerDouble::requestReceived, this, [&](const fakes::ReceivedRequest& r) {
            if (r.operation == QLatin1String(c.peticion))
                recibida();
            if (r.operation == "reconsulta") { // a top-up's re-query: the sale, when the double made it
                ++reconsultas;
                // The re-query of a top-up the double made is answered as the sale was.
                auth.queueReply("reconsulta", ScriptedReply::whole(
                                                  confirmadas > 0
                                                      ? variar(testing::rigRespuestaKolbi("88887777", 1000, "9816"), respuesta)
                                                      : testing::rigRespuestaKolbi("88887777", 1000, "0", "14")));
            }
        });
        connect(&sanaa, &SanaaDouble::solicitudRecibida, this, [&](const QByteArray& q) {
            if (q.startsWith(c.peticion))
                recibida();
        });
        connect(&loteria.http(), &fakes::HttpDouble::requestReceived, this, [&](const fakes::HttpRequestRecord& r) {
            if (r.query().queryItemValue("accion") == QLatin1String(c.peticion))
                recibida();
        });

        const QString puertos = QStringLiteral("%1:%2:%3").arg(puertoAuth).arg(sanaa.port()).arg(loteria.http().port());
        const QStringList base{dir.path(), keyPath_, puertos};
        QVERIFY(correr(hijo, base + QStringList{"vender", nombre, paso}));
        if (paso == "ninguno") {
            QCOMPARE(hijo.exitStatus(), QProcess::NormalExit);
            QCOMPARE(hijo.exitCode(), 0);
        } else {
            QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);
        }

        QProcess otra;
        QVERIFY(correr(otra, base + QStringList{"reiniciar"}, true));
        QCOMPARE(otra.exitStatus(), QProcess::NormalExit);
        QCOMPARE(otra.exitCode(), 0);
        // The notices the start-up check showed the clerk, and how many named this operation.
        const QString salida = QLatin1Char('\n') + QString::fromUtf8(otra.readAllStandardError()); // line starts
        // A SANAA payment the check records is told as well (its notice, amount and day): that is no notice of
        // an operation left in doubt, and it comes exactly when the kill left the payment to the check.
        const int registrada = int(salida.count(
            QStringLiteral("\naviso pago_sanaa: El SANAA muestra el aviso %1 como PAGADO: el pago quedo registrado")
                .arg(Aviso)));
        QCOMPARE(registrada, nombre == "pago_sanaa" && (paso == "enviada" || paso == "respuesta") ? 1 : 0);
        const int nombrada =
            int(salida.count(QStringLiteral("\naviso ") + nombre + QStringLiteral(": "))) - registrada;
        QVERIFY2(nombrada + registrada == int(salida.count(QStringLiteral("\naviso "))), qPrintable(salida)); // no other kind

        storage::Error e;
        QVERIFY2(storage::AbrirTablas(dir.path(), &e), qPrintable(e.message));
        QSqlQuery check(storage::Database::connection());
        QVERIFY(check.exec("PRAGMA integrity_check") && check.next());
        const QString integrity = check.value(0).toString();
        check.finish();
        const int hechas = filas(c);
        const int pendientes = int(vexa::pendientes::todas().size());
        storage::Configuracion config;
        const bool leida = telemas::LeerConfiguracion(&config);
        storage::CerrarTablas();

        QCOMPARE(integrity, QString("ok"));
        QCOMPARE(confirmadas, paso == "registro" ? 0 : 1);
        QVERIFY2(hechas >= 0, "half written or recorded twice");
        // Every record was named (or recorded) and dropped, but a top-up nothing settled.
        QCOMPARE(pendientes, Queda(queda) == Queda::Pendiente ? 1 : 0);
        switch (Queda(queda)) {
        case Queda::Nombrada:
            QCOMPARE(hechas, 0);
            QCOMPARE(nombrada, 1);
            break;
        case Queda::FilasONombrada:
            QVERIFY2((hechas == 1 && nombrada == 0) || (hechas == 0 && nombrada == 1),
                     qPrintable(QStringLiteral("rows %1, notices %2").arg(hechas).arg(nombrada)));
            break;
        case Queda::Filas:
            QCOMPARE(hechas, 1);
            QCOMPARE(nombrada, 0);
            break;
        case Queda::Nada:
            QCOMPARE(hechas, 0);
            QCOMPARE(nombrada, 0);
            break;
        case Queda::Pendiente:
            QCOMPARE(hechas, 0);
            QCOMPARE(nombrada, 1);
            break;
        }
        // A top-up whose record outlived the kill is asked about at the restart (the double tells whether it
        // sold it); one recorded before the kill leaves nothing to ask about.
        const bool preguntada = nombre == "recarga" && (paso == "registro" || paso == "enviada" ||
                                                        paso == "respuesta" || Queda(queda) == Queda::Pendiente);
        QCOMPARE(reconsultas, preguntada ? 1 : 0);
        // Each counter moved once, with the record: the document counter, and the SANAA one of a payment.
        QVERIFY(leida);
        QCOMPARE(config.CORRELATIVOACTUAL, Correlativo + (c.contador ? 1 : 0));
        QCOMPARE(config.CORELATIVOSANAA, CorrelativoSanaa + (nombre == "pago_sanaa" ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(TestVentaInterrumpida)
#include "tst_venta_interrumpida.moc"
