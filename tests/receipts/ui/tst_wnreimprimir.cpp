// The reprint window offscreen, driven through its controls' object names, with the sign-in kit answering
// from a script and the recording printer driver; and end to end, a Kolbi top-up sold through the top-up
// window against the authorisation server double, then reprinted from the main window's menu and from its web log.
#include "receipts/ReceiptTestSupport.h"
#include "sales/tst_telemas_fixture.h"

#include "app/ui/MainWindow.h"
#include "sales/link/Hosts.h"
#include "platform/CashDrawer.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/EscPos.h"
#include "platform/ui/Teclado.h"
#include "receipts/reimpresion/ReimprimirVenta.h"
#include "receipts/ui/VoucherReprints.h"
#include "receipts/ui/wnReimprimirUltimoBoleto.h"
#include "sales/ui/wnTeleMas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;

namespace {
// Shared by the supervisor and both cashiers, so that a scripted sign-in needs only the login
// name.
const char* kPassword = "clave-1234";

// Searches all descendants of w for the type and object name together. On a miss it warns with the
// name and returns null; callers that use the result directly would then crash, with that warning
// as the clue.
template <class T> T* control(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

// Stands in for the voucher printing and keeps what was asked for, so a test can check the choice
// of voucher without making a PDF.
class RecordingComprobantes : public receipts::ComprobantesReimpresion {
  public:
    void imprimir(const QString& c, const receipts::VentaReimpresa& f) override {
        // Voucher name and transaction number in one string, for example "printRUWindows 700200",
        // so that one comparison covers both.
        nombres << QStringLiteral("%1 %2").arg(c).arg(f.venta.NumeroTransaccion);
    }
    QStringList nombres;
};
} // namespace

// Tests the reprint window from sign-in to paper. The users and their rights are created once in
// the process-wide LoginKit, while init gives each test a new terminal, a new sign-in script and
// empty recorders. A test stores sales, queues one sign-in for each window it will open, then
// opens the window and works its controls. The parameter decides the course: "0" proposes the sale
// stored last and waits for a click, and a number prints that sale at once and closes. Results are
// read from the recording driver, the messages, the voucher recorder or the print file.
class TestWnReimprimir : public QObject {
    Q_OBJECT

    QTemporaryDir usuarios_;
    // The kit is given this pointer too, so cleanup takes it out of the kit before deleting it.
    ScriptedLoginUi* ui_ = nullptr;
    std::unique_ptr<tt::Terminal> t_;
    RecordingPrinterDriver driver_;
    clerk::RecordingMessages mensajes_;
    // Answers no, so the top-up sale prints no receipt of its own and whatever prints later comes
    // from the reprint.
    clerk::ScriptedQuestion pregunta_{false};
    RecordingComprobantes comprobantes_;
    QStringList jps_;

    // Wires the window to the recorders of this object. The struct holds bare pointers and a
    // lambda that captures this, so it owns nothing and each window must be gone before the test
    // object is.
    EntornoReimpresion entorno() {
        EntornoReimpresion e;
        e.mensajes = &mensajes_;
        e.pregunta = &pregunta_;
        e.impresora = &driver_;
        e.comprobantes = &comprobantes_;
        // Only notes the receipt number, which is enough to prove that the lottery lookup
        // succeeded and with which text.
        e.ganchos.JPS_Voucher = [this](const QString& recibo) { jps_ << recibo; };
        return e;
    }

    // Opens and shows the window the way a clerk would. The sign-in is queued first because the
    // window's own abrir asks for it.
    std::unique_ptr<wnReimprimirUltimoBoleto> abrir(const QString& parametro, const QString& login = "cajero1") {
        ui_->signInAs(login, kPassword);
        auto w = std::make_unique<wnReimprimirUltimoBoleto>(parametro, t_->glo, t_->deployment, entorno());
        // A refused opening gives null, so callers check the pointer before they use any control.
        if (!w->abrir())
            return nullptr;
        w->show();
        return w;
    }

