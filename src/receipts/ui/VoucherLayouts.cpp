// The layouts of the sale vouchers, as data: rows top to bottom, items left to right. Here the bingo card,
// the top-ups and the layout of each member; the phone cards and the internet and digital products have files
// of their own (VoucherLayoutParts.h names them).
#include "receipts/ui/VoucherLayoutParts.h"

namespace vexa::receipts {

namespace {

using namespace layouts;

// Smaller than the 14-point bold that ValueStyle gives by default; shared by topUp and recaCoco,
// so a change here alters all the top-up vouchers and the TelePlus one.
const ValueStyle TopUpValue{bold(11), bold(12), F::Amount10};

// One grid row of a bingo card: four consecutive columns at row r. With firstColumn 5 and r 2 the
// keys run from TICOL:NUM_5X2 to TICOL:NUM_8X2, column before row.
VoucherRow numbers(int firstColumn, int r) {
    VoucherRow g;
    g.centred = true;
    // In layout units, here thousandths of an inch: four cells take 1800, which fits both the 2948
    // column of ticoBingo and the 2831 column of ticoBingoLS2. A layout in millimetres could not
    // reuse this number.
    g.cellWidth = 450;
    for (int c = firstColumn; c < firstColumn + 4; ++c)
        g.items.append(field(QStringLiteral("TICOL:NUM_%1X%2").arg(c).arg(r), bold(14)));
    return g;
}

// A bingo card: five rows of four numbers, row r holding that row of its four columns.
Rows card(const char* name, int firstColumn) {
    // Six rows in all, the name and then the numbers. The callers pass first columns 1 and 5, so
    // the first card reads columns 1 to 4 and the second 5 to 8 without overlap.
    Rows rows{line(name)};
    for (int r = 1; r <= 5; ++r)
        rows.append(numbers(firstColumn, r));
    return rows;
}

// Shared by both bingo layouts, so a row added here lengthens each of them and their fixed band
// heights have to allow for it. The labels are literals and print even when the value beside them
// is missing.
Rows bingoLines() {
    return {row({T("Numero Sorteo:"), V("TICOL:NUMEROSORTEO")}),
            row({T("Numero Carton:"), V("TICOL:NUMEROCARTON")}),
            row({T("Codigo Barra:"), V("TICOL:CODIGOBARRA")}),
            row({T("Codigo Barra Inf:"), V("TICOL:CODIGOBARRAINF")}),
            row({T("Patrocinador:"), V("TICOL:PATROCINADOR")}),
            row({T("Numero de la suerte:"), V("TICOL:NUMERDELASUERTE")}),
            row({T("Cedula:"), V("TICOL:CEDULACOMPRADOR")}),
            row({T("Nombre:"), V("TICOL:NOMBRECOMPRADOR")})};
}

// ---- Cruz Roja TicoBingo ----

VoucherLayout ticoBingo() {
    // The sale header is written out instead of taken from header(), because the date and time
    // come from the TICOL keys and the time is printed with seconds. A change to retailerLines()
    // therefore does not reach this voucher.
    return narrow("PrintTCWindows", 2948, 8615,
                  Rows{picture(QStringLiteral("ticobingo_new.png"), 550), title("CRUZ ROJA TICO BINGO"),
                       row({T("VALOR:", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}), rule(),
                       row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
                       row({T("Fecha:"), V("TICOL:FECHA", F::Date), atRight(T("Hora:")),
                            atRight(V("TICOL:HORA", F::TimeHMS))}),
                       row({T("Por:"), V("LOC:NombreVendedor")}),
                       row({T("Correlativo:"), V("VENT:NumeroTransaccion", F::Right14)}), rule()} +
                      bingoLines() + card("Carton 1", 1) + card("Carton 2", 5) +
                      Rows{rule(), row({T("Fecha Sorteo:"), V("TICOL:FECHASORTEO", F::Date)}),
                           row({T("Hora Sorteo:"), V("TICOL:HORASORTEO", F::TimeShort)}),
                           row({T("Canal:"), V("TICOL:CANAL")}), row({T("Serie:"), V("TICOL:NUMEROSERIE")}),
                           rule(), line("Active el codigo del TicoBingo llamando al"),
                           row({T("40005252 o bien en "), V("WEB:TicoBingo")}),
                           line("Pin Electronico por Red Zun"), row({V("GLO:TEXTWWW")})});
}

// Three columns side by side in a band 7781 wide: 0 to 2750, 2850 to 4850 and 4950 to 7781, with
// gaps of 100. Widening one means moving the next, and the last must still end at the band's edge.
// Unlike the narrow form, this one uses retailerLines(), so its date and time come from the VENT
// keys.
VoucherLayout ticoBingoLS2() {
    VoucherLayout l =
        wide("PrintTCWindowsLS2", VoucherUnit::MilliInch, QSizeF(7781, 3542),
             {{0, 2750, retailerLines() + Rows{rule()} + bingoLines()},
              {2850,
               2000,
               {picture(QStringLiteral("ticobingo_new.png"), 500), title("CRUZ ROJA TICO BINGO"),
                centred({T("VALOR:", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
                centred({T("Fecha Hora del Sorteo")}), centred({V("TICOL:FECHASORTEO", F::Date)}),
                centred({V("TICOL:HORASORTEO", F::TimeShort)}), centred({V("TICOL:CANAL")})}},
              {4950, 2831,
               card("Carton 1", 1) + card("Carton 2", 5) +
                   Rows{rule(), row({T("Serie:"), V("TICOL:NUMEROSERIE")}), rule(),
                        line("Pin Electronico por Red ZUN"), row({V("GLO:TEXTWWW")})}}});
    // Placed in the foot so that it runs across the whole band; the sentence is not tied to the
    // width of one of the three columns.
    l.foot = {row({T("Active el codigo del TicoBingo llamando al 40005252 o bien en ", regular(10)),
                   V("WEB:TicoBingo", regular(10))})};
    return l;
}

// ---- Top-ups and TelePlus ----

VoucherLayout topUp(const char* name, qreal height, const char* productTitle, const char* label,
                    const Rows& help, const Rows& brand) {
    // The frame shared by the top-ups: title, sale header, phone and transaction numbers, the help
    // rows, the serial number between rules, the brand rows and a last row with VENT:RacZip. Help
    // and brand are spliced in as they come, so empty ones leave just the rules around them. The
    // height is not computed from the rows: whoever passes more rows must also pass a taller band.
    return narrow(name, 3260, height,
                  Rows{title(productTitle)} + header(label, TopUpValue) +
                      Rows{rule(), row({T("Numero Recargado:"), V("LOC:NumeroTelefono")}),
                           row({T("Numero Transaccion: "), V("LOC:IdTransIce")})} +
                      help + Rows{rule(), row({V("VENT:NumeroSerieTarjeta", bold())}), rule()} + brand +
                      Rows{rule(), row({V("VENT:RacZip")})});
}

// Two help rows and two brand rows make 19 rows with the frame's own, in a band of 3885. The label
// carries its own colon, blanks and ¢; T() reads literals as UTF-8, so this source has to stay in
// that encoding.
VoucherLayout recaTuyo() {
    return topUp("printRecaTuyoWindows", 3885, "TUYO Movil", "Monto de Recarga:  ¢",
                 {line("Saldo marque: 7703"), line("Atencion al cliente: 1718")},
                 {line("Recarga por RED ZUN"), row({V("GLO:TEXTWWW", bold(12))})});
}

// One brand row more than recaTuyo, 20 in all, which is why the band is higher by 209 thousandths
// of an inch (4094 against 3885).
VoucherLayout recaFullMovil() {
    return topUp("printRecaFullMovilRep", 4094, "Recarga FULL MOVIL", "Valor:  ¢",
                 {line("Digite *123# para consultar su saldo"), line("Atencion al cliente: 905 FULLMOVIL")},
                 {line("Recarga por RED ZUN"), line("Ver promociones en "), row({V("WEB:FullMovil")})});
}

// The same number of rows as recaTuyo, hence the same height of 3885.
VoucherLayout recaIceMovil() {
    return topUp("printRecaICEMovilWindows", 3885, "ICE kölbi Prepago", "Monto de Recarga:  ¢",
                 {line("Marque el numero gratis 1150 para"), line("consultar su recarga.")},
                 {line("Recarga por Red ZUN"), row({V("GLO:TEXTWWW", bold(12))})});
}

// Registro Unico: the receipt paid, with thousands separators, and the customer and event of its RUVentas row.
VoucherLayout registroUnico() {
    // The transaction number appears twice: plain in the header's Correlativo row and grouped as
    // the receipt number. The header keeps the default 14-point style and does not use TopUpValue.
    // The customer's rows need the RUV keys in the values; without them the labels stand alone.
    return narrow("printRUWindows", 3260, 4646,
                  Rows{picture(QStringLiteral("ru.png"), 667), title("REGISTRO UNICO")} +
                      header("VALOR: ¢") +
                      Rows{rule(), row({T("Numero Recibo:"), V("VENT:NumeroTransaccion", F::Grouped14)}),
                           row({T("Identidad:"), V("RUV:CEDULA")}), row({T("Nombre:"), V("RUV:NOMBRE")}),
                           row({T("Evento:"), V("RUV:EVENTO")}), rule(),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                           centred({T("RED ZUN")}), centred({V("GLO:TEXTWWW", bold(12))}), rule()});
}

// Does not go through topUp(), since contract and name take the place of the phone and transaction
// rows. The keys are reused here: VENT:RacZip prints as the contract and VENT:PinSecreto as the
// customer's name, so whoever fills the values must put those there. The PIN of the card vouchers
// is a different key, LOC:PinSecreto.
VoucherLayout recaCoco() {
    return narrow(
        "printRecaCOCOWindows", 3260, 3885,
        Rows{title("TelePlus")} + header("Monto:", TopUpValue) +
            Rows{rule(), line("Contrato:"), row({V("VENT:RacZip")}),
                 row({T("Nombre:"), V("VENT:PinSecreto")}), line("Favor guardar este comprobante de pago"),
                 line("para sus registros"), rule(), row({V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                 line("Consultas Tele Plus 4200-1919", bold()), row({V("GLO:TEXTWWW", bold(12))}), rule()});
}

} // namespace

// Builds a fresh layout on each call, so the caller may change the result freely. The switch has
// no default: a member added to the enum without a case would get an empty layout, with no rows
// and no band size.
VoucherLayout voucherLayout(VoucherMember member) {
    VoucherLayout l;
    switch (member) {
    case VoucherMember::PrintTigoWindows:
        l = tigo();
        break;
    case VoucherMember::PrintTigoWindowsLS:
        l = tigoLS();
        break;
    case VoucherMember::PrintColWindows:
        l = colibri();
        break;
    case VoucherMember::PrintColWindowsLS:
        l = colibriLS();
        break;
    case VoucherMember::PrintMFWindow:
        l = multifon();
        break;
    case VoucherMember::PrintMFWindowLS:
        l = multifonLS();
        break;
    case VoucherMember::PrintTCWindows:
        l = ticoBingo();
        break;
    case VoucherMember::PrintTCWindowsLS2:
        l = ticoBingoLS2();
        break;
    case VoucherMember::PrintMacrotelWindow:
        l = macrotel();
        break;
    case VoucherMember::PrintMacrotelWindowLS:
        l = macrotelLS();
        break;
    case VoucherMember::PrintTelemas:
        l = telemas();
        break;
    case VoucherMember::PrintViaWindows:
        l = viajera();
        break;
    case VoucherMember::PrintViaWindowsLS:
        l = viajeraLS();
        break;
    case VoucherMember::PrintViaWindows_E:
        l = viajeraE();
        break;
    case VoucherMember::PrintViaWindowsLS_E:
        l = viajeraLSE();
        break;
    case VoucherMember::printICEMovilWindows:
        l = iceMovil();
        break;
    case VoucherMember::PrintICEMovilLS:
        l = iceMovilLS();
        break;
    case VoucherMember::PrintGamexWindows:
        l = gamex();
        break;
    case VoucherMember::PrintGamexWindowsLS:
        l = gamexLS();
        break;
    case VoucherMember::printRecaTuyoWindows:
        l = recaTuyo();
        break;
    case VoucherMember::printRecaFullMovilRep:
        l = recaFullMovil();
        break;
    case VoucherMember::printRecaICEMovilWindows:
        l = recaIceMovil();
        break;
    case VoucherMember::repConsultaLegal:
        l = consultaLegal();
        break;
    case VoucherMember::repMudis:
        l = mudis();
        break;
    // The member's name and the builder's differ here, so this case is what links the two.
    case VoucherMember::repZunMusic:
        l = titiOnline();
        break;
    case VoucherMember::printRecaCOCOWindows:
        l = recaCoco();
        break;
    case VoucherMember::ImprimirActivacionTP:
        l = activacionTelePlusLayout();
        break;
    case VoucherMember::printRUWindows:
        l = registroUnico();
        break;
    case VoucherMember::PrintYuplonVoucher:
        l = yuplonVoucherLayout();
        break;
    }
    // Set after the switch for every member alike; a value that a builder gave opensDrawer would
    // be overwritten here.
    l.opensDrawer = voucherOpensDrawer(member);
    return l;
}

} // namespace vexa::receipts
