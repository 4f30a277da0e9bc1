// The main window offscreen, driven through its controls' object names, against the authorisation server
// double, the HTTP double and the sign-in kit with scripted answers.
#include "core/ui/AcercaDe.h"
#include "app/main/MainControls.h"
#include "app/ui/MainWindow.h"
#include "sales/link/Hosts.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "fakes/WindowDriving.h"
#include "platform/DeploymentSettings.h"
#include "platform/IniFile.h"
#include "platform/Scrambler.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "platform/ui/BrowserPane.h"
#include "sales/ui/wnFullMovil.h"
#include "sales/ui/wnIPyPuestos.h"
#include "platform/print/PrinterDriver.h"
#include "services/ui/wnRecargaTelePlus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace vexa;
using namespace vexa::login;
using fakes::AuthServerDouble;
using fakes::HttpDouble;
using fakes::HttpResponse;
using fakes::ScriptedReply;
using principal::ControlKind;
using principal::MainControl;
using principal::mainControls;

namespace {

qint64 day(int y, int m, int d) {
    return QDate(1800, 12, 28).daysTo(QDate(y, m, d));
}

const char* kPassword = "clave-1234";

// Closes the next modal window that opens and tells its object name.
QString closeNextModal(QString* seen) {
    QTimer::singleShot(0, [seen] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 3000);
        QWidget* w = QApplication::activeModalWidget();
        *seen = w->objectName();
        w->close();
    });
    return {};
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;
    AuthServerDouble server_;
    HttpDouble web_;
    QList<quint16> pines_, kolbi_, fullmovil_;
    quint16 replyIp_ = 0;
    DeploymentSettings deployment_;
    ScriptedLoginUi* ui_ = nullptr;
    ProcessState glo_;
    QList<link::LinkMessage> messages_;
    int ended_ = 0;
    QList<QUrl> links_;
    QString fileToChoose_;
    std::unique_ptr<ui::MainWindow> window_;
    qint64 anaId_ = 0, luisId_ = 0, evaId_ = 0, pedroId_ = 0;

    static QString portList(const QList<quint16>& ports) {
        QStringList out;
        for (quint16 p : ports)
            out << QString::number(p);
        return out.join(',');
    }

    void writeQuorest(int mostrarSaldo) {
        IniFile ini(dir_.filePath("quorest.ini"));
        ini.setIntValue("cfg", "MostrarSaldo", mostrarSaldo);
        ini.setIntValue("proxy", "UsaUrlVenta", 0);
        QVERIFY(ini.save());
    }

    void scriptServer(const QString& saldo = "1234567") {
        server_.setReply("ReplyIP", ScriptedReply::whole(AuthServerDouble::replyXml({{"IP", "201.200.10.7"}},
                                                                                    "ReplyIPOutput")));
        server_.setReply("act_config", ScriptedReply::whole(
                                           AuthServerDouble::replyXml({{"operacion", "act_config"},
                                                                       {"version", "9"},
                                                                       {"IP1", "10.9.9.1"},
                                                                       {"P1", "12000"},
                                                                       {"url_inf", web_.url("/info2")},
                                                                       {"url_ven", web_.url("/ventas2?id=")},
                                                                       {"url_con", "127.0.0.1"},
                                                                       {"bncr_numero", "100200300"}})));
        server_.setReply("saldo", ScriptedReply::whole(
                                      AuthServerDouble::replyXml({{"operacion", "saldo"},
                                                                  {"saldo", saldo},
                                                                  {"fecha", QString::number(day(2015, 3, 5))},
                                                                  {"hora", "5220001"}})));
    }

    ui::MainWindow& open(const QString& login) {
        ui_->signInAs(login, kPassword);
        ui::EntornoPrincipal e;
        e.mostrar = [this](const link::LinkMessage& m) { messages_ << m; };
        e.alTerminar = [this] { ++ended_; };
        e.elegirArchivo = [this](QWidget*, const QString& title, const QString&, const QString&) {
            messages_ << link::LinkMessage{title, QString()};
            return fileToChoose_;
        };
        e.abrirEnlace = [this](const QUrl& url) { links_ << url; };
        e.quorest = dir_.filePath("quorest.ini");
        e.solicitudes.openTimeoutMs = 3000;
        e.bandeja = false;
        link::CargarServidores(glo_, deployment_); // the hosts and pools, as the start-up loads them
        window_ = std::make_unique<ui::MainWindow>(glo_, deployment_, e);
        return *window_;
    }

    // Opens the window and waits for the opening's three requests to be answered.
    ui::MainWindow& openAndSettle(const QString& login) {
        ui::MainWindow& w = open(login);
        [&] {
            QVERIFY(w.abrir());
            QTRY_COMPARE_WITH_TIMEOUT(server_.requests().size(), 3, 5000);
            QTRY_VERIFY(!w.requests().isBusy() && w.requests().waiting() == 0);
            QTRY_VERIFY(!glo_.IP_PUBLICA.isEmpty());
        }();
        return w;
    }

    // A window shortcut fires only in the active window: tests of a key make the window active first.
    static void activate(QWidget& w) {
        QApplication::setActiveWindow(&w);
        [&] { QVERIFY(QTest::qWaitForWindowActive(&w)); }();
    }

    template <class T> T* child(const QString& name) {
        T* c = window_->findChild<T*>(name);
        [&] { QVERIFY2(c, qPrintable("no control " + name)); }();
        return c;
    }

    QAction* action(const QString& name) { return child<QAction>(name); }
    bool menuShown(const QString& name) { return child<QMenu>(name)->menuAction()->isVisible(); }
    QString zone(int i) { return child<QLabel>(QString("StatusZona%1").arg(i))->text(); }

    storage::Configuracion config() { return fakes::configRecord1OrEmpty(); }

  private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(dir_.isValid());
        QVERIFY(dir_.openTables());

        pines_ = server_.listenMany(2);
        kolbi_ = server_.listenMany(1);
        fullmovil_ = server_.listenMany(1);
        replyIp_ = server_.listen();
        QVERIFY(web_.listen() != 0);
        web_.route("/info",
                   HttpResponse::ok("<html><body><h1>Bienvenido a la red</h1></body></html>", "text/html"));
        web_.route("/info2", HttpResponse::ok("<html><body><p>Otra pagina</p></body></html>", "text/html"));
        web_.route("/ventas/1234567",
                   HttpResponse::ok("<html><body><p>Ventas del dia</p></body></html>", "text/html"));

        deployment_.setValue("ServidorPredeterminado", "127.0.0.1");
        deployment_.setValue("ServidorSistema", "127.0.0.1");
        deployment_.setValue("ServidorWeb", "127.0.0.1");
        deployment_.setValue("PuertosPINES", portList(pines_));
        deployment_.setValue("PuertosKOLBI", portList(kolbi_));
        deployment_.setValue("PuertosFULLMOVIL", portList(fullmovil_));
        deployment_.setValue("PuertoReplyIP", QString::number(replyIp_));
        deployment_.setValue("ClaveMezcla", fakes::TestScrambleKey);
        deployment_.setValue("IdentidadTerminal", "3000000000");
        deployment_.setValue("PaginaRedZun", web_.url("/redzun"));

        // Users: ana (the owner, level 3, every right), eva (a second supervisor, level 2), luis (a clerk of
        // level 1 with the sales report only), pedro (no right to the main window).
        auto addUsers = [this](LoginKit& kit, qint64 sup, QStringList& answers) {
            anaId_ = kit.currentUserId(sup);
            answers << kit.addUser(sup, NewUser{"eva", "Eva Solis", 2, kPassword, kPassword}, &evaId_);
            answers << kit.addUser(sup, NewUser{"luis", "Luis Rojas", 1, kPassword, kPassword}, &luisId_);
            answers << kit.addUser(sup, NewUser{"pedro", "Pedro Vega", 1, kPassword, kPassword}, &pedroId_);
            answers << kit.saveRights(sup, "Main",
                                      {{anaId_, 0x1F}, {evaId_, 1 | 4}, {luisId_, 1 | 2}, {pedroId_, 0}});
        };
        QString why;
        QVERIFY2(fakes::setUpUsers(dir_.path(), "ana", "Ana Mora", kPassword, addUsers, &why),
                 qPrintable(why));
    }

    void init() {
        glo_ = ProcessState{};
        messages_.clear();
        links_.clear();
        ended_ = 0;
        fileToChoose_.clear();
        server_.clearReplies();
        server_.clearRecords();
        web_.clearRecords();
        scriptServer();
        writeQuorest(0);
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);

        storage::Configuracion c;
        c.CODIGO = 1;
        c.IP = "10.0.0.1";
        c.NUMERODETALLISTA = "1234567";
        c.NOMBREDETALLISTA = "Pulperia La Esquina";
        c.VERSIONCONFIGURACION = 5;
        c.URLINFORMACION = web_.url("/info");
        c.URLVENTAS = web_.url("/ventas/");
        c.PuertoSerial = "com1";
        c.Paridad = "N";
        c.DataBits = "8";
        c.StopBit = "1";
        QString why;
        QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
    }

    void cleanup() {
        window_.reset();
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
    }

    void cleanupTestCase() { ds_CloseTables(); }

    // ---- opening ----

    void cancelledSignInOpensNothing() {
        ui_->cancelSignIn();
        ui::MainWindow& w = open("x");
        ui_->signIns.clear();
        ui_->cancelSignIn();
        QVERIFY(!w.abrir());
        QVERIFY(!w.isVisible());
        QVERIFY(server_.requests().isEmpty());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QCOMPARE(ui_->titles.value(0), QString("QRCliente | Main"));
    }

    void userWithoutTheOpenRightIsRefused() {
        ui::MainWindow& w = open("pedro");
        QVERIFY(!w.abrir());
        QVERIFY(!w.isVisible());
        QCOMPARE(ui_->messages.size(), 1);
        QCOMPARE(ui_->messages.at(0).first, QString("AccessRestricted"));
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QVERIFY(server_.requests().isEmpty());
    }

    void missingConfigurationRecordShowsItsMessage() {
        QString why;
        QVERIFY2(fakes::replaceConfig(std::nullopt, &why), qPrintable(why));
        ui::MainWindow& w = open("ana");
        QVERIFY(!w.abrir());
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).title, QString("Error"));
        QCOMPARE(messages_.at(0).text, QString("Error con archivo de configuracion!"));
        QVERIFY(glo_.colaAPPNUM.isEmpty());
    }

    // The opened window: its caption, named menus, product buttons with their captions, tabs and status zones
    // are there and visible; a grab of it is a real picture.
    void openedWindowShowsItsParts() {
        ui::MainWindow& w = openAndSettle("ana");
        QCOMPARE(w.windowTitle(), QString("Trovenza v1.28.8"));
        QVERIFY(!QPixmap(":/main/zun48.png").isNull()); // the program's own pictures are built in
        QVERIFY(!w.windowIcon().pixmap(48).isNull());
        QVERIFY(w.isVisible());
        const QStringList menus = {"SUPERVISOR", "REPORTES", "SERVICIOSPUBLICOS"};
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"Supervisor", "&Acciones", "Servicios Publicos"}));
        for (const QString& m : menus)
            QVERIFY2(menuShown(m), qPrintable(m));
        const QList<QPair<QString, QString>> products = {
            {"BTNVENTAZUN", "VIAJERA 1199"},
            {"BUTTON9", "ICE PREPAGO MOVIL"},
            {"BUTTON8", "RACSA Internet"},
            {"BTNACTIVARFM", "Recargas y activaciones de fullmovil"},
            {"BTNVENTAMULTIFON", "PINES"},
            {"BTNVENTATELECARD", "Activaciones Kolbi"},
            {"BTNWEBREDZUN", "Pagina WEB Red ZUN"},
            {"BUTTON36", "Vender ofertas Yuplon"},
            {"BUTTON40", "tele-plus"},
            {"BUTTON38", "Registro Unico"},
            {"BUTTON38:2", "Junta de Proteccion Social"},
            {"BUTTON39", "TITI ONLINE"},
            {"BTNVENTATIGO", "ICE K\u00f6lbi Tiempo Aire"},
        };
        for (const auto& [name, caption] : products) {
            auto* b = child<QAbstractButton>(name);
            QCOMPARE(b->text(), caption);
            QVERIFY2(b->isVisible(), qPrintable(name));
            QVERIFY2(!b->icon().isNull(), qPrintable(name));
        }
        auto* sheet = child<QTabWidget>("SHEET1");
        QCOMPARE(sheet->count(), 4);
        const QStringList tabNames = {"TAB1", "TAB2", "TAB3", "TAB6"};
        const QStringList tabTexts = {"&Informaci\u00f3n", "&Bitacora", "Bitacora", "Bitacora"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(sheet->widget(i)->objectName(), tabNames.at(i));
            QCOMPARE(sheet->tabText(i), tabTexts.at(i));
        }
        QVERIFY(child<QLabel>("StatusZona1")->isVisible());
        QVERIFY(child<QLabel>("StatusZona2")->isVisible());
        QCOMPARE(child<QAbstractButton>("BUTTON5")->text(), QString("F10 = Salir"));
        QVERIFY(!child<QAbstractButton>("BUTTON34")->isVisible());
        const QImage picture = w.grab().toImage();
        QVERIFY(!picture.isNull() && picture.width() > 200 && picture.height() > 200);
        if (qEnvironmentVariableIsSet("VEXA_GRAB")) // to look at it as a person would
            picture.save(qEnvironmentVariable("VEXA_GRAB"));
    }

    // On a 1024 or a 1366 pixel wide screen every product button is in sight, whole, inside the window: the
    // band wraps into rows instead of running off the right edge.
    void productBandFitsTheScreen_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1024 x 768") << 1024;
        QTest::newRow("1366 x 768") << 1366;
    }
    void productBandFitsTheScreen() {
        QFETCH(int, width);
        ui::MainWindow& w = openAndSettle("ana");
        w.resize(width, 768);
        QTRY_COMPARE(w.width(), width);
        QTest::qWait(0);
        auto* band = child<QWidget>("BandaProductos");
        const QRect inside = w.rect();
        int buttons = 0;
        for (const MainControl& c : mainControls()) {
            if (c.kind != ControlKind::ProductButton)
                continue;
            auto* b = child<QAbstractButton>(c.name);
            QVERIFY2(b->isVisible(), qPrintable(c.name));
            const QRect placed(b->mapTo(&w, QPoint(0, 0)), b->size());
            QVERIFY2(inside.contains(placed),
                     qPrintable(QString("%1 at %2,%3 %4x%5 in a window %6 wide")
                                    .arg(c.name)
                                    .arg(placed.x())
                                    .arg(placed.y())
                                    .arg(placed.width())
                                    .arg(placed.height())
                                    .arg(width)));
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(c.name + " is cut"));
            ++buttons;
        }
        QCOMPARE(buttons, 13);
        QVERIFY(band->height() < 768 / 2); // the sheet below keeps most of the screen
        QVERIFY(child<QAbstractButton>("BTNVENTATIGO")->isVisible());
    }

    // The opening's requests reach the server byte for byte, and their replies update the configuration
    // record, the hosts, the public address and the status bar.
    void openingRequestsAndTheirReplies() {
        ui::MainWindow& w = openAndSettle("ana");
        QTRY_COMPARE(server_.requests().size(), 3);
        // The address discovery has a client of its own: it may reach the server before or after act_config.
        // The service client's requests come one after the other.
        QList<fakes::ReceivedRequest> reqs;
        for (const auto& r : server_.requests())
            if (r.root == "ReplyIP")
                reqs.prepend(r);
            else
                reqs.append(r);
        QCOMPARE(reqs.at(0).port, replyIp_);
        QCOMPARE(reqs.at(0).raw, QByteArray("<ReplyIP>\r\n"
                                            "  <NumeroVendedor>1234567</NumeroVendedor></ReplyIP>"));
        // act_config: the terminal identity travels scrambled; scrambling it again gives the identity back.
        const QByteArray act = reqs.at(1).raw;
        const QByteArray head = "<?xml version=\"1.0\" ?>\r\n"
                                "<raiz>\r\n"
                                "  <vexa_version>1.28.8</vexa_version>\r\n"
                                "  <operacion>act_config</operacion>\r\n"
                                "  <detallista>1234567</detallista>  \r\n"
                                "  <chksm>";
        const QByteArray tail = "</chksm>\r\n</raiz>";
        QVERIFY2(act.startsWith(head) && act.endsWith(tail), act.constData());
        const QString chksm =
            QString::fromLatin1(act.mid(head.size(), act.size() - head.size() - tail.size()));
        QCOMPARE(chksm.size(), 10);
        QCOMPARE(Scrambler(fakes::TestScrambleKey).apply(chksm), QString("3000000000"));
        QVERIFY(pines_.contains(reqs.at(1).port));
        QCOMPARE(reqs.at(2).raw, QByteArray("<?xml version=\"1.0\" ?>\r\n"
                                            "<raiz>\r\n"
                                            "  <operacion>saldo</operacion>\r\n"
                                            "  <detallista>1234567</detallista>  \r\n"
                                            "</raiz>"));
        QVERIFY(messages_.isEmpty()); // everything of the opening is silent

        // act_config version 9 > 5: the record is rewritten; url_con names a host: every host moves there.
        const storage::Configuracion c = config();
        QCOMPARE(c.VERSIONCONFIGURACION, qint64(9));
        QCOMPARE(c.IP, QString("10.9.9.1"));
        QCOMPARE(c.PUERTO, QString("12000"));
        QCOMPARE(c.URLINFORMACION, web_.url("/info2"));
        QCOMPARE(w.controller().configuracion().URLVENTAS, web_.url("/ventas2?id="));
        QCOMPARE(glo_.NUMEROBNCR, QString("100200300"));
        QCOMPARE(glo_.ServidorReserva4, QString("127.0.0.1"));
        QCOMPARE(glo_.ServidorKolbi, QString("127.0.0.1"));
        QCOMPARE(glo_.IP_PUBLICA, QString("201.200.10.7"));
        QCOMPARE(glo_.colaAPPNUM.size(), 1);

        // The silent balance: level 3 sees it with MostrarSaldo 0.
        QCOMPARE(zone(1), QString("Usuario: Ana Mora"));
        QTRY_COMPARE(zone(2), QString("Saldo:       1,234,567"));
        QVERIFY(action("SUPERVISORCONSULTARSALDO")->isVisible());

        // The information page of the record at opening shows in the browser.
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido a la red"));
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), web_.url("/info"));
    }

    void balanceDisplay_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("mostrarSaldo");
        QTest::addColumn<bool>("shown");
        QTest::newRow("level 3, MostrarSaldo 0") << "ana" << 0 << true;
        QTest::newRow("level 2, MostrarSaldo 0") << "eva" << 0 << false;
        QTest::newRow("level 1, MostrarSaldo 0") << "luis" << 0 << false;
        QTest::newRow("level 1, MostrarSaldo 1") << "luis" << 1 << true;
    }
    void balanceDisplay() {
        QFETCH(QString, login);
        QFETCH(int, mostrarSaldo);
        QFETCH(bool, shown);
        writeQuorest(mostrarSaldo);
        openAndSettle(login);
        QTRY_VERIFY(server_.requests().size() == 3);
        QTest::qWait(20);
        QCOMPARE(zone(2), shown ? QString("Saldo:       1,234,567") : QString());
        QCOMPARE(action("SUPERVISORCONSULTARSALDO")->isVisible(), shown);
        if (!shown)
            QVERIFY(!window_->trigger("SUPERVISORCONSULTARSALDO"));
    }

    void rightsHideTheirControls_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<bool>("reporte");
        QTest::addColumn<bool>("reimpresion");
        QTest::newRow("owner") << "ana" << true << true << true;
        QTest::newRow("supervisor without reports") << "eva" << true << false << false;
        QTest::newRow("clerk") << "luis" << false << true << false;
    }
    void rightsHideTheirControls() {
        QFETCH(QString, login);
        QFETCH(bool, supervisor);
        QFETCH(bool, reporte);
        QFETCH(bool, reimpresion);
        openAndSettle(login);
        QCOMPARE(menuShown("SUPERVISOR"), supervisor);
        QCOMPARE(action("ACCIONESVENTASDIARIALOCAL")->isVisible(), reporte);
        QCOMPARE(action("SUPERVISORREIMPRIMIRULTIMOBOLETO")->isVisible(), reimpresion);
        if (!supervisor) {
            // Hidden controls refuse however they are triggered.
            QVERIFY(!window_->trigger("SUPERVISORCONFIG"));
            QVERIFY(!window_->trigger("SUPERVISORAGREGARUSUARIOS"));
            QVERIFY(!window_->trigger("SUPERVISORIMPORTARUSUARIOS"));
            action("SUPERVISORAGREGARUSUARIOS")->trigger();
            QCOMPARE(ui_->usersWindows, 0);
            // Ctrl+F8 needs a supervisor. The key is what is tested: the window is made the active one first.
            activate(*window_);
            QTest::keyClick(window_.get(), Qt::Key_F8, Qt::ControlModifier);
            QVERIFY(ui_->accessWindows.isEmpty());
            QCOMPARE(ui_->messages.size(), 1);
            QCOMPARE(ui_->messages.at(0).first, QString("AccessRestricted"));
        }
    }

    // A supervisor takes away her own "Menu Supervisor" right in the rights window (Ctrl+F8): the menu goes
    // at once; and a right given back from elsewhere shows again when the window regains focus.
    void rightsChangeThroughCtrlF8AndFocus() {
        ui::MainWindow& w = openAndSettle("eva");
        QVERIFY(menuShown("SUPERVISOR"));
        ui_->onAccess = [this](LoginKit& kit, const QString& area, const QStringList&, qint64 handle) {
            QCOMPARE(kit.saveRights(handle, area, {{evaId_, 1}}), QString());
        };
        activate(w);
        QTest::keyClick(&w, Qt::Key_F8, Qt::ControlModifier);
        QCOMPARE(ui_->accessWindows, QStringList{"Main"});
        QVERIFY(!menuShown("SUPERVISOR"));

        // Another supervisor gives the right back; the window learns it when it gains focus.
        LoginKit& kit = LoginKit::process();
        ScriptedLoginUi other;
        other.signInAs("ana", kPassword);
        kit.setUi(&other);
        const qint64 sup = ds_LoginText("QRCliente | Main", "Main");
        QCOMPARE(kit.saveRights(sup, "Main", {{evaId_, 1 | 4}}), QString());
        ds_Logout(sup);
        kit.setUi(ui_);
        QVERIFY(!menuShown("SUPERVISOR"));
        QEvent activation(QEvent::ActivationChange);
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.isActiveWindow());
        QApplication::sendEvent(&w, &activation);
        QTRY_VERIFY(menuShown("SUPERVISOR"));
    }

    // ---- the controls that work now reach their targets ----

    void supervisorMenuItems() {
        ui::MainWindow& w = openAndSettle("ana");
        QVERIFY(w.trigger("SUPERVISORAGREGARUSUARIOS"));
        QCOMPARE(ui_->usersWindows, 1);

        QString seen;
        closeNextModal(&seen);
        action("SUPERVISORIMPORTARUSUARIOS")->trigger();
        QCOMPARE(seen, QString("ImportarUsuarios"));

        seen.clear();
        closeNextModal(&seen);
        action("SUPERVISORCONFIG")->trigger();
        QCOMPARE(seen, QString("wnConfiguracion"));
    }

    void changePasswordAndAbout() {
        ui::MainWindow& w = openAndSettle("ana");
        action("SUPERVISORCAMBIARCLAVE")->trigger();
        QCOMPARE(ui_->titles.size(), 2); // the sign-in, then the password change
        QVERIFY(ui_->titles.at(1) != ui_->titles.at(0));

        // About: who the terminal is, with what the server told the main window.
        QPointer<QWidget> about;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            about = QApplication::activeModalWidget();
            QCOMPARE(about->objectName(), QString("AcercaDe"));
            QCOMPARE(about->windowTitle(), QString("Acerca de..."));
            QCOMPARE(about->findChild<QLabel*>("CON:NUMERODETALLISTA")->text(), QString("1234567"));
            QCOMPARE(about->findChild<QLabel*>("CON:NOMBREDETALLISTA")->text(),
                     QString("Pulperia La Esquina"));
            QCOMPARE(about->findChild<QLabel*>("GLO:NUMEROBNCR")->text(), QString("100200300"));
            QCOMPARE(about->findChild<QLabel*>("GLO:IP_PUBLICA")->text(), QString("201.200.10.7"));
            QCOMPARE(about->findChild<QLabel*>("VERSION")->text(), QString("v1.28.6 (07/10/2014)"));
            QTest::mouseClick(about->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
        });
        QVERIFY(w.trigger("ACCIONESACERCADE"));
        QVERIFY(!about || !about->isVisible());
    }

    void consultarSaldoShowsTheBalance() {
        ui::MainWindow& w = openAndSettle("ana");
        server_.setReply("saldo", ScriptedReply::whole(
                                      AuthServerDouble::replyXml({{"operacion", "saldo"},
                                                                  {"saldo", "999"},
                                                                  {"fecha", QString::number(day(2015, 3, 5))},
                                                                  {"hora", "5220001"}})));
        QTRY_COMPARE(zone(2), QString("Saldo:       1,234,567"));
        action("SUPERVISORCONSULTARSALDO")->trigger();
        QTRY_COMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text,
                 QString("Su SALDO a 05/03/2015 : 02:30 PM es de             999 Colones"));
        QCOMPARE(zone(2), QString("Saldo:       1,234,567")); // the status bar stays as it was
        QCOMPARE(server_.requests().last().operation, QString("saldo"));
        Q_UNUSED(w);
    }

    void changeOfUser() {
        ui::MainWindow& w = openAndSettle("ana");
        QVERIFY(menuShown("SUPERVISOR"));
        const qint64 handle = glo_.APPNUM;
        QSignalSpy local(&w, &ui::MainWindow::registroLocalRefrescar);
        ui_->changeLoginTo("luis", kPassword);
        action("ACCIONESCAMBIARDEUSUARIO")->trigger();
        QCOMPARE(glo_.APPNUM, handle);
        QCOMPARE(w.controller().UsuarioActual(), QString("luis"));
        QCOMPARE(zone(1), QString("Usuario: Luis Rojas"));
        QCOMPARE(zone(2), QString()); // level 1 with MostrarSaldo 0
        QVERIFY(!menuShown("SUPERVISOR"));
        QVERIFY(!action("SUPERVISORCONSULTARSALDO")->isVisible());
        QCOMPARE(local.count(), 1);
        QCOMPARE(ended_, 0);

        // A change to a user without the open right ends the program.
        ui_->changeLoginTo("pedro", kPassword);
        action("ACCIONESCAMBIARDEUSUARIO")->trigger();
        QCOMPARE(ended_, 1);
        QVERIFY(!w.isVisible());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QCOMPARE(ui_->messages.last().first, QString("AccessRestricted"));
    }

    void ventasDiariasWebAndTheBrowser() {
        ui::MainWindow& w = openAndSettle("ana");
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido"));
        // The window's copy of the record took the server's new sales address: put the old one back for the
        // test.
        storage::Configuracion c = w.controller().configuracion();
        c.URLVENTAS = web_.url("/ventas/");
        w.controller().setConfiguracion(c);
        action("REPORTESVENTASDIARIAS")->trigger();
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), web_.url("/ventas/1234567"));
        QTRY_VERIFY(w.browser()->pageText().contains("Ventas del dia"));
        QCOMPARE(child<QTabWidget>("SHEET1")->currentIndex(), 0);

        // Back, forward and reload through the browser bar.
        QTest::mouseClick(child<QAbstractButton>("HTMLBACKBUTTON"), Qt::LeftButton);
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido"));
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), web_.url("/info"));
        QTest::mouseClick(child<QAbstractButton>("HTMLFORWARDBUTTON"), Qt::LeftButton);
        QTRY_VERIFY(w.browser()->pageText().contains("Ventas del dia"));
        const int before = int(web_.requests().size());
        QTest::mouseClick(child<QAbstractButton>("HTMLREFRESHBUTTON"), Qt::LeftButton);
        QTRY_COMPARE(int(web_.requests().size()), before + 1);

        // Enter in the address entry shows the address typed; Ctrl+Enter completes it first.
        auto* path = child<QLineEdit>("FEPATH");
        path->setText(web_.url("/info2"));
        QTest::keyClick(path, Qt::Key_Return);
        QTRY_VERIFY(w.browser()->pageText().contains("Otra pagina"));
        path->setText("ejemplo");
        QTest::keyClick(path, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(path->text(), QString("http://www.ejemplo.com/"));
        w.browser()->stop(); // never leaves the loopback: the page is not awaited
    }

    void fileViewer() {
        ui::MainWindow& w = openAndSettle("ana");
        QTRY_VERIFY(w.browser()->pageText().contains("Bienvenido"));
        const QString file = dir_.filePath("nota.html");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body><p>Nota local del cajero</p></body></html>");
        }
        fileToChoose_ = file;
        QTest::mouseClick(child<QAbstractButton>("FEFILELOOKUP"), Qt::LeftButton);
        QCOMPARE(messages_.last().title, QString("Choose File to View"));
        QVERIFY(w.browser()->pageText().contains("Nota local del cajero"));
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), file);
        QCOMPARE(w.browser()->lastFolder(), dir_.path());

        // Cancel keeps what was there.
        fileToChoose_.clear();
        QTest::mouseClick(child<QAbstractButton>("FEFILELOOKUP"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>("FEPATH")->text(), file);
        QVERIFY(w.browser()->pageText().contains("Nota local del cajero"));
    }

    void hyperlinks() {
        openAndSettle("ana");
        QVERIFY(child<QAbstractButton>("BTNWEBREDZUN")->isEnabled());
        QTest::mouseClick(child<QAbstractButton>("BTNWEBREDZUN"), Qt::LeftButton);
        QCOMPARE(links_, QList<QUrl>{QUrl(web_.url("/redzun"))});
        // No call-centre page in this deployment: the item is disabled and does nothing.
        QVERIFY(!action("ACCIONESLLAMAGRATISCALLCENTER")->isEnabled());
        QVERIFY(!window_->trigger("ACCIONESLLAMAGRATISCALLCENTER"));
        QCOMPARE(links_.size(), 1);
    }

    // ---- the table of actions ----

    void unregisteredWindowsAreDisabled() {
        ui::MainWindow& w = openAndSettle("ana");
        const QStringList disabled = {"BTNVENTAZUN",      "BUTTON9",          "BUTTON8",  "BTNACTIVARFM",
                                      "BTNVENTAMULTIFON", "BTNVENTATELECARD", "BUTTON36", "BUTTON40",
                                      "BUTTON38",         "BUTTON38:2",       "BUTTON39", "BTNVENTATIGO",
                                      "BTNPAGOSANAA",     "BUTTON41"};
        for (const QString& name : disabled) {
            auto* b = child<QAbstractButton>(name);
            QVERIFY2(b->isVisible() && !b->isEnabled(), qPrintable(name));
            QVERIFY(!w.trigger(name));
        }
        for (const char* name :
             {"ACCIONESTIGORECARGA", "SUPERVISORREIMPRIMIRULTIMOBOLETO", "SUPERVISORVENTASPORTARJETA",
              "ACCIONESVENTASDIARIALOCAL", "SERVICIOSPUBLICOSICETELEFONIA"}) {
            QVERIFY2(action(name)->isVisible() && !action(name)->isEnabled(), qPrintable(name));
            QVERIFY(!w.trigger(name));
        }
        // The live ones.
        for (const char* name : {"SUPERVISORAGREGARUSUARIOS", "SUPERVISORIMPORTARUSUARIOS",
                                    "SUPERVISORCONFIG", "SUPERVISORCAMBIARCLAVE", "ACCIONESCAMBIARDEUSUARIO",
                                    "REPORTESVENTASDIARIAS", "SUPERVISORCONSULTARSALDO", "ACCIONESACERCADE",
                                    "ACCIONESACTUALIZARPROGRAMA"})
            QVERIFY2(action(name)->isEnabled(), qPrintable(name));
        for (const char* name : {"BUTTON6", "BUTTON5"})
            QVERIFY2(child<QAbstractButton>(name)->isEnabled(), qPrintable(name));
    }

    // Registering a window's name enables every control that opens it, and only those; each registered name
    // is opened by at least one control.
    void registeringAWindowEnablesItsControls() {
        ui::MainWindow& w = openAndSettle("ana");
        const QStringList names = principal::actionNames();
        QVERIFY(names.contains("wnTeleMas") && names.contains("wnConfiguracion"));
        for (const QString& name : names) {
            if (w.hasAction(name))
                continue; // the test's own registrations
            QStringList opens;
            for (const MainControl& c : mainControls())
                if (c.action == name && c.kind != ControlKind::Menu)
                    opens << c.name;
            QVERIFY2(!opens.isEmpty(), qPrintable(name + " is opened by no control"));
            auto enabled = [&](const QString& control) {
                if (auto* b = window_->findChild<QAbstractButton*>(control))
                    return b->isEnabled();
                return action(control)->isEnabled();
            };
            for (const QString& control : opens)
                QVERIFY2(!enabled(control), qPrintable(control + " is enabled before " + name));
            w.setAction(name, [](QWidget*, const QString&) -> QWidget* { return nullptr; });
            for (const QString& control : opens)
                QVERIFY2(enabled(control), qPrintable(control + " stays disabled after " + name));
        }
        // A control whose window is not registered stays disabled.
        QVERIFY(!child<QAbstractButton>("BTNVENTATIGO")->isEnabled() || w.hasAction("wnTeleMas"));
    }

    // After a change of user the status bar shows the new user and the balance as that user may see it.
    void balanceDisplayAfterAChangeOfUser() {
        ui::MainWindow& w = openAndSettle("luis"); // level 1, MostrarSaldo 0: no balance
        QCOMPARE(zone(1), QString("Usuario: Luis Rojas"));
        QCOMPARE(zone(2), QString());
        ui_->changeLoginTo("ana", kPassword);
        action("ACCIONESCAMBIARDEUSUARIO")->trigger();
        QCOMPARE(w.controller().UsuarioActual(), QString("ana"));
        QCOMPARE(zone(1), QString("Usuario: Ana Mora"));
        QTRY_COMPARE(zone(2), QString("Saldo:       1,234,567"));
        QVERIFY(action("SUPERVISORCONSULTARSALDO")->isVisible());
    }

    // What the terminal cannot send (Windows-1252 has no byte for it) is refused where it is typed: in the main
    // window's own entries and in those of every window it opens, dialogs opened later included.
    void entriesRefuseWhatTheTerminalCannotSend() {
        ui::MainWindow& w = openAndSettle("ana");
        auto* busqueda = child<QLineEdit>("LOC:NUMEROBUSQUEDA");
        QVERIFY(busqueda);
        busqueda->clear();
        fakes::teclear(busqueda, QString::fromUtf8("88Ŧ 8漢"));
        QCOMPARE(busqueda->text(), QString("88 8"));

        QPointer<QWidget> abierta;
        w.setAction("wnVentasPorTarjeta", [&](QWidget* parent, const QString&) -> QWidget* {
            auto* g = new QWidget(parent);
            g->setObjectName("wnVentasPorTarjeta");
            auto* e = new QLineEdit(g);
            e->setObjectName("ENTRADA");
            abierta = g;
            return g;
        });
        QVERIFY(w.trigger("SUPERVISORVENTASPORTARJETA"));
        QVERIFY(abierta);
        auto* entrada = abierta->findChild<QLineEdit*>("ENTRADA");
        fakes::teclear(entrada, QString::fromUtf8("José Ŧ€"));
        QCOMPARE(entrada->text(), QString::fromUtf8("José €"));
        // A dialog the window opens afterwards.
        QDialog dialogo(abierta);
        auto* nombre = new QLineEdit(&dialogo);
        dialogo.show();
        nombre->insert(QString::fromUtf8("Ana 漢")); // pasted whole, refused whole
        QCOMPARE(nombre->text(), QString());
        nombre->insert(QString::fromUtf8("Ana Ñ"));
        QCOMPARE(nombre->text(), QString::fromUtf8("Ana Ñ"));
        abierta->close();
    }

    void registeredWindowsOpenWithTheirParameter() {
        ui::MainWindow& w = openAndSettle("ana");
        QStringList opened;
        w.setAction("wnTeleMas", [&](QWidget* parent, const QString& parameter) -> QWidget* {
            opened << parameter;
            auto* d = new QDialog(parent);
            d->setObjectName("wnTeleMas");
            return d;
        });
        QSignalSpy local(&w, &ui::MainWindow::registroLocalRefrescar);
        QSignalSpy web(&w, &ui::MainWindow::registroWebRefrescar);
        for (const char* name : {"BUTTON9", "BTNVENTATIGO", "BUTTON38:2"})
            QVERIFY(child<QAbstractButton>(name)->isEnabled());

        QString seen;
        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BTNVENTATIGO"), Qt::LeftButton); // Kolbi top-up: both logs
        QCOMPARE(seen, QString("wnTeleMas"));
        QCOMPARE(local.count(), 1);
        QCOMPARE(web.count(), 1);
        QCOMPARE(w.controller().FechaBitacora, QDate::currentDate());

        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BUTTON38:2"),
                          Qt::LeftButton); // Tuyo top-up: local log only
        QCOMPARE(local.count(), 2);
        QCOMPARE(web.count(), 1);

        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BUTTON9"), Qt::LeftButton);
        QCOMPARE(opened, (QStringList{"1", "3", "0"}));

        // A separate window: the main window does not wait for it.
        w.setAction("wnVentasPorTarjeta", [&](QWidget* parent, const QString&) -> QWidget* {
            auto* g = new QWidget(parent);
            g->setObjectName("wnVentasPorTarjeta");
            return g;
        });
        QVERIFY(w.trigger("SUPERVISORVENTASPORTARJETA"));
        auto* graphs = w.findChild<QWidget*>("wnVentasPorTarjeta");
        QVERIFY(graphs && graphs->isVisible() && graphs->isWindow());
        QVERIFY(!graphs->isModal());
        graphs->close();

        // IPs y Puertos with the real port pools window.
        w.setAction("wnIPyPuestos", [this](QWidget* parent, const QString&) -> QWidget* {
            return new wnIPyPuestos(glo_, parent);
        });
        seen.clear();
        closeNextModal(&seen);
        QTest::mouseClick(child<QAbstractButton>("BUTTON41"), Qt::LeftButton);
        QVERIFY(!seen.isEmpty());
    }

    // Full Movil's "Recarga": the top-up window in mode "2"; when it closes, the Full Movil window closes and
    // the main window reads both logs again.
    void fullMovilRecargaReturnsToTheMainWindow() {
        ui::MainWindow& w = openAndSettle("ana");
        QStringList modos;
        w.setAction("wnFullMovil", wnFullMovil::fabrica(deployment_, [&](QWidget* parent, const QString& modo) {
            modos << modo;
            auto* t = new QWidget(parent);
            t->setObjectName("wnTeleMas");
            return t;
        }));
        QSignalSpy local(&w, &ui::MainWindow::registroLocalRefrescar);
        QSignalSpy web(&w, &ui::MainWindow::registroWebRefrescar);
        QStringList vistas;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 3000);
            QWidget* fm = QApplication::activeModalWidget();
            vistas << fm->objectName();
            QTest::mouseClick(fm->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != fm, 3000);
            vistas << QApplication::activeModalWidget()->objectName();
            QApplication::activeModalWidget()->close();
        });
        QTest::mouseClick(child<QAbstractButton>("BTNACTIVARFM"), Qt::LeftButton);
        QCOMPARE(vistas, (QStringList{"wnFullMovil", "wnTeleMas"}));
        QCOMPARE(modos, QStringList{"2"});
        QCOMPARE(local.count(), 1);
        QCOMPARE(web.count(), 1);
        QVERIFY(!w.findChild<wnFullMovil*>());
    }

    // ---- the end of the program ----

    void endingButtons_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esconder") << "BUTTON6";
        QTest::newRow("F10 = Salir") << "BUTTON5";
        QTest::newRow("F10 key") << "F10";
        QTest::newRow("close request") << "close";
    }
    void endingButtons() {
        QFETCH(QString, how);
        ui::MainWindow& w = openAndSettle("ana");
        QSignalSpy ended(&w, &ui::MainWindow::terminado);
        if (how == "F10") {
            activate(w);
            QTest::keyClick(&w, Qt::Key_F10);
        }
        else if (how == "close")
            w.close();
        else
            QTest::mouseClick(child<QAbstractButton>(how), Qt::LeftButton);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended_, 1);
        QVERIFY(!w.isVisible());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
        QCOMPARE(glo_.APPNUM, qint64(0));
        QVERIFY(!w.trigger("SUPERVISORCONSULTARSALDO")); // nothing acts any more
    }

    void socketAbajoEndsTheProgram() {
        server_.setReply("saldo", ScriptedReply::socketAbajo());
        ui::MainWindow& w = open("ana");
        QVERIFY(w.abrir());
        QTRY_COMPARE_WITH_TIMEOUT(ended_, 1, 5000);
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(messages_.at(0).text, QString("Servicio de venta de PINES esta caido"));
        QVERIFY(!w.isVisible());
        QVERIFY(glo_.colaAPPNUM.isEmpty());
    }

    void serverMessagesTab() {
        ui::MainWindow& w = openAndSettle("ana");
        glo_.MENSAJESERVIDOR = "Mensaje nuevo\nMensaje viejo";
        child<QTabWidget>("SHEET1")->setCurrentIndex(1);
        QCOMPARE(child<QPlainTextEdit>("GLO:MENSAJESERVIDOR")->toPlainText(), glo_.MENSAJESERVIDOR);
        Q_UNUSED(w);
    }

    // "tele-plus" opens the TelePlus window; its "Pagos" takes a collection to the server and records it.
    void telePlusFromItsButton() {
        ui::MainWindow& w = openAndSettle("ana");
        QVERIFY(!child<QAbstractButton>("BUTTON40")->isEnabled());
        RecordingPrinterDriver driver;
        clerk::ScriptedQuestion question(false);
        QList<link::LinkMessage> shown;
        EntornoVentanaTelePlus e;
        e.mostrar = [&](const link::LinkMessage& m) { shown << m; };
        e.pregunta = &question;
        e.impresora = &driver;
        e.confirmar = [](QWidget*, const teleplus::Confirmacion&) { return true; };
        e.intervaloTickMs = 0;
        e.openTimeoutMs = 3000;
        w.setAction("wnTeleplus", wnTeleplus::fabrica(glo_, deployment_, e));
        QVERIFY(child<QAbstractButton>("BUTTON40")->isEnabled());
        server_.queueReply("teleplus", ScriptedReply::whole(AuthServerDouble::replyXml(
                                           {{"operacion", "teleplus"},
                                            {"correlativo", "123456"},
                                            {"idtrans", "4711"},
                                            {"identity", "ABC"},
                                            {"valor", "5000.00"},
                                            {"dias_exp", "30"},
                                            {"errorcode", "00"},
                                            {"errordes", "Pago aplicado"}})));
        QString menuTitle;
        bool recorded = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 3000);
            QWidget* menu = QApplication::activeModalWidget();
            menuTitle = menu->windowTitle();
            ui_->signInAs("ana", kPassword);
            QTest::mouseClick(menu->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
            QPointer<wnRecargaTelePlus> pagos = menu->findChild<wnRecargaTelePlus*>();
            if (pagos) {
                QTest::keyClicks(pagos->findChild<QLineEdit*>("LOC:NOMBRE"), "Luis Mora");
                QTest::keyClicks(pagos->findChild<QLineEdit*>("LOC:VALOR"), "5000");
                QTest::mouseClick(pagos->findChild<QAbstractButton*>("BUTTON1"), Qt::LeftButton);
                recorded = QTest::qWaitFor([&] { return !pagos; }, 5000);
            }
            menu->close();
        });
        QTest::mouseClick(child<QAbstractButton>("BUTTON40"), Qt::LeftButton);
        QCOMPARE(menuTitle, QString("Teleplus"));
        QVERIFY(recorded);
        QCOMPARE(server_.requests().last().operation, QString("teleplus"));
        QVERIFY(server_.requests().last().raw.contains("<tp_nombre>Luis Mora</tp_nombre>"));
        const auto rows = storage::TypedTable<storage::Ventas>().all();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NumeroSerieTarjeta, QString("ABC-4711"));
        QCOMPARE(question.asked.size(), 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
