// The main window's opening and closing, its rights and status bar, and the controls' actions: the windows of
// the table of actions open from here. Its parts are built in MainWindowBuild.cpp, the update kit's notices
// are handled in MainWindowUpdate.cpp.
#include "app/ui/MainWindow.h"

#include "app/ui/wnConfiguracion.h"
#include "core/config/QuorestIni.h"
#include "core/ui/AcercaDe.h"
#include "core/ui/ImportarUsuarios.h"
#include "core/ui/SafeAutoUpdate.h"
#include "core/ui/SafeDownload.h"
#include "platform/Clerk.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/storage/Clock.h"
#include "platform/ui/BrowserPane.h"
#include "platform/ui/Entrada1252.h"
#include "platform/ui/Teclado.h"
#include "platform/ui/WindowPlacement.h"
#include "sales/link/Hosts.h"
#include "sales/link/Requests.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>

namespace vexa::ui {

using principal::MainControl;
using principal::Opening;
using principal::Refresh;
namespace control = principal::control;
namespace accion = principal::accion;

namespace {

constexpr const char* Caption = "Trovenza v" VEXA_VERSION; // the build's version
constexpr const char* Icono = ":/main/zun48.png";
constexpr int TrayRetryMs = 5000;
constexpr const char* SeccionVexaIni = "Main"; // the window's place in vexa.INI

} // namespace

MainWindow::MainWindow(ProcessState& glo, const DeploymentSettings& deployment, EntornoPrincipal entorno,
                       QWidget* parent)
    : QMainWindow(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)),
      controller_(glo) {
    if (!entorno_.mostrar)
        entorno_.mostrar = [](const link::LinkMessage& m) { clerk::defaultSink().show(m); };
    if (!entorno_.alTerminar)
        entorno_.alTerminar = [] { QCoreApplication::quit(); };
    if (!entorno_.elegirArchivo)
        entorno_.elegirArchivo = [](QWidget* p, const QString& title, const QString& folder,
                                    const QString& filter) {
            return QFileDialog::getOpenFileName(p, title, folder, filter);
        };
    if (!entorno_.abrirEnlace)
        entorno_.abrirEnlace = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (entorno_.quorest.isEmpty())
        entorno_.quorest = config::rutaQuorest();

    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QString::fromLatin1(Caption));
    setWindowIcon(QIcon(QString::fromLatin1(Icono)));

    requests_ = new principal::MainRequests(glo_, entorno_.solicitudes, this);
    requests_->setMessageSink([this](const link::LinkMessage& m) { entorno_.mostrar(m); });
    requests_->setEndProgram([this] { terminar(); });
    connect(requests_, &principal::MainRequests::saldoSilencioso, this,
            [this](const QString& saldo) { controller_.setSaldo(saldo); });
    connect(requests_, &principal::MainRequests::configuracionCambiada, this,
            [this](const storage::Configuracion& con) { controller_.setConfiguracion(con); });
    connect(&controller_, &principal::MainController::derechosCambiados, this, &MainWindow::aplicarDerechos);
    connect(&controller_, &principal::MainController::estadoCambiado, this, &MainWindow::aplicarEstado);

    trayRetry_ = new QTimer(this);
    trayRetry_->setInterval(TrayRetryMs);
    connect(trayRetry_, &QTimer::timeout, this, &MainWindow::bandeja);

    construir();
    registrarPropias();
    aplicarDerechos();
    // Its entries, and those of every window it opens, take only what the terminal can send.
    ui::soloTexto1252(this);
    // Its windows open on their first field, press a focused button on Enter and close on Escape.
    ui::teclado::activar();
}

MainWindow::~MainWindow() {
    if (!terminada_) {
        terminada_ = true;
        controller_.cerrar();
        requests_->CerrarConexiones();
    }
}

