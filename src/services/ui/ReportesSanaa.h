#pragma once

#include "core/GrupoSanaa.h"
#include "core/ProcessState.h"
#include "platform/storage/Rows.h"
#include "receipts/ui/ListReport.h"
#include "receipts/ui/VoucherOutput.h"

#include <QVector>

#include <functional>

// The two printed reports of the SANAA payments: the receipt of a payment (three copies on one page) and
// the closing report of a date's payments by cashier. Both go to the terminal's current printer (the one
// chosen in the configuration window, else the one that was the default at start-up), never to a PDF.
namespace vexa::sanaa {

// The current printer: GLO's ImpresoraActual, else ImpresoraPredeterminada.
QString impresoraActual(const ProcessState& glo);

receipts::VoucherLayout layoutReciboSanaa();
receipts::VoucherValues valoresReciboSanaa(const GrupoSanaa& mod);
// Prints the receipt of GLO's MOD after its progress window (`progreso`; "Cancel" prints nothing); the
// preview is skipped when VistaPreliminarPin is 1.
receipts::VoucherResult PrintReciboSanaa(const ProcessState& glo, receipts::VoucherOutput& salida,
                                         const std::function<bool()>& progreso = {});

// The closing report of the unreversed payments of `fecha` (a day number), grouped by cashier.
receipts::ListReportDocument documentoCierre(const QVector<storage::SanaaAuditoria>& filas, qint64 fecha);
// Prints the closing report of GLO's MODFecha after its progress window, always through the preview (also
// without a printer: printing from it then fails with the reason).
receipts::VoucherResult rptCierre(const ProcessState& glo, receipts::VoucherOutput& salida,
                                  const std::function<bool()>& progreso = {});

} // namespace vexa::sanaa
