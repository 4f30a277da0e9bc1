#pragma once

#include "platform/storage/Rows.h"
#include "platform/storage/Storage.h"
#include "receipts/ReceiptLayout.h"

#include <QString>
#include <QStringList>

namespace vexa {
struct ProcessState;
namespace xml {
class ReplyDocument;
}
} // namespace vexa

// The lottery receipt: the service returns its receipt as numbered text lines with a receipt number; the
// terminal keeps them as JpsVentas rows (one per line, in the order received) and prints them inside its own
// frame: a 40-column text receipt on a POS printer (printer kind 0) or a voucher page (services/ui).
namespace vexa::jps {

// The lines of a confirmed prize claim's reply: the text of each `linea` element in document order, each read
// from its own element (an empty one is an empty line; a line missing nothing shifts the others), at most 999
// characters. One pass over the reply, however many lines it holds.
QStringList lineasCambioPremio(const xml::ReplyDocument& respuesta);

// The lines of one receipt in the order they were added; the rows of other receipts are never included.
QStringList lineasReciboJps(qint64 numeroRecibo, storage::Error* error = nullptr);

// Adds one row per line (line numbers from 0, the given day) in one transaction: all or none. The claim's
// pending-operation record `pendiente` (0: none) is deleted in the same transaction.
bool registrarReciboJps(qint64 numeroRecibo, const QStringList& lineas, qint64 fecha,
                        storage::Error* error = nullptr, qint64 pendiente = 0);

// How one stored line prints on the text receipt, piece by piece (each piece then ends with LF):
// a blank line prints nothing; a line without ";" prints once, without trailing blanks; a line with ";"
// prints each part that ends at a ";" (the ";" included) without leading and trailing blanks, and then what
// follows the last ";" the same way when it is not blank. Control bytes never print.
QStringList piezasLineaJps(const QString& linea);

// What the text receipt prints around the lines.
struct MarcoReciboJps {
    QString nombreDetallista; // CON:NOMBREDETALLISTA
    QString vendedor;         // the full name of the clerk signed in now
    QString textoRecargaPor;  // GLO:TextoRecargaPor
    QString textoWWW;         // GLO:TEXTWWW
    QString msg1, msg2;       // GLO:MSG1, GLO:MSG2

    static MarcoReciboJps from(const storage::Configuracion& con, const ProcessState& glo,
                               const QString& vendedor);
};

// The text receipt of printer kind 0, for the printer driver and for the serial port (or the file).
receipts::ReceiptLayout reciboJps(const QStringList& lineas, const MarcoReciboJps& marco);

// The voucher's values: the first 18 lines (50 characters each, blank lines included) as the rows
// "REP:STRING1".."REP:STRING18", and the lines after them, one per line, as the block "LOC:RESULTADOS"
// (at most 1000 characters).
inline constexpr int FilasVoucherJps = 18;
QStringList filasVoucherJps(const QStringList& lineas);
QString resultadosVoucherJps(const QStringList& lineas);

} // namespace vexa::jps
