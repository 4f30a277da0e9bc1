/*
 * Maps voucher members to names, builds the values they print, and takes the resulting document to
 * the printer or the preview. print pairs a member's layout with its voucherValues map, keyed by
 * names such as VENT:ValorTarjeta. printDocument then follows a fixed order: printer name, printer
 * lookup, cash drawer, progress window, output. The two printer checks and the progress window can
 * end the job early, while a drawer failure is only reported. The process state is held by
 * reference and read at each print, so it must outlive the printer.
 */
#include "receipts/ui/Vouchers.h"

#include "receipts/ui/VoucherProgress.h"

#include "platform/Clerk.h"
#include "platform/DeploymentSettings.h"

namespace vexa::receipts {

namespace {

// Ties a member to its name as text and its drawer flag. printDocument does not read this flag; it
// tests opensDrawer in the document's layout.
struct MemberInfo {
    VoucherMember member;
    const char* name;
    bool drawer;
};

// A new member needs a row here: without one voucherMemberNamed cannot find it, allVoucherMembers
// leaves it out, and info answers with the first row's name and drawer flag.
constexpr MemberInfo Members[] = {
    {VoucherMember::PrintTigoWindows, "PrintTigoWindows", false},
    {VoucherMember::PrintTigoWindowsLS, "PrintTigoWindowsLS", false},
    {VoucherMember::PrintColWindows, "PrintColWindows", true},
    {VoucherMember::PrintColWindowsLS, "PrintColWindowsLS", true},
    {VoucherMember::PrintMFWindow, "PrintMFWindow", false},
    {VoucherMember::PrintMFWindowLS, "PrintMFWindowLS", false},
    {VoucherMember::PrintTCWindows, "PrintTCWindows", true},
    {VoucherMember::PrintTCWindowsLS2, "PrintTCWindowsLS2", true},
    {VoucherMember::PrintMacrotelWindow, "PrintMacrotelWindow", true},
    {VoucherMember::PrintMacrotelWindowLS, "PrintMacrotelWindowLS", true},
    {VoucherMember::PrintTelemas, "PrintTelemas", false},
    {VoucherMember::PrintViaWindows, "PrintViaWindows", true},
    {VoucherMember::PrintViaWindowsLS, "PrintViaWindowsLS", true},
    {VoucherMember::PrintViaWindows_E, "PrintViaWindows_E", true},
    {VoucherMember::PrintViaWindowsLS_E, "PrintViaWindowsLS_E", true},
    {VoucherMember::printICEMovilWindows, "printICEMovilWindows", true},
    {VoucherMember::PrintICEMovilLS, "PrintICEMovilLS", true},
    {VoucherMember::PrintGamexWindows, "PrintGamexWindows", false},
    {VoucherMember::PrintGamexWindowsLS, "PrintGamexWindowsLS", false},
    {VoucherMember::printRecaTuyoWindows, "printRecaTuyoWindows", true},
    {VoucherMember::printRecaFullMovilRep, "printRecaFullMovilRep", true},
    {VoucherMember::printRecaICEMovilWindows, "printRecaICEMovilWindows", true},
    {VoucherMember::repConsultaLegal, "repConsultaLegal", true},
    {VoucherMember::repMudis, "repMudis", true},
    {VoucherMember::repZunMusic, "repZunMusic", true},
    {VoucherMember::printRecaCOCOWindows, "printRecaCOCOWindows", false},
    {VoucherMember::ImprimirActivacionTP, "ImprimirActivacionTP", false},
    {VoucherMember::printRUWindows, "printRUWindows", true},
    {VoucherMember::PrintYuplonVoucher, "PrintYuplonVoucher", true},
};

const MemberInfo& info(VoucherMember m) {
    for (const MemberInfo& i : Members)
        if (i.member == m)
            return i;
    return Members[0];
}

// Drops trailing white space only. Leading blanks stay, and a text made of blanks becomes empty,
// which printDocument takes as no printer.
QString clipRight(const QString& s) {
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

bool isViajera(VoucherMember m) {
    return m == VoucherMember::PrintViaWindows || m == VoucherMember::PrintViaWindowsLS ||
           m == VoucherMember::PrintViaWindows_E || m == VoucherMember::PrintViaWindowsLS_E;
}

bool isPinType(VoucherMember m) {
    return m == VoucherMember::repConsultaLegal || m == VoucherMember::repMudis ||
           m == VoucherMember::repZunMusic;
}

bool isBingo(VoucherMember m) {
    return m == VoucherMember::PrintTCWindows || m == VoucherMember::PrintTCWindowsLS2;
}

void putBingo(VoucherValues& v, const storage::TicoBingoLocal& b) {
    v[QStringLiteral("TICOL:FECHA")] = b.FECHA;
    v[QStringLiteral("TICOL:HORA")] = b.HORA;
    v[QStringLiteral("TICOL:NUMEROSORTEO")] = b.NUMEROSORTEO;
    v[QStringLiteral("TICOL:NUMEROCARTON")] = b.NUMEROCARTON;
    v[QStringLiteral("TICOL:CODIGOBARRA")] = b.CODIGOBARRA;
    v[QStringLiteral("TICOL:CODIGOBARRAINF")] = b.CODIGOBARRAINF;
    v[QStringLiteral("TICOL:PATROCINADOR")] = b.PATROCINADOR;
    v[QStringLiteral("TICOL:NUMERDELASUERTE")] = b.NUMERDELASUERTE;
    v[QStringLiteral("TICOL:CEDULACOMPRADOR")] = b.CEDULACOMPRADOR;
    v[QStringLiteral("TICOL:NOMBRECOMPRADOR")] = b.NOMBRECOMPRADOR;
    v[QStringLiteral("TICOL:NUMEROSERIE")] = b.NUMEROSERIE;
    v[QStringLiteral("TICOL:FECHASORTEO")] = b.FECHASORTEO;
    v[QStringLiteral("TICOL:HORASORTEO")] = b.HORASORTEO;
    v[QStringLiteral("TICOL:CANAL")] = b.CANAL;
    // The order must follow the field names, because the loop below derives each key from the
    // indexes: grid[0][4] is NUM_1X5. A swapped entry would put a number under another cell's key.
    const QString* grid[8][5] = {
        {&b.NUM_1X1, &b.NUM_1X2, &b.NUM_1X3, &b.NUM_1X4, &b.NUM_1X5},
        {&b.NUM_2X1, &b.NUM_2X2, &b.NUM_2X3, &b.NUM_2X4, &b.NUM_2X5},
        {&b.NUM_3X1, &b.NUM_3X2, &b.NUM_3X3, &b.NUM_3X4, &b.NUM_3X5},
        {&b.NUM_4X1, &b.NUM_4X2, &b.NUM_4X3, &b.NUM_4X4, &b.NUM_4X5},
        {&b.NUM_5X1, &b.NUM_5X2, &b.NUM_5X3, &b.NUM_5X4, &b.NUM_5X5},
        {&b.NUM_6X1, &b.NUM_6X2, &b.NUM_6X3, &b.NUM_6X4, &b.NUM_6X5},
        {&b.NUM_7X1, &b.NUM_7X2, &b.NUM_7X3, &b.NUM_7X4, &b.NUM_7X5},
        {&b.NUM_8X1, &b.NUM_8X2, &b.NUM_8X3, &b.NUM_8X4, &b.NUM_8X5},
    };
    // Indexes start at 0 and names at 1, so c = 7 and r = 0 give TICOL:NUM_8X1; 40 keys in all.
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 5; ++r)
            v[QStringLiteral("TICOL:NUM_%1X%2").arg(c + 1).arg(r + 1)] = *grid[c][r];
}

// The handler is a public std::function that a caller may leave empty, and calling an empty one
// throws std::bad_function_call.
void tell(const std::function<void(const QString&)>& report, const QString& message) {
    if (report)
        report(message);
}

} // namespace

const QVector<VoucherMember>& allVoucherMembers() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is that of the table.
    static const QVector<VoucherMember> all = [] {
        QVector<VoucherMember> v;
        for (const MemberInfo& i : Members)
            v.append(i.member);
        return v;
    }();
    return all;
}