void MainWindow::registrarPropias() {
    // "Actualizar Programa": one download window at a time; the one open (an offer it holds, a look under
    // way) comes to the front.
    setAction(QStringLiteral("SafeDownload"), [this](QWidget*, const QString&) -> QWidget* {
        if (glo_.ObjetoActualizacion.number(update::DOWNTHREAD) != 0) {
            if (auto* abierta =
                    qobject_cast<SafeDownload*>(glo_.ObjetoActualizacion.window(update::DOWNTHREAD)))
                abierta->alFrente();
            return nullptr;
        }
        glo_.ObjetoActualizacion.setWindow(update::MAINTHREAD, this);
        return abrirDescarga(QStringLiteral("1"), QString(), QStringLiteral("0"));
    });
    setAction(QString::fromLatin1(accion::ImportarUsuarios),
              [](QWidget* parent, const QString&) -> QWidget* { return new ImportarUsuarios(parent); });
    setAction(QString::fromLatin1(accion::AcercaDe), [this](QWidget* parent, const QString&) -> QWidget* {
        return new AcercaDe(AcercaDe::leer(glo_), parent);
    });
    setAction(QString::fromLatin1(accion::Configuracion),
              [this](QWidget* parent, const QString&) -> QWidget* {
                  EntornoConfiguracion e;
                  e.mostrar = [this](const QString& texto, const QString& titulo) { mostrar(titulo, texto); };
                  e.esSupervisor = [this] {
                      controller_.VerificarAccesoMain();
                      return controller_.esSupervisor();
                  };
                  auto* w = new wnConfiguracion(glo_, e, parent);
                  if (!w->abrir()) {
                      delete w;
                      return nullptr;
                  }
                  return w;
              });
}

void MainWindow::setAction(const QString& name, WindowFactory make) {
    if (make)
        actions_.insert(name, std::move(make));
    else
        actions_.remove(name);
    aplicarDerechos();
}

bool MainWindow::hasAction(const QString& name) const {
    return actions_.contains(name);
}

QUrl MainWindow::enlace(const char* key) const {
    const QUrl url(deployment_.value(QString::fromLatin1(key)).trimmed());
    return BrowserPane::isWebUrl(url) ? url : QUrl();
}

// ---- Rights and status ----

void MainWindow::aplicarDerechos() {
    for (const MainControl& c : principal::mainControls()) {
        const bool shown = controller_.visible(c.name);
        bool enabled = true;
        if (!c.action.isEmpty())
            enabled = actions_.contains(c.action);
        else if (c.name == QLatin1String(control::LlamaGratis))
            enabled = !enlace("PaginaCallCenter").isEmpty();
        else if (c.name == QLatin1String(control::WebRedZun))
            enabled = !enlace("PaginaRedZun").isEmpty();
        else if (c.name == QLatin1String(control::ServiciosPublicosMenu))
            enabled = false;
        if (QMenu* menu = menus_.value(c.name)) {
            menu->menuAction()->setVisible(shown);
        } else if (QAction* action = menuActions_.value(c.name)) {
            action->setVisible(shown);
            action->setEnabled(enabled);
        } else if (QAbstractButton* button = buttons_.value(c.name)) {
            button->setVisible(shown);
            button->setEnabled(enabled);
        }
    }
}

void MainWindow::aplicarEstado() {
    zona1_->setText(controller_.zonaUsuario());
    zona2_->setText(controller_.zonaSaldo());
}

void MainWindow::refrescarMensajes() {
    if (mensajes_->toPlainText() != glo_.MENSAJESERVIDOR)
        mensajes_->setPlainText(glo_.MENSAJESERVIDOR);
}

// ---- Opening and closing ----

bool MainWindow::abrir() {
    const principal::MainController::Apertura apertura = controller_.abrir(entorno_.quorest);
    if (apertura == principal::MainController::Apertura::SinConfiguracion)
        mostrar(QStringLiteral("Error"), QStringLiteral("Error con archivo de configuracion!"));
    if (apertura != principal::MainController::Apertura::Abierta) {
        terminada_ = true;
        return false;
    }

    // Who signs the requests: the signed-in user, the retailer, the terminal's identity.
    const QString chksm = link::terminalChecksum(workfolder::get(), deployment_);
    requests_->setIdentity([this, chksm] {
        link::Identity id;
        id.vendedor = login::ds_CurrentLogin(glo_.APPNUM);
        id.nombre = login::ds_CurrentName(glo_.APPNUM);
        id.detallista = controller_.configuracion().NUMERODETALLISTA;
        id.chksm = chksm;
        id.IP = glo_.IP_PUBLICA;
        return id;
    });
    browser_->setProxy(proxy());

    emit registroLocalRefrescar(); // the local log shows today's sales from the start
    colocarAlAbrir();
    show();
    bandeja();
    abierta_ = true;
    aplicarDerechos();
    aplicarEstado();
    refrescarMensajes();

    // The hosts and port pools were loaded at start-up (link::CargarServidores), before the operations left
    // in flight were re-queried.
    if (!controller_.releerConfiguracion()) {
        mostrar(QStringLiteral("Error"), QStringLiteral("Error con archivo de configuracion!"));
        terminar();
        return false;
    }
    mostrarPagina(controller_.configuracion().URLINFORMACION);
    aplicarEstado();

    // The server requests go once the window shows and runs (each connection is awaited): the address
    // discovery, the server's settings, then the silent balance query the program presses itself.
    QTimer::singleShot(0, this, [this] {
        QPointer<MainWindow> alive(this);
        if (terminada_)
            return;
        requests_->SolicitarReplyIP();
        if (!alive || terminada_)
            return;
        requests_->EnviarActConfig();
        if (!alive || terminada_)
            return;
        requests_->EnviarConsultaSaldo(true);
    });

    avisosAlAbrir(); // before any look for a new version
    // The update kit: the auto-update window looks for new versions when they are due.
    update::UpdateObject& kit = glo_.ObjetoActualizacion;
    if (kit.number(update::AUTOUPDATE) != 0) {
        kit.setWindow(update::MAINTHREAD, this);
        new SafeAutoUpdate(kit, entornoActualizacion().quorest, &storage::clock::today,
                           [this](const QString& p1, const QString& p2, const QString& p3) {
                               abrirDescarga(p1, p2, p3);
                           },
                           this);
    }
    kit.set(update::NOTIFIED, qint64(0));
    return true;
}

