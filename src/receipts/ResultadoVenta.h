#pragma once

#include <QString>
#include <QtGlobal>

namespace vexa::receipts {

// The values of one confirmed sale, filled by the sale window's reply dispatcher from the server's reply and
// handed to the receipt operation of the product sold. Fields a product does not use stay blank or zero.
// Numbers from reply texts go through numberFromText / decimalFromText (ReceiptFormat.h): a text that is not
// a number gives 0.
struct ResultadoVenta {
    QString CiaPedida;    // company code of the request: "MOV", "ICETA", "FMOVIL", "TUYO", "VIA", "COL", ...
    QString correlativo;  // the server's transaction number, in digits
    QString cia;          // the company code as the server echoes it
    QString pin;          // the PIN in clear (the dispatcher has unscrambled it); blank for top-ups
    QString num_serie;    // serial number of the PIN or card
    qint64 valor = 0;     // face value in cents (colones, or dollars for ICE cards below 50); whole-unit
                          // products carry a multiple of 100
    qint64 dias_exp = 0;  // days of validity
    qint64 fecha = 0;     // sale date, day number
    qint64 hora = 0;      // sale time, time number
    qint64 saldobajo = 0; // 1 when the retailer's balance is low
    qint64 tasa = 0;      // exchange rate colones per dollar, scaled by 10^4
    QString telefono;     // the number topped up (Kolbi: with the country prefix 506)
    QString ice_transid;  // the operator's transaction id as received: a number for Kolbi and Tuyo, a text of
                          // 10 characters for Full Movil
    QString errorcode;    // the reply's code, whole: "00" for success (read by link::resultado)
    QString errordes;
    qint64 estadorecarga = 0;
    QString detallerecarga;
    QString racLogin; // internet PINs: the login in clear
    QString racZip;   // internet PINs: the password
    qint64 racHora = 0;
    QString CodigoTipoPin; // PIN sale window: the PIN type's code and name
    QString NombreTipoPin;
    QString identity; // TelePlus collection
    qint64 idtrans = 0;
    QString Contrato; // TelePlus window values
    QString NombreCliente;
    QString NombreActivacion;
    QString NombreFavorito;      // owner of the favourite number topped up; blank when the number was typed
    qint64 ImprimirEnIngles = 0; // 1 prints the English layout
    qint64 RecargarDeNuevo = 0;  // 1 keeps the top-up window open for another top-up
    qint64 pendiente = 0;        // the sale's pending-operation record, deleted with its rows (0: none)

    // The same sale with every text that holds the reply reader's missing-element marker made blank: a
    // missing element is never printed or stored as data.
    ResultadoVenta withoutMissing() const;
};

} // namespace vexa::receipts
