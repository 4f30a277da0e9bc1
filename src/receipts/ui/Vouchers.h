#pragma once

// The receipts' ui folder holds the voucher engine and its members (this file; the layouts by product family
// in VoucherLayouts*.cpp), the page reports, the daily report and the reprint and sales-by-card windows. It
// is the receipts' window library: it uses receipts, sales, core and platform, and for its windows
// platform/ui; nothing of services or app.

#include "core/ProcessState.h"
#include "platform/CashDrawer.h"
#include "platform/Scrambler.h"
#include "platform/storage/Rows.h"
#include "receipts/TopUpSerial.h"
#include "receipts/ui/VoucherLayout.h"
#include "receipts/ui/VoucherOutput.h"

#include <functional>
#include <memory>
#include <optional>

namespace vexa {
class DeploymentSettings;
}

namespace vexa::receipts {

// The sale vouchers printed on printer kinds 1 to 3: one member per product and form.
enum class VoucherMember {
    PrintTigoWindows,
    PrintTigoWindowsLS,
    PrintColWindows,
    PrintColWindowsLS,
    PrintMFWindow,
    PrintMFWindowLS,
    PrintTCWindows,
    PrintTCWindowsLS2,
    PrintMacrotelWindow,
    PrintMacrotelWindowLS,
    PrintTelemas,
    PrintViaWindows,
    PrintViaWindowsLS,
    PrintViaWindows_E,
    PrintViaWindowsLS_E,
    printICEMovilWindows,
    PrintICEMovilLS,
    PrintGamexWindows,
    PrintGamexWindowsLS,
    printRecaTuyoWindows,
    printRecaFullMovilRep,
    printRecaICEMovilWindows,
    repConsultaLegal,
    repMudis,
    repZunMusic,
    printRecaCOCOWindows,
    ImprimirActivacionTP, // TelePlus activation
    printRUWindows,       // Registro Unico payment
    PrintYuplonVoucher,   // Yuplon coupon
};

const QVector<VoucherMember>& allVoucherMembers();
QString voucherMemberName(VoucherMember member);
std::optional<VoucherMember> voucherMemberNamed(const QString& name);
bool voucherOpensDrawer(VoucherMember member);

// The layout of a member (pages, bands, rows, fonts), as printed.
VoucherLayout voucherLayout(VoucherMember member);
// The TelePlus activation's layout (VoucherLayoutsTelePlus.cpp).
VoucherLayout activacionTelePlusLayout();
// The Yuplon coupon's layout (VoucherLayoutsYuplon.cpp).
VoucherLayout yuplonVoucherLayout();

// The web addresses printed on the vouchers, from the deployment settings:
//   WebRedComercial  the retail network's web address line
//   WebTelemas, WebRacsa, WebGamex, WebConsultaLegal, WebMudis, WebTiti, WebFullMovil   the operators' sites
//   WebTicoBingo     the bingo sponsor's site
struct VoucherWebAddresses {
    QString redComercial, telemas, racsa, gamex, consultaLegal, mudis, titi, fullMovil, ticoBingo;
    static VoucherWebAddresses fromSettings(const DeploymentSettings& settings);
};

// Everything a member prints, as values: the sale's row, its product row where it has one, the terminal's
// configuration row and the name of the user signed in now (on a reprint, the user who reprints).
// A product row that is absent prints blank.
struct VoucherSale {
    storage::Ventas venta;
    storage::Configuracion config;
    QString nombreVendedor;
    std::optional<storage::TipoPin> tipoPin;      // repConsultaLegal, repMudis, repZunMusic
    std::optional<storage::TicoBingoLocal> bingo; // PrintTCWindows, PrintTCWindowsLS2
    std::optional<storage::RUVentas> ruVentas;    // printRUWindows
    std::optional<storage::VentaYuplon> yuplon;   // PrintYuplonVoucher
};

// Digits of a number filling a pattern of '#' from the right; missing leading digits print as 0
// ("(###) ####-####" with 50688887777 gives "(506) 8888-7777").
QString editDigits(const QString& number, const QString& pattern);
// The Telemas PIN: a "#" right after its last non-blank character, unless the PIN fills its 20 characters.
QString pinConNumeral(const QString& clearPin);

// The values of one member's voucher: the locals computed as the member does, then the fields it prints.
VoucherValues voucherValues(VoucherMember member, const VoucherSale& sale, const ProcessState& glo,
                            const Scrambler& scrambler, const VoucherWebAddresses& web);

// Prints the sale vouchers: checks the printer of the configuration row, opens the cash drawer for the
// members that do (CON:GATEWAYSWITCH = 1), then prints straight away (GLO:VistaPreliminarPin = 1) or shows
// the preview. A missing printer, a failed print and a drawer that could not be started are reported to the
// clerk.
class VoucherPrinter {
  public:
    VoucherPrinter(const ProcessState& glo, const Scrambler& scrambler, const VoucherWebAddresses& web,
                   VoucherOutput& output, const CashDrawer& drawer);
    // The terminal's own: its printers and the drawer program of the deployment settings.
    VoucherPrinter(const ProcessState& glo, const DeploymentSettings& settings);
    ~VoucherPrinter();

