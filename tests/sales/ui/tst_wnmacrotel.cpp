// The internet PIN window offscreen, driven through its controls' object names against the authorisation
// server double, with the sign-in kit answering from a script, the real Yes/No box, the recording printer
// driver; the timer's ticks are given by hand.
#include "SaleWindowFixture.h"
#include "fakes/WindowDriving.h"

#include "fakes/InternetPinReplies.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"
#include "sales/ui/wnMacrotel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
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

// Takes the internet PIN window from sign-in through stock query, confirmation, sale request,
// stored row and receipt, and covers the ways a sale can stop short. The replies are queued on the
// server double first, then abrir() opens the window and waits for the stock, and only then does a
// test press a value button. The confirmation box blocks that press, so its answer is arranged
// beforehand with cuandoAparezca. Requests and receipts are compared with golden files, the latter
// turned into printer pieces by piezas().
QVector<RecordingPrinterDriver::Piece> piezas(const QString& name) {
    return fakes::piezasDe(tt::golden("../internet/" + name));
}

// The Gamex Kids sale of the receipt golden.
fakes::VentaInternet ventaGamex() {
    // The end-to-end test follows these values into the sales row: correlativo "700322" becomes
    // NumeroTransaccion 700322, valor "7.95" becomes ValorTarjeta 795, and racHora "300" becomes
    // RacHoras 300. A change here has to be matched there and in the receipt golden.
    fakes::VentaInternet v;
    v.cia = "GAM";
    v.racLogin = "gx5521kt";
    v.racZip = "Pz-7781";
    v.racHora = "300";
    v.valor = "7.95";
    v.correlativo = "700322";
    v.num_serie = "GX0011223344";
    v.fecha = storage::clock::dayNumber(QDate(2024, 3, 5));
    v.hora = storage::clock::timeNumber(QTime(9, 30));
    v.pinmsg1 = "Soporte 800-NAVEGAR";
    v.pinmsg2 = "Gracias por su compra";
    return v;
}

} // namespace

// QObject must stay the first base class, as moc requires. The fixture supplies the terminal, the
// sign-in script, the printer driver and the window, while the slots stay here because the fixture
// is not a QObject.
class TestWnMacrotel : public QObject, public SaleWindowFixture<wnMacrotel, EntornoVentanaMacrotel> {
    Q_OBJECT

    // Opens the window for the user and waits for the stock reply.
    wnMacrotel* abrir(const fakes::ExistenciaRAC& stock = {}, const QString& login = "mrojas") {
        // Set before opening, since the window asks for the stock on its own as it opens.
        t_->server.setReply("existencia", ScriptedReply::whole(fakes::existenciaRAC(stock)));
        if (!openFor(login))
            return nullptr;
        // On a timeout QTRY_VERIFY executes a bare return, which does not compile in a function
        // returning a pointer, so it sits in a void lambda. A timeout leaves only the lambda: the
        // test is marked failed, but abrir() still returns the window.
        [this] { QTRY_VERIFY(w_->controller().vista().existencia); }();
        return w_.get();
    }

  private slots:
    void initTestCase() {
        // The names must stay in step with the fixture: its refusal check signs in "pedro", and
        // pedidoDeMrojas() writes "mrojas" and "Maria Rojas" into the expected requests.
        setUpClerks({{"mrojas", "Maria Rojas", {{"wnMacrotel", 1}, {"wnVentasZun", 1}}},
                     // Pedro may sell ICE cards, not internet PINs: the window checks its own area.
                     {"pedro", "Pedro Vega", {{"wnMacrotel", 0}, {"wnVentasZun", 1}}}});
    }

    void init() {
        // Comes first because it creates the terminal whose settings are filled in next. That
        // terminal is new for each test, so the settings have to be written each time.
        startCase();
        t_->deployment.setValue(QString::fromLatin1(pines::TelefonoSoporteKey), QStringLiteral("2290-0000"));
        t_->deployment.setValue(QStringLiteral("WebGamex"), QStringLiteral("www.gamex.example"));
        t_->deployment.setValue(QStringLiteral("WebRedComercial"), QStringLiteral("www.redcomercial.example"));
    }

