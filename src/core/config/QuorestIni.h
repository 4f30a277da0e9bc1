#pragma once

#include "core/ProcessState.h"

#include <QString>

// quorest.ini in the working folder (".\quorest.ini"): the terminal's switches that live outside the
// configuration record. Section, key, meaning (default when absent), and where the value lives:
//   [TM] Corte: cut the paper after a text receipt (1), ProcessState::CORTEPAPELTM
//   [TM] LF: line feeds before the cut (5), ProcessState::LFTM
//   [imprimirarchivo] imprimir: text receipts go to the file `nombre` (0), ProcessState::IMPRIMIRARCHIVO
//   [imprimirarchivo] nombre: that file (empty), ProcessState::NOMBREARCIVO
//   [Usuarios] Compartidos: the users' file lives in a shared folder (0)
//   [Usuarios] direccion: that folder (".\" at start-up, empty in the configuration window)
//   [proxy] Usuario: proxy user (empty), ProcessState::ProxyUsername
//   [proxy] Clave: proxy password, sealed (empty), ProcessState::ProxyPassword
//   [proxy] UsaProxy: HTTP requests through the proxy (0), ProcessState::CanUseProxy
//   [proxy] UsaUrlVenta: top-ups as HTTP requests (0), ProcessState::USAUSAURLVENTA
//   [cfg] MostrarSaldo: show the balance to every user (1), ProcessState::MOSTRARSALDO
// [SafeUpdate] belongs to the update windows; everything this module does not write is kept as it is.
// Only the configuration window's "Guardar" writes the file. Start-up reads its keys in Inicio::leerQuorest.
namespace vexa::config {

// The file's path: ".\quorest.ini" in the working folder.
QString rutaQuorest();

// The [Usuarios] values as the configuration window edits them (LOC:COMPARTIRUSUARIOS, LOC:PATHUSUARIOS).
struct UsuariosCompartidos {
    qint64 Compartidos = 0;
    QString direccion;
};

// The main window's keys: [proxy] Usuario, Clave (opened again into the password; a value found in the clear
// is taken as it is and sealed by the next save), UsaProxy, UsaUrlVenta, and [cfg] MostrarSaldo.
void LeerQuorestPrincipal(ProcessState& glo, const QString& path = rutaQuorest());

// What the configuration window shows on opening: [Usuarios] Compartidos (0) and direccion (empty).
UsuariosCompartidos LeerUsuariosCompartidos(const QString& path = rutaQuorest());

// "Guardar": writes, in this order, [TM] Corte, LF, [proxy] Usuario, Clave (sealed with the installation's
// SecretBox, never in the clear), UsaProxy, UsaUrlVenta, [cfg] MostrarSaldo, [Usuarios] Compartidos,
// direccion, [imprimirarchivo] imprimir, nombre (trailing blanks removed). One atomic write: the file is
// either the old one or the new one. Other sections and keys are kept. False with a Spanish message when it
// fails.
bool EscribirQuorest(const ProcessState& glo, const UsuariosCompartidos& usuarios, QString* error = nullptr,
                     const QString& path = rutaQuorest());

} // namespace vexa::config
