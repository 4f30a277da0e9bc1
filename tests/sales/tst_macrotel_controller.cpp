// The internet PIN window's logic against the authorisation server double: the stock request and its reply
// (hidden buttons, the Gamex rates and captions), the question that confirms a sale and the request it sends,
// and the replies of a sale: the receipt chosen by the pressed button's company, the code words with the
// support line, the low-balance warning, a reply without login, the wait without reply.
#include "sales/tst_telemas_fixture.h"

#include "fakes/InternetPinReplies.h"
#include "sales/pines/MacrotelController.h"

#include <QSignalSpy>

using namespace vexa;
using namespace vexa::pines;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {

// Drives a MacrotelController without its window. Macrotel supplies the surroundings: a terminal
// with its server double, a recorder in place of the receipts, and a ready answer to the question.
// abrir() fetches the stock; vender() then asks, sends the sale, and its reply ends in a receipt
// or a message and, as a rule, the cerrar signal. Each server reply has to be set before the call
// that asks for it. The tests read the outcome from vista(), the questions, the messages and the
// recorded receipts.
class RecordingInternet : public RecibosInternet {
  public:
    // Keeps copies of what a receipt call was given. The correlativo comes from the server's reply
    // and ciaPedida from the window's own data, so a test can tell when the two disagree about the
    // company.
    struct Llamada {
        QString recibo; // "RACSA" or "Gamex"
        QString login;
        QString correlativo;
        QString ciaPedida;
    };
    void ImprimirReciboRacsaInternet(const xml::ReplyDocument& r, const QString& login,
                                     const DatosInternet& d) override {
        llamadas.push_back({"RACSA", login, r.text("correlativo"), d.CiaPedida});
    }
    void ImprimirReciboGamex(const xml::ReplyDocument& r, const QString& login, const DatosInternet& d) override {
        llamadas.push_back({"Gamex", login, r.text("correlativo"), d.CiaPedida});
    }
    QVector<Llamada> llamadas;
};

// Looks the button up by its control name, so the tests do not depend on the order of the table.
// An unknown name aborts the whole run in qFatal, which is why no value is returned for it.
int indice(const char* control) {
    for (int i = 0; i < NumeroInternet; ++i)
        if (qstrcmp(botonesInternet()[i].control, control) == 0)
            return i;
    qFatal("no button %s", control);
}

// The order of the members matters: t and recibos come before c, so they are destroyed after the
// controller that uses them. The callbacks of entorno() hold this, so the object has to stay where
// it was built.
struct Macrotel {
    tt::Terminal t;
    RecordingInternet recibos;
    QList<QPair<QString, QString>> preguntas; // text, title
    // Read when the question is asked, so a test can change the answer between two sales.
    bool respuesta = true;
    std::unique_ptr<MacrotelController> c;
    std::unique_ptr<QSignalSpy> cerrar;

    // Set before the controller is built; the number turns up again in the messages of codeWords.
    Macrotel() { t.deployment.setValue(QString::fromLatin1(TelefonoSoporteKey), QStringLiteral("2290-0000")); }

    EntornoMacrotel entorno() {
        EntornoMacrotel e;
        e.mostrar = [this](const link::LinkMessage& m) { t.mensajes << m; };
        // Stands in for the dialog: it answers at once and keeps the text, so the length of
        // preguntas tells how often the clerk was asked.
        e.preguntar = [this](const QString& texto, const QString& titulo) {
            preguntas << qMakePair(texto, titulo);
            return respuesta;
        };
        e.recibos = &recibos;
        e.loginVendedor = [] { return QStringLiteral("cajero1"); };
        e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        e.openTimeoutMs = 2000;
        return e;
    }
    // Opens the window's logic and waits for the stock reply.
    void abrir(const fakes::ExistenciaRAC& stock = {}) {
        // The stock reply is in place before the request goes out, and the spy is attached between
        // construction and opening so that it misses no signal.
        t.server.setReply("existencia", ScriptedReply::whole(fakes::existenciaRAC(stock)));
        c = std::make_unique<MacrotelController>(t.glo, t.deployment, entorno());
        cerrar = std::make_unique<QSignalSpy>(c.get(), &MacrotelController::cerrar);
        c->abrir();
        QTRY_VERIFY(c->vista().existencia);
    }
    // Only prepares the reply; nothing is sent until vender() is called.
    void venta(const fakes::VentaInternet& v) {
        t.server.setReply("vender", ScriptedReply::whole(fakes::respuestaInternet(t.server, v)));
    }
};

} // namespace

