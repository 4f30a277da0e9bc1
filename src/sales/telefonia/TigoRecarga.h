#pragma once

// sales/telefonia: the checks of the telephony forms that sell nothing over the server link.
// Sales layer: uses core and platform only.

#include <QString>

// The checks of the Tigo top-up form (Honduras). The form sends nothing anywhere: no Tigo service is wired to
// the terminal, so a confirmed top-up only tells the clerk so.
namespace vexa::telefonia {

// The amount option: 0 to 5 for 10, 25, 50, 100, 150 and 250 Lempiras; it starts at 10, no choice.
inline constexpr int SinMonto = 10;
inline constexpr const char* TituloTigo = "Zopria";

// The amount of an option ("10" ... "250"); empty for no choice.
QString montoTigo(int opcion);
// The first check the number and amount fail, as the message for the clerk; empty when both are fine.
QString revisarTigo(const QString& numero, int opcion);
// The question asked before a top-up.
QString preguntaTigo(const QString& numero, int opcion);
// What the clerk is told after a confirmed top-up.
inline constexpr const char* MensajeTigoNoDisponible =
    "Manda trama para vender recarga|La recarga TIGO no esta disponible: no se envio nada.";

} // namespace vexa::telefonia
