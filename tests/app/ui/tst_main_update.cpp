// The main window and the update windows offscreen: the auto-update window at opening, the notifications
// 3584, 3586 and 3587, "Actualizar Programa", and a whole update from the offer to the installer's start;
// what the start tells of a module of another version and of an update that did not take; the program's
// version. Run under a window manager as well (tests/CMakeLists.txt), the offer is checked to come to the
// front.
#include "app/ui/App.h"
#include "app/ui/MainWindow.h"
#include "core/ui/AcercaDe.h"
#include "core/ui/SafeAutoUpdate.h"
#include "core/ui/SafeDownload.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/CashDrawer.h"
#include "platform/IniFile.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/update/Handoff.h"
#include "platform/update/InstallOutcome.h"
#include "platform/update/UpdateFeed.h"
#include "sales/link/Hosts.h"
#include "sales/link/Requests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <qguiapplication_platform.h>

#include <sodium.h>
#include <xcb/xcb.h>

using namespace vexa;
using namespace vexa::login;
using namespace vexa::update;
using fakes::AuthServerDouble;
using fakes::HttpDouble;
using fakes::HttpResponse;
using fakes::ScriptedReply;

namespace {
const char* kPassword = "clave-1234";
const QByteArray FileBytes = "vexa 1.28.9\n";
const QByteArray ModuleBytes = "modulo 1.28.8\n";

// Under X11 (a window manager's desktop): the client windows as the manager stacks them, the top one last.
QList<quint32> stackedWindows() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return {};
    xcb_get_property_reply_t* list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    free(atom);
    QList<quint32> windows;
    if (list) {
        const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        for (int i = 0; i < xcb_get_property_value_length(list) / 4; ++i)
            windows << w[i];
        free(list);
    }
    return windows;
}

bool underX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
} // namespace

