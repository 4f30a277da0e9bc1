// The TelePlus windows offscreen, driven through their controls' object names against the authorisation
// server double, with the sign-in kit answering from a script, the real confirmation windows, the recording
// printer driver, a scripted print question and vouchers drawn to a PDF. Ticks are given by hand.
#include "sales/tst_telemas_fixture.h"
#include "services/RespuestasTelePlus.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"

#include "platform/CashDrawer.h"
#include "platform/Clerk.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "services/ui/wnRecargaTelePlus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using fakes::AuthServerDouble;
using fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;
using fakes::click;
using fakes::control;
using fakes::cuandoAparezca;
using fakes::diferencia;

namespace {

// Both the clerks created in initTestCase and the sign-in scripted in abrir() use this one
// constant, so they cannot drift apart.
const char* kPassword = "clave-1234";

// A file that cannot be opened ends the whole run through qFatal. Returning empty bytes instead
// would surface later as a confusing mismatch in some comparison.
QByteArray golden(const QString& dir, const QString& name) {
    QFile f(QStringLiteral(VEXA_TEST_DATA "/") + dir + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing golden %s", qPrintable(name));
    return f.readAll();
}

QVector<RecordingPrinterDriver::Piece> piezas(const QString& name) {
    return fakes::piezasDe(golden("receipts", name));
}

// Elements of a reply, in order.
using Campos = QList<QPair<QString, QString>>;

// The time passed is always 14:05, so a reply does not depend on the clock and what is printed
// from it can be compared with a stored file. Any errorcode other than the default "00" makes a
// refusal.
QByteArray respuesta(const QString& operacion, const QString& errorcode = "00") {
    return respuestaTelePlus(operacion, errorcode, QTime(14, 5));
}

} // namespace

// Each test prepares the state it needs, queues the server's replies, opens a window with abrir()
// and drives it by object name. Replies and dialog handlers are set up before the click that uses
// them. The clerks are created once for the class, while init() and cleanup() rebuild the
// terminal, the sign-in script and the recorders around each test.
class TestWnTelePlus : public QObject {
    Q_OBJECT

    QTemporaryDir usuarios_;
    // Owned here through a raw pointer: init() creates it, and cleanup() detaches it from the
    // LoginKit before deleting it.
    ScriptedLoginUi* ui_ = nullptr;
    std::unique_ptr<tt::Terminal> t_;
    RecordingPrinterDriver driver_;
    clerk::ScriptedQuestion pregunta_{true};
    // Not owned. It stays null unless a test points it at its own voucher reports, which must
    // happen before abrir(), because entorno() reads the pointer at that moment.
    receipts::VoucherSink* comprobantes_ = nullptr;
    std::unique_ptr<wnTeleplus> menu_;

    // Builds the window's surroundings from the fixture's recorders, so messages, questions and
    // printouts can be inspected afterwards. The message callback uses t_ each time it runs, so t_
    // has to outlive the windows.
    EntornoVentanaTelePlus entorno() {
        EntornoVentanaTelePlus e;
        e.mostrar = [this](const link::LinkMessage& m) { t_->mensajes << m; };
        e.pregunta = &pregunta_;
        e.impresora = &driver_;
        e.comprobantes = comprobantes_;
        // Together with the explicit tick() calls in the silence test, zero leaves the waiting
        // time under the test's control.
        e.intervaloTickMs = 0;
        // A fixed day keeps any date taken from it the same in each run, as the comparisons with
        // stored files need.
        e.hoy = [] { return QDate(2024, 3, 15); };
        e.openTimeoutMs = 2000;
        return e;
    }

    // Opens "Teleplus", then presses its button; the TelePlus window that opened, or nullptr.
    wnRecargaTelePlus* abrir(const char* boton) {
        // The sign-in is scripted first because pressing the menu button is what asks for it. The
        // window found afterwards is a child of menu_, so destroying the menu destroys it too.
        ui_->signInAs("maria", kPassword);
        menu_ = std::make_unique<wnTeleplus>(t_->glo, t_->deployment, entorno());
        menu_->show();
        click(menu_.get(), boton);
        return menu_->findChild<wnRecargaTelePlus*>();
    }

