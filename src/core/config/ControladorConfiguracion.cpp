/*
 * Holds the logic behind the terminal configuration window and leaves the controls to the caller.
 * abrir() checks the right, loads record 1 into registro_ and the shared-users values into
 * usuarios_, then works out which dependent controls are enabled. While the window is open, the
 * change methods update registro_ or the process state and run the matching rule again. guardar()
 * relies on the nuevo_ flag set by abrir() to choose between adding and updating, so abrir() has
 * to come first. It writes the record, then quorest.ini, and reports the two results separately.
 */
#include "core/config/ControladorConfiguracion.h"

#include "platform/WorkFolder.h"
#include "platform/login/LoginKit.h"
#include "platform/storage/Storage.h"

#include <utility>

namespace vexa::config {
namespace {
const QString LlaveCodigo = QStringLiteral("CON:XCONCODIGO");

// A failed lookup can leave the table's error code at 0; it is then shown as RecordNotFound so the
// message still carries a meaningful code.
int codigoDe(const storage::Error& e) {
    return e.code != 0 ? e.code : storage::code::RecordNotFound;
}
} // namespace

ControladorConfiguracion::ControladorConfiguracion(ProcessState& glo, MostrarMensaje mostrar,
                                                   std::function<bool()> esSupervisor)
    : glo_(glo), mostrar_(std::move(mostrar)), esSupervisor_(std::move(esSupervisor)) {
    // The default check reads APPNUM at each call, not at construction, so it follows the current
    // sign-in. It captures this and is valid only while this object lives.
    if (!esSupervisor_)
        esSupervisor_ = [this] { return login::LoginKit::process().isSupervisor(glo_.APPNUM); };
}

void ControladorConfiguracion::mostrar(const QString& texto, const QString& titulo) const {
    if (mostrar_)
        mostrar_(texto, titulo);
}

const QStringList& ControladorConfiguracion::camposEditados() {
    // Each name must match a record field exactly, because guardar() uses it both to read the
    // window's copy and to set the stored record. A field missing here is still written when the
    // record is new, but its change is dropped when an existing record is updated.
    static const QStringList campos = {
        "IP",
        "PUERTO",
        "URLINFORMACION",
        "URLVENTAS",
        "URLCONTRATO",
        "ACTUALIZACIONARCHIVOXML",
        "ACTUALIZACIONARCHIVOEXE",
        "NUMERODETALLISTA",
        "MULTIFON",
        "NOMBREDETALLISTA",
        "IP3",
        "PUERTO3",
        "IP2",
        "PUERTO2",
        "NOMBREIMPRESORA",
        "VISTAPRELIMINARDELPIN",
        "TipoImpresora",
        "GATEWAYSWITCH",
        "RS232",
        "USEFTP",
        "PuertoSerial",
        "Paridad",
        "DataBits",
        "StopBit",
        "NOUSARLOGINENVENTAPORTARJETA",
    };
    return campos;
}

bool ControladorConfiguracion::abrir() {
    if (!esSupervisor_()) {
        mostrar(login::LoginKit::accessRestrictedText(QString::fromLatin1(login::LoginKit::SupervisorArea),
                                                      QString::fromLatin1(login::LoginKit::SupervisorItem)),
                {});
        return false;
    }
    storage::Table tabla(QString::fromLatin1(storage::Configuracion::Label));
    if (!tabla.open()) {
        mostrar(tabla.error().message,
                tabla.error().title.isEmpty() ? QStringLiteral("Error") : tabla.error().title);
        return false;
    }
    if (tabla.count() > 0) {
        nuevo_ = false;
        // nuevo_ is already false, so after a failed read guardar() still takes the update path,
        // which needs record 1 to exist.
        if (auto r = tabla.get(LlaveCodigo, {1}))
            registro_ = storage::Configuracion::fromRecord(*r);
        else
            mostrar(QStringLiteral("error: ") + QString::number(codigoDe(tabla.error())));
    } else {
        nuevo_ = true;
    }
    usuarios_ = LeerUsuariosCompartidos();

    // The order matters: reglaRS232() and reglaImprimirArchivo() both set entradaArchivo, and the
    // last one wins. With RS232 = 0 and IMPRIMIRARCHIVO = 1 the entry opens enabled although its
    // check box is disabled.
    reglaProxy();
    reglaRS232();
    reglaImprimirArchivo();
    return true;
}

void ControladorConfiguracion::reglaProxy() {
    habilitacion_.credenciales = glo_.CanUseProxy == 1;
}

void ControladorConfiguracion::reglaRS232() {
    const bool on = registro_.RS232 == 1;
    habilitacion_.grupoSerial = on;
    habilitacion_.imprimirArchivo = on;
    habilitacion_.etiquetaArchivo = on;
    // Overrides what reglaImprimirArchivo() set earlier: switching RS232 on enables the entry even
    // while IMPRIMIRARCHIVO is 0.
    habilitacion_.entradaArchivo = on;
}

void ControladorConfiguracion::reglaImprimirArchivo() {
    habilitacion_.entradaArchivo = glo_.IMPRIMIRARCHIVO == 1;
}

void ControladorConfiguracion::cambiarUsaProxy(bool usa) {
    glo_.CanUseProxy = usa ? 1 : 0;
    reglaProxy();
}

void ControladorConfiguracion::cambiarRS232(bool rs232) {
    registro_.RS232 = rs232 ? 1 : 0;
    reglaRS232();
}

void ControladorConfiguracion::cambiarImprimirArchivo(bool imprimir) {
    glo_.IMPRIMIRARCHIVO = imprimir ? 1 : 0;
    reglaImprimirArchivo();
}

void ControladorConfiguracion::alternarPestanasTecnicas() {
    pestanasTecnicas_ = !pestanasTecnicas_;
}

void ControladorConfiguracion::elegirImpresora(const QString& nombre) {
    registro_.NOMBREIMPRESORA = nombre;
    glo_.ImpresoraActual = nombre;
}

void ControladorConfiguracion::elegirCarpetaUsuarios(const QString& carpeta) {
    usuarios_.direccion = carpeta;
}

QString ControladorConfiguracion::carpetaInicialUsuarios() {
    return workfolder::get();
}

ControladorConfiguracion::Resultado ControladorConfiguracion::guardar() {
    Resultado resultado;
    storage::Table tabla(QString::fromLatin1(storage::Configuracion::Label));
    // escrito carries the outcome of each step: when the table does not open, the add and the
    // update are skipped and the failure message below follows.
    bool escrito = tabla.open();
    if (escrito) {
        if (nuevo_) {
            // The lookups here search for code 1, so a record added under another code would not
            // be found again.
            registro_.CODIGO = 1;
            storage::Record r = registro_.toRecord();
            r.rowId = 0;
            escrito = tabla.add(r);
        } else {
            // Set before the transaction, so both switches hold for the running program even when
            // the write then fails.
            glo_.NoUsarLoginEnVenta = registro_.NOUSARLOGINENVENTAPORTARJETA;
            glo_.VistaPreliminarPin = registro_.VISTAPRELIMINARDELPIN;
            // The window's fields go onto the record as it is stored now, in one transaction, so that a
            // counter advanced or a server setting received while the window was open is not turned back.
            escrito = storage::Database::inTransaction([&] {
                // Read again inside the transaction because registro_ may be stale. If record 1 is
                // gone, the false result is reported as a failed write.
                std::optional<storage::Record> actual = tabla.get(LlaveCodigo, {1});
                if (!actual)
                    return false;
                const storage::Record mio = registro_.toRecord();
                // If a counter was 10 at opening and is 11 now, mio holds 10 and actual holds 11;
                // the counter is not in the list, so 11 is what gets stored.
                for (const QString& campo : camposEditados())
                    actual->set(campo, mio.value(campo));
                return tabla.put(*actual);
            });
        }
    }
    if (!escrito) {
        mostrar(QStringLiteral("Error al Grabar"));
    } else if (auto leido = tabla.get(LlaveCodigo, {1})) {
        // Takes the stored record back, so registro_ also picks up the fields that others changed
        // meanwhile.
        registro_ = storage::Configuracion::fromRecord(*leido);
        resultado.registroGrabado = true;
        mostrar(QStringLiteral("Grabado Exitosamente"));
    } else {
        // The write succeeded but record 1 could not be read back: it counts as saved, without a
        // success message.
        resultado.registroGrabado = true;
    }

    QString error;
    resultado.quorestEscrito = EscribirQuorest(glo_, usuarios_, &error);
    if (!resultado.quorestEscrito)
        mostrar(error, QStringLiteral("Error"));
    return resultado;
}

} // namespace vexa::config
