#pragma once

// The reimpresion folder holds the reprint of a past sale from its stored row (this file), its text reprints
// and the frame they share. It belongs to the receipts layer and uses the rest of receipts, core and
// platform.

#include "platform/Clerk.h"
#include "platform/storage/Rows.h"
#include "receipts/ReceiptLayout.h"
#include "receipts/ReceiptPrinter.h"

#include <QString>
#include <functional>
#include <optional>

namespace vexa {
class DeploymentSettings;
class Scrambler;
struct ProcessState;
} // namespace vexa

// Reprinting a past sale from its stored row: the rows a reprint prints, what it needs from the terminal,
// and the text reprints of each product. Nothing is asked of the server and nothing is written to any table.
namespace vexa::receipts {

// The rows one reprint prints, as values: the sale and the product rows looked up for it. A product row
// that was not found is absent and prints blank (the dispatcher prints no Registro Unico or Yuplon sale
// without its row).
struct VentaReimpresa {
    storage::Ventas venta;
    std::optional<storage::TipoPin> tipoPin;        // by the integer part of VENT:Tasa
    std::optional<storage::TicoBingoLocal> carton;  // the card stored last
    std::optional<storage::RUVentas> ru;            // by VENT:NumeroSerieTarjeta
    std::optional<storage::VentaYuplon> yuplon;     // by VENT:NumeroTransaccion
};

// The voucher reports of the printer kinds other than 0, by report name ("PrintViaWindows" ...).
class ComprobantesReimpresion {
  public:
    virtual ~ComprobantesReimpresion() = default;
    virtual void imprimir(const QString& comprobante, const VentaReimpresa& filas) = 0;
};

// The vouchers of the services that a reprint hands its rows to. Each stays empty until its service provides
// it; an empty one tells the clerk that the voucher is not available.
struct GanchosReimpresion {
    std::function<void(const VentaReimpresa&)> printRUWindows;       // Registro Unico payment
    std::function<void(const VentaReimpresa&)> PrintYuplonVoucher;   // Yuplon coupon
    std::function<void(const QString& recibo)> JPS_Voucher;          // lottery receipt, by its number

    static constexpr const char* NoDisponible = "Impresion de comprobantes no disponible en esta version.";
};

// The deployment settings of the addresses and telephone lines the reprints print.
inline constexpr const char* WebRedComercialKey = "WebRedComercial"; // the retail network's web address
inline constexpr const char* WebGamexKey = "WebGamex";               // the Gamex site
inline constexpr const char* WebTitiKey = "WebTiti";                 // the TITI Online shop
inline constexpr const char* WebSegundaMarcaKey = "WebSegundaMarca"; // the calling card's brand
inline constexpr const char* TelefonoYuplonKey = "TelefonoYuplon";   // Yuplon information line (8 digits)

// Everything a reprint needs from the terminal, passed in by the reprint window.
struct ContextoReimpresion {
    const storage::Configuracion& config;
    const ProcessState& glo;
    const DeploymentSettings& deployment;
    const Scrambler& scrambler;
    QString nombreUsuario; // the full name of the user signed in now
    ReceiptPrinter& printer;
    clerk::MessageSink& messages;
    clerk::YesNoQuestion& question;
    ComprobantesReimpresion& comprobantes;
    const GanchosReimpresion& ganchos;
};

// --- Values every reprint prints

// VENT:PinSecreto through the scramble, clipped: the PIN (or login, or code) in clear.
QString pinClaro(const storage::Ventas& v, const Scrambler& scrambler);
// The standard date line of a stored sale: date, time, " #" and the transaction number.
QString lineaFechaVenta(const storage::Ventas& v);

// --- The text reprints built inline by the dispatcher (printer kind 0)

// The answer to "Desea re-Imprimir Tarjeta VIAJERA en Ingles?": English, Spanish, or neither (only the last
// rule, the footer lines and the closing).
enum class IdiomaViajera { Ingles, Espanol, Ninguno };
ReceiptLayout reimpresionViajera(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver,
                                 IdiomaViajera idioma);
ReceiptLayout reimpresionICEMovil(const storage::Ventas& v, const ContextoReimpresion& ctx);
ReceiptLayout reimpresionGamex(const storage::Ventas& v, const ContextoReimpresion& ctx);
ReceiptLayout reimpresionRacsa(const storage::Ventas& v, const ContextoReimpresion& ctx);
ReceiptLayout reimpresionKolbi(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver);
ReceiptLayout reimpresionMacrotel(const storage::Ventas& v, const ContextoReimpresion& ctx);

// Each prints its text on the terminal's channel (the question of the Viajera comes once the driver is
// ready).
void ReimprimirViajera(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirICEMovil(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirGamex(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirRacsa(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirKolbi(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirMacrotel(const VentaReimpresa& f, ContextoReimpresion& ctx);

// --- The reprint routines of the products with a frame of their own

ReceiptLayout reimpresionTelePlus(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver);
ReceiptLayout reimpresionRecargaTuyo(const storage::Ventas& v, const ContextoReimpresion& ctx, bool driver);
ReceiptLayout reimpresionRecargaFullMovil(const storage::Ventas& v, const ContextoReimpresion& ctx,
                                          bool driver);
ReceiptLayout reimpresionActivacionTelePlus(const storage::Ventas& v, const ContextoReimpresion& ctx,
                                            bool driver);
ReceiptLayout reimpresionTicoBingo(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver);
ReceiptLayout reimpresionTitiOnline(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver);
ReceiptLayout reimpresionRegistroUnico(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver);
ReceiptLayout reimpresionYuplon(const VentaReimpresa& f, const ContextoReimpresion& ctx, bool driver);

void ReimprimirTelePlus(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirRecargaTuyo(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirRecargaFullMovil(const VentaReimpresa& f, ContextoReimpresion& ctx);
// Printer kind other than 0: the voucher (ImprimirActivacionTP, repZunMusic, printRUWindows, PrintYuplonVoucher)
// in place of the text.
void ReimprimirActivacionTelePlus(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirTicoBingo(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirTitiOnline(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirRegistroUnico(const VentaReimpresa& f, ContextoReimpresion& ctx);
void ReimprimirYuplon(const VentaReimpresa& f, ContextoReimpresion& ctx);

// The receipt settings of a reprint: the configuration record and the quorest.ini switches.
ReceiptSettings ajustesReimpresion(const ContextoReimpresion& ctx);
// A service voucher through its hook, or the notice that it is not available.
void porGancho(const std::function<void(const VentaReimpresa&)>& gancho, const VentaReimpresa& f,
               ContextoReimpresion& ctx);

} // namespace vexa::receipts
