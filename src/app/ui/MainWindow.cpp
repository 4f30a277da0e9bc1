#include "app/ui/MainWindow.h"
#include "app/ui/Bitacoras.h"

#include "core/config/QuorestIni.h"
#include "core/main/MainFormat.h"
#include "core/ui/AcercaDe.h"
#include "core/ui/ImportarUsuarios.h"
#include "core/ui/SafeAutoUpdate.h"
#include "core/ui/SafeDownload.h"
#include "app/ui/wnConfiguracion.h"
#include "platform/Clerk.h"
#include "platform/WorkFolder.h"
#include "platform/login/Login.h"
#include "platform/storage/Clock.h"
#include "platform/ui/BrowserPane.h"
#include "platform/ui/Entrada1252.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/WindowPlacement.h"
#include "sales/link/Hosts.h"
#include "sales/link/Requests.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace vexa::ui {

using principal::ControlKind;
using principal::MainControl;
using principal::Opening;
using principal::Refresh;
using principal::sinBlancosFinales;
namespace control = principal::control;
namespace accion = principal::accion;

namespace {

constexpr const char* Caption = "Trovenza v1.28.8";
constexpr const char* Icono = ":/main/zun48.png";
constexpr const char* FiltroArchivos = FiltroVerArchivo;
constexpr int TrayRetryMs = 5000;
constexpr const char* SeccionVexaIni = "Main"; // the window's place in vexa.INI

// The browser bar: control name, caption, tip and the pane's command.
struct BrowserCommand {
    const char* name;
    const char* caption;
    void (BrowserPane::*command)();
};
const BrowserCommand kBrowserCommands[] = {
    {"HTMLBACKBUTTON", "Atr\u00e1s", &BrowserPane::back},
    {"HTMLFORWARDBUTTON", "Adelante", &BrowserPane::forward},
    {"HTMLREFRESHBUTTON", "Recargar", &BrowserPane::reload},
    {"HTMLSTOPBUTTON", "Detener", &BrowserPane::stop},
    {"HTMLSAVEASBUTTON", "Guardar como", &BrowserPane::saveAs},
    {"HTMLPRINTBUTTON", "Imprimir", &BrowserPane::print},
    {"HTMLPRINTPREVIEWBUTTON", "Vista previa", &BrowserPane::printPreview},
    {"HTMLPAGESETUPBUTTON", "Configurar p\u00e1gina", &BrowserPane::pageSetup},
    {"HTMLCUTBUTTON", "Cortar", &BrowserPane::cut},
    {"HTMLCOPYBUTTON", "Copiar", &BrowserPane::copy},
    {"HTMLUNDOBUTTON", "Deshacer", &BrowserPane::undo},
    {"HTMLREDOBUTTON", "Rehacer", &BrowserPane::redo},
    {"HTMLSELECTALLBUTTON", "Seleccionar todo", &BrowserPane::selectAll},
    {"HTMLCLEARSELECTIONBUTTON", "Quitar selecci\u00f3n", &BrowserPane::clearSelection},
    {"HTMLFINDBUTTON", "Buscar", &BrowserPane::find},
    {"HTMLDELETEBUTTON", "Borrar", &BrowserPane::deleteSelection},
};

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
}

MainWindow::~MainWindow() {
    if (!terminada_) {
        terminada_ = true;
        controller_.cerrar();
        requests_->CerrarConexiones();
    }
}

// ---- Building ----

