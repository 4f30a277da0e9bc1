#pragma once

#include "receipts/reimpresion/Reimpresion.h"

#include <QStringList>

// The frame every reprint routine shares, on both channels: the opening (init, the drawer kick, TM-950 on),
// the title and value in double height, the retailer, seller and date lines between rules; then the
// member's lines; then the footer lines and the end (centre, one piece of line feeds, the cut, TM-950 off,
// init).
namespace vexa::receipts {

struct MarcoReimpresion {
    QString titulo;
    QString valor;          // the whole value line: label, amount and " Colones"
    QStringList trasValor;  // lines printed right after the value line
    QString vendedor;       // printed after "Vendedor: "
    QString lineaFecha;
    bool pie = true;        // the footer lines: always through the driver, when not blank in the serial text
    When corte = When::CutSwitch;
    QByteArray avance;      // a paper feed command sent before the cut, with the driver's flag
};

void abrirMarco(ReceiptLayout& l, const MarcoReimpresion& m, const ContextoReimpresion& ctx);
void cerrarMarco(ReceiptLayout& l, const MarcoReimpresion& m, const ContextoReimpresion& ctx);

// A text followed by blanks up to `n` characters (a longer text stays whole).
QString rellenar(const QString& text, int n);
// The value line of a frame: label + the amount as a plain number + " Colones".
QString lineaValor(const QString& etiqueta, const storage::Ventas& v);
// The clerk's notice when a voucher is not available, and the text channel of a routine.
void imprimirTexto(ContextoReimpresion& ctx, const std::function<ReceiptLayout(bool driver)>& build);

} // namespace vexa::receipts
