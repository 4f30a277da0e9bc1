// The main window on a shop's screen, offscreen on a screen of a fixed size: CTest runs this program once per
// size, telling the offscreen platform the screen through a configuration file (tests/data/pantallas) and the
// program the size it must find (VEXA_PANTALLA). Read from the widgets: the size the window opens at, every
// product button whole, ten rows of each sales log in sight, the place kept in vexa.INI, and every window the
// main window opens placed wholly on the screen, centred on the main window.
#include "app/ui/App.h"
#include "app/main/MainControls.h"
#include "app/ui/MainWindow.h"
#include "core/ui/SafeDownload.h"
#include "fakes/AuthServerDouble.h"
#include "fakes/HttpDouble.h"
#include "fakes/TestTerminal.h"
#include "platform/IniFile.h"
#include "platform/login/Login.h"
#include "platform/login/ScriptedLoginUi.h"
#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/update/UpdateObject.h"
#include "sales/link/Hosts.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWindow>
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

// The company codes of a shop's day, the longest ones among them.
const char* const Companias[] = {"FMOVIL", "TVPLUS", "YUPLON", "TVPACT", "ICETA", "MOV"};
constexpr int NCompanias = int(sizeof Companias / sizeof *Companias);

// A serial of 19 digits.
QByteArray serie(int i) { return "8950612" + QByteArray::number(345678000000LL + i); }

// A day's web log as the server sends it: dates with their time, eight-digit transactions, long company codes,
// 19-digit serials, a ten-letter login and a seven-digit value.
QByteArray diaWeb() {
    QByteArray page = "<?xml version=\"1.0\"?><respuesta>";
    for (int i = 0; i < Ventas; ++i)
        page += "<linea><fecha>18/12/2026 08:15:4" + QByteArray::number(i % 10) + "</fecha><pinvouchernumber>" +
                QByteArray::number(45123400 + i) + "</pinvouchernumber><typepin>" + Companias[i % NCompanias] +
                "</typepin><serialnumber>" + serie(i) +
                "</serialnumber><salesperson>supervisor</salesperson><facevalue>9999999</facevalue><reversed>" +
                QByteArray::number(i % 2) + "</reversed></linea>";
    return page + "</respuesta>";
}

// Every cell of the list wholly in its column (nothing elided), and every column of a row in sight.
void celdasEnteras(QTableView* list) {
    QAbstractItemModel* m = list->model();
    QVERIFY(m->rowCount() > 0);
    for (int c = 0; c < m->columnCount(); ++c) {
        const int ancho = list->columnWidth(c);
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const int texto = list->fontMetrics().horizontalAdvance(i.data().toString());
            QVERIFY2(texto < ancho && list->sizeHintForIndex(i).width() <= ancho,
                     qPrintable(QStringLiteral("%1: \"%2\" needs %3 pixels, its column \"%4\" has %5")
                                    .arg(list->objectName(), i.data().toString())
                                    .arg(list->sizeHintForIndex(i).width())
                                    .arg(m->headerData(c, Qt::Horizontal).toString())
                                    .arg(ancho)));
        }
    }
    QVERIFY2(list->horizontalHeader()->length() <= list->viewport()->width(),
             qPrintable(QStringLiteral("%1: a row is %2 pixels wide, the list shows %3")
                            .arg(list->objectName())
                            .arg(list->horizontalHeader()->length())
                            .arg(list->viewport()->width())));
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
            v.NumeroTransaccion = 45123400 + i;
            v.FechaTransaccion = day(QDate::currentDate());
            v.HoraTransaccion = 100 + i;
            v.CodigoCompania = Companias[i % NCompanias];
            v.NumeroSerieTarjeta = QString::fromLatin1(serie(i));
            v.ValorTarjeta = 999999900;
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
        // The whole frame, title bar included, on the free area (a window manager frames the window as it shows).
        QTRY_VERIFY2(libre_.contains(w.frameGeometry()), qPrintable(texto(w.frameGeometry())));
        qInfo("main window %s (frame %s) on a free area of %s", qPrintable(texto(w.geometry())),
              qPrintable(texto(w.frameGeometry())), qPrintable(texto(libre_)));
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

    // Each column of both logs is as wide as its cells: no date, time, transaction, company code or serial is
    // cut short, and every column of a row is in sight.
    void logsShowEveryCellWhole() {
        open();
        auto* sheet = child<QTabWidget>("SHEET1");
        sheet->setCurrentWidget(child<QWidget>("TAB3"));
        auto* local = child<QTableView>("LIST");
        QTRY_VERIFY(local->isVisible());
        QCoreApplication::processEvents(); // the list lays out its columns
        celdasEnteras(local);

        sheet->setCurrentWidget(child<QWidget>("TAB6"));
        auto* web = child<QTableWidget>("LIST2");
        QTRY_COMPARE(web->rowCount(), Ventas);
        QTRY_VERIFY(web->isVisible());
        QCoreApplication::processEvents();
        celdasEnteras(web);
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
        QTRY_VERIFY2(libre_.contains(w.frameGeometry()), qPrintable(texto(w.frameGeometry())));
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

    // "Application Update" opened by a look for a new version at start-up, never shown (nothing to say yet),
    // keeps the place kept for it: a window the clerk did not move does not creep down the screen by the height
    // of its title bar at every start.
    void updateWindowNotShownKeepsItsPlace() {
        const QRect kept(libre_.topLeft() + QPoint(100, 80), QSize(520, 260));
        keep("SafeDownload", kept);
        web_.route("/vexa.xml", HttpResponse::silent()); // the look goes on: nothing to show
        storage::Configuracion c;
        c.CODIGO = 1;
        c.NUMERODETALLISTA = "1234567";
        c.ACTUALIZACIONARCHIVOXML = web_.url("/vexa.xml");
        QString why;
        QVERIFY2(fakes::replaceConfig(c, &why), qPrintable(why));
        glo_.ObjetoActualizacion.setStartupOptions("1.28.8");
        glo_.ObjetoActualizacion.set(update::AUTOUPDATE, qint64(0));
        ui::MainWindow& w = open();
        glo_.ObjetoActualizacion.set(update::NEWVERSIONFOUND, qint64(1));
        glo_.ObjetoActualizacion.set(update::NEWVERSION, QString("1.28.9"));
        for (int i = 0; i < 3; ++i) // as the look's notifications come: the second opens the window
            QCoreApplication::postEvent(&w, new QEvent(QEvent::Type(update::NewVersionFound)));
        QCoreApplication::sendPostedEvents(&w);
        QCoreApplication::sendPostedEvents(&w);
        QPointer<ui::SafeDownload> d = w.findChild<ui::SafeDownload*>();
        QVERIFY(d);
        QVERIFY(!d->isVisible());
        w.terminar(); // the program ends, closing it
        QTRY_VERIFY(!d || !d->isVisible());
        IniFile ini(placement::vexaIniPath());
        QVERIFY(ini.load());
        const QRect now(int(ini.intValue("SafeDownload", "XPos")), int(ini.intValue("SafeDownload", "YPos")),
                        int(ini.intValue("SafeDownload", "Width")), int(ini.intValue("SafeDownload", "Height")));
        QCOMPARE(now, kept);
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
                // Looked at once shown on the screen: a window manager has framed it by then.
                if (!t->isVisible() || !t->windowHandle() || !t->windowHandle()->isExposed())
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