void MainWindow::construir() {
    construirMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    // The product buttons wrap into as many rows as the width needs: every one stays in sight on a
    // 1024 or 1366 pixel wide screen.
    auto* band = new QWidget(central);
    band->setObjectName(QStringLiteral("BandaProductos"));
    construirProductos(band);
    QSizePolicy bandPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bandPolicy.setHeightForWidth(true);
    band->setSizePolicy(bandPolicy);
    layout->addWidget(band);

    sheet_ = new QTabWidget(central);
    sheet_->setObjectName(QStringLiteral("SHEET1"));
    sheet_->addTab(construirNavegador(), QStringLiteral("&Informaci\u00f3n"));

    auto* tab2 = new QWidget(sheet_);
    tab2->setObjectName(QStringLiteral("TAB2"));
    auto* group = new QGroupBox(QStringLiteral("Mensaje del servidor"), tab2);
    group->setObjectName(QStringLiteral("GrupoMensajeServidor"));
    mensajes_ = new QPlainTextEdit(group);
    mensajes_->setObjectName(QStringLiteral("GLO:MENSAJESERVIDOR"));
    mensajes_->setReadOnly(true);
    (new QVBoxLayout(group))->addWidget(mensajes_);
    (new QVBoxLayout(tab2))->addWidget(group);
    sheet_->addTab(tab2, QStringLiteral("&Bitacora"));

    // The two sales logs.
    for (const char* name : {"TAB3", "TAB6"}) {
        auto* tab = new QWidget(sheet_);
        tab->setObjectName(QString::fromLatin1(name));
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->addStretch();
        sheet_->addTab(tab, QStringLiteral("Bitacora"));
    }
    construirBitacoras();
    connect(sheet_, &QTabWidget::currentChanged, this, [this](int) {
        refrescarMensajes();
        if (abierta_)
            emit registroWebRefrescar();
    });
    layout->addWidget(sheet_, 1);
    layout->addWidget(construirPie());
    setCentralWidget(central);

    // Status bar: the user (200 units) and the balance (150 units).
    const int unit = qMax(1, fontMetrics().averageCharWidth());
    zona1_ = new QLabel(this);
    zona1_->setObjectName(QStringLiteral("StatusZona1"));
    zona1_->setMinimumWidth(unit * 200 / 4);
    zona2_ = new QLabel(this);
    zona2_->setObjectName(QStringLiteral("StatusZona2"));
    zona2_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    zona2_->setMinimumWidth(unit * 150 / 4);
    statusBar()->addWidget(zona1_);
    statusBar()->addWidget(zona2_);

    // F10 is the caption key of "F10 = Salir"; Ctrl+F8 opens the rights window.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] { trigger(QString::fromLatin1(control::Salir)); });
    auto* ctrlF8 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8), this);
    ctrlF8->setObjectName(QStringLiteral("CtrlF8"));
    connect(ctrlF8, &QShortcut::activated, this, [this] { trigger(QStringLiteral("CtrlF8")); });
}

void MainWindow::construirMenus() {
    for (const MainControl& c : principal::mainControls()) {
        if (c.kind == ControlKind::Menu) {
            QMenu* menu = menuBar()->addMenu(c.caption);
            menu->setObjectName(c.name);
            menus_.insert(c.name, menu);
        } else if (c.kind == ControlKind::MenuItem) {
            QMenu* menu = menus_.value(c.menu);
            QAction* action = menu->addAction(c.caption);
            action->setObjectName(c.name);
            const QString name = c.name;
            connect(action, &QAction::triggered, this, [this, name] { trigger(name); });
            menuActions_.insert(c.name, action);
        }
    }
}

void MainWindow::construirProductos(QWidget* band) {
    auto* layout = new FlowLayout(band);
    layout->setContentsMargins(2, 2, 2, 2);
    for (const MainControl& c : principal::mainControls()) {
        if (c.kind != ControlKind::ProductButton)
            continue;
        auto* button = new QToolButton(band);
        button->setObjectName(c.name);
        button->setText(c.caption);
        button->setToolTip(c.caption);
        button->setIcon(QIcon(QStringLiteral(":/main/") + c.picture));
        button->setIconSize(QSize(64, 48));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(false);
        const QString name = c.name;
        connect(button, &QToolButton::clicked, this, [this, name] { trigger(name); });
        buttons_.insert(c.name, button);
        layout->addWidget(button);
    }
}

QWidget* MainWindow::construirNavegador() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TAB1"));
    auto* layout = new QVBoxLayout(tab);

    // The browser's commands wrap like the product band, so the tab never widens the window.
    auto* barWidget = new QWidget(tab);
    QSizePolicy barPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barPolicy.setHeightForWidth(true);
    barWidget->setSizePolicy(barPolicy);
    auto* bar = new FlowLayout(barWidget);
    bar->setContentsMargins(0, 0, 0, 0);
    browser_ = makeBrowserPane(tab);
    browser_->setObjectName(QStringLiteral("FECONTROL"));
    for (const BrowserCommand& b : kBrowserCommands) {
        auto* button = new QToolButton(tab);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setToolTip(QString::fromUtf8(b.caption));
        const auto command = b.command;
        connect(button, &QToolButton::clicked, this, [this, command] { (browser_->*command)(); });
        bar->addWidget(button);
    }
    layout->addWidget(barWidget);

    auto* line = new QHBoxLayout;
    address_ = new QLineEdit(tab);
    address_->setObjectName(QStringLiteral("FEPATH"));
    auto* lookup = new QPushButton(QStringLiteral("..."), tab);
    lookup->setObjectName(QStringLiteral("FEFILELOOKUP"));
    lookup->setAutoDefault(false);
    connect(lookup, &QPushButton::clicked, this, &MainWindow::VerArchivo);
    line->addWidget(address_, 1);
    line->addWidget(lookup);
    layout->addLayout(line);
    layout->addWidget(browser_, 1);

    // Enter shows the address typed; Ctrl+Enter completes it into a full address first.
    connect(address_, &QLineEdit::returnPressed, this, [this] {
        const QUrl url = BrowserPane::typedUrl(address_->text());
        if (!url.isEmpty())
            browser_->navigate(url);
    });
    address_->installEventFilter(this); // Ctrl+Enter
    connect(browser_, &BrowserPane::urlChanged, this, [this](const QUrl& url) {
        address_->setText(url.isLocalFile() ? url.toLocalFile() : url.toString());
    });
    return tab;
}

