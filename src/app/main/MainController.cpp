/*
 * Signs the clerk in, keeps the right bits and configuration record 1, and answers from them
 * whether a control is shown. abrir() comes first: it fills the sign-in, then derechos_, then
 * con_, and copies switches from con_ into the shared ProcessState. Later actions that depend on a
 * right read the bits again before deciding, and tell the window through derechosCambiados and
 * estadoCambiado. cerrar() ends the sign-in and also serves the failing exits of abrir() and the
 * destructor.
 */
#include "app/main/MainController.h"

#include "core/config/QuorestIni.h"
#include "core/main/MainFormat.h"
#include "platform/login/Login.h"
#include "platform/storage/Storage.h"

namespace vexa::principal {

namespace {
const QString kArea = QString::fromLatin1(AreaMain);
// The user lacks `right` of the main window: the kit's refusal, naming it and who can give it.
void refuse(const QString& right) {
    login::ds_SecwinAccessRestricted(kArea, right);
}
void refuseOpen() {
    refuse(login::LoginKit::splitItems(itemsMain()).value(0, QStringLiteral("Access")));
}
void refuseSupervisor() {
    refuse(QString::fromLatin1(login::LoginKit::SupervisorItem));
}
} // namespace

MainController::MainController(ProcessState& glo, QObject* parent) : QObject(parent), glo_(glo) {}

MainController::~MainController() {
    cerrar();
}

MainController::Apertura MainController::abrir(const QString& quorestPath) {
    // The sign-in: "QRCliente | Main"; a cancelled sign-in opens nothing.
    login::LoginKit::process().registerArea(kArea, login::LoginKit::splitItems(itemsMain()));
    const QString text = sinBlancosFinales(glo_.NombreAplicacion) + QStringLiteral(" | Main");
    const qint64 handle = login::ds_LoginText(text, kArea, QString(), 32);
    if (handle == 0)
        return Apertura::SinSesion;
    // Stored before the rights are checked, so that both failing exits below can end this sign-in
    // through cerrar().
    signIn_ = SignIn(glo_, handle);

    VerificarAccesoMain();
    if ((derechos_ & derecho::Access) == 0) {
        refuseOpen();
        cerrar();
        return Apertura::SinAcceso;
    }

    if (!leerConfiguracion()) {
        cerrar();
        return Apertura::SinConfiguracion;
    }

    // The update addresses from the record (the server hosts are loaded at start-up, before the window).
    glo_.URLActualizacionXML = con_.ACTUALIZACIONARCHIVOXML;
    glo_.URLActualizacionEXE = con_.ACTUALIZACIONARCHIVOEXE;
    usuario_ = login::ds_CurrentLogin(glo_.APPNUM);
    FechaFiltro = QDate::currentDate();
    FechaBitacora = QDate::currentDate();
    config::LeerQuorestPrincipal(glo_, quorestPath);
    glo_.ExistenciaEnCache = 0; // the top-up window asks the server for its stock again
    glo_.NoUsarLoginEnVenta = con_.NOUSARLOGINENVENTAPORTARJETA;
    glo_.VistaPreliminarPin = con_.VISTAPRELIMINARDELPIN;
    emit derechosCambiados();
    emit estadoCambiado();
    return Apertura::Abierta;
}

// con_ is replaced only once the table is open and record 1 is found, so a failed reading leaves
// the former values in place.
bool MainController::leerConfiguracion() {
    storage::TypedTable<storage::Configuracion> table;
    if (!table.open())
        return false;
    const auto con = table.get(QStringLiteral("CON:XCONCODIGO"), {1});
    if (!con)
        return false;
    con_ = *con;
    return true;
}

bool MainController::releerConfiguracion() {
    return leerConfiguracion();
}

void MainController::cerrar() {
    signIn_.end();
}

// With APPNUM at 0 the kit is not asked and every bit is cleared, which hides the controls that
// need a right and refuses the supervisor actions.
void MainController::VerificarAccesoMain() {
    derechos_ = glo_.APPNUM != 0 ? login::ds_Allowed(kArea, glo_.APPNUM, 0) : 0;
}

// A name absent from the table counts as visible. For the others every needed bit must be held:
// with needed 6 and rights 4, 4 & 6 gives 4, not 6, and the control is hidden.
bool MainController::visible(const QString& name) const {
    const MainControl* c = findControl(name);
    if (!c)
        return true;
    const qint64 needed = rightsNeeded(*c);
    if ((derechos_ & needed) != needed)
        return false;
    if (name == QLatin1String(control::ConsultarSaldo))
        return saldoVisible();
    if (name == QLatin1String(control::SaldoSilencioso))
        return false; // pressed by the program only
    return true;
}

void MainController::alRecuperarFoco() {
    if (!abierta())
        return;
    VerificarAccesoMain();
    emit derechosCambiados();
}

bool MainController::ConfigurarAccesoMain() {
    VerificarAccesoMain();
    if (!esSupervisor()) {
        refuseSupervisor();
        // The reading above may have changed the bits, so the window is told even when the action
        // is refused.
        emit derechosCambiados();
        return false;
    }
    login::ds_SetAccess(itemsMain(), kArea, glo_.APPNUM);
    // The rights window may have altered the rights of the very user who opened it.
    VerificarAccesoMain();
    emit derechosCambiados();
    return true;
}

void MainController::AgregarUsuarios() {
    VerificarAccesoMain();
    if (!esSupervisor()) {
        refuseSupervisor();
        emit derechosCambiados();
        return;
    }
    login::ds_operatorbrowse(glo_.APPNUM);
}

void MainController::CambiarClave() {
    login::ds_changepassword(glo_.APPNUM);
}

bool MainController::CambiarDeUsuario() {
    const bool switched = login::ds_ChangeLoginEx(glo_.APPNUM, 0, 0, 0, 0);
    VerificarAccesoMain();
    // Checked whether or not a switch took place. On refusal neither signal is emitted, usuario_
    // keeps the former user and the sign-in is not ended here.
    if ((derechos_ & derecho::Access) == 0) {
        refuseOpen();
        return false;
    }
    emit derechosCambiados();
    if (switched)
        usuario_ = login::ds_CurrentLogin(glo_.APPNUM);
    emit estadoCambiado();
    return true;
}

bool MainController::saldoVisible() const {
    if (glo_.MOSTRARSALDO == 1)
        return true;
    return glo_.APPNUM != 0 && login::ds_CurrentLevel(glo_.APPNUM) == 3;
}

QString MainController::zonaUsuario() const {
    return textoZonaUsuario(glo_.APPNUM != 0 ? login::ds_CurrentName(glo_.APPNUM) : QString());
}

QString MainController::zonaSaldo() const {
    return saldoVisible() ? textoZonaSaldo(saldo_) : QString();
}

void MainController::setSaldo(const QString& saldo) {
    saldo_ = saldo;
    emit estadoCambiado();
    emit derechosCambiados(); // the "Consultar Saldo" item follows the balance display
}

// The parts are joined with no separator: "ventas/ " and "123 " give "ventas/123", so a slash
// between them has to come from the first field.
QString MainController::direccionVentasDiarias() const {
    return sinBlancosFinales(con_.URLVENTAS) + sinBlancosFinales(con_.NUMERODETALLISTA);
}

} // namespace vexa::principal