    void cleanup() { endCase(); }

    void cleanupTestCase() { ds_CloseTables(); }

    void opensWithItsControlsAndTheStock() {
        fakes::ExistenciaRAC stock;
        stock.rac5330 = "1";
        wnMacrotel* w = abrir(stock);
        QVERIFY(w);
        // The sign-in title names wnVentasZun even though the right that decides is wnMacrotel's.
        // value(0) gives an empty string when no title was recorded, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnVentasZun"));
        QCOMPARE(w->windowTitle(), QString("Ventas de Pines para Internet de RACSA Vendedor: Maria Rojas"));
        // The open window holds one place in the queue; the last check of this test sees it given
        // back on closing.
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        // The colones in the Gamex captions follow from the rate of 540.12 in the stock reply:
        // 7.95 x 540.12 = 4293.95, shown as 4,294, and 14.95 x 540.12 = 8074.79, shown as 8,075.
        const QList<QPair<QString, QString>> captions = {
            {"BTNRACSA1800", QString::fromUtf8("F2 = 5 Horas  -  ¢ 1,800")},
            {"BTNRACSA3550", QString::fromUtf8("F3 = 10 Horas  -  ¢ 3,550")},
            {"BTNGAMEX795", QString::fromUtf8("F5 = Gamex Kids $  7.95 o ¢ 4,294")},
            {"BTNGAMEX1495", QString::fromUtf8("F6 = Gamex Premium $ 14.95 o ¢  8,075")},
            {"CLOSE", "F10 = Cerrar esta ventana"}};
        for (const auto& [name, caption] : captions) {
            auto* b = control<QAbstractButton>(w, name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), caption);
            QVERIFY2(b->isVisible() && b->isEnabled(), qPrintable(name));
        }
        // The 15-hour button is hidden by its stock element rac5330.
        QCOMPARE(control<QAbstractButton>(w, "BTNRACSA5300")->text(), QString::fromUtf8("F4 = 15 Horas  -  ¢ 5,300"));
        QVERIFY(!control<QAbstractButton>(w, "BTNRACSA5300")->isVisible());
        QCOMPARE(control<QLabel>(w, "PROMPT_INTERNET")->text(), QString("INTERNET"));
        QCOMPARE(control<QLabel>(w, "PROMPT_GAMEX")->text(), QString("----- GAMEX JUEGOS POR INTERNET -----"));
        QCOMPARE(control<QLabel>(w, "PROMPT_TASA")->text(), QString("Tasa Cambio Dolar: : "));
        // The rate is padded on the left to nine characters, three blanks before the six of
        // "540.12".
        QCOMPARE(control<QLabel>(w, "LOC:GMX_TASA795")->text(), QString("   540.12"));
        QCOMPARE(control<QLabel>(w, "LOC:GMX_TASA1495")->text(), QString("   540.12"));
        QCOMPARE(control<QLabel>(w, "INSTRUCCION")->text(),
                 QString("Haga CLICK en la tarjeta que desea vender, despues de la confirmacion el PIN con las "
                         "instrucciones sera emitido por la impresora"));
        // One request in all: opening sends the stock query and nothing else. The terminal's own
        // checksum is put into the golden before the comparison.
        QCOMPARE(t_->server.requests().size(), 1);
        QCOMPARE(t_->server.requests()[0].raw, tt::golden("../internet/existencia_rac.xml", {{"chksm", t_->chksm()}}));
        QVERIFY(w->close());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    // The stock reply rewrites the Gamex captions (with the price in colones, or plain at a rate of 1): every
    // value button keeps its function key, read from the control itself.
    void functionKeysAfterTheStockReply_data() {
        const QList<QPair<const char*, QKeySequence>> teclas = {
            {"BTNRACSA1800", QKeySequence(Qt::Key_F2)}, {"BTNRACSA3550", QKeySequence(Qt::Key_F3)},
            {"BTNRACSA5300", QKeySequence(Qt::Key_F4)}, {"BTNGAMEX795", QKeySequence(Qt::Key_F5)},
            {"BTNGAMEX1495", QKeySequence(Qt::Key_F6)}, {"CLOSE", QKeySequence(Qt::Key_F10)}};
        fakes::filasDeTeclas({"540.12", "1"}, teclas);
    }
    void functionKeysAfterTheStockReply() {
        QFETCH(QString, tasa);
        QFETCH(QString, boton);
        QFETCH(QKeySequence, tecla);
        fakes::ExistenciaRAC stock;
        // Both Gamex rates get the same value, so both captions take the same form in a given row.
        stock.tasaKids = tasa;
        stock.tasaPremium = tasa;
        wnMacrotel* w = abrir(stock);
        QVERIFY(w);
        QVERIFY(control<QAbstractButton>(w, "BTNGAMEX795")->text().startsWith("F5 = Gamex Kids"));
        // In Qt, setText() on a button replaces its shortcut with the caption's mnemonic, or
        // clears it when there is none. A caption rewritten after the stock reply therefore loses
        // its function key unless the window sets it again.
        QCOMPARE(control<QAbstractButton>(w, boton)->shortcut(), tecla);
    }