QWidget* MainWindow::construirPie() {
    auto* foot = new QWidget(this);
    auto* layout = new QHBoxLayout(foot);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const MainControl& c : principal::mainControls()) {
        if (c.kind != ControlKind::Button)
            continue;
        auto* button = new QPushButton(c.caption, foot);
        button->setObjectName(c.name);
        button->setAutoDefault(false);
        const QString name = c.name;
        connect(button, &QPushButton::clicked, this, [this, name] { trigger(name); });
        buttons_.insert(c.name, button);
        if (c.name == QLatin1String(control::Salir) || c.name == QLatin1String(control::Esconder))
            layout->addStretch();
        layout->addWidget(button);
    }
    return foot;
}

void MainWindow::registrarPropias() {
    // "Actualizar Programa": one download window at a time.
    setAction(QStringLiteral("SafeDownload"), [this](QWidget*, const QString&) -> QWidget* {
        if (glo_.ObjetoActualizacion.number(update::DOWNTHREAD) != 0)
            return nullptr;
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
    if (QScreen* pantalla = screen()) {
        const QRect libre = pantalla->availableGeometry();
        QMargins marco = windowHandle()->frameMargins();
        if (marco.isNull()) { // a window manager frames it later: room for a title bar and borders
            const int borde = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
            marco = QMargins(borde, borde + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this), borde,
                             borde);
        }
        const QMargins m = centralWidget()->layout()->contentsMargins();
        const int banda = findChild<QWidget*>(QStringLiteral("BandaProductos"))->sizeHint().width() + m.left() +
                          m.right();
        resize(QSize(qMax(banda, sizeHint().width()), libre.height())
                   .boundedTo(libre.size().shrunkBy(marco)));
    }
    placement::placeOnOpening(*this, nullptr, QString::fromLatin1(SeccionVexaIni));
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

update::KitEnvironment MainWindow::entornoActualizacion() {
    if (entorno_.actualizacion)
        return entorno_.actualizacion();
    update::KitEnvironment e;
    e.quorest = entorno_.quorest;
    e.program = QCoreApplication::applicationFilePath();
    e.installer = QCoreApplication::applicationDirPath() + QStringLiteral("/safeupdateinstaller");
    e.workdir = workfolder::get();
    e.arguments = QCoreApplication::arguments().mid(1);
    e.pid = QCoreApplication::applicationPid();
    e.publicKey = update::builtInPublicKey();
    e.launcher = &lanzador_;
    e.today = &storage::clock::today;
    e.proxy = proxy();
    return e;
}

QWidget* MainWindow::abrirDescarga(const QString& p1, const QString& p2, const QString& p3) {
    if (terminada_)
        return nullptr;
    QPointer<MainWindow> self(this);
    SafeDownload* w = SafeDownload::abrir(
        glo_.ObjetoActualizacion, entornoActualizacion(), glo_.URLActualizacionXML, glo_.URLActualizacionEXE, p1,
        p2, p3,
        [self](int aviso) {
            if (self)
                QCoreApplication::postEvent(self, new QEvent(QEvent::Type(aviso)));
        },
        this);
    if (w && p3.trimmed() != QLatin1String("1"))
        w->show();
    return w;
}

void MainWindow::customEvent(QEvent* event) {
    const int type = int(event->type());
    if (type == update::NewVersionFound || type == update::StartDownload || type == update::InstallerStarted) {
        avisoActualizacion(type);
        return;
    }
    QMainWindow::customEvent(event);
}

void MainWindow::avisoActualizacion(int aviso) {
    if (terminada_)
        return;
    update::UpdateObject& kit = glo_.ObjetoActualizacion;
    switch (aviso) {
    case update::NewVersionFound:
        if (kit.number(update::NEWVERSIONFOUND) != 1)
            return;
        if (EstadoActualizacion_ == 0) {
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(update::StartDownload)));
            EstadoActualizacion_ = 1;
        } else if (EstadoActualizacion_ == 1) {
            if (kit.number(update::DOWNTHREAD) == 0) {
                VersionActualizacion_ = kit.text(update::NEWVERSION).left(40);
                kit.set(update::OFFERVERSION, VersionActualizacion_);
                kit.set(update::OFFERNOW, qint64(1));
                abrirDescarga(QStringLiteral("1"), QString(), QStringLiteral("1"));
                EstadoActualizacion_ = 2;
            }
        } else if (EstadoActualizacion_ == 2) {
            kit.set(update::OFFERNOW, qint64(0));
            EstadoActualizacion_ = 0;
        } else {
            EstadoActualizacion_ = 0;
        }
        return;
    case update::StartDownload:
        if (kit.number(update::DOWNTHREAD) == 0) {
            kit.setWindow(update::MAINTHREAD, this);
            kit.set(update::OFFERNOW, qint64(0));
            abrirDescarga(QStringLiteral("1"), kit.text(update::NOTIFYVERSION), QStringLiteral("1"));
        }
        return;
    case update::InstallerStarted:
        // The installer waits for this program to end; a sale window still open is let finish first.
        if (modales_ > 0) {
            salidaPendiente_ = true;
            return;
        }
        terminar();
        return;
    }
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == address_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            const QString full = BrowserPane::completeAddress(address_->text());
            address_->setText(full);
            address_->selectAll();
            browser_->navigate(QUrl(full));
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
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

    // Modal: the main window waits until the called window closes.
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (auto* dialog = qobject_cast<QDialog*>(w.data()))
        connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    w->show();
    ++modales_;
    loop.exec();
    if (!self)
        return;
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

void MainWindow::construirBitacoras() {
    EntornoBitacoras e;
    e.login = [this] { return controller_.UsuarioActual(); };
    e.detallista = [this] { return controller_.configuracion().NUMERODETALLISTA; };
    e.proxyServidor = deployment_.value(QStringLiteral("ProxyServidor"));
    e.mostrar = [this](const link::LinkMessage& m) { entorno_.mostrar(m); };
    e.fechaBitacora = &controller_.FechaBitacora;
    e.consultarLocal = [this](const storage::Ventas& v) { requests_->ConsultarUltimaRecargaIce(v); };
    e.consultarWeb = [this](const principal::RegistroBitacoraWeb& r, const QDate& day) {
        requests_->ConsultarRecargaWeb(r, day);
    };
    e.saldoSilencioso = [this] { requests_->EnviarConsultaSaldo(true); };
    e.puedeReimprimir = [this] { return hasAction(QStringLiteral("wnReimprimirUltimoBoleto")); };
    e.reimprimir = [this](const QString& numero) {
        for (const MainControl& c : principal::mainControls()) {
            if (c.action != QLatin1String("wnReimprimirUltimoBoleto"))
                continue;
            MainControl reimpresion = c;
            reimpresion.parameter = numero;
            reimpresion.opening = Opening::Modal;
            reimpresion.refresh = Refresh::None; // the logs refresh the local log themselves
            abrirVentana(reimpresion);
            return;
        }
    };
    bitacoras_ = new Bitacoras(glo_, std::move(e), sheet_->findChild<QWidget*>(QStringLiteral("TAB3")),
                               sheet_->findChild<QWidget*>(QStringLiteral("TAB6")), this);
    connect(this, &MainWindow::registroLocalRefrescar, bitacoras_, &Bitacoras::refrescarLocal);
    connect(this, &MainWindow::registroWebRefrescar, bitacoras_,
            [this] { bitacoras_->refrescarWeb(controller_.FechaBitacora, false); });
}

void MainWindow::cambiarDeUsuario() {
    if (!controller_.CambiarDeUsuario()) {
        terminar(); // the new user may not use the main window: the program ends
        return;
    }
    emit registroLocalRefrescar();
}

void MainWindow::mostrarPagina(const QString& address) {
    const QString text = sinBlancosFinales(address).trimmed();
    address_->setText(text);
    if (text.isEmpty())
        return;
    browser_->navigate(QUrl(text));
}

void MainWindow::VerArchivo() {
    const QString before = address_->text();
    QString folder = browser_->lastFolder();
    if (folder.isEmpty())
        folder = workfolder::get();
    const QString file = entorno_.elegirArchivo(this, QStringLiteral("Choose File to View"), folder,
                                                QString::fromLatin1(FiltroArchivos));
    if (file.isEmpty()) {
        address_->setText(before);
        return;
    }
    browser_->showFile(file);
    address_->setText(file);
}

void MainWindow::mostrar(const QString& titulo, const QString& texto, link::LinkMessage::Icon icono) {
    entorno_.mostrar(link::LinkMessage{titulo, texto, icono});
}

} // namespace vexa::ui
