// The top-up and mobile PIN window offscreen, driven through its controls' object names against the
// authorisation server double, with the sign-in kit answering from a script, the real confirmation window and
// favourites form, the recording printer driver and a scripted print question. The timer's ticks are given
// by hand.
#include "sales/tst_telemas_fixture.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"

#include "platform/Clerk.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/print/EscPos.h"
#include "platform/print/PrinterDriver.h"
#include "fakes/SerialPrinter.h"
#include "platform/print/PseudoTerminal.h"
#include "platform/CashDrawer.h"
#include "app/ui/wnConfiguracion.h"
#include "receipts/ReciboRecarga.h"
#include "receipts/ui/VoucherOutput.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/ui/FavoritosPanel.h"
#include "sales/ui/wnTeleMas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using vexa::fakes::AuthServerDouble;
using vexa::fakes::ScriptedReply;
namespace tt = vexa::telemas::testing;
using fakes::click;
using fakes::control;
using fakes::cuandoAparezca;
using fakes::diferencia;

namespace {

const char* kPassword = "clave-1234";

QVector<RecordingPrinterDriver::Piece> piezas(const QString& name) {
    return fakes::piezasDe(tt::golden(name));
}

// A PIN reply with the footer lines and days given.
QByteArray respuestaPin(const AuthServerDouble& s, const QString& pin, const QString& dias,
                        const QString& msg1, const QString& msg2) {
    return AuthServerDouble::replyXml(
        {{"operacion", "respuesta"},
         {"pin", s.scramble(pin)},
         {"valor", "2500"},
         {"correlativo", "900555"},
         {"num_serie", "SN0011223344"},
         {"fecha", QString::number(storage::clock::dayNumber(QDate(2024, 3, 5)))},
         {"hora", QString::number(storage::clock::timeNumber(QTime(9, 30)))},
         {"saldobajo", "0"},
         {"dias_exp", dias},
         {"msg", "PIN vendido"},
         {"pinmsg1", msg1},
         {"pinmsg2", msg2}});
}

} // namespace

class TestWnTeleMas : public QObject {
    Q_OBJECT

    QTemporaryDir usuarios_;
    ScriptedLoginUi* ui_ = nullptr;
    std::unique_ptr<tt::Terminal> t_;
    RecordingPrinterDriver driver_;
    clerk::ScriptedQuestion pregunta_{true};
    int confirmacionesAutomaticas_ = -1; // -1: the real confirmation window
    std::unique_ptr<wnTeleMas> w_;
    receipts::VoucherSink* comprobantes_ = nullptr; // printer kinds 1-3 (default: the real voucher printer)
    qint64 luciaId_ = 0; // a clerk whose rights one test changes

    // A supervisor, signed in apart from the window, gives `userId` the bits of area wnTeleMas.
    void darDerechos(qint64 userId, qint64 bits) {
        LoginKit& kit = LoginKit::process();
        ScriptedLoginUi otra;
        otra.signInAs("jefe", kPassword);
        kit.setUi(&otra);
        const qint64 sup = ds_LoginText("QRCliente | Main", "Main");
        QVERIFY(sup != 0);
        QCOMPARE(kit.saveRights(sup, "wnTeleMas", {{userId, bits}}), QString());
        ds_Logout(sup);
        kit.setUi(ui_);
    }

    EntornoVentanaTeleMas entorno() {
        EntornoVentanaTeleMas e;
        e.mostrar = [this](const link::LinkMessage& m) { t_->mensajes << m; };
        e.pregunta = &pregunta_;
        e.impresora = &driver_;
        e.comprobantes = comprobantes_;
        if (confirmacionesAutomaticas_ >= 0)
            e.confirmar = [this](QWidget*, const telemas::Confirmacion& c) {
                t_->confirmaciones << c;
                return confirmacionesAutomaticas_ == 1;
            };
        e.confirmarBorrar = [this](QWidget*, const QString& texto) {
            t_->mensajes << link::LinkMessage{"confirmar", texto};
            return true;
        };
        e.intervaloTickMs = 0; // ticks by hand
        e.reloj = [] { return qint64(0); };
        e.hoy = tt::hoy;
        e.openTimeoutMs = 2000;
        return e;
    }

    // Opens the window for the user (signing in through the script); QVERIFY fails when it does not open.
    wnTeleMas* abrir(const QString& modo, const QString& login = "cajero1") {
        ui_->signInAs(login, kPassword);
        w_ = std::make_unique<wnTeleMas>(modo, t_->glo, t_->deployment, entorno());
        if (!w_->abrir())
            return nullptr;
        w_->show();
        return w_.get();
    }

