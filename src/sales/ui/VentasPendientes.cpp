/*
 * Builds the configuration, printer, voucher and receipt objects as locals of one function, gives
 * them to a ReconsultaPendientes and turns a local event loop until it signals its end. The two
 * sides refer to each other: the receipt side reads the current record through callbacks, and the
 * inquiry is given a pointer to the receipt side before it starts.
 */
#include "sales/ui/VentasPendientes.h"

#include "platform/login/Login.h"
#include "platform/print/PrinterDriver.h"
#include "platform/ui/ClerkDialogs.h"
#include "receipts/ReceiptPrinter.h"
#include "receipts/recibos/RecibosTeleMas.h"
#include "receipts/ui/VoucherReports.h"
#include "receipts/ui/Vouchers.h"
#include "sales/link/Requests.h"
#include "sales/telemas/Correlativo.h"
#include "sales/telemas/ReconsultaPendientes.h"

#include <QEventLoop>

namespace vexa {

void RevisarVentasPendientes(ProcessState& glo, const DeploymentSettings& deployment) {
    if (telemas::pendientes::todas().isEmpty())
        return;
    storage::Configuracion config;
    telemas::LeerConfiguracion(&config);
    clerk::MessageSink& mensajes = clerk::defaultSink();
    clerk::MessageBoxQuestion pregunta;
    CupsPrinterDriver driver;
    receipts::ReceiptPrinter printer(driver, deployment, mensajes);
    receipts::VoucherPrinter impresoraComprobantes(glo, deployment);
    receipts::TableVentasStore ventas;
    const Scrambler scrambler = link::deploymentScrambler(deployment);

    telemas::EntornoReconsulta entorno;
    entorno.mostrar = [&mensajes](const link::LinkMessage& m) {
        mensajes.show(m.text, m.title,
                      m.icon == link::LinkMessage::Icon::Information ? clerk::Icon::Information
                                                                      : clerk::Icon::Exclamation);
    };
    telemas::ReconsultaPendientes revision(glo, entorno);
    // The receipt names the clerk who sold the top-up, as its window would have.
    receipts::VoucherReports comprobantes(impresoraComprobantes, config, QString(), mensajes);
    // Clerk code and name go in as callbacks because revision moves from record to record: they
    // are read from the record it is on when asked, not from the state at construction.
    receipts::RecibosTeleMas recibos(receipts::PartesRecibo{
        [&config]() -> const storage::Configuracion& { return config; }, glo, deployment,
        [&revision] { return revision.actual().Vendedor; },
        [&revision] { return revision.actual().NombreVendedor; }, scrambler, ventas, printer, mensajes,
        pregunta, comprobantes});
    revision.setRecibos(&recibos);

    // The objects above are locals passed on by reference or pointer, so the function must not
    // return while the inquiry still runs; the loop holds them alive until terminado.
    QEventLoop loop;
    QObject::connect(&revision, &telemas::ReconsultaPendientes::terminado, &loop, &QEventLoop::quit);
    revision.iniciar();
    loop.exec();
}

} // namespace vexa
