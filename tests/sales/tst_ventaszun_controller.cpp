// The ICE card window's logic against the authorisation server double: the stock request and its reply (the
// hidden buttons, the exchange rates, the captions), the value buttons' requests and confirmations, and the
// replies of a sale: the receipt chosen by the reply's company, the code words, the low-balance warning, the
// wait without reply, a service that is down, hosts that refuse.
#include "sales/tst_telemas_fixture.h"

#include "sales/pines/VentasZunController.h"

#include <QSignalSpy>

using namespace vexa;
using namespace vexa::pines;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {

// Stands in for the receipt printer: the three overrides append to llamadas instead of printing. A
// test can then check which receipt was chosen, with what PIN and data, and that a sale produced
// exactly one call.
class RecordingTarjetas : public RecibosTarjetas {
  public:
    // Of the reply, which arrives by reference, just the correlativo text is kept. The PIN and the
    // card data are stored as copies, so they can be compared after the sale is over.
    struct Llamada {
        QString recibo; // "Viajera", "Colibri", "sin recibo"
        QString pin;
        QString correlativo;
        DatosTarjeta datos;
    };
    void ImprimirReciboViajera(const xml::ReplyDocument& r, const QString& pin, const DatosTarjeta& d) override {
        llamadas.push_back({"Viajera", pin, r.text("correlativo"), d});
    }
    void ImprimirReciboColibri(const xml::ReplyDocument& r, const QString& pin, const DatosTarjeta& d) override {
        llamadas.push_back({"Colibri", pin, r.text("correlativo"), d});
    }
    void RegistrarSinRecibo(const xml::ReplyDocument& r, const QString& pin, const DatosTarjeta& d) override {
        llamadas.push_back({"sin recibo", pin, r.text("correlativo"), d});
    }
    QVector<Llamada> llamadas;
};

// Turns a control name into its position in botonesTarjeta(). That position also indexes oculto
// and caption in the view and is the argument of vender(), so the tests do not depend on the
// table's order. A misspelled name aborts the run through qFatal instead of letting a test press
// another button.
int indice(const char* control) {
    for (int i = 0; i < NumeroTarjetas; ++i)
        if (qstrcmp(botonesTarjeta()[i].control, control) == 0)
            return i;
    qFatal("no button %s", control);
}

// A stock reply: every value in stock but those given as 1, the three rates on via5, via10 and via20.
QByteArray existencia(const QString& tasa5, const QString& tasa10, const QString& tasa20,
                      const QStringList& agotados = {}) {
    QList<AuthServerDouble::ReplyElement> e = {{"operacion", "existencia", {}}};
    const QStringList nombres = {"via500", "via5", "via10", "via20", "via1000", "via3000", "via5000", "via10000"};
    for (const QString& n : nombres) {
        // In stock is sent as "0" and out of stock as "1". A rate travels as the tasa attribute of
        // the same element, so a card listed in agotados still brings its rate.
        AuthServerDouble::ReplyElement el{n, agotados.contains(n) ? "1" : "0", {}};
        if (n == "via5")
            el.attributes = {{"tasa", tasa5}};
        else if (n == "via10")
            el.attributes = {{"tasa", tasa10}};
        else if (n == "via20")
            el.attributes = {{"tasa", tasa20}};
        e << el;
    }
    return AuthServerDouble::replyXmlWithAttributes(e);
}

// A card sale's reply as the server writes it, the PIN scrambled.
QByteArray respuesta(const AuthServerDouble& s, const QString& pin, const QString& cia, const QString& valor,
                     const QString& saldobajo = "0") {
    // The defaults matter to the expectations: msg ends in two spaces, which the Viajera sale test
    // expects trimmed, and saldobajo is "0", so no low-balance warning appears unless a test
    // passes "1". The PIN goes through the double's own scramble, so a test that compares the
    // plain PIN also proves that the controller unscrambled it.
    return AuthServerDouble::replyXml({{"operacion", "respuesta"},
                                       {"cia", cia},
                                       {"pin", s.scramble(pin)},
                                       {"valor", valor},
                                       {"correlativo", "900777"},
                                       {"num_serie", "VS0099887766"},
                                       {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
                                       {"hora", QString::number(storage::clock::timeNumber(QTime(9, 30)))},
                                       {"saldobajo", saldobajo},
                                       {"dias_exp", "180"},
                                       {"tasa", "540.1234"},
                                       {"msg", "PIN VIA vendido  "},
                                       {"pinmsg1", "Marque 1199"},
                                       {"pinmsg2", "Gracias"}});
}

// The member order matters: members are destroyed in reverse, so the spy and the controller go
// before the recorder and the terminal they refer to. The callbacks of entorno() capture this, so
// a Zun must stay where it was built once its controller exists.
struct Zun {
    tt::Terminal t;
    RecordingTarjetas recibos;
    std::unique_ptr<VentasZunController> c;
    std::unique_ptr<QSignalSpy> cerrar;

    // Replaces the dialogs by records in the terminal: messages land in t.mensajes and
    // confirmations in t.confirmaciones, so nothing waits for a person.
    EntornoVentasZun entorno() {
        EntornoVentasZun e;
        e.mostrar = [this](const link::LinkMessage& m) { t.mensajes << m; };
        e.confirmar = [this](const telemas::Confirmacion& c) {
            t.confirmaciones << c;
            // The answer is read at the moment of the question, so a test can still change it
            // after abrir(), as long as it does so before vender().
            return t.respuestaConfirmacion;
        };
        e.recibos = &recibos;
        e.loginVendedor = [] { return QStringLiteral("cajero1"); };
        e.nombreVendedor = [] { return QStringLiteral("Ana Mora"); };
        e.openTimeoutMs = 2000;
        return e;
    }
    // Opens the window's logic and waits for the stock reply.
    void abrir(const QByteArray& stock = existencia("540.1234", "545", "550")) {
        // The reply must be in place before the controller opens, because opening is what sends
        // the stock request.
        t.server.setReply("existencia", ScriptedReply::whole(stock));
        c = std::make_unique<VentasZunController>(t.glo, t.deployment, entorno());
        // The spy is connected before c->abrir(), so a close signal emitted during opening would
        // be counted too.
        cerrar = std::make_unique<QSignalSpy>(c.get(), &VentasZunController::cerrar);
        c->abrir();
        // The wait runs the event loop until the reply has been handled. When it fails, the macro
        // returns from this helper alone: the failure is recorded, but the calling test goes on
        // with its next line.
        QTRY_VERIFY(!c->vista().procesando);
    }
};

} // namespace

// The window tests build their own Zun, so no server reply, message or recorded receipt passes
// from one test to another. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class TestVentasZunController : public QObject {
    Q_OBJECT
  private slots:
    void stockReplyHidesButtonsAndPricesTheDollarCards() {
        Zun z;
        // The controller is built by hand here because the abrir() helper returns after the reply,
        // too late to see the busy state that follows opening.
        z.t.server.setReply("existencia", ScriptedReply::whole(existencia("540.1234", "545", "550", {"via5000"})));
        z.c = std::make_unique<VentasZunController>(z.t.glo, z.t.deployment, z.entorno());
        z.c->abrir();
        // This must come before any wait: the reply cannot be handled until the event loop runs,
        // so the window still has to be busy.
        QVERIFY(z.c->vista().procesando);
        QTRY_VERIFY(!z.c->vista().procesando);
        QCOMPARE(z.t.server.requests().size(), 1);
        // The raw request is compared with a stored sample in which the checksum is filled in from
        // this terminal.
        QCOMPARE(z.t.server.requests()[0].raw, tt::golden("../tarjetas/existencia_icetel.xml", {{"chksm", z.t.chksm()}}));
        QCOMPARE(z.t.server.requests()[0].port, z.t.pines);
        const VistaVentasZun& v = z.c->vista();
        // One equality covers both directions: the out-of-stock button must be hidden and the
        // other buttons must be showing.
        for (int i = 0; i < NumeroTarjetas; ++i)
            QCOMPARE(v.oculto[i], i == indice("BTNVIAJERA5000"));
        // The colones price is dollars times rate, rounded to whole colones: 5 x 540.1234 =
        // 2,700.617, shown as 2,701. The number is padded on the left, to five characters for this
        // card and to six for the $10 and $20 cards, which is why 5,450 has a space before it.
        QCOMPARE(v.caption[indice("BTNVIAJERA5")], QString::fromUtf8("F3 = $5 o ¢2,701"));
        QCOMPARE(v.caption[indice("BTNVIAJERA10")], QString::fromUtf8("F4 = $10 o ¢ 5,450"));
        QCOMPARE(v.caption[indice("BTNVIAJERA20")], QString::fromUtf8("F5 = $20 o ¢11,000"));
        QCOMPARE(v.caption[indice("BTNCOLIBRI500")], QString::fromUtf8("F2 = ¢ 500"));
        QCOMPARE(v.caption[indice("BTNVIAJERA2500")], QString::fromUtf8("¢ 2,500 "));
        // Rates are held as integers with five decimals, so 540.1234 becomes 54012340.
        QCOMPARE(v.tasas[0], qint64(54012340));
        // The text form cuts the rate to two decimals and pads it to nine characters.
        QCOMPARE(textoTasa(v.tasas[0]), QString("   540.12"));
        QVERIFY(z.t.mensajes.isEmpty());
    }

    // 1 hides, 0 shows, anything else (a missing element) leaves the button as it was; the two buttons
    // without a stock element are never touched.
    void stockElementsShowAndHide() {
        Zun z;
        // This reply has no tasa attributes and leaves out four of the eight stock elements, while
        // via20 carries a value that is neither 0 nor 1.
        QByteArray stock = AuthServerDouble::replyXml(
            {{"operacion", "existencia"}, {"via500", "1"}, {"via5", "0"}, {"via10", "1"}, {"via20", "x"}});
        z.abrir(stock);
        const VistaVentasZun& v = z.c->vista();
        QVERIFY(v.oculto[indice("BTNCOLIBRI500")]);
        QVERIFY(!v.oculto[indice("BTNVIAJERA5")]);
        QVERIFY(v.oculto[indice("BTNVIAJERA10")]);
        QVERIFY(!v.oculto[indice("BTNVIAJERA20")]);
        QVERIFY(!v.oculto[indice("BTNVIAJERA1000")]); // missing: shown
        QVERIFY(!v.oculto[indice("BTNCOLIBRI1000")]);
        QVERIFY(!v.oculto[indice("BTNVIAJERA2500")]);
        // No rate at all: 0, so the captions carry a price of 0.
        QCOMPARE(v.tasas[0], qint64(0));
        // The zero is padded to the same five characters as a real price.
        QCOMPARE(v.caption[indice("BTNVIAJERA5")], QString::fromUtf8("F3 = $5 o ¢    0"));
    }

    void captionsByRate_data() {
        QTest::addColumn<QString>("tasa5");
        QTest::addColumn<QString>("tasa10");
        QTest::addColumn<QStringList>("captions");
        // The rate of the $5 card decides the form of the three captions: when it is 1 they show
        // dollars alone, even though the $10 and $20 cards arrive with rates of 545 and 550.
        QTest::newRow("rate 1 keeps the plain captions")
            << "1" << "545" << QStringList{"F3 = $5", "F4 = $10", "F5 = $20"};
        // "1.00000" reads as the same number as "1", so the choice depends on the value and not on
        // the text sent. The 7 for the $10 card changes nothing.
        QTest::newRow("rate 1.00000 too") << "1.00000" << "7" << QStringList{"F3 = $5", "F4 = $10", "F5 = $20"};
        // Text that is not a number counts as 0 and spoils just its own card: the $10 card still
        // shows 10 x 600.5 = 6,005.
        QTest::newRow("junk rate is 0")
            << "abc" << "600.5" << QStringList{QString::fromUtf8("F3 = $5 o ¢    0"), QString::fromUtf8("F4 = $10 o ¢ 6,005"),
                                               QString::fromUtf8("F5 = $20 o ¢11,000")};
    }
    void captionsByRate() {
        QFETCH(QString, tasa5);
        QFETCH(QString, tasa10);
        QFETCH(QStringList, captions);
        Zun z;
        // The $20 rate is fixed at 550, which gives the 11,000 of the last row.
        z.abrir(existencia(tasa5, tasa10, "550"));
        const VistaVentasZun& v = z.c->vista();
        QCOMPARE((QStringList{v.caption[indice("BTNVIAJERA5")], v.caption[indice("BTNVIAJERA10")],
                              v.caption[indice("BTNVIAJERA20")]}),
                 captions);
    }

    // Each button's request and confirmation; a dollar card is priced at its own rate.
    void valueButtons_data() {
        // Amounts are in hundredths: a montoVenta of 500 is $5.00 and 50000 is 500 colones. The
        // price of a dollar card is rounded to whole colones before it is stored, so 5 x 540.1234
        // = 2,700.617 becomes 2,701.00, written 270100.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("golden");
        QTest::addColumn<qint64>("montoVenta");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("moneda");
        QTest::addColumn<qint64>("precio");
        QTest::newRow("F3 $5") << "BTNVIAJERA5" << "vender_via_5.xml" << qint64(500) << "VIAJERA" << "COLONES"
                               << qint64(270100);
        // The empty golden name skips the comparison of the request. The row is here for the
        // price, 10 x 545 = 5,450.00, which would be 5,401.00 if the $5 card's rate were used.
        QTest::newRow("F4 $10 at its own rate")
            << "BTNVIAJERA10" << "" << qint64(1000) << "VIAJERA" << "COLONES" << qint64(545000);
        QTest::newRow("F2 sells Viajera 500") << "BTNCOLIBRI500" << "vender_via_500.xml" << qint64(50000) << "VIAJERA"
                                              << "COLONES" << qint64(50000);
        // A colones card is confirmed at its face value; no rate enters into it.
        QTest::newRow("Colibri 1000") << "BTNCOLIBRI1000" << "vender_col_1000.xml" << qint64(100000) << "COLIBRI"
                                      << "COLONES" << qint64(100000);
    }
    void valueButtons() {
        QFETCH(QString, control);
        QFETCH(QString, golden);
        QFETCH(qint64, precio);
        Zun z;
        // With a server that never answers, the sale stays in its waiting state, which the checks
        // at the end of this test need.
        z.t.server.setReply("vender", ScriptedReply::silent());
        z.abrir();
        z.c->vender(indice(qPrintable(control)));
        // montoVenta, tipo and moneda are not fetched above: QTEST compares against the column of
        // that name in the current row.
        QTEST(z.t.glo.MontoVenta, "montoVenta");
        QCOMPARE(z.t.confirmaciones.size(), 1);
        QVERIFY(!z.t.confirmaciones[0].recarga);
        QTEST(z.t.confirmaciones[0].TIPOTARJETA, "tipo");
        QTEST(z.t.confirmaciones[0].MONEDA, "moneda");
        QCOMPARE(z.t.confirmaciones[0].VALORPIN, precio);
        QCOMPARE(z.t.confirmaciones[0].MONTO, precio);
        // The confirmation is recorded inside vender(), but the request reaches the server later,
        // through the event loop, so it has to be waited for.
        QTRY_COMPARE(z.t.recibidas("vender").size(), 1);
        if (!golden.isEmpty())
            QCOMPARE(z.t.recibidas("vender")[0], tt::golden("../tarjetas/" + golden, {{"chksm", z.t.chksm()}}));
        QVERIFY(z.c->vista().procesando);
        for (bool oculto : z.c->vista().oculto)
            QVERIFY(oculto);
        // While the outcome is open the window must refuse to close, or the reply with the PIN
        // would find nobody to receive it.
        QVERIFY(!z.c->puedeCerrar());
        // A second sale is refused while this one waits.
        z.c->vender(indice("BTNVIAJERA1000"));
        // The count stays at 1, so the second sale was turned away before its confirmation was
        // even asked.
        QCOMPARE(z.t.confirmaciones.size(), 1);
    }

    void aRateOfOneConfirmsInDollars() {
        Zun z;
        // At a rate of 1 the $20 card keeps its 2000 hundredths and the currency changes from
        // COLONES to DOLARES.
        z.abrir(existencia("1", "1", "1"));
        // Refusing the confirmation ends the sale there; the question itself is what this test
        // looks at.
        z.t.respuestaConfirmacion = false;
        z.c->vender(indice("BTNVIAJERA20"));
        QCOMPARE(z.t.confirmaciones.size(), 1);
        QCOMPARE(z.t.confirmaciones[0].VALORPIN, qint64(2000));
        QCOMPARE(z.t.confirmaciones[0].MONEDA, QString("DOLARES"));
    }

    void aDollarCardWithoutRateIsRefused() {
        Zun z;
        z.abrir(existencia("0", "545", "550"));
        z.c->vender(indice("BTNVIAJERA5"));
        QVERIFY(z.t.confirmaciones.isEmpty());
        QCOMPARE(z.t.textos(),
                 QStringList{"No se ha recibido el tipo de cambio de esta tarjeta. Intente de nuevo."});
        // Sending goes through the event loop, so without this short wait the next check would
        // pass even if a request were on its way.
        QTest::qWait(20);
        QVERIFY(z.t.recibidas("vender").isEmpty());
        // A missing rate does not close the window, so the clerk can go on to another card.
        QCOMPARE(z.cerrar->count(), 0);
        // The other dollar cards keep their own rates.
        z.t.respuestaConfirmacion = false;
        z.c->vender(indice("BTNVIAJERA10"));
        QCOMPARE(z.t.confirmaciones.size(), 1);
    }

    void aHiddenButtonSellsNothing() {
        Zun z;
        z.abrir(existencia("540", "545", "550", {"via5"}));
        // A hidden button is ignored without a message, unlike a card without a rate, which gets
        // an explanation. The rate of 540 shows that the hiding alone stops the sale.
        z.c->vender(indice("BTNVIAJERA5"));
        QVERIFY(z.t.confirmaciones.isEmpty());
        QVERIFY(z.t.mensajes.isEmpty());
    }

    void cancelledConfirmationClosesTheWindow() {
        Zun z;
        z.abrir();
        z.t.respuestaConfirmacion = false;
        z.c->vender(indice("BTNVIAJERA1000"));
        // No wait is needed: the message and the close signal are both produced inside vender(),
        // as soon as the confirmation returns false.
        QCOMPARE(z.t.textos(), QStringList{"Operacion cancelada"});
        QCOMPARE(z.t.mensajes[0].title, QString("Mensaje"));
        QCOMPARE(z.cerrar->count(), 1);
        QVERIFY(!z.c->vista().procesando);
        QTest::qWait(20);
        QVERIFY(z.t.recibidas("vender").isEmpty());
    }

    void viajeraSaleGoesToItsReceipt() {
        Zun z;
        // An earlier server message is left in place to show that the new one goes in front of it
        // and does not replace it.
        z.t.glo.MENSAJESERVIDOR = "anterior\r\n";
        // The reply names the company in lower case and sets the low-balance flag, so one sale
        // exercises the receipt choice, the globals and the warning together.
        z.t.server.setReply("vender", ScriptedReply::whole(respuesta(z.t.server, "5555-6666-7777", "via", "5", "1")));
        z.abrir();
        z.c->setImprimirEnIngles(true);
        z.c->vender(indice("BTNVIAJERA5"));
        QTRY_COMPARE(z.recibos.llamadas.size(), 1);
        const auto& l = z.recibos.llamadas[0];
        QCOMPARE(l.recibo, QString("Viajera"));
        QCOMPARE(l.pin, QString("5555-6666-7777"));
        // The company reaches the receipt in upper case although the reply said "via".
        QCOMPARE(l.datos.CiaPedida, QString("VIA"));
        QCOMPARE(l.datos.ImprimirEnIngles, qint64(1));
        QCOMPARE(z.t.glo.MSG1, QString("Marque 1199"));
        QCOMPARE(z.t.glo.MSG2, QString("Gracias"));
        // The new text loses its trailing spaces and gets a line break before the older text
        // follows.
        QCOMPARE(z.t.glo.MENSAJESERVIDOR, QString("PIN VIA vendido\r\nanterior\r\n"));
        // The low balance follows the sale.
        QCOMPARE(z.t.textos(), QStringList{"El Saldo de su cuenta esta BAJO\r\nDeposite a su cuenta prepago VEXA\r\n"
                                           "Para que poder seguir brindandoles a \r\nsus clientes Tarjetas de Prepago!"});
        QCOMPARE(z.t.mensajes[0].title, QString("Mensaje de ZOPRIA"));
        QTRY_COMPARE(z.cerrar->count(), 1);
        QVERIFY(!z.c->vista().procesando);
        QVERIFY(z.c->puedeCerrar());
    }

    // The receipt follows the reply's company in any letter case; an unknown one is recorded without receipt.
    void receiptByTheRepliesCompany_data() {
        // ciaPedida is the reply's company in upper case when the reply gives one, known or not.
        // When it is empty, the company of the pressed button is used, as the last row shows.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("cia");
        QTest::addColumn<QString>("recibo");
        QTest::addColumn<QString>("ciaPedida");
        QTest::addColumn<QString>("valor");
        QTest::newRow("COL") << "BTNCOLIBRI1000" << "COL" << "Colibri" << "COL" << "1000";
        // A Viajera's colones at the reply's rate must fit its row: a dollar card.
        QTest::newRow("Via") << "BTNVIAJERA5" << "Via" << "Viajera" << "VIA" << "5";
        // The unknown company TEL replaces the VIA of the pressed button in the data. The sale is
        // still recorded, since the server did deliver a PIN.
        QTest::newRow("unknown") << "BTNVIAJERA1000" << "TEL" << "sin recibo" << "TEL" << "1000";
        // With no company in the reply no receipt can be chosen, even though the button pressed
        // was a Colibri one.
        QTest::newRow("missing") << "BTNCOLIBRI1000" << "" << "sin recibo" << "COL" << "1000";
    }
    void receiptByTheRepliesCompany() {
        QFETCH(QString, control);
        QFETCH(QString, cia);
        QFETCH(QString, valor);
        Zun z;
        z.t.server.setReply("vender", ScriptedReply::whole(respuesta(z.t.server, "1111-2222", cia, valor)));
        z.abrir();
        z.c->vender(indice(qPrintable(control)));
        QTRY_COMPARE(z.recibos.llamadas.size(), 1);
        QTEST(z.recibos.llamadas[0].recibo, "recibo");
        QTEST(z.recibos.llamadas[0].datos.CiaPedida, "ciaPedida");
        QVERIFY(z.t.mensajes.isEmpty()); // saldobajo 0
        QTRY_COMPARE(z.cerrar->count(), 1);
    }

    void codeWords_data() {
        // A refusal arrives in the PIN field itself, scrambled like a real PIN, so it can be
        // recognised only after unscrambling.
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("texto");
        QTest::newRow("NO HAY") << "NO HAY" << "No hay Pines de 5 disponibles";
        QTest::newRow("NO SALDO") << "NO SALDO" << "No tiene suficiente en prepago para vender este pin.";
        QTest::newRow("NO CODIGO") << "NO CODIGO" << "El Codigo de detallista no se enceuntra en el servidor.";
        QTest::newRow("EXCEDE CREDITO") << "EXCEDE CREDITO" << "El limite de credito para ventas se se excedio.";
    }
    void codeWords() {
        QFETCH(QString, pin);
        QFETCH(QString, texto);
        Zun z;
        // A low balance is not warned about when nothing was sold.
        z.t.server.setReply("vender", ScriptedReply::whole(respuesta(z.t.server, pin, "via", "5", "1")));
        z.abrir();
        z.c->vender(indice("BTNVIAJERA5"));
        QTRY_COMPARE(z.cerrar->count(), 1);
        QCOMPARE(z.t.textos(), QStringList{texto});
        QCOMPARE(z.t.mensajes[0].title, QString("informacion"));
        // A code word must not reach the receipts: it would be recorded or printed as if it were a
        // sold PIN.
        QVERIFY(z.recibos.llamadas.isEmpty());
    }

    // The server confirmed the sale without its PIN (missing, empty or blank): the sale goes to its receipt
    // with an empty PIN, and the clerk is told the transaction number to get the PIN from the operator.
    void aReplyWithoutPinIsRecordedAndThePinAskedOfTheOperator_data() {
        QTest::addColumn<QByteArray>("pin"); // the element as sent, empty: none
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("<pin></pin>");
        QTest::newRow("blank") << QByteArray("<pin>   </pin>");
    }
    void aReplyWithoutPinIsRecordedAndThePinAskedOfTheOperator() {
        QFETCH(QByteArray, pin);
        Zun z;
        // The XML is written by hand because respuesta() always includes a scrambled pin element
        // and could not leave it out or send it blank.
        z.t.server.setReply("vender",
                            ScriptedReply::whole("<?xml version=\"1.0\"?><raiz><operacion>respuesta</operacion>"
                                                 "<cia>via</cia>" + pin + "<correlativo>900777</correlativo>"
                                                 "<saldobajo>1</saldobajo></raiz>"));
        z.abrir();
        z.c->vender(indice("BTNVIAJERA1000"));
        QTRY_COMPARE(z.cerrar->count(), 1);
        QCOMPARE(z.recibos.llamadas.size(), 1);
        QCOMPARE(z.recibos.llamadas[0].recibo, QString("Viajera"));
        // QString compares null and empty as equal, so this accepts either form of an empty PIN.
        QCOMPARE(z.recibos.llamadas[0].pin, QString());
        QCOMPARE(z.recibos.llamadas[0].correlativo, QString("900777"));
        // The advice, then the low balance as after any sale.
        QCOMPARE(z.t.textos().size(), 2);
        QCOMPARE(z.t.textos()[0], QString("El servidor confirmo la venta pero no envio el PIN.|Transaccion: 900777|Pida el PIN al operador con el numero de transaccion."));
        QVERIFY(z.t.textos()[1].startsWith("El Saldo de su cuenta esta BAJO"));
    }

    void aSilentServerEndsInTheUnknownOutcome() {
        Zun z;
        z.t.server.setReply("vender", ScriptedReply::silent());
        z.abrir();
        z.c->vender(indice("BTNVIAJERA3000"));
        // The request must have arrived before the ticks start, so that they count against a sale
        // that is really waiting for its reply.
        QTRY_COMPARE(z.t.recibidas("vender").size(), 1);
        // Calling tick() by hand spends the wait without real time passing. One tick short of
        // TicksVentaPin, the window must still be locked and silent.
        for (int i = 0; i < telemas::TicksVentaPin - 1; ++i)
            z.c->tick();
        QVERIFY(!z.c->puedeCerrar());
        QVERIFY(z.t.mensajes.isEmpty());
        // This last tick completes the count and ends the wait inside the call, so the message and
        // the close can be checked directly.
        z.c->tick();
        QCOMPARE(z.t.textos(), QStringList{link::MensajeResultadoDesconocido});
        QCOMPARE(z.cerrar->count(), 1);
        QVERIFY(z.c->puedeCerrar());
    }

    void aServerClosingWithoutReplyIsReportedAtOnce() {
        Zun z;
        z.t.server.setReply("vender", ScriptedReply::closedEarly());
        z.abrir();
        z.c->vender(indice("BTNVIAJERA3000"));
        // No tick is called here: the lost connection itself ends the sale. The text is the same
        // as after a full wait, because the request had gone out and the server may have made the
        // sale.
        QTRY_COMPARE(z.cerrar->count(), 1);
        QCOMPARE(z.t.textos(), QStringList{link::MensajeResultadoDesconocido});
    }

    void socketAbajoClosesTheWindow() {
        Zun z;
        z.t.server.setReply("vender", ScriptedReply::socketAbajo());
        z.abrir();
        z.c->vender(indice("BTNVIAJERA3000"));
        QTRY_COMPARE(z.cerrar->count(), 1);
        // This reply has a message of its own and is not reported as an unknown outcome.
        QCOMPARE(z.t.textos(), QStringList{"Servicio de venta de PINES esta caido"});
        QVERIFY(z.c->puedeCerrar());
    }

    // Both hosts refuse: the link's message; the buttons stay hidden, only closing is left.
    void hostsThatRefuseLeaveOnlyClosing() {
        Zun z;
        z.abrir();
        // The ports are changed after opening, so the stock request succeeds and the sale is the
        // first to meet a port that refuses.
        z.t.glo.QPSP = {QString::number(AuthServerDouble::refusedPort())};
        z.c->vender(indice("BTNVIAJERA1000"));
        QTRY_COMPARE(z.t.textos(), QStringList{link::MensajeSinConexion});
        for (bool oculto : z.c->vista().oculto)
            QVERIFY(oculto);
        QVERIFY(z.c->puedeCerrar());
        // Unlike the other failed sales, this one does not close the window by itself, so
        // puedeCerrar() has to be true or the clerk would be stuck with no buttons.
        QCOMPARE(z.cerrar->count(), 0);
    }

    void priceOfACard_data() {
        // monto and precio are in hundredths and tasa has five decimals, so the product is divided
        // by 100,000 and then rounded to a whole unit, that is, to a multiple of 100.
        QTest::addColumn<qint64>("monto");
        QTest::addColumn<qint64>("tasa");
        QTest::addColumn<qint64>("precio");
        // 500 x 54010000 / 100000 = 270050 hundredths, exactly half a colon, which rounds up to
        // 270100.
        QTest::newRow("half up") << qint64(500) << qint64(54010000) << qint64(270100); // 2700.5
        // One step less in the rate's fifth decimal gives 2,700.49995, just under the half, so it
        // rounds down to 2,700.
        QTest::newRow("down") << qint64(500) << qint64(54009999) << qint64(270000);
        // 100000 is 1,000 colones, not a dollar value, so it comes back unchanged whatever the
        // rate.
        QTest::newRow("colones keep their value") << qint64(100000) << qint64(54000000) << qint64(100000);
        QTest::newRow("rate 0") << qint64(2000) << qint64(0) << qint64(0);
        // -1: no price (the product is past 64 bits, where it used to wrap).
        QTest::newRow("largest rate a stock reply gives")
            << qint64(2000) << qint64(99999999999) << qint64(2000000000); // 19,999,999.9998
        // 2000 x 4611686018427388 = 9223372036854776000, which is 193 more than the largest
        // qint64.
        QTest::newRow("product past 64 bits") << qint64(2000) << qint64(4611686018427388) << qint64(-1);
        QTest::newRow("negative product past 64 bits") << qint64(2000) << qint64(-4611686018427388) << qint64(-1);
    }
    void priceOfACard() {
        QFETCH(qint64, monto);
        QFETCH(qint64, tasa);
        // precioTarjeta returns an empty optional when there is no price; the -1 in the table
        // stands for that.
        QTEST(precioTarjeta(monto, tasa).value_or(-1), "precio");
    }

    // A rate of the stock reply that the dollar rate's digits (11) cannot hold is no rate: its card is priced
    // at 0 until the next stock reply, the clerk is told which element, and its sale waits for a rate.
    void aRateItsFieldCannotHoldIsNoRate_data() {
        QTest::addColumn<QString>("tasa10");
        QTest::addColumn<qint64>("leida");
        QTest::addColumn<QStringList>("mensajes");
        // The limit is eleven digits counted with the five decimals: 999999.99999 is held as
        // 99999999999 and still fits.
        QTest::newRow("largest") << "999999.99999" << qint64(99999999999) << QStringList();
        QTest::newRow("smallest") << "-999999.99999" << qint64(-99999999999) << QStringList();
        QTest::newRow("one past")
            << "1000000" << qint64(0)
            << QStringList{"La respuesta del servidor no es valida: el numero de \"via10\" esta fuera de rango."};
        // The limit applies after rounding to five decimals: 999999.999995 becomes 1000000.00000,
        // which needs a twelfth digit.
        QTest::newRow("rounds one past")
            << "999999.999995" << qint64(0)
            << QStringList{"La respuesta del servidor no es valida: el numero de \"via10\" esta fuera de rango."};
        // With five decimals this is 9223372036854775808, one more than a qint64 can hold. It has
        // to be caught before it wraps to a negative number.
        QTest::newRow("past 64 bits")
            << "92233720368547.75808" << qint64(0)
            << QStringList{"La respuesta del servidor no es valida: el numero de \"via10\" esta fuera de rango."};
    }
    void aRateItsFieldCannotHoldIsNoRate() {
        QFETCH(qint64, leida);
        QFETCH(QStringList, mensajes);
        QFETCH(QString, tasa10);
        Zun z;
        z.abrir(existencia("540.1234", tasa10, "550"));
        QCOMPARE(z.c->vista().tasas[1], leida);
        // The rejected rate leaves its neighbour alone: the $5 card keeps the rate from the same
        // reply.
        QCOMPARE(z.c->vista().tasas[0], qint64(54012340));
        QCOMPARE(z.t.textos(), mensajes);
        // The two rows that fit are finished here; the rest go on to show that the card cannot be
        // sold.
        if (leida != 0)
            return;
        z.c->vender(indice("BTNVIAJERA10"));
        // last() is used because the out-of-range message from opening is already in the list.
        QCOMPARE(z.t.textos().last(), QString("No se ha recibido el tipo de cambio de esta tarjeta. Intente de nuevo."));
        QVERIFY(z.t.confirmaciones.isEmpty());
        QCOMPARE(z.t.recibidas("vender").size(), 0);
    }
};

// Runs the tests on a QCoreApplication, with no display needed, while still giving the event loop
// that the sockets and the QTRY waits depend on. The .moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestVentasZunController)
#include "tst_ventaszun_controller.moc"