    // Needs no stock reply, because neither of its two windows gets past the sign-in. "pedro"
    // holds the right for wnVentasZun, so this also shows that that right does not open this
    // window.
    void refusedOpenings() { checkRefusedOpenings(); }

    // F5 from the window to the row and the printed receipt.
    void gamexSaleEndToEnd() {
        {
            storage::TypedTable<storage::Configuracion> tabla;
            QVERIFY(tabla.open());
            // The row is read, changed in two fields and put back, so its other fields keep their
            // values. The block ends the table object's life before the window opens.
            storage::Configuracion c = *tabla.get("CON:XCONCODIGO", {1});
            c.GATEWAYSWITCH = 1;
            c.USEFTP = 1;
            QVERIFY(tabla.put(c));
        }
        t_->glo.CORTEPAPELTM = 0;
        t_->glo.LFTM = 2;
        t_->server.setReply("vender", ScriptedReply::whole(fakes::respuestaInternet(t_->server, ventaGamex())));
        wnMacrotel* w = abrir();
        QVERIFY(w);
        QString pregunta, titulo;
        // Has to be arranged before the click: the box is modal, so click() returns only once it
        // has been answered. That is also why "pregunta" and "titulo" can be compared right after
        // it.
        cuandoAparezca("PreguntaCajero", [&](QWidget* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            pregunta = box->text();
            titulo = box->windowTitle();
            // "No" is the default button, so pressing Enter by habit does not sell anything.
            QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), control<QAbstractButton>(box, "No"));
            QTest::mouseClick(control<QAbstractButton>(box, "Si"), Qt::LeftButton);
        });
        click(w, "BTNGAMEX795");
        QCOMPARE(pregunta, QString("Va vender un PIN GAMEX JUEGOS INTERNET de 7.95 DOLARES\n\rQuiere continuar?"));
        QCOMPARE(titulo, QString("Confirmacion"));
        // The sale completes through the event loop after the click, so the window is polled until
        // it hides. The row and the receipt are read only after that.
        QTRY_VERIFY(!w->isVisible()); // recorded, printed, closed
        QCOMPARE(t_->recibidas("vender").size(), 1);
        QCOMPARE(t_->recibidas("vender")[0], pedidoDeMrojas("../internet/vender_gam_795.xml"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        const storage::Ventas& r = rows[0];
        QCOMPARE(r.NumeroTransaccion, qint64(700322));
        QCOMPARE(r.CodigoCompania, QString("GAM"));
        // The price is stored in hundredths, 7.95 as 795, and the two fields after it stay at 0
        // for this sale although it is priced in dollars.
        QCOMPARE(r.ValorTarjeta, qint64(795));
        QCOMPARE(r.Tasa, qint64(0));
        QCOMPARE(r.ValorDolar, qint64(0));
        QCOMPARE(r.RacZip, QString("Pz-7781"));
        QCOMPARE(r.RacHoras, qint64(300));
        QCOMPARE(r.CodigoVendedor, QString("mrojas"));
        // The stored login is read back through the deployment's scrambler, and the recovered text
        // is then looked for on the receipt. This ties the row and the paper to the same PIN.
        const QString login = link::deploymentScrambler(t_->deployment).apply(r.PinSecreto);
        QCOMPARE(login, QString("gx5521kt"));
        QCOMPARE(driver_.jobs.size(), 1);
        QVERIFY(driver_.printed().contains(" " + login.toLatin1() + "\n"));
        checkPrintedAndDone(piezas("gamex_driver.txt"));
    }

    // While the sale waits the five buttons are off and the window cannot be closed.
    void aPendingSaleDisablesTheButtons() {
        // The double receives the request but does not answer, which keeps the sale pending for as
        // long as the test needs.
        t_->server.setReply("vender", ScriptedReply::silent());
        wnMacrotel* w = abrir();
        QVERIFY(w);
        cuandoAparezca("PreguntaCajero", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "Si"), Qt::LeftButton);
        });
        click(w, "BTNRACSA1800");
        // The request travels through the event loop, so its arrival is awaited before the buttons
        // are inspected.
        QTRY_COMPARE(t_->recibidas("vender").size(), 1);
        QCOMPARE(t_->recibidas("vender")[0], pedidoDeMrojas("../internet/vender_rac_1800.xml"));
        for (const char* b : {"BTNRACSA1800", "BTNRACSA3550", "BTNRACSA5300", "BTNGAMEX795", "BTNGAMEX1495"})
            QVERIFY2(!control<QAbstractButton>(w, b)->isEnabled(), b);
        // The close button must have no effect while the outcome is open. Only when the hand-given
        // ticks run out, in the last step, does the window close, with the message that the result
        // is unknown.
        click(w, "CLOSE");
        QVERIFY(w->isVisible());
        checkWaitRunsOutUnanswered();
    }

    void noKeepsTheWindowOpen() {
        wnMacrotel* w = abrir();
        QVERIFY(w);
        cuandoAparezca("PreguntaCajero", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "No"), Qt::LeftButton);
        });
        click(w, "BTNRACSA3550");
        QCOMPARE(t_->textos(), QStringList{"Operacion cancelada"});
        // Gives the event loop time to deliver a request sent by mistake; without it the check for
        // no "vender" request could pass too early.
        QTest::qWait(20);
        QVERIFY(w->isVisible());
        QVERIFY(control<QAbstractButton>(w, "BTNRACSA3550")->isEnabled());
        QVERIFY(t_->recibidas("vender").isEmpty());
    }

    // "NO HAY" for the Kids membership names 7.95 and the support line; nothing recorded or printed.
    void noHayShowsTheValueAndTheSupportLine() {
        fakes::VentaInternet v = ventaGamex();
        // The reply is otherwise a complete sale, so the text in the login field alone has to turn
        // it into a refusal.
        v.racLogin = "NO HAY";
        t_->server.setReply("vender", ScriptedReply::whole(fakes::respuestaInternet(t_->server, v)));
        wnMacrotel* w = abrir();
        QVERIFY(w);
        cuandoAparezca("PreguntaCajero", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "Si"), Qt::LeftButton);
        });
        click(w, "BTNGAMEX795");
        QTRY_VERIFY(!w->isVisible());
        // The amount is that of the pressed button, and the number is the support telephone that
        // init() put into the settings.
        QCOMPARE(t_->textos(), QStringList{"No hay Pines de 7.95 disponibles\rFavor llamar al 2290-0000"});
        QCOMPARE(t_->mensajes[0].title, QString("informacion"));
        QVERIFY(filas().isEmpty());
        QVERIFY(driver_.jobs.isEmpty());
    }
};

QTEST_MAIN(TestWnMacrotel)
#include "tst_wnmacrotel.moc"