    void darDeAltaFavorito(wnTeleMas* w, const QString& numero, const QString& nombre) {
        w->findChild<QTabWidget*>("SHEET2")->setCurrentWidget(control<QWidget>(w, "TAB5"));
        cuandoAparezca("actFavoritos", [numero, nombre](QWidget* form) {
            QCOMPARE(form->windowTitle(), QString("Numero Favorito Para Recargar"));
            QCOMPARE(control<QLabel>(form, "ACTIONMESSAGE")->text(), QString("Agregar Numero Favorito"));
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NUMERO"), numero);
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NOMBRE"), nombre);
            QTest::mouseClick(control<QAbstractButton>(form, "OK"), Qt::LeftButton);
        });
        click(w, "INSERT");
    }

    void elegirFavorito(wnTeleMas* w, const QString& numero) {
        auto* lista = control<QTreeWidget>(w, "LIST");
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            if (lista->topLevelItem(i)->text(0) == numero)
                lista->setCurrentItem(lista->topLevelItem(i));
        click(w, "BUTTON15");
    }

    storage::Configuracion config() {
        storage::TypedTable<storage::Configuracion> t;
        t.open();
        return *t.get("CON:XCONCODIGO", {1});
    }
    void guardar(const storage::Configuracion& c) {
        storage::TypedTable<storage::Configuracion> t;
        QVERIFY(t.open());
        QVERIFY(t.put(c));
    }
    QVector<storage::Ventas> filas() { return storage::TypedTable<storage::Ventas>().all(); }

