// The layouts of the sale vouchers, as data: rows top to bottom, items left to right.
#include "receipts/ui/Vouchers.h"

namespace vexa::receipts {

namespace {

using namespace voucher;
using Rows = QVector<VoucherRow>;
using F = VoucherFormat;

VoucherItem T(const char* literal, VoucherStyle style = {}) {
    return text(QString::fromUtf8(literal), style);
}
VoucherItem V(const char* key, VoucherStyle style = {}, VoucherFormat format = F::Text) {
    return field(QString::fromLatin1(key), style, format);
}
VoucherItem V(const char* key, VoucherFormat format, VoucherStyle style = {}) {
    return field(QString::fromLatin1(key), style, format);
}
VoucherRow line(const char* literal, VoucherStyle style = {}) {
    return row({T(literal, style)});
}
VoucherRow title(const char* literal, VoucherStyle style = bold(14)) {
    return centred({T(literal, style)});
}
VoucherStyle size(qreal points) {
    return VoucherStyle{QString(), points, -1};
}

// The retailer, date and time, seller and transaction lines of the sale header.
Rows retailerLines() {
    return {row({V("CON:NUMERODETALLISTA"), V("CON:NOMBREDETALLISTA")}),
            row({T("Fecha:"), V("VENT:FechaTransaccion", F::Date), atRight(T("Hora:")),
                 atRight(V("VENT:HoraTransaccion", F::TimeHM))}),
            row({T("Por:"), V("LOC:NombreVendedor")}),
            row({T("Correlativo:"), V("VENT:NumeroTransaccion", F::Right14)})};
}

struct ValueStyle {
    VoucherStyle label = bold(14);
    VoucherStyle value = bold(14);
    VoucherFormat format = F::Amount10;
};

// The sale header after the product's title: the value line, a rule and the retailer lines.
Rows header(VoucherItem label, ValueStyle vs = {}) {
    label.style = vs.label;
    return Rows{row({label, V("VENT:ValorTarjeta", vs.value, vs.format)}), rule()} + retailerLines();
}
Rows header(const char* label, ValueStyle vs = {}) {
    return header(T(label), vs);
}

const ValueStyle TopUpValue{bold(11), bold(12), F::Amount10};
const ValueStyle PinTypeValue{bold(16), bold(12), F::Amount10};

Rows footerLines() {
    return {rule(), row({V("GLO:MSG1")}), row({V("GLO:MSG2")})};
}

VoucherRow numbers(int firstColumn, int r) {
    VoucherRow g;
    g.centred = true;
    g.cellWidth = 450;
    for (int c = firstColumn; c < firstColumn + 4; ++c)
        g.items.append(field(QStringLiteral("TICOL:NUM_%1X%2").arg(c).arg(r), bold(14)));
    return g;
}

// A bingo card: five rows of four numbers, row r holding that row of its four columns.
Rows card(const char* name, int firstColumn) {
    Rows rows{line(name)};
    for (int r = 1; r <= 5; ++r)
        rows.append(numbers(firstColumn, r));
    return rows;
}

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

VoucherLayout narrow(const char* name, qreal width, qreal height, const Rows& rows) {
    VoucherLayout l;
    l.name = QString::fromLatin1(name);
    l.band = QSizeF(width, height);
    l.columns = {VoucherColumn{0, width, rows}};
    return l;
}

VoucherLayout wide(const char* name, VoucherUnit unit, QSizeF band, const QVector<VoucherColumn>& columns) {
    VoucherLayout l;
    l.name = QString::fromLatin1(name);
    l.unit = unit;
    l.band = band;
    l.columns = columns;
    return l;
}

// ---- Tigo ----

Rows tigoSteps(VoucherStyle daysStyle, VoucherStyle small) {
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

VoucherLayout tigo() {
    Rows steps = tigoSteps(regular(9), regular(9));
    steps.insert(6, rule());
    return narrow("PrintTigoWindows", 2948, 5729,
                  Rows{picture(QStringLiteral("tigo.png"), 550), title("TIGO/CELCARD")} + header("VALOR:") +
                      Rows{rule()} + steps +
                      Rows{rule(), line("MARCAR *611 PARA INFORMACION"),
                           row({T("SERIE:"), V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                           line("PIN Electronico por ZOPRIA"), row({V("WEB:RedComercial", bold(14))})} +
                      footerLines());
}

VoucherLayout tigoLS() {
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
    l.paper = QSizeF(8.5, 3.666);
    l.bandFont.size = 12;
    return l;
}

// ---- ICE Colibri ----

VoucherLayout colibri() {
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

Rows multifonLastSteps() {
    return {line("5. Despues de escuchar la confirmacion "),
            line("marca 1 para confirmar la carga. El "),
            line("sistema le confirmara del nuevo saldo"),
            line("disponible; de lo contrario sigua las "),
            line("instrucciones."),
            line("6. Presione 0 para salir.")};
}

Rows multifonExpiry() {
    return {line("La fecha de expiracion del saldo una vez"),
            row({T("activado es de "), V("VENT:DiasDuracion", F::Number), T("dias. Al agotar el saldo")}),
            line("disponible, tiene 60 dias para cargar una "),
            line("tarjeta de prepago antes de perder el numero "), line("Telefonico.")};
}

VoucherLayout multifon() {
    return narrow(
        "PrintMFWindow", 2948, 7365,
        Rows{picture(QStringLiteral("mf.png"), 500), title("MULTIFON")} + header("VALOR:") + Rows{rule()} +
            multifonFirstSteps("181", F::Text20) + multifonLastSteps() + Rows{rule()} + multifonExpiry() +
            Rows{rule(), line("Pin Electronico por ZOPRIA"), row({V("WEB:RedComercial", bold(14))})} +
            footerLines());
}

VoucherLayout multifonLS() {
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

// ---- Cruz Roja TicoBingo ----

VoucherLayout ticoBingo() {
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
    l.foot = {row({T("Active el codigo del TicoBingo llamando al 40005252 o bien en ", regular(10)),
                   V("WEB:TicoBingo", regular(10))})};
    return l;
}

// ---- RACSA internet ----

VoucherLayout macrotel() {
    VoucherLayout l = narrow(
        "PrintMacrotelWindow", 2948, 6250,
        Rows{title("Internet Prepago RACSA"), row({V("VENT:RacHoras", F::Digits2), T("HORAS")})} +
            header("VALOR:") +
            Rows{rule(),
                 line("1. Conectese a la red Internet utilizando"),
                 line("los diferentes punto de acceso o "),
                 line("el numero 134."),
                 line("2. Ingrese login y clave de acceso indicado"),
                 line("en este PIN electronico."),
                 line("3. Consultas llamar al 800-NAVEGAR"),
                 row({T(" (800-6283427) o visitar "), V("WEB:Racsa")}),
                 line("Numero Login"),
                 row({V("LOC:PinSecreto", bold(16))}),
                 line("Clave numero"),
                 row({V("VENT:RacZip", bold(16))}),
                 rule(),
                 row({T("Valido por "), V("VENT:DiasDuracion", F::Number), T("dias a partir del primer ")}),
                 line("acceso a la Red."),
                 line("No incluye el costo de la llamada telefonica"),
                 row({T("Serie:"), V("VENT:NumeroSerieTarjeta")}),
                 rule(),
                 line("PIN Electroncio por Grupo Valdermanso"),
                 row({V("GLO:TEXTWWW")})} +
            footerLines());
    l.bandFont.bold = 1;
    return l;
}

VoucherLayout macrotelLS() {
    return wide("PrintMacrotelWindowLS", VoucherUnit::MilliInch, QSizeF(8469, 6250),
                {{0,
                  5000,
                  {line("Internet Prepago RACSA", bold(14)),
                   row({V("VENT:RacHoras", F::Number, bold()), T("HORAS", bold())}),
                   row({T("VALOR:", bold(14)), V("VENT:ValorTarjeta", bold(14), F::Amount10)}),
                   line("1. Conectese a la red Internet utilizando los diferentes puntos de acceso "),
                   line("o el numero 134"),
                   line("2. Ingrese Login y Clave de acceso indicado en este PIN Electronico"),
                   line("3. Consultas llamar al 800-NAVEGADOR (800-6283427)"),
                   row({T("o visitar "), V("WEB:Racsa"), T(" (Agencia Virtual)")}),
                   row({T("LOGIN:", bold(16)), V("LOC:PinSecreto", bold(16))}),
                   row({T("CLAVE:", bold(16)), V("VENT:RacZip", bold(16))})}},
                 {5100, 3369,
                  retailerLines() +
                      Rows{row({T("Valido por"), V("VENT:DiasDuracion", F::Number), T("dias"),
                                T("a partir del primer")}),
                           line("acceso a la Red."), line("No incluye el costo de la llamada telefonica."),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}),
                           line("PIN Electroncio por Grupo Valdermanso"), row({V("GLO:TEXTWWW")}),
                           row({V("GLO:MSG1")}), row({V("GLO:MSG2")})}}});
}

// ---- Telemas ----

VoucherLayout telemas() {
    return narrow("PrintTelemas", 2948, 6271,
                  Rows{picture(QStringLiteral("tmlogo.png"), 500), title("TELE +")} + header("VALOR:") +
                      Rows{rule(),
                           line("deberas hacer lo siguiente:"),
                           line("1. Desde su telefono Telemas marque el:"),
                           row({T("*MAS (*627)", bold(12)), T("Inmediatamente recibira ")}),
                           line("un mensaje que ingrese el siguiente numero"),
                           line("segido por el signo numeral:"),
                           row({V("LOC:PinSecreto", bold(16))}),
                           line("2. Escuchara una bienvenida y su saldo."),
                           line("disponible."),
                           line("3. Ahora podras hacer tus llamdas."),
                           line("Marcar *611 para Informacion", bold()),
                           line("Atencion al Cliente: 250-5050", bold()),
                           row({V("WEB:Telemas", bold())}),
                           rule(),
                           line("La fecha de expiracion del saldo una vez"),
                           row({T("activado es de "), V("VENT:DiasDuracion", F::Number), T("dias")}),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}),
                           rule(),
                           line("PIN Electronico por ZOPRIA"),
                           row({V("WEB:RedComercial", bold(14))})} +
                      footerLines());
}

// ---- ICE Viajera ----

VoucherLayout viajera() {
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

// ---- RACSA Gamex ----

const ValueStyle DollarValue{bold(14), bold(14), F::Amount10Dec2};

Rows gamexTop() {
    return Rows{title("RACSA GAMEX ", bold(18)), centred({T("JUEGOS POR INTERNET")})} +
           header("VALOR: $", DollarValue) +
           Rows{rule(),
                line("Beneficios", bold()),
                line("1. Version completa de los juegos"),
                line("2. Descarga solo 20% del juego"),
                row({T("3. Catalago con mas de "), V("VENT:RacHoras", F::Digits3), T("Juegos")}),
                line("4. Todos los juegos tienen su respectiva"),
                line("licencia.")};
}

Rows gamexInstructions() {
    return {line("Instrucciones de Uso", bold()),
            row({T("1. Ingrese a "), V("WEB:Gamex")}),
            line("2. Genere su USUARIO ID y su "),
            line("contraseña en \"Registrese Ahora\""),
            line("3. Elija la membresia que usted adquirio."),
            line("4. Seleccione PREPAGO como medio "),
            line("de pago y digite el login y clave que"),
            line("aparece en este comprobante de pago"),
            line("5. Una vez cancelado el servicio debe "),
            line("descargar el GameX Player."),
            line("Requiere una conexion de banda ancha "),
            line("de 256 kbps como minimo, 512 kbps"),
            line("recomendado.")};
}

Rows gamexLogin() {
    return {line("Numero Login"), row({V("LOC:PinSecreto", bold(16))}), line("Clave numero"),
            row({V("VENT:RacZip", bold(16))})};
}

Rows gamexMembership() {
    return {line("Membresia valida por 720 HORAS "), line("(30 dias naturales) a partir del "),
            line("acceso al servicio."), row({T("Serie:"), V("VENT:NumeroSerieTarjeta")})};
}

Rows gamexBrand() {
    return Rows{line("PIN Electroncio por Grupo Valdermanso"), row({V("WEB:RedComercial", size(14))})} +
           footerLines();
}

VoucherLayout gamex() {
    VoucherLayout l = narrow("PrintGamexWindows", 2948, 8750,
                             gamexTop() + gamexInstructions() + Rows{rule()} + gamexLogin() + Rows{rule()} +
                                 gamexMembership() + Rows{rule()} + gamexBrand());
    l.bandFont.bold = 1;
    return l;
}

VoucherLayout gamexLS() {
    return wide("PrintGamexWindowsLS", VoucherUnit::MilliInch, QSizeF(8396, 3490),
                {{0, 2750, gamexTop()},
                 {2850, 2750, gamexInstructions()},
                 {5700, 2696, gamexLogin() + gamexMembership() + gamexBrand()}});
}

// ---- Top-ups and TelePlus ----

VoucherLayout topUp(const char* name, qreal height, const char* productTitle, const char* label,
                    const Rows& help, const Rows& brand) {
    return narrow(name, 3260, height,
                  Rows{title(productTitle)} + header(label, TopUpValue) +
                      Rows{rule(), row({T("Numero Recargado:"), V("LOC:NumeroTelefono")}),
                           row({T("Numero Transaccion: "), V("LOC:IdTransIce")})} +
                      help + Rows{rule(), row({V("VENT:NumeroSerieTarjeta", bold())}), rule()} + brand +
                      Rows{rule(), row({V("VENT:RacZip")})});
}

VoucherLayout recaTuyo() {
    return topUp("printRecaTuyoWindows", 3885, "TUYO Movil", "Monto de Recarga:  ¢",
                 {line("Saldo marque: 7703"), line("Atencion al cliente: 1718")},
                 {line("Recarga por RED ZUN"), row({V("GLO:TEXTWWW", bold(12))})});
}

VoucherLayout recaFullMovil() {
    return topUp("printRecaFullMovilRep", 4094, "Recarga FULL MOVIL", "Valor:  ¢",
                 {line("Digite *123# para consultar su saldo"), line("Atencion al cliente: 905 FULLMOVIL")},
                 {line("Recarga por RED ZUN"), line("Ver promociones en "), row({V("WEB:FullMovil")})});
}

VoucherLayout recaIceMovil() {
    return topUp("printRecaICEMovilWindows", 3885, "ICE kölbi Prepago", "Monto de Recarga:  ¢",
                 {line("Marque el numero gratis 1150 para"), line("consultar su recarga.")},
                 {line("Recarga por Red ZUN"), row({V("GLO:TEXTWWW", bold(12))})});
}

// Registro Unico: the receipt paid, with thousands separators, and the customer and event of its RUVentas row.
VoucherLayout registroUnico() {
    return narrow("printRUWindows", 3260, 4646,
                  Rows{picture(QStringLiteral("ru.png"), 667), title("REGISTRO UNICO")} +
                      header("VALOR: ¢") +
                      Rows{rule(), row({T("Numero Recibo:"), V("VENT:NumeroTransaccion", F::Grouped14)}),
                           row({T("Identidad:"), V("RUV:CEDULA")}), row({T("Nombre:"), V("RUV:NOMBRE")}),
                           row({T("Evento:"), V("RUV:EVENTO")}), rule(),
                           row({T("Serie:"), V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                           centred({T("RED ZUN")}), centred({V("GLO:TEXTWWW", bold(12))}), rule()});
}

VoucherLayout recaCoco() {
    return narrow(
        "printRecaCOCOWindows", 3260, 3885,
        Rows{title("TelePlus")} + header("Monto:", TopUpValue) +
            Rows{rule(), line("Contrato:"), row({V("VENT:RacZip")}),
                 row({T("Nombre:"), V("VENT:PinSecreto")}), line("Favor guardar este comprobante de pago"),
                 line("para sus registros"), rule(), row({V("VENT:NumeroSerieTarjeta", bold())}), rule(),
                 line("Consultas Tele Plus 4200-1919", bold()), row({V("GLO:TEXTWWW", bold(12))}), rule()});
}

// ---- Consulta Legal, Mudis, TITI Online ----

VoucherLayout consultaLegal() {
    return narrow("repConsultaLegal", 3260, 6719,
                  Rows{picture(QStringLiteral("clp-01.png"), 600)} + header("Valor:", PinTypeValue) +
                      Rows{rule(),
                           line("Numero de PIN:"),
                           row({V("LOC:PinSecreto", arialBold(12))}),
                           line("Tipo Consulta:"),
                           row({V("TIP:NOMBRE", bold())}),
                           line("Para hacer su consulta marque:"),
                           row({V("VENT:RacZip", bold())}),
                           line("De lunes a viernes de 8:00 AM a 5:00 PM "),
                           line("Valido para UNA consulta, la cual le permite"),
                           line("formular una o varias preguntas, planteadas  "),
                           line("en la misma llamada y que esten directamente"),
                           line("con un mismo tema."),
                           line("Este PIN Expira 3 meses despues de la fecha"),
                           line("de compra"),
                           rule(),
                           row({T("Numero de Serie:"), V("VENT:NumeroSerieTarjeta")}),
                           rule(),
                           line("Ver terminos y condiciones de uso en"),
                           row({V("WEB:ConsultaLegal")}),
                           rule(),
                           row({V("GLO:TEXTWWW", bold(12))})});
}

VoucherLayout mudis() {
    return narrow("repMudis", 3260, 6719,
                  Rows{title("MUDIS", arialBold(18))} + header("Valor:", PinTypeValue) +
                      Rows{rule(),
                           line("Numero de PIN:"),
                           row({V("LOC:PinSecreto", arialBold(12))}),
                           line("Valido Mudis para:"),
                           row({V("TIP:NOMBRE", bold())}),
                           line("Para obtener su MUDIS ingrese al sitio:"),
                           row({V("VENT:RacZip", bold())}),
                           line("Seleccione diseño y dispositivo."),
                           line("Elija la opcion agregar y crea tu cuenta."),
                           line("Elija Finalizar Compra"),
                           line("Ingrese sus datos completos."),
                           row({T("En la opcion mudis card digite"), T("ZUNCR", bold())}),
                           row({T("y  el"), T("PIN", bold()), T("en la casilla siguiente.")}),
                           line("Su Mudis estara siendo enviado al"),
                           line("lugar que usted indique."),
                           rule(),
                           row({T("Numero de Serie:"), V("VENT:NumeroSerieTarjeta")}),
                           rule(),
                           line("RED ZUN"),
                           row({V("WEB:Mudis")}),
                           rule(),
                           row({V("GLO:TEXTWWW", bold(12))})});
}

VoucherLayout titiOnline() {
    return narrow("repZunMusic", 3260, 6500,
                  Rows{title("TITI ONLINE", arialBold(18))} + header("Valor:", PinTypeValue) +
                      Rows{rule(),
                           line("Codigo de Activacion:"),
                           row({V("LOC:PinSecreto", arialBold(12))}),
                           line("Tipo de Paquete:"),
                           row({V("TIP:NOMBRE", bold())}),
                           row({T("1. Ingrese al sitio "), V("WEB:Titi"), T(" y")}),
                           line("registrese."),
                           line("2. Navegue por la tienda y agregue a la "),
                           line("canasta los artículos de su preferencia."),
                           line("3. Haga clic en pagar canasta y escoja el link:"),
                           line("Tienes titipuntos o descuentos para", bold()),
                           line("redimir? Apliquelos Aqui!", bold()),
                           line("4. Luego ingrese el codigo de activacion"),
                           line("y descargue sus compras."),
                           rule(),
                           row({T("Numero de Serie:"), V("VENT:NumeroSerieTarjeta")}),
                           rule(),
                           row({V("WEB:Titi"), T(" es la primera tienda virtual")}),
                           line("en Costa Rica, destinada exclusivamente"),
                           line("a la venta de productos digitales para descargar"),
                           row({V("WEB:Titi", bold())}),
                           row({V("GLO:TEXTWWW", bold(12)), ruleItem()})});
}

} // namespace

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
    l.opensDrawer = voucherOpensDrawer(member);
    return l;
}

} // namespace vexa::receipts
