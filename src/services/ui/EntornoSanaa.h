#pragma once

#include "platform/Clerk.h"

#include <QDateTime>

#include <functional>

namespace vexa::receipts {
class VoucherOutput;
}

namespace vexa::sanaa {

// What the SANAA windows need from around them. Every member has a working default.
struct EntornoSanaa {
    clerk::MessageSink* mensajes = nullptr;    // default: message boxes over the window
    clerk::YesNoQuestion* pregunta = nullptr;  // default: a message box (No the default button)
    receipts::VoucherOutput* salida = nullptr; // default: the terminal's printers
    std::function<bool()> progreso;            // the reports' "Progress..." window; false: "Cancel" pressed
    int intervaloTickMs = 250;                 // the windows' timer; 0: none (tests tick by hand)
    std::function<QDateTime()> reloj;          // default: the system's date and time
    int openTimeoutMs = 15000;                 // each connection's open
};

} // namespace vexa::sanaa
