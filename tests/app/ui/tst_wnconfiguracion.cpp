// The configuration window "Configuracion Impresora", driven offscreen through its controls' names.
#include "../../core/QuorestTestSupport.h"
#include "core/config/QuorestIni.h"
#include "app/ui/wnConfiguracion.h"
#include "fakes/TestTerminal.h"
#include "platform/IniFile.h"
#include "platform/SecretBox.h"
#include "platform/login/LoginKit.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Storage.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using namespace vexa;
using storage::Configuracion;

using namespace vexa::config::testing;

namespace {
// A complete record 1 whose choice fields all sit on the second option of their radio groups, so a
// window that just left the first option checked would fail. CORRELATIVOACTUAL is 900 so that a
// later save can prove it leaves this counter alone.
Configuracion registroGuardado() {
    Configuracion c;
    c.CODIGO = 1;
    c.NUMERODETALLISTA = "4455667";
    c.NOMBREDETALLISTA = "Pulperia La Esquina";
    c.NOMBREIMPRESORA = "TM-T20";
    c.TipoImpresora = 1;
    c.PuertoSerial = "com2";
    c.Paridad = "Y";
    c.DataBits = "7";
    c.StopBit = "1";
    c.CORRELATIVOACTUAL = 900;
    return c;
}
} // namespace

// Each test opens a real window over a fresh working folder and its own ProcessState, finds the
// controls by object name, and then checks three places: the controls, glo_ and what was stored.
// Message boxes and choosers are replaced by callbacks that record their calls in the members
// below, so no test waits for a modal dialog. The members are the tests' only way to steer those
// callbacks.
class TstWnConfiguracion : public QObject {
    Q_OBJECT
    std::unique_ptr<fakes::TestTerminal> dir_;
    // Shared with the window, which writes some changes here as soon as a control changes, before
    // "Guardar". Tests set it before abrir(), because the window takes its starting values from it
    // at opening.
    ProcessState glo_;
    QStringList mensajes_;
    bool supervisor_ = true;
    QStringList impresoras_;
    // What the printer chooser answers; an empty optional stands for a cancelled choice.
    std::optional<QString> impresoraElegida_;
    QStringList llamadasImpresora_;
    QString carpetaElegida_;
    QStringList llamadasCarpeta_;

