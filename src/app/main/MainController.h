// app/main: the main window's logic without Widgets: its table of controls, rights and the windows they open
// (MainControls) and its controller (sign-in, rights, status texts, change of user).
// May use platform, core, sales, receipts and services; no Widgets.
#pragma once

#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "app/main/MainControls.h"
#include "platform/storage/Rows.h"

#include <QDate>
#include <QObject>
#include <QString>

namespace vexa::principal {

// The main window's logic apart from its widgets and its server requests: the clerk's sign-in and rights, the
// configuration record and the switches the window reads, the status bar texts, the balance display, the
// change of user, the rights window (Ctrl+F8), and the rule that decides whether a control may act.
class MainController : public QObject {
    Q_OBJECT
  public:
    enum class Apertura {
        Abierta,         // the window opens
        SinSesion,       // the sign-in was cancelled: the program ends
        SinAcceso,       // the user lacks the right to open the window ("AccessRestricted" was shown)
        SinConfiguracion // configuration record 1 cannot be read
    };

    explicit MainController(ProcessState& glo, QObject* parent = nullptr);
    ~MainController() override;

    // The opening's steps before the window shows: the sign-in "QRCliente | Main", the rights of area Main,
    // configuration record 1, the update addresses it gives, the user, today for both logs and the
    // quorest.ini switches (read from `quorestPath`). The server hosts are loaded before (link::CargarServidores).
    Apertura abrir(const QString& quorestPath);
    // The closing's first step: the sign-in ends and leaves the queue of open sign-ins. Once.
    void cerrar();
    bool abierta() const { return signIn_.active(); }

    // ---- rights ----
    void VerificarAccesoMain(); // the right bits of area Main for the signed-in user
    qint64 DerechosMain() const { return derechos_; }
    bool esSupervisor() const { return (derechos_ & derecho::MenuSupervisor) != 0; }
    // A control is shown unless a right it needs is missing (or, for "Consultar Saldo", the balance is
    // hidden).
    bool visible(const QString& control) const;
    // The window gained focus: the rights are read again and applied.
    void alRecuperarFoco();
    // Ctrl+F8: the rights window of area Main, for supervisors only (others get the "AccessRestricted"
    // message). The rights are read again afterwards. False when refused.
    bool ConfigurarAccesoMain();
    // The login kit's windows of the menu: the users window (supervisors only) and the own password.
    void AgregarUsuarios();
    void CambiarClave();
    // "Cambiar de Usuario": false when the new user lacks the right to the main window (the program ends).
    bool CambiarDeUsuario();

    // ---- status bar and balance ----
    QString zonaUsuario() const;
    QString zonaSaldo() const;           // empty when the balance is hidden for this user
    bool saldoVisible() const;           // MostrarSaldo is 1, or the user's level is 3
    void setSaldo(const QString& saldo); // a silent balance reply: LOC:Saldo and the balance display
    const QString& Saldo() const { return saldo_; }

    // ---- values of the window ----
    const storage::Configuracion& configuracion() const { return con_; }
    void setConfiguracion(const storage::Configuracion& con) { con_ = con; } // record 1 as rewritten
    bool releerConfiguracion(); // the opening's second reading of record 1; false when it fails
    const QString& UsuarioActual() const { return usuario_; }
    QDate FechaFiltro;
    QDate FechaBitacora;
    // "Ventas Diarias Web": CON:URLVENTAS and CON:NUMERODETALLISTA, each without trailing blanks.
    QString direccionVentasDiarias() const;

    ProcessState& glo() { return glo_; }

  signals:
    void derechosCambiados(); // show and hide the controls again
    void estadoCambiado();    // the status bar and the balance menu item

  private:
    bool leerConfiguracion();

    ProcessState& glo_;
    SignIn signIn_;
    qint64 derechos_ = 0;
    storage::Configuracion con_;
    QString usuario_;
    QString saldo_;
};

} // namespace vexa::principal