// The window opens at the place kept in vexa.INI when that lies wholly on a screen. Otherwise it takes the free
// area of its screen, frame included, up to the width at which the product band is one row, centred: at
// 1024 x 768 and 1366 x 768 every product button shows whole and the sales logs show their rows without the
// clerk resizing anything.
void MainWindow::colocarAlAbrir() {
    create(); // the window system tells the frame it puts around the window, where it can
    QMargins marco = windowHandle()->frameMargins();
    if (marco.isNull()) { // a window manager frames it later: room for a title bar and borders, until it does
        const int borde = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
        marco = QMargins(borde, borde + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), borde,
                         borde);
    }
    if (QScreen* pantalla = screen()) {
        const QRect libre = pantalla->availableGeometry();
        const QMargins m = centralWidget()->layout()->contentsMargins();
        const int banda = findChild<QWidget*>(QStringLiteral("BandaProductos"))->sizeHint().width() + m.left() +
                          m.right();
        resize(QSize(qMax(banda, sizeHint().width()), libre.height())
                   .boundedTo(libre.size().shrunkBy(marco)));
    }
    // The place and size are the frame's: the whole frame, title bar included, lies on the free area.
    placement::placeOnOpening(*this, nullptr, QString::fromLatin1(SeccionVexaIni), marco);
}

net::ProxySettings MainWindow::proxy() const {
    net::ProxySettings proxy;
    proxy.use = glo_.CanUseProxy == 1;
    proxy.user = glo_.ProxyUsername;
    proxy.password = glo_.ProxyPassword;
    proxy.authType = int(glo_.TipoAutenticacionProxy);
    proxy.sendAtOnce = true;
    proxy.setAddress(deployment_.value(QStringLiteral("ProxyServidor")));
    return proxy;
}

void MainWindow::terminar() {
    if (terminada_) {
        if (isVisible())
            hide();
        return;
    }
    terminada_ = true;
    if (abierta_ && isVisible())
        placement::save(*this, QString::fromLatin1(SeccionVexaIni)); // where the clerk left it, for the next start
    controller_.cerrar();          // the sign-in ends and leaves the queue
    requests_->CerrarConexiones(); // the clients go
    trayRetry_->stop();
    if (tray_)
        tray_->hide();
    browser_->windowClosing();
    update::UpdateObject& kit = glo_.ObjetoActualizacion;
    if (QObject* w = kit.window(update::DOWNTHREAD))
        if (auto* widget = qobject_cast<QWidget*>(w))
            widget->close();
    if (QObject* w = kit.window(update::AUTOTHREAD))
        if (auto* widget = qobject_cast<QWidget*>(w))
            widget->close();
    kit.log(QStringLiteral("SafeAutoUpdate closed"));
    if (kit.window(update::MAINTHREAD) == this)
        kit.setWindow(update::MAINTHREAD, nullptr);
    if (!enCierre_)
        close();
    QPointer<MainWindow> alive(this);
    emit terminado();
    if (alive && entorno_.alTerminar)
        entorno_.alTerminar();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!terminada_) {
        enCierre_ = true; // this close is the window's closing: terminar() need not ask for another
        terminar();       // closing the main window ends the program
        enCierre_ = false;
    }
    event->accept();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && abierta_ && !terminada_) {
        controller_.alRecuperarFoco();
        refrescarMensajes();
    }
}

