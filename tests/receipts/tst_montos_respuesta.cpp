// The amounts, days and times of a PIN, card or top-up sale reply against the columns that keep them, end to
// end: each window's controller against the authorisation server double, its real receipt operations and the
// Ventas table. A value at the largest or smallest its column holds is recorded exactly; one past it (or past
// 64 bits) makes the reply malformed: no row, the sale's pending record kept for the next start, the clerk
// told which element.
#include "sales/tst_telemas_fixture.h"

#include "core/OperacionPendiente.h"
#include "fakes/InternetPinReplies.h"
#include "platform/Clerk.h"
#include "platform/print/PrinterDriver.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/SaleRecording.h"
#include "receipts/recibos/RecibosMacrotel.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/recibos/RecibosVentasZun.h"
#include "sales/pines/MacrotelController.h"
#include "sales/pines/VentasZunController.h"
#include "sales/telemas/Correlativo.h"

#include <QSignalSpy>

using namespace vexa;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {

// The receipts' side of a terminal: the rows go to the Ventas table, the receipts to a recording driver.
struct Recepcion {
    tt::Terminal& t;
    storage::Configuracion config;
    Scrambler scrambler;
    RecordingPrinterDriver driver;
    clerk::RecordingMessages messages;
    clerk::ScriptedQuestion question{false};
    receipts::TableVentasStore ventas;
    receipts::ReceiptPrinter printer{driver, t.deployment, messages};
    receipts::UnavailableVouchers vouchers{messages};

    explicit Recepcion(tt::Terminal& terminal)
        : t(terminal), scrambler(link::deploymentScrambler(terminal.deployment)) {
        telemas::LeerConfiguracion(&config);
    }
    receipts::PartesRecibo partes() {
        return receipts::PartesRecibo{[this]() -> const storage::Configuracion& { return config; },
                                      t.glo,
                                      t.deployment,
                                      [] { return QStringLiteral("cajero1"); },
                                      [] { return QStringLiteral("Ana Mora"); },
                                      scrambler,
                                      ventas,
                                      printer,
                                      messages,
                                      question,
                                      vouchers};
    }
};

QString dia() {
    return QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)));
}
QString hora() {
    return QString::number(storage::clock::timeNumber(QTime(9, 30)));
}

// The day and time a reply carries: 5 March 2024, 9:30 unless a case writes others.
struct DiaHora {
    QString fecha = dia();
    QString hora = ::hora();
};

// A card's "respuesta" (Viajera or Colibri), the PIN scrambled.
QByteArray respuestaTarjeta(const AuthServerDouble& s, const QString& cia, const QString& valor,
                            const QString& tasa, const DiaHora& cuando = {}) {
    return AuthServerDouble::replyXml({{"operacion", "respuesta"},
                                       {"cia", cia},
                                       {"pin", s.scramble("5555-6666-7777")},
                                       {"valor", valor},
                                       {"correlativo", "900777"},
                                       {"num_serie", "VS0099887766"},
                                       {"fecha", cuando.fecha},
                                       {"hora", cuando.hora},
                                       {"saldobajo", "0"},
                                       {"dias_exp", "180"},
                                       {"tasa", tasa}});
}

// The ICE mobile PIN's "respuesta" of the top-up window's PIN tab.
QByteArray respuestaMovil(const AuthServerDouble& s, const QString& valor, const DiaHora& cuando = {}) {
    return AuthServerDouble::replyXml({{"operacion", "respuesta"},
                                       {"pin", s.scramble("1234-5678-9012")},
                                       {"valor", valor},
                                       {"correlativo", "900555"},
                                       {"num_serie", "SN0011223344"},
                                       {"fecha", cuando.fecha},
                                       {"hora", cuando.hora},
                                       {"saldobajo", "0"},
                                       {"dias_exp", "5"}});
}

// The stock of the card window: everything in stock, the rates of the three dollar cards.
QByteArray existenciaTarjetas() {
    QList<AuthServerDouble::ReplyElement> e = {{"operacion", "existencia", {}}};
    for (const char* n : {"via500", "via5", "via10", "via20", "via1000", "via3000", "via5000", "via10000"})
        e << AuthServerDouble::ReplyElement{n, "0", {{"tasa", "540.1234"}}};
    return AuthServerDouble::replyXmlWithAttributes(e);
}