    // Rewrites configuration row 1 with the switches on, and sets the matching terminal values.
    // The printer type decides where the printout goes: with 0 the collection test finds it in
    // driver_, with 2 the activation test finds it in comprobantes_. It returns void because
    // QVERIFY leaves a function with a plain return.
    void conInterruptores(qint64 tipoImpresora = 0) {
        storage::TypedTable<storage::Configuracion> t;
        QVERIFY(t.open());
        storage::Configuracion c = *t.get("CON:XCONCODIGO", {1});
        c.GATEWAYSWITCH = 1;
        c.USEFTP = 1;
        c.TipoImpresora = tipoImpresora;
        QVERIFY(t.put(c));
        t_->glo.LFTM = 3;
        t_->glo.CORTEPAPELTM = 1;
        t_->glo.MSG1 = "Gracias por su compra";
        t_->glo.MSG2.clear();
    }

    // Fills the form with key presses, so each field's own input rules apply, then accepts the
    // confirmation window and checks its title. An empty text types nothing, which leaves that
    // field blank. The caller must have prepared the server's reply already, since accepting sends
    // the request.
    void cobrar(wnRecargaTelePlus* w, const QString& contrato, const QString& nombre, const QString& valor) {
        QTest::keyClicks(control<QLineEdit>(w, "LOC:CONTRATO"), contrato);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NOMBRE"), nombre);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:VALOR"), valor);
        QString titulo;
        // The handler is registered before the click because the confirmation opens and is
        // answered while click() is still running. If it never appeared, titulo would stay empty
        // and the comparison below would fail.
        cuandoAparezca("ConfirmarRecaudacionTelePlus", [&titulo](QWidget* d) {
            titulo = d->windowTitle();
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, "BUTTON1");
        QCOMPARE(titulo, QString("Confimacion de recaudacion Teleplus Digital"));
    }

    // Opens the sales table anew on each call, so a test sees the rows as they stand at that
    // moment.
    QVector<storage::Ventas> filas() { return storage::TypedTable<storage::Ventas>().all(); }

  private slots:
    void initTestCase() {
        // Qt needs this explicit call when a resource is linked in from a static library; without
        // it the resource would not be registered.
        Q_INIT_RESOURCE(vexa);
        QVERIFY(usuarios_.isValid());
        QString why;
        // abrir() signs in as maria, and later checks expect that name as the seller in the sales
        // row and as "Por: maria" on the voucher.
        QVERIFY2(fakes::setUpClerks(usuarios_.path(), kPassword,
                                    {{"maria", "Maria Rojas", {{"wnRecargaTelePlus", 1}}},
                                     {"pedro", "Pedro Vega", {{"wnRecargaTelePlus", 0}}}},
                                    nullptr, &why),
                 qPrintable(why));
    }