  private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(usuarios_.isValid());
        QString why;
        QList<qint64> ids;
        QVERIFY2(fakes::setUpClerks(usuarios_.path(), kPassword,
                                    {{"lucia", "Lucia Brenes", {{"wnTeleMas", 1}}},
                                     {"cajero1", "Ana Mora", {{"wnTeleMas", 1}}},
                                     {"mrojas", "Maria Rojas", {{"wnTeleMas", 1}}},
                                     {"pedro", "Pedro Vega", {{"wnTeleMas", 0}}}},
                                    &ids, &why),
                 qPrintable(why));
        luciaId_ = ids.value(0);
    }

    void init() {
        t_ = std::make_unique<tt::Terminal>();
        t_->glo.TextoRecargaPor = "Recarga por RED ZUN";
        t_->glo.TEXTWWW = "www.vexa.example";
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);
        driver_ = RecordingPrinterDriver();
        pregunta_ = clerk::ScriptedQuestion(true);
        confirmacionesAutomaticas_ = -1;
    }

    void cleanup() {
        if (w_ && QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
        w_.reset();
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
        t_.reset();
    }

    void cleanupTestCase() { ds_CloseTables(); }

    // ---- Opening ----

    void signsInAndShowsItsControls() {
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | wnVentasZun"));
        QCOMPARE(w->windowTitle(), QString("Ventas Recarga Prepago Celular Vendedor: Ana Mora"));
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        const QList<QPair<QString, QString>> captions = {
            {"BTNTELEMAS60", QString::fromUtf8("F2 =  ¢ 2,500")},
            {"BTNTELEMAS100", QString::fromUtf8("F3 =  ¢ 5,000")},
            {"BTNTELEMAS200", QString::fromUtf8("F4 =  ¢ 10,000")},
            {"BUTTON11", QString::fromUtf8("F5 = ¢ 2,000")},
            {"BUTTON10", QString::fromUtf8("F6 = ¢ 1,500")},
            {"BUTTON9", QString::fromUtf8("F7 = ¢ 1,000")},
            {"BUTTON8", QString::fromUtf8("F8 = ¢ 500 ")},
            {"BUTTON7", "&Limpiar"},
            {"BUTTON5", "&Recargar"},
            {"BUTTON12", "Regresar a venta de PINES"},
            {"CLOSE", "F10 = Cerrar esta ventana"},
            {"LOC:RECARGARDENUEVO", "Recargar de nuevo"},
            {"LOC:IMPRIMIRENINGLES", "Imprimir En Ingles"},
            {"INSERT", "Insertar"},
            {"CHANGE", "Cambiar"},
            {"DELETE", "Borrar"},
            {"BUTTON15", "Seleccionar"}};
        for (const auto& [name, caption] : captions) {
            auto* b = control<QAbstractButton>(w, name);
            QVERIFY2(b, qPrintable(name));
            QCOMPARE(b->text(), caption);
        }
        auto* sheet1 = control<QTabWidget>(w, "SHEET1");
        auto* sheet2 = control<QTabWidget>(w, "SHEET2");
        QCOMPARE(sheet1->tabText(0), QString("&PINES ELECTRONICOS"));
        QCOMPARE(sheet1->tabText(1), QString("&TIEMPO AIRE"));
        QCOMPARE(sheet2->tabText(0), QString("Recarga"));
        QCOMPARE(sheet2->tabText(1), QString("Mensaje"));
        QCOMPARE(sheet2->tabText(2), QString("Favoritos"));
        // Kolbi: the top-up tab, without the message tab.
        QVERIFY(!sheet1->isTabVisible(0));
        QVERIFY(sheet1->isTabVisible(1));
        QVERIFY(sheet2->isTabVisible(0));
        QVERIFY(!sheet2->isTabVisible(1));
        QVERIFY(sheet2->isTabVisible(2));
        QCOMPARE(
            control<QLabel>(w, "AVISO")->text(),
            QString("Asegurese que el numero y el monto este correcto NO hay reversiones para recargas!"));
        QCOMPARE(control<QLabel>(w, "IMAGE4")->property("imagen").toString(), QString("kolbi"));
        QVERIFY(!control<QLabel>(w, "IMAGE4")->pixmap().isNull());
        QVERIFY(!control<QLabel>(w, "IMAGE7")->isVisible());
        QCOMPARE(control<QLineEdit>(w, "NUNF:NUMERO")->toolTip(), QString("Numero de telefono a recargar"));
        QCOMPARE(control<QLineEdit>(w, "NUNF:NOMBRE")->toolTip(),
                 QString("Nombre quien le pertenece el telefono"));

        // Closing ends the window's own sign-in.
        QVERIFY(w->close());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    void refusedOpenings() {
        ui_->cancelSignIn();
        wnTeleMas cancelled("1", t_->glo, t_->deployment, entorno());
        QVERIFY(!cancelled.abrir());
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());

        ui_->signInAs("pedro", kPassword);
        wnTeleMas sinDerecho("1", t_->glo, t_->deployment, entorno());
        QVERIFY(!sinDerecho.abrir());
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
        QTest::qWait(20);
        QVERIFY(t_->server.requests().isEmpty());
    }

    void noLoginSwitchUsesTheCurrentSignIn() {
        ui_->signInAs("cajero1", kPassword);
        SignIn principal(t_->glo, ds_LoginText("QRCliente | Main", "Main"));
        ui_->titles.clear();
        t_->glo.NoUsarLoginEnVenta = 1;
        wnTeleMas w("3", t_->glo, t_->deployment, entorno());
        QVERIFY(w.abrir());
        QVERIFY(ui_->titles.isEmpty()); // no sign-in window
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1);
        QCOMPARE(w.windowTitle(), QString("Ventas Recarga Prepago Celular Vendedor: Ana Mora"));
        QCOMPARE(control<QLabel>(&w, "IMAGE4")->property("imagen").toString(), QString("~tuyo_grande.jpg"));
        QVERIFY(w.close());
        QCOMPARE(t_->glo.colaAPPNUM.size(), 1); // the main window's sign-in stays
    }

    void factoryOfTheMainWindowsActionTable() {
        auto fabrica = wnTeleMas::fabrica(t_->glo, t_->deployment, entorno());
        ui_->signInAs("cajero1", kPassword);
        std::unique_ptr<QWidget> w(fabrica(nullptr, "2"));
        QVERIFY(w);
        QCOMPARE(w->objectName(), QString("wnTeleMas"));
        QCOMPARE(control<QLabel>(w.get(), "IMAGE4")->property("imagen").toString(),
                 QString("~virtualis1.jpg"));
        w->close();
        ui_->cancelSignIn();
        QVERIFY(!fabrica(nullptr, "1"));
    }

    // ---- Kolbi top-up from a favourite, end to end ----

    void kolbiTopUpFromAFavourite() {
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        darDeAltaFavorito(w, "88887777", "Maria Perez");
        QCOMPARE(control<QTreeWidget>(w, "LIST")->topLevelItemCount(), 1);
        elegirFavorito(w, "88887777");
        QCOMPARE(control<QLineEdit>(w, "LOC:NUMERO")->text(), QString("88887777"));
        QCOMPARE(control<QLineEdit>(w, "LOC:NOMBRESELECT")->text(), QString("Maria Perez"));
        QCOMPARE(control<QTabWidget>(w, "SHEET2")->currentWidget()->objectName(), QString("TAB3"));
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");

        QString tipo, moneda;
        cuandoAparezca("ConfirmarVenta", [&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QString("Confimacion de venta de PIN"));
            tipo = control<QLabel>(d, "ROU:TIPOTARJETA")->text();
            moneda = control<QLabel>(d, "ROU:MONEDA")->text();
            QVERIFY(control<QLabel>(d, "AVISO")->text().startsWith("POR FAVOR VERIFIQUE CON EL CLIENTE"));
            QTest::mouseClick(control<QAbstractButton>(d, "BTNACCEPTAR"), Qt::LeftButton);
        });
        click(w, "BUTTON5");
        QCOMPARE(tipo, QString("KOLBI TIEMPO AIRE"));
        QCOMPARE(moneda, QString("8888-7777"));
        QTRY_VERIFY(!w->isVisible()); // asked, printed, closed
        QCOMPARE(t_->server.requests().size(), 1);
        QCOMPARE(t_->server.requests()[0].raw, tt::golden("ta_ice_rec_816.xml"));
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial + 1);

        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroSerieTarjeta, QString("50688887777-12345678"));
        QCOMPARE(rows[0].RacZip, QString("Maria Perez"));
        QCOMPARE(rows[0].CodigoVendedor, QString("cajero1"));
        QVERIFY(
            t_->glo.MENSAJESERVIDOR.startsWith("Tiempo Aire 50688887777 Monto: 1000 Expira: 30 dias\r\n"));
        QCOMPARE(pregunta_.asked.size(), 1);
        QCOMPARE(pregunta_.asked[0].title, QString("ICE recarga Respuesta"));
        QCOMPARE(driver_.jobs.size(), 1);
        const QString why = diferencia(driver_.lastJob()->pieces, piezas("kolbi_favorito_driver.txt"));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
        QVERIFY(t_->glo.colaAPPNUM.isEmpty());
    }

    void silentServerRequeriesThenTimesOutAndCloses() {
        t_->server.setDefaultReply(ScriptedReply::silent());
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_COMPARE(t_->server.requests().size(), 1);
        QVERIFY(!control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        QVERIFY(control<QLabel>(w, "IMAGE7")->isVisible());
        for (const char* b :
             {"BTNTELEMAS60", "BTNTELEMAS100", "BTNTELEMAS200", "BUTTON11", "BUTTON10", "BUTTON9", "BUTTON8"})
            QVERIFY2(!control<QAbstractButton>(w, b)->isEnabled(), b);
        // Limpiar clears the form but does not offer Recargar again while the top-up waits.
        click(w, "BUTTON7");
        QVERIFY(control<QLineEdit>(w, "LOC:NUMERO")->text().isEmpty());
        QVERIFY(!control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        // The window cannot be closed while the top-up waits.
        click(w, "CLOSE");
        QVERIFY(w->isVisible());
        w->controller().tick();
        QVERIFY(!w->close());
        QCOMPARE(control<QProgressBar>(w, "PROGRESSBAR")->value(), 2);
        QCOMPARE(control<QLabel>(w, "LOC:ENESPERADERESPUESTA")->text(), QString("2"));
        int reconsultas = 0;
        for (int i = 2; i < telemas::TickAbandono; ++i) {
            w->controller().tick();
            if (i + 1 == telemas::TicksReconsulta[reconsultas % 5]) {
                ++reconsultas; // the re-query reaches the server before the next tick, 1.25 seconds later
                QTRY_COMPARE(int(t_->recibidas("reconsulta").size()), reconsultas);
            }
        }
        QCOMPARE(t_->recibidas("reconsulta").size(), 5);
        QCOMPARE(t_->textos(), QStringList{telemas::MensajeTimeout});
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(filas().isEmpty());
    }

    void fullMovilAndTuyo_data() {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("operacion");
        QTest::addColumn<QString>("transid");
        QTest::addColumn<QString>("solicitud");
        QTest::addColumn<QString>("recibo");
        QTest::newRow("Full Movil") << "2"
                                    << "ta_fmovil_rec"
                                    << "FM00012345"
                                    << "ta_fmovil_rec_816.xml"
                                    << "fullmovil_serial.txt";
        QTest::newRow("Tuyo") << "3"
                              << "ta_tuyo_rec"
                              << "0012345678"
                              << "ta_tuyo_rec_816.xml"
                              << "tuyo_serial.txt";
    }
    void fullMovilAndTuyo() {
        QFETCH(QString, modo);
        QFETCH(QString, operacion);
        QFETCH(QString, transid);
        QFETCH(QString, solicitud);
        QFETCH(QString, recibo);
        storage::Configuracion c = config();
        c.RS232 = 1;
        guardar(c);
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        t_->deployment.setValue("com1", pty.slavePath());
        t_->deployment.setValue(QString::fromLatin1(receipts::WebFullMovilKey), "www.fullmovil.example");
        t_->server.setReply(operacion,
                            ScriptedReply::whole(tt::respuestaRecarga(operacion, "88887777", "00", transid)));
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir(modo);
        QVERIFY(w);
        darDeAltaFavorito(w, "88887777", "Maria Perez");
        elegirFavorito(w, "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(t_->server.requests()[0].raw, tt::golden(solicitud));
        const QByteArray expected = escpos::fromReadable(QString::fromUtf8(tt::golden(recibo)));
        const QByteArray got = fakes::readPrinted(pty, expected.size());
        QVERIFY2(got == expected, qPrintable(escpos::toReadable(got)));
        QCOMPARE(filas().size(), 1);
    }

    // The configuration window's settings reach the next receipt with no restart: first the serial port
    // switched on there, then print-to-file; the same top-up's receipt goes to the port, then to the file
    // (private to the terminal's user) and no longer to the port.
    void printSettingsOfTheConfigurationWindowTakeEffectAtTheNextReceipt() {
        PseudoTerminal pty;
        QVERIFY(pty.isOpen());
        t_->deployment.setValue("com1", pty.slavePath());
        t_->deployment.setValue(QString::fromLatin1(receipts::WebFullMovilKey), "www.fullmovil.example");
        t_->server.setReply("ta_fmovil_rec", ScriptedReply::whole(tt::respuestaRecarga(
                                                 "ta_fmovil_rec", "88887777", "00", "FM00012345")));
        confirmacionesAutomaticas_ = 1;
        const QByteArray recibo =
            escpos::fromReadable(QString::fromUtf8(tt::golden("fullmovil_serial.txt")));
        const QString archivo = t_->dir.filePath("recargas.prn");

        QStringList avisos;
        auto configurar = [&](const std::function<void(wnConfiguracion*)>& cambiar) {
            EntornoConfiguracion e;
            e.mostrar = [&](const QString& texto, const QString&) { avisos << texto; };
            e.esSupervisor = [] { return true; };
            wnConfiguracion c(t_->glo, e);
            QVERIFY(c.abrir());
            c.show();
            auto* hoja = control<QTabWidget>(&c, "SHEET1");
            QVERIFY(hoja);
            for (int i = 0; i < hoja->count(); ++i)
                if (hoja->widget(i)->isAncestorOf(control<QWidget>(&c, "GLO:IMPRIMIRARCHIVO")))
                    hoja->setCurrentIndex(i); // the printer tab
            cambiar(&c);
            click(&c, "BUTTON2"); // Guardar
            QCOMPARE(c.result(), int(QDialog::Accepted));
        };
        auto recargar = [&] {
            wnTeleMas* w = abrir("2");
            QVERIFY(w);
            QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
            QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
            click(w, "BUTTON5");
            QTRY_VERIFY(!w->isVisible());
            w_.reset();
        };

        configurar([](wnConfiguracion* c) {
            auto* rs232 = control<QCheckBox>(c, "CON:RS232");
            QVERIFY(rs232 && !rs232->isChecked() && rs232->isEnabled());
            rs232->click();
            QVERIFY(rs232->isChecked());
        });
        QVERIFY(avisos.contains("Grabado Exitosamente"));
        recargar();
        QByteArray llegado;
        QTRY_VERIFY((llegado += pty.readAvailable()).size() >= recibo.size());
        QCOMPARE(llegado, recibo);
        QVERIFY(!QFileInfo::exists(archivo));
        QVERIFY(driver_.jobs.isEmpty());

        configurar([&](wnConfiguracion* c) {
            QVERIFY(control<QCheckBox>(c, "CON:RS232")->isChecked());
            auto* archivo = control<QCheckBox>(c, "GLO:IMPRIMIRARCHIVO");
            QVERIFY(archivo && !archivo->isChecked() && archivo->isEnabled());
            archivo->click();
            QVERIFY(archivo->isChecked());
            auto* nombre = control<QLineEdit>(c, "GLO:NOMBREARCIVO");
            QVERIFY(nombre && nombre->isEnabled());
            nombre->clear();
            QTest::keyClicks(nombre, ".\\recargas.prn");
        });
        QCOMPARE(t_->glo.IMPRIMIRARCHIVO, 1);
        t_->server.setReply("ta_fmovil_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_fmovil_rec", "88887777", "00", "FM00012345")
                                                     .replace("700123", "700124"))); // the next sale's number
        recargar();
        QFile f(archivo);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(archivo));
        QCOMPARE(f.readAll(), QByteArray(recibo).replace("#700123\n", "#700124\n"));
        QCOMPARE(int(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)), 0);
        QCOMPARE(filas().size(), 2);
        QVERIFY(pty.readAvailable().isEmpty());
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
    }

    void recargarDeNuevoKeepsTheWindowForAnother() {
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        confirmacionesAutomaticas_ = 1;
        pregunta_.answer = false;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        control<QCheckBox>(w, "LOC:RECARGARDENUEVO")->click();
        for (int vez = 1; vez <= 2; ++vez) {
            QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
            QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
            click(w, "BUTTON5");
            QTRY_COMPARE(filas().size(), vez);
            QTRY_VERIFY(control<QAbstractButton>(w, "BUTTON5")->isEnabled());
            QVERIFY(w->isVisible());
            QVERIFY(control<QLineEdit>(w, "LOC:NUMERO")->text().isEmpty());
            QVERIFY(control<QLineEdit>(w, "LOC:MONTOTA")->text().isEmpty());
            QCOMPARE(control<QProgressBar>(w, "PROGRESSBAR")->value(), 0);
            // The next reply is another sale.
            t_->server.setReply(
                "ta_ice_rec",
                ScriptedReply::whole(
                    tt::respuestaRecarga("ta_ice_rec", "50688887777").replace("700123", "700124")));
        }
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial + 2);
        QVERIFY(driver_.jobs.isEmpty()); // answered No twice
    }

    void voucherPrinterKindsGoToTheVoucherReports() {
        storage::Configuracion c = config();
        c.TipoImpresora = 2;
        c.NOMBREIMPRESORA = "Impresora que no existe";
        guardar(c);
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(filas().size(), 1); // recorded whatever the voucher does
        QVERIFY(driver_.jobs.isEmpty());
        QCOMPARE(t_->mensajes.size(), 1);
        QVERIFY2(t_->mensajes[0].text.contains("Impresora que no existe"), qPrintable(t_->mensajes[0].text));
    }

    void voucherPrinterKindPrintsTheTopUpVoucher() {
        storage::Configuracion c = config();
        c.TipoImpresora = 2;
        c.NOMBREIMPRESORA = "Epson LX";
        c.GATEWAYSWITCH = 0;
        guardar(c);
        t_->glo.VistaPreliminarPin = 1;
        const QString pdf = t_->dir.filePath("comprobante.pdf");
        receipts::PdfVoucherOutput output(pdf, {"Epson LX"});
        RecordingLauncher launcher;
        receipts::VoucherPrinter printer(t_->glo, Scrambler(fakes::TestScrambleKey), receipts::VoucherWebAddresses{}, output,
                                         CashDrawer("/opt/vexa/bin/abrir-gaveta", launcher));
        clerk::RecordingMessages avisos;
        receipts::VoucherReports vouchers(printer, c, "Ana Mora", avisos);
        comprobantes_ = &vouchers;
        t_->server.setReply("ta_ice_rec",
                            ScriptedReply::whole(tt::respuestaRecarga("ta_ice_rec", "50688887777")));
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        click(w, "BUTTON5");
        QTRY_VERIFY(!w->isVisible());
        comprobantes_ = nullptr;
        QCOMPARE(filas().size(), 1);
        QVERIFY(driver_.jobs.isEmpty()); // no text receipt for a voucher printer
        QVERIFY2(avisos.shown.isEmpty(), qPrintable(avisos.texts().join(" / ")));
        QCOMPARE(output.calls.size(), 1);
        QCOMPARE(output.calls[0].mode, receipts::PdfVoucherOutput::Mode::Print); // no preview asked
        QCOMPARE(output.calls[0].printer, QString("Epson LX"));
        QVERIFY(launcher.starts.isEmpty()); // the drawer switch is off
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(20000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(words.contains("(506) 8888-7777"), qPrintable(words));
        QVERIFY2(words.contains("12345678"), qPrintable(words));
    }

    void tickerScrollsTheWarning() {
        qint64 ahora = 0;
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        auto* ticker = control<QLabel>(w, "TT:TICKERTAPE");
        for (int i = 0; i <= 5; ++i)
            w->controller().avanzarTicker(ahora += 25);
        QCOMPARE(ticker->text(), QString("NO SE"));
    }

    void cancelledConfirmationSendsNothing() {
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        QTest::keyClicks(control<QLineEdit>(w, "LOC:NUMERO"), "88887777");
        QTest::keyClicks(control<QLineEdit>(w, "LOC:MONTOTA"), "1000");
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) {
            QTest::mouseClick(control<QAbstractButton>(d, "BTNCANCELAR"), Qt::LeftButton);
        });
        click(w, "BUTTON5");
        QCOMPARE(t_->textos(), QStringList{"Operacion cancelada"});
        // Closing the confirmation any other way cancels too.
        cuandoAparezca("ConfirmarVenta", [](QWidget* d) { d->close(); });
        click(w, "BUTTON5");
        QCOMPARE(t_->textos(), (QStringList{"Operacion cancelada", "Operacion cancelada"}));
        QCOMPARE(t_->correlativo(), tt::CorrelativoInicial);
        QVERIFY(control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        QTest::qWait(20);
        QVERIFY(t_->server.requests().isEmpty());
    }

    // Ctrl+F8 (AsignarAcceso): the rights window of area wnTeleMas with its single item, for a supervisor
    // only; a clerk is told access is restricted.
    void asignarAccesoOpensTheRightsWindowOfItsArea() {
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        auto* acceso = w->findChild<QShortcut*>("AsignarAcceso");
        QVERIFY(acceso);
        QCOMPARE(acceso->key(), QKeySequence(Qt::CTRL | Qt::Key_F8));
        emit acceso->activated();
        QVERIFY(ui_->accessWindows.isEmpty());
        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        w_.reset();

        QStringList items;
        ui_->onAccess = [&](LoginKit&, const QString&, const QStringList& list, qint64) { items = list; };
        QVERIFY(abrir("1", "jefe"));
        emit w_->findChild<QShortcut*>("AsignarAcceso")->activated();
        QCOMPARE(ui_->accessWindows, QStringList{"wnTeleMas"});
        QCOMPARE(items, QStringList{"Access"});
    }

    // The window asks the sign-in kit for its rights again each time it becomes active, so a change made
    // meanwhile is what it holds; nothing on the window depends on them once it is open: it stays open and
    // usable, with no message.
    void rightsAreReadAgainWhenTheWindowBecomesActive() {
        wnTeleMas* w = abrir("1", "lucia");
        QVERIFY(w);
        QCOMPARE(w->derechos(), 1);
        const int mensajes = ui_->messages.size();
        darDerechos(luciaId_, 0);
        QCOMPARE(w->derechos(), 1); // read when the window becomes active, not before
        QEvent activa(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activa);
        QCOMPARE(w->derechos(), 0);
        QVERIFY(w->isVisible());
        QCOMPARE(ui_->messages.size(), mensajes);
        QVERIFY(control<QAbstractButton>(w, "BUTTON5")->isEnabled());
        QVERIFY(control<QLineEdit>(w, "LOC:NUMERO")->isEnabled());

        darDerechos(luciaId_, 1);
        QApplication::sendEvent(w, &activa);
        QCOMPARE(w->derechos(), 1);
        // With the right gone the next opening is refused.
        darDerechos(luciaId_, 0);
        w_.reset();
        QVERIFY(!abrir("1", "lucia"));
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
        darDerechos(luciaId_, 1);
    }

    // ---- Mode "0": ICE mobile PINs ----

    void stockIsAskedOnceAndHidesButtons() {
        t_->server.setReply("existencia",
                            ScriptedReply::whole(AuthServerDouble::replyXml({{"operacion", "existencia"},
                                                                             {"mov2500", "0"},
                                                                             {"mov5000", "0"},
                                                                             {"mov10000", "1"},
                                                                             {"mov2000", "0"},
                                                                             {"mov1500", "0"},
                                                                             {"mov1000", "0"},
                                                                             {"mov500", "0"}})));
        wnTeleMas* w = abrir("0");
        QVERIFY(w);
        QTRY_VERIFY(!control<QAbstractButton>(w, "BTNTELEMAS200")->isVisible());
        QVERIFY(control<QAbstractButton>(w, "BTNTELEMAS60")->isVisible());
        auto* sheet1 = control<QTabWidget>(w, "SHEET1");
        QVERIFY(sheet1->isTabVisible(0));
        QVERIFY(!sheet1->isTabVisible(1));
        w->close();
        w_.reset();
        w = abrir("0");
        QVERIFY(w);
        QVERIFY(!control<QAbstractButton>(w, "BTNTELEMAS200")->isVisible());
        QTest::qWait(20);
        QCOMPARE(t_->server.requests().size(), 1);
    }

    void mobilePinSaleSpanishAndEnglish_data() {
        QTest::addColumn<bool>("ingles");
        QTest::addColumn<QString>("golden");
        QTest::newRow("Spanish") << false << "icemovil_es_driver.txt";
        QTest::newRow("English") << true << "icemovil_en_driver.txt";
    }
    void mobilePinSaleSpanishAndEnglish() {
        QFETCH(bool, ingles);
        QFETCH(QString, golden);
        storage::Configuracion c = config();
        c.GATEWAYSWITCH = ingles ? 0 : 1;
        c.USEFTP = ingles ? 0 : 1;
        guardar(c);
        t_->glo.LFTM = ingles ? 0 : 2;
        t_->glo.CORTEPAPELTM = ingles ? 0 : 1;
        t_->glo.ExistenciaEnCache = 1;
        t_->server.setReply(
            "vender", ScriptedReply::whole(respuestaPin(t_->server, "1234-5678-9012", ingles ? "30" : "5",
                                                        ingles ? "" : "Marque *888# para consultar",
                                                        ingles ? "Gracias por su compra" : "")));
        wnTeleMas* w = abrir("0", "mrojas");
        QVERIFY(w);
        if (ingles)
            control<QCheckBox>(w, "LOC:IMPRIMIRENINGLES")->click();
        QString vuelto;
        cuandoAparezca("ConfirmarVenta", [&](QWidget* d) {
            QCOMPARE(control<QLabel>(d, "ROU:TIPOTARJETA")->text(), QString("PREPAGO MOVIL"));
            QCOMPARE(control<QLabel>(d, "ROU:MONEDA")->text(), QString("COLONES"));
            QCOMPARE(control<QLabel>(d, "ROU:VALORPIN")->text(), QString("2,500.00"));
            auto* efectivo = control<QLineEdit>(d, "ROU:MONTO");
            efectivo->clear();
            QTest::keyClicks(efectivo, "5000");
            QTest::keyClick(efectivo, Qt::Key_Return); // Enter = Calcular Vuelto
            vuelto = control<QLabel>(d, "ROU:VUELTO")->text();
            QVERIFY(d->isVisible());
            click(d, "BTNACCEPTAR"); // "F4 = Acceptar", pressed through the button itself
        });
        click(w, "BTNTELEMAS60");
        QCOMPARE(vuelto, QString("2,500.00"));
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(t_->server.requests().size(), 1);
        QCOMPARE(t_->server.requests()[0].raw, tt::golden("vender_mov_2500.xml", {{"chksm", t_->chksm()}})
                                                   .replace("cajero1", "mrojas")
                                                   .replace("Ana Mora", "Maria Rojas"));
        const auto rows = filas();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].CodigoCompania, QString("MOV"));
        QCOMPARE(link::deploymentScrambler(t_->deployment).apply(rows[0].PinSecreto),
                 QString("1234-5678-9012"));
        QCOMPARE(driver_.jobs.size(), 1);
        const QString why = diferencia(driver_.lastJob()->pieces, piezas(golden));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(t_->mensajes.isEmpty(), qPrintable(t_->textos().join(" / ")));
    }

    void noStockShowsItsMessageAndRecordsNothing() {
        t_->glo.ExistenciaEnCache = 1;
        t_->server.setReply("vender", ScriptedReply::whole(respuestaPin(t_->server, "NO HAY", "5", "", "")));
        confirmacionesAutomaticas_ = 1;
        wnTeleMas* w = abrir("0");
        QVERIFY(w);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w)); // the key is what is tested: its window must be active
        QTest::keyClick(w, Qt::Key_F2); // the ¢2,500 button's key
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(t_->textos(), QStringList{"No hay Pines de 2500 disponibles"});
        QCOMPARE(t_->mensajes[0].title, QString("informacion"));
        QVERIFY(filas().isEmpty());
        QVERIFY(driver_.jobs.isEmpty());
    }

    // ---- Favourites ----

    void favouritesFormAndList() {
        wnTeleMas* w = abrir("1");
        QVERIFY(w);
        darDeAltaFavorito(w, "88887777", "MARIA PEREZ");
        darDeAltaFavorito(w, "22223333", "ANA MORA");
        QCOMPARE(control<QTreeWidget>(w, "LIST")->topLevelItemCount(), 2);

        // A number already stored is refused and the form stays open until cancelled.
        bool abiertoTrasOk = false;
        cuandoAparezca("actFavoritos", [&](QWidget* form) {
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NUMERO"), "88887777");
            QTest::keyClicks(control<QLineEdit>(form, "NUNF:NOMBRE"), "OTRO");
            QTest::mouseClick(control<QAbstractButton>(form, "OK"), Qt::LeftButton);
            abiertoTrasOk = form->isVisible();
            QTest::mouseClick(control<QAbstractButton>(form, "CANCEL"), Qt::LeftButton);
        });
        click(w, "INSERT");
        QVERIFY(abiertoTrasOk);
        QCOMPARE(t_->mensajes.size(), 1);
        QVERIFY(t_->mensajes[0].text.contains("ya existe"));
        QCOMPARE(control<QTreeWidget>(w, "LIST")->topLevelItemCount(), 2);

        // The name tab lists by name; typing in its locator moves to the first match.
        auto* sheet3 = control<QTabWidget>(w, "SHEET3");
        sheet3->setCurrentIndex(1);
        auto* lista = control<QTreeWidget>(w, "LIST");
        QCOMPARE(lista->topLevelItem(0)->text(1), QString("ANA MORA"));
        QTest::keyClicks(control<QLineEdit>(w, "NUNF:NOMBRE"), "mar");
        QCOMPARE(lista->currentItem()->text(0), QString("88887777"));

        // Change the highlighted one.
        cuandoAparezca("actFavoritos", [](QWidget* form) {
            QCOMPARE(control<QLabel>(form, "ACTIONMESSAGE")->text(), QString("Cambiar Numero Favorito"));
            auto* nombre = control<QLineEdit>(form, "NUNF:NOMBRE");
            nombre->clear();
            QTest::keyClicks(nombre, "MARIA PEREZ SOTO");
            QTest::mouseClick(control<QAbstractButton>(form, "OK"), Qt::LeftButton);
        });
        click(w, "CHANGE");
        QCOMPARE(lista->currentItem()->text(1), QString("MARIA PEREZ SOTO"));

        // Delete after the confirmation.
        click(w, "DELETE");
        QCOMPARE(t_->mensajes.last().text, telemas::confirmacionBorrar());
        QCOMPARE(lista->topLevelItemCount(), 1);
        QCOMPARE(lista->topLevelItem(0)->text(0), QString("22223333"));
    }
};

QTEST_MAIN(TestWnTeleMas)
#include "tst_wntelemas.moc"