// A Kolbi top-up's reply: 1,000 colones confirmed.
QByteArray respuestaRecarga(const DiaHora& cuando) {
    return AuthServerDouble::replyXml({{"operacion", "ta_ice_rec"},
                                       {"correlativo", "700123"},
                                       {"fecha", cuando.fecha},
                                       {"hora", cuando.hora},
                                       {"saldobajo", "0"},
                                       {"dias_exp", "30"},
                                       {"ice_transid", "12345678"},
                                       {"telefono", "50688887777"},
                                       {"valor", "1000"},
                                       {"errorcode", "00"},
                                       {"errordes", "Recarga exitosa"},
                                       {"estadorecarga", "1"},
                                       {"detallerecarga", "Aplicada"}});
}

int boton(const char* control) {
    for (int i = 0; i < pines::NumeroTarjetas; ++i)
        if (qstrcmp(pines::botonesTarjeta()[i].control, control) == 0)
            return i;
    qFatal("no button %s", control);
}

} // namespace

class TestMontosRespuesta : public QObject {
    Q_OBJECT

    // One sale of `kind` through its window's controller against the server double, with the receipts' real
    // rows; returns once the window would close (a top-up: once its row or the clerk's message is there).
    void vender(tt::Terminal& t, Recepcion& r, const QString& kind, const QString& valor, const QString& tasa,
                const DiaHora& cuando) {
        std::unique_ptr<QObject> controlador;
        std::unique_ptr<receipts::RecibosVentasZun> tarjetas;
        std::unique_ptr<receipts::RecibosMacrotel> internet;
        std::unique_ptr<receipts::RecibosTeleMas> movil;
        const auto mostrar = [&t](const link::LinkMessage& m) { t.mensajes << m; };

        if (kind == "COL" || kind == "VIA") {
            tarjetas = std::make_unique<receipts::RecibosVentasZun>(r.partes());
            t.server.setReply("existencia", ScriptedReply::whole(existenciaTarjetas()));
            t.server.setReply("vender", ScriptedReply::whole(respuestaTarjeta(t.server, kind.toLower(), valor, tasa, cuando)));
            pines::EntornoVentasZun e;
            e.mostrar = mostrar;
            e.confirmar = [](const telemas::Confirmacion&) { return true; };
            e.recibos = tarjetas.get();
            e.loginVendedor = [] { return QStringLiteral("cajero1"); };
            e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
            e.openTimeoutMs = 2000;
            auto* z = new pines::VentasZunController(t.glo, t.deployment, e);
            controlador.reset(z);
            z->abrir();
            QTRY_VERIFY(!z->vista().procesando);
            z->vender(boton(kind == "COL" ? "BTNCOLIBRI1000" : "BTNVIAJERA5"));
        } else if (kind == "RAC") {
            internet = std::make_unique<receipts::RecibosMacrotel>(r.partes());
            t.server.setReply("existencia", ScriptedReply::whole(fakes::existenciaRAC()));
            fakes::VentaInternet v;
            v.valor = valor;
            v.fecha = 1111111; // written over with the case's texts
            v.hora = 2222222;
            const QByteArray respuesta = fakes::respuestaInternet(t.server, v)
                                             .replace("<fecha>1111111</fecha>",
                                                      "<fecha>" + cuando.fecha.toLatin1() + "</fecha>")
                                             .replace("<hora>2222222</hora>",
                                                      "<hora>" + cuando.hora.toLatin1() + "</hora>");
            t.server.setReply("vender", ScriptedReply::whole(respuesta));
            pines::EntornoMacrotel e;
            e.mostrar = mostrar;
            e.preguntar = [](const QString&, const QString&) { return true; };
            e.recibos = internet.get();
            e.loginVendedor = [] { return QStringLiteral("cajero1"); };
            e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
            e.openTimeoutMs = 2000;
            auto* m = new pines::MacrotelController(t.glo, t.deployment, e);
            controlador.reset(m);
            m->abrir();
            QTRY_VERIFY(m->vista().existencia);
            m->vender(0);
        } else if (kind == "TA") {
            movil = std::make_unique<receipts::RecibosTeleMas>(r.partes());
            t.server.setReply("ta_ice_rec", ScriptedReply::whole(respuestaRecarga(cuando)));
            auto* c = new telemas::TeleMasController(QStringLiteral("1"), t.glo, t.deployment, t.entorno(movil.get()));
            controlador.reset(c);
            c->abrir();
            c->setNumero(QStringLiteral("88887777"));
            c->setMontoTA(1000);
            c->recargar();
            QTRY_VERIFY(!storage::TypedTable<storage::Ventas>().all().isEmpty() || !t.mensajes.isEmpty());
            return;
        } else {
            movil = std::make_unique<receipts::RecibosTeleMas>(r.partes());
            t.glo.ExistenciaEnCache = 1; // no stock query
            t.server.setReply("vender", ScriptedReply::whole(respuestaMovil(t.server, valor, cuando)));
            auto* c = new telemas::TeleMasController(QStringLiteral("0"), t.glo, t.deployment, t.entorno(movil.get()));
            controlador.reset(c);
            c->abrir();
            c->venderPin(0);
        }
        QSignalSpy cerrar(controlador.get(), SIGNAL(cerrar()));
        QTRY_COMPARE(cerrar.count(), 1);
    }

