/*
 * Carries the terminal's switches between quorest.ini and the process state. Reading is lenient:
 * absent keys give defaults and texts are cut to fixed widths. Writing is strict: the present file
 * is loaded first, its keys are changed in memory, and one save puts them on disk. The proxy
 * password is opened on the way in and sealed on the way out through SecretBox.
 */
#include "core/config/QuorestIni.h"

#include "platform/IniFile.h"
#include "platform/SecretBox.h"
#include "platform/WorkFolder.h"

namespace vexa::config {
namespace {
// Widths of the globals the keys are read into.
constexpr int AnchoUsuarioProxy = 80;
constexpr int AnchoClaveProxy = 80;
constexpr int AnchoNombreArchivo = 255;
constexpr int AnchoDireccion = 255;

IniFile abrir(const QString& path) {
    IniFile ini(path);
    ini.load(); // a missing or unreadable file gives the defaults
    return ini;
}

QString sinBlancosFinales(QString s) {
    while (!s.isEmpty() && s.back() == QLatin1Char(' '))
        s.chop(1);
    return s;
}

// Gives the usable password. A sealed text that cannot be opened reads as empty, just like an
// absent password.
QString abrirClave(const QString& guardada) {
    if (!SecretBox::isSealedText(guardada))
        return guardada.left(AnchoClaveProxy); // written in the clear by an older program: taken as it is
    if (!SecretBox::isSetUp())
        return {};
    return SecretBox::installation().openText(guardada).value_or(QString());
}
} // namespace

QString rutaQuorest() {
    return workfolder::resolve(QStringLiteral(".\\quorest.ini"));
}

void LeerQuorestPrincipal(ProcessState& glo, const QString& path) {
    const IniFile ini = abrir(path);
    glo.ProxyUsername = ini.value("proxy", "Usuario").left(AnchoUsuarioProxy);
    glo.ProxyPassword = abrirClave(ini.value("proxy", "Clave"));
    glo.CanUseProxy = ini.intValue("proxy", "UsaProxy", 0);
    glo.USAUSAURLVENTA = ini.intValue("proxy", "UsaUrlVenta", 0);
    // Unlike the switches above, this one is on when its key is absent.
    glo.MOSTRARSALDO = ini.intValue("cfg", "MostrarSaldo", 1);
}

UsuariosCompartidos LeerUsuariosCompartidos(const QString& path) {
    const IniFile ini = abrir(path);
    UsuariosCompartidos u;
    u.Compartidos = ini.intValue("Usuarios", "Compartidos", 0);
    u.direccion = ini.value("Usuarios", "direccion").left(AnchoDireccion);
    return u;
}

bool EscribirQuorest(const ProcessState& glo, const UsuariosCompartidos& usuarios, QString* error,
                     const QString& path) {
    auto fallo = [&](const QString& texto) {
        if (error)
            *error = texto;
        return false;
    };
    IniFile ini(path);
    // A failed load stops the save, unlike in abrir(): writing from an unread file would lose the
    // sections and keys kept by other code.
    if (!ini.load())
        return fallo(QStringLiteral("No se pudo leer %1: %2").arg(path, ini.errorString()));

    // Cut before sealing, because a sealed text shortened afterwards could no longer be opened.
    QString clave = glo.ProxyPassword.left(AnchoClaveProxy);
    // An empty password is stored as an empty value, so it can be cleared even when SecretBox is
    // not set up.
    if (!clave.isEmpty()) {
        // Returns before the first key is set, so neither the file nor its copy in memory has
        // changed.
        if (!SecretBox::isSetUp())
            return fallo(
                QStringLiteral("No se pudo proteger la clave del proxy; %1 no se modificó.").arg(path));
        clave = SecretBox::installation().sealText(clave);
    }

    ini.setIntValue("TM", "Corte", glo.CORTEPAPELTM);
    ini.setIntValue("TM", "LF", glo.LFTM);
    ini.setValue("proxy", "Usuario", glo.ProxyUsername.left(AnchoUsuarioProxy));
    ini.setValue("proxy", "Clave", clave);
    ini.setIntValue("proxy", "UsaProxy", glo.CanUseProxy);
    ini.setIntValue("proxy", "UsaUrlVenta", glo.USAUSAURLVENTA);
    ini.setIntValue("cfg", "MostrarSaldo", glo.MOSTRARSALDO);
    ini.setIntValue("Usuarios", "Compartidos", usuarios.Compartidos);
    ini.setValue("Usuarios", "direccion", usuarios.direccion.left(AnchoDireccion));
    ini.setIntValue("imprimirarchivo", "imprimir", glo.IMPRIMIRARCHIVO);
    // Cut first, then trimmed: a blank left at the end by the cut at 255 characters is removed as
    // well.
    ini.setValue("imprimirarchivo", "nombre", sinBlancosFinales(glo.NOMBREARCIVO.left(AnchoNombreArchivo)));

    if (!ini.save())
        return fallo(QStringLiteral("No se pudo escribir %1: %2").arg(path, ini.errorString()));
    return true;
}

} // namespace vexa::config