class TestMainUpdate : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;
    AuthServerDouble server_;
    HttpDouble web_;
    DeploymentSettings deployment_;
    ScriptedLoginUi* ui_ = nullptr;
    ProcessState glo_;
    int ended_ = 0;
    RecordingLauncher launcher_;
    QByteArray publicKey_, secretKey_;
    std::unique_ptr<ui::MainWindow> window_;
    QString otherModule_; // the version of the module found beside the program, when it is not the program's
    QList<link::LinkMessage> messages_;

    ui::MainWindow& open() {
        ui_->signInAs("ana", kPassword);
        ui::EntornoPrincipal e;
        e.mostrar = [this](const link::LinkMessage& m) { messages_ << m; };
        e.moduloDeOtraVersion = [this] { return otherModule_; };
        e.alTerminar = [this] { ++ended_; };
        e.quorest = dir_.filePath("quorest.ini");
        e.solicitudes.openTimeoutMs = 3000;
        e.bandeja = false;
        e.actualizacion = [this] {
            KitEnvironment k;
            k.quorest = dir_.filePath("quorest.ini");
            k.program = dir_.filePath("vexa");
            k.installer = "/opt/vexa/safeupdateinstaller";
            k.workdir = dir_.path();
            k.pid = 777;
            k.publicKey = publicKey_;
            k.launcher = &launcher_;
            k.today = [] { return qint64(80000); };
            return k;
        };
        link::CargarServidores(glo_, deployment_); // the hosts and pools, as the start-up loads them
        window_ = std::make_unique<ui::MainWindow>(glo_, deployment_, e);
        [&] { QVERIFY(window_->abrir()); }();
        return *window_;
    }

    QList<ui::SafeDownload*> downloadWindows() const { return window_->findChildren<ui::SafeDownload*>(); }

    template <class T> T* in(QWidget* w, const QString& name) {
        T* c = w->findChild<T*>(name);
        [&] { QVERIFY2(c, qPrintable("no control " + name)); }();
        return c;
    }

    // Version `version` of the program, with the module of its version when `module`; the version file
    // answers after `delayMs`.
    void serveSignedFeed(const QString& version = "1.28.9", bool module = false, int delayMs = 0) {
        UpdateFeed f;
        f.programa = "VEXA";
        f.version = version;
        f.tamano = QString::number(FileBytes.size());
        f.sha256 = sha256Hex(FileBytes);
        if (module)
            f.archivos = {FeedFile{"libvexa-webengine.so", QString::number(ModuleBytes.size()),
                                   sha256Hex(ModuleBytes)}};
        f.firma = signFeed(f, secretKey_);
        HttpResponse feed = HttpResponse::ok(f.toXml());
        feed.delayMs = delayMs;
        web_.route("/vexa.xml", feed);
        web_.route("/vexa", HttpResponse::ok(FileBytes, "application/octet-stream"));
        web_.route("/libvexa-webengine.so", HttpResponse::ok(ModuleBytes, "application/octet-stream"));
    }

    // The window is the one the clerk works in: active and, under a window manager, stacked on top.
    void inFront(QWidget* w) {
        QVERIFY(w);
        QTRY_VERIFY2_WITH_TIMEOUT(
            w->isActiveWindow(),
            qPrintable(QString("activa: %1")
                           .arg(QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                             : QString("ninguna"))),
            5000);
        if (underX11())
            QTRY_COMPARE_WITH_TIMEOUT(stackedWindows().value(stackedWindows().size() - 1),
                                      quint32(w->winId()), 5000);
    }

    // The main window takes the front back, as when the clerk clicks it.
    void mainToTheFront(ui::MainWindow& w) {
        w.raise();
        w.activateWindow();
        inFront(&w);
    }

  private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        QVERIFY(dir_.isValid());
        QVERIFY(dir_.openTables());
        QVERIFY(sodium_init() >= 0);
        unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        publicKey_ = QByteArray(reinterpret_cast<char*>(pk), sizeof pk);
        secretKey_ = QByteArray(reinterpret_cast<char*>(sk), sizeof sk);

        const QList<quint16> pines = server_.listenMany(1);
        QVERIFY(web_.listen() != 0);
        deployment_.setValue("ServidorPredeterminado", "127.0.0.1");
        deployment_.setValue("ServidorSistema", "127.0.0.1");
        deployment_.setValue("ServidorWeb", "127.0.0.1");
        deployment_.setValue("PuertosPINES", QString::number(pines[0]));
        deployment_.setValue("PuertoReplyIP", QString::number(server_.listen()));
        deployment_.setValue("ClaveMezcla", fakes::TestScrambleKey);
        deployment_.setValue("IdentidadTerminal", "3000000000");
        server_.setReply("ReplyIP", ScriptedReply::whole(AuthServerDouble::replyXml({{"IP", "201.200.10.7"}},
                                                                                    "ReplyIPOutput")));
        server_.setReply("act_config", ScriptedReply::whole(AuthServerDouble::replyXml(
                                           {{"operacion", "act_config"}, {"version", "0"}, {"url_con", "G"}})));
        server_.setReply("saldo", ScriptedReply::whole(AuthServerDouble::replyXml(
                                      {{"operacion", "saldo"}, {"saldo", "1000"}, {"fecha", "80000"}, {"hora", "1"}})));
        QString why;
        QVERIFY2(fakes::setUpUsers(dir_.path(), "ana", "Ana Mora", kPassword, {}, &why), qPrintable(why));

        storage::Configuracion c;
        c.CODIGO = 1;
        c.NUMERODETALLISTA = "1234567";
        c.ACTUALIZACIONARCHIVOXML = web_.url("/vexa.xml");
        c.ACTUALIZACIONARCHIVOEXE = web_.url("/vexa");
        QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
    }

    void init() {
        glo_ = ProcessState{};
        glo_.ObjetoActualizacion.setStartupOptions("1.28.8");
        ended_ = 0;
        otherModule_.clear();
        messages_.clear();
        launcher_.starts.clear();
        web_.clearRecords();
        web_.route("/vexa.xml", HttpResponse::silent());
        QFile::remove(dir_.filePath("quorest.ini"));
        QFile::remove(attemptFile(dir_.path())); // an update a test handed to the installer is no failed one
        QFile::remove(resultFile(dir_.path()));
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);
    }

    void cleanup() {
        window_.reset();
        LoginKit::process().setUi(nullptr);
        delete ui_;
        ui_ = nullptr;
    }

    void cleanupTestCase() { ds_CloseTables(); }

    void autoUpdateWindowOnlyWhenSwitchedOn() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        open();
        QVERIFY(window_->findChildren<ui::SafeAutoUpdate*>().isEmpty());
        QCOMPARE(glo_.ObjetoActualizacion.number(AUTOTHREAD), qint64(0));
        cleanup();
        init();

        IniFile ini(dir_.filePath("quorest.ini")); // the window looks only every 30 days
        ini.setIntValue("SafeUpdate", "UpdateFreq", 30);
        ini.setIntValue("SafeUpdate", "LastUpdate", 80000);
        QVERIFY(ini.save());
        open();
        const auto autos = window_->findChildren<ui::SafeAutoUpdate*>();
        QCOMPARE(autos.size(), 1);
        QVERIFY(!autos[0]->isVisible());
        QCOMPARE(autos[0]->windowTitle(), QString("Safe Update Auto-Update"));
        QCOMPARE(glo_.ObjetoActualizacion.number(AUTOTHREAD), qint64(1));
        QCOMPARE(glo_.ObjetoActualizacion.number(MAINTHREAD), qint64(1));
        QCOMPARE(glo_.ObjetoActualizacion.logLines(), QStringList{"SafeAutoUpdate opened"});
        window_->terminar();
        QCOMPARE(glo_.ObjetoActualizacion.number(AUTOTHREAD), qint64(0));
        QCOMPARE(glo_.ObjetoActualizacion.logLines().last(), QString("SafeAutoUpdate closed"));
    }

    // Three notifications at once: one download window, started by the second; state 0 after the third;
    // the 3586 the first one queued starts none.
    void threeNotificationsStartOneDownloadWindow() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        ui::MainWindow& w = open();
        glo_.ObjetoActualizacion.set(NEWVERSIONFOUND, qint64(1));
        glo_.ObjetoActualizacion.set(NEWVERSION, QString("1.28.9"));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::postEvent(&w, new QEvent(QEvent::Type(NewVersionFound)));
        QCoreApplication::sendPostedEvents(&w);
        QCoreApplication::sendPostedEvents(&w); // the queued 3586
        QCOMPARE(downloadWindows().size(), 1);
        QCOMPARE(w.EstadoActualizacion(), 0);
        QCOMPARE(w.VersionActualizacion(), QString("1.28.9"));
        QCOMPARE(glo_.ObjetoActualizacion.text(OFFERVERSION), QString("1.28.9"));
        QCOMPARE(glo_.ObjetoActualizacion.number(OFFERNOW), qint64(0));
        QCOMPARE(glo_.ObjetoActualizacion.number(DOWNTHREAD), qint64(1));
    }

    void menuOpensOneDownloadWindow() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        ui::MainWindow& w = open();
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        QCOMPARE(downloadWindows().size(), 1);
        QVERIFY(downloadWindows()[0]->isVisible());
        QCOMPARE(in<QLabel>(downloadWindows()[0], "STATUS")->text(), QString("Checking for new version...."));
    }

    // The window comes back where the clerk left it, or onto the desktop when that place is off every screen.
    void downloadWindowPlacementInVexaIni() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        workfolder::set(dir_.path());
        QFile::remove(dir_.filePath("vexa.INI"));
        ui::MainWindow& w = open();
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        QPointer<ui::SafeDownload> d = downloadWindows().value(0);
        QVERIFY(d);
        d->move(40, 30);
        d->resize(500, 250);
        d->close();
        QTRY_VERIFY(!d);
        IniFile ini(dir_.filePath("vexa.INI"));
        QVERIFY(ini.load());
        QCOMPARE(ini.intValue("SafeDownload", "XPos"), 40LL);
        QCOMPARE(ini.intValue("SafeDownload", "Width"), 500LL);

        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        d = downloadWindows().value(0);
        QVERIFY(d);
        QCOMPARE(d->pos(), QPoint(40, 30));
        d->close();
        QTRY_VERIFY(!d);

        ini.setIntValue("SafeDownload", "XPos", -5000);
        ini.setIntValue("SafeDownload", "YPos", 9000);
        QVERIFY(ini.save());
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        d = downloadWindows().value(0);
        QVERIFY(d);
        const QRect desk = d->screen()->availableGeometry();
        QVERIFY2(desk.contains(d->frameGeometry().topLeft()), qPrintable(QString("%1,%2").arg(d->x()).arg(d->y())));
    }

    void equalVersionIsUpToDate() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        UpdateFeed f;
        f.programa = "VEXA";
        f.version = "1.28.8";
        web_.route("/vexa.xml", HttpResponse::ok(f.toXml()));
        ui::MainWindow& w = open();
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        ui::SafeDownload* d = downloadWindows().value(0);
        QVERIFY(d);
        QTRY_VERIFY(in<QAbstractButton>(d, "BUTTONOK")->isVisible());
        QVERIFY(in<QLabel>(d, "STATUS")->text().contains("al dia"));
        in<QAbstractButton>(d, "BUTTONOK")->click();
        QTRY_COMPARE(glo_.ObjetoActualizacion.number(DOWNTHREAD), qint64(0));
    }

    // From the menu: "&Yes", the download, "&Install"; the installer gets the hand-off and the program ends,
    // but only once the sale window open meanwhile has closed.
    void installEndsTheProgramAfterTheSaleWindow() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        serveSignedFeed();
        QFile program(dir_.filePath("vexa"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("vexa 1.28.8\n");
        program.close();
        ui::MainWindow& w = open();
        QPointer<QDialog> sale;
        w.setAction("wnTeleMas", [&sale](QWidget* parent, const QString&) -> QWidget* {
            sale = new QDialog(parent);
            sale->setObjectName("venta");
            return sale;
        });
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        ui::SafeDownload* d = downloadWindows().value(0);
        QVERIFY(d);
        QTRY_VERIFY(in<QAbstractButton>(d, "BUTTONYES")->isVisible());
        in<QAbstractButton>(d, "BUTTONYES")->click();
        QTRY_VERIFY(in<QAbstractButton>(d, "BUTTONRUNSETUP")->isVisible());

        bool checkedWhileOpen = false;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(sale && sale->isVisible());
            in<QAbstractButton>(d, "BUTTONRUNSETUP")->click();
            QCoreApplication::sendPostedEvents(&w);
            checkedWhileOpen = ended_ == 0 && launcher_.starts.size() == 1;
            sale->close();
        });
        QVERIFY(w.trigger("BTNVENTATIGO")); // the sale window, modal
        QTRY_COMPARE(w.ventanasModales(), 0); // the main window has taken it up again
        QVERIFY(checkedWhileOpen);
        QCOMPARE(ended_, 1);
        QCOMPARE(launcher_.starts[0].program, QString("/opt/vexa/safeupdateinstaller"));
        const auto h = Handoff::read(launcher_.starts[0].arguments.value(0));
        QVERIFY(h);
        QCOMPARE(h->program, dir_.filePath("vexa"));
        QCOMPARE(h->pid, qint64(777));
        QCOMPARE(h->sha256, sha256Hex(FileBytes));
        QFile staged(h->staged);
        QVERIFY(staged.open(QIODevice::ReadOnly));
        QCOMPARE(staged.readAll(), FileBytes);
    }

    // ---- the offer in front ----

    // An offer found by an automatic look comes to the front of the main window; "Actualizar Programa" with
    // that offer still open (the clerk put it away and went back to the main window) brings the same window
    // to the front again.
    void anOfferComesToTheFront() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        serveSignedFeed();
        ui::MainWindow& w = open();
        mainToTheFront(w);
        glo_.ObjetoActualizacion.set(NEWVERSIONFOUND, qint64(1));
        glo_.ObjetoActualizacion.set(NOTIFYVERSION, QString("1.28.9"));
        QCoreApplication::postEvent(&w, new QEvent(QEvent::Type(NewVersionFound)));
        QTRY_COMPARE(downloadWindows().size(), 1);
        QPointer<ui::SafeDownload> offer = downloadWindows()[0];
        QTRY_VERIFY2(in<QAbstractButton>(offer, "BUTTONYES")->isVisible(),
                     qPrintable(in<QLabel>(offer, "STATUS")->text()));
        inFront(offer);

        offer->showMinimized();
        mainToTheFront(w);
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        QCOMPARE(downloadWindows(), QList<ui::SafeDownload*>{offer});
        inFront(offer);
        QVERIFY(!offer->isMinimized());
        QVERIFY(in<QAbstractButton>(offer, "BUTTONYES")->isVisible());
    }

    // An offer that comes while a sale window holds the clerk (modal) stays behind it: the sale keeps the
    // front and the keyboard; once it has closed, "Actualizar Programa" brings the offer to the front.
    void anOfferStaysBehindASaleUnderWay() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        serveSignedFeed();
        ui::MainWindow& w = open();
        QPointer<QDialog> sale;
        w.setAction("wnTeleMas", [&sale](QWidget* parent, const QString&) -> QWidget* {
            sale = new QDialog(parent);
            sale->setObjectName("venta");
            return sale;
        });
        QVERIFY(w.trigger("BTNVENTATIGO")); // the sale window, modal
        QVERIFY(sale);
        sale->activateWindow();
        inFront(sale);
        glo_.ObjetoActualizacion.set(NEWVERSIONFOUND, qint64(1));
        glo_.ObjetoActualizacion.set(NOTIFYVERSION, QString("1.28.9"));
        QCoreApplication::postEvent(&w, new QEvent(QEvent::Type(NewVersionFound)));
        QTRY_COMPARE(downloadWindows().size(), 1);
        QPointer<ui::SafeDownload> offer = downloadWindows()[0];
        QTRY_VERIFY(in<QAbstractButton>(offer, "BUTTONYES")->isVisible());
        QVERIFY(offer->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), sale.data());
        if (underX11()) // (offscreen, a window shown takes the keyboard whatever asks it)
            inFront(sale);

        sale->close();
        QTRY_COMPARE(w.ventanasModales(), 0);
        mainToTheFront(w);
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        inFront(offer);
    }

    // "Actualizar Programa" while an automatic look is still under way (its window hidden): the window shows
    // in front, and shows its outcome instead of closing without a word.
    void theMenuShowsALookUnderWay() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        serveSignedFeed("1.28.8", false, 1500);
        ui::MainWindow& w = open();
        glo_.ObjetoActualizacion.set(NEWVERSIONFOUND, qint64(1));
        glo_.ObjetoActualizacion.set(NOTIFYVERSION, QString());
        QCoreApplication::postEvent(&w, new QEvent(QEvent::Type(NewVersionFound)));
        QTRY_COMPARE(downloadWindows().size(), 1);
        QPointer<ui::SafeDownload> look = downloadWindows()[0];
        QVERIFY(!look->isVisible());
        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        QCOMPARE(downloadWindows(), QList<ui::SafeDownload*>{look});
        QVERIFY(look->isVisible());
        inFront(look);
        QTRY_VERIFY_WITH_TIMEOUT(look && in<QAbstractButton>(look, "BUTTONOK")->isVisible(), 5000);
        QVERIFY(in<QLabel>(look, "STATUS")->text().contains("al dia"));
    }

    // ---- what the start found ----

    // A web-engine module of another version found at start: told once in the log the window shows; the
    // update window offers to install the installed version again instead of "al dia".
    void aModuleOfAnotherVersionIsToldAndOfferedAgain() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        otherModule_ = "0.0.0";
        serveSignedFeed("1.28.8", true);
        ui::MainWindow& w = open();
        const QString line =
            "El modulo del navegador (libvexa-webengine.so) es de la version 0.0.0 y el programa de "
            "la 1.28.8: las paginas se muestran sin el motor web. Actualizar Programa lo instala de "
            "nuevo.";
        QCOMPARE(glo_.MENSAJESERVIDOR.count(line), 1);
        QVERIFY(in<QPlainTextEdit>(&w, "GLO:MENSAJESERVIDOR")->toPlainText().contains(line));
        QVERIFY(messages_.isEmpty());
        for (int look = 0; look < 2; ++look) {
            QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
            QPointer<ui::SafeDownload> d = downloadWindows().value(0);
            QVERIFY(d);
            QTRY_VERIFY(in<QAbstractButton>(d, "BUTTONYES")->isVisible());
            QVERIFY2(in<QLabel>(d, "INFO2")->text().contains("libvexa-webengine.so es de la version 0.0.0"),
                     qPrintable(in<QLabel>(d, "INFO2")->text()));
            QCOMPARE(in<QLabel>(d, "STATUS")->text(),
                     QString("Desea descargar e instalar de nuevo la version 1.28.8?"));
            in<QAbstractButton>(d, "BUTTONNO")->click();
            QTRY_VERIFY(!d);
        }
        QCOMPARE(glo_.MENSAJESERVIDOR.count(line), 1); // told once
    }

    // An update that did not take is told at the next start, once, to the clerk and in the log; that version
    // is not offered again in this run.
    void aFailedUpdateIsToldAtTheNextStart() {
        glo_.ObjetoActualizacion.set(AUTOUPDATE, qint64(0));
        workfolder::set(dir_.path());
        QString error;
        QVERIFY(noteAttempt(dir_.path(), "1.28.9", "1.28.8", &error));
        QVERIFY(noteInstallerResult(
            dir_.path(), false,
            "no se pudo reemplazar /opt/vexa/vexa (Permission denied): se conserva la version "
            "anterior",
            &error));
        serveSignedFeed();
        ui::MainWindow& w = open();
        const QString told =
            "La version 1.28.9 no se pudo instalar: no se pudo reemplazar /opt/vexa/vexa (Permission "
            "denied): se conserva la version anterior. Sigue la version 1.28.8.";
        QTRY_COMPARE(messages_.size(), 1);
        QCOMPARE(messages_[0].text, told);
        QCOMPARE(glo_.MENSAJESERVIDOR.count(told), 1);
        QVERIFY(in<QPlainTextEdit>(&w, "GLO:MENSAJESERVIDOR")->toPlainText().contains(told));
        QVERIFY(!QFile::exists(attemptFile(dir_.path())));
        QVERIFY(!QFile::exists(resultFile(dir_.path())));

        QVERIFY(w.trigger("ACCIONESACTUALIZARPROGRAMA"));
        ui::SafeDownload* d = downloadWindows().value(0);
        QVERIFY(d);
        QTRY_VERIFY(in<QAbstractButton>(d, "BUTTONOK")->isVisible());
        QVERIFY(!in<QAbstractButton>(d, "BUTTONYES")->isVisible());
        QVERIFY2(in<QLabel>(d, "STATUS")->text().contains("no se pudo instalar al abrir el programa"),
                 qPrintable(in<QLabel>(d, "STATUS")->text()));
        QCOMPARE(messages_.size(), 1);
    }

    // ---- the program's version ----

    // The build's version everywhere the program gives it: the caption, the application, the version the
    // server is told; the about window keeps its own text.
    void everyVersionIsTheBuilds() {
        ui::MainWindow& w = open();
        QCOMPARE(w.windowTitle(), QString("Trovenza v" VEXA_VERSION));
        app::nombrarAplicacion();
        QCOMPARE(QCoreApplication::applicationVersion(), QString(VEXA_VERSION));
        QVERIFY(link::actConfig(link::Identity{}).contains("<vexa_version>" VEXA_VERSION "</vexa_version>"));
        QCOMPARE(QString(ui::AcercaDe::Version), QString("v1.28.6 (07/10/2014)"));
    }

    // Written once: the project's version in CMakeLists.txt, and in no file of the program, its tools or its
    // resources.
    void theVersionIsWrittenOnce() {
        QFile cmake(VEXA_SOURCE_DIR "/CMakeLists.txt");
        QVERIFY(cmake.open(QIODevice::ReadOnly));
        QVERIFY(cmake.readAll().contains("project(vexa VERSION " VEXA_VERSION " "));
        QStringList holding;
        for (const char* folder : {"src", "tools", "resources"}) {
            QDirIterator files(QString(VEXA_SOURCE_DIR "/") + folder, QDir::Files,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile f(files.next());
                QVERIFY(f.open(QIODevice::ReadOnly));
                if (f.readAll().contains(VEXA_VERSION))
                    holding << f.fileName();
            }
        }
        QVERIFY2(holding.isEmpty(), qPrintable(holding.join(", ")));
    }
};

QTEST_MAIN(TestMainUpdate)
#include "tst_main_update.moc"
