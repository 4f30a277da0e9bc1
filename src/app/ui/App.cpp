#include "app/ui/App.h"
#include "app/ui/Arranque.h"

#include "core/Inicio.h"
#include "core/ProcessState.h"
#include "core/SignIn.h"
#include "core/config/ConfiguracionInicial.h"
#include "core/config/SectoresIniciales.h"
#include "app/ui/MainWindow.h"
#include "receipts/ui/wnReimprimirUltimoBoleto.h"
#include "receipts/ui/wnVentasPorTarjeta.h"
#include "receipts/ui/rptVentasDiarias.h"
#include "sales/ui/wnIPyPuestos.h"
#include "sales/ui/wnTeleMas.h"
#include "sales/ui/wnFullMovil.h"
#include "sales/ui/wnTigoRecarga.h"
#include "sales/ui/wnVentasZun.h"
#include "sales/ui/wnMacrotel.h"
#include "sales/ui/wnVenderPines.h"
#include "sales/ui/wn_IceTelefonia.h"
#include "services/ui/wnActivacionesKolbi.h"
#include "services/ui/JpsVoucher.h"
#include "services/ui/wnJPS.h"
#include "services/ui/wnRecargaTelePlus.h"
#include "services/ui/wnYuplon.h"
#include "services/ui/compraYuplon.h"
#include "services/ui/wnVerOferta.h"
#include "platform/ui/ClerkDialogs.h"
#include "platform/ui/LoginWindows.h"
#include "platform/ui/QtTranslations.h"
#include "services/ui/wnPagoSANAA.h"
#include "services/ui/wnRevisionPendientes.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

// The pictures and icons are linked into a static library: they must be registered by name, outside any namespace.
static void initResources() { Q_INIT_RESOURCE(vexa); }

namespace vexa::app {

void registerWindows(ui::MainWindow& main, ProcessState& glo, const DeploymentSettings& deployment) {
    main.setAction("wnIPyPuestos", [&glo](QWidget* parent, const QString&) { return new wnIPyPuestos(glo, parent); });
    // "ICE PREPAGO MOVIL" ("0"), "ICE Kölbi Tiempo Aire" ("1") and the Tuyo button ("3").
    main.setAction("wnTeleMas", wnTeleMas::fabrica(glo, deployment));
    // "Reimprimir de boletos" ("0") and the web log's "Re-Imprimir" (a transaction number). The services fill
    // the hooks of their vouchers here, one line each.
    EntornoReimpresion reimpresion;
    reimpresion.ganchos.JPS_Voucher = [&glo, deployment](const QString& recibo) { jps::JPS_Voucher(recibo, glo, deployment); };
    main.setAction("wnReimprimirUltimoBoleto", wnReimprimirUltimoBoleto::fabrica(glo, deployment, reimpresion));
    // The ICE card window, Full Movil's entry (its "Recarga" opens the top-up window in mode "2"), the Tigo
    // form and the ICE telephony window.
    main.setAction("wnVentasZun", wnVentasZun::fabrica(glo, deployment));
    // The internet PIN window (RACSA internet access and Gamex memberships).
    main.setAction("wnMacrotel", wnMacrotel::fabrica(glo, deployment));
    main.setAction("wnFullMovil", wnFullMovil::fabrica(deployment, wnTeleMas::fabrica(glo, deployment)));
    main.setAction("wnTigoRecarga", [deployment](QWidget* parent, const QString&) -> QWidget* {
        return new wnTigoRecarga(deployment, {}, parent);
    });
    main.setAction("wn_IceTelefonia",
                   [](QWidget* parent, const QString&) -> QWidget* { return new wn_IceTelefonia(parent); });
    // "Activaciones Kolbi".
    main.setAction("wnActivacionesKolbi", ui::wnActivacionesKolbi::fabrica(glo, deployment));
    // "Registro Unico" (BUTTON38): the lottery window.
    main.setAction("wnJPS", wnJPS::fabrica(glo, deployment));
    // "tele-plus": TelePlus collections and activations.
    main.setAction("wnTeleplus", wnTeleplus::fabrica(glo, deployment));
    // "SANAA": bill payments, with their reversal and closing windows.
    main.setAction("wnPagoSANAA", wnPagoSANAA::fabrica(glo, deployment));
    // "Ventas por Tarjeta": today's sales graphs.
    main.setAction("wnVentasPorTarjeta", wnVentasPorTarjeta::fabrica());
    // "Vender ofertas Yuplon" (BUTTON36): the coupon offers, an offer's details and its purchase.
    ui::EntornoYuplon yuplon;
    yuplon.verOferta = ui::wnVerOferta::abrirModal(glo, deployment);
    yuplon.comprar = ui::compraYuplon::abrirModal(glo, deployment);
    main.setAction("wnYuplon", ui::wnYuplon::fabrica(glo, deployment, yuplon));
    // "PINES" (BTNVENTAMULTIFON, mode "0": every company) and "TITI ONLINE" (BUTTON39, mode "1").
    main.setAction("wnVenderPines", wnVenderPines::fabrica(glo, deployment));
    // "Ventas Diaria ": the daily sales report from the server's day detail.
    main.setAction("rptVentasDiarias", rptVentasDiarias::fabrica(glo, deployment));
    // "Operaciones pendientes": the operations the start-up check could not settle, checked again; a
    // supervisor ends one after reading it.
    main.setAction("wnRevisionPendientes", ui::wnRevisionPendientes::fabrica(glo, deployment));
}

void nombrarAplicacion() {
    QCoreApplication::setApplicationName(QStringLiteral("vexa"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VEXA_VERSION));
}

int run(int argc, char** argv) {
    QApplication app(argc, argv);
    initResources();
    nombrarAplicacion();
    cargarTraduccionesQt(app); // Qt's own dialogs in Spanish
    // The desktop session may end at any moment: the terminal always lets it (nothing is left unsaved).
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager&) {});

    ProcessState glo;
    clerk::MessageBoxSink messageBoxes;
    clerk::setDefaultSink(&messageBoxes);
    login::installLoginWindows();
    Inicio inicio(glo);
    inicio.setLoginHooks(signInKitHooks());
    inicio.setProvisionConfig([](const DeploymentSettings& deployment, QString* error) {
        if (!config::ProvisionarConfiguracion(deployment, error))
            return false;
        // The location tables of a fresh install; a bad file is reported and the terminal starts all the same.
        QString sectores;
        if (config::CargarSectoresIniciales(deployment, &sectores) == config::ResultadoSectores::Error)
            clerk::defaultSink().show(sectores, QStringLiteral("Aviso"), clerk::Icon::Exclamation);
        return true;
    });
    QString error;
    if (!inicio.iniciar(QDir::currentPath(), QApplication::arguments().mid(1), &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"), error);
        inicio.terminar();
        return 1;
    }
    // The hosts are loaded, the operations a crash or a time-out left in flight are dealt with in their own
    // window, then the main window opens: all on the application's event loop.
    int code = 0;
    {
        Arranque::Entorno entorno;
        entorno.registrarVentanas = [&glo, &inicio](ui::MainWindow& main) {
            registerWindows(main, glo, inicio.deployment());
        };
        Arranque arranque(glo, inicio.deployment(), std::move(entorno));
        QObject::connect(&arranque, &Arranque::terminado, &app, [] { QCoreApplication::exit(0); });
        arranque.iniciar();
        code = app.exec();
    }
    inicio.terminar();
    return code;
}

} // namespace vexa::app
