// The ICE card window offscreen, driven through its controls' object names against the authorisation server
// double, with the sign-in kit answering from a script, the real confirmation window, the recording printer
// driver; the timer's ticks are given by hand.
#include "SaleWindowFixture.h"
#include "fakes/WindowDriving.h"

#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"
#include "sales/ui/wnVentasZun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;
using fakes::click;
using fakes::control;
using fakes::cuandoAparezca;

namespace {

// Callers pass the bare file name; the ../tarjetas/ prefix takes golden() out of its own folder to
// the card data.
QVector<RecordingPrinterDriver::Piece> piezas(const QString& name) {
    return fakes::piezasDe(tt::golden("../tarjetas/" + name));
}

// The text of a via element is its stock flag: "0" leaves the button on show, and the "1" of
// via5000 hides BTNVIAJERA5000. Only the three dollar cards carry a tasa. Tests change just that
// of via5, so the other prices stay fixed: 10 x 545 = 5,450 and 20 x 550 = 11,000.
QByteArray existencia(const QString& tasa5 = "540.1234") {
    QList<AuthServerDouble::ReplyElement> e = {{"operacion", "existencia", {}},
                                               {"via500", "0", {}},
                                               {"via5", "0", {{"tasa", tasa5}}},
                                               {"via10", "0", {{"tasa", "545"}}},
                                               {"via20", "0", {{"tasa", "550"}}},
                                               {"via1000", "0", {}},
                                               {"via3000", "0", {}},
                                               {"via5000", "1", {}},
                                               {"via10000", "0", {}}};
    return AuthServerDouble::replyXmlWithAttributes(e);
}

// A colón Viajera comes at rate 1: its colones (valor times tasa) are what its row keeps.
QByteArray respuesta(const AuthServerDouble& s, const QString& cia, const QString& valor,
                     const QString& tasa = "540.1234") {
    // The PIN goes out scrambled by the same double that serves the window, so a clear
    // 5555-6666-7777 in a message shows that the window unscrambled it. The correlativo 900777 is
    // what the row keeps as NumeroTransaccion.
    return AuthServerDouble::replyXml({{"operacion", "respuesta"},
                                       {"cia", cia},
                                       {"pin", s.scramble("5555-6666-7777")},
                                       {"valor", valor},
                                       {"correlativo", "900777"},
                                       {"num_serie", "VS0099887766"},
                                       {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
                                       {"hora", QString::number(storage::clock::timeNumber(QTime(9, 30)))},
                                       {"saldobajo", "0"},
                                       {"dias_exp", "180"},
                                       {"tasa", tasa},
                                       {"msg", "PIN vendido"},
                                       {"pinmsg1", "Marque 1199 para consultar"},
                                       {"pinmsg2", "Gracias por su compra"}});
}

} // namespace

// A test that sells must script the "vender" reply itself before it clicks, because abrir()
// scripts only the stock. The window stays reachable through w_ after abrir(), and the rows,
// messages and print jobs are read once it has closed.
class TestWnVentasZun : public QObject, public SaleWindowFixture<wnVentasZun, EntornoVentanaVentasZun> {
    Q_OBJECT

    // Opens the window for the user and waits for the stock reply.
    wnVentasZun* abrir(const QByteArray& stock = existencia(), const QString& login = "mrojas") {
        // Set before opening, because the window asks for the stock as it opens.
        t_->server.setReply("existencia", ScriptedReply::whole(stock));
        if (!openFor(login))
            return nullptr;
        // QTRY_VERIFY leaves its function with a bare return when it fails, which would not
        // compile in one that returns a pointer; the lambda gives it a void function. After a
        // time-out the test is marked as failed, but abrir() still returns the window. PROMPT5
        // hides once the stock reply has been handled.
        [this] { QTRY_VERIFY(!control<QLabel>(w_.get(), "PROMPT5")->isVisible()); }();
        return w_.get();
    }