    // Stores one sale whose serial number is the phone, a dash and the sale's own number, as in
    // "50688887777-500". The order of calls matters, since parameter "0" proposes the last one
    // stored. A failing QVERIFY here leaves only this helper: the test is marked failed but runs
    // on.
    void guardar(qint64 numero, const QString& cia = QStringLiteral("ICETA")) {
        storage::Ventas v;
        v.NumeroTransaccion = numero;
        v.CodigoCompania = cia;
        v.ValorTarjeta = 100000;
        v.NumeroSerieTarjeta = QStringLiteral("50688887777-%1").arg(numero);
        v.CodigoVendedor = QStringLiteral("cajero1");
        storage::TypedTable<storage::Ventas> t;
        QVERIFY(t.open());
        QVERIFY(t.add(v));
    }

    // Clicks only what a clerk could click: the button must exist, be enabled and not be hidden
    // within the window. isVisibleTo asks about visibility relative to w, so it also works in
    // tests that never show the window.
    static void click(QWidget* w, const QString& name) {
        QAbstractButton* b = control<QAbstractButton>(w, name);
        QVERIFY2(b && b->isEnabled() && b->isVisibleTo(w), qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Empty when there has been no job, so a test can compare contents without checking for a job
    // first.
    QByteArray impreso() const { return driver_.lastJob() ? driver_.printed() : QByteArray(); }

  private slots:
    // Builds the user store in a fixed order: folder, security tables, first supervisor, sign-in,
    // users, rights. Adding users and saving rights need the supervisor's handle, and both answer
    // with an empty text on success, which is why they are compared with QString().
    void initTestCase() {
        // Registers the resources explicitly, which Qt needs when they are linked in from a static
        // library.
        Q_INIT_RESOURCE(vexa);
        QVERIFY(usuarios_.isValid());
        LoginKit& kit = LoginKit::process();
        // Set before the first password is hashed; low limits keep the many sign-ins of these
        // tests quick.
        kit.setHashLimits(HashLimits::minimal());
        QVERIFY(ds_SetPath(usuarios_.path(), {}, {}, SetPathFolderOnly));
        QVERIFY(ds_CreSec());
        ScriptedLoginUi setup;
        kit.setUi(&setup);
        setup.firstSupervisor("jefe", "Jefa Solis", kPassword);
        const qint64 sup = ds_LoginText("QRCliente | Main", "Main");
        QVERIFY(sup != 0);
        qint64 cajero = 0, pedro = 0;
        QCOMPARE(kit.addUser(sup, NewUser{"cajero1", "Ana Mora", 1, kPassword, kPassword}, &cajero), QString());
        QCOMPARE(kit.addUser(sup, NewUser{"pedro", "Pedro Vega", 1, kPassword, kPassword}, &pedro), QString());
        QCOMPARE(kit.saveRights(sup, "Main", {{cajero, 1 | 16}, {pedro, 1 | 16}}), QString());
        QCOMPARE(kit.saveRights(sup, "wnTeleMas", {{cajero, 1}, {pedro, 1}}), QString());
        // The two cashiers differ only here: pedro has 0 for the reprint window, and
        // refusedOpeningsPrintNothing relies on it.
        QCOMPARE(kit.saveRights(sup, "wnReimprimirUltimoBoleto", {{cajero, 1}, {pedro, 0}}), QString());
        ds_Logout(sup);
        // setup is a local, so the kit must let go of it before this method returns.
        kit.setUi(nullptr);
    }

    // Runs before each test and each data row. The recorders are members that live through the
    // whole run, so whatever is not emptied here would be counted by the next test.
    void init() {
        t_ = std::make_unique<tt::Terminal>();
        t_->glo.TextoRecargaPor = "Recarga por RED ZUN";
        t_->glo.TEXTWWW = "www.vexa.example";
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);
        driver_ = RecordingPrinterDriver();
        mensajes_.shown.clear();
        // A new question also starts with an empty asked list, which the top-up test counts.
        pregunta_ = clerk::ScriptedQuestion(false);
        comprobantes_.nombres.clear();
        jps_.clear();
    }

    // Qt calls this after a failed test as well, so the kit never keeps a pointer to a deleted
    // script.
    void cleanup() {
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        t_.reset();
    }

    // The tables lie in the temporary folder, which is removed when the test object is destroyed,
    // so they are closed first.
    void cleanupTestCase() { ds_CloseTables(); }

    // Covers the waiting mode from start to end: what is proposed, what the controls are called,
    // that nothing prints unasked, and that one click prints and closes.
    void zeroProposesTheSaleStoredLastAndWaits() {
        guardar(500);
        guardar(300); // stored last, though not the highest number
        auto w = abrir("0");
        QVERIFY(w);
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnReimprimirUltimoBoleto"));
        QCOMPARE(w->windowTitle(), QString("Re-Imprimir Usuario: Ana Mora"));
        QCOMPARE(control<QGroupBox>(w.get(), "GROUP1")->title(), QString("Reimpresiones de Boletos"));
        QCOMPARE(control<QAbstractButton>(w.get(), "BUTTON1")->text(), QString("Re-Imprimir Recibos"));
        QCOMPARE(control<QAbstractButton>(w.get(), "BUTTON2")->text(), QString("Cancelar"));
        QCOMPARE(control<QAbstractButton>(w.get(), "BUTTON3")->text(), QString("Reimpresion JPS"));
        auto* numero = control<QLineEdit>(w.get(), "LOC:JPSRECIBO");
        // 500 was stored first and 300 after it, so 300 shows that storing order decides and not
        // the larger number.
        QCOMPARE(numero->text(), QString("300"));
        QCOMPARE(numero->maxLength(), 20);
        // One entry while the window is signed in; it is gone again after closing.
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        // Gives a print that was wrongly queued at opening the time to run, so the empty list
        // below means something.
        QTest::qWait(20);
        QVERIFY(driver_.initialiseCalls.isEmpty()); // nothing prints until the clerk asks
        click(w.get(), "BUTTON1");
        QVERIFY(impreso().contains("#300\n"));
        // The window closes from the event loop some time after the click, so the check is
        // repeated until it holds.
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty()); // closing ended the window's sign-in
        QVERIFY(mensajes_.shown.isEmpty());
    }

