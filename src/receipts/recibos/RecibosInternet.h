#pragma once

#include "receipts/ReceiptLayout.h"

#include <QString>
#include <initializer_list>
#include <optional>

// The text receipts of the internet PINs: RACSA internet access ("RAC": a login, a password and hours) and
// Gamex game memberships ("GAM": a login and a password, priced in dollars). One line table per product,
// shared by the sale receipt and the reprint: each takes the values it prints and the points where the two
// differ (the seller and brand lines, the footer lines, the drawer kick on the serial text, the cut).
namespace vexa::receipts {

struct LineasInternet {
    QString valor;      // the amount, as a plain number
    QString horas;      // RAC: hours of access; GAM: the size of the game catalogue
    QString vendedor;   // printed after "Vendedor: "
    QString lineaFecha; // the date line
    QString login;      // in clear
    QString clave;      // the password
    qint64 dias = 0;    // RAC: days of validity
    QString serie;
    QString retailer; // CON:NOMBREDETALLISTA

    // The brand lines near the end: RAC lines 31 and 32, GAM lines 46 and 47.
    QString marca;
    QString web;
    QString sitioGamex; // GAM line 18, printed in capitals

    // The footer lines GLO:MSG1 and GLO:MSG2; none when not set.
    std::optional<FooterMode> pie;
    QString msg1, msg2;

    bool gavetaEnTextoSerial = true;  // the drawer-kick group is in the serial text as well
    CutRule corte = CutRule::IfSwitch; // how the receipt ends
};

// The parts both tables share: the opening, the title lines and the head (retailer, seller, date between
// rules); the footer lines and the closing (centre, line feeds, the cut; no TM-950 command, no final init).
void cabezaInternet(ReceiptLayout& r, const LineasInternet& l, std::initializer_list<QString> titulo);
void cierreInternet(ReceiptLayout& r, const LineasInternet& l);

// "RACSA / INTERNET"
ReceiptLayout reciboRacsaInternet(const LineasInternet& l);
// "RACSA / GAMEX"
ReceiptLayout reciboGamex(const LineasInternet& l);

} // namespace vexa::receipts