    // Sells with the value button, accepts the confirmation, and waits for the window to close.
    static void venderAceptando(wnVentasZun* w, const char* boton) {
        // The handler must be waiting before the click, since the click returns only after the
        // confirmation has been answered.
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, boton);
        // A failure here returns from this helper only, so the caller still runs its own checks.
        QTRY_VERIFY(!w->isVisible());
    }

  private slots:
    void initTestCase() {
        setUpClerks({{"mrojas", "Maria Rojas", {{"wnVentasZun", 1}}}, {"pedro", "Pedro Vega", {{"wnVentasZun", 0}}}});
    }

    void init() {
        startCase();
        t_->glo.TEXTWWW = "www.vexa.example";
        t_->glo.Marca = 0;
    }

    void cleanup() { endCase(); }

    void cleanupTestCase() { ds_CloseTables(); }

    void opensWithItsControlsAndTheStock() {
        wnVentasZun* w = abrir();
        QVERIFY(w);
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnVentasZun"));
        QCOMPARE(w->windowTitle(), QString("Ventas de tarjetas ICE Telefonia Vendedor: Maria Rojas"));
        // The open window holds one entry in this queue, and closing it must take the entry out
        // again, as the last check of this test shows.
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        // Captions as they stand after the stock reply, spaces included. For F3, 5 x 540.1234 =
        // 2,700.617, shown rounded as 2,701. BTNVIAJERA5000 is left out because the loop also
        // requires each button to be visible.
        const QList<QPair<QString, QString>> captions = {
            {"BTNCOLIBRI500", QString::fromUtf8("F2 = ¢ 500")},
            {"BTNCOLIBRI1000", QString::fromUtf8("¢ 1,000")},
            {"BTNVIAJERA5", QString::fromUtf8("F3 = $5 o ¢2,701")},
            {"BTNVIAJERA10", QString::fromUtf8("F4 = $10 o ¢ 5,450")},
            {"BTNVIAJERA20", QString::fromUtf8("F5 = $20 o ¢11,000")},
            {"BTNVIAJERA1000", QString::fromUtf8("F6 = ¢ 1,000")},
            {"BTNVIAJERA2500", QString::fromUtf8("¢ 2,500 ")},
            {"BTNVIAJERA3000", QString::fromUtf8("F7 = ¢ 3,000")},
            {"BTNVIAJERA10000", QString::fromUtf8("F9 = ¢ 10,000")},
            {"CLOSE", "F10 = Cerrar esta ventana"},
            {"LOC:IMPRIMIRENINGLES", "IMPRIMIR EN INGLES "}};
        for (const auto& [name, caption] : captions) {
            auto* b = control<QAbstractButton>(w, name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), caption);
            QVERIFY2(b->isVisible(), qPrintable(name));
        }
        QCOMPARE(control<QAbstractButton>(w, "BTNVIAJERA5000")->text(), QString::fromUtf8("F8 = ¢ 5,000"));
        QVERIFY(!control<QAbstractButton>(w, "BTNVIAJERA5000")->isVisible()); // out of stock
        QCOMPARE(control<QLabel>(w, "PROMPT_TASA")->text(), QString("Tipo Cambio:"));
        // The rate is shown with two decimals, padded on the left to nine characters; the sale
        // itself keeps all four decimals.
        QCOMPARE(control<QLabel>(w, "LOC:VIA5_TASA")->text(), QString("   540.12"));
        QCOMPARE(control<QLabel>(w, "PROMPT_VIAJERA")->text(), QString("ICE Tarjeta Viajera"));
        // The label is hidden by now but keeps its text, so it can still be compared.
        QCOMPARE(control<QLabel>(w, "PROMPT5")->text(), QString("PROCESANDO! POR FAVOR ESPERE...."));
        QCOMPARE(control<QLabel>(w, "INSTRUCCION")->text(),
                 QString("Haga CLICK en la tarjeta que desea vender, despues de la confirmacion el PIN con las "
                         "instrucciones sera emitido por la impresora"));
        QCOMPARE(t_->server.requests().size(), 1);
        // Compared byte for byte; the terminal's own checksum is filled into the expected request
        // first.
        QCOMPARE(t_->server.requests()[0].raw,
                 tt::golden("../tarjetas/existencia_icetel.xml", {{"chksm", t_->chksm()}}));
        // With no sale waiting for an answer the window accepts the close, unlike in the silent
        // server test.
        QVERIFY(w->close());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    // The stock reply rewrites the dollar captions (with the price in colones, or plain at a rate of 1): every
    // value button keeps its function key, read from the control itself.
    void functionKeysAfterTheStockReply_data() {
        // An empty sequence means that the button has no key. Setting a QAbstractButton's text
        // replaces its shortcut with the one the text defines, or clears it if there is none, so a
        // key set before the caption is rewritten is lost unless it is set again.
        const QList<QPair<const char*, QKeySequence>> teclas = {
            {"BTNCOLIBRI500", QKeySequence(Qt::Key_F2)},     {"BTNCOLIBRI1000", QKeySequence()},
            {"BTNVIAJERA5", QKeySequence(Qt::Key_F3)},       {"BTNVIAJERA10", QKeySequence(Qt::Key_F4)},
            {"BTNVIAJERA20", QKeySequence(Qt::Key_F5)},      {"BTNVIAJERA1000", QKeySequence(Qt::Key_F6)},
            {"BTNVIAJERA2500", QKeySequence()},              {"BTNVIAJERA3000", QKeySequence(Qt::Key_F7)},
            {"BTNVIAJERA5000", QKeySequence(Qt::Key_F8)},    {"BTNVIAJERA10000", QKeySequence(Qt::Key_F9)},
            {"CLOSE", QKeySequence(Qt::Key_F10)}};
        fakes::filasDeTeclas({"540.1234", "1"}, teclas);
    }
    void functionKeysAfterTheStockReply() {
        // Each row opens a new window and checks one button at one rate.
        QFETCH(QString, tasa);
        QFETCH(QString, boton);
        QFETCH(QKeySequence, tecla);
        wnVentasZun* w = abrir(existencia(tasa));
        QVERIFY(w);
        // The prefix holds for both forms of the caption, with the price in colones and plain.
        QVERIFY(control<QAbstractButton>(w, "BTNVIAJERA5")->text().startsWith("F3 = $5"));
        QCOMPARE(control<QAbstractButton>(w, boton)->shortcut(), tecla);
    }