class TestMacrotelController : public QObject {
    Q_OBJECT
  private slots:
    void stockRequestAndReply() {
        Macrotel m;
        fakes::ExistenciaRAC stock;
        stock.rac5330 = "1";
        stock.tasaKids = "540.12";
        stock.tasaPremium = "545.50";
        m.abrir(stock);
        QCOMPARE(m.t.server.requests().size(), 1);
        // The expected request comes from a file, with the checksum of this test's terminal filled
        // in at run time.
        QCOMPARE(m.t.server.requests()[0].raw, tt::golden("../internet/existencia_rac.xml", {{"chksm", m.t.chksm()}}));
        QCOMPARE(m.t.server.requests()[0].port, m.t.pines);
        const VistaMacrotel& v = m.c->vista();
        // The 15-hour button is the one its stock element rac5330 hides.
        for (int i = 0; i < NumeroInternet; ++i)
            QCOMPARE(v.oculto[i], i == indice("BTNRACSA5300"));
        // Rates are kept as whole hundredths: 540.12 becomes 54012.
        QCOMPARE(v.tasaKids, qint64(54012));
        QCOMPARE(v.tasaPremium, qint64(54550));
        // The text is padded on the left to nine characters, here with three blanks.
        QCOMPARE(textoTasaGamex(v.tasaKids), QString("   540.12"));
        // 7.95 x 540.12 = 4293.954; 14.95 x 545.50 = 8155.225.
        QCOMPARE(v.caption[BotonKids], QString::fromUtf8("F5 = Gamex Kids $  7.95 o ¢ 4,294"));
        QCOMPARE(v.caption[BotonPremium], QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢  8,155"));
        QCOMPARE(v.caption[indice("BTNRACSA1800")], QString::fromUtf8("F2 = 5 Horas  -  ¢ 1,800"));
        QCOMPARE(v.caption[indice("BTNRACSA3550")], QString::fromUtf8("F3 = 10 Horas  -  ¢ 3,550"));
        QVERIFY(m.t.mensajes.isEmpty());
    }

    // A Kids rate of exactly 1 keeps both Gamex captions plain, whatever the Premium rate.
    void captionsByTheKidsRate_data() {
        QTest::addColumn<QString>("kids");
        QTest::addColumn<QString>("premium");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("1") << "1" << "545" << QStringList{"F5 = Gamex Kids $  7.95", "F6 = Gamex Premium $ 14.95"};
        // The rate is compared as a number, so 1.00 counts as 1. The Premium rate of 0 does not
        // matter then.
        QTest::newRow("1.00") << "1.00" << "0" << QStringList{"F5 = Gamex Kids $  7.95", "F6 = Gamex Premium $ 14.95"};
        // Only Kids decides: 7.95 x 600 = 4,770, and the Premium rate of 1 is multiplied like any
        // other, 14.95 x 1 = 14.95, shown as 15.
        QTest::newRow("premium 1 is priced")
            << "600" << "1"
            << QStringList{QString::fromUtf8("F5 = Gamex Kids $  7.95 o ¢ 4,770"),
                           QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢     15")};
        // An empty Kids rate reads as 0, which is not 1, so both captions get a price: 0 for Kids
        // and 14.95 x 600 = 8,970 for Premium.
        QTest::newRow("missing rate is 0")
            << "" << "600"
            << QStringList{QString::fromUtf8("F5 = Gamex Kids $  7.95 o ¢     0"),
                           QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢  8,970")};
    }
    void captionsByTheKidsRate() {
        QFETCH(QString, kids);
        QFETCH(QString, premium);
        QFETCH(QStringList, captions);
        Macrotel m;
        fakes::ExistenciaRAC stock;
        stock.tasaKids = kids;
        stock.tasaPremium = premium;
        m.abrir(stock);
        QCOMPARE((QStringList{m.c->vista().caption[BotonKids], m.c->vista().caption[BotonPremium]}), captions);
    }

    // A Gamex rate the dollar rate's digits (11, at two decimals) cannot hold is no rate (0), and the clerk is
    // told which element; it used to wrap in the caption's product.
    void aRateItsFieldCannotHoldIsNoRate_data() {
        QTest::addColumn<QString>("premium");
        QTest::addColumn<qint64>("leida");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("mensajes");
        // Nine digits before the point and two after fill the field. 14.95 x 999,999,999.99 =
        // 14,949,999,999.8505, which rounds to 14,950,000,000.
        QTest::newRow("largest") << "999999999.99" << qint64(99999999999)
                                 << QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢ 14,950,000,000") << QStringList();
        QTest::newRow("smallest") << "-999999999.99" << qint64(-99999999999)
                                  << QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢ -14,950,000,000")
                                  << QStringList();
        // With its two decimals this number has twelve digits, one more than fit, so the rate
        // becomes 0 and the caption shows a price of 0.
        QTest::newRow("one past") << "1000000000" << qint64(0)
                                  << QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢      0")
                                  << QStringList{"La respuesta del servidor no es valida: el numero de \"gmx1495\" "
                                                 "esta fuera de rango."};
        // In hundredths this rate still fits in 64 bits, but its product with 1495 does not. The
        // digit limit turns it away before a price is worked out.
        QTest::newRow("wraps the caption's product")
            << "61694796233142.32" << qint64(0) << QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢      0")
            << QStringList{"La respuesta del servidor no es valida: el numero de \"gmx1495\" esta fuera de rango."};
    }
    void aRateItsFieldCannotHoldIsNoRate() {
        QFETCH(QString, premium);
        Macrotel m;
        fakes::ExistenciaRAC stock;
        stock.tasaKids = "540.12";
        stock.tasaPremium = premium;
        m.abrir(stock);
        QTEST(m.c->vista().tasaPremium, "leida");
        // The refusal concerns one element only; the Kids rate of the same reply is kept.
        QCOMPARE(m.c->vista().tasaKids, qint64(54012));
        QTEST(m.c->vista().caption[BotonPremium], "caption");
        QTEST(m.t.textos(), "mensajes");
    }

    // Each button's question and request.
    void valueButtons_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("golden");
        QTest::addColumn<qint64>("montoVenta");
        QTest::addColumn<QString>("pregunta");
        // The amount is in hundredths of the card's own currency: 1800 colones give 180000, and
        // 7.95 dollars give 795 further down.
        QTest::newRow("F2 RACSA 1800") << "BTNRACSA1800" << "vender_rac_1800.xml" << qint64(180000)
                                       << "Va vender un PIN RACSA INTERNET de 1800 COLONES\n\rQuiere continuar?";
        // An empty file name means that the request is not compared for this row; question and
        // amount still are.
        QTest::newRow("F4 sells 5300") << "BTNRACSA5300" << "" << qint64(530000)
                                       << "Va vender un PIN RACSA INTERNET de 5300 COLONES\n\rQuiere continuar?";
        QTest::newRow("F5 Gamex Kids") << "BTNGAMEX795" << "vender_gam_795.xml" << qint64(795)
                                       << "Va vender un PIN GAMEX JUEGOS INTERNET de 7.95 DOLARES\n\rQuiere continuar?";
        QTest::newRow("F6 Gamex Premium")
            << "BTNGAMEX1495" << "" << qint64(1495)
            << "Va vender un PIN GAMEX JUEGOS INTERNET de 14.95 DOLARES\n\rQuiere continuar?";
    }
    void valueButtons() {
        QFETCH(QString, control);
        QFETCH(QString, golden);
        QFETCH(QString, pregunta);
        Macrotel m;
        // With no answer the sale stays open, so the locked buttons and the refusal to close can
        // be checked without a race against the reply.
        m.t.server.setReply("vender", ScriptedReply::silent());
        m.abrir();
        m.c->vender(indice(qPrintable(control)));
        QTEST(m.t.glo.MontoVenta, "montoVenta");
        QCOMPARE(m.preguntas.size(), 1);
        QCOMPARE(m.preguntas[0].first, pregunta);
        QCOMPARE(m.preguntas[0].second, QString("Confirmacion"));
        // The request travels through the event loop, so it is waited for; the question above was
        // asked inside vender() and needs no wait.
        QTRY_COMPARE(m.t.recibidas("vender").size(), 1);
        if (!golden.isEmpty())
            QCOMPARE(m.t.recibidas("vender")[0], tt::golden("../internet/" + golden, {{"chksm", m.t.chksm()}}));
        QVERIFY(!m.c->vista().botonesHabilitados);
        QVERIFY(!m.c->puedeCerrar());
        // A second sale is refused while this one waits.
        m.c->vender(indice("BTNRACSA3550"));
        // Still the one question of the first sale: the second press is turned down before the
        // clerk is asked.
        QCOMPARE(m.preguntas.size(), 1);
    }

    void noKeepsTheWindowOpen() {
        Macrotel m;
        m.abrir();
        m.respuesta = false;
        m.c->vender(indice("BTNGAMEX795"));
        QCOMPARE(m.t.textos(), QStringList{"Operacion cancelada"});
        QCOMPARE(m.t.mensajes[0].title, QString("Mensaje"));
        QVERIFY(m.c->vista().botonesHabilitados);
        QCOMPARE(m.cerrar->count(), 0);
        // That nothing arrives cannot be waited for as an event, so the loop runs for a moment to
        // give a request sent by mistake time to reach the double.
        QTest::qWait(20);
        QVERIFY(m.t.recibidas("vender").isEmpty());
        // And the clerk may sell at once.
        m.respuesta = true;
        // Set before the second attempt, which shows that a cancelled sale leaves no lock behind.
        m.t.server.setReply("vender", ScriptedReply::silent());
        m.c->vender(indice("BTNRACSA1800"));
        QTRY_COMPARE(m.t.recibidas("vender").size(), 1);
    }

    void aHiddenButtonSellsNothing() {
        Macrotel m;
        fakes::ExistenciaRAC stock;
        stock.gmx1495 = "1";
        m.abrir(stock);
        // Called directly, as no visible button could do it: vender() itself has to check the
        // hidden flag, and it does so before the question and without a message.
        m.c->vender(indice("BTNGAMEX1495"));
        QVERIFY(m.preguntas.isEmpty());
        QVERIFY(m.t.mensajes.isEmpty());
    }

    // The pressed button's company picks the receipt, whatever company the reply names; the login arrives
    // unscrambled; the low-balance warning follows a sale.
    void receiptByTheWindowsCompany_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("ciaRespuesta");
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<QString>("ciaPedida");
        QTest::newRow("RACSA") << "BTNRACSA1800" << "RAC" << "RACSA" << "RAC";
        // The reply claims RAC for a Gamex sale; the receipt and the company in its data must both
        // stay with the pressed button.
        QTest::newRow("Gamex named RAC by the reply") << "BTNGAMEX795" << "RAC" << "Gamex" << "GAM";
        QTest::newRow("RACSA named GAM by the reply") << "BTNRACSA3550" << "GAM" << "RACSA" << "RAC";
    }
    void receiptByTheWindowsCompany() {
        QFETCH(QString, control);
        QFETCH(QString, ciaRespuesta);
        Macrotel m;
        // With an older text already there, the check below shows that the new line goes in front
        // and that the old one is kept.
        m.t.glo.MENSAJESERVIDOR = "anterior\r\n";
        fakes::VentaInternet v;
        v.cia = ciaRespuesta;
        v.saldobajo = "1";
        v.pinmsg1 = "Soporte RACSA";
        v.pinmsg2 = "Gracias";
        m.venta(v);
        m.abrir();
        m.c->vender(indice(qPrintable(control)));
        QTRY_COMPARE(m.recibos.llamadas.size(), 1);
        QTEST(m.recibos.llamadas[0].recibo, "recibo");
        QTEST(m.recibos.llamadas[0].ciaPedida, "ciaPedida");
        // The test sets neither login nor transaction number, so both values come from the
        // defaults of the prepared reply.
        QCOMPARE(m.recibos.llamadas[0].login, QString("rz4417pq"));
        QCOMPARE(m.recibos.llamadas[0].correlativo, QString("700321"));
        // The two message lines of the reply are kept in the terminal's shared state under MSG1
        // and MSG2.
        QCOMPARE(m.t.glo.MSG1, QString("Soporte RACSA"));
        QCOMPARE(m.t.glo.MSG2, QString("Gracias"));
        QCOMPARE(m.t.glo.MENSAJESERVIDOR, QString("PIN de internet vendido\r\nanterior\r\n"));
        QCOMPARE(m.t.textos(), QStringList{"El Saldo de su cuenta esta BAJO\r\nDeposite a su cuenta prepago ZOPRIA\r\n"
                                           "Para que poder seguir brindandoles a \r\nsus clientes Tarjetas de Prepago!"});
        QCOMPARE(m.t.mensajes[0].title, QString("Mensaje de ZOPRIA"));
        // The closing is waited for on its own, since the wait above ends as soon as the receipt
        // is recorded.
        QTRY_COMPARE(m.cerrar->count(), 1);
        QVERIFY(m.c->puedeCerrar());
    }

    // A code word in place of the login: its message, a carriage return and the support line; nothing is
    // recorded; the window closes. "EXCEDE CREDITO" is no sale either.
    void codeWords_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("palabra");
        QTest::addColumn<QString>("texto");
        // The price in the text follows the pressed button: 7.95 for a card in dollars, 3550 for
        // one in colones.
        QTest::newRow("NO HAY Gamex Kids") << "BTNGAMEX795" << "NO HAY" << "No hay Pines de 7.95 disponibles";
        QTest::newRow("NO HAY RACSA") << "BTNRACSA3550" << "NO HAY" << "No hay Pines de 3550 disponibles";
        QTest::newRow("NO SALDO") << "BTNRACSA1800" << "NO SALDO" << "No tiene suficiente en prepago para vender este pin.";
        QTest::newRow("NO CODIGO") << "BTNRACSA1800" << "NO CODIGO"
                                   << "El Codigo de detallista no se enceuntra en el servidor.";
        QTest::newRow("EXCEDE CREDITO") << "BTNGAMEX1495" << "EXCEDE CREDITO"
                                        << "El limite de credito para ventas se se excedio.";
    }
    void codeWords() {
        QFETCH(QString, control);
        QFETCH(QString, palabra);
        QFETCH(QString, texto);
        Macrotel m;
        fakes::VentaInternet v;
        v.racLogin = palabra;
        v.saldobajo = "1"; // no warning after a code word
        m.venta(v);
        m.abrir();
        m.c->vender(indice(qPrintable(control)));
        // By the time the window closes the message must have been shown, so the checks below need
        // no wait of their own.
        QTRY_COMPARE(m.cerrar->count(), 1);
        QCOMPARE(m.t.textos(), QStringList{texto + "\rFavor llamar al 2290-0000"});
        QCOMPARE(m.t.mensajes[0].title, QString("informacion"));
        QVERIFY(m.recibos.llamadas.isEmpty());
    }