  private slots:
    // kind: the window and product; valor and tasa as the reply writes them; fila: the row's ValorTarjeta
    // (cents) and Tasa, or an element's name when the reply is malformed.
    void amountsAgainstTheirColumns_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("tasa");
        QTest::addColumn<qint64>("valorTarjeta");
        QTest::addColumn<qint64>("tasaFila");
        QTest::addColumn<QString>("campo"); // empty: recorded
        // Colibri: whole colones into DECIMAL(7,2).
        QTest::newRow("colibri largest") << "COL" << "99999" << "0" << qint64(9999900) << qint64(0) << "";
        QTest::newRow("colibri decimals dropped") << "COL" << "99999.99" << "0" << qint64(9999900) << qint64(0)
                                                  << "";
        QTest::newRow("colibri smallest") << "COL" << "-99999" << "0" << qint64(-9999900) << qint64(0) << "";
        QTest::newRow("colibri one past") << "COL" << "100000" << "0" << qint64(0) << qint64(0) << "valor";
        QTest::newRow("colibri one below") << "COL" << "-100000" << "0" << qint64(0) << qint64(0) << "valor";
        QTest::newRow("colibri wraps 64 bits once in cents")
            << "COL" << "99999999999999999" << "0" << qint64(0) << qint64(0) << "valor";
        QTest::newRow("colibri past 64 bits")
            << "COL" << "9223372036854775808" << "0" << qint64(0) << qint64(0) << "valor";
        // Viajera: whole dollars at a rate of 4 decimals (DECIMAL(11,4)); its colones into DECIMAL(7,2).
        // 5 x 19,999.8 = 99,999 colones; 5 x 20,000 = 100,000.
        QTest::newRow("viajera colones largest")
            << "VIA" << "5" << "19999.8" << qint64(9999900) << qint64(199998000) << "";
        QTest::newRow("viajera colones one past") << "VIA" << "5" << "20000" << qint64(0) << qint64(0) << "tasa";
        QTest::newRow("viajera rate largest")
            << "VIA" << "0" << "9999999.9999" << qint64(0) << qint64(99999999999) << "";
        QTest::newRow("viajera rate one past")
            << "VIA" << "0" << "10000000" << qint64(0) << qint64(0) << "tasa";
        QTest::newRow("viajera rate that wraps the product")
            << "VIA" << "5" << "922337203685477.5807" << qint64(0) << qint64(0) << "tasa";
        // The internet PINs: colones with their decimals into DECIMAL(7,2).
        QTest::newRow("internet largest") << "RAC" << "99999.99" << "" << qint64(9999999) << qint64(0) << "";
        QTest::newRow("internet smallest") << "RAC" << "-99999.99" << "" << qint64(-9999999) << qint64(0) << "";
        QTest::newRow("internet rounds one past") << "RAC" << "99999.995" << "" << qint64(0) << qint64(0)
                                                  << "valor";
        QTest::newRow("internet one past") << "RAC" << "100000.00" << "" << qint64(0) << qint64(0) << "valor";
        QTest::newRow("internet past 64 bits once scaled")
            << "RAC" << "99999999999999999" << "" << qint64(0) << qint64(0) << "valor";
        // The ICE mobile PIN of the top-up window: whole colones.
        QTest::newRow("mobile largest") << "MOV" << "99999" << "" << qint64(9999900) << qint64(0) << "";
        QTest::newRow("mobile one past") << "MOV" << "100000" << "" << qint64(0) << qint64(0) << "valor";
        QTest::newRow("mobile wraps 64 bits once in cents")
            << "MOV" << "99999999999999999" << "" << qint64(0) << qint64(0) << "valor";
    }

    void amountsAgainstTheirColumns() {
        QFETCH(QString, kind);
        QFETCH(QString, valor);
        QFETCH(QString, tasa);
        QFETCH(QString, campo);
        tt::Terminal t;
        Recepcion r(t);
        vender(t, r, kind, valor, tasa, {});
        if (QTest::currentTestFailed())
            return;

        const QVector<storage::Ventas> filas = storage::TypedTable<storage::Ventas>().all();
        const QVector<pendientes::OperacionPendiente> pendientes = pendientes::todas();
        if (campo.isEmpty()) {
            QCOMPARE(filas.size(), 1);
            QTEST(filas[0].ValorTarjeta, "valorTarjeta");
            QTEST(filas[0].Tasa, "tasaFila");
            QVERIFY(pendientes.isEmpty());
            QVERIFY(t.textos().filter("fuera de rango").isEmpty());
        } else {
            QVERIFY(filas.isEmpty());
            QVERIFY(r.driver.jobs.isEmpty());
            QCOMPARE(pendientes.size(), 1); // its outcome is unknown: the next start asks about it
            QCOMPARE(t.textos(), QStringList{QStringLiteral("La respuesta del servidor no es valida: el numero de "
                                                            "\"%1\" esta fuera de rango.|")
                                                 .arg(campo) +
                                             QString::fromLatin1(link::TextoResultadoIncierto)});
            QCOMPARE(t.mensajes[0].title, QString("Aviso"));
        }
    }

    // A confirmed sale's day and time against the row's DATE (through 31 December 9999) and TIME (through
    // 23:59:59.99), in every window whose reply carries them: at the limit the sale is recorded with them; one
    // past it, a negative number, or one near or past 64 bits makes the reply malformed (no row, the record
    // kept, the clerk told which element), never a wrapped date that hides the sale from the day's log.
    void daysAndTimesAgainstTheirColumns_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<qint64>("fechaFila");
        QTest::addColumn<qint64>("horaFila");
        QTest::addColumn<QString>("campo"); // empty: recorded
        const QString ultimo = QString::number(storage::clock::dayNumber(QDate(9999, 12, 31)));
        QCOMPARE(ultimo, QString("2994626"));
        for (const char* kind : {"COL", "RAC", "MOV", "TA"}) {
            const auto fila = [kind](const char* caso) { return QByteArray(kind) + " " + caso; };
            QTest::newRow(fila("last day and time")) << kind << ultimo << "8640000" << qint64(2994626)
                                                     << qint64(8640000) << "";
            QTest::newRow(fila("day after the last")) << kind << "2994627" << "1" << qint64(0) << qint64(0)
                                                      << "fecha";
            QTest::newRow(fila("day near 2^63")) << kind << "9223372036854775807" << "1" << qint64(0) << qint64(0)
                                                 << "fecha";
            QTest::newRow(fila("day past 64 bits")) << kind << "9223372036854775808" << "1" << qint64(0)
                                                    << qint64(0) << "fecha";
            QTest::newRow(fila("time after the last")) << kind << "81234" << "8640001" << qint64(0) << qint64(0)
                                                       << "hora";
            QTest::newRow(fila("negative time")) << kind << "81234" << "-1" << qint64(0) << qint64(0) << "hora";
        }
    }

    void daysAndTimesAgainstTheirColumns() {
        QFETCH(QString, kind);
        QFETCH(QString, fecha);
        QFETCH(QString, hora);
        QFETCH(QString, campo);
        tt::Terminal t;
        Recepcion r(t);
        const QString valor = kind == "RAC" ? QStringLiteral("1800.00") : QStringLiteral("1000");
        vender(t, r, kind, valor, QStringLiteral("0"), {fecha, hora});
        if (QTest::currentTestFailed())
            return;
        const QVector<storage::Ventas> filas = storage::TypedTable<storage::Ventas>().all();
        if (campo.isEmpty()) {
            QCOMPARE(filas.size(), 1);
            QTEST(filas[0].FechaTransaccion, "fechaFila");
            QTEST(filas[0].HoraTransaccion, "horaFila");
            QTRY_VERIFY(pendientes::todas().isEmpty());
            QVERIFY(t.textos().filter("fuera de rango").isEmpty());
        } else {
            QVERIFY(filas.isEmpty());
            QVERIFY(r.driver.jobs.isEmpty());
            QCOMPARE(pendientes::todas().size(), 1);
            QCOMPARE(t.textos(), QStringList{QStringLiteral("La respuesta del servidor no es valida: el numero de "
                                                            "\"%1\" esta fuera de rango.|")
                                                 .arg(campo) +
                                             QString::fromLatin1(link::TextoResultadoIncierto)});
            QCOMPARE(t.mensajes[0].title, QString("Aviso"));
        }
    }
};

QTEST_GUILESS_MAIN(TestMontosRespuesta)
#include "tst_montos_respuesta.moc"