    // The number in the field at the click decides, not the sale proposed at opening.
    void aTypedNumberWins() {
        guardar(500);
        guardar(300);
        auto w = abrir("0");
        QVERIFY(w);
        auto* numero = control<QLineEdit>(w.get(), "LOC:JPSRECIBO");
        // The field already holds the proposed 300; without this the typed digits would be added
        // to it.
        numero->clear();
        QTest::keyClicks(numero, "500");
        click(w.get(), "BUTTON1");
        QCOMPARE(driver_.jobs.size(), 1);
        QVERIFY(impreso().contains("#500\n"));
        QVERIFY(!impreso().contains("#300"));
        QTRY_VERIFY(!w->isVisible());
    }

    // With the keyboard alone: the window opens on "Numero TRX:"; Tab goes through "Re-Imprimir Recibos",
    // "Reimpresion JPS" and "Cancelar" and back to the number, which it selects; the clerk types another number
    // and Enter reprints it, as "Re-Imprimir Recibos" does.
    void theKeyboardAlone() {
        ui::teclado::activar(); // the keyboard every window of the terminal has
        guardar(500);
        guardar(300);
        auto w = abrir("0");
        QVERIFY(w);
        // Keys go to the focus widget, and a window has one only while it is active.
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto foco = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
        QCOMPARE(foco(), QString("LOC:JPSRECIBO"));
        QStringList focos;
        // Four Tabs make the full round: three buttons, then the number again. Button 3 comes
        // before button 2, so the order follows the window and not the names.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focos << foco();
        }
        QCOMPARE(focos, (QStringList{"BUTTON1", "BUTTON3", "BUTTON2", "LOC:JPSRECIBO"}));
        QVERIFY(driver_.initialiseCalls.isEmpty());
        // Nothing is cleared here on purpose: the last Tab must have selected the 300, so that
        // typing replaces it. Otherwise the field would hold both numbers.
        QTest::keyClicks(QApplication::focusWidget(), "500");
        QCOMPARE(control<QLineEdit>(w.get(), "LOC:JPSRECIBO")->text(), QString("500"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(driver_.jobs.size(), 1);
        QVERIFY(impreso().contains("#500\n"));
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(mensajes_.shown.isEmpty());
    }

    // The number given is 500 although 300 was stored last, so the printed job proves that the
    // parameter was used and not the proposal.
    void aNumberFromTheCallerPrintsAndClosesWithoutAClick() {
        guardar(500);
        guardar(300);
        ui_->signInAs("cajero1", kPassword);
        // fabrica returns a function, called here at once with no parent and the number. With no
        // parent to delete it, the window frees itself through WA_DeleteOnClose, and the QPointer
        // turning null is the sign that it has closed.
        QPointer<QWidget> w = wnReimprimirUltimoBoleto::fabrica(t_->glo, t_->deployment, entorno())(nullptr, "500");
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QTRY_VERIFY(!w);
        QCOMPARE(driver_.jobs.size(), 1);
        QVERIFY(impreso().contains("#500\n"));
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    // With an empty table there is nothing to propose, so the message has two blanks where the
    // number would stand. Letters are accepted by the field and fail only when the sale is looked
    // up.
    void entriesThatMatchNothing_data() {
        QTest::addColumn<bool>("vacia");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("empty table") << true << QString() << QString("Número de Transacción:  no se encuentra en archivo local de ventas.");
        QTest::newRow("letters") << false << QString("abc")
                                 << QString("Número de Transacción: abc no se encuentra en archivo local de ventas.");
    }

    // Both rows end the same way: one message, no print and a closed window.
    void entriesThatMatchNothing() {
        QFETCH(bool, vacia);
        QFETCH(QString, tecleado);
        QFETCH(QString, aviso);
        if (!vacia)
            guardar(500);
        auto w = abrir("0");
        QVERIFY(w);
        auto* numero = control<QLineEdit>(w.get(), "LOC:JPSRECIBO");
        QCOMPARE(numero->text(), vacia ? QString() : QString("500"));
        if (!vacia) {
            numero->clear();
            QTest::keyClicks(numero, tecleado);
        }
        click(w.get(), "BUTTON1");
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(mensajes_.shown[0].text, aviso);
        QCOMPARE(mensajes_.shown[0].title, QString("Aviso"));
        QVERIFY(driver_.initialiseCalls.isEmpty());
        QTRY_VERIFY(!w->isVisible()); // the window closes after every reprint
    }

    // Two refusals: a cancelled sign-in, and a user without the right. The sale exists and its
    // number is passed, so an opening that went through would print at once.
    void refusedOpeningsPrintNothing() {
        guardar(500);
        ui_->cancelSignIn();
        wnReimprimirUltimoBoleto cancelado("500", t_->glo, t_->deployment, entorno());
        QVERIFY(!cancelado.abrir());
        ui_->signInAs("pedro", kPassword);
        wnReimprimirUltimoBoleto sinDerecho("500", t_->glo, t_->deployment, entorno());
        QVERIFY(!sinDerecho.abrir());
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        // Time for a queued print to run before its absence is checked.
        QTest::qWait(20);
        QVERIFY(driver_.initialiseCalls.isEmpty());
        // pedro did sign in before the right was refused, so the empty queue shows that his
        // sign-in was ended again.
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    // The sign-in is accepted but the configuration is gone, so abrir must give one error, return
    // false and end the sign-in it had begun.
    void missingConfigurationCloses() {
        guardar(500);
        t_->sinConfiguracion();
        ui_->signInAs("cajero1", kPassword);
        wnReimprimirUltimoBoleto w("500", t_->glo, t_->deployment, entorno());
        QVERIFY(!w.abrir());
        QCOMPARE(mensajes_.shown.size(), 1);
        QCOMPARE(mensajes_.shown[0].text, QString("Error con archivo de configuracion!"));
        QCOMPARE(mensajes_.shown[0].title, QString("Error"));
        QTest::qWait(20);
        QVERIFY(driver_.initialiseCalls.isEmpty());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    // The lottery button, unlike the reprint button, leaves the window open after a hit and after
    // a miss, so the clerk can try again; only Cancelar closes it here.
    void lotteryReceiptKeepsTheWindowOpen() {
        storage::TypedTable<storage::JpsVentas> jps;
        QVERIFY(jps.open());
        storage::JpsVentas linea;
        linea.NUMERORECIBO = 77;
        linea.NUMLINEA = 1;
        linea.LINEA = QStringLiteral("PREMIO");
        QVERIFY(jps.add(linea));
        auto w = abrir("0");
        QVERIFY(w);
        auto* numero = control<QLineEdit>(w.get(), "LOC:JPSRECIBO");
        // No sale was stored, so the field starts empty and needs no clearing. Receipt 78 does not
        // exist, since only 77 was added.
        QTest::keyClicks(numero, "78");
        click(w.get(), "BUTTON3");
        QCOMPARE(mensajes_.texts(), QStringList{"Numero de recibo JPS no existe"});
        QCOMPARE(mensajes_.shown[0].title, QString());
        QCOMPARE(mensajes_.shown[0].icon, clerk::Icon::None);
        QVERIFY(jps_.isEmpty());
        numero->clear();
        QTest::keyClicks(numero, "77");
        click(w.get(), "BUTTON3");
        // The hook receives the number as typed text, and only for the receipt that was found.
        QCOMPARE(jps_, QStringList{"77"});
        QTest::qWait(20);
        QVERIFY(w->isVisible());
        click(w.get(), "BUTTON2");
        // Checked without waiting, as Cancelar hides the window during the click itself.
        QVERIFY(!w->isVisible());
        QVERIFY(driver_.initialiseCalls.isEmpty());
    }

    // Receipt 77 is stored so that the lookup succeeds and the missing hook is the only reason
    // left for the message.
    void lotteryVoucherNotYetAvailable() {
        storage::TypedTable<storage::JpsVentas> jps;
        QVERIFY(jps.open());
        storage::JpsVentas linea;
        linea.NUMERORECIBO = 77;
        QVERIFY(jps.add(linea));
        ui_->signInAs("cajero1", kPassword);
        EntornoReimpresion e = entorno();
        e.ganchos.JPS_Voucher = nullptr;
        wnReimprimirUltimoBoleto w("0", t_->glo, t_->deployment, e);
        QVERIFY(w.abrir());
        QTest::keyClicks(control<QLineEdit>(&w, "LOC:JPSRECIBO"), "77");
        click(&w, "BUTTON3");
        QCOMPARE(mensajes_.texts(), QStringList{"Impresion de comprobantes no disponible en esta version."});
    }

    // A Kolbi top-up sold through the top-up window (no receipt then), reprinted to the print file from the
    // main window's "Reimprimir de boletos"; then on a voucher printer the top-up voucher prints to PDF.
    void kolbiTopUpReprintedFromTheMainWindow() {
        storage::Configuracion c = fakes::configRecord1OrEmpty();
        c.RS232 = 1;
        QVERIFY(fakes::replaceConfig(c));
        t_->glo.IMPRIMIRARCHIVO = 1;
        // The relative name ends up in the terminal's folder, where the checks below look for
        // recibo.prn.
        t_->glo.NOMBREARCIVO = QStringLiteral(".\\recibo.prn");
        // The server double answers the top-up with this reply. The clerk types 88887777, and the
        // reply carries the phone with 506 in front.
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));

        EntornoVentanaTeleMas venta;
        venta.mostrar = [this](const link::LinkMessage& m) { mensajes_.show(m.text, m.title, m.icon); };
        venta.pregunta = &pregunta_; // no receipt at the sale
        venta.impresora = &driver_;
        venta.confirmar = [](QWidget*, const telemas::Confirmacion&) { return true; };
        venta.intervaloTickMs = 0;
        venta.hoy = tt::hoy;
        venta.openTimeoutMs = 2000;
        ui_->signInAs("cajero1", kPassword);
        {
            // The block destroys the top-up window, and with it its sign-in, before the main
            // window opens.
            wnTeleMas w("1", t_->glo, t_->deployment, venta);
            QVERIFY(w.abrir());
            w.show();
            QTest::keyClicks(control<QLineEdit>(&w, "LOC:NUMERO"), "88887777");
            QTest::keyClicks(control<QLineEdit>(&w, "LOC:MONTOTA"), "1000");
            click(&w, "BUTTON5");
            QTRY_VERIFY(!w.isVisible());
        }
        // The clerk was asked once and said no, so the driver is still unused and the file read
        // later can only come from the reprint.
        QCOMPARE(pregunta_.asked.size(), 1);
        QVERIFY(driver_.initialiseCalls.isEmpty());

        // Opens a main window, reprints through its menu, and runs check once the reprint window
        // has closed but before the main window ends.
        auto reimprimir = [this](const std::function<void()>& check) {
            // Sign-ins are queued, one for each window in the order they open.
            ui_->signInAs("cajero1", kPassword); // the main window
            ui_->signInAs("cajero1", kPassword); // the reprint window
            // The main window's own requests go to loopback only.
            for (const char* host : {"ServidorPredeterminado", "ServidorSistema", "ServidorWeb"})
                t_->deployment.setValue(QString::fromLatin1(host), QStringLiteral("127.0.0.1"));
            t_->deployment.setValue(QStringLiteral("PuertoReplyIP"), QString::number(t_->pines));
            ui::EntornoPrincipal e;
            e.mostrar = [this](const link::LinkMessage& m) { mensajes_.show(m.text, m.title, m.icon); };
            e.alTerminar = [] {};
            e.quorest = t_->dir.filePath("quorest.ini");
            e.solicitudes.openTimeoutMs = 500;
            e.bandeja = false;
            link::CargarServidores(t_->glo, t_->deployment); // the hosts and pools, as the start-up loads them
            ui::MainWindow main(t_->glo, t_->deployment, e);
            // Replaces the menu's action, so that the reprint window opened by the main window
            // uses the recorders of this test.
            main.setAction("wnReimprimirUltimoBoleto",
                           wnReimprimirUltimoBoleto::fabrica(t_->glo, t_->deployment, entorno()));
            QVERIFY(main.abrir());
            bool clicked = false;
            // Queued before trigger, because the window is modal and the click has to come from a
            // running event loop. It waits until that window is the active modal one.
            QTimer::singleShot(0, [&] {
                QTRY_VERIFY(QApplication::activeModalWidget() &&
                            QApplication::activeModalWidget()->objectName() == "wnReimprimirUltimoBoleto");
                QWidget* r = QApplication::activeModalWidget();
                QCOMPARE(control<QLineEdit>(r, "LOC:JPSRECIBO")->text(), QString("700123"));
                // A failed check inside the lambda leaves only the lambda, so this flag tells the
                // outer code that the click was reached.
                clicked = true;
                click(r, "BUTTON1");
            });
            QVERIFY(main.trigger("SUPERVISORREIMPRIMIRULTIMOBOLETO"));
            QTRY_COMPARE(main.ventanasModales(), 0); // the main window has taken it up again
            QVERIFY(clicked);
            check();
            main.terminar();
        };

        reimprimir([this] {
            QFile f(t_->dir.filePath("recibo.prn"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QString why;
            QVERIFY2(receipts::testing::sameText(
                         f.readAll(), receipts::testing::goldenSerial("reimpresion/kolbi_e2e_serial.txt"), &why),
                     qPrintable(why));
        });

        // The same sale from the main window's web log: the row's "Re-Imprimir" (BUTTON42) opens the reprint
        // window with the row's transaction number, modal; it prints that sale at once and closes.
        QVERIFY(QFile::remove(t_->dir.filePath("recibo.prn")));
        // The web double's log holds one row. Its number, 700123, is that of the stored sale, but
        // its serial number is another one; the same expected file therefore shows that the
        // receipt is printed from the local sale.
        t_->web.route("/detallemd.php",
                      fakes::HttpResponse::ok("<?xml version=\"1.0\"?>\r\n<respuesta>\r\n<linea><fecha>05/03/2024 "
                                              "10:00:00</fecha><pinvouchernumber>700123</pinvouchernumber><typepin>"
                                              "ICETA</typepin><serialnumber>88887777-1</serialnumber><salesperson>"
                                              "cajero1</salesperson><facevalue>1000</facevalue><reversed>0</reversed>"
                                              "</linea>\r\n</respuesta>\r\n"));
        {
            ui_->signInAs("cajero1", kPassword); // the main window
            ui_->signInAs("cajero1", kPassword); // the reprint window
            for (const char* host : {"ServidorPredeterminado", "ServidorSistema", "ServidorWeb"})
                t_->deployment.setValue(QString::fromLatin1(host), QStringLiteral("127.0.0.1"));
            t_->deployment.setValue(QStringLiteral("PuertoReplyIP"), QString::number(t_->pines));
            // Sends the log request to the web double's port; it must be set before the main
            // window is built.
            t_->deployment.setValue(QStringLiteral("PuertoDetalle"), QString::number(t_->web.port()));
            ui::EntornoPrincipal e;
            e.mostrar = [this](const link::LinkMessage& m) { mensajes_.show(m.text, m.title, m.icon); };
            e.alTerminar = [] {};
            e.quorest = t_->dir.filePath("quorest.ini");
            e.solicitudes.openTimeoutMs = 500;
            e.bandeja = false;
            link::CargarServidores(t_->glo, t_->deployment); // the hosts and pools, as the start-up loads them
            ui::MainWindow main(t_->glo, t_->deployment, e);
            main.setAction("wnReimprimirUltimoBoleto",
                           wnReimprimirUltimoBoleto::fabrica(t_->glo, t_->deployment, entorno()));
            QVERIFY(main.abrir());
            auto* lista = main.findChild<QTableWidget*>(QStringLiteral("LIST2"));
            auto* reimprimir42 = main.findChild<QPushButton*>(QStringLiteral("BUTTON42"));
            QVERIFY(lista && reimprimir42);
            main.findChild<QPushButton*>(QStringLiteral("BUTTON29"))->click();
            // The log arrives through the event loop, so the row has to be waited for before it
            // can be selected.
            QTRY_COMPARE(lista->rowCount(), 1);
            lista->setCurrentCell(0, 0);
            QVERIFY(reimprimir42->isEnabled());
            // No click inside the reprint window is needed: it gets the row's number as its
            // parameter and so prints and closes by itself.
            reimprimir42->click();
            QTRY_COMPARE(main.ventanasModales(), 0); // the reprint window has closed
            QFile f(t_->dir.filePath("recibo.prn"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QString why;
            QVERIFY2(receipts::testing::sameText(
                         f.readAll(), receipts::testing::goldenSerial("reimpresion/kolbi_e2e_serial.txt"), &why),
                     qPrintable(why));
            main.terminar();
        }
    }

    // The dispatch table names vouchers as plain text, so a misspelt one would compile and fail
    // only at a reprint. The three actions of each row are checked, and those that do not lead to
    // a voucher are skipped.
    void everyVoucherOfTheDispatchTableIsAMember() {
        for (const receipts::FilaDespacho& f : receipts::tablaDespacho())
            for (const receipts::AccionReimpresion& a : {f.tipo0, f.tipo1, f.otros})
                if (a.destino == receipts::Destino::Comprobante)
                    QVERIFY2(receipts::voucherMemberNamed(QString::fromLatin1(a.nombre)), a.nombre);
    }

    // A Registro Unico payment on a voucher printer goes to its voucher, printRUWindows, with its stored rows.
    void registroUnicoOnAVoucherPrinterPrintsItsVoucher() {
        storage::Configuracion c = fakes::configRecord1OrEmpty();
        c.TipoImpresora = 2;
        QVERIFY(fakes::replaceConfig(c));
        guardar(700200, QStringLiteral("RU"));
        storage::RUVentas ru; // the payment's own row, beside its sale
        // The same serial number that guardar builds for sale 700200; it is what ties this row to
        // its sale.
        ru.NUMEROSERIETARJETA = QStringLiteral("50688887777-700200");
        ru.EVENTO = QStringLiteral("Matricula");
        QVERIFY(storage::TypedTable<storage::RUVentas>().add(ru));
        ui_->signInAs("cajero1", kPassword);
        QPointer<QWidget> w =
            wnReimprimirUltimoBoleto::fabrica(t_->glo, t_->deployment, entorno())(nullptr, "700200");
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QTRY_VERIFY(!w);
        // One entry with name and number shows the right voucher, for the right sale, asked for
        // once.
        QCOMPARE(comprobantes_.nombres, QStringList{"printRUWindows 700200"});
        // Rules out only this one message; others may be shown without failing the test.
        QVERIFY2(!mensajes_.texts().contains("Impresion de comprobantes no disponible en esta version."),
                 qPrintable(mensajes_.texts().join(" / ")));
    }

    // Uses the real voucher printing in place of the recorder, from the click to the words in the
    // PDF.
    void kolbiOnAVoucherPrinterPrintsItsVoucher() {
        storage::Configuracion c = fakes::configRecord1OrEmpty();
        c.TipoImpresora = 2;
        // The same name is given to the output below as its only printer, so the lookup succeeds.
        c.NOMBREIMPRESORA = "Epson LX";
        QVERIFY(fakes::replaceConfig(c));
        // Not made with guardar, which would put the sale's own number after the dash; here the
        // transaction 12345678 must differ from 700123 to be recognised in the text.
        storage::Ventas v;
        v.NumeroTransaccion = 700123;
        v.CodigoCompania = "ICETA";
        v.ValorTarjeta = 100000;
        v.NumeroSerieTarjeta = "50688887777-12345678";
        v.CodigoVendedor = "cajero1";
        storage::TypedTable<storage::Ventas> ventas;
        QVERIFY(ventas.open() && ventas.add(v));
        t_->glo.VistaPreliminarPin = 1;
        const QString pdf = t_->dir.filePath("comprobante.pdf");
        // The output, launcher, printer and vouchers are declared before the window, so they
        // outlive it.
        receipts::PdfVoucherOutput output(pdf, {"Epson LX"});
        RecordingLauncher launcher;
        receipts::VoucherPrinter printer(t_->glo, Scrambler(fakes::TestScrambleKey), receipts::VoucherWebAddresses{},
                                         output, CashDrawer("/opt/vexa/bin/abrir-gaveta", launcher));
        receipts::VoucherReprints vouchers(printer, c, "Ana Mora", mensajes_);
        EntornoReimpresion e = entorno();
        e.comprobantes = &vouchers;
        ui_->signInAs("cajero1", kPassword);
        // With "0" the window proposes 700123 and waits, which is why a click follows although the
        // window is never shown.
        wnReimprimirUltimoBoleto w("0", t_->glo, t_->deployment, e);
        QVERIFY(w.abrir());
        click(&w, "BUTTON1");
        // Checked first, so that a failed print is reported with its own message and not as a
        // missing call.
        QVERIFY2(mensajes_.shown.isEmpty(), qPrintable(mensajes_.texts().join(" / ")));
        QCOMPARE(output.calls.size(), 1);
        QCOMPARE(output.calls[0].member, QString("printRecaICEMovilWindows"));
        QVERIFY(driver_.initialiseCalls.isEmpty());
        QProcess text;
        // Needs the pdftotext program on the path; "-" makes it write to standard output. If it
        // cannot start, waitForFinished gives false and the test stops there.
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(20000));
        // simplified turns line breaks and runs of blanks into single blanks, so the page layout
        // cannot split the phone number searched for.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        // The stored 50688887777 is printed as (506) 8888-7777, and the part after the dash as the
        // transaction number.
        QVERIFY2(words.contains("(506) 8888-7777"), qPrintable(words));
        QVERIFY2(words.contains("12345678"), qPrintable(words));
    }
};

QTEST_MAIN(TestWnReimprimir)
#include "tst_wnreimprimir.moc"