    // A reply without a login (missing or blank) is a sale without it: recorded with an empty login, and the
    // clerk gets it from the operator with the transaction number.
    void aReplyWithoutLogin_data() {
        QTest::addColumn<bool>("falta");
        QTest::newRow("blank") << false;
        QTest::newRow("missing") << true;
    }
    void aReplyWithoutLogin() {
        QFETCH(bool, falta);
        Macrotel m;
        QByteArray r;
        if (falta) {
            // The reply lists just three fields, so the login element is absent and not merely
            // blank.
            r = AuthServerDouble::replyXml({{"operacion", "respuesta"}, {"cia", "RAC"}, {"correlativo", "700321"}});
        } else {
            fakes::VentaInternet v;
            // Blanks alone count as no login: the receipt below gets an empty text, not three
            // spaces.
            v.racLogin = "   ";
            r = fakes::respuestaInternet(m.t.server, v);
        }
        m.t.server.setReply("vender", ScriptedReply::whole(r));
        m.abrir();
        m.c->vender(indice("BTNRACSA1800"));
        QTRY_COMPARE(m.cerrar->count(), 1);
        QCOMPARE(m.recibos.llamadas.size(), 1);
        QCOMPARE(m.recibos.llamadas[0].recibo, QString("RACSA"));
        QCOMPARE(m.recibos.llamadas[0].login, QString());
        // One message and no more: the sale counts as made, and the clerk is told that the PIN did
        // not come.
        QCOMPARE(m.t.mensajes.size(), 1);
        QVERIFY(m.t.mensajes[0].text.startsWith("El servidor confirmo la venta pero no envio el PIN."));
        // The number is checked where the test wrote it into the reply itself.
        if (falta)
            QVERIFY(m.t.mensajes[0].text.contains("|Transaccion: 700321|"));
    }