    void refusedOpenings() { checkRefusedOpenings(); }

    void confirmationOfF4ThenCancel() {
        wnVentasZun* w = abrir();
        QVERIFY(w);
        // The dialog's values are copied out and compared after the click, because a failed
        // QCOMPARE inside the handler would leave only the handler, before it could press the
        // cancel button.
        QMap<QString, QString> vista;
        cuandoAparezca("ConfirmarVenta", [&](QWidget* d) {
            vista["titulo"] = d->windowTitle();
            for (const char* n : {"ROU:TIPOTARJETA", "ROU:MONEDA", "ROU:VALORPIN", "ROU:VUELTO"}) {
                auto* campo = control<QLabel>(d, n);
                vista[n] = campo->text();
                // The caption beside a field is known only to the form layout, expected as the
                // first item of the parent's layout. If it is not a form, the caption stays empty
                // and the comparison below fails instead of crashing.
                auto* form = qobject_cast<QFormLayout*>(campo->parentWidget()->layout()->itemAt(0)->layout());
                auto* etiqueta = form ? qobject_cast<QLabel*>(form->labelForField(campo)) : nullptr;
                vista[QString(n) + " etiqueta"] = etiqueta ? etiqueta->text() : QString();
            }
            vista["ROU:MONTO"] = control<QLineEdit>(d, "ROU:MONTO")->text();
            QTest::mouseClick(control<QAbstractButton>(d, "BTNCANCELAR"), Qt::LeftButton);
        });
        click(w, "BTNVIAJERA10");
        QCOMPARE(vista["titulo"], QString("Confimacion de venta de PIN"));
        QCOMPARE(vista["ROU:VALORPIN"], QString("5,450.00"));
        // The amount paid starts out equal to the price, 10 x 545, so the change starts at zero.
        QCOMPARE(vista["ROU:MONTO"], QString("5,450.00"));
        QCOMPARE(vista["ROU:VUELTO"], QString("0.00"));
        QCOMPARE(vista["ROU:TIPOTARJETA"], QString("VIAJERA"));
        QCOMPARE(vista["ROU:MONEDA"], QString("COLONES"));
        QCOMPARE(vista["ROU:TIPOTARJETA etiqueta"], QString("TIPO:"));
        QCOMPARE(vista["ROU:MONEDA etiqueta"], QString("MONEDA:"));
        QCOMPARE(vista["ROU:VALORPIN etiqueta"], QString("Valor del PIN:"));
        QCOMPARE(vista["ROU:VUELTO etiqueta"], QString("Vuelto:"));
        QCOMPARE(t_->textos(), QStringList{"Operacion cancelada"});
        QTRY_VERIFY(!w->isVisible()); // a cancelled confirmation closes the window
        QCOMPARE(t_->recibidas("vender").size(), 0);
    }