void MainWindow::bandeja() {
    if (!entorno_.bandeja || terminada_)
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!trayRetry_->isActive())
            trayRetry_->start(); // tried again every 5 seconds, without a word
        return;
    }
    trayRetry_->stop();
    if (!tray_) {
        tray_ = new QSystemTrayIcon(QIcon(QString::fromLatin1(Icono)), this);
        tray_->setObjectName(QStringLiteral("IconoBandeja"));
        tray_->setToolTip(QStringLiteral("Vexa"));
        connect(tray_, &QSystemTrayIcon::activated, this, [this] {
            showNormal();
            raise();
            activateWindow();
        });
    }
    tray_->show();
}

// ---- Actions ----

bool MainWindow::trigger(const QString& name) {
    if (terminada_)
        return false;
    if (name == QLatin1String("CtrlF8")) {
        controller_.ConfigurarAccesoMain();
        return true;
    }
    const MainControl* c = principal::findControl(name);
    if (!c || !controller_.visible(name))
        return false; // hidden by a right: refused however it was triggered
    if (QAction* action = menuActions_.value(name); action && !action->isEnabled())
        return false;
    if (QAbstractButton* button = buttons_.value(name); button && !button->isEnabled())
        return false;
    actuar(*c);
    return true;
}

void MainWindow::actuar(const MainControl& c) {
    if (!c.action.isEmpty()) {
        abrirVentana(c);
        return;
    }
    const QString& n = c.name;
    if (n == QLatin1String(control::AgregarUsuarios)) {
        controller_.AgregarUsuarios();
    } else if (n == QLatin1String(control::CambiarClave)) {
        controller_.CambiarClave();
    } else if (n == QLatin1String(control::CambiarDeUsuario)) {
        cambiarDeUsuario();
    } else if (n == QLatin1String(control::VentasDiariasWeb)) {
        sheet_->setCurrentIndex(0);
        mostrarPagina(controller_.direccionVentasDiarias());
    } else if (n == QLatin1String(control::ConsultarSaldo)) {
        requests_->EnviarConsultaSaldo(false);
    } else if (n == QLatin1String(control::LlamaGratis)) {
        entorno_.abrirEnlace(enlace("PaginaCallCenter"));
    } else if (n == QLatin1String(control::WebRedZun)) {
        entorno_.abrirEnlace(enlace("PaginaRedZun"));
    } else if (n == QLatin1String(control::Esconder) || n == QLatin1String(control::Salir)) {
        terminar(); // both end the program
    }
}

void MainWindow::abrirVentana(const MainControl& c) {
    const WindowFactory make = actions_.value(c.action);
    if (!make)
        return;
    QPointer<MainWindow> self(this);
    QPointer<QWidget> w = make(this, c.parameter);
    if (!self || terminada_) {
        delete w.data();
        return;
    }
    if (!w)
        return;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowFlag(Qt::Window, true);
    if (!w->isVisible() && !w->testAttribute(Qt::WA_Moved))
        placement::placeOnOpening(*w, this); // a window that keeps a place of its own has taken it already
    if (c.opening == Opening::Separate) {
        w->show();
        return;
    }

    // Modal: the main window takes its work up again once the called window has closed (after the event that
    // closed it, as the clerk's next action would come).
    w->setWindowModality(Qt::ApplicationModal);
    auto cerrada = std::make_shared<bool>(false);
    const auto alCerrar = [this, w, c, cerrada] {
        if (std::exchange(*cerrada, true))
            return;
        QMetaObject::invokeMethod(this, [this, w, c] { ventanaModalCerrada(c, w); }, Qt::QueuedConnection);
    };
    connect(w, &QObject::destroyed, this, alCerrar);
    if (auto* dialog = qobject_cast<QDialog*>(w.data()))
        connect(dialog, &QDialog::finished, this, alCerrar);
    ++modales_;
    w->show();
}

void MainWindow::ventanaModalCerrada(const MainControl& c, const QPointer<QWidget>& w) {
    --modales_;
    if (w && !w->isVisible())
        w->deleteLater();
    if (terminada_)
        return;
    if (salidaPendiente_ && modales_ == 0) {
        terminar(); // the installer is waiting for the program to end
        return;
    }
    if (c.refresh != Refresh::None)
        emit registroLocalRefrescar();
    if (c.refresh == Refresh::BothLogs) {
        controller_.FechaBitacora = QDate::currentDate();
        emit registroWebRefrescar();
    }
    controller_.alRecuperarFoco();
}

void MainWindow::cambiarDeUsuario() {
    if (!controller_.CambiarDeUsuario()) {
        terminar(); // the new user may not use the main window: the program ends
        return;
    }
    emit registroLocalRefrescar();
}

void MainWindow::mostrar(const QString& titulo, const QString& texto, link::LinkMessage::Icon icono) {
    entorno_.mostrar(link::LinkMessage{titulo, texto, icono});
}

} // namespace vexa::ui