QString voucherMemberName(VoucherMember member) {
    return QString::fromLatin1(info(member).name);
}

// The match is exact, case included: printRUWindows is found, PrintRUWindows is not. Blanks around
// the name also make it unknown, so a caller that may have them trims first.
std::optional<VoucherMember> voucherMemberNamed(const QString& name) {
    for (const MemberInfo& i : Members)
        if (name == QLatin1String(i.name))
            return i.member;
    return std::nullopt;
}

bool voucherOpensDrawer(VoucherMember member) {
    return info(member).drawer;
}

VoucherWebAddresses VoucherWebAddresses::fromSettings(const DeploymentSettings& s) {
    VoucherWebAddresses w;
    w.redComercial = s.value(QStringLiteral("WebRedComercial"));
    w.telemas = s.value(QStringLiteral("WebTelemas"));
    w.racsa = s.value(QStringLiteral("WebRacsa"));
    w.gamex = s.value(QStringLiteral("WebGamex"));
    w.consultaLegal = s.value(QStringLiteral("WebConsultaLegal"));
    w.mudis = s.value(QStringLiteral("WebMudis"));
    w.titi = s.value(QStringLiteral("WebTiti"));
    w.fullMovil = s.value(QStringLiteral("WebFullMovil"));
    w.ticoBingo = s.value(QStringLiteral("WebTicoBingo"));
    return w;
}

