// The main window on a shop's screen, offscreen on a screen of a fixed size: CTest runs this program once per
// size, telling the offscreen platform the screen through a configuration file (tests/data/pantallas) and the
// program the size it must find (VEXA_PANTALLA). Read from the widgets: the size the window opens at, every
// product button whole, ten rows of each sales log in sight, the place kept in vexa.INI, and every window the
// main window opens placed wholly on the screen, centred on the main window.
#include "app/ui/App.h"
#include "app/main/MainControls.h"
#include "app/ui/MainWindow.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/IniFile.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "platform/ui/WindowPlacement.h"
#include "sales/link/Hosts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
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
const char* kPassword = "clave-1234";
constexpr int Ventas = 15;

qint64 day(const QDate& d) { return QDate(1800, 12, 28).daysTo(d); }

QString texto(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The rows of a list wholly in sight.
int filasALaVista(QTableView* list) {
    int filas = 0;
    const QRect vista = list->viewport()->rect();
    for (int i = 0; i < list->model()->rowCount(); ++i)
        if (vista.contains(list->visualRect(list->model()->index(i, 0))))
            ++filas;
    return filas;
}

QByteArray diaWeb() {
    QByteArray page = "<?xml version=\"1.0\"?><respuesta>";
    for (int i = 0; i < Ventas; ++i)
        page += "<linea><fecha>05/03/2015 08:15</fecha><pinvouchernumber>" + QByteArray::number(81000 + i) +
                "</pinvouchernumber><typepin>MOV</typepin><serialnumber>12345</serialnumber><salesperson>ana"
                "</salesperson><facevalue>1000</facevalue><reversed>0</reversed></linea>";
    return page + "</respuesta>";
}

QByteArray ofertaYuplon() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ConsultaOfertasOutput><offers><identifier>YU1001"
           "</identifier><short_title>Masaje relajante</short_title><price>12000</price><wideImageURL></wideImageURL>"
           "<title>Masaje con aceites</title><location><description>Heredia</description><coordinates>"
           "</coordinates></location><discount>40</discount><finish-date>2026-12-31</finish-date></offers>"
           "</ConsultaOfertasOutput>";
}
} // namespace

class TestMainPantalla : public QObject {
    Q_OBJECT

    fakes::TestTerminal dir_;
    AuthServerDouble server_;
    HttpDouble web_;
    DeploymentSettings deployment_;
    ScriptedLoginUi* ui_ = nullptr;
    ProcessState glo_;
    QList<link::LinkMessage> messages_;
    std::unique_ptr<ui::MainWindow> window_;
    QRect libre_; // the screen's free area

    ui::MainWindow& open(bool windows = false) {
        ui_->signInAs("ana", kPassword);
        ui::EntornoPrincipal e;
        e.mostrar = [this](const link::LinkMessage& m) { messages_ << m; };
        e.alTerminar = [] {};
        e.quorest = dir_.filePath("quorest.ini");
        e.bandeja = false;
        link::CargarServidores(glo_, deployment_); // the hosts and pools, as the start-up loads them
        window_ = std::make_unique<ui::MainWindow>(glo_, deployment_, e);
        if (windows)
            app::registerWindows(*window_, glo_, deployment_);
        [&] {
            QVERIFY(window_->abrir());
            QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        }();
        return *window_;
    }

    template <class T> T* child(const QString& name) {
        T* c = window_->findChild<T*>(name);
        [&] { QVERIFY2(c, qPrintable("no control " + name)); }();
        return c;
    }

    static void keep(const QString& section, const QRect& r) {
        IniFile ini(placement::vexaIniPath());
        QVERIFY(ini.load());
        ini.setIntValue(section, "XPos", r.x());
        ini.setIntValue(section, "YPos", r.y());
        ini.setIntValue(section, "Width", r.width());
        ini.setIntValue(section, "Height", r.height());
        ini.setIntValue(section, "Maximize", 0);
        QVERIFY(ini.save());
    }