    // F3 from the window to the row and the printed receipt.
    void viajeraSaleEndToEnd() {
        storage::Configuracion c;
        {
            // The inner block destroys this table object before the window opens. The record is
            // read first and put back whole, so that its other fields keep their values.
            storage::TypedTable<storage::Configuracion> tabla;
            QVERIFY(tabla.open());
            c = *tabla.get("CON:XCONCODIGO", {1});
            c.GATEWAYSWITCH = 1;
            c.USEFTP = 1;
            QVERIFY(tabla.put(c));
        }
        t_->glo.CORTEPAPELTM = 0;
        t_->glo.LFTM = 2;
        t_->server.setReply("vender", ScriptedReply::whole(respuesta(t_->server, "via", "5")));
        wnVentasZun* w = abrir();
        QVERIFY(w);
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, "BTNVIAJERA5");
        QTRY_VERIFY(!w->isVisible()); // recorded, printed, closed
        QCOMPARE(t_->recibidas("vender").size(), 1);
        QCOMPARE(t_->recibidas("vender")[0], pedidoDeMrojas("../tarjetas/vender_via_5.xml"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroTransaccion, qint64(900777));
        // The reply says "via" in small letters; the row keeps it in capitals.
        QCOMPARE(rows[0].CodigoCompania, QString("VIA"));
        // The product 2,700.617 is rounded to whole colones before it is stored in hundredths, so
        // the row agrees with the caption on the button.
        QCOMPARE(rows[0].ValorTarjeta, qint64(270100)); // 2701 colones
        QCOMPARE(rows[0].ValorDolar, qint64(500));      // 5 dollars
        // The rate is stored times 10,000, which keeps its four decimals: 540.1234 becomes
        // 5401234.
        QCOMPARE(rows[0].Tasa, qint64(5401234));
        QCOMPARE(rows[0].CodigoVendedor, QString("mrojas"));
        checkPrintedAndDone(piezas("viajera_es_driver.txt"));
    }