QString editDigits(const QString& number, const QString& pattern) {
    QString digits;
    for (const QChar c : number)
        if (c.isDigit())
            digits.append(c);
    QString out = pattern;
    // Number and pattern are both walked from the right. With (###) ####-####, 88887777 gives
    // (000) 8888-7777. With ####-####, 50688887777 gives 8888-7777: the pattern runs out and the
    // leading 506 is dropped.
    int d = digits.size() - 1;
    for (int i = out.size() - 1; i >= 0; --i) {
        if (out.at(i) != QLatin1Char('#'))
            continue;
        out[i] = d >= 0 ? digits.at(d--) : QLatin1Char('0');
    }
    return out;
}

QString pinConNumeral(const QString& clearPin) {
    // Padding does not count towards the length: 1234 followed by 16 blanks gives 1234#, 19
    // characters become 20 with the sign, and a full 20 stay as they are. A blank PIN gives the
    // sign alone.
    const QString pin = clipRight(clearPin.left(20));
    return pin.size() < 20 ? pin + QLatin1Char('#') : pin;
}

VoucherValues voucherValues(VoucherMember member, const VoucherSale& sale, const ProcessState& glo,
                            const Scrambler& scrambler, const VoucherWebAddresses& web) {
    const storage::Ventas& s = sale.venta;
    VoucherValues v;
    // These keys are set whatever the member. The blocks further down add to them or overwrite
    // them, so they must stay after this one.
    v[QStringLiteral("VENT:NumeroTransaccion")] = s.NumeroTransaccion;
    v[QStringLiteral("VENT:NumeroSerieTarjeta")] = s.NumeroSerieTarjeta;
    v[QStringLiteral("VENT:ValorTarjeta")] = s.ValorTarjeta;
    v[QStringLiteral("VENT:DiasDuracion")] = s.DiasDuracion;
    v[QStringLiteral("VENT:FechaTransaccion")] = s.FechaTransaccion;
    v[QStringLiteral("VENT:HoraTransaccion")] = s.HoraTransaccion;
    v[QStringLiteral("VENT:RacZip")] = s.RacZip;
    v[QStringLiteral("VENT:RacHoras")] = s.RacHoras;
    v[QStringLiteral("CON:NUMERODETALLISTA")] = sale.config.NUMERODETALLISTA;
    v[QStringLiteral("CON:NOMBREDETALLISTA")] = sale.config.NOMBREDETALLISTA;
    v[QStringLiteral("GLO:MSG1")] = glo.MSG1;
    v[QStringLiteral("GLO:MSG2")] = glo.MSG2;
    v[QStringLiteral("GLO:TEXTWWW")] = glo.TEXTWWW;
    v[QStringLiteral("WEB:RedComercial")] = web.redComercial;
    v[QStringLiteral("WEB:Telemas")] = web.telemas;
    v[QStringLiteral("WEB:Racsa")] = web.racsa;
    v[QStringLiteral("WEB:Gamex")] = web.gamex;
    v[QStringLiteral("WEB:ConsultaLegal")] = web.consultaLegal;
    v[QStringLiteral("WEB:Mudis")] = web.mudis;
    v[QStringLiteral("WEB:Titi")] = web.titi;
    v[QStringLiteral("WEB:FullMovil")] = web.fullMovil;
    v[QStringLiteral("WEB:TicoBingo")] = web.ticoBingo;
    v[QStringLiteral("LOC:NombreVendedor")] = clipRight(sale.nombreVendedor).left(30);
    v[QStringLiteral("VENT:CodigoVendedor")] = s.CodigoVendedor; // the seller's login as stored
    // The optional rows add their keys only when present, without looking at the member.
    if (sale.ruVentas) {
        v[QStringLiteral("RUV:CEDULA")] = sale.ruVentas->CEDULA;
        v[QStringLiteral("RUV:NOMBRE")] = sale.ruVentas->NOMBRE;
        v[QStringLiteral("RUV:EVENTO")] = sale.ruVentas->EVENTO;
    }
    if (sale.yuplon) {
        v[QStringLiteral("VYU:VENDEDORVEXA")] = sale.yuplon->VENDEDORVEXA;
        v[QStringLiteral("VYU:DESCRIPCION")] = sale.yuplon->DESCRIPCION;
        v[QStringLiteral("VYU:YOUMUSTKNOW1")] = sale.yuplon->YOUMUSTKNOW1;
        v[QStringLiteral("VYU:CODIGOVERIFICACION")] = sale.yuplon->CODIGOVERIFICACION;
    }

    // The two cases use different keys: VENT:PinSecreto for the clear text, LOC:PinSecreto for the
    // unscrambled PIN. Running the clear text through the scrambler would garble it.
    if (member == VoucherMember::printRecaCOCOWindows) {
        // A TelePlus payment keeps the customer's name in the PIN field, in the clear.
        v[QStringLiteral("VENT:PinSecreto")] = s.PinSecreto;
    } else {
        // The stored PIN is scrambled; the scramble is its own inverse.
        const QString pin = scrambler.apply(s.PinSecreto.left(20));
        v[QStringLiteral("LOC:PinSecreto")] =
            member == VoucherMember::PrintTelemas ? pinConNumeral(pin) : pin;
    }

    if (isViajera(member)) {
        v[QStringLiteral("LOC:Moneda")] =
            s.ValorDolar != 0 ? QStringLiteral("VALOR: $") : QStringLiteral("VALOR: ¢");
        // Replaces the amount set earlier: with ValorTarjeta 5000 and ValorDolar 10, the voucher
        // gets the dollar label and 10. With ValorDolar 0 the 5000 stays.
        if (s.ValorDolar != 0)
            v[QStringLiteral("VENT:ValorTarjeta")] = s.ValorDolar;
    }

    if (member == VoucherMember::printRecaTuyoWindows || member == VoucherMember::printRecaICEMovilWindows ||
        member == VoucherMember::printRecaFullMovilRep) {
        // For these members the serial field carries both the phone number and the transaction;
        // its first 20 characters are split into the two.
        const TopUpSerial parts = splitTopUpSerial(s.NumeroSerieTarjeta.left(20));
        if (member == VoucherMember::printRecaFullMovilRep) {
            v[QStringLiteral("LOC:NumeroTelefono")] = editDigits(parts.telefono, QStringLiteral("####-####"));
            v[QStringLiteral("LOC:IdTransIce")] = parts.transaccion;
        } else {
            v[QStringLiteral("LOC:NumeroTelefono")] =
                editDigits(parts.telefono, QStringLiteral("(###) ####-####"));
            // An empty transaction starts as false and stays empty on the voucher; the loop alone
            // would leave it numeric, and it would print as 0.
            bool numeric = !parts.transaccion.isEmpty();
            // One character that is not a digit keeps the text as received. Up to 18 digits fit a
            // qint64; they lose their leading zeros and are padded to 10 places, so 0000123
            // becomes seven blanks and 123. Longer ones could overflow the conversion and are left
            // as they came.
            for (const QChar c : parts.transaccion)
                numeric = numeric && c.isDigit();
            // A transaction the server sent in another form prints as received, never as 0.
            v[QStringLiteral("LOC:IdTransIce")] =
                numeric && parts.transaccion.size() <= 18
                    ? QString::number(parts.transaccion.toLongLong()).rightJustified(10, QLatin1Char(' '))
                    : parts.transaccion;
        }
    }

    if (isPinType(member)) {
        // The PIN type's code is kept in the exchange-rate field; a missing or other row prints blank.
        const qint64 code = s.Tasa / 10000;
        v[QStringLiteral("TIP:NOMBRE")] =
            sale.tipoPin && sale.tipoPin->CODIGOPIN == code ? sale.tipoPin->NOMBRE : QString();
    }

    // Without a card no TICOL key is set at all, unlike TIP:NOMBRE, which is set to an empty
    // string.
    if (isBingo(member) && sale.bingo)
        putBingo(v, *sale.bingo);
    return v;
}