    void silentServerHoldsTheWindowUntilTheTimeOut() {
        Macrotel m;
        m.t.server.setReply("vender", ScriptedReply::silent());
        m.abrir();
        m.c->vender(indice("BTNRACSA1800"));
        // The sale must be on its way before time is counted, or the ticks would not be measuring
        // the wait for its reply.
        QTRY_COMPARE(m.t.recibidas("vender").size(), 1);
        QVERIFY(!m.c->puedeCerrar());
        // Makes one tick fewer than the limit, by hand instead of in real time. With a limit of 3
        // the loop would tick twice and the call after it would be the third, which ends the wait.
        for (int i = 0; i + 1 < telemas::TicksVentaPin; ++i)
            m.c->tick();
        QVERIFY(!m.c->puedeCerrar());
        m.c->tick();
        QCOMPARE(m.t.textos(), QStringList{link::MensajeResultadoDesconocido});
        // Checked without waiting: the last tick() shows the message and emits the signal before
        // it returns.
        QCOMPARE(m.cerrar->count(), 1);
        // The server may or may not have sold the PIN, so no receipt is made for an unknown
        // result.
        QVERIFY(m.recibos.llamadas.isEmpty());
    }

    void serviceDownClosesTheWindow() {
        Macrotel m;
        m.t.server.setReply("vender", ScriptedReply::socketAbajo());
        m.abrir();
        m.c->vender(indice("BTNGAMEX795"));
        // Here the window closes by itself, unlike in the next test, where no connection is made
        // and the clerk has to close it.
        QTRY_COMPARE(m.cerrar->count(), 1);
        QCOMPARE(m.t.textos(), QStringList{"Servicio de venta de PINES esta caido"});
        QVERIFY(m.recibos.llamadas.isEmpty());
    }

