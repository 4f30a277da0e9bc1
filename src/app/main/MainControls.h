#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// The main window's controls: every menu, menu item, product button and foot button with its caption, the
// right it needs, the window it opens and how. The window builds itself from this table, and every trigger
// goes through it, so the rights and the "disabled until its window is registered" rule live in one place.
namespace vexa::principal {

// The login kit's area of the main window and its right bits, in the order of the area's item list.
inline constexpr const char* AreaMain = "Main";
namespace derecho {
inline constexpr qint64 Access = 1;         // open the main window
inline constexpr qint64 ReporteVentas = 2;  // "Ventas Diaria " (local daily report)
inline constexpr qint64 MenuSupervisor = 4; // the "Supervisor" menu; also makes a user a supervisor
inline constexpr qint64 Vacio = 8;          // the empty item
inline constexpr qint64 Reimpresion = 16;   // "Reimprimir de boletos"
} // namespace derecho

// The item list given to the rights window for area Main: "Access|Reporte Ventas|Menu
// Supervisor||Re-Impresion " followed by further empty items.
QString itemsMain();

enum class ControlKind {
    Menu,          // a menu of the menu bar
    MenuItem,      // an item of a menu
    ProductButton, // a picture button of the product band
    Button         // a button on a tab or at the foot of the window
};

// How the window a control opens is run.
enum class Opening {
    None,    // the control does its work in the main window itself
    Modal,   // on the main window's thread: the main window waits until the called window closes
    Separate // a window of its own next to the main window (the program's "new thread")
};

// What the main window refreshes when a modal window returns.
enum class Refresh {
    None,
    LocalLog, // the local sales log
    BothLogs  // the local log, and the web log for today (the sale just made shows in both)
};

struct MainControl {
    QString name;    // the control's object name ("BUTTON9", "SUPERVISORCONFIG")
    QString caption; // its text, exactly
    ControlKind kind;
    QString menu;     // for a menu item: the name of its menu
    QString picture;  // for a product button: its picture (resources/images)
    qint64 right = 0; // the right bit of area Main without which the control is hidden (0: none)
    // The window the control opens, by the name the application registers it under (see
    // MainWindow::setAction). Empty for a control whose work the main window does itself.
    QString action;
    QString parameter; // the text handed to that window ("0", "1", "3"), empty when it takes none
    Opening opening = Opening::None;
    Refresh refresh = Refresh::None;
    QString shortcut; // a key of the control ("F10")
};

// Every control in window order: the menus with their items, then the product buttons, then the buttons.
const QVector<MainControl>& mainControls();
// The control of that name, or nullptr.
const MainControl* findControl(const QString& name);
// The names of the windows the application registers, each once (sorted).
QStringList actionNames();
// Every right bit a control needs: its own and its menu's.
qint64 rightsNeeded(const MainControl& control);

// Names of the controls the main window handles itself.
namespace control {
inline constexpr const char* Supervisor = "SUPERVISOR";
inline constexpr const char* AgregarUsuarios = "SUPERVISORAGREGARUSUARIOS";
inline constexpr const char* ImportarUsuarios = "SUPERVISORIMPORTARUSUARIOS";
inline constexpr const char* Config = "SUPERVISORCONFIG";
inline constexpr const char* Reimprimir = "SUPERVISORREIMPRIMIRULTIMOBOLETO";
inline constexpr const char* CambiarClave = "SUPERVISORCAMBIARCLAVE";
inline constexpr const char* CambiarDeUsuario = "ACCIONESCAMBIARDEUSUARIO";
inline constexpr const char* VentasDiariasWeb = "REPORTESVENTASDIARIAS";
inline constexpr const char* VentasDiariaLocal = "ACCIONESVENTASDIARIALOCAL";
inline constexpr const char* ConsultarSaldo = "SUPERVISORCONSULTARSALDO";
inline constexpr const char* LlamaGratis = "ACCIONESLLAMAGRATISCALLCENTER";
inline constexpr const char* AcercaDe = "ACCIONESACERCADE";
inline constexpr const char* WebRedZun = "BTNWEBREDZUN";
inline constexpr const char* Esconder = "BUTTON6";
inline constexpr const char* SaldoSilencioso = "BUTTON34";
inline constexpr const char* Salir = "BUTTON5";
inline constexpr const char* IPsyPuertos = "BUTTON41";
inline constexpr const char* ServiciosPublicosMenu = "SERVICIOSPUBLICOSMENU";
} // namespace control

// Names under which the application registers the windows of other parts of the program.
namespace accion {
inline constexpr const char* UsersWindow = "ds_operatorbrowse";
inline constexpr const char* ImportarUsuarios = "ImportarUsuarios";
inline constexpr const char* Configuracion = "wnConfiguracion";
inline constexpr const char* AcercaDe = "AcercaDe";
inline constexpr const char* IPyPuestos = "wnIPyPuestos";
} // namespace accion

} // namespace vexa::principal
