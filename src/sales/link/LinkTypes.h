#pragma once

#include <QString>

#include <functional>

namespace vexa::xml {
class ReplyDocument;
}

namespace vexa::link {

// A message the link has for the clerk. A "|" in the text starts a new line of the message box.
struct LinkMessage {
    enum class Icon { Exclamation, Information };
    QString title;
    QString text;
    Icon icon = Icon::Exclamation;
};

// Where a link's messages go: the owning window shows them in a message box; tests collect them.
using MessageSink = std::function<void(const LinkMessage&)>;

// The window's reply dispatcher: called once per reply with the loaded document.
using Dispatcher = std::function<void(const xml::ReplyDocument&)>;

// The sink used by links that were given none (set once by the application: a message box). Until it is set,
// messages go to the warning log, so none is lost.
void setDefaultMessageSink(MessageSink sink);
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

} // namespace vexa::link
