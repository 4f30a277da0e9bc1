// vexa-sim's day detail lists every sale it approved, as the demo shows them in the web log and the daily
// report: a PIN, top-ups by socket and by HTTP, a TelePlus collection and activation, a Registro Unico payment
// and a Yuplon coupon, each under the company and serial the terminal records it with; a refused sale is not
// listed.
#include "fakes/SimulatorProcess.h"
#include "fakes/TestTerminal.h"
#include "platform/DeploymentSettings.h"
#include "platform/SecretBox.h"
#include "receipts/bitacora/BitacoraWeb.h"
#include "receipts/reporte/VentasDiarias.h"
#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/link/Requests.h"
#include "sales/link/ServerLink.h"
#include "sales/link/WebLink.h"
#include "services/jps/RegistroUnico.h"
#include "services/teleplus/TelePlusRequests.h"
#include "services/yuplon/CompraYuplon.h"

#include <QSignalSpy>
#include <QTest>

using namespace vexa;
using namespace vexa::link;

namespace {
// A sale as a list shows it: company, serial, value in whole units, seller.
struct Listada {
    // These four values are what both lists must agree on with the reply. The transaction number
    // is not among them, because it is the key of the maps that hold them.
    QString tipo, serie;
    qint64 valor = 0;
    QString vendedor;
    bool operator==(const Listada&) const = default;
};
// Gives a sale as one line, such as MOV, serial, 2500 and maria with blanks between. The
// comparisons use this text, so a failure prints both sales in full.
QString texto(const Listada& l) {
    return QStringLiteral("%1 %2 %3 %4").arg(l.tipo, l.serie).arg(l.valor).arg(l.vendedor);
}
} // namespace

// Sells through the simulator in each of its ways, then reads the day back through two separate
// clients and compares them with what the replies said.
class TestDetalleSim : public QObject {
    Q_OBJECT
    fakes::TestTerminal terminal_;
    // Started on the terminal's folder. It is declared after terminal_, so it is destroyed first,
    // while the terminal object still exists.
    fakes::SimulatorProcess sim_;

  private slots:
    void initTestCase() {
        QString why;
        QVERIFY2(sim_.start(terminal_.path(), &why), qPrintable(why));
    }
    void cleanupTestCase() { QVERIFY(sim_.stop()); }

