// The main window and the update windows offscreen: the auto-update window at opening, the notifications
// 3584, 3586 and 3587, "Actualizar Programa", and a whole update from the offer to the installer's start.
#include "app/ui/MainWindow.h"
#include "sales/link/Hosts.h"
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
#include "platform/update/UpdateFeed.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <sodium.h>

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

    ui::MainWindow& open() {
        ui_->signInAs("ana", kPassword);
        ui::EntornoPrincipal e;
        e.mostrar = [](const link::LinkMessage&) {};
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

    void serveSignedFeed() {
        UpdateFeed f;
        f.programa = "VEXA";
        f.version = "1.28.9";
        f.tamano = QString::number(FileBytes.size());
        f.sha256 = sha256Hex(FileBytes);
        f.firma = signFeed(f, secretKey_);
        web_.route("/vexa.xml", HttpResponse::ok(f.toXml()));
        web_.route("/vexa", HttpResponse::ok(FileBytes, "application/octet-stream"));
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
        launcher_.starts.clear();
        web_.clearRecords();
        web_.route("/vexa.xml", HttpResponse::silent());
        QFile::remove(dir_.filePath("quorest.ini"));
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
};

QTEST_MAIN(TestMainUpdate)
#include "tst_main_update.moc"
