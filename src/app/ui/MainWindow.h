#pragma once

#include "core/ProcessState.h"
#include "app/main/MainController.h"
#include "platform/CashDrawer.h"
#include "platform/update/UpdateKit.h"
#include "platform/DeploymentSettings.h"
#include "sales/link/LinkTypes.h"
#include "sales/principal/MainRequests.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace vexa::ui {

class BrowserPane;
class Bitacoras;

// What the main window needs from the program around it. Every member has a working default.
struct EntornoPrincipal {
    // Messages to the clerk; a "|" starts a new line (default: the clerk's default sink, the application's
    // message boxes).
    link::MessageSink mostrar;
    // Called once when the program must end, after the window has closed itself in order
    // (default: the application's event loop quits).
    std::function<void()> alTerminar;
    // "Choose File to View": the chosen file, empty when cancelled (default: a file dialog).
    std::function<QString(QWidget* parent, const QString& title, const QString& folder,
                          const QString& filter)>
        elegirArchivo;
    // Opens a web page of a hyperlink outside the terminal (default: the desktop's browser).
    std::function<void(const QUrl&)> abrirEnlace;
    // quorest.ini (default: ".\quorest.ini" of the working folder).
    QString quorest;
    // The server requests' time-outs.
    principal::MainRequests::Options solicitudes;
    // The taskbar icon (off in tests that do not want one).
    bool bandeja = true;
    // What the update windows work with (default: this program's file, the installer beside it, the built-in
    // key, a detached start of the installer, today's day number, the proxy of quorest.ini).
    std::function<update::KitEnvironment()> actualizacion;
    // The version of a web-engine module found where the program looks for it when none there is of the
    // program's own version; empty when there is none or it fits (default: the module's folders are looked
    // at).
    std::function<QString()> moduloDeOtraVersion;
};

// The terminal's home window "Trovenza v<the build's version>": the menus, the product buttons, the
// information browser, the server's messages, the status bar with the user and the balance. Every control
// carries its name as objectName.
//
// The windows of other parts of the program are opened through one table of actions that the application
// fills with setAction(): a control whose window is not registered is disabled. The main window registers its
// own
// ("ImportarUsuarios", "AcercaDe", "wnConfiguracion"); the application registers the rest (see
// principal::actionNames()).
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Makes the window of an action: parent is the main window, parameter the text the control passes ("0",
    // "1", "3" or empty). nullptr when the window must not open (it said why itself).
    using WindowFactory = std::function<QWidget*(QWidget* parent, const QString& parameter)>;

    MainWindow(ProcessState& glo, const DeploymentSettings& deployment, EntornoPrincipal entorno = {},
               QWidget* parent = nullptr);
    ~MainWindow() override;

    void setAction(const QString& name, WindowFactory make);
    bool hasAction(const QString& name) const;

    // The opening: sign-in, rights, configuration, switches; then the window shows, the address discovery,
    // the server settings and the silent balance query go out, and the information page loads.
    // False when the window does not open (the program ends).
    bool abrir();

    // Acts as the clerk's press of a control (by its name), through the same guard as the real control:
    // nothing happens when the control is hidden by a right or disabled. True when it acted.
    bool trigger(const QString& control);
    // The windows opened modal from here that the main window has not yet taken up again after their close.
    int ventanasModales() const { return modales_; }
    // The program ends: the sign-in ends, the clients are dropped, the taskbar icon goes, the window closes.
    void terminar();

    principal::MainController& controller() { return controller_; }
    principal::MainRequests& requests() { return *requests_; }
    BrowserPane* browser() const { return browser_; }
    Bitacoras* bitacoras() const { return bitacoras_; } // the two sales logs

    // Shows the address in the information browser and in the address entry.
    void mostrarPagina(const QString& address);
    // Shows the server's message log again (newest first).
    void refrescarMensajes();
    // The download window "Application Update" with its three parameters; nullptr when one is open already.
    QWidget* abrirDescarga(const QString& p1, const QString& p2, const QString& p3);
    int EstadoActualizacion() const { return EstadoActualizacion_; }
    const QString& VersionActualizacion() const { return VersionActualizacion_; }

  signals:
    void registroLocalRefrescar(); // a modal window returned: the local sales log is read again
    void registroWebRefrescar();   // a product window marked "log" returned: the web log for today
    void terminado();              // the window has closed: the program ends


  protected:
    void closeEvent(QCloseEvent* event) override;
    void customEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void construir();
    void construirMenus();
    void construirProductos(QWidget* band);
    QWidget* construirNavegador();
    QWidget* construirPie();
    void registrarPropias();
    void colocarAlAbrir();
    void aplicarDerechos();
    void aplicarEstado();
    void actuar(const principal::MainControl& c);
    // Opens the window of `c`: on its own, or modal, the main window then taking up its logs and focus
    // once it has closed (ventanaModalCerrada).
    void abrirVentana(const principal::MainControl& c);
    void ventanaModalCerrada(const principal::MainControl& c, const QPointer<QWidget>& w);
    void VerArchivo();
    void cambiarDeUsuario();
    void bandeja();
    void mostrar(const QString& titulo, const QString& texto,
                 link::LinkMessage::Icon icono = link::LinkMessage::Icon::Exclamation);
    QUrl enlace(const char* key) const;
    net::ProxySettings proxy() const;
    update::KitEnvironment entornoActualizacion();
    void avisoActualizacion(int aviso);
    void avisosAlAbrir();

    ProcessState& glo_;
    DeploymentSettings deployment_;
    EntornoPrincipal entorno_;
    principal::MainController controller_;
    principal::MainRequests* requests_ = nullptr;
    QHash<QString, WindowFactory> actions_;
    QHash<QString, QAction*> menuActions_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAbstractButton*> buttons_;
    QTabWidget* sheet_ = nullptr;
    BrowserPane* browser_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPlainTextEdit* mensajes_ = nullptr;
    QLabel* zona1_ = nullptr;
    QLabel* zona2_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer* trayRetry_ = nullptr;
    bool abierta_ = false;
    bool terminada_ = false;
    bool enCierre_ = false;
    int modales_ = 0;
    int EstadoActualizacion_ = 0;     // the update notifications' state: 0, 1 or 2
    QString VersionActualizacion_;    // the version handed to the download window
    bool salidaPendiente_ = false;    // the installer runs: end once no sale window is open
    DetachedProcessLauncher lanzador_;
    Bitacoras* bitacoras_ = nullptr;
    void construirBitacoras();
};

} // namespace vexa::ui
