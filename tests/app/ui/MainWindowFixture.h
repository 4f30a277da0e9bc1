// The main window offscreen, driven through its controls' object names, against the authorisation server
// double, the HTTP double and the sign-in kit with scripted answers: the fixture the main window's tests share
// (tst_main_window.cpp: opening, rights, status bar, browser, end; tst_main_window_acciones.cpp: the table of
// actions and the windows it opens).
#pragma once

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

inline qint64 day(int y, int m, int d) {
    return QDate(1800, 12, 28).daysTo(QDate(y, m, d));
}

inline constexpr const char* kPassword = "clave-1234";

// Closes the next modal window that opens and tells its object name.
inline QString closeNextModal(QString* seen) {
    QTimer::singleShot(0, [seen] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() != nullptr, 3000);
        QWidget* w = QApplication::activeModalWidget();
        *seen = w->objectName();
        w->close();
    });
    return {};
}

// A test class derives from this and adds its test functions: the fixture's own slots prepare the case and
// each test. Its meta-object is generated where a test includes "moc_MainWindowFixture.cpp".
class MainWindowFixture : public QObject {
    Q_OBJECT

  protected:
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
    // The tables, the doubles on loopback, the deployment pointing at them, the users.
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

    // Each test: fresh process state, scripted replies, quorest.ini and configuration record 1.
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
};
