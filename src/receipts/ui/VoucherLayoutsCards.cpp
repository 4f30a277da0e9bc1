// The layouts of the phone-card vouchers (Tigo, ICE Colibri, Multifon, ICE Viajera, ICE Prepago Movil), as
// data: rows top to bottom, items left to right.
#include "receipts/ui/VoucherLayoutParts.h"

namespace vexa::receipts::layouts {

// ---- Tigo ----

Rows tigoSteps(VoucherStyle daysStyle, VoucherStyle small) {
    // Ten rows: the first six are the steps to follow, the last four the expiry text. The dial
    // code and the PIN share a row because they are dialled as one sequence. The two styles let
    // each layout set the expiry text apart: daysStyle is for the number of days, small for the
    // words around it. tigo() relies on the split after the sixth row.
    return {line("Para utilizar este numero de activacion"),
            line("deberas hacer lo siguiente:"),
            line("1. Desde tu telefono TIGO marque:"),
            row({T("*777", bold(16)), V("LOC:PinSecreto", bold(16))}),
            line("2. Escucharas el mensaje de bienvenida"),
            line("y el saldo disponible."),
            line("La fecha de expiracion del saldo una vez activado es de ", small),
            row({V("VENT:DiasDuracion", F::Number, daysStyle),
                 T("dias. Al cargar este Pin Prepago TIGO la fecha de ", small)}),
            line("vencimiento de tu numero es de 30 dias, tienes 30 dias", small),
            line("para cargar otro Pin de Prepago.", small)};
}

// The narrow form: a single column 2.948 inches wide, holding 29 rows from the picture down to the
// footer messages.
VoucherLayout tigo() {
    Rows steps = tigoSteps(regular(9), regular(9));
    // Index 6 is the first row of the expiry text, so the rule falls between "y el saldo
    // disponible." and "La fecha de expiracion". Adding or removing a step in tigoSteps() moves
    // that place, and this number has to follow. The insertion changes this layout's own copy;
    // tigoLS() prints the same rows without the rule.
    steps.insert(6, rule());
    // The rows before footerLines() end without a rule because footerLines() starts with its own;
    // one added here would print double. The same holds for the other layouts that end with it.
    return narrow("PrintTigoWindows", 2948, 5729,
                  Rows{picture(QStringLiteral("tigo.png"), 550), title("TIGO/CELCARD")} + header("VALOR:") +
                      Rows{rule()} + steps +
                      Rows{rule(), line("MARCAR *611 PARA INFORMACION"),
                           row({T("SERIE:"), V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                           line("PIN Electronico por ZOPRIA"), row({V("WEB:RedComercial", bold(14))})} +
                      footerLines());
}

VoucherLayout tigoLS() {
    // Columns at 0 to 3700, 3750 to 5650 and 5700 to 8385, the last ending exactly at the band's
    // edge. The steps take bold() for the days and an empty style for the small text, so both
    // follow the band's font size, unlike the fixed 9 points of tigo().
    VoucherLayout l =
        wide("PrintTigoWindowsLS", VoucherUnit::MilliInch, QSizeF(8385, 3042),
             {{0, 3700, Rows{picture(QStringLiteral("tigo.png"), 450)} + tigoSteps(bold(), {})},
              {3750,
               1900,
               {title("TIGO/CELCARD", bold(18)),
                centred({V("VENT:ValorTarjeta", bold(14), F::Amount10), T("VALOR:", bold(14))})}},
              {5700, 2685,
               retailerLines() + Rows{line("MARCAR *611 PARA INFORMACION"),
                                      row({T("SERIE:"), V("VENT:NumeroSerieTarjeta", bold())})}}});
    // Paper is in inches while the band is in thousandths: the band of 8.385 by 3.042 inches
    // leaves 0.115 across and 0.624 down on this sheet. Left unset, the paper would be Letter.
    l.paper = QSizeF(8.5, 3.666);
    // Raises the default of 11 points for the items that set no size, such as the steps and the
    // retailer lines. Titles, dial code and PIN name their own sizes and do not change.
    l.bandFont.size = 12;
    return l;
}

// ---- ICE Colibri ----

VoucherLayout colibri() {
    // Each line() is a row of its own, so the sentences are broken by hand to suit a column of
    // 2.948 inches; rewording one means choosing the breaks again. The number to dial is a
    // separate item so that it alone is bold and larger. The PIN gets the largest type, 16 points,
    // as it is what the customer has to copy.
    return narrow("PrintColWindows", 2948, 6333,
                  Rows{title("ICE COLIBRI 197")} + header("VALOR: ¢") +
                      Rows{rule(), line("Desde cualquier telefóno de tonos:", bold()),
                           row({T("1. Marque el"), T("197", bold(12)), T("y espere un momento.")}),
                           line("2. Siga las instrucciones que el sistema le "), line("solicite."),
                           line("* Si desea hacer otra llamada marque el"), line("nuevo número."),
                           line("Número PIN", bold()), row({V("LOC:PinSecreto", bold(16))}), rule(),
                           line("Valida solo en Costa Rica. Vigencia: 6 "),
                           line("meses a partir de su primer uso. Si su PIN"),
                           line("dispone de saldo despues de vencido tiene"),
                           line("seis meses para activarlo llamando"), line("gratuitamente al 800-220-9-220"),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                           line("PIN Electrónico por Grupo Valdermansso"),
                           row({V("GLO:TEXTWWW", bold(12))})} +
                      footerLines());
}

VoucherLayout colibriLS() {
    // This layout measures in millimetres: 212 by 139 is about 8.35 by 5.47 inches, and the one
    // column takes the full width. The retailer and transaction rows are written out in an order
    // of their own, with the time following the date instead of sitting at the right, so changes
    // to retailerLines() must be repeated here.
    return wide(
        "PrintColWindowsLS", VoucherUnit::Millimetre, QSizeF(212, 139),
        {{0,
          212,
          {line("ICE COLIBRI 197", bold(14)),
           row({T("VALOR: ¢", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
           row({T("Correlativo:"), V("VENT:NumeroTransaccion", F::Right14)}),
           row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
           row({T("Fecha:"), V("VENT:FechaTransaccion", F::Date), T("Hora:"),
                V("VENT:HoraTransaccion", F::TimeHM)}),
           row({T("Por:"), V("LOC:NombreVendedor")}), line("Desde cualquier telefóno de tonos:", bold()),
           row({T("1. Marque el"), T("197", bold()), T("y espere un momento.")}),
           line("2. Sigas las instrucciones que el sistema le solicite."),
           line("* Si desea hacer otra llamada marque el nuevo número."),
           row({T("Número de PIN:", bold(14)), V("LOC:PinSecreto", bold(16))}),
           line("Valida solo en Costa Rica. Vigencia: seis meses a partir de su primer uso"),
           line("Si su PIN dispone de saldo despues de vencido tiene seis meses mas para activarlo"),
           row({T(" llamando gratuitamente al:"), T("800-220-9220", bold())}),
           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())})}}});
}

// ---- Multifon ----

Rows multifonFirstSteps(const char* dial, VoucherFormat serial) {
    // Dial code and serial format are parameters because the two Multifon layouts differ in them:
    // the narrow one passes "181" and Text20, the wide one "141" and First12. A serial of 15
    // characters prints whole with the first format and as its first 12 characters with the
    // second.
    return {line("Para utilizar este numero de activacion"),
            line("deberas hacer lo siguiente:"),
            line("1. Desde tu telefono Multifon marca"),
            line(dial, bold(16)),
            line("2. Pulsa 2 para cargar tu tarjeta"),
            line("3. Ingresa este numero de tu tarjeta de "),
            line("prepago:"),
            row({T("Tarjeta #:", bold(16)), V("VENT:NumeroSerieTarjeta", bold(16), serial)}),
            line("4. Digite el PIN"),
            row({T("PIN:", bold(16)), V("LOC:PinSecreto", bold(16))})};
}

// Continues the numbering of multifonFirstSteps() with steps 5 and 6. The numbers are part of the
// literals, so this has to be printed after those rows, and a step added there means renumbering
// here.
Rows multifonLastSteps() {
    return {line("5. Despues de escuchar la confirmacion "),
            line("marca 1 para confirmar la carga. El "),
            line("sistema le confirmara del nuevo saldo"),
            line("disponible; de lo contrario sigua las "),
            line("instrucciones."),
            line("6. Presione 0 para salir.")};
}

Rows multifonExpiry() {
    // Only the days until the balance expires come from the sale; the 60 days to load another card
    // are fixed text. The number prints without padding, so 30 sits in the sentence as "30". A
    // missing value leaves a blank between the words, while text that is not a number prints 0.
    return {line("La fecha de expiracion del saldo una vez"),
            row({T("activado es de "), V("VENT:DiasDuracion", F::Number), T("dias. Al agotar el saldo")}),
            line("disponible, tiene 60 dias para cargar una "),
            line("tarjeta de prepago antes de perder el numero "), line("Telefonico.")};
}

VoucherLayout multifon() {
    // The longest of the narrow card vouchers: 37 rows in a band of 7.365 inches, about a fifth of
    // an inch for each. The step and expiry rows are shared with multifonLS(), so adding one there
    // calls for checking the heights of both bands.
    return narrow(
        "PrintMFWindow", 2948, 7365,
        Rows{picture(QStringLiteral("mf.png"), 500), title("MULTIFON")} + header("VALOR:") + Rows{rule()} +
            multifonFirstSteps("181", F::Text20) + multifonLastSteps() + Rows{rule()} + multifonExpiry() +
            Rows{rule(), line("Pin Electronico por ZOPRIA"), row({V("WEB:RedComercial", bold(14))})} +
            footerLines());
}

VoucherLayout multifonLS() {
    // The steps run from the first column into the second, where multifonLastSteps() goes on at
    // step 5 under the title and value. The columns span 0 to 2950, 3050 to 5700 and 5800 to 8365,
    // with gaps of 100 and the last ending at the band's edge. Date and time have a row each here,
    // so the retailer rows are written out instead of using retailerLines(). No paper is set, so
    // the sheet is Letter.
    return wide(
        "PrintMFWindowLS", VoucherUnit::MilliInch, QSizeF(8365, 3469),
        {{0, 2950, Rows{picture(QStringLiteral("mf.png"), 450)} + multifonFirstSteps("141", F::First12)},
         {3050, 2650,
          Rows{line("MULTIFON", bold(14)),
               row({T("VALOR:", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}), rule()} +
              multifonLastSteps() + multifonExpiry()},
         {5800,
          2565,
          {row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
           row({T("Fecha:"), V("VENT:FechaTransaccion", F::Date)}),
           row({T("Hora:"), V("VENT:HoraTransaccion", F::TimeHM)}), row({T("Por:"), V("LOC:NombreVendedor")}),
           row({T("Correlativo:"), V("VENT:NumeroTransaccion", F::Right14)})}}});
}

// ---- ICE Viajera ----

VoucherLayout viajera() {
    // The label before the value is a field, not a literal: the text in LOC:Moneda is printed
    // where the other cards have "VALOR:". V() is given no style because header() replaces the
    // label's style with its own, bold 14; one passed here would be lost.
    return narrow("PrintViaWindows", 2948, 6510,
                  Rows{title("ICE VIAJERA 1199")} + header(V("LOC:Moneda")) +
                      Rows{rule(), line("Desde cualquier telefóno de tonos:", bold()),
                           row({T("1. Marque el"), T("1199", bold(12)), T("y espere un momento.")}),
                           line("2. Siga las instrucciones que el sistema le "), line("solicite."),
                           line("* Si desea hacer otra llamada marque el"), line("nuevo número."),
                           line("Número PIN", bold()), row({V("LOC:PinSecreto", bold(16))}), rule(),
                           line("Valida solo en Costa Rica. Vigencia: seis"),
                           line("meses a partir de su primer uso. Si su PIN"),
                           line("dispone de saldo despues de vencido tiene"),
                           line("seis meses mas para activarlo llamando"),
                           line("gratuitamente al 800-220-9-220"),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                           line("Pin Electrónico por Grupo Valdermanso"), row({V("GLO:TEXTWWW")})} +
                      footerLines());
}

VoucherLayout viajeraLS() {
    // Without header(), the LOC:Moneda field has to carry its bold 14 itself. One column across
    // the whole band of 212 by 140 millimetres; the last row packs GLO:TEXTWWW at the right end
    // beside the serial number, which saves a row.
    return wide("PrintViaWindowsLS", VoucherUnit::Millimetre, QSizeF(212, 140),
                {{0,
                  212,
                  {line("ICE VIAJERA 1199", bold(14)),
                   row({V("LOC:Moneda", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
                   row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
                   row({T("Fecha:"), V("VENT:FechaTransaccion", F::Date), T("Hora:"),
                        V("VENT:HoraTransaccion", F::TimeHM)}),
                   row({T("Por:"), V("LOC:NombreVendedor")}),
                   row({T("Correlativo:"), V("VENT:NumeroTransaccion", F::Right14)}),
                   line("Desde cualquier telefono de tonos:", bold()),
                   row({T("1. Marque el"), T("1199", bold()), T("y espere un momento.")}),
                   line("2. Sigas las instrucciones que el sistema le solicite."),
                   line("* Si desea hacer otra llamada marque el nuevo numero."),
                   line("CONSULTAS GRATIS AL: 800-220-9220", bold(14)),
                   row({T("Numero de PIN:", bold(16)), V("LOC:PinSecreto", bold(16))}),
                   line("Valida solo en Costa Rica. Vigencia: seis meses a partir de su primer uso"),
                   line("Si su PIN dispone de saldo despues de vencida tiene seis meses mas para activarlo"),
                   row({T("llamando al:"), T("800-220-9220", bold())}),
                   row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold()), atRight(V("GLO:TEXTWWW"))})}}});
}

// The English form of viajera(). header() cannot serve it, as that brings the Spanish labels of
// retailerLines(), so the same keys are listed again with English ones; a field added to the
// shared header has to be added here by hand. The date format is still day first, dd/mm/yyyy, and
// the closing rows come from the shared footerLines().
VoucherLayout viajeraE() {
    return narrow("PrintViaWindows_E", 2948, 6510,
                  Rows{title("TELEPHONE PIN"),
                       title("ICE VIAJERA 199"),
                       row({V("LOC:Moneda", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
                       rule(),
                       row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
                       row({T("Date:"), V("VENT:FechaTransaccion", F::Date), atRight(T("Time:")),
                            atRight(V("VENT:HoraTransaccion", F::TimeHM))}),
                       row({T("By:"), V("LOC:NombreVendedor")}),
                       row({T("Consecutive:"), V("VENT:NumeroTransaccion", F::Right14)}),
                       rule(),
                       line("From any touch tone telephone:", bold()),
                       row({T("1. Dial"), T("199", bold(12)), T("and wait a moment.")}),
                       line("2. Follow the instructions given by the system"),
                       line("*. If you wish to make another call just dial "),
                       line("the new number"),
                       line("FOR TOLL-FREE HELP DIAL", bold()),
                       line("800-220-9-220", bold(14)),
                       line("Pin Number", bold()),
                       row({V("LOC:PinSecreto", bold(16))}),
                       rule(),
                       line("Valid only in Costa Rica. Expires 6 months"),
                       line("after first use. If your PIN still has balance"),
                       line("after expiring you have an additional 6"),
                       line("months to re-activate the balance by dailing"),
                       line("800-220-9-220"),
                       row({T("Serial:"), V("VENT:NumeroSerieTarjeta", bold())}),
                       rule(),
                       line("Electronic PIN by Grupo Valdermanso"),
                       row({V("WEB:RedComercial", bold(16))})} +
                      footerLines());
}

VoucherLayout viajeraLSE() {
    // The first column is as wide as the band, 8469, and the second starts inside it at 5800 and
    // ends at the same edge (5800 + 2669). Left rows level with the four on the right must
    // therefore stay shorter than 5.8 inches, or the two texts would print over each other. A
    // fifth row on the right would reach further down and narrow the space for the long lines
    // below. The right-packed phone number goes to the edge of the whole band.
    return wide("PrintViaWindowsLS_E", VoucherUnit::MilliInch, QSizeF(8469, 3479),
                // The left column's long lines run under the right column, which ends after four lines.
                {{0,
                  8469,
                  {line("TELEPHONE ELECTRONIC PIN  ICE VIAJERA 199", bold(12)),
                   row({V("LOC:Moneda", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
                   line("From any touch-tone phone:", bold()),
                   row({T("1. Dial "), T("199", bold()), T("and wait a moment.")}),
                   line("2. Follow the instructions given by the system."),
                   line("* If you wish to make another call dial the new number."),
                   line("TOLL-FREE HELP AT: 800-220-9220", bold(14)),
                   row({T("Pin Number:", bold(16)), V("LOC:PinSecreto", bold(16))}),
                   line("Valid only in Costa Rica. Expires 6 months after first use."),
                   row({T("If your PIN number still has balance after it expires, you have 6 month to "
                          "re-activate the "
                          "balance by dialing:"),
                        atRight(T("800-220-9220", bold()))}),
                   row({T("Serial Number:"), V("VENT:NumeroSerieTarjeta", bold())})}},
                 {5800,
                  2669,
                  {row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
                   row({T("Date:"), V("VENT:FechaTransaccion", F::Date), T("Time: "),
                        V("VENT:HoraTransaccion", F::TimeHM)}),
                   row({T("Por:"), V("LOC:NombreVendedor")}),
                   row({T("Consecutive:"), V("VENT:NumeroTransaccion", F::Right14)})}}});
}

// ---- ICE Prepago Movil ----

VoucherLayout iceMovil() {
    // Wider than the other narrow cards, 3260 against 2948, as the top-up vouchers are. The days
    // of validity use Digits2, which pads to two positions but never cuts: 5 prints as " 5", 30 as
    // "30" and 180 in full. The words after the number are on the next row, so the sentence reads
    // on only while these two rows stay together.
    return narrow(
        "printICEMovilWindows", 3260, 6333,
        Rows{title("ICE PREPAGO MOVIL 1150")} + header("VALOR: ¢") +
            Rows{rule(),
                 line("Desde su terminal celular:", bold()),
                 row({T("1. Marque el"), T("1150", bold(12)), T("y espere un momento.")}),
                 line("2. Siga las instrucciones que el sistema le "),
                 line("solicite."),
                 line("3. Disfrute de su servicio Prepago Movil"),
                 line("Número PIN", bold()),
                 row({V("LOC:PinSecreto", bold(16))}),
                 rule(),
                 line("Condiciones de prestacion de Servicio:"),
                 row({T("El Monto de este PIN es consumible en"), V("VENT:DiasDuracion", F::Digits2)}),
                 line("días; posterior a esta fecha el saldo no es"),
                 row({T("recuperable."), T("El valor del PIN no es ")}),
                 line("recuperable ni transferible. El ICE no se"),
                 line("hace responsable por perdida o robo de "),
                 line("este PIN."),
                 line("Consultas gratuitamente al 800-220-9-220"),
                 row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}),
                 rule(),
                 line("PIN Electrónico por RED ZUN"),
                 row({V("GLO:TEXTWWW", bold(12))})} +
            footerLines());
}

VoucherLayout iceMovilLS() {
    // In millimetres: the text column runs from 0 to 152 and the second from 155 to 212, leaving a
    // gap of 3. The second holds the bare retailer number, date, time and seller without labels,
    // in 57 millimetres, about 2.24 inches. The transaction number is not among them; it shares
    // the row of the serial number on the left. The phone number packed at the right ends at the
    // column's edge, 152, so it stays clear of the second column.
    return wide("PrintICEMovilLS", VoucherUnit::Millimetre, QSizeF(212, 139),
                {{0,
                  152,
                  {line("ICE PREPAGO MOVIL 1150", bold(14)),
                   row({T("VALOR: ¢", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
                   line("Desde su celular prepago:", bold()),
                   row({T("1. Marque el"), T("1150", bold()), T("y espere un momento.")}),
                   line("2. Sigua las instrucciones que el sistema le solicite."),
                   row({T("Número de PIN:", bold(14)), V("LOC:PinSecreto", bold(16))}),
                   row({T("PARA ASISTENCIA MARQUE GRATIS:"), atRight(T("800-220-9220", bold()))}),
                   line("Condiciones de servicio: Este PIN solo es valida en Costa Rica. El monto de este "),
                   row({T("PIN es consumible en"), T("Posterior a esta fecha el saldo no es recuperable. ")}),
                   line("El valor de este PIN no es reembolsable ni transferible"),
                   line("El ICE no se hace responsable por perdida o robo de este PIN."),
                   line(" Cualquier consulta llamar al numero gratuito: 800-220-9-220"),
                   row({T("Este PIN tiene vigencia de "), V("VENT:DiasDuracion", F::Number), T("días"),
                        T("despues de ingresar saldo al telefono")}),
                   row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold()), T("Correlativo:"),
                        V("VENT:NumeroTransaccion", F::Right14)}),
                   row({T("PIN POR RED ZUN"), V("GLO:TEXTWWW", bold(12))})}},
                 {155,
                  57,
                  {row({V("CON:NUMERODETALLISTA")}),
                   row({V("VENT:FechaTransaccion", F::Date), V("VENT:HoraTransaccion", F::TimeHM)}),
                   row({V("LOC:NombreVendedor")})}}});
}

} // namespace vexa::receipts::layouts
