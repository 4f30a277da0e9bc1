/*
 * Runs the sale of internet PINs from a fixed table of buttons. abrir() sends the stock query, and
 * its reply hides buttons and rewrites the Gamex captions with colones prices. vender() asks the
 * clerk, then hands the request and its pending record to familia_; the answer returns through
 * ProcesarRespuesta() and a completed sale ends in recibo(). The window reads vista_ whenever
 * cambio is emitted, and ciaPedida_ carries the company from the pressed button to the receipt.
 * Once cerrada_ is set, vender(), tick() and ProcesarRespuesta() do nothing.
 */
#include "sales/pines/MacrotelController.h"

#include "sales/link/Hosts.h"
#include "sales/link/Replies.h"
#include "sales/pines/MontosVenta.h"
#include "sales/pines/VentasZunController.h"
#include "sales/telemas/Correlativo.h"
#include "sales/telemas/TeleMasController.h"

#include <QPointer>

namespace vexa::pines {

// The position in this table is the button's identity: vender() takes it as its argument, the
// arrays of vista_ run parallel to it, and BotonKids (3) and BotonPremium (4) point into it.
// Moving a row means moving those constants too.
const std::array<BotonInternet, NumeroInternet>& botonesInternet() {
    // The 15-hour button sells 5,300 colones; the server names its stock element rac5330.
    static const std::array<BotonInternet, NumeroInternet> botones = {{
        {"BTNRACSA1800", "F2 = 5 Horas  -  \u00a2 1,800", 2, "RAC", 180000, "rac1800"},
        {"BTNRACSA3550", "F3 = 10 Horas  -  \u00a2 3,550", 3, "RAC", 355000, "rac3550"},
        {"BTNRACSA5300", "F4 = 15 Horas  -  \u00a2 5,300", 4, "RAC", 530000, "rac5330"},
        {"BTNGAMEX795", "F5 = Kids $7.95", 5, "GAM", 795, "gmx795"},
        {"BTNGAMEX1495", "F6 = Premium $14.95", 6, "GAM", 1495, "gmx1495"},
    }};
    return botones;
}

// At a rate of 520.50 (52050), 795 cents give 41,379,750, and divided by 10,000 that is 4137.975,
// so 4138 colones. A rate of 0 gives 0, not std::nullopt.
std::optional<qint64> colonesGamex(qint64 dolaresCentimos, qint64 tasa) {
    // cents x rate(10^2) = colones x 10^4, rounded half away from zero to a whole colón.
    return xml::checkedRoundedProduct(dolaresCentimos, tasa, 10000);
}

QString textoTasaGamex(qint64 tasa) {
    // Multiplying by the ratio of the two units restates the rate in the scale textoTasa() works
    // with.
    const std::optional<qint64> tasaCinco = xml::checkedProduct(tasa, TasaUno / TasaGamexUno);
    return tasaCinco ? textoTasa(*tasaCinco) : QString();
}

QString preguntaVentaInternet(const QString& cia, qint64 monto) {
    // Blanks and case are ignored here, so " rac" also reads as RACSA. One test picks both the
    // product and the currency, which keeps dollars from being asked for as colones.
    const bool racsa = cia.trimmed().toUpper() == QLatin1String("RAC");
    return QStringLiteral("Va vender un PIN ") +
           (racsa ? QStringLiteral("RACSA INTERNET") : QStringLiteral("GAMEX JUEGOS INTERNET")) +
           QStringLiteral(" de ") + link::plainAmount(monto) + QLatin1Char(' ') +
           (racsa ? QStringLiteral("COLONES") : QStringLiteral("DOLARES")) + QStringLiteral("\n\r") +
           QStringLiteral("Quiere continuar?");
}

// contexto_ comes first, link_ is made from it, and familia_ takes both, so the three steps can't
// be reordered. The parameter entorno is already moved from when the body runs: read entorno_
// instead.
MacrotelController::MacrotelController(ProcessState& glo, const DeploymentSettings& deployment,
                                       EntornoMacrotel entorno, QObject* parent)
    : QObject(parent), glo_(glo), deployment_(deployment), entorno_(std::move(entorno)) {
    // The pointer handed over is to deployment_, the controller's own copy, so it stays valid
    // after the constructor's argument is gone.
    contexto_ = new link::ContextoVenta(glo_,
                                        {QStringLiteral("wnMacrotel"), entorno_.mostrar,
                                         entorno_.loginVendedor, entorno_.nombreVendedor, &deployment_},
                                        this);
    // fromUtf8, not the fromLatin1 used for the table's other texts: the captions hold the cent
    // sign, which takes two bytes in UTF-8.
    for (int i = 0; i < NumeroInternet; ++i)
        vista_.caption[i] = QString::fromUtf8(botonesInternet()[i].caption);
    link_ = contexto_->nuevoEnlace(opcionesEnlacePines(entorno_.openTimeoutMs),
                                   [this](const xml::ReplyDocument& r) { ProcesarRespuesta(r); });

    AjustesFamilia a;
    a.ruta = link::Route::ConectarServidorPinesTarjetas();
    // "EXCEDE CREDITO" is no sale here either: it gets its message and nothing is recorded.
    a.palabras = palabrasComunes(glo_, true);
    a.colaPalabras = QStringLiteral("\rFavor llamar al ") +
                     deployment_.value(QString::fromLatin1(TelefonoSoporteKey)).trimmed();
    a.elementoPin = QStringLiteral("racLogin");
    a.saldoBajo = AvisoSaldoBajo::TrasVenta;
    a.textoSaldoBajo = textoSaldoBajo(QStringLiteral("Deposite a su cuenta prepago ZOPRIA"));
    a.tituloSaldoBajo = QStringLiteral("Mensaje de ZOPRIA");
    // The lambda passes no company: recibo() reads ciaPedida_ when the reply arrives, so that
    // field must not change between the request and its reply.
    a.recibo = [this](const xml::ReplyDocument& r, const QString& login, qint64 pendiente) {
        recibo(r, login, pendiente);
    };
    // The internet PINs send their value with its decimals.
    a.fueraDeRango = [](const xml::ReplyDocument& r) { return campoFueraDeRango(r, LecturaValor::ConDecimales); };
    a.ticksEspera = telemas::TicksVentaPin;
    familia_ = new FamiliaPines(glo_, deployment_, *link_, *contexto_, std::move(a), this);
    connect(familia_, &FamiliaPines::cambio, this, &MacrotelController::cambio);
    connect(familia_, &FamiliaPines::cerrar, this, &MacrotelController::cerrar);
}

MacrotelController::~MacrotelController() {
    cerrada_ = true;
}

// The answer comes back later through ProcesarRespuesta(). Until then the captions set in the
// constructor stand and no button is hidden.
void MacrotelController::abrir() {
    contexto_->leerConfiguracion();
    emit cambio();
    // The stock request waits without a time-out: the clerk may sell or close meanwhile.
    link_->send(link::Route::ConectarServidorPinesTarjetas(),
                link::existencia(contexto_->identidad(), QStringLiteral("RAC")));
}

void MacrotelController::vender(int boton) {
    if (boton < 0 || boton >= NumeroInternet || cerrada_)
        return;
    // One sale at a time; a hidden or disabled button sells nothing (its key included).
    if (vista_.oculto[boton] || !vista_.botonesHabilitados || familia_->pendiente() || familia_->atendiendo())
        return;
    const BotonInternet& b = botonesInternet()[boton];
    // The request below takes its amount from glo_, so it is set here. This value and ciaPedida_
    // are written before the question and stay as they are when the clerk says No.
    glo_.MontoVenta = b.monto;
    ciaPedida_ = QString::fromLatin1(b.cia);
    // The question may run its own event loop, and the controller can be closed or destroyed
    // before it returns. alive has to be tested before cerrada_, which is a member and can't be
    // read once the object is gone.
    QPointer<MacrotelController> alive(this);
    const bool si = entorno_.preguntar &&
                    entorno_.preguntar(preguntaVentaInternet(ciaPedida_, b.monto), QStringLiteral("Confirmacion"));
    if (!alive || cerrada_)
        return;
    if (!si) {
        familia_->cancelada(); // the window stays open, its buttons as they were
        return;
    }
    // Switched off before the request goes out, so a second press fails the test at the top.
    // Nothing in this class switches it on again.
    vista_.botonesHabilitados = false;
    emit cambio();
    pendientes::OperacionPendiente op =
        ventaPin(*contexto_, pendientes::clase::PinInternet, ciaPedida_, b.monto);
    op.Producto = ciaPedida_ == QLatin1String("RAC") ? QStringLiteral("RACSA INTERNET")
                                                      : QStringLiteral("GAMEX JUEGOS INTERNET");
    // The currency tells how to read the amount: 795 with "USD" is 7.95 dollars, while 180000 with
    // an empty Moneda is 1,800 colones.
    op.Moneda = ciaPedida_ == QLatin1String("GAM") ? QStringLiteral("USD") : QString();
    // When nothing goes out the buttons stay disabled: only closing the window is left.
    familia_->enviarVenta(link::vender(contexto_->identidad(), glo_.MontoVenta, ciaPedida_), op);
}

void MacrotelController::tick() {
    if (!cerrada_)
        familia_->tick();
}

bool MacrotelController::puedeCerrar() const {
    return familia_->puedeCerrar();
}

// The flag goes first, so a reply delivered while the family and the link shut down is dropped by
// ProcesarRespuesta(). puedeCerrar() is not consulted here; asking it is up to the caller.
void MacrotelController::cerrando() {
    cerrada_ = true;
    familia_->cerrando();
    link_->close();
}

void MacrotelController::ProcesarRespuesta(const xml::ReplyDocument& r) {
    if (cerrada_)
        return;
    // Handling a reply can put a message before the clerk, and the controller may be gone when
    // procesar() returns. The handler captures by reference, so it is valid only during that call.
    QPointer<MacrotelController> alive(this);
    familia_->procesar(r, [&](const QString& op) {
        if (op == QLatin1String("existencia"))
            respuestaExistencia(r);
    });
    if (alive)
        emit cambio();
}

void MacrotelController::respuestaExistencia(const xml::ReplyDocument& r) {
    vista_.existencia = true;
    // Only the text "1" hides a button. Nothing turns oculto back to false, so a button once
    // hidden stays hidden even if a later stock reply no longer marks it.
    for (int i = 0; i < NumeroInternet; ++i)
        if (r.text(QString::fromLatin1(botonesInternet()[i].elemento)).trimmed() == QLatin1String("1"))
            vista_.oculto[i] = true;
    // A rate its field cannot hold is no rate (0), and the clerk is told which.
    QStringList fuera;
    // The pairs hold pointers into vista_, so both rates go through the same check. A tasa of
    // "520.50" is kept as 52050.
    for (auto [elemento, tasa] : {std::pair{"gmx795", &vista_.tasaKids}, std::pair{"gmx1495", &vista_.tasaPremium}}) {
        const std::optional<qint64> leida = tasaExistencia(r, QString::fromLatin1(elemento), DecimalesTasaGamex);
        *tasa = leida.value_or(0);
        if (!leida)
            fuera.append(QString::fromLatin1(elemento));
    }
    // The Kids rate alone decides the form of both captions; at exactly 1.00 (100) they show
    // dollars only. At 520.50 for both, Kids reads 4138 colones and Premium 7781 (7781.475
    // rounded).
    if (vista_.tasaKids != TasaGamexUno) {
        vista_.caption[BotonKids] = QStringLiteral("F5 = Gamex Kids $  7.95 o \u00a2 ") +
                                    numeroEnAncho(colonesGamex(795, vista_.tasaKids).value_or(0), 5);
        vista_.caption[BotonPremium] = QStringLiteral("F6 = Gamex Premium $ 14.95 o \u00a2 ") +
                                       numeroEnAncho(colonesGamex(1495, vista_.tasaPremium).value_or(0), 6);
    } else {
        vista_.caption[BotonKids] = QStringLiteral("F5 = Gamex Kids $  7.95");
        vista_.caption[BotonPremium] = QStringLiteral("F6 = Gamex Premium $ 14.95");
    }
    // Told once, after both rates are read, so two bad rates give a single message naming gmx795
    // and gmx1495.
    if (!fuera.isEmpty())
        contexto_->mostrar(xml::outOfRangeText(fuera.join(QStringLiteral(", "))), QStringLiteral("Mensaje"));
}

// Reached from familia_ through the recibo setting. ciaPedida_ is still the company of this sale,
// because vender() turns back while a sale is pending or its reply is being handled.
void MacrotelController::recibo(const xml::ReplyDocument& r, const QString& loginClaro, qint64 pendiente) {
    if (!entorno_.recibos)
        return;
    // The window's own company decides the receipt, whatever company the reply names.
    DatosInternet d;
    d.CiaPedida = ciaPedida_;
    d.Pendiente = pendiente;
    if (ciaPedida_.trimmed().toUpper() == QLatin1String("RAC"))
        entorno_.recibos->ImprimirReciboRacsaInternet(r, loginClaro, d);
    else
        entorno_.recibos->ImprimirReciboGamex(r, loginClaro, d);
}

} // namespace vexa::pines