    void silentServerRefusesTheCloseUntilTheTimeOut() {
        t_->server.setReply("vender", ScriptedReply::silent());
        wnVentasZun* w = abrir();
        QVERIFY(w);
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, "BTNVIAJERA3000");
        // The request must have reached the server first, so that the checks below see a window
        // that is really waiting.
        QTRY_COMPARE(t_->recibidas("vender").size(), 1);
        QVERIFY(control<QLabel>(w, "PROMPT5")->isVisible());
        // No second sale can be started from these buttons while the first is unanswered.
        for (const char* b : {"BTNCOLIBRI500", "BTNCOLIBRI1000", "BTNVIAJERA5", "BTNVIAJERA2500", "BTNVIAJERA10000"})
            QVERIFY2(!control<QAbstractButton>(w, b)->isVisible(), b);
        // Both ways out are tried, the window's own button and a plain close(), and neither may
        // drop a sale whose result is unknown.
        click(w, "CLOSE");
        QVERIFY(w->isVisible());
        QVERIFY(!w->close());
        // Comes last because it ends the wait that the checks above depend on.
        checkWaitRunsOutUnanswered();
    }

    void unknownCompanyIsRecordedAndShown() {
        // The button asks for a Viajera card, but the company in the reply decides what is
        // recorded.
        t_->server.setReply("vender", ScriptedReply::whole(respuesta(t_->server, "TELX", "1000")));
        wnVentasZun* w = abrir();
        QVERIFY(w);
        venderAceptando(w, "BTNVIAJERA1000");
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("TELX"));
        // The reply carries the default rate of 540.1234, yet it is not applied to this company:
        // 1000 is stored as 100000 hundredths.
        QCOMPARE(rows[0].ValorTarjeta, qint64(100000));
        QVERIFY(driver_.jobs.isEmpty());
        // Nothing is printed for this company, so the message is where the clerk reads the PIN.
        QCOMPARE(t_->textos(), QStringList{"Venta registrada sin recibo: entregue el PIN al cliente.|PIN: "
                                           "5555-6666-7777|Transaccion: 900777"});
    }

    // The server confirms the sale without its PIN: the row is added with an empty PIN and the receipt printed,
    // never with the reader's marker for a missing element, and the clerk gets the transaction number to ask
    // the operator for the PIN.
    void aSaleWithoutPinIsRecordedAndTheClerkToldWhereToGetIt() {
        QByteArray sinPin = respuesta(t_->server, "via", "1000", "1");
        // Cuts the whole element out; the 6 is the length of the closing tag.
        sinPin.remove(sinPin.indexOf("<pin>"), sinPin.indexOf("</pin>") + 6 - sinPin.indexOf("<pin>"));
        // Makes sure the cut took place. The pinmsg1 and pinmsg2 elements do not contain "pin>",
        // so they cannot trip it.
        QVERIFY(!sinPin.contains("pin>"));
        t_->server.setReply("vender", ScriptedReply::whole(sinPin));
        wnVentasZun* w = abrir();
        QVERIFY(w);
        venderAceptando(w, "BTNVIAJERA1000");
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroTransaccion, qint64(900777));
        // A null QString compares equal to an empty one, so either passes.
        QCOMPARE(rows[0].PinSecreto, QString());
        QCOMPARE(rows[0].NumeroSerieTarjeta, QString("VS0099887766"));
        QCOMPARE(driver_.jobs.size(), 1);
        // The pieces are joined first, so that a text split between two of them is still found.
        QByteArray impreso;
        for (const auto& p : driver_.lastJob()->pieces)
            impreso += p.text;
        QVERIFY(impreso.contains("NUMERO PIN:"));
        QVERIFY(impreso.contains("VS0099887766"));
        QVERIFY(!impreso.contains("GetPropertyFailed"));
        QCOMPARE(t_->textos(), QStringList{"El servidor confirmo la venta pero no envio el PIN.|Transaccion: 900777|"
                                           "Pida el PIN al operador con el numero de transaccion."});
    }

    void rateZeroRefusesF3() {
        wnVentasZun* w = abrir(existencia("0"));
        QVERIFY(w);
        QCOMPARE(control<QLabel>(w, "LOC:VIA5_TASA")->text(), QString("     0.00"));
        // The button is in stock and can be clicked; the refusal comes from the rate. No handler
        // waits for a confirmation, because the sale has to stop before one appears.
        click(w, "BTNVIAJERA5");
        QCOMPARE(t_->textos(), QStringList{"No se ha recibido el tipo de cambio de esta tarjeta. Intente de nuevo."});
        QVERIFY(w->isVisible());
        // Runs the event loop for a moment, so that a request sent by mistake could reach the
        // server before the count is taken.
        QTest::qWait(20);
        QCOMPARE(t_->recibidas("vender").size(), 0);
    }
};

// Creates the QApplication that the widgets need. The moc output is included after it because the
// Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestWnVentasZun)
#include "tst_wnventaszun.moc"