    // Both hosts refuse: the link's message; the buttons stay disabled, so only closing is left.
    void hostsThatRefuseLeaveOnlyClosing() {
        Macrotel m;
        m.abrir();
        // Changed only after abrir(), which needed the working double for the stock. The sale
        // takes its port from this list when it is sent.
        m.t.glo.QPSP = {QString::number(AuthServerDouble::refusedPort())};
        m.c->vender(indice("BTNRACSA1800"));
        QTRY_COMPARE(m.t.textos(), QStringList{link::MensajeSinConexion});
        QVERIFY(!m.c->vista().botonesHabilitados);
        // The lock on closing is lifted although cerrar was not emitted: no sale is waiting for a
        // reply any more.
        QVERIFY(m.c->puedeCerrar());
        QCOMPARE(m.cerrar->count(), 0);
        m.c->vender(indice("BTNRACSA3550"));
        // The count stays at the one question of the first press, since disabled buttons stop the
        // second before it asks.
        QCOMPARE(m.preguntas.size(), 1);
    }

    void colonesOfAGamexCard_data() {
        QTest::addColumn<qint64>("dolares");
        QTest::addColumn<qint64>("tasa");
        QTest::addColumn<qint64>("colones");
        // Both factors are hundredths, so the product is in ten-thousandths: 795 x 50000 =
        // 39,750,000, and divided by 10,000 that is 3975.
        QTest::newRow("half up") << qint64(795) << qint64(50000) << qint64(3975); // 3975.0
        QTest::newRow("4293.954 up") << qint64(795) << qint64(54012) << qint64(4294);
        // 10.00 x 0.05 = 0.50: an exact half goes up to 1.
        QTest::newRow("x.5 up") << qint64(1000) << qint64(5) << qint64(1); // 0.5
        // 10.00 x 0.04 = 0.40, which is under a half and goes down to 0.
        QTest::newRow("x.49 down") << qint64(1000) << qint64(4) << qint64(0);
        QTest::newRow("rate 0") << qint64(1495) << qint64(0) << qint64(0);
        // -1: no price (the product is past 64 bits, where it used to wrap).
        QTest::newRow("largest rate a stock reply gives") << qint64(1495) << qint64(99999999999)
                                                          << qint64(14950000000); // 14,949,999,999.8505
        // 1495 x 6169479623314232 = 9,223,372,036,854,776,840, just above the largest signed
        // 64-bit value, 9,223,372,036,854,775,807.
        QTest::newRow("product past 64 bits") << qint64(1495) << qint64(6169479623314232) << qint64(-1);
    }
    void colonesOfAGamexCard() {
        QFETCH(qint64, dolares);
        // The column holds plain integers, so an empty result is turned into -1, which none of the
        // priced rows expects.
        QFETCH(qint64, tasa);
        QTEST(colonesGamex(dolares, tasa).value_or(-1), "colones");
    }
};

QTEST_MAIN(TestMacrotelController)
#include "tst_macrotel_controller.moc"
