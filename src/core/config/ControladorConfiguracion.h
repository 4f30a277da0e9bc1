// core/config: the terminal's configuration: the configuration window's logic, the record's first values on a
// fresh install, the quorest.ini switches, the first location tables. Uses core and platform only; no Widgets.
#pragma once

#include "core/ProcessState.h"
#include "core/config/QuorestIni.h"
#include "platform/storage/Rows.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vexa::config {

// Shows a message to the clerk: the text ("|" starts a new line) and the title (empty: no title).
using MostrarMensaje = std::function<void(const QString& texto, const QString& titulo)>;

// The enabled state of the controls that follow a switch of the window.
struct Habilitacion {
    bool credenciales = false;    // group "Credenciales": "Usa Proxy"
    bool grupoSerial = false;     // port, parity, data bits, stop bit: "RS 232"
    bool imprimirArchivo = false; // check box "Imprimir archivo o puerto": "RS 232"
    bool etiquetaArchivo = false; // prompt "Archivo:": "RS 232"
    bool entradaArchivo = false;  // the "Archivo:" entry: "RS 232"; at opening the print-to-file switch last
};

// The logic of the terminal configuration window ("Configuracion Impresora"): the configuration record 1, the
// process settings that mirror quorest.ini and the [Usuarios] values. The window binds its controls to
// registro(), glo() and usuarios() and calls the events below; nothing here needs a screen.
//
// The process settings are edited in place: a change is in force for the whole program at once, also when the
// window is then closed with "Cancelar" (quorest.ini keeps its old values until a "Guardar"). Changes to the
// record stay in this window's copy until "Guardar".
class ControladorConfiguracion {
public:
    // esSupervisor: whether the signed-in user may configure the terminal; by default the sign-in kit's
    // "Menu Supervisor" right of area Main for the current sign-in (ProcessState::APPNUM).
    ControladorConfiguracion(ProcessState& glo, MostrarMensaje mostrar,
                             std::function<bool()> esSupervisor = {});

    // Opening. Only a supervisor (the "Menu Supervisor" right of the main window) may configure the terminal:
    // anyone else gets the kit's "AccessRestricted" message and the window does not open. A table that cannot
    // be opened is reported and the window does not open. When the table has records, record 1 is read
    // ("error: " and the code when that fails; the window still opens) and will be written back; otherwise
    // "Guardar" adds it.
    bool abrir();

    storage::Configuracion& registro() { return registro_; }
    ProcessState& glo() { return glo_; }
    UsuariosCompartidos& usuarios() { return usuarios_; }
    bool esNuevo() const { return nuevo_; }

    const Habilitacion& habilitacion() const { return habilitacion_; }
    // The tabs "&e-Pins" and "Usuarios" (hidden when the window opens).
    bool pestanasTecnicasVisibles() const { return pestanasTecnicas_; }

    // Switches that repeat their enable rule.
    void cambiarUsaProxy(bool usa);
    void cambiarRS232(bool rs232);
    void cambiarImprimirArchivo(bool imprimir);
    // "Button 4": shows or hides "&e-Pins" and "Usuarios" together.
    void alternarPestanasTecnicas();

    // The printer chosen with "...": the record's printer and the process's current printer.
    void elegirImpresora(const QString& nombre);
    // The users' folder chosen with "...".
    void elegirCarpetaUsuarios(const QString& carpeta);
    // The folder dialog of the users' folder starts in the working folder.
    static QString carpetaInicialUsuarios();
    static QString tituloCarpetaUsuarios() { return QStringLiteral("'Folder de usuarios compartidos'"); }

    // "Guardar" (the window has taken its screen values into registro(), glo() and usuarios() first). Adds
    // record 1 when it is new, otherwise copies the no-login and preview switches into the process and writes
    // the window's fields onto the stored record. "Error al Grabar" when the write fails; otherwise "Grabado
    // Exitosamente" once record 1 reads back. quorest.ini is written in every case. The window then closes.
    struct Resultado {
        bool registroGrabado = false;
        bool quorestEscrito = false;
    };
    Resultado guardar();

    // The record fields this window edits; the others (counters, SANAA and FTP settings, the server's
    // version) are left as the record holds them when it is written back.
    static const QStringList& camposEditados();

private:
    void reglaProxy();
    void reglaRS232();
    void reglaImprimirArchivo();
    void mostrar(const QString& texto, const QString& titulo = {}) const;

    ProcessState& glo_;
    MostrarMensaje mostrar_;
    std::function<bool()> esSupervisor_;
    storage::Configuracion registro_;
    UsuariosCompartidos usuarios_;
    Habilitacion habilitacion_;
    bool nuevo_ = true;
    bool pestanasTecnicas_ = false;
};

} // namespace vexa::config
