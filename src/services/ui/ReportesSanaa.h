#pragma once

#include "core/GrupoSanaa.h"
#include "core/ProcessState.h"
#include "platform/storage/Rows.h"
#include "receipts/ui/ListReport.h"
#include "receipts/ui/VoucherOutput.h"

#include <QVector>

// The two printed reports of the SANAA payments: the receipt of a payment (three copies on one page) and
// the closing report of a date's payments by cashier. Both go to the terminal's current printer (the one
// chosen in the configuration window, else the one that was the default at start-up), never to a PDF.
namespace vexa::sanaa {

// The current printer: GLO's ImpresoraActual, else ImpresoraPredeterminada.
QString impresoraActual(const ProcessState& glo);

receipts::VoucherLayout layoutReciboSanaa();
receipts::VoucherValues valoresReciboSanaa(const GrupoSanaa& mod);
// Prints the receipt of GLO's MOD; the preview is skipped when VistaPreliminarPin is 1.
receipts::VoucherResult PrintReciboSanaa(const ProcessState& glo, receipts::VoucherOutput& salida);

// The closing report of the unreversed payments of `fecha` (a day number), grouped by cashier.
receipts::ListReportDocument documentoCierre(const QVector<storage::SanaaAuditoria>& filas, qint64 fecha);
// Prints the closing report of GLO's MODFecha, always through the preview.
receipts::VoucherResult rptCierre(const ProcessState& glo, receipts::VoucherOutput& salida);

} // namespace vexa::sanaa