    // Where the clerk's messages go; by default the application's message boxes (clerk::defaultSink).
    std::function<void(const QString& message)> report;
    // The "Progress..." window of the report, after the drawer and before the preview or the printer; false
    // when the clerk cancelled it (nothing is printed then). By default the window itself (VoucherProgress).
    std::function<bool()> progress;

    VoucherResult print(VoucherMember member, const VoucherSale& sale);

    VoucherResult PrintTigoWindows(const VoucherSale& s) { return print(VoucherMember::PrintTigoWindows, s); }
    VoucherResult PrintTigoWindowsLS(const VoucherSale& s) {
        return print(VoucherMember::PrintTigoWindowsLS, s);
    }
    VoucherResult PrintColWindows(const VoucherSale& s) { return print(VoucherMember::PrintColWindows, s); }
    VoucherResult PrintColWindowsLS(const VoucherSale& s) {
        return print(VoucherMember::PrintColWindowsLS, s);
    }
    VoucherResult PrintMFWindow(const VoucherSale& s) { return print(VoucherMember::PrintMFWindow, s); }
    VoucherResult PrintMFWindowLS(const VoucherSale& s) { return print(VoucherMember::PrintMFWindowLS, s); }
    VoucherResult PrintTCWindows(const VoucherSale& s) { return print(VoucherMember::PrintTCWindows, s); }
    VoucherResult PrintTCWindowsLS2(const VoucherSale& s) {
        return print(VoucherMember::PrintTCWindowsLS2, s);
    }
    VoucherResult PrintMacrotelWindow(const VoucherSale& s) {
        return print(VoucherMember::PrintMacrotelWindow, s);
    }
    VoucherResult PrintMacrotelWindowLS(const VoucherSale& s) {
        return print(VoucherMember::PrintMacrotelWindowLS, s);
    }
    VoucherResult PrintTelemas(const VoucherSale& s) { return print(VoucherMember::PrintTelemas, s); }
    VoucherResult PrintViaWindows(const VoucherSale& s) { return print(VoucherMember::PrintViaWindows, s); }
    VoucherResult PrintViaWindowsLS(const VoucherSale& s) {
        return print(VoucherMember::PrintViaWindowsLS, s);
    }
    VoucherResult PrintViaWindows_E(const VoucherSale& s) {
        return print(VoucherMember::PrintViaWindows_E, s);
    }
    VoucherResult PrintViaWindowsLS_E(const VoucherSale& s) {
        return print(VoucherMember::PrintViaWindowsLS_E, s);
    }
    VoucherResult printICEMovilWindows(const VoucherSale& s) {
        return print(VoucherMember::printICEMovilWindows, s);
    }
    VoucherResult PrintICEMovilLS(const VoucherSale& s) { return print(VoucherMember::PrintICEMovilLS, s); }
    VoucherResult PrintGamexWindows(const VoucherSale& s) {
        return print(VoucherMember::PrintGamexWindows, s);
    }
    VoucherResult PrintGamexWindowsLS(const VoucherSale& s) {
        return print(VoucherMember::PrintGamexWindowsLS, s);
    }
    VoucherResult printRecaTuyoWindows(const VoucherSale& s) {
        return print(VoucherMember::printRecaTuyoWindows, s);
    }
    VoucherResult printRecaFullMovilRep(const VoucherSale& s) {
        return print(VoucherMember::printRecaFullMovilRep, s);
    }
    VoucherResult printRecaICEMovilWindows(const VoucherSale& s) {
        return print(VoucherMember::printRecaICEMovilWindows, s);
    }
    VoucherResult repConsultaLegal(const VoucherSale& s) { return print(VoucherMember::repConsultaLegal, s); }
    VoucherResult repMudis(const VoucherSale& s) { return print(VoucherMember::repMudis, s); }
    VoucherResult repZunMusic(const VoucherSale& s) { return print(VoucherMember::repZunMusic, s); }
    VoucherResult printRecaCOCOWindows(const VoucherSale& s) {
        return print(VoucherMember::printRecaCOCOWindows, s);
    }
    VoucherResult ImprimirActivacionTP(const VoucherSale& s) {
        return print(VoucherMember::ImprimirActivacionTP, s);
    }
    VoucherResult printRUWindows(const VoucherSale& s) { return print(VoucherMember::printRUWindows, s); }
    VoucherResult PrintYuplonVoucher(const VoucherSale& s) {
        return print(VoucherMember::PrintYuplonVoucher, s);
    }

    // Any layout built on the same mechanics (service vouchers): printer check, drawer, preview rule.
    VoucherResult printDocument(const VoucherDocument& document, const storage::Configuracion& config);

  private:
    struct Owned;
    std::unique_ptr<Owned> owned_; // the terminal's own output and launcher, when constructed from settings
    const ProcessState& glo_;
    Scrambler scrambler_;
    VoucherWebAddresses web_;
    VoucherOutput* output_;
    CashDrawer drawer_;
};

} // namespace vexa::receipts