// ---- VoucherPrinter ----

struct VoucherPrinter::Owned {
    // Both are used through other members of the printer: output_ points to output, and the drawer
    // is built with launcher.
    PrinterVoucherOutput output;
    DetachedProcessLauncher launcher;
};

// The output stays the caller's and must outlive the printer; the scrambler, addresses and drawer
// are kept as members by value.
VoucherPrinter::VoucherPrinter(const ProcessState& glo, const Scrambler& scrambler,
                               const VoucherWebAddresses& web, VoucherOutput& output,
                               const CashDrawer& drawer)
    : glo_(glo), scrambler_(scrambler), web_(web), output_(&output), drawer_(drawer) {
    report = [](const QString& message) {
        clerk::defaultSink().show(message, QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
    };
    progress = [] { return VoucherProgress::run(); };
}

// output_ and drawer_ are initialised from owned_, so owned_ must stay declared before them in the
// class. That order also destroys it after them.
VoucherPrinter::VoucherPrinter(const ProcessState& glo, const DeploymentSettings& settings)
    : owned_(std::make_unique<Owned>()), glo_(glo),
      scrambler_(settings.value(QStringLiteral("ClaveMezcla")).toUtf8()),
      web_(VoucherWebAddresses::fromSettings(settings)), output_(&owned_->output),
      drawer_(CashDrawer::fromSettings(settings, owned_->launcher)) {
    owned_->output.setKeepPlacement(true); // the preview's place is kept in vexa.INI
    report = [](const QString& message) {
        clerk::defaultSink().show(message, QStringLiteral("Comprobante"), clerk::Icon::Exclamation);
    };
    progress = [] { return VoucherProgress::run(); };
}

// Defined here because unique_ptr needs the complete Owned to delete it, and the header only
// declares that type.
VoucherPrinter::~VoucherPrinter() = default;

VoucherResult VoucherPrinter::print(VoucherMember member, const VoucherSale& sale) {
    return printDocument({voucherLayout(member), voucherValues(member, sale, glo_, scrambler_, web_)},
                         sale.config);
}

VoucherResult VoucherPrinter::printDocument(const VoucherDocument& document,
                                            const storage::Configuracion& config) {
    const QString printer = clipRight(config.NOMBREIMPRESORA);
    // Both printer checks come before the drawer, so it does not open when the printer is missing.
    if (printer.isEmpty()) {
        const QString why =
            QStringLiteral("No se imprimió el comprobante: no hay una impresora de comprobantes en "
                           "la configuración de la terminal.");
        tell(report, why);
        return {VoucherResult::Status::Failed, why};
    }
    if (!output_->printerExists(printer)) {
        const QString why =
            QStringLiteral("No se imprimió el comprobante: no se encontró la impresora \"%1\". "
                           "Revise el nombre de la impresora en la configuración de la terminal.")
                .arg(printer);
        tell(report, why);
        return {VoucherResult::Status::Failed, why};
    }
    if (document.layout.opensDrawer && config.GATEWAYSWITCH == 1) {
        // A drawer that fails to open does not stop the voucher: the clerk is told and the job
        // goes on.
        QString why;
        if (!drawer_.open(printer, &why))
            tell(report, why);
    }
    // Cancel on the progress window ends the report: nothing printed (the drawer has already opened).
    if (progress && !progress())
        return {VoucherResult::Status::Closed, {}};
    // Only the value 1 prints directly; any other value shows the preview.
    const VoucherResult result = glo_.VistaPreliminarPin == 1 ? output_->print(printer, document)
                                                              : output_->preview(printer, document);
    // The checks above have already told the clerk about their own failures, so this covers the
    // output's. A Closed result is returned without a message.
    if (result.status == VoucherResult::Status::Failed)
        tell(report, result.error);
    return result;
}

} // namespace vexa::receipts