    // Approved replies fill esperadas by transaction number, then the web log and the daily report
    // are read into maps of the same shape. Each expected sale must be in both with the same text,
    // and equal sizes rule out extra ones.
    void everyApprovedSaleIsListed() {
        QVERIFY(SecretBox::setUpInstallation(terminal_.filePath("vexa.key")));
        DeploymentSettings d(terminal_.filePath("vexa-deployment.ini"));
        QVERIFY(d.load());
        ProcessState state;
        CargarServidoresPorDefecto(state, LinkSettings::fromDeployment(d));
        Identity id;
        id.detallista = d.sectionValue("Configuracion", "NUMERODETALLISTA");
        id.vendedor = "maria";
        id.nombre = "Maria Rojas";
        id.chksm = terminalChecksum(terminal_.path(), d);
        // Taken once, so the sales and the report's period name the same day.
        const QDate hoy = QDate::currentDate();

        // Each approved reply gives the transaction number and what the terminal records the sale under.
        QMap<qint64, Listada> esperadas;
        // Counts the replies that arrived on the socket link. The reply itself is read afterwards
        // from link.document(), so one sale must be recorded before the next is sent.
        int replies = 0;
        ServerLink link(state, {}, [&](const xml::ReplyDocument&) { ++replies; });
        // Sends a request and waits for its reply. The count is noted before sending, so a reply
        // that comes at once is still seen as new. False means the request could not be sent or 5
        // seconds passed without an answer; a refusal is an answer and gives true.
        auto exchange = [&](const Route& route, const QByteArray& request) {
            const int before = replies;
            return link.send(route, request) && QTest::qWaitFor([&] { return replies > before; }, 5000);
        };
        // Records an approved sale. A reply without an errorcode counts as approved, one with it
        // must say 00. The value is read with two decimals and divided by 100, so 250000 becomes
        // 2500 whole units. It returns nothing because the comparison macro leaves it with a plain
        // return.
        auto aprobada = [&](const xml::ReplyDocument& r, const QString& tipo, const QString& serie) {
            QCOMPARE(r.has("errorcode") ? r.text("errorcode") : QString("00"), QString("00"));
            // A repeated transaction number would replace the earlier sale, and the count of seven
            // further down would then fail.
            esperadas.insert(r.integer("correlativo"),
                             Listada{tipo, serie, r.scaled("valor", 2) / 100, QStringLiteral("maria")});
        };
        // Makes a route to a given port on this machine, for the two services whose ports are read
        // straight from the settings: Registro Unico and Yuplon.
        auto puerto = [](quint16 port) {
            Route r;
            r.name = QStringLiteral("prueba");
            r.fixedPort = port;
            r.firstHost = [](const ProcessState&) { return QStringLiteral("127.0.0.1"); };
            return r;
        };

        // The amount is in hundredths: 250000 is a card of 2500. A PIN is listed under the serial
        // the reply gives it.
        QVERIFY(exchange(Route::ConectarServidorPinesRecarga(), vender(id, 250000, "MOV")));
        aprobada(link.document(), "MOV", link.document().text("num_serie"));

        TopUp topUp;
        topUp.kind = TopUpKind::Kolbi;
        topUp.monto = 1000;
        topUp.telefono = "88881234";
        topUp.fecha = hoy;
        // This number belongs to the request. The key in esperadas is the one the reply assigns.
        topUp.correlativo = 815;
        QVERIFY(exchange(Route::ConectarServidorOperador(TopUpKind::Kolbi), recarga(id, topUp)));
        // A top-up has no card serial, so the lists show the telephone and the operator's
        // transaction joined by a hyphen.
        aprobada(link.document(), "ICETA",
                 link.document().text("telefono") + "-" + link.document().text("ice_transid"));

        // Set last in the callback, so the wait below ends when the sale is already in esperadas.
        bool porWeb = false;
        WebLink http({}, [&](const xml::ReplyDocument& doc) {
            aprobada(doc, "FMOVIL", doc.text("telefono") + "-" + doc.text("ice_transid"));
            porWeb = true;
        });
        // The same top-up again over HTTP, with another kind and number. Amount and telephone
        // stay, and the kind alone moves it to FMOVIL.
        topUp.kind = TopUpKind::FullMovil;
        topUp.correlativo = 816;
        QVERIFY(http.fetch(QUrl::fromEncoded(recargaUrl(state.ServidorWeb, quint16(state.PuertoWeb), id, topUp))));
        QTRY_VERIFY_WITH_TIMEOUT(porWeb, 5000);

        teleplus::Cobro cobro{teleplus::valorCampo("5000"), "C-1", "Luis Mora", hoy, 817};
        QVERIFY(exchange(teleplus::ConectarTelePlus(), teleplus::teleplus(id, cobro)));
        aprobada(link.document(), "TVPLUS",
                 link.document().text("identity") + "-" + link.document().text("idtrans"));
        // The exchange succeeds, since the refusal is a reply, but the code is 05. It never goes
        // through aprobada, so a listed refusal would make both sizes at the end one too large.
        cobro.contrato = "99999"; // refused: not listed
        cobro.correlativo = 818;
        QVERIFY(exchange(teleplus::ConectarTelePlus(), teleplus::teleplus(id, cobro)));
        QCOMPARE(link.document().text("errorcode"), QString("05"));

        teleplus::Activacion activacion{1500000, "", "Ana Solano", "88887777", "", hoy, 819};
        QVERIFY(exchange(teleplus::ConectarTelePlus(), teleplus::tvpActivacion(id, activacion)));
        aprobada(link.document(), "TVPACT", link.document().text("num_serie"));

        const jps::PagadorRU pagador{id.detallista, "maria", "Maria Rojas", hoy, 820};
        QVERIFY(exchange(puerto(quint16(d.value("PuertoPagoRU").toUInt())),
                         wire(jps::solicitudPagoRU({"RU-5501-1", "Basura", "5000"}, pagador))));
        aprobada(link.document(), "RU", link.document().text("telefono") + "-" + link.document().text("ice_transid"));

        OfertaYuplon oferta;
        oferta.CODIGO = "YU1001";
        oferta.PRECIO = "12000";
        const yuplon::Vendedor vendedor{id.detallista, "maria", "Maria Rojas", hoy, 821};
        QVERIFY(exchange(puerto(quint16(d.value("PuertoYuplon").toUInt())),
                         wire(yuplon::solicitudVentaYuplon({"1-0234-0567", "Ana Solis", "88887777", "a@b.cr"},
                                                           oferta, vendedor))));
        aprobada(link.document(), "YUPLON", link.document().text("ice_transid"));
        // One each of MOV, ICETA, FMOVIL, TVPLUS, TVPACT, RU and YUPLON. Fewer would mean that two
        // replies shared a number.
        QCOMPARE(esperadas.size(), 7);

        // The web log of today, as the main window downloads it.
        bitacora::BitacoraWeb web(state);
        web.setDetallista([&] { return id.detallista; });
        web.setLogin([] { return QStringLiteral("maria"); });
        // Created before the download starts, so that its signal cannot be missed.
        QSignalSpy filas(&web, &bitacora::BitacoraWeb::filasCambiadas);
        web.Actualizar(false);
        QTRY_COMPARE_WITH_TIMEOUT(filas.size(), 1, 5000);
        QMap<qint64, Listada> enLaBitacora;
        for (const auto& r : web.filas())
            enLaBitacora.insert(r.pinvouchernumber, Listada{r.typepin, r.serialnumber, r.facevalue, r.salesperson});

        // The daily report of today reads the same service.
        reporte::DescargaVentasDiarias descarga;
        QSignalSpy leido(&descarga, &reporte::DescargaVentasDiarias::leido);
        // From hour 0 to hour 23 of the same day, which covers the sales just made whatever the
        // time.
        QVERIFY(descarga.descargar(reporte::direccion(state.ServidorActual, state.PuertoDetalle, id.detallista,
                                                      reporte::Periodo{hoy, 0, hoy, 23}),
                                   false, QString()));
        QTRY_COMPARE_WITH_TIMEOUT(leido.size(), 1, 5000);
        QMap<qint64, Listada> enElReporte;
        // The rows travel as the first argument of the first signal. Card values here are in
        // hundredths and are divided by 100, while the web log's facevalue is used as it comes.
        for (const reporte::RegistroImp& r : leido.at(0).at(0).value<QVector<reporte::RegistroImp>>())
            enElReporte.insert(r.NumeroTransaccion.toLongLong(), Listada{r.CodigoCompania, r.NumeroSerieTarjeta,
                                                                        r.ValorTarjeta / 100, r.CodigoVendedor});

        for (auto it = esperadas.cbegin(); it != esperadas.cend(); ++it) {
            // Checked before the texts, because value() on a missing key gives an empty sale and
            // the difference would not say which one is lacking.
            QVERIFY2(enLaBitacora.contains(it.key()), qPrintable("web log lacks " + texto(it.value())));
            QCOMPARE(texto(enLaBitacora.value(it.key())), texto(it.value()));
            QVERIFY2(enElReporte.contains(it.key()), qPrintable("report lacks " + texto(it.value())));
            QCOMPARE(texto(enElReporte.value(it.key())), texto(it.value()));
        }
        QCOMPARE(enLaBitacora.size(), esperadas.size()); // the refused collection is not there
        QCOMPARE(enElReporte.size(), esperadas.size());
    }
};

QTEST_MAIN(TestDetalleSim)
#include "tst_detalle_sim.moc"