    // The recorders are plain members that live as long as the class, so they are replaced here.
    // Otherwise a check such as "exactly one print job" would also count the jobs of earlier
    // tests.
    void init() {
        t_ = std::make_unique<tt::Terminal>();
        t_->glo.TEXTWWW = "www.vexa.example";
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);
        driver_ = RecordingPrinterDriver();
        pregunta_ = clerk::ScriptedQuestion(true);
        comprobantes_ = nullptr;
    }

    // Runs after a failed test too, so it cannot assume that the windows were closed. The order
    // matters: a modal window first, then the menu with its child windows, then the sign-in
    // script, and last the terminal that the windows' message callback uses.
    void cleanup() {
        if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
        menu_.reset();
        // The kit must let go of the script before it is deleted, or it would be left holding a
        // dangling pointer.
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        t_.reset();
    }

    void cleanupTestCase() { ds_CloseTables(); }

    void controlsOfBothWindows() {
        wnRecargaTelePlus* w = abrir("BUTTON1");
        QVERIFY(w);
        QCOMPARE(menu_->windowTitle(), QString("Teleplus"));
        QCOMPARE(control<QAbstractButton>(menu_.get(), "BUTTON1")->text(), QString("Pagos"));
        QCOMPARE(control<QAbstractButton>(menu_.get(), "BUTTON2")->text(), QString("Activacion"));
        QVERIFY(w->isVisible() && w->isModal());
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnRecargaTelePlus"));
        QCOMPARE(w->windowTitle(), QString("Recaudacion Tele=Plus"));
        const QList<QPair<QString, QString>> captions = {{"BUTTON1", "Cobrar"},
                                                         {"BUTTON3", "Activar"},
                                                         {"BUTTON4", "SIGUIENTE "},
                                                         {"CLOSE", "Cerrar"},
                                                         {"LOC:ACTVERIFICACION",
                                                          QString::fromUtf8("Cliente verifica disponibilidad de señal y "
                                                                            "cliente esta en el GAM y Guapiles centro")}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(control<QAbstractButton>(w, name)->text(), caption);
        auto* sheet = control<QTabWidget>(w, "SHEET1");
        QCOMPARE(sheet->tabText(0), QString("Recaudacion "));
        QCOMPARE(sheet->tabText(1), QString("Activacion"));
        QCOMPARE(sheet->tabText(2), QString("Cobertura"));
        QVERIFY(sheet->isTabVisible(0) && !sheet->isTabVisible(1) && !sheet->isTabVisible(2));
        QCOMPARE(control<QLineEdit>(w, "LOC:NOMBRE")->toolTip(), QString("Nombre de cliente"));
        QCOMPARE(control<QLabel>(w, "STRING4")->text(), QString("Tele-plus solo  tiene cobertura en el"));
        // LOC:VALOR takes digits only.
        auto* valor = control<QLineEdit>(w, "LOC:VALOR");
        // Traced key by key, "5a0-0.0" keeps 5, 0, 0 and 0 and drops the letter, the dash and the
        // point, which gives "5000". The point is not a decimal separator here.
        QTest::keyClicks(valor, "5a0-0.0");
        QCOMPARE(valor->text(), QString("5000"));
        QVERIFY(w->close());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty()); // its own sign-in ended
    }

    // Follows one approved payment through its whole path: the request bytes, the question, the
    // terminal's message, the sales row and the printed pieces.
    void collectionEndToEnd() {
        conInterruptores();
        wnRecargaTelePlus* w = abrir("BUTTON1");
        QVERIFY(w);
        // A QPointer becomes null when its object is deleted, so it can tell that the window has
        // closed and gone. After that, w must not be used.
        QPointer<wnRecargaTelePlus> vivo(w);
        t_->server.queueReply("teleplus", ScriptedReply::whole(respuesta("teleplus")));
        cobrar(w, "C-7781", "Luis Mora", "5000");
        QTRY_VERIFY(!vivo);
        // Comparing the full list checks two things at once: the exact bytes sent, and that the
        // request went out only once.
        QCOMPARE(t_->recibidas("teleplus"), QList<QByteArray>{golden("teleplus", "teleplus_816_contrato.xml")});
        QCOMPARE(t_->mensajes.value(0).title, QString()); // the request box
        QCOMPARE(pregunta_.asked.size(), 1);
        QCOMPARE(pregunta_.asked[0].title, QString("Recaudacion de Teleplus"));
        QCOMPARE(pregunta_.asked[0].text, QString("00 - Transaccion aprobada TransID = 4711|Pago exitosamente el "
                                                  "monto de: 5000 Colones|Desea Imprimir un comprobante?"));
        QVERIFY(t_->glo.MENSAJESERVIDOR.startsWith("Tiempo Aire ABC Monto: 5000 Expira: 30 dias\r\n"));
        const QVector<storage::Ventas> rows = filas();
        QCOMPARE(rows.size(), 1);
        // The row reuses fields with other names: the serial joins "ABC" and transaction 4711,
        // PinSecreto holds the customer's name and RacZip the contract.
        QCOMPARE(rows[0].NumeroSerieTarjeta, QString("ABC-4711"));
        QCOMPARE(rows[0].PinSecreto, QString("Luis Mora"));
        QCOMPARE(rows[0].RacZip, QString("C-7781"));
        QCOMPARE(rows[0].CodigoVendedor, QString("maria"));
        QCOMPARE(driver_.jobs.size(), 1);
        // diferencia() returns an empty text when the pieces match; otherwise its text becomes the
        // failure message.
        const QString why = diferencia(driver_.lastJob()->pieces, piezas("teleplus_driver.txt"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(t_->correlativo(), qint64(816));
    }

    // The question is about the printout only. By the time it is answered the payment is approved,
    // so "no" still leaves one sales row and the printer is never initialised.
    void answeringNoKeepsTheRowAndCloses() {
        pregunta_.answer = false;
        wnRecargaTelePlus* w = abrir("BUTTON1");
        QPointer<wnRecargaTelePlus> vivo(w);
        t_->server.queueReply("teleplus", ScriptedReply::whole(respuesta("teleplus")));
        cobrar(w, "", "Luis Mora", "5000");
        QTRY_VERIFY(!vivo);
        QCOMPARE(filas().size(), 1);
        QVERIFY(driver_.initialiseCalls.isEmpty());
    }

    // Only "00" is a success. A refusal leaves the window for another try; a reply without its result code
    // records nothing, says that the outcome is unknown, and leaves "Cobrar" disabled. None reads as a
    // success.
    void repliesThatAreNoSuccess_data() {
        QTest::addColumn<Campos>("resultado"); // errorcode and errordes, as sent
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("otraVez"); // "Cobrar" enabled again
        const QString sinCodigo =
            "La respuesta del servidor no trae el codigo de resultado, asi que no se registro "
            "nada.|No se sabe si la operacion se hizo: revise la bitacora de ventas o consulte "
            "al CALL CENTER antes de repetirla.";
        QTest::newRow("refused 05") << Campos{{"errorcode", "05"}, {"errordes", "Contrato no existe"}}
                                    << "05 - Contrato no existe" << true;
        QTest::newRow("no errorcode") << Campos{{"errordes", "Pago aplicado"}} << sinCodigo << false;
        QTest::newRow("blank errorcode")
            << Campos{{"errorcode", "  "}, {"errordes", "Pago aplicado"}} << sinCodigo << false;
        // "001" begins with "00", so this row would catch a comparison that looked only at the
        // first two characters. The code is shown as received, followed by its description.
        QTest::newRow("code 001") << Campos{{"errorcode", "001"}, {"errordes", "Pago aplicado"}}
                                  << "001 - Pago aplicado" << true;
    }
    void repliesThatAreNoSuccess() {
        QFETCH(Campos, resultado);
        QFETCH(QString, mensaje);
        QFETCH(bool, otraVez);
        // All rows share a complete set of transaction fields, so the result fields appended below
        // are the only difference. A plausible amount and transaction number must not be enough to
        // record a sale.
        Campos campos = {{"operacion", "teleplus"}, {"correlativo", "123456"}, {"dias_exp", "30"},
                         {"idtrans", "4711"},       {"identity", "ABC"},       {"valor", "5000.00"}};
        campos += resultado;
        wnRecargaTelePlus* w = abrir("BUTTON1");
        t_->server.queueReply("teleplus", ScriptedReply::whole(AuthServerDouble::replyXml(campos)));
        cobrar(w, "", "Luis Mora", "5000");
        QTRY_COMPARE(t_->mensajes.size(), 2); // the request box and the reply's
        QCOMPARE(t_->textos().last(), mensaje);
        QVERIFY(filas().isEmpty());
        QVERIFY(pregunta_.asked.isEmpty());
        QCOMPARE(control<QAbstractButton>(w, "BUTTON1")->isEnabled(), otraVez);
        // Lets the event loop run a little longer, so that a close scheduled by the reply would
        // have happened before the window is checked.
        QTest::qWait(20);
        QVERIFY(w->isVisible());
        QVERIFY(w->close());
    }

    void silenceRefusesTheCloseUntilTheTimeOut() {
        // Set as the default rather than queued, so whatever request arrives gets no answer.
        t_->server.setDefaultReply(ScriptedReply::silent());
        wnRecargaTelePlus* w = abrir("BUTTON1");
        QPointer<wnRecargaTelePlus> vivo(w);
        cobrar(w, "", "Luis Mora", "5000");
        // The ticks must not start until the request has reached the server; otherwise the test
        // would not be timing out a request already sent.
        QTRY_COMPARE(t_->server.requests().size(), 1);
        QVERIFY(!control<QAbstractButton>(w, "BUTTON1")->isEnabled());
        // While the answer is pending, close() returns false and the window stays, so the clerk
        // cannot walk away from an operation whose outcome is open.
        QVERIFY(!w->close());
        // Uses up the whole waiting period at once, without real time passing. The message then
        // says that the result is unknown, and closing is allowed again.
        for (int i = 0; i < teleplus::TicksEspera; ++i)
            w->controller().tick();
        QCOMPARE(t_->textos().last(), QString(link::MensajeResultadoDesconocido));
        QVERIFY(w->close());
        QTRY_VERIFY(!vivo);
    }

    // Covers activation from the amount query to the voucher, read back from a real PDF. The
    // printing objects are locals of the test, and their pointer is set before abrir() copies it.
    void activationOnAVoucherPrinter() {
        conInterruptores(2);
        const QString pdf = usuarios_.filePath("activacion.pdf");
        QFile::remove(pdf);
        receipts::PdfVoucherOutput output(pdf, {"TM220"});
        RecordingLauncher launcher;
        receipts::VoucherPrinter printer(t_->glo, Scrambler(fakes::TestScrambleKey), {}, output,
                                         CashDrawer("/opt/vexa/bin/abrir-gaveta", launcher));
        t_->glo.VistaPreliminarPin = 1;
        storage::Configuracion config = *storage::TypedTable<storage::Configuracion>().get("CON:XCONCODIGO", {1});
        clerk::RecordingMessages avisos;
        receipts::VoucherReports reports(printer, config, "Maria Rojas", avisos);
        comprobantes_ = &reports;

        // Two replies are queued, one for each operation. The amount is requested as the window
        // opens, and "Activar" stays disabled until that reply arrives; the activation itself is
        // sent only after the confirmation.
        t_->server.queueReply("tvp_activacion_monto",
                              ScriptedReply::whole(AuthServerDouble::replyXml(
                                  {{"operacion", "tvp_activacion_monto"}, {"valor", "15000.00"}, {"errorcode", "00"}})));
        t_->server.queueReply("tvp_activacion", ScriptedReply::whole(respuesta("tvp_activacion")));
        wnRecargaTelePlus* w = abrir("BUTTON2");
        QVERIFY(w);
        QPointer<wnRecargaTelePlus> vivo(w);
        QCOMPARE(w->windowTitle(), QString("Activacion Tele-Plus"));
        auto* sheet = control<QTabWidget>(w, "SHEET1");
        QVERIFY(!sheet->isTabVisible(0) && !sheet->isTabVisible(1) && sheet->isTabVisible(2));
        QVERIFY(!control<QAbstractButton>(w, "BUTTON3")->isEnabled());
        QTRY_VERIFY(control<QAbstractButton>(w, "BUTTON3")->isEnabled());
        // The window starts on the coverage tab alone, and this button reveals the activation tab,
        // where the remaining fields are.
        click(w, "BUTTON4");
        QVERIFY(sheet->isTabVisible(1));
        QCOMPARE(sheet->currentWidget()->objectName(), QString("TAB2"));
        control<QLineEdit>(w, "LOC:ACTNOMBRE")->setText(QString::fromUtf8("José Peña & Hijos <SA>")); // typed text beyond ASCII
        QTest::keyClicks(control<QLineEdit>(w, "LOC:ACTTEL1"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:ACTTEL2"), "22223333");
        control<QCheckBox>(w, "LOC:ACTVERIFICACION")->setChecked(true);
        QStringList vistos; // what the confirmation showed
        cuandoAparezca("ConfirmarActivacionTelePlus", [&vistos](QWidget* d) {
            vistos << d->windowTitle() << control<QLabel>(d, "LOC:VALORACOBRAR")->text()
                   << control<QLabel>(d, "LOC:NOMBRE")->text() << control<QLabel>(d, "AVISO4")->text();
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, "BUTTON3");
        // The amount "15000.00" is shown as "15,000". The name typed has 22 characters and only
        // the first 20 are kept, so "José Peña & Hijos <SA>" loses its final "A>".
        QCOMPARE(vistos, (QStringList{"Confimacion de solicitud de ACTIVACION", "15,000",
                                      QString::fromUtf8("José Peña & Hijos <S"),
                                      QString::fromUtf8("SEÑAL DE TELE-PLUS EN EL SITIO DE INSTALACION.")}));
        QTRY_VERIFY(!vivo);
        QCOMPARE(t_->recibidas("tvp_activacion"), QList<QByteArray>{golden("teleplus", "tvp_activacion_816.xml")});
        QCOMPARE(pregunta_.asked.value(0).title, QString("Activacion de Teleplus"));
        QCOMPARE(output.calls.size(), 1);
        QCOMPARE(output.calls[0].member, QString("ImprimirActivacionTP"));
        // No program was launched, so the cash drawer stayed shut, and the driver used for the
        // other printer type was not touched.
        QVERIFY(launcher.starts.isEmpty());
        QVERIFY(driver_.initialiseCalls.isEmpty());
        QProcess p;
        // The program pdftotext must be installed, or the wait below fails. The "-" sends the text
        // to standard output, and simplified() then collapses line breaks and runs of spaces, so a
        // phrase split by the layout still matches.
        p.start("pdftotext", {pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        QVERIFY2(text.contains("TelePlus Activacion"), qPrintable(text));
        QVERIFY2(text.contains("Por: maria"), qPrintable(text));
        QVERIFY(text.contains("2286-3344"));
        QVERIFY(text.contains("TVP-998877"));
    }
};

// Supplies a main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestWnTelePlus)
#include "tst_wnteleplus.moc"