    // The callbacks capture this and read the members when they are called, not when the window is
    // built. A test can therefore change an answer, such as impresoraElegida_, while its window is
    // open. The title given to mostrar is dropped, so only message texts can be checked here.
    EntornoConfiguracion entorno() {
        EntornoConfiguracion e;
        e.mostrar = [this](const QString& t, const QString&) { mensajes_ << t; };
        e.esSupervisor = [this] { return supervisor_; };
        e.impresoras = [this] { return impresoras_; };
        e.elegirImpresora = [this](QWidget*, const QStringList& lista, const QString& actual) {
            // The offered list and the current printer are kept as one string, for instance
            // "TM-T20,EPSON_LX350|TM-T20", so one comparison covers both arguments.
            llamadasImpresora_ << lista.join(",") + "|" + actual;
            return impresoraElegida_;
        };
        e.elegirCarpeta = [this](QWidget*, const QString& inicio, const QString& titulo) {
            llamadasCarpeta_ << inicio + "|" + titulo;
            return carpetaElegida_;
        };
        return e;
    }
    // Returns null when the window refuses to open, so callers check the pointer before they use
    // it. The caller owns the window, and as a local it is destroyed before cleanup() removes the
    // working folder.
    std::unique_ptr<wnConfiguracion> abrir() {
        auto w = std::make_unique<wnConfiguracion>(glo_, entorno());
        if (!w->abrir())
            return nullptr;
        return w;
    }
    // A failed QVERIFY2 in a helper marks the test as failed but returns only from the helper; the
    // calling test runs on.
    void agregar(const Configuracion& c) {
        QString why;
        QVERIFY2(fakes::addConfig(c, &why), qPrintable(why));
    }
    // The search goes through all descendants, so a control is found whatever tab or group it lies
    // in. The type must match as well as the name, and the warning tells which name was not found
    // before the null pointer reaches the caller.
    template <class T> static T* control(QWidget* w, const char* nombre) {
        T* c = w->findChild<T*>(QString::fromLatin1(nombre));
        if (!c)
            qWarning("no control %s", nombre);
        return c;
    }
    // Works for push buttons, check boxes and radio buttons alike, as all are QAbstractButton. The
    // enabled check matters because click() does nothing on a disabled button: the step would pass
    // silently and a later comparison would fail far from the cause. On a check box this flips the
    // state rather than setting it.
    static void pulsar(QWidget* w, const char* nombre) {
        auto* b = control<QAbstractButton>(w, nombre);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->click();
    }
    // Replaces the old text by typing, so the entry receives real key events as it would from a
    // user, rather than one setText call.
    static void escribirEn(QWidget* w, const char* nombre, const QString& texto) {
        auto* e = control<QLineEdit>(w, nombre);
        QVERIFY(e);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    // isEnabled() is false as well when a parent is disabled, so a control inside a disabled group
    // counts as disabled. A control that is not found also gives false, with the warning from
    // control() as the only difference.
    static bool habilitado(QWidget* w, const char* nombre) {
        QWidget* c = control<QWidget>(w, nombre);
        return c && c->isEnabled();
    }
    // Asks whether the tab is offered in the tab bar, not whether its page is the current one. A
    // page that is not in the sheet has index -1 and gives false.
    static bool pestanaVisible(QWidget* w, const char* pestana) {
        auto* hoja = control<QTabWidget>(w, "SHEET1");
        QWidget* tab = control<QWidget>(w, pestana);
        return hoja && tab && hoja->isTabVisible(hoja->indexOf(tab));
    }

private slots:
    // Runs before every test and every data row. The new folder gives empty tables and no
    // quorest.ini, and the new ProcessState keeps values written by one window from reaching the
    // next test.
    void init() {
        dir_ = std::make_unique<fakes::TestTerminal>();
        QString e;
        QVERIFY2(dir_->openTables(&e), qPrintable(e));
        glo_ = ProcessState{};
        mensajes_.clear();
        supervisor_ = true;
        impresoras_.clear();
        impresoraElegida_.reset();
        llamadasImpresora_.clear();
        carpetaElegida_.clear();
        llamadasCarpeta_.clear();
    }
    void cleanup() { dir_.reset(); }

    // Both ways in must refuse: abrir() returns false after one message, and Ejecutar() returns
    // Rejected. The message count is checked before Ejecutar() runs, since that call is given the
    // same recording callback.
    void sinElDerechoDeSupervisorNoAbre() {
        supervisor_ = false;
        wnConfiguracion w(glo_, entorno());
        QVERIFY(!w.abrir());
        QCOMPARE(mensajes_.size(), 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(wnConfiguracion::Ejecutar(glo_, entorno()), int(QDialog::Rejected));
    }

    // By default the window asks the sign-in kit whether the current sign-in holds "Menu Supervisor" of Main.
    void elDerechoLoDaElKitDeUsuarios() {
        using namespace vexa::login;
        // The kit is one object for the whole process, so what is set here outlives the test
        // unless it is undone at the end.
        LoginKit& kit = LoginKit::process();
        ScriptedLoginUi ui;
        kit.setUi(&ui);
        kit.setHashLimits(HashLimits::minimal());
        kit.setUsersFolder(dir_->path());
        QVERIFY(kit.openStore());
        kit.registerArea("Main",
                         LoginKit::splitItems("Access|Reporte Ventas|Menu Supervisor||Re-Impresion "));
        // The scripted answer is laid down before signIn() asks for it. The store is new, so this
        // first sign-in creates the supervisor; the same order is used for luis below.
        ui.firstSupervisor("ana", "Ana Mora", "s3creta!");
        const qint64 ana = kit.signIn("QRCliente | Main", "Main");
        QVERIFY(ana != 0);
        // addUser() runs under ana's sign-in and returns a text that is empty on success.
        QVERIFY(kit.addUser(ana, NewUser{"luis", "Luis Rojas", 1, "clave1", "clave1"}).isEmpty());
        ui.signInAs("luis", "clave1");
        const qint64 luis = kit.signIn("QRCliente | Main", "Main");
        QVERIFY(luis != 0);

        EntornoConfiguracion e = entorno();
        // entorno() fills in this callback, so it is emptied here to reach the default check. That
        // check goes by the sign-in number in glo_.APPNUM, which is why the same environment
        // refuses luis and admits ana.
        e.esSupervisor = nullptr;
        glo_.APPNUM = luis;
        {
            wnConfiguracion w(glo_, e);
            QVERIFY(!w.abrir());
            QCOMPARE(mensajes_, QStringList{LoginKit::accessRestrictedText("Main", "Menu Supervisor")});
        }
        // Cleared so that the empty list below proves that ana's opening shows no message of its
        // own.
        mensajes_.clear();
        glo_.APPNUM = ana;
        {
            wnConfiguracion w(glo_, e);
            QVERIFY(w.abrir());
            QVERIFY(mensajes_.isEmpty());
        }
        kit.logout(luis);
        kit.logout(ana);
        kit.closeStore();
        // The kit holds a pointer to ui, which lives on this test's stack, so the pointer is taken
        // back before the function returns.
        kit.setUi(nullptr);
    }

    // Texts are compared exactly, including the ampersands that mark the keyboard shortcuts.
    // Hidden tabs still count, so the sheet has 5 pages and the indexes stay fixed whichever tabs
    // are shown.
    void textosDeLaVentana() {
        auto w = abrir();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Configuracion Impresora"));
        auto* hoja = control<QTabWidget>(w.get(), "SHEET1");
        QVERIFY(hoja);
        QCOMPARE(hoja->count(), 5);
        QCOMPARE(hoja->tabText(0), QString("&e-Pins"));
        QCOMPARE(hoja->tabText(1), QString());
        QCOMPARE(hoja->tabText(2), QString());
        QCOMPARE(hoja->tabText(3), QString("&Impresora"));
        QCOMPARE(hoja->tabText(4), QString("Usuarios"));
        QCOMPARE(control<QPushButton>(w.get(), "CLOSE")->text(), QString("Cancelar"));
        QCOMPARE(control<QPushButton>(w.get(), "BUTTON4")->text(), QString("Button 4"));
        QCOMPARE(control<QPushButton>(w.get(), "BUTTON2")->text(), QString("Guardar"));
        QCOMPARE(control<QCheckBox>(w.get(), "CON:GATEWAYSWITCH")->text(),
                 QString("Abrir Cajon de efctivo (Solo para Impresora TM)"));
        QCOMPARE(control<QCheckBox>(w.get(), "CON:USEFTP")->text(), QString("TM-950"));
        QCOMPARE(control<QRadioButton>(w.get(), "CON:TipoImpresora:Radio4")->text(),
                 QString("Star TSP100 FuturePRNT"));
        QCOMPARE(control<QRadioButton>(w.get(), "CON:PuertoSerial:Radio6")->text(), QString("Com6"));
        QCOMPARE(control<QLabel>(w.get(), "CON:NUMERODETALLISTA:Prompt")->text(), QString("Codigio"));
        // isHidden() is true only for a widget that was itself hidden. isVisible() would also be
        // false for a label whose tab is merely not in front, so it would prove nothing here.
        QVERIFY(control<QLabel>(w.get(), "CON:MULTIFON:Prompt")->isHidden());
        QCOMPARE(control<QLineEdit>(w.get(), "CON:URLCONTRATO")->toolTip(),
                 QString("URL de contrato con punto de venta"));
    }

    // The window is filled from two sources: the CON: controls from the stored record, and the
    // GLO: and proxy controls from glo_. Each source is given values of its own so that a mix-up
    // shows.
    void muestraElRegistroYLosValoresDelProceso() {
        agregar(registroGuardado());
        glo_.LFTM = 6;
        glo_.NOMBREARCIVO = "recibos.txt";
        glo_.ProxyUsername = "usuario1";
        auto w = abrir();
        QVERIFY(w);
        QCOMPARE(control<QLineEdit>(w.get(), "CON:NOMBREDETALLISTA")->text(), QString("Pulperia La Esquina"));
        QCOMPARE(control<QLineEdit>(w.get(), "CON:NOMBREIMPRESORA")->text(), QString("TM-T20"));
        // TipoImpresora counts from 0 while the radio names count from 1, so the stored 1 is
        // Radio2. The four serial groups store text instead: "com2", "Y", "7" and "1" are each the
        // second option.
        QVERIFY(control<QRadioButton>(w.get(), "CON:TipoImpresora:Radio2")->isChecked());
        QVERIFY(control<QRadioButton>(w.get(), "CON:PuertoSerial:Radio2")->isChecked());
        QVERIFY(control<QRadioButton>(w.get(), "CON:Paridad:Radio2")->isChecked());
        QVERIFY(control<QRadioButton>(w.get(), "CON:DataBits:Radio2")->isChecked());
        QVERIFY(control<QRadioButton>(w.get(), "CON:StopBit:Radio2")->isChecked());
        QCOMPARE(control<QSpinBox>(w.get(), "GLO:LFTM")->value(), 6);
        QCOMPARE(control<QLineEdit>(w.get(), "GLO:NOMBREARCIVO")->text(), QString("recibos.txt"));
        QCOMPARE(control<QLineEdit>(w.get(), "ProxyUsername")->text(), QString("usuario1"));
        // Nothing in this test sets the paper cut, so it must be on by default.
        QVERIFY(control<QCheckBox>(w.get(), "GLO:CORTEPAPELTM")->isChecked());
    }

    // The last row tells the two rules for the file name entry apart: with RS 232 off but
    // print-to-file on, the entry is enabled although its switch and prompt are not. At opening
    // the print-to-file value has the last word.
    void reglasAlAbrir_data() {
        QTest::addColumn<int>("usaProxy");
        QTest::addColumn<int>("rs232");
        QTest::addColumn<int>("imprimir");
        QTest::addColumn<bool>("credenciales");
        QTest::addColumn<bool>("serial");
        QTest::addColumn<bool>("entrada");
        QTest::newRow("todo apagado") << 0 << 0 << 0 << false << false << false;
        QTest::newRow("proxy") << 1 << 0 << 0 << true << false << false;
        QTest::newRow("rs232 sin archivo") << 0 << 1 << 0 << false << true << false;
        QTest::newRow("rs232 con archivo") << 1 << 1 << 1 << true << true << true;
        QTest::newRow("archivo sin rs232") << 0 << 0 << 1 << false << false << true;
    }
    void reglasAlAbrir() {
        QFETCH(int, usaProxy);
        QFETCH(int, rs232);
        QFETCH(int, imprimir);
        // Only serial is fetched, because three controls are compared with it. QTEST looks up the
        // other two expected columns by name.
        QFETCH(bool, serial);
        Configuracion r = registroGuardado();
        r.RS232 = rs232;
        agregar(r);
        // Both values and the record are in place before abrir(), because the enable rules are
        // applied at opening.
        glo_.CanUseProxy = usaProxy;
        glo_.IMPRIMIRARCHIVO = imprimir;
        auto w = abrir();
        QVERIFY(w);
        QTEST(habilitado(w.get(), "GRUPOCREDENCIALES"), "credenciales");
        QCOMPARE(habilitado(w.get(), "GRUPOSERIAL"), serial);
        QCOMPARE(habilitado(w.get(), "GLO:IMPRIMIRARCHIVO"), serial);
        QCOMPARE(habilitado(w.get(), "GLO:NOMBREARCIVO:Prompt"), serial);
        QTEST(habilitado(w.get(), "GLO:NOMBREARCIVO"), "entrada");
        QCOMPARE(control<QCheckBox>(w.get(), "CanUseProxy")->isChecked(), usaProxy == 1);
        QCOMPARE(control<QCheckBox>(w.get(), "CON:RS232")->isChecked(), rs232 == 1);
        QCOMPARE(control<QCheckBox>(w.get(), "GLO:IMPRIMIRARCHIVO")->isChecked(), imprimir == 1);
    }

    // After opening, each change applies its own rule, so the state of the entry depends on the
    // last switch touched and not just on the values. Here RS 232 is off and print-to-file is 1
    // both at the start and at the end, yet the entry is enabled at the start and disabled at the
    // end.
    void reglasTrasCadaCambio() {
        agregar(registroGuardado());
        glo_.IMPRIMIRARCHIVO = 1;
        auto w = abrir();
        QVERIFY(w);
        QWidget* v = w.get();
        QVERIFY(!habilitado(v, "GRUPOCREDENCIALES"));
        QVERIFY(habilitado(v, "GLO:NOMBREARCIVO"));

        pulsar(v, "CanUseProxy");
        // The proxy switch reaches glo_ with the click, without "Guardar".
        QCOMPARE(glo_.CanUseProxy, 1);
        QVERIFY(habilitado(v, "GRUPOCREDENCIALES"));
        pulsar(v, "CanUseProxy");
        QCOMPARE(glo_.CanUseProxy, 0);
        QVERIFY(!habilitado(v, "GRUPOCREDENCIALES"));

        pulsar(v, "CON:RS232");
        QVERIFY(habilitado(v, "GRUPOSERIAL"));
        QVERIFY(habilitado(v, "GLO:IMPRIMIRARCHIVO"));
        QVERIFY(habilitado(v, "GLO:NOMBREARCIVO:Prompt"));
        QVERIFY(habilitado(v, "GLO:NOMBREARCIVO"));

        // Print-to-file governs the entry alone; the prompt goes on following RS 232 and stays
        // enabled.
        pulsar(v, "GLO:IMPRIMIRARCHIVO");
        QCOMPARE(glo_.IMPRIMIRARCHIVO, 0);
        QVERIFY(!habilitado(v, "GLO:NOMBREARCIVO"));
        QVERIFY(habilitado(v, "GLO:NOMBREARCIVO:Prompt"));
        pulsar(v, "GLO:IMPRIMIRARCHIVO");
        QVERIFY(habilitado(v, "GLO:NOMBREARCIVO"));

        pulsar(v, "CON:RS232");
        QVERIFY(!habilitado(v, "GRUPOSERIAL"));
        QVERIFY(!habilitado(v, "GLO:IMPRIMIRARCHIVO"));
        QVERIFY(!habilitado(v, "GLO:NOMBREARCIVO:Prompt"));
        QVERIFY(!habilitado(v, "GLO:NOMBREARCIVO"));
        // Disabling the check box does not clear it: the value stays 1 and would be saved as such.
        QCOMPARE(glo_.IMPRIMIRARCHIVO, 1);
    }

    // The button toggles just two of the four hidden tabs. TABCONEXION3 and TABCONEXION2 stay
    // hidden in both states, and the printer tab stays visible.
    void boton4MuestraYEscondeLasDosPestanas() {
        auto w = abrir();
        QVERIFY(w);
        for (const char* t : {"TABEPINS", "TABUSUARIOS", "TABCONEXION3", "TABCONEXION2"})
            QVERIFY2(!pestanaVisible(w.get(), t), t);
        QVERIFY(pestanaVisible(w.get(), "TABIMPRESORA"));
        pulsar(w.get(), "BUTTON4");
        QVERIFY(pestanaVisible(w.get(), "TABEPINS"));
        QVERIFY(pestanaVisible(w.get(), "TABUSUARIOS"));
        QVERIFY(!pestanaVisible(w.get(), "TABCONEXION3"));
        QVERIFY(!pestanaVisible(w.get(), "TABCONEXION2"));
        pulsar(w.get(), "BUTTON4");
        QVERIFY(!pestanaVisible(w.get(), "TABEPINS"));
        QVERIFY(!pestanaVisible(w.get(), "TABUSUARIOS"));
        QVERIFY(pestanaVisible(w.get(), "TABIMPRESORA"));
    }

    // The technical tabs show no secret: the proxy password is masked and no other control shows it.
    void laClaveDelProxyNuncaSeVe() {
        glo_.ProxyPassword = "Px#2024-clave";
        auto w = abrir();
        QVERIFY(w);
        pulsar(w.get(), "BUTTON4");
        auto* clave = control<QLineEdit>(w.get(), "ProxyPassword");
        QVERIFY(clave);
        QCOMPARE(clave->echoMode(), QLineEdit::Password);
        // displayText() is what the screen shows, in this mode the mask characters, while text()
        // would give the real password. The loops below use displayText() for the same reason, and
        // skip this entry since it is checked here.
        QCOMPARE(clave->displayText().contains("Px#2024"), false);
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e != clave)
                QVERIFY2(!e->displayText().contains("Px#2024"), qPrintable(e->objectName()));
        for (QLabel* l : w->findChildren<QLabel*>())
            QVERIFY(!l->text().contains("Px#2024"));
    }

    // "Guardar" on an empty table creates record 1 and writes quorest.ini: the keys in their order, the
    // proxy's password sealed, [SafeUpdate] and everything else untouched.
    void guardarEnTablaVaciaCreaElRegistroYEscribeQuorest() {
        const QString ruta = dir_->filePath("quorest.ini");
        {
            // The test works on a copy, so the golden file stays as it is. The inner block closes
            // the file, which flushes it to disk before the next call reads it.
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(golden("quorest-existente.ini"));
        }
        config::LeerQuorestPrincipal(glo_); // what the main window read at its opening
        // Set after the read, which could otherwise replace it. The spin box then changes 7 to 3,
        // so the later comparison shows that the edited value was saved.
        glo_.LFTM = 7;
        auto w = abrir();
        QVERIFY(w);
        QVERIFY(w->controlador().esNuevo());
        QWidget* v = w.get();
        pulsar(v, "BUTTON4");
        escribirEn(v, "CON:NUMERODETALLISTA", "7001234");
        escribirEn(v, "CON:NOMBREDETALLISTA", "Abarrotes Don Tito");
        pulsar(v, "CON:TipoImpresora:Radio3");
        // RS 232 comes before the serial radios and the print-to-file switch, because those are
        // disabled until it is on and pulsar() insists on an enabled control.
        pulsar(v, "CON:RS232");
        pulsar(v, "CON:PuertoSerial:Radio6");
        // Radio1 stands for "N" in parity and "8" in data bits, while Radio2 stands for "1" in
        // stop bits, as the record read back below confirms.
        pulsar(v, "CON:Paridad:Radio1");
        pulsar(v, "CON:DataBits:Radio1");
        pulsar(v, "CON:StopBit:Radio2");
        pulsar(v, "CON:NOUSARLOGINENVENTAPORTARJETA");
        pulsar(v, "GLO:CORTEPAPELTM"); // off
        control<QSpinBox>(v, "GLO:LFTM")->setValue(3);
        pulsar(v, "GLO:IMPRIMIRARCHIVO");
        escribirEn(v, "GLO:NOMBREARCIVO", "c:\\recibos\\tiquete.txt");
        pulsar(v, "GLO:MOSTRARSALDO"); // off
        pulsar(v, "CanUseProxy");
        pulsar(v, "GLO:USAUSAURLVENTA");
        escribirEn(v, "ProxyUsername", "cajero.proxy");
        escribirEn(v, "ProxyPassword", "Px#2024-clave");
        pulsar(v, "LOC:COMPARTIRUSUARIOS");
        escribirEn(v, "LOC:PATHUSUARIOS", "\\\\servidor\\vexa");

        pulsar(v, "BUTTON2");
        QCOMPARE(mensajes_, QStringList{"Grabado Exitosamente"});
        // The window has closed itself, but w still owns the object, so its result can be read.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());

        const auto r = fakes::configRecord1();
        QVERIFY(r);
        QCOMPARE(r->CODIGO, 1);
        QCOMPARE(r->NUMERODETALLISTA, QString("7001234"));
        QCOMPARE(r->NOMBREDETALLISTA, QString("Abarrotes Don Tito"));
        QCOMPARE(r->TipoImpresora, 2);
        QCOMPARE(r->RS232, 1);
        // The stored value is in lower case although the radio's caption is "Com6".
        QCOMPARE(r->PuertoSerial, QString("com6"));
        QCOMPARE(r->Paridad, QString("N"));
        QCOMPARE(r->DataBits, QString("8"));
        QCOMPARE(r->StopBit, QString("1"));
        QCOMPARE(r->NOUSARLOGINENVENTAPORTARJETA, 1);
        QCOMPARE(glo_.NoUsarLoginEnVenta, 0); // a new record: in force from the next start

        const QByteArray disco = leer(ruta);
        QVERIFY(!disco.contains("Px#2024-clave"));
        // The sealed password is swapped for a fixed marker, but only if it opens to the typed
        // one. If not, the helper hands the file back unchanged and the comparison with the golden
        // fails. All other bytes, including the order of the keys, must match exactly.
        QCOMPARE(conClaveSellada(disco, "Px#2024-clave"), golden("quorest-existente-guardado.ini"));
        QCOMPARE(glo_.LFTM, 3);
        QCOMPARE(glo_.CORTEPAPELTM, 0);
    }

    // Unlike a new record, an existing one puts its sale switches in force at once, so
    // glo_.VistaPreliminarPin becomes 1 with the save. The last two checks show that fields nobody
    // edited keep their values.
    void guardarUnRegistroExistente() {
        agregar(registroGuardado());
        auto w = abrir();
        QVERIFY(w);
        QVERIFY(!w->controlador().esNuevo());
        pulsar(w.get(), "CON:VISTAPRELIMINARDELPIN");
        escribirEn(w.get(), "CON:NOMBREDETALLISTA", "Otro Nombre");
        pulsar(w.get(), "BUTTON2");
        QCOMPARE(mensajes_, QStringList{"Grabado Exitosamente"});
        QCOMPARE(glo_.VistaPreliminarPin, 1);
        const auto r = fakes::configRecord1();
        QCOMPARE(r->NOMBREDETALLISTA, QString("Otro Nombre"));
        QCOMPARE(r->VISTAPRELIMINARDELPIN, 1);
        QCOMPARE(r->PuertoSerial, QString("com2"));
        QCOMPARE(r->CORRELATIVOACTUAL, 900);
    }

    // A value outside a list shows no choice and is kept as it is.
    void unValorFueraDeLaListaNoSeMarcaYSeConserva() {
        Configuracion c = registroGuardado();
        c.PuertoSerial = "com9";
        agregar(c);
        auto w = abrir();
        QVERIFY(w);
        // The search starts at the port's group box, so the radios of the other groups, which do
        // have a choice, are left out.
        for (QRadioButton* r : control<QGroupBox>(w.get(), "CON:PuertoSerial")->findChildren<QRadioButton*>())
            QVERIFY(!r->isChecked());
        // With no radio checked, the save must leave the field alone rather than store an empty
        // choice.
        pulsar(w.get(), "BUTTON2");
        QCOMPARE(fakes::configRecord1()->PuertoSerial, QString("com9"));
    }

    // "Cancelar" after a change: the new line-feed count is in force, quorest.ini and the record keep theirs.
    void cancelarConservaElValorVivoYElArchivo() {
        agregar(registroGuardado());
        const QString ruta = dir_->filePath("quorest.ini");
        {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(golden("quorest-existente.ini"));
        }
        glo_.LFTM = 7;
        auto w = abrir();
        QVERIFY(w);
        // The spin box writes to glo_ on each change, and "Cancelar" does not take that back. The
        // detallista's name typed next lives only in the window's record and is lost on closing.
        control<QSpinBox>(w.get(), "GLO:LFTM")->setValue(9);
        escribirEn(w.get(), "CON:NOMBREDETALLISTA", "No se guarda");
        pulsar(w.get(), "CLOSE");
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(glo_.LFTM, 9);
        QCOMPARE(leer(ruta), golden("quorest-existente.ini"));
        QCOMPARE(fakes::configRecord1()->NOMBREDETALLISTA, QString("Pulperia La Esquina"));
        QVERIFY(mensajes_.isEmpty());
    }

    // A save whose record write fails: "Error al Grabar", quorest.ini still written, the window closes.
    void guardarConFalloDeEscritura() {
        agregar(registroGuardado());
        QSqlQuery q(storage::Database::connection());
        // The trigger makes SQLite reject each update of the table, which stands in for a full
        // disk. The record already exists, so the save goes through an update and hits it.
        QVERIFY(q.exec("CREATE TRIGGER disco_lleno BEFORE UPDATE ON Configuracion "
                       "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
        auto w = abrir();
        QVERIFY(w);
        control<QSpinBox>(w.get(), "GLO:LFTM")->setValue(2);
        escribirEn(w.get(), "CON:NOMBREDETALLISTA", "No se guarda");
        pulsar(w.get(), "BUTTON2");
        QCOMPARE(mensajes_, QStringList{"Error al Grabar"});
        QVERIFY(!w->isVisible());
        // Accepted means that "Guardar" was pressed, not that the record was stored; only the
        // message tells of the failure.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        IniFile ini(dir_->filePath("quorest.ini"));
        QVERIFY(ini.load());
        // No quorest.ini existed before, so this value can only come from the save that failed on
        // the record.
        QCOMPARE(ini.intValue("TM", "LF"), 2);
        QCOMPARE(fakes::configRecord1()->NOMBREDETALLISTA, QString("Pulperia La Esquina"));
    }

    // The choice reaches the entry and glo_.ImpresoraActual at once, but the stored record only
    // with "Guardar". The chooser is given the record's printer as the current one.
    void laImpresoraSeEligeDeLasDelSistema() {
        agregar(registroGuardado());
        impresoras_ = {"TM-T20", "EPSON_LX350"};
        impresoraElegida_ = "EPSON_LX350";
        auto w = abrir();
        QVERIFY(w);
        pulsar(w.get(), "BUTTON3");
        QCOMPARE(llamadasImpresora_, QStringList{"TM-T20,EPSON_LX350|TM-T20"});
        QCOMPARE(control<QLineEdit>(w.get(), "CON:NOMBREIMPRESORA")->text(), QString("EPSON_LX350"));
        QCOMPARE(glo_.ImpresoraActual, QString("EPSON_LX350"));

        impresoraElegida_.reset(); // cancelled: nothing changes
        pulsar(w.get(), "BUTTON3");
        QCOMPARE(control<QLineEdit>(w.get(), "CON:NOMBREIMPRESORA")->text(), QString("EPSON_LX350"));
        pulsar(w.get(), "BUTTON2");
        QCOMPARE(fakes::configRecord1()->NOMBREIMPRESORA, QString("EPSON_LX350"));
    }

    // init() leaves the printer list empty. The window then shows a message and never calls the
    // chooser, so the list passed to elegirImpresora has at least one name.
    void sinImpresorasSeAvisa() {
        auto w = abrir();
        QVERIFY(w);
        pulsar(w.get(), "BUTTON3");
        QVERIFY(llamadasImpresora_.isEmpty());
        QCOMPARE(mensajes_.size(), 1);
        QVERIFY(mensajes_[0].contains("impresoras"));
    }

    void laCarpetaDeUsuariosEmpiezaEnLaCarpetaDeTrabajo() {
        auto w = abrir();
        QVERIFY(w);
        pulsar(w.get(), "BUTTON4");
        carpetaElegida_ = "/srv/compartido";
        pulsar(w.get(), "LOOKUPFILE");
        // The single quotes are part of the title the window passes on, and the chooser starts in
        // the working folder.
        QCOMPARE(llamadasCarpeta_, QStringList{dir_->path() + "|'Folder de usuarios compartidos'"});
        QCOMPARE(control<QLineEdit>(w.get(), "LOC:PATHUSUARIOS")->text(), QString("/srv/compartido"));
        pulsar(w.get(), "BUTTON2");
        // Read back from quorest.ini, not from the window. The folder is stored even though the
        // sharing check box was not touched.
        QCOMPARE(config::LeerUsuariosCompartidos().direccion, QString("/srv/compartido"));
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TstWnConfiguracion)
#include "tst_wnconfiguracion.moc"