  private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(vexa);
        // The screen this run is about: a run on the platform's default screen would test nothing.
        const QString wanted = qEnvironmentVariable("VEXA_PANTALLA");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY2(!wanted.isEmpty(), "VEXA_PANTALLA names the screen size, for example 1366x768");
        QCOMPARE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), wanted);
        libre_ = QGuiApplication::primaryScreen()->availableGeometry();

        QVERIFY(dir_.openTables());
        QVERIFY(web_.listen() != 0);
        web_.route("/detallemd.php", HttpResponse::ok(diaWeb()));
        web_.route("/wmkCoreYuplon/ConsultaOfertas", HttpResponse::ok(ofertaYuplon()));
        const QList<quint16> ports = server_.listenMany(4);
        deployment_.setValue("ServidorPredeterminado", "127.0.0.1");
        deployment_.setValue("ServidorSistema", "127.0.0.1");
        deployment_.setValue("ServidorWeb", "127.0.0.1");
        deployment_.setValue("PuertosPINES", QString::number(ports.at(0)));
        deployment_.setValue("PuertosKOLBI", QString::number(ports.at(1)));
        deployment_.setValue("PuertosFULLMOVIL", QString::number(ports.at(2)));
        deployment_.setValue("PuertoReplyIP", QString::number(ports.at(3)));
        deployment_.setValue("PuertoDetalle", QString::number(web_.port()));
        deployment_.setValue("ServidorOfertasYuplon", "127.0.0.1");
        deployment_.setValue("PuertoOfertasYuplon", QString::number(web_.port()));
        deployment_.setValue("ClaveMezcla", fakes::TestScrambleKey);
        deployment_.setValue("IdentidadTerminal", "3000000000");
        QString why;
        QVERIFY2(fakes::setUpUsers(dir_.path(), "ana", "Ana Mora", kPassword, {}, &why), qPrintable(why));

        storage::TypedTable<storage::Ventas> t;
        QVERIFY(t.open());
        for (int i = 0; i < Ventas; ++i) {
            storage::Ventas v;
            v.NumeroTransaccion = 5000 + i;
            v.FechaTransaccion = day(QDate::currentDate());
            v.HoraTransaccion = 100 + i;
            v.CodigoCompania = "MOV";
            v.NumeroSerieTarjeta = QString::number(700000 + i);
            v.ValorTarjeta = 100000;
            v.CodigoVendedor = "ana";
            QVERIFY(t.add(v));
        }
    }

    void init() {
        glo_ = ProcessState{};
        messages_.clear();
        QFile::remove(placement::vexaIniPath());
        server_.setReply("ReplyIP", ScriptedReply::whole(AuthServerDouble::replyXml({{"IP", "201.200.10.7"}},
                                                                                    "ReplyIPOutput")));
        ui_ = new ScriptedLoginUi;
        LoginKit::process().setUi(ui_);
        storage::Configuracion c;
        c.CODIGO = 1;
        c.NUMERODETALLISTA = "1234567";
        c.NOMBREDETALLISTA = "Pulperia La Esquina";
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

    // With nothing kept, the window opens wholly on the screen, and every product button shows its picture and
    // its whole caption inside the band, above the tabs.
    void opensWithEveryProductWhole() {
        ui::MainWindow& w = open();
        qInfo("main window %s (frame %s) on a free area of %s", qPrintable(texto(w.geometry())),
              qPrintable(texto(w.frameGeometry())), qPrintable(texto(libre_)));
        QVERIFY2(libre_.contains(w.frameGeometry()), qPrintable(texto(w.frameGeometry())));
        auto* band = child<QWidget>("BandaProductos");
        auto* sheet = child<QTabWidget>("SHEET1");
        const int bandBottom = band->mapTo(&w, QPoint(0, band->height())).y();
        QVERIFY2(bandBottom <= sheet->mapTo(&w, QPoint(0, 0)).y(), "the tabs cover the product band");
        int buttons = 0;
        for (const MainControl& c : mainControls()) {
            if (c.kind != ControlKind::ProductButton)
                continue;
            auto* b = child<QAbstractButton>(c.name);
            QVERIFY2(b->isVisible() && !b->icon().isNull(), qPrintable(c.name));
            QVERIFY2(b->width() >= b->sizeHint().width() && b->height() >= b->sizeHint().height(),
                     qPrintable(c.name + " is smaller than its picture and caption: " + texto(b->geometry())));
            QVERIFY2(band->rect().contains(b->geometry()),
                     qPrintable(c.name + " is cut off: " + texto(b->geometry()) + " in a band of " +
                                texto(band->rect())));
            ++buttons;
        }
        QCOMPARE(buttons, 13);
    }

    // Both sales logs show today's sales at opening, ten rows of them whole in sight at least.
    void logsShowTenRows() {
        ui::MainWindow& w = open();
        auto* sheet = child<QTabWidget>("SHEET1");
        sheet->setCurrentWidget(child<QWidget>("TAB3"));
        auto* local = child<QTableView>("LIST");
        QCOMPARE(local->model()->rowCount(), Ventas); // without a refresh by the clerk
        QTRY_VERIFY(local->isVisible());
        QVERIFY2(filasALaVista(local) >= 10, qPrintable(QString::number(filasALaVista(local))));

        sheet->setCurrentWidget(child<QWidget>("TAB6")); // changing the tab downloads the web log
        auto* web = child<QTableWidget>("LIST2");
        QTRY_COMPARE(web->rowCount(), Ventas);
        QVERIFY2(filasALaVista(web) >= 10, qPrintable(QString::number(filasALaVista(web))));
        QVERIFY(w.isVisible());
    }

    // A place kept in vexa.INI wins when it lies wholly on the screen; one kept on a larger screen gives way
    // to the opening size. Closing keeps the window's place for the next start.
    void keptPlace_data() {
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<bool>("wins");
        QTest::newRow("fits") << QRect(40, 30, 800, 600) << true;
        QTest::newRow("wider than the screen") << QRect(0, 0, 1900, 700) << false;
        QTest::newRow("on a screen that is gone") << QRect(1500, 900, 700, 500) << false;
    }
    void keptPlace() {
        QFETCH(QRect, kept);
        QFETCH(bool, wins);
        keep("Main", kept);
        ui::MainWindow& w = open();
        QVERIFY(libre_.contains(w.frameGeometry()));
        if (wins) {
            QCOMPARE(w.size(), kept.size());
            QCOMPARE(w.frameGeometry().topLeft(), kept.topLeft());
        } else {
            QVERIFY(w.width() >= qMin(libre_.width() - 10, 1000));
            QVERIFY(w.height() >= libre_.height() - 60);
        }

        w.resize(760, 580);
        w.move(libre_.topLeft() + QPoint(20, 10));
        QTRY_COMPARE(w.frameGeometry().topLeft(), libre_.topLeft() + QPoint(20, 10));
        w.terminar();
        IniFile ini(placement::vexaIniPath());
        QVERIFY(ini.load());
        QCOMPARE(ini.intValue("Main", "XPos"), libre_.x() + 20);
        QCOMPARE(ini.intValue("Main", "YPos"), libre_.y() + 10);
        QCOMPARE(ini.intValue("Main", "Width"), 760);
        QCOMPARE(ini.intValue("Main", "Height"), 580);
    }

    // Every window the main window opens shows wholly on the screen, centred on the main window (as far as
    // the screen lets it), at least as large as its controls need; so does every window those open (a button
    // or menu item of theirs), centred on its own opener. The main window is kept small in a corner so that
    // "centred on the main window" differs from "centred on the screen".
    void windowsOpenWhollyOnTheScreen_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("then"); // a control of that window that opens another
        QTest::addColumn<QString>("child");
        QTest::newRow("IPs y Puertos") << "BUTTON41" << "wnIPyPuestos" << "" << "";
        QTest::newRow("ICE PREPAGO MOVIL") << "BUTTON9" << "wnTeleMas" << "" << "";
        QTest::newRow("ICE Kolbi Tiempo Aire") << "BTNVENTATIGO" << "wnTeleMas" << "" << "";
        QTest::newRow("Reimprimir de boletos")
            << "SUPERVISORREIMPRIMIRULTIMOBOLETO" << "wnReimprimirUltimoBoleto" << "" << "";
        QTest::newRow("VIAJERA 1199") << "BTNVENTAZUN" << "wnVentasZun" << "" << "";
        QTest::newRow("RACSA Internet") << "BUTTON8" << "wnMacrotel" << "" << "";
        QTest::newRow("fullmovil") << "BTNACTIVARFM" << "wnFullMovil" << "" << "";
        QTest::newRow("fullmovil, Recarga") << "BTNACTIVARFM" << "wnFullMovil" << "BUTTON1" << "wnTeleMas";
        QTest::newRow("Tigo Recarga") << "ACCIONESTIGORECARGA" << "wnTigoRecarga" << "" << "";
        QTest::newRow("ICE Telefonia") << "SERVICIOSPUBLICOSICETELEFONIA" << "wn_IceTelefonia" << "" << "";
        QTest::newRow("Activaciones Kolbi") << "BTNVENTATELECARD" << "wnActivacionesKolbi" << "" << "";
        QTest::newRow("Registro Unico") << "BUTTON38" << "wnJPS" << "" << "";
        QTest::newRow("tele-plus") << "BUTTON40" << "wnTeleplus" << "" << "";
        QTest::newRow("tele-plus, Pagos") << "BUTTON40" << "wnTeleplus" << "BUTTON1" << "wnRecargaTelePlus";
        QTest::newRow("tele-plus, Activacion") << "BUTTON40" << "wnTeleplus" << "BUTTON2" << "wnRecargaTelePlus";
        QTest::newRow("SANAA") << "BTNPAGOSANAA" << "wnPagoSANAA" << "" << "";
        QTest::newRow("SANAA, Reversar Pago")
            << "BTNPAGOSANAA" << "wnPagoSANAA" << "REVERSIONREVERSARPAGO" << "ReversarPagoSANAA";
        QTest::newRow("SANAA, Cierre") << "BTNPAGOSANAA" << "wnPagoSANAA" << "CIERRECIERRE" << "winCierre";
        QTest::newRow("Ventas por Tarjeta") << "SUPERVISORVENTASPORTARJETA" << "wnVentasPorTarjeta" << "" << "";
        QTest::newRow("Yuplon") << "BUTTON36" << "wnYuplon" << "" << "";
        QTest::newRow("Yuplon, Ver Oferta") << "BUTTON36" << "wnYuplon" << "BUTTON3" << "wnVerOferta";
        QTest::newRow("Yuplon, Comprar") << "BUTTON36" << "wnYuplon" << "BUTTON4" << "compraYuplon";
        QTest::newRow("PINES") << "BTNVENTAMULTIFON" << "wnVenderPines" << "" << "";
        QTest::newRow("Ventas Diaria") << "ACCIONESVENTASDIARIALOCAL" << "rptVentasDiarias" << "" << "";
        QTest::newRow("Importar Usuarios") << "SUPERVISORIMPORTARUSUARIOS" << "ImportarUsuarios" << "" << "";
        QTest::newRow("Acerca de") << "ACCIONESACERCADE" << "AcercaDe" << "" << "";
        QTest::newRow("Impresora") << "SUPERVISORCONFIG" << "wnConfiguracion" << "" << "";
        QTest::newRow("Actualizar Programa") << "ACCIONESACTUALIZARPROGRAMA" << "SafeDownload" << "" << "";
    }
    void windowsOpenWhollyOnTheScreen() {
        QFETCH(QString, control);
        QFETCH(QString, window);
        QFETCH(QString, then);
        QFETCH(QString, child);
        keep("Main", QRect(libre_.topLeft() + QPoint(10, 10), QSize(760, 580)));
        ui::MainWindow& w = open(true);
        for (int i = 0; i < 3; ++i)
            ui_->signInAs("ana", kPassword); // the windows that sign in on their own

        // Each window is looked at as soon as it shows, then closed; message boxes on the way are closed.
        struct Visto {
            QRect frame, inside;
            QSize needed;
        };
        std::optional<Visto> primera, segunda;
        QPointer<QWidget> abierta;
        bool pedida = false;
        QStringList boxes;
        QElapsedTimer reloj;
        reloj.start();
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->reject();
                return;
            }
            for (QWidget* t : QApplication::topLevelWidgets()) {
                if (!t->isVisible())
                    continue;
                if (!primera && t->objectName() == window) {
                    primera = Visto{t->frameGeometry(), t->geometry(), t->minimumSizeHint()};
                    abierta = t;
                    if (then.isEmpty())
                        t->close();
                } else if (primera && !segunda && !child.isEmpty() && t != abierta && t->objectName() == child) {
                    segunda = Visto{t->frameGeometry(), t->geometry(), t->minimumSizeHint()};
                    t->close();
                }
            }
            if (reloj.hasExpired(8000)) { // never left hanging in a window that does not do its part
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t != &w && t->isVisible())
                        t->close();
                return;
            }
            if (abierta && !then.isEmpty() && !pedida) {
                // A window over a list (the offers) works on its chosen row: the first one.
                if (auto* lista = abierta->findChild<QTreeWidget*>("LIST1");
                    lista && lista->topLevelItemCount() > 0 && !lista->currentItem())
                    lista->setCurrentItem(lista->topLevelItem(0));
                if (auto* b = abierta->findChild<QAbstractButton*>(then); b && b->isEnabled()) {
                    pedida = true;
                    QTimer::singleShot(0, b, &QAbstractButton::click);
                } else if (auto* a = abierta->findChild<QAction*>(then); a && a->isEnabled()) {
                    pedida = true;
                    QTimer::singleShot(0, a, &QAction::trigger);
                }
            }
            if (segunda && abierta)
                abierta->close();
        });
        watch.start();
        QVERIFY2(w.trigger(control), qPrintable(control + " does not open anything"));
        QTRY_VERIFY2_WITH_TIMEOUT(primera.has_value(), qPrintable(window + " did not show; " + boxes.join(" / ")),
                                  5000);
        if (!child.isEmpty())
            QTRY_VERIFY2_WITH_TIMEOUT(segunda.has_value(),
                                      qPrintable(child + " did not show; " + boxes.join(" / ")), 5000);
        QTRY_VERIFY(!abierta || !abierta->isVisible());
        watch.stop();

        auto revisar = [&](const QString& name, const Visto& v, const QRect& opener) {
            QVERIFY2(libre_.contains(v.frame),
                     qPrintable(name + " at " + texto(v.frame) + " off " + texto(libre_)));
            const QRect expected = placement::centredOn(v.frame.size(), opener, libre_);
            QVERIFY2(qAbs(v.frame.x() - expected.x()) <= 1 && qAbs(v.frame.y() - expected.y()) <= 1,
                     qPrintable(name + " at " + texto(v.frame) + ", centred on its opener it is at " +
                                texto(expected)));
            QVERIFY2(v.inside.width() >= v.needed.width() && v.inside.height() >= v.needed.height(),
                     qPrintable(name + " is " + texto(v.inside) + " but its controls need " +
                                QStringLiteral("%1x%2").arg(v.needed.width()).arg(v.needed.height())));
        };
        revisar(window, *primera, w.frameGeometry());
        if (segunda)
            revisar(child, *segunda, primera->frame);
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != &w && t->isVisible())
                t->close();
    }
};

QTEST_MAIN(TestMainPantalla)
#include "tst_main_pantalla.moc"
