#pragma once

#include "platform/Clerk.h"

#include <QString>

#include <functional>

namespace vexa::xml {
class ReplyDocument;
}

namespace vexa::link {

// A message the link has for the clerk. A "|" in the text starts a new line of the message box.
using LinkMessage = clerk::Message;

// Where a link's messages go when its window routes them itself; tests collect them.
using MessageSink = std::function<void(const LinkMessage&)>;

// The window's reply dispatcher: called once per reply with the loaded document.
using Dispatcher = std::function<void(const xml::ReplyDocument&)>;

// A link that was given no sink shows its messages through the clerk's default sink (the application's
// message boxes; the warning log until they are installed), so none is lost.
void showMessage(const MessageSink& sink, const LinkMessage& message); // sink, or the default one

// The window title of the server link's own messages.
inline constexpr const char* TituloMensajes = "VEXA Costa Rica";
// Shown when neither host of a connecting routine answers.
inline constexpr const char* MensajeSinConexion =
    "No se pudo conectar al servidor|Verifique que tenga conexion|a Internet";
// A text for windows whose request may have moved money when no reply came in time.
inline constexpr const char* MensajeResultadoDesconocido =
    "No llego respuesta del servidor a tiempo.|No se sabe si la operacion se hizo: revise la bitacora de "
    "ventas o consulte al CALL CENTER antes de repetirla.";
// What follows the account of what happened when a request that may have moved money got no reply of its own.
inline constexpr const char* TextoResultadoIncierto =
    "No se sabe si la operacion se hizo: revise la bitacora de ventas o consulte al CALL CENTER antes de "
    "repetirla.";
// What happened (one sentence), then that the outcome is unknown and how to check it.
QString unknownOutcome(const QString& whatHappened);
// The reply that came names another operation (the server's "socket_abajo" ...) than the request's: the
// outcome of the request is unknown.
QString otherOperationReply(const QString& operacion);

} // namespace vexa::link
